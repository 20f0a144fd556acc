#include "lsp/rewrites.h"

#include <algorithm>

#include "commands.h"
#include "comment_places.h"
#include "input.h"
#include "lsp/diagnostics.h"
#include "lsp/canonical_value.h"
#include "lsp/sort_splice.h"
#include "render.h"

namespace vesk_tool::lsp {

namespace {

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One TextEdit replacing the differing middle of `before` with that of
// `after`; its ends are moved off the inside of a UTF-8 sequence and of a
// CR LF, which a position cannot name.
nlohmann::json editBetween(const LineIndex& lines, std::string_view before, std::string_view after) {
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
    while (prefix > 0 && prefix < before.size() &&
           (continuationByte(before[prefix]) || (before[prefix] == '\n' && before[prefix - 1] == '\r'))) {
        --prefix;
    }
    std::size_t end = before.size() - suffix;
    while (end < before.size() && (continuationByte(before[end]) || (before[end] == '\n' && end > 0 && before[end - 1] == '\r'))) {
        ++end;
    }
    suffix = before.size() - end;
    return {{"range", rangeOf(lines, prefix, end)},
            {"newText", after.substr(prefix, after.size() - suffix - prefix)}};
}

// The edits from the document's text to `text`, written with line feeds,
// once its lines end as the document's do.
nlohmann::json editsTo(const OpenDocument& document, std::string_view text) {
    std::string written;
    if (newlineFor(NewlineMode::Keep, document.text()) == Newline::CrLf) {
        written.reserve(text.size() + text.size() / 16);
        for (const char c : text) {
            if (c == '\n') written += '\r';
            written += c;
        }
        text = written;
    }
    if (text == document.text()) return nlohmann::json::array();
    return nlohmann::json::array({editBetween(document.lines(), document.text(), text)});
}

bool wantedKind(const std::vector<std::string>& wanted, std::string_view kind) {
    if (wanted.empty()) return true;
    for (const std::string& w : wanted) {
        if (kind == w || (kind.substr(0, w.size()) == w && kind.size() > w.size() && kind[w.size()] == '.')) return true;
    }
    return false;
}

// The document's own indentation unit, for the blocks written anew.
std::string ownIndent(const OpenDocument& document) {
    TextOptions own;
    own.indentMode = IndentMode::Keep;
    return indentFor(own, document.text());
}

// The innermost block whose extent holds `offset`; kNoParent when none.
std::uint32_t blockAt(const std::vector<OutlineNode>& nodes, std::uint64_t offset) {
    return innermost(nodes, [&](const OutlineNode& n) {
        return n.kind == OutlineKind::Block && holds(n.start(), n.end(), offset);
    });
}

}  // namespace

std::optional<nlohmann::json> formatEdits(const OpenDocument& document, const std::string& indent, std::string& why) {
    const vesk_doc* doc = document.parsed();
    if (!doc) {
        why = document.parseError() ? document.parseError()->rendered() : "the document cannot be read";
        return std::nullopt;
    }
    if (tooDeepToIndent(document, indent.size())) {
        why = "the document is nested too deeply to be written with indentation";
        return std::nullopt;
    }
    // The comments the canonical form has no place for get places in a
    // copy of the document, as `vesk format` gives them: every comment line
    // is kept.
    const CommentPlaces places = commentPlacesOf(document.map());
    const Doc placed(vesk_doc_parse(document.text().data(), document.text().size(), nullptr, nullptr));
    const OwnedText text =
        placed && giveCommentPlaces(placed.get(), places) ? renderDocument(placed.get(), indent, document.uri()) : OwnedText();
    if (!text) {
        why = "the document cannot be written";
        return std::nullopt;
    }
    return editsTo(document, std::string(text.view()) + places.tail);
}

nlohmann::json sortEdit(const OpenDocument& document, std::uint64_t offset, std::string_view kind) {
    const bool whole = kind == kSortDocument;
    const std::uint32_t block = whole ? kNoParent : blockAt(document.outline(), offset);
    if ((!whole && (kind != kSortBlock || block == kNoParent)) || !document.parsed()) return nullptr;
    const std::optional<SortSplice> sorted = sortSplice(document, block, whole, ownIndent(document));
    if (!sorted || sorted->edits.empty()) return nullptr;
    return {{"changes", {{document.uri(), sorted->edits}}}};
}

nlohmann::json sortActions(const OpenDocument& document, std::uint64_t offset, const std::vector<std::string>& wanted,
                           bool withEdits) {
    nlohmann::json actions = nlohmann::json::array();
    if (!document.parsed()) return actions;
    const std::vector<OutlineNode>& nodes = document.outline();
    const std::uint32_t block = blockAt(nodes, offset);
    const auto offer = [&](std::string title, std::string_view kind) {
        if (!wantedKind(wanted, kind)) return;
        nlohmann::json action = {{"title", std::move(title)}, {"kind", kind}};
        if (withEdits) {
            nlohmann::json edit = sortEdit(document, offset, kind);
            if (edit.is_null()) return;
            action["edit"] = std::move(edit);
        } else {
            action["data"] = {{"uri", document.uri()}, {"version", document.version()}, {"offset", offset}};
        }
        actions.push_back(std::move(action));
    };
    // The title tells when entries that share lines make a block be
    // written in canonical form rather than moved.
    if (block != kNoParent && wantedKind(wanted, kSortBlock)) {
        offer("Sort keys of block " + pathOf(nodes, block) +
                  (canonicalBlocks(document, block, false) ? " (in canonical form: entries share lines)" : ""),
              kSortBlock);
    }
    if (wantedKind(wanted, kSortDocument)) {
        const std::size_t canonical = canonicalBlocks(document, kNoParent, true);
        offer("Sort keys of the whole document" +
                  (canonical ? " (" + std::to_string(canonical) + " block" + (canonical > 1 ? "s" : "") +
                                   " in canonical form: entries share lines)"
                             : std::string()),
              kSortDocument);
    }
    return actions;
}

}  // namespace vesk_tool::lsp

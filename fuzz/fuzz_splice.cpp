// The in-memory `set` and `rm` of the vesk tool (tools/edit_text.h) on a
// random document in a random layout (layout_document.h): up to six edits,
// each on the text the one before gave. Every edit the tool makes must give
// a text that parses to exactly the document of the library's own edit of
// the text before it (the whole document's digest, not only the part the
// tool reads back), and keep every line outside the edited container's
// value byte for byte. The tool may refuse an edit whose text does not read
// back as meant, but never one on a text without comments, other than
// removing a column.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "doc_digest.h"
#include "edit_text.h"
#include "fuzz_support.h"
#include "layout_document.h"
#include "query.h"

namespace {

using namespace vesk::fuzz;
using vesk_tool::TextEdit;

constexpr std::string_view kStrings[] = {"new", "two words", "", "a#b", "x\ny", "Zo\xc3\xab", "{", "8081", "\"q\"", "key",
                                         "tab\there", " lead"};
constexpr std::string_view kValues[] = {
    "{\n\ta 1\n\tb [\n\t\tx\n\t]\n}", "[\n  one\n  \"two words\"\n]", "[]", "{}", "{\n# c\nk v\n}",
    "[\n n m\n 1 2\n]", "[\n key v\n r 1\n]", "plain", "\"quoted str\""};
constexpr std::string_view kCells[] = {"1", "\"two words\"", "\"\"", "Zo\xc3\xab", "x"};

// A --vesk value's document, read as the tool reads VALUE: as one entry.
vesk_tool::Doc valueDocument(std::string_view value) {
    const std::string text = "value " + std::string(value);
    return vesk_tool::Doc(vesk_doc_parse(text.data(), text.size(), nullptr, nullptr));
}

struct Edit {
    std::vector<std::string> path;
    TextEdit edit;
    vesk_tool::Doc from;  // a --vesk value's document
};

// An edit of `place`, chosen by the input.
Edit chooseEdit(ByteReader& in, const Place& place) {
    Edit e;
    e.path = place.path;
    const std::uint8_t b = in.byte();
    const auto setString = [&] { e.edit.value.text = kStrings[in.byte() % std::size(kStrings)]; };
    const auto setValue = [&] {
        e.from = valueDocument(kValues[in.byte() % std::size(kValues)]);
        if (!e.from || vesk_map_len(e.from.get(), vesk_doc_root(e.from.get())) != 1) return setString();
        e.edit.value.from = e.from.get();
        e.edit.value.node = vesk_map_value_at(e.from.get(), vesk_doc_root(e.from.get()), 0);
    };
    const auto newValue = [&] { in.byte() % 3 ? setString() : setValue(); };
    switch (place.kind) {
        case Place::Kind::String:
            if (b % 3 == 0) e.edit.kind = TextEdit::Kind::Remove;
            else newValue();
            break;
        case Place::Kind::Block:
            if (b % 4 == 0 && !e.path.empty()) {
                e.edit.kind = TextEdit::Kind::Remove;
                break;
            }
            // A new key, or a new key several levels down.
            for (int level = 0; level < 1 + b % 3; ++level) e.path.push_back("n" + std::to_string(in.byte() % 3));
            newValue();
            break;
        case Place::Kind::List: {
            const std::size_t at = place.size ? in.byte() % (place.size + 1) : 0;
            if (b % 4 == 0) {
                e.edit.kind = TextEdit::Kind::Remove;
                if (b % 8) e.path.push_back(std::to_string(at));
                break;
            }
            e.path.push_back(std::to_string(b % 2 ? place.size : at));
            newValue();
            break;
        }
        case Place::Kind::Table:
        case Place::Kind::KeyedTable: {
            const bool keyed = place.kind == Place::Kind::KeyedTable;
            const std::size_t r = in.byte() % (place.size + 1);  // r == size: a new row
            const std::string row = !keyed ? std::to_string(r) : r < place.size ? place.rowKeys[r] : "new";
            const std::string& column = place.columns[in.byte() % place.columns.size()];
            switch (b % 5) {
                case 0:
                    e.edit.kind = TextEdit::Kind::RemoveColumn;
                    e.path.push_back(column);
                    break;
                case 1:
                    e.edit.kind = TextEdit::Kind::Remove;
                    e.path.push_back(row);
                    break;
                case 2:
                    e.path.push_back(row);
                    e.edit.value.isRow = true;
                    for (std::size_t c = 0; c < place.columns.size(); ++c) {
                        if (c) e.edit.value.text += in.byte() % 2 ? " " : "   ";
                        e.edit.value.text += kCells[in.byte() % std::size(kCells)];
                    }
                    break;
                default:
                    e.path.push_back(row);
                    e.path.push_back(column);
                    setString();
            }
            break;
        }
    }
    return e;
}

// The value span of the container an edit at `path` changes, in the mapped
// text: the parent of what the path names, or the deepest node it reaches,
// and for a row or a cell the table it is in. None for the root.
std::optional<vesk::Span> containerSpan(const vesk_tool::MappedText& mapped, const std::vector<std::string>& path) {
    const vesk_doc* doc = mapped.doc.get();
    std::vector<vesk_node> nodes{vesk_doc_root(doc)};
    for (const std::string& part : path) {
        if (vesk_node_kind(doc, nodes.back()) == VESK_KIND_ROW) break;
        const vesk_node next = vesk_tool::step(doc, nodes.back(), part);
        if (!next) break;
        nodes.push_back(next);
    }
    if (nodes.size() == path.size() + 1 && nodes.size() >= 2) nodes.pop_back();
    if (vesk_node_kind(doc, nodes.back()) == VESK_KIND_ROW) nodes.pop_back();
    if (nodes.size() == 1) return std::nullopt;
    return mapped.map.value(nodes.back());
}

// The digest of the library's own edit of `text`, which must succeed.
std::uint64_t libraryEdit(const std::string& text, const Edit& e) {
    const vesk_tool::Doc doc(vesk_doc_parse(text.data(), text.size(), nullptr, nullptr));
    require(doc != nullptr, "the text before the edit does not parse");
    const std::string why = vesk_tool::applyEdit(doc.get(), e.path, e.edit);
    require(why.empty(), "the library refused an edit the tool made", why);
    return vesk_tool::digestOf(doc.get());
}

// Applies one edit to `text` and checks what the tool gives; the text
// becomes the new one when the tool makes the edit.
void editOnce(std::string& text, const Edit& e, const vesk_tool::Layout& layout) {
    const std::string path = vesk_tool::joinPath(e.path, e.path.size());
    vesk_tool::EditedText result = vesk_tool::editText(text, path, e.edit, layout);
    using Status = vesk_tool::EditedText::Status;
    if (result.status == Status::NotFound || result.status == Status::OutOfMemory) return;
    const std::uint64_t expected = libraryEdit(text, e);
    vesk_tool::MappedText before;
    require(vesk_tool::readMapped(text, before) == vesk_tool::MapStatus::Read, "the text before the edit does not map");
    if (result.status == Status::ReadsOtherwise) {
        require(!before.map.comments().empty() || e.edit.kind == TextEdit::Kind::RemoveColumn,
                "an edit of a text without comments was refused", path);
        return;
    }
    const std::string& after = result.spliced.text;
    const vesk_tool::Doc doc(vesk_doc_parse(after.data(), after.size(), nullptr, nullptr));
    require(doc != nullptr, "the edited text does not parse", path);
    require(vesk_tool::digestOf(doc.get()) == expected, "the edited text holds other values than the library's edit",
            path);
    require(result.unchanged == (after == text), "the edit says it changed nothing but did, or the other way round");
    if (const auto span = containerSpan(before, e.path)) {
        // The lines wholly before and after the container's value are kept.
        const std::size_t head = before.map.lineAt(span->begin).begin;
        const std::size_t tail = before.map.nextLine(span->end - 1);
        const std::size_t kept = head + (text.size() - tail);
        require(kept <= after.size() && after.compare(0, head, text, 0, head) == 0 &&
                    after.compare(after.size() - (text.size() - tail), text.size() - tail, text, tail) == 0,
                "a line outside the edited container changed", path);
    }
    text = after;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The document is drawn from the front of the input, the edits from
    // its last bytes (a third, at most 32), so that a long document leaves
    // the edits bytes of their own.
    const std::size_t split = size - std::min<std::size_t>(size / 3, 32);
    ByteReader in(data, split);
    ByteReader edit(data + split, size - split);
    const std::uint8_t edits = edit.byte() % 6 + 1;
    const std::uint8_t unit = edit.byte();
    LayoutDocument doc = writeLayoutDocument(in);
    {
        const vesk_tool::Doc parsed(vesk_doc_parse(doc.text.data(), doc.text.size(), nullptr, nullptr));
        if (!parsed) return 0;
    }
    // The text's own line break; its own unit or a tab, as with and without -w.
    vesk_tool::Layout layout;
    const bool crlf = vesk_tool::newlineFor(vesk_tool::NewlineMode::Keep, doc.text) == vesk_tool::Newline::CrLf;
    layout.newline = crlf ? "\r\n" : "\n";
    vesk_tool::TextOptions options;
    options.indentMode = unit % 2 ? vesk_tool::IndentMode::Keep : vesk_tool::IndentMode::Unit;
    layout.unit = vesk_tool::indentFor(options, doc.text);
    for (std::uint8_t i = 0; i < edits; ++i) {
        const Place& place = doc.places[edit.byte() % doc.places.size()];
        const Edit e = chooseEdit(edit, place);
        editOnce(doc.text, e, layout);
    }
    return 0;
}

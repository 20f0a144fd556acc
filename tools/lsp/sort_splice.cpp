#include "lsp/sort_splice.h"

#include <algorithm>
#include <map>
#include <vector>

#include "lsp/canonical_value.h"
#include "lsp/diagnostics.h"
#include "node_copy.h"

namespace vesk_tool::lsp {

namespace {

// The lines an entry is moved with: from the start of its first own comment
// line right above it (no blank line between) to past the line break of
// its value's last line, a comment after the value included.
struct Piece {
    std::uint64_t begin, end;
    bool lineBreak;  // the last line has one: the text does not end there
};

class Splicer {
public:
    Splicer(const OpenDocument& document, std::string unit)
        : document_(document), nodes_(document.outline()), map_(document.map()), unit_(std::move(unit)) {}

    // The entries of `block` in the order they are to take; the same as
    // `entries` when nothing moves.
    std::vector<std::uint32_t> entriesOf(std::uint32_t block) const {
        std::vector<std::uint32_t> entries;
        const Below children = below(nodes_, block);
        for (std::uint32_t i = children.first; i < children.end; i = nodes_[i].subtreeEnd) entries.push_back(i);
        return entries;
    }

    std::vector<std::uint32_t> sorted(std::vector<std::uint32_t> entries) const {
        std::stable_sort(entries.begin(), entries.end(), [&](std::uint32_t a, std::uint32_t b) {
            const bool ca = isContainer(nodes_[a].kind), cb = isContainer(nodes_[b].kind);
            if (ca != cb) return cb;
            return nodes_[a].name < nodes_[b].name;  // bytes compared unsigned
        });
        return entries;
    }

    // The pieces of the entries, in text order; false when an entry shares
    // a line with something else than its comments.
    bool piecesOf(const std::vector<std::uint32_t>& entries, std::vector<Piece>& pieces) const {
        for (const std::uint32_t i : entries) {
            Piece piece;
            if (!pieceOf(nodes_[i], piece) || (!pieces.empty() && pieces.back().end > piece.begin)) return false;
            pieces.push_back(piece);
        }
        return true;
    }

    // Sorts `block`, with the rewrites of blocks inside it already made.
    bool sortBlock(std::uint32_t block) {
        const std::vector<std::uint32_t> entries = entriesOf(block);
        const std::vector<std::uint32_t> order = sorted(entries);
        if (order == entries) return true;
        std::vector<Piece> pieces;
        if (!piecesOf(entries, pieces)) return rewriteCanonically(block, order);
        std::vector<std::string> texts;
        std::vector<std::size_t> breaks;  // the size of each text's last line break
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            texts.push_back(take(pieces[k].begin, pieces[k].end));
            breaks.push_back(map_.lineBreakAt(nodes_[entries[k]].end()).size());
        }
        // A last entry without a line break moves with one; the one now last
        // gives up its own.
        const bool openEnd = !pieces.back().lineBreak;
        if (openEnd) {
            texts.back() += lineBreakOf(document_);
            breaks.back() = lineBreakOf(document_).size();
        }
        std::string out;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const std::size_t from = static_cast<std::size_t>(std::find(entries.begin(), entries.end(), order[k]) - entries.begin());
            if (k + 1 == order.size() && openEnd) texts[from].resize(texts[from].size() - breaks[from]);
            out += texts[from];
            if (k + 1 < pieces.size()) out += take(pieces[k].end, pieces[k + 1].begin);
        }
        rewrites_[pieces.front().begin] = {pieces.back().end, std::move(out)};
        return true;
    }

    // The rewrites left, as TextEdit[].
    nlohmann::json edits() const {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& [begin, rewrite] : rewrites_) {
            out.push_back({{"range", rangeOf(document_.lines(), begin, rewrite.first)}, {"newText", rewrite.second}});
        }
        return out;
    }

    std::size_t canonical = 0;
    bool deep = false;

private:
    bool pieceOf(const OutlineNode& node, Piece& piece) const {
        std::uint64_t begin = node.start();
        const auto& comments = map_.comments();
        const std::vector<std::size_t> own = map_.commentsOf(node.node);
        for (auto k = own.rbegin(); k != own.rend(); ++k) {
            const vesk::CommentLine& c = comments[*k];
            if (c.trailing || c.carried || map_.nextLine(c.begin) != map_.lineAt(begin).begin) break;
            begin = c.begin;
        }
        piece.begin = map_.lineAt(begin).begin;
        if (!map_.blank({piece.begin, begin})) return false;
        const std::uint64_t end = node.end();
        std::uint64_t lineEnd = map_.lineAt(end).end;
        // A comment after the value, to its line's end, moves with it.
        const auto after = std::lower_bound(comments.begin(), comments.end(), end,
                                            [](const vesk::CommentLine& c, std::uint64_t at) { return c.begin < at; });
        const std::uint64_t rest = after != comments.end() && after->end == lineEnd ? after->begin : lineEnd;
        if (!map_.blank({end, rest})) return false;
        piece.end = map_.nextLine(end);
        piece.lineBreak = !map_.lineBreakAt(end).empty();
        return true;
    }

    // The text of [begin, end) with the rewrites inside it made; those
    // rewrites are taken up into it.
    std::string take(std::uint64_t begin, std::uint64_t end) {
        std::string out;
        auto r = rewrites_.lower_bound(begin);
        for (; r != rewrites_.end() && r->first < end; r = rewrites_.erase(r)) {
            out += document_.text().substr(begin, r->first - begin);
            out += r->second.second;
            begin = r->second.first;
        }
        out += document_.text().substr(begin, end - begin);
        return out;
    }

    // The block's value written in canonical form, sorted: from a scratch
    // copy of its entries in `order`, or with `deep` of the block ordered
    // by the library, every block below it with it.
    bool rewriteCanonically(std::uint32_t block, const std::vector<std::uint32_t>& order) {
        ++canonical;
        const vesk_doc* doc = document_.parsed();
        const Doc scratch(block == kNoParent ? vesk_doc_parse(document_.text().data(), document_.text().size(), nullptr, nullptr)
                                             : vesk_doc_new());
        if (!scratch) return false;
        vesk_node written = 0;
        if (block == kNoParent) {
            vesk_doc_order(scratch.get());  // the top is sorted only by the whole-document action
        } else {
            const vesk_node copy = deep ? copyNode(doc, nodes_[block].node, scratch.get()) : vesk_new_block(scratch.get());
            if (!copy || vesk_map_set(scratch.get(), vesk_doc_root(scratch.get()), "x", 1, copy) != VESK_OK) return false;
            for (const std::uint32_t i : deep ? std::vector<std::uint32_t>{} : order) {
                const vesk_node entry = copyNode(doc, nodes_[i].node, scratch.get());
                if (!entry || vesk_map_set(scratch.get(), copy, nodes_[i].name.data(), nodes_[i].name.size(), entry) != VESK_OK) {
                    return false;
                }
            }
            if (deep) vesk_doc_order(scratch.get());
            written = vesk_map_value_at(scratch.get(), vesk_doc_root(scratch.get()), 0);
        }
        const vesk::Span value = block == kNoParent ? vesk::Span{0, document_.text().size()} : nodes_[block].value;
        const std::optional<std::string> text =
            canonicalValue(document_, scratch.get(), written, unit_, map_.indentAt(value.begin));
        if (!text) return false;
        take(value.begin, value.end);  // what was made inside is written anew
        rewrites_[value.begin] = {value.end, *text};
        return true;
    }

    const OpenDocument& document_;
    const std::vector<OutlineNode>& nodes_;
    const vesk::SourceMap& map_;
    const std::string unit_;
    std::map<std::uint64_t, std::pair<std::uint64_t, std::string>> rewrites_;  // begin: end, new text
};

// The blocks to sort, last in text order first, so that a block is
// sorted after every block inside it: `block`, and with `deep` every block
// below it.
std::vector<std::uint32_t> blocksToSort(const std::vector<OutlineNode>& nodes, std::uint32_t block, bool deep) {
    std::vector<std::uint32_t> blocks{block};
    if (!deep) return blocks;
    const Below inside = below(nodes, block);
    for (std::uint32_t i = inside.first; i < inside.end; ++i) {
        if (nodes[i].kind == OutlineKind::Block) blocks.push_back(i);
    }
    std::reverse(blocks.begin() + 1, blocks.end());
    std::rotate(blocks.begin(), blocks.begin() + 1, blocks.end());
    return blocks;
}

}  // namespace

std::optional<SortSplice> sortSplice(const OpenDocument& document, std::uint32_t block, bool deep,
                                     const std::string& unit) {
    if (!document.parsed() || tooDeepToIndent(document, unit.size())) return std::nullopt;
    Splicer splicer(document, unit);
    splicer.deep = deep;
    for (const std::uint32_t b : blocksToSort(document.outline(), block, deep)) {
        if (!splicer.sortBlock(b)) return std::nullopt;
    }
    return SortSplice{splicer.edits(), splicer.canonical};
}

std::size_t canonicalBlocks(const OpenDocument& document, std::uint32_t block, bool deep) {
    if (!document.parsed()) return 0;
    const Splicer splicer(document, std::string());
    std::size_t count = 0;
    for (const std::uint32_t b : blocksToSort(document.outline(), block, deep)) {
        const std::vector<std::uint32_t> entries = splicer.entriesOf(b);
        std::vector<Piece> pieces;
        if (splicer.sorted(entries) != entries && !splicer.piecesOf(entries, pieces)) ++count;
    }
    return count;
}

}  // namespace vesk_tool::lsp

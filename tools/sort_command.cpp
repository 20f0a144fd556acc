// sort: the keys of every block in the library's order, the file's other
// bytes kept (or, with --canonical, the whole document in canonical form).
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "block_order.h"
#include "commands.h"
#include "comment_places.h"
#include "diagnostics.h"
#include "doc_digest.h"
#include "file_list.h"
#include "input.h"
#include "mapped_source.h"
#include "platform.h"
#include "sorted_text.h"
#include "spliced_output.h"

namespace vesk_tool {

namespace {

// Reads the KEY=W options; nullopt after reporting a usage error.
std::optional<KeyWeights> weightsOf(const std::vector<std::string>& options) {
    KeyWeights w;
    for (const std::string& option : options) {
        const std::size_t eq = option.rfind('=');
        char* end = nullptr;
        const std::string number = eq == std::string::npos ? std::string() : option.substr(eq + 1);
        const float weight = std::strtof(number.c_str(), &end);
        if (number.empty() || *end != '\0') {
            reportUsageError("--weight: expected KEY=W with a number W, got '" + option + "'", "vesk sort");
            return std::nullopt;
        }
        w.keys.push_back(option.substr(0, eq));
        w.weights.push_back(weight);
    }
    return w;
}

// The source's text sorted as a splice (sorted_text.h), with the digest of
// the document in its new order; nullopt after reporting a failure. The map
// is read before the document, since its read makes a store it frees, and
// both are let go of before the new text is made.
std::optional<SplicedText> spliceSorted(const Source& source, const KeyWeights& w, const TextOptions& options) {
    std::optional<vesk::SourceMap> map = readMap(source);
    if (!map) {
        if (parseSource(source)) {
            reportError(source.name, "out of memory, or a text of 1 GiB or more: --canonical sorts it without a map");
        }
        return std::nullopt;
    }
    std::optional<SortPlan> plan;
    SplicedText spliced;
    {
        const Doc doc = parseSource(source);
        if (!doc) return std::nullopt;
        const CommentPlaces places = commentPlacesOf(*map);
        if (!giveCommentPlaces(doc.get(), places)) {
            reportError(source.name, "out of memory");
            return std::nullopt;
        }
        const BlockOrders orders(doc.get(), w);
        const std::string indent = indentFor(options, source.text);
        plan = planSort({*map, doc.get(), orders, w, indent, places.tail, source.name});
        if (!plan) return std::nullopt;
        spliced.expected = digestOf(doc.get(), vesk_doc_root(doc.get()), [&](vesk_node b) { return orders.of(b); });
    }
    map.reset();
    giveBackFreedMemory();
    spliced.text = sortedText(source.text, std::move(*plan));
    spliced.edit = "sort";
    return spliced;
}

int sortOne(const std::string& path, const KeyWeights& w, const SortOptions& options) {
    Source source;
    const ByteOrderMark mark = options.stripByteOrderMark ? ByteOrderMark::Strip : ByteOrderMark::Refuse;
    if (!readSource(path, source) || !handleByteOrderMark(source, mark)) return kFailed;
    if (options.text.canonical) {
        const Doc doc = parseSource(source);
        if (!doc) return kFailed;
        orderDocument(doc.get(), w);
        return options.check ? checkWritten(doc.get(), source, options.text)
                             : emitDocument(doc.get(), source, options.text, options.write);
    }
    std::optional<SplicedText> spliced = spliceSorted(source, w, options.text);
    if (!spliced) return kFailed;
    return options.check ? checkSpliced(source, std::move(*spliced))
                         : emitSpliced(source, std::move(*spliced), options.write);
}

}  // namespace

int runSort(const SortOptions& options) {
    const std::optional<KeyWeights> w = weightsOf(options.weights);
    if (!w) return kUsage;
    bool walked = true;
    const auto files = filesToWrite(options.files, options.check, options.write, "vesk sort", walked);
    if (!files) return kUsage;
    int status = walked ? kOk : kFailed;
    for (const std::string& path : *files) {
        if (sortOne(path, *w, options) != kOk) status = kFailed;
    }
    return status;
}

}  // namespace vesk_tool

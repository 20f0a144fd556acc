// sort: the keys of every block in the library's order, the file's other
// bytes kept (or, with --canonical, the whole document in canonical form).
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "comment_places.h"
#include "diagnostics.h"
#include "doc_digest.h"
#include "file_list.h"
#include "input.h"
#include "mapped_source.h"
#include "sorted_text.h"
#include "spliced_output.h"

namespace vesk_tool {

namespace {

// The --weight pairs, as vesk_doc_order_weighted takes them.
struct Weights {
    std::vector<std::string> keys;
    std::vector<float> weights;
};

// Reads the KEY=W options; nullopt after reporting a usage error.
std::optional<Weights> weightsOf(const std::vector<std::string>& options) {
    Weights w;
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

void order(vesk_doc* doc, const Weights& w) {
    if (w.keys.empty()) {
        vesk_doc_order(doc);
        return;
    }
    std::vector<const char*> keys;
    for (const std::string& k : w.keys) keys.push_back(k.c_str());
    vesk_doc_order_weighted(doc, keys.data(), w.weights.data(), keys.size());
}

// The source's text sorted as a splice (sorted_text.h), with the digest of
// the ordered document; nullopt after reporting a failure. The map and both
// documents are let go of on return.
std::optional<SplicedText> spliceSorted(const Source& source, const Weights& w, const TextOptions& options) {
    const Doc original = parseSource(source);
    if (!original) return std::nullopt;
    const std::optional<vesk::SourceMap> map = readMap(source);
    Doc ordered(map ? vesk_doc_parse(source.text.data(), source.text.size(), nullptr, nullptr) : nullptr);
    const CommentPlaces places = map ? commentPlacesOf(*map) : CommentPlaces{};
    if (!ordered || !giveCommentPlaces(ordered.get(), places)) {
        reportError(source.name, "out of memory, or a text of 1 GiB or more: --canonical sorts it without a map");
        return std::nullopt;
    }
    order(ordered.get(), w);
    const std::string indent = indentFor(options, source.text);
    std::optional<std::string> text =
        sortedText({*map, original.get(), ordered.get(), indent, places.tail, source.name});
    if (!text) return std::nullopt;
    SplicedText spliced;
    spliced.text = std::move(*text);
    spliced.expected = digestOf(ordered.get());
    spliced.edit = "sort";
    return spliced;
}

int sortOne(const std::string& path, const Weights& w, const SortOptions& options) {
    Source source;
    const ByteOrderMark mark = options.stripByteOrderMark ? ByteOrderMark::Strip : ByteOrderMark::Refuse;
    if (!readSource(path, source) || !handleByteOrderMark(source, mark)) return kFailed;
    if (options.text.canonical) {
        const Doc doc = parseSource(source);
        if (!doc) return kFailed;
        order(doc.get(), w);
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
    const std::optional<Weights> w = weightsOf(options.weights);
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

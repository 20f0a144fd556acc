// format, check and sort: whole documents in, canonical text out.
#include <cstdlib>
#include <string>

#include "commands.h"
#include "comment_warnings.h"
#include "diagnostics.h"
#include "file_list.h"
#include "input.h"
#include "render.h"
#include "replace_file.h"

namespace vesk_tool {

Newline newlineFor(NewlineMode mode, std::string_view input) {
    switch (mode) {
        case NewlineMode::Lf: return Newline::Lf;
        case NewlineMode::CrLf: return Newline::CrLf;
        case NewlineMode::Keep: break;
    }
    const std::size_t lf = input.find('\n');
    return lf != std::string_view::npos && lf > 0 && input[lf - 1] == '\r' ? Newline::CrLf : Newline::Lf;
}

int emitDocument(const vesk_doc* doc, const Source& source, const TextOptions& options, bool inPlace) {
    const OwnedText text = renderDocument(doc, options.indent, source.name);
    if (!text) return kFailed;
    const Newline newline = newlineFor(options.newline, source.text);
    if (!inPlace) return standardOutput().writeLines(text.view(), newline) ? kOk : kFailed;
    if (!source.strippedByteOrderMark && sameAfterNewlines(source.text, text.view(), newline)) return kOk;
    return replaceFile(source.path, [&](Output& out) { return out.writeLines(text.view(), newline); }) ? kOk : kFailed;
}

namespace {

// Formats one file as the options say; the file's exit status.
int formatOne(const std::string& path, const FormatOptions& options) {
    Source source;
    if (!readSource(path, source)) return kFailed;
    const Doc doc = parseSource(source);
    if (!doc) return kFailed;
    if (!options.text.quiet) warnAboutComments(source);
    if (!options.check) return emitDocument(doc.get(), source, options.text, options.write);
    const OwnedText text = renderDocument(doc.get(), options.text.indent, source.name);
    if (!text) return kFailed;
    if (sameAfterNewlines(source.text, text.view(), newlineFor(options.text.newline, source.text))) return kOk;
    standardOutput().write(source.name + "\n");
    return kFailed;
}

}  // namespace

int runFormat(const FormatOptions& options) {
    const std::vector<std::string> stdinOnly{"-"};
    const std::vector<std::string>& named = options.files.empty() ? stdinOnly : options.files;
    for (const std::string& f : named) {
        if (options.write && f == "-") {
            reportUsageError("--write needs files: standard input cannot be rewritten", "vesk format");
            return kUsage;
        }
        if (!options.write && !options.check && isFolder(f)) {
            reportUsageError("a folder needs --check or --write: '" + f + "'", "vesk format");
            return kUsage;
        }
    }
    bool walked = true;
    const std::vector<std::string> files = expandFolders(named, walked);
    int status = walked ? kOk : kFailed;
    for (const std::string& f : files) {
        if (formatOne(f, options) != kOk) status = kFailed;
    }
    return status;
}

int runCheck(const std::vector<std::string>& named, bool quiet) {
    bool walked = true;
    const std::vector<std::string> files = expandFolders(named, walked);
    int status = walked ? kOk : kFailed;
    for (const std::string& path : files) {
        Source source;
        if (!readSource(path, source)) {
            status = kFailed;
            continue;
        }
        const Doc doc = parseSource(source);
        if (!doc) status = kFailed;
        else if (!quiet) warnAboutComments(source);
    }
    return status;
}

int runSort(const SortOptions& options) {
    std::vector<std::string> keys;
    std::vector<float> weights;
    for (const std::string& w : options.weights) {
        const std::size_t eq = w.rfind('=');
        char* end = nullptr;
        const std::string number = eq == std::string::npos ? std::string() : w.substr(eq + 1);
        const float weight = std::strtof(number.c_str(), &end);
        if (number.empty() || *end != '\0') {
            reportUsageError("--weight: expected KEY=W with a number W, got '" + w + "'", "vesk sort");
            return kUsage;
        }
        keys.push_back(w.substr(0, eq));
        weights.push_back(weight);
    }
    Source source;
    if (!readSource(options.file, source)) return kFailed;
    if (!handleByteOrderMark(source, options.stripByteOrderMark ? ByteOrderMark::Strip : ByteOrderMark::Refuse)) {
        return kFailed;
    }
    const Doc doc = parseSource(source);
    if (!doc) return kFailed;
    if (keys.empty()) {
        vesk_doc_order(doc.get());
    } else {
        std::vector<const char*> keyPointers;
        for (const std::string& k : keys) keyPointers.push_back(k.c_str());
        vesk_doc_order_weighted(doc.get(), keyPointers.data(), weights.data(), keyPointers.size());
    }
    return emitDocument(doc.get(), source, options.text, false);
}

}  // namespace vesk_tool

// format and check: whole documents in, canonical text out.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "comment_places.h"
#include "comment_warnings.h"
#include "diagnostics.h"
#include "file_list.h"
#include "input.h"
#include "mapped_source.h"
#include "render.h"
#include "replace_file.h"
#include "text/source_map.h"
#include "unified_diff.h"

namespace vesk_tool {

Newline newlineFor(NewlineMode mode, std::string_view input) {
    switch (mode) {
        case NewlineMode::Lf: return Newline::Lf;
        case NewlineMode::CrLf: return Newline::CrLf;
        case NewlineMode::Keep: break;
    }
    return vesk::firstLineBreak(input) == "\r\n" ? Newline::CrLf : Newline::Lf;
}

std::string indentFor(const TextOptions& options, std::string_view input) {
    if (options.indentMode == IndentMode::Unit) return options.indent;
    // A tab, or the spaces before the first other byte, at most 16.
    const std::string_view indent = vesk::firstIndent(input);
    if (indent.empty() || indent[0] == '\t') return "\t";
    return std::string(std::min<std::size_t>(std::min(indent.find_first_not_of(' '), indent.size()), 16), ' ');
}

namespace {

// Whether `original` is `text` and then `tail`, their line feeds written as
// `newline` says.
bool sameWithTail(std::string_view original, std::string_view text, std::string_view tail, Newline newline) {
    const std::string end = placeLines(tail, "", newline == Newline::CrLf ? "\r\n" : "\n");
    return original.size() >= end.size() && original.substr(original.size() - end.size()) == end &&
           sameAfterNewlines(original.substr(0, original.size() - end.size()), text, newline);
}

}  // namespace

int emitDocument(const vesk_doc* doc, Source& source, const TextOptions& options, bool inPlace,
                 std::string_view tail) {
    const std::string indent = indentFor(options, source.text);
    const Newline newline = newlineFor(options.newline, source.text);
    const auto write = [&](Output& out, const OwnedText& text) {
        return out.writeLines(text.view(), newline) && out.writeLines(tail, newline);
    };
    if (!inPlace) {
        std::string().swap(source.text);
        const OwnedText text = renderDocument(doc, indent, source.name);
        return text && write(standardOutput(), text) ? kOk : kFailed;
    }
    const OwnedText text = renderDocument(doc, indent, source.name);
    if (!text) return kFailed;
    if (!source.strippedByteOrderMark && sameWithTail(source.text, text.view(), tail, newline)) return kOk;
    return replaceFile(source.path, [&](Output& out) { return write(out, text); }) ? kOk : kFailed;
}

int checkWritten(const vesk_doc* doc, const Source& source, const TextOptions& options, std::string_view tail) {
    const OwnedText text = renderDocument(doc, indentFor(options, source.text), source.name);
    if (!text) return kFailed;
    if (sameWithTail(source.text, text.view(), tail, newlineFor(options.newline, source.text))) return kOk;
    standardOutput().write(source.name + "\n");
    return kFailed;
}

namespace {

// The places the canonical form gives the source's comments that it has no
// place for, and the warnings about its comments unless `quiet`: from one
// read of the text, let go of before the document is read, so that the map
// and the document are never held at once. None when the text does not
// parse (the parse reports why).
CommentPlaces placesAndWarnings(const Source& source, bool quiet) {
    const std::optional<vesk::SourceMap> map = readMap(source);
    if (!map) return {};
    CommentPlaces places = commentPlacesOf(*map);
    if (!quiet) warnAboutComments(source.name, *map, lineNumbersOf(*map, places.unplaced));
    return places;
}

// Formats one file as the options say; the file's exit status.
int formatOne(const std::string& path, const FormatOptions& options) {
    Source source;
    if (!readSource(path, source)) return kFailed;
    const CommentPlaces places = placesAndWarnings(source, options.text.quiet);
    const Doc doc = parseSource(source);
    if (!doc) return kFailed;
    if (!giveCommentPlaces(doc.get(), places)) {
        reportError(source.name, "out of memory");
        return kFailed;
    }
    if (options.diff) {
        const OwnedText text = renderDocument(doc.get(), indentFor(options.text, source.text), source.name);
        if (!text) return kFailed;
        const std::string diff = unifiedDiff(source.text, std::string(text.view()) + places.tail, source.name);
        if (diff.empty()) return kOk;
        if (!standardOutput().write(diff)) return kFailed;
        return options.check ? kFailed : kOk;
    }
    if (options.check) return checkWritten(doc.get(), source, options.text, places.tail);
    return emitDocument(doc.get(), source, options.text, options.write, places.tail);
}

}  // namespace

int runFormat(const FormatOptions& options) {
    bool walked = true;
    const auto files = filesToWrite(options.files, options.check, options.write, "vesk format", walked);
    if (!files) return kUsage;
    int status = walked ? kOk : kFailed;
    for (const std::string& f : *files) {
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
        // One read of the text: the notes on comments come from a read that
        // fails where the text does not parse, and only then is the text
        // parsed again, for the error's report.
        const bool read = !quiet && warnAboutComments(source);
        if (!read && !parseSource(source)) status = kFailed;
    }
    return status;
}

}  // namespace vesk_tool

// json and from-json: converting between vesk documents and JSON.
#include <algorithm>
#include <functional>
#include <string>

#include "commands.h"
#include "diagnostics.h"
#include "from_json.h"
#include "input.h"
#include "json.h"
#include "output.h"
#include "utf8.h"

namespace vesk_tool {

int runJson(const JsonOptions& options) {
    Source source;
    if (!readSource(options.file, source)) return kFailed;
    handleByteOrderMark(source, ByteOrderMark::Strip);
    const Doc doc = parseSource(source);
    if (!doc) return kFailed;
    std::string json;
    std::string invalid;
    // Every text of a document read from UTF-8 is UTF-8 (the format's
    // delimiters are ASCII bytes, which split no character), so its JSON
    // cannot fail: it is written out as it is made, and the source let go
    // of first. Otherwise it is made whole, to be written only if it works.
    std::function<void(std::string&)> spill;
    if (options.lossy || isUtf8(source.text)) {
        std::string().swap(source.text);
        spill = [](std::string& part) {
            standardOutput().write(part);
            part.clear();
        };
    }
    if (!appendJson(doc.get(), vesk_doc_root(doc.get()), options.lossy, json, invalid, spill)) {
        const std::size_t at = source.text.find(invalid);
        std::string where = source.name;
        if (at != std::string::npos) {
            where += ':';
            where += std::to_string(1 + std::count(source.text.begin(), source.text.begin() + at, '\n'));
        }
        reportError(where, "text that is not UTF-8 cannot be written as JSON (--lossy replaces it by U+FFFD)");
        return kFailed;
    }
    json += '\n';
    return standardOutput().write(json) ? kOk : kFailed;
}

int runFromJson(const JsonOptions& options) {
    Source source;
    if (!readSource(options.file, source)) return kFailed;
    std::string why;
    const Doc doc = documentFromJson(source.text, why);
    if (!doc) {
        reportError(source.name, why);
        return kFailed;
    }
    return emitDocument(doc.get(), source, options.text, false);
}

}  // namespace vesk_tool

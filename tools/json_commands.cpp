// json and from-json: converting between vesk documents and JSON.
#include <algorithm>
#include <string>

#include "commands.h"
#include "diagnostics.h"
#include "from_json.h"
#include "input.h"
#include "json.h"

namespace vesk_tool {

int runJson(const JsonOptions& options) {
    Source source;
    if (!readSource(options.file, source)) return kFailed;
    handleByteOrderMark(source, ByteOrderMark::Strip);
    const Doc doc = parseSource(source);
    if (!doc) return kFailed;
    std::string json;
    std::string invalid;
    if (!appendJson(doc.get(), vesk_doc_root(doc.get()), options.lossy, json, invalid)) {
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

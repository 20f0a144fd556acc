// get, set and rm: one value of a document, found by its path.
#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include "commands.h"
#include "diagnostics.h"
#include "input.h"
#include "parse_failure.h"
#include "path_edit.h"
#include "query.h"
#include "render.h"

namespace vesk_tool {

namespace {

OwnedText outOfMemory(const std::string& name) {
    reportError(name, "out of memory");
    return {};
}

// A row is no value of its own in the text: it is shown as a block of its
// cells, so that a cell with blanks stays one quoted string.
OwnedText renderRow(const vesk_doc* doc, vesk_node row, const std::string& name) {
    const Doc cells(vesk_doc_new());
    if (!cells) return outOfMemory(name);
    const vesk_node root = vesk_doc_root(cells.get());
    for (uint64_t i = 0; i < vesk_row_col_count(doc, row); ++i) {
        const std::string_view col = viewText(vesk_row_col_name_at(doc, row, i));
        const std::string_view value = viewText(vesk_row_col_value_at(doc, row, i));
        const vesk_node cell = vesk_new_string(cells.get(), value.data(), value.size());
        if (!cell || vesk_map_set(cells.get(), root, col.data(), col.size(), cell) != VESK_OK) return outOfMemory(name);
    }
    return render(cells.get(), 0, "", name);
}

// Explains a path that leads nowhere, and the likely cause when the file
// starts with a byte-order mark.
void reportNotFound(const Source& source, const std::string& why) {
    std::string message = why;
    if (hasByteOrderMark(source.text)) {
        message += " (the file starts with a UTF-8 byte-order mark, which is read as part of the first key)";
    }
    reportError(source.name, message);
}

// Reads and parses the file of an editing command; `mark` says what to do
// with a byte-order mark at its start.
Doc load(const std::string& path, Source& source, ByteOrderMark mark) {
    if (!readSource(path, source) || !handleByteOrderMark(source, mark)) return nullptr;
    return parseSource(source);
}

ByteOrderMark markFor(const EditOptions& options) {
    return options.stripByteOrderMark ? ByteOrderMark::Strip : ByteOrderMark::Refuse;
}

// Reads VALUE of `set --vesk` as the value of one entry, so that a block or
// a list follows the same rules as in a file. The reader's error would show
// that entry's key, which the user did not write: on the first line the key
// is cut from the line shown and the column moved back onto VALUE.
Doc parseValue(const std::string& value) {
    static const std::string kKey = "value ";
    const std::string text = kKey + value;
    vesk_error err{};
    Doc doc(vesk_doc_parse(text.data(), text.size(), nullptr, &err));
    if (doc) return doc;
    std::variant<ParseFailure, std::string> why = whyParseFailed(err, text);
    ParseFailure* failure = std::get_if<ParseFailure>(&why);
    if (!failure) {
        reportError("VALUE", std::get<std::string>(why));
        return doc;
    }
    if (failure->pos.line == 1) {
        const auto key = static_cast<std::int32_t>(kKey.size());
        failure->pos.column = std::max<std::int32_t>(1, failure->pos.column - key);
        failure->sourceLine.erase(0, kKey.size());
    }
    reportParseFailure("VALUE", *failure);
    return doc;
}

int usageError(const std::string& message, const char* command) {
    reportUsageError(message, command);
    return kUsage;
}

}  // namespace

int runGet(const EditOptions& options) {
    Source source;
    // A mark only makes the first key unreachable, which the message of a
    // path not found explains.
    if (!readSource(options.file, source)) return kFailed;
    const Doc doc = parseSource(source);
    if (!doc) return kFailed;
    Found found;
    std::string why;
    if (!resolve(doc.get(), splitPath(options.path), found, why)) {
        reportNotFound(source, why);
        return kFailed;
    }
    Output& out = standardOutput();
    const vesk_doc* d = doc.get();
    if (found.isCell) return out.write(viewText(found.cell)) && out.write("\n") ? kOk : kFailed;
    switch (vesk_node_kind(d, found.node)) {
        case VESK_KIND_STRING:
            return out.write(viewText(vesk_string_get(d, found.node))) && out.write("\n") ? kOk : kFailed;
        case VESK_KIND_ROW: {
            const OwnedText text = renderRow(d, found.node, source.name);
            return text && out.write(text.view()) ? kOk : kFailed;
        }
        default: {
            // The root is written as a document (its last line already
            // ends); any other container as a value, which does not.
            const OwnedText text = render(d, found.node, indentFor(options.text, source.text), source.name);
            if (!text) return kFailed;
            const bool root = found.node == vesk_doc_root(d);
            return out.write(text.view()) && (root || out.write("\n")) ? kOk : kFailed;
        }
    }
}

int runSet(const EditOptions& options) {
    if (options.write && options.file == "-") return usageError("--write needs a file: standard input cannot be rewritten", "vesk set");
    Source source;
    const Doc doc = load(options.file, source, markFor(options));
    if (!doc) return kFailed;
    NewValue value;
    Doc parsedValue;
    if (options.valueIsVesk) {
        parsedValue = parseValue(options.value);
        if (!parsedValue) return kFailed;
        const vesk_node root = vesk_doc_root(parsedValue.get());
        if (vesk_map_len(parsedValue.get(), root) != 1) {
            return usageError("--vesk: VALUE must be one block, list or string, got more", "vesk set");
        }
        value.from = parsedValue.get();
        value.node = vesk_map_value_at(parsedValue.get(), root, 0);
    } else {
        value.text = options.value;
        value.isRow = options.valueIsRow;
    }
    const std::string why = setAtPath(doc.get(), splitPath(options.path), value);
    if (!why.empty()) {
        reportNotFound(source, why);
        return kFailed;
    }
    return emitDocument(doc.get(), source, options.text, options.write);
}

int runRemove(const EditOptions& options) {
    if (options.write && options.file == "-") return usageError("--write needs a file: standard input cannot be rewritten", "vesk rm");
    Source source;
    const Doc doc = load(options.file, source, markFor(options));
    if (!doc) return kFailed;
    const std::vector<std::string> path = splitPath(options.path);
    const std::string why = options.column ? removeColumnAtPath(doc.get(), path) : removeAtPath(doc.get(), path);
    if (!why.empty()) {
        reportNotFound(source, why);
        return kFailed;
    }
    return emitDocument(doc.get(), source, options.text, options.write);
}

}  // namespace vesk_tool

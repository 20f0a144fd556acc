// get, set and rm: one value of a document, found by its path.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "commands.h"
#include "diagnostics.h"
#include "edit_text.h"
#include "input.h"
#include "parse_failure.h"
#include "path_edit.h"
#include "query.h"
#include "render.h"
#include "spliced_output.h"
#include "text/parse_error.h"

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

namespace {

Layout layoutOf(const EditOptions& options, const Source& source) {
    Layout layout;
    layout.newline = newlineFor(NewlineMode::Keep, source.text) == Newline::CrLf ? "\r\n" : "\n";
    layout.unit = indentFor(options.text, source.text);
    return layout;
}

// Whether the edit rewrites the whole document rather than splice it.
bool canonical(const EditOptions& options) { return options.text.canonical || options.text.newline != NewlineMode::Keep; }

// Reads VALUE of set into `value`, `parsed` holding a --vesk value's
// document; the exit status on failure, else kOk.
int newValueOf(const EditOptions& options, NewValue& value, Doc& parsed) {
    if (!options.valueIsVesk) {
        value.text = options.value;
        value.isRow = options.valueIsRow;
        return kOk;
    }
    parsed = parseValue(options.value);
    if (!parsed) return kFailed;
    const vesk_node root = vesk_doc_root(parsed.get());
    if (vesk_map_len(parsed.get(), root) != 1) {
        return usageError("--vesk: VALUE must be one block, list or string, got more", "vesk set");
    }
    value.from = parsed.get();
    value.node = vesk_map_value_at(parsed.get(), root, 0);
    return kOk;
}

// --canonical: the library's edit, and the whole document written anew.
int editCanonical(const EditOptions& options, TextEdit& edit, Doc& parsedValue) {
    Source source;
    const Doc doc = load(options.file, source, markFor(options));
    if (!doc) return kFailed;
    if (edit.kind == TextEdit::Kind::Set) {
        if (const int status = newValueOf(options, edit.value, parsedValue); status != kOk) return status;
    }
    const std::string why = applyEdit(doc.get(), splitPath(options.path), edit);
    if (!why.empty()) {
        reportNotFound(source, why);
        return kFailed;
    }
    return emitDocument(doc.get(), source, options.text, options.write);
}

// The file's text changed only where the edit changes it (edit_text.h),
// with the messages of what it drops or writes anew.
int editSpliced(const EditOptions& options, TextEdit& edit, Doc& parsedValue) {
    Source source;
    if (!readSource(options.file, source) || !handleByteOrderMark(source, markFor(options))) return kFailed;
    const Layout layout = layoutOf(options, source);
    MappedText mapped;
    switch (readMapped(std::move(source.text), mapped)) {
        case MapStatus::Read: break;
        case MapStatus::TooLarge:
            reportError(source.name, "too large to edit in place (1 GiB or more); --canonical rewrites it whole");
            return kFailed;
        case MapStatus::Unparsed:
            source.text = std::move(mapped.text);
            parseSource(source);  // says why
            return kFailed;
    }
    if (edit.kind == TextEdit::Kind::Set) {
        if (const int status = newValueOf(options, edit.value, parsedValue); status != kOk) return status;
    }
    const EditedText result = editMapped(mapped, options.path, edit, layout, source.name);
    switch (result.status) {
        case EditedText::Status::NotFound: reportNotFound(source, result.why); return kFailed;
        case EditedText::Status::OutOfMemory: return kFailed;
        default: break;
    }
    for (const unsigned line : result.droppedLines) {
        reportWarning(source.name, line, "this comment is dropped: it stood in a value the edit writes anew");
    }
    reportReadBack(source.name, result.spliced, result.readBack);
    if (result.status != EditedText::Status::Done) return kFailed;
    const bool unchanged = result.unchanged && !source.strippedByteOrderMark;
    return writeSpliced(source, result.spliced.text, unchanged, options.write);
}

int runEdit(const EditOptions& options, TextEdit::Kind kind, const char* command) {
    if (options.write && options.file == "-") return usageError("--write needs a file: standard input cannot be rewritten", command);
    TextEdit edit;
    edit.kind = kind;
    Doc parsedValue;  // a --vesk value's document, which the edit copies from
    return canonical(options) ? editCanonical(options, edit, parsedValue) : editSpliced(options, edit, parsedValue);
}

}  // namespace

int runSet(const EditOptions& options) { return runEdit(options, TextEdit::Kind::Set, "vesk set"); }

int runRemove(const EditOptions& options) {
    return runEdit(options, options.column ? TextEdit::Kind::RemoveColumn : TextEdit::Kind::Remove, "vesk rm");
}

}  // namespace vesk_tool

/*
 * Puts one text through two parsers, the reference Parser called directly and vesk_doc_parse
 * through the C interface, and brings both results into the same Outcome form.
 * errorRecordDifference first compares whether each side refused the text, and compares the fields
 * only when both did. Flaws that no field comparison would show, such as a missing terminator or
 * nonzero padding, are gathered in shape on the interface's side alone and reported whatever the
 * comparison gives.
 */
#include "support/error_record.h"

#include <cstdint>
#include <cstdio>

#include "reference/parser.h"
#include "vesk.h"

namespace vesk::test {

namespace {

// One side's outcome: accepted, or refused with the fields of a record.
struct Outcome {
    bool refused = false;
    std::int64_t code = 0;
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::uint64_t offset = 0;
    std::string message;
    std::string shape;  // what is wrong with the record beyond its fields
};

// Only a ParseError counts as a refusal; another exception goes on to the caller. A null
// sourceName becomes an empty name here, since a std::string cannot be built from a null pointer.
Outcome reference(std::string_view text, const char* sourceName) {
    Outcome o;
    try {
        Parser parser{std::string(text), sourceName ? std::string(sourceName) : std::string()};
        parser.parseDocument();
    } catch (const ParseError& e) {
        o.refused = true;
        o.code = static_cast<std::int64_t>(e.code);
        o.line = e.pos.line;
        o.column = e.pos.column;
        o.offset = e.pos.offset;
        o.message = e.rendered();
    }
    return o;
}

Outcome throughInterface(std::string_view text, const char* sourceName) {
    Outcome o;
    vesk_error err{};
    vesk_doc* doc = vesk_doc_parse(text.data(), text.size(), sourceName, &err);
    o.refused = doc == nullptr;
    o.code = err.code;
    o.line = err.line;
    o.column = err.column;
    o.offset = err.offset;
    if (err.message) {
        o.message.assign(err.message, err.message_len);
        // Reads the byte just past the counted ones, so the message's buffer must hold message_len
        // + 1 bytes.
        if (err.message[err.message_len] != '\0') o.shape += "the message is not NUL-terminated; ";
    } else if (err.message_len != 0) {
        o.shape += "message_len " + std::to_string(err.message_len) + " without a message; ";
    }
    if (err.reserved_ != 0) o.shape += "reserved_ is " + std::to_string(err.reserved_) + "; ";
    if (doc && (err.code != 0 || err.line != 0 || err.column != 0 || err.offset != 0 || err.message)) {
        o.shape += "a document came with a record that is not all zero; ";
    }
    if (!doc && !err.message) o.shape += "no document and no message; ";
    vesk_doc_free(doc);
    // The message was copied into o above, so the record can be cleared before o is returned.
    vesk_error_clear(&err);
    return o;
}

std::string codeText(std::int64_t code) {
    // The range is checked before the narrowing cast. Otherwise a code of 4294967297 would wrap to
    // 1 and be shown with the name of code 1.
    const std::string_view name =
        code >= 0 && code <= 0xFFFFFFFF ? parseErrorCodeName(static_cast<std::uint32_t>(code)) : std::string_view();
    return std::to_string(code) + (name.empty() ? "" : " (" + std::string(name) + ")");
}

std::string fields(const Outcome& o) {
    return "code " + codeText(o.code) + ", " + std::to_string(o.line) + ":" + std::to_string(o.column) + ", offset " +
           std::to_string(o.offset) + ", message \"" + escapedBytes(o.message) + "\"";
}

}  // namespace

std::string escapedBytes(std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
        // Where plain char is signed, the byte 0xC3 would be negative, pass the test c < 0x20 and
        // print as \xFFFFFFC3.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            default:
                if (c < 0x20 || c > 0x7E) {
                    // Room for a backslash, x, two digits and the NUL: 0xC3 gives \xC3.
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string errorRecordDifference(std::string_view text, const char* sourceName) {
    const Outcome want = reference(text, sourceName);
    const Outcome got = throughInterface(text, sourceName);
    const std::string under =
        sourceName ? "with source name \"" + escapedBytes(sourceName) + "\": " : "without a source name: ";
    // Starting from shape reports a malformed record even when both sides agree on all the fields.
    std::string problem = got.shape;
    if (want.refused != got.refused) {
        problem += want.refused ? "vesk_doc_parse took a text the reference refuses with " + fields(want)
                                : "vesk_doc_parse refused a text the reference takes, with " + fields(got);
    } else if (want.refused) {
        const auto differs = [&problem](const char* field, const std::string& w, const std::string& g) {
            if (w != g) problem += std::string(field) + ": reference " + w + ", vesk_doc_parse " + g + "; ";
        };
        differs("code", codeText(want.code), codeText(got.code));
        differs("line", std::to_string(want.line), std::to_string(got.line));
        differs("column", std::to_string(want.column), std::to_string(got.column));
        differs("offset", std::to_string(want.offset), std::to_string(got.offset));
        differs("message", "\"" + escapedBytes(want.message) + "\"", "\"" + escapedBytes(got.message) + "\"");
    }
    // The source name is put in front only when there is a problem, because callers read an empty
    // result as agreement.
    return problem.empty() ? "" : under + problem;
}

}  // namespace vesk::test

/*
 * Decodes fuzz input into values and makes C interface calls whose results are checked on the
 * spot. Parsing checks the error record; serializing and ordering are also compared with reference
 * functions that work on the document's store. A mismatch goes through require, which aborts, so a
 * result that reaches the caller has passed its checks. The reader keeps one position that only
 * moves forward, so the order of reads decides how an input decodes.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "ffi/document.h"
#include "support/reference_paths.h"
#include "support/store_check.h"

namespace vesk::fuzz {

namespace {

// Control and non-ASCII bytes as \xNN, line feeds kept, so that every byte
// of a failing text shows.
std::string printable(std::string_view s) {
    std::string out;
    // The bytes must be unsigned: a negative char would fail the range test and print as more than
    // two hex digits. A tab comes out as \x09, while a backslash stays as it is.
    for (unsigned char c : s) {
        if (c == '\n' || (c >= 0x20 && c < 0x7F)) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

// Callers build detail before the call, so its cost is paid even when the check holds.
void require(bool ok, std::string_view what, std::string_view detail) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", std::string(what).c_str(), printable(detail).c_str());
    std::abort();
}

std::uint32_t ByteReader::u32() noexcept {
    std::uint32_t v = 0;
    // The first byte ends up highest: 01 02 03 04 gives 0x01020304, and an input that ends after
    // 01 02 gives 0x01020000.
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    return v;
}

float ByteReader::f32() noexcept {
    // The bits are taken as they come, so NaN and infinities can result too.
    const std::uint32_t bits = u32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::string_view ByteReader::text(std::size_t max) noexcept {
    // The length byte is read first, so the remainder measured next no longer counts it. With max
    // 10, a byte of 25 asks for 25 % 11 = 3 bytes; max 0 reads nothing.
    const std::size_t want = max == 0 ? 0 : byte() % (max + 1);
    const std::size_t n = want < size_ - pos_ ? want : size_ - pos_;
    const std::string_view out(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return out;
}

std::string_view ByteReader::rest() noexcept {
    const std::string_view out(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return out;
}

Written serialize(const vesk_doc* doc, vesk_node node, std::string_view unit) {
    vesk_error err{};
    // A null unit would mean one tab to the C interface, but the reference is given an empty unit,
    // so an empty literal stands in for it.
    vesk_owned_str s = vesk_node_serialize(doc, node, unit.data() ? unit.data() : "", unit.size(), &err);
    Written out;
    if (s.ptr) {
        require(err.message == nullptr && err.code == 0, "serialize succeeded with an error record");
        require(s.ptr[s.len] == '\0', "serialized text without its NUL");
        out.text.emplace(s.ptr, s.len);
    } else {
        require(s.len == 0, "failed serialize with a length");
        require(err.message != nullptr, "failed serialize without a message");
        require(std::strlen(err.message) == err.message_len, "message length disagrees");
        out.error.assign(err.message, err.message_len);
    }
    // Text and message are copied into out by now; neither block may be read after these two
    // calls.
    vesk_owned_str_free(&s);
    vesk_error_clear(&err);
    const test::Outcome expected = test::referenceWrite(doc->store, node, unit);
    require(expected.ok == out.text.has_value(), "serialize and the reference disagree on failing",
            expected.text + "\n----\n" + (out.text ? *out.text : out.error));
    require((out.text ? *out.text : out.error) == expected.text, "serialize differs from the reference",
            expected.text + "\n----\n" + (out.text ? *out.text : out.error));
    return out;
}

void orderDocument(vesk_doc* doc, bool weighted, const char* const* keys, const float* weights,
                   std::uint64_t count) {
    // Both the old state and the expected one must be taken before the call, which changes the
    // store in place.
    const std::string before = test::describeStore(doc->store);
    std::optional<std::string> expected;
    if (weighted) {
        const WeightTable table(keys, weights, count);
        expected = test::referenceOrder(doc->store, &table);
        vesk_doc_order_weighted(doc, keys, weights, count);
    } else {
        expected = test::referenceOrder(doc->store, nullptr);
        vesk_doc_order(doc);
    }
    const std::string after = test::describeStore(doc->store);
    require(after == (expected ? *expected : before),
            expected ? "ordering differs from the reference" : "a failed ordering changed the store",
            (expected ? *expected : before) + "\n----\n" + after);
}

vesk_doc* parse(std::string_view text) {
    vesk_error err{};
    vesk_doc* doc = vesk_doc_parse(text.data(), text.size(), nullptr, &err);
    if (doc) {
        require(err.message == nullptr && err.line == 0, "parse succeeded with an error record");
        return doc;
    }
    require(err.message != nullptr, "parse failed without a message");
    const std::string message(err.message, err.message_len);
    require(err.code >= 0 && err.code <= 9, "parse error code out of range", message);
    require(err.line >= 1, "parse error without a line", message);
    require(err.column >= 1, "parse error without a column", message);
    require(err.offset <= text.size(), "parse error offset beyond the text", message);
    const std::string lead = std::to_string(err.line) + ":" + std::to_string(err.column) + ": error: ";
    require(message.compare(0, lead.size(), lead) == 0, "parse error message does not start with " + lead, message);
    vesk_error_clear(&err);
    return nullptr;
}

bool isTabularFailure(const std::string& message) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    return message.rfind("exception: Table::append \xE2\x80\x94 ", 0) == 0 ||
           message.rfind("exception: OrderedMap::at \xE2\x80\x94 key not found: ", 0) == 0;
}

}  // namespace vesk::fuzz

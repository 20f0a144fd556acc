// What the fuzz targets share: a reader that draws values from the input
// bytes, a check that stops the run with a message, and the C interface's
// texts as std::string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vesk.h"

namespace vesk::fuzz {

// Stops the run (libFuzzer records the input as a crash) when `ok` is false.
void require(bool ok, std::string_view what, std::string_view detail = {});

// Draws values from the front of the input; an exhausted input yields zeros
// and empty texts, so every decoding ends.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}

    bool empty() const noexcept { return pos_ == size_; }
    std::uint8_t byte() noexcept { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint32_t u32() noexcept;
    float f32() noexcept;
    // Up to `max` bytes, the length taken from one byte.
    std::string_view text(std::size_t max) noexcept;
    // Everything not read yet.
    std::string_view rest() noexcept;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A serialization's outcome: the text, or the error message.
struct Written {
    std::optional<std::string> text;
    std::string error;
};

// vesk_node_serialize (node 0 for the whole document) with the unit given;
// also checks that a failure returns {NULL, 0} with a message and a success
// a NUL-terminated block, and that the text or the message is the one that
// exporting to the core model and running the Serializer give.
Written serialize(const vesk_doc* doc, vesk_node node, std::string_view unit);

// vesk_doc_order, or vesk_doc_order_weighted when `weighted`; checks that
// the store it leaves is the one that exporting, orderTree and importing
// give, or, when that fails, the store as it was.
void orderDocument(vesk_doc* doc, bool weighted, const char* const* keys, const float* weights,
                   std::uint64_t count);

// vesk_doc_parse of the text; on failure checks the error record's shape:
// a code from 0 to 9, line >= 1, and a message that starts with
// "<line>:<column>: error: ".
vesk_doc* parse(std::string_view text);

// Whether a serialization failed because a row disagrees with its table:
// a table row without exactly the table's columns (Table::append), or a
// keyed-table row that lacks a column of the first row (OrderedMap::at).
// These are the only failures a document that exists may have in writing.
bool isTabularFailure(const std::string& message);

}  // namespace vesk::fuzz

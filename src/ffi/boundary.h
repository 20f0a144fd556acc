// The wall between the C interface and the C++ inside: error records, views,
// and the one way every exported function catches what is thrown.
#pragma once

#include <exception>
#include <string_view>

#include "store/text.h"
#include "text/parse_error.h"
#include "vesk.h"

namespace vesk {

// The static empty view of every empty or failed text result.
vesk_str emptyView() noexcept;
// A view of stored text (which keeps a NUL after its last byte).
inline vesk_str viewOf(const Text& s) noexcept {
    return s.empty() ? emptyView() : vesk_str{s.data(), s.size()};
}
// Caller text: a null pointer is the empty text whatever the length.
inline std::string_view textArg(const char* ptr, std::uint64_t len) noexcept {
    return ptr ? std::string_view(ptr, static_cast<std::size_t>(len)) : std::string_view();
}

// Stores a C-heap copy of `message` in the record (NULL when the heap is
// exhausted). The record must have been cleared.
void setErrorMessage(vesk_error* err, std::string_view message) noexcept;

// Fills a cleared record from the exception in flight: a ParseError gives
// code, line, column, offset and its rendered text; another standard
// exception "exception: " and its description; anything else
// "unknown exception". Call only inside a catch handler.
void reportCurrentException(vesk_error* err) noexcept;

// Runs `body` for a function that reports through an error record: clears
// the record first, and on any exception fills it and returns `failure`.
template <class R, class F>
R reporting(vesk_error* err, R failure, F&& body) noexcept {
    vesk_error_clear(err);
    try {
        return body();
    } catch (...) {
        reportCurrentException(err);
        return failure;
    }
}

// Runs `body` and turns any exception into `failure`.
template <class R, class F>
R guarded(R failure, F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

}  // namespace vesk

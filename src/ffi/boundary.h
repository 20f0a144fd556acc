// The wall between the C interface and the C++ inside: error records, views,
// and the one way every exported function catches what is thrown.
#pragma once

#include <cstring>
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
// Caller text: a null pointer is the empty text whatever the length. A text
// short enough to be held inline is copied here, since it may be a view of a
// text the same document holds inline, which the call may move before it is
// done reading it; a longer one is read where it is.
class TextArg {
public:
    TextArg(const char* ptr, std::uint64_t len) noexcept
        : ptr_(ptr ? ptr : ""), len_(ptr ? static_cast<std::size_t>(len) : 0) {
        if (len_ <= Text::kInlineSize) {
            std::memcpy(copy_, ptr_, len_);
            ptr_ = nullptr;
        }
    }
    std::string_view view() const noexcept { return std::string_view(ptr_ ? ptr_ : copy_, len_); }
    operator std::string_view() const noexcept { return view(); }

private:
    const char* ptr_;  // null when the text is in copy_
    std::size_t len_;
    char copy_[Text::kInlineSize];
};
inline TextArg textArg(const char* ptr, std::uint64_t len) noexcept { return TextArg(ptr, len); }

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

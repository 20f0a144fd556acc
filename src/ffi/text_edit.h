// Replacing a stored text or a comment with a copy of the caller's text.
#pragma once

#include <cstdint>

#include "ffi/boundary.h"
#include "store/node_store.h"

namespace vesk {

// VESK_INVALID when the copy cannot be made (memory exhausted, text too long
// to store); the stored text is then left as it was.
inline vesk_status replaceText(Text& stored, const char* text, std::uint64_t len) noexcept {
    return guarded(VESK_INVALID, [&] {
        stored = Text::copy(textArg(text, len));
        return VESK_OK;
    });
}

// As replaceText, for the comment of the slot `h` of the store.
inline vesk_status replaceComment(NodeStore& store, vesk_node h, const char* text, std::uint64_t len) noexcept {
    return guarded(VESK_INVALID, [&] {
        store.setComment(h, Text::copy(textArg(text, len)));
        return VESK_OK;
    });
}

}  // namespace vesk

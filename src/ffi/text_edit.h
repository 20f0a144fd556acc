// Replacing a stored text with a copy of the caller's text.
#pragma once

#include <cstdint>

#include "ffi/boundary.h"

namespace vesk {

// VESK_INVALID when the copy cannot be made (memory exhausted, text too long
// to store); the stored text is then left as it was.
inline vesk_status replaceText(Text& stored, const char* text, std::uint64_t len) noexcept {
    return guarded(VESK_INVALID, [&] {
        stored = Text::copy(textArg(text, len));
        return VESK_OK;
    });
}

}  // namespace vesk

#include "text/token.h"

#include <array>

namespace vesk {

namespace {
// Indexed by TokenKind; a constant table, so it is ready before any call.
constexpr std::array<std::string_view, 11> kTokenKindNames = {
    "identifier", "string", "'key'", "comment", "'{'", "'}'", "'['", "']'", "newline", "end of file", "error",
};
}  // namespace

std::string_view tokenKindName(TokenKind kind) noexcept {
    return kTokenKindNames[static_cast<std::size_t>(kind)];
}

}  // namespace vesk

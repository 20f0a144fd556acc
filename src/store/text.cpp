#include "store/text.h"

#include <cstring>
#include <stdexcept>

namespace vesk {

Text Text::copy(std::string_view text) {
    if (text.empty()) return Text();
    if (text.size() > kMaxSize) throw std::length_error("text too long");
    char* block = new char[text.size() + 1];
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
    return Text(block, static_cast<std::uint32_t>(text.size()), true);
}

// Out of line, where the compiler cannot mistake a borrowed literal for the
// block being freed.
void Text::freeCopy(const char* ptr) noexcept { delete[] ptr; }

}  // namespace vesk

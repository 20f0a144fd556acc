#include "store/text.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace vesk {

Text Text::copy(std::string_view text) {
    if (text.empty()) return Text();
    if (text.size() <= kInlineSize) return inlined(text);
    if (text.size() > kMaxSize) throw std::length_error("text too long");
    const std::size_t prefix = prefixFor(text.size());
    char* block = new char[prefix + text.size() + 1];
    if (!fits(block)) {
        delete[] block;
        throw std::bad_alloc();
    }
    if (prefix != 0) writePrefix(block, text.size());
    char* bytes = block + prefix;
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    return Text(bytes, text.size(), true);
}

// Out of line, where the compiler cannot mistake a borrowed literal for the
// block being freed.
void Text::freeCopy(const char* bytes, std::size_t size) noexcept { delete[] (bytes - prefixFor(size)); }

}  // namespace vesk

#include "text/quoting.h"

#include <array>

#include "text/c_heap_text.h"

namespace vesk {

namespace {

// The letter written after a backslash inside quotes for each byte that is
// escaped there, 0 for a byte copied unchanged.
constexpr std::array<char, 256> kEscapeLetter = [] {
    std::array<char, 256> t{};
    t['\t'] = 't';
    t['\n'] = 'n';
    t['\r'] = 'r';
    t['"'] = '"';
    t['\\'] = '\\';
    return t;
}();

}  // namespace

template <class Out>
void appendInQuotes(Out& out, std::string_view s) {
    out += '"';
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t j = 0; j < s.size(); ++j) {
        const char letter = kEscapeLetter[static_cast<unsigned char>(s[j])];
        if (letter == 0) continue;
        out.append(s.data() + run, j - run);
        out += '\\';
        out += letter;
        run = j + 1;
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

template void appendInQuotes(std::string& out, std::string_view s);
template void appendInQuotes(CHeapText& out, std::string_view s);

}  // namespace vesk

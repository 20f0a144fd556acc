#include "text/quoting.h"

#include <array>
#include <cstdint>

#include "text/c_heap_text.h"

namespace vesk {

namespace {

// One class per byte, so each byte costs one lookup: kForcesQuoting set for
// the bytes that end a bare word for the reader (the six whitespace bytes of
// the "C" locale, fixed here whatever the process locale says, brackets,
// braces, the comment marker and the double quote); the low bits hold the
// letter written after a backslash inside quotes, 0 for a byte copied
// unchanged. A backslash is escaped in quotes but does not force them.
constexpr std::uint8_t kForcesQuoting = 0x80;
constexpr std::uint8_t kLetterBits = 0x7F;

constexpr std::array<std::uint8_t, 256> kByteClass = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned char c : std::string_view(" \t\n\v\f\r[]{}#\"")) t[c] = kForcesQuoting;
    t['\t'] |= 't';
    t['\n'] |= 'n';
    t['\r'] |= 'r';
    t['"'] |= '"';
    t['\\'] = '\\';
    return t;
}();

std::uint8_t classOf(char c) noexcept { return kByteClass[static_cast<unsigned char>(c)]; }

}  // namespace

template <class Out>
void appendQuoted(Out& out, std::string_view s) {
    if (s.empty() || s == "key") {
        out += '"';
        out += s;
        out += '"';
        return;
    }
    // Up to the first byte that forces quoting, remembering the first
    // backslash: escaping resumes there, so only the bytes between the two
    // are looked at twice.
    std::size_t i = 0;
    std::size_t firstEscaped = s.size();
    for (; i < s.size(); ++i) {
        const std::uint8_t c = classOf(s[i]);
        if (c == 0) continue;
        if (c & kForcesQuoting) break;
        if (firstEscaped == s.size()) firstEscaped = i;
    }
    if (i == s.size()) {
        out += s;
        return;
    }
    out += '"';
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t j = firstEscaped < i ? firstEscaped : i; j < s.size(); ++j) {
        const char letter = static_cast<char>(classOf(s[j]) & kLetterBits);
        if (letter == 0) continue;
        out.append(s.data() + run, j - run);
        out += '\\';
        out += letter;
        run = j + 1;
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

template void appendQuoted(std::string& out, std::string_view s);
template void appendQuoted(CHeapText& out, std::string_view s);

}  // namespace vesk

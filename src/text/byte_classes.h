// The byte classes of the text format, fixed whatever the process locale
// says: one definition for the reader and the writer.
#pragma once

#include <array>
#include <bit>
#include <cstddef>

#include "base/simd.h"

namespace vesk {

// Every byte that is neither whitespace (space, tab, LF, VT, FF, CR) nor a
// delimiter ([ ] { } " #) belongs to a bare word: NUL, other control bytes
// and 0x80-0xFF included. A text made of word bytes alone reads back
// unchanged as a bare word (but for "key", which is a keyword).
inline constexpr std::array<bool, 256> kWordByte = [] {
    std::array<bool, 256> table{};
    table.fill(true);
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r', '[', ']', '{', '}', '"', '#'}) table[c] = false;
    return table;
}();

inline bool isWordByte(char c) noexcept { return kWordByte[static_cast<unsigned char>(c)]; }
inline bool isLineBreak(char c) noexcept { return c == '\n' || c == '\r'; }

// The letter written after a backslash for each byte that is escaped between
// double quotes (tab, LF, CR, the double quote and the backslash), 0 for a
// byte written there as it is.
inline constexpr std::array<char, 256> kEscapeLetter = [] {
    std::array<char, 256> table{};
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

inline char escapeLetter(char c) noexcept { return kEscapeLetter[static_cast<unsigned char>(c)]; }

// The first byte of [p, end) that is not a word byte, or `end`: one byte at
// a time.
inline const char* skipWordBytesBytewise(const char* p, const char* end) noexcept {
    while (p != end && isWordByte(*p)) ++p;
    return p;
}

// The first byte of [p, end) that is escaped between quotes, or `end`: one
// byte at a time.
inline const char* skipUnescapedBytesBytewise(const char* p, const char* end) noexcept {
    while (p != end && escapeLetter(*p) == 0) ++p;
    return p;
}

// The first line break (LF or CR) of [p, end), or `end`: one byte at a time.
inline const char* skipToLineBreakBytewise(const char* p, const char* end) noexcept {
    while (p != end && !isLineBreak(*p)) ++p;
    return p;
}

// The first byte of [p, end) that ends the plain bytes of a quoted string
// (the closing quote, a backslash, LF or CR), or `end`: one byte at a time.
inline bool isStringStop(char c) noexcept { return c == '"' || c == '\\' || isLineBreak(c); }
inline const char* skipStringBytesBytewise(const char* p, const char* end) noexcept {
    while (p != end && !isStringStop(*p)) ++p;
    return p;
}

// The savings below are of instructions counted by callgrind in the SSE2
// build, parsing or writing a generated 4 MB configuration
// (bench/config_corpus.cpp), with the trick against without it.

// The bytes of `v` that are not word bytes, one bit each.
inline unsigned nonWordMask(simd::Block v) noexcept {
    // Tab, LF, VT, FF and CR are 9 to 13: one range test for five bytes.
    // Saves 2.9 % of parse (4.3 % of write) instructions over five tests.
    simd::Block stop = simd::inRange(v, '\t', '\r');
    // Setting bit 0x20 maps '[' to '{' and ']' to '}', and no other byte
    // onto either.
    // Saves 1.5 % of parse (2.6 % of write) instructions over four tests.
    const simd::Block folded = simd::withBits(v, 0x20);
    stop = stop | simd::equal(folded, '{') | simd::equal(folded, '}');
    stop = stop | simd::equal(v, ' ') | simd::equal(v, '"') | simd::equal(v, '#');
    return simd::movemask(stop);
}

// The bytes of `v` that are escaped between quotes, one bit each.
inline unsigned escapedMask(simd::Block v) noexcept {
    return simd::movemask(simd::equal(v, '\t') | simd::equal(v, '\n') | simd::equal(v, '\r') |
                          simd::equal(v, '"') | simd::equal(v, '\\'));
}

// The bytes of `v` that end a quoted string's plain bytes, one bit each.
inline unsigned stringStopMask(simd::Block v) noexcept {
    return simd::movemask(simd::equal(v, '"') | simd::equal(v, '\\') | simd::equal(v, '\n') |
                          simd::equal(v, '\r'));
}

// The line breaks of `v`, one bit each.
inline unsigned lineBreakMask(simd::Block v) noexcept {
    return simd::movemask(simd::equal(v, '\n') | simd::equal(v, '\r'));
}

// The first byte of [p, end) that `stops` marks (a bit per byte of sixteen,
// none for a zero byte), or `end`; `bytewise` finds the same byte one at a
// time. Sixteen bytes a step, so that a run of up to sixteen ends without a
// mispredicted loop exit. Fewer than sixteen bytes left (all of most short
// texts, as the writer scans them; the reader scans to the end of the
// document) take one step too when at least four: their first and last
// eight (or four) bytes, which overlap in the middle, the lanes beyond left
// zero. Reads no byte outside [p, end).
template <unsigned (*stops)(simd::Block) noexcept, const char* (*bytewise)(const char*, const char*) noexcept>
inline const char* skipUntil(const char* p, const char* end) noexcept {
    // Saves 4.2 % of parse (6.3 % of write) instructions over the byte loop.
    while (end - p >= 16) {
        const unsigned mask = stops(simd::load(p));
        if (mask != 0) return p + std::countr_zero(mask);
        p += 16;
    }
    const std::ptrdiff_t left = end - p;
    // Saves 3.0 % of write instructions over the byte loop for 8 to 15 bytes.
    if (left >= 8) {
        const unsigned mask = stops(simd::loadHalves(p, end - 8));
        if ((mask & 0xFF) != 0) return p + std::countr_zero(mask);
        return mask != 0 ? end - 8 + std::countr_zero(mask >> 8) : end;
    }
    // Writes 3.5 % faster than the byte loop for 4 to 7 bytes, though in
    // 1.2 % more instructions: 19 % fewer mispredicted branches.
    if (left >= 4) {
        const unsigned mask = stops(simd::loadQuarters(p, end - 4));
        if ((mask & 0xF) != 0) return p + std::countr_zero(mask);
        return mask != 0 ? end - 4 + std::countr_zero(mask >> 4) : end;
    }
    return bytewise(p, end);
}

// The first byte of [p, end) that is not a word byte, or `end`.
inline const char* skipWordBytes(const char* p, const char* end) noexcept {
    return skipUntil<nonWordMask, skipWordBytesBytewise>(p, end);
}

// The first byte of [p, end) that is escaped between quotes, or `end`.
inline const char* skipUnescapedBytes(const char* p, const char* end) noexcept {
    return skipUntil<escapedMask, skipUnescapedBytesBytewise>(p, end);
}

// The first byte of [p, end) that ends a quoted string's plain bytes, or
// `end`.
inline const char* skipStringBytes(const char* p, const char* end) noexcept {
    return skipUntil<stringStopMask, skipStringBytesBytewise>(p, end);
}

// The first line break (LF or CR) of [p, end), or `end`.
inline const char* skipToLineBreak(const char* p, const char* end) noexcept {
    return skipUntil<lineBreakMask, skipToLineBreakBytewise>(p, end);
}

}  // namespace vesk

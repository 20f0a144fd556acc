// The byte classes of the text format, fixed whatever the process locale
// says: one definition for the reader and the writer.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VESK_SCAN_SSE2 1
#endif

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

// The first byte of [p, end) that ends the plain bytes of a quoted string
// (the closing quote, a backslash, LF or CR), or `end`: one byte at a time.
inline bool isStringStop(char c) noexcept { return c == '"' || c == '\\' || isLineBreak(c); }
inline const char* skipStringBytesBytewise(const char* p, const char* end) noexcept {
    while (p != end && !isStringStop(*p)) ++p;
    return p;
}

#ifdef VESK_SCAN_SSE2
// The bytes of `v` that are not word bytes, one bit each.
inline unsigned nonWordMask(__m128i v) noexcept {
    // Tab, LF, VT, FF and CR are 9 to 13.
    const __m128i t = _mm_sub_epi8(v, _mm_set1_epi8(9));
    __m128i stop = _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(4)), t);
    // Setting bit 0x20 maps '[' to '{' and ']' to '}', and no other byte
    // onto either.
    const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(folded, _mm_set1_epi8('{')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(folded, _mm_set1_epi8('}')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('#')));
    return static_cast<unsigned>(_mm_movemask_epi8(stop));
}

// The bytes of `v` that are escaped between quotes, one bit each.
inline unsigned escapedMask(__m128i v) noexcept {
    __m128i stop = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    return static_cast<unsigned>(_mm_movemask_epi8(stop));
}

// The bytes of `v` that end a quoted string's plain bytes, one bit each.
inline unsigned stringStopMask(__m128i v) noexcept {
    __m128i stop = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    return static_cast<unsigned>(_mm_movemask_epi8(stop));
}

// The first byte of [p, end) that `stops` marks (a bit per byte of sixteen,
// none for a zero byte), or `end`; `bytewise` finds the same byte one at a
// time. Sixteen bytes a step, so that a run of up to sixteen ends without a
// mispredicted loop exit. Fewer than sixteen bytes left (all of most short
// texts) take one step too when at least four: their first and last eight
// (or four) bytes, which overlap in the middle, the lanes beyond left zero.
// Reads no byte outside [p, end).
template <unsigned (*stops)(__m128i) noexcept, const char* (*bytewise)(const char*, const char*) noexcept>
inline const char* skipUntilSse2(const char* p, const char* end) noexcept {
    while (end - p >= 16) {
        const unsigned mask = stops(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if (mask != 0) return p + std::countr_zero(mask);
        p += 16;
    }
    const std::ptrdiff_t left = end - p;
    if (left >= 8) {
        const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 8));
        const unsigned mask = stops(_mm_unpacklo_epi64(head, tail));
        if ((mask & 0xFF) != 0) return p + std::countr_zero(mask);
        return mask != 0 ? end - 8 + std::countr_zero(mask >> 8) : end;
    }
    if (left >= 4) {
        int head, tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, end - 4, 4);
        const unsigned mask = stops(_mm_unpacklo_epi32(_mm_cvtsi32_si128(head), _mm_cvtsi32_si128(tail)));
        if ((mask & 0xF) != 0) return p + std::countr_zero(mask);
        return mask != 0 ? end - 4 + std::countr_zero(mask >> 4) : end;
    }
    return bytewise(p, end);
}

inline const char* skipWordBytesSse2(const char* p, const char* end) noexcept {
    return skipUntilSse2<nonWordMask, skipWordBytesBytewise>(p, end);
}
inline const char* skipUnescapedBytesSse2(const char* p, const char* end) noexcept {
    return skipUntilSse2<escapedMask, skipUnescapedBytesBytewise>(p, end);
}
inline const char* skipStringBytesSse2(const char* p, const char* end) noexcept {
    return skipUntilSse2<stringStopMask, skipStringBytesBytewise>(p, end);
}
#endif

// The first byte of [p, end) that is not a word byte, or `end`.
inline const char* skipWordBytes(const char* p, const char* end) noexcept {
#ifdef VESK_SCAN_SSE2
    return skipWordBytesSse2(p, end);
#else
    return skipWordBytesBytewise(p, end);
#endif
}

// The first byte of [p, end) that is escaped between quotes, or `end`.
inline const char* skipUnescapedBytes(const char* p, const char* end) noexcept {
#ifdef VESK_SCAN_SSE2
    return skipUnescapedBytesSse2(p, end);
#else
    return skipUnescapedBytesBytewise(p, end);
#endif
}

// The first byte of [p, end) that ends a quoted string's plain bytes, or
// `end`.
inline const char* skipStringBytes(const char* p, const char* end) noexcept {
#ifdef VESK_SCAN_SSE2
    return skipStringBytesSse2(p, end);
#else
    return skipStringBytesBytewise(p, end);
#endif
}

}  // namespace vesk

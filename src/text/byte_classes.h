// The byte classes of the text format, fixed whatever the process locale
// says: one definition for the reader and the writer.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VESK_WORD_SCAN_SSE2 1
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

// The first byte of [p, end) that is not a word byte, or `end`: one byte at
// a time.
inline const char* skipWordBytesBytewise(const char* p, const char* end) noexcept {
    while (p != end && isWordByte(*p)) ++p;
    return p;
}

#ifdef VESK_WORD_SCAN_SSE2
// The bytes of `v` that are not word bytes, one bit each. A zero byte is a
// word byte, so lanes left zero never count.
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

// The same, sixteen bytes at a time: a word of up to sixteen bytes takes one
// step, so its end costs no mispredicted loop exit. Fewer than sixteen bytes
// left (all of most short texts) take one step too when at least four: their
// first and last eight (or four) bytes, which overlap in the middle. Reads
// no byte outside [p, end).
inline const char* skipWordBytesSse2(const char* p, const char* end) noexcept {
    while (end - p >= 16) {
        const unsigned mask = nonWordMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        if (mask != 0) return p + std::countr_zero(mask);
        p += 16;
    }
    const std::ptrdiff_t left = end - p;
    if (left >= 8) {
        const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 8));
        const unsigned mask = nonWordMask(_mm_unpacklo_epi64(head, tail));
        if ((mask & 0xFF) != 0) return p + std::countr_zero(mask);
        return mask != 0 ? end - 8 + std::countr_zero(mask >> 8) : end;
    }
    if (left >= 4) {
        int head, tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, end - 4, 4);
        const unsigned mask = nonWordMask(_mm_unpacklo_epi32(_mm_cvtsi32_si128(head), _mm_cvtsi32_si128(tail)));
        if ((mask & 0xF) != 0) return p + std::countr_zero(mask);
        return mask != 0 ? end - 4 + std::countr_zero(mask >> 4) : end;
    }
    return skipWordBytesBytewise(p, end);
}
#endif

inline const char* skipWordBytes(const char* p, const char* end) noexcept {
#ifdef VESK_WORD_SCAN_SSE2
    return skipWordBytesSse2(p, end);
#else
    return skipWordBytesBytewise(p, end);
#endif
}

}  // namespace vesk

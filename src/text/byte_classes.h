// The byte classes of the text format, fixed whatever the process locale
// says: one definition for the reader and the writer.
#pragma once

#include <array>
#include <bit>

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
// The same, sixteen bytes at a time: a word of up to sixteen bytes takes one
// step, so its end costs no mispredicted loop exit. Reads no byte outside
// [p, end).
inline const char* skipWordBytesSse2(const char* p, const char* end) noexcept {
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i four = _mm_set1_epi8(4);
    const __m128i lower = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Tab, LF, VT, FF and CR are 9 to 13.
        const __m128i t = _mm_sub_epi8(v, nine);
        __m128i stop = _mm_cmpeq_epi8(_mm_min_epu8(t, four), t);
        // Setting bit 0x20 maps '[' to '{' and ']' to '}', and no other byte
        // onto either.
        const __m128i folded = _mm_or_si128(v, lower);
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(folded, _mm_set1_epi8('{')));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(folded, _mm_set1_epi8('}')));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('#')));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (mask != 0) return p + std::countr_zero(mask);
        p += 16;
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

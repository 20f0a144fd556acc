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

// Scans for the first byte of [p, end) that `isStop` holds for, or `end`.
// With SSE2, sixteen bytes a step, `stops` marking the stop bytes among
// each sixteen (0xFF each): a run of up to sixteen bytes takes one step, so
// its end costs no mispredicted loop exit. Reads no byte outside [p, end).
template <class IsStop, class Stops>
inline const char* findStop(const char* p, const char* end, IsStop isStop, [[maybe_unused]] Stops stops) noexcept {
#ifdef VESK_WORD_SCAN_SSE2
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops(v)));
        if (mask != 0) return p + std::countr_zero(mask);
        p += 16;
    }
#endif
    while (p != end && !isStop(*p)) ++p;
    return p;
}

#ifdef VESK_WORD_SCAN_SSE2
// What ends a word among sixteen bytes: whitespace and the delimiters.
inline __m128i wordStops(__m128i v) noexcept {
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
    return _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('#')));
}

// What a quoted string's scan stops at among sixteen bytes: the closing
// quote, a backslash, LF and CR.
inline __m128i stringStops(__m128i v) noexcept {
    __m128i stop = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    return _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
}
#else
// Without SSE2 the scans go byte by byte and take no sixteen-byte test.
inline constexpr int wordStops = 0;
inline constexpr int stringStops = 0;
#endif

inline bool isWordStop(char c) noexcept { return !isWordByte(c); }
inline bool isStringStop(char c) noexcept { return c == '"' || c == '\\' || isLineBreak(c); }

// The first byte of [p, end) that is not a word byte, or `end`.
inline const char* skipWordBytes(const char* p, const char* end) noexcept {
    return findStop(p, end, isWordStop, wordStops);
}

// The first byte of [p, end) a quoted string's scan stops at, or `end`.
inline const char* skipStringBytes(const char* p, const char* end) noexcept {
    return findStop(p, end, isStringStop, stringStops);
}

}  // namespace vesk

// Sixteen-byte blocks and the few operations on them that the byte scans of
// the text format and the reader's key check use; the library's SIMD
// intrinsics are all here. SSE2 where the target has it; plain C++
// elsewhere, or when VESK_PORTABLE_SIMD is defined (the CMake option of that
// name), with the same results bit for bit.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(VESK_PORTABLE_SIMD)
#include <emmintrin.h>
#define VESK_SIMD_SSE2 1
#endif

namespace vesk::simd {

// Results are blocks too, each byte 0xFF where the test holds and 0 where it
// does not; movemask() turns them into a bit per byte, byte i in bit i.
//
//   load(p)            the 16 bytes at p
//   loadLow(p)         the 8 bytes at p, then 8 zeros
//   loadHalves(a, b)   the 8 bytes at a, then the 8 bytes at b
//   loadQuarters(a, b) the 4 bytes at a, then the 4 bytes at b, then 8 zeros
//   equal(v, c)        the bytes of v equal to c
//   inRange(v, lo, hi) the bytes of v from lo to hi (unsigned, lo <= hi)
//   withBits(v, bits)  each byte of v with `bits` set
//   a | b              bytewise or
//   movemask(v)        the top bit of each byte of v, a 16-bit value
//   sameTags(tags, t)  the positions among the 16 values at `tags` equal to
//                      t, a bit each
//
// The loads read exactly the bytes named, at any alignment.
//
// Savings noted below are of instructions counted by callgrind, parsing a
// generated 4 MB configuration (bench/config_corpus.cpp) in the build of
// that implementation, with the trick against without it.

#ifdef VESK_SIMD_SSE2

inline constexpr std::string_view kImplementation = "SSE2";

struct Block {
    __m128i v;
};

inline Block load(const char* p) noexcept { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }

inline Block loadLow(const char* p) noexcept { return {_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))}; }

inline Block loadHalves(const char* a, const char* b) noexcept {
    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a));
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b));
    return {_mm_unpacklo_epi64(lo, hi)};
}

inline Block loadQuarters(const char* a, const char* b) noexcept {
    int lo, hi;
    std::memcpy(&lo, a, 4);
    std::memcpy(&hi, b, 4);
    return {_mm_unpacklo_epi32(_mm_cvtsi32_si128(lo), _mm_cvtsi32_si128(hi))};
}

inline Block equal(Block v, char c) noexcept { return {_mm_cmpeq_epi8(v.v, _mm_set1_epi8(c))}; }

// SSE2 has no unsigned byte compare: v - lo is at most hi - lo exactly when
// the smaller of the two is v - lo.
inline Block inRange(Block v, unsigned char lo, unsigned char hi) noexcept {
    const __m128i t = _mm_sub_epi8(v.v, _mm_set1_epi8(static_cast<char>(lo)));
    return {_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(static_cast<char>(hi - lo))), t)};
}

inline Block withBits(Block v, unsigned char bits) noexcept {
    return {_mm_or_si128(v.v, _mm_set1_epi8(static_cast<char>(bits)))};
}

inline Block operator|(Block a, Block b) noexcept { return {_mm_or_si128(a.v, b.v)}; }

inline unsigned movemask(Block v) noexcept { return static_cast<unsigned>(_mm_movemask_epi8(v.v)); }

// Four compares of four values; the two saturating packs narrow the
// all-ones and all-zeros results to a byte each, in order, for one movemask.
// Saves 5.6 % of parse instructions over a bit-per-tag loop (3.5 % over the
// portable code).
inline unsigned sameTags(const std::uint32_t* tags, std::uint32_t tag) noexcept {
    const __m128i want = _mm_set1_epi32(static_cast<int>(tag));
    const auto at = [tags, want](int i) {
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tags + i)), want);
    };
    const __m128i lo = _mm_packs_epi32(at(0), at(4));
    const __m128i hi = _mm_packs_epi32(at(8), at(12));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
}

#else

inline constexpr std::string_view kImplementation = "portable";

struct Block {
    std::uint8_t b[16];
};

inline Block load(const char* p) noexcept {
    Block r;
    std::memcpy(r.b, p, 16);
    return r;
}

inline Block loadLow(const char* p) noexcept {
    Block r{};
    std::memcpy(r.b, p, 8);
    return r;
}

inline Block loadHalves(const char* a, const char* b) noexcept {
    Block r;
    std::memcpy(r.b, a, 8);
    std::memcpy(r.b + 8, b, 8);
    return r;
}

inline Block loadQuarters(const char* a, const char* b) noexcept {
    Block r{};
    std::memcpy(r.b, a, 4);
    std::memcpy(r.b + 4, b, 4);
    return r;
}

inline Block equal(Block v, char c) noexcept {
    Block r;
    for (int i = 0; i < 16; ++i) r.b[i] = v.b[i] == static_cast<std::uint8_t>(c) ? 0xFF : 0;
    return r;
}

inline Block inRange(Block v, unsigned char lo, unsigned char hi) noexcept {
    Block r;
    for (int i = 0; i < 16; ++i) r.b[i] = static_cast<std::uint8_t>(v.b[i] - lo) <= hi - lo ? 0xFF : 0;
    return r;
}

inline Block withBits(Block v, unsigned char bits) noexcept {
    for (int i = 0; i < 16; ++i) v.b[i] |= bits;
    return v;
}

inline Block operator|(Block a, Block b) noexcept {
    for (int i = 0; i < 16; ++i) a.b[i] |= b.b[i];
    return a;
}

// Eight bytes read as a 64-bit word (byte i at bits 8i to 8i+7, whatever
// the byte order of the target); their top bits are moved by one
// multiplication into its top byte, bit i from byte i: the bit of byte i
// lands on bit 56 + i, and no two partial products overlap or carry.
// Saves 27 % of parse instructions over a bit-per-byte loop.
inline unsigned movemask(Block v) noexcept {
    std::uint64_t lo = 0, hi = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&lo, v.b, 8);
        std::memcpy(&hi, v.b + 8, 8);
    } else {
        for (int i = 0; i < 8; ++i) {
            lo |= std::uint64_t(v.b[i]) << (8 * i);
            hi |= std::uint64_t(v.b[8 + i]) << (8 * i);
        }
    }
    constexpr std::uint64_t kTopBits = 0x8080808080808080u;
    constexpr std::uint64_t kGather = 0x0002040810204081u;
    return unsigned(((lo & kTopBits) * kGather) >> 56) | unsigned(((hi & kTopBits) * kGather) >> 56) << 8;
}

// Through a block and movemask, which GCC vectorises where it can.
// Saves 1.8 % of parse instructions over a bit-per-tag loop.
inline unsigned sameTags(const std::uint32_t* tags, std::uint32_t tag) noexcept {
    Block same;
    for (int i = 0; i < 16; ++i) same.b[i] = tags[i] == tag ? 0xFF : 0;
    return movemask(same);
}

#endif

}  // namespace vesk::simd

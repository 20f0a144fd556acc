// Hints to the compiler for the hot paths of parsing and writing; each is a
// no-op where the compiler has no such hint, so they never change results.
#pragma once

// VESK_COLD marks a path taken at most once per call, such as reporting an
// error: kept out of line and laid out away from the hot code.
#if defined(__GNUC__)
#define VESK_NOINLINE [[gnu::noinline]]
#define VESK_ALWAYS_INLINE [[gnu::always_inline]] inline
#define VESK_COLD [[gnu::cold]] [[gnu::noinline]]
#elif defined(_MSC_VER)
#define VESK_NOINLINE __declspec(noinline)
#define VESK_ALWAYS_INLINE __forceinline
#define VESK_COLD __declspec(noinline)
#else
#define VESK_NOINLINE
#define VESK_ALWAYS_INLINE inline
#define VESK_COLD
#endif

namespace vesk {

// Starts loading the cache line at `p`, which will be read soon, without
// waiting for it. `p` need not be valid to read: nothing is read now.
// On x86 the instruction is written out, since GCC drops __builtin_prefetch
// when the address comes from a load that only some paths make.
inline void prefetch(const void* p) noexcept {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#elif defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace vesk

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

// VESK_PREFETCH asks for the cache line at an address to be read ahead of
// its use, where a walk knows its next addresses long before it needs them.
#if defined(__GNUC__)
#define VESK_PREFETCH(address) __builtin_prefetch(address)
#else
#define VESK_PREFETCH(address) ((void)(address))
#endif

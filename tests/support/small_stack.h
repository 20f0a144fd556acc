// Runs test code on a thread with a small stack, as a Windows program's main
// thread has (1 MiB), to show that deep documents need no deep recursion.
#pragma once

#include <cstddef>
#include <functional>

namespace vesk::test {

constexpr std::size_t kWindowsStack = 1u << 20;

// Levels of the deep-nesting tests: a million, or a tenth of it under the
// sanitizers, which slow every level down many times over; a walk that
// recursed per level would overflow the small stack either way.
#ifdef VESK_SANITIZED
constexpr std::size_t kDeepLevels = 100'000;
#else
constexpr std::size_t kDeepLevels = 1'000'000;
#endif

// Runs `body` on a new thread whose stack is `bytes` long and waits for it;
// an exception thrown by `body` is rethrown here.
void runOnStack(std::size_t bytes, const std::function<void()>& body);

}  // namespace vesk::test

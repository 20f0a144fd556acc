// Runs test code on a thread with a small stack, as a Windows program's main
// thread has (1 MiB), to show that deep documents need no deep recursion.
#pragma once

#include <cstddef>
#include <functional>

namespace vesk::test {

constexpr std::size_t kWindowsStack = 1u << 20;

// Runs `body` on a new thread whose stack is `bytes` long and waits for it;
// an exception thrown by `body` is rethrown here.
void runOnStack(std::size_t bytes, const std::function<void()>& body);

}  // namespace vesk::test

// The reader's stacks over a Scratch: growth from the scratch buffer to the
// heap, the elements kept across it, and the room given back.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "text/scratch_stack.h"

using namespace vesk;

namespace {

// A value that owns memory on the heap, to be moved when the stack grows.
std::string valueAt(std::size_t i) { return "element " + std::to_string(i) + " long enough to own heap memory"; }

template <class T>
bool inBuffer(const T* p, const char* buffer, std::size_t size) {
    const char* const at = reinterpret_cast<const char*>(p);
    return at >= buffer && at < buffer + size;
}

struct Case {
    const char* name;
    std::size_t capacity;  // 0: the room is taken at the first push
    std::size_t pushes;
    bool onHeap;  // where the elements end
};

// A buffer of 1 KB holds 32 strings at most.
const Case kCases[] = {
    {"no push", 4, 0, false},
    {"within the first room", 4, 4, false},
    {"first room taken at the first push", 0, 3, false},
    {"grown within the buffer", 2, 4, false},
    {"grown past the buffer", 4, 100, true},
    {"taken at the first push, then past the buffer", 0, 1000, true},
};

}  // namespace

TEST(ScratchStack, GrowsKeepingItsElements) {
    for (const Case& c : kCases) {
        alignas(8) char buffer[1024];
        Scratch scratch(buffer, sizeof buffer);
        auto stack = c.capacity == 0 ? std::make_unique<ScratchStack<std::string>>(scratch)
                                     : std::make_unique<ScratchStack<std::string>>(scratch, c.capacity);
        for (std::size_t i = 0; i < c.pushes; ++i) stack->push_back(valueAt(i));
        ASSERT_EQ(stack->size(), c.pushes) << c.name;
        for (std::size_t i = 0; i < c.pushes; ++i) EXPECT_EQ((*stack)[i], valueAt(i)) << c.name;
        if (c.pushes != 0) {
            EXPECT_EQ(!inBuffer(stack->data(), buffer, sizeof buffer), c.onHeap) << c.name;
            EXPECT_EQ(stack->roomOnHeap(), c.onHeap) << c.name;
        }
        stack->truncate(c.pushes / 2);
        EXPECT_EQ(stack->size(), c.pushes / 2) << c.name;
        if (c.pushes >= 2) {
            EXPECT_EQ(stack->back(), valueAt(c.pushes / 2 - 1)) << c.name;
        }
    }
}

TEST(ScratchStack, ResizesWithValueInitializedElements) {
    alignas(8) char buffer[64];
    Scratch scratch(buffer, sizeof buffer);
    ScratchStack<std::uint32_t> stack(scratch, 2);
    stack.push_back(7);
    stack.resize(40);  // past the buffer
    ASSERT_EQ(stack.size(), 40u);
    EXPECT_EQ(stack[0], 7u);
    for (std::size_t i = 1; i < 40; ++i) EXPECT_EQ(stack[i], 0u) << i;
    stack.resize(1);
    EXPECT_EQ(stack.size(), 1u);
}

// The room of the last block taken from the buffer comes back to it.
TEST(ScratchStack, ReleaseGivesTheRoomBack) {
    alignas(8) char buffer[256];
    Scratch scratch(buffer, sizeof buffer);
    void* const before = scratch.allocate(8);
    scratch.deallocate(before, 8);
    {
        ScratchStack<std::string> stack(scratch, 2);
        stack.push_back(valueAt(0));
        stack.release();
        EXPECT_TRUE(stack.empty());
        EXPECT_EQ(scratch.allocate(8), before);
        scratch.deallocate(before, 8);
        stack.push_back(valueAt(1));  // grows again from nothing
        EXPECT_EQ(stack.back(), valueAt(1));
    }
    EXPECT_EQ(scratch.allocate(8), before);
}

// A reader's stack whose growth fails is left as it was.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "support/failing_allocator.h"
#include "text/scratch_stack.h"

using namespace vesk;
using namespace vesk::test;

TEST(ScratchStackAllocation, FailedGrowthChangesNothing) {
    // Past the buffer on the heap, then grown on the heap.
    for (const std::size_t pushes : {std::size_t(4), std::size_t(16)}) {
        alignas(8) char buffer[128];
        Scratch scratch(buffer, sizeof buffer);
        ScratchStack<std::string> stack(scratch, 4);
        for (std::size_t i = 0; i < pushes; ++i) stack.push_back(std::to_string(i));
        const std::string* const data = stack.data();
        const std::string value = "a text long enough to live on the heap, whatever the library";
        failNthAllocation(1);
        EXPECT_THROW(stack.push_back(value), std::bad_alloc) << pushes;
        EXPECT_TRUE(disarmAllocationFailure()) << pushes;
        ASSERT_EQ(stack.size(), pushes);
        EXPECT_EQ(stack.data(), data);
        for (std::size_t i = 0; i < pushes; ++i) EXPECT_EQ(stack[i], std::to_string(i));
    }
}

// The allocator's heap top kept for a while (as during a print job), then handed back.
#include "platform/sheet/LargeHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>

namespace {

constexpr std::size_t kBlocks = 512;
constexpr std::size_t kBlockBytes = 4000;

// Small blocks taken from the heap's top and freed from the last: the free end of the heap
// left afterwards, in bytes.
std::size_t FreeEndAfterFreeingTop()
{
    std::vector<void*> blocks(kBlocks);
    for (void*& block : blocks)
        block = std::malloc(kBlockBytes);
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
        std::free(*block);
    return mallinfo2().keepcost;
}

} // namespace

TEST(HeapTopKept, TheFreedTopStaysWhileKeptAndIsHandedBackAfter)
{
    {
        const sheet::HeapTopKept kept;
        {
            const sheet::HeapTopKept nested; // the outer one still keeps the top after it
        }
        EXPECT_GE(FreeEndAfterFreeingTop(), kBlocks * kBlockBytes);
    }
    EXPECT_LT(FreeEndAfterFreeingTop(), kBlocks * kBlockBytes);
}

#endif

// The allocator's heap top kept for a while (as during a print job), then handed back.
#include "platform/sheet/LargeHeap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

// glibc's allocator only: AddressSanitizer's has no heap top to keep.
#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr std::ptrdiff_t kGrowth = 2 << 20;
constexpr std::size_t kBlockBytes = 4000;
constexpr std::size_t kMostBlocks = 100000;

char* HeapEnd()
{
    return static_cast<char*>(sbrk(0));
}

// Small blocks taken until the heap has grown by kGrowth at its end, then freed from the
// last: how much of the heap's end was handed back. The heap starts with no free end (tests
// run before may have left one).
std::ptrdiff_t HandedBackAfterFreeingGrownTop()
{
    std::vector<void*> blocks;
    blocks.reserve(kMostBlocks);
    malloc_trim(0);
    char* const start = HeapEnd();
    while (HeapEnd() - start < kGrowth && blocks.size() < kMostBlocks)
        blocks.push_back(std::malloc(kBlockBytes));
    char* const grown = HeapEnd();
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
        std::free(*block);
    return grown - HeapEnd();
}

} // namespace

TEST(HeapTopKept, TheFreedTopStaysWhileKeptAndIsHandedBackAfter)
{
    {
        const sheet::HeapTopKept kept;
        {
            const sheet::HeapTopKept nested; // the outer one still keeps the top after it
        }
        EXPECT_EQ(HandedBackAfterFreeingGrownTop(), 0);
    }
    EXPECT_GT(HandedBackAfterFreeingGrownTop(), 0);
}

#endif

#include "platform/sheet/LargeHeap.h"

#include "platform/sheet/Dependents.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace sheet {

void PrepareHeapForLargeWorkbooks()
{
#if defined(__linux__) && defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int room = 512 << 20; // address space, taken as it is written
        constexpr int usualTopPad = 128 << 10;
        constexpr int largestHeapBlock = 32 << 20; // the allocator's own bound for blocks from its heap
        // Blocks up to 32 MB come from the heap, and its top is kept: handed back and grown
        // again, it would come back without the advice.
        mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
        mallopt(M_TRIM_THRESHOLD, 2 * room);
        // The heap grows once by the room: a block larger than all its free memory does it.
        mallopt(M_TOP_PAD, room);
        char* const before = static_cast<char*>(sbrk(0));
        void* volatile block = std::malloc(mallinfo2().fordblks + 4096); // not optimised away
        std::free(block);
        char* const after = static_cast<char*>(sbrk(0));
        mallopt(M_TOP_PAD, usualTopPad);
        if (before != reinterpret_cast<char*>(-1) && after > before)
            AdviseHugePages(before, std::size_t(after - before));
    });
#endif
}

} // namespace sheet

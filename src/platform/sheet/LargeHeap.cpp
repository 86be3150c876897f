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

namespace {

#if defined(__linux__) && defined(__GLIBC__)
constexpr int kRoom = 512 << 20; // address space, taken as it is written
constexpr int kKeptTopThreshold = 2 * kRoom;
// While a print job runs: enough for the page buffers, not so much that the free end grows
// with the pages printed.
constexpr int kPrintJobTrimThreshold = 4 << 20;
constexpr int kUsualTrimThreshold = 128 << 10; // the allocator's default

std::mutex heapMutex;
bool heapPrepared = false;
int heapTopKeepers = 0;
#endif

} // namespace

void PrepareHeapForLargeWorkbooks()
{
#if defined(__linux__) && defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int usualTopPad = 128 << 10;
        constexpr int largestHeapBlock = 32 << 20; // the allocator's own bound for blocks from its heap
        const std::lock_guard lock(heapMutex);
        heapPrepared = true;
        // Blocks up to 32 MB come from the heap, and its top is kept: handed back and grown
        // again, it would come back without the advice.
        mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
        mallopt(M_TRIM_THRESHOLD, kKeptTopThreshold);
        // The heap grows once by the room: a block larger than all its free memory does it.
        mallopt(M_TOP_PAD, kRoom);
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

HeapTopKept::HeapTopKept()
{
#if defined(__linux__) && defined(__GLIBC__)
    const std::lock_guard lock(heapMutex);
    if (heapTopKeepers++ == 0 && !heapPrepared)
        mallopt(M_TRIM_THRESHOLD, kPrintJobTrimThreshold);
#endif
}

HeapTopKept::~HeapTopKept()
{
#if defined(__linux__) && defined(__GLIBC__)
    const std::lock_guard lock(heapMutex);
    if (--heapTopKeepers == 0 && !heapPrepared)
        mallopt(M_TRIM_THRESHOLD, kUsualTrimThreshold);
#endif
}

} // namespace sheet

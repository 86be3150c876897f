#include "platform/sheet/LargeHeap.h"

#include <mutex>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sheet {

namespace {

#if defined(__linux__) && defined(__GLIBC__)
constexpr int kKeptTopThreshold = 1 << 30;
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
        constexpr int largestHeapBlock = 32 << 20; // the allocator's own bound for blocks from its heap
        const std::lock_guard lock(heapMutex);
        heapPrepared = true;
        mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
        mallopt(M_TRIM_THRESHOLD, kKeptTopThreshold);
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

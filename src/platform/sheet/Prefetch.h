// A hint to the processor for walks over many formulas and cells.
#pragma once

namespace sheet {

// Asks for the memory at `p` to be brought into the cache before it is read: a walk over
// many formulas and cells waits less on each (nothing where the compiler has no such hint).
inline void Prefetch(const void* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

} // namespace sheet

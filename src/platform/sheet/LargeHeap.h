// The memory the large workbooks of an estimate are built in.
#pragma once

namespace sheet {

// Once per process: the allocator's heap gets a large room at its top advised into huge
// pages (where the system gives them on request), kept rather than handed back. A large
// estimate's workbooks are hundreds of thousands of small cells and formulas: faulted in
// 4 KB at a time, that memory cost about as much CPU as building them. Does nothing
// where the allocator or the system has no such means.
void PrepareHeapForLargeWorkbooks();

} // namespace sheet

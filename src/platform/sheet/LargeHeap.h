// The memory the large workbooks of an estimate are built in.
#pragma once

namespace sheet {

// Once per process: the allocator's heap gets a large room at its top advised into huge
// pages (where the system gives them on request), kept rather than handed back. A large
// estimate's workbooks are hundreds of thousands of small cells and formulas: faulted in
// 4 KB at a time, that memory cost about as much CPU as building them. Does nothing
// where the allocator or the system has no such means.
void PrepareHeapForLargeWorkbooks();

// For its lifetime, the allocator keeps up to 4 MB free at its heap's top instead of handing
// the free end back to the system at each large free. A print job frees and grows again its
// page buffers at every page; handing them back and taking them again cost as much as
// drawing the page. Once the last one ends, the usual threshold comes back, unless the heap
// was prepared for large workbooks meanwhile (its top is then kept for good).
class HeapTopKept {
public:
    HeapTopKept();
    ~HeapTopKept();
    HeapTopKept(const HeapTopKept&) = delete;
    HeapTopKept& operator=(const HeapTopKept&) = delete;
};

} // namespace sheet

// The memory the large workbooks of an estimate are built in.
#pragma once

namespace sheet {

// Once per process: blocks up to 32 MB come from the allocator's heap, and its free top is
// kept rather than handed back. A large estimate's workbooks are hundreds of thousands of
// small cells and formulas, freed and built again as it is edited: memory handed back is
// faulted in anew when it is taken again. The heap is not advised into huge pages: where
// free memory is given back to a virtual machine's host, they come slowest (a large
// estimate's open took up to a quarter more CPU with them). Does nothing where the
// allocator has no such means.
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

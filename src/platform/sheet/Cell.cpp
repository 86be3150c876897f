#include "platform/sheet/Cell.h"

#include "platform/sheet/Dependents.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <QByteArray>

#include <algorithm>
#include <future>
#include <limits>
#include <new>
#include <system_error>

namespace sheet {

namespace {
constexpr std::size_t kSlabBytes = 2 * 1024 * 1024;
constexpr std::size_t kSlabBlocks = kSlabBytes / FormulaBlocks::BlockBytes;
constexpr std::align_val_t kBlockAlign{FormulaBlocks::BlockBytes};
constexpr std::align_val_t kSlabAlign{kSlabBytes};
// Blocks an owner makes one by one before it cuts them from slabs: a sheet of few formulas
// keeps no slab.
constexpr std::size_t kBlocksBeforeSlabs = 16;

std::size_t RoundUp(std::size_t bytes)
{
    constexpr std::size_t align = alignof(FormulaCell);
    return (bytes + align - 1) / align * align;
}

// The smallest page the system maps: touching a byte of each maps the whole slab.
constexpr std::size_t kTouchStride = 4096;

void* NewSlab()
{
    void* slab = ::operator new(kSlabBytes, kSlabAlign);
    AdviseHugePages(slab, kSlabBytes);
    return slab;
}

void* TouchedSlab()
{
    void* slab = NewSlab();
    for (std::size_t at = 0; at < kSlabBytes; at += kTouchStride)
        static_cast<volatile char*>(slab)[at] = 0;
    return slab;
}

// The blocks of formulas of no sheet.
FormulaBlocks& LooseBlocks()
{
    static FormulaBlocks loose;
    return loose;
}
} // namespace

struct FormulaBlocks::Block {
    std::size_t live;     // formulas in the block, and 1 while it is a current block
    Block* slab;          // the first block of the slab it was cut from; nullptr: made on its own
    std::size_t made;     // the blocks its owner had made with this one
    std::size_t slabLive; // in the first block of a slab: the slab's blocks not yet freed
};

struct FormulaBlocks::NextSlab {
    std::future<void*> slab;
};

FormulaBlocks::FormulaBlocks() noexcept = default;

FormulaBlocks::FormulaBlocks(FormulaBlocks&& other) noexcept
    : current_(std::exchange(other.current_, nullptr)), used_(other.used_), next_(std::move(other.next_))
{
}

FormulaBlocks::~FormulaBlocks()
{
    letGo();
    dropNextSlab();
}

FormulaBlocks& FormulaBlocks::operator=(FormulaBlocks&& other) noexcept
{
    if (this != &other) {
        letGo();
        dropNextSlab();
        current_ = std::exchange(other.current_, nullptr);
        used_ = other.used_;
        next_ = std::move(other.next_);
    }
    return *this;
}

// The slab made ahead (waited for when still being made) or, without one, a new one; the next
// is then made ahead.
FormulaBlocks::Block* FormulaBlocks::takeSlab()
{
    void* slab = next_ ? std::exchange(next_, nullptr)->slab.get() : NewSlab();
    makeNextSlab();
    return static_cast<Block*>(slab);
}

void FormulaBlocks::makeNextSlab()
{
    if (next_)
        return;
    try {
        next_ = std::make_unique<NextSlab>(NextSlab{std::async(std::launch::async, TouchedSlab)});
    } catch (const std::system_error&) {
        // no thread to be had: the next slab is made when it is needed
    }
}

void FormulaBlocks::dropNextSlab() noexcept
{
    const std::unique_ptr<NextSlab> next = std::move(next_);
    if (!next)
        return;
    try {
        ::operator delete(next->slab.get(), kSlabAlign);
    } catch (const std::bad_alloc&) {
        // none was made
    }
}

void* FormulaBlocks::take(std::size_t bytes)
{
    bytes = RoundUp(bytes);
    if (current_ && used_ + bytes <= BlockBytes) {
        ++current_->live;
        void* room = reinterpret_cast<char*>(current_) + used_;
        used_ += bytes;
        return room;
    }
    const std::size_t needed = sizeof(Block) + bytes;
    if (needed > BlockBytes) { // a block of its own, freed with the formula
        auto* block = static_cast<Block*>(::operator new(needed, kBlockAlign));
        block->live = 1;
        block->slab = nullptr;
        return block + 1;
    }
    // The next block: made on its own, cut from the slab of the current one after it, or the
    // first of a new slab. The current block, let go only then, keeps its slab alive.
    const std::size_t made = current_ ? current_->made + 1 : 1;
    Block* block = nullptr;
    Block* slab = current_ ? current_->slab : nullptr;
    const std::size_t next =
        slab ? std::size_t(reinterpret_cast<char*>(current_) - reinterpret_cast<char*>(slab)) / BlockBytes + 1
             : kSlabBlocks;
    if (made <= kBlocksBeforeSlabs) {
        block = static_cast<Block*>(::operator new(BlockBytes, kBlockAlign));
        block->slab = nullptr;
        if (made == kBlocksBeforeSlabs)
            makeNextSlab();
    } else if (next < kSlabBlocks) {
        block = reinterpret_cast<Block*>(reinterpret_cast<char*>(slab) + next * BlockBytes);
        block->slab = slab;
        ++slab->slabLive;
    } else {
        block = takeSlab();
        block->slab = block;
        block->slabLive = 1;
    }
    block->made = made;
    letGo();
    block->live = 2;
    current_ = block;
    used_ = needed;
    return block + 1;
}

void FormulaBlocks::give(void* room) noexcept
{
    // the room starts inside the first BlockBytes of its block, a block of its own included
    auto* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(room) & ~std::uintptr_t(BlockBytes - 1));
    if (--block->live != 0)
        return;
    if (Block* slab = block->slab) {
        if (--slab->slabLive == 0)
            ::operator delete(slab, kSlabAlign);
    } else {
        ::operator delete(block, kBlockAlign);
    }
}

void FormulaBlocks::letGo() noexcept
{
    if (current_)
        give(std::exchange(current_, nullptr) + 1);
}

std::unique_ptr<FormulaCell> FormulaCell::create(QStringView text, Sheet* sheet, int row, int col)
{
    FormulaBlocks& blocks = sheet ? sheet->formulaBlocks_ : LooseBlocks();
    // ASCII (nearly every formula) is narrowed straight into place as it is checked; any
    // other text is made again as UTF-8, in room of its size
    std::unique_ptr<FormulaCell> f = withRoom(blocks, std::uint32_t(text.size()), sheet, row, col);
    char* const to = f->textBytes() + sizeof(std::uint32_t);
    char16_t seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        seen |= c;
        to[i] = char(c);
    }
    if (seen >= 0x80) {
        const QByteArray utf8 = text.toUtf8();
        f = withRoom(blocks, std::uint32_t(utf8.size()), sheet, row, col);
        std::memcpy(f->textBytes() + sizeof(std::uint32_t), utf8.constData(), size_t(utf8.size()));
    }
    return f;
}

std::unique_ptr<FormulaCell> FormulaCell::create(std::string_view utf8, Sheet* sheet, int row, int col)
{
    // ASCII (nearly every formula) copied as it stands; any other text made valid UTF-8 as the
    // text of a QString is
    if (std::any_of(utf8.begin(), utf8.end(), [](char c) { return c & 0x80; }))
        return create(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), sheet, row, col);
    std::unique_ptr<FormulaCell> f =
        withRoom(sheet ? sheet->formulaBlocks_ : LooseBlocks(), std::uint32_t(utf8.size()), sheet, row, col);
    std::memcpy(f->textBytes() + sizeof(std::uint32_t), utf8.data(), utf8.size());
    return f;
}

QString FormulaCell::text() const
{
    QString written = writtenText();
    if (textRows == 0 && textCols == 0)
        return written;
    return MovedText(written, sheet->workbook(), textRows, textCols);
}

bool FormulaCell::textMoveFits(int rows, int cols) const
{
    using Rows = std::numeric_limits<decltype(textRows)>;
    using Cols = std::numeric_limits<decltype(textCols)>;
    const int r = textRows + rows, c = textCols + cols;
    return r >= Rows::min() && r <= Rows::max() && c >= Cols::min() && c <= Cols::max();
}

void FormulaCell::moveText(int rows, int cols)
{
    textRows = decltype(textRows)(textRows + rows);
    textCols = decltype(textCols)(textCols + cols);
}

std::unique_ptr<FormulaCell> FormulaCell::withRoom(FormulaBlocks& blocks, std::uint32_t size, Sheet* sheet, int row,
                                                   int col)
{
    std::unique_ptr<FormulaCell> f(new (Room{blocks, sizeof size + size}) FormulaCell);
    f->sheet = sheet;
    f->row = f->codeRow = row;
    f->col = f->codeCol = col;
    std::memcpy(f->textBytes(), &size, sizeof size);
    return f;
}

} // namespace sheet

#include "platform/sheet/Cell.h"

#include "platform/sheet/Sheet.h"

#include <QByteArray>

#include <algorithm>
#include <new>

namespace sheet {

namespace {
constexpr std::align_val_t kBlockAlign{FormulaBlocks::BlockBytes};

std::size_t RoundUp(std::size_t bytes)
{
    constexpr std::size_t align = alignof(FormulaCell);
    return (bytes + align - 1) / align * align;
}
} // namespace

struct FormulaBlocks::Block {
    std::size_t live; // formulas in the block, and 1 while it is a current block
};

FormulaBlocks& FormulaBlocks::operator=(FormulaBlocks&& other) noexcept
{
    if (this != &other) {
        letGo();
        current_ = std::exchange(other.current_, nullptr);
        used_ = other.used_;
    }
    return *this;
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
    auto* block = static_cast<Block*>(::operator new(std::max(needed, BlockBytes), kBlockAlign));
    if (needed > BlockBytes) { // a block of its own, freed with the formula
        block->live = 1;
        return block + 1;
    }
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
    if (--block->live == 0)
        ::operator delete(block, kBlockAlign);
}

void FormulaBlocks::letGo() noexcept
{
    if (current_)
        give(std::exchange(current_, nullptr) + 1);
}

std::unique_ptr<FormulaCell> FormulaCell::create(QStringView text, Sheet* sheet, int row, int col)
{
    static FormulaBlocks loose; // formulas of no sheet
    FormulaBlocks& blocks = sheet ? sheet->formulaBlocks_ : loose;
    // ASCII (nearly every formula) is narrowed straight into place; any other text goes in as UTF-8
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    const QByteArray utf8 = ascii ? QByteArray() : text.toUtf8();
    const auto size = std::uint32_t(ascii ? text.size() : utf8.size());
    std::unique_ptr<FormulaCell> f(new (Room{blocks, sizeof size + size}) FormulaCell);
    f->sheet = sheet;
    f->row = row;
    f->col = col;
    char* to = f->textBytes();
    std::memcpy(to, &size, sizeof size);
    to += sizeof size;
    if (ascii)
        std::transform(text.begin(), text.end(), to, [](QChar c) { return char(c.unicode()); });
    else
        std::memcpy(to, utf8.constData(), size);
    return f;
}

} // namespace sheet

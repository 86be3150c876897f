// A cell as stored in a sheet: its value (a constant, or the cached result of its
// formula), its formula when it has one, and the index of its format.
#pragma once

#include "platform/sheet/Formula.h"
#include "platform/sheet/Value.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace sheet {

class Sheet;

// The numbers of the long range a SUM reads, kept between recalculations so that the
// cells changed inside the range are patched in instead of the whole range read again.
struct RangeNumbers {
    std::vector<double> numbers; // row by row: a number as is, NaN for an error, 0 for anything else
    int errors = 0;
    std::vector<std::pair<int, int>> changed; // (row, col) changed since
};

// The room formulas are carved from: blocks of 32 KiB, each aligned to its size, so that a formula finds its block
// from its own address (from the allocator's heap: one of 64 KiB took a memory mapping of its own). An owner that has
// made many blocks cuts the next from slabs of 2 MiB advised as huge pages, one page fault instead of 512; the slab
// after the one it cuts from is made and its pages touched on a thread of its own meanwhile (the system zeroes each
// page at its first touch, a cost that so leaves the owner's thread). A block counts its formulas, plus one while it
// is the block its owner carves from; the last of them frees it (the last block of a slab frees the slab). Formulas so
// outlive the owner that made them (a workbook takes over another's sheets), and blocks of rewritten formulas go back
// once empty. Counts are not atomic: formulas are made and freed on one thread.
class FormulaBlocks {
public:
    static constexpr std::size_t BlockBytes = 32 * 1024;

    FormulaBlocks() noexcept;
    FormulaBlocks(FormulaBlocks&& other) noexcept;
    FormulaBlocks& operator=(FormulaBlocks&& other) noexcept;
    ~FormulaBlocks();

    // Room for `bytes`, 8-aligned; a formula larger than a block gets a block of its own.
    void* take(std::size_t bytes);
    // Gives back the room of one formula made by take().
    static void give(void* room) noexcept;

private:
    struct Block;
    struct NextSlab;
    void letGo() noexcept;
    Block* takeSlab();
    void makeNextSlab();
    void dropNextSlab() noexcept;

    Block* current_ = nullptr;
    std::size_t used_ = 0;           // bytes of the current block taken, its header included
    std::unique_ptr<NextSlab> next_; // the slab being made ahead
};

// A formula placed in a cell; it knows where it sits so the recalculation can find it.
// Its text as written (without "=") follows it in the same room, as UTF-8 after its byte
// count: a sheet holds hundreds of thousands of formulas, carved from its FormulaBlocks
// (those of no sheet from blocks of their own). A formula given another text is made anew.
struct FormulaCell {
    std::shared_ptr<const CompiledFormula> code;
    Sheet* sheet = nullptr;
    int row = 0;
    int col = 0;
    // Where the relative references of its code count from: its cell when the code was compiled
    // (or the row a row formula's shared code reads its number's row from), moved since by as many
    // lines as the cells they read (a row or column edit moves formulas and the cells they read
    // without compiling them again).
    int codeRow = 0;
    int codeCol = 0;
    // recalculation state
    std::uint32_t visit = 0;   // pass stamp of the ordering walk
    std::uint8_t walk : 2 = 0; // 1 on the walk's stack, 2 ordered
    bool dirty : 1 = false;
    bool inProgress : 1 = false;
    bool calculated : 1 = false; // by the full pass of `visit`
    bool keepsSums : 1 = false;  // a SUM of one long range whose numbers its workbook keeps
    // Columns and rows the relative references of its text are still to move by: a row or
    // column edit that moves the formula and every cell it reads alike leaves its text as
    // written until it is read (text() moves them).
    std::int8_t textCols = 0;
    std::int16_t textRows = 0;

    static std::unique_ptr<FormulaCell> create(QStringView text, Sheet* sheet, int row, int col);
    // The same from a text in UTF-8, as files hold formulas.
    static std::unique_ptr<FormulaCell> create(std::string_view utf8, Sheet* sheet, int row, int col);
    // The same formula, where it sits, with another text (compiled again by the caller).
    std::unique_ptr<FormulaCell> withText(QStringView text) const
    {
        auto f = create(text, sheet, row, col);
        f->code = code;
        f->codeRow = codeRow;
        f->codeCol = codeCol;
        return f;
    }

    // The text of its references where they are now.
    QString text() const;
    // The text as written, in UTF-8: the references in it are still to move by textRows and textCols.
    std::string_view writtenUtf8() const
    {
        std::uint32_t size = 0;
        std::memcpy(&size, textBytes(), sizeof size);
        return {textBytes() + sizeof size, size};
    }
    // Whether the text's relative references may be left to move by (rows, cols) more when read.
    bool textMoveFits(int rows, int cols) const;
    void moveText(int rows, int cols);

    FormulaCell(const FormulaCell&) = delete; // the text would be left behind
    FormulaCell& operator=(const FormulaCell&) = delete;
    ~FormulaCell() = default;
    static void operator delete(void* p) noexcept { FormulaBlocks::give(p); }

private:
    struct Room {
        FormulaBlocks& blocks;
        std::size_t textBytes;
    };
    FormulaCell() = default;
    // A formula with room for a text of `size` bytes, that size written before it.
    static std::unique_ptr<FormulaCell> withRoom(FormulaBlocks& blocks, std::uint32_t size, Sheet* sheet, int row,
                                                 int col);
    static void* operator new(std::size_t size, Room room) { return room.blocks.take(size + room.textBytes); }
    static void operator delete(void* p, Room) noexcept { FormulaBlocks::give(p); }
    QString writtenText() const
    {
        const std::string_view utf8 = writtenUtf8();
        return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    char* textBytes() { return reinterpret_cast<char*>(this + 1); }
    const char* textBytes() const { return reinterpret_cast<const char*>(this + 1); }
};

static_assert(sizeof(void*) != 8 || sizeof(FormulaCell) == 48, "a sheet holds hundreds of thousands of formulas");

// 24 bytes: the column and format sit in the value's padding.
struct Cell {
    [[no_unique_address]] Value value;
    std::uint16_t col = 0; // up to MaxCols
    std::uint32_t format = 0;
    std::unique_ptr<FormulaCell> formula;

    bool hasFormula() const { return formula != nullptr; }
};

static_assert(sizeof(void*) != 8 || sizeof(Cell) == 24, "a sheet holds millions of cells");

} // namespace sheet

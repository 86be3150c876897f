// A cell as stored in a sheet: its value (a constant, or the cached result of its
// formula), its formula when it has one, and the index of its format.
#pragma once

#include "platform/sheet/Formula.h"
#include "platform/sheet/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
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

// A formula placed in a cell; it knows where it sits so the recalculation can find it.
// Its text as written (without "=") follows it in the same block, as UTF-8 after its
// byte count: a sheet holds hundreds of thousands of formulas, and a block of their own
// would take a third more room. A formula given another text is made anew.
struct FormulaCell {
    std::shared_ptr<const CompiledFormula> code;
    Sheet* sheet = nullptr;
    int row = 0;
    int col = 0;
    // recalculation state
    std::uint32_t visit = 0; // pass stamp of the ordering walk
    std::uint8_t walk = 0;   // 1 on the walk's stack, 2 ordered
    bool dirty = false;
    bool inProgress = false;
    bool calculated = false;            // by the full pass of `visit`
    std::unique_ptr<RangeNumbers> sums; // a SUM of one long range, between incremental passes

    static std::unique_ptr<FormulaCell> create(QStringView text, Sheet* sheet, int row, int col)
    {
        // ASCII (nearly every formula) is narrowed straight into place as it is checked; any
        // other text goes in as UTF-8, in a block of its size
        std::unique_ptr<FormulaCell> f = withRoom(std::uint32_t(text.size()), sheet, row, col);
        char* const to = f->textBytes() + sizeof(std::uint32_t);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80) {
                const QByteArray utf8 = text.toUtf8();
                f = withRoom(std::uint32_t(utf8.size()), sheet, row, col);
                std::memcpy(f->textBytes() + sizeof(std::uint32_t), utf8.constData(), size_t(utf8.size()));
                break;
            }
            to[i] = char(c);
        }
        return f;
    }
    // The same formula, where it sits, with another text (compiled again by the caller).
    std::unique_ptr<FormulaCell> withText(QStringView text) const
    {
        auto f = create(text, sheet, row, col);
        f->code = code;
        return f;
    }

    QString text() const
    {
        std::uint32_t size = 0;
        const char* from = textBytes();
        std::memcpy(&size, from, sizeof size);
        return QString::fromUtf8(from + sizeof size, qsizetype(size));
    }

    FormulaCell(const FormulaCell&) = delete; // the text would be left behind
    FormulaCell& operator=(const FormulaCell&) = delete;
    ~FormulaCell() = default;
    static void operator delete(void* p) noexcept { ::operator delete(p); }

private:
    struct TextRoom {
        std::size_t bytes;
    };
    FormulaCell() = default;
    // A formula with room for a text of `size` bytes, that size written before it.
    static std::unique_ptr<FormulaCell> withRoom(std::uint32_t size, Sheet* sheet, int row, int col)
    {
        std::unique_ptr<FormulaCell> f(new (TextRoom{sizeof size + size}) FormulaCell);
        f->sheet = sheet;
        f->row = row;
        f->col = col;
        std::memcpy(f->textBytes(), &size, sizeof size);
        return f;
    }
    static void* operator new(std::size_t size, TextRoom room) { return ::operator new(size + room.bytes); }
    static void operator delete(void* p, TextRoom) noexcept { ::operator delete(p); }
    char* textBytes() { return reinterpret_cast<char*>(this + 1); }
    const char* textBytes() const { return reinterpret_cast<const char*>(this + 1); }
};

struct Cell {
    int col = 0;
    std::uint32_t format = 0;
    Value value;
    std::unique_ptr<FormulaCell> formula;

    bool hasFormula() const { return formula != nullptr; }
};

} // namespace sheet

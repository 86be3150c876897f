// A cell as stored in a sheet: its value (a constant, or the cached result of its
// formula), its formula when it has one, and the index of its format.
#pragma once

#include "platform/sheet/Formula.h"
#include "platform/sheet/Value.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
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

// A formula's text as written, kept as UTF-8 behind one pointer (a sheet holds hundreds of
// thousands of formulas: a QString would take three times the room); read as a QString.
class PackedText {
public:
    PackedText() = default;
    PackedText(const QString& text) { assignText(text); } // NOLINT(google-explicit-constructor)
    PackedText(const PackedText& other) { assign(other.bytes()); }
    PackedText(PackedText&&) noexcept = default;
    PackedText& operator=(const PackedText& other)
    {
        if (this != &other)
            assign(other.bytes());
        return *this;
    }
    PackedText& operator=(PackedText&&) noexcept = default;
    ~PackedText() = default;

    operator QString() const { return toString(); } // NOLINT(google-explicit-constructor)
    QString toString() const { return QString::fromUtf8(bytes()); }

private:
    QByteArrayView bytes() const
    {
        if (!data_)
            return {};
        std::uint32_t size = 0;
        std::memcpy(&size, data_.get(), sizeof size);
        return {data_.get() + sizeof size, qsizetype(size)};
    }
    // ASCII (nearly every formula) narrowed straight into place, without a UTF-8 copy first
    void assignText(QStringView text)
    {
        if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            assign(text.toUtf8());
            return;
        }
        char* to = allocate(std::uint32_t(text.size()));
        std::transform(text.begin(), text.end(), to, [](QChar c) { return char(c.unicode()); });
    }
    void assign(QByteArrayView utf8)
    {
        if (char* to = allocate(std::uint32_t(utf8.size())))
            std::memcpy(to, utf8.data(), size_t(utf8.size()));
    }
    // Room for `size` bytes after their count (none for an empty text); answers where they go.
    char* allocate(std::uint32_t size)
    {
        if (size == 0) {
            data_.reset();
            return nullptr;
        }
        auto data = std::make_unique_for_overwrite<char[]>(sizeof size + size);
        std::memcpy(data.get(), &size, sizeof size);
        data_ = std::move(data);
        return data_.get() + sizeof size;
    }

    std::unique_ptr<char[]> data_; // the byte count (4 bytes), then the bytes
};

// A formula placed in a cell; it knows where it sits so the recalculation can find it.
struct FormulaCell {
    std::shared_ptr<const CompiledFormula> code;
    PackedText text; // as written, without "="
    Sheet* sheet = nullptr;
    int row = 0;
    int col = 0;
    // recalculation state
    std::uint32_t visit = 0; // pass stamp of the ordering walk
    std::uint8_t walk = 0;   // 1 on the walk's stack, 2 ordered
    bool dirty = false;
    bool inProgress = false;
    std::unique_ptr<RangeNumbers> sums; // a SUM of one long range, between incremental passes
};

struct Cell {
    int col = 0;
    std::uint32_t format = 0;
    Value value;
    std::unique_ptr<FormulaCell> formula;

    bool hasFormula() const { return formula != nullptr; }
};

} // namespace sheet

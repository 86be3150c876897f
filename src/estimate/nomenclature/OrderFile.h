// The supplier order file: its layout read from the user's format file, and
// the ordered rows of the order sheet written as fixed-width text, delimited
// text or a workbook.
#pragma once

#include "startup/TextFiles.h"

#include <QChar>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace sheet {
class Sheet;
}

namespace nomview {

enum class OrderFileKind { Fixed, Csv, Excel };

// What a field of the order file holds, from the order sheet's row.
enum class OrderValue {
    Description,
    Unit,
    Quantity,
    PricePerUnit, // the row's total supply divided by its quantity
    TimePerUnit,  // the row's total time divided by its quantity
    Manufacturer,
    Reference,
    Family,
    UserDefinedField,
    SourceDatabase,
};

struct OrderField {
    OrderValue value = OrderValue::Description;
    QString name; // as the format file spells it
    int width = 100;
};

struct OrderFormat {
    OrderFileKind kind = OrderFileKind::Fixed;
    QChar decimal;       // replaces the decimal separator of numbers in text files
    bool header = false; // a first row of field names, in workbooks only
    QChar separator;     // between the values of delimited text
    std::vector<OrderField> fields;
};

// At most this many fields count; the format file's later field lines are not read.
inline constexpr int MaxOrderFields = 101;

// The format file read: its settings lines, then its field lines. `systemDecimal` is the
// decimal character when the file gives none. Nothing when the file cannot be read.
std::optional<OrderFormat> ReadOrderFormat(const QString& path, QChar systemDecimal,
                                           startup::FileFailure* failure = nullptr);

// The sheet column showing a minute field (below 1: not shown).
using ColumnOfField = std::function<int(int field)>;

struct OrderWriteResult {
    int rowsWritten = 0;
    std::optional<startup::FileFailure> failure; // the writing stopped on it
    bool oldFileKept = false; // a workbook: the old order file could not be deleted, nothing saved
};

// Writes `rows` of `sheet` as the order file `path`. Text files are written even when no
// row is ordered; a failure keeps the rows written before it. `systemDecimal` is the
// separator of the numbers a workbook receives as text.
OrderWriteResult WriteOrderFile(const OrderFormat& format, const QString& path, const sheet::Sheet& sheet,
                                const std::vector<int>& rows, const ColumnOfField& columnOf, QChar systemDecimal);

} // namespace nomview

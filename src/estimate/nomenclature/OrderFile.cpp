/*
 * Turns a format file into an order layout and writes the given sheet rows through it. The same
 * lines are read twice, once for settings and once for fields, so the two may be mixed in the
 * file. Fixed and delimited orders are then built as text, line by line, while an Excel order is
 * filled cell by cell in a workbook held in memory. Both ways read their values through a row
 * reader that finds columns by minute field and divides totals by the quantity. A unit price or
 * time on a row with zero quantity stops the writing.
 */
#include "estimate/nomenclature/OrderFile.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>

namespace nomview {

namespace {

// Minute fields the order reads.
constexpr int OrderDescriptionField = 2;
constexpr int OrderUnitField = 3;
constexpr int OrderQuantityField = 4;
constexpr int OrderTotalSupplyField = 10;
constexpr int OrderTotalTimeField = 15;
constexpr int OrderSupplierField = 18;
constexpr int OrderReferenceField = 19;
constexpr int OrderFamilyField = 20;
constexpr int OrderUserField = 21;
constexpr int OrderSourceField = 24;
constexpr int OrderDefaultWidth = 100;
constexpr int OrderWidthDigits = 20;
constexpr int OrderFormatNameLength = 10;

struct OrderFieldName {
    const char* name;
    OrderValue value;
};

// Names a field line may use, matched without regard to case. A name absent from this table makes
// the line count as no field, which is also how the field pass skips the settings lines.
constexpr std::array<OrderFieldName, 10> OrderFieldNames{{
    {"Description", OrderValue::Description},
    {"Unit", OrderValue::Unit},
    {"Quantity", OrderValue::Quantity},
    {"PricePerUnit", OrderValue::PricePerUnit},
    {"TimePerUnit", OrderValue::TimePerUnit},
    {"Manufacturer", OrderValue::Manufacturer},
    {"Reference", OrderValue::Reference},
    {"Family", OrderValue::Family},
    {"UserDefinedField", OrderValue::UserDefinedField},
    {"SourceDatabase", OrderValue::SourceDatabase},
}};

// Blanks only: a tab may be the separator.
QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// An index at or past the end gives a null character, which the callers read as "none given".
QChar CharacterAt(const QString& text, qsizetype index)
{
    return index < text.size() ? text.at(index) : QChar();
}

// Applies one line if it is a setting and ignores it otherwise. SEPARATOR and FORMAT both set
// `kind`, so the later of the two in the file decides it.
void ReadOrderSetting(const QString& line, OrderFormat& format, std::optional<OrderFileKind>& kind)
{
    const QString upper = TrimBlanks(line).toUpper();
    if (upper.startsWith(QLatin1String("SEPARATOR"))) {
        // The character right after the word is the separator: "SEPARATOR;" gives ";". The word
        // alone, or a blank after it, gives a null separator, and the values are then joined with
        // nothing between them.
        const QChar separator = CharacterAt(upper, 9);
        format.separator = separator == QLatin1Char(' ') ? QChar() : separator;
        kind = OrderFileKind::Csv;
    } else if (upper.startsWith(QLatin1String("FORMAT;"))) {
        const QString name = TrimBlanks(upper.mid(7, OrderFormatNameLength));
        kind = name == QLatin1String("FIXED")   ? OrderFileKind::Fixed
               : name == QLatin1String("EXCEL") ? OrderFileKind::Excel
                                                : OrderFileKind::Csv;
    } else if (upper.startsWith(QLatin1String("DECIMAL;"))) {
        if (const QChar decimal = CharacterAt(upper, 8); !decimal.isNull())
            format.decimal = decimal;
    } else if (upper.startsWith(QLatin1String("HEADER;"))) {
        // The three characters after the semicolon must be YES, so "HEADER; YES" with a blank
        // leaves the header off.
        format.header = upper.mid(7, 3) == QLatin1String("YES");
    }
}

std::optional<OrderField> ReadOrderField(const QString& line)
{
    if (TrimBlanks(line).isEmpty() || line.startsWith(QLatin1String("REM"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
    // Below 1 covers both a line without a semicolon (-1) and one with an empty name (0).
    if (semicolon < 1)
        return std::nullopt;
    const QString name = TrimBlanks(line.left(semicolon));
    const auto known = std::find_if(OrderFieldNames.begin(), OrderFieldNames.end(), [&](const OrderFieldName& field) {
        return name.compare(QLatin1String(field.name), Qt::CaseInsensitive) == 0;
    });
    if (known == OrderFieldNames.end())
        return std::nullopt;
    bool number = false;
    const int width = TrimBlanks(line.mid(semicolon + 1, OrderWidthDigits)).toInt(&number);
    // "Unit;8" gives width 8 and "Unit;-5" gives 0, while "Unit;" or "Unit;abc" falls back to 100.
    return OrderField{known->value, name, number ? std::max(0, width) : OrderDefaultWidth};
}

// The two per-unit values map to the fields of their totals; OrderRow::number divides them by the
// quantity.
int FieldOfValue(OrderValue value)
{
    switch (value) {
    case OrderValue::Description: return OrderDescriptionField;
    case OrderValue::Unit: return OrderUnitField;
    case OrderValue::Quantity: return OrderQuantityField;
    case OrderValue::PricePerUnit: return OrderTotalSupplyField;
    case OrderValue::TimePerUnit: return OrderTotalTimeField;
    case OrderValue::Manufacturer: return OrderSupplierField;
    case OrderValue::Reference: return OrderReferenceField;
    case OrderValue::Family: return OrderFamilyField;
    case OrderValue::UserDefinedField: return OrderUserField;
    case OrderValue::SourceDatabase: return OrderSourceField;
    }
    return OrderDescriptionField;
}

bool IsNumberValue(OrderValue value)
{
    return value == OrderValue::Quantity || value == OrderValue::PricePerUnit || value == OrderValue::TimePerUnit;
}

// The values of one ordered row: texts trimmed and upper-cased, numbers as the sheet holds them.
class OrderRow {
public:
    // Keeps references to the sheet and the column function, so both must outlive the row object.
    OrderRow(const sheet::Sheet& sheet, int row, const ColumnOfField& columnOf)
        : sheet_(sheet), row_(row), columnOf_(columnOf)
    {
    }

    QString text(OrderValue value) const
    {
        const int col = columnOf_(FieldOfValue(value));
        return col >= 1 ? TrimBlanks(sheet_.text(row_, col)).toUpper() : QString();
    }

    // Nothing for a price or time per unit of a row without quantity.
    std::optional<double> number(OrderValue value) const
    {
        const double own = numberOfField(FieldOfValue(value));
        if (value == OrderValue::Quantity)
            return own;
        // A quantity column that is not shown reads as 0 and so also gives nothing. With a total
        // of 50 and a quantity of 4 the result is 12.5.
        const double quantity = numberOfField(OrderQuantityField);
        if (quantity == 0)
            return std::nullopt;
        return own / quantity;
    }

private:
    double numberOfField(int field) const
    {
        const int col = columnOf_(field);
        return col >= 1 ? sheet_.number(row_, col) : 0;
    }

    const sheet::Sheet& sheet_;
    int row_;
    const ColumnOfField& columnOf_;
};

// "0.000" with `decimal` for the point, cut to `width`.
QString OrderNumberText(double number, int width, QChar decimal)
{
    // The cut comes after rounding to three decimals and does not round again: 1234.5 becomes
    // "1234.500", and width 6 leaves "1234.5". The point is replaced last, and only if the cut
    // left it in.
    QString text = QString::number(number, 'f', 3).left(width);
    if (const qsizetype point = text.indexOf(QLatin1Char('.')); point >= 0)
        text[point] = decimal;
    return text;
}

// Builds the text line of a row, or says why it cannot.
std::optional<QString> OrderTextLine(const OrderFormat& format, const OrderRow& row, startup::FileFailure& failure)
{
    QString line;
    for (const OrderField& field : format.fields) {
        QString value;
        if (IsNumberValue(field.value)) {
            const std::optional<double> number = row.number(field.value);
            if (!number) {
                failure = startup::Failure(startup::DivisionByZero);
                return std::nullopt;
            }
            value = OrderNumberText(*number, field.width, format.decimal);
        } else {
            value = row.text(field.value).left(field.width);
        }
        if (format.kind == OrderFileKind::Fixed) {
            // The last argument truncates as well as pads, so each field takes exactly its width
            // and the columns line up from row to row.
            line += value.leftJustified(field.width, QLatin1Char(' '), true);
            continue;
        }
        // The line is still empty at the first value, so no separator goes before it. Later, the
        // blanks at the end of the previous value are dropped before the separator is added.
        if (!TrimBlanks(line).isEmpty()) {
            line = TrimBlanks(line);
            if (!format.separator.isNull())
                line += format.separator;
        }
        line += value;
    }
    return format.kind == OrderFileKind::Fixed ? line : TrimBlanks(line);
}

OrderWriteResult WriteOrderText(const OrderFormat& format, const QString& path, const sheet::Sheet& sheet,
                                const std::vector<int>& rows, const ColumnOfField& columnOf)
{
    OrderWriteResult result;
    // QSaveFile collects the output in a temporary file and replaces `path` only on commit, so the
    // old order stays in place until then.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.failure = startup::Failure(startup::PathFileAccessError);
        return result;
    }
    for (const int row : rows) {
        startup::FileFailure failure;
        const std::optional<QString> line = OrderTextLine(format, OrderRow(sheet, row, columnOf), failure);
        if (!line) {
            result.failure = failure;
            // Leaves the loop rather than the function, so that the commit below still saves the
            // rows written before the failing one.
            break;
        }
        // The file is opened without text mode, so the line ending is written as spelled here on
        // every platform.
        file.write(line->toUtf8() + "\r\n");
        ++result.rowsWritten;
    }
    // A failure already noted for a row is kept, as it tells the user more than the commit's own
    // error.
    if (!file.commit() && !result.failure)
        result.failure = startup::Failure(startup::PathFileAccessError);
    return result;
}

// Fills a new workbook and saves it only after every row has succeeded. The format's decimal and
// separator play no part here; the field widths cut texts but not numbers.
OrderWriteResult WriteOrderWorkbook(const OrderFormat& format, const QString& path, const sheet::Sheet& sheet,
                                    const std::vector<int>& rows, const ColumnOfField& columnOf, QChar systemDecimal)
{
    OrderWriteResult result;
    sheet::Workbook book;
    sheet::Sheet& out = book.sheet(1);
    int outRow = 1;
    if (format.header) {
        for (int i = 0; i < int(format.fields.size()); ++i)
            out.setText(outRow, i + 1, format.fields[std::size_t(i)].name.toUpper());
        ++outRow;
    }
    for (const int row : rows) {
        const OrderRow values(sheet, row, columnOf);
        bool written = true;
        for (int i = 0; i < int(format.fields.size()) && written; ++i) {
            const OrderField& field = format.fields[std::size_t(i)];
            if (!IsNumberValue(field.value)) {
                out.setText(outRow, i + 1, values.text(field.value).left(field.width));
                continue;
            }
            const std::optional<double> number = values.number(field.value);
            if (!number) {
                result.failure = startup::Failure(startup::DivisionByZero);
                written = false;
            } else if (field.value == OrderValue::Quantity) {
                // The quantity goes in as text of up to 15 significant digits with the system's
                // decimal character, so 2.5 becomes "2,5" where that is a comma. The per-unit
                // values stay real numbers.
                out.setText(outRow, i + 1, QString::number(*number, 'g', 15).replace(QLatin1Char('.'), systemDecimal));
            } else {
                out.setNumber(outRow, i + 1, *number);
            }
        }
        // Returns before the old file is touched, so a row that fails leaves the file on disk as
        // it was.
        if (!written)
            return result;
        ++result.rowsWritten;
        ++outRow;
    }
    if (QFile::exists(path) && !QFile::remove(path)) {
        // This outcome sets no `failure`, so a caller has to look at both members to know whether
        // the workbook was saved.
        result.oldFileKept = true;
        return result;
    }
    try {
        book.write(path, sheet::FileFormat::Xlsx);
    } catch (const std::exception&) {
        result.failure = startup::Failure(startup::PathFileAccessError);
    }
    return result;
}

} // namespace

std::optional<OrderFormat> ReadOrderFormat(const QString& path, QChar systemDecimal, startup::FileFailure* failure)
{
    const std::optional<QStringList> lines = startup::ReadTextLines(path, failure);
    if (!lines)
        return std::nullopt;
    OrderFormat format;
    // Set before the settings are read, so that a DECIMAL line can override it.
    format.decimal = systemDecimal;
    std::optional<OrderFileKind> kind;
    for (const QString& line : *lines)
        ReadOrderSetting(line, format, kind);
    // Without a SEPARATOR or FORMAT line the order is fixed-width.
    format.kind = kind.value_or(OrderFileKind::Fixed);
    for (const QString& line : *lines) {
        // Counts accepted fields, not lines: remarks, settings and unknown names do not use up the
        // limit.
        if (int(format.fields.size()) == MaxOrderFields)
            break;
        if (std::optional<OrderField> field = ReadOrderField(line))
            format.fields.push_back(*field);
    }
    return format;
}

OrderWriteResult WriteOrderFile(const OrderFormat& format, const QString& path, const sheet::Sheet& sheet,
                                const std::vector<int>& rows, const ColumnOfField& columnOf, QChar systemDecimal)
{
    if (format.kind == OrderFileKind::Excel)
        return WriteOrderWorkbook(format, path, sheet, rows, columnOf, systemDecimal);
    return WriteOrderText(format, path, sheet, rows, columnOf);
}

} // namespace nomview

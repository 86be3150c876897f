// A text dump of a sheet, cell for cell: values, formulas, every member of each cell's
// format, and the rows' and columns' settings. Two builds of the view that should be the
// same are compared through their dumps.
#pragma once

#include "platform/sheet/Cell.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace benchsupport {

inline QString DescribeFormat(const sheet::CellFormat& f)
{
    const auto line = [](const sheet::BorderLine& b) {
        return QStringLiteral("%1/%2").arg(int(b.style)).arg(b.color, 0, 16);
    };
    const sheet::Font& t = f.font;
    return QStringLiteral("font %1 %2 %3%4%5%6 %7 %8 %9%10 | align %11 %12 %13 %14 | fill %15 %16 %17 | "
                          "borders %18 %19 %20 %21 | %22 | %23%24")
        .arg(t.name)
        .arg(t.size)
        .arg(int(t.bold))
        .arg(int(t.italic))
        .arg(int(t.underline))
        .arg(int(t.strikeout))
        .arg(t.color, 0, 16)
        .arg(t.charset)
        .arg(int(t.outline))
        .arg(int(t.shadow))
        .arg(int(f.alignment.horizontal))
        .arg(int(f.alignment.vertical))
        .arg(int(f.alignment.wrap))
        .arg(f.alignment.orientation)
        .arg(f.fill.pattern)
        .arg(f.fill.foreground, 0, 16)
        .arg(f.fill.background, 0, 16)
        .arg(line(f.borders.left), line(f.borders.right), line(f.borders.top), line(f.borders.bottom))
        .arg(f.numberFormat)
        .arg(int(f.locked))
        .arg(int(f.hidden));
}

inline QString DescribeValue(const sheet::Value& v)
{
    switch (v.type()) {
    case sheet::Value::Type::Empty: return QStringLiteral("E");
    case sheet::Value::Type::Number: return QStringLiteral("N ") + QString::number(v.asNumber(), 'g', 17);
    case sheet::Value::Type::Text: return QStringLiteral("T ") + v.asText();
    case sheet::Value::Type::Boolean: return QStringLiteral("B ") + QString::number(int(v.asBoolean()));
    case sheet::Value::Type::Error: return QStringLiteral("X ") + QString::number(int(v.asError()));
    }
    return QString();
}

inline void DescribeLines(QTextStream& out, const char* kind, const sheet::LineInfos& lines,
                          const sheet::FormatTable& formats)
{
    for (const auto& [index, info] : lines)
        out << kind << ' ' << index << " size " << info.size << " hidden " << int(info.hidden) << " heading '"
            << info.heading << "' format "
            << (info.format >= 0 ? DescribeFormat(formats.at(std::uint32_t(info.format))) : QStringLiteral("-"))
            << '\n';
}

// Writes the dump of `sheet` to `path`; false when the file cannot be written.
inline bool WriteSheetDump(const sheet::Sheet& sheet, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    const sheet::FormatTable& formats = sheet.workbook().formats();
    // Formats by number in the order first met, described once at the end: equal dumps
    // have equal formats whatever the workbook's own numbering.
    QHash<std::uint32_t, int> numbers;
    QStringList described;
    const auto format = [&](std::uint32_t index) {
        auto it = numbers.find(index);
        if (it == numbers.end()) {
            it = numbers.insert(index, int(described.size()));
            described << DescribeFormat(formats.at(index));
        }
        return *it;
    };
    out << "rows " << sheet.rowCount() << " cols " << sheet.colCount() << " protected " << int(sheet.isProtected())
        << " active " << sheet.activeCell().row << ',' << sheet.activeCell().col << '\n';
    DescribeLines(out, "row", sheet.rowInfos(), formats);
    DescribeLines(out, "col", sheet.colInfos(), formats);
    sheet.visitCells({1, 1, sheet::MaxRows, sheet::MaxCols}, [&](int row, const sheet::Cell& cell) {
        out << row << ',' << cell.col << ' ' << DescribeValue(cell.value) << " | "
            << (cell.formula ? sheet.formula(row, cell.col) : QString()) << " | " << format(cell.format) << '\n';
    });
    for (int i = 0; i < described.size(); ++i)
        out << "format " << i << ' ' << described[i] << '\n';
    return out.status() == QTextStream::Ok;
}

} // namespace benchsupport

/*
 * Turns a line's database source, user field and reference into the manufacturer, reference and
 * date of a catalogue query, or into nothing when the source has no bracketed MMYY stamp or either
 * field is too short.
 */
#include "estimate/nomenclature/CatalogueEntry.h"

#include "database/DirectoryFiles.h"

#include <algorithm>

namespace nomview {

namespace {

constexpr int ManufacturerCodeLength = 3;
constexpr int StampLength = 4;

// The base's MMYY stamp, when `source` is a dated base of directory 9.
std::optional<QString> DatedSupplierStamp(const QString& source)
{
    if (!source.startsWith(QLatin1String("09")))
        return std::nullopt;
    const qsizetype open = source.indexOf(QLatin1Char('['), 1);
    // The size is tested first so that at() stays inside the string: in "09AB[0324]" the opening
    // bracket is at 4 and the closing one must be at 9.
    if (open < 0 || source.size() <= open + StampLength + 1 || source.at(open + StampLength + 1) != QLatin1Char(']'))
        return std::nullopt;
    const QString stamp = source.mid(open + 1, StampLength);
    if (!std::all_of(stamp.begin(), stamp.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return stamp;
}

} // namespace

std::optional<CatalogueQuery> CatalogueQueryOfLine(const QString& source, const QString& userField,
                                                   const QString& reference)
{
    const std::optional<QString> stamp = DatedSupplierStamp(source);
    const QString maker = userField.trimmed();
    const QString code = reference.trimmed();
    if (!stamp || maker.size() <= 2 || code.isEmpty())
        return std::nullopt;
    // Stamp 0324 splits into year 24 and month 03; with 2024 from DatedYear the date is 20240301.
    const int year = database::DatedYear(stamp->right(2).toInt());
    return CatalogueQuery{maker.left(ManufacturerCodeLength).trimmed().toUpper(), code.toUpper(),
                          QString::number(year) + stamp->left(2) + QStringLiteral("01")};
}

} // namespace nomview

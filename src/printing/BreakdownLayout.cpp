/*
 * Turns the price-breakdown settings into lines of text and back, and supplies the default
 * settings. The reader goes by position: kind lines first, then four percentages, then two flags,
 * in the order the writer puts them down, so a change to one function needs the same change in the
 * other. Reading fills the caller's layout in place.
 */
#include "printing/BreakdownLayout.h"

#include "startup/Globals.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace reports {

namespace {

const QString Eol = QStringLiteral("\r\n");
constexpr int PercentDigits = 20; // characters 2 to 21 hold the number

bool IsKindLine(const QString& line)
{
    // The percentage and flag lines have their "#" in front, so "3#" opens a kind line while "#
    // 45" or "#1" ends the run of kinds.
    return line.size() >= 2 && line[1] == QLatin1Char('#');
}

// "#" and the number with a decimal point, a blank in front when it is not negative.
QString PercentLine(double value)
{
    const QString number = QString::number(value, 'g', 15);
    return QLatin1Char('#') + (value >= 0 ? QStringLiteral(" ") : QString()) + number;
}

// The number of characters 2 to 21, "," or "." as the decimal separator.
double ReadPercentLine(const QString& line)
{
    QString number = line.mid(1, PercentDigits).trimmed();
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    // Text that is no number gives 0, not the value the layout had before.
    return ok ? value : 0;
}

bool ReadFlagLine(const QString& line)
{
    return line.mid(1, 5).trimmed() == QLatin1String("1");
}

std::array<int, BreakdownKindCount> KindLists(const std::vector<BreakdownKind>& kinds, bool labour)
{
    // Of two entries for one kind the later wins; the range check keeps the index inside the
    // array.
    std::array<int, BreakdownKindCount> lists{};
    for (const BreakdownKind& kind : kinds)
        if (kind.Labour == labour && kind.Number >= 0 && kind.Number < BreakdownKindCount)
            lists[std::size_t(kind.Number)] = kind.List;
    return lists;
}

} // namespace

std::array<int, BreakdownKindCount> BreakdownLayout::SupplyKindList() const
{
    return KindLists(Kinds, false);
}

std::array<int, BreakdownKindCount> BreakdownLayout::LabourKindList() const
{
    return KindLists(Kinds, true);
}

BreakdownLayout DefaultBreakdownLayout()
{
    BreakdownLayout layout;
    for (int n = 1; n < BreakdownKindCount; ++n)
        layout.Kinds.push_back({0, true, n});
    for (int n = 0; n < BreakdownKindCount; ++n)
        layout.Kinds.push_back({3, false, n});
    return layout;
}

QString BreakdownSettingsFile()
{
    return startup::G().TempFolder + QStringLiteral("Decomp.TMP");
}

QString BreakdownKindLine(const BreakdownKind& kind)
{
    return QString::number(kind.List) + QLatin1Char('#') + (kind.Labour ? LabourKindCode : SupplyKindCode) +
           QLatin1Char(' ') + QStringLiteral("%1").arg(kind.Number, 2, 10, QLatin1Char('0'));
}

BreakdownKind ParseBreakdownKindLine(const QString& line)
{
    BreakdownKind kind;
    // Clamping bounds odd input: list 9 becomes 3, and text that is no number reads as 0. The
    // fixed positions work only with a one-digit list and a two-character code.
    kind.List = std::clamp(line.left(1).toInt(), 0, BreakdownListCount - 1);
    kind.Labour = line.mid(2, 2) == LabourKindCode;
    kind.Number = std::clamp(line.mid(5, 2).trimmed().toInt(), 0, BreakdownKindCount - 1);
    return kind;
}

bool ReadBreakdownLayout(const QString& path, BreakdownLayout& layout)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(Eol);
    qsizetype next = 0;
    // Cleared only once the file is open, so a failed open leaves the layout untouched; without
    // this the file's kinds would be added to those already there.
    layout.Kinds.clear();
    for (; next < lines.size() && IsKindLine(lines[next]); ++next)
        layout.Kinds.push_back(ParseBreakdownKindLine(lines[next]));
    for (double* percent : {&layout.SplitPercent, &layout.AddOnPercent1, &layout.AddOnPercent2, &layout.MarkupPercent})
        if (next < lines.size())
            *percent = ReadPercentLine(lines[next++]);
    for (bool* flag : {&layout.UseLineSellingPrices, &layout.FitToTaskPrice})
        if (next < lines.size())
            *flag = ReadFlagLine(lines[next++]);
    return true;
}

bool WriteBreakdownLayout(const QString& path, const BreakdownLayout& layout)
{
    QString text;
    for (const BreakdownKind& kind : layout.Kinds)
        text += BreakdownKindLine(kind) + Eol;
    for (const double percent : {layout.SplitPercent, layout.AddOnPercent1, layout.AddOnPercent2, layout.MarkupPercent})
        text += PercentLine(percent) + Eol;
    for (const bool flag : {layout.UseLineSellingPrices, layout.FitToTaskPrice})
        text += (flag ? QStringLiteral("#1") : QStringLiteral("#0")) + Eol;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write: commit then returns false and the old file stays in
    // place.
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace reports

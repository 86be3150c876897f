/*
 * Stores a column layout as plain text with one value per line, where only the position of a line
 * tells what it means. Writer and reader must therefore walk exactly the same sequence, and a
 * change to one needs the same change in the other. Reading is strict up to the font size and
 * lenient after it, so a file that ends there still loads, with zeros and empty texts for the
 * rest. Values are parsed into a copy, and the caller's work changes only when the whole read
 * succeeds.
 */
#include "estimate/columns/FormulaSetFile.h"

#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteSheetState.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace columns {

namespace {

// Error numbers of a read: past the end, a value that is no number, a number out of range.
constexpr int ErrPastEnd = 62;
constexpr int ErrTypeMismatch = 13;
constexpr int ErrOverflow = 6;
// Not a parsing fault: the file could not be opened, written or committed.
constexpr int ErrFileAccess = 75;

constexpr int MaxColour = 0xFFFFFF;
// The largest qint16, so the casts of widths after the range check lose nothing.
constexpr int MaxTwips = 32767;
constexpr int MaxKindCode = 199;
constexpr int MaxHAlign = 6;
constexpr int MaxFontSize = 409;
constexpr int FirstSummarySheet = 20;
constexpr int LastSummarySheet = 37;
constexpr int LastSummaryCode = 64;
constexpr int LastAllowEntry = 2;
constexpr int LastSumGroupsKind = 3;

// A line printer's number: a blank or "-", the digits, a blank.
QString PrintedNumber(qint64 n)
{
    // 5 gives " 5 " and -1 gives "-1 "; the reader trims the blanks off again.
    return (n < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QString::number(n < 0 ? -n : n) + QLatin1Char(' ');
}

// A line break inside a value would shift every value after it by a line. The pair "\r\n" is
// replaced first so that it becomes one blank and not two.
QString OneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

class SetWriter {
public:
    void text(const QString& value) { out_ += OneLine(value) + QLatin1String("\r\n"); }
    void number(qint64 value) { out_ += PrintedNumber(value) + QLatin1String("\r\n"); }
    // True is written as -1; the reader accepts any number other than 0 as true.
    void flag(bool value) { number(value ? -1 : 0); }
    QByteArray bytes() const { return out_.toUtf8(); }

private:
    QString out_;
};

struct ReadFault {
    int Number;
    int Line;
};

// Reads the lines in order. In strict mode a missing line or a value that is
// no number is a fault; otherwise it reads as 0 or empty. A number out of its
// range is a fault in both modes.
class SetReader {
public:
    explicit SetReader(QStringList lines) : lines_(std::move(lines)) {}
    void setLenient() { strict_ = false; }

    QString text()
    {
        if (next_ >= lines_.size()) {
            if (strict_)
                throw ReadFault{ErrPastEnd, int(next_) + 1};
            ++next_;
            return QString();
        }
        return lines_.at(next_++);
    }
    // text() has already moved on, so lastLine is the 1-based line of this value. In lenient mode
    // an unreadable value returns 0 before the range check, so a caller's range has to include 0,
    // as all those here do.
    int number(int low, int high)
    {
        const QString t = text().trimmed();
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (!ok) {
            if (strict_)
                throw ReadFault{ErrTypeMismatch, lastLine()};
            return 0;
        }
        if (n < low || n > high)
            outOfRange();
        return int(n);
    }
    // The line read last, 1-based.
    int lastLine() const { return int(next_); }
    [[noreturn]] void outOfRange() const { throw ReadFault{ErrOverflow, lastLine()}; }
    bool flag() { return number(-32768, 32767) != 0; }

private:
    QStringList lines_;
    qsizetype next_ = 0;
    bool strict_ = true;
};

void ReadSectionsAToC(SetReader& in, DefinerWork& work, bool& dropped)
{
    KindColumnWork& kinds = work.Kinds;
    for (int j = 0; j < KindColumnCount; ++j) {
        const std::size_t c = std::size_t(j);
        const int code = in.number(0, MaxKindCode);
        // The base itself is refused although it lies within the range; a labour code has to be
        // above it.
        if (code == minute::HourKindCodeBase)
            in.outOfRange();
        kinds.Settings[KindCodeRow][c] = qint16(code);
        kinds.Settings[KindLocationRow][c] = qint16(in.number(0, LocationJustAdded));
        for (int k = 0; k < SubColumnCount; ++k) {
            kinds.Colors[std::size_t(k)][c] = quint32(in.number(0, MaxColour));
            kinds.Widths[std::size_t(k)][c] = qint16(in.number(0, MaxTwips));
            kinds.Formats[std::size_t(k)][c] = in.text();
        }
    }
    // The nomenclature has no kind columns. Their lines are still read, because the slots follow
    // them, and are then emptied; dropped is set only if there was something to lose.
    if (work.WereFromNoms) {
        dropped = !(kinds == KindColumnWork{});
        kinds.clearAll();
    }
    for (ColumnDefinition& d : work.ColumnWork) {
        d.ShownFieldName = in.text();
        d.PositionOfField = qint16(in.number(0, DroppedPosition));
        d.HAlign = qint16(in.number(0, MaxHAlign));
        d.NumberFormat = in.text();
        d.Width = qint16(in.number(0, MaxTwips));
        d.BackColor = quint32(in.number(0, MaxColour));
        d.ColumnFormula = in.text();
    }
    work.MinuteExtendColorWork = quint32(in.number(0, MaxColour));
    work.MinuteFontNameWork = in.text();
    work.MinuteFontSizeWork = qint16(in.number(0, MaxFontSize));
}

// A sheet number is 0 or 20 to 37: 25 passes, 12 is a fault.
int ReadSummarySheet(SetReader& in)
{
    const int sheet = in.number(0, LastSummarySheet);
    if (sheet != 0 && sheet < FirstSummarySheet)
        in.outOfRange();
    return sheet;
}

// Runs in lenient mode, so lines past the end read as 0, false or empty. A number out of its range
// still ends the whole read.
bool ReadSectionsDToJ(SetReader& in, DefinerWork& work)
{
    // The third settings row is unused and may hold only 0; any other number is a fault.
    for (int j = 0; j < KindColumnCount; ++j)
        work.Kinds.Settings[2][std::size_t(j)] = qint16(in.number(0, 0));
    for (int i = startup::FirstUserColumnSlot; i < startup::MinuteFieldCount; ++i) {
        ColumnDefinition& d = work.ColumnWork[std::size_t(i)];
        d.ListBox = in.flag();
        d.SummarySheet = qint16(ReadSummarySheet(in));
        d.SummaryDataOne = qint16(in.number(0, LastSummaryCode));
        d.SummaryDataTwo = qint16(in.number(0, LastSummaryCode));
        d.AllowEntry = qint16(in.number(0, LastAllowEntry));
        d.HideInEstimate = in.flag();
        d.HideInProgress = in.flag();
        d.SumGroupsKind = qint16(in.number(0, LastSumGroupsKind));
        // The writer puts a fixed "0" here. The line is skipped, but it must be read to keep the
        // following values in step.
        in.text();
    }
    // Starts at slot 1, as the writer does, so slot 0 keeps the AllowEntry it had in the caller's
    // work.
    for (int i = 1; i <= startup::DataTextStringSlot; ++i)
        work.ColumnWork[std::size_t(i)].AllowEntry = qint16(in.number(0, LastAllowEntry));
    // The order of the four columns must match the list in WriteFormulaSet. With 150 letters the
    // values run from 0 to 149.
    for (qint16* column : {&work.Substitution.Quantity, &work.Substitution.PricePerUnit, &work.Substitution.TimePerUnit,
                           &work.Substitution.FreeDouble2})
        *column = qint16(in.number(0, SubstitutionLetterCount - 1));
    // WriteFormulaSet always writes this flag as true, so it is false mainly when the file ends
    // earlier. The editor then drops the positions of zero-width columns.
    const bool layoutFlag = in.flag();
    for (int i = 1; i <= startup::DataTextStringSlot; ++i) {
        work.ColumnWork[std::size_t(i)].HideInEstimate = in.flag();
        work.ColumnWork[std::size_t(i)].HideInProgress = in.flag();
    }
    for (int i = startup::FirstUserColumnSlot; i < startup::MinuteFieldCount; ++i)
        work.ColumnWork[std::size_t(i)].FormulaOnGroups = in.text().trimmed();
    return layoutFlag;
}

} // namespace

// Builds the whole text in memory before it touches the file.
bool WriteFormulaSet(const QString& path, const DefinerWork& work, FormulaSetError& error)
{
    SetWriter out;
    const KindColumnWork& kinds = work.Kinds;
    for (int j = 0; j < KindColumnCount; ++j) {
        const std::size_t c = std::size_t(j);
        out.number(kinds.Settings[KindCodeRow][c]);
        out.number(kinds.Settings[KindLocationRow][c]);
        for (int k = 0; k < SubColumnCount; ++k) {
            out.number(kinds.Colors[std::size_t(k)][c]);
            out.number(kinds.Widths[std::size_t(k)][c]);
            out.text(kinds.Formats[std::size_t(k)][c]);
        }
    }
    for (const ColumnDefinition& d : work.ColumnWork) {
        out.text(d.ShownFieldName);
        out.number(d.PositionOfField);
        out.number(d.HAlign);
        out.text(d.NumberFormat);
        out.number(d.Width);
        out.number(d.BackColor);
        out.text(d.ColumnFormula);
    }
    out.number(work.MinuteExtendColorWork);
    out.text(work.MinuteFontNameWork);
    out.number(work.MinuteFontSizeWork);
    for (int j = 0; j < KindColumnCount; ++j)
        out.number(kinds.Settings[2][std::size_t(j)]);
    for (int i = startup::FirstUserColumnSlot; i < startup::MinuteFieldCount; ++i) {
        const ColumnDefinition& d = work.ColumnWork[std::size_t(i)];
        out.flag(d.ListBox);
        out.number(d.SummarySheet);
        out.number(d.SummaryDataOne);
        out.number(d.SummaryDataTwo);
        out.number(d.AllowEntry);
        out.flag(d.HideInEstimate);
        out.flag(d.HideInProgress);
        out.number(d.SumGroupsKind);
        out.text(QStringLiteral("0"));
    }
    for (int i = 1; i <= startup::DataTextStringSlot; ++i)
        out.number(work.ColumnWork[std::size_t(i)].AllowEntry);
    for (qint16 column : {work.Substitution.Quantity, work.Substitution.PricePerUnit, work.Substitution.TimePerUnit,
                          work.Substitution.FreeDouble2})
        out.number(column);
    out.flag(true);
    for (int i = 1; i <= startup::DataTextStringSlot; ++i) {
        out.flag(work.ColumnWork[std::size_t(i)].HideInEstimate);
        out.flag(work.ColumnWork[std::size_t(i)].HideInProgress);
    }
    for (int i = startup::FirstUserColumnSlot; i < startup::MinuteFieldCount; ++i)
        out.text(work.ColumnWork[std::size_t(i)].FormulaOnGroups);

    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves an existing set as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out.bytes()) < 0 || !file.commit()) {
        error = {ErrFileAccess, file.errorString()};
        return false;
    }
    return true;
}

bool ReadFormulaSet(const QString& path, DefinerWork& work, FormulaSetRead& read, FormulaSetError& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = {ErrFileAccess, file.errorString()};
        return false;
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    // A final line break leaves an empty last piece: "a\r\nb\r\n" splits into "a\r", "b\r" and "".
    // Without its removal, strict mode would take that piece for a line of the file and not for
    // its end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);

    // Starting from the caller's work keeps what the file does not hold, such as WereFromNoms,
    // which decides whether the kind columns are dropped.
    DefinerWork result = work;
    FormulaSetRead outcome;
    SetReader in(lines);
    try {
        ReadSectionsAToC(in, result, outcome.DroppedKindColumns);
        // From here a missing line is no longer a fault, so a set that stops after the font size
        // is accepted.
        in.setLenient();
        outcome.LayoutFlag = ReadSectionsDToJ(in, result);
    } catch (const ReadFault& fault) {
        error = {fault.Number, QStringLiteral("%1 (%2)").arg(QFileInfo(path).fileName()).arg(fault.Line)};
        return false;
    }
    // Reached only without a fault, so a caller that gets false still has its old work and read
    // result.
    work = result;
    read = outcome;
    return true;
}

} // namespace columns

/*
 * Carries the estimate variables between the table of a slot in the startup globals and the
 * defined names of the workbooks. Publishing writes the table out as names; scanning reads the
 * cells that "WRITE_" names point at back into the table and defines each changed variable again.
 * The slot passed in must belong to the estimate whose workbooks are given, as nothing here checks
 * it. Dialog rows go through CheckVariableRows before StoreVariableRows, which stores what it is
 * given.
 */
#include "estimate/environment/EstimateVariables.h"

#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/environment/SheetMap.h"
#include "estimatefile/EstimateOptions.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/PasteName.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace environment {

namespace {

using startup::Text;

constexpr int PrefixLength = 4;
// Both limits are tested after normalising, so the four characters of the prefix count towards the
// 40.
constexpr int MaxNameLength = 40;
constexpr int MaxValueLength = 250;
const QString& WritePrefix = sheetcommands::WriteNamePrefix;

// Runs one step and drops a standard exception, so that a name one workbook refuses does not keep
// the remaining names or workbooks from being handled.
template <typename F> void VariableStep(F&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Never returns an empty text: CheckVariableRows takes its first character, and replacing an empty
// text would insert points throughout the value.
QString SystemSeparator()
{
    const QString separator = startup::G().DecimalSeparator;
    return separator.isEmpty() ? QStringLiteral(".") : separator;
}

// A value as a definition: the user's decimal separator becomes ".".
QString PointDecimals(QString value)
{
    value.replace(SystemSeparator(), QStringLiteral("."));
    return value;
}

bool HasPrefix(const QString& name)
{
    return name.left(PrefixLength).compare(VariablePrefix(), Qt::CaseInsensitive) == 0;
}

// A text read as a number written with the user's separator.
bool ReadsAsNumber(const QString& text, double* number = nullptr)
{
    bool ok = false;
    const double value = PointDecimals(text.trimmed()).toDouble(&ok);
    if (ok && number)
        *number = value;
    return ok && !text.trimmed().isEmpty();
}

QString NumberText(double value)
{
    // Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2 gives "0.3". The
    // decimal sign is "." whatever the user's separator, as definitions need.
    return QString::number(value, 'g', 15);
}

// The cell a "WRITE_" definition points at: sheet, row, column; false when it does not parse.
bool WriteTarget(const sheet::Workbook& book, const QString& definition, int& sheetNumber, int& row, int& col)
{
    // Splits on the two "$" of an absolute reference. In 'My Sheet'!$C$5 they stand at 11 and 13,
    // so "C" is the column and 5 the row. A relative reference, or a range whose tail after the
    // second "$" is no plain integer, is refused.
    const qsizetype p = definition.indexOf(QLatin1Char('$'));
    const qsizetype q = p < 0 ? -1 : definition.indexOf(QLatin1Char('$'), p + 1);
    if (p < 3 || q < 0)
        return false;
    col = startup::ColumnLettersToNumber(definition.mid(p + 1, q - p - 1));
    bool ok = false;
    row = definition.mid(q + 1).toInt(&ok);
    if (!ok)
        return false;
    // The quoted form drops the opening quote and the closing quote with its "!": with p = 11,
    // eight characters from position 1 give "My Sheet". The plain form drops just the "!".
    const QString sheetName =
        definition.startsWith(QLatin1Char('\'')) ? definition.mid(1, p - 3) : definition.left(p - 1);
    // Sheets are numbered from 1, so 0 means that no name matched; the search stops at sheet 37
    // even in a longer workbook.
    sheetNumber = 0;
    for (int n = 1; n <= std::min(book.sheetCount(), 37); ++n)
        if (book.sheet(n).name().trimmed().compare(sheetName.trimmed(), Qt::CaseInsensitive) == 0) {
            sheetNumber = n;
            break;
        }
    return sheetNumber > 0 && row >= 1 && col >= 1;
}

// The variable's value that a cell gives.
QString ValueOfCell(const sheet::Sheet& s, int row, int col)
{
    // Three readings in order: a text that opens with a quote stays a text, a non-zero number is
    // written as a number, and the rest is judged by its characters.
    const double number = s.number(row, col);
    QString text = s.text(row, col);
    const bool quoted = text.startsWith(QLatin1Char('"'));
    if (quoted) {
        text = text.mid(1).trimmed();
        if (text.endsWith(QLatin1Char('"')))
            text.chop(1);
        // Quoted again after trimming, so a cell holding "abc without its closing quote still
        // gives a well-formed text definition.
        return Quoted(text);
    }
    if (number != 0)
        return NumberText(number);
    // A numeric value of 0 can be a real zero or a text. "0" gives 0 and the text "1,5" gives 1.5,
    // with comma and point both accepted; "abc" or a blank cell becomes a quoted text.
    double read = 0;
    QString local = text;
    local.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    read = local.trimmed().toDouble(&ok);
    if (!ok || local.trimmed().isEmpty())
        return Quoted(text);
    return NumberText(read);
}

void DefineEverywhere(const std::vector<sheet::Workbook*>& books, const QString& name, const QString& definition)
{
    for (sheet::Workbook* book : books)
        VariableStep([&] { book->defineName(name, definition); });
}

// Matches each "WRITE_" name of one workbook to a variable by what follows the prefix, ignoring
// case. Names that do not point at a cell of a known sheet, or that match no variable, are passed
// over without a message.
void ScanWriteNames(sheet::Workbook& book, const std::vector<sheet::Workbook*>& all, std::size_t slot)
{
    auto& e = startup::G().Estimates;
    auto& names = e.EstimateVariableNames[slot];
    auto& values = e.EstimateVariableValues[slot];
    for (int i = 0; i < book.nameCount(); ++i) {
        const sheet::DefinedName& defined = book.nameAt(i);
        if (!defined.name.startsWith(WritePrefix, Qt::CaseInsensitive))
            continue;
        const QString sought = defined.name.mid(WritePrefix.size()).trimmed();
        int sheetNumber = 0, row = 0, col = 0;
        if (!WriteTarget(book, defined.definition, sheetNumber, row, col))
            continue;
        for (int v = 0; v < startup::EstimateVariableCount; ++v) {
            const QString name = names[std::size_t(v)].trimmed();
            if (name.isEmpty() || name.compare(sought, Qt::CaseInsensitive) != 0)
                continue;
            const QString value = ValueOfCell(book.sheet(sheetNumber), row, col);
            // The table may hold the user's separator while ValueOfCell writes a point, so the
            // stored value is converted before comparing: "2,5" and 2.5 count as equal and nothing
            // is defined again.
            if (PointDecimals(values[std::size_t(v)].trimmed()).compare(value, Qt::CaseInsensitive) != 0) {
                values[std::size_t(v)] = value;
                DefineEverywhere(all, name, value);
            }
            // Only the first variable of that name takes the value; a duplicate further down the
            // table keeps its own.
            break;
        }
    }
}

// Whether the variables of `slot` differ from `before` (case-blind, trimmed).
bool VariablesChanged(const std::array<QString, startup::EstimateVariableCount>& before, std::size_t slot)
{
    const auto& values = startup::G().Estimates.EstimateVariableValues[slot];
    for (int v = 0; v < startup::EstimateVariableCount; ++v)
        if (before[std::size_t(v)].trimmed().compare(values[std::size_t(v)].trimmed(), Qt::CaseInsensitive) != 0)
            return true;
    return false;
}

// The refusal of a row of the dialog.
QString RefusalText(const VariableRow& row)
{
    return Text(4219) + QLatin1Char(' ') + row.name + QLatin1Char(' ') + Text(5167) + QLatin1Char(' ') + row.value +
           QLatin1Char(' ') + Text(4947) + QStringLiteral("\r\r") + Text(4336) + QStringLiteral("\").\r") + Text(4278) +
           QLatin1Char(' ') + SystemSeparator() + QLatin1Char('\r') + Text(1146);
}

} // namespace

QString VariablePrefix()
{
    return Text(2425).left(PrefixLength);
}

void PublishEstimateVariables(const std::vector<sheet::Workbook*>& books, std::size_t slot,
                              const VariableSources& sources)
{
    // Replacing works in three steps: every prefixed name is first given this marker, the current
    // variables then overwrite theirs, and the names that still hold the marker at the end are
    // deleted. The order matters, since deleting before defining would also remove the names that
    // stay.
    const QString stale = Quoted(Text(105));
    for (sheet::Workbook* book : books)
        for (int i = book->nameCount() - 1; i >= 0; --i)
            VariableStep([&] {
                const QString name = book->nameAt(i).name;
                if (HasPrefix(name))
                    book->defineName(name, stale);
            });
    // Trailing slashes are cut, but a folder that is just "/" keeps it, so the root does not turn
    // into an empty text.
    QString folder = startup::GetFolderPart(sources.EstimatePath);
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    DefineEverywhere(books, Text(2427), Quoted(startup::GetFileNamePart(sources.EstimatePath)));
    DefineEverywhere(books, Text(2426), Quoted(folder));
    DefineEverywhere(books, Text(7504), sources.IsSituation ? QStringLiteral("1") : QStringLiteral("0"));
    const auto& e = startup::G().Estimates;
    for (int v = 0; v < startup::EstimateVariableCount; ++v) {
        const QString name = e.EstimateVariableNames[slot][std::size_t(v)].trimmed();
        // Values are stored as the user writes them and converted to a decimal point only on the
        // way into the definition.
        if (!name.isEmpty())
            DefineEverywhere(books, name, PointDecimals(e.EstimateVariableValues[slot][std::size_t(v)].trimmed()));
    }
    // These names go only into the first workbook, which is why the order of `books` matters here.
    // The number is padded to two digits, from "_01" to "_10".
    if (sources.WithDirectories && !books.empty())
        for (int d = 1; d <= 10; ++d)
            VariableStep([&] {
                books.front()->defineName(VariablePrefix() + Text(8084) +
                                              QStringLiteral("_%1").arg(d, 2, 10, QLatin1Char('0')),
                                          Quoted(startup::G().DatabaseDirectories[std::size_t(d)]));
            });
    for (sheet::Workbook* book : books)
        for (int i = book->nameCount() - 1; i >= 0; --i)
            VariableStep([&] {
                const sheet::DefinedName& name = book->nameAt(i);
                // The name is copied for the call below because `name` refers into the workbook's
                // own list, which the deletion changes.
                if (HasPrefix(name.name) && name.definition == stale)
                    book->deleteName(QString(name.name));
            });
}

bool AssignVariablesFromCells(sheet::Workbook& environ, sheet::Workbook& estimate,
                              const std::vector<sheet::Workbook*>& all, std::size_t slot)
{
    const auto& e = startup::G().Estimates;
    // A copy, not a reference, as the scans below write into the same array. The estimate is
    // scanned second, so its cell wins when both workbooks write to one variable.
    const auto before = e.EstimateVariableValues[slot];
    ScanWriteNames(environ, all, slot);
    ScanWriteNames(estimate, all, slot);
    return VariablesChanged(before, slot);
}

bool AssignVariablesFromBook(sheet::Workbook& book, const std::vector<sheet::Workbook*>& all, std::size_t slot)
{
    const auto before = startup::G().Estimates.EstimateVariableValues[slot];
    ScanWriteNames(book, all, slot);
    return VariablesChanged(before, slot);
}

VariableCheck CheckVariableRows(std::vector<VariableRow> rows)
{
    VariableCheck check;
    const QString prefix = VariablePrefix();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        VariableRow& row = rows[i];
        row.name = row.name.trimmed();
        row.value = row.value.trimmed();
        // A row without a name is an empty slot, not an error; its value is cleared so that none
        // is stored without a name.
        if (row.name.isEmpty()) {
            row.value.clear();
            continue;
        }
        row.name.replace(QLatin1Char(' '), QLatin1Char('_'));
        // A prefix typed in another case is replaced by the exact one instead of being added
        // twice. With the prefix "ABC_", both "abc_rate" and "rate" become "ABC_rate".
        row.name = HasPrefix(row.name) ? prefix + row.name.mid(PrefixLength).trimmed() : prefix + row.name;
        bool refused = row.name.size() > MaxNameLength || row.value.size() > MaxValueLength;
        if (!refused) {
            if (row.value.isEmpty())
                row.value = QStringLiteral("0");
            // Point and comma both count as the decimal separator: with "," in use, "1.5" becomes
            // "1,5". Thousands marks do not pass, since "1,234.5" ends up with two separators and
            // no longer reads as a number.
            QString local = row.value;
            local.replace(QLatin1Char('.'), SystemSeparator().at(0));
            local.replace(QLatin1Char(','), SystemSeparator().at(0));
            if (ReadsAsNumber(local))
                row.value = local;
            else
                refused = !(row.value.size() >= 2 && row.value.startsWith(QLatin1Char('"')) &&
                            row.value.endsWith(QLatin1Char('"')));
        }
        if (refused) {
            // The check ends at the first refused row, so the rows after it are returned as they
            // came in, neither trimmed nor prefixed. The result is fit for storing only when
            // `failedRow` is -1.
            check.failedRow = int(i);
            check.message = RefusalText(row);
            break;
        }
    }
    check.rows = std::move(rows);
    return check;
}

bool StoreVariableRows(const std::vector<VariableRow>& rows, std::size_t slot)
{
    auto& e = startup::G().Estimates;
    bool changed = false;
    for (int v = 0; v < startup::EstimateVariableCount; ++v) {
        // Table entries past the end of `rows` are overwritten with empty ones, so a shorter list
        // removes variables rather than leaving old ones behind.
        const VariableRow row = std::size_t(v) < rows.size() ? rows[std::size_t(v)] : VariableRow{};
        QString& name = e.EstimateVariableNames[slot][std::size_t(v)];
        QString& value = e.EstimateVariableValues[slot][std::size_t(v)];
        // The comparison ignores case, so a change of case alone is stored without being reported.
        // The new name and value are not trimmed here; CheckVariableRows has done that.
        if (name.trimmed().compare(row.name, Qt::CaseInsensitive) != 0 ||
            value.trimmed().compare(row.value, Qt::CaseInsensitive) != 0)
            changed = true;
        name = row.name;
        value = row.value;
    }
    return changed;
}

void WriteVariableInEnv(EnvironmentWindow& window, sheet::Workbook& estimate,
                        const std::function<void(QDialog&)>& runModal)
{
    startup::EstimateWindowBase& base = window.Base();
    if (window.EnvironOptions().EnvironIsLocked) {
        ui::MsgBox(Text(7495), ui::vbExclamation);
        base.GiveFocusTOActiveControl();
        return;
    }
    sheet::Workbook& book = window.EnvironWorkbook();
    const int number = book.currentSheet();
    if (!IsStructureSheet(number)) {
        ui::Beep();
        base.GiveFocusTOActiveControl();
        return;
    }
    const sheet::Sheet& s = book.current();
    // Without a single selected cell the command ends silently, with no dialog and no beep.
    if (const std::optional<sheet::CellRef> at = sheetcommands::SingleSelectedCell(s))
        sheetcommands::BindCellToVariable(
            QString(), s, *at, book, estimate, [&base] { base.SetNeedToSave(); }, runModal);
}

void SetNamesFromBordereau(sheet::Workbook& estimate, sheet::Workbook& environ)
{
    static constexpr std::array<std::pair<int, int>, 3> totals{{{9, 1273}, {6, 1272}, {27, 1693}}};
    const QString notAvailable = Quoted(QStringLiteral("#N/A"));
    // Recalculated first so that the totals read below are current; a failure is dropped and the
    // totals are read as they stand.
    VariableStep([&] { estimate.recalc(); });
    for (const auto& [col, entry] : totals) {
        QString definition = notAvailable;
        // The definition starts as "#N/A" and is replaced only by a non-zero total, so a read that
        // throws leaves it in place.
        VariableStep([&] {
            const double total = estimate.sheet(1).number(3, col);
            if (total != 0)
                definition = QString::number(total, 'g', 15);
        });
        try {
            environ.defineName(Text(entry), definition);
        } catch (const std::exception&) {
            // If the workbook refuses the number, the name is still defined as "#N/A", so it does
            // not keep the total of an earlier run.
            VariableStep([&] { environ.defineName(Text(entry), notAvailable); });
        }
    }
    VariableStep([&] { environ.recalc(); });
}

void EpasteNameMnu_Click(EnvironmentWindow& window, sheet::Workbook& estimate,
                         const std::function<void(QDialog&)>& runModal)
{
    startup::EstimateWindowBase& base = window.Base();
    base.SetNeedToSave();
    window.NeedAnEnvironRefresh(true);
    sheet::Workbook& book = window.EnvironWorkbook();
    const int number = book.currentSheet();
    // The sheets from LabourSheet to LastReservedSheet take no pasted names; the beep is the only
    // sign to the user.
    if (number >= LabourSheet && number <= LastReservedSheet) {
        ui::Beep();
        base.GiveFocusTOActiveControl();
        return;
    }
    const sheet::CellRef at = book.current().activeCell();
    if (!book.current().canEdit(at.row, at.col)) {
        ui::MsgBox(Text(1369), ui::vbExclamation);
        base.GiveFocusTOActiveControl();
        return;
    }
    startup::Globals& g = startup::G();
    // Both are shared globals, cleared so that the dialog does not start from what an earlier one
    // left in them.
    g.DialogParam4.clear();
    g.DialogParam5.clear();
    sheetcommands::PasteName dialog(book, estimate, [&base] { base.SetNeedToSave(); });
    runModal(dialog);
}

} // namespace environment

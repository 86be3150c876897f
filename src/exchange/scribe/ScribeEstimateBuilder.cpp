// The new estimate built from a reviewed quantity workbook: its coded rows
// make the task tree, its rows marked "M" the minute lines of their task.
#include "exchange/scribe/EvolState.h"

#include "database/EstimateDatabase.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatefile/EstimateSave.h"
#include "exchange/scribe/DisplayScribe.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/ViewState.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>

#include <array>
#include <optional>
#include <vector>

namespace scribe {

namespace {

using startup::Text;

// The first two task rows get these fixed keys, and WriteTaskRecord looks them up to overwrite the
// records already in the new file.
const QString BuilderRootKey = QStringLiteral("0100000000000000");
const QString BuilderSecondKey = QStringLiteral("0101000000000000");
// "Z" is not a hexadecimal digit, so KeyOfParts can never produce this key for a task.
const QString BuilderHatKey = QStringLiteral("ZZZZZZZZZZZZZZZZ");
constexpr int BuilderLevelCol = 1;
constexpr int BuilderReferenceCol = 2;
constexpr int BuilderLabelCol = 3;
constexpr int BuilderUnitCol = 4;
constexpr int BuilderQuantityCol = 5;
// Counted after PrepareReviewedWorkbook has deleted the review's level columns.
constexpr int BuilderMinuteMarkCol = 11;
// Highest value of one key part. NextTaskKey refuses to go past it, so a parent can have at most
// 254 direct sub-tasks.
constexpr int BuilderLastKeyPart = 0xFE;
constexpr int BuilderKeepHatBit = 0x1000; // FourthEnvirWord: the hat minute's lines stay
constexpr int StatusFirstRow = 3;
constexpr int StatusRows = 8;
constexpr int HeaderLineSize = 210;
// WPRIsAnOption of a task row.
constexpr int NotAnOption = 0;
constexpr int FirstOption = 1;
constexpr int NextOption = 3;

// A refused row: its message has been shown.
struct RowRefused {};

// The level code of a task row: its level (0 for the estimate's own row) and
// whether it is an option.
struct TaskCode {
    int level = 0;
    bool option = false;
};

// What the build keeps of the task row before the current one.
struct PreviousTask {
    int count = 0; // task rows made so far
    int level = 0;
    bool option = false;
    int groupLevel = 0; // the level of the option group it belongs to
    // One counter per level, with the root at index 0. Written as two hexadecimal digits each,
    // they form the 16-character key.
    std::array<int, 8> keyParts{1, 0, 0, 0, 0, 0, 0, 0};
    // Starting with the root's key means that minute rows met before any task row are assigned to
    // the root.
    QString key = BuilderRootKey;
};

// Shows the message and unwinds to the handler in BuildEstimateFromScribe, which rolls everything
// back. Since it never returns, callers can go on as if the tested condition did not hold.
[[noreturn]] void RefuseRow(const QString& message)
{
    ui::MsgBox(message, ui::vbCritical);
    throw RowRefused{};
}

QString AtRow(int row)
{
    return startup::Space + QString::number(row) + QLatin1Char('.');
}

// Trimming and upper-casing make " o2" and "O2" the same code. A blank result marks a row that
// continues the task above it.
QString LevelCode(const sheet::Sheet& rows, int row)
{
    return rows.text(row, BuilderLevelCol).trimmed().toUpper();
}

// The code of a task row, or nothing for a blank code; a code the build does
// not know is refused.
std::optional<TaskCode> ClassifyCode(const QString& code, int row, bool firstRow, bool& rootSeen)
{
    if (code.isEmpty())
        return std::nullopt;
    // The root code is accepted once, and only on the first row that is not a minute row. The
    // repeat is tested first so that it gets its own message.
    if (code == QLatin1String("0")) {
        if (rootSeen)
            RefuseRow(Text(2168) + QLatin1Char('\r') + Text(1571) + AtRow(row));
        if (!firstRow)
            RefuseRow(Text(4093) + QLatin1Char('\r') + Text(1570) + AtRow(row));
        rootSeen = true;
        return TaskCode{};
    }
    if (code == QLatin1String("O0"))
        RefuseRow(Text(6505) + QLatin1Char('\r') + Text(1572) + AtRow(row));
    const bool option = code.startsWith(QLatin1Char('O'));
    // "3" gives level 3, and "O3" gives level 3 as an option. "O" alone leaves an empty digit and
    // "12" leaves two, so both are refused.
    const QStringView digit = QStringView(code).mid(option ? 1 : 0);
    // The limit of 7 follows from the key: eight parts, of which the first belongs to the root.
    if (digit.size() != 1 || digit.at(0) < QLatin1Char('1') || digit.at(0) > QLatin1Char('7'))
        RefuseRow(Text(4050) + startup::Space + code + startup::Space + Text(776) + AtRow(row));
    return TaskCode{digit.at(0).digitValue(), option};
}

QString KeyOfParts(const std::array<int, 8>& parts)
{
    QString key;
    // Part 10 becomes "0a", then "0A" after the upper-casing. The fixed width of two digits makes
    // the text order of the keys the order of the task tree, on which AddLeafMinutes relies.
    for (const int part : parts)
        key += QStringLiteral("%1").arg(part, 2, 16, QLatin1Char('0'));
    return key.toUpper();
}

// The key of the next task row: the first two rows are the root and its first
// task, the others follow the row before at their level.
QString NextTaskKey(PreviousTask& previous, const TaskCode& code, int row)
{
    if (previous.count == 0)
        return BuilderRootKey;
    std::array<int, 8>& parts = previous.keyParts;
    // The second task row is the root's first task whatever its code, so the counters are set here
    // to match its fixed key.
    if (previous.count == 1) {
        parts = {1, 1, 0, 0, 0, 0, 0, 0};
        return BuilderSecondKey;
    }
    // A row may go down one level at a time but come back up by any number: after level 2, level 3
    // is accepted and level 4 refused.
    if (code.level > previous.level + 1)
        RefuseRow(Text(6558) + AtRow(row));
    const std::size_t level = std::size_t(code.level);
    if (parts[level] >= BuilderLastKeyPart)
        RefuseRow(Text(6563) + QLatin1Char('\r') + Text(2528) + AtRow(row));
    // Counting up at the row's level and clearing the deeper ones gives the next sibling. After
    // 0101000000000000, a level 2 row gets 0101010000000000, and a level 1 row after that gets
    // 0102000000000000.
    ++parts[level];
    for (std::size_t after = level + 1; after < parts.size(); ++after)
        parts[after] = 0;
    return KeyOfParts(parts);
}

// WPRIsAnOption of a task row after the option rules; a row that breaks them is refused.
int OptionKind(PreviousTask& previous, const TaskCode& code, double quantity, int row)
{
    // Only the task row just before matters, so an ordinary row ends an option group.
    const bool afterOption = previous.count > 0 && previous.option;
    // The first option opens the group and must have no quantity. For example "O2" with quantity 0
    // returns 1, a following "O2" returns 3, and a plain "3" after that is refused because it lies
    // below the group's level 2.
    if (code.option && !afterOption) {
        if (quantity != 0)
            RefuseRow(Text(6539) + QStringLiteral("\r\r") + Text(2528) + AtRow(row));
        previous.groupLevel = code.level;
        return FirstOption;
    }
    if (code.option)
        return NextOption;
    if (afterOption && code.level > previous.groupLevel)
        RefuseRow(Text(6538) + QStringLiteral("\r\r") + Text(2528) + AtRow(row));
    return NotAnOption;
}

// A quantity read the same whatever the decimal separator written in the cell.
double CellQuantity(const sheet::Sheet& sheet, int row)
{
    const sheet::Value value = sheet.value(row, BuilderQuantityCol);
    if (value.isNumber())
        return sheet.number(row, BuilderQuantityCol);
    // "2,5" and "2.5" both give 2.5. Text that does not form a number, an empty cell included,
    // gives 0.
    QString text = sheet.text(row, BuilderQuantityCol).trimmed();
    return text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// Italics, bold and underline of the description cell, in positions 5 to 7 of the line's free field.
QString FontMarks(const sheet::Sheet& sheet, int row)
{
    // The indexes count from 0, so a bold description puts its "X" at index 5, the sixth position.
    const sheet::Font& font = sheet.format(row, BuilderLabelCol).font;
    QString field(10, QLatin1Char(' '));
    if (font.italic)
        field[4] = QLatin1Char('X');
    if (font.bold)
        field[5] = QLatin1Char('X');
    if (font.underline)
        field[6] = QLatin1Char('X');
    return field;
}

// A long description in pieces of at most 250 characters, cut at a blank between
// positions 125 and 249 when there is one; what follows a cut is kept up to 255 characters.
QStringList DescriptionPieces(QString text)
{
    QStringList pieces;
    for (;;) {
        if (text.size() < 251) {
            pieces << text;
            return pieces;
        }
        // The search runs backwards from index 248, so the piece is as long as a blank allows.
        // With the last such blank at index 200, the piece has 200 characters and the next one
        // starts after the blank. With no blank from index 124 on, the text is cut hard at 250.
        const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), 248);
        const qsizetype cut = blank >= 124 ? blank : 250;
        pieces << text.left(cut);
        text = text.mid(cut).trimmed().left(255);
    }
}

QString Unquoted(const QString& text)
{
    return startup::ReplaceQuotesWithApostrophes(text);
}

// Where the new estimate goes, asked until an existing file there could be
// replaced; nothing when the user gives up or the path is refused (after its message).
std::optional<QString> ChooseNewEstimatePath(const QString& workbookPath)
{
    // Each turn ends in a usable path, in giving up, or in a message and a new question.
    for (;;) {
        ui::FileDialogRequest request;
        request.title = Text(5056);
        request.filter = Text(2865);
        request.defaultSuffix = QStringLiteral("DEV");
        request.folder = startup::GetLocalEstimatesFolder();
        // Without a folder for local estimates, the workbook's own folder and name are proposed:
        // "plan.QSB" loses its last three characters and becomes "plan.DEV".
        if (request.folder.isEmpty()) {
            request.folder = startup::GetFolderPart(workbookPath);
            request.fileName = startup::GetFileNamePart(workbookPath).chopped(3) + QStringLiteral("DEV");
        }
        QString target = ui::GetSaveFileName(request).trimmed();
        if (target.isEmpty() || !startup::ValidateFilePath(target, QStringLiteral(".DEV")))
            return std::nullopt;
        if (!QFileInfo::exists(target))
            return target;
        // The order matters, because the last test deletes the file: it is reached only when the
        // file is neither open as an estimate nor locked. A failed deletion leads back to the
        // question.
        if (!estimatefile::IsOpenEstimateFile(target) && !startup::IsFileLocked(target) && QFile::remove(target))
            return target;
        ui::MsgBox(Text(4156) + QLatin1Char('\r') + Text(2235), ui::vbExclamation);
    }
}

// True when the active estimate keeps its hat minute's lines.
bool KeepsHatMinute()
{
    // With no active estimate window, or one of another type, the cast gives null and the answer
    // is false.
    auto* window = dynamic_cast<estimatefile::EstimateFileWindow*>(startup::ActiveEstimateWindow());
    return window && (window->WindowOptions().FourthEnvirWord & BuilderKeepHatBit);
}

// The tasks without sub-tasks get a header line 0 and an empty line 1; a
// parent's quantity is brought to the option rules.
void AddLeafMinutes(const dao::Database& database)
{
    if (KeepsHatMinute())
        database.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex <> ?"), {BuilderHatKey});
    else
        database.Execute(QStringLiteral("DELETE FROM Minute"));
    struct Task {
        QString key;
        int option;
        double quantity;
        QString label;
        QString firstLine;
    };
    // All tasks are read and the recordset closed before the loop below updates the same table.
    std::vector<Task> tasks;
    dao::Recordset read = database.OpenRecordset(
        QStringLiteral("SELECT WPRIndex, WPRIsAnOption, WPRQuantity, WPRLabel, WPRThirdLines FROM WordProc "
                       "ORDER BY WPRIndex, WPRPosOnScreen"),
        {}, dao::dbOpenSnapshot);
    for (; !read.EOF_(); read.MoveNext())
        tasks.push_back({read(0).Value().toString(), read(1).Value().toInt(), read(2).Value().toDouble(),
                         read(3).Value().toString(),
                         read(4).Value().toString().section(QStringLiteral("\r\n"), 0, 0)});
    read.Close();
    const QString insertLine =
        QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, Supplier, Reference, "
                       "Familly, UserDefinedField, DatabaseSource, FreeField, IndexForWholeMinute) "
                       "VALUES (?, ?, ?, '', '', '', '', '', '', '', '', 0)");
    // The index is unsigned, so it is tested before it is decreased; the loop visits the last task
    // first and stops after index 0.
    for (std::size_t t = tasks.size(); t-- > 0;) {
        const Task& task = tasks[t];
        // In key order a task's first sub-task comes directly after it, so comparing depths with
        // the next task is enough to recognize a parent.
        const bool parent = t + 1 < tasks.size() &&
                            startup::GetTaskIndexDepth(tasks[t + 1].key) > startup::GetTaskIndexDepth(task.key);
        double quantity = task.quantity;
        if (parent) {
            // A parent that opens an option group gets 0. Any other parent keeps a positive
            // quantity, while 0 or less becomes 1.
            quantity = task.option == FirstOption ? 0.0 : quantity <= 0 ? 1.0 : quantity;
            database.Execute(QStringLiteral("UPDATE WordProc SET WPRQuantity = ? WHERE WPRIndex = ?"),
                             {quantity, task.key});
            continue;
        }
        // The label and " - " count towards the 210 characters: a label of 12 characters makes a
        // prefix of 15 and leaves 195 for the text. The final cut holds the limit whatever the
        // shortening returns.
        const QString prefix = task.label + QStringLiteral(" - ");
        const QString header =
            (prefix + startup::ShortenTextAtWord(task.firstLine, HeaderLineSize - int(prefix.size())))
                .left(HeaderLineSize);
        database.Execute(insertLine, {task.key, 0, Unquoted(header)});
        // WriteMinuteLine finds this empty line and overwrites it when the task has minute rows of
        // its own; otherwise it stays as it is.
        database.Execute(insertLine, {task.key, 1, QString()});
        if (task.option == FirstOption)
            quantity = 0;
        // WriteTaskRecord set WPRIsAMinute to 0 for every task; here the ones without sub-tasks
        // are marked.
        database.Execute(QStringLiteral("UPDATE WordProc SET WPRIsAMinute = -1, WPRQuantity = ? WHERE WPRIndex = ?"),
                         {quantity, task.key});
    }
}

// One minute line of a minute row's description piece, written over the
// line of that number when there is one.
void WriteMinuteLine(dao::Recordset& lines, const QString& key, int line, const QString& description,
                     const sheet::Sheet& rows, int row, bool first)
{
    lines.Seek(QStringLiteral("="), {key, line});
    if (lines.NoMatch())
        lines.AddNew();
    else
        lines.Edit();
    lines("TaskIndex").setValue(key);
    lines("LineNumber").setValue(line);
    lines("IndexForWholeMinute").setValue(0);
    lines("Description").setValue(description);
    // Unit, reference and quantity go on the first piece alone. Repeating them on the continuation
    // lines would count the same quantity several times.
    lines("Unit").setValue(first ? Unquoted(rows.text(row, BuilderUnitCol).left(10)) : QString());
    lines("Reference").setValue(first ? Unquoted(rows.text(row, BuilderReferenceCol).left(50)) : QString());
    lines("Quantity").setValue(first ? CellQuantity(rows, row) : 0.0);
    for (const char* empty : {"TimeUnit", "Supplier", "Familly", "UserDefinedField", "DatabaseSource"})
        lines(QLatin1String(empty)).setValue(QString());
    for (const char* zero : {"PricePerUnit", "LocalDouble", "SupplyKind", "PriceOff", "TotalSupply", "TimePerUnit",
                             "TimeKind", "TotalTime", "TotalAmountForTime", "TotalCost", "ArticleDate", "AlterDate",
                             "LineSellingPrice", "FreeDouble1", "FreeDouble2"})
        lines(QLatin1String(zero)).setValue(0);
    // Coefficients start at 1, the neutral factor, unlike the amounts above.
    for (const char* one : {"CoeffOnPrice", "CoeffOnTime", "KSPForSupply", "KSPForTime"})
        lines(QLatin1String(one)).setValue(1);
    // The font marks come from the row's cell, so all pieces of one description carry the same
    // ones.
    lines("FreeField").setValue(FontMarks(rows, row));
    lines.Update();
}

// The minute rows become lines of their task from line 1, once a row of the
// task with a level code has turned the writing on.
void WriteMinuteRows(const dao::Database& database, const sheet::Sheet& rows, const std::vector<QString>& taskOfRow)
{
    // Seek and setIndex need a table-type recordset.
    dao::Recordset lines = database.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    QString previousKey;
    int line = 1;
    bool writing = false;
    for (int row = 1; row < int(taskOfRow.size()); ++row) {
        const QString& key = taskOfRow[std::size_t(row)];
        // An empty key means the row was not a minute row.
        if (key.isEmpty())
            continue;
        // Minute rows of one task follow each other, because the key changes only at a task row.
        // Line numbers can therefore restart at 1 with each new key.
        if (key != previousKey) {
            previousKey = key;
            line = 1;
            writing = false;
        }
        writing = writing || !LevelCode(rows, row).isEmpty();
        if (!writing)
            continue;
        const QStringList pieces = DescriptionPieces(Unquoted(rows.text(row, BuilderLabelCol)));
        // The line number runs on across pieces and rows, so a description in three pieces uses
        // three numbers.
        for (qsizetype p = 0; p < pieces.size(); ++p)
            WriteMinuteLine(lines, key, line++, pieces[p], rows, row, p == 0);
    }
    lines.Close();
}

} // namespace

void EvolState::ShowTaskRows(int row)
{
    const sheet::Sheet& rows = F1Book1[1]->workbook().sheet(1);
    sheet::Sheet& status = F1Book1[0]->sheet();
    // Only the rows under the headings are cleared, and only their contents, so formats stay.
    status.clear({StatusFirstRow, 1, StatusFirstRow + StatusRows - 1, 4}, sheet::ClearKind::Contents);
    for (int shown = 0; shown < StatusRows && row + shown <= rows.lastRow(); ++shown) {
        // The next level code ends the task. The first row is exempt, as it carries the task's own
        // code.
        if (shown > 0 && !LevelCode(rows, row + shown).isEmpty())
            break;
        // The level column is left out: columns 2 to 5 of the workbook fill columns 1 to 4 of the
        // status sheet.
        for (int col = 1; col <= 4; ++col)
            status.setText(StatusFirstRow + shown, col, rows.text(row + shown, col + 1));
    }
}

void EvolState::WriteTaskRecord(int row, const QString& key, int position, int option)
{
    const sheet::Sheet& rows = F1Book1[1]->workbook().sheet(1);
    const bool chinese = startup::G().ChineseLanguage;
    // The first two rows take over the two tasks the new file holds.
    if (position < 2)
        taskRecords_.Seek(QStringLiteral("="), {key});
    // NoMatch is asked only after a Seek. If the expected record is not there, the row is added
    // like the later ones.
    if (position < 2 && !taskRecords_.NoMatch())
        taskRecords_.Edit();
    else
        taskRecords_.AddNew();
    taskRecords_("WPRIndex").setValue(key);
    taskRecords_("WPRPosOnScreen").setValue(position);
    taskRecords_("WPRLabel").setValue(rows.text(row, BuilderReferenceCol).trimmed().left(chinese ? 7 : 15));
    taskRecords_("WPRUnit").setValue(rows.text(row, BuilderUnitCol).trimmed().left(chinese ? 5 : 10));
    taskRecords_("WPRQuantity").setValue(CellQuantity(rows, row));
    for (const char* zero : {"WPRPricePerUnit", "WPRTotalPrice", "WPRCoeff", "WPRIsAMinute", "WPRByTotal",
                             "WPRForcedMode", "WPRWholeMinuteIndex"})
        taskRecords_(QLatin1String(zero)).setValue(0);
    for (const char* null : {"WPRForcedPricePerUnit", "WPRForcedTotalPrice", "WPRForcedCoeff"})
        taskRecords_(QLatin1String(null)).setValue(QVariant());
    taskRecords_("WPRIsAnOption").setValue(option);
    // This writes into the record being edited, so it has to stand between AddNew or Edit and
    // Update.
    BuildTaskDescriptionMemo(row);
    taskRecords_.Update();
}

// Asks for the target, creates the empty file and fills it inside one transaction: first the task
// records row by row, then the minutes, then the two options naming the source. Every way out
// before the commit goes through `cancel`, which rolls back and answers canceled.
void EvolState::BuildEstimateFromScribe()
{
    startup::Globals& g = startup::G();
    stopRequested_ = false;
    // From here until the end or `cancel`, reject() asks for a stop and does not close the window.
    building_ = true;
    const QString workbookPath = g.DialogReply;
    // It can be called before the recordset is open or the transaction begun, so each clean-up
    // step goes through its own ErrorNumberOf call and the window is closed last.
    const auto cancel = [&](dao::Database* database) {
        building_ = false;
        ui::SetMousePointer(ui::MousePointer::Default);
        dao::ErrorNumberOf([&] { taskRecords_.Close(); });
        if (database) {
            dao::ErrorNumberOf([&] { g.TheWorkspace.Rollback(); });
            dao::ErrorNumberOf([&] { database->Close(); });
        }
        CloseAsCanceled();
    };

    const std::optional<QString> target = ChooseNewEstimatePath(workbookPath);
    if (!target)
        return cancel(nullptr);

    // The empty estimate.
    Frame1->show();
    Label1->setText(Text(1859));
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    dao::Database database;
    try {
        database::CreateEstimateDatabase(*target, true, false, false);
        Label1->setText(Text(5191));
        ui::WaitSeconds(1);
        database = g.TheWorkspace.OpenDatabase(*target, true);
        g.TheWorkspace.BeginTrans();
        taskRecords_ = database.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        taskRecords_.setIndex(QStringLiteral("MasterIndex"));
    } catch (const std::exception&) {
        ui::MsgBox(Text(3412) + QLatin1Char('\r') + Text(6671), ui::vbCritical);
        return cancel(&database);
    }

    const sheet::Sheet& rows = F1Book1[1]->workbook().sheet(1);
    const int lastRow = rows.lastRow();
    const bool quantityWorkbook = workbookPath.endsWith(QLatin1String(".QSB"), Qt::CaseInsensitive);
    const auto isMinuteRow = [&](int row) {
        return quantityWorkbook && rows.text(row, BuilderMinuteMarkCol).trimmed() == QLatin1String("M");
    };
    // A workbook without any level 1 row is turned down here, before a single record is written.
    bool anyLevelOne = false;
    for (int row = 1; row <= lastRow && !anyLevelOne; ++row)
        anyLevelOne = rows.text(row, BuilderLevelCol) == QLatin1String("1");
    if (!anyLevelOne) {
        ui::MsgBox(Text(6506), ui::vbCritical);
        return cancel(&database);
    }

    // Indexed by the sheet's row number, which starts at 1, so entry 0 stays unused.
    std::vector<QString> taskOfRow(std::size_t(lastRow) + 1); // the task key of each minute row
    PreviousTask previous;
    bool rootSeen = false;
    bool firstRow = true;
    try {
        for (int row = 1; row <= lastRow; ++row) {
            if (isMinuteRow(row)) {
                // A minute row belongs to the last task row above it. It is only noted here, as
                // the minute lines can be written only after AddLeafMinutes has emptied and
                // refilled the table.
                taskOfRow[std::size_t(row)] = previous.key;
                continue;
            }
            // The loop runs on the interface thread, so a click on the stop button or the close
            // box can set stopRequested_ only while events are processed here.
            QCoreApplication::processEvents();
            if (stopRequested_)
                return cancel(&database);
            Label1->setText(Text(6393) + startup::Space + QString::number(row) + QLatin1Char('/') +
                            QString::number(lastRow));
            std::optional<TaskCode> code = ClassifyCode(LevelCode(rows, row), row, firstRow, rootSeen);
            // Cleared even when the code is blank, so a "0" further down is refused although no
            // task has been made yet.
            firstRow = false;
            if (!code)
                continue;
            ShowTaskRows(row);
            // Matches the fixed second key, so the level rules see level 1. After codes "0" and
            // "3", the next row may go no deeper than level 2.
            if (previous.count == 1)
                code->level = 1;
            const QString key = NextTaskKey(previous, *code, row);
            const int option = OptionKind(previous, *code, CellQuantity(rows, row), row);
            WriteTaskRecord(row, key, previous.count, option);
            // The state moves on only after the record is written, since NextTaskKey and
            // OptionKind need the row before. The first task row counts as level 0 whatever its
            // code, because it holds the root key.
            previous.key = key;
            previous.level = previous.count == 0 ? 0 : code->level;
            previous.option = code->option;
            ++previous.count;
        }
        Label1->setText(Text(1857));
        taskRecords_.Close();

        // The order is fixed: AddLeafMinutes deletes existing minute lines, so the workbook's own
        // lines have to come after it.
        AddLeafMinutes(database);
        if (quantityWorkbook)
            WriteMinuteRows(database, rows, taskOfRow);

        const QFileInfo workbookFile(workbookPath);
        // "plan.QSB" is recorded as "planDET.TXT": the four characters of the extension go and the
        // new ending is added.
        estimatefile::WriteEstimateTextOption(database, QStringLiteral("SCRIBE_FileName"),
                                              workbookFile.fileName().chopped(4) + QStringLiteral("DET.TXT"));
        estimatefile::WriteEstimateTextOption(database, QStringLiteral("SCRIBE_PathName"),
                                              workbookFile.absolutePath() + QLatin1Char('/'));
        g.TheWorkspace.CommitTrans();
        // RowRefused is not a std::exception and has its own handler, so the message already shown
        // for the row is not followed by a second, general one.
        database.Close();
    } catch (const RowRefused&) {
        return cancel(&database);
    } catch (const std::exception&) {
        ui::MsgBox(Text(3412) + QLatin1Char('\r') + Text(6671), ui::vbCritical);
        return cancel(&database);
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    building_ = false;
    // The caller gets the new estimate's path in the global that first held the scribe file's.
    g.DialogReply = *target;
    accept();
}

} // namespace scribe

// The new estimate built from a prepared scribe workbook: one task per heading
// row, its depth from the row's level, and one minute line (or more for a long
// label) per item row that is not left out of the import.
#include "exchange/scribe/EvolState.h"

#include "database/EstimateDatabase.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateOptions.h"
#include "exchange/scribe/DisplayScribe.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace scribe {

namespace {

using startup::Text;

const QString BuilderRootKey = QStringLiteral("0100000000000000");
constexpr int BuilderLevelCol = 1;
constexpr int BuilderReferenceCol = 2;
constexpr int BuilderLabelCol = 3;
constexpr int BuilderUnitCol = 4;
constexpr int BuilderQuantityCol = 5;
constexpr int BuilderExcludedCol = 11;
constexpr int BuilderMaxDepth = 7; // a key has eight levels, the root's one of them
constexpr int BuilderLastKeyPart = 0xFE;
constexpr int StatusFirstRow = 3;
constexpr int StatusRows = 8;
constexpr int HeaderLineSize = 210;

// One task of the new estimate as the rows give it.
struct BuiltTask {
    QString key;
    int depth = 1;
    QString label;
    QString thirdLines;
};

// One minute line of an item row, before it is cut into description pieces.
struct ItemLine {
    int task = 0; // index into the built tasks
    QString reference;
    QString description;
    QString unit;
    double quantity = 0;
    QString freeField;
};

// The key of a task at `depth` after the task keys counted so far; nothing
// when a 255th task would go under one parent.
std::optional<QString> NextTaskKey(std::array<int, 8>& parts, int depth)
{
    if (parts[std::size_t(depth)] >= BuilderLastKeyPart)
        return std::nullopt;
    ++parts[std::size_t(depth)];
    for (std::size_t level = std::size_t(depth) + 1; level < parts.size(); ++level)
        parts[level] = 0;
    QString key;
    for (std::size_t level = 0; level < parts.size(); ++level)
        key += QStringLiteral("%1").arg(level <= std::size_t(depth) ? parts[level] : 0, 2, 16, QLatin1Char('0'));
    return key.toUpper();
}

// A quantity read the same whatever the decimal separator written in the cell.
double CellQuantity(const sheet::Sheet& sheet, int row)
{
    const sheet::Value value = sheet.value(row, BuilderQuantityCol);
    if (value.isNumber())
        return sheet.number(row, BuilderQuantityCol);
    QString text = sheet.text(row, BuilderQuantityCol).trimmed();
    return text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// Italics, bold and underline of the label cell, in positions 5 to 7 of the line's free field.
QString FontMarks(const sheet::Sheet& sheet, int row)
{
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

// A long label in pieces of at most 250 characters, cut at a blank between
// positions 125 and 249 when there is one; what follows a cut is kept up to 255 characters.
QStringList DescriptionPieces(QString text)
{
    QStringList pieces;
    for (;;) {
        if (text.size() < 251) {
            pieces << text;
            return pieces;
        }
        const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), 248);
        if (blank >= 124) {
            pieces << text.left(blank);
            text = text.mid(blank).trimmed().left(255);
        } else {
            pieces << text.left(250);
            text = text.mid(250).trimmed().left(255);
        }
    }
}

QString Unquoted(const QString& text)
{
    return startup::ReplaceQuotesWithApostrophes(text);
}

// Where the new estimate goes, asked until an existing file there could be
// replaced; nothing when the user gives up.
std::optional<QString> ChooseNewEstimatePath(const QString& workbookPath)
{
    for (;;) {
        ui::FileDialogRequest request;
        request.title = Text(5056);
        request.filter = Text(2865);
        request.defaultSuffix = QStringLiteral("DEV");
        request.folder = startup::GetLocalEstimatesFolder();
        if (request.folder.isEmpty()) {
            request.folder = startup::GetFolderPart(workbookPath);
            request.fileName = startup::GetFileNamePart(workbookPath).chopped(3) + QStringLiteral("DEV");
        }
        QString target = ui::GetSaveFileName(request).trimmed();
        if (target.isEmpty() || !startup::ValidateFilePath(target, QStringLiteral(".DEV")))
            return std::nullopt;
        if (!QFileInfo::exists(target))
            return target;
        if (!estimatefile::IsOpenEstimateFile(target) && !startup::IsFileLocked(target) && QFile::remove(target))
            return target;
        ui::MsgBox(Text(4156) + QLatin1Char('\r') + Text(2235), ui::vbExclamation);
    }
}

// The tasks without sub-tasks get their minute: the header line 0, then the
// lines of their items from 1 (an empty line 1 when they have none).
void WriteMinutes(const dao::Database& database, const std::vector<BuiltTask>& tasks,
                  const std::vector<ItemLine>& items)
{
    const QString insertLine =
        QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Reference, Quantity, "
                       "TimeUnit, Supplier, Familly, UserDefinedField, DatabaseSource, FreeField, "
                       "IndexForWholeMinute) VALUES (?, ?, ?, ?, ?, ?, '', '', '', '', '', ?, 0)");
    const QString blankField(10, QLatin1Char(' '));
    std::vector<std::vector<const ItemLine*>> itemsOf(tasks.size());
    for (const ItemLine& item : items)
        itemsOf[std::size_t(item.task)].push_back(&item);
    for (std::size_t t = 0; t < tasks.size(); ++t) {
        const BuiltTask& task = tasks[t];
        const bool leaf = t + 1 == tasks.size() || tasks[t + 1].depth <= task.depth;
        if (leaf) {
            database.Execute(QStringLiteral("UPDATE WordProc SET WPRIsAMinute = -1 WHERE WPRIndex = ?"), {task.key});
            const QString prefix = task.label + QStringLiteral(" - ");
            const QString firstLine = task.thirdLines.section(QStringLiteral("\r\n"), 0, 0);
            const QString header =
                (prefix + startup::ShortenTextAtWord(firstLine, HeaderLineSize - int(prefix.size())))
                    .left(HeaderLineSize);
            database.Execute(insertLine, {task.key, 0, Unquoted(header), QString(), QString(), 0.0, blankField});
        }
        int line = 1;
        for (const ItemLine* item : itemsOf[t]) {
            const QStringList pieces = DescriptionPieces(item->description);
            for (qsizetype p = 0; p < pieces.size(); ++p)
                database.Execute(insertLine, {task.key, line++, pieces[p], p ? QString() : item->unit,
                                              p ? QString() : item->reference, p ? 0.0 : item->quantity,
                                              item->freeField});
        }
        if (leaf && line == 1)
            database.Execute(insertLine, {task.key, 1, QString(), QString(), QString(), 0.0, blankField});
    }
}

} // namespace

void EvolState::BuildEstimateFromScribe()
{
    startup::Globals& g = startup::G();
    stopRequested_ = false;
    building_ = true;
    const QString workbookPath = g.DialogReply;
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
        database.Execute(QStringLiteral("DELETE FROM Minute"));
        database.Execute(QStringLiteral("DELETE FROM WordProc WHERE WPRIndex <> ?"), {BuilderRootKey});
        taskRecords_ = database.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        taskRecords_.setIndex(QStringLiteral("MasterIndex"));
    } catch (const std::exception&) {
        ui::MsgBox(Text(3412) + QLatin1Char('\r') + Text(6671), ui::vbCritical);
        return cancel(&database);
    }

    const sheet::Sheet& rows = F1Book1[1]->workbook().sheet(1);
    sheet::Sheet& status = F1Book1[0]->sheet();
    const int lastRow = rows.lastRow();
    const int labelSize = g.ChineseLanguage ? 7 : 15;
    const int unitSize = g.ChineseLanguage ? 5 : 10;
    std::vector<BuiltTask> tasks;
    std::vector<ItemLine> items;
    std::array<int, 8> keyParts{1, 0, 0, 0, 0, 0, 0, 0};
    std::vector<int> openLevels; // the levels of the headings above the next one

    // Adds a task record; false when refused (the message shown).
    const auto addTask = [&](int row, int depth) {
        const std::optional<QString> key = NextTaskKey(keyParts, depth);
        if (!key) {
            ui::MsgBox(Text(6563) + QLatin1Char('\r') + Text(2528) + startup::Space + QString::number(row) +
                           QLatin1Char('.'),
                       ui::vbCritical);
            return false;
        }
        BuiltTask task{*key, depth, rows.text(row, BuilderReferenceCol).trimmed().left(labelSize), {}};
        taskRecords_.AddNew();
        taskRecords_("WPRIndex").setValue(task.key);
        taskRecords_("WPRPosOnScreen").setValue(int(tasks.size()) + 1);
        taskRecords_("WPRLabel").setValue(task.label);
        taskRecords_("WPRUnit").setValue(rows.text(row, BuilderUnitCol).trimmed().left(unitSize));
        const double quantity = CellQuantity(rows, row);
        taskRecords_("WPRQuantity").setValue(quantity > 0 ? quantity : 1.0);
        for (const char* zero : {"WPRPricePerUnit", "WPRTotalPrice", "WPRCoeff", "WPRIsAMinute", "WPRByTotal",
                                 "WPRForcedMode", "WPRIsAnOption", "WPRWholeMinuteIndex"})
            taskRecords_(QLatin1String(zero)).setValue(0);
        for (const char* null : {"WPRForcedPricePerUnit", "WPRForcedTotalPrice", "WPRForcedCoeff"})
            taskRecords_(QLatin1String(null)).setValue(QVariant());
        BuildTaskDescriptionMemo(row);
        task.thirdLines = taskRecords_("WPRThirdLines").Value().toString();
        taskRecords_.Update();
        tasks.push_back(task);
        return true;
    };

    try {
        for (int row = 1; row <= lastRow; ++row) {
            if (rows.text(row, BuilderExcludedCol).trimmed() == QLatin1String("M"))
                continue;
            QCoreApplication::processEvents();
            if (stopRequested_)
                return cancel(&database);
            Label1->setText(Text(6393) + startup::Space + QString::number(row) + QLatin1Char('/') +
                            QString::number(lastRow));
            const bool heading = !rows.text(row, BuilderLevelCol).trimmed().isEmpty();
            if (heading) {
                status.clear({StatusFirstRow, 1, StatusFirstRow + StatusRows - 1, 4}, sheet::ClearKind::Contents);
                for (int shown = 0; shown < StatusRows && row + shown <= lastRow; ++shown) {
                    if (shown > 0 && !rows.text(row + shown, BuilderLevelCol).trimmed().isEmpty())
                        break;
                    for (int col = 1; col <= 4; ++col)
                        status.setText(StatusFirstRow + shown, col, rows.text(row + shown, col + 1));
                }
                // A heading goes under the last heading of a lower level.
                const int level = int(rows.number(row, BuilderLevelCol));
                while (!openLevels.empty() && openLevels.back() >= level)
                    openLevels.pop_back();
                if (!addTask(row, std::min(int(openLevels.size()) + 1, BuilderMaxDepth)))
                    return cancel(&database);
                openLevels.push_back(level);
                continue;
            }
            if (tasks.empty() && !addTask(row, 1))
                return cancel(&database);
            items.push_back({int(tasks.size()) - 1, Unquoted(rows.text(row, BuilderReferenceCol).left(50)),
                             Unquoted(rows.text(row, BuilderLabelCol).trimmed()),
                             Unquoted(rows.text(row, BuilderUnitCol).left(10)), CellQuantity(rows, row),
                             FontMarks(rows, row)});
        }
        Label1->setText(Text(1857));
        if (tasks.empty() && !addTask(1, 1))
            return cancel(&database);

        WriteMinutes(database, tasks, items);

        const QFileInfo scribeFile(workbookPath);
        estimatefile::WriteEstimateTextOption(database, QStringLiteral("SCRIBE_FileName"),
                                              scribeFile.fileName().chopped(4) + QStringLiteral("DET.TXT"));
        estimatefile::WriteEstimateTextOption(database, QStringLiteral("SCRIBE_PathName"),
                                              scribeFile.absolutePath() + QLatin1Char('/'));
        taskRecords_.Close();
        g.TheWorkspace.CommitTrans();
        database.Close();
    } catch (const std::exception&) {
        ui::MsgBox(Text(3412) + QLatin1Char('\r') + Text(6671), ui::vbCritical);
        return cancel(&database);
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    building_ = false;
    g.DialogReply = *target;
    accept();
}

} // namespace scribe

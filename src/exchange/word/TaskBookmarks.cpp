/*
 * Links the tasks of the estimate to places in its Word document. A bookmark name is stored inside
 * the task's owner field, and reading or writing it seeks the task in the window's shared task
 * recordset, which moves that recordset's current record. To place the cursor, the current view
 * gives a task key, the key gives a bookmark, and in the minute view a table row may be added
 * before OfficeBridge is called. Heading fonts take a separate path: the deepest key on the task
 * sheet selects a set of sizes, which is applied to the seven heading styles.
 */
#include "exchange/word/TaskBookmarks.h"

#include "exchange/word/Docx.h"
#include "exchange/word/OfficeBridge.h"
#include "exchange/word/WordDocument.h"
#include "exchange/word/WordDocumentWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <algorithm>
#include <optional>

namespace word {

namespace {

using startup::Text;

const QString TaskOwnerField = QStringLiteral("TheTaskOwner");
constexpr int LongestBookmarkName = 8;
constexpr int TaskKeyLength = 16;
constexpr int LastSheetRow = 65536;
constexpr int TaskSheetNumber = 1;
constexpr int BordereauSheetNumber = 2;
// The bordereau's column holding the task-sheet row of a task.
constexpr int BordereauTaskRowColumn = 12;
// The minute sheet's column of line numbers, and the last line the placement counts to.
constexpr int MinuteLineNumberColumn = 3;
constexpr int LastMinuteLine = 9999;

// Seeks the task of `key` on "MasterIndex"; false when it is not there.
bool SeekTask(dao::Recordset& tasks, const QString& key)
{
    // Seek searches the recordset's current index, so the shared recordset is switched to this one
    // if it stands on another.
    if (tasks.Index() != QLatin1String("MasterIndex"))
        tasks.setIndex(QStringLiteral("MasterIndex"));
    tasks.Seek(u"=", {key});
    return !tasks.NoMatch();
}

// Heading sizes 1-2, 3-4, 5-6 and 7 by the deepest level.
struct HeadingSizes {
    int sizes[4];
};

std::optional<HeadingSizes> SizesForLevel(int level)
{
    if (level >= 1 && level <= 3)
        return HeadingSizes{{14, 12, 10, 8}};
    if (level == 4 || level == 5)
        return HeadingSizes{{16, 14, 12, 10}};
    if (level == 6 || level == 7)
        return HeadingSizes{{18, 16, 14, 12}};
    // No sizes outside 1 to 7, such as the -1 of a sheet without tasks; the caller then leaves the
    // heading styles alone.
    return std::nullopt;
}

// A task's bookmark start, when the key is a task's and the task has a bookmark.
std::optional<CursorPlace> BookmarkPlace(WordDocumentWindow& w, const QString& key)
{
    // Keys of another length, such as the empty one when no task was found, are turned away before
    // the database is searched.
    if (key.size() != TaskKeyLength)
        return std::nullopt;
    const QString name = GetTaskWordBookmark(w, key);
    return name.isEmpty() ? std::nullopt : std::optional<CursorPlace>(CursorPlace{name, 0, {}});
}

QString ActiveTaskKey(WordDocumentWindow& w)
{
    const sheet::Sheet& tasks = w.WordEstimateBook().sheet(TaskSheetNumber);
    return tasks.text(tasks.activeCell().row, TaskKeyColumn).trimmed();
}

// Up from the bordereau's active row (not above row 3) to its first row naming a
// task-sheet row: that row's key.
QString BordereauTaskKey(WordDocumentWindow& w)
{
    if (w.WordEstimateBook().sheetCount() < BordereauSheetNumber)
        return {};
    const sheet::Sheet& bordereau = w.WordEstimateBook().sheet(BordereauSheetNumber);
    // Rows without a task-sheet row number belong to the nearest numbered row above them, so the
    // search goes upwards.
    for (int row = bordereau.activeCell().row; row > 2; --row) {
        const int taskRow = int(bordereau.number(row, BordereauTaskRowColumn));
        if (taskRow != 0)
            return w.WordEstimateBook().sheet(TaskSheetNumber).text(taskRow, TaskKeyColumn).trimmed();
    }
    return {};
}

// The table row of minute line `line` of the task `key`: one per line, less the
// lines of a group with G, one more for a line with its own text with X; 1 when
// a line is missing.
int TableRowOfLine(WordDocumentWindow& w, const QString& key, int line, const QString& letters)
{
    const bool groups = letters.contains(QLatin1Char('G'));
    const bool texts = letters.contains(QLatin1Char('X'));
    int count = 0;
    dao::ErrorNumberOf([&] {
        dao::Recordset lines = w.WordDatabase().OpenRecordset(
            QStringLiteral("SELECT LineNumber, FreeField, length(DataTextString) FROM Minute "
                           "WHERE TaskIndex = ? AND LineNumber BETWEEN 1 AND ? ORDER BY LineNumber"),
            {key, line}, dao::dbOpenSnapshot);
        for (int number = 1; number <= line; ++number, lines.MoveNext()) {
            if (lines.EOF_() || lines(0).Value().toInt() != number) {
                count = 1;
                return;
            }
            ++count;
            // Padded to 10 characters so that reading positions 2 and 3 stays in range for a short
            // or Null field.
            const QString free = lines(1).Value().toString().leftJustified(10);
            if (groups && free.at(2) == QLatin1Char('G'))
                --count;
            else if (texts && free.at(3) != QLatin1Char('T') && lines(2).Value().toInt() > 10)
                ++count;
        }
    });
    return count;
}

// The key of the task below `key` on the task sheet; empty when it is the last
// or is not there.
QString NextTaskKey(WordDocumentWindow& w, const QString& key)
{
    const sheet::Sheet& tasks = w.WordEstimateBook().sheet(TaskSheetNumber);
    // Starts at row 3, one above FirstTaskRow, and stops short of the last sheet row so that row +
    // 1 still exists.
    for (int row = 3; row < LastSheetRow && !tasks.text(row, TaskKeyColumn).isEmpty(); ++row) {
        if (tasks.text(row, TaskKeyColumn).trimmed() == key)
            return tasks.text(row + 1, TaskKeyColumn).trimmed();
    }
    return {};
}

// The open task's bookmark start, or with G or X the first cell of the row of
// the active minute line in the task's table.
std::optional<CursorPlace> MinuteLinePlace(WordDocumentWindow& w, const QString& letters)
{
    const QString key = w.WordOpenTask().trimmed();
    // The place starts with row 0, which means the bookmark itself. Each early return below falls
    // back to that; the row is set last, once the table can be bounded.
    std::optional<CursorPlace> place = BookmarkPlace(w, key);
    if (!place || !(letters.contains(QLatin1Char('G')) || letters.contains(QLatin1Char('X'))))
        return place;
    const sheet::Sheet& minute = w.WordMinuteBook().current();
    const double line = minute.number(minute.activeCell().row, MinuteLineNumberColumn);
    // Checked as a double, before the conversion to int, so that an out-of-range number is never
    // converted.
    if (line < 1 || line > LastMinuteLine)
        return place;
    const int row = TableRowOfLine(w, key, int(line), letters);
    if (row <= 0)
        return place;
    if (const QString next = NextTaskKey(w, key); !next.isEmpty()) {
        place->nextBookmark = GetTaskWordBookmark(w, next);
        // A next task without a bookmark must not pass as "no next task": with a row set, an empty
        // name would select the last table of the document.
        if (place->nextBookmark.isEmpty())
            return place;
    }
    place->row = row;
    return place;
}

} // namespace

QString OwnerWithBookmark(const QString& owner, const QString& name)
{
    const QString marker = QLatin1String(BookmarkMarker);
    const qsizetype at = owner.indexOf(marker);
    // With nothing before the marker the result is the marker and the name alone. Otherwise
    // "USER12[\T12" given "T7" becomes "USER12[\T7", and whatever followed the old marker is
    // dropped.
    if (owner.isEmpty() || at == 0)
        return marker + name;
    if (at > 0)
        return owner.left(at) + marker + name;
    return owner + marker + name;
}

QString BookmarkOfOwner(const QString& owner)
{
    const qsizetype at = owner.indexOf(QLatin1String(BookmarkMarker));
    // The 2 is the length of BookmarkMarker and has to change with it.
    return at < 0 ? QString() : owner.mid(at + 2, 10).trimmed();
}

void SetTaskWordBookmark(WordDocumentWindow& w, const QString& key, const QString& name)
{
    if (!IsWordVersionSupported(true))
        return;
    if (name.size() > LongestBookmarkName)
        ui::MsgBox(Text(6022), ui::vbCritical, QString());
    dao::Recordset& tasks = w.WordTaskRecords();
    bool found = false;
    // `found` stays false if the seek fails with an error, so that case ends in the same message
    // as a missing task.
    dao::ErrorNumberOf([&] { found = SeekTask(tasks, key); });
    if (!found) {
        ui::MsgBox(Text(3340), ui::vbCritical, QString());
        return;
    }
    dao::ErrorNumberOf([&] {
        tasks.Edit();
        tasks(TaskOwnerField).setValue(OwnerWithBookmark(tasks(TaskOwnerField).Value().toString(), name));
        tasks.Update();
    });
    // Drops an edit still pending if the block above failed before Update; it has its own guard
    // because there may be nothing to cancel.
    dao::ErrorNumberOf([&] { tasks.CancelUpdate(); });
}

QString GetTaskWordBookmark(WordDocumentWindow& w, const QString& key)
{
    if (!IsWordVersionSupported(true))
        return {};
    QString name;
    dao::Recordset& tasks = w.WordTaskRecords();
    // An error, an unknown key and a task without a bookmark all give the same empty name.
    dao::ErrorNumberOf([&] {
        if (SeekTask(tasks, key))
            name = BookmarkOfOwner(tasks(TaskOwnerField).Value().toString());
    });
    return name;
}

int HeadingLevelOfKey(const QString& key)
{
    // A key of depth 3 gives level 2. Depth 1 would give 0 and depth 9 would give 8, so both
    // become 1.
    const int depth = startup::GetTaskIndexDepth(key) - 1;
    return depth >= 1 && depth <= 7 ? depth : 1;
}

int LastTaskRowOf(const sheet::Sheet& tasks)
{
    int row = FirstTaskRow;
    while (row <= LastSheetRow && tasks.text(row, TaskKeyColumn).trimmed().size() == TaskKeyLength)
        ++row;
    // Gives FirstTaskRow - 1, that is 3, when the first row holds no full key, so loops up to this
    // row do not run.
    return row - 1;
}

int DeepestHeadingLevel(WordDocumentWindow& w)
{
    const sheet::Sheet& tasks = w.WordEstimateBook().sheet(1);
    int deepest = 0;
    const int last = LastTaskRowOf(tasks);
    for (int row = FirstTaskRow; row <= last; ++row)
        deepest = std::max(deepest, startup::GetTaskIndexDepth(tasks.text(row, TaskKeyColumn).trimmed()));
    return deepest - 1;
}

void ApplyHeadingStylesByDepth(WordDocumentWindow& w, WordAutomation& document)
{
    if (!IsWordVersionSupported(true))
        return;
    const int level = DeepestHeadingLevel(w);
    if (w.WordState().TheParmsStringWord.contains(QLatin1Char('I')))
        return;
    const std::optional<HeadingSizes> sizes = SizesForLevel(level);
    if (!sizes)
        return;
    for (int heading = 1; heading <= 7; ++heading) {
        const bool odd = heading % 2 == 1;
        HeadingFont font;
        // Integer division pairs the headings: 1 and 2 use index 0, 3 and 4 index 1, 5 and 6 index
        // 2, 7 index 3. At level 4, headings 3 and 4 both get 14 points and differ by bold and
        // underline.
        font.points = sizes->sizes[(heading - 1) / 2];
        font.bold = odd;
        font.underline = odd ? QStringLiteral("single") : QStringLiteral("thick");
        font.color = QStringLiteral("000080");
        font.underlineColor = QStringLiteral("800080");
        document.SetHeadingFont(heading, font);
    }
}

void SelectCurrentTaskInWordDocument(WordDocumentWindow& w)
{
    const QString& letters = w.WordState().TheParmsStringWord;
    if (!letters.contains(QLatin1Char('T')) || !IsWordVersionSupported(true))
        return;
    const QString view = w.WordBase().TheWhereAmIString;
    std::optional<CursorPlace> place;
    if (view == QLatin1String("A") || view == QLatin1String("B"))
        place = BookmarkPlace(w, view == QLatin1String("A") ? ActiveTaskKey(w) : BordereauTaskKey(w));
    else if (view == QLatin1String("M"))
        place = MinuteLinePlace(w, letters);
    // Stays empty in other views and for a task without a bookmark; the suite is then not
    // contacted.
    if (place)
        PlaceCursorInOfficeDocument(w.WordState().TheWordDocLinked, *place);
}

} // namespace word

/*
 * Builds tables of minute lines for the tasks that have a bookmark in the document and hands them
 * over in one call. WriteMinuteLineTables drives the work: it matches task rows to bookmarks,
 * reads the lines with one query, then has MinuteLineRows turn each task's lines into table rows.
 * Option letters held in the window's state decide which lines are listed and whether prices and
 * attachments appear, while single characters of a line's free field settle that line's own style
 * and handling. Attached documents go through temporary files, which have to outlive the writing
 * of the tables.
 */
#include "exchange/word/MinuteLineTables.h"

#include "attachments/LineAttachments.h"
#include "database/FieldFiles.h"
#include "exchange/word/TaskBookmarks.h"
#include "exchange/word/WordDocumentDialogs.h"
#include "exchange/word/WordDocumentWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QSet>

namespace word {

namespace {

using startup::Text;

constexpr int FreeFieldLength = 10;
constexpr int LastLineNumber = 9999;
constexpr int AttachmentRowMinimum = 101; // a memo from this many bytes gets a row of its own

// `position` counts from 1 and must lie in 1 to 10. The field is padded or cut to exactly ten
// characters first, so a short or empty one reads as spaces instead of running past its end.
QChar FreeFieldAt(const MinuteLine& line, int position)
{
    return line.freeField.leftJustified(FreeFieldLength, u' ', true).at(position - 1);
}

bool IsBlank(const QVariant& text)
{
    return text.isNull() || text.toString().trimmed().isEmpty();
}

bool IsEmptyLine(const MinuteLine& line)
{
    // Only a null quantity counts as empty. A line whose quantity is 0 is therefore a filled one,
    // although DescriptionRow leaves its quantity cell blank.
    return IsBlank(line.description) && IsBlank(line.unit) && line.quantity.isNull();
}

// Character 9: a Word document alone, in an archive, or with a workbook.
bool HoldsWordDocument(const MinuteLine& line)
{
    // The space is one of the accepted characters, so a free field shorter than nine characters
    // passes as well.
    return QStringLiteral("WZ ").contains(FreeFieldAt(line, 9));
}

constexpr int RightAligned = 2;

QString Price(double value)
{
    // Two decimals and no thousands grouping: 1234.5 gives 1234,50 when the separator is a comma.
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

void SetCell(TableCell& cell, const QString& text, int alignment)
{
    cell.text = text;
    cell.alignment = alignment;
}

void SetPrices(TableRow& row, double unitPrice, double total)
{
    SetCell(row.cells[3], Price(unitPrice), RightAligned);
    SetCell(row.cells[4], Price(total), RightAligned);
}

// The headings of a priced table: designation, unit, quantity, unit price and total.
TableRow PriceHeadingRow()
{
    TableRow row;
    // Text numbers in column order, one per cell of the row; a cell added to TableRow needs a
    // number here too, or the loop reads past the array.
    const int headings[] = {653, 522, 748, 8636, 8637};
    for (size_t i = 0; i < row.cells.size(); ++i) {
        SetCell(row.cells[i], Text(headings[i]), i == 0 ? -1 : RightAligned);
        row.cells[i].bold = true;
    }
    return row;
}

TableRow TotalRow(const TaskTotal& total, const LineColumnFormats& formats)
{
    TableRow row;
    row.cells[0].text = Text(8637);
    SetCell(row.cells[1], total.unit, formats.unit);
    SetCell(row.cells[2], startup::FormatShownNumber(total.quantity, formats.quantityFormat), formats.quantity);
    SetPrices(row, total.unitPrice, total.total);
    for (TableCell& cell : row.cells)
        cell.bold = true;
    return row;
}

TableRow DescriptionRow(const MinuteLine& line, const LineColumnFormats& formats, bool priced)
{
    TableRow row;
    TableCell& description = row.cells[0];
    if (!line.description.isNull())
        description.text = line.description.toString();
    description.italic = FreeFieldAt(line, 5) == QLatin1Char('X');
    description.bold = FreeFieldAt(line, 6) == QLatin1Char('X');
    description.underline = FreeFieldAt(line, 7) == QLatin1Char('X');
    description.alignment = formats.description;
    if (!line.unit.isNull())
        row.cells[1].text = line.unit.toString();
    row.cells[1].alignment = formats.unit;
    // A zero quantity is left blank, not shown as 0.
    if (!line.quantity.isNull() && line.quantity.toDouble() != 0)
        row.cells[2].text = startup::FormatShownNumber(line.quantity.toDouble(), formats.quantityFormat);
    row.cells[2].alignment = formats.quantity;
    // The line's total decides: when it is null both price cells stay empty, and when only the
    // unit price is null that one shows as 0.00.
    if (priced && !line.total.isNull())
        SetPrices(row, line.unitPrice.toDouble(), line.total.toDouble());
    return row;
}

TableRow AttachmentRow(const MinuteLine& line, const AttachmentExtractor& extract)
{
    TableRow row;
    if (FreeFieldAt(line, 4) == QLatin1Char('T') || !HoldsWordDocument(line))
        return row; // stays an empty three-cell row
    row.merged = true;
    // Shown when the document cannot be written out or read.
    row.cells[0].text = Text(3453);
    row.cells[0].bold = row.cells[0].red = true;
    // The message is already in the cell when the extractor receives it by reference, so a failing
    // extractor may leave it or put a more precise one in its place.
    row.insertFile = extract(line, row.cells[0].text);
    return row;
}

// The option letters of one table.
struct TableLetters {
    // The constructor relies on the declaration order of these members, since `grouped` reads
    // `all` and `priced` reads both. D wins over G, and P counts only beside one of them: "GXP"
    // gives grouped, attachments and priced, while "XP" gives attachment rows alone.
    bool all = false;     // D
    bool grouped = false; // G
    bool attachments = false;
    bool priced = false; // P, with the lines listed
    explicit TableLetters(const QString& letters)
        : all(letters.contains(QLatin1Char('D'))), grouped(!all && letters.contains(QLatin1Char('G'))),
          attachments(letters.contains(QLatin1Char('X'))),
          priced((all || grouped) && letters.contains(QLatin1Char('P')))
    {
    }
    bool LeftOutByGroup(const MinuteLine& line) const { return grouped && FreeFieldAt(line, 3) == QLatin1Char('G'); }
    bool Lists(const MinuteLine& line) const
    {
        return (all || grouped) && !LeftOutByGroup(line) && HoldsWordDocument(line);
    }
    // Independent of Lists, so a line can have an attachment row without a description row, or
    // both. A memo of 100 bytes gets none, one of 101 does.
    bool HasAttachmentRow(const MinuteLine& line) const
    {
        return attachments && !LeftOutByGroup(line) && line.attachment.size() >= AttachmentRowMinimum;
    }
};

// The minute lines of every task by key, line 1 on: reading stops at the first missing
// number; a task without its header line (line 0) is left out.
QHash<QString, std::vector<MinuteLine>> ReadMinuteLines(WordDocumentWindow& w, const QString& onlyTask,
                                                        bool withAttachments)
{
    QHash<QString, std::vector<MinuteLine>> lines;
    QSet<QString> headed;
    // NULL stands in for the memo column when attachments aren't wanted: the large field is not
    // read, and the column positions used below stay the same.
    QString sql = QStringLiteral("SELECT TaskIndex, LineNumber, Description, Unit, Quantity, FreeField, %1, "
                                 "FreeDouble1, LineSellingPrice FROM Minute")
                      .arg(withAttachments ? QStringLiteral("DataTextString") : QStringLiteral("NULL"));
    QVariantList parameters;
    if (!onlyTask.isEmpty()) {
        sql += QStringLiteral(" WHERE TaskIndex = ?");
        parameters.push_back(onlyTask);
    }
    sql += QStringLiteral(" ORDER BY TaskIndex, LineNumber");
    dao::Recordset records = w.WordDatabase().OpenRecordset(sql, parameters, dao::dbOpenSnapshot);
    for (; !records.EOF_(); records.MoveNext()) {
        const QString key = records(0).Value().toString().trimmed();
        const int number = records(1).Value().toInt();
        if (number == 0) {
            headed.insert(key);
            continue;
        }
        std::vector<MinuteLine>& task = lines[key];
        if (number != int(task.size()) + 1 || number > LastLineNumber)
            continue; // after a gap
        QByteArray attached;
        if (withAttachments)
            database::ReadFieldBytes(records(6), attached);
        task.push_back({records(2).Value(), records(3).Value(), records(4).Value(), records(5).Value().toString(),
                        attached, records(7).Value(), records(8).Value()});
    }
    records.Close();
    // Headers are checked once all records are read. Erasing returns the following entry, so the
    // loop must not advance the iterator itself.
    for (auto it = lines.begin(); it != lines.end();)
        it = headed.contains(it.key()) ? std::next(it) : lines.erase(it);
    return lines;
}

// The task's unit, quantity and selling prices as the task sheet shows them.
TaskTotal TaskTotalOf(const sheet::Sheet& tasks, int row)
{
    return {tasks.text(row, TaskUnitColumn).trimmed(), tasks.number(row, TaskQuantityColumn),
            tasks.number(row, TaskSellingUnitColumn), tasks.number(row, TaskSellingTotalColumn)};
}

} // namespace

// Returns no rows when every line is empty, which the caller takes as no table. Calling it may
// create files, since `extract` runs for attachment rows as they are built.
std::vector<TableRow> MinuteLineRows(const std::vector<MinuteLine>& lines, const QString& letters,
                                     const LineColumnFormats& formats, const AttachmentExtractor& extract,
                                     const TaskTotal& total)
{
    const TableLetters table(letters);
    std::vector<TableRow> rows;
    bool filled = false;
    // The rows of the empty lines that end the minute, dropped.
    size_t trailing = 0;
    for (const MinuteLine& line : lines) {
        const bool listed = table.Lists(line);
        const bool attachment = table.HasAttachmentRow(line);
        if (listed)
            rows.push_back(DescriptionRow(line, formats, table.priced));
        if (attachment)
            rows.push_back(AttachmentRow(line, extract));
        // Only empty lines that were listed are counted, because the others added no row. A filled
        // line resets the count even when it isn't listed itself, so empty rows before it stay.
        // Filled, empty, empty gives three rows and a count of 2, leaving one.
        if (attachment || !IsEmptyLine(line))
            trailing = 0;
        else if (listed)
            ++trailing;
        filled = filled || attachment || !IsEmptyLine(line);
    }
    rows.resize(rows.size() - trailing);
    // `filled` also covers lines that are not listed, so a priced table whose filled lines are all
    // left out still gets its heading and total rows.
    if (!filled)
        rows.clear();
    else if (table.priced) {
        rows.insert(rows.begin(), PriceHeadingRow());
        rows.push_back(TotalRow(total, formats));
    }
    return rows;
}

bool WriteMinuteLineTables(WordDocumentWindow& w, WordAutomation& document, bool currentTaskOnly, int targetRow,
                           ShowPaging& paging)
{
    const QString letters = w.WordState().TheParmsStringWord;
    paging.Label1->setText(Text(6386));
    const sheet::Sheet& tasks = w.WordEstimateBook().sheet(1);
    const int last = LastTaskRowOf(tasks);
    const QSet<QString> present = [&document] {
        QSet<QString> names;
        for (const QString& name : document.BookmarkNames())
            names.insert(name.toUpper());
        return names;
    }();
    // Each task row's bookmark when the document has it.
    std::vector<QString> bookmarks(size_t(std::max(last + 1, 0)));
    // Names are compared in upper case on both sides. A row whose bookmark the document lacks
    // keeps an empty entry, which later means it gets no table.
    for (int row = FirstTaskRow; row <= last; ++row)
        if (const QString name = GetTaskWordBookmark(w, tasks.text(row, TaskKeyColumn).trimmed());
            present.contains(name.toUpper()))
            bookmarks[size_t(row)] = name;
    const QString onlyTask = currentTaskOnly ? tasks.text(targetRow, TaskKeyColumn).trimmed() : QString();
    const QHash<QString, std::vector<MinuteLine>> lines =
        ReadMinuteLines(w, onlyTask, letters.contains(QLatin1Char('X')));

    const LineColumnFormats formats;
    const QString workFile = startup::G().TempFolder + QStringLiteral("TRWordMerge%1.docx");
    QStringList extracted;
    const auto extract = [&](const MinuteLine& line, QString& failure) {
        // The number follows the count of successful extractions, so a failed one leaves its
        // number to the next attempt; any older file of that name has to be deleted first.
        const QString path = workFile.arg(extracted.size() + 1);
        if (startup::DeleteFileIfExists(path, true)) {
            failure = Text(3435) + QLatin1Char(' ') + path;
            return QString();
        }
        if (!attachments::ExtractLineAttachment(line.attachment, line.freeField,
                                                attachments::AttachedFile::Document, path))
            return QString();
        extracted.push_back(path);
        return path;
    };
    std::vector<TaskTable> tables;
    bool cancelled = false;
    for (int row = FirstTaskRow; row <= last; ++row) {
        if (currentTaskOnly && row != targetRow)
            continue;
        if ((cancelled = StopAsked()))
            break;
        paging.Label1->setText(Text(6387) + QLatin1Char(' ') + tasks.text(row, TaskLabelColumn));
        const auto task = lines.constFind(tasks.text(row, TaskKeyColumn).trimmed());
        // Tested before the rows are built, so that no attachment is extracted for a task without
        // a place in the document.
        if (task == lines.constEnd() || bookmarks[size_t(row)].isEmpty())
            continue;
        std::vector<TableRow> rows = MinuteLineRows(*task, letters, formats, extract, TaskTotalOf(tasks, row));
        if (rows.empty())
            continue;
        TaskTable table{bookmarks[size_t(row)], {}, HeadingLevelOfKey(task.key()), std::move(rows), Text(5045)};
        table.priced = TableLetters(letters).priced;
        // Takes the nearest bookmarked row below, whether or not that task gets a table itself,
        // and also when only the current task is written.
        for (int below = row + 1; below <= last && table.nextBookmark.isEmpty(); ++below)
            table.nextBookmark = bookmarks[size_t(below)];
        tables.push_back(std::move(table));
    }
    // What was gathered before a stop is written all the same.
    document.WriteTables(tables);
    // The rows carry only the paths of these files, so they can't be removed before WriteTables
    // has run.
    for (const QString& path : extracted)
        QFile::remove(path);
    // False means only that the user stopped; an attachment that failed shows as a message in its
    // row and does not change the result.
    return !cancelled;
}

} // namespace word

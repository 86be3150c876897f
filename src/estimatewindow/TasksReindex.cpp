// Rebuilding the estimate workbook and the minutes' bookkeeping of the open estimate from its records.
#include "database/Globals.h"
#include "estimate/calc/CalcWindow.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskStructure.h"
#include "estimatefile/CalculationMarks.h"
#include "estimatewindow/TasksPart.h"

#include "estimatefile/EnvironSheets.h"
#include "estimatefile/EstimateSave.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/SheetLayoutService.h"
#include "platform/dao/Collation.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "toolbars/ToolbarConfiguration.h"
#include <QFrame>
#include <QScopedValueRollback>
#include <QTreeWidget>

#include <QApplication>
#include <QLabel>
#include <QStringBuilder>

#include <array>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <utility>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

// What the reindex keeps of the user's layout of the bordereau.
struct KeptLayout {
    std::vector<int> taskWidths;                          // sheet 1, columns 1..9
    std::vector<std::pair<int, sheet::Color>> rowColours; // sheet 1 rows from 3 whose column 1 is filled
    std::vector<std::pair<int, bool>> bordereauCols;      // sheet 2: width and hidden, columns 1..9 and 27..256
    int zoom = 100;
    int userRows = 3;
    sheet::Workbook userArea; // columns 27..256 of rows 1..userRows
    std::vector<std::pair<QString, QString>> writeNames;
    std::vector<sheet::DrawingObject> drawings; // sheet 2
    sheet::ClipData freeArea;                   // the free rows under the totals, columns 1..9
    sheet::ClipData presentationCells;          // sheet 2, P1:Z2 (the presentation settings)
};

namespace {

const QString HatKey = QStringLiteral("ZZZZZZZZZZZZZZZZ");

// What every reindex keeps of the bordereau's print settings and rows.
struct KeptPrinting {
    bool kept = false;
    sheet::PageSetup page; // without the page breaks below the header rows
    bool grid = true;
    std::vector<std::pair<int, bool>> rowHeights; // rows 1.., height and hidden; kept with SetRowManual
};

KeptPrinting KeepPrinting(const sheet::Sheet& bordereau, bool rowManual)
{
    KeptPrinting kept;
    kept.kept = true;
    kept.page = bordereau.pageSetup();
    std::erase_if(kept.page.rowBreaks, [](int row) { return row >= 3; });
    kept.page.colBreaks.clear();
    kept.grid = bordereau.showGrid();
    if (rowManual)
        for (int row = 1; row <= bordereau.lastRow(); ++row)
            kept.rowHeights.emplace_back(bordereau.rowHeightSetting(row), bordereau.rowHidden(row));
    return kept;
}

void RestorePrinting(sheet::Sheet& bordereau, const KeptPrinting& kept)
{
    if (!kept.kept)
        return;
    bordereau.pageSetup() = kept.page;
    bordereau.setShowGrid(kept.grid);
    for (int row = 1; row <= int(kept.rowHeights.size()); ++row) {
        const auto& [height, hidden] = kept.rowHeights[size_t(row - 1)];
        bordereau.setRowHeight(row, row, height);
        bordereau.setRowHidden(row, row, hidden);
    }
}

// The free rows between the VAT rows and the options heading (entry 5139 in
// column 1), moved past the total rows of older files.
sheet::ClipData KeepFreeArea(const sheet::Sheet& bordereau, int maxiTotalLine, int freeBottomLines)
{
    const int t = int(bordereau.number(1, 13));
    if (freeBottomLines <= maxiTotalLine || t < 3)
        return {};
    int first = t + maxiTotalLine + 1;
    int last = t + freeBottomLines;
    for (int row = t + freeBottomLines + 1; row >= t + maxiTotalLine + 2; --row)
        if (bordereau.text(row, 1) == Text(5139)) {
            last = row - 1;
            break;
        }
    if (bordereau.text(first, 2) == QLatin1String("MONTANT TOTAL (FRF)")) {
        ++first;
        ++last;
    } else if (bordereau.text(first + 1, 2) == QLatin1String("MONTANT TOTAL HORS TAXES (FRF)") &&
               bordereau.text(first + 2, 2) == QLatin1String("MONTANT TOTAL T.T.C. (FRF)")) {
        first += 3;
        last += 3;
    }
    if (last < first)
        return {};
    return sheet::CopyRange(bordereau, {first, 1, last, 9});
}

// Puts the kept free rows back under the new totals, as many as the free area
// holds. A kept block that was the options area (no free rows before) stays out.
void RestoreFreeArea(sheet::Sheet& bordereau, sheet::ClipData kept, int maxiTotalLine, int freeBottomLines)
{
    const int t = int(bordereau.number(1, 13));
    const int room = freeBottomLines - maxiTotalLine;
    if (kept.isEmpty() || t < 3 || room <= 0)
        return;
    const bool optionsArea = std::any_of(kept.cells.begin(), kept.cells.end(), [](const sheet::ClipCell& cell) {
        return cell.row == 0 && cell.col == 0 && cell.value.isText() && cell.value.asText() == Text(5139);
    });
    if (optionsArea)
        return;
    if (kept.source.rowCount() > room) {
        std::erase_if(kept.cells, [room](const sheet::ClipCell& cell) { return cell.row >= room; });
        kept.source.row2 = kept.source.row1 + room - 1;
    }
    sheet::PasteRange(bordereau, kept, t + maxiTotalLine + 1, 1);
}

bool IsBordereauColumnKept(int col)
{
    return col <= 9 || col >= 27;
}

void KeepLayout(sheet::Workbook& book, KeptLayout& kept)
{
    const sheet::Sheet& tasks = book.sheet(1);
    const sheet::Sheet& bordereau = book.sheet(2);
    for (int col = 1; col <= 9; ++col)
        kept.taskWidths.push_back(tasks.colWidthSetting(col));
    for (int row = 3; row <= tasks.lastRow(); ++row)
        if (const sheet::Fill& fill = tasks.format(row, 1).fill; fill.pattern != 0)
            kept.rowColours.emplace_back(row, fill.foreground);
    for (int col = 1; col <= 256; ++col)
        if (IsBordereauColumnKept(col))
            kept.bordereauCols.emplace_back(bordereau.colWidthSetting(col), bordereau.colHidden(col));
    kept.presentationCells = sheet::CopyRange(bordereau, {1, 16, 2, 26});
    kept.zoom = bordereau.zoom();
    if (kept.zoom < 50 || kept.zoom > 150)
        kept.zoom = 100;
    kept.userRows = int(bordereau.number(1, 11));
    if (kept.userRows <= 0)
        kept.userRows = 3;
    sheet::Sheet& area = kept.userArea.sheet(1);
    for (int row = 1; row <= kept.userRows; ++row)
        for (int col = 27; col <= 256; ++col) {
            const QString entry = bordereau.entryText(row, col);
            if (!entry.isEmpty())
                area.setText(row, col, entry);
            if (bordereau.cellAt(row, col))
                area.setFormat(sheet::Range::cell(row, col), bordereau.format(row, col));
        }
    for (int i = book.nameCount() - 1; i >= 0 && kept.writeNames.size() < 500; --i) {
        const sheet::DefinedName& name = book.nameAt(i);
        if (name.name.left(6).compare(QLatin1String("WRITE_"), Qt::CaseInsensitive) == 0)
            kept.writeNames.emplace_back(name.name, book.nameDefinition(name.name));
    }
    for (const auto& [name, definition] : kept.writeNames)
        book.deleteName(name);
    // Every drawing but the template's highlighter shapes is the user's (those the rebuild brings back stay single).
    kept.drawings = bordereau.objects();
}

// Defines again the estimate variables ("WRITE_" names) the layout keeps, once.
void RestoreWriteNames(sheet::Workbook& book, KeptLayout& kept)
{
    for (const auto& [name, definition] : kept.writeNames) {
        try {
            book.defineName(name, definition);
        } catch (const sheet::Error&) {
        }
    }
    kept.writeNames.clear();
}

void RestoreLayout(sheet::Workbook& book, const KeptLayout& kept)
{
    sheet::Sheet& tasks = book.sheet(1);
    sheet::Sheet& bordereau = book.sheet(2);
    for (int col = 1; col <= 9; ++col)
        tasks.setColWidth(col, col, kept.taskWidths[size_t(col - 1)]);
    for (const auto& [row, colour] : kept.rowColours)
        tasks.modifyFormat({row, 1, row, 4}, [colour](sheet::CellFormat& f) {
            f.fill.pattern = 1;
            f.fill.foreground = colour;
            f.fill.background = 0xFFFFFF;
        });
    size_t at = 0;
    for (int col = 1; col <= 256; ++col) {
        if (!IsBordereauColumnKept(col)) {
            bordereau.setColHidden(col, col, true);
            continue;
        }
        bordereau.setColWidth(col, col, kept.bordereauCols[at].first);
        bordereau.setColHidden(col, col, kept.bordereauCols[at].second);
        ++at;
    }
    const sheet::Sheet& area = kept.userArea.sheet(1);
    for (int row = 1; row <= kept.userRows; ++row)
        for (int col = 27; col <= 256; ++col) {
            if (!area.cellAt(row, col))
                continue;
            const QString entry = area.entryText(row, col);
            try {
                bordereau.setEntry(row, col, entry);
            } catch (const sheet::Error&) {
                bordereau.setText(row, col, entry);
            }
            bordereau.setFormat(sheet::Range::cell(row, col), area.format(row, col));
        }
    sheet::PasteRange(bordereau, kept.presentationCells, 1, 16);
    bordereau.setZoom(kept.zoom);
}

// A leaf task whose minute gets its first two lines and its header.
struct RepairLeaf {
    QString key;
    QString header;      // the task's label and third lines, as line 0 describes it
    bool headed = false; // its line 0 was just given this header with its mark
};

// Runs `sql` followed by a list of "?" for each batch of `rowIds`, bound with `first` before them.
void ForRowIdBatches(const dao::Database& db, const QString& sql, const std::vector<qint64>& rowIds,
                     const QVariantList& first = {})
{
    constexpr size_t rowsPerStatement = 500;
    for (size_t start = 0; start < rowIds.size(); start += rowsPerStatement) {
        const size_t end = std::min(rowIds.size(), start + rowsPerStatement);
        QString list = QStringLiteral("?");
        QVariantList values = first;
        values << rowIds[start];
        for (size_t i = start + 1; i < end; ++i) {
            list += QStringLiteral(", ?");
            values << rowIds[i];
        }
        db.Execute(sql % list % QLatin1Char(')'), values);
    }
}

// The leaves found by their keys as the minutes compare keys: the key as written at once,
// another form of it (case, accents) through the leaves put in that order when first needed.
class LeafKeys {
public:
    explicit LeafKeys(const std::vector<RepairLeaf>& leaves) : leaves_(leaves)
    {
        written_.reserve(leaves.size());
        for (size_t leaf = 0; leaf < leaves.size(); ++leaf)
            written_.emplace(leaves[leaf].key.toUtf8(), leaf);
    }

    std::optional<size_t> find(QByteArrayView key)
    {
        if (const auto found = written_.find(key.toByteArray()); found != written_.end())
            return found->second;
        if (ordered_.empty() && !leaves_.empty()) {
            ordered_.resize(leaves_.size());
            std::iota(ordered_.begin(), ordered_.end(), size_t(0));
            std::stable_sort(ordered_.begin(), ordered_.end(),
                             [&](size_t a, size_t b) { return dao::CompareText(leaves_[a].key, leaves_[b].key) < 0; });
        }
        const QString text = QString::fromUtf8(key);
        const auto found = std::lower_bound(ordered_.begin(), ordered_.end(), text, [&](size_t leaf, const QString& k) {
            return dao::CompareText(leaves_[leaf].key, k) < 0;
        });
        if (found == ordered_.end() || !dao::SameText(leaves_[*found].key, text))
            return std::nullopt;
        return *found;
    }

private:
    const std::vector<RepairLeaf>& leaves_;
    std::unordered_map<QByteArray, size_t> written_; // the first leaf of each key as written
    std::vector<size_t> ordered_;
};

// True on a line 0 whose marks are stale (a family other than its description's start; with
// `markWorkbooks`, a workbook not marked to be calculated), its description aside.
QString StaleMarks(bool markWorkbooks)
{
    return QStringLiteral("Familly IS NOT ") % tasks::LineZeroMark() % QStringLiteral(" COLLATE BINARY") %
           (markWorkbooks ? QStringLiteral(" OR FreeDouble2 IS NOT 0") : QString());
}

// What one walk over the minute lines finds to write.
struct MinuteRepairs {
    std::vector<std::array<bool, 2>> leafLines; // lines 0 and 1 met, by leaf
    std::vector<size_t> headersToWrite;         // leaves whose line 0 takes its header and marks
    std::vector<qint64> leafLinesUnmarked;      // lines of leaves whose whole-minute mark is not 0
    struct OtherLine {
        qint64 rowId = 0;
        bool deletable = false; // neither of no task nor of the kept key
        bool unmarked = false;  // its mark is not -1
    };
    std::vector<OtherLine> otherLines; // lines of no leaf
};

MinuteRepairs FindMinuteRepairs(const dao::Database& db, const std::vector<RepairLeaf>& leaves,
                                const std::optional<QString>& keptKey, bool markWorkbooks)
{
    MinuteRepairs found;
    found.leafLines.assign(leaves.size(), {false, false});
    LeafKeys keys(leaves);
    std::vector<QByteArray> headers;
    headers.reserve(leaves.size());
    for (const RepairLeaf& leaf : leaves)
        headers.push_back(leaf.header.toUtf8());
    dao::RowReader lines = db.ReadRows(
        QStringLiteral("SELECT rowid, TaskIndex IS NULL, TaskIndex, "
                       "CASE LineNumber WHEN 0 THEN 0 WHEN 1 THEN 1 ELSE 2 END, IndexForWholeMinute IS NOT 0, "
                       "IndexForWholeMinute IS NOT -1, "
                       "CASE WHEN LineNumber = 0 THEN Description END, "
                       "CASE WHEN LineNumber = 0 THEN Description IS NULL OR %1 END FROM Minute")
            .arg(StaleMarks(markWorkbooks)));
    // The lines of a task mostly follow each other: a key is sought once for the lines that repeat it.
    QByteArray lastKey;
    std::optional<size_t> lastLeaf;
    bool lastNull = true;
    while (lines.Next()) {
        const qint64 rowId = lines.Integer(0);
        const bool nullKey = lines.Integer(1) != 0;
        const QByteArrayView key = lines.Utf8(2);
        if (nullKey != lastNull || key != lastKey) {
            lastNull = nullKey;
            lastKey = key.toByteArray();
            lastLeaf = nullKey ? std::nullopt : keys.find(key);
        }
        if (!lastLeaf) {
            const bool kept = keptKey && !nullKey && dao::SameText(QString::fromUtf8(key), *keptKey);
            found.otherLines.push_back({rowId, !nullKey && !kept, lines.Integer(5) != 0});
            continue;
        }
        const size_t leaf = *lastLeaf;
        const qint64 line = lines.Integer(3); // 2: neither line 0 nor line 1
        if (line < 2)
            found.leafLines[leaf][size_t(line)] = true;
        // A line 0 headed just before keeps the former description's mark.
        const bool headed = leaves[leaf].headed && !markWorkbooks && !lines.Value(6).isNull();
        if (line == 0 && lines.Utf8(6) != headers[leaf])
            found.headersToWrite.push_back(leaf);
        else if (line == 0 && lines.Integer(7) != 0 && !headed)
            found.headersToWrite.push_back(leaf);
        if (lines.Integer(4) != 0)
            found.leafLinesUnmarked.push_back(rowId);
    }
    return found;
}

// The minutes' bookkeeping from one walk over the minute lines: every task but the buffer
// copies without a whole minute (looked for only when `wholeMinuteMarked`), the leaves'
// minutes given their lines 0 and 1 where missing and headed by their task, and every
// minute marked used (0) when of a leaf, unused (-1) otherwise. When there are leaves, the
// unused lines are deleted but for those of `keptKey` and of no task when it is given. With
// `markWorkbooks`, every minute's workbook is also marked to be calculated (line 0's
// FreeDouble2 cleared). Keys are compared as the minutes' index compares them; rows already
// right are not written again.
void RepairMinutesOfLeaves(const dao::Database& db, const std::vector<RepairLeaf>& leaves,
                           const std::optional<QString>& keptKey, bool markWorkbooks, bool wholeMinuteMarked)
{
    if (wholeMinuteMarked)
        db.Execute(QStringLiteral("UPDATE WordProc SET WPRWholeMinuteIndex = 0 WHERE WPRWholeMinuteIndex IS NOT 0 "
                                  "AND upper(substr(coalesce(WPRIndex, ''), 1, 2)) NOT IN ('FF', 'ZZ')"));
    MinuteRepairs repairs = FindMinuteRepairs(db, leaves, keptKey, markWorkbooks);
    // The missing lines, in the leaves' order; a new line 0 takes its header as one met.
    constexpr size_t rowsPerStatement = 200;
    const QString newLine = QStringLiteral("(?, ?, '', '', '', '', '', '', '', '', '', 0)");
    QString insert;
    QVariantList values;
    const auto flush = [&] {
        if (values.isEmpty())
            return;
        db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, Supplier, "
                                  "Reference, Familly, UserDefinedField, DatabaseSource, FreeField, "
                                  "IndexForWholeMinute) VALUES ") %
                       insert,
                   values);
        insert.clear();
        values.clear();
    };
    for (size_t leaf = 0; leaf < leaves.size(); ++leaf)
        for (const int line : {0, 1}) {
            if (repairs.leafLines[leaf][size_t(line)])
                continue;
            if (line == 0)
                repairs.headersToWrite.push_back(leaf);
            insert += values.isEmpty() ? newLine : QStringLiteral(", ") % newLine;
            values << leaves[leaf].key << line;
            if (size_t(values.size()) == 2 * rowsPerStatement)
                flush();
        }
    flush();
    // The leaves' lines 0 take their marks with their headers.
    const QString header =
        QStringLiteral("UPDATE Minute SET Familly = %3, Description = ?%1 "
                       "WHERE TaskIndex = ? AND LineNumber = 0 AND (Description IS NOT ? COLLATE BINARY OR %2)")
            .arg(markWorkbooks ? QStringLiteral(", FreeDouble2 = 0") : QString(), StaleMarks(markWorkbooks),
                 tasks::LineZeroMark());
    for (const size_t leaf : repairs.headersToWrite)
        db.Execute(header, {leaves[leaf].header, leaves[leaf].key, leaves[leaf].header});
    ForRowIdBatches(db, QStringLiteral("UPDATE Minute SET IndexForWholeMinute = 0 WHERE rowid IN ("),
                    repairs.leafLinesUnmarked);
    if (repairs.otherLines.empty())
        return;
    std::vector<qint64> deleted;
    std::vector<qint64> unmarked;
    for (const MinuteRepairs::OtherLine& line : repairs.otherLines) {
        if (!leaves.empty() && (line.deletable || !keptKey))
            deleted.push_back(line.rowId);
        else if (line.unmarked && (leaves.empty() || keptKey))
            unmarked.push_back(line.rowId);
    }
    ForRowIdBatches(db, QStringLiteral("DELETE FROM Minute WHERE rowid IN ("), deleted);
    if (leaves.empty() || keptKey) {
        ForRowIdBatches(db, QStringLiteral("UPDATE Minute SET IndexForWholeMinute = -1 WHERE rowid IN ("), unmarked);
        // Lines of no leaf are left: their minutes too.
        if (markWorkbooks)
            estimatefile::MarkWorkbooksToBeCalculated(db);
    }
}

// Whether a task's whole-minute mark, as read, may be other than 0: anything but a number 0.
bool MayHaveWholeMinute(const QVariant& mark)
{
    switch (mark.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float:
    case QMetaType::Double: return mark.toDouble() != 0;
    default: return true;
    }
}

} // namespace

void TasksPart::ShowProgress(bool visible)
{
    frame4_->setVisible(visible);
    if (visible) {
        frame4_->raise();
        frame4_->repaint();
    }
}

void TasksPart::RepairMinutes()
{
    label2_->setText(Text(5759));
    const QSet<QString> headedLeaves = std::exchange(headedLeaves_, {});
    bool leafMet = false;
    session_.MyWorkspace.BeginTrans();
    try {
        // The five fields the repair reads, in screen order, in one walk.
        dao::RowReader tasks = session_.WPRObject.ReadRows(
            QStringLiteral("SELECT WPRIndex, WPRPosOnScreen, WPRLabel, WPRThirdLines, WPRWholeMinuteIndex "
                           "FROM WordProc ORDER BY WPRPosOnScreen, WPRIndex"));
        std::vector<RepairLeaf> leaves;
        std::unordered_map<QString, size_t> placeOfKey;
        int counter = 0;
        bool wholeMinuteMarked = false; // some task but the buffer copies, as the repair clears it
        while (tasks.Next()) {
            const QString key = tasks.Text(0);
            // Buffer copies are skipped, never an end: the tasks after them keep their minutes.
            if (tasks::IsBufferKey(key))
                continue;
            wholeMinuteMarked = wholeMinuteMarked || MayHaveWholeMinute(tasks.Value(4));
            ++counter;
            if (session_.Tree.hasChildren(int(tasks.Integer(1))))
                continue;
            const QString header = tasks::MinuteHeader(tasks.Text(2), tasks.Text(3));
            // A key met again keeps its first place and takes the later header.
            const auto placed = placeOfKey.emplace(key.toUpper(), leaves.size());
            if (placed.second)
                leaves.push_back({key, header, headedLeaves.contains(key)});
            else
                leaves[placed.first->second].header = header;
        }
        label3_->setText(Text(6208) + QLatin1Char(' ') + QString::number(counter));
        leafMet = !leaves.empty();
        RepairMinutesOfLeaves(session_.WPRObject, leaves,
                              (session_.Options.FourthEnvirWord & 0x1000) ? std::optional(HatKey) : std::nullopt,
                              minuteMarksPending_, wholeMinuteMarked);
        session_.MyWorkspace.CommitTrans();
        minuteMarksPending_ = false;
    } catch (...) {
        try {
            session_.MyWorkspace.Rollback();
        } catch (const dao::Error&) {
        }
        throw;
    }
    if (!leafMet)
        ui::MsgBox(Text(5597), ui::vbCritical);
    try {
        session_.TaskRecordset.MoveFirst();
    } catch (const dao::Error&) {
    }
    if (!items_.empty()) {
        catalog_->setCurrentItem(items_[0]);
        catalog_->scrollToItem(items_[0]);
    }
    leafMetInLastReindex_ = leafMet;
}

void TasksPart::MarkPendingMinuteWorkbooks()
{
    if (std::exchange(minuteMarksPending_, false))
        Quietly([&] { estimatefile::MarkWorkbooksToBeCalculated(session_.WPRObject); });
}

void TasksPart::SetHeaderTexts()
{
    for (int number = 1; number <= 2; ++number) {
        sheet::Sheet& s = windowFrame_.EstimateBook().sheet(number);
        const std::pair<int, int> row1[] = {{2, 4441}, {3, 6605}, {4, 5558}, {5, 1961}, {7, 3551}, {8, 5457}};
        s.setText(1, 1, Text(7563).trimmed());
        for (const auto& [col, text] : row1)
            s.setText(1, col, Text(text));
        const std::pair<int, int> row2[] = {{5, 6603}, {6, 6316}, {7, 112}, {8, 6603}, {9, 6316}};
        s.setText(2, 1, QString());
        s.setText(2, 4, QString());
        for (const auto& [col, text] : row2)
            s.setText(2, col, Text(text));
        if (session_.Options.EnvirWord & 0x800) {
            s.setText(1, 7, Text(1602));
            s.setText(2, 7, Text(4572));
            s.setText(1, 5, Text((session_.Options.EHPrintWord & 0x200) ? 1961 : 5525));
        }
    }
    if (!session_.Options.TheActiveScenario.isEmpty()) {
        const QStringList scenarios = {session_.Options.Scenario1, session_.Options.Scenario2,
                                       session_.Options.Scenario3, session_.Options.Scenario4,
                                       session_.Options.Scenario5};
        if (scenarios.contains(session_.Options.TheActiveScenario)) {
            windowFrame_.EstimateBook().sheet(1).setText(1, 4, session_.Options.TheActiveScenario);
            windowFrame_.EstimateBook().sheet(1).setText(2, 4, session_.Options.TheActiveScenario);
        } else {
            session_.Options.TheActiveScenario.clear();
        }
    }
}

void TasksPart::MnuDataItem_Click(qint16& index)
{
    session_.Window->Find<calc::CalcRuns>()->Data(index);
}

void TasksPart::ReindexCurrentFile(int fromOrder, int keepHidden, int /*doNotRenumer*/)
{
    if (!session_.isOpen())
        return;
    const QScopedValueRollback<bool> reindexing(session_.reindexRunning_, true);
    const bool keepUserLayout = fromOrder == -1;
    // The minutes' workbooks are marked to be calculated first thing: before the
    // user's reindex, which may save, and with the minute repair otherwise (it
    // rewrites their header lines anyway).
    minuteMarksPending_ = true;
    if (keepUserLayout) {
        MarkPendingMinuteWorkbooks();
        if (windowFrame_.CancelCheckRecord15mn())
            return;
        if (session_.Window->TheWhereAmIString == QLatin1String("M") ||
            session_.Window->TheWhereAmIString == QLatin1String("E")) {
            session_.Window->MenuStrip(QStringLiteral("A"));
            QCoreApplication::processEvents();
        }
    }
    RebuildFromRecords(fromOrder, keepHidden, false);
    MarkPendingMinuteWorkbooks();
}

void TasksPart::RebuildFromRecords(int fromOrder, int keepHidden, bool alwaysRebuild)
{
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    KeptLayout layout;
    bool completed = false;
    try {
        completed = RebuildKeepingLayout(fromOrder, keepHidden, layout, alwaysRebuild);
    } catch (const std::exception& error) {
        // The estimate stays usable: windows enabled, sheets shown, its variables defined again.
        RestoreWriteNames(windowFrame_.EstimateBook(), layout);
        session_.RunningRecall = false;
        ShowProgress(false);
        catalog_->show();
        views_[0]->show();
        panel5_->hide();
        windowFrame_.SetWindowBusy(false);
        label2_->clear();
        label3_->clear();
        ui::SetMousePointer(ui::MousePointer::Default);
        if (!session_.Window->ErrorWhileLoadingIt)
            ui::MsgBox(RepairFailureText(error), ui::vbExclamation);
        return;
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    if (!completed)
        return;
    session_.CalcReallyEverything = true;
    session_.CurrentTaskSheetRow = 0;
    SyncTreeWithHiddenRows(0, -1);
    ResetTreePosition(-1, 0);
    toolbars::UpdateMenusForCurrentView(0);
    session_.Window->GiveFocusTOActiveControl();
    session_.Window->ErrorWhileLoadingIt = false;
    session_.Window->SetNeedToSave();
    session_.RunningRecall = false;

    if (session_.RowFormatsReset &&
        ui::MsgBox(Text(3729) + CR + CR + Text(6110), ui::vbYesNo | ui::vbQuestion, Text(5132)) == ui::vbYes) {
        estimatefile::SaveFlags& saving = estimatefile::Saving();
        const estimatefile::SaveFlags kept = saving;
        saving.ReindexOnSave = false;
        saving.SaveByCommand = true;
        qint16 save = 4;
        session_.Window->MnuFileItem_Click(save);
        saving.ReindexOnSave = kept.ReindexOnSave;
        saving.SaveByCommand = kept.SaveByCommand;
    }
    SheetBuildOf(*session_.Window).WriteSubTotalCaptions();
    if (session_.KeepAbnormalTillReindex && !database::G().EstimateFileFlaggedInError)
        ui::MsgBox(Text(7299) + CR + CR + Text(7300), ui::vbInformation, Text(7301));
    session_.KeepAbnormalTillReindex = false;
}

bool TasksPart::RebuildKeepingLayout(int fromOrder, int keepHidden, KeptLayout& layout, bool alwaysRebuild)
{
    sheet::Workbook& book = windowFrame_.EstimateBook();
    const bool keepUserLayout = fromOrder == -1;
    windowFrame_.CheckTVAAndEuro();
    if (session_.Options.GenHeaderColor == 0)
        session_.Options.GenHeaderColor = SystemButtonFaceColour();
    if (session_.Options.ForcedCellsColor == 0)
        session_.Options.ForcedCellsColor = 0xFFFF;
    if (session_.Options.UnForcedCellsColor == 0)
        session_.Options.UnForcedCellsColor = 0xC0FFFF;
    book.setPaletteColor(56, session_.Options.GenHeaderColor);
    book.setPaletteColor(55, session_.Options.ForcedCellsColor);
    book.setPaletteColor(54, session_.Options.UnForcedCellsColor);
    const int shownSheet = book.currentSheet();
    const QString selection = book.current().selectionText();
    const int topRow = book.current().topRow();
    const int leftCol = book.current().leftCol();
    session_.RowFormatsReset = false;
    session_.RunningRecall = true;
    catalog_->hide();
    views_[0]->hide();
    panel5_->show();
    panel5_->raise();
    windowFrame_.SetWindowBusy(true);
    label2_->setText(Text(4692) + QLatin1Char(' '));
    label3_->setText(Text(2361));
    ShowProgress(true);
    const bool taskGrid = book.sheetCount() >= 2 && book.sheet(2).number(1, 24) != 0;
    KeptPrinting printing;
    if (book.sheetCount() >= 2)
        printing = KeepPrinting(book.sheet(2), session_.SetRowManual);
    if (keepUserLayout && book.sheetCount() >= 2) {
        KeepLayout(book, layout);
        layout.freeArea = KeepFreeArea(book.sheet(2), session_.MaxiTotalLine, session_.Options.FreeBottomLines);
    }

    // The tree follows the records; then the minutes are put in order.
    label2_->setText(Text(3110));
    label3_->setText(Text(1952));
    try {
        tasks::KeepingPlace(session_.TaskRecordset, [&] {
            session_.TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
            windowFrame_.FillTreeOrFail(false);
        });
    } catch (const std::exception& error) {
        session_.RunningRecall = false;
        ShowProgress(false);
        G().OperationRunning = false;
        startup::EnableEstimateWindows(true);
        const FailureMessage message = TreeFillFailureMessage(error);
        MarkPendingMinuteWorkbooks();
        windowFrame_.CloseBecauseOf(message.text, message.style, message.title);
        return false;
    }
    session_.PriceState.MasterDoNotCalcTree = false;
    bool leafMet = false;
    try {
        RepairMinutes();
        leafMet = leafMetInLastReindex_;
    } catch (const dao::Error& error) {
        MarkPendingMinuteWorkbooks();
        if (!session_.Window->ErrorWhileLoadingIt)
            ui::MsgBox(RepairFailureText(error), ui::vbExclamation);
    }

    const bool rebuilt = leafMet || fromOrder == 0 || alwaysRebuild;
    if (rebuilt) {
        try {
            SheetBuildOf(*session_.Window).X_ScanDataFillSpreadSheet();
        } catch (const tasks::TemplateUnusable&) {
            session_.RunningRecall = false;
            ShowProgress(false);
            G().OperationRunning = false;
            startup::EnableEstimateWindows(true);
            windowFrame_.CloseBecauseOf(Text(3507) + QLatin1Char(' ') + G().ProgramFolder + Text(5510), ui::vbCritical,
                                        QString());
            return false;
        }
    }

    sheet::Sheet& bordereau = book.sheet(2);
    bordereau.setNumber(2, 11, session_.Options.TVADouble);
    for (int number = 1; number <= 2; ++number)
        book.sheet(number).modifyFormat({1, 1, 2, 9}, [this](sheet::CellFormat& f) {
            f.fill.pattern = 1;
            f.fill.foreground = session_.Options.GenHeaderColor;
        });
    if (keepUserLayout)
        RestoreLayout(book, layout);
    book.sheet(1).setFormula(3, 12, QStringLiteral("Edition!M%1").arg(int(book.sheet(1).number(1, 12))));
    startup::SetGlobalPVIsWrong(*session_.Window, session_.Window->GlobalPVIsWrong);
    book.sheet(1).setShowGrid(taskGrid);
    bordereau.setColHidden(10, 26, true);
    windowFrame_.ImplanteTVAAndEuro(false);
    RestorePrinting(bordereau, printing);
    if (keepUserLayout) {
        RestoreFreeArea(bordereau, std::move(layout.freeArea), session_.MaxiTotalLine,
                        session_.Options.FreeBottomLines);
        if (rebuilt)
            for (const sheet::DrawingObject& object : layout.drawings)
                if (!bordereau.objectByName(object.name))
                    bordereau.addObject(object);
        // The task rows take their heights from the user's column widths.
        if (!session_.SetRowManual)
            bordereau.autoFitRows(3, int(bordereau.number(1, 13)) - 1);
    }

    SheetBuildOf(*session_.Window).X_AssignFontsAndAlignment();
    SetHeaderTexts();
    book.recalc();
    ShowProgress(false);
    catalog_->show();
    views_[0]->show();
    SheetBuildOf(*session_.Window).ColourParentRowsByDepth();
    estimatefile::TidyMainBookAfterLoad(book);
    book.setCurrentSheet(shownSheet >= 1 && shownSheet <= 2 ? shownSheet : 1);
    try {
        book.current().setSelectionText(selection);
        if (book.current().selection().active.row < 3)
            book.current().setActiveCell(3, book.current().activeCell().col);
        book.current().setTopLeft(std::max(1, topRow), std::max(1, leftCol));
    } catch (const sheet::Error&) {
    }
    if (keepHidden != -1)
        panel5_->hide();
    windowFrame_.SetWindowBusy(false);
    label2_->clear();
    label3_->clear();
    session_.Window->Form_Resize();
    RestoreWriteNames(book, layout);
    SheetBuildOf(*session_.Window).ShowScenarioAndShareColumns();
    return true;
}

} // namespace estimatewindow

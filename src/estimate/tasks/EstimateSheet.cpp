/*
 * Builds and maintains the two linked sheets of an estimate, "Arborescence" with a row per task
 * and "Edition" with the bordereau. A full rebuild fills a separate workbook in two passes,
 * ordinary tasks before the grand total and options after it, while a stack places the sub-totals;
 * the result is then handed over whole. Inserting or rewriting one task goes through the same row
 * writer as the rebuild. The sheets refer to each other by formulas and by row numbers kept in
 * hidden columns J to M, which later edits read to find their rows.
 */
#include "estimate/tasks/EstimateSheet.h"

#include "estimate/bordereau/VatRows.h"
#include "estimate/minute/HighlighterMarks.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tasks {

using startup::Text;

namespace {

// On the task sheet J holds the task key, K its position, M its bordereau row and L the row of its
// sub-total, or its own row again for a task without one. AA and AJ take the sums written by
// WriteTaskRowFormulas.
constexpr int ColA = 1, ColB = 2, ColC = 3, ColD = 4, ColE = 5, ColF = 6, ColH = 8, ColI = 9, ColJ = 10, ColK = 11;
constexpr int ColL = 12, ColM = 13, ColAA = 27, ColAJ = 36;
constexpr int LastUsedColumn = 256;
const QString PriceFormat = QStringLiteral("#,##0.00;-#,##0.00;0");

sheet::BorderSpec Thin(bool outline, bool insideVertical = false)
{
    sheet::BorderSpec spec;
    if (outline)
        spec.outline = int(sheet::LineStyle::Thin);
    if (insideVertical)
        spec.insideVertical = int(sheet::LineStyle::Thin);
    return spec;
}

void Arial8(sheet::Sheet& s, const sheet::Range& range, bool bold)
{
    s.modifyFormat(range, [bold](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Arial");
        f.font.size = 160;
        f.font.bold = bold;
    });
}

// Whether every cell of row `row`, columns col1..col2, already shows Arial 8 in that weight
// (a new row of the template does): such cells are not made for their format alone.
bool RowShowsArial8(const sheet::Sheet& s, int row, int col1, int col2, bool bold)
{
    std::optional<std::uint32_t> seen; // neighbours nearly always share their format
    for (int col = col1; col <= col2; ++col) {
        const std::uint32_t index = s.formatIndex(row, col);
        if (index == seen)
            continue;
        const sheet::Font& font = s.workbook().formats().at(index).font;
        if (font.name != QLatin1String("Arial") || font.size != 160 || font.bold != bold)
            return false;
        seen = index;
    }
    return true;
}

void Unlock(sheet::Sheet& s, const sheet::Range& range)
{
    s.modifyFormat(range, [](sheet::CellFormat& f) { f.locked = false; });
}

QString Column(int col)
{
    return startup::ColumnNumberToLetters(col);
}

// The formulas written on the rows of every task and sub-total, each compiled once per column:
// the row of the other sheet they show is the number written in them.
struct RowFormulas {
    RowFormulas()
    {
        for (int col = ColA; col <= ColK; ++col)
            taskSheetCells.emplace_back(QStringLiteral("Arborescence!") + QChar(u'A' + col - 1));
    }
    // "Arborescence!<column><row>": a cell of the task sheet in columns A..K.
    sheet::RowFormula& taskSheetCell(int col) { return taskSheetCells[size_t(col - ColA)]; }

    sheet::RowFormula bordereauLabel{QStringLiteral("Edition!B")};
    sheet::RowFormula bordereauRow{QStringLiteral("Edition!M")};
    // Gives the task-sheet row back from the position in K: row 7 holds position 4, and
    // Arborescence!K7+3 yields 7.
    sheet::RowFormula taskSheetRow{QStringLiteral("Arborescence!K"), QStringLiteral("+3")};
    std::vector<sheet::RowFormula> taskSheetCells;
};

void WriteSubTotalRow(sheet::Sheet& tasks, sheet::Sheet& bordereau, const RebuildSettings& settings, int r, int w,
                      RowFormulas& formulas)
{
    // Replaces the link WriteTaskRowPair put in L, so a parent's L leads to its sub-total while
    // its M stays on the heading row. This must therefore run after the parent's row pair is
    // written.
    tasks.setFormula(r, ColL, formulas.bordereauRow, w);
    // In Chinese the bare caption goes in here, and WriteSubTotalCaptions adds the parent's label
    // to it as plain text.
    if (settings.ChineseLanguage)
        bordereau.setText(w, ColB, Text(6130));
    else
        bordereau.setFormula(w, ColB, QStringLiteral("\"%1 \" & Arborescence!A%2").arg(Text(6130)).arg(r));
    // J is among the columns copied, so the sub-total row carries the parent's key there, where
    // the heading row has the word NODE.
    for (int col = ColC; col <= ColK; ++col)
        bordereau.setFormula(w, col, formulas.taskSheetCell(col), r);
    bordereau.setFormula(w, ColL, formulas.taskSheetRow, r);
    bordereau.setFormula(w, ColM, QStringLiteral("Row()"));
    bordereau.modifyFormat({w, ColA, w, ColI}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Right;
        f.alignment.wrap = true;
        f.alignment.vertical = sheet::VAlign::Bottom;
        f.font.name = QStringLiteral("Arial");
        f.font.size = 160;
        f.font.bold = true;
    });
    bordereau.setNumberFormat({w, ColD, w, ColI}, PriceFormat);
    Unlock(bordereau, {w, ColC, w, ColD});
}

} // namespace

void PaintParentPricesWhite(sheet::Sheet& taskSheet, int row)
{
    taskSheet.modifyFormat({row, ColE, row, ColI}, [](sheet::CellFormat& f) {
        f.fill = {1, 0xFFFFFF, f.fill.background};
        f.font.bold = false;
        f.font.color = 0;
    });
}

// For a single sub-total outside a pass: the formulas are compiled for this call and dropped,
// whereas the rebuild shares one RowFormulas over its rows.
void WriteSubTotalRow(sheet::Sheet& tasks, sheet::Sheet& bordereau, const RebuildSettings& settings, int r, int w)
{
    RowFormulas formulas;
    WriteSubTotalRow(tasks, bordereau, settings, r, w, formulas);
}

namespace {

// The sub-total stack of a record pass: per open level, the task row whose
// sub-total is due (0: none).
class SubTotals {
public:
    SubTotals(sheet::Sheet& tasks, sheet::Sheet& bordereau, const RebuildSettings& settings, RowFormulas& formulas,
              int& w)
        : tasks_(tasks), bordereau_(bordereau), settings_(settings), formulas_(formulas), w_(w)
    {
    }
    void reset()
    {
        entries_.fill(0);
        top_ = 0;
    }
    void parent(int depth, int row)
    {
        // Going deeper moves one level at a time, whatever `depth` is, so a parent must come
        // directly under the level already open. The outer parent's sub-total stays due until a
        // task at its own depth or a shallower one arrives.
        if (top_ < depth) {
            ++top_;
            entries_[size_t(top_)] = row;
        } else if (top_ == depth) {
            emit(entries_[size_t(top_)]);
            entries_[size_t(top_)] = row;
        } else {
            // Innermost first: with parents open at depths 1, 2 and 3, a new parent at depth 2
            // writes the sub-total of depth 3, then that of depth 2, and takes over slot 2.
            while (top_ >= depth)
                pop();
            top_ = depth;
            entries_[size_t(depth)] = row;
        }
    }
    void leaf(int depth)
    {
        // A task without children ends the parents open at its own depth or deeper, but not the
        // one it belongs to, which stands at depth - 1.
        if (top_ == depth)
            pop();
        else if (top_ > depth)
            while (top_ >= depth)
                pop();
    }
    void close()
    {
        // Depth 1 is not popped: its total is the grand total row, which the rebuild writes
        // itself.
        while (top_ >= 2)
            pop();
    }

private:
    void pop()
    {
        emit(entries_[size_t(top_)]);
        entries_[size_t(top_)] = 0;
        --top_;
    }
    void emit(int r)
    {
        // Row 0 holds a level in the stack without a sub-total: nothing is written and w stays
        // where it was.
        if (r == 0)
            return;
        WriteSubTotalRow(tasks_, bordereau_, settings_, r, w_, formulas_);
        // One row for the sub-total and a blank one after it. w_ refers to the rebuild's own row
        // counter, so the next task starts below them.
        w_ += 2;
    }

    sheet::Sheet& tasks_;
    sheet::Sheet& bordereau_;
    const RebuildSettings& settings_;
    RowFormulas& formulas_;
    int& w_;
    // Indexed by depth, so nine slots take depths up to 8.
    std::array<int, 9> entries_{};
    int top_ = 0;
};

} // namespace

sheet::Color DepthColour(int depth)
{
    // Slot 0 is filler so that the depth indexes the table directly; depths outside 1 to 7 also
    // give 0.
    static constexpr std::array<sheet::Color, 8> colours = {0,        0x000000, 0x0000FF, 0x000080,
                                                            0x800080, 0x808000, 0xFF0000, 0x800000};
    return depth >= 1 && depth <= 7 ? colours[size_t(depth)] : 0;
}

void BuildPstSheetTemplate(sheet::Workbook& book)
{
    book.clear();
    book.renameSheet(1, QStringLiteral("Arborescence"));
    book.insertSheet(2, QStringLiteral("Edition"));
    for (int number = 1; number <= 2; ++number) {
        sheet::Sheet& s = book.sheet(number);
        s.setDefaultRowHeight(240);
        Arial8(s, {1, 1, sheet::MaxRows, LastUsedColumn}, false);
        s.setNumberFormat({1, ColD, sheet::MaxRows, ColD}, QStringLiteral("#,##0.00"));
        s.setNumberFormat({1, ColE, sheet::MaxRows, ColI}, PriceFormat);
        // Has to follow the format given to the whole sheet above, which would take the bold away
        // again.
        Arial8(s, {1, ColA, 2, ColI}, true);
        s.modifyFormat({1, ColA, 2, ColI}, [](sheet::CellFormat& f) {
            f.alignment.horizontal = sheet::HAlign::Center;
            f.alignment.vertical = sheet::VAlign::Center;
        });
        s.setColWidth(ColA, ColA, 1200);
        s.setColWidth(ColB, ColB, number == 1 ? 3600 : 5400);
        s.setColWidth(ColC, ColC, 600);
        s.setColWidth(ColD, ColD, 1000);
        s.setColWidth(ColE, ColI, 1250);
        // Narrows G alone and has to follow the width given to E to I, which covers it.
        s.setColWidth(ColH - 1, ColH - 1, 700);
    }
    sheet::Sheet& tasks = book.sheet(1);
    tasks.setRowHeight(1, 1, 255);
    tasks.setRowHeight(2, 2, 260);
    tasks.setShowRowHeaders(false);
    tasks.setShowColHeaders(false);
    tasks.setFrozen(2, 0);
    tasks.setColHidden(ColJ, LastUsedColumn, true);
    tasks.setNumber(1, ColM, 0);

    sheet::Sheet& bordereau = book.sheet(2);
    bordereau.setRowHeight(1, 2, 300);
    bordereau.setFrozen(2, 0);
    bordereau.setColHidden(ColJ, 26, true);
    minute::AddHighlighterTemplates(bordereau);
    // An empty label shows nothing, nor an empty unit (of a task or of the parent a sub-total row shows).
    bordereau.setNumberFormat({1, ColA, sheet::MaxRows, ColA}, QStringLiteral("0;-0;;@"));
    // The empty third section is the one for zero: a formula that refers to an empty cell yields
    // 0, which then shows as nothing, while text still passes through the @ section.
    bordereau.setNumberFormat({1, ColC, sheet::MaxRows, ColC}, QStringLiteral("General;-General;;@"));
    // Level-font samples: sub-total (Q1), grand total (R1), simple task (S1).
    for (int col = 17; col <= 19; ++col)
        bordereau.modifyFormat(sheet::Range::cell(1, col), [col](sheet::CellFormat& f) {
            f.font.bold = col != 19;
            f.alignment.horizontal = sheet::HAlign::Right;
            f.alignment.wrap = true;
            f.alignment.vertical = sheet::VAlign::Center;
        });
    // Price template cells (see the row writer): U1 forced, V1/X1 minute selling
    // price, W1 plain, Y1 typeable, Z1 linked, U2/V2 coefficient, Z2 selling prices.
    auto cell = [&](int row, int col, sheet::Color fill, bool bold, sheet::Color colour, bool locked) {
        bordereau.modifyFormat(sheet::Range::cell(row, col), [&](sheet::CellFormat& f) {
            f.fill.pattern = 1;
            f.fill.foreground = fill;
            f.font.bold = bold;
            f.font.color = colour;
            f.locked = locked;
            f.numberFormat = PriceFormat;
        });
    };
    cell(1, 21, 0xFFFF, true, 0x0000FF, false);
    cell(1, 22, 0xCCFFCC, false, 0x008000, false);
    cell(1, 23, 0xFFFFFF, false, 0, false);
    cell(1, 24, 0xCCFFCC, false, 0x008000, false);
    cell(1, 25, 0xC0FFFF, false, 0, false);
    cell(1, 26, 0xE0E0E0, false, 0x808080, true);
    cell(2, 21, 0xFFFFFF, false, 0, false);
    cell(2, 22, 0xFFFF, true, 0x0000FF, false);
    cell(2, 26, 0xFFFFFF, false, 0, true);
    // Has to come after the cell() calls, which give these two cells the price format;
    // coefficients need five decimals.
    bordereau.setNumberFormat({2, 21, 2, 22}, QStringLiteral("0.00000;-0.00000;0"));
    bordereau.setNumber(1, 23, 1); // the bordereau shows its grid lines
    book.setCurrentSheet(1);
}

namespace {

// Where one task's rows go: its task-sheet row, its bordereau row and its record.
struct TaskRowPlace {
    int taskRow = 0;
    int bordereauRow = 0;
    bool parent = false;
    int position = 0;
    QString key;
    // Borrowed from the caller for the length of the call; null makes the writer read and trim the
    // label from the record.
    const QString* label = nullptr; // trimmed, when the caller read it
};

// The edits that give bordereau price cells the look of a task-sheet price cell, in Arial 8 with
// its weight, colour, fill, lock and number format: one by the format index of that cell, for
// the formats of the table's lineage.
class PriceLooks {
public:
    sheet::FormatEdit& of(const sheet::FormatTable& table, std::uint32_t index)
    {
        // A format index has a meaning only within one lineage of the table, so edits cached for
        // another lineage are dropped before the lookup; the same index could stand for a
        // different look.
        if (lineage_ != table.lineage()) {
            edits_.clear();
            lineage_ = table.lineage();
        }
        if (const auto found = edits_.find(index); found != edits_.end())
            return found->second;
        // A copy: the edit may add formats to the table holding the source.
        const auto made = edits_.try_emplace(index, [source = table.at(index)](sheet::CellFormat& f) {
            // Borders and alignment are not copied, so those of the bordereau cells survive the
            // edit.
            f.font.name = QStringLiteral("Arial");
            f.font.size = 160;
            f.font.bold = source.font.bold;
            f.font.color = source.font.color;
            f.fill = source.fill;
            f.locked = source.locked;
            f.numberFormat = source.numberFormat;
        });
        return made.first->second;
    }

private:
    std::uint64_t lineage_ = 0;
    std::unordered_map<std::uint32_t, sheet::FormatEdit> edits_;
};

// What the writer of task rows makes once for all the rows it writes from `records`.
struct RowPairWriter {
    // The field readers give the values of the record `records` stands on at the time, so one
    // writer serves a whole pass.
    explicit RowPairWriter(const dao::Recordset& records) : row(records) {}
    RowFormulas formulas;
    RowFormatWriter rowFormats{Text(5139)};
    bordereau::RowWriterState row;
    sheet::FormatEdit unlock{[](sheet::CellFormat& f) { f.locked = false; }};
    PriceLooks priceLooks;
};

// Whether two price cells look alike where a bordereau row shows its task-sheet row.
bool PricesLookAlike(const sheet::CellFormat& a, const sheet::CellFormat& b)
{
    // Has to compare the same properties PriceLooks copies: one copied but not compared would be
    // spread from the first cell of a run over cells that differ in it. Font name and size are
    // left out because the edit forces Arial 8.
    return a.font.bold == b.font.bold && a.font.color == b.font.color && a.fill == b.fill && a.locked == b.locked &&
           a.numberFormat == b.numberFormat;
}

// Bordereau row `w`, E to I, with the look of the price cells of task-sheet row `i`: one edit for
// each run of cells looking alike there.
void ShowPricesAsTaskSheet(sheet::Sheet& bordereau, int w, const sheet::Sheet& tasks, int i, PriceLooks& looks)
{
    const sheet::FormatTable& table = tasks.workbook().formats();
    for (int first = ColE, last = ColE; first <= ColI; first = ++last) {
        const std::uint32_t source = tasks.formatIndex(i, first);
        while (last < ColI && PricesLookAlike(tasks.format(i, last + 1), table.at(source)))
            ++last;
        bordereau.modifyFormat({w, first, w, last}, looks.of(table, source));
    }
}

// Writes the task-sheet row and the bordereau rows of the task `records` stands
// on; answers the bordereau row after them and whether its stored row format
// was compacted. The selling prices H and I come from WriteTaskRowFormulas,
// which every caller runs over the task rows afterwards.
int WriteTaskRowPair(sheet::Workbook& book, dao::Recordset& records, const bordereau::HasChildren& hasChildren,
                     const RebuildSettings& settings, const TaskRowPlace& place, RowPairWriter& writer, bool& compacted)
{
    RowFormulas& formulas = writer.formulas;
    const bordereau::TaskFields& fields = writer.row.fields;
    sheet::Sheet& tasks = book.sheet(1);
    sheet::Sheet& bordereau = book.sheet(2);
    const int i = place.taskRow;
    int w = place.bordereauRow;
    const bool parent = place.parent;
    if (!RowShowsArial8(tasks, i, ColA, ColI, parent))
        Arial8(tasks, {i, ColA, i, ColI}, parent);
    sheet::BorderSpec sides;
    sides.left = sides.right = int(sheet::LineStyle::Thin);
    sides.insideVertical = int(sheet::LineStyle::Thin);
    tasks.setBorders({i, ColA, i, ColI}, sides);
    tasks.setText(i, ColA, place.label ? *place.label : fields(bordereau::TaskFields::Label).toString().trimmed());
    tasks.setText(i, ColJ, place.key);
    tasks.setNumber(i, ColK, place.position);
    const QVariant unit = fields(bordereau::TaskFields::Unit);
    tasks.setText(i, ColC, unit.isValid() ? unit.toString().trimmed() : QString());
    tasks.setNumber(i, ColD, fields(bordereau::TaskFields::Quantity).toDouble());
    // A copy, so that `w` still names the task's first bordereau row for the links below, whatever
    // the call does with `b`.
    int b = w;
    bordereau::X_PullBasicDataInSheet1(book, records, writer.row, hasChildren, place.key, place.position, i, true, b,
                                       false, settings.Row);
    // The description runs the other way from the rest: it is held in bordereau B and mirrored on
    // the task sheet, whereas label, unit, quantity and prices start on the task sheet and are
    // mirrored in the bordereau.
    tasks.setFormula(i, ColB, formulas.bordereauLabel, w);
    tasks.setFormula(i, ColL, formulas.bordereauRow, w);
    // The link reads Edition's column M, which holds Row(), so the number keeps up when rows are
    // inserted above it.
    tasks.setFormula(i, ColM, formulas.bordereauRow, w);
    bordereau.setFormula(w, ColA, formulas.taskSheetCell(ColA), i);
    bordereau.modifyFormat(sheet::Range::cell(w, ColA), writer.unlock);
    // Cell A, in Arial 8 as well, gives the row's fitted height what the cells not made would.
    if (!RowShowsArial8(bordereau, w, ColA, ColI, false))
        Arial8(bordereau, {w, ColA, w, ColI}, false);
    if (parent) {
        // A heading row has no key of its own here, but J must not be empty: InsertNewTaskRows
        // takes the next filled J as the start of the following block.
        bordereau.setText(w, ColJ, QStringLiteral("NODE"));
    } else {
        bordereau.setFormula(w, ColC, formulas.taskSheetCell(ColC), i);
        bordereau.setFormula(w, ColD, formulas.taskSheetCell(ColD), i);
        bordereau.modifyFormat({w, ColC, w, ColD}, writer.unlock);
        // Both columns D nearly always show quantities alike already.
        if (const QString quantity = tasks.format(i, ColD).numberFormat;
            bordereau.format(w, ColD).numberFormat != quantity)
            bordereau.setNumberFormat(sheet::Range::cell(w, ColD), quantity);
        for (int col = ColE; col <= ColI; ++col)
            bordereau.setFormula(w, col, formulas.taskSheetCell(col), i);
        ShowPricesAsTaskSheet(bordereau, w, tasks, i, writer.priceLooks);
        bordereau.setFormula(w, ColJ, formulas.taskSheetCell(ColJ), i);
    }
    bordereau.setFormula(w, ColK, formulas.taskSheetCell(ColK), i);
    bordereau.setFormula(w, ColL, formulas.taskSheetRow, i);
    bordereau.setFormula(w, ColM, QStringLiteral("Row()"));
    const QString formatString = ReadRowFormatString(records, &compacted);
    // Comes last so that the task's stored row format prevails over the defaults set above. It
    // also moves w past the rows of that format, and the + 1 below adds the blank row.
    writer.rowFormats.apply(bordereau, w, formatString);
    return w + 1;
}

// How many bordereau rows the task `records` stands on takes: those of its row
// format and the blank row after them.
int BordereauRowsOfTask(dao::Recordset& records)
{
    // Measured by applying the format to a throwaway sheet from row 1, so that the row the counter
    // ends on is itself the count.
    sheet::Workbook scratch;
    int next = 1;
    ApplyRowFormatString(scratch.insertSheet(1), next, ReadRowFormatString(records), Text(5139));
    return next;
}

// The rebuild into `book`, a workbook no view shows; `shownSheet` is the sheet
// to leave current.
RebuildResult FillEstimateBookAside(sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree,
                                    const RebuildSettings& settings, const QString& templatePath, int shownSheet,
                                    const RebuildProgress& progress)
{
    RebuildResult result;
    // Workbook errors while the template is read or given its colours become TemplateUnusable, so
    // a caller can tell an unusable template from a failure further on in the rebuild.
    try {
        book.read(templatePath);
        if (book.sheetCount() < 2)
            throw TemplateUnusable(QStringLiteral("the template has fewer than two sheets"));
        book.setPaletteColor(56, settings.GenHeaderColor);
        book.setPaletteColor(55, settings.ForcedCellsColor);
        book.setPaletteColor(54, settings.UnForcedCellsColor);
        book.sheet(1).setBorders({1, ColA, 2, ColI}, Thin(true));
    } catch (const sheet::Error& error) {
        throw TemplateUnusable(QString::fromStdString(error.what()));
    }
    // Off until recalcAll at the end, as many formulas refer to rows that are not written yet.
    book.setAutoRecalc(false);
    sheet::Sheet& tasks = book.sheet(1);
    sheet::Sheet& bordereau = book.sheet(2);
    tasks.setDefaultRowHeight(240);
    if (!settings.SetRowManual)
        bordereau.setDefaultRowHeight(240);
    book.setCurrentSheet(1);

    const QString rememberedIndex = records.Index();
    records.setIndex(QStringLiteral("ScreenIndex"));
    const bordereau::HasChildren hasChildren = [&tree](int position) { return tree.hasChildren(position); };

    // w is the next free bordereau row, i the last task-sheet row used. Rows 1 and 2 are headings,
    // so the first task, at position 0, gets row 3 on both sheets.
    int w = 3;
    int i = 2;
    int g = 0;
    int lastOrdinaryRow = 2;
    RowPairWriter writer(records);
    RowFormulas& formulas = writer.formulas;
    SubTotals subTotals(tasks, bordereau, settings, formulas, w);

    auto writeTask = [&](bool parent, int position, const QString& key, const QString* label) {
        ++i;
        // Sub-totals that are due come before the task's row: they advance w, which is read only
        // afterwards in the call below. Leaving two parents moves w by 4 before the new task is
        // placed.
        if (parent)
            subTotals.parent(ReturnIndent(key), i);
        else
            subTotals.leaf(ReturnIndent(key));
        bool compacted = false;
        w = WriteTaskRowPair(book, records, hasChildren, settings, {i, w, parent, position, key, label}, writer,
                             compacted);
        result.formatsCompacted = result.formatsCompacted || compacted;
    };
    const auto closePass = [&] {
        subTotals.close();
        tasks.setFormula(3, ColL, formulas.bordereauRow, w);
    };

    // Pass 1 writes every task but the options, keeping a task-sheet row for each.
    struct TaskSeen {
        QString key;
        QString label; // read for the progress only
        int position = 0;
        bool option = false;
        bool parent = false;
        QByteArray bookmark; // options only
    };
    std::vector<TaskSeen> seen;
    if (records.RecordCount() > 0) {
        for (records.MoveFirst(); !records.EOF_(); records.MoveNext()) {
            TaskSeen task;
            task.key = writer.row.fields(bordereau::TaskFields::Index).toString();
            // The walk ends here, so records sorted after the first FF key get no rows either.
            if (task.key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive))
                break;
            task.position = writer.row.fields(bordereau::TaskFields::PosOnScreen).toInt();
            if (progress) {
                task.label = writer.row.fields(bordereau::TaskFields::Label).toString().trimmed();
                progress(task.position, task.label);
            }
            task.option = writer.row.fields(bordereau::TaskFields::IsAnOption).toInt() != 0;
            task.parent = tree.hasChildren(task.position);
            if (task.option) {
                // The bookmark leads pass 2 straight back to the record. The row stepped over
                // stays empty, which keeps the task-sheet row equal to position + 3 for the tasks
                // after it.
                task.bookmark = records.Bookmark();
                ++i;
            } else {
                writeTask(task.parent, task.position, task.key, progress ? &task.label : nullptr);
            }
            seen.push_back(std::move(task));
        }
    }
    // Writing the sub-totals still due leaves w on the row for the grand total.
    closePass();
    bordereau.setText(w, ColB, bordereau::GrandTotalCaption(settings.MasterMoney));
    bordereau.modifyFormat(sheet::Range::cell(w, ColB), [&](sheet::CellFormat& f) {
        f.alignment.horizontal = settings.GrandTotalAlignment;
        f.alignment.vertical = sheet::VAlign::Center; // as the amounts beside it
    });
    bordereau.setFormula(w, ColF, QStringLiteral("Arborescence!F3"));
    bordereau.setFormula(w, ColI, QStringLiteral("Arborescence!I3"));
    bordereau.setFormula(w, ColJ, QStringLiteral("Arborescence!J3"));
    bordereau.setFormula(w, ColK, QStringLiteral("Arborescence!K3"));
    bordereau.setFormula(w, ColL, QStringLiteral("Arborescence!K3+3"));
    bordereau.setFormula(w, ColM, QStringLiteral("Row()"));
    // M1 keeps the grand total's row number as a formula, so it follows inserted rows;
    // CheckBordereauMatchesTree and ShowsTaskRecord read it.
    bordereau.setFormula(1, ColM, formulas.bordereauRow, w);
    g = w;
    lastOrdinaryRow = i;
    // Leaves the free lines, the heading and room below it. With the total on row 20 and 5 free
    // lines, rows 21 to 25 are free, the heading is row 26 and the first option goes to row 29.
    w += settings.FreeBottomLines + 4;

    // Pass 2, over what pass 1 read: the options in the rows kept for them, their bordereau
    // rows after the grand total with the sub-totals of their parents; only their records are read.
    subTotals.reset();
    i = 2;
    for (const TaskSeen& task : seen) {
        if (progress)
            progress(task.position, task.label);
        if (task.option) {
            records.setBookmark(task.bookmark);
            // Stops before the next row whose key cell is empty, the one pass 1 kept for this
            // option; writeTask then steps onto it. If rows 3 and 4 are written and 5 is not, i
            // goes from 2 to 4 and the option lands on row 5.
            while (!tasks.text(i + 1, ColJ).isEmpty())
                ++i;
            writeTask(task.parent, task.position, task.key, progress ? &task.label : nullptr);
        } else if (task.parent) {
            // An ordinary parent goes on the stack with row 0: it keeps the depths right for
            // options below it, and its sub-total was already written in pass 1.
            subTotals.parent(ReturnIndent(task.key), 0);
        }
    }
    closePass();

    // Finishing.
    const int last = w;
    // Pass 1 stepped i over the option rows as well, so lastOrdinaryRow covers the whole tree even
    // where pass 2 ended higher up, at the last option, or at 2 with none.
    const int lastTaskRow = std::max(lastOrdinaryRow, i);
    if (lastTaskRow >= 3) {
        // Left, right and between the cells only: the tops and bottoms stay as they are.
        sheet::BorderSpec frame;
        frame.left = frame.right = frame.insideVertical = int(sheet::LineStyle::Thin);
        tasks.setBorders({3, ColA, lastTaskRow, ColI}, frame);
        Unlock(tasks, {3, ColA, lastTaskRow, ColD});
    }
    tasks.setProtected(true);
    bordereau.setProtected(true);
    Arial8(bordereau, {g, ColA, g, ColI}, true);
    if (!settings.SetRowManual)
        bordereau.autoFitRows(3, last);

    bordereau.setBorders({1, ColA, last, ColI}, Thin(true, true));
    bordereau.setBorders({1, ColA, 2, ColI}, Thin(true, true));
    bordereau.setBorders({g, ColA, g, ColI}, Thin(true));
    bordereau.modifyFormat({g, ColD, g, ColI}, [](sheet::CellFormat& f) {
        f.alignment.horizontal = sheet::HAlign::Right;
        f.alignment.wrap = false;
        f.alignment.vertical = sheet::VAlign::Center;
    });
    // After the row fitting above, which would otherwise replace this height.
    if (!settings.SetRowManual)
        bordereau.setRowHeight(g, g, 384);

    const int n = g + settings.FreeBottomLines + 1;
    bordereau.setBorders({n, ColA, last, ColI}, Thin(true));
    sheet::BorderSpec heading = Thin(true);
    heading.bottom = int(sheet::LineStyle::Thin);
    bordereau.setBorders({n, ColA, n, ColI}, heading);
    bordereau.modifyFormat({n, ColA, n, ColI}, [&](sheet::CellFormat& f) {
        f.fill.pattern = 1;
        f.fill.foreground = settings.GenHeaderColor;
        f.alignment.horizontal = sheet::HAlign::CenterAcross;
        f.alignment.vertical = sheet::VAlign::Center;
    });
    bordereau.setText(n, ColA, Text(5139));
    bordereau.modifyFormat(sheet::Range::cell(n, ColA), [](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Arial");
        f.font.size = 320;
        f.font.bold = false;
    });
    if (!settings.SetRowManual)
        bordereau.setRowHeight(n, n + 1, 512);
    // The grid drawn earlier over rows 1 to `last` runs through the free lines, so it is removed
    // here. Without free lines the range would run backwards from g + 1 to g, hence the test.
    if (settings.FreeBottomLines > 0) {
        sheet::BorderSpec none;
        none.outline = int(sheet::LineStyle::None);
        none.insideHorizontal = none.insideVertical = int(sheet::LineStyle::None);
        bordereau.setBorders({g + 1, ColA, g + settings.FreeBottomLines, ColI}, none);
    }

    bordereau.setText(last, ColJ, QStringLiteral("LAST ROW"));
    // This cell and K1 give the last row's number by formula, so it stays right after insertions;
    // InsertNewTaskRows reads K1 as the end of its search.
    bordereau.setFormula(last, ColK, QStringLiteral("ROW()"));
    bordereau.setFormula(1, ColK, QStringLiteral("K%1").arg(last));
    bordereau.setColHidden(ColJ, 26, true);
    // The user's free area: a format of the columns, not of each cell.
    Unlock(bordereau, sheet::Range::cols(ColAA, LastUsedColumn));
    tasks.setFormula(1, ColK, QStringLiteral("Edition!K1"));
    tasks.setFormula(1, ColL, QStringLiteral("Edition!M1"));
    bordereau.setSelection(sheet::Range::cell(3, ColB));
    bordereau.setTopLeft(1, 1);
    tasks.setBorders({1, ColA, 2, ColI}, Thin(true, true));
    tasks.setColHidden(ColJ, ColM, true);

    records.setIndex(rememberedIndex);
    // Variables, because WriteTaskRowFormulas may swap its two arguments. With no tasks
    // lastTaskRow is 2 and the call is skipped, as it would swap 3 and 2 and report a first line
    // below 3.
    int first = 3;
    int lastFormulaRow = lastTaskRow;
    if (lastTaskRow >= 3)
        WriteTaskRowFormulas(tasks, first, lastFormulaRow);

    book.setCurrentSheet(shownSheet >= 1 && shownSheet <= 2 ? shownSheet : 1);
    book.current().setSelection(sheet::Range::cell(3, ColB));
    // One full pass: the cells written meanwhile are not gone through one by one.
    book.recalcAll();
    book.setAutoRecalc(true);
    result.grandTotalRow = g;
    result.lastRow = last;
    result.lastTaskRow = lastTaskRow;
    return result;
}

} // namespace

RebuildResult X_ScanDataFillSpreadSheet(sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree,
                                        const RebuildSettings& settings, const QString& templatePath,
                                        const RebuildProgress& progress)
{
    // Built aside and swapped in whole: a failure half way leaves `book`, its
    // layout and its repaint and calculation switches as they were.
    sheet::Workbook scratch;
    scratch.setFormatSettings(book.formatSettings());
    // Written in bulk: the dependencies are built once, by `book` as it takes over.
    scratch.beginBulkWrite();
    const RebuildResult result =
        FillEstimateBookAside(scratch, records, tree, settings, templatePath, book.currentSheet(), progress);
    book.takeOver(scratch);
    scratch.endBulkWrite();
    return result;
}

void InsertNewTaskRows(sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree,
                       const RebuildSettings& settings, const NewTaskPlace& place)
{
    sheet::Sheet& tasks = book.sheet(1);
    sheet::Sheet& bordereau = book.sheet(2);
    const int referenceRow = place.referencePosition + TaskSheetFirstRow;
    const int t = place.newPosition + TaskSheetFirstRow;
    const bool siblingAfterParent = !place.subTask && place.referenceHadChildren;
    const bool referenceBecomesParent = place.subTask && !place.referenceHadChildren;
    // The new rows go where the next task, sub-total or grand total starts
    // after the reference task's row, or after its sub-total for a sibling.
    const int lastRow = int(bordereau.number(1, ColK));
    // Read before rows are inserted. The reference task lies above the insertion, so the number
    // stays good afterwards.
    const int referenceBordereauRow = int(tasks.number(referenceRow, ColM));
    // Starts below the reference task's own row, or below its sub-total when a sibling follows a
    // parent, and goes down while J is empty. With the task on row 10, 11 blank and the next one
    // on 12, w becomes 12 and the new rows push that one down.
    int w = int(tasks.number(referenceRow, siblingAfterParent ? ColL : ColM)) + 1;
    while (w < lastRow && bordereau.text(w, ColJ).isEmpty())
        ++w;
    const bool autoRecalc = book.autoRecalc();
    book.setAutoRecalc(false);
    const bordereau::HasChildren hasChildren = [&tree](int p) { return tree.hasChildren(p); };
    RowPairWriter writer(records);
    const auto writePair = [&](int taskRow, int bordereauRow, bool parent, int p, const QString& key) {
        bool compacted = false;
        WriteTaskRowPair(book, records, hasChildren, settings, {taskRow, bordereauRow, parent, p, key}, writer,
                         compacted);
    };
    int newRows = 0;
    KeepingPlace(records, [&] {
        records.setIndex(QStringLiteral("ScreenIndex"));
        // Positions rise along this index, so rows above the new task are renumbered where they
        // stand, and those below once the insertion has moved them. When a row is inserted at 8
        // for position 5, the task that was on row 8 sits on row 9, which is its new position 6 +
        // 3.
        for (records.MoveFirst(); !records.EOF_(); records.MoveNext()) {
            const QString key = records("WPRIndex").Value().toString();
            if (key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive))
                break;
            const int p = records("WPRPosOnScreen").Value().toInt();
            if (p == place.newPosition) {
                // The row format decides how many bordereau rows to open. With 2 rows at w = 12,
                // the task takes 12 and 13, and a first sub-task adds the sub-total on 14 and a
                // blank row 15.
                newRows = BordereauRowsOfTask(records);
                tasks.insertRows(t, 1);
                // A leaf given its first sub-task: its sub-total row and a blank row after the new task's.
                bordereau.insertRows(w, newRows + (referenceBecomesParent ? 2 : 0));
                writePair(t, w, false, p, key);
            } else {
                tasks.setText(p + TaskSheetFirstRow, ColJ, key);
                tasks.setNumber(p + TaskSheetFirstRow, ColK, p);
            }
        }
        if (!referenceBecomesParent)
            return;
        // The former leaf's own row becomes a heading row: its values move to the sub-total.
        for (records.MoveFirst(); !records.EOF_(); records.MoveNext()) {
            if (records("WPRPosOnScreen").Value().toInt() != place.referencePosition)
                continue;
            bordereau.clear({referenceBordereauRow, ColC, referenceBordereauRow, ColI});
            writePair(referenceRow, referenceBordereauRow, true, place.referencePosition,
                      records("WPRIndex").Value().toString());
            // After writePair, which points L of the reference row at the heading; this call moves
            // it to the sub-total.
            WriteSubTotalRow(tasks, bordereau, settings, referenceRow, w + newRows, writer.formulas);
            break;
        }
    });
    Unlock(tasks, {t, ColA, t, ColD});
    if (place.subTask)
        PaintParentPricesWhite(tasks, referenceRow);
    if (!settings.SetRowManual)
        bordereau.autoFitRows(w, w);
    int first = TaskSheetFirstRow;
    // The tree must already hold the new task: 6 tasks give rows 3 to 8. The whole range is
    // rewritten, since a new row can lengthen a parent's sum or make a parent of a leaf.
    int last = tree.count() + TaskSheetFirstRow - 1;
    WriteTaskRowFormulas(tasks, first, last);
    book.recalcAll();
    book.setAutoRecalc(autoRecalc);
}

// Overwrites the rows the task already has and inserts none. The bordereau row comes from the link
// in M of the task sheet.
void RewriteTaskRows(sheet::Workbook& book, dao::Recordset& records, const TaskTree& tree,
                     const RebuildSettings& settings, int position)
{
    const int taskRow = position + TaskSheetFirstRow;
    const int bordereauRow = int(book.sheet(1).number(taskRow, ColM));
    const bordereau::HasChildren hasChildren = [&tree](int p) { return tree.hasChildren(p); };
    KeepingPlace(records, [&] {
        records.setIndex(QStringLiteral("ScreenIndex"));
        // A >= seek lands on the next higher position when this one is absent, so the position is
        // compared as well; without a match the sheets stay unchanged.
        records.Seek(u">=", {position});
        if (records.NoMatch() || records("WPRPosOnScreen").Value().toInt() != position)
            return;
        bool compacted = false;
        RowPairWriter writer(records);
        WriteTaskRowPair(
            book, records, hasChildren, settings,
            {taskRow, bordereauRow, tree.hasChildren(position), position, records("WPRIndex").Value().toString()},
            writer, compacted);
    });
}

bool ShowsTaskRecord(const sheet::Workbook& book, int number, const sheet::Range& range, int freeBottomLines)
{
    // The range is first cut down to rows from 3 and columns A to I; one that lies in the headings
    // or the hidden columns leaves nothing and answers false.
    const sheet::Range shown = range.normalized().intersected({3, ColA, sheet::MaxRows, ColI});
    if (!shown.isValid() || (number != 1 && number != 2))
        return false;
    if (number == 1)
        return true;
    const int grandTotal = int(book.sheet(2).number(1, ColM));
    // A range wholly inside the free lines shows no task: with the total on row 20 and 5 free
    // lines, rows 21 to 25 answer false, but 25 to 26 true. A total below 3 turns this exception
    // off.
    const bool onlyFreeRows = grandTotal >= 3 && shown.row1 > grandTotal && shown.row2 <= grandTotal + freeBottomLines;
    return !onlyFreeRows;
}

// Walks from the bottom up, so that a parent is met after its children, and gives it a sum over
// them. Each depth has its own column for stored amounts (S to Z) and for displayed ones (AB to
// AI), so a sum over the column of depth d + 1 takes in the direct children but not their
// descendants.
void WriteTaskRowFormulas(sheet::Sheet& taskSheet, int& firstRow, int& lastRow)
{
    if (lastRow < firstRow)
        std::swap(firstRow, lastRow);
    // The message does not stop the work: the loop still goes over the rows given, from row 1 at
    // the lowest.
    if (firstRow < 3)
        ui::MsgBox(QStringLiteral("FirstLine cannot handle a value below 3 !"), ui::vbCritical,
                   QStringLiteral("DEBUGGING"));
    // For each depth, the lowest row of the block of siblings being gathered, or 0 when none is
    // open.
    std::array<int, 10> bottom{};
    int previousDepth = 0;
    sheet::RowFormula formulaH(QStringLiteral("IF($M$1=0,AM"), QStringLiteral(",NA())"));
    sheet::RowFormula formulaI(QStringLiteral("IF($M$1=0,AN"), QStringLiteral(",NA())"));
    for (int r = lastRow; r >= std::max(firstRow, 1); --r) {
        const QString key = taskSheet.text(r, ColJ);
        if (key.isEmpty())
            continue;
        const int d = std::clamp(ReturnIndent(key), 1, 8);
        // A row shallower than the one below it is a parent. With depths 1, 2, 3, 3, 2 on rows 3
        // to 7, row 4 sums U5:U6, the column of depth 3, and row 3 sums T4:T7, the column of depth
        // 2.
        if (d < previousDepth && d < 8) {
            const int e = bottom[size_t(d + 1)];
            if (e > 0) {
                const QString stored = Column(19 + d);    // depth d + 1 in S..Z
                const QString displayed = Column(28 + d); // depth d + 1 in AB..AI
                taskSheet.setFormula(r, ColAA, QStringLiteral("Sum(%1%2:%1%3)").arg(stored).arg(r + 1).arg(e));
                taskSheet.setFormula(r, ColAJ, QStringLiteral("Sum(%1%2:%1%3)").arg(displayed).arg(r + 1).arg(e));
                // The parent's own amount, quantity times sum, goes into the column of its own
                // depth, where the parent one level up picks it up.
                taskSheet.setFormula(r, 18 + d, QStringLiteral("D%1*AA%1").arg(r));
                taskSheet.setFormula(r, 27 + d, QStringLiteral("D%1*AJ%1").arg(r));
                taskSheet.setFormula(r, ColE, QStringLiteral("AJ%1").arg(r));
                taskSheet.setFormula(r, ColF, QStringLiteral("D%1*E%1").arg(r));
            }
            // Closes the block of children, so that the next parent above starts its own instead
            // of summing these rows again.
            bottom[size_t(d + 1)] = 0;
        }
        taskSheet.setFormula(r, ColH, formulaH, r);
        taskSheet.setFormula(r, ColI, formulaI, r);
        if (bottom[size_t(d)] == 0)
            bottom[size_t(d)] = r;
        previousDepth = d;
    }
}

void ColourParentRowsByDepth(sheet::Sheet& taskSheet, const TaskTree& tree)
{
    const int last = taskSheet.lastRow();
    if (last < 3)
        return;
    // Resets the rows first, so a task that has lost its sub-tasks does not keep the bold and
    // colour of a parent.
    taskSheet.modifyFormat({3, ColA, last, ColD}, [](sheet::CellFormat& f) {
        f.font.name = QStringLiteral("Arial");
        f.font.size = 160;
        f.font.bold = false;
        f.font.color = 0;
    });
    for (int r = 3; r <= last; ++r) {
        if (!tree.hasChildren(r - 3))
            continue;
        const sheet::Color colour = DepthColour(ReturnIndent(taskSheet.text(r, ColJ)));
        taskSheet.modifyFormat({r, ColA, r, ColD}, [colour](sheet::CellFormat& f) {
            f.font.bold = true;
            f.font.color = colour;
        });
    }
}

void WriteSubTotalCaptions(sheet::Workbook& book, const TaskTree& tree, bool chineseLanguage)
{
    // In the other languages the caption is a formula that follows the label by itself.
    if (!chineseLanguage)
        return;
    sheet::Sheet& tasks = book.sheet(1);
    sheet::Sheet& bordereau = book.sheet(2);
    for (const TaskNode& n : tree.nodes) {
        // Tasks without children have no sub-total, and the root at position 0 has the grand total
        // with its own caption.
        if (n.childCount == 0 || n.position == 0)
            continue;
        const int r = n.position + 3;
        // L of a parent holds its sub-total's row; 0 means there is no row to write to. The
        // caption is plain text, so this has to run again after a label changes or
        // WriteSubTotalRow rewrites the cell.
        const int b = int(tasks.number(r, ColL));
        if (b > 0)
            bordereau.setText(b, ColB, Text(6130) + QLatin1Char(' ') + tasks.text(r, ColA).trimmed());
    }
}

} // namespace tasks

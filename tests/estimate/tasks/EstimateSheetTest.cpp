/*
 * Rebuilds the estimate workbook from task records and checks the two sheets that result, the task
 * sheet and the bordereau. A test describes its tasks as specs, which become a database; the
 * records are opened from it, the task tree is filled from them, and the rebuild writes both
 * sheets from the records, the tree and a template. The sheets refer to each other by formulas and
 * by stored row numbers, so many checks follow a task from one to the other. Other tests cover
 * rebuilds that fail, bulk writes and the colouring of parent rows.
 */
#include "estimate/tasks/EstimateSheet.h"

#include "estimate/bordereau/TaskSheetRow.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "estimate/tasks/TaskTree.h"
#include "startup/Globals.h"
#include "TaskFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace tasks {
namespace {

using test::TaskSpec;

// The members keep their state between calls, so a test can rebuild a second time from the same
// records, tree and settings into the same workbook. The records must be open and the tree filled
// before the rebuild uses them, which is what rebuildFrom takes care of.
class EstimateSheetTest : public testing::Test {
protected:
    RebuildResult rebuild(const std::vector<TaskSpec>& specs, int freeBottomLines = 0)
    {
        return rebuildFrom(test::MakeEstimate(QStringLiteral("Sheet"), specs), freeBottomLines);
    }
    // Takes the path of an existing database, so a test can change its records with setTasks first
    // and rebuild afterwards.
    RebuildResult rebuildFrom(const QString& path, int freeBottomLines = 0)
    {
        records_.open(workspace_, path);
        records_.assign();
        tree_ = FillTaskTree(records_.TaskRecordset);
        settings_.FreeBottomLines = freeBottomLines;
        // The lower case and the trailing space are deliberate: the grand total's caption must
        // show the currency as "EUR)", trimmed and in capitals.
        settings_.MasterMoney = QStringLiteral("eur ");
        return X_ScanDataFillSpreadSheet(book_, records_.WPRCloneRecordset, tree_, settings_, test::TemplatePath());
    }
    // Sets fields of the task records of the estimate at `path`, by screen position.
    void setTasks(const QString& path, const std::vector<std::pair<int, QString>>& assignments)
    {
        dao::Database db = workspace_.OpenDatabase(path);
        // The field list is spliced into the statement as SQL text, so it must be a valid SET
        // list; only the position is bound as a parameter. Yes/no fields are set with -1 for true.
        for (const auto& [position, fields] : assignments)
            db.Execute(QStringLiteral("UPDATE WordProc SET %1 WHERE WPRPosOnScreen = ?").arg(fields), {position});
        db.Close();
    }
    // Formulas call this sheet Arborescence and the next one Edition. A task's row here is its
    // screen position plus 3, so the root at position 0 is on row 3.
    sheet::Sheet& tasks() { return book_.sheet(1); }
    sheet::Sheet& bordereau() { return book_.sheet(2); }

    dao::Workspace workspace_ = dao::DBEngine::DefaultWorkspace();
    TaskRecordsets records_;
    TaskTree tree_;
    RebuildSettings settings_;
    sheet::Workbook book_;
};

// Keys have 16 characters, two for each of up to eight levels; a pair of zeros means that the
// level is not used. A child's key repeats its parent's used pairs and fills the next one.
const QString Root = QStringLiteral("0100000000000000");

TEST_F(EstimateSheetTest, RootOnlyEstimate)
{
    // A quantity of 2 at 5 a unit gives the total of 10 expected on both sheets. The second
    // argument asks for two free lines below the grand total.
    const RebuildResult r = rebuild({{Root, 0, QStringLiteral("ALL"), 2, 5}}, 2);
    EXPECT_EQ(tasks().text(3, 10), Root);
    // The references run both ways: column B of the task sheet reads the bordereau, while column A
    // of the bordereau reads the task sheet.
    EXPECT_EQ(tasks().formula(3, 2), QStringLiteral("Edition!B3"));
    EXPECT_DOUBLE_EQ(tasks().number(3, 6), 10.0);
    EXPECT_EQ(bordereau().formula(3, 1), QStringLiteral("Arborescence!A3"));
    EXPECT_EQ(bordereau().text(3, 1), QStringLiteral("ALL"));
    EXPECT_TRUE(bordereau().text(4, 10).isEmpty());
    // The root is on row 3 and row 4 stays blank, which puts the grand total on row 5.
    EXPECT_EQ(r.grandTotalRow, 5);
    EXPECT_DOUBLE_EQ(bordereau().number(5, 6), 10.0);
    EXPECT_EQ(bordereau().text(5, 2), startup::Text(4796) + QStringLiteral("EUR)"));
    // Without free lines the options heading would follow the total directly on row 6; the two
    // free lines push it to row 8 and the last row from 9 to 11.
    EXPECT_EQ(bordereau().text(6 + 2, 1), startup::Text(5139));
    EXPECT_EQ(r.lastRow, 9 + 2);
    EXPECT_EQ(bordereau().text(11, 10), QStringLiteral("LAST ROW"));
    // K1 holds the last row on both sheets. The grand total's row is in M1 on the bordereau but in
    // L1 on the task sheet.
    EXPECT_EQ(bordereau().number(1, 11), 11);
    EXPECT_EQ(bordereau().number(1, 13), 5);
    EXPECT_EQ(tasks().number(1, 11), 11);
    EXPECT_EQ(tasks().number(1, 12), 5);
    EXPECT_EQ(tasks().number(3, 12), 0); // the root's L points past the last row
}

TEST_F(EstimateSheetTest, TwoLevelEstimateRollsUp)
{
    // A.1 costs 3 x 10 = 30 and A.2 costs 4 x 2.5 = 10. A therefore has a unit price of 40 and,
    // with its quantity of 2, a total of 80, which the root takes over.
    const RebuildResult r = rebuild({{Root, 0, QString()},
                                     {QStringLiteral("0101000000000000"), 1, QStringLiteral("A"), 2},
                                     {QStringLiteral("0101010000000000"), 2, QStringLiteral("A.1"), 3, 10},
                                     {QStringLiteral("0101020000000000"), 3, QStringLiteral("A.2"), 4, 2.5}});
    // The parent's unit price is the sum of its sub-tasks' totals, its total that times its quantity.
    EXPECT_DOUBLE_EQ(tasks().number(5, 6), 30.0);
    EXPECT_DOUBLE_EQ(tasks().number(6, 6), 10.0);
    // The sum covers only A's direct children, on rows 5 and 6.
    EXPECT_EQ(tasks().formula(4, 27), QStringLiteral("Sum(U5:U6)"));
    EXPECT_EQ(tasks().formula(4, 36), QStringLiteral("Sum(AD5:AD6)"));
    EXPECT_DOUBLE_EQ(tasks().number(4, 5), 40.0);
    EXPECT_DOUBLE_EQ(tasks().number(4, 6), 80.0);
    EXPECT_DOUBLE_EQ(tasks().number(3, 5), 80.0);
    EXPECT_DOUBLE_EQ(tasks().number(3, 6), 80.0);
    // Bordereau: root 3, A 5, A.1 7, A.2 9, sub-total of A at 11, grand total 13.
    EXPECT_EQ(bordereau().text(3, 10), QStringLiteral("NODE"));
    EXPECT_EQ(bordereau().text(5, 10), QStringLiteral("NODE"));
    EXPECT_EQ(bordereau().text(7, 10), QStringLiteral("0101010000000000"));
    EXPECT_DOUBLE_EQ(bordereau().number(9, 6), 10.0);
    EXPECT_EQ(bordereau().text(11, 2), startup::Text(6130) + QStringLiteral(" A"));
    EXPECT_DOUBLE_EQ(bordereau().number(11, 6), 80.0);
    // On the task sheet, L holds the bordereau row of a parent's sub-total and M that of the task
    // itself: 11 and 5 for A.
    EXPECT_EQ(tasks().number(4, 12), 11);
    EXPECT_EQ(tasks().number(4, 13), 5);
    EXPECT_EQ(r.grandTotalRow, 13);
    EXPECT_DOUBLE_EQ(bordereau().number(13, 6), 80.0);
    EXPECT_EQ(bordereau().number(5, 12), 4); // the bordereau row's task-sheet row
    EXPECT_TRUE(tasks().format(4, 1).font.bold);
    EXPECT_FALSE(tasks().format(5, 1).font.bold);
    // On the bordereau only the sub-total and grand-total rows are bold, not a parent's own row.
    EXPECT_FALSE(bordereau().format(5, 1).font.bold);
    EXPECT_FALSE(bordereau().format(3, 1).font.bold);
    EXPECT_TRUE(bordereau().format(11, 2).font.bold);
    EXPECT_TRUE(bordereau().format(13, 9).font.bold);
    // The task rows have lines left, right and between the cells, none above the first or under the last.
    const auto thin = sheet::LineStyle::Thin, none = sheet::LineStyle::None;
    EXPECT_EQ(tasks().format(3, 1).borders.top.style, none);
    EXPECT_EQ(tasks().format(6, 9).borders.bottom.style, none);
    EXPECT_EQ(tasks().format(3, 1).borders.left.style, thin);
    EXPECT_EQ(tasks().format(6, 9).borders.right.style, thin);
    EXPECT_EQ(tasks().format(5, 4).borders.right.style, thin);

    // The formulas stay right when rows are inserted above them.
    tasks().insertRows(5, 1);
    tasks().setNumber(5, 4, 0);
    book_.recalc();
    EXPECT_DOUBLE_EQ(tasks().number(7, 6), 10.0);
    EXPECT_DOUBLE_EQ(tasks().number(4, 6), 80.0);
    // Two rows inserted above the total move it from 13 to 15, and M1 has to follow, since other
    // code finds the total through it.
    bordereau().insertRows(4, 2);
    book_.recalc();
    EXPECT_DOUBLE_EQ(bordereau().number(15, 6), 80.0);
    EXPECT_EQ(bordereau().number(1, 13), 15);
}

// Leaves in each price state: every task row keeps its sides, a price cell given a
// template's format included, and each bordereau row shows its prices as the task sheet does.
TEST_F(EstimateSheetTest, TaskRowsKeepTheirSidesAndTheBordereauShowsTheirPriceStyles)
{
    const QString path = test::MakeEstimate(QStringLiteral("Styles"),
                                            {{Root, 0, QString()},
                                             {QStringLiteral("0101000000000000"), 1, QStringLiteral("plain"), 2, 10},
                                             {QStringLiteral("0102000000000000"), 2, QStringLiteral("coeff"), 1, 10},
                                             {QStringLiteral("0103000000000000"), 3, QStringLiteral("sell"), 1, 10},
                                             {QStringLiteral("0104000000000000"), 4, QStringLiteral("price"), 1, 10},
                                             {QStringLiteral("0105000000000000"), 5, QStringLiteral("total"), 3, 10},
                                             {QStringLiteral("0106000000000000"), 6, QStringLiteral("minute"), 1, 10}});
    // Each entry puts one leaf in a different price state; position 1 is left out and stays plain
    // for comparison.
    setTasks(path, {{2, QStringLiteral("WPRForcedMode = -1, WPRForcedCoeff = 1.5")},
                    {3, QStringLiteral("WPRForcedMode = -1, WPRForcedCoeff = 0, WPRForcedPricePerUnit = 12.5, "
                                       "WPRForcedSellingPricePerUnit = 20")},
                    {4, QStringLiteral("WPRForcedMode = -1, WPRForcedPricePerUnit = 9")},
                    {5, QStringLiteral("WPRByTotal = -1, WPRForcedMode = -1, WPRForcedTotalPrice = 50")},
                    {6, QStringLiteral("WPRTotalPVFromMinute = -1")}});
    const RebuildResult r = rebuildFrom(path);
    // Six leaves at positions 1 to 6 end on task row 6 + 3 = 9. The loops below depend on this
    // number, so a wrong one stops the test here.
    ASSERT_EQ(r.lastTaskRow, 9);
    const auto thin = sheet::LineStyle::Thin;
    for (int row = 3; row <= r.lastTaskRow; ++row)
        for (int col = 1; col <= 9; ++col) {
            SCOPED_TRACE(QStringLiteral("row %1 col %2").arg(row).arg(col).toStdString());
            EXPECT_EQ(tasks().format(row, col).borders.left.style, thin);
            EXPECT_EQ(tasks().format(row, col).borders.right.style, thin);
        }
    std::set<std::tuple<bool, sheet::Color, bool>> looks; // weight, fill, lock of the price cells
    for (int row = 4; row <= r.lastTaskRow; ++row) {
        // Column M leads from the task row to its bordereau row; the two row numbers differ
        // because the bordereau leaves blank rows between tasks.
        const int w = int(tasks().number(row, 13));
        for (int col = 5; col <= 9; ++col) {
            SCOPED_TRACE(QStringLiteral("row %1 col %2").arg(row).arg(col).toStdString());
            const sheet::CellFormat& shown = bordereau().format(w, col);
            const sheet::CellFormat& task = tasks().format(row, col);
            EXPECT_EQ(shown.font.name, QStringLiteral("Arial"));
            EXPECT_EQ(shown.font.size, 160);
            EXPECT_EQ(shown.font.bold, task.font.bold);
            EXPECT_EQ(shown.font.color, task.font.color);
            EXPECT_EQ(shown.fill, task.fill);
            EXPECT_EQ(shown.locked, task.locked);
            EXPECT_EQ(shown.numberFormat, task.numberFormat);
            looks.insert({task.font.bold, task.fill.foreground, task.locked});
        }
    }
    // Without this check the comparisons above would also pass if every price cell had the same
    // plain look on both sheets.
    EXPECT_GE(looks.size(), 4u); // the states give the price cells several looks
}

// In a bulk write (the rebuild's) the row writer writes a task row's numbers together, else one
// by one: in each price state the task rows end alike, their values, formulas and formats.
TEST_F(EstimateSheetTest, TaskRowNumbersWrittenTogetherEndAsWrittenOneByOne)
{
    const QString path = test::MakeEstimate(QStringLiteral("Together"),
                                            {{Root, 0, QString()},
                                             {QStringLiteral("0101000000000000"), 1, QStringLiteral("A")},
                                             {QStringLiteral("0101010000000000"), 2, QStringLiteral("coeff"), 2, 10},
                                             {QStringLiteral("0101020000000000"), 3, QStringLiteral("sell"), 1, 10},
                                             {QStringLiteral("0102000000000000"), 4, QStringLiteral("price"), 4, 10},
                                             {QStringLiteral("0103000000000000"), 5, QStringLiteral("total"), 3, 10},
                                             {QStringLiteral("0104000000000000"), 6, QStringLiteral("minute"), 1, 10},
                                             {QStringLiteral("0105000000000000"), 7, QStringLiteral("wrong"), 2, 10},
                                             {QStringLiteral("0106000000000000"), 8, QStringLiteral("OPT"), 1, 7, 1}});
    // Besides the forced prices, some records get stored values such as an alternate quantity or
    // an old total, so that the two ways of writing are compared on those as well.
    setTasks(path, {{2, QStringLiteral("WPRForcedMode = -1, WPRForcedCoeff = 1.5, TheAlternateQty2 = 3")},
                    {3, QStringLiteral("WPRForcedMode = -1, WPRForcedCoeff = 0, WPRForcedPricePerUnit = 12.5, "
                                       "WPRForcedSellingPricePerUnit = 20")},
                    {4, QStringLiteral("WPRForcedMode = -1, WPRForcedPricePerUnit = 9, WPRPVAfterCoeffs = 50")},
                    {5, QStringLiteral("WPRByTotal = -1, WPRForcedMode = -1, WPRForcedTotalPrice = 50")},
                    {6, QStringLiteral("WPRTotalPVFromMinute = -1, WPRtotalPrice = 7")},
                    {7, QStringLiteral("WPRDataIsWrong = -1")}});
    records_.open(workspace_, path);
    records_.assign();
    tree_ = FillTaskTree(records_.TaskRecordset);
    const bordereau::HasChildren hasChildren = [&](int position) { return tree_.hasChildren(position); };
    // Writes all the task rows into a fresh workbook read from the template, so the two runs share
    // nothing but the records and the tree. It returns each cell's entry and format in row order.
    const auto taskRows = [&](bool bulk) {
        sheet::Workbook book;
        book.read(test::TemplatePath());
        if (bulk)
            book.beginBulkWrite();
        dao::Recordset& records = records_.WPRCloneRecordset;
        // The walk below goes by screen position, so the index is set before the row writer's
        // state is made and before the first move.
        records.setIndex(QStringLiteral("ScreenIndex"));
        bordereau::RowWriterState state(records);
        for (records.MoveFirst(); !records.EOF_(); records.MoveNext()) {
            const int position = records("WPRPosOnScreen").Value().toInt();
            // Starts at 0 for each record, so no bordereau row is carried over from the task
            // before.
            int bordereauRow = 0;
            bordereau::X_PullBasicDataInSheet1(book, records, state, hasChildren,
                                               records("WPRIndex").Value().toString(), position, position + 3, true,
                                               bordereauRow, false, settings_.Row);
        }
        // The bulk write is closed before the cells are read, so the snapshot is taken from a
        // finished sheet.
        if (bulk)
            book.endBulkWrite();
        std::vector<std::pair<QString, sheet::CellFormat>> cells;
        // Nine tasks at positions 0 to 8 fill rows 3 to 11.
        for (int row = 3; row <= 11; ++row)
            for (int col = 1; col <= 47; ++col)
                cells.emplace_back(book.sheet(1).entryText(row, col), book.sheet(1).format(row, col));
        return cells;
    };
    const auto together = taskRows(true);
    const auto oneByOne = taskRows(false);
    ASSERT_EQ(together.size(), oneByOne.size());
    for (size_t i = 0; i < together.size(); ++i) {
        // Turns the flat index back into a cell: 47 columns make a row, so index 100 is row 3 + 2
        // = 5 and column 1 + 6 = 7.
        SCOPED_TRACE(QStringLiteral("row %1 col %2").arg(3 + int(i) / 47).arg(1 + int(i) % 47).toStdString());
        EXPECT_EQ(together[i].first.toStdString(), oneByOne[i].first.toStdString());
        EXPECT_TRUE(together[i].second == oneByOne[i].second);
    }
    // Two runs that wrote nothing would also be equal, so one cell that must hold an entry is
    // checked.
    EXPECT_FALSE(together[size_t(2 * 47 + 6)].first.isEmpty()); // G5, the forced coefficient
}

TEST_F(EstimateSheetTest, DeeperBranchClosesWithTwoSubTotalsAndOptionsGoBelow)
{
    // A and A.1 each have a single child, B follows the option, and the last key begins with FF,
    // which marks it as a buffer copy. One free line is asked for.
    const RebuildResult r = rebuild({{Root, 0, QString()},
                                     {QStringLiteral("0101000000000000"), 1, QStringLiteral("A")},
                                     {QStringLiteral("0101010000000000"), 2, QStringLiteral("A.1")},
                                     {QStringLiteral("0101010100000000"), 3, QStringLiteral("A.1.1"), 1, 4},
                                     {QStringLiteral("0102000000000000"), 4, QStringLiteral("OPT"), 1, 7, 1},
                                     {QStringLiteral("0103000000000000"), 5, QStringLiteral("B"), 1, 1},
                                     {QStringLiteral("FF01000000000000"), 6, QStringLiteral("COPY"), 1, 99}},
                                    1);
    // A.1.1 at 9 + blank; sub-total of A.1 at 11, of A at 13; B at 15; grand total 17.
    EXPECT_EQ(bordereau().formula(11, 3), QStringLiteral("Arborescence!C5"));
    EXPECT_EQ(bordereau().formula(13, 3), QStringLiteral("Arborescence!C4"));
    EXPECT_EQ(bordereau().text(15, 1), QStringLiteral("B"));
    EXPECT_EQ(r.grandTotalRow, 17);
    // The option keeps its task-sheet row; its bordereau row is in the option block.
    EXPECT_EQ(tasks().text(7, 1), QStringLiteral("OPT"));
    // After the total on row 17 come the free line and then the heading on row 19; the first
    // option's row is three below, on row 22.
    EXPECT_EQ(bordereau().text(17 + 1 + 1, 1), startup::Text(5139));
    EXPECT_EQ(bordereau().text(17 + 1 + 4, 1), QStringLiteral("OPT"));
    // The buffer copy is never written.
    EXPECT_TRUE(tasks().text(9, 10).isEmpty());
    // B at position 5 is the last task written, so the last row is 8 although a copy sits at
    // position 6.
    EXPECT_EQ(r.lastTaskRow, 8);
}

// Options of several branches keep their task-sheet rows and get their bordereau rows under the
// grand total, in their order, each from its own record; both passes report every task.
TEST_F(EstimateSheetTest, OptionsOfSeveralBranchesAreWrittenFromTheirOwnRecords)
{
    // The options lie between ordinary tasks, at positions 3, 5 and 7, and have different
    // quantities and prices. A row written from a neighbour's record would show a wrong total.
    const std::vector<TaskSpec> specs = {{Root, 0, QString()},
                                         {QStringLiteral("0101000000000000"), 1, QStringLiteral("A")},
                                         {QStringLiteral("0101010000000000"), 2, QStringLiteral("A.1"), 1, 4},
                                         {QStringLiteral("0101020000000000"), 3, QStringLiteral("A.OPT"), 2, 7, 1},
                                         {QStringLiteral("0102000000000000"), 4, QStringLiteral("B")},
                                         {QStringLiteral("0102010000000000"), 5, QStringLiteral("B.OPT"), 3, 5, 1},
                                         {QStringLiteral("0102020000000000"), 6, QStringLiteral("B.1"), 1, 2},
                                         {QStringLiteral("0103000000000000"), 7, QStringLiteral("C.OPT"), 1, 9, 1}};
    records_.open(workspace_, test::MakeEstimate(QStringLiteral("Options"), specs));
    records_.assign();
    tree_ = FillTaskTree(records_.TaskRecordset);
    std::vector<std::pair<int, QString>> reported;
    // The callback gets the position and the label of each task as the rebuild reaches it, which
    // makes the order of the walk visible.
    const RebuildResult r = X_ScanDataFillSpreadSheet(
        book_, records_.WPRCloneRecordset, tree_, settings_, test::TemplatePath(),
        [&reported](int position, const QString& label) { reported.emplace_back(position, label); });

    std::vector<std::pair<int, QString>> tasksInOrder;
    for (const TaskSpec& spec : specs) {
        tasksInOrder.emplace_back(spec.position, spec.label);
        EXPECT_EQ(tasks().text(spec.position + 3, 1), spec.label);
        EXPECT_EQ(tasks().text(spec.position + 3, 10), spec.key);
        // Parents are skipped because their totals come from their children and not from their own
        // quantity and price.
        if (!tree_.hasChildren(spec.position)) {
            EXPECT_DOUBLE_EQ(tasks().number(spec.position + 3, 6), spec.quantity * spec.costPerUnit) << spec.position;
        }
    }
    std::vector<std::pair<int, QString>> twice = tasksInOrder;
    twice.insert(twice.end(), tasksInOrder.begin(), tasksInOrder.end());
    // One full pass must end before the next begins: eight tasks give sixteen reports, the same
    // eight in the same order twice.
    EXPECT_EQ(reported, twice);

    // Under the grand total: the options' heading, then each option's row pointing at its task row.
    std::vector<QString> below;
    for (int row = r.grandTotalRow + 1; row <= r.lastRow; ++row) {
        const QString formula = bordereau().formula(row, 1);
        // The heading and the blank rows have no formula in column A, so only the options' rows go
        // on.
        if (formula.isEmpty())
            continue;
        below.push_back(bordereau().text(row, 1));
        // The digits after the column letter are the task row: "Arborescence!A6" gives 6, the row
        // of A.OPT at position 3.
        const int taskRow = formula.mid(QStringLiteral("Arborescence!A").size()).toInt();
        EXPECT_EQ(bordereau().text(row, 1), tasks().text(taskRow, 1));
        EXPECT_DOUBLE_EQ(bordereau().number(row, 6), tasks().number(taskRow, 6)) << taskRow;
        // Checks the way back as well: column M of the option's task row must name this bordereau
        // row.
        EXPECT_EQ(int(tasks().number(taskRow, 13)), row);
    }
    EXPECT_EQ(below, (std::vector<QString>{QStringLiteral("A.OPT"), QStringLiteral("B.OPT"), QStringLiteral("C.OPT")}));
}

TEST_F(EstimateSheetTest, MissingTemplateIsReported)
{
    // No records have been opened in this test, so the template has to be refused before any
    // record is read.
    EXPECT_THROW(X_ScanDataFillSpreadSheet(book_, records_.WPRCloneRecordset, tree_, settings_,
                                           testsupport::Home() + QStringLiteral("none.VTS")),
                 TemplateUnusable);
}

// A rebuild that fails half way leaves the workbook it was given as it was:
// its sheets, the user's columns, its current sheet and both its switches.
TEST_F(EstimateSheetTest, FailureHalfWayLeavesTheWorkbookAsItWas)
{
    rebuild({{Root, 0, QString()},
             {QStringLiteral("0101000000000000"), 1, QStringLiteral("A"), 2, 3},
             {QStringLiteral("0102000000000000"), 2, QStringLiteral("B"), 1, 4}});
    // These edits exist only in the workbook and not in the records. A rebuild that wrote into the
    // given workbook before it failed would lose them.
    bordereau().setColWidth(2, 2, 7000);
    bordereau().setColWidth(30, 30, 2500);
    bordereau().setText(1, 30, QStringLiteral("Remarque"));
    tasks().setText(4, 1, QStringLiteral("A typed"));
    book_.setCurrentSheet(2);
    const int grandTotal = int(bordereau().number(1, 13));
    const double total = bordereau().number(grandTotal, 6);
    // 2 x 3 for A and 1 x 4 for B give 10.
    ASSERT_DOUBLE_EQ(total, 10.0);

    // Throws from the progress callback at position 2, when the root and A have already been
    // reported. The exception must reach the caller with its type unchanged.
    const RebuildProgress failAtTheSecondTask = [](int position, const QString&) {
        if (position == 2)
            throw std::runtime_error("the records went away");
    };
    EXPECT_THROW(X_ScanDataFillSpreadSheet(book_, records_.WPRCloneRecordset, tree_, settings_, test::TemplatePath(),
                                           failAtTheSecondTask),
                 std::runtime_error);
    // Repainting and automatic recalculation must be on again after the exception, or the user
    // would be left with a workbook that no longer updates.
    EXPECT_TRUE(book_.repaint());
    EXPECT_TRUE(book_.autoRecalc());
    EXPECT_EQ(book_.currentSheet(), 2);
    EXPECT_EQ(bordereau().colWidthSetting(2), 7000);
    EXPECT_EQ(bordereau().colWidthSetting(30), 2500);
    EXPECT_EQ(bordereau().text(1, 30), QStringLiteral("Remarque"));
    EXPECT_EQ(tasks().text(4, 1), QStringLiteral("A typed"));
    EXPECT_EQ(int(bordereau().number(1, 13)), grandTotal);
    EXPECT_DOUBLE_EQ(bordereau().number(grandTotal, 6), total);

    // One that completes replaces the whole workbook.
    X_ScanDataFillSpreadSheet(book_, records_.WPRCloneRecordset, tree_, settings_, test::TemplatePath());
    EXPECT_EQ(tasks().text(4, 1), QStringLiteral("A"));
    EXPECT_TRUE(bordereau().text(1, 30).isEmpty());
    EXPECT_TRUE(book_.repaint());
    EXPECT_TRUE(book_.autoRecalc());
    EXPECT_EQ(book_.currentSheet(), 2);
}

TEST_F(EstimateSheetTest, ParentRowsColouredByDepth)
{
    std::vector<TaskSpec> specs{{Root, 0, QString()}};
    QString key = Root;
    for (int depth = 2; depth <= 8; ++depth) {
        // Fills the next pair of the key, so each task is the only child of the one before. At
        // depth 8 the pair at offset 14 is filled and the key is full.
        key.replace(2 * (depth - 1), 2, QStringLiteral("01"));
        specs.push_back({key, depth - 1, QStringLiteral("L%1").arg(depth)});
    }
    rebuild(specs);
    ColourParentRowsByDepth(tasks(), tree_);
    // Depths 1 to 7 are parents, on rows 3 to 9. The task at depth 8 is a leaf on row 10 and must
    // not turn bold.
    for (int depth = 1; depth <= 7; ++depth) {
        EXPECT_TRUE(tasks().format(depth + 2, 1).font.bold) << depth;
        EXPECT_EQ(tasks().format(depth + 2, 4).font.color, DepthColour(depth)) << depth;
    }
    // The value keeps blue in its high byte and red in its low one.
    EXPECT_EQ(DepthColour(7), 0x800000u); // navy
    EXPECT_FALSE(tasks().format(10, 1).font.bold);
}

} // namespace
} // namespace tasks

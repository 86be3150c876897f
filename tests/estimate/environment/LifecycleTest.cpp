/*
 * Follows the environment workbook through its life: built or read from the master, opened from a
 * working file, rebuilt, unloaded, stored in the estimate database and opened again. Opening is a
 * load followed by an activation, and saving is an unload, which raises the window's record flag,
 * followed by the store, which clears it on success. The tests put old, damaged or unsaved
 * workbooks into that path and check what is kept and what is replaced. Message boxes have to be
 * announced before the call that shows them. The last tests ask about locks, protected cells and
 * sheet names on an open workbook.
 */
#include "EnvironmentFixture.h"

#include "estimate/environment/Conversions.h"
#include "estimate/environment/Master.h"
#include "estimate/environment/Rebuild.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/environment/SheetNames.h"
#include "estimatefile/EnvironSheets.h"

#include <QFile>
#include <QTabBar>

namespace environment {
namespace {

using startup::Text;

// Saves the workbook and gives back the bytes of the file, so that two workbooks can be compared
// whole. A file that cannot be opened gives an empty array.
QByteArray Written(sheet::Workbook& book, const QString& path)
{
    book.write(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The master installed beside the program is the one the code builds
// (ZERADERU_WRITE_MASTER=path writes it again).
TEST_F(EnvironmentTest, InstalledMasterIsTheOneBuiltByCode)
{
    sheet::Workbook built;
    BuildMasterWorkbook(built);
    // Writing the new master comes before the comparison, so the file is produced even when the
    // installed master no longer matches and the test fails.
    if (const QByteArray target = qgetenv("ZERADERU_WRITE_MASTER"); !target.isEmpty())
        built.write(QString::fromLocal8Bit(target));
    sheet::Workbook installed;
    installed.read(testsupport::BinaryFolder() + MasterFileName);
    ASSERT_EQ(installed.sheetCount(), SheetCount);
    // The installed file is read and written again instead of being compared as it lies on disk:
    // both sides then come from the same writer, and only a difference in content counts.
    EXPECT_EQ(Written(installed, testsupport::Home() + QStringLiteral("a.VTS")),
              Written(built, testsupport::Home() + QStringLiteral("b.VTS")));
}

// Checks the names first and then the tabs, which are a selection of the 37 sheets made from the
// option words.
TEST_F(EnvironmentTest, NewEstimateShowsThirtySevenNamedSheetsWithTabsFollowingTheOptionBits)
{
    Open();
    sheet::Workbook& book = window.book;
    // An assertion that ends the test, because the lines below reach for sheets up to 37.
    ASSERT_EQ(book.sheetCount(), SheetCount);
    EXPECT_EQ(book.sheet(LabourSheet).name(), Text(5304));
    EXPECT_EQ(book.sheet(SupplySheet).name(), Text(2954));
    EXPECT_EQ(book.sheet(CurrencySheet).name(), Text(4769));
    EXPECT_EQ(book.sheet(10).name(), Text(2968) + QStringLiteral(" 01"));
    EXPECT_EQ(book.sheet(19).name(), Text(2968) + QStringLiteral(" 10"));
    EXPECT_EQ(book.sheet(20).name(), Text(2806));
    // The text numbers do not keep one distance from the sheet numbers: 20 has 2806, but 36 has
    // 2823 and 37 has 2824. A name can't be worked out from the first one by adding.
    EXPECT_EQ(book.sheet(37).name(), Text(2824));
    EXPECT_EQ(book.sheet(LabourSheet).text(3, 2), Text(4450));
    EXPECT_EQ(book.sheet(CurrencySheet).text(4, 2), QStringLiteral("EUR"));
    EXPECT_EQ(book.sheet(CurrencySheet).text(5, 2), QStringLiteral("EUR"));
    EXPECT_FALSE(window.record); // nothing to store yet: the master is what a new estimate starts from

    // Fills a new tab bar on each call and reads the sheet numbers back from its tabs. The options
    // are captured by reference, so a later call sees the bits changed in between.
    const auto tabSheets = [&] {
        QTabBar tabs;
        FillTheSheetBar(book, window.options, tabs);
        std::vector<int> sheets;
        for (int i = 0; i < tabs.count(); ++i)
            sheets.push_back(TabSheetNumber(tabs, i));
        return sheets;
    };
    EXPECT_EQ(tabSheets(), (std::vector<int>{1, 2, 3, 4, 8, 9}));
    window.options.EnvirWord = 0x1;              // totals by supplier
    // The bits of this word work in opposite senses: 0x1 takes sheet 1 away, while 0x20 brings
    // sheet 20 in.
    window.options.SecondEnvirWord = 0x1 | 0x20; // no free sheet 1, free sheet 20
    window.options.ThirdEnvirWord = 0x100;       // free sheet 37
    EXPECT_EQ(tabSheets(), (std::vector<int>{2, 3, 4, 5, 8, 9, 20, 37}));
    book.setCurrentSheet(1); // on a hidden tab: the first shown sheet becomes current
    // Called for its effect on the workbook; the list is not needed. Filling the bar also moves
    // the current sheet off a hidden tab.
    tabSheets();
    EXPECT_EQ(book.currentSheet(), 2);
}

// Each case writes a workbook with an older number of sheets as the working file and activates the
// window on it.
TEST_F(EnvironmentTest, OlderLayoutsAreBroughtToThirtySevenSheets)
{
    struct Case {
        int sheets;
        // With 20 sheets the old 10 to 20 become the last ones, 27 to 37, hence 10 + 17 = 27. With
        // 40 sheets the tenth stays in its place.
        int formerTenAt; // where the old sheet 10 ends, 0 when there was none
        bool warned;
    };
    for (const Case c : {Case{7, 0, false}, Case{8, 0, false}, Case{20, 27, false}, Case{40, 10, true}}) {
        SCOPED_TRACE(c.sheets);
        sheet::Workbook old;
        // A new workbook has one sheet already, so one less than the wanted number is added.
        old.insertSheets(2, c.sheets - 1);
        if (c.sheets >= 10)
            old.sheet(10).setText(1, 1, QStringLiteral("kept"));
        old.sheet(1).setText(1, 1, QStringLiteral("mine"));
        old.write(EnvironmentWorkFile(0));
        if (c.warned)
            testsupport::Ui().expectBox(Text(8427));
        window.options.SharedSheet1ToFreeze = 58;
        // A fresh state makes the activation start anew for each case.
        state = {};
        EnvironForm_Activate(window, state);
        ASSERT_EQ(window.book.sheetCount(), SheetCount);
        EXPECT_EQ(window.book.sheet(1).text(1, 1), QStringLiteral("mine"));
        EXPECT_EQ(window.book.sheet(CurrencySheet).name(), Text(4769));
        // Files of 7 or 8 sheets have no sheet 9, so it is supplied with its row numbers, 60
        // standing in row 63. The longer files bring their own sheet 9, which is blank here and
        // stays so.
        EXPECT_EQ(window.book.sheet(UserColumnSheet).text(63, 1),
                  c.sheets == 7 || c.sheets == 8 ? QStringLiteral("60") : QString());
        if (c.formerTenAt != 0) {
            EXPECT_EQ(window.book.sheet(c.formerTenAt).text(1, 1), QStringLiteral("kept"));
        }
        if (c.sheets <
            SheetCount) { // added free sheets, and former sheets moved to 27..37, take the names of their places
            EXPECT_EQ(window.book.sheet(36).name(), Text(2823));
        }
        // Only the 40-sheet file, which is cut to 37, has this value changed, from 58 to 38.
        EXPECT_EQ(window.options.SharedSheet1ToFreeze, c.warned ? 38 : 58);
        // Nothing pending means that the announced box was really shown.
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
}

TEST_F(EnvironmentTest, UnreadableWorkbookIsRepairedFromTheMasterWithAMessage)
{
    {
        // The inner block closes the file, and so flushes it, before Open reads it.
        QFile file(EnvironmentWorkFile(0));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a workbook at all");
    }
    // Set to another mode than the expected one, so that the check below proves the repair resets
    // it.
    window.options.PVMode = CoefficientPerKind;
    testsupport::Ui().expectBox(Text(3876));
    Open();
    EXPECT_EQ(window.book.sheetCount(), SheetCount);
    EXPECT_EQ(window.options.PVMode, OneCoefficient);
    EXPECT_TRUE(window.record); // the repaired workbook is stored at the next save
}

// Values, formulas, formats and the current sheet must all come back from the database copy.
TEST_F(EnvironmentTest, WorkbookRoundTripsThroughSaveAndReopen)
{
    Open();
    sheet::Sheet& free = window.book.sheet(20);
    free.setNumber(2, 2, 12.5);
    free.setFormula(3, 2, QStringLiteral("B2*2"));
    free.modifyFormat(sheet::Range::cell(3, 2), [](sheet::CellFormat& f) { f.font.bold = true; });
    window.book.setCurrentSheet(20);
    window.unloaded = false;
    // The unload has to precede the store: it raises the record flag, which is still false after a
    // plain opening.
    EOverUnload(window, state);
    ASSERT_TRUE(window.record);
    // False means success here. The flag is passed by address, and the store clears it once the
    // workbook is in the table.
    EXPECT_FALSE(estimatefile::StoreSheetsInEnvironTable(
        window.database, {0, nullptr, &window.record, qint16(state.CurrentTabVCI)}, false));
    EXPECT_FALSE(window.record);

    // Closed: the working file goes; the next opening extracts the stored copy.
    QFile::remove(EnvironmentWorkFile(0));
    TestWindow reopened;
    reopened.QuotationID = 0;
    reopened.options = window.options;
    reopened.database = window.database;
    EnvironmentState again;
    EmulateEnvironForm_Load(reopened, again);
    EnvironForm_Activate(reopened, again);
    ASSERT_EQ(reopened.book.sheetCount(), SheetCount);
    const sheet::Sheet& read = reopened.book.sheet(20);
    EXPECT_EQ(read.number(2, 2), 12.5);
    EXPECT_EQ(read.formula(3, 2), QStringLiteral("B2*2"));
    // B3 holds B2*2, so 2 x 12.5 = 25.
    EXPECT_EQ(read.number(3, 2), 25);
    EXPECT_TRUE(read.format(3, 2).font.bold);
    EXPECT_EQ(reopened.book.currentSheet(), 20);
}

TEST_F(EnvironmentTest, AFailedStoreKeepsTheEstimateOpenAndTheNextOpeningStartsFromTheMaster)
{
    Open();
    window.book.sheet(20).setText(1, 1, QStringLiteral("unsaved"));
    window.unloaded = false;
    EOverUnload(window, state);
    // The trigger makes SQLite abort the update of the table with an error, which stands for a
    // full disk.
    window.database.Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON EnvironTable "
                                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    testsupport::Ui().expectBox(Text(2531));
    // The store reports its failure; the program goes on (an ended process would fail the test).
    EXPECT_TRUE(estimatefile::StoreSheetsInEnvironTable(window.database, {0, nullptr, &window.record, 2}, false));
    EXPECT_TRUE(window.record); // still to be stored
    EXPECT_EQ(window.book.sheet(20).text(1, 1), QStringLiteral("unsaved"));
    // The failure is also noted in the database, which is all that the second window below shares
    // with this one.
    EXPECT_EQ(estimatefile::ReadEstimateOption(window.database, QStringLiteral("Dont_Load_Env")), -1);

    // Opened again while its working file is there: said, and the master replaces it.
    TestWindow reopened;
    reopened.QuotationID = 0;
    reopened.database = window.database;
    EnvironmentState again;
    testsupport::Ui().expectBox(Text(1138));
    EmulateEnvironForm_Load(reopened, again);
    EnvironForm_Activate(reopened, again);
    EXPECT_EQ(reopened.book.sheetCount(), SheetCount);
    // The text typed before the failed store is gone, because the master took the place of the
    // working file.
    EXPECT_TRUE(reopened.book.sheet(20).text(1, 1).isEmpty());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST_F(EnvironmentTest, TheDisplayOptionMarksThePricesWrongOnlyWhenItLaysTheSellingColumnsOut)
{
    // Set before the opening, so that the opening's own rebuild lays the selling columns out.
    window.options.ThirdEnvirWord = 0x200; // Disp
    Open();
    EXPECT_TRUE(window.GlobalPVIsWrong);
    EXPECT_FALSE(window.book.sheet(FamilySheet).colHidden(104));
    window.book.sheet(FamilySheet).setNumber(10, 104, 55); // collected since
    // Puts the flag as it is once prices are right, so that a second layout would show up both
    // here and in the 55 above.
    window.GlobalPVIsWrong = false;
    RebuildEnvironSheets(window, {}); // the next opening
    EXPECT_FALSE(window.GlobalPVIsWrong);
    EXPECT_EQ(window.book.sheet(FamilySheet).number(10, 104), 55);
}

// The empty heading in I3 is what makes the page an older one. The first rebuild then clears G10
// and marks the prices wrong; the second finds the page up to date and leaves both alone.
TEST_F(EnvironmentTest, AnOlderSupplierPageGetsItsLabourAndSellingColumnsOnce)
{
    Open();
    sheet::Sheet& suppliers = window.book.sheet(SupplierSheet);
    EXPECT_EQ(suppliers.text(3, 9), Text(7183)); // the master's page is up to date
    suppliers.setText(3, 9, QString());          // as an older page
    suppliers.setNumber(10, 7, 12);
    window.GlobalPVIsWrong = false;
    RebuildEnvironSheets(window, {});
    EXPECT_EQ(suppliers.text(3, 7), Text(7184));
    EXPECT_EQ(suppliers.number(10, 7), 0);
    EXPECT_TRUE(window.GlobalPVIsWrong);
    suppliers.setNumber(10, 7, 12);
    window.GlobalPVIsWrong = false;
    RebuildEnvironSheets(window, {});
    EXPECT_EQ(suppliers.number(10, 7), 12);
    EXPECT_FALSE(window.GlobalPVIsWrong);
}

TEST_F(EnvironmentTest, LockQuestionsFollowTheLockStringAndThePriceMode)
{
    Open();
    sheet::Workbook& book = window.book;
    window.options.EnvironIsLocked = true;
    // Each character stands for one sheet, counted from 1, so sheet 20 lies past the end of the
    // string and sheet 3 within it.
    window.options.SharedLockEnvironString = QStringLiteral("XXXXXXXXXX"); // 10 characters: sheets 11 to 37 free
    book.setCurrentSheet(20);
    EXPECT_FALSE(IsThatSheetLocked(book, window.options));
    EXPECT_FALSE(IsEnvironCellSharedLocked(book, window.options, true));
    book.setCurrentSheet(LabourSheet);
    EXPECT_TRUE(IsThatSheetLocked(book, window.options));
    book.sheet(LabourSheet).setActiveCell(5, 10);
    window.options.PVMode = OneCoefficient;
    EXPECT_TRUE(IsEnvironCellSharedLocked(book, window.options, true));
    // The same cell on the same locked sheet: only the price mode has changed, and that alone
    // frees it.
    window.options.PVMode = Dispatch;
    EXPECT_FALSE(IsEnvironCellSharedLocked(book, window.options, true));

    book.setCurrentSheet(SummarySheet);
    sheet::Sheet& summary = book.sheet(SummarySheet);
    struct Case {
        sheet::Range selection;
        qint16 mode;
        bool protectedCells;
    };
    // Ranges are first row, first column, last row, last column. Rows 1 to 5 are free, but A5:A6
    // is protected because it reaches row 6: one protected cell is enough. C7 gives different
    // answers in modes 1 and 2.
    for (const Case c : {Case{{1, 1, 5, 8}, 0, false}, Case{{5, 1, 6, 1}, 0, true}, Case{{12, 1, 40, 26}, 0, false},
                         Case{{7, 9, 8, 10}, 0, false}, Case{{7, 3, 7, 3}, 1, false}, Case{{7, 3, 7, 3}, 2, true}}) {
        summary.setSelection(c.selection);
        EXPECT_EQ(IsEnvironSelectionProtected(book, c.mode), c.protectedCells)
            << c.selection.row1 << "," << c.selection.col1;
    }
}

// Single and double quotes are dropped wherever they stand, inside a name or around it, and the
// rest of the name closes up.
TEST_F(EnvironmentTest, SheetNamesAreCleanedOfQuotes)
{
    Open();
    sheet::Workbook& book = window.book;
    book.renameSheet(21, QStringLiteral("a'b"));
    book.renameSheet(22, QStringLiteral("\"c\""));
    RemoveCharsInTabs(book);
    EXPECT_EQ(book.sheet(21).name(), QStringLiteral("ab"));
    EXPECT_EQ(book.sheet(22).name(), QStringLiteral("c"));
}

} // namespace
} // namespace environment

// Delete and Clear all in the environment view.
#include "EnvironmentFixture.h"

#include "estimate/environment/EnvironmentClipboard.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/SheetMap.h"
#include "platform/sheet/view/Clipboard.h"
#include "sheetdialogs/PasteSpecial.h"

#include <QRadioButton>

namespace environment {
namespace {

using startup::Text;

// Sets up the selection and the dialog answers for commands that act on the environment window.
// Each test calls Open() itself before using the window.
class EnvironmentClipboardTest : public EnvironmentTest {
protected:
    // The sheet must become the current one first, since the selection is set on whichever sheet
    // is current and the commands then work from there.
    void select(int sheetNumber, const sheet::Range& range)
    {
        window.book.setCurrentSheet(sheetNumber);
        window.book.current().setSelection(range);
    }
    // EC_Paste with the PasteSpecial dialog answered by option `option`; -1 cancels it.
    // `offered` receives which options the dialog enabled.
    void paste(int option, std::vector<bool>* offered = nullptr)
    {
        // The callback stands in for running the dialog. The cast throws if anything other than
        // PasteSpecial is shown, and the callback is not called when the paste is refused
        // beforehand.
        EC_Paste(window, [&](QDialog& shown) {
            auto& dialog = dynamic_cast<sheetcommands::PasteSpecial&>(shown);
            // The states are read before answering and are appended, so the caller passes an empty
            // vector.
            if (offered)
                for (QRadioButton* choice : dialog.Option1)
                    offered->push_back(choice->isEnabled());
            if (option < 0) {
                dialog.Command2_Click();
                return;
            }
            dialog.Option1[std::size_t(option)]->setChecked(true);
            dialog.Command1_Click();
        });
    }
    // A free sheet with cells unlocked over rows 1..20, columns 1..5, and (3, 3) locked, under protection.
    sheet::Sheet& lockedFreeSheet()
    {
        sheet::Sheet& free = window.book.sheet(25);
        free.modifyFormat({1, 1, 20, 5}, [](sheet::CellFormat& f) { f.locked = false; });
        free.modifyFormat(sheet::Range::cell(3, 3), [](sheet::CellFormat& f) { f.locked = true; });
        // Each value spells its own row and column, 22 for (2, 2), so a check after a move tells
        // which cell a value came from.
        for (int r = 1; r <= 5; ++r)
            for (int c = 1; c <= 5; ++c)
                free.setNumber(r, c, r * 10 + c);
        free.setProtected(true);
        return free;
    }
};

// The same Delete is tried in two price modes: in Dispatch the cell gets its formula back, in
// OneCoefficient it is simply emptied.
TEST_F(EnvironmentClipboardTest, DeleteOnADispatchCoefficientBringsItsFormulaBack)
{
    Open();
    for (const qint16 mode : {Dispatch, OneCoefficient}) {
        SCOPED_TRACE(mode);
        window.options.PVMode = mode;
        ApplyPriceModeFormulas(window.book, mode);
        sheet::Sheet& labour = window.book.sheet(LabourSheet);
        // Protection is lifted to plant the constant; the check below shows that the command
        // leaves the sheet protected again.
        labour.setProtected(false);
        labour.setNumber(9, 10, 2.5); // the user's constant over the coefficient of kind 5
        select(LabourSheet, sheet::Range::cell(9, 10));
        EC_Clear(window);
        if (mode == Dispatch) {
            EXPECT_TRUE(labour.formula(9, 10).startsWith(QStringLiteral("IF(C9<>0,K9/C9,")));
            EXPECT_DOUBLE_EQ(labour.number(9, 9), 100);
            EXPECT_TRUE(labour.isProtected());
        } else {
            EXPECT_TRUE(labour.text(9, 10).isEmpty());
        }
    }
}

// Delete and Clear all treat a locked cell differently: Delete refuses the whole selection, while
// Clear all skips the cell unless the entire sheet is selected.
TEST_F(EnvironmentClipboardTest, DeleteAndClearAllRespectTheLocks)
{
    Open();
    sheet::Sheet& free = lockedFreeSheet();

    // Delete over a locked cell is refused whole.
    select(25, {2, 2, 4, 4});
    testsupport::Ui().expectBox(Text(3129));
    EC_Clear(window);
    EXPECT_DOUBLE_EQ(free.number(2, 2), 22);
    // Beside it, values go and formats stay.
    free.modifyFormat(sheet::Range::cell(1, 1), [](sheet::CellFormat& f) { f.numberFormat = QStringLiteral("0.0"); });
    select(25, {1, 1, 1, 2});
    EC_Clear(window);
    EXPECT_TRUE(free.text(1, 1).isEmpty());
    EXPECT_EQ(free.format(1, 1).numberFormat, QStringLiteral("0.0"));

    // Clear all of a part: the locked cell keeps its content.
    select(25, {2, 2, 4, 4});
    ClearAllEnviron(window);
    EXPECT_DOUBLE_EQ(free.number(3, 3), 33);
    EXPECT_TRUE(free.text(2, 2).isEmpty());
    // (5, 5) lies outside the selection and shows that the clearing stops at its edge.
    EXPECT_DOUBLE_EQ(free.number(5, 5), 55);
    // Of the whole sheet: everything goes, locked cells included.
    free.modifyFormat(sheet::Range::cell(3, 3), [](sheet::CellFormat& f) { f.locked = true; });
    select(25, sheet::Range::wholeSheet());
    ClearAllEnviron(window);
    EXPECT_TRUE(free.text(3, 3).isEmpty());
    EXPECT_TRUE(free.text(5, 5).isEmpty());
    EXPECT_TRUE(free.isProtected());
    // Clearing the whole sheet removed the lock along with the content: the cell can be edited
    // although protection is still on.
    EXPECT_TRUE(free.canEdit(3, 3));
}

// Cut and paste follow different column rules on one page: in column 20 of the labour sheet a cut
// is refused and a paste goes ahead.
TEST_F(EnvironmentClipboardTest, CutAndPasteReachOnlyTheirColumnsOfTheKindPages)
{
    Open();
    struct Case {
        int sheet;
        int col;
        bool cut;
        const char* refusal; // empty: the command runs
    };
    const Case cases[] = {
        {SupplySheet, 6, true, "3408"},   {SupplySheet, 7, true, ""},      {LabourSheet, 8, true, "3408"},
        {LabourSheet, 10, true, ""},      {LabourSheet, 20, true, "3408"}, {LabourSheet, 20, false, ""},
        {SupplySheet, 20, false, "3378"}, {LabourSheet, 2, false, "3378"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("sheet %1 column %2 %3").arg(c.sheet).arg(c.col).arg(c.cut ? "cut" : "paste").toStdString());
        // Emptied for every case, so that a filled clipboard afterwards can only come from the cut
        // being tested.
        sheet::ClearClipboard();
        select(c.sheet, sheet::Range::cell(FirstNumberedRow, c.col));
        const bool refused = *c.refusal != 0;
        if (refused)
            testsupport::Ui().expectBox(Text(QString::fromLatin1(c.refusal).toInt()));
        // Tells whether the paste got as far as its dialog, which is then cancelled so that no
        // cell changes.
        bool asked = false;
        if (c.cut)
            EC_Cut(window);
        else
            EC_Paste(window, [&](QDialog& shown) {
                asked = true;
                dynamic_cast<sheetcommands::PasteSpecial&>(shown).Command2_Click();
            });
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        if (c.cut)
            EXPECT_EQ(sheet::ClipboardData().isEmpty(), refused);
        else
            EXPECT_EQ(asked, !refused);
    }
}

TEST_F(EnvironmentClipboardTest, PasteOffersByPageAndPriceModeAndRefusesLockedCells)
{
    Open();
    // The dialog's choices: only formulas and values where the price mode computes the page.
    struct Case {
        int sheet;
        int col;
        qint16 mode;
        bool lockMode;
    };
    // The supply sheet appears with two price modes at the same column, which shows that the
    // choices depend on the mode as well as on the page.
    for (const Case& c : {Case{LabourSheet, 10, OneCoefficient, true}, Case{SupplySheet, 8, OneCoefficient, false},
                          Case{SupplySheet, 8, CoefficientPerKind, true}, Case{25, 1, Dispatch, false}}) {
        SCOPED_TRACE(c.sheet);
        window.options.PVMode = c.mode;
        select(c.sheet, sheet::Range::cell(FirstNumberedRow, c.col));
        std::vector<bool> offered;
        paste(-1, &offered);
        // Options 2 and 3 are open in every case; 0, 1 and 4 are closed where lockMode is true.
        EXPECT_EQ(offered, (std::vector<bool>{!c.lockMode, !c.lockMode, true, true, !c.lockMode}));
    }
    // The loop ends in Dispatch, so the mode is set back for the steps that follow.
    window.options.PVMode = OneCoefficient;

    // Values copied on a free sheet land on unlocked cells, which stay unlocked.
    sheet::Sheet& free = lockedFreeSheet();
    // B1 holds 12, so the formula gives 24. Pasting values must carry over the 24 and not the
    // formula.
    free.setFormula(1, 1, QStringLiteral("B1*2"));
    select(25, {1, 1, 1, 2});
    EC_Copy(window);
    select(25, sheet::Range::cell(10, 1));
    paste(3); // values
    EXPECT_DOUBLE_EQ(free.number(10, 1), 24);
    EXPECT_TRUE(free.formula(10, 1).isEmpty());
    EXPECT_DOUBLE_EQ(free.number(10, 2), 12);
    EXPECT_TRUE(free.canEdit(10, 2));
    EXPECT_TRUE(free.isProtected());

    // Over the locked cell the paste is refused whole, with the reason.
    select(25, sheet::Range::cell(3, 2));
    testsupport::Ui().expectBox(Text(3377));
    paste(0);
    EXPECT_TRUE(testsupport::Ui().shownBoxes().back().prompt.contains(Text(1370)));
    EXPECT_DOUBLE_EQ(free.number(3, 2), 32);
    EXPECT_DOUBLE_EQ(free.number(3, 3), 33);

    // Cancelled, nothing is pasted.
    select(25, sheet::Range::cell(12, 1));
    paste(-1);
    EXPECT_TRUE(free.text(12, 1).isEmpty());
}

// A paste into the rate column has to update the database as well as the sheet, for every row
// pasted.
TEST_F(EnvironmentClipboardTest, RatesPastedIntoTheRateColumnReachHoursRates)
{
    Open();
    sheet::Sheet& labour = window.book.sheet(LabourSheet);
    sheet::Sheet& free = window.book.sheet(25);
    free.setNumber(1, 1, 42);
    free.setNumber(2, 1, 55);
    select(25, {1, 1, 2, 1});
    EC_Copy(window);
    select(LabourSheet, sheet::Range::cell(FirstNumberedRow, RateValueCol));
    paste(3);
    for (const auto& [row, rate] : {std::pair{FirstNumberedRow, 42.0}, std::pair{FirstNumberedRow + 1, 55.0}}) {
        EXPECT_DOUBLE_EQ(labour.number(row, RateValueCol), rate);
        // Records are numbered from the first kind row, so the sheet row is converted before the
        // lookup.
        dao::Recordset r = window.database.OpenRecordset(
            QStringLiteral("SELECT HoursRatesInBasisDouble FROM HoursRates WHERE LineNumberHoursRates = ?"),
            QVariantList{row - FirstKindRow}, dao::dbOpenSnapshot);
        // Stops here if the record is absent, as reading a field of an empty recordset would make
        // no sense.
        ASSERT_FALSE(r.EOF_());
        EXPECT_DOUBLE_EQ(r(0).Value().toDouble(), rate);
    }
}

// The shape of the selection decides the direction of the move; selections that give no direction,
// or pages that do not allow it, raise a box and change nothing.
TEST_F(EnvironmentClipboardTest, InsertAndDeleteCellsFollowTheSelectionsShape)
{
    Open();
    struct Case {
        int sheet;
        sheet::Range selection;
        bool insert;
        const char* message; // empty: changed
    };
    // On free sheet 25 a block of three by three is neither tall nor wide and is refused in both
    // directions.
    const Case cases[] = {
        {LabourSheet, sheet::Range::cell(5, 5), true, "3136"},
        {LabourSheet, sheet::Range::cell(5, 5), false, "3155"},
        {SummarySheet, {3, 2, 4, 2}, true, "3137"},
        {SummarySheet, {3, 2, 4, 2}, false, "3156"},
        {25, {2, 2, 4, 4}, true, "6150"},
        {25, {2, 2, 4, 4}, false, "6150"},
        {25, sheet::Range::wholeSheet(), true, "9990"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        select(c.sheet, c.selection);
        sheet::Sheet& s = window.book.sheet(c.sheet);
        // A marker that would move or vanish if the refused command still shifted any cells around
        // it.
        s.setText(5, 5, QStringLiteral("kept"));
        const QString message = QString::fromLatin1(c.message);
        testsupport::Ui().expectBox(Text(message.toInt()));
        c.insert ? EInsertCells(window) : EKillCells(window);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(s.text(5, 5), QStringLiteral("kept"));
    }

    // On a free sheet: a tall selection moves cells down, a whole column drops one at the right edge first.
    sheet::Sheet& free = lockedFreeSheet();
    // Stands in the last column, where inserting a whole column leaves no room for it.
    free.setText(1, sheet::MaxCols, QStringLiteral("edge"));
    // Two rows by one column is a tall selection: the 22 of (2, 2) moves down two rows to (4, 2),
    // and the new cells can be edited.
    select(25, {2, 2, 3, 2});
    EInsertCells(window);
    EXPECT_DOUBLE_EQ(free.number(4, 2), 22);
    EXPECT_TRUE(free.text(2, 2).isEmpty());
    EXPECT_TRUE(free.canEdit(2, 2));
    EXPECT_TRUE(free.isProtected());
    // With every row of column 2 selected the move goes to the right, so the 12 of (1, 2) arrives
    // in (1, 3).
    select(25, {1, 2, sheet::MaxRows, 2});
    EInsertCells(window);
    EXPECT_DOUBLE_EQ(free.number(1, 3), 12);
    EXPECT_TRUE(free.text(1, sheet::MaxCols).isEmpty());
    // Deleting that column and a wide block shifts them back left.
    select(25, {1, 2, sheet::MaxRows, 2});
    EKillCells(window);
    EXPECT_DOUBLE_EQ(free.number(1, 2), 12);
    // One row by two columns is a wide selection: deleting it pulls the 13 of (1, 3) left to (1,
    // 1).
    select(25, {1, 1, 1, 2});
    EKillCells(window);
    EXPECT_DOUBLE_EQ(free.number(1, 1), 13);
    EXPECT_TRUE(free.isProtected());
}

} // namespace
} // namespace environment

/*
 * Drives the column definer dialog MinutesAttrib through its widgets and checks what ends up in
 * its working copy, Work(), and after OK in the stored definitions and the list sheets. The stored
 * definitions are prepared in startup::G().Estimates before a dialog is constructed, while a
 * dialog already open is prepared by writing straight into Work(). A row of the shown list has the
 * same index as its entry in ShownItems(), which is how the tests get from a column slot to a list
 * item. Message boxes are announced with expectBox before the action that raises them, and the
 * naming dialog is answered through the global RunModal hook.
 */
#include "ColumnsFixture.h"
#include "TestSupport.h"

#include "database/Globals.h"
#include "estimate/columns/MinutesAttrib.h"
#include "estimate/columns/NameACol.h"
#include "estimate/columns/ShownColumnListView.h"
#include "estimate/environment/ListColumnPages.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace columns;
using startup::Text;

namespace {

// Holds one open definer per test, constructed with false as its second argument; the tests
// further down that pass true get the nomenclature form of the dialog.
class MinutesAttribTest : public ColumnsFixture {
protected:
    // The dialog must really be shown and its events processed, because isVisible() on a child
    // widget stays false while its window is hidden, and several tests rely on it.
    void SetUp() override
    {
        ColumnsFixture::SetUp();
        definer_ = std::make_unique<MinutesAttrib>(0, false, calc::SubstitutionColumns{});
        definer_->show();
        QCoreApplication::processEvents();
    }
    // RunModal is global and outlives the test, so the answer that rename() left there is removed
    // before another test can meet it.
    void TearDown() override { database::G().RunModal = nullptr; }
    // Gives the shown list the focus, then changes its current item, which is what the detail
    // panel follows. An index of -1 finds no item, so the list is left with no current one.
    void select(int index)
    {
        definer_->ListView2->setFocus();
        definer_->ListView2->setCurrentItem(definer_->ListView2->topLevelItem(index));
    }
    // Returns the row of a column in the shown list, or -1 when it is not shown. The kind is
    // tested as well as the slot, so headers and sub-columns of kind columns cannot match.
    int indexOfSlot(int slot) const
    {
        const auto& items = definer_->ShownItems();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].Kind == ShownItemKind::Field && items[i].Slot == slot)
                return int(i);
        return -1;
    }
    // Clicks the name box of `slot`'s column; the naming dialog answers `name` (cancels when null).
    void rename(int slot, const QString& name)
    {
        // The name is captured by value because the handler stays installed after this method
        // returns. The cast to a reference throws if some other dialog is opened, so a wrong
        // dialog fails the test.
        database::G().RunModal = [name](QDialog& dialog) {
            auto& naming = dynamic_cast<NameACol&>(dialog);
            // A null QString stands for Cancel; an empty but non-null one would be entered as a
            // name.
            if (name.isNull()) {
                naming.Command2->click();
                return;
            }
            naming.Combo1->setEditText(name);
            naming.Command1->click();
        };
        // The panel must show the column before its name box is clicked, as the click renames
        // whatever column is selected.
        select(indexOfSlot(slot));
        QTest::mouseClick(definer_->Text2, Qt::LeftButton);
    }
    // Reads the working copy by slot, so the answer does not depend on where the column stands in
    // the list.
    QString nameOf(int slot) const { return definer_->Work().ColumnWork[std::size_t(slot)].ShownFieldName; }
    std::unique_ptr<MinutesAttrib> definer_;
};

// The steps build on one another: the name left on User1 by one step is what the next step keeps,
// or what User2 then collides with.
TEST_F(MinutesAttribTest, NamesAreCutCheckedAgainstTheShownColumnsAndReservedNamesWarn)
{
    rename(User1, QStringLiteral("Métrage"));
    EXPECT_EQ(nameOf(User1), QStringLiteral("Métrage"));
    // Cancelling the naming dialog leaves the earlier name in place.
    rename(User1, QString());
    EXPECT_EQ(nameOf(User1), QStringLiteral("Métrage"));
    // Forty characters go in and 35 are kept; the excess is cut without a message.
    rename(User1, QString(40, QLatin1Char('x')));
    EXPECT_EQ(nameOf(User1), QString(35, QLatin1Char('x')));
    // Puts back the name that the next step must collide with.
    rename(User1, QStringLiteral("Métrage"));
    // Another shown column's name, in any case, is refused; one not shown does not count.
    testsupport::Ui().expectBox(Text(4299) + QStringLiteral(" MÉTRAGE ") + Text(2574) + QStringLiteral("01 !"));
    rename(User2, QStringLiteral("MÉTRAGE"));
    // The refused name was not stored, so the working copy still equals the definition it was
    // loaded from.
    EXPECT_EQ(nameOf(User2), startup::G().Estimates.ViewColumnDefs[0][User2].ShownFieldName);
    // Slot 40 is not among the shown columns, so its name may be used again even though it differs
    // only by case.
    definer_->Work().ColumnWork[40].ShownFieldName = QStringLiteral("Caché");
    rename(User2, QStringLiteral("caché"));
    EXPECT_EQ(nameOf(User2), QStringLiteral("caché"));
    // Only the letter case of its own name changes.
    rename(User1, QStringLiteral("métrage"));
    EXPECT_EQ(nameOf(User1), QStringLiteral("métrage"));
    // The level column without a companion column warns, and the name stays.
    testsupport::Ui().expectBox(Text(8210));
    // Unlike the duplicate above, this name raises a box and is stored all the same.
    rename(User2, Text(8178));
    EXPECT_EQ(nameOf(User2), Text(8178));
}

// Widths are typed in millimetres and held in twips, 1440 to 25.4 mm: 50 mm gives 2834.6, stored
// as 2835, and 20 mm gives 1133.9, stored as 1134.
TEST_F(MinutesAttribTest, SubColumnWidthsKeepTheirLimits)
{
    AddKindColumn(definer_->Work().Kinds, 3);
    definer_->RebuildLists(QString());
    // The new kind column stands after the last column, User2, so its header is the next row and
    // its sub-columns follow from header + 1.
    const int header = indexOfSlot(User2) + 1;
    // The order of the cases matters: the second expects the 2835 left by the first. A typed 0 is
    // accepted for sub-column 1 but becomes 250 twips for sub-column 0, which therefore keeps a
    // minimum width.
    const struct {
        int subColumn;
        const char* typed;
        int twips;
    } cases[] = {
        {1, "50", 2835}, {1, "5", 2835}, // 5 mm is the box's own passing value: ignored
        {1, "0", 0},     {0, "0", 250},  {0, "20", 1134},
    };
    for (const auto& c : cases) {
        select(header + 1 + c.subColumn);
        definer_->Text1->clear();
        // Keys arrive one at a time, so "50" passes through 5 on its way; the box has to cope with
        // such half-typed values.
        QTest::keyClicks(definer_->Text1, QString::fromLatin1(c.typed));
        EXPECT_EQ(definer_->Work().Kinds.Widths[std::size_t(c.subColumn)][0], c.twips) << c.typed;
    }
    // Sub-column 1, of width 0, shows as not shown; cleared, it takes its default width (35 mm).
    select(header + 2);
    // The check box means "not shown": it is checked at width 0, and the width box is then
    // disabled.
    EXPECT_TRUE(definer_->SSCheck1->isChecked());
    EXPECT_FALSE(definer_->Text1->isEnabled());
    definer_->SSCheck1->click();
    // 35 mm is 1984.25 twips, stored as 1984.
    EXPECT_EQ(definer_->Work().Kinds.Widths[1][0], 1984);
    select(header + 2);
    definer_->SSCheck1->click();
    // Checking the box again hides the sub-column by setting its width back to 0.
    EXPECT_EQ(definer_->Work().Kinds.Widths[1][0], 0);
}

// Follows a kind from the shown list back to the list it can be added from, and then back again by
// keyboard.
TEST_F(MinutesAttribTest, AKindRemovedFromTheShownListIsSelectedInItsKindList)
{
    AddKindColumn(definer_->Work().Kinds, 102);
    definer_->RebuildLists(QString());
    // Row +1 is the kind's header, so +2 is its first sub-column: removing from there takes away
    // the whole kind column.
    select(indexOfSlot(User2) + 2);
    ASSERT_TRUE(definer_->Command1[MinutesAttrib::RemoveKind]->isEnabled());
    definer_->Command1[MinutesAttrib::RemoveKind]->click();
    EXPECT_EQ(FindKindColumn(definer_->Work().Kinds, 102), -1);
    // Kind 102 is the second entry of this list, hence row 1. Having it selected lets the add
    // button bring the same kind straight back.
    EXPECT_EQ(definer_->ListView4->currentItem(), definer_->ListView4->topLevelItem(1));
    EXPECT_EQ(definer_->ListView4->currentItem()->text(1), Text(4482));
    EXPECT_TRUE(definer_->Command1[MinutesAttrib::AddKind]->isEnabled());
    // Esc presses the add-kind button while it is enabled, and the dialog stays.
    QTest::keyClick(definer_.get(), Qt::Key_Escape);
    EXPECT_GE(FindKindColumn(definer_->Work().Kinds, 102), 0);
    EXPECT_FALSE(definer_->Command1[MinutesAttrib::AddKind]->isEnabled());
    // The add button is now disabled, so Esc has nothing to press. A plain QDialog would close on
    // this key, which is what the visibility check rules out.
    QTest::keyClick(definer_.get(), Qt::Key_Escape);
    EXPECT_TRUE(definer_->isVisible());
}

} // namespace

namespace {

// The same box is answered twice, first No and then Yes, on columns that were changed beforehand
// so that a reset can be told from no change.
TEST_F(MinutesAttribTest, ResetAnsweredNoKeepsTheColumnsAndYesGivesTheDefaults)
{
    AddKindColumn(definer_->Work().Kinds, 3);
    definer_->Work().ColumnWork[User1].ShownFieldName = QStringLiteral("Métrage");
    // The copy is taken after the edits, so the No answer is compared with the edited state and
    // not with the defaults.
    const DefinerWork before = definer_->Work();
    testsupport::Ui().expectBox(Text(2647), ui::vbNo);
    definer_->Command1[MinutesAttrib::ResetButton]->click();
    EXPECT_EQ(definer_->Work().ColumnWork, before.ColumnWork);
    testsupport::Ui().expectBox(Text(2647), ui::vbYes);
    definer_->Command1[MinutesAttrib::ResetButton]->click();
    const DefinerWork& reset = definer_->Work();
    EXPECT_EQ(reset.Kinds, KindColumnWork{});
    // Position 0 means not shown: the defaults leave User1 out, give it back its dictionary
    // caption and put the line number first.
    EXPECT_EQ(reset.ColumnWork[User1].PositionOfField, 0);
    EXPECT_EQ(reset.ColumnWork[User1].ShownFieldName, startup::G().MinuteFieldDictionary[User1].FieldCaption);
    EXPECT_EQ(reset.ColumnWork[minute::SlotLineNumber].PositionOfField, 1);
    EXPECT_EQ(reset.MinuteFontSizeWork, 8);
}

// Takes one user column through the whole cycle: ordinary, list column, selected again, ordinary
// again.
TEST_F(MinutesAttribTest, AUserColumnBecomesAListColumnWithItsSheetAndSummaryFields)
{
    // A formula is planted first so that the check further down proves that turning the column
    // into a list empties it.
    definer_->Work().ColumnWork[User1].ColumnFormula = QStringLiteral("E2*2");
    select(indexOfSlot(User1));
    EXPECT_TRUE(definer_->SSCheck2->isVisible());
    EXPECT_TRUE(definer_->SSCheck2->isEnabled());
    EXPECT_FALSE(definer_->SSCheck2->isChecked());
    EXPECT_FALSE(definer_->Combo5->isVisible());
    EXPECT_TRUE(definer_->Text3->isVisible());

    QCoreApplication::processEvents(); // the panel laid out with its list box
    // The click is placed 4 pixels from the left edge, on the box itself, because a QCheckBox
    // ignores clicks beyond its indicator and label, where the centre of a wide one may lie.
    QTest::mouseClick(definer_->SSCheck2, Qt::LeftButton, {}, QPoint(4, definer_->SSCheck2->height() / 2));
    // A reference into the working copy, so the later checks on d see each change without fetching
    // it again.
    const ColumnDefinition& d = definer_->Work().ColumnWork[User1];
    EXPECT_TRUE(d.ListBox);
    // A fresh list column starts on the last list sheet, 37, until another is chosen.
    EXPECT_EQ(d.SummarySheet, LastListSheet);
    EXPECT_TRUE(d.ColumnFormula.isEmpty());
    // The two groups of controls replace each other: sheet and summed fields for a list column;
    // the boxes for formula and group sums, among others, for an ordinary one.
    for (QWidget* shown : {static_cast<QWidget*>(definer_->Combo5), static_cast<QWidget*>(definer_->Combo6),
                           static_cast<QWidget*>(definer_->Combo7)})
        EXPECT_TRUE(shown->isVisible());
    for (QWidget* hidden : {static_cast<QWidget*>(definer_->Combo1), static_cast<QWidget*>(definer_->Combo2),
                            static_cast<QWidget*>(definer_->Text3), static_cast<QWidget*>(definer_->SumGroups)})
        EXPECT_FALSE(hidden->isVisible());

    // The sheet and the two summed fields, by item: item n is summary code n.
    definer_->Combo5->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is emitted by hand.
    Q_EMIT definer_->Combo5->activated(2);
    definer_->Combo6->setCurrentIndex(1);
    Q_EMIT definer_->Combo6->activated(1);
    definer_->Combo7->setCurrentIndex(5);
    Q_EMIT definer_->Combo7->activated(5);
    // The list sheets start at 20, so item 2 of the combo is sheet 20 + 2 = 22.
    EXPECT_EQ(d.SummarySheet, 22);
    EXPECT_EQ(d.SummaryDataOne, 1);
    EXPECT_EQ(d.SummaryDataTwo, 5);
    EXPECT_EQ(definer_->Combo6->itemText(0), Text(5881));
    // Code 5 stands for the column itself, so its item carries the column's own name.
    EXPECT_EQ(definer_->Combo7->itemText(5), definer_->Work().ColumnWork[User1].ShownFieldName);

    // Shown again when the column is selected again; a field column offers no list.
    select(indexOfSlot(Quantity));
    EXPECT_FALSE(definer_->SSCheck2->isVisible());
    EXPECT_TRUE(definer_->Combo1->isVisible());
    select(indexOfSlot(User1));
    EXPECT_TRUE(definer_->SSCheck2->isChecked());
    EXPECT_EQ(definer_->Combo5->currentIndex(), 2);
    EXPECT_EQ(definer_->Combo7->currentIndex(), 5);

    // Cleared: an ordinary column again, with no sheet.
    QCoreApplication::processEvents();
    QTest::mouseClick(definer_->SSCheck2, Qt::LeftButton, {}, QPoint(4, definer_->SSCheck2->height() / 2));
    EXPECT_FALSE(d.ListBox);
    // Sheet 0 means no sheet; d still refers to the same column.
    EXPECT_EQ(d.SummarySheet, 0);
    EXPECT_TRUE(definer_->Combo1->isVisible());
    EXPECT_FALSE(definer_->Combo5->isVisible());
}

// The flag is set although the name is reserved, a state the dialog must correct by itself.
TEST_F(MinutesAttribTest, AReservedNameKeepsTheListFlagAndGroupKindFixed)
{
    definer_->Work().ColumnWork[User2].ShownFieldName = Text(8178);
    definer_->Work().ColumnWork[User2].ListBox = true;
    select(indexOfSlot(User2));
    EXPECT_TRUE(definer_->Label5->isVisible());
    EXPECT_FALSE(definer_->SSCheck2->isEnabled());
    EXPECT_FALSE(definer_->SSCheck2->isChecked());
    EXPECT_FALSE(definer_->SumGroups->isEnabled());
    // Selecting the column was enough to clear the flag in the working copy, not just to uncheck
    // the box.
    EXPECT_FALSE(definer_->Work().ColumnWork[User2].ListBox);
}

// The environment workbook of the list sheets: 37 sheets, the heading rows of sheets 3 and 4.
class ListSheetsTest : public ColumnsFixture {
protected:
    // Sheets are appended until number 37 exists, then renamed so that the names offered by the
    // dialog are known. The base set-up runs first, as it does for the other fixture.
    void SetUp() override
    {
        ColumnsFixture::SetUp();
        while (environment_.sheetCount() < LastListSheet)
            environment_.insertSheet(environment_.sheetCount() + 1);
        for (int i = 1; i <= LastListSheet; ++i)
            environment_.renameSheet(i, QStringLiteral("Feuille %1").arg(i));
        environment_.sheet(3).setText(1, 1, QStringLiteral("MO"));
        environment_.sheet(4).setText(104, 2, Text(6328));
    }
    // An empty table for the direct calls to BuildListColumnSheet; being static, it stays valid
    // after the function returns.
    static const environment::ListColumnPages::ColumnDefs& NoColumns()
    {
        static const environment::ListColumnPages::ColumnDefs none{};
        return none;
    }
    sheet::Workbook environment_;
};

// Two list columns share sheet 21, which already holds the user's entries and an old total. OK
// must lay the sheet out for the first column, keep the entries and drop the total.
TEST_F(ListSheetsTest, OkLaysOutTheSheetOfEachListColumnOnceAndKeepsItsValues)
{
    auto& defs = startup::G().Estimates.ViewColumnDefs[0];
    defs[User1].ShownFieldName = QStringLiteral("Repère");
    defs[User1].ListBox = true;
    defs[User1].SummarySheet = 21;
    defs[User1].SummaryDataOne = 1;
    defs[User1].SummaryDataTwo = 5;
    defs[User2].ShownFieldName = QStringLiteral("Zone");
    defs[User2].ListBox = true;
    defs[User2].SummarySheet = 21;
    sheet::Sheet& page = environment_.sheet(21);
    // Column 2 holds the list, here a text and a formula; (505, 1) lies below the sum row; (10, 3)
    // is a total, which must not survive.
    page.setText(5, 2, QStringLiteral("Cuisine"));
    page.setFormula(6, 2, QStringLiteral("\"Sal\"&\"on\""));
    page.setNumber(505, 1, 3);
    page.setNumber(10, 3, 99);
    {
        // The workbook is passed by pointer and changed in place. The inner block destroys the
        // dialog before the sheet is checked.
        MinutesAttrib definer(0, false, calc::SubstitutionColumns{}, {&environment_, QString()});
        definer.show();
        // The combo of sheets names the environment's sheets 20 to 37.
        EXPECT_EQ(definer.Combo5->count(), LastListSheet - FirstListSheet + 1);
        EXPECT_EQ(definer.Combo5->itemText(1), QStringLiteral("Feuille 21"));
        definer.Command1[MinutesAttrib::OkButton]->click();
        ASSERT_TRUE(definer.Validated());
    }
    EXPECT_EQ(page.text(1, 1), QStringLiteral("Repère")) << "the second list column of the sheet is skipped";
    EXPECT_EQ(page.text(3, 2), Text(4441));
    // The headings come from the two summary codes of User1: 1 gives the name of slot 10, and 5
    // the column's own name.
    EXPECT_EQ(page.text(3, 3), defs[10].ShownFieldName);
    EXPECT_EQ(page.text(3, 4), defs[User1].ShownFieldName);
    EXPECT_EQ(page.text(5, 2), QStringLiteral("Cuisine"));
    EXPECT_EQ(page.formula(6, 2), QStringLiteral("\"Sal\"&\"on\""));
    // Rows 5 to 503 are numbered row - 4, so from 1 to 499; the sum stands in row 504.
    EXPECT_EQ(page.number(5, 1), 1);
    EXPECT_EQ(page.number(503, 1), 499);
    EXPECT_EQ(page.text(504, 2), Text(6328));
    EXPECT_EQ(page.formula(504, 3), QStringLiteral("SUM(C4:C503)"));
    EXPECT_EQ(page.number(505, 1), 3);
    EXPECT_EQ(page.text(10, 3), QString()) << "the totals wait for the next collection";
    // The list column stays open to the user, while the totals beside it are locked.
    EXPECT_FALSE(page.format(5, 2).locked);
    EXPECT_TRUE(page.format(5, 3).locked);
    // The neighbouring sheet has no list column and stays blank.
    EXPECT_EQ(environment_.sheet(22).text(1, 1), QString());
}

// Calls the layout function directly, three times with the same headings, changing only the force
// flag and the lock string.
TEST_F(ListSheetsTest, ACurrentSheetIsLeftAloneUnlessForcedAndALockedSheetKeepsItsListLocked)
{
    environment::BuildListColumnSheet(environment_, 20, QStringLiteral("Repère"), QStringLiteral("A"),
                                      QStringLiteral("B"), false, QString(), NoColumns(), 0);
    sheet::Sheet& page = environment_.sheet(20);
    // The 99 is a marker: a rebuild empties the totals, so its survival shows that the second call
    // did nothing.
    page.setNumber(10, 3, 99);
    page.setText(7, 2, QStringLiteral("   "));
    environment::BuildListColumnSheet(environment_, 20, QStringLiteral("Repère"), QStringLiteral("A"),
                                      QStringLiteral("B"), false, QString(), NoColumns(), 0);
    EXPECT_EQ(page.number(10, 3), 99) << "the sheet was current";
    // The lock string has one character per sheet, counted from 0, so index 19 is sheet 20 and an
    // X there locks it.
    QString locks(LastListSheet, QLatin1Char(' '));
    locks[19] = QLatin1Char('X');
    environment::BuildListColumnSheet(environment_, 20, QStringLiteral("Repère"), QStringLiteral("A"),
                                      QStringLiteral("B"), true, locks, NoColumns(), 0);
    // The forced call did rebuild: the marker is gone, and an empty cell reads as 0.
    EXPECT_EQ(page.number(10, 3), 0);
    // An entry made of blanks is still an entry and is kept as typed.
    EXPECT_EQ(page.entryText(7, 2), QStringLiteral("   "));
    // With the X, the list column too is locked; without it, the same cell is left open.
    EXPECT_TRUE(page.format(5, 2).locked);
    // A sheet outside 20 to 37 is never touched.
    environment::BuildListColumnSheet(environment_, 19, QStringLiteral("Repère"), QString(), QString(), true, QString(),
                                      NoColumns(), 0);
    EXPECT_EQ(environment_.sheet(19).text(1, 1), QString());
}

// Constructing the dialog is enough to delete the file: it is neither shown nor validated here.
TEST_F(ListSheetsTest, TheDefinerDeletesTheBrowserFileOfTheTempFolder)
{
    startup::G().TempFolder = testsupport::Home() + QStringLiteral("Temp/");
    const QString browser = startup::G().TempFolder + QStringLiteral("Browser.tmp");
    testsupport::WriteFile(browser, "x");
    MinutesAttrib definer(0, false, calc::SubstitutionColumns{}, {&environment_, QString()});
    EXPECT_FALSE(QFile::exists(browser));
}

// Holds no dialog, because each test must change the stored definitions before it constructs one.
class NomenclatureDefinerTest : public ColumnsFixture {};

// Position 4 in ColumnDefs makes the minute show User1 too. The nomenclature then displays the
// column's list settings but lets none of the checked ones be edited.
TEST_F(NomenclatureDefinerTest, AColumnTheMinuteAlsoShowsKeepsItsListAndFormulaToTheMinute)
{
    auto& e = startup::G().Estimates;
    e.ColumnDefs[0][User1].PositionOfField = 4;
    e.ViewColumnDefs[0][User1].ListBox = true;
    e.ViewColumnDefs[0][User1].SummarySheet = 24;
    MinutesAttrib definer(0, true, calc::SubstitutionColumns{});
    definer.show();
    QCoreApplication::processEvents();
    const auto& items = definer.ShownItems();
    // The item has to be looked for in this local dialog, as the helpers of the first fixture work
    // on its own one.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Kind == ShownItemKind::Field && items[i].Slot == User1) {
            definer.ListView2->setFocus();
            definer.ListView2->setCurrentItem(definer.ListView2->topLevelItem(int(i)));
        }
    // The label takes the place of the formula box.
    EXPECT_TRUE(definer.Label3->isVisible());
    EXPECT_FALSE(definer.Text3->isVisible());
    EXPECT_FALSE(definer.SSCheck2->isEnabled());
    EXPECT_TRUE(definer.SSCheck2->isChecked());
    EXPECT_TRUE(definer.Combo5->isVisible());
    EXPECT_FALSE(definer.Combo5->isEnabled());
    EXPECT_FALSE(definer.Combo6->isVisible());
    EXPECT_FALSE(definer.Text2->isEnabled());
}

// The stored kind 3 must neither appear in this dialog nor be lost when OK writes the definitions
// back.
TEST_F(NomenclatureDefinerTest, TheNomenclatureHasNoKindColumnsAndKeepsTheMinuteOnes)
{
    auto& e = startup::G().Estimates;
    e.KindColumnSettings[0][0][0] = 3;
    e.ViewColumnDefs[0][40].ShownFieldName = QStringLiteral("Repère");
    e.ViewColumnDefs[0][40].SummarySheet = 25;
    MinutesAttrib definer(0, true, calc::SubstitutionColumns{});
    definer.show();
    EXPECT_EQ(definer.windowTitle(), Text(2024));
    EXPECT_FALSE(definer.ListView3->isVisible());
    EXPECT_FALSE(definer.Command1[MinutesAttrib::AddKind]->isVisible());
    EXPECT_EQ(definer.Work().Kinds, KindColumnWork{});
    // A column added keeps its caption and list settings.
    for (int i = 0; i < definer.ListView1->topLevelItemCount(); ++i)
        if (definer.ListView1->topLevelItem(i)->data(0, Qt::UserRole).toInt() == 40)
            definer.ListView1->setCurrentItem(definer.ListView1->topLevelItem(i));
    definer.Command1[MinutesAttrib::AddField]->click();
    definer.Command1[MinutesAttrib::OkButton]->click();
    EXPECT_TRUE(definer.Validated());
    // A position above 0 means the column is now shown; the caption and sheet stored while it was
    // hidden came along unchanged.
    EXPECT_GT(e.ViewColumnDefs[0][40].PositionOfField, 0);
    EXPECT_EQ(e.ViewColumnDefs[0][40].ShownFieldName, QStringLiteral("Repère"));
    EXPECT_EQ(e.ViewColumnDefs[0][40].SummarySheet, 25);
    EXPECT_EQ(e.KindColumnSettings[0][0][0], 3);
}

} // namespace

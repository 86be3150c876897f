/*
 * Exercises a group's composition, meaning its rows and its calculation workbook, mostly by
 * driving a real window the way a user would: toolbar clicks, typed cells and selections. The
 * fixture writes a small base, opens it and turns group 1001 into a calculation group, with
 * parameters on one sheet and rows on the other. Message boxes are queued as expectations before
 * the action that raises them, and modal dialogs are answered through a replaceable hook. Saving
 * is checked by moving to group 1002 and reading the base back. Global settings are shared between
 * tests, so those that change a hook put it back to null at their end.
 */
#include "../articles/ArticleTestSupport.h"
#include "articles/ListArtMatrix.h"
#include "database/Globals.h"
#include "groups/GroupComposition.h"
#include "groups/GroupCompositionRows.h"
#include "groups/GroupWorkbook.h"
#include "groups/ListGroupMatrix.h"
#include "GroupTestSupport.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "sheetdialogs/CellProtection.h"
#include "sheetdialogs/PasteSpecial.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/Globals.h"
#include "transfer/GroupWindowBase.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace groups;
using namespace grouptest;
using startup::Text;

// Runs CheckCompositionEntry alone, with no window, over a table of entries. The sub-group row
// differs from the article row in its first flag, and the virtual row in its last, so the same
// typed text can be accepted, refused or silently emptied depending on the row it lands in.
TEST(CalcCompositionEntry, CalculationColumnsAndVirtualRowsAreCheckedByColumn)
{
    const EntryRow article{false, false, true, false};
    const EntryRow subGroup{true, false, true, false};
    const EntryRow virtualRow{false, false, true, true};
    // One typed entry with its expected outcome. A refusal of 0 means the entry is accepted, and
    // only then is text compared; otherwise refusal and detail are message numbers. A non-zero
    // askColumn is a column that needs the user's agreement first.
    struct Case {
        int col;
        const char* typed;
        EntryRow row;
        const char* text;
        int refusal;
        int detail;
        int askColumn;
    };
    // Letters are trimmed and upper-cased before they are judged: " ad " becomes "AD", which is
    // column 26 + 4 = 30, hence the 30 in askColumn. "AC", column 29, is refused on the same row.
    // An accepted entry can still come back empty, as "4" does in CalcTimeCol of a sub-group row,
    // while other columns keep their spaces, as " 2,5 " shows.
    const Case cases[] = {
        {QuantityCol, "abc", article, "abc", 0, 0, 0}, // the workbook's own value
        {LettersCol, "AD", article, "", 7541, 7542, 0},
        {SecondLettersCol, "AD", article, "", 7543, 7542, 0},
        {LettersCol, "a", subGroup, "", 7544, 0, 0},
        {LettersCol, "AC", subGroup, "", 7549, 0, 0},
        {LettersCol, " ad ", subGroup, "AD", 0, 0, 30},
        {SecondLettersCol, "ZZ", subGroup, "", 7550, 0, 0},
        {SecondLettersCol, "iv", subGroup, "IV", 0, 0, 0},
        {OwnTimeCol, "4", subGroup, "4", 0, 0, 0},
        {CalcTimeCol, "4", subGroup, "", 0, 0, 0},
        {CalcTimeCol, "4", article, "4", 0, 0, 0},
        {VirtualKindCol, "x", article, "", 0, 0, 0},
        {DirectoryCol, "7", virtualRow, "0", 0, 0, 0},
        {BaseFileCol, "Murs.trb", virtualRow, "VIRTUALROW", 0, 0, 0},
        {LabourCol, "N", virtualRow, "", 0, 0, 0},
        {VirtualKindCol, " mur ", virtualRow, "MUR", 0, 0, 0},
        {FirstFieldCol, "hauteur", virtualRow, "HAUTEUR", 0, 0, 0},
        {FirstFieldCol + 1, " 2,5 ", virtualRow, " 2,5 ", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const EntryCheck check = CheckCompositionEntry(c.col, QString::fromUtf8(c.typed), c.row);
        EXPECT_EQ(check.refusal, c.refusal) << c.col << " " << c.typed;
        EXPECT_EQ(check.detail, c.detail) << c.col << " " << c.typed;
        EXPECT_EQ(check.askColumn, c.askColumn) << c.col << " " << c.typed;
        // The corrected text has a meaning only for an accepted entry; after a refusal the check
        // asks instead that the cell be marked for emptying.
        if (c.refusal == 0)
            EXPECT_EQ(check.text, QString::fromUtf8(c.text)) << c.col << " " << c.typed;
        else
            EXPECT_TRUE(check.emptied || c.col == QuantityCol) << c.col;
    }
}

// Fixture for the window tests. Its helpers act through the toolbar and the view's editor, so the
// window's own handlers run; writing to a Sheet directly, as some tests do for setup, goes round
// the editor.
class CalcComposition : public GroupWindowFixture {
protected:
    static bool Click(ListGroupMatrix& w, const char* tool)
    {
        return w.SSActiveToolBars1->clickTool(QString::fromLatin1(tool));
    }
    // Makes the sheet current before setting the row and the column, so that both land on the
    // sheet asked for. It leaves that sheet in front, which decides which tools are enabled
    // afterwards.
    static void Select(ListGroupMatrix& w, int sheetNumber, int row, int col)
    {
        sheet::SheetView* view = w.F1BookComposition;
        view->workbook().setCurrentSheet(sheetNumber);
        view->setRow(row);
        view->setCol(col);
    }
    // Enters text through the cell editor so that the entry checks and their message boxes take
    // place, which means an expected box must be queued before the call. A failed assertion here
    // leaves only this helper; the calling test goes on.
    static void TypeCell(ListGroupMatrix& w, int sheetNumber, int row, int col, const QString& text)
    {
        Select(w, sheetNumber, row, col);
        sheet::SheetView* view = w.F1BookComposition;
        ASSERT_TRUE(view->beginEdit(true));
        view->cellEditor()->setText(text);
        view->finishEdit();
    }
    // Reads the field from the base and not from the sheet, so edits show here only once the
    // window has saved the group.
    static QStringList Stored(ListGroupMatrix& w, int group, const QString& field)
    {
        return StoredRowField(w.Base(), group, field);
    }
    // Adds a row to group 1001 straight in the base. Quantity 2 and path 3 are fixed in the
    // statement; the four values fill the question marks in their order, so the two lists must be
    // changed together.
    static void AddRow(const QString& path, int order, const QString& description, const QString& file,
                       const QVariant& futureUse)
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        base.Execute(QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, ArticleQuantity, "
                                    "ArticlePath, ArticleDatabase, ArticleFutureUse, AuxGroupIndex) VALUES (?, ?, 2, "
                                    "3, ?, ?, 1001)"),
                     {order, description, file, futureUse});
        // Closed before the caller opens the window, which then reads the finished rows through
        // its own connection.
        base.Close();
    }
    // A calculation group 1001 holding an article row, a sub-group row and a
    // virtual row, shown in edit mode.
    ListGroupMatrix* OpenCalcGroup()
    {
        // Two groups are made: 1001 receives the three rows, and 1002 stays a plain group that the
        // tests move to when they need 1001 to be left and saved.
        const QString path = MakeGroupBase(3, QStringLiteral("Murs.grp"), NumberedGroups(2));
        // The last value packs the row's calculation data in one string: once shown, this one
        // gives 12.5 in CalcTimeCol and 3 in CalcKindCol, and the "O|AD|IV" of the next row gives
        // the letters AD and IV.
        AddRow(path, 1, QStringLiteral("PARPAING"), QStringLiteral("Maçon.trb"),
               QStringLiteral("X00000000012.5000T03"));
        AddRow(path, 2, QStringLiteral("CLOISON"), QStringLiteral("Cloisons.GRP"), QStringLiteral("O|AD|IV"));
        AddRow(path, 3, QString(), QLatin1String(VirtualRowFile), QString());
        ListGroupMatrix* w = Open(path);
        if (!w)
            return nullptr;
        w->SetCurrentRow(w->List().findIndex(1001));
        Click(*w, "ID_EditMode");
        w->SetCurrentRow(w->List().findIndex(1001));
        QTest::qWait(300);
        // The composition may follow the list selection with a delay, so the create tool must wait
        // until group 1001 is the one shown. A null result tells the caller that the setup failed,
        // which is why callers assert on it before using the window.
        if (!QTest::qWaitFor([&] { return w->Composition->ShownGroupIndex() == 1001; }, 5000))
            return nullptr;
        // Creates the calculation workbook and moves the rows below two heading rows: stored rows
        // 1 to 3 become sheet rows 3 to 5, the numbers used in the tests that follow.
        Click(*w, "ID_CreateCalcul");
        QTest::qWait(300);
        return w;
    }
};

// A minute line's calculation workbook shown in the composition keeps the separators the
// composition shows its numbers with.
TEST(RetrievedGroupCalc, ShowsItsNumbersWithTheSeparatorsOfTheBookShowingIt)
{
    sheet::Workbook written;
    written.sheet(1).setNumber(1, 1, 1.5);
    written.sheet(1).setNumberFormat(sheet::Range::cell(1, 1), QStringLiteral("0.00"));
    const QString path = testsupport::Home() + QStringLiteral("Retrieved.vts");
    written.write(path);
    sheet::Workbook shown;
    // Set on the receiving book before the read, because the point is that reading the file must
    // not replace it: 1.5 with the format 0.00 has to show as "1,50".
    shown.setDecimalSeparator(QLatin1Char(','));
    QString error;
    ASSERT_TRUE(groups::ReadRetrievedGroupCalc(path, shown, error)) << error.toStdString();
    EXPECT_EQ(shown.sheet(1).text(1, 1).toStdString(), "1,50");
}

// Follows one calculation group through its life: created, edited on both sheets, left, read back
// from the base, then shown again. The steps build on each other, so the values checked after
// leaving are those typed before it.
TEST_F(CalcComposition, RowsShowOnSheetTwoAndGoBackWithTheirWorkbookWhenTheGroupIsLeft)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    GroupComposition& c = *w->Composition;
    ASSERT_TRUE(c.IntelliGroup);
    sheet::Workbook& book = w->F1BookComposition->workbook();
    EXPECT_EQ(book.currentSheet(), CalcSheet);
    EXPECT_TRUE(book.showTabs());
    EXPECT_EQ(c.Label4->text(), Text(2805));
    const sheet::Sheet& rows = c.Rows();
    // Rows 1 and 2 hold the headings, so the first article is on row 3.
    EXPECT_EQ(rows.text(1, 1), Text(3053));
    EXPECT_EQ(rows.text(2, 1), Text(4410));
    EXPECT_EQ(rows.text(3, DescriptionCol), "PARPAING");
    EXPECT_DOUBLE_EQ(rows.number(3, QuantityCol), 2); // moved under the headings by the create tool
    EXPECT_DOUBLE_EQ(rows.number(3, CalcTimeCol), 12.5);
    EXPECT_DOUBLE_EQ(rows.number(3, CalcKindCol), 3);
    EXPECT_EQ(rows.text(4, LettersCol), "AD");
    EXPECT_EQ(rows.text(4, SecondLettersCol), "IV");
    EXPECT_TRUE(rows.text(4, LabourCol).isEmpty());
    // Edit mode lays out the virtual row's fields.
    EXPECT_EQ(rows.text(5, BaseFileCol), "VIRTUALROW");
    // The sheet is as wide as the virtual row's fields need, since one of the three rows is
    // virtual.
    EXPECT_EQ(rows.colCount(), VirtualLastCol);
    EXPECT_EQ(rows.colHeading(FirstFieldCol).trimmed(), Text(8108).trimmed());
    EXPECT_TRUE(rows.colHidden(OwnTimeCol));
    // A drop pointing at the first row goes just below the heading rows.
    const auto dropAfter = [&](int row) {
        int x = 0, y = 0, width = 0, height = 0;
        w->F1BookComposition->workbook().setCurrentSheet(RowsSheet);
        w->F1BookComposition->RangeToTwips(row, 1, row, 1, x, y, width, height);
        return c.DropRowAt(x + width / 2, y + height / 2);
    };
    EXPECT_EQ(dropAfter(3), 2);
    EXPECT_EQ(dropAfter(5), 5);
    Select(*w, RowsSheet, 3, 1);
    w->resize(1400, 600);
    QCoreApplication::processEvents();
    // Keeps a picture for a person to look at; the result of the save is not checked. The file
    // name is appended directly to GROUP_SHOTS, so that value has to end with a separator.
    w->grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) + QStringLiteral("calc-composition.png"));

    // The calculation sheet's parameter feeds a quantity of the rows.
    TypeCell(*w, CalcSheet, 2, 2, QStringLiteral("4"));
    // The sheet name is read from the book because the formula must name the sheet as it is really
    // called. B2 is the cell just typed, row 2 and column 2, so the quantity is 4 * 3 = 12.
    TypeCell(*w, RowsSheet, 3, QuantityCol, QStringLiteral("=%1!B2*3").arg(book.sheet(CalcSheet).name()));
    EXPECT_DOUBLE_EQ(rows.number(3, QuantityCol), 12);
    // Letters on an article row are refused and emptied.
    testsupport::Ui().expectBox(Text(7541) + QStringLiteral("\n\n") + Text(7542));
    TypeCell(*w, RowsSheet, 3, LettersCol, QStringLiteral("AE"));
    EXPECT_TRUE(rows.text(3, LettersCol).isEmpty());
    // Letters accepted on the sub-group row mark their column on the calculation sheet.
    testsupport::Ui().expectBox(Text(7545), ui::vbYes);
    TypeCell(*w, RowsSheet, 4, LettersCol, QStringLiteral("ae"));
    EXPECT_EQ(rows.text(4, LettersCol), "AE");
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // Lets the event loop run before the calculation sheet is looked at. The letters AE stand for
    // column 26 + 5 = 31, which is where the mark and the width are expected.
    QTest::qWait(200);
    const sheet::Sheet& calc = book.sheet(CalcSheet);
    EXPECT_EQ(calc.text(1, 31), Text(7551));
    EXPECT_EQ(calc.colWidthSetting(31), 2500);
    // The combo lists of a virtual row write their item.
    Select(*w, RowsSheet, 5, VirtualKindCol);
    w->F1BookComposition->setFocus();
    // Going right and back left ends on the same cell, but through the view's own key handling,
    // after which the combo is expected over that cell.
    QTest::keyClick(w->F1BookComposition, Qt::Key_Right);
    QTest::keyClick(w->F1BookComposition, Qt::Key_Left);
    ASSERT_TRUE(c.Combo4->isVisibleTo(w->F1BookComposition));
    c.Combo4->setCurrentIndex(2);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to make the item reach the cell.
    Q_EMIT c.Combo4->activated(2);
    EXPECT_EQ(rows.text(5, VirtualKindCol), Text(5149).trimmed().toUpper());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    // Leaving the group saves the rows with no quantity, and the workbook.
    w->SetCurrentRow(w->List().findIndex(1002));
    QTest::qWait(300);
    EXPECT_FALSE(c.IntelliGroup);
    // The rows are stored with quantity 0 although the sheet shows 12: for a calculation group the
    // quantity and its formula live in the workbook.
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleQuantity")), QStringList({"0", "0", "0"}));
    // Only the sub-group's string follows the new letters, AD having become AE; the article's
    // string comes back as it was stored, and the virtual row has none.
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleFutureUse")),
              QStringList({"X00000000012.5000T03", "O|AE|IV", ""}));
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleDatabase")),
              QStringList({QStringLiteral("Maçon.trb"), "Cloisons.GRP", "VIRTUALROW"}));
    sheet::Workbook stored;
    QString error;
    // Loads the workbook from the base into a separate object, so the checks below see what was
    // saved and not what the window still holds.
    ASSERT_TRUE(LoadGroupCalcWorkbook(w->Base(), w->ZeFullBaseName, 1001, stored, error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(stored.sheet(RowsSheet).number(3, QuantityCol), 12);
    EXPECT_EQ(stored.sheet(RowsSheet).text(5, VirtualKindCol), Text(5149).trimmed().toUpper());

    // Shown again, the formula of the quantity stays the workbook's own.
    w->SetCurrentRow(w->List().findIndex(1001));
    QTest::qWait(300);
    ASSERT_TRUE(c.IntelliGroup);
    // The rows table holds 0 for this quantity, so a formula still present proves that the
    // workbook's cell was not overwritten by the stored row when the group was shown again.
    EXPECT_FALSE(c.Rows().formula(3, QuantityCol).isEmpty());
    EXPECT_EQ(c.Rows().text(4, LettersCol), "AE");
}

// Checks that the tab bar and the current sheet follow each other in both directions, then that
// tabs and legend change with the kind of group and the mode.
TEST_F(CalcComposition, TheSheetTabsAndTheLegendFollowTheKindOfGroupShown)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    // isVisible is true only when the parents are shown as well, so without this the visibility
    // checks below could not succeed.
    w->show();
    QTabBar* tabs = w->Composition->SheetTabs;
    sheet::Workbook& book = w->F1BookComposition->workbook();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->isVisible(); }, 2000));
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), book.sheet(CalcSheet).name());
    // Sheets are numbered from 1 and tabs from 0, hence the minus one here and in the click below.
    EXPECT_EQ(tabs->currentIndex(), CalcSheet - 1);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(RowsSheet - 1).center());
    EXPECT_EQ(book.currentSheet(), RowsSheet);
    book.setCurrentSheet(CalcSheet);
    EXPECT_EQ(tabs->currentIndex(), CalcSheet - 1);
    // Gives the index of the legend image on view, or -1 when there is none, so that a single
    // number tells which legend is shown.
    const auto legendShown = [&] {
        int shown = -1;
        for (std::size_t i = 0; i < LegendCount; ++i)
            if (w->Composition->Image1[i]->isVisible())
                shown = shown < 0 ? int(i) : -2;
        return shown;
    };
    EXPECT_EQ(legendShown(), 4); // calculation group, edit mode
    // A plain group shows no tabs.
    w->SetCurrentRow(w->List().findIndex(1002));
    // Waits for the plain group to be shown, as the tabs and the legend change with the
    // composition and not at the moment the list row is selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Composition->ShownGroupIndex() == 1002; }, 5000));
    EXPECT_FALSE(tabs->isVisible());
    EXPECT_EQ(legendShown(), 3);
    ASSERT_TRUE(Click(*w, "ID_Large")); // browse mode
    EXPECT_EQ(legendShown(), 0);
}

TEST_F(CalcComposition, TheArticleKeysKeepAtLeastOneTickAndAreRememberedForTheNextWindow)
{
    // The remembered keys are global and outlive a window, so they are cleared first; otherwise an
    // earlier test could decide which boxes start ticked.
    transfer::G().GroupArticleKeys = {};
    const QString path = MakeGroupBase(3, QStringLiteral("Keys.grp"), NumberedGroups(1));
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    auto& keys = w->Composition->SSCheck1;
    for (QCheckBox* box : keys)
        EXPECT_TRUE(box->isChecked()); // none kept: all five
    // Unticks the first four boxes and leaves the last as the only one ticked, so that the next
    // click would leave none.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i)
        keys[i]->click();
    // Clicking the last ticked box brings a message and the box stays ticked.
    testsupport::Ui().expectBox(Text(3172));
    keys[4]->click();
    EXPECT_TRUE(keys[4]->isChecked());
    const std::array<bool, 5> kept = {false, false, false, false, true};
    // The global already has the new keys while the window is still open, so the next window does
    // not depend on this one being closed properly.
    EXPECT_EQ(transfer::G().GroupArticleKeys, kept);
    EXPECT_EQ(w->Composition->ArticleKeys(), kept);
    w->close();
    ListGroupMatrix* again = Open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Composition->ArticleKeys(), kept);
}

// Checks that the undo is one step deep: after two entries it takes back the second, keeps the
// first and is then disabled until something else is changed.
TEST_F(CalcComposition, CancelUndoesTheLastEntryOnly)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    toolbar::Tool* cancel = w->SSActiveToolBars1->tool(QStringLiteral("ID_Cancel"));
    EXPECT_FALSE(cancel->enabled()); // nothing to undo after a show
    TypeCell(*w, RowsSheet, 3, DescriptionCol, QStringLiteral("BLOC"));
    TypeCell(*w, RowsSheet, 3, ReferenceCol, QStringLiteral("B20"));
    EXPECT_TRUE(cancel->enabled());
    // The tip is a fixed word followed by the name of the command that would be undone, so it also
    // tells which command opened the step.
    EXPECT_EQ(cancel->toolTip(), Text(143) + QLatin1Char(' ') + Text(2414));
    ASSERT_TRUE(Click(*w, "ID_Cancel"));
    const sheet::Sheet& rows = w->Composition->Rows();
    EXPECT_EQ(rows.text(3, DescriptionCol), "BLOC");
    EXPECT_TRUE(rows.text(3, ReferenceCol).isEmpty());
    EXPECT_FALSE(cancel->enabled());
    // A cleared selection comes back too.
    Select(*w, RowsSheet, 3, DescriptionCol);
    // Clears whatever is selected, so the cell has to be selected just before.
    w->Composition->C_Clear();
    EXPECT_TRUE(rows.text(3, DescriptionCol).isEmpty());
    ASSERT_TRUE(Click(*w, "ID_Cancel"));
    // The rows sheet is asked for again, so this check does not rely on the undo having kept the
    // same Sheet object.
    EXPECT_EQ(w->Composition->Rows().text(3, DescriptionCol), "BLOC");
}

// In browse mode a change to the parameters never reaches the base. For a marked group it survives
// in a cache file while another group is shown; for an unmarked one it is dropped when the group
// is left.
TEST_F(CalcComposition, BrowseModeKeepsAMarkedGroupsWorkbookInItsCacheOnly)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Click(*w, "ID_Large"));
    w->SetCurrentRow(w->List().findIndex(1001));
    QTest::qWait(300);
    ASSERT_TRUE(w->Composition->IntelliGroup);
    EXPECT_TRUE(w->Composition->Frame7->isVisibleTo(w));
    EXPECT_EQ(w->Composition->Labels53To56[0]->text(), QStringLiteral("GROUPE 01"));
    w->resize(1400, 600);
    QCoreApplication::processEvents();
    w->grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) + QStringLiteral("calc-browse.png"));
    // Browse mode: the parameters of sheet 1 take entries, the rows do not.
    Select(*w, RowsSheet, 3, DescriptionCol);
    EXPECT_FALSE(w->F1BookComposition->beginEdit(true));
    // The cache name is made of the base's name and the group's index padded to seven digits: Murs
    // and 1001 give Murs0001001.
    const QString cache = startup::G().TempFolder + QStringLiteral("Murs0001001.gts");
    // The mark is set before the entry and is still there when the group is left, which is when
    // the cache file is looked for.
    w->ToggleListRowMark(w->List().findIndex(1001));
    TypeCell(*w, CalcSheet, 2, 2, QStringLiteral("7"));
    w->SetCurrentRow(w->List().findIndex(1002));
    QTest::qWait(300);
    EXPECT_TRUE(QFile::exists(cache));
    w->SetCurrentRow(w->List().findIndex(1001));
    QTest::qWait(300);
    // The 7 can come only from the cache, since the base still has an empty cell there, as the
    // last check shows.
    EXPECT_DOUBLE_EQ(w->F1BookComposition->workbook().sheet(CalcSheet).number(2, 2), 7);
    // Unmarked, leaving the group drops the cache; the base never had the change.
    w->ToggleListRowMark(w->List().findIndex(1001));
    // The same steps without the mark: the 8 goes away with the group, and the file left from the
    // marked round is removed too.
    TypeCell(*w, CalcSheet, 2, 2, QStringLiteral("8"));
    w->SetCurrentRow(w->List().findIndex(1002));
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(cache));
    sheet::Workbook stored;
    QString error;
    ASSERT_TRUE(LoadGroupCalcWorkbook(w->Base(), w->ZeFullBaseName, 1001, stored, error));
    EXPECT_EQ(stored.sheet(CalcSheet).text(2, 2), QString());
}

// A retrieval request shows the minute line's workbook with its group; edit
// mode waits, and the same row selected again keeps it, until another group is
// selected. An unreadable file is told and dropped, the sheet unchanged.
TEST_F(CalcComposition, ARetrievedLineWorkbookStaysWithItsGroupUntilAnotherIsSelected)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    ASSERT_TRUE(Click(*w, "ID_Large"));
    // Starts from another group, so that the request has to find and select group 1001 by itself.
    w->SetCurrentRow(w->List().findIndex(1002));
    QTest::qWait(300);
    const QString file = transfer::RetrievedGroupWorkbookFile();
    sheet::Workbook kept;
    EnsureTwoSheetsInGroupCalc(kept);
    NameGroupCalcSheets(kept);
    kept.sheet(CalcSheet).setNumber(2, 2, 42);
    kept.sheet(CalcSheet).setFormula(3, 2, QStringLiteral("=B2*GROUP_QUANTITY"));
    // The name is worth 3 in the file, which would make the formula 42 * 3 = 126. Shown in the
    // window it must give 42, which proves that the name was set to 1 there.
    kept.defineName(QLatin1String(GroupQuantityName), QStringLiteral("3"));
    kept.write(file);
    // Makes one retrieval: the request is passed through a global parameter, which the call must
    // empty so that it is not served twice. The workbook file has to be written before each use,
    // because retrieval removes it. The name is given in lower case although the label shows
    // GROUPE 01, so the match ignores case.
    const auto retrieve = [&] {
        startup::G().DialogParam10 = QLatin1String(transfer::RetrieveTheGroupRequest);
        bool import = false;
        w->MatchTheGroup(QStringLiteral("groupe 01"), QStringLiteral("R02"), import, false);
        EXPECT_TRUE(startup::G().DialogParam10.isEmpty());
    };
    const auto b2 = [&] { return w->F1BookComposition->workbook().sheet(CalcSheet).number(2, 2); };
    const auto editEnabled = [&] { return w->SSActiveToolBars1->tool(QStringLiteral("ID_EditMode"))->enabled(); };
    retrieve();

    EXPECT_EQ(w->List().row(w->CurrentRow()).group.index, 1001);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(w->ShowingRetrievedWorkbook);
    EXPECT_TRUE(w->Composition->IntelliGroup);
    EXPECT_EQ(w->F1BookComposition->workbook().currentSheet(), CalcSheet);
    EXPECT_DOUBLE_EQ(b2(), 42);
    EXPECT_DOUBLE_EQ(w->F1BookComposition->workbook().sheet(CalcSheet).number(3, 2), 42); // GROUP_QUANTITY 1
    // Editing stays shut while the retrieved workbook is shown, and opens again once the group's
    // own workbook is back.
    EXPECT_FALSE(editEnabled());
    w->resize(1400, 600);
    QCoreApplication::processEvents();
    w->grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) + QStringLiteral("retrieved.png"));
    // Selecting the row that is already current must not reload the group, or the retrieved 42
    // would be lost.
    w->SetCurrentRow(w->List().findIndex(1001));
    QTest::qWait(300);
    EXPECT_DOUBLE_EQ(b2(), 42);

    w->SetCurrentRow(w->List().findIndex(1002));
    QTest::qWait(300);
    EXPECT_FALSE(w->ShowingRetrievedWorkbook);
    EXPECT_TRUE(editEnabled());
    w->SetCurrentRow(w->List().findIndex(1001));
    QTest::qWait(300);
    // The group's own workbook has nothing in B2, and an empty cell reads as 0.
    EXPECT_DOUBLE_EQ(b2(), 0); // the group's own workbook

    // Plain text in place of a workbook makes the read fail. The file must still be removed, and
    // the window must not take itself for one showing a retrieved workbook.
    testsupport::WriteFile(file, "no workbook");
    testsupport::Ui().expectBox(Text(7532));
    retrieve();
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(w->ShowingRetrievedWorkbook);
    EXPECT_TRUE(editEnabled());
}

TEST_F(CalcComposition, FindAndReplaceWorksOnTheCalculationSheetInEditModeOnly)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    sheet::Workbook& book = w->F1BookComposition->workbook();
    sheet::Sheet& calc = book.sheet(CalcSheet);
    // Two cells contain the searched word, one as text and one inside a formula, so the
    // replacement is seen to reach both.
    calc.setText(1, 1, QStringLiteral("mur porteur"));
    calc.setFormula(2, 1, QStringLiteral("LEN(\"mur\")"));
    // On the rows sheet the tool does nothing.
    Select(*w, RowsSheet, 3, 1);
    // No answer is prepared for a dialog here, as the tool is expected to open none while the rows
    // sheet is in front.
    ASSERT_TRUE(Click(*w, "ID_FindReplace"));
    Select(*w, CalcSheet, 1, 1);
    // The dialog is modal and the click below does not return while it is open, so its answer is
    // scheduled beforehand and runs inside the dialog's own event loop. The fields are found by
    // object name, which makes those names part of what this test relies on.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("FindText"))->setText(QStringLiteral("mur"));
        dialog->findChild<QLineEdit*>(QStringLiteral("ReplaceText"))->setText(QStringLiteral("cloison"));
        dialog->findChild<QPushButton*>(QStringLiteral("ReplaceAll"))->click();
    });
    // The 2 is the number of cells changed: the text and the formula.
    testsupport::Ui().expectBox(Text(9118).arg(2));
    ASSERT_TRUE(Click(*w, "ID_FindReplace"));
    EXPECT_EQ(calc.text(1, 1), QStringLiteral("cloison porteur"));
    // The formula now reads LEN("cloison"), which is 7, so it was recalculated after its text was
    // replaced.
    EXPECT_DOUBLE_EQ(calc.number(2, 1), 7);
    // One undo step puts both cells back.
    ASSERT_TRUE(Click(*w, "ID_Cancel"));
    EXPECT_EQ(book.sheet(CalcSheet).text(1, 1), QStringLiteral("mur porteur"));
}

TEST_F(CalcComposition, TheArticleToolShowsTheRowsArticleInAnArticleWindow)
{
    const QString articles =
        articletest::MakeArticleBase(2, QStringLiteral("Outils.TRB"),
                                     {{QStringLiteral("CLOU"), QStringLiteral("C1"), {}, {}, {}, 1, 0},
                                      {QStringLiteral("MARTEAU"), QStringLiteral("M1"), {}, {}, {}, 5, 0}});
    // The group window gets its article window from this global factory, so the test supplies one
    // and sets it back to null at the end.
    transfer::G().CreateArticleWindow = [](QWidget* owner) -> QWidget* { return new articles::ListArtMatrix(owner); };
    const QString path = MakeGroupBase(3, QStringLiteral("Outils.grp"), NumberedGroups(1));
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    // Three rows for three outcomes: the first names an article of the base created above, in
    // directory 2; the second has directory 11, outside the allowed range; the third names a base
    // that does not exist.
    base.Execute(QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, ArticleReference, "
                                "ArticleQuantity, ArticlePath, ArticleDatabase, AuxGroupIndex) VALUES "
                                "(1, 'MARTEAU', 'M1', 1, 2, 'Outils.TRB', 1001), "
                                "(2, 'SCIE', 'S1', 1, 11, 'Outils.TRB', 1001), "
                                "(3, 'PINCE', 'P1', 1, 2, 'Absent.TRB', 1001)"));
    base.Close();
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->SetCurrentRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Composition->ShownGroupIndex() == 1001; }, 5000));
    // A directory outside 1 to 10, then a base that is not there.
    Select(*w, 1, 2, DescriptionCol);
    testsupport::Ui().expectBox(Text(3780));
    ASSERT_TRUE(Click(*w, "ID_FromBaseToGroup"));
    Select(*w, 1, 3, DescriptionCol);
    testsupport::Ui().expectBox(Text(3779));
    ASSERT_TRUE(Click(*w, "ID_FromBaseToGroup"));
    Select(*w, 1, 1, DescriptionCol);
    ASSERT_TRUE(Click(*w, "ID_FromBaseToGroup"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    QWidget* opened = transfer::ArticleWindowShowing(articles);
    ASSERT_TRUE(opened);
    auto* window = qobject_cast<articles::ListArtMatrix*>(opened);
    ASSERT_TRUE(window);
    // The window on the base shows the row's article (its list in description order).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->F1BookART->sheet().text(window->F1BookART->Row(), 2) == QStringLiteral("MARTEAU"); },
        3000));
    EXPECT_TRUE(startup::G().DialogParam9.isEmpty());
    window->close();
    transfer::G().CreateArticleWindow = nullptr;
}

// Adds nothing to the window fixture; it only gives the table upgrade a suite of its own, without
// the calculation group helpers.
class GroupTableUpgrade : public GroupWindowFixture {};

TEST_F(GroupTableUpgrade, ANarrowGroupsTableGetsItsNewFieldsAtTheUsersChoiceAndTheWindowCloses)
{
    const QString path = MakeGroupBase(3, QStringLiteral("Ancien.grp"), NumberedGroups(1));
    {
        // Opened with the second argument true, which in DAO asks for exclusive use, as the
        // table's structure is about to change. The block ends with the close, so nothing holds
        // the base when the window opens it.
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, true);
        const dao::TableDef groups = base.TableDefs()[QStringLiteral("Groups")];
        for (const char* field : {"WinWord", "LockTheGroup", "FreeOne", "FreeTwo"})
            groups.Fields().Delete(QString::fromLatin1(field));
        base.Close();
    }
    ListGroupMatrix* w = Open(path);
    ASSERT_TRUE(w);
    // The window can be destroyed during the second click. QPointer turns null when that happens,
    // whereas the plain pointer would be left dangling.
    QPointer<ListGroupMatrix> guard(w);
    w->SetCurrentRow(0);
    testsupport::Ui().expectBox(Text(3788), ui::vbNo);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool(QStringLiteral("ID_Word")));
    ASSERT_TRUE(guard); // declined: the window stays
    // Two boxes come in this order on acceptance: the question, then a notice. The expectations
    // are queued in the same order.
    testsupport::Ui().expectBox(Text(3788), ui::vbYes);
    testsupport::Ui().expectBox(Text(3971));
    w->SSActiveToolBars1->clickTool(QStringLiteral("ID_Word"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    QCoreApplication::processEvents();
    // A closed window may be destroyed at once or only hidden until later, so either state is
    // accepted.
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    // Counted through a new connection, opened after the window has gone, so the number comes from
    // the base itself.
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, false, true);
    EXPECT_EQ(base.TableDefs()[QStringLiteral("Groups")].Fields().Count(), 10);
    base.Close();
}

// The format tools serve the calculation sheet only; each opens one undo step, and the undo
// gives back the last command only. The boxes change the font, the size and the zoom.
TEST_F(CalcComposition, FormatToolsServeTheCalculationSheetWithOneUndoStep)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    toolbar::ToolBarModel& tools = *w->SSActiveToolBars1;
    Select(*w, RowsSheet, 3, 1);
    for (const char* id : {"ID_Bold", "ID_Filling", "ID_Font", "ID_Zoom", "ID_FormatMenu"})
        EXPECT_FALSE(tools.tool(QLatin1String(id))->enabled()) << id;
    // Page setup is the exception: it remains enabled while the rows sheet is in front.
    EXPECT_TRUE(tools.tool(QStringLiteral("ID_PageSetup"))->enabled());
    Select(*w, CalcSheet, 2, 2);
    for (const char* id : {"ID_Bold", "ID_Filling", "ID_Font", "ID_Zoom", "ID_FormatMenu"})
        EXPECT_TRUE(tools.tool(QLatin1String(id))->enabled()) << id;
    sheet::Workbook& book = w->F1BookComposition->workbook();
    ASSERT_TRUE(Click(*w, "ID_Bold"));
    ASSERT_TRUE(Click(*w, "ID_Center"));
    EXPECT_TRUE(book.sheet(CalcSheet).format(2, 2).font.bold);
    EXPECT_EQ(book.sheet(CalcSheet).format(2, 2).alignment.horizontal, sheet::HAlign::Center);
    EXPECT_EQ(tools.tool(QStringLiteral("ID_Cancel"))->toolTip(), Text(143) + QLatin1Char(' ') + Text(1376));
    ASSERT_TRUE(Click(*w, "ID_Cancel"));
    // Center is undone and Bold remains, because the second command replaced the step opened by
    // the first.
    EXPECT_TRUE(book.sheet(CalcSheet).format(2, 2).font.bold);
    EXPECT_EQ(book.sheet(CalcSheet).format(2, 2).alignment.horizontal, sheet::HAlign::General);
    EXPECT_FALSE(tools.tool(QStringLiteral("ID_Cancel"))->enabled());

    ASSERT_TRUE(tools.enterComboText(QStringLiteral("ID_Size"), QStringLiteral("14")));
    // Font sizes are kept in twentieths of a point, so 14 is stored as 280.
    EXPECT_EQ(book.sheet(CalcSheet).format(2, 2).font.size, 14 * 20);
    EXPECT_EQ(tools.tool(QStringLiteral("ID_Cancel"))->toolTip(), Text(143) + QLatin1Char(' ') + Text(1476));
    // The size the cell has already leaves the undo step alone.
    ASSERT_TRUE(Click(*w, "ID_Cancel"));
    Select(*w, CalcSheet, 2, 2);
    // Converts the stored size back to points and enters the same value, an entry that changes
    // nothing and so must not open an undo step.
    ASSERT_TRUE(tools.enterComboText(QStringLiteral("ID_Size"),
                                     QString::number(book.sheet(CalcSheet).format(2, 2).font.size / 20)));
    EXPECT_FALSE(tools.tool(QStringLiteral("ID_Cancel"))->enabled());
    // The list of zooms starts at 50 and rises by one, so entry 35 is 85.
    ASSERT_TRUE(tools.chooseComboEntry(QStringLiteral("ID_Zoom"), 85 - 50));
    EXPECT_EQ(w->F1BookComposition->ViewScale(), 85);
    testsupport::Ui().expectBox(Text(9047));
    // A zoom that is not a number brings a message and leaves the scale at 85.
    ASSERT_TRUE(tools.enterComboText(QStringLiteral("ID_Zoom"), QStringLiteral("grand")));
    EXPECT_EQ(w->F1BookComposition->ViewScale(), 85);
    EXPECT_TRUE(w->Composition->BooklWasChanged);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The dialogs of the format menu act on the calculation sheet's selection; the row height
// is refused for whole columns, and the page setup keeps what its dialog chose.
TEST_F(CalcComposition, SheetDialogsChangeTheSelectionOfTheCalculationSheet)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    sheet::Sheet& calc = w->F1BookComposition->workbook().sheet(CalcSheet);
    Select(*w, CalcSheet, 3, 2);
    // Holds the answer to the next dialog. The hook captures it by reference, so assigning a new
    // function before each click changes what the hook does without installing it again. The hook
    // must be cleared before the test returns, as it would otherwise refer to a local that no
    // longer exists.
    std::function<void(QDialog&)> answer;
    database::G().RunModal = [&](QDialog& dialog) { answer(dialog); };
    answer = [](QDialog& dialog) {
        // The cast also checks that the expected kind of dialog was opened; another kind gives
        // null and fails the assertion.
        auto* protection = dynamic_cast<sheetcommands::CellProtection*>(&dialog);
        ASSERT_TRUE(protection);
        protection->Check1->setChecked(false);
        protection->Command1->click();
    };
    ASSERT_TRUE(Click(*w, "ID_CellsProtection"));
    EXPECT_FALSE(calc.format(3, 2).locked);
    EXPECT_EQ(w->SSActiveToolBars1->tool(QStringLiteral("ID_Cancel"))->toolTip(),
              Text(143) + QLatin1Char(' ') + Text(5505));
    answer = [](QDialog& dialog) {
        auto* number = dynamic_cast<QInputDialog*>(&dialog);
        ASSERT_TRUE(number);
        number->setTextValue(QStringLiteral("0.000"));
        number->accept();
    };
    ASSERT_TRUE(Click(*w, "ID_NumberFormat"));
    EXPECT_EQ(calc.format(3, 2).numberFormat, QStringLiteral("0.000"));
    // Any dialog now counts as a failure: with whole columns selected, the row height tool must
    // answer with a message alone.
    answer = [](QDialog&) { ADD_FAILURE() << "no dialog for whole columns"; };
    calc.setSelection(sheet::Range::cols(2, 2));
    testsupport::Ui().expectBox(Text(881));
    ASSERT_TRUE(Click(*w, "ID_Hauteurdeligne..."));
    answer = [](QDialog& dialog) {
        auto* setup = dynamic_cast<QPageSetupDialog*>(&dialog);
        ASSERT_TRUE(setup);
        // Changes the dialog's printer and not the sheet, so a landscape sheet afterwards shows
        // that the choice was copied from the printer on acceptance.
        setup->printer()->setPageOrientation(QPageLayout::Landscape);
        setup->accept();
    };
    ASSERT_TRUE(Click(*w, "ID_PageSetup"));
    EXPECT_TRUE(calc.pageSetup().landscape);
    database::G().RunModal = nullptr;
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// A paste on the calculation sheet brings what the paste-special dialog chose; a cancel
// pastes nothing. The rows sheet pastes formulas without asking.
TEST_F(CalcComposition, PasteOnTheCalculationSheetGoesThroughPasteSpecial)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    sheet::Sheet& calc = w->F1BookComposition->workbook().sheet(CalcSheet);
    // The source cell B2 has something for each kind of paste to show: a formula, A2*2, its value,
    // 4 * 2 = 8, and a fill.
    calc.setNumber(2, 1, 4);
    calc.setFormula(2, 2, QStringLiteral("A2*2"));
    calc.modifyFormat(sheet::Range::cell(2, 2), [](sheet::CellFormat& f) { f.fill.pattern = 1; });
    Select(*w, CalcSheet, 2, 2);
    ASSERT_TRUE(Click(*w, "ID_Copier"));
    QString choice;
    int shown = 0;
    // Answers the paste dialog according to the current choice and counts how often it is shown.
    // The position of the choice in PasteAnswers is also the index of its option button. A choice
    // that is not in the list, such as the empty one, cancels the dialog.
    database::G().RunModal = [&](QDialog& dialog) {
        auto* paste = dynamic_cast<sheetcommands::PasteSpecial*>(&dialog);
        ASSERT_TRUE(paste);
        ++shown;
        EXPECT_FALSE(paste->Option1[4]->isEnabled());
        const auto chosen = std::find(sheetcommands::PasteAnswers.begin(), sheetcommands::PasteAnswers.end(), choice);
        if (chosen == sheetcommands::PasteAnswers.end())
            return paste->Command2_Click();
        paste->Option1[std::size_t(chosen - sheetcommands::PasteAnswers.begin())]->setChecked(true);
        paste->Command1_Click();
    };
    // Each case pastes on a row of its own, so that no result covers another. References move with
    // the paste: A2*2 copied from row 2 to row 7 becomes A7*2. A null formula marks the cancelled
    // case, unlike the empty one of a cell that received a value or a format.
    const struct {
        const char* choice;
        int row;
        QString formula; // null: nothing pasted
        bool filled;
    } cases[] = {{"PasteValues", 6, "", false},
                 {"PasteFormulas", 7, "A7*2", false},
                 {"PasteFormat", 8, "", true},
                 {"PasteAll", 9, "A9*2", true},
                 {"", 10, QString(), false}};
    for (const auto& c : cases) {
        choice = QLatin1String(c.choice);
        Select(*w, CalcSheet, c.row, 2);
        ASSERT_TRUE(Click(*w, "ID_Coller"));
        EXPECT_EQ(calc.formula(c.row, 2), c.formula) << c.choice;
        // Only a cancelled paste and a paste of the format leave the cell without text. A pasted
        // formula shows its result even though the cell it refers to is empty.
        EXPECT_EQ(calc.text(c.row, 2).isEmpty(), c.formula.isNull() || QLatin1String(c.choice) == "PasteFormat")
            << c.choice;
        EXPECT_EQ(calc.format(c.row, 2).fill.pattern == 1, c.filled) << c.choice;
    }
    // The value paste brought the result, 8, and not the formula, which on row 6 would refer to
    // the empty A6.
    EXPECT_DOUBLE_EQ(calc.number(6, 2), 8);
    EXPECT_TRUE(w->F1BookComposition->workbook().autoRecalc());
    // One dialog for each of the five cases, the cancelled one included. The count must not move
    // during the paste on the rows sheet below.
    EXPECT_EQ(shown, 5);
    Select(*w, RowsSheet, 3, DescriptionCol);
    ASSERT_TRUE(Click(*w, "ID_Copier"));
    Select(*w, RowsSheet, 4, DescriptionCol);
    ASSERT_TRUE(Click(*w, "ID_Coller"));
    EXPECT_EQ(shown, 5);
    database::G().RunModal = nullptr;
}

// A virtual row goes before the current row; on the last row the question chooses
// before, after or nothing. Its look and fields are laid out, and it is saved.
TEST_F(CalcComposition, VirtualRowsAreInsertedLaidOutAndSavedWithTheGroup)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    GroupComposition& c = *w->Composition;
    toolbar::ToolBarModel& tools = *w->SSActiveToolBars1;
    toolbar::Tool* insert = tools.tool(QStringLiteral("ID_InsertVirtualArticle"));
    EXPECT_TRUE(insert->visible());
    EXPECT_FALSE(insert->enabled()); // the calculation sheet is in front
    sheet::Sheet& rows = c.Rows();
    // A marker that makes the stored virtual row recognisable among the new ones as it is pushed
    // from row 5 down to row 7.
    rows.setText(5, FirstFieldCol, QStringLiteral("UNITE")); // the stored virtual row
    Select(*w, RowsSheet, 4, DescriptionCol);
    ASSERT_TRUE(insert->enabled());
    ASSERT_TRUE(Click(*w, "ID_InsertVirtualArticle"));
    // The new row takes the place of the selected one, and CLOISON moves down from row 4 to row 5.
    EXPECT_EQ(rows.text(4, BaseFileCol), "VIRTUALROW");
    EXPECT_EQ(rows.text(4, DirectoryCol), "0");
    EXPECT_EQ(rows.text(5, DescriptionCol), "CLOISON");
    for (int col = FirstFlagCol; col <= LastFlagCol; ++col)
        EXPECT_EQ(rows.text(4, col), "N") << col;
    EXPECT_TRUE(rows.text(4, VirtualKindCol).isEmpty());
    // The expected look of one column of the new row. Vertical alignment and borders are the same
    // in the columns checked, so they are tested in the loop and not listed here.
    struct Look {
        int col;
        sheet::Color fill;
        sheet::HAlign align;
    };
    for (const Look& l :
         {Look{QuantityCol, 0xC0E0FF, sheet::HAlign::Center}, Look{DescriptionCol, 0xC0E0FF, sheet::HAlign::Left},
          Look{BaseFileCol, 0xFFFFFF, sheet::HAlign::Left}, Look{FirstFlagCol, 0xC0E0FF, sheet::HAlign::Center},
          Look{FirstFieldCol, 0xFFFF00, sheet::HAlign::General},
          Look{FirstFieldCol + 1, 0xC0E0FF, sheet::HAlign::General}}) {
        const sheet::CellFormat& f = rows.format(4, l.col);
        EXPECT_EQ(f.fill.foreground, l.fill) << l.col;
        EXPECT_EQ(f.alignment.horizontal, l.align) << l.col;
        EXPECT_EQ(f.alignment.vertical, sheet::VAlign::Center) << l.col;
        EXPECT_EQ(f.borders.top.style, sheet::LineStyle::Thin) << l.col;
        EXPECT_EQ(f.borders.left.style, sheet::LineStyle::Thin) << l.col;
    }
    EXPECT_TRUE(rows.colHidden(FirstFlagCol - 1));
    EXPECT_EQ(rows.colWidthSetting(FirstFlagCol), 4000);
    EXPECT_EQ(rows.colWidthSetting(FirstFieldCol), 5000);
    EXPECT_EQ(rows.colHeading(FirstFlagCol), Text(8109) + QLatin1Char('\n'));
    EXPECT_EQ(rows.activeCell().col, 1);
    EXPECT_TRUE(c.BooklWasChanged);
    w->resize(1400, 600);
    QCoreApplication::processEvents();
    w->grab().save(qEnvironmentVariable("GROUP_SHOTS", testsupport::Home()) + QStringLiteral("virtual-row.png"));

    // On the last row (the stored virtual row, now row 6): No goes before it,
    // Cancel does nothing, Yes goes after it.
    Select(*w, RowsSheet, 6, DescriptionCol);
    testsupport::Ui().expectBox(Text(8106), ui::vbNo);
    ASSERT_TRUE(Click(*w, "ID_InsertVirtualArticle"));
    // Inserted before row 6, the new row pushes the marked one to row 7, which is now the last
    // row.
    EXPECT_EQ(rows.text(7, FirstFieldCol), "UNITE");
    Select(*w, RowsSheet, 7, DescriptionCol);
    testsupport::Ui().expectBox(Text(8106), ui::vbCancel);
    ASSERT_TRUE(Click(*w, "ID_InsertVirtualArticle"));
    // A cancel leaves the last row at 7, so the next insertion still starts from the marked row.
    EXPECT_EQ(LastCompositionRow(rows, c.Layout()), 7);
    testsupport::Ui().expectBox(Text(8106), ui::vbYes);
    ASSERT_TRUE(Click(*w, "ID_InsertVirtualArticle"));
    EXPECT_EQ(rows.text(8, BaseFileCol), "VIRTUALROW");
    EXPECT_EQ(rows.text(7, FirstFieldCol), "UNITE");
    // Below the composition the row follows the last one, not a gap of empty rows.
    Select(*w, RowsSheet, 12, DescriptionCol);
    // No box is queued here because none is expected: row 12 lies below the composition, so the
    // question of before or after does not arise and the row goes to 9, right after row 8.
    ASSERT_TRUE(Click(*w, "ID_InsertVirtualArticle"));
    EXPECT_EQ(rows.text(9, BaseFileCol), "VIRTUALROW");
    EXPECT_EQ(rows.activeCell().row, 9);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    w->SetCurrentRow(w->List().findIndex(1002));
    QTest::qWait(300);
    // Seven stored rows match sheet rows 3 to 9: the article, a virtual row, the sub-group, then
    // four virtual rows, the marked one being the second of those four.
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleDatabase")),
              QStringList({QStringLiteral("Maçon.trb"), "VIRTUALROW", "Cloisons.GRP", "VIRTUALROW", "VIRTUALROW",
                           "VIRTUALROW", "VIRTUALROW"}));
    sheet::Workbook stored;
    QString error;
    ASSERT_TRUE(LoadGroupCalcWorkbook(w->Base(), w->ZeFullBaseName, 1001, stored, error)) << error.toStdString();
    // The workbook is saved with the same row numbers as the sheet, so the marker is still on row
    // 7.
    EXPECT_EQ(stored.sheet(RowsSheet).text(7, FirstFieldCol), "UNITE");
    EXPECT_EQ(stored.sheet(RowsSheet).text(8, LastFlagCol), "N");
    // A plain group takes no virtual row.
    EXPECT_FALSE(insert->enabled());

    // A calculation group past 5000 rows refuses with a beep.
    w->SetCurrentRow(w->List().findIndex(1001));
    QTest::qWait(300);
    // A single text far down is enough to take the composition past the limit, since its size is
    // judged by its last row and not by how many rows are filled.
    c.Rows().setText(5001, DescriptionCol, QStringLiteral("LOIN"));
    Select(*w, RowsSheet, 3, DescriptionCol);
    // The counter adds up over time, so the check compares it with its value just before the
    // click.
    const int beeps = testsupport::Ui().beeps();
    ASSERT_TRUE(Click(*w, "ID_InsertVirtualArticle"));
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
    EXPECT_EQ(c.Rows().text(3, DescriptionCol), "PARPAING");
}

// The current row is deleted once confirmed; a calculation group keeps its
// heading rows and at least its first row.
TEST_F(CalcComposition, KillArticlesDeletesTheConfirmedCurrentRowOnly)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    GroupComposition& c = *w->Composition;
    toolbar::Tool* kill = w->SSActiveToolBars1->tool(QStringLiteral("ID_KillArticles"));
    EXPECT_FALSE(kill->enabled()); // the calculation sheet is in front
    Select(*w, RowsSheet, 3, DescriptionCol);
    ASSERT_TRUE(kill->enabled());
    sheet::Sheet& rows = c.Rows();
    // A selection of two rows is turned away with a message, and the deletion is not even
    // proposed.
    rows.setSelection(sheet::Range{3, 1, 4, 2});
    testsupport::Ui().expectBox(Text(5942));
    ASSERT_TRUE(Click(*w, "ID_KillArticles"));
    // Back to one cell, so that the next click gets as far as the question.
    rows.setSelection(sheet::Range::cell(4, DescriptionCol));
    testsupport::Ui().expectBox(QStringLiteral("[CLOISON / ]"), ui::vbNo);
    ASSERT_TRUE(Click(*w, "ID_KillArticles"));
    EXPECT_EQ(rows.text(4, DescriptionCol), "CLOISON");
    // Declining must leave the book unmarked as well as the row in place; otherwise leaving the
    // group would count as a change.
    EXPECT_FALSE(c.BooklWasChanged);
    testsupport::Ui().expectBox(Text(8095), ui::vbYes);
    ASSERT_TRUE(Click(*w, "ID_KillArticles"));
    // The virtual row moves up from row 5 to take the place of the deleted sub-group.
    EXPECT_EQ(rows.text(4, BaseFileCol), "VIRTUALROW");
    EXPECT_TRUE(c.BooklWasChanged);
    // A deletion opens no undo step, which is why it is confirmed first.
    EXPECT_FALSE(w->SSActiveToolBars1->tool(QStringLiteral("ID_Cancel"))->enabled());
    // Four rows leave three, the current row the third.
    testsupport::Ui().expectBox(Text(8095), ui::vbYes);
    ASSERT_TRUE(Click(*w, "ID_KillArticles"));
    EXPECT_EQ(LastCompositionRow(rows, c.Layout()), 3);
    EXPECT_EQ(rows.activeCell().row, 3);
    EXPECT_EQ(rows.topRow(), 1);
    // A heading row stays, with a beep.
    Select(*w, RowsSheet, 2, DescriptionCol);
    testsupport::Ui().expectBox(Text(8095), ui::vbYes);
    const int beeps = testsupport::Ui().beeps();
    ASSERT_TRUE(Click(*w, "ID_KillArticles"));
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
    EXPECT_EQ(rows.text(2, 1), Text(4410));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    w->SetCurrentRow(w->List().findIndex(1002));
    QTest::qWait(300);
    // Only the article is left in the base, so the rows deleted on the sheet were also removed
    // when the group was saved.
    EXPECT_EQ(Stored(*w, 1001, QStringLiteral("ArticleDatabase")), QStringList({QStringLiteral("Maçon.trb")}));
    EXPECT_TRUE(kill->enabled()); // a plain group too
}

// Rows and columns inserted or removed at the selection of the calculation
// sheet, each one undo step.
TEST_F(CalcComposition, RowAndColumnToolsShiftTheCalculationSheetWithOneUndoStep)
{
    ListGroupMatrix* w = OpenCalcGroup();
    ASSERT_TRUE(w);
    toolbar::ToolBarModel& tools = *w->SSActiveToolBars1;
    Select(*w, RowsSheet, 3, 1);
    EXPECT_FALSE(tools.tool(QStringLiteral("ID_InsertRows"))->enabled());
    sheet::Workbook& book = w->F1BookComposition->workbook();
    // Three neighbours make each shift visible in J40. Inserting a row or a column pushes M away
    // and leaves the cell empty; removing the row pulls up BELOW, and removing the column pulls in
    // RIGHT.
    book.sheet(CalcSheet).setText(40, 10, QStringLiteral("M"));
    book.sheet(CalcSheet).setText(41, 10, QStringLiteral("BELOW"));
    book.sheet(CalcSheet).setText(40, 11, QStringLiteral("RIGHT"));
    const struct {
        const char* tool;
        int label;
        const char* movedTo; // what cell J40 then holds
    } cases[] = {{"ID_InsertRows", 3615, ""},
                 {"ID_InsertCols", 3607, ""},
                 {"ID_RemoveRows", 2152, "BELOW"},
                 {"ID_RemoveCols", 2128, "RIGHT"}};
    for (const auto& t : cases) {
        Select(*w, CalcSheet, 40, 10);
        ASSERT_TRUE(tools.tool(QLatin1String(t.tool))->enabled()) << t.tool;
        ASSERT_TRUE(Click(*w, t.tool));
        EXPECT_EQ(book.sheet(CalcSheet).text(40, 10), QLatin1String(t.movedTo)) << t.tool;
        EXPECT_EQ(tools.tool(QStringLiteral("ID_Cancel"))->toolTip(), Text(143) + QLatin1Char(' ') + Text(t.label))
            << t.tool;
        EXPECT_TRUE(w->Composition->BooklWasChanged);
        ASSERT_TRUE(Click(*w, "ID_Cancel"));
        // The sheet is fetched from the book after the undo, so the check holds even if the undo
        // puts another Sheet object in place.
        EXPECT_EQ(book.sheet(CalcSheet).text(40, 10), "M") << t.tool;
    }
}

} // namespace

// The bordereau coefficients of the estimate window: the dialog opened from
// the coefficient cell or the tool, checked and applied, the whole-estimate
// mode, and the transfer of the typed coefficients to a branch.
#include "PosteFixture.h"

#include "database/DirectoryFiles.h"
#include "estimate/bordereau/Columns.h"
#include "estimate/bordereau/KBordereau.h"
#include "estimate/bordereau/TransferCoeffs.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace estimatewindow::test {
namespace {

using namespace bordereau::columns;
using bordereau::KBordereau;
using bordereau::TransferCoeffs;
using startup::Text;
using tasks::test::TaskSpec;

// Each level takes two digits and the rest is zeros: chapter 1 is 0101, its leaves are 010101 and
// 010102. The digits of a chapter therefore begin the keys of its whole branch.
const QString CoeffChapter1 = QStringLiteral("0101000000000000");
const QString CoeffLeaf11 = QStringLiteral("0101010000000000");
const QString CoeffLeaf12 = QStringLiteral("0101020000000000");
const QString CoeffChapter2 = QStringLiteral("0102000000000000");
const QString CoeffLeaf21 = QStringLiteral("0102010000000000");

// Root; chapter 1 with 1.1 (3 x 100) and 1.2 (50); chapter 2 with 2.1 (2 x 40).
const std::vector<TaskSpec> CoeffTree = {
    {tasks::RootKey, 0, QStringLiteral("ALL")},      {CoeffChapter1, 1, QStringLiteral("1")},
    {CoeffLeaf11, 2, QStringLiteral("1.1"), 3, 100}, {CoeffLeaf12, 3, QStringLiteral("1.2"), 1, 50},
    {CoeffChapter2, 4, QStringLiteral("2")},         {CoeffLeaf21, 5, QStringLiteral("2.1"), 2, 40},
};
// A task stands on the row of its position plus 3, so leaf 1.1, at position 2, is on row 5.
constexpr int CoeffLeaf11Row = 5;

// Types into a cell of a dialog's sheet the way a user does.
void TypeIn(sheet::SheetView& view, int row, int col, const QString& text)
{
    // The editor opens on the view's current cell, so row and column are set before beginEdit. A
    // failed assertion leaves only this helper; the calling test carries on after it.
    view.setRow(row);
    view.setCol(col);
    ASSERT_TRUE(view.beginEdit(true));
    view.cellEditor()->setText(text);
    view.finishEdit();
}

// The tests share one pattern: openWithCoefficients prepares the window, answerDialogs installs
// the user's replies, and only then is the command run. The replies must be in place first,
// because the dialog is answered inside the command's own call.
class PosteCoefficientsTest : public PosteFixture {
protected:
    // The coefficient tree with the bordereau coefficients in use (and `extraBits`), priced.
    Poste& openWithCoefficients(qint16 extraBits = 0, const QString& prepare = {})
    {
        // The file is filled through a connection of its own, closed before the window opens the
        // estimate, so that the window starts from the finished rows. `prepare` runs last and can
        // therefore overrule what the tree wrote.
        const QString path = tasks::test::MakeEstimate(QStringLiteral("Coefficients"), CoeffTree);
        {
            dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
            db.Execute(QStringLiteral("UPDATE WordProc SET WPRPricePerUnit = WPRPRDataFromMinute"));
            if (!prepare.isEmpty())
                db.Execute(prepare);
            db.Close();
        }
        Poste& w = open(path);
        // The bits are added to those already set. The sum is computed as int and cast back; with
        // 0x4000 as the extra bit the two make 0x4800, which still fits a qint16.
        w.Options.EnvirWord = qint16(w.Options.EnvirWord | 0x800 | extraBits);
        w.Options.PVMode = 0;
        // The expected prices below rest on this 20: a cost of 100 sells at 100 / (1 - 0.20) = 125
        // and a cost of 50 at 62.5, before the bordereau coefficients multiply them.
        w.PriceState.CoeffMajor = 20;
        w.Options.ForcedPriceHasToBeCompensated = false;
        w.Prices().MnuCalcItem_Click(3);
        // Both flags are cleared after the calculation, so that a flag found set later comes from
        // the action under test and not from this preparation.
        startup::SetGlobalPVIsWrong(w, false);
        w.NeedToSave = false;
        return w;
    }
    void select(int position)
    {
        // `position` is the task's place on screen, the second figure of the tree's entries: 1 is
        // chapter 1, 2 is leaf 1.1, 5 is leaf 2.1. The information is read again after the move,
        // so that the commands act on this task.
        window_->Catalog()->setCurrentItem(tasks::FindTreeItem(*window_->Catalog(), position));
        window_->Tasks().ReadInformation(0);
    }
    // The dialogs shown run `onCoefficients` and `onTransfer` in place of the user.
    void answerDialogs(std::function<void(KBordereau&)> onCoefficients,
                       std::function<void(TransferCoeffs&)> onTransfer = {})
    {
        // The callbacks are copied into the hook, which outlives this call, but what they capture
        // by reference must live until the command returns. A second call replaces the earlier
        // answers. No event loop runs here: the dialog's turn ends when the callback does.
        database::G().RunModal = [this, onCoefficients, onTransfer](QDialog& dialog) {
            dialog.show();
            // The transfer dialog is opened by a button of the coefficient dialog, so this hook is
            // then entered a second time while onCoefficients is still running. A transfer dialog
            // without an onTransfer callback counts as a failure.
            if (auto* coefficients = dynamic_cast<KBordereau*>(&dialog)) {
                ++coefficientDialogs_;
                onCoefficients(*coefficients);
            } else if (auto* transfer = dynamic_cast<TransferCoeffs*>(&dialog); transfer && onTransfer) {
                onTransfer(*transfer);
            } else {
                ADD_FAILURE() << "unexpected dialog";
            }
        };
    }
    QVariant field(const QString& key, const QString& name)
    {
        // A column name can't be bound as a parameter, so it is put into the statement, while the
        // key is bound. Reading through the window's own connection also shows what a transaction
        // still open there has written.
        dao::Recordset r = window_->WPRObject.OpenRecordset(
            QStringLiteral("SELECT %1 FROM WordProc WHERE WPRIndex = ?").arg(name), {key}, dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    }
    double value(const QString& key, int n)
    {
        // The number is padded to two digits: 3 reads WPRBordValue03. Null reads as 0, so an
        // expected 0 below means that no coefficient has been stored for the task.
        return field(key, QStringLiteral("WPRBordValue%1").arg(n, 2, 10, QLatin1Char('0'))).toDouble();
    }
    QString text(const QString& key, int n)
    {
        return field(key, QStringLiteral("WPRBordText%1").arg(n, 2, 10, QLatin1Char('0'))).toString();
    }
    sheet::Sheet& taskSheet() { return window_->EstimateBook().sheet(1); }
    // Starts an edit of a cell of the task sheet; false when it is refused.
    bool startEdit(int row, int col)
    {
        window_->EstimateBook().setCurrentSheet(1);
        sheet::SheetView* view = window_->F1Book1(0);
        view->setRow(row);
        view->setCol(col);
        // An edit that does start is abandoned at once, so the question leaves neither a changed
        // cell nor an open editor behind.
        const bool started = view->beginEdit(true);
        if (started)
            view->abandonEdit();
        return started;
    }

    int coefficientDialogs_ = 0;
};

// Follows one set of coefficients from the stored columns into the dialog, back through Apply, and
// on into the selling price. Coefficient n stands on dialog row n + 1, with its text in column 2
// and its value in column 3.
TEST_F(PosteCoefficientsTest, TheCoefficientCellOpensTheDialogWhichAppliesTheTypedValues)
{
    // Leaf 1.1 gets one value above the range, 12, and one below it, 0, while the others are left
    // as they were. This covers the three kinds of stored value that the dialog shows as 1.
    Poste& w = openWithCoefficients(
        0, QStringLiteral("UPDATE WordProc SET WPRBordValue03 = 12, WPRBordValue04 = 0 WHERE WPRPosOnScreen = 2"));
    answerDialogs([&](KBordereau& dialog) {
        sheet::Sheet& sheet = dialog.F1Book1->sheet();
        EXPECT_EQ(dialog.windowTitle(), Text(1611));
        EXPECT_EQ(sheet.text(1, 2), Text(2077));
        // Null, 0 and out-of-range values show as 1.
        for (int row = 2; row <= 6; ++row)
            EXPECT_DOUBLE_EQ(sheet.number(row, 3), 1) << row;
        for (int index : {KBordereau::CopyBlock, KBordereau::PasteBlock, KBordereau::Transfer})
            EXPECT_TRUE(dialog.Command1[std::size_t(index)]->isEnabled());
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            dialog.grab().save(QStringLiteral("/tmp/KBordereau.png"));
        TypeIn(*dialog.F1Book1, 2, 3, QStringLiteral("1.5"));
        TypeIn(*dialog.F1Book1, 3, 3, QStringLiteral("2"));
        // The outer blanks are to be dropped and the inner quotes kept, as the stored text is
        // compared with them further down.
        TypeIn(*dialog.F1Book1, 2, 2, QStringLiteral("  Transport \"sud\"  "));
        dialog.Command1[KBordereau::Apply]->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    // Typing on the coefficient cell of leaf 1.1 opens the dialog instead.
    EXPECT_FALSE(startEdit(CoeffLeaf11Row, ColG));
    EXPECT_EQ(coefficientDialogs_, 1);
    // Apply writes the five values as shown, not just the two typed: the 12 and the 0 stored for
    // coefficients 3 and 4 are replaced by 1.
    const double stored[] = {1.5, 2, 1, 1, 1};
    for (int n = 1; n <= 5; ++n)
        EXPECT_DOUBLE_EQ(value(CoeffLeaf11, n), stored[n - 1]) << n;
    EXPECT_EQ(text(CoeffLeaf11, 1), QStringLiteral("Transport \"sud\""));
    // The task sheet shows the product of the five: 1.5 x 2 x 1 x 1 x 1 = 3.
    EXPECT_DOUBLE_EQ(taskSheet().number(CoeffLeaf11Row, ColG), 3);
    EXPECT_TRUE(w.GlobalPVIsWrong);
    EXPECT_TRUE(w.NeedToSave);
    // The next calculation prices 1.1 through its coefficients: 125 x 1.5 x 2, times 3.
    w.Prices().MnuCalcItem_Click(3);
    EXPECT_NEAR(field(CoeffLeaf11, QStringLiteral("WPRPVAfterCoeffs")).toDouble(), 1125, 0.005);
    EXPECT_DOUBLE_EQ(value(CoeffLeaf12, 1), 0) << "another task keeps its own coefficients";
}

TEST_F(PosteCoefficientsTest, PriceCellsOtherThanTheCoefficientAreRefusedWithTheirMessage)
{
    openWithCoefficients();
    answerDialogs([](KBordereau&) { ADD_FAILURE() << "no dialog for a price cell"; });
    // The computed cell of the unit/total pair is locked: the sheet refuses it without a word.
    for (const auto& [col, message] : {std::pair{ColE, true}, {ColF, false}, {ColH, true}, {ColI, true}}) {
        // Counted afresh for each column, so that the difference tells whether this one refusal
        // showed a box. The silent column must add none.
        const qsizetype boxes = testsupport::Ui().shownBoxes().size();
        if (message)
            testsupport::Ui().expectBox(Text(2359));
        EXPECT_FALSE(startEdit(CoeffLeaf11Row, col)) << col;
        EXPECT_EQ(testsupport::Ui().shownBoxes().size(), boxes + (message ? 1 : 0)) << col;
    }
    // Nothing pending means that each announced message was really shown.
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// Each case types one good value and one bad one, then expects the message, the dialog still open,
// the cursor on the bad cell and the task's row untouched.
TEST_F(PosteCoefficientsTest, TheCheckStopsAtTheFirstFaultBeforeAnyWrite)
{
    struct Case {
        const char* what;
        int row, col;
        QString typed;
        int message;
    };
    const Case cases[] = {
        {"below 0.01", 4, 3, QStringLiteral("0.009"), 6499},
        {"above 10", 2, 3, QStringLiteral("10.5"), 6499},
        {"a text of 41 characters", 5, 2, QString(41, QLatin1Char('x')), 6530},
        {"a value that is not a number", 6, 3, QStringLiteral("abc"), 6642},
    };
    Poste& w = openWithCoefficients();
    select(2);
    for (const Case& c : cases) {
        answerDialogs([&](KBordereau& dialog) {
            // This is coefficient 2, the one read back after the dialog closes. It would pass the
            // check by itself, so its absence from the table shows that nothing is stored until
            // every row has been accepted.
            TypeIn(*dialog.F1Book1, 3, 3, QStringLiteral("2")); // a good value above the fault
            TypeIn(*dialog.F1Book1, c.row, c.col, c.typed);
            testsupport::Ui().expectBox(Text(c.message));
            dialog.Command1[KBordereau::Apply]->click();
            EXPECT_TRUE(dialog.isVisible()) << c.what;
            const sheet::CellRef active = dialog.F1Book1->sheet().selection().active;
            EXPECT_EQ(active.row, c.row) << c.what;
            EXPECT_EQ(active.col, c.col) << c.what;
            // The refused Apply leaves the dialog open, so the test closes it itself before the
            // next case opens another.
            dialog.Command1[KBordereau::Close]->click();
        });
        w.Prices().Command2_Click();
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << c.what;
        EXPECT_EQ(text(CoeffLeaf11, 1), QString()) << c.what;
        EXPECT_DOUBLE_EQ(value(CoeffLeaf11, 2), 0) << c.what << ": nothing written";
    }
    // The first box belongs to the first case, typed on row 4. The message counts coefficients and
    // not sheet rows, hence 3.
    const QString prompt = testsupport::Ui().shownBoxes().front().prompt;
    EXPECT_TRUE(prompt.startsWith(Text(2528) + QStringLiteral(" 3.\r") + Text(6499))) << qPrintable(prompt);
}

TEST_F(PosteCoefficientsTest, AParentIsRefusedAndAClosedDialogStillAsksForASave)
{
    Poste& w = openWithCoefficients();
    answerDialogs([](KBordereau& dialog) { dialog.Command1[KBordereau::Close]->click(); });
    // Position 1 is chapter 1, which has subtasks: the command answers with a message, and the
    // dialog counter stays at 0.
    select(1);
    testsupport::Ui().expectBox(Text(4204));
    w.Prices().Command2_Click();
    EXPECT_EQ(coefficientDialogs_, 0);
    EXPECT_FALSE(w.NeedToSave);
    select(2);
    w.Prices().Command2_Click();
    EXPECT_EQ(coefficientDialogs_, 1);
    // Opening and closing the dialog is enough to ask for a save, but the selling prices stay
    // valid, since no coefficient was applied.
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_FALSE(w.GlobalPVIsWrong);
    EXPECT_DOUBLE_EQ(value(CoeffLeaf11, 1), 0);
}

TEST_F(PosteCoefficientsTest, InWholeEstimateModeTheRootsCoefficientsGoToEveryTask)
{
    Poste& w = openWithCoefficients(0x4000);
    select(4); // a parent: whole-estimate mode edits the root's set anyway
    answerDialogs([](KBordereau& dialog) {
        for (int index : {KBordereau::CopyBlock, KBordereau::PasteBlock, KBordereau::Transfer})
            EXPECT_FALSE(dialog.Command1[std::size_t(index)]->isEnabled());
        // Row 6 is coefficient 5. The other four stay at 1, so the product for the whole estimate
        // is 1.1 too.
        TypeIn(*dialog.F1Book1, 6, 3, QStringLiteral("1.1"));
        TypeIn(*dialog.F1Book1, 6, 2, QStringLiteral("Marge"));
        dialog.Command1[KBordereau::Apply]->click();
    });
    w.Prices().Command2_Click();
    for (const QString& key : {tasks::RootKey, CoeffChapter1, CoeffLeaf11, CoeffLeaf12, CoeffChapter2, CoeffLeaf21}) {
        EXPECT_DOUBLE_EQ(value(key, 5), 1.1) << qPrintable(key);
        EXPECT_EQ(text(key, 5), QStringLiteral("Marge")) << qPrintable(key);
    }
    // The coefficients are stored on parents as well, but the sheet shows 0 on their rows: 4 and 7
    // for the chapters, against 1.1 on rows 5, 6 and 8.
    for (int position = 1; position <= 5; ++position)
        EXPECT_DOUBLE_EQ(taskSheet().number(position + 3, ColG), w.Prices().HasSubTasks(position) ? 0 : 1.1)
            << position;
    EXPECT_DOUBLE_EQ(w.Options.SharedBordereauCoeff, 1.1);
    // Writing to every task must not leave the shared task recordset on another one, or later
    // commands would act on the wrong task.
    EXPECT_EQ(w.Prices().TaskRecords()(QStringLiteral("WPRPosOnScreen")).Value().toInt(), 4)
        << "back on the selected task";
}

TEST_F(PosteCoefficientsTest, TheTransferWritesTheTypedCoefficientsIntoTheChosenBranch)
{
    Poste& w = openWithCoefficients();
    // Leaf 2.1 lies outside the branch chosen later. This separates the task whose dialog is open
    // from the tasks that receive the coefficients.
    select(5);
    int outlineItems = 0;
    answerDialogs(
        [](KBordereau& dialog) {
            TypeIn(*dialog.F1Book1, 2, 3, QStringLiteral("1.2"));
            TypeIn(*dialog.F1Book1, 3, 3, QStringLiteral("1.5"));
            TypeIn(*dialog.F1Book1, 3, 2, QStringLiteral("Accès"));
            // This click returns only after the transfer dialog has been answered. Closing without
            // Apply then leaves leaf 2.1 without coefficients, so the transfer works from the
            // typed cells and not from stored ones.
            dialog.Command1[KBordereau::Transfer]->click();
            dialog.Command1[KBordereau::Close]->click();
        },
        [&](TransferCoeffs& transfer) {
            EXPECT_EQ(transfer.windowTitle(), Text(5826));
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
                transfer.grab().save(QStringLiteral("/tmp/TransferCoeffs.png"));
            for (QTreeWidgetItemIterator it(transfer.Outline1); *it; ++it)
                ++outlineItems;
            // Chapter 1 and its branch.
            QTreeWidgetItem* root = transfer.Outline1->topLevelItem(0);
            // A failed assertion leaves only this callback, before the child items are used; the
            // test itself goes on.
            ASSERT_EQ(root->childCount(), 2);
            EXPECT_TRUE(root->child(0)->text(0).startsWith(QStringLiteral("1 [")));
            transfer.Outline1->setCurrentItem(root->child(0));
            transfer.Command1->click();
            EXPECT_TRUE(transfer.isVisible()) << "the dialog stays open for further transfers";
            EXPECT_TRUE(transfer.Command1->isEnabled());
            transfer.Command2->click();
        });
    w.Prices().Command2_Click();
    // The outline holds the root and the five tasks, not just possible targets.
    EXPECT_EQ(outlineItems, 6);
    for (const QString& key : {CoeffChapter1, CoeffLeaf11, CoeffLeaf12}) {
        EXPECT_DOUBLE_EQ(value(key, 1), 1.2) << qPrintable(key);
        EXPECT_DOUBLE_EQ(value(key, 2), 1.5) << qPrintable(key);
        EXPECT_EQ(text(key, 2), QStringLiteral("Accès")) << qPrintable(key);
    }
    for (const QString& key : {tasks::RootKey, CoeffChapter2, CoeffLeaf21})
        EXPECT_DOUBLE_EQ(value(key, 1), 0) << qPrintable(key) << " lies outside the branch";
    // 1.2 x 1.5 = 1.8, within a tolerance because these decimals have no exact binary form. Row 4
    // is the chapter itself, which shows the product here, unlike in whole-estimate mode.
    for (int row : {4, 5, 6})
        EXPECT_NEAR(taskSheet().number(row, ColG), 1.8, 1e-12) << row;
    // The selling prices are to be recalculated with them, and are.
    EXPECT_TRUE(w.GlobalPVIsWrong);
    w.Prices().MnuCalcItem_Click(3);
    EXPECT_NEAR(field(CoeffLeaf12, QStringLiteral("WPRPVAfterCoeffs")).toDouble(), 62.5 * 1.8, 0.005);
}

// The transfer runs while the window's transaction is open and has already changed a row. It must
// write on that same connection, as a second one would find the file held.
TEST_F(PosteCoefficientsTest, TheTransferWritesThroughTheWindowsConnectionInsideAPendingUndoPoint)
{
    Poste& w = openWithCoefficients();
    select(5);
    w.MenuStrip(QStringLiteral("M"));
    w.MinuteView().CommitAndBeginTrans(0, QStringLiteral("coefficients"));
    ASSERT_TRUE(w.MinuteView().UndoPending());
    // The undo point already holds the estimate file for writing.
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRLabel = 'x' WHERE WPRPosOnScreen = 4"));
    answerDialogs(
        [](KBordereau& dialog) {
            TypeIn(*dialog.F1Book1, 2, 3, QStringLiteral("1.2"));
            dialog.Command1[KBordereau::Transfer]->click();
            dialog.Command1[KBordereau::Close]->click();
        },
        [](TransferCoeffs& transfer) {
            // The second chapter's first child is leaf 2.1, so the branch is a single task and
            // leaf 1.1 must stay without coefficients.
            transfer.Outline1->setCurrentItem(transfer.Outline1->topLevelItem(0)->child(1)->child(0));
            transfer.Command1->click();
            transfer.Command2->click();
        });
    w.Prices().Command2_Click();
    // No box at all may appear, which rules out an error message about a write that was refused.
    EXPECT_TRUE(testsupport::Ui().shownBoxes().isEmpty());
    EXPECT_DOUBLE_EQ(value(CoeffLeaf21, 1), 1.2);
    EXPECT_DOUBLE_EQ(value(CoeffLeaf11, 1), 0);
}

TEST_F(PosteCoefficientsTest, LeavingTheEnvironmentViewCarriesItsMainCoefficientIntoTheTasks)
{
    Poste& w = openWithCoefficients();
    w.Options.PVMode = 0;
    w.MenuStrip(QStringLiteral("E"));
    // The quotation's number is the index of its own tables among the global estimate data.
    const auto slot = std::size_t(w.QuotationID);
    // Nothing changed: leaving keeps the selling prices right.
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(2).setNumber(
        10, 3, startup::G().Estimates.SupplyKindCoeffs[slot][0]);
    w.MenuStrip(QStringLiteral("A"));
    // The cell was set to the figure the table already held. Leaving the view must compare the
    // values, not merely notice that the cell was written.
    EXPECT_FALSE(w.GlobalPVIsWrong);
    w.MenuStrip(QStringLiteral("E"));
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(2).setNumber(10, 3, 1.4);
    w.MenuStrip(QStringLiteral("B"));
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("B"));
    // The single typed 1.4 reaches both the supply and the time coefficients, and as it differs
    // from the former value the selling prices need a new calculation.
    EXPECT_DOUBLE_EQ(startup::G().Estimates.SupplyKindCoeffs[slot][12], 1.4);
    EXPECT_DOUBLE_EQ(startup::G().Estimates.TimeKindCoeffs[slot][0], 1.4);
    EXPECT_TRUE(w.GlobalPVIsWrong);
}

} // namespace
} // namespace estimatewindow::test

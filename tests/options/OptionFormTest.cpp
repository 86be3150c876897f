/*
 * Drives the options dialog over an open estimate window, and also without one, then checks what
 * OK and Cancel leave behind. A test sets the window's option fields first, because the dialog
 * reads and sometimes corrects them while it is built. It then clicks controls by name and presses
 * Command1 (OK) or Command2 (Cancel). Most choices reach the window at OK, while passwords and the
 * tree style take effect at once. Message boxes are queued on Ui() before the click that raises
 * them, and dialogs opened from the dialog are answered through database::G().RunModal.
 */
#include "estimate/calc/CalcWindow.h"
#include "options/OptionForm.h"

#include "../estimatewindow/PosteFixture.h"

#include "database/Globals.h"
#include "estimate/environment/SheetNames.h"
#include "estimate/minute/ColumnLocks.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteInfoPanel.h"
#include "estimate/sheet/RoundedColumns.h"
#include "estimate/tasks/TreeLook.h"
#include "estimatefile/DefaultFile.h"
#include "options/EnvironRights.h"
#include "options/LockColumns.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/PasswordHash.h"
#include "startup/RegistryServices.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using options::OptionForm;
using startup::G;
using startup::Text;
using testsupport::Home;
using testsupport::Ui;

// The estimate window, counting the reindexes the dialog asks for.
class WatchedPoste : public estimatewindow::Poste {
public:
    // Both members are complete when this body runs, so whoever looks up the task records or the
    // calculation runs afterwards gets the counting versions.
    WatchedPoste()
    {
        Parts.Add<options::OptionsTaskRecords>(records_);
        Parts.Add<calc::CalcRuns>(runs_);
    }
    int reindexes = 0;
    int minuteRecalcs = 0;

private:
    // The task records as the dialog reaches them.
    struct CountedRecords : options::OptionsTaskRecords {
        explicit CountedRecords(WatchedPoste& window) : window(window) {}
        void ReindexCurrentFile(int fromOrder, int keepHidden, int doNotRenumer) override
        {
            // Counts and then passes the call on, so the estimate is really reindexed and the
            // tests can check the result as well as the count.
            ++window.reindexes;
            window.Tasks().ReindexCurrentFile(fromOrder, keepHidden, doNotRenumer);
        }
        void ReadInformation(int mode) override { window.Tasks().ReadInformation(mode); }
        void WriteRecalcInAllWPRRecords() override { window.Tasks().WriteRecalcInAllWPRRecords(); }
        WatchedPoste& window;
    } records_{*this};
    // The recalculation runs, counting the open minute's (each takes one run context).
    struct CountedRuns : calc::CalcRuns {
        // The lookup happens while the members are initialised, before the constructor body adds
        // this object, so it finds the runs the base window registered. Done after that, it could
        // find this object itself and forward each call to itself without end.
        explicit CountedRuns(WatchedPoste& window) : window(window), runs(*window.Find<calc::CalcRuns>()) {}
        void RunDriver(void (*driver)(calc::CalcWindow&)) override { runs.RunDriver(driver); }
        void CalculPartiel() override { runs.CalculPartiel(); }
        calc::CalcContext EstimateRunContext() override
        {
            ++window.minuteRecalcs;
            return runs.EstimateRunContext();
        }
        void SetCoeffsAreAutoSet() override { runs.SetCoeffsAreAutoSet(); }
        void Calc(qint16 index) override { runs.Calc(index); }
        void Data(qint16 index) override { runs.Data(index); }
        WatchedPoste& window;
        calc::CalcRuns& runs;
    } runs_{*this};
};

// Gives each test its own settings folder, a point as the decimal separator and no requested page,
// then opens estimates in a window that counts. These values live in shared globals, so a test
// that needs others sets them before it builds the dialog.
class OptionFormTest : public estimatewindow::test::PosteFixture {
protected:
    void SetUp() override
    {
        G().UserSettingsFolder = Home() + "settings/";
        QDir().mkpath(G().UserSettingsFolder);
        G().DecimalSeparator = ".";
        G().DialogValue10 = 0;
        G().DialogParam7.clear();
        PosteFixture::SetUp();
    }
    void TearDown() override
    {
        // The handlers set by the tests can hold references to their local variables, so the
        // handler is dropped before the window is torn down.
        database::G().RunModal = nullptr;
        PosteFixture::TearDown();
    }
    estimatewindow::Poste* makeWindow() override { return new WatchedPoste; }
    WatchedPoste& openSmall() { return watched(open(estimatewindow::test::SmallTree)); }
    // The window opened, its reindexes counted from now on.
    static WatchedPoste& watched(estimatewindow::Poste& window)
    {
        // The cast relies on makeWindow, which creates a WatchedPoste for this fixture.
        auto& watched = static_cast<WatchedPoste&>(window);
        // Opening an estimate may itself reindex; from here the count holds just what the dialog
        // asks for.
        watched.reindexes = 0;
        return watched;
    }
    static void click(OptionForm& form, const char* name) { form.Button(QLatin1String(name))->click(); }
    static bool on(OptionForm& form, const char* name) { return form.Button(QLatin1String(name))->isChecked(); }
    static bool enabled(OptionForm& form, const char* name) { return form.Button(QLatin1String(name))->isEnabled(); }
    // A page counts as offered when its tab is both enabled and visible, because the dialog uses
    // both means to withhold pages.
    static QList<int> enabledPages(const OptionForm& form)
    {
        QList<int> pages;
        for (int p = 0; p < form.SSTab1->count(); ++p)
            if (form.SSTab1->isTabEnabled(p) && form.SSTab1->isTabVisible(p))
                pages << p;
        return pages;
    }
    // The environment sheets offered in the window's tab bar.
    static QList<int> tabSheets(estimatewindow::Poste& window)
    {
        QList<int> sheets;
        QTabBar& tabs = *window.EnvironmentView().EnvironTabs();
        for (int t = 0; t < tabs.count(); ++t)
            sheets << environment::TabSheetNumber(tabs, t);
        return sheets;
    }
    static double sellingTotal(estimatewindow::Poste& window, const QString& task)
    {
        // Reads the stored total from the estimate's records and not from the sheet, so it shows
        // what a repricing has written.
        dao::Recordset r = window.WPRObject.OpenRecordset(
            QStringLiteral("SELECT WPRSellingTotalPrice FROM WordProc WHERE WPRIndex = ?"), {task},
            dao::dbOpenSnapshot);
        return r(0).Value().toDouble();
    }
};

TEST_F(OptionFormTest, WithNoEstimateOnlyTheApplicationPagesAreOffered)
{
    struct Case {
        int asked;
        int shown;
    };
    // Without an estimate, pages 2, 6 and 7 remain. Asking for 2 or 7 opens that page; 0, 3 and 11
    // are not offered and fall back to 6.
    for (const Case c : {Case{7, 7}, Case{2, 2}, Case{0, 6}, Case{3, 6}, Case{11, 6}}) {
        G().DialogValue10 = c.asked;
        OptionForm form(nullptr);
        EXPECT_EQ(form.SSTab1->currentIndex(), c.shown) << c.asked;
        EXPECT_EQ(enabledPages(form), (QList<int>{2, 6, 7}));
        EXPECT_FALSE(form.Password[0]->isEnabled());
        EXPECT_TRUE(form.Password[12]->isEnabled()); // the application password
        EXPECT_FALSE(form.Text2[4]->isEnabled());    // the estimate's own folder
    }
}

TEST_F(OptionFormTest, EstimateWindowOpensTheDialogOnThePageOfItsTool)
{
    WatchedPoste& window = openSmall();
    int page = -1;
    QList<int> pages;
    // Called in place of running the dialog: it notes the state and closes it, so that OptionMenu
    // returns without a user.
    database::G().RunModal = [&](QDialog& dialog) {
        auto& form = dynamic_cast<OptionForm&>(dialog);
        page = form.SSTab1->currentIndex();
        pages = enabledPages(form);
        dialog.reject();
    };
    // The caller names the page through a global before it opens the dialog; the same route serves
    // the tools of the window.
    G().DialogValue10 = options::RoundingPage;
    static_cast<startup::EstimateWindowBase&>(window).OptionMenu();
    EXPECT_EQ(page, options::RoundingPage);
    EXPECT_EQ(pages.size(), options::PageCount);
    EXPECT_TRUE(window.isEnabled());

    // The report generator's price check: rounding only, answered VALIDATED.
    G().DialogParam7 = "ROUNDEDONLY";
    // The display page is asked for on purpose: the ROUNDEDONLY request must win and open the
    // rounding page, with two more pages left on. OK answers by overwriting the request in the
    // same global.
    G().DialogValue10 = options::DisplayPage;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& form = dynamic_cast<OptionForm&>(dialog);
        page = form.SSTab1->currentIndex();
        pages = enabledPages(form);
        form.Command1->click();
    };
    static_cast<startup::EstimateWindowBase&>(window).OptionMenu();
    EXPECT_EQ(page, options::RoundingPage);
    EXPECT_EQ(pages, (QList<int>{options::RoundingPage, options::UpdatePage, options::MethodPage}));
    EXPECT_EQ(G().DialogParam7, "VALIDATED");
}

TEST_F(OptionFormTest, OpeningCorrectsTheEstimateAndHidesThePagesOfTheLockString)
{
    WatchedPoste& window = openSmall();
    // Neither value is one the dialog accepts: building it turns 11 into 1 and 0 into 2, directly
    // in the window's options.
    window.Options.ArrondiWord = 11;
    window.Options.AlignThePrices = 0;
    // The string is 56 + 1 + 9 + 1 + 3 = 70 characters long and is cut to 67. The marks at indexes
    // 56 and 66 hide the folders and update pages; 66 is the last index that survives the cut.
    window.SharedLockEnvironString = QString(56, ' ') + "X" + QString(9, ' ') + "X" + "   ";
    OptionForm form(&window);
    EXPECT_EQ(window.Options.ArrondiWord, 1);
    EXPECT_EQ(window.Options.AlignThePrices, 2);
    EXPECT_EQ(window.SharedLockEnvironString.size(), 67);
    EXPECT_TRUE(on(form, "Rounded(1)"));
    EXPECT_FALSE(form.SSTab1->isTabVisible(options::FoldersPage));
    EXPECT_FALSE(form.SSTab1->isTabVisible(options::UpdatePage));
    EXPECT_TRUE(form.SSTab1->isTabVisible(options::SecurityPage));
    form.Command2->click(); // Cancel keeps what opening corrected
    EXPECT_EQ(window.Options.ArrondiWord, 1);
}

TEST_F(OptionFormTest, RoundingSamplesFollowEveryChoice)
{
    WatchedPoste& window = openSmall();
    // The stored values decide the first sample and also what counts as a loss: going to fewer
    // quantity decimals than these raises the question below.
    window.Options.RoundedQtyInBordereau = 0; // 2 decimals
    window.Options.NbDecPrice = 3;
    OptionForm form(&window);
    EXPECT_EQ(form.Label54->text(), "1,234,567.89");
    const auto labelOn = [&](const char* name) { return form.findChild<QLabel*>(name)->isEnabled(); };
    EXPECT_TRUE(labelOn("Label10") && labelOn("Label45(0)") && labelOn("Label7"));
    EXPECT_FALSE(labelOn("Label41") || labelOn("Label45(3)"));
    // Fewer quantity decimals than stored: asked once.
    Ui().expectBox(Text(4113), ui::vbYes);
    click(form, "QteBord(2)");
    click(form, "Rounded(3)");
    EXPECT_EQ(form.ShowDecPrice->count(), 3);
    EXPECT_TRUE(form.ShowDecPrice->isEnabled());
    EXPECT_EQ(form.ShowDecQty->itemText(0), "0");
    EXPECT_EQ(form.Label54->text(), "1,234,568.00");
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user. The test therefore emits it by hand, or the sample would not be refreshed.
    form.ShowDecPrice->setCurrentIndex(0);
    Q_EMIT form.ShowDecPrice->activated(0);
    EXPECT_EQ(form.Label54->text(), "1,234,568");
    click(form, "QteBord(1)"); // already confirmed: no question
    // With Rounded(2) there is a single number of decimals to show, so the list is disabled;
    // Rounded(3) above left three choices.
    click(form, "Rounded(2)");
    EXPECT_EQ(form.ShowDecPrice->count(), 1);
    EXPECT_FALSE(form.ShowDecPrice->isEnabled());
    click(form, "Rounded(10)");
    EXPECT_TRUE(form.AutoRounding->isEnabled());
    EXPECT_EQ(form.Label54->text(), "0.00");
    // Check5 fixes the quantity choice at QteBord(6) and disables the others together with the
    // list of shown decimals; the sample then shows every digit, 12.345678.
    click(form, "Check5");
    EXPECT_EQ(form.Label56->text(), "12.345678");
    EXPECT_TRUE(on(form, "QteBord(6)"));
    EXPECT_FALSE(enabled(form, "QteBord(0)"));
    EXPECT_FALSE(form.ShowDecQty->isEnabled());
    EXPECT_FALSE(labelOn("Label7"));
    // Minute mode: the bordereau options follow the minute's and are disabled.
    click(form, "Check5");
    click(form, "Option4(1)");
    EXPECT_TRUE(labelOn("Label41") && labelOn("Label45(3)") && labelOn("Label45(4)"));
    EXPECT_FALSE(labelOn("Label10") || labelOn("Label45(0)") || labelOn("Label45(2)"));
    // The minute's quantities have a question of their own; the earlier confirmation for the
    // bordereau does not cover them.
    Ui().expectBox(Text(4114), ui::vbYes);
    click(form, "QteMin(2)");
    click(form, "RoundedMinute(1)");
    // The button numbers of the two groups do not run in parallel: with QteMin(2) and
    // RoundedMinute(1) chosen, the bordereau shows QteBord(1) and Rounded(2). Compare the stored
    // values after OK and not the button numbers.
    EXPECT_TRUE(on(form, "QteBord(1)"));
    EXPECT_TRUE(on(form, "Rounded(2)"));
    EXPECT_FALSE(enabled(form, "Rounded(2)"));
    form.Command1->click();
    EXPECT_EQ(window.Options.RoundedQtyInMinute, 2);
    EXPECT_EQ(window.Options.SharedRoundedMinute, 1);
    EXPECT_EQ(window.Options.ArrondiWord, 1);
    EXPECT_NE(window.Options.EnvirWord & 0x2000, 0);
    // The quantity and price columns take the decimals and alignments chosen.
    const sheet::CellFormat& quantity = window.EstimateBook().sheet(2).format(3, 4);
    EXPECT_EQ(quantity.numberFormat, sheetcommands::RoundedNumberFormat(window.Options.NbDecQty));
    EXPECT_EQ(window.EstimateBook().sheet(1).format(5, 9).numberFormat,
              sheetcommands::RoundedNumberFormat(window.Options.NbDecPrice));
}

TEST_F(OptionFormTest, OkWithNoChangeMarksTheEstimateAndKeepsBitsNoBoxShows)
{
    WatchedPoste& window = openSmall();
    // Gives the option words bits that have no box in the dialog. OK rebuilds the words from its
    // boxes, so a bit it did not carry over would be lost here.
    window.Options.EnvirWord = qint16(window.Options.EnvirWord | 0x10);
    window.GestionEnvirWord = 40;
    window.Options.EHPrintWord = 512 | 4;
    window.NeedToSave = false;
    // Removed first, so that finding the file afterwards proves that OK wrote the settings.
    QFile::remove(startup::MainSettingsFile());
    OptionForm form(&window);
    form.Command1->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(window.NeedToSave);
    EXPECT_TRUE(QFile::exists(startup::MainSettingsFile()));
    EXPECT_NE(window.Options.EnvirWord & 0x10, 0);
    EXPECT_EQ(window.GestionEnvirWord, 40);
    EXPECT_EQ(window.Options.EHPrintWord, 512 | 4);
    // OK marks the estimate as changed even with nothing altered, but it must not start a reindex
    // for that.
    EXPECT_EQ(window.reindexes, 0);
}

TEST_F(OptionFormTest, ANewVatNumberReindexesTheEstimate)
{
    WatchedPoste& window = openSmall();
    // The third character, 1, switches on the number in Text3, and the last two hold that number:
    // 05 shows as 5, and typing 7 writes back 07.
    window.Options.TVAEuroString = "1010000005";
    OptionForm form(&window);
    EXPECT_TRUE(form.Text3->isEnabled());
    EXPECT_EQ(form.Text3->text(), "5");
    form.Text3->setText("7");
    // The rate is kept to two decimals, so 5.555 becomes 5.56, in the options as well as in the
    // bill's rate cell.
    form.TVA->setText("5.555");
    form.Command1->click();
    EXPECT_EQ(window.Options.TVAEuroString, "1010000007");
    EXPECT_DOUBLE_EQ(window.Options.TVADouble, 5.56);
    EXPECT_EQ(window.reindexes, 1);
    EXPECT_DOUBLE_EQ(window.EstimateBook().sheet(2).number(2, 11), 5.56);
}

// New decimals reach the bill's quantity and price cells; the formats the user gave
// the free rows, the coefficient column and the free columns stay.
TEST_F(OptionFormTest, NewDecimalsFormatTheBillAndKeepTheUsersFormats)
{
    WatchedPoste& window = openSmall();
    window.Options.TVAEuroString = "1010000003";
    {
        // This first dialog lays out the bill's free rows. It goes out of scope before the options
        // change, because the one under test has to read the new values when it is built.
        OptionForm form(&window);
        form.Text3->setText("4"); // the VAT rows and four free rows after the grand total
        form.Command1->click();
    }
    // Starting values that differ from the ones chosen below, so that OK has a change to apply to
    // the formats.
    window.Options.NbDecQty = 3;
    window.Options.NbDecPrice = 1;
    sheet::Sheet& bill = window.EstimateBook().sheet(2);
    // The bill keeps the row number of its grand total in a cell. The VAT rows are total + 1 and
    // total + 2, so the four free rows run from total + 3 to total + 6.
    const int total = int(bill.number(1, 13));
    ASSERT_GT(total, 3);
    const QString own = QStringLiteral("0.0%");
    // Free rows after the VAT rows, column G beyond the bill, a free column.
    const std::pair<int, int> userCells[] = {{total + 3, 4}, {total + 5, 9}, {bill.lastRow() + 20, 7}, {4, 27}};
    // These formats stand for the user's own; OK has to reach the cells around them without
    // resetting whole columns.
    for (const auto& [row, col] : userCells)
        bill.setNumberFormat(sheet::Range::cell(row, col), own);
    OptionForm form(&window);
    form.ShowDecQty->setCurrentIndex(0);
    Q_EMIT form.ShowDecQty->activated(0);
    // Two price decimals, stored as 3.
    const int twoDecimals = form.ShowDecPrice->findText(QStringLiteral("2"));
    ASSERT_GE(twoDecimals, 0);
    form.ShowDecPrice->setCurrentIndex(twoDecimals);
    Q_EMIT form.ShowDecPrice->activated(twoDecimals);
    form.Command1->click();
    ASSERT_NE(window.Options.NbDecQty, 3);
    ASSERT_EQ(window.Options.NbDecPrice, 3);
    // Taken from the value after OK, so the check follows whatever the first entry of the list
    // stands for.
    const QString quantity = sheetcommands::RoundedNumberFormat(window.Options.NbDecQty);
    for (int row : {3, total, total + 2}) // a task, the grand total, the last VAT row
        EXPECT_EQ(bill.format(row, 4).numberFormat, quantity) << row;
    EXPECT_EQ(window.EstimateBook().sheet(1).format(4, 4).numberFormat, quantity);
    EXPECT_EQ(bill.format(3, 9).numberFormat, sheetcommands::RoundedNumberFormat(window.Options.NbDecPrice));
    for (const auto& [row, col] : userCells)
        EXPECT_EQ(bill.format(row, col).numberFormat, own) << row << ',' << col;
}

TEST_F(OptionFormTest, ContractSwitchEmptiesTheBordereauTextsLinksAndForcedPrices)
{
    const QString path = tasks::test::MakeEstimate("Contract", estimatewindow::test::SmallTree);
    {
        // Written through a separate connection and closed before the window opens the file, so
        // the window starts with these texts, values and forced prices.
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute("UPDATE WordProc SET WPRBordText01 = 'LINK1', WPRBordText02 = 'T', WPRBordValue01 = 3, "
                   "WPRBordValue05 = 2, WPRForcedMode = -1");
        db.Close();
    }
    WatchedPoste& window = watched(open(path));
    OptionForm form(&window);
    // One click raises two boxes, which are queued in the order they appear.
    Ui().expectBox(Text(1443)).expectBox(Text(4203));
    click(form, "SSCheck12");
    // The contract switch also moves the dialog to the minute's rounding mode and opens the price
    // method choice.
    EXPECT_TRUE(on(form, "Option4(1)"));
    EXPECT_TRUE(enabled(form, "Option5(1)"));
    // The new price method reprices the tree before the forced prices are cleared: all forced, none spreadable.
    Ui().expectBox(Text(6846));
    form.Command1->click();
    // Bit 0x800 of EnvirWord is the contract option.
    EXPECT_NE(window.Options.EnvirWord & 0x800, 0);
    EXPECT_EQ(window.reindexes, 1);
    dao::Recordset records = window.WPRObject.OpenRecordset("SELECT * FROM WordProc", dao::dbOpenSnapshot);
    // Counts the records while checking them: with an empty table the checks in the loop would
    // pass without testing anything.
    int count = 0;
    for (; !records.EOF_(); records.MoveNext(), ++count) {
        EXPECT_EQ(records("WPRBordText01").Value().toString(), "");
        EXPECT_EQ(records("WPRBordText02").Value().toString(), "");
        EXPECT_EQ(records("WPRBordValue01").Value().toDouble(), 0);
        EXPECT_EQ(records("WPRBordValue05").Value().toDouble(), 0);
        EXPECT_EQ(records("WPRForcedMode").Value().toInt(), 0);
    }
    EXPECT_EQ(count, 5);
    EXPECT_TRUE(window.GlobalPVIsWrong);
}

TEST_F(OptionFormTest, TheFourPasswordsAreSetAndClearedAsSaltedHashes)
{
    WatchedPoste& window = openSmall();
    // Each row gives a password's button, the indexes of its three fields and the texts of its two
    // messages. The stored hash is read through a function because it changes with each click.
    struct Row {
        int button, current, fresh, confirm;
        int setText, clearedText;
        std::function<QString()> stored;
    };
    const Row rows[] = {
        {0, 4, 0, 1, 4212, 4213, [&] { return window.Options.MyFilePassword; }},
        {1, 5, 3, 2, 4210, 4211, [&] { return window.Options.MyEnvironPassword; }},
        {7, 6, 9, 8, 1692, 1685, [&] { return window.Options.MyGroupPassword; }},
        {9, 11, 12, 13, 2170, 1969, [] { return G().ApplicationPassword; }},
    };
    OptionForm form(&window);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        // The two entries differ by a trailing blank and by case and still agree. The current
        // password is left empty, since none is set yet.
        form.Password[std::size_t(r.fresh)]->setText("secret ");
        form.Password[std::size_t(r.confirm)]->setText("SECRET");
        Ui().expectBox(Text(r.setText));
        form.Command4[std::size_t(r.button)]->click();
        EXPECT_TRUE(startup::IsPasswordHash(r.stored()));
        EXPECT_TRUE(startup::PasswordMatches("Secret", r.stored()));
        // A wrong current password changes nothing.
        form.Password[std::size_t(r.current)]->setText("wrong");
        // An empty new password is a request to clear, so this also checks that clearing needs the
        // right current password. The refusal empties the field of the current one.
        form.Password[std::size_t(r.fresh)]->clear();
        Ui().expectBox(Text(3685));
        form.Command4[std::size_t(r.button)]->click();
        EXPECT_TRUE(startup::PasswordMatches("secret", r.stored()));
        EXPECT_TRUE(form.Password[std::size_t(r.current)]->text().isEmpty());
        // The right one with an empty new password clears it.
        form.Password[std::size_t(r.current)]->setText("secret");
        Ui().expectBox(Text(r.clearedText));
        form.Command4[std::size_t(r.button)]->click();
        EXPECT_TRUE(r.stored().isEmpty());
    }
    // A new password and a different confirmation are refused.
    form.Password[0]->setText("one");
    form.Password[1]->setText("two");
    // Nothing is stored at this point, so it is the mismatch alone that is refused.
    Ui().expectBox(Text(3831));
    form.Command4[0]->click();
    EXPECT_TRUE(window.Options.MyFilePassword.isEmpty());
    // The application password reaches the settings file at once, hashed.
    form.Password[12]->setText("appword");
    form.Password[13]->setText("appword");
    Ui().expectBox(Text(2170));
    form.Command4[9]->click();
    // OK has not been pressed: the application password is written by its own button. The file
    // must hold the hash and no plain form of the word, in whatever case.
    const QByteArray settings = testsupport::ReadFile(startup::MainSettingsFile());
    EXPECT_FALSE(settings.toUpper().contains("APPWORD"));
    EXPECT_TRUE(settings.contains(G().ApplicationPassword.toUtf8()));
    EXPECT_FALSE(form.Text4->isHidden()); // the folders page is locked now
    EXPECT_FALSE(form.Text2[0]->isEnabled());
    // The word opens the folders page of this dialog again, typed in another case.
    form.Text4->setText("APPWORD");
    form.Command5[5]->click();
    EXPECT_TRUE(form.Text2[0]->isEnabled());
}

TEST_F(OptionFormTest, EnvironmentLockTakesTheEnvironmentPasswordAndDisablesTheEnvironmentPage)
{
    WatchedPoste& window = openSmall();
    // Hashed without regard to case, so that " ENV" further down is accepted once its blank is
    // trimmed.
    window.Options.MyEnvironPassword = startup::HashPassword("env", startup::PasswordCase::Blind);
    OptionForm form(&window);
    EXPECT_TRUE(enabled(form, "Envir0"));
    form.Password[7]->setText("nope");
    Ui().expectBox(Text(4214));
    // A wrong password raises a box and leaves the label as it was; the right one raises none and
    // changes the label and the button's text.
    form.Command4[2]->click();
    EXPECT_EQ(form.Label22->text(), Text(2432));
    form.Password[7]->setText(" ENV");
    form.Command4[2]->click();
    EXPECT_EQ(form.Label22->text(), Text(2435));
    EXPECT_EQ(form.Command4[2]->text(), Text(216));
    EXPECT_FALSE(form.Command7->isEnabled());
    // Inside the dialog the lock works at once, while the window's own flag waits for OK.
    for (const char* name : {"Envir0", "Envir20", "Disp", "RefreshHat", "DecimalsTimes"})
        EXPECT_FALSE(enabled(form, name)) << name;
    EXPECT_FALSE(form.Text1->isEnabled());
    EXPECT_FALSE(window.Options.EnvironIsLocked); // until OK
    form.Command1->click();
    EXPECT_TRUE(window.Options.EnvironIsLocked);
}

TEST_F(OptionFormTest, TheEnvironmentLockDisablesTheFormatToolsOfViewE)
{
    WatchedPoste& window = openSmall();
    window.Options.MyEnvironPassword = startup::HashPassword("env", startup::PasswordCase::Blind);
    // The position in the string is the sheet number less one: index 2 is sheet 3. The mark has no
    // effect until the environment is locked, so the bold tool is still on at first.
    window.SharedLockEnvironString = "  X"; // sheet 3 locked once the environment is
    window.MenuStrip(QStringLiteral("E"));
    window.Prices().EnvironmentBook()->setCurrentSheet(3);
    EXPECT_TRUE(tool("ID_Bold").enabled());
    OptionForm form(&window);
    form.Password[7]->setText("env");
    form.Command4[2]->click();
    form.Command1->click();
    EXPECT_TRUE(window.Options.EnvironIsLocked);
    // OK must leave the current sheet alone and still refresh the tools for it, as no sheet change
    // comes to do that.
    EXPECT_EQ(window.Prices().EnvironmentBook()->currentSheet(), 3);
    for (const char* id : {"ID_Bold", "ID_Font", "ID_Inserer", "ID_Bordure"})
        EXPECT_FALSE(tool(id).enabled()) << id;
    EXPECT_TRUE(tool("ID_OPTCalcs").enabled());
    // Index 1 is blank, so the tools come back; they follow the current sheet and not the
    // environment lock alone.
    window.Prices().EnvironmentBook()->setCurrentSheet(2); // a sheet the string leaves open
    EXPECT_TRUE(tool("ID_Bold").enabled());
}

TEST_F(OptionFormTest, EnvironmentSheetBoxesRefillTheTabBarOnOk)
{
    WatchedPoste& window = openSmall();
    // Sets up a known start: sheet 5 offered and sheet 20 not. Changing the bits does not touch
    // the tab bar, so it is filled here by hand and then checked.
    window.Options.EnvirWord = qint16(window.Options.EnvirWord | 0x1);
    window.Options.SecondEnvirWord = qint16(window.Options.SecondEnvirWord & ~0x20);
    environment::FillTheSheetBar(*window.Prices().EnvironmentBook(), window.Options,
                                 *window.EnvironmentView().EnvironTabs());
    ASSERT_TRUE(tabSheets(window).contains(5));
    ASSERT_FALSE(tabSheets(window).contains(20));
    OptionForm form(&window);
    // Box names do not map to sheets by one rule: Envir4 is sheet 5, yet Envir20 is sheet 20.
    click(form, "Envir4");                      // sheet 5 no longer offered
    click(form, "Envir20");                     // sheet 20 offered
    EXPECT_TRUE(tabSheets(window).contains(5)); // until OK
    form.Command1->click();
    EXPECT_FALSE(tabSheets(window).contains(5));
    EXPECT_TRUE(tabSheets(window).contains(20));
    EXPECT_TRUE(tabSheets(window).contains(3));
}

TEST_F(OptionFormTest, KindColumnsInTheMinuteForceTheRowChoice)
{
    WatchedPoste& window = openSmall();
    // Bit 0x4000 is the Option8(1) choice, so it must be cleared when kind columns force
    // Option8(0).
    window.Options.ThirdEnvirWord = qint16(window.Options.ThirdEnvirWord | 0x4000);
    {
        OptionForm form(&window);
        EXPECT_TRUE(on(form, "Option8(1)"));
        EXPECT_TRUE(enabled(form, "Option8(0)"));
    }
    // The column map is consulted when the dialog is built, so a second dialog is needed to see
    // its effect.
    window.Minute.Map.ThereAreRowInColsShown = true;
    OptionForm form(&window);
    EXPECT_TRUE(on(form, "Option8(0)"));
    EXPECT_FALSE(on(form, "Option8(1)"));
    EXPECT_FALSE(enabled(form, "Option8(0)"));
    EXPECT_FALSE(enabled(form, "Option8(1)"));
    form.Command1->click();
    EXPECT_EQ(window.Options.ThirdEnvirWord & 0x4000, 0);
}

TEST_F(OptionFormTest, ANewPriceRoundingRepricesTheTree)
{
    const QString leaf = QStringLiteral("0101000000000000");
    // One task with a quantity of 2 below the root, so the root's total has to equal the task's.
    WatchedPoste& window = watched(open({{tasks::RootKey, 0, QString()}, {leaf, 1, QStringLiteral("1"), 2, 12.34}}));
    window.Options.ArrondiWord = 1;
    OptionForm form(&window);
    click(form, "Rounded(3)"); // whole units
    form.Command1->click();
    EXPECT_EQ(window.Options.ArrondiWord, 3);
    const double total = sellingTotal(window, leaf);
    EXPECT_GT(total, 20);
    // Half the total must be a whole number: an unrounded 24.68 halves to 12.34, rounds to 12 and
    // gives 24, which would fail.
    EXPECT_DOUBLE_EQ(total, 2 * std::round(total / 2)); // twice a whole unit price
    EXPECT_DOUBLE_EQ(sellingTotal(window, tasks::RootKey), total);
}

TEST_F(OptionFormTest, EnvironmentRightsEditTheLockStringOfTheDialog)
{
    WatchedPoste& window = openSmall();
    // Shorter than the 67 places the dialog works with, so what lies beyond index 49 starts blank.
    window.SharedLockEnvironString = QString(50, 'X');
    OptionForm form(&window);
    database::G().RunModal = [](QDialog& dialog) {
        auto& rights = dynamic_cast<options::EnvironRights&>(dialog);
        EXPECT_TRUE(rights.Box("Envir2")->isChecked());
        EXPECT_TRUE(rights.Box("Check1(2)")->isEnabled());
        // Unchecking a sheet's lock also disables the box that depends on it.
        rights.Box("Envir2")->setChecked(false);
        EXPECT_FALSE(rights.Box("Check1(2)")->isEnabled());
        rights.Box("Acces(2)")->setChecked(true); // view B refused
        rights.Box("LockOpt(0)")->setChecked(true);
        rights.Command1_Click();
    };
    form.Command7->click();
    ASSERT_EQ(form.TheLockEnvirString.size(), 67);
    // Index 2 is the sheet's lock, and index 47 goes blank along with it. Indexes 52 and 56 lay
    // beyond the 50 marks given, so they come from the two boxes just checked.
    EXPECT_EQ(form.TheLockEnvirString.at(2), ' ');
    EXPECT_EQ(form.TheLockEnvirString.at(47), ' ');
    EXPECT_EQ(form.TheLockEnvirString.mid(4, 3), "XXX"); // sheets the dialog does not edit
    EXPECT_EQ(form.TheLockEnvirString.at(52), 'X');
    EXPECT_EQ(form.TheLockEnvirString.at(56), 'X');
    // The edited string stays with the dialog until OK hands it to the window.
    form.Command1->click();
    EXPECT_EQ(window.SharedLockEnvironString, form.TheLockEnvirString);
}

TEST_F(OptionFormTest, ColumnLocksReachTheEstimateAndLockTheMinuteColumn)
{
    WatchedPoste& window = openSmall();
    // Column definitions are kept for each open estimate, indexed by the window's QuotationID.
    auto& defs = G().Estimates.ViewColumnDefs[std::size_t(window.QuotationID)];
    defs[41].PositionOfField = 2;
    defs[42].ShownFieldName = "X07";
    defs[42].PositionOfField = 3;
    defs[43].ShownFieldName = "Remise";
    defs[43].PositionOfField = 0; // not shown: cannot be locked
    defs[44].ShownFieldName = "Calcul";
    defs[44].PositionOfField = 4;
    defs[44].ColumnFormula = "=A1*2";
    // Marks columns 41 to 44 as locked, including two that may not be: 43 is not shown and 44 is
    // computed by a formula.
    window.Options.ColLockFortyOneToEighty = QString(4, 'X');
    OptionForm form(&window);
    database::G().RunModal = [](QDialog& dialog) {
        auto& locks = dynamic_cast<options::LockColumns&>(dialog);
        EXPECT_EQ(locks.Check1[42]->text(), Text(1452) + "07");
        EXPECT_FALSE(locks.Check1[43]->isEnabled());
        EXPECT_FALSE(locks.Check1[44]->isEnabled());
        EXPECT_TRUE(locks.Check1[10]->isHidden());
        // Column 42 is ticked by hand; 43 and 44 are left to the dialog, which has to drop their
        // marks by itself.
        locks.Check1[42]->setChecked(true);
        locks.Command1_Click();
    };
    form.Command8->click();
    form.Command1->click();
    const auto& o = window.Options;
    // The first character is column 41, so XX keeps 41 and 42 locked, and 38 blanks fill the
    // string up to its 40 columns.
    EXPECT_EQ(o.ColLockFortyOneToEighty, "XX" + QString(38, ' '));
    const QString mask =
        minute::ColumnLockMask(o.ColLockOneToForty, o.ColLockFortyOneToEighty, o.ColLockEightyOneToEnd);
    EXPECT_TRUE(minute::IsColumnLocked(mask, 41));
    EXPECT_TRUE(minute::IsColumnLocked(mask, 42));
    EXPECT_FALSE(minute::IsColumnLocked(mask, 43));
    EXPECT_FALSE(minute::IsColumnLocked(mask, 44));
}

// Task 1.1 of the small tree with a line of a locked group and a plain line.
QString MakeGroupLineEstimate()
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Groups"), estimatewindow::test::SmallTree);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    // Clears the lines the estimate was made with, so that the three below are all there is to
    // find.
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    const struct {
        int line;
        const char* description;
        const char* attributes;
    } lines[] = {{0, "1.1", ""}, {1, "Coffret", "   W"}, {2, "Cable", ""}};
    dao::Recordset records = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    for (const auto& l : lines) {
        records.AddNew();
        records("TaskIndex").setValue(QStringLiteral("0101010000000000"));
        records("LineNumber").setValue(l.line);
        records("Description").setValue(QLatin1String(l.description));
        records("Quantity").setValue(1);
        records("FreeField").setValue(QLatin1String(l.attributes));
        records.Update();
    }
    // Closed here because the caller opens the same file in a window.
    records.Close();
    db.Close();
    return path;
}

TEST_F(OptionFormTest, ColumnLocksBlockTypingOnTheLinesOfALockedGroup)
{
    startup::BuildMinuteFieldTable();
    WatchedPoste& window = watched(open(MakeGroupLineEstimate()));
    window.Options.MyGroupPassword = startup::HashPassword("grp", startup::PasswordCase::Blind);
    // The task is selected before the switch to view M, so that the minute shown is the one with
    // the lines made above.
    window.Catalog()->setCurrentItem(tasks::FindTreeItem(*window.Catalog(), 2));
    window.MenuStrip(QStringLiteral("M"));
    OptionForm form(&window);
    database::G().RunModal = [](QDialog& dialog) {
        auto& locks = dynamic_cast<options::LockColumns&>(dialog);
        ASSERT_TRUE(locks.Check1[minute::SlotQuantity]->isEnabled());
        locks.Check1[minute::SlotQuantity]->setChecked(true);
        // Left unlocked on purpose: it serves to show that a group line still takes typing in
        // other columns.
        locks.Check1[minute::SlotDescription]->setChecked(false);
        locks.Command1_Click();
    };
    form.Command8->click();
    // The group lock has its own password field and button, and like the environment lock it
    // reaches the window at OK.
    form.Password[10]->setText("grp");
    form.Command4[8]->click();
    form.Command1->click();
    ASSERT_TRUE(window.Options.GroupChangeIsLocked);

    sheet::Sheet& minuteSheet = window.MinuteView().MinuteBook().sheet(1);
    // Finds a line by its task key in column 2 and its number in column 3, and gives 0 when it is
    // not on the sheet. Looking it up spares the test from assuming where the rows lie.
    const auto rowOf = [&](int line) {
        for (int row = 1; row <= minuteSheet.rowCount(); ++row)
            if (minuteSheet.text(row, 2) == "0101010000000000" && minuteSheet.number(row, 3) == line)
                return row;
        return 0;
    };
    // Tries to open a cell for typing and reports whether that worked. An edit that opens is
    // abandoned, so that the next probe does not start with one under way.
    const auto typingOpens = [&](int line, int slot) {
        minuteSheet.setActiveCell(rowOf(line), window.Minute.Map.GetTheColFromField(slot));
        sheet::SheetView& view = *window.F1Book1(2);
        const bool opened = view.beginEdit(true);
        if (opened)
            view.abandonEdit();
        return opened;
    };
    ASSERT_GT(rowOf(1), 0);
    // Typing is refused where both conditions meet, a locked column and a line of a locked group.
    // Either one alone leaves the cell open.
    EXPECT_FALSE(typingOpens(1, minute::SlotQuantity));
    EXPECT_TRUE(typingOpens(1, minute::SlotDescription));
    EXPECT_TRUE(typingOpens(2, minute::SlotQuantity));
}

TEST_F(OptionFormTest, AFolderThatCannotBeWrittenIsRefused)
{
    const QString readOnly = Home() + "readonly";
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    testsupport::PermissionsEnforced enforced;
    // Where permission bits do not bind the process, as when it runs as root on Unix, the folder
    // would accept the file and there would be no refusal to test.
    if (!enforced.failure().isEmpty())
        GTEST_SKIP() << qPrintable(enforced.failure());
    OptionForm form(nullptr);
    // A value to recognise: a refused folder must leave the field exactly as it was.
    form.Text2[0]->setText("/before/");
    Ui().expectFolder(readOnly).expectBox(Text(3291));
    form.Command5[0]->click();
    EXPECT_EQ(form.Text2[0]->text(), "/before/");

    const QString writable = Home() + "estimates";
    QDir().mkpath(writable);
    // An accepted folder gets a closing slash, and OK then copies it to the global setting.
    Ui().expectFolder(writable);
    form.Command5[0]->click();
    EXPECT_EQ(form.Text2[0]->text(), writable + "/");
    EXPECT_TRUE(testsupport::Files(writable).isEmpty()); // the write test leaves nothing
    form.Command1->click();
    EXPECT_EQ(G().LocalEstimatesFolder, writable + "/");
}

TEST_F(OptionFormTest, AColourChangeReachesTheSheetPalette)
{
    WatchedPoste& window = openSmall();
    OptionForm form(&window);
    // Stands in for the system's colour chooser and answers red each time.
    form.ChooseColor = [](const QColor&) { return QColor(255, 0, 0); };
    form.ColorButton[1]->click();
    // The unforced colour may not equal the forced one.
    Ui().expectBox(Text(3278));
    // Red is already the forced colour, so the same answer is refused here and the unforced colour
    // stays.
    form.ColorButton[2]->click();
    form.ChooseColor = [](const QColor&) { return QColor(Qt::black); };
    form.ColorButton[0]->click(); // black changes nothing
    form.Command1->click();
    // Colours are stored with red in the lowest byte, so QColor(255, 0, 0) becomes 0x0000FF. OK
    // also puts the value in the workbook's palette.
    EXPECT_EQ(window.Options.ForcedCellsColor, 0x0000FF);
    EXPECT_EQ(window.EstimateBook().paletteColor(55), 0x0000FFu);
    EXPECT_NE(window.Options.UnForcedCellsColor, 0x0000FF);
    EXPECT_EQ(window.reindexes, 1);
}

TEST_F(OptionFormTest, UpdateFlagsAreWrittenOnlyWhereTheUserMayWriteThem)
{
    G().WindowsVistaOrLater = true;
    const QString key = "admintr\\locking";
    {
        // The presence of this file marks a user without administrator rights; its content plays
        // no part in the checks.
        testsupport::WriteFile(G().UserSettingsFolder + "USERISNOTADMIN.INI", "x");
        OptionForm form(nullptr);
        EXPECT_FALSE(form.Label31->isHidden());
        EXPECT_FALSE(enabled(form, "Option2(2)"));
        form.Command1->click();
        // Reading with -1 as the default shows that the value was not written, because a missing
        // one gives the default back.
        EXPECT_EQ(startup::ReadRegistryDword(startup::HKEY_CURRENT_USER, key, "DISPLAY", -1), -1);
        QFile::remove(G().UserSettingsFolder + "USERISNOTADMIN.INI");
    }
    // The mark is gone, so a new dialog is built to look for it again.
    OptionForm form(nullptr);
    EXPECT_TRUE(form.Label31->isHidden());
    click(form, "Option2(2)");
    click(form, "Option3(1)");
    form.Command1->click();
    EXPECT_EQ(G().LockingDisplay, 2);
    EXPECT_TRUE(G().LockingAllow);
    EXPECT_EQ(startup::ReadRegistryDword(startup::HKEY_CURRENT_USER, key, "DISPLAY", -1), 2);
    EXPECT_EQ(startup::ReadRegistryDword(startup::HKEY_CURRENT_USER, key, "ALLOW", -1), 1);
}

TEST_F(OptionFormTest, EverythingSetSurvivesASaveAndAReload)
{
    WatchedPoste& window = openSmall();
    window.Options.MyEnvironPassword = startup::HashPassword("env", startup::PasswordCase::Blind);
    OptionForm form(&window);
    click(form, "SSCheck3");
    form.Text3->setText("12");
    form.TVA->setText("19.6");
    click(form, "GroupHeaderCheck");
    click(form, "Envir7"); // environment sheet 8 no longer offered
    // Left empty on purpose: the text for new tasks then falls back to A.
    form.Text6->setText("");
    form.ChooseColor = [](const QColor&) { return QColor(0, 128, 0); };
    form.ColorButton[0]->click();
    form.Password[7]->setText("env");
    form.Command4[6]->click(); // the mode-change lock
    // Belongs to the main settings file and not to the estimate; the blanks around it are trimmed.
    form.Text2[1]->setText("  /letters/ ");
    form.Command1->click();

    // OK has only changed the window's options in memory; this call writes them into the
    // estimate's records.
    estimatefile::SaveEstimateOptions(window.WPRObject, static_cast<options::OptionsWindow&>(window).WindowOptions(),
                                      window.QuotationID, static_cast<options::OptionsWindow&>(window).OptionsLink());
    estimatefile::EstimateOptions reloaded;
    // A result that tests as true means that loading failed.
    ASSERT_FALSE(estimatefile::LoadEstimateOptions(reloaded, window.QuotationID));
    EXPECT_EQ(reloaded.TVAEuroString.at(2), '1');
    EXPECT_EQ(reloaded.TVAEuroString.right(2), "12");
    EXPECT_DOUBLE_EQ(reloaded.TVADouble, 19.6);
    // Compared with the window's own bit, since the click toggles a box whose starting state is
    // not fixed here.
    EXPECT_EQ(reloaded.EnvirWord & 0x40, window.Options.EnvirWord & 0x40);
    EXPECT_NE(reloaded.SecondEnvirWord & 0x4, 0);
    EXPECT_EQ(reloaded.TextForNewTask, "A");
    EXPECT_EQ(reloaded.GenHeaderColor, 0x008000);
    EXPECT_TRUE(reloaded.ModeChangeIsLocked);
    EXPECT_TRUE(startup::PasswordMatches("ENV", reloaded.MyEnvironPassword));

    // Emptied first, so the folder can only come back from the settings file.
    G().LocalLettersFolder.clear();
    startup::LoadMainSettings();
    EXPECT_EQ(G().LocalLettersFolder, "/letters/");
}

TEST_F(OptionFormTest, TheSingleBaseIsChosenInTheDataFileChooser)
{
    WatchedPoste& window = openSmall();
    OptionForm form(&window);
    // The chooser passes its answer through the dialog globals: file, folder and folder number.
    // The choice is taken from there even though the dialog itself ends as rejected.
    database::G().RunModal = [](QDialog& dialog) {
        EXPECT_STREQ(dialog.metaObject()->className(), "database::GetDataF");
        EXPECT_EQ(database::G().DataFileKindFilter, "ANY");
        G().DialogReply = "Tarifs.TRB ";
        G().DialogParam1 = "/bases/03/";
        G().DialogParam2 = "03";
        dialog.reject();
    };
    QTest::mouseClick(form.BaseNameText, Qt::LeftButton);
    // The blank after the file name is trimmed, and the folder number is shown in front of its
    // path; at OK the text 03 is stored as the number 3.
    EXPECT_EQ(form.BasePathText->text(), "03 - /bases/03/");
    EXPECT_EQ(form.BaseNameText->text(), "Tarifs.TRB");
    form.Command1->click();
    EXPECT_EQ(window.Options.PathOneDataBase, 3);
    EXPECT_EQ(window.Options.NameOneDataBase, "Tarifs.TRB");
}

TEST_F(OptionFormTest, VatFieldsTakeOnlyWhatTheyHold)
{
    G().DecimalSeparator = ",";
    WatchedPoste& window = openSmall();
    OptionForm form(&window);
    form.TVA->clear();
    // The point is turned into the user's comma. The letter and the second separator are refused
    // with a beep each, which makes two.
    QTest::keyClicks(form.TVA, "5.5a.");
    EXPECT_EQ(form.TVA->text(), "5,5");
    EXPECT_EQ(Ui().beeps(), 2);
    click(form, "SSCheck3");
    form.Text3->clear();
    QTest::keyClicks(form.Text3, "1x2");
    EXPECT_EQ(form.Text3->text(), "12");
    form.Text6->clear();
    QTest::keyClick(form.Text6, 'A');
    // Built by hand so that the event carries the accented letter as its text. It is refused with
    // the fourth beep, the x above having made the third.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
    QCoreApplication::sendEvent(form.Text6, &accented);
    QTest::keyClick(form.Text6, 'B');
    EXPECT_EQ(form.Text6->text(), "AB");
    EXPECT_EQ(Ui().beeps(), 4);
    form.Command1->click();
    // The text 5,5 has to be read with the same separator it was typed with.
    EXPECT_DOUBLE_EQ(window.Options.TVADouble, 5.5);
}

// The rate shows with the user's decimal separator, so that OK keeps it; a
// rate typed out of 0 to 100 takes the rate of a new estimate.
TEST_F(OptionFormTest, TheVatRateShowsInTheUsersFormAndOutOfRangeTakesTheDefault)
{
    G().DecimalSeparator = ",";
    WatchedPoste& window = openSmall();
    {
        OptionForm form(&window);
        EXPECT_EQ(form.TVA->text(), "20,00") << "a new estimate's rate";
    }
    // The bounds belong to the range: 0 and 100 are kept, while 100,01 and 150 give way to 20. The
    // text shown has at most five characters, so 100 appears as 100,0 and not 100,00.
    const struct {
        double stored;
        const char* typed; // nullptr: left as shown
        const char* shown;
        double kept;
    } cases[] = {
        {5.5, nullptr, "5,50", 5.5}, {19.6, nullptr, "19,60", 19.6}, {100, nullptr, "100,0", 100},
        {5.5, "150", "5,50", 20},    {5.5, "100,01", "5,50", 20},    {5.5, "100", "5,50", 100},
        {5.5, "0", "5,50", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : c.shown);
        window.Options.TVADouble = c.stored;
        // The rate is read when the dialog is built, so each case needs a dialog of its own.
        OptionForm form(&window);
        EXPECT_EQ(form.TVA->text(), c.shown);
        if (c.typed)
            form.TVA->setText(c.typed);
        form.Command1->click();
        EXPECT_DOUBLE_EQ(window.Options.TVADouble, c.kept);
        // The bill's rate cell has to follow the stored rate, also where the default replaced what
        // was typed.
        EXPECT_DOUBLE_EQ(window.EstimateBook().sheet(2).number(2, 11), c.kept);
    }
}

TEST_F(OptionFormTest, AUserColumnOfGroupLevelsForcesTheGroupLayout)
{
    WatchedPoste& window = openSmall();
    auto& defs = G().Estimates.ViewColumnDefs[std::size_t(window.QuotationID)];
    // The column's name is recognised in spite of its leading blank and lower case. The position
    // is not 0, so the column counts as shown.
    defs[50].ShownFieldName = " " + Text(8178).toLower();
    defs[50].PositionOfField = 6;
    // Both bits start opposite to what the column requires. Bit 0x40 works in reverse: the header
    // box is on when it is clear.
    window.Options.EnvirWord = qint16(window.Options.EnvirWord | 0x40);
    window.Options.FourthEnvirWord = qint16(window.Options.FourthEnvirWord | 0x100);
    OptionForm form(&window);
    EXPECT_TRUE(on(form, "GroupHeaderCheck"));
    EXPECT_TRUE(on(form, "CutGroupsOfGroups"));
    EXPECT_FALSE(on(form, "BoldGroups"));
    for (const char* name : {"GroupHeaderCheck", "CutGroupsOfGroups", "BoldGroups"})
        EXPECT_FALSE(enabled(form, name)) << name;
    form.Command2->click(); // what opening forced stays
    EXPECT_EQ(window.Options.EnvirWord & 0x40, 0);
    EXPECT_NE(window.Options.SecondEnvirWord & 0x4000, 0);
}

TEST_F(OptionFormTest, TheManagementDatabaseIsChosenFromItsList)
{
    WatchedPoste& window = openSmall();
    G().ManagementDisabled = false;
    OptionForm form(&window);
    // Turns on the use of a management database; the boxes that depend on it wait until one has
    // been chosen.
    click(form, "SSCheck17");
    EXPECT_FALSE(enabled(form, "SSCheck9")); // no database yet
    const QString path = "/srv/gestion/" + QString(120, 'g') + ".TRC";
    Ui().expectOpenFiles({path});
    QTest::mouseClick(form.Combo2, Qt::LeftButton);
    // The path has 13 + 120 + 4 = 137 characters, and the box shows three dots and the last 82.
    // What OK stores must be the whole path and not this text.
    EXPECT_EQ(form.Combo2->currentText(), "..." + path.right(82));
    EXPECT_TRUE(enabled(form, "SSCheck9"));
    click(form, "SSCheck9");
    EXPECT_TRUE(enabled(form, "SSCheck10"));
    form.Command1->click();
    EXPECT_EQ(window.TheEstimateManageDatabase, path);
    EXPECT_EQ(window.GestionEnvirWord & 0x3, 0x3);
}

TEST_F(OptionFormTest, TheNumberingButtonTestsTheFolderAndOpensTheNumberingWindow)
{
    WatchedPoste& window = openSmall();
    G().ManagementDisabled = false;
    const QString folder = Home() + "Gestion/";
    QDir().mkpath(folder);
    QString received;
    // Stands in for the numbering window and notes its two inputs while it runs, since the reply
    // is emptied again afterwards. The hook outlives the test and refers to a local variable, so
    // it is set to null further down.
    estimatefile::DefaultFile::NumberingWindow() = [&] { received = G().DialogReply + "|" + G().DialogParam1; };
    OptionForm form(&window);
    click(form, "SSCheck17");
    EXPECT_FALSE(form.Command9->isEnabled()); // no database yet
    Ui().expectOpenFiles({folder + "Devis.TRC"});
    QTest::mouseClick(form.Combo2, Qt::LeftButton);
    ASSERT_TRUE(form.Command9->isEnabled());
    // The button first tries the folder by writing trywrite.tmp there, and that file stays behind.
    form.Command9->click();
    EXPECT_EQ(received, folder + "Devis.TRC|CALLEDFROMESTIMATE");
    EXPECT_TRUE(G().DialogReply.isEmpty());
    EXPECT_TRUE(QFile::exists(folder + "trywrite.tmp"));
    click(form, "SSCheck17");
    EXPECT_FALSE(form.Command9->isEnabled());

    // Without the numbering window of the quotation-management module the button stays off.
    estimatefile::DefaultFile::NumberingWindow() = nullptr;
    // The database chosen before is still known, so the missing window is the sole reason left for
    // the button to stay off.
    click(form, "SSCheck17");
    EXPECT_FALSE(form.Command9->isEnabled());
}

TEST_F(OptionFormTest, TheContractSwitchWarnsOfTasksWithContractQuantities)
{
    WatchedPoste& window = openSmall();
    sheet::Sheet& tasks = window.EstimateBook().sheet(1);
    int second = 0;
    // A task row is known by its 16-character key in column 10. Row 3 is passed over, so the
    // search ends at the first task from row 4 on.
    for (int row = 3; row < 20 && !second; ++row)
        if (tasks.text(row, 10).trimmed().size() == 16 && row > 3)
            second = row;
    ASSERT_GT(second, 0);
    // Gives that task a contract quantity in column 47. The switch then warns with Text(8035)
    // where the other contract test expects Text(1443).
    tasks.setNumber(second, 47, 0.5);
    OptionForm form(&window);
    Ui().expectBox(Text(8035)).expectBox(Text(4203));
    click(form, "SSCheck12");
}

TEST_F(OptionFormTest, EnvironmentSheetsAreRenamedOnOkAndNamesStayUnique)
{
    WatchedPoste& window = openSmall();
    sheet::Workbook& environment = *window.Prices().EnvironmentBook();
    const QString first = environment.sheet(1).name();
    OptionForm form(&window);
    // Box indexes start at 0 and sheets at 1, so this is sheet 2, while the stored new names are
    // indexed by sheet.
    form.Envir_GotFocus(1); // sheet 2
    EXPECT_TRUE(form.Text1->isEnabled());
    // Differs from the name of sheet 1 only by blanks and case, which is not enough: the box is
    // shown and no new name is noted.
    form.Text1->setText(" " + first.toLower() + " ");
    EXPECT_TRUE(form.Command3->isEnabled());
    Ui().expectBox(Text(1355));
    form.Command3->click();
    EXPECT_TRUE(form.NewSheetNames[2].isEmpty());
    form.Text1->setText("   ");
    // A blank name is refused with a beep and no box.
    form.Command3->click();
    EXPECT_EQ(Ui().beeps(), 1);
    form.Envir_GotFocus(3); // sheet 4 cannot be renamed
    EXPECT_FALSE(form.Text1->isEnabled());
    form.Envir_GotFocus(0);
    // Sheet 1 must not be held to clash with itself, so no box is expected here.
    form.Text1->setText(first.toUpper()); // its own name in another case
    form.Command3->click();
    form.Text1->setText("Mes taux");
    form.Command3->click();
    // The dialog shows the new name at once, while the workbook keeps the old one until OK.
    EXPECT_EQ(form.Button("Envir0")->text(), "Mes taux");
    EXPECT_EQ(environment.sheet(1).name(), first); // until OK
    form.Command1->click();
    EXPECT_EQ(environment.sheet(1).name(), "Mes taux");
}

TEST_F(OptionFormTest, OkInTheMinuteViewRecalculatesTheOpenMinute)
{
    WatchedPoste& window = openSmall();
    for (const char* view : {"A", "M"}) {
        window.MenuStrip(QLatin1String(view));
        ASSERT_EQ(window.TheWhereAmIString, QLatin1String(view));
        // Reset after the view change, because building the minute view may take a calculation run
        // of its own.
        window.minuteRecalcs = 0;
        OptionForm form(&window);
        form.Command1->click();
        // View A serves as the control: the same OK must not recalculate a minute that is not on
        // view.
        EXPECT_EQ(window.minuteRecalcs, view == QLatin1String("M") ? 1 : 0) << view;
    }
}

TEST_F(OptionFormTest, OkInTheMinuteViewMarksTheMinuteForRecalculation)
{
    WatchedPoste& window = openSmall();
    for (const char* view : {"A", "M"}) {
        window.MenuStrip(QLatin1String(view));
        ASSERT_EQ(window.TheWhereAmIString, QLatin1String(view));
        // Cleared after the view change, so that a flag found later was set by OK.
        window.Minute.MinuteInErrorCalc = false;
        OptionForm form(&window);
        form.Command1->click();
        const bool minute = view == QLatin1String("M");
        EXPECT_EQ(window.Minute.MinuteInErrorCalc, minute) << view;
        if (minute) {
            // In the minute view the cost total shows a text instead of a sum, and the timer is
            // left running.
            EXPECT_EQ(window.MinuteView().MinuteInfo()->total(minute::MinuteInfoPanel::CostTotal)->text(), Text(5658));
            EXPECT_TRUE(window.Timer1.isActive());
        }
    }
}

TEST_F(OptionFormTest, ADisplayChangeRefreshesTheNomenclatureOnlyInItsView)
{
    WatchedPoste& window = openSmall();
    const struct {
        const char* view;
        bool refreshed;
    } cases[] = {{"A", false}, {"N", true}, {"", false}};
    for (const auto& c : cases) {
        // Sets just the name of the current view and builds none, because that name is what OK
        // goes by.
        window.TheWhereAmIString = QLatin1String(c.view);
        for (const bool displayChanged : {false, true}) {
            // A build of the view in totals mode leaves its mark.
            window.Options.NomRowMode = false;
            // Starts as false; a rebuild in totals mode makes it true, which is how the test sees
            // that one took place.
            window.Nomenclature.TotalAreShownInNomenclatures = false;
            OptionForm form(&window);
            if (displayChanged)
                click(form, "DisplayDoubleBorders");
            form.Command1->click();
            // Six combinations, of which a single one expects a rebuild: view N with a display
            // change.
            EXPECT_EQ(window.Nomenclature.TotalAreShownInNomenclatures, c.refreshed && displayChanged)
                << c.view << " " << displayChanged;
        }
    }
}

TEST_F(OptionFormTest, TheTreeStyleIsDrawnAtOnceAndStaysWhenTheDialogIsCancelled)
{
    WatchedPoste& window = openSmall();
    QTreeWidget& tree = *window.Catalog();
    // Expanded so that the pictures below have branches and icons in which the styles can differ.
    tree.expandAll();
    const struct {
        const char* option;
        tasks::TreeStyle style;
        int picture;
    } cases[] = {{"SSOption1(3)", tasks::TreeStyle::PlainText, 0},
                 {"SSOption1(1)", tasks::TreeStyle::LinesText, 0},
                 {"SSOption1(2)", tasks::TreeStyle::PicturesText, 16},
                 {"SSOption1(0)", tasks::TreeStyle::LinesPicturesText, 16}};
    // One dialog serves all the cases, because each click restyles the tree without waiting for
    // OK.
    OptionForm form(&window);
    std::vector<QImage> drawn;
    for (const auto& c : cases) {
        click(form, c.option);
        EXPECT_EQ(tasks::TreeStyleOf(tree), c.style) << c.option;
        EXPECT_EQ(tree.iconSize(), QSize(c.picture, c.picture)) << c.option;
        // A picture of the tree catches a style that is recorded but not drawn. Each one is
        // compared with the one before it.
        drawn.push_back(tree.grab().toImage());
    }
    // Each style draws the tree differently: lines, pictures, both.
    for (std::size_t i = 1; i < drawn.size(); ++i)
        EXPECT_NE(drawn[i], drawn[i - 1]) << cases[i].option;
    click(form, "SSOption1(1)");
    form.Command2->click();
    // Cancel leaves the last style on the tree, but the stored option keeps the value it had.
    EXPECT_EQ(tasks::TreeStyleOf(tree), tasks::TreeStyle::LinesText);
    EXPECT_EQ(window.Options.Arbore, 0); // stored by OK only
}

TEST_F(OptionFormTest, OkInTheMinuteViewPutsTheHighlighterUpWhenPriceLinesAreMarked)
{
    WatchedPoste& window = openSmall();
    window.MenuStrip(QStringLiteral("M"));
    ASSERT_EQ(window.TheWhereAmIString, QStringLiteral("M"));
    const struct {
        const char* marks;
        int highlighter;
        bool markersBar;
    } cases[] = {{"Option7(0)", 1, true}, {"Option7(2)", 0, false}};
    for (const auto& c : cases) {
        // Set before each case, so that the second has to switch it off and does not merely find
        // it off.
        tool("ID_MarquageauStabilo").setState(1);
        OptionForm form(&window);
        click(form, c.marks);
        form.Command1->click();
        EXPECT_EQ(tool("ID_MarquageauStabilo").state(), c.highlighter) << c.marks;
        // The marker toolbar goes with the tool: visible while price lines are marked, hidden
        // otherwise.
        EXPECT_EQ(toolbars::MainToolBarModel()->band(QStringLiteral("Marqueurs"))->visible(), c.markersBar) << c.marks;
    }
}

TEST_F(OptionFormTest, OkSetsTheLinkToolsFromTheContractOption)
{
    WatchedPoste& window = openSmall();
    for (const bool contract : {true, false}) {
        window.Options.EnvirWord =
            qint16(contract ? (window.Options.EnvirWord | 0x800) : (window.Options.EnvirWord & ~0x800));
        // The remove tool starts opposite to the expected result in both rounds, so that OK has to
        // change it. The create tool starts enabled and has to go off in the contract round.
        tool("ID_CreateAutoLinks").setEnabled(true);
        tool("ID_RemoveAllLinks").setEnabled(contract);
        OptionForm form(&window);
        // Confirms that the dialog read the 0x800 bit before the tools are judged.
        ASSERT_EQ(on(form, "SSCheck12"), contract);
        form.Command1->click();
        EXPECT_EQ(tool("ID_RemoveAllLinks").enabled(), !contract) << contract;
        EXPECT_EQ(tool("ID_CreateAutoLinks").enabled(), !contract) << contract;
    }
}

TEST_F(OptionFormTest, NamesFirstRefillsTheMinutePickerLists)
{
    WatchedPoste& window = openSmall();
    window.Options.ThirdEnvirWord = qint16(window.Options.ThirdEnvirWord & ~0x4000);
    // Fills the picker lists with the numbers-first setting, to give OK something to replace.
    window.MinuteView().CheckForBindCols();
    ASSERT_EQ(window.Minute.SupplyList.size(), 99); // every number, with or without a name
    OptionForm form(&window);
    click(form, "Option8(1)");
    form.Command1->click();
    EXPECT_NE(window.Options.ThirdEnvirWord & 0x4000, 0);
    // Names first: only the named kinds, by name.
    EXPECT_LT(window.Minute.SupplyList.size(), 99);
    EXPECT_LT(window.Minute.HoursList.size(), 99);
}

} // namespace

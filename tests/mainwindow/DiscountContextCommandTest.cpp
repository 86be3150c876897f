// The discount context of an open estimate, chosen through its toolbar tool:
// the estimate asks to be saved and the next transfer of a supplier's article
// takes the project's price of that day.
#include "DiscountDirectoryFixture.h"

#include "articles/ListArtMatrix.h"
#include "ContextualRebates.h"
#include "database/ArticleDatabase.h"
#include "database/DatabaseCreation.h"
#include "database/DiscountDatabase.h"
#include "discounts/ContextDiscounts.h"
#include "startup/LanguageTable.h"
#include "startup/PasswordHash.h"
#include "transfer/Globals.h"
#include "transfer/Transfer.h"
#include "transfer/TransferFile.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace mainwindowtest {
namespace {

using startup::Text;
using testsupport::Ui;

// Drives the discount context dialog from its toolbar tool and checks what it leaves in the
// estimate. MakeDiscountBases must run before the window opens and the tool is clicked, since the
// dialog and the transfer read those bases. ClickContextTool puts a lambda in the global RunModal
// hook, so the dialog is filled and operated inside the click itself, and results are then read
// from CurrentDiscountContext. TransferArticleC1 goes on through the article window and reads the
// article back from the transfer file. Hooks and dialog parameters are shared globals, so their
// order of setting and clearing matters.
class DiscountContextCommand : public DiscountDirectoryTest {
protected:
    void TearDown() override
    {
        // TransferArticleC1 leaves this hook installed; as a global it would outlive the test and
        // answer the insertions of the next one.
        transfer::G().MinuteInsertArticles = nullptr;
        DiscountDirectoryTest::TearDown();
    }
    // remises.rem with two projects, CHANTIER NORD pricing family F1 of ABC in March 2026,
    // and the supplier base of ABC with the article C1 (F1, 50) at 12 %.
    void MakeDiscountBases()
    {
        database::CreateDiscountDatabase(folder + "remises.rem");
        dao::Database discounts = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + "remises.rem");
        // The same DatabaseName and supplier code go into the article base's own header below,
        // which ties the two bases together.
        discounts.Execute("INSERT INTO Header (code_fab, DatabaseName) VALUES ('ABC', 'TARIF [0105]')");
        // 12 is the ordinary discount: 50 less 12 % is 44, so a transfer that ignored the context
        // would not give the 25 and 90 expected later.
        discounts.Execute("INSERT INTO remises (code_fab, fampr, CurrentMonth) VALUES ('ABC', 'F1', 12)");
        database::AppendTable(
            discounts, {"listofprojects", {{"projectname", dao::dbText, 50}}, {{"projectlistindex", {"projectname"}}}});
        // Project names are in mixed case here and in capitals in ContextualRebates; the tests
        // expect the context to hold the capitals.
        discounts.Execute("INSERT INTO listofprojects VALUES ('Chantier Nord'), ('Atelier Sud')");
        database::AppendTable(discounts, testsupport::ContextualRebatesTable(false));
        // The period covers the 15 March chosen by the test. 90 cannot be computed from the
        // article, as 50 less 25 % is 37.5, so finding it proves that this row was used.
        discounts.Execute("INSERT INTO ContextualRebates VALUES ('CHANTIER NORD', 'ABC', 'F1', ?, ?, 25, 90)",
                          {QDate(2026, 3, 1), QDate(2026, 3, 31)});
        discounts.Close();
        // The call gives a false value on success. A failed ASSERT here leaves this helper only,
        // not the calling test.
        ASSERT_FALSE(database::CreateArticleDatabase(folder, "Tarif [0105].trb", {.discountHeader = true}));
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + "Tarif [0105].trb");
        base.Execute("UPDATE Header SET DatabaseType = 'CODE REMISE', DatabaseName = 'TARIF [0105]', "
                     "SupplierCode = 'ABC'");
        base.Execute("INSERT INTO Articles (Description, Reference, Familly, HardPrice, Currencies) "
                     "VALUES ('Câble', 'C1', 'F1', 50, 'EUR')");
        base.Close();
    }
    // The dialog driven by `drive` when the tool is clicked.
    void ClickContextTool(const std::function<void(discounts::ContextDiscounts&)>& drive)
    {
        // The cast is to a reference, so any other dialog reaching the hook throws instead of
        // being driven by mistake. FillList runs first because `drive` looks up list items.
        database::G().RunModal = [&](QDialog& dialog) {
            auto& context = dynamic_cast<discounts::ContextDiscounts&>(dialog);
            context.FillList();
            drive(context);
        };
        ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_ContextD")->enabled());
        ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_ContextD"));
        // The lambda refers to `drive`, which lives no longer than this call, so the hook is
        // dropped once the click has returned.
        database::G().RunModal = nullptr;
    }
    static void Choose(discounts::ContextDiscounts& dialog, const QString& item)
    {
        const auto found = dialog.List1->findItems(item, Qt::MatchExactly);
        // The match is on the whole text, prefix " > " included; the count is checked before
        // first() because that needs a non-empty list.
        ASSERT_EQ(found.size(), 1);
        dialog.List1->setCurrentItem(found.first());
    }
    // The supplier's article C1 sent by the article window's transfer into the first minute.
    transfer::TransferArticle TransferArticleC1(estimatewindow::Poste& estimate)
    {
        dao::Recordset first = estimate.WPRObject.OpenRecordset(
            "SELECT TaskIndex FROM Minute WHERE LineNumber = 1 ORDER BY TaskIndex", {}, dao::dbOpenSnapshot);
        // The active cell is put on the first task that has a minute line before the view changes,
        // so that the switch to "M" starts from that task.
        estimate.EstimateBook().sheet(1).setActiveCell(TaskSheetRow(estimate, first(0).Value().toString()), 1);
        first.Close();
        estimate.MenuStrip("M");
        toolbars::UpdateMenusForCurrentView(0);
        EXPECT_EQ(estimate.TheWhereAmIString, "M");
        // The base chooser is answered through the globals instead of its widgets: the folder,
        // directory number 09 and file name are set before accept().
        database::G().RunModal = [&](QDialog& dialog) {
            startup::G().DialogParam1 = folder;
            startup::G().DialogParam2 = "09";
            startup::G().DialogReply = "Tarif [0105].trb";
            dialog.accept();
        };
        EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_AccessData"));
        database::G().RunModal = nullptr;
        auto* window = qobject_cast<articles::ListArtMatrix*>(startup::G().ArticleWindows[0].data());
        // EXPECT with an explicit return is used because ASSERT needs a void function and this one
        // returns an article.
        EXPECT_TRUE(window);
        if (!window)
            return {};
        // The hook accepts the insertion without doing it, so the outcome is judged from the
        // transfer file alone.
        transfer::G().MinuteInsertArticles = [](const transfer::MinuteInsertRequest&) { return true; };
        window->F1BookART->setRow(1);
        EXPECT_TRUE(window->SSActiveToolBars1->clickTool("ID_InsertSelection"));
        const auto sent = transfer::ReadTransferFile(transfer::TransferFilePath());
        // An unreadable or empty file gives a default article, which avoids dereferencing nothing
        // and leaves the verdict to the caller's checks.
        return sent && !sent->empty() ? sent->front() : transfer::TransferArticle{};
    }
};

TEST_F(DiscountContextCommand, TheChosenProjectAndDayReachTheEstimateAndTheNextTransfer)
{
    MakeDiscountBases();
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    // Cleared so that a later true can only come from the dialog's OK, and so that Cancel can be
    // shown to leave it alone.
    window.NeedToSave = false;

    // Cancel after choosing a project changes nothing.
    ClickContextTool([](discounts::ContextDiscounts& dialog) {
        EXPECT_EQ(dialog.List1->count(), 3);
        // The two projects and the "none" entry make three. Its second character is a blank, which
        // sorts before the ">" of " > Chantier Nord".
        EXPECT_EQ(dialog.List1->item(0)->text(), "    [" + Text(7376) + "]"); // sorted first
        Choose(dialog, " > Chantier Nord");
        dialog.Command2->click();
    });
    EXPECT_EQ(window.Prices().CurrentDiscountContext().name, "");
    EXPECT_FALSE(window.NeedToSave);

    ClickContextTool([](discounts::ContextDiscounts& dialog) {
        Choose(dialog, " > Chantier Nord");
        EXPECT_TRUE(dialog.SSCheck1->isEnabled());
        // The day is opened in two steps: a project enables the check box, and ticking the box
        // enables the date.
        EXPECT_FALSE(dialog.DTPicker1->isEnabled());
        dialog.SSCheck1->click();
        EXPECT_TRUE(dialog.DTPicker1->isEnabled());
        dialog.DTPicker1->setDate(QDate(2026, 3, 15));
        // The box is raised during the click, so its answer has to be queued beforehand. No skips
        // the update, which is tried further down.
        Ui().expectBox(Text(7377), ui::vbNo);
        dialog.Command1->click();
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
    EXPECT_EQ(window.Prices().CurrentDiscountContext().name, "CHANTIER NORD");
    EXPECT_EQ(window.Prices().CurrentDiscountContext().date, dao::DateToSerial(QDate(2026, 3, 15).startOfDay()));
    EXPECT_TRUE(window.NeedToSave);
    EXPECT_TRUE(frame->SSToolBarsMDITR->tool("ID_ContextLabel")->visible());

    const transfer::TransferArticle article = TransferArticleC1(window);
    EXPECT_DOUBLE_EQ(article.discount, 25);
    EXPECT_DOUBLE_EQ(article.unitPrice, 90);

    // Yes to the update: from the minute, the bordereau view and the update dialog with its mark.
    QString updateMark;
    // No project is chosen this time: the dialog reopens on CHANTIER NORD and only the day moves,
    // from 15 to 16 March.
    database::G().RunModal = [&](QDialog& dialog) {
        auto& context = dynamic_cast<discounts::ContextDiscounts&>(dialog);
        context.FillList();
        context.DTPicker1->setDate(QDate(2026, 3, 16));
        Ui().expectBox(Text(7377), ui::vbYes);
        context.Command1->click();
    };
    QTimer closeUpdate;
    // The tool click blocks while the update dialog is modal, so a timer firing in that dialog's
    // event loop has to close it. The mark is read before reject(), as it is empty again once the
    // click returns.
    QObject::connect(&closeUpdate, &QTimer::timeout, [&] {
        if (auto* update = dynamic_cast<transfer::Transfer*>(QApplication::activeModalWidget())) {
            updateMark = startup::G().DialogParam3;
            update->reject();
        }
    });
    closeUpdate.start(10);
    // The view left by TransferArticleC1 is a precondition: the update must be seen to move from
    // "M" to "B".
    ASSERT_EQ(window.TheWhereAmIString, "M");
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_ContextD"));
    closeUpdate.stop();
    database::G().RunModal = nullptr;
    EXPECT_EQ(updateMark, "DISCOUNTCONTEXT");
    EXPECT_EQ(window.TheWhereAmIString, "B");
    EXPECT_EQ(startup::G().DialogParam3, "");
    EXPECT_EQ(window.Prices().CurrentDiscountContext().date, dao::DateToSerial(QDate(2026, 3, 16).startOfDay()));

    // Reopened on the context: its project is selected; "none" clears it and the day.
    ClickContextTool([](discounts::ContextDiscounts& dialog) {
        EXPECT_EQ(dialog.List1->currentItem()->text(), " > Chantier Nord");
        EXPECT_EQ(dialog.DTPicker1->date(), QDate(2026, 3, 16));
        dialog.List1->setCurrentRow(0);
        EXPECT_FALSE(dialog.SSCheck1->isEnabled());
        Ui().expectBox(Text(7377), ui::vbNo);
        dialog.Command1->click();
    });
    EXPECT_EQ(window.Prices().CurrentDiscountContext().name, "");
    // Zero stands for no day; the 16 March shown in the picker must not survive the choice of
    // "none".
    EXPECT_EQ(window.Prices().CurrentDiscountContext().date, 0);
}

// With an application password, OK asks for it: letter case and blanks do not
// matter, an empty answer keeps the dialog open silently, a wrong one says so.
TEST_F(DiscountContextCommand, OkAsksForTheApplicationPassword)
{
    MakeDiscountBases();
    estimatewindow::Poste& window = OpenWindowIn(Database(), "A");
    // The stored hash ignores case, which is what lets "  SECRET " match "Secret" in the third
    // try.
    startup::G().ApplicationPassword = startup::HashPassword("Secret", startup::PasswordCase::Blind);
    ClickContextTool([](discounts::ContextDiscounts& dialog) {
        Choose(dialog, " > Atelier Sud");
        // Only the input is queued, so a message box after the empty answer would be unexpected.
        // All three tries run in one dialog, whose result shows whether it was accepted.
        Ui().expectInput(Text(737), "");
        dialog.Command1->click();
        EXPECT_FALSE(dialog.result() == QDialog::Accepted);
        Ui().expectInput(Text(737), "autre").expectBox(Text(4820));
        dialog.Command1->click();
        EXPECT_FALSE(dialog.result() == QDialog::Accepted);
        Ui().expectInput(Text(737), "  SECRET ").expectBox(Text(7377), ui::vbNo);
        dialog.Command1->click();
        EXPECT_TRUE(dialog.result() == QDialog::Accepted);
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
    EXPECT_EQ(window.Prices().CurrentDiscountContext().name, "ATELIER SUD");
    // The day's check box was not ticked, so the project is kept with no day.
    EXPECT_EQ(window.Prices().CurrentDiscountContext().date, 0);
}

} // namespace
} // namespace mainwindowtest

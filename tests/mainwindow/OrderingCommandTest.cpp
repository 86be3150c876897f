// The multi-estimate ordering through the main window's tool: the chooser's list, its
// launch of the ordering window, and its refusal of a file open in the program.
#include "EstimateFilesFixture.h"

#include "ordering/MultiNomenclatures.h"
#include "ordering/OrderData.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace mainwindowtest {
namespace {

using startup::Text;

// Adds the temporary folder, the tools and a visible frame to the estimate fixture, with helpers
// that build small jobs and work the chooser's lists. The tests replace database::G().RunModal, so
// the dialogs are driven from inside a lambda while the tool's click is still running.
class OrderingCommand : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        frame->show();
    }
    // An estimate "<name>.DEV" of one minute task of quantity 2 with one line per description.
    static QString MakeJob(const QString& name, const QStringList& descriptions)
    {
        return MakeEstimateDatabase(name, [&](dao::Database& db) {
            const QString key = "0101000000000000";
            // -1 is the database's value for true. The quantity 2 multiplies the lines of the
            // task, whose own quantity is 1, so each should be ordered as 1 x 2 = 2.
            db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRIsAMinute, WPRInternalQuantity) "
                       "VALUES (?, 1, -1, 2)",
                       {key});
            db.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES (?, 0)", {key});
            int number = 0;
            for (const QString& description : descriptions)
                db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity) VALUES (?, ?, ?, 1)",
                           {key, ++number, description});
        });
    }
    static QStringList Entries(const QListWidget& list)
    {
        QStringList entries;
        for (int row = 0; row < list.count(); ++row)
            entries << list.item(row)->text();
        return entries;
    }
    // Every file of the jobs folder added to the chooser's list.
    static void AddAll(ordering::MultiNomenclatures& chooser)
    {
        chooser.ShowFolder(testsupport::Home() + "jobs");
        // Takes whatever the folder shows, so a test must know which jobs it has put there. The
        // add button is enabled only by a selection.
        chooser.File1->selectAll();
        EXPECT_TRUE(chooser.Command1->isEnabled());
        chooser.Command1->click();
    }
};

TEST_F(OrderingCommand, TheChooserLaunchesTheOrderingOfItsListAgainAndAgain)
{
    const QString north = MakeJob("Nord", {"Gaine", "Câble"});
    const QString southDatabase = MakeJob("Sud", {"Gaine"});
    ASSERT_EQ(estimatefile::PackOrUnpackEstimate(southDatabase, QString(), QString()), "");
    const QString south = testsupport::Home() + "jobs/Sud.DVZ";
    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_Trismultiples")->enabled());

    int launches = 0;
    // The lambda is entered again from within itself: the chooser comes first, and each click on
    // Command4 with a filled list brings the ordering window through the same hook before the
    // click returns.
    database::G().RunModal = [&](QDialog& dialog) {
        if (auto* order = qobject_cast<ordering::OrderData*>(&dialog)) {
            ++launches;
            // The order is still being built when its window arrives, so events are run until it
            // ends, 20 s at most. Nord has two lines and Sud one, hence the three rows.
            EXPECT_TRUE(QTest::qWaitFor([&] { return order->BuildFinished; }, 20000));
            EXPECT_EQ(order->Model().rowCount(), 3);
            EXPECT_DOUBLE_EQ(order->Lines().front()[ordering::QuantityField].toDouble(), 2);
            order->Button[1]->click();
            return;
        }
        auto& chooser = dynamic_cast<ordering::MultiNomenclatures&>(dialog);
        EXPECT_FALSE(chooser.Command1->isEnabled());
        // With an empty list the launch only shows a message; the box is queued first because the
        // click does not return until it is answered.
        testsupport::Ui().expectBox(Text(947));
        chooser.Command4->click();
        EXPECT_EQ(launches, 0);

        AddAll(chooser);
        AddAll(chooser);
        EXPECT_EQ(Entries(*chooser.List1), (QStringList{north, south})) << "a file already listed is not added";
        // The list outlives a launch, so the second click orders the same two files again.
        chooser.Command4->click();
        chooser.Command4->click();
        EXPECT_EQ(launches, 2);
        EXPECT_EQ(Entries(*chooser.List1), (QStringList{north, south}));

        chooser.List1->selectAll();
        EXPECT_TRUE(chooser.Command2->isEnabled());
        chooser.Command2->click();
        EXPECT_TRUE(Entries(*chooser.List1).isEmpty());
        chooser.Command3->click();
    };
    // Everything in the lambda happens during this call, so the count and the temporary folder can
    // be checked as soon as it returns.
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Trismultiples"));
    EXPECT_EQ(launches, 2);
    EXPECT_TRUE(QDir(startup::G().TempFolder).entryList({"ordering-*"}, QDir::Dirs).isEmpty())
        << "the ordering database goes with its window";
}

// An archive open in the program cannot be ordered: the launch names it and starts nothing.
TEST_F(OrderingCommand, AFileOpenInTheProgramIsRefused)
{
    const QString archive = Archive("Job");
    OpenWindowIn(archive, "A");
    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_Trismultiples")->enabled());
    bool launched = false;
    database::G().RunModal = [&](QDialog& dialog) {
        if (qobject_cast<ordering::OrderData*>(&dialog)) {
            launched = true;
            // Returns at once, so an unwanted launch is recorded and fails the check at the end.
            return;
        }
        auto& chooser = dynamic_cast<ordering::MultiNomenclatures&>(dialog);
        AddAll(chooser);
        // The open file can still be listed; it is the launch that refuses it. ASSERT leaves only
        // the lambda here, not the test.
        ASSERT_EQ(Entries(*chooser.List1), QStringList{archive});
        testsupport::Ui().expectBox(Text(4077) + " " + archive);
        chooser.Command4->click();
        chooser.Command3->click();
    };
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Trismultiples"));
    EXPECT_FALSE(launched);
}

} // namespace
} // namespace mainwindowtest

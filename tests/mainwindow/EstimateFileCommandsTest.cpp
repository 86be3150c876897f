#include "EstimateFilesFixture.h"

#include "estimatefile/CacheFolders.h"
#include "startup/ArchiveComment.h"
#include "startup/GeneralUtilities.h"
#include "startup/MainSettings.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

using namespace mainwindowtest;
using startup::Text;
using testsupport::Ui;

namespace {

class EstimateFileCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::G().TempFolder = testsupport::Home() + "Temp/";
        QDir().mkpath(startup::G().TempFolder);
        // Closing the last estimate reads the settings file again.
        startup::SaveMainSettings();
    }
    static QString FirstTaskLabel(estimatewindow::Poste& window)
    {
        dao::Recordset records = window.WPRObject.OpenRecordset(
            "SELECT WPRLabel FROM WordProc WHERE WPRIndex = '0101000000000000'", {}, dao::dbOpenSnapshot);
        return records(0).Value().toString().trimmed();
    }
};

// The estimate window's File commands on an estimate opened by the main window:
// the save puts the change in the user's archive, the close gives the archive
// back, and the same run opens it again with the change.
TEST_F(EstimateFileCommands, SaveCloseAndOpenAgainInTheSameRun)
{
    const QString archive = Archive();
    Open(archive);
    ASSERT_EQ(OpenCount(), 1);
    int slot = startup::G().CurrentQuotationID;
    estimatewindow::Poste* window = Window(slot);
    ASSERT_NE(window, nullptr);
    const QString working = Working(slot);

    window->WPRObject.Execute("UPDATE WordProc SET WPRLabel = 'Changed' WHERE WPRIndex = '0101000000000000'");
    window->NeedToSave = true;
    qint16 save = 4;
    window->MnuFileItem_Click(save);
    EXPECT_FALSE(window->NeedToSave);
    EXPECT_EQ(startup::GetCommentInZip(archive), working);
    EXPECT_EQ(CacheFiles("LastSaveTRV").size(), 1);
    EXPECT_TRUE(startup::IsFileLocked(archive));

    qint16 close = 3;
    window->MnuFileItem_Click(close);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_FALSE(startup::IsFileLocked(archive));
    EXPECT_EQ(startup::GetCommentInZip(archive), "");
    EXPECT_FALSE(QFileInfo::exists(working)); // kept under its dated name

    Open(archive);
    ASSERT_EQ(OpenCount(), 1);
    slot = startup::G().CurrentQuotationID;
    ASSERT_NE(Window(slot), nullptr);
    EXPECT_EQ(FirstTaskLabel(*Window(slot)), "Changed");
}

TEST_F(EstimateFileCommands, CancelOnTheSaveQuestionKeepsTheEstimateOpen)
{
    const QString archive = Archive();
    Open(archive);
    const int slot = startup::G().CurrentQuotationID;
    estimatewindow::Poste* window = Window(slot);
    ASSERT_NE(window, nullptr);
    window->NeedToSave = true;

    Ui().expectBox(Text(6789), ui::vbCancel);
    qint16 close = 3;
    window->MnuFileItem_Click(close);
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_TRUE(startup::IsFileLocked(archive));
    EXPECT_FALSE(window->Quitting);
}

// Activating an estimate window makes its slot the current one; the window
// left takes no input until it is activated again.
TEST_F(EstimateFileCommands, ActivationFollowsTheActiveEstimateWindow)
{
    Open(Archive("First"));
    Open(Archive("Second"));
    ASSERT_EQ(OpenCount(), 2);
    estimatewindow::Poste* first = Window(0);
    estimatewindow::Poste* second = Window(1);
    ASSERT_TRUE(first && second);
    auto* firstChild = qobject_cast<QMdiSubWindow*>(first->parentWidget());
    auto* secondChild = qobject_cast<QMdiSubWindow*>(second->parentWidget());
    ASSERT_TRUE(firstChild && secondChild);

    frame->MdiArea->setActiveSubWindow(secondChild);
    frame->MdiArea->setActiveSubWindow(firstChild);
    EXPECT_EQ(startup::G().CurrentQuotationID, 0);
    EXPECT_TRUE(first->TabStrip1()->isEnabled());
    EXPECT_FALSE(second->TabStrip1()->isEnabled());
    EXPECT_FALSE(second->Catalog()->isEnabled());

    frame->MdiArea->setActiveSubWindow(secondChild);
    EXPECT_EQ(startup::G().CurrentQuotationID, 1);
    EXPECT_TRUE(second->TabStrip1()->isEnabled());
    EXPECT_FALSE(first->TabStrip1()->isEnabled());
}

} // namespace

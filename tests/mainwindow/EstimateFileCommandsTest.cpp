#include "EstimateFilesFixture.h"

#include "estimatefile/CacheFolders.h"
#include "platform/sheet/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/ArchiveComment.h"
#include "startup/GeneralUtilities.h"
#include "startup/MainSettings.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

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

// How the user asks an estimate to close.
// How the user asks an estimate to close; or the reorganise view, whose tree
// cannot be filled again, closes it with the save question.
enum class CloseAsked { CloseTool, FileMenu, CloseBox, BrokenTreeInReorganiseView };

struct CloseCase {
    const char* name;
    CloseAsked asked;
    bool unsaved; // the save question is asked
    int answer;   // to the save question
    bool closes;
};

class ClosingOneOfTwoEstimates : public EstimateFileCommands, public testing::WithParamInterface<CloseCase> {
protected:
    void ask(estimatewindow::Poste& window, const CloseCase& c)
    {
        if (c.asked == CloseAsked::BrokenTreeInReorganiseView) {
            // A task whose parent level has no node.
            window.WPRObject.Execute(
                "INSERT INTO WordProc (WPRIndex, WPRPosOnScreen) VALUES ('0101010101000000', 900)");
            Ui().expectBox(Text(6755), ui::vbOK);
        }
        if (c.unsaved)
            Ui().expectBox(Text(6789), c.answer);
        qint16 close = 3;
        switch (c.asked) {
        case CloseAsked::CloseTool: frame->SSToolBarsMDITR_ToolClick("ID_Fermerdevis"); break;
        case CloseAsked::FileMenu: window.MnuFileItem_Click(close); break;
        case CloseAsked::CloseBox:
            qobject_cast<QMdiSubWindow*>(window.parentWidget())->close();
            // The estimate closes a moment later, through its File close command.
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.unsaved ? Ui().pending().isEmpty() : OpenCount() == 1; }, 5000));
            break;
        case CloseAsked::BrokenTreeInReorganiseView: frame->SSToolBarsMDITR_ToolClick("ID_Reorganiser"); break;
        }
    }
    // The close box of the main window, as the system sends it.
    static bool CloseBoxOfMainWindowAccepted(QWidget& frame)
    {
        QCloseEvent event;
        QSpontaneKeyEvent::setSpontaneous(&event);
        static_cast<QObject&>(frame).event(&event);
        return event.isAccepted();
    }
};

// Closing one of two estimates, however it is asked and whatever the answer to
// the save question, leaves the program usable: the estimate left takes input,
// the main window's tools are enabled and its close box is heard again.
TEST_P(ClosingOneOfTwoEstimates, LeavesTheOtherEstimateAndTheMainWindowUsable)
{
    const CloseCase& c = GetParam();
    Open(Archive("First"));
    Open(Archive("Second"));
    ASSERT_EQ(OpenCount(), 2);
    estimatewindow::Poste* first = Window(0);
    estimatewindow::Poste* second = Window(1);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(startup::G().CurrentQuotationID, 1);
    ASSERT_FALSE(startup::G().WindowsDisabled);

    second->NeedToSave = c.unsaved;
    ask(*second, c);

    ASSERT_EQ(OpenCount(), c.closes ? 1 : 2);
    estimatewindow::Poste* active = c.closes ? first : second;
    EXPECT_EQ(startup::G().CurrentQuotationID, c.closes ? 0 : 1);
    EXPECT_FALSE(startup::G().WindowsDisabled);
    EXPECT_FALSE(startup::G().OperationRunning);
    EXPECT_TRUE(active->isEnabled());
    EXPECT_TRUE(active->Catalog()->isEnabled());
    EXPECT_TRUE(active->F1Book1(0)->isEnabled());
    EXPECT_TRUE(active->TabStrip1()->isEnabled());
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_TRUE(startup::G().MenusReady);
    EXPECT_TRUE(frame->SSToolBarsMDITR->enabled());

    // The main window's close box asks for each estimate left: Cancel keeps the program.
    for (estimatewindow::Poste* open : c.closes ? std::vector{first} : std::vector{first, second}) {
        open->NeedToSave = true;
        Ui().expectBox(Text(6789), ui::vbCancel);
    }
    EXPECT_FALSE(CloseBoxOfMainWindowAccepted(*frame));
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(", ").toStdString();
    EXPECT_TRUE(frame->SSToolBarsMDITR->enabled());
}

const CloseCase CloseCases[] = {
    {"CloseToolSaved", CloseAsked::CloseTool, false, ui::vbOK, true},
    {"CloseToolNotSaving", CloseAsked::CloseTool, true, ui::vbNo, true},
    {"CloseToolCancel", CloseAsked::CloseTool, true, ui::vbCancel, false},
    {"FileMenuNotSaving", CloseAsked::FileMenu, true, ui::vbNo, true},
    {"FileMenuCancel", CloseAsked::FileMenu, true, ui::vbCancel, false},
    {"CloseBoxSaved", CloseAsked::CloseBox, false, ui::vbOK, true},
    {"CloseBoxCancel", CloseAsked::CloseBox, true, ui::vbCancel, false},
    {"BrokenTreeInReorganiseViewNotSaving", CloseAsked::BrokenTreeInReorganiseView, true, ui::vbNo, true},
};
INSTANTIATE_TEST_SUITE_P(Closes, ClosingOneOfTwoEstimates, testing::ValuesIn(CloseCases),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

} // namespace

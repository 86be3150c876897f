#include "EstimateFilesFixture.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"

#include <QTest>

using namespace mainwindowtest;

namespace {

class HighlighterTools : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
    }
};

// The yellow marker on the task sheet: the tool puts the window in marking mode,
// the release of the drag starts the main window's timer, which lays the mark.
TEST_F(HighlighterTools, TheMarkerToolMarksTheRowsDraggedOverOnTheTaskSheet)
{
    Open(Archive());
    estimatewindow::Poste* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    window->MenuStrip("A");
    toolbar::ToolBarModel& model = *frame->SSToolBarsMDITR;
    startup::G().MenusReady = true;
    ASSERT_TRUE(model.clickTool("ID_Jaune"));
    EXPECT_EQ(startup::G().HighlighterActive, 3);
    sheet::Sheet& tasks = window->EstimateBook().sheet(1);
    tasks.setSelection(sheet::Range{3, 2, 4, 7});
    Q_EMIT window->F1Book1(0)->MouseUp(1, 0, 10, 10);
    EXPECT_EQ(tasks.format(3, 1).fill.pattern, 0) << "the mark waits for the timer";
    EXPECT_TRUE(QTest::qWaitFor([] { return startup::G().HighlighterActive == 0; }, 2000));
    EXPECT_EQ(tasks.format(3, 1).fill.foreground, 0x0FFFFFu);
    EXPECT_EQ(tasks.format(4, 4).fill.pattern, 2);
    EXPECT_EQ(tasks.format(4, 5).fill.pattern, 0);

    // The eraser takes the mark of row 4 away.
    ASSERT_TRUE(model.clickTool("ID_GommeStabilo"));
    EXPECT_EQ(startup::G().HighlighterActive, 7);
    tasks.setSelection(sheet::Range{4, 1, 4, 1});
    Q_EMIT window->F1Book1(0)->MouseUp(1, 0, 10, 10);
    EXPECT_TRUE(QTest::qWaitFor([] { return startup::G().HighlighterActive == 0; }, 2000));
    EXPECT_EQ(tasks.format(4, 2).fill.pattern, 0);
    EXPECT_EQ(tasks.format(3, 2).fill.pattern, 2);
}

} // namespace

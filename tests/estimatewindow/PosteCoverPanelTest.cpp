// The estimate window's cover panel and the work that follows a load: the
// deferred refresh, the reset after a converted estimate, the panel's click.
#include "PosteFixture.h"

#include "attachments/ConfiguratorLaunch.h"
#include "estimate/bordereau/LinkTools.h"
#include "estimate/minute/MinuteViewSetup.h"
#include "platform/sheet/Workbook.h"
#include "printing/PrintingGlobals.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTest>

namespace estimatewindow::test {
namespace {

class PosteCoverPanelTest : public PosteFixture {
protected:
    // The window's minute sheet with a block selected, as a user left it.
    Poste* makeWindow() override
    {
        auto* w = new Poste;
        sheet::Sheet& minuteSheet = w->MinuteView().MinuteBook().sheet(1);
        minuteSheet.setActiveCell(2, 2);
        minuteSheet.setSelection(sheet::Range{1, 1, 5, 3});
        return w;
    }
};

int LinkMarks(const sheet::Sheet& sheet)
{
    int marks = 0;
    for (const sheet::DrawingObject& object : sheet.objects())
        marks += object.kind == sheet::DrawingObject::Kind::Line;
    return marks;
}

TEST_F(PosteCoverPanelTest, DeferredRefreshAfterLoadClearsStaleLinkMarksAndProtectsTheTaskSheet)
{
    Poste& w = open(SmallTree);
    sheet::Sheet& tasksSheet = w.EstimateBook().sheet(1);
    // Tasks 1.1 and 2 share link 2; their marks stand on the sheet as a file may keep them.
    tasksSheet.setNumber(5, 47, 2);
    tasksSheet.setNumber(7, 47, 2);
    bordereau::DrawLinkMarks(w.EstimateBook(), 5, 2, w.Options.EnvirWord);
    ASSERT_EQ(LinkMarks(tasksSheet), 1);
    tasksSheet.setProtected(false);
    w.TabStrip1()->setEnabled(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return LinkMarks(tasksSheet) == 0; }, 3000));
    EXPECT_TRUE(tasksSheet.isProtected());
    EXPECT_TRUE(w.TabStrip1()->isEnabled());
}

TEST_F(PosteCoverPanelTest, ConvertedEstimateOpensWithDefaultSplittersAndAFreshMinuteSelection)
{
    database::G().EstimateWasConverted = true;
    Poste& w = open(SmallTree);
    database::G().EstimateWasConverted = false;
    EXPECT_EQ(w.TreeWidthTaskView, 1800);
    EXPECT_EQ(w.TreeWidthBordereau, 2000);
    EXPECT_EQ(w.TreeWidthMinute, 1500);
    EXPECT_EQ(w.EstimateBook().sheet(2).number(1, 23), 0);
    const sheet::Sheet& minuteSheet = w.MinuteView().MinuteBook().sheet(1);
    ASSERT_EQ(minuteSheet.selection().areas.size(), 1U);
    // The block collapsed to the active row, on the first field column (D) at least.
    const sheet::Range selected = minuteSheet.selection().areas.front();
    EXPECT_EQ(selected.row1, minuteSheet.activeCell().row);
    EXPECT_EQ(selected.row2, selected.row1);
    EXPECT_EQ(selected.col2, selected.col1);
    EXPECT_GE(selected.col1, 4);
    EXPECT_TRUE(minute::IsOpen(w.Minute.MinuteRecordset));
}

// The panel's click is for the outside program's window (which the window manager of an X11
// session brings forward): the estimate's own window stays behind the one the user was in.
TEST_F(PosteCoverPanelTest, PanelClickLeavesTheEstimateWindowWhereItIs)
{
    Poste& w = open(SmallTree);
    QWidget other;
    other.resize(200, 100);
    other.show();
    auto* panel = qobject_cast<QLabel*>(w.SSPanel5());
    panel->setText(startup::Text(6500));
    panel->show();
    panel->raise();
    for (const auto& [configurator, reportGenerator] : {std::pair<qint64, qint64>{0, 0}, {4242, 0}, {0, 4243}}) {
        attachments::Exchange().OutsideProgramTaskId = configurator;
        reports::G().OutsideProgramTaskId = reportGenerator;
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        QTest::mouseClick(panel, Qt::LeftButton);
        EXPECT_FALSE(QTest::qWaitFor([&] { return QApplication::activeWindow() == w.window(); }, 300))
            << configurator << " " << reportGenerator;
    }
    attachments::Exchange().OutsideProgramTaskId = 0;
    reports::G().OutsideProgramTaskId = 0;
}

} // namespace
} // namespace estimatewindow::test

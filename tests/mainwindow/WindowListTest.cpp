// The Window menu's list of open estimates and the picture of each estimate
// window's view, on estimates opened through the File menu.
#include "EstimateFilesFixture.h"

#include "platform/toolbar/ToolBarModel.h"
#include "platform/toolbar/ToolBarView.h"
#include "toolbars/IconList.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

using namespace mainwindowtest;

namespace {

class WindowList : public EstimateFilesTest {
protected:
    // The entries of the window list in the Window menu as the user sees them.
    QList<QAction*> ListedWindows() const
    {
        QList<QAction*> listed;
        for (QAction* action : frame->ToolBarView->menu("ID_Ecran")->actions())
            if (action->isVisible() && action->text().startsWith("    "))
                listed << action;
        return listed;
    }
    static QMdiSubWindow* Frame(QWidget* window) { return qobject_cast<QMdiSubWindow*>(window->parentWidget()); }
};

TEST_F(WindowList, TheActiveEstimateIsCheckedInTheWindowMenu)
{
    const qint64 check = toolbars::IconList("Check").cacheKey();
    Open(Archive("dupont maison"));
    Open(Archive("ECOLE"));
    ASSERT_EQ(OpenCount(), 2);
    QList<QAction*> listed = ListedWindows();
    ASSERT_EQ(listed.size(), 2);
    // Named as their files are, letter case included.
    EXPECT_EQ(listed[0]->text(), "    dupont maison");
    EXPECT_EQ(listed[1]->text(), "    ECOLE");
    EXPECT_FALSE(listed[0]->isChecked());
    EXPECT_TRUE(listed[0]->icon().isNull());
    EXPECT_TRUE(listed[1]->isChecked());
    EXPECT_EQ(listed[1]->icon().cacheKey(), check);

    // The user activates the first estimate: the mark follows.
    frame->MdiArea->setActiveSubWindow(Frame(Window(0)));
    ASSERT_EQ(startup::G().CurrentQuotationID, 0);
    listed = ListedWindows();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[0]->isChecked());
    EXPECT_EQ(listed[0]->icon().cacheKey(), check);
    EXPECT_FALSE(listed[1]->isChecked());
    EXPECT_TRUE(listed[1]->icon().isNull());

    // Chosen from the Window menu, the second estimate comes back to the front with the mark.
    listed[1]->trigger();
    EXPECT_EQ(startup::G().CurrentQuotationID, 1);
    EXPECT_EQ(frame->MdiArea->activeSubWindow(), Frame(Window(1)));
    listed = ListedWindows();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_FALSE(listed[0]->isChecked());
    EXPECT_TRUE(listed[1]->isChecked());
    EXPECT_EQ(listed[1]->icon().cacheKey(), check);
}

// Switching from the window list covers both windows with their panels for the switch.
TEST_F(WindowList, SwitchFromTheListCoversBothWindowsMeanwhile)
{
    Open(Archive("first"));
    Open(Archive("second"));
    ASSERT_EQ(OpenCount(), 2);
    PanelCaptions first(Window(0)->SSPanel5());
    PanelCaptions second(Window(1)->SSPanel5());
    ListedWindows()[0]->trigger();
    EXPECT_EQ(startup::G().CurrentQuotationID, 0);
    for (int slot : {0, 1}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ((slot == 0 ? first : second).captions.size(), 1);
        EXPECT_FALSE(Window(slot)->SSPanel5()->isVisibleTo(Window(slot)));
        EXPECT_FALSE(Window(slot)->NoResize);
    }
}

TEST_F(WindowList, EstimateWindowTitleShowsThePictureOfItsView)
{
    Open(Archive());
    ASSERT_EQ(OpenCount(), 1);
    estimatewindow::Poste* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Frame(window)->windowIcon().cacheKey(), toolbars::IconList("ARB").cacheKey());

    toolbar::ToolBarModel& model = *frame->SSToolBarsMDITR;
    const std::pair<const char*, const char*> views[] = {{"ID_Bordereau", "BOR"},
                                                         {"ID_Reorganiser", "TREE"},
                                                         {"ID_Minutes", "MIN"},
                                                         {"ID_Feuilled'environnement", "ENV"},
                                                         {"ID_Gestionnairedeposte", "ARB"}};
    for (const auto& [id, key] : views) {
        ASSERT_TRUE(model.clickTool(id)) << id;
        EXPECT_EQ(Frame(window)->windowIcon().cacheKey(), toolbars::IconList(key).cacheKey()) << id;
        EXPECT_EQ(window->windowIcon().cacheKey(), toolbars::IconList(key).cacheKey()) << id;
    }
}

} // namespace

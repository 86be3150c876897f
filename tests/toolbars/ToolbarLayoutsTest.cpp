// Layouts saved per view and restored at the next start with the toolbar options.
#include "ToolbarFixture.h"

#include "platform/toolbar/ToolBarView.h"
#include "startup/UserSettingsFolder.h"
#include "toolbars/ToolbarLayouts.h"
#include "toolbars/UserInterfaceSettings.h"

#include <QFile>
#include <QMainWindow>
#include <QToolBar>

using ToolbarLayouts = MainToolbarTest;

// Saving hangs on a flag that a begun change sets and that registering a model clears. The test
// sends an end alone, then a begin and an end, then an end alone again, and registers the model
// once more to see the flag drop.
TEST_F(ToolbarLayouts, ChangesAreSavedOnlyOnceAChangeHasBegun)
{
    const QString mdi = testsupport::Home() + "ATBSaveMDI.atb";
    toolbars::HandleToolbarChange(toolbar::ToolbarChangeEnded, "General");
    EXPECT_FALSE(QFile::exists(mdi));

    toolbars::HandleToolbarChange(toolbar::ToolbarChangeBegun, "General");
    EXPECT_FALSE(QFile::exists(mdi));
    toolbars::HandleToolbarChange(toolbar::ToolbarChangeEnded, "General");
    EXPECT_TRUE(QFile::exists(mdi));

    // Every later end of a change saves, into the file of the view shown then.
    OpenEstimate(0, "B");
    // No second begin is sent: the one given above still counts. With no estimate open the file
    // was ATBSaveMDI.atb; with view B active it is ATBSaveBOR.atb.
    toolbars::HandleToolbarChange(toolbar::ToolbarChangeEnded, "Poste");
    EXPECT_TRUE(QFile::exists(testsupport::Home() + "ATBSaveBOR.atb"));

    // A new main window starts over.
    toolbars::SetMainToolBarModel(&model);
    // The file left by the save above has to go first, or the last check would find it whether or
    // not this end saved.
    QFile::remove(testsupport::Home() + "ATBSaveBOR.atb");
    toolbars::HandleToolbarChange(toolbar::ToolbarChangeEnded, "Poste");
    EXPECT_FALSE(QFile::exists(testsupport::Home() + "ATBSaveBOR.atb"));
}

TEST_F(ToolbarLayouts, ClosingTheMarkersOrWordToolbarReleasesItsTool)
{
    const QString mdi = testsupport::Home() + "ATBSaveMDI.atb";
    tool("ID_MarquageauStabilo").setState(1);
    tool("ID_SpecMsWord").setState(1);
    tool("ID_TextSpreadFunctions").setState(1);

    // Hiding General with no change begun writes nothing, while hiding Marqueurs below saves at
    // once under the same condition.
    toolbars::HandleToolbarChange(toolbar::ToolbarHidden, "General");
    EXPECT_FALSE(QFile::exists(mdi));
    toolbars::HandleToolbarChange(toolbar::ToolbarHidden, "Marqueurs");
    EXPECT_EQ(tool("ID_MarquageauStabilo").state(), 0);
    EXPECT_EQ(tool("ID_SpecMsWord").state(), 1);
    EXPECT_TRUE(QFile::exists(mdi));
    toolbars::HandleToolbarChange(toolbar::ToolbarHidden, "WordControl");
    EXPECT_EQ(tool("ID_SpecMsWord").state(), 0);
    EXPECT_EQ(tool("ID_TextSpreadFunctions").state(), 0);
}

TEST_F(ToolbarLayouts, TheMainLayoutIsRestoredAtTheNextStartUntilTheLanguageChanges)
{
    band("Poste").setDock(toolbar::DockArea::Left, 0, 0);
    band("General").removeTool("ID_Open");
    toolbars::SavePersonalizedToolBars();
    // A layout changed in another view is kept but never read back.
    OpenEstimate(0, "B");
    // This removal goes to the file of view B. Estimate 0 stays active through the restarts, so
    // finding ID_Save again below shows that loading takes the main layout even with view B
    // current.
    band("General").removeTool("ID_Save");
    toolbars::SavePersonalizedToolBars();
    EXPECT_TRUE(QFile::exists(toolbars::ToolbarLayoutFile("B")));

    // The design is built first because loading only changes what a layout file says. Loading
    // takes no model argument and works on the registered one, so registration comes between. The
    // caller must hold the result, since only a plain pointer is registered.
    auto restart = [] {
        auto next = std::make_unique<toolbar::ToolBarModel>();
        toolbars::BuildMainToolbars(*next);
        toolbars::SetMainToolBarModel(next.get());
        toolbars::LoadPersonalizedToolBars();
        return next;
    };
    auto next = restart();
    EXPECT_EQ(next->band("Poste")->dockArea(), toolbar::DockArea::Left);
    EXPECT_EQ(next->band("General")->indexOf("ID_Open"), -1);
    EXPECT_NE(next->band("General")->indexOf("ID_Save"), -1);

    // A new language file drops the layouts (start-up), and the design is back.
    startup::DeleteToolbarLayouts(startup::G().UserSettingsFolder);
    // The new model is registered inside the call, before the assignment destroys the old one.
    next = restart();
    EXPECT_EQ(next->band("Poste")->dockArea(), toolbar::DockArea::Top);
    EXPECT_NE(next->band("General")->indexOf("ID_Open"), -1);
    // The model in next dies at the end of the test, so the fixture's model is registered again
    // first.
    toolbars::SetMainToolBarModel(&model);
}

TEST_F(ToolbarLayouts, AFloatingToolbarIsSavedAndFloatsAgainWhereItWasAtTheNextStart)
{
    {
        QMainWindow window;
        toolbar::ToolBarView view(model, window);
        window.show();
        // The toolbar floats, as after a drop away from the window, and the control reports the change.
        band("General").setFloating(true, QPoint(120, 90));
        toolbars::HandleToolbarChange(toolbar::ToolbarChangeBegun, "General");
        toolbars::HandleToolbarChange(toolbar::ToolbarChangeEnded, "General");
        EXPECT_TRUE(view.toolBar("General")->isFloating());
    }
    ASSERT_TRUE(QFile::exists(testsupport::Home() + "ATBSaveMDI.atb"));

    toolbar::ToolBarModel next;
    toolbars::BuildMainToolbars(next);
    toolbars::SetMainToolBarModel(&next);
    QMainWindow window;
    // The view is attached to the plain design and shown before loading, so the load has to float
    // a toolbar that is already docked on screen.
    toolbar::ToolBarView view(next, window);
    window.show();
    EXPECT_FALSE(view.toolBar("General")->isFloating());
    toolbars::LoadPersonalizedToolBars();
    EXPECT_TRUE(next.band("General")->floating());
    EXPECT_TRUE(view.toolBar("General")->isFloating());
    EXPECT_TRUE(view.toolBar("General")->isVisible());
    EXPECT_EQ(view.toolBar("General")->pos(), QPoint(120, 90));
    toolbars::SetMainToolBarModel(&model);
}

TEST_F(ToolbarLayouts, LoadingAppliesTheToolbarOptionsAndHiddenTools)
{
    toolbars::WriteUserInterfaceValue("PersonalizedMenu", "PersonalizedMenus", "2");
    toolbars::WriteUserInterfaceValue("PersonalizedMenu", "LargeIcons", "yes");
    toolbars::WriteUserInterfaceValue("PersonalizedMenu", "ShowToolTips", "0");
    toolbars::WriteUserInterfaceValue("PersonalizedMenu", "ShowShortcutsInToolTips", "True");
    toolbars::WriteUserInterfaceValue("PersonalizedMenu", "MenuAnimations", "4");
    toolbars::WriteHiddenToolsList({"ID_Quitter"});
    model.setLargeIcons(true);
    // Set to 1 beforehand so that the 0 after loading must come from the load, although the file
    // says 2.
    model.setPersonalizedMenus(1);

    toolbars::LoadPersonalizedToolBars(); // no layout file: the design stays
    EXPECT_EQ(model.personalizedMenus(), 0);
    // The text yes is not a boolean, so the value set above remains.
    EXPECT_TRUE(model.largeIcons());
    EXPECT_FALSE(model.showToolTips());
    EXPECT_TRUE(model.showShortcutsInToolTips());
    EXPECT_EQ(model.menuAnimation(), 4);
    EXPECT_FALSE(tool("ID_Quitter").visible());
    EXPECT_EQ(band("General").count(), 62);
}

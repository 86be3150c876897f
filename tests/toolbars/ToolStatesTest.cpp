// Tool states per view, the user's hidden tools, the control's enabled flag and the window list.
#include "ToolbarFixture.h"

#include "startup/Globals.h"
#include "toolbars/IconList.h"
#include "toolbars/UserInterfaceSettings.h"

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

using ToolStates = MainToolbarTest;

namespace {

// Numbers the entries from 1 without a gap, because reading the list stops at the first missing
// number. Entries already stored under higher numbers are not removed.
void HideTools(const QStringList& ids)
{
    int n = 1;
    for (const QString& id : ids)
        toolbars::WriteUserInterfaceValue("NoVisibleMenu", QStringLiteral("NoVisibleItem%1").arg(n++), id);
}

} // namespace

// No estimate is opened, so the refresh of slot 0 runs as view X. The test first puts tools and
// bands into states that view X must undo, then checks what is visible, what is enabled, the bands
// and the captions.
TEST_F(ToolStates, ViewXLeavesOnlyWhatWorksWithoutAnEstimate)
{
    // States another view left behind.
    for (toolbar::Tool* t : model.tools()) {
        // With everything shown and enabled beforehand, a tool found hidden or disabled later was
        // changed by the refresh.
        t->setVisible(true);
        t->setEnabled(true);
    }
    for (const char* name : {"Poste", "Marqueurs", "WordControl"})
        band(name).setVisible(true);
    // General goes the other way from the three bands above: it starts hidden and the refresh must
    // show it.
    band("General").setVisible(false);
    tool("ID_Cut").setCaptionEverywhere("Couper la ligne");
    tool("ID_MarquageauStabilo").setState(1);
    startup::G().MenusReady = false;

    toolbars::UpdateMenusForCurrentView(0);

    // Visibility and enabling are separate: these three stay in sight but cannot be used without
    // an estimate.
    for (const char* id : {"ID_CallOffContracts", "ID_Imprimer", "ID_Generateuretats"}) {
        EXPECT_TRUE(tool(id).visible()) << id;
        EXPECT_FALSE(tool(id).enabled()) << id;
    }
    for (const char* id : {"ID_Trismultiples", "ID_Fichier", "ID_DonneesMDI", "ID_Options", "ID_OutilsMDI", "ID_Help",
                           "ID_Reparerundevisouunebase..."})
        EXPECT_TRUE(tool(id).visible()) << id;
    for (const char* id : {"ID_Fichierminutes", "ID_EditionBDR", "ID_Organisation", "ID_Ecran", "ID_PopUpSpecial",
                           "ID_Cut", "ID_Mode", "ID_Macro7", "ID_Situation", "ID_ContextLabel"})
        EXPECT_FALSE(tool(id).visible()) << id;
    // The option pages are not treated alike here: ID_OPTColors and ID_OPTRound are disabled,
    // while ID_OPTSafety and ID_OPTUpgrade in the next loop stay enabled.
    for (const char* id : {"ID_Save", "ID_SAVE_AS", "ID_Fermerdevis", "ID_Bordereau", "ID_OPTColors", "ID_OPTRound"})
        EXPECT_FALSE(tool(id).enabled()) << id;
    for (const char* id : {"ID_OPTSafety", "ID_OPTUpgrade", "ID_AccessData"})
        EXPECT_TRUE(tool(id).enabled()) << id;

    EXPECT_TRUE(band("General").visible());
    for (const char* name : {"Poste", "Marqueurs", "WordControl"})
        EXPECT_FALSE(band(name).visible()) << name;
    // This applies to bands whether shown or hidden: General is visible and the other three are
    // not, and none of them may be hidden by the user.
    for (const char* name : {"General", "Poste", "Marqueurs", "WordControl"})
        EXPECT_FALSE(band(name).allowHiding()) << name;

    // The caption set at the start must be replaced, since a view may leave its own clipboard
    // wording on these shared tools.
    EXPECT_EQ(tool("ID_Cut").caption(), startup::Text(1831));
    EXPECT_EQ(tool("ID_Copy").caption(), startup::Text(192));
    EXPECT_EQ(tool("ID_Paste").caption(), startup::Text(1566));
    EXPECT_EQ(tool("ID_MarquageauStabilo").state(), 1); // no pressed state is set here
    EXPECT_TRUE(startup::G().MenusReady);
    EXPECT_TRUE(model.redraw());
}

// The argument -1 asks for redraw to stay off after the refresh, while 0 turns it on again. A
// running operation overrules the 0. MenusReady must end up true in all three cases, as the menus
// are up to date even when they are not redrawn.
TEST_F(ToolStates, RedrawStaysOffWhenAskedOrDuringALongOperation)
{
    toolbars::UpdateMenusForCurrentView(-1);
    EXPECT_FALSE(model.redraw());
    EXPECT_TRUE(startup::G().MenusReady);

    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_TRUE(model.redraw());

    startup::G().OperationRunning = true;
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(model.redraw());
    EXPECT_TRUE(startup::G().MenusReady);
}

// The user's list is applied after the view has set its tools, so it wins over the view. The first
// entry is written in lower case and must still match ID_Fichier.
TEST_F(ToolStates, ToolsTheUserHidStayHiddenInEveryView)
{
    HideTools({"id_fichier", "ID_Help"});
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(tool("ID_Fichier").visible());
    EXPECT_FALSE(tool("ID_Help").visible());
    // A tool hidden by the user's list is marked with tag 1, which tells it from a tool the view
    // itself hides.
    EXPECT_EQ(tool("ID_Help").tagVariant().toInt(), 1);
    EXPECT_TRUE(tool("ID_Options").visible());

    OpenEstimate(0, "B");
    // Shows the tool again from outside, so the refresh in view B has to hide it a second time.
    tool("ID_Help").setVisible(true);
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(tool("ID_Help").visible());
    EXPECT_TRUE(startup::G().MenusReady);
}

// A letter without a table leaves the tools alone: ID_Save stays disabled although a known view
// such as B would enable it. The common part of the refresh still runs, so the band loses its
// allowHiding flag and MenusReady is set.
TEST_F(ToolStates, AnUnknownViewLetterKeepsTheToolStates)
{
    OpenEstimate(0, "Q");
    tool("ID_Save").setEnabled(false);
    band("Poste").setAllowHiding(true);
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(tool("ID_Save").enabled());
    EXPECT_TRUE(band("Poste").visible());
    EXPECT_FALSE(band("Poste").allowHiding());
    EXPECT_TRUE(startup::G().MenusReady);
}

// Entries 1 to 3 are filled, 4 is missing and 5 is filled. The unknown id at 2 is passed over
// without ending the list, so entry 3 still counts, but the gap at 4 ends it and ID_Quitter stays
// visible.
TEST_F(ToolStates, HiddenToolsListStopsAtItsFirstGapAndSkipsUnknownTools)
{
    HideTools({"ID_Save", "ID_NoSuchTool", "id_open"});
    toolbars::WriteUserInterfaceValue("NoVisibleMenu", "NoVisibleItem5", "ID_Quitter"); // after the gap at 4

    // The procedure must return with the redraw flag it was called with, so it is run once with
    // the flag off and once with it on.
    model.setRedraw(false);
    toolbars::HideNoVisibleMenuItems();
    EXPECT_FALSE(model.redraw());
    model.setRedraw(true);
    toolbars::HideNoVisibleMenuItems();
    EXPECT_TRUE(model.redraw());

    EXPECT_FALSE(tool("ID_Save").visible());
    EXPECT_FALSE(tool("ID_Open").visible());
    EXPECT_TRUE(tool("ID_Quitter").visible());
    EXPECT_FALSE(tool("ID_Quitter").tagVariant().toInt() == 1);
}

// Argument 0 blocks the control and -1 opens it again, with MenusReady following. Redraw was off
// before the first call and must be on after it, so that the blocked state can be seen. While
// blocked, clickTool refuses the click.
TEST_F(ToolStates, EnableToolbarsFollowsTheBusyState)
{
    model.setRedraw(false);
    toolbars::EnableToolbars(0);
    EXPECT_FALSE(model.enabled());
    EXPECT_FALSE(startup::G().MenusReady);
    EXPECT_TRUE(model.redraw());
    EXPECT_FALSE(model.clickTool("ID_Open"));

    toolbars::EnableToolbars(-1);
    EXPECT_TRUE(model.enabled());
    EXPECT_TRUE(startup::G().MenusReady);
}

// Follows one menu through no estimate, two estimates, a change of the active one and the closing
// of one. Each rebuild must replace the earlier window entries and not add to them.
TEST_F(ToolStates, WindowListHasOneToolPerOpenEstimateAfterTheSeparatorTheActiveOneDown)
{
    // The design gives this menu 11 entries. With no estimate open not even the separator is
    // added; two estimates make 11 + 1 + 2 = 14.
    toolbar::Band& windows = *tool("ID_Ecran").menuBand();
    toolbars::RebuildWindowListMenu(); // no estimate open: nothing
    EXPECT_EQ(windows.count(), 11);

    OpenEstimate(0, "A", "/data/dupont maison.dvz");
    OpenEstimate(3, "B", "/data/ECOLE.DEV");
    toolbars::RebuildWindowListMenu();
    ASSERT_EQ(windows.count(), 14);
    // The id is built from the slot number in two digits, so slots 0 and 3 give ID_00 and ID_03
    // and the free slots between them leave no entry. Index 10 is the last entry of the design,
    // which shows that the separator comes right after it.
    EXPECT_EQ(windows.toolIds().mid(10), (QStringList{"ID_Libererlesvolets", "separator", "ID_00", "ID_03"}));
    EXPECT_EQ(tool("ID_00").caption(), "    dupont maison");
    EXPECT_EQ(tool("ID_03").caption(), "    ECOLE");
    EXPECT_EQ(tool("ID_03").group(), "WindowList");
    // Pictures are compared by cache key, which is equal when both are copies of the same shared
    // picture.
    const qint64 check = toolbars::IconList("Check").cacheKey();
    // Slot 3 was opened last and is therefore the active estimate.
    EXPECT_EQ(tool("ID_03").state(), 1);
    EXPECT_EQ(tool("ID_03").picture().cacheKey(), check);
    EXPECT_EQ(tool("ID_00").state(), 0);
    EXPECT_TRUE(tool("ID_00").picture().isNull());
    EXPECT_TRUE(startup::G().MenusReady);
    // Another window activated: only its tool is down and checked.
    toolbars::CheckWindowListEntry(0);
    EXPECT_EQ(tool("ID_00").state(), 1);
    EXPECT_EQ(tool("ID_00").picture().cacheKey(), check);
    EXPECT_EQ(tool("ID_03").state(), 0);
    EXPECT_TRUE(tool("ID_03").picture().isNull());
    EXPECT_TRUE(startup::G().MenusReady);

    // The estimate of slot 0 closed: its tool goes, no second separator comes.
    startup::G().Estimates.EstimateSlotInUse[0] = false;
    toolbars::RebuildWindowListMenu();
    EXPECT_EQ(windows.toolIds().mid(10), (QStringList{"ID_Libererlesvolets", "separator", "ID_03"}));
    // The tool must leave the model too, not just the menu, or its id would remain behind for a
    // closed estimate.
    EXPECT_EQ(model.tool("ID_00"), nullptr);
}

// One window changes from B to M to T, so each view has to undo what the previous one set.
TEST_F(ToolStates, EstimateViewsShowTheirToolsAndToolbars)
{
    // View X hides many of these tools first, so those found visible afterwards were brought back
    // by view B.
    toolbars::UpdateMenusForCurrentView(0); // from view X
    EstimateWindow& window = OpenEstimate(0, "B");
    // The pressed highlighter tool is what makes view B show the Marqueurs band; it stays pressed
    // up to the T step, which hides the band all the same.
    tool("ID_MarquageauStabilo").setState(1);
    toolbars::UpdateMenusForCurrentView(0);
    for (const char* id : {"ID_EditionBDR", "ID_Fichier", "ID_Organisation", "ID_Ecran", "ID_Cut"})
        EXPECT_TRUE(tool(id).visible()) << id;
    for (const char* id : {"ID_Editionminutes", "ID_DonneesMDI", "ID_OutilsMDI"})
        EXPECT_FALSE(tool(id).visible()) << id;
    for (const char* id : {"ID_Save", "ID_SAVE_AS", "ID_Fermerdevis", "ID_Minutes"})
        EXPECT_TRUE(tool(id).enabled()) << id;
    EXPECT_TRUE(band("Poste").visible());
    EXPECT_TRUE(band("Marqueurs").visible());
    EXPECT_FALSE(band("WordControl").visible());
    // The grid and pane tools follow the estimate sheet.
    EXPECT_EQ(tool("ID_Afficherlagrille").state(), 1);
    EXPECT_EQ(tool("ID_Afficherlagrille").caption(), startup::Text(887));
    EXPECT_TRUE(tool("ID_Figerlesvolets").visible());
    EXPECT_FALSE(tool("ID_Libererlesvolets").visible());
    // Changing the sheet alone does nothing to the tools; the next refresh reads it. Frozen panes
    // swap the two pane tools, so one of them is visible at a time.
    window.book->sheet().setShowGrid(false);
    window.book->sheet().setFrozen(0, 2);
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_EQ(tool("ID_Afficherlagrille").state(), 0);
    EXPECT_FALSE(tool("ID_Figerlesvolets").visible());
    EXPECT_TRUE(tool("ID_Libererlesvolets").visible());

    // The minute view has its own clipboard captions; a read-only estimate cannot be saved.
    window.TheWhereAmIString = "M";
    window.MyFileIsReadOnly = true;
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_TRUE(tool("ID_Editionminutes").visible());
    EXPECT_FALSE(tool("ID_EditionBDR").visible());
    EXPECT_EQ(tool("ID_Cut").caption(), startup::Text(1833));
    EXPECT_FALSE(tool("ID_Save").enabled());

    // The reorganise view hides the highlighter toolbar whatever its tool.
    window.TheWhereAmIString = "T";
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(band("Marqueurs").visible());
    // View M had set text 1833, so T must put the common caption back.
    EXPECT_EQ(tool("ID_Cut").caption(), startup::Text(1831));
    for (const char* name : {"General", "Poste", "Marqueurs", "WordControl"})
        EXPECT_FALSE(band(name).allowHiding()) << name;
}

// The window needs a frame of its own, as the picture is set on the subwindow around it. The last
// pair repeats A, which shows that the picture also changes back from E and leaves ARB for the
// unknown letter to keep.
TEST_F(ToolStates, EstimateWindowShowsThePictureOfItsViewInItsTitleBar)
{
    QMdiArea area;
    EstimateWindow& window = OpenEstimate(0, "A");
    QMdiSubWindow* frame = area.addSubWindow(&window);
    const std::pair<const char*, const char*> views[] = {{"A", "ARB"}, {"T", "TREE"}, {"B", "BOR"}, {"M", "MIN"},
                                                         {"N", "NOM"}, {"E", "ENV"},  {"A", "ARB"}};
    for (const auto& [letter, key] : views) {
        window.TheWhereAmIString = QString::fromLatin1(letter);
        toolbars::UpdateMenusForCurrentView(0);
        EXPECT_EQ(frame->windowIcon().cacheKey(), toolbars::IconList(QString::fromLatin1(key)).cacheKey()) << letter;
    }
    // An unknown view letter runs no table: the picture stays.
    window.TheWhereAmIString = "Z";
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_EQ(frame->windowIcon().cacheKey(), toolbars::IconList("arb").cacheKey());
    // Takes the estimate window out of its frame before the area is destroyed. Otherwise the area
    // would delete a window it did not create.
    frame->setWidget(nullptr);
}

// Each key's image is compared by its pixels with those drawn before it, so two keys sharing a
// picture fail. Keys are found in any letter case, while an unknown or empty key gives a null
// icon.
TEST(IconList, EveryImageIsDrawnAndTellsItsKeyApart)
{
    QList<QImage> drawn;
    for (const char* key : {"ARB", "TREE", "BOR", "MIN", "NOM", "ENV", "Check"}) {
        const QImage image = toolbars::IconList(QString::fromLatin1(key)).pixmap(16, 16).toImage();
        ASSERT_FALSE(image.isNull()) << key;
        EXPECT_FALSE(drawn.contains(image)) << key << " looks like another image";
        drawn.append(image);
    }
    EXPECT_TRUE(toolbars::IconList("check").availableSizes().contains(QSize(32, 32)));
    EXPECT_TRUE(toolbars::IconList("HAT").isNull());
    EXPECT_TRUE(toolbars::IconList(QString()).isNull());
}

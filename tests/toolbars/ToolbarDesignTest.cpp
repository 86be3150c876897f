// The default design and the captions of its tools.
#include "ToolbarFixture.h"

#include "platform/toolbar/ToolBarView.h"
#include "startup/Globals.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

using toolbar::ToolKind;

namespace {

// Adds 1 for each place whose id matches, ignoring letter case. It reads the entries of this band
// alone and does not go down into the menus they open.
int CountOn(const toolbar::Band& band, const QString& id)
{
    int count = 0;
    for (const QString& placed : band.toolIds())
        count += placed.compare(id, Qt::CaseInsensitive) == 0;
    return count;
}

} // namespace

using ToolbarDesign = MainToolbarTest;

// Checks the model as the fixture builds it, before any refresh. The counts pin the design down: a
// tool added to or dropped from a band has to be entered here as well.
TEST_F(ToolbarDesign, BandsMenusAndKindsAsDesigned)
{
    const std::pair<const char*, int> bands[] = {
        {"Menu", 29}, {"General", 62}, {"Poste", 70}, {"Marqueurs", 7}, {"WordControl", 14}};
    for (const auto& [name, count] : bands)
        EXPECT_EQ(band(name).count(), count) << name;
    // Compares addresses: the menu bar must be the Menu band itself and not a copy with the same
    // tools.
    EXPECT_EQ(model.menuBar(), &band("Menu"));

    int menus = 0;
    for (const toolbar::Tool* t : model.tools())
        menus += t->kind() == ToolKind::Menu;
    EXPECT_EQ(menus, 41);
    // 347 captioned tools, the four recent files, the sum label, four languages and the separator.
    EXPECT_EQ(model.tools().size(), 357);

    // ID_Ecran has 11 entries here because the window list is added to it later, after
    // ID_Libererlesvolets.
    const std::pair<const char*, int> menuSizes[] = {{"ID_Fichier", 25}, {"ID_Ecran", 11},
                                                     {"ID_Outils", 32},  {"ID_FixInBord", 2},
                                                     {"ID_Format", 18},  {"ID_PopUpEditCatalog", 6}};
    for (const auto& [id, count] : menuSizes)
        EXPECT_EQ(tool(id).menuBand()->count(), count) << id;
    EXPECT_EQ(tool("ID_Ecran").menuBand()->toolIds().last(), "ID_Libererlesvolets");
    EXPECT_EQ(tool("ID_FigerTousLesPrix").menuBand()->toolAt(0)->id(), "ID_FixInBord");

    // A tool is one object wherever it stands.
    int cutMenus = 0, copyMenus = 0;
    // The same tool id stands in several edit menus. The 8 for copy and paste is two tools over
    // four menus, while ID_Cut is placed three times, so one of the menus does without it.
    for (const char* edit : {"ID_EditionBDR", "ID_Editionminutes", "ID_Editionenvironnement", "ID_EditionNOM"}) {
        cutMenus += CountOn(*tool(edit).menuBand(), "ID_Cut");
        copyMenus += CountOn(*tool(edit).menuBand(), "ID_Copy") + CountOn(*tool(edit).menuBand(), "ID_Paste");
    }
    EXPECT_EQ(cutMenus, 3);
    EXPECT_EQ(copyMenus, 8);

    EXPECT_EQ(tool("ID_Afficherlagrille").kind(), ToolKind::StateButton);
    EXPECT_EQ(tool("ID_AlignLeft").kind(), ToolKind::StateButton);
    EXPECT_EQ(tool("ID_Open").kind(), ToolKind::Button);
    EXPECT_EQ(tool("ID_Bookmark").kind(), ToolKind::ComboBox);
    EXPECT_EQ(tool("ID_Bookmark").width(), 300);
    EXPECT_EQ(tool("ID_Size").items().size(), 16);
    EXPECT_EQ(tool("ID_Size").text(), "72");
    EXPECT_EQ(tool("ID_Situation").kind(), ToolKind::Label);
    EXPECT_EQ(tool("ID_Situation").textColor(), QColor(0, 128, 0));
    EXPECT_EQ(tool("ID_HiddenRows").textColor(), QColor(0, 0, 128));
    EXPECT_EQ(tool("ID_Save").category(), "ID_Fichier");
    EXPECT_EQ(tool("ID_Jaune").category(), "Marqueurs");
}

// Captions are set once for the whole model and then checked on the tools, on their places in the
// bands and on the few tools that keep a fixed wording.
TEST_F(ToolbarDesign, EveryToolIsCaptionedFromTheLanguageFile)
{
    toolbars::SetToolCaptionsAndTips();
    for (const toolbar::Tool* t : model.tools()) {
        // Separators have no text, and the context label stays empty until a refresh finds a
        // discount context to show.
        if (t->kind() != ToolKind::Separator && t->id() != "ID_ContextLabel") {
            EXPECT_FALSE(t->caption().isEmpty()) << t->id().toStdString();
        }
    }
    EXPECT_EQ(tool("ID_Save").caption(), startup::Text(232));
    EXPECT_EQ(tool("ID_Save").toolTip(), startup::Text(2395));
    // Every instance shows the tool's caption.
    const toolbar::Band& general = band("General");
    // A band can give a caption for each place, so both the toolbar and the menu are asked for
    // theirs.
    EXPECT_EQ(general.captionAt(general.indexOf("ID_Save")), startup::Text(232));
    const toolbar::Band& file = *tool("ID_Fichier").menuBand();
    EXPECT_EQ(file.captionAt(file.indexOf("ID_Save")), startup::Text(232));

    for (const char* menu : {"ID_Fichier", "ID_Fichierminutes", "ID_Fichierenvironnement"})
        EXPECT_EQ(tool(menu).caption(), startup::Text(247));
    EXPECT_EQ(tool("ID_Help").caption(), "&?");
    EXPECT_EQ(tool("ID_Help").toolTip(), "&?");
    EXPECT_EQ(tool("ID_Bookmark").caption(), "Bookmark");
    EXPECT_EQ(tool("ID_ContextLabel").caption(), "");
    EXPECT_EQ(tool("ID_ContextLabel").toolTip(), startup::Text(7370));
    // Tools without a caption text keep the design's.
    EXPECT_EQ(tool("ID_Macro3").caption(), "Macro3");
    EXPECT_EQ(tool("ID_Macro3").toolTip(), startup::Text(3977));
    EXPECT_EQ(tool("ID_Percent").caption(), "Percent");
    EXPECT_EQ(tool("ID_French").caption(), QString::fromUtf8("Français"));
    EXPECT_TRUE(tool("ID_Fichier").toolTip().isEmpty());

    EXPECT_EQ(toolbars::HighlighterLabelCaption(7), startup::Text(3045));
    EXPECT_EQ(toolbars::HighlighterLabelCaption(6), startup::Text(6604));
    EXPECT_EQ(toolbars::HighlighterLabelCaption(0), startup::Text(6154));
    // Makes sure the comparison above did not succeed merely because both texts were empty.
    EXPECT_FALSE(startup::Text(6154).isEmpty());
}

// Runs without the fixture and takes the model away first, so each call meets a null model and
// must return without using it. MenusReady has to be true at the end even so.
TEST(ToolbarRegistration, CallsWithoutARegisteredControlDoNothing)
{
    toolbars::SetMainToolBarModel(nullptr);
    toolbars::SetToolCaptionsAndTips();
    toolbars::UpdateMenusForCurrentView(0);
    toolbars::LoadPersonalizedToolBars();
    toolbars::SavePersonalizedToolBars();
    toolbars::RebuildWindowListMenu();
    toolbars::RefreshHiddenItemsAndRecentFiles();
    EXPECT_TRUE(startup::G().MenusReady);
}

TEST_F(ToolbarDesign, TheMainWindowShowsTheMenuBarAndToolbarsOfViewX)
{
    // Declared before the view, which uses it, so the view is destroyed first.
    QMainWindow window;
    // The view exists before the captions and states are set, so the checks below depend on model
    // changes reaching the Qt actions that are already there.
    toolbar::ToolBarView view(model, window);
    toolbars::SetToolCaptionsAndTips();
    toolbars::UpdateMenusForCurrentView(0);

    QStringList menus;
    // Menus hidden by view X still have an action in the menu bar, so only the visible ones are
    // collected, in the order they stand.
    for (QAction* action : window.menuBar()->actions()) {
        if (action->isVisible())
            menus << action->text();
    }
    EXPECT_EQ(menus,
              (QStringList{startup::Text(247), startup::Text(219), startup::Text(5100), startup::Text(5101), "&?"}));
    ASSERT_NE(view.toolBar("General"), nullptr);
    EXPECT_FALSE(view.toolBar("General")->isHidden());
    // A band that is not shown may have no toolbar yet, so either a missing or a hidden one is
    // accepted.
    EXPECT_TRUE(view.toolBar("Poste") == nullptr || view.toolBar("Poste")->isHidden());
    // A tool has one action for each place it stands in; the first is enough here because they
    // share caption and state.
    EXPECT_EQ(view.actions("ID_Open").first()->text(), startup::Text(347));
    EXPECT_FALSE(view.actions("ID_Save").first()->isEnabled());
}

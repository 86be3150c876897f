// The personalised-menus and customise dialogs: what the user hides and the
// display options survive a restart; the reset removes the saved layouts and
// the hidden list.
#include "ToolbarFixture.h"

#include "startup/Globals.h"
#include "startup/PasswordHash.h"
#include "toolbars/Customize.h"
#include "toolbars/PersoMenu.h"
#include "toolbars/UserInterfaceSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

using Customization = MainToolbarTest;
using toolbars::Customize;
using toolbars::PersoMenu;

namespace {

QStringList ListedIds(const QTreeWidget& list)
{
    QStringList ids;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        ids << list.topLevelItem(row)->text(PersoMenu::TheID);
    return ids;
}

// Selects the entries of these tools in `list`.
void Select(QTreeWidget& list, const QStringList& ids)
{
    // The former selection goes first, so the result is these tools alone. IDs are compared
    // exactly, and one that is not in the list is passed over without a failure.
    list.clearSelection();
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        if (ids.contains(list.topLevelItem(row)->text(PersoMenu::TheID)))
            list.topLevelItem(row)->setSelected(true);
}

QString SettingsFile()
{
    return testsupport::Home() + "TRV.INI";
}

// A new main toolbar control as the next start builds it, registered.
struct Restarted {
    // Everything is built anew, so whatever the tests find hidden or set in this model can only
    // come from the saved settings.
    explicit Restarted()
    {
        toolbars::BuildMainToolbars(model);
        // The two calls below take no model as argument, so this one has to be registered before
        // them.
        toolbars::SetMainToolBarModel(&model);
        toolbars::LoadPersonalizedToolBars();
        toolbars::UpdateMenusForCurrentView(0);
    }
    toolbar::ToolBarModel model;
};

} // namespace

TEST_F(Customization, PersonalizedMenusListEveryCustomisableToolOnItsSide)
{
    // Three kinds of entry: an exact ID, one that differs in case, and one that no tool has.
    toolbars::WriteHiddenToolsList({"ID_Help", "id_options", "ID_NoSuchTool"});
    toolbars::UpdateMenusForCurrentView(0);
    // A tool that may not be customised and a tool without a name are both kept out of the lists.
    tool("ID_Nouveauposte").setCustomizable(false);
    tool("ID_Cut").setName("");
    PersoMenu dialog;
    // Only exact IDs stand on the hidden side; a case variant is still hidden by the refresh.
    EXPECT_EQ(ListedIds(*dialog.ListView2), QStringList{"ID_Help"});
    const QStringList shown = ListedIds(*dialog.ListView1);
    // The entry "id_options" does not count as a match here, so the tool is offered on the shown
    // side.
    EXPECT_TRUE(shown.contains("ID_Options"));
    EXPECT_TRUE(shown.contains("ID_Save"));
    for (const char* id : {"ID_Nouveauposte", "ID_Cut", "ID_RecentFile1", "ID_Help"})
        EXPECT_FALSE(shown.contains(id)) << id;
    // Every tool is visible while the dialog is open; the lists are sorted.
    EXPECT_TRUE(tool("ID_Help").visible());
    EXPECT_TRUE(tool("ID_Cut").visible());
    EXPECT_EQ(
        dialog.ListView1->topLevelItem(0)->text(0).localeAwareCompare(dialog.ListView1->topLevelItem(1)->text(0)) <= 0,
        true);
    EXPECT_TRUE(startup::G().MenusReady);

    // Closed at once: no question, nothing written; the refresh hides the list again.
    dialog.Command1_Click(4);
    EXPECT_FALSE(tool("ID_Help").visible());
    EXPECT_FALSE(tool("ID_Options").visible());
    // The file keeps its entries as written, even the unknown one and the one in another case.
    EXPECT_EQ(toolbars::ReadHiddenToolsList(), (QStringList{"ID_Help", "id_options", "ID_NoSuchTool"}));
}

TEST_F(Customization, HiddenToolsAreSavedOnYesAndSurviveARestart)
{
    OpenEstimate(0, "A");
    PersoMenu dialog;
    // Focus in the shown list enables the button that hides and disables the one that shows; focus
    // in the other list prepares the way back.
    dialog.ListView1_GotFocus();
    EXPECT_TRUE(dialog.Command1[0]->isEnabled());
    EXPECT_FALSE(dialog.Command1[1]->isEnabled());
    // Two tools are hidden so that one can be taken back before saving, which shows that the file
    // gets the final state and not each move.
    Select(*dialog.ListView1, {"ID_Save", "ID_Calcul"});
    dialog.Command1[0]->click();
    EXPECT_TRUE(dialog.Changed);
    EXPECT_FALSE(tool("ID_Save").visible());
    // Tag value 1 marks a tool the user has hidden.
    EXPECT_EQ(tool("ID_Calcul").tagVariant().toInt(), 1);
    EXPECT_EQ(ListedIds(*dialog.ListView2).size(), 2);

    // Cancel keeps the dialog open with its move; No writes nothing.
    testsupport::Ui().expectBox(startup::Text(6820), ui::vbCancel);
    dialog.Command1_Click(4);
    // After Cancel the dialog still counts as changed, so the next closing asks again.
    EXPECT_TRUE(dialog.Changed);
    EXPECT_TRUE(toolbars::ReadHiddenToolsList().isEmpty());

    // One moved back to the shown side before Yes.
    dialog.ListView2_GotFocus();
    Select(*dialog.ListView2, {"ID_Calcul"});
    dialog.Command1[1]->click();
    EXPECT_TRUE(tool("ID_Calcul").visible());
    testsupport::Ui().expectBox(startup::Text(6820), ui::vbYes);
    dialog.Command1_Click(4);
    // Only the tool still on the hidden side at the moment of Yes is written.
    EXPECT_EQ(toolbars::ReadHiddenToolsList(), QStringList{"ID_Save"});
    EXPECT_FALSE(tool("ID_Save").visible());
    EXPECT_TRUE(tool("ID_Calcul").visible()); // view A shows it
    EXPECT_TRUE(tool("ID_Fichier").visible());

    // The control of the next start reads the list just saved; the dialog's own changes to the old
    // model cannot reach it.
    Restarted next;
    EXPECT_FALSE(next.model.tool("ID_Save")->visible());
    // The mark is set again from the file, along with the hidden state.
    EXPECT_EQ(next.model.tool("ID_Save")->tagVariant().toInt(), 1);
    EXPECT_TRUE(next.model.tool("ID_Fichier")->visible());
}

TEST_F(Customization, NoOnClosingKeepsTheFileAndAnEmptyListWritesItsEndMark)
{
    toolbars::WriteHiddenToolsList({"ID_Help"});
    {
        // The block ends the first dialog before the results are looked at and a second one is
        // opened.
        PersoMenu dialog;
        Select(*dialog.ListView1, {"ID_Trismultiples", "ID_Options"});
        dialog.Command1_Click(0);
        // The move acts on the toolbar at once, before the question of saving it is asked.
        EXPECT_FALSE(tool("ID_Options").visible());
        testsupport::Ui().expectBox(startup::Text(6820), ui::vbNo);
        dialog.Command1_Click(4);
    }
    // The two tools moved in the dialog are not added: the list is as it was before.
    EXPECT_EQ(toolbars::ReadHiddenToolsList(), QStringList{"ID_Help"});
    EXPECT_TRUE(tool("ID_Options").visible()); // view X shows it again; the file does not hide it
    EXPECT_FALSE(tool("ID_Help").visible());

    PersoMenu dialog;
    Select(*dialog.ListView2, {"ID_Help"});
    dialog.Command1_Click(1);
    testsupport::Ui().expectBox(startup::Text(6820), ui::vbYes);
    dialog.Command1_Click(4);
    EXPECT_TRUE(toolbars::ReadHiddenToolsList().isEmpty());
    // The entries are numbered from 1. With nothing left to hide, the first one no longer names
    // ID_Help.
    EXPECT_EQ(toolbars::ReadUserInterfaceValue("NoVisibleMenu", "NoVisibleItem1"), "");
    EXPECT_TRUE(QFile(SettingsFile()).exists());
    EXPECT_TRUE(tool("ID_Help").visible());
}

TEST_F(Customization, DisplayOptionsActAtOnceAndSurviveARestart)
{
    // Set before the dialog is built, because its check boxes take their state from the model.
    model.setShowToolTips(true);
    model.setShowShortcutsInToolTips(true);
    {
        Customize dialog;
        EXPECT_TRUE(dialog.SSCheck4->isChecked());
        EXPECT_TRUE(dialog.SSCheck5->isEnabled());
        EXPECT_TRUE(dialog.SSCheck5->isChecked());
        EXPECT_FALSE(dialog.SSCheck1->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.Combo1->count(), 6);

        dialog.SSCheck3->click();
        EXPECT_TRUE(model.largeIcons());
        // Tooltips off: the shortcut box is disabled and cleared.
        dialog.SSCheck4->click();
        EXPECT_FALSE(model.showToolTips());
        EXPECT_FALSE(dialog.SSCheck5->isEnabled());
        EXPECT_FALSE(dialog.SSCheck5->isChecked());
        dialog.SSCheck4->click();
        EXPECT_TRUE(dialog.SSCheck5->isEnabled());
        // The box comes back checked, so switching the tooltips off did not lose the earlier
        // choice about shortcuts.
        EXPECT_TRUE(dialog.SSCheck5->isChecked());
        dialog.SSCheck5->click();
        EXPECT_FALSE(model.showShortcutsInToolTips());
        dialog.Combo1->setCurrentIndex(3);
        // A combo box emits activated only when the user picks an entry, not for
        // setCurrentIndex(), so the test emits it itself.
        Q_EMIT dialog.Combo1->activated(3);
        EXPECT_EQ(model.menuAnimation(), 3);
        EXPECT_FALSE(QFile::exists(SettingsFile())); // written when the dialog closes
        dialog.SSCommand1->click();
    }
    // Switches are saved as the words True and False, while the value two lines below is a number.
    EXPECT_EQ(toolbars::ReadUserInterfaceValue("PersonalizedMenu", "LargeIcons"), "True");
    EXPECT_EQ(toolbars::ReadUserInterfaceValue("PersonalizedMenu", "ShowShortcutsInToolTips"), "False");
    EXPECT_EQ(toolbars::ReadUserInterfaceValue("PersonalizedMenu", "PersonalizedMenus"), "0");

    // Menu animation 3 and the three switches must come back from the file, since this model
    // starts without them.
    Restarted next;
    EXPECT_TRUE(next.model.largeIcons());
    EXPECT_TRUE(next.model.showToolTips());
    EXPECT_FALSE(next.model.showShortcutsInToolTips());
    EXPECT_EQ(next.model.menuAnimation(), 3);
}

TEST_F(Customization, ResetRemovesTheSavedLayoutsAndTheHiddenList)
{
    const QString home = testsupport::Home();
    // The last name has its extension in capitals: the reset has to find layouts in either case.
    for (const char* file : {"ATBSaveMDI.atb", "ATBSaveBOR.atb", "old.ATB"})
        testsupport::WriteFile(home + file, "layout");
    testsupport::WriteFile(home + "keep.txt", "other");
    toolbars::WriteHiddenToolsList({"ID_Help", "ID_Save"});
    // A value of another section, there to show that the reset removes the hidden list and not the
    // whole settings.
    toolbars::WriteUserInterfaceValue("Virazevu", "RecentFile1", "/d/a.dvz");
    // Changes the layout in memory, so that the return of the tool below proves the bands were
    // rebuilt.
    band("General").removeTool("ID_Open");
    toolbars::UpdateMenusForCurrentView(0);
    // Without this the check for visibility after the reset would prove nothing.
    ASSERT_FALSE(tool("ID_Help").visible());

    Customize dialog;
    dialog.SSCommand2->click();
    for (const char* file : {"ATBSaveMDI.atb", "ATBSaveBOR.atb", "old.ATB"})
        EXPECT_FALSE(QFile::exists(home + file)) << file;
    EXPECT_TRUE(QFile::exists(home + "keep.txt"));
    EXPECT_FALSE(QFile::exists(home + "MustKillATB.INF"));
    EXPECT_TRUE(toolbars::ReadHiddenToolsList().isEmpty());
    EXPECT_EQ(toolbars::ReadRecentFiles().value(0), "/d/a.dvz");
    EXPECT_TRUE(tool("ID_Help").visible());
    // The mark of a tool hidden by the user is cleared too, not just its visibility.
    EXPECT_EQ(tool("ID_Help").tagVariant().toInt(), 0);
    EXPECT_NE(band("General").indexOf("ID_Open"), -1); // the design's layout is back
    // The display options are in the settings again after the reset.
    EXPECT_EQ(toolbars::ReadUserInterfaceValue("PersonalizedMenu", "ShowToolTips"), "True");

    Restarted next;
    EXPECT_TRUE(next.model.tool("ID_Help")->visible());
}

TEST_F(Customization, ResetDeletesElevenLayoutFilesAtMost)
{
    // Thirteen files are two more than one reset deletes, so two must be left. Which two is not
    // checked.
    for (int n = 0; n < 13; ++n)
        testsupport::WriteFile(testsupport::Home() + QStringLiteral("L%1.atb").arg(n, 2, 10, QLatin1Char('0')), "x");
    Customize dialog;
    dialog.SSCommand2_Click();
    int left = 0;
    // exists() adds 1 for a file that is still there and 0 for one that is gone.
    for (int n = 0; n < 13; ++n)
        left += QFile::exists(testsupport::Home() + QStringLiteral("L%1.atb").arg(n, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(left, 2);
    EXPECT_FALSE(QFile::exists(testsupport::Home() + "MustKillATB.INF"));
}

TEST_F(Customization, CustomiseAsksTheApplicationPasswordAndLeadsToThePersonalizedMenus)
{
    QStringList shown;
    bool optionsWrittenFirst = false;
    // Takes the place of showing each dialog: it notes the class, then acts as the user would. In
    // the first dialog it presses the button that leads to the second, and it closes the second
    // unchanged, so no question comes up.
    const auto run = [&](QDialog& dialog) {
        shown << dialog.metaObject()->className();
        if (auto* customize = qobject_cast<Customize*>(&dialog)) {
            customize->SSCommand3->click();
        } else if (auto* menus = qobject_cast<PersoMenu*>(&dialog)) {
            // Looked up while the second dialog is open: the options of the first must be in the
            // settings by then.
            optionsWrittenFirst = !toolbars::ReadUserInterfaceValue("PersonalizedMenu", "LargeIcons").isEmpty();
            menus->Command1_Click(4);
        }
    };
    // The password is kept as a hash made without regard to case. That is why "  secret " is
    // accepted further down for "Secret"; the spaces around it do not count either.
    startup::G().ApplicationPassword = startup::HashPassword("Secret", startup::PasswordCase::Blind);

    // An empty entry ends the attempt without a message, while a wrong one brings up Text(4820).
    // Neither reaches a dialog, so the list of shown classes stays empty.
    testsupport::Ui().expectInput(startup::Text(737), "");
    toolbars::RunCustomization(nullptr, run);
    testsupport::Ui().expectInput(startup::Text(737), "wrong").expectBox(startup::Text(4820));
    toolbars::RunCustomization(nullptr, run);
    EXPECT_TRUE(shown.isEmpty());

    testsupport::Ui().expectInput(startup::Text(737), "  secret ");
    toolbars::RunCustomization(nullptr, run);
    // The class names carry their namespace, and their order shows that the second dialog follows
    // the first.
    EXPECT_EQ(shown, (QStringList{"toolbars::Customize", "toolbars::PersoMenu"}));
    EXPECT_TRUE(optionsWrittenFirst);
    EXPECT_FALSE(tool("ID_Cut").visible()); // shown while the dialog was open, view X hides it again

    // No password: the dialog at once; the control's own dialog never opens.
    startup::G().ApplicationPassword.clear();
    shown.clear();
    // No input is announced to the scripted ui here, so a question for the password would fail the
    // test.
    toolbars::RunCustomization(nullptr, [&](QDialog& dialog) {
        shown << dialog.metaObject()->className();
        dialog.reject();
    });
    EXPECT_EQ(shown, QStringList{"toolbars::Customize"});
}

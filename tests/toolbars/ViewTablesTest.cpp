// Each view's tool states against its table: the fixed lists from any earlier
// state, and the settings that follow the estimate's state.
#include "ToolbarFixture.h"

#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "toolbars/ViewTables.h"

#include <QSet>

#include <functional>
#include <optional>
#include <string_view>

using ViewTables = MainToolbarTest;
using toolbars::EstimateToolState;

namespace {

// Splits a table's space-separated ids. A null list counts as empty, so a table may leave lists
// out, and repeated spaces yield no empty ids.
QStringList Ids(const char* list)
{
    return list ? QString::fromUtf8(list).split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList();
}

// Each list of a table with the visible and enabled flags it gives.
struct ListRule {
    // A pointer to member, so that one loop can read the same list from the table of each view.
    const char* toolbars::ToolLists::*list;
    // An empty optional here or in enabled means that the list leaves that flag alone, and the
    // tests then do not check it.
    std::optional<bool> visible;
    std::optional<bool> enabled;
};
// The eight rows are the combinations of shown, hidden or untouched with enabled, disabled or
// untouched, less the one that would touch neither flag. A list added to ToolLists needs a row
// here, or the tests below pass over it.
const ListRule ListRules[] = {
    {&toolbars::ToolLists::shownEnabled, true, true},    {&toolbars::ToolLists::shownDisabled, true, false},
    {&toolbars::ToolLists::shown, true, std::nullopt},   {&toolbars::ToolLists::hiddenDisabled, false, false},
    {&toolbars::ToolLists::hiddenEnabled, false, true},  {&toolbars::ToolLists::hidden, false, std::nullopt},
    {&toolbars::ToolLists::enabled, std::nullopt, true}, {&toolbars::ToolLists::disabled, std::nullopt, false},
};

// The letters that have a table. X stands for no estimate being open, so the tests treat it apart
// from the others.
constexpr std::string_view Views = "XATBMNE";

} // namespace

TEST_F(ViewTables, ListsNameToolsOfTheDesignEachOnce)
{
    for (const char view : Views) {
        const toolbars::ViewTable* table = toolbars::ViewTableOf(QLatin1Char(view));
        // This one stops the test on failure, because the table is dereferenced just below.
        ASSERT_NE(table, nullptr) << view;
        // Starts empty for each view and is shared by all its lists: a tool may appear in several
        // views, but two lists of one view must not both name it, as they could ask for different
        // flags.
        QSet<QString> seen;
        for (const ListRule& rule : ListRules) {
            for (const QString& id : Ids(table->lists.*rule.list)) {
                EXPECT_NE(model.tool(id), nullptr) << view << " " << qPrintable(id);
                // Key is applied both when storing and when looking up, so two spellings that give
                // the same key count as one tool.
                EXPECT_FALSE(seen.contains(toolbar::Key(id))) << view << " twice: " << qPrintable(id);
                seen.insert(toolbar::Key(id));
            }
        }
        // Rows are checked only for ids that exist. They are not added to the seen set, since a
        // tool may be named by a list and by a row as well.
        for (const toolbars::ConditionalRow& row : table->rows)
            for (const QString& id : Ids(row.tools))
                EXPECT_NE(model.tool(id), nullptr) << view << " " << qPrintable(id);
    }
    // A letter without a table gives null, so a caller has to test the result before using it.
    EXPECT_EQ(toolbars::ViewTableOf(QLatin1Char('H')), nullptr);
}

TEST_F(ViewTables, EveryListedToolEndsAsItsListSaysFromAnyEarlierState)
{
    for (const char view : Views) {
        // X is the first letter in Views, so this test has not yet opened an estimate when its
        // turn comes. The other letters each replace the window in slot 0.
        if (view != 'X')
            OpenEstimate(0, QString(QLatin1Char(view)));
        const toolbars::ViewTable& table = *toolbars::ViewTableOf(QLatin1Char(view));
        // The rows of the view decide their tools by the estimate's state.
        QSet<QString> byRows;
        for (const toolbars::ConditionalRow& row : table.rows)
            for (const QString& id : Ids(row.tools))
                byRows.insert(toolbar::Key(id));
        // Both starting states are needed. If an update forgot to hide a tool, the pass that
        // starts with everything hidden would still succeed, and only the pass that starts with
        // everything shown would fail. The same holds the other way round and for the enabled
        // flag.
        for (const bool before : {true, false}) {
            for (toolbar::Tool* t : model.tools()) {
                t->setVisible(before);
                t->setEnabled(before);
            }
            toolbars::UpdateMenusForCurrentView(0);
            for (const ListRule& rule : ListRules) {
                for (const QString& id : Ids(table.lists.*rule.list)) {
                    // A tool that a row also names may rightly end up different from its list, so
                    // it is left to the test of the conditions below.
                    if (byRows.contains(toolbar::Key(id)))
                        continue;
                    const toolbar::Tool& t = *model.tool(id);
                    if (rule.visible) {
                        EXPECT_EQ(t.visible(), *rule.visible) << view << " " << qPrintable(id);
                    }
                    if (rule.enabled) {
                        EXPECT_EQ(t.enabled(), *rule.enabled) << view << " " << qPrintable(id);
                    }
                }
            }
        }
    }
}

namespace {

// One documented condition of a view and what a tool then shows.
struct RowCase {
    const char* view;
    // Runs on the newly opened window just before the update. It may also change the startup
    // globals, which the loop resets for each case.
    std::function<void(MainToolbarTest::EstimateWindow&)> setup;
    const char* tool;
    std::optional<bool> visible;
    std::optional<bool> enabled;
    // Pressed means state 1 and released state 0. As with the two flags above, an empty optional
    // leaves the property unchecked.
    std::optional<bool> down;
};

// Sets the flag on the window itself, whereas the progress-statement flag below belongs to the
// state that the window returns from ToolState.
void ReadOnly(MainToolbarTest::EstimateWindow& w)
{
    w.MyFileIsReadOnly = true;
}
void ProgressStatement(MainToolbarTest::EstimateWindow& w)
{
    w.state.ThisEstimateIsASituation = true;
}
// Leaves the new window with its default state. Cases that use it are often the counterpart of one
// that sets a condition, to show that the condition makes the difference.
void Ordinary(MainToolbarTest::EstimateWindow&) {}
// Selects a sheet of the environment workbook and sets the lock. Both count:
// ID_Protectiondescellules... is disabled on sheet 5 even when unlocked, is enabled on sheet 20
// when unlocked, and is disabled there once locked. ID_FindReplace is hidden on sheets 5 and 38
// but shown on 37.
void EnvironSheet(MainToolbarTest::EstimateWindow& w, int sheet, bool locked)
{
    sheet::Workbook& book = w.environment->workbook();
    // The sheets are added before one is selected, because the cases go up to sheet 38.
    book.insertSheets(2, 37);
    book.setCurrentSheet(sheet);
    // The lock is kept on the window, which answers IsThatSheetLocked with it; the workbook is not
    // changed.
    w.sheetLocked = locked;
}

// An empty optional, used in the cases for a property that is not checked.
const std::optional<bool> Any;

} // namespace

TEST_F(ViewTables, ToolsFollowTheEstimatesStateAsTheTablesSay)
{
    using W = MainToolbarTest::EstimateWindow;
    // Each case gives the view, the setup, the tool, then visible, enabled and down. Option words
    // are tested by bit: 0x800 in EnvirWord enables ID_Coefficientsbordereau in view A, while
    // 0x7ff, which has all the lower bits set but not that one, does not. The same 0x800 has no
    // such effect in view M, so a condition must be read together with its view.
    const RowCase cases[] = {
        // Read-only and progress-statement estimates.
        {"A", &ReadOnly, "ID_Save", Any, false, Any},
        {"A", &ReadOnly, "ID_SAVE_AS", Any, true, Any},
        {"A", &Ordinary, "ID_Save", Any, true, Any},
        {"A", &ProgressStatement, "ID_SAVE_AS", Any, false, Any},
        {"A", &ProgressStatement, "ID_TransformTracking", Any, false, Any},
        {"A", &ProgressStatement, "ID_FrozenArea", Any, false, Any},
        {"A", &ProgressStatement, "ID_TrackToTrack", Any, true, Any},
        {"A", &ProgressStatement, "ID_TransformEstimate", Any, true, Any},
        {"A", &ProgressStatement, "ID_Situation", true, Any, Any},
        {"A", &ProgressStatement, "ID_Reach100", true, Any, Any},
        {"A", &Ordinary, "ID_Situation", false, Any, Any},
        {"A", &Ordinary, "ID_TrackToTrack", Any, false, Any},
        {"A", &Ordinary, "ID_TransformTracking", Any, true, Any},
        {"B", &ReadOnly, "ID_Save", Any, false, Any},
        {"B", &ReadOnly, "ID_SAVE_AS", Any, true, Any},
        {"B", &ProgressStatement, "ID_SAVE_AS", Any, false, Any},
        {"B", &ProgressStatement, "ID_Reach100", true, Any, Any},
        {"M", &ReadOnly, "ID_Save", Any, false, Any},
        {"M", &ProgressStatement, "ID_FrozenArea", Any, false, Any},
        {"M", &ProgressStatement, "ID_TransformEstimate", Any, true, Any},
        {"N", &ReadOnly, "ID_Save", Any, false, Any},
        {"N", &ReadOnly, "ID_SAVE_AS", Any, true, Any},
        {"N", &ProgressStatement, "ID_SAVE_AS", Any, false, Any},
        {"N", &ProgressStatement, "ID_Situation", true, Any, Any},
        {"E", &ReadOnly, "ID_Save", Any, false, Any},
        {"E", &ProgressStatement, "ID_TransformTracking", Any, false, Any},
        {"E", &ProgressStatement, "ID_TrackToTrack", Any, true, Any},
        {"E", &Ordinary, "ID_SAVE_AS", Any, true, Any},
        {"T", &Ordinary, "ID_Save", Any, false, Any},
        {"T", &Ordinary, "ID_SAVE_AS", Any, false, Any},
        {"T", &ProgressStatement, "ID_Situation", true, Any, Any},
        {"T", &Ordinary, "ID_Reorganiser", Any, false, Any},
        {"T", &Ordinary, "ID_Bordereau", Any, true, Any},
        {"T", &Ordinary, "ID_Detruireposte", true, true, Any},
        {"T", &Ordinary, "ID_Nouveauposte", true, true, Any},
        {"T", &Ordinary, "ID_Font", false, true, Any},
        // The progress flag, the hand-made management record, the option words.
        {"A", [](W& w) { w.state.DoNotRecordToManagement = true; }, "ID_RemoveFlagProgress", Any, true, Any},
        {"A", &Ordinary, "ID_RemoveFlagProgress", Any, false, Any},
        {"T", [](W& w) { w.state.DoNotRecordToManagement = true; }, "ID_RemoveFlagProgress", Any, true, Any},
        {"A", [](W&) { startup::G().RecordToManagementOnSave = true; }, "ID_RecordManage", true, Any, Any},
        {"B", [](W&) { startup::G().RecordToManagementOnSave = true; }, "ID_RecordManage", true, Any, Any},
        {"B",
         [](W&) {
             startup::G().RecordToManagementOnSave = true;
             // With RecordToManagementOnSave alone the case above shows the tool in view B; mode 2
             // hides it again.
             startup::G().DefaultManagementRecordMode = 2;
         },
         "ID_RecordManage", false, Any, Any},
        {"A", &Ordinary, "ID_RecordManage", false, Any, Any},
        {"A", [](W& w) { w.state.FourthEnvirWord = 0x1000; }, "ID_Hat", true, true, Any},
        {"E", [](W& w) { w.state.FourthEnvirWord = 0x1000; }, "ID_Hat", true, true, Any},
        {"M", [](W& w) { w.state.FourthEnvirWord = 0x1000; }, "ID_Hat", true, true, Any},
        {"M", &Ordinary, "ID_Hat", false, false, Any},
        {"A", [](W& w) { w.state.EnvirWord = 0x800; }, "ID_Coefficientsbordereau", Any, true, Any},
        {"A", [](W& w) { w.state.EnvirWord = 0x7ff; }, "ID_Coefficientsbordereau", Any, false, Any},
        {"B", [](W& w) { w.state.EnvirWord = 0x800; }, "ID_Coefficientsbordereau", Any, true, Any},
        {"M", [](W& w) { w.state.EnvirWord = 0x800; }, "ID_Coefficientsbordereau", Any, false, Any},
        {"A", &Ordinary, "ID_Mode", true, false, Any},
        {"B", &Ordinary, "ID_Mode", true, false, Any},
        // The main sheet: grid, row heights, frozen panes.
        {"A", [](W& w) { w.book->sheet().setShowGrid(false); }, "ID_Afficherlagrille", true, Any, false},
        {"A", &Ordinary, "ID_Afficherlagrille", true, Any, true},
        {"B", [](W& w) { w.state.SetRowManual = true; }, "ID_Hauteur...", true, true, Any},
        {"B", &Ordinary, "ID_Hauteur...", true, false, Any},
        {"B", [](W& w) { w.state.SetRowManual = true; }, "ID_Ajustementmanuel", false, Any, Any},
        {"B", [](W& w) { w.state.SetRowManual = true; }, "ID_Ajustementautomatique", true, Any, Any},
        {"B", &Ordinary, "ID_Ajustementmanuel", true, Any, Any},
        {"B", &Ordinary, "ID_Ajustementautomatique", false, Any, Any},
        {"B", [](W& w) { w.book->sheet().setFrozen(0, 2); }, "ID_Libererlesvolets", true, Any, Any},
        {"B", [](W& w) { w.book->sheet().setFrozen(0, 2); }, "ID_Figerlesvolets", false, Any, Any},
        {"B", &Ordinary, "ID_Figerlesvolets", true, Any, Any},
        {"B", &Ordinary, "ID_Calcul", true, true, Any},
        {"B", &Ordinary, "ID_Definirunnom", Any, true, Any},
        {"A", &Ordinary, "ID_Definirunnom", Any, true, Any},
        {"B", &Ordinary, "ID_Chart", false, true, Any},
        // The minute sheet.
        {"M", &Ordinary, "ID_IncrementGroup", false, Any, Any},
        {"M", [](W& w) { w.state.Minute.SHAREDColGroupStructure = 4; }, "ID_DecrementGroup", true, Any, Any},
        {"M", [](W& w) { w.state.Minute.HideNonQtyRows = true; }, "ID_HideNonQtyRows", true, Any, true},
        {"M", [](W& w) { w.state.Minute.HideNonQtyRows = true; }, "ID_HiddenRows", true, Any, Any},
        {"M", &Ordinary, "ID_HideNonQtyRows", true, Any, false},
        {"M", &Ordinary, "ID_HiddenRows", false, Any, Any},
        {"M", [](W&) { startup::G().Server1Address = " WWW.Zeraderu.COM "; }, "ID_Catalog", true, Any, Any},
        {"M", [](W&) { startup::G().Server1Address = "www.example.org"; }, "ID_Catalog", false, Any, Any},
        {"N", [](W&) { startup::G().Server1Address = "zeraderu.com"; }, "ID_Catalog", true, Any, Any},
        {"M", [](W& w) { w.state.ShowMinGrid = true; }, "ID_Afficherlagrille", true, Any, true},
        {"M", [](W& w) { w.state.Minute.FreezedCol = 2; }, "ID_Libererlesvolets", true, Any, Any},
        {"M", [](W& w) { w.state.Minute.FreezedCol = 2; }, "ID_Figerlesvolets", false, Any, Any},
        {"M", [](W& w) { w.state.Minute.DisplayFullBord = true; }, "ID_PremiereLigne", true, Any, true},
        {"M", [](W& w) { w.state.Minute.ThereAreRowInColsShown = true; }, "ID_Recopierverslebas", Any, false, Any},
        {"M", [](W& w) { w.state.Minute.ThereAreRowInColsShown = true; }, "ID_Reportersurtoutledevis", true, false,
         Any},
        {"M", &Ordinary, "ID_Reportersurtoutledevis", true, true, Any},
        {"M", [](W& w) { w.state.TheRowsAreShownGrouped = true; }, "ID_Masquerledetaildesgroupes", true, Any, true},
        {"M", &Ordinary, "ID_Construireunebasemarche", true, false, Any},
        {"M", &Ordinary, "ID_Calcul", true, true, Any},
        {"M", &Ordinary, "ID_Format", false, false, Any},
        {"M", &Ordinary, "ID_Font", false, true, Any},
        {"M", &Ordinary, "ID_MarquageauStabilo", true, true, Any},
        // The nomenclature.
        {"N", [](W& w) { w.state.Nomenclature.NomShowGrid = true; }, "ID_Afficherlagrille", true, Any, true},
        {"N", [](W& w) { w.state.Nomenclature.NomRowMode = true; }, "ID_ModeLigne", true, Any, true},
        {"N", [](W& w) { w.state.Nomenclature.NomRowMode = true; }, "ID_GroupedStatus", true, false, Any},
        {"N", &Ordinary, "ID_GroupedStatus", true, true, Any},
        {"N",
         [](W& w) {
             w.state.FourthEnvirWord = 0x1000;
             // Both settings are needed: the next case sets this flag without the 0x1000 bit, and
             // the tool is then hidden and not pressed.
             w.state.Nomenclature.NomTakeEnvirIntoAccount = true;
         },
         "ID_TakeEnvirIntoAccount", true, Any, true},
        {"N", [](W& w) { w.state.Nomenclature.NomTakeEnvirIntoAccount = true; }, "ID_TakeEnvirIntoAccount", false,
         Any, false},
        // The environment workbook: its sheet, its lock, the price mode.
        {"E", [](W& w) { EnvironSheet(w, 5, false); }, "ID_SpreadsheetGrid", false, Any, Any},
        {"E", [](W& w) { EnvironSheet(w, 5, false); }, "ID_FindReplace", false, Any, Any},
        {"E", [](W& w) { EnvironSheet(w, 5, false); }, "ID_Protectiondescellules...", true, false, Any},
        {"E", [](W& w) { EnvironSheet(w, 5, false); }, "ID_Iteration", true, true, Any},
        {"E", [](W& w) { EnvironSheet(w, 5, false); }, "ID_Bordure", true, true, Any},
        {"E", [](W& w) { EnvironSheet(w, 5, true); }, "ID_Bordure", true, false, Any},
        {"E", [](W& w) { EnvironSheet(w, 20, false); }, "ID_Protectiondescellules...", true, true, Any},
        {"E", [](W& w) { EnvironSheet(w, 20, true); }, "ID_Protectiondescellules...", true, false, Any},
        {"E", [](W& w) { EnvironSheet(w, 20, true); }, "ID_Iteration", true, false, Any},
        {"E", [](W& w) { EnvironSheet(w, 20, true); }, "ID_Bold", true, false, Any},
        {"E", [](W& w) { EnvironSheet(w, 20, true); }, "ID_Font", true, false, Any},
        {"E", [](W& w) { EnvironSheet(w, 20, true); }, "ID_SpreadsheetGrid", true, false, Any},
        {"E", [](W& w) { EnvironSheet(w, 37, true); }, "ID_FindReplace", true, false, Any},
        {"E", [](W& w) { EnvironSheet(w, 37, true); }, "ID_OPTSafety", Any, true, Any},
        {"E", [](W& w) { EnvironSheet(w, 38, false); }, "ID_FindReplace", false, true, Any},
        {"E", [](W& w) { EnvironSheet(w, 2, false); }, "ID_Bold", true, true, Any},
        {"E",
         [](W& w) {
             w.state.PVMode = 2;
             // Either condition alone is not enough: the two cases that follow set only the mode
             // or only this flag, and the tool stays hidden.
             w.state.CoeffsAreAutoSet = true;
         },
         "ID_FreezeCalculatedCoefficients", true, Any, Any},
        {"E", [](W& w) { w.state.PVMode = 2; }, "ID_FreezeCalculatedCoefficients", false, Any, Any},
        {"E", [](W& w) { w.state.CoeffsAreAutoSet = true; }, "ID_FreezeCalculatedCoefficients", false, Any, Any},
        {"E", [](W& w) { w.state.ModeChangeIsLocked = true; }, "ID_Mode", true, false, Any},
        {"E", &Ordinary, "ID_Mode", true, true, Any},
        {"E", [](W& w) { w.state.Minute.DisplayFullBord = true; }, "ID_PremiereLigne", false, Any, true},
        {"E", [](W& w) { w.state.Minute.ThereAreRowInColsShown = true; }, "ID_Recopierverslebas", Any, false, Any},
        {"E", [](W& w) { w.state.Minute.ThereAreRowInColsShown = true; }, "ID_Reportersurtoutledevis", false, false,
         Any},
    };
    for (const RowCase& c : cases) {
        // These three values are globals that some setups change. Without the reset, a case that
        // turns on recording or sets a server address would also alter the ID_RecordManage or
        // ID_Catalog result of later cases.
        startup::G().RecordToManagementOnSave = false;
        startup::G().DefaultManagementRecordMode = 0;
        startup::G().Server1Address.clear();
        // The model is shared by all the cases, so a tool pressed by an earlier one is released
        // here. A state of 1 after the update then comes from this case.
        for (toolbar::Tool* t : model.tools())
            t->setState(0);
        // Deletes the window of the case before and puts a new one in slot 0, so changes to the
        // window's state do not carry over.
        EstimateWindow& window = OpenEstimate(0, QString::fromUtf8(c.view));
        // Must come after the window is opened and before the update, which reads the state the
        // setup leaves.
        c.setup(window);
        toolbars::UpdateMenusForCurrentView(0);
        const toolbar::Tool& t = tool(c.tool);
        const std::string where = std::string(c.view) + " " + c.tool;
        if (c.visible) {
            EXPECT_EQ(t.visible(), *c.visible) << where << " visible";
        }
        if (c.enabled) {
            EXPECT_EQ(t.enabled(), *c.enabled) << where << " enabled";
        }
        if (c.down) {
            EXPECT_EQ(t.state(), *c.down ? 1 : 0) << where << " down";
        }
    }
}

// The Marqueurs and WordControl toolbars depend on a pressed tool as well as on the view, while
// General and Poste depend at most on the view.
TEST_F(ViewTables, ToolbarsFollowTheirToolsByView)
{
    struct Case {
        const char* view;
        bool highlighterDown;
        bool wordDown;
        bool markers;
        bool word;
    };
    // A pressed tool is not enough by itself. In T both tools are down, yet only the Word toolbar
    // shows; in X neither does. The markers toolbar is expected in A and B only, the Word toolbar
    // in the estimate views tried with its tool down. M is tried with both tools up.
    const Case cases[] = {
        {"A", true, false, true, false},   {"A", false, true, false, true}, {"B", true, true, true, true},
        {"M", false, false, false, false}, {"T", true, true, false, true},  {"N", true, false, false, false},
        {"N", false, true, false, true},   {"E", true, true, false, true},  {"X", true, true, false, false},
    };
    // X opens no window but clears the in-use flag of slot 0. It is the last case, so the slot
    // already exists by then, and the window left in it is deleted by TearDown.
    for (const Case& c : cases) {
        if (QLatin1String(c.view) != QLatin1String("X"))
            OpenEstimate(0, QString::fromUtf8(c.view));
        else
            startup::G().Estimates.EstimateSlotInUse[0] = false;
        // Both pressed states are set before the update, because it decides from them whether the
        // two toolbars show.
        tool("ID_MarquageauStabilo").setState(c.highlighterDown ? 1 : 0);
        tool("ID_SpecMsWord").setState(c.wordDown ? 1 : 0);
        for (const char* name : {"Marqueurs", "WordControl", "General", "Poste"})
            band(name).setAllowHiding(true);
        // Hiding was allowed on the four toolbars just before, so finding it forbidden afterwards
        // shows that the update itself turns it off, in X too.
        toolbars::UpdateMenusForCurrentView(0);
        EXPECT_EQ(band("Marqueurs").visible(), c.markers) << c.view;
        EXPECT_EQ(band("WordControl").visible(), c.word) << c.view;
        EXPECT_TRUE(band("General").visible()) << c.view;
        // The one toolbar here that depends only on whether an estimate is open.
        EXPECT_EQ(band("Poste").visible(), QLatin1String(c.view) != QLatin1String("X")) << c.view;
        for (const char* name : {"Marqueurs", "WordControl", "General", "Poste"})
            EXPECT_FALSE(band(name).allowHiding()) << c.view << " " << name;
        // The tables set no pressed state of these tools.
        EXPECT_EQ(tool("ID_MarquageauStabilo").state(), c.highlighterDown ? 1 : 0) << c.view;
    }
}

TEST_F(ViewTables, ToolsWithoutACommandStayDisabledWhateverTheTableAsks)
{
    // The callback refuses a single id, so the tools checked afterwards show that a refusal does
    // not spread to others.
    toolbars::SetCommandAvailability([](const QString& id) { return id != QLatin1String("ID_Save"); });
    OpenEstimate(0, "B");
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(tool("ID_Save").enabled()); // the table enables it for a writable estimate
    // Enabled by the same table and accepted by the callback, so the disabled ID_Save above is due
    // to the refusal and not to the view.
    EXPECT_TRUE(tool("ID_SAVE_AS").enabled());
    EXPECT_TRUE(tool("ID_EditionBDR").enabled()); // menus are no commands
    // The callback is not tied to the fixture's model and TearDown does not remove it. Left in
    // place, it would keep ID_Save disabled in tests that run later in the same process.
    toolbars::SetCommandAvailability(nullptr);
}

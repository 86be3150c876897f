// The tool procedures the view tables share and the nomenclature view's own
// settings, through the refresh of the view as the program runs them.
#include "ToolbarFixture.h"

#include "nomenclature/Globals.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "toolbars/UserInterfaceSettings.h"

#include <QDate>
#include <QLocale>

using ToolProcedures = MainToolbarTest;

namespace {

// The forty tools that follow the environment sheet's lock.
const char* const LockedSheetTools[] = {"ID_Definirunnom",
                                        "ID_Detruire",
                                        "ID_Format",
                                        "ID_Inserer",
                                        "ID_Font",
                                        "ID_Size",
                                        "ID_Bold",
                                        "ID_Italic",
                                        "ID_Underline",
                                        "ID_AlignLeft",
                                        "ID_Center",
                                        "ID_AlignRight",
                                        "ID_Fusionneretcentrer",
                                        "ID_Currency",
                                        "ID_Percent",
                                        "ID_Virgule",
                                        "ID_Date",
                                        "ID_Bordure",
                                        "ID_Remplissage",
                                        "ID_Couleurdecaracteres",
                                        "ID_FormatNombre",
                                        "ID_Alignement",
                                        "ID_Police",
                                        "ID_Chart",
                                        "ID_InsertCheckBox",
                                        "ID_InsertListBox",
                                        "ID_InsererCLC",
                                        "ID_InsertPageBreak",
                                        "ID_RemovePageBreak",
                                        "ID_KillCLC",
                                        "ID_EffacerToutENV",
                                        "ID_SpreadsheetGrid",
                                        "ID_FindReplace",
                                        "ID_Iteration",
                                        "ID_Zoned'impression",
                                        "ID_Miseenpage",
                                        "ID_ImportEnviron",
                                        "ID_Chargerfeuillecomplete",
                                        "ID_Collerunnom...",
                                        "ID_WriteVar"};
// These nine page tools are expected enabled on every sheet, locked or not, so the lock must not
// reach them.
const char* const OptionPageTools[] = {"ID_OPTSafety", "ID_OPTColors", "ID_OPTCalcs",  "ID_OPTRound",  "ID_OPTTree",
                                       "ID_OPTEnv",    "ID_OPTData",   "ID_OPTMethod", "ID_OPTUpgrade"};

} // namespace

// Calls the shared lock procedure directly instead of going through a refresh. Before each case
// every tool is set to the opposite of the expected state, so a tool the procedure fails to touch
// shows up as a failure.
TEST_F(ToolProcedures, FormatToolsFollowTheLockOfTheCurrentEnvironmentSheet)
{
    // testLock is the argument of the procedure and sheetLocked the state of the window. The tools
    // are expected disabled when both are true and enabled otherwise.
    struct Case {
        int sheet;
        bool testLock;
        bool sheetLocked;
        bool enabled;
        bool protectionSet; // the protection tool is touched on sheets 1, 2, 20..37 only
    };
    // Sheets 19, 20, 37 and 38 sit on both sides of the range in which the protection tool is set.
    // The last three rows drop one of the two lock conditions at a time: on sheet 20 a locked
    // sheet with testLock false still leaves the tools enabled, and so does an unlocked sheet with
    // testLock true.
    const Case cases[] = {
        {1, true, true, false, true},  {2, true, true, false, true},  {19, true, true, false, false},
        {20, true, true, false, true}, {37, true, true, false, true}, {38, true, true, false, false},
        {20, false, true, true, true}, {5, false, true, true, false}, {20, true, false, true, true},
    };
    EstimateWindow& window = OpenEstimate(0, "B");
    // The cases select sheets up to 38, so the sheets must be added before the loop calls
    // setCurrentSheet.
    window.environment->workbook().insertSheets(2, 37);
    for (const Case& c : cases) {
        window.environment->workbook().setCurrentSheet(c.sheet);
        window.sheetLocked = c.sheetLocked;
        // This covers the tools that must stay untouched as well: they have to keep this opposite
        // value, which the checks of the protection tool and of ID_Zoom rely on.
        for (toolbar::Tool* t : model.tools())
            t->setEnabled(!c.enabled);
        // The procedure must hand the redraw flag back as it found it, whether on or off. The
        // second pass runs on tools already set, so it also shows that repeating the call changes
        // nothing.
        for (const bool redraw : {true, false}) {
            model.setRedraw(redraw);
            toolbars::UpdateFormatToolsForSheetLock(c.testLock);
            EXPECT_EQ(model.redraw(), redraw);
        }
        for (const char* id : LockedSheetTools)
            EXPECT_EQ(tool(id).enabled(), c.enabled) << c.sheet << " " << id;
        for (const char* id : OptionPageTools)
            EXPECT_TRUE(tool(id).enabled()) << c.sheet << " " << id;
        // Where the protection tool is not touched, it keeps the value set before the call. On
        // sheet 19 with the lock tested and on, the tools expect false, so this one was set to
        // true and must still be true.
        EXPECT_EQ(tool("ID_Protectiondescellules...").enabled(), c.protectionSet ? c.enabled : !c.enabled) << c.sheet;
        EXPECT_FALSE(tool("ID_Zoom").enabled() == c.enabled) << "not one of them";
    }
}

// PVMode and CoeffsAreAutoSet together decide which sum tools show and which text the third combo
// item has. The refresh runs in view A for the table of cases, then in B, M and E for a tool the
// user hid, and last in N, which leaves the sum tools alone.
TEST_F(ToolProcedures, SumToolsAndModeComboFollowThePriceMode)
{
    toolbar::Tool& mode = tool("ID_Mode");
    // The third item starts with text 1612; the refresh is expected to put 1612 or 1613 there
    // according to the case.
    for (const int text : {2433, 2429, 1612})
        mode.addItem(startup::Text(text));
    struct Case {
        qint16 pvMode;
        bool automatic;
        bool cost, selling, both;
        int item2;
    };
    // The combined tool replaces the two separate ones for mode 2 without automatic coefficients.
    // Mode 2 with automatic coefficients is the pair that gives text 1612. The last row repeats
    // the first, so the item has to change back from 1613 and not just keep its first text.
    const Case cases[] = {
        {2, true, true, true, false, 1612},  {2, false, false, false, true, 1613}, {0, true, true, true, false, 1613},
        {1, false, true, true, false, 1613}, {2, true, true, true, false, 1612},
    };
    EstimateWindow& window = OpenEstimate(0, "A");
    for (const Case& c : cases) {
        window.state.PVMode = c.pvMode;
        window.state.CoeffsAreAutoSet = c.automatic;
        // Starts the combo away from the expected item: 2 - 2 gives 0 for mode 2, and 2 - 0 gives
        // 2 for mode 0. Mode 1 gives 1, which is already the right item.
        mode.setListIndex(2 - c.pvMode);
        toolbars::UpdateMenusForCurrentView(0);
        EXPECT_EQ(tool("ID_SommePR").visible(), c.cost) << c.pvMode << c.automatic;
        EXPECT_EQ(tool("ID_SommePV").visible(), c.selling) << c.pvMode << c.automatic;
        EXPECT_EQ(tool("ID_SommePRPV").visible(), c.both) << c.pvMode << c.automatic;
        // The text must be replaced in place. A refresh that appended an item would leave four,
        // and a missing item would make the read of index 2 below meaningless, hence the
        // assertion.
        ASSERT_EQ(mode.itemCount(), 3);
        EXPECT_EQ(mode.item(2), startup::Text(c.item2));
        EXPECT_EQ(mode.listIndex(), c.pvMode);
        EXPECT_TRUE(mode.visible());
        EXPECT_FALSE(mode.enabled()); // view A shows the combo disabled
    }
    // A sum tool the user hid stays hidden, though enabled.
    toolbars::WriteUserInterfaceValue("NoVisibleMenu", "NoVisibleItem1", "ID_SommePV");
    // With the automatic flag still set by the last case, this is the combination of the third
    // row, which showed ID_SommePV. What hides it in the loop below is therefore the user's list
    // and not the price mode.
    window.state.PVMode = 0;
    for (const char* view : {"B", "M", "E"}) {
        window.TheWhereAmIString = view;
        toolbars::UpdateMenusForCurrentView(0);
        EXPECT_FALSE(tool("ID_SommePV").visible()) << view;
        EXPECT_TRUE(tool("ID_SommePV").enabled()) << view;
        EXPECT_TRUE(tool("ID_SommePR").visible()) << view;
    }
    // The nomenclature view leaves them as the view before left them.
    window.TheWhereAmIString = "N";
    // Mode 0 hides this tool in the third row above, so if it is still visible after the refresh,
    // view N did not apply the price mode to it.
    tool("ID_SommePRPV").setVisible(true);
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_TRUE(tool("ID_SommePRPV").visible());
    EXPECT_FALSE(mode.visible());
}

// Bit n - 1 of MacroToolbarMask stands for macro n. Mask 5 has bits 0 and 2 set and shows macros 1
// and 3; 512 is bit 9 and shows the tenth.
TEST_F(ToolProcedures, MacroToolsFollowTheMaskInTheViewsThatOfferThem)
{
    struct Case {
        const char* view;
        int mask;
        const char* shown; // digits of the macros shown, "0" for the tenth
    };
    // Mask 1024 is bit 10, one past the last macro, and must show nothing; 1024 + 2 must still
    // show macro 2. Views T and X expect no macro even with all ten bits set.
    const Case cases[] = {
        {"A", 0, ""},    {"B", 5, "13"},       {"M", 1023, "1234567890"}, {"N", 512, "0"},
        {"E", 1024, ""}, {"A", 1024 + 2, "2"}, {"T", 1023, ""},           {"X", 1023, ""},
    };
    for (const Case& c : cases) {
        startup::G().MacroToolbarMask = c.mask;
        // X is not a letter given to a window: it is the state with no estimate open, reached by
        // marking slot 0 as free. It is the last row, so no later case depends on the slot.
        if (QLatin1String(c.view) == QLatin1String("X"))
            startup::G().Estimates.EstimateSlotInUse[0] = false;
        else
            OpenEstimate(0, c.view);
        toolbars::UpdateMenusForCurrentView(0);
        for (int n = 1; n <= 10; ++n) {
            const QString id = QStringLiteral("ID_Macro%1").arg(n);
            // n % 10 turns 10 into 0, so each macro matches a single digit in the shown string.
            // Visibility is checked in both directions for all ten tools, and bits that should
            // have no effect are caught too.
            EXPECT_EQ(model.tool(id)->visible(), QString::fromUtf8(c.shown).contains(QChar(u'0' + n % 10)))
                << c.view << " " << c.mask << " " << qPrintable(id);
        }
    }
}

// One window is taken through the views while its context text and date change, so each step also
// starts from the label left by the step before.
TEST_F(ToolProcedures, DiscountContextLabelShowsTheContextAndItsDate)
{
    toolbar::Tool& label = tool("ID_ContextLabel");
    EstimateWindow& window = OpenEstimate(0, "A");
    // The expected text uses the same system locale and short format as the label, so the test
    // does not depend on the regional settings of the machine.
    const QString date = QLocale::system().toString(QDate(2024, 3, 5), QLocale::ShortFormat);
    window.state.StringDiscountContext = "NORD EST";
    // ContextDate counts days from 30 December 1899, so 5 March 2024 is stored as 45356. The value
    // 0 used further down means that no date is fixed.
    window.state.ContextDate = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5));
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_TRUE(label.visible());
    // The stored "NORD EST" is shown with a capital at the start of each word and the rest in
    // lower case.
    EXPECT_EQ(label.caption(), "Nord Est (" + date + ")");

    // Without a fixed date: the date of the refresh.
    window.state.ContextDate = 0;
    window.TheWhereAmIString = "N";
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_EQ(label.caption(),
              "Nord Est (" + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat) + ")");

    // No context: hidden, its old text left behind.
    window.state.StringDiscountContext.clear();
    // View B shows the label when there is a context, so the empty text is the reason it is hidden
    // here.
    window.TheWhereAmIString = "B";
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(label.visible());
    EXPECT_TRUE(label.caption().startsWith("Nord Est ("));

    // Views T and E hide it whatever the context.
    window.state.StringDiscountContext = "SUD";
    for (const char* view : {"T", "E"}) {
        window.TheWhereAmIString = view;
        toolbars::UpdateMenusForCurrentView(0);
        EXPECT_FALSE(label.visible()) << view;
    }
    // The context is still "SUD", so the label has to come back: T and E hide it without clearing
    // anything.
    window.TheWhereAmIString = "M";
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_TRUE(label.visible());
}

// The tool shows when a column of the view has the progress caption and a position above 0, in a
// view that offers it. Each case fills one column and leaves the others empty.
TEST_F(ToolProcedures, NextProgressStatementToolNeedsAPlacedProgressColumn)
{
    struct Case {
        const char* view;
        int column;
        qint16 position;
        QString caption;
        bool shown;
    };
    const QString progress = startup::Text(7461);
    // The B row shows that letter case and surrounding blanks are ignored in the caption, while
    // the added "x" shows that the rest must match in full. Position 0 in the M row means the
    // column is not placed. The E, N and T rows have the exact caption and a position above 0, yet
    // expect the tool hidden.
    const Case cases[] = {
        {"A", 95, 4, progress, true},        {"B", 36, 1, "  " + progress.toLower() + " ", true},
        {"M", 40, 0, progress, false},       {"E", 35, 3, progress, false},
        {"A", 50, 2, progress + "x", false}, {"N", 40, 2, progress, false},
        {"T", 40, 2, progress, false},
    };
    for (const Case& c : cases) {
        OpenEstimate(0, c.view);
        auto& columns = startup::G().Estimates.ViewColumnDefs[0];
        // Clears the definitions of the whole view. Otherwise the matching column of an earlier
        // row, such as 95, would still be there and could show the tool in a later one.
        columns = {};
        columns[std::size_t(c.column)].ShownFieldName = c.caption;
        columns[std::size_t(c.column)].PositionOfField = c.position;
        // Starts from the opposite state, so the refresh has to set the tool in both directions.
        tool("ID_BoutonSituationSuivante").setVisible(!c.shown);
        toolbars::UpdateMenusForCurrentView(0);
        EXPECT_EQ(tool("ID_BoutonSituationSuivante").visible(), c.shown) << c.view << " " << c.column;
    }
}

// A refresh in view N first corrects the settings held by the window and then selects the combo
// items from them. Keys are looked up by name in the combo lists, while the display and grouping
// settings serve as item positions.
TEST_F(ToolProcedures, NomenclatureViewCorrectsItsSettingsAndSelectsItsCombos)
{
    nomenclature::ResetGlobals();
    nomenclature::Globals& names = nomenclature::G();
    // The second table is shifted by one place: entry 0 is text 1162 and entry n has the name n -
    // 1. A second key of 2 therefore means "Clé 1", which the combo below does not offer, and item
    // 0 is selected.
    for (int n = 0; n < nomenclature::SortKeyNameCount; ++n) {
        names.SortKeyNames1[std::size_t(n)] = QStringLiteral("Clé %1").arg(n);
        names.SortKeyNames2[std::size_t(n)] = n == 0 ? startup::Text(1162) : QStringLiteral("Clé %1").arg(n - 1);
    }
    toolbar::Tool& keyOne = tool("ID_KeyOne");
    toolbar::Tool& keyTwo = tool("ID_KeyTwo");
    // The list is shorter than the name table on purpose, so a key and its item differ: key 3 is
    // item 1. Key 5 has no item of its own and falls to the item of text 6452, added last at index
    // 3.
    for (const char* item : {"Clé 0", "Clé 3", "Clé 66"})
        keyOne.addItem(QString::fromUtf8(item));
    keyOne.addItem(startup::Text(6452));
    keyTwo.addItem(startup::Text(1162));
    keyTwo.addItem("Clé 66");
    toolbar::Tool& display = tool("ID_DisplayWhat");
    // Twelve items take display values 0 to 11 as they are, 7 selecting item 7. A value of 12 has
    // no item and selects item 0.
    for (const int text : {8155, 8156, 8157, 8158, 8159, 8160, 8146, 8148, 8149, 8150, 8151, 8152})
        display.addItem(startup::Text(text));
    toolbar::Tool& grouping = tool("ID_GroupedStatus");
    for (const int text : {4498, 3063, 6340})
        grouping.addItem(startup::Text(text));
    toolbar::Tool& colour = tool("ID_ColorInNoms");
    // The position of each colour matters: "R" is expected at item 6 and "Y" at item 1. Text that
    // is not an exact code, such as "r" or "YY", selects item 0.
    for (const int text : {6341, 3651, 6708, 1270, 5886, 5149, 4630})
        colour.addItem(startup::Text(text));

    // settings go in, corrected holds what the window must contain after the refresh, and the five
    // numbers are the expected combo indexes. fourthWord has the option that lets the environment
    // flag stand: with 0x1000 the flag stays true, with 0 it is cleared.
    struct Case {
        toolbars::NomenclatureSettings settings;
        qint16 fourthWord;
        toolbars::NomenclatureSettings corrected;
        int keyOneItem, keyTwoItem, displayItem, groupingItem, colourItem;
    };
    using S = toolbars::NomenclatureSettings;
    const Case cases[] = {
        // Keys in range and found; environment flag with its option; grouping without row mode.
        {S{3, 67, true, 7, false, 2, "R", false}, 0x1000, S{3, 67, true, 7, false, 2, "R", false}, 1, 1, 7, 2, 6},
        // Key one 67 out of range, key two 67 in range but not offered; "r" is no colour.
        {S{67, 67, false, 12, false, 1, "r", false}, 0, S{0, 67, false, 12, false, 1, "r", false}, 0, 1, 0, 1, 0},
        // Negative keys; environment flag without its option; row mode drops the grouping.
        {S{-1, -1, true, 0, true, 2, "YY", false}, 0, S{0, 0, false, 0, true, 0, "YY", false}, 0, 0, 0, 0, 0},
        // A first key no longer offered: the item of text 6452; display 11.
        {S{5, 2, false, 11, false, 0, "Y", false}, 0, S{5, 2, false, 11, false, 0, "Y", false}, 3, 0, 11, 0, 1},
    };
    EstimateWindow& window = OpenEstimate(0, "N");
    for (const Case& c : cases) {
        window.state.Nomenclature = c.settings;
        window.state.FourthEnvirWord = c.fourthWord;
        toolbars::UpdateMenusForCurrentView(0);
        // The correction is made in the window's own settings, so the checks read them back from
        // there and not from the case.
        const S& now = window.state.Nomenclature;
        EXPECT_EQ(now.TheKeyOne, c.corrected.TheKeyOne);
        EXPECT_EQ(now.TheKeyTwo, c.corrected.TheKeyTwo);
        EXPECT_EQ(now.NomTakeEnvirIntoAccount, c.corrected.NomTakeEnvirIntoAccount);
        EXPECT_EQ(now.NomGroupTheRows, c.corrected.NomGroupTheRows);
        EXPECT_EQ(keyOne.listIndex(), c.keyOneItem) << c.settings.TheKeyOne;
        EXPECT_EQ(keyTwo.listIndex(), c.keyTwoItem) << c.settings.TheKeyTwo;
        EXPECT_EQ(display.listIndex(), c.displayItem) << c.settings.DisplayWhatInNoms;
        EXPECT_EQ(grouping.listIndex(), c.groupingItem);
        EXPECT_EQ(colour.listIndex(), c.colourItem) << qPrintable(c.settings.ColorNoms);
        // Row mode and grouping exclude each other: with row mode on, the grouping value goes to 0
        // and its combo is disabled.
        EXPECT_EQ(tool("ID_GroupedStatus").enabled(), !c.corrected.NomRowMode);
    }
    // A first-key list without the 6452 item: item 0 stays selected.
    keyOne.removeItem(3);
    window.state.Nomenclature = S{5, 0, false, 0, false, 0, "", false};
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_EQ(keyOne.listIndex(), 0);
    // The name tables are global, so they are reset again here to keep the names of this test out
    // of the next one.
    nomenclature::ResetGlobals();
}

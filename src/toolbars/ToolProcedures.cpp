// The tool procedures that several view tables share: the format tools by
// sheet lock, the sum and mode tools, the macro tools, the discount-context
// label and the next progress-statement tool.
#include "toolbars/ToolbarConfiguration.h"

#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "toolbars/ToolOperations.h"
#include "toolbars/ViewTables.h"

#include <QDate>
#include <QLocale>

namespace toolbars {

namespace {

// Follow the sheet lock: Definirunnom ... Inserer, then the tools of every sheet.
constexpr const char* LockedSheetFirstTools[] = {"ID_Definirunnom", "ID_Detruire", "ID_Format", "ID_Inserer"};
// These tools stand apart from the first four only by order: UpdateFormatToolsForSheetLock sets
// those, then the protection tool, then these. All 36 take the same flag, so a tool added here is
// switched off with the rest on a locked sheet.
constexpr const char* LockedSheetTools[] = {"ID_Font",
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
                                            "ID_Formatnombre",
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
// These are enabled whatever the sheet lock says, because they are passed a constant true rather
// than the lock result.
constexpr const char* OptionPageTools[] = {"ID_OPTSafety", "ID_OPTColors", "ID_OPTCalcs",  "ID_OPTRound",  "ID_OPTTree",
                                           "ID_OPTEnv",    "ID_OPTData",   "ID_OPTMethod", "ID_OPTUpgrade"};
// Kept out of the two lists because it follows the lock only on sheets that
// IsProtectableEnvironSheet accepts; on other sheets its flag is left as it was.
constexpr char ProtectionTool[] = "ID_Protectiondescellules...";

constexpr char SumCostTool[] = "ID_SommePR";
constexpr char SumSellingTool[] = "ID_SommePV";
constexpr char SumBothTool[] = "ID_SommePRPV";
constexpr char ModeTool[] = "ID_Mode";
// Numbers of texts fetched through startup::Text; UpdateSumAndModeTools puts one of the two into
// the mode combo.
constexpr int ModeItemWithCoefficients = 1612;
constexpr int ModeItemPlain = 1613;
// Zero-based position in the combo. It equals CoefficientMode because the price mode itself is
// used as the list index, so the two constants must change together.
constexpr int CoefficientModeItem = 2;
constexpr qint16 CoefficientMode = 2;

// Macro tool n is governed by bit n - 1 of the mask, so ten tools use bits 0 to 9.
constexpr int MacroToolCount = 10;
constexpr int ProgressColumnCaption = 7461;
// Column index where the search for the progress caption starts; lower columns are not examined.
constexpr int FirstUserColumn = 36;

QString ToolIdText(const char* id)
{
    return QString::fromUtf8(id);
}

// Day serials count from 30 December 1899.
QDate DateOfDaySerial(double serial)
{
    // The cast drops the time of day: 45000.75 counts as 45000 and gives 15 March 2023.
    return QDate(1899, 12, 30).addDays(qint64(serial));
}

} // namespace

// Every table but E's and X's calls this with false before its lists, which may then override it;
// view E calls it with true after its lists, so the lock has the last word.
void UpdateFormatToolsForSheetLock(bool testLock)
{
    toolbar::ToolBarModel* model = MainToolBarModel();
    if (!model)
        return;
    startup::EstimateWindowBase* window = startup::ActiveEstimateWindow();
    auto* lockOwner = window ? window->Find<ToolStateWindow>() : nullptr;
    // Tools are off only when the test is asked, a ToolStateWindow is found and it reports a lock.
    // Without an estimate window they stay on.
    const bool unlocked = !(testLock && lockOwner && lockOwner->IsThatSheetLocked());
    // The previous redraw flag is put back at the end, so a caller that had switched redraw off
    // still has it off.
    const bool redraw = model->redraw();
    model->setRedraw(false);
    for (const char* id : LockedSheetFirstTools)
        EnableTool(*model, ToolIdText(id), unlocked);
    if (IsProtectableEnvironSheet(CurrentEnvironSheet(window)))
        EnableTool(*model, ToolIdText(ProtectionTool), unlocked);
    for (const char* id : LockedSheetTools)
        EnableTool(*model, ToolIdText(id), unlocked);
    for (const char* id : OptionPageTools)
        EnableTool(*model, ToolIdText(id), true);
    model->setRedraw(redraw);
}

// With PVMode 2 and coefficients not set automatically, the combined sum tool replaces the two
// separate ones. In every other case the separate tools show, except those the user hid.
void UpdateSumAndModeTools()
{
    toolbar::ToolBarModel* model = MainToolBarModel();
    if (!model)
        return;
    const EstimateToolState state = ActiveEstimateToolState();
    for (const char* id : {SumCostTool, SumSellingTool, SumBothTool})
        EnableTool(*model, ToolIdText(id), true);
    const bool coefficientMode = state.PVMode == CoefficientMode;
    const bool bothInOne = coefficientMode && !state.CoeffsAreAutoSet;
    ShowUnlessUserHid(*model, ToolIdText(SumCostTool), !bothInOne);
    ShowUnlessUserHid(*model, ToolIdText(SumSellingTool), !bothInOne);
    ShowUnlessUserHid(*model, ToolIdText(SumBothTool), bothInOne);

    toolbar::Tool* mode = model->tool(ToolIdText(ModeTool));
    if (!mode)
        return;
    const QString item =
        startup::Text(coefficientMode && state.CoeffsAreAutoSet ? ModeItemWithCoefficients : ModeItemPlain);
    // Item 2 is replaced only if it exists and its text differs, so repeated refreshes leave the
    // list alone.
    if (mode->itemCount() > CoefficientModeItem && mode->item(CoefficientModeItem) != item) {
        const int selected = mode->listIndex();
        mode->removeItem(CoefficientModeItem);
        mode->addItem(item, CoefficientModeItem);
        mode->setListIndex(selected);
    }
    mode->setListIndex(state.PVMode);
}

// A mask of 5 (binary 101) shows ID_Macro1 and ID_Macro3 and hides the other eight. The user's
// hidden list is applied later, when the view table finishes.
void ShowMacroTools()
{
    toolbar::ToolBarModel* model = MainToolBarModel();
    if (!model)
        return;
    const int mask = startup::G().MacroToolbarMask;
    for (int n = 1; n <= MacroToolCount; ++n)
        ShowTool(*model, QStringLiteral("ID_Macro%1").arg(n), (mask & (1 << (n - 1))) != 0);
}

void UpdateDiscountContextLabel()
{
    toolbar::ToolBarModel* model = MainToolBarModel();
    toolbar::Tool* label = model ? model->tool(QStringLiteral("ID_ContextLabel")) : nullptr;
    if (!label)
        return;
    const EstimateToolState state = ActiveEstimateToolState();
    if (state.StringDiscountContext.isEmpty()) {
        label->setVisible(false);
        return;
    }
    // A ContextDate of 0 means no stored date, and today's date is shown instead.
    const QDate date = state.ContextDate != 0 ? DateOfDaySerial(state.ContextDate) : QDate::currentDate();
    label->setCaptionEverywhere(startup::ProperCase(state.StringDiscountContext) + QStringLiteral(" (") +
                                QLocale::system().toString(date, QLocale::ShortFormat) + QLatin1Char(')'));
    label->setVisible(true);
}

void UpdateNextProgressStatementTool()
{
    toolbar::ToolBarModel* model = MainToolBarModel();
    if (!model)
        return;
    const startup::Globals& g = startup::G();
    const int slot = g.CurrentQuotationID;
    bool found = false;
    // The slot indexes ViewColumnDefs, so a negative or too large one must end as not found before
    // the cast to size_t.
    if (slot >= 0 && slot < g.Estimates.slotCount()) {
        const QString progress = startup::Text(ProgressColumnCaption).toUpper().trimmed();
        const auto& columns = g.Estimates.ViewColumnDefs[std::size_t(slot)];
        for (int column = FirstUserColumn; column < int(columns.size()) && !found; ++column) {
            const startup::ColumnDefinition& definition = columns[std::size_t(column)];
            // A column counts only when it has a position above 0. Case and outer blanks are
            // ignored in the caption comparison.
            found = definition.PositionOfField > 0 && definition.ShownFieldName.toUpper().trimmed() == progress;
        }
    }
    ShowTool(*model, QStringLiteral("ID_BoutonSituationSuivante"), found);
}

} // namespace toolbars

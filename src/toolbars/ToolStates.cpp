// Tool states of the main window's toolbar control for the active view, the
// hidden tools, the enabled flag of the whole control and the window list.
#include "toolbars/ToolbarConfiguration.h"

#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "toolbars/RecentFileTools.h"
#include "toolbars/ToolbarLayouts.h"
#include "toolbars/UserInterfaceSettings.h"

#include <iterator>

namespace toolbars {

namespace {

toolbar::ToolBarModel* Registered = nullptr;

// Tool lists of a view table, applied in this order; a tool stands in one list at most.
struct ToolLists {
    const char* shownEnabled = nullptr;
    const char* shownDisabled = nullptr;
    const char* shown = nullptr;
    const char* hiddenDisabled = nullptr;
    const char* hiddenEnabled = nullptr;
    const char* hidden = nullptr;
    const char* enabled = nullptr;
    const char* disabled = nullptr;
};

// Tool IDs separated by blanks.
const char ViewXShownDisabled[] = "ID_CallOffContracts ID_Imprimer ID_Generateuretats";
const char ViewXShown[] =
    "ID_Trismultiples ID_Fichier ID_DonneesMDI ID_Options ID_OutilsMDI ID_Help ID_Reparerundevisouunebase...";
const char ViewXHiddenDisabled[] =
    "ID_Iteration ID_Zoom ID_Cut ID_Copy ID_ButtonCopy ID_Paste ID_ButtonPaste ID_Effacer ID_Mode";
const char ViewXHidden[] =
    "ID_IncrementGroup ID_DecrementGroup ID_ContextD ID_ContextLabel ID_ExportArrays ID_HideNonQtyRows ID_HiddenRows "
    "ID_RecordManage ID_FormulesSpecifiques ID_SpecialColumnsMnu ID_ContextSpecialColumnsMnu ID_ColWidthGP "
    "ID_SetDefaultWidths ID_Macro ID_Macro1 ID_Macro2 ID_Macro3 ID_Macro4 ID_Macro5 ID_Macro6 ID_Macro7 ID_Macro8 "
    "ID_Macro9 ID_Macro10 ID_ColorInNoms ID_GroupedStatus ID_BoutonSituationSuivante ID_Catalog ID_Hat "
    "ID_DisplayWhat ID_Situation ID_Transfer2Detail ID_Gestiondesdevis... ID_Interligne ID_Protectiondescellules... "
    "ID_EditionNOM ID_FichierMinutes ID_Fichierenvironnement ID_Organisation ID_EditionBDR ID_EditionMinutes "
    "ID_Editionenvironnement ID_Calcul ID_Format ID_Donnees ID_Donneesminutes ID_DataNoms ID_Outils ID_Ecran "
    "ID_SpreadsheetGrid ID_FindReplace ID_Apercuavantimpression ID_Masquerledetaildesgroupes ID_Allera "
    "ID_SelectTheTree ID_SPKinds ID_WFKinds ID_Currencies ID_Chargerparametres ID_TakeEnvirIntoAccount ID_Somme "
    "ID_SommePR ID_SommePV ID_SommePRPV ID_Reindexerledevis ID_DocumentMsWord ID_Document ID_WorksheetMsExcel "
    "ID_PresMinutes ID_Annuler ID_Fonctionsdesuivi ID_ExportsSuivi ID_Reach100 ID_Zoned'impression "
    "ID_Impressiondestitres ID_Configurerl'imprimante ID_Miseenpage ID_FindCurrentArticle ID_ReplaceByReference "
    "ID_EffacerTout ID_PopUpEditArborescence ID_PopUpEditBordereau ID_PopUpEditCatalog ID_PopUpEditMinutes "
    "ID_PopUpSpecial ID_PopUpEditEnvironnement ID_Statistiques ID_MarquageauStabilo ID_SpecMsWord ID_MailMsWord "
    "ID_TextSpreadFunctions ID_Chart ID_InsertCheckBox ID_InsertListBox ID_KeyOne ID_KeyTwo ID_Rechercher "
    "ID_Simulation ID_Partage ID_ModeLigne ID_Sortiefichier ID_Reporterlesvaleurs ID_RefreshNOM "
    "ID_Modificationsautomatiques ID_Exportverssystemedecommande ID_CopyCell ID_PasteCell ID_EditRowText "
    "ID_CreateRowText ID_KillRowText ID_CreateArray ID_EditArray ID_EditArrayCalc ID_KillArray ID_Bookmark "
    "ID_AddBookmark ID_RemoveBookmark";
const char ViewXEnabled[] = "ID_AccessData ID_OPTSafety ID_OPTUpgrade";
const char ViewXDisabled[] =
    "ID_ExportSchemelect ID_ImportSchemelect ID_ExportSeeExpert ID_ImportSeeExpert ID_OPTColors ID_OPTCalcs "
    "ID_OPTRound ID_OPTTree ID_OPTEnv ID_OPTData ID_OPTMethod ID_Gestionnairedeposte ID_Bordereau ID_Minutes "
    "ID_Reorganiser ID_Nomenclatures ID_Feuilled'environnement ID_Fermerdevis ID_SAVE_AS ID_Save ID_Inserer "
    "ID_Detruire";

const ToolLists ViewX{.shownDisabled = ViewXShownDisabled,
                      .shown = ViewXShown,
                      .hiddenDisabled = ViewXHiddenDisabled,
                      .hidden = ViewXHidden,
                      .enabled = ViewXEnabled,
                      .disabled = ViewXDisabled};

void SetFlags(toolbar::ToolBarModel& model, const char* ids, std::optional<bool> visible, std::optional<bool> enabled)
{
    if (!ids)
        return;
    for (const QString& id : QString::fromUtf8(ids).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        toolbar::Tool* tool = model.tool(id);
        if (!tool)
            continue;
        if (visible)
            tool->setVisible(*visible);
        if (enabled)
            tool->setEnabled(*enabled);
    }
}

void Apply(toolbar::ToolBarModel& model, const ToolLists& lists)
{
    SetFlags(model, lists.shownEnabled, true, true);
    SetFlags(model, lists.shownDisabled, true, false);
    SetFlags(model, lists.shown, true, std::nullopt);
    SetFlags(model, lists.hiddenDisabled, false, false);
    SetFlags(model, lists.hiddenEnabled, false, true);
    SetFlags(model, lists.hidden, false, std::nullopt);
    SetFlags(model, lists.enabled, std::nullopt, true);
    SetFlags(model, lists.disabled, std::nullopt, false);
}

// Shows a toolbar, or hides it with its allow-hiding flag set around the change.
void ShowToolBar(toolbar::ToolBarModel& model, const char* name, bool show)
{
    toolbar::Band* band = model.band(QString::fromUtf8(name));
    if (!band)
        return;
    if (!show)
        band->setAllowHiding(true);
    band->setVisible(show);
    band->setAllowHiding(false);
}

// The captions that the minute view changes, back to their usual texts.
void SetClipboardCaptions(toolbar::ToolBarModel& model)
{
    for (const auto& [id, text] : {std::pair{"ID_Cut", 1831}, std::pair{"ID_Paste", 1566}, std::pair{"ID_Copy", 192}}) {
        if (toolbar::Tool* tool = model.tool(QString::fromUtf8(id)))
            tool->setCaptionEverywhere(startup::Text(text));
    }
}

// Ends every view table: the user's hidden tools win over the table.
void FinishTable()
{
    HideNoVisibleMenuItems();
    startup::G().MenusReady = true;
}

void SetToolStatesForViewX(toolbar::ToolBarModel& model)
{
    model.setRedraw(false);
    Apply(model, ViewX);
    ShowToolBar(model, MarkersBar, false);
    ShowToolBar(model, WordBar, false);
    ShowToolBar(model, GeneralBar, true);
    ShowToolBar(model, TaskBar, false);
    SetClipboardCaptions(model);
    FinishTable();
}

// The estimate views: their tool lists come with the estimate window's state
// that they read; until then their refresh keeps the frame of every table.
void SetToolStatesForEstimateView(toolbar::ToolBarModel& model)
{
    model.setRedraw(false);
    FinishTable();
}

void SetToolStatesForCurrentView(toolbar::ToolBarModel& model, bool keepRedrawOff)
{
    model.setRedraw(false);
    const QString letter = startup::GetWhereAmIString();
    if (letter == QLatin1String("X"))
        SetToolStatesForViewX(model);
    else if (letter.size() == 1 && QStringLiteral("ATBMNE").contains(letter))
        SetToolStatesForEstimateView(model);
    for (const char* name : {TaskBar, GeneralBar, MarkersBar}) {
        if (toolbar::Band* band = model.band(QString::fromUtf8(name)))
            band->setAllowHiding(false);
    }
    if (!startup::G().OperationRunning && !keepRedrawOff)
        model.setRedraw(true);
    startup::G().MenusReady = true;
}

} // namespace

void SetMainToolBarModel(toolbar::ToolBarModel* model)
{
    Registered = model;
    ResetToolbarChangeTracking();
}

toolbar::ToolBarModel* MainToolBarModel()
{
    return Registered;
}

void UpdateMenusForCurrentView(qint16 flag)
{
    startup::G().MenusReady = false;
    if (Registered)
        SetToolStatesForCurrentView(*Registered, flag != 0);
    startup::G().MenusReady = true;
}

void EnableToolbars(qint16 flag)
{
    const bool enabled = flag != 0;
    startup::G().MenusReady = enabled;
    if (!Registered)
        return;
    Registered->setRedraw(false);
    Registered->setEnabled(enabled);
    Registered->setRedraw(true);
}

void HideNoVisibleMenuItems()
{
    if (!Registered)
        return;
    const bool redraw = Registered->redraw();
    Registered->setRedraw(false);
    for (const QString& id : ReadHiddenToolsList()) {
        if (toolbar::Tool* tool = Registered->tool(id)) {
            tool->setVisible(false);
            tool->setTagVariant(1);
        }
    }
    Registered->setRedraw(redraw);
}

void RefreshHiddenItemsAndRecentFiles()
{
    if (!Registered)
        return;
    const bool redraw = Registered->redraw();
    Registered->setRedraw(false);
    const QString letter = startup::GetWhereAmIString();
    if (letter.size() == 1 && QStringLiteral("XATBMNE").contains(letter)) {
        HideNoVisibleMenuItems();
        ShowRecentFileTools();
    }
    Registered->setRedraw(redraw);
}

void RebuildWindowListMenu()
{
    if (!Registered || startup::GetWhereAmIString() == QLatin1String("X"))
        return;
    toolbar::ToolBarModel& model = *Registered;
    const bool redraw = model.redraw();
    model.setRedraw(false);
    startup::G().MenusReady = false;

    constexpr int LastListedSlot = 20;
    auto toolId = [](int slot) { return QStringLiteral("ID_%1").arg(slot, 2, 10, QLatin1Char('0')); };
    for (int slot = 0; slot <= LastListedSlot; ++slot)
        model.removeTool(toolId(slot));

    toolbar::Tool* windowMenu = model.tool(QStringLiteral("ID_Ecran"));
    toolbar::Band* items = windowMenu ? windowMenu->menuBand() : nullptr;
    const startup::EstimateSlotArrays& slots = startup::G().Estimates;
    for (int slot = 0; slot < slots.slotCount(); ++slot) {
        if (!slots.EstimateSlotInUse[std::size_t(slot)])
            continue;
        // A tool left by a slot above the listed ones is replaced.
        model.removeTool(toolId(slot));
        toolbar::Tool* tool = model.addTool(toolId(slot), toolbar::ToolKind::StateButton);
        if (!tool)
            continue;
        QString name = startup::GetFileNamePart(startup::GetEstimateFileName(slot));
        name.chop(4);
        const QString caption = QStringLiteral("    ") + startup::ProperCase(name);
        tool->setCaptionEverywhere(caption);
        tool->setName(caption);
        tool->setGroup(QString::fromUtf8(WindowListGroup));
        tool->setState(1);
        if (items) {
            items->appendTool(tool->id());
            if (items->count() == 12)
                items->insertTool(11, QString::fromUtf8(toolbar::SeparatorId));
        }
    }
    model.setRedraw(redraw);
    startup::G().MenusReady = true;
}

} // namespace toolbars

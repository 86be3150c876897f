/*
 * Keeps the main toolbar's arrangement on disk and restores it. LoadPersonalizedToolBars reads the
 * layout file of letter X, then lays the options from TRV.INI over it, swaps six pictures and
 * hides the tools the user has hidden. HandleToolbarChange does the opposite trip: change codes
 * end in SavePersonalizedToolBars, which writes the file of the current view letter. The flag
 * ToolbarChangeStarted links the codes, and without a model each of these steps returns at once.
 */
#include "toolbars/ToolbarLayouts.h"

#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/UserInterfaceSettings.h"

namespace toolbars {

namespace {

// Set by the first change-begun code; from then on every change-ended code saves.
bool ToolbarChangeStarted = false;

// Releases a tool by setting its state to 0; an ID the model does not hold is passed over, so
// callers need not check first.
void SetToolUp(toolbar::ToolBarModel& model, const char* id)
{
    if (toolbar::Tool* tool = model.tool(QString::fromUtf8(id)))
        tool->setState(0);
}

} // namespace

QString ToolbarLayoutFile(const QString& letter)
{
    static const std::pair<const char*, const char*> files[] = {
        {"X", "ATBSaveMDI.atb"}, {"A", "ATBSaveARB.atb"}, {"T", "ATBSaveTRV.atb"}, {"B", "ATBSaveBOR.atb"},
        {"M", "ATBSaveMIN.atb"}, {"N", "ATBSaveNOM.atb"}, {"E", "ATBSaveENV.atb"}};
    for (const auto& [view, file] : files) {
        if (letter == QLatin1String(view))
            return startup::G().UserSettingsFolder + QLatin1String(file);
    }
    return QString();
}

void ResetToolbarChangeTracking()
{
    ToolbarChangeStarted = false;
}

void SavePersonalizedToolBars()
{
    toolbar::ToolBarModel* model = MainToolBarModel();
    if (!model)
        return;
    // A letter without a layout file gives an empty name, and then nothing is written.
    const QString file = ToolbarLayoutFile(startup::GetWhereAmIString());
    if (!file.isEmpty())
        model->saveLayout(file); // a failed save is lost silently
}

void HandleToolbarChange(int code, const QString& bandName)
{
    toolbar::ToolBarModel* model = MainToolBarModel();
    if (!model)
        return;
    switch (code) {
    case toolbar::ToolbarChangeBegun: ToolbarChangeStarted = true; break;
    case toolbar::ToolbarChangeEnded:
        // An end code with no earlier begin code since the last reset saves nothing.
        if (ToolbarChangeStarted)
            SavePersonalizedToolBars();
        break;
    case toolbar::ToolbarHidden:
        // Hiding one of these two bars also releases the tools tied to it, before the save, so the
        // stored layout already has them up.
        if (bandName == QLatin1String(MarkersBar)) {
            SetToolUp(*model, "ID_MarquageauStabilo");
            SavePersonalizedToolBars();
        } else if (bandName == QLatin1String(WordBar)) {
            SetToolUp(*model, "ID_SpecMsWord");
            SetToolUp(*model, "ID_TextSpreadFunctions");
            SavePersonalizedToolBars();
        }
        break;
    default: break;
    }
}

void LoadPersonalizedToolBars()
{
    toolbar::ToolBarModel* model = MainToolBarModel();
    if (!model)
        return;
    // A missing or damaged file leaves the toolbars as they are.
    model->loadLayout(ToolbarLayoutFile(QStringLiteral("X")));

    // Must follow loadLayout, so that these settings win over those just loaded.
    model->setPersonalizedMenus(0);
    const ToolbarOptions options = ReadToolbarOptions();
    // An option that TRV.INI lacks or holds in an unusable form is left as it stands.
    if (options.largeIcons)
        model->setLargeIcons(*options.largeIcons);
    if (options.showToolTips)
        model->setShowToolTips(*options.showToolTips);
    if (options.showShortcutsInToolTips)
        model->setShowShortcutsInToolTips(*options.showShortcutsInToolTips);
    if (options.menuAnimations)
        model->setMenuAnimation(*options.menuAnimations);

    static const std::pair<const char*, const char*> icons[] = {
        {"TRbold.ico", "ID_Bold"},   {"TRItalic.ico", "ID_Italic"}, {"TRUnderline.ico", "ID_Underline"},
        {"TRSCO.ico", "ID_SommePR"}, {"TRSSP.ico", "ID_SommePV"},   {"TRSCOSP.ico", "ID_SommePRPV"}};
    for (const auto& [file, id] : icons) {
        if (toolbar::Tool* tool = model->tool(QString::fromUtf8(id)))
            tool->loadPicture(startup::G().ProgramFolder + QLatin1String(file)); // a missing icon keeps the picture
    }
    HideNoVisibleMenuItems();
}

} // namespace toolbars

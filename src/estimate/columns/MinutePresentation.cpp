/*
 * Runs the column definer as a modal dialog over the estimate window, which passes it the stored
 * substitution columns and takes back the validated ones before laying out its sheet.
 */
#include "estimate/columns/MinutePresentation.h"

#include "database/DirectoryFiles.h"
#include "estimate/columns/MinutesAttrib.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"

namespace columns {

void ShowMinutePresentationDialog(PresentationWindow& window)
{
    startup::Globals& g = startup::G();
    const bool nomenclature = g.DialogParam1 == QLatin1String("NOMS");
    g.DialogReply.clear();
    startup::EnableEstimateWindows(false);
    // Must come before the definer is built, because its constructor loads its work at once.
    if (!nomenclature)
        window.CopyColumnDefinitions(calc::CurrentToMinute);
    {
        MinutesAttrib definer(window.MinuteSlot(), nomenclature, window.StoredSubstitutionColumns(nomenclature),
                              {&window.EnvironWorkbook(), window.EnvironLockString()}, window.DialogParent());
        definer.SharedPFMFile = window.SharedPFMFile();
        database::RunModal(definer);
        // Handed back whatever the outcome, so a formula set file chosen before a cancel is still
        // remembered.
        window.SharedPFMFile() = definer.SharedPFMFile;
        g.DialogParam1.clear();
        if (definer.Validated()) {
            window.SetNeedToSave();
            window.SetStoredSubstitutionColumns(nomenclature, definer.Work().Substitution);
        }
    }
    if (g.DialogReply != QLatin1String("CANCELED"))
        window.LayOutAfterPresentation(nomenclature);
    g.DialogReply.clear();
    startup::EnableEstimateWindows(true);
}

} // namespace columns

/*
 * Closes an estimate window in two stages. AskSaveBeforeClose settles the save question, closes
 * the database and lets go of the user's file; CloseEstimate runs it first and, unless it was
 * cancelled, empties the slot's data and gives the slot back. Both mark the program busy through
 * the global OperationRunning and by disabling the estimate windows, so every way out has to undo
 * both. A cancel or a failed save leaves before the database is closed, which is what allows the
 * estimate to stay open.
 */
#include "estimatefile/EstimateClose.h"

#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/EstimateFiles.h"
#include "estimatefile/EstimateSave.h"
#include "estimatefile/RecentFiles.h"
#include "estimatefile/SaveAs.h"
#include "exchange/word/WordDocument.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace estimatefile {

using startup::Text;

namespace {

void PruneAll()
{
    for (int mode : {CacheFolderWorking, CacheFolderRecovery, CacheFolderLastSave}) {
        PruneCacheFolder(mode);
        // Lets pending events run between folders, so the window keeps reacting while files are
        // pruned.
        QCoreApplication::processEvents();
    }
}

// The working copy kept under its dated name (errors ignored).
void KeepDatedCopy(const EstimateFiles& files, bool refused)
{
    const QString& working = files.WorkingCopy();
    if (!QFileInfo(working).isFile())
        return;
    const QString dated = files.DatedCopy(refused, QDateTime::currentDateTime());
    // The rename moves the working copy, so its old name is gone afterwards. If a file already has
    // the dated name, that file is kept and the working copy stays where it is.
    if (!QFileInfo::exists(dated))
        std::rename(QFile::encodeName(working).constData(), QFile::encodeName(dated).constData());
}

// The user's plain database marked as closed normally (errors ignored).
void MarkUserDatabaseClosed(const QString& path)
{
    dao::Database db;
    dao::ErrorNumberOf([&] {
        db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, false);
        const QString update = QStringLiteral("UPDATE OptionsTable SET OptionValue = ? WHERE OptionLabel = ?");
        db.Execute(update, {0, QStringLiteral("Error_In_File")});
        db.Execute(update, {603, QStringLiteral("VersionIdentifier")});
    });
    // The close has its own error guard: an error in the open or in an update ends the block
    // above, and the close must still be tried.
    dao::ErrorNumberOf([&] { db.Close(); });
}

// Clears what the closed estimate left in the program-wide arrays, so the next estimate given this
// slot number does not start with its coefficients, fonts, rates or task keys.
void ResetSlotArrays(int slot)
{
    startup::EstimateSlotArrays& e = startup::G().Estimates;
    const std::size_t s = startup::SlotIndex(slot);
    e.SupplyKindCoeffs[s].fill(0);
    e.TimeKindCoeffs[s].fill(0);
    e.LevelFontNames[s].fill(QStringLiteral("Arial"));
    e.LevelFontSizes[s].fill(8);
    e.LevelFontStyles[s].fill(0);
    e.CurrencyRates[s].fill(0);
    // Entry 0 alone gets the rate 1; the other rates stay at 0 from the fill above.
    e.CurrencyRates[s][0] = 1;
    e.CurrencyCodes[s].fill({});
    e.SupplyKindNames[s].fill({});
    e.HoursRateNames[s].fill({});
    e.HoursRateUnitNames[s].fill({});
    e.HoursRateBaseValues[s].fill(0);
    e.MinuteTaskKeys[s] = QString();
    e.MinuteTaskKeysQuoted[s] = QString();
    e.SelectedTaskKeys[s] = QString();
    e.OpenTaskKeys[s] = QString();
    // Unlike the arrays above, this value is not kept per slot: closing any estimate resets it.
    startup::G().ProgressTarget = 0;
}

// Back to the start-up values once the last estimate closes.
void ResetProgramState()
{
    startup::Globals& g = startup::G();
    g.ProgramFolder.clear();
    g.EstimatesFolder.clear();
    for (QString& folder : g.DatabaseDirectories)
        folder.clear();
    g.CurrentDatabaseDirectory = 1;
    g.DialogReply.clear();
    for (QString* param : {&g.DialogParam1, &g.DialogParam2, &g.DialogParam3, &g.DialogParam4, &g.DialogParam5,
                           &g.DialogParam6, &g.DialogParam7, &g.DialogParam8})
        param->clear();
    for (double* value : {&g.DialogValue2, &g.DialogValue3, &g.DialogValue4, &g.DialogValue5, &g.DialogValue6,
                          &g.DialogValue7, &g.DialogValue8, &g.DialogValue9, &g.DialogValue10})
        *value = 0;
    // The settings are loaded after the clearing above; in the reverse order, the folders they may
    // supply would be wiped again.
    startup::LoadMainSettings();
    startup::EnableEstimateWindows(true);
    QCoreApplication::processEvents();
}

// Leaves the close's busy state.
void EndBusy()
{
    ui::SetMousePointer(ui::MousePointer::Default);
    startup::G().OperationRunning = false;
    startup::EnableEstimateWindows(true);
}

} // namespace

void AskSaveBeforeClose(EstimateFileWindow& window, bool& cancelled)
{
    cancelled = false;
    startup::EstimateWindowBase& base = window.Base();
    const int slot = base.QuotationID;
    startup::EnableEstimateWindows(false);
    startup::G().OperationRunning = true;

    // A text document changed in the office program needs the save.
    if (auto* document = base.Find<word::WordDocumentWindow>();
        document && word::IsLinkedWordDocumentChanged(*document))
        window.NeedToSaveFlag() = true;
    // No is the starting answer, so a read-only or unchanged estimate goes through the branches
    // below without a question and without a save.
    int answer = ui::vbNo;
    bool unchanged = false;
    // This tests the active estimate (CurrentQuotationID), not `slot`, so `window` has to be the
    // active one. The result picks the wording of the question and, on Yes, between a plain save
    // and Save As.
    const bool inTemp = IsEstimateInTempFolder();
    if (!base.MyFileIsReadOnly && window.NeedToSaveFlag()) {
        QString text;
        if (window.AddAMessageToSaveFlag())
            text = Text(6029) + QStringLiteral("\n\n") + Text(6590) + QStringLiteral("\n\n");
        if (inTemp)
            text += Text(6788);
        else
            text += Text(6789) + QLatin1Char(' ') + startup::GetEstimateFileName(slot).trimmed() + QStringLiteral(" ?");
        answer =
            ui::MsgBox(text, ui::vbYesNoCancel | (window.AddAMessageToSaveFlag() ? ui::vbExclamation : ui::vbQuestion),
                       Text(2399));
    } else if (!base.MyFileIsReadOnly) {
        // Remembered so that the dated copy of an estimate with nothing to save is not named as if
        // the user had refused the save.
        unchanged = true;
    }
    ui::SetMousePointer(ui::MousePointer::Hourglass);

    const auto cancel = [&] {
        // A close-all run stops on `cancelled`.
        window.QuittingFlag() = false;
        ShowStatusPanel(Text(5453));
        cancelled = true;
        EndBusy();
    };
    // Sets the save flag again before cancelling, so the next attempt to close asks the question
    // once more.
    const auto saveFailed = [&] {
        window.NeedToSaveFlag() = true;
        cancel();
    };

    bool saved = false;
    if (answer == ui::vbYes && !inTemp) {
        // Cleared first, so that a true left by an earlier save cannot pass for this one. The save
        // counts only when the call returns true and this flag has been set again.
        Saving().SaveCompleted = false;
        if (!SaveEstimatePlain(window) || !Saving().SaveCompleted) {
            window.NeedToSaveFlag() = true;
            cancelled = true;
            EndBusy();
            return;
        }
        saved = true;
    } else if (answer == ui::vbYes) {
        // A new estimate: saved under the chosen name, then once more as an archive.
        QString chosen;
        QString unused;
        SaveAs(window, chosen, unused, false);
        // An empty name means that no target was chosen; the close is then called off and the
        // estimate stays open.
        if (chosen.isEmpty())
            return cancel();
        // Noted before the save, because the window's session files may name another database
        // afterwards and the temporary one could no longer be found for deletion.
        const QString tempFile = window.SessionFiles().Database();
        bool underNewName = true;
        // Starts as true, so a save that returns without reporting success is treated as failed.
        bool failed = true;
        SaveEstimate(window, underNewName, chosen, failed);
        if (failed)
            return saveFailed();
        if (!SaveEstimatePlain(window))
            return saveFailed();
        // The temporary database is deleted only when the window has moved to another file;
        // otherwise this would remove the database still in use.
        if (!SameFile(tempFile, window.SessionFiles().Database()))
            DeleteFileSilently(tempFile);
        saved = true;
    } else if (answer != ui::vbNo) {
        // Any answer other than Yes and No, such as Cancel, ends here with the database still
        // open.
        return cancel();
    }
    if (saved) {
        PruneCacheFolder(CacheFolderLastSave);
        PruneCacheFolder(CacheFolderRecovery);
    }
    startup::EnableEstimateWindows(false);
    QCoreApplication::processEvents();

    // From here on the close can no longer be cancelled. The database has to be closed before
    // KeepDatedCopy renames its file below.
    window.CloseDatabaseForQuit();
    ui::SetMousePointer(ui::MousePointer::Default);

    if (const EstimateFiles& files = window.SessionFiles(); files.WorkedOnAsCopy()) {
        // The record is emptied while the file is still held.
        const bool failed = !base.MyFileIsReadOnly && !WriteUserFileRecord(slot, files, QString());
        ReleaseUserFile(slot);
        if (!base.MyFileIsReadOnly) {
            // The database is closed already: the close goes on, with a warning.
            if (failed && !saved)
                ui::MsgBox(Text(3272) + QLatin1Char(' ') + files.UserFile(), ui::vbExclamation);
            // Refused means changed and not saved. Answering No gives !false && !false = true and
            // text 487; a saved or an unchanged estimate gives false and text 486.
            KeepDatedCopy(files, !saved && !unchanged);
        }
        PruneAll();
    }
    EndBusy();
}

void CloseEstimate(EstimateFileWindow& window, bool& cancelled)
{
    cancelled = false;
    startup::EstimateWindowBase& base = window.Base();
    const int slot = base.QuotationID;

    AskSaveBeforeClose(window, cancelled);
    if (!cancelled) {
        // AskSaveBeforeClose enabled the windows again on its way out, so they are disabled anew
        // for the second stage.
        startup::EnableEstimateWindows(false);
        startup::SetGlobalPVIsWrong(false);
        EstimateFiles& files = window.SessionFiles();
        // Only a plain database that was worked on through a copy is marked, and only if it loaded
        // without error. An archive is not a database that could be opened for the update.
        if (!base.ErrorWhileLoadingIt && !files.IsArchive() && files.WorkedOnAsCopy() &&
            QFileInfo(files.UserFile()).isFile())
            MarkUserDatabaseClosed(files.UserFile());
        ResetSlotArrays(slot);
        // Asked while this estimate still holds its slot; ReleaseEstimateSlot follows further
        // down.
        if (startup::IsOnlyOpenEstimate(slot))
            ResetProgramState();
        ShowStatusPanel(Text(5453));
        AddRecentFile();
        ShowRecentFiles();
        window.QuittingFlag() = true;
        // `files` refers to the window's own session files, so this empties them in place.
        // Publishing the empty value then blanks the slot's file names, and IsOpenEstimateFile no
        // longer finds the closed file.
        files = {};
        PublishSlotFiles(slot, files);
        startup::ReleaseEstimateSlot(slot);
        toolbars::UpdateMenusForCurrentView(0);
        toolbars::RebuildWindowListMenu();
    } else {
        window.QuittingFlag() = false;
    }

    QCoreApplication::processEvents();
    // After the last estimate closes there may be no active window, hence the null test.
    if (startup::GetWhereAmIString() != QLatin1String("X"))
        if (startup::EstimateWindowBase* active = startup::ActiveEstimateWindow())
            active->Form_Resize();
    // Reached on both paths. After a completed close it is needed, since the windows were disabled
    // again above; after a cancel it repeats what EndBusy did.
    startup::G().OperationRunning = false;
    startup::EnableEstimateWindows(true);
}

} // namespace estimatefile

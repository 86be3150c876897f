/*
 * Supplies the path, copy, delete and status-bar helpers that the estimate-file code builds on.
 * Path questions come down to one rule: both sides are brought to a resolved form and then
 * compared as text. Status output goes through a single set of hooks that the main window fills
 * in; each hook is tested before it is called, so the routines also work without a main window.
 * Showing a status text lets pending events run, so callers must expect other handlers to execute
 * during such a call.
 */
#include "estimatefile/EstimateFileTools.h"

#include "platform/shell/FileLock.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/ViewState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

namespace estimatefile {

using startup::Text;

namespace {

// The canonical path is empty for a file that does not exist, so the cleaned absolute path takes
// its place: a missing "/a/b/../c.dev" gives "/a/c.dev". Links are followed only for existing
// files.
QString Resolved(const QString& path)
{
    const QFileInfo info(path.trimmed());
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

MainWindowStatus& StatusHooks()
{
    // Created on the first call and shared from then on; the reference lets the main window fill
    // in the hooks.
    static MainWindowStatus hooks;
    return hooks;
}

void ShowStatusPanel(const QString& text)
{
    if (StatusHooks().SetPanelText)
        StatusHooks().SetPanelText(text);
    QCoreApplication::processEvents();
}

QString StatusPanelText()
{
    return StatusHooks().PanelText ? StatusHooks().PanelText() : QString();
}

namespace {

QString& GivenStatusNotice()
{
    static QString notice;
    return notice;
}

} // namespace

void ShowStatusNotice(const QString& text)
{
    // Stored before it is shown, because ShowStatusPanel runs events and a handler called there
    // may already ask StatusNoticeShown.
    GivenStatusNotice() = text;
    ShowStatusPanel(text);
}

bool StatusNoticeShown()
{
    const QString& notice = GivenStatusNotice();
    // Any other text put in the panel ends the notice without further bookkeeping. The empty test
    // keeps a forgotten notice from matching an empty panel.
    return !notice.isEmpty() && StatusPanelText() == notice;
}

void ForgetStatusNotice()
{
    GivenStatusNotice().clear();
}

StatusText::StatusText(const QString& text)
{
    const MainWindowStatus& hooks = StatusHooks();
    // The state is read before the timer is switched off. Nested objects therefore work: the inner
    // one notes "off" and restores "off", and the outer one brings back "on".
    timerWasEnabled_ = hooks.TimerEnabled && hooks.TimerEnabled();
    if (hooks.SetTimerEnabled)
        hooks.SetTimerEnabled(false);
    ShowStatusPanel(text);
}

StatusText::~StatusText()
{
    // The blank is shown while the timer is still off; only then does the timer get its earlier
    // state back.
    ShowStatusPanel(QStringLiteral(" "));
    if (StatusHooks().SetTimerEnabled)
        StatusHooks().SetTimerEnabled(timerWasEnabled_);
}

QString& LastFileToolChoice()
{
    static QString choice;
    return choice;
}

QString EstimateDialogFolder()
{
    const QString local = startup::GetLocalEstimatesFolder();
    if (!local.isEmpty())
        return local;
    const QString estimates = startup::G().EstimatesFolder;
    // The temporary folder is not offered as a starting place; the empty result leaves the caller
    // without a folder.
    if (estimates.isEmpty() || (!startup::G().TempFolder.isEmpty() && SameFile(estimates, startup::G().TempFolder)))
        return {};
    return estimates;
}

void TakeEstimatesFolderOf(const QString& file)
{
    startup::Globals& g = startup::G();
    const QString folder = startup::GetFolderPart(file);
    if (folder.isEmpty() || (!g.TempFolder.isEmpty() && SameFile(folder, g.TempFolder)))
        return;
    g.EstimatesFolder = folder;
}

// DialogReply carries data both ways: the chosen path goes in, and the window's answer is read
// from it afterwards. If `importWindow` leaves it untouched, the result is true. The function must
// not be empty, since it is called without a test.
bool ImportScribeFile(const std::function<void()>& importWindow)
{
    startup::EnableEstimateWindows(false);
    ui::FileDialogRequest request;
    request.title = Text(3257);
    request.filter = Text(2890);
    request.filterIndex = 1;
    request.defaultSuffix = QStringLiteral("TRS");
    startup::StartOpenDialogAt(request, QString());
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty() || !QFileInfo(chosen.first()).isFile()) {
        // Each return has to enable the windows again, this early one included.
        startup::EnableEstimateWindows(true);
        return false;
    }
    startup::G().DialogReply = chosen.first();
    importWindow();
    startup::EnableEstimateWindows(true);
    return startup::G().DialogReply != QLatin1String("CANCELED");
}

bool DeleteChosenDataFile()
{
    ui::FileDialogRequest request;
    request.title = Text(2156);
    request.filter = Text(2885);
    request.filterIndex = 1;
    QString folder = startup::GetLocalEstimatesFolder();
    // The start folder is the local estimates folder, else the folder of the last file chosen,
    // else the general dialog folder.
    if (folder.isEmpty() && !LastFileToolChoice().trimmed().isEmpty())
        folder = startup::GetFolderPart(LastFileToolChoice().trimmed());
    if (folder.isEmpty())
        folder = EstimateDialogFolder();
    request.folder = folder;
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty())
        return false;

    // Remembered before the checks, so the next dialog starts in this folder even if the delete is
    // refused or declined.
    LastFileToolChoice() = chosen.first();
    const QString path = chosen.first().trimmed();
    if (!QFileInfo(path).isFile())
        return false;

    if (HasExtension(path, QStringLiteral(".DEV")) && IsOpenEstimateFile(path)) {
        ui::MsgBox(Text(4121) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(2606) + QStringLiteral("\n\n") +
                       Text(2796),
                   ui::vbCritical);
        return false;
    }
    // The second button, No, is the default, so pressing Enter does not delete the file.
    if (ui::MsgBox(Text(2651) + QLatin1Char(' ') + path + QStringLiteral(" ?"),
                   ui::vbYesNo | ui::vbInformation | ui::vbDefaultButton2) != ui::vbYes)
        return false;

    // A true result means that the delete failed, not that it worked.
    if (startup::DeleteFileIfExists(path, true)) {
        ui::MsgBox(Text(3434) + QLatin1Char(' ') + path + Text(559), ui::vbCritical);
        return false;
    }
    ui::MsgBox(Text(4121) + QLatin1Char(' ') + path + QLatin1Char(' ') + Text(777), ui::vbInformation);
    return true;
}

bool IsEstimateInTempFolder()
{
    const QString file = startup::GetEstimateFileName(startup::G().CurrentQuotationID).trimmed();
    const QString temp = startup::G().TempFolder.trimmed();
    // When either path is unknown the answer is true, which makes the close go through Save As
    // instead of a plain save.
    if (file.isEmpty() || temp.isEmpty())
        return true;
    const QString folder = Resolved(temp);
    const QString fileFolder = Resolved(QFileInfo(file).absolutePath());
    if (fileFolder == folder)
        return true;
    // The slash keeps a mere name prefix from matching: with "C:/Temp", a file in "C:/Temp2" is
    // outside and one in "C:/Temp/x" is inside. A root folder already ends in a slash and gets no
    // second one.
    return fileFolder.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

bool CopyFileChecked(const QString& source, const QString& target, startup::FileFailure* failure)
{
    // Tested before the copy starts, so a target locked by another holder is left untouched and is
    // reported as busy.
    if (shell::FileLock::IsLockedByOther(target)) {
        if (failure)
            *failure = startup::FailureFromErrno(EBUSY);
        return false;
    }
    return startup::CopyFileReplacing(source, target, failure);
}

bool CopyFileWithStatus(const QString& source, const QString& target, startup::FileFailure* failure)
{
    const MainWindowStatus& hooks = StatusHooks();
    // Read before the panel changes, since a successful copy puts this text back.
    const QString previous = hooks.PanelText ? hooks.PanelText() : QString();
    if (hooks.SetTimerEnabled)
        hooks.SetTimerEnabled(false);
    if (hooks.SetPanelText)
        hooks.SetPanelText(Text(2258));
    QCoreApplication::processEvents();
    const bool copied = CopyFileChecked(source, target, failure);
    if (copied) {
        QCoreApplication::processEvents();
        if (hooks.SetPanelText)
            hooks.SetPanelText(previous);
    }
    // The timer is switched on whatever its state was before, unlike in StatusText, which restores
    // the earlier state.
    if (hooks.SetTimerEnabled)
        hooks.SetTimerEnabled(true);
    QCoreApplication::processEvents();
    return copied;
}

void DeleteFileSilently(const QString& path)
{
    if (!path.trimmed().isEmpty())
        startup::DeleteFileIfExists(path, true);
}

bool SameFile(const QString& a, const QString& b)
{
    // A blank path equals nothing, not even another blank one. IsOpenEstimateFile relies on this
    // to pass over slots without a file name.
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    return Resolved(a) == Resolved(b);
}

bool IsOpenEstimateFile(const QString& path)
{
    const startup::EstimateSlotArrays& e = startup::G().Estimates;
    for (int slot = 0; slot < e.slotCount(); ++slot) {
        const auto s = std::size_t(slot);
        if (SameFile(path, e.EstimateFileNames[s]) || SameFile(path, e.EstimateOriginalFileNames[s]))
            return true;
    }
    return false;
}

bool HasExtension(const QString& path, const QString& extension)
{
    return path.trimmed().endsWith(extension, Qt::CaseInsensitive);
}

// With ".DVZ", "House.dev" becomes "House.DVZ", "House.v2" becomes "House.v2.DVZ", and "House.dvz"
// is returned unchanged.
QString WithEstimateExtension(const QString& path, const QString& extension)
{
    QString result = path.trimmed();
    if (HasExtension(result, extension))
        return result; // the name as the user typed it, letter case included
    // Both known extensions are four characters long with their dot, which is what the chop
    // removes.
    if (HasExtension(result, QStringLiteral(".DEV")) || HasExtension(result, QStringLiteral(".DVZ")))
        result.chop(4);
    return result + extension;
}

QString SiblingPath(const QString& path, const QString& extension)
{
    const QFileInfo info(path.trimmed());
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString folder = info.path() + QLatin1Char('/');

    const QStringList existing = QDir(info.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& candidate : existing) {
        // The length test leaves no room between base and extension: for base "House" and ".DVZ",
        // "House.Dvz" fits and "House.old.dvz" does not. The base name is compared with its letter
        // case.
        if (candidate.size() == base.size() + extension.size() && candidate.startsWith(base) &&
            candidate.endsWith(extension, Qt::CaseInsensitive))
            return folder + candidate;
    }
    const QString own = dot < 0 ? QString() : name.mid(dot);
    // Lower case is chosen only if the path's own extension has letters and all are lower: ".dev"
    // gives ".dvz", while ".Dev", ".1" or no extension gives ".DVZ".
    const bool lower = !own.isEmpty() && own == own.toLower() && own != own.toUpper();
    return folder + base + (lower ? extension.toLower() : extension.toUpper());
}

} // namespace estimatefile

/*
 * Packs estimate databases into archives and unpacks archives again, both commands taking one
 * path. Each fills a dialog request, then hands it to ProcessChosenFiles with a lambda around
 * PackOrUnpackEstimate, whose empty answer lets the loop go on. The remembered last choice is
 * shared: written before a file is processed, read back to find a starting folder.
 */
#include "mainwindow/ArchiveCommands.h"

#include "estimatefile/EstimateArchives.h"
#include "estimatefile/EstimateFileTools.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"

#include <QFileInfo>

#include <functional>

namespace mainwindow {

using startup::Text;

namespace {

QString FolderOfLastChoice()
{
    const QString last = estimatefile::LastFileToolChoice();
    return last.isEmpty() ? QString() : startup::GetFolderPart(last);
}

// Runs `process` on each chosen file in the dialog's order, stopping at the
// first failure; the last file chosen is remembered.
void ProcessChosenFiles(const ui::FileDialogRequest& request, const QString& extension,
                        const std::function<QString(const QString&)>& process)
{
    const QStringList files = ui::GetOpenFileNames(request);
    if (files.isEmpty())
        return;
    // A lone file must pass the check before it is remembered; its result is dropped, as no other
    // file follows.
    if (files.size() == 1) {
        QString file = files.first();
        if (!startup::ValidateFilePath(file, extension))
            return;
        estimatefile::LastFileToolChoice() = file;
        process(file);
        return;
    }
    for (const QString& file : files) {
        // Set before the work: a failure on the second of three files leaves the second remembered
        // and the third untouched.
        estimatefile::LastFileToolChoice() = file;
        if (!process(file).isEmpty())
            return;
    }
}

} // namespace

void CompressEstimateFiles()
{
    ui::FileDialogRequest request;
    request.title = Text(1672);
    request.filter = Text(2865);
    request.multiSelect = true;
    request.folder = startup::GetLocalEstimatesFolder();
    if (request.folder.isEmpty())
        request.folder = FolderOfLastChoice();
    if (request.folder.isEmpty())
        request.folder = estimatefile::EstimateDialogFolder();
    // The path filled in sets the direction: a database alone is packed, an archive alone
    // unpacked.
    ProcessChosenFiles(request, QStringLiteral(".DEV"), [](const QString& database) {
        return estimatefile::PackOrUnpackEstimate(database, QString(), QString());
    });
}

void DecompressEstimateFiles()
{
    ui::FileDialogRequest request;
    request.title = Text(1980);
    request.filter = Text(2178);
    request.multiSelect = true;
    request.folder = FolderOfLastChoice();
    if (request.folder.isEmpty()) {
        // The estimates folder serves unless it is the temporary one; then the request's folder
        // stays empty.
        const startup::Globals& g = startup::G();
        if (!g.EstimatesFolder.isEmpty() && !estimatefile::SameFile(g.EstimatesFolder, g.TempFolder))
            request.folder = g.EstimatesFolder;
    }
    ProcessChosenFiles(request, QStringLiteral(".DVZ"), [](const QString& archive) {
        return estimatefile::PackOrUnpackEstimate(QString(), archive, estimatefile::KillArchive);
    });
}

} // namespace mainwindow

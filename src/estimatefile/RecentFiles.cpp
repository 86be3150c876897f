/*
 * Keeps the recent files as numbered settings, RecentFile1 being the newest. Adding and removing
 * both read the whole list first and rewrite entries from that copy, so no write can disturb a
 * value still to be moved. Removing also refreshes the tools, while after adding the caller has to
 * do so with ShowRecentFiles.
 */
#include "estimatefile/RecentFiles.h"

#include "estimatefile/EstimateFileTools.h"
#include "startup/Globals.h"
#include "toolbars/UserInterfaceSettings.h"

namespace estimatefile {

void AddRecentFile()
{
    const auto& g = startup::G();
    const int slot = g.CurrentQuotationID;
    if (slot < 0 || slot >= g.Estimates.slotCount())
        return;
    const QString file = startup::GetEstimateFileName(slot);
    if (file.isEmpty() || IsEstimateInTempFolder())
        return;

    const QStringList old = toolbars::ReadRecentFiles();
    if (file == old[0])
        return;
    // The entries above the file's old place move down one; the file's old entry (or the last) drops out.
    int last = toolbars::RecentFileCount - 1;
    // With A, B, C, D stored and C opened, `last` is 2: B goes to place 3, A to place 2 and C to
    // the head, giving C, A, B, D.
    if (file == old[1])
        last = 1;
    else if (file == old[2])
        last = 2;
    for (int n = last; n >= 1; --n)
        toolbars::WriteUserInterfaceValue(toolbars::RecentFilesSection, QStringLiteral("RecentFile%1").arg(n + 1),
                                          old[n - 1]);
    toolbars::WriteUserInterfaceValue(toolbars::RecentFilesSection, QStringLiteral("RecentFile1"), file);
}

void ShowRecentFiles()
{
    toolbars::ShowRecentFileTools();
}

void RemoveRecentFile(const QString& file)
{
    const QStringList old = toolbars::ReadRecentFiles();
    QStringList kept;
    for (const QString& entry : old)
        if (entry != file)
            kept << entry;
    if (kept.size() == old.size())
        return;
    // Every place is written; past the end of `kept` the value is empty, which clears the places
    // set free.
    for (int n = 1; n <= toolbars::RecentFileCount; ++n)
        toolbars::WriteUserInterfaceValue(toolbars::RecentFilesSection, QStringLiteral("RecentFile%1").arg(n),
                                          kept.value(n - 1));
    ShowRecentFiles();
}

} // namespace estimatefile

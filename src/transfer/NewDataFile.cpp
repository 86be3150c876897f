/*
 * Asks the user for a new data file through the creation dialog. DialogParam6 works both ways: it
 * carries the kind in, so it must be set before the dialog is built, and is read back as the
 * chosen file name once the dialog has run. An empty name means cancelled.
 */
#include "transfer/NewDataFile.h"

#include "database/CreateDataFile.h"
#include "database/DirectoryFiles.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <cmath>
#include <memory>

namespace transfer {

NewDataFile PromptNewDataFile(int kind, QWidget* owner, const std::function<void(QDialog&)>& runModal)
{
    startup::Globals& g = startup::G();
    g.DialogParam6 = kind == NewLockedArticleBase ? QStringLiteral("LOCKEDART")
                     : kind == NewConBase         ? QStringLiteral("CON")
                                                  : QStringLiteral("GRP");
    const auto dialog = [owner] {
        ui::BusyCursor busy; // while the dialog loads
        return std::make_unique<database::CreateDataFile>(owner);
    }();
    if (runModal)
        runModal(*dialog);
    else
        database::RunModal(*dialog);
    NewDataFile file;
    file.FileName = g.DialogParam6;
    file.Directory = int(std::lround(g.DialogValue10));
    file.Cancelled = file.FileName.isEmpty();
    return file;
}

} // namespace transfer

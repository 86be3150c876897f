/*
 * Clears the path first and extracts the field only once nothing is left there; the outcome goes
 * to the caller through `failed`.
 */
#include "exchange/word/ReplaceFile.h"

#include "database/FieldFiles.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QFileInfo>

namespace word {

void ReplaceFileFromField(const dao::Field& field, const QString& path, bool& failed)
{
    failed = false;
    if (startup::DeleteFileIfExists(path, true) || QFileInfo::exists(path)) {
        ui::MsgBox(startup::Text(3436) + QLatin1Char(' ') + path, ui::vbCritical, startup::Text(2118));
        failed = true;
        return;
    }
    // A non-empty result from the extraction counts as failure.
    failed = !database::ExtractFieldToFile(field, path).isEmpty();
}

} // namespace word

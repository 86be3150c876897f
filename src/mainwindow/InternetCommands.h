// Commands of the web update: the internet settings, and the price update of
// a supplier configuration's base from the web or a local file.
#pragma once

#include "transfer/PriceFiles.h"

#include <QString>

namespace mainwindow {

class MDITR;

// "ID_AdressesWeb": the internet settings window, modal.
void ShowInternetSettings(MDITR& frame);

// A supplier configuration's update tool `id`: the source chooser, the checks
// of a local file (language of a price file, its date against the base's last
// update), then the update window. The dialog replies are emptied afterwards.
void ConfigurationUpgradeCommand(MDITR& frame, const QString& id);
// The update source chooser of the supplier configuration `configName` (its file
// name in the Windows folder), then the update window of the chosen source.
void OfferConfigurationUpgrade(MDITR& frame, const QString& configName);

using transfer::BracketDateOfFileName;

} // namespace mainwindow

// The supplier order format shipped with the program: a delimited text file of
// the ordered articles (reference, designation, quantity, unit, net unit
// price), with semicolons and decimal commas whatever the system's settings,
// as French spreadsheets read it. A start copies it into the settings folder,
// where the order dialog takes it while the settings name no format.
#pragma once

#include <QString>

namespace mainwindow {

// Writes the format file into `folder` (which ends with its separator) under
// startup::ShippedOrderFormatName, replacing one there. False when it could
// not be written.
bool WriteSampleOrderFormat(const QString& folder);

} // namespace mainwindow

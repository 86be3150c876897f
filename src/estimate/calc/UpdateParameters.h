// The parameter file the update-from-databases dialog leaves in the
// temporary folder (Update.TMP), read at the start of a price update.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace calc {

struct UpdateParameters {
    std::array<QString, 21> Choices; // lines 1 to 21: "Y" or "N"
    QString Ranges;                  // the column-range flags of minute columns 1 to 95
    QStringList Lines;               // the lines after the 21st ("([81-95])" line for the three range lines)
};

// Reads Update.TMP of the temporary folder into `parameters`; false, and
// `parameters` unchanged, when there is no such file.
bool ReadUpdateParameters(UpdateParameters& parameters);

} // namespace calc

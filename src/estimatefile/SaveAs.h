// Save As: the choice of the name an estimate is saved under, with a proposed
// name for a new version or for the next progress statement.
#pragma once

#include <QString>

#include <functional>

namespace estimatefile {

class EstimateFileWindow;

// A quotation number with its next version suffix: "DV1234" gives
// "DV1234-001", "DV1234-001" gives "DV1234-002".
QString NextVersionedNumber(const QString& number);

// The next progress statement's name from the current file name (extension
// included): "Devis - 001.dvz" gives "Devis - 002"; a name without that
// ending gets " - 002".
QString NextSituationName(const QString& fileName);

// A proposal made fit for a file name: line breaks and quotes removed, the
// characters a file name cannot hold, points and control characters as "-",
// trimmed, a final "DEV" or "DVZ" removed.
QString CleanProposedName(const QString& proposal);

// The proposed-name choice (RecordAsForm): "RECORDAS", "ANOTHERNAME" or empty
// (cancel). Shows the dialog unless replaced.
using RecordAsChooser = std::function<QString(const QString& proposal, const QString& folder)>;
RecordAsChooser& RecordAsChoice();

// Asks where to save the estimate of `window` under another name; `chosen`
// gets the full path, or an empty text when the user cancelled. `newVersion`
// asks for a name proposal for a new version. The second argument is unused.
void SaveAs(EstimateFileWindow& window, QString& chosen, QString& unused, bool newVersion);

} // namespace estimatefile

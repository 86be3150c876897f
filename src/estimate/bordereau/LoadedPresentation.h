// The sheet parts of another estimate's presentation copied into an open
// estimate's task and bordereau workbook.
#pragma once

namespace sheet {
class Workbook;
}

namespace bordereau {

// From `source` (another estimate's stored task and bordereau workbook) into
// `target`: cells P1:Z2 of the bordereau sheet, the width and hidden state of
// its columns 1 to 9 and its grid (shown when W1 is not 0); with `pageSetup`,
// its page set-up and print scale too.
void LoadBordereauPresentation(const sheet::Workbook& source, sheet::Workbook& target, bool pageSetup);

} // namespace bordereau

// The hand-off of the estimate to the work follow-up program TRXport.EXE of the program
// folder: two exchange files in the temporary folder, the program started without
// arguments, and the estimate windows kept disabled until it has ended.
//
// TRXport1.tmp: 220 lines, UTF-8, each ended by CR LF, one value per line; numbers in
// digits with a full stop for decimals whatever the user's locale, flags -1 or 0, texts as
// they stand with their line breaks turned into blanks. TRXport2.tmp: the estimate
// workbook in our own workbook format.
#pragma once

#include <QString>
#include <QStringList>

namespace estimatefile {
struct EstimateOptions;
}
namespace sheetcommands {
struct LevelStyle;
}

namespace followup {

class FollowUpWindow;

// The mark of ConfigTimer's ticks that follow the follow-up program.
inline const QString FollowUpCaller = QStringLiteral("WFLO");
inline const QString FollowUpProgramName = QStringLiteral("TRXport.EXE");
inline const QString FollowUpValuesFile = QStringLiteral("TRXport1.tmp");
inline const QString FollowUpWorkbookFile = QStringLiteral("TRXport2.tmp");
// Left by the program in the user settings folder; removed before each start.
inline const QString FollowUpFinishedMarker = QStringLiteral("XPORTFinished.TMP");
inline constexpr int FollowUpLineCount = 220;

// The program: the program folder's TRXport.EXE.
QString FollowUpProgram();

// The lines of TRXport1.tmp for the estimate of `slot`.
QStringList FollowUpValueLines(int slot, const estimatefile::EstimateOptions& options,
                               const sheetcommands::LevelStyle& subTotal);

// FromTimer false: the user's command, ending in the program started and followed;
// true: one running check, which frees the windows once the program has ended.
void ExportToWorkFollower(FollowUpWindow& window, bool FromTimer);

// A tick of ConfigTimer for the follow-up program: the first one that finds it running turns
// the wait panel into its notice over the window; then the running check.
void FollowUpTick(FollowUpWindow& window);

} // namespace followup

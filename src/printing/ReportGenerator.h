// The hand-off of the estimate to the outside report generator: the checks, the leaf marks
// of the task sheet, the exchange files of the user settings folder, the generator's start
// and the marker files it leaves.
//
// The generator is the program the user set (HKEY_CURRENT_USER "admintr\programs", value
// "ReportGenerator"); it is started with one argument, the user settings folder, which holds
// ForReports.INI, SpredRep.VTS and SpredShe.VTS and where it leaves PVCalc.TMP (recalculate),
// COption.TMP (the rounding options first), ModeChg.TMP (rounded mode first) and
// Finished.TMP (it has ended).
#pragma once

#include <QString>

namespace sheet {
class Workbook;
}

namespace reports {

class ReportWindow;

// The mark of ConfigTimer's ticks that follow the report generator.
inline const QString ReportGeneratorCaller = QStringLiteral("RGEN");
// LeafTaskMark: -1 in this column of the task sheet for a task without sub-tasks, else 0.
inline constexpr int LeafTaskMarkColumn = 253;
inline constexpr int ForReportsLineCount = 2479;

// Where the setting is kept.
inline const QString ReportGeneratorKey = QStringLiteral("admintr\\programs");
inline const QString ReportGeneratorValue = QStringLiteral("ReportGenerator");

// The report generator's program; empty when none is configured.
QString ReportGeneratorProgram();
// The exchange and marker files: `name` in the user settings folder.
QString ReportExchangeFile(const QString& name);

// The text with every carriage return and line feed turned into a blank.
QString FlattenReportText(const QString& text);

// Writes ForReports.INI for the window's estimate, then its estimate workbook to SpredRep.VTS
// and its environment workbook to SpredShe.VTS (failures of the workbooks ignored). False,
// after its message, when ForReports.INI cannot be written.
bool WriteReportGeneratorFiles(ReportWindow& window);

// FromTimer false: the whole hand-off, ending in the generator started and followed;
// true: the marker files evaluated.
void BuildReportAndPrint(ReportWindow& window, bool FromTimer);

// A tick of ConfigTimer for the generator: the first one that finds it running turns the
// wait panel into its notice over the window; then the marker files are evaluated.
void ReportGeneratorTick(ReportWindow& window);

// The margin question: true, without a question, when the estimate's total cost (task sheet,
// row 3, column 6) is not strictly within 1 % of its total selling price (column 9); else
// true only when the user answers Yes.
bool NearlyNilMarginAccepted(const sheet::Workbook& estimate);

// True while the generator started last runs.
bool ReportGeneratorRuns();

} // namespace reports

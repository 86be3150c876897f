// The printing and page commands of the dispatcher, by view letter.
#pragma once

namespace mainwindow {

struct Command;

// "ID_Imprimer", "ID_Apercuavantimpression", "ID_Zoned'impression", "ID_Impressiondestitres",
// "ID_Miseenpage", "ID_Configurerl'imprimante", "ID_InsertPageBreak", "ID_RemovePageBreak".
void PrintCommand(const Command& c);
void PrintPreviewCommand(const Command& c);
void PrintAreaCommand(const Command& c);
void PrintTitlesCommand(const Command& c);
void PageSetupCommand(const Command& c);
void PrinterSetupCommand(const Command& c);
void InsertPageBreakCommand(const Command& c);
void RemovePageBreakCommand(const Command& c);
// "ID_Generateuretats": the prices brought up to date when the estimate asks it, then the
// hand-off to the report generator; nothing when no generator is configured.
void ReportGeneratorCommand(const Command& c);
bool ReportGeneratorSetUp();

// "ID_Statistiques": the recap window over the current task in views A and B; in view M
// through the minute's Calc menu, after the undo point is closed.
void StatisticsCommand(const Command& c);
// "ID_ColorMarkers": the marker colouring of a position, in views A, B and M.
void ColorMarkersCommand(const Command& c);

} // namespace mainwindow

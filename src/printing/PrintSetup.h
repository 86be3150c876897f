// The print set-up commands of the bordereau, the minute and the environment workbook,
// the environment's page breaks, and the environment print and preview.
#pragma once

namespace reports {

class PrintWindow;

// Bordereau (the estimate workbook's current sheet).
void SetPrintArea(PrintWindow& window);
void SetPrintTitles(PrintWindow& window);
void PageSetup(PrintWindow& window);
void ConfigPrinter(PrintWindow& window);
// Minute and nomenclature: the printer set-up alone.
void MinuteConfigPrinter(PrintWindow& window);
// Environment workbook (its current sheet).
void EPrintAreaMnu_Click(PrintWindow& window);
void EPageSetupMnu_Click(PrintWindow& window);
void EConfigPrinter_Click(PrintWindow& window);
// A page break added or removed at the selected whole row or column.
void EInsertPB(PrintWindow& window);
void ERemovePB(PrintWindow& window);
// Prints (preview false) or previews the environment's current sheet with the program's
// header, footer and, on its own pages, layout.
void EmPrintEnviron(PrintWindow& window, bool preview);
void EC_Print(PrintWindow& window);

} // namespace reports

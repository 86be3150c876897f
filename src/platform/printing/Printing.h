// Printing of laid-out rows of text: a title, a page header and a table of
// cells, on the printer chosen in the print dialog or into a PDF file.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

namespace printing {

struct PrintedTable {
    QString Title;                 // the document's name
    QString Header;                // printed at the top of every page
    std::vector<QStringList> Rows; // the cells' texts, row by row; the first row is repeated as the headings
    bool Landscape = true;
};

struct Globals {
    // When set, prints go into this PDF file without the print dialog.
    QString OutputPdf;
    // The installed printers' names as the tests give them; unset: the system's.
    std::function<QStringList()> PrinterNames;
};

Globals& G();
void ResetGlobals();

// The rows of each page when `rowsPerPage` rows fit on one (headings included).
std::vector<std::vector<QStringList>> PaginateRows(const std::vector<QStringList>& rows, int rowsPerPage);

// Prints the table; returns the pages printed, 0 when the user cancelled, -1 when the printer failed.
int PrintTable(const PrintedTable& table, QWidget* parent = nullptr);

// The names of the installed printers; empty when there is none.
QStringList InstalledPrinterNames();

} // namespace printing

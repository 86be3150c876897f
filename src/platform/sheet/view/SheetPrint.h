// Printing of a sheet through QPrinter (a printer, or a PDF file): the pages as Paginate
// cuts them, with their headers, footers, repeated titles, grid lines and headings.
#pragma once

#include <functional>

class QDialog;
class QPrinter;
class QWidget;

namespace sheet {

class Sheet;
struct PageSetup;

// Paper, orientation and the full page for our own margins.
void ApplyPageSetup(QPrinter& printer, const PageSetup& setup);
// Prints every page; answers the number printed. Error(ErrFileUnwritable) when the printer
// cannot begin (a PDF file that cannot be written ...).
int PrintSheet(const Sheet& sheet, QPrinter& printer);
// The print preview of the sheet, printing when the user asks; modal, through `run` when given.
// `failed` is told of a printer that could not print.
void PreviewSheet(const Sheet& sheet, QWidget* parent = nullptr, const std::function<void(QDialog&)>& run = {},
                  const std::function<void(QPrinter&)>& failed = {});

} // namespace sheet

// The price-breakdown listing: for each task priced by its minute, how the price of each
// row of its minute divides into the kind lists, the add-ons and the mark-up; drawn on
// the printer (or a PDF file) from the settings of Decomp.TMP.
#pragma once

class QWidget;

namespace printing {
class TwipsCanvas;
}

namespace reports {

class PrintWindow;
struct BreakdownLayout;

// What the listing reads and sets of the print dialog that runs it.
struct BreakdownRun {
    bool WholeEstimateListing = false;
    bool StopRequested = false; // tested after each task
    int StartPosition = 0;      // the task position of a branch listing outside the task view
    int CurPage = 0;            // the page counter
};

// Asks for the printer and the scope (whole estimate, or the current task and its
// sub-tasks), reads Decomp.TMP and prints. Every failure is told to the user.
void PrintPriceBreakdown(PrintWindow& window, BreakdownRun& run, QWidget* parent);

// The listing drawn on `canvas`, `copies` times each task, once the scope is chosen (the
// task records stand on the first record or on the chosen task). False when the printer
// failed, which has been told.
bool ListPriceBreakdown(PrintWindow& window, BreakdownRun& run, printing::TwipsCanvas& canvas,
                        const BreakdownLayout& layout, int copies);

} // namespace reports

/*
 * Prints the price breakdown of one task, a branch of tasks or a whole estimate.
 * PrintPriceBreakdown gathers settings, printer and scope, then ListPriceBreakdown hands the open
 * canvas to a Listing, which walks the task records and draws each task's pages. The walk has no
 * list of its own: ChooseScope leaves the task recordset on the starting record and Listing moves
 * on from there. A task's lines are grouped into rows and summed first, because the scale applied
 * to each row depends on the total of them all. Page numbers carry from task to task in
 * BreakdownRun.
 */
#include "printing/PriceBreakdown.h"

#include "platform/dao/Dao.h"
#include "platform/printing/TwipsCanvas.h"
#include "platform/sheet/LargeHeap.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "printing/BreakdownLayout.h"
#include "printing/BreakdownPages.h"
#include "printing/ListingPrinter.h"
#include "printing/SheetOutput.h"
#include "printing/PrintWindow.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <map>
#include <numeric>

namespace reports {

using startup::Text;

namespace {

// Raised by ReadLine for a line whose free field is null.
constexpr int InvalidUseOfNull = 94;
// Upper bound of the line seek; lines numbered from 10000 on are not listed.
constexpr int LastListedLine = 9999;
// When this bit is set, the pages are drawn without the banner.
constexpr qint32 NoBannerBit = 0x40; // EHPrintWord
constexpr int UnpricedLinesText = 9476;

// Minute fields by position.
enum MinuteField {
    // These numbers index the recordset directly, so they must follow the order of its fields; the
    // gaps are fields the listing does not read.
    TaskIndexField = 0,
    LineNumberField = 1,
    DescriptionField = 2,
    UnitField = 3,
    QuantityField = 4,
    PricePerUnitField = 5,
    SupplyKindField = 7,
    TotalSupplyField = 10,
    TimeKindField = 13,
    TotalAmountForTimeField = 16,
    TotalCostField = 17,
    FreeFieldField = 25,
    LineSellingPriceField = 28,
    FreeDouble2Field = 31,
};

// The task record fields the listing reads.
struct BreakdownTask {
    QString Key;
    int Position = 0;
    bool ForcedMode = false;
    bool IsAMinute = false;
    bool ByTotal = false;
    double Quantity = 0;
    double ForcedSellingPricePerUnit = 0;
    BreakdownTaskHeader Header;

    // Gives 0 for a task not priced by total and also for one by total whose quantity is zero, the
    // same two cases in which PrintCopy leaves its first pass undivided.
    double PerUnit() const { return ByTotal ? Quantity : 0; }
};

// Copies the current record into plain values, so the task stays usable after the recordset moves.
// Null fields come out as zero, false or empty text.
BreakdownTask ReadTask(const dao::Recordset& tasks)
{
    auto field = [&tasks](const char* name) { return tasks(QLatin1String(name)).Value(); };
    BreakdownTask task;
    task.Key = field("WPRIndex").toString();
    task.Position = field("WPRPosOnScreen").toInt();
    task.ForcedMode = field("WPRForcedMode").toInt() != 0;
    task.IsAMinute = field("WPRIsAMinute").toInt() != 0;
    task.ByTotal = field("WPRByTotal").toInt() != 0;
    task.Quantity = field("WPRQuantity").toDouble();
    task.ForcedSellingPricePerUnit = field("WPRForcedSellingPricePerUnit").toDouble();
    task.Header.Label = field("WPRLabel").toString();
    task.Header.ThirdLines = field("WPRThirdLines").toString();
    task.Header.Unit = field("WPRUnit").toString();
    task.Header.InternalQuantity = field("WPRInternalQuantity").toDouble();
    return task;
}

// The task's key cut before its first "00" pair.
QString BranchPrefix(const QString& key)
{
    // Steps by whole pairs, so zeros that straddle two pairs do not count: "100200" is read as 10,
    // 02, 00 and gives "1002", not "1". A key without a "00" pair is returned whole.
    for (qsizetype i = 0; i + 1 < key.size(); i += 2)
        if (key.mid(i, 2) == QLatin1String("00"))
            return key.left(i);
    return key;
}

// The number of the task's last line below 10000; 0 when it has none.
int LastLineNumber(dao::Recordset& lines, const QString& key)
{
    lines.Seek(QStringLiteral("<="), {key, LastListedLine});
    if (lines.NoMatch() || lines(TaskIndexField).Value().toString() != key)
        return 0;
    return lines(LineNumberField).Value().toInt();
}

BreakdownLine ReadLine(const dao::Recordset& lines)
{
    const QVariant freeField = lines(FreeFieldField).Value();
    // Only the free field is refused when null; the other fields turn a null into zero or empty
    // text.
    if (!freeField.isValid())
        dao::Fail(InvalidUseOfNull);
    BreakdownLine line;
    line.LineNumber = lines(LineNumberField).Value().toInt();
    line.Description = lines(DescriptionField).Value().toString();
    line.Unit = lines(UnitField).Value().toString();
    line.Quantity = lines(QuantityField).Value().toDouble();
    line.PricePerUnit = lines(PricePerUnitField).Value().toDouble();
    line.SupplyKind = lines(SupplyKindField).Value().toInt();
    line.TotalSupply = lines(TotalSupplyField).Value().toDouble();
    line.TimeKind = lines(TimeKindField).Value().toInt();
    line.TotalAmountForTime = lines(TotalAmountForTimeField).Value().toDouble();
    line.TotalCost = lines(TotalCostField).Value().toDouble();
    // Padded to at least ten characters so that its fixed positions can be read even when the
    // stored text is short. Longer text is not cut.
    line.FreeField = freeField.toString().leftJustified(10, QLatin1Char(' '));
    line.LineSellingPrice = lines(LineSellingPriceField).Value().toDouble();
    line.FreeDouble2 = lines(FreeDouble2Field).Value().toDouble();
    return line;
}

// All three conditions must hold, so a line with a description but no amounts still counts.
// ReadTaskLines drops such lines only from the end; an empty line between two others stays.
bool Meaningless(const BreakdownLine& line)
{
    return line.Description.trimmed().isEmpty() && line.TotalCost == 0 && line.Quantity == 0;
}

// Lines 1 to the last meaningful line below 10000.
std::vector<BreakdownLine> ReadTaskLines(dao::Recordset& lines, const QString& key, int lastLine)
{
    std::vector<BreakdownLine> read;
    if (lastLine < 1)
        return read;
    lines.Seek(QStringLiteral(">="), {key, 1});
    while (!lines.EOF_() && lines(TaskIndexField).Value().toString() == key &&
           lines(LineNumberField).Value().toInt() <= lastLine) {
        read.push_back(ReadLine(lines));
        lines.MoveNext();
    }
    while (!read.empty() && Meaningless(read.back()))
        read.pop_back();
    return read;
}

// The first line of a row lends its text and quantity to the whole row, while the amounts beside
// it are sums over the row's lines.
BreakdownRowText RowText(const BreakdownLine& line)
{
    return {line.Description, line.Unit, line.Quantity, line.FreeField, line.StartsGroup()};
}

void ShowTaskError(const dao::Error& error)
{
    // The number is padded to six digits: error 94 shows as 000094.
    ui::MsgBox(Text(6504) + QStringLiteral("\r\r") + Text(2537) + QLatin1Char(' ') +
                   QStringLiteral("%1").arg(error.Number(), 6, 10, QLatin1Char('0')) + QLatin1Char('\r') +
                   error.Description(),
               ui::vbExclamation);
}

// One listing run: the walk over the tasks and the pages of each.
class Listing {
public:
    Listing(PrintWindow& window, BreakdownRun& run, printing::TwipsCanvas& canvas, const BreakdownLayout& layout,
            int copies)
        : window_(window), run_(run), layout_(layout), copies_(copies),
          tasks_(window.PrintTaskRecords()), lines_(window.PrintMinuteRecords()), pages_(canvas, PageSettings())
    {
        // The coefficients belong to the estimate's slot, so they are looked up through the
        // quotation the print window works on.
        const auto slot = startup::SlotIndex(window.PrintBase().QuotationID);
        const startup::EstimateSlotArrays& estimates = startup::G().Estimates;
        terms_ = BreakdownTermsOf(layout, estimates.SupplyKindCoeffs.at(slot), estimates.TimeKindCoeffs.at(slot));
    }

    // False when the printer failed or the listing had to stop on an error.
    bool Run();

private:
    enum class Outcome { Printed, Stop, PrinterFailed };

    BreakdownPageSettings PageSettings() const;
    bool NextTaskToPrint(const QString& prefix);
    bool InBranch(const QString& prefix) const;
    Outcome PrintTask(const BreakdownTask& task, bool single);
    Outcome PrintCopy(const BreakdownTask& task, const std::vector<BreakdownLine>& lines, dao::Error failure,
                      bool single);
    void CheckTolerance(const BreakdownTask& task, BreakdownValues& totals) const;
    void ReportUnpricedLines() const;

    PrintWindow& window_;
    BreakdownRun& run_;
    // Held by reference: the layout, like the window and the run, must outlive the listing.
    const BreakdownLayout& layout_;
    int copies_;
    dao::Recordset& tasks_;
    dao::Recordset& lines_;
    BreakdownTerms terms_;
    // Must stay declared after window_ and layout_, because its initialiser calls PageSettings(),
    // which reads both.
    BreakdownPages pages_;
    // One warning about forced tasks is enough for a run, however many are skipped.
    bool forcedWarned_ = false;
    // Sorted by label, so the final report is not in printing order, and tasks with the same label
    // share one entry.
    std::map<QString, std::vector<int>> unpriced_; // task label -> line numbers
};

BreakdownPageSettings Listing::PageSettings() const
{
    const PrintEstimateSettings settings = window_.PrintSettings();
    BreakdownPageSettings page;
    page.AddOnPercent1 = layout_.AddOnPercent1;
    page.AddOnPercent2 = layout_.AddOnPercent2;
    page.MarkupPercent = layout_.MarkupPercent;
    page.Banner = (settings.EHPrintWord & NoBannerBit) == 0;
    page.SingleCur = settings.SingleCur;
    page.MultipleCur = settings.MultipleCur;
    // Taken once when the listing is built, so all its pages get the same start time.
    page.Started = QDateTime::currentDateTime();
    page.FileName = startup::GetEstimateFileName(window_.PrintBase().QuotationID);
    return page;
}

bool Listing::InBranch(const QString& prefix) const
{
    // A branch holds the tasks whose key begins with the prefix: "0102" takes in "010200" and
    // "010203", but not "010300".
    return run_.WholeEstimateListing || tasks_(QStringLiteral("WPRIndex")).Value().toString().startsWith(prefix);
}

// From the current record: the next task that is printed; false at the end of the walk.
bool Listing::NextTaskToPrint(const QString& prefix)
{
    while (!tasks_.EOF_()) {
        // The first record outside the branch ends the walk, which relies on the tasks of a branch
        // following one another in the index.
        if (!InBranch(prefix))
            return false;
        const BreakdownTask task = ReadTask(tasks_);
        const bool hasLines = LastLineNumber(lines_, task.Key) > 0;
        // On success the recordset stays on the task found, and Run reads it from there. Headings,
        // tasks without lines and forced tasks are passed over.
        if (!task.ForcedMode && task.IsAMinute && hasLines)
            return true;
        if (task.ForcedMode && !forcedWarned_) {
            forcedWarned_ = true;
            ui::MsgBox(Text(3154), ui::vbExclamation, Text(1286));
        }
        tasks_.MoveNext();
    }
    return false;
}

bool Listing::Run()
{
    // A task without subtasks is printed directly, without the tests of NextTaskToPrint;
    // PrintPriceBreakdown has already refused it if it is forced.
    const bool single = !run_.WholeEstimateListing &&
                        !window_.PrintTaskHasSubTasks(tasks_(QStringLiteral("WPRPosOnScreen")).Value().toInt());
    Outcome outcome = Outcome::Printed;
    if (single) {
        outcome = PrintTask(ReadTask(tasks_), true);
    } else {
        const QString prefix = BranchPrefix(tasks_(QStringLiteral("WPRIndex")).Value().toString());
        while (outcome == Outcome::Printed && !run_.StopRequested && !tasks_.EOF_()) {
            // Moving first steps off the heading the branch starts on, and later off the task just
            // printed. Without it the same task would be found again and again.
            tasks_.MoveNext();
            if (!NextTaskToPrint(prefix))
                break;
            outcome = PrintTask(ReadTask(tasks_), false);
            // Lets waiting window events run between tasks. StopRequested is tested only at the
            // top of the loop, so a stop never cuts a task short.
            QCoreApplication::processEvents();
        }
    }
    if (outcome == Outcome::PrinterFailed)
        ui::MsgBox(Text(2469), ui::vbCritical);
    ReportUnpricedLines();
    // Outcome::Stop also returns true: its message was shown when it arose, and false is kept for
    // the printer failure told above.
    return outcome != Outcome::PrinterFailed;
}

Listing::Outcome Listing::PrintTask(const BreakdownTask& task, bool single)
{
    std::vector<BreakdownLine> lines;
    dao::Error failure(0, {});
    // A read error is kept in `failure` instead of ending the run. `lines` is assigned only when
    // the whole read succeeds, so it stays empty after an error.
    dao::ErrorNumberOf([&] { lines = ReadTaskLines(lines_, task.Key, LastLineNumber(lines_, task.Key)); }, &failure);
    // Done before the copies are drawn; inside the loop below, a line would be reported once for
    // each copy.
    for (const BreakdownLine& line : lines)
        if (line.Unpriced())
            unpriced_[task.Header.Label.trimmed()].push_back(line.LineNumber);
    for (int copy = 0; copy < copies_; ++copy) {
        // `failure` is passed by value, so an error met while working out one copy does not carry
        // over into the next.
        const Outcome outcome = PrintCopy(task, lines, failure, single);
        if (outcome != Outcome::Printed)
            return outcome;
    }
    return Outcome::Printed;
}

// One copy of a task's pages. A failure to read its lines or to work out their values is
// told on its first page, which then shows the totals of what was worked out.
Listing::Outcome Listing::PrintCopy(const BreakdownTask& task, const std::vector<BreakdownLine>& lines,
                                    dao::Error failure, bool single)
{
    const std::vector<BreakdownRowSpan> rows = FormBreakdownRows(lines);
    std::vector<BreakdownRowSums> sums;
    bool forcedLine = false;
    if (failure.Number() == 0)
        dao::ErrorNumberOf(
            [&] {
                for (const BreakdownRowSpan& row : rows) {
                    // Assigns and tests in one go. Only the first line of each row is looked at,
                    // and a nonzero value ends the listing before this copy gets a page.
                    if ((forcedLine = lines[row.First].FreeDouble2 != 0))
                        return;
                    sums.push_back(SumBreakdownRow(lines, row, terms_));
                }
            },
            &failure);
    if (forcedLine) {
        ui::MsgBox(Text(5372), ui::vbCritical);
        return Outcome::Stop;
    }
    // The first pass values the rows before any scaling. It must cover all of them before the
    // first is drawn, since both the scale and the header's price come from its total.
    const std::vector<double> rowValues = FirstPassValues(sums, terms_.UseLineSellingPrices);
    double firstPass = std::accumulate(rowValues.begin(), rowValues.end(), 0.0);
    // Brings the total down to one unit: rows of 300 and 200 on a quantity of 20 give 500, then
    // 25. A zero quantity is left undivided.
    if (task.ByTotal && task.Quantity != 0)
        firstPass /= task.Quantity;
    const double scale = BreakdownScaleFactor(terms_, firstPass, task.ForcedSellingPricePerUnit);
    BreakdownTaskHeader header = task.Header;
    // With line selling prices the header shows the price the lines add up to, otherwise the one
    // stored on the task.
    header.UnitPrice = terms_.UseLineSellingPrices ? firstPass : task.ForcedSellingPricePerUnit;
    // A single task starts again at 1 for each copy, while other listings number straight on. Two
    // copies of three pages are 1 to 3 twice in the first case, 1 to 3 and 4 to 6 in the second.
    run_.CurPage = single ? 1 : run_.CurPage + 1;
    if (!pages_.StartTask(header, run_.CurPage))
        return Outcome::PrinterFailed;
    BreakdownValues totals{};
    if (failure.Number() != 0)
        ShowTaskError(failure);
    // After a failure no row is drawn and `totals` keeps its zeros.
    for (std::size_t r = 0; r < sums.size() && failure.Number() == 0; ++r) {
        const BreakdownValues values = BreakdownRowValues(sums[r], rowValues[r], terms_, scale, task.PerUnit());
        for (std::size_t c = 0; c < BreakdownColumnCount; ++c)
            totals[c] += values[c];
        if (!pages_.AddRow(RowText(lines[rows[r].First]), values))
            return Outcome::PrinterFailed;
    }
    // Takes up the pages the rows ran on to, so the next task or copy continues from the last one.
    run_.CurPage = pages_.Page();
    if (terms_.FitToTaskPrice)
        CheckTolerance(task, totals);
    pages_.EndTask(totals);
    return Outcome::Printed;
}

// The row-value total against the task's price, within 1 %; the totals row shows the price.
void Listing::CheckTolerance(const BreakdownTask& task, BreakdownValues& totals) const
{
    const double price = task.ForcedSellingPricePerUnit;
    const double total = totals[RowValueColumn];
    // For a price of 200, a total of 199 passes and one of 197 or 203 brings the message. With a
    // price of zero only a total of exactly zero passes.
    if (total < price * 0.99 || total > price * 1.01)
        ui::MsgBox(Text(3851) + QLatin1Char(' ') + task.Header.Label + QLatin1Char(' ') + Text(6508) +
                       QStringLiteral("\r\r") + Text(3880) + QStringLiteral("\r\r") + Text(4206) + QLatin1Char(' ') +
                       startup::FormatShownNumber(total, QStringLiteral("0.00")),
                   ui::vbCritical, Text(2490));
    // Done whether or not the message was shown, so small rounding differences do not reach the
    // totals row.
    totals[RowValueColumn] = price;
}

// The lines whose unit price is the no-price marker, left out of the amounts.
void Listing::ReportUnpricedLines() const
{
    if (unpriced_.empty())
        return;
    QString prompt = Text(UnpricedLinesText);
    for (const auto& [label, numbers] : unpriced_) {
        QStringList shown;
        for (const int number : numbers)
            shown << QString::number(number);
        // Each task gets its own line, such as "Label : 3, 7".
        prompt += QLatin1Char('\r') + label + QStringLiteral(" : ") + shown.join(QStringLiteral(", "));
    }
    ui::MsgBox(prompt, ui::vbExclamation);
}

// The current task of a branch listing: the estimate sheet's row in the task view, else
// the position the print dialog was opened on.
int BranchStartPosition(PrintWindow& window, const BreakdownRun& run)
{
    constexpr int FirstTaskRow = 3;
    // Position 0 is on row 3 of the sheet, so an active cell in row 10 gives position 7.
    if (startup::GetWhereAmIString() == QLatin1String("A"))
        return window.PrintEstimateBook().sheet(1).activeCell().row - FirstTaskRow;
    return run.StartPosition;
}

// The scope question; false on Cancel. Positions the task records for the listing.
bool ChooseScope(PrintWindow& window, BreakdownRun& run)
{
    // Yes lists the whole estimate and No the current branch or task; No is the default button.
    const int answer = ui::MsgBox(Text(6776) + QStringLiteral("\r\r") + Text(6793),
                                  ui::vbYesNoCancel | ui::vbDefaultButton2 | ui::vbQuestion, Text(3548));
    if (answer == ui::vbCancel)
        return false;
    dao::Recordset& tasks = window.PrintTaskRecords();
    // Set before either move: the seek below looks up screen positions, and the walk that follows
    // runs in this order.
    tasks.setIndex(QStringLiteral("ScreenIndex"));
    if (answer == ui::vbYes) {
        run.WholeEstimateListing = true;
        tasks.MoveFirst();
    } else {
        tasks.Seek(QStringLiteral(">="), {BranchStartPosition(window, run)});
    }
    return !tasks.EOF_();
}

// The settings last confirmed in the options dialog, the default ones before the dialog was
// ever confirmed; false (and said) when the settings file cannot be read.
bool ReadListingSettings(BreakdownLayout& layout)
{
    layout = DefaultBreakdownLayout();
    // The defaults stand when there is no file, which is not an error. After a failed read the
    // caller gives up, so a partly filled layout is not used.
    if (!QFile::exists(BreakdownSettingsFile()) || ReadBreakdownLayout(BreakdownSettingsFile(), layout))
        return true;
    ui::MsgBox(Text(6878), ui::vbExclamation);
    return false;
}

} // namespace

bool ListPriceBreakdown(PrintWindow& window, BreakdownRun& run, printing::TwipsCanvas& canvas,
                        const BreakdownLayout& layout, int copies)
{
    const sheet::HeapTopKept heapTop; // the PDF engine frees and regrows its buffers at each page
    // Catches database errors that arise outside the reading and summing of a single task, such as
    // in the walk itself.
    try {
        Listing listing(window, run, canvas, layout, copies);
        return listing.Run();
    } catch (const dao::Error& error) {
        ShowTaskError(error);
        // The error has been told and is not the printer's, so the caller may still report a
        // failure to end the document.
        return true;
    }
}

void PrintPriceBreakdown(PrintWindow& window, BreakdownRun& run, QWidget* parent)
{
    run.WholeEstimateListing = false;
    BreakdownLayout layout;
    if (!ReadListingSettings(layout))
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Set ahead of the dialog, so that it opens on A4 landscape.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    int copies = 1;
    if (!ShowListingPrinterDialog(printer, copies, parent))
        return;
    if (!ChooseScope(window, run)) {
        // ChooseScope may have set this flag before returning false, so it is cleared on this way
        // out as on the later ones.
        run.WholeEstimateListing = false;
        return;
    }
    // Tests the record ChooseScope stopped on, the start of the listing. Forced tasks met further
    // on are skipped with a warning instead.
    if (window.PrintTaskRecords()(QStringLiteral("WPRForcedMode")).Value().toInt() != 0) {
        ui::MsgBox(Text(5373), ui::vbCritical);
        run.WholeEstimateListing = false;
        return;
    }
    // The first page adds one to this and so becomes page 1.
    run.CurPage = 0;
    // Set again because the dialog lets the user change paper and orientation, while the listing
    // is laid out for A4 landscape.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    std::unique_ptr<printing::TwipsCanvas> canvas = printing::OpenPrinterCanvas(printer);
    if (!canvas) {
        ReportPrintFailure(printer);
        run.WholeEstimateListing = false;
        return;
    }
    const ui::BusyCursor hourglass;
    const bool printed = ListPriceBreakdown(window, run, *canvas, layout, copies);
    // The document is ended in every case, as the call comes first in the condition. When
    // `printed` is false the user has already been told, so no second message follows.
    if (!canvas->EndDocument() && printed)
        ReportPrintFailure(printer);
    QCoreApplication::processEvents();
    run.WholeEstimateListing = false;
}

} // namespace reports

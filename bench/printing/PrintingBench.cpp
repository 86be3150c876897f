// The listings of an estimate of 5,000 minute tasks of 20 lines into PDF files: the whole
// price breakdown (one page a task) and the bordereau (one row a task, the sheet
// printing), each against a raw QPdfWriter loop drawing the same texts and rectangles on
// as many pages. Prints pages per second, the ratios, how much more memory (not counting
// the mapped database) the breakdown holds when its page count grows tenfold, and each bar
// as "BAR <what>: <value> <= <limit>". The breakdown and its raw loop run in turn, five
// times each; their bars take the medians.
#include "database/EstimateDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/printing/TwipsCanvas.h"
#include "platform/sheet/view/SheetPrint.h"
#include "platform/sheet/Workbook.h"
#include "printing/BreakdownLayout.h"
#include "printing/PriceBreakdown.h"
#include "printing/PrintWindow.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include "../BarLine.h"
#include "../InTurn.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kTasks = 5000;
constexpr int kLinesPerTask = 20;
constexpr int kSmallTasks = 500;
constexpr int kBarPages = 500;
constexpr double kBarSeconds = 10;
constexpr double kBarRatio = 2;
constexpr double kBreakdownBarRatio = 1.3;
constexpr int kRounds = 5; // each listing and its raw loop, in turn
constexpr double kBarMemoryMb = 8;

QString Key(int task)
{
    return QStringLiteral("01%1").arg(task, 4, 16, QLatin1Char('0')).toUpper() + QString(10, QLatin1Char('0'));
}

// An estimate database of `tasks` minute tasks under the root.
QString MakeEstimate(const QString& path, int tasks)
{
    database::CreateEstimateDatabase(path, true, true, true);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    workspace.BeginTrans();
    const QString task =
        QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRIsAMinute, "
                       "WPRQuantity, WPRInternalQuantity, WPRForcedSellingPricePerUnit) "
                       "VALUES (?, ?, ?, 'u', -1, 1, 1, 0)");
    const QString line = QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Quantity, "
                                        "TotalSupply, TotalAmountForTime, TotalCost, SupplyKind, TimeKind, FreeField) "
                                        "VALUES (?, ?, ?, 'm', ?, ?, ?, ?, ?, ?, '')");
    db.Execute(task, {QStringLiteral("0100000000000000"), 0, QStringLiteral("Devis")});
    for (int t = 1; t <= tasks; ++t) {
        db.Execute(task, {Key(t), t, QStringLiteral("Tâche %1").arg(t)});
        for (int l = 1; l <= kLinesPerTask; ++l) {
            const double supply = 10.0 * l + t % 7;
            const double labour = 3.5 * l;
            db.Execute(line,
                       {Key(t), l, QStringLiteral("Fourniture et pose de l'article %1 de la tâche %2").arg(l).arg(t), l,
                        supply, labour, supply + labour, l % 5, l % 3});
        }
    }
    workspace.CommitTrans();
    db.Close();
    return path;
}

// The estimate window as the listing sees it: its task and minute records.
class Window : public startup::EstimateWindowBase, public reports::PrintWindow {
public:
    explicit Window(const QString& path) : db(dao::DBEngine::DefaultWorkspace().OpenDatabase(path))
    {
        tasks = db.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        lines = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
        lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
        QuotationID = 0;
        book.insertSheets(1, 1);
    }
    startup::EstimateWindowBase& PrintBase() override { return *this; }
    sheet::Workbook& PrintEstimateBook() override { return book; }
    sheet::Workbook& PrintEnvironBook() override { return book; }
    reports::PrintEstimateSettings PrintSettings() const override
    {
        reports::PrintEstimateSettings settings;
        settings.SingleCur = QStringLiteral("euro");
        settings.MultipleCur = QStringLiteral("euros");
        return settings;
    }
    bool EnvironPricesDiffer() override { return false; }
    bool& PrintRunningRecall() override { return recall; }
    void MarkEnvironChanged() override {}
    dao::Recordset& PrintTaskRecords() override { return tasks; }
    dao::Recordset& PrintMinuteRecords() override { return lines; }
    bool PrintTaskHasSubTasks(int) const override { return true; }
    void SetPrintDialogOpen(bool) override {}
    void RecalculateCostPrices() override {}
    void RecalculateAllPrices() override {}
    void RedistributeSellingPrices() override {}
    bool SellingPriceColumnsShown() const override { return false; }
    QString& SharedDCPFile() override { return dcpFile; }
    reports::RecapEstimateSettings RecapSettings() const override { return {}; }

    dao::Database db;
    dao::Recordset tasks;
    dao::Recordset lines;
    sheet::Workbook book;
    bool recall = false;
    QString dcpFile;
};

struct Data {
    QTemporaryDir folder;
    QString whole;
    QString small;
    QString pdf;
    sheet::Workbook bordereau;
    int breakdownPages = 0;
    int bordereauPages = 0;
    double smallPeakMb = 0;
    double wholePeakMb = 0;

    Data()
    {
        whole = MakeEstimate(folder.path() + QStringLiteral("/whole.dev"), kTasks);
        small = MakeEstimate(folder.path() + QStringLiteral("/small.dev"), kSmallTasks);
        pdf = folder.path() + QStringLiteral("/out.pdf");
        startup::G().Estimates.resize(1);
        startup::G().Estimates.SupplyKindCoeffs[0].fill(1.25);
        startup::G().Estimates.TimeKindCoeffs[0].fill(1.25);
        bordereau.insertSheets(1, 1);
        sheet::Sheet& sheet = bordereau.sheet(1);
        for (int t = 1; t <= kTasks; ++t) {
            sheet.setValue(t, 1, sheet::Value::text(QStringLiteral("1.%1").arg(t)));
            sheet.setValue(t, 2, sheet::Value::text(QStringLiteral("Tâche %1 : fourniture et pose").arg(t)));
            sheet.setValue(t, 3, sheet::Value::text(QStringLiteral("u")));
            for (int c = 4; c <= 9; ++c)
                sheet.setValue(t, c, sheet::Value::number(t * 1.5 + c));
        }
    }
};

Data& TheData()
{
    static Data data;
    return data;
}

// Resident memory not backed by files (the estimate's database is mapped), in MB.
double AnonymousMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Draws on the printer's canvas and notes the memory reached at each page.
class SampledCanvas : public printing::TwipsCanvas {
public:
    explicit SampledCanvas(printing::TwipsCanvas& canvas) : canvas_(canvas) {}
    double PageWidth() const override { return canvas_.PageWidth(); }
    double PageHeight() const override { return canvas_.PageHeight(); }
    void DrawText(double x, double y, const QString& text) override
    {
        canvas_.SetFont(Font());
        canvas_.DrawText(x, y, text);
    }
    void FillRect(double x1, double y1, double x2, double y2) override { canvas_.FillRect(x1, y1, x2, y2); }
    bool NewPage() override
    {
        PeakMb = std::max(PeakMb, AnonymousMb());
        return canvas_.NewPage();
    }
    bool EndDocument() override { return canvas_.EndDocument(); }

    double PeakMb = 0;

private:
    printing::TwipsCanvas& canvas_;
};

// The whole breakdown of `path` into the PDF file; its pages. `peakMb` gets the most
// memory the listing took at a page break over what the process held when it began
// (the most of all runs: memory an earlier run or the raw loop's recording left in the
// heap is not the listing's).
int PrintBreakdown(const QString& path, const QString& pdf, double& peakMb)
{
    Window window(path);
    window.tasks.setIndex(QStringLiteral("ScreenIndex"));
    window.tasks.MoveFirst();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    std::unique_ptr<printing::TwipsCanvas> canvas = printing::OpenPrinterCanvas(printer);
    SampledCanvas sampled(*canvas);
    const double startMb = AnonymousMb();
    reports::BreakdownRun run;
    run.WholeEstimateListing = true;
    reports::ListPriceBreakdown(window, run, sampled, reports::DefaultBreakdownLayout(), 1);
    canvas->EndDocument();
    peakMb = std::max(peakMb, sampled.PeakMb - startMb);
    return run.CurPage;
}

void Breakdown(benchmark::State& state)
{
    Data& data = TheData();
    for (auto _ : state)
        data.breakdownPages = PrintBreakdown(data.whole, data.pdf, data.wholePeakMb);
    state.counters["pages"] = data.breakdownPages;
}

// The same marks, page by page, straight on a QPdfWriter: the rules, then each text's white
// background, then the texts.
void BreakdownRawPdf(benchmark::State& state)
{
    Data& data = TheData();
    printing::RecordingCanvas recorded(16838, 11906);
    {
        Window window(data.whole);
        window.tasks.setIndex(QStringLiteral("ScreenIndex"));
        window.tasks.MoveFirst();
        reports::BreakdownRun run;
        run.WholeEstimateListing = true;
        reports::ListPriceBreakdown(window, run, recorded, reports::DefaultBreakdownLayout(), 1);
    }
    for (auto _ : state) {
        QPdfWriter writer(data.pdf);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        writer.setResolution(1200);
        QPainter painter(&writer);
        const double scale = writer.resolution() / 1440.0;
        painter.scale(scale, scale);
        std::size_t text = 0, rect = 0;
        for (int page = 0; page <= recorded.Page; ++page) {
            if (page > 0)
                writer.newPage();
            for (; rect < recorded.Rects.size() && recorded.Rects[rect].Page == page; ++rect) {
                const auto& r = recorded.Rects[rect];
                painter.fillRect(QRectF(QPointF(r.X1, r.Y1), QPointF(r.X2, r.Y2)), Qt::black);
            }
            const std::size_t first = text;
            for (; text < recorded.Texts.size() && recorded.Texts[text].Page == page; ++text) {
                const auto& t = recorded.Texts[text];
                painter.fillRect(
                    QRectF(t.X, t.Y, printing::TextWidthInTwips(t.Font, t.Value), printing::TextHeightInTwips(t.Font)),
                    Qt::white);
            }
            for (text = first; text < recorded.Texts.size() && recorded.Texts[text].Page == page; ++text) {
                const auto& t = recorded.Texts[text];
                painter.setFont(printing::ListingFont(t.Font));
                painter.drawText(QPointF(t.X, t.Y + 200), t.Value);
            }
        }
        painter.end();
    }
}

void Bordereau(benchmark::State& state)
{
    Data& data = TheData();
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(data.pdf);
        data.bordereauPages = sheet::PrintSheet(data.bordereau.sheet(1), printer);
    }
    state.counters["pages"] = data.bordereauPages;
}

// The cells' texts in rows of the same height, as many rows a page as the sheet printing, in
// the font their cells print in (one for all of them): shaped as the cells' texts are, so
// that each glyph lands where it does there (kerning moves some).
void BordereauRawPdf(benchmark::State& state)
{
    Data& data = TheData();
    const sheet::Sheet& sheet = data.bordereau.sheet(1);
    const int rowsPerPage = (kTasks + data.bordereauPages - 1) / std::max(data.bordereauPages, 1);
    const sheet::Font& cells = sheet.format(1, 1).font;
    QFont font(cells.name);
    font.setPixelSize(cells.size); // twentieths of a point are twips
    for (auto _ : state) {
        QPdfWriter writer(data.pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(1200);
        QPainter painter(&writer);
        painter.setFont(font);
        const double scale = writer.resolution() / 1440.0;
        painter.scale(scale, scale);
        for (int row = 1; row <= kTasks; ++row) {
            const int onPage = (row - 1) % rowsPerPage;
            if (row > 1 && onPage == 0)
                writer.newPage();
            for (int col = 1; col <= 9; ++col)
                painter.drawText(QPointF(600 + 1200 * (col - 1), 1000 + 255 * onPage), sheet.text(row, col));
        }
        painter.end();
    }
}

// The breakdown of a tenth of the estimate: the memory it holds, against the whole one.
void BreakdownSmall(benchmark::State& state)
{
    Data& data = TheData();
    for (auto _ : state)
        PrintBreakdown(data.small, data.pdf, data.smallPeakMb);
}

class BarReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        const Data& data = TheData();
        const double breakdownRate = data.breakdownPages / std::max(medianSeconds("Breakdown"), 1e-9);
        const double bordereauRate = data.bordereauPages / std::max(medianSeconds("Bordereau"), 1e-9);
        std::printf("\nBreakdown: %d pages, %.0f pages/s; bordereau: %d pages, %.0f pages/s\n", data.breakdownPages,
                    breakdownRate, data.bordereauPages, bordereauRate);
        benchsupport::PrintBar("BAR breakdown %d pages (s, median): %.2f <= %.0f\n", kBarPages,
                               kBarPages / breakdownRate, kBarSeconds);
        benchsupport::PrintBar("BAR bordereau %d pages (s, median): %.2f <= %.0f\n", kBarPages,
                               kBarPages / bordereauRate, kBarSeconds);
        if (ran("BreakdownRawPdf"))
            benchsupport::PrintBar("BAR breakdown / raw QPdfWriter loop (medians): %.2f <= %.1f\n",
                                   medianSeconds("Breakdown") / medianSeconds("BreakdownRawPdf"), kBreakdownBarRatio);
        if (ran("BordereauRawPdf"))
            benchsupport::PrintBar("BAR bordereau / raw QPdfWriter loop (medians): %.2f <= %.0f\n",
                                   medianSeconds("Bordereau") / medianSeconds("BordereauRawPdf"), kBarRatio);
        if (ran("BreakdownSmall"))
            benchsupport::PrintBar("BAR breakdown memory growth from %d to %d pages (MB): %.1f <= %.0f\n", kSmallTasks,
                                   data.breakdownPages, data.wholePeakMb - data.smallPeakMb, kBarMemoryMb);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no window is shown
    QApplication app(argc, argv);
    benchsupport::RegisterInTurn(1, {{"BreakdownSmall", BreakdownSmall}});
    benchsupport::RegisterInTurn(kRounds, {{"Breakdown", Breakdown}, {"BreakdownRawPdf", BreakdownRawPdf}});
    benchsupport::RegisterInTurn(kRounds, {{"Bordereau", Bordereau}, {"BordereauRawPdf", BordereauRawPdf}});
    benchmark::Initialize(&argc, argv);
    TheData();
    BarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// The minute view of an estimate of 5,000 tasks and 100,000 lines written as a workbook:
// every row selected and only the selection asked for, so the whole minute goes out through
// the buffer workbook with its headings, borders, names and print settings. The floor writes
// the same workbook straight through libxlsxwriter: the buffer the export fills, made once
// before the runs, its cells with their formats (each made once), rows, names and print
// settings. Each is written five times in turn; the floor's parts are checked against the
// export's. Prints the ratio of their medians and the bar as
// "BAR view M export/raw write (medians): <ratio> <= 1.5", then the ratio to the former floor that
// wrote the values alone.
#include "exchange/excel/MacroWindow.h"
#include "exchange/excel/PrintNamesSetAside.h"
#include "exchange/excel/SheetExport.h"
#include "platform/sheet/files/CNumbers.h"
#include "platform/sheet/files/XlsxSheetWriter.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Backend.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/zip/Members.h"
#include "platform/zip/Zip.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteSelection.h"
#include "startup/OfficePaths.h"
#include "startup/SpreadsheetServices.h"
#include "startup/WindowSlots.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include "../BarLine.h"
#include "../InTurn.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr int kTasks = 5000;
constexpr int kLinesPerTask = 20;
constexpr int kCols = 12;
constexpr int kDescriptionCol = 5;
constexpr double kBarRatio = 1.5;
constexpr int kRounds = 5; // of each write, in turn

QTemporaryDir& Home()
{
    static QTemporaryDir home;
    return home;
}

// The estimate window as the export sees it: a minute sheet of one block a task, each
// ended by its end row.
struct MinuteWindow : QWidget,
                      startup::EstimateWindowBase,
                      excel::MacroMinute,
                      excel::MacroEnvironment,
                      startup::MinuteSelection {
    MinuteWindow() : minute(new sheet::SheetView(this))
    {
        sheet::Workbook& book = minute->workbook();
        sheet::Sheet& s = book.sheet(1);
        book.beginBulkWrite();
        int row = 1;
        for (int task = 1; task <= kTasks; ++task) {
            for (int line = 1; line <= kLinesPerTask; ++line, ++row) {
                s.setText(row, 4, QStringLiteral("REF-%1-%2").arg(task).arg(line));
                s.setText(row, kDescriptionCol,
                          QStringLiteral("Fourniture et pose du câble %1 de l'ouvrage %2").arg(line).arg(task));
                s.setText(row, 6, QStringLiteral("m"));
                for (int col = 7; col <= kCols; ++col)
                    s.setNumber(row, col, row * 0.25 + col);
            }
            s.setText(row++, kDescriptionCol, startup::Text(6324));
        }
        book.endBulkWrite();
        for (int col = 1; col <= kCols; ++col)
            s.setColHeading(col, QStringLiteral("Titre %1").arg(col));
        s.setColWidthChars256(1, kCols, 2560);
        s.setSelection(sheet::Range{1, 1, row - 1, sheet::MaxCols});
    }
    sheet::SheetView* F1Book1(int index) const override { return index == 2 ? minute : nullptr; }
    int GetTheColFromField(int slot) const override { return slot == 2 ? kDescriptionCol : -1; }
    bool SetTheMinuteRecordset(bool) override { return true; }
    void PublishVariablesInto(sheet::Workbook& book) override
    {
        book.defineName(QStringLiteral("VAR_Fichier"), QStringLiteral("\"Chantier.dvz\""));
    }
    void XportToExcel() override {}
    sheet::SheetView* minute;
};

MinuteWindow* Window = nullptr;

void Export(benchmark::State& state)
{
    const QString path = Home().filePath(QStringLiteral("minute.xlsx"));
    ui::ScriptedUi answers;
    ui::SetBackend(&answers);
    for (auto _ : state) {
        answers.expectBox(startup::Text(6080), ui::vbYes);
        QString target = path;
        if (!excel::ExportSheetToExcel(Window->minute->workbook(), target))
            state.SkipWithError("not written");
    }
    ui::SetBackend(nullptr);
    state.counters["bytes"] = double(QFileInfo(path).size());
}

// The buffer workbook as the export writes it, and what the floor writes of it.
struct Frame {
    struct Line {
        lxw_row_t row;
        double height;
        int format;
        bool hidden;
    };
    struct Cell {
        lxw_row_t row;
        lxw_col_t col;
        std::uint32_t format;
        sheet::Value::Type type;
        double number;
        QByteArray text;
    };
    sheet::Workbook book;
    std::vector<Line> lines;
    std::vector<Cell> cells;
    std::vector<std::pair<QByteArray, QByteArray>> names;
};

Frame& TheFrame()
{
    static Frame frame;
    return frame;
}

// The buffer filled as the export fills it, copied with the print names set aside as it writes it.
void BuildFrame()
{
    Frame& frame = TheFrame();
    startup::WithBufferWorkbook([&](sheet::Workbook& buffer) {
        bool failed = false;
        excel::CopyMinuteSheetToBuffer(failed, true, buffer);
        buffer.setCurrentSheet(1);
        buffer.sheet(1).setSelection(sheet::Range{1, 1, 1, 1});
        Window->PublishVariablesInto(buffer);
        QString program;
        std::optional<excel::PrintNamesSetAside> setAside;
        if (startup::LocateExcelInstallation(program) == QLatin1String("VS"))
            setAside.emplace(buffer);
        frame.book.copyFrom(buffer);
    });
    const sheet::Sheet& s = frame.book.sheet(1);
    for (const auto& [row, info] : s.rowInfos())
        frame.lines.push_back({lxw_row_t(row - 1), s.rowHeightSetting(row) / 20.0, info.format, info.hidden});
    s.forEachCell({1, 1, sheet::MaxRows, sheet::MaxCols}, [&](int row, const sheet::Cell& c) {
        const sheet::Value& v = c.value;
        frame.cells.push_back({lxw_row_t(row - 1), lxw_col_t(c.col - 1), c.format, v.type(),
                               v.isNumber() ? v.asNumber() : 0, v.isText() ? v.asText().toUtf8() : QByteArray()});
    });
    for (int i = 0; i < frame.book.nameCount(); ++i)
        frame.names.emplace_back(frame.book.nameAt(i).name.toUtf8(), "=" + frame.book.nameAt(i).definition.toUtf8());
}

QByteArray RawPath()
{
    return Home().filePath(QStringLiteral("raw.xlsx")).toUtf8();
}

// The frame written straight through libxlsxwriter.
void RawWrite(benchmark::State& state)
{
    const Frame& frame = TheFrame();
    const sheet::Sheet& s = frame.book.sheet(1);
    const QByteArray path = RawPath();
    const QByteArray name = s.name().toUtf8();
    const sheet::CNumbersOnThisThread numbers;
    for (auto _ : state) {
        lxw_workbook* book = workbook_new(path.constData());
        lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
        sheet::XlsxSheetWriter formats(frame.book, book);
        formats.layout(s, ws);
        for (const Frame::Line& line : frame.lines) {
            lxw_row_col_options opt{};
            opt.hidden = line.hidden;
            worksheet_set_row_opt(ws, line.row, line.height,
                                  line.format >= 0 ? formats.format(std::uint32_t(line.format)) : nullptr, &opt);
        }
        for (const Frame::Cell& c : frame.cells) {
            lxw_format* format = formats.format(c.format);
            switch (c.type) {
            case sheet::Value::Type::Number: worksheet_write_number(ws, c.row, c.col, c.number, format); break;
            case sheet::Value::Type::Text: worksheet_write_string(ws, c.row, c.col, c.text.constData(), format); break;
            default: worksheet_write_blank(ws, c.row, c.col, format); break;
            }
        }
        formats.settings(s, ws);
        worksheet_activate(ws);
        for (const auto& [named, definition] : frame.names)
            workbook_define_name(book, named.constData(), definition.constData());
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("not written");
    }
}

// The former floor: the minute's cells written without formats, frame, names or settings.
void ValuesWrite(benchmark::State& state)
{
    const QByteArray path = Home().filePath(QStringLiteral("values.xlsx")).toUtf8();
    const sheet::Sheet& s = Window->minute->workbook().sheet(1);
    for (auto _ : state) {
        lxw_workbook* book = workbook_new(path.constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        for (int col = 1; col <= kCols; ++col)
            worksheet_write_string(sheet, 0, lxw_col_t(col - 1), s.colHeading(col).toUtf8().constData(), nullptr);
        s.visitCells({1, 1, s.lastRow(), kCols}, [&](int row, const sheet::Cell& cell) {
            const auto r = lxw_row_t(row);
            const auto c = lxw_col_t(cell.col - 1);
            if (cell.value.isNumber())
                worksheet_write_number(sheet, r, c, cell.value.asNumber(), nullptr);
            else if (cell.value.isText())
                worksheet_write_string(sheet, r, c, cell.value.asText().toUtf8().constData(), nullptr);
        });
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("not written");
    }
}

// The parts of an .xlsx file by name, but its creation time (docProps/core.xml).
std::map<QString, QByteArray> Parts(const QString& path)
{
    QList<zip::Member> members;
    std::map<QString, QByteArray> parts;
    if (zip::ReadMembers(path, members) == zip::UnzipOk)
        for (zip::Member& member : members)
            if (member.name != u"docProps/core.xml")
                parts.emplace(member.name, std::move(member.data));
    return parts;
}

class BarReporter : public benchsupport::TimingReporter {
protected:
    void PrintSummary() override
    {
        if (!ran("Export") || !ran("RawWrite"))
            return;
        const auto exported = Parts(Home().filePath(QStringLiteral("minute.xlsx")));
        const bool same = !exported.empty() && exported == Parts(QString::fromUtf8(RawPath()));
        std::printf("view M floor: every part %s the export's\n", same ? "the same as" : "NOT the same as");
        const auto ratio = [this](const char* floor) { return medianSeconds("Export") / medianSeconds(floor); };
        benchsupport::PrintBar("BAR view M export/raw write (medians): %.2f <= %.1f\n", ratio("RawWrite"), kBarRatio);
        if (ran("ValuesWrite"))
            benchsupport::PrintBar("view M export/values-only write (the former floor): %.2f\n", ratio("ValuesWrite"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no window is shown
    qputenv("ZERADERU_HOME", Home().path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    startup::Globals& g = startup::G();
    g.TempFolder = Home().filePath(QStringLiteral("Temp/"));
    QDir().mkpath(g.TempFolder);
    auto& e = g.Estimates;
    e.resize(1);
    MinuteWindow window;
    Window = &window;
    window.QuotationID = 0;
    window.TheWhereAmIString = QStringLiteral("M");
    e.EstimateWindows[0] = &window;
    e.EstimateSlotInUse[0] = true;
    g.CurrentQuotationID = 0;
    BuildFrame();
    benchsupport::RegisterInTurn(kRounds, {{"ValuesWrite", ValuesWrite}, {"RawWrite", RawWrite}, {"Export", Export}});
    BarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    e.EstimateWindows[0] = nullptr;
    e.EstimateSlotInUse[0] = false;
    return 0;
}

// The estimate's document made whole for an estimate of 5,000 tasks and
// 100,000 minute lines: a heading per task and the table of its lines, the
// table of contents, the package written; five runs, each on an estimate of its own.
// Prints the bar on their median as "BAR <what>: <value> <= <limit>".
#include "database/EstimateDatabase.h"
#include "database/Globals.h"
#include "exchange/word/DocumentGeneration.h"
#include "exchange/word/WordDocumentWindow.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/WindowSlots.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../BarLine.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Fills a small estimate database and a matching task sheet, then times
// word::OpenEstimateWordDocument over them. Window is both the data builder and the answer to what
// the document code asks of an estimate window. BM_DocumentWhole builds one before its timed loop
// and hands it to the call. main must first set gFolder and the startup globals, as both the
// benchmark and the code under test read paths from there. Summary takes the median by the
// benchmark's name once the runs are over.
constexpr int kTasks = 5000;
constexpr int kLinesPerTask = 20;
constexpr double kBarSeconds = 10;

// Gives a 16-digit key: two digits of lot, two of place in the lot, then zeros. Task 205 gives lot
// 3, place 5, so 0305000000000000; task 200 is the heading of that lot, 0300000000000000. The
// two-digit fields hold up to task 9899, so a larger kTasks needs wider ones.
QString TaskKey(int task)
{
    // Lots of 100 tasks under the root, their tasks one level down.
    const int lot = task / 100 + 1;
    const int inLot = task % 100;
    return inLot == 0 ? QStringLiteral("%1").arg(lot, 2, 10, QLatin1Char('0')).leftJustified(16, QLatin1Char('0'))
                      : QStringLiteral("%1%2")
                            .arg(lot, 2, 10, QLatin1Char('0'))
                            .arg(inLot, 2, 10, QLatin1Char('0'))
                            .leftJustified(16, QLatin1Char('0'));
}

class Window : public word::WordDocumentWindow {
public:
    explicit Window(const QString& folder)
    {
        const QString path = folder + QStringLiteral("/bench.DEV");
        database::CreateEstimateDatabase(path, true, true, false);
        db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // One transaction holds all 110,000 inserts, so they are not committed one by one.
        dao::DBEngine::DefaultWorkspace().BeginTrans();
        sheet::Sheet& tasks = book.sheet(1);
        for (int task = 0; task < kTasks; ++task) {
            const QString key = TaskKey(task);
            // The same row number goes into WPRPosOnScreen and the sheet, and the key into column
            // 10, so record and sheet row agree. Task 0 is on row 4.
            const int row = 4 + task;
            db.Execute(QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel) VALUES (?, ?, ?)"),
                       {key, row, QString::number(task + 1)});
            tasks.setText(row, 1, QString::number(task + 1));
            tasks.setText(row, 2, QStringLiteral("Fourniture et pose, tâche %1 du lot électricité").arg(task + 1));
            tasks.setText(row, 10, key);
            for (int line = 0; line <= kLinesPerTask; ++line)
                db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Quantity, "
                                          "FreeField) VALUES (?, ?, ?, ?, ?, ?)"),
                           {key, line, QStringLiteral("Câble U1000 R2V 3G2,5 ligne %1").arg(line), QStringLiteral("m"),
                            line * 1.5, QStringLiteral("          ")});
        }
        dao::DBEngine::DefaultWorkspace().CommitTrans();
        // Opened after the commit, as a table, because DAO lets an index be chosen only on a
        // table-type recordset.
        records = db.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        records.setIndex(QStringLiteral("MasterIndex"));
    }
    ~Window() override
    {
        records.Close();
        db.Close();
    }

    startup::EstimateWindowBase& WordBase() override { return base; }
    dao::Database WordDatabase() override { return db; }
    dao::Recordset& WordTaskRecords() override { return records; }
    sheet::Workbook& WordEstimateBook() override { return book; }
    // Both books are the one task sheet; the minute lines exist only as records in Minute.
    sheet::Workbook& WordMinuteBook() override { return book; }
    QString WordOpenTask() const override { return {}; }
    void SetWordNeedToSave() override {}
    double WordVatRate() const override { return 0; }
    QString WordCurrency() const override { return {}; }
    word::WordDocumentState& WordState() override { return state; }

    startup::EstimateWindowBase base;
    dao::Database db;
    dao::Recordset records;
    sheet::Workbook book;
    word::WordDocumentState state;
};

QString gFolder;

class Summary : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        // The name must stay that of the benchmark function, since the median is looked up by it.
        benchsupport::PrintBar("BAR document %d tasks (median): %.2f <= %.0f\n", kTasks,
                               medianSeconds("BM_DocumentWhole"), kBarSeconds);
    }
};

void BM_DocumentWhole(benchmark::State& state)
{
    // Static, so that the count carries over from one repetition to the next and each gets its own
    // folder, run1 to run5.
    static int run = 0;
    const QString folder = gFolder + QStringLiteral("/run%1").arg(++run);
    if (!QDir().mkpath(folder)) {
        state.SkipWithError("no folder for the estimate");
        return;
    }
    // Built outside the timed loop, so filling the database does not count.
    Window w(folder);
    startup::Globals& g = startup::G();
    for (auto _ : state) {
        // TempFolder is shared by all repetitions, so a file left there by an earlier one is
        // removed first.
        QFile::remove(g.TempFolder + QStringLiteral("-VIRAZEVU.docx"));
        w.state = {};
        // Stands in for the user: a modal dialog gets its reply at once instead of waiting for a
        // click that would never come.
        database::G().RunModal = [](QDialog&) { startup::G().DialogReply = QStringLiteral("TDS"); };
        word::OpenEstimateWordDocument(w, true);
    }
    database::G().RunModal = nullptr;
    // Checked after the timing, so that a run that wrote nothing is reported as an error and not
    // as a fast one.
    if (!QFileInfo(w.state.TheWordDocLinked).isFile())
        state.SkipWithError("no document written");
}

} // namespace

BENCHMARK(BM_DocumentWhole)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(5);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is built, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    gFolder = folder.path();
    startup::Globals& g = startup::G();
    // The slash is needed because file names are joined straight onto this string.
    g.TempFolder = folder.path() + QStringLiteral("/");
    g.WordMasterTemplate =
        QCoreApplication::applicationDirPath() + QStringLiteral("/") + startup::DefaultWordMasterTemplate;
    g.WordVersionChecked = true;
    g.WordVersionUnsupported = false;
    g.WordVersionLabel = QStringLiteral("XP");
    benchmark::Initialize(&argc, argv);
    Summary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

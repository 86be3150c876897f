// A generated workbook of 50,000 rows imported into the minutes of an estimate, its
// task column spreading the rows over ten tasks of 5,000 lines: the file read, the
// mapping row put above it and the rows written into the lines, in one transaction.
// The floor is the engine's read of the same file plus a raw sqlite3 insert of as many
// rows with the same values, five of each in turn. Prints rows per second, the ratio
// of the medians, and the bar as "BAR rows import/floor (medians): <ratio> <= 2".
#include "database/EstimateDatabase.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "transfer/ExcelRowsImport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "../BarLine.h"
#include "../InTurn.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 50000;
constexpr int kTasks = 10;
constexpr double kBarRatio = 2;
constexpr int kRounds = 5; // of each, in turn
// The labels of the heading row and of the mapping row: task, description, unit, quantity, price, reference.
constexpr int kColumnTexts[] = {8172, 654, 716, 700, 647, 705};

QString Key(int task)
{
    return QStringLiteral("01%1").arg(task, 2, 10, QLatin1Char('0')) + QString(12, QLatin1Char('0'));
}

QString Label(int task)
{
    return QStringLiteral("Tâche %1").arg(task);
}

QString Description(int row)
{
    return QStringLiteral("Fourniture et pose du câble %1").arg(row);
}

QString Reference(int row)
{
    return QStringLiteral("REF-%1").arg(row);
}

int TaskOfRow(int row)
{
    return (row - 1) * kTasks / kRows + 1;
}

// An estimate of `kTasks` tasks whose minutes hold line 1 only.
void MakeEstimate(const QString& path)
{
    QFile::remove(path);
    database::CreateEstimateDatabase(path, true, true, true);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    db.Execute(QStringLiteral("DELETE FROM WordProc"));
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    for (int t = 1; t <= kTasks; ++t) {
        db.Execute(QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRIsAMinute) "
                                  "VALUES (?, ?, ?, -1)"),
                   {Key(t), t, Label(t)});
        db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber) VALUES (?, 0), (?, 1)"),
                   {Key(t), Key(t)});
    }
    db.Close();
}

// The minute side of the import as the estimate window gives it, without the sheet.
class BenchMinute : public transfer::ExcelRowsMinute {
public:
    explicit BenchMinute(dao::Database db) : db_(std::move(db)) {}
    dao::Database RowsEstimate() override { return db_; }
    int RowsWindowSlot() const override { return -1; }
    QString RowsOpenTask() const override { return open_; }
    int RowsCurrentLine() const override { return 1; }
    int RowsLastLine(const QString& key) override { return minute::LastLineOf(db_, key); }
    void RowsOpenLines(const QString& key, int line, int count) override
    {
        minute::InsertLinesJustRecall(db_, key, line, count);
    }
    void RowsWriteLines(const QString& key, int firstLine, const QStringList& fields,
                        const std::vector<QVariantList>& rows) override
    {
        minute::AddFilledMinuteLines(db_, key, firstLine, fields, rows);
    }
    // The bench's rows carry no base prefix: nothing to look up.
    void RowsLookUpLines(const QString&, int, int) override {}
    void RowsOpenTaskMinute(const QString& key) override { open_ = key; }
    std::vector<int> RowsSubstitutionSlots() const override { return {0, 0, 0, 0}; }
    void RowsImportEnded(bool failed) override { failed_ = failed; }
    bool failed_ = false;

private:
    dao::Database db_;
    QString open_ = Key(1);
};

struct Data {
    QTemporaryDir folder;
    QString workbook;
    QString estimate;
    int written = 0;
    int rawWritten = 0;

    Data()
    {
        startup::BuildMinuteFieldTable();
        workbook = folder.path() + QStringLiteral("/rows.xlsx");
        estimate = folder.path() + QStringLiteral("/rows.dev");
        sheet::Workbook book;
        sheet::Sheet& sheet = book.sheet(1);
        for (int c = 0; c < 6; ++c)
            sheet.setText(1, c + 1, startup::Text(kColumnTexts[c]));
        for (int row = 1; row <= kRows; ++row) {
            sheet.setText(row + 1, 1, Label(TaskOfRow(row)));
            sheet.setText(row + 1, 2, Description(row));
            sheet.setText(row + 1, 3, QStringLiteral("m"));
            sheet.setNumber(row + 1, 4, row % 17 + 0.5);
            sheet.setNumber(row + 1, 5, 1.25 * (row % 40));
            sheet.setText(row + 1, 6, Reference(row));
        }
        sheet::WriteXlsx(book, workbook);
    }
};

Data& TheData()
{
    static Data data;
    return data;
}

// A new estimate (not timed), then the engine's read of the workbook into `book`; its sheet.
sheet::Sheet& FreshEstimateAndRead(benchmark::State& state, const Data& data, sheet::Workbook& book)
{
    state.PauseTiming();
    MakeEstimate(data.estimate);
    state.ResumeTiming();
    book.read(data.workbook);
    return book.sheet(1);
}

// The window's work from the file to the lines: the read, the mapping row above the
// file's rows, the insertion of every data row.
void RowsImport(benchmark::State& state)
{
    Data& data = TheData();
    for (auto _ : state) {
        sheet::Workbook book;
        sheet::Sheet& sheet = FreshEstimateAndRead(state, data, book);
        sheet.insertRows(1, 1);
        for (int c = 0; c < 6; ++c)
            sheet.setText(1, c + 1, startup::Text(kColumnTexts[c]));
        dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
        dao::Database db = workspace.OpenDatabase(data.estimate);
        BenchMinute minute(db);
        workspace.BeginTrans();
        transfer::InsertExcelRowsIntoMinute(QStringLiteral("$A$3:$IV$%1").arg(kRows + 2), sheet, minute);
        workspace.CommitTrans();
        state.PauseTiming();
        dao::Recordset count = db.OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM Minute WHERE Reference <> ''"), {},
                                                dao::dbOpenSnapshot);
        data.written = count(0).Value().toInt();
        count.Close();
        db.Close();
        state.ResumeTiming();
    }
    state.counters["rows"] = data.written;
}

// The engine's read of the file, then the same rows inserted with sqlite3 alone.
void ReadAndRawInsert(benchmark::State& state)
{
    Data& data = TheData();
    for (auto _ : state) {
        sheet::Workbook book;
        const sheet::Sheet& sheet = FreshEstimateAndRead(state, data, book);
        data.rawWritten = 0;
        sqlite3* db = nullptr;
        sqlite3_open(data.estimate.toUtf8().constData(), &db);
        dao::RegisterSqlFunctions(db); // the collation of the table's indexes
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Quantity, PricePerUnit, "
                           "Reference) VALUES (?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr);
        for (int row = 2; row <= kRows + 1; ++row) {
            const QByteArray task = Key(TaskOfRow(row - 1)).toUtf8();
            const QByteArray description = sheet.text(row, 2).toUtf8();
            const QByteArray unit = sheet.text(row, 3).toUtf8();
            const QByteArray reference = sheet.text(row, 6).toUtf8();
            sqlite3_bind_text(insert, 1, task.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, row + 1);
            sqlite3_bind_text(insert, 3, description.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, unit.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 5, sheet.number(row, 4));
            sqlite3_bind_double(insert, 6, sheet.number(row, 5));
            sqlite3_bind_text(insert, 7, reference.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(insert) == SQLITE_DONE)
                ++data.rawWritten;
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

class BarReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        const Data& data = TheData();
        const double import = medianSeconds("RowsImport");
        std::printf("\nRows import: %d rows written, %.0f rows/s; floor: %d rows inserted\n", data.written,
                    kRows / std::max(import, 1e-9), data.rawWritten);
        if (ran("ReadAndRawInsert"))
            benchsupport::PrintBar("BAR rows import/floor (medians): %.2f <= %.0f\n",
                                   import / medianSeconds("ReadAndRawInsert"), kBarRatio);
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no window is shown
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TheData();
    benchsupport::RegisterInTurn(kRounds, {{"ReadAndRawInsert", ReadAndRawInsert}, {"RowsImport", RowsImport}});
    BarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

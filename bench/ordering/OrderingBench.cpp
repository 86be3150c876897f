// The ordering database of 10 generated estimates of 100,000 minute lines each (5,000
// tasks of 20 lines: supplies of 500 articles from 40 suppliers, a text line and a group
// line in every task), against a raw SQLite insert of the same rows into the same store:
// text columns in the databases' text collation, the first sort order's index made once
// the rows are in, as the build makes it. Each runs five times, in turn with the other;
// the bar takes the medians. Prints both times, their ratio and the bar as
// "BAR <what>: <value> <= <limit>".
#include "database/EstimateDatabase.h"
#include "ordering/OrderGrid.h"
#include "ordering/OrderingDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include "../BarLine.h"
#include "../InTurn.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Sizes of the generated work: 10 x 5,000 x 20 gives 1,000,000 minute lines over the estimates.
// MakeEstimate gives a task's last two lines to the text and the group, so kLinesPerTask has to
// stay above 2 for a task to hold supplies.
constexpr int kEstimates = 10;
constexpr int kTasks = 5000;
constexpr int kLinesPerTask = 20;
// The most the build may take, as a multiple of the raw insert's median time.
constexpr double kBarRatio = 3;
constexpr int kRounds = 5;

// A 16-character task key: "01", the number as four uppercase hex digits, ten zeros. Task 5000 is
// 0x1388 and gives "0113880000000000". The fixed width makes text order equal number order, up to
// 65,535; a larger number would lengthen the key.
QString Key(int task)
{
    return QStringLiteral("01%1").arg(task, 4, 16, QLatin1Char('0')).toUpper() + QString(10, QLatin1Char('0'));
}

// One estimate database of kTasks minute tasks under the root.
void MakeEstimate(const QString& path)
{
    database::CreateEstimateDatabase(path, true, false, false);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    // Clears both tables so that they hold just the rows inserted below.
    db.Execute(QStringLiteral("DELETE FROM WordProc"));
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    // One transaction around the 110,000 inserts (22 for each task), opened on the default
    // workspace that the database was also opened from.
    workspace.BeginTrans();
    const QString task = QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRIsAMinute, "
                                        "WPRInternalQuantity) VALUES (?, ?, -1, ?)");
    const QString line = QStringLiteral(
        "INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Quantity, PricePerUnit, TotalSupply, "
        "TotalCost, LineSellingPrice, Supplier, Reference, Familly, FreeDouble1, FreeDouble2) "
        "VALUES (?, ?, ?, 'U', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Both texts come from the language table, so the language file has to be read before an
    // estimate is made.
    const QString text = startup::Text(6314), group = startup::Text(4780);
    for (int t = 1; t <= kTasks; ++t) {
        db.Execute(task, {Key(t), t, 1 + t % 4});
        db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber) VALUES (?, 0)"), {Key(t)});
        for (int l = 1; l <= kLinesPerTask; ++l) {
            const int article = (t * 7 + l * 13) % 500;
            const bool isText = l == kLinesPerTask - 1, isGroup = l == kLinesPerTask;
            // A text line has quantity 0, which makes its three totals 0 as well.
            const double quantity = isText ? 0 : 1 + l % 5;
            const double price = 2.5 + article % 17;
            // The values follow the 13 question marks in order; the unit is the literal 'U' and
            // takes none. Supplier, reference and price depend on the article alone, so an article
            // has the same ones wherever it appears.
            db.Execute(line, {Key(t), l, QStringLiteral("Article %1 de la gamme").arg(article), quantity, price,
                              quantity * price, quantity * price * 1.2, quantity * price * 1.5,
                              QStringLiteral("Fournisseur %1").arg(article % 40), QStringLiteral("REF-%1").arg(article),
                              isText    ? text
                              : isGroup ? group
                                        : QStringLiteral("FAM%1").arg(article % 25),
                              price * 1.5, l % 3 == 0 ? price * 2 : 0.0});
        }
    }
    workspace.CommitTrans();
    db.Close();
}

struct Data {
    QTemporaryDir folder;
    QStringList files;
    // Empty until OrderingBuild has run once, and replaced at each of its rounds.
    std::vector<ordering::OrderRow> rows; // what the build appended, for the raw insert
    qint64 appended = 0;

    Data()
    {
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        startup::G().TempFolder = folder.path() + QLatin1Char('/');
        const QString first = folder.path() + QStringLiteral("/Devis0.DEV");
        MakeEstimate(first);
        files << first;
        // The other estimates are copies of the first, so the rows are generated once and the same
        // task keys occur in every file.
        for (int e = 1; e < kEstimates; ++e) {
            files << folder.path() + QStringLiteral("/Devis%1.DEV").arg(e);
            QFile::copy(first, files.back());
        }
    }
};

// Built at the first call and shared by both benchmarks and the reporter.
Data& TheData()
{
    static Data data;
    return data;
}

// The window's build over the ten estimates, into a fresh folder.
void OrderingBuild(benchmark::State& state)
{
    Data& data = TheData();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir work(data.folder.path() + QStringLiteral("/work-XXXXXX"));
        state.ResumeTiming();
        ordering::OrderingBuild build(work.path() + QLatin1Char('/'), ordering::OrderMode::AllLines,
                                      ordering::KindTexts{});
        if (build.Run(data.files) != ordering::BuildOutcome::Built)
            state.SkipWithError("the build failed");
        data.appended = build.LinesAppended();
        // Reading the rows back serves RawInsert and is no part of the build, so the clock is
        // stopped for it.
        state.PauseTiming();
        dao::Database db = dao::DBEngine::OpenDatabase(build.DatabasePath());
        data.rows = ordering::ReadOrdered(db, ordering::LinesTable, QStringLiteral("IndexOnDesigRefer"));
        db.Close();
        state.ResumeTiming();
    }
}

void Exec(sqlite3* db, const QString& sql)
{
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

// The same rows written by hand: one prepared insert in one transaction, then the index.
void RawInsert(benchmark::State& state)
{
    Data& data = TheData();
    for (auto _ : state) {
        const QString path = data.folder.path() + QStringLiteral("/raw.sqlite");
        // Each round uses the same path; a file left from the round before would already hold
        // ReindexTable.
        QFile::remove(path);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // Comes before the table is made: the columns name the collation, and the index needs it
        // to compare texts on this connection.
        dao::RegisterSqlFunctions(db);
        QStringList columns, marks;
        // The columns have no declared type, so SQLite keeps each value as it is bound.
        for (int field = 0; field < ordering::OrderFieldCount; ++field) {
            columns << ordering::OrderFieldName(field) + QStringLiteral(" COLLATE ") +
                           QLatin1String(dao::kTextCollation);
            marks << QStringLiteral("?");
        }
        // Set ahead of BEGIN, since SQLite changes neither setting inside a transaction.
        Exec(db, QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"));
        Exec(db, QStringLiteral("CREATE TABLE ReindexTable (%1)").arg(columns.join(u',')));
        Exec(db, QStringLiteral("BEGIN"));
        sqlite3_stmt* insert = nullptr;
        const QByteArray sql = QStringLiteral("INSERT INTO ReindexTable VALUES (%1)").arg(marks.join(u',')).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
        for (const ordering::OrderRow& row : data.rows) {
            // Fields count from 0, SQLite's parameters from 1.
            for (int field = 0; field < ordering::OrderFieldCount; ++field) {
                const QVariant& value = row[field];
                if (!value.isValid())
                    sqlite3_bind_null(insert, field + 1);
                else if (value.metaType().id() == QMetaType::QString) {
                    // The UTF-8 bytes are gone before the step below runs, so SQLITE_TRANSIENT has
                    // SQLite take its own copy.
                    const QByteArray text = value.toString().toUtf8();
                    sqlite3_bind_text(insert, field + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                } else {
                    // Every other type, whole numbers included, goes in as a double.
                    sqlite3_bind_double(insert, field + 1, value.toDouble());
                }
            }
            sqlite3_step(insert);
            // A reset keeps the old bindings; none leaks into the next row because every field is
            // bound again, nulls too.
            sqlite3_reset(insert);
        }
        // An unfinalized statement would make sqlite3_close refuse to close the connection.
        sqlite3_finalize(insert);
        Exec(db, QStringLiteral("COMMIT"));
        const ordering::SortOrder& order = ordering::SortOrderAt(0);
        Exec(db, QStringLiteral("CREATE INDEX %1 ON ReindexTable (%2, %3)")
                     .arg(QLatin1String(order.index), ordering::OrderFieldName(order.first),
                          ordering::OrderFieldName(order.second)));
        // Closing the last connection also moves the write-ahead log into the database file,
        // within the measured time.
        sqlite3_close(db);
    }
}

class BarReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        const Data& data = TheData();
        // The names have to match those registered in main.
        const double build = medianSeconds("OrderingBuild");
        const double raw = medianSeconds("RawInsert");
        std::printf("\nOrdering database of %d estimates of %d minute lines: %lld lines appended in %.2f s; "
                    "raw SQLite insert of the same rows: %.2f s (medians of %d)\n",
                    kEstimates, kTasks * kLinesPerTask, static_cast<long long>(data.appended), build, raw, kRounds);
        // Without two positive medians there is no ratio to judge. A build of 5 s against a raw
        // insert of 2 s prints 2.50 <= 3; the limit is printed without decimals, which suits a
        // whole kBarRatio.
        if (build > 0 && raw > 0)
            benchsupport::PrintBar("BAR ordering build / raw sqlite3 insert (medians): %.2f <= %.0f\n", build / raw,
                                   kBarRatio);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // QApplication reads the platform when constructed, so this goes first; a platform already
    // chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    startup::ReadLanguageFile(QCoreApplication::applicationDirPath() + QStringLiteral("/TRResFR.dll"));
    // Makes the estimates now, after the language file they need and before any round is timed.
    TheData();
    // The build first: the raw insert writes the rows it appended.
    benchsupport::RegisterInTurn(kRounds, {{"OrderingBuild", OrderingBuild}, {"RawInsert", RawInsert}});
    BarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

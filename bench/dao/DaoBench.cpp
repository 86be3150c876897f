// The database layer against the same work written directly on SQLite, on a
// Minute-like table of 100,000 lines indexed on (TaskIndex, LineNumber):
// a walk in index order reading 20 fields per record, 100,000 seeks, and an
// edit of every record in one transaction. Prints each ratio (layer / SQLite).
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"

#include "../TimingReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Together these give 1000 * 100 = 100,000 records, the count both walks check. TaskKey has four
// hexadecimal digits for the task number, so kTasks must stay at or below 65535 for keys of equal
// length.
constexpr int kTasks = 1000;
constexpr int kLinesPerTask = 100;

// The first 20 fields of the table, the ones the walks read.
const char* const kReadFields[] = {"TaskIndex",    "LineNumber",         "Description", "Unit",     "Quantity",
                                   "PricePerUnit", "LocalDouble",        "SupplyKind",  "PriceOff", "CoeffOnPrice",
                                   "TotalSupply",  "TimePerUnit",        "TimeUnit",    "TimeKind", "CoeffOnTime",
                                   "TotalTime",    "TotalAmountForTime", "TotalCost",   "Supplier", "Reference"};

// Puts the task number in front as four uppercase hexadecimal digits padded with zeros, so that
// text order in the index is also numeric order: task 255 begins with 00FF and task 1000 with
// 03E8.
QString TaskKey(int task)
{
    return QStringLiteral("%1000000000000").arg(task, 4, 16, QLatin1Char('0')).toUpper();
}

// The database shared by all the benchmarks, in a temporary folder that is deleted with the
// fixture. The constructor does all the work; afterwards only the update benchmarks change the
// records.
struct Fixture {
    QTemporaryDir folder;
    QString path;
    // Every (TaskIndex, LineNumber) pair inserted, in the shuffled order in which both seek
    // benchmarks look them up. Each pair has a record, so a seek without a match is an error.
    std::vector<std::pair<QString, int>> seekKeys;

    Fixture()
    {
        path = folder.path() + QStringLiteral("/bench.dev");
        dao::Database db = dao::DBEngine::CreateDatabase(path, dao::dbLangGeneral, dao::dbVersion30);
        dao::TableDef table = db.CreateTableDef(QStringLiteral("Minute"));
        // Creates one field and appends it to the table. The preset fills the columns that the
        // INSERT below does not name, such as LocalDouble or CoeffOnPrice.
        auto add = [&](const QString& name, dao::DataType type, int size, const QVariant& preset) {
            dao::Field field = table.CreateField(name, type, size);
            field.setAllowZeroLength(true);
            field.setDefaultValue(preset);
            table.Fields().Append(field);
        };
        const QVariant zero(0);
        const QVariant empty(QString(""));
        add("TaskIndex", dao::dbText, 16, empty);
        add("LineNumber", dao::dbLong, 0, zero);
        add("Description", dao::dbText, 250, empty);
        add("Unit", dao::dbText, 10, empty);
        add("Quantity", dao::dbDouble, 0, zero);
        add("PricePerUnit", dao::dbDouble, 0, zero);
        add("LocalDouble", dao::dbInteger, 0, zero);
        add("SupplyKind", dao::dbInteger, 0, zero);
        add("PriceOff", dao::dbDouble, 0, zero);
        add("CoeffOnPrice", dao::dbDouble, 0, 1);
        add("TotalSupply", dao::dbDouble, 0, zero);
        add("TimePerUnit", dao::dbDouble, 0, zero);
        add("TimeUnit", dao::dbText, 10, empty);
        add("TimeKind", dao::dbInteger, 0, zero);
        add("CoeffOnTime", dao::dbDouble, 0, 1);
        add("TotalTime", dao::dbDouble, 0, zero);
        add("TotalAmountForTime", dao::dbDouble, 0, zero);
        add("TotalCost", dao::dbDouble, 0, zero);
        add("Supplier", dao::dbText, 20, empty);
        add("Reference", dao::dbText, 50, empty);
        add("Familly", dao::dbText, 20, empty);
        add("UserDefinedField", dao::dbText, 20, empty);
        add("ArticleDate", dao::dbDouble, 0, zero);
        add("AlterDate", dao::dbDouble, 0, zero);
        add("DatabaseSource", dao::dbText, 40, empty);
        add("FreeField", dao::dbText, 10, empty);
        add("KSPForSupply", dao::dbSingle, 0, 1);
        add("KSPForTime", dao::dbSingle, 0, 1);
        add("LineSellingPrice", dao::dbDouble, 0, zero);
        add("IndexForWholeMinute", dao::dbDouble, 0, zero);
        add("FreeDouble1", dao::dbDouble, 0, zero);
        add("FreeDouble2", dao::dbDouble, 0, zero);
        add("EncodingFreeTextField", dao::dbText, 10, empty);
        add("EncodingFreeNumField", dao::dbDouble, 0, zero);
        add("FreeUSERTextField", dao::dbText, 250, empty);
        add("DataTextString", dao::dbMemo, 0, QVariant());
        // Sixty more numeric fields, FreeUSERNumField01 to FreeUSERNumField60, bring the table to
        // 96 fields. The walks read only the first 20, but the records have the width of the whole
        // table.
        for (int i = 1; i <= 60; ++i)
            add(QStringLiteral("FreeUSERNumField%1").arg(i, 2, 10, QLatin1Char('0')), dao::dbDouble, 0, zero);
        // Both DAO walks and the DAO seeks select this index by name, so the name must match
        // theirs. The order of the two fields matters: it gives the order by task, then by line,
        // that the SQLite queries ask for.
        dao::Index index = table.CreateIndex(QStringLiteral("IndexOnTaskAndLine"));
        index.setUnique(true);
        index.Fields().Append(index.CreateField(QStringLiteral("TaskIndex")));
        index.Fields().Append(index.CreateField(QStringLiteral("LineNumber")));
        table.Indexes().Append(index);
        db.TableDefs().Append(table);

        dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
        // A single transaction spans all the inserts; otherwise each of the 100,000 would be
        // committed on its own and the preparation would take far longer.
        workspace.BeginTrans();
        // Tasks written in a shuffled order, so that the index order is not the file's order.
        std::vector<int> tasks(kTasks);
        for (int i = 0; i < kTasks; ++i)
            tasks[i] = i + 1;
        // The fixed seed gives the same shuffles on each run of the program, so that timings can
        // be compared from run to run.
        std::mt19937 random(42);
        std::shuffle(tasks.begin(), tasks.end(), random);
        const QString insert = QStringLiteral(
            "INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Quantity, PricePerUnit, SupplyKind, "
            "TotalSupply, TimePerUnit, TimeUnit, TotalCost, Supplier, Reference) "
            "VALUES (?, ?, ?, 'U', ?, ?, 1, ?, 0.25, 'h', ?, 'SUPPLIER', ?)");
        for (const int task : tasks) {
            for (int line = 0; line < kLinesPerTask; ++line) {
                const double quantity = (line % 7) + 1;
                const double price = 10.0 + line;
                db.Execute(insert,
                           {TaskKey(task), line, QStringLiteral("Cable 3G2.5 line %1 of task %2").arg(line).arg(task),
                            quantity, price, quantity * price, quantity * price,
                            QStringLiteral("REF-%1-%2").arg(task).arg(line)});
                seekKeys.emplace_back(TaskKey(task), line);
            }
        }
        workspace.CommitTrans();
        db.Close();
        // Shuffled again across tasks and lines, since the pairs were gathered in the order of
        // insertion and successive seeks would otherwise land on neighbouring records.
        std::shuffle(seekKeys.begin(), seekKeys.end(), random);
    }
};

Fixture& Data()
{
    // Built on the first call and kept until the program exits. Main makes that call before the
    // benchmarks run, so that no measure includes the filling of the table.
    static Fixture fixture;
    return fixture;
}

// Opens the fixture's file directly with SQLite; the caller closes the connection. It is opened
// without SQLite's own mutexes, so it must not be used by two threads at once.
sqlite3* OpenRaw()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(Data().path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    // SQLite keeps application-defined functions per connection, so this one needs its own
    // registration.
    dao::RegisterSqlFunctions(db);
    // WAL mode is recorded in the database file and outlasts this connection, whereas the other
    // two settings hold for this connection only. The negative cache size counts in KiB, here 8000
    // KiB.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-8000", nullptr, nullptr,
                 nullptr);
    return db;
}

QString Text(sqlite3_stmt* statement, int column)
{
    // SQLite's buffer lasts only until the statement moves on or the column is converted, so the
    // text is copied into a QString. The explicit byte count avoids a search for the terminator.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// ---- walk in index order, 20 fields per record

void WalkDao(benchmark::State& state)
{
    dao::Database db = dao::DBEngine::OpenDatabase(Data().path);
    for (auto _ : state) {
        // Opening the recordset is part of the timed work, as preparing the statement is in
        // WalkSqlite; opening the database is not, on either side.
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Minute"));
        rs.setIndex(QStringLiteral("IndexOnTaskAndLine"));
        double sum = 0;
        qint64 records = 0;
        for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext()) {
            for (const char* name : kReadFields) {
                // Looks the field up by name for each record, while WalkSqlite reads by column
                // number. Adding the length of a text or the value of a number makes both sides
                // really fetch and convert each field.
                const QVariant value = rs(name).Value();
                sum += value.typeId() == QMetaType::QString ? value.toString().size() : value.toDouble();
            }
            ++records;
        }
        // Without this use of the sum, the compiler could drop the computation being measured.
        benchmark::DoNotOptimize(sum);
        if (records != kTasks * kLinesPerTask)
            state.SkipWithError("wrong record count");
    }
    db.Close();
}

void WalkSqlite(benchmark::State& state)
{
    sqlite3* db = OpenRaw();
    QByteArray sql = "SELECT ";
    // Builds the column list with a comma before each name but the first. The 20 here and in the
    // reading loop must equal the number of names in kReadFields.
    for (int i = 0; i < 20; ++i)
        sql += QByteArray(i ? "," : "") + kReadFields[i];
    sql += " FROM Minute ORDER BY TaskIndex, LineNumber";
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        double sum = 0;
        qint64 records = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < 20; ++i) {
                // The type is asked before the value is read, because SQLite leaves it undefined
                // after a conversion. A NULL would take the numeric branch and add 0.
                if (sqlite3_column_type(statement, i) == SQLITE_TEXT)
                    sum += Text(statement, i).size();
                else
                    sum += sqlite3_column_double(statement, i);
            }
            ++records;
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(sum);
        if (records != kTasks * kLinesPerTask)
            state.SkipWithError("wrong record count");
    }
    sqlite3_close(db);
}

// ---- 100,000 seeks on (TaskIndex, LineNumber)

void SeekDao(benchmark::State& state)
{
    dao::Database db = dao::DBEngine::OpenDatabase(Data().path);
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Minute"));
    // The recordset and its index are set up once, outside the timing, like the prepared statement
    // of SeekSqlite; only the seeks and the reading of Quantity are measured.
    rs.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [task, line] : Data().seekKeys) {
            rs.Seek("=", {task, line});
            if (rs.NoMatch())
                state.SkipWithError("no match");
            sum += rs("Quantity").Value().toDouble();
        }
        benchmark::DoNotOptimize(sum);
    }
    rs.Close();
    db.Close();
}

void SeekSqlite(benchmark::State& state)
{
    sqlite3* db = OpenRaw();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT Quantity FROM Minute WHERE TaskIndex = ? AND LineNumber = ?", -1, &statement,
                       nullptr);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [task, line] : Data().seekKeys) {
            // A statement that has returned a row must be reset before new values can be bound. On
            // the first pass the reset does nothing.
            sqlite3_reset(statement);
            // The length is in bytes, two per UTF-16 unit. SQLITE_TRANSIENT makes SQLite take its
            // own copy of the key.
            sqlite3_bind_text16(statement, 1, task.utf16(), int(task.size() * 2), SQLITE_TRANSIENT);
            sqlite3_bind_int(statement, 2, line);
            if (sqlite3_step(statement) != SQLITE_ROW)
                state.SkipWithError("no match");
            sum += sqlite3_column_double(statement, 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    // The last seek leaves the statement on a row; it must be finalized before the close, which
    // SQLite refuses while statements remain.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// ---- Edit/Update of every record in one transaction

void UpdateDao(benchmark::State& state)
{
    dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
    // Opened from the workspace whose BeginTrans and CommitTrans enclose the edits, so that they
    // fall in its transaction.
    dao::Database db = workspace.OpenDatabase(Data().path);
    for (auto _ : state) {
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Minute"));
        rs.setIndex(QStringLiteral("IndexOnTaskAndLine"));
        workspace.BeginTrans();
        // The three fields are fetched once and reused: they give the values of whichever record
        // is current, which spares a lookup by name per record.
        dao::Field quantity = rs("Quantity");
        dao::Field price = rs("PricePerUnit");
        dao::Field total = rs("TotalCost");
        for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext()) {
            rs.Edit();
            const double q = quantity.Value().toDouble() + 1;
            quantity.setValue(q);
            total.setValue(q * price.Value().toDouble());
            rs.Update();
        }
        workspace.CommitTrans();
    }
    db.Close();
}

void UpdateSqlite(benchmark::State& state)
{
    sqlite3* db = OpenRaw();
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* walk = nullptr;
        sqlite3_stmt* update = nullptr;
        // The row number read here lets the UPDATE reach its record directly, without a second
        // search on the two key fields.
        sqlite3_prepare_v2(db, "SELECT _rowid_, Quantity, PricePerUnit FROM Minute ORDER BY TaskIndex, LineNumber", -1,
                           &walk, nullptr);
        sqlite3_prepare_v2(db, "UPDATE Minute SET Quantity = ?, TotalCost = ? WHERE _rowid_ = ?", -1, &update, nullptr);
        while (sqlite3_step(walk) == SQLITE_ROW) {
            const double q = sqlite3_column_double(walk, 1) + 1;
            sqlite3_bind_double(update, 1, q);
            sqlite3_bind_double(update, 2, q * sqlite3_column_double(walk, 2));
            sqlite3_bind_int64(update, 3, sqlite3_column_int64(walk, 0));
            if (sqlite3_step(update) != SQLITE_DONE)
                state.SkipWithError("update failed");
            // Needed before the next record's values can be bound to the same statement.
            sqlite3_reset(update);
        }
        // Both statements are finalized before the COMMIT, so that no read stays open past the
        // transaction, and again before the connection is closed.
        sqlite3_finalize(walk);
        sqlite3_finalize(update);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

// Keeps each benchmark's time per iteration to print the ratios at the end.
class RatioReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        std::printf("\nLayer / SQLite (target <= 3):\n");
        for (const char* work : {"Walk", "Seek", "Update"}) {
            const std::string layer = std::string(work) + "Dao";
            const std::string raw = std::string(work) + "Sqlite";
            // Prints a ratio only if the layer's benchmark ran and SQLite's time is above zero,
            // which avoids a division by zero when a filter selects only some benchmarks. Times of
            // 30 and 12 print 2.50. The names are put together from the work and a suffix, so a
            // renamed benchmark function would lose its line.
            if (ran(layer) && time(raw) > 0)
                std::printf("  %-7s %.2f\n", work, time(layer) / time(raw));
        }
    }
};

} // namespace

// Benchmarks run by default in the order of registration. The updates come last because they
// change Quantity and TotalCost in the shared file.
BENCHMARK(WalkDao)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(SeekDao)->Unit(benchmark::kMillisecond);
BENCHMARK(SeekSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateDao)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateSqlite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Takes the library's own options, such as the filter, out of the arguments; it must come
    // before the run.
    benchmark::Initialize(&argc, argv);
    Data();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The ratios are only printed: one above the target does not change the exit code.
    return 0;
}

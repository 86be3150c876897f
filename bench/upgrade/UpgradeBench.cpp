// Conversion of an estimate of the oldest layout (5,000 tasks of 20 minute lines)
// to the current one, against a floor where SQLite alone writes the same rows into the
// current layout's task and minute tables (their fields, types and defaults, without
// checks or indexes) in an empty file. Each runs five times, in turn with the other; the
// bar takes the medians. And the read of a file of the older engine's format into a new
// file of ours, against the same rows walked by the reader library and written into plain
// tables. The bars print as "BAR <what>: <value> <= <limit>".
#include "database/DatabaseCreation.h"
#include "database/EstimateDatabase.h"
#include "database/EstimateUpgrade.h"
#include "platform/dao/OlderFormat.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../TimingReporter.h"

#include <benchmark/benchmark.h>
#include <mdbtools.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int kTasks = 5000;
constexpr int kLines = 20;
constexpr double kBarRatio = 2.0;
constexpr int kRounds = 5;
constexpr double kOlderFormatBarRatio = 1.5;
// Runs of each older-format measure, in turn with its floor; the medians count.
constexpr int kOlderFormatRuns = 15;
// The oldest layout: the leading fields of the current task and minute tables.
constexpr int kOldTaskFields = 23;
constexpr int kOldMinuteFields = 30;

QString& Folder()
{
    static QString folder;
    return folder;
}

std::map<std::string, std::vector<double>> seconds;

database::TableSpec Leading(const QString& table, int count)
{
    database::TableSpec spec = database::EstimateTableSpec(table);
    if (count > 0)
        spec.fields.erase(spec.fields.begin() + count, spec.fields.end());
    return spec;
}

// An estimate of the oldest layout: a root task, its sub-tasks, their lines.
void MakeOldEstimate(const QString& path)
{
    QFile::remove(path);
    dao::Database db = database::CreateDatabaseFile(path);
    database::AppendTable(db, Leading(QStringLiteral("WordProc"), kOldTaskFields));
    database::AppendTable(db, Leading(QStringLiteral("Minute"), kOldMinuteFields));
    for (const char* table :
         {"CurrencyTable", "HoursRates", "SupplyKind", "OptionsTable", "OptionsTextTable", "EnvironTable"})
        database::AppendTable(db, Leading(QString::fromLatin1(table), 0));
    db.Execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRQuantity, WPRDataMemo) "
                       "SELECT CASE WHEN i = 0 THEN '0100000000000000' ELSE printf('01%02X%02X0000000000', "
                       "(i - 1) / 200 + 1, (i - 1) % 200 + 1) END, i, 'Tache ' || i, 1, 'Texte de la tache ' || i "
                       "FROM n"),
        {kTasks});
    db.Execute(QStringLiteral("WITH RECURSIVE l(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM l WHERE j < ?) "
                              "INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity, PricePerUnit, "
                              "Reference) SELECT WPRIndex, j, 'Ligne ' || j, j + 1, 2.5, 'REF' || j "
                              "FROM WordProc, l WHERE WPRPosOnScreen > 0"),
               {kLines - 1});
    db.Execute(QStringLiteral("INSERT INTO OptionsTable (OptionLabel, OptionValue) VALUES ('VersionIdentifier', 419)"));
    db.Close();
}

double Elapsed(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ConvertOldestEstimate(benchmark::State& state)
{
    const QString path = Folder() + QStringLiteral("Oldest.DEV");
    for (auto _ : state) {
        state.PauseTiming();
        MakeOldEstimate(path);
        startup::G().DialogReply = QStringLiteral("DoNotCreateReplica");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool refused = database::UpgradeEstimateFile(path);
        const double elapsed = Elapsed(start);
        state.SetIterationTime(elapsed);
        if (refused)
            state.SkipWithError("the conversion failed");
        seconds["convert"].push_back(elapsed);
    }
}

// A field's column as the floor declares it: its name, its storage type and its default.
QByteArray PlainColumn(const database::FieldSpec& field)
{
    QByteArray sql = '"' + field.name.toUtf8() + '"';
    switch (field.type) {
    case dao::dbText:
    case dao::dbMemo: sql += " TEXT"; break;
    case dao::dbBoolean:
    case dao::dbByte:
    case dao::dbInteger:
    case dao::dbLong: sql += " INTEGER"; break;
    case dao::dbLongBinary: sql += " BLOB"; break;
    default: sql += " REAL"; break;
    }
    const QVariant& value = field.defaultValue;
    if (value.isNull())
        return sql;
    if (value.typeId() == QMetaType::QString)
        return sql + " DEFAULT '" + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")).toUtf8() + '\'';
    if (value.typeId() == QMetaType::Bool)
        return sql + " DEFAULT " + (value.toBool() ? "-1" : "0");
    return sql + " DEFAULT " + QByteArray::number(value.toDouble(), 'g', 17);
}

// The current layout's task and minute tables, their columns as the floor declares them.
QByteArray CurrentPlainTables()
{
    QByteArray sql;
    for (const char* table : {"WordProc", "Minute"}) {
        QList<QByteArray> columns;
        for (const database::FieldSpec& field : database::EstimateTableSpec(QString::fromLatin1(table)).fields)
            columns << PlainColumn(field);
        sql += "CREATE TABLE " + QByteArray(table) + " (" + columns.join(", ") + ");";
    }
    return sql;
}

// The names of the oldest layout's fields of `table`, joined for SQL.
QByteArray OldFieldList(const char* table, int count)
{
    QList<QByteArray> names;
    for (const database::FieldSpec& field : Leading(QString::fromLatin1(table), count).fields)
        names << '"' + field.name.toUtf8() + '"';
    return names.join(", ");
}

// The floor: SQLite alone writes the same rows into the current layout's tables (without
// checks or indexes) of an empty file, the fields the oldest layout lacks taking their
// defaults.
void BM_CurrentTablesCopy(benchmark::State& state)
{
    const QString old = Folder() + QStringLiteral("Raw.db");
    const QString copy = Folder() + QStringLiteral("RawCopy.db");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(old);
        QFile::remove(copy);
        MakeOldEstimate(old);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(copy).constData(), &db);
        sqlite3_exec(db, CurrentPlainTables().constData(), nullptr, nullptr, nullptr);
        const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(old).replace('\'', "''") + "' AS old;";
        sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
        const QByteArray tasks = OldFieldList("WordProc", kOldTaskFields);
        const QByteArray lines = OldFieldList("Minute", kOldMinuteFields);
        const QByteArray copyRows = "BEGIN; INSERT INTO main.WordProc (" + tasks + ") SELECT " + tasks +
                                    " FROM old.WordProc; INSERT INTO main.Minute (" + lines + ") SELECT " + lines +
                                    " FROM old.Minute; COMMIT;";
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        char* error = nullptr;
        sqlite3_exec(db, copyRows.constData(), nullptr, nullptr, &error);
        const double elapsed = Elapsed(start);
        if (error) {
            state.SkipWithError(error);
            sqlite3_free(error);
        }
        state.SetIterationTime(elapsed);
        sqlite3_close(db);
        seconds["floor"].push_back(elapsed);
    }
}

const QString kOlderFile = QStringLiteral(ZERADERU_TEST_DATA "/jet/nwind.mdb");

// The whole read: every table, its fields, rows and indexes, into a new file of ours.
void BM_ReadOlderFormat(benchmark::State& state)
{
    const QString path = Folder() + QStringLiteral("nwind.db");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int error = dao::ErrorNumberOf([&] { dao::ReadOlderFormatFile(kOlderFile, path); });
        const double elapsed = Elapsed(start);
        state.SetIterationTime(elapsed);
        if (error != 0)
            state.SkipWithError("the read failed");
        seconds["older"].push_back(elapsed);
    }
}

// The floor's declared type of an older field: the storage class its values take.
const char* PlainType(const MdbColumn& column)
{
    switch (column.col_type) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX: return "INTEGER";
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_DATETIME:
    case MDB_NUMERIC: return "REAL";
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID: return "TEXT";
    default: return "BLOB";
    }
}

// A plain table of `table`'s columns in `db` and the prepared insert of one of its rows.
sqlite3_stmt* PlainTable(sqlite3* db, const MdbTableDef& table)
{
    const auto quoted = [](const char* name) { return '"' + QByteArray(name).replace('"', "\"\"") + '"'; };
    QByteArray columns;
    QByteArray parameters;
    for (unsigned c = 0; c < table.num_cols; ++c) {
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, c));
        columns += (c ? ", " : "") + quoted(column->name) + ' ' + PlainType(*column);
        parameters += c ? ",?" : "?";
    }
    const QByteArray create = "CREATE TABLE " + quoted(table.name) + " (" + columns + ")";
    sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
    const QByteArray insertSql = "INSERT INTO " + quoted(table.name) + " VALUES (" + parameters + ")";
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, insertSql.constData(), -1, &insert, nullptr);
    return insert;
}

// The null flags of the fetched row, by column: read again only when some empty value
// may be an empty text as well as a null.
std::vector<char> RowNulls(MdbHandle* mdb, MdbTableDef* table)
{
    std::vector<char> nulls(table->num_cols, 1);
    bool ambiguous = false;
    for (unsigned c = 0; c < table->num_cols; ++c) {
        const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, c));
        ambiguous = ambiguous || (column->cur_value_len == 0 && column->col_type != MDB_BOOL &&
                                  column->col_type != MDB_MEMO && column->col_type != MDB_OLE);
    }
    int start = 0;
    size_t size = 0;
    if (!ambiguous || mdb_find_row(mdb, int(table->cur_row) - 1, &start, &size) != 0)
        return nulls;
    std::vector<MdbField> fields(table->num_cols);
    const int count = mdb_crack_row(table, start & 0x1fff, size, fields.data());
    for (int i = 0; i < count; ++i)
        if (fields[size_t(i)].colnum >= 0 && size_t(fields[size_t(i)].colnum) < nulls.size())
            nulls[size_t(fields[size_t(i)].colnum)] = fields[size_t(i)].is_null;
    return nulls;
}

// Binds the fetched row's value of `column` as the row holds it: numbers, dates and amounts
// as they are stored, texts as the library gives them, pictures whole.
void BindValue(sqlite3_stmt* insert, int parameter, MdbHandle* mdb, MdbColumn* column, bool null)
{
    const unsigned char* at = mdb->pg_buf + column->cur_value_start;
    const auto text = [&](char* value) { sqlite3_bind_text(insert, parameter, value, -1, g_free); };
    if (column->col_type == MDB_BOOL) {
        sqlite3_bind_int(insert, parameter, column->cur_value_len == 0 ? -1 : 0);
        return;
    }
    if (column->cur_value_len == 0 && (column->col_type == MDB_MEMO || column->col_type == MDB_OLE || null)) {
        sqlite3_bind_null(insert, parameter);
        return;
    }
    switch (column->col_type) {
    case MDB_BYTE: sqlite3_bind_int(insert, parameter, *at); break;
    case MDB_INT: sqlite3_bind_int(insert, parameter, qFromLittleEndian<qint16>(at)); break;
    case MDB_LONGINT:
    case MDB_COMPLEX: sqlite3_bind_int(insert, parameter, qFromLittleEndian<qint32>(at)); break;
    case MDB_MONEY: sqlite3_bind_double(insert, parameter, double(qFromLittleEndian<qint64>(at)) / 10000); break;
    case MDB_FLOAT: sqlite3_bind_double(insert, parameter, qFromLittleEndian<float>(at)); break;
    case MDB_DOUBLE:
    case MDB_DATETIME: sqlite3_bind_double(insert, parameter, qFromLittleEndian<double>(at)); break;
    case MDB_NUMERIC: {
        char* value = mdb_numeric_to_string(mdb, column->cur_value_start, column->col_scale, column->col_prec);
        sqlite3_bind_double(insert, parameter, std::strtod(value, nullptr));
        g_free(value);
        break;
    }
    case MDB_REPID: text(mdb_uuid_to_string(mdb->pg_buf, column->cur_value_start)); break;
    case MDB_TEXT:
    case MDB_MEMO:
        text(mdb_col_to_string(mdb, mdb->pg_buf, column->cur_value_start, column->col_type, column->cur_value_len));
        break;
    case MDB_OLE: {
        size_t size = 0;
        void* bytes = mdb_ole_read_full(mdb, column, &size);
        sqlite3_bind_blob64(insert, parameter, bytes, size, free); // NOLINT: the library's allocation
        break;
    }
    default: sqlite3_bind_blob(insert, parameter, at, column->cur_value_len, SQLITE_TRANSIENT);
    }
}

// The floor: the least work for the same rows. The library's walk over the same tables,
// each value read as the row holds it (nothing formatted), written by prepared inserts
// into plain tables of a new file (the same columns and types, without indexes or
// checks) in one transaction; without a journal and without waits, then put on the disk
// once, as the read writes its file.
void BM_LibraryRowsIntoPlainTables(benchmark::State& state)
{
    const QString path = Folder() + QStringLiteral("nwind-plain.db");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        MdbHandle* mdb = mdb_open(QFile::encodeName(kOlderFile).constData(), MDB_NOFLAGS);
        const GPtrArray* catalog = mdb ? mdb_read_catalog(mdb, MDB_TABLE) : nullptr;
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        long rows = 0;
        for (unsigned i = 0; catalog && i < catalog->len; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(catalog, i));
            if (!mdb_is_user_table(entry))
                continue;
            MdbTableDef* table = mdb_read_table(entry);
            mdb_read_columns(table);
            mdb_read_indices(table);
            std::vector<std::vector<char>> pictures(table->num_cols);
            for (unsigned c = 0; c < table->num_cols; ++c) {
                auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c));
                if (column->col_type != MDB_OLE)
                    continue;
                pictures[c].resize(size_t(mdb->fmt->pg_size) + MDB_MEMO_OVERHEAD);
                mdb_bind_column(table, int(c) + 1, pictures[c].data(), nullptr);
            }
            sqlite3_stmt* insert = PlainTable(db, *table);
            mdb_rewind_table(table);
            while (mdb_fetch_row(table)) {
                ++rows;
                const std::vector<char> nulls = RowNulls(mdb, table);
                for (unsigned c = 0; c < table->num_cols; ++c)
                    BindValue(insert, int(c) + 1, mdb, static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c)),
                              nulls[c]);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            mdb_free_tabledef(table);
        }
        if (mdb)
            mdb_close(mdb);
        char* error = nullptr;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, &error);
        sqlite3_close(db);
        QFile file(path);
        const bool synced = file.open(QIODevice::ReadWrite) && ::fdatasync(file.handle()) == 0;
        const double elapsed = Elapsed(start);
        state.SetIterationTime(elapsed);
        if (rows == 0 || error || !synced)
            state.SkipWithError("the rows were not written");
        sqlite3_free(error);
        seconds["plain"].push_back(elapsed);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::BenchApplication bench(argc, argv);
    if (!bench.argumentsKnown())
        return 1;
    startup::Globals& g = startup::G();
    g.TheWorkspace = dao::DBEngine::DefaultWorkspace();
    g.UserSettingsFolder = bench.folder() + QStringLiteral("settings/");
    g.TempFolder = bench.folder() + QStringLiteral("temp/");
    QDir().mkpath(g.UserSettingsFolder);
    QDir().mkpath(g.TempFolder);
    Folder() = bench.folder();

    // Each bench and its floor in turn, timed by hand, one run a registration.
    const auto addInTurn = [](const char* name, void (*bench)(benchmark::State&), const char* floorName,
                              void (*floor)(benchmark::State&), int rounds) {
        for (int round = 0; round < rounds; ++round)
            for (const auto& [n, f] : {std::pair{name, bench}, std::pair{floorName, floor}})
                benchmark::RegisterBenchmark(n, f)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    };
    addInTurn("BM_ConvertOldestEstimate", BM_ConvertOldestEstimate, "BM_CurrentTablesCopy", BM_CurrentTablesCopy,
              kRounds);
    addInTurn("BM_ReadOlderFormat", BM_ReadOlderFormat, "BM_LibraryRowsIntoPlainTables", BM_LibraryRowsIntoPlainTables,
              kOlderFormatRuns);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!seconds["convert"].empty() && !seconds["floor"].empty()) {
        const double convert = benchsupport::Median(seconds["convert"]);
        const double floor = benchsupport::Median(seconds["floor"]);
        std::printf("Conversion of %d tasks of %d lines: %.3f s; the same rows into the current tables: %.3f s "
                    "(medians of %zu and %zu)\n",
                    kTasks, kLines, convert, floor, seconds["convert"].size(), seconds["floor"].size());
        benchsupport::PrintBar("BAR conversion/current tables copy (medians): %.2f <= %.1f\n", convert / floor,
                               kBarRatio);
    }
    if (!seconds["older"].empty() && !seconds["plain"].empty()) {
        const double read = benchsupport::Median(seconds["older"]);
        const double plain = benchsupport::Median(seconds["plain"]);
        std::printf("Read of nwind.mdb into a new file: %.4f s; its rows into plain tables: %.4f s (medians of %zu)\n",
                    read, plain, seconds["older"].size());
        benchsupport::PrintBar("BAR older-format read / the same rows into plain tables (medians): %.2f <= %.1f\n",
                               read / plain, kOlderFormatBarRatio);
    }
    return 0;
}

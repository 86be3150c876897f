// The price-list update of a supplier base: a references file of 500,000
// articles read into a new work base, merged with the previous base of as
// many articles and committed into directory 9. Against a raw sqlite3 insert
// of the same rows into an empty base, five of each in turn. Prints the references
// per second and "BAR price-list update / raw sqlite3 insert (medians): <ratio> <= 3".
#include "../BarLine.h"
#include "../BenchApplication.h"
#include "../InTurn.h"
#include "../TimingReporter.h"

#include "attachments/PriceListRun.h"
#include "database/ArticleDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlFunctions.h"
#include "platform/ini/IniFile.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

// The references file, the previous base, the raw loop and the printed rates all use this count.
// Reference() pads to seven digits, so names keep one width up to 9,999,999.
constexpr int kArticles = 500000;
constexpr double kBarRatio = 3;
constexpr int kRounds = 5; // of each, in turn
const char* const kReferencesFile = "REFERENCES[01022024].TXT";

// 42 gives "R0000042". The references file, the previous base and the raw loop all take their
// names from here, so the articles of the file match those of the previous base one for one.
QString Reference(int n)
{
    return QStringLiteral("R%1").arg(n, 7, 10, QLatin1Char('0'));
}

struct Fixture {
    QString home;
    QString prices;
    QString bases;

    // `folder` must end with a slash, since the subfolder names are appended to it directly. The
    // settings file can only be written once the Windows folder exists, so the folders are made
    // first.
    explicit Fixture(const QString& folder) : home(folder)
    {
        startup::Globals& g = startup::G();
        g.WindowsFolder = home + QStringLiteral("Windows/");
        g.TempFolder = home + QStringLiteral("temp/");
        bases = home + QStringLiteral("Bases9/");
        prices = home + QStringLiteral("prix/");
        g.DatabaseDirectories[9] = bases;
        for (const QString& path : {g.WindowsFolder, g.TempFolder, bases, prices})
            QDir().mkpath(path);
        const QString config = g.WindowsFolder + QStringLiteral("TRV-BENCH.INI");
        const auto set = [&](const char* section, const char* key, const char* value) {
            ini::WritePrivateProfileString(QLatin1String(section), QLatin1String(key), QLatin1String(value), config);
        };
        set("UPGRADE", "databasename", "BENCH");
        set("UPGRADE", "localfilereferences", "REFERENCES.TXT");
        set("FIELDSREFERENCES", "fieldsseparator", ";");
        set("FIELDSREFERENCES", "decimalseparator", ",");
        set("FIELDSREFERENCES", "reference", "1");
        set("FIELDSREFERENCES", "label", "2");
        set("FIELDSREFERENCES", "family", "3");
        set("FIELDSREFERENCES", "unit", "4");
        set("FIELDSREFERENCES", "priceperunit", "5");
        set("FIELDSREFERENCES", "currency", "EUR");
        // A local file: its destructor flushes and closes it at the end of the constructor, so the
        // text is complete on disk before a run reads it.
        QFile file(prices + QLatin1String(kReferencesFile));
        file.open(QIODevice::WriteOnly);
        // Article 1234 becomes "R0001234;Câble 1234;F34;M;235,34;", with the separator and decimal
        // comma set above. The cents are padded to two digits: 1205 gives 206,05, where an
        // unpadded 5 would read as 206,5.
        for (int n = 0; n < kArticles; ++n)
            file.write(QStringLiteral("%1;Câble %2;F%3;M;%4,%5;\r\n")
                           .arg(Reference(n))
                           .arg(n)
                           .arg(n % 100)
                           .arg(1 + n % 500)
                           .arg(n % 100, 2, 10, QLatin1Char('0'))
                           .toUtf8());
    }

    // The previous base of directory 9, made anew before each run.
    void MakePreviousBase() const
    {
        // Removing a file that does not exist merely returns false, so the first round passes here
        // too.
        QFile::remove(bases + QStringLiteral("BENCH.TRB"));
        QFile::remove(bases + QStringLiteral("BENCH..bak"));
        database::CreateArticleDatabase(bases, QStringLiteral("BENCH.TRB"), {});
        dao::Workspace space = dao::DBEngine::DefaultWorkspace();
        dao::Database base = space.OpenDatabase(bases + QStringLiteral("BENCH.TRB"));
        // One transaction around all the inserts, so that they are not committed row by row.
        space.BeginTrans();
        // The old price is 1 throughout, while the file's prices run from 1,00 to 500,99. They
        // therefore differ, except where n is a multiple of 500.
        for (int n = 0; n < kArticles; ++n)
            base.Execute(QStringLiteral("INSERT INTO Articles (Reference, HardPrice, SupplyKind) VALUES (?, 1, 2)"),
                         {Reference(n)});
        space.CommitTrans();
        // Closed here so that the run does not start with this handle still open on the base.
        base.Close();
    }
};

// Returns the owning pointer by reference, so that main can fill it and empty it. The benchmarks
// dereference it unchecked: it must be set before they run.
std::unique_ptr<Fixture>& Data()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

void PriceListUpdate(benchmark::State& state)
{
    Fixture& f = *Data();
    for (auto _ : state) {
        // Rebuilding the previous base takes as many inserts as there are articles, so it is kept
        // out of the measured time.
        state.PauseTiming();
        f.MakePreviousBase();
        state.ResumeTiming();
        attachments::PriceListRun run({QStringLiteral("TRV-BENCH.INI"), true, f.prices, QLatin1String(kReferencesFile)},
                                      {});
        // Prepare comes before Run, and both are timed, as is the construction of the run.
        run.Prepare();
        if (const auto failure = run.Run())
            state.SkipWithError(failure->text.toUtf8().constData());
    }
}

void RawInsert(benchmark::State& state)
{
    Fixture& f = *Data();
    const QString path = f.home + QStringLiteral("raw.TRB");
    for (auto _ : state) {
        // The empty base is created untimed, by the same function that makes the previous base, so
        // the inserts go into the same Articles table.
        state.PauseTiming();
        QFile::remove(path);
        database::CreateArticleDatabase(f.home, QStringLiteral("raw.TRB"), {});
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        // SQLite keeps added functions per connection, so a handle opened directly needs them
        // registered again.
        dao::RegisterSqlFunctions(db);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Articles (Reference, Description, Familly, Unit, HardPrice, Currencies) "
                           "VALUES (?, ?, ?, 'M', ?, 'EUR')",
                           -1, &insert, nullptr);
        for (int n = 0; n < kArticles; ++n) {
            // These byte arrays die at the end of the pass; SQLITE_TRANSIENT makes SQLite take its
            // own copy of the text.
            const QByteArray reference = Reference(n).toUtf8();
            const QByteArray label = QStringLiteral("Câble %1").arg(n).toUtf8();
            const QByteArray family = QStringLiteral("F%1").arg(n % 100).toUtf8();
            sqlite3_bind_text(insert, 1, reference.constData(), int(reference.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, label.constData(), int(label.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, family.constData(), int(family.size()), SQLITE_TRANSIENT);
            // The same price as in the references file: article 1234 gives 1 + 234 + 0.34 =
            // 235.34.
            sqlite3_bind_double(insert, 4, 1 + n % 500 + (n % 100) / 100.0);
            sqlite3_step(insert);
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(insert);
        }
        // sqlite3_close refuses to close a connection that still has unfinalized statements.
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

class BarReporter : public benchsupport::TimingReporter {
    void PrintSummary() override
    {
        const double update = medianSeconds("PriceListUpdate");
        const double raw = medianSeconds("RawInsert");
        // Without a time for both benchmarks there is no ratio to print, and the divisions below
        // would be by zero.
        if (update <= 0 || raw <= 0)
            return;
        std::printf("\nReferences per second: %.0f (raw insert: %.0f)\n", kArticles / update, kArticles / raw);
        // An update of 6 s against a raw insert of 2.5 s prints 2.40 <= 3.
        benchsupport::PrintBar("BAR price-list update / raw sqlite3 insert (medians): %.2f <= %.0f\n", update / raw,
                               kBarRatio);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchsupport::BenchApplication application(argc, argv);
    // Checked before the fixture is built, so that a mistyped argument does not cost the writing
    // of 500,000 lines.
    if (!application.argumentsKnown())
        return 1;
    Data() = std::make_unique<Fixture>(application.folder());
    benchsupport::RegisterInTurn(kRounds, {{"PriceListUpdate", PriceListUpdate}, {"RawInsert", RawInsert}});
    BarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Frees the fixture while the application object still exists, not during static destruction
    // after main.
    Data().reset();
    benchmark::Shutdown();
    return 0;
}

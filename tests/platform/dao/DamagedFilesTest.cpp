// Files that are not databases of ours, or damaged ones: a clear error, never a crash.
#include "DaoTestSupport.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>

using namespace daotest;

namespace {

// A database with a few tables and records, as bytes.
QByteArray SampleDatabase()
{
    {
        // The inner block ends the database's life before the file is read: with a write-ahead
        // log, late rows can stay outside the main file until the last connection closes.
        dao::Database db = NewDatabase("sample.dev");
        MakeMinuteTable(db);
        MakeTable(db, "Notes", {{"Text", dao::dbMemo}});
        // Seven task keys share the 300 rows, but `i` is also the line number, so no pair repeats
        // in the unique index.
        for (int i = 0; i < 300; ++i) {
            db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, ?, ?)",
                       {QString("T%1").arg(i % 7), i, QString("line %1 ").repeated(10).arg(i)});
            db.Execute("INSERT INTO Notes VALUES (?)", {QString(500, QChar(u'n'))});
        }
    }
    return testsupport::ReadFile(PathOf("sample.dev"));
}

// Opens and reads every table; the engine's error number, 0 when all went well.
int ReadEverything(const QString& path)
{
    return Number([&] {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        const dao::TableDefCollection tables = db.TableDefs();
        for (int t = 0; t < tables.Count(); ++t) {
            dao::Recordset rs = db.OpenRecordset(tables[t].Name());
            for (int i = 0; i < rs.Fields().Count(); ++i) {
                if (!tables[t].Indexes().Count())
                    break;
                rs.setIndex(tables[t].Indexes()[0].Name());
            }
            // The values are dropped; fetching them is the point, as damage inside a row may show
            // only when that row is read.
            for (; !rs.EOF_(); rs.MoveNext()) {
                for (int i = 0; i < rs.Fields().Count(); ++i)
                    rs(i).Value();
            }
        }
    });
}

} // namespace

TEST(DaoDamagedFiles, FilesThatAreNotDatabasesOfOurs)
{
    const QByteArray sample = SampleDatabase();
    QByteArray foreign = sample;
    // Bytes 68 to 71 of a SQLite header hold the application id.
    foreign.replace(68, 4, QByteArray(4, '\0')); // a SQLite file, but not one of ours
    // The Jet signature needs its explicit length because it begins with a NUL, which would
    // otherwise end it at once. The truncated file keeps exactly SQLite's 100-byte header and
    // nothing after it.
    const std::pair<const char*, QByteArray> files[] = {
        {"empty.dev", QByteArray()},
        {"text.dev", QByteArray("[Settings]\nName=Estimate\n")},
        {"random.dev", QByteArray(8192, '\x5A')},
        {"jet.mdb", QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4000, '\x01')},
        {"truncated.dev", sample.left(100)},
        {"foreign.dev", foreign},
    };
    for (const auto& [name, content] : files) {
        testsupport::WriteFile(PathOf(name), content);
        // The older engine's signature: refused with its reason, which names the file.
        if (content.startsWith(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19)))
            testsupport::Ui().expectBox(QString::fromLatin1(name));
        EXPECT_EQ(Number([&] { dao::DBEngine::OpenDatabase(PathOf(name)); }), 3049) << name;
    }
    // A missing file or an empty path gives 3024; a missing folder, or a folder given as the file,
    // gives 3044.
    EXPECT_EQ(Number([&] { dao::DBEngine::OpenDatabase(PathOf("missing.dev")); }), 3024);
    EXPECT_EQ(Number([&] { dao::DBEngine::OpenDatabase(PathOf("no/folder/missing.dev")); }), 3044);
    EXPECT_EQ(Number([&] { dao::DBEngine::OpenDatabase(testsupport::Home()); }), 3044);
    EXPECT_EQ(Number([&] { dao::DBEngine::OpenDatabase(""); }), 3024);
}

TEST(DaoDamagedFiles, DamageAnywhereGivesAnErrorNotACrash)
{
    const QByteArray sample = SampleDatabase();
    // A fixed seed, so a failing round can be run again with the same draws for a sample of the
    // same size.
    std::mt19937 random(7);
    int failures = 0;
    for (int round = 0; round < 40; ++round) {
        QByteArray damaged = sample;
        // One to five runs of 1 to 64 random bytes, each clipped at the end of the file. Round 9,
        // for instance, gets 1 + 9 % 5 = 5 runs and is then also cut short.
        const int changes = 1 + round % 5;
        for (int i = 0; i < changes; ++i) {
            const int at = int(random() % damaged.size());
            const int length = 1 + int(random() % 64);
            for (int j = at; j < std::min<int>(at + length, damaged.size()); ++j)
                damaged[j] = char(random());
        }
        // Rounds 9, 19, 29 and 39 only; the new length may be as low as 0.
        if (round % 10 == 9)
            damaged.truncate(int(random() % damaged.size()));
        const QString path = PathOf(QString("damaged%1.dev").arg(round));
        testsupport::WriteFile(path, damaged);
        const int error = ReadEverything(path);
        // 0 is accepted because damage can fall where reading does not notice it, such as inside a
        // text.
        EXPECT_TRUE(error == 0 || error == 3049 || error == 3000 || error == 3043 || error == 3420) << error;
        failures += error != 0;
    }
    // Keeps the test from passing on damage that never once reached the engine.
    EXPECT_GT(failures, 0);
}

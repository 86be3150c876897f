// The scribe export over a real estimate database: the export file's lines, where
// it is written, the checks that stop the command, and the scribe program started.
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "estimate/tasks/TaskTree.h"
#include "exchange/scribe/ScribeExport.h"
#include "platform/dao/Dao.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using startup::Text;

// One row of the task table; an empty quantity or price is stored as Null, which differs from zero
// in the export.
struct Task {
    int position;
    QString key;
    QString label;
    std::optional<double> quantity;
    std::optional<double> forcedPrice;
};

// An estimate window over a database of `tasks`, its tree nested by key depth (two
// characters a level) and with the file name `estimateFile`.
class FakeScribeWindow : public scribe::ScribeWindow {
public:
    // The database is created and filled before the recordset is opened on it, and the tree is
    // built from the same tasks, so both describe one estimate.
    FakeScribeWindow(const QString& folder, const std::vector<Task>& tasks)
        : estimateFile(folder + "Job.dvz"), path(folder + "Job.DEV")
    {
        database::CreateEstimateDatabase(path, true, false, false);
        db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        // Clears whatever rows the new database starts with, so the sample tasks are the whole
        // table.
        db.Execute("DELETE FROM WordProc");
        std::vector<int> lastAtDepth(9, -1);
        for (const Task& t : tasks) {
            db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRQuantity, "
                       "WPRForcedSellingPricePerUnit) VALUES (?, ?, ?, ?, ?)",
                       {t.key, t.position, t.label, t.quantity ? QVariant(*t.quantity) : QVariant(),
                        t.forcedPrice ? QVariant(*t.forcedPrice) : QVariant()});
            // Buffer copies, whose keys start with FF or ZZ in either case, are stored in the
            // table but get no node in the tree.
            if (!t.key.startsWith("FF", Qt::CaseInsensitive) && !t.key.startsWith("ZZ", Qt::CaseInsensitive))
                tree.add(t.position, t.key, t.label, 0);
        }
        records = db.OpenRecordset("WordProc", dao::dbOpenTable);
        // The index is set here so that a test can see whether the export leaves it as it found
        // it.
        records.setIndex("MasterIndex");
    }
    // The recordset goes before the database, and the file is removed because the next window in
    // the same test creates Job.DEV at the same path.
    ~FakeScribeWindow() override
    {
        records.Close();
        db.Close();
        QFile::remove(path);
    }

    bool ScribePricesWrong() const override { return pricesWrong; }
    const dao::Database& ScribeEstimate() const override { return db; }
    dao::Recordset& ScribeTaskRecords() override { return records; }
    const tasks::TaskTree& ScribeTaskTree() const override { return tree; }
    QString ScribeEstimateFileName() const override { return estimateFile; }
    // Returned by reference, so the export can store the chosen file in the window and find it
    // again on the next run.
    QString& LastScribeConfiguration() override { return lastConfiguration; }

    // Options are rows of label and value in the estimate itself; the tests use them for the
    // stored scribe folder and file name.
    void setOption(const QString& label, const QString& value)
    {
        db.Execute("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES (?, ?)", {label, value});
    }

    dao::Database db;
    dao::Recordset records;
    tasks::TaskTree tree;
    QString estimateFile;
    QString path;
    QString lastConfiguration;
    bool pricesWrong = false;
};

// Pads a short key to 16 characters with zeros: "0102" becomes "0102000000000000".
QString Key(const char* pairs)
{
    return QString::fromLatin1(pairs).leftJustified(16, '0');
}

// The root, a branch with two leaves, a leaf at the top level, then buffer copies and a task after them.
std::vector<Task> SampleTasks(const char* bufferKey)
{
    // The labels hold outer blanks and a line break, and one quantity and one price are missing,
    // so the cleaning of text and the empty fields are covered by the same sample.
    return {{0, Key("01"), "Devis", 1, std::nullopt},
            {1, Key("0101"), "Gros oeuvre", 1, 100},
            {2, Key("010101"), "  Fondations  ", 12.5, 40.126},
            {3, Key("010102"), "Murs\nporteurs", 3, std::nullopt},
            {4, Key("0102"), "Peinture", std::nullopt, 7},
            {5, Key(bufferKey), "Copie", 1, 1},
            {6, Key("0103"), "Après la copie", 1, 1}};
}

// Returns the lines without their CR LF. The text must end with a line end, and the empty piece
// that split leaves after it is dropped.
QStringList ExportLines(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.endsWith("\r\n"));
    QStringList lines = text.split("\r\n");
    lines.removeLast();
    return lines;
}

// Gives the tests a settings folder and a jobs folder under the test home, and a small script that
// plays the scribe program.
class ScribeExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        startup::G().UserSettingsFolder = testsupport::Home() + "settings/";
        jobs = testsupport::Home() + "jobs/";
        QDir().mkpath(startup::G().UserSettingsFolder);
        QDir().mkpath(jobs);
    }
    // The decimal separator is global, and one test changes it to a comma, so the full stop is put
    // back.
    void TearDown() override { startup::G().DecimalSeparator = "."; }

    // TRSCRIBE.INI naming a script that logs its arguments and its folder.
    QString installScribeDouble()
    {
        // The script appends one line per start, its working folder, a bar, then its arguments,
        // which is how the tests know what was started and from where.
        const QString script = testsupport::Home() + "scribe/scribe.sh";
        testsupport::WriteFile(script, QString("#!/bin/sh\necho \"$PWD|$*\" >> '%1'\n").arg(log()).toUtf8());
        // A written file is not executable by itself, so the owner's right to run it is added.
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        // The program is named by the first line; the second is there to show that it has no
        // effect.
        testsupport::WriteFile(startup::G().UserSettingsFolder + "TRSCRIBE.INI", (script + "\r\nignored\r\n").toUtf8());
        return script;
    }
    QString log() const { return testsupport::Home() + "scribe.log"; }
    QString header() const { return Text(4900) + "\t" + Text(5546) + "\t" + Text(5512); }

    QString jobs;
};

TEST_F(ScribeExport, WritesTheLeafTasksInScreenOrderUpToTheFirstBufferCopy)
{
    struct Case {
        const char* separator;
        const char* bufferKey;
        QStringList lines;
    };
    // Devis and Gros oeuvre have sub-tasks and are left out. Of the leaves, 40.126 is rounded to
    // 40.13, a missing number gives an empty field between tabs, and the line break in "Murs
    // porteurs" becomes a blank. "Après la copie" is a leaf too, but comes after the buffer copy
    // that ends the export. The second case has a comma and a buffer key in small letters.
    const std::vector<Case> cases = {
        {".", "ZZ", {"Fondations\t12.50\t40.13", "Murs porteurs\t3.00\t", "Peinture\t\t7.00"}},
        {",", "ff", {"Fondations\t12,50\t40,13", "Murs porteurs\t3,00\t", "Peinture\t\t7,00"}},
    };
    installScribeDouble();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.separator);
        startup::G().DecimalSeparator = c.separator;
        FakeScribeWindow window(jobs, SampleTasks(c.bufferKey));
        // An empty list of files plays a cancelled dialog. It has to be queued before the export
        // runs, as the dialog is answered during the call.
        testsupport::Ui().expectOpenFiles({});

        scribe::ScribeExternal(window);

        EXPECT_EQ(ExportLines(jobs + "Job.TXT"), QStringList{header()} + c.lines);
        // The export must give the recordset back on the index it had, whatever it used to go
        // through the tasks in screen order.
        EXPECT_EQ(window.records.Index(), "MasterIndex");
        EXPECT_TRUE(window.lastConfiguration.isEmpty());
    }
    // The script would run as a separate process, so it gets a moment to write its log before the
    // absence of the log proves anything.
    QTest::qWait(200);
    EXPECT_FALSE(QFileInfo::exists(log())) << "a cancelled choice starts nothing";
}

TEST_F(ScribeExport, ABufferCopyFirstInScreenOrderLeavesTheHeaderOnly)
{
    installScribeDouble();
    // The buffer copy stands at position 0, ahead of a task that would be exported, and its key
    // mixes capital and small letters.
    FakeScribeWindow window(jobs, {{0, Key("Zz"), "Copie", 1, 1}, {1, Key("01"), "Devis", 1, 1}});
    testsupport::Ui().expectOpenFiles({});

    scribe::ScribeExternal(window);

    EXPECT_EQ(ExportLines(jobs + "Job.TXT"), QStringList{header()});
}

// The stored name is kept to its bare name, in the scribe folder; a scribe folder that no
// longer exists gives way to the estimate's folder, where the dialog then starts.
TEST_F(ScribeExport, TheStoredFileNameIsWrittenInTheScribeFolder)
{
    const QString scribeFolder = testsupport::Home() + "scribefiles";
    QDir().mkpath(scribeFolder);
    struct Case {
        QString folder;
        QString name;
        QString written;
        QString dialogFolder;
    };
    // The folder is given with and without its closing slash, and the name with a relative path or
    // a Windows path in front; in each case just the last part of the name is kept. The third
    // folder does not exist, so the file goes to the jobs folder.
    const std::vector<Case> cases = {
        {scribeFolder, "ChantierDET.TXT", scribeFolder + "/ChantierDET.TXT", scribeFolder + "/"},
        {scribeFolder + "/", "../../escape/OutDET.TXT", scribeFolder + "/OutDET.TXT", scribeFolder + "/"},
        {testsupport::Home() + "gone/", "C:\\scribe\\OldDET.TXT", jobs + "OldDET.TXT", jobs},
    };
    installScribeDouble();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        FakeScribeWindow window(jobs, SampleTasks("ZZ"));
        window.setOption("SCRIBE_PathName", c.folder);
        window.setOption("SCRIBE_FileName", c.name);
        testsupport::Ui().expectOpenFiles({});

        scribe::ScribeExternal(window);

        // The header and the three leaves of the sample make four lines.
        EXPECT_EQ(ExportLines(c.written).size(), 4);
        EXPECT_EQ(testsupport::Ui().shownFileDialogs().last().folder, c.dialogFolder);
        // No configuration has been chosen in this window yet, so the dialog offers no name.
        EXPECT_EQ(testsupport::Ui().shownFileDialogs().last().fileName, "");
    }
    EXPECT_FALSE(QFileInfo::exists(testsupport::Home() + "escape"));
}

TEST_F(ScribeExport, EachCheckStopsWithOneMessageAndWritesNothing)
{
    const QString settings = startup::G().UserSettingsFolder;
    struct Case {
        const char* what;
        bool pricesWrong;
        QByteArray settingsFile; // empty: none
        QString message;
    };
    // The first case names a program that exists, so the prices alone can stop it. An empty first
    // line gives the same message as a missing program: the valid path on the second line is not
    // used instead.
    const std::vector<Case> cases = {
        {"prices to recalculate", true, "/bin/sh\r\n", Text(5667)},
        {"no settings file", false, "", Text(4152) + " " + settings + "\r\r" + Text(5746)},
        {"no such program", false, (testsupport::Home() + "nowhere/scribe\r\n").toUtf8(),
         Text(4151) + settings + "\r\r" + Text(3625) + " " + settings + Text(5544)},
        {"an empty first line", false, "\r\n/bin/sh\r\n",
         Text(4151) + settings + "\r\r" + Text(3625) + " " + settings + Text(5544)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings file of the previous case must go, or the case without one would find it.
        QFile::remove(settings + "TRSCRIBE.INI");
        if (!c.settingsFile.isEmpty())
            testsupport::WriteFile(settings + "TRSCRIBE.INI", c.settingsFile);
        FakeScribeWindow window(jobs, SampleTasks("ZZ"));
        window.pricesWrong = c.pricesWrong;
        testsupport::Ui().expectBox(c.message);

        scribe::ScribeExternal(window);

        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(testsupport::Ui().shownBoxes().last().prompt, c.message);
        // All of these checks come before the export, so no file may be left behind.
        EXPECT_FALSE(QFileInfo::exists(jobs + "Job.TXT"));
    }
}

TEST_F(ScribeExport, AnExportFileThatCannotBeReplacedIsReportedAndNothingStarts)
{
    // A valid program is needed here, or the command would stop at the settings check before it
    // tries to write.
    installScribeDouble();
    FakeScribeWindow window(jobs, SampleTasks("ZZ"));
    // A folder with the name of the export file makes the writing fail whatever the user's rights
    // are.
    QDir().mkpath(jobs + "Job.TXT"); // a folder stands where the file goes
    testsupport::Ui().expectBox(Text(3423) + " " + jobs + "Job.TXT" + Text(569));

    scribe::ScribeExternal(window);

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The configuration is asked for after the export is written, so a failed export shows no
    // dialog.
    EXPECT_TRUE(testsupport::Ui().shownFileDialogs().isEmpty());
}

// The program starts on the chosen file, from that file's folder; the next run offers it again.
TEST_F(ScribeExport, TheScribeStartsOnTheChosenConfigurationWhichTheNextRunOffers)
{
    installScribeDouble();
    const QString first = testsupport::Home() + "cnf/Lot A.CNF";
    const QString second = testsupport::Home() + "other/B.CNF";
    testsupport::WriteFile(first, "x");
    testsupport::WriteFile(second, "x");
    FakeScribeWindow window(jobs, SampleTasks("ZZ"));
    // The two answers are used in order, one for each run.
    testsupport::Ui().expectOpenFiles({first}).expectOpenFiles({second});

    scribe::ScribeExternal(window);
    // The program runs on its own after the call returns, so the test waits up to five seconds for
    // the log to appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(log()); }, 5000));
    scribe::ScribeExternal(window);
    // The second run appends to the same log; waiting for two line ends makes sure both entries
    // are complete before they are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return testsupport::ReadFile(log()).count('\n') == 2; }, 5000));

    // The working folder follows the chosen file, "cnf" and then "other", not the estimate or the
    // script.
    EXPECT_EQ(QString::fromUtf8(testsupport::ReadFile(log())),
              testsupport::Home() + "cnf|" + first + "\n" + testsupport::Home() + "other|" + second + "\n");
    const QList<ui::FileDialogRequest>& dialogs = testsupport::Ui().shownFileDialogs();
    ASSERT_EQ(dialogs.size(), 2);
    // The first dialog starts in the estimate's folder without a name; the second starts in the
    // folder of the first choice, with "Lot A.CNF" already filled in.
    EXPECT_EQ(dialogs[0].folder, jobs);
    EXPECT_EQ(dialogs[0].fileName, "");
    EXPECT_EQ(dialogs[1].folder, testsupport::Home() + "cnf/");
    EXPECT_EQ(dialogs[1].fileName, "Lot A.CNF");
    EXPECT_EQ(dialogs[1].title, Text(1504));
    EXPECT_EQ(dialogs[1].filter, Text(2889));
    // The second choice replaces the first as the one to offer next.
    EXPECT_EQ(window.lastConfiguration, second);
}

} // namespace

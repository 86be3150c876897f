// A configurator started from the minute and its answer read back by the
// window's exchange timer: the block of minute lines it makes, the
// configurator's files kept in the header line, the exchange folder cleared.
#include "estimatewindow/Poste.h"

#include "attachments/ConfiguratorAnswer.h"
#include "attachments/ConfiguratorLaunch.h"
#include "database/FieldFiles.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "platform/ini/IniFile.h"
#include "platform/sheet/Workbook.h"
#include "platform/zip/Zip.h"
#include "PosteFixture.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <signal.h>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;

const QString BlockTask = QStringLiteral("0101010000000000");

struct BlockLine {
    QString description, reference, source, flags;
    double price = 0;
    double quantity = 0;

    bool operator==(const BlockLine&) const = default;
};

class PosteConfiguratorTest : public test::PosteFixture {
protected:
    void SetUp() override
    {
        PosteFixture::SetUp();
        G().WindowsFolder = testsupport::Home() + QStringLiteral("Windows/");
        QDir().mkpath(G().WindowsFolder);
        exchange = attachments::ConfigurationExchangeRoot() + QStringLiteral("echange/");
        // The launch refuses a configurator whose program name is running already: the name is
        // the test's own, never that of an earlier test's or another test program's configurator.
        program = testsupport::Home() + QStringLiteral("bin/configurateur-") +
                  QFileInfo(testsupport::Home().chopped(1)).fileName();
        QDir().mkpath(QFileInfo(program).absolutePath());
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
        const std::pair<const char*, QStringList> values[] = {
            {"INSTALL", {"program", program}},
            {"EXCHANGE", {"exchangedir", exchange}},
            {"EXCHANGE", {"exchangefile", "reponse.txt"}},
            {"EXCHANGE", {"commandlinefromdetail", "600"}},
            {"EXCHANGE", {"headername", "Armoire A1"}},
            {"EXCHANGE", {"shortname", "Armoires"}},
            {"EXCHANGE", {"usebinaryfile", "YES"}},
            {"EXCHANGE", {"binaryfile1", "config.dat"}},
            {"EXCHANGE", {"binaryfile2", "plan.dat"}},
            {"RIGHTS", {"allowchangeall", "NO"}},
            {"UPGRADE", {"databasename", "Tarif [0105]"}},
        };
        for (const auto& [section, pair] : values)
            ASSERT_TRUE(ini::WritePrivateProfileString(QLatin1String(section), pair[0], pair[1], ConfigFile()));
    }
    void TearDown() override
    {
        EndConfigurator();
        PosteFixture::TearDown();
    }
    QString ConfigFile() const { return G().WindowsFolder + QStringLiteral("TRV-TEST.ini"); }
    // Task 1.1 with lines 1..3 described "L1".."L3", the cursor on line 2.
    Poste& OpenMinute()
    {
        startup::BuildMinuteFieldTable();
        const QString path = tasks::test::MakeEstimate(QStringLiteral("Configurateur"), test::SmallTree);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute(QStringLiteral("DELETE FROM Minute"));
        for (int line = 0; line <= 3; ++line)
            db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, "
                                      "Supplier, Reference, Familly, UserDefinedField, DatabaseSource, FreeField, "
                                      "IndexForWholeMinute) VALUES (?, ?, ?, '', '', '', '', '', '', '', '', 0)"),
                       {BlockTask, line, line ? QStringLiteral("L%1").arg(line) : QString()});
        db.Close();
        Poste& w = open(path);
        ShowLine2(w);
        return w;
    }
    // The minute of task 1.1 with the cursor on line 2.
    static void ShowLine2(Poste& w)
    {
        showMinuteOf(w, 2);
        sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        for (int row = 1; row <= s.rowCount(); ++row)
            if (s.text(row, minute::TaskKeyColumn) == BlockTask && s.number(row, minute::LineNumberSheetColumn) == 2)
                s.setActiveCell(row, w.Minute.Map.GetTheColFromField(minute::SlotDescription));
    }
    // What the configurator leaves in its exchange folder.
    void WriteAnswer(const QByteArray& answer)
    {
        testsupport::WriteFile(exchange + QStringLiteral("config.dat"), "configuration 1");
        testsupport::WriteFile(exchange + QStringLiteral("plan.dat"), "plan 1");
        testsupport::WriteFile(exchange + QStringLiteral("reponse.txt"), answer);
    }
    // The task's lines in order: description, reference, source, flags, price, quantity.
    static std::vector<BlockLine> Lines(Poste& w)
    {
        std::vector<BlockLine> lines;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT Description, Reference, DatabaseSource, FreeField, PricePerUnit, Quantity FROM "
                           "Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber"),
            {BlockTask}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            lines.push_back({r(0).Value().toString(), r(1).Value().toString(), r(2).Value().toString(),
                             r(3).Value().toString(), r(4).Value().toDouble(), r(5).Value().toDouble()});
        return lines;
    }
    // The names in the archive kept in line `line`'s DataTextString; empty when none.
    QStringList KeptFiles(Poste& w, int line)
    {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT DataTextString FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"),
            {BlockTask, line}, dao::dbOpenDynaset);
        const QString archive = testsupport::Home() + QStringLiteral("kept.zip");
        QFile::remove(archive);
        if (r.EOF_() || r(0).Value().toByteArray().isEmpty())
            return {};
        EXPECT_EQ(database::ExtractFieldToFile(r(QStringLiteral("DataTextString")), archive), "");
        QList<zip::Entry> entries;
        EXPECT_EQ(zip::List(archive, entries), zip::UnzipOk);
        QStringList names;
        for (const zip::Entry& e : entries)
            names << e.name;
        return names;
    }
    // Ends the configurator the test started, as its user would close it.
    void EndConfigurator()
    {
        if (const qint64 task = attachments::Exchange().OutsideProgramTaskId)
            ::kill(pid_t(task), SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([] { return attachments::Exchange().OutsideProgramTaskId == 0; }, 20000));
    }

    QString exchange;
    QString program;
};

// The user's road: the configuration command from the minute starts the
// configurator; the answer it writes while it stays open becomes, once, a
// locked block at the cursor, with its files kept in the header line.
TEST_F(PosteConfiguratorTest, TheAnswerOfARunningConfiguratorBecomesALockedBlockAtTheCursor)
{
    Poste& w = OpenMinute();
    G().DecimalSeparator = QStringLiteral(",");
    attachments::RunConfigurationCommand(QStringLiteral("TRV-TEST.ini"));
    ASSERT_NE(attachments::Exchange().OutsideProgramTaskId, 0);
    EXPECT_TRUE(G().OperationRunning);
    EXPECT_EQ(w.MinuteTools().MyXTRNCaller, "CONFIGTOOL");
    EXPECT_TRUE(w.MinuteTools().ConfigTimer.isActive());
    // Until its first tick the window's panel says which configurator is starting.
    auto* panel = dynamic_cast<QLabel*>(w.SSPanel5());
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->text(), Text(1494) + QStringLiteral(" Armoires") + startup::ParagraphGap + Text(6525));
    WriteAnswer("Prix\tReference\tDesignation\r\n12.50\tDJ16\tDisjoncteur 16A\r\n3,2\tCAB\tCable 3G2,5\r\n");

    ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(w).size() == 6; }, 20000));
    const QString supplier = QStringLiteral("09 - Tarif [0105].TRB");
    const std::vector<BlockLine> expected{
        {"L1", "", "", "", 0, 0},
        {"Armoire A1", "", "09 - Trv-test.cfg", "   T X", 0, 0}, // the block's header, bold
        {"Disjoncteur 16A", "DJ16", supplier, "   S", 12.5, 1},
        {"Cable 3G2,5", "CAB", supplier, "   S", 3.2, 1},
        {"L2", "", "", "", 0, 0},
        {"L3", "", "", "", 0, 0},
    };
    EXPECT_EQ(Lines(w), expected);
    EXPECT_EQ(KeptFiles(w, 2), (QStringList{"config.dat", "plan.dat"}));
    EXPECT_TRUE(testsupport::Files(exchange).isEmpty());
    EXPECT_TRUE(w.NeedToSave);
    const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    EXPECT_EQ(s.number(s.activeCell().row, minute::LineNumberSheetColumn), 2); // on the block's header

    // The estimate is usable again; the timer keeps watching the configurator
    // while it stays open, and nothing is imported twice.
    // A panel with the configurator's notice covers the window until it is closed.
    EXPECT_FALSE(G().OperationRunning);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.MinuteTools().ConfigTimer.isActive(); }, 5000));
    QTest::qWait(1500);
    EXPECT_EQ(Lines(w).size(), 6u);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(panel->text(), Text(6500));
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
        w.grab().save(QStringLiteral("/tmp/ConfiguratorWait.png"));
    EndConfigurator();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.MinuteTools().ConfigTimer.isActive(); }, 5000));
    EXPECT_TRUE(panel->isHidden());
}

// Find Source on a line of a block restarts its configurator on the files kept in
// the block's header, the whole block selected; the new answer replaces the block.
TEST_F(PosteConfiguratorTest, FindSourceRestartsTheConfiguratorOfTheBlock)
{
    Poste& w = OpenMinute();
    attachments::RunConfigurationCommand(QStringLiteral("TRV-TEST.ini"));
    WriteAnswer("Prix\tReference\tDesignation\n12.5\tDJ16\tDisjoncteur\n3\tCAB\tCable\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(w).size() == 6; }, 20000));
    EndConfigurator();
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const auto putCursorOnLine = [&](int line) {
        for (int row = 1; row <= s.rowCount(); ++row)
            if (s.text(row, minute::TaskKeyColumn) == BlockTask && s.number(row, minute::LineNumberSheetColumn) == line)
                s.setActiveCell(row, w.Minute.Map.GetTheColFromField(minute::SlotDescription));
    };
    // Without its configuration file nothing happens but the message.
    QFile::rename(ConfigFile(), ConfigFile() + QStringLiteral(".old"));
    putCursorOnLine(4);
    testsupport::Ui().expectBox(Text(4066) + QStringLiteral(" TRV-TEST.INI"));
    w.MinuteTools().FindTheCurrentArticle();
    EXPECT_EQ(attachments::Exchange().OutsideProgramTaskId, 0);
    QFile::rename(ConfigFile() + QStringLiteral(".old"), ConfigFile());

    putCursorOnLine(4);
    testsupport::WriteFile(exchange + QStringLiteral("reponse.txt"), "an old answer");
    w.MinuteTools().FindTheCurrentArticle();
    ASSERT_NE(attachments::Exchange().OutsideProgramTaskId, 0);
    EXPECT_EQ(testsupport::Files(exchange), (QStringList{"config.dat", "plan.dat"}));
    EXPECT_EQ(testsupport::ReadFile(exchange + QStringLiteral("plan.dat")), "plan 1");
    const sheet::Range selected = s.selection().areas.front();
    EXPECT_EQ(s.number(selected.row1, minute::LineNumberSheetColumn), 2);
    EXPECT_EQ(s.number(selected.row2, minute::LineNumberSheetColumn), 4);

    WriteAnswer("Prix\tReference\tDesignation\n9\tV2\tVis\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(w).size() == 5; }, 20000));
    EXPECT_EQ(Lines(w).at(1).flags, QStringLiteral("   T X"));
    EXPECT_EQ(Lines(w).at(2).reference, QStringLiteral("V2"));
    EXPECT_EQ(Lines(w).at(3).description, QStringLiteral("L2"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// With every change allowed the lines are not locked and no file is kept; an
// answer shown outside the minute waits; an answer that is no text is
// refused, nothing inserted and the file not read again.
TEST_F(PosteConfiguratorTest, AnUnlockedAnswerKeepsNoFilesAnAnswerOutsideTheMinuteWaitsAndABadOneIsRefused)
{
    Poste& w = OpenMinute();
    ASSERT_TRUE(ini::WritePrivateProfileString(QStringLiteral("RIGHTS"), QStringLiteral("allowchangeall"),
                                               QStringLiteral("YES"), ConfigFile()));
    attachments::LaunchConfigurationTool(false, false, QStringLiteral("TRV-TEST.ini"), true);
    WriteAnswer("Prix\tReference\tDesignation\n7\tV1\tVis\n");
    // Outside the minute view the answer waits, whole, for a tick in the minute.
    w.MenuStrip(QStringLiteral("A"));
    w.MinuteTools().AwaitOutsideProgram(QStringLiteral("CONFIGTOOL"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.MinuteTools().ConfigTimer.isActive(); }, 10000));
    EXPECT_EQ(Lines(w).size(), 3u);
    EXPECT_EQ(testsupport::Files(exchange), (QStringList{"config.dat", "plan.dat", "reponse.txt"}));
    ShowLine2(w);
    w.MinuteTools().AwaitOutsideProgram(QStringLiteral("CONFIGTOOL"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lines(w).size() == 5; }, 10000));
    EXPECT_EQ(Lines(w).at(1).flags, QStringLiteral("     X"));
    EXPECT_EQ(Lines(w).at(2), (BlockLine{"Vis", "V1", "09 - Tarif [0105].TRB", "", 7, 1}));
    EXPECT_TRUE(KeptFiles(w, 2).isEmpty());
    EXPECT_TRUE(testsupport::Files(exchange).isEmpty());

    WriteAnswer(QByteArray("Prix\n7\tV1\tVis\0\0", 15));
    testsupport::Ui().expectBox(Text(9731));
    w.MinuteTools().AwaitOutsideProgram(QStringLiteral("CONFIGTOOL"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(exchange + QStringLiteral("reponse.txt")); }, 10000));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(Lines(w).size(), 5u);
    EXPECT_FALSE(G().OperationRunning);
}

} // namespace
} // namespace estimatewindow

// The parts-list import of view M: a .n2 file chosen from the tool becomes
// minute lines at the active line, and one Undo takes them away.
#include "EstimateFilesFixture.h"

#include "database/ArticleDatabase.h"
#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "database/Prefix.h"
#include "platform/ui/ScriptedUi.h"
#include "transfer/BasePrefixes.h"
#include "transfer/Globals.h"

#include <QDir>

#include <array>
#include <vector>

using namespace mainwindowtest;

namespace {

struct MinuteLine {
    int line;
    double quantity;
    QString reference;
    QString supplier;
    QString description;

    bool operator==(const MinuteLine&) const = default;
};

void PrintTo(const MinuteLine& l, std::ostream* os)
{
    *os << l.line << " " << l.quantity << " [" << l.reference.toStdString() << "] ["
        << l.supplier.toStdString() << "] [" << l.description.toStdString() << "]";
}

class SchemelectImport : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
    }
    void TearDown() override
    {
        transfer::G().BasePrefixTable = {transfer::BasePrefixRow{}};
        EstimateFilesTest::TearDown();
    }
    // The sample estimate in view M, its first minute holding lines 1..count described "L<n>".
    estimatewindow::Poste& openWithLines(int count, const QString& name = "Job")
    {
        estimatewindow::Poste& window = OpenWindow(Archive(name));
        key = EmptyFirstMinute(window.WPRObject);
        window.WPRObject.Execute("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < ?) "
                                 "INSERT INTO Minute (TaskIndex, LineNumber, Description) SELECT ?, x, 'L' || x FROM n",
                                 {count, key});
        window.MenuStrip("M");
        EXPECT_EQ(window.TheWhereAmIString, QStringLiteral("M"));
        return window;
    }
    // Makes line `line` the active one of the minute sheet.
    void activateLine(estimatewindow::Poste& w, int line)
    {
        sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        for (int row = 1; row <= s.rowCount(); ++row)
            if (s.text(row, 2) == key && s.number(row, 3) == line) {
                s.setSelection(sheet::Range::cell(row, 5));
                return;
            }
        ADD_FAILURE() << "line " << line << " not shown";
    }
    std::vector<MinuteLine> lines(const dao::Database& db) const
    {
        std::vector<MinuteLine> found;
        dao::Recordset r = db.OpenRecordset("SELECT LineNumber, Quantity, Reference, Supplier, Description FROM Minute "
                                            "WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber",
                                            {key}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found.push_back({r(0).Value().toInt(), r(1).Value().toDouble(), r(2).Value().toString(),
                             r(3).Value().toString(), r(4).Value().toString()});
        return found;
    }
    std::vector<QString> descriptions(const dao::Database& db) const
    {
        std::vector<QString> found;
        for (const MinuteLine& l : lines(db))
            found.push_back(l.description);
        return found;
    }
    // A .n2 file of fixed-width lines: quantity (10), reference (20), supplier (20).
    static QString partsList(const QString& name, const std::vector<std::array<QString, 3>>& parts)
    {
        QByteArray text;
        for (const auto& p : parts)
            text += (p[0].leftJustified(10) + p[1].leftJustified(20) + p[2].leftJustified(20) + "extra\r\n").toUtf8();
        const QString path = testsupport::Home() + name;
        testsupport::WriteFile(path, text);
        return path;
    }
    bool click() { return frame->SSToolBarsMDITR->clickTool("ID_ImportSchemelect"); }
    // The look-up of the imported lines asks about a maker prefix that no article base has.
    static void expectUnknownPrefix(const QString& prefix, int answer)
    {
        testsupport::Ui().expectBox(
            startup::Text(4246) + " " + prefix + " " + startup::Text(4836) + "\r\r" + startup::Text(6067), answer);
    }

    QString key;
};

TEST_F(SchemelectImport, ThreePartsBecomeThreeLinesAtTheActiveLineAndOneUndoTakesThemAway)
{
    estimatewindow::Poste& window = openWithLines(3);
    activateLine(window, 2);
    window.NeedToSave = false;
    const QString file =
        partsList("parts.n2", {{"1.5", "ab12", "MERLIN"}, {"2,5", "6 171 25", "Xyzw"}, {"4", "K9", "AB"}});
    testsupport::Ui().expectOpenFiles({file});
    expectUnknownPrefix("MGE", ui::vbNo);
    expectUnknownPrefix("XYZ", ui::vbNo);

    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_ImportSchemelect")->enabled());
    ASSERT_TRUE(click());

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(lines(window.WPRObject), (std::vector<MinuteLine>{{1, 0, "", "", "L1"},
                                                                {2, 1.5, "ab12", "MERLIN", "MGEAB12"},
                                                                {3, 2.5, "6 171 25", "Xyzw", "XYZ6 171 25"},
                                                                {4, 4, "K9", "AB", ""},
                                                                {5, 0, "", "", "L2"},
                                                                {6, 0, "", "", "L3"}}));
    EXPECT_TRUE(window.NeedToSave);
    const sheet::Sheet& s = window.MinuteView().MinuteBook().sheet(1);
    const sheet::Range chosen = s.selection().areas.front();
    EXPECT_EQ(chosen.row2 - chosen.row1, 2);
    EXPECT_EQ(s.text(chosen.row1, 3).toInt(), 2);

    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_Annuler")->enabled());
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Annuler"));
    EXPECT_EQ(descriptions(window.WPRObject), (std::vector<QString>{"L1", "L2", "L3"}));
}

// A minute holds 9999 lines: with its last line 9990, eight parts fit and nine are refused whole.
TEST_F(SchemelectImport, TheLineLimitIsCheckedBeforeAnyLineIsWritten)
{
    for (const int count : {9, 8}) {
        SCOPED_TRACE(count);
        estimatewindow::Poste& window = openWithLines(9990, "Job" + QString::number(count));
        activateLine(window, 2);
        std::vector<std::array<QString, 3>> parts(std::size_t(count), {"1", "r", "merx"});
        testsupport::Ui().expectOpenFiles({partsList("many.n2", parts)});
        if (count == 9)
            testsupport::Ui().expectBox(startup::Text(7021));
        else
            expectUnknownPrefix("MER", ui::vbCancel);

        ASSERT_TRUE(click());

        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        const std::vector<MinuteLine> after = lines(window.WPRObject);
        if (count == 9) {
            EXPECT_EQ(after.size(), 9990u);
            EXPECT_EQ(after[1].description, "L2");
        } else {
            ASSERT_EQ(after.size(), 9998u);
            EXPECT_EQ(after[1].description, "MERR"); // a lower-case "mer" is no maker prefix
            EXPECT_EQ(after.back().description, "L9990");
        }
    }
}

// The selection and a file that cannot be read are refused; the minute stays as it was.
TEST_F(SchemelectImport, RefusalsLeaveTheMinuteAsItWas)
{
    estimatewindow::Poste& window = openWithLines(3);
    sheet::Sheet& s = window.MinuteView().MinuteBook().sheet(1);
    activateLine(window, 1);
    s.setSelection(sheet::Range::rows(s.activeCell().row, s.activeCell().row + 1));
    testsupport::Ui().expectBox(startup::Text(7018));
    ASSERT_TRUE(click());

    activateLine(window, 2);
    const QString missing = testsupport::Home() + "gone.n2";
    testsupport::Ui().expectOpenFiles({missing}).expectBox(startup::Text(3272) + " " + missing);
    ASSERT_TRUE(click());

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(descriptions(window.WPRObject), (std::vector<QString>{"L1", "L2", "L3"}));
}

// A part whose maker prefix names an article base takes the article's data and price from it.
TEST_F(SchemelectImport, KnownPartsArePricedFromTheArticleBases)
{
    database::G().BufferDatabase = database::OpenBufferDatabase();
    startup::Globals& g = startup::G();
    g.DatabaseDirectories[9] = testsupport::Home() + "Bases9/";
    QDir().mkpath(g.DatabaseDirectories[9]);
    ASSERT_FALSE(database::CreateArticleDatabase(g.DatabaseDirectories[9], "CABLES.TRB", {}));
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(g.DatabaseDirectories[9] + "CABLES.TRB");
    base.Execute(
        "INSERT INTO Articles (Description, Reference, HardPrice, Unit) VALUES ('Câble 3G1,5', '4711', 2.5, 'M')");
    base.Close();
    testsupport::WriteFile(database::DatePrefixFilePath(), "MGE 109 - CABLES.TRB\r\n");
    transfer::LoadBasePrefixes();

    estimatewindow::Poste& window = openWithLines(1);
    activateLine(window, 1);
    testsupport::Ui().expectOpenFiles({partsList("known.n2", {{"3", "4711", "MERLIN"}})});
    ASSERT_TRUE(click());

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join("; ").toStdString();
    dao::Recordset r = window.WPRObject.OpenRecordset(
        "SELECT Quantity, Reference, Description, PricePerUnit, DatabaseSource FROM Minute "
        "WHERE TaskIndex = ? AND LineNumber = 1",
        {key}, dao::dbOpenSnapshot);
    ASSERT_FALSE(r.EOF_());
    EXPECT_EQ(r(0).Value().toDouble(), 3);
    EXPECT_EQ(r(1).Value().toString(), "4711");
    EXPECT_EQ(r(2).Value().toString(), "Câble 3G1,5");
    EXPECT_EQ(r(3).Value().toDouble(), 2.5);
    EXPECT_EQ(r(4).Value().toString(), "09 - Cables.trb");
}

} // namespace

#include "EstimateFilesFixture.h"

#include "articles/ListArtMatrix.h"
#include "database/ArticleDatabase.h"
#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "database/Prefix.h"
#include "mainwindow/CommandDispatcher.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "toolbars/ToolbarConfiguration.h"
#include "transfer/BasePrefixes.h"
#include "transfer/Globals.h"

#include <QDialog>
#include <QDir>

using namespace mainwindowtest;

namespace {

using startup::Text;

// An estimate whose first task has three lines, and CABLES.TRB in directory 9 named by the prefix RXT.
class PrefixLookup : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        database::G().BufferDatabase = database::OpenBufferDatabase();
        startup::Globals& g = startup::G();
        g.MenusReady = true;
        g.DatabaseDirectories[9] = testsupport::Home() + "Bases9/";
        QDir().mkpath(g.DatabaseDirectories[9]);
        ASSERT_FALSE(database::CreateArticleDatabase(g.DatabaseDirectories[9], "CABLES.TRB", {}));
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(g.DatabaseDirectories[9] + "CABLES.TRB");
        base.Execute("INSERT INTO Articles (Description, Reference, HardPrice, Unit) VALUES "
                     "('Câble 3G1,5', '4711', 2.5, 'M'), ('Câble 5G2,5', '4712', 4, 'M')");
        base.Close();
    }
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        EstimateFilesTest::TearDown();
    }
    static void PrefixFile(const QByteArray& lines)
    {
        testsupport::WriteFile(database::DatePrefixFilePath(), lines);
        transfer::LoadBasePrefixes();
    }
    // The minute view of a new estimate with lines whose references are `references`.
    estimatewindow::Poste& open(const QStringList& references)
    {
        estimatewindow::Poste& w = OpenWindow(Archive("Prefix"));
        key = EmptyFirstMinute(w.WPRObject);
        for (int line = 1; line <= references.size(); ++line)
            w.WPRObject.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Reference, PricePerUnit, "
                                "Unit) VALUES (?, ?, ?, ?, 1, 'U')",
                                {key, line, QStringLiteral("Ligne %1").arg(line), references[line - 1]});
        w.MenuStrip("A");
        w.MenuStrip("M");
        toolbars::UpdateMenusForCurrentView(0);
        return w;
    }
    // Selects lines `first` to `last` in the sheet column of field `slot` (0: whole rows).
    void select(estimatewindow::Poste& w, int first, int last, int slot)
    {
        sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        const int col = slot ? w.Minute.Map.GetTheColFromField(slot) : 1;
        s.setActiveCell(rowOf(w, first), std::max(col, 4));
        s.setSelection(sheet::Range{rowOf(w, first), col, rowOf(w, last), slot ? col : sheet::MaxCols});
    }
    int rowOf(estimatewindow::Poste& w, int line) const
    {
        const sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        for (int row = 1; row <= s.rowCount(); ++row)
            if (s.text(row, 2) == key && s.number(row, 3) == line)
                return row;
        return 0;
    }
    // "reference|price|source" of each line, joined by ";".
    std::string lines(estimatewindow::Poste& w) const
    {
        QStringList found;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT Reference, PricePerUnit, DatabaseSource FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 "
            "ORDER BY LineNumber",
            {key}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString() + "|" + r(1).Value().toString() + "|" + r(2).Value().toString();
        return found.join(";").toStdString();
    }
    QString key;
};

// "RXT4711" is rewritten from article 4711 of CABLES.TRB, a prefix that no base has is asked
// about (No goes on), the estimate is marked changed and the undo tool takes it all back.
TEST_F(PrefixLookup, PrefixedReferencesAreRewrittenFromTheirBaseAndUndone)
{
    PrefixFile("RXT 109 - CABLES.TRB\r\n");
    estimatewindow::Poste& w = open({"RXT4712", "ZZZ99", "rxt4711"});
    select(w, 1, 3, 19);
    w.NeedToSave = false;
    testsupport::Ui().expectBox(Text(4246) + " ZZZ " + Text(4836) + "\r\r" + Text(6067), ui::vbNo);

    ASSERT_TRUE(mainwindow::CommandAvailable("ID_ReplaceByReference"));
    frame->SSToolBarsMDITR_ToolClick("ID_ReplaceByReference");

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join("; ").toStdString();
    EXPECT_EQ(lines(w), "4712|4|09 - Cables.trb;ZZZ99|1|;4711|2.5|09 - Cables.trb");
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Annuler"));
    EXPECT_EQ(lines(w), "RXT4712|1|;ZZZ99|1|;rxt4711|1|");
}

// A label with a wildcard opens the base's article window filtered on it, and the run stops there.
TEST_F(PrefixLookup, AWildcardOpensTheBaseWindowFiltered)
{
    PrefixFile("RXT 109 - CABLES.TRB\r\n");
    estimatewindow::Poste& w = open({"RXT CAB*", "RXT4711"});
    select(w, 1, 2, 19);

    frame->SSToolBarsMDITR_ToolClick("ID_ReplaceByReference");

    const auto& g = startup::G();
    ASSERT_EQ(g.ArticleWindowInUse.size(), 1u);
    auto* window = qobject_cast<articles::ListArtMatrix*>(g.ArticleWindows[0].data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ZeFullBaseName, g.DatabaseDirectories[9] + "CABLES.TRB");
    EXPECT_EQ(window->ThePattern, "CAB*");
    EXPECT_EQ(lines(w), "RXT CAB*|1|;RXT4711|1|") << "the run stops at the filter";
    window->close();
}

// Without prefix file nor discount base the tool asks to define prefixes; Yes opens the dialog
// and the table is read again when it closes.
TEST_F(PrefixLookup, WithoutPrefixesTheToolOffersTheDialog)
{
    transfer::LoadBasePrefixes();
    estimatewindow::Poste& w = open({"RXT4711"});
    select(w, 1, 1, 19);
    bool shown = false;
    database::G().RunModal = [&](QDialog& dialog) {
        shown = dynamic_cast<database::Prefix*>(&dialog) != nullptr;
        testsupport::WriteFile(database::DatePrefixFilePath(), "RXT 109 - CABLES.TRB\r\n");
    };
    testsupport::Ui().expectBox(Text(6877) + "\r\r" + Text(6784), ui::vbYes);

    frame->SSToolBarsMDITR_ToolClick("ID_ReplaceByReference");

    EXPECT_TRUE(shown);
    ASSERT_NE(transfer::FindBasePrefix("RXT"), nullptr);
    EXPECT_EQ(transfer::FindBasePrefix("RXT")->base, "09 - CABLES.TRB");
    EXPECT_EQ(lines(w), "RXT4711|1|") << "the look-up waits for the next click";
}

} // namespace

// The arrays of the estimate from the main toolbar's tool: the printable sheets of the
// minute lines' calculation workbooks gathered into one workbook opened in the office
// program (a script standing in for it), or into part files saved one by one.
#include "OfficeProgramDouble.h"

#include "attachments/LineAttachments.h"
#include "exchange/excel/ArraysExport.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/MinuteFieldDictionary.h"

#include <QFile>
#include <QFileInfo>

using namespace mainwindowtest;

namespace {

using startup::Text;

struct ShownTask {
    QString key;
    QString label;
    int row = 0;
    bool parent = false;
};

class ArraysExportCommands : public SpreadsheetProgramTest {
protected:
    void SetUp() override
    {
        SpreadsheetProgramTest::SetUp();
        startup::BuildMinuteFieldTable(); // as the program's start does
    }

    // The tasks of the task sheet in screen order.
    std::vector<ShownTask> Tasks(estimatewindow::Poste& w)
    {
        std::vector<ShownTask> tasks;
        const sheet::Sheet& sheet = w.EstimateBook().sheet(1);
        for (int row = 4; sheet.text(row, 10).size() == 16; ++row) {
            dao::Recordset r =
                w.WPRObject.OpenRecordset("SELECT WPRLabel, WPRPosOnScreen FROM WordProc WHERE WPRIndex = ?",
                                          {sheet.text(row, 10)}, dao::dbOpenSnapshot);
            tasks.push_back(
                {sheet.text(row, 10), r(0).Value().toString(), row, w.Tree.hasChildren(r(1).Value().toInt())});
            r.Close();
        }
        return tasks;
    }

    // The first task with sub-tasks and its first two leaves, each given a fresh minute of
    // three lines (quantities 2, 3 and 4).
    std::vector<ShownTask> Branch(estimatewindow::Poste& w)
    {
        const std::vector<ShownTask> tasks = Tasks(w);
        std::vector<ShownTask> branch;
        for (std::size_t i = 0; i + 2 < tasks.size() && branch.empty(); ++i)
            if (tasks[i].parent && !tasks[i + 1].parent && !tasks[i + 2].parent)
                branch = {tasks[i], tasks[i + 1], tasks[i + 2]};
        EXPECT_EQ(branch.size(), 3u);
        for (std::size_t leaf = 1; leaf < branch.size(); ++leaf) {
            w.WPRObject.Execute("DELETE FROM Minute WHERE TaskIndex = ?", {branch[leaf].key});
            for (int line = 0; line <= 3; ++line)
                w.WPRObject.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity, FreeField) "
                                    "VALUES (?, ?, ?, ?, '')",
                                    {branch[leaf].key, line, QString("Ligne %1").arg(line), line + 1});
        }
        return branch;
    }

    // Stores `book` as the calculation workbook of a line.
    void Attach(estimatewindow::Poste& w, const QString& task, int line, sheet::Workbook& book, bool drives = false)
    {
        const QString path = testsupport::Home() + "calcul.VTS";
        book.write(path, sheet::FileFormat::Vts);
        AttachFile(w, task, line, path, drives);
    }
    void AttachFile(estimatewindow::Poste& w, const QString& task, int line, const QString& path, bool drives)
    {
        dao::Recordset lines = w.WPRObject.OpenRecordset("Minute", dao::dbOpenTable);
        lines.setIndex("IndexOnTaskAndLine");
        lines.Seek("=", {task, line});
        ASSERT_FALSE(lines.NoMatch());
        lines.Edit();
        EXPECT_EQ(attachments::StoreLineAttachment(lines("DataTextString"), lines("FreeField"), path, drives), "");
        lines.Update();
        lines.Close();
    }

    // A workbook of one sheet per print area (none for an empty range), each showing its
    // number, the line's quantity doubled and an estimate variable.
    static std::unique_ptr<sheet::Workbook> Arrays(const std::vector<sheet::Range>& areas)
    {
        auto book = std::make_unique<sheet::Workbook>();
        const QString quantity = startup::G().MinuteFieldDictionary[4].FieldCaption;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            if (i > 0)
                book->insertSheet(int(i) + 1);
            sheet::Sheet& s = book->sheet(int(i) + 1);
            s.setNumber(1, 1, double(i + 1));
            s.setEntry(2, 1, "=" + quantity + "*2");
            s.setColWidth(1, 1, 2000);
            s.pageSetup().printArea = areas[i];
            s.pageSetup().landscape = true;
        }
        return book;
    }

    void Select(estimatewindow::Poste& w, const ShownTask& task)
    {
        w.EstimateBook().sheet(1).setActiveCell(task.row, 1);
    }
    void Click()
    {
        ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_ExportArrays"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
    static QString Exported() { return startup::G().TempFolder + "XL-Virazevu.xlsx"; }
    static QString Part(int n)
    {
        return startup::G().TempFolder + QString("XL-Virazevu%1.xlsx").arg(n, 3, 10, QChar('0'));
    }
};

TEST_F(ArraysExportCommands, TheBranchLeavesArraysGoOutAsNamedSheetsWithTheirPageSetup)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    const std::vector<ShownTask> branch = Branch(w);
    ASSERT_EQ(branch.size(), 3u);
    // Line 1: one printable sheet, a whole-column area, the single cell A1 and no area; line 3
    // a workbook driving its values; line 2 a document alone (not an array).
    Attach(w, branch[1].key, 1,
           *Arrays({{1, 1, 3, 2}, sheet::Range::cols(1, 2), sheet::Range::cell(1, 1), sheet::Range{}}));
    Attach(w, branch[1].key, 3, *Arrays({{1, 1, 2, 1}}), true);
    testsupport::WriteFile(testsupport::Home() + "notice.doc", "a document");
    AttachFile(w, branch[1].key, 2, testsupport::Home() + "notice.doc", false);
    // A custom heading in column 1 keeps the second leaf's sheet out.
    auto headed = Arrays({{1, 1, 2, 2}, {1, 1, 4, 4}});
    headed->sheet(1).setColHeading(1, "Poste");
    Attach(w, branch[2].key, 1, *headed);
    w.WPRObject.Execute("UPDATE Minute SET Description = 'ma ligne' WHERE TaskIndex = ? AND LineNumber = 1",
                        {branch[2].key});

    Select(w, branch[0]);
    Click();
    EXPECT_EQ(office->Started(), QStringList{Exported()});
    EXPECT_TRUE(w.isEnabled());
    sheet::Workbook out;
    out.read(Exported());
    const QString first = branch[1].label.trimmed().toUpper();
    const QString second = branch[2].label.trimmed().toUpper();
    ASSERT_EQ(out.sheetCount(), 3);
    EXPECT_EQ(out.sheet(1).name(), first.left(26).trimmed() + " (01)");
    EXPECT_TRUE(out.sheet(2).name().endsWith(" (03)"));
    EXPECT_TRUE(out.sheet(3).name().startsWith(second.left(10)));
    EXPECT_EQ(out.sheet(1).pageSetup().printArea, (sheet::Range{1, 1, 3, 2}));
    EXPECT_TRUE(out.sheet(1).pageSetup().landscape);
    EXPECT_NEAR(out.sheet(1).colWidthSetting(1), 2000, 20);
    // The formulas compute with each line's own quantity (2, then 4; the second leaf's line 1 is 2).
    out.recalcAll();
    EXPECT_EQ(out.sheet(1).number(2, 1), 4);
    EXPECT_EQ(out.sheet(2).number(2, 1), 8);
    EXPECT_EQ(out.sheet(3).number(1, 1), 2);

    // A leaf alone exports its own arrays.
    office->Forget();
    Select(w, branch[2]);
    Click();
    out.read(Exported());
    EXPECT_EQ(out.sheetCount(), 1);
    EXPECT_EQ(out.sheet(1).number(1, 1), 2);
}

TEST_F(ArraysExportCommands, ADamagedWorkbookIsReportedAndTheLineKeptAsItWas)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    const std::vector<ShownTask> branch = Branch(w);
    ASSERT_EQ(branch.size(), 3u);
    // A workbook cut short, as a damaged record would hold it.
    const QString damaged = testsupport::Home() + "abime.VTS";
    Arrays({{1, 1, 2, 2}})->write(damaged, sheet::FileFormat::Vts);
    const QByteArray whole = testsupport::ReadFile(damaged);
    testsupport::WriteFile(damaged, whole.left(whole.size() / 2));
    AttachFile(w, branch[1].key, 2, damaged, false);
    const auto line = [&] {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT Description, FreeField, DataTextString FROM Minute WHERE TaskIndex = ? AND LineNumber = 2",
            {branch[1].key}, dao::dbOpenSnapshot);
        const QVariantList values{r(0).Value(), r(1).Value(), r(2).Value()};
        r.Close();
        return values;
    };
    const QVariantList before = line();

    Select(w, branch[1]);
    testsupport::Ui().expectBox(Text(7532)).expectBox(Text(7402));
    Click();
    EXPECT_TRUE(testsupport::Ui().shownBoxes().first().prompt.contains(Text(2528) + " 2 " + Text(5350) + " " +
                                                                       branch[1].label));
    EXPECT_EQ(line(), before);
    EXPECT_FALSE(QFile::exists(Exported()));
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(ArraysExportCommands, MoreThanAWorkbookOfSheetsGoesOutAsPartsSavedOneByOne)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    const std::vector<ShownTask> branch = Branch(w);
    ASSERT_EQ(branch.size(), 3u);
    Attach(w, branch[1].key, 1, *Arrays(std::vector<sheet::Range>(excel::ArraysPerPartFile, {1, 1, 2, 1})));
    Attach(w, branch[1].key, 2, *Arrays({{1, 1, 2, 1}}));
    // The bordereau's row of the first leaf makes it the current task.
    const sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
    for (int row = 3; row <= bordereau.lastRow(); ++row)
        if (int(bordereau.number(row, 12)) == branch[1].row)
            w.EstimateBook().sheet(2).setActiveCell(row, 1);
    const QString saved = testsupport::Home() + "gardes/tableaux-1.xlsx";
    QDir().mkpath(testsupport::Home() + "gardes");
    testsupport::Ui().expectSaveFile(saved).expectSaveFile(QString());
    Click();
    EXPECT_FALSE(office->WasStarted());
    sheet::Workbook out;
    out.read(saved);
    EXPECT_EQ(out.sheetCount(), excel::ArraysPerPartFile);
    EXPECT_FALSE(QFile::exists(Part(1)));
    // Cancelled: the second part stays in the temporary folder.
    out.read(Part(2));
    EXPECT_EQ(out.sheetCount(), 1);
    EXPECT_TRUE(out.sheet(1).name().endsWith(" (02)"));
    EXPECT_EQ(testsupport::Ui().shownFileDialogs().first().title, Text(2730));
}

TEST_F(ArraysExportCommands, NothingToExportIsSaidAndTheToolIsOffOutsideTheTaskViews)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    const std::vector<ShownTask> branch = Branch(w);
    ASSERT_EQ(branch.size(), 3u);
    Select(w, branch[0]);
    testsupport::Ui().expectBox(Text(7402));
    Click();
    EXPECT_FALSE(QFile::exists(Exported()));
    w.MenuStrip("M");
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(frame->SSToolBarsMDITR->clickTool("ID_ExportArrays"));
}

} // namespace

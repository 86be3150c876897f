// The CAD parts lists from the main window's tools: the selected task's branch
// written as the material file and as the parts-list database.
#include "EstimateFilesFixture.h"

#include "exchange/cad/PartsListWriter.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/ui/Backend.h"
#include "platform/ui/ScriptedUi.h"

#include <QFileDialog>

using namespace mainwindowtest;

namespace {

using startup::Text;

// Both exporters get the same target folder and the same family filter, so the tests differ in the
// tool they click and in the lines they prepare.
class CadExportCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        target = testsupport::Home() + "cad/";
        QDir().mkpath(target);
        // The filter is written "cables" while the lines carry "Cables"; the export is expected to
        // match them regardless of case.
        const QByteArray settings =
            "[TARGETDIR]\r\nTARGETDIR=" + target.toUtf8() + "\r\n[FILTERS]\r\nFAMILY=cables\r\n";
        windows = testsupport::Home() + "Windows/";
        startup::G().WindowsFolder = windows;
        testsupport::WriteFile(windows + "TRSchemelect.INI", settings);
        testsupport::WriteFile(windows + "TRSeeExpert.INI", settings);
        // The parts-list database is made from this template, which is why one test removes it
        // again to provoke the report.
        QFile::copy(testsupport::BinaryFolder() + "/TRSeeExpert.ige", windows + "TRSeeExpert.ige");
        PrepareTools();
    }

    // An estimate whose first leaf holds the lines of `quantities`, family "Cables",
    // shown in view A with the root task selected.
    estimatewindow::Poste& OpenWithLines(const QList<double>& quantities)
    {
        estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
        const dao::Database& database = w.WPRObject;
        // With each task counted once and none optional, the exported quantity depends on the line
        // alone and not on the tasks above it.
        database.Execute("UPDATE WordProc SET WPRInternalQuantity = 1, WPRIsAnOption = 0");
        // Clears the other lines of the estimate, so that they do not get through the family
        // filter.
        database.Execute("UPDATE Minute SET Reference = '', Familly = ''");
        dao::Recordset first =
            database.OpenRecordset("SELECT TaskIndex FROM Minute WHERE LineNumber = 1 ORDER BY TaskIndex",
                                   QVariantList{}, dao::dbOpenSnapshot);
        const QString leaf = first(0).Value().toString();
        first.Close();
        database.Execute("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber > 1", {leaf});
        for (int i = 0; i < quantities.size(); ++i) {
            if (i > 0)
                database.Execute("INSERT INTO Minute (TaskIndex, LineNumber) VALUES (?, ?)", {leaf, i + 1});
            database.Execute("UPDATE Minute SET Quantity = ?, Reference = ?, Supplier = ?, Familly = 'Cables' "
                             "WHERE TaskIndex = ? AND LineNumber = ?",
                             {quantities[i], QString("ref-%1").arg(i + 1), QString("Électricité"), leaf, i + 1});
        }
        // Row 3 is the root task, so its branch takes in the whole estimate, including the
        // prepared leaf.
        w.EstimateBook().sheet(1).setActiveCell(3, 1);
        return w;
    }

    QString target;
    QString windows;
};

TEST_F(CadExportCommands, TheMaterialFileHoldsTheBranchLines)
{
    OpenWithLines({2.5, 3.5, 0.4, -0.4});
    // The name given in the dialog does not matter, only its folder: the result is looked for
    // under the fixed name "material".
    testsupport::Ui().expectSaveFile(target + "anything.txt").expectBox(Text(7015));
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_ExportSchemelect"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    const QByteArray bytes = testsupport::ReadFile(target + "material");
    const QList<QByteArray> lines = bytes.split('\n');
    // The heading, four lines and the empty piece after the last line break make six.
    ASSERT_EQ(lines.size(), 6) << bytes.toStdString();
    EXPECT_EQ(lines[0], "@QUANTITE  @EQUATION           @MATFOUR\r");
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Quantities that would round
    // to zero become one with their sign kept: 0.4 gives 1 and -0.4 gives -1.
    const QByteArray quantities[] = {"2", "4", "1", "-1"};
    // The columns have fixed widths of 11, 20 and 20 characters, filled with spaces. Reference and
    // supplier are expected in capitals and without accents.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i + 1], QByteArray(quantities[i]).leftJustified(11) +
                                    QByteArray("REF-" + QByteArray::number(i + 1)).leftJustified(20) +
                                    QByteArray("ELECTRICITE").leftJustified(20) + "\r");
    EXPECT_EQ(lines[5], "");
}

TEST_F(CadExportCommands, ThePartsListDatabaseHoldsTheRecords)
{
    OpenWithLines({12345678, 2});
    // A second run replaces the first copy.
    for (int run = 0; run < 2; ++run) {
        testsupport::Ui().expectSaveFile(target + "x").expectBox(Text(7015));
        EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_ExportSeeExpert"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
    dao::Database database = dao::DBEngine::OpenDatabase(target + cad::PartsListFileName);
    dao::Recordset records = database.OpenRecordset(
        "SELECT \"$QUANTMAT\", FABRICANT, \"$CODE\" FROM \"_IMPORTATION_0001\"", QVariantList{}, dao::dbOpenSnapshot);
    QStringList rows;
    for (; !records.EOF_(); records.MoveNext())
        rows << records(0).Value().toString() + "|" + records(1).Value().toString() + "|" +
                    records(2).Value().toString();
    // Exactly two rows after two runs: the records were not added to those of the first run. The
    // eight-digit quantity comes out in full, without an exponent.
    EXPECT_EQ(rows, QStringList({"12345678|ELECTRICITE|REF-1", "2|ELECTRICITE|REF-2"}));
    database.Close();

    // The dialog proposes the settings' target folder.
    const ui::FileDialogRequest request = testsupport::Ui().shownFileDialogs().last();
    EXPECT_EQ(request.title, Text(7693));
    EXPECT_EQ(request.folder, target);
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
        const std::unique_ptr<QFileDialog> dialog = ui::MakeFileDialog(request, true);
        dialog->show();
        dialog->grab().save("/tmp/SeeExpertExport.png");
    }
}

TEST_F(CadExportCommands, AMissingTemplateIsReported)
{
    QFile::remove(windows + "TRSeeExpert.ige");
    OpenWithLines({1});
    // No file dialog is announced here, just the report: the template is missed before a target is
    // asked for.
    testsupport::Ui().expectBox(Text(7457));
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_ExportSeeExpert"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_FALSE(QFile::exists(target + cad::PartsListFileName));
}

TEST_F(CadExportCommands, TheMinuteViewExportsTheSelectedRows)
{
    estimatewindow::Poste& w = OpenWithLines({2.5, 3.5, 0.4});
    dao::Recordset leaf = w.WPRObject.OpenRecordset("SELECT TaskIndex FROM Minute WHERE Reference = 'ref-1'",
                                                    QVariantList{}, dao::dbOpenSnapshot);
    const sheet::Sheet& tasks = w.EstimateBook().sheet(1);
    // Looks for the leaf that owns the prepared lines and makes it the active task, since the
    // minute view opened next shows the lines of that task. Column 10 holds a 16-character key on
    // each task row, so another length ends the list.
    for (int row = 4; tasks.text(row, 10).size() == 16; ++row)
        if (tasks.text(row, 10) == leaf(0).Value().toString())
            w.EstimateBook().sheet(1).setActiveCell(row, 1);
    leaf.Close();
    w.MenuStrip("M");
    toolbars::UpdateMenusForCurrentView(0);
    ASSERT_EQ(w.TheWhereAmIString, "M");
    sheet::Sheet& minute = w.Workbooks[2]->sheet(1);
    int first = 0;
    // The column of the reference is asked from the view's own map and not fixed here. The search
    // stops at the first hit or after row 199, and 0 means not found.
    for (int row = 1; row < 200 && !first; ++row)
        if (minute.text(row, w.Minute.Map.GetTheColFromField(19)).toUpper() == "REF-1")
            first = row;
    ASSERT_GT(first, 0);
    minute.setSelection(sheet::Range::rows(first, first));
    // A selection of a single row brings up another text and writes no file.
    testsupport::Ui().expectSaveFile(target + "x").expectBox(Text(7012));
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_ExportSchemelect"));
    EXPECT_FALSE(QFile::exists(target + "material"));

    minute.setSelection(sheet::Range::rows(first, first + 2));
    // Hides the middle one of the three selected rows. It must be left out, so the file has the
    // heading, REF-1 with 2.5 as 2, REF-3 with 0.4 as 1, and the empty piece at the end.
    minute.setRowHidden(first + 1, first + 1, true);
    testsupport::Ui().expectSaveFile(target + "x").expectBox(Text(7015));
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_ExportSchemelect"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    const QList<QByteArray> lines = testsupport::ReadFile(target + "material").split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith("2          REF-1 ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("1          REF-3 ")) << lines[2].toStdString();
}

} // namespace

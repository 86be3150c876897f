// The view's sheet written as a workbook by the main toolbar's tool and opened in the
// office program (a script standing in for it): the task sheet over its extent with the
// technical columns out, values only, the estimate's names; the minute's selection question.
#include "EstimateFilesFixture.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/GeneralUtilities.h"
#include "startup/UserSettingsFolder.h"
#include "startup/WindowSlots.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace mainwindowtest;

namespace {

using startup::Text;

class SheetExportCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        office = testsupport::Home() + "office/tableur";
        testsupport::WriteFile(office, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.started\"\n");
        QFile::setPermissions(office, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        testsupport::WriteFile(startup::KnownUserSettingsFolder() + "TRAPPPaths.INI",
                               ("MS EXCEL\r\n" + office + "\r\n").toUtf8());
    }

    // The files the office program was started on, `count` of them once written down.
    QStringList Started(int count)
    {
        QStringList lines;
        for (int i = 0; i < 100; ++i) {
            lines = QString::fromUtf8(testsupport::ReadFile(office + ".started")).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= count)
                break;
            QTest::qWait(50);
        }
        return lines;
    }
    static QString Exported() { return startup::G().TempFolder + "TRXLBORD.xlsx"; }
    void Click()
    {
        ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_WorkSheetMsExcel"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }

    QString office;
};

TEST_F(SheetExportCommands, TheTaskSheetGoesOutOverItsExtentWithoutTheTechnicalColumnsAsValues)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    sheet::Sheet& tasks = w.F1Book1(0)->workbook().sheet(1);
    tasks.setColCount(45);
    const int marks = tasks.lastRow() + 2;
    for (int col = 1; col <= 46; ++col)
        tasks.setText(marks, col, QStringLiteral("c%1").arg(col));
    tasks.setEntry(marks + 1, 3, "=2*21");
    tasks.setSelection(sheet::Range{5, 2, 6, 3});
    const sheet::Selection selected = tasks.selection();
    testsupport::WriteFile(Exported(), "un ancien classeur");

    Click();
    EXPECT_EQ(Started(1), QStringList{Exported()});
    EXPECT_EQ(tasks.selection(), selected);
    EXPECT_TRUE(w.isEnabled());
    sheet::Workbook book;
    book.read(Exported());
    const sheet::Sheet& out = book.sheet(1);
    // Columns 1 to 9, then 41 to 45 as 10 to 14; nothing beyond the extent.
    QStringList row;
    for (int col = 1; col <= 16; ++col)
        row << out.text(marks, col);
    EXPECT_EQ(row, QStringList({"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c41", "c42", "c43", "c44",
                                "c45", "", ""}));
    EXPECT_FALSE(out.hasFormula(marks + 1, 3));
    EXPECT_EQ(out.text(marks + 1, 3), "42");
    EXPECT_FALSE(out.showGrid());
    // The estimate's file name among its names.
    const QString file = startup::GetFileNamePart(startup::GetEstimateFileName(w.QuotationID));
    EXPECT_EQ(book.nameDefinition(Text(2427)), '"' + file + '"');
}

TEST_F(SheetExportCommands, WholeRowsSelectedInTheMinuteAskWhetherToExportThemOnly)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "M");
    sheet::Sheet& shown = w.F1Book1(2)->workbook().sheet(1);
    // The test's column layout leaves every column at width 0, which the export drops.
    shown.setColWidthChars256(4, shown.lastCol(), 2560);
    const int line = shown.activeCell().row;
    const auto exportedRows = [&](int answer) {
        QFile::remove(Exported());
        shown.setSelection(sheet::Range{line, 1, line, sheet::MaxCols});
        testsupport::Ui().expectBox(Text(6080), answer);
        Click();
        EXPECT_TRUE(w.isEnabled());
        if (!QFileInfo::exists(Exported()))
            return -1;
        sheet::Workbook book;
        book.read(Exported());
        return book.sheet(1).lastRow();
    };

    // Cancel: nothing written, nothing started.
    EXPECT_EQ(exportedRows(ui::vbCancel), -1);
    EXPECT_FALSE(QFileInfo::exists(office + ".started"));
    // Yes: the headings and the selected row; No: the whole task block.
    EXPECT_EQ(exportedRows(ui::vbYes), 2);
    const int block = exportedRows(ui::vbNo);
    EXPECT_GT(block, 2);
    EXPECT_EQ(Started(2), QStringList({Exported(), Exported()}));
    // A hidden row of the block, shown rows below it: the row is left out of the file.
    shown.setRowHidden(line + 1, line + 1, true);
    EXPECT_EQ(exportedRows(ui::vbNo), block - 1);
    shown.setRowHidden(line + 1, line + 1, false);

    // A single cell selected: no question, the task block.
    shown.setSelection(sheet::Range{line, 4, line, 4});
    QFile::remove(Exported());
    Click();
    EXPECT_TRUE(QFileInfo::exists(Exported()));
}

} // namespace

// The view's sheet written as a workbook by the main toolbar's tool and opened in the
// office program (a script standing in for it): the task sheet over its extent with the
// technical columns out, values only, the estimate's names; the minute's selection question;
// the bordereau's pictures on request; the environment's sheets.
#include "OfficeProgramDouble.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/zip/Members.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/UserSettingsFolder.h"
#include "startup/WindowSlots.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>


using namespace mainwindowtest;

namespace {

using startup::Text;

// The members of the workbook file `path` whose names start with `folder`.
QStringList MembersUnder(const QString& path, const QString& folder)
{
    QList<zip::Member> members;
    zip::ReadMembers(path, members);
    QStringList names;
    for (const zip::Member& m : members)
        if (m.name.startsWith(folder))
            names << m.name;
    return names;
}

QString MemberText(const QString& path, const QString& name)
{
    QList<zip::Member> members;
    zip::ReadMembers(path, members);
    for (const zip::Member& m : members)
        if (m.name == name)
            return QString::fromUtf8(m.data);
    return {};
}

sheet::DrawingObject PictureAt(double x, double y)
{
    sheet::DrawingObject picture;
    picture.kind = sheet::DrawingObject::Kind::Picture;
    picture.x1 = x;
    picture.y1 = y;
    picture.x2 = x + 2;
    picture.y2 = y + 3;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer bytes(&picture.picture);
    bytes.open(QIODevice::WriteOnly);
    image.save(&bytes, "PNG");
    return picture;
}

class SheetExportCommands : public SpreadsheetProgramTest {
protected:
    QStringList Started(int count) { return office->Started(count); }
    static QString Exported() { return startup::G().TempFolder + "TRXLBORD.xlsx"; }
    void Click()
    {
        ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_WorkSheetMsExcel"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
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
    EXPECT_FALSE(office->WasStarted());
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

TEST_F(SheetExportCommands, TheBordereausAddedObjectsGoOutWhenTheUserWantsItsPictures)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.F1Book1(0)->workbook().sheet(2);
    // The sheet's own objects (1 to 6), one of them a picture: no question, nothing goes out.
    ASSERT_FALSE(bill.objects().empty());
    ASSERT_LE(bill.objects().back().id, 6);
    sheet::DrawingObject& own = *bill.object(bill.objects().front().id);
    own.kind = sheet::DrawingObject::Kind::Picture;
    own.picture = PictureAt(1, 1).picture;
    Click();
    EXPECT_TRUE(testsupport::Ui().shownBoxes().isEmpty());
    EXPECT_EQ(MembersUnder(Exported(), "xl/media/"), QStringList());

    // A text box and a framed, filled picture added by the user.
    sheet::DrawingObject note;
    note.kind = sheet::DrawingObject::Kind::TextBox;
    note.text = QStringLiteral("Remarque");
    bill.addObject(note);
    sheet::DrawingObject framed = PictureAt(2.5, 3);
    framed.fillColor = 255;
    framed.lineColor = 0;
    bill.addObject(framed);
    const std::vector<sheet::DrawingObject> before = bill.objects();
    const auto exportAnswering = [&](int answer) {
        testsupport::Ui().expectBox(Text(6787), answer);
        Click();
        EXPECT_TRUE(w.isEnabled());
        EXPECT_EQ(bill.objects(), before);
        return MembersUnder(Exported(), "xl/media/").size();
    };
    EXPECT_EQ(exportAnswering(ui::vbNo), 0);
    const ui::MessageBoxRequest asked = testsupport::Ui().shownBoxes().last();
    EXPECT_EQ(asked.title, Text(2738));
    EXPECT_EQ(asked.buttons(), ui::vbYesNo);
    EXPECT_EQ(asked.defaultButton(), 1);
    // Yes: the added picture at its place (the text box has no counterpart in the file).
    EXPECT_EQ(exportAnswering(ui::vbYes), 1);
    const QString drawing = MemberText(Exported(), "xl/drawings/drawing1.xml");
    EXPECT_TRUE(drawing.contains("<xdr:from><xdr:col>2</xdr:col>")) << drawing.toStdString();
    EXPECT_TRUE(drawing.contains("<xdr:row>3</xdr:row>")) << drawing.toStdString();
    EXPECT_EQ(Started(3), QStringList({Exported(), Exported(), Exported()}));
}

class EnvironmentExportCommand : public SheetExportCommands {
protected:
    static QString Exported() { return startup::G().TempFolder + "XLHeadSh.xlsx"; }
    void TearDown() override
    {
        startup::G().ChineseLanguage = false;
        QFile::setPermissions(Exported(), QFile::ReadOwner | QFile::WriteOwner);
        SheetExportCommands::TearDown();
    }
};

TEST_F(EnvironmentExportCommand, EverySheetGoesOutOrTheCurrentOneAloneWithTheChineseTable)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "E");
    sheet::Workbook& environment = w.F1Book1(1)->workbook();
    ASSERT_GE(environment.sheetCount(), 2);
    const int current = environment.currentSheet();
    const int other = current == 1 ? 2 : 1;
    sheet::Sheet& shown = environment.sheet(current);
    const int row = shown.lastRow() + 2;
    shown.setText(row, 1, QStringLiteral("montant"));
    shown.setEntry(row, 2, "=6*7");
    environment.sheet(other).setText(environment.sheet(other).lastRow() + 2, 1, QStringLiteral("ailleurs"));
    shown.setSelection(sheet::Range{row, 1, row, 2});
    testsupport::WriteFile(Exported(), "un ancien classeur");

    Click();
    EXPECT_EQ(Started(1), QStringList{Exported()});
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(environment.currentSheet(), current);
    EXPECT_EQ(shown.selection().areas.front(), (sheet::Range{row, 1, row, 2}));
    sheet::Workbook book;
    book.read(Exported());
    EXPECT_EQ(book.sheetCount(), environment.sheetCount());
    EXPECT_EQ(book.sheet(current).text(row, 1), "montant");
    EXPECT_EQ(book.sheet(current).text(row, 2), "42");
    EXPECT_EQ(book.sheet(other).text(environment.sheet(other).lastRow(), 1), "ailleurs");

    // The Chinese string table: the current sheet alone, values only, its used block printed.
    startup::G().ChineseLanguage = true;
    Click();
    EXPECT_EQ(Started(2).size(), 2);
    book.read(Exported());
    ASSERT_EQ(book.sheetCount(), 1);
    const sheet::Sheet& alone = book.sheet(1);
    EXPECT_EQ(alone.text(row, 1), "montant");
    EXPECT_FALSE(alone.hasFormula(row, 2));
    EXPECT_EQ(alone.text(row, 2), "42");
    EXPECT_EQ(alone.pageSetup().printArea, (sheet::Range{1, 1, alone.lastRow(), alone.lastCol()}));
}

TEST_F(EnvironmentExportCommand, AnOldFileThatCannotGoIsReportedAndNothingStarts)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "E");
    testsupport::WriteFile(Exported(), "un ancien classeur");
    QFile::setPermissions(Exported(), QFile::ReadOwner);
    testsupport::Ui().expectBox(Text(3434));
    Click();
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().prompt, Text(3434) + ' ' + Exported() + ' ' + Text(1075));
    EXPECT_EQ(testsupport::ReadFile(Exported()), "un ancien classeur");
    EXPECT_FALSE(office->WasStarted());
    EXPECT_TRUE(w.isEnabled());
}

} // namespace

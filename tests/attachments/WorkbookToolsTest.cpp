#include "TestSupport.h"

#include "attachments/SpreadMinutes.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using startup::Text;

class WorkbookTools : public testing::Test {
protected:
    void SetUp() override
    {
        startup::Globals& g = startup::G();
        g.TempFolder = testsupport::Home() + "temp/";
        g.UserSettingsFolder = testsupport::Home();
        QDir().mkpath(g.TempFolder);
        g.DialogReply.clear();
        g.DialogParam2.clear();
    }
    // The window as a minute line opens it, its start done; `edit`: in edit mode.
    std::unique_ptr<attachments::SpreadMinutes> Open(bool edit, bool locked = false)
    {
        startup::G().DialogParam2 = locked ? "LOCKALL" : "";
        auto window = std::make_unique<attachments::SpreadMinutes>(attachments::WorkbookLine{});
        window->Timer1_Timer();
        if (edit)
            window->ID_Edit->trigger();
        return window;
    }
    static void Click(attachments::SpreadMinutes& w, const char* id)
    {
        QAction* tool = w.Tool(QLatin1String(id));
        ASSERT_TRUE(tool) << id;
        tool->trigger();
    }
    static void Select(attachments::SpreadMinutes& w, const sheet::Range& range)
    {
        w.Book->current().setSelection(range);
        Q_EMIT w.F1Book1->SelChange();
    }
};

// The edit tools work in edit mode only; the export and the print area in every state. A
// locked workbook refuses cut, clear and import with a beep, and changes nothing.
TEST_F(WorkbookTools, EditToolsFollowTheEditModeAndTheLockedState)
{
    const char* editTools[] = {"ID_New", "ID_ImportExcel", "ID_Couper", "ID_Bold", "ID_InsertRows", "ID_KillSheet"};
    const char* alwaysTools[] = {"ID_ExportExcel", "ID_PrintArea", "ID_RemPrintArea"};
    for (const bool locked : {false, true}) {
        auto w = Open(false, locked);
        for (const char* id : editTools)
            EXPECT_FALSE(w->Tool(id)->isEnabled()) << id;
        for (const char* id : alwaysTools)
            EXPECT_TRUE(w->Tool(id)->isEnabled()) << id;
        EXPECT_FALSE(w->ID_Font->isEnabled());
        w->ID_Edit->trigger();
        for (const char* id : editTools)
            EXPECT_EQ(w->Tool(id)->isEnabled(), !locked) << id;
        if (!locked && qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
            w->resize(1000, 400);
            w->grab().save(QStringLiteral("/tmp/WorkbookWindow.png"));
        }
    }
    auto w = Open(false, true);
    sheet::Sheet& s = w->Book->sheet(1);
    s.setNumber(5, 2, 7);
    Select(*w, sheet::Range::cell(5, 2));
    const int beeps = testsupport::Ui().beeps();
    for (const char* id : {"ID_Couper", "ID_Erase", "ID_ImportExcel"})
        w->SSActiveToolBars1_ToolClick(QLatin1String(id));
    w->C_Clear();
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 4);
    EXPECT_EQ(s.number(5, 2), 7);
    Click(*w, "ID_PrintArea");
    EXPECT_TRUE(s.pageSetup().printArea == sheet::Range::cell(5, 2));
    Click(*w, "ID_RemPrintArea");
    EXPECT_EQ(s.pageSetup().printArea.row1, 0);
    EXPECT_FALSE(w->Tool("ID_Cancel")->isEnabled());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// Each labelled tool keeps one step of undo named in the undo tool's tip; the undo gives the
// workbook back and leaves nothing more to undo. The same font chosen again adds no step.
TEST_F(WorkbookTools, UndoNamesTheLastActionAndGivesTheWorkbookBack)
{
    auto w = Open(true);
    sheet::Sheet& s = w->Book->sheet(1);
    s.setNumber(5, 2, 7);
    s.setText(6, 2, "texte");
    QAction* cancel = w->Tool("ID_Cancel");
    EXPECT_FALSE(cancel->isEnabled());
    Select(*w, sheet::Range{5, 2, 6, 2});

    Click(*w, "ID_Bold");
    EXPECT_TRUE(w->Book->sheet(1).format(6, 2).font.bold);
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(cancel->toolTip(), Text(143) + " " + Text(3049));
    Click(*w, "ID_Center");
    EXPECT_EQ(w->Book->sheet(1).format(5, 2).alignment.horizontal, sheet::HAlign::Center);
    EXPECT_TRUE(w->Tool("ID_Center")->isChecked());
    EXPECT_FALSE(w->Tool("ID_AlignLeft")->isChecked());
    EXPECT_EQ(cancel->toolTip(), Text(143) + " " + Text(1376));

    Click(*w, "ID_Cancel");
    EXPECT_NE(w->Book->sheet(1).format(5, 2).alignment.horizontal, sheet::HAlign::Center);
    EXPECT_TRUE(w->Book->sheet(1).format(5, 2).font.bold);
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(cancel->toolTip(), Text(143));

    Click(*w, "ID_Erase");
    EXPECT_TRUE(w->Book->sheet(1).text(6, 2).isEmpty());
    Click(*w, "ID_Cancel");
    EXPECT_EQ(w->Book->sheet(1).text(6, 2), "texte");

    // The Delete key clears the contents and keeps the formats.
    int key = ui::vbKeyDelete, shift = 0;
    Q_EMIT w->F1Book1->KeyDown(key, shift);
    EXPECT_TRUE(w->Book->sheet(1).text(6, 2).isEmpty());
    EXPECT_TRUE(w->Book->sheet(1).format(6, 2).font.bold);
    EXPECT_EQ(cancel->toolTip(), Text(143) + " " + Text(2314));

    // Fonts: the same name adds no step, a size is set in whole points.
    Click(*w, "ID_Cancel");
    w->ID_Font->setCurrentText(w->Book->sheet(1).format(5, 2).font.name);
    Q_EMIT w->ID_Font->activated(w->ID_Font->currentIndex());
    EXPECT_FALSE(cancel->isEnabled());
    startup::G().DecimalSeparator = ",";
    w->ID_Size->setCurrentText("13,6");
    Q_EMIT w->ID_Size->activated(0);
    EXPECT_EQ(w->Book->sheet(1).format(5, 2).font.size, 14 * 20);
    EXPECT_EQ(cancel->toolTip(), Text(143) + " " + Text(1476));
    w->ID_Zoom->setCurrentIndex(75 - 50);
    Q_EMIT w->ID_Zoom->activated(75 - 50);
    EXPECT_EQ(w->F1Book1->ViewScale(), 75);
    EXPECT_FALSE(cancel->isEnabled());
}

// Rows, columns and sheets: whole rows inserted move the cells below, cells removed close
// the gap; a sheet is added after the current one and deleted only on Yes.
TEST_F(WorkbookTools, RowsColumnsAndSheetsMoveTheCells)
{
    auto w = Open(true);
    sheet::Sheet& s = w->Book->sheet(1);
    s.setNumber(5, 2, 7);
    Select(*w, sheet::Range{3, 1, 4, sheet::MaxCols});
    Click(*w, "ID_InsertRows");
    EXPECT_EQ(s.number(7, 2), 7);
    Select(*w, sheet::Range::cell(7, 1));
    Click(*w, "ID_RemoveCols");
    EXPECT_EQ(s.number(7, 1), 7);

    Click(*w, "ID_InsertSheet");
    EXPECT_EQ(w->Book->sheetCount(), 2);
    w->Book->setCurrentSheet(2);
    testsupport::Ui().expectBox(Text(7214), ui::vbNo).expectBox(Text(7214), ui::vbYes);
    Click(*w, "ID_KillSheet");
    EXPECT_EQ(w->Book->sheetCount(), 2);
    Click(*w, "ID_KillSheet");
    EXPECT_EQ(w->Book->sheetCount(), 1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// A paste goes through the paste-special dialog: its answer says what comes in, and a
// cancelled dialog pastes nothing.
TEST_F(WorkbookTools, PasteBringsWhatThePasteSpecialDialogChose)
{
    auto w = Open(true);
    sheet::Sheet& s = w->Book->sheet(1);
    s.setNumber(5, 1, 4);
    s.setFormula(5, 2, "A5*2");
    QString answer;
    attachments::PasteSpecialDialog() = [&](QWidget*) {
        EXPECT_EQ(startup::G().DialogParam2, "ALLOW");
        startup::G().DialogParam1 = answer;
    };
    Select(*w, sheet::Range::cell(5, 2));
    Click(*w, "ID_Copier");
    const struct {
        const char* answer;
        int row;
        QString formula; // of the pasted cell; null: nothing pasted
    } cases[] = {{"PasteValues", 7, ""}, {"PasteFormulas", 8, "A8*2"}, {"", 9, QString()}};
    for (const auto& c : cases) {
        answer = QLatin1String(c.answer);
        Select(*w, sheet::Range::cell(c.row, 2));
        Click(*w, "ID_Coller");
        EXPECT_EQ(s.formula(c.row, 2), c.formula) << c.answer;
        EXPECT_EQ(s.text(c.row, 2).isEmpty(), c.formula.isNull()) << c.answer;
    }
    EXPECT_EQ(s.number(7, 2), 8);
    attachments::PasteSpecialDialog() = nullptr;
}

// The import takes a workbook the engine reads; a file it cannot read is told and the
// former workbook stays. The export writes a copy for the office program, which starts on
// it, and leaves the window's print names alone.
TEST_F(WorkbookTools, ImportAndExportGoThroughFilesOnDisk)
{
    auto w = Open(true);
    w->Book->sheet(1).setNumber(5, 2, 7);
    w->Book->defineName("Print_Area", "$A$1:$D$9");
    const QString bad = testsupport::Home() + "abime.xlsx";
    testsupport::WriteFile(bad, "pas un classeur");
    testsupport::Ui().expectOpenFiles({bad}).expectBox(Text(3458) + " " + bad);
    Click(*w, "ID_ImportExcel");
    EXPECT_EQ(w->Book->sheet(1).number(5, 2), 7);

    sheet::Workbook other;
    other.sheet(1).setNumber(2, 1, 12.5);
    const QString good = testsupport::Home() + "prix.xlsx";
    other.write(good, sheet::FileFormat::Xlsx);
    testsupport::Ui().expectOpenFiles({good});
    Click(*w, "ID_ImportExcel");
    EXPECT_EQ(w->Book->sheet(1).number(2, 1), 12.5);
    EXPECT_TRUE(w->Book->sheet(1).text(5, 2).isEmpty());
    EXPECT_FALSE(w->Tool("ID_Cancel")->isEnabled());

    // A stand-in office program records the file it is started on.
    const QString program = testsupport::Home() + "office/soffice";
    const QString started = testsupport::Home() + "started.txt";
    testsupport::WriteFile(program, ("#!/bin/sh\necho \"$1\" > '" + started + "'\n").toUtf8());
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    testsupport::WriteFile(testsupport::Home() + "TRAPPPaths.INI", ("MS EXCEL\r\n" + program + "\r\n").toUtf8());
    w->Book->defineName("Print_Area", "$A$1:$D$9");
    Click(*w, "ID_ExportExcel");
    const QString exported = startup::G().TempFolder + "XLTempArt.xlsx";
    EXPECT_TRUE(QFileInfo::exists(exported));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 5000));
    EXPECT_EQ(testsupport::ReadFile(started).trimmed(), exported.toUtf8());
    EXPECT_FALSE(w->Book->nameDefinition("Print_Area").isEmpty());
    sheet::Workbook back;
    back.read(exported);
    EXPECT_EQ(back.sheet(1).number(2, 1), 12.5);
    EXPECT_TRUE(back.nameDefinition("Print_Area").isEmpty());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace

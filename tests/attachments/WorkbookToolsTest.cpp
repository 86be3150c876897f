#include "TestSupport.h"

#include "attachments/SpreadMinutes.h"
#include "database/Globals.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Ui.h"
#include "sheetdialogs/CellAlignment.h"
#include "sheetdialogs/CellBorder.h"
#include "sheetdialogs/CellFill.h"
#include "sheetdialogs/CellProtection.h"
#include "sheetdialogs/CharColor.h"
#include "sheetdialogs/FormatCells.h"
#include "sheetdialogs/PasteName.h"
#include "sheetdialogs/PasteSpecial.h"
#include "sheetdialogs/WorkbookDesigner.h"
#include "startup/Globals.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
        if (locked)
            continue;
        // At 1024 pixels every tool stands on its toolbar, none behind an overflow button.
        w->resize(1024, 400);
        w->show();
        QCoreApplication::processEvents();
        for (const QToolBar* bar : w->findChildren<QToolBar*>())
            for (QAction* action : bar->actions()) {
                const QWidget* button = bar->widgetForAction(action);
                if (action->isVisible() && !action->isSeparator() && button) {
                    EXPECT_TRUE(button->isVisible()) << action->text().toStdString();
                }
            }
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            w->grab().save(QStringLiteral("/tmp/WorkbookWindow.png"));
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

// A group's workbook (its two sheets named for the calculation and the composition) read
// from the work file stays out of edit mode: a warning, the tool back up, nothing enabled.
// Another sheet makes it an ordinary workbook again.
TEST_F(WorkbookTools, AGroupWorkbookRefusesTheEditMode)
{
    for (const bool group : {true, false}) {
        sheet::Workbook book;
        book.renameSheet(1, Text(5574));
        book.insertSheet(2, Text(1054).toUpper());
        if (!group)
            book.insertSheet(3, QStringLiteral("Notes"));
        book.write(attachments::WorkbookWorkFile());
        startup::G().DialogReply = QStringLiteral("LOAD");
        auto w = Open(false);
        ASSERT_EQ(w->Book->sheetCount(), group ? 2 : 3);
        if (group)
            testsupport::Ui().expectBox(Text(7657) + startup::ParagraphGap + Text(7658));
        w->ID_Edit->trigger();
        EXPECT_EQ(w->ID_Edit->isChecked(), !group);
        EXPECT_EQ(w->EditModeIsOff, group);
        EXPECT_EQ(w->Tool("ID_Bold")->isEnabled(), !group);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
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
    database::G().RunModal = [&](QDialog& dialog) {
        auto* paste = dynamic_cast<sheetcommands::PasteSpecial*>(&dialog);
        ASSERT_TRUE(paste);
        EXPECT_TRUE(paste->Option1[4]->isEnabled()); // the system clipboard is offered
        const auto chosen = std::find(sheetcommands::PasteAnswers.begin(), sheetcommands::PasteAnswers.end(), answer);
        if (chosen == sheetcommands::PasteAnswers.end())
            return paste->Command2_Click();
        paste->Option1[std::size_t(chosen - sheetcommands::PasteAnswers.begin())]->setChecked(true);
        paste->Command1_Click();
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
    database::G().RunModal = nullptr;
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return testsupport::ReadFile(started).endsWith('\n'); }, 10000));
    EXPECT_EQ(testsupport::ReadFile(started).trimmed(), exported.toUtf8());
    EXPECT_FALSE(w->Book->nameDefinition("Print_Area").isEmpty());
    sheet::Workbook back;
    back.read(exported);
    EXPECT_EQ(back.sheet(1).number(2, 1), 12.5);
    EXPECT_TRUE(back.nameDefinition("Print_Area").isEmpty());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The dialog tools give what their dialog chose to the whole selection, each behind one
// undo step named in the undo tool; the undo gives the formats back.
TEST_F(WorkbookTools, DialogToolsFormatTheSelectionWithAnUndoStep)
{
    auto w = Open(true);
    sheet::Sheet& s = w->Book->sheet(1);
    Select(*w, sheet::Range{5, 2, 6, 3});
    const sheet::CellFormat before = s.format(6, 3);
    std::function<void(QDialog&)> answer;
    database::G().RunModal = [&](QDialog& dialog) { answer(dialog); };
    const struct {
        const char* id;
        int label;
        std::function<void(QDialog&)> answer;
        std::function<bool(const sheet::CellFormat&)> took;
    } cases[] = {
        {"ID_Filling", 5779,
         [](QDialog& d) {
             auto& fill = dynamic_cast<sheetcommands::CellFill&>(d);
             fill.Combo1->setCurrentIndex(1);
             fill.Command1->click();
         },
         [](const sheet::CellFormat& f) { return f.fill.pattern == 1; }},
        {"ID_Alignment", 963,
         [](QDialog& d) {
             auto& alignment = dynamic_cast<sheetcommands::CellAlignment&>(d);
             alignment.Check1->setChecked(true);
             alignment.Command1->click();
         },
         [](const sheet::CellFormat& f) { return f.alignment.wrap; }},
        {"ID_Border", 2929,
         [](QDialog& d) {
             auto& border = dynamic_cast<sheetcommands::CellBorder&>(d);
             border.Combo[0]->setCurrentIndex(2);
             border.Command1->click();
         },
         [](const sheet::CellFormat& f) {
             return f.borders.top.style != sheet::LineStyle::None || f.borders.bottom.style != sheet::LineStyle::None;
         }},
        {"ID_CellsProtection", 5505,
         [](QDialog& d) {
             auto& protection = dynamic_cast<sheetcommands::CellProtection&>(d);
             protection.Check2->setChecked(true);
             protection.Command1->click();
         },
         [](const sheet::CellFormat& f) { return f.hidden; }},
        {"ID_NumberFormat", 2942,
         [](QDialog& d) {
             auto& number = dynamic_cast<QInputDialog&>(d);
             number.setTextValue("0.0");
             number.accept();
         },
         [](const sheet::CellFormat& f) { return f.numberFormat == "0.0"; }},
        {"ID_FormatCells", 2930,
         [](QDialog& d) {
             auto& cells = dynamic_cast<sheetcommands::FormatCells&>(d);
             cells.NumberFormat->setText("0.00%");
             cells.ProtectionPage->Check1->setChecked(false);
             cells.Command1->click();
         },
         [](const sheet::CellFormat& f) { return f.numberFormat == "0.00%" && !f.locked; }},
        {"ID_CharColor", 1821, [](QDialog& d) { dynamic_cast<sheetcommands::CharColor&>(d).Color_Click(9); },
         [](const sheet::CellFormat& f) { return f.font.color == 0x0000FF; }},
    };
    for (const auto& c : cases) {
        answer = c.answer;
        Click(*w, c.id);
        EXPECT_TRUE(c.took(s.format(6, 3))) << c.id;
        EXPECT_TRUE(c.took(s.format(5, 2))) << c.id;
        EXPECT_EQ(w->Tool("ID_Cancel")->toolTip(), Text(143) + " " + Text(c.label)) << c.id;
        Click(*w, "ID_Cancel");
        EXPECT_TRUE(s.format(6, 3) == before) << c.id;
    }
    // A cancelled dialog changes nothing.
    answer = [](QDialog& d) { d.reject(); };
    Click(*w, "ID_Filling");
    EXPECT_TRUE(s.format(6, 3) == before);

    // Row height and column width refuse a selection over the whole sheet's rows or columns.
    answer = [](QDialog& d) {
        auto& height = dynamic_cast<QInputDialog&>(d);
        height.setDoubleValue(30);
        height.accept();
    };
    Click(*w, "ID_Hauteurdeligne...");
    EXPECT_EQ(s.rowHeightSetting(6), 600);
    answer = [](QDialog&) { ADD_FAILURE() << "no dialog over the whole sheet"; };
    Select(*w, sheet::Range::cols(2, 3));
    testsupport::Ui().expectBox(Text(881));
    Click(*w, "ID_Hauteurdeligne...");
    Select(*w, sheet::Range::rows(2, 3));
    testsupport::Ui().expectBox(Text(881));
    Click(*w, "ID_Largeurdescolonnes...");
    EXPECT_EQ(w->Tool("ID_Cancel")->toolTip(), Text(143) + " " + Text(959));
    database::G().RunModal = nullptr;
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// Printing, its preview and the page setup work in every state, a locked workbook too;
// the print goes where its dialog says (here a PDF file).
TEST_F(WorkbookTools, PrintToolsWorkInEveryState)
{
    auto w = Open(false, true);
    sheet::Sheet& s = w->Book->sheet(1);
    s.setNumber(3, 2, 12.5);
    for (const char* id : {"ID_Print", "ID_PrintPreview", "ID_PageSetup"})
        EXPECT_TRUE(w->Tool(id)->isEnabled()) << id;
    for (const char* id : {"ID_Filling", "ID_FormatCells", "ID_CalcEditor", "ID_FindReplace"})
        EXPECT_FALSE(w->Tool(id)->isEnabled()) << id;
    const QString pdf = testsupport::Home() + "classeur.pdf";
    QStringList shown;
    database::G().RunModal = [&](QDialog& dialog) {
        shown << dialog.metaObject()->className();
        if (auto* print = dynamic_cast<QPrintDialog*>(&dialog)) {
            print->printer()->setOutputFileName(pdf);
            print->done(QDialog::Accepted); // as chosen, the dialog's own fields left out
        } else if (auto* setup = dynamic_cast<QPageSetupDialog*>(&dialog)) {
            setup->printer()->setPageOrientation(QPageLayout::Landscape);
            setup->accept();
        } else {
            dialog.reject();
        }
    };
    Click(*w, "ID_PageSetup");
    EXPECT_TRUE(s.pageSetup().landscape);
    Click(*w, "ID_Print");
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 1);
    Click(*w, "ID_PrintPreview");
    EXPECT_EQ(shown.size(), 3);
    EXPECT_TRUE(s.isProtected());
    database::G().RunModal = nullptr;
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The designer edits a copy of the workbook, kept on OK; find and replace, the names and
// the drawing of controls act on the current sheet.
TEST_F(WorkbookTools, DesignerReplaceNamesAndControlsChangeTheWorkbook)
{
    auto w = Open(true);
    std::function<void(QDialog&)> answer;
    database::G().RunModal = [&](QDialog& dialog) { answer(dialog); };
    for (const bool accepted : {false, true}) {
        answer = [&](QDialog& d) {
            auto& designer = dynamic_cast<sheetcommands::WorkbookDesigner&>(d);
            designer.Copy->sheet(1).setText(4, 4, "mur");
            accepted ? designer.Command1->click() : designer.Command2->click();
        };
        Click(*w, "ID_CalcEditor");
        EXPECT_EQ(w->Book->sheet(1).text(4, 4), accepted ? "mur" : "");
    }
    answer = [](QDialog& d) {
        d.findChild<QLineEdit*>("FindText")->setText("mur");
        d.findChild<QLineEdit*>("ReplaceText")->setText("cloison");
        d.findChild<QPushButton*>("ReplaceAll")->click();
    };
    testsupport::Ui().expectBox(Text(9118).arg(1));
    Click(*w, "ID_FindReplace");
    EXPECT_EQ(w->Book->sheet(1).text(4, 4), "cloison");

    w->Book->defineName("TAUX", "0.2");
    Select(*w, sheet::Range::cell(6, 2));
    answer = [](QDialog& d) {
        auto& names = dynamic_cast<sheetcommands::PasteName&>(d);
        const auto found = names.List1->findItems("TAUX", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        names.List1->setCurrentItem(found.first());
        names.Command1_Click();
    };
    Click(*w, "ID_PasteName");
    EXPECT_EQ(w->Book->sheet(1).formula(6, 2), "TAUX");
    EXPECT_DOUBLE_EQ(w->Book->sheet(1).number(6, 2), 0.2);
    EXPECT_TRUE(startup::G().DialogParam4.isEmpty());

    Select(*w, sheet::Range{8, 2, 9, 3});
    Click(*w, "ID_InsertCheckBox");
    Click(*w, "ID_InsertListBox");
    ASSERT_EQ(w->Book->sheet(1).objects().size(), 2u);
    EXPECT_EQ(w->Book->sheet(1).objects()[0].kind, sheet::DrawingObject::Kind::CheckBox);
    EXPECT_EQ(w->Book->sheet(1).objects()[1].kind, sheet::DrawingObject::Kind::ListBox);
    database::G().RunModal = nullptr;
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace

// The nomenclature's edits and services from the main window's tools on a real
// estimate: its minute sheet filled as the nomenclature lays one article out
// (two line rows of two tasks, hidden, under the article's total row).
#include "NomenclatureFixture.h"

#include "attachments/LineAttachments.h"
#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "estimate/nomenclature/Commande.h"
#include "mainwindow/CommandDispatcher.h"
#include "mainwindow/URLCalls.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Processes.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/ScriptedUi.h"
#include "sheetdialogs/FindDlg.h"
#include "startup/ColumnDefinition.h"
#include "startup/GeneralUtilities.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/UserSettingsFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace mainwindowtest;

namespace {

using startup::Text;

class NomenclatureEdits : public nomenclaturetest::NomenclatureFixture {
protected:
    void Type(int row, int field, const QString& text)
    {
        sheet::SheetView* view = w->F1Book1(2);
        view->setRow(row);
        view->setCol(Col(field));
        QTest::keyClicks(view, text);
        QTest::keyClick(view, Qt::Key_Return);
    }

    void Click(const char* id) { mainwindow::DispatchToolClick(*frame, {QString::fromLatin1(id), {}, {}}); }
};

// A value typed on the article's total row reaches its last line, then every line of the
// article; their tasks wait for a recalculation and the total row shows the block again.
TEST_F(NomenclatureEdits, TypingOnAGroupedRowChangesEveryLineOfTheArticle)
{
    OpenGroupedArticle();
    Type(4, PriceField, "3.5");
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(Line(key, 1, "PricePerUnit").toDouble(), 3.5);
        EXPECT_EQ(Line(key, 0, "Unit").toString(), "RECALC!");
    }
    EXPECT_TRUE(w->NeedToSave);
    sheet::Sheet& s = Sheet();
    // The line rows priced with their own quantities; the total row sums them.
    EXPECT_DOUBLE_EQ(s.number(2, Col(SupplyField)), 63);
    EXPECT_DOUBLE_EQ(s.number(3, Col(SupplyField)), 47.25);
    EXPECT_EQ(s.formula(4, Col(PriceField)), Letters(PriceField) + "3");
    EXPECT_EQ(s.formula(4, Col(SupplyField)), "SUM(" + Letters(SupplyField) + "2:" + Letters(SupplyField) + "3)");
    EXPECT_DOUBLE_EQ(s.number(4, Col(SupplyField)), 110.25);

    // A quantity goes into the last line only (quantities are each line's own), and the
    // tasks are marked again.
    w->WPRObject.Execute("UPDATE Minute SET Unit = '' WHERE LineNumber = 0");
    Type(4, QuantityField, "7");
    EXPECT_EQ(Line(keys[1], 1, "Quantity").toDouble(), 7);
    EXPECT_EQ(Line(keys[0], 1, "Quantity").toDouble(), 10);
    for (const QString& key : keys)
        EXPECT_EQ(Line(key, 0, "Unit").toString(), "RECALC!");
    EXPECT_EQ(s.formula(4, Col(QuantityField)), "SUM(" + Letters(QuantityField) + "2:" + Letters(QuantityField) + "3)");
}

// The carry-back tool: from a line row, upwards and downwards to the block's ends.
TEST_F(NomenclatureEdits, TheToolCarriesTheCurrentLineToItsBlock)
{
    OpenGroupedArticle();
    w->Options.NomGroupTheRows = 0;
    Sheet().setRowHidden(2, 3, false);
    w->WPRObject.Execute("UPDATE Minute SET Reference = 'REF-9', PriceOff = 25 WHERE TaskIndex = ? AND LineNumber = 1",
                         {keys[0]});
    Sheet().setActiveCell(2, Col(ReferenceField));
    Click("ID_Reporterlesvaleurs");
    EXPECT_EQ(Line(keys[1], 1, "Reference").toString(), "REF-9");
    EXPECT_EQ(Line(keys[1], 1, "PriceOff").toDouble(), 25);
    EXPECT_EQ(Sheet().text(3, Col(ReferenceField)), "REF-9");
    EXPECT_EQ(Sheet().activeCell().row, 2);

    // A row without a line carries nothing.
    const int beeps = testsupport::Ui().beeps();
    w->WPRObject.Execute("UPDATE Minute SET Reference = 'OTHER' WHERE TaskIndex = ? AND LineNumber = 1", {keys[0]});
    Sheet().setActiveCell(1, Col(ReferenceField));
    Click("ID_Reporterlesvaleurs");
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
    EXPECT_EQ(Line(keys[1], 1, "Reference").toString(), "REF-9");
}

// A user column whose caption starts with "[" keeps each line's own value: the tool refuses to
// carry from it, and from another column the carry-back leaves it alone.
TEST_F(NomenclatureEdits, BracketedUserColumnsStayEachLinesOwn)
{
    OpenGroupedArticle();
    w->Options.NomGroupTheRows = 0;
    Sheet().setRowHidden(2, 3, false);
    constexpr int userField = 36;
    const int col = Sheet().lastCol() + 1;
    w->Minute.Map.ColumnContentCodes[std::size_t(col)] = userField;
    w->Minute.Map.FieldColumns[userField] = qint16(col);
    startup::ColumnDefinition& definition =
        startup::G().Estimates.ViewColumnDefs[std::size_t(w->QuotationID)][userField];
    const startup::ColumnDefinition kept = definition;
    definition.ShownFieldName = "[Remise client]";
    w->WPRObject.Execute(
        "UPDATE Minute SET FreeUSERNumField01 = 4, Reference = 'REF-9' WHERE TaskIndex = ? AND LineNumber = 1",
        {keys[0]});
    w->WPRObject.Execute("UPDATE Minute SET FreeUSERNumField01 = 7 WHERE TaskIndex = ? AND LineNumber = 1", {keys[1]});

    Sheet().setActiveCell(2, col);
    testsupport::Ui().expectBox(Text(8220) + " [Remise client]");
    Click("ID_Reporterlesvaleurs");
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(Line(keys[1], 1, "Reference").toString(), "ref-1");

    Sheet().setActiveCell(2, Col(ReferenceField));
    Click("ID_Reporterlesvaleurs");
    EXPECT_EQ(Line(keys[1], 1, "Reference").toString(), "REF-9");
    EXPECT_EQ(Line(keys[1], 1, "FreeUSERNumField01").toDouble(), 7);
    definition = kept;
}

// An article's new document and workbook, stored in the line under the cursor, go to every
// line of its block with the other values.
TEST_F(NomenclatureEdits, TheSourceLinesFilesGoToEveryLineOfTheBlock)
{
    using attachments::AttachedFile;
    OpenGroupedArticle();
    const QByteArray document = "document of the article, long enough to be one";
    const QByteArray workbook = "workbook of the article, long enough to be one";
    Attach(keys[1], "article.doc", document);
    Attach(keys[1], "article.VTS", workbook);
    w->WPRObject.Execute("UPDATE Minute SET Reference = 'REF-9' WHERE TaskIndex = ? AND LineNumber = 1", {keys[1]});
    bool word = true;
    bool xl = true;
    w->NomenclatureEdits().ReportAllValues(false, word, xl);
    EXPECT_TRUE(word);
    EXPECT_TRUE(xl);
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(Attached(key, AttachedFile::Document), document);
        EXPECT_EQ(Attached(key, AttachedFile::Workbook), workbook);
        EXPECT_EQ(Line(key, 1, "Reference").toString(), "REF-9");
        EXPECT_EQ(Line(key, 0, "Unit").toString(), "RECALC!");
    }
    EXPECT_TRUE(QFile::exists(startup::G().TempFolder + "Report.doc"));
    EXPECT_TRUE(QFile::exists(startup::G().TempFolder + "Report.vts"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// A source line without files: both flags come back false and each line keeps its own files.
// A source holding the workbook alone cannot give a document: nothing is carried.
TEST_F(NomenclatureEdits, FilesAreCarriedOnlyFromALineHoldingThem)
{
    using attachments::AttachedFile;
    OpenGroupedArticle();
    const QByteArray own = "the first line's own document, kept as it is";
    Attach(keys[0], "own.doc", own);
    w->WPRObject.Execute("UPDATE Minute SET Reference = 'REF-9' WHERE TaskIndex = ? AND LineNumber = 1", {keys[1]});
    bool word = true;
    bool xl = true;
    w->NomenclatureEdits().ReportAllValues(false, word, xl);
    EXPECT_FALSE(word);
    EXPECT_FALSE(xl);
    EXPECT_EQ(Attached(keys[0], AttachedFile::Document), own);
    EXPECT_EQ(Line(keys[0], 1, "Reference").toString(), "REF-9") << "the other values are carried";
    EXPECT_TRUE(Attached(keys[1], AttachedFile::Document).isEmpty());

    Attach(keys[1], "article.VTS", "a workbook alone, long enough to be one");
    w->WPRObject.Execute("UPDATE Minute SET Reference = 'REF-10' WHERE TaskIndex = ? AND LineNumber = 1", {keys[1]});
    w->WPRObject.Execute("UPDATE Minute SET Unit = '' WHERE LineNumber = 0");
    const int beeps = testsupport::Ui().beeps();
    Sheet().setActiveCell(4, Col(PriceField));
    word = true;
    xl = false;
    w->NomenclatureEdits().ReportAllValues(false, word, xl);
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
    EXPECT_EQ(Line(keys[0], 1, "Reference").toString(), "REF-9");
    EXPECT_EQ(Attached(keys[0], AttachedFile::Document), own);
    EXPECT_EQ(Line(keys[0], 0, "Unit").toString(), "");
    EXPECT_EQ(Sheet().activeCell().row, 4) << "the cursor goes back to the article's total row";
    EXPECT_EQ(Sheet().formula(4, Col(PriceField)), Letters(PriceField) + "3");
}

// F3 finds the next cell matching the find dialog's search, skipping hidden rows, and says
// so when it comes back to where it started.
TEST_F(NomenclatureEdits, F3FindsTheNextMatchOfTheSearch)
{
    OpenGroupedArticle();
    sheet::Sheet& s = Sheet();
    s.setText(2, Col(DescriptionField), "Gaine rouge"); // a hidden line row
    s.setText(6, Col(DescriptionField), "Gaine câble");
    s.setText(8, Col(DescriptionField), "Tube");
    s.setActiveCell(1, Col(DescriptionField));
    database::G().RunModal = [](QDialog& dialog) {
        auto& find = dynamic_cast<sheetcommands::FindDlg&>(dialog);
        find.FindText->setText("GAINE");
        find.SearchCombo->setCurrentIndex(1);
        find.FindButton_Click();
    };
    Click("ID_Rechercher");
    EXPECT_EQ(w->NomenclatureEdits().Search().text, "GAINE");
    EXPECT_EQ(s.activeCell().row, 6);

    s.setText(2, Col(DescriptionField), "Câble");
    s.setText(10, Col(DescriptionField), "gaine grise");
    s.setActiveCell(1, Col(DescriptionField));
    for (const int expected : {6, 10}) {
        int key = ui::vbKeyF3;
        int shift = 0;
        w->F1Book1_KeyDown(2, key, shift);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(s.activeCell().row, expected);
    }
    s.setText(6, Col(DescriptionField), "Gaine");
    s.setActiveCell(6, Col(DescriptionField));
    s.setText(10, Col(DescriptionField), "");
    testsupport::Ui().expectBox(Text(5257));
    int key = ui::vbKeyF3;
    int shift = 0;
    w->F1Book1_KeyDown(2, key, shift);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(s.activeCell().row, 6);
}

// The catalogue tool opens the supplier's page of the current minute line: the address holds
// the maker code, the reference and the base's date, coded.
TEST_F(NomenclatureEdits, TheCatalogueToolOpensTheCodedAddress)
{
    startup::G().Server1Address = "www.zeraderu.com";
    startup::G().ProgramFolder = testsupport::Home() + "program/";
    testsupport::WriteFile(startup::G().ProgramFolder + "Catalogue.ini", "https://cat.example/page\r\n");
    const QString opener = testsupport::Home() + "opener.sh";
    testsupport::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$ZERADERU_HOME/opened.log\"\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    shell::SetDesktopOpener(opener);
    OpenGroupedArticle();
    w->TheWhereAmIString = "M";
    toolbars::UpdateMenusForCurrentView(0);
    Sheet().setActiveCell(2, Col(DescriptionField));
    w->WPRObject.Execute("UPDATE Minute SET Reference = ' a9&f=1 ' WHERE TaskIndex = ? AND LineNumber = 1", {keys[0]});
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Catalog"));
    QStringList lines;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            lines = QString::fromUtf8(testsupport::ReadFile(testsupport::Home() + "opened.log"))
                        .split('\n', Qt::SkipEmptyParts);
            return !lines.isEmpty();
        },
        10000));
    EXPECT_EQ(lines, QStringList{"https://cat.example/page?TR=" +
                                 mainwindow::EncodeLetterPairs("FAB=SCH&CODE=A9&F=1&DATE=20120601")});

    // A line of an undated base has no page.
    w->WPRObject.Execute("UPDATE Minute SET DatabaseSource = '09 - Tarif.TRB' WHERE TaskIndex = ?", {keys[0]});
    testsupport::Ui().expectBox(Text(7881));
    EXPECT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Catalog"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The order tool on grouped rows: the dialog orders the article total rows into the format
// file's layout and starts the ordering program with its arguments, without a shell.
TEST_F(NomenclatureEdits, TheOrderDialogWritesTheFileAndStartsTheProgram)
{
    OpenGroupedArticle();
    const QString home = testsupport::Home();
    const QString formatFile = home + "order formats of the suppliers/format.txt"; // shown cut
    testsupport::WriteFile(formatFile, "Description;10\r\nQuantity;8\r\nReference;6\r\n");
    const QString program = home + "order program.sh";
    testsupport::WriteFile(
        program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ZERADERU_HOME/args.log\"\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    startup::G().OrderFormatFile = formatFile;
    startup::G().OrderProgram = program;
    startup::G().OrderProgramArguments.clear();
    startup::G().OrderFile.clear();
    QString shownFormat;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& order = dynamic_cast<nomview::Commande&>(dialog);
        order.Timer1_Timer();
        shownFormat = order.Combo1->currentText();
        EXPECT_TRUE(order.SSCheck2->isChecked());
        order.Text1->setText("  \"two words\" $HOME;touch x  ");
        order.Text2->setText(home + "order.txt");
        testsupport::Ui().expectBox(Text(6899), ui::vbYes);
        order.Command1->click();
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
            order.show();
            order.grab().save("/tmp/OrderDialog.png");
        }
        order.Command3->click();
    };
    Click("ID_Exportverssystemedecommande");
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(testsupport::ReadFile(home + "order.txt"), "CÂBLE     35.000  REF-1 \r\n");
    EXPECT_EQ(shownFormat, "..." + formatFile.right(37));
    QStringList args;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            args = QString::fromUtf8(testsupport::ReadFile(home + "args.log")).split('\n', Qt::SkipEmptyParts);
            return args.size() >= 2;
        },
        10000));
    EXPECT_EQ(args, QStringList({"two words", "$HOME;touch", "x"}));
    EXPECT_EQ(startup::G().OrderProgramArguments, "\"two words\" $HOME;touch x");
    EXPECT_EQ(startup::G().OrderFile, home + "order.txt");
}

// Settings that name no order format (those of an older start): the dialog takes the one a
// start put in the settings folder and writes with it; without that file it asks for one.
TEST_F(NomenclatureEdits, TheOrderDialogTakesTheShippedFormatWhenTheSettingsNameNone)
{
    OpenGroupedArticle();
    const QString order = testsupport::Home() + "order.csv";
    const QString shipped = startup::G().UserSettingsFolder + startup::ShippedOrderFormatName;
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        QFile::remove(shipped);
        QFile::remove(order);
        if (installed) {
            ASSERT_TRUE(QFile::copy(testsupport::BinaryFolder() + startup::ShippedOrderFormatName, shipped));
        }
        startup::G().OrderFormatFile.clear();
        startup::G().OrderFile = order;
        database::G().RunModal = [&](QDialog& dialog) {
            auto& commande = dynamic_cast<nomview::Commande&>(dialog);
            commande.Timer1_Timer();
            if (installed) {
                testsupport::Ui().expectBox(Text(6899), ui::vbYes).expectBox(Text(4123));
            } else {
                testsupport::Ui().expectBox(Text(4136));
            }
            commande.Command2->click();
            commande.Command3->click();
        };
        Click("ID_Exportverssystemedecommande");
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        // The unit is the total row's formula over the fixture's empty units.
        EXPECT_EQ(QString::fromUtf8(testsupport::ReadFile(order)), installed ? "REF-1;CÂBLE;35,000;0;1,800\r\n" : "");
        EXPECT_EQ(startup::G().OrderFormatFile, installed ? shipped : "");
    }
}

// Rows not grouped: the tool offers to group them, and the dialog opens once the view shows
// them grouped; left before that, the view opens no dialog.
TEST_F(NomenclatureEdits, TheOrderToolGroupsTheRowsFirstThenOpensTheDialog)
{
    OpenGroupedArticle();
    w->Options.NomGroupTheRows = 0;
    w->NeedANomRefresh = false;
    int shown = 0;
    database::G().RunModal = [&](QDialog& dialog) {
        EXPECT_NE(dynamic_cast<nomview::Commande*>(&dialog), nullptr);
        EXPECT_EQ(w->Options.NomGroupTheRows, 1);
        EXPECT_FALSE(w->Nomenclature.TheNomInPaging);
        ++shown;
    };
    testsupport::Ui().expectBox(Text(4388), ui::vbYes);
    Click("ID_Exportverssystemedecommande");
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(shown, 0) << "not before the rebuild";
    EXPECT_EQ(w->Options.NomGroupTheRows, 1);
    EXPECT_TRUE(w->NomenclatureView().Timer11()->isActive()) << "the view is rebuilt grouped a moment later";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown > 0; }, 10000));
    QTest::qWait(400);
    EXPECT_EQ(shown, 1);

    w->Options.NomGroupTheRows = 0;
    testsupport::Ui().expectBox(Text(4388), ui::vbYes);
    Click("ID_Exportverssystemedecommande");
    w->MenuStrip("M");
    QTest::qWait(600);
    EXPECT_EQ(shown, 1);
}

// The window's small services on the nomenclature: the minute recordset on a row's line, and
// the selection cut back to one cell.
TEST_F(NomenclatureEdits, RecordsetOnARowAndSelectionCheck)
{
    OpenGroupedArticle();
    estimatewindow::NomenclatureEditPart& edits = w->NomenclatureEdits();
    sheet::Sheet& s = Sheet();
    QString description;
    QString reference;
    s.setActiveCell(2, Col(DescriptionField));
    EXPECT_TRUE(edits.SetTheNomRecordset(description, reference, 1));
    EXPECT_EQ(w->Minute.MinuteRecordset("TaskIndex").Value().toString(), keys[1]);
    EXPECT_EQ(description + "|" + reference, "Câble|ref-1");
    testsupport::Ui().expectBox(Text(5315));
    EXPECT_FALSE(edits.SetTheNomRecordset(description, reference, -1)) << "row 1 is the article's title";
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    const int beeps = testsupport::Ui().beeps();
    s.setActiveCell(3, 6);
    EXPECT_FALSE(edits.CheckSelectInNom(false));
    s.setSelection(sheet::Range{2, 5, 3, 7});
    EXPECT_TRUE(edits.CheckSelectInNom(true));
    EXPECT_EQ(s.selection().areas.front(), (sheet::Range{2, 5, 3, 7})) << "replacing keeps the selection";
    EXPECT_TRUE(edits.CheckSelectInNom(false));
    EXPECT_EQ(s.selection().areas.front(), sheet::Range::cell(2, 5));
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);

    w->TheWhereAmIString = "M";
    EXPECT_TRUE(edits.SetTheNomRecordset(description, reference, 40)) << "the minute positions its own recordset";
    EXPECT_FALSE(edits.CheckSelectInNom(false));
}

} // namespace

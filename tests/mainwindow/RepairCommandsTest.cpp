#include "EstimateFilesFixture.h"

#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "database/RepairMe.h"
#include "platform/ui/Backend.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>

using namespace mainwindowtest;
using startup::Text;
using testsupport::Ui;

namespace {

const char* const RepairTool = "ID_Reparerundevisouunebase...";
const char* const OptimiseTool = "ID_Optimiserundevisouunebase...";

// Every table of a base with its number of records.
QMap<QString, qint64> RecordCounts(const QString& path)
{
    QMap<QString, qint64> counts;
    dao::Database db = dao::DBEngine::OpenDatabase(path, true);
    const dao::TableDefCollection tables = db.TableDefs();
    for (int i = 0; i < tables.Count(); ++i)
        counts.insert(tables[i].Name(), tables[i].RecordCount());
    db.Close();
    return counts;
}

// Whether the stored workbook of EnvironTable's first (environment) or last
// (bill of quantities) record holds data.
bool HoldsWorkbook(const QString& path, bool last)
{
    dao::Database db = dao::DBEngine::OpenDatabase(path, true);
    dao::Recordset environment = db.OpenRecordset("EnvironTable", dao::dbOpenTable);
    if (last)
        environment.MoveLast();
    else
        environment.MoveFirst();
    const bool holds = !environment("DataString").Value().isNull() && environment("DataString").FieldSize() > 0;
    db.Close();
    return holds;
}

// Stores a workbook whose A1 reads `text` in EnvironTable's first record
// (environment) and another in a second record (bill of quantities).
void StoreWorkbooks(const QString& path, const QString& text)
{
    const QString workbook = QFileInfo(path).absolutePath() + "/stored.vts";
    sheet::Workbook book;
    book.sheet(1).setText(1, 1, text);
    book.write(workbook);
    dao::Database db = dao::DBEngine::OpenDatabase(path, true);
    dao::Recordset environment = db.OpenRecordset("EnvironTable", dao::dbOpenTable);
    environment.MoveFirst();
    environment.Edit();
    EXPECT_EQ(database::StoreFileInField(environment("DataString"), workbook), "");
    environment.Update();
    environment.AddNew();
    EXPECT_EQ(database::StoreFileInField(environment("DataString"), workbook), "");
    environment.Update();
    db.Close();
    QFile::remove(workbook);
}

class RepairCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::G().MenusReady = true;
    }
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(", ").toStdString();
        EstimateFilesTest::TearDown();
    }
    static QString Jobs() { return testsupport::Home() + "jobs/"; }
    // The files of the jobs folder other than `except`.
    static QStringList Others(const QStringList& except)
    {
        QStringList files = QDir(Jobs()).entryList(QDir::Files);
        for (const QString& name : except)
            files.removeAll(name);
        return files;
    }
    // The options dialog answers OK with these boxes checked, or Cancel.
    void AnswerOptions(bool cancel, bool emptyBill = false, bool emptyEnvironment = false, bool export_ = false)
    {
        database::G().RunModal = [=, this](QDialog& dialog) {
            auto& options = dynamic_cast<database::RepairMe&>(dialog);
            ++optionsShown;
            EXPECT_FALSE(options.Check3->isEnabled());
            if (emptyBill)
                options.Check1->click();
            if (emptyEnvironment)
                options.Check2->click();
            EXPECT_EQ(options.Check3->isEnabled(), emptyEnvironment);
            if (export_)
                options.Check3->click();
            (cancel ? options.Command2 : options.Command1)->click();
        };
    }
    int optionsShown = 0;
};

// The repair's file dialog lists the estimates and bases, then every file.
TEST_F(RepairCommands, TheFileDialogFiltersEstimatesAndBases)
{
    Ui().expectOpenFiles({});
    frame->SSToolBarsMDITR_ToolClick(RepairTool);
    ASSERT_FALSE(Ui().shownFileDialogs().isEmpty());
    const auto dialog = ui::MakeFileDialog(Ui().shownFileDialogs().last(), false);
    EXPECT_EQ(dialog->nameFilters(),
              QStringList({"Devis et bases (*.dev *.dvz *.trb *.vdb *.trc *.grp)", "Tous les fichiers (*)"}));
    EXPECT_EQ(dialog->selectedNameFilter(), dialog->nameFilters().value(0));
}

// Optimise keeps every record, the file still opens, and the original stays
// beside it under its dated name when the user keeps it, else it goes.
TEST_F(RepairCommands, OptimiseKeepsTheContentAndTheBackupOnlyWhenAsked)
{
    for (const int answer : {ui::vbYes, ui::vbNo}) {
        SCOPED_TRACE(answer);
        const QString file = Database(answer == ui::vbYes ? "Garde" : "Efface");
        const QMap<QString, qint64> before = RecordCounts(file);
        ASSERT_FALSE(before.isEmpty());
        Ui().expectOpenFiles({file}).expectBox(Text(4259), answer);
        frame->SSToolBarsMDITR_ToolClick(OptimiseTool);
        EXPECT_EQ(RecordCounts(file), before);
        const QStringList left = Others({QFileInfo(file).fileName()});
        EXPECT_FALSE(left.contains("TRREPAIR.TMP"));
        const QStringList backups = left.filter(QFileInfo(file).fileName() + " " + Text(2253));
        if (answer == ui::vbYes) {
            ASSERT_EQ(backups.size(), 1) << left.join(", ").toStdString();
            EXPECT_TRUE(backups.first().endsWith(".DEV"));
            EXPECT_EQ(RecordCounts(Jobs() + backups.first()), before);
            QFile::remove(Jobs() + backups.first());
        } else {
            EXPECT_TRUE(backups.isEmpty()) << left.join(", ").toStdString();
        }
        EXPECT_EQ(mainwindow::G().ChosenFileName, file);
    }
    const QString last = mainwindow::G().ChosenFileName;
    Open(last);
    EXPECT_EQ(OpenCount(), 1);
}

// The repair offers to empty the stored workbooks: Cancel changes nothing;
// OK empties those checked and keeps the rest.
TEST_F(RepairCommands, RepairEmptiesTheCheckedWorkbooksOnly)
{
    const QString file = Database("Repare");
    StoreWorkbooks(file, "Environnement");
    const QMap<QString, qint64> before = RecordCounts(file);
    ASSERT_TRUE(HoldsWorkbook(file, false));
    ASSERT_TRUE(HoldsWorkbook(file, true));
    const QByteArray original = testsupport::ReadFile(file);

    AnswerOptions(true, true, true);
    Ui().expectOpenFiles({file});
    frame->SSToolBarsMDITR_ToolClick(RepairTool);
    EXPECT_EQ(optionsShown, 1);
    EXPECT_EQ(testsupport::ReadFile(file), original);
    EXPECT_EQ(Others({"Repare.dev", "Repare.bak"}), QStringList());

    AnswerOptions(false, false, true);
    Ui().expectOpenFiles({file}).expectBox(Text(4259), ui::vbNo);
    frame->SSToolBarsMDITR_ToolClick(RepairTool);
    EXPECT_EQ(optionsShown, 2);
    EXPECT_FALSE(HoldsWorkbook(file, false));
    EXPECT_TRUE(HoldsWorkbook(file, true));
    EXPECT_EQ(RecordCounts(file), before);
    EXPECT_EQ(startup::G().DialogValue9, 0);
    EXPECT_TRUE(startup::G().DialogParam8.isEmpty());
}

// The environment workbook is saved as an Excel file beside the estimate before it is emptied.
TEST_F(RepairCommands, TheEnvironmentWorkbookIsExportedBeforeItIsEmptied)
{
    const QString file = Database("Export");
    StoreWorkbooks(file, "Taux horaires");
    AnswerOptions(false, false, true, true);
    Ui().expectOpenFiles({file}).expectBox(Text(4259), ui::vbNo);
    frame->SSToolBarsMDITR_ToolClick(RepairTool);
    const QString exported = Jobs() + "Export.xlsx";
    ASSERT_TRUE(QFileInfo::exists(exported));
    sheet::Workbook book;
    ASSERT_NO_THROW(book.read(exported));
    EXPECT_EQ(book.sheet(1).text(1, 1), "Taux horaires");
    EXPECT_FALSE(HoldsWorkbook(file, false));
    EXPECT_TRUE(HoldsWorkbook(file, true));
}

// A file the engine cannot read is reported and left as it was; nothing is left beside it.
TEST_F(RepairCommands, ADamagedFileIsReportedAndLeftAsItWas)
{
    const QString file = Jobs() + "Abime.DEV";
    QDir().mkpath(Jobs());
    testsupport::WriteFile(file, QByteArray("SQLite format 3").append(4096, '\x5a'));
    const QByteArray damaged = testsupport::ReadFile(file);
    AnswerOptions(false);
    Ui().expectOpenFiles({file}).expectBox(Text(1347), ui::vbYes).expectBox(Text(2510));
    frame->SSToolBarsMDITR_ToolClick(RepairTool);
    EXPECT_EQ(testsupport::ReadFile(file), damaged);
    EXPECT_EQ(Others({"Abime.DEV"}), QStringList());

    // No to the question ends the tool before anything is done.
    Ui().expectOpenFiles({file}).expectBox(Text(1347), ui::vbNo);
    frame->SSToolBarsMDITR_ToolClick(OptimiseTool);
    EXPECT_EQ(optionsShown, 1);
}

// An archive is unpacked, optimised and packed again; its backup is an archive too.
TEST_F(RepairCommands, AnArchiveIsPackedAgainWithItsBackup)
{
    const QString archive = Archive("Paquet");
    Ui().expectOpenFiles({archive}).expectBox(Text(4259), ui::vbYes);
    frame->SSToolBarsMDITR_ToolClick(OptimiseTool);
    const QStringList left = Others({"Paquet.dvz", "Paquet.bak"});
    ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
    EXPECT_TRUE(left.first().startsWith("Paquet " + Text(2253) + " ")) << left.first().toStdString();
    EXPECT_TRUE(left.first().endsWith(".DVZ"));
    Open(archive);
    EXPECT_EQ(OpenCount(), 1);
}

// An open estimate is refused; the tool is there in every view and the conversions
// explain that our files need none.
TEST_F(RepairCommands, AnOpenEstimateIsRefusedAndTheToolsWorkInEveryView)
{
    const QString file = Database("Ouvert");
    estimatewindow::Poste& window = OpenWindow(file);
    const QByteArray content = testsupport::ReadFile(file);
    toolbar::ToolBarModel& model = *frame->SSToolBarsMDITR;
    for (const char* view : {"A", "T", "B", "M", "E", "N"}) {
        SCOPED_TRACE(view);
        window.MenuStrip(view);
        for (const char* tool : {RepairTool, OptimiseTool}) {
            Ui().expectOpenFiles({file}).expectBox(Text(2579));
            EXPECT_TRUE(model.clickTool(tool)) << tool;
        }
    }
    EXPECT_EQ(testsupport::ReadFile(file), content);
    for (const char* tool : {"ID_ConvertirenVirazevu3.x(16bits)", "ID_ConvertirenVirazevu4.x(32bits)"}) {
        Ui().expectBox(Text(9781));
        frame->SSToolBarsMDITR_ToolClick(tool);
    }
    EXPECT_EQ(Others({"Ouvert.dev", "Ouvert.bak"}), QStringList());
}

} // namespace

namespace {

// The Excel box follows the environment box; closing the window is a Cancel.
TEST(RepairMeDialog, TheExcelBoxFollowsTheEnvironmentBoxAndCloseCancels)
{
    startup::G().DialogParam8.clear();
    database::RepairMe dialog;
    EXPECT_EQ(startup::G().DialogParam8, "CANCEL");
    EXPECT_FALSE(dialog.Check3->isEnabled());
    dialog.Check2->click();
    dialog.Check3->click();
    EXPECT_TRUE(dialog.Check3->isChecked());
    dialog.Check2->click();
    EXPECT_FALSE(dialog.Check3->isEnabled());
    EXPECT_FALSE(dialog.Check3->isChecked());
    dialog.Check1->click();
    dialog.show();
    if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
        dialog.grab().save("/tmp/RepairMe.png");
    dialog.close();
    EXPECT_EQ(startup::G().DialogParam8, "CANCEL");
    EXPECT_EQ(startup::G().DialogValue8, 0);
}

} // namespace

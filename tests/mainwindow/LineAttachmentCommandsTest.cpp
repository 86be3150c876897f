// The attachments of a minute line from the main window's tools: the line's text
// opened in the office program (a script standing in for it) on a work file and
// stored back at the user's next action, and the removal of a text or a workbook.
#include "EstimateFilesFixture.h"
#include "OfficeProgramDouble.h"

#include "attachments/LineAttachments.h"
#include "attachments/SpreadMinutes.h"
#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "estimate/minute/LineAttachmentCommands.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/GeneralUtilities.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <optional>

using namespace mainwindowtest;

namespace {

using startup::Text;

class LineAttachmentCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        startup::Globals& g = startup::G();
        QFile::copy(testsupport::BinaryFolder() + "/TRArtDocument.DOT", g.ProgramFolder + "TRArtDocument.DOT");
        office.emplace("soffice", "TRAPPPath2.INI", "MS WINWORD");
        testsupport::WriteFile(testsupport::Home() + "calcul.VTS", "the workbook of the line");
    }

    // The estimate in view M on the first line of its first leaf, which holds `attach`
    // (a workbook, a text or nothing).
    estimatewindow::Poste& OpenOnLine(const QStringList& attach)
    {
        estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
        dao::Recordset first =
            w.WPRObject.OpenRecordset("SELECT TaskIndex FROM Minute WHERE LineNumber = 1 ORDER BY TaskIndex",
                                      QVariantList{}, dao::dbOpenSnapshot);
        leaf = first(0).Value().toString();
        first.Close();
        w.WPRObject.Execute("UPDATE Minute SET FreeField = '  G', DataTextString = NULL WHERE TaskIndex = ?", {leaf});
        for (const QString& path : attach)
            Edit(w, [&](dao::Recordset& line) {
                EXPECT_EQ(attachments::StoreLineAttachment(line("DataTextString"), line("FreeField"), path, false), "");
            });
        const sheet::Sheet& tasks = w.EstimateBook().sheet(1);
        for (int row = 4; tasks.text(row, 10).size() == 16; ++row)
            if (tasks.text(row, 10) == leaf)
                w.EstimateBook().sheet(1).setActiveCell(row, 1);
        w.MenuStrip("M");
        toolbars::UpdateMenusForCurrentView(0);
        EXPECT_EQ(w.TheWhereAmIString, "M");
        SelectLine(w, 1);
        return w;
    }

    // The minute sheet's row of line `number` of the leaf made current by a user's selection,
    // the line's tools then set.
    void SelectLine(estimatewindow::Poste& w, int number)
    {
        sheet::Sheet& minute = w.Workbooks[2]->sheet(1);
        int row = 0;
        for (int r = 1; r < 300 && !row; ++r)
            if (minute.text(r, 2) == leaf && int(minute.number(r, 3)) == number)
                row = r;
        ASSERT_GT(row, 0);
        minute.setSelection(sheet::Range::cell(row, 4));
        Q_EMIT w.F1Book1(2)->SelChange();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Timer1.isActive(); }, 3000));
    }

    void Edit(estimatewindow::Poste& w, const std::function<void(dao::Recordset&)>& change)
    {
        dao::Recordset line = w.WPRObject.OpenRecordset("Minute", dao::dbOpenTable);
        line.setIndex("IndexOnTaskAndLine");
        line.Seek("=", {leaf, 1});
        ASSERT_FALSE(line.NoMatch());
        line.Edit();
        change(line);
        line.Update();
        line.Close();
    }

    // Line 1's kind letter, and the attachment of kind `file` it gives out (empty when none).
    QChar Kind(estimatewindow::Poste& w)
    {
        QChar kind;
        Edit(w, [&](dao::Recordset& line) {
            kind = line("FreeField").Value().toString().leftJustified(10).at(attachments::AttachmentKindPosition);
        });
        return kind;
    }
    QByteArray Attached(estimatewindow::Poste& w, attachments::AttachedFile file)
    {
        const QString target = testsupport::Home() + "extracted";
        QFile::remove(target);
        Edit(w, [&](dao::Recordset& line) {
            QByteArray memo;
            database::ReadFieldBytes(line("DataTextString"), memo);
            attachments::ExtractLineAttachment(memo, line("FreeField").Value().toString(), file, target);
        });
        return QFile::exists(target) ? testsupport::ReadFile(target) : QByteArray();
    }

    bool Click(const char* tool) { return frame->SSToolBarsMDITR->clickTool(tool); }

    // The user's edit in the office program: new content saved a moment later.
    static void EditInOfficeProgram(const QString& path, const QByteArray& content)
    {
        testsupport::WriteFile(path, content);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime);
    }

    std::optional<OfficeProgramDouble> office;
    QString leaf;
};

// A line with a workbook gets a new text from the template; once edited and stored
// back at the next selection it holds both; unchanged, nothing is written back.
TEST_F(LineAttachmentCommands, ANewTextIsStoredBackBesideTheWorkbook)
{
    estimatewindow::Poste& w = OpenOnLine({testsupport::Home() + "calcul.VTS"});
    ASSERT_EQ(Kind(w), QLatin1Char('X'));
    ASSERT_TRUE(Click("ID_CreateRowText"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    const QStringList started = office->Started();
    ASSERT_EQ(started.size(), 1);
    const QString working = startup::GetFileNamePart(startup::G().Estimates.EstimateFileNames[size_t(w.QuotationID)]);
    const QString work = startup::G().TempFolder + working.left(working.size() - 3) +
                         QString("%1.doc").arg(w.QuotationID, 3, 10, QChar('0'));
    EXPECT_EQ(started.first(), work);
    EXPECT_EQ(testsupport::ReadFile(work), testsupport::ReadFile(testsupport::BinaryFolder() + "/TRArtDocument.DOT"));

    EditInOfficeProgram(work, "the text of the line");
    SelectLine(w, 1);
    EXPECT_EQ(Kind(w), QLatin1Char('Z'));
    EXPECT_EQ(Attached(w, attachments::AttachedFile::Document), "the text of the line");
    EXPECT_EQ(Attached(w, attachments::AttachedFile::Workbook), "the workbook of the line");
    EXPECT_FALSE(QFile::exists(work));
    EXPECT_TRUE(w.NeedToSave);

    // Opened again: the work file holds the stored text; left unchanged, the line stays as it is.
    office->Forget();
    ASSERT_TRUE(Click("ID_EditRowText"));
    office->Started();
    EXPECT_EQ(testsupport::ReadFile(work), "the text of the line");
    QByteArray memo;
    Edit(w, [&](dao::Recordset& line) { database::ReadFieldBytes(line("DataTextString"), memo); });
    SelectLine(w, 1);
    Edit(w, [&](dao::Recordset& line) {
        QByteArray now;
        database::ReadFieldBytes(line("DataTextString"), now);
        EXPECT_EQ(now, memo);
    });
    EXPECT_FALSE(QFile::exists(work));
}

// While the office program holds the work file, each change is stored and the edit
// stays open; once it lets go, the edit is forgotten and the work file deleted.
TEST_F(LineAttachmentCommands, TheEditStaysOpenWhileTheOfficeProgramHoldsTheFile)
{
    estimatewindow::Poste& w = OpenOnLine({});
    ASSERT_TRUE(Click("ID_CreateRowText"));
    const QString work = office->Started().value(0);
    ASSERT_FALSE(work.isEmpty());
    const QFileInfo info(work);
    const QString lock = info.absolutePath() + "/.~lock." + info.fileName() + "#";
    testsupport::WriteFile(lock, "held");

    EditInOfficeProgram(work, "first words");
    SelectLine(w, 1);
    EXPECT_EQ(Kind(w), QLatin1Char(' '));
    EXPECT_EQ(Attached(w, attachments::AttachedFile::Document), "first words");
    EXPECT_TRUE(QFile::exists(work));
    // Another text cannot take the work file the office program still holds.
    office->Forget();
    testsupport::Ui().expectBox(Text(9008));
    ASSERT_TRUE(Click("ID_CreateRowText")); // a text this short counts as none
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_FALSE(office->WasStarted());
    EXPECT_EQ(testsupport::ReadFile(work), "first words");

    QFile::remove(lock);
    EditInOfficeProgram(work, "first and last words");
    SelectLine(w, 1);
    EXPECT_EQ(Attached(w, attachments::AttachedFile::Document), "first and last words");
    EXPECT_FALSE(QFile::exists(work));
}

// Removing the text keeps the workbook; removing the workbook then leaves no memo; a
// removal on a line without that file asks, then beeps and changes nothing.
TEST_F(LineAttachmentCommands, RemovalsKeepTheOtherFile)
{
    const QString text = testsupport::Home() + "texte.doc";
    testsupport::WriteFile(text, "a text long enough to be more than ten bytes");
    estimatewindow::Poste& w = OpenOnLine({text, testsupport::Home() + "calcul.VTS"});
    ASSERT_EQ(Kind(w), QLatin1Char('Z'));

    testsupport::Ui().expectBox(Text(2677), ui::vbNo);
    ASSERT_TRUE(Click("ID_KillRowText"));
    EXPECT_EQ(Kind(w), QLatin1Char('Z'));

    testsupport::Ui().expectBox(Text(2677) + " 1 ?", ui::vbYes);
    ASSERT_TRUE(Click("ID_KillRowText"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(Kind(w), QLatin1Char('X'));
    EXPECT_EQ(Attached(w, attachments::AttachedFile::Workbook), "the workbook of the line");
    EXPECT_EQ(Attached(w, attachments::AttachedFile::Document), QByteArray());

    SelectLine(w, 1);
    testsupport::Ui().expectBox(Text(7222) + " 1 ?", ui::vbYes);
    ASSERT_TRUE(Click("ID_KillArray"));
    EXPECT_EQ(Kind(w), QLatin1Char(' '));
    Edit(w, [](dao::Recordset& line) { EXPECT_TRUE(line("DataTextString").Value().isNull()); });

    // The command reached directly on a line without workbook: the question, then a beep.
    const int beeps = testsupport::Ui().beeps();
    testsupport::Ui().expectBox(Text(7222), ui::vbYes);
    w.Find<minute::LineAttachmentCommands>()->KillArrayInRow();
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The workbook window answers as the user would: `work` runs on it once started.
void AnswerWorkbookWindow(const std::function<void(attachments::SpreadMinutes&)>& work)
{
    database::G().RunModal = [work](QDialog& dialog) {
        auto* window = dynamic_cast<attachments::SpreadMinutes*>(&dialog);
        ASSERT_NE(window, nullptr);
        window->Timer1_Timer();
        work(*window);
    };
}

// A new workbook whose return cells hold a price, a discount, a time and a quantity
// prices the line and marks it; a text added then removed leaves the same workbook;
// the workbook removed leaves a Null memo.
TEST_F(LineAttachmentCommands, TheWorkbookReturnsItsCellsIntoTheLine)
{
    estimatewindow::Poste& w = OpenOnLine({});
    bool shown = false;
    AnswerWorkbookWindow([&](attachments::SpreadMinutes& window) {
        shown = true;
        EXPECT_TRUE(window.windowTitle().startsWith(Text(7224) + "1"));
        EXPECT_FALSE(window.ID_ReturnCells->isEnabled());
        window.ID_Edit->trigger();
        window.ID_ReturnCells->trigger();
        window.ID_ReturnQty->trigger();
        sheet::Sheet& first = window.Book->sheet(1);
        EXPECT_EQ(first.text(1, 1), Text(3512));
        EXPECT_EQ(first.text(1, 4), Text(5558));
        first.setNumber(2, 1, 12.5);
        first.setNumber(2, 2, 0.155);
        first.setNumber(2, 3, 0.75);
        first.setNumber(2, 4, 3);
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS")) {
            window.show();
            window.grab().save("/tmp/SpreadMinutes.png");
        }
        window.ID_Save->trigger();
    });
    ASSERT_TRUE(Click("ID_CreateArray"));
    database::G().RunModal = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    Edit(w, [](dao::Recordset& line) {
        EXPECT_DOUBLE_EQ(line("PricePerUnit").Value().toDouble(), 12.5);
        EXPECT_NEAR(line("PriceOff").Value().toDouble(), 15.5, 1e-6);
        EXPECT_NEAR(line("TimePerUnit").Value().toDouble(), 0.75, 1e-6);
        EXPECT_DOUBLE_EQ(line("Quantity").Value().toDouble(), 3);
        EXPECT_EQ(line("FreeField").Value().toString().mid(8), "V1");
    });
    EXPECT_TRUE(w.NeedToSave);
    const QByteArray workbook = Attached(w, attachments::AttachedFile::Workbook);
    ASSERT_FALSE(workbook.isEmpty());

    const QString text = testsupport::Home() + "texte.doc";
    testsupport::WriteFile(text, "a text long enough to be more than ten bytes");
    Edit(w, [&](dao::Recordset& line) {
        EXPECT_EQ(attachments::StoreLineAttachment(line("DataTextString"), line("FreeField"), text, false), "");
    });
    EXPECT_EQ(Kind(w), QLatin1Char('Y'));
    SelectLine(w, 1);
    testsupport::Ui().expectBox(Text(2677), ui::vbYes);
    ASSERT_TRUE(Click("ID_KillRowText"));
    EXPECT_EQ(Kind(w), QLatin1Char('V'));
    EXPECT_EQ(Attached(w, attachments::AttachedFile::Workbook), workbook);

    // Opened again, the workbook shows its cells; a discount past its bound is written at it and told.
    SelectLine(w, 1);
    AnswerWorkbookWindow([&](attachments::SpreadMinutes& window) {
        EXPECT_DOUBLE_EQ(window.Book->sheet(1).number(2, 1), 12.5);
        window.ID_Edit->trigger();
        window.Book->sheet(1).setNumber(2, 2, 1.2);
        window.ID_Save->trigger();
    });
    testsupport::Ui().expectBox(Text(1383));
    ASSERT_TRUE(Click("ID_EditArrayCalc"));
    database::G().RunModal = nullptr;
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    Edit(w, [](dao::Recordset& line) { EXPECT_NEAR(line("PriceOff").Value().toDouble(), 99.99, 1e-6); });

    SelectLine(w, 1);
    testsupport::Ui().expectBox(Text(7222), ui::vbYes);
    ASSERT_TRUE(Click("ID_KillArray"));
    Edit(w, [](dao::Recordset& line) { EXPECT_TRUE(line("DataTextString").Value().isNull()); });
}

// Printed from a minute line, the workbook names the open task, the line and the sheet
// in its page header; an "&" of the task's text prints as itself.
TEST_F(LineAttachmentCommands, TheWorkbookOfALinePrintsItsTaskLineAndSheetInTheHeader)
{
    estimatewindow::Poste& w = OpenOnLine({});
    w.Catalog()->currentItem()->setText(0, "Murs & cloisons");
    QString header, sheetName;
    database::G().RunModal = [&](QDialog& dialog) {
        auto* window = dynamic_cast<attachments::SpreadMinutes*>(&dialog);
        if (!window) {
            dialog.reject(); // the page setup, left as it was
            return;
        }
        window->Timer1_Timer();
        window->Tool("ID_PageSetup")->trigger();
        header = window->Book->current().pageSetup().header;
        sheetName = window->Book->current().name();
    };
    ASSERT_TRUE(Click("ID_CreateArray"));
    database::G().RunModal = nullptr;
    EXPECT_EQ(header, Text(5353) + " Murs && cloisons  " + Text(7391) + " 1  " + Text(7390) + " " + sheetName);
}

// A return cell holding a text that is no number keeps the window open with its warning;
// a work file that cannot be read closes it and the line keeps its attachments.
TEST_F(LineAttachmentCommands, AFaultyWorkbookChangesNothing)
{
    estimatewindow::Poste& w = OpenOnLine({testsupport::Home() + "calcul.VTS"});
    const QByteArray memo = Attached(w, attachments::AttachedFile::Workbook);
    ASSERT_EQ(memo, "the workbook of the line");
    bool closed = false;
    AnswerWorkbookWindow([&](attachments::SpreadMinutes& window) {
        closed = window.result() == QDialog::Rejected && startup::G().DialogReply.isEmpty();
    });
    testsupport::Ui().expectBox(Text(7532));
    ASSERT_TRUE(Click("ID_EditArray") || Click("ID_EditArrayCalc"));
    database::G().RunModal = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(Kind(w), QLatin1Char('X'));
    EXPECT_EQ(Attached(w, attachments::AttachedFile::Workbook), memo);

    // A new workbook on another line: D2 not a number keeps the window open.
    AnswerWorkbookWindow([&](attachments::SpreadMinutes& window) {
        window.ID_Edit->trigger();
        window.ID_ReturnQty->trigger();
        window.Book->sheet(1).setText(2, 4, "beaucoup");
        testsupport::Ui().expectBox(Text(7757));
        window.ID_Save->trigger();
        EXPECT_NE(startup::G().DialogReply, "PICKTHEFILE");
        EXPECT_EQ(window.Book->sheet(1).activeCell().col, 4);
    });
    Edit(w, [](dao::Recordset& line) {
        line("DataTextString").setValue(QVariant());
        line("FreeField").setValue(QString("  G"));
    });
    SelectLine(w, 1);
    ASSERT_TRUE(Click("ID_CreateArray"));
    database::G().RunModal = nullptr;
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace

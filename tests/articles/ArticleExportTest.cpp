/*
 * Runs the article window's export to a workbook from the tool click to the start of the office
 * program. ClickExportTool puts a function in place of the modal loop, so a test acts inside the
 * dialog while the tool's handler is still running and checks the results once it has returned.
 * The office program is a recorder that writes its arguments to a file beside it, which shows
 * whether it was started and with what. The workbook is read back from the temporary folder.
 */
#include "articles/ListArtMatrix.h"
#include "ArticleTestSupport.h"
#include "database/Globals.h"
#include "exchange/excel/ArticleExportRows.h"
#include "exchange/excel/ExportArticlesXL.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/FileLock.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using articles::ListArtMatrix;
using excel::ExportArticlesXL;
using namespace articletest;
using startup::Text;

// Tests that need another office program or no template change the settings made in SetUp before
// they click the tool.
class ArticleExport : public ArticleWindowFixture {
protected:
    // The program folder is where the export looks for its template, and the settings file must
    // name the recorder before the first export.
    void SetUp() override
    {
        ArticleWindowFixture::SetUp();
        startup::G().ProgramFolder = testsupport::BinaryFolder();
        office = testsupport::Home() + QStringLiteral("office/soffice");
        testsupport::WriteArgumentRecorder(office);
        PointOfficeAt(office);
    }
    void TearDown() override
    {
        ArticleWindowFixture::TearDown();
        // RunModal still holds the function of the last ClickExportTool, which refers to that
        // call's window and callback, so it must not stay for a later test.
        database::G().RunModal = nullptr;
    }

    // Overwrites the whole settings file with two lines, the heading "MS EXCEL" and the program's
    // path, each ended by CR LF. The export writes the same form when the user picks another
    // program.
    static void PointOfficeAt(const QString& program)
    {
        testsupport::WriteFile(startup::G().UserSettingsFolder + QStringLiteral("TRAPPPaths.INI"),
                               (QStringLiteral("MS EXCEL\r\n") + program + QStringLiteral("\r\n")).toUtf8());
    }
    // Clicks the window's export tool; `inDialog` acts on the dialog as the user does.
    static void ClickExportTool(ListArtMatrix& w, const std::function<void(ExportArticlesXL&)>& inDialog)
    {
        database::G().RunModal = [&](QDialog& dialog) {
            // DialogValue10 tells the dialog which window it exports for. It holds the window's
            // MyID while the dialog runs and must be 0 again afterwards.
            EXPECT_EQ(int(startup::G().DialogValue10), w.MyID);
            dialog.show();
            inDialog(dynamic_cast<ExportArticlesXL&>(dialog));
        };
        ASSERT_TRUE(w.SSActiveToolBars1->clickTool(QStringLiteral("ID_Excel")));
        EXPECT_EQ(startup::G().DialogValue10, 0);
    }
    // Option 0 exports the whole base, 1 the filtered articles and 2 the selected ones.
    static void Choose(ExportArticlesXL& dialog, int option)
    {
        QTest::mouseClick(dialog.Option1[std::size_t(option)], Qt::LeftButton);
        ASSERT_TRUE(dialog.Option1[std::size_t(option)]->isChecked());
    }
    static QString Exported() { return startup::G().TempFolder + excel::ArticlesWorkbookName; }
    // The exported workbook's article descriptions, from row 5 to the first empty one.
    static QStringList ExportedDescriptions(sheet::Workbook& book)
    {
        // The workbook is read into the caller's object, so a test can look at further cells after
        // the descriptions.
        book.read(Exported());
        QStringList found;
        for (int row = excel::FirstArticleRow; !book.sheet(1).text(row, 1).isEmpty(); ++row)
            found << book.sheet(1).text(row, 1);
        return found;
    }
    // The arguments the office program was started with, one a line.
    QByteArray OfficeArguments() const
    {
        // The program runs as a process of its own, so its arguments may arrive after the export
        // has returned; five seconds are allowed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(office + QStringLiteral(".args")); }, 5000));
        return testsupport::ReadFile(office + QStringLiteral(".args"));
    }
    bool OfficeStarted() const
    {
        // A start that must not happen cannot be waited for, so this gives it 200 ms to show. A
        // file from an earlier start would count as well, so it has to be removed first.
        QTest::qWait(200);
        return QFile::exists(office + QStringLiteral(".args"));
    }

    QString office;
};

TEST_F(ArticleExport, EnterExportsTheWholeBaseInDescriptionOrderAndTheOfficeProgramOpensIt)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"),
                                            {{"Prise 2P+T", "PR1", "APP", "", "ACME", 3.2, 10},
                                             {"Câble R2V 3G2,5", "CA1", "CAB", "", "ACME", 1.15, 0},
                                             {"Boîte d'encastrement", "BO1", "APP", "", "ACME", 0.4, 0}}));
    ASSERT_TRUE(w);
    ExportArticlesXL* shown = nullptr;
    ClickExportTool(*w, [&](ExportArticlesXL& dialog) {
        shown = &dialog;
        EXPECT_EQ(dialog.windowTitle(), Text(2726));
        EXPECT_TRUE(dialog.Option1[0]->isChecked());
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
        // The office program answers "VS": the workbook went without print titles, the dialog's sheet keeps them.
        EXPECT_EQ(dialog.ExportBook->sheet(1).pageSetup().titleRow2, 4);
        EXPECT_FALSE(dialog.ExportBook->sheet(1).isProtected());
    });
    // Makes sure the dialog really came up, as the checks inside the callback would otherwise be
    // skipped unnoticed.
    ASSERT_TRUE(shown);

    EXPECT_EQ(OfficeArguments(), (Exported() + QLatin1Char('\n')).toUtf8());
    sheet::Workbook book;
    // The articles were added as Prise, Câble, Boîte and come out by description, so Câble stands
    // in row 6 and Prise in row 7 for the checks below.
    EXPECT_EQ(ExportedDescriptions(book), QStringList({"Boîte d'encastrement", "Câble R2V 3G2,5", "Prise 2P+T"}));
    const sheet::Sheet& sheet = book.sheet(1);
    EXPECT_EQ(sheet.text(4, 1), QString::fromUtf8("Désignation")); // the template's heading
    EXPECT_EQ(sheet.text(6, 2), "CA1");
    EXPECT_EQ(sheet.number(6, 4), 1.15);
    EXPECT_EQ(sheet.number(7, 5), 10);
    EXPECT_EQ(sheet.text(7, 11), "APP");
    EXPECT_EQ(sheet.pageSetup().titleRow1, 0);
    EXPECT_TRUE(sheet.isProtected());
}

TEST_F(ArticleExport, FilterAndSelectionExportTheirArticlesAndTheWindowKeepsItsArticle)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(30)));
    ASSERT_TRUE(w);
    w->Combo1->setEditText(QStringLiteral("CABLE*"));
    QTest::keyClick(w->Combo1->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(w->ThePattern, "CABLE*");
    // Selected: the article of row 4, then that of row 2.
    for (int row : {4, 2}) {
        // The filter leaves every fifth article, so row 4 is CABLE 00020 and row 2 is CABLE 00010.
        w->F1BookART->setRow(row);
        QTest::keyClick(w->F1BookART, Qt::Key_Return);
    }
    ASSERT_EQ(w->Selection().count(), 2);
    w->F1BookART->setRow(3);
    // Puts the recordset on row 3, CABLE 00015, which is not among the selected articles. The
    // export must bring it back there, which the bookmark shows.
    ASSERT_TRUE(w->PositionRecordset());
    const QByteArray current = w->ArticleRecordset().Bookmark();

    struct Case {
        int option;
        QStringList descriptions;
    };
    // The filter is exported in description order, but the selection in the order in which its
    // articles were picked.
    const Case cases[] = {
        {1, {"CABLE 00005", "CABLE 00010", "CABLE 00015", "CABLE 00020", "CABLE 00025", "CABLE 00030"}},
        {2, {"CABLE 00020", "CABLE 00010"}},
    };
    for (const Case& c : cases) {
        // Without this a case could pass on the workbook left by the one before.
        QFile::remove(Exported());
        ClickExportTool(*w, [&](ExportArticlesXL& dialog) {
            Choose(dialog, c.option);
            QTest::mouseClick(dialog.Label3, Qt::LeftButton);
        });
        sheet::Workbook book;
        EXPECT_EQ(ExportedDescriptions(book), c.descriptions) << c.option;
        EXPECT_EQ(book.sheet(1).text(4, 78), QStringLiteral("Langue 01")); // the template's heading kept
        EXPECT_EQ(w->ArticleRecordset().Bookmark(), current) << c.option;
    }
}

TEST_F(ArticleExport, WithoutFilterSelectionOrTemplateNothingIsExported)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(5)));
    ASSERT_TRUE(w);
    struct Case {
        int option;
        int text;
        int title;
    };
    // With no filter or no selection the export shows its box and closes the dialog, unlike the
    // missing template below, which leaves it open for another try.
    for (const Case& c : {Case{1, 5944, 5261}, Case{2, 5938, 5270}}) {
        ClickExportTool(*w, [&](ExportArticlesXL& dialog) {
            Choose(dialog, c.option);
            testsupport::Ui().expectBox(Text(c.text));
            QTest::keyClick(&dialog, Qt::Key_Return);
            EXPECT_FALSE(dialog.isVisible()) << c.text;
        });
        EXPECT_EQ(testsupport::Ui().shownBoxes().last().title, Text(c.title));
    }

    // Without the template the dialog stays open; Escape closes it.
    startup::G().ProgramFolder = testsupport::Home();
    ClickExportTool(*w, [&](ExportArticlesXL& dialog) {
        testsupport::Ui().expectBox(Text(3366) + QStringLiteral(" TRArticles Form.xlsx"));
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    });
    // Holds for all three attempts, since nothing was removed between them.
    EXPECT_FALSE(QFile::exists(Exported()));
    EXPECT_FALSE(OfficeStarted());
}

TEST_F(ArticleExport, TheCloseBoxIsRefusedWhileTheExportRuns)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(20)));
    ASSERT_TRUE(w);
    bool closeAccepted = true;
    // Starts at a value the sum cannot reach, and closeAccepted starts as true, so the test fails
    // if the timer never fires during the export.
    int controlsEnabled = -1;
    ClickExportTool(*w, [&](ExportArticlesXL& dialog) {
        // Runs while the export lets events through.
        QTimer::singleShot(0, &dialog, [&] {
            // Adds up two enabled flags, so 0 means that both controls are locked while the export
            // runs. Afterwards they must be usable again.
            controlsEnabled = dialog.Label3->isEnabled() + dialog.Option1[2]->isEnabled();
            QCloseEvent close;
            QCoreApplication::sendEvent(&dialog, &close);
            closeAccepted = close.isAccepted();
        });
        QTest::mouseClick(dialog.Label3, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.Option1[2]->isEnabled());
    });
    EXPECT_FALSE(closeAccepted);
    EXPECT_EQ(controlsEnabled, 0);
    sheet::Workbook book;
    EXPECT_EQ(ExportedDescriptions(book).size(), 20);
}

TEST_F(ArticleExport, AnOldWorkbookInUseStopsTheSaveAndStartsNothing)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(3)));
    ASSERT_TRUE(w);
    testsupport::WriteFile(Exported(), "the workbook still open");
    shell::FileLock other;
    // The shared lock stands for another program that has the workbook open. The export must then
    // leave its content alone, start nothing and still close the dialog.
    ASSERT_TRUE(other.lock(Exported(), shell::FileLock::Mode::Shared));
    ClickExportTool(*w, [&](ExportArticlesXL& dialog) {
        testsupport::Ui().expectBox(Text(3434) + QLatin1Char(' ') + Exported() + QLatin1Char(' ') + Text(1075));
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(testsupport::ReadFile(Exported()), "the workbook still open");
    EXPECT_FALSE(OfficeStarted());
}

TEST_F(ArticleExport, AMissingOfficeProgramIsAskedForAndRemembered)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(3)));
    ASSERT_TRUE(w);
    const QString paths = startup::G().UserSettingsFolder + QStringLiteral("TRAPPPaths.INI");
    struct Case {
        QString chosen;
        bool started;
    };
    // The settings first name a program that does not exist, so the user is asked for one. The
    // choice is remembered and the workbook written in both cases, even when the chosen program is
    // missing too and nothing can be started.
    for (const Case& c : {Case{office, true}, Case{testsupport::Home() + QStringLiteral("gone/soffice"), false}}) {
        QFile::remove(office + QStringLiteral(".args"));
        PointOfficeAt(testsupport::Home() + QStringLiteral("nowhere/soffice"));
        testsupport::Ui().expectOpenFiles({c.chosen});
        ClickExportTool(*w, [&](ExportArticlesXL& dialog) { QTest::keyClick(&dialog, Qt::Key_Return); });
        EXPECT_EQ(testsupport::Ui().shownFileDialogs().last().title, Text(6143));
        EXPECT_EQ(testsupport::ReadFile(paths), (QStringLiteral("MS EXCEL\r\n") + c.chosen + "\r\n").toUtf8());
        EXPECT_TRUE(QFile::exists(Exported()));
        if (c.started)
            EXPECT_EQ(OfficeArguments(), (Exported() + QLatin1Char('\n')).toUtf8());
        else
            EXPECT_FALSE(OfficeStarted());
    }
}

TEST_F(ArticleExport, ABaseOfMoreThanFiftyThousandArticlesAsksFirst)
{
    // One article above the limit of 50000, the smallest base that brings up the question.
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(50001)));
    ASSERT_TRUE(w);
    ClickExportTool(*w, [&](ExportArticlesXL& dialog) {
        testsupport::Ui().expectBox(Text(3753), ui::vbNo);
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.Option1[0]->isEnabled());
        // Answering No leaves the dialog open with its controls enabled, so the test has to close
        // it itself.
        dialog.reject();
    });
    // The queued box needed only the first part of the text; here the whole prompt is compared
    // with its line breaks.
    EXPECT_EQ(testsupport::Ui().shownBoxes().last().prompt,
              Text(3753) + QLatin1Char('\r') + Text(5377) + QStringLiteral("\r\r") + Text(6072));
    EXPECT_FALSE(QFile::exists(Exported()));
}

} // namespace

// The service order form window over the form shipped with the program: typed
// entries, the protection, the save and the print, and a form that is missing or
// cannot be read.
#include "TestSupport.h"

#include "database/Globals.h"
#include "exchange/scribe/ScribeOrder.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "printing/PrintingGlobals.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using startup::Text;
using scribe::ScribeOrder;

// Drives the order window through its real widgets, against a form file in a per-test settings
// folder. The fixture replaces the modal dialog hook, so a print request is accepted at once and
// lands in a numbered PDF. A test puts a form in place (or leaves it out), shows the window and
// waits for its delayed loading; only then can cells be typed into or buttons clicked. Results are
// read from the sheet, the PDFs, the form reopened by a second window, or the scripted message
// boxes.
class ScribeOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports::ResetPrintingGlobals();
        // The trailing slash matters: form() appends the file name directly.
        startup::G().UserSettingsFolder = testsupport::Home() + "settings/";
        QDir().mkpath(startup::G().UserSettingsFolder);
        // Every print goes into the next PDF.
        database::G().RunModal = [this](QDialog& dialog) {
            // Casting to a reference throws for any other kind of dialog, so an unexpected modal
            // window fails the test.
            auto& print = dynamic_cast<QPrintDialog&>(dialog);
            print.done(QDialog::Accepted);
            // Set after done(), so that nothing the dialog applies to its printer on acceptance
            // can replace the PDF output.
            print.printer()->setOutputFormat(QPrinter::PdfFormat);
            // Incremented first: the first print goes to order1.pdf, and the counter then equals
            // the number of the latest file.
            print.printer()->setOutputFileName(pdf(++prints));
        };
    }
    void TearDown() override
    {
        // The hook captures this fixture, which is destroyed after each test.
        database::G().RunModal = nullptr;
        sheet::SetXlsConverterProgram(QString());
    }

    static QString form() { return startup::G().UserSettingsFolder + "SCRIBEOr.xls"; }
    static void installShippedForm()
    {
        // QFile::copy never overwrites, so this fails if a form is already there.
        ASSERT_TRUE(QFile::copy(testsupport::BinaryFolder() + "/SCRIBEOr.xls", form()));
        // The copy takes over the permissions of its source; a read-only one would block the
        // saving.
        QFile::setPermissions(form(), QFile::permissions(form()) | QFile::WriteOwner);
    }
    static QString pdf(int n) { return testsupport::Home() + QString("order%1.pdf").arg(n); }
    // The window, shown as a user opens it, once its timer has loaded the form.
    static void waitLoaded(ScribeOrder& window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.F1Book1->isVisible(); }, 5000));
    }
    // Types `text` into the cell (row, col) as a user does; false when the sheet refused the edit.
    static bool type(ScribeOrder& window, int row, int col, const QString& text)
    {
        window.F1Book1->sheet().setActiveCell(row, col);
        // A locked cell is refused here, before any editor is used, though it has already become
        // the active cell.
        if (!window.F1Book1->beginEdit(true))
            return false;
        window.F1Book1->cellEditor()->setText(text);
        return window.F1Book1->finishEdit();
    }

    int prints = 0;
};

TEST_F(ScribeOrderTest, TheShippedFormOpensProtectedOnItsFirstEntryCell)
{
    installShippedForm();
    ScribeOrder window;
    // isVisible() would be false for any child of a window not yet shown; isVisibleTo() tells that
    // the sheet itself is hidden until loaded.
    EXPECT_FALSE(window.F1Book1->isVisibleTo(&window));
    waitLoaded(window);

    const sheet::Sheet& sheet = window.F1Book1->sheet();
    EXPECT_EQ(window.windowTitle(), Text(5281));
    EXPECT_EQ(window.Command1->text(), Text(285));
    EXPECT_EQ(window.Command2->text(), Text(143));
    EXPECT_EQ(sheet.rowCount(), ScribeOrder::FormRows);
    EXPECT_EQ(sheet.colCount(), ScribeOrder::FormCols);
    EXPECT_EQ(window.F1Book1->Row(), 15);
    EXPECT_EQ(window.F1Book1->Col(), 2);
    EXPECT_TRUE(sheet.isProtected());
    EXPECT_TRUE(sheet.canEdit(15, 2));
    EXPECT_FALSE(sheet.canEdit(15, 1)) << "the labels are locked";
    EXPECT_FALSE(sheet.text(15, 1).isEmpty());
    EXPECT_LT(QFileInfo(form()).size(), 100000) << "start-up drops a larger form";
}

// What is typed is saved by each print and comes back at the next opening; the print is one page.
TEST_F(ScribeOrderTest, EntriesTypedBetweenPrintsAreSavedAndComeBack)
{
    installShippedForm();
    {
        ScribeOrder window;
        waitLoaded(window);
        EXPECT_TRUE(type(window, 15, 2, "Dupont Électricité"));
        EXPECT_FALSE(type(window, 15, 1, "x")) << "a label cannot be typed over";
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        ASSERT_EQ(prints, 1);
        EXPECT_EQ(testsupport::PdfPageCount(pdf(1)), 1);

        // A second entry after a print shows that the sheet still accepts typing then.
        EXPECT_TRUE(type(window, 23, 2, "Groupe scolaire"));
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        EXPECT_EQ(testsupport::PdfPageCount(pdf(2)), 1);
        QTest::mouseClick(window.Command2, Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
    }
    // A new window has to read the form from disk, so both texts must come from the saved file.
    ScribeOrder again;
    waitLoaded(again);
    EXPECT_EQ(again.F1Book1->sheet().text(15, 2), "Dupont Électricité");
    EXPECT_EQ(again.F1Book1->sheet().text(23, 2), "Groupe scolaire");
    EXPECT_TRUE(again.F1Book1->sheet().isProtected());
    EXPECT_TRUE(again.F1Book1->sheet().canEdit(23, 2));
    EXPECT_FALSE(startup::G().SheetCursorMode);
}

TEST_F(ScribeOrderTest, AMissingOrUnreadableFormIsReportedAndTheWindowCloses)
{
    struct Case {
        QByteArray content; // empty: no form
        int reason;
    };
    // The path leads to no program, so the unreadable form cannot be rescued by a converter.
    sheet::SetXlsConverterProgram(testsupport::Home() + "no/converter");
    // The order counts: the first case needs the form absent, and the second leaves its file
    // behind.
    for (const Case& c : {Case{"", 2592}, Case{"not a workbook", 2588}}) {
        SCOPED_TRACE(c.reason);
        if (!c.content.isEmpty())
            testsupport::WriteFile(form(), c.content);
        // Queued before the window is shown, since the box appears while the form is loading.
        testsupport::Ui().expectBox(Text(4121) + " " + form() + " " + Text(c.reason));
        ScribeOrder window;
        window.show();

        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
        EXPECT_EQ(window.result(), QDialog::Rejected);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(prints, 0);
    }
}

} // namespace

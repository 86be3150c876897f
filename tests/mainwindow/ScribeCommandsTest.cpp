// The scribe tools of the main window: the export of an open estimate to the
// scribe program, and the service order form, in any view.
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "exchange/scribe/ScribeOrder.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/ScriptedUi.h"
#include "toolbars/EstimateToolState.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace mainwindowtest;
using startup::Text;

namespace {

class ScribeCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
    }
    // TRSCRIBE.INI naming a script that logs its arguments.
    void installScribeDouble()
    {
        const QString script = testsupport::Home() + "scribe/scribe.sh";
        // "$*" joins the arguments with spaces and >> appends, so every start of the script adds
        // one line to the log.
        testsupport::WriteFile(script, QString("#!/bin/sh\necho \"$*\" >> '%1'\n").arg(log()).toUtf8());
        // The execute bit is added to the permissions the file already has, so that it can be
        // started as a program.
        QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
        testsupport::WriteFile(startup::G().UserSettingsFolder + "TRSCRIBE.INI", (script + "\r\n").toUtf8());
    }
    static QString log() { return testsupport::Home() + "scribe.log"; }
    bool enabled(const char* id) { return frame->SSToolBarsMDITR->tool(id)->enabled(); }
    bool click(const char* id) { return frame->SSToolBarsMDITR->clickTool(id); }
};

// The labels of the leaf tasks, in tree order.
QStringList LeafLabels(const tasks::TaskTree& tree)
{
    QStringList labels;
    // A node without children is a leaf. The trimmed label is what the export must hold, as the
    // test compares the two for equality.
    for (const tasks::TaskNode& node : tree.nodes)
        if (node.childCount == 0)
            labels << node.text.trimmed();
    return labels;
}

TEST_F(ScribeCommands, TheExportToolWritesTheLeafTasksAndStartsTheScribeOnTheChosenConfiguration)
{
    toolbars::UpdateMenusForCurrentView(0);
    EXPECT_FALSE(enabled("ID_Exporterscribe")) << "no estimate is open";
    installScribeDouble();
    // Set before the export, whose amounts must then match the pattern below: "12,50" passes,
    // "12.50" does not.
    startup::G().DecimalSeparator = ","; // the French settings
    const QString path = Archive("Chantier");
    estimatewindow::Poste& window = OpenWindowIn(path, "T");
    EXPECT_FALSE(enabled("ID_Exporterscribe"));
    window.MenuStrip("A");
    toolbars::UpdateMenusForCurrentView(0);
    ASSERT_TRUE(enabled("ID_Exporterscribe"));
    const QString first = testsupport::Home() + "cnf/Lot A.CNF";
    testsupport::WriteFile(first, "x");
    testsupport::Ui().expectOpenFiles({first});

    ASSERT_TRUE(click("ID_Exporterscribe"));

    QFile exported(testsupport::Home() + "jobs/Chantier.TXT");
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // Every line, the last included, ends with CR LF, so the split leaves an empty last piece.
    // That piece and the heading are taken off, which lets line i be compared with leaf i.
    QStringList lines = QString::fromUtf8(exported.readAll()).split("\r\n");
    EXPECT_EQ(lines.takeLast(), "");
    EXPECT_EQ(lines.takeFirst(), Text(4900) + "\t" + Text(5546) + "\t" + Text(5512));
    const QStringList leaves = LeafLabels(window.Tree);
    ASSERT_EQ(lines.size(), leaves.size());
    ASSERT_GT(lines.size(), 1);
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split('\t');
        // Stops the test before fields[0] and fields[1] are read from a line that is too short.
        ASSERT_EQ(fields.size(), 3) << lines[i].toStdString();
        EXPECT_EQ(fields[0], leaves[i]);
        EXPECT_TRUE(QRegularExpression("^-?\\d+,\\d\\d$").match(fields[1]).hasMatch()) << fields[1].toStdString();
    }
    // the script creates its log before it writes the line
    ASSERT_TRUE(QTest::qWaitFor([&] { return testsupport::ReadFile(log()).endsWith('\n'); }, 5000));
    EXPECT_EQ(QString::fromUtf8(testsupport::ReadFile(log())), first + "\n");

    // From the minute view, after its undo point is closed, the same window offers the same file.
    window.MenuStrip("M");
    toolbars::UpdateMenusForCurrentView(0);
    // An empty list answers the dialog with no file. The dialog is still recorded, with the folder
    // and name it proposed from the first export.
    testsupport::Ui().expectOpenFiles({});
    ASSERT_TRUE(click("ID_Exporterscribe"));
    EXPECT_EQ(testsupport::Ui().shownFileDialogs().last().folder, testsupport::Home() + "cnf/");
    EXPECT_EQ(testsupport::Ui().shownFileDialogs().last().fileName, "Lot A.CNF");
}

TEST_F(ScribeCommands, WithoutTheScribeSettingsFileTheExportSaysSo)
{
    // installScribeDouble is not called here, so the test itself writes no TRSCRIBE.INI.
    OpenWindowIn(Archive(), "B");
    testsupport::Ui().expectBox(Text(4152));

    ASSERT_TRUE(click("ID_Exporterscribe"));

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The export takes the estimate's name, as Chantier gave Chantier.TXT; no such file may remain
    // after the message.
    EXPECT_FALSE(QFileInfo::exists(testsupport::Home() + "jobs/Job.TXT"));
}

// With no estimate open: without the form one message and the window closes; with the shipped
// form an entry is typed, printed into a PDF of one page and kept in the saved form.
TEST_F(ScribeCommands, TheOrderFormToolFillsSavesAndPrintsTheForm)
{
    toolbars::UpdateMenusForCurrentView(0);
    ASSERT_TRUE(enabled("ID_Commanderuneprestation"));
    const QString form = startup::G().UserSettingsFolder + "SCRIBEOr.xls";
    const QString pdf = testsupport::Home() + "order.pdf";
    bool shown = false;
    // One hook serves both the order form and the print dialog that its buttons bring up. The
    // print dialog is tested for first because the reference cast below throws on any other dialog
    // type.
    database::G().RunModal = [&](QDialog& dialog) {
        if (auto* print = qobject_cast<QPrintDialog*>(&dialog)) {
            print->done(QDialog::Accepted);
            // Set after the dialog is accepted, so that nothing done on acceptance replaces the
            // PDF format or the file name.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            return;
        }
        auto& order = dynamic_cast<scribe::ScribeOrder&>(dialog);
        shown = true;
        order.show();
        // Without the form file the window has to close by itself; the hook only waits for that
        // and presses nothing.
        if (!QFileInfo::exists(form)) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !order.isVisible(); }, 5000));
            return;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return order.F1Book1->isVisible(); }, 5000));
        QTest::keyClicks(order.F1Book1, "Dupont");
        // Return commits the typed text to its cell before the buttons are clicked.
        QTest::keyClick(order.F1Book1, Qt::Key_Return);
        QTest::mouseClick(order.Command1, Qt::LeftButton);
        QTest::mouseClick(order.Command2, Qt::LeftButton);
    };
    testsupport::Ui().expectBox(Text(4121) + " " + form + " " + Text(2592));
    ASSERT_TRUE(click("ID_Commanderuneprestation"));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    // QFile::copy refuses to overwrite, so this also requires that the first click created no
    // form.
    ASSERT_TRUE(QFile::copy(testsupport::BinaryFolder() + "/SCRIBEOr.xls", form));
    // The copy keeps the permissions of its source; a read-only source would give a form that
    // cannot be saved.
    QFile::setPermissions(form, QFile::permissions(form) | QFile::WriteOwner);
    ASSERT_TRUE(click("ID_Commanderuneprestation"));

    EXPECT_EQ(testsupport::PdfPageCount(pdf), 1);
    // Read afresh from disk, so the entry is found only if the form was really saved.
    sheet::Workbook saved;
    saved.read(form);
    EXPECT_EQ(saved.sheet(1).text(15, 2), "Dupont");
}

} // namespace

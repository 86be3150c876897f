// The cursor of the estimate's document, open in the office suite (started
// headless by the test), placed at the current task or minute line.
#include "WordTestWindow.h"

#include "exchange/word/OfficeBridge.h"
#include "exchange/word/TaskBookmarks.h"
#include "exchange/word/WordAutomation.h"
#include "platform/ui/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>

namespace {

using startup::Text;

const QString Lot1 = "0101000000000000";
const QString Lot2 = "0102000000000000";
const QString Lot3 = "0103000000000000";

// Three headings T1 to T3, each over a table of three rows ("Lot n ligne r").
QString WriteDocument()
{
    word::Docx docx = wordtest::LoadOrFail(wordtest::MasterTemplate());
    std::vector<word::Heading> headings;
    std::vector<word::TaskTable> tables;
    for (int lot = 1; lot <= 3; ++lot) {
        const QString bookmark = QString("T%1").arg(lot);
        headings.push_back({bookmark, QString("Lot %1").arg(lot), 1});
        word::TaskTable table{bookmark, lot < 3 ? QString("T%1").arg(lot + 1) : QString(), 1, {}, {}};
        for (int row = 1; row <= 3; ++row) {
            word::TableRow cells;
            cells.cells[0].text = QString("Lot %1 ligne %2").arg(lot).arg(row);
            table.rows.push_back(cells);
        }
        tables.push_back(table);
    }
    docx.WriteHeadings(headings, false);
    docx.WriteTables(tables);
    const QString path = testsupport::Home() + "Devis-VIRAZEVU.docx";
    QString error;
    EXPECT_TRUE(docx.Save(path, error)) << error.toStdString();
    return path;
}

class OfficeSuite {
public:
    OfficeSuite(const QString& program, const QString& document) : program_(program)
    {
        suite_.start(program,
                     {"-env:UserInstallation=" + QUrl::fromLocalFile(testsupport::Home() + "profile").toString(),
                      "--headless", "--norestore", "--nologo", word::OfficeAcceptArgument(), document});
    }
    ~OfficeSuite()
    {
        Cursor("--quit");
        if (!suite_.waitForFinished(15000)) {
            // The suite itself is a child of the launcher started here.
            const QByteArray children =
                testsupport::ReadFile(QString("/proc/%1/task/%1/children").arg(suite_.processId()));
            for (const QByteArray& child : children.split(' '))
                if (child.toInt() > 0)
                    ::kill(child.toInt(), SIGKILL);
            suite_.kill();
            suite_.waitForFinished();
        }
    }
    // Where the cursor of `document` is, as OfficeCursor.py tells it.
    QString Cursor(const QString& document)
    {
        QProcess check;
        check.start(word::BridgePython(program_), {OFFICE_CURSOR_SCRIPT, word::OfficePipeName(), document});
        check.waitForFinished(30000);
        return QString::fromUtf8(check.readAllStandardOutput()).trimmed();
    }

private:
    QString program_;
    QProcess suite_;
};

// Why a test is skipped where the suite is not installed.
constexpr char NoSuite[] = "the office suite is not installed (Debian packages libreoffice-writer-nogui, python3-uno)";

TEST(CursorPlacement, TheCurrentTaskOrMinuteLineIsSelectedInTheOpenDocument)
{
    const QString program = QStandardPaths::findExecutable("soffice");
    if (program.isEmpty())
        GTEST_SKIP() << NoSuite;
    wordtest::UseWordProcessor(program);
    wordtest::WordTestWindow w({{Lot1, "Lot 1"}, {Lot2, "Lot 2"}, {Lot3, "Lot 3"}});
    for (const QString& key : {Lot1, Lot2, Lot3})
        word::SetTaskWordBookmark(w, key, "T" + key.mid(3, 1));
    // Lot 1's second line is a group's line, not in the table with G.
    w.AddLine(Lot1, 1, "Câble");
    w.AddLine(Lot1, 2, "Goulotte", {}, {}, "  G       ");
    w.AddLine(Lot1, 3, "Prise");
    for (int line = 1; line <= 3; ++line)
        w.AddLine(Lot3, line, "Ligne");
    // The bordereau's rows 5 to 7 are lot 2's (task-sheet row 5).
    // Row 3 of the task sheet is the estimate's own.
    w.book.sheet(1).setText(3, 10, "0000000000000000");
    w.book.insertSheets(2, 1);
    w.book.sheet(2).setNumber(5, 12, 5);
    const QString document = WriteDocument();
    w.state.TheWordDocLinked = document;
    OfficeSuite suite(program, document);

    struct Case {
        const char* view;
        const char* letters;
        int activeRow; // of the task sheet (A), the bordereau (B) or the minute (M)
        QString openTask;
        QString cursor;
    };
    const Case cases[] = {
        {"A", "TS", 6, {}, "T3"},
        {"B", "TS", 7, {}, "T2"},
        {"M", "TS", 3, Lot1, "T1"},
        // Line 3 is the table's second row: line 2 is a group's.
        {"M", "TG", 3, Lot1, "Table1.A2"},
        // The last task's line: in the last table of the document.
        {"M", "TX", 3, Lot3, "Table3.A3"},
        // Without T, or on a row without a task, the cursor stays.
        {"A", "S", 4, {}, "Table3.A3"},
        {"A", "TS", 9, {}, "Table3.A3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + c.letters + " " + std::to_string(c.activeRow));
        w.base.TheWhereAmIString = c.view;
        w.state.TheParmsStringWord = c.letters;
        w.openTask = c.openTask;
        w.book.sheet(1).setActiveCell(c.view == QString("A") ? c.activeRow : 4, 1);
        w.book.sheet(2).setActiveCell(c.view == QString("B") ? c.activeRow : 3, 1);
        w.minuteBook.current().setNumber(c.activeRow, 3, c.activeRow);
        w.minuteBook.current().setActiveCell(c.activeRow, 1);
        word::SelectCurrentTaskInWordDocument(w);
        EXPECT_EQ(suite.Cursor(document).toStdString(), c.cursor.toStdString());
    }
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST(CursorPlacement, ASuiteThatDoesNotAnswerIsToldAbout)
{
    // The script runs with the suite's bridge, which comes with the suite.
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        GTEST_SKIP() << NoSuite;
    wordtest::UseWordProcessor(wordtest::InstallOfficeDouble());
    testsupport::Ui().expectBox(Text(8744));
    word::PlaceCursorInOfficeDocument(testsupport::Home() + "Devis-VIRAZEVU.docx", {"T1", 0, {}}, 1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST(CursorPlacement, AMissingSuiteIsToldAbout)
{
    wordtest::UseWordProcessor(testsupport::Home() + "absent/soffice");
    testsupport::Ui().expectBox(Text(8742));
    word::PlaceCursorInOfficeDocument(testsupport::Home() + "Devis-VIRAZEVU.docx", {"T1", 0, {}}, 1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace

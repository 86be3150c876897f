// The minute's workbook rows import: the tool asks for the file, the rows
// window maps its columns to minute fields, the chosen rows become lines.
#include "EstimateFilesFixture.h"

#include "database/ArticleDatabase.h"
#include "database/Globals.h"
#include "database/GroupDatabase.h"
#include "exchange/excel/RowsImportWindow.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/MinuteFieldDictionary.h"
#include "transfer/BasePrefixes.h"
#include "transfer/Globals.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <vector>

using namespace mainwindowtest;

namespace {

// Drives the import through its toolbar command and judges it by the Minute table of the open
// estimate. A test opens the estimate on a known minute, writes a source file into the home
// folder, queues the answers for the dialogs to come and then clicks the tool. The import runs
// inside that click, so answers and hooks must be in place before it and the table can be read
// straight after it. Options, the modal hook, the prefix table and the window factory are shared
// with the program, so tests that change them also check or restore them.
constexpr qint16 SingleBaseBit = 0x20;

struct ImportedLine {
    QString description;
    double quantity;
    QString reference;
    QString freeField;

    // Compares quantity exactly. That holds for the values used here (0, 2.5, 3, 4, 12.5), which a
    // double stores without rounding; a value such as 0.1 computed along the way could differ.
    bool operator==(const ImportedLine&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ImportedLine. A failed comparison then prints the fields instead of raw bytes.
void PrintTo(const ImportedLine& l, std::ostream* os)
{
    *os << "[" << l.description.toStdString() << "] " << l.quantity << " [" << l.reference.toStdString() << "] ["
        << l.freeField.toStdString() << "]";
}

// The tests call openMinute() first: it fills key, which lines() uses to pick the minute it reads.
class RowsImport : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
        startup::BuildMinuteFieldTable(); // as the program's start does
    }
    void TearDown() override
    {
        // The hook is global and would outlive the test that set it, answering dialogs of the next
        // one.
        database::G().RunModal = nullptr;
        EstimateFilesTest::TearDown();
    }
    // The sample in view M, its first minute holding "L1" and "L2", line 2 active.
    estimatewindow::Poste& openMinute()
    {
        estimatewindow::Poste& window = OpenWindow(Archive());
        key = EmptyFirstMinute(window.WPRObject);
        // Written straight into the table before view M is shown, so that the search below finds
        // both lines on the minute sheet.
        window.WPRObject.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, 1, 'L1'), "
                                 "(?, 2, 'L2')",
                                 {key, key});
        window.MenuStrip("M");
        sheet::Sheet& s = window.MinuteView().MinuteBook().sheet(1);
        for (int row = 1; row <= s.rowCount(); ++row)
            if (s.text(row, 2) == key && s.number(row, 3) == 2)
                s.setSelection(sheet::Range::cell(row, 5));
        return window;
    }
    // Returns the minute's lines in order, leaving out rows numbered 0 or below. FreeField is
    // trimmed, so a comparison tells which mark is set but not its position in the field.
    std::vector<ImportedLine> lines(const dao::Database& db) const
    {
        std::vector<ImportedLine> found;
        dao::Recordset r = db.OpenRecordset("SELECT Description, Quantity, Reference, FreeField FROM Minute "
                                            "WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber",
                                            {key}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found.push_back({r(0).Value().toString(), r(1).Value().toDouble(), r(2).Value().toString(),
                             r(3).Value().toString().trimmed()});
        return found;
    }
    // A workbook of these rows (row 1 first) at `name` in the home folder.
    static QString workbook(const QString& name, const std::vector<QStringList>& rows)
    {
        sheet::Workbook book;
        // Rows and columns count from 0 in the lists and from 1 on the sheet: rows[0][1] goes to
        // row 1, column 2.
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                book.sheet(1).setEntry(int(r) + 1, c + 1, rows[r][c]);
        const QString path = testsupport::Home() + name;
        sheet::WriteXlsx(book, path);
        return path;
    }
    // Returns once the import is over, the rows window included. Whatever has to act on that
    // window must be scheduled beforehand, as whenWindowShows() does.
    bool click() { return frame->SSToolBarsMDITR->clickTool("ID_InsertXLArticles"); }
    // Runs `act` on the rows window once its sheet shows.
    static void whenWindowShows(const std::function<void(excel::GetXLArticles&)>& act)
    {
        // The caller is blocked in click() while the window is open, so the work is done from a
        // timer that the window's own event loop serves. The timer has no parent and disposes of
        // itself after its one use.
        auto* poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* window = dynamic_cast<excel::GetXLArticles*>(w);
                // The window can be among the top-level widgets before it is ready, so a tick that
                // finds the sheet hidden or Command2 disabled leaves the work to a later one.
                if (window && window->F1Book1->isVisible() && window->Command2->isEnabled()) {
                    // Stopped before act runs, because act may process events and another tick
                    // would then run it a second time. The deletion is deferred since this code is
                    // called from the timer's own signal.
                    poll->stop();
                    poll->deleteLater();
                    act(*window);
                    // Ends the walk over the widgets, as act may have closed some of them.
                    return;
                }
            }
        });
        poll->start();
    }

    // Key of the task whose minute openMinute() emptied and refilled; empty until then.
    QString key;
};

// The first row carries the program's own field texts, so the import goes through without anyone
// touching the window, and that row itself becomes no line.
TEST_F(RowsImport, ABracketHeadedWorkbookImportsAtOnceIntoTheMappedFields)
{
    estimatewindow::Poste& window = openMinute();
    window.Options.EnvirWord = SingleBaseBit;
    // Cleared after the preparation, so that finding it set later is the work of the import.
    window.NeedToSave = false;
    sheet::Workbook book;
    sheet::Sheet& s = book.sheet(1);
    // Column 1 feeds the reference, column 3 the description and column 4 the quantity. Column 2
    // has no heading, so its "ignored" must turn up nowhere, and the leading spaces in the third
    // heading must not hinder its recognition.
    const QStringList headings{startup::Text(705), QString(), "  " + startup::Text(654), startup::Text(700)};
    for (int c = 0; c < headings.size(); ++c)
        s.setText(1, c + 1, headings[c]);
    s.setText(2, 1, "R-1");
    s.setText(2, 2, "ignored");
    // The double quotes are expected back as apostrophes: Câble '3G2,5'.
    s.setText(2, 3, "Câble \"3G2,5\"");
    s.setNumber(2, 4, 12.5);
    s.setText(3, 1, "R-2");
    s.setText(3, 3, "Gaine");
    // A quantity typed as text with a decimal comma, unlike the true number in the row above; it
    // must arrive as 2.5.
    s.setText(3, 4, "2,5");
    // Bold type on the description cell is expected back as an X in FreeField, while the plain row
    // above gets none.
    s.modifyFormat(sheet::Range::cell(3, 3), [](sheet::CellFormat& f) { f.font.bold = true; });
    const QString file = testsupport::Home() + "rows.xlsx";
    sheet::WriteXlsx(book, file);
    testsupport::Ui().expectOpenFiles({file});

    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_InsertXLArticles")->enabled());
    ASSERT_TRUE(click());

    // An empty queue proves that each dialog announced beforehand was really shown.
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join("; ").toStdString();
    EXPECT_EQ(lines(window.WPRObject), (std::vector<ImportedLine>{{"L1", 0, "", ""},
                                                                  {"Câble '3G2,5'", 12.5, "R-1", ""},
                                                                  {"Gaine", 2.5, "R-2", "X"},
                                                                  {"L2", 0, "", ""}}));
    EXPECT_EQ(lines(window.WPRObject)[2].freeField, "X"); // bold: position 6
    EXPECT_TRUE(window.NeedToSave);
    EXPECT_EQ(window.Options.EnvirWord, SingleBaseBit);
    EXPECT_FALSE(excel::ExcelImportWindowOpen());
    EXPECT_FALSE(startup::G().OperationRunning);

    // The next import starts on the file imported last; Cancel changes nothing.
    testsupport::Ui().expectOpenFiles({});
    ASSERT_TRUE(click());
    const ui::FileDialogRequest last = testsupport::Ui().shownFileDialogs().back();
    // The request's folder ends with its separator, so the two parts join into the full path.
    EXPECT_EQ(last.folder + last.fileName, file);
    EXPECT_EQ(lines(window.WPRObject).size(), 4U);
}

TEST_F(RowsImport, ASemicolonFileReadsThroughItsTabCopy)
{
    estimatewindow::Poste& window = openMinute();
    const QString file = testsupport::Home() + "rows.csv";
    // Description first, quantity second, in UTF-8 with CRLF line ends. The É of the last row
    // shows whether the accents survive the conversion, and the 3 and 4 must become numbers.
    testsupport::WriteFile(file, (startup::Text(654) + ";" + startup::Text(700) + "\r\nVis;3\r\nÉcrou;4\r\n").toUtf8());
    testsupport::Ui().expectOpenFiles({file});

    ASSERT_TRUE(click());

    EXPECT_EQ(lines(window.WPRObject), (std::vector<ImportedLine>{{"L1", 0, "", ""},
                                                                  {"Vis", 3, "", ""},
                                                                  {"Écrou", 4, "", ""},
                                                                  {"L2", 0, "", ""}}));
}

// Without known headings the window waits for the user: the field list moves a label to
// the active column, the single-base option stays off while the window is open, and a
// close leaves the minute and restores the option.
TEST_F(RowsImport, TheFieldListMovesALabelAndAClosedWindowRestoresTheOption)
{
    estimatewindow::Poste& window = openMinute();
    window.Options.EnvirWord = SingleBaseBit;
    const QString file = workbook("plain.xlsx", {{"Réf", "Texte"}, {"A1", "Vis"}});
    testsupport::Ui().expectOpenFiles({file});
    // Neither 0 nor the option bit, so the check below fails if the window's callback did not run.
    qint16 optionWhileOpen = -1;
    QStringList mapping;
    // Captures locals by reference, which works because the callback runs inside click(), before
    // this function goes on.
    whenWindowShows([&](excel::GetXLArticles& rows) {
        optionWhileOpen = window.Options.EnvirWord;
        sheet::Sheet& s = rows.F1Book1->sheet();
        // Column 2 is made active because the chosen label goes to the active column.
        s.setSelection(sheet::Range::cell(1, 2));
        // Has to be set before Command3_Click(), which opens the field list as a modal dialog; the
        // hook stands in for the user there.
        database::G().RunModal = [](QDialog& dialog) {
            auto& list = dynamic_cast<excel::FieldsList&>(dialog);
            list.List1->setCurrentRow(0); // the description, column 1 by default
            list.Command1_Click();
        };
        rows.Command3_Click();
        // Read while the window is still open, since the click on Command2 closes it.
        mapping = {s.text(1, 1), s.text(1, 2)};
        // Saves a picture only when the environment variable names a file for it; the checks don't
        // depend on it.
        if (qEnvironmentVariableIsSet("ROWS_IMPORT_SHOT"))
            rows.grab().save(qEnvironmentVariable("ROWS_IMPORT_SHOT"));
        rows.Command2->click();
    });

    ASSERT_TRUE(click());

    EXPECT_EQ(optionWhileOpen, 0);
    // The label has left column 1 and stands over column 2: it was moved, not copied.
    EXPECT_EQ(mapping, (QStringList{QString(), startup::Text(654)}));
    EXPECT_EQ(window.Options.EnvirWord, SingleBaseBit);
    EXPECT_EQ(lines(window.WPRObject).size(), 2U);
}

// Does for any task what lines() does for the fixture's key, with descriptions alone. A task
// without lines gives an empty vector, which TwoTasks() uses as its test.
std::vector<QString> TaskDescriptions(const dao::Database& db, const QString& task)
{
    std::vector<QString> found;
    dao::Recordset r = db.OpenRecordset("SELECT Description FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 "
                                        "ORDER BY LineNumber",
                                        {task}, dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext())
        found.push_back(r(0).Value().toString());
    return found;
}

// Two tasks with minute lines, in screen order: key and label.
std::vector<std::pair<QString, QString>> TwoTasks(const dao::Database& db)
{
    std::vector<std::pair<QString, QString>> tasks;
    dao::Recordset r = db.OpenRecordset("SELECT WPRIndex, WPRLabel, WPRBordText02 FROM WordProc ORDER BY WPRPosOnScreen, WPRIndex",
                                        {}, dao::dbOpenSnapshot);
    // Stops at two tasks and may return fewer, so callers check the size before they index the
    // result.
    for (; !r.EOF_() && tasks.size() < 2; r.MoveNext()) {
        const QString key = r(0).Value().toString();
        const bool linked = r(2).Value().toString() == "LINKED";
        // Tasks marked LINKED and tasks without lines are passed over. Callers rely on the second
        // condition: they compute end() - 1 on the task's descriptions, which needs at least one
        // line.
        if (!linked && !TaskDescriptions(db, key).empty())
            tasks.emplace_back(key, r(1).Value().toString().trimmed());
    }
    return tasks;
}


// Rows labelled A, A, none, B: A's block takes three lines, the unlabelled row is skipped
// on the user's Yes and leaves its line empty, B's row goes into B's minute.
TEST_F(RowsImport, ATaskColumnSpreadsTheRowsOverTheTasksItNames)
{
    estimatewindow::Poste& window = openMinute();
    const auto tasks = TwoTasks(window.WPRObject);
    ASSERT_EQ(tasks.size(), 2U);
    const auto& [a, labelA] = tasks[0];
    const auto& [b, labelB] = tasks[1];
    // Both minutes are read before the click, as the expected lists are built from what they held
    // then.
    const std::vector<QString> beforeA = TaskDescriptions(window.WPRObject, a);
    const std::vector<QString> beforeB = TaskDescriptions(window.WPRObject, b);
    // The heading in column 1 marks the task column. A's label comes once in lower case and once
    // as stored, and both rows must reach A, so the match ignores case.
    const QString file = workbook("tasks.xlsx", {{startup::Text(8172), startup::Text(654)},
                                                 {labelA.toLower(), "a1"},
                                                 {labelA, "a2"},
                                                 {"", "none"},
                                                 {labelB, "b1"}});
    testsupport::Ui().expectOpenFiles({file});
    testsupport::Ui().expectBox(startup::Text(8174), ui::vbYes);

    ASSERT_TRUE(click());

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join("; ").toStdString();
    std::vector<QString> expectedA = beforeA;
    // The block goes in ahead of the task's last line. If A held x and y, it now holds x, a1, a2,
    // an empty line and y; the empty one is the place of the skipped row, which follows A's rows.
    expectedA.insert(expectedA.end() - 1, {"a1", "a2", ""});
    std::vector<QString> expectedB = beforeB;
    expectedB.insert(expectedB.end() - 1, "b1");
    EXPECT_EQ(TaskDescriptions(window.WPRObject, a), expectedA);
    EXPECT_EQ(TaskDescriptions(window.WPRObject, b), expectedB);
}

// Two imported rows naming a group by a group base's prefix and the look-up
// marker become that group each; the group window the look-up opened closes
// when the import ends.
TEST_F(RowsImport, RowsNamingAGroupBecomeItAndTheGroupWindowClosesAtTheEnd)
{
    estimatewindow::Poste& window = openMinute();
    // Directory 1 an article base, directory 2 a group base whose group S1 holds one of its articles.
    for (int d = 1; d <= 2; ++d) {
        // File names are appended directly to these entries, so each must end with a slash.
        startup::G().DatabaseDirectories[std::size_t(d)] = testsupport::Home() + QString("Bases/%1/").arg(d);
        QDir().mkpath(startup::G().DatabaseDirectories[std::size_t(d)]);
    }
    const QString articles = startup::G().DatabaseDirectories[1];
    // A result that tests as false means the base was created.
    ASSERT_FALSE(database::CreateArticleDatabase(articles, "Base.TRB", {}));
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(articles + "Base.TRB");
    base.Execute("INSERT INTO Articles (Description, Reference, HardPrice, Unit) VALUES ('Cable', 'C1', 2.5, 'M')");
    base.Close();
    const QString bases = startup::G().DatabaseDirectories[2];
    ASSERT_FALSE(database::CreateGroupDatabase(bases, "Groupes.GRP", true, false));
    base = dao::DBEngine::DefaultWorkspace().OpenDatabase(bases + "Groupes.GRP");
    base.Execute("INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference, GroupUnit) "
                 "VALUES ('Saignee', 1, 'S1', 'ML')");
    // ArticlePath 1 and Base.TRB lead back to the article base in directory 1, and C1 is the
    // reference given to its article above.
    base.Execute("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, ArticleReference, ArticleQuantity, "
                 "ArticlePath, ArticleDatabase, AuxGroupIndex) VALUES (1, 'Cable', 'C1', 2, 1, 'Base.TRB', 1)");
    base.Close();
    // Ties the prefix GRP to the base Groupes.GRP in directory 2, written as the two-digit
    // directory number, a dash and the file name.
    transfer::G().BasePrefixTable = {{"GRP", "02 - Groupes.GRP"}, {}};
    const QString marker = startup::Text(8175);
    // "GRPS1" reads as prefix GRP, which selects the group base, followed by the group reference
    // S1. The marker after it asks for the look-up.
    const QString file = workbook("groups.xlsx", {{startup::Text(654)}, {"GRPS1 " + marker}, {"GRPS1 " + marker}});
    testsupport::Ui().expectOpenFiles({file});
    // The windows the look-ups open.
    std::vector<QPointer<QWidget>> opened;
    const auto create = transfer::G().CreateGroupWindow;
    ASSERT_TRUE(create);
    // Wraps the real factory and notes each window it makes. A QPointer turns null when its window
    // is deleted, so the entry can still be tested after the import.
    transfer::G().CreateGroupWindow = [&](QWidget* owner) { return opened.emplace_back(create(owner)).data(); };

    ASSERT_TRUE(click());
    // Put back right after the click, because the wrapper refers to the local list and must not be
    // called once this test has ended.
    transfer::G().CreateGroupWindow = create;

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join("; ").toStdString();
    std::vector<QString> descriptions;
    for (const ImportedLine& line : lines(window.WPRObject))
        descriptions.push_back(line.description);
    // Each row gives the group's own line followed by its one article, so two rows add four lines
    // between L1 and L2.
    EXPECT_EQ(descriptions, (std::vector<QString>{"L1", "Saignee", "Cable", "Saignee", "Cable", "L2"}));
    // Two look-ups but one window: the second reuses the window of the first.
    ASSERT_EQ(opened.size(), 1U);
    // Lets a close still waiting in the event queue take effect before visibility is tested. A
    // window that is gone counts as closed too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened.front() && opened.front()->isVisible());
    // The table is global, so it is left with a single default row for the tests that follow.
    transfer::G().BasePrefixTable = {transfer::BasePrefixRow{}};
}

// A task whose minute cannot take its block stops the run before writing it, and what
// the run wrote into the tasks before is taken back: the estimate is as it was.
TEST_F(RowsImport, ARunThatFailsLeavesTheMinutesAsTheyWere)
{
    estimatewindow::Poste& window = openMinute();
    const auto tasks = TwoTasks(window.WPRObject);
    ASSERT_EQ(tasks.size(), 2U);
    const auto& [a, labelA] = tasks[0];
    const auto& [b, labelB] = tasks[1];
    // Leaves too little room for B's block of two: placed ahead of this line, it would push 9998
    // to 10000. The line is added before the descriptions are read, so it belongs to the expected
    // state.
    window.WPRObject.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description) VALUES (?, 9998, 'full')", {b});
    const std::vector<QString> beforeA = TaskDescriptions(window.WPRObject, a);
    const std::vector<QString> beforeB = TaskDescriptions(window.WPRObject, b);
    // A's row has to come before B's, so that A's minute is already written when B's is refused
    // and there is something to take back.
    const QString file = workbook("full.xlsx", {{startup::Text(8172), startup::Text(654)},
                                                {labelA, "a1"},
                                                {labelB, "b1"},
                                                {labelB, "b2"}});
    testsupport::Ui().expectOpenFiles({file});
    testsupport::Ui().expectBox(startup::Text(6851));

    ASSERT_TRUE(click());

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << testsupport::Ui().pending().join("; ").toStdString();
    EXPECT_EQ(TaskDescriptions(window.WPRObject, a), beforeA);
    EXPECT_EQ(TaskDescriptions(window.WPRObject, b), beforeB);
}

TEST_F(RowsImport, AnUnreadableFileGivesAFrenchMessageAndChangesNothing)
{
    estimatewindow::Poste& window = openMinute();
    const QString file = testsupport::Home() + "broken.xlsx";
    // Plain text under an .xlsx name: the file exists and can be chosen, but fails when its
    // content is read.
    testsupport::WriteFile(file, "not a workbook");
    testsupport::Ui().expectOpenFiles({file});
    testsupport::Ui().expectBox(startup::Text(3458));

    ASSERT_TRUE(click());

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // No word of the unpacking library; the file's own path may hold anything.
    const QString prompt = testsupport::Ui().shownBoxes().back().prompt;
    // The path is removed from a copy, as remove() changes the string it is called on and the full
    // prompt is still wanted for the failure message.
    EXPECT_FALSE(QString(prompt).remove(file).contains("zip", Qt::CaseInsensitive)) << prompt.toStdString();
    // Only L1 and L2 are left, so nothing was written before the file was refused.
    EXPECT_EQ(lines(window.WPRObject).size(), 2U);
}

} // namespace

// The minute's Data tools that write lines out to the bases, run from the
// toolbar on an estimate opened by the main window, with real bases on disk.
#include "EstimateFilesFixture.h"

#include "articles/ListArtMatrix.h"
#include "attachments/LineAttachments.h"
#include "database/ArticleDatabase.h"
#include "database/BufferDatabase.h"
#include "database/DirectoryFiles.h"
#include "database/GetDataF.h"
#include "database/GroupDatabase.h"
#include "estimate/minute/FixPVInMin.h"
#include "estimatewindow/BaseWindowsRefresh.h"
#include "groups/ListGroupMatrix.h"
#include "mainwindow/CommandDispatcher.h"
#include "platform/ui/ScriptedUi.h"
#include "transfer/ArticleWorkbook.h"
#include "transfer/Globals.h"
#include "transfer/NewGroup.h"
#include "transfer/OpenDatabaseWindow.h"
#include "transfer/OverWriteArticles.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <map>
#include <tuple>

using namespace mainwindowtest;

namespace {

using startup::Text;

// One row of an article base, compared field by field. Prices are compared exactly, which works
// because the tests use values such as 4.5 that a double holds without rounding. GoogleTest finds
// PrintTo by its argument type and uses it to print readable rows when a comparison fails.
struct Article {
    QString description;
    QString reference;
    double price = 0;
    bool operator==(const Article&) const = default;
    friend void PrintTo(const Article& a, std::ostream* out)
    {
        *out << a.description.toStdString() << "/" << a.reference.toStdString() << "/" << a.price;
    }
};

// Every test starts with Maison.trb in directory 1, holding the single article Prise/P1 at 9, and
// with an empty directory 2. A test opens an estimate with known lines, selects some, sets up the
// answers to the dialogs, runs one tool and then reads the bases and the Minute table again to see
// what was written.
class MinuteDataCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        database::G().BufferDatabase = database::OpenBufferDatabase();
        startup::Globals& g = startup::G();
        g.MenusReady = true;
        for (int d : {1, 2}) {
            // The trailing slash matters, because paths are built by plain concatenation of
            // directory and file name. The index is also the directory number that a line's source
            // begins with, as in "01 - Maison.trb".
            g.DatabaseDirectories[std::size_t(d)] = testsupport::Home() + QStringLiteral("Bases%1/").arg(d);
            QDir().mkpath(g.DatabaseDirectories[std::size_t(d)]);
        }
        // A true result counts as failure here and ends the setup before the insert below.
        ASSERT_FALSE(database::CreateArticleDatabase(g.DatabaseDirectories[1], "Maison.trb", {}));
        base().Execute("INSERT INTO Articles (Description, Reference, HardPrice, Unit) VALUES ('Prise', 'P1', 9, 'U')");
    }
    // The forced-price fix's third choice, taken from the task view with every question answered Yes.
    bool transposeLowestTasks(estimatewindow::Poste& w)
    {
        w.MenuStrip("A");
        toolbars::UpdateMenusForCurrentView(0);
        // Option1 is indexed from zero, so [2] is the third choice. The hook is global and stays
        // installed after this method returns.
        database::G().RunModal = [](QDialog& dialog) {
            auto& fix = dynamic_cast<minute::FixPVInMin&>(dialog);
            fix.Option1[2]->click();
            fix.Command1->click();
        };
        // All three answers are queued before the click, since the command asks its questions
        // while clickTool is still running.
        testsupport::Ui().expectBox(Text(7998), ui::vbYes); // no quantity-per-unit column
        testsupport::Ui().expectBox(Text(7995), ui::vbYes);
        testsupport::Ui().expectBox(Text(8006), ui::vbYes);
        return frame->SSToolBarsMDITR->clickTool("ID_FixInMin");
    }
    static dao::Database base(int directory = 1, const QString& file = "Maison.trb")
    {
        // Each call opens its own handle on the file, so a test reads what is stored in the base
        // and not what a window shows.
        return dao::DBEngine::DefaultWorkspace().OpenDatabase(startup::G().DatabaseDirectories[std::size_t(directory)] +
                                                              file);
    }
    static std::vector<Article> articles(int directory = 1, const QString& file = "Maison.trb")
    {
        std::vector<Article> found;
        // Sorting by reference makes the result independent of the order of insertion. An article
        // with an empty reference comes first, so {"Gaine", ""} is listed before {"Prise", "P1"}.
        dao::Recordset r =
            base(directory, file)
                .OpenRecordset("SELECT Description, Reference, HardPrice FROM Articles ORDER BY Reference", {},
                               dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found.push_back({r(0).Value().toString(), r(1).Value().toString(), r(2).Value().toDouble()});
        return found;
    }
    // Opens an estimate whose first minute holds `lines` (description, reference, price, source) in view M.
    // `prepare` changes the estimate before its minute is shown.
    estimatewindow::Poste&
    openWithLines(const std::vector<std::array<QString, 4>>& lines, QString& key,
                  const std::function<void(estimatewindow::Poste&, const QString&)>& prepare = {})
    {
        estimatewindow::Poste& w = OpenWindow(Archive("Data"));
        // The key goes back to the caller through the reference parameter, because the other
        // helpers find the lines by task key and line number.
        key = EmptyFirstMinute(w.WPRObject);
        int number = 0;
        for (const auto& [description, reference, price, source] : lines)
            w.WPRObject.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Reference, PricePerUnit, "
                                "Unit, DatabaseSource) VALUES (?, ?, ?, ?, ?, 'U', ?)",
                                {key, ++number, description, reference, price.toDouble(), source});
        // Runs after the inserts, so it can update the new lines, and before the view changes, so
        // the minute is first displayed with its changes.
        if (prepare)
            prepare(w, key);
        // Going through view A and then to M makes the minute view appear after the records are in
        // place. The menus are updated last, for the view that is then current.
        w.MenuStrip("A");
        w.MenuStrip("M");
        toolbars::UpdateMenusForCurrentView(0);
        return w;
    }
    // Kinds shown as columns: lines 1 and 2 (two cables) one run over supply kinds 2 and 5,
    // line 3 (a sheath) a run of its own.
    estimatewindow::Poste& openWithKindRun(QString& key)
    {
        return openWithLines({{"Câble", "C1", "4", ""}, {"Câble", "C1", "6", ""}, {"Gaine", "G1", "2", ""}}, key,
                             [](estimatewindow::Poste& w, const QString& key) {
                                 w.WPRObject.Execute(
                                     "UPDATE Minute SET Quantity = 1, SupplyKind = 2, EncodingFreeNumField = 1, "
                                     "LocalDouble = 5 WHERE TaskIndex = ? AND LineNumber > 0",
                                     {key});
                                 w.WPRObject.Execute("UPDATE Minute SET SupplyKind = 5, EncodingFreeNumField = 2 "
                                                     "WHERE TaskIndex = ? AND LineNumber = 2",
                                                     {key});
                                 // The kinds shown as columns are kept per estimate, under the
                                 // window's QuotationID. They have to be set before the minute is
                                 // displayed, which is why this is done inside `prepare`.
                                 startup::G().Estimates.KindColumnSettings[std::size_t(w.QuotationID)][0] = {2, 5};
                             });
    }
    static void selectLines(estimatewindow::Poste& w, const QString& key, int first, int last)
    {
        // `first` and `last` are line numbers, both included, and rowOf turns them into sheet
        // rows. The range spans every column, so whole rows are selected.
        sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        s.setActiveCell(rowOf(w, key, first), 5);
        s.setSelection(sheet::Range{rowOf(w, key, first), 1, rowOf(w, key, last), sheet::MaxCols});
    }
    // The text field `field` of the task's lines, in line order.
    static QStringList lineTexts(estimatewindow::Poste& w, const QString& key, const QString& field)
    {
        QStringList found;
        // The field name is joined into the SQL because a column name cannot be bound, while the
        // key is passed as a parameter. Ordering by LineNumber lets callers compare the list by
        // position.
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT " + field + " FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber", {key},
            dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found << r(0).Value().toString();
        return found;
    }
    static QStringList sources(estimatewindow::Poste& w, const QString& key)
    {
        return lineTexts(w, key, "DatabaseSource");
    }
    // The chooser answers the base `file` of directory `directory`; the overwrite question `answer`.
    static void scriptDialogs(int directory, const QString& file, transfer::OverwriteAnswer answer)
    {
        // Everything is captured by value because the hook is kept in a global and called long
        // after this method has returned. A dialog of another type gets no answer from it.
        database::G().RunModal = [=](QDialog& dialog) {
            if (dynamic_cast<database::GetDataF*>(&dialog)) {
                startup::Globals& g = startup::G();
                // The chooser hands its result over through globals: the file name, its folder and
                // the directory number as text. They must be filled before accept, after which the
                // command goes on and reads them.
                g.DialogReply = file;
                g.DialogParam1 = g.DatabaseDirectories[std::size_t(directory)];
                g.DialogParam2 = database::TwoDigits(directory);
                dialog.accept();
            } else if (auto* overwrite = dynamic_cast<transfer::OverWriteArticles*>(&dialog)) {
                // The value of the enum doubles as the index of the button to press.
                overwrite->Command[std::size_t(answer)]->click();
            } else if (auto* group = dynamic_cast<transfer::NewGroup*>(&dialog)) {
                // The list of groups is loaded before the name is typed and confirmed. The group
                // test later looks for the name "Tableau" in the base.
                group->ListGroups();
                group->Text1->setText("Tableau");
                group->Command1->click();
            }
        };
    }
};

// Two lines recorded into the chosen base: the existing article is replaced after
// the overwrite question, the new one appended, both lines marked with the base.
TEST_F(MinuteDataCommands, RecordedLinesReplaceAndAddArticlesAndAreMarked)
{
    const QString path = startup::G().DatabaseDirectories[1] + "Maison.trb";
    ASSERT_TRUE(transfer::OpenArticleWindowOn(path, 1, nullptr));
    // A QPointer turns null if the window is destroyed, so the assertion below can tell that the
    // window is really there.
    QPointer<articles::ListArtMatrix> articleWindow =
        qobject_cast<articles::ListArtMatrix*>(transfer::ArticleWindowShowing(path));
    ASSERT_TRUE(articleWindow);
    // Searches the rows on display, counted from 1, for a reference in column 3. It reads the
    // sheet and not the base, which is what makes it fit to prove a refresh.
    const auto shows = [&](const QString& reference) {
        const sheet::Sheet& rows = articleWindow->F1BookART->sheet();
        for (int row = 1; row <= rows.rowCount(); ++row)
            if (rows.text(row, 3) == reference)
                return true;
        return false;
    };
    // The rows may arrive through the event loop, so up to 5 seconds are allowed. T1 must not be
    // there yet, otherwise finding it after the recording would prove nothing about the refresh.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows("P1"); }, 5000)) << "the window shows its base";
    ASSERT_FALSE(shows("T1"));
    QString key;
    estimatewindow::Poste& w = openWithLines({{"Prise", "P1", "12", ""}, {"Tube", "T1", "4.5", ""}}, key);
    selectLines(w, key, 1, 2);
    w.NeedToSave = false;
    scriptDialogs(1, "Maison.trb", transfer::OverwriteAnswer::Overwrite);

    // Availability is checked on its own, since the next line calls the toolbar's handler
    // directly.
    ASSERT_TRUE(mainwindow::CommandAvailable("ID_Enregistrerarticle(s)senbase"));
    frame->SSToolBarsMDITR_ToolClick("ID_Enregistrerarticle(s)senbase");

    // P1 was found and goes from 9 to 12, while T1 was not in the base and is added at 4.5.
    const std::vector<Article> expected = {{"Prise", "P1", 12}, {"Tube", "T1", 4.5}};
    EXPECT_EQ(articles(), expected);
    EXPECT_EQ(sources(w, key), (QStringList{"01 - Maison.trb", "01 - Maison.trb"}));
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_FALSE(startup::G().OperationRunning);
    EXPECT_FALSE(frame->SSToolBarsMDITR->tool("ID_Annuler")->enabled()) << "the recording closes the undo point";
    EXPECT_TRUE(shows("T1")) << "the open window of the base shows the new article";
    articleWindow->close();
}

// Skipping the found article leaves it as it was; lines without any key are not recorded.
TEST_F(MinuteDataCommands, ASkippedArticleAndLinesWithoutKeysStayOutOfTheBase)
{
    QString key;
    estimatewindow::Poste& w =
        openWithLines({{"Prise", "P1", "12", ""}, {"", "", "3", ""}, {"Gaine", "", "2", ""}}, key);
    // The three lines cover three cases: P1 exists in the base and is skipped, the second line has
    // neither description nor reference, and the third has only a description, which is enough for
    // it to be recorded.
    selectLines(w, key, 1, 3);
    scriptDialogs(1, "Maison.trb", transfer::OverwriteAnswer::Skip);

    frame->SSToolBarsMDITR_ToolClick("ID_Enregistrerarticle(s)senbase");

    const std::vector<Article> expected = {{"Gaine", "", 2}, {"Prise", "P1", 9}};
    EXPECT_EQ(articles(), expected);
    // Only a line that was really written is marked with the base, so the skipped line keeps its
    // empty source just like the line without keys.
    EXPECT_EQ(sources(w, key), (QStringList{"", "", "01 - Maison.trb"}));
}

// The files a line carries go into the article it is recorded as: each question is
// asked until it is answered Yes, then no more in the run; a No leaves that file out.
TEST_F(MinuteDataCommands, ALinesDocumentAndWorkbookGoIntoItsArticle)
{
    const QString home = testsupport::Home();
    testsupport::WriteFile(home + "texte.docx", "the text of the line");
    testsupport::WriteFile(home + "calcul.VTS", "the workbook of the line");
    QString key;
    estimatewindow::Poste& w =
        openWithLines({{"Tableau", "TB1", "100", ""}, {"Coffret", "CF1", "50", ""}, {"Goulotte", "GT1", "8", ""}}, key);
    // Attaches files to one line through a table recordset, found by Seek on the index over task
    // and line. Each file gets its own Edit and Update, so a second one is added to a record that
    // already holds the first. A failed ASSERT leaves only the lambda.
    const auto attach = [&](int line, const QStringList& files, bool drivesValues) {
        dao::Recordset r = w.WPRObject.OpenRecordset("Minute", dao::dbOpenTable);
        r.setIndex("IndexOnTaskAndLine");
        r.Seek("=", {key, line});
        ASSERT_FALSE(r.NoMatch());
        for (const QString& file : files) {
            r.Edit();
            EXPECT_EQ(attachments::StoreLineAttachment(r("DataTextString"), r("FreeField"), home + file, drivesValues),
                      "");
            r.Update();
        }
    };
    attach(1, {"texte.docx", "calcul.VTS"}, true); // both, the workbook driving the line
    attach(2, {"texte.docx"}, false);
    attach(3, {"calcul.VTS"}, false);
    selectLines(w, key, 1, 3);
    scriptDialogs(1, "Maison.trb", transfer::OverwriteAnswer::Overwrite);
    testsupport::Ui().expectBox(Text(3952), ui::vbNo).expectBox(Text(7229), ui::vbYes).expectBox(Text(3952), ui::vbYes);

    frame->SSToolBarsMDITR_ToolClick("ID_Enregistrerarticle(s)senbase");

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // What an article holds after the recording: the contents of its two files, empty where there
    // is none, and the RealDotHeight value.
    struct Stored {
        QString document;
        QString workbook;
        int realDotHeight;
        bool operator==(const Stored&) const = default;
    };
    const auto stored = [&](const QString& reference) {
        dao::Recordset article =
            base().OpenRecordset("SELECT * FROM Articles WHERE Reference = ?", {reference}, dao::dbOpenSnapshot);
        Stored found{{}, {}, article("RealDotHeight").Value().toInt()};
        for (auto [field, text] : {std::pair{"DataTextString", &found.document}, {"SpreadSheet", &found.workbook}})
            if (!article(field).Value().toByteArray().isEmpty()) {
                // The stored file is written out to the temporary folder and its text read back.
                // When no name comes back the result is "?", so a failed extraction cannot be
                // confused with an article that has no file.
                const QString name = transfer::DumpArticleFile(article, field, "check.tmp", 3471).name;
                *text = name.isEmpty() ? "?" : QString::fromUtf8(testsupport::ReadFile(startup::G().TempFolder + name));
            }
        return found;
    };
    // RealDotHeight tells the two workbooks apart: 0 for TB1, whose workbook drives the values of
    // its line, and -1 for GT1, whose workbook does not. CF1 has no workbook and stays at 0.
    EXPECT_EQ(stored("TB1"), (Stored{"", "the workbook of the line", 0}));
    EXPECT_EQ(stored("CF1"), (Stored{"the text of the line", "", 0}));
    EXPECT_EQ(stored("GT1"), (Stored{"", "the workbook of the line", -1}));
}

// In the rows-in-columns display a selection ending on a run's head row takes in its
// companion row, and the run's lines are labelled RECORD 001, RECORD 002 so that each
// becomes an article of its own; a run outside the selection is left alone.
TEST_F(MinuteDataCommands, ARunShownOnOneRowIsRecordedAsNumberedArticles)
{
    QString key;
    estimatewindow::Poste& w = openWithKindRun(key);
    ASSERT_TRUE(w.Minute.Map.ThereAreRowInColsShown);
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int head = rowOf(w, key, 1);
    // The status column marks the head row of a run with "C" and its companion row with "H". Both
    // are checked first, because the rest of the test depends on this display.
    ASSERT_EQ(s.text(head, w.Minute.Map.TheIndexForGroupedStatus), "C");
    ASSERT_EQ(s.text(rowOf(w, key, 2), w.Minute.Map.TheIndexForGroupedStatus), "H");
    selectLines(w, key, 1, 1);
    scriptDialogs(1, "Maison.trb", transfer::OverwriteAnswer::Overwrite);

    frame->SSToolBarsMDITR_ToolClick("ID_Enregistrerarticle(s)senbase");

    QStringList recorded;
    // The label is the first sort key, so the seeded article, which has none, comes before the two
    // numbered cables.
    dao::Recordset r = base().OpenRecordset(
        "SELECT Description, UserDefinedField, HardPrice FROM Articles ORDER BY UserDefinedField, Description", {},
        dao::dbOpenSnapshot);
    for (; !r.EOF_(); r.MoveNext())
        recorded << QStringLiteral("%1/%2/%3")
                        .arg(r(0).Value().toString(), r(1).Value().toString(),
                             QString::number(r(2).Value().toDouble()));
    EXPECT_EQ(recorded, (QStringList{"Prise//9", "Câble/RECORD 001/4", "Câble/RECORD 002/6"}));
    EXPECT_EQ(lineTexts(w, key, "UserDefinedField"), (QStringList{"RECORD 001", "RECORD 002", ""}));
    EXPECT_EQ(sources(w, key), (QStringList{"01 - Maison.trb", "01 - Maison.trb", ""}));
    // The display column is looked up through the map, since it depends on the columns shown. It
    // must be above 0 before the cell is read, and the cell shows that the label reached the sheet
    // as well as the record.
    const int userColumn = w.Minute.Map.GetTheColFromField(21);
    ASSERT_GT(userColumn, 0);
    EXPECT_EQ(s.text(rowOf(w, key, 1), userColumn), "RECORD 001");
    // The command worked on two rows, but the selection afterwards has to be the head row alone,
    // as the user left it.
    const sheet::Range selected = s.selection().areas.front();
    EXPECT_EQ(std::pair(selected.row1, selected.row2), std::pair(head, head)) << "the user's selection is given back";
}

// A chosen base another user holds exclusively is named as such, and nothing is recorded.
TEST_F(MinuteDataCommands, RecordingIntoABaseHeldElsewhereSaysSoAndWritesNothing)
{
    QString key;
    estimatewindow::Poste& w = openWithLines({{"Tube", "T1", "4.5", ""}}, key);
    selectLines(w, key, 1, 1);
    scriptDialogs(1, "Maison.trb", transfer::OverwriteAnswer::Overwrite);
    dao::Workspace other = dao::DBEngine::CreateWorkspace("other");
    // The second argument asks for exclusive access. Opening from a separate workspace makes the
    // hold look like that of another user to the recording command.
    dao::Database held = other.OpenDatabase(startup::G().DatabaseDirectories[1] + "Maison.trb", true);
    // The text queued here is only the second part of the prompt. The whole of it, both texts
    // joined by a carriage return, is compared after the run.
    testsupport::Ui().expectBox(Text(3905));

    frame->SSToolBarsMDITR_ToolClick("ID_Enregistrerarticle(s)senbase");

    // The exclusive hold has to end before articles() opens the same file to read it.
    held.Close();
    ASSERT_FALSE(testsupport::Ui().shownBoxes().isEmpty());
    EXPECT_EQ(testsupport::Ui().shownBoxes().back().prompt, Text(3790) + "\r" + Text(3905));
    EXPECT_EQ(articles(), (std::vector<Article>{{"Prise", "P1", 9}}));
    EXPECT_EQ(sources(w, key), (QStringList{""}));
}

// Lines that all lack keys are refused with the key warning before any chooser.
TEST_F(MinuteDataCommands, LinesWithoutKeysShowTheWarningAndOpenNoChooser)
{
    QString key;
    estimatewindow::Poste& w = openWithLines({{"", "", "3", ""}, {"", "", "4", ""}}, key);
    selectLines(w, key, 1, 2);
    // Any dialog at all counts as a failure. ADD_FAILURE records it without stopping, so the
    // remaining checks still run.
    database::G().RunModal = [](QDialog&) { ADD_FAILURE() << "no dialog is expected"; };
    // The warning names the user column the user may fill instead.
    testsupport::Ui().expectBox(Text(5227) + "\r" + Text(2330) + " " + Text(1456) + Text(543));

    frame->SSToolBarsMDITR_ToolClick("ID_Enregistrerarticle(s)senbase");

    // The only article left is the one inserted by SetUp.
    EXPECT_EQ(articles().size(), 1u);
}

// Writing back goes only into the base a line came from inside the database
// directories: a changed price reaches its own base; a source naming a path, or
// a directory out of range, is never opened.
TEST_F(MinuteDataCommands, WritingBackReachesOnlyTheLinesOwnBase)
{
    startup::Globals& g = startup::G();
    ASSERT_FALSE(database::CreateArticleDatabase(g.DatabaseDirectories[2], "Autre.trb", {}));
    // The second base holds an article with the same description and reference at 7. If either of
    // the lower two lines were written there, the price would become 16 or 17 and the test would
    // see it.
    base(2, "Autre.trb").Execute("INSERT INTO Articles (Description, Reference, HardPrice) VALUES ('Prise', 'P1', 7)");
    QString key;
    // The first source is well formed. The second climbs out of directory 1 to a file that does
    // exist, so it must be refused for its form and not because nothing is found. The third names
    // directory 11 with a file name that is valid elsewhere.
    estimatewindow::Poste& w = openWithLines({{"Prise", "P1", "15", "01 - Maison.trb"},
                                              {"Prise", "P1", "16", "01 - ../Bases2/Autre.trb"},
                                              {"Prise", "P1", "17", "11 - Autre.trb"}},
                                             key);
    selectLines(w, key, 1, 3);
    w.NeedToSave = false;
    database::G().RunModal = [](QDialog&) { ADD_FAILURE() << "no dialog is expected"; };

    frame->SSToolBarsMDITR_ToolClick("ID_Actualiserarticle(s)enbase");

    // The price is 15, from the first line alone, though all three lines carry the same
    // description and reference.
    EXPECT_EQ(articles(), (std::vector<Article>{{"Prise", "P1", 15}}));
    EXPECT_EQ(articles(2, "Autre.trb"), (std::vector<Article>{{"Prise", "P1", 7}}));
    EXPECT_TRUE(w.NeedToSave);
    dao::Recordset dated = w.WPRObject.OpenRecordset(
        "SELECT ArticleDate FROM Minute WHERE TaskIndex = ? AND LineNumber = 1", {key}, dao::dbOpenSnapshot);
    EXPECT_GT(dated(0).Value().toDouble(), 0) << "the line written back is dated";
}

// A line whose article is no longer in its base asks; Yes goes on and adds nothing.
TEST_F(MinuteDataCommands, WritingBackAnArticleThatIsGoneAddsNothing)
{
    QString key;
    estimatewindow::Poste& w = openWithLines({{"Disjoncteur", "D1", "30", "01 - Maison.trb"}}, key);
    selectLines(w, key, 1, 1);
    // The line names a base that exists and opens, but D1 is not in it. The answer Yes lets the
    // run go on, and the base must still hold only its seeded article.
    testsupport::Ui().expectBox(Text(3701), ui::vbYes);

    frame->SSToolBarsMDITR_ToolClick("ID_Actualiserarticle(s)enbase");

    EXPECT_EQ(articles(), (std::vector<Article>{{"Prise", "P1", 9}}));
}

// A base without articles asks its own question (Yes goes on); a base another user
// holds exclusively asks another (No ends the run).
TEST_F(MinuteDataCommands, WritingBackNamesWhyABaseDidNotOpen)
{
    const QString empty = startup::G().DatabaseDirectories[2] + "Vide.trb";
    // CreateDatabase makes a bare file, without the tables that CreateArticleDatabase would add.
    // The base therefore exists and can be opened, yet has no articles.
    dao::DBEngine::DefaultWorkspace().CreateDatabase(empty, dao::dbLangGeneral).Close();
    QString key;
    estimatewindow::Poste& w =
        openWithLines({{"Prise", "P1", "15", "02 - Vide.trb"}, {"Prise", "P1", "16", "01 - Maison.trb"}}, key);
    selectLines(w, key, 1, 2);
    dao::Workspace other = dao::DBEngine::CreateWorkspace("other");
    dao::Database held = other.OpenDatabase(startup::G().DatabaseDirectories[1] + "Maison.trb", true);
    testsupport::Ui()
        .expectBox(Text(3749) + " " + empty + " " + Text(2584), ui::vbYes)
        .expectBox(Text(4179) + " " + startup::G().DatabaseDirectories[1] + "Maison.trb " + Text(4863), ui::vbNo);

    frame->SSToolBarsMDITR_ToolClick("ID_Actualiserarticle(s)enbase");

    // Released before the check below, which opens the same file.
    held.Close();
    EXPECT_EQ(articles(), (std::vector<Article>{{"Prise", "P1", 9}}));
}

// Refreshing lines in the rows-in-columns display warns once when the selection holds
// companion rows; a line shown on its own row goes straight to the dialog.
TEST_F(MinuteDataCommands, RefreshingCompanionRowsWarnsOnce)
{
    QString key;
    estimatewindow::Poste& w = openWithKindRun(key);
    ASSERT_EQ(w.MinuteView().MinuteBook().sheet(1).text(rowOf(w, key, 2), w.Minute.Map.TheIndexForGroupedStatus), "H");
    int dialogs = 0;
    // Counts every dialog and cancels it, so the test sees that the command got that far without
    // going through a refresh.
    database::G().RunModal = [&](QDialog& dialog) {
        ++dialogs;
        dialog.reject();
    };
    for (const auto& [first, last, warned] : {std::tuple{1, 3, true}, std::tuple{3, 3, false}}) {
        SCOPED_TRACE(first);
        selectLines(w, key, first, last);
        // The list of shown boxes keeps growing during the test, so each pass compares with the
        // count taken just before: one more when warned, the same otherwise.
        const auto boxes = testsupport::Ui().shownBoxes().size();
        if (warned)
            testsupport::Ui().expectBox(Text(2064));
        frame->SSToolBarsMDITR_ToolClick("ID_Mettreajourligne(s)");
        ASSERT_EQ(testsupport::Ui().shownBoxes().size(), boxes + (warned ? 1 : 0));
        if (warned) {
            EXPECT_EQ(testsupport::Ui().shownBoxes().back().prompt, Text(2064));
        }
    }
    // One dialog for each pass, the warned one included.
    EXPECT_EQ(dialogs, 2) << "the warning does not stop the command";
}

// Three lines recorded as a group of the chosen group base: the group's rows point to
// the lines' bases and the open window of that base lists the new group.
TEST_F(MinuteDataCommands, LinesRecordedAsAGroupShowInTheOpenGroupWindow)
{
    startup::Globals& g = startup::G();
    ASSERT_FALSE(database::CreateGroupDatabase(g.DatabaseDirectories[2], "Groupes.GRP", true, false));
    // Supplies the factory that creates group windows, each owned by the widget passed in. It is a
    // global, so the end of the test resets it to null to keep it from reaching other tests.
    transfer::G().CreateGroupWindow = [](QWidget* owner) -> QWidget* { return new groups::ListGroupMatrix(owner); };
    QPointer<groups::ListGroupMatrix> groupWindow = OpenGroupWindow(g.DatabaseDirectories[2] + "Groupes.GRP", 2);
    ASSERT_TRUE(groupWindow);
    // Starting from no groups, the count of 1 at the end can only come from the group recorded
    // here.
    EXPECT_EQ(groupWindow->ShownGroupCount, 0);

    QString key;
    estimatewindow::Poste& w = openWithLines({{"Prise", "P1", "12", "01 - Maison.trb"},
                                              {"Gaine", "G1", "2", "01 - Maison.trb"},
                                              {"Boîte", "B1", "1", "01 - Maison.trb"}},
                                             key);
    w.WPRObject.Execute("UPDATE Minute SET Quantity = LineNumber * 2 WHERE TaskIndex = ?", {key});
    selectLines(w, key, 1, 3);
    scriptDialogs(2, "Groupes.GRP", transfer::OverwriteAnswer::Overwrite);

    frame->SSToolBarsMDITR_ToolClick("ID_Enregistrerungroupe");

    // Read from the file and sorted by ArticleOrder, so the comparison also checks that the group
    // keeps the order of the lines.
    dao::Recordset rows = base(2, "Groupes.GRP")
                              .OpenRecordset("SELECT g.GroupName, a.ArticleDescription, a.ArticleQuantity, "
                                             "a.ArticleDatabase FROM Groups g JOIN ArticlesInGroup a ON "
                                             "a.AuxGroupIndex = g.MasterGroupIndex ORDER BY a.ArticleOrder",
                                             {}, dao::dbOpenSnapshot);
    QStringList found;
    for (; !rows.EOF_(); rows.MoveNext())
        found << QStringLiteral("%1/%2/%3/%4")
                     .arg(rows(0).Value().toString(), rows(1).Value().toString(),
                          QString::number(rows(2).Value().toDouble()), rows(3).Value().toString());
    // Each row keeps the name of the base its line came from, Maison.trb, without the directory
    // number that begins the line's source. It is not the group base in which the row is stored.
    EXPECT_EQ(found,
              (QStringList{"Tableau/Prise/2/Maison.trb", "Tableau/Gaine/4/Maison.trb", "Tableau/Boîte/6/Maison.trb"}));
    EXPECT_EQ(groupWindow->ShownGroupCount, 1);
    groupWindow->WindowBusy = false;
    groupWindow->close();
    transfer::G().CreateGroupWindow = nullptr;
}

// The forced-price fix's third choice transposes the lowest tasks: the leaves of a chapter
// that holds only leaves become groups of the chapter's minute, each heading forced at the
// leaf's unit selling price for its quantity, and the leaf tasks are gone.
TEST_F(MinuteDataCommands, TransposedLeavesBecomeGroupsOfTheirChaptersMinute)
{
    estimatewindow::Poste& w = OpenWindow(Archive("Transpose"));
    struct TaskRow {
        QString key;
        double quantity;
        double unitPrice;
    };
    std::vector<TaskRow> rows;
    // The tasks are copied from the sheet before the command, because the leaves will no longer
    // exist afterwards. Only rows with a 16-character key in column 10 are tasks. Columns 4 and 8
    // give the quantity and the unit selling price.
    const sheet::Sheet& tasks = w.EstimateBook().sheet(1);
    for (int row = 3; row <= tasks.rowCount(); ++row)
        if (const QString key = tasks.text(row, 10).trimmed(); key.size() == 16)
            rows.push_back({key, tasks.number(row, 4), tasks.number(row, 8)});
    // A key is eight pairs of digits, one for each level, filled up with "00". The parent is found
    // by dropping the last used pair: 0101020000000000 has depth 3, so its first four digits are
    // kept and padded to 0101000000000000. The root has depth 1 and gives an empty string.
    const auto parentOf = [](const QString& key) {
        int depth = 0;
        while (depth < 8 && key.mid(depth * 2, 2) != "00")
            ++depth;
        return depth <= 1 ? QString() : key.left((depth - 1) * 2).leftJustified(16, '0');
    };
    // The lists point into `rows`, so that vector must not grow any more from here on.
    std::map<QString, std::vector<const TaskRow*>> children;
    for (const auto& row : rows)
        children[parentOf(row.key)].push_back(&row);
    QString chapter;
    // A suitable chapter lies below the root, has at least two children, and none of them is
    // itself a parent. If several qualify, the last in key order is taken, since each match
    // replaces the one before.
    for (const auto& [parent, kids] : children)
        if (!parent.isEmpty() && parent != "0100000000000000" && kids.size() >= 2 &&
            std::none_of(kids.begin(), kids.end(), [&](auto* k) { return children.count(k->key) > 0; }))
            chapter = parent;
    ASSERT_FALSE(chapter.isEmpty()) << "the sample holds a chapter of leaves";
    double total = 0;
    for (const auto* leaf : children[chapter])
        total += leaf->quantity * leaf->unitPrice;
    // Both flags are lowered first, so that NeedToSave being set at the end is the work of the
    // command.
    w.NeedToSave = w.GlobalPVIsWrong = false;
    ASSERT_TRUE(transposeLowestTasks(w));

    for (const auto* leaf : children[chapter]) {
        dao::Recordset task = w.WPRObject.OpenRecordset("SELECT COUNT(*) FROM WordProc WHERE WPRIndex = ?", {leaf->key},
                                                        dao::dbOpenSnapshot);
        EXPECT_EQ(task(0).Value().toInt(), 0) << leaf->key.toStdString();
    }
    dao::Recordset lines = w.WPRObject.OpenRecordset(
        "SELECT LineNumber, FreeField, FreeDouble2, Quantity FROM Minute WHERE TaskIndex = ? ORDER BY LineNumber",
        {chapter}, dao::dbOpenSnapshot);
    int headings = 0;
    int expectedLine = 0;
    double headed = 0;
    // Lines are expected to be numbered 0, 1, 2 and so on without a gap, whatever the leaves
    // brought with them.
    for (; !lines.EOF_(); lines.MoveNext(), ++expectedLine) {
        EXPECT_EQ(lines(0).Value().toInt(), expectedLine);
        // The mark is the third character of FreeField. Padding to three characters keeps at(2)
        // within bounds when the text is shorter or empty.
        const QChar mark = lines(1).Value().toString().leftJustified(3).at(2);
        if (mark == 'F') {
            ++headings;
            // On a heading, FreeDouble2 holds the forced unit price, and price times quantity is
            // the amount the leaf had as a task. The other lines from 1 on are marked G and hold
            // -1 there, which means no forced price.
            headed += lines(2).Value().toDouble() * lines(3).Value().toDouble();
        } else if (expectedLine > 0) {
            EXPECT_EQ(mark, QChar('G'));
            EXPECT_EQ(lines(2).Value().toDouble(), -1);
        }
    }
    EXPECT_EQ(headings, int(children[chapter].size()));
    // The headings together must be worth what the leaves were. The tolerance is 0.01 for each
    // leaf, so a chapter of three may differ by 0.03.
    EXPECT_NEAR(headed, total, 0.01 * children[chapter].size());
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_FALSE(w.Options.DoNotCalcAutoMinutes) << "the user's choice is kept";
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// After the transposition every task is keyed again from its place: a gap left in the
// numbers of the root's children is closed and the minute follows its task.
TEST_F(MinuteDataCommands, TheTranspositionClosesTheGapsOfTheTaskKeys)
{
    // Builds a root with children 0101 and 0103, leaving 0102 unused. Chapter 0101 holds two
    // leaves, while 0103 is a leaf directly below the root.
    const QString path = MakeEstimateDatabase("Gaps", [](dao::Database& db) {
        const std::pair<QString, QString> tasks[] = {{"0100000000000000", ""},
                                                     {"0101000000000000", "Chapitre"},
                                                     {"0101010000000000", "Prises"},
                                                     {"0101020000000000", "Gaines"},
                                                     {"0103000000000000", "Tableau"}};
        int position = 0;
        for (const auto& [key, label] : tasks)
            db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity) "
                       "VALUES (?, ?, ?, 'U', 1)",
                       {key, position++, label});
        // Only the leaves get minute lines. Each description contains the key its task had at the
        // start, so a line can still be recognised after its task has been given another key.
        for (const char* key : {"0101010000000000", "0101020000000000", "0103000000000000"})
            for (int line = 0; line <= 1; ++line)
                db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Quantity) VALUES (?, ?, ?, 1)",
                           {key, line, QStringLiteral("line %1 of %2").arg(line).arg(key)});
    });
    estimatewindow::Poste& w = OpenWindow(path);
    // Created before the command so that the captions shown in the panel while it runs are
    // collected for the checks at the end.
    PanelCaptions shown(w.SSPanel5());

    ASSERT_TRUE(transposeLowestTasks(w));

    QStringList keys;
    dao::Recordset tasks =
        w.WPRObject.OpenRecordset("SELECT WPRIndex FROM WordProc ORDER BY WPRPosOnScreen", {}, dao::dbOpenSnapshot);
    for (; !tasks.EOF_(); tasks.MoveNext())
        keys << tasks(0).Value().toString();
    // The two leaves of 0101 have become groups in its minute and are gone as tasks. Tableau, once
    // 0103, is now the second child of the root and takes 0102.
    EXPECT_EQ(keys, (QStringList{"0100000000000000", "0101000000000000", "0102000000000000"}));
    // The leaf kept as a task: its line 1 under its heading, at its new key.
    dao::Recordset line = w.WPRObject.OpenRecordset(
        "SELECT Description FROM Minute WHERE TaskIndex = '0102000000000000' AND LineNumber = 2", {},
        dao::dbOpenSnapshot);
    ASSERT_FALSE(line.EOF_());
    // The text still names the old key 0103 although the record is found under 0102, which proves
    // that the minute moved with its task. The line number went from 1 to 2 because of the heading
    // above it.
    EXPECT_EQ(line(0).Value().toString(), "line 1 of 0103000000000000");
    EXPECT_TRUE(shown.captions.contains(Text(5692)));
    EXPECT_FALSE(shown.captions.contains(Text(5793))) << "no repair runs";
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// Which open windows a written base refreshes: the dated copies of one base in one directory.
TEST(BaseWindowsOfFile, DatedCopiesOfOneBaseInOneDirectoryMatch)
{
    // Each case pairs the path and directory of an open window with the file and directory that
    // were written, along with the expected answer.
    struct Case {
        const char* windowPath;
        int windowDirectory;
        const char* file;
        int directory;
        bool matches;
    } cases[] = {
        {"/b9/Cables [0209].TRB", 9, "Cables [0107].TRB", 9, true},
        {"/b3/Cables [0209].TRB", 3, "Cables [0107].TRB", 9, false},
        {"/b1/maison.trb", 1, "MAISON.TRB", 1, true},
        {"/b1/Maisonnette.trb", 1, "Maison.trb", 1, false},
        {"/b2/Groupes.GRP", 2, "Groupes.grp", 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(estimatewindow::WindowShowsBaseFile(c.windowPath, c.windowDirectory, c.file, c.directory), c.matches)
            << c.windowPath << " / " << c.file;
}

} // namespace

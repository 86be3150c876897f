/*
 * Checks how a look-up or a choice in the chooser ends in an open database window, and how the
 * article window finds, sorts and marks its rows. Requests travel through the shared DialogParam
 * strings of startup::G(): a test fills them, calls the code, then checks or clears them. Modal
 * dialogs are answered by a RunModal handler and message boxes by expectBox, and both have to be
 * in place before the call that needs them. Bases are created as files under the test's home, and
 * the fixture closes the article windows listed in `windows`. The last test needs none of this and
 * checks a plain function.
 */
#include "articles/ArticleRowLayout.h"
#include "articles/ListArtMatrix.h"
#include "ArticleTestSupport.h"
#include "database/ArticleDatabase.h"
#include "database/Globals.h"
#include "database/GroupDatabase.h"
#include "database/RightsFile.h"
#include "platform/dao/Dao.h"
#include "platform/ini/IniFile.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/UserSettingsFolder.h"
#include "TestSupport.h"
#include "transfer/ArticleWindowBase.h"
#include "transfer/Globals.h"
#include "transfer/OpenDatabaseWindow.h"
#include "transfer/TransferFile.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using articles::ListArtMatrix;
using namespace articletest;

// Adds scripted answers of the chooser to the window fixture, which already prepares the folders
// and closes the article windows.
class ArticleLookup : public ArticleWindowFixture {
protected:
    void TearDown() override
    {
        // The windows close first, while the handler is still installed. It is then dropped
        // because some tests install one that captures their locals by reference, and it must not
        // be callable from a later test.
        ArticleWindowFixture::TearDown();
        database::G().RunModal = nullptr;
    }
    static QString CurrentKey(ListArtMatrix& w)
    {
        // Column 1 holds the selection mark, so the column of a sort key is its index plus 2. With
        // the reference key active this reads column 3 of the current row.
        return w.F1BookART->sheet().text(w.F1BookART->Row(), w.ActiveIndexArticles + 2);
    }
    // The chooser answers with `file` of directory `directory`.
    static void ChooserPicks(int directory, const QString& file)
    {
        // Captures by value, since the handler runs after this function has returned. It stays
        // installed and gives the same answer to each later dialog until it is replaced. Directory
        // 3 is passed on as the text "03".
        database::G().RunModal = [=](QDialog& dialog) {
            startup::G().DialogParam1 = DirectoryPath(directory);
            startup::G().DialogParam2 = QStringLiteral("%1").arg(directory, 2, 10, QLatin1Char('0'));
            startup::G().DialogReply = file;
            dialog.accept();
        };
    }
};

// A look-up always switches to the reference key to find the article; DialogParam10 decides
// whether that key stays or the earlier one comes back.
TEST_F(ArticleLookup, MatchTheArticleFindsItAndKeepsOrRestoresTheSortKey)
{
    // 200 articles, so that both ART00137 and the ten references from ART00190 to ART00199 exist.
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(200)));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->ActiveIndexArticles, articles::KeyDescription);
    startup::Globals& g = startup::G();
    struct Case {
        const char* keep;
        int keyAfter;
    };
    for (const Case& c : {Case{"KEEPREFERENCE", articles::KeyReference}, Case{"", articles::KeyDescription}}) {
        // Set again in each pass, because the first pass leaves the reference key active and the
        // second must start from the description.
        w->ActiveIndexArticles = articles::KeyDescription;
        g.DialogParam4 = QStringLiteral("ART00137");
        g.DialogParam9 = QStringLiteral("FORRETRIEVING");
        g.DialogParam10 = QString::fromLatin1(c.keep);
        w->MatchTheArticle();
        EXPECT_EQ(w->ActiveIndexArticles, c.keyAfter) << c.keep;
        // Reads column 3 directly instead of using CurrentKey, which would give the description in
        // the pass that restores the description key.
        EXPECT_EQ(w->F1BookART->sheet().text(w->F1BookART->Row(), 3), "ART00137") << c.keep;
        EXPECT_TRUE(g.DialogParam9.isEmpty());
        // MatchTheArticle is only expected to empty DialogParam9, so the test itself removes the
        // searched reference before the filter request.
        g.DialogParam4.clear();
    }
    // A filter request filters the reference with its text.
    g.DialogParam9 = QStringLiteral("FILTER:R:ART0019*");
    // The text after "FILTER:R:" becomes the pattern, and the R selects the reference as key.
    w->MatchTheArticle();
    EXPECT_EQ(w->ActiveIndexArticles, articles::KeyReference);
    EXPECT_EQ(w->ThePattern, "ART0019*");
    // Of the 200 references, ART00190 to ART00199 match "ART0019*", which makes ten rows.
    EXPECT_EQ(w->F1BookART->sheet().rowCount(), 10);
}

// Emits the view's mouse signals directly with positions computed from cells, so no real pointer
// is needed; only the wheel goes through a Qt event.
TEST_F(ArticleLookup, MouseGesturesAndHeadersPickRowsAndKeys)
{
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(30)));
    ASSERT_TRUE(w);
    w->show();
    sheet::SheetView& view = *w->F1BookART;
    int x = 0, y = 0, width = 0, height = 0;
    // Gives the rectangle of the cell in row 3, column 3. The presses below aim at its middle, so
    // they hit the row whatever the row height is.
    view.RangeToTwips(3, 3, 3, 3, x, y, width, height);
    // The right button toggles the row under it.
    Q_EMIT view.MouseDown(sheet::SheetView::RightButton, 0, x + width / 2, y + height / 2);
    // Column 1 shows "1" for a selected row, and the window's Selection() must agree with it.
    EXPECT_EQ(view.sheet().text(3, 1), "1");
    EXPECT_EQ(w->Selection().count(), 1);
    Q_EMIT view.MouseDown(sheet::SheetView::RightButton, 0, x + width / 2, y + height / 2);
    EXPECT_EQ(w->Selection().count(), 0);
    // Holding the left button selects; a short click does not.
    view.RangeToTwips(5, 3, 5, 3, x, y, width, height);
    Q_EMIT view.MouseDown(sheet::SheetView::LeftButton, 0, x + width / 2, y + height / 2);
    Q_EMIT view.MouseUp(sheet::SheetView::LeftButton, 0, x + width / 2, y + height / 2);
    // The release came before the interval ran out, so it has to stop the timer; otherwise a short
    // click would select the row later.
    EXPECT_FALSE(w->Timer7->isActive());
    Q_EMIT view.MouseDown(sheet::SheetView::LeftButton, 0, x + width / 2, y + height / 2);
    ASSERT_TRUE(w->Timer7->isActive());
    EXPECT_EQ(w->Timer7->interval(), 600);
    // Longer than the 600 ms interval, and it runs the event loop, without which the timer could
    // not fire. No release is sent, so the button counts as held.
    QTest::qWait(700);
    EXPECT_EQ(view.sheet().text(5, 1), "1");
    // A click on a row heading toggles; on a key heading it sorts by that key.
    Q_EMIT view.Click(5, 0);
    // Row 5 was the only selected row, marked by the held button, so toggling it brings the count
    // back to 0.
    EXPECT_EQ(w->Selection().count(), 0);
    // The wheel moves three rows at a time.
    view.setRow(1);
    // An angle of -120 is one wheel notch downwards. From row 1 it must lead to row 4.
    QWheelEvent wheel(QPointF(20, 60), QPointF(20, 60), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Sent to the viewport, because that is the widget of a scrolling view that receives wheel
    // events.
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_EQ(view.Row(), 4);
    // The reference is remembered, not the row number, since sorting by family may move the
    // article to another row.
    const QString current = view.sheet().text(view.Row(), 3);
    // Row 0 is the heading row and column 4 holds the family.
    Q_EMIT view.Click(0, 4);
    EXPECT_EQ(w->ActiveIndexArticles, articles::KeyFamily);
    EXPECT_EQ(view.sheet().text(view.Row(), 3), current); // the article stays current
    EXPECT_EQ(view.sheet().colHeading(4), startup::Text(2770) + "\n");
}

// The window keeps its identity while its base is exchanged: `w` stays the same object, and its
// path, directory number and rows change.
TEST_F(ArticleLookup, AnotherBaseChosenForTheWindowReplacesItsBase)
{
    const QString first = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(10));
    MakeArticleBase(4, QStringLiteral("Autre.trb"), {{"Ampoule", "AMP", "F", "", "S", 1, 0}});
    ListArtMatrix* w = Open(first);
    ASSERT_TRUE(w);
    ChooserPicks(3, QStringLiteral("Catalogue.trb"));
    // Choosing the base that is already shown brings a message and leaves the window on it.
    testsupport::Ui().expectBox(startup::Text(2581));
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Base"));
    EXPECT_EQ(w->ZeFullBaseName, first);

    ChooserPicks(4, QStringLiteral("Autre.trb"));
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Base"));
    EXPECT_EQ(w->ZeFullBaseName, DirectoryPath(4) + "Autre.trb");
    EXPECT_EQ(w->MyPathNum, 4);
    EXPECT_EQ(w->F1BookART->sheet().text(1, 2), "Ampoule");
    // One row, the single article of the second base: none of the first base's ten rows is left
    // behind.
    EXPECT_EQ(w->F1BookART->sheet().rowCount(), 1);
    // The first base is free again.
    dao::Workspace other = dao::DBEngine::CreateWorkspace("other");
    // The second argument asks for exclusive access, which would fail if the window still held the
    // first base open. ErrorNumberOf gives 0 when the call raises no error.
    EXPECT_EQ(dao::ErrorNumberOf([&] { other.OpenDatabase(first, true); }), 0);
    other.Close();
}

// Opens the same base twice, first without and then with write access, and compares the headings
// shown with the names stored in the file.
TEST_F(ArticleLookup, ExtendedBaseNamesAreCleanedOnlyWhereTheUserMayWrite)
{
    // The creating function returns something that tests false on success, hence ASSERT_FALSE.
    ASSERT_FALSE(database::CreateArticleDatabase(DirectoryPath(3), QStringLiteral("Etendue.trb"), {.extended = true}));
    const QString path = DirectoryPath(3) + QStringLiteral("Etendue.trb");
    {
        // The base is prepared over its own connection and closed before a window opens it.
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        base.Execute("UPDATE XtendedFields SET FieldName = 'Poids' WHERE FieldPosition = 28");
        base.Execute("UPDATE XtendedFields SET FutureUse = ' X' WHERE FieldPosition = 28");
        // Gives the article an extended value, a coefficient and a comment with double quotes, the
        // three things checked in the transfer file at the end.
        base.Execute("INSERT INTO Articles (Description, Reference, Extended01, CoeffMT, Comment) "
                     "VALUES ('Coffret', 'COF', 0.25, 1.1, 'posé \"au mur\"')");
        base.Close();
    }
    // Opens the base afresh for each question, so the answer comes from the file and not from what
    // a window holds in memory.
    const auto storedName = [&](int position) {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        dao::Recordset r =
            base.OpenRecordset("SELECT FieldName FROM XtendedFields WHERE FieldPosition = ?", {position});
        const QString name = r(0).Value().toString();
        base.Close();
        return name;
    };
    // A read-only user: the names are shown cleaned, the base is left as it was.
    ASSERT_TRUE(database::WriteRightsFile(DirectoryPath(3) + database::RightsFileName,
                                          {{QStringLiteral("BOB"), {"RW", "RW", "RW", "RW", "RW"}}}));
    // The rights file names only BOB while the current user is ALICE, so the window opens without
    // the right to write.
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Base().kind.extended);
    // Position 90 is stored as "Text Field 03 (len 255)" but shown as "Language 03". Position 28
    // was given a name of its own above and keeps it.
    EXPECT_EQ(w->F1BookART->sheet().colHeading(90), "Language 03\n");
    EXPECT_EQ(w->F1BookART->sheet().colHeading(28), "Poids\n");
    w->close();
    // The window is closed by now, so neither opening nor closing it has written the cleaned name.
    EXPECT_EQ(storedName(90), "Text Field 03 (len 255)");

    // With the right to write, the cleaned name is stored.
    ASSERT_TRUE(database::WriteRightsFile(DirectoryPath(3) + database::RightsFileName,
                                          {{QStringLiteral("ALICE"), {"RW", "RW", "RW", "RW", "RW"}}}));
    // The insertion below needs an active estimate in the minute, which this object registers for
    // as long as it lives.
    EstimateStandIn estimate(QStringLiteral("M"));
    // ALICE is listed in the rights file now. The base is opened again because the cleaning
    // happens when a window opens on it.
    w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(storedName(90), "Language 03");

    // Its named extended field and its coefficient travel on line 21, the comment on line 20.
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_InsertSelection"));
    const auto sent = transfer::ReadTransferFile(transfer::TransferFilePath());
    ASSERT_TRUE(sent && sent->size() == 1);
    // Pairs of name and value are joined by semicolons, and numbers carry six decimals with a
    // point: 0.25 becomes 0.250000, although the decimal separator is set to a comma.
    EXPECT_EQ(sent->at(0).extras, "Poids:0.250000;TheCoeffMT:1.100000");
    // The double quotes of the comment arrive as single ones.
    EXPECT_EQ(sent->at(0).comment, QString::fromUtf8("posé 'au mur'"));
}

// The base is named as "03 - Catalogue.trb", the directory number in two digits followed by the
// file name.
TEST_F(ArticleLookup, ALookUpOpensTheNamedBaseOnTheArticleOrTheChooserOnIt)
{
    MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(120));
    startup::Globals& g = startup::G();
    g.DialogParam4 = QStringLiteral("ART00042");
    g.DialogParam9 = QStringLiteral("FORRETRIEVING");
    ASSERT_TRUE(transfer::OpenDatabaseWindow(QStringLiteral("03 - Catalogue.trb"), true, nullptr));
    auto* w = qobject_cast<ListArtMatrix*>(transfer::ArticleWindowShowing(DirectoryPath(3) + "Catalogue.trb"));
    ASSERT_TRUE(w);
    // This window was not opened through Open(), so it is added by hand for TearDown to close it.
    windows.push_back(w);
    EXPECT_EQ(w->ActiveIndexArticles, articles::KeyReference);
    EXPECT_EQ(CurrentKey(*w), "ART00042");
    EXPECT_TRUE(g.DialogParam9.isEmpty());

    // A base that is not there: the message, then the chooser preselected on it.
    QString preselected;
    // Stores the name the chooser is told to preselect, then cancels, so that nothing opens.
    database::G().RunModal = [&](QDialog& dialog) {
        preselected = g.DialogParam8;
        dialog.reject();
    };
    // Set again, since the successful look-up above has emptied it.
    g.DialogParam9 = QStringLiteral("FORRETRIEVING");
    testsupport::Ui().expectBox(startup::Text(4938));
    EstimateStandIn estimate(QStringLiteral("M"));
    EXPECT_FALSE(transfer::OpenDatabaseWindow(QStringLiteral("03 - Absente.trb"), true, nullptr));
    EXPECT_EQ(preselected, "03 - Absente.trb");
    EXPECT_EQ(estimate.focusReturns, 1); // nothing opened: back to the estimate
    // The globals are shared by the tests, so no request may remain for the next one.
    g.DialogParam9.clear();
}

// With an empty name, the base comes from the estimate's DefaultArticleBase, here Maison.trb in
// directory 4.
TEST_F(ArticleLookup, ALookUpFromTheMinuteWithoutABaseOpensTheEstimatesDefaultBase)
{
    MakeArticleBase(4, QStringLiteral("Maison.trb"), NumberedArticles(3));
    startup::Globals& g = startup::G();
    EstimateStandIn estimate(QStringLiteral("M"));
    estimate.defaultDirectory = 4;
    estimate.defaultBase = QStringLiteral("Maison.trb");
    g.DialogParam4 = QStringLiteral("ART00002");
    ASSERT_TRUE(transfer::OpenDatabaseWindow(QString(), false, nullptr));
    QWidget* w = transfer::ArticleWindowShowing(DirectoryPath(4) + "Maison.trb");
    ASSERT_TRUE(w);
    windows.push_back(qobject_cast<ListArtMatrix*>(w));
    EXPECT_TRUE(g.DialogParam4.isEmpty()) << "the search values are emptied";

    // A default base that is not there: the message, then the chooser without preselection.
    estimate.defaultBase = QStringLiteral("Absente.trb");
    // Starts with a text the chooser would not pass, so that finding it empty at the end proves
    // the handler ran.
    QString preselected = QStringLiteral("unset");
    database::G().RunModal = [&](QDialog& dialog) {
        preselected = g.DialogParam8;
        dialog.reject();
    };
    testsupport::Ui().expectBox(startup::Text(4938));
    EXPECT_FALSE(transfer::OpenDatabaseWindow(QString(), false, nullptr));
    EXPECT_EQ(preselected, "");
}

// A group base chosen or named for a look-up goes to a group window (made by
// the program's group window maker), which reads its find request; a second
// window on it only after the question.
TEST_F(ArticleLookup, AGroupBaseOpensInAGroupWindowThatReadsItsFindRequest)
{
    // A group base, created in directory 5, which is the directory the "05 - " of the look-up
    // refers to.
    ASSERT_FALSE(database::CreateGroupDatabase(DirectoryPath(5), QStringLiteral("Ouvrages.grp"), true, false));
    // The members copy the globals while the object is being constructed. They therefore show what
    // the opening code had set before it called the window maker, even if it clears those values
    // afterwards.
    struct GroupWindowStandIn : QWidget, transfer::DatabaseWindowBase {
        QString BasePath() const override { return path; }
        QString path = transfer::G().BaseFileToOpen;
        QString request = startup::G().DialogParam8;
        int slot = transfer::G().NextGroupWindowSlot;
    };
    // QPointer turns null when a window deletes itself on closing, so the list holds no dangling
    // pointers.
    std::vector<QPointer<GroupWindowStandIn>> made;
    transfer::G().CreateGroupWindow = [&](QWidget*) {
        made.push_back(new GroupWindowStandIn);
        made.back()->setAttribute(Qt::WA_DeleteOnClose);
        return made.back().data();
    };
    startup::Globals& g = startup::G();
    const QString leftover = g.TempFolder + QStringLiteral("TRGroups.TMP");
    // A groups file from an earlier use must be gone once the window opens, so that old content is
    // not taken for new.
    testsupport::WriteFile(leftover, QByteArray("old groups"));
    g.DialogParam9 = QStringLiteral("FORRETRIEVINGANDIMPORT");
    ASSERT_TRUE(transfer::OpenDatabaseWindow(QStringLiteral("05 - Ouvrages.grp"), true, nullptr));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->path, DirectoryPath(5) + QStringLiteral("Ouvrages.grp"));
    // The request "FORRETRIEVINGANDIMPORT" in DialogParam9 reaches the group window in
    // DialogParam8 under this other wording, with the import part kept.
    EXPECT_EQ(made[0]->request, "FINDIN4AND5ANDIMPORT");
    EXPECT_TRUE(g.GroupWindowInUse[std::size_t(made[0]->slot)]);
    EXPECT_EQ(transfer::GroupWindowShowing(DirectoryPath(5) + QStringLiteral("Ouvrages.grp")), made[0].data());
    EXPECT_FALSE(QFile::exists(leftover));
    // The two searches are separate: a path open in a group window is not reported as an article
    // window.
    EXPECT_EQ(transfer::ArticleWindowShowing(DirectoryPath(5) + QStringLiteral("Ouvrages.grp")), nullptr);

    // Chosen again in the chooser: the question, answered No, opens nothing.
    g.DialogParam9.clear();
    // This one handler answers both calls below; only the reply to the question changes, from No
    // to Yes.
    ChooserPicks(5, QStringLiteral("Ouvrages.grp"));
    testsupport::Ui().expectBox(startup::Text(3749), ui::vbNo);
    EXPECT_FALSE(transfer::OpenDatabaseWindow(QString(), false, nullptr));
    EXPECT_EQ(made.size(), 1u);
    testsupport::Ui().expectBox(startup::Text(3749), ui::vbYes);
    EXPECT_TRUE(transfer::OpenDatabaseWindow(QString(), false, nullptr));
    ASSERT_EQ(made.size(), 2u);
    // A base picked in the chooser without a look-up carries no find request.
    EXPECT_EQ(made[1]->request, "");
    // Both windows are open at once, so each needs a slot of its own.
    EXPECT_NE(made[1]->slot, made[0]->slot);
    // These windows are not in the fixture's list, so the test deletes them; deleting a null
    // pointer does nothing.
    for (QPointer<GroupWindowStandIn>& w : made)
        delete w.data();
}

// A supplier configuration chosen in the chooser brings its supplier base
// into directory 9 from the place it names; a name that would leave the
// directory, or no place to copy from, is refused with a message.
TEST_F(ArticleLookup, AChosenSupplierConfigurationBringsItsBaseIntoDirectoryNine)
{
    // "A" stands for a view other than the minute, so the base is brought in but the configurator
    // does not start.
    EstimateStandIn estimate(QStringLiteral("A"));
    const QString source = testsupport::Home() + QStringLiteral("Livraison/TARIF.TRB");
    QDir().mkpath(testsupport::Home() + QStringLiteral("Livraison"));
    testsupport::WriteFile(source, QByteArray("the supplier base"));
    // Writes the configuration into directory 1 and lets the chooser pick it. An ASSERT in here
    // leaves only this lambda, not the test.
    const auto configure = [&](const QString& file, const QString& databaseName, const QString& from) {
        const QString path = DirectoryPath(1) + file;
        ASSERT_TRUE(ini::WritePrivateProfileString("UPGRADE", "databasename", databaseName, path));
        ASSERT_TRUE(ini::WritePrivateProfileString("INIDATABASE", "pathandfile", from, path));
        ChooserPicks(1, file);
    };
    configure(QStringLiteral("TRV-ABC.ini"), QStringLiteral("Tarif ABC"), source);
    // Its configurator is then refused outside the minute, the focus back to the estimate.
    testsupport::Ui().expectBox(startup::Text(537));
    EXPECT_FALSE(transfer::OpenDatabaseWindow(QString(), false, nullptr));
    // No pending box means that the expected message was really shown.
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // The name from the configuration gets the ending .TRB whatever the source file is called:
    // TARIF.TRB arrives as "Tarif ABC.TRB" with the same content.
    EXPECT_EQ(testsupport::ReadFile(DirectoryPath(9) + QStringLiteral("Tarif ABC.TRB")), "the supplier base");
    EXPECT_EQ(estimate.focusReturns, 1);
    EXPECT_TRUE(windows.empty());

    // Each pair has one reason to be refused: the first has a good source but a name that climbs
    // out of the directory, the second a good name but no source.
    for (const auto& [name, from] :
         {std::pair{QStringLiteral("../Evasion"), source}, std::pair{QStringLiteral("Sans source"), QString()}}) {
        configure(QStringLiteral("TRV-XYZ.ini"), name, from);
        testsupport::Ui().expectBox(startup::Text(3404));
        EXPECT_FALSE(transfer::OpenDatabaseWindow(QString(), false, nullptr));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(DirectoryPath(9) + QStringLiteral("../Evasion.TRB")));
    EXPECT_FALSE(QFile::exists(DirectoryPath(9) + QStringLiteral("Sans source.TRB")));
    // One return from the first configuration and one from each of the two refusals make 3.
    EXPECT_EQ(estimate.focusReturns, 3); // refused: back to the estimate
}

// From the minute, a chosen configuration starts its configurator: a program
// given its command line as arguments (never through a shell), the exchange
// folder emptied first, the lines it wants added once to their settings file,
// the estimate held until the program ends. A missing program, or a minute
// row inside a configuration block, starts nothing.
TEST_F(ArticleLookup, AChosenConfigurationStartsItsConfiguratorFromTheMinute)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    const QString home = testsupport::Home();
    // Points the Windows folder into the test's home, so the settings file that gets extended is
    // the test's own.
    startup::G().WindowsFolder = home + QStringLiteral("Windows/");
    QDir().mkpath(startup::G().WindowsFolder);
    testsupport::WriteFile(startup::G().WindowsFolder + QStringLiteral("outil.ini"), "[General]\nlangue=fr\n");
    // The base named by the configuration already stands in directory 9, as this configuration
    // gives no place to copy it from.
    testsupport::WriteFile(DirectoryPath(9) + QStringLiteral("Tarif.TRB"), "the supplier base");
    const QString tool = home + QStringLiteral("configurateur.sh");
    // The recorder writes the arguments it receives, one per line, to a file beside it ending in
    // ".args".
    testsupport::WriteArgumentRecorder(tool);
    const QString exchange = startup::KnownUserSettingsFolder() + QStringLiteral("Exchange/Echange");
    QDir().mkpath(exchange);
    const QString file = DirectoryPath(1) + QStringLiteral("TRV-OUTIL.ini");
    const auto set = [&](const char* section, const char* key, const QString& value) {
        ASSERT_TRUE(ini::WritePrivateProfileString(QLatin1String(section), QLatin1String(key), value, file));
    };
    set("UPGRADE", "databasename", QStringLiteral("Tarif"));
    set("INSTALL", "program", tool);
    set("EXCHANGE", "exchangedir", exchange);
    set("EXCHANGE", "exchangefile", QStringLiteral("reponse.txt"));
    set("EXCHANGE", "commandlinefromdetail", QStringLiteral("\"mon devis\" ;touch %1injecte").arg(home));
    set("APPENDTOINI", "filename", QStringLiteral("outil.ini"));
    set("APPENDTOINI", "line1", QStringLiteral("[Zeraderu]"));
    set("APPENDTOINI", "line2", QStringLiteral("echange=oui"));

    // The second run starts from the settings file the first one left, which shows that the block
    // is not added again.
    for (int run = 0; run < 2; ++run) {
        // Removed before each run, so that the wait below sees the file of this run and not the
        // previous one.
        QFile::remove(tool + QStringLiteral(".args"));
        testsupport::WriteFile(exchange + QStringLiteral("/reponse.txt"), "old");
        testsupport::WriteFile(exchange + QStringLiteral("/propre.txt"), "the configurator's own");
        ChooserPicks(1, QStringLiteral("TRV-OUTIL.ini"));
        // False even though the configurator starts, because no database window was opened.
        EXPECT_FALSE(transfer::OpenDatabaseWindow(QString(), false, nullptr));
        // The program runs beside the test, so its file is awaited first and then the end of the
        // operation, each for up to five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(tool + QStringLiteral(".args")); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([] { return !startup::G().OperationRunning; }, 5000));
        // The quotes hold "mon devis" together and the other spaces separate, which gives three
        // arguments. The semicolon stays an ordinary character of the second.
        EXPECT_EQ(testsupport::ReadFile(tool + QStringLiteral(".args")),
                  QStringLiteral("mon devis\n;touch\n%1injecte\n").arg(home).toUtf8());
        // This file would exist only if a shell had taken the semicolon as a separator and run
        // touch.
        EXPECT_FALSE(QFile::exists(home + QStringLiteral("injecte")));
        // Of the two files, only reponse.txt, named as the exchange file, is removed; the other
        // one in the folder stays.
        EXPECT_EQ(testsupport::Files(exchange), QStringList{QStringLiteral("propre.txt")});
        EXPECT_TRUE(estimate.isEnabled());
        // The block is added once.
        EXPECT_EQ(testsupport::ReadFile(startup::G().WindowsFolder + QStringLiteral("outil.ini")),
                  "[General]\nlangue=fr\n[Zeraderu]\nechange=oui\n");
    }

    QFile::remove(tool + QStringLiteral(".args"));
    // A value other than 0 from OnAconfig places the current row inside a configuration block.
    estimate.configurationBlock = 1;
    ChooserPicks(1, QStringLiteral("TRV-OUTIL.ini"));
    testsupport::Ui().expectBox(startup::Text(6629));
    transfer::OpenDatabaseWindow(QString(), false, nullptr);
    // Back to 0, so that the missing program is the only obstacle in the next attempt.
    estimate.configurationBlock = 0;
    set("INSTALL", "program", home + QStringLiteral("absent.sh"));
    ChooserPicks(1, QStringLiteral("TRV-OUTIL.ini"));
    testsupport::Ui().expectBox(startup::Text(3506) + QLatin1Char(' ') + home + QStringLiteral("absent.sh"));
    transfer::OpenDatabaseWindow(QString(), false, nullptr);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // A start would not show at once, so it gets a moment before the absence of the arguments file
    // is checked.
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(tool + QStringLiteral(".args")));
    EXPECT_FALSE(startup::G().OperationRunning);
}

// The look-up names the copy [1204], yet [0105] must open. Comparing the digits as a number or as
// text would pick the wrong one, since 0105 is the smaller.
TEST_F(ArticleLookup, ALookUpOnADatedSupplierBaseOpensItsNewestCopy)
{
    MakeArticleBase(9, QStringLiteral("Tarif [1204].trb"), NumberedArticles(3));
    MakeArticleBase(9, QStringLiteral("Tarif [0105].trb"), NumberedArticles(3));
    startup::Globals& g = startup::G();
    g.DialogParam9 = QStringLiteral("FORRETRIEVING");
    ASSERT_TRUE(transfer::OpenDatabaseWindow(QStringLiteral("09 - Tarif [1204].trb"), true, nullptr));
    auto* w = qobject_cast<ListArtMatrix*>(transfer::ArticleWindowShowing(DirectoryPath(9) + "Tarif [0105].trb"));
    ASSERT_TRUE(w);
    windows.push_back(w);
    g.DialogParam9.clear();
}

// MakeArticleBase offers no match table, so the base is created and filled here.
TEST_F(ArticleLookup, ABaseWithAMatchTableIsSearchedByReferenceAlone)
{
    ASSERT_FALSE(
        database::CreateArticleDatabase(DirectoryPath(3), QStringLiteral("Ref.trb"), {.withMatchTable = true}));
    const QString path = DirectoryPath(3) + QStringLiteral("Ref.trb");
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        for (const Article& a : NumberedArticles(60))
            base.Execute("INSERT INTO Articles (Description, Reference, Familly) VALUES (?, ?, ?)",
                         {a.description, a.reference, a.family});
        base.Close();
    }
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    // Opening the base sets this flag, which makes the look-up leave the description out of the
    // comparison.
    EXPECT_TRUE(w->Base().articlesByReference);
    // The caller's description does not match: the reference alone finds the article.
    startup::Globals& g = startup::G();
    g.DialogParam3 = QStringLiteral("another text");
    g.DialogParam4 = QStringLiteral("ART00033");
    g.DialogParam9 = QStringLiteral("FORRETRIEVING");
    g.DialogParam10 = QStringLiteral("KEEPREFERENCE");
    w->MatchTheArticle();
    EXPECT_EQ(w->ActiveIndexArticles, articles::KeyReference);
    EXPECT_EQ(CurrentKey(*w), "ART00033");
    // MatchTheArticle is only relied on to empty DialogParam9; the other search values are cleared
    // for the tests that follow.
    g.DialogParam3.clear();
    g.DialogParam4.clear();
    g.DialogParam10.clear();
}

// Needs no fixture, as the locked columns are computed from the fields of an ArticleBase without
// any file or window.
TEST(ArticleRowLayout, LockedColumnsFollowTheRightAndTheKindOfBase)
{
    struct Case {
        const char* right;
        bool virtualBase, extended;
        std::vector<int> white; // columns left white among 2..16
    };
    // On an ordinary base "RW" locks nothing and "RO" locks columns 2 to 16, while "RWEP" leaves
    // only 10, 12 and 13 free. A virtual base locks further columns even with "RW".
    const Case cases[] = {
        {"RW", false, false, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"RO", false, false, {}},
        {"RWEP", false, false, {10, 12, 13}},
        {"RWEP", true, false, {12, 13, 15, 16}},
        {"RW", true, false, {10, 12, 13, 14, 15, 16}},
    };
    for (const Case& c : cases) {
        articles::ArticleBase base;
        base.accessRight = QString::fromLatin1(c.right);
        base.kind.virtualBase = c.virtualBase;
        base.kind.extended = c.extended;
        const std::vector<int> locked = articles::LockedColumnsOf(base);
        // Collects the columns that are not locked, in rising order, so they compare directly with
        // the lists above.
        std::vector<int> white;
        for (int col = 2; col <= 16; ++col)
            if (std::find(locked.begin(), locked.end(), col) == locked.end())
                white.push_back(col);
        EXPECT_EQ(white, c.white) << c.right << c.virtualBase;
    }
}

} // namespace

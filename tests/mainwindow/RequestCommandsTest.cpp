// Requests from the main window's tools: the automatic modifications of the
// minute lines and the extraction of lines into a new article base.
#include "EstimateFilesFixture.h"

#include "database/CreateDataFile.h"
#include "platform/ui/ScriptedUi.h"
#include "requests/ModifAuto.h"
#include "requests/Pickers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace mainwindowtest;

namespace {

using startup::Text;

// Trims the text so that requests can be joined with single spaces. One test compares the selected
// statement character by character, and a stray blank inside a word would break that match.
QString CommandWord(int text)
{
    return Text(text).trimmed();
}

// A test opens an estimate, stores in Script what to do inside the request window, then calls
// Click. The tool blocks in the dialog's own event loop, where Watch finds the dialog and Answer
// handles it by type. Script therefore runs before Click returns, and the test checks the database
// afterwards.
class RequestCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        PrepareTools();
    }

    // The estimate window shows its dialogs with exec(): each new modal dialog is
    // answered from a timer that keeps looking while a tool runs.
    bool Click(const char* tool)
    {
        // Set before the first poll is queued, because Watch gives up at once, without queuing
        // another, when it finds this false.
        watching = true;
        // A zero timer fires only when an event loop runs, here the one the tool's dialog starts
        // inside clickTool. Tying it to the frame drops the poll if the frame is destroyed.
        QTimer::singleShot(0, frame.get(), [this] { Watch(); });
        const bool clicked = frame->SSToolBarsMDITR->clickTool(tool);
        // A poll may still be queued at this point. It returns without queuing another, so the
        // chain ends. If Click runs again first, two chains overlap, and the handled list still
        // keeps each dialog to one answer.
        watching = false;
        return clicked;
    }
    void Watch()
    {
        if (!watching)
            return;
        // Queued before the dialog is answered, since an answer can open a further modal dialog
        // and block here. Without a pending poll nobody would answer that second dialog.
        QTimer::singleShot(5, frame.get(), [this] { Watch(); });
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A QPointer turns null when its dialog is deleted. Clearing these entries keeps the list
        // short, and a later dialog created at the same address is not taken for one already
        // answered.
        handled.removeAll(nullptr);
        if (!dialog || handled.contains(dialog))
            return;
        // Recorded before answering: a run started by the answer can process events and re-enter
        // Watch while this same dialog is still the active one.
        handled << dialog;
        Answer(*dialog);
    }
    void Answer(QDialog& dialog)
    {
        // The variable's value is a plain prefix to the object name, so a folder must be given
        // with its trailing slash.
        if (const QByteArray shots = qgetenv("ZERADERU_DIALOG_SHOT"); !shots.isEmpty())
            dialog.grab().save(QString::fromLocal8Bit(shots) + dialog.objectName() + ".png");
        if (auto* picker = dynamic_cast<requests::Poste2*>(&dialog)) {
            picker->Outline->setCurrentItem(picker->Outline->topLevelItem(0));
            picker->Command1->click();
        } else if (auto* create = dynamic_cast<database::CreateDataFile*>(&dialog)) {
            // The extraction test looks for this name on disk as Extrait.TRB and in the source of
            // the relinked lines.
            create->Text1->setText("Extrait");
            create->Check1->setChecked(true);
            create->Command1->click();
        } else if (auto* window = dynamic_cast<requests::ModifAuto*>(&dialog)) {
            // Lets a test prove that its Script ran. The expectations inside it would otherwise be
            // skipped unnoticed if the window did not open.
            ++shown;
            Script(*window);
            // A script that ran a request can leave the run panel up, and it is dismissed before
            // the window is closed. isVisibleTo asks about the panel's own state within the
            // window, whether or not the window itself is on screen.
            if (window->SSFrame3->isVisibleTo(window))
                window->Command1->click();
            window->Button[8]->click();
        } else {
            // Rejecting the dialog lets its exec() return, so an unforeseen dialog fails the test
            // instead of hanging it.
            ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
            dialog.reject();
        }
    }

    // The sample in view M; the open minute's lines priced 10, 20, 30 ... and unflagged.
    estimatewindow::Poste& OpenMinute()
    {
        estimatewindow::Poste& w = OpenWindowIn(Database(), "M");
        minuteKey = startup::G().Estimates.MinuteTaskKeys[std::size_t(w.QuotationID)].text();
        w.WPRObject.Execute("UPDATE Minute SET PricePerUnit = LineNumber * 10, FreeField = '' WHERE TaskIndex = ?",
                            {minuteKey});
        return w;
    }
    // Unit prices of the minute lines of `key` (or of every other task), in line order.
    static QList<double> Prices(const estimatewindow::Poste& w, const QString& key, bool others = false)
    {
        // Only the comparison operator is put into the text; the key is bound as a parameter. The
        // fixed order lets two lists be compared position by position.
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT PricePerUnit FROM Minute WHERE TaskIndex %1 ? AND LineNumber >= 1 "
                           "ORDER BY TaskIndex, LineNumber")
                .arg(others ? "<>" : "="),
            {key}, dao::dbOpenSnapshot);
        QList<double> prices;
        for (; !r.EOF_(); r.MoveNext())
            prices << r(0).Value().toDouble();
        return prices;
    }
    // Exact comparison of the results is sound here: the prices are multiples of ten and the
    // factor is 2, so no rounding occurs.
    static QList<double> Times(const QList<double>& prices, double factor)
    {
        QList<double> times;
        for (double price : prices)
            times << price * factor;
        return times;
    }

    // Filled by OpenMinute only; the tests that open view A directly leave it empty.
    QString minuteKey;
    int shown = 0;
    bool watching = false;
    QList<QPointer<QDialog>> handled;
    std::function<void(requests::ModifAuto&)> Script;
};

// The request on the open minute doubles its prices, passes over a locked line
// with a word at the end, marks the estimate changed, and one undo takes it all back.
TEST_F(RequestCommands, ARequestRewritesTheOpenMinuteUnderOneUndoPoint)
{
    estimatewindow::Poste& w = OpenMinute();
    const QList<double> before = Prices(w, minuteKey);
    ASSERT_GE(before.size(), 2);
    w.WPRObject.Execute("UPDATE Minute SET FreeField = '   T' WHERE TaskIndex = ? AND LineNumber = 2", {minuteKey});
    const QList<double> othersBefore = Prices(w, minuteKey, true);
    // Reset after the preparation, so that a true value at the end can only come from the run.
    w.NeedToSave = false;
    Script = [&](requests::ModifAuto& d) {
        EXPECT_EQ(d.Text2->toPlainText(), Text(5980));
        EXPECT_EQ(d.TargetTaskKey, minuteKey);
        // The window opens with the start of a request already in place, so only the assignment is
        // added.
        d.Text2->setPlainText(d.Text2->toPlainText() + ' ' + CommandWord(695) + " = " + CommandWord(695) + " * 2 ;");
        // Announced before the click, because the run shows the box before click() returns.
        testsupport::Ui().expectBox(Text(5065));
        d.Button[5]->click();
        EXPECT_EQ(d.Label3->text(), Text(6292));
        EXPECT_EQ(d.Label4[0]->text(), QString::number(before.size() - 1));
        if (const QByteArray shots = qgetenv("ZERADERU_DIALOG_SHOT"); !shots.isEmpty())
            d.grab().save(QString::fromLocal8Bit(shots) + "RunPanel.png");
    };
    ASSERT_TRUE(Click("ID_Modificationsautomatiques"));
    ASSERT_EQ(shown, 1);
    QList<double> expected = Times(before, 2);
    expected[1] = before[1];
    EXPECT_EQ(Prices(w, minuteKey), expected);
    EXPECT_EQ(Prices(w, minuteKey, true), othersBefore);
    EXPECT_TRUE(w.NeedToSave);

    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Annuler"));
    EXPECT_EQ(Prices(w, minuteKey), before);
}

// The clearing verb empties every matching line, not only the first one.
TEST_F(RequestCommands, TheClearingVerbEmptiesEveryMatchingLine)
{
    estimatewindow::Poste& w = OpenMinute();
    // Fills text and number columns alike on every line, so the check below cannot pass on fields
    // that were empty from the start.
    w.WPRObject.Execute("UPDATE Minute SET Description = 'Ligne ' || LineNumber, Quantity = 2, Supplier = 'ACME' "
                        "WHERE TaskIndex = ? AND LineNumber >= 1",
                        {minuteKey});
    Script = [&](requests::ModifAuto& d) {
        d.Text2->setPlainText(d.Text2->toPlainText() + ' ' + CommandWord(2323) + " ;");
        d.Button[5]->click();
        EXPECT_EQ(d.Label3->text(), Text(6292));
    };
    ASSERT_TRUE(Click("ID_Modificationsautomatiques"));
    // The OR gives 1 for a line where any of the three fields is still filled, so a sum of 0 means
    // all were emptied. At least two lines are required, or clearing just the first would pass
    // too.
    dao::Recordset r = w.WPRObject.OpenRecordset(
        "SELECT COUNT(*), SUM(Description <> '' OR Supplier <> '' OR Quantity <> 0) FROM Minute "
        "WHERE TaskIndex = ? AND LineNumber >= 1",
        {minuteKey}, dao::dbOpenSnapshot);
    ASSERT_GE(r(0).Value().toInt(), 2);
    EXPECT_EQ(r(1).Value().toInt(), 0);
}

// Outside the minute view a run is undone by the undo tool, shown there for it; any other
// tool, or a change of view, leaves the run done.
TEST_F(RequestCommands, ARunInTheTaskAndEnvironmentViewsIsUndoneByTheUndoTool)
{
    estimatewindow::Poste& w = OpenWindowIn(Database(), "A");
    w.WPRObject.Execute("UPDATE Minute SET PricePerUnit = LineNumber * 10, FreeField = '' WHERE LineNumber >= 1");
    // The lines of the estimate's tasks, which a run over the whole estimate reaches.
    const auto prices = [&] {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT PricePerUnit FROM Minute WHERE LineNumber >= 1 AND TaskIndex < 'FF' ORDER BY TaskIndex, LineNumber",
            {}, dao::dbOpenSnapshot);
        QList<double> values;
        for (; !r.EOF_(); r.MoveNext())
            values << r(0).Value().toDouble();
        return values;
    };
    const QList<double> before = prices();
    ASSERT_FALSE(before.isEmpty());
    Script = [&](requests::ModifAuto& d) {
        // Widens the target to the whole estimate, as no minute is open in these views.
        d.Button[0]->click();
        d.Text2->setPlainText(CommandWord(5979) + ' ' + CommandWord(692) + " > 0 " + CommandWord(974) + ' ' +
                              CommandWord(695) + " = " + CommandWord(695) + " * 2 ;");
        d.Button[5]->click();
        EXPECT_EQ(d.Label3->text(), Text(6292));
    };
    const toolbar::Tool* undo = frame->SSToolBarsMDITR->tool("ID_Annuler");
    ASSERT_TRUE(undo);
    for (const char* view : {"A", "E"}) {
        SCOPED_TRACE(view);
        // The window opens in view A, so the tool is needed only for the second pass.
        if (w.TheWhereAmIString != QLatin1String(view)) {
            ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Feuilled'environnement"));
        }
        ASSERT_EQ(w.TheWhereAmIString, QLatin1String(view));
        EXPECT_FALSE(undo->enabled());
        ASSERT_TRUE(Click("ID_Modificationsautomatiques"));
        // Both passes start from the same prices, since each ends with an undo: 10 becomes 20,
        // then 10 again.
        EXPECT_EQ(prices(), Times(before, 2));
        EXPECT_TRUE(undo->visible());
        ASSERT_TRUE(undo->enabled());
        EXPECT_EQ(undo->caption(), Text(143) + ' ' + Text(4737));
        ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Annuler"));
        EXPECT_EQ(prices(), before);
        EXPECT_FALSE(undo->enabled());
    }

    // This third run, made from view E, is not undone. Moving to another view must withdraw the
    // undo while keeping the doubled prices.
    ASSERT_TRUE(Click("ID_Modificationsautomatiques"));
    ASSERT_TRUE(undo->enabled());
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Bordereau"));
    EXPECT_EQ(w.TheWhereAmIString, "B");
    EXPECT_FALSE(undo->enabled());
    EXPECT_FALSE(frame->SSToolBarsMDITR->clickTool("ID_Annuler"));
    EXPECT_EQ(prices(), Times(before, 2)) << "the run stays once the view changed";
}

// A refused request changes nothing, marks nothing and selects the statement at fault.
TEST_F(RequestCommands, ARefusedRequestChangesAndMarksNothing)
{
    estimatewindow::Poste& w = OpenMinute();
    const QList<double> before = Prices(w, minuteKey);
    const QString q = CommandWord(699), p = CommandWord(695);
    const QString five = CommandWord(5979) + ' ' + q + " > 1 " + CommandWord(2613) + ' ' + q + " > 2 " + CommandWord(2613) + ' ' + q + " > 3 " +
                         CommandWord(2613) + ' ' + q + " > 4 " + CommandWord(2613) + ' ' + q + " > 5 " + CommandWord(974) + ' ' + p + " = 1";
    const QString timeUnit =
        CommandWord(5979) + ' ' + q + " > 0 " + CommandWord(974) + ' ' + CommandWord(717) + " = \"h\"";
    // The selection expected is the statement up to its semicolon, with the blank before it but
    // not the line break that precedes it. An empty string means nothing is selected. In the
    // second case the first statement is well formed, yet it must not be applied either.
    const struct {
        QString request;
        int message;
        QString selected;
    } cases[] = {
        {CommandWord(5979) + ' ' + q + " >= 0 " + CommandWord(974) + ' ' + p + " = 1", 6376, ""},
        {CommandWord(5979) + ' ' + q + " > 0 " + CommandWord(974) + ' ' + p + " = 1 ;\n" + five + " ;", 6593, five + ' '},
        // The time unit follows the labour kind: an assignment would not stay.
        {timeUnit + " ;", 6048, timeUnit + ' '},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        w.NeedToSave = false;
        Script = [&](requests::ModifAuto& d) {
            d.Text2->setPlainText(c.request);
            testsupport::Ui().expectBox(Text(c.message));
            d.Button[5]->click();
            EXPECT_FALSE(d.SSFrame3->isVisibleTo(&d));
            EXPECT_EQ(d.Text2->textCursor().selectedText(), c.selected);
        };
        ASSERT_TRUE(Click("ID_Modificationsautomatiques"));
        EXPECT_EQ(Prices(w, minuteKey), before);
        EXPECT_FALSE(w.NeedToSave);
        EXPECT_FALSE(requests::G().AutoModificationApplied);
    }
}

// Stop, taken after the first task of the whole estimate, leaves every line as it was.
TEST_F(RequestCommands, StopMidwayLeavesEveryLineAsItWas)
{
    estimatewindow::Poste& w = OpenMinute();
    const QList<double> before = Prices(w, QString(), true);
    w.NeedToSave = false;
    Script = [&](requests::ModifAuto& d) {
        d.Button[0]->click();
        EXPECT_TRUE(d.Text1->text().endsWith(Text(655))) << "the whole estimate";
        d.Text2->setPlainText(CommandWord(5979) + ' ' + CommandWord(692) + " > 0 " + CommandWord(974) + ' ' + CommandWord(695) + " = 1 ;");
        // Queued before the run starts, because the next click returns only when the run is over.
        // The timer fires when the run first processes events, which presses Stop midway.
        QTimer::singleShot(0, d.Command1, &QPushButton::click);
        d.Button[5]->click();
        EXPECT_EQ(d.Label3->text(), Text(5043));
    };
    ASSERT_TRUE(Click("ID_Modificationsautomatiques"));
    EXPECT_EQ(Prices(w, QString(), true), before);
    EXPECT_FALSE(w.NeedToSave);
}

// The lines with a description become the articles of a new base, one per five keys,
// and point to it.
TEST_F(RequestCommands, ExtractionMakesANewBaseAndRelinksTheLines)
{
    startup::Globals& g = startup::G();
    // The new base is written to the current directory, so entry 1 is selected and its folder
    // created before the tool runs.
    g.CurrentDatabaseDirectory = 1;
    g.DatabaseDirectories[1] = testsupport::Home() + "Bases/01/";
    QDir().mkpath(g.DatabaseDirectories[1]);
    estimatewindow::Poste& w = OpenWindowIn(Database(), "A");
    Script = [&](requests::ModifAuto& d) {
        EXPECT_EQ(d.windowTitle(), Text(2979));
        EXPECT_FALSE(d.Button[3]->isEnabled());
        d.Button[0]->click();
        d.Button[5]->click();
    };
    ASSERT_TRUE(Click("ID_Genererbasespecifique"));
    ASSERT_EQ(shown, 1);
    const QString base = g.DatabaseDirectories[1] + "Extrait.TRB";
    ASSERT_TRUE(QFileInfo::exists(base));
    // Counts the articles expected independently of the tool. Lines whose five fields agree once
    // trimmed share one article, so two that differ only by a trailing blank count once.
    dao::Recordset keys = w.WPRObject.OpenRecordset(
        "SELECT COUNT(*) FROM (SELECT DISTINCT TRIM(Description), TRIM(Reference), TRIM(Supplier), TRIM(Familly), "
        "TRIM(UserDefinedField) FROM Minute WHERE LineNumber >= 1 AND Description <> '' AND TaskIndex < 'FF' "
        "AND TaskIndex LIKE '01%')",
        {}, dao::dbOpenSnapshot);
    const int distinct = keys(0).Value().toInt();
    ASSERT_GT(distinct, 0);
    dao::Database articles = dao::DBEngine::OpenDatabase(base);
    EXPECT_EQ(articles.TableDefs()["Articles"].RecordCount(), distinct);
    articles.Close();
    // Counts the lines that name another source than the new base, so 0 is the expected result.
    dao::Recordset relinked = w.WPRObject.OpenRecordset(
        "SELECT COUNT(*) FROM Minute WHERE LineNumber >= 1 AND Description <> '' AND TaskIndex LIKE '01%' "
        "AND DatabaseSource <> '01 - Extrait.TRB'",
        {}, dao::dbOpenSnapshot);
    EXPECT_EQ(relinked(0).Value().toInt(), 0);
    EXPECT_TRUE(w.NeedToSave);
}

// A request file keeps a request of two lines; one whose position is gone loads
// its request without its target.
TEST_F(RequestCommands, RequestFilesKeepTheRequestAndCheckTheirTarget)
{
    OpenMinute();
    const QString file = testsupport::Home() + "Prix.REQ";
    // The line break inside the statement checks that the file does not cut the request at its
    // first line.
    const QString request = CommandWord(5979) + ' ' + CommandWord(692) + " > 0 " + CommandWord(974) + "\n" + CommandWord(695) + " = 1 ;";
    Script = [&](requests::ModifAuto& d) {
        const QString target = d.Text1->text();
        d.Text2->setPlainText(request);
        testsupport::Ui().expectSaveFile(file);
        d.Button[7]->click();
        EXPECT_EQ(d.Label2->text(), "Prix.REQ");
        // Emptied so that the text found after loading can only come from the file.
        d.Text2->clear();
        testsupport::Ui().expectOpenFiles({file});
        d.Button[6]->click();
        EXPECT_EQ(d.Text2->toPlainText(), request);
        EXPECT_EQ(d.Text1->text(), target);
        EXPECT_EQ(d.TargetTaskKey, minuteKey);

        QByteArray content = testsupport::ReadFile(file);
        // Puts a key that matches no task into the saved file, which stands for a position deleted
        // since. Loading then warns, keeps the request and leaves both the shown target and its
        // key empty.
        content.replace(minuteKey.toUtf8(), "0199000000000000");
        testsupport::WriteFile(file, content);
        testsupport::Ui().expectOpenFiles({file}).expectBox(Text(3923));
        d.Button[6]->click();
        EXPECT_EQ(d.Text2->toPlainText(), request);
        EXPECT_TRUE(d.Text1->text().isEmpty());
        EXPECT_TRUE(d.TargetTaskKey.isEmpty());
    };
    ASSERT_TRUE(Click("ID_Modificationsautomatiques"));
    EXPECT_EQ(shown, 1);
}

} // namespace

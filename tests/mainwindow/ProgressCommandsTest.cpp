/*
 * Drives the progress-statement and forced-price tools of an estimate window on a sample archive
 * and checks what reaches the database, the column definitions, the window's flags and the saved
 * files. A test opens the archive with extra columns shown, queues the answers to the message
 * boxes and file dialogs, then clicks a tool, which runs the whole command before it returns.
 * Answers therefore have to be queued before the click, and an empty pending list afterwards shows
 * that the command asked for them. Commands that open a modal dialog are answered through the
 * shared RunModal hook, which is installed beforehand. Several commands refuse to run while
 * NeedToSave or GlobalPVIsWrong is set, so tests that chain commands clear both in between.
 */
#include "EstimateFilesFixture.h"

#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "estimate/minute/FixPVInMin.h"
#include "estimate/minute/Progress.h"
#include "estimate/tasks/ProgressStatement.h"
#include "estimate/tasks/TaskTree.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace mainwindowtest {

using startup::Text;
using testsupport::Ui;

namespace {

// These slots index the column definitions and the minute field dictionary alike, so one number
// gives both where a column is shown and which database field holds its values.
constexpr int ProgressContractedSlot = 36;
constexpr int ProgressPercentageSlot = 37;
constexpr int ProgressPeriodSlot = 38;
// Task 3.1: a cable (10 m), a socket and a box (1 u each).
const QString ProgressCableKey = QStringLiteral("0103010000000000");
const QString ProgressCable = QString::fromUtf8("Câble U-1000 R2V 3G2,5");
const QString ProgressSocket = QStringLiteral("Prise 2P+T 16 A");
const QString ProgressBox = QString::fromUtf8("Boîte d'encastrement");

QString ProgressFieldOf(int slot)
{
    return startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldName;
}

// The progress statements through the tools of the main window, on the shipped sample.
class ProgressCommands : public EstimateFilesTest {
protected:
    // The base fixture runs first; the field table is built here because the tests turn slots into
    // field names through ProgressFieldOf.
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::BuildMinuteFieldTable();
        PrepareTempFolderAndSettings();
        database::G().BufferDatabase = database::OpenBufferDatabase();
        startup::G().MenusReady = true;
    }
    // The sample opened from `archive`, its minute showing the contracted quantity,
    // percentage and period columns.
    estimatewindow::Poste& openWithProgressColumns(const QString& archive)
    {
        Open(archive);
        estimatewindow::Poste* window = CurrentWindow();
        EXPECT_NE(window, nullptr);
        auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(window->QuotationID)];
        // The highest position in use is looked up first so that the added columns go after the
        // existing ones: if it is 12, the three columns get 13, 14 and 15.
        qint16 last = 0;
        for (const auto& d : defs)
            last = std::max(last, d.PositionOfField);
        const std::pair<int, int> columns[] = {{ProgressContractedSlot, tasks::ContractedQuantityCaption},
                                               {ProgressPercentageSlot, tasks::PercentageCaption},
                                               {ProgressPeriodSlot, tasks::SecondTermCaption}};
        // The working set and the stored minute set the minute view copies from.
        auto& stored = startup::G().Estimates.ColumnDefs[std::size_t(window->QuotationID)];
        for (const auto& [slot, caption] : columns) {
            defs[std::size_t(slot)].ShownFieldName = Text(caption);
            defs[std::size_t(slot)].PositionOfField = ++last;
            // The whole definition is copied once its caption and position are both set; copied
            // earlier, the stored set would lack one of them.
            stored[std::size_t(slot)] = defs[std::size_t(slot)];
        }
        return *window;
    }
    // The menus are refreshed before the tool is looked up, so the enabled check reflects flags
    // the test has just changed on the window. A missing or disabled tool is reported as a failure
    // under its id, but the click is still attempted.
    bool click(const char* id)
    {
        toolbars::UpdateMenusForCurrentView(0);
        toolbar::Tool* tool = frame->SSToolBarsMDITR->tool(QLatin1String(id));
        EXPECT_TRUE(tool && tool->enabled()) << id;
        return frame->SSToolBarsMDITR->clickTool(QLatin1String(id));
    }
    // Line number -> (description, value of `field`) of the task's lines 1 and over.
    static std::map<int, std::pair<QString, double>> lines(const dao::Database& db, const QString& key,
                                                           const QString& field)
    {
        std::map<int, std::pair<QString, double>> found;
        // A field name cannot be bound as a parameter, so it is put into the statement text
        // between brackets; the task key is bound.
        dao::Recordset r = db.OpenRecordset(
            QStringLiteral("SELECT LineNumber, Description, [%1] FROM Minute WHERE TaskIndex = ? AND LineNumber > 0")
                .arg(field),
            {key}, dao::dbOpenSnapshot);
        // A NULL field reads as 0, so a comparison cannot tell an empty value from a zero. Lines
        // are keyed by number: if two shared one, the later would replace the earlier and the map
        // would come out short, which makes wrong renumbering visible.
        for (; !r.EOF_(); r.MoveNext())
            found[r(0).Value().toInt()] = {r(1).Value().toString(), r(2).Value().toDouble()};
        return found;
    }
    // The database inside a copy of the archive `archive`.
    static QString UnpackedCopy(const QString& archive, const QString& name)
    {
        const QString copy = testsupport::Home() + "check/" + name + ".dvz";
        QDir().mkpath(testsupport::Home() + "check");
        EXPECT_TRUE(QFile::copy(archive, copy));
        EXPECT_EQ(estimatefile::PackOrUnpackEstimate({}, copy, estimatefile::KillArchive), "");
        return estimatefile::SiblingPath(copy, ".DEV");
    }
    static bool SituationFlagOf(const dao::Database& db)
    {
        dao::Recordset r =
            db.OpenRecordset(QStringLiteral("SELECT OptionValue FROM OptionsTable WHERE OptionLabel = 'IsASituation'"),
                             {}, dao::dbOpenSnapshot);
        // A missing option row counts as not being a statement, the same as a stored 0.
        return !r.EOF_() && r(0).Value().toDouble() != 0;
    }
    // The sample turned into a statement "Job - 001" through "ID_TransformTracking",
    // keeping its lines without quantity (`keepEmpty`) or not.
    estimatewindow::Poste& convert(const QString& archive, bool keepEmpty)
    {
        estimatewindow::Poste& window = openWithProgressColumns(archive);
        // Gives the sample one line without quantity, so that the question answered by `keepEmpty`
        // has a line to act on: the cable goes from 10 to 0, while the socket and the box keep 1.
        window.WPRObject.Execute("UPDATE Minute SET Quantity = 0 WHERE TaskIndex = ? AND LineNumber = 1",
                                 {ProgressCableKey});
        Ui().expectBox(Text(8003), ui::vbYes); // the sample's lines have no forced selling price
        Ui().expectBox(Text(7466), ui::vbYes);
        Ui().expectBox(Text(7477), keepEmpty ? ui::vbYes : ui::vbNo);
        Ui().expectSaveFile(testsupport::Home() + "jobs/Job - 001.dvz");
        // Saved again with its quantity formula, its prices to recalculate.
        Ui().expectBox(Text(7827), ui::vbYes);
        // The conversion can leave the window with prices to recalculate or changes to save;
        // callers clear GlobalPVIsWrong and NeedToSave before they click another progress tool,
        // which would otherwise refuse.
        EXPECT_TRUE(click("ID_TransformTracking"));
        return window;
    }
};

TEST_F(ProgressCommands, EachRefusalShowsItsWarningAndLeavesTheEstimateAlone)
{
    using Setup = std::function<void(estimatewindow::Poste&)>;
    // One refusal: `statement` sets whether the window passes for a statement, `setup` raises the
    // single obstacle, and `text` is the number of the warning expected.
    struct Case {
        const char* tool;
        bool statement;
        Setup setup;
        int text;
    };
    const Setup unsaved = [](estimatewindow::Poste& w) { w.NeedToSave = true; };
    const Setup pricesWrong = [](estimatewindow::Poste& w) { w.GlobalPVIsWrong = true; };
    const Setup outOfManagement = [](estimatewindow::Poste& w) { w.Options.DoNotRecordToManagement = true; };
    // The warning depends on the kind of estimate as well as on the tool: with unsaved changes,
    // the next-statement tool shows text 7479 on an estimate but 7832 on a statement.
    const Case cases[] = {
        {"ID_TrackToTrack", true, unsaved, 7832},
        {"ID_TransformTracking", false, unsaved, 7479},
        {"ID_TransformEstimate", true, unsaved, 7480},
        {"ID_BoutonSituationSuivante", false, unsaved, 7479},
        {"ID_BoutonSituationSuivante", true, unsaved, 7832},
        {"ID_TransformTracking", false, pricesWrong, 7942},
        {"ID_TrackToTrack", true, pricesWrong, 7942},
        {"ID_TrackToTrack", true, outOfManagement, 8241},
        {"ID_TransformTracking", false, outOfManagement, 8244},
    };
    const QString archive = Archive();
    estimatewindow::Poste& window = openWithProgressColumns(archive);
    const QString name = startup::GetEstimateFileName(window.QuotationID);
    // Taken once before the loop: no case may change the quantities, so the same snapshot serves
    // for them all.
    const auto quantities = lines(window.WPRObject, ProgressCableKey, "Quantity");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        window.Options.ThisEstimateIsASituation = c.statement;
        // The window is shared by the cases, so the three flags are cleared before the setup; an
        // obstacle left from the previous case could bring up a different warning.
        window.NeedToSave = window.GlobalPVIsWrong = window.Options.DoNotRecordToManagement = false;
        c.setup(window);
        Ui().expectBox(Text(c.text));
        EXPECT_TRUE(click(c.tool));
        // An empty pending list proves that the warning was shown; the checks below then prove
        // that the command stopped before it touched the file name, the kind of estimate or the
        // lines.
        EXPECT_TRUE(Ui().pending().isEmpty());
        EXPECT_EQ(startup::GetEstimateFileName(window.QuotationID), name);
        EXPECT_EQ(window.Options.ThisEstimateIsASituation, c.statement);
        EXPECT_EQ(lines(window.WPRObject, ProgressCableKey, "Quantity"), quantities);
        EXPECT_TRUE(startup::G().DialogParam14.isEmpty());
    }
}

// Save as of a statement with unsaved changes and its measured quantities shown (as the
// minute's File menu asks it) is refused: the warning names the column; once the
// statement is saved, Save as asks for the file.
TEST_F(ProgressCommands, AnUnsavedStatementShowingItsMeasuredQuantitiesIsSavedFirst)
{
    const auto saveAs = [](estimatewindow::Poste& window) {
        qint16 index = 5;
        static_cast<startup::EstimateWindowBase&>(window).MnuFileItem_Click(index);
    };
    constexpr int MeasuredSlot = 39;
    estimatewindow::Poste& window = openWithProgressColumns(Archive());
    const QString name = startup::GetEstimateFileName(window.QuotationID);
    auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(window.QuotationID)];
    // The measured column needs a position after the last one in use, as the refusal concerns a
    // statement that shows this column.
    qint16 last = 0;
    for (const auto& d : defs)
        last = std::max(last, d.PositionOfField);
    defs[MeasuredSlot].ShownFieldName = Text(tasks::FirstTermCaption);
    defs[MeasuredSlot].PositionOfField = ++last;
    window.Options.ThisEstimateIsASituation = true;
    window.NeedToSave = true;
    // Set to a value other than 0 so that the check after the refusal proves the command resets
    // it.
    startup::G().DialogValue7 = 5;
    Ui().expectBox(Text(7834));
    saveAs(window);
    // Stops the test here if no box was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(Ui().shownBoxes().isEmpty());
    // The whole prompt is compared: text 7832, a blank line, then texts 7833, 7831 and 7835
    // separated by spaces.
    EXPECT_EQ(Ui().shownBoxes().back().prompt, Text(7832) + "\n\n" + Text(7833) + " " + Text(7831) + " " + Text(7835));
    EXPECT_EQ(startup::GetEstimateFileName(window.QuotationID), name);
    EXPECT_TRUE(window.NeedToSave);
    EXPECT_EQ(startup::G().DialogValue7, 0);

    // With the flag cleared the same menu entry gets past the refusal and reaches the file dialog,
    // though the measured column is still shown.
    window.NeedToSave = false;
    Ui().expectSaveFile(QString());
    saveAs(window);
    EXPECT_TRUE(Ui().pending().isEmpty());
    EXPECT_EQ(startup::GetEstimateFileName(window.QuotationID), name);
}

// Into a statement: the quantities move into the contracted column, the lines
// without one go and the others are numbered again, the statement is a new file
// and the estimate's file keeps its quantities; back, the quantities return.
TEST_F(ProgressCommands, EstimateBecomesAStatementInANewFileAndTurnsBack)
{
    const QString archive = Archive();
    estimatewindow::Poste& window = convert(archive, false);
    EXPECT_TRUE(Ui().pending().isEmpty());
    const QString statement = testsupport::Home() + "jobs/Job - 001.dvz";
    // Paths are compared in upper case, so a difference in letter case alone does not fail the
    // test.
    EXPECT_EQ(startup::GetEstimateFileName(window.QuotationID).toUpper(), statement.toUpper());
    EXPECT_TRUE(window.Options.ThisEstimateIsASituation);
    EXPECT_FALSE(window.Options.DoNotRecordToManagement);
    using Lines = std::map<int, std::pair<QString, double>>;
    EXPECT_EQ(lines(window.WPRObject, ProgressCableKey, ProgressFieldOf(ProgressContractedSlot)),
              (Lines{{1, {ProgressSocket, 1}}, {2, {ProgressBox, 1}}}));
    // Held by reference, so the check at the end of the test sees the definitions as they are
    // after the conversion back.
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(window.QuotationID)];
    // A column's place in the sheet is its position plus 3. The letters are worked out from the
    // current positions because the formula has to follow wherever the columns were added.
    const QString contracted = startup::ColumnNumberToLetters(defs[ProgressContractedSlot].PositionOfField + 3);
    const QString percentage = startup::ColumnNumberToLetters(defs[ProgressPercentageSlot].PositionOfField + 3);
    // The quantity column, slot 4, becomes a product of the two others, written for row 2: a
    // contracted quantity of 1 at 50 % gives 0.5.
    EXPECT_EQ(defs[4].ColumnFormula, contracted + "2*" + percentage + "2/100");
    EXPECT_EQ(window.TheWhereAmIString, "A"); // converted from the task view
    {
        // The statement's file holds the converted lines; the estimate's, its quantities.
        dao::Database saved = dao::DBEngine::OpenDatabase(UnpackedCopy(statement, "statement"));
        EXPECT_TRUE(SituationFlagOf(saved));
        EXPECT_EQ(lines(saved, ProgressCableKey, ProgressFieldOf(ProgressContractedSlot)),
                  (Lines{{1, {ProgressSocket, 1}}, {2, {ProgressBox, 1}}}));
        saved.Close();
        dao::Database original = dao::DBEngine::OpenDatabase(UnpackedCopy(archive, "estimate"));
        EXPECT_FALSE(SituationFlagOf(original));
        // The estimate's own file has the cable at 0 instead of 10, so the change made by convert
        // was written to it, but it still has three lines: the removal and the renumbering went to
        // the statement's file alone.
        EXPECT_EQ(lines(original, ProgressCableKey, "Quantity"),
                  (Lines{{1, {ProgressCable, 0}}, {2, {ProgressSocket, 1}}, {3, {ProgressBox, 1}}}));
        original.Close();
    }

    // Both flags are cleared because turning a statement back is refused while changes wait to be
    // saved, with text 7480, and prices waiting for recalculation block progress commands too.
    window.GlobalPVIsWrong = false;
    window.NeedToSave = false;
    Ui().expectBox(Text(7475), ui::vbYes);
    Ui().expectSaveFile(testsupport::Home() + "jobs/Job again.dvz");
    Ui().expectBox(Text(7827), ui::vbYes);
    EXPECT_TRUE(click("ID_TransformEstimate"));
    EXPECT_TRUE(Ui().pending().isEmpty());
    EXPECT_FALSE(window.Options.ThisEstimateIsASituation);
    // The quantities come back from the contracted column, which is left at 0. The cable removed
    // on the way in does not return, so the numbering stays 1 and 2.
    EXPECT_EQ(lines(window.WPRObject, ProgressCableKey, "Quantity"),
              (Lines{{1, {ProgressSocket, 1}}, {2, {ProgressBox, 1}}}));
    EXPECT_EQ(lines(window.WPRObject, ProgressCableKey, ProgressFieldOf(ProgressContractedSlot)),
              (Lines{{1, {ProgressSocket, 0}}, {2, {ProgressBox, 0}}}));
    // The quantity is typed again rather than calculated, so its formula has to go; left in place,
    // it would multiply a contracted column that now holds 0.
    EXPECT_TRUE(defs[4].ColumnFormula.isEmpty());
}

// "Yes" to keeping the lines without quantity keeps them with their numbers; a
// cancelled Save As leaves the estimate as it was, marked as needing a save.
TEST_F(ProgressCommands, KeptEmptyLinesStayAndACancelledSaveAsChangesNothing)
{
    const QString archive = Archive();
    estimatewindow::Poste& window = openWithProgressColumns(archive);
    // The same preparation as in convert, which cannot be used here because it answers the file
    // dialog with a name.
    window.WPRObject.Execute("UPDATE Minute SET Quantity = 0 WHERE TaskIndex = ? AND LineNumber = 1",
                             {ProgressCableKey});
    Ui().expectBox(Text(8003), ui::vbYes);
    Ui().expectBox(Text(7466), ui::vbYes);
    Ui().expectBox(Text(7477), ui::vbYes);
    Ui().expectSaveFile(QString());
    EXPECT_TRUE(click("ID_TransformTracking"));
    EXPECT_TRUE(Ui().pending().isEmpty());
    EXPECT_EQ(startup::GetEstimateFileName(window.QuotationID).toUpper(), archive.toUpper());
    EXPECT_FALSE(window.Options.ThisEstimateIsASituation);
    // This flag has to be back to false after the cancellation, since a true value would make the
    // next attempt stop with text 8244.
    EXPECT_FALSE(window.Options.DoNotRecordToManagement);
    EXPECT_TRUE(window.NeedToSave);
    EXPECT_EQ(lines(window.WPRObject, ProgressCableKey, "Quantity").size(), 3u);

    // The cancelled attempt left the flag set, and the second attempt would be refused with text
    // 7479 if it stayed so.
    window.NeedToSave = false;
    Ui().expectBox(Text(8003), ui::vbYes);
    Ui().expectBox(Text(7466), ui::vbYes);
    Ui().expectBox(Text(7477), ui::vbYes);
    Ui().expectSaveFile(testsupport::Home() + "jobs/Job - 001.dvz");
    Ui().expectBox(Text(7827), ui::vbYes);
    // On a plain estimate the next-statement tool runs the conversion itself, which is why the
    // same questions are queued as for ID_TransformTracking.
    EXPECT_TRUE(click("ID_BoutonSituationSuivante"));
    EXPECT_TRUE(window.Options.ThisEstimateIsASituation);
    using Lines = std::map<int, std::pair<QString, double>>;
    EXPECT_EQ(lines(window.WPRObject, ProgressCableKey, ProgressFieldOf(ProgressContractedSlot)),
              (Lines{{1, {ProgressCable, 0}}, {2, {ProgressSocket, 1}}, {3, {ProgressBox, 1}}}));
}

// The next statement: saved under a new name, its period column emptied, while
// the statement it came from keeps its values.
TEST_F(ProgressCommands, NextStatementIsSavedUnderANewNameWithItsPeriodEmptied)
{
    const QString archive = Archive();
    estimatewindow::Poste& window = convert(archive, true);
    ASSERT_TRUE(window.Options.ThisEstimateIsASituation);
    // Fills the period column of every task line with 5, a value that tells the emptied new
    // statement from the untouched previous one.
    window.WPRObject.Execute(
        QStringLiteral("UPDATE Minute SET [%1] = 5 WHERE LineNumber > 0").arg(ProgressFieldOf(ProgressPeriodSlot)));
    window.GlobalPVIsWrong = false;
    window.NeedToSave = false;
    const QString next = testsupport::Home() + "jobs/Job - 002.dvz";
    // No message box is queued: going from one statement to the next asks for a file name and none
    // of the conversion's questions.
    Ui().expectSaveFile(next);
    EXPECT_TRUE(click("ID_BoutonSituationSuivante"));
    EXPECT_TRUE(Ui().pending().isEmpty());
    EXPECT_EQ(startup::GetEstimateFileName(window.QuotationID).toUpper(), next.toUpper());
    EXPECT_TRUE(startup::G().DialogParam14.isEmpty());
    EXPECT_FALSE(window.Options.DoNotRecordToManagement);
    using Lines = std::map<int, std::pair<QString, double>>;
    const Lines emptied{{1, {ProgressCable, 0}}, {2, {ProgressSocket, 0}}, {3, {ProgressBox, 0}}};
    EXPECT_EQ(lines(window.WPRObject, ProgressCableKey, ProgressFieldOf(ProgressPeriodSlot)), emptied);

    // Read from the file on disk, since the window now works on the new statement. The 5s found
    // there also show that the change was written to the previous statement before the period was
    // emptied.
    dao::Database previous =
        dao::DBEngine::OpenDatabase(UnpackedCopy(testsupport::Home() + "jobs/Job - 001.dvz", "previous"));
    EXPECT_EQ(lines(previous, ProgressCableKey, ProgressFieldOf(ProgressPeriodSlot)),
              (Lines{{1, {ProgressCable, 5}}, {2, {ProgressSocket, 5}}, {3, {ProgressBox, 5}}}));
    previous.Close();
}

// Saved as its next period, a statement keeps each line's quantity in its first-term
// column and the line's unit selling price in the column of text 8040.
TEST_F(ProgressCommands, NextStatementCarriesTheQuantitiesIntoItsFirstTermColumn)
{
    constexpr int FirstTermSlot = 39;
    constexpr int SellingPriceSlot = 40;
    const QString archive = Archive();
    estimatewindow::Poste& window = convert(archive, true);
    // The two columns are added after the conversion, behind the three that
    // openWithProgressColumns placed.
    auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(window.QuotationID)];
    qint16 last = 0;
    for (const auto& d : defs)
        last = std::max(last, d.PositionOfField);
    for (const auto& [slot, caption] : {std::pair{FirstTermSlot, tasks::FirstTermCaption},
                                        std::pair{SellingPriceSlot, tasks::OtherProgressCaption1}}) {
        defs[std::size_t(slot)].ShownFieldName = Text(caption);
        defs[std::size_t(slot)].PositionOfField = ++last;
    }
    window.WPRObject.Execute("UPDATE Minute SET Quantity = LineNumber + 2 WHERE TaskIndex = ? AND LineNumber > 0",
                             {ProgressCableKey});
    window.GlobalPVIsWrong = false;
    window.NeedToSave = false;
    Ui().expectSaveFile(testsupport::Home() + "jobs/Job - 002.dvz");
    EXPECT_TRUE(click("ID_BoutonSituationSuivante"));
    EXPECT_TRUE(Ui().pending().isEmpty());
    const auto quantities = lines(window.WPRObject, ProgressCableKey, ProgressFieldOf(4));
    const auto firstTerms = lines(window.WPRObject, ProgressCableKey, ProgressFieldOf(FirstTermSlot));
    ASSERT_EQ(firstTerms.size(), 3u);
    // The first terms are compared with the quantities as they stand after the command, not with
    // fixed numbers; the check for a value other than 0 below keeps two empty columns from passing
    // as equal.
    EXPECT_EQ(firstTerms, quantities);
    EXPECT_NE(firstTerms.at(1).second, 0);
    EXPECT_GT(lines(window.WPRObject, ProgressCableKey, ProgressFieldOf(SellingPriceSlot)).at(1).second, 0);
    EXPECT_TRUE(window.NeedToSave);
}

} // namespace

namespace {

// The row of the task sheet that shows `key`.
int ProgressTaskRowOf(estimatewindow::Poste& window, const QString& key)
{
    const sheet::Sheet& tasks = window.EstimateBook().sheet(1);
    for (int row = 3; row <= tasks.lastRow(); ++row)
        if (tasks.text(row, 10) == key)
            return row;
    return 0;
}

// The percentage dialog answered with `typed` %, after 150 % and "nan", which it refuses
// (text 7241 each).
void AnswerProgressDialogWith(const QString& typed)
{
    // The text is captured by value because the hook runs later, when the command opens its
    // dialog, and it stays installed until another one replaces it.
    database::G().RunModal = [typed](QDialog& dialog) {
        auto& progress = dynamic_cast<minute::Progress&>(dialog);
        // The third option is the one that opens the text field for a percentage of the user's
        // choice.
        progress.Option1[2]->click();
        EXPECT_TRUE(progress.Text1->isEnabled());
        for (const char* refused : {"150", "nan"}) {
            progress.Text1->setText(refused);
            progress.Command1->click();
            // A QDialog's result is Rejected until it is accepted, so this shows that the button
            // did not accept the entry. Each refusal also uses up one box with text 7241, which
            // the caller has to queue.
            EXPECT_EQ(progress.result(), QDialog::Rejected) << refused; // still open
        }
        progress.Text1->setText(typed);
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            progress.grab().save("/tmp/Progress.png");
        progress.Command1->click();
        EXPECT_EQ(progress.result(), QDialog::Accepted);
    };
}

// In the task view the task of the current row reaches the percentage typed;
// in the minute view every line of the open minute reaches 100 %.
TEST_F(ProgressCommands, Reach100SetsThePercentageOfTheTaskOrOfTheOpenMinute)
{
    const QString archive = Archive();
    estimatewindow::Poste& window = convert(archive, true);
    window.GlobalPVIsWrong = false;
    window.NeedToSave = false;
    window.MenuStrip("A");
    using Lines = std::map<int, std::pair<QString, double>>;
    const QString otherTask = "0102010000000000";
    // Snapshot of a second task, used to prove that the command in the task view stays within the
    // current row's task.
    const auto otherBefore = lines(window.WPRObject, otherTask, ProgressFieldOf(ProgressPercentageSlot));
    // The command takes its task from the selected row, so the selection has to be made before the
    // click.
    window.EstimateBook().sheet(1).setSelection(sheet::Range::cell(ProgressTaskRowOf(window, ProgressCableKey), 2));

    AnswerProgressDialogWith("50");
    Ui().expectBox(Text(7241)); // 150 % refused first
    Ui().expectBox(Text(7241)); // then "nan"
    // The confirmation repeats the percentage with two decimals: the typed 50 appears as 50.00%.
    Ui().expectBox(Text(7930) + " 50.00% " + Text(7925), ui::vbYes);
    EXPECT_TRUE(click("ID_Reach100"));
    EXPECT_TRUE(Ui().pending().isEmpty());
    // The cable's contracted quantity is 0: its percentage stays; the others' are 1.
    EXPECT_EQ(lines(window.WPRObject, ProgressCableKey, ProgressFieldOf(ProgressPercentageSlot)),
              (Lines{{1, {ProgressCable, 0}}, {2, {ProgressSocket, 50}}, {3, {ProgressBox, 50}}}));
    // The quantities follow the formula contracted × percentage / 100: 0 for the cable, and 1 × 50
    // / 100 = 0.5 for the socket and the box.
    EXPECT_EQ(lines(window.WPRObject, ProgressCableKey, "Quantity"),
              (Lines{{1, {ProgressCable, 0}}, {2, {ProgressSocket, 0.5}}, {3, {ProgressBox, 0.5}}}));
    ASSERT_FALSE(otherBefore.empty());
    EXPECT_EQ(lines(window.WPRObject, otherTask, ProgressFieldOf(ProgressPercentageSlot)), otherBefore);
    EXPECT_TRUE(window.GlobalPVIsWrong);

    // Gives the cable a contracted quantity, since a line at 0 is skipped; at 100 % it must then
    // reach a quantity of 4.
    window.WPRObject.Execute(QStringLiteral("UPDATE Minute SET [%1] = 4 WHERE TaskIndex = ? AND LineNumber = 1")
                                 .arg(ProgressFieldOf(ProgressContractedSlot)),
                             {ProgressCableKey});
    // Tree items count from 0 while task rows start at 3, so row 3 is item 0. The task is made
    // current before the switch to the minute view so that its minute is the one opened.
    window.Catalog()->setCurrentItem(
        tasks::FindTreeItem(*window.Catalog(), ProgressTaskRowOf(window, ProgressCableKey) - 3));
    window.MenuStrip("M");
    ASSERT_EQ(window.TheWhereAmIString, "M");
    // Accepts the dialog as it opens, without choosing an option, which stands for 100 %.
    // Replacing the hook matters here: the previous one would type 50 again.
    database::G().RunModal = [](QDialog& dialog) { dynamic_cast<minute::Progress&>(dialog).Command1->click(); };
    Ui().expectBox(Text(7487) + " " + Text(7488), ui::vbYes);
    EXPECT_TRUE(click("ID_Reach100"));
    EXPECT_TRUE(Ui().pending().isEmpty());
    EXPECT_EQ(lines(window.WPRObject, ProgressCableKey, ProgressFieldOf(ProgressPercentageSlot)),
              (Lines{{1, {ProgressCable, 100}}, {2, {ProgressSocket, 100}}, {3, {ProgressBox, 100}}}));
    EXPECT_EQ(lines(window.WPRObject, ProgressCableKey, "Quantity"),
              (Lines{{1, {ProgressCable, 4}}, {2, {ProgressSocket, 1}}, {3, {ProgressBox, 1}}}));
}

} // namespace

namespace {

// The forced-price fix dialog answered with option `option`.
void AnswerFixDialogWith(int option)
{
    // The option is captured by value, as the hook runs after this function has returned.
    database::G().RunModal = [option](QDialog& dialog) {
        auto& fix = dynamic_cast<minute::FixPVInMin&>(dialog);
        EXPECT_TRUE(fix.Option1[2]->isEnabled()); // the transposition is offered too
        fix.Option1[std::size_t(option)]->click();
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            fix.grab().save("/tmp/FixPVInMin.png");
        fix.Command1->click();
    };
}

// The fix refuses an estimate whose prices or changes wait; then every line
// takes its selling price as forced price (a negative one positive, its quantity
// negated), a forced price stays, and no task keeps its forced mode.
TEST_F(ProgressCommands, FixInMinutesForcesTheSellingPriceOfEveryLine)
{
    estimatewindow::Poste& window = openWithProgressColumns(Archive());
    const dao::Database& db = window.WPRObject;
    // FreeDouble1 holds the selling price and FreeDouble2 the forced one. This line has more
    // decimals than a rounded price may keep, so it tests the rounding.
    db.Execute("UPDATE Minute SET FreeDouble1 = 12.345, FreeDouble2 = NULL WHERE TaskIndex = ? AND LineNumber = 1",
               {ProgressCableKey});
    // The negative case: a price of -50 with quantity 2 must become 50 with quantity -2, which
    // keeps the line's total at -100.
    db.Execute("UPDATE Minute SET FreeDouble1 = -50, FreeDouble2 = NULL, Quantity = 2 WHERE TaskIndex = ? AND "
               "LineNumber = 2",
               {ProgressCableKey});
    db.Execute("UPDATE Minute SET FreeDouble1 = 0, FreeDouble2 = NULL WHERE TaskIndex = ? AND LineNumber = 3",
               {ProgressCableKey});
    // A forced price of 30 that differs from the selling price of 8 shows whether the fix
    // overwrites prices already forced.
    db.Execute("UPDATE Minute SET FreeDouble1 = 8, FreeDouble2 = 30 WHERE TaskIndex = '0102010000000000'");
    // Puts every task in forced mode, so the count of 0 at the end can come from the fix alone.
    db.Execute("UPDATE WordProc SET WPRForcedMode = -1");

    for (const auto& [setup, text] : std::vector<std::pair<std::function<void()>, int>>{
             {[&] { window.NeedToSave = true; }, 7479}, {[&] { window.GlobalPVIsWrong = true; }, 7942}}) {
        // Clears both flags before raising one, so that each pass meets a single reason to refuse.
        window.NeedToSave = window.GlobalPVIsWrong = false;
        setup();
        Ui().expectBox(Text(text));
        EXPECT_TRUE(click("ID_FixInMin"));
        // The forced price was set to NULL and still reads as 0, so the refused command forced
        // nothing.
        EXPECT_TRUE(lines(window.WPRObject, ProgressCableKey, "FreeDouble2").at(1).second == 0);
    }
    window.NeedToSave = window.GlobalPVIsWrong = false;
    AnswerFixDialogWith(0);
    Ui().expectBox(Text(7995), ui::vbYes);
    Ui().expectBox(Text(8006), ui::vbYes);
    EXPECT_TRUE(click("ID_FixInMin"));
    EXPECT_TRUE(Ui().pending().isEmpty());
    // The number of decimals comes from the window's own price settings, so the expected price
    // follows them instead of assuming a fixed rounding.
    const int digits = window.Prices().GetNbDecRoundedPriceInMinutes();
    using Lines = std::map<int, std::pair<QString, double>>;
    EXPECT_EQ(lines(db, ProgressCableKey, "FreeDouble2"),
              (Lines{{1, {ProgressCable, startup::RoundToDecimals(12.345, digits)}},
                     {2, {ProgressSocket, 50}},
                     {3, {ProgressBox, 0}}}));
    EXPECT_EQ(lines(db, ProgressCableKey, "Quantity").at(2).second, -2);
    for (const auto& [line, value] : lines(db, "0102010000000000", "FreeDouble2"))
        EXPECT_EQ(value.second, 30) << line;
    dao::Recordset forced =
        db.OpenRecordset("SELECT COUNT(*) FROM WordProc WHERE WPRForcedMode <> 0", {}, dao::dbOpenSnapshot);
    EXPECT_EQ(forced(0).Value().toInt(), 0);
    // Changing prices and quantities leaves the totals to be recalculated and the estimate to be
    // saved, so another fix would be refused until both are done.
    EXPECT_TRUE(window.GlobalPVIsWrong);
    EXPECT_TRUE(window.NeedToSave);
}

// Lines and groups: the heading line takes the group's total as its price (with
// quantity 1 and the default unit when it had none), its members are forced to zero.
TEST_F(ProgressCommands, FixInMinutesForcesAGroupOnItsHeadingLine)
{
    estimatewindow::Poste& window = openWithProgressColumns(Archive());
    const dao::Database& db = window.WPRObject;
    // The sample's lines are removed so that the group below makes up the whole minute of the
    // task.
    db.Execute("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber > 0", {ProgressCableKey});
    // The third character of the flags gives the line's place in the group: F for the heading, G
    // for a member. The strings keep their padding to ten characters, because the position
    // matters.
    const std::tuple<int, const char*, double> rows[] = {
        {1, "  F       ", 10}, {2, "  G       ", 20}, {3, "  G       ", 30}};
    for (const auto& [line, flags, price] : rows)
        db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Quantity, FreeField, "
                   "LineSellingPrice, FreeDouble1, TotalCost) VALUES (?, ?, ?, '', 0, ?, ?, ?, 0)",
                   {ProgressCableKey, line, QString::number(line), QString(flags), price, price});
    AnswerFixDialogWith(1);
    Ui().expectBox(Text(7998), ui::vbYes); // no quantity-per-unit column
    Ui().expectBox(Text(7995), ui::vbYes);
    Ui().expectBox(Text(8006), ui::vbYes);
    EXPECT_TRUE(click("ID_FixInMin"));
    EXPECT_TRUE(Ui().pending().isEmpty());
    using Lines = std::map<int, std::pair<QString, double>>;
    // The heading takes 10 + 20 + 30 = 60. The members get -1, which marks a price forced to zero,
    // because a plain 0 would read the same as no forced price.
    EXPECT_EQ(lines(db, ProgressCableKey, "FreeDouble2"), (Lines{{1, {"1", 60}}, {2, {"2", -1}}, {3, {"3", -1}}}));
    // With its quantity left at 0 the heading would bring none of the 60 into the total, so it
    // becomes 1.
    EXPECT_EQ(lines(db, ProgressCableKey, "Quantity").at(1).second, 1);
    dao::Recordset unit = db.OpenRecordset("SELECT Unit FROM Minute WHERE TaskIndex = ? AND LineNumber = 1",
                                           {ProgressCableKey}, dao::dbOpenSnapshot);
    EXPECT_EQ(unit(0).Value().toString(), Text(2411));
}

} // namespace

} // namespace mainwindowtest

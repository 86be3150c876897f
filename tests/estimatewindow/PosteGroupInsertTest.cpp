/*
 * Tests the ways a group of a group base gets into the lines of an open estimate: a direct
 * insertion request, the group window's insert tool, a spreadsheet frame and a base prefix typed
 * in a line. It also covers taking an inserted calculation group back to its source. Each test
 * builds its bases and estimate through openMinute, acts through the windows, and reads the
 * estimate's own database to compare lines. Global hooks in transfer::G() connect the parts; they
 * outlive a test, so those that set them clear them at the end.
 */
#include "estimatewindow/Poste.h"

#include "attachments/LineAttachments.h"
#include "database/ArticleDatabase.h"
#include "database/FieldFiles.h"
#include "database/GroupDatabase.h"
#include "exchange/word/AmountInWords.h"
#include "groups/GroupDocumentTags.h"
#include "groups/GroupExcelImportDialog.h"
#include "groups/GroupList.h"
#include "groups/GroupRunPanel.h"
#include "groups/GroupWorkbook.h"
#include "groups/ListGroupMatrix.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "platform/zip/Members.h"
#include "PosteFixture.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "TestSupport.h"
#include "transfer/BasePrefixes.h"
#include "transfer/Globals.h"
#include "transfer/GroupInsertion.h"
#include "transfer/GroupWindowBase.h"
#include "transfer/OpenDatabaseWindow.h"
#include "transfer/TransferFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;

// The key of task 1.1, which is position 2 in the small tree.
const QString InsertedGroupTask = QStringLiteral("0101010000000000");

// Task 1.1 holds lines "L1" and "L2"; directory 1 an article base, directory 2 a group base
// whose group 1 holds two articles.
class PosteGroupInsertTest : public test::PosteFixture {
protected:
    // Prepares everything in the order the window needs: bases, field table, estimate file, then
    // the window with task 1.1 in view M. The descriptions of the two lines can be replaced, as
    // the prefix test does.
    Poste& openMinute(const QString& firstLine = QStringLiteral("L1"), const QString& secondLine = QStringLiteral("L2"))
    {
        for (int d = 1; d <= 2; ++d) {
            G().DatabaseDirectories[std::size_t(d)] = testsupport::Home() + QStringLiteral("Bases%1/").arg(d);
            QDir().mkpath(G().DatabaseDirectories[std::size_t(d)]);
        }
        const QString articles = G().DatabaseDirectories[1];
        EXPECT_FALSE(database::CreateArticleDatabase(articles, QStringLiteral("Base.TRB"), {}));
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(articles + QStringLiteral("Base.TRB"));
        base.Execute(QStringLiteral("INSERT INTO Articles (Description, Reference, HardPrice, Unit) VALUES "
                                    "('Cable', 'C1', 2.5, 'M'), ('Gaine', 'G1', 4, 'M')"));
        base.Close();
        const QString groups = G().DatabaseDirectories[2];
        EXPECT_FALSE(database::CreateGroupDatabase(groups, QStringLiteral("Groupes.GRP"), true, false));
        base = dao::DBEngine::DefaultWorkspace().OpenDatabase(groups + QStringLiteral("Groupes.GRP"));
        // The first group of the new base, so its index is 1; the articles below refer to it by
        // AuxGroupIndex.
        base.Execute(QStringLiteral("INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference, GroupUnit) "
                                    "VALUES ('Saignee', 1, 'S1', 'ML')"));
        // ArticlePath 1 and 'Base.TRB' lead to the article base made above. The group holds
        // quantities per unit, 2 and 3, and no prices: the 2.5 and 4 that tests expect come from
        // that base.
        base.Execute(
            QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, ArticleReference, "
                           "ArticleQuantity, ArticlePath, ArticleDatabase, AuxGroupIndex) VALUES "
                           "(1, 'Cable', 'C1', 2, 1, 'Base.TRB', 1), (2, 'Gaine', 'G1', 3, 1, 'Base.TRB', 1)"));
        base.Close();

        // SetUp has reset the minute's program-wide values, so the field table has to be built
        // again before a minute is shown.
        startup::BuildMinuteFieldTable();
        const QString path = tasks::test::MakeEstimate(QStringLiteral("GroupInsert"), test::SmallTree);
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute(QStringLiteral("DELETE FROM Minute"));
        for (int line = 0; line <= 2; ++line)
            db.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, TimeUnit, "
                                      "Supplier, Reference, Familly, UserDefinedField, DatabaseSource, FreeField, "
                                      "IndexForWholeMinute) VALUES (?, ?, ?, '', '', '', '', '', '', '', '', 0)"),
                       {InsertedGroupTask, line,
                        line == 0   ? QString()
                        : line == 1 ? firstLine
                                    : secondLine});
        db.Close();
        Poste& w = open(path);
        showMinuteOf(w, 2);
        return w;
    }

    // The group window on the group base, opened as the main window opens it.
    QPointer<groups::ListGroupMatrix> openGroupWindow()
    {
        // The hook stays set after this returns, so a test that calls this puts it back to nullptr
        // itself.
        transfer::G().CreateGroupWindow = [](QWidget* owner) -> QWidget* { return new groups::ListGroupMatrix(owner); };
        QPointer<groups::ListGroupMatrix> window;
        if (!transfer::OpenGroupWindowOn(G().DatabaseDirectories[2] + QStringLiteral("Groupes.GRP"), 2, nullptr))
            return window;
        // The window is not handed back by the call, so it is looked up among the registered group
        // windows.
        for (const QPointer<QWidget>& slot : G().GroupWindows)
            if (auto* made = qobject_cast<groups::ListGroupMatrix*>(slot.data()))
                window = made;
        // Opening goes on in the event loop after the window exists. A window not ready within 5
        // seconds is returned as null, and the caller's assertion then fails.
        if (window && !QTest::qWaitFor([&] { return window->OpeningDone; }, 5000))
            window.clear();
        return window;
    }

    // The defaulted comparison is exact for the numbers too, with no tolerance.
    struct Line {
        QString description;
        double quantity;
        double price;
        bool operator==(const Line&) const = default;
    };
    // Reads the estimate's database and not the sheet on screen, so a line that was merely
    // displayed would not count. The order is that of LineNumber.
    std::vector<Line> lines(Poste& w)
    {
        std::vector<Line> found;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT Description, Quantity, PricePerUnit FROM Minute WHERE TaskIndex = ? AND "
                           "LineNumber > 0 ORDER BY LineNumber"),
            {InsertedGroupTask}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found.push_back({r(0).Value().toString(), r(1).Value().toDouble(), r(2).Value().toDouble()});
        return found;
    }
};

TEST_F(PosteGroupInsertTest, AGroupGoesInAsAHeadingAndPricedLinesAtTheCursor)
{
    Poste& w = openMinute();
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    // The row is searched because the sheet's rows need not match the line numbers. If \"L2\" were
    // missing, the loop would end one row past the last.
    int row = 1;
    while (row <= s.rowCount() && s.text(row, w.Minute.Map.GetTheColFromField(minute::SlotDescription)) != "L2")
        ++row;
    s.setActiveCell(row, w.Minute.Map.GetTheColFromField(minute::SlotDescription));
    // The hook and the target it returns are there because a minute is open; the insertion code
    // reaches the estimate through this target alone in the call below.
    ASSERT_NE(transfer::G().ActiveGroupTarget, nullptr);
    transfer::GroupInsertTarget* target = transfer::G().ActiveGroupTarget();
    ASSERT_NE(target, nullptr);
    transfer::GroupInsertRequest request;
    request.basePath = G().DatabaseDirectories[2] + QStringLiteral("Groupes.GRP");
    request.directory = 2;
    // Group 1 marked with quantity 10, passed as text. Each article's quantity is multiplied by
    // it: 2 x 10 gives 20 for Cable and 3 x 10 gives 30 for Gaine.
    request.marked = {{1, QStringLiteral("10"), QStringLiteral("Saignee"), {}}};

    const transfer::GroupInsertOutcome outcome = transfer::InsertGroupsIntoMinute(request, *target);

    EXPECT_FALSE(outcome.failed);
    // The heading and its articles stand before \"L2\", the line with the cursor. The heading
    // carries the quantity and no price.
    const std::vector<Line> expected = {
        {"L1", 0, 0}, {"Saignee", 10, 0}, {"Cable", 20, 2.5}, {"Gaine", 30, 4}, {"L2", 0, 0}};
    EXPECT_EQ(lines(w), expected);
    EXPECT_TRUE(w.NeedToSave);
}

// A line the estimate refuses halfway through the group takes the lines
// written before it back: the minute stays as it was.
TEST_F(PosteGroupInsertTest, AGroupFailingHalfwayLeavesNoLineOfIt)
{
    Poste& w = openMinute();
    // SQLite refuses just the group's second article. The heading and Cable come before it, so
    // there is something to take back.
    w.WPRObject.Execute(QStringLiteral("CREATE TRIGGER RefuseGaine BEFORE INSERT ON Minute WHEN NEW.Description = "
                                       "'Gaine' BEGIN SELECT RAISE(ABORT, 'line refused'); END"));
    transfer::GroupInsertRequest request;
    request.basePath = G().DatabaseDirectories[2] + QStringLiteral("Groupes.GRP");
    request.directory = 2;
    request.marked = {{1, QStringLiteral("10"), QStringLiteral("Saignee"), {}}};
    testsupport::Ui().expectBox(dao::Error::Make(3000, {QStringLiteral("line refused")}).Description());

    const transfer::GroupInsertOutcome outcome =
        transfer::InsertGroupsIntoMinute(request, *transfer::G().ActiveGroupTarget());

    EXPECT_TRUE(outcome.failed);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    const std::vector<Line> expected = {{"L1", 0, 0}, {"L2", 0, 0}};
    EXPECT_EQ(lines(w), expected);
    // lines() gives the order but not the numbers. A highest number of 2 shows that the old lines
    // were not left renumbered to make room for the group.
    const dao::Recordset numbers =
        w.WPRObject.OpenRecordset(QStringLiteral("SELECT MAX(LineNumber) FROM Minute WHERE TaskIndex = ?"),
                                  {InsertedGroupTask}, dao::dbOpenSnapshot);
    EXPECT_EQ(numbers(0).Value().toInt(), 2);
}

// The group window's insert tool puts its current group into the open minute.
TEST_F(PosteGroupInsertTest, TheGroupWindowsInsertToolFillsTheOpenMinute)
{
    Poste& w = openMinute();
    QPointer<groups::ListGroupMatrix> groupWindow = openGroupWindow();
    ASSERT_TRUE(groupWindow);

    // No group is marked, so the tool takes the window's current one.
    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertGroup")));

    // The cursor stands on the first line: the group goes in before it, with quantity 1.
    const std::vector<Line> expected = {
        {"Saignee", 1, 0}, {"Cable", 2, 2.5}, {"Gaine", 3, 4}, {"L1", 0, 0}, {"L2", 0, 0}};
    EXPECT_EQ(lines(w), expected);
    groupWindow->close();
    transfer::G().CreateGroupWindow = nullptr;
}

// With groups kept as blocks, the insert tool over a line of an inserted
// group asks first; No inserts nothing. Over a plain line it does not ask.
TEST_F(PosteGroupInsertTest, TheInsertToolAsksBeforeGoingIntoAGroupKeptAsABlock)
{
    Poste& w = openMinute();
    QPointer<groups::ListGroupMatrix> groupWindow = openGroupWindow();
    ASSERT_TRUE(groupWindow);
    // Set before the first insertion, so that the group goes in under the block option and the
    // second attempt meets it.
    w.Options.NewDataOptions |= transfer::GroupBlocksBit;
    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertGroup")));
    ASSERT_EQ(lines(w).size(), 5u);
    // Puts the cursor on the first line with this description. A missing line is reported but does
    // not stop the test.
    const auto cursorOn = [&](const char* description) {
        sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        const int col = w.Minute.Map.GetTheColFromField(minute::SlotDescription);
        for (int row = 1; row <= s.rowCount(); ++row)
            if (s.text(row, col) == QLatin1String(description))
                return s.setActiveCell(row, col);
        ADD_FAILURE() << "no line " << description;
    };

    cursorOn("Cable");
    // The question is queued before the click because the box is answered while the tool's action
    // runs. An empty queue afterwards proves that it was asked.
    testsupport::Ui().expectBox(startup::Text(8137), ui::vbNo);
    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertGroup")));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(lines(w).size(), 5u);

    cursorOn("L2");
    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertGroup")));
    // No question is queued for the plain line: three lines join the five.
    EXPECT_EQ(lines(w).size(), 8u);
    groupWindow->close();
    transfer::G().CreateGroupWindow = nullptr;
}

// Group 1 becomes a calculation group: Cable 8 per group, Gaine GROUP_QUANTITY / 1.2,
// B2 = 5 written back to ENV_X; its Word document holds tags, one split over two runs.
void MakeCalculationGroup()
{
    const QString path = G().DatabaseDirectories[2] + QStringLiteral("Groupes.GRP");
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    sheet::Workbook book;
    // The sheets must exist before they can be named, and the names are needed for the reference
    // to B2 below.
    groups::EnsureTwoSheetsInGroupCalc(book);
    groups::NameGroupCalcSheets(book);
    book.sheet(groups::CalcSheet).setNumber(2, 2, 5);
    // The part after WRITE_ is the variable that receives the cell's value: ENV_X gets the 5 of
    // B2.
    book.defineName(QStringLiteral("WRITE_ENV_X"),
                    QLatin1Char('\'') + book.sheet(groups::CalcSheet).name() + QStringLiteral("'!$B$2"));
    // A starting value of 1, needed by the formula in the rows sheet. The insertion puts the
    // marked quantity in its place.
    book.defineName(QLatin1String(groups::GroupQuantityName), QStringLiteral("1"));
    sheet::Sheet& rows = book.sheet(groups::RowsSheet);
    // Rows 3 and 4 of the first column belong to the group's first and second article.
    rows.setNumber(3, 1, 8);
    // With 3 groups this gives 3 / 1.2 = 2.5 per group, and so 2.5 x 3 = 7.5 in the minute line.
    rows.setFormula(4, 1, QStringLiteral("=GROUP_QUANTITY/1.2"));
    ASSERT_EQ(groups::StoreGroupCalcInBase(base, 1, book), QString());

    const auto run = [](const QString& text) {
        return QStringLiteral("<w:r><w:t>") + text + QStringLiteral("</w:t></w:r>");
    };
    // Three paragraphs: a tag inside plain text, a tag cut between two runs, which can be found
    // only by joining their texts, and a cell tag followed by one with an invalid row.
    const QString body = QStringLiteral("<w:p>") + run(QStringLiteral("Qte {RQV-4} m")) +
                         QStringLiteral("</w:p><w:p>") + run(QStringLiteral("{RQ")) + run(QStringLiteral("W-4FB}")) +
                         QStringLiteral("</w:p><w:p>") + run(QStringLiteral("{CET-B2} / {RQV-99x}")) +
                         QStringLiteral("</w:p>");
    const QString document = testsupport::Home() + QStringLiteral("tags.docx");
    // Two members are enough for this test: the tag filling works on word/document.xml, and no
    // word processor opens the file.
    ASSERT_EQ(
        zip::WriteMembers(document, {{QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<Types/>")},
                                     {QStringLiteral("word/document.xml"),
                                      (QStringLiteral("<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body>") +
                                       body + QStringLiteral("</w:body></w:document>"))
                                          .toUtf8()}}),
        0);
    ASSERT_EQ(groups::StoreFileInGroup(base, 1, QStringLiteral("WinWord"), document), QString());
    base.Close();
}

// The text of every paragraph of the document kept by a minute line.
QStringList AttachedParagraphs(const QByteArray& memo, const QString& freeField)
{
    const QString file = testsupport::Home() + QStringLiteral("attached.docx");
    // An attachment that cannot be extracted gives an empty list, which the caller's comparison
    // then reports.
    if (!attachments::ExtractLineAttachment(memo, freeField, attachments::AttachedFile::Document, file))
        return {};
    QList<zip::Member> members;
    zip::ReadMembers(file, members);
    QStringList paragraphs;
    for (const zip::Member& m : members)
        if (m.name == QLatin1String("word/document.xml"))
            for (QString p : QString::fromUtf8(m.data).split(QStringLiteral("</w:p>"))) {
                // Tags are stripped before the entities are decoded. The other way round, text
                // such as \"&lt;... RQV-99x&gt;\" would turn into something that looks like a tag
                // and be removed.
                p.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
                p.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                    .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
                // What follows the last paragraph consists of closing tags and is blank once they
                // are gone.
                if (!p.trimmed().isEmpty())
                    paragraphs << p;
            }
    return paragraphs;
}

// Marked with 3 in the group window, the calculation group goes in with its
// quantities computed for 3, writes ENV_X back once and brings its filled
// document and its workbook to its heading line.
TEST_F(PosteGroupInsertTest, ACalculationGroupComputesItsRowsWritesItsVariableAndBringsItsFiles)
{
    Poste& w = openMinute();
    // The base is changed before the group window opens on it, so the window reads group 1 with
    // its workbook and document.
    MakeCalculationGroup();
    const std::size_t slot = startup::SlotIndex(w.QuotationID);
    auto& e = G().Estimates;
    // The variable starts at 1, so the 5 found at the end must have come from the group's cell.
    e.EstimateVariableNames[slot][0] = QStringLiteral("ENV_X");
    e.EstimateVariableValues[slot][0] = QStringLiteral("1");
    w.NeedToSave = false;
    // Sets the hooks that load a group's workbook and fill its document; both are cleared at the
    // end of the test.
    groups::InstallGroupInsertionHooks();
    QPointer<groups::ListGroupMatrix> groupWindow = openGroupWindow();
    ASSERT_TRUE(groupWindow);
    groupWindow->SSCheck[0]->setChecked(true); // the group's document
    groupWindow->SSCheck[3]->setChecked(true); // the group's workbook
    // Ctrl+3 acts on the current row, so the row is chosen and the text box given the focus first.
    groupWindow->SetCurrentRow(0);
    groupWindow->Text1->setFocus();
    QTest::keyClick(groupWindow->Text1, Qt::Key_3, Qt::ControlModifier);
    // The steps the window's panel shows, in order; the row's captions show
    // with the row reached, never with a step.
    QStringList steps;
    bool captionsWithRow = false;
    bool captionsWithStep = false;
    QTimer poll;
    // An interval of 0 fires on each pass of the event loop, so the panel is sampled whenever the
    // insertion lets events through.
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const groups::GroupRunPanel* panel = groupWindow->RunPanel;
        const QLabel* step = panel->Label1;
        const bool captions = panel->Label28->isVisible() && panel->Label29->isVisible();
        // A non-empty Evolution text means that a row has been reached. The flag stays true once
        // the captions were seen with it.
        if (panel->Evolution->isVisible() && !panel->Evolution->text().isEmpty())
            captionsWithRow = captionsWithRow || captions;
        if (panel->isVisible() && step->isVisible()) {
            captionsWithStep = captionsWithStep || panel->Label28->isVisible() || panel->Label29->isVisible();
            // The same step is seen in many samples, so it is added only when its text differs
            // from the last one.
            if (steps.isEmpty() || steps.back() != step->text())
                steps << step->text();
        }
    });
    poll.start();

    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertGroup")));

    poll.stop();
    // Cable is 8 per group, 24 for three; Gaine is 2.5 per group, 7.5 for three.
    const std::vector<Line> expected = {
        {"Saignee", 3, 0}, {"Cable", 24, 2.5}, {"Gaine", 7.5, 4}, {"L1", 0, 0}, {"L2", 0, 0}};
    EXPECT_EQ(lines(w), expected);
    QStringList wanted;
    for (const int text : {4655, 4317, 6661, 5769, 2381})
        wanted << startup::Text(text);
    EXPECT_EQ(steps, wanted);
    EXPECT_TRUE(captionsWithRow);
    EXPECT_FALSE(captionsWithStep);
    EXPECT_EQ(groupWindow->RunPanel->Label28->text(), startup::Text(6156));
    EXPECT_EQ(groupWindow->RunPanel->Label29->text(), startup::Text(1047));
    EXPECT_FALSE(groupWindow->RunPanel->isVisible());
    EXPECT_EQ(e.EstimateVariableValues[slot][0], "5");
    EXPECT_TRUE(w.NeedToSave);
    dao::Recordset heading = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT DataTextString, FreeField FROM Minute WHERE TaskIndex = ? AND Description = ?"),
        {InsertedGroupTask, QStringLiteral("Saignee")}, dao::dbOpenSnapshot);
    ASSERT_FALSE(heading.EOF_());
    QByteArray memo;
    // The attachment's bytes are of use only together with the line's FreeField, so both are read
    // from the heading line.
    ASSERT_EQ(database::ReadFieldBytes(heading(0), memo), QString());
    const QString freeField = heading(1).Value().toString();
    const QString quantity = transfer::TransferNumberText(2.5).trimmed();
    // Row 4's per-group quantity, 2.5, fills the first tag as a number and the second as words in
    // Belgian French. The third paragraph shows the 5 of B2, then an error text that names the tag
    // with the invalid row.
    const QStringList paragraphs = {
        QStringLiteral("Qte ") + quantity + QStringLiteral(" m"),
        word::SpellAmountInWords(2.5, QStringLiteral("Français (Belgique)"), {}, {}, {}, {}),
        QStringLiteral("5 / ") + startup::Text(605) + QStringLiteral(" RQV-99x>")};
    EXPECT_EQ(AttachedParagraphs(memo, freeField), paragraphs);
    const QString vts = testsupport::Home() + QStringLiteral("attached.vts");
    ASSERT_TRUE(attachments::ExtractLineAttachment(memo, freeField, attachments::AttachedFile::Workbook, vts));
    sheet::Workbook attached;
    attached.read(vts);
    // The attached copy carries the inserted quantity 3 and its recalculated row, still per group:
    // 2.5, where the minute line has 7.5.
    EXPECT_EQ(attached.nameDefinition(QLatin1String(groups::GroupQuantityName)), "3");
    EXPECT_EQ(attached.sheet(groups::RowsSheet).number(4, 1), 2.5);
    groupWindow->close();
    transfer::G().CreateGroupWindow = nullptr;
    transfer::G().LoadGroupCalc = nullptr;
    transfer::G().FillGroupDocumentTags = nullptr;
}

// Find Source on the heading of an inserted calculation group asks whether to
// take the group back: Cancel does nothing, Yes shows the group with the
// line's workbook and selects the group's lines, No shows its own workbook; a
// group window in edit mode refuses to take it back.
TEST_F(PosteGroupInsertTest, FindSourceTakesACalculationGroupBackWithTheLinesWorkbook)
{
    Poste& w = openMinute();
    MakeCalculationGroup();
    groups::InstallGroupInsertionHooks();
    QPointer<groups::ListGroupMatrix> groupWindow = openGroupWindow();
    ASSERT_TRUE(groupWindow);
    groupWindow->SSCheck[3]->setChecked(true); // the group's workbook
    groupWindow->SetCurrentRow(0);
    // Inserted unmarked, with the workbook alone attached to the heading, while B2 is still 5.
    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertGroup")));
    groupWindow->close();
    // Lets the closing run to its end, since the Cancel case below checks that no group window
    // shows this base.
    QCoreApplication::processEvents();
    // The group's own workbook changes afterwards.
    const QString basePath = G().DatabaseDirectories[2] + QStringLiteral("Groupes.GRP");
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(basePath);
        sheet::Workbook book;
        QString error;
        ASSERT_TRUE(groups::LoadGroupCalcWorkbook(base, basePath, 1, book, error));
        // From here 5 identifies the workbook kept by the line and 9 the group's own, so the
        // number shown tells which one was loaded.
        book.sheet(groups::CalcSheet).setNumber(2, 2, 9);
        ASSERT_EQ(groups::StoreGroupCalcInBase(base, 1, book), QString());
        base.Close();
    }
    // Its lines marked as a free group: "F" on the heading, "G" on the others.
    for (const auto& [description, mark] : {std::pair{"Saignee", "F"}, {"Cable", "G"}, {"Gaine", "G"}})
        w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET FreeField = substr(printf('%-10s', COALESCE(FreeField, "
                                           "'')), 1, 2) || ? || substr(printf('%-10s', COALESCE(FreeField, '')), 4) "
                                           "WHERE TaskIndex = ? AND Description = ?"),
                            {QString::fromLatin1(mark), InsertedGroupTask, QString::fromLatin1(description)});
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int column = w.Minute.Map.GetTheColFromField(minute::SlotDescription);
    int heading = 1;
    while (heading <= s.rowCount() && s.text(heading, column) != "Saignee")
        ++heading;
    // The heading is selected anew on each call, because the Yes answer widens the selection to
    // the whole group.
    const auto findSource = [&](int answer) {
        s.setSelection(sheet::Range::cell(heading, column));
        testsupport::Ui().expectBox(startup::Text(7660), answer);
        w.MinuteTools().FindTheCurrentArticle();
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    };
    // The window is looked up at the time of the call: groupWindow is captured by reference and
    // gets its new window after the Yes answer.
    const auto shownB2 = [&] {
        return groupWindow->F1BookComposition->workbook().sheet(groups::CalcSheet).number(2, 2);
    };

    // Cancel must leave neither a window nor the file through which the line's workbook travels to
    // the group window.
    findSource(ui::vbCancel);
    EXPECT_FALSE(transfer::GroupWindowShowing(basePath));
    EXPECT_FALSE(QFile::exists(transfer::RetrievedGroupWorkbookFile()));

    findSource(ui::vbYes);
    groupWindow = qobject_cast<groups::ListGroupMatrix*>(transfer::GroupWindowShowing(basePath));
    ASSERT_TRUE(groupWindow);
    // The opened window loads the retrieved workbook from its event loop, so the flag is awaited
    // before B2 is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return groupWindow->ShowingRetrievedWorkbook; }, 5000));
    EXPECT_DOUBLE_EQ(shownB2(), 5);
    // The file is gone once the window has taken the workbook in, so a later opening cannot pick
    // it up by mistake.
    EXPECT_FALSE(QFile::exists(transfer::RetrievedGroupWorkbookFile()));
    const sheet::Range selected = s.selection().areas.front();
    EXPECT_EQ(selected.row1, heading);
    EXPECT_EQ(selected.row2, heading + 2); // the heading and its two lines

    // The same window goes back to the stored workbook, and the retrieved mark is lifted.
    findSource(ui::vbNo);
    EXPECT_FALSE(groupWindow->ShowingRetrievedWorkbook);
    EXPECT_DOUBLE_EQ(shownB2(), 9);

    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool(QStringLiteral("ID_EditMode")));
    s.setSelection(sheet::Range::cell(heading, column));
    // Two boxes are expected in this order: the question, answered Yes, then the refusal. Neither
    // the mark nor the file may remain after it.
    testsupport::Ui().expectBox(startup::Text(7660), ui::vbYes).expectBox(startup::Text(7662));
    w.MinuteTools().FindTheCurrentArticle();
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_FALSE(groupWindow->ShowingRetrievedWorkbook);
    EXPECT_FALSE(QFile::exists(transfer::RetrievedGroupWorkbookFile()));
    groupWindow->close();
    transfer::G().CreateGroupWindow = nullptr;
    transfer::G().LoadGroupCalc = nullptr;
    transfer::G().FillGroupDocumentTags = nullptr;
}

// A frame names group S1 with 3 and the parameter B5=4 of its calculation
// sheet; the cable's quantity is twice B5: the marked group goes in computed
// with B5 = 4, and the stored workbook keeps its own B5.
TEST_F(PosteGroupInsertTest, AFramesParametersReachTheCalculationGroupItMarks)
{
    Poste& w = openMinute();
    const QString groupBase = G().DatabaseDirectories[2] + QStringLiteral("Groupes.GRP");
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(groupBase);
        sheet::Workbook book;
        groups::EnsureTwoSheetsInGroupCalc(book);
        groups::NameGroupCalcSheets(book);
        sheet::Sheet& calc = book.sheet(groups::CalcSheet);
        // B5 is 1 in the stored workbook, which would give Cable 1 x 2 = 2 per group. The frame's
        // 4 gives 8, so the two sources cannot be confused.
        calc.setNumber(5, 2, 1);
        sheet::Sheet& rows = book.sheet(groups::RowsSheet);
        rows.setFormula(3, 1, QLatin1Char('\'') + calc.name() + QStringLiteral("'!B5*2"));
        rows.setNumber(4, 1, 1);
        ASSERT_EQ(groups::StoreGroupCalcInBase(base, 1, book), QString());
        base.Close();
    }
    // One frame row: the group's reference, its quantity and a parameter in the form cell=value.
    sheet::Workbook frame;
    frame.sheet(1).setText(1, 1, QStringLiteral("S1"));
    frame.sheet(1).setNumber(1, 2, 3);
    frame.sheet(1).setText(1, 3, QStringLiteral("B5=4"));
    const QString framePath = testsupport::Home() + QStringLiteral("frame.xlsx");
    frame.write(framePath, sheet::FileFormat::Xlsx);
    groups::InstallGroupInsertionHooks();
    QPointer<groups::ListGroupMatrix> groupWindow = openGroupWindow();
    ASSERT_TRUE(groupWindow);
    // The file choice and the message are queued before the click, which does not return until the
    // import is over.
    testsupport::Ui().expectOpenFiles({framePath});
    testsupport::Ui().expectBox(startup::Text(4376));
    // The click blocks in the modal dialog, so the dialog is driven by a timer set beforehand that
    // fires in the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<groups::GetXLGroups*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        sheet::Sheet& s = dialog->Book->current();
        // Reference, quantity, parameter 1.
        s.setText(1, 2, startup::Text(700));
        s.setText(1, 3, startup::Text(614));
        // Row 1 now holds the column headings, so row 2, the frame's data, is selected over its
        // full width for the conversion.
        s.setSelection(sheet::Range{2, 1, 2, sheet::MaxCols});
        dialog->Convert();
    });
    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool(QStringLiteral("ID_ImportXLFrame")));
    // The import marks the group without inserting it; the insert tool then works on that mark.
    ASSERT_EQ(groupWindow->List().markedCount(), 1);

    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertGroup")));

    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    // Cable is 4 x 2 = 8 per group, 24 for three groups. Gaine is a fixed 1 per group, giving 3.
    const std::vector<Line> expected = {
        {"Saignee", 3, 0}, {"Cable", 24, 2.5}, {"Gaine", 3, 4}, {"L1", 0, 0}, {"L2", 0, 0}};
    EXPECT_EQ(lines(w), expected);
    sheet::Workbook stored;
    QString error;
    // The workbook is read again from the base: the parameter reached the computation but not the
    // stored B5.
    ASSERT_TRUE(groups::LoadGroupCalcWorkbook(groupWindow->Base(), groupBase, 1, stored, error));
    EXPECT_EQ(stored.sheet(groups::CalcSheet).number(5, 2), 1);
    groupWindow->close();
    transfer::G().CreateGroupWindow = nullptr;
    transfer::G().LoadGroupCalc = nullptr;
    transfer::G().FillGroupDocumentTags = nullptr;
}

// Two minute lines name a group of a prefixed group base by its label: each
// becomes the group, the last leaving an empty line after it, and the group
// window opened for the run closes at its end.
TEST_F(PosteGroupInsertTest, AGroupBasePrefixPutsTheNamedGroupInPlaceOfEachLine)
{
    // The two labels differ in case from each other and from the group's name 'Saignee', so the
    // match must ignore case.
    Poste& w = openMinute(QStringLiteral("GRP saignee"), QStringLiteral("GRP SAIGNEE"));
    // The run opens a group window itself, so the hook is needed although this test never calls
    // openGroupWindow.
    transfer::G().CreateGroupWindow = [](QWidget* owner) -> QWidget* { return new groups::ListGroupMatrix(owner); };
    // The prefix leads to the base by directory number and file name: 02 is the directory of the
    // group base made by openMinute.
    transfer::G().BasePrefixTable = {{QStringLiteral("GRP"), QStringLiteral("02 - Groupes.GRP")}, {}};
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int column = w.Minute.Map.GetTheColFromField(minute::SlotDescription);
    int row = 1;
    while (row <= s.rowCount() && s.text(row, column) != "GRP saignee")
        ++row;
    // Both lines are in the selection, the second directly below the first, so one run replaces
    // the two.
    s.setSelection(sheet::Range{row, column, row + 1, column});

    w.MinuteTools().ReplaceSelectedLinesFromBases(false, false);

    QStringList descriptions;
    for (const Line& line : lines(w))
        descriptions << line.description;
    // The minute's last line gets an empty line after it first.
    EXPECT_EQ(descriptions, QStringList({"Saignee", "Cable", "Gaine", "Saignee", "Cable", "Gaine", ""}));
    // Pending events are handled first, so that the window closed by the run has left its slot. A
    // cast of an empty slot gives null and passes.
    QCoreApplication::processEvents();
    for (const QPointer<QWidget>& slot : G().GroupWindows)
        EXPECT_FALSE(qobject_cast<groups::ListGroupMatrix*>(slot.data()));
    transfer::G().CreateGroupWindow = nullptr;
    // The prefix table is global like the hooks, so it goes back to a blank row and \"GRP\" means
    // nothing to later tests.
    transfer::G().BasePrefixTable = {transfer::BasePrefixRow{}};
}

} // namespace
} // namespace estimatewindow

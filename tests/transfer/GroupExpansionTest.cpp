#include "GroupFixture.h"

#include "database/FieldFiles.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Processes.h"
#include "transfer/Globals.h"
#include "transfer/GroupCheck.h"
#include "transfer/GroupInsertion.h"
#include "transfer/GroupProgress.h"

#include <QFile>
#include <QThread>

namespace {

using namespace grouptest;
using startup::Text;

const QString Electric = QStringLiteral("Electricite.TRB");
const QString Groups = QStringLiteral("Groupes.GRP");

// Directory 1 holds four articles whose prices, 1.5 to 4, all differ, and directory 2 an empty
// group base. Each test adds its own groups before it inserts.
class GroupExpansion : public GroupFixture {
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        makeArticleBase(1, Electric, {{"A", "A1", 1.5}, {"B", "B1", 2}, {"C", "C1", 3}, {"D", "D1", 4}});
        makeGroupBase(2, Groups);
    }

    // Gives the first line with that description. A missing line fails the test but lets it go on,
    // with -1 as a value that no expected quantity here equals.
    double quantityOf(const QString& description) const
    {
        for (const Line& l : target.lines)
            if (l.description == description)
                return l.quantity;
        ADD_FAILURE() << "no line " << description.toStdString();
        return -1;
    }
};

// Inserted 10 times, G gives A 2 x 10 = 20 and S 30. S gives B 4 x 30 = 120 and T 150, and T gives
// C 0.5 x 150 = 75. The place of T among the rows of S must not change this, which it would if T's
// factor leaked into the rows after it.
TEST_F(GroupExpansion, NestedSubGroupsMultiplyTheirQuantitiesWhereverTheyStand)
{
    // G holds A 2 and S 3; S holds B 4 and T 5 (T first or last); T holds C 0.5.
    for (const bool subGroupFirst : {false, true})
        for (const bool headings : {true, false}) {
            SCOPED_TRACE(testing::Message() << "T first " << subGroupFirst << ", headings " << headings);
            // The base is rebuilt on each pass because the same three group keys are added again.
            QFile::remove(folder(2) + Groups);
            makeGroupBase(2, Groups);
            // A row gives quantity, description, reference, directory and file. A file that is a
            // group base makes the row a sub-group.
            addGroup(2, Groups, 1, "G", "G1", {{2, "A", "A1", 1, "Electricite.TRB"}, {3, "S", "S1", 2, "Groupes.GRP"}});
            const Row b{4, "B", "B1", 1, "Electricite.TRB"};
            const Row t{5, "T", "T1", 2, "Groupes.GRP"};
            addGroup(2, Groups, 2, "S", "S1", subGroupFirst ? std::vector<Row>{t, b} : std::vector<Row>{b, t});
            addGroup(2, Groups, 3, "T", "T1", {{0.5, "C", "C1", 1, "Electricite.TRB"}});
            // A new target also has a new context, so the context is filled in after this line and
            // not before.
            target = RecordingTarget();
            target.context.viewLetter = QStringLiteral("M");
            target.context.subGroupHeadings = headings;

            const transfer::GroupExpansionResult result = insert(1, 10);

            EXPECT_FALSE(result.failed);
            EXPECT_EQ(quantityOf("G"), 10);
            EXPECT_EQ(quantityOf("A"), 20);
            EXPECT_EQ(quantityOf("B"), 120);
            EXPECT_EQ(quantityOf("C"), 75);
            // Three articles and three group lines with headings. Without them S and T lose their
            // lines but G keeps its own, which leaves 4.
            EXPECT_EQ(target.lines.size(), headings ? 6u : 4u);
            // Nested groups do not cause insertions of their own: the whole tree arrives as one
            // request.
            ASSERT_EQ(target.requests.size(), 1u);
            EXPECT_TRUE(target.requests[0].groupInserting);
            EXPECT_EQ(target.requests[0].baseLabel, QStringLiteral("02 - Groupes.GRP"));
        }
}

TEST_F(GroupExpansion, ArticlesArePricedFromTheirBaseAtInsertion)
{
    addGroup(2, Groups, 1, "G", "G1",
             {{1, "B", "B1", 1, "Electricite.TRB"}, {2, "Texte", "", 1, "Electricite.TRB", "N"}});
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder(1) + Electric);
    // The fixture stored B at 2. The new price shows that the line is priced from the base as it
    // stands at insertion.
    base.Execute(QStringLiteral("UPDATE Articles SET HardPrice = 7.25 WHERE Reference = 'B1'"));
    base.Close();
    target.context.structureShown = true;
    target.context.currentLevel = 2;
    // "Texte" is in no base, so the run asks once. Yes keeps the row.
    testsupport::Ui().expectBox(Text(4563), ui::vbYes);

    insert(1, 1);

    ASSERT_EQ(target.lines.size(), 3u);
    EXPECT_EQ(target.lines[1].price, 7.25);
    EXPECT_EQ(target.lines[1].source.toUpper(), Electric.toUpper());
    // The row not found keeps its own texts and no base.
    EXPECT_EQ(target.lines[2].source, QString());
    // The expansion passes its records through a file, which must be gone once they are inserted.
    const auto records = transfer::ReadTransferFile(transfer::TransferFilePath());
    EXPECT_FALSE(records.has_value()) << "the transfer file is not left behind";
}

// The stamp is read as month then year. [0126] is newer than [1225] although its number is
// smaller, and year 01 comes after year 99.
TEST_F(GroupExpansion, ARowFindsTheNewestIssueOfItsDatedBase)
{
    struct Case {
        const char* older;
        const char* newer;
        const char* row; // the base the row names: the older copy unless given
    };
    const Case cases[] = {{"Cables [0523].TRB", "Cables [1124].TRB", nullptr},
                          {"Cables [1225].TRB", "Cables [0126].TRB", nullptr},
                          {"Cables [1299].TRB", "Cables [0101].TRB", nullptr},
                          // the web form the group editor stores
                          {"Cables [0523].TRB", "Cables [1124].TRB", "Cables [~WEB].trb"}};
    long key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newer);
        // Copies left by the case before could be newer than this case's and would be picked
        // instead.
        for (const QString& file : QDir(folder(10)).entryList(QDir::Files))
            QFile::remove(folder(10) + file);
        // The older copy prices the cable at 1 and the newer at 2, so the price on the line tells
        // which copy was read.
        makeArticleBase(10, QString::fromUtf8(c.older), {{"Cable", "CB1", 1}});
        makeArticleBase(10, QString::fromUtf8(c.newer), {{"Cable", "CB1", 2}});
        // The group base is kept between cases, so each case needs a group key and a reference of
        // its own.
        ++key;
        addGroup(2, Groups, key, "G", QStringLiteral("G%1").arg(key),
                 {{1, "Cable", "CB1", 10, c.row ? c.row : c.older}});
        target.lines.clear();

        insert(key, 1);

        ASSERT_EQ(target.lines.size(), 2u);
        EXPECT_EQ(target.lines[1].source.toUpper(), QString::fromUtf8(c.newer).toUpper());
        EXPECT_EQ(target.lines[1].price, 2);
    }
}

TEST_F(GroupExpansion, AGroupInsideItselfStopsBeforeAnyInsertion)
{
    // G holds S, S holds T, T holds G again.
    addGroup(2, Groups, 1, "G", "G1", {{1, "A", "A1", 1, "Electricite.TRB"}, {1, "S", "S1", 2, "Groupes.GRP"}});
    addGroup(2, Groups, 2, "S", "S1", {{1, "T", "T1", 2, "Groupes.GRP"}});
    addGroup(2, Groups, 3, "T", "T1", {{1, "G", "G1", 2, "Groupes.GRP"}});
    testsupport::Ui().expectBox(Text(7204));

    // A is a plain article and stands before S in G, yet it must not go in either: the loop is
    // found before the target gets its first call.
    const transfer::GroupExpansionResult result = insert(1, 1);

    EXPECT_TRUE(result.stopped);
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(GroupExpansion, AMissingArticleAsksOnceAndNoCancels)
{
    addGroup(2, Groups, 1, "G", "G1",
             {{1, "Gone", "X1", 1, "Electricite.TRB"}, {1, "Lost", "X2", 1, "Electricite.TRB"}});
    // Two rows are missing but one box is announced, so its answer holds for the whole run. Yes
    // gives G and both rows, 3 lines; No fails the run with no line at all.
    for (const int answer : {ui::vbYes, ui::vbNo}) {
        target.lines.clear();
        testsupport::Ui().expectBox(Text(4563), answer);

        const transfer::GroupExpansionResult result = insert(1, 1);

        EXPECT_EQ(result.failed, answer == ui::vbNo);
        EXPECT_EQ(target.lines.size(), answer == ui::vbYes ? 3u : 0u);
    }
}

// What the run's panel is told of each row's lookup: its problem's status
// (a base that does not open, an empty base, an article missing) or the
// article found.
TEST_F(GroupExpansion, EachRowsLookupProblemIsShownAsItsStatus)
{
    // Found and Problem write to the same list, an article found as 5107, so the list shows the
    // outcomes in the order of the rows.
    struct RecordingProgress : transfer::GroupProgress {
        void SubGroup(const transfer::GroupRow&, int) override {}
        void Row(const transfer::GroupRow&, int, int) override {}
        void Found(const transfer::TransferArticle&) override { shown << 5107; }
        void Problem(int text) override { shown << text; }
        void Step(int) override {}
        QList<int> shown;
    } progress;
    makeArticleBase(1, QStringLiteral("Vide.TRB"), {});
    addGroup(2, Groups, 1, "G", "G1",
             {{1, "A", "A1", 1, "Absente.TRB"},
              {1, "A", "A1", 1, "Vide.TRB"},
              {1, "Gone", "X1", 1, "Electricite.TRB"},
              {1, "B", "B1", 1, "Electricite.TRB"}});
    testsupport::Ui().expectBox(Text(4563), ui::vbYes);
    // The run is filled by hand, not through insert(), so that it can carry the recorder. It holds
    // only a pointer, and the recorder must outlive the call.
    transfer::GroupExpansionRun run;
    run.group = {folder(2) + Groups, 2, 1};
    run.quantity = 1;
    run.progress = &progress;

    EXPECT_FALSE(transfer::ExpandTheGroup(run, &target).failed);

    // One entry for each row, in row order: 3637 for the absent base, 1235 for the empty one, 1049
    // for the missing article and 5107 for B. A failed lookup does not end the run once the box is
    // answered Yes.
    EXPECT_EQ(progress.shown, (QList<int>{3637, 1235, 1049, 5107}));
}

TEST_F(GroupExpansion, QuantityFieldsKeepTheirWholePartAndUseAPoint)
{
    struct Case {
        double quantity;
        const char* text;
    };
    // The text has up to seven decimals and is cut at ten characters, sign and point included.
    // 1234.5678912 keeps five decimals, and 123456789.25 loses its decimals and the point that
    // would end the text. A whole part of eleven digits does not fit and gives an empty text, not
    // a wrong number.
    const Case cases[] = {{1234.5678912, "1234.56789"}, {20, "20.0000000"},   {0.5, "0.5000000"},
                          {123456789.25, "123456789"},  {-3.5, "-3.5000000"}, {12345678901.0, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(transfer::GroupQuantityText(c.quantity, 7), QString::fromUtf8(c.text)) << c.quantity;
    double value = 0;
    // A space between thousands is skipped and a comma is taken as the decimal point.
    EXPECT_TRUE(transfer::ParseGroupQuantity(QStringLiteral("1 250,5"), value));
    EXPECT_EQ(value, 1250.5);
    EXPECT_FALSE(transfer::ParseGroupQuantity(QStringLiteral("x"), value));
}

TEST_F(GroupExpansion, MarkedGroupsGoInLastMarkedFirstWithOneRecalculation)
{
    addGroup(2, Groups, 1, "GA", "GA", {{1, "A", "A1", 1, "Electricite.TRB"}});
    addGroup(2, Groups, 2, "GB", "GB", {{1, "B", "B1", 1, "Electricite.TRB"}});
    addGroup(2, Groups, 3, "GC", "GC", {{1, "C", "C1", 1, "Electricite.TRB"}});
    // Together the two bits put a blank line before each of the three groups: one before the first
    // and one in each gap between groups.
    target.context.fourthEnvirWord = transfer::FirstBlankLineBit | transfer::BlankLineBetweenGroupsBit;
    transfer::GroupInsertRequest request;
    request.basePath = folder(2) + Groups;
    request.directory = 2;
    // A marked entry gives the group's key and its quantity as typed text. A trailing decimal
    // separator and spaces around the number are accepted, giving 2 and 3.
    request.marked = {{1, QStringLiteral("1"), QStringLiteral("GA"), {}},
                      {2, QStringLiteral("2") + startup::G().DecimalSeparator, QStringLiteral("GB"), {}},
                      {3, QStringLiteral(" 3 "), QStringLiteral("GC"), {}}};

    const transfer::GroupInsertOutcome outcome = transfer::InsertGroupsIntoMinute(request, target);

    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.inserted, 3);
    // Undo is prepared once, before anything changes, and recalculation is held back around all
    // three insertions, so it runs once at the end.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"undo", "defer", "blank", "insert", "blank", "insert", "blank",
                                                      "insert", "undefer", "recalc"}));
    // The list is walked from its end, so GC comes first. A blank line shows as an empty
    // description with quantity 0.
    const std::vector<std::pair<QString, double>> expected = {{{}, 0},  {"GC", 3}, {"C", 3},  {{}, 0}, {"GB", 2},
                                                              {"B", 2}, {{}, 0},   {"GA", 1}, {"A", 1}};
    EXPECT_EQ(target.quantities(), expected);
}

TEST_F(GroupExpansion, AQuantityThatIsNoNumberStopsBeforeAnyInsertion)
{
    addGroup(2, Groups, 1, "GA", "GA", {{1, "A", "A1", 1, "Electricite.TRB"}});
    transfer::GroupInsertRequest request;
    request.basePath = folder(2) + Groups;
    request.directory = 2;
    // The bad entry is the last one, at position 1 counting from 0, which is what badQuantity
    // reports.
    request.marked = {{1, QStringLiteral("1"), QStringLiteral("GA"), {}},
                      {1, QStringLiteral("x"), QStringLiteral("GX"), {}}};
    testsupport::Ui().expectBox(Text(6844));

    const transfer::GroupInsertOutcome outcome = transfer::InsertGroupsIntoMinute(request, target);

    EXPECT_TRUE(outcome.refused);
    EXPECT_EQ(outcome.badQuantity, 1);
    // Not even the undo call may be made: the quantities are read before the target is touched.
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(GroupExpansion, TheReplacedLineKeepsItsLabelsOnTheGroupThatTakesItsPlace)
{
    addGroup(2, Groups, 1, "GA", "GA", {{1, "A", "A1", 1, "Electricite.TRB"}});
    addGroup(2, Groups, 2, "GB", "GB", {{1, "B", "B1", 1, "Electricite.TRB"}});
    target.context.fourthEnvirWord = transfer::KeepReplacedLabelsBit;
    // The line to be replaced, with its description first and its quantity, 4, last.
    target.labels = {QStringLiteral("Old line"), QStringLiteral("M2"), 4};
    transfer::GroupInsertRequest request;
    request.basePath = folder(2) + Groups;
    request.directory = 2;
    request.replaceLine = true;
    request.marked = {{1, QStringLiteral("1"), QStringLiteral("GA"), {}},
                      {2, QStringLiteral("1"), QStringLiteral("GB"), {}}};
    testsupport::Ui().expectBox(Text(8056), ui::vbYes);

    transfer::InsertGroupsIntoMinute(request, target);

    ASSERT_EQ(target.requests.size(), 2u);
    // Only the first insertion may replace the line. A second replacement would take away the
    // group just put there.
    EXPECT_TRUE(target.requests[0].replaceCurrent);
    EXPECT_FALSE(target.requests[1].replaceCurrent);
    // GB went in first, in the replaced line's place, under its labels.
    EXPECT_EQ(quantityOf("Old line"), 4);
    EXPECT_EQ(quantityOf("B"), 4);
    EXPECT_EQ(quantityOf("GA"), 1);
}

// Group `key` of the group base keeps `book` as its calculation workbook; the
// expansion reads it back through the transfer hook, as the group window does.
void StoreCalculation(const QString& basePath, long key, sheet::Workbook& book)
{
    const QString file = testsupport::Home() + QStringLiteral("calc.vts");
    book.write(file);
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(basePath);
    dao::Recordset group = base.OpenRecordset(QStringLiteral("SELECT * FROM Groups WHERE MasterGroupIndex = ?"),
                                              {qlonglong(key)}, dao::dbOpenDynaset);
    // The field can only be written between Edit and Update; without Update the change is lost.
    group.Edit();
    // An empty text means success. A failure here leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(database::StoreFileInField(group(QStringLiteral("XtendedCalc")), file), QString());
    group.Update();
    group.Close();
    base.Close();
}

// Fills `book` from the group's stored workbook. When the field cannot be extracted it leaves
// `book` as it was, puts the reason in `error` and returns false.
bool ReadCalculation(const dao::Database& base, const QString&, long key, sheet::Workbook& book, QString& error)
{
    dao::Recordset group =
        base.OpenRecordset(QStringLiteral("SELECT XtendedCalc FROM Groups WHERE MasterGroupIndex = ?"),
                           {qlonglong(key)}, dao::dbOpenSnapshot);
    const QString file = testsupport::Home() + QStringLiteral("read.vts");
    error = database::ExtractFieldToFile(group(0), file);
    if (error.isEmpty())
        book.read(file);
    return error.isEmpty();
}

// A calculation workbook whose rows sheet holds `rows`: quantity (a number or a
// formula), description, reference, directory, file, hand-over columns.
struct CalcRow {
    const char* quantity;
    const char* description;
    const char* reference;
    int directory;
    const char* file;
    // Column letters: the value in the group's column `from` is handed to the sub-group's column
    // `to`. Left empty, nothing is handed over.
    const char* from = "";
    const char* to = "";
};
void FillCalculation(sheet::Workbook& book, const std::vector<CalcRow>& rows)
{
    if (book.sheetCount() < 2)
        book.insertSheet(2);
    sheet::Sheet& sheet = book.sheet(2);
    int r = 3;
    for (const CalcRow& row : rows) {
        const QString quantity = QString::fromUtf8(row.quantity);
        // A leading "=" marks a formula. Other text is converted to a number, and text that is no
        // number would silently become 0.
        if (quantity.startsWith(QLatin1Char('=')))
            sheet.setFormula(r, 1, quantity);
        else
            sheet.setNumber(r, 1, quantity.toDouble());
        sheet.setText(r, 2, QString::fromUtf8(row.description));
        sheet.setText(r, 3, QString::fromUtf8(row.reference));
        sheet.setNumber(r, 7, row.directory);
        sheet.setText(r, 8, QString::fromUtf8(row.file));
        sheet.setText(r, 15, QString::fromUtf8(row.from));
        sheet.setText(r, 16, QString::fromUtf8(row.to));
        ++r;
    }
}

// P (calculation) holds its sub-group C 2 times, handing its column AD over to C's
// column AE; C (calculation) holds A = AE1 x GROUP_QUANTITY and B 0. Inserted 10
// times: C is evaluated for 2 with AE1 = 4, A is 8 per C, so 16 per P and 160 in
// all, B is left out. Without the hand-over, or when C's protected sheet locks
// AE, C says so once and keeps its stored rows (A 3, B 0, which the
// calculation group leaves out).
TEST_F(GroupExpansion, ACalculationSubGroupIsEvaluatedWithWhatItsGroupHandsOver)
{
    transfer::G().LoadGroupCalc = ReadCalculation;
    enum class HandOver { Made, None, Locked };
    for (const HandOver handOver : {HandOver::Made, HandOver::None, HandOver::Locked}) {
        SCOPED_TRACE(int(handOver));
        const bool given = handOver != HandOver::None;
        QFile::remove(folder(2) + Groups);
        makeGroupBase(2, Groups);
        // The stored quantity is 0 while the workbook says 2. The expected totals hold only if the
        // workbook's figure is used.
        addGroup(2, Groups, 1, "P", "P1", {{0, "C", "C1", 2, "Groupes.GRP"}});
        addGroup(2, Groups, 2, "C", "C1", {{3, "A", "A1", 1, "Electricite.TRB"}, {0, "B", "B1", 1, "Electricite.TRB"}});
        sheet::Workbook parent;
        parent.insertSheet(2);
        parent.sheet(1).setNumber(1, 30, 4); // AD1
        FillCalculation(parent, {{"2", "C", "C1", 2, "Groupes.GRP", given ? "ad" : "", given ? "AE" : ""}});
        StoreCalculation(folder(2) + Groups, 1, parent);
        sheet::Workbook child;
        child.insertSheet(2);
        // The name starts at 1, and the evaluation has to put the sub-group's quantity, 2, in its
        // place for A to come to 4 x 2 = 8.
        child.defineName(QStringLiteral("GROUP_QUANTITY"), QStringLiteral("1"));
        FillCalculation(
            child, {{"=AE1*GROUP_QUANTITY", "A", "A1", 1, "Electricite.TRB"}, {"0", "B", "B1", 1, "Electricite.TRB"}});
        // Replaces the formula just filled in. There AE1 meant a cell of the rows sheet itself,
        // while the handed-over value arrives on the first sheet, so the reference must name that
        // sheet.
        child.sheet(2).setFormula(3, 1, QStringLiteral("='%1'!AE1*GROUP_QUANTITY").arg(child.sheet(1).name()));
        child.sheet(1).setProtected(handOver == HandOver::Locked);
        StoreCalculation(folder(2) + Groups, 2, child);
        target = RecordingTarget();
        target.context.viewLetter = QStringLiteral("M");
        target.context.subGroupHeadings = false;
        if (handOver == HandOver::None)
            testsupport::Ui().expectBox(Text(7556));
        if (handOver == HandOver::Locked)
            testsupport::Ui().expectBox(Text(7552) + QStringLiteral(" AD\n\n") + Text(7553));

        EXPECT_FALSE(insert(1, 10).failed);

        // A box that was announced but not shown would still be waiting here.
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        // C has no line of its own because headings are off. When the hand-over fails, A comes
        // from the stored row: 3 per C, 2 C per P, 10 P, so 60.
        EXPECT_EQ(target.quantities(), handOver == HandOver::Made
                                           ? (std::vector<std::pair<QString, double>>{{"P", 10}, {"A", 160}})
                                           : (std::vector<std::pair<QString, double>>{{"P", 10}, {"A", 3 * 2 * 10}}));
    }
    // The hook is global and would otherwise stay set for the tests that run after this one.
    transfer::G().LoadGroupCalc = nullptr;
}

// Replaces the desktop's opener with a script, so that a test can see which file was opened
// without starting a program.
class GroupCheck : public GroupExpansion {
protected:
    void SetUp() override
    {
        GroupExpansion::SetUp();
        const QString opener = testsupport::Home() + "opener.sh";
        // The script appends its argument to opened.log under ZERADERU_HOME. The tests look for
        // that file in Home(), so both must be the same folder.
        testsupport::WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$ZERADERU_HOME/opened.log\"\n");
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        shell::SetDesktopOpener(opener);
    }
    // The script lies in the test's home folder, so the opener must not go on pointing to it.
    void TearDown() override { shell::SetDesktopOpener({}); }

    transfer::GroupCheckReport check(const std::vector<long>& groups, bool correctRows = false)
    {
        transfer::GroupCheckRequest request;
        request.basePath = folder(2) + Groups;
        request.directory = 2;
        request.groups = groups;
        request.correctRows = correctRows;
        return transfer::CheckGroupsForErrors(request);
    }
};

TEST_F(GroupCheck, AMissingArticleIsLoggedAndTheLogOpened)
{
    addGroup(2, Groups, 1, "Clean", "OK1", {{1, "A", "A1", 1, "Electricite.TRB"}});
    addGroup(2, Groups, 2, "Broken", "KO1",
             {{1, "A", "A1", 1, "Electricite.TRB"}, {1, "Gone", "X9", 1, "Electricite.TRB"}});

    const transfer::GroupCheckReport report = check({1, 2});

    EXPECT_TRUE(report.problems);
    EXPECT_EQ(report.checked, 2);
    const QString log = QString::fromUtf8(testsupport::ReadFile(report.logPath));
    // Each group has a heading with its reference and its description in capitals. A group without
    // problems gets one closing text, a group with problems a line for each bad row.
    EXPECT_TRUE(log.contains(QStringLiteral("\nOK1 / CLEAN\n\n") + Text(3058) + QLatin1Char('\n')))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\nKO1 / BROKEN\n\nGone / X9 : ") + Text(1048))) << log.toStdString();
    // A check looks articles up as an expansion does but inserts nothing.
    EXPECT_TRUE(target.calls.empty());
    // The opener runs detached: under load it may take seconds to write its line.
    QString opened;
    // Waits up to 500 x 20 ms, ten seconds. The line counts only once its line break is there, so
    // a half-written path is not compared.
    for (int i = 0; i < 500 && !opened.endsWith(QLatin1Char('\n')); ++i) {
        QThread::msleep(20);
        opened = QString::fromUtf8(testsupport::ReadFile(testsupport::Home() + "opened.log"));
    }
    EXPECT_EQ(opened.trimmed(), report.logPath);
}

TEST_F(GroupCheck, ACleanBaseSaysSoWithoutOpeningTheLog)
{
    addGroup(2, Groups, 1, "Clean", "OK1", {{1, "A", "A1", 1, "Electricite.TRB"}});
    // With no problem found, this box takes the place of the log.
    testsupport::Ui().expectBox(Text(5241));

    const transfer::GroupCheckReport report = check({1});

    EXPECT_FALSE(report.problems);
    EXPECT_FALSE(QFile::exists(testsupport::Home() + "opened.log"));
}

// A check that corrects gives a row found by reference in a dated base its
// article's texts, saved in the group base; other rows stay as they are.
TEST_F(GroupCheck, ACorrectingCheckSavesTheArticlesTextsIntoRowsFoundByReference)
{
    const QString dated = QStringLiteral("Cables [0124].TRB");
    makeArticleBase(10, dated, {{"Cable 3G1.5", "C1", 2, "CAB"}});
    for (const bool correct : {false, true}) {
        SCOPED_TRACE(correct ? "correcting" : "checking only");
        // The correcting pass must start from the old texts too, so the group base is built again.
        QFile::remove(folder(2) + Groups);
        makeGroupBase(2, Groups);
        // The first row has an outdated name but a valid reference, so its article can be found by
        // reference alone.
        addGroup(2, Groups, 1, "G", "G1",
                 {{1, "Old name", "C1", 10, "Cables [0124].TRB"}, {1, "A", "A1", 1, "Electricite.TRB"}});
        // The outdated name is not reported as a problem: both passes end with the same box.
        testsupport::Ui().expectBox(Text(5241));

        check({1}, correct);

        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder(2) + Groups);
        dao::Recordset rows = base.OpenRecordset(
            QStringLiteral("SELECT ArticleDescription, ArticleFamilly FROM ArticlesInGroup ORDER BY ArticleOrder"), {},
            dao::dbOpenSnapshot);
        // Without correction the row keeps its old name and an empty family. With it, both come
        // from the article: "Cable 3G1.5" and "CAB".
        EXPECT_EQ(rows(0).Value().toString(), correct ? "Cable 3G1.5" : "Old name");
        EXPECT_EQ(rows(1).Value().toString(), correct ? "CAB" : "");
        rows.MoveNext();
        EXPECT_EQ(rows(0).Value().toString(), "A");
        rows.Close();
        base.Close();
    }
}

} // namespace

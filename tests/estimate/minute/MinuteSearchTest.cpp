/*
 * Checks the search through minute lines at three levels: whether one line matches a text or has
 * an anomaly, how the walk moves from line to line and task to task, and how the dialog turns its
 * controls into a text and option bits. The walk takes the matching rule and the order of tasks as
 * callbacks, so the fixture can supply a small fixed tree and the real text matcher. The matcher
 * tests instead read a single line from the database and pass it in directly.
 */
#include "TestSupport.h"

#include "database/EstimateDatabase.h"
#include "estimate/minute/FindTextInMinute.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/minute/MinuteSearch.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

using namespace minute;

namespace {

const QString SearchTaskA = QStringLiteral("0101000000000000");
const QString SearchTaskB = QStringLiteral("0102000000000000");
const QString SearchTaskC = QStringLiteral("0103000000000000");

// Each test gets a database of its own through SetUp, with the estimate tables built but no lines
// added by the fixture.
class MinuteSearch : public testing::Test {
protected:
    void SetUp() override
    {
        db_ = dao::DBEngine::CreateDatabase(testsupport::Home() + QStringLiteral("search.DEV"), dao::dbLangGeneral);
        database::BuildEstimateTables(db_, true, false);
    }
    // Creates the line before filling it, because the UPDATE needs an existing record. Reference
    // and flags are empty unless a test gives them.
    void add(const QString& task, int line, const QString& description, const QString& reference = {},
             const QString& flags = {})
    {
        AddEmptyMinuteLine(db_, task, line);
        db_.Execute(QStringLiteral("UPDATE Minute SET Description = ?, Reference = ?, FreeField = ? WHERE "
                                   "TaskIndex = ? AND LineNumber = ?"),
                    {description, reference, flags, task, line});
    }
    // Line (task, line) alone as a recordset.
    dao::Recordset line(const QString& task, int n)
    {
        return db_.OpenRecordset(QStringLiteral("SELECT * FROM Minute WHERE TaskIndex = ? AND LineNumber = ?"),
                                 {task, n}, dao::dbOpenSnapshot);
    }
    // Leaves A, B, C in tree order.
    static QString nextLeaf(const QString& key)
    {
        if (key == QStringLiteral("0100000000000000"))
            return SearchTaskA;
        if (key == SearchTaskA)
            return SearchTaskB;
        if (key == SearchTaskB)
            return SearchTaskC;
        return {};
    }
    // The callback reports two things to the walk: its return value says whether the line matches,
    // and `slot` receives the column in which the text was found.
    std::optional<MinuteLineRef> next(const QString& task, int from, bool allTasks, const QString& text, int options)
    {
        return FindNextMinuteLine(db_, task, from, allTasks, false, &MinuteSearch::nextLeaf,
                                  [&](const dao::Recordset& r, int& slot) {
                                      const MinuteTextMatch m = MatchMinuteLineText(r, text, options);
                                      slot = m.Slot;
                                      return m.Matched;
                                  });
    }
    dao::Database db_;
};

TEST_F(MinuteSearch, TextMatchesByFieldsCaseAndWholeWords)
{
    struct Case {
        const char* description;
        const char* reference;
        const char* text;
        int options;
        // -2 is a mark of this test; the comparison below uses it in place of the slot when
        // Matched is false.
        int slot; // -2: no match
    };
    const int words = FindInDescription | FindInReference | FindWholeWords;
    // A whole word is bounded by blanks or the ends of the field: "red cable" and "cable 3G"
    // match, while "cable, red" does not because of the comma. Case counts when FindMatchCase is
    // set. Where description and reference both match, the description is reported, and a text in
    // a field that was not asked for is no match.
    const Case cases[] = {
        {"red cable", "", "cable", words, SlotDescription},
        {"cables", "", "cable", words, -2},
        {"cable, red", "", "cable", words, -2},
        {"Cable", "", "cable", words, SlotDescription},
        {"cable", "", "CABLE", FindInDescription, SlotDescription},
        {"cable", "", "CABLE", FindInDescription | FindMatchCase, -2},
        {"cables", "", "cable", FindInDescription, SlotDescription},
        {"gaine", "cable 3G", "cable", words, SlotReference},
        {"cable", "cable", "cable", FindInReference | FindInDescription, SlotDescription},
        {"cable", "", "cable", FindInReference | FindInUnit, -2},
    };
    for (const Case& c : cases) {
        db_.Execute(QStringLiteral("DELETE FROM Minute"));
        add(SearchTaskA, 1, QLatin1String(c.description), QLatin1String(c.reference));
        const MinuteTextMatch m = MatchMinuteLineText(line(SearchTaskA, 1), QLatin1String(c.text), c.options);
        EXPECT_EQ(m.Matched ? m.Slot : -2, c.slot) << c.description << " / " << c.text;
    }
    // A highlight keyword finds the colour letter whatever the text bits.
    db_.Execute(QStringLiteral("DELETE FROM Minute"));
    add(SearchTaskA, 1, QStringLiteral("x"), {}, QStringLiteral("       Y"));
    EXPECT_TRUE(MatchMinuteLineText(line(SearchTaskA, 1), startup::Text(8354), 0).Matched);
    // Another highlight keyword does not match this line, so the letter itself is compared and not
    // just its presence.
    EXPECT_FALSE(MatchMinuteLineText(line(SearchTaskA, 1), startup::Text(8353), 0).Matched);
    // A leading blank and lower case do not hinder the recognition of a keyword. The result 4 is
    // also the position of this text in the dialog's list.
    EXPECT_EQ(MinuteSearchKeywordOf(QLatin1Char(' ') + startup::Text(8354).toLower()), 4);
}

TEST_F(MinuteSearch, TheWalkWrapsRoundAndExaminesTheStartLineLast)
{
    // The header lines of A and B contain the word on purpose, so a walk that examined them would
    // stop too early in the first and last cases.
    add(SearchTaskA, 0, QStringLiteral("cable header"));
    add(SearchTaskA, 1, QStringLiteral("red cable"));
    add(SearchTaskA, 2, QStringLiteral("gaine"));
    add(SearchTaskB, 0, QStringLiteral("cable"));
    add(SearchTaskB, 1, QStringLiteral("tube"));
    add(SearchTaskC, 1, QStringLiteral("cable"));
    const int options = FindInDescription | FindWholeWords;

    struct Case {
        QString task;
        int from;
        bool allTasks;
        QString foundTask; // empty: nothing
        int foundLine;
    };
    // From A1 over all tasks the walk passes A2, the header of B and B1 before it stops at C1.
    // From C1 no leaf follows, so it starts again at A and finds A1.
    const std::vector<Case> cases = {
        {SearchTaskA, 1, true, SearchTaskC, 1},  // header lines never match
        {SearchTaskC, 1, true, SearchTaskA, 1},  // round from the first leaf
        {SearchTaskA, 2, false, SearchTaskA, 1}, // open task: back to its start
        {SearchTaskA, 1, false, SearchTaskA, 1}, // the only match is the start line: found again
        {SearchTaskB, 1, false, QString(), 0},   // nothing in the open task
    };
    for (const Case& c : cases) {
        const auto found = next(c.task, c.from, c.allTasks, QStringLiteral("cable"), options);
        EXPECT_EQ(found ? found->Task : QString(), c.foundTask) << c.task.toStdString() << c.from;
        // With nothing found there is no line or slot to read, so these checks apply to a hit
        // alone.
        if (found) {
            EXPECT_EQ(found->Line, c.foundLine);
            EXPECT_EQ(found->Slot, int(SlotDescription));
        }
    }
}

TEST_F(MinuteSearch, AnomaliesAreTriedInTheirOrder)
{
    struct Case {
        double quantity;
        double price;
        double time;
        int supplyKind;
        int timeKind;
        int currency;
        const char* description;
        int flags;
        int anomaly;
    };
    // The flags select which anomalies to look for, and the result is the first that applies. The
    // line without a description lacks a reference too, yet 32 is reported and not 64. In the last
    // case 35 is 1 + 2 + 32, so the missing reference is not looked for and the result is 0.
    const Case cases[] = {
        {1, 0, 2, 0, 0, 0, "x", 2047, 1},  // time without labour kind
        {1, 5, 0, 0, 0, 1, "x", 2047, 2},  // price without supply kind
        {1, 5, 0, 3, 0, 0, "x", 2047, 4},  // price without currency
        {0, 5, 0, 3, 0, 1, "x", 2047, 8},  // price without quantity
        {1, 5, 0, 3, 0, 1, "", 2047, 32},  // priced without description
        {1, 5, 0, 3, 0, 1, "x", 2047, 64}, // priced without reference
        {1, 5, 0, 3, 0, 1, "x", 256 | 512, 256}, {1, 0, 0, 0, 0, 0, "x", 512 | 1024, 512},
        {1, 5, 2, 3, 2, 1, "x", 35, 0},
    };
    for (const Case& c : cases) {
        db_.Execute(QStringLiteral("DELETE FROM Minute"));
        add(SearchTaskA, 1, QLatin1String(c.description));
        // No WHERE is needed, as the table holds a single line at this point.
        db_.Execute(QStringLiteral("UPDATE Minute SET Quantity = ?, PricePerUnit = ?, TimePerUnit = ?, SupplyKind = "
                                   "?, TimeKind = ?, LocalDouble = ?"),
                    {c.quantity, c.price, c.time, c.supplyKind, c.timeKind, c.currency});
        EXPECT_EQ(MinuteLineAnomaly(line(SearchTaskA, 1), c.flags), c.anomaly) << c.anomaly;
    }
    EXPECT_EQ(MinuteAnomalyMessage(1), 6281);
    EXPECT_EQ(MinuteAnomalyMessage(1024), 4458);
}

TEST(FindTextInMinuteDialog, ShowsAndStoresTheCriteria)
{
    FindTextInMinute dialog(QStringLiteral("cable"), FindInDescription | FindInAllTasks);
    // When the environment variable is set, a picture of the dialog is saved. Its value is put
    // directly before the file name, so a folder must end with a separator.
    if (const QByteArray keep = qgetenv("ZERADERU_DIALOG_SHOT"); !keep.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("FindTextInMinute.png"));
    EXPECT_EQ(dialog.Combo1->currentText(), QStringLiteral("cable"));
    EXPECT_EQ(dialog.Combo1->count(), 9);
    EXPECT_EQ(dialog.Combo1->itemText(4), startup::Text(8354));
    EXPECT_TRUE(dialog.SSCheck1[0]->isChecked());
    EXPECT_FALSE(dialog.SSCheck1[1]->isChecked());
    EXPECT_TRUE(dialog.SSCheck2[2]->isChecked());
    // Description is switched off, reference and whole words are switched on, and the all-tasks
    // box stays as the constructor set it. The option bits expected below are made of exactly
    // these three.
    dialog.SSCheck1[0]->setChecked(false);
    dialog.SSCheck1[2]->setChecked(true);
    dialog.SSCheck2[1]->setChecked(true);
    dialog.Combo1->setEditText(QStringLiteral("gaine"));
    dialog.Command1[0]->click();
    EXPECT_EQ(startup::G().DialogReply, QStringLiteral("OK"));
    EXPECT_EQ(dialog.TextToFind(), QStringLiteral("gaine"));
    EXPECT_EQ(dialog.Options(), FindInReference | FindWholeWords | FindInAllTasks);

    // The reply is shared state and was left at "OK" by the first dialog, so finding it empty
    // after the second button shows that it has been cleared.
    FindTextInMinute cancelled(QString(), 0);
    cancelled.Command1[1]->click();
    EXPECT_EQ(startup::G().DialogReply, QString());
}

} // namespace

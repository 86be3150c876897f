/*
 * Checks how the total worked out for a task is written back to its record, and how linked tasks
 * share results. Each test changes the records by SQL, calls the writer with a total and a wrong
 * flag, and reads the fields back from the database. The total and the flag are passed by
 * reference, since a link can replace both, so they are set afresh before each case.
 */
#include "estimate/tasks/MinuteResults.h"

#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskRecordsets.h"
#include "TaskFixture.h"

#include <gtest/gtest.h>

namespace tasks {
namespace {

const QString Master = QStringLiteral("0101000000000000");
const QString Linked = QStringLiteral("0102000000000000");

class MinuteResultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = test::MakeEstimate(QStringLiteral("Results"),
                                   {{RootKey, 0, QString()},
                                    {Master, 1, QStringLiteral("1"), 3},
                                    {Linked, 2, QStringLiteral("2"), 2},
                                    {QStringLiteral("0103000000000000"), 3, QStringLiteral("3")}});
        records_.open(workspace_, path_);
        records_.assign();
        // Gives the master a total of 80 and a wrong flag, both unlike what the tests pass in, so
        // a value taken through the link can be recognised.
        records_.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRPRDataFromMinute = 80, WPRDataIsWrong = -1 "
                                                  "WHERE WPRIndex = ?"),
                                   {Master});
    }
    void TearDown() override { records_.CloseWPRForQuit(); }
    // Opens a new snapshot for each read, so it sees what was stored and not what an open
    // recordset still holds. An unknown key gives an invalid value, which converts to 0.
    QVariant field(const QString& key, const char* name)
    {
        dao::Recordset r = records_.WPRObject.OpenRecordset(
            QStringLiteral("SELECT %1 FROM WordProc WHERE WPRIndex = ?").arg(QLatin1String(name)), {key},
            dao::dbOpenSnapshot);
        const QVariant value = r.EOF_() ? QVariant() : r(0).Value();
        r.Close();
        return value;
    }
    // Ties the Linked task to the given key and puts it in link group 7, the number WriteLinkPrice
    // later looks for.
    void link(const QString& master)
    {
        records_.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRBordText02 = 'Linked', WPRBordText01 = ?, "
                                                  "WPRBordValue01 = 7 WHERE WPRIndex = ?"),
                                   {master, Linked});
    }
    dao::Workspace workspace_ = dao::DBEngine::DefaultWorkspace();
    QString path_;
    TaskRecordsets records_;
};

TEST_F(MinuteResultsTest, PricesFollowTheQuantityAndTheByTotalMode)
{
    // Normally the 100 is a unit price, so a quantity of 3 gives 300. By total, 100 is the whole
    // price and the unit price is 100 / 3. A quantity of 0 must give 0 for both, not a division by
    // zero.
    const struct {
        int byTotal;
        double quantity;
        double perUnit, total;
    } cases[] = {{0, 3, 100, 300}, {-1, 3, 100.0 / 3, 100}, {-1, 0, 0, 0}};
    for (const auto& c : cases) {
        records_.WPRObject.Execute(
            QStringLiteral("UPDATE WordProc SET WPRByTotal = ?, WPRQuantity = ? WHERE WPRIndex = ?"),
            {c.byTotal, c.quantity, Linked});
        double total = 100;
        bool wrong = false;
        const MinuteResultWrite written =
            WriteValidDataInWPR(records_.TaskRecordset, records_.WPRMouseRecordset, Linked, total, wrong, {});
        EXPECT_TRUE(written.written);
        EXPECT_EQ(written.row, 5);
        EXPECT_EQ(written.label, QStringLiteral("2"));
        EXPECT_DOUBLE_EQ(written.pricePerUnit, c.perUnit) << "the price written, not the one before";
        EXPECT_DOUBLE_EQ(field(Linked, "WPRPricePerUnit").toDouble(), c.perUnit);
        EXPECT_DOUBLE_EQ(field(Linked, "WPRtotalPrice").toDouble(), c.total);
        EXPECT_DOUBLE_EQ(field(Linked, "WPRPRDataFromMinute").toDouble(), 100);
        EXPECT_EQ(field(Linked, "WPRDataIsWrong").toInt(), 0);
    }
}

TEST_F(MinuteResultsTest, ALinkedTaskTakesItsMastersTotalUnlessLinksAreOff)
{
    // Leaves the recordset on a task the writer is not asked about, so a lost position or index
    // would show at the end.
    records_.TaskRecordset.MoveLast();
    const QString current = records_.TaskRecordset("WPRIndex").Value().toString();
    const struct {
        QString master;
        bool linksOff;
        double total;
        bool wrong;
    } cases[] = {{Master, false, 80, true}, {Master, true, 100, false}, {Linked, false, 100, false}};
    // The link is followed in the first case only. With links off, or when the task names itself
    // as master, the total and the flag passed in are kept.
    for (const auto& c : cases) {
        link(c.master);
        double total = 100;
        bool wrong = false;
        WriteValidDataInWPR(records_.TaskRecordset, records_.WPRMouseRecordset, Linked, total, wrong,
                            {c.linksOff, false});
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(wrong, c.wrong);
        EXPECT_EQ(field(Linked, "WPRPRDataFromMinute").toDouble(), c.total);
        EXPECT_EQ(field(Linked, "WPRDataIsWrong").toInt() != 0, c.wrong);
    }
    EXPECT_EQ(records_.TaskRecordset.Index(), QStringLiteral("ScreenIndex"));
    EXPECT_EQ(records_.TaskRecordset("WPRIndex").Value().toString(), current) << "the recordset stays where it was";
}

TEST_F(MinuteResultsTest, UnfilledOrUnknownKeysChangeNothingAndLinksShareTheirPrice)
{
    double total = 100;
    bool wrong = false;
    // A key of 16 null characters stands for one not filled in. Like a key with no record, it must
    // be reported as not written and leave the other tasks alone.
    EXPECT_FALSE(
        WriteValidDataInWPR(records_.TaskRecordset, records_.WPRMouseRecordset, QString(16, QChar(0)), total, wrong, {})
            .written);
    EXPECT_FALSE(WriteValidDataInWPR(records_.TaskRecordset, records_.WPRMouseRecordset,
                                     QStringLiteral("0109000000000000"), total, wrong, {})
                     .written);
    EXPECT_EQ(field(Linked, "WPRPRDataFromMinute").toDouble(), 0);
    // A wrong task marks the root wrong when the tree is not calculated.
    wrong = true;
    WriteValidDataInWPR(records_.TaskRecordset, records_.WPRMouseRecordset, Linked, total, wrong, {false, true});
    EXPECT_EQ(field(RootKey, "WPRDataIsWrong").toInt(), -1);

    link(Master);
    records_.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRBordValue01 = 7 WHERE WPRIndex = ?"), {Master});
    // The price is rounded to four decimals and goes to both tasks of group 7; the third task is
    // outside the group and keeps 0.
    WriteLinkPrice(records_.WPRObject, 7, 12.345678);
    EXPECT_DOUBLE_EQ(field(Master, "WPRPricePerUnit").toDouble(), 12.3457);
    EXPECT_DOUBLE_EQ(field(Linked, "WPRPricePerUnit").toDouble(), 12.3457);
    EXPECT_EQ(field(QStringLiteral("0103000000000000"), "WPRPricePerUnit").toDouble(), 0);
}

} // namespace
} // namespace tasks

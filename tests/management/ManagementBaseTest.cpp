/*
 * Records quotations and clients in a management base created anew for each test, then reads the
 * tables back with plain SQL. SetUp adds the single project kind, number 4, that the typed
 * quotations refer to; Fields supplies such a quotation, and Quotation and Count read the outcome.
 * The last test opens the same file through a second workspace and sets two recordings against
 * each other.
 */
#include "TestSupport.h"

#include "database/ManagementDatabase.h"
#include "management/ManagementBase.h"
#include "management/QuotationData.h"
#include "platform/dao/Dao.h"

#include <gtest/gtest.h>

namespace {

using namespace management;

class ManagementBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = testsupport::Home() + "Office.TRC";
        database::CreateManagementDatabase(path);
        base = dao::DBEngine::OpenDatabase(path);
        base.Execute("INSERT INTO ProjectKindTable (ProjectKindNumber, ProjectKindString) VALUES (4, 'Tertiaire')");
    }
    // The timeout is set on the engine and not on a base, so the short one of the locking test is
    // put back here before another test runs.
    void TearDown() override { dao::DBEngine::SetLockTimeout(5000); }

    static QuotationFields Fields(const QString& number)
    {
        QuotationFields f;
        // The blanks are there to be trimmed: C01 is expected in the base.
        f.clientNumber = " C01 ";
        f.quotationNumber = number;
        f.title = "Ecole";
        f.currency = "EUR";
        f.comments = QString(200, QLatin1Char('x'));
        f.estimatedPrice = 12.5;
        f.boundDate = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
        // In lower case on purpose: the base holds Tertiaire, and the 4 stored for it shows that
        // the kind is found whatever its case.
        f.projectKind = "tertiaire";
        return f;
    }
    // Returns an invalid QVariant when no quotation has exactly this key. The field name has to be
    // put into the SQL text, as a parameter can stand only for a value; the key is bound, so the
    // double is not rounded by a conversion to text.
    QVariant Quotation(double key, const char* field) const
    {
        dao::Recordset r = base.OpenRecordset(
            QStringLiteral("SELECT [%1] FROM Quotation WHERE [QUO-VirtualNumber] = ?").arg(QLatin1String(field)), {key},
            dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    }
    // The query must yield a record, as COUNT(*) does, because the first field is read without a
    // test for EOF.
    qint64 Count(const char* sql) const
    {
        dao::Recordset r = base.OpenRecordset(QString::fromLatin1(sql), {}, dao::dbOpenSnapshot);
        return r(0).Value().toLongLong();
    }

    QString path;
    dao::Database base;
};

TEST_F(ManagementBaseTest, NewQuotationIsStoredAsTyped)
{
    const double key = NewVirtualNumber(QDateTime(QDate(2024, 5, 1), QTime(8, 15, 30)));
    WriteNewQuotation(base, key, Fields(" Q24-00001 "));
    EXPECT_EQ(Quotation(key, "QUO-StoredState").toInt(), 1);
    EXPECT_EQ(Quotation(key, "QUO-QuotationNumber").toString(), "Q24-00001");
    EXPECT_EQ(Quotation(key, "QUO-ClientNumber").toString(), "C01");
    EXPECT_DOUBLE_EQ(Quotation(key, "QUO-LastAmount").toDouble(), 12.5);
    EXPECT_EQ(Quotation(key, "QUO-Comments").toString(), QString(200, QLatin1Char('x')));
    EXPECT_DOUBLE_EQ(Quotation(key, "QUO-ProjectKindNumber").toDouble(), 4);
    // Fields sets no delayed date, and the base then holds day serial 0 as its date.
    EXPECT_EQ(Quotation(key, "QUO-DelayedDate").toDateTime(), FromDaySerial(0));
    EXPECT_EQ(FindQuotationNumber(base, " q24-00001"), key);
    EXPECT_FALSE(FindQuotationNumber(base, "Q24-00002"));
    // Case-blind, but an accent makes another number.
    const double accented = key + 1;
    WriteNewQuotation(base, accented, Fields("DÉ-7"));
    EXPECT_EQ(FindQuotationNumber(base, "dé-7"), accented);
    EXPECT_FALSE(FindQuotationNumber(base, "DE-7"));

    // A key that differs in its sixth decimal is another quotation.
    EXPECT_FALSE(QuotationExists(base, key + 0.000001));
    // An update replaces the comments even by nothing, but it leaves the quotation number alone,
    // and a kind the base does not know keeps the number stored before, here 4.
    QuotationFields changed = Fields("ignored");
    changed.comments.clear();
    changed.projectKind = "unknown";
    EXPECT_FALSE(UpdateQuotation(base, key + 0.000001, changed));
    EXPECT_TRUE(UpdateQuotation(base, key, changed));
    EXPECT_EQ(Quotation(key, "QUO-Comments").toString(), "");
    EXPECT_EQ(Quotation(key, "QUO-QuotationNumber").toString(), "Q24-00001");
    EXPECT_DOUBLE_EQ(Quotation(key, "QUO-ProjectKindNumber").toDouble(), 4);
}

TEST_F(ManagementBaseTest, ReplacingAQuotationDropsItsVersions)
{
    WriteNewQuotation(base, 45000.5, Fields("Q-1"));
    WriteNewQuotation(base, 45001.5, Fields("Q-2"));
    // No new recording gives the state 9999, so the 1 found later on Q-1 must come from its second
    // writing, and the 9999 left on Q-2 shows that it was not touched.
    base.Execute("UPDATE Quotation SET [QUO-StoredState] = 9999");
    for (const auto& [key, version] : {std::pair{45000.5, 1}, {45000.5, 9999}, {45001.5, 1}})
        base.Execute("INSERT INTO VersionTable ([VS-VirtualNumber], [VS-VersionNumber]) VALUES (?, ?)", {key, version});
    // The key is already in the base: the quotation is replaced and its versions 1 and 9999 go,
    // which leaves one of the three version records.
    WriteNewQuotation(base, 45000.5, Fields("Q-1"));
    EXPECT_EQ(Quotation(45000.5, "QUO-StoredState").toInt(), 1);
    EXPECT_EQ(Quotation(45001.5, "QUO-StoredState").toInt(), 9999);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM VersionTable"), 1);
}

TEST_F(ManagementBaseTest, ClientsAreAddedOrRewrittenByNumber)
{
    // Trimmed, both numbers are C01, so the second call rewrites the first record. Its 300
    // characters are cut to 255, and its empty texts replace the older values.
    WriteClient(base, {" C01", "Durand SA", "1 rue | 75001 | Paris", "Monsieur Durand", "01", "02", "d@x.fr"});
    WriteClient(base, {"C01 ", QString(300, QLatin1Char('D')), "", "", "", "", ""});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Client"), 1);
    const std::optional<ClientRecord> client = LookUpClient(base, "c01");
    ASSERT_TRUE(client);
    EXPECT_EQ(client->company, QString(255, QLatin1Char('D')));
    EXPECT_TRUE(client->email.isEmpty());
    EXPECT_FALSE(LookUpClient(base, "C02"));
}

// While one workstation records, another waits out the lock timeout, then fails with
// 3218 and has written nothing.
TEST_F(ManagementBaseTest, OneRecordingAtATime)
{
    dao::DBEngine::SetLockTimeout(100);
    dao::Workspace other = dao::DBEngine::CreateWorkspace("other");
    dao::Database otherBase = other.OpenDatabase(path);
    {
        ImmediateTransaction first(base);
        WriteNewQuotation(base, 45000.5, Fields("Q-1"));
        // The attempt runs while the first transaction is still open; after first.Commit() there
        // would be no lock left to wait for.
        const int failure = dao::ErrorNumberOf([&] {
            ImmediateTransaction second(otherBase);
            WriteNewQuotation(otherBase, 45002.5, Fields("Q-2"));
            second.Commit();
        });
        EXPECT_EQ(failure, 3218);
        first.Commit();
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Quotation"), 1);
    // A recording abandoned half-way leaves nothing.
    dao::ErrorNumberOf([&] {
        // The error leaves the block before any Commit, so the end of this object's life has to
        // undo the insert.
        ImmediateTransaction third(otherBase);
        WriteNewQuotation(otherBase, 45003.5, Fields("Q-3"));
        dao::Fail(3021);
    });
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Quotation"), 1);
    otherBase.Close();
    other.Close();
}

} // namespace

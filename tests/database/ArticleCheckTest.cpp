// The check before an article database opens: which bases are accepted as
// they are, the widening of narrow ones with their data kept, the Jet 2.x
// conversion first, and the refusals.
#include "SchemaExpectations.h"
#include "TestSupport.h"

#include "database/ArticleCheck.h"
#include "database/ArticleDatabase.h"
#include "database/DatabaseCreation.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

#include <QFile>

using startup::Text;

namespace {

// Runs database::CheckArticleDatabase on real files in the test home folder and judges it by its
// return value, the message boxes it raises and what is on disk afterwards. Most tests let OldBase
// build and close a base, queue the boxes they expect, call the check, then reopen the file;
// ExpectWidened compares schema and rows where a widening is due. The boxes are queued before the
// call because the check raises them while it runs. The fixture sets the default workspace in the
// shared startup globals before each test.
class ArticleCheck : public ::testing::Test {
protected:
    void SetUp() override { startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace(); }
};

// An older article base: Description and Reference `descriptionSize` and
// `referenceSize` wide, the other key fields, prices, and `rows` articles.
QString OldBase(const QString& name, int descriptionSize, int referenceSize, int rows, bool jet3 = true)
{
    const QString path = testsupport::Home() + name;
    dao::Database database = database::CreateDatabaseFile(path, jet3);
    // Description stands first, so the tests can read its width as Fields()[0]. No index is given
    // here, so those ExpectWidened looks for have to come from the check.
    database::AppendTable(database, {QStringLiteral("Articles"),
                                     {{"Description", dao::dbText, descriptionSize},
                                      {"Reference", dao::dbText, referenceSize},
                                      {"Familly", dao::dbText, 20},
                                      {"UserDefinedField", dao::dbText, 20},
                                      {"Supplier", dao::dbText, 20},
                                      {"HardPrice", dao::dbDouble},
                                      {"SellingPriceForced", dao::dbDouble, 0, 0}},
                                     {}});
    dao::Recordset articles = database.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
    // HardPrice grows with i (1.5, 3.0, 4.5), which lets ExpectWidened sort by it and meet the
    // rows in the order they were written.
    for (int i = 1; i <= rows; ++i) {
        articles.AddNew();
        articles("Description").setValue(QStringLiteral("Cable %1").arg(i));
        articles("Reference").setValue(QStringLiteral("REF-%1").arg(i));
        articles("Supplier").setValue(QStringLiteral("ACME"));
        articles("HardPrice").setValue(i * 1.5);
        articles.Update();
    }
    // Both are closed before the path goes back: one test reads the raw bytes of the file and
    // another opens it exclusively.
    articles.Close();
    database.Close();
    return path;
}

void ExpectWidened(const QString& path, int rows)
{
    using namespace schematest;
    dao::Database database = dao::DBEngine::OpenDatabase(path);
    EXPECT_EQ(database.Version(), "3.0");
    // Names and fields come from the program's own index list, so a change there is followed here;
    // only the two flags are fixed by the test.
    std::vector<ExpectedIndex> indexes;
    for (const database::IndexSpec& index : database::ArticleIndexes())
        indexes.push_back({index.name, index.fields, true, false});
    ExpectSchema(database, {{"Articles",
                             {Text("Description", 255), Text("Reference", 50), Text("Familly", 20),
                              Text("UserDefinedField", 20), Text("Supplier", 20),
                              Double("HardPrice"), Double("SellingPriceForced", 0)},
                             indexes}});
    dao::Recordset articles = database.OpenRecordset(QStringLiteral("SELECT * FROM Articles ORDER BY HardPrice"));
    // A missing row ends this helper at the ASSERT, not the calling test. The check after the loop
    // catches the opposite case, a row too many.
    for (int i = 1; i <= rows; ++i, articles.MoveNext()) {
        ASSERT_FALSE(articles.EOF_());
        EXPECT_EQ(articles("Description").Value().toString(), QStringLiteral("Cable %1").arg(i));
        EXPECT_EQ(articles("Reference").Value().toString(), QStringLiteral("REF-%1").arg(i));
        EXPECT_DOUBLE_EQ(articles("HardPrice").Value().toDouble(), i * 1.5);
    }
    EXPECT_TRUE(articles.EOF_());
}

} // namespace

// No box is queued, since neither base may raise one. Description at 250 passes although a widened
// base gets 255, and widths of 40 and 20 pass because the table has no rows.
TEST_F(ArticleCheck, WideEnoughOrEmptyBasesAreAcceptedUnchanged)
{
    const QString wide = OldBase("wide.TRB", 250, 50, 2);
    const QString emptyNarrow = OldBase("empty.TRB", 40, 20, 0);
    EXPECT_TRUE(database::CheckArticleDatabase(wide));
    EXPECT_TRUE(database::CheckArticleDatabase(emptyNarrow));
    // The sizes must still be 250 and 40; a silent widening would show as 255.
    for (const auto& [path, size] : {std::pair{wide, 250}, std::pair{emptyNarrow, 40}}) {
        dao::Database database = dao::DBEngine::OpenDatabase(path);
        EXPECT_EQ(database.TableDefs()[QStringLiteral("Articles")].Fields()[0].Size(), size);
    }

    // A base that cannot be written.
    testsupport::PermissionsEnforced enforced;
    // GTEST_SKIP leaves the test here, so the read-only case runs only where file permissions
    // really bind; the assertions above have already counted.
    if (!enforced.failure().isEmpty())
        GTEST_SKIP() << qPrintable(enforced.failure());
    QFile::setPermissions(wide, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    EXPECT_TRUE(database::CheckArticleDatabase(wide));
    QFile::setPermissions(wide, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Description already has its full 255, so Reference at 40 instead of 50 is enough by itself to
// start the widening.
TEST_F(ArticleCheck, NarrowBaseIsWidenedWithItsData)
{
    const QString path = OldBase("narrow.TRB", 255, 40, 3);
    testsupport::Ui().expectBox(Text(3799));
    EXPECT_TRUE(database::CheckArticleDatabase(path));
    ExpectWidened(path, 3);
}

// Both fields are narrow too, yet a single box is expected: the conversion is announced and the
// widening that follows it is not.
TEST_F(ArticleCheck, Jet2BaseIsKeptAsBackupAndConvertedFirst)
{
    const QString path = OldBase("old.TRB", 100, 30, 2, false);
    // Read before the check touches the file, to be compared byte for byte with the backup, which
    // sits in the same folder with Text(984) before the name.
    const QByteArray original = testsupport::ReadFile(path);
    testsupport::Ui().expectBox(Text(3782) + " 2.0 " + Text(5969));
    EXPECT_TRUE(database::CheckArticleDatabase(path));
    ExpectWidened(path, 2);
    EXPECT_EQ(testsupport::ReadFile(testsupport::Home() + Text(984) + " old.TRB"), original);
}

TEST_F(ArticleCheck, FailedWideningLeavesTheBaseAsItWas)
{
    const QString path = OldBase("clash.TRB", 100, 30, 2);
    {
        // A table already named ArticlesBefore makes the widening fail after its first box. The
        // inner block ends this handle before the check opens the file.
        dao::Database database = dao::DBEngine::OpenDatabase(path);
        database::AppendTable(database, {QStringLiteral("ArticlesBefore"), {{"Other", dao::dbText, 5}}, {}});
    }
    testsupport::Ui().expectBox(Text(3799)).expectBox(Text(4027));
    EXPECT_FALSE(database::CheckArticleDatabase(path));
    dao::Database database = dao::DBEngine::OpenDatabase(path);
    const dao::TableDef articles = database.TableDefs()[QStringLiteral("Articles")];
    EXPECT_EQ(articles.Fields()[0].Size(), 100);
    EXPECT_EQ(articles.RecordCount(), 2);
    EXPECT_EQ(database.TableDefs()[QStringLiteral("ArticlesBefore")].Fields().Count(), 1);
}

// A base of the older engine's format is read into ours once, the original
// kept beside it as it was; then checked as any other.
TEST_F(ArticleCheck, OlderFormatBaseIsConvertedOnceThenChecked)
{
    const QString path = testsupport::Home() + "Bases/Tarif.TRB";
    const QByteArray original = testsupport::ReadFile(ZERADERU_TEST_DATA "/jet/nwind.mdb");
    testsupport::WriteFile(path, original);
    testsupport::Ui().expectBox(Text(8780));
    testsupport::Ui().expectBox(Text(4181)); // it holds no articles
    EXPECT_FALSE(database::CheckArticleDatabase(path));
    // The converted base keeps its name; the original gets a longer one, made of that name,
    // Text(2253) and more text, ending in .TRB again.
    const QStringList files = testsupport::Files(testsupport::Home() + "Bases");
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files[1].startsWith("Tarif.TRB " + Text(2253) + " "));
    EXPECT_TRUE(files[1].endsWith(".TRB"));
    EXPECT_EQ(testsupport::ReadFile(testsupport::Home() + "Bases/" + files[1]), original);

    // The next open finds a base of ours: nothing is converted nor said again.
    testsupport::Ui().expectBox(Text(4181));
    EXPECT_FALSE(database::CheckArticleDatabase(path));
    // The same list of files shows that the second check left no further copy.
    EXPECT_EQ(testsupport::Files(testsupport::Home() + "Bases"), files);
}

TEST_F(ArticleCheck, UnusableBasesAreRefused)
{
    const QString path = OldBase("busy.TRB", 255, 50, 1);
    {
        // The second argument opens the base exclusively from another workspace, and the handle
        // has to live until the check has been refused.
        dao::Database other = dao::DBEngine::CreateWorkspace("other user").OpenDatabase(path, true);
        testsupport::Ui().expectBox(Text(3759));
        EXPECT_FALSE(database::CheckArticleDatabase(path));
        EXPECT_EQ(testsupport::Ui().shownBoxes().last().title, Text(1228));
    }
    const QString groups = testsupport::Home() + "groups.TRB";
    // A base without tables has no Articles, so it gets the same box as the converted one above.
    dao::DBEngine::CreateDatabase(groups, dao::dbLangGeneral).Close();
    testsupport::Ui().expectBox(Text(4181));
    EXPECT_FALSE(database::CheckArticleDatabase(groups));
    EXPECT_EQ(ui::CurrentMousePointer(), ui::MousePointer::Default);
}

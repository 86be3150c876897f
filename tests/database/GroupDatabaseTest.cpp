// Group databases: both layouts, the defaults and keys of their tables, the
// failure box, and the check made before one opens.
#include "SchemaExpectations.h"
#include "TestSupport.h"

#include "database/GroupDatabase.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace schematest;

namespace {

// Columns and indexes that Groups and TreeGroupsTable have in common; GroupSchema appends more
// fields to the first. The order of the fields is part of the expectation, since ExpectTable
// compares them by position. The defaults are looked up when the function runs, so they follow the
// texts the program has loaded. Neither index is unique: several groups may share a name.
ExpectedTable GroupTreeTable(const QString& name)
{
    return {name,
            {Text("GroupName", 254, startup::Text(5040)), Long("MasterGroupIndex"),
             Text("GroupReference", 20, startup::Text(5041)), Text("GroupUnit", 20, startup::Text(5041)),
             Double("GroupSellingPrice", 0), Memo("XtendedCalc")},
            {{"IndexOnGroupName", {"GroupName"}}, {"IndexOnGroupReference", {"GroupReference"}}}};
}

// Builds the expected file in the order ExpectSchema demands: Groups, TreeGroupsTable,
// ArticlesInGroup and, for a price book, ZizaZuvo. An ordinary base therefore has three tables and
// a price book four.
std::vector<ExpectedTable> GroupSchema(bool priceBook)
{
    ExpectedTable groups = GroupTreeTable("Groups");
    groups.fields.insert(groups.fields.end(),
                         {Memo("WinWord"), Integer("LockTheGroup"), Text("FreeOne", 10), Text("FreeTwo", 10)});
    // The two flags that end the index are primary and unique. Its key is the pair of group and
    // order, so the same order number may occur in different groups.
    ExpectedTable rows{"ArticlesInGroup",
                       {Integer("ArticleOrder", 0), Text("ArticleDescription", 255, ""),
                        Text("ArticleReference", 50, ""), Text("ArticleFamilly", 20, ""),
                        Text("ArticleSupplier", 20, ""), Text("ArticleUserField", 20, ""), Double("ArticleQuantity", 0),
                        Byte("ArticlePath", 0), Text("ArticleDatabase", 40, ""), Text("ArticleFutureUse", 20, ""),
                        Long("AuxGroupIndex", 0)},
                       {{"IndexOnArticleOrder", {"AuxGroupIndex", "ArticleOrder"}, true, true}}};
    std::vector<ExpectedTable> tables = {groups, GroupTreeTable("TreeGroupsTable"), rows};
    if (priceBook) {
        // The rows table is changed inside the vector, at index 2, because the vector holds a copy
        // and a change to the local would not reach the result.
        tables[2].fields.push_back(Double("ZizaZuvoQuantity", 0));
        tables.push_back({"ZizaZuvo",
                          {Text("EncryptionCode", 16), Double("CheckValue", 0), Double("ZizaZuvoTauxHoraire", 0),
                           Double("ZizaZuvoFraisGeneraux", 0), Double("ZizaZuvoRisquesAleas", 0),
                           Integer("ZizaZuvoHourKind", 0), Integer("ZizaZuvoSupplyKind", 0)},
                          {}});
    }
    return tables;
}

} // namespace

TEST(GroupDatabase, BothLayouts)
{
    for (const bool priceBook : {false, true}) {
        SCOPED_TRACE(priceBook ? "price book" : "ordinary");
        const QString name = priceBook ? "book.GRP" : "plain.GRP";
        // True from CreateGroupDatabase means failure, hence ASSERT_FALSE before the file is
        // opened. The third argument chooses the format, true for 3.0 and false for 2.0 as the
        // last lines show, and the fourth the price book layout.
        ASSERT_FALSE(database::CreateGroupDatabase(testsupport::Home(), name, true, priceBook));
        dao::Database db = dao::DBEngine::OpenDatabase(testsupport::Home() + name);
        ExpectSchema(db, GroupSchema(priceBook));
        EXPECT_EQ(db.Version(), "3.0");
        for (int i = 0; i < db.TableDefs().Count(); ++i)
            EXPECT_EQ(db.TableDefs()[i].RecordCount(), 0);
    }
    ASSERT_FALSE(database::CreateGroupDatabase(testsupport::Home(), "old.GRP", false, false));
    EXPECT_EQ(dao::DBEngine::OpenDatabase(testsupport::Home() + "old.GRP").Version(), "2.0");
}

TEST(GroupDatabase, DefaultsAndKeys)
{
    ASSERT_FALSE(database::CreateGroupDatabase(testsupport::Home(), "g.GRP", true, false));
    // The texts must not be empty, or a default that was not stored at all could pass for the
    // right one in the comparisons below.
    ASSERT_FALSE(startup::Text(5040).isEmpty());
    ASSERT_FALSE(startup::Text(5041).isEmpty());
    dao::Database db = dao::DBEngine::OpenDatabase(testsupport::Home() + "g.GRP");

    // Two groups written with nothing but their index share the default name and reference.
    dao::Recordset groups = db.OpenRecordset("Groups");
    // The fields left unset get their defaults from the engine, and the second Update also proves
    // that equal names and references are accepted.
    for (int key : {1, 2}) {
        groups.AddNew();
        groups("MasterGroupIndex").setValue(key);
        groups.Update();
    }
    groups.setIndex("IndexOnGroupName");
    groups.Seek("=", {startup::Text(5040)});
    ASSERT_FALSE(groups.NoMatch());
    EXPECT_EQ(groups("GroupName").Value().toString(), startup::Text(5040));
    EXPECT_EQ(groups("GroupReference").Value().toString(), startup::Text(5041));
    EXPECT_EQ(groups("GroupUnit").Value().toString(), startup::Text(5041));
    EXPECT_EQ(groups("GroupSellingPrice").Value(), QVariant(0.0));
    // No default is declared for this field, so it reads back as an invalid QVariant and not as 0.
    EXPECT_FALSE(groups("LockTheGroup").Value().isValid());
    EXPECT_EQ(groups.RecordCount(), 2);

    // Article rows: defaults, and one row per group and order.
    dao::Recordset rows = db.OpenRecordset("ArticlesInGroup");
    const auto addRow = [&](int group, int order) {
        rows.AddNew();
        rows("AuxGroupIndex").setValue(group);
        rows("ArticleOrder").setValue(order);
        rows.Update();
    };
    addRow(1, 1);
    addRow(2, 1);
    // Keys (1, 1) and (2, 1) went in; a second (1, 1) repeats the whole primary key and is refused
    // with 3022, the engine's number for a duplicate key.
    EXPECT_EQ(dao::ErrorNumberOf([&] { addRow(1, 1); }), 3022);
    // The refused record is still being added, so it is cancelled before the recordset moves to
    // the first row.
    rows.CancelUpdate();
    rows.MoveFirst();
    EXPECT_EQ(rows("ArticleDescription").Value(), QVariant(QString("")));
    EXPECT_EQ(rows("ArticlePath").Value(), QVariant(0));
    EXPECT_EQ(rows("ArticleQuantity").Value(), QVariant(0.0));
    EXPECT_EQ(rows.RecordCount(), 2);
}

TEST(GroupDatabase, FailureShowsTheCreationBox)
{
    const QString path = testsupport::Home() + "taken.GRP";
    testsupport::WriteFile(path, "x");
    testsupport::Ui().expectBox(startup::Text(4121));
    EXPECT_TRUE(database::CreateGroupDatabase(testsupport::Home(), "taken.GRP", true, true));
    const auto& box = testsupport::Ui().shownBoxes().last();
    // The error number is padded to six digits, 3204 as 003204, and the engine's own description
    // follows on the next line.
    EXPECT_EQ(box.prompt, startup::Text(4121) + " " + path + " " + startup::Text(4925) + "\n" + startup::Text(6681) +
                              "\n\n" + startup::Text(2536) + "003204\n" + dao::Error::Make(3204).Description());
    EXPECT_EQ(box.icon(), ui::vbCritical);
    EXPECT_TRUE(box.title.isEmpty());
}

TEST(GroupDatabase, ABaseThatCannotBeWrittenIsUsable)
{
    startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
    ASSERT_FALSE(database::CreateGroupDatabase(testsupport::Home(), "g.GRP", true, false));
    const QString good = testsupport::Home() + "g.GRP";
    // Where permissions are not enforced, as for root on Unix, a read-only file could still be
    // written and the check would prove nothing, so the test is skipped.
    testsupport::PermissionsEnforced enforced;
    if (!enforced.failure().isEmpty())
        GTEST_SKIP() << qPrintable(enforced.failure());
    QFile::setPermissions(good, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    EXPECT_TRUE(database::CheckGroupDatabase(good));
    QFile::setPermissions(good, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(GroupDatabase, CheckBeforeOpening)
{
    startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
    ASSERT_FALSE(database::CreateGroupDatabase(testsupport::Home(), "g.GRP", true, false));
    const QString good = testsupport::Home() + "g.GRP";

    // A usable base, also while the group window has it open.
    EXPECT_TRUE(database::CheckGroupDatabase(good));
    {
        dao::Database window = startup::G().TheWorkspace.OpenDatabase(good);
        EXPECT_TRUE(database::CheckGroupDatabase(good));
        EXPECT_EQ(window.TableDefs().Count(), 3); // still open for its holder
    }

    const QString unusable =
        startup::Text(3775) + " " + good + " " + startup::Text(2576) + "\n\n" + startup::Text(5717);
    {
        // The second argument opens the base exclusively, and the separate workspace makes the
        // holder another user; the same base held open in the program's own workspace was accepted
        // just above.
        dao::Database other = dao::DBEngine::CreateWorkspace("other user").OpenDatabase(good, true);
        testsupport::Ui().expectBox(startup::Text(3775));
        EXPECT_FALSE(database::CheckGroupDatabase(good));
        const auto& box = testsupport::Ui().shownBoxes().last();
        EXPECT_EQ(box.prompt, unusable);
        EXPECT_EQ(box.title, startup::Text(1219));
        EXPECT_EQ(box.icon(), ui::vbExclamation);
    }

    const QString damaged = testsupport::Home() + "damaged.GRP";
    testsupport::WriteFile(damaged, QByteArray(8192, 'z'));
    testsupport::Ui().expectBox(startup::Text(3775));
    EXPECT_FALSE(database::CheckGroupDatabase(damaged));
    EXPECT_TRUE(testsupport::Ui().shownBoxes().last().prompt.contains(damaged));

    // A missing file, or a database without groups: the general message.
    for (const QString& path : {testsupport::Home() + "none.GRP", testsupport::Home() + "articles.TRB"}) {
        // Only the .TRB file is created, as a valid but empty database; none.GRP does not exist.
        // Both must give the same message.
        if (path.endsWith("TRB"))
            dao::DBEngine::CreateDatabase(path, dao::dbLangGeneral).Close();
        testsupport::Ui().expectBox(startup::Text(4183));
        EXPECT_FALSE(database::CheckGroupDatabase(path));
        const auto& box = testsupport::Ui().shownBoxes().last();
        EXPECT_EQ(box.prompt, startup::Text(4183));
        EXPECT_EQ(box.title, startup::Text(2939));
        EXPECT_EQ(box.icon(), ui::vbExclamation);
    }
    EXPECT_EQ(ui::CurrentMousePointer(), ui::MousePointer::Default);
}

/*
 * Checks how transferred articles become components of a group and how these are stored in a group
 * database. GroupComponentsOf first gives each record a directory, a base file and a quantity,
 * replacing the date stamp in the file's name. InsertComponentsInGroup then writes the components
 * after a given row and renumbers the rows below. The last test runs both steps against real
 * database files, once for a plain group base and once for a price book, and reads the rows back
 * with SQL.
 */
#include "transfer/GroupComponents.h"

#include "database/GroupDatabase.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include "platform/dao/Dao.h"

#include <gtest/gtest.h>

namespace {

// Only a bracket holding exactly four characters is replaced, be they digits or letters. Three or
// five characters, no bracket at all and an empty name come back unchanged, and the extension
// keeps its case.
TEST(GroupInsertion, AFourCharacterStampBecomesWeb)
{
    const struct {
        const char* file;
        const char* kept;
    } cases[] = {
        {"Cables [0105].Trb", "Cables [~WEB].Trb"},
        {"Cables [ABCD].trb", "Cables [~WEB].trb"},
        {"Cables [105].trb", "Cables [105].trb"},
        {"Cables [01050].trb", "Cables [01050].trb"},
        {"Cables.trb", "Cables.trb"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transfer::GroupComponentBaseName(QString::fromLatin1(c.file)), QString::fromLatin1(c.kept)) << c.file;
}

transfer::TransferArticle Article(const char* description, const char* reference, double quantity,
                                  const char* source = "")
{
    transfer::TransferArticle a;
    a.description = QString::fromUtf8(description);
    a.reference = QString::fromUtf8(reference);
    a.quantity = quantity;
    a.sourceLabel = QString::fromUtf8(source);
    return a;
}

// The same records go through twice. With both flags false they take the directory and file passed
// in; with both true they take those of their own source label and lose their quantity.
TEST(GroupInsertion, ComponentsTakeTheirSourceAndWorkbookGroupsZeroTheirQuantities)
{
    const std::vector<transfer::TransferArticle> records = {Article("Prise", "P1", 3, "09 - cables [0105].trb"),
                                                            Article("", "", 0, ""), Article("Gaine", "G", 2, "xx")};
    // The first record's label names directory 9, yet 4 and Maison.trb win here.
    const auto own = transfer::GroupComponentsOf(records, false, 4, QStringLiteral("Maison.trb"), false);
    // A fatal check, because the lines below index the vector.
    ASSERT_EQ(own.size(), 3u); // the empty record names the window's base
    EXPECT_EQ(own[0].directory, 4);
    EXPECT_EQ(own[0].baseFile, "Maison.trb");
    EXPECT_DOUBLE_EQ(own[0].quantity, 3);

    // "09 - cables [0105].trb" splits into directory 9 and a file name, whose first letter is
    // raised and whose stamp becomes [~WEB]. The label "xx" has no such parts and gives directory
    // 0 and no file.
    const auto fromVirtual = transfer::GroupComponentsOf(records, true, 4, QStringLiteral("Virtuelle.vdb"), true);
    ASSERT_EQ(fromVirtual.size(), 2u); // the empty record is left out
    EXPECT_EQ(fromVirtual[0].directory, 9);
    EXPECT_EQ(fromVirtual[0].baseFile, "Cables [~WEB].trb");
    EXPECT_DOUBLE_EQ(fromVirtual[0].quantity, 0);
    EXPECT_EQ(fromVirtual[1].directory, 0); // an unreadable source label
    EXPECT_EQ(fromVirtual[1].baseFile, "");
}

// Two articles dropped after the first row of a group of three rows: orders 2 and 3, the
// rows below moved down; another group untouched.
TEST(GroupInsertion, ComponentsGoAfterTheRowAndTheRowsBelowMoveDown)
{
    const QString folder = testsupport::Home();
    for (const bool priceBook : {false, true}) {
        SCOPED_TRACE(priceBook);
        const QString file = priceBook ? QStringLiteral("Prix.grp") : QStringLiteral("Groupes.grp");
        // A false result means the database was created. Each pass uses its own file name, so the
        // second does not meet the first one's rows.
        ASSERT_FALSE(database::CreateGroupDatabase(folder, file, true, priceBook));
        {
            // The scope ends the writing connection before the insertion opens the same file.
            dao::Database groups = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + file);
            for (const auto& [group, order, description] : {std::tuple{7, 1, "un"}, std::tuple{7, 2, "deux"},
                                                            std::tuple{7, 3, "trois"}, std::tuple{8, 1, "autre"}})
                groups.Execute(QStringLiteral("INSERT INTO ArticlesInGroup (AuxGroupIndex, ArticleOrder, "
                                              "ArticleDescription) VALUES (?, ?, ?)"),
                               {group, order, QString::fromLatin1(description)});
            groups.Close();
        }
        const auto components = transfer::GroupComponentsOf({Article("Prise", "P1", 3), Article("Gaine", "G", 2)},
                                                            false, 9, QStringLiteral("Cables [0105].trb"), false);
        // Inserting after order 1 of group 7 gives the new rows 2 and 3, so "deux" goes from 2 to
        // 4 and "trois" from 3 to 5.
        ASSERT_TRUE(transfer::InsertComponentsInGroup(folder + file, 7, 1, components, priceBook));
        // Key 0 names no group, and the call must report that it did nothing.
        EXPECT_FALSE(transfer::InsertComponentsInGroup(folder + file, 0, 1, components, priceBook));

        dao::Database groups = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + file);
        dao::Recordset rows = groups.OpenRecordset(
            QStringLiteral("SELECT ArticleDescription, ArticleDatabase, ArticlePath, ArticleQuantity FROM "
                           "ArticlesInGroup WHERE AuxGroupIndex = 7 ORDER BY ArticleOrder"),
            {}, dao::dbOpenSnapshot);
        QStringList order;
        for (; !rows.EOF_(); rows.MoveNext())
            order << rows(0).Value().toString();
        // The rows are read by ArticleOrder, so this one list checks both the new numbers and the
        // shifted ones.
        EXPECT_EQ(order, (QStringList{"un", "Prise", "Gaine", "deux", "trois"}));
        dao::Recordset prise = groups.OpenRecordset(
            QStringLiteral("SELECT ArticleDatabase, ArticlePath, ArticleQuantity FROM ArticlesInGroup "
                           "WHERE ArticleDescription = 'Prise'"),
            {}, dao::dbOpenSnapshot);
        EXPECT_EQ(prise(0).Value().toString(), "Cables [~WEB].trb");
        EXPECT_EQ(prise(1).Value().toInt(), 9);
        EXPECT_DOUBLE_EQ(prise(2).Value().toDouble(), 3);
        // In a price book the quantity must also stand in ZizaZuvoQuantity: 2 for "Gaine".
        if (priceBook) {
            dao::Recordset quantity = groups.OpenRecordset(
                QStringLiteral("SELECT ZizaZuvoQuantity FROM ArticlesInGroup WHERE ArticleDescription = 'Gaine'"), {},
                dao::dbOpenSnapshot);
            EXPECT_DOUBLE_EQ(quantity(0).Value().toDouble(), 2);
        }
        dao::Recordset other = groups.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM ArticlesInGroup WHERE AuxGroupIndex = 8"), {}, dao::dbOpenSnapshot);
        EXPECT_EQ(other(0).Value().toInt(), 1);
        groups.Close();
    }
}

} // namespace

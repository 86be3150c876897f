/*
 * Makes group bases through the database layer and opens real group windows on them. The base
 * helpers each open their own connection and close it before returning, except StoredRowField,
 * which reads through the connection it is given. GroupWindowFixture installs the hook that
 * creates windows, Open finds the window just made among the global slots and remembers it, and
 * TearDown closes whatever is still open.
 */
#include "GroupTestSupport.h"

#include "../articles/ArticleTestSupport.h"
#include "database/GroupDatabase.h"
#include "groups/ListGroupMatrix.h"
#include "platform/dao/Dao.h"
#include "startup/Globals.h"
#include "transfer/Globals.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

namespace grouptest {

QString MakeGroupBase(int directory, const QString& fileName, const std::vector<groups::GroupRecord>& groups,
                      const std::vector<groups::Family>& families)
{
    // The path is folder and file name simply joined, so DirectoryPath has to end with a
    // separator. False is the expected answer of CreateGroupDatabase.
    const QString folder = articletest::DirectoryPath(directory);
    EXPECT_FALSE(database::CreateGroupDatabase(folder, fileName, true, false));
    const QString path = folder + fileName;
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    for (const groups::GroupRecord& g : groups)
        base.Execute(QStringLiteral("INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference, GroupUnit, "
                                    "GroupSellingPrice, LockTheGroup) VALUES (?, ?, ?, ?, ?, 0)"),
                     {g.name, g.index, g.reference, g.unit, g.price});
    // A family's code goes into GroupReference, and -1 stands where a group would have its index.
    for (const groups::Family& f : families)
        base.Execute(QStringLiteral("INSERT INTO TreeGroupsTable (GroupName, MasterGroupIndex, GroupReference) VALUES "
                                    "(?, -1, ?)"),
                     {f.name, f.code});
    base.Close();
    return path;
}

// With count 3 and gap 2 the orders stored are 1 and 3. Gap 0 skips nothing because the orders
// start at 1.
void AddCompositionRows(const QString& path, int index, int count, int gap)
{
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    dao::DBEngine::DefaultWorkspace().BeginTrans();
    for (int order = 1; order <= count; ++order)
        if (order != gap)
            base.Execute(QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, "
                                        "ArticleReference, ArticleQuantity, AuxGroupIndex) VALUES (?, ?, ?, 1, ?)"),
                         {order, QStringLiteral("ARTICLE %1").arg(order), QStringLiteral("A%1").arg(order), index});
    dao::DBEngine::DefaultWorkspace().CommitTrans();
    base.Close();
}

std::vector<int> CompositionOrders(const QString& path, int index)
{
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path, false, true);
    std::vector<int> orders;
    dao::RowReader rows = base.ReadRows(
        QStringLiteral("SELECT ArticleOrder FROM ArticlesInGroup WHERE AuxGroupIndex = ? ORDER BY ArticleOrder"),
        {index});
    while (rows.Next())
        orders.push_back(rows.Value(0).toInt());
    base.Close();
    return orders;
}

// A column name cannot be bound as a parameter, so field is put into the SQL text and must be a
// column of ArticlesInGroup. A null value comes back as an empty text.
QStringList StoredRowField(const dao::Database& base, int index, const QString& field)
{
    dao::RowReader rows = base.ReadRows(
        QStringLiteral("SELECT %1 FROM ArticlesInGroup WHERE AuxGroupIndex = ? ORDER BY ArticleOrder").arg(field),
        {index});
    QStringList values;
    while (rows.Next())
        values << rows.Value(0).toString();
    return values;
}

// For a count of 5, the first group is GROUPE 01 with reference R05, price 1.5 and index 1001. Two
// padded digits keep text order equal to number order up to 99.
std::vector<groups::GroupRecord> NumberedGroups(int count)
{
    std::vector<groups::GroupRecord> list;
    for (int i = 1; i <= count; ++i)
        list.push_back({QStringLiteral("GROUPE %1").arg(i, 2, 10, QLatin1Char('0')),
                        // References run the other way, so that the two orders differ.
                        QStringLiteral("R%1").arg(count + 1 - i, 2, 10, QLatin1Char('0')), QStringLiteral("U"),
                        double(i) + 0.5, 1000 + i, false});
    return list;
}

void GroupWindowFixture::SetUp()
{
    articletest::SetUpArticleFolders();
    transfer::G().CreateGroupWindow = [](QWidget* owner) -> QWidget* { return new groups::ListGroupMatrix(owner); };
}

void GroupWindowFixture::TearDown()
{
    // A window that a test closed and that is gone has a null pointer here and is skipped.
    for (QPointer<groups::ListGroupMatrix>& w : windows)
        if (w) {
            w->WindowBusy = false;
            w->close();
        }
    QCoreApplication::processEvents();
    transfer::G().CreateGroupWindow = nullptr;
}

// Null means that no window was made or that it closed itself while opening.
groups::ListGroupMatrix* GroupWindowFixture::Open(const QString& path, int directory)
{
    if (!transfer::OpenGroupWindowOn(path, directory, nullptr))
        return nullptr;
    // The new window: the one of these slots that no earlier call gave.
    QPointer<groups::ListGroupMatrix> w;
    // The slots hold the windows of earlier calls too, so a second window on the same base is told
    // apart by its absence from the remembered list.
    for (const QPointer<QWidget>& slot : startup::G().GroupWindows)
        if (auto* made = qobject_cast<groups::ListGroupMatrix*>(slot.data());
            made && std::find(windows.begin(), windows.end(), made) == windows.end())
            w = made;
    if (!w)
        return nullptr;
    // Remembered before the wait, so TearDown closes the window even if its opening never ends.
    // The wait also stops when the window is deleted, since w is then null.
    windows.push_back(w);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull() || w->OpeningDone; }, 5000));
    return w.data();
}

} // namespace grouptest

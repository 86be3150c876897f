#include "estimatewindow/Poste.h"

#include "database/ArticleDatabase.h"
#include "database/GroupDatabase.h"
#include "estimate/minute/MinuteCommands.h"
#include "groups/ListGroupMatrix.h"
#include "platform/toolbar/ToolBarModel.h"
#include "PosteFixture.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"
#include "TestSupport.h"
#include "transfer/BasePrefixes.h"
#include "transfer/Globals.h"
#include "transfer/GroupInsertion.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QDir>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;

const QString InsertedGroupTask = QStringLiteral("0101010000000000");

// Task 1.1 holds lines "L1" and "L2"; directory 1 an article base, directory 2 a group base
// whose group 1 holds two articles.
class PosteGroupInsertTest : public test::PosteFixture {
protected:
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
        EXPECT_FALSE(database::CreateGroupDatabase(groups, QStringLiteral("Groupes.GRP"), false, false));
        base = dao::DBEngine::DefaultWorkspace().OpenDatabase(groups + QStringLiteral("Groupes.GRP"));
        base.Execute(QStringLiteral("INSERT INTO Groups (GroupName, MasterGroupIndex, GroupReference, GroupUnit) "
                                    "VALUES ('Saignee', 1, 'S1', 'ML')"));
        base.Execute(
            QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleDescription, ArticleReference, "
                           "ArticleQuantity, ArticlePath, ArticleDatabase, AuxGroupIndex) VALUES "
                           "(1, 'Cable', 'C1', 2, 1, 'Base.TRB', 1), (2, 'Gaine', 'G1', 3, 1, 'Base.TRB', 1)"));
        base.Close();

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

    struct Line {
        QString description;
        double quantity;
        double price;
        bool operator==(const Line&) const = default;
    };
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
    int row = 1;
    while (row <= s.rowCount() && s.text(row, w.Minute.Map.GetTheColFromField(minute::SlotDescription)) != "L2")
        ++row;
    s.setActiveCell(row, w.Minute.Map.GetTheColFromField(minute::SlotDescription));
    ASSERT_NE(transfer::G().ActiveGroupTarget, nullptr);
    transfer::GroupInsertTarget* target = transfer::G().ActiveGroupTarget();
    ASSERT_NE(target, nullptr);
    transfer::GroupInsertRequest request;
    request.basePath = G().DatabaseDirectories[2] + QStringLiteral("Groupes.GRP");
    request.directory = 2;
    request.marked = {{1, QStringLiteral("10"), QStringLiteral("Saignee")}};

    const transfer::GroupInsertOutcome outcome = transfer::InsertGroupsIntoMinute(request, *target);

    EXPECT_FALSE(outcome.failed);
    const std::vector<Line> expected = {
        {"L1", 0, 0}, {"Saignee", 10, 0}, {"Cable", 20, 2.5}, {"Gaine", 30, 4}, {"L2", 0, 0}};
    EXPECT_EQ(lines(w), expected);
    EXPECT_TRUE(w.NeedToSave);
}

// The group window's insert tool puts its current group into the open minute.
TEST_F(PosteGroupInsertTest, TheGroupWindowsInsertToolFillsTheOpenMinute)
{
    Poste& w = openMinute();
    transfer::G().CreateGroupWindow = [](QWidget* owner) -> QWidget* { return new groups::ListGroupMatrix(owner); };
    ASSERT_TRUE(transfer::OpenGroupWindowOn(G().DatabaseDirectories[2] + QStringLiteral("Groupes.GRP"), 2, nullptr));
    QPointer<groups::ListGroupMatrix> groupWindow;
    for (const QPointer<QWidget>& slot : G().GroupWindows)
        if (auto* made = qobject_cast<groups::ListGroupMatrix*>(slot.data()))
            groupWindow = made;
    ASSERT_TRUE(groupWindow);
    ASSERT_TRUE(QTest::qWaitFor([&] { return groupWindow->OpeningDone; }, 5000));

    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertGroup")));

    // The cursor stands on the first line: the group goes in before it, with quantity 1.
    const std::vector<Line> expected = {
        {"Saignee", 1, 0}, {"Cable", 2, 2.5}, {"Gaine", 3, 4}, {"L1", 0, 0}, {"L2", 0, 0}};
    EXPECT_EQ(lines(w), expected);
    groupWindow->close();
    transfer::G().CreateGroupWindow = nullptr;
}

// Two minute lines name a group of a prefixed group base by its label: each
// becomes the group, and the group window opened for the run closes at its end.
TEST_F(PosteGroupInsertTest, AGroupBasePrefixPutsTheNamedGroupInPlaceOfEachLine)
{
    Poste& w = openMinute(QStringLiteral("GRP saignee"), QStringLiteral("GRP SAIGNEE"));
    transfer::G().CreateGroupWindow = [](QWidget* owner) -> QWidget* { return new groups::ListGroupMatrix(owner); };
    transfer::G().BasePrefixTable = {{QStringLiteral("GRP"), QStringLiteral("02 - Groupes.GRP")}, {}};
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int column = w.Minute.Map.GetTheColFromField(minute::SlotDescription);
    int row = 1;
    while (row <= s.rowCount() && s.text(row, column) != "GRP saignee")
        ++row;
    s.setSelection(sheet::Range{row, column, row + 1, column});

    static_cast<minute::MinuteCommands&>(w).ReplaceSelectedLinesFromBases(false, false);

    QStringList descriptions;
    for (const Line& line : lines(w))
        descriptions << line.description;
    EXPECT_EQ(descriptions, QStringList({"Saignee", "Cable", "Gaine", "Saignee", "Cable", "Gaine"}));
    QCoreApplication::processEvents();
    for (const QPointer<QWidget>& slot : G().GroupWindows)
        EXPECT_FALSE(qobject_cast<groups::ListGroupMatrix*>(slot.data()));
    transfer::G().CreateGroupWindow = nullptr;
    transfer::G().BasePrefixTable = {transfer::BasePrefixRow{}};
}

} // namespace
} // namespace estimatewindow

/*
 * Checks the command that refreshes estimate lines from article bases, end to end on real database
 * files. The fixture writes two bases and an estimate whose lines name them as sources, then fills
 * one request that the tests pass to RefreshLinesFromBases. The dialog is played by a lambda
 * placed in the global RunModal hook, which ticks boxes and clicks a button; the outcome is read
 * back from the estimate and from the global masks. Those masks carry over from one call to the
 * next, so the order of the two calls in the first test matters.
 */
#include "transfer/LinesRefresh.h"

#include "database/ArticleDatabase.h"
#include "database/EstimateDatabase.h"
#include "database/Globals.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/Globals.h"
#include "transfer/UpdateFields.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The same key goes into the inserted rows, the request and the lookups of line(); a mismatch
// would make the refresh miss the rows.
const QString RefreshTask = QStringLiteral("0101000000000000");

TEST(LinesRefresh, BaseItemsLoseTheirStampAndExtension)
{
    // The directory number stays in the item while the bracketed stamp, the outer blank and the
    // extension go, in either case. One letter after the dash is enough for a name, none gives an
    // empty item, and so does a file that is not a .trb.
    const struct {
        const char* source;
        const char* item;
    } cases[] = {
        {"09 - Cables [0105].TRB", "09 - Cables"},
        {" 01 - Maison.trb ", "01 - Maison"},
        {"01 - A.trb", "01 - A"},
        {"01 - .trb", ""},
        {"01 - Groupes.grp", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transfer::RefreshBaseItem(QString::fromLatin1(c.source)), QString::fromLatin1(c.item)) << c.source;
}

class LinesRefreshCommand : public testing::Test {
protected:
    void SetUp() override
    {
        // Directory numbers start at 1 and match the two digits that open a source: "02 -
        // Autre.trb" is Autre.trb in DatabaseDirectories[2], the Bases2/ folder.
        startup::Globals& g = startup::G();
        g.TheWorkspace = dao::DBEngine::DefaultWorkspace();
        for (int d = 1; d <= 2; ++d) {
            g.DatabaseDirectories[std::size_t(d)] = testsupport::Home() + QStringLiteral("Bases%1/").arg(d);
            QDir().mkpath(g.DatabaseDirectories[std::size_t(d)]);
        }
        // The masks live in a global that outlasts a test, so the reset keeps one test's ticks
        // from showing up in the next.
        transfer::ResetGlobals();
        for (const auto& [directory, file, price] :
             {std::tuple{1, "Maison.trb", 9.0}, std::tuple{2, "Autre.trb", 7.0}}) {
            const QString folder = g.DatabaseDirectories[std::size_t(directory)];
            // A false result means the base was created. The assertion is fatal because the lines
            // below open that file.
            ASSERT_FALSE(database::CreateArticleDatabase(folder, QString::fromLatin1(file), {}));
            dao::Database base = g.TheWorkspace.OpenDatabase(folder + QString::fromLatin1(file));
            // The article shares its reference P1 with the estimate lines but differs in
            // description, price, discount and unit, so a field refreshed by mistake shows up.
            base.Execute(QStringLiteral("INSERT INTO Articles (Description, Reference, HardPrice, PriceOff, Unit) "
                                        "VALUES ('Prise neuve', 'P1', ?, 15, 'M')"),
                         {price});
            base.Close();
        }
        const QString path = testsupport::Home() + QStringLiteral("Refresh.DEV");
        database::CreateEstimateDatabase(path, true, true, false);
        request.Estimate = g.TheWorkspace.OpenDatabase(path);
        request.Estimate.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber) VALUES (?, 0)"),
                                 {RefreshTask});
        // Both lines start at price 1, discount 0 and unit U. A refresh would bring 9 to the first
        // and 7 to the second.
        for (const auto& [line, source] : {std::pair{1, "01 - Maison.trb"}, std::pair{2, "02 - Autre.trb"}})
            request.Estimate.Execute(
                QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Reference, "
                               "DatabaseSource, PricePerUnit, PriceOff, Unit) "
                               "VALUES (?, ?, 'Prise', 'P1', ?, 1, 0, 'U')"),
                {RefreshTask, line, QString::fromLatin1(source)});
        request.TaskKey = RefreshTask;
        request.FirstLine = 1;
        request.LastLine = 2;
        // The third source repeats the first in capitals, so the dialog has to compare names
        // without regard to case to list two bases.
        request.Sources = {QStringLiteral("01 - Maison.trb"), QStringLiteral("02 - Autre.trb"),
                           QStringLiteral("01 - MAISON.TRB")};
    }
    // The hook is global; left in place, it would play this test's gestures on a dialog opened by
    // a later test.
    void TearDown() override { database::G().RunModal = nullptr; }

    // Reads the stored value afresh at each call. The field name is spliced into the SQL because a
    // column cannot be a bound parameter, so pass literals only; the row has to exist, as the
    // first record is read without a check.
    QVariant line(int number, const char* field)
    {
        dao::Recordset r = request.Estimate.OpenRecordset(
            QStringLiteral("SELECT %1 FROM Minute WHERE TaskIndex = ? AND LineNumber = ?").arg(QLatin1String(field)),
            {RefreshTask, number}, dao::dbOpenSnapshot);
        return r(0).Value();
    }

    transfer::LinesRefreshRequest request;
};

// The user keeps the reference as key, ticks the price alone and unticks the second base:
// only the first line's price changes, its discount and unit stay.
TEST_F(LinesRefreshCommand, OnlyTheTickedBasesAndFieldsAreRefreshed)
{
    database::G().RunModal = [](QDialog& dialog) {
        // The cast to a reference throws if another dialog is opened, which fails the test at
        // once.
        auto& d = dynamic_cast<transfer::SUdtLines&>(dialog);
        ASSERT_EQ(d.List1->count(), 2); // the same base once
        // The first spelling met is the one listed, not the capitals of the duplicate.
        EXPECT_EQ(d.List1->item(0)->text(), "01 - Maison");
        // The first item is left as it is and its base is still used, so bases come ticked by
        // default.
        d.List1->item(1)->setCheckState(Qt::Unchecked);
        d.SSRecon[1]->click();  // the reference as key
        d.SSCheck1[0]->click(); // price
        EXPECT_TRUE(d.Command3->isEnabled());
        d.Command1->click();
    };
    EXPECT_EQ(transfer::RefreshLinesFromBases(request), transfer::LinesRefreshResult::Changed);
    EXPECT_DOUBLE_EQ(line(1, "PricePerUnit").toDouble(), 9);
    EXPECT_DOUBLE_EQ(line(1, "PriceOff").toDouble(), 0);
    EXPECT_EQ(line(1, "Unit").toString(), "U");
    EXPECT_DOUBLE_EQ(line(2, "PricePerUnit").toDouble(), 1);
    // Bit n of a mask stands for box n: SSCheck1[0] gives 1 and SSRecon[1] gives 2.
    EXPECT_EQ(transfer::G().UpdateLinesFieldMask, 1);
    EXPECT_EQ(transfer::G().UpdateLinesMatchMask, 2);
    EXPECT_TRUE(startup::G().DialogParam12.isEmpty());

    // The boxes come back ticked; the last field box cannot be unticked, nor the last key.
    database::G().RunModal = [](QDialog& dialog) {
        // This second run relies on the masks kept by the first one, so it cannot become a test of
        // its own: SetUp would reset them.
        auto& d = dynamic_cast<transfer::SUdtLines&>(dialog);
        EXPECT_TRUE(d.SSCheck1[0]->isChecked());
        EXPECT_FALSE(d.SSRecon[6]->isEnabled()); // rewriting the reference: it is the key
        // The expected message has to be announced before the click, since the box opens while the
        // click is being handled.
        testsupport::Ui().expectBox(startup::Text(3175));
        d.SSCheck1[0]->click();
        EXPECT_TRUE(d.SSCheck1[0]->isChecked());
        testsupport::Ui().expectBox(startup::Text(3173));
        d.SSRecon[1]->click();
        EXPECT_TRUE(d.SSRecon[1]->isChecked());
        d.Command2->click();
    };
    EXPECT_EQ(transfer::RefreshLinesFromBases(request), transfer::LinesRefreshResult::Cancelled);
    // An empty queue proves that both refusals were really shown.
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST_F(LinesRefreshCommand, WithoutSelectedLinesNothingIsAsked)
{
    // A first line of 0 stands for no selection, even with LastLine still at 2. No hook is set
    // here, and the result is Unchanged rather than Cancelled.
    request.FirstLine = 0;
    testsupport::Ui().expectBox(startup::Text(5940));
    EXPECT_EQ(transfer::RefreshLinesFromBases(request), transfer::LinesRefreshResult::Unchanged);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace

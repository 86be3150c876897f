// The estimate variables: the dialog's check of its rows, their publication
// as defined names and the "WRITE_" cells that feed them.
#include "TestSupport.h"

#include "estimate/environment/EstimateVariables.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <gtest/gtest.h>

namespace environment {
namespace {

using startup::Text;

class EstimateVariablesTest : public ::testing::Test {
protected:
    void SetUp() override { startup::G().Estimates.resize(1); }
    void TearDown() override
    {
        startup::G().Estimates = {};
        startup::G().DecimalSeparator = QStringLiteral(".");
    }
    QString& name(int v) { return startup::G().Estimates.EstimateVariableNames[0][std::size_t(v)]; }
    QString& value(int v) { return startup::G().Estimates.EstimateVariableValues[0][std::size_t(v)]; }
};

TEST_F(EstimateVariablesTest, RowsArePrefixedAndCheckedWithTheUsersSeparator)
{
    startup::G().DecimalSeparator = QStringLiteral(",");
    const QString prefix = VariablePrefix();
    const struct {
        VariableRow typed;
        VariableRow stored;
        bool refused;
    } cases[] = {
        {{QStringLiteral("taux horaire"), QStringLiteral("1.5")},
         {prefix + QStringLiteral("taux_horaire"), QStringLiteral("1,5")},
         false},
        {{prefix.toLower() + QStringLiteral("Marge"), QString()},
         {prefix + QStringLiteral("Marge"), QStringLiteral("0")},
         false},
        {{QStringLiteral("Client"), QStringLiteral("\"Durand\"")},
         {prefix + QStringLiteral("Client"), QStringLiteral("\"Durand\"")},
         false},
        {{QStringLiteral("Client"), QStringLiteral("Durand")}, {}, true},
        {{QString(41, QLatin1Char('x')), QStringLiteral("1")}, {}, true},
        {{QStringLiteral("Long"), QStringLiteral("\"") + QString(250, QLatin1Char('y')) + QStringLiteral("\"")},
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.name.toStdString() + " = " + c.typed.value.toStdString());
        const VariableCheck check = CheckVariableRows({{}, c.typed});
        if (c.refused) {
            EXPECT_EQ(check.failedRow, 1);
            EXPECT_TRUE(check.message.startsWith(Text(4219)));
            continue;
        }
        EXPECT_EQ(check.failedRow, -1);
        EXPECT_EQ(check.rows[1].name, c.stored.name);
        EXPECT_EQ(check.rows[1].value, c.stored.value);
    }
}

TEST_F(EstimateVariablesTest, PublishedNamesFollowTheTableAndWriteCellsFeedTheirVariables)
{
    startup::G().DecimalSeparator = QStringLiteral(",");
    sheet::Workbook environ, estimate, minute;
    const QString prefix = VariablePrefix();
    name(0) = prefix + QStringLiteral("TAUX");
    value(0) = QStringLiteral("12,5");
    name(1) = prefix + QStringLiteral("CLIENT");
    value(1) = QStringLiteral("\"Durand\"");
    environ.defineName(prefix + QStringLiteral("GONE"), QStringLiteral("3"));
    environ.defineName(QStringLiteral("OTHER"), QStringLiteral("4"));
    PublishEstimateVariables({&environ, &estimate}, 0, {QStringLiteral("/data/devis/Maison.DVZ"), false, true});
    for (sheet::Workbook* book : {&environ, &estimate}) {
        EXPECT_EQ(book->nameDefinition(prefix + QStringLiteral("TAUX")), QStringLiteral("12.5"));
        EXPECT_EQ(book->nameDefinition(prefix + QStringLiteral("CLIENT")), QStringLiteral("\"Durand\""));
        EXPECT_EQ(book->nameDefinition(Text(2427)), QStringLiteral("\"Maison.DVZ\""));
        EXPECT_EQ(book->nameDefinition(Text(2426)), QStringLiteral("\"/data/devis\""));
    }
    EXPECT_TRUE(environ.nameDefinition(prefix + QStringLiteral("GONE")).isEmpty()); // no longer in the table
    EXPECT_EQ(environ.nameDefinition(QStringLiteral("OTHER")), QStringLiteral("4"));
    EXPECT_FALSE(environ.nameDefinition(prefix + Text(8084) + QStringLiteral("_01")).isEmpty());
    EXPECT_TRUE(estimate.nameDefinition(prefix + Text(8084) + QStringLiteral("_01")).isEmpty());

    // A formula of the environment uses the variable.
    environ.sheet(1).setFormula(3, 3, prefix + QStringLiteral("TAUX*2"));
    environ.recalc();
    EXPECT_DOUBLE_EQ(environ.sheet(1).number(3, 3), 25);

    // A WRITE_ name binds a cell to TAUX; an unknown variable is ignored.
    environ.sheet(1).setNumber(5, 2, 7.25);
    environ.defineName(QStringLiteral("WRITE_") + prefix + QStringLiteral("TAUX"),
                       QStringLiteral("'") + environ.sheet(1).name() + QStringLiteral("'!$B$5"));
    environ.defineName(QStringLiteral("write_") + prefix + QStringLiteral("NONE"),
                       QStringLiteral("'") + environ.sheet(1).name() + QStringLiteral("'!$B$5"));
    const std::vector<sheet::Workbook*> all{&estimate, &environ, &minute};
    EXPECT_TRUE(AssignVariablesFromCells(environ, estimate, all, 0));
    EXPECT_EQ(value(0), QStringLiteral("7.25"));
    for (sheet::Workbook* book : all)
        EXPECT_EQ(book->nameDefinition(prefix + QStringLiteral("TAUX")), QStringLiteral("7.25"));
    EXPECT_EQ(minute.nameDefinition(prefix + QStringLiteral("NONE")), QString());
    EXPECT_FALSE(AssignVariablesFromCells(environ, estimate, all, 0)); // nothing changed
    environ.recalc();
    EXPECT_DOUBLE_EQ(environ.sheet(1).number(3, 3), 14.5);

    // An empty cell gives the empty text; a cell holding 0 gives 0.
    environ.sheet(1).setText(5, 2, QString());
    AssignVariablesFromCells(environ, estimate, all, 0);
    EXPECT_EQ(value(0), QStringLiteral("\"\""));
    environ.sheet(1).setNumber(5, 2, 0);
    AssignVariablesFromCells(environ, estimate, all, 0);
    EXPECT_EQ(value(0), QStringLiteral("0"));
}

TEST_F(EstimateVariablesTest, ARefusedRowLeavesTheTableAsItWas)
{
    const QString prefix = VariablePrefix();
    name(0) = prefix + QStringLiteral("A");
    value(0) = QStringLiteral("1");
    const VariableCheck check =
        CheckVariableRows({{QStringLiteral("B"), QStringLiteral("2")}, {QStringLiteral("C"), QStringLiteral("mot")}});
    ASSERT_EQ(check.failedRow, 1);
    // The dialog stores only a check that passed.
    EXPECT_EQ(name(0), prefix + QStringLiteral("A"));
    const VariableCheck good = CheckVariableRows({{QStringLiteral("B"), QStringLiteral("2")}});
    ASSERT_EQ(good.failedRow, -1);
    EXPECT_TRUE(StoreVariableRows(good.rows, 0));
    EXPECT_EQ(name(0), prefix + QStringLiteral("B"));
    EXPECT_FALSE(StoreVariableRows(good.rows, 0));
}

} // namespace
} // namespace environment

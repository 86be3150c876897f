// The coefficient formulas of the kind pages and the totals of the bill of quantities as names.
#include "EnvironmentFixture.h"

#include "estimate/environment/EstimateVariables.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/SheetMap.h"

namespace environment {
namespace {

using startup::Text;

constexpr int KindRow = 4; // the first kind row of the labour page

TEST_F(EnvironmentTest, CoefficientFormulasAreWrittenAgainForTheModeAndTypedValuesStay)
{
    Open();
    sheet::Sheet& labour = window.book.sheet(LabourSheet);
    // Labour page columns: 9 factor, 10 coefficient, 11 amount, 12 weight.
    const struct {
        qint16 mode;
        int typedCol;  // a value the user typed, kept
        int brokenCol; // a formula overwritten by a number, written again
        const char* formulaStart;
    } cases[] = {
        {OneCoefficient, 9, 10, ""},
        {Dispatch, 9, 10, "IF(C4<>0,"},
        {CoefficientPerKind, 9, 11, "C4*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ApplyPriceModeFormulas(window.book, c.mode);
        const QString main = labour.formula(110, 3);
        labour.setNumber(KindRow, c.typedCol, 1.75);
        labour.setNumber(KindRow, c.brokenCol, 99);
        labour.setNumber(110, 3, 0);
        SetCoeffFormulasForMode(window.book, c.mode);
        EXPECT_DOUBLE_EQ(labour.number(KindRow, c.typedCol), 1.75);
        EXPECT_TRUE(labour.hasFormula(KindRow, c.brokenCol));
        EXPECT_TRUE(labour.formula(KindRow, c.brokenCol).startsWith(QLatin1String(c.formulaStart)));
        EXPECT_EQ(labour.formula(110, 3), main);
    }
    // A direct row of mode 1 keeps its typed coefficient.
    ApplyPriceModeFormulas(window.book, Dispatch);
    labour.setNumber(KindRow, 12, 0);
    labour.setNumber(KindRow, 10, 2.5);
    SetCoeffFormulasForMode(window.book, Dispatch);
    EXPECT_DOUBLE_EQ(labour.number(KindRow, 10), 2.5);
    EXPECT_FALSE(labour.hasFormula(KindRow, 10));
    EXPECT_TRUE(labour.hasFormula(KindRow, 11));
}

TEST_F(EnvironmentTest, PerKindCoefficientsAreAutoSetOnlyByAFormulaFromAnotherSheet)
{
    Open();
    ApplyPriceModeFormulas(window.book, CoefficientPerKind);
    EXPECT_FALSE(CoefficientsAreAutoSet(window.book));
    window.book.sheet(SupplySheet).setFormula(103, 7, QStringLiteral("2*1"));
    EXPECT_FALSE(CoefficientsAreAutoSet(window.book));
    window.book.sheet(SupplySheet).setFormula(103, 7, QStringLiteral("'%1'!C10").arg(window.book.sheet(2).name()));
    EXPECT_TRUE(CoefficientsAreAutoSet(window.book));
}

TEST_F(EnvironmentTest, BordereauTotalsBecomeNamesAndAZeroTotalIsNotAvailable)
{
    Open();
    sheet::Workbook estimate;
    sheet::Sheet& tasks = estimate.sheet(1);
    tasks.setNumber(3, 9, 1234.5);
    tasks.setNumber(3, 6, 0);
    tasks.setFormula(3, 27, QStringLiteral("100+0.25"));
    window.book.sheet(1).setFormula(1, 1, Text(1273) + QStringLiteral("*2"));
    SetNamesFromBordereau(estimate, window.book);
    EXPECT_EQ(window.book.nameDefinition(Text(1273)), QStringLiteral("1234.5"));
    EXPECT_EQ(window.book.nameDefinition(Text(1272)), QStringLiteral("\"#N/A\""));
    EXPECT_EQ(window.book.nameDefinition(Text(1693)), QStringLiteral("100.25"));
    EXPECT_DOUBLE_EQ(window.book.sheet(1).number(1, 1), 2469); // recalculated with the names
}

} // namespace
} // namespace environment

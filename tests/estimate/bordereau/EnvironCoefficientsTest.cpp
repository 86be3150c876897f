// The environment's kind coefficients into the tasks: read per kind, written
// once while a global recalculation leaves the environment, and the formulas
// of mode 2 detected and frozen.
#include "PricingFixture.h"

#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"

#include <QDateTime>

namespace bordereau::test {
namespace {

using startup::Text;

const QString EnvRoot = tasks::RootKey;
const QString EnvTask = QStringLiteral("0101000000000000");
constexpr int LabourSheet = 3, SupplySheet = 4;

class EnvironCoefficientsTest : public PricingFixture {
protected:
    void SetUp() override
    {
        make({{EnvRoot, 0, QStringLiteral("ALL")}, {EnvTask, 1, QStringLiteral("1"), 1, 100}});
        environment.insertSheets(1, 4);
        TheWhereAmIString = QStringLiteral("E"); // no recalculation of the tree
    }
    // Kind k's row on the kind sheets.
    static int kindRow(int k) { return k + 4; }
};

TEST_F(EnvironCoefficientsTest, EachModeReadsItsOwnColumnsOfTheKindSheets)
{
    struct Case {
        const char* what;
        qint16 mode;
        int supplyColumn, labourColumn;
    };
    const Case cases[] = {{"mode 1", 1, 8, 10}, {"mode 2", 2, 7, 9}};
    sheet::Sheet& supply = environment.sheet(SupplySheet);
    sheet::Sheet& labour = environment.sheet(LabourSheet);
    for (int k = 0; k < startup::KindCount; ++k) {
        supply.setNumber(kindRow(k), 7, 1.1);
        supply.setNumber(kindRow(k), 8, 1.3);
        labour.setNumber(kindRow(k), 9, 1.5);
        labour.setNumber(kindRow(k), 10, 1.7);
    }
    for (const Case& c : cases) {
        options.PVMode = c.mode;
        supply.setText(kindRow(6), c.supplyColumn, QString());
        WriteMultipleCoeffInTree(*this);
        EXPECT_DOUBLE_EQ(supplyCoeffs()[0], c.mode == 1 ? 1.3 : 1.1) << c.what;
        EXPECT_DOUBLE_EQ(timeCoeffs()[99], c.mode == 1 ? 1.7 : 1.5) << c.what;
        EXPECT_DOUBLE_EQ(supplyCoeffs()[6], 0) << c.what << ": an empty cell, named when a task uses it";
    }
}

TEST_F(EnvironCoefficientsTest, LeavingTheEnvironmentDuringAGlobalRecalculationWritesOnce)
{
    options.PVMode = 0;
    environment.sheet(2).setNumber(10, 3, 1.4);
    state.FormMDIEnv = true;
    WriteCoeffsOnLeavingEnviron(*this);
    EXPECT_DOUBLE_EQ(supplyCoeffs()[3], 1.4);
    EXPECT_TRUE(state.AlreadyDoneEnv);
    environment.sheet(2).setNumber(10, 3, 2);
    WriteCoeffsOnLeavingEnviron(*this);
    EXPECT_DOUBLE_EQ(supplyCoeffs()[3], 1.4) << "the second exit writes nothing";
    // Outside a global recalculation every exit writes.
    state.FormMDIEnv = false;
    WriteCoeffsOnLeavingEnviron(*this);
    EXPECT_DOUBLE_EQ(timeCoeffs()[3], 2);
}

TEST_F(EnvironCoefficientsTest, FormulasOfModeTwoAreDetectedAndFrozenIntoTheirValues)
{
    options.PVMode = 2;
    environment.sheet(1).setNumber(1, 1, 1.25);
    sheet::Sheet& supply = environment.sheet(SupplySheet);
    supply.setFormula(kindRow(9), 7, QStringLiteral("'%1'!A1*2").arg(environment.sheet(1).name()));
    supply.setFormula(kindRow(10), 7, QStringLiteral("G4+1")); // same sheet: not calculated elsewhere
    environment.recalc();
    EXPECT_TRUE(SetCoeffsAreAutoSet(*this));
    EXPECT_TRUE(options.CoeffsAreAutoSet);
    // Refused at the confirmation: nothing frozen.
    testsupport::Ui().expectBox(Text(7577), ui::vbNo);
    EXPECT_FALSE(bordereau::FreezeCalculatedCoefficients(*this, QDateTime::currentDateTime(), [] { return true; }));
    EXPECT_TRUE(supply.hasFormula(kindRow(9), 7));
    // A failed save after the reminder stops before the question.
    testsupport::Ui().expectBox(Text(6749), ui::vbYes).expectBox(Text(4092));
    EXPECT_FALSE(bordereau::FreezeCalculatedCoefficients(*this, QDateTime::currentDateTime().addSecs(-3600),
                                                         [] { return false; }));
    EXPECT_TRUE(supply.hasFormula(kindRow(9), 7));
    testsupport::Ui().expectBox(Text(7577), ui::vbYes);
    EXPECT_TRUE(bordereau::FreezeCalculatedCoefficients(*this, QDateTime::currentDateTime(), [] { return true; }));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_FALSE(supply.hasFormula(kindRow(9), 7));
    EXPECT_DOUBLE_EQ(supply.number(kindRow(9), 7), 2.5);
    EXPECT_FALSE(options.CoeffsAreAutoSet);
    // In another mode the flag is left as it is.
    options.PVMode = 1;
    options.CoeffsAreAutoSet = true;
    EXPECT_TRUE(SetCoeffsAreAutoSet(*this));
}

} // namespace
} // namespace bordereau::test

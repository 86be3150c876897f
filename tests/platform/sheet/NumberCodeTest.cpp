#include "SheetTestSupport.h"

#include "platform/sheet/Evaluator.h"
#include "platform/sheet/NumberCode.h"

using namespace sheet;

namespace {

struct ArithmeticCase {
    const char* formula;
    bool plain; // run over numbers when its cells hold numbers
    Value expected;
};

// Column A: 4, 0, "3", TRUE, empty, #DIV/0!, 1e308, -2.5, "abc".
void FillInputs(Sheet& s)
{
    s.setNumber(1, 1, 4);
    s.setNumber(2, 1, 0);
    s.setText(3, 1, QStringLiteral("3"));
    s.setValue(4, 1, Value::boolean(true));
    s.setFormula(6, 1, QStringLiteral("1/0"));
    s.setNumber(7, 1, 1e308);
    s.setNumber(8, 1, -2.5);
    s.setText(9, 1, QStringLiteral("abc"));
}

// What the evaluator alone gives for the formula of a cell.
Value Evaluated(Workbook& book, const Sheet& s, int row, int col)
{
    const FormulaCell& f = *s.cellAt(row, col)->formula;
    Evaluator ev(book, f);
    return ev.run(*f.code);
}

} // namespace

// Formulas of arithmetic are run over numbers; whatever is not a plain number (texts,
// booleans, errors, a division by zero, a number out of range) gives what the evaluator
// gives, to the last bit, calculated as the cell changes and in full.
TEST(NumberCodeTest, ArithmeticGivesWhatTheEvaluatorGives)
{
    const ArithmeticCase cases[] = {
        {"A1*A8+2", true, N(-8)},
        {"A1/A2", true, E(CellError::Div0)},
        {"A1+A3", true, N(7)},
        {"A1+A4", true, N(5)},
        {"A1+A5", true, N(4)},
        {"A5", true, N(0)},
        {"A6+1", true, E(CellError::Div0)},
        {"A7*10-A7*10", true, E(CellError::Num)},
        {"-A8%", true, N(0.025)},
        {"+A8", true, N(-2.5)},
        {"A2^A2", true, E(CellError::Num)},
        {"A2^-1", true, E(CellError::Div0)},
        {"A1^0.5", true, N(2)},
        {"A8^0.5", true, E(CellError::Num)},
        {"IF(A1>3,A1-A8,A8)", true, N(6.5)},
        {"IF(A5=0,1,2)", true, N(1)},
        {"IF(A3>1,1,2)", true, N(1)}, // a text is greater than any number
        {"IF(A2,1,2)", true, N(2)},
        {"IF(A9,1,2)", true, E(CellError::Value)},
        {"IF(A1>3,A9,1)", true, T("abc")},
        {"IF(A1<=3,A9,A1<>4)", false, B(false)},
        {"ROUND(A1/3,2)", true, N(1.33)},
        {"ROUND(A8,0)", true, N(-3)},
        {"ROUND(1234.5,-2)", true, N(1200)},
        {"ROUND(A1,A3)", true, N(4)},
        {"SUM(A1:A5)", true, N(4)},
        {"SUM(A1:A9)", true, E(CellError::Div0)},
        {"SUM(A1,A3,2)", true, N(6)},
        {"SUM(A1*2,A8)", true, N(5.5)},
        {"SUM(A7,A7)", true, E(CellError::Num)},
        {"SUM(A1:A2,,A8)", true, N(1.5)},
        {"IF(A1>3,SUM(A1:A2),ROUND(A8,0))*2", true, N(8)},
        {"A1&A8", false, T("4-2.5")},
        {"IF(A1>3,1)", false, N(1)},
        {"(A1>3)+1", false, N(2)},
    };
    Workbook book;
    Sheet& s = book.sheet(1);
    FillInputs(s);
    int row = 1;
    for (const ArithmeticCase& c : cases) {
        SCOPED_TRACE(c.formula);
        s.setFormula(row, 3, QString::fromUtf8(c.formula));
        EXPECT_TRUE(SameValue(s.value(row, 3), c.expected));
        EXPECT_EQ(s.value(row, 3), Evaluated(book, s, row, 3));
        EXPECT_EQ(NumberCodeOf(*s.cellAt(row, 3)->formula->code) != nullptr, c.plain);
        ++row;
    }
    s.setNumber(2, 1, 8);
    EXPECT_EQ(s.value(2, 3), N(0.5)); // A1/A2 once A2 is a number it divides by
    book.recalcAll();
    for (int r = 1; r < row; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(s.value(r, 3), Evaluated(book, s, r, 3));
    }
}

// A formula read by another is brought up to date first, whatever the order of the cells.
TEST(NumberCodeTest, APrecedentBelowIsCalculatedFirst)
{
    Workbook book;
    Sheet& s = book.sheet(1);
    book.setAutoRecalc(false);
    s.setFormula(1, 1, QStringLiteral("SUM(A2:A3)*2"));
    s.setFormula(2, 1, QStringLiteral("A3+1"));
    s.setNumber(3, 1, 5);
    book.recalcAll();
    EXPECT_EQ(s.number(1, 1), 22);
    s.setNumber(3, 1, 6);
    book.recalc();
    EXPECT_EQ(s.number(1, 1), 26);
}

// A full pass in cell order reads a formula's references as they stand, except while it
// calculates a formula out of turn (reached through INDIRECT): its references further
// down are then brought up to date first.
TEST(NumberCodeTest, AFormulaReachedOutOfTurnReadsFreshValues)
{
    Workbook book;
    Sheet& s = book.sheet(1);
    book.setAutoRecalc(false);
    s.setFormula(1, 1, QStringLiteral("INDIRECT(\"A3\")*2"));
    s.setNumber(1, 2, 5);
    s.setFormula(2, 1, QStringLiteral("B1*2"));
    s.setFormula(3, 1, QStringLiteral("A2+1"));
    book.recalcAll();
    EXPECT_EQ(s.number(1, 1), 22);
    for (const double b1 : {6.0, 7.0}) {
        s.setNumber(1, 2, b1);
        book.recalcAll();
        EXPECT_EQ(s.number(3, 1), b1 * 2 + 1);
        EXPECT_EQ(s.number(1, 1), (b1 * 2 + 1) * 2);
    }
}

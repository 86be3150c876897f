#include "SheetTestSupport.h"

#include "platform/sheet/FormulaNames.h"
#include "platform/sheet/Functions.h"
#include "platform/sheet/NumberFormat.h"

#include <QDate>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

using namespace sheet;

namespace {

struct Case {
    const char* formula;
    Value expected;
};

// Sheet1: A1..A6 = 10, 20, 30, "abc", TRUE, (empty); B1..B3 = 1.5, -2, "5";
// D1:E4 a lookup table (1 one, 2 two, 3 three, 4 four) sorted on D; F1:I2 a row table.
// Sheet "Data Two": A1 = 100, B2 = 7. Names: Rate = Sheet1!$B$1, Pair = Sheet1!$A$1:$A$2,
// Local (sheet 2 only) = 'Data Two'!$A$1.
class FormulaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Sheet& s = wb.sheet(1);
        s.setNumber(1, 1, 10);
        s.setNumber(2, 1, 20);
        s.setNumber(3, 1, 30);
        s.setText(4, 1, QStringLiteral("abc"));
        s.setValue(5, 1, Value::boolean(true));
        s.setNumber(1, 2, 1.5);
        s.setNumber(2, 2, -2);
        s.setText(3, 2, QStringLiteral("5"));
        const char* words[] = {"one", "two", "three", "four"};
        for (int i = 0; i < 4; ++i) {
            s.setNumber(i + 1, 4, i + 1);
            s.setText(i + 1, 5, QString::fromLatin1(words[i]));
        }
        for (int i = 0; i < 4; ++i) {
            s.setNumber(1, 6 + i, (i + 1) * 10);
            s.setText(2, 6 + i, QString::fromLatin1(words[i]));
        }
        Sheet& d = wb.insertSheet(2, QStringLiteral("Data Two"));
        d.setNumber(1, 1, 100);
        d.setNumber(2, 2, 7);
        wb.defineName(QStringLiteral("Rate"), QStringLiteral("Sheet1!$B$1"));
        wb.defineName(QStringLiteral("Pair"), QStringLiteral("=Sheet1!$A$1:$A$2"));
        wb.defineName(QStringLiteral("Local"), QStringLiteral("'Data Two'!$A$1"), 2);
    }

    Value eval(const QString& formula, int sheetNumber = 1)
    {
        Sheet& s = wb.sheet(sheetNumber);
        s.setFormula(50, 26, formula);
        return s.value(50, 26);
    }

    Workbook wb;
};

TEST_F(FormulaTest, OperatorsAndErrors)
{
    const Case cases[] = {
        {"1+2*3", N(7)},
        {"(1+2)*3", N(9)},
        {"2^3^2", N(64)}, // left to right
        {"-2^2", N(4)},   // the sign binds first
        {"2^-1", N(0.5)},
        {"10/4", N(2.5)},
        {"50%", N(0.5)},
        {"A1*10%", N(1)},
        {"+A1", N(10)},
        {"--A1", N(10)},
        {"\"a\"&\"b\"&1.5", T("a"
                              "b1.5")},
        {"A1&A5", T("10TRUE")},
        {"A1=10", B(true)},
        {"A1<>10", B(false)},
        {"A1<A2", B(true)},
        {"A1<=10", B(true)},
        {"A2>A3", B(false)},
        {"A2>=20", B(true)},
        {"\"abc\"=\"ABC\"", B(true)},
        {"\"b\">\"a\"", B(true)},
        {"1<\"a\"", B(true)},    // numbers sort before texts
        {"\"z\"<TRUE", B(true)}, // texts before booleans
        {"A6=0", B(true)},       // an empty cell is 0 against a number
        {"A6=\"\"", B(true)},    // and "" against a text
        {"B3*2", N(10)},         // a text that reads as a number
        {"A4+1", E(CellError::Value)},
        {"1/0", E(CellError::Div0)},
        {"A1/A6", E(CellError::Div0)},
        {"0^0", E(CellError::Num)},
        {"(1/0)+NA()", E(CellError::Div0)}, // the left error wins
        {"NA()+(1/0)", E(CellError::NA)},
        {"#REF!+1", E(CellError::Ref)},
        {"NoSuchName", E(CellError::Name)},
        {"NOSUCHFUNCTION(1)", E(CellError::Name)},
        {"A1:A3 B1:B3", E(CellError::Null)},
        {"SUM(A1:B3 B1:B2)", N(-0.5)},
        {"TRUE+TRUE", N(2)},
        {"A1", N(10)},
        {"A6", N(0)}, // a formula showing an empty cell gives 0
        {"\"say \"\"hi\"\"\"", T("say \"hi\"")},
        {"{1,2;3,4}", N(1)},
        {"1E3+1.5e-1", N(1000.15)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameValue(eval(QString::fromUtf8(c.formula)), c.expected)) << c.formula;
}

TEST_F(FormulaTest, ReferencesAcrossSheetsAndNames)
{
    const Case cases[] = {
        {"'Data Two'!A1+1", N(101)},
        {"'data two'!$B$2", N(7)},
        {"SUM('Data Two'!A1:B2)", N(107)},
        {"Rate*2", N(3)},
        {"SUM(Pair)", N(30)},
        {"Sheet1!A1", N(10)},
        {"Missing!A1", E(CellError::Ref)},
        {"Local", E(CellError::Name)}, // defined for sheet 2 only
        {"'Data Two'!Local", N(100)},
        {"SUM(A:A)", N(60)},
        {"SUM(1:1)", N(10 + 1.5 + 1 + 100)},
        {"SUM(A1:INDEX(A1:A3,2))", N(30)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameValue(eval(QString::fromUtf8(c.formula)), c.expected)) << c.formula;
    EXPECT_TRUE(SameValue(eval(QStringLiteral("Local*2"), 2), N(200)));
    EXPECT_TRUE(SameValue(eval(QStringLiteral("A1+Sheet1!A1"), 2), N(110)));
}

// French captions make names with accented letters.
TEST_F(FormulaTest, NamesMayHoldAccentedLetters)
{
    wb.defineName(QStringLiteral("Quantité"), QStringLiteral("2.5"));
    wb.sheet(1).setFormula(10, 3, QStringLiteral("Quantité*2"));
    EXPECT_TRUE(SameValue(wb.sheet(1).value(10, 3), N(5)));
    EXPECT_THROW(wb.defineName(QStringLiteral("2é"), QStringLiteral("1")), sheet::Error);
}

// A name edited, deleted or defined again: the formulas using it (and theirs) follow
// at once, then follow the cells the name reaches now, not those it reached before.
TEST_F(FormulaTest, RenamingNamesTouchesWholeNamesOnlyAndNeverTexts)
{
    const auto rename = [](QStringView name) {
        return name.compare(QLatin1String("Rate"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Taux") : QString();
    };
    const std::pair<const char*, const char*> cases[] = {
        {"Rate*2+rate", "Taux*2+Taux"},                                     // every occurrence, any case
        {"Rate_2+Rates+My.Rate", "Rate_2+Rates+My.Rate"},                   // never inside a longer name
        {"\"Rate\"&Rate&\"x Rate\"", "\"Rate\"&Taux&\"x Rate\""},           // never inside a text constant
        {"SUM(Sheet1!A1:A2)+RATE(1,2,3)", "SUM(Sheet1!A1:A2)+RATE(1,2,3)"}, // references and functions stay
        {"'Data Two'!Rate + Rate", "'Data Two'!Taux + Taux"},               // a sheet's name keeps its prefix
    };
    for (const auto& [before, after] : cases)
        EXPECT_EQ(RenameFormulaNames(QString::fromUtf8(before), wb, rename), QString::fromUtf8(after)) << before;
}

TEST_F(FormulaTest, FormulasUsingANameFollowItsEdits)
{
    Sheet& s = wb.sheet(1);
    s.setFormula(10, 3, QStringLiteral("Rate*2"));
    s.setFormula(11, 3, QStringLiteral("C10+1"));
    EXPECT_TRUE(SameValue(s.value(10, 3), N(3)));

    wb.defineName(QStringLiteral("Rate"), QStringLiteral("Sheet1!$A$3"));
    EXPECT_TRUE(SameValue(s.value(10, 3), N(60)));
    EXPECT_TRUE(SameValue(s.value(11, 3), N(61)));
    s.setNumber(3, 1, 5); // the cell the name reaches now
    EXPECT_TRUE(SameValue(s.value(10, 3), N(10)));
    EXPECT_TRUE(SameValue(s.value(11, 3), N(11)));
    s.setNumber(1, 2, 100); // the cell it reached before
    EXPECT_TRUE(SameValue(s.value(10, 3), N(10)));

    ASSERT_TRUE(wb.deleteName(QStringLiteral("Rate")));
    EXPECT_TRUE(SameValue(s.value(10, 3), E(CellError::Name)));
    EXPECT_TRUE(SameValue(s.value(11, 3), E(CellError::Name)));
    wb.defineName(QStringLiteral("Rate"), QStringLiteral("Sheet1!$A$2"));
    EXPECT_TRUE(SameValue(s.value(11, 3), N(41)));
    s.setNumber(2, 1, 1);
    EXPECT_TRUE(SameValue(s.value(11, 3), N(3)));

    // Calculated by hand: due until the next calculation, linked already.
    wb.setAutoRecalc(false);
    wb.defineName(QStringLiteral("Rate"), QStringLiteral("Sheet1!$A$1"));
    EXPECT_TRUE(SameValue(s.value(11, 3), N(3)));
    wb.recalc();
    EXPECT_TRUE(SameValue(s.value(11, 3), N(21)));
    s.setNumber(1, 1, 4);
    wb.recalc();
    EXPECT_TRUE(SameValue(s.value(11, 3), N(9)));
}

// A name edit reaches the formulas using names now, not those replaced, cleared or
// deleted with their sheet since.
TEST_F(FormulaTest, NameEditsReachOnlyTheFormulasStillUsingNames)
{
    Sheet& s = wb.sheet(1);
    s.setFormula(10, 3, QStringLiteral("Rate*2"));
    s.setFormula(11, 3, QStringLiteral("Rate+1"));
    s.setFormula(12, 3, QStringLiteral("Rate"));
    s.setFormula(13, 3, QStringLiteral("A1"));
    wb.insertSheet(3, QStringLiteral("Gone")).setFormula(1, 1, QStringLiteral("Rate*3"));
    s.setNumber(10, 3, 7);
    s.clear(Range::cell(11, 3));
    wb.deleteSheets(3);
    s.setFormula(13, 3, QStringLiteral("Rate*4")); // a formula that came to use a name

    wb.defineName(QStringLiteral("Rate"), QStringLiteral("Sheet1!$A$3"));
    EXPECT_TRUE(SameValue(s.value(10, 3), N(7)));
    EXPECT_TRUE(s.value(11, 3).isEmpty());
    EXPECT_TRUE(SameValue(s.value(12, 3), N(30)));
    EXPECT_TRUE(SameValue(s.value(13, 3), N(120)));
    s.setNumber(3, 1, 1);
    EXPECT_TRUE(SameValue(s.value(13, 3), N(4)));

    ASSERT_TRUE(wb.deleteName(QStringLiteral("Rate")));
    EXPECT_TRUE(SameValue(s.value(10, 3), N(7)));
    EXPECT_TRUE(SameValue(s.value(12, 3), E(CellError::Name)));
    EXPECT_TRUE(SameValue(s.value(13, 3), E(CellError::Name)));
}

// Cells written in one bulk are linked and calculated once, at its end, as if
// written one by one; a formula written twice in it keeps its last text.
TEST_F(FormulaTest, BulkWriteLinksAndCalculatesAtItsEnd)
{
    Sheet& s = wb.sheet(1);
    for (const bool automatic : {true, false}) {
        wb.setAutoRecalc(automatic);
        s.setNumber(1, 1, 10);
        s.setNumber(2, 1, 20);
        wb.beginBulkWrite();
        for (int row = 20; row <= 30; ++row)
            s.setFormula(row, 3, QStringLiteral("A1+%1").arg(row));
        s.setFormula(31, 3, QStringLiteral("SUM(C20:C30)"));
        s.setFormula(20, 3, QStringLiteral("A2+20"));
        wb.endBulkWrite();
        if (!automatic)
            wb.recalc();
        EXPECT_TRUE(SameValue(s.value(20, 3), N(40))) << automatic;
        EXPECT_TRUE(SameValue(s.value(31, 3), N(40 + 355))) << automatic;
        s.setNumber(1, 1, 11);
        s.setNumber(2, 1, 21);
        wb.recalc();
        EXPECT_TRUE(SameValue(s.value(21, 3), N(32))) << automatic;
        EXPECT_TRUE(SameValue(s.value(31, 3), N(41 + 365))) << automatic;
    }
}

TEST_F(FormulaTest, Functions)
{
    const double today = DateToSerial(QDate::currentDate());
    const Case cases[] = {
        {"SUM(A1:A5,B1:B3,1,\"2\",TRUE)", N(60 - 0.5 + 4)},
        {"SUM(A4)", N(0)},
        {"SUM(\"x\")", E(CellError::Value)},
        {"SUMIF(A1:A3,\">15\")", N(50)},
        {"SUMIF(D1:D4,\"<>2\",E1:E4)", N(0)},
        {"SUMIF(E1:E4,\"t*\",D1:D4)", N(5)},
        {"SUMIF(D1:D4,3,D1:D4)", N(3)},
        {"SUMPRODUCT(A1:A3,D1:D3)", N(140)},
        {"SUMPRODUCT((A1:A3>15)*(A1:A3))", N(50)},
        {"SUMPRODUCT(A1:A3,D1:D2)", E(CellError::Value)},
        {"IF(A1>5,\"big\",\"small\")", T("big")},
        {"IF(A1>50,1)", B(false)},
        {"IF(\"x\",1,2)", E(CellError::Value)},
        {"IF(1,A4,1/0)", T("abc")}, // the other branch is not evaluated
        {"AND(TRUE,A1>5)", B(true)},
        {"AND(A1:A5)", B(true)},
        {"AND(A4)", E(CellError::Value)},
        {"OR(FALSE,A1>50)", B(false)},
        {"NOT(A1>5)", B(false)},
        {"IFERROR(1/0,\"none\")", T("none")},
        {"IFERROR(5,\"none\")", N(5)},
        {"ISERROR(NA())", B(true)},
        {"ISNA(1/0)", B(false)},
        {"ISBLANK(A6)", B(true)},
        {"ISBLANK(A1)", B(false)},
        {"ISNUMBER(A1)", B(true)},
        {"ISNUMBER(B3)", B(false)},
        {"ISTEXT(A4)", B(true)},
        {"NA()", E(CellError::NA)},
        {"ROUND(2.675,2)", N(2.68)},
        {"ROUND(-2.5,0)", N(-3)},
        {"ROUND(1234.5,-2)", N(1200)},
        {"ROUNDUP(1.001,2)", N(1.01)},
        {"ROUNDUP(-1.001,2)", N(-1.01)},
        {"ROUNDDOWN(1.999,2)", N(1.99)},
        {"INT(-1.5)", N(-2)},
        {"TRUNC(-1.57,1)", N(-1.5)},
        {"ABS(-3)", N(3)},
        {"MOD(-3,2)", N(1)},
        {"MOD(3,-2)", N(-1)},
        {"MOD(1,0)", E(CellError::Div0)},
        {"POWER(2,10)", N(1024)},
        {"SQRT(16)", N(4)},
        {"SQRT(-1)", E(CellError::Num)},
        {"SIGN(-0.1)", N(-1)},
        {"CEILING(2.1,0.5)", N(2.5)},
        {"CEILING(-2.5,-2)", N(-4)},
        {"CEILING(2,-1)", E(CellError::Num)},
        {"FLOOR(2.9,0.5)", N(2.5)},
        {"FLOOR(1,0)", E(CellError::Div0)},
        {"MIN(A1:A5,5)", N(5)},
        {"MAX(A1:A5)", N(30)},
        {"MAX(A4:A6)", N(0)},
        {"AVERAGE(A1:A6)", N(20)},
        {"AVERAGE(A4)", E(CellError::Div0)},
        {"COUNT(A1:A6,1,\"2\",\"x\")", N(5)},
        {"COUNTA(A1:A6)", N(5)},
        {"COUNTIF(A1:A6,\">=20\")", N(2)},
        {"COUNTIF(E1:E4,\"t?o\")", N(1)},
        {"COUNTIF(A1:A6,\"\")", N(1)},
        {"COUNTIF({1,2,1},1)", N(2)},
        {"COUNTIF(\"k\",\"k\")", N(1)},
        {"COUNTBLANK(A1:A6)", N(1)},
        {"PRODUCT(A1:A2,2)", N(400)},
        {"VLOOKUP(3,D1:E4,2)", T("three")},
        {"VLOOKUP(3.5,D1:E4,2,TRUE)", T("three")},
        {"VLOOKUP(3.5,D1:E4,2,FALSE)", E(CellError::NA)},
        {"VLOOKUP(0,D1:E4,2)", E(CellError::NA)},
        {"VLOOKUP(\"TW*\",E1:E4,1,FALSE)", T("two")},
        {"VLOOKUP(1,D1:E4,3)", E(CellError::Ref)},
        {"HLOOKUP(30,F1:I2,2)", T("three")},
        {"LOOKUP(2.5,D1:D4,E1:E4)", T("two")},
        {"LOOKUP(4,D1:E4)", T("four")},
        {"INDEX(D1:E4,2,2)", T("two")},
        {"INDEX(D1:D4,3)", N(3)},
        {"INDEX(F1:I1,2)", N(20)},
        {"SUM(INDEX(D1:E4,0,1))", N(10)},
        {"INDEX(D1:E4,5,1)", E(CellError::Ref)},
        {"MATCH(3,D1:D4,0)", N(3)},
        {"MATCH(\"THREE\",E1:E4,0)", N(3)},
        {"MATCH(2.5,D1:D4)", N(2)},
        {"MATCH(9,D1:D4,0)", E(CellError::NA)},
        {"CHOOSE(2,\"a\",\"b\",\"c\")", T("b")},
        {"CHOOSE(4,\"a\",\"b\")", E(CellError::Value)},
        {"SUM(CHOOSE(1,A1:A3,B1:B3))", N(60)},
        {"INDIRECT(\"A2\")", N(20)},
        {"INDIRECT(\"'Data Two'!B2\")", N(7)},
        {"SUM(INDIRECT(\"A1:A3\"))", N(60)},
        {"INDIRECT(\"R2C1\",FALSE)", N(20)},
        {"INDIRECT(\"Rate\")", N(1.5)},
        {"INDIRECT(\"nothing here\")", E(CellError::Ref)},
        {"SUM(OFFSET(A1,1,0,2,1))", N(50)},
        {"OFFSET(A1,-1,0)", E(CellError::Ref)},
        {"ROW()", N(50)},
        {"COLUMN()", N(26)},
        {"ROW(C7)", N(7)},
        {"COLUMN(C7)", N(3)},
        {"ROWS(A1:B5)", N(5)},
        {"COLUMNS(A1:B5)", N(2)},
        {"TEXT(1234.567,\"#,##0.00\")", T("1,234.57")},
        {"TEXT(DATE(2024,3,5),\"dd/mm/yyyy\")", T("05/03/2024")},
        {"TEXT(1234.5678,\"# ?/?\")", T("1234 4/7")},
        {"VALUE(\"1,234.5\")", N(1234.5)},
        {"VALUE(\"12%\")", N(0.12)},
        {"VALUE(\"x\")", E(CellError::Value)},
        {"FIXED(1234.567)", T("1,234.57")},
        {"FIXED(1234.567,1,TRUE)", T("1234.6")},
        {"FIXED(1234.5,-2)", T("1,200")},
        {"LEFT(\"abcdef\",2)", T("ab")},
        {"LEFT(\"abc\")", T("a")},
        {"RIGHT(\"abcdef\",2)", T("ef")},
        {"MID(\"abcdef\",2,3)", T("bcd")},
        {"MID(\"abc\",0,1)", E(CellError::Value)},
        {"LEN(\"abc\")", N(3)},
        {"LEN(A1)", N(2)},
        {"TRIM(\"  a   b  \")", T("a b")},
        {"UPPER(\"abé\")", T("ABÉ")},
        {"LOWER(\"ABC\")", T("abc")},
        {"PROPER(\"jean-paul dupont\")", T("Jean-Paul Dupont")},
        {"CONCATENATE(\"a\",1,TRUE)", T("a1TRUE")},
        {"FIND(\"b\",\"abcb\")", N(2)},
        {"FIND(\"b\",\"abcb\",3)", N(4)},
        {"FIND(\"B\",\"abc\")", E(CellError::Value)},
        {"SEARCH(\"B\",\"abc\")", N(2)},
        {"SEARCH(\"c?e\",\"abcde\")", N(3)},
        {"SUBSTITUTE(\"a-b-c\",\"-\",\"+\")", T("a+b+c")},
        {"SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)", T("a-b+c")},
        {"REPLACE(\"abcdef\",2,3,\"X\")", T("aXef")},
        {"REPT(\"ab\",3)", T("ababab")},
        {"EXACT(\"a\",\"A\")", B(false)},
        {"CHAR(65)", T("A")},
        {"CHAR(128)", T("€")},
        {"CODE(\"A\")", N(65)},
        {"CODE(\"€\")", N(128)},
        {"DATE(2024,1,31)", N(45322)},
        {"DATE(2024,14,1)", N(45689)},
        {"DATE(99,1,1)", N(36161)},
        {"TIME(12,30,0)", N(0.520833333333)},
        {"YEAR(45322)", N(2024)},
        {"MONTH(45322)", N(1)},
        {"DAY(45322)", N(31)},
        {"HOUR(0.75)", N(18)},
        {"MINUTE(0.520833333333)", N(30)},
        {"SECOND(TIME(1,2,3))", N(3)},
        {"WEEKDAY(45322)", N(4)}, // a Wednesday
        {"WEEKDAY(45322,2)", N(3)},
        {"WEEKDAY(45322,3)", N(2)},
        {"YEAR(-1)", E(CellError::Num)},
        {"TODAY()", N(today)},
        {"INT(NOW())", N(today)},
        {"DATEVALUE(\"31/01/2024\")", N(45322)},
        {"DATEVALUE(\"nope\")", E(CellError::Value)},
        {"PI()", N(M_PI)},
        {"EXP(1)", N(M_E)},
        {"LN(EXP(2))", N(2)},
        {"LN(0)", E(CellError::Num)},
        {"LOG(8,2)", N(3)},
        {"LOG(100)", N(2)},
        {"LOG10(1000)", N(3)},
        {"SIN(PI()/2)", N(1)},
        {"COS(0)", N(1)},
        {"TAN(PI()/4)", N(1)},
        {"ASIN(1)", N(M_PI / 2)},
        {"ACOS(2)", E(CellError::Num)},
        {"ATAN(1)", N(M_PI / 4)},
        {"ATAN2(1,1)", N(M_PI / 4)},
        {"ATAN2(0,0)", E(CellError::Div0)},
        {"DEGREES(PI())", N(180)},
        {"RADIANS(180)", N(M_PI)},
        {"SINH(0)+COSH(0)+TANH(0)", N(1)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameValue(eval(QString::fromUtf8(c.formula)), c.expected)) << c.formula;
}

// Counts, positions and digits far past any sheet or text are refused or held, never
// converted out of range.
TEST_F(FormulaTest, ArgumentsFarOutOfRange)
{
    const Case cases[] = {
        {"OFFSET(A1,88888888881,0)", E(CellError::Ref)},
        {"OFFSET(A1,0,0,-1E+300,1)", E(CellError::Ref)},
        {"INDEX(D1:E4,1E+300,1)", E(CellError::Ref)},
        {"VLOOKUP(2,D1:E4,1E+300)", E(CellError::Ref)},
        {"CHOOSE(-1E+300,1,2)", E(CellError::Value)},
        {"LEFT(\"abc\",1E+300)", T("abc")},
        {"RIGHT(\"abc\",1E+300)", T("abc")},
        {"MID(\"abc\",2,1E+300)", T("bc")},
        {"REPLACE(\"abc\",2,1E+300,\"x\")", T("ax")},
        {"SUBSTITUTE(\"aaa\",\"a\",\"b\",1E+300)", T("aaa")},
        {"REPT(\"x\",1E+300)", E(CellError::Value)},
        {"CHAR(1E+300)", E(CellError::Value)},
        {"FIXED(1,1E+300)", E(CellError::Value)},
        {"DATE(1E+300,1,1)", E(CellError::Num)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameValue(eval(QString::fromUtf8(c.formula)), c.expected)) << c.formula;
}

// ROUND, ROUNDUP and ROUNDDOWN as they were computed through printed digits: the
// product rounded to 15 significant digits, rounded to a whole, divided back and
// rounded to 15 digits again.
double PrintedRound15(double x)
{
    if (x == 0 || !std::isfinite(x))
        return x;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    return std::strtod(buf, nullptr);
}

double PrintedRound(double x, int digits, const char* function)
{
    const double p = std::pow(10.0, digits);
    const double v = PrintedRound15(x * p);
    const double a = std::fabs(v);
    const double r = function[5] == 0 ? std::floor(a + 0.5) : function[5] == 'U' ? std::ceil(a) : std::floor(a);
    return PrintedRound15(std::copysign(r, v) / p);
}

class RoundTest : public FormulaTest {
protected:
    void expectAsPrinted(double x, int digits)
    {
        wb.sheet(1).setNumber(60, 1, x);
        for (const char* function : {"ROUND", "ROUNDUP", "ROUNDDOWN"}) {
            const double expected = PrintedRound(x, digits, function);
            const Value v = eval(QStringLiteral("%1(A60,%2)").arg(QLatin1String(function)).arg(digits));
            const auto shown = [&] { return QString::asprintf("%s(%.17g,%d)", function, x, digits).toStdString(); };
            if (!std::isfinite(expected)) {
                EXPECT_TRUE(SameValue(v, E(CellError::Num))) << shown();
                continue;
            }
            ASSERT_TRUE(v.isNumber()) << shown();
            EXPECT_EQ(v.asNumber(), expected) << shown() << ": " << v.asNumber() << " instead of " << expected;
        }
    }
};

TEST_F(RoundTest, HardCasesRoundAsThroughPrintedDigits)
{
    const std::pair<double, int> cases[] = {
        // halves, exact and not, both signs
        {0.5, 0},
        {1.5, 0},
        {2.5, 0},
        {-2.5, 0},
        {-0.5, 0},
        {2.675, 2},
        {-2.675, 2},
        {1.005, 2},
        {-1.005, 2},
        {0.285, 2},
        {8.345, 2},
        {0.125, 2},
        {1.0049999999999999, 2},
        {1.4999999999999998, 0},
        {4.35, 1},
        {1234.5678, 2},
        {-1234.5678, -2},
        {1234.5, -2},
        {0.45, 1},
        {1.45, 1},
        {99999.995, 2},
        // many digits
        {0.1 + 0.2, 15},
        {1.0 / 3, 10},
        {2.0 / 3, 14},
        {123.45678901234568, 12},
        {0.30000000000000004, 16},
        {999999999999999.4, 0},
        {99999999999999.95, 1},
        {9.999999999999995, 14},
        {0.9999999999999999, 15},
        // a whole of 15 digits over the largest power of ten in the table, and one just past
        {9999.999999999994, 11},
        {9999.999999999996, 11},
        {-1234.5678901234567, 11},
        {0.0049999999999999, 2},
        // large and small
        {1e14 + 0.5, 0},
        {1e15 + 0.5, 0},
        {-4503599627370495.5, 0},
        {9007199254740991.0, -3},
        {1e300, 2},
        {1e308, 2},
        {-1e308, 1},
        {1.7976931348623157e308, -300},
        {1e-9, 10},
        {1.23456789e-5, 12},
        {-7.5e-9, 9},
        {5e-324, 0},
        {2.2250738585072014e-308, 310},
        {123456789.123456789, -20},
        // a hair either side of a power of ten
        {std::nextafter(1000.0, 0.0), 12},
        {std::nextafter(1000.0, 2000.0), 12},
        {999999999999999.875, 0},
        {std::nextafter(1e-8, 0.0), 23},
        {std::nextafter(0.1, 1.0), 16},
        {-0.001 * (1 + 1e-12), 14},
    };
    for (const auto& [x, digits] : cases)
        expectAsPrinted(x, digits);
}

TEST_F(RoundTest, ManyNumbersRoundAsThroughPrintedDigits)
{
    std::mt19937_64 random(21);
    std::uniform_int_distribution<int> digitsOf(-3, 8);
    std::uniform_real_distribution<double> exponent(-10, 16);
    for (int i = 0; i < 400; ++i) {
        // thousandths and their halves sit on the ties; random magnitudes fill the rest
        expectAsPrinted((i - 200) * 0.005, 2);
        const double x = std::copysign(std::pow(10.0, exponent(random)), i % 2 ? 1.0 : -1.0);
        expectAsPrinted(x, digitsOf(random));
    }
}

// Numbers a few units of the last bit, and a few units of the 14th to 16th digit, either side of
// where each rounding turns (halves, and wholes for ROUNDUP and ROUNDDOWN) at every scale, both signs.
TEST(RoundDigitsTest, NumbersNearWhereRoundingTurnsRoundAsThroughPrintedDigits)
{
    // wholes of up to 15 digits: 0, 1, 12, ..., 123456789012345, the nines and the powers of ten
    std::vector<double> wholes{0};
    for (double ten = 1; ten < 1e15; ten *= 10)
        wholes.insert(wholes.end(), {std::floor(123456789012345 / ten), ten - 1, ten});
    const char* const functions[] = {"ROUND", "ROUNDUP", "ROUNDDOWN"};
    for (int digits = -2; digits <= 10; ++digits) {
        const double p = std::pow(10.0, digits);
        for (const double whole : wholes)
            for (const double turn : {0.0, 0.5})
                for (const double sign : {1.0, -1.0}) {
                    const double at = sign * (whole + turn) / p;
                    std::vector<double> near{at};
                    for (double up = at, down = at; near.size() < 9;) {
                        near.push_back(up = std::nextafter(up, HUGE_VAL));
                        near.push_back(down = std::nextafter(down, -HUGE_VAL));
                    }
                    for (const double shift : {1e-16, 3e-15, 5e-15, 1e-14, 2e-14, 1e-13})
                        for (const double side : {1.0, -1.0})
                            near.push_back(at * (1 + side * shift) + side * shift / p);
                    for (const double x : near)
                        for (int mode = 0; mode < 3; ++mode) {
                            const double expected = PrintedRound(x, digits, functions[mode]);
                            EXPECT_EQ(RoundDigits(x, digits, mode), expected)
                                << functions[mode] << QString::asprintf("(%.17g,%d)", x, digits).toStdString();
                        }
                }
    }
}

TEST_F(FormulaTest, TextReadsBackAsWrittenAndBadFormulasAreRefused)
{
    Sheet& s = wb.sheet(1);
    s.setFormula(10, 10, QStringLiteral("=sum( a1:a3 ) + 'Data Two'!b2"));
    EXPECT_EQ(s.formula(10, 10), QStringLiteral("sum( a1:a3 ) + 'Data Two'!b2"));
    EXPECT_EQ(s.entryText(10, 10), QStringLiteral("=sum( a1:a3 ) + 'Data Two'!b2"));
    EXPECT_TRUE(SameValue(s.value(10, 10), N(67)));
    const QString deep = QString(5000, QLatin1Char('(')) + QLatin1Char('1') + QString(5000, QLatin1Char(')'));
    for (const QString& bad :
         {QStringLiteral("1+"), QStringLiteral("SUM(1"), QStringLiteral("\"open"), QStringLiteral("1 2"),
          QStringLiteral("A1:"), QStringLiteral(")"), QStringLiteral("SUM(1,2))"), QStringLiteral("{1,2;3}"), deep}) {
        s.setNumber(11, 10, 5);
        try {
            s.setFormula(11, 10, bad);
            ADD_FAILURE() << bad.left(20).toStdString() << " was accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), ErrBadFormula) << bad.left(20).toStdString();
        }
        EXPECT_TRUE(SameValue(s.value(11, 10), N(5)))
            << "the cell keeps its value after " << bad.left(20).toStdString();
    }
    EXPECT_THROW(s.setFormula(0, 1, QStringLiteral("1")), Error);
}

TEST_F(FormulaTest, NumbersConcatenateWithTheProgramSeparator)
{
    wb.setDecimalSeparator(QLatin1Char(','));
    EXPECT_TRUE(SameValue(eval(QStringLiteral("1.5&\"\"")), T("1,5")));
    EXPECT_TRUE(SameValue(eval(QStringLiteral("VALUE(\"2,5\")*2")), N(5)));
    EXPECT_TRUE(SameValue(eval(QStringLiteral("FIXED(1234.5,1)")), Value::text(QStringLiteral("1\u00A0234,5"))));
}

TEST_F(FormulaTest, TypedEntries)
{
    Sheet& s = wb.sheet(1);
    s.setEntry(20, 1, QStringLiteral("12.5"));
    EXPECT_TRUE(SameValue(s.value(20, 1), N(12.5)));
    s.setEntry(20, 2, QStringLiteral("15%"));
    EXPECT_TRUE(SameValue(s.value(20, 2), N(0.15)));
    EXPECT_EQ(s.text(20, 2), QStringLiteral("15%"));
    s.setEntry(20, 3, QStringLiteral("31/01/2024"));
    EXPECT_TRUE(SameValue(s.value(20, 3), N(45322)));
    EXPECT_EQ(s.text(20, 3), QStringLiteral("31/01/2024"));
    s.setEntry(20, 4, QStringLiteral("'00123"));
    EXPECT_TRUE(SameValue(s.value(20, 4), T("00123")));
    s.setEntry(20, 5, QStringLiteral("=A1*2"));
    EXPECT_TRUE(SameValue(s.value(20, 5), N(20)));
    s.setEntry(20, 6, QStringLiteral("true"));
    EXPECT_TRUE(SameValue(s.value(20, 6), B(true)));
    s.setEntry(20, 7, QStringLiteral("14:30"));
    EXPECT_TRUE(SameValue(s.value(20, 7), N(14.5 / 24)));
    s.setEntry(20, 8, QStringLiteral("1/2/3/4"));
    EXPECT_TRUE(SameValue(s.value(20, 8), T("1/2/3/4")));
}

} // namespace

namespace {

// Rows 1 to 12, columns A to F: row * 10 + column, on Sheet2 row * 100 + column; Rate = Sheet1!$B$1.
void FillCacheGrid(Workbook& wb)
{
    wb.insertSheet(2, QStringLiteral("Sheet2"));
    for (int r = 1; r <= 12; ++r)
        for (int c = 1; c <= 6; ++c) {
            wb.sheet(1).setNumber(r, c, r * 10 + c);
            wb.sheet(2).setNumber(r, c, r * 100 + c);
        }
    wb.defineName(QStringLiteral("Rate"), QStringLiteral("Sheet1!$B$1"));
}

// The references of compiled code, comparable.
std::vector<std::tuple<Sheet*, int, int, int, int, int, bool>> RefsOf(const CompiledFormula& code)
{
    std::vector<std::tuple<Sheet*, int, int, int, int, int, bool>> refs;
    for (const CompiledRef& r : code.refs)
        refs.emplace_back(r.sheet, r.r1, r.c1, r.r2, r.c2, r.absFlags, r.bad);
    return refs;
}

// The cells the references of `code` read, counted from (row, col), comparable.
std::vector<std::tuple<Sheet*, int, int, int, int, int, bool>> CellsRead(const CompiledFormula& code, int row, int col)
{
    std::vector<std::tuple<Sheet*, int, int, int, int, int, bool>> cells;
    for (const CompiledRef& r : code.refs) {
        Range read;
        const bool valid = r.resolve(row, col, read);
        cells.emplace_back(r.sheet, read.row1, read.col1, read.row2, read.col2, r.absFlags, valid);
    }
    return cells;
}
std::vector<std::tuple<Sheet*, int, int, int, int, int, bool>> CellsRead(const FormulaCell& f)
{
    return CellsRead(*f.code, f.codeRow, f.codeCol);
}

} // namespace

// Compiled code is shared between cells whose formulas differ only by references relative to
// their cell; each cell still computes what its own text says, as in a workbook holding it alone.
TEST(FormulaCacheTest, AFormulaInAnotherCellComputesForItsOwnCell)
{
    const char* formulas[] = {"A1+B2",         "SUM(1:2)",      "SUM(A:B)",   "SUM(A1:B2)", "A1:B2 B2:C3",
                              "LOG10(100)+A1", "$A$1+A$2+$B3",  "sum(a1:a3)", "1.5E1+A1",   "IF(A1>5,\"A1\",B2)",
                              "Rate*A1",       "SUM(A1:B2)/.5", "SUM($1:2)",  "SUM(A:$B)",  "ROUND(A1/3,2)"};
    const char* prefixed[] = {"Sheet2!A1+A1", "sheet2!$B$2*B2", "Sheet2!B3-Sheet1!A1+3", "Sheet1!C2",
                              "Sheet2!C2",    "Sheet2!A1:B2",   "SUM(Sheet2!A1:A3)",     "Sheet3!A1"};
    std::vector<const char*> all(std::begin(formulas), std::end(formulas));
    all.insert(all.end(), std::begin(prefixed), std::end(prefixed));
    Workbook shared;
    FillCacheGrid(shared);
    for (const char* f : all) {
        const QString text = QString::fromLatin1(f);
        shared.sheet(1).setFormula(20, 8, text);
        shared.sheet(1).setFormula(25, 9, text);
        Workbook alone;
        FillCacheGrid(alone);
        alone.sheet(1).setFormula(25, 9, text);
        EXPECT_TRUE(SameValue(shared.sheet(1).value(25, 9), alone.sheet(1).value(25, 9))) << f;
        EXPECT_EQ(shared.sheet(1).formula(25, 9), text) << f;
    }
}

// Keys of formulas differ by the sign and size of each relative offset: references the same
// distance left and right, above and below, or at the far ends of the sheet never share code.
TEST(FormulaCacheTest, OffsetsOfOppositeSignsOrFarApartDoNotShareCode)
{
    struct Case {
        int row1, col1;
        const char* text1;
        int row2, col2;
        const char* text2;
    };
    const Case cases[] = {
        {20, 3, "A20*2", 21, 1, "C21*2"},            // two columns left, two right
        {20, 3, "C18*2", 21, 3, "C23*2"},            // two rows up, two down
        {1, 1, "IU1048575+1", 1048576, 256, "B2+1"}, // the far corners
        {5, 2, "A4+C6", 6, 2, "C5+A7"},              // both signs in one formula, swapped
    };
    const auto fillPrecedents = [](Sheet& s) {
        const std::pair<int, int> cells[] = {{20, 1},        {21, 3}, {18, 3}, {23, 3}, {2, 2},
                                             {1048575, 255}, {4, 1},  {6, 3},  {5, 3},  {7, 1}};
        for (const auto& [row, col] : cells)
            s.setNumber(row, col, row * 1000 + col);
    };
    for (const Case& c : cases) {
        Workbook wb;
        Sheet& s = wb.sheet(1);
        fillPrecedents(s);
        const QString text1 = QString::fromLatin1(c.text1), text2 = QString::fromLatin1(c.text2);
        s.setFormula(c.row1, c.col1, text1);
        s.setFormula(c.row2, c.col2, text2);
        Workbook alone;
        fillPrecedents(alone.sheet(1));
        alone.sheet(1).setFormula(c.row2, c.col2, text2);
        EXPECT_NE(s.cellAt(c.row1, c.col1)->formula->code, s.cellAt(c.row2, c.col2)->formula->code) << c.text2;
        EXPECT_TRUE(SameValue(s.value(c.row2, c.col2), alone.sheet(1).value(c.row2, c.col2))) << c.text2;
        EXPECT_TRUE(alone.sheet(1).value(c.row2, c.col2).isNumber()) << c.text2;
    }
}

// A sheet prefix stands for the sheet it names when the formula is written: the same text
// written again once that sheet exists reads it.
TEST(FormulaCacheTest, APrefixReadsTheSheetItNamesWhenWritten)
{
    Workbook wb;
    FillCacheGrid(wb);
    wb.sheet(1).setFormula(20, 8, QStringLiteral("Later!A2*2"));
    EXPECT_TRUE(wb.sheet(1).value(20, 8).isError());
    wb.insertSheet(3, QStringLiteral("Later"));
    wb.sheet(3).setNumber(2, 1, 7);
    wb.sheet(1).setFormula(21, 9, QStringLiteral("Later!A2*2"));
    EXPECT_EQ(wb.sheet(1).number(21, 9), 14);
}

// Plain formulas that differ only by the rows of their cell references share one compiled
// shape: each copy reads the rows its own text names, relative or absolute, in the order
// written, as the same text compiled alone does. Numbers and columns are not rows.
TEST(FormulaCacheTest, FormulasDifferingByTheirRowsReadTheirOwnRows)
{
    struct Case {
        int row1, col1;
        const char* text1;
        int row2, col2;
        const char* text2;
    };
    const Case cases[] = {
        {20, 8, "A5*2", 31, 9, "A9*2"},
        {20, 8, "$A$5+A$6+$B7+B8", 26, 8, "$A$9+A$2+$B11+B1"},
        {20, 8, "Sheet2!A3+A4-Sheet2!$C$1", 22, 10, "Sheet2!A10+A1-Sheet2!$C$12"},
        {20, 8, "IF(A1>5,B2,C3)", 40, 8, "IF(A7>5,B1,C12)"},
        {20, 8, "A3*12", 21, 8, "A3*7"},
        {20, 8, "A3+B3", 21, 8, "A3+C3"},
        {20, 8, "Rate*A3", 1048576, 8, "Rate*A11"},
    };
    for (const Case& c : cases) {
        const QString text1 = QString::fromLatin1(c.text1), text2 = QString::fromLatin1(c.text2);
        Workbook wb;
        FillCacheGrid(wb);
        wb.sheet(1).setFormula(c.row1, c.col1, text1);
        wb.sheet(1).setFormula(c.row2, c.col2, text2);
        const CompiledFormula& shared = *wb.sheet(1).cellAt(c.row2, c.col2)->formula->code;
        EXPECT_EQ(RefsOf(shared), RefsOf(*CompileFormula(text2, wb, c.row2, c.col2))) << c.text2;
        Workbook aloneBook;
        FillCacheGrid(aloneBook);
        aloneBook.sheet(1).setFormula(c.row2, c.col2, text2);
        EXPECT_TRUE(SameValue(wb.sheet(1).value(c.row2, c.col2), aloneBook.sheet(1).value(c.row2, c.col2))) << c.text2;
        EXPECT_TRUE(aloneBook.sheet(1).value(c.row2, c.col2).isNumber()) << c.text2;
    }
}

// A row formula gives each cell its text with the number, and the code and value of that text
// written alone: where the number is the row of a reference, the other references keep theirs;
// where it is out of the sheet's rows, another row or no row at all, the text reads as written.
TEST(FormulaCacheTest, ARowFormulaGivesEachCellWhatItsTextSays)
{
    struct Case {
        const char* before;
        const char* after;
        std::vector<std::tuple<int, int, int>> cells; // row, column, number
    };
    const Case cases[] = {
        {"Sheet2!B", "", {{20, 2, 3}, {21, 2, 5}, {22, 3, 5}, {23, 2, 12}, {24, 2, 1}}},
        {"A1+B", "*2", {{20, 8, 4}, {25, 8, 4}, {26, 8, 9}}},           // A1 relative: its offset moves
        {"IF($A$1=11,B", ",0)", {{20, 8, 1}, {21, 8, 1}, {30, 8, 11}}}, // row 1 twice, the number second
        {"$B$", "+Rate", {{20, 8, 2}, {40, 9, 7}, {41, 9, 7}}},
        {"A", "", {{22, 8, 3}, {20, 8, 0}, {21, 8, 1048577}, {30, 8, 1048576}, {23, 8, -4}}},
        {"A1", "", {{20, 8, 2}, {21, 8, 3}}},           // the number ends another row
        {"A", "0", {{20, 8, 1}, {21, 8, 2}}},           // the number starts another row
        {"2*", "+A1", {{20, 8, 5}, {21, 8, 6}}},        // a number, not a row
        {"SUM(A1:A", ")", {{20, 8, 3}, {21, 8, 5}}},    // an area: not a plain formula
        {"LEN(\"B\")+B", "", {{20, 8, 3}, {21, 8, 5}}}, // a string: not a plain formula
    };
    for (const Case& c : cases) {
        Workbook wb;
        FillCacheGrid(wb);
        RowFormula formula(QString::fromLatin1(c.before), QString::fromLatin1(c.after));
        for (const auto& [row, col, number] : c.cells) {
            wb.sheet(1).setFormula(row, col, formula, number);
            const QString text = QString::fromLatin1(c.before) + QString::number(number) + QString::fromLatin1(c.after);
            EXPECT_EQ(wb.sheet(1).formula(row, col), text);
            EXPECT_EQ(CellsRead(*wb.sheet(1).cellAt(row, col)->formula),
                      CellsRead(*CompileFormula(text, wb, row, col), row, col))
                << text.toStdString() << " at " << row;
            Workbook alone;
            FillCacheGrid(alone);
            alone.sheet(1).setFormula(row, col, text);
            EXPECT_TRUE(SameValue(wb.sheet(1).value(row, col), alone.sheet(1).value(row, col)))
                << text.toStdString() << " at " << row;
        }
    }
}

// Cells given the same code share one compiled formula, whether a row formula or their text
// gave it, from one column or row formula to another; the cells of a column given a row formula
// whose number is its only reference relative in row share its first code, each counting from
// the row its number gives.
TEST(FormulaCacheTest, ARowFormulaSharesCodeWithTheTextsOfTheSameCode)
{
    Workbook wb;
    FillCacheGrid(wb);
    Sheet& s = wb.sheet(1);
    RowFormula columnC(QStringLiteral("Sheet2!C")), columnD(QStringLiteral("Sheet2!D"));
    s.setFormula(20, 3, columnC, 4); // 16 rows up, in its own column
    s.setFormula(20, 4, columnD, 4);
    s.setFormula(21, 3, columnC, 5);
    s.setFormula(22, 3, QStringLiteral("Sheet2!C6"));
    s.setFormula(23, 4, columnD, 7);
    s.setFormula(24, 3, columnC, 9); // 15 rows up
    const auto code = [&s](int row, int col) { return s.cellAt(row, col)->formula->code; };
    for (const auto& [row, col] :
         {std::pair(20, 4), std::pair(21, 3), std::pair(22, 3), std::pair(23, 4), std::pair(24, 3)})
        EXPECT_EQ(code(row, col), code(20, 3)) << row << "," << col;
    EXPECT_EQ(s.cellAt(24, 3)->formula->codeRow, 25);
    EXPECT_EQ(s.number(23, 4), 704);
    EXPECT_EQ(s.number(24, 3), 903);
}

// Row formulas of one code written across rows that each show another row than the row above,
// with a formula of another code between them and the cache emptied on the way: the cells of a
// row share one code, which reads what their text names.
TEST(FormulaCacheTest, RowFormulasOfOneCodeShareItAlongARow)
{
    Workbook wb;
    FillCacheGrid(wb);
    Sheet& s = wb.sheet(1);
    std::vector<RowFormula> columns;
    for (const char* column : {"C", "D", "E"})
        columns.emplace_back(QStringLiteral("Sheet2!") + QLatin1String(column));
    RowFormula other(QStringLiteral("Sheet2!A"), QStringLiteral("*2"));
    const auto code = [&s](int row, int col) { return s.cellAt(row, col)->formula->code; };
    for (int row = 20; row <= 31; ++row) {
        if (row == 26)
            wb.insertSheet(3, QStringLiteral("Later")); // a new sheet empties the cache
        const int number = row * 5 % 12 + 1;
        s.setFormula(row, 3, columns[0], number);
        s.setFormula(row, 6, other, number);
        s.setFormula(row, 4, columns[1], number);
        s.setFormula(row, 5, columns[2], number);
        for (int col = 3; col <= 5; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " col " << col);
            EXPECT_EQ(code(row, col), code(row, 3));
            EXPECT_EQ(CellsRead(*s.cellAt(row, col)->formula),
                      CellsRead(*CompileFormula(s.formula(row, col), wb, row, col), row, col));
            EXPECT_EQ(s.number(row, col), number * 100 + col);
        }
        EXPECT_EQ(s.number(row, 6), (number * 100 + 1) * 2);
    }
}

// Codes of one shape, one per row where each row shows another absolute row elsewhere, share all
// but their references: built aside and taken over by another workbook, each reads its own row
// of that workbook's sheets and follows their edits and the name's.
TEST(FormulaCacheTest, CodesOfOneShapeTakenOverReadTheirRowsOfTheNewWorkbook)
{
    Workbook aside;
    aside.beginBulkWrite();
    FillCacheGrid(aside);
    RowFormula formula(QStringLiteral("Rate*Sheet2!B$"));
    for (int row = 1; row <= 12; ++row)
        aside.sheet(1).setFormula(row, 8, formula, 13 - row);
    aside.recalcAll();
    Workbook book;
    book.takeOver(aside);
    aside.endBulkWrite();
    Sheet& s = book.sheet(1);
    const auto code = [&s](int row) { return s.cellAt(row, 8)->formula->code; };
    for (int row = 2; row <= 12; ++row) {
        EXPECT_NE(code(row), code(row - 1)) << row;
        EXPECT_EQ(code(row)->nodes.constData(), code(1)->nodes.constData()) << row;
    }
    book.sheet(2).setNumber(4, 2, 7);
    s.setNumber(1, 2, 3); // Rate
    for (int row = 1; row <= 12; ++row) {
        const int number = 13 - row;
        EXPECT_EQ(s.number(row, 8), 3 * (number == 4 ? 7 : number * 100 + 2)) << row;
    }
}

// Cells of a column sharing a row formula's code, each counting from the row its number gives,
// follow rows inserted and deleted on the sheet they read and on their own, and are calculated
// again when a cell they read changes.
TEST(FormulaCacheTest, CellsSharingARowFormulasCodeFollowRowEdits)
{
    Workbook wb;
    FillCacheGrid(wb);
    Sheet& s = wb.sheet(1);
    RowFormula formula(QStringLiteral("Sheet2!B"), QStringLiteral("+$A$1"));
    const int numbers[] = {3, 5, 1, 12, 7};
    for (int k = 0; k < 5; ++k)
        s.setFormula(20 + k, 8, formula, numbers[k]);
    wb.sheet(2).insertRows(4, 2);
    s.insertRows(22, 1);
    s.deleteRows(20, 1);
    const std::tuple<int, const char*, double> expected[] = {{20, "Sheet2!B7+$A$1", 513},
                                                             {22, "Sheet2!B1+$A$1", 113},
                                                             {23, "Sheet2!B14+$A$1", 1213},
                                                             {24, "Sheet2!B9+$A$1", 713}};
    for (const auto& [row, text, value] : expected) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        EXPECT_EQ(s.formula(row, 8), QLatin1String(text));
        EXPECT_EQ(CellsRead(*s.cellAt(row, 8)->formula),
                  CellsRead(*CompileFormula(s.formula(row, 8), wb, row, 8), row, 8));
        EXPECT_EQ(s.number(row, 8), value);
    }
    EXPECT_FALSE(s.hasFormula(21, 8));
    wb.sheet(2).setNumber(14, 2, 5);
    EXPECT_EQ(s.number(23, 8), 16);
}

// A row formula reads the sheet its prefix names when each cell is written: after sheets are
// renamed, inserted or deleted, and in another workbook.
TEST(FormulaCacheTest, ARowFormulaReadsTheSheetItsPrefixNamesWhenWritten)
{
    Workbook wb;
    FillCacheGrid(wb);
    wb.insertSheet(3, QStringLiteral("Later")).setNumber(3, 1, 8);
    RowFormula later(QStringLiteral("Later!A"), QStringLiteral("*2"));
    wb.sheet(1).setFormula(20, 8, later, 3);
    EXPECT_EQ(wb.sheet(1).number(20, 8), 16);
    wb.renameSheet(3, QStringLiteral("Earlier"));
    wb.insertSheet(4, QStringLiteral("Later")).setNumber(4, 1, 9);
    wb.sheet(1).setFormula(21, 8, later, 4);
    EXPECT_EQ(wb.sheet(1).number(21, 8), 18);
    Workbook other;
    other.insertSheet(2, QStringLiteral("Later")).setNumber(5, 1, 10);
    other.sheet(1).setFormula(22, 8, later, 5);
    EXPECT_EQ(other.sheet(1).number(22, 8), 20);
    wb.sheet(1).setFormula(23, 8, later, 4);
    EXPECT_EQ(wb.sheet(1).number(23, 8), 18);
    wb.deleteSheets(4, 1);
    wb.sheet(1).setFormula(24, 8, later, 4);
    EXPECT_TRUE(wb.sheet(1).value(24, 8).isError());
}

// A row formula whose text does not compile leaves the cell as it was.
TEST(FormulaCacheTest, ARowFormulaThatDoesNotCompileLeavesTheCell)
{
    Workbook wb;
    wb.sheet(1).setNumber(2, 2, 5);
    RowFormula broken(QStringLiteral("SUM(A"), QStringLiteral(",,"));
    EXPECT_THROW(wb.sheet(1).setFormula(2, 2, broken, 1), Error);
    EXPECT_FALSE(wb.sheet(1).hasFormula(2, 2));
    EXPECT_EQ(wb.sheet(1).number(2, 2), 5);
}

// A sheet prefix names its sheet in any case, accented letters too; a longer or shorter
// name is another sheet.
TEST(FormulaCacheTest, APrefixNamesItsSheetInAnyCase)
{
    Workbook wb;
    wb.insertSheet(2, QStringLiteral("Édition")).setNumber(1, 1, 7);
    wb.insertSheet(3, QStringLiteral("Arborescence")).setNumber(1, 1, 5);
    Sheet& s = wb.sheet(1);
    const std::pair<const char16_t*, double> found[] = {
        {u"Édition!A1*2", 14}, {u"éDITION!A1*2", 14}, {u"Arborescence!A1*2", 10}, {u"ARBORESCENCE!A1*2", 10}};
    for (const auto& [text, expected] : found) {
        s.setFormula(1, 1, QString::fromUtf16(text));
        EXPECT_EQ(s.value(1, 1), Value::number(expected)) << QString::fromUtf16(text).toStdString();
    }
    for (const char16_t* other : {u"Arbo!A1*2", u"Arborescences!A1*2", u"Editio!A1*2"}) {
        s.setFormula(1, 1, QString::fromUtf16(other));
        EXPECT_TRUE(s.value(1, 1).isError()) << QString::fromUtf16(other).toStdString();
    }
    EXPECT_EQ(wb.findSheet(u"édition"), &wb.sheet(2));
    EXPECT_EQ(wb.findSheet(u"Arborescence "), nullptr);
}

// Codes no cell holds any more are dropped as the cache grows past what it keeps, and made
// again when asked for: cells written again over many rows, each with its own code, share it
// with the same text written on another column and read their own rows.
TEST(FormulaCacheTest, CodesNoCellHoldsAreMadeAgainAndShared)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    const int samples[] = {2, 3, 1000, 65538, 70001}; // one code per row: more than a sweep keeps
    for (const int row : samples)
        s.setNumber(2 * row, 1, row);
    // Each pass writes rows of other codes, dropped as the next one starts, but the last.
    RowFormula formula(QStringLiteral("$A$"));
    for (const int times : {5, 4, 3, 2}) {
        for (int row = 2; row <= samples[4]; ++row)
            s.setNumber(row, 2, 0);
        for (int row = 2; row <= samples[4]; ++row)
            s.setFormula(row, 2, formula, times * row);
    }
    const auto code = [&s](int row, int col) { return s.cellAt(row, col)->formula->code; };
    for (const int row : samples) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        s.setFormula(row, 3, QStringLiteral("$A$%1").arg(2 * row));
        EXPECT_EQ(code(row, 3), code(row, 2));
        EXPECT_TRUE(row == 2 || code(row, 2) != code(row - 1, 2));
        EXPECT_EQ(s.number(row, 2), row);
    }
}

// A cell cleared and given a text again, as a work row rewritten for each record: the text reads
// what it names when written again, the same text or another sheet of that name.
TEST(FormulaCacheTest, ATextWrittenAgainAfterItsCellWasClearedReadsWhatItNamesNow)
{
    Workbook wb;
    Sheet& row = wb.sheet(1);
    wb.insertSheet(2, QStringLiteral("Data")).setNumber(1, 1, 5);
    const QString text = QStringLiteral("Data!A1*2+B2");
    for (const double b2 : {1.0, 3.0}) {
        row.setNumber(2, 2, b2);
        row.setFormula(2, 3, text);
        EXPECT_EQ(row.number(2, 3), 10 + b2);
        row.clear(Range::cell(2, 3), ClearKind::Contents);
    }
    wb.renameSheet(2, QStringLiteral("Old"));
    wb.insertSheet(3, QStringLiteral("Data")).setNumber(1, 1, 7);
    row.setFormula(2, 3, text);
    EXPECT_EQ(row.number(2, 3), 17);
    EXPECT_EQ(row.formula(2, 3), text);
}

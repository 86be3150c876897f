/*
 * Checks the text a value shows under a format code, and how a sheet's cells take up and keep such
 * formats. The first tests pass tables of values and codes straight to the formatting functions;
 * the long list of doubles is compared with what the standard library prints instead of with fixed
 * texts. The last two go through a workbook, where a number format is set on a range and read back
 * as cell text. The tests share no state, but within the workbook tests each step builds on the
 * cells and formats left by the one before.
 */
#include "SheetTestSupport.h"

#include "platform/sheet/Evaluator.h"
#include "platform/sheet/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <random>

#include <limits>

using namespace sheet;

namespace {

// One row of the table: the texts are UTF-8, since some hold characters such as the euro sign, and
// are converted with fromUtf8 before use.
struct FormatCase {
    double value;
    const char* format;
    const char* text;
};

TEST(NumberFormatTest, NumbersAsTheSpreadsheetShowsThem)
{
    const FormatSettings st;
    const FormatCase cases[] = {
        {1234.5, "General", "1234.5"},
        {1.0 / 3, "General", "0.333333333"},
        {-2.0 / 3, "General", "-0.666666667"},
        {123456789012.0, "General", "1.23457E+11"},
        {1e-10, "General", "1E-10"},
        {0, "General", "0"},
        {3.14159, "0.00", "3.14"},
        {-3.14159, "0.00", "-3.14"},
        {2.675, "0.00", "2.68"},
        {1234567.891, "#,##0", "1,234,568"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {0, "#,##0", "0"},
        {123, "00000", "00123"},
        {12345, "000-00", "123-45"},
        {0.256, "0%", "26%"},
        {0.2567, "0.0%", "25.7%"},
        {12345, "0.00E+00", "1.23E+04"},
        {0.00012, "0.00E+00", "1.20E-04"},
        {12345, "##0.0E+0", "12.3E+3"},
        {-1234, "#,##0;(#,##0)", "(1,234)"},
        {1234.5678, "# ?/?", "1234 4/7"},
        {1234.5678, "# \?\?/\?\?", "1234 46/81"},
        {1234.5678, "?/?", "8642/7"},
        {-0.5, "# ?/?", "- 1/2"},
        {0.75, "# ?/4", " 3/4"},
        {2.5, "# \?\?/16", "2  8/16"},
        {5, "# ?/?", "5    "},
        {0, "# ?/?", "0    "},
        {0.9999, "# ?/?", "1    "},
        {0.3333, "0/100", "33/100"},
        {31, "dd/mm/yyyy", "30/01/1900"},
        {1234, "#,##0;(#,##0)", "1,234"},
        {0, "0;-0;\"zero\"", "zero"},
        {-5, "0;-0;\"zero\"", "-5"},
        {0, "#", ""},
        {0.5, "#.##", ".5"},
        {1, "0.##", "1."},
        {1.5, "???.??", "  1.5 "},
        {1234.5, "\"$\"#,##0.00", "$1,234.50"},
        {5, "0\" kg\"", "5 kg"},
        {5, "\\€0", "€5"},
        {5, "0_)", "5 "},
        {1234567, "#,##0,", "1,235"},
        {1234567, "0.0,,\"M\"", "1.2M"},
        {150, "[>=100]\"big\";[<0]\"neg\";\"small\"", "big"},
        {-5, "[>=100]\"big\";[<0]\"neg\";\"small\"", "neg"},
        {5, "[>=100]\"big\";[<0]\"neg\";\"small\"", "small"},
        {5, "@", "5"},
        {-0.001, "0.00", "0.00"},
        // A negative shown as nothing but zeros takes the zero's section: no "-0.00".
        {-0.004, "#,##0.00;-#,##0.00;0", "0"},
        {-0.004, "0.00;-0.00", "0.00"},
        {-0.4, "#,##0;(#,##0)", "0"},
        {-0.006, "#,##0.00;-#,##0.00;0", "-0.01"},
        {45322, "dd/mm/yyyy", "31/01/2024"},
        {45322, "d/m/yy", "31/1/24"},
        {45322, "mmm d, yyyy", "Jan 31, 2024"},
        {45322, "dddd", "Wednesday"},
        {45322, "ddd mmmm", "Wed January"},
        {45322, "mmmmm", "J"},
        {45322.75, "yyyy-mm-dd hh:mm", "2024-01-31 18:00"},
        {12.5 / 24, "hh:mm", "12:30"},
        {12.5 / 24, "h:mm AM/PM", "12:30 PM"},
        {0.75, "h:mm:ss AM/PM", "6:00:00 PM"},
        {1.0 / 24, "h:mm a/p", "1:00 a"},
        {1.5, "[h]:mm", "36:00"},
        {0.1, "[mm]:ss", "144:00"},
        {(3600 + 62.25) / 86400.0, "h:mm:ss.00", "1:01:02.25"},
        {(59.6) / 86400.0, "mm:ss", "01:00"},
        {-1, "dd/mm/yyyy", "########"},
        {1e307, "0%%", "########"},
        {-1e307, "0.00E+00%%", "########"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatValue(Value::number(c.value), QString::fromUtf8(c.format), st).text, QString::fromUtf8(c.text))
            << c.value << " with " << c.format;
}

// A number's text in formulas and raw exports: its exact rounding to 15 digits ("%.15g"),
// whether its shortest form has 15 digits or fewer or more.
TEST(NumberFormatTest, NumberTextsAreTheRoundingToFifteenDigits)
{
    const FormatSettings st;
    // The reference text. to_chars writes no terminating zero, so the length comes from the end
    // pointer; 64 characters are ample for 15 digits with sign, point and exponent. Upper case
    // turns the exponent's e into E, as in 1E+15.
    const auto expected = [](double x) {
        char text[64];
        const char* const end = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 15).ptr;
        return QString::fromLatin1(text, end - text).toUpper();
    };
    // Values around the points where the text changes shape: 1e15 - 1 still shows its 15 digits,
    // while 1e15 and 999999999999999.5, which rounds up to it, take an exponent. At the small end
    // 1e-4 gives 0.0001 but 1e-5 gives 1E-05. 0.1 + 0.2 needs 17 digits to be exact and must come
    // out as 0.3.
    std::vector<double> numbers = {1e15,
                                   1e15 - 1,
                                   999999999999999.0,
                                   99999999999999.95,
                                   999999999999999.5,
                                   1e14 + 0.5,
                                   1e-4,
                                   1e-5,
                                   0.000123456789012345,
                                   0.1 + 0.2,
                                   1.0 / 3,
                                   -2.0 / 3,
                                   100,
                                   -1234.5,
                                   33.33,
                                   123456789012345678.0,
                                   std::numeric_limits<double>::min(),
                                   -std::numeric_limits<double>::min(),
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::max(),
                                   1e300,
                                   1.5e-300};
    // numbers of 1 to 17 digits at every scale, read from their decimal text
    std::mt19937_64 random(7);
    // The generator has a fixed seed, so a failing number turns up again when the same build is
    // rerun.
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + int(random() % 17);
        const int scale = int(random() % 80) - 40;
        // Keeps the leading digits of the draw: 12345678901234567 with 3 digits and scale -5
        // becomes "123e-5", or 0.00123. Parsing the text gives the double nearest to that decimal,
        // without the error that multiplying by a power of ten could add.
        const QString text = QString::number(random() % 100000000000000000ull).left(digits) + QStringLiteral("e") +
                             QString::number(scale);
        numbers.push_back((i % 2 ? -1 : 1) * text.toDouble());
    }
    // whole numbers of 1 to 16 digits divided by 1 to 100,000, as sheets hold amounts
    for (int i = 0; i < 20000; ++i) {
        // Adding 1 keeps zero out. The largest draws lie above 2^53 and may be rounded on
        // conversion, which does no harm: the expected text is made from the same double.
        const double whole = double(1 + random() % std::uint64_t(std::pow(10, 1 + int(random() % 16))));
        numbers.push_back((i % 2 ? -1 : 1) * whole / std::pow(10, int(random() % 6)));
    }
    // ASSERT ends the test at the first mismatch, so a general error doesn't print thousands of
    // failures.
    for (const double x : numbers)
        ASSERT_EQ(NumberToText(x, st), expected(x)) << x;
}

TEST(NumberFormatTest, TextsBooleansErrorsAndColours)
{
    const FormatSettings st;
    // A text takes the fourth section, where @ stands for the text itself. With no such section,
    // as in the next check, it is shown unchanged.
    EXPECT_EQ(FormatValue(Value::text(QStringLiteral("x")), QStringLiteral("0.00;-0.00;0.00;\"T:\"@"), st).text,
              QStringLiteral("T:x"));
    EXPECT_EQ(FormatValue(Value::text(QStringLiteral("abc")), QStringLiteral("0.00"), st).text, QStringLiteral("abc"));
    EXPECT_EQ(FormatValue(Value::text(QStringLiteral("abc")), QStringLiteral("\"<\"@\">\""), st).text,
              QStringLiteral("<abc>"));
    EXPECT_EQ(FormatValue(Value::boolean(true), QStringLiteral("0.00"), st).text, QStringLiteral("TRUE"));
    EXPECT_EQ(FormatValue(Value::error(CellError::Div0), QStringLiteral("0"), st).text, QStringLiteral("#DIV/0!"));
    // An empty value shows nothing, unlike the number 0, which this format would show as "0".
    EXPECT_EQ(FormatValue(Value(), QStringLiteral("0"), st).text, QString());
    // Infinity and NaN have no digits or date to show, so they must give the error text whichever
    // kind of format is applied: exponent, grouped, percent or date.
    for (const double odd : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        for (const char* format : {"0.00E+00", "#,##0.00", "0%", "dd/mm/yyyy"})
            EXPECT_EQ(FormatValue(Value::number(odd), QString::fromLatin1(format), st).text, QStringLiteral("#NUM!"))
                << format;
    // The second section gets the number without its sign; the minus shown is the one written in
    // the format, so the text is -3 and not --3.
    const FormattedText red = FormatValue(Value::number(-3), QStringLiteral("0;[Red]-0"), st);
    EXPECT_EQ(red.text, QStringLiteral("-3"));
    EXPECT_EQ(red.colorIndex, 3);
    EXPECT_EQ(FormatValue(Value::number(3), QStringLiteral("[Color10]0"), st).colorIndex, 10);
    // The colour comes from the section that was used: 3 is positive, so Blue (5) applies and not
    // Red (3).
    EXPECT_EQ(FormatValue(Value::number(3), QStringLiteral("[Blue]0;[Red]-0"), st).colorIndex, 5);
}

TEST(NumberFormatTest, SeparatorsFollowTheProgram)
{
    // The separators change in the output, not in the format code: there the comma still means
    // grouping and the point still marks the decimals. Groups are then parted by a no-break space.
    const FormatSettings st = FormatSettings::ForDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(FormatValue(Value::number(1234.5), QStringLiteral("#,##0.00"), st).text, QStringLiteral("1\u00A0234,50"));
    EXPECT_EQ(FormatValue(Value::number(0.5), QStringLiteral("General"), st).text, QStringLiteral("0,5"));
    EXPECT_EQ(FormatValue(Value::number(0.125), QStringLiteral("0.0%"), st).text, QStringLiteral("12,5%"));
    EXPECT_EQ(FormatValue(Value::number(1.0 / 86400 * 1.5), QStringLiteral("ss.0"), st).text, QStringLiteral("01,5"));
}

TEST(NumberFormatTest, NumberOnlyFormatsHaveDigitsOrDatesAndNoTextSection)
{
    // One General section, a fourth section (even one without @) or a lack of digit and date
    // placeholders is enough to make the answer false.
    const struct {
        const char* format;
        bool numberOnly;
    } cases[] = {
        {"#,##0.00", true},
        {"#,##0.00;-#,##0.00;0", true},
        {"0.0%", true},
        {"[Red]0;[Blue]-0", true},
        {"dd/mm/yyyy", true},
        {"hh:mm", true},
        {"General", false},
        {"", false},
        {"@", false},
        {"0;-0;;@", false},
        {"0;-0;0;\"t\"", false},
        {"\"Total\"", false},
        {"0.00;General", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumberOnlyFormat(QString::fromUtf8(c.format)), c.numberOnly) << c.format;
}

TEST(NumberFormatTest, CellsShowTheirFormat)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.setNumber(1, 1, 0.5);
    s.setNumberFormat(Range::cell(1, 1), QStringLiteral("0.0%"));
    EXPECT_EQ(s.text(1, 1), QStringLiteral("50.0%"));
    // a format given to a whole column reaches cells written later
    s.setNumberFormat(Range::cols(2, 2), QStringLiteral("0.00"));
    s.setNumber(7, 2, 2);
    EXPECT_EQ(s.text(7, 2), QStringLiteral("2.00"));
    s.setFormula(8, 2, QStringLiteral("B7/3"));
    EXPECT_EQ(s.text(8, 2), QStringLiteral("0.67"));
    // Changes how cells already filled are read: the text that was 0.67 a line earlier must follow
    // without the cell being written again.
    wb.setDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(s.text(8, 2), QStringLiteral("0,67"));
}

// A format from a row down to the sheet's last row is kept as column formats: the cells
// above keep theirs and the sheet stays as small as its content.
TEST(NumberFormatTest, AFormatDownToTheLastRowStoresColumnFormatsNotACellPerRow)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    // B1 above the range, C4 inside it, row 5 with its own format
    s.setNumber(1, 2, 1.5);
    s.setNumber(4, 3, 0.5);
    // Ranges are given as first row, first column, last row, last column. The whole of row 5
    // becomes bold before the column range crosses it, so the later changes must add to its format
    // and not replace it.
    s.modifyFormat({5, 1, 5, MaxCols}, [](CellFormat& f) { f.font.bold = true; });
    s.setNumberFormat({3, 2, MaxRows, 3}, QStringLiteral("0.00"));
    s.modifyFormat({3, 2, MaxRows, 3}, [](CellFormat& f) { f.alignment.horizontal = HAlign::Right; });

    // Read before the loop below types into the sheet, since a value in MaxRows would itself move
    // the last row.
    EXPECT_EQ(s.lastRow(), 5);
    int stored = 0;
    // Counts the cells really stored; with one per row of the range this would run to the height
    // of the sheet.
    s.forEachCell(Range::cols(1, MaxCols), [&](int, const Cell&) { ++stored; });
    EXPECT_LE(stored, 8);
    EXPECT_EQ(s.text(1, 2), QStringLiteral("1.5"));
    EXPECT_EQ(s.text(4, 3), QStringLiteral("0.50"));

    struct Case {
        int row, col;
        const char* shown; // once 2 is typed in
        bool bold;
    };
    // The cells lie on both sides of each edge of the range: row 2 above it, row 3 at its start,
    // columns 1 and 4 beside it, and the last row. Column 3 of row 5 must show both formats, 2.00
    // in bold, while column 4 of that row is bold alone.
    const Case cases[] = {{2, 2, "2", false},       {2, 3, "2", false}, {3, 2, "2.00", false},
                          {5, 3, "2.00", true},     {5, 4, "2", true},  {MaxRows, 3, "2.00", false},
                          {MaxRows, 4, "2", false}, {3, 1, "2", false}};
    for (const Case& c : cases) {
        s.setNumber(c.row, c.col, 2);
        EXPECT_EQ(s.text(c.row, c.col), QString::fromUtf8(c.shown)) << c.row << "," << c.col;
        EXPECT_EQ(s.format(c.row, c.col).font.bold, c.bold) << c.row << "," << c.col;
        // No lower edge is tested because the range runs to the last row. The comparison works
        // both ways: cells outside must not be aligned right.
        const bool inside = c.row >= 3 && c.col >= 2 && c.col <= 3;
        EXPECT_EQ(s.format(c.row, c.col).alignment.horizontal == HAlign::Right, inside) << c.row << "," << c.col;
    }
}

} // namespace

/*
 * Checks two ways in which text becomes data. A virtual row's flag cells and name and value pairs
 * are written into an article record, and what has no field of its own comes back as a list of
 * extras. Imported parameter lines are written into cells of a workbook's first sheet, whose
 * formulas then follow. Both tests mix good input with input that must leave its target empty or
 * at 0.
 */
#include "transfer/GroupCalculation.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

namespace {

using startup::Text;

// A virtual row whose columns 26 to 29 hold `flags` and whose columns 30 on hold name and value pairs.
transfer::GroupRow VirtualRow(const QStringList& flags, const std::vector<std::pair<QString, QString>>& fields)
{
    transfer::GroupRow row;
    row.file = QStringLiteral("VIRTUALROW");
    // Index 0 stands for column 24, so 47 cells reach column 70. From column 30 that leaves room
    // for 20 pairs, and nothing here checks the bound.
    row.virtualCells.assign(47, QString());
    // Four flags fill indexes 2 to 5. A fifth would land on column 30, where the first name goes.
    for (qsizetype i = 0; i < flags.size(); ++i)
        row.virtualCells[std::size_t(26 - 24 + i)] = flags[i];
    std::size_t column = 30;
    for (const auto& [name, value] : fields) {
        row.virtualCells[column - 24] = name;
        row.virtualCells[column + 1 - 24] = value;
        column += 2;
    }
    return row;
}

TEST(VirtualRowLines, NamedFieldsFillTheirLinesWithinTheirLimitsAndTheRestGoToTheExtras)
{
    const QString yes = Text(8113);
    struct Case {
        const char* what;
        QStringList flags;
        std::vector<std::pair<QString, QString>> fields;
        QString unit, currency;
        double price, forced;
        QString extras;
    };
    // Limits shown: the unit is cut to ten characters ("Mètres car"), a currency of four letters
    // is dropped whole, and a decimal comma is read as a point ("1,5" gives 1.500000). In the
    // BOITUNCOLOR tag the first three letters are the flags, Y or N, and the fourth comes from the
    // kind.
    const Case cases[] = {
        {"no flag, no kind: the extras begin with the other names",
         {},
         {{Text(6605), QStringLiteral("Mètres carrés")}, {QStringLiteral("Largeur"), QStringLiteral("1,5")}},
         QStringLiteral("Mètres car"),
         {},
         0,
         0,
         QStringLiteral("Largeur:1.500000")},
        {"flags and a kind, a forced price of -1 kept",
         {yes, {}, yes, Text(4630)},
         {{Text(4760), QStringLiteral("eur")},
          {Text(5468), QStringLiteral("-1")},
          {Text(5487), QStringLiteral("12.5")}},
         {},
         QStringLiteral("EUR"),
         12.5,
         -1,
         QStringLiteral("BOITUNCOLOR:YNYR")},
        {"values past their limits are 0, a coefficient out of range gives no tag",
         {{}, {}, {}, Text(5149)},
         {{Text(4760), QStringLiteral("EURO")},
          {Text(5468), QStringLiteral("-2")},
          {Text(5487), QStringLiteral("99999999999")},
          {Text(1597), QStringLiteral("12")},
          {Text(1656), QStringLiteral("1.25")}},
         {},
         {},
         0,
         0,
         QStringLiteral("BOITUNCOLOR:NNNO;TheCoeffWF:1.25000000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transfer::TransferArticle record;
        // A price set beforehand shows that the call overwrites it: the first case names no price
        // and still expects 0.
        record.unitPrice = 7;
        const QStringList extras = transfer::WriteVirtualRowLines(VirtualRow(c.flags, c.fields), record);
        EXPECT_EQ(record.unit, c.unit);
        EXPECT_EQ(record.currency, c.currency);
        EXPECT_EQ(record.unitPrice, c.price);
        EXPECT_EQ(record.quantity, c.forced) << "line 15, the forced selling price";
        EXPECT_EQ(extras.join(QLatin1Char(';')), c.extras);
    }
}

} // namespace

namespace {

// Parameter lines of a frame import on the calculation sheet: B3 doubles B12.
TEST(ImportedParameters, EachLineWritesItsCellAndLinesThatNameNoCellWriteNothing)
{
    sheet::Workbook book;
    sheet::Sheet& calc = book.sheet(1);
    // Cells are given as row, then column, both from 1, so (3, 2) is B3.
    calc.setFormula(3, 2, QStringLiteral("=B12*2"));
    const QString number = Text(640) + QStringLiteral("NUMBER:");
    const QString text = Text(640) + QStringLiteral("TEXT:");
    // Only the first two lines may write. The others fail in turn: no column letter, no row
    // number, a value that is no number, column 257 (one past IV), no prefix, and row 0.
    transfer::ApplyImportedParameters(book, {number + QStringLiteral("b12 = 3,5"), text + QStringLiteral("AA3= Oak "),
                                             number + QStringLiteral("12=7"), number + QStringLiteral("width=2"),
                                             number + QStringLiteral("C1=abc"), text + QStringLiteral("IW1=x"),
                                             QStringLiteral("C2=9"), number + QStringLiteral("D0=1")});
    EXPECT_EQ(calc.number(12, 2), 3.5);
    EXPECT_EQ(calc.number(3, 2), 7); // recalculated
    EXPECT_EQ(calc.text(3, 27), QStringLiteral("Oak"));
    // The last row and column are those of B12 and AA3, so no refused line has stretched the
    // sheet, as IW1 would have.
    EXPECT_EQ(calc.lastRow(), 12);
    EXPECT_EQ(calc.text(1, 3), QString());
    EXPECT_EQ(calc.text(2, 3), QString());
    EXPECT_EQ(calc.lastCol(), 27);
    // The single-line call takes the text without its prefix. AB is column 28.
    EXPECT_TRUE(transfer::ApplyImportedParameter(book, QStringLiteral("AB7=1.25"), true));
    EXPECT_EQ(calc.number(7, 28), 1.25);
    EXPECT_FALSE(transfer::ApplyImportedParameter(book, QStringLiteral("=1"), true));
}

} // namespace

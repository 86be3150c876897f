// The order file: its format file read, and the ordered rows of a sheet written
// as fixed-width text, delimited text or a workbook.
#include "estimate/nomenclature/OrderFile.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using nomview::OrderFileKind;

// Minute fields in the sheet: Description, Unit, Quantity, TotalSupply, TotalTime, Reference.
int ColumnOf(int field)
{
    // Stands in for the sheet's column layout: given a field number it returns the column holding
    // that field, or -1 for a field with no column here. Row() fills columns 4, 6, 7 and 9 only,
    // so Unit and TotalTime stay blank in these tests.
    switch (field) {
    case 2: return 4;
    case 3: return 5;
    case 4: return 6;
    case 10: return 7;
    case 15: return 8;
    case 19: return 9;
    default: return -1;
    }
}

// Each test goes through real files: Row() fills sheet 1, Format() saves and reads back a format
// file, Write() produces the order file and Written() returns its bytes. A later call in the same
// test replaces the file of the earlier one.
class OrderFile : public ::testing::Test {
protected:
    // A row: description, quantity, total supply, reference.
    void Row(int row, const QString& description, double quantity, double supply, const QString& reference = {})
    {
        // Supply is the total for the row, not a unit price; the writer has to divide it by the
        // quantity to fill a PricePerUnit field.
        sheet::Sheet& s = book.sheet(1);
        s.setText(row, 4, description);
        s.setNumber(row, 6, quantity);
        s.setNumber(row, 7, supply);
        s.setText(row, 9, reference);
    }
    // A format that can't be read is recorded as a failure and replaced by a default one.
    // ASSERT_TRUE can't be used here because it returns without a value, which a function with a
    // result doesn't allow.
    nomview::OrderFormat Format(const QByteArray& lines, QChar systemDecimal = QLatin1Char('.'))
    {
        testsupport::WriteFile(formatPath, lines);
        std::optional<nomview::OrderFormat> format = nomview::ReadOrderFormat(formatPath, systemDecimal);
        EXPECT_TRUE(format.has_value());
        return format.value_or(nomview::OrderFormat{});
    }
    // The rows are sheet row numbers and are written in the order given. This systemDecimal is
    // separate from the one given to Format(), so a test can make the two differ.
    nomview::OrderWriteResult Write(const nomview::OrderFormat& format, const std::vector<int>& rows,
                                    QChar systemDecimal = QLatin1Char('.'))
    {
        return nomview::WriteOrderFile(format, orderPath, book.sheet(1), rows, ColumnOf, systemDecimal);
    }
    QByteArray Written() const { return testsupport::ReadFile(orderPath); }

    sheet::Workbook book;
    const QString formatPath = testsupport::Home() + "format.txt";
    // Not const, unlike the format path: the workbook test switches it to an .xlsx name before
    // writing.
    QString orderPath = testsupport::Home() + "order.txt";
};

TEST_F(OrderFile, TextFilesFollowTheFormatFile)
{
    // The unit prices expected below come from these rows: 36 / 3 = 12, 25 / 12.5 = 2 and 4 / 2 =
    // 2. The spaces around the second description must be gone from the output, and the third row
    // tests an empty value.
    Row(1, "ab", 3, 36);
    Row(2, "  Câble  ", 12.5, 25, "rf-2");
    Row(3, "", 2, 4, "rf-3");
    struct Case {
        const char* name;
        QByteArray format;
        QByteArray written;
    };
    // Widths cut as well as pad. With Quantity;4, 12.500 becomes "12.5" and 3.000 becomes "3.00".
    // In the last case only Quantity and description survive, both 100 wide, so the empty
    // description of row 3 gives 95 + 100 = 195 spaces. CÂBLE counts as five characters there,
    // followed by 95 spaces.
    const Case cases[] = {
        {"only field lines: fixed, left-aligned, cut", "Description;5\r\nQuantity;8\r\n",
         "AB   3.000   \r\nCÂBLE12.500  \r\n     2.000   \r\n"},
        {"a separator after the word and no format: delimited, an empty first value leaves no separator",
         "SEPARATOR;\r\nDescription;20\r\nQuantity;8\r\nReference;6\r\n", "AB;3.000;\r\nCÂBLE;12.500;RF-2\r\n2.000;RF-3\r\n"},
        {"a separator line after the format line turns it back into delimited text",
         "FORMAT;FIXED\r\nseparator|\r\nReference;10\r\nPricePerUnit;10\r\n", "12.000\r\nRF-2|2.000\r\nRF-3|2.000\r\n"},
        {"a format naming XLS counts as delimited; without separator values join",
         "FORMAT;XLS\r\nReference;10\r\nQuantity;4\r\n", "3.00\r\nRF-212.5\r\nRF-32.00\r\n"},
        {"the decimal line's character replaces the point; the header line changes nothing",
         "HEADER;YES\r\nDECIMAL;,\r\nFORMAT;CSV\r\nSEPARATOR\t\r\nQuantity;10\r\nPricePerUnit;10\r\n",
         "3,000\t12,000\r\n12,500\t2,000\r\n2,000\t2,000\r\n"},
        {"unknown names, REM lines, lines without a name or a semicolon give no field; no width is 100",
         "REM Description;3\r\nrem\r\nColour;4\r\n;Unit;3\r\nUnit\r\n  Quantity ;\r\n  \r\ndescription; x\r\n",
         "3.000" + QByteArray(95, ' ') + "AB" + QByteArray(98, ' ') + "\r\n12.500" + QByteArray(94, ' ') + "CÂBLE" +
             QByteArray(95, ' ') + "\r\n2.000" + QByteArray(195, ' ') + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nomview::OrderFormat format = Format(c.format);
        const nomview::OrderWriteResult result = Write(format, {1, 2, 3});
        EXPECT_FALSE(result.failure.has_value());
        EXPECT_EQ(result.rowsWritten, 3);
        EXPECT_EQ(Written(), c.written);
    }
}

TEST_F(OrderFile, FormatSettingsAndFieldLimit)
{
    // Without a DECIMAL line the system's character is taken over, and without FORMAT or SEPARATOR
    // lines the kind is fixed-width text.
    nomview::OrderFormat format = Format("Description;3\r\n", QLatin1Char(','));
    EXPECT_EQ(format.kind, OrderFileKind::Fixed);
    EXPECT_EQ(format.decimal, QLatin1Char(','));
    EXPECT_FALSE(format.header);

    // Setting names are recognised in either case and with spaces around their values. The format
    // line asks for a workbook first, so the kind checked next shows that the lines are applied in
    // file order.
    format = Format("format; excel \r\nheader;yes\r\ndecimal;x\r\nSEPARATOR \r\n");
    EXPECT_EQ(format.kind, OrderFileKind::Csv) << "a later separator line wins";
    EXPECT_TRUE(format.separator.isNull()) << "a blank separator counts as none";
    EXPECT_EQ(format.decimal, QLatin1Char('X')) << "read upper-cased";
    EXPECT_TRUE(format.header);

    QByteArray many;
    for (int i = 0; i < 120; ++i)
        many += "Unit;1\r\n";
    // Field lines beyond the limit are dropped and the format is still accepted. The check needs
    // MaxOrderFields to be no greater than the 120 lines written here.
    EXPECT_EQ(int(Format(many).fields.size()), nomview::MaxOrderFields);

    // A missing file gives no format at all, which the caller can tell apart from an empty format
    // with default settings.
    EXPECT_FALSE(nomview::ReadOrderFormat(testsupport::Home() + "missing.txt", QLatin1Char('.')).has_value());
}

// A price per unit over no quantity stops the writing; the rows before it stay in the file.
TEST_F(OrderFile, ZeroQuantityUnderAPricePerUnitStopsTheWriting)
{
    // Unit prices: 10 / 2 = 5 for the first row, 10 / 0 for the second. The third could be
    // written, so its absence from the file shows that the loop ends at the failure instead of
    // skipping the row.
    Row(1, "first", 2, 10);
    Row(2, "second", 0, 10);
    Row(3, "third", 1, 1);
    const nomview::OrderWriteResult result = Write(Format("Description;10\r\nPricePerUnit;8\r\n"), {1, 2, 3});
    ASSERT_TRUE(result.failure.has_value());
    EXPECT_EQ(result.failure->number, 11);
    EXPECT_EQ(result.rowsWritten, 1);
    // FIRST is padded to 10 and 5.000 to 8. The failing row leaves nothing behind, not even the
    // description that comes before its price.
    EXPECT_EQ(Written(), "FIRST     5.000   \r\n");

    // No row ordered: the text file is still made, empty.
    EXPECT_EQ(Write(Format("Description;10\r\n"), {}).rowsWritten, 0);
    // The same path held the FIRST line a moment ago, so an empty result also shows that the old
    // content was replaced.
    EXPECT_EQ(Written(), "");
}

// A workbook: the field names upper-cased on a first row when asked, texts cut, the
// quantity as the text of its number in the system's notation, prices as numbers.
TEST_F(OrderFile, WorkbookWithHeaderRow)
{
    orderPath = testsupport::Home() + "order.xlsx";
    // The path already holds a file that isn't a workbook; writing must replace it rather than try
    // to open or extend it.
    testsupport::WriteFile(orderPath, "an older order");
    Row(1, "Disjoncteur", 12.5, 25, "ref-1");
    Row(2, "Gaine", 3, 4.5);
    const nomview::OrderFormat format =
        Format("FORMAT;EXCEL\r\nHEADER;YES\r\nDescription;4\r\nQuantity;2\r\nPricePerUnit;3\r\nReference;10\r\n");
    // The format was read with a point as decimal character and the writing gets a comma. The
    // "12,5" expected below therefore shows that a workbook's quantity follows the character
    // passed to the writer, not the format's.
    const nomview::OrderWriteResult result = Write(format, {1, 2}, QLatin1Char(','));
    EXPECT_FALSE(result.failure.has_value());
    EXPECT_EQ(result.rowsWritten, 2);

    // Read into a fresh workbook, so the checks see what was saved and not what was in memory.
    sheet::Workbook read;
    read.read(orderPath);
    const sheet::Sheet& s = read.sheet(1);
    EXPECT_EQ(s.text(1, 1), "DESCRIPTION");
    EXPECT_EQ(s.text(1, 4), "REFERENCE");
    // Four fields give four columns; nothing may be written past the last one.
    EXPECT_EQ(s.text(1, 5), "");
    EXPECT_EQ(s.text(2, 1), "DISJ");
    EXPECT_TRUE(s.value(2, 2).isText());
    // The width of 2 doesn't cut the quantity, whereas Description;4 did cut Disjoncteur to DISJ.
    // Nor are decimals padded: the next row gives "3", where a text file would have 3.000.
    EXPECT_EQ(s.text(2, 2), "12,5");
    EXPECT_EQ(s.number(2, 3), 2);
    EXPECT_EQ(s.text(2, 4), "REF-1");
    EXPECT_EQ(s.text(3, 2), "3");
    // 4.5 / 3 = 1.5, stored as a number and not cut to the field's width.
    EXPECT_EQ(s.number(3, 3), 1.5);
    EXPECT_EQ(s.lastRow(), 3);
}

} // namespace

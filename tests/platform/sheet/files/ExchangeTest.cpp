/*
 * Exchanges workbooks with files and checks what survives: the .vts format and its older layout,
 * .xlsx flags, CSV text, and .xls files converted by an outside program. The tests build a
 * workbook, write it below testsupport::Home(), then read it into another workbook or compare the
 * bytes on disk. AsFirstVersion turns a file just written into the older layout, so no stored
 * sample is needed. The .xls converter is set through a free function, not through a workbook, so
 * the test that changes it goes through a missing, a working and a failing converter in turn and
 * resets it last.
 */
#include "../SheetTestSupport.h"

#include "platform/sheet/Evaluator.h"
#include "platform/sheet/files/Files.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileDevice>

#include <iterator>
#include <utility>

using namespace sheet;

namespace {

Value Num(double n)
{
    return Value::number(n);
}

// The same file as the format's first version wrote it: one sheet named "Sheet1", no flags
// after the formats, no sheet counts after the names.
QByteArray AsFirstVersion(const QByteArray& file, int formatCount)
{
    // The first six bytes are the tag and the version; qUncompress wants what follows, a 4-byte
    // big-endian size and then the zlib stream.
    QByteArray body = qUncompress(file.mid(6));
    // Twenty bytes: a count of 1, the length 12 in bytes, then the six UTF-16 big-endian
    // characters of Sheet1. The size is passed because the bytes hold zeros, and the last
    // character is written \x31 because \01 would be read as a single octal escape.
    const QByteArray name = QByteArray("\0\0\0\x01\0\0\0\x0c\0S\0h\0e\0e\0t\0\x31", 20);
    const qsizetype at = body.indexOf(name);
    // Also catches a name that was not found, where indexOf gives -1. The flags, one byte for each
    // format, sit directly before the count and the name, so they start at - formatCount.
    EXPECT_GT(at, formatCount);
    body.remove(at - formatCount, formatCount);
    // The body ends with the row and column counts of its only sheet, two 4-byte numbers.
    body.chop(8);
    return QByteArray("ZVTS\x00\x01", 6) + qCompress(body, 6);
}

} // namespace

TEST(ExchangeTest, VtsKeepsRowAndColumnCountsAndFontOutlineAndShadow)
{
    Workbook wb;
    Sheet& s = wb.sheet(1);
    s.setNumber(1, 1, 1);
    s.setRowCount(40);
    s.setColCount(9);
    // Each flag sits on a cell of its own, so a reader that swaps outline and shadow, or sets them
    // together, fails one of the checks below.
    s.modifyFormat(Range::cell(1, 1), [](CellFormat& f) { f.font.outline = true; });
    s.modifyFormat(Range::cell(1, 2), [](CellFormat& f) { f.font.shadow = true; });
    s.modifyFormat(Range::cell(1, 3), [](CellFormat& f) { f.font.bold = true; });
    const QString path = testsupport::Home() + QStringLiteral("counts.vts");
    wb.write(path);
    Workbook back;
    back.read(path);
    EXPECT_EQ(back.sheet(1).rowCount(), 40);
    EXPECT_EQ(back.sheet(1).colCount(), 9);
    const Font a = back.sheet(1).format(1, 1).font, b = back.sheet(1).format(1, 2).font,
               c = back.sheet(1).format(1, 3).font;
    EXPECT_TRUE(a.outline && !a.shadow);
    EXPECT_TRUE(b.shadow && !b.outline);
    EXPECT_TRUE(c.bold && !c.outline && !c.shadow);

    Workbook copy;
    copy.copyFrom(wb);
    EXPECT_EQ(copy.sheet(1).rowCount(), 40);

    // .xlsx keeps both flags too
    const QString xlsx = testsupport::Home() + QStringLiteral("flags.xlsx");
    wb.write(xlsx, FileFormat::Xlsx);
    Workbook fromXlsx;
    fromXlsx.read(xlsx);
    EXPECT_TRUE(fromXlsx.sheet(1).format(1, 1).font.outline);
    EXPECT_TRUE(fromXlsx.sheet(1).format(1, 2).font.shadow);
    EXPECT_FALSE(fromXlsx.sheet(1).format(1, 3).font.outline);
}

TEST(ExchangeTest, FirstVersionVtsFilesReadWithTheFullSheet)
{
    Workbook wb;
    wb.sheet(1).setNumber(3, 2, 7);
    wb.sheet(1).setRowCount(10);
    const QString path = testsupport::Home() + QStringLiteral("old.vts");
    wb.write(path);
    testsupport::WriteFile(path, AsFirstVersion(testsupport::ReadFile(path), int(wb.formats().size())));
    Workbook back;
    // Neither the 5 set here nor the 10 set in the writing workbook may survive: the older layout
    // holds no counts, so reading must put the limits back.
    back.sheet(1).setRowCount(5);
    back.read(path);
    EXPECT_TRUE(SameValue(back.sheet(1).value(3, 2), Num(7)));
    EXPECT_EQ(back.sheet(1).rowCount(), MaxRows);
    EXPECT_EQ(back.sheet(1).colCount(), MaxCols);
}

TEST(ExchangeTest, CsvWrittenAsShownOrRawWithTheProgramsSeparators)
{
    Workbook wb;
    // With a decimal comma the fields are split by a semicolon, so the text a;b has to be quoted
    // in both cases.
    wb.setDecimalSeparator(QLatin1Char(','));
    Sheet& s = wb.sheet(1);
    s.setNumber(1, 1, 1.5);
    s.setNumberFormat(Range::cell(1, 1), QStringLiteral("0.00"));
    s.setText(1, 2, QStringLiteral("a;b"));
    // Column 3 of this row and the whole of row 3 stay empty; with four columns in use an empty
    // row is still written as three separators.
    s.setText(1, 4, QStringLiteral("dit \"oui\""));
    s.setText(2, 1, QStringLiteral("0123"));
    s.setFormula(2, 2, QStringLiteral("A1*2"));
    s.setText(2, 3, QStringLiteral("deux\nlignes"));
    s.setValue(4, 1, Value::boolean(true));
    const QString path = testsupport::Home() + QStringLiteral("out.csv");

    struct Case {
        bool asShown;
        const char* expected;
    } cases[] = {
        {true, "1,50;\"a;b\";;\"dit \"\"oui\"\"\"\r\n0123;3;\"deux\nlignes\";\r\n;;;\r\n%1;;;\r\n"},
        {false, "1,5;\"a;b\";;\"dit \"\"oui\"\"\"\r\n\"0123\";3;\"deux\nlignes\";\r\n;;;\r\n%1;;;\r\n"},
    };
    // booleans are written in the program's language
    const QString yes = Evaluator::ToText(Value::boolean(true), wb.formatSettings());
    for (const Case& c : cases) {
        CsvOptions options;
        options.asShown = c.asShown;
        WriteCsv(wb, path, options);
        // arg puts the local word for true in place of %1; the three bytes in front are the UTF-8
        // byte order mark.
        EXPECT_EQ(testsupport::ReadFile(path), "\xEF\xBB\xBF" + QString::fromUtf8(c.expected).arg(yes).toUtf8())
            << c.asShown;
        Workbook back;
        back.setDecimalSeparator(QLatin1Char(','));
        back.read(path);
        // as shown, a text that looks like a number reads back as one
        EXPECT_TRUE(SameValue(back.sheet(1).value(2, 1), c.asShown ? Num(123) : Value::text(QStringLiteral("0123"))));
        EXPECT_TRUE(SameValue(back.sheet(1).value(1, 2), Value::text(QStringLiteral("a;b"))));
        EXPECT_TRUE(SameValue(back.sheet(1).value(2, 3), Value::text(QStringLiteral("deux\nlignes"))));
        EXPECT_TRUE(SameValue(back.sheet(1).value(2, 2), Num(3)));
        EXPECT_TRUE(SameValue(back.sheet(1).value(4, 1), Value::boolean(true))) << c.asShown;
    }

    // the workbook's own command writes the current sheet as shown, with "," for a "." decimal
    wb.setDecimalSeparator(QLatin1Char('.'));
    // Now the separator is a comma, so a;b needs no quotes, while 1.5 still shows as 1.50.
    wb.write(path, FileFormat::Csv);
    EXPECT_TRUE(testsupport::ReadFile(path).startsWith("\xEF\xBB\xBF"
                                                       "1.50,a;b,,"));
    EXPECT_EQ(wb.fileName(), path);

    Workbook empty;
    empty.write(path, FileFormat::Csv);
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(ErrorOf([&] { wb.write(testsupport::Home() + QStringLiteral("none/out.csv"), FileFormat::Csv); }),
              ErrFileUnwritable);
}

TEST(ExchangeTest, CsvRawNumbersKeepFifteenDigitsOverFilesOfManyBuffers)
{
    // Fifteen significant digits are kept, and exponents have a sign and at least two digits:
    // 12345.678901234567 becomes 12345.6789012346 and 1e-5 becomes 1E-05. Negative zero is written
    // without its sign.
    const std::pair<double, const char*> numbers[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.333333333333333"},
        {12345.678901234567, "12345.6789012346"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {1e-5, "1E-05"},
        {-1.5e20, "-1.5E+20"},
        {1e100, "1E+100"},
        {5e-324, "4.94065645841247E-324"},
        {1.7976931348623157e308, "1.79769313486232E+308"},
    };
    // some megabytes: the file is written a buffer at a time, its lines made a block of rows at a time
    constexpr int rows = 30000;                        // blocks enough for each thread to make several
    const int numberCol = int(std::size(numbers)) + 1; // each row's own number, last
    struct Case {
        char decimal;
        char separator;
    } cases[] = {{'.', ','}, {',', ';'}, {',', ','}};
    const QString path = testsupport::Home() + QStringLiteral("numbers.csv");
    for (const Case& c : cases) {
        Workbook wb;
        wb.setDecimalSeparator(QLatin1Char(c.decimal));
        QByteArray line;
        for (size_t i = 0; i < std::size(numbers); ++i) {
            for (int r = 1; r <= rows; ++r)
                wb.sheet(1).setNumber(r, int(i) + 1, numbers[i].first);
            QByteArray field = QByteArray(numbers[i].second).replace('.', c.decimal);
            if (field.contains(c.separator)) // a decimal comma among commas is quoted
                field = '"' + field + '"';
            line += (i ? QByteArray(1, c.separator) : QByteArray()) + field;
        }
        QByteArray expected = "\xEF\xBB\xBF";
        for (int r = 1; r <= rows; ++r) {
            wb.sheet(1).setNumber(r, numberCol, r);
            expected += line + c.separator + QByteArray::number(r) + "\r\n";
        }
        CsvOptions options;
        options.asShown = false;
        options.separator = QLatin1Char(c.separator);
        WriteCsv(wb, path, options);
        const QByteArray written = testsupport::ReadFile(path);
        ASSERT_EQ(written.size(), expected.size()) << c.decimal << c.separator;
        EXPECT_EQ(written, expected) << c.decimal << c.separator;
        // a formula's text of the same numbers is the same
        EXPECT_EQ(NumberToText(numbers[5].first, wb.formatSettings()),
                  QString::fromLatin1(numbers[5].second).replace(QLatin1Char('.'), QLatin1Char(c.decimal)));
    }
}

TEST(ExchangeTest, XlsFilesAreConvertedByTheOfficeProgramOrRefusedClearly)
{
    const QString home = testsupport::Home();
    // The space, the semicolon and the command substitution in the name would each matter to a
    // shell; passed as one plain argument they are just a name.
    const QString xls = home + QStringLiteral("devis ; $(touch pwned).xls");
    testsupport::WriteFile(xls, QByteArray("not really an xls"));

    // the argument list, one argument each, never a shell string
    EXPECT_EQ(XlsConversionArguments(xls, QStringLiteral("/tmp/out"), QStringLiteral("/tmp/profile")),
              QStringList({QStringLiteral("-env:UserInstallation=file:///tmp/profile"), QStringLiteral("--headless"),
                           QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"),
                           QStringLiteral("/tmp/out"), xls}));

    // no converter: a clear error, the workbook unchanged
    Workbook wb;
    wb.sheet(1).setNumber(1, 1, 99);
    SetXlsConverterProgram(home + QStringLiteral("missing/soffice"));
    EXPECT_EQ(ErrorOf([&] { wb.read(xls); }), ErrNoConverter);
    EXPECT_TRUE(SameValue(wb.sheet(1).value(1, 1), Num(99)));

    // a converter that writes the .xlsx where it is asked: the workbook is read from it
    Workbook source;
    // B2 is filled and A1 left empty, so a read that replaces the workbook shows 42 and loses the
    // 99.
    source.sheet(1).setNumber(2, 2, 42);
    const QString prepared = home + QStringLiteral("prepared.xlsx");
    source.write(prepared, FileFormat::Xlsx);
    const QString script = home + QStringLiteral("fake-soffice");
    // The script relies on the order of the arguments checked above: $6 is the folder for the
    // result and $7 the .xls file. It names the copy after the source with the extension .xlsx,
    // which is where the reader looks.
    testsupport::WriteFile(
        script,
        QStringLiteral("#!/bin/sh\nname=$(basename \"$7\" .xls)\ncp '%1' \"$6/$name.xlsx\"\n").arg(prepared).toUtf8());
    QFile(script).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetXlsConverterProgram(script);
    wb.read(xls);
    EXPECT_TRUE(SameValue(wb.sheet(1).value(2, 2), Num(42)));
    EXPECT_TRUE(wb.sheet(1).value(1, 1).isEmpty());
    // The workbook keeps the name of the .xls file, not that of the converted copy.
    EXPECT_EQ(wb.fileName(), xls);
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("pwned")));

    // a converter that fails: the file is unreadable, the workbook unchanged
    testsupport::WriteFile(script, QByteArray("#!/bin/sh\necho cannot >&2\nexit 1\n"));
    // The program started but failed, which the error number tells apart from a missing one.
    EXPECT_EQ(ErrorOf([&] { wb.read(xls); }), ErrFileUnreadable);
    EXPECT_TRUE(SameValue(wb.sheet(1).value(2, 2), Num(42)));

    // an .xls that holds a workbook of the newer format reads without any converter
    const QString packaged = home + QStringLiteral("form.xls");
    source.write(packaged, FileFormat::Xlsx);
    // With no converter to start, the read can only succeed by recognising the content behind the
    // .xls name.
    SetXlsConverterProgram(home + QStringLiteral("missing/soffice"));
    Workbook form;
    form.read(packaged);
    EXPECT_TRUE(SameValue(form.sheet(1).value(2, 2), Num(42)));
    // The setting belongs to no workbook and would otherwise carry over to later tests.
    SetXlsConverterProgram(QString());
}

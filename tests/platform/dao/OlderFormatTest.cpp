// Files of the older engine's format read into files of ours: every table,
// field, value and index against what the reader's own export tool gives.
#include "platform/dao/OlderFormat.h"
#include "platform/dao/Dao.h"

#include "DaoTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>

namespace {

using daotest::Number;
using daotest::PathOf;
using testsupport::Files;
using testsupport::ReadFile;
using testsupport::WriteFile;

// What the export tool writes for a null; no value of the files holds it.
const QString kNull = QStringLiteral("\x1f");

QString Fixture(const QString& name)
{
    return QStringLiteral(ZERADERU_TEST_DATA "/jet/") + name;
}

// A copy of a fixture in the test's home.
QString CopyOf(const QString& fixture, const QString& name)
{
    const QString path = PathOf(name);
    WriteFile(path, ReadFile(Fixture(fixture)));
    return path;
}

bool HasExportTool()
{
    return !QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty();
}

QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // The tools read their arguments in the locale's character set: a table's name
    // with an accent, given in UTF-8, fails under a locale that is not UTF-8.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The rows of the export tool's CSV: fields quoted with doubled quotes.
QList<QStringList> ParseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field, field.clear();
        } else if (c == u'\n') {
            row << field, field.clear();
            rows << row, row.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

QList<QStringList> Export(const QString& file, const QString& table)
{
    return ParseCsv(
        RunTool(QStringLiteral("mdb-export"),
                {QStringLiteral("-H"), QStringLiteral("-0"), kNull, QStringLiteral("-b"), QStringLiteral("hex"),
                 QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"), file, table}));
}

// True when our value is the one the export tool wrote.
bool SameValue(const QVariant& ours, const QString& theirs, dao::DataType type)
{
    if (theirs == kNull)
        return !ours.isValid();
    if (!ours.isValid())
        return false;
    switch (type) {
    case dao::dbBoolean: return (ours.toInt() != 0) == (theirs == u"1");
    case dao::dbDate:
        // The tool writes no date before 1900 nor after 4637; those are checked on their own.
        return theirs.startsWith(u"1900-01-00") ||
               ours.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) == theirs;
    case dao::dbLongBinary: return ours.toByteArray().toHex().toUpper() == theirs.toLatin1().toUpper();
    case dao::dbText:
    case dao::dbMemo: return ours.toString() == theirs;
    default: {
        const double a = ours.toDouble();
        const double b = theirs.toDouble();
        return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
    }
    }
}

struct FileCase {
    const char* what;
    const char* fixture;
    int tables;
    // Each occurrence of a text's stored bytes in the fixture replaced by others of the same length, if any.
    QByteArrayView from = {};
    QByteArrayView to = {};
};

void Replace(QByteArray& bytes, QByteArrayView from, QByteArrayView to)
{
    ASSERT_EQ(from.size(), to.size());
    ASSERT_GT(bytes.count(from), 0);
    bytes.replace(from, to);
}

class OlderFormatFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(OlderFormatFiles, EveryTableRowAndValueAsTheExportToolGivesIt)
{
    if (!HasExportTool())
        GTEST_SKIP() << "mdb-export is not installed";
    QByteArray before = ReadFile(Fixture(QString::fromLatin1(GetParam().fixture)));
    if (!GetParam().from.isEmpty())
        Replace(before, GetParam().from, GetParam().to);
    const QString source = PathOf(QStringLiteral("source.mdb"));
    WriteFile(source, before);
    const QString converted = PathOf(QStringLiteral("converted.db"));
    dao::ReadOlderFormatFile(source, converted);
    EXPECT_EQ(ReadFile(source), before);

    const QStringList names =
        RunTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), source}).split(u'\n', Qt::SkipEmptyParts);
    dao::Database db = dao::DBEngine::OpenDatabase(converted);
    ASSERT_EQ(db.TableDefs().Count(), GetParam().tables);
    ASSERT_EQ(names.size(), GetParam().tables);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QList<QStringList> expected = Export(source, name);
        dao::Recordset rs = db.OpenRecordset(name, dao::dbOpenTable);
        ASSERT_EQ(rs.RecordCount(), expected.size());
        for (const QStringList& row : expected) {
            ASSERT_FALSE(rs.EOF_());
            ASSERT_EQ(rs.Fields().Count(), row.size());
            for (int i = 0; i < row.size(); ++i) {
                const dao::Field field = rs.Fields(i);
                EXPECT_TRUE(SameValue(field.Value(), row[i], field.Type()))
                    << field.Name().toStdString() << ": " << field.Value().toString().left(80).toStdString() << " / "
                    << row[i].left(80).toStdString();
            }
            rs.MoveNext();
        }
    }
    db.Close();
}

INSTANTIATE_TEST_SUITE_P(Files, OlderFormatFiles,
                         ::testing::Values(FileCase{"FirstVariant", "nwind.mdb", 9},
                                           FileCase{"Dates", "DateTestDatabase.mdb", 1},
                                           FileCase{"LaterVariant", "ASampleDatabase.accdb", 1},
                                           // Characters of the code page of the first variant's texts: those of
                                           // Latin-1, then those it places elsewhere or leaves undefined (0x81).
                                           FileCase{"FirstVariantCharacters", "nwind.mdb", 9, "Alfreds Futterkiste",
                                                    "\xC0lfreds \xA0\xE9\xFF\x80\x81\x92\x9F"
                                                    "iste"},
                                           // A later variant's compressed text: a byte a character of the first 256.
                                           FileCase{"CompressedTextCharacters", "ASampleDatabase.accdb", 1,
                                                    "GEO Rocket",
                                                    "G\xC9O R\xA0\xE9\xFF"
                                                    "et"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(OlderFormat, FieldsPropertiesAndIndexesComeAcross)
{
    const QString source = CopyOf(QStringLiteral("nwind.mdb"), QStringLiteral("nwind.mdb"));
    const QString converted = PathOf(QStringLiteral("nwind.db"));
    dao::ReadOlderFormatFile(source, converted);
    // Left in the journal mode it is opened in, WAL (bytes 18 and 19 of the header): its
    // open does not switch it through a synced journal.
    EXPECT_EQ(ReadFile(converted).mid(18, 2), QByteArray("\x02\x02"));
    dao::Database db = dao::DBEngine::OpenDatabase(converted);

    const dao::TableDef products = db.TableDefs()[QStringLiteral("Products")];
    const dao::Field name = products.Fields()[QStringLiteral("ProductName")];
    EXPECT_EQ(name.Type(), dao::dbText);
    EXPECT_EQ(name.Size(), 40);
    EXPECT_TRUE(name.Required());
    EXPECT_FALSE(name.AllowZeroLength());
    EXPECT_EQ(products.Fields()[QStringLiteral("UnitPrice")].Type(), dao::dbCurrency);
    EXPECT_EQ(products.Fields()[QStringLiteral("UnitPrice")].DefaultValue().toDouble(), 0.0);
    EXPECT_EQ(products.Fields()[QStringLiteral("UnitsInStock")].Type(), dao::dbInteger);
    EXPECT_EQ(products.Fields()[QStringLiteral("Discontinued")].Type(), dao::dbBoolean);
    EXPECT_EQ(products.Fields()[QStringLiteral("Discontinued")].DefaultValue().toInt(), 0);
    EXPECT_FALSE(products.Fields()[QStringLiteral("SupplierID")].Required());

    const dao::Index primary = products.Indexes()[QStringLiteral("PrimaryKey")];
    EXPECT_TRUE(primary.Primary());
    EXPECT_TRUE(primary.Unique());
    ASSERT_EQ(primary.Fields().Count(), 1);
    EXPECT_EQ(primary.Fields()[0].Name(), QStringLiteral("ProductID"));
    EXPECT_FALSE(products.Indexes()[QStringLiteral("ProductName")].Unique());
    // The relations' own indexes stay out.
    EXPECT_EQ(Number([&] { products.Indexes()[QStringLiteral("CategoriesProducts")]; }), 3265);

    const dao::Index pair = db.TableDefs()[QStringLiteral("Order Details")].Indexes()[QStringLiteral("PrimaryKey")];
    ASSERT_EQ(pair.Fields().Count(), 2);
    EXPECT_EQ(pair.Fields()[1].Name(), QStringLiteral("ProductID"));
    EXPECT_TRUE(db.TableDefs()[QStringLiteral("Categories")].Indexes()[QStringLiteral("CategoryName")].Unique());
    EXPECT_EQ(db.TableDefs()[QStringLiteral("Categories")].Fields()[QStringLiteral("Picture")].Type(),
              dao::dbLongBinary);
    EXPECT_EQ(db.TableDefs()[QStringLiteral("Employees")].Fields()[QStringLiteral("Notes")].Type(), dao::dbMemo);

    // The table whose name has an accent, its index kept: a seek finds an order.
    dao::Recordset sales = db.OpenRecordset(QStringLiteral("Umsätze"), dao::dbOpenTable);
    EXPECT_EQ(sales.RecordCount(), 830);
    sales.setIndex(QStringLiteral("PrimaryKey"));
    sales.Seek(u"=", {10250});
    ASSERT_FALSE(sales.NoMatch());
    EXPECT_EQ(sales(u"CustomerID").Value().toString(), QStringLiteral("HANAR"));
    // The rules hold in the new file as in any other.
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Products"), dao::dbOpenTable);
    rs.AddNew();
    rs(u"ProductID").setValue(1000);
    EXPECT_EQ(Number([&] { rs.Update(); }), 3314);
    rs.CancelUpdate();
    db.Close();
}

TEST(OlderFormat, DatesOutsideTheExportToolsRangeAndLongTexts)
{
    const QString source = CopyOf(QStringLiteral("DateTestDatabase.mdb"), QStringLiteral("dates.mdb"));
    const QString converted = PathOf(QStringLiteral("dates.db"));
    dao::ReadOlderFormatFile(source, converted);
    dao::Database db = dao::DBEngine::OpenDatabase(converted);
    const dao::TableDef table = db.TableDefs()[QStringLiteral("DateTest")];
    EXPECT_EQ(table.Fields()[QStringLiteral("ShortTextCol")].Size(), 255);
    EXPECT_TRUE(table.Fields()[QStringLiteral("ShortTextCol")].AllowZeroLength());
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT DateTimeCol, LongTextCol FROM DateTest ORDER BY IDCol"));
    QStringList dates;
    for (; !rs.EOF_(); rs.MoveNext())
        dates << rs(0).Value().toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(dates[1].left(4), QStringLiteral("9999"));
    EXPECT_LT(dates[2], QStringLiteral("1900"));
    EXPECT_LT(dates[3], QStringLiteral("1000"));
    db.Close();
}

// A file that cannot be read is refused with its reason, and nothing is written.
struct DamageCase {
    const char* what;
    const char* fixture;
    int expected;
    std::function<void(QByteArray&)> damage;
};

class OlderFormatRefusals : public ::testing::TestWithParam<DamageCase> {};

TEST_P(OlderFormatRefusals, RefusedWithItsReasonAndNothingWritten)
{
    QByteArray bytes = ReadFile(Fixture(QString::fromLatin1(GetParam().fixture)));
    GetParam().damage(bytes);
    const QString folder = PathOf(QStringLiteral("bases"));
    const QString source = folder + QStringLiteral("/damaged.mdb");
    WriteFile(source, bytes);
    const QStringList before = Files(folder);

    EXPECT_EQ(Number([&] { dao::ReadOlderFormatFile(source, folder + QStringLiteral("/out.db")); }),
              GetParam().expected);
    EXPECT_EQ(Number([&] { dao::ConvertOlderFormatFile(source, folder + QStringLiteral("/kept.mdb")); }),
              GetParam().expected);
    EXPECT_EQ(Files(folder), before);
    EXPECT_EQ(ReadFile(source), bytes);
}

constexpr int kPage3 = 2048;
constexpr int kPage4 = 4096;

INSTANTIATE_TEST_SUITE_P(
    Files, OlderFormatRefusals,
    ::testing::Values(
        // A page of rows of the orders (whose definition is page 449): the walk passes it over.
        DamageCase{"PageOverwritten", "nwind.mdb", 3049,
                   [](QByteArray& b) {
                       constexpr char kDataPage = 1;
                       constexpr quint32 kOrders = 449;
                       qsizetype page = 1;
                       while (b[page * kPage3] != kDataPage ||
                              qFromLittleEndian<quint32>(b.constData() + page * kPage3 + 4) != kOrders)
                           ++page;
                       b.replace(page * kPage3, kPage3, QByteArray(kPage3, '\xA5'));
                   }},
        DamageCase{"Truncated", "nwind.mdb", 3049, [](QByteArray& b) { b.truncate(b.size() / 2); }},
        DamageCase{"CatalogOverwritten", "DateTestDatabase.mdb", 3049,
                   [](QByteArray& b) { b.replace(2 * kPage4, kPage4, QByteArray(kPage4, '\0')); }},
        // A date of a row (-728, found once in the file) far out of a date field's range.
        DamageCase{"ValueBreakingItsFieldsRules", "DateTestDatabase.mdb", 3349,
                   [](QByteArray& b) {
                       const auto bytes = [](double value) {
                           value = qToLittleEndian(value);
                           return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
                       };
                       const qsizetype at = b.indexOf(bytes(-728));
                       ASSERT_GT(at, 0);
                       b.replace(at, sizeof(double), bytes(1e10));
                   }},
        DamageCase{"NewerVersion", "ASampleDatabase.accdb", 3343, [](QByteArray& b) { b[0x14] = 0x07; }},
        // A newer variant whose pages do not read: enciphered by a password.
        DamageCase{"EncipheredCatalog", "ASampleDatabase.accdb", 3031,
                   [](QByteArray& b) { b.replace(2 * kPage4, kPage4, QByteArray(kPage4, '\x5A')); }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(OlderFormat, OnlyTheEnginesSignatureCounts)
{
    EXPECT_TRUE(dao::IsOlderFormatFile(Fixture(QStringLiteral("nwind.mdb"))));
    EXPECT_TRUE(dao::IsOlderFormatFile(Fixture(QStringLiteral("ASampleDatabase.accdb"))));
    const QString ours = PathOf(QStringLiteral("ours.db"));
    daotest::NewDatabase(QStringLiteral("ours.db")).Close();
    EXPECT_FALSE(dao::IsOlderFormatFile(ours));
    const QString text = PathOf(QStringLiteral("text.mdb"));
    WriteFile(text, "\0\1\0\0Standard Jet DX\0\0\0\0\0");
    EXPECT_FALSE(dao::IsOlderFormatFile(text));
}

TEST(OlderFormat, OpeningConvertsOnceKeepingTheOriginal)
{
    const QString path = CopyOf(QStringLiteral("nwind.mdb"), QStringLiteral("base/nwind.mdb"));
    const QString kept = PathOf(QStringLiteral("base/kept.mdb"));
    const QByteArray original = ReadFile(path);
    int conversions = 0;
    const auto before = dao::SetOlderFormatConversion([&](const QString& file) {
        ++conversions;
        dao::ConvertOlderFormatFile(file, kept);
    });
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    EXPECT_EQ(db.OpenRecordset(QStringLiteral("Orders")).RecordCount(), 830);
    db.Close();
    dao::DBEngine::OpenDatabase(path).Close();
    EXPECT_EQ(conversions, 1);
    EXPECT_EQ(ReadFile(kept), original);
    EXPECT_EQ(Files(PathOf(QStringLiteral("base"))),
              (QStringList{QStringLiteral("kept.mdb"), QStringLiteral("nwind.mdb")}));

    // Without a conversion, such a file is refused as a format not ours.
    dao::SetOlderFormatConversion({});
    const QString other = CopyOf(QStringLiteral("nwind.mdb"), QStringLiteral("other.mdb"));
    EXPECT_EQ(Number([&] { dao::DBEngine::OpenDatabase(other); }), 3343);
    dao::SetOlderFormatConversion(before);
}

} // namespace

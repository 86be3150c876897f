// The text order (case-blind, accent-blind) and the wildcard matcher, alone
// and as the database uses them.
#include "DaoTestSupport.h"

#include "platform/dao/Collation.h"
#include "platform/dao/JetLike.h"
#include "platform/dao/SortedRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using namespace daotest;

TEST(DaoText, CompareTextIgnoresCaseAndAccents)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    };
    const Case cases[] = {
        {u"abc", u"ABC", 0}, {u"Élan", u"elan", 0},   {u"ÇA", u"ca", 0},   {u"Œuvre", u"œUVRE", 0},
        {u"a", u"b", -1},    {u"abc", u"abcd", -1},   {u"a b", u"ab", -1}, {u"9", u"a", -1},
        {u"-", u"0", -1},    {u"zèbre", u"ZEBU", -1}, {u"ß", u"ss", 1},    {u"", u"", 0},
        {u"", u"a", -1},     {u"é", u"f", -1},
    };
    for (const Case& c : cases) {
        const int result = dao::CompareText(QStringView(c.a), QStringView(c.b));
        EXPECT_EQ((result > 0) - (result < 0), c.sign)
            << QString::fromUtf16(c.a).toStdString() << " vs " << QString::fromUtf16(c.b).toStdString();
        const int reverse = dao::CompareText(QStringView(c.b), QStringView(c.a));
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

TEST(DaoText, CompareUtf8AfterASharedStartAsFromTheFirstByte)
{
    // Bytes as the database hands them to the collation; shared starts of
    // every length, ending inside a character or after invalid bytes.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"0001000200030000", "0001000200030001", -1},
        {"ABCDEFGHIJKLMNOP", "abcdefghijklmnop", 0},
        {"abcdefghé", "abcdefghÉ", 0},         // é and É share their first byte
        {"abcdefgÉclair", "abcdefgeclair", 0}, // É and e
        {"xxxxxxxéz", "xxxxxxxéa", 1},
        {"abc\xC3Z", "abcé", 1},        // an invalid byte weighs more than a letter
        {"abcdefg\xC3", "abcdefgé", 1}, // cut short at the end
        {"abcdefghij", "ABCDEFGHIJK", -1},
        {"Garçon de 17 ans", "GARÇON DE 17 ANS", 0},
        {"ÉÉÉÉÉa", "ÉÉÉÉéb", -1},
        {"ab\xC3Z", "ab\xC3-", 1},       // parting at ASCII bytes after a cut character
        {"\xE2\x82Zz", "\xE2\x82zA", 1}, // ... then in another case only
        {"abcD1", "abcd2", -1},
        {"9", "a", -1},
        {"a-b", "a b", 1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const int aLength = int(std::strlen(c.a));
        const int bLength = int(std::strlen(c.b));
        const int result = dao::detail::CompareUtf8(c.a, aLength, c.b, bLength);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
        const int reverse = dao::detail::CompareUtf8(c.b, bLength, c.a, aLength);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(DaoText, JetLikeWildcards)
{
    struct Case {
        const char16_t* value;
        const char16_t* pattern;
        bool matches;
    };
    const Case cases[] = {
        {u"CABLE 3G2.5", u"cable*", true},
        {u"CABLE", u"*BLE", true},
        {u"CABLE", u"*ble*", true},
        {u"CABLE", u"C?BLE", true},
        {u"CABLE", u"C?LE", false},
        {u"A12", u"A##", true},
        {u"A1B", u"A##", false},
        {u"B", u"[A-C]", true},
        {u"D", u"[A-C]", false},
        {u"D", u"[!A-C]", true},
        {u"b", u"[!A-C]", false},
        {u"x", u"[xyz]", true},
        {u"*", u"[*]", true},
        {u"a", u"[*]", false},
        {u"Élan", u"el*", true},
        {u"élan", u"[a-f]lan", true},
        {u"[ab", u"[ab", true},
        {u"", u"*", true},
        {u"", u"", true},
        {u"a", u"", false},
        {u"abc", u"a*c*", true},
        {u"aXbXc", u"a*b*c", true},
        {u"abc", u"a*d", false},
        {u"ab", u"a[]b", true},
        {u"a-", u"a[-]", true},
        {u"?", u"[?]", true},
        {u"REF-12", u"*-##", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dao::JetLike(QStringView(c.value), QStringView(c.pattern)), c.matches)
            << QString::fromUtf16(c.value).toStdString() << " like " << QString::fromUtf16(c.pattern).toStdString();
}

TEST(DaoText, JetLikeOnUtf8MatchesAsOnText)
{
    // SQL hands the matcher UTF-8: multi-byte letters, characters beyond 16 bits
    // and broken sequences read as the same text would; "*text*" patterns on plain
    // ASCII values and patterns ending in "*" take shorter ways to the same answers.
    const char* const values[] = {"\xC3\xA9l\xC3\xA0n",
                                  "x\xF0\x9F\x98\x80"
                                  "ea",
                                  "e\xE2\x82\xAC"
                                  "a",
                                  "e\xFF"
                                  "A",
                                  "eA",
                                  "CABLE 3G2.5",
                                  "gaine c\xC3\xA2"
                                  "ble",
                                  "xCABxCABLx",
                                  "cabl",
                                  ""};
    for (const char16_t* text :
         {u"*e?A*", u"*cable*", u"*ÂB*", u"*e*", u"*", u"c*", u"*a", u"e*", u"?l*", u"[c-e]*a*"}) {
        const dao::JetPattern pattern{QStringView(text)};
        for (const char* value : values) {
            const int length = int(std::strlen(value));
            EXPECT_EQ(pattern.matchesUtf8(value, length), pattern.matches(QString::fromUtf8(value, length)))
                << value << " like " << QString::fromUtf16(text).toStdString();
        }
    }
    const dao::JetPattern pattern(u"*e?A*");
    EXPECT_TRUE(pattern.matchesUtf8("\xC3\xA9l\xC3\xA0n", 6));
    EXPECT_TRUE(dao::JetPattern(u"*cable*")
                    .matchesUtf8("gaine c\xC3\xA2"
                                 "ble",
                                 12));
    EXPECT_FALSE(dao::JetPattern(u"*cable*").matchesUtf8("xCABxCABLx", 10));
    EXPECT_FALSE(pattern.matchesUtf8("eA", 2));
}

TEST(DaoText, DatabaseOrdersComparesAndMatchesThroughTheSameRules)
{
    dao::Database db = NewDatabase("text.dev");
    MakeTable(db, "Names", {{"Name", dao::dbText, 20}}, {{"ByName", {"Name"}, true}});
    for (const QString& name : {QString("Zeta"), QString("éclair"), QString("alpha"), QString("Élan"), QString("10")})
        db.Execute("INSERT INTO Names (Name) VALUES (?)", {name});

    // ORDER BY, the index, "=" and the unique index all use the one collation.
    dao::Recordset sorted = db.OpenRecordset("SELECT Name FROM Names ORDER BY Name", {}, dao::dbOpenSnapshot);
    QStringList order;
    for (; !sorted.EOF_(); sorted.MoveNext())
        order << sorted(0).Value().toString();
    EXPECT_EQ(order, QStringList({"10", "alpha", "éclair", "Élan", "Zeta"}));

    dao::Recordset table = db.OpenRecordset("Names");
    table.setIndex("ByName");
    table.Seek("=", {"ELAN"});
    ASSERT_FALSE(table.NoMatch());
    EXPECT_EQ(table("Name").Value().toString(), "Élan");

    dao::Recordset equal = db.OpenRecordset("SELECT * FROM Names WHERE Name = ?", {"ECLAIR"});
    EXPECT_EQ(equal("Name").Value().toString(), "éclair");
    EXPECT_EQ(Number([&] { db.Execute("INSERT INTO Names (Name) VALUES ('ZÉTA')"); }), 3022);

    dao::Recordset like = db.OpenRecordset("SELECT Name FROM Names WHERE JETLIKE(Name, ?) ORDER BY Name", {"e*"});
    like.MoveLast();
    EXPECT_EQ(like.RecordCount(), 2);
    EXPECT_EQ(db.OpenRecordset("SELECT count(*) FROM Names WHERE JETLIKE(Name, '#*')")(0).Value().toInt(), 1);
}

TEST(DaoText, SortKeysOrderAsTheColumnsThroughTheCollation)
{
    // Values of every kind in two columns: a key of both sorts as ORDER BY of both,
    // a text's end kept apart from the next column's start ("a" "bc" before "ab" "c").
    dao::Database db = NewDatabase("keys.dev");
    db.Execute("CREATE TEMP TABLE Mixed (Id INTEGER PRIMARY KEY, A COLLATE JETTEXT, B COLLATE JETTEXT)");
    const QVariantList values = {QVariant(),
                                 0,
                                 -0.0,
                                 -2.5,
                                 3,
                                 2.75,
                                 -1e300,
                                 QString(),
                                 QString("a"),
                                 QString("A"),
                                 QString("ab"),
                                 QString("bc"),
                                 QString("c"),
                                 QString("Élan"),
                                 QString("elan "),
                                 QString("9"),
                                 QString("\u00DF"),
                                 QString("x\U0001F600"),
                                 QByteArray("\0a", 2),
                                 QByteArray("\0", 1),
                                 QByteArray("a")};
    for (const QVariant& a : values)
        for (const QVariant& b : values)
            db.Execute("INSERT INTO Mixed (A, B) VALUES (?, ?)", {a, b});
    db.Execute("INSERT INTO Mixed (A, B) VALUES (CAST(x'C35A' AS TEXT), 'z'), (CAST(x'C3A9' AS TEXT), 'y')");
    const auto order = [&](const QString& by) {
        std::vector<qint64> ids;
        dao::RowReader rows = db.ReadRows("SELECT Id FROM Mixed ORDER BY " + by);
        while (rows.Next())
            ids.push_back(rows.Value(0).toLongLong());
        return ids;
    };
    const std::vector<qint64> expected = order("A, B, Id");
    ASSERT_EQ(expected.size(), values.size() * values.size() + 2);

    // Read whole and ordered in memory: the same order and the same values as a walk of the
    // sorted query; rows of equal keys ("a" and "A", "Élan" and "elan") in the order read.
    const auto sortedIds = [&](const std::vector<int>& keyColumns) {
        const dao::SortedRows rows = db.ReadSortedRows("SELECT Id, A, B FROM Mixed", {}, keyColumns);
        std::vector<qint64> ids;
        for (int i = 0; i < rows.Count(); ++i)
            ids.push_back(rows.Value(i, 0).toLongLong());
        return ids;
    };
    EXPECT_EQ(sortedIds({1, 2, 0}), expected);
    EXPECT_EQ(sortedIds({1}), order("A, Id"));
    EXPECT_EQ(sortedIds({2, 1}), order("B, A, Id"));
    const dao::SortedRows rows = db.ReadSortedRows("SELECT Id, A, B FROM Mixed", {}, {1, 2, 0});
    dao::RowReader walk = db.ReadRows("SELECT Id, A, B FROM Mixed ORDER BY A, B, Id");
    for (int i = 0; walk.Next(); ++i)
        for (int column = 0; column < 3; ++column) {
            const QVariant read = rows.Value(i, column);
            const QVariant walked = walk.Value(column);
            EXPECT_TRUE(read.typeId() == walked.typeId() && read == walked)
                << i << " " << column << " " << read.toString().toStdString();
        }
}

namespace {

// True when the rows tell `column` of the row at `position` as changed from the row before.
bool Changed(const dao::SortedRows& rows, int position, int column)
{
    bool changed = false;
    rows.ForEachChange(position, column + 1, [&](int c) { changed = changed || c == column; });
    return changed;
}

} // namespace

TEST(DaoText, SortedRowsOfTypedColumnsOrderAsTheirStoredValues)
{
    // Stored values that read the same in their field's type (1.4 and 1.2 as a Long, texts
    // as 0, 0.1 and a near 0.1 as a Single), each pair next to the other in the table.
    dao::Database db = NewDatabase("typed.dev");
    db.Execute("CREATE TEMP TABLE Typed (Id INTEGER PRIMARY KEY, L LONG, S SINGLE, D DOUBLE)");
    const QVariantList rows[] = {
        {1.4, 0.1000000001, QString("b")},
        {1.2, 0.1, QString("a")},
        {QString("y"), 2.5, 3},
        {QString("x"), 2.5, 3.0},
        {QVariant(), QVariant(), QVariant()},
        {1, 1, QString("a")},
        {1.2, 0.1, QString("a")},
    };
    for (const QVariantList& row : rows)
        db.Execute("INSERT INTO Typed (L, S, D) VALUES (?, ?, ?)", row);
    const struct {
        std::vector<int> keyColumns;
        const char* orderBy;
    } cases[] = {{{1}, "L, Id"}, {{2}, "S, Id"}, {{3}, "D, Id"}, {{3, 1, 2}, "D, L, S, Id"}, {{2, 3}, "S, D, Id"}};
    for (const auto& c : cases) {
        const dao::SortedRows sorted = db.ReadSortedRows("SELECT Id, L, S, D FROM Typed", {}, c.keyColumns);
        dao::RowReader walk = db.ReadRows(QString("SELECT Id, L, S, D FROM Typed ORDER BY ") + c.orderBy);
        int position = 0;
        for (; walk.Next(); ++position)
            for (int column = 0; column < 4; ++column) {
                const QVariant read = sorted.Value(position, column);
                const QVariant walked = walk.Value(column);
                EXPECT_TRUE(read.typeId() == walked.typeId() && read == walked)
                    << c.orderBy << ": row " << position << ", column " << column;
                EXPECT_EQ(!Changed(sorted, position, column),
                          position > 0 && read == sorted.Value(position - 1, column) &&
                              read.typeId() == sorted.Value(position - 1, column).typeId());
            }
        EXPECT_EQ(position, sorted.Count());
    }
}

TEST(DaoText, SortedRowsReadEachFieldTypeAsItsRecordsetReadsIt)
{
    // The value each field type gives a stored value, null first, read whole and ordered
    // in memory as a walk of the query reads it; the memo field reads by storage class.
    dao::Database db = NewDatabase("reads.dev");
    db.Execute("CREATE TEMP TABLE Reads (Id INTEGER PRIMARY KEY, F \"Yes/No\", L LONG, S SINGLE, D DOUBLE, "
               "T DATE, M MEMO)");
    const struct {
        const char* values; // F, L, S, D, T, M as SQL
        QVariantList expected;
    } cases[] = {
        {"NULL, NULL, NULL, NULL, NULL, NULL",
         {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}},
        {"5, 1.6, 0.1, 3, 45000.5, 7", {-1, 1, 0.1f, 3.0, dao::SerialToDate(45000.5), 7}},
        {"0, 'y', '2.5', '1e3', 0, 5000000000", {0, 0, 2.5f, 1000.0, dao::SerialToDate(0), Q_INT64_C(5000000000)}},
        {"'x', 5000000000, -0.0, -0.0, -1.25, 2.5",
         {0, int(5000000000 % (1LL << 32)), -0.0f, -0.0, dao::SerialToDate(-1.25), 2.5}},
        {"-3, -2147483648, 1e40, 1e300, 1, 'Élan'",
         {-1, -2147483647 - 1, std::numeric_limits<float>::infinity(), 1e300, dao::SerialToDate(1), QString("Élan")}},
        {"1, 2147483647, 1, -1e300, 2, x'00ff'",
         {-1, 2147483647, 1.0f, -1e300, dao::SerialToDate(2), QByteArray("\0\xff", 2)}},
    };
    for (const auto& c : cases)
        db.Execute(QString("INSERT INTO Reads (F, L, S, D, T, M) VALUES (%1)").arg(c.values));
    const dao::SortedRows rows = db.ReadSortedRows("SELECT F, L, S, D, T, M, Id FROM Reads", {}, {6});
    dao::RowReader walk = db.ReadRows("SELECT F, L, S, D, T, M, Id FROM Reads ORDER BY Id");
    ASSERT_EQ(rows.Count(), int(std::size(cases)));
    for (int i = 0; walk.Next(); ++i) {
        EXPECT_EQ(walk.Integer(6), i + 1); // the row id
        for (int column = 0; column < 6; ++column) {
            const QVariant expected = cases[i].expected[column];
            const QVariant read = rows.Value(i, column);
            const QVariant walked = walk.Value(column);
            EXPECT_TRUE(read.typeId() == expected.typeId() && read == expected)
                << cases[i].values << ": column " << column << " reads " << read.toString().toStdString();
            EXPECT_TRUE(walked.typeId() == expected.typeId() && walked == expected)
                << cases[i].values << ": column " << column << " walks " << walked.toString().toStdString();
            // The reads without the variant: numbers as the variant gives them (none for Null),
            // texts as Text() gives them (the memo field's as the variant).
            EXPECT_EQ(walk.Integer(column), walked.toLongLong()) << cases[i].values << ": column " << column;
            const std::optional<double> number = walk.Number(column);
            EXPECT_TRUE(number.has_value() != walked.isNull() && number.value_or(0) == walked.toDouble())
                << cases[i].values << ": column " << column;
            EXPECT_EQ(walk.Utf8(column), (column == 5 ? walked.toString() : walk.Text(column)).toUtf8())
                << cases[i].values << ": column " << column;
        }
    }
}

TEST(DaoText, SortedRowsKeepEachTextOnceAndTellTheChangedColumns)
{
    // Enough texts for the pool to grow several times, each met twice, with texts equal
    // through the collation but not in their bytes, an empty text apart from null, and a
    // text holding a zero byte: each reads back exactly, ordered as the query orders them.
    dao::Database db = NewDatabase("pool.dev");
    db.Execute("CREATE TEMP TABLE Pool (Id INTEGER PRIMARY KEY, A COLLATE JETTEXT, B COLLATE JETTEXT)");
    QVariantList texts = {QString("Élan"), QString("elan"), QString("ELAN"),
                          QString(""),     QVariant(),      QString::fromUtf8("a\0b", 3),
                          QString("a")};
    for (int i = 0; i < 5000; ++i)
        texts << QString("Texte %1").arg(i * 7919 % 5000);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < texts.size(); ++i)
            db.Execute("INSERT INTO Pool (A, B) VALUES (?, ?)", {texts[i], texts[(i + round) % texts.size()]});
    const dao::SortedRows rows = db.ReadSortedRows("SELECT A, B, Id FROM Pool", {}, {0, 2});
    dao::RowReader walk = db.ReadRows("SELECT A, B, Id FROM Pool ORDER BY A, Id");
    int position = 0;
    for (; walk.Next(); ++position) {
        std::vector<int> changed;
        rows.ForEachChange(position, 2, [&](int column) { changed.push_back(column); });
        std::vector<int> expected;
        for (int column = 0; column < 3; ++column) {
            const QVariant read = rows.Value(position, column);
            const QVariant walked = walk.Value(column);
            ASSERT_TRUE(read.typeId() == walked.typeId() && read == walked)
                << "row " << position << ", column " << column << ": " << read.toString().toStdString();
            const bool same = position > 0 && read.typeId() == rows.Value(position - 1, column).typeId() &&
                              read == rows.Value(position - 1, column);
            if (column < 2 && !same)
                expected.push_back(column);
        }
        EXPECT_EQ(changed, expected) << "row " << position;
    }
    EXPECT_EQ(position, rows.Count());
}

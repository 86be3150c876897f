/*
 * Tests the text file that carries articles: its layout line by line, the form of its numbers, the
 * cutting of long texts, and what a failed write leaves on disk. Most tests write records and then
 * inspect the raw bytes or read them back for comparison. Numbers are written with the decimal
 * separator held in the startup globals, so a test that checks number text sets it first.
 */
#include "transfer/TransferFile.h"

#include "startup/Globals.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using transfer::TransferArticle;

// The quotes and the line break are there to be changed by the writer. The fractions (0.125, 1.75,
// 32.5, 12.5) are exact in binary, so a record read back can be compared with == and no tolerance.
TransferArticle SampleArticle()
{
    TransferArticle a;
    a.description = QStringLiteral("Câble \"U1000\" 3G2,5");
    a.reference = QStringLiteral("CAB-3G25");
    a.family = QStringLiteral("CAB");
    a.userField = QStringLiteral("U1");
    a.supplier = QStringLiteral("NEX");
    a.unit = QStringLiteral("m");
    a.currency = QStringLiteral("EUR");
    a.supplyKind = 2;
    a.workTime = 0.125;
    a.labourKind = 3;
    a.unitPrice = 1.75;
    a.discount = 32.5;
    a.baseDate = 45000.5;
    a.articleDate = 45100;
    a.quantity = 12.5;
    a.forcedPrice = 0;
    a.comment = QStringLiteral("posé\r\nsous gaine");
    a.extras = QStringLiteral("Poids:0.250000;TheCoeffMT:1.100000");
    return a;
}

TEST(TransferFile, WritesTitleCountAndTwentyOneLinesPerRecordThatReadBack)
{
    startup::G().DecimalSeparator = QStringLiteral(",");
    const QString path = testsupport::Home() + QStringLiteral("Temp/TRArticl.TMP");
    QDir().mkpath(testsupport::Home() + QStringLiteral("Temp"));
    const std::vector<TransferArticle> records{SampleArticle(), TransferArticle()};
    ASSERT_TRUE(transfer::WriteTransferFile(path, records));

    const QList<QByteArray> lines = testsupport::ReadFile(path).split('\n');
    // Title, count and two records, plus the empty piece that split() yields after the final line
    // feed.
    ASSERT_EQ(lines.size(), 2 + 2 * transfer::TransferRecordLines + 1); // the last line ends too
    EXPECT_EQ(lines[0], QByteArray(transfer::TransferFileTitle) + '\r');
    EXPECT_EQ(lines[1], " 2 \r");
    // Quotes become apostrophes and line breaks go: the minute reader quotes its texts.
    EXPECT_EQ(QString::fromUtf8(lines[2]), QStringLiteral("Câble 'U1000' 3G2,5\r"));
    // Records start at index 2, so lines[1 + n] is line n of the first record: 11 is the unit
    // price, 15 the quantity, 20 the comment.
    EXPECT_EQ(lines[1 + 11], " 1,75 \r");
    EXPECT_EQ(lines[1 + 15], " 12,5 \r");
    EXPECT_EQ(QString::fromUtf8(lines[1 + 20]), QStringLiteral("posésous gaine\r"));
    // No file of another name is left beside it.
    EXPECT_EQ(testsupport::Files(testsupport::Home() + QStringLiteral("Temp")), QStringList{"TRArticl.TMP"});

    const auto read = transfer::ReadTransferFile(path);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 2u);
    // Only the two texts that the writer alters differ from the sample; every other field must
    // come back equal.
    TransferArticle expected = SampleArticle();
    expected.description = QStringLiteral("Câble 'U1000' 3G2,5");
    expected.comment = QStringLiteral("posésous gaine");
    EXPECT_EQ(read->at(0), expected);
    EXPECT_EQ(read->at(1), TransferArticle());
}

TEST(TransferFile, NumbersUseTheSystemSeparatorWithABlankForTheSign)
{
    struct Case {
        const char* separator;
        double value;
        const char* text;
    };
    // A minus takes the place of the leading blank, and the trailing blank stays. Exponents are
    // not used, neither for 1e-7 nor for 1e20, which is beyond a 64-bit integer. A zero carries no
    // minus, whether it was -0.0 or became zero by rounding.
    const Case cases[] = {
        {".", 0, " 0 "},
        {".", -0.0, " 0 "},
        {".", 12.25, " 12.25 "},
        {",", -1.5, "-1,5 "},
        {",", 1234567.125, " 1234567,125 "},
        {".", 1e-7, " 0.0000001 "},
        {".", std::nan(""), " 0 "},
        // Ten decimals at most, the last one rounded; a value rounding to nothing is 0.
        {".", 2.0 / 3, " 0.6666666667 "},
        {".", 5e-11, " 0.0000000001 "},
        {".", -1e-11, " 0 "},
        {",", 123456789.987654321, " 123456789,9876543283 "},
        {".", 1e20, " 100000000000000000000 "},
    };
    for (const Case& c : cases) {
        // TransferNumberText takes the separator from the globals, not from an argument.
        startup::G().DecimalSeparator = QString::fromLatin1(c.separator);
        EXPECT_EQ(transfer::TransferNumberText(c.value), QString::fromLatin1(c.text)) << c.value;
    }
}

TEST(TransferFile, TextsAreCutToTheirSizesAndBadNumbersReadZero)
{
    // Each text is longer than its limit: 300 characters are cut to 255, 260 to 250 and 50 to 40.
    const QString path = testsupport::Home() + QStringLiteral("t.tmp");
    TransferArticle a;
    a.description = QString(300, QLatin1Char('d'));
    a.comment = QString(260, QLatin1Char('c'));
    a.sourceLabel = QString(50, QLatin1Char('s'));
    ASSERT_TRUE(transfer::WriteTransferFile(path, {a}));
    const auto read = transfer::ReadTransferFile(path);
    ASSERT_TRUE(read && read->size() == 1);
    EXPECT_EQ(read->at(0).description.size(), 255);
    EXPECT_EQ(read->at(0).comment.size(), 250);
    EXPECT_EQ(read->at(0).sourceLabel.size(), 40);

    // A record count beyond the records written, and lines that are no numbers.
    QByteArray bytes = QByteArray(transfer::TransferFileTitle) + "\r\n 3 \r\n";
    for (int line = 1; line <= transfer::TransferRecordLines; ++line)
        bytes += (line == 9 ? QByteArray("abc") : line == 15 ? QByteArray("") : QByteArray("7")) + "\r\n";
    bytes += "half a record\r\n";
    testsupport::WriteFile(path, bytes);
    const auto partial = transfer::ReadTransferFile(path);
    ASSERT_TRUE(partial);
    // The count announces 3, but only one record is complete; the half record is dropped and the
    // read still succeeds.
    ASSERT_EQ(partial->size(), 1u);
    EXPECT_EQ(partial->at(0).workTime, 0);
    EXPECT_EQ(partial->at(0).quantity, 0);
    EXPECT_EQ(partial->at(0).supplyKind, 7);
    // A missing file gives no value at all, unlike a damaged one, which gives the records it could
    // read.
    EXPECT_FALSE(transfer::ReadTransferFile(testsupport::Home() + QStringLiteral("missing.tmp")));
}

TEST(TransferFile, AFailedWriteLeavesThePreviousFileWhole)
{
    const QString folder = testsupport::Home() + QStringLiteral("Temp/");
    const QString path = folder + QStringLiteral("TRArticl.TMP");
    QDir().mkpath(folder);
    ASSERT_TRUE(transfer::WriteTransferFile(path, {SampleArticle()}));
    const QByteArray before = testsupport::ReadFile(path);
    // Some accounts, such as root on Unix, ignore folder permissions; the write would then succeed
    // and prove nothing, so the test is skipped.
    testsupport::PermissionsEnforced enforced;
    if (!enforced.failure().isEmpty())
        GTEST_SKIP() << qPrintable(enforced.failure());
    // On Unix a folder without write permission refuses new files and renames, while the existing
    // file itself could still be overwritten. The unchanged bytes below therefore show that the
    // writer does not work directly on the old file.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(transfer::WriteTransferFile(path, {TransferArticle(), TransferArticle()}));
    EXPECT_EQ(testsupport::ReadFile(path), before);
    // Write permission is given back so that the folder can be emptied afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A file that cannot take the path's place (a folder stands there) leaves no temporary file.
TEST(TransferFile, AWriteThatCannotTakeItsPlaceLeavesNoTemporaryFile)
{
    const QString path = testsupport::Home() + QStringLiteral("Temp/Occupied.TMP");
    // Creates a folder under the very name of the file, so nothing can be put there by a rename.
    QDir().mkpath(path);
    EXPECT_FALSE(transfer::WriteTransferFile(path, {SampleArticle()}));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp")));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

} // namespace

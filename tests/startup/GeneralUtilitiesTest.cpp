/*
 * Pins down the behaviour of general helpers for rounding, reading numbers, cleaning and
 * shortening text, splitting paths, and finding, converting and deleting files. Most tests run a
 * table of inputs and expected results through one loop, with the input printed on a mismatch. The
 * file tests create their files below Home() and announce each message box to Ui() before the call
 * that shows it. Some helpers depend on the shared globals, so the decimal separator or the
 * temporary folder is set before they are called.
 */
#include "TestSupport.h"

#include "platform/shell/FileLock.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVariant>

using namespace startup;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

// Creates the temporary folder and makes it the one the helpers use through the globals. The
// returned path ends with a slash, so callers append a file name directly.
QString TempFolder()
{
    const QString temp = Home() + QStringLiteral("tmp/");
    QDir().mkpath(temp);
    G().TempFolder = temp;
    return temp;
}

} // namespace

// Halves are judged on the decimal figures, not on the stored binary value: 1.005 is held as
// slightly less than 1.005 but must still give 1.01. Negative counts round left of the decimal
// point, so 1250 with -2 is 12.5 hundreds, then 13, then 1300. A request for 9 decimals is treated
// as 7. Extreme input must not overflow: 1e300 comes back unchanged, and -400 decimals give 0.
TEST(RoundToDecimals, RoundsHalvesAwayFromZeroAndCapsAtSevenDecimals)
{
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {3.5, 0, 4},
        {0.285, 2, 0.29},
        {1.005, 2, 1.01},
        {-0.285, 2, -0.29},
        {1234, -2, 1200},
        {1250, -2, 1300},
        {-1250, -2, -1300},
        {1234.4, -1, 1230},
        {0, 0, 0},
        {1.123456789, 9, 1.1234568},
        {1.12345672, 7, 1.1234567},
        {12.3449, 3, 12.345},
        {1e300, 2, 1e300},
        {5, -400, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

// Blanks, tabs and line breaks are skipped even between digits, so "1\n2" reads as 12. Reading
// stops at the first character that cannot continue the number: "1,2,3" gives 1.2, and "2e" gives
// 2 because the exponent has no digits. Text without a leading number, and a number too large for
// a double, give 0.
TEST(ParseLocalNumber, ReadsTheLeadingNumberWithTheLocalSeparator)
{
    G().DecimalSeparator = QStringLiteral(",");
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"12,5", 12.5},      {"1 234,5", 1234.5}, {"abc", 0},   {"", 0},        {"1.234,5", 1.234},
        {"-\t3,5 kg", -3.5}, {" + 7", 7},         {",5", 0.5},  {"1,5E2", 150}, {"2e", 2},
        {"2E-1x", 0.2},      {"--1", 0},          {"1\n2", 12}, {"1e999", 0},   {"1,2,3", 1.2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseLocalNumber(QString::fromUtf8(c.text)), c.expected) << c.text;

    // With the point as separator, the comma is an ordinary character that ends the number, so
    // "12,5" gives 12. With the comma as separator, the point is still accepted, as "1.234,5"
    // giving 1.234 shows.
    G().DecimalSeparator = QStringLiteral(".");
    EXPECT_DOUBLE_EQ(ParseLocalNumber(QStringLiteral("12,5")), 12);
    EXPECT_DOUBLE_EQ(ParseLocalNumber(QStringLiteral("12.5")), 12.5);
}

// Unlike ParseLocalNumber, this refuses the whole text when part of it does not fit, and tells the
// caller so. Groups may be parted by one blank, no-break space or narrow no-break space, but need
// three digits after it: "1 23" is refused. "1234 567" is refused as well, since its first group
// has four digits.
TEST(ReadTypedNumber, TakesShownFiguresAndRefusesTheRest)
{
    G().DecimalSeparator = QStringLiteral(",");
    const struct {
        const char* text;
        bool read;
        double expected;
    } cases[] = {
        {"12,5", true, 12.5},
        {" 12.5 ", true, 12.5},
        {"2 262,50", true, 2262.5},
        {"2\u00a0262,50", true, 2262.5},
        {"-1\u202f234\u202f567", true, -1234567},
        {"12 345.", true, 12345},
        {"1 23", false, 0},
        {"1  234", false, 0},
        {"1234 567", false, 0},
        {"1 234 kg", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        double number = 0;
        EXPECT_EQ(ReadTypedNumber(QString::fromUtf8(c.text), number), c.read) << c.text;
        // The output is checked only after a successful read, so the test sets no rule for its
        // value after a refusal.
        if (c.read) {
            EXPECT_DOUBLE_EQ(number, c.expected) << c.text;
        }
    }
}

TEST(TextCleaning, QuotesBecomeApostrophes)
{
    EXPECT_EQ(ReplaceQuotesWithApostrophes(QStringLiteral("Câble \"R2V\" 3G1,5")), QStringLiteral("Câble 'R2V' 3G1,5"));
    // The variant form changes the caller's variable and also returns the new text, so both are
    // checked.
    QString variable = QStringLiteral("\"a\"");
    EXPECT_EQ(ReplaceQuotesWithApostrophesInVariant(variable), QStringLiteral("'a'"));
    EXPECT_EQ(variable, QStringLiteral("'a'"));
}

// Each time a character is removed, at most 255 characters after it are kept. With "ab", a
// carriage return and 600 more characters, the result is "ab" and the first 255 of them. Text
// before the removed character is not shortened, and line feeds stay in place.
TEST(TextCleaning, EachRemovalKeepsAtMost255CharactersOfTheRest)
{
    const QString rest(600, QLatin1Char('x'));
    EXPECT_EQ(RemoveCarriageReturns(QStringLiteral("ab\r") + rest), QStringLiteral("ab") + rest.left(255));
    EXPECT_EQ(RemoveCarriageReturns(QStringLiteral("a\rb\r\nc\r")), QStringLiteral("ab\nc"));
    EXPECT_EQ(RemoveCarriageReturns(QString()), QString());

    EXPECT_EQ(RemoveLineBreaksAndQuotes(QStringLiteral("a\r\nb \"c\"\n")), QStringLiteral("ab c"));
    // The carriage return cuts the rest first; the quote beyond 255 characters is gone with it.
    EXPECT_EQ(RemoveLineBreaksAndQuotes(QStringLiteral("a\r") + rest + QStringLiteral("\"")),
              QStringLiteral("a") + rest.left(255));
}

// Two letters reach 26 * 26 + 26 = 702, which is ZZ; 0 and 703 lie outside that range and give an
// empty name.
TEST(ColumnLetters, NamesAndNumbers)
{
    const struct {
        int column;
        const char* name;
    } cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {256, "IV"}, {702, "ZZ"}, {0, ""}, {703, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ColumnNumberToLetters(c.column), QLatin1String(c.name)) << c.column;

    // The way back ignores case and outer blanks but ends at column 256: IV is 9 * 26 + 22 = 256,
    // while IW would be 257 and gives 0. The two functions are therefore not inverses of each
    // other above IV.
    EXPECT_EQ(ColumnLettersToNumber(QStringLiteral(" iv ")), 256);
    EXPECT_EQ(ColumnLettersToNumber(QStringLiteral("z")), 26);
    EXPECT_EQ(ColumnLettersToNumber(QStringLiteral("AA")), 27);
    EXPECT_EQ(ColumnLettersToNumber(QStringLiteral("IW")), 0);
    EXPECT_EQ(ColumnLettersToNumber(QString()), 0);
}

// Blanks around the whole path are dropped, those inside it are kept. The folder part keeps its
// final slash, so joining the two parts gives the trimmed path again.
TEST(PathParts, FolderKeepsItsSeparatorAndBareNamesGiveNothing)
{
    const struct {
        const char* path;
        const char* folder;
        const char* file;
    } cases[] = {
        {"/A/B.DEV", "/A/", "B.DEV"},
        {"B.DEV", "", ""},
        {"   ", "", ""},
        {"/A/", "/A/", ""},
        {"/data/Devis 2024/ Lot 1.dev ", "/data/Devis 2024/", "Lot 1.dev"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFolderPart(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(GetFileNamePart(QString::fromUtf8(c.path)), QString::fromUtf8(c.file)) << c.path;
    }
    // A long name comes back whole.
    const QString longName = QString(200, QLatin1Char('n')) + QStringLiteral(".dev");
    EXPECT_EQ(GetFileNamePart(QStringLiteral("/a/") + longName), longName);
}

// The arguments are the start of the outer area, its size and the size of what is centred in it.
// For 1000, 9600 and 4000 the result is 1000 + (9600 - 4000) / 2 = 3800. When the inner size is
// the larger one, the plain result would be negative, as -900 for 7200 and 9000, and 10 is given
// instead.
TEST(Centring, HalvesToEvenAndNeverBelowTen)
{
    EXPECT_EQ(GetCenteredTop(0, 7200, 9000), 10);
    EXPECT_EQ(GetCenteredTop(0, 7200, 3000), 2100);
    EXPECT_EQ(GetCenteredTop(0, 7200, 3001), 2100); // 2099.5
    EXPECT_EQ(GetCenteredTop(0, 7200, 3003), 2098); // 2098.5
    EXPECT_EQ(GetCenteredTop(0, 7203, 0), 3602);    // middle 3601.5
    EXPECT_EQ(GetCenteredLeft(1000, 9600, 4000), 3800);
    EXPECT_EQ(GetCenteredLeft(0, 57600, 6000), 25800); // a screen wider than 16 bits of twips
}

TEST(ReadIniValue, AbsentGivesEmptyAndValuesStopAt254Characters)
{
    const QString path = Home() + QStringLiteral("Settings.ini");
    const QString longValue = QString(254, QLatin1Char('v'));
    // The value under Long has 257 characters and must lose its last three, while Exact sits right
    // at the limit and comes back whole. Section and key names are found whatever their case.
    WriteFile(path, "[Paths]\r\nBase=/data/bases/\r\nLong=" + longValue.toUtf8() +
                        "xyz\r\nExact=" + longValue.toUtf8() + "\r\n");
    EXPECT_EQ(ReadIniValue(QStringLiteral("paths"), QStringLiteral("BASE"), path), QStringLiteral("/data/bases/"));
    EXPECT_EQ(ReadIniValue(QStringLiteral("Paths"), QStringLiteral("Exact"), path), longValue);
    EXPECT_EQ(ReadIniValue(QStringLiteral("Paths"), QStringLiteral("Long"), path), longValue);
    EXPECT_EQ(ReadIniValue(QStringLiteral("Paths"), QStringLiteral("Missing"), path), QString());
    EXPECT_EQ(ReadIniValue(QStringLiteral("Other"), QStringLiteral("Base"), path), QString());
    EXPECT_EQ(ReadIniValue(QStringLiteral("Paths"), QStringLiteral("Base"), Home() + QStringLiteral("none.ini")),
              QString());
}

// A key is eight pairs of characters, one for each level. Counting stops at the first 00, so
// "01020300FF000000" has depth 3 although a later pair is filled.
TEST(GetTaskIndexDepth, CountsLevelsUpToTheFirst00)
{
    const struct {
        const char* key;
        int depth;
    } cases[] = {
        {"0100000000000000", 1}, {"0101000000000000", 2}, {"0102030405060708", 8},
        {"0000000000000000", 0}, {"01020300FF000000", 3}, {"FF01020304050607", 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTaskIndexDepth(QLatin1String(c.key)), c.depth) << c.key;
}

TEST(GetTaskIndexDepth, WrongLengthShowsTwoBoxesAndGivesZero)
{
    // The second box shows the faulty key itself. Both boxes must be announced before the call, in
    // the order in which they appear.
    Ui().expectBox("Wrong index length WARNING").expectBox("01010000");
    EXPECT_EQ(GetTaskIndexDepth(QStringLiteral("01010000")), 0);
}

// The longest line decides which separator the file uses. In the second case that line has 2 tabs
// and 4 semicolons, so semicolons become tabs throughout, while the bar in the first line stays.
// In the third case both lines have 7 characters; the first has 2 bars and 1 semicolon, so bars
// are replaced and the semicolons of the second line are left alone. A last line without a line
// end gets one.
TEST(DetectColumnSeparator, TabsWinOrTheSeparatorBecomesTabsInTheTemporaryCopy)
{
    const QString temp = TempFolder();
    const QString path = Home() + QStringLiteral("in/prices.csv");
    const QString copy = temp + QStringLiteral("prices.csv");
    const struct {
        const char* content;
        bool converted;
        const char* copied;
    } cases[] = {
        // 3 tabs, 2 semicolons: already tab-separated.
        {"ref\tlabel\na;b\tc;d\te\tf\nx\n", false, ""},
        // 2 tabs, 4 semicolons; the line ends are kept.
        {"ref;label|x\r\na;b\tc;d\te;f;g\r\nlast;line", true, "ref\tlabel|x\r\na\tb\tc\td\te\tf\tg\r\nlast\tline\r\n"},
        // More bars than semicolons; the first of equal longest lines decides.
        {"a|b|c;d\n1;2;3;4\n", true, "a\tb\tc;d\n1;2;3;4\n"},
    };
    for (const auto& c : cases) {
        WriteFile(path, c.content);
        // An outdated copy is put in place first. It must be replaced when the file is converted
        // and deleted when the file is already tab-separated, so that no stale data is left under
        // that name.
        WriteFile(copy, "old copy");
        EXPECT_EQ(DetectColumnSeparator(path), c.converted ? copy : path) << c.content;
        EXPECT_EQ(ReadFile(copy), QByteArray(c.copied)) << c.content;
        EXPECT_EQ(QFileInfo::exists(copy), c.converted) << c.content;
        // The source file keeps its content in both outcomes.
        EXPECT_EQ(ReadFile(path), QByteArray(c.content));
    }
}

// Here the source and the temporary copy are the same path. Removing the old copy before reading
// the source would destroy the data, so the content must survive and be converted in place.
TEST(DetectColumnSeparator, FileAlreadyInTheTemporaryFolderIsRewrittenNotLost)
{
    const QString temp = TempFolder();
    const QString path = temp + QStringLiteral("export.csv");
    WriteFile(path, "a;b\n");
    EXPECT_EQ(DetectColumnSeparator(path), path);
    EXPECT_EQ(ReadFile(path), QByteArray("a\tb\n"));
}

TEST(DetectColumnSeparator, FailuresGiveEmpty)
{
    const QString temp = TempFolder();
    EXPECT_EQ(DetectColumnSeparator(Home() + QStringLiteral("missing.csv")), QString());
    // A missing file is signalled by a beep, with no message box.
    EXPECT_EQ(Ui().beeps(), 1);

    // The old copy is held by another: it stays, and so does its holder's data.
    const QString path = Home() + QStringLiteral("in/prices.csv");
    WriteFile(path, "a;b\n");
    WriteFile(temp + QStringLiteral("prices.csv"), "held");
    shell::FileLock holder;
    // The exclusive lock plays the part of another program holding the old copy, which then cannot
    // be replaced.
    ASSERT_TRUE(holder.lock(temp + QStringLiteral("prices.csv"), shell::FileLock::Mode::Exclusive));
    Ui().expectBox(Text(3436));
    EXPECT_EQ(DetectColumnSeparator(path), QString());
    EXPECT_EQ(ReadFile(temp + QStringLiteral("prices.csv")), QByteArray("held"));
    // The lock must go before the next step. Otherwise the held copy could cause the failure, not
    // the unreadable source.
    holder.unlock();

    // A file that cannot be read.
    testsupport::PermissionsEnforced enforced;
    if (!enforced.failure().isEmpty())
        GTEST_SKIP() << qPrintable(enforced.failure());
    // Write permission alone makes the file exist but fail to open for reading.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    Ui().expectBox(Text(3272));
    EXPECT_EQ(DetectColumnSeparator(path), QString());
    EXPECT_TRUE(Ui().shownBoxes().last().prompt.endsWith(path));
    EXPECT_EQ(Ui().shownBoxes().last().icon(), ui::vbExclamation);
}

// The result is the bare file name as written on disk, without its folder, or an empty text when
// nothing matches. Only * and ? act as wildcards here: brackets stand for themselves, so "[x].txt"
// finds the file of that name. The folder c.dev is never returned, even when named exactly. For
// "*.*" the bracketed name comes first, as '[' sorts before the small letters.
TEST(GetFirstMatchingFile, MatchesWildcardsCaseBlindOnOrdinaryFiles)
{
    const QString folder = Home() + QStringLiteral("bases/");
    WriteFile(folder + QStringLiteral("b.dev"), "");
    WriteFile(folder + QStringLiteral("a.txt"), "");
    WriteFile(folder + QStringLiteral("[x].txt"), "");
    QDir().mkpath(folder + QStringLiteral("c.dev"));

    EXPECT_EQ(GetFirstMatchingFile(folder + QStringLiteral("*.DEV")), QStringLiteral("b.dev"));
    EXPECT_EQ(GetFirstMatchingFile(folder + QStringLiteral("?.txt")), QStringLiteral("a.txt"));
    EXPECT_EQ(GetFirstMatchingFile(folder + QStringLiteral("[x].txt")), QStringLiteral("[x].txt"));
    EXPECT_EQ(GetFirstMatchingFile(folder + QStringLiteral("b.dev")), QStringLiteral("b.dev"));
    EXPECT_EQ(GetFirstMatchingFile(folder + QStringLiteral("B.DEV")), QStringLiteral("b.dev"));
    EXPECT_EQ(GetFirstMatchingFile(folder + QStringLiteral("*.*")), QStringLiteral("[x].txt"));
    EXPECT_EQ(GetFirstMatchingFile(folder + QStringLiteral("c.dev")), QString());
    EXPECT_EQ(GetFirstMatchingFile(folder + QStringLiteral("z*")), QString());
    EXPECT_EQ(GetFirstMatchingFile(Home() + QStringLiteral("none/*.dev")), QString());
    EXPECT_EQ(GetFirstMatchingFile(QString()), QString());
}

TEST(FileInUse, LockedOrUnreadableFilesAreInUse)
{
    const QString path = Home() + QStringLiteral("estimate.dvz");
    // A file that does not exist is not in use, and asking must not create it.
    EXPECT_FALSE(IsFileLocked(path));
    EXPECT_FALSE(QFileInfo::exists(path));

    WriteFile(path, "zip");
    EXPECT_FALSE(IsFileLocked(path));
    {
        // The block limits the lock's lifetime: it is released when holder is destroyed at the
        // closing brace, and the file must then count as free again.
        shell::FileLock holder;
        ASSERT_TRUE(holder.lock(path, shell::FileLock::Mode::Shared));
        EXPECT_TRUE(IsFileLocked(path));
    }
    EXPECT_FALSE(IsFileLocked(path));

    testsupport::PermissionsEnforced enforced;
    if (!enforced.failure().isEmpty())
        GTEST_SKIP() << qPrintable(enforced.failure());
    // A file that cannot be opened for reading counts as in use even though nobody holds a lock on
    // it.
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    EXPECT_TRUE(IsFileLocked(path));
}

// The result tells whether the file is still in the way: false after a deletion or when there was
// nothing to delete, true when it could not be deleted. The second argument set to true suppresses
// the message box.
TEST(DeleteFileIfExists, DeletesFreeFilesAndReportsHeldOnes)
{
    const QString path = Home() + QStringLiteral("old.tmp");
    EXPECT_FALSE(DeleteFileIfExists(path, false));

    WriteFile(path, "x");
    EXPECT_FALSE(DeleteFileIfExists(path, false));
    EXPECT_FALSE(QFileInfo::exists(path));

    WriteFile(path, "x");
    shell::FileLock holder;
    ASSERT_TRUE(holder.lock(path, shell::FileLock::Mode::Shared));
    EXPECT_TRUE(DeleteFileIfExists(path, true));
    EXPECT_TRUE(QFileInfo::exists(path));

    // The hourglass is set so that the last check can show that the failure path puts the default
    // pointer back.
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    Ui().expectBox(Text(3436) + QLatin1Char(' ') + path + QStringLiteral("\n\n"));
    EXPECT_TRUE(DeleteFileIfExists(path, false));
    EXPECT_TRUE(QFileInfo::exists(path));
    // Exactly one box proves that the earlier silent call showed none.
    ASSERT_EQ(Ui().shownBoxes().size(), 1);
    EXPECT_EQ(Ui().shownBoxes()[0].title, Text(2118));
    EXPECT_EQ(Ui().shownBoxes()[0].icon(), ui::vbCritical);
    EXPECT_FALSE(Ui().shownBoxes()[0].prompt.endsWith(QStringLiteral("\n\n")));
    EXPECT_EQ(ui::CurrentMousePointer(), ui::MousePointer::Default);
}

TEST(SwapVariants, ExchangesValues)
{
    // The two values have different types, so the swap must carry over the type as well as the
    // content.
    QVariant a = 1.5;
    QVariant b = QStringLiteral("text");
    SwapVariants(a, b);
    EXPECT_EQ(a, QVariant(QStringLiteral("text")));
    EXPECT_EQ(b, QVariant(1.5));
}

TEST(GetSystemColor, ButtonFaceComesFromTheApplicationPaletteAsBgr)
{
    // The palette belongs to the whole application, so it is saved here and restored at the end to
    // keep these colours out of other tests.
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
    palette.setColor(QPalette::Highlight, QColor(0xAB, 0xCD, 0xEF));
    QApplication::setPalette(palette);
    // The result holds red in the lowest byte and blue in the highest: 0x12, 0x34, 0x56 becomes
    // 0x563412. Index 15 reads the button colour and 13 the highlight, while 25 and -1 give 0.
    EXPECT_EQ(GetSystemColor(15), 0x563412u);
    EXPECT_EQ(GetSystemColor(13), 0xEFCDABu);
    EXPECT_EQ(GetSystemColor(25), 0u);
    EXPECT_EQ(GetSystemColor(-1), 0u);
    QApplication::setPalette(saved);
}

// Positions count from 1, which leaves 0 free to mean "not found". In "Cable tray" six characters
// come before "tray", so the result is 7.
TEST(GetTextPosition, OneBasedAndCaseSensitive)
{
    EXPECT_EQ(GetTextPosition(QStringLiteral("Cable tray"), QStringLiteral("tray")), 7);
    EXPECT_EQ(GetTextPosition(QStringLiteral("Cable tray"), QStringLiteral("Tray")), 0);
    EXPECT_EQ(GetTextPosition(QString(), QStringLiteral("a")), 0);
}

TEST(Captions, ProperCaseAndShortenedPaths)
{
    EXPECT_EQ(ProperCase(QStringLiteral("jean DUPONT\tlot\n2 élec-tricité")),
              QStringLiteral("Jean Dupont\tLot\n2 Élec-tricité"));
    // A slash does not start a new word, so the folder names after it become small letters.
    EXPECT_EQ(ProperCase(QStringLiteral("/home/JEAN/devis")), QStringLiteral("/home/jean/devis"));

    // A caption shows the path as it is on disk.
    EXPECT_EQ(ShortenPathForCaption(QStringLiteral("/data/DEVIS lot.dev"), 3), QStringLiteral("?"));
    EXPECT_EQ(ShortenPathForCaption(QStringLiteral("/data/DEVIS lot.dev"), 12), QStringLiteral("...S lot.dev"));
    EXPECT_EQ(ShortenPathForCaption(QStringLiteral("/data/DEVIS lot.dev"), 22), QStringLiteral("/data/DEVIS lot.dev"));
}

// A word starts at the beginning of the text or after a blank, a tab or one of the line-break
// characters up to the carriage return. Digits, apostrophes, hyphens and brackets do not start
// one, so "2X1,5" becomes "2x1,5" and "l'ÉTÉ" becomes "L'été".
TEST(ProperCase, NamesWithAccentsDigitsAndPunctuation)
{
    const struct {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"", u""},
        {u"ELECTRICITE 000123", u"Electricite 000123"},
        {u"éCLAIRAGE  extérieur", u"Éclairage  Extérieur"},
        {u"ŒUVRE ÇA ÂTRE ÿ", u"Œuvre Ça Âtre Ÿ"},
        {u"2X1,5 mm² 16A", u"2x1,5 Mm² 16a"},
        {u"l'ÉTÉ (lot-B)/c.f.@[z]_^", u"L'été (lot-b)/c.f.@[z]_^"},
        {u"a\tb\nc\vd\fe\rf", u"A\tB\nC\vD\fE\rF"},
        {u"\u00a0ab", u"\u00a0ab"}, // a no-break space is no separator
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(ProperCase(text), QString::fromUtf16(c.expected)) << text.toStdString();
        // WriteProperCase writes into the caller's buffer and returns the position after the last
        // character written. The buffer has one extra # on each side, and both must still be there
        // afterwards, which shows that it neither starts early nor adds a terminator.
        QString written(text.size() + 2, QLatin1Char('#'));
        EXPECT_EQ(WriteProperCase(text, written.data() + 1), written.data() + 1 + text.size());
        EXPECT_EQ(written, QLatin1Char('#') + ProperCase(text) + QLatin1Char('#'));
    }
    // A null character inside the text does not end it, and the letter after it is capitalised.
    // The length of 3 is given explicitly because the literal would otherwise be read up to the
    // null.
    EXPECT_EQ(ProperCase(QStringView(u"x\0y", 3).toString()), QStringView(u"X\0Y", 3).toString());
    // Every character below U+0250 as the first of a word and inside one: as QChar cases it.
    for (char16_t u = 1; u < 0x250; ++u) {
        const QChar c(u);
        const bool separator = u == u' ' || (u >= u'\t' && u <= u'\r');
        // The character is doubled so that one call shows it in both places: first in the text,
        // then after itself. When it is a separator, its second copy must stay unchanged.
        const QString shown = ProperCase(QString(c) + c);
        EXPECT_EQ(shown[0], c.toUpper()) << int(u);
        EXPECT_EQ(shown[1], separator ? c : c.toLower()) << int(u);
    }
}

// The text is cut to the given length and then back to the last blank. For 20, "Supply and fitting
// o" becomes "Supply and fitting". Without a blank to go back to, the cut stays at the exact
// length, as with the alphabet case. Tabs and other control characters are dropped without leaving
// a blank, so "a\tcd" becomes "acd". A zero or negative length gives an empty text.
TEST(ShortenTextAtWord, FirstLineCutAtAWord)
{
    const struct {
        const char* text;
        int length;
        const char* expected;
    } cases[] = {
        {"Supply and fitting of cable trays", 20, "Supply and fitting"},
        {"abcdefghijklmnopqrstuvwxyz1234", 20, "abcdefghijklmnopqrst"},
        {"  Cable  ", 20, "Cable"},
        {"Cable trays\r\nsecond line", 40, "Cable trays"},
        {"a\tcd ef", 20, "acd ef"},
        {"\nAB CD", 10, "AB CD"},
        {"A\x01"
         "B C",
         20, "AB C"},
        {"Cœur de réseau", 40, "Cœur de réseau"},
        {"", 10, ""},
        {"word", 0, ""},
        {"word", -3, ""},
        // Exact lengths: a text that fits keeps its last word only with room for a blank after it.
        {"Cable trays", 12, "Cable trays"},
        {"Cable trays", 11, "Cable"},
        {"Cable trays", 6, "Cable"},
        {"Cable trays", 5, "Cable"},
        {"Cabletrays", 10, "Cabletrays"},
        {"Cabletrays", 11, "Cabletrays"},
        {" x", 1, "x"},
        {"   ", 20, " "},
        {"é à ç", 4, "é à"},
        {"Câble \"R2V\" 3G1,5 mm²", 12, "Câble \"R2V\""},
        // A line break ends the text once two characters are kept, else it is skipped.
        {"a\nb c", 10, "ab c"},
        {"ab\ncd ef", 10, "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortenTextAtWord(QString::fromUtf8(c.text), c.length), QString::fromUtf8(c.expected)) << c.text;
}

// Each opening bracket is paired with the next closing one, with no nesting: in "A [b [c] d] e"
// the part "[b [c]" goes and " d] e" stays. A bracket without a partner after it is left as it is.
// Blanks at the end of the result are trimmed, while the one before a removed code inside the text
// remains.
TEST(TaskPath, BracketedCodesAreRemoved)
{
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Lot 1 [L1]/Cables [C-2]", "Lot 1 /Cables"},
        {"[a][b]", ""},
        {"A [b [c] d] e", "A  d] e"},
        {"Open [code", "Open [code"},
        {"A ]b[ c", "A ]b[ c"},
        {"Plain", "Plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveBracketedCodes(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(TaskPath, NodeFoundByPositionKey)
{
    // Items are owned by the tree or by their parent item, so they are freed with the tree and
    // need no delete here.
    QTreeWidget tree;
    auto* lot = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Lot 1 [L1]")));
    lot->setData(0, Qt::UserRole, QStringLiteral("1A"));
    auto* other = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Lot 2")));
    // This key ends with "12A", so a lookup of position 12 that compared only the end of the key
    // would wrongly stop here. The whole key must match the number followed by A.
    other->setData(0, Qt::UserRole, QStringLiteral("112A"));
    auto* cables = new QTreeWidgetItem(lot, QStringList(QStringLiteral("Cables [C-2]")));
    cables->setData(0, Qt::UserRole, QStringLiteral("12A"));

    // The path joins the texts from the top item down to the one found, with the codes removed:
    // "Lot 1 [L1]" and "Cables [C-2]" give "Lot 1 /Cables".
    EXPECT_EQ(GetTaskPathWithoutCodes(tree, 12, QStringLiteral("/")), QStringLiteral("Lot 1 /Cables"));
    EXPECT_EQ(GetTaskPathWithoutCodes(tree, 112, QStringLiteral("/")), QStringLiteral("Lot 2"));
    EXPECT_EQ(GetTaskPathWithoutCodes(tree, 13, QStringLiteral("/")), QString());
    // The node now carries the key for 20000, yet the result is empty: that position lies outside
    // the range the lookup accepts.
    cables->setData(0, Qt::UserRole, QStringLiteral("20000A"));
    EXPECT_EQ(GetTaskPathWithoutCodes(tree, 20000, QStringLiteral("/")), QString());
}

// The first two characters are used and the rest ignored, so "1FX" gives 16 + 15 = 31. A character
// that is not a digit or a capital A to F counts as 0: "G1" gives 1 and "fe" gives 0. A single
// digit is taken as the low one, so "A" is 10.
TEST(HexToByte, OneOrTwoUpperCaseDigits)
{
    const struct {
        const char* digits;
        int value;
    } cases[] = {{"00", 0}, {"FE", 254}, {"FF", 255}, {"A", 10}, {"1F", 31},
                 {"fe", 0}, {"G1", 1},   {"1FX", 31}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HexToByte(QString::fromLatin1(c.digits)), c.value) << c.digits;
}

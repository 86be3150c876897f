/*
 * Gathers the small helpers for rounding and reading numbers, cleaning and shortening texts,
 * splitting paths, finding and deleting files, and turning keys, columns and colours into other
 * forms. Most are independent functions; the number readers, the dialog start and the separator
 * detection also depend on the settings in G(), such as the decimal separator and the temporary
 * folder. DetectColumnSeparator is the longest path: it reads a file, chooses its separator and
 * writes a tab-separated copy, relying on DeleteFileIfExists, whose true means failure.
 */
#include "startup/GeneralUtilities.h"

#include "platform/ini/IniFile.h"
#include "platform/shell/FileLock.h"
#include "platform/shell/Folders.h"
#include "startup/Globals.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace startup {

namespace {

constexpr double Nudge = 1e-8;
// Keeps the nudge below one unit of the last decimal: at 7 decimals it is a tenth of a unit, at 8
// it would be a whole one and shift the results.
constexpr int MaxDecimals = 7;
// 10 to the power of 0 to MaxDecimals, as std::pow gives them (exactly).
constexpr double PowersOfTen[MaxDecimals + 1] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
constexpr int MaxRemovalsPerKind = 501;
constexpr int KeptAfterRemoval = 255;
constexpr int IniBufferSize = 255;
constexpr int MaxColumn = 256;
constexpr int LowestCentredPosition = 10;
constexpr int TaskKeyLength = 16;
constexpr int NoTaskPosition = 20000;

QChar Separator()
{
    return QLatin1Char('/');
}

double NudgedAwayFromZero(double value, double sign)
{
    return sign >= 0 ? value + Nudge : value - Nudge;
}

// Rounds to a whole number, halves to the even neighbour.
double RoundHalfEven(double value)
{
    // The floor makes the fraction positive for negative values too: -2.5 gives -3 and 0.5, and as
    // -3 is odd the result is -2. In the same way 2.5 gives 2 and 3.5 gives 4.
    const double down = std::floor(value);
    const double diff = value - down;
    if (diff < 0.5)
        return down;
    if (diff > 0.5)
        return down + 1;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

// Converting a double outside the range of the integer type is undefined in C++, so the value is
// limited to -32768..32767 first.
qint16 ClampToInt16(double value)
{
    return qint16(
        std::clamp(value, double(std::numeric_limits<qint16>::min()), double(std::numeric_limits<qint16>::max())));
}

// Rounds the middle of the area, then the middle less half the window, both with halves to even.
// An area from 0 of size 1081 and a window of 300 give 540, then 390. A window larger than its
// area would give a negative place and gets 10 instead.
qint16 CenteredPosition(int areaStart, int areaSize, int windowSize)
{
    const double middle = RoundHalfEven(areaStart + areaSize / 2.0);
    const qint16 position = ClampToInt16(RoundHalfEven(ClampToInt16(middle) - windowSize / 2.0));
    return std::max<qint16>(position, LowestCentredPosition);
}

// Removes `ch` one occurrence at a time from the left; each removal keeps at
// most 255 characters of what followed it.
QString RemoveCharacter(QString text, QChar ch)
{
    // The limit makes a 502nd occurrence stay in the text. The shortening applies at the first
    // removal already: 600 characters with one match at index 10 come out as 10 + 255 = 265.
    for (int removed = 0; removed < MaxRemovalsPerKind; ++removed) {
        const qsizetype at = text.indexOf(ch);
        if (at < 0)
            break;
        if (at == text.size() - 1)
            text.chop(1);
        else
            text = text.left(at) + text.mid(at + 1, KeptAfterRemoval);
    }
    return text;
}

// Characters other than 0-9 and A-F count as 0, lower-case letters included, so digits must come
// in upper case.
int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return 0;
}

// Lines of a text file split at CR LF, CR or LF, as bytes.
std::vector<QByteArray> SplitLines(const QByteArray& content)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype size = content.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = content[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(content.mid(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise add an empty line after each line.
        if (c == '\r' && i + 1 < size && content[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last line end is a line of its own, but a final line end adds none: "a", LF,
    // "b", LF gives two lines. Empty lines in between are kept.
    if (start < size)
        lines.push_back(content.mid(start));
    return lines;
}

// Characters of codes 32..126 and 161..255 and other printable characters beyond.
bool IsKeptCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 256)
        return (u >= 32 && u <= 126) || u >= 161;
    return c.isPrint();
}

// Wildcard name pattern ("*", "?"; everything else literal) as a case-blind regular expression.
QRegularExpression NamePatternExpression(const QString& pattern)
{
    // "*.*" stands for any name, even one without a dot, which the general translation below would
    // not match.
    if (pattern.isEmpty() || pattern == QLatin1String("*.*"))
        return QRegularExpression(QStringLiteral("^.*$"));
    QString expression = QStringLiteral("^");
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            expression += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    expression += QLatin1Char('$');
    return QRegularExpression(expression, QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
}

// Goes depth first, an item before its children, and returns the first match. The key is the user
// data of column 0, not the shown text.
const QTreeWidgetItem* FindItemByKey(const QTreeWidgetItem* item, const QString& key)
{
    if (item->data(0, Qt::UserRole).toString() == key)
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (const QTreeWidgetItem* found = FindItemByKey(item->child(i), key))
            return found;
    }
    return nullptr;
}

// Red goes into the lowest byte: red 255, green 128, blue 0 gives 0x000080FF.
quint32 ToBgr(const QColor& color)
{
    return quint32(color.red()) | quint32(color.green()) << 8 | quint32(color.blue()) << 16;
}

} // namespace

// Rounds to `decimals` places, or to tens, hundreds and so on when it is negative. Because of the
// nudge, halves of ordinary size go away from zero in spite of the half-even step: 2.5 to 0
// decimals gives 3 and -2.5 gives -3. More than 7 decimals are treated as 7.
double RoundToDecimals(double value, int decimals)
{
    decimals = std::min(decimals, MaxDecimals);
    if (decimals >= 0) {
        const double scale = PowersOfTen[decimals];
        const double scaled = NudgedAwayFromZero(value, value) * scale;
        // Beyond 2^52 a double has no fraction left to round.
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 0x1p52)
            return value;
        return RoundHalfEven(scaled) / scale;
    }
    // For -2 the scale is 100: 1250 becomes 12.5, is nudged and rounds to 13, giving 1300. The
    // nudge comes after the division here, so it stays tiny against the unit being rounded.
    const double scale = std::pow(10.0, -decimals);
    // With a unit too large for a double the result is taken as zero.
    if (!std::isfinite(scale))
        return 0.0;
    const double quotient = NudgedAwayFromZero(value / scale, value);
    return RoundHalfEven(quotient) * scale;
}

// Reads the number a text starts with and ignores what follows it; a text without a leading number
// gives 0. With a comma as separator, "1 234,5 kg" gives 1234.5. ReadTypedNumber is the strict
// counterpart that refuses such a text.
double ParseLocalNumber(const QString& text)
{
    QString local = text;
    const QString& separator = G().DecimalSeparator;
    if (!separator.isEmpty() && separator != QLatin1String("."))
        local.replace(separator, QLatin1String("."));

    // The number's characters with blanks, tabs and line feeds left out.
    std::string number;
    bool digits = false;
    bool point = false;
    qsizetype i = 0;
    const qsizetype size = local.size();
    const auto skipBlanks = [&] {
        while (i < size &&
               (local[i] == QLatin1Char(' ') || local[i] == QLatin1Char('\t') || local[i] == QLatin1Char('\n')))
            ++i;
    };
    skipBlanks();
    if (i < size && (local[i] == QLatin1Char('+') || local[i] == QLatin1Char('-')))
        number += char(local[i++].unicode());
    for (;; ++i) {
        skipBlanks();
        if (i >= size)
            break;
        const QChar c = local[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number += char(c.unicode());
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            number += '.';
            point = true;
        } else {
            // Any other character ends the number, and so does a second point: with a comma as
            // separator "1.234,5" turns into "1.234.5" and reads as 1.234.
            break;
        }
    }
    if (!digits)
        return 0.0;

    // Exponent: "E", an optional sign and at least one digit.
    if (i < size && (local[i] == QLatin1Char('E') || local[i] == QLatin1Char('e'))) {
        // Collected apart and joined only when a digit follows, so "12E+" still reads as 12.
        std::string exponent = "e";
        ++i;
        skipBlanks();
        if (i < size && (local[i] == QLatin1Char('+') || local[i] == QLatin1Char('-')))
            exponent += char(local[i++].unicode());
        bool exponentDigits = false;
        for (;; ++i) {
            skipBlanks();
            if (i >= size || local[i] < QLatin1Char('0') || local[i] > QLatin1Char('9'))
                break;
            exponent += char(local[i].unicode());
            exponentDigits = true;
        }
        if (exponentDigits)
            number += exponent;
    }

    const char* first = number.data();
    // std::from_chars accepts a leading minus but no plus. The text is not empty here, since at
    // least one digit was found.
    if (*first == '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, number.data() + number.size(), value);
    (void)end;
    // A number beyond the range of a double is not a number the program can use.
    if (error != std::errc())
        return 0.0;
    return value;
}

// Digits in groups of three split by a space, a no-break space or a narrow
// one, as figures are shown: "2 262,50".
static QString WithoutDigitGroups(const QString& text)
{
    // The whole text must fit, with exactly three digits in each later group. "12 34" is therefore
    // left as it is and then fails as a number, instead of becoming 1234.
    static const QRegularExpression grouped(
        QStringLiteral(R"(^[-+]?\d{1,3}(?:[ \x{00A0}\x{202F}]\d{3})+(?:[.,]\d*)?$)"));
    if (!grouped.match(text).hasMatch())
        return text;
    static const QRegularExpression blanks(QStringLiteral(R"([ \x{00A0}\x{202F}])"));
    return QString(text).remove(blanks);
}

// Accepts the text only when all of it is a number. A comma counts as a decimal point whatever the
// separator setting, so "2 262,50" gives 2262.5. `number` is overwritten even when the answer is
// false.
bool ReadTypedNumber(const QString& text, double& number)
{
    QString local = WithoutDigitGroups(text.trimmed());
    if (!G().DecimalSeparator.isEmpty())
        local.replace(G().DecimalSeparator, QStringLiteral("."));
    local.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    number = local.toDouble(&ok);
    return ok && std::isfinite(number);
}

QString WithDecimalPoint(QString text)
{
    const QString& separator = G().DecimalSeparator;
    // An empty separator must be skipped: QString::replace with an empty search text would put a
    // point around every character.
    if (separator != QLatin1String(".") && !separator.isEmpty())
        text.replace(separator, QStringLiteral("."));
    return text;
}

QString ReplaceQuotesWithApostrophes(const QString& text)
{
    QString result = text;
    return result.replace(QLatin1Char('"'), QLatin1Char('\''));
}

// Changes the caller's text in place and returns it as well, unlike ReplaceQuotesWithApostrophes,
// which leaves its argument alone.
QString ReplaceQuotesWithApostrophesInVariant(QString& text)
{
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    return text;
}

QString RemoveCarriageReturns(const QString& text)
{
    return RemoveCharacter(text, QLatin1Char('\r'));
}

// Three passes in a row, each with its own removal limit and its own cut to 255 characters after a
// match.
QString RemoveLineBreaksAndQuotes(const QString& text)
{
    return RemoveCharacter(RemoveCharacter(RemoveCharacter(text, QLatin1Char('\r')), QLatin1Char('\n')),
                           QLatin1Char('"'));
}

QString ColumnNumberToLetters(int column)
{
    // Dividing by slightly more than 26 keeps multiples of 26 with the letter before: 26 gives
    // high 0 and low 26, "Z", and 52 gives "AZ", while 27 gives 1 and 1, "AA". The last column
    // with a name is 702, "ZZ".
    const int high = int(column / 26.0001);
    const int low = column - 26 * high;
    if (column < 1 || high > 26)
        return {};
    QString name;
    if (high > 0)
        name += QChar(u'@' + high);
    // '@' is the character just before 'A', so 1 gives 'A' and 26 gives 'Z'.
    name += QChar(u'@' + low);
    return name;
}

// Tries the columns in turn, so it agrees with ColumnNumberToLetters by construction. Letters may
// be in either case; names beyond column 256, "IV", and anything else give 0.
int ColumnLettersToNumber(const QString& name)
{
    const QString wanted = name.trimmed().toUpper();
    for (int column = 1; column <= MaxColumn; ++column) {
        if (ColumnNumberToLetters(column) == wanted)
            return column;
    }
    return 0;
}

// The result keeps its final slash, so a file name can be appended directly: "/a/b.txt" gives
// "/a/".
QString GetFolderPart(const QString& path)
{
    if (path.trimmed().isEmpty() || !path.contains(Separator()))
        return {};
    return path.left(path.lastIndexOf(Separator()) + 1);
}

// A path without a slash gives an empty text, not the name itself: "b.txt" gives nothing,
// "/a/b.txt" gives "b.txt".
QString GetFileNamePart(const QString& path)
{
    if (path.trimmed().isEmpty() || !path.contains(Separator()))
        return {};
    return path.mid(path.lastIndexOf(Separator()) + 1).trimmed();
}

// Prefers the place of the last file, then the estimates folder unless it is also the temporary
// folder. In that last case the request keeps what the caller put in it.
void StartOpenDialogAt(ui::FileDialogRequest& request, const QString& lastFile)
{
    const Globals& g = G();
    if (!lastFile.isEmpty()) {
        request.folder = GetFolderPart(lastFile);
        request.fileName = GetFileNamePart(lastFile);
    } else if (g.EstimatesFolder.trimmed().compare(g.TempFolder.trimmed(), Qt::CaseInsensitive) != 0) {
        request.folder = g.EstimatesFolder;
    }
}

qint16 GetCenteredTop(int areaTop, int areaHeight, int windowHeight)
{
    return CenteredPosition(areaTop, areaHeight, windowHeight);
}

qint16 GetCenteredLeft(int areaLeft, int areaWidth, int windowWidth)
{
    return CenteredPosition(areaLeft, areaWidth, windowWidth);
}

QString ReadIniValue(const QString& section, const QString& key, const QString& path)
{
    const QString value = ini::GetPrivateProfileString(section, key, QString(), IniBufferSize, path);
    // Drops everything from the first null character on.
    const qsizetype nul = value.indexOf(QChar(0));
    return nul < 0 ? value : value.left(nul);
}

// The key holds eight levels of two characters, and the depth is the number of pairs before the
// first "00": "0102000000000000" has depth 2. A key of another length is reported and counts as
// depth 0.
int GetTaskIndexDepth(const QString& key)
{
    if (key.size() != TaskKeyLength) {
        ui::MsgBox(QStringLiteral("Wrong index length WARNING"));
        ui::MsgBox(key);
        return 0;
    }
    int depth = 0;
    while (depth < TaskKeyLength / 2 && QStringView(key).mid(2 * depth, 2) != u"00")
        ++depth;
    return depth;
}

// Keys of the tasks below begin with this prefix: "0102000000000000" gives "0102". At depth 0 it
// is empty, and an empty prefix fits every key.
QString TaskBranchPrefix(const QString& key)
{
    return key.left(2 * GetTaskIndexDepth(key));
}

// Returns the path of a tab-separated form of the file: the path itself when tabs already prevail,
// else a rewritten copy in the temporary folder. An empty result means failure.
QString DetectColumnSeparator(const QString& path)
{
    const QFileInfo source(path);
    if (!source.exists()) {
        ui::Beep();
        return {};
    }

    QString temp = G().TempFolder;
    if (temp.isEmpty())
        temp = shell::TempPath();
    // The parts are joined as they stand, so the temporary folder must end with a slash.
    const QString copy = temp + source.fileName();
    // A file that already sits in the temporary folder is rewritten in place.
    const bool sameFile = QFileInfo(copy).exists() && QFileInfo(copy).canonicalFilePath() == source.canonicalFilePath();
    // True from DeleteFileIfExists means an old copy could not be removed, which it has already
    // told the user. When source and copy are the same file, deleting would destroy the input.
    if (!sameFile && DeleteFileIfExists(copy, false))
        return {};

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        ui::MsgBox(Text(3272) + QLatin1Char(' ') + path, ui::vbExclamation, QString());
        return {};
    }
    const QByteArray content = in.readAll();
    in.close();
    const std::vector<QByteArray> lines = SplitLines(content);

    // Only the longest line, the first one among equals, decides on the separator.
    QByteArray longest;
    for (const QByteArray& line : lines) {
        if (line.size() > longest.size())
            longest = line;
    }
    const qsizetype semicolons = longest.count(';');
    const qsizetype tabs = longest.count('\t');
    const qsizetype bars = longest.count('|');
    // Tabs must outnumber both others. With 3 tabs and 3 semicolons the file is rewritten.
    if (semicolons < tabs && bars < tabs)
        return path;

    // A tie between the two goes to the bar. Every occurrence of the chosen character becomes a
    // tab, even inside quotes.
    const char separator = semicolons > bars ? ';' : '|';
    // One CR LF anywhere gives all lines that ending; otherwise they get LF. The last line
    // receives one even if the source had none.
    const QByteArray lineEnd = content.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    // QSaveFile replaces the target only on commit, so a source rewritten in place survives a
    // failed write. Errors of the writes below also surface there.
    QSaveFile out(copy);
    // A source in the temporary folder that another holds is not replaced.
    if ((sameFile && shell::FileLock::IsLockedByOther(copy)) || !out.open(QIODevice::WriteOnly)) {
        ui::MsgBox(Text(3272) + QLatin1Char(' ') + copy, ui::vbExclamation, QString());
        return {};
    }
    for (QByteArray line : lines) {
        line.replace(separator, '\t');
        out.write(line);
        out.write(lineEnd);
    }
    if (!out.commit()) {
        ui::MsgBox(Text(3272) + QLatin1Char(' ') + copy, ui::vbExclamation, QString());
        return {};
    }
    return copy;
}

// Returns the name without its folder, or an empty text when nothing matches. A pattern ending in
// a slash has an empty name part and matches any file of that folder.
QString GetFirstMatchingFile(const QString& pattern)
{
    if (pattern.trimmed().isEmpty() || pattern.contains(QChar(0)))
        return {};
    const qsizetype slash = pattern.lastIndexOf(Separator());
    const QString folder = slash < 0 ? QStringLiteral(".") : pattern.left(slash + 1);
    const QString name = pattern.mid(slash + 1);

    const bool wildcard = name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
    // An exact name needs no scan. If it is not found as written, the scan below still compares
    // without regard to case.
    if (!wildcard && !name.isEmpty() && QFileInfo(pattern).isFile())
        return name;

    const QDir dir(folder);
    if (!dir.exists())
        return {};
    const QRegularExpression expression = NamePatternExpression(name);
    // The first in plain character order, whatever the locale.
    QString first;
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& file : files) {
        if ((first.isEmpty() || file < first) && expression.match(file).hasMatch())
            first = file;
    }
    return first;
}

// A missing file counts as not locked, while one that cannot be opened for reading counts as
// locked, whatever the reason.
bool IsFileLocked(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    if (shell::FileLock::IsLockedByOther(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    file.close();
    return false;
}

// Returns true when the file is still there because it could not be removed, and false when it is
// gone or never existed. `quiet` suppresses the message, not the result.
bool DeleteFileIfExists(const QString& path, bool quiet)
{
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone needs the second test to be deleted
    // too.
    if (!info.exists() && !info.isSymLink())
        return false;

    QString failure;
    if (shell::FileLock::IsLockedByOther(path)) {
        failure = qt_error_string(EBUSY);
    } else {
        QFile file(path);
        if (file.remove())
            return false;
        failure = file.errorString();
    }
    if (!quiet) {
        ui::SetMousePointer(ui::MousePointer::Default);
        ui::MsgBox(Text(3436) + QLatin1Char(' ') + path + QStringLiteral("\n\n") + failure, ui::vbCritical, Text(2118));
    }
    return true;
}

// Maps a system colour index to the nearest role of the application's palette, as 0x00BBGGRR.
// Index 25 and those outside the list give 0, which is black.
quint32 GetSystemColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    const auto active = [&](QPalette::ColorRole role) { return ToBgr(palette.color(QPalette::Active, role)); };
    const auto inactive = [&](QPalette::ColorRole role) { return ToBgr(palette.color(QPalette::Inactive, role)); };
    switch (index) {
    case 0: return active(QPalette::Button);                                  // scroll bar
    case 1: return active(QPalette::Dark);                                    // desktop
    case 2: return active(QPalette::Highlight);                               // active caption
    case 3: return inactive(QPalette::Highlight);                             // inactive caption
    case 4: return active(QPalette::Window);                                  // menu
    case 5: return active(QPalette::Base);                                    // window
    case 6: return active(QPalette::Shadow);                                  // window frame
    case 7: return active(QPalette::WindowText);                              // menu text
    case 8: return active(QPalette::Text);                                    // window text
    case 9: return active(QPalette::HighlightedText);                         // caption text
    case 10: return active(QPalette::Window);                                 // active border
    case 11: return inactive(QPalette::Window);                               // inactive border
    case 12: return active(QPalette::Dark);                                   // application workspace
    case 13: return active(QPalette::Highlight);                              // highlight
    case 14: return active(QPalette::HighlightedText);                        // highlighted text
    case 15: return active(QPalette::Button);                                 // button face
    case 16: return active(QPalette::Dark);                                   // button shadow
    case 17: return ToBgr(palette.color(QPalette::Disabled, QPalette::Text)); // grey text
    case 18: return active(QPalette::ButtonText);                             // button text
    case 19: return inactive(QPalette::HighlightedText);                      // inactive caption text
    case 20: return active(QPalette::Light);                                  // button highlight
    case 21: return active(QPalette::Shadow);                                 // 3D dark shadow
    case 22: return active(QPalette::Midlight);                               // 3D light
    case 23: return active(QPalette::ToolTipText);                            // tooltip text
    case 24: return active(QPalette::ToolTipBase);                            // tooltip background
    case 26: return active(QPalette::Link);                                   // hot-tracked item
    case 27: return active(QPalette::Highlight);                              // active caption gradient
    case 28: return inactive(QPalette::Highlight);                            // inactive caption gradient
    case 29: return active(QPalette::Highlight);                              // menu highlight
    case 30: return active(QPalette::Window);                                 // menu bar
    default: return 0;
    }
}

int GetTextPosition(const QString& text, const QString& searched)
{
    if (text.isEmpty())
        return 0;
    // Positions count from 1, and a failed search turns -1 into 0.
    return int(text.indexOf(searched, 0, Qt::CaseSensitive)) + 1;
}

QString ProperCase(const QString& text)
{
    QString result;
    result.resize(text.size());
    WriteProperCase(text, result.data());
    return result;
}

namespace {

// ASCII in proper case: [0] within a word, [1] at a word's start. The separators are all ASCII.
struct ProperCaseAscii {
    std::array<std::array<char16_t, 128>, 2> written{};
    std::array<bool, 128> startsWord{};
};

constexpr ProperCaseAscii MakeProperCaseAscii()
{
    ProperCaseAscii table;
    for (char16_t u = 0; u < 128; ++u) {
        // Setting this bit folds A-Z onto a-z; the range test then rejects other characters, such
        // as '@', which the same bit turns into a backquote.
        const char16_t folded = u | 0x20;
        const bool letter = folded >= u'a' && folded <= u'z';
        table.written[0][u] = letter ? folded : u;
        table.written[1][u] = letter ? char16_t(u & ~0x20) : u;
        // Only these characters start a new word. Hyphens and apostrophes do not, so "jean-paul
        // O'NEIL" becomes "Jean-paul O'neil".
        table.startsWord[u] = u == u' ' || (u >= u'\t' && u <= u'\r') || u == 0;
    }
    return table;
}

constexpr ProperCaseAscii kProperCaseAscii = MakeProperCaseAscii();

} // namespace

// Writes exactly one character for each one read, so `out` needs room for text.size() of them, and
// returns the end of what it wrote. No terminator is added.
QChar* WriteProperCase(QStringView text, QChar* out)
{
    bool wordStart = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            *out++ = wordStart ? c.toUpper() : c.toLower();
            // Characters beyond ASCII never start a word, not even a no-break space.
            wordStart = false;
            continue;
        }
        *out++ = QChar(kProperCaseAscii.written[wordStart][u]);
        wordStart = kProperCaseAscii.startsWord[u];
    }
    return out;
}

QString ShortenPathForCaption(const QString& path, int length)
{
    if (length < 4)
        return QStringLiteral("?");
    // Leaves room for the three dots. With length 10, a path of 7 characters stays whole and one
    // of 8 becomes "..." and its last 7.
    const int kept = length - 3;
    if (path.size() > kept)
        return QStringLiteral("...") + path.right(kept);
    return path;
}

QString EstimateCaption(const QString& path, int length)
{
    // Without a slash the search gives -1, so the name is taken from index 0, whole.
    return ShortenPathForCaption(path.mid(path.lastIndexOf(Separator()) + 1), length);
}

// Cuts at the last blank within `length` characters: "Concrete wall" at 10 is walked as "Concrete
// w" and gives "Concrete". A single long word has no blank and is cut hard: "Reinforcement" at 5
// gives "Reinf".
QString ShortenTextAtWord(const QString& text, int length)
{
    if (text.isEmpty())
        return {};
    QStringView trimmed(text);
    while (!trimmed.isEmpty() && trimmed.front() == u' ')
        trimmed = trimmed.sliced(1);
    while (!trimmed.isEmpty() && trimmed.back() == u' ')
        trimmed.chop(1);
    // A text shorter than the length is walked with one blank after it, which keeps its last word.
    const qsizetype limit = std::max(length, 0);
    const qsizetype walked = std::min(trimmed.size() + (trimmed.size() < limit ? 1 : 0), limit);
    if (walked == 0)
        return {};

    QString result(walked, Qt::Uninitialized);
    QChar* const begin = result.data();
    QChar* out = begin;
    for (qsizetype i = 0; i < walked; ++i) {
        const QChar c = i < trimmed.size() ? trimmed[i] : QChar(u' ');
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            // A tab or line end closes the text once two characters are written, and its blank
            // lets the last word survive the cut below. Earlier ones are dropped.
            if (out - begin >= 2) {
                *out++ = u' ';
                break;
            }
        } else if (IsKeptCharacter(c)) {
            *out++ = c;
        }
    }
    // base() points just past the blank found, or at `begin` when there is none. The test below
    // therefore ignores both a missing blank and one in first place.
    QChar* const blank = std::find(std::make_reverse_iterator(out), std::make_reverse_iterator(begin), u' ').base();
    if (blank - begin > 1)
        out = blank - 1;
    if (out == begin)
        return {};
    result.truncate(out - begin);
    return result;
}

// Removes each "[...]" from its opening bracket to the next closing one and trims the end each
// time: "Walls [12] [A]" gives "Walls". An opening bracket without a closing one ends the work and
// stays.
QString RemoveBracketedCodes(const QString& text)
{
    QString result = text;
    for (;;) {
        const qsizetype open = result.indexOf(QLatin1Char('['));
        if (open < 0)
            break;
        const qsizetype close = result.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        result.remove(open, close - open + 1);
        qsizetype end = result.size();
        while (end > 0 && result[end - 1] == QLatin1Char(' '))
            --end;
        result.truncate(end);
    }
    return result;
}

QString GetTaskPathWithoutCodes(const QTreeWidget& tree, int position, const QString& separator)
{
    if (position >= NoTaskPosition)
        return {};
    // Items carry their position followed by "A" as key, so 12 is looked up as "12A".
    const QString key = QString::number(position) + QLatin1Char('A');
    const QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < tree.topLevelItemCount() && !found; ++i)
        found = FindItemByKey(tree.topLevelItem(i), key);
    if (!found)
        return {};
    QStringList texts;
    // Climbing from the item to its root and prepending puts the root's text first.
    for (const QTreeWidgetItem* item = found; item; item = item->parent())
        texts.prepend(item->text(0));
    return RemoveBracketedCodes(texts.join(separator));
}

// Uses the first two digits: "1F" gives 16 * 1 + 15 = 31. A single digit gives its own value and
// an empty text 0.
int HexToByte(QStringView digits)
{
    if (digits.size() < 2)
        return digits.isEmpty() ? 0 : HexDigitValue(digits[0]);
    return 16 * HexDigitValue(digits[0]) + HexDigitValue(digits[1]);
}

} // namespace startup

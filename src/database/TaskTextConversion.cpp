/*
 * Rewrites the task texts of an estimate from plain or rich text into records of separated fields,
 * one group of fields per line of text. ConvertTaskTexts reads the rows, has the rich ones turned
 * into HTML by an outside program in a single run, and writes the records back in one transaction.
 * For each text TaskTextLines finds the plain characters, CutTaskText divides them into lines, and
 * TaskTextRecord joins the lines with their formatting. Rich texts without HTML fall back to
 * PlainTextOfRichText and lose their formatting.
 */
#include "database/TaskTextConversion.h"

#include "database/ConversionSteps.h"
#include "database/EstimateUpgrade.h"
#include "database/Globals.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Entry.h"
#include "platform/sheet/files/Files.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <map>
#include <optional>

namespace database {

namespace {

using startup::Text;

constexpr int LongestLine = 255;
// How far back from a full line a blank is looked for, so that words are not split.
constexpr int BlankSearch = 100;
constexpr int MostPositions = 99999;
constexpr int RecordPiece = 128;
// Five minutes, for the whole batch of texts.
constexpr int ConversionTimeoutMs = 300000;
const QString kDefaultFont = QStringLiteral("Arial");
// Told when the formatted texts are taken without their formatting.
constexpr int PlainTextsNotice = 9251;
const QString kSeparator = QStringLiteral("|~|");

// Appends `value` and the separator: a leading blank when it is not negative.
void AppendNumber(QString& record, long long value)
{
    // Slot 0 holds the blank. A number that is not negative is written from slot 1, so 12 gives "
    // 12"; a negative one starts at slot 0 and its minus sign takes the place of the blank.
    char digits[24] = {' '};
    char* const start = digits + (value < 0 ? 0 : 1);
    const char* const end = std::to_chars(start, std::end(digits), value).ptr;
    record += QLatin1StringView(digits, end);
    record += kSeparator;
}

// Appends a switch and the separator: "-1" when on, " 0" when off.
void AppendSwitch(QString& record, bool on)
{
    record += on ? QLatin1StringView("-1") : QLatin1StringView(" 0");
    record += kSeparator;
}

// Tests flags in turn, with justified first; left and unset alignment both end at 2.
int AlignmentCode(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignJustify)
        return 6;
    if (alignment & Qt::AlignHCenter)
        return 3;
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        return 4;
    return 2;
}

bool IsRichText(const QString& text)
{
    return text.startsWith(QLatin1String("{\\rtf"));
}

// Whether a text document given `text` as plain text gives it back as it is:
// it has none of the characters a document makes line breaks or blanks of
// (only line feeds, tabs, printable ASCII and accented Latin-1 letters).
bool KeptByTextDocument(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\n' || u == u'\t' || (u >= 0x20 && u < 0x7F) || (u >= 0xC0 && u <= 0xFF);
    });
}

// Drops trailing lines whose trimmed text is empty, keeping one.
void DropTrailingEmptyLines(std::vector<TaskTextLine>& lines)
{
    // A record holds at least one line, so an empty list receives one with default values.
    while (lines.size() > 1 && lines.back().text.trimmed().isEmpty())
        lines.pop_back();
    if (lines.empty())
        lines.emplace_back();
}

// The stored texts converted to HTML by the office program, by task; empty
// when it is not installed or failed.
std::map<int, QString> ConvertedToHtml(const std::map<int, QString>& rich)
{
    std::map<int, QString> html;
    const QString program = sheet::XlsConverterProgram();
    const QFileInfo info(program);
    QTemporaryDir work;
    // An empty map is a normal result: the caller then takes the texts without formatting.
    if (rich.empty() || program.isEmpty() || !info.isExecutable() || !work.isValid())
        return html;
    const QString output = work.filePath(QStringLiteral("out"));
    QDir().mkpath(output);
    // A profile of its own in the temporary folder keeps this run apart from an office program the
    // user already has open.
    QStringList arguments = {QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                             QStringLiteral("--headless"),
                             QStringLiteral("--convert-to"),
                             QStringLiteral("html"),
                             QStringLiteral("--outdir"),
                             output};
    // The file name carries the index of the task, so t7.rtf comes back as t7.html and is matched
    // to its task without relying on order. Each file is closed at the end of its pass, before the
    // program starts.
    for (const auto& [task, text] : rich) {
        QFile file(work.filePath(QStringLiteral("t%1.rtf").arg(task)));
        if (!file.open(QIODevice::WriteOnly))
            return html;
        file.write(text.toLatin1());
        arguments << file.fileName();
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // After a failed start or the timeout the process is killed and waited for, so that it has
    // ended before the temporary folder is removed.
    if (!process.waitForStarted() || !process.waitForFinished(ConversionTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return html;
    }
    // A text whose output is absent is left out of the map; the caller notices this by comparing
    // the sizes.
    for (const auto& [task, text] : rich) {
        QFile file(QDir(output).filePath(QStringLiteral("t%1.html").arg(task)));
        if (file.open(QIODevice::ReadOnly))
            html[task] = QString::fromUtf8(file.readAll());
    }
    return html;
}

// The stored record padded with blanks to whole pieces of 128 characters.
QString StoredRecord(QString record)
{
    // Rounds up to whole pieces: 130 characters give (130 + 127) / 128 = 2 pieces, so 256
    // characters.
    const qsizetype pieces = (record.size() + RecordPiece - 1) / RecordPiece;
    record.resize(pieces * RecordPiece, QLatin1Char(' '));
    return record;
}

// The stored record of a task text stored as `stored` (trimmed), with its
// conversion to HTML when it is a rich text.
QString ConvertedRecord(const QString& stored, const QString& html)
{
    return StoredRecord(TaskTextRecord(TaskTextLines(stored, html, kDefaultFont)));
}

} // namespace

// Returns pairs of start and end, the end not included. Here i is the 1-based position in the text
// and n the length of the current line. A line feed stays at the end of its line: "ab", line feed,
// "cd" gives (0,3) and (3,5).
std::vector<std::pair<int, int>> CutTaskText(const QString& text)
{
    std::vector<std::pair<int, int>> lines;
    const int length = int(text.size());
    int start = 0;
    int n = 0;
    for (int i = 1; i <= MostPositions; ++i) {
        ++n;
        int end = 0;
        bool last = false;
        bool backOne = false;
        // Tested before the line feed, so a line feed as the last character does not open a
        // further empty line.
        if (i >= length) {
            end = i;
            last = true;
        } else if (text.at(i - 1) == QLatin1Char('\n')) {
            end = i;
        } else if (n < LongestLine) {
            continue;
        } else {
            end = i - BlankSearch - 1;
            backOne = true;
            // Looks back from the full line for a blank and cuts behind it. With 300 characters
            // and the last blank within reach at position 240, the lines are (0,240) and
            // (240,300).
            for (int b = i; b >= i - BlankSearch && b > start; --b) {
                if (text.at(b - 1) == QLatin1Char(' ')) {
                    end = b;
                    backOne = false;
                    break;
                }
            }
        }
        // The limit matters for an empty text: i is 1 there, and the pair becomes (0,0), one empty
        // line.
        lines.emplace_back(start, std::min(end, length));
        if (last)
            break;
        start = backOne ? end - 1 : end;
        // The loop adds 1, so the scan continues with the first character of the new line.
        i = start;
        n = 0;
    }
    return lines;
}

// Writes the number of lines, then 14 fields per line in a fixed order, each closed by the
// separator, the last one too. A reader counts fields, so their order and number must not change.
// The record of the one-line text "ab" begins " 1|~|ab|~| 2|~|-1|~| 3|~| 0|~|".
QString TaskTextRecord(const std::vector<TaskTextLine>& lines)
{
    QString record;
    AppendNumber(record, qsizetype(lines.size()));
    for (const TaskTextLine& line : lines) {
        record += line.text;
        record += kSeparator;
        AppendNumber(record, line.alignment);
        AppendSwitch(record, true);
        AppendNumber(record, 3);
        AppendNumber(record, 0);
        record += line.fontName;
        record += kSeparator;
        AppendNumber(record, line.fontSize);
        AppendSwitch(record, line.bold);
        AppendSwitch(record, line.italic);
        AppendSwitch(record, line.underline);
        AppendSwitch(record, line.strikeOut);
        AppendNumber(record, 0);
        AppendSwitch(record, false);
        AppendSwitch(record, false);
    }
    return record;
}

std::vector<TaskTextLine> TaskTextLines(const QString& stored, const QString& html, const QString& defaultFont)
{
    std::optional<QTextDocument> document;
    // Without HTML a rich text is reduced to its characters, and from there on it is treated like
    // a plain one.
    QString text = html.isEmpty() && IsRichText(stored) ? PlainTextOfRichText(stored) : stored;
    // A plain text the document would give back as it is goes without one.
    if (!html.isEmpty() || !KeptByTextDocument(text)) {
        document.emplace();
        if (!html.isEmpty())
            document->setHtml(html);
        else
            document->setPlainText(text);
        // Taken back from the document so that positions in the text are also positions in the
        // document, which the cursor below relies on.
        text = document->toPlainText();
    }
    std::vector<TaskTextLine> lines;
    for (const auto& [start, end] : CutTaskText(text)) {
        TaskTextLine line;
        line.text = text.mid(start, end - start);
        // The line feed only marks the cut; the record keeps the lines apart by itself.
        if (line.text.endsWith(QLatin1Char('\n')))
            line.text.chop(1);
        line.fontName = defaultFont;
        if (!html.isEmpty()) {
            QTextCursor cursor(&*document);
            // A cursor reports the format of the character before it, so start + 1 gives that of
            // the first character of the line. The limit keeps the position inside the text for an
            // empty last line. The whole line takes the format of this one character.
            cursor.setPosition(std::min(start + 1, int(text.size())));
            const QTextCharFormat format = cursor.charFormat();
            const QStringList families = format.fontFamilies().toStringList();
            if (!families.isEmpty())
                line.fontName = families.front();
            // Stored in twentieths of a point, rounded: 12 points give 240 and 10.5 give 210.
            // Without a size in the HTML the default of TaskTextLine stays.
            if (format.fontPointSize() > 0)
                line.fontSize = int(format.fontPointSize() * 20 + 0.5);
            line.bold = format.fontWeight() >= QFont::Bold;
            line.italic = format.fontItalic();
            line.underline = format.fontUnderline();
            line.strikeOut = format.fontStrikeOut();
            // Alignment belongs to the paragraph, so the pieces of one cut paragraph share it.
            line.alignment = AlignmentCode(document->findBlock(start).blockFormat().alignment());
        } else {
            line.alignment = 2;
        }
        lines.push_back(line);
    }
    DropTrailingEmptyLines(lines);
    return lines;
}

// Walks once through the RTF, keeping a stack that says for each open group whether its text is
// dropped. Control words other than paragraph, line, tab and Unicode characters leave nothing in
// the result.
QString PlainTextOfRichText(const QString& rich)
{
    static const QStringList skippedGroups = {
        QStringLiteral("fonttbl"), QStringLiteral("colortbl"), QStringLiteral("stylesheet"), QStringLiteral("info"),
        QStringLiteral("pict"),    QStringLiteral("header"),   QStringLiteral("footer")};
    QString plain;
    // The bottom entry stands for the text outside groups and is not popped, so a surplus closing
    // brace cannot empty the stack.
    std::vector<bool> skipping = {false};
    const qsizetype size = rich.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = rich.at(i);
        if (c == QLatin1Char('{')) {
            // A nested group inherits the state, so groups inside a font table are dropped with
            // it.
            skipping.push_back(skipping.back());
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (skipping.size() > 1)
                skipping.pop_back();
            continue;
        }
        // Line ends in the RTF source are only layout; real breaks come from the words par and
        // line.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c != QLatin1Char('\\')) {
            if (!skipping.back())
                plain += c;
            continue;
        }
        if (++i >= size)
            break;
        const QChar next = rich.at(i);
        if (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')) {
            if (!skipping.back())
                plain += next;
        } else if (next == QLatin1Char('\'')) {
            bool ok = false;
            // Two hex digits name a Cp1252 character: \'e9 is code 233, an accented e. Adding 2 to
            // i passes over the digits.
            const int code = rich.mid(i + 1, 2).toInt(&ok, 16);
            i += 2;
            if (ok && !skipping.back())
                plain += sheet::Cp1252Char(static_cast<unsigned char>(code));
        } else if (next == QLatin1Char('*')) {
            // Marks a group that readers may ignore when they do not know it, so the rest of the
            // group is dropped.
            skipping.back() = true;
        } else if (next.isLetter()) {
            // Splits a control word into letters, an optional signed number and one blank that
            // ends it. For "\fs24 Hi" the word is "fs", the parameter "24", and the blank is
            // swallowed, so the text continues with "Hi".
            qsizetype j = i;
            while (j < size && rich.at(j).isLetter())
                ++j;
            const QString word = rich.mid(i, j - i);
            qsizetype k = j;
            if (k < size && (rich.at(k) == QLatin1Char('-') || rich.at(k).isDigit()))
                ++k;
            while (k < size && rich.at(k).isDigit())
                ++k;
            const QString parameter = rich.mid(j, k - j);
            if (k < size && rich.at(k) == QLatin1Char(' '))
                ++k;
            // Set one short because the loop adds 1 itself.
            i = k - 1;
            if (skippedGroups.contains(word))
                skipping.back() = true;
            if (skipping.back())
                continue;
            if (word == QLatin1String("par") || word == QLatin1String("line"))
                plain += QLatin1Char('\n');
            else if (word == QLatin1String("tab"))
                plain += QLatin1Char('\t');
            else if (word == QLatin1String("u")) {
                // RTF writes codes above 32767 as negative numbers; the mask brings them back:
                // -3913 becomes 61623, which is U+F0B7.
                plain += QChar(char16_t(parameter.toInt() & 0xFFFF));
                if (i + 1 < size && rich.at(i + 1) != QLatin1Char('\\') && rich.at(i + 1) != QLatin1Char('{'))
                    ++i; // the stand-in character after a Unicode character
            }
        }
    }
    while (plain.endsWith(QLatin1Char('\n')))
        plain.chop(1);
    return plain;
}

// Gives the record for a text that needs no outside program, and nothing for a rich one. It trims
// as ConvertTaskTexts does, so the same stored text gives the same record.
std::optional<QString> PlainTaskTextRecord(const QString& stored)
{
    const QString trimmed = stored.trimmed();
    if (IsRichText(trimmed))
        return std::nullopt;
    return ConvertedRecord(trimmed, QString());
}

void ConvertTaskTexts(const QString& path, bool& failed, bool& copyMade)
{
    // Set before the first step, so the early return below already counts as a failure.
    failed = true;
    G().TextConversionDone = true;
    if (!EnsureEstimateReplica(path, copyMade))
        return;
    // The timer is started again below on success and on an engine error, since ErrorNumberOf
    // brings both back to this function.
    SetUpgradeStatusTimer(false);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    ShowUpgradeStatus(Text(1782));
    QCoreApplication::processEvents();
    dao::Error failure(0, QString());
    bool plainOnly = false;
    const int error = dao::ErrorNumberOf(
        [&] {
            dao::Workspace workspace = dao::DBEngine::CreateWorkspace(QStringLiteral("TaskTexts"));
            dao::Database db = workspace.OpenDatabase(path, true);
            ShowUpgradeStatus(Text(1772) + QLatin1Char(' '));
            std::vector<std::pair<QString, QString>> tasks;
            std::map<int, QString> rich;
            {
                // The rows are read completely, and the block ends the reader before the same
                // table is updated.
                dao::RowReader rows = db.ReadRows(
                    QStringLiteral("SELECT WPRIndex, WPRDataMemo FROM WordProc ORDER BY WPRPosOnScreen, WPRIndex"));
                while (rows.Next()) {
                    const QString stored = rows.Value(1).toString().trimmed();
                    // The key is the index the task is about to get in tasks, so this must stay
                    // ahead of the emplace_back.
                    if (IsRichText(stored))
                        rich[int(tasks.size())] = stored;
                    tasks.emplace_back(rows.Value(0).toString(), stored);
                }
            }
            // Runs before the transaction is opened, as the outside program may take minutes.
            const std::map<int, QString> html = ConvertedToHtml(rich);
            // True as soon as one rich text came back without HTML, even when the others were
            // converted.
            plainOnly = !rich.empty() && html.size() < rich.size();
            workspace.BeginTrans();
            for (std::size_t i = 0; i < tasks.size(); ++i) {
                // Shows progress at 50, 100 and so on, and lets the window repaint.
                if ((i + 1) % 50 == 0) {
                    ShowUpgradeStatus(Text(1770) + QLatin1Char(' ') + QString::number(i + 1));
                    QCoreApplication::processEvents();
                }
                const auto found = html.find(int(i));
                const QString record =
                    ConvertedRecord(tasks[i].second, found == html.end() ? QString() : found->second);
                db.Execute(QStringLiteral("UPDATE WordProc SET WPRDataMemo = ? WHERE WPRIndex = ?;"),
                           {record, tasks[i].first});
            }
            // An error in the loop skips the commit, so the updates are confirmed together or not
            // at all.
            workspace.CommitTrans();
            db.Close();
        },
        &failure);
    failed = error != 0;
    ui::SetMousePointer(ui::MousePointer::Default);
    ShowUpgradeStatus(QString());
    SetUpgradeStatusTimer(true);
    // A failure takes precedence: the notice about lost formatting appears only when the records
    // were written.
    if (failed) {
        ShowConversionFailure(6573, failure);
    } else if (plainOnly) {
        ui::MsgBox(Text(PlainTextsNotice), ui::vbInformation);
    }
}

} // namespace database

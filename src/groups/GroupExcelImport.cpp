/*
 * Brings groups in from spreadsheets in two separate ways. In the first, ConvertFrameRows turns
 * sheet rows into a transfer file of labelled lines, guided by the labels in row 1, and
 * ReadFrameFile takes such a file apart into blocks that FindFrameGroup matches against the list.
 * Writer and reader share the line prefixes and the end marker, so a change to one needs the same
 * change in the other. In the second, ReplaceGroupRowsFromSheet exchanges a group's stored rows
 * for those of a workbook's second sheet within one transaction.
 */
#include "groups/GroupExcelImport.h"

#include "groups/GroupCompositionRows.h"
#include "groups/GroupList.h"
#include "platform/dao/Collation.h"
#include "platform/sheet/Workbook.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>

namespace groups {

using startup::Text;

namespace {

// Columns A to IV. Besides the labels in row 1, this also bounds the column codes PackRowFlags
// accepts.
constexpr int MappingColumns = 256;
constexpr int ParameterCount = 26;
// With 26 parameters the labels are the texts 614 to 639; 640 is already the prefix of a parameter
// line.
constexpr int FirstParameterLabel = 614;
constexpr int MaxParameterLines = 101;
constexpr int MaxValueLength = 255;
constexpr int RowsSheetNumber = 2;
constexpr int FirstSheetRow = 3;
constexpr int FirstCodeColumn = 30; // AD
constexpr char EndOfBlock[] = "---END GROUP---";
constexpr int KeptParameters = 32;       // list columns 116 to 147
constexpr int KeptParameterText = 30001; // the joined lines
// The failures of a rows replacement: the old rows not deleted, the new ones not written.
constexpr int RowsNotDeletedText = 3496;
constexpr int RowsNotWrittenText = 3349;

QString Number(double value, int decimals)
{
    // The number is formatted with a point, which then gives way to the program's separator: with
    // a comma, 12.5 at two decimals becomes "12,50". ReadNumber turns it back.
    QString text = QString::number(value, 'f', decimals);
    return text.replace(QLatin1Char('.'), startup::G().DecimalSeparator);
}

// A number typed with the program's decimal separator or with a point.
std::optional<double> ReadNumber(QString text)
{
    text = text.trimmed().replace(startup::G().DecimalSeparator, QStringLiteral("."));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The line a parameter cell "name=value" gives, empty when none.
QString ParameterLine(const QString& cell)
{
    const int equal = cell.indexOf(QLatin1Char('='));
    // The name needs at least one character, so a cell without "=" or starting with it gives no
    // line.
    if (equal < 1)
        return {};
    const QString name = cell.left(equal);
    QString value = cell.mid(equal + 1).left(MaxValueLength).trimmed();
    // A leading quote marks a text value. W="oak" loses the first quote, has the closing one
    // turned into a blank and trimmed away, and ends as TEXT:W=oak. Without the quote the value
    // must read as a number: H=2 becomes NUMBER:H=2 with five decimals, while H=oak gives nothing.
    if (value.startsWith(QLatin1Char('"'))) {
        value = value.mid(1).trimmed();
        if (const int quote = value.indexOf(QLatin1Char('"')); quote >= 0)
            value = value.replace(quote, 1, QLatin1Char(' ')).trimmed();
        return Text(640) + QStringLiteral("TEXT:") + name + QLatin1Char('=') + value;
    }
    const std::optional<double> number = ReadNumber(value);
    if (!number)
        return {};
    return Text(640) + QStringLiteral("NUMBER:") + name + QLatin1Char('=') + Number(*number, 5);
}

QString ValueAfterBracket(const QString& line)
{
    // Cuts after the first bracket, so later brackets stay part of the value; a line without one
    // is taken whole.
    const int bracket = line.indexOf(QLatin1Char(']'));
    return (bracket < 0 ? line : line.mid(bracket + 1)).trimmed().left(MaxValueLength);
}

QString CellText(const sheet::Sheet& sheet, int row, int col)
{
    return sheet.text(row, col).trimmed();
}

} // namespace

QStringList FrameFieldLabels()
{
    // The order is the default column order: three group fields in columns 1 to 3, then the
    // parameters in 4 to 29.
    QStringList labels{Text(703), Text(691), Text(700)};
    for (int i = 0; i < ParameterCount; ++i)
        labels << Text(FirstParameterLabel + i);
    return labels;
}

QString FrameTransferFile()
{
    return startup::G().TempFolder + QStringLiteral("XLGrp.TMP");
}

QString FrameMappingFile()
{
    return startup::G().UserSettingsFolder + QStringLiteral("XLGroupsOrder.TMP");
}

QStringList ReadFrameMapping()
{
    QFile file(FrameMappingFile());
    QStringList labels;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        while (!in.atEnd() && labels.size() < MappingColumns)
            labels << in.readLine();
    }
    // A missing or short file falls back to the default labels, padded with empty ones to 256. An
    // empty label means that ConvertFrameRows skips the column.
    if (labels.size() != MappingColumns) {
        labels = FrameFieldLabels();
        while (labels.size() < MappingColumns)
            labels << QString();
    }
    return labels;
}

QString ConvertFrameRows(const sheet::Sheet& sheet, const std::vector<std::pair<int, int>>& rows)
{
    QStringList mapping;
    for (int col = 1; col <= MappingColumns; ++col)
        mapping << sheet.text(1, col);
    {
        QSaveFile order(FrameMappingFile());
        // The line end after the last label matters: if column 256 has no label, ReadFrameMapping
        // would otherwise count 255 lines and discard the mapping.
        if (order.open(QIODevice::WriteOnly))
            order.write(mapping.join(QStringLiteral("\r\n")).append(QStringLiteral("\r\n")).toUtf8());
        order.commit();
    }
    // Parameter columns are recognised by this mark anywhere in the label, unlike the three group
    // fields, whose labels must match exactly.
    const QString parameterMark = Text(613) + QLatin1Char(' ');
    QString text;
    for (const auto& [first, last] : rows)
        for (int row = first; row <= last; ++row) {
            // Lines follow the column order. Group fields are written even from blank cells,
            // whereas a parameter cell that gives no line is left out.
            for (int col = 1; col <= MappingColumns; ++col) {
                const QString& label = mapping.at(col - 1);
                QString line;
                if (label.isEmpty())
                    continue;
                if (label == Text(703))
                    line = Text(702) + sheet.text(row, col);
                else if (label == Text(691))
                    line = Text(690) + sheet.text(row, col);
                else if (label == Text(700))
                    line = Text(699) + Number(sheet.number(row, col), 2);
                else if (label.contains(parameterMark))
                    line = ParameterLine(sheet.text(row, col));
                if (!line.isEmpty())
                    text += line + QStringLiteral("\r\n");
            }
            // Written for each row, even one without lines, to keep neighbouring rows from running
            // into one block.
            text += QLatin1String(EndOfBlock) + QStringLiteral("\r\n");
        }
    // QSaveFile puts the new content in place only on commit, so a failed write does not leave a
    // half-written transfer file.
    QSaveFile file(FrameTransferFile());
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return file.errorString();
    return {};
}

std::vector<FrameBlock> ReadFrameFile(const QString& path)
{
    std::vector<FrameBlock> blocks;
    QFile file(path);
    // A file that cannot be opened gives the same empty result as one without blocks.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return blocks;
    QTextStream in(&file);
    while (!in.atEnd()) {
        FrameBlock block;
        bool any = false;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (line.compare(QLatin1String(EndOfBlock), Qt::CaseInsensitive) == 0)
                break;
            any = true;
            // A repeated reference, name or quantity line replaces the earlier value, while
            // parameter lines add up to at most 101. A quantity that cannot be read counts as 0.
            if (line.startsWith(Text(702), Qt::CaseInsensitive))
                block.reference = ValueAfterBracket(line);
            else if (line.startsWith(Text(690), Qt::CaseInsensitive))
                block.name = ValueAfterBracket(line);
            else if (line.startsWith(Text(699), Qt::CaseInsensitive))
                block.quantity = ReadNumber(ValueAfterBracket(line)).value_or(0);
            else if (line.startsWith(Text(640), Qt::CaseInsensitive) && line.trimmed().size() > 3 &&
                     block.parameters.size() < MaxParameterLines)
                block.parameters << line.trimmed();
        }
        // A marker directly after another one yields no block. Lines after the last marker still
        // form one, so the final marker may be absent.
        if (any || !block.reference.isEmpty())
            blocks.push_back(block);
    }
    return blocks;
}

QStringList ImportedGroupParameters(const QStringList& lines)
{
    QStringList kept;
    qsizetype joined = 0;
    for (const QString& line : lines) {
        // The length is checked before a line is added, so the line that crosses the limit is kept
        // whole: at 29990 a line of 20 characters still goes in, making 30011 with its separator,
        // and the next one is refused.
        if (joined >= KeptParameterText || kept.size() == KeptParameters)
            break;
        kept << line;
        joined += line.size() + 1;
    }
    return kept;
}

int FindFrameGroup(const GroupList& list, const FrameBlock& block)
{
    const bool byReference = !block.reference.isEmpty();
    const bool byName = !block.name.isEmpty();
    if (!byReference && !byName)
        return -1;
    for (int row = 0; row < list.count(); ++row) {
        const GroupRecord& g = list.row(row).group;
        // A field the block leaves blank is not compared; if both are given, both must match. The
        // first matching row wins.
        if ((!byReference || dao::SameText(g.reference.trimmed(), block.reference.trimmed())) &&
            (!byName || dao::SameText(g.name.trimmed(), block.name.trimmed())))
            return row;
    }
    return -1;
}

QString PackRowFlags(const QString& option, const QString& codeO, const QString& codeP, double ownTime, int ownKind)
{
    const QString o = codeO.trimmed(), p = codeP.trimmed();
    // Without a two-character code in either cell the flags take the plain form with time and
    // kind. Otherwise the result is letter, code and code, and ownTime and ownKind are not used.
    if (o.size() != 2 && p.size() != 2)
        return PackFutureUse(option, ownTime, ownKind, false);
    const QChar letter = LabourLetter(option);
    const auto code = [](const QString& text) {
        const int col = startup::ColumnLettersToNumber(text.toUpper());
        // Codes outside AD to IV become "00": "af" is column 32 and gives "AF", while "AC" is
        // column 29 and gives "00".
        return col >= FirstCodeColumn && col <= MappingColumns ? text.toUpper() : QStringLiteral("00");
    };
    return letter + QLatin1Char('|') + code(o) + QLatin1Char('|') + code(p);
}

QString ReplaceGroupRowsFromSheet(dao::Workspace& workspace, const dao::Database& base, int index,
                                  const sheet::Workbook& book)
{
    // Looking the field up without an error shows that this base has it. The insert then gets one
    // more column and placeholder, and each row one more value at the end.
    const bool priceBook =
        dao::ErrorNumberOf([&] {
            base.TableDefs()[QStringLiteral("ArticlesInGroup")].Fields()[QStringLiteral("ZizaZuvoQuantity")];
        }) == 0;
    // A workbook without a second sheet leaves the stored rows untouched and returns the empty
    // text, as success does.
    if (book.sheetCount() < RowsSheetNumber)
        return {};
    const sheet::Sheet& rows = book.sheet(RowsSheetNumber);
    const QString insert =
        QStringLiteral("INSERT INTO ArticlesInGroup (ArticleOrder, ArticleQuantity, AuxGroupIndex, ArticleDescription, "
                       "ArticleReference, ArticleFamilly, ArticleSupplier, ArticleUserField, ArticlePath, "
                       "ArticleDatabase, ArticleFutureUse%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2)")
            .arg(priceBook ? QStringLiteral(", ZizaZuvoQuantity") : QString(),
                 priceBook ? QStringLiteral(", ?") : QString());
    dao::Error failure(0, QString());
    // Switched once the delete has passed, so the message names the step that failed.
    int failedText = RowsNotDeletedText;
    // Delete and inserts belong to one transaction, so a failure halfway through the sheet can be
    // rolled back to the old rows.
    workspace.BeginTrans();
    const int error = dao::ErrorNumberOf(
        [&] {
            base.Execute(QStringLiteral("DELETE FROM ArticlesInGroup WHERE AuxGroupIndex = ?"), {index});
            failedText = RowsNotWrittenText;
            for (int row = FirstSheetRow; row <= rows.lastRow(); ++row) {
                bool empty = true;
                // Columns 2 to 6 decide whether a row is filled; a quantity alone does not count.
                // The first blank row ends the import, and rows below it are not read.
                for (int col = 2; col <= 6 && empty; ++col)
                    empty = CellText(rows, row, col).isEmpty();
                if (empty)
                    break;
                // The values must keep the order of the insert's column list. Sheet row 3 becomes
                // ArticleOrder 1, and texts are cut to the lengths given here.
                QVariantList values{row - 2,
                                    rows.number(row, 1),
                                    index,
                                    rows.text(row, 2).left(255),
                                    rows.text(row, 3).left(50),
                                    rows.text(row, 4).left(20),
                                    rows.text(row, 5).left(20),
                                    rows.text(row, 6).left(20),
                                    int(rows.number(row, 7)),
                                    rows.text(row, 8).left(40),
                                    PackRowFlags(rows.text(row, 9), rows.text(row, 15), rows.text(row, 16),
                                                 rows.number(row, 17), int(rows.number(row, 18)))};
                if (priceBook)
                    values << rows.number(row, 10);
                base.Execute(insert, values);
            }
        },
        &failure);
    if (error == 0) {
        workspace.CommitTrans();
        return {};
    }
    // Rollback runs in its own error guard and does not write to failure, so the returned text
    // still describes the first error.
    dao::ErrorNumberOf([&] { workspace.Rollback(); });
    return Text(failedText) + QStringLiteral("\n\n") + failure.Description();
}

} // namespace groups

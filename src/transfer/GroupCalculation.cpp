/*
 * Feeds a calculation group's workbook its inputs, recalculates it, and reads labels, rows and
 * document tag answers back from it. The quantity goes in as a defined name and imported
 * parameters as cells of sheet 1, so both must be set before ReadGroupCalcLabels and ReadCalcRows
 * read the results. ReadCalcRows also gathers the cells that EvaluateCalcSubGroup later pastes
 * into a sub-group's own workbook, and the raw cells that WriteVirtualRowLines turns into record
 * fields. The attachment functions share two fixed file names in the temporary folder, so one run
 * replaces the copies of the run before.
 */
#include "transfer/GroupCalculation.h"

#include "database/FieldFiles.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/Globals.h"
#include "transfer/GroupExpansion.h"
#include "transfer/TransferFile.h"

#include <QFile>
#include <QLocale>

namespace transfer {

using startup::Text;

namespace {

constexpr int LabelColumn = 26; // Z
constexpr int ValueColumn = 27; // AA
constexpr int UnitRow = 1;
constexpr int QuantityRow = 2;
constexpr int NameRow = 3;
constexpr int UnitSize = 10;
constexpr int NameSize = 250;
constexpr int CalcSheetNumber = 1;
constexpr int RowsSheetNumber = 2;
constexpr int FirstRow = 3;
constexpr int LastSheetRow = 65536;
// Columns 24 to 70 are kept as a block of 47 cells; VirtualCell turns a sheet column back into an
// index of that block, so both have to start from this constant.
constexpr int FirstVirtualColumn = 24;
constexpr int LastVirtualColumn = 70;
constexpr int VirtualAsTextColumn = 25;
constexpr int OwnTimeColumn = 17;
constexpr int OwnKindColumn = 18;
// In bytes: a stored field shorter than this counts as holding no document, and no copy is made.
constexpr int LeastStoredDocument = 100;
constexpr int HandOverFromColumn = 15;
constexpr int HandOverToColumn = 16;
constexpr int FirstHandOverColumn = 30; // AD
constexpr int HandOverRows = 500;
constexpr char GroupQuantityName[] = "GROUP_QUANTITY";
constexpr int MaxParameterSize = 255;
constexpr int WorkbookCopyText = 4655;
constexpr int DocumentCopyText = 4317;

// A label value: cut to `size` with its double quotes made blanks; "0" counts as none.
QString LabelValue(const sheet::Sheet& calc, int row, int size)
{
    QString value = calc.text(row, ValueColumn).trimmed();
    if (value.size() > size)
        value = value.left(size).replace(QLatin1Char('"'), QLatin1Char(' '));
    return value == QLatin1String("0") ? QString() : value;
}

// A value in AA is used only when the label beside it in Z carries the expected program text,
// whatever its case, so a workbook that uses these cells for something else leaves the label at
// its default.
bool Labelled(const sheet::Sheet& calc, int row, int text)
{
    return calc.text(row, LabelColumn).trimmed().compare(Text(text).trimmed(), Qt::CaseInsensitive) == 0;
}

// Expects trimmed text and compares the whole of it: "-" marks a text row, while "-1" remains a
// quantity.
bool TextRowMark(const QString& quantity)
{
    return quantity == QLatin1String("-") || quantity.compare(QLatin1String("I"), Qt::CaseInsensitive) == 0;
}

QString Temp(const char* name)
{
    return startup::G().TempFolder + QLatin1String(name);
}

// A failed write is not reported: the partial file is removed, so the absence of the file is the
// sign that no copy was made.
void WriteWorkbookCopy(sheet::Workbook& book)
{
    const QString path = Temp(GroupWorkbookCopy);
    const int current = book.currentSheet();
    try {
        // The copy is written with the calculation sheet current. The book stays in use
        // afterwards, so the sheet that was current is put back below, on failure too.
        book.setCurrentSheet(CalcSheetNumber);
        book.write(path);
    } catch (const std::exception&) {
        QFile::remove(path);
    }
    book.setCurrentSheet(current);
}

// Three outcomes: a group without a record or with too small a field leaves no file and shows
// nothing; a failure removes the file and shows a message; otherwise the extracted document gets
// its tags filled.
void WriteDocumentCopy(const dao::Database& base, long key, const GroupTagValues& values, const GroupStepShown& step)
{
    const QString path = Temp(GroupDocumentCopy);
    QString failure;
    bool held = false;
    // Database errors come back as a number, while the field helpers report theirs as text in
    // `failure`. Either one has to lead to the message below.
    const int error = dao::ErrorNumberOf([&] {
        dao::Recordset group =
            base.OpenRecordset(QStringLiteral("SELECT WinWord FROM Groups WHERE MasterGroupIndex = ?"),
                               {qlonglong(key)}, dao::dbOpenSnapshot);
        if (group.EOF_())
            return;
        QByteArray bytes;
        failure = database::ReadFieldBytes(group(0), bytes);
        held = failure.isEmpty() && bytes.size() >= LeastStoredDocument;
        if (held)
            failure = database::ExtractFieldToFile(group(0), path);
    });
    // The helper's own text says more than a number, so the number is used only when there is no
    // text.
    if (error != 0 && failure.isEmpty())
        failure = QString::number(error);
    if (!failure.isEmpty()) {
        QFile::remove(path);
        ui::MsgBox(Text(3452) + QStringLiteral("\n\n") + failure, ui::vbCritical, Text(4318));
        return;
    }
    // Runs after the recordset has gone out of scope and with the file complete on disk. When no
    // filler is set, the copy keeps its tags as stored.
    if (held && G().FillGroupDocumentTags)
        G().FillGroupDocumentTags(path, values, step);
}

// A cell as a document shows it: a number with the program's decimal separator.
QString CellText(const sheet::Sheet& sheet, int row, int col)
{
    const sheet::Value value = sheet.value(row, col);
    return value.isNumber() ? TransferNumberText(value.asNumber()).trimmed() : sheet.text(row, col);
}

// A virtual row's cell, its line breaks and double quotes removed.
QString VirtualCell(const GroupRow& row, int column)
{
    const std::size_t at = std::size_t(column - FirstVirtualColumn);
    return at < row.virtualCells.size() ? startup::RemoveLineBreaksAndQuotes(row.virtualCells[at]).trimmed()
                                        : QString();
}

// Text that is no number counts as 0, so a named field with unreadable content is still written,
// with 0.
double VirtualNumber(const QString& text)
{
    double value = 0;
    return startup::ReadTypedNumber(text, value) ? value : 0;
}

// A number kept when within its limits, else 0.
double Within(double value, double least, double most)
{
    return value >= least && value <= most ? value : 0;
}

// The C locale keeps "." as the decimal separator whatever the user's settings: 1.5 with 6
// decimals gives "1.500000".
QString Fixed(double value, int decimals)
{
    return QLocale::c().toString(value, 'f', decimals);
}

// The kind is recognised by the program's own texts, so the match follows the program's language.
// Anything else, an empty cell included, gives X, which WriteVirtualRowLines takes as no kind.
QChar KindLetter(const QString& kind)
{
    static constexpr std::pair<int, char> letters[] = {{4630, 'R'}, {5149, 'O'}, {5886, 'P'},
                                                       {1270, 'B'}, {6708, 'G'}, {3651, 'Y'}};
    for (const auto& [text, letter] : letters)
        if (kind.compare(Text(text).trimmed(), Qt::CaseInsensitive) == 0)
            return QLatin1Char(letter);
    return u'X';
}

// A sub-group row's hand-over: columns 15 and 16 name, by two letters each, a
// column of this calculation sheet (AD to IV) and the sub-group's column that receives it.
void ReadHandOver(const sheet::Workbook& book, const sheet::Sheet& rows, int r, GroupRow& row)
{
    // The row may be a copy of a stored one, so earlier values are cleared first. Column 0 then
    // stands for "no hand-over", which EvaluateCalcSubGroup refuses.
    row.handOverColumn = 0;
    row.handOver.clear();
    if (!row.file.trimmed().endsWith(QLatin1String(SubGroupFileTag), Qt::CaseInsensitive))
        return;
    const QString from = rows.text(r, HandOverFromColumn).trimmed();
    const QString to = rows.text(r, HandOverToColumn).trimmed();
    const int source = startup::ColumnLettersToNumber(from);
    const int target = startup::ColumnLettersToNumber(to);
    // Columns before AD are refused on both sides. AD is 1 * 26 + 4 = 30, the first column
    // allowed.
    if (from.size() != 2 || to.size() != 2 || source < FirstHandOverColumn || target < FirstHandOverColumn)
        return;
    const sheet::Sheet& calc = book.sheet(CalcSheetNumber);
    row.handOverColumn = target;
    row.handOverCode = from.toUpper();
    // The values are copied now, from the evaluated sheet, because the sub-group is evaluated
    // later in another workbook. Index 0 holds sheet row 1.
    for (int i = 1; i <= HandOverRows; ++i)
        row.handOver.push_back(calc.value(i, source));
}

} // namespace

// A label that is missing or not recognised leaves its field empty or 0, which tells the caller to
// keep the group's own text or the inserted quantity.
GroupCalcLabels ReadGroupCalcLabels(const sheet::Workbook& book)
{
    GroupCalcLabels labels;
    const sheet::Sheet& calc = book.sheet(CalcSheetNumber);
    if (Labelled(calc, UnitRow, 6608))
        labels.unit = LabelValue(calc, UnitRow, UnitSize);
    if (Labelled(calc, NameRow, 4446))
        labels.name = LabelValue(calc, NameRow, NameSize);
    if (Labelled(calc, QuantityRow, 5561))
        labels.quantity = calc.number(QuantityRow, ValueColumn);
    return labels;
}

void SetGroupQuantity(sheet::Workbook& book, double quantity)
{
    // Written with 15 significant digits and ".", so binary noise disappears: 0.1 + 0.2 is defined
    // as "0.3".
    const QString value = QLocale::c().toString(quantity, 'g', 15);
    // The name is redefined only when its text differs, but the recalculation below runs either
    // way, as cells may have changed since the last one.
    if (book.nameDefinition(QLatin1String(GroupQuantityName)) != value)
        book.defineName(QLatin1String(GroupQuantityName), value);
    book.recalcAll();
}

// Leaves the book not recalculated, so a caller has to do that before reading results. "B12=3,5"
// splits at index 3: the reference has one letter, giving column 2, then row 12, and 3.5 is
// written as a number.
bool ApplyImportedParameter(sheet::Workbook& book, const QString& assignment, bool asNumber)
{
    const qsizetype equal = assignment.indexOf(QLatin1Char('='));
    // Covers both a line without "=" (-1) and one with nothing before it (0).
    if (equal < 1)
        return false;
    const QString reference = assignment.left(equal).trimmed().toUpper();
    qsizetype letters = 0;
    while (letters < reference.size() && reference[letters] >= u'A' && reference[letters] <= u'Z')
        ++letters;
    bool ok = false;
    const int row = reference.mid(letters).trimmed().toInt(&ok);
    // A reference that does not begin with a letter gets column 0 and fails the range test below;
    // this includes forms such as "$B$12".
    const int col = letters > 0 ? startup::ColumnLettersToNumber(reference.left(letters)) : 0;
    if (!ok || row < 1 || row > sheet::MaxRows || col < 1 || col > sheet::MaxCols)
        return false;
    // Only the first "=" separates, so a text value may hold more of them: "AA3=a=b" writes "a=b".
    const QString value = assignment.mid(equal + 1).trimmed();
    sheet::Sheet& calc = book.sheet(CalcSheetNumber);
    if (!asNumber) {
        calc.setText(row, col, value);
        return true;
    }
    double number = 0;
    // An empty number is refused, whereas the text branch above accepts an empty value and so can
    // blank a cell.
    if (value.isEmpty() || !ParseGroupQuantity(value, number))
        return false;
    calc.setNumber(row, col, number);
    return true;
}

// Recalculates once after the last line instead of per cell. When several lines name the same
// cell, the last one accepted wins.
void ApplyImportedParameters(sheet::Workbook& book, const QStringList& lines)
{
    const QString number = Text(640) + QStringLiteral("NUMBER:");
    const QString text = Text(640) + QStringLiteral("TEXT:");
    bool written = false;
    for (const QString& line : lines) {
        const QString cell = line.trimmed();
        if (cell.startsWith(number, Qt::CaseInsensitive))
            written |= ApplyImportedParameter(book, cell.mid(number.size()).left(MaxParameterSize), true);
        else if (cell.startsWith(text, Qt::CaseInsensitive))
            written |= ApplyImportedParameter(book, cell.mid(text.size()), false);
    }
    if (written)
        book.recalcAll();
}

bool EvaluateCalcSubGroup(sheet::Workbook& book, const GroupRow& row)
{
    if (row.handOverColumn < FirstHandOverColumn || row.handOverColumn > sheet::MaxCols)
        return false;
    sheet::Sheet& calc = book.sheet(CalcSheetNumber);
    // A protected sheet refuses the paste over its locked cells.
    for (int i = 1; i <= int(row.handOver.size()); ++i)
        if (!calc.canEdit(i, row.handOverColumn))
            return false;
    try {
        // An error from here on also gives false, but the quantity and part of the column may
        // already have been written.
        SetGroupQuantity(book, row.quantity);
        for (std::size_t i = 0; i < row.handOver.size(); ++i)
            calc.setValue(int(i) + 1, row.handOverColumn, row.handOver[i]);
        // SetGroupQuantity recalculated before the paste, so formulas that use the pasted cells
        // need this second pass.
        book.recalcAll();
    } catch (const sheet::Error&) {
        return false;
    }
    return true;
}

// A bad quantity does not stop the reading: `badRow` keeps the first one and the remaining rows
// are still returned, so the caller has to test it.
CalcRowsRead ReadCalcRows(const sheet::Workbook& book, const std::vector<GroupRow>& stored)
{
    CalcRowsRead read;
    const sheet::Sheet& rows = book.sheet(RowsSheetNumber);
    const int last = rows.lastRow();
    for (int r = FirstRow; r <= last; ++r) {
        // The stored row is found by sheet position, not by the number of rows read so far: sheet
        // row 5 takes stored[2] even when row 4 is blank and skipped. Rows beyond the stored ones
        // start from defaults.
        const std::size_t place = std::size_t(r - FirstRow);
        GroupRow row = place < stored.size() ? stored[place] : GroupRow{};
        row.description = rows.text(r, 2);
        row.reference = rows.text(r, 3);
        row.family = rows.text(r, 4);
        row.supplier = rows.text(r, 5);
        row.userField = rows.text(r, 6);
        row.directory = int(rows.number(r, 7));
        row.file = rows.text(r, 8);
        // A row counts as blank when file, description and quantity are all empty; a reference or
        // supplier alone does not keep it.
        if (row.file.trimmed().isEmpty() && row.description.trimmed().isEmpty() && rows.text(r, 1).trimmed().isEmpty())
            continue;
        const bool virtualRow = row.file.trimmed().compare(QLatin1String(VirtualRowFile), Qt::CaseInsensitive) == 0;
        if (virtualRow) {
            row.virtualCells.clear();
            for (int c = FirstVirtualColumn; c <= LastVirtualColumn; ++c)
                row.virtualCells.push_back(rows.text(r, c));
        }
        // Time and kind go together: if either cell is filled, both are taken from the sheet,
        // otherwise both stay as stored.
        if (!rows.text(r, OwnTimeColumn).trimmed().isEmpty() || !rows.text(r, OwnKindColumn).trimmed().isEmpty()) {
            row.ownTime = rows.number(r, OwnTimeColumn);
            row.ownKind = int(rows.number(r, OwnKindColumn));
        }
        ReadHandOver(book, rows, r, row);
        const sheet::Value quantity = rows.value(r, 1);
        const QString typed = quantity.asText().trimmed();
        // Must be settled before the quantity is read: a text row keeps quantity 0, and its "-" or
        // "I" must not be reported as a bad number.
        row.textRow =
            TextRowMark(typed) ||
            (virtualRow &&
             rows.text(r, VirtualAsTextColumn).trimmed().compare(Text(8113).trimmed(), Qt::CaseInsensitive) == 0);
        row.quantity = 0;
        if (!row.textRow) {
            double number = quantity.asNumber();
            // A quantity typed as text goes through the same parser as imported parameters; a
            // numeric cell is used directly.
            if (quantity.isText() && !ParseGroupQuantity(typed, number)) {
                if (read.badRow == 0)
                    read.badRow = r;
            } else if (quantity.isError() && read.badRow == 0) {
                read.badRow = r;
            }
            row.quantity = number;
        }
        read.rows.push_back(std::move(row));
    }
    return read;
}

// The fields named by the cells are first cleared in the record, so one the row does not name ends
// up empty or 0 and nothing is left from an earlier use of the record.
QStringList WriteVirtualRowLines(const GroupRow& row, TransferArticle& a)
{
    constexpr double MostAmount = 9999999999.99;
    QString flags;
    for (int column = 26; column <= 28; ++column)
        flags += VirtualCell(row, column).compare(Text(8113).trimmed(), Qt::CaseInsensitive) == 0 ? u'Y' : u'N';
    const QChar kind = KindLetter(VirtualCell(row, 29));
    a.unit.clear();
    a.currency.clear();
    a.supplyKind = a.labourKind = 0;
    a.workTime = a.unitPrice = a.discount = a.quantity = 0;
    a.comment.clear();
    std::optional<double> coeffMT, coeffWF;
    QStringList others;
    // Twenty pairs: the name stands in the even column, its value in the next one, from 30/31 to
    // 68/69. A pair without a name is passed over, and a known name given twice keeps its last
    // value.
    for (int column = 30; column <= 68; column += 2) {
        const QString name = VirtualCell(row, column).toUpper();
        if (name.isEmpty())
            continue;
        const QString text = VirtualCell(row, column + 1);
        const double number = VirtualNumber(text);
        const auto is = [&name](int t) { return name == Text(t).trimmed().toUpper(); };
        if (is(6605))
            a.unit = text.left(10);
        else if (is(4760))
            a.currency = text.size() == 3 ? text.toUpper() : QString();
        else if (is(6448))
            a.supplyKind = int(Within(number, 0, 99));
        else if (is(6277))
            a.workTime = Within(number, 0, MostAmount);
        else if (is(1599))
            a.labourKind = int(Within(number, 0, 99));
        else if (is(5487))
            a.unitPrice = Within(number, 0, MostAmount);
        else if (is(5758))
            a.discount = Within(number, 0, 99.99999);
        else if (is(5468))
            a.quantity = number == -1 ? -1 : Within(number, 0, MostAmount);
        else if (is(6458))
            a.comment = text.left(255);
        else if (is(1597) || is(1656))
            (is(1597) ? coeffMT : coeffWF) =
                number >= 0 && number <= 9.99999 ? std::optional<double>(number) : std::nullopt;
        else
            others << VirtualCell(row, column) + QLatin1Char(':') + Fixed(number, 6);
    }
    QStringList extras;
    // Written only when something differs from the defaults: "YNN" with kind R gives
    // "BOITUNCOLOR:YNNR", while "NNN" with X gives no item.
    if (flags != QLatin1String("NNN") || kind != u'X')
        extras << QStringLiteral("BOITUNCOLOR:") + flags + kind;
    extras << others;
    if (coeffMT)
        extras << QStringLiteral("TheCoeffMT:") + Fixed(*coeffMT, 8);
    if (coeffWF)
        extras << QStringLiteral("TheCoeffWF:") + Fixed(*coeffWF, 8);
    return extras;
}

// An unknown code also gives no value. The meaning of a row number depends on `book`: with a
// workbook it is a sheet row, without one it counts `rows` from 1.
std::optional<QString> GroupTagValue(const QString& code, const QString& argument, const sheet::Workbook* book,
                                     const std::vector<GroupRow>& rows)
{
    const QString kind = code.toUpper();
    if (kind == QLatin1String("RQV-") || kind == QLatin1String("RQW-")) {
        bool ok = false;
        const int row = argument.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        if (book) {
            // The rows sheet starts at row 3, so the rows above it are not answered.
            if (row < FirstRow || row > LastSheetRow)
                return std::nullopt;
            return CellText(book->sheet(RowsSheetNumber), row, 1);
        }
        if (row < 1 || std::size_t(row) > rows.size())
            return std::nullopt;
        return TransferNumberText(rows[std::size_t(row - 1)].quantity).trimmed();
    }
    if (kind != QLatin1String("CET-") && kind != QLatin1String("CEW-"))
        return std::nullopt;
    const QString cell = argument.trimmed();
    // The search starts at 1, so at least one character is left for the column: "B12" splits into
    // "B" and "12", giving column 2 and row 12.
    qsizetype digit = 1;
    while (digit < cell.size() && !cell.at(digit).isDigit())
        ++digit;
    if (digit >= cell.size())
        return std::nullopt;
    const int column = startup::ColumnLettersToNumber(cell.left(digit));
    bool ok = false;
    const int row = cell.mid(digit).toInt(&ok);
    if (!ok || column < 1 || row < 1 || row > LastSheetRow)
        return std::nullopt;
    if (book)
        return CellText(book->sheet(CalcSheetNumber), row, column);
    // A plain group's first sheet is its rows.
    if (std::size_t(row) > rows.size())
        return QString();
    const GroupRow& r = rows[std::size_t(row - 1)];
    switch (column) {
    case 1: return TransferNumberText(r.quantity).trimmed();
    case 2: return r.description;
    case 3: return r.reference;
    case 4: return r.family;
    case 5: return r.supplier;
    case 6: return r.userField;
    case 7: return QString::number(r.directory);
    case 8: return r.file;
    default: return QString();
    }
}

void PrepareGroupAttachments(const GroupAttachmentRequest& request, const dao::Database& base, long key,
                             sheet::Workbook* book, const GroupTagValues& values, const GroupStepShown& step)
{
    // Both old copies go first, whatever is asked for, so a file found afterwards belongs to this
    // run.
    QFile::remove(Temp(GroupDocumentCopy));
    QFile::remove(Temp(GroupWorkbookCopy));
    if (request.workbook && book) {
        step(WorkbookCopyText);
        WriteWorkbookCopy(*book);
    }
    if (request.document) {
        step(DocumentCopyText);
        WriteDocumentCopy(base, key, values, step);
    }
}

// Counterpart of PrepareGroupAttachments that creates nothing: it removes the copies the request
// leaves out and does not touch the others.
void DeleteUnwantedAttachmentCopies(const GroupAttachmentRequest& request)
{
    if (!request.document)
        QFile::remove(Temp(GroupDocumentCopy));
    if (!request.workbook)
        QFile::remove(Temp(GroupWorkbookCopy));
}

} // namespace transfer

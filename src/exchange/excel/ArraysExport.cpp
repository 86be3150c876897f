#include "exchange/excel/ArraysExport.h"

#include "attachments/LineAttachments.h"
#include "database/FieldFiles.h"
#include "exchange/excel/SheetExport.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/OfficePaths.h"
#include "startup/TextFiles.h"
#include "startup/ViewState.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <utility>

namespace excel {

using startup::Text;

namespace {

constexpr int NothingToExportText = 7402;
constexpr int UnreadableArrayText = 7532;
constexpr int ArraySheetErrorText = 3450;
constexpr int ArraysFileErrorTitle = 3328;
constexpr int ArraysFileErrorText = 2551;
constexpr int ArraysKeyLength = 16;
constexpr int LastArrayLine = 9999;
constexpr int ArrayRowLimit = 65536;
constexpr int ArrayColLimit = 256;
constexpr int SheetNameLimit = 31;

using NamedValues = std::vector<std::pair<QString, QString>>;

// A minute line whose calculation workbook may hold arrays.
struct ArrayLine {
    int number = 0;
    QString freeField;
    QByteArray attachment;
    NamedValues fields; // field slot's caption, the value as a defined name gives it
};

// The pair of the key's deepest used level (0-based pair index; 0 when none is used).
int DeepestKeyLevel(const QString& key)
{
    for (int pair = ArraysKeyLength / 2 - 1; pair > 0; --pair)
        if (key.mid(pair * 2, 2) != QLatin1String("00"))
            return pair;
    return 0;
}

QString Quoted(const QString& text)
{
    QString inner = text;
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A field's caption as a defined name: separators and blanks become "_".
QString CaptionName(int slot)
{
    QString name = startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldCaption;
    for (QChar& c : name)
        if (c.isSpace() || QStringView(u"/\\{}[]=+-#&").contains(c))
            c = QLatin1Char('_');
    return name;
}

// The lines of the task's minute that may carry arrays: lines 1, 2 ... up to the first
// missing number; none when the task has no header line.
std::vector<ArrayLine> ArrayLinesOf(const dao::Database& estimate, const QString& key)
{
    dao::Recordset lines = estimate.OpenRecordset(
        QStringLiteral("SELECT LineNumber, FreeField, DataTextString, Description, Unit, Quantity, Reference, "
                       "Supplier, Familly, UserDefinedField, FreeUSERTextField FROM Minute "
                       "WHERE TaskIndex = ? AND LineNumber BETWEEN 0 AND ? ORDER BY LineNumber"),
        QVariantList{key, LastArrayLine}, dao::dbOpenSnapshot);
    std::vector<ArrayLine> found;
    if (lines.EOF_() || lines(0).Value().toInt() != 0) {
        lines.Close();
        return found;
    }
    constexpr int Slots[] = {2, 3, 4, 19, 18, 20, 21, 34};
    for (lines.MoveNext(); !lines.EOF_() && lines(0).Value().toInt() == int(found.size()) + 1; lines.MoveNext()) {
        ArrayLine line{lines(0).Value().toInt(), lines(1).Value().toString().leftJustified(10, u' ', true), {}, {}};
        database::ReadFieldBytes(lines(2), line.attachment);
        for (int i = 0; i < 8; ++i) {
            const QVariant value = lines(3 + i).Value();
            const QString text = Slots[i] == 4 ? QString::number(value.toDouble(), 'f', 6) : Quoted(value.toString());
            line.fields.emplace_back(CaptionName(Slots[i]), text);
        }
        found.push_back(std::move(line));
    }
    lines.Close();
    return found;
}

// The names a line's workbook computes with: the estimate's variables, then the line's fields.
NamedValues ArrayNames(const ArrayLine& line)
{
    NamedValues names;
    const startup::Globals& g = startup::G();
    const std::size_t slot = startup::SlotIndex(g.CurrentQuotationID);
    if (slot < g.Estimates.EstimateVariableNames.size())
        for (int i = 0; i < startup::EstimateVariableCount; ++i) {
            const QString name = g.Estimates.EstimateVariableNames[slot][std::size_t(i)].trimmed();
            if (!name.isEmpty())
                names.emplace_back(name,
                                   startup::WithDecimalPoint(g.Estimates.EstimateVariableValues[slot][std::size_t(i)]));
        }
    names.insert(names.end(), line.fields.begin(), line.fields.end());
    return names;
}

// Defines `names` in `book` (sheet `scope`, 0 the workbook); a name the engine refuses is left out.
void DefineArrayNames(sheet::Workbook& book, const NamedValues& names, int scope)
{
    for (const auto& [name, definition] : names) {
        try {
            book.defineName(name, definition, scope);
        } catch (const sheet::Error&) {
        }
    }
}

// The workbook's own variable names (text 2425's prefix) go before ours are defined.
void RemoveVariableNames(sheet::Workbook& book)
{
    const QString prefix = Text(2425).toUpper();
    for (int i = book.nameCount() - 1; i >= 0; --i) {
        const sheet::DefinedName& name = book.nameAt(i);
        if (!name.scope && name.name.left(4).toUpper() == prefix)
            book.deleteName(QString(name.name), 0);
    }
}

// A sheet goes out when it has a print area of its own and standard column headings.
bool IsExportedArray(const sheet::Sheet& sheet)
{
    const sheet::Range& area = sheet.pageSetup().printArea;
    const sheet::LineInfo* first = sheet.colInfo(1);
    const bool customHeading = first && !first->heading.isEmpty() && first->heading != QLatin1String("A");
    return area.row1 != 0 && area.row2 < ArrayRowLimit && area != sheet::Range::cell(1, 1) && !customHeading;
}

// The exported sheet's name: the task's label in upper case and the line number, made
// valid and unique in `book`.
QString ArraySheetName(const sheet::Workbook& book, const QString& label, int line)
{
    const QString suffix = QStringLiteral(" (%1)").arg(line, 2, 10, QLatin1Char('0'));
    QString base = label.trimmed().toUpper();
    for (QChar& c : base)
        if (QStringView(u"[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    for (int copy = 1;; ++copy) {
        const QString tail = copy == 1 ? suffix : suffix + QLatin1Char(' ') + QString::number(copy);
        const QString name = base.left(SheetNameLimit - tail.size()).trimmed() + tail;
        if (!book.findSheet(name))
            return name;
    }
}

// Copies an attachment sheet into `to`: cells with formulas and formats, line sizes,
// page setup with its print area, and the names its formulas compute with.
void CopyArraySheet(const sheet::Sheet& from, sheet::Workbook& book, int number, const NamedValues& names)
{
    sheet::Sheet& to = book.sheet(number);
    DefineArrayNames(book, names, number);
    const int lastRow = std::min(from.lastRow(), ArrayRowLimit);
    const int lastCol = std::min(from.lastCol(), ArrayColLimit);
    if (lastRow >= 1 && lastCol >= 1)
        sheet::PasteRange(to, sheet::CopyRange(from, {1, 1, lastRow, lastCol}), 1, 1);
    for (const auto& [col, info] : from.colInfos())
        if (col <= ArrayColLimit) {
            to.setColWidth(col, col, info.size);
            to.setColHidden(col, col, info.hidden);
        }
    for (const auto& [row, info] : from.rowInfos())
        if (row <= ArrayRowLimit) {
            to.setRowHeight(row, row, info.size);
            to.setRowHidden(row, row, info.hidden);
        }
    to.pageSetup() = from.pageSetup();
}

void ReportFileFailure(const QString& path, int number)
{
    ui::MsgBox(Text(ArraysFileErrorText) + startup::Space + path + QStringLiteral("\r\n\r\n") +
                   startup::ErrorNumberText({number, QString()}).trimmed(),
               ui::vbCritical, Text(ArraysFileErrorTitle));
}

// The export workbook filled sheet by sheet and written as numbered part files of
// ArraysPerPartFile sheets when it would hold more.
class ArraysGathering {
public:
    ArraysGathering() { reset(); }

    // Adds the arrays of one line; a line whose workbook cannot be used is reported and passed over.
    void addLine(const ArrayLine& line, const QString& label, const QString& messageLabel);

    bool empty() const { return empty_; }
    int parts() const { return parts_; }
    sheet::Workbook& book() { return *book_; }
    int lastFilled() const { return next_ - 1; }
    // Writes the sheets gathered so far as the next part file and starts an empty workbook;
    // false (the user told, the workbook kept) when the file could not be written.
    bool writePart();

private:
    void reset()
    {
        book_ = std::make_unique<sheet::Workbook>();
        next_ = 1;
    }
    std::unique_ptr<sheet::Workbook> book_;
    int next_ = 1;
    int parts_ = 0;
    bool empty_ = true;
};

QString PartFilePath(int part)
{
    return startup::G().TempFolder + ArraysExportName + QStringLiteral("%1.xlsx").arg(part, 3, 10, QLatin1Char('0'));
}

bool ArraysGathering::writePart()
{
    const QString path = PartFilePath(parts_ + 1);
    try {
        book_->write(path, sheet::FileFormat::Xlsx);
    } catch (const sheet::Error& failure) {
        ReportFileFailure(path, failure.number());
        return false;
    }
    ++parts_;
    reset();
    return true;
}

void ArraysGathering::addLine(const ArrayLine& line, const QString& label, const QString& messageLabel)
{
    const QString work = startup::G().TempFolder + QStringLiteral("XLMINFILE.VTS");
    if (startup::DeleteFileIfExists(work, false))
        return;
    if (!attachments::ExtractLineAttachment(line.attachment, line.freeField,
                                            attachments::AttachedFile::Workbook, work) ||
        !QFileInfo::exists(work))
        return;
    sheet::Workbook arrays;
    try {
        arrays.read(work);
    } catch (const std::exception&) {
        ui::MsgBox(Text(UnreadableArrayText) + QStringLiteral("\r\r") + Text(2528) + startup::Space +
                       QString::number(line.number) + startup::Space + Text(5350) + startup::Space + messageLabel,
                   ui::vbCritical);
        return;
    }
    const NamedValues names = ArrayNames(line);
    RemoveVariableNames(arrays);
    DefineArrayNames(arrays, names, 0);
    for (int number = 1; number <= arrays.sheetCount(); ++number) {
        arrays.setCurrentSheet(number);
        if (!IsExportedArray(arrays.sheet(number)))
            continue;
        const bool added = next_ > book_->sheetCount();
        try {
            if (added)
                book_->insertSheet(book_->sheetCount() + 1);
            book_->renameSheet(next_, ArraySheetName(*book_, label, line.number));
            CopyArraySheet(arrays.sheet(number), *book_, next_, names);
            book_->setCurrentSheet(next_);
        } catch (const sheet::Error& failure) {
            // The half-filled sheet goes, so the next array does not inherit its cells.
            if (book_->sheetCount() > 1)
                book_->deleteSheets(next_);
            else
                reset();
            ui::MsgBox(Text(ArraySheetErrorText) + QStringLiteral("\r\r") +
                           startup::ErrorNumberText({failure.number(), QString()}).trimmed(),
                       ui::vbCritical);
            return;
        }
        ++next_;
        empty_ = false;
        if (next_ > ArraysPerPartFile && !writePart())
            return;
    }
}

// Offers each part file for saving in turn; Cancel leaves the remaining ones in the temporary folder.
void OfferArrayParts(int parts)
{
    for (int part = 1; part <= parts; ++part) {
        const QString source = PartFilePath(part);
        ui::FileDialogRequest request;
        request.title = Text(2730);
        request.filter = Text(2871);
        request.fileName = QFileInfo(source).fileName();
        request.defaultSuffix = QStringLiteral("xlsx");
        const QString chosen = ui::GetSaveFileName(request);
        if (chosen.isEmpty())
            return;
        startup::FileFailure failure;
        if (QFileInfo(chosen).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
            continue;
        if (!startup::CopyFileReplacing(source, chosen, &failure)) {
            ui::MsgBox(Text(ArraysFileErrorText) + startup::Space + chosen + QStringLiteral("\r\n\r\n") +
                           startup::ErrorNumberText(failure).trimmed(),
                       ui::vbCritical, Text(ArraysFileErrorTitle));
            continue;
        }
        QFile::remove(source);
    }
}

// Writes the gathered arrays and starts the office program on them; true once started.
bool OpenArrays(ArraysGathering& gathering)
{
    sheet::Workbook& book = gathering.book();
    QString program;
    if (startup::LocateExcelInstallation(program) == QLatin1String("VS")) {
        sheet::PageSetup& page = book.sheet(gathering.lastFilled()).pageSetup();
        page.printArea = {};
        page.titleRow1 = page.titleRow2 = page.titleCol1 = page.titleCol2 = 0;
    }
    const QString path = startup::G().TempFolder + ArraysExportName + QStringLiteral(".xlsx");
    try {
        book.write(path, sheet::FileFormat::Xlsx);
    } catch (const sheet::Error& failure) {
        ReportFileFailure(path, failure.number());
        return false;
    }
    bool cancelled = false;
    program = LocateOrAskExcel(cancelled);
    if (program.isEmpty())
        return false;
    StartExcelOn(program, path);
    return true;
}

} // namespace

std::vector<ArrayTaskRecord> TasksOfArraysExport(const std::vector<ArrayTaskRecord>& records, int current)
{
    if (current < 0 || current >= int(records.size()))
        return {};
    const ArrayTaskRecord& task = records[std::size_t(current)];
    if (!task.hasSubTasks)
        return {task};
    const int level = DeepestKeyLevel(task.key);
    const QString pair = task.key.mid(level * 2, 2);
    std::vector<ArrayTaskRecord> visited;
    for (std::size_t i = std::size_t(current) + 1; i < records.size(); ++i) {
        const ArrayTaskRecord& record = records[i];
        if (record.key.startsWith(QLatin1String("FF")) || record.key.mid(level * 2, 2) != pair)
            break;
        if (!record.hasSubTasks)
            visited.push_back(record);
    }
    return visited;
}

void ExportArraysToExcel(ArraysExportWindow& window)
{
    startup::EnableEstimateWindows(false);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    int current = -1;
    const std::vector<ArrayTaskRecord> records = window.ArrayTaskRecords(current);
    ArraysGathering gathering;
    for (const ArrayTaskRecord& task : TasksOfArraysExport(records, current)) {
        const QString messageLabel = task.label + QStringLiteral(" - ") + task.thirdLines;
        for (const ArrayLine& line : ArrayLinesOf(window.ArraysEstimate(), task.key))
            if (QStringView(u"XVZY").contains(line.freeField.at(attachments::AttachmentKindPosition)))
                gathering.addLine(line, task.label, messageLabel);
    }
    ui::SetMousePointer(ui::MousePointer::Default);
    bool started = false;
    if (gathering.empty()) {
        ui::MsgBox(Text(NothingToExportText), ui::vbInformation);
    } else if (gathering.parts() > 0) {
        gathering.writePart();
        OfferArrayParts(gathering.parts());
    } else {
        started = OpenArrays(gathering);
    }
    startup::EnableEstimateWindows(true);
    if (!started)
        window.GiveFocusTOActiveControl();
}

} // namespace excel

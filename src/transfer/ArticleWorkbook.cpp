/*
 * Moves workbooks and other files between an article's database fields and the temporary folder,
 * and computes an article's price, discount, work time and quantity from its stored workbook.
 * EvaluateArticleWorkbook dumps the field with DumpArticleFile, loads it into the shared buffer
 * workbook, has FillBufferNamesFromArticle define the names its formulas may use, recalculates,
 * and reads the results from row 2 of the first sheet. The names must be filled before the
 * recalculation, or the results would rest on the names saved with the workbook. Problems are
 * reported by message boxes and result values, not by exceptions from the workbook.
 */
#include "transfer/ArticleWorkbook.h"

#include "database/FieldFiles.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "platform/zip/Zip.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "startup/WindowSlots.h"
#include "startup/ZipService.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace transfer {

using startup::Text;

namespace {

// Limits for what a workbook may hand back: price and work time run from 0 to the value ceiling,
// the quantity may also be negative down to its floor, and the discount is a percentage that stays
// below 100.
constexpr double WorkbookValueCeiling = 99999999999999.0;
constexpr double WorkbookQuantityFloor = -9999999999999.0;
constexpr double WorkbookDiscountCeiling = 99.99;

// A field that cannot be read gives an invalid value, which FillBufferNamesFromArticle takes as a
// reason to leave the name as it is.
QVariant WorkbookArticleField(const dao::Recordset& records, const QString& name)
{
    QVariant value;
    dao::ErrorNumberOf([&] { value = records.Fields(name).Value(); });
    return value;
}

// Writes a text as a formula constant, doubling the quotes inside it: 2" pipe becomes "2"" pipe".
// Left single, the inner quote would end the constant early.
QString QuotedConstant(const QString& text)
{
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

void DefineWorkbookName(sheet::Workbook& workbook, const QString& name, const QString& definition)
{
    try {
        workbook.defineName(name, definition);
    } catch (...) {
        // A name the workbook refuses is left as it was.
    }
}

// The number a result cell holds; an empty cell counts as 0, a text is read
// with the program's decimal separator; nothing for anything else.
std::optional<double> WorkbookCellNumber(const sheet::Sheet& sheet, int row, int col)
{
    const sheet::Value value = sheet.value(row, col);
    if (value.isEmpty())
        return 0.0;
    if (value.isNumber())
        return value.asNumber();
    // What is left here is neither empty, number nor text, and must not pass for 0.
    if (!value.isText())
        return std::nullopt;
    QString text = value.asText().trimmed();
    if (text.isEmpty())
        return 0.0;
    const QString& separator = startup::G().DecimalSeparator;
    if (!separator.isEmpty() && separator != QLatin1String("."))
        text.replace(separator, QLatin1String("."));
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// Recognises a price sheet by its three headings in row 1, which must match the program's texts
// exactly. The values are then expected beneath them in row 2.
bool IsPriceWorkbook(const sheet::Sheet& sheet)
{
    return sheet.text(1, 1) == Text(3512) && sheet.text(1, 2) == Text(5756) && sheet.text(1, 3) == Text(6277);
}

} // namespace

// Extracts the field to an archive file and unzips that to the target. A field that held no
// archive is kept as a plain file by renaming, and `unzipped` tells the two cases apart. A blank
// name means failure, already reported to the user.
DumpedArticleFile DumpArticleFile(const dao::Recordset& records, const QString& field, const QString& name,
                                  int extractionMessage, const QString& archiveName)
{
    const QString temp = startup::G().TempFolder;
    const QString archive = temp + archiveName;
    const QString target = temp + name;
    // An archive left by an earlier article must go first, or it could be unpacked as this one's
    // if the extraction fails.
    startup::DeleteFileIfExists(archive, true);
    QString error;
    dao::ErrorNumberOf([&] { error = database::ExtractFieldToFile(records.Fields(field), archive); });
    if (!error.isEmpty()) {
        ui::MsgBox(Text(extractionMessage) + QStringLiteral("\r\r") + error, ui::vbCritical);
        return {};
    }
    // The old target has to be gone as well, because QFile::rename does not overwrite an existing
    // file.
    if (startup::DeleteFileIfExists(target, true)) {
        ui::MsgBox(Text(3436) + QLatin1Char(' ') + target, ui::vbCritical, Text(2118));
        return {};
    }
    if (zip::ExtractToFile(archive, target) == zip::UnzipOk && QFileInfo::exists(target))
        return {name, true};
    if (!QFile::rename(archive, target)) {
        ui::MsgBox(Text(3265) + QLatin1Char(' ') + archive + QLatin1Char(' ') + Text(5911) + QLatin1Char(' ') + target,
                   ui::vbCritical, Text(1472));
        return {};
    }
    return {name, false};
}

// Returns the failure text, or what the zip service answers. The service receives only the source
// file as argument; the destination is set in a global just for the call and cleared afterwards.
QString ZipArticleFile(const QString& file, const QString& archive)
{
    if (startup::DeleteFileIfExists(archive, true))
        return Text(3436) + QLatin1Char(' ') + archive;
    startup::G().ZipArchivePath = archive;
    const QString failure = startup::ZipFilesToArchive(file);
    startup::G().ZipArchivePath.clear();
    return failure;
}

// Works in four passes: names with the variable or article prefix are reset, the active estimate's
// names are set, then the article's fields, and last the print names nobody redefined are deleted.
void FillBufferNamesFromArticle(sheet::Workbook& workbook, const dao::Recordset& article)
{
    const QString marker = QuotedConstant(Text(105));
    const QString variablePrefix = Text(2425).toUpper(), articlePrefix = Text(1032).toUpper();
    for (int i = workbook.nameCount() - 1; i >= 0; --i) {
        const QString name = workbook.nameAt(i).name.trimmed();
        const QString prefix = name.left(4).toUpper();
        if (prefix != variablePrefix && prefix != articlePrefix)
            continue;
        const QString lower = name.toLower();
        const bool printName =
            lower.contains(QLatin1String("printarea")) || lower.contains(QLatin1String("printtitle"));
        // The reset keeps values saved with the workbook from surviving: a name that no later pass
        // fills reads N/A. Print names get the marker instead, by which the last pass finds them.
        DefineWorkbookName(workbook, name, printName ? marker : QStringLiteral("\"N/A\""));
    }

    const startup::Globals& g = startup::G();
    if (startup::ActiveEstimateWindow()) {
        const QString file = startup::GetEstimateFileName(g.CurrentQuotationID);
        DefineWorkbookName(workbook, Text(2427), QuotedConstant(startup::GetFileNamePart(file)));
        DefineWorkbookName(workbook, Text(2426), QuotedConstant(startup::GetFolderPart(file)));
        const auto slot = std::size_t(g.CurrentQuotationID);
        // A negative number would turn into a huge index in the conversion, so the sign is tested
        // along with the size.
        if (g.CurrentQuotationID >= 0 && slot < g.Estimates.EstimateVariableNames.size()) {
            const QString& separator = g.DecimalSeparator;
            for (std::size_t v = 0; v < g.Estimates.EstimateVariableNames[slot].size(); ++v) {
                const QString name = g.Estimates.EstimateVariableNames[slot][v].trimmed();
                // Values are read at the positions of the names, so both tables must have the same
                // shape. The value goes in unquoted, as a number or expression, with "3,5" turned
                // into "3.5".
                QString value = g.Estimates.EstimateVariableValues[slot][v];
                if (!separator.isEmpty() && separator != QLatin1String("."))
                    value.replace(separator, QLatin1String("."));
                if (!name.isEmpty())
                    DefineWorkbookName(workbook, name, value);
            }
        }
    }

    // The article's fields; numbers are written as formulas read them, with a point.
    const std::pair<int, const char*> texts[] = {{1034, "Description"},      {1039, "Reference"}, {1036, "Familly"},
                                                 {1033, "UserDefinedField"}, {1035, "Supplier"},  {1044, "Unit"}};
    for (const auto& [entry, field] : texts) {
        const QVariant value = WorkbookArticleField(article, QLatin1String(field));
        if (value.isValid())
            DefineWorkbookName(workbook, Text(entry), QuotedConstant(value.toString().trimmed()));
    }
    const std::tuple<int, const char*, int> numbers[] = {{1037, "Currencies", 0}, {1042, "SupplyKind", 0},
                                                         {1041, "WorkTime", 4},   {1043, "KindOfWork", 0},
                                                         {1038, "HardPrice", 4},  {1040, "PriceOff", 4}};
    // The codes are written without decimals and the amounts with four, so a work time of 1.5
    // becomes 1.5000. QString::number writes a point in any locale.
    for (const auto& [entry, field, decimals] : numbers) {
        const QVariant value = WorkbookArticleField(article, QLatin1String(field));
        if (value.isValid())
            DefineWorkbookName(workbook, Text(entry), QString::number(value.toDouble(), 'f', decimals));
    }

    // Runs backwards because a deletion shifts the names after it.
    for (int i = workbook.nameCount() - 1; i >= 0; --i) {
        const sheet::DefinedName& name = workbook.nameAt(i);
        if (name.definition == marker)
            workbook.deleteName(name.name, 0);
    }
}

// A RealDotHeight of -1 keeps the workbook from being evaluated. Other non-zero values, which mark
// the sent file {NOCALC}, do not prevent the evaluation here.
bool HasWorkbookToEvaluate(const dao::Recordset& article)
{
    const QVariant fixed = WorkbookArticleField(article, QStringLiteral("RealDotHeight"));
    const bool carriedOnly = fixed.isValid() && !fixed.isNull() && fixed.toInt() == -1;
    return !carriedOnly && !WorkbookArticleField(article, QStringLiteral("SpreadSheet")).toByteArray().isEmpty();
}

// `failure` carries the state through the early returns, and `values` is set only once everything
// asked for has been read, so callers never get half a result.
WorkbookEvaluation EvaluateArticleWorkbook(const dao::Recordset& article, WorkbookQuantity quantityTaken,
                                           bool warnUnreadableValues)
{
    const QString fileName = QStringLiteral("HGenSpread.tmp");
    const QString path = startup::G().TempFolder + fileName;
    WorkbookEvaluation result;
    if (DumpArticleFile(article, QStringLiteral("SpreadSheet"), fileName, 7233).name.isEmpty())
        result.failure = WorkbookFailure::Unreadable;
    try {
        if (result.failure == WorkbookFailure::None)
            startup::WithBufferWorkbook([&](sheet::Workbook& workbook) {
                try {
                    workbook.read(path);
                } catch (...) {
                    result.failure = WorkbookFailure::Unreadable;
                    return;
                }
                const sheet::Sheet& first = workbook.sheet(1);
                const bool prices = IsPriceWorkbook(first);
                const bool quantityLabel = first.text(1, 4) == Text(5558);
                // WithPrices takes the quantity from a price sheet alone, EvenWithoutPrices from
                // any first sheet with the quantity heading.
                const bool withQuantity = quantityLabel && (quantityTaken == WorkbookQuantity::EvenWithoutPrices ||
                                                            (prices && quantityTaken == WorkbookQuantity::WithPrices));
                // A workbook with nothing to read is no error: the failure stays None, no message
                // appears and the values stay unset.
                if (!prices && !withQuantity)
                    return;
                // From here a value that cannot be read fails the evaluation.
                result.failure = WorkbookFailure::ValuesUnreadable;
                FillBufferNamesFromArticle(workbook, article);
                workbook.recalcAll();
                WorkbookValues read;
                read.pricesRead = prices;
                if (prices) {
                    const std::optional<double> price = WorkbookCellNumber(first, 2, 1);
                    const std::optional<double> discount = WorkbookCellNumber(first, 2, 2);
                    const std::optional<double> time = WorkbookCellNumber(first, 2, 3);
                    if (!price || !discount || !time)
                        return;
                    read.unitPrice = std::clamp(*price, 0.0, WorkbookValueCeiling);
                    // The cell holds a fraction and the article a percentage: 0.15 gives 15, while
                    // 1.2 would give 120 and is held at 99.99.
                    read.discount = std::clamp(*discount * 100, 0.0, WorkbookDiscountCeiling);
                    read.workTime = std::clamp(*time, 0.0, WorkbookValueCeiling);
                }
                if (withQuantity) {
                    const std::optional<double> quantity = WorkbookCellNumber(first, 2, 4);
                    if (!quantity)
                        return;
                    read.quantity = std::clamp(*quantity, WorkbookQuantityFloor, WorkbookValueCeiling);
                }
                result.values = read;
                result.failure = WorkbookFailure::None;
            });
    } catch (...) {
        // An exception keeps a failure already recorded; one raised before any was set counts as
        // unreadable values.
        if (result.failure == WorkbookFailure::None)
            result.failure = WorkbookFailure::ValuesUnreadable;
    }
    // A workbook that cannot be opened is reported in any case, unreadable values only when the
    // caller asks for it.
    if (result.failure == WorkbookFailure::Unreadable ||
        (result.failure == WorkbookFailure::ValuesUnreadable && warnUnreadableValues))
        ui::MsgBox(Text(2480), ui::vbExclamation, Text(2440));
    return result;
}

} // namespace transfer

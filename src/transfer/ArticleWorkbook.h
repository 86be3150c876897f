// An article's calculation workbook at transfer: the file kept in a field of
// the article written out for the minute, and the workbook evaluated with the
// article's values and the estimate's variables for its price, discount, time
// and quantity.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

#include <optional>

namespace sheet {
class Workbook;
}

namespace transfer {

// A file kept in a field of the current article, written to `name` in the
// temporary folder through `archiveName` there: unzipped when it is an archive, else
// renamed as it is. The failures are shown (`extractionMessage` for the
// extraction); `name` is empty then.
struct DumpedArticleFile {
    QString name;
    bool unzipped = false;
};
DumpedArticleFile DumpArticleFile(const dao::Recordset& records, const QString& field, const QString& name,
                                  int extractionMessage, const QString& archiveName = QStringLiteral("zipmytemp.ztr"));

// The file at `file` zipped alone into `archive` (an older archive there is
// deleted first): the form in which an article keeps its document and its
// workbook. The empty text, else the failure's text.
QString ZipArticleFile(const QString& file, const QString& archive);

// FillBufferNamesFromArticle: the workbook's reserved names reset to "N/A",
// then the estimate's file, folder and variables and the article's fields
// given to their names; the reserved print names removed.
void FillBufferNamesFromArticle(sheet::Workbook& workbook, const dao::Recordset& article);

struct WorkbookValues {
    double unitPrice = 0;
    double discount = 0; // percent
    double workTime = 0;
    bool pricesRead = true;         // false: the workbook gave its quantity alone
    std::optional<double> quantity; // when the workbook gives one and it is taken
};

// Whether an evaluation takes the workbook's quantity (D2 under its label in D1): never,
// with the prices of a price workbook, or also from a workbook giving no prices.
enum class WorkbookQuantity { Left, WithPrices, EvenWithoutPrices };

// Why an evaluation gave no values though the workbook is a price workbook.
enum class WorkbookFailure { None, Unreadable, ValuesUnreadable };

struct WorkbookEvaluation {
    std::optional<WorkbookValues> values;
    WorkbookFailure failure = WorkbookFailure::None;
};

// EvaluateArticleWorkbook: the article's workbook (its SpreadSheet field) run
// in the buffer workbook; no values when it is no price workbook (unless it
// gives a quantity taken `EvenWithoutPrices`) or fails. A workbook that cannot
// be read is warned of; values that cannot be read after the recalculation
// only with `warnUnreadableValues`.
WorkbookEvaluation EvaluateArticleWorkbook(const dao::Recordset& article, WorkbookQuantity quantity,
                                           bool warnUnreadableValues);

// Whether the article's workbook gives its values at transfer: it holds a
// workbook and RealDotHeight is not -1.
bool HasWorkbookToEvaluate(const dao::Recordset& article);

} // namespace transfer

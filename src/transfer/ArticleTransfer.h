// The transfer of the articles selected in an ordinary article window (or
// its current article) to the minute through the transfer file.
#pragma once

#include "platform/dao/Dao.h"
#include "transfer/Globals.h"
#include "transfer/TransferFile.h"

#include <functional>
#include <optional>

namespace transfer {

class ArticleWindowBase;

enum TransferMode : int { InsertAfterLine = 0, ReplaceLine = 100 };

// The numeric extended fields of an extended base, by field number.
inline constexpr int FirstExtendedNumberField = 28;
inline constexpr int LastExtendedNumberField = 87;

// The record of the window's current article with `quantity` (the transfer
// file's lines 1 to 16, 20 and 21).
TransferArticle ArticleRecordOf(ArticleWindowBase& window, const QString& quantity);

// The discount base's rate of a family of the window's maker (a base linked to the
// discount base); `found` false when the base holds none for it or it could not be read.
struct BaseDiscount {
    bool found = false;
    double rate = 0;
    std::optional<double> contextPrice; // the discount context's public price, or the no-price marker
};
BaseDiscount DiscountOfBase(ArticleWindowBase& window, const QString& family);

// A field of the current record; an invalid value when it is Null or missing.
QVariant TransferField(const dao::Recordset& records, int index);
QVariant TransferField(const dao::Recordset& records, const QString& name);
// A date field as the transfer file holds it (a day serial; 0 when Null).
double TransferDate(const QVariant& value);

// The extras of an extended article: each named numeric field (28 to 87)
// that holds a value, then the coefficients its base keeps.
QString ExtendedArticleExtras(const dao::Recordset& records, const std::function<QString(int)>& fieldName, bool coeffMT,
                              bool coeffWF);

// "NN - Base.trb": the directory in two digits and the base's file name.
QString BaseLabel(const QString& basePath, int directory);

// Puts `text` into the Description of the recordset's current record; errors ignored.
void StoreArticleDescription(dao::Recordset& records, const QString& text);

// The window's recordset, empty: says so (text 1142), gives the focus back to
// the sheet and returns false. Old index files of the blobs are removed first.
bool ArticlesToTransfer(ArticleWindowBase& window, dao::Recordset& records);

// The transfer file written by `window` handed to the active estimate's
// minute (an undo point first, the lock mode of a locked base); a task of the
// estimate sheet (view A or B) then reads the first article's description and
// reference. Then the selection is emptied, or the window closed when the
// estimate asks so and `focusEstimateAfter`. False when the minute inserted
// nothing.
bool InsertTransferFile(ArticleWindowBase& window, MinuteInsertRequest request, bool focusEstimateAfter,
                        const QString& firstDescription, const QString& firstReference);

// TransferSelectedArticles: writes the selection (or the current article with
// quantity 1) to the transfer file and, unless fileOnly, hands it to the
// minute; then empties the selection, or closes the window when the estimate
// asks so and `focusEstimateAfter`. A task of the bill of quantities always
// receives the articles after its lines. False when nothing was written or
// inserted.
bool TransferSelectedArticles(ArticleWindowBase& window, TransferMode mode, bool fileOnly, bool focusEstimateAfter);

} // namespace transfer

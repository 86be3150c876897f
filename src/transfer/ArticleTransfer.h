// The transfer of the articles selected in an ordinary article window (or
// its current article) to the minute through the transfer file.
#pragma once

#include "platform/dao/Dao.h"
#include "transfer/TransferFile.h"

namespace transfer {

class ArticleWindowBase;

enum TransferMode : int { InsertAfterLine = 0, ReplaceLine = 100 };

// The record of the window's current article with `quantity` (the transfer
// file's lines 1 to 16, 20 and 21).
TransferArticle ArticleRecordOf(ArticleWindowBase& window, const QString& quantity);

// "NN - Base.trb": the directory in two digits and the base's file name.
QString BaseLabel(const QString& basePath, int directory);

// Puts `text` into the Description of the recordset's current record; errors ignored.
void StoreArticleDescription(dao::Recordset& records, const QString& text);

// TransferSelectedArticles: writes the selection (or the current article with
// quantity 1) to the transfer file and, unless fileOnly, hands it to the
// minute; then empties the selection, or closes the window when the estimate
// asks so and `focusEstimateAfter`. A task of the bill of quantities always
// receives the articles after its lines. False when nothing was written or
// inserted.
bool TransferSelectedArticles(ArticleWindowBase& window, TransferMode mode, bool fileOnly, bool focusEstimateAfter);

} // namespace transfer

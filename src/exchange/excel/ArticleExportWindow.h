// What the export of articles to a workbook reads of an article window; the
// article window derives from it, so that this folder never includes it.
#pragma once

#include "platform/dao/Dao.h"

#include <QByteArray>
#include <QString>

namespace excel {

class ArticleExportWindow {
public:
    virtual ~ArticleExportWindow() = default;

    // The base shown and its kind.
    virtual QString BasePath() const = 0;
    virtual bool IsExtended() const = 0;
    virtual bool IsPriceBook() const = 0;
    virtual bool IsForcedPrice() const = 0;
    // Currencies holds the currency itself (a text kept as it stands).
    virtual bool HasDirectCurrencyData() const = 0;
    virtual bool HandlesFamiliesTree() const = 0;
    // The name the user gave to an extended column (28 to 99).
    virtual QString ExtendedFieldName(int column) const = 0;

    // The filter pattern in force, empty without one, and the window's
    // recordset on the articles it shows.
    virtual QString FilterPattern() const = 0;
    virtual dao::Recordset ArticleRecordset() const = 0;
    // The bookmark of selection entry `index` (0 to 99), empty for a free entry.
    virtual QByteArray SelectedBookmark(int index) const = 0;
};

} // namespace excel

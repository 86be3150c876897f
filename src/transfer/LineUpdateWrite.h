// The writes of the update from databases into a minute line whose article
// was found: the chosen fields in a fixed order, the price, discount and time
// from a price book, the article's workbook or the article (with the discount
// base's rate for a discount-coded supplier base), the price-request mark, and
// the extended fields, comment and documents of an extended base.
#pragma once

#include "platform/dao/Dao.h"
#include "transfer/ArticleWorkbook.h"
#include "transfer/LineUpdate.h"
#include "transfer/UpdateDiscounts.h"
#include "transfer/VirtualSource.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace transfer {

// The open base's kind, from its Articles table.
struct UpdateBaseKind {
    bool extended = false;       // 100 fields
    bool priceBook = false;      // more than 25 fields, not extended
    bool forcedPrice = false;    // more than 24 fields: SellingPriceForced
    bool matchReference = false; // a MatchReference table
    ExtendedCaptions captions;   // of an extended base
};
UpdateBaseKind ClassifyUpdateBase(const dao::Database& base, const dao::Recordset& articles);

// The line's price-request state.
struct LineRequest {
    bool requestLine = false; // marked "R" or "S" (or "U" in a locked group), outside configurator calls
    bool openRequest = false; // marked "R"
    bool fromConfigurator = false;
    bool markEmptyPrices = false;
};

using LineChoices = std::array<bool, UpdateChoiceCount>;

// The fields of the minute lines that every line's update reads or may write, found
// once for the run's recordset.
struct LineFields {
    explicit LineFields(const dao::Recordset& lines);
    dao::Field taskIndex, lineNumber, databaseSource, freeField, encoding, localDouble, pricePerUnit, priceOff,
        articleDate, alterDate;
    // Description, Reference, Familly, Supplier and UserDefinedField, as the match choices go.
    std::array<dao::Field, 5> keys;
};

// The fields of a base's articles that the writes read, found once for its recordset;
// one the base lacks reads as nothing.
struct ArticleFields {
    explicit ArticleFields(const dao::Recordset& articles);
    std::optional<dao::Field> currencies, hardPrice, priceOff, workTime, alterDate;
    // As the line's keys.
    std::array<std::optional<dao::Field>, 5> keys;
};

// What a write met that the run reports.
struct WrittenLine {
    QString unknownCurrency;
    QStringList attachmentFailures;
};

class LineWriter {
public:
    LineWriter(dao::Recordset& line, LineFields& lineFields, dao::Recordset& article,
               const ArticleFields& articleFields, const UpdateBaseKind& kind, const LineUpdateCall& call,
               const LineChoices& choices);
    // The line's new DatabaseSource, its request state and the run's moment (its AlterDate).
    void SetSource(const QString& databaseSource, const LineRequest& request, const QDateTime& alterDate);
    // The base is in discount mode: the rate (and a context price) of the article.
    void SetDiscount(const ArticleDiscount& discount) { discount_ = discount; }
    // Writes and saves the line, with the values of the article's workbook when it gave some.
    WrittenLine Write(const std::optional<WorkbookValues>& workbook);

private:
    dao::Field Target(const char* name, int substitute);
    void SetText(const char* field, const QString& value);
    static void SetText(dao::Field& field, const QString& value);
    QString Description() const;
    void WriteCurrency(WrittenLine& written);
    void WritePrices(const std::optional<WorkbookValues>& workbook);
    void WriteExtended();
    void WriteAttachments(WrittenLine& written);

    dao::Recordset& line_;
    LineFields& lineFields_;
    dao::Recordset& article_;
    const ArticleFields& articleFields_;
    const UpdateBaseKind& kind_;
    const LineUpdateCall& call_;
    const LineChoices& choices_;
    QString source_;
    LineRequest request_;
    QDateTime alterDate_;
    std::optional<ArticleDiscount> discount_;
};

// A request line whose article was not found: marked "R" with the request
// price when its price is 0, then saved.
void MarkLineNotFound(dao::Recordset& line, const LineRequest& request, const LineChoices& choices,
                      const LineUpdateSubstitutes& substitutes);

} // namespace transfer

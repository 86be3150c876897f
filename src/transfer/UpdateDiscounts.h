// Discounts of minute lines moved to the newest copy of a discount-coded
// supplier base during the update from databases: the rate comes from the
// discount base remises.rem of directory 9, by the supplier's maker code and
// the article's family, never from the article.
#pragma once

#include "platform/dao/Dao.h"

#include <QHash>
#include <QString>

#include <optional>

namespace transfer {

// The Header of a supplier base; `read` false when it cannot be read.
struct SupplierHeader {
    bool read = false;
    QString title; // field 0
    QString databaseType;
    QString databaseName;
    QString supplierCode;

    bool discountCoded() const;
    bool privateBase() const;
};
SupplierHeader ReadSupplierHeader(const dao::Database& base);

// remises.rem of directory 9.
QString DiscountBasePath();

// The rate of one article.
struct ArticleDiscount {
    double rate = 0; // percent
    bool contextPrice = false;
    double price = 0; // the context's public price, when contextPrice
    QString error;    // why no rate was found; the rate is then 0
};

// The discount base of one update call, opened at its first supplier base.
class UpdateDiscounts {
public:
    UpdateDiscounts() = default;
    ~UpdateDiscounts() { Close(); }
    UpdateDiscounts(const UpdateDiscounts&) = delete;
    UpdateDiscounts& operator=(const UpdateDiscounts&) = delete;

    // The check of a supplier base as it is opened: true when its lines take
    // their rates from the discount base. `problem` tells why not when a
    // problem stands in the way (none when the Header cannot be read or the
    // discount base cannot be opened: the lines then go without discounts).
    bool CheckBase(const dao::Database& base, std::optional<QString>& problem);
    // The rate of `article` (positioned in the Articles of the last base checked).
    ArticleDiscount Lookup(const dao::Recordset& article);
    void Close();

private:
    dao::Database database_;
    dao::Recordset discounts_;      // remises, index MainIndex
    dao::Recordset contextRebates_; // ContextualRebates, when present
    bool open_ = false;
    QString supplierCode_;
    // The rates read for the supplier's families, which the run only reads: each family is
    // looked up once. None are kept under a discount context, whose rebates go by the day.
    QHash<QString, ArticleDiscount> rates_;
};

} // namespace transfer

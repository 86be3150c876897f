// What quotation management needs of the estimate it opens on: its file with its own
// management tables, its totals and options, and the mark that it needs a save.
#pragma once

#include "management/QuotationNumbering.h"

#include <QString>

#include <optional>

namespace dao {
class Database;
}

namespace management {

class ManagedEstimate {
public:
    virtual ~ManagedEstimate();
    // The estimate's working database (ManagementQuotationTable, ManagementVersionTable).
    virtual dao::Database EstimateDatabase() const = 0;
    virtual QString MasterCurrency() const = 0;
    // The forced selling total of the first task; 0 while the selling prices are wrong.
    virtual double SellingPrice() const = 0;
    // Marked never to be recorded into quotation management, and why (a situation).
    virtual bool NotToBeRecorded() const = 0;
    virtual void SetNotToBeRecorded(bool never) = 0;
    virtual bool IsSituation() const = 0;
    // The client number the estimate proposes for a new quotation; empty for none.
    virtual QString DefaultClient() const = 0;
    // The estimate's own numbering when its management settings override the defaults.
    virtual std::optional<NumberingSettings> OwnNumbering() const = 0;
    // The estimate's names of who quotes, who manages and the project kind (1 to 3), singular.
    virtual QString ListName(int list) const = 0;
    // NeedToSave.
    virtual void MarkChanged() = 0;
};

} // namespace management

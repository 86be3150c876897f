// What quotation management needs of the estimate it opens on: its file with its own
// management tables, its totals and options, and the mark that it needs a save.
#pragma once

#include "management/QuotationNumbering.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace dao {
class Database;
}

namespace management {

class GestionWindow;

class ManagedEstimate {
public:
    virtual ~ManagedEstimate();
    // The estimate's working database (ManagementQuotationTable, ManagementVersionTable).
    virtual dao::Database EstimateDatabase() const = 0;
    virtual QString MasterCurrency() const = 0;
    // The forced selling total of the first task; 0 while the selling prices are wrong.
    virtual double SellingPrice() const = 0;
    // The estimate's total excluding VAT, as its task sheet shows it.
    virtual double TotalExcludingVat() const = 0;
    // The estimate's variables, names and values.
    virtual std::vector<std::pair<QString, QString>> EstimateVariables() const = 0;
    // The selling prices wait for a global recalculation.
    virtual bool SellingPricesWrong() const = 0;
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
    // The base's names of the three lists, singular then plural; an empty one keeps the
    // estimate's. A name changed marks the estimate changed.
    virtual void SetListNames(const std::array<QString, 6>& names) = 0;
    // Shows the printout of the management window's record, modally.
    virtual void PrintManagementRecord(GestionWindow& window) = 0;
    // NeedToSave.
    virtual void MarkChanged() = 0;
    // The estimate's figures recorded into its quotation, as the user asks for it.
    virtual void RecordToManagement() = 0;
};

} // namespace management

// Recording an estimate into its quotation: the estimate's file, total, currency, date and
// user stamps and the user values fed by its variables are written into the quotation it
// is declared under in the shared management base. The whole record is one write under
// the base's lock, on the quotation of the exact key; an error writes nothing.
#pragma once

#include "startup/WindowSlots.h"

#include <QString>

#include <array>
#include <optional>

namespace dao {
class Database;
}

namespace management {

// What the record takes from the estimate, read once its variables are refreshed.
struct RecordedFigures {
    QString filePath;
    double totalExcludingVat = 0;
    bool pricesWrong = false; // the selling prices wait for a global recalculation
    QString currency;
    std::array<QString, startup::EstimateVariableCount> variableNames;
    std::array<QString, startup::EstimateVariableCount> variableValues;
};

class RecordedEstimate {
public:
    virtual ~RecordedEstimate();
    // The estimate's working database (ManagementQuotationTable).
    virtual dao::Database EstimateDatabase() const = 0;
    // Marked never to be recorded into quotation management.
    virtual bool NotToBeRecorded() const = 0;
    // The estimate variables refreshed from the environment workbook, then the figures.
    virtual RecordedFigures ReadFigures() = 0;
    // The main window's status panel.
    virtual QString StatusText() const = 0;
    virtual void ShowStatus(const QString& text) = 0;
};

// Records the estimate into its quotation; `requested` when the user asked for it.
// Nothing happens in simple management mode, for an estimate kept out of management or
// not declared in an existing base, nor for a quotation the base does not hold.
void RecordToManagement(RecordedEstimate& estimate, bool requested);

// The value written for a number user value fed by `value`: "." or "," as the decimal
// point, 0 for an empty value or one holding a double quote; nothing for "AVOID_WRITING",
// which leaves the field as it is. `ok` is false when the value is no number (0 is given).
struct UserNumber {
    bool write = true;
    double value = 0;
    bool ok = true;
};
UserNumber UserNumberFromVariable(const QString& value);
// The text written for text user value n (51 to 90) fed by `value`: without its enclosing
// double quotes, cut to the value's width; nothing for "AVOID_WRITING".
std::optional<QString> UserTextFromVariable(int n, const QString& value);

} // namespace management

// The list workbook of the management window: the quotation's 90 user values one a row on
// "Data" (heading, value, the estimate variable that supplies it, its choices), and on
// "Calcs" one row of the quotation's standard fields and values, at the columns the
// definitions give, for the formulas of computed values to combine.
#pragma once

#include "platform/sheet/Workbook.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace dao {
class Database;
}

namespace management {

// A definition record of ColNames (or of the estimate's copy, LocalColNames).
struct ListColumnDef {
    QString FieldName;
    QString VarName;
    QString HeadName;
    QString VarFormat;
    QString VarSeries;
    QString VarFuture;
    std::optional<int> ColPosition; // none when null
    bool ColWordWrap = false;
    qint32 ColWidth = 0;
    int ColAlignment = 0;
    int ColTotal = 0;
    qint32 ColFuture = 0;
};
// Entries 1 to 105 at indexes 0 to 104: entry 14 + n is user value n, entry 105 the
// separator record, entries 1 to 14 the standard fields.
using ListColumnDefs = std::array<ListColumnDef, 105>;
// Records 1 to 91 give entries 15 to 105, records 92 to 105 entries 1 to 14, in record
// order. Nothing when the table cannot be read.
std::optional<ListColumnDefs> ReadListColumnDefs(const dao::Database& database, const QString& table);

// User values 1 to 90 at indexes 0 to 89: numbers for 1 to 50, texts for 51 to 90.
using UserValueArray = std::array<QVariant, 90>;

// The estimate's own copy: the definitions in LocalColNames (105 records in the order of
// ColNames) and the typed values in LocalValues (record n - 1 holds user value n), each
// table made with its blank records when missing. True when a record changed.
bool StoreLocalColumnDefs(const dao::Database& estimate, const ListColumnDefs& defs);
bool StoreLocalValues(const dao::Database& estimate, const std::vector<std::pair<int, QVariant>>& typed);
// The typed values of LocalValues; nothing when the estimate has none.
std::optional<UserValueArray> ReadLocalValues(const dao::Database& estimate);
// The user values of a quotation record, by position; null fields as 0 and empty.
UserValueArray ReadQuotationUserValues(const dao::Database& base, double virtualNumber);
// Writes values into the quotation's user-value fields by position, texts cut to their width.
void WriteQuotationUserValues(const dao::Database& base, double virtualNumber,
                              const std::vector<std::pair<int, QVariant>>& values);

class UserValuesBook {
public:
    static constexpr int DataSheet = 1;
    static constexpr int CalcsSheet = 2;
    // Columns of a value's row on "Data".
    static constexpr int ValueColumn = 4;
    static constexpr int VariableColumn = 5;
    static constexpr int ChoicesColumn = 7;
    static constexpr int MarkerColumn = 8;
    static constexpr int RecordColumn = 9;
    static constexpr int LastRow = 150;

    UserValuesBook();
    sheet::Workbook& Workbook() { return book_; }
    const sheet::Workbook& Workbook() const { return book_; }

    // One row per placed user value, the values as `values` holds them.
    void Build(const ListColumnDefs& defs, const UserValueArray& values);
    bool Ready() const { return ready_; }
    // Whether a row is recorded into the base: without one the list is not shown.
    bool HasRecordedRows() const;
    // The estimate's variables into the rows that name them (the first such row each).
    void ApplyEstimateVariables(const std::vector<std::pair<QString, QString>>& variables);
    // The base's values into the rows the user types.
    void ApplyBaseValues(const UserValueArray& values);
    // Standard fields 1 to 14 (index 0 unused) into "Calcs" row 2, then a recalculation.
    void WriteStandardFields(const std::array<QVariant, 15>& fields);
    // The normal view: rows marked -1, columns 1 to 4; the full view adds the rows marked -2
    // and the variable names of column 5.
    void ShowAllRows(bool all);
    // The choices a row offers over its value cell, items of its choices text separated by
    // ";"; none when the text holds no ";" after its first character.
    QStringList ChoicesAt(int row) const;
    // The rows marked to be recorded: user value n and its value by kind. A value written
    // AVOID_WRITING is left out.
    std::vector<std::pair<int, QVariant>> RecordedValues() const;
    const ListColumnDefs& Definitions() const { return defs_; }
    // The values the user typed (not supplied nor computed), for the estimate's copy.
    std::vector<std::pair<int, QVariant>> TypedValues() const;
    // The row of user value n (1 to 90) on "Data"; 0 when it has none.
    int RowOf(int n) const { return userValueRows_[std::size_t(n - 1)]; }

private:
    void BuildRow(int n, const ListColumnDef& def, const QVariant& value);
    QVariant ValueOf(int n, int row) const;
    sheet::Sheet& Data() { return book_.sheet(DataSheet); }
    const sheet::Sheet& Data() const { return book_.sheet(DataSheet); }

    sheet::Workbook book_;
    ListColumnDefs defs_;
    std::array<int, 90> userValueRows_{};
    std::array<int, 15> standardFieldColumns_{};
    bool ready_ = false;
};

} // namespace management

// The groups of a group base written to an .xlsx workbook, in one of two forms:
// the groups form (each stored composition row as it stands, the group's own
// data on its first line) or the article form (a block per group, each row
// resolved to its article with unit, price, discount, currency and labour,
// amounts as live formulas over a labour-rate and a currency sheet, totals).
#pragma once

#include "groups/GroupBase.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace sheet {
class Workbook;
}

namespace groups {

enum class ExportForm { Groups, Articles };

// The workbook templates of the program folder the two forms start from.
inline const QString GroupsTemplateName = QStringLiteral("TRGroups Form.xlsx");
QString ExportTemplateName(ExportForm form);
// The form's template read from the program folder; nullptr when it cannot be read.
std::unique_ptr<sheet::Workbook> ReadExportTemplate(ExportForm form);

inline constexpr int ExportKindCount = 100;

// The rates the article form's formulas read: the master currency (row 4 of
// the currency sheet), the estimate's currencies 1..99 and its labour kinds.
struct ExportRates {
    QString masterCurrency = QStringLiteral("EUR");
    bool fromEstimate = false;
    std::array<QString, ExportKindCount> currencyCodes;
    std::array<double, ExportKindCount> currencyRates{};
    std::array<QString, ExportKindCount> labourNames;
    std::array<double, ExportKindCount> hourlyValues{};
    std::array<double, ExportKindCount> hoursPerUnit{};
};
// The active estimate's rates; neutral ones (rate 1, hourly value 0) when none is open.
ExportRates ActiveEstimateRates();

struct GroupExportRun {
    QString basePath; // the group base, opened read-only
    ExportForm form = ExportForm::Groups;
    ExportRates rates;
    std::vector<GroupRecord> groups;
    std::function<void(int)> progress; // percent done, called once per hundredth
    // The form's template; read from the program folder when not given. The run changes it.
    sheet::Workbook* formBook = nullptr;
};

// The workbook's name in TempFolder.
QString GroupExportFile();

// Writes the workbook to `target`. Returns the empty text, else the failure's description
// (the template's name when it cannot be read).
QString WriteGroupExport(const GroupExportRun& run, const QString& target);

// The database name a row shows: a bracketed stamp as "~WEB", no ".TRB" at the end.
QString ExportedBaseName(const QString& file);

} // namespace groups

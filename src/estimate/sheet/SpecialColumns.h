// The special columns of the bordereau's free columns (AA to IV): summary columns by
// kind, currency or labour kind, and the merge-date and merge-file-name columns. A
// special column is its two title cells and its look.
#pragma once

#include "startup/WindowSlots.h"

#include <QStringList>

#include <array>

namespace sheet {
class Sheet;
}

namespace sheetcommands {

inline constexpr int FirstSpecialColumn = 27; // AA
inline constexpr int LastSpecialColumn = 256; // IV
inline constexpr int SpecialColumnRefusedText = 3727;

enum class KindFamily { Supplies, Labour, Currencies };

// One summary kind: its code (row 1), the kinds it lists and how the pick list names
// its measure (a text entry, or a literal in place of blank, measure, blank).
struct SummaryColumnKind {
    int code;
    KindFamily family;
    int measure; // 0: `literalMeasure`
    const char* literalMeasure;
    int caption;
};

inline constexpr int SummaryColumnKindCount = 12;
// By option of the summary-column dialog.
inline constexpr std::array<SummaryColumnKind, SummaryColumnKindCount> SummaryColumnKinds{{
    {2915, KindFamily::Supplies, 508, nullptr, 6454},
    {2916, KindFamily::Supplies, 512, nullptr, 6472},
    {4722, KindFamily::Labour, 508, nullptr, 6484},
    {4723, KindFamily::Labour, 512, nullptr, 6485},
    {4711, KindFamily::Currencies, 508, nullptr, 4771},
    {4712, KindFamily::Currencies, 512, nullptr, 4772},
    {4720, KindFamily::Labour, 0, " (HR) ", 3081},
    {2913, KindFamily::Supplies, 504, nullptr, 6471},
    {2917, KindFamily::Supplies, 513, nullptr, 5578},
    {4724, KindFamily::Labour, 0, " (QT) ", 5579},
    {4721, KindFamily::Labour, 0, " (PF) ", 6486},
    {2914, KindFamily::Supplies, 507, nullptr, 6470},
}};

// The names of kinds 01 to 99 of the active estimate, by family (entry 0 unused).
struct KindNameLists {
    std::array<QString, startup::KindCount> supplies;
    std::array<QString, startup::KindCount> labour;
    std::array<QString, startup::KindCount> currencies;
};

// The 100 pick-list entries of `kind`, numbers 00 to 99: prefix, blank, number, blank,
// measure, blank, name.
QStringList SummaryPickEntries(const SummaryColumnKind& kind, const KindNameLists& names);
// The kind number of a pick-list entry: the two characters after its first blank.
QString PickEntryNumber(const QString& entry);

// Column `col` from row 1 to the last used row cleared and given the summary-column
// look, then `code` and `kinds` ("ID:" and two-digit numbers) written into rows 1 and 2.
void WriteSummaryColumn(sheet::Sheet& bordereau, int col, const QString& code, const QString& kinds);
// Column `col` from row 1 to the last used row given the merge-column look and number
// format of `kind`, its title texts written into rows 1 and 2.
void WriteMergeColumn(sheet::Sheet& bordereau, int col, startup::MergeColumn kind);

} // namespace sheetcommands

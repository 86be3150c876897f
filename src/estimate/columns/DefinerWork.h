// The column definer's work copies: one view's column definitions, its kind
// columns, substitution columns and view colour and font, taken from an
// estimate, edited, and written back only on OK.
#pragma once

#include "estimate/calc/ColumnDefinitionSets.h"
#include "startup/ColumnDefinition.h"
#include "startup/WindowSlots.h"

#include <QString>

#include <array>

namespace sheet {
class Workbook;
}

namespace columns {

using startup::ColumnDefinition;
using startup::KindColumnCount;
using ColumnSet = std::array<ColumnDefinition, startup::MinuteFieldCount>;

constexpr int KindSettingRows = 3; // kind code, location, unused
constexpr int SubColumnCount = 4;
constexpr int KindCodeRow = 0;
constexpr int KindLocationRow = 1;
// Locations of a kind column: before the first shown column, after the column
// at position p (p + 2), after the last one (97 + j), just added.
constexpr qint16 LocationFirst = 2;
constexpr qint16 LocationAfterLast = 97;
constexpr qint16 LocationJustAdded = 250;
// Transient position of a column being dropped.
constexpr qint16 DroppedPosition = 255;
// The sheet letters the substitution columns may name: A to ET.
constexpr int SubstitutionLetterCount = 150;
// The environment sheets a list column may keep its list on.
constexpr int FirstListSheet = 20;
constexpr int LastListSheet = 37;
// Summary field codes of a list column: 0 none, 1 to 64 a field (environment::SummaryCodeField).
constexpr int SummaryCodeCount = 65;

// The environment workbook, whose sheets 20 to 37 hold the lists of list columns,
// and its lock string; no workbook: no list sheet is built.
struct ListSheetSource {
    sheet::Workbook* Book = nullptr;
    QString LockString;
};

struct KindColumnWork {
    std::array<std::array<qint16, KindColumnCount>, KindSettingRows> Settings{};
    std::array<std::array<quint32, KindColumnCount>, SubColumnCount> Colors{};
    std::array<std::array<qint16, KindColumnCount>, SubColumnCount> Widths{};
    std::array<std::array<QString, KindColumnCount>, SubColumnCount> Formats{};

    qint16 code(int j) const { return Settings[KindCodeRow][std::size_t(j)]; }
    qint16& location(int j) { return Settings[KindLocationRow][std::size_t(j)]; }
    // Empties kind column j.
    void clear(int j);
    // Empties every kind column.
    void clearAll();

    friend bool operator==(const KindColumnWork&, const KindColumnWork&) = default;
};

struct DefinerWork {
    ColumnSet ColumnWork;
    KindColumnWork Kinds;
    calc::SubstitutionColumns Substitution; // TheSubstitutionColumn, ...MT, ...WF, ...FP
    quint32 MinuteExtendColorWork = 0;
    QString MinuteFontNameWork;
    qint16 MinuteFontSizeWork = 0;
    bool WereFromNoms = false; // the definer serves the nomenclature view

    friend bool operator==(const DefinerWork&, const DefinerWork&) = default;
};

bool IsLabourKind(qint16 code);
bool IsUserSlot(int slot);

// The work copies of estimate `slot`'s working set: a list column loses its
// formulas, a slot stored with alignment 6 starts as not shown, slot 35 is
// named by text 1657, and the nomenclature has no kind columns.
DefinerWork LoadDefinerWork(int slot, bool nomenclature, const calc::SubstitutionColumns& substitution);
// Writes the work copies back into estimate `slot`'s working set (the kind
// columns only for the minute).
void StoreDefinerWork(const DefinerWork& work, int slot);
// Lays out the list sheet of each shown list column of estimate `slot`'s working
// set (user slots in order, sheets 20 to 37), whose formulas are emptied; a second
// list column on a sheet already laid out is skipped.
void BuildListColumnSheets(int slot, const ListSheetSource& source);

// Shows the field of `fieldSlot` at position `position` with the dictionary's
// layout; the minute also takes the dictionary's caption and list settings.
void AddFieldColumn(DefinerWork& work, int fieldSlot, int position);
// Every slot back to the dictionary defaults, no kind column, the default view
// colour and font; the substitution columns stay.
void ResetDefinerWork(DefinerWork& work);

// Takes the first free kind column for `code` with its default sub-columns;
// -1 when all ten are taken.
int AddKindColumn(KindColumnWork& kinds, qint16 code);
// Empties every kind column of `code`.
void RemoveKindColumn(KindColumnWork& kinds, qint16 code);
// The kind column of `code`, or -1.
int FindKindColumn(const KindColumnWork& kinds, qint16 code);

} // namespace columns

// One column of the minute or nomenclature sheet, as an estimate defines it.
#pragma once

#include <QString>
#include <QtGlobal>

namespace startup {

// Fields of a minute line; every minute column layout has one column slot per field.
constexpr int MinuteFieldCount = 96;
// Column definitions of an estimate: 0..95 minute, 100..195 nomenclature (slot + 100).
constexpr int NomenclatureColumnOffset = 100;
constexpr int ColumnDefinitionCount = NomenclatureColumnOffset + MinuteFieldCount;

struct ColumnDefinition {
    QString ShownFieldName;     // caption of the column
    qint16 PositionOfField = 0; // 0 not shown, else place among the shown columns
    qint16 HAlign = 0;          // 1 general, 2 left, 3 centre, 4 right (6: stored with width 0)
    QString NumberFormat;
    qint16 Width = 0;      // twips
    quint32 BackColor = 0; // 0x00BBGGRR
    QString ColumnFormula; // user columns and the four substitution fields only
    bool ListBox = false;  // the user column's values come from a list
    qint16 SummarySheet = 0;
    qint16 SummaryDataOne = 0;
    qint16 SummaryDataTwo = 0;
    qint16 AllowEntry = 0; // 0 computed, 1 typed, 2 typed but locked by the user
    bool HideInEstimate = false;
    bool HideInProgress = false;
    qint16 SumGroupsKind = 0;
    QString FormulaOnGroups;

    friend bool operator==(const ColumnDefinition&, const ColumnDefinition&) = default;
};

} // namespace startup

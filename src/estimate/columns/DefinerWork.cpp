/*
 * Edits the column definitions of a view slot on a working copy. LoadDefinerWork copies the slot's
 * arrays out of the global Estimates, AddFieldColumn, ResetDefinerWork and the kind column
 * functions change only the copy they are given, and StoreDefinerWork writes it back.
 * BuildListColumnSheets works on the stored definitions directly, so it sees edits only after a
 * store. A kind column is one index j across parallel arrays, free when its code is 0.
 */
#include "estimate/columns/DefinerWork.h"

#include "estimate/calc/MinuteRebind.h"
#include "estimate/environment/ListColumnPages.h"
#include "estimate/minute/MinuteSheetState.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

namespace columns {

namespace {

constexpr qint16 DefaultViewFontSize = 8;
// A stored alignment of 6 marks a column as not shown: LoadDefinerWork turns it into position 0.
constexpr qint16 StoredHiddenHAlign = 6;
// Dictionary entries whose widths and formats a new kind column's sub-columns take.
constexpr std::array<int, SubColumnCount> SupplySubColumnFields{5, 6, 8, 9};
// Labour takes only three sub-columns from the dictionary; AddKindColumn sets the format of the
// fourth itself.
constexpr std::array<int, 3> LabourSubColumnFields{11, 12, 14};

const startup::MinuteFieldInfo& FieldOfSlot(int slot)
{
    return startup::G().MinuteFieldDictionary.at(std::size_t(slot));
}

} // namespace

// Zeroing the settings also zeroes the code row, which is what makes column j free for
// AddKindColumn.
void KindColumnWork::clear(int j)
{
    for (auto& row : Settings)
        row[std::size_t(j)] = 0;
    for (int k = 0; k < SubColumnCount; ++k) {
        Colors[std::size_t(k)][std::size_t(j)] = 0;
        Widths[std::size_t(k)][std::size_t(j)] = 0;
        Formats[std::size_t(k)][std::size_t(j)].clear();
    }
}

void KindColumnWork::clearAll()
{
    for (int j = 0; j < KindColumnCount; ++j)
        clear(j);
}

// The base code itself does not count as labour, only codes above it.
bool IsLabourKind(qint16 code)
{
    return code > minute::HourKindCodeBase;
}

bool IsUserSlot(int slot)
{
    return slot >= startup::FirstUserColumnSlot && slot < startup::MinuteFieldCount;
}

DefinerWork LoadDefinerWork(int slot, bool nomenclature, const calc::SubstitutionColumns& substitution)
{
    const auto& e = startup::G().Estimates;
    const std::size_t s = std::size_t(slot);
    DefinerWork work;
    work.ColumnWork = e.ViewColumnDefs[s];
    for (ColumnDefinition& d : work.ColumnWork) {
        // A list box column carries no formulas, a rule BuildListColumnSheets also applies to the
        // stored definitions.
        if (d.ListBox) {
            d.ColumnFormula.clear();
            d.FormulaOnGroups.clear();
        }
        if (d.HAlign == StoredHiddenHAlign)
            d.PositionOfField = 0;
    }
    work.ColumnWork[startup::DataTextStringSlot].ShownFieldName = startup::Text(1657);
    work.Kinds.Settings = e.KindColumnSettings[s];
    work.Kinds.Colors = e.KindColumnColors[s];
    work.Kinds.Widths = e.KindColumnWidths[s];
    work.Kinds.Formats = e.KindColumnFormats[s];
    if (nomenclature)
        work.Kinds.clearAll();
    work.Substitution = substitution;
    work.MinuteExtendColorWork = e.ViewExtendedColors[s];
    work.MinuteFontNameWork = e.ViewFontNames[s];
    work.MinuteFontSizeWork = e.ViewFontSizes[s];
    work.WereFromNoms = nomenclature;
    return work;
}

void StoreDefinerWork(const DefinerWork& work, int slot)
{
    auto& e = startup::G().Estimates;
    const std::size_t s = std::size_t(slot);
    e.ViewColumnDefs[s] = work.ColumnWork;
    // For a nomenclature the kinds were emptied at load, so writing them back would wipe the kind
    // columns stored for the slot.
    if (!work.WereFromNoms) {
        e.KindColumnSettings[s] = work.Kinds.Settings;
        e.KindColumnColors[s] = work.Kinds.Colors;
        e.KindColumnWidths[s] = work.Kinds.Widths;
        e.KindColumnFormats[s] = work.Kinds.Formats;
    }
    e.ViewExtendedColors[s] = work.MinuteExtendColorWork;
    e.ViewFontNames[s] = work.MinuteFontNameWork;
    e.ViewFontSizes[s] = work.MinuteFontSizeWork;
}

void BuildListColumnSheets(int slot, const ListSheetSource& source)
{
    if (!source.Book)
        return;
    auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(slot)];
    const auto captionOf = [&](int code) {
        // A code that leads to no field gives an empty caption.
        const int field = environment::SummaryCodeField(code);
        return field > 0 ? defs[std::size_t(field)].ShownFieldName : QString();
    };
    std::array<bool, LastListSheet + 1> built{};
    for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount; ++field) {
        ColumnDefinition& d = defs[std::size_t(field)];
        // The sheet number indexes built, so the range test has to come before it in the
        // condition. When two eligible columns name the same sheet, the one with the lower slot
        // builds it and the other is skipped.
        if (d.PositionOfField < 1 || !d.ListBox || d.SummarySheet < FirstListSheet || d.SummarySheet > LastListSheet ||
            built[std::size_t(d.SummarySheet)])
            continue;
        built[std::size_t(d.SummarySheet)] = true;
        // d refers to the stored definition, so the formulas are gone from it before defs is
        // passed to the sheet builder.
        d.ColumnFormula.clear();
        d.FormulaOnGroups.clear();
        environment::BuildListColumnSheet(*source.Book, d.SummarySheet, d.ShownFieldName, captionOf(d.SummaryDataOne),
                                          captionOf(d.SummaryDataTwo), false, source.LockString, defs,
                                          calc::CountListBoxUserColumns(slot));
    }
}

void AddFieldColumn(DefinerWork& work, int fieldSlot, int position)
{
    ColumnDefinition& d = work.ColumnWork[std::size_t(fieldSlot)];
    const startup::MinuteFieldInfo& field = FieldOfSlot(fieldSlot);
    d.PositionOfField = qint16(position);
    // Only the exact value -1 marks an input field, shown white; any other value gives the grey of
    // computed columns.
    d.BackColor = field.IsInputField == -1 ? 0xFFFFFFu : startup::ComputedColumnGrey();
    d.ColumnFormula.clear();
    d.FormulaOnGroups.clear();
    d.HAlign = field.DefaultHAlign;
    d.NumberFormat = field.DefaultNumberFormat;
    d.Width = field.DefaultWidth;
    // Nomenclature work stops here: caption, list and summary settings, entry permission and
    // hiding flags keep the values they had.
    if (work.WereFromNoms)
        return;
    d.ShownFieldName = field.FieldCaption;
    d.ListBox = field.DefaultListBox != 0;
    d.SummarySheet = field.DefaultSummarySheet;
    d.SummaryDataOne = field.DefaultSummaryDataOne;
    d.SummaryDataTwo = field.DefaultSummaryDataTwo;
    d.AllowEntry = field.UserLockable;
    d.HideInEstimate = false;
    d.HideInProgress = false;
    d.SumGroupsKind = 0;
}

void ResetDefinerWork(DefinerWork& work)
{
    for (int i = 0; i < startup::MinuteFieldCount; ++i) {
        ColumnDefinition& d = work.ColumnWork[std::size_t(i)];
        d.ShownFieldName.clear();
        startup::SetDefaultColumnDefinition(d, i);
        d.ShownFieldName = FieldOfSlot(i).FieldCaption;
    }
    // Comes after the loop, which would otherwise leave the dictionary caption on this slot.
    work.ColumnWork[startup::DataTextStringSlot].ShownFieldName = startup::Text(1657);
    work.Kinds.clearAll();
    work.MinuteExtendColorWork = startup::GetSystemColor(startup::SystemColorButtonFace);
    work.MinuteFontNameWork = QStringLiteral("Arial");
    work.MinuteFontSizeWork = DefaultViewFontSize;
}

int FindKindColumn(const KindColumnWork& kinds, qint16 code)
{
    for (int j = 0; j < KindColumnCount; ++j)
        if (kinds.code(j) == code)
            return j;
    return -1;
}

// Takes the first free column and returns its index, or -1 with kinds unchanged when none is free.
// It does not look for the code first, so adding a code twice fills two columns; FindKindColumn
// tells beforehand whether it is there.
int AddKindColumn(KindColumnWork& kinds, qint16 code)
{
    const int j = FindKindColumn(kinds, 0);
    if (j < 0)
        return -1;
    const std::size_t c = std::size_t(j);
    kinds.clear(j);
    kinds.Settings[KindCodeRow][c] = code;
    kinds.location(j) = LocationJustAdded;
    if (IsLabourKind(code)) {
        const std::array<quint32, 3> colours{0xFFFFFFu, startup::ComputedColumnGrey(), 0xFFFFFFu};
        for (std::size_t k = 0; k < LabourSubColumnFields.size(); ++k) {
            const startup::MinuteFieldInfo& field = FieldOfSlot(LabourSubColumnFields[k]);
            kinds.Colors[k][c] = colours[k];
            kinds.Widths[k][c] = field.DefaultWidth;
            kinds.Formats[k][c] = field.DefaultNumberFormat;
        }
        // The fourth labour sub-column gets only this format; its width and colour stay at the 0
        // that clear left.
        kinds.Formats[3][c] = QStringLiteral("0");
        return j;
    }
    for (std::size_t k = 0; k < SupplySubColumnFields.size(); ++k) {
        const startup::MinuteFieldInfo& field = FieldOfSlot(SupplySubColumnFields[k]);
        kinds.Colors[k][c] = 0xFFFFFFu;
        kinds.Widths[k][c] = field.DefaultWidth;
        kinds.Formats[k][c] = field.DefaultNumberFormat;
    }
    return j;
}

// Clears every column that has the code. The others keep their index, so a gap may remain, which a
// later AddKindColumn can fill.
void RemoveKindColumn(KindColumnWork& kinds, qint16 code)
{
    for (int j = 0; j < KindColumnCount; ++j)
        if (kinds.code(j) == code)
            kinds.clear(j);
}

} // namespace columns

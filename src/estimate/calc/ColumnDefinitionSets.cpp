#include "estimate/calc/ColumnDefinitionSets.h"

#include "startup/MinuteFieldDictionary.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

namespace calc {

using startup::ColumnDefinition;

namespace {

constexpr int QuantitySlot = 4;
constexpr int PricePerUnitSlot = 5;
constexpr int TimePerUnitSlot = 11;
constexpr int FreeDouble2Slot = 31;
constexpr int LastSubstitutionColumn = 150;

void CopyDefinition(ColumnDefinition& target, const ColumnDefinition& source)
{
    target = source;
    // The list flag tested here is the one just copied from the source, so a list column loses
    // both its own formula and its group formula.
    if (target.ListBox) {
        target.ColumnFormula.clear();
        target.FormulaOnGroups.clear();
    }
}

// The minute's caption, list and summary settings for a field the minute shows.
void MergeNomenclatureDefinition(ColumnDefinition& target, const ColumnDefinition& minute,
                                 const ColumnDefinition& nomenclature)
{
    // The nomenclature definition is the base, and it stays whole for a field the minute does not
    // show. Otherwise position and formulas remain the nomenclature's.
    CopyDefinition(target, nomenclature);
    if (minute.PositionOfField < 1)
        return;
    target.ShownFieldName = minute.ShownFieldName;
    target.ListBox = minute.ListBox;
    target.SummarySheet = minute.SummarySheet;
    target.SummaryDataOne = minute.SummaryDataOne;
    target.SummaryDataTwo = minute.SummaryDataTwo;
    // Needed a second time because the list flag may now come from the minute: a nomenclature
    // formula that survived the copy above must go once the minute makes the column a list.
    if (target.ListBox) {
        target.ColumnFormula.clear();
        target.FormulaOnGroups.clear();
    }
}

// Copies the working display settings to or from one stored set.
template <typename T> void CopySetting(std::vector<T>& view, std::vector<T>& stored, std::size_t slot, bool toView)
{
    // Indexing does not grow a vector, so both must already hold an entry for the slot.
    if (toView)
        view[slot] = stored[slot];
    else
        stored[slot] = view[slot];
}

// `nomenclature` picks the stored set and `toView` the direction. Both sets share one working
// copy, so loading one overwrites settings that were not stored back.
void CopyDisplaySettings(std::size_t s, bool nomenclature, bool toView)
{
    auto& e = startup::G().Estimates;
    CopySetting(e.ViewExtendedColors, nomenclature ? e.NomenclatureExtendedColors : e.MinuteExtendedColors, s, toView);
    CopySetting(e.ViewFontNames, nomenclature ? e.NomenclatureFontNames : e.MinuteFontNames, s, toView);
    CopySetting(e.ViewFontSizes, nomenclature ? e.NomenclatureFontSizes : e.MinuteFontSizes, s, toView);
}

// Compares with the language table's text, ignoring case and outer spaces, so a column is
// recognised by its caption and not by its slot.
bool SameCaption(const ColumnDefinition& d, int text)
{
    return d.ShownFieldName.trimmed().compare(startup::Text(text).trimmed(), Qt::CaseInsensitive) == 0;
}

// The shown user column captioned like `text`: the first, or the last with `last`; -1 when none.
int FindUserColumn(const std::array<ColumnDefinition, startup::MinuteFieldCount>& defs, int text, bool last)
{
    int found = -1;
    for (int i = startup::FirstUserColumnSlot; i < startup::MinuteFieldCount; ++i) {
        if (defs[std::size_t(i)].PositionOfField > 0 && SameCaption(defs[std::size_t(i)], text)) {
            // With `last` the scan runs on and a later match replaces an earlier one.
            found = i;
            if (!last)
                break;
        }
    }
    return found;
}

} // namespace

void CopyColumnDefinitions(MinuteSheetHost& window, const QString& mode)
{
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(window.MinuteSlot());
    auto& view = e.ViewColumnDefs[s];
    auto& stored = e.ColumnDefs[s];
    constexpr int offset = startup::NomenclatureColumnOffset;
    if (mode == MinuteToCurrent) {
        for (int m = 0; m < startup::MinuteFieldCount; ++m)
            CopyDefinition(view[std::size_t(m)], stored[std::size_t(m)]);
        CopyDisplaySettings(s, false, true);
        // Set before the layout call, so that the flag already matches the working set while the
        // sheet is laid out.
        window.ImageInNoms() = false;
        window.LayOutMinuteSheet(true);
    } else if (mode == NomToCurrent) {
        for (int m = 0; m < startup::MinuteFieldCount; ++m)
            MergeNomenclatureDefinition(view[std::size_t(m)], stored[std::size_t(m)], stored[std::size_t(m + offset)]);
        CopyDisplaySettings(s, true, true);
        window.ImageInNoms() = true;
        window.LayOutMinuteSheet(true);
    } else if (mode == CurrentToMinute || mode == CurrentToNom) {
        // Captions and list settings merged in from the minute by NomToCurrent are part of the
        // working set, so they are stored in the nomenclature set here.
        const int target = mode == CurrentToNom ? offset : 0;
        for (int m = 0; m < startup::MinuteFieldCount; ++m)
            CopyDefinition(stored[std::size_t(m + target)], view[std::size_t(m)]);
        CopyDisplaySettings(s, mode == CurrentToNom, false);
    } else {
        ui::MsgBox(QStringLiteral("ERROR : WRONG COL PARM!"), ui::vbCritical);
    }
}

void SetSubColumnFields(MinuteSheetHost& window)
{
    const bool nomenclature = window.InNomenclatureView();
    minute::SubstitutionFields& found = window.FoundSubstitutionFields(nomenclature);
    found = {};
    if (!window.FormulasBeforeExtended())
        return;
    const auto& view = startup::G().Estimates.ViewColumnDefs[std::size_t(window.MinuteSlot())];
    const SubstitutionColumns minuteColumns = window.StoredSubstitutionColumns(false);
    const SubstitutionColumns viewColumns = window.StoredSubstitutionColumns(nomenclature);
    const std::tuple<int, qint16, qint16, qint16*> fields[] = {
        {QuantitySlot, minuteColumns.Quantity, viewColumns.Quantity, &found.Quantity},
        {PricePerUnitSlot, minuteColumns.PricePerUnit, viewColumns.PricePerUnit, &found.PricePerUnit},
        {TimePerUnitSlot, minuteColumns.TimePerUnit, viewColumns.TimePerUnit, &found.TimePerUnit},
        {FreeDouble2Slot, minuteColumns.FreeDouble2, viewColumns.FreeDouble2, &found.FreeDouble2},
    };
    for (const auto& [slot, bounded, column, target] : fields) {
        if (view[std::size_t(slot)].ColumnFormula.isEmpty() || bounded <= 2 || bounded >= LastSubstitutionColumn)
            continue;
        // A stored column is the field's position plus 2: stored column 42 matches the user column
        // at position 40. The first match ends the search, and without one the field stays
        // cleared.
        for (int i = startup::FirstUserColumnSlot; i < startup::MinuteFieldCount; ++i)
            if (view[std::size_t(i)].PositionOfField + 2 == column) {
                *target = qint16(i);
                break;
            }
    }
}

void SetSituationSubTotalFormula(MinuteSheetHost& window)
{
    if (!window.IsSituation())
        return;
    auto& view = startup::G().Estimates.ViewColumnDefs[std::size_t(window.MinuteSlot())];
    const int a = FindUserColumn(view, 7461, true);
    const int b = FindUserColumn(view, 7831, true);
    // Leaving here, or at a later return, keeps the Quantity formula as it was.
    if (a < 0 && b < 0)
        return;
    // Letters come from position + 3, whereas the stored column further down is position + 2; the
    // two offsets are not interchangeable.
    const auto letters = [&](int slot) {
        return startup::ColumnNumberToLetters(view[std::size_t(slot)].PositionOfField + 3);
    };
    QString formula;
    int replacement = FindUserColumn(view, 7838, false);
    // This form wins whenever its replacement column is shown. With letters H and K it gives
    // H2*K2/100, so 200 and 35 make 70; the additive form below would give H2+K2.
    if (replacement >= 0) {
        if (a < 0)
            return; // the multiplicative form needs its first column
        formula = letters(a) + QStringLiteral("2*") + letters(replacement) + QStringLiteral("2/100");
    } else {
        replacement = FindUserColumn(view, 8234, false);
        if (b < 0 || replacement < 0)
            return;
        formula = letters(b) + QStringLiteral("2+") + letters(replacement) + QLatin1Char('2');
    }
    // The formula has to be in place before the lookup below, which skips fields whose formula is
    // empty.
    view[QuantitySlot].ColumnFormula = formula;
    window.SetStoredQuantityColumn(qint16(view[std::size_t(replacement)].PositionOfField + 2));
    SetSubColumnFields(window);
}

} // namespace calc

/*
 * Resets the column layout of one estimate slot in the global arrays. Both public functions fill
 * their definitions through SetDefaultEntries, at offset 0 or NomenclatureColumnOffset, then set
 * the colour, font name and font size of their own view. Only memory changes here; no estimate
 * file is written.
 */
#include "estimatefile/DefaultColumns.h"

#include "startup/MinuteFieldDictionary.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

namespace estimatefile {

namespace {


void SetDefaultEntries(int slot, int offset)
{
    auto& defs = startup::G().Estimates.ColumnDefs.at(std::size_t(slot));
    for (int i = 0; i < startup::MinuteFieldCount; ++i) {
        startup::ColumnDefinition& definition = defs[std::size_t(offset + i)];
        if (i >= startup::FirstUserColumnSlot)
            definition.ShownFieldName.clear(); // user columns always take "Xnn"
        // The dictionary is asked for the field number without the offset, so at offset 100 entry
        // 105 takes the defaults of field 5, the same as entry 5 of the minute.
        startup::SetDefaultColumnDefinition(definition, i);
    }
}

} // namespace

void SetDefaultMinuteColumns(int slot)
{
    auto& e = startup::G().Estimates;
    SetDefaultEntries(slot, 0);
    const auto s = std::size_t(slot);
    for (auto& row : e.KindColumnSettings.at(s))
        row.fill(0);
    for (int sub = 0; sub < 4; ++sub) {
        e.KindColumnColors[s][std::size_t(sub)].fill(0);
        e.KindColumnWidths[s][std::size_t(sub)].fill(0);
        e.KindColumnFormats[s][std::size_t(sub)].fill(QString());
    }
    e.MinuteExtendedColors[s] = startup::GetSystemColor(startup::SystemColorButtonFace);
    e.MinuteFontNames[s] = QStringLiteral("Arial");
    e.MinuteFontSizes[s] = 8;
}

void SetDefaultNomenclatureColumns(int slot)
{
    auto& e = startup::G().Estimates;
    SetDefaultEntries(slot, startup::NomenclatureColumnOffset);
    const auto s = std::size_t(slot);
    e.NomenclatureExtendedColors.at(s) = startup::GetSystemColor(startup::SystemColorButtonFace);
    e.NomenclatureFontNames[s] = QStringLiteral("Arial");
    e.NomenclatureFontSizes[s] = 8;
}

} // namespace estimatefile

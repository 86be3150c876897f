/*
 * Builds the captions of the sort keys and offers them in two toolbar lists. One helper serves
 * both: it writes each caption into the shared name array at its key number, adds those to be
 * shown to the list, then turns the caller's key into a list entry or resets it to 0.
 */
#include "nomenclature/NomenclatureSortKeys.h"

#include "nomenclature/Globals.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/ColumnDefinition.h"
#include "startup/Globals.h"

#include <array>

namespace nomenclature {

namespace {

constexpr int NoSecondKeyText = 1162;
constexpr int FirstUserKeyOne = 7; // key two: one more

using ColumnDefs = std::array<startup::ColumnDefinition, startup::MinuteFieldCount>;

// The list `id` filled with the keys from `firstKey` on: the fixed fields (their
// captions of the estimate's columns, or the fields' own without an estimate), then
// the shown user fields when `withUserFields`; every caption kept in `names`.
void FillSortKeyList(toolbar::ToolBarModel& model, const char* id, const ColumnDefs* defs, bool withUserFields,
                     std::array<QString, SortKeyNameCount>& names, int firstKey, qint16& key)
{
    toolbar::Tool* list = model.tool(QString::fromLatin1(id));
    if (list)
        list->clearItems();
    const auto offer = [&](const QString& caption, bool listed) {
        if (listed && list)
            list->addItem(caption);
    };
    if (firstKey > 0) {
        names[0] = startup::Text(NoSecondKeyText);
        offer(names[0], true);
    }
    int number = firstKey;
    for (const int field : FixedSortKeyFields) {
        QString& name = names[size_t(number++)];
        name = defs ? (*defs)[size_t(field)].ShownFieldName
                    : startup::G().MinuteFieldDictionary[size_t(field)].FieldCaption;
        offer(name, true);
    }
    if (defs) {
        for (int field = FirstUserSortField; withUserFields && field <= LastUserSortField; ++field) {
            const startup::ColumnDefinition& def = (*defs)[size_t(field)];
            // Field 95 gets 95 - 36 + 7 = 66 for key one and 67 for key two, the array's last
            // index. A hidden field keeps its number and name but is not offered.
            names[size_t(field - FirstUserSortField + FirstUserKeyOne + firstKey)] = def.ShownFieldName;
            offer(def.ShownFieldName, def.PositionOfField >= 1);
        }
    }
    // Without the toolbar list the key stays as it came.
    if (!list)
        return;
    list->setListIndex(0);
    // Hidden fields leave no gap in the list, so key and position can differ: with field 36
    // hidden, key one 8 (field 37) stands at entry 7. Hence the search by caption. A key without
    // an entry becomes 0, with the first entry selected.
    const int entry = key >= 0 && key < SortKeyNameCount ? int(list->items().indexOf(names[size_t(key)])) : -1;
    if (entry >= 0)
        list->setListIndex(entry);
    else
        key = 0;
}

} // namespace

void FillNomenclatureSortKeys(toolbar::ToolBarModel& model, int slot, qint16& theKeyOne, qint16& theKeyTwo)
{
    Globals& g = G();
    g.SortKeyNames1.fill(QString());
    g.SortKeyNames2.fill(QString());
    const auto& allDefs = startup::G().Estimates.ViewColumnDefs;
    const ColumnDefs* defs = slot >= 0 && size_t(slot) < allDefs.size() ? &allDefs[size_t(slot)] : nullptr;
    FillSortKeyList(model, "ID_KeyOne", defs, slot >= 0, g.SortKeyNames1, 0, theKeyOne);
    FillSortKeyList(model, "ID_KeyTwo", defs, slot >= 0, g.SortKeyNames2, 1, theKeyTwo);
}

} // namespace nomenclature

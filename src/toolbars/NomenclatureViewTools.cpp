// The nomenclature view's own steps: its settings corrected and its combos selected.
#include "toolbars/ToolOperations.h"

#include "nomenclature/Globals.h"
#include "startup/Globals.h"

#include <utility>

namespace toolbars {

namespace {

// Highest indexes accepted for the two sort keys; the second list goes one further, so 67 is valid
// there but not for the first key.
constexpr qint16 LastFirstSortKey = 66;
constexpr qint16 LastSecondSortKey = 67;
constexpr int UnknownFirstKeyText = 6452;
constexpr int NoSecondKeyText = 1162;

// The texts of the display combo's items, by DisplayWhatInNoms.
constexpr int DisplayWhatTexts[] = {8155, 8156, 8157, 8158, 8159, 8160, 8146, 8148, 8149, 8150, 8151, 8152};
// The colour letters of the colour combo's items 1 to 6.
constexpr char ColourLetters[] = "YGBPOR";

// Selects item 0, then the first item reading `text`, else the first reading `fallback`.
void SelectComboText(toolbar::ToolBarModel& model, const char* id, const QString& text, const QString& fallback = {})
{
    toolbar::Tool* combo = model.tool(QString::fromUtf8(id));
    if (!combo)
        return;
    combo->setListIndex(0);
    int index = combo->items().indexOf(text);
    // A null fallback, the default, means there is no second search; when nothing matches, item 0
    // selected above stays.
    if (index < 0 && !fallback.isNull())
        index = combo->items().indexOf(fallback);
    if (index >= 0)
        combo->setListIndex(index);
}

void SelectComboItem(toolbar::ToolBarModel& model, const char* id, int index)
{
    if (toolbar::Tool* combo = model.tool(QString::fromUtf8(id)))
        combo->setListIndex(index);
}

// The item is the letter's position plus one: "G" gives 2 and "R" gives 6. An empty, longer,
// lower-case or unknown text gives 0.
int ColourItem(const QString& colour)
{
    // This test comes first because at(0) needs a character to read.
    if (colour.size() != 1)
        return 0;
    for (int item = 0; ColourLetters[item] != '\0'; ++item)
        if (colour.at(0) == QLatin1Char(ColourLetters[item]))
            return item + 1;
    return 0;
}

} // namespace

// Works on a copy, so the caller has to store the result. DisplayWhatInNoms and ColorNoms pass
// unchanged; SetNomenclatureCombos copes with unknown values of both.
NomenclatureSettings CorrectedNomenclatureSettings(const EstimateToolState& state)
{
    NomenclatureSettings settings = state.Nomenclature;
    // A key out of range goes back to 0 and is not clamped: 67 becomes 0, not 66.
    if (settings.TheKeyOne < 0 || settings.TheKeyOne > LastFirstSortKey)
        settings.TheKeyOne = 0;
    if (settings.TheKeyTwo < 0 || settings.TheKeyTwo > LastSecondSortKey)
        settings.TheKeyTwo = 0;
    if ((state.FourthEnvirWord & HatMinuteBit) == 0)
        settings.NomTakeEnvirIntoAccount = false;
    if (settings.NomRowMode)
        settings.NomGroupTheRows = 0;
    return settings;
}

// Expects corrected settings: both sort keys index the name arrays with no range check, and a
// negative one would turn into a huge index.
void SetNomenclatureCombos(toolbar::ToolBarModel& model, const NomenclatureSettings& settings)
{
    const nomenclature::Globals& names = nomenclature::G();
    SelectComboItem(model, "ID_SelectTheTree", 0);
    SelectComboText(model, "ID_KeyOne", names.SortKeyNames1[std::size_t(settings.TheKeyOne)],
                    startup::Text(UnknownFirstKeyText));
    SelectComboText(model, "ID_KeyTwo", names.SortKeyNames2[std::size_t(settings.TheKeyTwo)],
                    startup::Text(NoSecondKeyText));
    // Values outside 1 to 11 take the first text, 8155; 6, for example, takes 8146.
    const int display = settings.DisplayWhatInNoms;
    const int displayText =
        display >= 1 && display < int(std::size(DisplayWhatTexts)) ? DisplayWhatTexts[display] : DisplayWhatTexts[0];
    SelectComboText(model, "ID_DisplayWhat", startup::Text(displayText));
    const int grouping = settings.NomGroupTheRows;
    SelectComboItem(model, "ID_GroupedStatus", grouping == 1 || grouping == 2 ? grouping : 0);
    SelectComboItem(model, "ID_ColorInNoms", ColourItem(settings.ColorNoms));
}

} // namespace toolbars

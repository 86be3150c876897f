/*
 * Turns the column definitions and kind columns of a view into the column map, and the map into
 * headings and formats. LayOutMinuteColumns comes first: it normalises the definitions in the
 * global estimate data, then assigns sheet columns from left to right. FormatMinuteColumns reads
 * that map, formats each column and raises the flags that later decide whether column formulas are
 * written. HideFlaggedColumns works from the compacted positions in the definitions, so it too
 * needs the layout done before it. Changes to the definitions here persist in the shared data.
 */
#include "estimate/minute/MinuteColumnLayout.h"

#include "estimate/minute/MinuteWorkbook.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace minute {

using startup::ColumnDefinition;
using startup::Text;

namespace {

// CompactPositions ignores a definition placed beyond this position.
constexpr int MaxPosition = 255;
// The group widths must equal the number of captions PlaceKindColumn lays out, four for a supply
// kind and three for a labour rate, because FormatMinuteColumns counts sub-columns by them.
constexpr int SupplyGroupWidth = 4;
constexpr int HourGroupWidth = 3;
constexpr int ShortNameLength = 12;
// The hidden companions may be left out by the user: a line's values still need a column.
constexpr int LastCompanionSlot = 31;
// Captions of the progress-statement columns, shown only in progress statements.
constexpr int ProgressColumnTexts[] = {7461, 7831, 7838, 8234, 8040, 8041, 8042, 8044, 8045, 8046};
// Captions of the unit cost, unit time and group-level columns.
constexpr int SharedColumnTexts[] = {8087, 8088, 8089, 8178};
// The caption of the column of the lines' grouped status.
constexpr int GroupedStatusText = 7460;
// Fields whose column no definition hides.
constexpr int NeverHiddenFields[] = {0, 2, 4, 25, 29, 32, 33, 35};
constexpr int LastPosition = 999;

auto& SlotDefs(int slot)
{
    return startup::G().Estimates.ViewColumnDefs[std::size_t(slot)];
}

bool IsHourKind(qint16 code)
{
    // Labour rates share one code range with the supply kinds; the rate number is the code less
    // HourKindCodeBase.
    return code > HourKindCodeBase;
}

// The caption of a kind: a supply kind's name, or a rate's name without its "[..]" tag.
QString KindName(int slot, qint16 code)
{
    const auto& e = startup::G().Estimates;
    if (!IsHourKind(code))
        return e.SupplyKindNames[std::size_t(slot)][std::size_t(code)];
    QString name = e.HoursRateNames[std::size_t(slot)][std::size_t(code - HourKindCodeBase)];
    // Everything up to the first "]" goes: "[A] Fitter" gives "Fitter".
    if (name.contains(QLatin1Char(']')))
        name = name.mid(name.indexOf(QLatin1Char(']')) + 1).trimmed();
    return name;
}

// Lays kind column j out from sheet column c; answers the next free column.
int PlaceKindColumn(ColumnMap& map, int slot, qint16 code, int c)
{
    // An unused entry, or a code out of range, takes up no column, so the caller goes on at the
    // same place.
    if (code <= 0 || code >= 2 * HourKindCodeBase)
        return c;
    const QString name = KindName(slot, code);
    // A name of 13 characters or more is cut to 9 plus three dots, which is again 12. The first
    // caption of the group keeps the full name.
    const QString shortName = name.size() <= ShortNameLength ? name : name.left(9) + QStringLiteral("...");
    const QString lf = QStringLiteral("\n");
    const std::vector<QString> captions =
        IsHourKind(code) ? std::vector<QString>{name, shortName + lf + Text(522), shortName + lf + Text(496)}
                         : std::vector<QString>{name, shortName + lf + Text(501), shortName + lf + Text(514),
                                                shortName + lf + Text(495)};
    for (const QString& caption : captions) {
        // A group that reaches the end of the map is cut short rather than written past the
        // arrays.
        if (c >= MapColumnCount)
            break;
        map.ColumnCaptions[std::size_t(c)] = caption;
        map.ColumnFieldNames[std::size_t(c)].clear();
        // All columns of a group carry the same content code. The base lifts it above the field
        // slots, which lets the formatting tell kind columns from fields.
        map.ColumnContentCodes[std::size_t(c)] = qint16(KindContentBase + code);
        ++c;
    }
    return c;
}

// Slots 0..31 all get a column (of width 0 when the user did not place them),
// except LineNumber and Unit; TaskIndex and IndexForWholeMinute never.
void PlaceHiddenCompanions(std::array<ColumnDefinition, startup::MinuteFieldCount>& defs)
{
    // New companions go behind the highest position in use: if that is 12, the first gets 13 and
    // the next 14.
    qint16 last = 0;
    for (const ColumnDefinition& d : defs)
        last = std::max(last, d.PositionOfField);
    for (int i = 0; i <= LastCompanionSlot; ++i) {
        ColumnDefinition& d = defs[std::size_t(i)];
        if (i == SlotLineNumber || i == SlotUnit)
            continue;
        // Forced to position 0 even if the user placed them; the layout gives these two fixed
        // columns on the left instead.
        if (i == SlotTaskIndex || i == SlotIndexForWholeMinute) {
            d.Width = 0;
            d.PositionOfField = 0;
        } else if (d.PositionOfField == 0) {
            d.PositionOfField = ++last;
            d.Width = 0;
            // Alignment 6 marks a companion, and FormatFieldColumn turns it into general
            // alignment.
            d.HAlign = 6;
        }
    }
}

// Gives the placed slots positions 1, 2, 3... in the order of their old positions;
// of two slots on one position the higher slot takes it. Answers the slot at each
// new position (index 0 unused).
std::vector<int> CompactPositions(std::array<ColumnDefinition, startup::MinuteFieldCount>& defs)
{
    // Slots are visited in ascending order, so a later one overwrites an earlier one on the same
    // position.
    std::vector<int> slotAt(MaxPosition + 1, -1);
    for (int i = 0; i < startup::MinuteFieldCount; ++i) {
        const qint16 p = defs[std::size_t(i)].PositionOfField;
        if (p > 0 && p <= MaxPosition)
            slotAt[std::size_t(p)] = i;
    }
    std::vector<int> byNewPosition{-1};
    for (int p = 1; p <= MaxPosition; ++p)
        if (slotAt[std::size_t(p)] >= 0) {
            byNewPosition.push_back(slotAt[std::size_t(p)]);
            // Old positions 3, 7 and 9 become 1, 2 and 3. The size less one is the new position
            // because index 0 holds a filler.
            defs[std::size_t(slotAt[std::size_t(p)])].PositionOfField = qint16(byNewPosition.size() - 1);
        }
    return byNewPosition;
}

// The sheet column and slot of the first shown user column named `name`; {0, 0} when none.
std::pair<qint16, qint16> NamedUserColumn(const ColumnMap& map,
                                          const std::array<ColumnDefinition, startup::MinuteFieldCount>& defs,
                                          const QString& name)
{
    const QString wanted = name.trimmed().toUpper();
    // Reads the map's field columns, so it may run only after the fields are laid out. A user
    // column without a sheet column is passed over, and case and outer blanks do not count.
    for (int i = startup::FirstUserColumnSlot; i < startup::MinuteFieldCount; ++i)
        if (const int c = map.GetTheColFromField(i);
            c > 0 && defs[std::size_t(i)].ShownFieldName.trimmed().toUpper() == wanted)
            return {qint16(c), qint16(i)};
    return {0, 0};
}

void LocateSharedColumns(ColumnMap& map, const std::array<ColumnDefinition, startup::MinuteFieldCount>& defs)
{
    // For the group structure both the sheet column and the slot are kept; the three unit columns
    // need the column alone.
    std::tie(map.SHAREDColGroupStructure, map.SHAREDFieldGroupStructure) = NamedUserColumn(map, defs, Text(8178));
    map.SHAREDColCostFOUnitaire = NamedUserColumn(map, defs, Text(8087)).first;
    map.SHAREDColCostMOUnitaire = NamedUserColumn(map, defs, Text(8088)).first;
    map.SHAREDColTimeUnitaire = NamedUserColumn(map, defs, Text(8089)).first;
}

int CompanionColumnOf(const std::array<ColumnDefinition, startup::MinuteFieldCount>& defs)
{
    const QString companion = Text(7460).trimmed().toUpper();
    for (int i = startup::FirstUserColumnSlot; i < startup::MinuteFieldCount; ++i) {
        const ColumnDefinition& d = defs[std::size_t(i)];
        if (d.PositionOfField > 0 && d.ShownFieldName.trimmed().toUpper() == companion)
            return d.PositionOfField + 3;
    }
    return 0;
}

// The right-most column left of Description fit to show the task numbers; 0 when none.
int FindTaskNumberColumn(const std::array<ColumnDefinition, startup::MinuteFieldCount>& defs, int descriptionColumn,
                         bool situation)
{
    int best = 0;
    for (const ColumnDefinition& d : defs) {
        const int column = d.PositionOfField + 3;
        // Skipping columns at or left of the best so far makes the result independent of slot
        // order. A width of 200 or less is too narrow, which also rules out the zero-width
        // companions.
        if (d.PositionOfField <= 0 || column >= descriptionColumn || d.Width <= 200 || column <= best)
            continue;
        if (situation ? d.HideInProgress : d.HideInEstimate)
            continue;
        const QString caption = d.ShownFieldName.toUpper();
        const auto named = [&](int n) { return Text(n).toUpper() == caption; };
        // Outside progress statements, columns with these captions cannot carry the task numbers;
        // within them the caption does not matter.
        const bool special = !situation && (std::any_of(std::begin(ProgressColumnTexts),
                                                        std::end(ProgressColumnTexts), named) ||
                                            std::any_of(std::begin(SharedColumnTexts), std::end(SharedColumnTexts), named));
        if (!special)
            best = column;
    }
    return best;
}

QString Heading(const ColumnMap& map, int c, const QString& masterMoney)
{
    const int content = map.ColumnContentCodes[std::size_t(c)];
    const QString lf = QStringLiteral("\n");
    // An unused column still gets a heading, a bare line feed.
    if (content == NoContent)
        return lf;
    const QString caption = map.ColumnCaptions[std::size_t(c)];
    // The three total columns name the currency after their caption, and their brackets are left
    // alone.
    if (c == map.GetTheColFromField(SlotTotalSupply) || c == map.GetTheColFromField(SlotTotalAmountForTime) ||
        c == map.GetTheColFromField(SlotTotalCost))
        return caption + QLatin1Char(' ') + Text(2347) + QLatin1Char(' ') + masterMoney + lf;
    QString text = caption.trimmed();
    // Each bracket is removed on its own: "[Qty]" and "Qty]" both give "Qty".
    if (text.startsWith(QLatin1Char('[')))
        text = text.mid(1).trimmed();
    if (text.endsWith(QLatin1Char(']')))
        text.chop(1);
    return text.trimmed() + lf;
}

void SolidFill(sheet::CellFormat& f, sheet::Color colour)
{
    // Both colours of the fill are set alike, so the shade does not depend on which of them is
    // drawn.
    f.fill = {1, colour, colour};
}

// Sub-columns of a kind column group: supply 1 right, 2 left, 3 and 4 right;
// labour 1 right, 2 centred and locked, 3 right.
void FormatKindColumn(sheet::Sheet& sheet, ColumnMap& map, int slot, int c, int subColumn)
{
    const auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    const qint16 code = qint16(map.ColumnContentCodes[std::size_t(c)] - KindContentBase);
    const auto& kinds = e.KindColumnSettings[s][0];
    // The index of the kind in the settings also selects its format, colour and width below. If a
    // code occurs twice, the first entry serves both groups.
    const auto j = std::size_t(std::find(kinds.begin(), kinds.end(), code) - kinds.begin());
    // A code no longer in the settings has no format to read, so the column is left as it is.
    if (j >= kinds.size())
        return;
    const bool hours = IsHourKind(code);
    if (subColumn == 1) {
        // Done once per group, on its first sub-column. A 0 marks a free entry in the list; when
        // none is free the kind is missing there, yet its first column is still recorded.
        auto& shown = map.KindsShownInColumns[hours ? 1 : 0];
        const qint16 kind = hours ? qint16(code - HourKindCodeBase) : code;
        if (auto free = std::find(shown.begin(), shown.end(), 0); free != shown.end())
            *free = kind;
        (hours ? map.HourKindFirstColumn : map.SupplyKindFirstColumn)[std::size_t(kind)] = qint16(c);
    }
    // Sub-columns count from 1, the settings from 0.
    const auto k = std::size_t(subColumn - 1);
    const sheet::HAlign align =
        subColumn == 2 ? (hours ? sheet::HAlign::Center : sheet::HAlign::Left) : sheet::HAlign::Right;
    sheet.modifyFormat(sheet::Range::cols(c, c), [&](sheet::CellFormat& f) {
        f.alignment.horizontal = align;
        f.alignment.wrap = false;
        f.numberFormat = e.KindColumnFormats[s][k][j];
        f.locked = hours && subColumn == 2;
        SolidFill(f, e.KindColumnColors[s][k][j]);
    });
    sheet.setColWidth(c, c, e.KindColumnWidths[s][k][j]);
}

bool IsTextColumn(int slot, const ColumnDefinition& d)
{
    // These columns get the text format "@" whatever number format their definition holds; a list
    // box makes any field a text column.
    return slot == SlotDescription || slot == SlotUnit || (slot >= SlotSupplier && slot <= SlotUserDefinedField) ||
           d.ListBox;
}

void FormatFieldColumn(sheet::Sheet& sheet, ColumnMap& map, int slot, int c, int fieldSlot)
{
    auto& e = startup::G().Estimates;
    ColumnDefinition& d = SlotDefs(slot)[std::size_t(fieldSlot)];
    // Corrects the stored definition through the reference, not just the sheet, so later readers
    // see 2 as well.
    if (d.HAlign < 1)
        d.HAlign = 2;
    // In the field dictionary -1 stands for true: only such fields stay unlocked for typing.
    const bool typed = startup::G().MinuteFieldDictionary[std::size_t(fieldSlot)].IsInputField == -1;
    const auto s = std::size_t(slot);
    sheet.modifyFormat(sheet::Range::cols(c, c), [&](sheet::CellFormat& f) {
        // 6 is singled out before the cast because here it means general alignment; other values
        // are held within 1 to 7.
        f.alignment.horizontal =
            d.HAlign == 6 ? sheet::HAlign::General : sheet::HAlign(std::clamp<int>(d.HAlign, 1, 7));
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = fieldSlot == SlotDescription || fieldSlot == SlotFreeUSERTextField;
        f.numberFormat = IsTextColumn(fieldSlot, d) ? QStringLiteral("@") : d.NumberFormat;
        // A definition without a number format falls back to the general one.
        if (f.numberFormat.isEmpty())
            f.numberFormat = QStringLiteral("General");
        f.locked = !typed;
        SolidFill(f, d.BackColor);
        f.font.name = e.ViewFontNames[s].isEmpty() ? f.font.name : e.ViewFontNames[s];
        // The sheet takes font sizes in twentieths of the view's unit, so 10 becomes 200. A size
        // of 0 keeps the present one.
        if (e.ViewFontSizes[s] > 0)
            f.font.size = e.ViewFontSizes[s] * 20;
        // Comes after the view's font settings, so this field keeps its plain style and own colour
        // in every view.
        if (fieldSlot == SlotFreeDouble2) {
            f.font.bold = f.font.italic = f.font.underline = f.font.strikeout = false;
            f.font.color = 0x0000FF;
        }
    });
    sheet.setColWidth(c, c, d.Width);
    if (fieldSlot > 35)
        map.ThereAreAddedColsInODBC = true;
    if (fieldSlot == SlotLineNumber)
        map.LineNumberColumn = qint16(c);
    const bool formula = !d.ColumnFormula.isEmpty();
    // A formula in one of these four fields makes WriteColumnFormulas start at slot 4 instead of
    // 36. A formula in another built-in field raises no flag by itself, but is written once one of
    // these has.
    if (formula && (fieldSlot == SlotQuantity || fieldSlot == SlotPricePerUnit || fieldSlot == SlotTimePerUnit ||
                    fieldSlot == SlotFreeDouble2)) {
        map.TheMinuteHandlesFormulas = true;
        map.ThereAreFormulasBeforeExtended = true;
    } else if (formula && fieldSlot >= startup::FirstUserColumnSlot) {
        map.TheMinuteHandlesFormulas = true;
    }
}

} // namespace

void PlaceHiddenColumnCompanions(std::array<ColumnDefinition, startup::MinuteFieldCount>& defs)
{
    PlaceHiddenCompanions(defs);
}

std::vector<int> CompactColumnPositions(std::array<ColumnDefinition, startup::MinuteFieldCount>& defs)
{
    return CompactPositions(defs);
}

bool AnyUserColumnShown(int slot)
{
    const auto& defs = SlotDefs(slot);
    // Looks at the stored positions, not the map, so it can be asked before any layout.
    return std::any_of(defs.begin() + startup::FirstUserColumnSlot, defs.end(),
                       [](const ColumnDefinition& d) { return d.PositionOfField > 0; });
}

void LayOutMinuteColumns(ColumnMap& map, int slot, bool mapOnly, qint16& freezedCol)
{
    auto& defs = SlotDefs(slot);
    auto& locations = startup::G().Estimates.KindColumnSettings[std::size_t(slot)][1];
    const auto& codes = startup::G().Estimates.KindColumnSettings[std::size_t(slot)][0];
    // Both flags start afresh with each layout; FormatMinuteColumns raises them again for the
    // columns it meets.
    map.ThereAreAddedColsInODBC = AnyUserColumnShown(slot);
    map.ThereAreRowInColsShown = false;
    defs[startup::DataTextStringSlot].ShownFieldName = QStringLiteral("(!)");
    // Must precede the compacting, which then closes the gaps among the user's columns and the
    // appended companions alike.
    PlaceHiddenCompanions(defs);
    map.CompanionColumn = qint16(CompanionColumnOf(defs));
    // The loops below fill only the entries they reach, so leftovers of an earlier, wider layout
    // would otherwise remain.
    std::fill(map.ColumnContentCodes.begin(), map.ColumnContentCodes.end(), NoContent);
    std::fill(map.FieldColumns.begin(), map.FieldColumns.end(), -1);
    std::fill(map.ColumnCaptions.begin(), map.ColumnCaptions.end(), QString());
    std::fill(map.ColumnFieldNames.begin(), map.ColumnFieldNames.end(), QString());
    const std::vector<int> slotAt = CompactPositions(defs);

    std::array<bool, startup::KindColumnCount> placed{};
    // New locations are gathered in a copy, because the loops still compare against the old ones.
    std::array<qint16, startup::KindColumnCount> newLocation = locations;
    int c = FirstFieldColumn;
    const auto place = [&](std::size_t j, qint16 location) {
        placed[j] = true;
        // An entry without a code is marked as placed and loses its location, but takes no column.
        newLocation[j] = codes[j] == 0 ? 0 : location;
        c = PlaceKindColumn(map, slot, codes[j], c);
    };
    // Only the first kind column with this location goes in front of the fields.
    for (std::size_t j = 0; j < placed.size(); ++j)
        if (locations[j] == LocationBeforeFirst) {
            place(j, LocationBeforeFirst);
            break;
        }
    for (int p = 1; p < int(slotAt.size()) && c < MapColumnCount; ++p) {
        const int i = slotAt[std::size_t(p)];
        map.ColumnCaptions[std::size_t(c)] = defs[std::size_t(i)].ShownFieldName;
        map.ColumnFieldNames[std::size_t(c)] = startup::G().MinuteFieldDictionary[std::size_t(i)].FieldName;
        // The map is kept in both directions, from column to slot here and from slot to column in
        // the next line; the two must be changed together.
        map.ColumnContentCodes[std::size_t(c)] = qint16(i);
        map.FieldColumns[std::size_t(i)] = qint16(c);
        ++c;
        for (std::size_t j = 0; j < placed.size(); ++j)
            if (!placed[j] && locations[j] == p + 2)
                place(j, qint16(p + 2));
    }
    // A full build appends the kind columns that matched no field and stores their new locations.
    // With mapOnly they get no columns and the stored locations stay untouched.
    if (!mapOnly) {
        for (std::size_t j = 0; j < placed.size(); ++j)
            if (!placed[j])
                place(j, qint16(AppendedLocationBase + int(j)));
        locations = newLocation;
    }
    // Columns 1 to 3 are fixed and stand before the fields. Only their captions, names and content
    // codes are set here, not the way back from slot to column.
    const std::pair<const char*, qint16> hidden[] = {
        {"IndexForWholeMinute", SlotIndexForWholeMinute}, {"TaskIndex", SlotTaskIndex}, {"LineNumber", SlotLineNumber}};
    const char* captions[] = {"The Whole Index", "The Task Index", "The Line Numer"};
    for (int k = 0; k < 3; ++k) {
        map.ColumnCaptions[std::size_t(k + 1)] = QLatin1String(captions[k]);
        map.ColumnFieldNames[std::size_t(k + 1)] = QLatin1String(hidden[k].first);
        map.ColumnContentCodes[std::size_t(k + 1)] = hidden[k].second;
    }
    // c is the next free column, so the last one in use lies just before it.
    map.LastBuiltColumn = qint16(c - 1);
    LocateSharedColumns(map, defs);
    // The frozen column must lie left of the last one: with 19 as the last column, 18 is accepted
    // and 19 falls back to 0.
    if (freezedCol < 0 || freezedCol > c - 2)
        freezedCol = 0;
}

void FormatMinuteColumns(sheet::Workbook& book, ColumnMap& map, int slot, bool nomenclature, const QString& masterMoney,
                         bool situation)
{
    auto& defs = SlotDefs(slot);
    int entry = FirstColumnColourPalette;
    // Adds only colours that none of the 56 entries holds yet, including those added by this loop,
    // so a repeated colour uses one entry. When the range is used up the remaining colours are not
    // added.
    for (const ColumnDefinition& d : defs) {
        if (entry > LastColumnColourPalette)
            break;
        bool known = false;
        for (int k = 1; k <= 56 && !known; ++k)
            known = book.paletteColor(k) == d.BackColor;
        if (!known)
            book.setPaletteColor(entry++, d.BackColor);
    }
    book.setCurrentSheet(1);
    sheet::Sheet& sheet = book.sheet(1);
    map.ThePositionOfDescro = 0;
    map.TaskNumberColumn = 0;
    int subColumn = 0;
    qint16 lastKind = 0;
    int lastLaidOut = 3;
    for (int c = FirstFieldColumn; c < MapColumnCount; ++c) {
        // Set before the test for unused columns, so that old headings are replaced there too.
        sheet.setColHeading(c, Heading(map, c, masterMoney));
        const int content = map.ColumnContentCodes[std::size_t(c)];
        if (content == NoContent)
            continue;
        // Kind columns hidden in a nomenclature count as laid out as well.
        lastLaidOut = c;
        if (content > KindContentBase) {
            // Leaves before the flags are touched: hidden kind columns do not count as shown, nor
            // do they end the grouped display.
            if (nomenclature) {
                sheet.setColWidth(c, c, 0);
                sheet.setColHidden(c, c, true);
                continue;
            }
            map.ThereAreRowInColsShown = true;
            // Rows shown in kind columns and rows shown grouped exclude each other; the kind
            // columns win.
            map.TheRowsAreShownGrouped = false;
            const int groupWidth = IsHourKind(qint16(content - KindContentBase)) ? HourGroupWidth : SupplyGroupWidth;
            // Numbers the columns within a group: three equal labour codes give 1, 2, 3. A new
            // code, or a full group followed by the same code, starts again at 1.
            subColumn = content == lastKind && subColumn < groupWidth ? subColumn + 1 : 1;
            lastKind = qint16(content);
            FormatKindColumn(sheet, map, slot, c, subColumn);
            continue;
        }
        // A field column ends the group, so the next kind column starts at 1 even with the same
        // code.
        lastKind = 0;
        FormatFieldColumn(sheet, map, slot, c, content);
        if (content == SlotDescription) {
            map.ThePositionOfDescro = c;
            // Searched from the definitions, as only columns left of Description qualify.
            map.TaskNumberColumn = FindTaskNumberColumn(defs, c, situation);
        }
    }
    // Replaces the value of the layout with the last column that really has content.
    map.LastBuiltColumn = qint16(lastLaidOut);
}

bool HideFlaggedColumns(sheet::Sheet& sheet, int slot, bool situation, bool rowsShownGrouped)
{
    const auto& defs = SlotDefs(slot);
    // The same definition carries one flag for progress statements and another for ordinary
    // estimates; situation chooses between them.
    const auto flagged = [situation](const ColumnDefinition& d) { return situation ? d.HideInProgress : d.HideInEstimate; };
    for (int field = 0; field < startup::MinuteFieldCount; ++field) {
        const ColumnDefinition& d = defs[std::size_t(field)];
        // The listed fields stay visible even when flagged, and a field without a position has no
        // column to hide.
        if (std::find(std::begin(NeverHiddenFields), std::end(NeverHiddenFields), field) == std::end(NeverHiddenFields) &&
            d.PositionOfField >= 1 && d.PositionOfField <= LastPosition && flagged(d))
            sheet.setColHidden(d.PositionOfField + 3, d.PositionOfField + 3, true);
    }
    // Of two columns with one caption, the last one found is shown or hidden.
    int statusColumn = 0;
    bool statusFlagged = false;
    std::map<int, int> progressColumns; // by caption text
    for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount; ++field) {
        const ColumnDefinition& d = defs[std::size_t(field)];
        if (d.PositionOfField <= 0)
            continue;
        const QString caption = d.ShownFieldName.trimmed().toUpper();
        const auto named = [&](int n) { return Text(n).trimmed().toUpper() == caption; };
        if (named(GroupedStatusText)) {
            statusColumn = d.PositionOfField + 3;
            // The flag is remembered because the column is set once more below, where the grouped
            // display counts too.
            statusFlagged = flagged(d);
        } else if (const auto* text = std::find_if(std::begin(ProgressColumnTexts), std::end(ProgressColumnTexts), named);
                   text != std::end(ProgressColumnTexts)) {
            // Keyed by caption text, so a later column with the same caption replaces the earlier
            // one.
            progressColumns[*text] = d.PositionOfField + 3;
        }
    }
    // Sets the state both ways, so the column comes back when the grouped display ends, unless its
    // definition hides it.
    if (statusColumn > 0)
        sheet.setColHidden(statusColumn, statusColumn, rowsShownGrouped || statusFlagged);
    // Runs after the flags and has the last word: in a progress statement these columns are shown
    // even if flagged, elsewhere they are hidden.
    for (const auto& [text, column] : progressColumns)
        sheet.setColHidden(column, column, !situation);
    return statusColumn > 0;
}

} // namespace minute

/*
 * Holds the built-in description of each minute field and turns it into column definitions.
 * BuildMinuteFieldTable copies the constant rows, with captions from the language table, into the
 * shared MinuteFieldDictionary in Globals. The lookup, default, lock and typing functions read
 * that table by slot, so it must be built before they are called. Captions are fixed when the
 * table is built, so another language shows only after building it again.
 */
#include "startup/MinuteFieldDictionary.h"

#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

namespace startup {

namespace {

// One constant row per named field. The row's place in NamedFields is its slot number, so
// inserting or moving a row shifts the later slots away from the constants and from the column
// layouts that use them.
struct FieldRow {
    const char* name;
    int caption; // language table entry
    // Place in the default layout, independent of the slot: DatabaseSource is slot 24 but stands
    // at position 22.
    qint16 position;
    qint16 hAlign;
    const char* numberFormat;
    qint16 width;
    qint16 input;
    qint16 numeric;
    // A 0 here wins over a loaded definition, through EnforceFieldLock. It is separate from input:
    // DataTextString has input -1, so its column is white, yet typing in it is refused.
    qint16 lockable;
};

// The named fields, slots 0..35.
constexpr std::array<FieldRow, FirstUserColumnSlot> NamedFields{{
    {"TaskIndex", 3556, 0, 3, "General", 3000, 0, 0, 0},
    {"LineNumber", 4888, 1, 3, "0000", 2000, 0, 0, 0},
    {"Description", 4441, 2, 2, "General", 10000, -1, 0, 1},
    {"Unit", 6605, 3, 3, "General", 2000, -1, 0, 1},
    {"Quantity", 5546, 4, 3, "General", 2000, -1, -1, 1},
    {"PricePerUnit", 5487, 5, 4, "#,##0.00", 3500, -1, -1, 1},
    {"LocalDouble", 4760, 6, 2, "General", 2000, -1, 0, 1},
    {"SupplyKind", 6448, 7, 2, "General", 3000, -1, 0, 1},
    {"PriceOff", 5758, 8, 4, "0.00", 2500, -1, -1, 1},
    {"CoeffOnPrice", 1597, 9, 4, "0.0000", 2000, -1, -1, 1},
    {"TotalSupply", 6326, 10, 4, "#,##0.00", 3500, 0, -1, 0},
    {"TimePerUnit", 6277, 11, 4, "#,##0.0000", 3000, -1, -1, 1},
    {"TimeUnit", 6609, 12, 3, "General", 3000, 0, 0, 0},
    {"TimeKind", 6458, 13, 2, "General", 4000, -1, 0, 1},
    {"CoeffOnTime", 1599, 14, 4, "0.0000", 2000, -1, -1, 1},
    {"TotalTime", 6276, 15, 4, "#,##0.00", 3000, 0, -1, 0},
    {"TotalAmountForTime", 4803, 16, 4, "#,##0.00", 3500, 0, -1, 0},
    {"TotalCost", 1846, 17, 4, "#,##0.00", 3500, 0, -1, 0},
    {"Supplier", 2756, 18, 2, "General", 4000, -1, 0, 1},
    {"Reference", 5720, 19, 2, "General", 4000, -1, 0, 1},
    {"Familly", 2768, 20, 2, "General", 4000, -1, 0, 1},
    {"UserDefinedField", 1456, 21, 2, "General", 4000, -1, 0, 1},
    {"ArticleDate", 1929, 0, 3, "dd/mm/yy hh:mm:ss", 4000, 0, 0, 0},
    {"AlterDate", 1930, 0, 3, "dd/mm/yy hh:mm:ss", 4000, 0, -1, 0},
    {"DatabaseSource", 1230, 22, 2, "General", 5000, -1, -1, 1},
    {"FreeField", 1135, 0, 3, "General", 3000, 0, 0, 0},
    {"KSPForSupply", 1600, 0, 4, "0.0000", 2000, 0, -1, 0},
    {"KSPForTime", 1601, 0, 4, "0.0000", 2000, 0, -1, 0},
    {"LineSellingPrice", 5464, 0, 4, "#,##0.00", 3500, 0, -1, 0},
    {"IndexForWholeMinute", 3557, 0, 3, "General", 3000, 0, 0, 0},
    {"FreeDouble1", 5467, 0, 4, "#,##0.00", 3500, 0, -1, 0},
    {"FreeDouble2", 5468, 0, 4, "#,##0.00", 3500, -1, -1, 1},
    {"EncodingFreeTextField", 1593, 0, 3, "General", 3000, 0, 0, 0},
    {"EncodingFreeNumField", 1588, 0, 3, "General", 3000, 0, 0, 0},
    {"FreeUSERTextField", 1656, 0, 2, "General", 10000, -1, 0, 1},
    {"DataTextString", 1657, 0, 3, "General", 750, -1, 0, 0},
}};

// User number column n (1..60), slot 35 + n: name and caption followed by n in two digits.
constexpr FieldRow UserNumberField{"FreeUSERNumField", 1452, 0, 4, "#,##0.00", 3500, -1, -1, 1};

// Pads with a zero, so 7 gives "07" and 60 gives "60".
QString TwoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// The suffix goes on both name and caption, which keeps the user number columns apart although
// they share one row. The list box and summary defaults have no source in the row and keep their
// 0.
MinuteFieldInfo MakeField(const FieldRow& row, const QString& suffix = QString())
{
    MinuteFieldInfo field;
    field.FieldName = QString::fromLatin1(row.name) + suffix;
    field.DefaultPosition = row.position;
    field.DefaultHAlign = row.hAlign;
    field.DefaultNumberFormat = QString::fromLatin1(row.numberFormat);
    field.DefaultWidth = row.width;
    field.FieldCaption = Text(row.caption) + suffix;
    field.IsInputField = row.input;
    field.IsNumericField = row.numeric;
    field.UserLockable = row.lockable;
    return field;
}

} // namespace

void BuildMinuteFieldTable()
{
    MinuteFieldTable& table = G().MinuteFieldDictionary;
    for (int slot = 0; slot < FirstUserColumnSlot; ++slot)
        table[std::size_t(slot)] = MakeField(NamedFields[std::size_t(slot)]);
    // Number 1 lands in slot 36 and number 60 in slot 95, directly after the named fields.
    for (int n = 1; n <= UserColumnCount; ++n)
        table[std::size_t(FirstUserColumnSlot - 1 + n)] = MakeField(UserNumberField, TwoDigits(n));
}

// The comparison is exact, letter case and blanks included, and runs against the captions of the
// language the table was built in.
int FindMinuteFieldByCaption(const QString& caption)
{
    const MinuteFieldTable& table = G().MinuteFieldDictionary;
    for (int slot = 0; slot < MinuteFieldCount; ++slot) {
        if (table[std::size_t(slot)].FieldCaption == caption)
            return slot;
    }
    return -1;
}

quint32 ComputedColumnGrey()
{
    // The limit applies to the colour as one number: 0xF0F0F0 gives 0xF6F6F6, while 0xFFFFFF would
    // give 0x1060605 and is held at 0xFEFEFE. A computed column therefore never gets the pure
    // white of an input column.
    return std::min<quint32>(GetSystemColor(SystemColorButtonFace) + 0x060606u, 0xFEFEFEu);
}

// Every setting assigned here loses its former value, formulas included; only the shown name can
// survive. A slot outside the table makes at() throw.
void SetDefaultColumnDefinition(ColumnDefinition& definition, int slot)
{
    const MinuteFieldInfo& field = G().MinuteFieldDictionary.at(std::size_t(slot));
    definition.PositionOfField = field.DefaultPosition;
    definition.Width = field.DefaultWidth;
    definition.NumberFormat = field.DefaultNumberFormat;
    definition.HAlign = field.DefaultHAlign;
    definition.ListBox = field.DefaultListBox != 0;
    definition.SummarySheet = field.DefaultSummarySheet;
    definition.SummaryDataOne = field.DefaultSummaryDataOne;
    definition.SummaryDataTwo = field.DefaultSummaryDataTwo;
    // A lockable field starts at 1, open for typing, and the others at 0. The value 2, a lock set
    // by the user, never comes from the defaults.
    definition.AllowEntry = field.UserLockable;
    definition.HideInEstimate = false;
    definition.HideInProgress = false;
    definition.SumGroupsKind = 0;
    definition.ColumnFormula.clear();
    definition.FormulaOnGroups.clear();
    definition.BackColor = field.IsInputField == -1 ? 0xFFFFFFu : ComputedColumnGrey();
    // A name made only of blanks counts as missing. Slot 36 then becomes "X01" and slot 95 "X60",
    // not the longer dictionary caption.
    if (definition.ShownFieldName.trimmed().isEmpty()) {
        definition.ShownFieldName = slot < FirstUserColumnSlot
                                        ? field.FieldCaption
                                        : QStringLiteral("X") + TwoDigits(slot - FirstUserColumnSlot + 1);
    }
}

QString UserFieldCaption(const ColumnDefinition& userField)
{
    return userField.ShownFieldName.trimmed().isEmpty() ? Text(1456) : userField.ShownFieldName;
}

// Only tightens: for a lockable field the stored value stays, including a user's lock of 2.
void EnforceFieldLock(ColumnDefinition& definition, int slot)
{
    if (G().MinuteFieldDictionary.at(std::size_t(slot)).UserLockable == 0)
        definition.AllowEntry = 0;
}

bool IsTypingRefused(int slot, const ColumnDefinition& definition)
{
    // This test must come first, because FreeDouble2 is lockable and an AllowEntry of 2 would
    // otherwise refuse typing in it.
    if (slot == FreeDouble2Slot)
        return false;
    return G().MinuteFieldDictionary.at(std::size_t(slot)).UserLockable == 0 || definition.AllowEntry == 2;
}

} // namespace startup

// The 96 fields of a minute line, in the column order of table Minute: field
// name, caption, default column layout and the switches the column definer
// and the minute sheet consult. Slot i of every minute column layout (and
// nomenclature definition 100 + i) stands for field i.
#pragma once

#include "startup/ColumnDefinition.h"

#include <QString>
#include <QtGlobal>

#include <array>

namespace startup {

// Slots 0..35 are the named fields; user number column n (1..60) is slot 35 + n.
constexpr int FirstUserColumnSlot = 36;
constexpr int UserColumnCount = 60;
constexpr int DataTextStringSlot = 35;
constexpr int FreeDouble2Slot = 31;
// The user field: a text column the user names.
constexpr int UserFieldSlot = 21;

struct MinuteFieldInfo {
    QString FieldName;
    qint16 DefaultPosition = 0; // among the field columns, 1 = first; 0 = not shown
    qint16 DefaultHAlign = 0;   // 2 left, 3 centre, 4 right
    QString DefaultNumberFormat;
    qint16 DefaultWidth = 0; // twips
    QString FieldCaption;
    qint16 IsInputField = 0;   // -1 typed by the user (white column), 0 computed or internal
    qint16 IsNumericField = 0; // -1 the column definer offers a number format
    qint16 DefaultListBox = 0;
    qint16 DefaultSummarySheet = 0;
    qint16 DefaultSummaryDataOne = 0;
    qint16 DefaultSummaryDataTwo = 0;
    qint16 UserLockable = 0; // 1 the user may lock and unlock the column, 0 always locked

    friend bool operator==(const MinuteFieldInfo&, const MinuteFieldInfo&) = default;
};

using MinuteFieldTable = std::array<MinuteFieldInfo, MinuteFieldCount>;

// Fills MinuteFieldDictionary; the captions come from the language table.
void BuildMinuteFieldTable();

// The slot whose caption is `caption` (the first one), or -1.
int FindMinuteFieldByCaption(const QString& caption);

// Colour of a computed column: the button-face colour plus 0x060606, at most 0xFEFEFE.
quint32 ComputedColumnGrey();

// Sets a column definition of `slot` (0..95) to the dictionary's defaults. A
// non-blank ShownFieldName is kept; a blank one becomes the field's caption,
// or "X" and the two-digit number for a user column.
void SetDefaultColumnDefinition(ColumnDefinition& definition, int slot);

// The user field's name as the minute shows it: its shown name, or text 1456
// when the estimate gives none.
QString UserFieldCaption(const ColumnDefinition& userField);

// A loaded definition of a slot the user may not unlock is locked, whatever was stored.
void EnforceFieldLock(ColumnDefinition& definition, int slot);

// True when typing in the column of `slot` is refused: the field may not be
// unlocked, or the user locked the column (FreeDouble2 excepted).
bool IsTypingRefused(int slot, const ColumnDefinition& definition);

} // namespace startup

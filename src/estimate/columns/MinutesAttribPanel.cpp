// The attribute panel of the column definer: what the selected shown item
// holds, and one handler per control writing one member of the work copies.
#include "estimate/columns/MinutesAttrib.h"

#include "database/DirectoryFiles.h"
#include "estimate/columns/FormulaEditor.h"
#include "estimate/columns/NameACol.h"
#include "estimate/columns/ShownColumnListView.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace columns {

using startup::Text;

namespace {

// A twip is 1/1440 inch and an inch is 25.4 mm, so one millimetre is about 56.69 twips. Widths are
// stored in twips and typed in millimetres.
constexpr double TwipsPerMillimetre = 1440.0 / 25.4;
// A width typed as 5 mm is the box's own intermediate value: ignored.
constexpr int IgnoredSubColumnWidth = 283;
// In twips, about 4.4 mm. Text1_Change uses it as the floor of sub-column 0 and as the replacement
// for a negative width in any sub-column.
constexpr int NarrowestFirstSubColumn = 250;
// In characters. EditFormula warns and then cuts a longer formula to this length.
constexpr int MaxFormulaLength = 200;
// In characters. Text2_Click cuts a longer name without a message, before it looks for duplicates.
constexpr int MaxNameLength = 35;
// The pause after a list-column choice before the shown list takes the focus again.
constexpr float ListChoiceWaitSeconds = 0.2F;
// Default widths of the kind sub-columns (millimetres), by sub-column; 0 none.
constexpr std::array<int, SubColumnCount> SupplySubColumnWidths{0, 35, 44, 35};
// Labour kinds have three sub-columns, so this table and the labour formats accept indexes 0 to 2
// only, while the supply tables run to SubColumnCount.
constexpr std::array<int, 3> LabourSubColumnWidths{0, 53, 35};
// An empty entry marks a sub-column without a number format: its format box is disabled. The other
// entries are shown when the work copy holds a blank format.
constexpr std::array<const char*, SubColumnCount> SupplySubColumnFormats{"#,##0.00", "", "0.00", "0.0000"};
constexpr std::array<const char*, 3> LabourSubColumnFormats{"#,##0.0000", "", "0.0000"};
// The reserved names whose columns are hidden in the estimate and shown in progress statements.
constexpr std::array<int, 10> HiddenInEstimateNames{7461, 7831, 7838, 8234, 8040, 8041, 8042, 8044, 8045, 8046};
// Reserved names whose columns show the lock box ticked and disabled.
constexpr std::array<int, 3> LockedNames{8087, 8088, 8089};

// Rounds to whole millimetres, so the display loses precision: 1000 twips shows as 18, and 18
// typed back gives 1020. Filling the panel must therefore not write the width back.
int Millimetres(int twips)
{
    return int(std::lround(twips / TwipsPerMillimetre));
}

int TwipsOfMillimetres(double millimetres)
{
    return int(std::lround(millimetres * TwipsPerMillimetre));
}

// The substitution column of formula field `slot`.
qint16* SubstitutionOf(calc::SubstitutionColumns& columns, int slot)
{
    // The result points into the structure passed in, so callers read and write the work copy
    // through it. Null also serves as the test that a slot is not a formula field.
    switch (slot) {
    case minute::SlotQuantity: return &columns.Quantity;
    case minute::SlotPricePerUnit: return &columns.PricePerUnit;
    case minute::SlotTimePerUnit: return &columns.TimePerUnit;
    case minute::SlotFreeDouble2: return &columns.FreeDouble2;
    default: return nullptr;
    }
}

// Compares with the language table's texts, not with stored codes, so the result depends on the
// texts loaded. Case and outer spaces are ignored, and an empty name is not reserved.
bool IsReservedName(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    for (int entry : {7460, 7461, 7831, 7838, 8234, 8040, 8041, 8042, 8044, 8045, 8046, 8087, 8088, 8178, 8089})
        if (!upper.isEmpty() && Text(entry).trimmed().toUpper() == upper)
            return true;
    return false;
}

// Has no guard for an empty name, which would match an empty table text. ShowColumnAttributes
// calls it only after IsReservedName has accepted the name, which rules that out.
bool NameIsOneOf(const QString& name, const auto& entries)
{
    const QString upper = name.trimmed().toUpper();
    return std::any_of(entries.begin(), entries.end(),
                       [&](int entry) { return Text(entry).trimmed().toUpper() == upper; });
}

} // namespace

// Null when nothing is selected or when a kind row is, so handlers that use it leave kind rows
// alone. Otherwise the pointer leads straight into the work copies, and a write through it is the
// edit itself.
ColumnDefinition* MinutesAttrib::SelectedColumn()
{
    const ShownItem* item = SelectedItem();
    return item && item->Kind == ShownItemKind::Field ? &work_.ColumnWork[std::size_t(item->Slot)] : nullptr;
}

// Adding and removing a field are opposites here: the panel is on for an item that can be edited
// and removed, and off when a field can be added instead.
void MinutesAttrib::EnableAttributePanel(bool on)
{
    SSFrame1->setEnabled(on);
    Command1[AddField]->setEnabled(!on);
    Command1[RemoveField]->setEnabled(on);
    if (!on)
        SetColourBox(Frame1, startup::GetSystemColor(startup::SystemColorButtonFace));
}

// Hides the optional controls first, then shows those that suit the selected item, so nothing
// remains from the previous selection. A kind header, a kind sub-row and a field each take their
// own path.
void MinutesAttrib::ShowColumnAttributes()
{
    const ShownItem* item = SelectedItem();
    if (!item)
        return;
    // While this is set, most handlers return at once, so loading a control does not write its
    // rounded or default value into the work copies. Each exit below must clear it, or later edits
    // would be ignored.
    panelFilling_ = true;
    SSCheck1->setEnabled(false);
    SSCheck1->setChecked(false);
    SSCheck1->setVisible(!work_.WereFromNoms && item->Kind == ShownItemKind::KindSubRow);
    SumGroups->setVisible(false);
    ShowGroupFormulaBox(false);
    Label5->setVisible(false);
    Label1[10]->setVisible(false);
    Combo8->setVisible(false);
    SSCheck2->setVisible(false);
    SSCheck2->setChecked(false);
    for (QWidget* control :
         {static_cast<QWidget*>(Combo5), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Combo6),
          static_cast<QWidget*>(Combo7), static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label3)})
        control->setVisible(false);
    ShowFormatControls(true);
    ShowFormulaBox(true);
    Combo1->setEnabled(true);
    Combo2->setEnabled(true);
    // Both the header and the sub-rows of a kind allow its removal, but not in the nomenclature.
    Command1[RemoveKind]->setEnabled(item->Kind != ShownItemKind::Field && !work_.WereFromNoms);
    if (item->Kind == ShownItemKind::KindHeader) {
        EnableAttributePanel(false);
        Command1[RemoveField]->setEnabled(false);
        Combo1->setCurrentIndex(0);
        Combo2->setCurrentIndex(0);
        for (QLineEdit* box : {Text1, Text2, Text3})
            box->setText(QStringLiteral("N/A"));
        panelFilling_ = false;
        return;
    }
    EnableAttributePanel(true);
    if (item->Kind == ShownItemKind::KindSubRow) {
        ShowSubColumnAttributes(*item);
        panelFilling_ = false;
        return;
    }
    const int slot = item->Slot;
    // Not const: showing a column with a reserved name also corrects its work copy further down.
    ColumnDefinition& d = work_.ColumnWork[std::size_t(slot)];
    const startup::MinuteFieldInfo& field = startup::G().MinuteFieldDictionary[std::size_t(slot)];
    const bool user = IsUserSlot(slot);
    qint16* substitution = SubstitutionOf(work_.Substitution, slot);
    const bool formulaField = substitution != nullptr;
    // The substitution column matters only with a formula, so its list stays hidden while the
    // formula is blank. The stored number is the list index itself: 0 selects the first entry.
    if (formulaField && !d.ColumnFormula.trimmed().isEmpty()) {
        Label1[10]->setVisible(true);
        Combo8->setVisible(true);
        Combo8->setCurrentIndex(*substitution);
    }
    Text2->setEnabled(true);
    Text2->setText(d.ShownFieldName);
    Text3->setEnabled(user || formulaField);
    Text3->setText(user || formulaField ? d.ColumnFormula : QStringLiteral("N/A"));
    Text4->setText(d.FormulaOnGroups);
    // The dictionary marks a numeric field with -1; any other value leaves the format box disabled
    // on its first entry.
    const bool numeric = field.IsNumericField == -1;
    Combo1->setEnabled(numeric);
    if (numeric)
        Combo1->setEditText(d.NumberFormat);
    else
        Combo1->setCurrentIndex(0);
    Text1->setEnabled(true);
    Text1->setText(QString::number(Millimetres(d.Width)));
    // Stored alignments 2, 3 and 4 map to list entries 0, 1 and 2, so 4 selects the third. Any
    // other value shows the first entry without changing what is stored.
    Combo2->setCurrentIndex(d.HAlign >= 2 && d.HAlign <= 4 ? d.HAlign - 2 : 0);
    Combo2->setEnabled(slot != minute::SlotLocalDouble && slot != minute::SlotSupplyKind &&
                       slot != minute::SlotTimeKind);
    columnColour_ = d.BackColor;
    SetColourBox(Frame1, d.BackColor);
    LockCol->setEnabled(field.UserLockable != 0);
    // A field the user may not lock shows a ticked, disabled box. Otherwise the tick stands for an
    // AllowEntry of 2.
    LockCol->setChecked(field.UserLockable == 0 || d.AllowEntry == 2);
    // The description and the quantity show both boxes ticked and disabled, whatever their stored
    // hide flags say.
    const bool neverHidden = slot == minute::SlotDescription || slot == minute::SlotQuantity;
    Check3->setChecked(neverHidden || !d.HideInEstimate);
    Check4->setChecked(neverHidden || !d.HideInProgress);
    Check3->setEnabled(!neverHidden);
    Check4->setEnabled(!neverHidden);
    if (user) {
        // A user column with a formula is shown as locked, and the box cannot be changed until the
        // formula is gone.
        LockCol->setEnabled(d.ColumnFormula.trimmed().isEmpty());
        if (!d.ColumnFormula.trimmed().isEmpty())
            LockCol->setChecked(true);
        SumGroups->setVisible(!work_.WereFromNoms);
        // Kinds 1 to 3 are also the list indexes, and anything else shows entry 0. Only kind 3
        // uses a typed group formula, hence the box shown for it alone.
        SumGroups->setCurrentIndex(d.SumGroupsKind >= 1 && d.SumGroupsKind <= 3 ? d.SumGroupsKind : 0);
        ShowGroupFormulaBox(!work_.WereFromNoms && d.SumGroupsKind == 3);
        const bool reserved = IsReservedName(d.ShownFieldName);
        // Selecting such a column is enough to change its work copy: the list flag and both
        // formulas are cleared, whatever they held before.
        if (reserved) {
            Label5->setVisible(true);
            d.ListBox = false;
            d.ColumnFormula.clear();
            d.FormulaOnGroups.clear();
            Text3->setText(QStringLiteral("N/A"));
            Text3->setEnabled(false);
            // These columns get fixed visibility in the work copy and in the boxes. The boxes are
            // disabled so that the user cannot undo it.
            if (NameIsOneOf(d.ShownFieldName, HiddenInEstimateNames)) {
                d.HideInEstimate = true;
                d.HideInProgress = false;
                Check3->setChecked(false);
                Check4->setChecked(true);
                Check3->setEnabled(false);
                Check4->setEnabled(false);
            } else if (NameIsOneOf(d.ShownFieldName, std::array<int, 1>{8178})) {
                // The stored format ends in two spaces while the box shows a plain 0. The filling
                // flag keeps the box's text from replacing the stored one. Alignment 4 matches
                // list entry 2.
                d.NumberFormat = QStringLiteral("0  ");
                d.HAlign = 4;
                Combo1->setEditText(QStringLiteral("0"));
                Combo2->setCurrentIndex(2);
                Combo1->setEnabled(false);
                Combo2->setEnabled(false);
            } else if (NameIsOneOf(d.ShownFieldName, LockedNames)) {
                LockCol->setChecked(true);
                LockCol->setEnabled(false);
            }
        }
        // Within the nomenclature, a user column that the minute already shows cannot have its
        // list flag or group summing changed here.
        const bool minuteShows = work_.WereFromNoms && MinuteShows(slot);
        SSCheck2->setEnabled(!reserved && !minuteShows);
        SumGroups->setEnabled(!reserved && !minuteShows);
        // Must come after the format, formula and summing controls are set, because a list column
        // hides them again.
        ShowListColumnControls(slot, minuteShows);
    }
    panelFilling_ = false;
}

// Called while the panel is being filled. It adjusts controls only and leaves the column's
// definition untouched.
void MinutesAttrib::ShowListColumnControls(int slot, bool minuteShowsIt)
{
    const ColumnDefinition& d = work_.ColumnWork[std::size_t(slot)];
    SSCheck2->setVisible(true);
    SSCheck2->setChecked(d.ListBox);
    // The list starts at FirstListSheet, so with sheets 20 to 37, sheet 25 is entry 5. A sheet
    // outside the range, such as the 0 of a column that is not a list, shows the last entry, 17.
    Combo5->setCurrentIndex(d.SummarySheet >= FirstListSheet && d.SummarySheet <= LastListSheet
                                ? d.SummarySheet - FirstListSheet
                                : LastListSheet - FirstListSheet);
    Combo6->setCurrentIndex(d.SummaryDataOne >= 0 && d.SummaryDataOne < SummaryCodeCount ? d.SummaryDataOne : 0);
    Combo7->setCurrentIndex(d.SummaryDataTwo >= 0 && d.SummaryDataTwo < SummaryCodeCount ? d.SummaryDataTwo : 0);
    // A list column takes its values from a sheet, so format, formulas and group summing give way
    // to the sheet choice. The two summed fields are offered outside the nomenclature only.
    if (d.ListBox) {
        ShowFormatControls(false);
        Combo5->setVisible(true);
        Label2->setVisible(true);
        SumGroups->setVisible(false);
        SumGroups->setCurrentIndex(0);
        ShowGroupFormulaBox(false);
        Text3->clear();
        ShowFormulaBox(false);
        if (!work_.WereFromNoms) {
            for (QWidget* control :
                 {static_cast<QWidget*>(Combo5), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Combo6),
                  static_cast<QWidget*>(Combo7), static_cast<QWidget*>(Label4)}) {
                control->setVisible(true);
                control->setEnabled(true);
            }
        } else {
            Combo5->setEnabled(!minuteShowsIt);
            Label2->setEnabled(!minuteShowsIt);
            // The minute shows the same user column, so its name cannot be changed from the
            // nomenclature.
            if (minuteShowsIt)
                Text2->setEnabled(false);
        }
    }
    // Applies whether or not the column is a list: the formula is hidden and the notice tells why
    // the choices are closed.
    if (work_.WereFromNoms && minuteShowsIt) {
        ShowFormulaBox(false);
        Label3->setVisible(true);
    }
}

void MinutesAttrib::ShowFormatControls(bool shown)
{
    for (QWidget* control : {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Combo2),
                             static_cast<QWidget*>(Label1[0]), static_cast<QWidget*>(Label1[1])})
        control->setVisible(shown);
}

void MinutesAttrib::ShowFormulaBox(bool shown)
{
    Text3->setVisible(shown);
    Label1[9]->setVisible(shown);
}

// Reads the estimate's stored definitions rather than work_, so edits still pending in this dialog
// do not affect the answer. A position above 0 means shown.
bool MinutesAttrib::MinuteShows(int slot) const
{
    return startup::G().Estimates.ColumnDefs[std::size_t(slot_)][std::size_t(slot)].PositionOfField > 0;
}

ColumnDefinition* MinutesAttrib::SelectedUserColumn()
{
    const ShownItem* item = SelectedItem();
    if (!item || item->Kind != ShownItemKind::Field || !IsUserSlot(item->Slot)) {
        ui::Beep();
        return nullptr;
    }
    return &work_.ColumnWork[std::size_t(item->Slot)];
}

// Callers use this as their last step, after writing the work copy, because events handled during
// the wait may change the selection.
void MinutesAttrib::BackToShownList()
{
    ui::WaitSeconds(ListChoiceWaitSeconds);
    ListView2->setFocus();
}

// Ticking the box discards both formulas and selects the last list sheet. Unticking resets the
// sheet to 0 but does not bring the formulas back.
void MinutesAttrib::SSCheck2_Click()
{
    if (panelFilling_)
        return;
    ColumnDefinition* d = SelectedUserColumn();
    if (!d)
        return;
    const bool list = SSCheck2->isChecked();
    d->ListBox = list;
    ShowFormatControls(!list);
    ShowFormulaBox(!list);
    Combo5->setVisible(list);
    Label2->setVisible(list);
    if (list) {
        // Without the flag, these selections would run the handlers of the three lists, which
        // would overwrite the stored format and alignment and start the wait early.
        panelFilling_ = true;
        Combo1->setCurrentIndex(0);
        Combo2->setCurrentIndex(0);
        Combo5->setCurrentIndex(LastListSheet - FirstListSheet);
        panelFilling_ = false;
        d->ColumnFormula.clear();
        d->FormulaOnGroups.clear();
        d->SummarySheet = LastListSheet;
        Text3->clear();
        SumGroups->setVisible(false);
        ShowGroupFormulaBox(false);
        // In the nomenclature the sheet is displayed but cannot be chosen, and the summed fields
        // stay hidden.
        const bool sheetChoice = !work_.WereFromNoms;
        Combo5->setEnabled(sheetChoice);
        Label2->setEnabled(sheetChoice);
        for (QWidget* control :
             {static_cast<QWidget*>(Combo6), static_cast<QWidget*>(Combo7), static_cast<QWidget*>(Label4)})
            control->setVisible(sheetChoice);
    } else {
        d->SummarySheet = 0;
        for (QWidget* control :
             {static_cast<QWidget*>(Combo6), static_cast<QWidget*>(Combo7), static_cast<QWidget*>(Label4)})
            control->setVisible(false);
    }
    BackToShownList();
}

void MinutesAttrib::Combo5_Click()
{
    if (panelFilling_)
        return;
    if (ColumnDefinition* d = SelectedUserColumn()) {
        // Reverses the offset used for display: with a first sheet of 20, entry 5 stores 25.
        d->SummarySheet = qint16(Combo5->currentIndex() + FirstListSheet);
        BackToShownList();
    }
}

void MinutesAttrib::Combo6_Click()
{
    if (panelFilling_)
        return;
    if (ColumnDefinition* d = SelectedUserColumn()) {
        // A list without a selection has index -1, which is stored as code 0.
        d->SummaryDataOne = qint16(std::max(0, Combo6->currentIndex()));
        BackToShownList();
    }
}

void MinutesAttrib::Combo7_Click()
{
    if (panelFilling_)
        return;
    if (ColumnDefinition* d = SelectedUserColumn()) {
        d->SummaryDataTwo = qint16(std::max(0, Combo7->currentIndex()));
        BackToShownList();
    }
}

void MinutesAttrib::ShowGroupFormulaBox(bool shown)
{
    Text4->setVisible(shown);
    Label1[6]->setVisible(shown);
}

// The kind tables are indexed by sub-column first, then by kind column. The caller holds the
// filling flag, so the defaults shown here are not stored.
void MinutesAttrib::ShowSubColumnAttributes(const ShownItem& item)
{
    const bool labour = IsLabourKind(item.KindCode);
    const std::size_t k = std::size_t(item.SubColumn);
    const std::size_t j = std::size_t(item.KindColumn);
    LockCol->setEnabled(false);
    LockCol->setChecked(false);
    Text2->setEnabled(false);
    Text2->setText(item.Text.trimmed());
    Text3->setText(QStringLiteral("N/A"));
    Text3->setEnabled(false);
    Combo2->setEnabled(false);
    // Alignment of a sub-row is fixed and only displayed: sub-column 1 shows entry 1 for labour
    // and 0 for supply, the others entry 2. Combo2_Click ignores sub-rows.
    Combo2->setCurrentIndex(item.SubColumn == 1 ? (labour ? 1 : 0) : 2);
    const QString defaultFormat = QString::fromLatin1(labour ? LabourSubColumnFormats[k] : SupplySubColumnFormats[k]);
    Combo1->setEnabled(!defaultFormat.isEmpty());
    if (defaultFormat.isEmpty())
        Combo1->setCurrentIndex(0);
    else
        Combo1->setEditText(work_.Kinds.Formats[k][j].trimmed().isEmpty() ? defaultFormat : work_.Kinds.Formats[k][j]);
    columnColour_ = work_.Kinds.Colors[k][j];
    SetColourBox(Frame1, columnColour_);
    // Sub-column 0 can never be hidden, which agrees with the minimum width that Text1_Change
    // gives it.
    SSCheck1->setEnabled(item.SubColumn > 0);
    Text1->setText(QString::number(Millimetres(work_.Kinds.Widths[k][j])));
    // Hidden is judged on the rounded text, so any stored width below half a millimetre counts: 28
    // twips reads as 0, 29 as 1.
    const bool hidden = Text1->text() == QStringLiteral("0");
    SSCheck1->setChecked(hidden && item.SubColumn > 0);
    Text1->setEnabled(!(hidden && item.SubColumn > 0));
}

// Stores the text as typed, without checking that it is a valid format. A kind header has no
// format, so nothing is written for it.
void MinutesAttrib::Combo1_Click()
{
    const ShownItem* item = SelectedItem();
    if (panelFilling_ || !definerLoaded_ || !item)
        return;
    const QString format = Combo1->currentText();
    if (item->Kind == ShownItemKind::Field)
        work_.ColumnWork[std::size_t(item->Slot)].NumberFormat = format;
    else if (item->Kind == ShownItemKind::KindSubRow)
        work_.Kinds.Formats[std::size_t(item->SubColumn)][std::size_t(item->KindColumn)] = format;
}

void MinutesAttrib::Combo2_Click()
{
    ColumnDefinition* d = SelectedColumn();
    if (panelFilling_ || !definerLoaded_ || !d)
        return;
    const int index = Combo2->currentIndex();
    // Entries 0 to 2 are stored as 2 to 4. No selection stores 1, which the panel later shows as
    // the first entry.
    d->HAlign = qint16(index >= 0 && index <= 2 ? index + 2 : 1);
}

void MinutesAttrib::Text1_Change()
{
    const ShownItem* item = SelectedItem();
    if (panelFilling_ || !definerLoaded_ || !item)
        return;
    const int twips = TwipsOfMillimetres(Text1->text().trimmed().toDouble());
    if (item->Kind == ShownItemKind::Field) {
        // The width is held in 16 bits, so larger values stop at 32767 instead of wrapping to a
        // negative number.
        work_.ColumnWork[std::size_t(item->Slot)].Width = qint16(std::min(twips, 32767));
        return;
    }
    if (item->Kind != ShownItemKind::KindSubRow || twips == IgnoredSubColumnWidth)
        return;
    // Sub-column 0 keeps at least the minimum, while the others may go down to 0, which hides
    // them. Typing 2 gives 113 twips: stored as 250 for sub-column 0 and as 113 for sub-column 2.
    int width = twips < 0 ? NarrowestFirstSubColumn : std::min(twips, 32767);
    if (item->SubColumn == 0)
        width = std::max(width, NarrowestFirstSubColumn);
    work_.Kinds.Widths[std::size_t(item->SubColumn)][std::size_t(item->KindColumn)] = qint16(width);
}

// Hiding is stored as a width of 0, not as a flag of its own. Unticking restores the default
// width, not the one held before: 35 mm, or 1984 twips, for supply sub-column 1.
void MinutesAttrib::SSCheck1_Click()
{
    const ShownItem* item = SelectedItem();
    if (panelFilling_ || !item || item->Kind != ShownItemKind::KindSubRow)
        return;
    const bool labour = IsLabourKind(item->KindCode);
    const std::size_t k = std::size_t(item->SubColumn);
    const int defaultWidth = labour ? LabourSubColumnWidths[std::min<std::size_t>(k, 2)] : SupplySubColumnWidths[k];
    Text1->setEnabled(!SSCheck1->isChecked());
    Text1->setText(SSCheck1->isChecked() ? QStringLiteral("0") : QString::number(defaultWidth));
    // Called directly so that the new width reaches the work copy through the same limits as a
    // typed one.
    Text1_Change();
    ListView2->setFocus();
}

void MinutesAttrib::Frame1_Click()
{
    const ShownItem* item = SelectedItem();
    // With headers excluded here, the last branch below can take any item that is not a field to
    // be a sub-row.
    if (!definerLoaded_ || !item || item->Kind == ShownItemKind::KindHeader)
        return;
    quint32 colour = columnColour_;
    if (!ChooseColour(colour))
        return;
    columnColour_ = colour;
    SetColourBox(Frame1, colour);
    if (item->Kind == ShownItemKind::Field)
        work_.ColumnWork[std::size_t(item->Slot)].BackColor = colour;
    else
        work_.Kinds.Colors[std::size_t(item->SubColumn)][std::size_t(item->KindColumn)] = colour;
    ListView2->setFocus();
}

// The view colour belongs to the whole view, so no selected item is needed.
void MinutesAttrib::Frame2_Click()
{
    if (!definerLoaded_)
        return;
    quint32 colour = work_.MinuteExtendColorWork;
    if (ChooseColour(colour)) {
        work_.MinuteExtendColorWork = colour;
        SetColourBox(Frame2, colour);
    }
    ListView2->setFocus();
}

// Changes the argument only when it returns true, so callers can pass their current colour and
// keep it on a cancel.
bool MinutesAttrib::ChooseColour(quint32& colour)
{
    const QColor chosen =
        QColorDialog::getColor(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)), this);
    if (!chosen.isValid())
        return false;
    // Red sits in the low byte, then green, then blue: red 255, green 128, blue 0 packs to 255 +
    // 128 * 256 = 33023.
    const quint32 bgr = quint32(chosen.red()) | (quint32(chosen.green()) << 8) | (quint32(chosen.blue()) << 16);
    // Pure black packs to 0 and is treated like a cancel, so the earlier colour stays.
    if (bgr == 0)
        return false;
    colour = bgr;
    return true;
}

void MinutesAttrib::LockCol_Click()
{
    ColumnDefinition* d = SelectedColumn();
    if (panelFilling_ || !d)
        return;
    // Unlocking returns to the value the dictionary gives the field, since the lock replaced
    // whatever was there. The selected item cannot be null here, as d was found through it.
    d->AllowEntry = LockCol->isChecked()
                        ? qint16(2)
                        : startup::G().MinuteFieldDictionary[std::size_t(SelectedItem()->Slot)].UserLockable;
}

void MinutesAttrib::Check3_Click()
{
    // The box says shown while the member says hidden, hence the negation. The filling flag also
    // protects the forced ticks of the description and quantity columns.
    if (ColumnDefinition* d = SelectedColumn(); d && !panelFilling_)
        d->HideInEstimate = !Check3->isChecked();
}

void MinutesAttrib::Check4_Click()
{
    if (ColumnDefinition* d = SelectedColumn(); d && !panelFilling_)
        d->HideInProgress = !Check4->isChecked();
}

// Moving away from kind 3 hides the group formula but leaves its text in the work copy, so
// choosing 3 again finds it there.
void MinutesAttrib::SumGroups_Click()
{
    const ShownItem* item = SelectedItem();
    if (panelFilling_ || !item || item->Kind != ShownItemKind::Field || !IsUserSlot(item->Slot))
        return;
    const int index = SumGroups->currentIndex();
    work_.ColumnWork[std::size_t(item->Slot)].SumGroupsKind = qint16(index >= 1 && index <= 3 ? index : 0);
    ShowGroupFormulaBox(index == 3);
}

// Works without the filling flag: the panel selects the entry already stored, so writing it back
// changes nothing. An index of -1 is skipped to keep the stored column.
void MinutesAttrib::Combo8_Click()
{
    const ShownItem* item = SelectedItem();
    qint16* substitution =
        item && item->Kind == ShownItemKind::Field ? SubstitutionOf(work_.Substitution, item->Slot) : nullptr;
    if (substitution && Combo8->currentIndex() >= 0)
        *substitution = qint16(Combo8->currentIndex());
}

// The new name comes from a modal dialog and is stored only if it is not empty, differs from the
// current one and is not used by another shown column.
void MinutesAttrib::Text2_Click()
{
    const ShownItem* item = SelectedItem();
    if (!item || item->Kind != ShownItemKind::Field || !Text2->isEnabled())
        return;
    NameACol naming(Text2->text().trimmed(), this);
    database::RunModal(naming);
    QString name = naming.result() == QDialog::Accepted ? naming.ChosenName() : QString();
    const auto shown = [this](int i) { return work_.ColumnWork[std::size_t(i)].PositionOfField > 0; };
    // This name expects a shown column named by text 7460. If there is none, the user is warned,
    // but the naming still goes on.
    if (!name.isEmpty() && name == Text(8178).trimmed() && !work_.WereFromNoms) {
        bool companion = false;
        for (int i = 0; i < startup::MinuteFieldCount; ++i)
            companion |= shown(i) && work_.ColumnWork[std::size_t(i)].ShownFieldName == Text(7460);
        if (!companion)
            ui::MsgBox(Text(8210), ui::vbExclamation);
    }
    // Cut before the comparisons, so that the duplicate search sees the name exactly as it would
    // be stored.
    name = name.trimmed().left(MaxNameLength);
    if (name.isEmpty() || name == Text2->text().trimmed()) {
        ListView2->setFocus();
        return;
    }
    const int slot = item->Slot;
    for (int i = 0; i < startup::MinuteFieldCount; ++i) {
        // Only shown columns compete for a name, without regard to case. A column that is not
        // shown may hold the same name and raises no warning.
        if (i == slot || !shown(i) ||
            work_.ColumnWork[std::size_t(i)].ShownFieldName.trimmed().toUpper() != name.toUpper())
            continue;
        QString warning = Text(4299) + QLatin1Char(' ') + name + QLatin1Char(' ');
        // Between two user columns the message gives the other one's number, counted from
        // DataTextStringSlot and padded to two digits, such as 07. Otherwise a general text is
        // used.
        if (IsUserSlot(slot) && IsUserSlot(i))
            warning +=
                Text(2574) + QStringLiteral("%1 !").arg(i - startup::DataTextStringSlot, 2, 10, QLatin1Char('0'));
        else
            warning += Text(2575);
        ui::MsgBox(warning, ui::vbExclamation, Text(5004));
        ListView2->setFocus();
        return;
    }
    work_.ColumnWork[std::size_t(slot)].ShownFieldName = name;
    Text2->setText(name);
    ListView2->setFocus();
}

void MinutesAttrib::Text3_Click()
{
    EditFormula(false);
}

void MinutesAttrib::Text4_Click()
{
    EditFormula(true);
}

void MinutesAttrib::EditFormula(bool groups)
{
    const ShownItem* item = SelectedItem();
    if (!item || item->Kind != ShownItemKind::Field)
        return;
    const int slot = item->Slot;
    // A group formula needs a user column. A column formula is also accepted for the four fields
    // that have a substitution column.
    if ((groups && !IsUserSlot(slot)) || (!IsUserSlot(slot) && !SubstitutionOf(work_.Substitution, slot))) {
        ui::Beep();
        return;
    }
    QLineEdit* box = groups ? Text4 : Text3;
    if (!box->isEnabled())
        return;
    // Copied as text because rebuilding the lists at the end replaces the shown items, and the
    // item pointer must not be used after that.
    const QString identity = item->identity();
    // The editor works on the work copies, so the column positions are first brought in line with
    // the current shown list.
    PositionsFromShownList(work_.ColumnWork, items_);
    FormulaEditor editor(*this, groups ? FormulaEditor::Mode::GroupFormula : FormulaEditor::Mode::ColumnFormula, slot,
                         this);
    database::RunModal(editor);
    // The formula is taken from the box once the editor reports it was applied; otherwise the
    // stored one stays. With 230 characters, the user is told and the first 200 are kept, in the
    // box as well.
    if (editor.Applied()) {
        QString formula = box->text();
        if (formula.size() > MaxFormulaLength) {
            ui::MsgBox(Text(3886), ui::vbExclamation, Text(2949));
            formula = formula.left(MaxFormulaLength);
            box->setText(formula);
        }
        ColumnDefinition& d = work_.ColumnWork[std::size_t(slot)];
        (groups ? d.FormulaOnGroups : d.ColumnFormula) = formula;
    }
    // Runs after a cancel too, and selects the same item again by its identity.
    RebuildLists(identity);
}

} // namespace columns

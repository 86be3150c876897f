// The discount table of the manager: filled from remises, grouped by the first
// characters of the families, edits carried to the rows a group stands for,
// saved back, the previous month put back, exchanged with workbooks, printed.
#include "discounts/manager/RemisesManager.h"

#include "platform/sheet/files/Files.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Ui.h"
#include "printing/SheetOutput.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/LocalWorkFolders.h"
#include "startup/SpreadsheetServices.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

namespace discounts {

using startup::Text;

namespace {

// Loading a supplier table stops at this sheet row. Saving ends at lastFilledRow_, so database
// rows beyond the limit are neither shown nor changed.
constexpr int LastSupplierTableRow = 50000;
// The search for the first visible row ends here, so a long table whose rows are all hidden cannot
// hold it up.
constexpr int LastFirstActiveRow = 1000;
// Upper end of the grouping slider, however long the families are.
constexpr int LongestGroupPrefix = 20;
// Inclusive limit, tested before rounding: 99.99 is kept, while 99.991 is refused and not rounded
// down to 99.99.
constexpr double HighestDiscount = 99.99;
constexpr sheet::Color LockedGreen = 0xC0FFC0u; // 0x00BBGGRR
constexpr int RefusedText = 2439;
constexpr int GroupRowText = 8069;
// Shown in a group row's discount or month column when the rows of the group do not share one
// value.
const QString DifferentValuesMark = QStringLiteral("        /");
// Text numbers of the column titles from CodeColumn to SecondLabelColumn, read at index col - 1.
// The two width arrays use the same order, so a column added to the range needs an entry in all
// three.
constexpr std::array<int, 6> TableTitles = {7278, 7279, 7280, 7281, 2772, 2771};
constexpr std::array<int, 6> SupplierWidths = {2342, 3803, 2706, 2706, 11886, 11886};
constexpr std::array<int, 6> OwnWidths = {2342, 3803, 3200, 2706, 14000, 11886};
// Import: the first sheet's columns B, C and E, over the rows of an own table.
constexpr int LastExchangedRow = LastOwnTableRow;
constexpr int LastExportedRow = 49999;
constexpr int LastExportedColumn = 49;

// The value a discount cell stands for: Null when empty, -1 when refused.
std::optional<double> StoredDiscount(const sheet::Sheet& sheet, int row, bool& refused)
{
    // Reads the shown cell, not the working column. An empty or blank cell gives no value and is
    // saved as Null, which is different from a typed 0.
    const sheet::Value value = sheet.value(row, DiscountColumn);
    refused = false;
    if (value.isEmpty() || (value.isText() && value.asText().trimmed().isEmpty()))
        return std::nullopt;
    double number = value.asNumber();
    bool read = value.isNumber();
    if (value.isText()) {
        QString text = value.asText().trimmed();
        // The user's separator becomes a point because the C locale parses the text. With a comma
        // as separator, "12,3456" is read as 12.3456 and rounded to 12.346.
        text.replace(startup::G().DecimalSeparator, QStringLiteral("."));
        number = QLocale::c().toDouble(text, &read);
    }
    // Text that is not a number as a whole, such as "12x", leaves read false and is refused like a
    // value out of range. The -1 returned is what gets stored, and FillTable recognises it when
    // the table is loaded again.
    if (!read || number < 0 || number > HighestDiscount) {
        refused = true;
        return -1.0;
    }
    return startup::RoundToDecimals(number, 3);
}

void WriteNumberOrEmpty(sheet::Sheet& sheet, int row, int col, const QVariant& value)
{
    // A Null field must give a blank cell and not 0, since StoredDiscount would read a 0 back as a
    // real discount.
    if (value.isValid())
        sheet.setNumber(row, col, value.toDouble());
    else
        sheet.setText(row, col, QString());
}

sheet::Fill SolidDiscountFill(sheet::Color color)
{
    sheet::Fill fill;
    fill.pattern = 1;
    fill.foreground = color;
    fill.background = color;
    return fill;
}

} // namespace

int RemisesManager::LastTableRow() const
{
    return lastFilledRow_;
}

void RemisesManager::FillTable()
{
    // Changing the slider below raises its signal. While filling_ is set, the handler does not run
    // GroupRows on a table that is only partly filled.
    filling_ = true;
    TableSheet->setRepaint(false);
    sheet::Workbook& book = TableSheet->workbook();
    book.clear();
    startup::ApplyProgramSeparators(book);
    sheet::Sheet& s = TableSheet->sheet();
    s.setProtected(false);
    // Row 1 stays hidden and the titles stand in row 2; Command6_Click counts on this when it
    // repeats rows 1 and 2 as titles.
    s.setRowHidden(1, 1, true);
    for (int col = CodeColumn; col <= SecondLabelColumn; ++col) {
        s.setText(2, col, Text(TableTitles[std::size_t(col - 1)]));
        s.setColWidth(col, col, (ownTable_ ? OwnWidths : SupplierWidths)[std::size_t(col - 1)]);
    }
    // These working columns keep the values of each row while grouping overwrites the shown ones.
    // GroupRows restores from them, and Command1_Click compares families against them.
    s.setColHidden(OwnFamilyColumn, OwnSecondLabelColumn, true);
    // Grouping applies to a supplier table with its discounts shown, not to own tables or the
    // show-all view.
    const bool grouping = !ownTable_ && !showAll_;
    int row = FirstTableRow - 1;
    int longest = 0;
    dao::ErrorNumberOf([&] {
        dao::Database base = OpenBase(true);
        dao::Recordset rows = base.OpenRecordset(QStringLiteral("remises"), dao::dbOpenTable);
        rows.setIndex(QStringLiteral("MainIndex"));
        // The index puts the rows of one code together, so reading starts at the first row of the
        // code and ends at the first row of another one. A code without rows ends the loop at once
        // and leaves the table empty.
        rows.Seek(u">=", {selectedCode_});
        const int last = ownTable_ ? LastOwnTableRow : LastSupplierTableRow;
        for (; !rows.NoMatch() && !rows.EOF_() && row < last; rows.MoveNext()) {
            if (rows(u"code_fab").Value().toString().trimmed().toUpper() != selectedCode_.trimmed().toUpper())
                break;
            ++row;
            const QString family = rows(u"fampr").Value().toString();
            const QString label = rows(u"libfamr").Value().toString();
            const QVariant discount = rows(u"CurrentMonth").Value();
            s.setText(row, CodeColumn, rows(u"code_fab").Value().toString());
            s.setText(row, FamilyColumn, family);
            s.setText(row, LabelColumn, label);
            s.setText(row, SecondLabelColumn, rows(u"libfamp").Value().toString());
            // -1 marks a discount that was refused when it was saved; it is shown as a text so
            // that it is not taken for a number.
            if (discount.isValid() && discount.toDouble() == -1)
                s.setText(row, DiscountColumn, Text(RefusedText));
            else
                WriteNumberOrEmpty(s, row, DiscountColumn, discount);
            WriteNumberOrEmpty(s, row, MonthBeforeColumn, rows(u"MonthBefore").Value());
            // Copied after the shown cells are complete, so the refused text and the blanks for
            // Null are in the working columns too.
            for (const auto& [shown, own] :
                 {std::pair{FamilyColumn, OwnFamilyColumn}, std::pair{DiscountColumn, OwnDiscountColumn},
                  std::pair{MonthBeforeColumn, OwnMonthBeforeColumn}, std::pair{LabelColumn, OwnLabelColumn},
                  std::pair{SecondLabelColumn, OwnSecondLabelColumn}})
                s.setValue(row, own, s.value(row, shown));
            // A row without a label is hidden but still takes a sheet row. Command1_Click walks
            // sheet and database side by side and would lose step if such rows were left out.
            if (grouping && label.trimmed().isEmpty())
                s.setRowHidden(row, row, true);
            longest = std::max(longest, int(family.trimmed().size()));
        }
        rows.Close();
        base.Close();
    });
    lastFilledRow_ = row;
    // In an own table the user may type in rows down to LastOwnTableRow, so the blank rows below
    // the loaded ones are unlocked as well.
    if (ownTable_) {
        s.setColHidden(CodeColumn, CodeColumn, true);
        s.setColHidden(MonthBeforeColumn, MonthBeforeColumn, true);
        s.setColHidden(SecondLabelColumn, SecondLabelColumn, true);
        s.modifyFormat({FirstTableRow, FamilyColumn, LastOwnTableRow, SecondLabelColumn},
                       [](sheet::CellFormat& f) { f.locked = false; });
    } else {
        // The show-all view lists families and labels without the two discount columns.
        s.setColHidden(DiscountColumn, MonthBeforeColumn, showAll_);
        // With no rows loaded, row is still FirstTableRow - 1; the maximum keeps the range from
        // ending above its start.
        const int lastGreen = std::max(row, FirstTableRow);
        for (const int col : {FamilyColumn, MonthBeforeColumn, LabelColumn, SecondLabelColumn})
            s.modifyFormat({FirstTableRow, col, lastGreen, col},
                           [](sheet::CellFormat& f) { f.fill = SolidDiscountFill(LockedGreen); });
        // With the protection back on, the discount column is the one a user can type into in a
        // supplier table.
        s.modifyFormat({FirstTableRow, DiscountColumn, lastGreen, DiscountColumn},
                       [](sheet::CellFormat& f) { f.locked = false; });
    }
    s.setProtected(true);
    Command7->setText(Text(showAll_ ? 397 : 466));
    for (QPushButton* b : {Command3, Command4, Command5})
        b->setEnabled(!readOnly_);
    Slider1->setVisible(grouping);
    // The slider counts the leading characters a group shares. A longest family of 7 gives a
    // maximum of 7, an empty table gives 2, and 25 characters give 20.
    const int width = std::clamp(longest, 2, LongestGroupPrefix);
    // The maximum has to come first: a slider cuts a value that lies above the maximum in force.
    // Starting at the maximum means that a newly filled table is not grouped.
    Slider1->setMaximum(width);
    Slider1->setValue(width);
    Slider1->setEnabled(longest > 1);
    // The cursor goes to the first visible row, because the first rows may be hidden for want of a
    // label.
    int active = FirstTableRow;
    while (active < LastFirstActiveRow && s.rowHidden(active))
        ++active;
    s.setActiveCell(active, DiscountColumn);
    TableSheet->setRepaint(true);
    filling_ = false;
}

void RemisesManager::GroupRows()
{
    if (ownTable_ || showAll_)
        return;
    sheet::Sheet& s = TableSheet->sheet();
    TableSheet->setRepaint(false);
    s.setProtected(false);
    const int width = Slider1->value();
    int groupRow = 0;
    QString groupPrefix;
    bool discountsDiffer = false, monthsDiffer = false;
    // The mark is written when a group ends and not at the first difference, because the
    // comparisons below still need the group row's own value.
    const auto endGroup = [&] {
        if (groupRow && discountsDiffer)
            s.setText(groupRow, DiscountColumn, DifferentValuesMark);
        if (groupRow && monthsDiffer)
            s.setText(groupRow, MonthBeforeColumn, DifferentValuesMark);
    };
    for (int row = FirstTableRow; row <= lastFilledRow_; ++row) {
        // An earlier grouping may have put a prefix, group texts or the mark in the shown cells.
        // They are restored first, so each move of the slider starts from the real values.
        for (const auto& [shown, own] :
             {std::pair{FamilyColumn, OwnFamilyColumn}, std::pair{DiscountColumn, OwnDiscountColumn},
              std::pair{MonthBeforeColumn, OwnMonthBeforeColumn}, std::pair{LabelColumn, OwnLabelColumn},
              std::pair{SecondLabelColumn, OwnSecondLabelColumn}})
            s.setValue(row, shown, s.value(row, own));
        // Rows without a label stay hidden and take no part in the comparison of a group's values.
        if (s.text(row, LabelColumn).trimmed().isEmpty()) {
            s.setRowHidden(row, row, true);
            continue;
        }
        const QString family = s.text(row, FamilyColumn).trimmed();
        const QString prefix = family.left(width);
        // With a width of 2, families AB1, AB2 and AC1 give two groups. The AB1 row stays visible
        // as AB, AB2 is hidden, and AC1 starts the group AC. If AB1 has 10 and AB2 has 12, the AB
        // row shows the mark.
        if (!groupRow || prefix != groupPrefix) {
            endGroup();
            groupRow = row;
            groupPrefix = prefix;
            discountsDiffer = monthsDiffer = false;
            s.setRowHidden(row, row, false);
            s.setText(row, FamilyColumn, prefix);
            // A family cut short gets the group text in place of its labels. CarryEdit recognises
            // a group row by this text in the label column.
            if (family != prefix) {
                s.setText(row, LabelColumn, Text(GroupRowText));
                s.setText(row, SecondLabelColumn, Text(GroupRowText));
            }
            continue;
        }
        s.setRowHidden(row, row, true);
        discountsDiffer |= s.text(row, DiscountColumn) != s.text(groupRow, DiscountColumn);
        monthsDiffer |= s.text(row, MonthBeforeColumn) != s.text(groupRow, MonthBeforeColumn);
    }
    // The last group has no following row to close it, so its marks are written here.
    endGroup();
    s.setProtected(true);
    TableSheet->setRepaint(true);
}

// The typed value `entry` of `row` kept in its working column and, for a group row,
// given to every labelled row of the group.
void RemisesManager::CarryEdit(int row, const QString& entry)
{
    sheet::Sheet& s = TableSheet->sheet();
    s.setProtected(false);
    if (ownTable_) {
        s.setEntry(row, OwnDiscountColumn, entry);
    } else if (s.text(row, LabelColumn) != Text(GroupRowText)) {
        s.setEntry(row, OwnDiscountColumn, entry);
    } else {
        const QString prefix = s.text(row, FamilyColumn).trimmed();
        // The search starts at the group row because the rows it stands for come after it. It
        // tests the working columns, since the shown family of a group row is a mere prefix.
        for (int r = row; r <= lastFilledRow_; ++r) {
            if (s.text(r, OwnLabelColumn).trimmed().isEmpty() ||
                !s.text(r, OwnFamilyColumn).trimmed().startsWith(prefix))
                continue;
            // Both columns get the entry: Command1_Click saves from the shown one, and GroupRows
            // refills the shown one from the working one at the next move of the slider.
            s.setEntry(r, DiscountColumn, entry);
            s.setEntry(r, OwnDiscountColumn, entry);
        }
    }
    s.setProtected(true);
}

void RemisesManager::MarkEdited()
{
    // An enabled Command1 is the sign of unsaved edits that AskUnsavedEdits looks for. In an
    // editable table Command8 goes off at the same time, because it ends in a refill from the
    // database that would drop the edits.
    Command1->setEnabled(!readOnly_);
    Command8->setEnabled(readOnly_ && !ownTable_);
}

void RemisesManager::TableEndEdit(QString& entry, int& cancel)
{
    if (readOnly_) {
        cancel = 1;
        return;
    }
    MarkEdited();
    const sheet::CellRef cell = TableSheet->sheet().activeCell();
    if (ownTable_ || cell.col == DiscountColumn)
        CarryEdit(cell.row, entry);
}

// Ctrl+C and Ctrl+V copy and paste as the buttons do; Delete clears as the clear button does.
void RemisesManager::TableKeyDown(int& keyCode, int& shift)
{
    // ctrlHeld_ stays set until the key is released, and the StartEdit handler refuses to open a
    // cell meanwhile, so a shortcut does not start typing.
    if ((shift & ui::vbCtrlMask) || keyCode == ui::vbKeyControl) {
        ctrlHeld_ = true;
        if (keyCode != 'C' && keyCode != 'V')
            return;
        const bool paste = keyCode == 'V';
        // Setting the key to 0 marks it as handled here, so the sheet does not act on it as well.
        keyCode = 0;
        if (!readOnly_)
            paste ? Command4_Click() : Command3_Click();
        return;
    }
    if (keyCode != ui::vbKeyDelete || shift != 0)
        return;
    keyCode = 0;
    if (!readOnly_)
        Command5_Click();
}

bool RemisesManager::RowsGrouped() const
{
    // At its maximum the slider shows the families at full width, which counts as not grouped.
    return !ownTable_ && !showAll_ && Slider1->value() < Slider1->maximum();
}

// While rows are grouped a selection spans the hidden rows of its groups: it keeps its first cell only.
void RemisesManager::TableSelChange()
{
    sheet::Sheet& s = TableSheet->sheet();
    const sheet::Range first = s.selection().areas.front();
    // A selection that is already one cell is left alone, which also ends the matter if
    // setSelection below signals a change again.
    if (!RowsGrouped() || (s.selection().areas.size() == 1 && first.rowCount() == 1 && first.colCount() == 1))
        return;
    s.setSelection(sheet::Range::cell(first.row1, first.col1));
}

// --- buttons of the table

void RemisesManager::Command1_Click()
{
    sheet::Sheet& s = TableSheet->sheet();
    const QString code = selectedCode_.trimmed().toUpper();
    bool anyRefused = false;
    // Gives the value to store for a row. A refused entry is replaced by the refused text in both
    // the shown and the working column, so regrouping does not bring the typed value back.
    const auto discountOf = [&](int row) -> QVariant {
        bool refused = false;
        const std::optional<double> value = StoredDiscount(s, row, refused);
        if (refused) {
            anyRefused = true;
            s.setProtected(false);
            s.setText(row, DiscountColumn, Text(RefusedText));
            s.setText(row, OwnDiscountColumn, Text(RefusedText));
            s.setProtected(true);
        }
        return value ? QVariant(*value) : QVariant();
    };
    const bool written = WriteInTransaction([&](dao::Database& base) {
        if (ownTable_) {
            // An own table is replaced as a whole: its old rows go, then the sheet rows that have
            // a family are added. Both happen in one transaction, so a failure in between leaves
            // the stored rows as they were.
            base.Execute(QStringLiteral("DELETE FROM remises WHERE code_fab = ?"), {code});
            dao::Recordset rows = base.OpenRecordset(QStringLiteral("remises"), dao::dbOpenTable);
            for (int row = FirstTableRow; row <= LastOwnTableRow; ++row) {
                const QString family = s.text(row, FamilyColumn).trimmed();
                if (family.isEmpty())
                    continue;
                rows.AddNew();
                rows(u"code_fab").setValue(code);
                // The family is cut to 10 characters and the label to 40, trimmed after the cut so
                // that no space remains at the end.
                rows(u"fampr").setValue(startup::ReplaceQuotesWithApostrophes(family).toUpper().left(10).trimmed());
                rows(u"libfamr")
                    .setValue(startup::ReplaceQuotesWithApostrophes(s.text(row, LabelColumn)).left(40).trimmed());
                // This mark sets own rows apart; the update in Command8_Click leaves them out by
                // it.
                rows(u"libfamp").setValue(OwnTableMark);
                rows(u"CurrentMonth").setValue(discountOf(row));
                rows.Update();
            }
            rows.Close();
            return;
        }
        dao::Recordset rows = base.OpenRecordset(QStringLiteral("remises"), dao::dbOpenTable);
        rows.setIndex(QStringLiteral("MainIndex"));
        rows.Seek(u">=", {code});
        // FillTable gave each database row one sheet row in this same index order, so both advance
        // together, hidden rows included.
        for (int row = FirstTableRow; !rows.NoMatch() && !rows.EOF_() && row <= lastFilledRow_;
             rows.MoveNext(), ++row) {
            if (rows(u"code_fab").Value().toString().trimmed().toUpper() != code)
                break;
            // Compared with the working column, because the shown family may be cut to a group
            // prefix. A row that does not match is passed over unchanged.
            if (rows(u"fampr").Value().toString() != s.text(row, OwnFamilyColumn))
                continue;
            rows.Edit();
            rows(u"CurrentMonth").setValue(discountOf(row));
            rows.Update();
        }
        rows.Close();
    });
    // One message covers all refused cells, and it waits until the transaction is over so that the
    // base is not held open behind it.
    if (anyRefused)
        ui::MsgBox(Text(2062) + QStringLiteral("\r\n\r\n") + Text(6667) + QLatin1Char(' ') + code + QLatin1Char(' ') +
                       Text(6210),
                   ui::vbCritical);
    // Command1 stays enabled after a failure, which tells AskUnsavedEdits that the edits are still
    // unsaved.
    if (!written)
        return;
    Command1->setEnabled(false);
    Command8->setEnabled(!ownTable_);
    ListView1->setFocus();
}

void RemisesManager::Command3_Click()
{
    // Ctrl+C calls this method directly, so the state of the button has to be tested here as well.
    if (!Command3->isEnabled())
        return;
    const sheet::Sheet& s = TableSheet->sheet();
    sheet::EditCopy(s, s.selection().areas.front());
    TableSheet->setFocus();
}

void RemisesManager::Command4_Click()
{
    if (!Command4->isEnabled() || readOnly_)
        return;
    MarkEdited();
    sheet::Sheet& s = TableSheet->sheet();
    const sheet::CellRef cell = s.activeCell();
    s.setProtected(false);
    sheet::EditPaste(s, cell.row, cell.col);
    s.setProtected(true);
    if (!RowsGrouped()) {
        s.setProtected(false);
        // The pasted block may cover several rows and its size is not known here, so the working
        // column is renewed from the first pasted row to the end of the table.
        for (int row = cell.row; row <= std::max(lastFilledRow_, cell.row); ++row)
            s.setValue(row, OwnDiscountColumn, s.value(row, DiscountColumn));
        s.setProtected(true);
    } else if (cell.col == DiscountColumn) {
        // In a grouped table the pasted value counts as if typed into the group row and goes to
        // the rows of its group.
        CarryEdit(cell.row, s.entryText(cell.row, cell.col));
    }
    TableSheet->setFocus();
}

void RemisesManager::Command5_Click()
{
    if (readOnly_)
        return;
    MarkEdited();
    sheet::Sheet& s = TableSheet->sheet();
    const sheet::Range area = s.selection().areas.front();
    // In a supplier table only discounts may be cleared: a selection that misses their column does
    // nothing, and a wider one is narrowed to it.
    if (!ownTable_ && (area.col1 > DiscountColumn || area.col2 < DiscountColumn))
        return;
    s.setProtected(false);
    s.clear(ownTable_ ? area : sheet::Range{area.row1, DiscountColumn, area.row2, DiscountColumn},
            sheet::ClearKind::Contents);
    s.setProtected(true);
    // Hidden rows are passed over here; a visible group row hands the empty entry on to the rows
    // it stands for.
    for (int row = area.row1; row <= area.row2; ++row)
        if (!s.rowHidden(row))
            CarryEdit(row, QString());
}

void RemisesManager::Command7_Click()
{
    showAll_ = !showAll_;
    FillTable();
}

void RemisesManager::Command8_Click()
{
    if (readOnly_) {
        ui::MsgBox(Text(7275), ui::vbExclamation);
        return;
    }
    const int style = ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton2;
    if (ui::MsgBox(Text(1364) + QLatin1Char(' ') + Text(1913) + QStringLiteral(" \r\n\r\n") + Text(1707), style,
                   Text(2678)) != ui::vbYes)
        return;
    // Yes puts back the discounts of the supplier tables as a whole, No those of the selected
    // code, and Cancel changes nothing.
    const int whole = ui::MsgBox(Text(8229) + selectedName_ + QStringLiteral(" [") + selectedCode_ +
                                     QStringLiteral("] ") + Text(8230) + QStringLiteral("\r\n\r\n") + Text(8231),
                                 style, Text(2678));
    if (whole == ui::vbCancel)
        return;
    const QString code = selectedCode_.trimmed().toUpper();
    if (whole != ui::vbYes && code.size() != 3)
        return;
    // Only an empty current month is filled, so a discount already entered is kept. In SQL a Null
    // compared with <> is not true, which is why rows without a libfamp need their own IS NULL
    // test.
    const QString update = QStringLiteral("UPDATE remises SET CurrentMonth = MonthBefore WHERE CurrentMonth IS NULL "
                                          "AND (libfamp IS NULL OR libfamp <> ?)");
    const bool written = WriteInTransaction([&](dao::Database& base) {
        if (whole == ui::vbYes)
            base.Execute(update, {OwnTableMark});
        else
            base.Execute(update + QStringLiteral(" AND code_fab = ?"), {OwnTableMark, code});
    });
    if (!written)
        return;
    FillTable();
    ui::MsgBox(Text(4414), ui::vbInformation, Text(6409));
}

// --- workbooks and print

void RemisesManager::Command11_Click()
{
    if (readOnly_) {
        ui::MsgBox(Text(7275), ui::vbExclamation);
        return;
    }
    ui::FileDialogRequest request;
    request.title = Text(3235);
    request.filter = Text(2871);
    request.defaultSuffix = QStringLiteral("XLS");
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return;
    const QString path = chosen.front();
    // The file is read into a workbook of its own, so a file that cannot be read leaves the table
    // as it was.
    sheet::Workbook read;
    try {
        if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
            sheet::ReadXls(read, path);
        else
            sheet::ReadXlsx(read, path);
    } catch (...) {
        ui::MsgBox(Text(3450));
        return;
    }
    Command11->setEnabled(false);
    const sheet::Sheet& source = read.sheet(1);
    sheet::Sheet& s = TableSheet->sheet();
    s.setProtected(false);
    // Rows keep their numbers: row 10 of the file goes to row 10 of the table. The loop runs to
    // the end of the own table, so blank rows in the file also empty what stood there before.
    for (int row = FirstTableRow; row <= LastExchangedRow; ++row) {
        s.setText(row, FamilyColumn, source.text(row, 2));
        const sheet::Value discount = source.value(row, 3);
        if (source.text(row, 3).isEmpty())
            s.setText(row, DiscountColumn, QString());
        else
            s.setNumber(row, DiscountColumn,
                        discount.isNumber() ? discount.asNumber() : startup::ParseLocalNumber(discount.asText()));
        s.setText(row, LabelColumn, source.text(row, 5));
    }
    s.setProtected(true);
    Command11->setEnabled(true);
    // The import changes the sheet alone; the database follows when Command1 saves.
    Command1->setEnabled(true);
}

void RemisesManager::Command12_Click()
{
    ui::FileDialogRequest request;
    request.title = Text(2734);
    request.filter = Text(2871);
    request.fileName = selectedName_;
    request.defaultSuffix = QStringLiteral("XLS");
    QString path = ui::GetSaveFileName(request);
    if (path.isEmpty()) {
        ListView1->setFocus();
        return;
    }
    // The engine writes .xlsx; a name given as .xls gets the workbook's own extension.
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        path += QLatin1Char('x');
    if (!startup::ValidateFilePath(path, QStringLiteral(".XLSX"))) {
        ui::Beep();
        return;
    }
    sheet::Workbook exported;
    const sheet::Sheet& s = TableSheet->sheet();
    sheet::Sheet& target = exported.sheet(1);
    // Cells keep their row and column, titles included, so an exported file has the layout that
    // Command11_Click reads.
    const int lastRow = std::min(s.lastRow(), LastExportedRow);
    for (int row = 1; row <= lastRow; ++row)
        for (int col = 1; col <= std::min(s.lastCol(), LastExportedColumn); ++col)
            if (const sheet::Value v = s.value(row, col); !v.isEmpty())
                target.setValue(row, col, v);
    try {
        sheet::WriteXlsx(exported, path);
    } catch (...) {
        ui::Beep();
    }
}

void RemisesManager::Command6_Click()
{
    sheet::Sheet& s = TableSheet->sheet();
    // Empty rows at the end are left off the print. The search stops at FirstTableRow, so the
    // print area keeps at least one row under the titles.
    int last = std::max(lastFilledRow_, FirstTableRow);
    while (last > FirstTableRow) {
        bool empty = true;
        for (int col = FamilyColumn; col <= SecondLabelColumn && empty; ++col)
            empty = s.text(last, col).trimmed().isEmpty();
        if (!empty)
            break;
        --last;
    }
    sheet::PageSetup& page = s.pageSetup();
    // The area ends at SecondLabelColumn, which keeps the working columns off the paper.
    page.printArea = {1, 1, last, SecondLabelColumn};
    page.titleRow1 = 1;
    page.titleRow2 = 2;
    page.printGridLines = false;
    page.printHeadings = false;
    page.header = Text(2757) + QLatin1Char(' ') + shownDatabaseName_;
    page.footer = Text(5608) + QLatin1Char(' ') + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                  QStringLiteral("    ") + Text(5201);
    // One page wide and up to 1000 pages high: the width sets the scale, and a long table runs on
    // over further pages.
    page.fitToPages = true;
    page.fitWidth = 1;
    page.fitHeight = 1000;
    page.marginHeader = page.marginFooter = 0.8;
    reports::PrintSheetOnDefaultPrinter(s, this);
    TableSheet->update();
}

} // namespace discounts

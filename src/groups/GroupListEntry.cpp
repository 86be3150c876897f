// The group list's entries in edit mode and its keys.
#include "groups/GroupListModel.h"
#include "groups/ListGroupMatrix.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace groups {

using startup::Text;

namespace {

// The longest name kept, in characters; KeySize limits both the reference and the unit.
constexpr int NameSize = 250;
constexpr int KeySize = 20;

// Trimmed before the cut, so that leading blanks do not use up the room.
QString CleanListText(const QString& typed, int size)
{
    return startup::ReplaceQuotesWithApostrophes(typed.trimmed().left(size));
}

} // namespace

// Checks the typed text by column, writes the one field to the base, and changes the list's row
// only after that succeeded. Each refusal returns early with both the base and the list as they
// were.
void ListGroupMatrix::EndListEdit(int row, int column, const QString& typed)
{
    ReinitTimer10();
    if (SharedModeEdit != EditMode || row < 0 || row >= list_.count())
        return;
    // A copy: the list's own row stays untouched until setGroup at the end.
    GroupRecord g = list_.row(row).group;
    treeNeedsRebuild_ = HasTreeTable;
    QString field;
    QVariant value;
    if (column == NameColumn || column == ReferenceColumn) {
        const bool byName = column == NameColumn;
        const QString text = CleanListText(typed, byName ? NameSize : KeySize);
        // A group must keep a name or a reference: emptying one is refused while the other is
        // blank.
        if (text.isEmpty() && (byName ? g.reference : g.name).trimmed().isEmpty()) {
            ui::MsgBox(Text(6516), ui::vbExclamation, Text(3301));
            return;
        }
        field = byName ? QStringLiteral("GroupName") : QStringLiteral("GroupReference");
        int owner = 0;
        dao::ErrorNumberOf([&] {
            dao::RowReader same =
                base_.ReadRows(QStringLiteral("SELECT MasterGroupIndex FROM Groups WHERE %1 = ?").arg(field), {text});
            // Looks past the group's own row for another group with the same text. For group 7,
            // rows 7 and 12 leave owner at 12 and the entry is refused; row 7 alone leaves 7, and
            // no row leaves 0.
            while (owner == 0 || owner == g.index) {
                if (!same.Next())
                    break;
                owner = same.Value(0).toInt();
            }
        });
        // Only the group itself holds this text, so there is nothing to write.
        if (owner == g.index)
            return;
        if (owner != 0) {
            ui::MsgBox(Text(byName ? 6522 : 6521) + QStringLiteral(" \r\r") + text + QStringLiteral("\r\r") +
                           Text(2712),
                       ui::vbExclamation, Text(byName ? 4451 : 5728));
            return;
        }
        (byName ? g.name : g.reference) = text;
        value = text;
    } else if (column == UnitColumn) {
        field = QStringLiteral("GroupUnit");
        g.unit = CleanListText(typed, KeySize);
        value = g.unit;
    } else if (column == PriceColumn) {
        double price = 0;
        // An empty entry is accepted and stands for a price of 0; other text must read as a
        // number.
        if (!typed.trimmed().isEmpty() && !startup::ReadTypedNumber(typed.trimmed(), price)) {
            ui::MsgBox(Text(5570), ui::vbCritical);
            return;
        }
        field = QStringLiteral("GroupSellingPrice");
        g.price = price;
        value = price;
    } else
        return;
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf(
            [&] {
                // The column name goes into the SQL text itself, so field must be one of the
                // literals set above; the value and the index are bound.
                base_.Execute(QStringLiteral("UPDATE Groups SET %1 = ? WHERE MasterGroupIndex = ?").arg(field),
                              {value, g.index});
            },
            &failure) != 0) {
        ui::MsgBox(Text(9045) + QStringLiteral("\r\r") + failure.Description(), ui::vbCritical);
        return;
    }
    list_.setGroup(row, g);
}

// Returns true when the key was dealt with here, false to leave it to the caller. In edit mode
// only Delete is taken, so that other keys stay free for editing; otherwise keys mark rows, start
// a search, change the order or close the window.
bool ListGroupMatrix::ListKeyDown(const QKeyEvent* event)
{
    const int row = CurrentRow();
    const int key = event->key();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool edit = SharedModeEdit == EditMode;
    if (row < 0 || (edit && key != Qt::Key_Delete))
        return false;
    if (edit) {
        // Delete empties the field of the current column, without the checks of an entry.
        const int column = F1BookGROUP->currentIndex().column();
        GroupRecord g = list_.row(row).group;
        const QString field = column == NameColumn        ? QStringLiteral("GroupName")
                              : column == ReferenceColumn ? QStringLiteral("GroupReference")
                              : column == UnitColumn      ? QStringLiteral("GroupUnit")
                              : column == PriceColumn     ? QStringLiteral("GroupSellingPrice")
                                                          : QString();
        // A column without a field in the base, such as the quantity, leaves Delete unhandled.
        if (field.isEmpty())
            return false;
        treeNeedsRebuild_ = HasTreeTable;
        const QVariant empty = column == PriceColumn ? QVariant(0.0) : QVariant(QString());
        if (dao::ErrorNumberOf([&] {
                base_.Execute(QStringLiteral("UPDATE Groups SET %1 = ? WHERE MasterGroupIndex = ?").arg(field),
                              {empty, g.index});
            }) == 0) {
            (column == NameColumn ? g.name : column == ReferenceColumn ? g.reference : g.unit).clear();
            if (column == PriceColumn)
                g.price = 0;
            list_.setGroup(row, g);
            model_->rowChanged(row);
        }
        return true;
    }
    const QString typed = event->text();
    // The test for an empty text keeps keys that type nothing from matching an empty
    // DecimalSeparator.
    const bool separatorKey =
        key == Qt::Key_Comma || key == Qt::Key_Period || (!typed.isEmpty() && typed == startup::G().DecimalSeparator);
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    if (ctrl && (digit || separatorKey)) {
        const QString separator =
            startup::G().DecimalSeparator.isEmpty() ? QStringLiteral(",") : startup::G().DecimalSeparator;
        // The digit is worked out from the key code, not from the event's text, which Ctrl can
        // change: Key_7 less Key_0 is 7, giving the character 7. The comma only stands for "not a
        // digit"; typeQuantity inserts the separator passed to it.
        list_.typeQuantity(row, digit ? QChar(u'0' + (key - Qt::Key_0)) : QChar(u','), separator);
    } else if (!ctrl && (digit || separatorKey || (key >= Qt::Key_A && key <= Qt::Key_Z)) && !typed.isEmpty()) {
        // Quick search.
        Text1->setText(typed);
        Text1->setCursorPosition(int(typed.size()));
        Text1_Change();
        // With the focus in the search box, the letters that follow extend the search text instead
        // of starting a new one here.
        Text1->setFocus();
        return true;
    } else if (key == Qt::Key_Backspace)
        list_.backspaceQuantity(row);
    else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        list_.toggleMark(row);
    else if (key == Qt::Key_Delete)
        list_.clearQuantity(row);
    else if (key == Qt::Key_Escape) {
        EnableDisable(false);
        close();
        return true;
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // Left asks for the name order and Right for the reference order; the order already shown
        // only gives a beep.
        const int wanted = key == Qt::Key_Left ? NameOrder : ReferenceOrder;
        if (ListOrder == wanted) {
            ui::Beep();
            return true;
        }
        // Without the confirmation the order and the marks stay as they are, and the focus still
        // returns to the list.
        if (ConfirmDiscardMarkedGroups(false)) {
            ReloadGroupListAndTree();
            // One reload need not end in the name order, so Left repeats it until ListOrder says
            // so. ReloadGroupListAndTree must therefore reach NameOrder at some point, or this
            // loop does not end.
            while (key == Qt::Key_Left && ListOrder != NameOrder)
                ReloadGroupListAndTree();
        }
        GiveFocusToSSSheet();
        return true;
    } else
        return false;
    // Only the keys that act on a quantity or a mark come this far; the other branches have
    // returned. The row is redrawn and the quantity panel brought up to date.
    model_->rowChanged(row);
    ShowInsertQuantityPanel();
    return true;
}

} // namespace groups

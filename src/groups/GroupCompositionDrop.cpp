// Groups of this window dropped into the composition of another group window.
#include "groups/GroupListModel.h"
#include "groups/ListGroupMatrix.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>

namespace groups {

using startup::Text;

namespace {

// A quantity as typed: a trailing decimal separator is dropped; false when it is no number.
bool ReadMarkQuantity(QString& quantity, double& number)
{
    // One trailing separator goes: with a comma as separator, "12," is read as 12. The caller's
    // text is shortened too, so it can show what was read.
    const QString separator = startup::G().DecimalSeparator;
    quantity = quantity.trimmed();
    if (!separator.isEmpty() && quantity.endsWith(separator))
        quantity.chop(separator.size());
    return startup::ReadTypedNumber(quantity, number);
}

} // namespace

// The target window is checked first, then the rows are all gathered before the single insertion.
// A bad quantity in the middle therefore inserts nothing.
void ListGroupMatrix::InsertGroupInGroup(int targetSlot, int afterRow)
{
    const auto& windows = startup::G().GroupWindows;
    // A slot out of range, an empty one or a window of another type gives null, and the drop ends
    // quietly.
    auto* target = targetSlot >= 0 && std::size_t(targetSlot) < windows.size()
                       ? qobject_cast<ListGroupMatrix*>(windows[std::size_t(targetSlot)].data())
                       : nullptr;
    if (!target)
        return;
    target->raise();
    target->activateWindow();
    if (!target->InEditMode()) {
        ui::MsgBox(Text(5314), ui::vbExclamation, Text(1220));
        return;
    }
    if (target->EmptyDatabase) {
        ui::MsgBox(Text(3764), ui::vbCritical, Text(1234));
        return;
    }
    if (target->Composition->ShownGroupIndex() <= 0) {
        ui::Beep();
        return;
    }
    std::vector<SubGroupRow> rows;
    // The file and MyPathNum are those of this window, the source, because the new rows must point
    // back to the base the groups come from.
    const QString file = QFileInfo(ZeFullBaseName).fileName();
    const auto rowOf = [&](int listRow, double quantity) {
        const GroupRecord& g = list_.row(listRow).group;
        return SubGroupRow{quantity, g.name.trimmed(), g.reference.trimmed(), MyPathNum, file};
    };
    if (ListOrder != TreeOrder) {
        // The list gives the latest mark first. It is reversed so that the rows go in by the order
        // in which they were marked.
        std::vector<int> marked = list_.markedRowsLatestFirst();
        std::reverse(marked.begin(), marked.end());
        for (const int row : marked) {
            QString quantity = list_.row(row).quantity;
            double number = 0;
            const bool read = ReadMarkQuantity(quantity, number);
            // The trimmed quantity goes back to the list before the result is tested, so the list
            // agrees with the message even on a refusal.
            list_.setQuantity(row, quantity);
            model_->rowChanged(row);
            if (!read) {
                ui::MsgBox(Text(6844) + quantity + Text(531) + QStringLiteral("\r\r") + list_.row(row).group.name +
                               QLatin1Char('\r') + quantity + QLatin1Char('.'),
                           ui::vbCritical);
                // The refused row becomes the current one and the marks stay, so the user can
                // correct the quantity and drop again.
                SetCurrentRow(row);
                return;
            }
            rows.push_back(rowOf(row, number));
        }
    } else {
        QTreeWidgetItem* node = TreeView1->currentItem();
        // In the tree just the current node is dropped, and it must carry the flag kept under this
        // role.
        if (!node || !node->data(0, Qt::UserRole + 1).toBool()) {
            ui::Beep();
            return;
        }
        QString quantity = SSPanel3->text().trimmed();
        // An empty quantity panel stands for 1.
        double number = 1;
        if (!quantity.isEmpty() && !ReadMarkQuantity(quantity, number)) {
            ui::MsgBox(Text(3931) + QLatin1Char(' ') + quantity + QLatin1Char(' ') + Text(526), ui::vbCritical);
            return;
        }
        // A negative row means that the node has no row in the list; nothing is inserted then.
        const int row = SelectRowOfNode(node);
        if (row < 0)
            return;
        rows.push_back(rowOf(row, number));
        SSPanel3->hide();
        SSPanel3->clear();
    }
    target->Composition->InsertSubGroupRows(afterRow, rows);
    // Reached after the insertion only: the early returns above keep the marks.
    CancelGroupMarks();
}

} // namespace groups

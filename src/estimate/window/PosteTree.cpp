// The estimate window's task tree and the task records behind it.
#include "estimate/window/Poste.h"

#include "database/Globals.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTable.h"
#include "estimate/window/PosteSupport.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateClose.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/SaveAs.h"
#include "platform/sheet/Clipboard.h"
#include "platform/sheet/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

// ---------------------------------------------------------------- tree

void Poste::ReloadingTree()
{
    tasks::KeepingPlace(TaskRecordset, [&] {
        // Screen order lets the fill meet the tasks as the window lists them. The reload runs on
        // TaskRecordset, the recordset that ReadInformation later seeks in.
        TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
        try {
            FillTreeOrFail(false);
        } catch (const std::exception& error) {
            // What follows the first character of code 1 in the error text is cut off before it is
            // shown. A text without that character is shown whole. The return leaves just the
            // lambda.
            CloseBecauseOf(QString::fromStdString(error.what()).section(QChar(1), 0, 0), ui::vbCritical, Text(2440));
            return;
        }
        AlreadyCollapsed = true;
        if (!items_.empty())
            catalog_->setCurrentItem(items_[0]);
    });
}

// Rebuilds the tree from WPRCloneRecordset, so TaskRecordset is not the one walked here. The tree
// is hidden during the rebuild, and both the failure path and the normal path show it again.
void Poste::TraceCatalog(int commentTree)
{
    catalog_->hide();
    try {
        tasks::KeepingPlace(WPRCloneRecordset, [&] {
            WPRCloneRecordset.setIndex(QStringLiteral("ScreenIndex"));
            FillTreeOrFail(commentTree != 0);
        });
    } catch (const std::exception& error) {
        catalog_->show();
        CloseBecauseOf(Text(6755) + CR + CR + QString::fromStdString(error.what()).section(QChar(1), 0, 0),
                       ui::vbCritical, Text(2440));
        return;
    }
    // Opening the nodes here does not touch the sheet rows when the view letter is T, because
    // Catalog_Expand returns early outside view A. MenuStrip sets that letter before it calls this
    // method.
    catalog_->expandAll();
    catalog_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A failing move is ignored, so the tree is still shown when there is no first record to go
    // to.
    Quietly([&] { WPRCloneRecordset.MoveFirst(); });
    if (!items_.empty())
        catalog_->setCurrentItem(items_[0]);
    catalog_->show();
}

void Poste::Catalog_NodeClick(QTreeWidgetItem*)
{
    if (TheWhereAmIString == QLatin1String("T"))
        return;
    // An open cell edit has to end first: ReadInformation moves to the clicked task's record and
    // writes several cells of its row.
    if (views_[0]->isEditing())
        views_[0]->finishEdit();
    ReadInformation(0);
}

// Carries a node's opening or closing over to the task sheet. With a node at position 4 whose
// descendants run from 5 to 9, f is 5 and l is 9, and closing it hides rows 8 to 12.
void Poste::Catalog_Expand(QTreeWidgetItem* item, bool expand)
{
    if (!item || item->childCount() == 0)
        return;
    const int f = tasks::NodePosition(item->child(0)->data(0, Qt::UserRole).toString());
    // TreeSyncRunning is set while code opens or closes nodes itself. Without this test those
    // changes would come back as row changes and mark the estimate as needing a save.
    if (TreeSyncRunning || TheWhereAmIString != QLatin1String("A") || OpeningTask)
        return;
    const int nodePosition = tasks::NodePosition(item->data(0, Qt::UserRole).toString());
    const int l = tree_.lastDescendant(nodePosition);
    SetNeedToSave();
    if (expand)
        AlreadyCollapsed = true;
    X_CollapseExpandSpreadSheet(f, l, expand ? -1 : 0);
}

// Hides or shows the rows of a range of tree positions, where a position is its sheet row minus 3.
// An expand value of 0 hides the whole range; another value shows it again node by node, leaving
// closed branches hidden.
void Poste::X_CollapseExpandSpreadSheet(int firstLineCollapsed, int lastLineCollapsed, int expand)
{
    if (NouvelleTache || NouvelleSousTache || PastingTasks || TreeSyncRunning ||
        TheWhereAmIString != QLatin1String("A"))
        return;
    sheet::Sheet& tasksSheet = EstimateBook().sheet(1);
    // Row first + 2 is the one just above the first child, normally the parent's own row, so the
    // active cell does not end up inside the rows about to be hidden.
    tasksSheet.setActiveCell(firstLineCollapsed + 2, tasksSheet.activeCell().col);
    if (expand == 0) {
        tasksSheet.setRowHidden(firstLineCollapsed + 3, lastLineCollapsed + 3, true);
    } else {
        for (int r = firstLineCollapsed + 2; r <= lastLineCollapsed + 3; ++r) {
            const int position = r - 3;
            const int index = tree_.indexOf(position);
            if (index < 0 || size_t(index) >= items_.size())
                continue;
            QTreeWidgetItem* item = items_[size_t(index)];
            const bool parentOpen = !item->parent() || item->parent()->isExpanded();
            if (parentOpen)
                tasksSheet.setRowHidden(r, r, false);
            // Jumps over the branch of a closed node. If position 6 is closed and its last
            // descendant is 8, r becomes 11 and the loop goes on at row 12. Without the jump, a
            // deeper row whose direct parent is still open would be shown under a closed ancestor.
            if (item->childCount() > 0 && !item->isExpanded())
                r = tree_.lastDescendant(position) + 3;
        }
    }
    // Row 0 never equals the active row, so ResetTreePosition takes the sheet's row as changed and
    // reads the task position from it again.
    CurrentTaskSheetRow = 0;
    ResetTreePosition(-1, 0);
}

void Poste::DevelopTheTask()
{
    panel5_->setText(Text(2169));
    panel5_->show();
    // Lets the panel paint before the loop below keeps the thread busy.
    Pump();
    SetNeedToSave();
    // With this flag up Catalog_Expand does nothing for the nodes opened here, and the rows are
    // shown in one call afterwards instead of branch by branch.
    TreeSyncRunning = true;
    for (QTreeWidgetItem* item : items_)
        if (item && item->childCount() > 0)
            item->setExpanded(true);
    TreeSyncRunning = false;
    sheet::Sheet& tasksSheet = EstimateBook().sheet(1);
    tasksSheet.setRowHidden(3, std::max(3, tasksSheet.lastRow()), false);
    panel5_->hide();
}

// Works the other way round from Catalog_Expand: the sheet's hidden rows decide which nodes are
// closed. A nonzero makeSheet1 allows it outside view A; a nonzero expandAll first opens the
// closed parents, since the main loop below closes nodes but opens none.
void Poste::SyncTreeWithHiddenRows(int makeSheet1, int expandAll)
{
    sheet::Workbook& book = EstimateBook();
    if (makeSheet1 == 0 && TheWhereAmIString != QLatin1String("A"))
        return;
    if (book.currentSheet() != 1)
        book.setCurrentSheet(1);
    const bool visible = catalog_->isVisible();
    catalog_->setUpdatesEnabled(false);
    TreeSyncRunning = true;
    const sheet::Sheet& tasksSheet = book.sheet(1);
    if (expandAll)
        for (int i = int(items_.size()) - 1; i >= 0; --i)
            if (items_[size_t(i)] && items_[size_t(i)]->childCount() > 0 && !items_[size_t(i)]->isExpanded())
                items_[size_t(i)]->setExpanded(true);
    // The walk goes from the last node to the first, so children are seen before their parent.
    // With positions 3 and 4 hidden under a visible parent at 2, the flag is set at 4, closes node
    // 2, and is then cleared because row 5 is visible. A hidden parent passes the flag on to its
    // own parent.
    bool hiddenBelow = false;
    for (int i = int(items_.size()) - 1; i >= 0; --i) {
        QTreeWidgetItem* item = items_[size_t(i)];
        if (!item)
            continue;
        const int row = tree_.nodes[size_t(i)].position + 3;
        if (item->childCount() > 0) {
            if (hiddenBelow)
                item->setExpanded(false);
            hiddenBelow = tasksSheet.rowHidden(row);
        } else if (tasksSheet.rowHidden(row)) {
            hiddenBelow = true;
        }
    }
    TreeSyncRunning = false;
    catalog_->setUpdatesEnabled(true);
    // A child widget reports itself as not visible while its window is off screen, so the saved
    // value means nothing then and the tree is simply left shown.
    catalog_->setVisible(visible || !isVisible());
    // The guard is lowered for this one call, or ResetTreePosition would return at once when the
    // sync was started from inside a reposition. Its former value is put back for the outer
    // caller.
    const bool running = TreeRepositionRunning;
    TreeRepositionRunning = false;
    ResetTreePosition(-1, 0);
    TreeRepositionRunning = running;
}

// Brings the tree, TaskRecordset and the sheet onto one task. With passAway at -1 the position
// comes from the remembered rows; otherwise it comes from the active cell, if its row has changed.
// A forceChange of -1 seeks the record even when nothing has changed, and the passAway branch
// depends on it because it leaves changed false.
void Poste::ResetTreePosition(int forceChange, int passAway)
{
    if (TreeRepositionRunning || !isOpen())
        return;
    // The selection moves made below can lead back here through F1Book1_SelChange, and this flag
    // stops that loop.
    TreeRepositionRunning = true;
    sheet::Workbook& book = EstimateBook();
    const sheet::Sheet& tasksSheet = book.sheet(1);
    const sheet::Sheet& bordereau = book.sheet(2);
    // The task sheet holds bordereau rows in two columns. Column 13 is read while the active cell
    // is in column 1 or 2, and column 12 from column 3 on.
    const int bordereauColumn = book.current().activeCell().col < 3 ? 13 : 12;
    bool changed = false;
    // Climbs to the nearest row with text in column 10 and takes the task position from column 11.
    // From row 15 with such a row at 12, row 12 answers. The result is -1 if none is found down to
    // row 3.
    auto fromBordereau = [&](int start) {
        for (int r = start; r >= 3; --r)
            if (!bordereau.text(r, 10).trimmed().isEmpty())
                return int(bordereau.number(r, 11));
        return -1;
    };
    if (passAway == -1) {
        if (book.currentSheet() == 2)
            CurrentTaskPosition = std::max(0, fromBordereau(CurrentBordereauRow));
        else
            CurrentTaskPosition = CurrentTaskSheetRow - 3;
    } else if (book.currentSheet() == 2 && book.current().activeCell().row != CurrentBordereauRow) {
        CurrentBordereauRow = book.current().activeCell().row;
        const int position = fromBordereau(CurrentBordereauRow);
        if (position >= 0) {
            CurrentTaskPosition = position;
            CurrentTaskSheetRow = position + 3;
            changed = true;
        }
    } else if (book.currentSheet() == 1 && tasksSheet.activeCell().row != CurrentTaskSheetRow) {
        CurrentTaskSheetRow = tasksSheet.activeCell().row;
        CurrentBordereauRow = int(tasksSheet.number(CurrentTaskSheetRow, bordereauColumn));
        CurrentTaskPosition = int(tasksSheet.number(CurrentTaskSheetRow, 11));
        changed = true;
    }
    // Stays -1 if the record can't be read, which differs from a position of 0 or more, so a
    // changed selection still leads to a seek.
    int recordPosition = -1;
    Quietly([&] { recordPosition = TaskRecordset("WPRPosOnScreen").Value().toInt(); });
    if (forceChange == -1 || (changed && recordPosition != CurrentTaskPosition)) {
        try {
            if (TaskRecordset.Index() != QLatin1String("ScreenIndex"))
                TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
            // Takes the asked position or the next one above it, then falls back to the nearest
            // below. With positions 0 to 9, asking for 12 ends on 9. The position is read back
            // from the record because it may differ from the one asked for.
            TaskRecordset.Seek(u">=", {CurrentTaskPosition, QString()});
            if (TaskRecordset.NoMatch())
                TaskRecordset.Seek(u"<=", {CurrentTaskPosition, QString()});
            const int position = TaskRecordset("WPRPosOnScreen").Value().toInt();
            const int index = tree_.indexOf(position);
            if (index < 0 || size_t(index) >= items_.size() || !items_[size_t(index)]) {
                // This return skips the reset at the end of the method. With the flag left up,
                // later calls would stop at the guard.
                TreeRepositionRunning = false;
                return;
            }
            catalog_->setCurrentItem(items_[size_t(index)]);
            catalog_->scrollToItem(items_[size_t(index)]);
            ReadInformation(0);
            // The task sheet scrolls level with the tree.
            if (book.currentSheet() == 1 && catalog_->isVisible() && TwipsX(catalog_->width()) > 50) {
                // The item at pixel (1, 1) is the topmost one drawn. If its position is 20, row 23
                // becomes the sheet's top row.
                if (QTreeWidgetItem* first = catalog_->itemAt(1, 1))
                    book.sheet(1).setTopLeft(tasks::NodePosition(first->data(0, Qt::UserRole).toString()) + 3,
                                             std::max(1, book.sheet(1).leftCol()));
            }
            if (book.currentSheet() == 1) {
                book.sheet(1).setActiveCell(CurrentTaskPosition + 3, std::max(1, tasksSheet.activeCell().col));
                // Remembering the row just set makes a following selection event find no change.
                CurrentTaskSheetRow = CurrentTaskPosition + 3;
            }
        } catch (const dao::Error&) {
        }
    }
    TreeRepositionRunning = false;
}

void Poste::F1Book1_SelChange()
{
    // RunningRecall is up while code moves the active cell itself; such moves must not drive the
    // tree.
    if (RunningRecall)
        return;
    ResetTreePosition(0, 0);
}

QString Poste::GetNextLeafTaskKey(const QString& key)
{
    // The search is given WPRMouseRecordset, so looking for a neighbouring leaf does not use the
    // recordset that holds the current task.
    return tasks::NextOrPreviousLeaf(WPRMouseRecordset, tree_, key, true);
}

QString Poste::GetPreviousLeafTaskKey(const QString& key)
{
    return tasks::NextOrPreviousLeaf(WPRMouseRecordset, tree_, key, false);
}

// ---------------------------------------------------------------- records

void Poste::ReadInformation(int mode)
{
    if (Quitting || !isOpen())
        return;
    auto& g = G();
    g.MenusReady = false;
    QTreeWidgetItem* item = catalog_->currentItem();
    if (NoReadInformation || !item)
        return;
    const int p = tasks::NodePosition(item->data(0, Qt::UserRole).toString());
    try {
        TaskRecordset.setIndex(QStringLiteral("ScreenIndex"));
        if (p == 0)
            TaskRecordset.MoveFirst();
        // Both seeks land on position p when it exists and differ when it doesn't. For p = 4, mode
        // -1 takes the last record before 5, so the nearest lower one, while the other modes take
        // the nearest higher one.
        if (mode == -1)
            TaskRecordset.Seek(u"<", {p + 1, QString()});
        else
            TaskRecordset.Seek(u">=", {p, QString()});
        if (TreeMouseDownFlag && !panel2_->isVisible() && !panel3_->isVisible()) {
            // Bring the task's row into view on the sheet shown.
            sheet::Workbook& book = EstimateBook();
            // On the task sheet the row follows from the position. On the other sheet it is looked
            // up in column 13 of the task's row, and a value below 3 means there is no row to go
            // to.
            const int row = book.currentSheet() == 1 ? p + 3 : int(book.sheet(1).number(p + 3, 13));
            if (row >= 3) {
                // The old value is put back rather than false, since the caller may already be
                // holding selection events off.
                const bool running = RunningRecall;
                RunningRecall = true;
                book.current().setActiveCell(row, std::max(1, book.current().activeCell().col));
                views_[0]->ShowActiveCell();
                RunningRecall = running;
                if (book.currentSheet() == 1)
                    CurrentTaskSheetRow = row;
                else
                    CurrentBordereauRow = row;
            }
        }
        TreeMouseDownFlag = false;
        // Kept before the possible MoveNext, so it names the task of the clicked node even when a
        // new subtask makes the code below read the following record.
        LastReadTaskKey = TaskRecordset("WPRIndex").Value().toString();
        if (NouvelleSousTache && catalog_->topLevelItemCount() > 0 && tree_.count() > p + 1)
            TaskRecordset.MoveNext();
        const QString key = TaskRecordset("WPRIndex").Value().toString();
        const int row = TaskRecordset("WPRPosOnScreen").Value().toInt() + 3;
        sheet::Sheet& tasksSheet = EstimateBook().sheet(1);
        const bool running = RunningRecall;
        RunningRecall = true;
        tasksSheet.setText(row, 1, TaskRecordset("WPRLabel").Value().toString().trimmed());
        if (QuotationID >= 0 && size_t(QuotationID) < g.Estimates.SelectedTaskKeys.size())
            g.Estimates.SelectedTaskKeys[size_t(QuotationID)] = key;
        // A missing unit is shown as text 2411 and a missing quantity as 1.
        const QVariant unit = TaskRecordset("WPRUnit").Value();
        tasksSheet.setText(row, 3, unit.isValid() ? unit.toString().trimmed() : Text(2411));
        const QVariant quantity = TaskRecordset("WPRQuantity").Value();
        tasksSheet.setNumber(row, 4, quantity.isValid() ? quantity.toDouble() : 1);
        // Nonzero flags are written as -1 and the rest as 0. WriteRecalcInAllWPRRecords compares
        // column 14 with exactly -1, so the form matters.
        tasksSheet.setNumber(row, 14, TaskRecordset("WPRByTotal").Value().toInt() != 0 ? -1 : 0);
        tasksSheet.setNumber(row, 15, TaskRecordset("WPRForcedMode").Value().toInt() != 0 ? -1 : 0);
        // Values 1 and 3 mark the task in column 16, but any value above 0 changes the node's
        // image, so a 2 shows in the tree alone. The root task is never marked in the sheet.
        const int option = TaskRecordset("WPRIsAnOption").Value().toInt();
        if (key != tasks::RootKey)
            tasksSheet.setNumber(row, 16, (option == 1 || option == 3) ? -1 : 0);
        else
            tasksSheet.setNumber(row, 16, 0);
        RunningRecall = running;
        // Node image.
        if (item->childCount() == 0) {
            const int image = option > 0 ? 7 : 3;
            item->setData(0, Qt::UserRole + 1, image);
            item->setData(0, Qt::UserRole + 2, option > 0 ? 7 : 13);
        } else {
            item->setData(0, Qt::UserRole + 1, option > 0 ? 11 : 1);
            item->setData(0, Qt::UserRole + 3, option > 0 ? 12 : 2);
        }
    } catch (const std::exception&) {
        ui::MsgBox(Text(1229) + QStringLiteral("\r\n"), ui::vbCritical);
    }
    g.MenusReady = true;
}

void Poste::WriteInformation()
{
    // Creating the record of a new task belongs to the new-task commands.
    if (!NouvelleTache && !NouvelleSousTache)
        return;
}

void Poste::WriteRecalcInAllWPRRecords()
{
    Quietly([&] { WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRDataIsWrong = -1")); });
    sheet::Sheet& tasksSheet = EstimateBook().sheet(1);
    // NA() shows as #N/A. If the first task row already shows it in column 6, the per-row marking
    // is skipped.
    if (tasksSheet.text(3, 6) == QLatin1String("#N/A"))
        return;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    for (int r = 3; r <= tree_.count() + 3; ++r) {
        // Only rows with a 16-character key and no children are marked; a parent's cells are left
        // as they are. Column 14 then picks the cell: -1 puts NA() in column 6, another value in
        // column 5.
        if (tasksSheet.text(r, 10).size() != 16 || tree_.hasChildren(r - 3))
            continue;
        Quietly([&] { tasksSheet.setFormula(r, tasksSheet.number(r, 14) == -1 ? 6 : 5, QStringLiteral("NA()")); });
    }
    ui::SetMousePointer(ui::MousePointer::Default);
}

void Poste::WriteTaskDescription(const QString& text)
{
    tasks::WriteTaskDescription(WPRCloneRecordset, WPRObject, text);
    // Reads the current task again so its row and node reflect the record after the write.
    ReadInformation(0);
}

// Stores the row formats and description of the bordereau block around the given row in a task
// record. The bookmark holds the task key, or the marker tested below to have it looked up, in
// which case the caller gets the found key back through the reference.
void Poste::X_RecInWPRMemo(int row, QString& bookmark)
{
    sheet::Workbook& book = EstimateBook();
    const int shown = book.currentSheet();
    const sheet::CellRef active = book.current().activeCell();
    const bool running = RunningRecall;
    RunningRecall = true;
    const sheet::Sheet& bordereau = book.sheet(2);
    const sheet::Sheet& tasksSheet = book.sheet(1);
    QString keptIndex;
    QByteArray keptBookmark;
    bool moved = false;
    // The work sits in a lambda called on the spot, so each early return still reaches the code
    // below that restores the recordset, sheet, active cell and flag.
    [&] {
        if (bookmark == QLatin1String("XXXCHECKXXX")) {
            for (int r = row; r > 2; --r)
                if (const int taskRow = int(bordereau.number(r, 12)); taskRow != 0) {
                    bookmark = tasksSheet.text(taskRow, 10).trimmed();
                    break;
                }
        }
        // The block starts at e, the nearest row at or above the given one with text in column 10,
        // and ends two rows before the next such row. With those at 10 and 16, row 12 gives e = 10
        // and f = 14. When the next one follows directly, or there is none, f falls back to e.
        int e = 0;
        for (int r = row; r >= 3 && e == 0; --r)
            if (!bordereau.text(r, 10).isEmpty())
                e = r;
        int f = 0;
        const int last = bordereau.lastRow();
        for (int r = e + 1; r <= last && e > 0; ++r)
            if (!bordereau.text(r, 10).isEmpty()) {
                f = r - 2;
                break;
            }
        if (f < e)
            f = e;
        int position = 0;
        try {
            position = WPRCloneRecordset("WPRPosOnScreen").Value().toInt();
        } catch (const dao::Error&) {
        }
        if (e <= 3 && position != 0)
            return;
        if (e == 0 || f == 0) {
            ui::MsgBox(Text(3312), ui::vbCritical);
            return;
        }
        QString description;
        const QString formatString = tasks::RecordRowFormatString(bordereau, e, f, &description);
        // Either of these two texts in the format string stops the save before the record is
        // touched.
        if (formatString.contains(Text(5139), Qt::CaseInsensitive) ||
            formatString.contains(Text(6130), Qt::CaseInsensitive)) {
            ui::MsgBox(Text(2460), ui::vbExclamation, Text(2440));
            return;
        }
        try {
            // A clone already on MasterIndex is taken to stand on the record to write, so a caller
            // using that index must position it first. On another index the key is sought here and
            // the old place is kept for later.
            if (WPRCloneRecordset.Index() != QLatin1String("MasterIndex")) {
                keptIndex = WPRCloneRecordset.Index();
                keptBookmark = WPRCloneRecordset.Bookmark();
                moved = true;
                WPRCloneRecordset.setIndex(QStringLiteral("MasterIndex"));
                WPRCloneRecordset.Seek(u">=", {bookmark, 0});
                if (WPRCloneRecordset.NoMatch())
                    return;
            }
            WPRCloneRecordset.Edit();
            WPRCloneRecordset("WPRDataMemo").setValue(QString());
            tasks::StoreRowFormatString(WPRCloneRecordset, formatString);
            WPRCloneRecordset.Update();
            WriteTaskDescription(description);
        } catch (const dao::Error&) {
            // A failed write can leave the record in edit mode, so the pending edit is dropped
            // before the recordset is moved again.
            if (WPRCloneRecordset.EditMode() != dao::dbEditNone)
                Quietly([&] { WPRCloneRecordset.CancelUpdate(); });
        }
    }();
    if (moved)
        Quietly([&] {
            // The index comes first because changing it loses the current record; the bookmark
            // then restores the place.
            WPRCloneRecordset.setIndex(keptIndex);
            WPRCloneRecordset.setBookmark(keptBookmark);
        });
    book.setCurrentSheet(shown);
    book.current().setActiveCell(active.row, active.col);
    // Lowered last, so the sheet and cell changes just above do not set off a tree reposition.
    RunningRecall = running;
    GiveFocusTOActiveControl();
}

void Poste::ReplacePolice()
{
    tasks::KeepingPlace(WPRCloneRecordset, [&] {
        WPRCloneRecordset.setIndex(QStringLiteral("MasterIndex"));
        // MoveFirst needs at least one record, so an empty table ends here.
        if (WPRCloneRecordset.RecordCount() == 0)
            return;
        auto& keys = G().Estimates.SelectedTaskKeys;
        for (WPRCloneRecordset.MoveFirst(); !WPRCloneRecordset.EOF_(); WPRCloneRecordset.MoveNext()) {
            const QString key = WPRCloneRecordset("WPRIndex").Value().toString();
            // The selected key follows the loop, so ReadDataMemo runs with the walked task as the
            // selected one.
            if (QuotationID >= 0 && size_t(QuotationID) < keys.size())
                keys[size_t(QuotationID)] = key;
            // Records come in key order, so the walk ends at the first key starting with FF and
            // leaves the ones after it alone.
            if (key.startsWith(QLatin1String("FF"), Qt::CaseInsensitive))
                break;
            ReadDataMemo();
            // Each task keeps its own description.
            tasks::WriteTaskDescription(WPRCloneRecordset, WPRObject,
                                        WPRCloneRecordset("WPRThirdLines").Value().toString());
        }
    });
    // Also puts the selected key back to the tree's current task after the loop has changed it.
    ReadInformation(0);
}

} // namespace estimatewindow

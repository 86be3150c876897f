// Articles dragged from another article window and dropped on the sheet of a
// virtual base's window: the source window writes the transfer file, which
// the virtual base takes in.
#include "articles/ListArtMatrix.h"
#include "articles/VirtualInsertion.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/WindowDrag.h"
#include "transfer/ArticleTransfer.h"
#include "transfer/TransferFile.h"
#include "transfer/VirtualTransfer.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>

namespace articles {

using startup::Text;

namespace {

// A slot below 0 or past the end of the list, or an entry that is not a ListArtMatrix, gives null,
// so callers have one pointer to test.
ListArtMatrix* ArticleWindowOfSlot(int slot)
{
    const auto& windows = startup::G().ArticleWindows;
    return slot >= 0 && std::size_t(slot) < windows.size() ? qobject_cast<ListArtMatrix*>(windows[std::size_t(slot)])
                                                           : nullptr;
}

} // namespace

// The article window a drag over the sheet comes from, when this virtual base may take its articles.
ListArtMatrix* ListArtMatrix::DroppingWindow(const QMimeData* data) const
{
    if (!base_.kind.virtualBase)
        return nullptr;
    const std::optional<startup::WindowDragSource> source = startup::ReadWindowDragData(data);
    if (!source || source->kind != startup::DragSourceKind::ArticleSheet || source->slot == MyID)
        return nullptr;
    return ArticleWindowOfSlot(source->slot);
}

// Takes drag events as well as the drop. The cast is unchecked, so the caller must pass only
// events derived from QDropEvent. False means the drag is not one this window takes.
bool ListArtMatrix::F1BookART_DropEvent(QEvent* event)
{
    auto* drop = static_cast<QDropEvent*>(event);
    ListArtMatrix* source = DroppingWindow(drop->mimeData());
    if (!source)
        return false;
    drop->acceptProposedAction();
    // Drag events before the drop need only the acceptance, without which Qt would not deliver the
    // drop.
    if (event->type() != QEvent::Drop)
        return true;
    EnableDisable(false);
    source->InsertArticlesInVirtual(MyID);
    EnableDisable(true);
    GiveFocusToSSSheet();
    return true;
}

// Runs on the source window, while the rights, keep mode and base that count are the target's. The
// articles go through the transfer file and are read back from it before anything is written to
// the target.
void ListArtMatrix::InsertArticlesInVirtual(int targetId)
{
    ListArtMatrix* target = ArticleWindowOfSlot(targetId);
    if (!target || target == this)
        return;
    target->raise();
    if (!target->CheckFullRights(false))
        return;
    const QString file = transfer::TransferFilePath();
    // With the old file gone, a transfer that writes nothing leaves no records to read, instead of
    // inserting the articles of an earlier one again.
    QFile::remove(file);
    // Modes 0 to 3 are the combinations of the two keep bits; from 4 on the drop is refused before
    // a transfer file is written.
    if (target->VirtualKeepMode() >= 4) {
        ui::MsgBox(Text(3140), ui::vbExclamation, Text(4201));
        return;
    }
    if (base_.kind.virtualBase) {
        if (VirtualKeepMode() != target->VirtualKeepMode()) {
            ui::MsgBox(Text(4282), ui::vbExclamation, Text(6158));
            return;
        }
        transfer::TransferVirtualBaseArticles(*this, transfer::InsertAfterLine, true, false);
    } else {
        transfer::TransferSelectedArticles(*this, transfer::InsertAfterLine, true, false);
    }
    const std::vector<transfer::TransferArticle> records =
        transfer::ReadTransferFile(file).value_or(std::vector<transfer::TransferArticle>());
    if (records.empty())
        return;
    const DroppedArticlesSource source{base_.kind.virtualBase, MyPathNum, startup::GetFileNamePart(ZeFullBaseName)};
    ArticleKeys last;
    dao::Error failure(0, QString());
    // InsertIntoVirtualBase reports failure by throwing, which ErrorNumberOf turns into a number.
    // The assignment is then skipped, so `last` stays blank and ShowArticle gets blank keys.
    if (dao::ErrorNumberOf(
            [&] {
                last = InsertIntoVirtualBase(target->Base(), target->VirtualKeepMode(), target->TreeFieldOfBase(),
                                             records, source, QDate::currentDate());
            },
            &failure) != 0)
        ui::MsgBox(Text(3289) + QStringLiteral("\r\r") + failure.Description(), ui::vbCritical, Text(2278));
    target->ShowArticle(last);
    DeselectAllBmks();
}

void ListArtMatrix::ShowArticle(const ArticleKeys& keys)
{
    DeselectAllBmks();
    // The filter is cleared both in the window and in the list before the rebuild, since it could
    // leave out the article to show.
    ThePattern.clear();
    list_.pattern.clear();
    list_.Build(keys, IsBlankKeys(keys));
    SetZeScroll();
    FillFivtyRows();
    ShowPatternInCombo();
    // The row is looked up only after the rebuild; a result below 1 becomes row 1.
    MoveCurrentRow(std::max(1, list_.FindRow(keys)));
    F1BookART_SelChange();
}

} // namespace articles

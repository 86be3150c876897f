/*
 * Windows are known by their index in parallel arrays held in Globals, and this code hands those
 * indexes out and takes them back. The lowest free slot is reused first, the arrays grow by one
 * when all are taken, and a release shrinks them only when it frees the last slot, so the other
 * windows keep their indexes. Releasing an estimate also unloads its window and chooses the next
 * current estimate, while releasing an article or group slot only clears the entry.
 */
#include "startup/WindowSlots.h"

#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <stdexcept>

namespace startup {

namespace {

// Closes a window (its close handler runs) and destroys it, with the MDI frame
// around it, once control is back in the event loop: the slot it held is given
// back, so it goes even when its handler refused to close.
void UnloadWindow(QWidget* window)
{
    QWidget* frame = window;
    if (auto* subWindow = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame = subWindow;
    // Closing may already delete the frame; the guard then turns null and nothing more is done.
    QPointer<QWidget> guard(frame);
    frame->close();
    if (guard) {
        guard->hide();
        guard->deleteLater();
    }
}

int AllocateListSlot(std::vector<QPointer<QWidget>>& windows, std::vector<bool>& inUse)
{
    int slot = 0;
    while (slot < int(inUse.size()) && inUse[std::size_t(slot)])
        ++slot;
    // The window and in-use arrays are resized together, since one index serves both.
    if (slot == int(inUse.size())) {
        windows.resize(inUse.size() + 1);
        inUse.resize(inUse.size() + 1);
    }
    inUse[std::size_t(slot)] = true;
    return slot;
}

void ReleaseListSlot(std::vector<QPointer<QWidget>>& windows, std::vector<bool>& inUse, int slot, int errorText)
{
    const int last = int(inUse.size()) - 1;
    if (slot < 0 || slot > last) {
        ui::MsgBox(Text(errorText), ui::vbCritical, QString());
        return;
    }
    windows[std::size_t(slot)] = nullptr;
    inUse[std::size_t(slot)] = false;
    // Slot 0 is kept, so the arrays never become empty here. Only one entry is dropped: with slots
    // 0 to 2 and slot 1 already free, releasing 2 leaves slots 0 and 1.
    if (slot > 0 && slot == last) {
        windows.resize(std::size_t(last));
        inUse.resize(std::size_t(last));
    }
}

} // namespace

void DimensionWindowSlots()
{
    Globals& g = G();
    g.Estimates = EstimateSlotArrays();
    g.ArticleWindows.assign(1, nullptr);
    g.ArticleWindowInUse.assign(1, false);
    g.GroupWindows.assign(1, nullptr);
    g.GroupWindowInUse.assign(1, false);
}

// Unlike the list slots, the slot is not marked in use here; until EstimateSlotInUse is set for
// it, another call returns the same slot.
int AllocateEstimateSlot()
{
    EstimateSlotArrays& e = G().Estimates;
    for (int slot = 0; slot < e.slotCount(); ++slot) {
        if (!e.EstimateSlotInUse[std::size_t(slot)])
            return slot;
    }
    const int slot = e.slotCount();
    e.resize(slot + 1);
    return slot;
}

void ReleaseEstimateSlot(int slot)
{
    Globals& g = G();
    EstimateSlotArrays& e = g.Estimates;
    if (slot < 0 || slot >= e.slotCount())
        throw std::out_of_range("ReleaseEstimateSlot: slot " + std::to_string(slot) + " is not dimensioned");
    const auto s = std::size_t(slot);

    // The MDI area is noted before the window is unloaded, because it is needed afterwards to
    // bring another estimate forward.
    QPointer<QMdiArea> area;
    if (QWidget* window = e.EstimateWindows[s]) {
        if (auto* subWindow = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            area = subWindow->mdiArea();
        UnloadWindow(window);
    }
    e.EstimateWindows[s] = nullptr;
    e.EstimateSlotInUse[s] = false;
    e.EstimateFileNames[s].clear();
    e.EstimateOriginalFileNames[s].clear();
    e.EstimateIsZipped[s] = false;
    g.EstimateBeingOpened = false;

    const int last = e.slotCount() - 1;
    if (slot > 0 && slot == last)
        e.resize(last);

    // The highest slot in use becomes current, whichever was current before: with 0, 1 and 2 open,
    // releasing 1 makes 2 current.
    for (int used = e.slotCount() - 1; used >= 0; --used) {
        if (e.EstimateSlotInUse[std::size_t(used)]) {
            g.CurrentQuotationID = used;
            // The estimate that becomes current is the one on screen.
            if (QWidget* window = e.EstimateWindows[std::size_t(used)]; window && area)
                if (auto* subWindow = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
                    area->setActiveSubWindow(subWindow);
            return;
        }
    }
    // No estimate open: the current slot stays, but never beyond the arrays.
    g.CurrentQuotationID = std::min(g.CurrentQuotationID, e.slotCount() - 1);
}

int AllocateArticleListSlot()
{
    return AllocateListSlot(G().ArticleWindows, G().ArticleWindowInUse);
}

int AllocateGroupListSlot()
{
    return AllocateListSlot(G().GroupWindows, G().GroupWindowInUse);
}

void ReleaseArticleListSlot(int slot)
{
    ReleaseListSlot(G().ArticleWindows, G().ArticleWindowInUse, slot, 3445);
}

void ReleaseGroupListSlot(int slot)
{
    ReleaseListSlot(G().GroupWindows, G().GroupWindowInUse, slot, 3446);
}

// The given slot is not itself tested, so the answer is also true when no estimate is open.
bool IsOnlyOpenEstimate(int slot)
{
    const EstimateSlotArrays& e = G().Estimates;
    for (int other = 0; other < e.slotCount(); ++other) {
        if (other != slot && e.EstimateSlotInUse[std::size_t(other)])
            return false;
    }
    return true;
}

QString GetEstimateFileName(int slot)
{
    const Globals& g = G();
    const EstimateSlotArrays& e = g.Estimates;
    if (slot < 0 || slot >= e.slotCount())
        return {};
    const auto s = std::size_t(slot);
    QString name = e.EstimateFileNames[s];
    // The original name replaces the file name only when the slot has a file name at all.
    if (!name.isEmpty() && !e.EstimateOriginalFileNames[s].isEmpty())
        name = e.EstimateOriginalFileNames[s];

    // For the current estimate the call also refreshes the window's sharing user from the name
    // found, provided the window agrees that it holds this slot.
    if (slot == g.CurrentQuotationID) {
        auto* window = dynamic_cast<EstimateWindowBase*>(e.EstimateWindows[s].data());
        if (window && window->QuotationID == slot)
            window->TheGlobalSharingUSER = SharingUserFromFileName(name);
    }
    return name;
}

QString SharingUserFromFileName(const QString& fileName)
{
    const qsizetype open = fileName.indexOf(QLatin1Char('{'));
    if (open < 0)
        return {};
    // The search starts two places after the opening brace, so at least one character lies between
    // the braces. For "Plan{ab}" the braces are at 4 and 7, and the two characters from 5 give
    // "AB".
    const qsizetype close = fileName.indexOf(QLatin1Char('}'), open + 2);
    if (close < 0)
        return {};
    return fileName.mid(open + 1, close - open - 1).toUpper().trimmed();
}

// An empty caption makes the whole object idle, destructor included. The panel_ initializer reads
// shown_, so shown_ must be initialised first.
CoverPanelCaption::CoverPanelCaption(EstimateWindowBase& window, const QString& caption)
    : shown_(!caption.isEmpty()), panel_(shown_ ? qobject_cast<QLabel*>(window.SSPanel5()) : nullptr)
{
    if (!shown_)
        return;
    if (panel_) {
        kept_ = panel_->text();
        panel_->setText(caption);
    }
    // Pending events are handled now so that the caption can be painted before the caller's work
    // occupies the thread.
    QCoreApplication::processEvents();
}

CoverPanelCaption::~CoverPanelCaption()
{
    if (!shown_)
        return;
    if (panel_)
        panel_->setText(kept_);
    QCoreApplication::processEvents();
}

} // namespace startup

/*
 * Checks the registries that give slots to estimate, article list and group list windows. A slot
 * is a shared index into parallel arrays in G(): allocating returns a free one or grows the
 * arrays, and releasing the last one shrinks them by one, down to a single slot that stays. For
 * estimates the allocation does not mark the slot, so OpenEstimate() here fills in name, use flag
 * and current slot; the two database registries mark it themselves. Further tests cover the
 * closing of windows, the file name of a slot and the sharing user read from braces in it.
 */
#include "TestSupport.h"

#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <set>
#include <stdexcept>

using namespace startup;

namespace {

// An estimate window as the registry sees it; it may refuse to close.
class FakeEstimateWindow : public QWidget, public EstimateWindowBase {
public:
    bool refuseClose = false;
    int closeRequests = 0;

protected:
    // An ignored event makes close() fail and leaves the window open, which is how the refusal is
    // played.
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        if (refuseClose)
            event->ignore();
    }
};

// The bounds every array of the estimate registry has; fails when they differ.
int EstimateSlotCount()
{
    // Equal sizes collapse to one set entry. If they differ, the expectation fails and the
    // smallest size is returned.
    std::set<std::size_t> sizes;
    G().Estimates.forEachArray([&](auto& array) { sizes.insert(array.size()); });
    EXPECT_EQ(sizes.size(), 1u) << "the per-estimate arrays have different bounds";
    return int(*sizes.begin());
}

// Takes a slot and opens an estimate in it as the opener does.
int OpenEstimate(const QString& file)
{
    // AllocateEstimateSlot() leaves the slot free: until the use flag is set below, a second
    // allocation would return the same slot.
    const int slot = AllocateEstimateSlot();
    G().CurrentQuotationID = slot;
    G().Estimates.EstimateFileNames[std::size_t(slot)] = file;
    G().Estimates.EstimateSlotInUse[std::size_t(slot)] = true;
    return slot;
}

void RunDeferredDeletes()
{
    // No event loop runs in these tests, so deletions asked for with deleteLater() have to be
    // carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(WindowSlots, RegistriesStartWithOneFreeSlot)
{
    AllocateArticleListSlot();
    OpenEstimate(QStringLiteral("/jobs/a.dev"));
    DimensionWindowSlots();
    EXPECT_EQ(EstimateSlotCount(), 1);
    EXPECT_FALSE(G().Estimates.EstimateSlotInUse[0]);
    EXPECT_EQ(G().ArticleWindowInUse, std::vector<bool>{false});
    EXPECT_EQ(G().GroupWindowInUse, std::vector<bool>{false});
    EXPECT_EQ(AllocateEstimateSlot(), 0);
    EXPECT_EQ(EstimateSlotCount(), 1) << "allocating a free slot changes nothing";
}

TEST(WindowSlots, EstimateSlotsGrowAndShrinkAsEstimatesOpenAndClose)
{
    // A second estimate while the first is open takes slot 1; closing it shrinks back.
    EXPECT_EQ(OpenEstimate(QStringLiteral("/jobs/a.dev")), 0);
    EXPECT_EQ(OpenEstimate(QStringLiteral("/jobs/b.dev")), 1);
    EXPECT_EQ(EstimateSlotCount(), 2);
    // Slot 1 is the last, so its entries are cut off and the current slot moves to the estimate
    // still open.
    ReleaseEstimateSlot(1);
    EXPECT_EQ(EstimateSlotCount(), 1);
    EXPECT_EQ(G().CurrentQuotationID, 0);

    // Closing slot 0 while slot 1 is open keeps slot 0 dimensioned and free; it is reused.
    EXPECT_EQ(OpenEstimate(QStringLiteral("/jobs/b.dev")), 1);
    ReleaseEstimateSlot(0);
    EXPECT_EQ(EstimateSlotCount(), 2);
    EXPECT_FALSE(G().Estimates.EstimateSlotInUse[0]);
    EXPECT_EQ(G().CurrentQuotationID, 1);
    EXPECT_EQ(OpenEstimate(QStringLiteral("/jobs/c.dev")), 0);

    // Slots 0..2 with 1 free: closing 2 shrinks by exactly one slot, slot 1 stays free.
    EXPECT_EQ(OpenEstimate(QStringLiteral("/jobs/d.dev")), 2);
    ReleaseEstimateSlot(1);
    EXPECT_EQ(EstimateSlotCount(), 3);
    ReleaseEstimateSlot(2);
    // Slots 1 and 2 are both free now, but the release cuts off just one; the current slot goes to
    // 0, the open estimate, and not to the free slot 1.
    EXPECT_EQ(EstimateSlotCount(), 2);
    EXPECT_FALSE(G().Estimates.EstimateSlotInUse[1]);
    EXPECT_EQ(G().CurrentQuotationID, 0);
    EXPECT_EQ(AllocateEstimateSlot(), 1);
}

TEST(WindowSlots, ReleasingTheLastOpenEstimate)
{
    // The only open estimate in slot 0: one free slot 0, the current slot unchanged.
    OpenEstimate(QStringLiteral("/jobs/a.dev"));
    ReleaseEstimateSlot(0);
    EXPECT_EQ(EstimateSlotCount(), 1);
    EXPECT_FALSE(G().Estimates.EstimateSlotInUse[0]);
    EXPECT_EQ(G().CurrentQuotationID, 0);

    // Open in 0 and 1, close 0 then 1: the current slot 1 no longer exists and
    // falls back to the highest dimensioned slot instead of pointing past the arrays.
    OpenEstimate(QStringLiteral("/jobs/a.dev"));
    OpenEstimate(QStringLiteral("/jobs/b.dev"));
    ReleaseEstimateSlot(0);
    ReleaseEstimateSlot(1);
    EXPECT_EQ(EstimateSlotCount(), 1);
    EXPECT_EQ(G().CurrentQuotationID, 0);
}

TEST(WindowSlots, GrowingKeepsEntriesAndReleasingClearsOnlyItsOwn)
{
    EstimateSlotArrays& e = G().Estimates;
    OpenEstimate(QStringLiteral("/cache/a.dev"));
    e.EstimateOriginalFileNames[0] = QStringLiteral("/jobs/a.dvz");
    e.EstimateIsZipped[0] = true;
    e.SupplyKindCoeffs[0][99] = 1.25;
    e.MinuteTaskKeys[0] = QStringLiteral("0101000000000000");
    e.ColumnDefs[0][195].ShownFieldName = QStringLiteral("Last");

    const int second = OpenEstimate(QStringLiteral("/jobs/b.dev"));
    EXPECT_EQ(e.SupplyKindCoeffs[0][99], 1.25);
    EXPECT_EQ(e.MinuteTaskKeys[0].text(), QStringLiteral("0101000000000000"));
    EXPECT_EQ(e.ColumnDefs[0][195].ShownFieldName, QStringLiteral("Last"));
    // The new slot's entries: empty, 0, False, keys of blanks at their width.
    EXPECT_EQ(e.SupplyKindCoeffs[1][99], 0.0);
    EXPECT_EQ(e.KindColumnWidths[1][3][9], 0);
    EXPECT_FALSE(e.EstimateIsZipped[1]);
    // Fixed-width keys start as blanks rather than empty: 16 characters, and 18 for the variant
    // with a quote at both ends.
    EXPECT_EQ(e.MinuteTaskKeys[1].text(), QString(16, QLatin1Char(' ')));
    EXPECT_EQ(e.MinuteTaskKeysQuoted[1].text(), QString(18, QLatin1Char(' ')));
    EXPECT_EQ(e.CurrencyCodes[1][0].text(), QStringLiteral("   "));
    EXPECT_EQ(e.ColumnDefs[1][0], ColumnDefinition());

    // Slot 0 is made current again so that its release has to move the current slot to the second
    // estimate.
    G().CurrentQuotationID = 0;
    G().EstimateBeingOpened = true;
    ReleaseEstimateSlot(0);
    // Release clears the names, the zip flag and the opening flag, but not the coefficients. Code
    // that reuses a slot must therefore set such values itself.
    EXPECT_TRUE(e.EstimateFileNames[0].isEmpty());
    EXPECT_TRUE(e.EstimateOriginalFileNames[0].isEmpty());
    EXPECT_FALSE(e.EstimateIsZipped[0]);
    EXPECT_FALSE(G().EstimateBeingOpened);
    EXPECT_EQ(e.SupplyKindCoeffs[0][99], 1.25) << "other entries keep their last value";
    EXPECT_EQ(G().CurrentQuotationID, second);
}

TEST(WindowSlots, ReleaseUnloadsTheWindow)
{
    QMdiArea area;
    auto* inFrame = new FakeEstimateWindow;
    // One window sits in an MDI frame, the other has no parent. The QPointers turn null when their
    // objects are deleted, so they can be tested afterwards.
    QPointer<QMdiSubWindow> frame = area.addSubWindow(inFrame);
    QPointer<FakeEstimateWindow> first(inFrame);
    QPointer<FakeEstimateWindow> refusing(new FakeEstimateWindow);
    refusing->refuseClose = true;

    const int a = OpenEstimate(QStringLiteral("/jobs/a.dev"));
    const int b = OpenEstimate(QStringLiteral("/jobs/b.dev"));
    G().Estimates.EstimateWindows[std::size_t(a)] = first.data();
    G().Estimates.EstimateWindows[std::size_t(b)] = refusing.data();

    ReleaseEstimateSlot(a);
    ReleaseEstimateSlot(b);
    EXPECT_EQ(G().Estimates.EstimateWindows[0], nullptr);
    // Release closes and schedules deletion instead of deleting at once, so code still running in
    // the window keeps a live object until it returns.
    ASSERT_TRUE(first && refusing) << "windows go once control is back in the event loop";
    EXPECT_EQ(first->closeRequests, 1);
    EXPECT_EQ(refusing->closeRequests, 1);
    EXPECT_FALSE(refusing->isVisible());
    RunDeferredDeletes();
    EXPECT_FALSE(first);
    EXPECT_FALSE(frame) << "the MDI frame goes with its window";
    EXPECT_FALSE(refusing) << "a window whose slot was given back goes even when it refused to close";
}

TEST(WindowSlots, ReleasingAnUndimensionedEstimateSlotReachesTheCaller)
{
    // Unlike the database registries, which report a slot past the end in a message box, this one
    // throws, and the arrays stay as they were.
    EXPECT_THROW(ReleaseEstimateSlot(1), std::out_of_range);
    EXPECT_THROW(ReleaseEstimateSlot(-1), std::out_of_range);
    EXPECT_EQ(EstimateSlotCount(), 1);
}

TEST(WindowSlots, DatabaseWindowSlots)
{
    // Bundles one registry's functions and arrays so that the same steps run on both. The vectors
    // are references: the checks see the global state as the functions change it.
    struct Registry {
        int (*allocate)();
        void (*release)(int);
        std::vector<QPointer<QWidget>>& windows;
        std::vector<bool>& inUse;
        QString errorText;
    };
    for (const Registry& r :
         {Registry{AllocateArticleListSlot, ReleaseArticleListSlot, G().ArticleWindows, G().ArticleWindowInUse,
                   Text(3445)},
          Registry{AllocateGroupListSlot, ReleaseGroupListSlot, G().GroupWindows, G().GroupWindowInUse, Text(3446)}}) {
        SCOPED_TRACE(qPrintable(r.errorText));
        QWidget window;
        EXPECT_EQ(r.allocate(), 0);
        r.windows[0] = &window;
        EXPECT_EQ(r.allocate(), 1);
        EXPECT_EQ(r.allocate(), 2);
        EXPECT_EQ(r.inUse, (std::vector<bool>{true, true, true}));

        r.release(1); // not the last: stays dimensioned and free, then reused
        EXPECT_EQ(r.inUse, (std::vector<bool>{true, false, true}));
        EXPECT_EQ(r.allocate(), 1);
        r.release(2);
        EXPECT_EQ(r.inUse, (std::vector<bool>{true, true}));
        EXPECT_EQ(r.windows.size(), r.inUse.size());

        r.release(0); // slot 0 is never removed, and the window is the caller's to unload
        r.release(1);
        EXPECT_EQ(r.inUse, std::vector<bool>{false});
        // The local window is still alive here, so the null entry was written by the release and
        // is not the QPointer clearing itself.
        EXPECT_EQ(r.windows, std::vector<QPointer<QWidget>>(1));

        testsupport::Ui().expectBox(r.errorText);
        // Past the one slot left: an error box appears and the registry keeps its size.
        r.release(5);
        ASSERT_FALSE(testsupport::Ui().shownBoxes().isEmpty());
        EXPECT_EQ(testsupport::Ui().shownBoxes().back().icon(), ui::vbCritical);
        EXPECT_TRUE(testsupport::Ui().shownBoxes().back().title.isEmpty());
        EXPECT_EQ(r.inUse.size(), 1u);
    }
}

TEST(WindowSlots, IsOnlyOpenEstimate)
{
    // The question is whether an estimate is open in another slot, so the asked slot itself may be
    // free.
    EXPECT_TRUE(IsOnlyOpenEstimate(0)) << "nothing open";
    OpenEstimate(QStringLiteral("/jobs/a.dev"));
    EXPECT_TRUE(IsOnlyOpenEstimate(0));
    EXPECT_FALSE(IsOnlyOpenEstimate(1));
    OpenEstimate(QStringLiteral("/jobs/b.dev"));
    EXPECT_FALSE(IsOnlyOpenEstimate(0));
    ReleaseEstimateSlot(0);
    EXPECT_TRUE(IsOnlyOpenEstimate(1));
}

TEST(WindowSlots, FileNameKeepsTheRealPath)
{
    EstimateSlotArrays& e = G().Estimates;
    const int slot = OpenEstimate(QStringLiteral("/JOBS/HALL {martin }.DVZ"));
    FakeEstimateWindow window;
    window.QuotationID = qint16(slot);
    e.EstimateWindows[std::size_t(slot)] = &window;

    // The name comes back as stored, blank and capitals included. As a side effect the current
    // window receives the sharing user, trimmed and in capitals.
    EXPECT_EQ(GetEstimateFileName(slot), QStringLiteral("/JOBS/HALL {martin }.DVZ"));
    EXPECT_EQ(window.TheGlobalSharingUSER, QStringLiteral("MARTIN"));

    // Worked on as a copy: the file the user opened is the one named.
    e.EstimateFileNames[std::size_t(slot)] = QStringLiteral("/cache/CacheTRV/Hall.dev");
    e.EstimateOriginalFileNames[std::size_t(slot)] = QStringLiteral("/Jobs/Hall.DVZ");
    EXPECT_EQ(GetEstimateFileName(slot), QStringLiteral("/Jobs/Hall.DVZ"));
    EXPECT_TRUE(window.TheGlobalSharingUSER.isEmpty());

    // A name asked for another slot leaves the current window's sharing user alone.
    const int other = OpenEstimate(QStringLiteral("/jobs/x {PAUL}.dev"));
    // OpenEstimate() made the other slot current; it is set back so that the request concerns a
    // slot that is not current.
    G().CurrentQuotationID = slot;
    window.TheGlobalSharingUSER = QStringLiteral("KEPT");
    EXPECT_EQ(GetEstimateFileName(other), QStringLiteral("/jobs/x {PAUL}.dev"));
    EXPECT_EQ(window.TheGlobalSharingUSER, QStringLiteral("KEPT"));

    // A window not yet given its slot is not touched; a free slot has no name.
    window.QuotationID = -1;
    e.EstimateFileNames[std::size_t(slot)] = QStringLiteral("/jobs/{ann}.dev");
    e.EstimateOriginalFileNames[std::size_t(slot)].clear();
    // The result does not matter here: the name would yield ANN, and the window's -1 must prevent
    // that from being stored.
    GetEstimateFileName(slot);
    EXPECT_EQ(window.TheGlobalSharingUSER, QStringLiteral("KEPT"));
    ReleaseEstimateSlot(other);
    EXPECT_TRUE(GetEstimateFileName(other).isEmpty());
    EXPECT_TRUE(GetEstimateFileName(7).isEmpty());
}

TEST(WindowSlots, SharingUserFromFileName)
{
    // The closing brace is looked for after the opening one: in "hall }x{ y}" the first } is
    // passed over and " y" becomes Y. A missing closing brace or blank content gives no user.
    const struct {
        const char* name;
        const char* user;
    } cases[] = {
        {"/jobs/hall {martin }.dvz", "MARTIN"},
        {"/jobs/hall {a}.dev", "A"},
        {"/jobs/hall {}.dev", ""},
        {"/jobs/hall { }.dev", ""},
        {"/jobs/hall.dev", ""},
        {"/jobs/hall {martin.dev", ""},
        {"/jobs/hall }x{ y}.dev", "Y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SharingUserFromFileName(QString::fromUtf8(c.name)), QString::fromUtf8(c.user)) << c.name;
}

TEST(WindowSlots, FixedTextAlwaysHoldsItsWidth)
{
    FixedText<16> key;
    EXPECT_EQ(key.text(), QString(16, QLatin1Char(' ')));
    key = QStringLiteral("01");
    EXPECT_EQ(key.text(), QStringLiteral("01              "));
    // These are 18 characters, so the final FF is cut off.
    key = QStringLiteral("0102030405060708FF");
    EXPECT_EQ(key.text(), QStringLiteral("0102030405060708"));
    FixedText<18> quoted(QStringLiteral("\"0100000000000000\""));
    EXPECT_EQ(quoted.text().size(), 18);
}

#include "startup/ViewState.h"

#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace startup;

namespace {

// An estimate window with a tree and three workbooks.
class TestEstimateWindow : public QWidget, public EstimateWindowBase {
public:
    TestEstimateWindow()
    {
        // The controls belong to the window, so Qt deletes them with it, and a disabled window
        // makes them report disabled as well.
        tree = new QTreeWidget(this);
        for (auto& book : books)
            book = new sheet::SheetView(this);
    }
    QWidget* Catalog() const override { return tree; }
    sheet::SheetView* F1Book1(int index) const override { return books[std::size_t(index)]; }
    void EGiveFocusToGrid() override { ++environmentFocus; }

    QTreeWidget* tree;
    std::array<sheet::SheetView*, 3> books{};
    int environmentFocus = 0;
};

class ViewState : public ::testing::Test {
protected:
    // Enters a window at the slot, growing the registry if needed, and makes that slot current;
    // the window opened last is therefore the one the tested calls work on.
    TestEstimateWindow& Open(int slot, const QString& letter = QStringLiteral("A"))
    {
        auto& e = G().Estimates;
        if (e.slotCount() <= slot)
            e.resize(slot + 1);
        windows_.push_back(std::make_unique<TestEstimateWindow>());
        TestEstimateWindow& w = *windows_.back();
        w.QuotationID = qint16(slot);
        w.TheWhereAmIString = letter;
        e.EstimateWindows[std::size_t(slot)] = &w;
        e.EstimateSlotInUse[std::size_t(slot)] = true;
        G().CurrentQuotationID = slot;
        return w;
    }

    // Owns the windows the registry points to. Held by pointer because Open() returns references
    // that must survive growth of the vector.
    std::vector<std::unique_ptr<TestEstimateWindow>> windows_;
};

bool AllEnabled(const TestEstimateWindow& w)
{
    return w.tree->isEnabled() && w.books[0]->isEnabled() && w.books[1]->isEnabled() && w.books[2]->isEnabled();
}

// A child of a disabled window reports disabled whatever its own state, so this says something
// about the controls themselves once the window is enabled.
bool NoneEnabled(const TestEstimateWindow& w)
{
    return !w.tree->isEnabled() && !w.books[0]->isEnabled() && !w.books[1]->isEnabled() && !w.books[2]->isEnabled();
}

} // namespace

TEST_F(ViewState, LetterIsXWithoutEstimateAndTheWindowsOtherwise)
{
    EXPECT_EQ(GetWhereAmIString(), "X");
    Open(0, QStringLiteral("M"));
    EXPECT_EQ(GetWhereAmIString(), "M");
}

TEST_F(ViewState, WindowWithoutLetterIsWaitedForThenReadsA)
{
    // The wait has to take real time here, as its length is measured.
    testsupport::Ui().setRealWaits(true);
    TestEstimateWindow& w = Open(0, QString());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(GetWhereAmIString(), "A");
    EXPECT_GE(clock.elapsed(), 1500);

    // a letter set by a pending event is seen after the first wait
    QMetaObject::invokeMethod(&w, [&w] { w.TheWhereAmIString = QStringLiteral("T"); }, Qt::QueuedConnection);
    // The queued change runs when the wait handles events. That the call waits again also shows
    // that the "A" returned before was not stored in the window.
    EXPECT_EQ(GetWhereAmIString(), "T");
}

TEST_F(ViewState, ViewLocksReadCharacters52To56OfA67CharacterString)
{
    TestEstimateWindow& w = Open(0);
    struct Case {
        QString locks;
        QString letter;
        bool allowed;
        qsizetype storedLength;
    };
    const QString noLock(60, QLatin1Char('-'));
    const QString lockT = QString(51, QLatin1Char('-')) + QStringLiteral("X");
    const QString lockE = QString(55, QLatin1Char('-')) + QStringLiteral("X") + QString(24, QLatin1Char('-'));
    // Positions count from 1: lockT is 51 dashes and an X, so character 52 locks T; lockE has its
    // X at 56, which locks E. Even the all-X string lets H through.
    const Case cases[] = {
        {noLock, QStringLiteral("T"), true, 67},  // short string padded with blanks
        {lockT, QStringLiteral("T"), false, 67},  // character 52 locks the tree
        {lockT, QStringLiteral("B"), true, 67},
        {lockE, QStringLiteral("E"), false, 67},  // 80 characters cut to 67, 56 still read
        {lockE, QStringLiteral("A"), true, 67},   // the task view is never locked
        {QString(67, QLatin1Char('X')), QStringLiteral("H"), true, 67},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locks.size());
        SCOPED_TRACE(c.letter.toStdString());
        w.SharedLockEnvironString = c.locks;
        if (!c.allowed)
            testsupport::Ui().expectBox(Text(8261), ui::vbOK);
        EXPECT_EQ(IsViewAccessAllowed(c.letter), c.allowed);
        // The check also rewrites the window's string to 67 characters: lockT with its 52 gets 15
        // blanks, lockE loses its last 13.
        EXPECT_EQ(w.SharedLockEnvironString.size(), c.storedLength);
        EXPECT_TRUE(w.SharedLockEnvironString.startsWith(c.locks.left(67)));
    }
}

TEST_F(ViewState, BusyStateEnablesOnlyTheActiveEstimatesControls)
{
    std::vector<bool> toolbarStates;
    G().EnableToolbars = [&](bool on) { toolbarStates.push_back(on); };
    // Slot 1 is opened last, so the current estimate is neither the first nor the highest slot.
    TestEstimateWindow& first = Open(0);
    TestEstimateWindow& third = Open(2);
    TestEstimateWindow& second = Open(1);

    EnableEstimateWindows(false);
    EXPECT_TRUE(G().WindowsDisabled);
    EXPECT_FALSE(G().MenusReady);
    for (auto* w : {&first, &second, &third}) {
        EXPECT_FALSE(w->isEnabled());
        EXPECT_TRUE(NoneEnabled(*w));
    }

    EnableEstimateWindows(true);
    EXPECT_FALSE(G().WindowsDisabled);
    EXPECT_TRUE(G().MenusReady);
    EXPECT_EQ(G().CurrentQuotationID, 1);
    for (auto* w : {&first, &second, &third})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(AllEnabled(second));
    // The windows are enabled again, but the controls of those not current keep their own disabled
    // state.
    EXPECT_TRUE(NoneEnabled(first));
    EXPECT_TRUE(NoneEnabled(third));
    EXPECT_EQ(toolbarStates, (std::vector<bool>{false, true}));
}

TEST_F(ViewState, EndingTheBusyStateDuringAnOperationChangesNothing)
{
    int toolbarCalls = 0;
    G().EnableToolbars = [&](bool) { ++toolbarCalls; };
    TestEstimateWindow& w = Open(0);
    EnableEstimateWindows(false);
    // Either flag alone refuses the end of the busy state; the counted toolbar call is the one
    // made when it began.
    for (bool* flag : {&G().OperationRunning, &G().FileCommandRunning}) {
        *flag = true;
        EnableEstimateWindows(true);
        EXPECT_TRUE(G().WindowsDisabled);
        EXPECT_FALSE(G().MenusReady);
        EXPECT_TRUE(NoneEnabled(w));
        *flag = false;
    }
    EXPECT_EQ(toolbarCalls, 1);
}

TEST_F(ViewState, BusyStateEndsHighlighterModeAndEnablesTheFrame)
{
    QWidget frame;
    frame.setEnabled(false);
    G().MainWindow = &frame;
    TestEstimateWindow& w = Open(0);
    int restored = 0;
    G().HighlighterActive = 3;
    // A one-time hook: ending the busy state runs it for the current window's first workbook, then
    // empties it.
    G().RestoreHighlighterSettings = [&](sheet::SheetView& book) {
        EXPECT_EQ(&book, w.books[0]);
        ++restored;
    };
    EnableEstimateWindows(true);
    EXPECT_EQ(G().HighlighterActive, 0);
    EXPECT_EQ(restored, 1);
    EXPECT_FALSE(G().RestoreHighlighterSettings);
    EXPECT_EQ(w.books[0]->MousePointer(), sheet::SheetView::CustomPointer);
    EXPECT_TRUE(frame.isEnabled());
}

TEST_F(ViewState, GlobalPriceFlagSetsItsCompanionsAndTheWorkbookCell)
{
    TestEstimateWindow& w = Open(0);
    SetGlobalPVIsWrong(true);
    EXPECT_TRUE(w.GlobalPVIsWrong && w.RedispatchPV && w.NeedEnvirRefresh);
    // Row 1, column 13 is cell M1, where the flag is kept as -1 for true and 0 for false.
    EXPECT_EQ(w.books[0]->workbook().sheet(1).number(1, 13), -1);

    w.CannotCallRGenWithoutChecking = true;
    SetGlobalPVIsWrong(false);
    EXPECT_FALSE(w.GlobalPVIsWrong || w.NeedEnvirRefresh || w.CannotCallRGenWithoutChecking);
    EXPECT_TRUE(w.RedispatchPV); // left for the next dispatch
    EXPECT_EQ(w.books[0]->workbook().sheet(1).number(1, 13), 0);
}

TEST_F(ViewState, GlobalPriceFlagRecalculatesTheTaskRowsOnlyWhenItsCellChanges)
{
    TestEstimateWindow& w = Open(0);
    sheet::Workbook& book = w.books[0]->workbook();
    sheet::Sheet& tasks = book.sheet(1);
    tasks.setNumber(1, 13, 0);
    // Column 39 is AM and column 8 is H: while M1 is 0, H4 shows AM4, that is 40; with M1 at -1 it
    // becomes an error.
    for (int row = 3; row <= 5; ++row) {
        tasks.setNumber(row, 39, row * 10);
        tasks.setFormula(row, 8, QStringLiteral("IF($M$1=0,AM%1,NA())").arg(row));
    }
    const quint64 evaluations = book.evaluationCount();
    SetGlobalPVIsWrong(false);
    EXPECT_EQ(book.evaluationCount(), evaluations); // M1 already 0: no row calculated again
    EXPECT_EQ(tasks.number(4, 8), 40);

    SetGlobalPVIsWrong(true);
    // At least one evaluation for each of the three rows that depend on M1.
    EXPECT_GE(book.evaluationCount(), evaluations + 3);
    EXPECT_TRUE(tasks.value(4, 8).isError());
    SetGlobalPVIsWrong(false);
    EXPECT_EQ(tasks.number(4, 8), 40);

    // A formula giving the same number is still replaced by the mark.
    tasks.setFormula(1, 13, QStringLiteral("1-1"));
    SetGlobalPVIsWrong(false);
    EXPECT_FALSE(tasks.hasFormula(1, 13));
    EXPECT_EQ(tasks.value(1, 13), sheet::Value::number(0));
}

TEST_F(ViewState, ManagementDecisionsFollowTheEstimatesOwnSettings)
{
    Globals& g = G();
    g.UseManagementDatabase = true;
    // The path is stored with blanks around it, which the getter strips.
    g.ManagementDatabaseFile = QStringLiteral(" /base/gestion.mdb ");
    g.RecordToManagementOnSave = true;
    g.DefaultManagementRecordMode = 3; // out of range reads 0
    EXPECT_TRUE(IsManagementEnabled());
    EXPECT_EQ(GetManagementDatabasePath(), "/base/gestion.mdb");
    EXPECT_TRUE(IsAutoRecordToManagement());
    EXPECT_EQ(GetRecordToManagementMode(), 0);

    TestEstimateWindow& w = Open(0);
    w.TheEstimateManageDatabase = QStringLiteral("/own/gestion.mdb");
    w.ManagementRecordMode = 2;
    struct Case {
        qint16 word;
        bool enabled;
        QString path;
        bool autoRecord;
        int mode;
    };
    // Bit 1 selects the estimate's own settings, 2 turns management on and 4 records on save. The
    // window's mode of 2 is returned when all three are set; in the other rows it reads 0.
    const Case cases[] = {
        {0, true, "/base/gestion.mdb", true, 0},            // program-wide settings
        {1, false, "/own/gestion.mdb", false, 0},           // own settings, management off
        {1 | 2, true, "/own/gestion.mdb", false, 0},        // used, not recorded on save
        {1 | 2 | 4, true, "/own/gestion.mdb", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        w.GestionEnvirWord = c.word;
        EXPECT_EQ(IsManagementEnabled(), c.enabled);
        EXPECT_EQ(GetManagementDatabasePath(), c.path);
        EXPECT_EQ(IsAutoRecordToManagement(), c.autoRecord);
        EXPECT_EQ(GetRecordToManagementMode(), c.mode);
    }
    w.ManagementRecordMode = -1;
    EXPECT_EQ(GetRecordToManagementMode(), 0);
    // The word still holds 7 from the last case, yet with management disabled the program-wide
    // path is returned.
    g.ManagementDisabled = true;
    EXPECT_EQ(GetManagementDatabasePath(), "/base/gestion.mdb");
}

TEST_F(ViewState, EnvironmentSheetIsShownOnlyInTheEnvironmentView)
{
    TestEstimateWindow& w = Open(0, QStringLiteral("A"));
    // Starts busy so that WindowsDisabled reveals whether ShowEnvironSheet() ended that state.
    EnableEstimateWindows(false);
    ShowEnvironSheet();
    EXPECT_TRUE(G().WindowsDisabled);
    EXPECT_EQ(w.environmentFocus, 0);

    w.TheWhereAmIString = QStringLiteral("E");
    ShowEnvironSheet();
    EXPECT_FALSE(G().WindowsDisabled);
    EXPECT_EQ(w.environmentFocus, 1);
}

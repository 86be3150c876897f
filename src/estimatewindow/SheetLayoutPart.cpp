// The estimate window's estimate workbook: rebuild, roll-up formulas, row fonts and captions.
#include "estimatewindow/SheetLayoutPart.h"

#include "database/Globals.h"
#include "estimate/bordereau/LinkTools.h"
#include "estimate/bordereau/PricingWindow.h"
#include "estimate/bordereau/TaskSheetRow.h"
#include "estimate/bordereau/TypedValues.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimate/minute/MinuteBuffer.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/sheet/LevelFonts.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTable.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateClose.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/SaveAs.h"
#include "estimatefile/TrailingRows.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatewindow/WindowFrame.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowServices.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

// The four timers are bound as references, so their pointers in `controls` must be set, whereas
// the estimate view may be null. The session is kept by reference too and has to outlive this
// part.
SheetLayoutPart::SheetLayoutPart(EstimateSession& session, QWidget* frame,
                                 const SheetLayoutControls& controls)
    : session_(session), frame_(frame), views_(controls.views), catalog_(controls.catalog),
      tabStrip_(controls.tabStrip), label2_(controls.label2), label3_(controls.label3), panel5_(controls.panel5),
      timer8_(*controls.timer8), asianTimer_(*controls.asianTimer), TimerLink(*controls.timerLink),
      TimerGroupStructure(*controls.timerGroupStructure), templatePath_(G().ProgramFolder + tasks::TemplateFileName)
{
    constexpr int RefitDelayMs = 250;
    Timer5.setSingleShot(true);
    Timer5.setInterval(RefitDelayMs);
    // With `frame_` as context object, Qt drops the connection when the frame is destroyed. The
    // lambda uses `this`, so the part must exist for as long as the frame can receive the signal.
    QObject::connect(&Timer5, &QTimer::timeout, frame_, [this] { Timer5_Timer(); });
    if (views_[0])
        QObject::connect(views_[0], &sheet::SheetView::MouseUp, frame_,
                         [this](int, int, int x, int y) { EstimateSheet_MouseUp(x, y); });
}

startup::EstimateWindowBase& SheetLayoutPart::Window() const
{
    return *session_.Window;
}

// Precondition: a WindowFrame can be found through the session's window, since the result is
// dereferenced directly. Prices() and Environ() rely on the same for their own parts.
WindowFrame& SheetLayoutPart::Frame() const
{
    return *session_.Window->Find<WindowFrame>();
}

sheet::Workbook& SheetLayoutPart::EstimateBook() const
{
    return *session_.Workbooks[0];
}

sheet::Workbook& SheetLayoutPart::EnvironWorkbook() const
{
    return *session_.Workbooks[1];
}

sheet::Workbook& SheetLayoutPart::MinuteBook() const
{
    return *session_.Workbooks[2];
}

bordereau::PricingWindow& SheetLayoutPart::Prices() const
{
    return *Window().Find<bordereau::PricingWindow>();
}

environment::EnvironmentWindow& SheetLayoutPart::Environ() const
{
    return *Window().Find<environment::EnvironmentWindow>();
}

// ---------------------------------------------------------------- sheet

tasks::RebuildSettings SheetLayoutPart::Settings() const
{
    // Gathered anew on each call, so a changed option or level style counts from the next rebuild.
    // The grand total's alignment comes from the level styles, not from the options.
    tasks::RebuildSettings s;
    s.FreeBottomLines = session_.Options.FreeBottomLines;
    s.GenHeaderColor = session_.Options.GenHeaderColor;
    s.ForcedCellsColor = session_.Options.ForcedCellsColor;
    s.UnForcedCellsColor = session_.Options.UnForcedCellsColor;
    s.MasterMoney = session_.Options.MasterMoney;
    s.SetRowManual = session_.SetRowManual;
    s.ChineseLanguage = G().ChineseLanguage;
    s.GrandTotalAlignment = session_.LevelStyles.GrandTotal.alignment.horizontal;
    s.Row = RowWriterSettingsOf(session_);
    return s;
}

namespace {

// Lets paint and timer events run so that a progress text is drawn; typed keys
// and clicks wait until the work is over. At most every 50 ms unless `now`.
class ProgressEvents {
public:
    // Whether the events are due (every 50 ms): the progress shown is written then only.
    bool due() const { return !clock_.isValid() || clock_.elapsed() >= 50; }
    void run(bool now = false)
    {
        if (!now && !due())
            return;
        // Timers still fire in here and their slots can call back into this part, which is why the
        // rebuild holds a running flag. Input events stay queued for a later pass of the event
        // loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Restarted after the events were handled, so the 50 ms count from the end of the painting
        // and slow painting does not use up the working time.
        clock_.start();
    }

private:
    // Invalid until the first run(), which makes due() true at the start.
    QElapsedTimer clock_;
};

} // namespace

// Raises the running flags, shows the progress title, normalises the forced states and then writes
// the workbook, the progress callback letting events run along the way. A nested call returns at
// once without rebuilding or telling its caller.
void SheetLayoutPart::X_ScanDataFillSpreadSheet()
{
    // Events run while the workbook is written: nothing may start a second rebuild meanwhile.
    if (sheetRebuildRunning_)
        return;
    // The rollback clears the flag on every way out, an exception included; a flag left set would
    // block later rebuilds and keep deferred work waiting.
    const QScopedValueRollback<bool> running(sheetRebuildRunning_, true);

    session_.PriceState.InternalQTIsOk = false;
    Window().SetNeedToSave();
    Window().NeedEnvirRefresh = true;
    label2_->setText(Text(5780));
    session_.RunningRecall = true;
    views_[0]->hide();
    label3_->clear();
    ProgressEvents events;
    // Forced, so that the title and the hidden view are drawn before the long work begins; it also
    // starts the 50 ms clock.
    events.run(true);
    // The records the pass normalises are written in one transaction, not one each.
    minute::Transaction transaction(session_.MyWorkspace);
    // Comes before the sheet is written and inside the same transaction as the rebuild.
    bordereau::NormaliseForcedStates(session_.WPRObject, session_.Tree.parentPositions());
    const tasks::RebuildResult result = tasks::X_ScanDataFillSpreadSheet(
        EstimateBook(), session_.WPRCloneRecordset, session_.Tree, Settings(), templatePath_,
        [this, &events](int position, const QString& label) {
            // A text set between two event runs would be replaced before it was painted, so it is
            // not even built.
            if (!events.due())
                return;
            // The position is padded to four digits: 37 shows as 0037, while 12345 stays whole.
            // The label is appended rather than passed through arg(), so a percent sign in it
            // remains plain text.
            label3_->setText(Text(6208) + QLatin1Char(' ') +
                             QStringLiteral("%1").arg(position, 4, 10, QLatin1Char('0')) + QStringLiteral("  (") +
                             label + QLatin1Char(')'));
            events.run();
        });
    transaction.Commit();
    // Accumulates over rebuilds: once true, a later rebuild that compacts nothing leaves it true.
    session_.RowFormatsReset = session_.RowFormatsReset || result.formatsCompacted;
    if (result.formatsCompacted)
        Window().SetNeedToSave();
    label2_->clear();
    label3_->clear();
    session_.RunningRecall = false;
}

void SheetLayoutPart::F1Book1_StartEdit(QString& text, int& cancel)
{
    // Stopped before the edit is accepted or refused, so a refused edit stops the link timer as
    // well.
    TimerLink.stop();
    if (!(session_.Options.EnvirWord & detail::LinksOffBit) && Window().CurrentlyLinking)
        startup::AbandonTaskLink(Window());
    const bordereau::TypedEditStart start{session_.Keys.EstimateKeyDown, session_.Keys.EditStartedByF2};
    // `text` goes in by reference, so the callee can change what the edit starts with. On refusal
    // the edit is cancelled and the focus handed back.
    if (!bordereau::StartTypedTaskEdit(Window(), views_[0]->Row(), views_[0]->Col(), start, text)) {
        cancel = 1;
        Window().GiveFocusTOActiveControl();
    }
}

void SheetLayoutPart::RefuseClearingTaskCells(int& keyCode, int shift)
{
    const bool ctrl = (shift & ui::vbCtrlMask) != 0;
    // Delete counts with any modifier, X and V with Ctrl held. Paste belongs here because it
    // overwrites the cells just as clearing does.
    if (keyCode != ui::vbKeyDelete && !(ctrl && (keyCode == 'X' || keyCode == 'V')))
        return;
    const sheet::Workbook& book = EstimateBook();
    // One area touching a task record is enough to refuse the key for the whole selection, for
    // instance when a free area is selected together with a task row.
    for (const sheet::Range& area : book.sheet(book.currentSheet()).selection().areas)
        if (tasks::ShowsTaskRecord(book, book.currentSheet(), area, session_.Options.FreeBottomLines)) {
            ui::Beep();
            keyCode = 0;
            return;
        }
}

void SheetLayoutPart::F1Book1_Modified()
{
    Window().SetNeedToSave();
}

void SheetLayoutPart::WriteTaskRowFormulas(int& firstRow, int& lastRow)
{
    tasks::WriteTaskRowFormulas(EstimateBook().sheet(1), firstRow, lastRow);
}

void SheetLayoutPart::ColourParentRowsByDepth()
{
    const QString status = estimatefile::StatusPanelText();
    estimatefile::ShowStatusPanel(Text(4704));
    sheet::Workbook& book = EstimateBook();
    const int current = book.currentSheet();
    // This text belongs to the sheet current at entry, so that sheet must be made current again
    // before the selection is put back.
    const QString selection = book.current().selectionText();
    const bool repaint = book.repaint();
    book.setRepaint(false);
    Quietly([&] { tasks::ColourParentRowsByDepth(book.sheet(1), session_.Tree); });
    book.setCurrentSheet(current);
    Quietly([&] { book.current().setSelectionText(selection); });
    // The earlier value is restored instead of true, so a caller that had already turned
    // repainting off keeps it off.
    book.setRepaint(repaint);
    estimatefile::ShowStatusPanel(status);
    Window().GiveFocusTOActiveControl();
}

void SheetLayoutPart::WriteSubTotalCaptions()
{
    tasks::WriteSubTotalCaptions(EstimateBook(), session_.Tree, G().ChineseLanguage);
}

void SheetLayoutPart::X_AssignFontsAndAlignment()
{
    // Saved and restored rather than cleared, so that a call made during a recall leaves the flag
    // raised for the outer work.
    const bool running = session_.RunningRecall;
    session_.RunningRecall = true;
    WriteSubTotalCaptions();
    const estimatefile::EstimateOptions& options = session_.Options;
    Quietly([&] {
        sheetcommands::X_AssignFontsAndAlignment(
            EstimateBook(), session_.LevelStyles,
            {session_.MaxiTotalLine, options.FreeBottomLines, sheet::Color(options.ForcedCellsColor)});
    });
    session_.RunningRecall = running;
}

void SheetLayoutPart::X_GetAndAssignFontsAndAlignement()
{
    sheet::Workbook& book = EstimateBook();
    const int current = book.currentSheet();
    // Taken from sheet 2 itself, whichever sheet is current, because applying the styles may move
    // its selection.
    const sheet::Selection selection = book.sheet(2).selection();
    Frame().ReadLevelFontsFromSheet();
    // Must stand between reading and applying: the colour read from the sample is replaced by
    // black (0) before the rows receive it.
    session_.LevelStyles.SimpleTask.font.color = 0;
    X_AssignFontsAndAlignment();
    Quietly([&] { book.sheet(2).setSelection(selection); });
    book.setCurrentSheet(current);
}

void SheetLayoutPart::RemoveBottomLinesRightCols(int book)
{
    // An index outside 0 to 2 is brought to the nearest end, so 5 picks the third view and -1 the
    // first; the workbook below is chosen alike.
    sheet::SheetView* view = views_[size_t(std::clamp(book, 0, 2))];
    const bool viewShown = view->isVisible();
    const bool treeShown = catalog_->isVisible();
    const bool withTree = book == 0 && Window().TheWhereAmIString == QLatin1String("A");
    if (withTree) {
        catalog_->hide();
        // Lets the hiding of the catalog be drawn before the trimming occupies the thread.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    view->hide();
    sheet::Workbook& workbook = *session_.Workbooks[size_t(std::clamp(book, 0, 2))];
    const bool repaint = workbook.repaint();
    workbook.setRepaint(false);
    Quietly([&] { estimatefile::RemoveBottomLinesRightCols(workbook, book); });
    workbook.setRepaint(repaint);
    view->setVisible(viewShown);
    // In view T the catalog was not hidden above, yet its recorded state is applied as well, so it
    // ends as it was at entry.
    if (withTree || Window().TheWhereAmIString == QLatin1String("T"))
        catalog_->setVisible(treeShown);
}

void SheetLayoutPart::AsianTimer_Timer()
{
    // Makes each start of the timer give a single tick, whatever its own mode.
    asianTimer_.stop();
    if (G().ChineseLanguage)
        WriteSubTotalCaptions();
}

bool SheetLayoutPart::DeferredWorkMustWait() const
{
    // One raised flag is enough. The rebuild sets two of them, its own and RunningRecall, and lets
    // timer events through while they are up.
    return sheetRebuildRunning_ || session_.reindexRunning_ || session_.RunningRecall || G().OperationRunning;
}

void SheetLayoutPart::Timer8_Timer()
{
    timer8_.stop();
    // Tested before the wait below, so that a closing or closed estimate does not keep rearming
    // the timer.
    if (session_.Quitting || !session_.isOpen())
        return;
    // The workbook or the records are being rewritten: come back once it is done.
    if (DeferredWorkMustWait()) {
        // Waits one more full interval and tests again, repeating until no flag is raised.
        timer8_.start();
        return;
    }
    Quietly([&] {
        session_.Window->FindOrDefault<startup::TaskRecordsService>().ReadInformation(0);
        EstimateBook().sheet(1).setProtected(true);
        Window().GiveFocusTOActiveControl();
        session_.Window->FindOrDefault<startup::TaskRecordsService>().RefreshSheetSelection();
        tabStrip_->setEnabled(true);
        Window().GiveFocusTOActiveControl();
        UpdateCBOFontAndSize();
    });
    // Link marks the file kept are stale: the selection draws its own again.
    Quietly([&] {
        bordereau::DeleteLinkedLines(EstimateBook(), session_.Options.EnvirWord, true);
        // Protection is set again after the link marks are deleted, so that the task sheet ends
        // protected whatever the deletion did to it.
        EstimateBook().sheet(1).setProtected(true);
    });
}

} // namespace estimatewindow

// The estimate window's estimate workbook: rebuild, roll-up formulas, row fonts and captions.
#include "estimatewindow/Poste.h"

#include "database/Globals.h"
#include "estimate/bordereau/TaskSheetRow.h"
#include "estimate/bordereau/TypedValues.h"
#include "estimate/calc/RecalcDrivers.h"
#include "estimate/minute/MinuteBuffer.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "estimate/sheet/LevelFonts.h"
#include "estimate/tasks/RowFormat.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/tasks/TaskTable.h"
#include "estimatewindow/PosteSupport.h"
#include "estimatefile/CacheFolders.h"
#include "estimatefile/EstimateClose.h"
#include "estimatefile/EstimateFileTools.h"
#include "estimatefile/SaveAs.h"
#include "estimatefile/TrailingRows.h"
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

#include <algorithm>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

// ---------------------------------------------------------------- sheet

tasks::RebuildSettings Poste::Settings() const
{
    tasks::RebuildSettings s;
    s.FreeBottomLines = Options.FreeBottomLines;
    s.GenHeaderColor = Options.GenHeaderColor;
    s.ForcedCellsColor = Options.ForcedCellsColor;
    s.UnForcedCellsColor = Options.UnForcedCellsColor;
    s.MasterMoney = Options.MasterMoney;
    s.SetRowManual = SetRowManual;
    s.ChineseLanguage = G().ChineseLanguage;
    s.GrandTotalAlignment = LevelStyles.GrandTotal.alignment.horizontal;
    s.Row.EnvirWord = Options.EnvirWord;
    s.Row.EHPrintWord = Options.EHPrintWord;
    s.Row.SharedBordereauCoeff = Options.SharedBordereauCoeff;
    s.Row.ForcedCellsColor = Options.ForcedCellsColor;
    s.Row.UnForcedCellsColor = Options.UnForcedCellsColor;
    s.Row.RoundedQtyInBordereau = Options.RoundedQtyInBordereau;
    s.Row.FirstTaskRowWritten = firstTaskRowWritten_;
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
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        clock_.start();
    }

private:
    QElapsedTimer clock_;
};

} // namespace

void Poste::X_ScanDataFillSpreadSheet()
{
    // Events run while the workbook is written: nothing may start a second rebuild meanwhile.
    if (sheetRebuildRunning_)
        return;
    const QScopedValueRollback<bool> running(sheetRebuildRunning_, true);

    PriceState.InternalQTIsOk = false;
    SetNeedToSave();
    NeedEnvirRefresh = true;
    label2_->setText(Text(5780));
    RunningRecall = true;
    views_[0]->hide();
    label3_->clear();
    ProgressEvents events;
    events.run(true);
    // The records the pass normalises are written in one transaction, not one each.
    minute::Transaction transaction(MyWorkspace);
    bordereau::NormaliseForcedStates(WPRObject, Tree.parentPositions());
    const tasks::RebuildResult result = tasks::X_ScanDataFillSpreadSheet(
        EstimateBook(), WPRCloneRecordset, Tree, Settings(), templatePath_,
        [this, &events](int position, const QString& label) {
            if (!events.due())
                return;
            label3_->setText(Text(6208) + QLatin1Char(' ') +
                             QStringLiteral("%1").arg(position, 4, 10, QLatin1Char('0')) + QStringLiteral("  (") +
                             label + QLatin1Char(')'));
            events.run();
        });
    transaction.Commit();
    RowFormatsReset = RowFormatsReset || result.formatsCompacted;
    if (result.formatsCompacted)
        SetNeedToSave();
    label2_->clear();
    label3_->clear();
    RunningRecall = false;
}

void Poste::F1Book1_StartEdit(QString& text, int& cancel)
{
    TimerLink.stop();
    if (!(Options.EnvirWord & detail::LinksOffBit) && CurrentlyLinking)
        startup::AbandonTaskLink(*this);
    const bordereau::TypedEditStart start{Keys.EstimateKeyDown, Keys.EditStartedByF2};
    if (!bordereau::StartTypedTaskEdit(*this, views_[0]->Row(), views_[0]->Col(), start, text)) {
        cancel = 1;
        GiveFocusTOActiveControl();
    }
}

void Poste::RefuseClearingTaskCells(int& keyCode, int shift)
{
    const bool ctrl = (shift & ui::vbCtrlMask) != 0;
    if (keyCode != ui::vbKeyDelete && !(ctrl && (keyCode == 'X' || keyCode == 'V')))
        return;
    const sheet::Workbook& book = EstimateBook();
    for (const sheet::Range& area : book.sheet(book.currentSheet()).selection().areas)
        if (tasks::ShowsTaskRecord(book, book.currentSheet(), area, Options.FreeBottomLines)) {
            ui::Beep();
            keyCode = 0;
            return;
        }
}

void Poste::F1Book1_Modified()
{
    SetNeedToSave();
}

void Poste::WriteTaskRowFormulas(int& firstRow, int& lastRow)
{
    tasks::WriteTaskRowFormulas(EstimateBook().sheet(1), firstRow, lastRow);
}

void Poste::ColourParentRowsByDepth()
{
    const QString status = estimatefile::StatusPanelText();
    estimatefile::ShowStatusPanel(Text(4704));
    sheet::Workbook& book = EstimateBook();
    const int current = book.currentSheet();
    const QString selection = book.current().selectionText();
    const bool repaint = book.repaint();
    book.setRepaint(false);
    Quietly([&] { tasks::ColourParentRowsByDepth(book.sheet(1), Tree); });
    book.setCurrentSheet(current);
    Quietly([&] { book.current().setSelectionText(selection); });
    book.setRepaint(repaint);
    estimatefile::ShowStatusPanel(status);
    GiveFocusTOActiveControl();
}

void Poste::WriteSubTotalCaptions()
{
    tasks::WriteSubTotalCaptions(EstimateBook(), Tree, G().ChineseLanguage);
}

void Poste::X_AssignFontsAndAlignment()
{
    const bool running = RunningRecall;
    RunningRecall = true;
    WriteSubTotalCaptions();
    Quietly([&] {
        sheetcommands::X_AssignFontsAndAlignment(
            EstimateBook(), LevelStyles,
            {MaxiTotalLine, Options.FreeBottomLines, sheet::Color(Options.ForcedCellsColor)});
    });
    RunningRecall = running;
}

void Poste::RemoveBottomLinesRightCols(int book)
{
    sheet::SheetView* view = views_[size_t(std::clamp(book, 0, 2))];
    const bool viewShown = view->isVisible();
    const bool treeShown = catalog_->isVisible();
    const bool withTree = book == 0 && TheWhereAmIString == QLatin1String("A");
    if (withTree) {
        catalog_->hide();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    view->hide();
    sheet::Workbook& workbook = *Workbooks[size_t(std::clamp(book, 0, 2))];
    const bool repaint = workbook.repaint();
    workbook.setRepaint(false);
    Quietly([&] { estimatefile::RemoveBottomLinesRightCols(workbook, book); });
    workbook.setRepaint(repaint);
    view->setVisible(viewShown);
    if (withTree || TheWhereAmIString == QLatin1String("T"))
        catalog_->setVisible(treeShown);
}

void Poste::AsianTimer_Timer()
{
    asianTimer_.stop();
    if (G().ChineseLanguage)
        WriteSubTotalCaptions();
}

bool Poste::DeferredWorkMustWait() const
{
    return sheetRebuildRunning_ || reindexRunning_ || RunningRecall || G().OperationRunning;
}

void Poste::Timer8_Timer()
{
    timer8_.stop();
    if (Quitting || !isOpen())
        return;
    // The workbook or the records are being rewritten: come back once it is done.
    if (DeferredWorkMustWait()) {
        timer8_.start();
        return;
    }
    ReadInformation(0);
    EstimateBook().sheet(1).setProtected(true);
    GiveFocusTOActiveControl();
    tabStrip_->setEnabled(true);
}

} // namespace estimatewindow

// The estimate window's minute view: its set-up, the build of the minute sheet
// and the positioning on minute lines. The procedures live in estimate/minute
// and estimate/calc; this file connects them to the window.
#include "estimate/window/Poste.h"

#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/calc/MinuteRebind.h"
#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteKindLists.h"
#include "estimate/minute/MinuteSheetBuild.h"
#include "estimate/minute/MinuteViewSetup.h"
#include "estimate/tasks/TaskKeys.h"
#include "estimate/window/PosteSupport.h"
#include "platform/sheet/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QTreeWidget>

namespace estimatewindow {

using startup::G;
using startup::Text;
using namespace detail;

namespace {

constexpr int MinuteTimerInterval = 500;
constexpr int UserDefinedFieldSlot = 21;
constexpr int TaskKeyLength = 16;
constexpr int MinuteHeadingSize = 750; // twips: two-line column headings

// A row of the minute sheet that stands for a minute line: its task key and line number.
bool IsPositionableLine(const sheet::Sheet& sheet, int row)
{
    if (sheet.text(row, minute::TaskKeyColumn).trimmed().isEmpty())
        return false;
    const double line = sheet.number(row, minute::LineNumberSheetColumn);
    return line >= 0 && line < minute::LineNumberBound;
}

} // namespace

// A mouse press or key release restarts the 500 ms, so moving quickly through ten lines opens only
// the task where the cursor rests. Opening at each step would search the task table every time.
void Poste::ConnectMinuteSheet()
{
    mTimer2_.setSingleShot(true);
    mTimer2_.setInterval(MinuteTimerInterval);
    connect(&mTimer2_, &QTimer::timeout, this, [this] { OpenTaskOfCurrentLine(); });
    connect(views_[2], &sheet::SheetView::MouseDown, this, [this] { mTimer2_.start(); });
    connect(views_[2], &sheet::SheetView::KeyUp, this, [this] { mTimer2_.start(); });
}

void Poste::MinuteEmulateFormLoading()
{
    if (Quitting)
        return;
    auto& defs = G().Estimates.ViewColumnDefs[std::size_t(QuotationID)];
    // A blank caption for the user-defined column gets the default text; a name already given is
    // kept.
    if (defs[UserDefinedFieldSlot].ShownFieldName.trimmed().isEmpty())
        defs[UserDefinedFieldSlot].ShownFieldName = Text(1456);
    // Both steps share one handler: when the first fails, the recordsets are not opened. The
    // failure is shown and the method returns normally, so a caller gets no sign of it.
    try {
        minute::LoadKindsCurrenciesAndRates(WPRObject, QuotationID, Options.MasterMoney,
                                            Options.ThirdEnvirWord & minute::NameFirstBit, Minute);
        minute::OpenMinuteRecordsets(WPRObject, Minute);
    } catch (const std::exception& error) {
        ui::MsgBox(DescribeFailure(error), ui::vbCritical);
    }
}

// Gathers the window's options into one value for the minute procedures. It is a snapshot: an
// option changed later needs a new call.
minute::MinuteDisplaySettings Poste::MinuteSettings() const
{
    minute::MinuteDisplaySettings s;
    s.ViewLetter = TheWhereAmIString;
    s.SharedRoundedMinute = Options.SharedRoundedMinute;
    s.EnvirWord = Options.EnvirWord;
    s.ThirdEnvirWord = Options.ThirdEnvirWord;
    s.GlobalInterligne = Options.GlobalInterligne;
    s.RoundedQtyInMinute = Options.RoundedQtyInMinute;
    s.ThisEstimateIsASituation = Options.ThisEstimateIsASituation;
    s.MinuteEnterMovesDown = Options.MinuteEnterMovesDown;
    s.MasterMoney = Options.MasterMoney;
    s.SharingUser = TheGlobalSharingUSER;
    minute::RowProtectionSettings& p = s.Protection;
    p.GroupChangeIsLocked = Options.GroupChangeIsLocked;
    p.ShowMinGrid = Options.ShowMinGrid;
    p.ShowDoubleBorders = Options.ShowDoubleBorders;
    p.Substitutes = FoundSubstitutes[0];
    // The mask is filled only while group changes are locked. The three parts are joined in column
    // order, first the one up to forty, then up to eighty, then the rest.
    if (p.GroupChangeIsLocked)
        p.LockMask = Options.ColLockOneToForty + Options.ColLockFortyOneToEighty + Options.ColLockEightyOneToEnd;
    return s;
}

// The same four columns are stored twice, once for the nomenclature and once for the minute; both
// lists keep the same order, which the caller relies on.
calc::SubstitutionColumns Poste::StoredSubstitutionColumns(bool nomenclature) const
{
    if (nomenclature)
        return {Options.TheGlbSubColumnNOM, Options.TheGlbSubColumnNOMMT, Options.TheGlbSubColumnNOMWF,
                Options.TheGlbSubColumnNOMFP};
    return {Options.TheGlbSubColumn, Options.TheGlbSubColumnMT, Options.TheGlbSubColumnWF, Options.TheGlbSubColumnFP};
}

int Poste::MinuteWindowHeight() const
{
    return ui::PixelsToTwipsY(height());
}

void Poste::EnableMinuteTaskTools(bool enabled)
{
    // Enabling is left to the view's tool states, which know whether the commands are built.
    if (enabled)
        return;
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel())
        for (const char* id : {"ID_Total_Unite", "ID_Premierelignedubordereau"})
            if (toolbar::Tool* tool = tools->tool(QLatin1String(id)))
                tool->setEnabled(false);
}

// Builds the minute sheet. The situation formula and the lock mask come first, the mask because
// MinuteSettings joins the three fields it is built from. When the build reports false, the
// headings and substitution columns are left alone.
void Poste::BindToODBC(bool mapOnly)
{
    calc::SetSituationSubTotalFormula(*this);
    if (Options.GroupChangeIsLocked)
        minute::BuildLockMask(Options.ColLockOneToForty, Options.ColLockFortyOneToEighty,
                              Options.ColLockEightyOneToEnd);
    if (!minute::BuildMinuteSheet(*this, mapOnly))
        return;
    views_[2]->setHdrHeight(MinuteHeadingSize);
    views_[2]->setHdrWidth(MinuteHeadingSize);
    calc::SetSubColumnFields(*this);
}

// Puts the minute recordset on the record of the cursor's line and makes its task the open one.
// True means the record was found, except in view N, where it is returned at once without a
// search.
bool Poste::SetTheMinuteRecordset(bool moveDown)
{
    if (TheWhereAmIString == QLatin1String("N"))
        return true;
    sheet::Sheet& sheet = books_[2]->sheet(1);
    int row = sheet.activeCell().row;
    // The search starts on the current row itself: from a usable row the cursor does not move,
    // while from row 5 with rows 5 and 6 blank it goes to row 7. When no line follows, the row
    // stays and the test below fails.
    if (moveDown)
        for (int r = row; r <= sheet.lastRow(); ++r)
            if (IsPositionableLine(sheet, r)) {
                sheet.setActiveCell(r, sheet.activeCell().col);
                row = r;
                break;
            }
    if (IsPositionableLine(sheet, row)) {
        const QString key = sheet.text(row, minute::TaskKeyColumn);
        // Stays false unless the seek runs to its end and matches, so a seek that fails is treated
        // like a missing line.
        bool found = false;
        Quietly([&] {
            Minute.MinuteRecordset.Seek("=", {key, int(sheet.number(row, minute::LineNumberSheetColumn))});
            found = !Minute.MinuteRecordset.NoMatch();
        });
        if (found) {
            Minute.TaskCurrentlyOpen = key;
            TaskCurrentlyOpen = key;
            return true;
        }
    }
    // While the views are being switched the message is held back; the result is false all the
    // same.
    if (!viewSwitchRunning_)
        ui::MsgBox(Text(1424) + QStringLiteral("\r\r") + Text(5317), ui::vbInformation);
    GiveFocusTOActiveControl();
    return false;
}

// Makes the task under the cursor the open one. It runs from the timer and is also called
// directly, as by the bookmarks; stopping the timer first keeps a pending tick from repeating the
// work.
void Poste::OpenTaskOfCurrentLine()
{
    mTimer2_.stop();
    if (TheWhereAmIString != QLatin1String("M"))
        return;
    const sheet::Sheet& sheet = books_[2]->sheet(1);
    const int row = sheet.activeCell().row;
    if (!IsPositionableLine(sheet, row))
        return;
    const QString key = sheet.text(row, minute::TaskKeyColumn);
    auto& e = G().Estimates;
    const auto s = std::size_t(QuotationID);
    // Cleared before the comparison, so the kept line selection is dropped even when the cursor
    // stays within the same task.
    Minute.FirstSelLine = Minute.LastSelLine = 0;
    if (key == e.MinuteTaskKeys[s].text())
        return;
    // The task's lines are in the sheet already: the open task moves, the sheet stays.
    e.MinuteTaskKeys[s] = key;
    e.MinuteTaskKeysQuoted[s] = QLatin1Char('"') + key + QLatin1Char('"');
    // The window and its minute state each hold the open task's key; both are set before the
    // activation, which reads the minute's copy.
    Minute.TaskCurrentlyOpen = key;
    TaskCurrentlyOpen = key;
    EmulateMinuteForm_Activate();
}

// Selects the open task in the catalog tree. Nothing happens without an estimate file or while the
// window is quitting.
void Poste::EmulateMinuteForm_Activate()
{
    if (G().Estimates.EstimateFileNames[std::size_t(QuotationID)].trimmed().isEmpty() || Quitting)
        return;
    Quietly([&] {
        dao::Recordset tasks = WPRObject.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
        tasks.setIndex(QStringLiteral("MasterIndex"));
        // The seek stops at the first key equal to or after the one wanted: with keys A and C in
        // the table, looking for B lands on C. The comparison that follows rejects such a
        // neighbour.
        tasks.Seek(">=", {Minute.TaskCurrentlyOpen});
        if (tasks.NoMatch() || tasks("WPRIndex").Value().toString() != Minute.TaskCurrentlyOpen)
            return;
        const int index = tree_.indexOf(tasks("WPRPosOnScreen").Value().toInt());
        // A position with no index in the tree, or with no item made for it, leaves the catalog's
        // selection as it was.
        if (index >= 0 && items_[std::size_t(index)]) {
            catalog_->setCurrentItem(items_[std::size_t(index)]);
            catalog_->scrollToItem(items_[std::size_t(index)]);
        }
    });
}

// Rebuilds the minute sheet and brings back the cursor, scroll and selection, all read beforehand
// because the rebuild replaces the rows.
void Poste::QuicklyRebindTheODBC()
{
    const sheet::Sheet& sheet = books_[2]->sheet(1);
    calc::MinutePosition position;
    position.ActiveRow = sheet.activeCell().row;
    position.ActiveCol = sheet.activeCell().col;
    position.TopRow = sheet.topRow();
    position.LeftCol = sheet.leftCol();
    // Only the first selected area is kept. Whole rows are remembered as a line selection;
    // otherwise the active cell is enough.
    const sheet::Range selected = sheet.selection().areas.front();
    position.SelectLines = selected.isWholeRows();
    position.FirstRow = selected.row1;
    position.LastRow = selected.row2;
    // The first key found from the top names the task to bind, so the sheet starts again from the
    // task it showed. With keys from row 3 on, row 3 decides; the open task serves only when the
    // column is empty.
    QString task = Minute.TaskCurrentlyOpen;
    for (int row = 1; row <= sheet.rowCount(); ++row)
        if (const QString key = sheet.text(row, minute::TaskKeyColumn); !key.isEmpty()) {
            task = key;
            break;
        }
    calc::RebindMinuteRestoringPosition(*this, position, task);
}

void Poste::FullyRebindTheODBC()
{
    // Cleared first, so that the rebind does not take the existing binding as still good.
    Minute.ODBCIsBinded = false;
    QuicklyRebindTheODBC();
}

// Opens the minute on the task selected in the catalog. The key is empty when nothing is selected
// or the item has no node.
void Poste::EnterMinuteView()
{
    QString key;
    if (QTreeWidgetItem* item = catalog_->currentItem())
        if (const tasks::TaskNode* node = tree_.node(tasks::NodePosition(item->data(0, Qt::UserRole).toString())))
            key = node->key;
    Minute.TaskCurrentlyOpen = key;
    TaskCurrentlyOpen = key;
    // Only a full key of 16 characters replaces the estimate's stored one; an empty or shorter key
    // leaves the last task in force there.
    if (key.size() == TaskKeyLength) {
        auto& e = G().Estimates;
        e.MinuteTaskKeys[std::size_t(QuotationID)] = key;
        e.MinuteTaskKeysQuoted[std::size_t(QuotationID)] = QLatin1Char('"') + key + QLatin1Char('"');
    }
    // The minute's column definitions must be the current ones before the sheet is built from
    // them; LeaveMinuteView copies them back the other way.
    calc::CopyColumnDefinitions(*this, calc::MinuteToCurrent);
    Minute.ODBCIsBinded = false;
    BindToODBC(false);
    views_[2]->show();
}

void Poste::LeaveMinuteView()
{
    // A click made just before leaving must not open a task once another view is shown.
    mTimer2_.stop();
    // With imageInNoms_ set, the current definitions are not copied, and the minute keeps those it
    // had.
    if (!imageInNoms_)
        calc::CopyColumnDefinitions(*this, calc::CurrentToMinute);
}

void Poste::LayOutMinutePanel(int left, int width, int height)
{
    // The panel is placed before the sheet, which takes its size from it and fills it from the
    // corner.
    Place(panel2_, left, 0, width, height);
    views_[2]->setGeometry(0, 0, panel2_->width(), panel2_->height());
    panel2_->show();
    views_[2]->show();
}

} // namespace estimatewindow

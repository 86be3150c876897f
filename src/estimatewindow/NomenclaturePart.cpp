/*
 * Fills the nomenclature sheet, from the database or from cache files, and puts the cursor back on
 * the same article afterwards. BuildNomenclature chooses between the sheet as it stands,
 * ReloadFromCache and FullBuild, and EndBuild then restores cursor, tools and windows. Builds
 * never nest: Progress lets events run, so a request arriving during a build sets ExitPaging and
 * starts timer11_, which tries again once the running build has stopped. NeedANomRefresh forces a
 * full build and makes LeaveNomenclatureView write the cache. MustRefreshOnceMoreNoms holds a
 * refresh asked for outside the view until the next visit.
 */
#include "estimatewindow/NomenclaturePart.h"

#include "estimate/calc/CalcWindow.h"
#include "estimate/calc/ColumnDefinitionSets.h"
#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "estimatewindow/EstimateSession.h"
#include "estimatewindow/PosteSupport.h"
#include "nomenclature/NomenclatureSortKeys.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "toolbars/ToolOperations.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <exception>
#include <utility>

namespace estimatewindow {

using startup::Text;

namespace {

// Time given to a running build to stop before the regroup is tried; if it is still running then,
// the timer starts again.
constexpr int NomRegroupDelayMs = 250;
constexpr int NomPumpEveryLines = 256; // lines between two looks at the clock
constexpr int NomPumpEveryMs = 100;
constexpr int NomBuildingText = 6427;
constexpr int NomProgressText = 6425;
constexpr int NomBranchRefusedText = 7188;
constexpr int NomBranchRefusedTitle = 7190;
constexpr int NomWholeEstimateText = 2177;
constexpr int NomMissingTaskText = 2553;
constexpr int NomMissingTaskTitle = 2440;
constexpr int NomLinkNumberColumn = 47;
constexpr int NomHatMinuteBit = 0x1000;       // of FourthEnvirWord: the hat minute may be counted
constexpr int NomNarrowestShownColumn = 90;   // in the sheet's width units (256ths of a character)
constexpr int NomBufferColumnsLeftOut = 5;
// Put into TaskCurrentlyOpen on entering the view, in place of a task's key.
const QString NomOpenNothingKey = QString(16, QLatin1Char('A'));
// The remembered fields: Description, Reference, Familly, Supplier, UserDefinedField.
constexpr int NomIdentityFields[] = {minute::SlotDescription, minute::SlotReference, minute::SlotFamilly, minute::SlotSupplier, minute::SlotUserDefinedField};
// The tools that wait for the end of a build.
// The tools a build enables at its end; line mode not while only group rows are shown.
const char* const NomEnabledAfterBuild[] = {
    "ID_RefreshNOM", "ID_SelectTheTree", "ID_Modificationsautomatiques", "ID_Exportverssystemedecommande",
    "ID_PresMinutes", "ID_Modeligne", "ID_TakeEnvirIntoAccount", "ID_DisplayWhat", "ID_AccessData",
};
const char* const NomBuildLockedTools[] = {
    "ID_PresMinutes",  "ID_Reporterlesvaleurs", "ID_Modificationsautomatiques", "ID_Exportverssystemedecommande",
    "ID_RefreshNOM",   "ID_KeyOne",             "ID_KeyTwo",                    "ID_GroupedStatus",
    "ID_Copy",         "ID_ButtonCopy",         "ID_Paste",                     "ID_ButtonPaste",
    "ID_SelectTheTree", "ID_WorksheetMsExcel",  "ID_Nouveaudevis",              "ID_EditionNOM",
    "ID_Open",         "ID_Rechercher",         "ID_Save",                      "ID_Generateuretats",
    "ID_Imprimer",     "ID_DataNoms",           "ID_Document",                  "ID_FindCurrentArticle",
    "ID_FichierMinutes", "ID_DocumentMsWord",   "ID_SpecMsWord",                "ID_TextSpreadFunctions",
    "ID_RefreshMsWord", "ID_KillMsWord",        "ID_OpenAndFillWord",           "ID_Ecran",
    "ID_Help",         "ID_Modeligne",          "ID_TakeEnvirIntoAccount",      "ID_AccessData",
};

// The tools' lists filled by the program: their changes run no command meanwhile.
class QuietNomenclatureTools {
public:
    // The earlier value is kept and restored rather than simply set to true, so guards can be
    // nested without the inner one switching the commands back on.
    QuietNomenclatureTools() : ready_(startup::G().MenusReady) { startup::G().MenusReady = false; }
    ~QuietNomenclatureTools() { startup::G().MenusReady = ready_; }
    QuietNomenclatureTools(const QuietNomenclatureTools&) = delete;
    QuietNomenclatureTools& operator=(const QuietNomenclatureTools&) = delete;

private:
    bool ready_;
};

} // namespace

NomenclaturePart::NomenclaturePart(EstimateSession& session, QLabel* panel) : session_(session), panel_(panel)
{
    // Starting a single-shot timer that is already running restarts its wait, so several requests
    // in quick succession end in one regroup.
    timer11_.setSingleShot(true);
    timer11_.setInterval(NomRegroupDelayMs);
    connect(&timer11_, &QTimer::timeout, this, [this] { GroupTheRowsInNom(); });
}

sheet::Sheet& NomenclaturePart::Sheet() const
{
    return session_.Workbooks[2]->sheet(1);
}

// The kind tells the two files of a slot apart: T holds the sheet, Z the column headings. Slot 3
// gives TRNOMT03.TMP and TRNOMZ03.TMP, so open estimates do not share a cache.
QString NomenclaturePart::CacheFile(QChar kind) const
{
    return startup::G().TempFolder + QStringLiteral("TRNOM") + kind +
           QStringLiteral("%1.TMP").arg(int(session_.Window->QuotationID), 2, 10, QLatin1Char('0'));
}

nomview::BuildChoices NomenclaturePart::Choices() const
{
    const estimatefile::EstimateOptions& o = session_.Options;
    nomview::BuildChoices choices;
    choices.keyOne = o.TheKeyOne;
    choices.keyTwo = o.TheKeyTwo;
    choices.lineMode = o.NomRowMode;
    // Line mode overrules the stored grouping. Otherwise the stored number is held between 0 and
    // 2, so a 5 in the options acts as 2.
    choices.grouping = o.NomRowMode ? nomview::GroupLines : std::clamp(int(o.NomGroupTheRows), 0, 2);
    choices.showGrid = o.NomShowGrid;
    choices.displayWhat = o.DisplayWhatInNoms;
    const QString& colour = session_.ColorNoms; // the highlighter letter the lines must carry
    // Anything but exactly one letter becomes a single space.
    choices.colour = colour.size() == 1 ? colour : QStringLiteral(" ");
    choices.branch = session_.TheNomTreeSelector;
    // Both the bit and the user's option must be on.
    choices.withHatMinute = (o.FourthEnvirWord & NomHatMinuteBit) != 0 && o.NomTakeEnvirIntoAccount;
    return choices;
}

// Gathers what the row builder needs from the session. The map and the list sheet are passed as
// pointers to the session's own objects, so the context is meant for one build and not for
// keeping.
nomview::RowContext NomenclaturePart::Context() const
{
    nomview::RowContext context;
    const int slot = session_.Window->QuotationID;
    context.slot = slot;
    context.map = &session_.Minute.Map;
    // The lists are on the second sheet; with fewer sheets the pointer keeps its initial value.
    if (session_.Workbooks[1]->sheetCount() >= 2)
        context.lists = &session_.Workbooks[1]->sheet(2);
    context.nameFirst = (session_.Options.ThirdEnvirWord & minute::NameFirstBit) != 0;
    context.sharedRoundedMinute = session_.Options.SharedRoundedMinute;
    context.titleColour = detail::SystemButtonFaceColour();
    context.totalColour = startup::G().Estimates.ViewExtendedColors[size_t(slot)];
    context.protection.GroupChangeIsLocked = session_.Options.GroupChangeIsLocked;
    return context;
}

// The column definitions of this view are made current first, since the column layout and the row
// build that follow depend on them.
void NomenclaturePart::EnterNomenclatureView()
{
    session_.Window->Find<calc::CalcWindow>()->CopyColumnDefinitions(calc::NomToCurrent);
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel()) {
        // Lives only while the sort-key lists are filled; the build below runs with the commands'
        // earlier state.
        const QuietNomenclatureTools quiet;
        nomenclature::FillNomenclatureSortKeys(*tools, session_.Window->QuotationID, session_.Options.TheKeyOne,
                                               session_.Options.TheKeyTwo);
    }
    session_.TaskCurrentlyOpen = NomOpenNothingKey;
    panel_->setText(Text(NomBuildingText));
    // A full build recomputes the tasks' quantities in the estimate; the cached view needs none.
    if (session_.MustRefreshOnceMoreNoms)
        RefreshTheNoms();
    else
        BuildNomenclature(false, false);
    // Cleared here for both branches, because a visit has now used up the pending refresh.
    session_.MustRefreshOnceMoreNoms = false;
}

void NomenclaturePart::LeaveNomenclatureView()
{
    // A pending regroup must not fire once another view is shown, and the callback waiting for it
    // is dropped as well.
    timer11_.stop();
    afterBuild_ = nullptr;
    // A build still running sees this at its next progress call and stops.
    session_.Nomenclature.ExitPaging = true;
    sheet::Sheet& sheet = Sheet();
    const sheet::CellRef active = sheet.activeCell();
    // Brings the active cell to row 1 or below and out of the key columns before the position is
    // taken.
    sheet.setActiveCell(std::max(1, active.row), std::max(nomview::FirstFieldColumn, active.col));
    // Taken now because the same sheet may show a minute next, after which the article can no
    // longer be read from it.
    leftAt_ = RememberNomPosition();
    // Only a sheet rebuilt during this visit is worth writing, and not while a build is
    // unfinished, as the cache would then hold part of the rows.
    if (session_.NeedANomRefresh && !session_.Nomenclature.TheNomInPaging)
        WriteCacheFiles();
    session_.NeedANomRefresh = false;
}

void NomenclaturePart::WriteCacheFiles()
{
    const int last = std::max(nomview::FirstFieldColumn, int(session_.Minute.Map.LastBuiltColumn));
    try {
        // The old file goes first. BuildNomenclature takes the presence of this file as proof of a
        // usable cache, so a failed write must not leave the old one behind.
        QFile::remove(CacheFile(QLatin1Char('T')));
        sheet::WriteVts(*session_.Workbooks[2], CacheFile(QLatin1Char('T')));
        // QSaveFile replaces the old headings only at commit, so an interrupted write leaves the
        // previous file whole.
        QSaveFile headings(CacheFile(QLatin1Char('Z')));
        if (headings.open(QIODevice::WriteOnly | QIODevice::Text)) {
            QTextStream out(&headings);
            // One heading per line, starting at the first field column; ReloadFromCache reads them
            // back in the same order.
            for (int col = nomview::FirstFieldColumn; col <= last; ++col)
                out << Sheet().colHeading(col) << '\n';
            out.flush();
            headings.commit();
        }
        // Remembered so that the reload knows which column's heading is the last.
        session_.Nomenclature.TheSavedLastColInNOM = last;
    } catch (const std::exception&) {
        // Without its cache the next visit builds the view again.
        QFile::remove(CacheFile(QLatin1Char('T')));
    }
}

void NomenclaturePart::GroupTheRowsInNom()
{
    if (session_.Nomenclature.TheNomInPaging) {
        // Never nested: the running build stops and the regroup comes after it.
        session_.Nomenclature.ExitPaging = true;
        timer11_.start();
        return;
    }
    // Without this flag BuildNomenclature could take the cached sheet, which still has the old
    // grouping.
    session_.NeedANomRefresh = true;
    BuildNomenclature(false, false);
}

// Unlike a regroup, this finds the row again by the full text of its cells, read before the build
// wipes the sheet.
void NomenclaturePart::RefreshTheNoms()
{
    if (session_.Window->TheWhereAmIString != QLatin1String("N")) {
        // Outside the view: its next visit rebuilds it.
        session_.NeedANomRefresh = true;
        session_.MustRefreshOnceMoreNoms = true;
        return;
    }
    // A second refresh never runs inside the first. What the timer starts later is
    // GroupTheRowsInNom, which also does a full build.
    if (session_.Nomenclature.TheNomInPaging) {
        session_.Nomenclature.ExitPaging = true;
        timer11_.start();
        return;
    }
    const sheet::Sheet& sheet = Sheet();
    const int row = sheet.activeCell().row;
    // If there is no active row the buffer stays empty, and the cursor then goes to row 1.
    buffer_.clear();
    for (int col = nomview::FirstFieldColumn; row >= 1 && col <= sheet.lastCol(); ++col)
        buffer_ << sheet.text(row, col);
    bufferColumn_ = sheet.activeCell().col;
    session_.NeedANomRefresh = true;
    session_.MustRefreshOnceMoreNoms = false;
    BuildNomenclature(false, true);
}

// Asks for a rebuild and optionally for something to be done after it. An empty function leaves a
// callback set earlier in place.
void NomenclaturePart::StopAndRegroup(std::function<void()> afterwards)
{
    if (afterwards)
        afterBuild_ = std::move(afterwards);
    // Set even when no build is running; BuildNomenclature clears it when it starts.
    session_.Nomenclature.ExitPaging = true;
    timer11_.start();
}

// A single branch cannot be shown while tasks are linked. The refusal needs three things: the
// links-off bit clear, a branch selected, and a task with a link number above 0.
bool NomenclaturePart::BranchRefused()
{
    const QString& branch = session_.TheNomTreeSelector;
    if ((session_.Options.EnvirWord & detail::LinksOffBit) != 0 || nomview::BranchPrefix(branch).isEmpty())
        return false;
    const sheet::Sheet& tasks = session_.Workbooks[0]->sheet(1);
    bool linked = false;
    // Rows 3 to count + 3 are read, both included: a tree of 10 items means rows 3 to 13. The loop
    // ends at the first link.
    for (int row = 3; row <= session_.Tree.count() + 3 && !linked; ++row)
        linked = tasks.number(row, NomLinkNumberColumn) > 0;
    if (!linked)
        return false;
    ui::MsgBox(Text(NomBranchRefusedText), ui::vbInformation, Text(NomBranchRefusedTitle));
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel())
        if (toolbar::Tool* list = tools->tool(QStringLiteral("ID_SelectTheTree"))) {
            // The list is reset by the program, so the guard keeps the change from running the
            // tool's own command and starting another build.
            const QuietNomenclatureTools quiet;
            list->clearItems();
            list->addItem(Text(NomWholeEstimateText));
            list->setListIndex(0);
        }
    // Cleared together with the list, so the next build covers the whole estimate as the tool now
    // shows.
    session_.TheNomTreeSelector.clear();
    return true;
}

// Only disables. EndBuild brings tools back through EnableNomenclatureTools and the menu update
// that follows it.
void NomenclaturePart::LockTools()
{
    toolbar::ToolBarModel* tools = toolbars::MainToolBarModel();
    if (!tools)
        return;
    for (const char* id : NomBuildLockedTools)
        if (toolbar::Tool* tool = tools->tool(QLatin1String(id)))
            tool->setEnabled(false);
}

bool NomenclaturePart::Progress(int written, int total)
{
    // Events run now and then, the progress shown: a tool changed meanwhile stops this build.
    if (written == 0) {
        // The first call, with 0 lines written, brings the total; it is kept for the later texts
        // and for the final count in FullBuild.
        lineCount_ = total;
        QCoreApplication::processEvents();
        pumped_.start();
    } else if (written % NomPumpEveryLines == 0 && pumped_.elapsed() >= NomPumpEveryMs) {
        panel_->setText(Text(NomProgressText) + QStringLiteral(" %1/%2").arg(written + 1).arg(lineCount_));
        // This is where a tool or a view change can get in and set ExitPaging, which the return
        // value then reports.
        QCoreApplication::processEvents();
        pumped_.restart();
    }
    // False asks the row builder to stop.
    return !session_.Nomenclature.ExitPaging && !session_.Quitting;
}

// The one way into a build. With skipToolsAndCursor neither the tools are locked nor the cursor
// moved; with cursorFromBuffer the row is found from the texts RefreshTheNoms kept.
void NomenclaturePart::BuildNomenclature(bool skipToolsAndCursor, bool cursorFromBuffer)
{
    nomview::ViewState& state = session_.Nomenclature;
    if (state.TheNomInPaging) {
        state.ExitPaging = true;
        timer11_.start();
        return;
    }
    // Set before the branch check, because its message box runs events and a request arriving then
    // must find a build under way.
    state.TheNomInPaging = true;
    state.ExitPaging = false;
    sheet::Workbook& book = *session_.Workbooks[2];
    if (BranchRefused()) {
        // Nothing is built, so the waiting callback is dropped and the paging flag released before
        // leaving.
        afterBuild_ = nullptr;
        state.TheNomInPaging = false;
        session_.Window->GiveFocusTOActiveControl();
        return;
    }
    // A sheet that shows a minute now gives no position: the one kept when the view was left serves.
    const Position position = skipToolsAndCursor || cursorFromBuffer ? Position{}
                              : session_.Minute.MinuteSheetRebuilt  ? leftAt_
                                                                    : RememberNomPosition();
    startup::EnableEstimateWindows(false);
    if (!skipToolsAndCursor)
        LockTools();
    // Kept and restored, since the build may itself be started while the flag is already up.
    const bool wasRunningRecall = session_.RunningRecall;
    session_.RunningRecall = true;
    book.setRepaint(false);
    // The cache counts only if no refresh is due and the sheet file exists.
    const bool fromCache = !session_.NeedANomRefresh && QFile::exists(CacheFile(QLatin1Char('T')));
    // The sheet still holds the cached view when no minute was shown in it since.
    const bool sheetHoldsView = fromCache && !session_.Minute.MinuteSheetRebuilt;
    // When the sheet still holds the view, neither branch runs and only EndBuild does its work.
    if (fromCache && !sheetHoldsView)
        ReloadFromCache();
    else if (!fromCache)
        FullBuild();
    session_.RunningRecall = wasRunningRecall;
    // Covers a stop in either path, as a cache that cannot be read also ends in a full build.
    if (state.ExitPaging) {
        // Stopped: whoever stopped it builds again and unlocks the tools at its end.
        state.TheNomInPaging = false;
        book.setRepaint(true);
        return;
    }
    EndBuild(skipToolsAndCursor, cursorFromBuffer, position);
}

void NomenclaturePart::LayOutColumns()
{
    session_.Window->Find<calc::MinuteSheetHost>()->LayOutMinuteSheet(false);
}

void NomenclaturePart::FullBuild()
{
    // Order matters here: columns laid out, quantities recalled, protection lifted, rows written.
    // EndBuild protects the sheet again.
    nomview::ViewState& state = session_.Nomenclature;
    state.TotalAreShownInNomenclatures = false;
    panel_->setText(Text(NomBuildingText));
    panel_->show();
    panel_->raise();
    LayOutColumns();
    const nomview::BuildChoices choices = Choices();
    // Held false during the column layout above and given its real value only now: true unless
    // each line is shown as its own row.
    state.TotalAreShownInNomenclatures = !choices.lineMode;
    session_.Window->Find<calc::CalcWindow>()->RecallInternalQuantities(false, false);
    sheet::Sheet& sheet = Sheet();
    sheet.setProtected(false);
    sheet::Workbook& book = *session_.Workbooks[2];
    book.beginBulkWrite();
    const nomview::BuildOutcome outcome = nomview::BuildNomenclatureRows(
        session_.WPRObject, sheet, choices, Context(), [this](int written, int total) { return Progress(written, total); });
    // Ends the bulk write before the outcome is looked at, so that it is closed after a stopped
    // build too.
    book.endBulkWrite();
    if (outcome.stopped)
        return;
    // Both places take the same number, so 840 lines read 840/840.
    panel_->setText(Text(NomProgressText) + QStringLiteral(" %1/%1").arg(lineCount_));
    // A missing task is reported, but the rows already written stay and the build counts as
    // finished.
    if (outcome.taskMissing)
        ui::MsgBox(Text(NomMissingTaskText), ui::vbCritical, Text(NomMissingTaskTitle));
    sheet.setTopLeft(1, GetFirstVisibleNomColumn());
    sheet.setActiveCell(1, GetFirstVisibleNomColumn());
}

void NomenclaturePart::ReloadFromCache()
{
    LayOutColumns();
    try {
        sheet::ReadVts(*session_.Workbooks[2], CacheFile(QLatin1Char('T')));
    } catch (const std::exception&) {
        // An unreadable cache turns into a full build. The flag is raised so that leaving the view
        // writes a new cache.
        session_.NeedANomRefresh = true;
        FullBuild();
        return;
    }
    sheet::Sheet& sheet = Sheet();
    // Fits the row count to what was read, keeping at least one row when the cache is empty.
    sheet.setRowCount(std::max(1, sheet.lastRow()));
    QFile headings(CacheFile(QLatin1Char('Z')));
    // If the headings file cannot be opened, the headings set by the column layout remain.
    if (headings.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&headings);
        for (int col = nomview::FirstFieldColumn; !in.atEnd() && col <= session_.Nomenclature.TheSavedLastColInNOM;
             ++col)
            sheet.setColHeading(col, in.readLine());
    }
    session_.Window->Form_Resize();
}

// Closes a build that ran to its end; a stopped one never gets here. The cursor is placed before
// the tools are updated because one of them depends on the current row, and the waiting callback
// is taken out before it is queued, so it runs once.
void NomenclaturePart::EndBuild(bool skipToolsAndCursor, bool cursorFromBuffer, const Position& position)
{
    sheet::Sheet& sheet = Sheet();
    sheet.setProtected(true);
    session_.Nomenclature.TheNomInPaging = false;
    // From here on the sheet holds the nomenclature again, which lets a later visit reuse it
    // without reading the cache.
    session_.Minute.MinuteSheetRebuilt = false;
    // List columns read left, on one line.
    const auto& defs = startup::G().Estimates.ViewColumnDefs[size_t(session_.Window->QuotationID)];
    for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount; ++field) {
        const int col = session_.Minute.Map.GetTheColFromField(field);
        // Skips fields without a column in this view, fields that are not placed and fields
        // without a list.
        if (col < nomview::FirstFieldColumn || defs[size_t(field)].PositionOfField <= 0 || !defs[size_t(field)].ListBox)
            continue;
        sheet.modifyFormat({1, col, std::max(1, sheet.rowCount()), col}, [](sheet::CellFormat& f) {
            f.alignment.horizontal = sheet::HAlign::Left;
            f.alignment.wrap = false;
            f.alignment.vertical = sheet::VAlign::Center;
        });
    }
    if (!skipToolsAndCursor) {
        if (cursorFromBuffer)
            RestoreFromBuffer();
        else
            RestorePosition(position);
    }
    panel_->hide();
    EnableNomenclatureTools();
    toolbars::UpdateMenusForCurrentView(0);
    // Asked last, for the row the cursor has just been put on.
    if (toolbar::ToolBarModel* tools = toolbars::MainToolBarModel())
        toolbars::EnableTool(*tools, QStringLiteral("ID_Reporterlesvaleurs"),
                             nomview::CarriesBack(sheet, sheet.activeCell().row, session_.Options.NomRowMode));
    startup::EnableEstimateWindows(true);
    session_.Workbooks[2]->setRepaint(true);
    // Once the build has returned to the event loop.
    if (afterBuild_)
        QTimer::singleShot(0, this, std::exchange(afterBuild_, nullptr));
}

void NomenclaturePart::EnableNomenclatureTools()
{
    toolbar::ToolBarModel* tools = toolbars::MainToolBarModel();
    if (!tools)
        return;
    // The view's tables then disable those whose command is not there.
    const bool onlyGroups = session_.Options.NomGroupTheRows == nomview::GroupKeysOnly;
    for (const char* id : NomEnabledAfterBuild)
        if (toolbar::Tool* tool = tools->tool(QLatin1String(id)))
            tool->setEnabled(!(onlyGroups && QLatin1String(id) == QLatin1String("ID_Modeligne")));
}

// A column 90 units wide, about a third of a character, counts as not shown; one of 91 does. If no
// column qualifies, the first field column is returned.
int NomenclaturePart::GetFirstVisibleNomColumn() const
{
    const sheet::Sheet& sheet = Sheet();
    for (int col = nomview::FirstFieldColumn; col <= sheet::MaxCols; ++col)
        if (!sheet.colHidden(col) && sheet.colWidthChars256(col) > NomNarrowestShownColumn)
            return col;
    return nomview::FirstFieldColumn;
}

// Remembers an article by its texts rather than its row number, since a rebuild can put it on
// another row.
NomenclaturePart::Position NomenclaturePart::RememberNomPosition() const
{
    Position position;
    const sheet::Sheet& sheet = Sheet();
    const minute::ColumnMap& map = session_.Minute.Map;
    const auto read = [&](int row) {
        QStringList texts;
        for (int field : NomIdentityFields) {
            const int col = map.GetTheColFromField(field);
            // A field without a column gives an empty text, so the list keeps one entry per
            // identity field and the indexes stay aligned.
            texts << (col >= nomview::FirstFieldColumn ? sheet.text(row, col) : QString());
        }
        return texts;
    };
    int row = sheet.activeCell().row;
    position.column = sheet.activeCell().col;
    // Without a row the texts stay empty, which RestorePosition takes as a sign to stay on row 1.
    if (row < 1 || sheet.lastRow() < 1)
        return position;
    if (session_.Options.NomGroupTheRows < nomview::GroupKeysOnly) {
        position.texts = read(row);
        return position;
    }
    // Only group rows are shown: the row of a key value, whose article fields are empty.
    const int quantity = map.GetTheColFromField(minute::SlotQuantity);
    // Climbs from the active row to the nearest heading: a row with a first text, the other
    // identity texts empty and no quantity. From an article in row 9 whose heading is row 6, the
    // texts of row 6 are kept.
    for (; row >= 1; --row) {
        position.texts = read(row);
        const bool bare = std::all_of(position.texts.begin() + 1, position.texts.end(),
                                      [](const QString& t) { return t.isEmpty(); }) &&
                          (quantity < nomview::FirstFieldColumn || sheet.text(row, quantity).isEmpty());
        if (!position.texts[0].isEmpty() && bare)
            break;
    }
    // No heading was found above, so the first row stands in.
    if (row < 1)
        position.texts = read(1);
    return position;
}

void NomenclaturePart::RestorePosition(const Position& position)
{
    sheet::Sheet& sheet = Sheet();
    const int first = GetFirstVisibleNomColumn();
    // The top of the sheet is the fallback and stays in force when no row matches.
    sheet.setActiveCell(1, first);
    sheet.setTopLeft(1, first);
    if (position.texts.isEmpty())
        return;
    const minute::ColumnMap& map = session_.Minute.Map;
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        bool same = true;
        for (int i = 0; i < int(std::size(NomIdentityFields)) && same; ++i) {
            const int col = map.GetTheColFromField(NomIdentityFields[i]);
            // A column no longer present counts as equal, so changed columns do not spoil the
            // match. Spaces at the ends are ignored.
            same = col < nomview::FirstFieldColumn || sheet.text(row, col).trimmed() == position.texts[i].trimmed();
        }
        if (!same)
            continue;
        // A hidden row of the article (its lines, grouped) gives way to the first shown one after it.
        int shown = row;
        // Stops at the last row even if that one is hidden.
        while (shown < sheet.lastRow() && sheet.rowHidden(shown))
            ++shown;
        sheet.setActiveCell(shown, std::max(nomview::FirstFieldColumn, position.column));
        sheet.setTopLeft(shown, first);
        // The first match wins, so of several rows with equal texts the topmost is taken.
        return;
    }
}

void NomenclaturePart::RestoreFromBuffer()
{
    sheet::Sheet& sheet = Sheet();
    // The last five columns take no part. With 28 kept texts and a last column of 30, the first 25
    // are compared.
    const int compared = std::min(int(buffer_.size()), std::max(0, sheet.lastCol() - NomBufferColumnsLeftOut));
    for (int row = 1; row <= sheet.rowCount() && !buffer_.isEmpty(); ++row) {
        // Hidden rows are passed over, so the cursor lands on a row the user can see.
        if (sheet.rowHidden(row))
            continue;
        bool same = true;
        // Compares the exact text, untrimmed, and stops at the first difference.
        for (int i = 0; i < compared && same; ++i)
            same = sheet.text(row, nomview::FirstFieldColumn + i) == buffer_[i];
        if (same) {
            sheet.setActiveCell(row, std::max(nomview::FirstFieldColumn, bufferColumn_));
            sheet.setTopLeft(row, GetFirstVisibleNomColumn());
            return;
        }
    }
    // Reached when the buffer is empty or its row no longer exists, for instance after the values
    // in it have changed.
    const int first = GetFirstVisibleNomColumn();
    sheet.setActiveCell(1, first);
    sheet.setTopLeft(1, first);
}

} // namespace estimatewindow

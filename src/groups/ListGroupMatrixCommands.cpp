// The group window's toolbar, its modes, write access, idle shrinking and the
// commands that change the groups or the base.
#include "database/BaseCompaction.h"
#include "database/RightsFile.h"
#include "groups/EditTheTree.h"
#include "groups/GroupDocument.h"
#include "groups/GroupExcelExportDialog.h"
#include "groups/GroupExcelImportDialog.h"
#include "groups/GroupListModel.h"
#include "groups/GroupRunPanel.h"
#include "groups/GroupWorkbookWindow.h"
#include "groups/ListGroupMatrix.h"
#include "platform/dao/Collation.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/toolbar/ToolBarView.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/SpreadsheetServices.h"
#include "transfer/Globals.h"
#include "transfer/GroupInsertion.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <utility>

namespace groups {

using startup::Text;

namespace {

// Above this tick limit the window never shrinks.
constexpr int NeverIdleLimit = 100;

// The tools in three rows: the window and the list, the groups, their
// workbooks and exchanges. A short caption on the button, the full text as
// its tip; id "|" is a separator.
struct GroupTool {
    // Has to be one of the three band names below: BuildToolbar looks the band up by this text and
    // uses the result at once.
    const char* band;
    const char* id;
    toolbar::ToolKind kind;
    // Text number of the tip. Zero is what marks a separator: BuildToolbar tests this field and
    // not the id "|", so a real tool needs a tip other than zero.
    int tip;
    int caption;
};

constexpr char WindowBand[] = "OnlyOne";
constexpr char GroupsBand[] = "Groups";
constexpr char ExchangeBand[] = "Exchange";

// The order here is the order on the bar, since BuildToolbar appends row by row. ID_Ehance and
// ID_Disconnected share their texts; SetGroupToolStates shows the first while the window is shrunk
// with its base open and the second once the base is released, so the two are not seen together.
const GroupTool GroupTools[] = {
    {WindowBand, "ID_Base", toolbar::ToolKind::Button, 5932, 9059},
    {WindowBand, "ID_InsertGroup", toolbar::ToolKind::Button, 3597, 9060},
    {WindowBand, "ID_InsertGroupAndReplace", toolbar::ToolKind::Button, 3596, 9061},
    {WindowBand, "ID_CancelSelection", toolbar::ToolKind::Button, 990, 9062},
    {WindowBand, "|", toolbar::ToolKind::Button, 0, 0},
    {WindowBand, "ID_Reduce", toolbar::ToolKind::Button, 5714, 9063},
    {WindowBand, "ID_Ehance", toolbar::ToolKind::Button, 917, 9064},
    {WindowBand, "ID_Disconnected", toolbar::ToolKind::Button, 917, 9064},
    {WindowBand, "ID_Reduced", toolbar::ToolKind::StateButton, 886, 9065},
    {WindowBand, "ID_Large", toolbar::ToolKind::StateButton, 884, 9066},
    {WindowBand, "ID_EditMode", toolbar::ToolKind::StateButton, 885, 9067},
    {WindowBand, "|", toolbar::ToolKind::Button, 0, 0},
    {WindowBand, "ID_Tree", toolbar::ToolKind::StateButton, 892, 9068},
    {WindowBand, "ID_EditTree", toolbar::ToolKind::Button, 2283, 9069},
    {WindowBand, "|", toolbar::ToolKind::Button, 0, 0},
    {WindowBand, "ID_ViewWhat", toolbar::ToolKind::ComboBox, 2123, 2123},
    {GroupsBand, "ID_NewGroup", toolbar::ToolKind::Button, 935, 9070},
    {GroupsBand, "ID_DuplicateGroup", toolbar::ToolKind::Button, 1808, 9071},
    {GroupsBand, "ID_KillGroup", toolbar::ToolKind::Button, 6180, 9077},
    {GroupsBand, "|", toolbar::ToolKind::Button, 0, 0},
    {GroupsBand, "ID_InsertVirtualArticle", toolbar::ToolKind::Button, 8105, 9196},
    {GroupsBand, "ID_KillArticles", toolbar::ToolKind::Button, 6177, 9197},
    {GroupsBand, "|", toolbar::ToolKind::Button, 0, 0},
    {GroupsBand, "ID_Optimize", toolbar::ToolKind::Button, 5131, 9078},
    {GroupsBand, "ID_CheckGroup", toolbar::ToolKind::Button, 6663, 9079},
    {GroupsBand, "ID_FromBaseToGroup", toolbar::ToolKind::Button, 9121, 9122},
    {GroupsBand, "|", toolbar::ToolKind::Button, 0, 0},
    {GroupsBand, "ID_ImportXLFrame", toolbar::ToolKind::Button, 3243, 9083},
    {GroupsBand, "|", toolbar::ToolKind::Button, 0, 0},
    {GroupsBand, "ID_Word", toolbar::ToolKind::Button, 2506, 2506},
    {GroupsBand, "ID_KillWord", toolbar::ToolKind::Button, 2166, 2166},
    {ExchangeBand, "ID_WholeExport", toolbar::ToolKind::Button, 2726, 9080},
    {ExchangeBand, "ID_ExportExcel", toolbar::ToolKind::Button, 2735, 9084},
    {ExchangeBand, "ID_ImportExcel", toolbar::ToolKind::Button, 3256, 9085},
    {ExchangeBand, "|", toolbar::ToolKind::Button, 0, 0},
    {ExchangeBand, "ID_CreateCalcul", toolbar::ToolKind::Button, 9075, 9081},
    {ExchangeBand, "ID_KillCalcul", toolbar::ToolKind::Button, 9076, 9082},
    {ExchangeBand, "|", toolbar::ToolKind::Button, 0, 0},
    {ExchangeBand, "ID_CalcEditor", toolbar::ToolKind::Button, 2379, 2379},
    {ExchangeBand, "ID_PasteName", toolbar::ToolKind::Button, 1630, 9123},
};

// Width of the view choice, pixels.
constexpr int ViewWhatWidth = 220;

QString Joined(int first, int second)
{
    return Text(first) + QStringLiteral("\r\r") + Text(second);
}

// The error number is padded with zeros to six digits, so 3356 reads "003356". Callers that have
// no number pass 0, which reads "000000", and an empty description.
QString ErrorLayout(int text, int error, const QString& description)
{
    return Text(text) + QStringLiteral("\r\r") + Text(2538) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(error, 6, 10, QLatin1Char('0')) + QLatin1Char('\r') + description;
}

// The insert tools go on only over a minute whose selection cuts no supplier
// configuration block, and, over a group kept as a block, when the user agrees.
bool InsertToolMayGo(transfer::GroupInsertTarget* target, bool replace)
{
    if (target == nullptr)
        return true; // the insertion beeps
    const transfer::GroupEstimateContext context = target->EstimateContext();
    if (context.viewLetter != QLatin1String("M"))
        return false;
    const int blocks = target->SelectedConfigurationBlocks();
    // The conditional covers the whole test, so each tool has its own pair of accepted values.
    // With a result of 1 the replacement goes on and the plain insertion is refused; with -2 it is
    // the other way round; 0 suits both.
    if (replace ? blocks != 0 && blocks != 1 : blocks != 0 && blocks != -2) {
        ui::MsgBox(Text(replace ? 3473 : 3345) + QStringLiteral("\r\r") + Text(5642), ui::vbExclamation, Text(1694));
        return false;
    }
    // The question comes up when blocks are kept, through either the structure display or the
    // option bit, and the selection is on a group as well. No is the default button, so pressing
    // Enter refuses.
    const bool blocksKept = context.structureShown || (context.newDataOptions & transfer::GroupBlocksBit) != 0;
    return !blocksKept || !target->SelectionOnAGroup() ||
           ui::MsgBox(Text(8137) + QStringLiteral("\r\r") + Text(2638),
                      ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(8138)) == ui::vbYes;
}

} // namespace

// Adds the three bands, then the tools of the table, then the band "Editing", and creates the view
// last, over the finished model. It needs frame_ to exist already. Tools are found by their id
// afterwards, so an id changed in the table must also change in SSActiveToolBars1_ToolClick and
// SetGroupToolStates.
void ListGroupMatrix::BuildToolbar()
{
    SSActiveToolBars1 = new toolbar::ToolBarModel(this);
    int row = 0;
    for (const char* name : {WindowBand, GroupsBand, ExchangeBand})
        SSActiveToolBars1->addBand(QString::fromLatin1(name), toolbar::BandKind::ToolBar)
            ->setDock(toolbar::DockArea::Top, row++, 0);
    for (const GroupTool& t : GroupTools) {
        toolbar::Band* band = SSActiveToolBars1->band(QString::fromLatin1(t.band));
        if (t.tip == 0) {
            band->appendSeparator();
            continue;
        }
        toolbar::Tool* tool = SSActiveToolBars1->addTool(QString::fromLatin1(t.id), t.kind);
        tool->setCaption(Text(t.caption));
        tool->setToolTip(Text(t.tip));
        band->appendTool(tool->id());
    }
    toolbar::Tool* viewWhat = SSActiveToolBars1->tool(QStringLiteral("ID_ViewWhat"));
    viewWhat->setWidth(ViewWhatWidth);
    viewWhat->addItem(Text(4604));
    viewWhat->addItem(Text(2123));
    BuildEditingBand();
    SSActiveToolBars1->ToolClick = [this](const QString& id) { SSActiveToolBars1_ToolClick(id); };
    SSActiveToolBars1->ComboChange = [this](const QString& id) {
        // ViewWhat_Change sets the box itself with toolbarBusy_ raised. Without this test such a
        // change could be taken for the user's choice and saved as a setting.
        if (toolbarBusy_)
            return;
        if (id.compare(QLatin1String("ID_ViewWhat"), Qt::CaseInsensitive) != 0) {
            // Passed on before toolbarBusy_ is raised here, because SSActiveToolBars1_ToolClick
            // returns at once while the flag is set.
            SSActiveToolBars1_ToolClick(id); // the format boxes of "Editing"
            return;
        }
        toolbarBusy_ = true;
        // Index 0 is the composition alone, any other index adds the insertion options. The flag
        // is the reference that ViewWhat_Change reads, so it has to be set before that call.
        firstViewChoice_ = SSActiveToolBars1->tool(id)->listIndex() == 0;
        ViewWhat_Change();
        SaveGroupWindowSettings();
        toolbarBusy_ = false;
    };
    toolbarView_ = new toolbar::ToolBarView(*SSActiveToolBars1, *frame_);
}

// Runs one tool at a time: toolbarBusy_ drops clicks that arrive while a command is still running,
// for instance during a message box. Each way out must lower the flag again, or the toolbar stays
// deaf. An id that no test here takes goes to RunGroupCalcTool and then to RunEditingTool.
void ListGroupMatrix::SSActiveToolBars1_ToolClick(const QString& id)
{
    if (toolbarBusy_)
        return;
    toolbarBusy_ = true;
    // Opens the base again and unfolds the window before any command. This is the work behind
    // ID_Ehance and ID_Disconnected, which have no branch of their own below. It also means that
    // ID_Reduce on a shrunk window unfolds it first and then shrinks it again.
    if (!ReconnectAfterIdle(false)) {
        toolbarBusy_ = false;
        return;
    }
    const auto is = [&id](const char* name) { return id.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("ID_Base"))
        OpenAnotherBase();
    else if (is("ID_CheckGroup"))
        CheckTheGroups();
    else if (is("ID_CancelSelection"))
        CancelGroupMarks();
    else if (is("ID_Reduce"))
        ReduceGroupWindow();
    else if (is("ID_Large") || is("ID_Reduced")) {
        // The group shown is saved while the mode is still edit and the base still open for
        // writing; ReopenGroupDatabase(false) then closes it and opens it read-only. Changing the
        // mode or the base first would leave the save without write access.
        if (SharedModeEdit == EditMode) {
            RecordTheCurrentGroupShown(true);
            ReopenGroupDatabase(false);
        }
        SharedModeEdit = is("ID_Large") ? BrowseMode : SinglePickMode;
        SaveGroupWindowSettings();
        ArrangeGroupWindowMode();
    } else if (is("ID_EditMode")) {
        // The mode changes only once the base is open for writing. After a refusal the old mode
        // stays, and the arrangement below still runs, so that the state buttons show the real
        // mode again and not the one clicked.
        if (SharedModeEdit != EditMode && ReopenGroupDatabase(true)) {
            CancelGroupMarks();
            SharedModeEdit = EditMode;
            SaveGroupWindowSettings();
            Composition->SkipNextGroupRecording = true;
        }
        ArrangeGroupWindowMode();
        ShowCurrentGroup();
    } else if (is("ID_Tree")) {
        if (ConfirmDiscardMarkedGroups(false))
            ToggleFamiliesTree();
        // Set from ListOrder and not from the click: the user may keep the marks, or
        // ToggleFamiliesTree may return without changing the order, and the button must then go
        // back to its former state.
        SSActiveToolBars1->tool(QStringLiteral("ID_Tree"))->setState(ListOrder == TreeOrder ? 1 : 0);
    } else if (is("ID_EditTree")) {
        if (ListOrder == TreeOrder)
            EditGroupFamilies();
    } else if (is("ID_NewGroup") || is("ID_DuplicateGroup") || is("ID_KillGroup")) {
        if (LeaveTreeFirst()) {
            if (is("ID_KillGroup"))
                DeleteCurrentGroup();
            else
                AddOrDuplicateGroup(is("ID_DuplicateGroup"));
            // Set whatever came of the command, as the nodes may no longer match the groups; after
            // a declined deletion this costs no more than a needless rebuild. A base without a
            // families table has no tree to rebuild.
            treeNeedsRebuild_ = HasTreeTable;
        }
    } else if (is("ID_Optimize"))
        OptimizeGroupDatabase();
    else if (is("ID_InsertGroup") || is("ID_InsertGroupAndReplace")) {
        if (InsertToolMayGo(InsertionTarget(), is("ID_InsertGroupAndReplace")))
            InsertGroups(is("ID_InsertGroupAndReplace"));
    } else if (is("ID_InsertVirtualArticle") || is("ID_KillArticles")) {
        if (!(is("ID_KillArticles") ? Composition->KillCurrentRow() : Composition->InsertVirtualRow()))
            ui::Beep();
    } else if (is("ID_Cancel"))
        Composition->UndoLastCommand();
    else if (is("ID_FindReplace"))
        Composition->FindAndReplaceInGroupCalc();
    else if (is("ID_FromBaseToGroup"))
        Composition->GoToArticleOfGroupRow();
    else if (is("ID_PasteName"))
        Composition->PasteNameInGroupCalc();
    else if (is("ID_WriteVar"))
        Composition->WriteVariableInGroupCalc();
    else if (is("ID_WholeExport") && LeaveTreeFirst()) {
        RunWholeExport(*this);
        ApplyGroupFilterPattern(Text(6346));
    } else if (is("ID_ImportXLFrame") && LeaveTreeFirst())
        RunFrameImport(*this);
    else if (is("ID_ImportExcel"))
        RunSheetImport(*this);
    else if (is("ID_ExportExcel"))
        RunShownGroupExport(*this);
    else if ((is("ID_Word") || is("ID_KillWord")) && UpgradeGroupsTable())
        ; // the window closed itself, or the user declined
    else if (is("ID_Word"))
        EditGroupWordDocument(*this);
    else if (is("ID_KillWord"))
        KillGroupWordDocument(*this);
    else if (!RunGroupCalcTool(*this, id))
        RunEditingTool(id);
    // A command can close the window. Once closing has begun, the tools, the focus and the idle
    // timer are left alone.
    if (!closing_) {
        SetGroupToolStates();
        GiveFocusToSSSheet();
        ReinitTimer10();
    }
    toolbarBusy_ = false;
}

// Works both ways through ReloadGroupListAndTree, which acts on the current ListOrder: called in
// tree order it returns to the list by name, called in reference order it shows the tree. That is
// why the order is brought to ReferenceOrder before the last call.
void ListGroupMatrix::ToggleFamiliesTree()
{
    if (ListOrder == TreeOrder) {
        ReloadGroupListAndTree(); // back to the list by name
        return;
    }
    // Adding the families table writes to the base, which is open for writing in edit mode only.
    // In the other modes the user just gets a message.
    if (!HasTreeTable && SharedModeEdit != EditMode) {
        ui::MsgBox(Text(1407), ui::vbExclamation, Text(5237));
        return;
    }
    if (!HasTreeTable) {
        if (ui::MsgBox(Joined(1406, 2089), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(1880)) !=
            ui::vbYes)
            return;
        // ErrorNumberOf gives 0 when the call went through. After a failure HasTreeTable stays
        // false and the method returns with the list and its order untouched.
        HasTreeTable = dao::ErrorNumberOf([&] { AddFamiliesTable(base_); }) == 0;
        treeNeedsRebuild_ = HasTreeTable;
        if (!HasTreeTable)
            return;
    }
    // The tree follows the list by reference.
    if (ListOrder != ReferenceOrder) {
        ListOrder = ReferenceOrder;
        FillInTheGroupBook();
    }
    ReloadGroupListAndTree();
}

// While the tree is shown, a command on whole groups first goes back to the list by name.
bool ListGroupMatrix::LeaveTreeFirst()
{
    // True means that the calling command may go on. In list order nothing is asked. In tree order
    // the user must agree to leave the tree and then, if that was a Yes, to lose the marks; a No
    // to either keeps the tree and stops the command.
    if (ListOrder != TreeOrder)
        return true;
    if (ui::MsgBox(Joined(6870, 6797), ui::vbYesNo | ui::vbQuestion, Text(1481)) != ui::vbYes ||
        !ConfirmDiscardMarkedGroups(false))
        return false;
    ReloadGroupListAndTree();
    return true;
}

// The entry for callers outside the toolbar: it inserts after the current line's manner, without
// replacing, and does not pass through the questions of InsertToolMayGo.
void ListGroupMatrix::InsertFromMinute()
{
    InsertGroups(false);
}

// Null both when no provider is registered and when the provider has no active target, so callers
// test for null.
transfer::GroupInsertTarget* ListGroupMatrix::InsertionTarget()
{
    const auto& active = transfer::G().ActiveGroupTarget;
    return active ? active() : nullptr;
}

// Gathers the base, the options and the groups into one request and leaves the insertion to
// InsertGroupsIntoMinute. The outcome then decides about the marks: a faulty quantity makes its
// row current, a failure or refusal leaves the marks for another try, and a success clears them.
void ListGroupMatrix::InsertGroups(bool replaceLine)
{
    ReinitTimer10();
    transfer::GroupInsertTarget* target = InsertionTarget();
    if (target == nullptr || EmptyDatabase)
        return ui::Beep();
    transfer::GroupInsertRequest request;
    request.basePath = ZeFullBaseName;
    request.directory = MyPathNum;
    request.replaceLine = replaceLine;
    request.options.groupDocument = SSCheck[0]->isChecked();
    request.options.articleDocuments = SSCheck[1]->isChecked();
    request.options.articleWorkbooks = SSCheck[2]->isChecked();
    request.options.groupWorkbook = SSCheck[3]->isChecked();
    request.options.keys = Composition->ArticleKeys();
    // The request carries the group's index in the base, not its row, which depends on order and
    // filter. Without a valid current row the field keeps its initial value.
    if (const int row = CurrentRow(); row >= 0 && row < list_.count())
        request.currentGroup = list_.row(row).group.index;
    // Turned round so that the first mark comes first. With rows 4, 9 and 2 marked in that order,
    // the list gives 2, 9, 4 and the vector becomes 4, 9, 2. It must stay unchanged until the
    // outcome is read, because badQuantity is a position in it: 1 means row 9.
    std::vector<int> marked = list_.markedRowsLatestFirst();
    std::reverse(marked.begin(), marked.end());
    for (const int row : marked)
        request.marked.push_back({list_.row(row).group.index, list_.row(row).quantity, list_.row(row).group.name,
                                  SharedModeEdit == EditMode ? QStringList() : list_.row(row).parameters});
    // Events run while the groups go in: the window stays open and awake.
    const bool busy = std::exchange(WindowBusy, true);
    // ReinitTimer10 started the timer at the top of this method. Left running, its ticks could
    // shrink the window or release the base in the middle of the insertion.
    Timer10->stop();
    RunPanel->BeginInsertion();
    request.progress = RunPanel;
    const transfer::GroupInsertOutcome outcome = transfer::InsertGroupsIntoMinute(request, *target);
    RunPanel->End();
    // The former value comes back rather than false, so that an outer operation that had already
    // marked the window busy keeps it so.
    WindowBusy = busy;
    ReinitTimer10();
    if (outcome.badQuantity >= 0 && outcome.badQuantity < int(marked.size()))
        SetCurrentRow(marked[std::size_t(outcome.badQuantity)]);
    else if (!outcome.failed && !outcome.refused && !marked.empty())
        CancelGroupMarks();
}

// Tool states and modes.

void ListGroupMatrix::SetGroupToolStates()
{
    // Computes all states afresh from the mode, the current row, the marks and the connection, so
    // it can be called after any change and in any order. In `set`, the first flag shows the tool
    // and the second enables it.
    const bool edit = SharedModeEdit == EditMode;
    const bool pick = SharedModeEdit == SinglePickMode;
    // Tested first wherever a state depends on the current group; through the && it keeps
    // list_.row(CurrentRow()) from being called with row -1.
    const bool hasGroup = !EmptyDatabase && CurrentRow() >= 0;
    // The tool found is used without a test, so each id must have been added before the first
    // call. ID_Cancel, ID_FindReplace and ID_WriteVar are not in GroupTools and have to come from
    // BuildEditingBand.
    const auto set = [this](const char* id, bool visible, bool enabled) {
        toolbar::Tool* tool = SSActiveToolBars1->tool(QString::fromLatin1(id));
        tool->setVisible(visible);
        tool->setEnabled(enabled);
    };
    EnableInsertGroupTools();
    set("ID_Base", true, !edit);
    set("ID_CancelSelection", !edit, !edit && list_.markedCount() > 0);
    set("ID_Reduce", true, true);
    set("ID_Ehance", reduced_ && !Disconnected, reduced_ && !Disconnected);
    set("ID_Disconnected", Disconnected, Disconnected);
    set("ID_Large", true, SharedModeEdit != BrowseMode);
    set("ID_Reduced", true, !pick);
    set("ID_EditMode", true,
        !edit && !RetrievedWorkbookBlocksEdit &&
            groupsAccessRight_.compare(QLatin1String("RO"), Qt::CaseInsensitive) != 0);
    set("ID_Tree", true, true);
    set("ID_EditTree", !pick, edit && ListOrder == TreeOrder);
    set("ID_NewGroup", !pick, edit);
    set("ID_DuplicateGroup", !pick, edit && hasGroup);
    set("ID_KillGroup", !pick, edit && hasGroup);
    set("ID_Optimize", !pick, edit);
    set("ID_CheckGroup", !pick, hasGroup);
    set("ID_ViewWhat", !pick, !edit && !pick);
    SetEditingToolStates(hasGroup);
    set("ID_Cancel", edit, edit && Composition->CanUndo());
    set("ID_FindReplace", edit, edit && Composition->IntelliGroup);
    set("ID_PasteName", !pick, !pick && Composition->IntelliGroup);
    set("ID_FromBaseToGroup", !pick, hasGroup && !pick);
    set("ID_WriteVar", edit, edit && Composition->IntelliGroup);
    set("ID_WholeExport", !pick, !EmptyDatabase);
    // Splits the calculation tools: a group without a calculation can be given one, a group with
    // one can have it deleted or edited. Creating and deleting need edit mode too; the editor does
    // not.
    const bool calc = hasGroup && CurrentGroupHoldsCalc(*this);
    set("ID_CreateCalcul", !pick, edit && hasGroup && !calc);
    set("ID_KillCalcul", !pick, edit && calc);
    set("ID_CalcEditor", !pick, calc);
    set("ID_ExportExcel", !pick, hasGroup);
    set("ID_Word", !pick, hasGroup);
    set("ID_KillWord", !pick, edit && hasGroup && CurrentGroupHoldsDocument(*this));
    set("ID_ImportXLFrame", !edit && !pick, !edit && !pick && !EmptyDatabase);
    set("ID_ImportExcel", !pick, edit && hasGroup && !list_.row(CurrentRow()).group.locked);
    // The three buttons work as one choice: each is set from SharedModeEdit, so that the button of
    // the current mode is down and the other two are up.
    SSActiveToolBars1->tool(QStringLiteral("ID_Large"))->setState(SharedModeEdit == BrowseMode ? 1 : 0);
    SSActiveToolBars1->tool(QStringLiteral("ID_Reduced"))->setState(pick ? 1 : 0);
    SSActiveToolBars1->tool(QStringLiteral("ID_EditMode"))->setState(edit ? 1 : 0);
}

// The window's text and the base's path; a path of 51 characters or more shows its first
// 3 characters, "..." and its last 47.
QString ListGroupMatrix::BaseTitle() const
{
    // A path of 80 characters, for instance, shows as 3 + 3 + 47 = 53 characters, with the 30 in
    // the middle left out. The end matters most, since it holds the file name.
    constexpr qsizetype LongPath = 51, Head = 3, Tail = 47;
    const QString path = ZeFullBaseName.size() >= LongPath
                             ? ZeFullBaseName.left(Head) + QStringLiteral("...") + ZeFullBaseName.right(Tail)
                             : ZeFullBaseName;
    return Text(WindowTitleText) + QLatin1Char(' ') + path;
}

// Browse mode's own size, at least the window's smallest.
QSize ListGroupMatrix::BrowseSize() const
{
    // Width and height are each raised on their own. While no size has been stored, browseSize_ is
    // invalid (-1 by -1) and the result is simply the smallest size.
    return browseSize_.expandedTo(QSize(ui::TwipsToPixelsX(MinimumWidth), ui::TwipsToPixelsY(MinimumHeight)));
}

void ListGroupMatrix::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the sizes the window takes in browse mode. Those set by ArrangeGroupWindowMode are
    // left out by modeChanging_, and the low height of a shrunk window by reduced_; either would
    // otherwise come back as the user's size.
    if (SharedModeEdit == BrowseMode && !modeChanging_ && !reduced_)
        browseSize_ = size();
}

// Brings the whole window in line with SharedModeEdit, which the caller sets beforehand. It can be
// repeated without harm, and callers use it after a refused mode change too.
void ListGroupMatrix::ArrangeGroupWindowMode()
{
    const bool edit = SharedModeEdit == EditMode;
    const bool pick = SharedModeEdit == SinglePickMode;
    // Tree order counts as reference order here. Single pick keeps just this one of the name and
    // reference columns: with NameOrder the names stay and the references are hidden, in the other
    // orders the reverse.
    const int key = ListOrder == NameOrder ? NameColumn : ReferenceColumn;
    F1BookGROUP->setColumnHidden(QuantityColumn, edit || pick);
    F1BookGROUP->setColumnHidden(NameColumn, pick && key != NameColumn);
    F1BookGROUP->setColumnHidden(ReferenceColumn, pick && key != ReferenceColumn);
    F1BookGROUP->setColumnHidden(UnitColumn, pick);
    F1BookGROUP->setColumnHidden(PriceColumn, !edit);
    Composition->Panel->setVisible(!pick);
    // This is the composition's own Frame7, shown outside edit mode while a group is displayed.
    // The window's Frame7, with the insertion options, is handled by ViewWhat_Change.
    Composition->Frame7->setVisible(!edit && Composition->ShownGroupIndex() > 0);
    Composition->Legend->setVisible(!pick);
    Composition->ShowLegend();
    // The model's flag and the view's edit triggers must change together: the one lets a cell be
    // edited, the other lets a double click, the edit key or plain typing start the entry.
    model_->editable = edit;
    F1BookGROUP->setEditTriggers(edit ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
    Combo1->setVisible(!pick);
    {
        // The sizes set here are the mode's own: none becomes the browse size.
        const QScopedValueRollback<bool> changing(modeChanging_, true);
        // The size is in twips, 1440 to the inch: at 96 dots per inch, 300 by about 383 pixels.
        if (pick)
            resize(ui::TwipsToPixelsX(4500), ui::TwipsToPixelsY(5750));
        else if (edit) {
            // Edit mode fills the free area of the primary screen with a margin of 10 pixels, 30
            // at the top. An area of 1920 by 1040 gives 1900 by 1000.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            setGeometry(screen.adjusted(10, 30, -10, -10));
        } else
            resize(BrowseSize());
    }
    // Follows the resizing because the second pane takes what is left of the new width. That pane
    // gets at least 1 pixel when the stored splitter position is wider than the window.
    if (!pick)
        Splitter->setSizes({ui::TwipsToPixelsX(splitter_), std::max(1, width() - ui::TwipsToPixelsX(splitter_))});
    setWindowTitle(BaseTitle() + QLatin1Char(' ') + Text(edit ? 499 : 498));
    for (const char* band : {"Editing", "EditingSheet"})
        if (QToolBar* editing = toolbarView_->toolBar(QLatin1String(band)))
            editing->setVisible(edit);
    ViewWhat_Change();
    SetGroupToolStates();
}

// The view choice: the composition alone, or with the insertion options below it.
void ListGroupMatrix::ViewWhat_Change()
{
    ReinitTimer10();
    toolbar::Tool* viewWhat = SSActiveToolBars1->tool(QStringLiteral("ID_ViewWhat"));
    // firstViewChoice_ decides and the box follows it, for example when the flag was set by
    // something other than a choice in the box. The index is written only when it differs, with
    // toolbarBusy_ raised so that ComboChange ignores it.
    if (const int index = firstViewChoice_ ? 0 : 1; viewWhat->listIndex() != index) {
        const bool busy = std::exchange(toolbarBusy_, true);
        viewWhat->setListIndex(index);
        toolbarBusy_ = busy;
    }
    // The insertion options belong to browse mode; in the other modes the panel is hidden whatever
    // the view choice, and the choice itself is kept.
    Frame7->setVisible(SharedModeEdit == BrowseMode && !firstViewChoice_);
}

void ListGroupMatrix::EnableDisable(bool enable)
{
    ReinitTimer10();
    // Remembered before EnableContent, which reads it. This lets EnableContent run again by itself
    // when EmptyDatabase changes, without enabling a window that was disabled for an operation.
    enabled_ = enable;
    EnableContent();
    Text1->setEnabled(enable);
    // The filter is off in tree order and in single pick. Its help button copies the state just
    // set, so the order of these two lines counts.
    Combo1->setEnabled(enable && ListOrder != TreeOrder && SharedModeEdit != SinglePickMode);
    Label5->setEnabled(Combo1->isEnabled());
    Label2->setEnabled(enable);
    SSActiveToolBars1->setEnabled(enable);
}

// An empty base leaves nothing to pick: its list, tree and composition stay disabled.
void ListGroupMatrix::EnableContent()
{
    const bool content = enabled_ && !EmptyDatabase;
    F1BookGROUP->setEnabled(content);
    TreeView1->setEnabled(content);
    F1BookComposition->setEnabled(content && SharedModeEdit != SinglePickMode);
}

// Write access.

bool ListGroupMatrix::ReopenGroupDatabase(bool forWrite)
{
    // True means only that the base is now open for writing. A call with false returns false even
    // when the read-only opening succeeded, so its result says nothing. The refusals for another
    // writer or a missing right come before anything is closed and leave the base as it was.
    if (forWrite) {
        // WritingWindow also returns this window, so a request from a window that already writes
        // the base ends here too.
        if (WritingWindow()) {
            ui::MsgBox(Text(7591), ui::vbExclamation, Text(841));
            return false;
        }
        // The right is asked for again at this moment, not taken from groupsAccessRight_. Anything
        // but "RW", in either case of letters, refuses.
        if (database::GetDatabaseAccessRight(startup::GetFolderPart(ZeFullBaseName), QStringLiteral("GROUPS"))
                .compare(QLatin1String("RW"), Qt::CaseInsensitive) != 0) {
            ui::MsgBox(Text(6916) + QStringLiteral("\r\r") + Text(1737), ui::vbExclamation, Text(4320));
            return false;
        }
        // Our other windows on the base let it go; they come back once the writing ends.
        for (ListGroupMatrix* other : WindowsOnThisBase())
            other->ReleaseBase();
        // Our own shared opening has to end first, as it would stand in the way of the exclusive
        // one.
        CloseBase();
        if (dao::ErrorNumberOf([&] { base_ = OpenGroupBase(workspace_, ZeFullBaseName, true); }) == 0) {
            TheDatabaseIsOpenForWrite = true;
            return true;
        }
        ui::MsgBox(Joined(3275, 5716), ui::vbExclamation, Text(841));
    }
    // Reached by a plain request for reading and by a failed opening for writing. In both cases
    // the window goes back to a read-only base or, failing that, closes.
    CloseBase();
    OpenReadOnlyOrClose();
    return false;
}

// After false, base_ is not open and the caller must stop using it. The window is still there at
// that point.
bool ListGroupMatrix::OpenReadOnlyOrClose()
{
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf([&] { base_ = OpenGroupBase(workspace_, ZeFullBaseName, false); }, &failure) == 0)
        return true;
    ui::MsgBox(Text(3483) + QStringLiteral("\r\r") + failure.Description(), ui::vbCritical, Text(843));
    WindowBusy = false;
    // Queued and not called directly, because methods of this window are still running on the
    // stack; the close is handled once control is back in the event loop. WindowBusy is lowered
    // first, as a busy window stays open.
    QTimer::singleShot(0, this, &QWidget::close);
    return false;
}

std::vector<ListGroupMatrix*> ListGroupMatrix::WindowsOnBase(const QString& path) const
{
    std::vector<ListGroupMatrix*> found;
    const startup::Globals& g = startup::G();
    // The two arrays are read side by side, up to the shorter one. The cast skips empty slots and
    // windows of another class. Paths are compared without outer spaces and without regard to
    // case, so " C:\A.GRP" matches "c:\a.grp".
    for (std::size_t slot = 0; slot < g.GroupWindows.size() && slot < g.GroupWindowInUse.size(); ++slot) {
        auto* other = qobject_cast<ListGroupMatrix*>(g.GroupWindows[slot].data());
        if (other && other != this && g.GroupWindowInUse[slot] &&
            other->ZeFullBaseName.trimmed().compare(path.trimmed(), Qt::CaseInsensitive) == 0)
            found.push_back(other);
    }
    return found;
}

const ListGroupMatrix* ListGroupMatrix::WritingWindow() const
{
    // The window itself is tested first because WindowsOnThisBase leaves it out. Null means that
    // none of our windows writes this base; it says nothing about other programs or users.
    if (TheDatabaseIsOpenForWrite)
        return this;
    for (const ListGroupMatrix* other : WindowsOnThisBase())
        if (other->TheDatabaseIsOpenForWrite)
            return other;
    return nullptr;
}

void ListGroupMatrix::ReleaseBase()
{
    // A writing window keeps its base, and a second call does nothing. The list stays on screen;
    // ReconnectAfterIdle opens the base again at the next use.
    if (Disconnected || TheDatabaseIsOpenForWrite)
        return;
    CloseBase();
    Disconnected = true;
    SetGroupToolStates();
}

bool ListGroupMatrix::CheckFullRights(bool noMessage)
{
    ReinitTimer10();
    const bool readOnlyRight = groupsAccessRight_.compare(QLatin1String("RO"), Qt::CaseInsensitive) == 0;
    // All three must hold: a right other than read-only, an opening for writing, and a base that
    // accepts updates. The last is asked only once the first two are true.
    if (!readOnlyRight && TheDatabaseIsOpenForWrite && base_.Updatable())
        return true;
    if (!noMessage)
        ui::MsgBox(Text(6930), ui::vbExclamation, Text(4738));
    return false;
}

// Idle shrinking.

void ListGroupMatrix::ReinitTimer10()
{
    // Any activity comes through here: the stop and start begin a full interval again and the
    // count returns to zero. A closing window stops its timer and does not start it again.
    Timer10->stop();
    IdleTicks = 0;
    if (!closing_)
        Timer10->start();
}

void ListGroupMatrix::Timer10_Timer()
{
    if (closing_)
        return;
    // The timer stops rather than ticking idly; the next ReinitTimer10 starts it again. Edit mode
    // is exempt, since releasing the base would end the write access under the user's work.
    if (IdleTickLimit > NeverIdleLimit || Disconnected || SharedModeEdit == EditMode) {
        Timer10->stop();
        return;
    }
    // With a limit of 2, the first tick counts, the second shrinks the window and resets the
    // count, the third counts again and the fourth releases the base. A limit of 1 or less acts on
    // each tick.
    if (IdleTicks < IdleTickLimit - 1) {
        ++IdleTicks;
        return;
    }
    IdleTicks = 0;
    if (!reduced_) {
        ReduceGroupWindow();
        return;
    }
    // The second stage, for a window already shrunk: nothing is left to do afterwards, so the
    // timer ends here until the window is used again.
    Timer10->stop();
    SaveGroupWindowSettings();
    CloseBase();
    Disconnected = true;
    SetGroupToolStates();
}

void ListGroupMatrix::ReduceGroupWindow()
{
    // A second call would store the shrunk geometry over the large one, and the window could not
    // get its size back.
    if (reduced_)
        return;
    largeGeometry_ = geometry();
    // Raised before the resize, so that resizeEvent does not take the shrunk height for the browse
    // size. Hiding the central widget comes before the height is read, since the smallest height
    // then covers the toolbars alone.
    reduced_ = true;
    frame_->centralWidget()->hide();
    resize(width(), frame_->minimumSizeHint().height());
    SetGroupToolStates();
}

bool ListGroupMatrix::ReconnectAfterIdle(bool quiet)
{
    // Stopped even when there is nothing to reconnect. The caller restarts it with ReinitTimer10
    // when its command is over, as SSActiveToolBars1_ToolClick does.
    Timer10->stop();
    if (!reduced_ && !Disconnected)
        return true;
    if (Disconnected) {
        // One of our windows holds the base exclusively, so an opening would fail. The window
        // stays released and open, and the user can try again later; a failed opening below closes
        // it instead.
        if (WritingWindow()) {
            ui::MsgBox(Text(7591), ui::vbExclamation, Text(841));
            return false;
        }
        if (!OpenReadOnlyOrClose())
            return false;
        Disconnected = false;
        // The flag is cleared before the list is filled, so a refresh asked for during the release
        // is made up once.
        if (std::exchange(refreshOnReconnect_, false))
            FillInTheGroupBook();
    }
    if (!reduced_) {
        SetGroupToolStates();
        return true;
    }
    reduced_ = false;
    frame_->centralWidget()->show();
    // A quiet reconnection shows the content again but leaves the window's geometry and the focus
    // alone.
    if (!quiet) {
        setGeometry(largeGeometry_);
        GiveFocusToSSSheet();
    }
    SetGroupToolStates();
    IdleTicks = 0;
    return true;
}

// Groups.

void ListGroupMatrix::AddOrDuplicateGroup(bool duplicate)
{
    if (!CheckFullRights(false))
        return;
    // Saved first, because the new group takes the place of the one shown at the end.
    RecordTheCurrentGroupShown(false);
    // Looks for a group that still bears the name in text 5063. If there is one, it becomes
    // current and no further group is added until it has been renamed.
    const int unnamed = [this] {
        for (int row = 0; row < list_.count(); ++row)
            if (dao::CompareText(list_.row(row).group.name.trimmed(), Text(5063).trimmed()) == 0)
                return row;
        return -1;
    }();
    if (unnamed >= 0) {
        SetCurrentRow(unnamed);
        ui::MsgBox(Text(6536), ui::vbExclamation, Text(3056));
        return;
    }
    // Index 0 stands for no source: a new group passes it to AddGroup, while a duplication with no
    // current group stops at the next test.
    const int source = duplicate && CurrentRow() >= 0 ? list_.row(CurrentRow()).group.index : 0;
    if (duplicate && source == 0)
        return;
    int index = 0;
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf([&] { index = AddGroup(workspace_, base_, Text(5062), source); }, &failure) != 0) {
        ui::MsgBox(Text(duplicate ? 9038 : 9039) + QStringLiteral("\r\r") + failure.Description(), ui::vbCritical,
                   Text(duplicate ? 9040 : 3056));
        return;
    }
    // The row of the new group depends on the order of the list, so it is looked up by its index
    // after the list has been read again.
    FillInTheGroupBook();
    SetCurrentRow(list_.findIndex(index));
    ShowCurrentGroup();
}

void ListGroupMatrix::DeleteCurrentGroup()
{
    const int row = CurrentRow();
    if (EmptyDatabase || row < 0) {
        ui::Beep();
        return;
    }
    if (!CheckFullRights(false))
        return;
    // A copy, not a reference: the record is still needed after the message box and the deletion.
    const GroupRecord g = list_.row(row).group;
    if (ui::MsgBox(Text(2634) + QLatin1Char(' ') + g.name + QStringLiteral(" / ") + g.reference + QStringLiteral(" ?"),
                   ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(2147)) != ui::vbYes)
        return;
    // The neighbour is kept by index, as rows shift with the deletion. In a list of five, deleting
    // row 2 makes the former row 3 current; deleting the last row leaves 0, which is no group's
    // index, and the new last row 3 becomes current.
    const int below = row + 1 < list_.count() ? list_.row(row + 1).group.index : 0;
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf([&] { DeleteGroup(workspace_, base_, g.index); }, &failure) != 0) {
        ui::MsgBox(Text(9041) + QStringLiteral("\r\r") + failure.Description(), ui::vbCritical, Text(2147));
        return;
    }
    // With the flag still up, the next save of the group shown would try to write rows for a group
    // that is gone.
    if (Composition->ShownGroupIndex() == g.index)
        Composition->BooklWasChanged = false; // its rows went with it
    FillInTheGroupBook();
    const int next = list_.findIndex(below);
    SetCurrentRow(next >= 0 ? next : list_.count() - 1);
    ShowCurrentGroup();
}

// Families.

void ListGroupMatrix::EditGroupFamilies()
{
    if (!CheckFullRights(false))
        return;
    std::vector<Family> families;
    dao::ErrorNumberOf([&] { families = ReadFamilies(base_); });
    EditTheTree editor(families, this);
    if (editor.exec() != QDialog::Accepted)
        return;
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf([&] { SaveFamilies(workspace_, base_, editor.Families()); }, &failure) != 0) {
        ui::MsgBox(Text(9042) + QStringLiteral("\r\r") + failure.Description(), ui::vbCritical, Text(2283));
        return;
    }
    // Raised first so that BuildFamiliesTree builds the nodes from the saved families. New nodes
    // carry no selection, so the current row's node is then selected again.
    treeNeedsRebuild_ = true;
    BuildFamiliesTree();
    SelectNodeOfRow(CurrentRow());
}

// Optimisation.

void ListGroupMatrix::OptimizeGroupDatabase()
{
    if (!CheckFullRights(false))
        return;
    // The order counts: the pending changes are saved while the base is open, the controls are
    // disabled, and the base is closed because the compaction works on the file itself.
    RecordTheCurrentGroupShown(true);
    EnableDisable(false);
    SaveGroupWindowSettings();
    CloseBase();
    const database::CompactionOutcome result =
        database::CompactWithDatedCopy(ZeFullBaseName, QDateTime::currentDateTime());
    switch (result.failed) {
    case database::CompactionOutcome::Open:
    case database::CompactionOutcome::Compact:
        ui::MsgBox(ErrorLayout(4258, result.error, result.description), ui::vbCritical);
        break;
    case database::CompactionOutcome::RemovePrevious:
        ui::MsgBox(Text(3438) + QLatin1Char(' ') + result.compacted + QStringLiteral(" !"), ui::vbCritical, Text(5130));
        break;
    case database::CompactionOutcome::DatedName: ui::MsgBox(ErrorLayout(3477, 0, QString()), ui::vbCritical); break;
    // The one outcome that ends the window: the base is not opened again and the controls stay
    // disabled until the queued close. The other failures show their message and go on to the
    // reopening below.
    case database::CompactionOutcome::FinalName:
        ui::MsgBox(ErrorLayout(3485, 0, QString()), ui::vbCritical);
        WindowBusy = false;
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    // Only a Yes keeps the dated copy; No, the default button, deletes it. The gain is shown with
    // two decimals as a percentage.
    case database::CompactionOutcome::Done: {
        const QString gainText = startup::FormatShownNumber(result.gain(), QStringLiteral("0.00"));
        if (ui::MsgBox(Text(3740) + QLatin1Char(' ') + Text(3959) + QLatin1Char(' ') + gainText +
                           QStringLiteral("%.\r\r") + Text(6725) + QLatin1Char(' ') +
                           startup::GetFileNamePart(result.datedCopy) + QStringLiteral("\r\r") + Text(2110),
                       ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(1717)) != ui::vbYes)
            QFile::remove(result.datedCopy);
        break;
    }
    }
    // The base comes back read-only, so edit mode has to end with it. ReopenGroupDatabase(false)
    // returns false on success too, which is why its result is not tested.
    SharedModeEdit = BrowseMode;
    ReopenGroupDatabase(false);
    EnableDisable(true);
    FillInTheGroupBook();
    ArrangeGroupWindowMode();
}

} // namespace groups

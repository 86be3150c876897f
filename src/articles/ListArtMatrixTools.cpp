// The article window's tools, its idle shrinking and disconnection, the
// rights and the base lock, the insert tools, and the requests of other windows.
#include "articles/ListArtMatrix.h"

#include "database/ArticleCheck.h"
#include "database/DirectoryFiles.h"
#include "database/GetDataF.h"
#include "database/Globals.h"
#include "database/RightsFile.h"
#include "exchange/excel/ExportArticlesXL.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/toolbar/ToolBarView.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "requests/ModifAuto.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/MinuteArticleTarget.h"
#include "startup/MinuteSelection.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "transfer/ArticleTransfer.h"
#include "transfer/Globals.h"
#include "transfer/NomenclatureReplacement.h"
#include "transfer/OpenDatabaseWindow.h"
#include "transfer/VirtualTransfer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QTimer>
#include <QToolBar>

namespace articles {

using startup::Text;

namespace {

// Width in twips of the window once shrunk; ShrinkWindow converts it to pixels and adds the
// toolbar's height.
constexpr int ShrunkWidthTwips = 2930;

} // namespace

// Handles the clicks of the toolbar, told apart by id. A shrunk window is brought back first, the
// idle timer rests while the tool works, and the idle count starts again from zero at the end.
void ListArtMatrix::SSActiveToolBars1_ToolClick(const QString& id)
{
    if (AvoidRecursivity)
        return;
    // Must come before the branches: a disconnected window reloads its base here, and the tools
    // below read the grid and the base.
    RestoreWindow();
    Timer10->stop();
    const toolbar::Tool* tool = SSActiveToolBars1->tool(id);
    // For a two-state tool this is already the state after the click, so 1 means the user has just
    // pressed it down. An id the toolbar does not hold gives 0.
    const int state = tool ? tool->state() : 0;
    const QString view = startup::GetWhereAmIString();
    if (id == QLatin1String("ID_Reduced") || id == QLatin1String("ID_Large") || id == QLatin1String("ID_EditMode")) {
        const int mode = id == QLatin1String("ID_Reduced") ? ReducedMode
                         : id == QLatin1String("ID_Large") ? BrowseMode
                                                           : EditMode;
        if (mode == EditMode && HiddenColumnMarks.isEmpty())
            SetViewableCols();
        // Runs while SharedModeEdit still holds the old mode, before the layout for the new one
        // touches the rows.
        StoreArticleDocument();
        // Edit mode only once confirmed; refused, the window lays out its mode again.
        if (mode != EditMode || ConfirmEditMode())
            SharedModeEdit = mode;
        // The same rows, laid out for the mode.
        const int row = F1BookART->Row();
        // The row number was noted above because moving the list to 1 and filling the rows again
        // loses the place; MoveCurrentRow then returns to it, even when edit mode was refused.
        list_.Position(1);
        SetSize();
        FillFivtyRows();
        MoveCurrentRow(row);
        F1BookART_SelChange();
        GiveFocusToSSSheet();
    } else if (id == QLatin1String("ID_InsertSelection") || id == QLatin1String("ID_InsertOneOnly")) {
        // ID_InsertOneOnly has two meanings: in view "M" it replaces the minute's line, in view
        // "N" it replaces the nomenclature's article. ID_InsertSelection acts in "M" alone, and
        // other views ignore both tools.
        if (view == QLatin1String("M"))
            InsertIntoMinute(id == QLatin1String("ID_InsertSelection"));
        else if (view == QLatin1String("N") && id == QLatin1String("ID_InsertOneOnly"))
            ReplaceArticleInNoms();
    } else if (id == QLatin1String("ID_Catalog")) {
        OpenArticleCatalogue();
    } else if (id == QLatin1String("ID_CancelSelection")) {
        DeselectAllBmks();
    } else if (id == QLatin1String("ID_Reduce")) {
        // The window steps aside for the estimate, which takes the focus back unless the view is
        // "X".
        ShrinkWindow();
        if (view != QLatin1String("X"))
            if (startup::EstimateWindowBase* estimate = startup::ActiveEstimateWindow())
                estimate->GiveFocusTOActiveControl();
    } else if (id == QLatin1String("ID_LockBase")) {
        // In edit mode a failed rights check flips the tool back: pressed to 1, it returns to 0.
        // In the other modes SetBaseLock makes its own checks and puts the tool back itself.
        if (SharedModeEdit == EditMode && !CheckFullRights(false))
            SetToolState(id, state == 1 ? 0 : 1);
        else
            SetBaseLock(state == 1);
        GiveFocusToSSSheet();
    } else if (id == QLatin1String("ID_Tree")) {
        // Pressing the tool on a base without a tree offers to create one; if that is declined or
        // fails, the tool goes up again. SetSize then shares out the window with or without the
        // tree.
        if (state == 1 && !HasFamiliesTree() && !CreateTreeTable())
            SetToolState(id, 0);
        SetSize();
        GiveFocusToSSSheet();
    } else if (id == QLatin1String("ID_EditTree")) {
        EditFamiliesTree();
        GiveFocusToSSSheet();
    } else if (id == QLatin1String("ID_Base")) {
        ChooseAnotherBase();
    } else if (id == QLatin1String("ID_Excel")) {
        ExportArticlesToWorkbook();
    } else if (id == QLatin1String("ID_Request")) {
        RunRequests();
    } else if (id == QLatin1String("ID_AddArticle")) {
        AddNewArticle();
    } else if (id == QLatin1String("ID_KillArticle")) {
        DeleteSelectedArticles();
    } else if (id == QLatin1String("ID_Optimize")) {
        OptimizeArticleBase();
    } else if (id == QLatin1String("ID_Code")) {
        AskSupplierCode();
    } else if (id == QLatin1String("ID_ByRef") || id == QLatin1String("ID_NoQuestion")) {
        SetMarkerState(id, state);
        ShowEditTools();
    } else if (id == QLatin1String("ID_Text")) {
        // Write access is needed in edit mode only; in the other modes the document opens without
        // the check. The window is disabled while the document is open, and both EnableDisable
        // calls must stay paired.
        if (SharedModeEdit != EditMode || CheckFullRights(false)) {
            EnableDisable(false);
            EditArticleDocument();
            EnableDisable(true);
        }
    } else if (id == QLatin1String("ID_KillText")) {
        KillArticleAttachment(true);
    } else if (id == QLatin1String("ID_Calcul")) {
        OpenArticleWorkbook();
    } else if (id == QLatin1String("ID_KillCalcul")) {
        KillArticleAttachment(false);
    } else if (id == QLatin1String("ID_Visibility")) {
        ChooseVisibleColumns();
        GiveFocusToSSSheet();
    } else if (id == QLatin1String("ID_ChangeName") || id == QLatin1String("ID_RemoveName")) {
        NameExtendedColumn(id == QLatin1String("ID_RemoveName"));
    } else if (id == QLatin1String("ID_HideShowCols") || id == QLatin1String("ID_KMT") ||
               id == QLatin1String("ID_KWF") || id == QLatin1String("ID_Languages")) {
        SetDisplayFlag(id, state);
    } else if (id == QLatin1String("ID_Quitter")) {
        // Returns at once, so that the timer is not started again on a window that has just been
        // closed.
        CloseArticleWindow();
        return;
    }
    AvoidRecursivity = false;
    IdleTicks = 0;
    Timer10->start();
}

// The selection into the minute, unless it would cut a configuration block.
void ListArtMatrix::InsertIntoMinute(bool insert)
{
    startup::EstimateWindowBase* estimate = startup::ActiveEstimateWindow();
    if (!estimate)
        return;
    auto* selection = estimate->Find<startup::MinuteSelection>();
    // An estimate that offers no MinuteSelection counts as 0, which allows both inserting and
    // replacing.
    const int block = selection ? selection->OnAconfig() : 0;
    // Inserting accepts 0 and -2, replacing accepts 0 and 1. With 1, for example, a line can be
    // replaced but nothing inserted after it; with -2 it is the reverse; any other value refuses
    // both.
    const bool allowed = insert ? (block == 0 || block == -2) : (block == 0 || block == 1);
    if (!allowed) {
        ui::MsgBox(Text(insert ? 3343 : 3473) + QStringLiteral("\r\r") + Text(5642), ui::vbExclamation, Text(1694));
        return;
    }
    // The last line has to be kept before the transfer, since the replacement overwrites the line
    // it starts from.
    auto* target = estimate->Find<startup::MinuteArticleTarget>();
    if (!insert && target)
        target->KeepLastLineBeforeReplacing();
    TransferToMinute(insert ? transfer::InsertAfterLine : transfer::ReplaceLine);
}

// Goes straight to the transfer, without the configuration block test that InsertIntoMinute makes.
void ListArtMatrix::InsertFromMinute()
{
    TransferToMinute(transfer::InsertAfterLine);
}

// A virtual base cannot supply a nomenclature replacement. EnableInsertArticleTools uses the
// answer to show the tool and ReplaceArticleInNoms to refuse the action, so the two stay in step.
bool ListArtMatrix::ReplacesNomenclatureArticles() const
{
    return !base_.kind.virtualBase;
}

void ListArtMatrix::ReplaceArticleInNoms()
{
    ReinitTimer10();
    // ActiveNomenclatureTarget is a hook that may be unset, so it is tested before the call. No
    // hook, no target or a virtual base all end in a beep.
    transfer::NomenclatureReplaceTarget* target =
        transfer::G().ActiveNomenclatureTarget ? transfer::G().ActiveNomenclatureTarget() : nullptr;
    if (!target || !ReplacesNomenclatureArticles())
        return ui::Beep();
    transfer::ReplaceArticleInNoms(*this, *target);
}

// Browse mode of a discount-coded supplier base, while the first server is the maker's.
void ListArtMatrix::ShowCatalogTool()
{
    const bool shown = SharedModeEdit == BrowseMode && base_.itsAWebDatabase && base_.codeRemiseIsExternal &&
                       base_.discountCodeBase && startup::IsMakerServerHost(startup::G().Server1Address);
    toolbar::Tool* tool = SSActiveToolBars1->tool(QStringLiteral("ID_Catalog"));
    tool->setVisible(shown);
    tool->setEnabled(shown);
}

// The maker's code is the user field cut or padded to three characters.
void ListArtMatrix::OpenArticleCatalogue()
{
    const int row = F1BookART->Row();
    // The hook may be unset, and the row must be one of the list's own: row 0 or a row past the
    // last article only beeps.
    const auto& open = transfer::G().OpenSupplierCatalogue;
    if (!open || row < 1 || row > int(list_.rows().size()))
        return ui::Beep();
    const sheet::Sheet& sheet = F1BookART->sheet();
    // The field is trimmed before it is fitted, so "abcd" gives "ABC" and " ab" gives "AB"
    // followed by one space.
    const QString maker =
        sheet.text(row, FirstKeyColumn + KeyUserField).trimmed().toUpper().leftJustified(3, QLatin1Char(' '), true);
    open(maker, sheet.text(row, FirstKeyColumn + KeyReference).trimmed().toUpper(), base_.discountCodeDate);
}

// Takes the mode as an int and casts it back to transfer::TransferMode. A virtual base has its own
// transfer routine; both routines receive the same flags.
void ListArtMatrix::TransferToMinute(int mode)
{
    const auto transferMode = transfer::TransferMode(mode);
    if (base_.kind.virtualBase)
        transfer::TransferVirtualBaseArticles(*this, transferMode, false, true);
    else
        transfer::TransferSelectedArticles(*this, transferMode, false, true);
}

// An empty combo or one with no choice has index -1, which is read as the first choice, 0.
int ListArtMatrix::VirtualKeepMode() const
{
    return std::max(0, Combo2->currentIndex());
}

// A price book or a virtual base sends no documents, whatever the check box says. SendsWorkbooks
// follows the same rule with its own box.
bool ListArtMatrix::SendsDocuments() const
{
    return SSCheck3->isChecked() && !base_.kind.priceBook && !base_.kind.virtualBase;
}

bool ListArtMatrix::SendsWorkbooks() const
{
    return SSCheck1->isChecked() && !base_.kind.priceBook && !base_.kind.virtualBase;
}

bool ListArtMatrix::IsShrunk() const
{
    return shrunk_;
}

// Counts as user activity: the idle period begins again in full, even if the timer had been
// stopped.
void ListArtMatrix::ReinitTimer10()
{
    Timer10->stop();
    IdleTicks = 0;
    Timer10->start();
}

// Counts idle ticks up to IdleTicksToAct. With 5, four ticks raise the count from 0 to 4 and the
// fifth acts. The first full period shrinks the window; ShrinkWindow starts the count again, and a
// second full period disconnects the base.
void ListArtMatrix::Timer10_Timer()
{
    // A setting above 100 turns the idle actions off. Edit mode and an already disconnected base
    // also stop the timer, so an article being edited does not lose its base.
    if (IdleTicksToAct > 100 || Disconnected || SharedModeEdit == EditMode) {
        Timer10->stop();
        return;
    }
    if (IdleTicks < IdleTicksToAct - 1) {
        ++IdleTicks;
        return;
    }
    if (!shrunk_) {
        Timer10->stop();
        IdleTicks = 0;
        ShrinkWindow();
        return;
    }
    Disconnect();
}

// Reduces the window to its toolbar; called by the ID_Reduce tool and by the idle timer. The base
// stays open until Disconnect.
void ListArtMatrix::ShrinkWindow()
{
    // Saved only from the large state: a second call while shrunk would otherwise record the small
    // size, and RestoreWindow could not bring the large one back.
    if (!shrunk_)
        largeGeometry_ = geometry();
    shrunk_ = true;
    const QToolBar* tools = toolbarView_->toolBar(QStringLiteral("General"));
    resize(ui::TwipsToPixelsX(ShrunkWidthTwips), (tools ? tools->sizeHint().height() : 0) + ui::TwipsToPixelsY(360));
    SSActiveToolBars1->tool(QStringLiteral("ID_Reduce"))->setVisible(false);
    SSActiveToolBars1->tool(QStringLiteral("ID_Ehance"))->setVisible(true);
    SSActiveToolBars1->tool(QStringLiteral("ID_Ehance"))->setEnabled(true);
    // Reads shrunk_, so it has to follow the assignment above; it then hides both insert tools.
    EnableInsertArticleTools();
    centralWidget()->hide();
    setWindowTitle(startup::GetFileNamePart(WindowCaptionText));
    // Opens the second idle period, at the end of which Timer10_Timer calls Disconnect.
    IdleTicks = 0;
    Timer10->start();
    Busy = false;
    EnableControls(false, true);
}

// Lets the base go while the window stays on screen in its shrunk form. ZeFullBaseName is kept,
// which lets RestoreWindow load the same base again.
void ListArtMatrix::Disconnect()
{
    Timer10->stop();
    IdleTicks = 0;
    // Written before CloseBase, while the view and its base are still there to describe.
    WriteViewSettings();
    CloseBase();
    Disconnected = true;
    SSActiveToolBars1->tool(QStringLiteral("ID_Ehance"))->setVisible(false);
    SSActiveToolBars1->tool(QStringLiteral("ID_Disconnected"))->setVisible(true);
    SSActiveToolBars1->tool(QStringLiteral("ID_Disconnected"))->setEnabled(true);
}

// Undoes ShrinkWindow and, where needed, Disconnect. It stops the timer and does not start it
// itself: SSActiveToolBars1_ToolClick and MatchTheArticle do so once they have finished.
void ListArtMatrix::RestoreWindow()
{
    Timer10->stop();
    if (!shrunk_)
        return;
    // Cleared before the tools are set, because EnableInsertArticleTools keeps the insert tools
    // hidden as long as it is true.
    shrunk_ = false;
    centralWidget()->show();
    setGeometry(largeGeometry_);
    SSActiveToolBars1->tool(QStringLiteral("ID_Ehance"))->setVisible(false);
    SSActiveToolBars1->tool(QStringLiteral("ID_Disconnected"))->setVisible(false);
    EnableControls(true, true);
    if (Disconnected) {
        // Taken before ReloadBase, which closes the base and loads the list again.
        const ArticleKeys current = CurrentRowKeys();
        ReloadBase();
        // Back at the article that was current.
        if (!OpenFailed && !IsBlankKeys(current)) {
            list_.Build(current, false);
            FillFivtyRows();
            // When the article is no longer found, a result below 1 becomes row 1.
            MoveCurrentRow(std::max(1, list_.FindRow(current)));
            F1BookART_SelChange();
        }
    } else {
        // The base stayed open, so a new layout is enough. Restoring is true around it, as it is
        // around the load in ReloadBase.
        Restoring = true;
        SetSize();
    }
    Restoring = false;
    IdleTicks = 0;
    EnableInsertArticleTools();
    GiveFocusToSSSheet();
}

// Tells whether the base can be written to now, by the access right first and then by a real
// attempt. With noMessage true a refusal is silent. The call also counts as activity for the idle
// timer.
bool ListArtMatrix::CheckFullRights(bool noMessage)
{
    ReinitTimer10();
    // Read again at each call, because the right may have changed since the base was opened; "RO"
    // refuses without trying the file.
    RefreshAccessRight(base_);
    if (base_.accessRight == QLatin1String("RO")) {
        if (!noMessage)
            ui::MsgBox(Text(6930), ui::vbExclamation, Text(4738));
        return false;
    }
    // A write that changes nothing: refused when the file is read-only or held by another.
    dao::Error failure(0, QString());
    const auto probe = [&] {
        // WHERE 0 matches no row, so no article changes, yet the engine still has to accept the
        // statement as a write.
        base_.database.Execute(QStringLiteral("UPDATE Articles SET Description = Description WHERE 0"));
    };
    // The probe gets a second try when the first fails, so a passing lock does not refuse the
    // user: only two failures in a row count.
    if (dao::ErrorNumberOf(probe, &failure) == 0 || dao::ErrorNumberOf(probe, &failure) == 0)
        return true;
    if (!noMessage)
        ui::MsgBox(Text(6930) + QStringLiteral("\r\r") + failure.Description(), ui::vbExclamation, Text(4738));
    return false;
}

// Looks at the ARTICLES right on the base's folder, not at the file: unlike CheckFullRights, it
// attempts no write.
bool ListArtMatrix::HoldsArticlesRight() const
{
    return database::GetDatabaseAccessRight(startup::GetFolderPart(ZeFullBaseName), QStringLiteral("ARTICLES")) ==
           QLatin1String("RW");
}

void ListArtMatrix::SetBaseLock(bool lock)
{
    const QString id = QStringLiteral("ID_LockBase");
    // The tool's state before the click: asking for the lock means it was 0, asking to unlock
    // means it was 1. Each refusal below puts this value back, so the button keeps showing the
    // lock as it is.
    const int before = lock ? 0 : 1;
    if (!HoldsArticlesRight()) {
        ui::MsgBox(Text(3281), ui::vbExclamation, Text(2248));
        return SetToolState(id, before);
    }
    // The second button, No, is the default, so pressing Enter by reflex leaves the lock
    // unchanged.
    if (ui::MsgBox(Text(lock ? 3402 : 3426), ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion,
                   Text(lock ? 3403 : 3437)) != ui::vbYes)
        return SetToolState(id, before);
    if (!WriteBaseLock(base_.database, lock)) {
        ui::MsgBox(Text(3281), ui::vbExclamation, Text(2248));
        return SetToolState(id, before);
    }
    SetToolState(id, lock ? 1 : 0);
}

// Shows and enables a tool together, and writes only what differs, so repeated calls leave an
// unchanged toolbar alone.
void ListArtMatrix::SetInsertSelectionTool(const QString& id, bool shown)
{
    toolbar::Tool* tool = SSActiveToolBars1->tool(id);
    if (tool->visible() != shown)
        tool->setVisible(shown);
    if (tool->enabled() != shown)
        tool->setEnabled(shown);
}

// Fits the insert tools to the current view. "M" gets both, "N" gets ID_InsertOneOnly alone and
// only on a base that is not virtual, and a shrunk window gets neither. It has to run again when
// shrunk_, the view or the selection changes.
void ListArtMatrix::EnableInsertArticleTools()
{
    const QString view = startup::GetWhereAmIString();
    const bool minute = !shrunk_ && view == QLatin1String("M");
    const bool nomenclature = !shrunk_ && view == QLatin1String("N") && ReplacesNomenclatureArticles();
    SetInsertSelectionTool(QStringLiteral("ID_InsertSelection"), minute);
    SetInsertSelectionTool(QStringLiteral("ID_InsertOneOnly"), minute || nomenclature);
    toolbar::Tool* cancel = SSActiveToolBars1->tool(QStringLiteral("ID_CancelSelection"));
    cancel->setVisible(true);
    // Stays visible in each view and is merely greyed when nothing is selected.
    cancel->setEnabled(!selection_.empty());
}

// Runs the load again on ZeFullBaseName, keeping the window's place and mode.
// The request window on this base, which a user with full rights may rewrite.
// The requests open their bases exclusively: the window lets the base go
// meanwhile and shows it again afterwards.
void ListArtMatrix::RunRequests()
{
    if (!CheckFullRights(false))
        return;
    startup::Globals& g = startup::G();
    // These globals carry arguments to the request window, so values left by an earlier dialog are
    // cleared first.
    g.DialogValue8 = g.DialogValue9 = 0;
    for (QString* param : {&g.DialogParam3, &g.DialogParam4, &g.DialogParam5})
        param->clear();
    g.DialogValue1 = base_.accessRight == QLatin1String("RWEP") ? 22 : 0;
    const QString path = ZeFullBaseName;
    // The base must be closed before the request window is built, or the exclusive opening would
    // meet this window's own hold on the file.
    CloseBase();
    {
        // The braces destroy the request window before ReloadBase runs, so whatever it still holds
        // is released first.
        requests::ModifAuto window(nullptr, this, path);
        window.BaseFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
        database::RunModal(window);
    }
    ReloadBase();
}

// Passes the path and MyPathNum to Form_Load through the globals, so both members must be right
// before the call. The dialog parameters are emptied so that old values do not steer the load.
void ListArtMatrix::ReloadBase()
{
    startup::Globals& g = startup::G();
    transfer::G().BaseFileToOpen = ZeFullBaseName;
    g.DialogValue7 = MyPathNum;
    for (QString* param : {&g.DialogParam3, &g.DialogParam4, &g.DialogParam5, &g.DialogParam6, &g.DialogParam7})
        param->clear();
    Restoring = true;
    // RunRequests and Disconnect have already closed the base when they lead here, so CloseBase
    // must accept being called twice.
    CloseBase();
    Form_Load();
    Restoring = false;
}

// Answers another window's request to show an article or a filtered list, on a window that is
// already open. The request arrives in DialogParam9 and DialogParam10.
void ListArtMatrix::MatchTheArticle()
{
    ReinitTimer10();
    RestoreWindow();
    startup::Globals& g = startup::G();
    const int previousKey = ActiveIndexArticles;
    selection_.clear();
    ThePattern.clear();
    const bool filter = g.DialogParam9.startsWith(QLatin1String("FILTER:"));
    if (filter) {
        // The character after "FILTER:" picks the field, L for the description and anything else
        // for the reference; the next one is skipped. "FILTER:L:CABLE" filters descriptions on
        // CABLE. The text is cut to 255 characters before it is trimmed.
        ActiveIndexArticles = g.DialogParam9.mid(7, 1) == QLatin1String("L") ? KeyDescription : KeyReference;
        PatternField = ActiveIndexArticles;
        ThePattern = g.DialogParam9.mid(9).left(255).trimmed();
        g.DialogParam9.clear();
    } else {
        // The article to find comes from the hand-over, as at the first opening.
        loaded_ = false;
    }
    SizeColumns();
    const QString keep = g.DialogParam10;
    // If the first SizeColumns leaves another sort key in force, the user's former key comes back
    // with a second layout. A filter, KEEPREFERENCE or KEEPLABEL keeps the new key.
    if (!filter && keep != QLatin1String("KEEPREFERENCE") && keep != QLatin1String("KEEPLABEL") &&
        ActiveIndexArticles != previousKey) {
        ActiveIndexArticles = previousKey;
        ThePattern.clear();
        SizeColumns();
    }
    // RestoreWindow stopped the timer above, so idle counting has to be started again here.
    Timer10->start();
}

void ListArtMatrix::ChooseAnotherBase()
{
    startup::Globals& g = startup::G();
    database::G().DataFileKindFilter = QStringLiteral("XDB");
    // Set for the chooser only and cleared as soon as it closes, so that the next dialog does not
    // inherit it.
    g.DialogParam13 = QStringLiteral("LOCK");
    g.DialogReply.clear();
    g.DialogParam1.clear();
    {
        database::GetDataF chooser(this);
        database::RunModal(chooser);
    }
    g.DialogParam13.clear();
    g.DialogParam8.clear();
    // Both were emptied before the dialog, so an empty one means that nothing was chosen.
    if (g.DialogParam1.isEmpty() || g.DialogReply.isEmpty())
        return GiveFocusToSSSheet();
    QString folder = g.DialogParam1;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString path = folder + g.DialogReply;
    if (!database::CheckArticleDatabase(path))
        return GiveFocusToSSSheet();
    const QString fileName = startup::GetFileNamePart(path);
    // Canonical paths resolve links and relative parts, so the same file reached by another route
    // is still recognised as the one already open.
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(ZeFullBaseName).canonicalFilePath()) {
        ui::Beep();
        ui::MsgBox(Text(3749) + QLatin1Char(' ') + fileName + QLatin1Char(' ') + Text(2581), ui::vbExclamation,
                   Text(1218));
        return GiveFocusToSSSheet();
    }
    // The base may be open in another article window. That window is raised, and this one goes on
    // only after an explicit Yes.
    if (QWidget* other = transfer::ArticleWindowShowing(path)) {
        other->raise();
        if (ui::MsgBox(Text(3749) + QLatin1Char(' ') + fileName + QLatin1Char(' ') + Text(2582) +
                           QStringLiteral("\r\r") + Text(6071),
                       ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(1218)) != ui::vbYes)
            return GiveFocusToSSSheet();
    }
    // Must precede the change of ZeFullBaseName, so the settings are saved while the window still
    // stands for the old base.
    WriteViewSettings();
    ZeFullBaseName = path;
    // Kept between 1 and 10: text that is not a number reads as 0 and becomes 1, and "12" becomes
    // 10.
    MyPathNum = std::clamp(g.DialogParam2.toInt(), 1, 10);
    ReloadBase();
}

void ListArtMatrix::ExportArticlesToWorkbook()
{
    startup::Globals& g = startup::G();
    // Tells the dialog which article window it works for; put back to 0 once the dialog has
    // closed.
    g.DialogValue10 = MyID;
    {
        excel::ExportArticlesXL dialog(this);
        database::RunModal(dialog);
    }
    g.DialogValue10 = 0;
    GiveFocusToSSSheet();
}

} // namespace articles

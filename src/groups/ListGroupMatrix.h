// The group database window: one group base (.GRP) as a list of its groups in
// name or reference order, or as its families tree; a search box, a filter
// with its history, marks with quantities for a multiple insertion, three
// modes (browse, edit with exclusive access, single pick), new, duplicated and
// deleted groups and the compaction of the base. It shrinks when left idle,
// then releases its base until it is used again.
#pragma once

#include "groups/GroupBase.h"
#include "groups/GroupComposition.h"
#include "groups/GroupList.h"
#include "groups/GroupSettings.h"
#include "platform/dao/Dao.h"
#include "startup/WindowDrag.h"
#include "transfer/ArticleWindowBase.h"
#include "transfer/GroupWindowBase.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace sheet {
class SheetView;
}

namespace toolbar {
class ToolBarModel;
class ToolBarView;
} // namespace toolbar

namespace transfer {
class GroupInsertTarget;
}

namespace groups {

class GroupListModel;
class GroupRunPanel;

// The caption before the base's path in the window title.
inline constexpr int WindowTitleText = 1217;

class ListGroupMatrix : public QWidget,
                        public startup::DragSourceWindow,
                        public transfer::GroupWindowBase,
                        public CompositionHost {
    Q_OBJECT

public:
    explicit ListGroupMatrix(QWidget* owner = nullptr);
    ~ListGroupMatrix() override;

    // Controls.
    toolbar::ToolBarModel* SSActiveToolBars1 = nullptr;
    QTableView* F1BookGROUP = nullptr;             // the group list
    GroupComposition* Composition = nullptr;       // the rows of the group shown
    sheet::SheetView* F1BookComposition = nullptr; // its sheet
    QTreeWidget* TreeView1 = nullptr;              // families tree
    QLineEdit* Text1 = nullptr;                    // search box
    QComboBox* Combo1 = nullptr;                   // filter pattern and its history
    QPushButton* Label5 = nullptr;                 // the filter help
    QPushButton* Label2 = nullptr;                 // the list order; a click switches it
    QPushButton* Command2 = nullptr;               // the same, above the tree
    QLabel* Label3 = nullptr;                      // count of groups shown
    QLabel* SSPanel3 = nullptr;                    // quantity of the current row
    std::array<QCheckBox*, 4> SSCheck{};           // insertion options (SSCheck2 to SSCheck5)
    QWidget* Frame7 = nullptr;                     // the panel of those options
    GroupRunPanel* RunPanel = nullptr;             // the insertion's progress, the check's Stop
    QSplitter* Splitter = nullptr;
    QTimer* Timer4 = nullptr;  // opening
    QTimer* Timer10 = nullptr; // idle
    QTimer* Timer1 = nullptr;  // shows the current group
    QTimer* Timer7 = nullptr;  // long press on the list or the tree
    QTimer* Timer8 = nullptr;  // insert tools following the estimate windows

    // Public state (other windows read it).
    int MyID = -1;
    int MyPathNum = 1;
    QString ZeFullBaseName;
    int SharedModeEdit = BrowseMode;
    bool EmptyDatabase = false;
    QString ThePattern;
    bool TheDatabaseIsOpenForWrite = false;
    int ListOrder = NameOrder;
    bool OpeningDone = false;
    bool HasTreeTable = false;
    bool Disconnected = false;
    bool WindowBusy = false;
    bool CheckingGroups = false; // the list, the tree and the composition are hidden meanwhile
    int IdleTicks = 0;
    int IdleTickLimit = 2;
    int ShownGroupCount = 0;
    int FirstDisplayRows = 0; // rows written by the first display of the opening
    QStringList FilterHistory;
    // A "FILTER:" request of the opener, served once the base is open.
    QString PendingFindRequest;
    bool GroupMatchedByRequest = false;
    // The composition shows a minute line's workbook with the group it came
    // from (a retrieval request) until another group is selected; edit mode
    // waits until then.
    bool ShowingRetrievedWorkbook = false;
    bool RetrievedWorkbookBlocksEdit = false;

    GroupList& List() { return list_; }
    const dao::Database& Base() const override { return base_; }
    int CurrentRow() const;
    void SetCurrentRow(int row);

    // Life cycle and opening.
    void Timer4_Timer() override;
    void CloseMe();
    void RefreshTheScreen();

    // The list.
    void FillInTheGroupBook();
    void ReloadGroupListAndTree();
    void Label2_Click();

    // Search and filter.
    void Text1_Change();
    void ApplyGroupFilterPattern(QString pattern);
    void Combo1_Apply();
    void Label5_Click();

    // Marks.
    void ToggleListRowMark(int row);
    void CancelGroupMarks();
    bool ConfirmDiscardMarkedGroups(bool importing);
    void ShowInsertQuantityPanel();

    // Families tree.
    void BuildFamiliesTree();
    void EditGroupFamilies();

    // Write access.
    bool ReopenGroupDatabase(bool forWrite);
    bool CheckFullRights(bool noMessage);
    // Closes the base of a window that only reads it, until its next use.
    void ReleaseBase();

    // Commands.
    void SSActiveToolBars1_ToolClick(const QString& id);
    void AddOrDuplicateGroup(bool duplicate);
    void DeleteCurrentGroup();
    void OptimizeGroupDatabase();

    // Idle shrinking and reconnection.
    void ReinitTimer10() override;
    void Timer10_Timer();
    void ReduceGroupWindow();
    // False when the base could not be opened again (the window then closes).
    bool ReconnectAfterIdle(bool quiet);
    bool IsReduced() const { return reduced_; }

    // Insertion of the current group, or of the marked ones last marked first,
    // into the minute of the active estimate; the marks go once all went in.
    void InsertFromMinute() override;
    void InsertGroups(bool replaceLine);
    void Timer8_Timer();

    // transfer::GroupWindowBase: a filter request in DialogParam9, else the
    // group of that name and reference found, shown and, with
    // `importTheGroupIfMatch`, put in place of the current minute line.
    void MatchTheGroup(const QString& theDescroToFind, const QString& theReferenceToFind, bool& importTheGroupIfMatch,
                       bool keepMeOpen) override;
    void CloseGroupWindow() override { CloseMe(); }
    // Another base in this window (ID_Base).
    void OpenAnotherBase();

    // transfer::DatabaseWindowBase
    QString BasePath() const override { return ZeFullBaseName; }

    // List entries in edit mode: the typed text checked and written to the
    // group's record (name and reference unique and not both empty).
    void EndListEdit(int row, int column, const QString& typed);
    // A key on the list; true when it was used.
    bool ListKeyDown(const QKeyEvent* key);

    // CompositionHost
    bool InEditMode() const override { return SharedModeEdit == EditMode; }
    dao::Workspace& GroupWorkspace() override { return workspace_; }
    int WindowSlot() const override { return MyID; }
    void SetCompositionBusy(bool busy) override { EnableDisable(!busy); }
    QString GroupBasePath() const override { return ZeFullBaseName; }
    bool ShownGroupMarked() const override;
    bool ShownGroupLocked() const override;
    void UndoChanged() override;
    bool CheckRunning() const override { return CheckingGroups; }

    // A Groups table of nine fields or fewer gets its newer fields (documents,
    // locks) at the user's choice, and the window closes. True when the
    // calling command stops: the user declined or the window closed.
    bool UpgradeGroupsTable();

    // The list holds these groups only, in this order (a frame import), and shows the first.
    void ListOnlyGroups(const std::vector<GroupRecord>& groups);

    // Saves the group shown when it changed in edit mode (see GroupComposition).
    bool RecordTheCurrentGroupShown(bool fromGroupRecording);
    // Inserts this window's marked groups, or the tree's current group, into
    // the composition of the group window in slot `targetSlot`, after its row
    // `afterRow`, the last marked last; then the target saves.
    void InsertGroupInGroup(int targetSlot, int afterRow);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildToolbar();
    void BuildEditingBand();
    // The tools of the band "Editing"; false for another tool.
    bool RunEditingTool(const QString& id);
    void SetEditingToolStates(bool hasGroup);
    // A calculation group's calculation sheet is in front of the composition; the tools
    // that serve it follow.
    bool CalcSheetInFront() const;
    void EnableCalcSheetTools();
    // The style, alignment, font and size tools show the composition's current cell.
    void UpdateSheetFormatTools();
    void ViewWhat_Change();
    void CheckTheGroups();
    // The requests the opener left: a group to find (and insert), a filter.
    void ServeOpeningRequests();
    // The row the request lands on in the families tree (-1: none), `exact` when found.
    int MatchTreeNode(const QString& name, const QString& reference, bool& exact);
    // The retrieved minute line's workbook into the composition, the file deleted.
    void ShowRetrievedWorkbook();
    // False while the retrieved workbook stays (its group is still the one selected).
    // `keepSame`: false while the workbook's group is still the current row's.
    bool LeaveRetrievedWorkbook(bool keepSame);
    // Reference order: the last row whose reference sorts before `reference` becomes current.
    void PlaceBeforeReference(const QString& reference);
    // A left press on list row `row` (-1: on a group of the tree) at `at` (global).
    void ArmLongPress(int row, QPoint at);
    // A move of the pointer (global) too far from the press point disarms it.
    void CancelLongPress(QPoint at);
    void Timer7_Timer();
    void EnableInsertGroupTools();
    static transfer::GroupInsertTarget* InsertionTarget();
    void SetGroupToolStates();
    void ArrangeGroupWindowMode();
    void EnableDisable(bool enable);
    void LoadGroupWindowSettings();
    void SaveGroupWindowSettings() const;
    void PlaceWindow(const GroupWindowSettings& settings);
    bool OpenBase();
    bool ConvertIfOlderEngine();
    bool UpgradeCompositionIfNarrow();
    bool RebuildOldGroupsLayout();
    void ReportRebuildFailure(const dao::Error& failure);
    void ShowCount(int count);
    void ShowOrderLabel();
    void ShowCurrentGroup();
    void ShowTree();
    void SelectNodeOfRow(int row);
    void TreeView1_Select(QTreeWidgetItem* node);
    void TreeView1_Mark(QTreeWidgetItem* node);
    // The list row of a group node made current; -1 (after a beep) when the list lacks it.
    int SelectRowOfNode(const QTreeWidgetItem* node);
    void LoadGroupFilterHistory();
    void SaveGroupFilterHistory(const QString& pattern);
    void Text1_KeyDown(QKeyEvent* event, bool& handled);
    void GiveFocusToSSSheet();
    void StartDrag(startup::DragSourceKind kind);
    bool LeaveTreeFirst();
    void ToggleFamiliesTree();
    void CloseBase();
    bool RepairDoubleQuotes();
    QString BaseTitle() const;
    void EnableContent();
    QSize BrowseSize() const;
    // Opens the base shared and read-only; on failure says why and closes the window.
    bool OpenReadOnlyOrClose();
    // Our other windows on the same base, and the one of them (or this) that writes it.
    std::vector<ListGroupMatrix*> WindowsOnThisBase() const { return WindowsOnBase(ZeFullBaseName); }
    std::vector<ListGroupMatrix*> WindowsOnBase(const QString& path) const;
    const ListGroupMatrix* WritingWindow() const;

    GroupList list_;
    GroupListModel* model_ = nullptr;
    dao::Workspace workspace_;
    dao::Database base_;
    QMainWindow* frame_ = nullptr;
    toolbar::ToolBarView* toolbarView_ = nullptr;
    QString groupsAccessRight_;
    QRect largeGeometry_;
    QSize browseSize_;          // the window's size in browse mode, kept across the other modes
    bool modeChanging_ = false; // a mode arrangement sizes the window
    bool enabled_ = false;      // as EnableDisable left the window
    bool reduced_ = false;
    bool refreshOnReconnect_ = false; // a refresh came while the base was released
    bool toolbarBusy_ = false;
    bool filterComboUpdating_ = false;
    bool closing_ = false;
    bool treeNeedsRebuild_ = true;
    int splitter_ = DefaultSplitter;
    int longPressRow_ = -1; // the list row of an armed long press
    QPoint longPressAt_;    // where it was pressed (global)
    bool firstViewChoice_ = false;
    std::array<bool, 4> checkValues_{};
};

} // namespace groups

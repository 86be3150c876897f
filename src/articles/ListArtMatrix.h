// The article database window: one article base in a 50-row list sheet,
// searched by prefix, filtered by wildcard patterns, with a selection of
// articles and quantities sent to the minute through the transfer file. It
// shrinks when left idle and then closes its base until it is used again.
#pragma once

#include "articles/ArticleBase.h"
#include "articles/ArticleList.h"
#include "articles/ArticleSelection.h"
#include "articles/ViewSettings.h"
#include "exchange/excel/ArticleExportWindow.h"
#include "startup/WindowDrag.h"
#include "transfer/ArticleWindowBase.h"

#include <QDateTime>
#include <QMainWindow>
#include <QRect>

#include <array>
#include <functional>
#include <map>
#include <tuple>

class QCheckBox;
class QComboBox;
class QDrag;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QMimeData;
class QMouseEvent;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace sheet {
class SheetView;
class Workbook;
} // namespace sheet

namespace toolbar {
class ToolBarModel;
class ToolBarView;
} // namespace toolbar

namespace articles {

// Columns of the sheet: the selection quantity, then the five keys; rows are
// painted up to column 20.
inline constexpr int QuantityColumn = 1;
inline constexpr int FirstKeyColumn = 2;
inline constexpr int LastPaintedColumn = 20;

// Colours of the sheet (0xBBGGRR).
inline constexpr quint32 RowColor = 0xFFFFFF;
inline constexpr quint32 SortKeyColumnColor = 12640511;
inline constexpr quint32 SelectionColor = 12303291;
inline constexpr quint32 RowBorderColor = 13684944;

// Entries of a virtual base's keep-mode list (Combo2): the index is a mask of
// what a virtual record keeps as its own (1 kinds and time, 2 forced price,
// 4 description).
inline constexpr int VirtualKeepModeCount = 8;

class ListArtMatrix : public QMainWindow,
                      public transfer::ArticleWindowBase,
                      public excel::ArticleExportWindow,
                      public startup::DragSourceWindow {
    Q_OBJECT

public:
    explicit ListArtMatrix(QWidget* owner = nullptr);
    ~ListArtMatrix() override;

    // Controls.
    toolbar::ToolBarModel* SSActiveToolBars1 = nullptr;
    sheet::Workbook* ArticleBook = nullptr;
    sheet::SheetView* F1BookART = nullptr;
    QScrollBar* VScroll1 = nullptr;
    QLineEdit* Text1 = nullptr;         // search box
    QComboBox* Combo1 = nullptr;        // filter pattern
    QPushButton* Command2 = nullptr;    // sort key
    QPushButton* Command1 = nullptr;    // wildcard help
    QFrame* Frame1 = nullptr;           // details panel
    std::array<QLabel*, 5> ShowTotal{}; // gross price, discount, net price, base date, article date
    std::array<QLabel*, 9> ShowInfo{};  // the article's texts and kinds
    std::array<QLabel*, 14> Info{};     // their captions
    QCheckBox* SSCheck3 = nullptr;      // transfer the articles' text documents
    QCheckBox* SSCheck1 = nullptr;      // transfer the articles' calculation workbooks
    QComboBox* Combo2 = nullptr;        // keep mode of a virtual base
    QPushButton* Command3 = nullptr;    // next keep mode
    QLabel* SSPanel2 = nullptr;         // cover panel
    QLabel* Text4 = nullptr;            // thumb tip of the scroll bar
    QLabel* Text2 = nullptr;            // the net price beside the pointer in the reduced window
    std::array<QLabel*, 5>
        Image1{};             // kind of base: ordinary, supplier linked to the discounts, supplier, virtual, price book
    QLabel* Label3 = nullptr; // "EXT" for an extended base
    QLabel* Image2 = nullptr; // the current article has a workbook
    QLabel* Image3 = nullptr; // ... a document
    QLabel* Label4 = nullptr; // its values come from its workbook
    QTimer* Timer3 = nullptr; // attachment marks after a selection change
    QLabel* Label5 = nullptr;
    QTreeWidget* TreeView1 = nullptr; // families tree
    QTimer* Timer10 = nullptr;        // idle
    QTimer* Timer4 = nullptr;         // deferred focus
    QTimer* Timer6 = nullptr;         // details after a scroll
    QTimer* Timer8 = nullptr;         // insert tools
    QTimer* Timer7 = nullptr;         // press and hold
    QTimer* Timer1 = nullptr;         // hides Text2
    QTimer* Timer9 = nullptr;         // row save after a cell edit

    // Public state (other windows read it).
    int MyID = -1;
    int MyPathNum = 1;
    QString ZeFullBaseName; // the base's path as on disk
    int SharedModeEdit = BrowseMode;
    int ActiveIndexArticles = KeyDescription;
    QString ThePattern;
    int PatternField = 0;
    int DescriptionLanguage = 0;
    QString WindowCaptionText;
    bool OpenFailed = false;
    bool Busy = false;
    bool Disconnected = false;
    bool Restoring = false;
    int IdleTicks = 0;
    int IdleTicksToAct = 2;
    int QuantityEntryRow = 0;
    bool AvoidRecursivity = false;
    int TheTreeField = 2; // the article field of the tree's codes (FamiliesTree::treeField)
    bool TreeRightClick = false;

    ArticleBase& Base() { return base_; }
    ArticleList& List() { return list_; }
    const ArticleSelection& Selection() const { return selection_; }

    // Life cycle.
    void Form_Load();
    void EmulateLoad();
    void CloseArticleWindow() override;
    bool IsShrunk() const;

    // The recordset and the view.
    void SizeColumns();
    void FillFivtyRows();
    bool PositionRecordset();
    // Re-reads the rows after other code changed the base (forAdding: articles were added).
    void RefreshTheScreen(bool forAdding);
    void F1BookART_SelChange();
    void SetSize();
    void ShowExtendedColumns();
    // The description languages named in an extended base, in the "ID_Lang"
    // list; true when there is at least one.
    bool BuildLanguageList();
    void GiveFocusToSSSheet() override;
    void EnableDisable(bool enable) override;

    // Events.
    void F1BookART_KeyDown(int& keyCode, int& shift);
    void F1BookART_Click(int row, int col);
    void F1BookART_MouseDown(int button, int shift, int x, int y);
    void F1BookART_MouseUp();
    // Pointers over the sheet; with the left button down (outside edit mode) a drag of the selection.
    void F1BookART_MouseMove(int button, int shift, int x, int y);
    // The net price beside the pointer over the current row of the reduced window.
    void ShowPickPrice(int x, int y);
    // Runs the drag the sheet starts (QDrag::exec); replaced in tests.
    std::function<void(QDrag& drag)> ExecDrag;
    void Timer7_Timer();
    // The current article's attachment marks and the values of its driving workbook.
    void Timer3_Timer();
    // The time per unit and the current article's labour kind as the details panel shows them.
    QString TimeAndKindText(double time) const;
    void Text1_Change();
    void Text1_KeyDown(int& keyCode, int& shift);
    void Combo1_Apply();
    // The filter history (ListArtMatrixFilter.cpp).
    void Combo1_Click();
    void Command1_Click();
    void LoadFilterHistory();
    void ShowPatternInCombo();
    QString FilterHistoryFile() const;
    void Command2_Click();
    void VScroll1_Change(int value);
    void VScroll1_Scroll(int value);
    void SSActiveToolBars1_ToolClick(const QString& id);
    void SSActiveToolBars1_ComboChange(const QString& id);
    void Command3_Click();

    // Another window asks for an article: DialogParam3..7 its keys, DialogParam9
    // "FORRETRIEVING" or a "FILTER:" request, DialogParam10 "KEEPREFERENCE" or
    // "KEEPLABEL" to keep the key of the match.
    void MatchTheArticle() override;
    // "ID_Base": another base in this window, chosen in the data-file chooser.
    void ChooseAnotherBase();
    // "ID_Excel": the articles exported to a workbook through the export dialog.
    void ExportArticlesToWorkbook();

    // The families tree.
    void BuildFamiliesTree();
    // "ID_Tree" on a base without a tree; false when the table was not made.
    bool CreateTreeTable();
    // "ID_EditTree": the families editor; its save rebuilds the tree.
    void EditFamiliesTree();
    void DropFamiliesTree();
    void TreeView1_NodeClick(QTreeWidgetItem* node);
    // Notes the button; a right press applies the node under the pointer (true).
    bool TreeView1_MouseDown(const QMouseEvent& event);

    // Idle shrinking and disconnection.
    void ReinitTimer10() override;
    void Timer10_Timer();
    void ShrinkWindow();
    void RestoreWindow();

    // Rights and the base lock.
    bool CheckFullRights(bool noMessage);
    // The user's right on the base's folder for articles is "RW".
    bool HoldsArticlesRight() const;
    void SetBaseLock(bool lock);

    // Edit mode: rows saved after a cell edit, new and deleted articles, the
    // supplier code and the marker tables (ListArtMatrixEdit.cpp).
    QByteArray EditedBookmark;
    int EditedRow = 0;
    bool EditModeConfirmed = false;
    void F1BookART_StartEdit(QString& editText, int& cancel);
    void F1BookART_EndEdit(QString& editText, int& cancel);
    void SaveEditedRow();
    bool ConfirmEditMode();
    void AddNewArticle();
    void DeleteSelectedArticles();
    void AskSupplierCode();
    void SetMatchReferenceTable();
    void SetVirtualMatchTable();
    // "ID_Optimize": duplicates removed, the base compacted with a dated copy, reopened.
    void OptimizeArticleBase();

    // Virtual bases (ListArtMatrixVirtual.cpp): this window's articles written
    // into the virtual base of the window in slot `targetId`, which then shows
    // the last one.
    void InsertArticlesInVirtual(int targetId);
    // Unfiltered, the view from the article of `keys`, made current.
    void ShowArticle(const ArticleKeys& keys);

    // Selection.
    void DeselectAllBmks() override;
    void ToggleRowSelection(int row);
    void TypeQuantityKey(int row, QChar key);
    void EnableInsertArticleTools();
    void InsertIntoMinute(bool insert);
    // startup::DragSourceWindow: the selection dropped onto the active estimate's minute or task.
    void InsertFromMinute() override;
    // The current article in the place of the article of the active estimate's nomenclature
    // row (not from a virtual base, whose records borrow their values).
    bool ReplacesNomenclatureArticles() const override;
    void ReplaceArticleInNoms() override;
    // "ID_Catalog": the supplier's catalogue page of the current row's article.
    void OpenArticleCatalogue();
    void ShowCatalogTool();

    // transfer::ArticleWindowBase
    QString BasePath() const override { return ZeFullBaseName; }
    int BaseDirectory() const override { return MyPathNum; }
    bool IsPriceBook() const override { return base_.kind.priceBook; }
    bool IsForcedPrice() const override { return base_.kind.forcedPrice; }
    bool IsExtended() const override { return base_.kind.extended; }
    bool IsBaseLocked() const override;
    int VirtualKeepMode() const override;
    bool NoQuestion() const override { return base_.noQuestion; }
    int TreeFieldOfBase() const override { return base_.thisBaseHandlesATree ? TheTreeField : -1; }
    void RefreshAfterBaseChange() override { RefreshTheScreen(true); }
    QString ExtendedFieldName(int column) const override;
    bool CoeffMTPresent() const override { return base_.extended.showCoeffColumn25; }
    bool CoeffWFPresent() const override { return base_.extended.showCoeffColumn26; }
    dao::Recordset ArticleRecordset() const override;
    bool DiscountBaseLinked() const override { return base_.discountBaseOpen; }
    QString CodeFab() const override { return base_.codeFab; }
    dao::Recordset DiscountRecordset() const override { return base_.discountRecordset; }
    dao::Recordset ContextRebatesRecordset() const override { return base_.contextRebatesRecordset; }
    bool SendsDocuments() const override;
    bool SendsWorkbooks() const override;
    int SelectionCount() const override { return selection_.count(); }
    QByteArray SelectedBookmark(int index) const override { return selection_.entry(index).bookmark; }
    QString SelectedQuantity(int index) const override { return selection_.entry(index).quantity; }
    bool PositionCurrentRow() override { return PositionRecordset(); }
    bool MayWriteBase() override { return CheckFullRights(true); }
    void ShowSortKeyColumn() override;

    // excel::ArticleExportWindow (the base's kind and records as above)
    bool HasDirectCurrencyData() const override { return base_.directCurrencyData; }
    bool HandlesFamiliesTree() const override { return base_.thisBaseHandlesATree; }
    QString FilterPattern() const override { return ThePattern; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolbar();
    void ShowEditTools();
    // The article's calculation workbook (ListArtMatrixAttachments.cpp).
    bool WriteRefused = false;    // a write of workbook values failed
    bool CalcWriteWarned = false; // ... and the user was told once
    void OpenArticleWorkbook();
    void StoreArticleWorkbook(const QString& work, bool givesValues);
    void KillArticleAttachment(bool document);
    bool OfferRebuildOfOlderLayout();
    // The article's Word document (ListArtMatrixDocument.cpp): the open copy,
    // the article it belongs to, its time and content when opened or stored.
    QString ArticleWordFile;
    QByteArray ArticleWordBookmark;
    QDateTime ArticleWordFileTime;
    QByteArray ArticleWordHash;
    QString ArticleDocumentWorkFile() const;
    void EditArticleDocument();
    void StoreArticleDocument();
    void CloseArticleDocument();
    void RebuildArticleBase();
    bool AttachmentsInEditModeAllowed() const;
    // Columns in edit mode (ListArtMatrixColumns.cpp): "H" at a chooser position
    // hides its column; empty until first read.
    QString HiddenColumnMarks;
    void SetViewableCols();
    void HideMarkedColumns();
    std::map<int, QString> OfferedColumns() const;
    void ChooseVisibleColumns();
    void NameExtendedColumn(bool remove);
    void SetDisplayFlag(const QString& id, int state);
    void ShowColumnTools();
    void EnableColumnNameTools();
    void BuildFilterHelp(QWidget* parent);
    ListArtMatrix* DroppingWindow(const QMimeData* data) const;
    // A drag over the sheet or a drop on it (true when it was for this window).
    bool F1BookART_DropEvent(QEvent* event);
    void SetMarkerState(const QString& id, int state);
    // The scroll bar's range for the recordset in force.
    void SetZeScroll();
    void DeleteKeyInEditMode();
    bool ColumnRefused(int column, bool deleteKey);
    // Row `row` shows its record as stored, in the same place.
    void ShowStoredRow(int row);
    // The selection (or the current article) to the minute, in transfer mode `mode`.
    void TransferToMinute(int mode);
    void BuildDetailsPanel();
    void BuildAttachmentMarks(QGridLayout* grid);
    void BuildFamiliesTreeView(QWidget* parent);
    bool TreeFromDiscountFamilies() const;
    bool HasFamiliesTree() const;
    void ShowFamiliesTree();
    void SetColumnHeadings();
    void PaintRows();
    void ShowKeyInSearchBox();
    void ShowArticleInfoLines();
    void ShowPricesAndDiscount();
    QString PriceText(double value) const;
    void EnableControls(bool enable, bool toolbarToo);
    void ApplySettings(const ViewSettings& settings);
    // The whole window on the screen that holds its centre: no larger than its free area, moved inside it.
    void KeepOnScreen();
    void BuildChoiceControls(QWidget* parent);
    void ApplyChoiceSettings(const ViewSettings& settings);
    void ApplyBaseKindToChoices();
    bool TransferCheckBoxesOffered() const;
    void SetTransferCheckBoxes(bool shown, bool enabled);
    void ShowChoicesForMode();
    void EnableChoices(bool enable);
    int KindPictureIndex() const;
    void ShowKindPicture();
    ViewSettings CurrentSettings() const;
    void WriteViewSettings() const;
    void Disconnect();
    void MoveCurrentRow(int row);
    void HideThumbTip();
    int PageSize() const;
    void RowMove(int keyCode);
    void SetToolState(const QString& id, int state);
    void SetInsertSelectionTool(const QString& id, bool shown);
    void CloseBase();
    void ReloadBase();
    void RunRequests();
    ArticleKeys CurrentRowKeys() const;

    ArticleBase base_;
    ArticleList list_{base_};
    ArticleSelection selection_;
    toolbar::ToolBarView* toolbarView_ = nullptr;
    QByteArray pendingBookmark_;
    bool searchBoxSetByCode_ = false;
    bool searchBoxTyping_ = false;
    bool loaded_ = false;
    bool shrunk_ = false;
    int pressedRow_ = 0;
    int editedColumn_ = 0;
    QPoint pressedAt_; // twips, where the left button went down
    bool dragging_ = false;
    int settingsKey_ = KeyDescription; // the sort key of the view settings file
    QRect largeGeometry_;
    // What the window was last sized for (its mode, the tree, the reduced window's column):
    // laid out again alike, it keeps the size the user gave it.
    std::tuple<int, bool, int> sizedFor_{-1, false, 0};
    int lastScrollValue_ = 0;
    ArticleKeys thumbArticleKeys_;
    double recordsPerPercent_ = 0;
};

} // namespace articles

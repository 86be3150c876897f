// The estimate window's environment view (view E): its workbook's life cycle, tab bar,
// cell box, combos and refresh notice, its edits, menus, format dialogs and tools.
#pragma once

#include "estimate/environment/EnvironmentCommands.h"
#include "estimate/environment/EnvironmentView.h"
#include "estimate/environment/EnvironmentWindow.h"
#include "estimatewindow/WindowFrame.h"
#include "exchange/excel/MacroWindow.h"
#include "platform/sheet/CellFormat.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QDialog;
class QEvent;
class QFrame;
class QLabel;
class QPushButton;
class QTabBar;
class QWidget;

namespace calc {
class CalcWindow;
}
namespace dao {
class Database;
}
namespace sheet {
class Sheet;
class SheetView;
class Workbook;
} // namespace sheet
namespace tasks {
struct TaskStore;
}

namespace estimatewindow {

struct EstimateSession;

class EnvironmentPart : public QObject,
                        public environment::EnvironmentCommands,
                        public environment::EnvironmentWindow,
                        public environment::EnvironmentContent,
                        public environment::EnvironmentControls,
                        public excel::MacroEnvironment {
public:
    // `panel` holds the workbook's view, `cover` is the window's cover panel.
    EnvironmentPart(EstimateSession& session, WindowFrame& windowFrame, QWidget* frame,
                    QWidget* panel, QLabel* cover);

    void SetUpEnvironment();
    void LoadEnvironment() override;

    // --- the view's controls
    // Its tab bar, one tab per sheet shown by the option words.
    QTabBar* EnvironTabs() const override { return environTabs_; }
    // The cell box above the workbook (Frame6 with Label5), hidden when nothing is to be said.
    QLabel* EnvironCellBox() const { return environCellBox_; }
    // ELabel1: the waiting label shown while the workbook is hidden.
    QLabel* ELabel1() const { return eLabel1_; }
    // SSPanel6: the row-view buttons CommandX(0) to CommandX(2) and the column-view
    // buttons CommandX(3) and CommandX(4) of sheets 3, 4 and 8.
    QFrame* SSPanel6() const { return ssPanel6_; }
    std::array<QPushButton*, 5> CommandX{};
    bool EnvironWorkbookShown() override;
    // Combo2: the breakdown of a list-column sheet (20 to 37), shown on that sheet.
    QComboBox* Combo2() const { return combo2_; }
    void PlaceEnvironCellCombo() override;
    void PlaceListBreakdownCombo();
    // At the window's lower right on the kind pages, hidden elsewhere.
    void PlaceKindRowButtons();
    // The cell box and the print tools for the active environment cell.
    void EnvironF1Book1_SelChange();
    // A summary page's footer and, on pages 3 to 9, its first three column widths.
    void LayOutSummaryPage(sheet::Sheet& page, int number);
    // The environment tab strip on the current sheet; a sheet without a tab gives way to the tab's.
    void KeepEnvironTabOnSheet();
    // The toolbar's zoom box on `zoom` percent (50 % is its first entry).
    void ShowZoomInToolbar(int zoom);
    // Once per page shown: zoom, headings, grid and the structure and format tools.
    void SetEnvironSheetTools();
    // At each selection change: the protection, search and free-page tools.
    void SetEnvironSelectionTools();
    // A key typed on the environment sheet: a letter chooses in the cell combo, a
    // coefficient typed in price mode 1 forces its row.
    void EnvironSheetKeyPress(int& keyAscii) override;

    // --- the refresh notice (SSPanel1 with Picture1 and Label6), hidden with the workbook
    // A change that makes the summary pages out of date: outside view E it is
    // recorded; in view E the blinking notice follows NeedEnvirRefresh.
    void NeedAnEnvironRefresh(bool setMe) override;
    QFrame* EnvironRefreshNotice() const { return refreshNotice_; }
    // A click on the notice or its parts; true when `event` was the notice's.
    bool EnvironRefreshNoticeEvent(QObject* watched, QEvent* event);
    // The recalculation the notice asks for, through the window's calculation face.
    void RecalculateForEnvironRefresh(bool global);

    // --- the workbook and the estimate variables
    void EOverUnload() override;
    // The price mode chosen in the toolbar's "ID_Mode".
    void ECboModeCheck() override;
    void GoDirectlyToEnviron(qint16 page) override;
    void RepairEnvironFromMaster() override;
    // Asks the environment's iteration limits (the "Iterate" dialog).
    void DefineIterations() override;
    // Rewrites the coefficient formulas of the environment's kind pages for the price mode.
    void SetCoeffFormulasForMode() override;
    // The estimate variables as defined names of the estimate sheet and the
    // environment workbook (LoadENVVar with false).
    void LoadENVVar() override;
    // The same names in `book` alone (an exported workbook), without the directories.
    void PublishVariablesInto(sheet::Workbook& book) override;
    void XportToExcel() override;
    void UpdateScenarioDefinedName() override;
    // The estimate's management record as names of the environment workbook and the
    // estimate sheet, then the active scenario's name.
    void WriteManagementDataNames() override;
    void ReplaceWholeContent(const QString& workbookFile, const dao::Database& source) override;
    // The "WRITE_" cells of the environment workbook and the estimate sheet
    // into their variables, defined again in the three workbooks.
    void AssignGlobalVariablesFromEnvir() override;
    // The bill's totals as names of the environment workbook, then the above.
    void SetNamesFromBordereau() override;
    // Re-enters the conditional-function formulas of workbook 0 (the tasks) or 1 (the environment).
    void SetSI(int whichBook);
    void ShowEstimateVariablesDialog() override;
    void ImportCSVIntoEnviron() override;
    void LoadEnvironFromEstimate() override;
    void ImportFromExcel() override;
    void WriteVariableInEnv() override;
    void EpasteNameMnu_Click() override;

    // --- the estimate as the environment code sees it
    startup::EstimateWindowBase& Base() override { return *session_.Window; }
    estimatefile::EstimateOptions& EnvironOptions() override { return session_.Options; }
    dao::Database EstimateDatabase() override { return session_.WPRObject; }
    dao::Workspace& EstimateWorkspace() override { return session_.MyWorkspace; }
    sheet::Workbook& EnvironWorkbook() override { return *session_.Workbooks[EstimateSession::EnvironSheetIndex]; }
    bool& RecordEnvironSheetFlag() override { return session_.RecordEnvironSheet; }
    bool& UnloadIsOverFlag() override { return session_.UnloadIsOver; }
    sheet::Workbook* BillWorkbook() override { return session_.Workbooks[EstimateSession::EstimateSheetIndex].get(); }

    // --- the Edit, File, Calc and Tools menus of the view
    void EDeleteMnu_Click() override;
    void ClearAllData() override;
    void ECutMnu_Click() override;
    void ECopyMnu_Click() override;
    void EPasteMnu_Click() override;
    void EInsertMnu_Click() override;
    void EKillMnu_Click() override;
    void ESaveAS() override;
    void ErecordMnu_Click() override;
    void EMnuCalcItem_Click(qint16 item) override;
    void EMnuToolsItem_Click(qint16 item) override;

    // --- the format dialogs of the selection
    void EFontMnu_Click() override;
    void ERowHeight() override;
    void EColumnWidth() override;
    void EFmnNumberMnu_Click() override;
    void EAlignMnu_Click() override;
    void EBorderMnu_Click() override;
    void EFillMnu_Click() override;
    void EFontColorMnu_Click() override;
    void InsertANewChart(qint16 passedParm) override;
    void EFindMnu_Click() override;
    void FindAndReplace() override;
    void EGotoMnu_Click() override;
    void ENameMnu_Click() override;
    void EProtectMnu_Click() override;
    // The font dialog from `current`: the chosen face, and the chosen colour when `withColor`
    // offers it (else `current`'s); none when cancelled.
    std::optional<sheet::Font> AskFont(const sheet::Font& current, bool withColor) override;
    // The row-height dialog on the selected rows of `sheet`.
    void AskSelectedRowsHeight(sheet::Sheet& sheet) override;
    // The estimate modified, the environment to refresh and to record.
    void MarkEnvironFormatted() override;

private:
    // F1Book1(1).
    sheet::SheetView* EnvironView() const;
    // Through the window's calculation face.
    void RunModal(QDialog& dialog);
    // The estimate variables and fixed names as defined names of `books`.
    void PublishVariablesIn(const std::vector<sheet::Workbook*>& books, bool withDirectories);
    void EnvironTabs_Click(int index);
    void CommandX_Click(int index);
    // A recalculation of a sheet ended (0 estimate, 1 environment, 2 minute).
    void F1Book1_RecalcDone(int index);
    void EnvironF1Book1_StartEdit(int& cancel);
    // A value typed into the environment workbook is checked before the cell takes it.
    void EnvironF1Book1_EndEdit(QString& text);
    void EnvironF1Book1_Modified();
    // A drawn object of the workbook clicked, then left: the estimate variables are read again.
    void EnvironF1Book1_ObjClick();
    void EnvironF1Book1_ObjLostFocus();
    bool ChooseInEnvironCombo(int& keyAscii);
    // An abandoned typing gives a row it forced its automatic formulas back.
    void EnvironF1Book1_CancelEdit();
    // The workbook changed: the estimate is to be saved with it.
    void MarkEnvironModified();
    void SetUpEnvironRefreshNotice();
    void Blinker_Timer();
    void RefreshNotice_Click();
    // Names and variables read again; armed when the task sheet's first task row is written.
    void Timer14_Timer();
    void Combo1_Click(int index);
    void Combo2_Click(int index);
    // The environment's workbook written back, then the estimate's File item `index`.
    void EnvironFileItem(qint16 index);
    // Runs `dialog` on the environment's current sheet with the protection off; the estimate is
    // modified and the environment asks for a refresh whatever the answer.
    void EnvironFormatDialog(const std::function<void(sheet::Sheet&)>& dialog);
    // Runs `apply` on the environment; a change the sheet refuses is told (entry 3277).
    void ApplyEnvironFormat(const std::function<void()>& apply);
    // The colour picked in the palette, as the font colour of the environment's selection.
    void WriteEnvironFontColor(sheet::Color color);

    EstimateSession& session_;
    WindowFrame& windowFrame_;
    QWidget* frame_;
    QWidget* panel_; // the environment panel
    QLabel* cover_;  // the cover panel
    QTabBar* environTabs_ = nullptr;
    QLabel* environCellBox_ = nullptr;
    QLabel* eLabel1_ = nullptr;
    QFrame* ssPanel6_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QFrame* refreshNotice_ = nullptr;
    QLabel* refreshLabel_ = nullptr; // Label6, blinking
    QTimer blinker_{this};
    QTimer Timer14{this};
    struct EnvironEdit {
        int sheet = 0, row = 0, col = 0;
        QString previous;
        bool BalanceTyping = false; // a mode 1 coefficient is being typed: its row was forced
    } environEdit_;
    bool kindRowEditPending_ = false; // a value typed into a kind row of sheet 3 or 4 is being stored
    QString YPortMyFile;              // the last file imported into the environment
};

} // namespace estimatewindow

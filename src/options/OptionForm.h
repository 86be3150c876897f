// The options dialog: the application options (settings file and registry) and
// the options of the active estimate, on twelve pages. Shown modally; with no
// estimate (window null) only the application pages are offered.
#pragma once

#include "options/OptionMap.h"
#include "options/RoundingSamples.h"

#include <QColor>
#include <QDialog>
#include <QHash>

#include <array>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace estimatefile {
struct EstimateOptions;
}
namespace sheet {
class Workbook;
}

namespace options {

class OptionsWindow;

class OptionForm : public QDialog {
    Q_OBJECT

public:
    explicit OptionForm(OptionsWindow* window, QWidget* parent = nullptr);

    // The copies the column locks and environment rights dialogs edit; OK
    // writes them into the estimate.
    QString EmOneToForty, EmFortyOneToEighty, EmEightyOneToEnd;
    QString TheLockEnvirString;

    // Controls.
    QTabWidget* SSTab1 = nullptr;
    QPushButton* Command1 = nullptr; // OK
    QPushButton* Command2 = nullptr; // Cancel
    // Every check box and option button by its name: "SSCheck12", "Option4(1)", "Envir20" ...
    QAbstractButton* Button(const QString& name) const;
    QLineEdit *TVA = nullptr, *Text3 = nullptr, *Text5 = nullptr, *Text6 = nullptr, *Text7 = nullptr;
    QLineEdit *Text1 = nullptr, *Text4 = nullptr;
    std::array<QLineEdit*, 5> Text2{};                                 // folders
    std::array<QPushButton*, 6> Command5{};                            // browse 0..4, unlock the folders page 5
    std::array<QLineEdit*, 14> Password{};                             // password fields
    std::array<QPushButton*, 10> Command4{};                           // passwords 0, 1, 7, 9; locks 2, 6, 8
    QLabel *Label22 = nullptr, *Label36 = nullptr, *Label44 = nullptr; // lock states
    QLabel *Label31 = nullptr, *Label58 = nullptr, *Label54 = nullptr, *Label56 = nullptr;
    QLabel *Label12 = nullptr, *Label1Vat = nullptr;
    QPushButton *Command3 = nullptr, *Command6 = nullptr, *Command7 = nullptr, *Command8 = nullptr;
    QPushButton* Command9 = nullptr; // numbering settings of the management database
    // Header, forced and unforced colours: picture boxes and their buttons.
    std::array<QLabel*, 3> ColorBox{};
    std::array<QPushButton*, 3> ColorButton{};
    QComboBox *ShowDecQty = nullptr, *ShowDecPrice = nullptr, *AutoRounding = nullptr;
    QComboBox *CUList = nullptr, *MTList = nullptr, *WFList = nullptr, *Combo1 = nullptr, *Combo2 = nullptr;
    QLineEdit *BasePathText = nullptr, *BaseNameText = nullptr;

    // Handlers.
    void Command1_Click();
    void Command4_Click(int index);
    void Command5_Click(int index);
    void ColorButton_Click(int index);
    void Command6_Click();
    void Command3_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    void Envir_GotFocus(int k);
    void RefreshNumberSamples();
    // The folders page unlocked when no application password is set or `unlock`.
    void SetFoldersPageLock(bool unlock);
    void EnableEnvironControls(bool locked);

    // The colour chooser: the chosen colour, or an invalid one on Cancel. Tests replace it.
    std::function<QColor(const QColor& initial)> ChooseColor;

    // The dialog's working copies of estimate values.
    std::array<quint32, 3> Colors{}; // header, forced, unforced (0x00BBGGRR)
    bool EnvironLocked = false, ModeChangeLocked = false, GroupChangeLocked = false;
    std::array<QString, 38> NewSheetNames;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building.
    void BuildPages();
    QWidget* Page(Page page);
    QGroupBox* Frame(QWidget* page, int caption);
    QAbstractButton* AddCheck(QGroupBox* frame, const QString& name, int caption);
    // The box of the option map named `name`, with its caption.
    void AddMappedCheck(QGroupBox* frame, const char* name);
    // The one-database pickers: the data-file chooser.
    void ChooseSingleBase();
    // Option buttons array(0), array(1) ... in one group and a box of their own.
    QWidget* RadioBox(QWidget* parent, const QString& array, std::initializer_list<int> captions,
                      Qt::Orientation orientation = Qt::Vertical);
    void AddRadios(QGroupBox* frame, const QString& array, std::initializer_list<int> captions);
    void BuildCalculationPage();
    void BuildDisplayPage();
    void BuildSecurityPage();
    void BuildRoundingPage();
    void BuildTreePage();
    void BuildDataPage();
    void BuildUpdatePage();
    void BuildFoldersPage();
    void BuildContractPage();
    void BuildEnvironmentPage();
    void BuildManagementPage();
    void BuildMethodPage();
    void ConnectHandlers();
    // Loading.
    void Form_Load();
    void LoadEstimate();
    void LoadApplication();
    void LoadRounding();
    void ShowLocks();
    void HideLockedPages();
    // Applying. ApplyEstimate answers whether the nomenclature is to be refreshed.
    bool ApplyEstimate();
    void ApplyRounding(estimatefile::EstimateOptions& o, bool& formatsChanged);
    void ApplyContractSwitch();
    void ApplyApplication();
    // Small rules.
    bool On(const QString& name) const;
    void Set(const QString& name, bool checked);
    void Enable(const QString& name, bool enabled);
    int Chosen(const QString& array, int count) const;
    void Choose(const QString& array, int index);
    void ShowColor(int index);
    void GroupHeaderRules();
    void SSCheck12_Click(bool checked);
    void SSCheck17_Click();
    void SummaryRule();
    void QuantityOption_Click(RoundingMode mode, int index);
    bool MayChangeUpdateFlags() const;
    // A user column of the estimate shown under the caption of the group levels.
    bool HasLevelColumn(int slot) const;
    // A task row of the task sheet with a number above 0 in column 47.
    bool TaskRowHasSharedQuantity() const;
    void ChooseManagementDatabase();
    // False when a key typed into a checked field is refused (with a beep) or already handled.
    bool KeyAccepted(QObject* field, QKeyEvent& key);

    OptionsWindow* window_ = nullptr;
    bool roundedOnly_ = false;
    QHash<QString, QAbstractButton*> buttons_;
    QHash<QString, QButtonGroup*> groups_;
    std::array<QWidget*, PageCount> pages_{};

    // State flags.
    bool OptionsLoaded = false;
    bool ApplyingOptions = false;
    bool MustReindexEstimate = false;
    bool MustResetTaskFormulas = false;
    bool SamplesRunning = false;
    bool KeepDecimalsLists = false;
    bool BordereauDecimalsConfirmed = false;
    bool MinuteDecimalsConfirmed = false;
    bool SheetRenameReady = false;
    bool ManagementPageReady = false;
    int FocusedEnvirIndex = 0;
    int FocusedSheetNumber = 1;
    QString FocusedSheetName;
    int RememberedQtyCount = 0;   // displayed decimals + 1
    int RememberedPriceCount = 0; // displayed decimals + 1

    // Values remembered at opening for the change tests of OK.
    struct Opening {
        bool contract = false, option5 = false;
        bool method = false, precision = false, compensateForced = false, compensateMinute = false;
        bool prohibitsQty = false, prohibitsZero = false;
        qint16 ArrondiWord = 0, AutoRounding = 0, RoundedQtyInBordereau = 0, RoundedQtyInMinute = 0;
        qint16 NbDecQty = 0, NbDecPrice = 0, AlignTheQuantity = 0, AlignThePrices = 0;
        bool MasterEstimatesEditable = false, DefaultEstimatesLocked = false, ApplyEstimatePageSetup = false;
    } opening_;
    QString manageDatabase_; // the dialog's copy of TheEstimateManageDatabase
};

// Opens the dialog on the page of DialogValue10 (window null: no estimate).
void ShowOptionForm(OptionsWindow* window, QWidget* parent);

// The quantity and price columns of the task sheet and the bordereau formatted by the
// estimate's rounding options.
void FormatTheColsRounded(sheet::Workbook& book, const estimatefile::EstimateOptions& o);

} // namespace options

// The quotation management window: it finds or chooses the management base, shows the
// estimate's quotation with its client on tab 0, its versions one at a time on tab 1 and
// its result on tab 2, proposes a number for a new quotation and records the client, the
// quotation, its versions and its result into the base. On leaving it writes its values
// back into the estimate's own record.
#pragma once

#include "management/QuotationNumbering.h"
#include "management/UserValuesBook.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace dao {
class Database;
}

namespace sheet {
class SheetView;
}

namespace management {

class ManagedEstimate;
struct ClientRecord;

class GestionForm : public QDialog {
    Q_OBJECT

public:
    explicit GestionForm(ManagedEstimate& estimate, QWidget* parent = nullptr);
    ~GestionForm() override;

    // --- controls
    QTabWidget* SSTab1 = nullptr; // 0 quotation and client, 1 versions, 2 result, 3 user values
    // Client: 0 company, 1 street, 2 contact, 3 telephone, 4 fax, 5 e-mail, 6 number, 7 postcode, 8 town.
    std::array<QLineEdit*, 9> Client{};
    QComboBox* Sex = nullptr;
    // Devis: 0 title, 1 estimated price, 2 quotation number; Devis3 the comments.
    std::array<QLineEdit*, 3> Devis{};
    QPlainTextEdit* Devis3 = nullptr;
    QComboBox* ProjectKind = nullptr;
    QComboBox* WhoManage = nullptr;
    // MaskEdBox: 1 and 3 the due date and time, 2 and 0 the deferred date and time.
    std::array<QLineEdit*, 4> MaskEdBox{};
    QLabel* Currency1 = nullptr;
    // Tab 1: the version in preparation.
    QLabel* Label5 = nullptr; // the version letter
    QLineEdit* PrixVente = nullptr;
    std::array<QLineEdit*, 4> Variante{};
    std::array<QLineEdit*, 4> VarText{};
    QLabel* Currency0 = nullptr;
    QComboBox* WhoQuote = nullptr;
    QLineEdit* DateEmission = nullptr;
    QLineEdit* TimeEmission = nullptr;
    QLineEdit* Chrono = nullptr;
    QPlainTextEdit* Comments = nullptr;
    QPushButton* Command7 = nullptr; // the previous version
    QPushButton* Command8 = nullptr; // the next version
    // Tab 2: the outcome.
    std::array<QRadioButton*, 3> Option1{};
    QLineEdit* WinPrice = nullptr;
    QLineEdit* AttribDate = nullptr;
    QLabel* Currency2 = nullptr;
    QLabel* Label4 = nullptr; // the award date's label
    QPlainTextEdit* LastComments = nullptr;
    QPushButton* Command2 = nullptr;  // the client list
    QPushButton* Command3 = nullptr;  // copy another quotation
    QPushButton* Command4 = nullptr;  // add a project kind
    QPushButton* Command5 = nullptr;  // add a person who quotes
    QPushButton* Command6 = nullptr;  // add a person who manages
    QPushButton* Command13 = nullptr; // the project monitor's import
    // Command1: 0 record, 1 update, 3 print, 4 close (there is no 2).
    std::array<QPushButton*, 5> Command1{};
    sheet::SheetView* F1Book1 = nullptr; // tab 3: the user values, one a row
    QComboBox* ExtendCombo = nullptr;    // the choices of the value cell, over it
    QLabel* LabelX = nullptr;            // the base's path
    QTimer Timer1;                       // the start-up run, once

    // --- the quotation
    QString GestionDatabase;
    double GestionDevisNumber = 0;
    int CurrentGestionState = 0;
    int LastAvailableRevision = 0;
    int RevisionShown = 0;
    // True once the start-up run has loaded the window from the estimate.
    bool Loaded() const { return loaded_; }
    // The number proposed for a new quotation; empty when none was.
    const QString& ProposedNumber() const { return proposedNumber_; }

    void Timer1_Timer();
    void Command1_Click(int index);
    // The version shown, one back or one on; at either end it stays.
    void Command7_Click();
    void Command8_Click();
    void Option1_Click();
    // Every tab change: the buttons, the last version of a closed quotation, the currencies.
    void SSTab1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command13_Click();
    // The right button switches the list between its normal and its full view.
    void F1Book1_MouseDown(int button);
    // A value cell whose row offers choices gets them in a list over it; a choice is entered
    // into the cell.
    void F1Book1_SelChange();
    void ExtendCombo_Click();
    // The printout of the record, the page of the tab shown or more.
    void PrintRecord();

protected:
    void done(int result) override;

private:
    void BuildControls();
    QWidget* BuildQuotationPage();
    QWidget* BuildVersionPage();
    QWidget* BuildResultPage();
    QWidget* BuildListPage();
    void SetManagementCaptions();
    // The three lists' names where the window shows them.
    void CaptionListNames();
    // The base's own names of the three lists, when it has them, for the window and the estimate.
    void ReadListNames(const dao::Database& base);
    void EnableTabsByState();
    void LockPageZero();
    // How the start-up came to its base.
    enum class Arrival { Close, EstimateOnly, FirstChoice, Declared, NewChoice };
    Arrival ChooseBase();
    Arrival ChooseAnotherBase();
    bool OpenBase();
    // False when the base no longer holds the estimate's quotation.
    bool ShowBaseQuotation();
    // Whether the start-up run goes on after the quotation was not found in the base;
    // `arrival` becomes the new base's when the user picks another one.
    bool ActOnMissingQuotation(Arrival& arrival, bool& ended);
    void OpenFromEstimateOnly();
    void AppendToBase();
    void ShowTabForArrival(Arrival arrival);
    void StartUpTail();
    void EnableClientButtons();
    void ProposeNumber();
    void LookUpDefaultClient();
    void LoadManagementRecordFromEstimate();
    void SaveManagementRecordToEstimate();
    // The same, a failure told to the user.
    void StoreIntoEstimate();
    void SaveAndReleaseManagement();
    // The numbering settings: the file beside the base, else the estimate's own, else the file of
    // that name in the user settings folder, else the default numbering. False when a file found
    // cannot be read.
    bool ReadNumbering();
    // The record of a quotation never recorded, from the client check to the window closed.
    void RecordQuotation(int index);
    // The client of the window reconciled with the base; false to stop with nothing written.
    bool CheckClient(const dao::Database& base, bool& writeClient);
    ClientRecord WindowClient() const;
    void ShowClient(const ClientRecord& client, bool withNumber);
    void CommonEnding(QWidget* focus);
    QWidget* NumberOrComments() const;
    bool ConfirmChangeOfRecordedQuotation();
    // The write failure told: a base held by another workstation, or a write that failed.
    void ReportWriteFailure(int error);
    void RecordVersion();
    void RecordResult();
    // The estimate's totals and user values into its quotation, then the common ending.
    void ReRecord(int index);
    void ShowVersionLetter();
    void EnableVersionFields(bool& enabled);
    void ShowEstimateVersion(int number);
    void ShowVersion(int number);
    void ShowResult(int result, const QString& price, const QString& date, const QString& currency,
                    const QString& comments);
    void ShowEstimateResult();
    void ShowBaseResult();
    // `write` in one transaction of the base, once the quotation is found there still open;
    // false, after telling the user, when nothing was written.
    bool WriteIntoBase(const std::function<void()>& write);
    // A typed text as the base keeps it: trimmed, double quotes made apostrophes.
    static QString SafeText(const QString& text);
    void LockResultPage();
    double GetLastVersionPrice() const;
    bool LastVersionShown() const { return LastAvailableRevision == RevisionShown + 1; }
    void AddValueToList(int list);
    // The estimate's version and result records from the window; true when one changed.
    bool SaveVersionsToEstimate(const dao::Database& db);
    // A deferred date the user changed goes into the base at once; false when refused.
    bool SaveDelayedDateToBase();
    void TakeChosenClient(const QString& number);
    // The list workbook from the definitions of `table` with `values`; without them the list
    // tab is hidden.
    void BuildList(const dao::Database& definitions, const QString& table, const UserValueArray& values);
    void ShowBaseUserValues();
    void WriteStandardFieldsToListSheet();
    // The values of the list's recorded rows into the quotation.
    void RecordUserValues();

    ManagedEstimate& estimate_;
    std::unique_ptr<dao::Database> base_;
    std::unique_ptr<UserValuesBook> list_;
    bool loaded_ = false;
    bool shown_ = false; // the start-up run ended with the window open
    bool released_ = false;
    bool estimateRecordOnly_ = false;
    bool clientButtonsFrozen_ = false;
    // The key a quotation appended after it went missing from its base records under.
    double openingVirtualNumber_ = 0;
    bool quotationPageLocked_ = false;
    bool canManageCustomers_ = true;
    bool versionTabsHidden_ = false;
    bool duplicateNumberRefused_ = false;
    bool numberEditable_ = false;
    int lastVersionShowCount_ = 0;
    bool listShowsAllRows_ = false;
    bool delayedDateEdited_ = false;
    QString storedQuotationNumber_;
    QString proposedNumber_;
    std::optional<NumberingSettings> numbering_;
};

// Shows the management window on the estimate, modally; returns when it is closed.
void OpenQuotationManagement(ManagedEstimate& estimate, QWidget* parent = nullptr);

} // namespace management

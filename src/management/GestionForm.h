// The quotation management window: it finds or chooses the management base, shows the
// estimate's quotation with its client on tab 0 (versions on tab 1, result on tab 2),
// proposes a number for a new quotation and records the client and the quotation into
// the base. On leaving it writes its values back into the estimate's own record.
#pragma once

#include "management/QuotationNumbering.h"

#include <QDialog>
#include <QTimer>

#include <array>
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
    // Tab 2: the outcome.
    std::array<QRadioButton*, 3> Option1{};
    QLineEdit* WinPrice = nullptr;
    QLineEdit* AttribDate = nullptr;
    QLabel* Currency2 = nullptr;
    QPlainTextEdit* LastComments = nullptr;
    // Command1: 0 record, 1 update, 3 print, 4 close (there is no 2).
    std::array<QPushButton*, 5> Command1{};
    QLabel* LabelX = nullptr; // the base's path
    QTimer Timer1;            // the start-up run, once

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

protected:
    void done(int result) override;

private:
    void BuildControls();
    void SetManagementCaptions();
    void EnableTabsByState();
    void LockPageZero();
    bool ChooseBase();
    bool OpenBase();
    void ShowBaseQuotation();
    void ProposeNumber();
    void LookUpDefaultClient();
    void LoadManagementRecordFromEstimate();
    void SaveManagementRecordToEstimate();
    // The same, a failure told to the user.
    void StoreIntoEstimate();
    void SaveAndReleaseManagement();
    // The numbering settings: the file beside the base, else the estimate's own, else the file of
    // that name in the user settings folder. False when a file found cannot be read.
    bool ReadNumbering();
    // The record of a quotation never recorded, from the client check to the window closed.
    void RecordQuotation(int index);
    // The client of the window reconciled with the base; false to stop with nothing written.
    bool CheckClient(const dao::Database& base, bool& writeClient);
    ClientRecord WindowClient() const;
    void ShowClient(const ClientRecord& client, bool withNumber);
    void CommonEnding(QWidget* focus);
    QWidget* NumberOrComments() const;

    ManagedEstimate& estimate_;
    std::unique_ptr<dao::Database> base_;
    bool loaded_ = false;
    bool released_ = false;
    bool estimateRecordOnly_ = false;
    bool quotationPageLocked_ = false;
    bool versionTabsHidden_ = false;
    bool duplicateNumberRefused_ = false;
    bool numberEditable_ = false;
    QString storedQuotationNumber_;
    QString proposedNumber_;
    std::optional<NumberingSettings> numbering_;
};

// Shows the management window on the estimate, modally; returns when it is closed.
void OpenQuotationManagement(ManagedEstimate& estimate, QWidget* parent = nullptr);

} // namespace management

// The simple management window: the client and the quotation header of the estimate's own
// management record, and a shared client database (a management base of which only the
// clients are used). OK writes the estimate's record, then the client into the database.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace dao {
class Database;
}

namespace management {

class ManagedEstimate;
struct ClientRecord;

class SimpleManage : public QDialog {
    Q_OBJECT

public:
    // `published` runs after OK has written: the estimate's variables and management names
    // into its workbooks.
    SimpleManage(ManagedEstimate& estimate, std::function<void()> published, QWidget* parent = nullptr);
    ~SimpleManage() override;

    // --- controls
    QPlainTextEdit* Client0 = nullptr; // the company
    // Client: 1 street, 2 contact name, 3 telephone, 4 fax, 5 e-mail, 6 number, 7 postcode,
    // 8 town; 0 is the company box Client0.
    std::array<QLineEdit*, 9> Client{};
    QComboBox* Sex = nullptr;
    QPlainTextEdit* Devis0 = nullptr; // the title
    QLineEdit* Devis2 = nullptr;      // the quotation number
    QPushButton* Command1 = nullptr;  // OK
    QPushButton* Command2 = nullptr;  // client lookup
    QPushButton* Command3 = nullptr;  // Cancel
    QPushButton* Command4 = nullptr;  // open a client database
    QPushButton* Command5 = nullptr;  // new client database
    QPushButton* Command13 = nullptr; // project-monitor import
    QTimer Timer1;                    // the load, once

    // True once the record is loaded.
    bool Loaded() const { return loaded_; }

    void Timer1_Timer();
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    void Command5_Click();
    void Command13_Click();

private:
    // What the window shows, as stored.
    struct Shown {
        QString clientNumber, company, address, contact, telephone, fax, email, title, quotationNumber, database;
        bool operator==(const Shown&) const = default;
    };
    void BuildControls();
    Shown Current() const;
    ClientRecord CurrentClient() const;
    void ShowClient(const ClientRecord& client);
    void EnableButtons(bool enabled);
    void WriteEstimateRecord(const Shown& shown);
    // The client into the client database; false when the window must stay open.
    bool WriteClientDatabase(const ClientRecord& client);
    // The client database opened shared; nothing, after its message, when it cannot be.
    std::optional<dao::Database> OpenClientDatabase() const;

    ManagedEstimate& estimate_;
    std::function<void()> published_;
    Shown loadedValues_;
    bool loaded_ = false;
};

} // namespace management

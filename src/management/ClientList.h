// The client list of a management database (ClientList): search, sort, choose, create,
// edit, delete, export to a workbook and import from one; and the client edit dialog
// (GetNewClient) it opens.
#pragma once

#include "management/ClientBook.h"
#include "platform/dao/Dao.h"

#include <QDialog>
#include <QList>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace management {

// The name of the client workbook the export writes in the temporary folder.
inline const QString ClientWorkbookFileName = QStringLiteral("TRCustomers.xlsx");

// Shown modally. On return DialogParam1 holds the chosen client number, the empty text when
// the user cancelled, or "0" when the list was closed by its close box.
class ClientList : public QDialog {
public:
    // `canManageCustomers` false: delete, new, edit and import are disabled.
    ClientList(dao::Database database, bool canManageCustomers, QWidget* parent = nullptr);

    QLineEdit* Text1;       // the search box
    QTableWidget* TDBGrid1; // the clients, one a row, the fields in table order
    QPushButton* Command1;  // OK
    QPushButton* Command2;  // cancel
    QPushButton* Command3;  // delete
    QPushButton* Command4;  // new
    QPushButton* Command5;  // edit
    QPushButton* Command7;  // import
    QPushButton* Command8;  // export

    int ClientSearchColumn = 0; // 0 number, 1 company, 2 address, 3 contact
    bool ClientSearchTyping = false;

    // The client of the grid's current row (none when the list is empty).
    std::optional<ClientRecord> CurrentClient() const;
    const dao::Database& Database() const { return database_; }
    // Fills the list again in its order, the current row kept on `number` when listed.
    void Refresh(const QString& number = {});

    void TDBGrid1_HeadClick(int column);
    void Text1_KeyUp();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command7_Click();
    void Command8_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load(bool canManageCustomers);
    void TDBGrid1_RowColChange();
    void SelectNumber(const QString& number);

    dao::Database database_;
    QList<ClientRecord> rows_;
};

// Adds a client to the list (DialogReply "NEW" when opened) or edits the list's current one.
// DialogReply on return: empty when a record was saved, "CANCELED" otherwise.
class GetNewClient : public QDialog {
public:
    explicit GetNewClient(ClientList& list);

    std::array<QLineEdit*, 9> Client; // as ClientFields numbers them
    std::array<QLabel*, 9> Label1;
    QComboBox* Sex;
    QPushButton* Command1; // OK
    QPushButton* Command2; // cancel

    bool IsNewClient = false;
    QString PreviousClientNumber;

    void Command1_Click();
    void Command2_Click();

private:
    ClientList& list_;
};

} // namespace management

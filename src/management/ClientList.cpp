/*
 * Shows the clients in a sortable, searchable grid and lets the user pick, add, change, delete,
 * import or export them. Refresh reads the table into rows_ and fills the grid from it, so grid
 * row i stands for rows_[i], and CurrentClient relies on that. Text1 and the grid drive each
 * other: typing moves the row and moving the row rewrites the text, with ClientSearchTyping
 * breaking the circle. The list hands its choice back in the shared DialogParam1, while
 * GetNewClient takes its mode from DialogReply, which must be set before it is built. After a save
 * the dialog renumbers the quotations and refreshes the list.
 */
#include "management/ClientList.h"

#include "database/DirectoryFiles.h"
#include "management/QuotationData.h"
#include "management/RecordGrid.h"
#include "platform/dao/JetLike.h"
#include "platform/shell/Processes.h"
#include "platform/sheet/References.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace management {

namespace {

using startup::Text;

// The list's columns: field, heading; the first four can be sorted and searched.
struct ClientColumn {
    // The field name serves both to read the value and to build the ORDER BY clause.
    const char* field;
    int heading;
    int width; // pixels
};
// ClientMembers below must have the same length and order, because one column number indexes both
// tables.
constexpr ClientColumn ClientColumns[] = {
    {"CLI-Number", 7303, 90},     {"CLI-Company", 2415, 190}, {"CLI-Address", 864, 260},
    {"CLI-ContactName", 4971, 160}, {"CLI-Telephone", 6259, 110}, {"CLI-TeleFax", 2778, 110},
    {"CLI-Email", 2332, 180},
};
// Columns 0 to 3, number to contact name; a click on a later heading is ignored.
constexpr int SearchableClientColumns = 4;

// The record's members in the order of the columns.
constexpr QString ClientRecord::*ClientMembers[] = {
    &ClientRecord::number,    &ClientRecord::company, &ClientRecord::address, &ClientRecord::contact,
    &ClientRecord::telephone, &ClientRecord::fax,     &ClientRecord::email,
};

// The column is not checked here, so callers must pass an index within ClientColumns.
const QString& ClientColumnText(const ClientRecord& client, int column)
{
    return client.*ClientMembers[column];
}

QList<ClientRecord> ReadClients(const dao::Database& database, int orderColumn)
{
    // The condition also leaves out records whose number is Null, since a comparison with Null is
    // not true in SQL. The sort field comes from the fixed column table, never from typed text.
    const QString sql = QStringLiteral("SELECT * FROM Client WHERE [CLI-Number] <> '' ORDER BY [%1]")
                            .arg(QLatin1String(ClientColumns[orderColumn].field));
    dao::Recordset rs = database.OpenRecordset(sql, {}, dao::dbOpenSnapshot);
    QList<ClientRecord> clients;
    for (; !rs.EOF_(); rs.MoveNext()) {
        ClientRecord client;
        for (int column = 0; column < int(std::size(ClientColumns)); ++column) {
            // Writes through the member pointer, so one loop fills the whole record without naming
            // its members.
            client.*ClientMembers[column] = rs.Fields(QLatin1String(ClientColumns[column].field)).Value().toString();
        }
        clients << client;
    }
    return clients;
}

QPushButton* Button(int text, QWidget* parent)
{
    return new QPushButton(Text(text), parent);
}

} // namespace

ClientList::ClientList(dao::Database database, bool canManageCustomers, QWidget* parent)
    : QDialog(parent), database_(std::move(database))
{
    Text1 = new QLineEdit(this);
    TDBGrid1 = NewRecordGrid(int(std::size(ClientColumns)), this);
    TDBGrid1->installEventFilter(this);
    Command1 = Button(340, this);
    Command2 = Button(143, this);
    Command3 = Button(435, this);
    Command4 = Button(330, this);
    Command5 = Button(323, this);
    Command7 = Button(278, this);
    Command8 = Button(241, this);
    // The buttons exist and have their texts before the layout takes them; Command1 and Command2
    // are passed apart from the five that work on the records.
    LayOutRecordList(*this, Text1, TDBGrid1, {Command4, Command5, Command3, Command7, Command8}, Command1, Command2);
    resize(1140, 520);

    connect(TDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { TDBGrid1_HeadClick(column); });
    // Connected before Form_Load, so the first selection made there already fills Text1.
    connect(TDBGrid1, &QTableWidget::currentCellChanged, this, [this] { TDBGrid1_RowColChange(); });
    connect(TDBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Command1_Click(); });
    // textEdited fires for the user's typing only. The setText calls in this class therefore start
    // no search by themselves.
    connect(Text1, &QLineEdit::textEdited, this, [this] { Text1_KeyUp(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    // Last, because it fills the grid and needs each control and connection in place.
    Form_Load(canManageCustomers);
}

void ClientList::Form_Load(bool canManageCustomers)
{
    setWindowTitle(Text(4514));
    QStringList headings;
    for (const ClientColumn& column : ClientColumns)
        headings << Text(column.heading);
    TDBGrid1->setHorizontalHeaderLabels(headings);
    for (int column = 0; column < int(std::size(ClientColumns)); ++column)
        TDBGrid1->setColumnWidth(column, ClientColumns[column].width);
    TDBGrid1->setWordWrap(false);
    startup::G().DialogParam1 = QStringLiteral("0");
    // Set before Refresh, which sorts by this column: the list opens in order of client number.
    ClientSearchColumn = 0;
    // Delete, new, change and import alter the table and need the right to manage customers.
    // Choosing and exporting stay open to the rest.
    for (QPushButton* button : {Command3, Command4, Command5, Command7})
        button->setEnabled(canManageCustomers);
    Refresh();
    database::CenterOnScreen(*this);
}

std::optional<ClientRecord> ClientList::CurrentClient() const
{
    // The row is -1 when the grid has no current cell. The upper bound covers the moment in
    // Refresh when rows_ is already shorter than the grid.
    const int row = TDBGrid1->currentRow();
    if (row < 0 || row >= rows_.size())
        return std::nullopt;
    return rows_[row];
}

void ClientList::Refresh(const QString& number)
{
    // Taken before rows_ is cleared, since CurrentClient reads from it. A number passed in wins;
    // otherwise the present selection is kept.
    const QString keep = number.isEmpty() && CurrentClient() ? CurrentClient()->number : number;
    rows_.clear();
    dao::Error failure(0, {});
    // rows_ is assigned only when the read succeeds. After an error it stays empty, and the grid
    // is emptied to match.
    if (dao::ErrorNumberOf([&] { rows_ = ReadClients(database_, ClientSearchColumn); }, &failure))
        ui::MsgBox(failure.Description(), ui::vbCritical);
    // Raised while the rows are replaced, so that a change of current cell caused by the refill
    // leaves Text1 alone. The earlier value is put back before SelectNumber, whose row change may
    // then update the text.
    const bool typing = std::exchange(ClientSearchTyping, true);
    TDBGrid1->setRowCount(int(rows_.size()));
    for (int row = 0; row < rows_.size(); ++row) {
        for (int column = 0; column < TDBGrid1->columnCount(); ++column)
            TDBGrid1->setItem(row, column, new QTableWidgetItem(ClientColumnText(rows_[row], column)));
    }
    ClientSearchTyping = typing;
    SelectNumber(keep);
}

void ClientList::SelectNumber(const QString& number)
{
    // Row 0 is the fallback when the number is not found, for example just after that client was
    // deleted.
    int row = 0;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].number.compare(number, Qt::CaseInsensitive) == 0) {
            row = i;
            break;
        }
    }
    // An empty list has no cell to select. currentColumn is -1 before any selection, hence the
    // lower bound of 0.
    if (!rows_.isEmpty())
        TDBGrid1->setCurrentCell(row, std::max(TDBGrid1->currentColumn(), 0));
}

void ClientList::TDBGrid1_HeadClick(int column)
{
    if (column < 0 || column >= SearchableClientColumns)
        return;
    // The column clicked becomes both the sort order and the column that Text1 searches; Refresh
    // then keeps the selected client.
    ClientSearchColumn = column;
    Refresh();
}

void ClientList::Text1_KeyUp()
{
    // Set before the move, because setCurrentCell calls TDBGrid1_RowColChange at once, and that
    // would replace the user's half-typed text with the full value.
    ClientSearchTyping = true;
    // The star makes it a search by beginning: "DUP" becomes "DUP*" and finds "DUPONT". An empty
    // box gives "*", which matches the first row.
    const QString pattern = Text1->text() + QLatin1Char('*');
    for (int row = 0; row < rows_.size(); ++row) {
        // The first match wins and ends the loop; with no match the selection stays where it is.
        if (dao::JetLike(ClientColumnText(rows_[row], ClientSearchColumn), pattern)) {
            TDBGrid1->setCurrentCell(row, std::max(TDBGrid1->currentColumn(), 0));
            break;
        }
    }
    // Cleared here as well, since no row change follows when nothing matches or the match is
    // already current.
    ClientSearchTyping = false;
}

void ClientList::TDBGrid1_RowColChange()
{
    // When the user moves in the grid, the box takes the row's value in the search column,
    // selected so that the next key replaces it.
    if (!ClientSearchTyping) {
        if (const std::optional<ClientRecord> client = CurrentClient()) {
            Text1->setText(ClientColumnText(*client, ClientSearchColumn));
            Text1->selectAll();
        }
    }
    // The flag covers a single row change: the next one counts as the user's own unless the flag
    // is raised again.
    ClientSearchTyping = false;
}

bool ClientList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TDBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Caught before the grid sees it, so Enter on a row chooses the client just as a double
        // click does.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Command1_Click();
            return true;
        }
        const QString typed = key->text();
        // Arrow and function keys carry no such text and go on to the grid. A letter or digit
        // starts a new search with that one character.
        if (typed.size() == 1 && typed[0].isLetterOrNumber()) {
            Text1->setText(typed);
            Text1->setCursorPosition(1);
            Text1->setFocus();
            // Called directly, because setText does not emit textEdited.
            Text1_KeyUp();
            return true;
        }
    }
    // The filter runs before the grid handles the event, so the row change caused by this click
    // already finds the flag cleared.
    if (watched == TDBGrid1 && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        ClientSearchTyping = false;
    return QDialog::eventFilter(watched, event);
}

void ClientList::Command1_Click()
{
    const std::optional<ClientRecord> client = CurrentClient();
    // The caller reads the choice here; without a current row it is empty, as after
    // Command2_Click.
    startup::G().DialogParam1 = client ? client->number.trimmed() : QString();
    accept();
}

void ClientList::Command2_Click()
{
    startup::G().DialogParam1.clear();
    reject();
}

void ClientList::Command3_Click()
{
    const std::optional<ClientRecord> client = CurrentClient();
    if (!client)
        return;
    // The trimmed number serves the check and the messages, while the DELETE below binds the
    // number as stored so that it matches the record exactly.
    const QString number = client->number.trimmed();
    // Checked before the question, so a client that a quotation refers to is never offered for
    // deletion.
    if (ClientInUse(database_, number)) {
        ui::MsgBox(Text(9856) + startup::Space + number, ui::vbExclamation);
        return;
    }
    if (ui::MsgBox(Text(2648) + startup::Space + number + QStringLiteral(" ?"), ui::vbYesNo | ui::vbQuestion,
                   Text(6187)) != ui::vbYes)
        return;
    dao::Error failure(0, {});
    if (dao::ErrorNumberOf(
            [&] { database_.Execute(QStringLiteral("DELETE FROM Client WHERE [CLI-Number] = ?"), {client->number}); },
            &failure))
        ui::MsgBox(failure.Description(), ui::vbCritical);
    // Runs after a failed delete too. After a successful one the old number is gone, so the first
    // row is selected.
    Refresh();
}

void ClientList::Command4_Click()
{
    // Must come before the dialog is built, because its constructor reads "NEW" and then
    // overwrites it.
    startup::G().DialogReply = QStringLiteral("NEW");
    GetNewClient dialog(*this);
    database::RunModal(dialog);
    // Wipes the "CANCELED" or other reply the dialog left, so it cannot be taken for an answer
    // elsewhere.
    startup::G().DialogReply.clear();
}

void ClientList::Command5_Click()
{
    if (rows_.isEmpty()) {
        ui::MsgBox(Text(4121) + startup::Space + Text(4916), ui::vbExclamation);
        return;
    }
    // Anything but "NEW" makes the dialog open on the current client.
    startup::G().DialogReply.clear();
    GetNewClient dialog(*this);
    database::RunModal(dialog);
    startup::G().DialogReply.clear();
}

void ClientList::Command7_Click()
{
    ui::FileDialogRequest request;
    request.title = Text(3256);
    request.filter = Text(2871);
    request.folder = startup::G().ProgramFolder;
    request.defaultSuffix = QStringLiteral("xlsx");
    const QStringList chosen = ui::GetOpenFileNames(request);
    // An empty list means the user cancelled. Of several names only the first is used.
    if (chosen.isEmpty() || chosen.first().trimmed().isEmpty())
        return;
    sheet::Workbook book;
    try {
        book.read(chosen.first());
    } catch (const sheet::Error&) {
        ui::MsgBox(Text(3454), ui::vbCritical, Text(4318));
        return;
    }
    const QStringList headings = ClientWorkbookHeadings();
    for (int col = 1; col <= headings.size(); ++col) {
        // The test is exact, case and blanks included. One differing heading stops the import
        // before the database is touched, as the import goes by column position alone.
        if (book.sheet(1).text(1, col) != headings[col - 1]) {
            ui::MsgBox(Text(7595), ui::vbExclamation, Text(7596));
            return;
        }
    }
    if (ui::MsgBox(Text(7597) + startup::ParagraphGap + Text(7152), ui::vbYesNo | ui::vbQuestion, Text(7151)) !=
        ui::vbYes)
        return;
    // Declared outside the block so the totals outlive the busy cursor, which ends before the
    // result is shown.
    ClientImportCount count;
    {
        ui::BusyCursor busy;
        count = ImportClientRows(database_, book);
    }
    ui::MsgBox(QString::number(count.added) + startup::Space + Text(7599) + startup::ParagraphGap +
                   QString::number(count.updated) + startup::Space + Text(7598),
               ui::vbInformation);
    Refresh();
}

void ClientList::Command8_Click()
{
    sheet::Workbook book;
    // Exports what the list holds, in its present sort order, so clients without a number are left
    // out.
    FillClientWorkbook(book, rows_);
    const QString path = startup::G().TempFolder + ClientWorkbookFileName;
    // Removed beforehand so that an old copy that cannot be deleted is reported by itself.
    // TempFolder must end with its separator, as the name is appended directly.
    if (QFile::exists(path) && !QFile::remove(path)) {
        ui::MsgBox(Text(3434) + startup::Space + path + startup::Space + Text(1075), ui::vbCritical);
        return;
    }
    try {
        book.write(path, sheet::FileFormat::Xlsx);
    } catch (const sheet::Error&) {
        ui::MsgBox(Text(2724) + startup::Space + path, ui::vbCritical);
        return;
    }
    if (!shell::OpenDocument(path))
        ui::MsgBox(Text(9857) + startup::Space + path, ui::vbExclamation);
}

// list_ is a reference, and the list is also the dialog's parent, so it must outlive the dialog.
GetNewClient::GetNewClient(ClientList& list) : QDialog(&list), list_(list)
{
    setWindowTitle(Text(1554));
    // Both tables are indexed by control number, not by place on the form: index 6, the client
    // number, has label 4884 and room for 15 characters.
    static constexpr int labels[] = {2415, 870, 5302, 6244, 2778, 2332, 4884, 1589, 6713};
    static constexpr int widths[] = {255, 150, 55, 20, 20, 40, 15, 10, 80};
    auto* grid = new QGridLayout;
    Sex = new QComboBox(this);
    Sex->addItems(Civilities());
    // Number first, then company, civility and contact, address, telephone, fax, e-mail.
    int row = 0;
    // Gives the order down the form, while each control keeps its own index: Client[6] lands in
    // row 0 and Client[5] in row 8.
    for (int index : {6, 0, 2, 1, 7, 8, 3, 4, 5}) {
        Label1[index] = new QLabel(Text(labels[index]), this);
        Client[index] = new QLineEdit(this);
        Client[index]->setMaxLength(widths[index]);
        grid->addWidget(Label1[index], row, 0);
        // The contact name shares its row with the civility box, which goes in front of it.
        if (index == 2) {
            auto* contact = new QHBoxLayout;
            contact->addWidget(Sex);
            contact->addWidget(Client[index], 1);
            grid->addLayout(contact, row, 1);
        } else {
            grid->addWidget(Client[index], row, 1);
        }
        ++row;
    }
    Command1 = Button(460, this);
    Command2 = Button(143, this);
    Command1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(520, sizeHint().height());
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // Read before the end of the constructor replaces the reply with "CANCELED".
    IsNewClient = startup::G().DialogReply == QLatin1String("NEW");
    if (!IsNewClient) {
        if (const std::optional<ClientRecord> client = list_.CurrentClient()) {
            Client[0]->setText(client->company);
            const Address address = SplitAddress(client->address);
            Client[1]->setText(address.street);
            Client[7]->setText(address.postcode);
            Client[8]->setText(address.town);
            const Contact contact = SplitContact(client->contact).contact;
            // Without a civility in the record the box keeps its first entry.
            if (!contact.civility.isEmpty())
                Sex->setCurrentText(contact.civility);
            Client[2]->setText(contact.name);
            Client[3]->setText(client->telephone);
            Client[4]->setText(client->fax);
            Client[5]->setText(client->email);
            Client[6]->setText(client->number);
            // Kept because the user may change the number: it finds the record on saving and the
            // quotations to renumber.
            PreviousClientNumber = client->number.trimmed();
        }
    }
    database::CenterOnScreen(*this);
    // Set in advance, so leaving the dialog without Command1 counts as cancelled however it is
    // closed.
    startup::G().DialogReply = QStringLiteral("CANCELED");
}

void GetNewClient::Command1_Click()
{
    // The number is the only required entry; an empty one keeps the dialog open with the cursor in
    // its box.
    const QString number = Client[6]->text().trimmed();
    if (number.isEmpty()) {
        ui::MsgBox(Text(4228), ui::vbExclamation);
        Client[6]->setFocus();
        return;
    }
    startup::G().DialogReply.clear();
    const dao::Database& database = list_.Database();
    dao::Error failure(0, {});
    // The recordset lives inside the lambda, so it is released before the renumbering and the
    // refresh below use the database.
    const int error = dao::ErrorNumberOf(
        [&] {
            dao::Recordset rs = database.OpenRecordset(QStringLiteral("Client"), dao::dbOpenTable);
            rs.setIndex(QStringLiteral("ClientIndex"));
            if (IsNewClient) {
                rs.AddNew();
            } else {
                // Looks for the number the record had on opening, not the one now typed.
                rs.Seek(QStringLiteral("="), {PreviousClientNumber});
                if (rs.NoMatch())
                    dao::Fail(3021);
                rs.Edit();
            }
            rs.Fields(QStringLiteral("CLI-Number")).setValue(number);
            rs.Fields(QStringLiteral("CLI-Company")).setValue(Client[0]->text().trimmed());
            // Three boxes go back into the single address field, in the order street, postcode,
            // town.
            rs.Fields(QStringLiteral("CLI-Address")).setValue(
                JoinAddress({Client[1]->text(), Client[7]->text(), Client[8]->text()}));
            rs.Fields(QStringLiteral("CLI-ContactName")).setValue(JoinContact({Sex->currentText(), Client[2]->text()}));
            rs.Fields(QStringLiteral("CLI-Telephone")).setValue(Client[3]->text().trimmed());
            rs.Fields(QStringLiteral("CLI-TeleFax")).setValue(Client[4]->text().trimmed());
            rs.Fields(QStringLiteral("CLI-Email")).setValue(Client[5]->text().trimmed());
            rs.Update();
        },
        &failure);
    // 3022 is the DAO error for a duplicate value in a unique index: another client already has
    // this number. The dialog stays open for a different one.
    if (error == 3022) {
        ui::MsgBox(Text(7594), ui::vbCritical);
        return;
    }
    if (error) {
        ui::MsgBox(Text(4690) + startup::ParagraphGap + failure.Description(), ui::vbCritical);
        return;
    }
    // Comes after the successful Update, so a number refused as a duplicate never moves quotations
    // to another client.
    if (!IsNewClient && !PreviousClientNumber.isEmpty())
        RenumberClient(database, PreviousClientNumber, number);
    // Passing the new number makes the list select the client just saved, even when it was
    // renumbered.
    list_.Refresh(number);
    QCoreApplication::processEvents();
    accept();
}

void GetNewClient::Command2_Click()
{
    startup::G().DialogReply = QStringLiteral("CANCELED");
    reject();
}

} // namespace management

/*
 * Runs the dialog in which the client and the heading of an estimate's quotation are typed. The
 * constructor builds the widgets and starts a one-shot timer, whose handler fills the boxes from
 * the estimate's ManagementQuotationTable and keeps a snapshot of them. OK compares the boxes with
 * the snapshot and, on a difference, writes the estimate's own record first and the Client table
 * second. The other buttons pick a stored client, choose or create the client database, or import
 * values into the boxes. The path in startup::G().ManagementDatabaseFile ties these steps
 * together, as they all read or set it there.
 */
#include "management/SimpleManage.h"

#include "database/DirectoryFiles.h"
#include "database/ManagementDatabase.h"
#include "management/ClientBook.h"
#include "management/ClientList.h"
#include "management/ManagedEstimate.h"
#include "management/ManagementBase.h"
#include "management/QuotationData.h"
#include "management/ValueLists.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace management {

namespace {

using startup::Text;

// The multi-line boxes for company and title set no limit of their own, so these lengths are
// applied when their text is read.
constexpr int CompanyLength = 255;
constexpr int TitleLength = 150;

// Used for the estimate's record and for the Client record alike, so that a typed value is stored
// with the same characters in both.
QString Stored(const QString& text)
{
    return startup::ReplaceQuotesWithApostrophes(text);
}

// The start folder of the client database dialogs.
QString ClientDatabaseFolder()
{
    // Tries the management folder, then the estimates folder, then the folder of the current
    // database. The estimates folder counts only if it differs from the temporary folder, case and
    // outer spaces aside. With none of them the answer is empty.
    const startup::Globals& g = startup::G();
    if (!g.ManagementFilesFolder.trimmed().isEmpty())
        return g.ManagementFilesFolder;
    if (g.EstimatesFolder.trimmed().toUpper() != g.TempFolder.trimmed().toUpper())
        return g.EstimatesFolder;
    return g.ManagementDatabaseFile.trimmed().isEmpty() ? QString()
                                                        : startup::GetFolderPart(g.ManagementDatabaseFile.trimmed());
}

// The client database dialogs, titled text `title`.
ui::FileDialogRequest ClientDatabaseRequest(int title)
{
    ui::FileDialogRequest request;
    request.defaultSuffix = QStringLiteral("TRC");
    request.filter = Text(2862);
    request.title = Text(title);
    request.folder = ClientDatabaseFolder();
    return request;
}

// The project-monitor folder beside the user settings folder.
bool HasProjectMonitor()
{
    // Moves up to the parent first, so the name is looked for beside the settings folder and not
    // inside it; without a parent the answer is false.
    QDir settings(startup::G().UserSettingsFolder);
    return settings.cdUp() && settings.exists(QStringLiteral("Tessaline"));
}

} // namespace

SimpleManage::SimpleManage(ManagedEstimate& estimate, std::function<void()> published, QWidget* parent)
    : QDialog(parent), estimate_(estimate), published_(std::move(published))
{
    setObjectName(QStringLiteral("SimpleManage"));
    // Has to come before the move below, because it sets the size from which rect() gives the
    // centre.
    BuildControls();
    Command13->setVisible(HasProjectMonitor());
    // Both closing buttons stay off until Timer1_Timer has filled the boxes; an earlier OK would
    // work on empty ones.
    Command1->setEnabled(false);
    Command3->setEnabled(false);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The filling waits for the event loop, so the constructor returns before the estimate's
    // database is read.
    Timer1.setSingleShot(true);
    Timer1.setInterval(150);
    connect(&Timer1, &QTimer::timeout, this, &SimpleManage::Timer1_Timer);
    Timer1.start();
}

SimpleManage::~SimpleManage() = default;

void SimpleManage::BuildControls()
{
    setWindowTitle(Text(1974));
    const auto line = [this](int length) {
        auto* box = new QLineEdit(this);
        box->setMaxLength(length);
        return box;
    };
    // Stands in for Client[0], the company, which is why the loops over Client start at 1.
    Client0 = new QPlainTextEdit(this);
    Client0->setFixedHeight(54);
    // Index and greatest length of each single-line box. Box 6 is the client number; 1, 7 and 8
    // make up the address; 2 goes with Sex to form the contact; 3, 4 and 5 are telephone, fax and
    // e-mail. CurrentClient and ShowClient rely on this numbering.
    const std::pair<int, int> lengths[] = {{1, 150}, {2, 55}, {3, 20}, {4, 20}, {5, 40}, {6, 15}, {7, 10}, {8, 80}};
    for (const auto& [index, length] : lengths)
        Client[std::size_t(index)] = line(length);
    for (const int code : {3, 4, 6})
        FilterCodeKeys(*Client[std::size_t(code)]);
    Sex = new QComboBox(this);
    Sex->setObjectName(QStringLiteral("Sex"));
    Devis0 = new QPlainTextEdit(this);
    Devis0->setFixedHeight(54);
    Devis2 = line(25);

    auto* clientFrame = new QGroupBox(Text(1556), this);
    auto* clientGrid = new QGridLayout(clientFrame);
    // The labels are made without a parent; the group box adopts each one when its grid takes it
    // in.
    const auto label = [](int text) { return new QLabel(Text(text)); };
    clientGrid->addWidget(label(4884), 0, 0);
    clientGrid->addWidget(Client[6], 0, 1);
    clientGrid->addWidget(label(6034), 1, 0, Qt::AlignTop);
    clientGrid->addWidget(Client0, 1, 1, 1, 3);
    clientGrid->addWidget(label(5302), 2, 0);
    clientGrid->addWidget(Sex, 2, 1);
    clientGrid->addWidget(Client[2], 2, 2, 1, 2);
    clientGrid->addWidget(label(870), 3, 0);
    clientGrid->addWidget(Client[1], 3, 1, 1, 3);
    clientGrid->addWidget(label(1589), 4, 0);
    clientGrid->addWidget(Client[7], 4, 1);
    clientGrid->addWidget(label(6713), 4, 2);
    clientGrid->addWidget(Client[8], 4, 3);
    clientGrid->addWidget(label(6244), 5, 0);
    clientGrid->addWidget(Client[3], 5, 1);
    clientGrid->addWidget(label(2778), 5, 2);
    clientGrid->addWidget(Client[4], 5, 3);
    clientGrid->addWidget(label(2332), 6, 0);
    clientGrid->addWidget(Client[5], 6, 1, 1, 3);

    auto* quotationFrame = new QGroupBox(Text(2194), this);
    auto* quotationGrid = new QGridLayout(quotationFrame);
    quotationGrid->addWidget(label(4886), 0, 0);
    quotationGrid->addWidget(Devis2, 0, 1);
    quotationGrid->addWidget(label(3634), 1, 0, Qt::AlignTop);
    quotationGrid->addWidget(Devis0, 1, 1);

    const auto button = [this](int text, const char* name) {
        auto* b = new QPushButton(Text(text), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    Command1 = button(340, "Command1");
    Command2 = button(282, "Command2");
    Command3 = button(143, "Command3");
    Command4 = button(426, "Command4");
    Command5 = button(336, "Command5");
    Command13 = button(0, "Command13");
    Command13->setText(QStringLiteral("Tessaline®"));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &SimpleManage::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &SimpleManage::Command2_Click);
    // Cancelling drops what was typed, but a database set through Command4 or Command5 is in the
    // settings by then and stays.
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command4, &QPushButton::clicked, this, &SimpleManage::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &SimpleManage::Command5_Click);
    connect(Command13, &QPushButton::clicked, this, &SimpleManage::Command13_Click);

    auto* databaseButtons = new QHBoxLayout;
    for (QPushButton* b : {Command2, Command4, Command5, Command13})
        databaseButtons->addWidget(b);
    databaseButtons->addStretch();
    clientGrid->addLayout(databaseButtons, 7, 0, 1, 4);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(Command1);
    closing->addWidget(Command3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clientFrame);
    layout->addWidget(quotationFrame);
    layout->addLayout(closing);
    // The height comes from the finished layout, so this has to be the last step.
    resize(560, sizeHint().height());
}

void SimpleManage::Timer1_Timer()
{
    Timer1.stop();
    // The list must be filled before ShowClient looks up a form of address in it. Adding items to
    // an empty combo box selects the first, so the choice is cleared after sorting.
    Sex->addItems(Civilities());
    Sex->model()->sort(0);
    Sex->setCurrentIndex(-1);
    // A failed read or an empty table leaves the boxes blank; the buttons are enabled after it in
    // either case, so the dialog can still be used or closed.
    dao::ErrorNumberOf([&] {
        dao::Recordset r = estimate_.EstimateDatabase().OpenRecordset(
            QStringLiteral("SELECT [QUO-ClientNumber], [QUO-QuotationNumber], [QUO-Title], [QUO-Contact], "
                           "[QUO-Address], [QUO-Telephone], [QUO-Telefax], [QUO-Email], [QUO-Company] "
                           "FROM ManagementQuotationTable LIMIT 1"),
            {}, dao::dbOpenSnapshot);
        if (r.EOF_())
            return;
        const auto text = [&](int i) { return r(i).Value().toString(); };
        Devis2->setText(text(1));
        Devis0->setPlainText(text(2));
        // The values go in ClientRecord's order: number, company, address, contact, telephone,
        // fax, e-mail. The SELECT has another order, hence the mixed indexes.
        ShowClient({text(0), text(8), text(4), text(3), text(5), text(6), text(7)});
        // Taken from the boxes and not from the record, so that trimming, length limits and the
        // splitting and joining of address and contact do not count as a change.
        loadedValues_ = Current();
        loadedValues_.database = startup::G().ManagementDatabaseFile;
    });
    Command1->setEnabled(true);
    Command3->setEnabled(true);
    loaded_ = true;
}

// Gives the values trimmed and cut as they would be stored. The database path is one of them, so
// choosing another database is enough to make OK write.
SimpleManage::Shown SimpleManage::Current() const
{
    const ClientRecord client = CurrentClient();
    return {client.number,   client.company, client.address, client.contact,
            client.telephone, client.fax,    client.email,   Devis0->toPlainText().trimmed().left(TitleLength),
            Devis2->text().trimmed(), startup::G().ManagementDatabaseFile};
}

// Turns the boxes back into one record: three of them are joined into the address, and the form of
// address and box 2 into the contact. ShowClient goes the opposite way through FillClientFields.
ClientRecord SimpleManage::CurrentClient() const
{
    const auto box = [this](int i) { return Client[std::size_t(i)]->text().trimmed(); };
    return {box(6),
            Client0->toPlainText().trimmed().left(CompanyLength),
            JoinAddress({box(1), box(7), box(8)}),
            JoinContact({Sex->currentText(), box(2)}),
            box(3),
            box(4),
            box(5)};
}

void SimpleManage::ShowClient(const ClientRecord& client)
{
    ClientFields fields;
    // The fields start with what the boxes hold now, so a field that FillClientFields does not set
    // keeps its text.
    for (int i = 1; i < 9; ++i)
        fields.Client[std::size_t(i)] = Client[std::size_t(i)]->text();
    fields.Sex = Sex->currentText();
    FillClientFields(client, fields, true);
    Client0->setPlainText(fields.Client[0]);
    for (int i = 1; i < 9; ++i)
        Client[std::size_t(i)]->setText(fields.Client[std::size_t(i)]);
    // findText gives -1 for a form of address that is not in the list, and index -1 clears the
    // choice.
    Sex->setCurrentIndex(Sex->findText(fields.Sex));
}

void SimpleManage::EnableButtons(bool enabled)
{
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5})
        b->setEnabled(enabled);
}

void SimpleManage::Command1_Click()
{
    const Shown shown = Current();
    const bool clientTyped = !shown.company.isEmpty() || !Client[1]->text().trimmed().isEmpty() ||
                             !shown.telephone.isEmpty() || !Client[7]->text().trimmed().isEmpty() ||
                             !Client[8]->text().trimmed().isEmpty();
    // The Client table is addressed by this number, so a company, address or telephone without one
    // is refused before anything is written.
    if (clientTyped && shown.clientNumber.isEmpty()) {
        ui::MsgBox(Text(4228), ui::vbExclamation);
        return;
    }
    // With nothing changed, the dialog closes without writing to either database and without
    // calling published_.
    if (shown == loadedValues_) {
        accept();
        return;
    }
    EnableButtons(false);
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    // Done first and kept even if the client database then refuses the client; in that case close
    // turns false and the dialog stays open.
    WriteEstimateRecord(shown);
    const QString database = startup::G().ManagementDatabaseFile.trimmed();
    bool close = true;
    // A missing client database brings a message but does not hold the dialog open, since the
    // estimate's own record needs none.
    if (database.isEmpty() || !QFileInfo(database).isFile())
        ui::MsgBox(Text(7080), ui::vbInformation);
    else
        close = WriteClientDatabase(CurrentClient());
    EnableButtons(true);
    // Called whatever became of the client database, because the estimate's record has been dealt
    // with by now.
    if (published_)
        published_();
    ui::SetMousePointer(ui::MousePointer::Default);
    if (close)
        accept();
}

void SimpleManage::WriteEstimateRecord(const Shown& shown)
{
    const dao::Database estimate = estimate_.EstimateDatabase();
    dao::ErrorNumberOf([&] {
        // The UPDATE below needs a row to work on, so an empty table gets one first.
        dao::Recordset first = estimate.OpenRecordset(
            QStringLiteral("SELECT rowid FROM ManagementQuotationTable LIMIT 1"), {}, dao::dbOpenSnapshot);
        if (first.EOF_())
            estimate.Execute(QStringLiteral("INSERT INTO ManagementQuotationTable ([QUO-ClientNumber]) VALUES ('')"));
    });
    // When this is blank, the record gets the name any.trc. An empty name would make
    // ReadDeclaration, in the recording code, fall back on the program's base.
    const QString database = startup::G().ManagementDatabaseFile.trimmed();
    const int error = dao::ErrorNumberOf([&] {
        // Rewrites the record with the lowest rowid and leaves any others alone. The estimated
        // price, the bound and delayed dates and times and the project kind are emptied, and the
        // stored state and the key are set to 0 and 1. The values must stay in the order of the
        // question marks.
        estimate.Execute(
            QStringLiteral("UPDATE ManagementQuotationTable SET [QUO-ClientNumber] = ?, [QUO-Database] = ?, "
                           "[QUO-QuotationNumber] = ?, [QUO-EstimatedPrice] = '', [QUO-BoundDate] = '', "
                           "[QUO-BoundTime] = '', [QUO-DelayedDate] = '', [QUO-DelayedTime] = '', "
                           "[QUO-ProjectKindString] = '', [QUO-Title] = ?, [QUO-StoredState] = 0, "
                           "[QUO-VirtualNumber] = 1, [QUO-Currency] = ?, [QUO-Company] = ?, [QUO-Contact] = ?, "
                           "[QUO-Address] = ?, [QUO-Telephone] = ?, [QUO-Telefax] = ?, [QUO-Email] = ? "
                           "WHERE rowid = (SELECT MIN(rowid) FROM ManagementQuotationTable)"),
            {Stored(shown.clientNumber), database.isEmpty() ? QStringLiteral("any.trc") : database,
             shown.quotationNumber, Stored(shown.title), estimate_.MasterCurrency(),
             Stored(shown.company).left(CompanyLength).trimmed(), Stored(shown.contact), Stored(shown.address),
             Stored(shown.telephone), Stored(shown.fax), Stored(shown.email)});
    });
    // The estimate counts as changed only once the update has gone through.
    if (error == 0)
        estimate_.MarkChanged();
}

std::optional<dao::Database> SimpleManage::OpenClientDatabase() const
{
    const QString path = startup::G().ManagementDatabaseFile.trimmed();
    dao::Database base;
    if (dao::ErrorNumberOf([&] {
            base = dao::DBEngine::OpenDatabase(path);
            // Opening a file does not show that it is a client database, so a one-row query on
            // Client serves as a test. A file without that table gets the same message as one that
            // will not open.
            base.OpenRecordset(QStringLiteral("SELECT [CLI-Number] FROM Client LIMIT 1"), {}, dao::dbOpenSnapshot);
        }) != 0) {
        ui::MsgBox(Text(3269) + QLatin1Char(' ') + path + QStringLiteral(".\r\n") + Text(1070), ui::vbCritical,
                   Text(843));
        return std::nullopt;
    }
    return base;
}

// The result says whether the dialog may close: false after a reported failure or when the user
// cancels the question below.
bool SimpleManage::WriteClientDatabase(const ClientRecord& typed)
{
    std::optional<dao::Database> base = OpenClientDatabase();
    if (!base)
        return false;
    // A converted copy, so that the comparison with the stored clients and the write use the same
    // texts.
    ClientRecord client = typed;
    for (QString* text : {&client.number, &client.company, &client.address, &client.contact, &client.telephone,
                          &client.fax, &client.email})
        *text = Stored(*text);
    const auto same = [](const QString& a, const QString& b) { return a.toUpper() == b.toUpper(); };
    std::optional<QString> renumbered;
    // Looks for a stored client with the same company, address and contact, letter case aside.
    // Only the first match is dealt with, as each way on from it leaves the loop.
    for (const ClientRecord& stored : AllClients(*base)) {
        if (!same(stored.company, client.company) || !same(stored.address, client.address) ||
            !same(stored.contact, client.contact))
            continue;
        if (stored.number == client.number) {
            base->Close();
            return true;
        }
        // The same client is stored under another number. If 15 is typed for a client stored as
        // 12, Yes removes 12 and writes 15; No writes nothing and lets the dialog close; Cancel
        // writes nothing and keeps it open. The second button, No, is the default.
        const int answer =
            ui::MsgBox(Text(6496) + QLatin1Char(' ') + startup::G().ManagementDatabaseFile.trimmed() +
                           QStringLiteral(".\r\n\r\n") + Text(6056) + QLatin1Char(' ') + client.number +
                           QLatin1Char(' ') + Text(770),
                       ui::vbYesNoCancel | ui::vbDefaultButton2 | ui::vbQuestion, Text(1555));
        if (answer != ui::vbYes) {
            base->Close();
            return answer != ui::vbCancel;
        }
        renumbered = stored.number;
        break;
    }
    dao::Error failure(0, QString());
    const int error = dao::ErrorNumberOf(
        [&] {
            // The removal of the old number and the write of the new one share a commit; done
            // apart, a failure between them would lose the client.
            ImmediateTransaction transaction(*base);
            if (renumbered)
                base->Execute(QStringLiteral("DELETE FROM Client WHERE [CLI-Number] = ?"), {*renumbered});
            WriteClient(*base, client);
            transaction.Commit();
        },
        &failure);
    base->Close();
    // A busy base and any other error both answer false, so the typed values stay on screen for
    // another try.
    if (error == 3218) {
        ReportBaseBusy();
        return false;
    }
    if (error != 0) {
        ui::MsgBox(failure.Description(), ui::vbCritical);
        return false;
    }
    return true;
}

void SimpleManage::Command2_Click()
{
    if (startup::G().ManagementDatabaseFile.trimmed().isEmpty()) {
        ui::MsgBox(Text(6900), ui::vbExclamation, Text(5243));
        return;
    }
    std::optional<dao::Database> base = OpenClientDatabase();
    if (!base)
        return;
    // The choice comes back through this global. Cleared first, it cannot hand over a value left
    // by an earlier dialog when the list sets none.
    startup::G().DialogParam1.clear();
    {
        // The inner block destroys the list, which works on this base, before the base is closed.
        ClientList list(*base, true, this);
        database::RunModal(list);
    }
    const QString chosen = startup::G().DialogParam1.trimmed();
    // An error in the lookup is passed over and the boxes keep their contents. A client that is
    // found only fills the boxes; OK does the writing.
    if (!chosen.isEmpty())
        dao::ErrorNumberOf([&] {
            if (const std::optional<ClientRecord> client = LastClientAtOrBelow(*base, chosen))
                ShowClient(*client);
        });
    base->Close();
}

void SimpleManage::Command4_Click()
{
    const QStringList chosen = ui::GetOpenFileNames(ClientDatabaseRequest(1212));
    if (chosen.isEmpty() || chosen.first().trimmed().isEmpty())
        return;
    // Applies to the whole program at once, not just on OK.
    startup::G().ManagementDatabaseFile = chosen.first().trimmed();
    startup::SaveMainSettings();
}

void SimpleManage::Command5_Click()
{
    const QString path = ui::GetSaveFileName(ClientDatabaseRequest(1875)).trimmed();
    if (path.isEmpty())
        return;
    // An existing file is copied and then removed, and each step must succeed before the next, so
    // the old database is not deleted without a copy.
    if (QFileInfo::exists(path)) {
        const QString backup = path + QLatin1Char(' ') + Text(2253) + QLatin1Char(' ') +
                               QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yy mm.ss")) +
                               QStringLiteral(".trc");
        QFile file(path);
        // QFile::copy does not overwrite, so a backup name already in use ends the method with the
        // message and the original untouched.
        if (!file.copy(backup)) {
            ui::MsgBox(Text(3351) + QLatin1Char(' ') + path + QStringLiteral("\r\n\r\n") + file.errorString(),
                       ui::vbCritical);
            return;
        }
        if (!file.remove()) {
            ui::MsgBox(Text(3425) + QLatin1Char(' ') + path + QStringLiteral("\r\n\r\n") + file.errorString(),
                       ui::vbCritical);
            return;
        }
    }
    dao::Error failure(0, QString());
    // From here on, a former database at this path exists only under its backup name.
    if (dao::ErrorNumberOf([&] { database::CreateManagementDatabase(path); }, &failure) != 0) {
        ui::MsgBox(failure.Description(), ui::vbCritical);
        return;
    }
    // On any answer but Yes the new file stays on disk and the program keeps the database it had.
    if (ui::MsgBox(Text(6093), ui::vbYesNo | ui::vbQuestion, Text(6620)) == ui::vbYes) {
        startup::G().ManagementDatabaseFile = path;
        startup::SaveMainSettings();
    }
}

void SimpleManage::Command13_Click()
{
    if (ui::MsgBox(Text(8028), ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(8029)) != ui::vbYes)
        return;
    // Values are taken by position: 0 is the quotation number, 2 to 11 describe the client and 14
    // is the title; the rest are not used here. If the read fails, the boxes stay as they are.
    std::array<QString, 19> values;
    if (!ReadTessalineValues(values))
        return;
    Devis2->setText(values[0]);
    // Positions 4 to 6 are joined into the address and 7 and 8 into the contact, the form in which
    // ShowClient expects them. Nothing reaches a database until OK.
    ShowClient({values[2], values[3], JoinAddress({values[4], values[5], values[6]}),
                JoinContact({values[7], values[8]}), values[9], values[10], values[11]});
    Devis0->setPlainText(values[14]);
}

} // namespace management

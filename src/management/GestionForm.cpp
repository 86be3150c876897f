#include "management/GestionForm.h"

#include "database/DirectoryFiles.h"
#include "database/ManagementDatabase.h"
#include "management/ExistingCustomer.h"
#include "management/ManagedEstimate.h"
#include "management/ManagementBase.h"
#include "management/QuotationData.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"
#include "startup/ViewState.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace management {

using startup::Text;

namespace {

constexpr int kRecord = 0;
constexpr int kUpdate = 1;
constexpr int kPrint = 3;
constexpr int kClose = 4;

QLineEdit* MaxLengthEdit(int length)
{
    auto* edit = new QLineEdit;
    edit->setMaxLength(length);
    return edit;
}

// A box of "dd.mm.yyyy" or "hh:nn" whose empty text is the mask of blanks.
QLineEdit* MaskedEdit(const QString& mask)
{
    auto* edit = new QLineEdit;
    edit->setInputMask(mask + QStringLiteral("; "));
    return edit;
}

// Code boxes (numbers, telephone, fax) take letters in upper case as they are typed.
void UpperCaseTyping(QLineEdit* box)
{
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        const int position = box->cursorPosition();
        box->setText(text.toUpper());
        box->setCursorPosition(position);
    });
}

QString SafeText(const QString& text)
{
    return startup::ReplaceQuotesWithApostrophes(text.trimmed());
}

void SelectOrAdd(QComboBox* box, const QString& text)
{
    if (text.isEmpty())
        return;
    if (box->findText(text) < 0)
        box->addItem(text);
    box->setCurrentIndex(box->findText(text));
}

// The estimate's management tables, one record of the quotation.
const QString kQuotationTable = QStringLiteral("ManagementQuotationTable");

QVariant FieldOf(const dao::Recordset& r, const char* name)
{
    return r(QLatin1String(name)).Value();
}

// Brings an older base up to date; a failure is reported and the base closed.
bool UpgradeOpenedBase(dao::Database& base)
{
    ui::BusyCursor busy;
    dao::Error failure(0, {});
    if (dao::ErrorNumberOf([&] { database::UpgradeManagementDatabase(base); }, &failure) == 0)
        return true;
    ui::MsgBox(Text(3285) + QStringLiteral("\n\n") + Text(2538) + QString::number(failure.Number()) +
                   QLatin1Char(' ') + failure.Description(),
               ui::vbCritical);
    base.Close();
    return false;
}

} // namespace

GestionForm::GestionForm(ManagedEstimate& estimate, QWidget* parent) : QDialog(parent), estimate_(estimate)
{
    setObjectName(QStringLiteral("GestionForm"));
    BuildControls();
    SetManagementCaptions();
    Sex->addItems(Civilities());
    for (QLineEdit* box : {MaskEdBox[1], MaskEdBox[2], DateEmission})
        box->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    for (QLineEdit* box : {MaskEdBox[3], MaskEdBox[0], TimeEmission})
        box->setText(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    EnableTabsByState();
    database::CenterOnScreen(*this);
    Timer1.setSingleShot(true);
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1.start();
}

GestionForm::~GestionForm() = default;

void GestionForm::BuildControls()
{
    SSTab1 = new QTabWidget;
    for (int i = 0; i < 9; ++i)
        Client[std::size_t(i)] = MaxLengthEdit(std::array{255, 150, 55, 20, 20, 40, 15, 10, 80}[std::size_t(i)]);
    Sex = new QComboBox;
    Devis = {MaxLengthEdit(150), MaxLengthEdit(15), MaxLengthEdit(25)};
    Devis3 = new QPlainTextEdit;
    for (QLineEdit* code : {Client[6], Devis[2], Client[3], Client[4]})
        UpperCaseTyping(code);
    ProjectKind = new QComboBox;
    WhoManage = new QComboBox;
    MaskEdBox = {MaskedEdit(QStringLiteral("99:99")), MaskedEdit(QStringLiteral("99.99.9999")),
                 MaskedEdit(QStringLiteral("99.99.9999")), MaskedEdit(QStringLiteral("99:99"))};
    Currency1 = new QLabel;

    auto* page0 = new QWidget;
    auto* clientFrame = new QGroupBox;
    clientFrame->setObjectName(QStringLiteral("ClientFrame"));
    auto* clientForm = new QFormLayout(clientFrame);
    auto* contactRow = new QHBoxLayout;
    contactRow->addWidget(Sex);
    contactRow->addWidget(Client[2], 1);
    for (const int i : {6, 0, 1, 7, 8})
        clientForm->addRow(new QLabel, Client[std::size_t(i)]);
    clientForm->addRow(new QLabel, contactRow);
    for (const int i : {3, 4, 5})
        clientForm->addRow(new QLabel, Client[std::size_t(i)]);
    auto* quotationFrame = new QGroupBox;
    quotationFrame->setObjectName(QStringLiteral("QuotationFrame"));
    auto* quotationForm = new QFormLayout(quotationFrame);
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(Devis[1]);
    priceRow->addWidget(Currency1);
    auto* boundRow = new QHBoxLayout;
    boundRow->addWidget(MaskEdBox[1]);
    boundRow->addWidget(new QLabel(Text(767)));
    boundRow->addWidget(MaskEdBox[3]);
    auto* delayedRow = new QHBoxLayout;
    delayedRow->addWidget(MaskEdBox[2]);
    delayedRow->addWidget(new QLabel(Text(767)));
    delayedRow->addWidget(MaskEdBox[0]);
    quotationForm->addRow(new QLabel, Devis[2]);
    quotationForm->addRow(new QLabel, Devis[0]);
    quotationForm->addRow(new QLabel, priceRow);
    quotationForm->addRow(new QLabel, boundRow);
    quotationForm->addRow(new QLabel, delayedRow);
    quotationForm->addRow(new QLabel, ProjectKind);
    quotationForm->addRow(new QLabel, WhoManage);
    quotationForm->addRow(new QLabel, Devis3);
    auto* layout0 = new QHBoxLayout(page0);
    layout0->addWidget(clientFrame, 1);
    layout0->addWidget(quotationFrame, 1);

    auto* page1 = new QWidget;
    Label5 = new QLabel;
    PrixVente = MaxLengthEdit(15);
    for (std::size_t i = 0; i < 4; ++i) {
        Variante[i] = MaxLengthEdit(15);
        VarText[i] = MaxLengthEdit(70);
    }
    Currency0 = new QLabel;
    WhoQuote = new QComboBox;
    DateEmission = MaskedEdit(QStringLiteral("99.99.9999"));
    TimeEmission = MaskedEdit(QStringLiteral("99:99"));
    Chrono = MaxLengthEdit(10);
    Comments = new QPlainTextEdit;
    auto* layout1 = new QGridLayout(page1);
    layout1->addWidget(new QLabel, 0, 0);
    layout1->addWidget(Label5, 0, 1);
    layout1->addWidget(new QLabel, 1, 0);
    layout1->addWidget(PrixVente, 1, 1);
    layout1->addWidget(Currency0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        layout1->addWidget(new QLabel, 2 + i, 0);
        layout1->addWidget(Variante[std::size_t(i)], 2 + i, 1);
        layout1->addWidget(VarText[std::size_t(i)], 2 + i, 2);
    }
    layout1->addWidget(WhoQuote, 6, 1);
    layout1->addWidget(DateEmission, 7, 1);
    layout1->addWidget(TimeEmission, 7, 2);
    layout1->addWidget(Chrono, 8, 1);
    layout1->addWidget(Comments, 9, 0, 1, 3);

    auto* page2 = new QWidget;
    for (auto& option : Option1)
        option = new QRadioButton;
    WinPrice = MaxLengthEdit(15);
    AttribDate = MaskedEdit(QStringLiteral("99.99.9999"));
    Currency2 = new QLabel;
    LastComments = new QPlainTextEdit;
    auto* layout2 = new QGridLayout(page2);
    for (int i = 0; i < 3; ++i)
        layout2->addWidget(Option1[std::size_t(i)], i, 0);
    layout2->addWidget(WinPrice, 1, 1);
    layout2->addWidget(Currency2, 1, 2);
    layout2->addWidget(AttribDate, 1, 3);
    layout2->addWidget(LastComments, 3, 0, 1, 4);

    SSTab1->addTab(page0, QString());
    SSTab1->addTab(page1, QString());
    SSTab1->addTab(page2, QString());
    SSTab1->addTab(new QWidget, QString());
    SSTab1->setTabVisible(3, false);

    auto* buttons = new QHBoxLayout;
    for (const int i : {kPrint, kRecord, kUpdate, kClose}) {
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[std::size_t(i)] = button;
        connect(button, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        buttons->addWidget(button);
        if (i == kPrint)
            buttons->addStretch();
    }
    Command1[kUpdate]->hide();
    // The printout of the record comes with the versions; until then its button stays off.
    Command1[kPrint]->setEnabled(false);
    for (const int i : {kRecord, kClose})
        Command1[std::size_t(i)]->setEnabled(false);
    LabelX = new QLabel;
    auto* main = new QVBoxLayout(this);
    main->addWidget(SSTab1);
    main->addWidget(LabelX);
    main->addLayout(buttons);
}

void GestionForm::SetManagementCaptions()
{
    setWindowTitle(Text(3028));
    Command1[kUpdate]->setText(Text(311));
    Command1[kRecord]->setText(Text(464));
    Command1[kPrint]->setText(Text(285));
    Command1[kClose]->setText(Text(414));
    for (const int i : {0, 1, 2})
        SSTab1->setTabText(i, Text(std::array{7398, 5878, 5860}[std::size_t(i)]));
    SSTab1->setTabText(3, Text(7627));
    auto* page0 = SSTab1->widget(0);
    page0->findChild<QGroupBox*>(QStringLiteral("ClientFrame"))->setTitle(Text(1556));
    page0->findChild<QGroupBox*>(QStringLiteral("QuotationFrame"))->setTitle(Text(2194));
    const auto labelOf = [](QWidget* field) {
        auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
        return form ? qobject_cast<QLabel*>(form->labelForField(field)) : nullptr;
    };
    const int clientTexts[] = {6034, 870, 5302, 6244, 2778, 2332, 4884, 1589, 6713};
    for (std::size_t i = 0; i < 9; ++i)
        if (QLabel* label = labelOf(Client[i]))
            label->setText(Text(clientTexts[i]));
    auto* quotationForm =
        qobject_cast<QFormLayout*>(page0->findChild<QGroupBox*>(QStringLiteral("QuotationFrame"))->layout());
    const QString quotationLabels[] = {Text(4886),
                                       Text(3634),
                                       Text(1288),
                                       Text(5818) + QLatin1Char(' '),
                                       Text(5823),
                                       estimate_.ListName(3),
                                       estimate_.ListName(2),
                                       Text(1658)};
    for (int row = 0; row < quotationForm->rowCount(); ++row)
        if (auto* label = qobject_cast<QLabel*>(quotationForm->itemAt(row, QFormLayout::LabelRole)->widget()))
            label->setText(quotationLabels[row]);
    auto* contactForm =
        qobject_cast<QFormLayout*>(page0->findChild<QGroupBox*>(QStringLiteral("ClientFrame"))->layout());
    if (auto* item = contactForm->itemAt(5, QFormLayout::LabelRole))
        qobject_cast<QLabel*>(item->widget())->setText(Text(5302));
    auto* grid1 = qobject_cast<QGridLayout*>(SSTab1->widget(1)->layout());
    qobject_cast<QLabel*>(grid1->itemAtPosition(0, 0)->widget())->setText(Text(5878));
    const int variantTexts[] = {6042, 6650, 6651, 6652, 6653};
    for (int i = 0; i < 5; ++i)
        qobject_cast<QLabel*>(grid1->itemAtPosition(1 + i, 0)->widget())->setText(Text(variantTexts[i]));
    Label5->setText(QStringLiteral("A"));
    for (int i = 0; i < 3; ++i)
        Option1[std::size_t(i)]->setText(Text(std::array{2348, 2970, 5287}[std::size_t(i)]));
    WhoQuote->setToolTip(estimate_.ListName(1));
    for (QLabel* currency : {Currency0, Currency1, Currency2})
        currency->setText(QStringLiteral("EUR"));
}

void GestionForm::EnableTabsByState()
{
    SSTab1->setTabEnabled(0, true);
    for (const int tab : {1, 2})
        SSTab1->setTabEnabled(tab, CurrentGestionState > 0);
}

void GestionForm::LockPageZero()
{
    const bool unlocked = !quotationPageLocked_;
    for (QLineEdit* box : Client)
        box->setEnabled(unlocked);
    for (QWidget* box : std::initializer_list<QWidget*>{Sex, Devis[0], Devis[1], Devis3, MaskEdBox[1], MaskEdBox[3],
                                                        ProjectKind, WhoManage})
        box->setEnabled(unlocked);
    Devis[2]->setEnabled(false);
    for (QLineEdit* box : {MaskEdBox[2], MaskEdBox[0]})
        box->setEnabled(!estimateRecordOnly_ && CurrentGestionState < ClosedState);
}

void GestionForm::Timer1_Timer()
{
    Timer1.stop();
    const QString currency = estimate_.MasterCurrency().trimmed();
    for (QLabel* label : {Currency0, Currency1, Currency2})
        label->setText(currency);
    LoadManagementRecordFromEstimate();
    loaded_ = true;
    const QString declaredBase = GestionDatabase;
    if (!ChooseBase() || !OpenBase()) {
        // The estimate keeps the base it was declared in, if any.
        GestionDatabase = declaredBase;
        done(QDialog::Rejected);
        return;
    }
    const bool declared = !declaredBase.isEmpty() && declaredBase == GestionDatabase;
    if (CurrentGestionState > 0)
        ShowBaseQuotation();
    if (declared && CurrentGestionState > 0 && CurrentGestionState < ClosedState)
        PrixVente->setText(PriceBoxText(estimate_.SellingPrice()));
    SSTab1->setCurrentIndex(CurrentGestionState > 0 && !versionTabsHidden_ ? 1 : 0);
    Label5->setText(NameOfVersion(std::max(RevisionShown, 0)).letters);
    setWindowTitle(GestionDatabase.size() > 35 ? Text(3027) + GestionDatabase.right(32)
                                               : Text(3026) + QLatin1Char(' ') + GestionDatabase);
    if (CurrentGestionState > 0) {
        LockPageZero();
    } else {
        if (Devis[2]->text().trimmed().isEmpty())
            ProposeNumber();
        Devis[2]->setEnabled(Devis[2]->text().trimmed().isEmpty() || numberEditable_);
        LookUpDefaultClient();
    }
    Command1[kRecord]->setEnabled(CurrentGestionState == 0 && !estimateRecordOnly_);
    Command1[kUpdate]->setVisible(CurrentGestionState > 0 && CurrentGestionState < ClosedState &&
                                  !quotationPageLocked_ && !estimateRecordOnly_);
    Command1[kClose]->setEnabled(true);
    if (CurrentGestionState == 0)
        Client[6]->setFocus();
}

bool GestionForm::ChooseBase()
{
    if (GestionDatabase.isEmpty())
        GestionDatabase = startup::GetManagementDatabasePath();
    if (!GestionDatabase.isEmpty() && QFileInfo::exists(GestionDatabase))
        return true;
    startup::Globals& g = startup::G();
    ui::FileDialogRequest request;
    request.title = Text(1213);
    request.filter = Text(2875);
    request.defaultSuffix = QStringLiteral("TRC");
    request.newFileAllowed = true;
    request.folder = !g.ManagementFilesFolder.isEmpty()  ? g.ManagementFilesFolder
                     : g.EstimatesFolder != g.TempFolder ? g.EstimatesFolder
                                                         : QString();
    if (!GestionDatabase.isEmpty())
        request.fileName = GestionDatabase;
    for (;;) {
        const QString chosen = ui::GetOpenFileNames(request).value(0).trimmed();
        if (chosen.isEmpty())
            return false;
        const QString question = Text(1129) + QStringLiteral("\n\n") + Text(2649) + QLatin1Char(' ') + chosen +
                                 QLatin1Char(' ') + Text(5386);
        if (ui::MsgBox(question, ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion) != ui::vbYes)
            continue;
        if (!QFileInfo::exists(chosen)) {
            const int failure = dao::ErrorNumberOf([&] { database::CreateManagementDatabase(chosen); });
            if (failure != 0) {
                ui::MsgBox(Text(3268) + QLatin1Char(' ') + chosen + Text(568), ui::vbCritical);
                continue;
            }
        }
        GestionDatabase = chosen;
        LabelX->setText(chosen);
        return true;
    }
}

bool GestionForm::OpenBase()
{
    const QString stem = GestionDatabase.left(GestionDatabase.size() - 3);
    quotationPageLocked_ = QFileInfo::exists(stem + QStringLiteral("tr3"));
    dao::Database opened;
    if (dao::ErrorNumberOf([&] { opened = dao::DBEngine::OpenDatabase(GestionDatabase); }) != 0) {
        ui::MsgBox(Text(3268) + QLatin1Char(' ') + GestionDatabase + Text(568), ui::vbCritical);
        return false;
    }
    if (!UpgradeOpenedBase(opened))
        return false;
    base_ = std::make_unique<dao::Database>(opened);
    LabelX->setText(GestionDatabase);
    // This window records quotations only: the versions and result tabs stay hidden, as for
    // a base whose settings hide them.
    versionTabsHidden_ = true;
    SSTab1->setTabVisible(1, false);
    SSTab1->setTabVisible(2, false);
    const std::pair<QComboBox*, std::pair<const char*, const char*>> lists[] = {
        {ProjectKind, {"ProjectKindTable", "ProjectKind"}},
        {WhoQuote, {"WhoQuoteTable", "WhoQuote"}},
        {WhoManage, {"WhoManageTable", "WhoManage"}},
    };
    for (const auto& [box, table] : lists) {
        const QString kept = box->currentText();
        dao::ErrorNumberOf([&] {
            for (const QString& entry : ValueListStrings(opened, table.first, table.second))
                if (entry != kept && box->findText(entry) < 0)
                    box->addItem(entry);
        });
        box->setCurrentIndex(box->findText(kept));
    }
    if (!ReadNumbering()) {
        ui::MsgBox(Text(3457), ui::vbCritical, Text(4318));
        return false;
    }
    if (numbering_) {
        duplicateNumberRefused_ = numbering_->duplicatesRefused;
        numberEditable_ = numbering_->editable;
    }
    return true;
}

void GestionForm::ShowBaseQuotation()
{
    dao::Recordset r = base_->OpenRecordset(QStringLiteral("SELECT * FROM Quotation WHERE [QUO-VirtualNumber] = ?"),
                                            {GestionDevisNumber}, dao::dbOpenSnapshot);
    if (r.EOF_()) {
        // The quotation is no longer in the base: the estimate's record is shown, nothing is recorded.
        estimateRecordOnly_ = true;
        Devis[2]->setText(storedQuotationNumber_);
        return;
    }
    CurrentGestionState = FieldOf(r, "QUO-StoredState").toInt();
    LastAvailableRevision = CurrentGestionState <= 9998 ? CurrentGestionState : std::max(LastAvailableRevision, 1);
    RevisionShown = std::min(CurrentGestionState, 9998) - 1;
    EnableTabsByState();
    Client[6]->setText(FieldOf(r, "QUO-ClientNumber").toString());
    Devis[2]->setText(FieldOf(r, "QUO-QuotationNumber").toString());
    Devis[0]->setText(FieldOf(r, "QUO-Title").toString());
    Currency1->setText(FieldOf(r, "QUO-Currency").toString());
    Devis[1]->setText(PriceBoxText(FieldOf(r, "QUO-EstimatedPrice").toDouble()));
    const QDateTime bound = FieldOf(r, "QUO-BoundDate").toDateTime();
    const QDateTime delayed = FieldOf(r, "QUO-DelayedDate").toDateTime();
    MaskEdBox[1]->setText(DateBoxText(bound));
    MaskEdBox[3]->setText(TimeBoxText(bound));
    MaskEdBox[2]->setText(DateBoxText(delayed));
    MaskEdBox[0]->setText(TimeBoxText(delayed));
    Devis3->setPlainText(FieldOf(r, "QUO-Comments").toString());
}

bool GestionForm::ReadNumbering()
{
    numbering_.reset();
    QString file = NumberingFilePath(GestionDatabase);
    if (!QFileInfo::exists(file)) {
        numbering_ = estimate_.OwnNumbering();
        file = startup::G().UserSettingsFolder + QFileInfo(file).fileName();
        if (numbering_ || !QFileInfo::exists(file))
            return true;
    }
    numbering_ = ReadNumberingFile(file);
    return numbering_.has_value();
}

void GestionForm::ProposeNumber()
{
    if (!numbering_)
        return;
    if (dao::ErrorNumberOf([&] {
            proposedNumber_ =
                ProposeQuotationNumber(*base_, *numbering_, QDate::currentDate(), startup::GetWindowsUserName());
        }) != 0)
        proposedNumber_.clear();
    Devis[2]->setText(proposedNumber_);
}

void GestionForm::LookUpDefaultClient()
{
    const QString number = estimate_.DefaultClient().trimmed();
    if (number.isEmpty() || !Client[6]->text().trimmed().isEmpty())
        return;
    std::optional<ClientRecord> client;
    dao::ErrorNumberOf([&] { client = LookUpClient(*base_, number); });
    if (client)
        ShowClient(*client, true);
}

ClientRecord GestionForm::WindowClient() const
{
    return {SafeText(Client[6]->text()),
            SafeText(Client[0]->text()),
            SafeText(JoinAddress({Client[1]->text(), Client[7]->text(), Client[8]->text()})),
            SafeText(JoinContact({Sex->currentText(), Client[2]->text()})),
            SafeText(Client[3]->text()),
            SafeText(Client[4]->text()),
            SafeText(Client[5]->text())};
}

void GestionForm::ShowClient(const ClientRecord& client, bool withNumber)
{
    if (withNumber)
        Client[6]->setText(client.number);
    Client[0]->setText(client.company);
    if (client.address.contains(QLatin1Char('|'))) {
        const Address address = SplitAddress(client.address);
        Client[1]->setText(address.street);
        Client[7]->setText(address.postcode);
        Client[8]->setText(address.town);
    } else {
        Client[1]->setText(client.address);
    }
    const SplitContactResult contact = SplitContact(client.contact);
    if (contact.hasCivilityWord)
        Sex->setCurrentText(contact.contact.civility);
    Client[2]->setText(contact.contact.name);
    Client[3]->setText(client.telephone);
    Client[4]->setText(client.fax);
    Client[5]->setText(client.email);
}

void GestionForm::LoadManagementRecordFromEstimate()
{
    CurrentGestionState = 0;
    GestionDevisNumber = 0;
    storedQuotationNumber_.clear();
    GestionDatabase.clear();
    LabelX->clear();
    dao::ErrorNumberOf([&] {
        dao::Recordset r = estimate_.EstimateDatabase().OpenRecordset(kQuotationTable, {}, dao::dbOpenSnapshot);
        if (r.EOF_() || FieldOf(r, "QUO-Database").toString().trimmed().isEmpty())
            return;
        const auto text = [&](const char* name) { return FieldOf(r, name).toString(); };
        Client[6]->setText(text("QUO-ClientNumber"));
        Devis[1]->setText(text("QUO-EstimatedPrice"));
        MaskEdBox[1]->setText(text("QUO-BoundDate"));
        MaskEdBox[3]->setText(text("QUO-BoundTime"));
        MaskEdBox[2]->setText(text("QUO-DelayedDate"));
        MaskEdBox[0]->setText(text("QUO-DelayedTime"));
        SelectOrAdd(ProjectKind, text("QUO-ProjectKindString"));
        SelectOrAdd(WhoManage, text("QUO-WhoManageString"));
        Devis[0]->setText(text("QUO-Title"));
        CurrentGestionState = FieldOf(r, "QUO-StoredState").toInt();
        LastAvailableRevision = CurrentGestionState < ClosedState ? CurrentGestionState : 1;
        storedQuotationNumber_ = text("QUO-QuotationNumber");
        GestionDevisNumber = FieldOf(r, "QUO-VirtualNumber").toDouble();
        if (!text("QUO-Currency").isEmpty())
            Currency1->setText(text("QUO-Currency"));
        GestionDatabase = text("QUO-Database").trimmed();
        LabelX->setText(GestionDatabase);
        ShowClient({text("QUO-ClientNumber"), text("QUO-Company"), text("QUO-Address"), text("QUO-Contact"),
                    text("QUO-Telephone"), text("QUO-Telefax"), text("QUO-Email")},
                   true);
        Devis3->setPlainText(text("QUO-Comments"));
    });
    EnableTabsByState();
}

void GestionForm::SaveManagementRecordToEstimate()
{
    const dao::Database db = estimate_.EstimateDatabase();
    const ClientRecord client = WindowClient();
    const QVariantList values{client.number,
                              client.company,
                              client.contact,
                              client.address,
                              client.telephone,
                              client.fax,
                              client.email,
                              SafeText(Devis[2]->text()),
                              SafeText(Devis[1]->text()),
                              SafeText(Devis[0]->text()),
                              Devis3->toPlainText(),
                              MaskEdBox[1]->displayText(),
                              MaskEdBox[3]->displayText(),
                              MaskEdBox[2]->displayText(),
                              MaskEdBox[0]->displayText(),
                              SafeText(ProjectKind->currentText()),
                              SafeText(WhoManage->currentText()),
                              Currency1->text(),
                              CurrentGestionState,
                              GestionDevisNumber,
                              GestionDatabase.trimmed()};
    static const QStringList fields{
        "QUO-ClientNumber",    "QUO-Company",     "QUO-Contact",     "QUO-Address",
        "QUO-Telephone",       "QUO-Telefax",     "QUO-Email",       "QUO-QuotationNumber",
        "QUO-EstimatedPrice",  "QUO-Title",       "QUO-Comments",    "QUO-BoundDate",
        "QUO-BoundTime",       "QUO-DelayedDate", "QUO-DelayedTime", "QUO-ProjectKindString",
        "QUO-WhoManageString", "QUO-Currency",    "QUO-StoredState", "QUO-VirtualNumber",
        "QUO-Database"};
    dao::Recordset r = db.OpenRecordset(kQuotationTable, {}, dao::dbOpenSnapshot);
    if (!r.EOF_()) {
        bool same = true;
        for (qsizetype i = 0; i < fields.size() && same; ++i)
            same = r(fields[i]).Value().toString() == values[i].toString();
        if (same)
            return;
    }
    const bool add = r.EOF_();
    r.Close();
    const int width = db.TableDefs()[kQuotationTable].Fields()[QStringLiteral("QUO-Company")].Size();
    QVariantList written = values;
    written[1] = client.company.left(width);
    QStringList columns;
    for (const QString& field : fields)
        columns << QLatin1Char('[') + field + QLatin1Char(']');
    if (add)
        db.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(kQuotationTable, columns.join(QStringLiteral(", ")),
                            QStringList(fields.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                   written);
    else
        db.Execute(QStringLiteral("UPDATE %1 SET %2 = ?").arg(kQuotationTable, columns.join(QStringLiteral(" = ?, "))),
                   written);
    estimate_.MarkChanged();
}

void GestionForm::StoreIntoEstimate()
{
    if (dao::ErrorNumberOf([&] { SaveManagementRecordToEstimate(); }) != 0)
        ui::MsgBox(Text(9920), ui::vbExclamation);
}

void GestionForm::SaveAndReleaseManagement()
{
    if (released_)
        return;
    released_ = true;
    for (QPushButton* button : Command1)
        if (button)
            button->setEnabled(false);
    if (loaded_)
        StoreIntoEstimate();
    if (base_)
        base_->Close();
}

void GestionForm::done(int result)
{
    Timer1.stop();
    SaveAndReleaseManagement();
    QDialog::done(result);
}

QWidget* GestionForm::NumberOrComments() const
{
    return Devis[2]->isEnabled() ? static_cast<QWidget*>(Devis[2]) : Devis3;
}

void GestionForm::CommonEnding(QWidget* focus)
{
    // A recorded quotation is changed through the update button only.
    Command1[kRecord]->setEnabled(CurrentGestionState == 0);
    Command1[kUpdate]->setEnabled(true);
    Command1[kClose]->setEnabled(true);
    if (focus)
        focus->setFocus();
}

void GestionForm::Command1_Click(int index)
{
    if (index == kClose) {
        done(QDialog::Accepted);
        return;
    }
    if ((index != kRecord || CurrentGestionState > 0) && index != kUpdate)
        return;
    if (estimate_.NotToBeRecorded()) {
        ui::MsgBox(Text(estimate_.IsSituation() ? 8245 : 8247) + QStringLiteral("\r\n\r\n") + Text(8242),
                   ui::vbExclamation, Text(8246));
        return;
    }
    if (index == kRecord && Client[0]->text().trimmed().isEmpty()) {
        ui::MsgBox(Text(4218), ui::vbExclamation);
        return;
    }
    if (index == kRecord && Devis[0]->text().trimmed().isEmpty()) {
        ui::MsgBox(Text(3734), ui::vbExclamation);
        return;
    }
    StoreIntoEstimate();
    if (estimateRecordOnly_) {
        ui::MsgBox(Text(3888), ui::vbExclamation);
        return;
    }
    if (CurrentGestionState >= ClosedState) {
        ui::MsgBox(Text(4263), ui::vbExclamation);
        return;
    }
    for (QPushButton* button : Command1)
        if (button)
            button->setEnabled(false);
    RecordQuotation(index);
}

bool GestionForm::CheckClient(const dao::Database& base, bool& writeClient)
{
    ClientRecord typed = WindowClient();
    writeClient = true;
    if (std::optional<ClientRecord> known = LookUpClient(base, typed.number)) {
        const auto same = [](const QString& a, const QString& b) { return a.trimmed().toUpper() == b.toUpper(); };
        const QString storedContact = known->contact.trimmed();
        const bool identical =
            same(typed.company, known->company) && same(typed.address, known->address) &&
            (same(typed.contact, storedContact) || same(SafeText(Client[2]->text()), storedContact)) &&
            same(typed.telephone, known->telephone) && same(typed.fax, known->fax) &&
            same(typed.email, known->email);
        if (identical) {
            writeClient = false;
            return true;
        }
        const QString answer = AskExistingCustomer(this);
        if (answer == QLatin1String("USEDATABASE")) {
            ShowClient(*known, false);
            writeClient = false;
            return true;
        }
        if (answer == QLatin1String("UPDATEDATABASE"))
            return true;
        CommonEnding(Client[6]);
        return false;
    }
    for (const ClientRecord& other : AllClients(base)) {
        typed = WindowClient();
        const auto upper = [](const QString& text) { return text.toUpper(); };
        if (upper(other.company) != upper(typed.company) || upper(other.address) != upper(typed.address) ||
            upper(other.contact) != upper(typed.contact))
            continue;
        const QString question = Text(6497) + QLatin1Char(' ') + GestionDatabase + QStringLiteral(".\r") + Text(3251);
        if (ui::MsgBox(question, ui::vbYesNo | ui::vbDefaultButton2) != ui::vbYes) {
            CommonEnding(nullptr);
            return false;
        }
        ShowClient(other, true);
    }
    return true;
}

void GestionForm::RecordQuotation(int index)
{
    if (Client[0]->text().trimmed().isEmpty()) {
        ui::MsgBox(Text(4218), ui::vbExclamation);
        return CommonEnding(Client[0]);
    }
    if (Devis[0]->text().trimmed().isEmpty()) {
        ui::MsgBox(Text(4200), ui::vbExclamation);
        return CommonEnding(Devis[0]);
    }
    if (Client[6]->text().trimmed().isEmpty()) {
        ui::MsgBox(Text(4228), ui::vbExclamation);
        return CommonEnding(Client[6]);
    }
    if (Devis[2]->text().trimmed().isEmpty()) {
        ui::MsgBox(Text(4231), ui::vbExclamation);
        return CommonEnding(NumberOrComments());
    }
    // The dates and the price are read before anything is written.
    if (MaskEdBox[1]->displayText() == EmptyDateMask) {
        ui::MsgBox(Text(3844), ui::vbExclamation);
        return CommonEnding(MaskEdBox[1]);
    }
    QuotationFields fields;
    const std::optional<QDateTime> bound = ReadMaskedDateTime(MaskEdBox[1]->displayText(), MaskEdBox[3]->displayText());
    if (!bound) {
        ui::MsgBox(Text(4186), ui::vbExclamation);
        return CommonEnding(nullptr);
    }
    fields.boundDate = *bound;
    if (MaskEdBox[2]->displayText() != EmptyDateMask) {
        const std::optional<QDateTime> delayed =
            ReadMaskedDateTime(MaskEdBox[2]->displayText(), MaskEdBox[0]->displayText());
        if (!delayed) {
            ui::MsgBox(Text(4187), ui::vbExclamation);
            return CommonEnding(nullptr);
        }
        fields.delayedDate = *delayed;
    }
    const std::optional<double> price = ReadPriceText(Devis[1]->text());
    if (!price) {
        ui::MsgBox(Text(9919), ui::vbExclamation);
        return CommonEnding(Devis[1]);
    }
    fields.estimatedPrice = *price;
    const bool updating = index == kUpdate && CurrentGestionState > 0 && !quotationPageLocked_;

    const dao::Database& base = *base_;
    double recorded = 0;
    bool stopped = false;
    const int error = dao::ErrorNumberOf([&] {
        ImmediateTransaction transaction(base);
        bool writeClient = false;
        if (!CheckClient(base, writeClient)) {
            stopped = true;
            return;
        }
        if (writeClient)
            WriteClient(base, WindowClient());
        QString number = Devis[2]->text().trimmed();
        std::optional<double> taken = FindQuotationNumber(base, number);
        double replaced = 0;
        if (updating) {
            if (!QuotationExists(base, GestionDevisNumber)) {
                ui::MsgBox(Text(3486) + QLatin1Char(' ') + GestionDatabase + QStringLiteral("\r ") + Text(3115),
                           ui::vbExclamation);
                stopped = true;
                return CommonEnding(NumberOrComments());
            }
        } else if (taken && number == proposedNumber_ && numbering_) {
            // Another workstation took the proposed number meanwhile: the next one is taken instead.
            number = ProposeQuotationNumber(base, *numbering_, QDate::currentDate(), startup::GetWindowsUserName());
            Devis[2]->setText(number);
        } else if (taken && duplicateNumberRefused_) {
            ui::MsgBox(Text(4232) + QLatin1Char(' ') + GestionDatabase + QLatin1Char('.'), ui::vbExclamation,
                       Text(7954));
            stopped = true;
            return CommonEnding(NumberOrComments());
        } else if (taken) {
            const QString question =
                Text(4232) + QLatin1Char(' ') + GestionDatabase + QStringLiteral(".\r\n\r\n") + Text(7953);
            if (ui::MsgBox(question, ui::vbYesNo | ui::vbDefaultButton2 | ui::vbExclamation, Text(7954)) != ui::vbYes) {
                stopped = true;
                return CommonEnding(NumberOrComments());
            }
            replaced = *taken;
        }
        fields.clientNumber = Client[6]->text();
        fields.quotationNumber = number;
        fields.title = Devis[0]->text();
        fields.currency = Currency1->text();
        fields.comments = Devis3->toPlainText();
        fields.projectKind = ProjectKind->currentText();
        fields.whoManages = WhoManage->currentText();
        if (updating) {
            UpdateQuotation(base, GestionDevisNumber, fields);
            recorded = GestionDevisNumber;
        } else {
            recorded = replaced != 0 ? replaced : NewVirtualNumber(QDateTime::currentDateTime());
            // Two workstations recording in the same instant keep two keys.
            while (replaced == 0 && QuotationExists(base, recorded))
                recorded = startup::RoundToDecimals(recorded + 0.000001, 6);
            WriteNewQuotation(base, recorded, fields);
        }
        transaction.Commit();
    });
    if (stopped)
        return;
    if (error == 3218) {
        ui::MsgBox(Text(6711) + QStringLiteral("\r\r") + Text(6489), ui::vbInformation, Text(6527));
        return CommonEnding(nullptr);
    }
    if (error != 0) {
        ui::MsgBox(Text(3268) + QLatin1Char(' ') + GestionDatabase + Text(568), ui::vbCritical);
        return CommonEnding(nullptr);
    }
    GestionDevisNumber = recorded;
    if (!updating) {
        CurrentGestionState = 1;
        LastAvailableRevision = 1;
        RevisionShown = 0;
        EnableTabsByState();
    }
    LockPageZero();
    Label5->setText(NameOfVersion(RevisionShown).letters);
    DateEmission->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    TimeEmission->setText(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    StoreIntoEstimate();
    if (index == kUpdate)
        ui::MsgBox(Text(7700), ui::vbInformation);
    done(QDialog::Accepted);
}

void OpenQuotationManagement(ManagedEstimate& estimate, QWidget* parent)
{
    startup::G().DialogReply.clear();
    GestionForm form(estimate, parent);
    database::RunModal(form);
    startup::G().DialogReply.clear();
}

} // namespace management

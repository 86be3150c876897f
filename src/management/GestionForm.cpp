/*
 * Runs the management window: it shows an estimate's quotation, versions and result and records
 * them in the estimate and in a management database. The constructor only builds controls;
 * Timer1_Timer then loads the estimate's record, picks and opens the base and settles tabs and
 * buttons. CurrentGestionState steers the rest: 0 is not recorded yet, below ClosedState it
 * numbers the version in preparation, from ClosedState on the quotation is closed. Command1_Click
 * stores into the estimate first, then branches to the base. Each close passes through done, which
 * stores once more and closes the base.
 */
#include "management/GestionForm.h"

#include "database/DirectoryFiles.h"
#include "database/ManagementDatabase.h"
#include "management/ExistingCustomer.h"
#include "management/ManagedEstimate.h"
#include "management/ManagementBase.h"
#include "management/NotFoundDialogs.h"
#include "management/QuotationData.h"
#include "management/UserValuesBook.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/RegistryServices.h"
#include "startup/ViewState.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace management {

using startup::Text;

namespace {

// Positions in Command1. No button is made for 2, hence the null test where the whole array is
// walked.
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

// A box never narrower than `sample` with room for its frame and caret.
void KeepWidthFor(QLineEdit* box, const QString& sample)
{
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(sample + QStringLiteral("00")));
}

// A box of "dd.mm.yyyy" or "hh:nn" whose empty text is the mask of blanks.
QLineEdit* MaskedEdit(const QString& mask)
{
    auto* edit = new QLineEdit;
    // The blank after the semicolon is the filler character, so displayText of an untouched box is
    // the mask with blanks, the form that the date checks compare with EmptyDateMask.
    edit->setInputMask(mask + QStringLiteral("; "));
    KeepWidthFor(edit, QString(mask).replace(QLatin1Char('9'), QLatin1Char('0')));
    return edit;
}

// Code boxes (numbers, telephone, fax) take letters in upper case as they are typed.
void UpperCaseTyping(QLineEdit* box)
{
    // textEdited is emitted for typing but not for setText, so replacing the text here does not
    // call the slot again. setText moves the cursor to the end, which is why its position is kept
    // and put back.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
        const int position = box->cursorPosition();
        box->setText(text.toUpper());
        box->setCursorPosition(position);
    });
}

// The keys a number or code box takes as they are typed; a refused key beeps.
enum class Typing { Price, Digits, QuotationNumber };

// The text a key puts into the box, nothing when the key is refused.
std::optional<QString> TypedKey(Typing kind, const QLineEdit& box, QChar key)
{
    if (key == QLatin1Char('\b') || key == QLatin1Char('\t') || key.isDigit())
        return QString(key);
    switch (kind) {
    // Comma and point both become the configured decimal separator, and only one may stand in the
    // box: with "," configured, "." typed after "12" gives "12,", and a second one is refused. A
    // minus is taken only at the very front, and once.
    case Typing::Price: {
        const QString separator = startup::G().DecimalSeparator;
        if ((key == QLatin1Char(',') || key == QLatin1Char('.')) && !box.text().contains(separator))
            return separator;
        if (key == QLatin1Char('-') && box.cursorPosition() == 0 && !box.text().contains(QLatin1Char('-')))
            return QString(key);
        return std::nullopt;
    }
    case Typing::Digits: return std::nullopt;
    case Typing::QuotationNumber: break;
    }
    // Refuses the blank, the characters 33 to 44 ("!" to ","), 58 to 64 (":" to "@") and whatever
    // lies above "z". Minus, point and slash pass and letters turn to upper case, so typing "ab-7"
    // gives "AB-7".
    const ushort code = key.unicode();
    if (code > 122 || code == 32 || (code >= 33 && code <= 44) || (code >= 58 && code <= 64))
        return std::nullopt;
    return QString(key.toUpper());
}

// Watches the key presses of one box and lets TypedKey pass, replace or refuse each character. It
// is a child of the box, so Qt deletes it with the box and the bare `new` where it is used needs
// no owner. Only key presses are seen: text pasted or set by code arrives unfiltered, and
// RecordQuotation still checks the price text when it reads it.
class TypingFilter : public QObject {
public:
    TypingFilter(Typing kind, QLineEdit* box) : QObject(box), kind_(kind) { box->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Editing and shortcut keys pass; only the characters typed are filtered.
        if (key->text().size() != 1 || (key->modifiers() & Qt::ControlModifier) ||
            key->text().at(0) == QLatin1Char('\b') || !key->text().at(0).isPrint())
            return false;
        auto* box = static_cast<QLineEdit*>(watched);
        const std::optional<QString> typed = TypedKey(kind_, *box, key->text().at(0));
        // A refused key beeps, and one whose character changed is put in by insert, which replaces
        // a selection as typing would; both return true so that the box does not handle the key a
        // second time. An unchanged character returns false and takes the normal path.
        if (!typed)
            ui::Beep();
        else if (*typed == key->text())
            return false;
        else
            box->insert(*typed);
        return true;
    }

private:
    Typing kind_;
};

// A small button beside a field, and the two on one row.
QPushButton* SideButton(const QString& name)
{
    auto* button = new QPushButton;
    button->setObjectName(name);
    // Buttons in a QDialog are auto-default, so Enter in a text box could otherwise press this
    // one.
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout* WithButton(QWidget* field, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

QLabel* NamedLabel(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    return label;
}

// Lets a stored kind or manager be shown before the base has filled the lists: a text not listed
// yet is added and then chosen. An empty text leaves the present choice.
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

// One row per version, keyed by VS-VersionNumber; the row numbered ResultVersionNumber holds the
// outcome instead of a version.
const QString kVersionTable = QStringLiteral("ManagementVersionTable");

// Rewrites the row of `table` that `where` finds with `key` (the table's rows when `where` is
// empty), or adds it; false when the row already held these values.
bool StoreRow(const dao::Database& db, const QString& table, const QString& where, const QVariantList& key,
              const QStringList& fields, const QVariantList& values)
{
    const QString condition = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
    dao::Recordset r =
        db.OpenRecordset(QStringLiteral("SELECT * FROM %1%2").arg(table, condition), key, dao::dbOpenSnapshot);
    const bool add = r.EOF_();
    if (!add) {
        // Values are compared as text, so a stored number 3 equals a typed "3". The early false
        // lets the callers leave the estimate unmarked when nothing changed.
        bool same = true;
        for (qsizetype i = 0; i < fields.size() && same; ++i)
            same = r(fields[i]).Value().toString() == values[i].toString();
        if (same)
            return false;
    }
    // The reading snapshot is released before the same table is written.
    r.Close();
    QStringList columns;
    for (const QString& field : fields)
        columns << QLatin1Char('[') + field + QLatin1Char(']');
    // For the fields A and B this gives INSERT ... ([A], [B]) VALUES (?, ?) or UPDATE ... SET [A]
    // = ?, [B] = ? followed by the condition. The condition's own "?" comes last, which is why the
    // key is appended after the values.
    if (add)
        db.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(QStringLiteral(", ")),
                            QStringList(fields.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                   values);
    else
        db.Execute(
            QStringLiteral("UPDATE %1 SET %2 = ?%3").arg(table, columns.join(QStringLiteral(" = ?, ")), condition),
            values + key);
    return true;
}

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
    ui::MsgBox(Text(3285) + QStringLiteral("\n\n") + Text(2538) + QString::number(failure.Number()) + QLatin1Char(' ') +
                   failure.Description(),
               ui::vbCritical);
    base.Close();
    return false;
}

// The file dialog choosing a management base.
ui::FileDialogRequest BaseFileRequest()
{
    const startup::Globals& g = startup::G();
    ui::FileDialogRequest request;
    request.title = Text(1213);
    request.filter = Text(2875);
    request.defaultSuffix = QStringLiteral("TRC");
    // A name that does not exist yet may be chosen, because ChooseBase then creates that base;
    // ChooseAnotherBase switches this off.
    request.newFileAllowed = true;
    // Starts in the management folder when one is set, else in the estimates folder unless that is
    // the temporary one, else wherever the dialog opens by itself.
    request.folder = !g.ManagementFilesFolder.isEmpty()  ? g.ManagementFilesFolder
                     : g.EstimatesFolder != g.TempFolder ? g.EstimatesFolder
                                                         : QString();
    return request;
}

} // namespace

GestionForm::GestionForm(ManagedEstimate& estimate, QWidget* parent) : QDialog(parent), estimate_(estimate)
{
    setObjectName(QStringLiteral("GestionForm"));
    // Must come first: the captions, lists and dates that follow go into widgets made here.
    BuildControls();
    SetManagementCaptions();
    Sex->addItems(Civilities());
    // Every date and time box starts at the present moment and keeps it until a stored record
    // replaces it.
    for (QLineEdit* box : {MaskEdBox[1], MaskEdBox[2], DateEmission})
        box->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    for (QLineEdit* box : {MaskEdBox[3], MaskEdBox[0], TimeEmission})
        box->setText(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    EnableTabsByState();
    // The project monitor's import is offered where the monitor keeps its folder beside ours.
    QDir settings(startup::G().UserSettingsFolder);
    Command13->setVisible(settings.cdUp() && settings.exists(QStringLiteral("Tessaline")));
    database::CenterOnScreen(*this);
    // The start-up may open message boxes or call done, so it runs from the event loop half a
    // second later, once the dialog is being shown, and not from the constructor.
    Timer1.setSingleShot(true);
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer1.start();
}

GestionForm::~GestionForm()
{
    // The view goes before the workbook it shows.
    delete F1Book1;
}

// The form in which window texts are stored. CheckClient compares typed details after the same
// treatment, so leaving it out on one side would make an unchanged client look different.
QString GestionForm::SafeText(const QString& text)
{
    return startup::ReplaceQuotesWithApostrophes(text.trimmed());
}

QWidget* GestionForm::BuildQuotationPage()
{
    // The boxes by index, with their limits: 0 company 255, 1 street 150, 2 contact 55, 3
    // telephone 20, 4 fax 20, 5 e-mail 40, 6 client number 15, 7 postcode 10, 8 town 80.
    // ShowClient and WindowClient rely on the same numbering.
    for (int i = 0; i < 9; ++i)
        Client[std::size_t(i)] = MaxLengthEdit(std::array{255, 150, 55, 20, 20, 40, 15, 10, 80}[std::size_t(i)]);
    Sex = new QComboBox;
    // 0 is the title, 1 the estimated price, 2 the quotation number.
    Devis = {MaxLengthEdit(150), MaxLengthEdit(15), MaxLengthEdit(25)};
    Devis3 = new QPlainTextEdit;
    for (QLineEdit* code : {Client[6], Client[3], Client[4]})
        UpperCaseTyping(code);
    // The client number and the contact's name share their rows with other controls.
    KeepWidthFor(Client[6], QString(8, QLatin1Char('0')));
    KeepWidthFor(Client[2], QString(16, QLatin1Char('x')));
    new TypingFilter(Typing::QuotationNumber, Devis[2]);
    new TypingFilter(Typing::Price, Devis[1]);
    ProjectKind = new QComboBox;
    WhoManage = new QComboBox;
    // The pairs are crossed: 1 is the due date with its time in 3, and 2 the deferred date with
    // its time in 0.
    MaskEdBox = {MaskedEdit(QStringLiteral("99:99")), MaskedEdit(QStringLiteral("99.99.9999")),
                 MaskedEdit(QStringLiteral("99.99.9999")), MaskedEdit(QStringLiteral("99:99"))};
    Currency1 = new QLabel;
    // Only the user's typing emits textEdited, so filling these boxes from a record does not set
    // the flag, and SaveDelayedDateToBase writes to the base only after a real edit.
    for (QLineEdit* box : {MaskEdBox[0], MaskEdBox[2]})
        connect(box, &QLineEdit::textEdited, this, [this] { delayedDateEdited_ = true; });
    auto* page0 = new QWidget;
    auto* clientFrame = new QGroupBox;
    clientFrame->setObjectName(QStringLiteral("ClientFrame"));
    auto* clientForm = new QFormLayout(clientFrame);
    Command2 = SideButton(QStringLiteral("Command2"));
    Command3 = SideButton(QStringLiteral("Command3"));
    Command4 = SideButton(QStringLiteral("Command4"));
    Command5 = SideButton(QStringLiteral("Command5"));
    Command6 = SideButton(QStringLiteral("Command6"));
    auto* contactRow = new QHBoxLayout;
    contactRow->addWidget(Sex);
    contactRow->addWidget(Client[2], 1);
    // Each row gets an empty label that SetManagementCaptions later fills by row index, so a row
    // added or moved here needs the same change in its list of texts.
    clientForm->addRow(new QLabel, WithButton(Client[6], Command2));
    for (const int i : {0, 1, 7, 8})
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
    quotationForm->addRow(new QLabel, WithButton(Devis[2], Command3));
    quotationForm->addRow(new QLabel, Devis[0]);
    quotationForm->addRow(new QLabel, priceRow);
    quotationForm->addRow(new QLabel, boundRow);
    quotationForm->addRow(new QLabel, delayedRow);
    // This row and the next are rows 5 and 6, whose labels CaptionListNames addresses by number.
    quotationForm->addRow(new QLabel, WithButton(ProjectKind, Command4));
    quotationForm->addRow(new QLabel, WithButton(WhoManage, Command6));
    quotationForm->addRow(new QLabel, Devis3);
    Command13 = new QPushButton(QStringLiteral("Tessaline®"));
    Command13->setObjectName(QStringLiteral("Command13"));
    Command13->hide();
    auto* layout0 = new QGridLayout(page0);
    layout0->addWidget(clientFrame, 0, 0);
    layout0->addWidget(quotationFrame, 0, 1);
    layout0->addWidget(Command13, 1, 0, Qt::AlignLeft);
    return page0;
}

QWidget* GestionForm::BuildVersionPage()
{
    auto* page1 = new QWidget;
    Label5 = new QLabel;
    QFont letterFont = Label5->font();
    letterFont.setBold(true);
    letterFont.setPointSizeF(letterFont.pointSizeF() * 2);
    Label5->setFont(letterFont);
    Command7 = SideButton(QStringLiteral("Command7"));
    Command8 = SideButton(QStringLiteral("Command8"));
    PrixVente = MaxLengthEdit(15);
    // Variante[i] is a variant's price and VarText[i] the text beside it, stored in the estimate
    // as VS-PriceVs1 to VS-PriceVs4 and VS-TextVs1 to VS-TextVs4.
    for (std::size_t i = 0; i < 4; ++i) {
        Variante[i] = MaxLengthEdit(15);
        VarText[i] = MaxLengthEdit(70);
    }
    Currency0 = new QLabel;
    WhoQuote = new QComboBox;
    WhoQuote->setObjectName(QStringLiteral("WhoQuote"));
    DateEmission = MaskedEdit(QStringLiteral("99.99.9999"));
    TimeEmission = MaskedEdit(QStringLiteral("99:99"));
    Chrono = MaxLengthEdit(10);
    new TypingFilter(Typing::Digits, Chrono);
    for (QLineEdit* price : {PrixVente, Variante[0], Variante[1], Variante[2], Variante[3]})
        new TypingFilter(Typing::Price, price);
    Comments = new QPlainTextEdit;
    auto* versionFrame = new QGroupBox;
    versionFrame->setObjectName(QStringLiteral("VersionFrame"));
    auto* prices = new QGridLayout(versionFrame);
    prices->setColumnStretch(1, 1);
    prices->setColumnStretch(2, 2);
    // Labels like this one have no member; SetManagementCaptions finds them by object name, so a
    // renamed label would stay blank.
    prices->addWidget(NamedLabel(QStringLiteral("VersionLabel")), 0, 0);
    prices->addWidget(Label5, 0, 1);
    auto* steps = new QHBoxLayout;
    steps->addWidget(Command7);
    steps->addWidget(Command8);
    steps->addStretch();
    prices->addLayout(steps, 0, 2);
    prices->addWidget(NamedLabel(QStringLiteral("Lab5")), 1, 2);
    prices->addWidget(NamedLabel(QStringLiteral("Lab0")), 2, 0);
    prices->addWidget(PrixVente, 2, 1);
    prices->addWidget(Currency0, 2, 2);
    for (int i = 0; i < 4; ++i) {
        prices->addWidget(NamedLabel(QStringLiteral("Lab%1").arg(i + 1)), 3 + i, 0);
        prices->addWidget(Variante[std::size_t(i)], 3 + i, 1);
        prices->addWidget(VarText[std::size_t(i)], 3 + i, 2);
    }
    auto* whoQuoteFrame = new QGroupBox;
    whoQuoteFrame->setObjectName(QStringLiteral("WhoQuoteFrame"));
    auto* whoQuoteRow = new QHBoxLayout(whoQuoteFrame);
    whoQuoteRow->addWidget(WhoQuote, 1);
    whoQuoteRow->addWidget(Command5);
    auto* issueFrame = new QGroupBox;
    issueFrame->setObjectName(QStringLiteral("IssueFrame"));
    auto* issueRow = new QHBoxLayout(issueFrame);
    issueRow->addWidget(NamedLabel(QStringLiteral("Lab8")));
    issueRow->addWidget(DateEmission);
    issueRow->addWidget(NamedLabel(QStringLiteral("Lab10")));
    issueRow->addWidget(TimeEmission);
    issueRow->addWidget(NamedLabel(QStringLiteral("Lab9")));
    issueRow->addWidget(Chrono);
    auto* commentsFrame = new QGroupBox;
    commentsFrame->setObjectName(QStringLiteral("CommentsFrame"));
    (new QVBoxLayout(commentsFrame))->addWidget(Comments);
    auto* layout1 = new QGridLayout(page1);
    layout1->addWidget(versionFrame, 0, 0, 1, 2);
    layout1->addWidget(whoQuoteFrame, 1, 0);
    layout1->addWidget(issueFrame, 1, 1);
    layout1->addWidget(commentsFrame, 2, 0, 1, 2);
    return page1;
}

QWidget* GestionForm::BuildResultPage()
{
    auto* page2 = new QWidget;
    for (auto& option : Option1) {
        option = new QRadioButton;
        // clicked comes from the user only: choosing an outcome by code does not run
        // Option1_Click, and a change of choice runs it once, not once for each button that
        // toggles.
        connect(option, &QRadioButton::clicked, this, [this] { Option1_Click(); });
    }
    WinPrice = MaxLengthEdit(15);
    new TypingFilter(Typing::Price, WinPrice);
    AttribDate = MaskedEdit(QStringLiteral("99.99.9999"));
    Currency2 = new QLabel;
    Label4 = new QLabel;
    LastComments = new QPlainTextEdit;
    auto* resultFrame = new QGroupBox;
    resultFrame->setObjectName(QStringLiteral("ResultFrame"));
    auto* outcomes = new QGridLayout(resultFrame);
    for (int i = 0; i < 3; ++i)
        outcomes->addWidget(Option1[std::size_t(i)], i, 0);
    outcomes->addWidget(WinPrice, 1, 1);
    outcomes->addWidget(Currency2, 1, 2);
    outcomes->addWidget(Label4, 1, 3);
    outcomes->addWidget(AttribDate, 1, 4);
    outcomes->setColumnStretch(5, 1);
    auto* closingFrame = new QGroupBox;
    // Bears the same name as the frame of the version page on purpose of the caption lookup, which
    // then titles both in one call.
    closingFrame->setObjectName(QStringLiteral("CommentsFrame"));
    (new QVBoxLayout(closingFrame))->addWidget(LastComments);
    auto* layout2 = new QVBoxLayout(page2);
    layout2->addWidget(resultFrame);
    layout2->addWidget(closingFrame, 1);
    return page2;
}

QWidget* GestionForm::BuildListPage()
{
    // The view keeps a pointer to the workbook inside list_, so list_ has to exist before the view
    // is made.
    list_ = std::make_unique<UserValuesBook>();
    F1Book1 = new sheet::SheetView(&list_->Workbook());
    connect(F1Book1, &sheet::SheetView::MouseDown, this, [this](int button) { F1Book1_MouseDown(button); });
    connect(F1Book1, &sheet::SheetView::SelChange, this, [this] { F1Book1_SelChange(); });
    auto* page3 = new QWidget;
    (new QVBoxLayout(page3))->addWidget(F1Book1);
    // A child of the page but not of its layout, so the box takes no room and can appear over the
    // sheet.
    ExtendCombo = new QComboBox(page3);
    ExtendCombo->setObjectName(QStringLiteral("ExtendCombo"));
    ExtendCombo->setFixedWidth(ui::TwipsToPixelsX(5290));
    ExtendCombo->hide();
    // activated also comes when the entry already shown is picked again, and not when code changes
    // the choice.
    connect(ExtendCombo, &QComboBox::activated, this, [this] { ExtendCombo_Click(); });
    return page3;
}

void GestionForm::BuildControls()
{
    SSTab1 = new QTabWidget;
    // The order fixes the tab numbers used throughout: 0 quotation, 1 versions, 2 result, 3 the
    // user's list, which starts hidden.
    SSTab1->addTab(BuildQuotationPage(), QString());
    SSTab1->addTab(BuildVersionPage(), QString());
    SSTab1->addTab(BuildResultPage(), QString());
    SSTab1->addTab(BuildListPage(), QString());
    SSTab1->setTabVisible(3, false);
    // Connected after the tabs are added: adding the first one makes it current and emits this
    // signal, and SSTab1_Click would then run on a window only half built.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] { SSTab1_Click(); });
    connect(Command7, &QPushButton::clicked, this, [this] { Command7_Click(); });
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command13, &QPushButton::clicked, this, [this] { Command13_Click(); });
    // The numbers are those AddValueToList and ListName take: Command4 extends the project kinds
    // (3), Command5 who quotes (1), Command6 who manages (2).
    for (const auto& [button, list] : {std::pair{Command4, 3}, std::pair{Command5, 1}, std::pair{Command6, 2}})
        connect(button, &QPushButton::clicked, this, [this, list] { AddValueToList(list); });
    // These stay off until the start-up has settled on a base, since several of their slots use
    // base_ without testing it.
    for (QPushButton* button : {Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command13})
        button->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    // This is the order on screen: print at the left, then a stretch, then record, update and
    // close. The index in Command1 and in the object name stays that of the constants.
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
    for (const int i : {kRecord, kPrint, kClose})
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
    // Fills the label column from row 0 downwards. There must be no more texts than rows, because
    // the item of a row that does not exist would be dereferenced.
    const auto rowLabels = [](QGroupBox* frame, std::initializer_list<QString> texts) {
        auto* form = qobject_cast<QFormLayout*>(frame->layout());
        int row = 0;
        for (const QString& text : texts)
            qobject_cast<QLabel*>(form->itemAt(row++, QFormLayout::LabelRole)->widget())->setText(text);
    };
    // The client rows: number, company, street, postcode, town, contact, telephone, fax, e-mail.
    rowLabels(
        page0->findChild<QGroupBox*>(QStringLiteral("ClientFrame")),
        {Text(4884), Text(6034), Text(870), Text(1589), Text(6713), Text(5302), Text(6244), Text(2778), Text(2332)});
    // The two empty texts hold the places of rows 5 and 6, which CaptionListNames fills just
    // below.
    rowLabels(page0->findChild<QGroupBox*>(QStringLiteral("QuotationFrame")),
              {Text(4886), Text(3634), Text(1288), Text(5818) + QLatin1Char(' '), Text(5823), QString(), QString(),
               Text(1658)});
    CaptionListNames();
    for (QPushButton* button : {Command2, Command3})
        button->setText(Text(3259));
    for (QPushButton* button : {Command4, Command5, Command6})
        button->setText(Text(5048));
    Command7->setText(QStringLiteral("<<"));
    Command8->setText(QStringLiteral(">>"));
    // Captions each widget of that name, group boxes by title and labels by text, so one call
    // reaches same-named frames on different pages.
    const auto caption = [this](const QString& name, const QString& text) {
        for (auto* frame : findChildren<QGroupBox*>(name))
            frame->setTitle(text);
        for (auto* label : findChildren<QLabel*>(name))
            label->setText(text);
    };
    caption(QStringLiteral("VersionFrame"), Text(4814));
    caption(QStringLiteral("VersionLabel"), Text(5878));
    const int variantTexts[] = {6042, 6650, 6651, 6652, 6653, 4441};
    // The position in the table is the number in the label's name, so its entry 0 captions Lab0,
    // beside the selling price.
    for (int i = 0; i < 6; ++i)
        caption(QStringLiteral("Lab%1").arg(i), Text(variantTexts[i]));
    caption(QStringLiteral("IssueFrame"), Text(5557));
    caption(QStringLiteral("Lab8"), Text(2337));
    caption(QStringLiteral("Lab9"), Text(4887));
    caption(QStringLiteral("Lab10"), Text(767));
    caption(QStringLiteral("CommentsFrame"), Text(1660));
    caption(QStringLiteral("ResultFrame"), Text(5862));
    Label4->setText(Text(2354));
    Label5->setText(QStringLiteral("A"));
    for (int i = 0; i < 3; ++i)
        Option1[std::size_t(i)]->setText(Text(std::array{2348, 2970, 5287}[std::size_t(i)]));
    // Shown only until Timer1_Timer puts in the estimate's own currency.
    for (QLabel* currency : {Currency0, Currency1, Currency2})
        currency->setText(QStringLiteral("EUR"));
}

void GestionForm::CaptionListNames()
{
    // Runs twice in a normal start: with the names the estimate knows while the window is built,
    // and again from ReadListNames once the base has supplied its own.
    findChild<QGroupBox*>(QStringLiteral("WhoQuoteFrame"))->setTitle(estimate_.ListName(1));
    auto* form = qobject_cast<QFormLayout*>(findChild<QGroupBox*>(QStringLiteral("QuotationFrame"))->layout());
    for (const auto& [row, list] : {std::pair{5, 3}, std::pair{6, 2}})
        qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())->setText(estimate_.ListName(list));
}

void GestionForm::ReadListNames(const dao::Database& base)
{
    std::array<QString, 6> names;
    // Takes at most six names in row order; a shorter table leaves the remaining ones empty. After
    // an error the names known so far are kept, since nothing is handed over before the whole read
    // has succeeded.
    const int error = dao::ErrorNumberOf([&] {
        dao::Recordset r = base.OpenRecordset(QStringLiteral("SELECT NameOne FROM NamingTable ORDER BY rowid"), {},
                                              dao::dbOpenSnapshot);
        for (std::size_t i = 0; i < names.size() && !r.EOF_(); ++i, r.MoveNext())
            names[i] = r(0).Value().toString().trimmed();
    });
    if (error != 0)
        return;
    estimate_.SetListNames(names);
    CaptionListNames();
}

void GestionForm::EnableTabsByState()
{
    // Versions and result have no meaning before a quotation is recorded, so state 0 leaves both
    // tabs disabled. Has to run again after CurrentGestionState changes.
    SSTab1->setTabEnabled(0, true);
    for (const int tab : {1, 2})
        SSTab1->setTabEnabled(tab, CurrentGestionState > 0);
}

void GestionForm::LockPageZero()
{
    // Called once a quotation is recorded. The boxes of the page stay open unless the base locks
    // them, but the quotation number below is closed in either case.
    const bool unlocked = !quotationPageLocked_;
    for (QLineEdit* box : Client)
        box->setEnabled(unlocked);
    for (QWidget* box : std::initializer_list<QWidget*>{Sex, Devis[0], Devis[1], Devis3, MaskEdBox[1], MaskEdBox[3],
                                                        ProjectKind, WhoManage})
        box->setEnabled(unlocked);
    for (QPushButton* button : {Command2, Command3, Command4, Command6, Command13})
        button->setEnabled(unlocked);
    Devis[2]->setEnabled(false);
    // StartUpTail calls EnableClientButtons after this method; without the flag it would switch
    // the client buttons on again over a locked page.
    clientButtonsFrozen_ = true;
    // The deferred date follows a rule of its own: it can be changed even on a locked page, as
    // long as a base is in use and the quotation is not closed.
    for (QLineEdit* box : {MaskEdBox[2], MaskEdBox[0]})
        box->setEnabled(!estimateRecordOnly_ && CurrentGestionState < ClosedState);
    LockResultPage();
}

void GestionForm::Timer1_Timer()
{
    Timer1.stop();
    const QString currency = estimate_.MasterCurrency().trimmed();
    for (QLabel* label : {Currency0, Currency1, Currency2})
        label->setText(currency);
    // Comes before the choice of a base, because the estimate's record names the base it was
    // declared in and the state that ChooseBase tests.
    LoadManagementRecordFromEstimate();
    loaded_ = true;
    // ChooseBase may overwrite GestionDatabase, so the declared path is kept to be put back when
    // the start-up fails.
    const QString declaredBase = GestionDatabase;
    Arrival arrival = ChooseBase();
    bool quotationWentMissing = false;
    bool ended = false;
    // Goes round again only when the quotation is missing and the user turns to another base. It
    // ends when the base shows the quotation, when none is recorded yet (state 0), or when the
    // user works from the estimate alone.
    while (arrival != Arrival::EstimateOnly) {
        if (arrival == Arrival::Close || !OpenBase()) {
            // The estimate keeps the base it was declared in, if any.
            GestionDatabase = declaredBase;
            done(QDialog::Rejected);
            return;
        }
        if (CurrentGestionState < 1 || ShowBaseQuotation())
            break;
        quotationWentMissing = true;
        if (!ActOnMissingQuotation(arrival, ended))
            break;
    }
    // Set only at this point: a done called further up has already run its
    // SaveAndReleaseManagement before the flag could let it store anything.
    shown_ = isVisible();
    if (!ended) {
        if (arrival == Arrival::EstimateOnly)
            OpenFromEstimateOnly();
        else
            ShowTabForArrival(arrival);
        // A base chosen again after the quotation went missing ends the run here.
        if (!quotationWentMissing)
            StartUpTail();
    }
    startup::G().DialogReply.clear();
}

GestionForm::Arrival GestionForm::ChooseBase()
{
    // An estimate that names no base gets the program's management path, if there is one.
    if (GestionDatabase.isEmpty())
        GestionDatabase = startup::GetManagementDatabasePath();
    // With a path or a recorded quotation the base must be found. A missing folder closes the
    // window at once; a missing file in an existing folder asks, and the answer leads to another
    // base, to the estimate alone or to closing.
    if (CurrentGestionState != 0 || !GestionDatabase.isEmpty()) {
        if (!GestionDatabase.isEmpty() && !QFileInfo(GestionDatabase).absoluteDir().exists()) {
            ui::MsgBox(Text(3270) + QLatin1Char(' ') + GestionDatabase + QStringLiteral(" !"), ui::vbCritical,
                       Text(843));
            return Arrival::Close;
        }
        if (!GestionDatabase.isEmpty() && QFileInfo::exists(GestionDatabase))
            return Arrival::Declared;
        const QString answer = AskNoBaseFound(GestionDatabase, this);
        if (answer == QLatin1String("LOOKAHEAD"))
            return ChooseAnotherBase();
        return answer == QLatin1String("OPENANYWAY") ? Arrival::EstimateOnly : Arrival::Close;
    }
    // First use, with no path at all: the file dialog returns until the user cancels or confirms a
    // file. A declined question and a base that could not be created both lead back to it.
    for (;;) {
        // value(0) of an empty list is an empty string, so a cancelled dialog takes the same way
        // out as a blank name.
        const QString chosen = ui::GetOpenFileNames(BaseFileRequest()).value(0).trimmed();
        if (chosen.isEmpty())
            return Arrival::Close;
        const QString question = Text(1129) + QStringLiteral("\n\n") + Text(2649) + QLatin1Char(' ') + chosen +
                                 QLatin1Char(' ') + Text(5386);
        if (ui::MsgBox(question, ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion) != ui::vbYes)
            continue;
        // A confirmed name without a file becomes a new, empty management base.
        if (!QFileInfo::exists(chosen)) {
            const int failure = dao::ErrorNumberOf([&] { database::CreateManagementDatabase(chosen); });
            if (failure != 0) {
                ui::MsgBox(Text(3268) + QLatin1Char(' ') + chosen + Text(568), ui::vbCritical);
                continue;
            }
        }
        GestionDatabase = chosen;
        LabelX->setText(chosen);
        return Arrival::FirstChoice;
    }
}

GestionForm::Arrival GestionForm::ChooseAnotherBase()
{
    // Unlike the first choice, only a file that exists is accepted, and cancelling closes the
    // window. The result is NewChoice and not Declared, so ShowTabForArrival does not put the
    // estimate's present selling price into the version shown.
    ui::FileDialogRequest request = BaseFileRequest();
    request.newFileAllowed = false;
    if (!GestionDatabase.isEmpty())
        request.fileName = GestionDatabase;
    const QString chosen = ui::GetOpenFileNames(request).value(0).trimmed();
    if (chosen.isEmpty() || !QFileInfo::exists(chosen))
        return Arrival::Close;
    GestionDatabase = chosen;
    LabelX->setText(chosen);
    return Arrival::NewChoice;
}

bool GestionForm::OpenBase()
{
    // The three letters of the extension are exchanged to find marker files beside the base:
    // "Office.TRC" looks for "Office.tr3", which locks the quotation page, and "Office.tr4", which
    // takes away the managing of customers. Only their existence counts, not their content.
    const QString stem = GestionDatabase.left(GestionDatabase.size() - 3);
    quotationPageLocked_ = QFileInfo::exists(stem + QStringLiteral("tr3"));
    canManageCustomers_ = !QFileInfo::exists(stem + QStringLiteral("tr4"));
    // Kept local until the upgrade has succeeded, so base_ never points to a base that could not
    // be brought up to date.
    dao::Database opened;
    if (dao::ErrorNumberOf([&] { opened = dao::DBEngine::OpenDatabase(GestionDatabase); }) != 0) {
        ui::MsgBox(Text(3268) + QLatin1Char(' ') + GestionDatabase + Text(568), ui::vbCritical);
        return false;
    }
    if (!UpgradeOpenedBase(opened))
        return false;
    base_ = std::make_unique<dao::Database>(opened);
    LabelX->setText(GestionDatabase);
    // The versions and the result are kept unless the base's settings say "HIDE"; a base
    // without settings keeps quotations only.
    QString versions;
    dao::ErrorNumberOf([&] {
        dao::Recordset settings =
            opened.OpenRecordset(QStringLiteral("SELECT Text02 FROM SettingsTable LIMIT 1"), {}, dao::dbOpenSnapshot);
        if (!settings.EOF_())
            versions = settings(0).Value().toString().trimmed();
    });
    // An unreadable settings table leaves the text empty and hides the tabs as well; "hide" in any
    // mix of cases does the same, and every other text shows them.
    versionTabsHidden_ = versions.isEmpty() || versions.toUpper() == QLatin1String("HIDE");
    SSTab1->setTabVisible(1, !versionTabsHidden_);
    SSTab1->setTabVisible(2, !versionTabsHidden_);
    const std::pair<QComboBox*, std::pair<const char*, const char*>> lists[] = {
        {ProjectKind, {"ProjectKindTable", "ProjectKind"}},
        {WhoQuote, {"WhoQuoteTable", "WhoQuote"}},
        {WhoManage, {"WhoManageTable", "WhoManage"}},
    };
    for (const auto& [box, table] : lists) {
        // The box may already hold the value from the estimate's record, put there by SelectOrAdd.
        // It is not added twice, and it is chosen again after the filling, because Qt selects the
        // first item added to an empty box; with nothing kept, findText gives -1 and the box shows
        // no choice.
        const QString kept = box->currentText();
        dao::ErrorNumberOf([&] {
            for (const QString& entry : ValueListStrings(opened, table.first, table.second))
                if (entry != kept && box->findText(entry) < 0)
                    box->addItem(entry);
        });
        box->setCurrentIndex(box->findText(kept));
    }
    ReadListNames(opened);
    BuildList(opened, QStringLiteral("ColNames"), UserValueArray{});
    // Recording depends on the numbering rules, so a base whose rules cannot be read counts as not
    // opened and the start-up ends.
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

bool GestionForm::ShowBaseQuotation()
{
    dao::Recordset r = base_->OpenRecordset(QStringLiteral("SELECT * FROM Quotation WHERE [QUO-VirtualNumber] = ?"),
                                            {GestionDevisNumber}, dao::dbOpenSnapshot);
    // False tells Timer1_Timer that the base does not know this key; the boxes then still show the
    // estimate's record.
    if (r.EOF_())
        return false;
    // The base's state replaces the one the estimate remembered. State 3 means that version 3 is
    // in preparation: LastAvailableRevision becomes 3 and RevisionShown, which counts from 0,
    // becomes 2.
    CurrentGestionState = FieldOf(r, "QUO-StoredState").toInt();
    LastAvailableRevision =
        CurrentGestionState < ClosedState ? CurrentGestionState : HighestVersionNumber(*base_, GestionDevisNumber);
    // A closed quotation shows one past its latest version: the version page stays read-only.
    RevisionShown = CurrentGestionState < ClosedState ? CurrentGestionState - 1 : LastAvailableRevision;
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
    r.Close();
    ShowBaseUserValues();
    ShowBaseResult();
    return true;
}

bool GestionForm::ActOnMissingQuotation(Arrival& arrival, bool& ended)
{
    // True sends the caller round its loop with a new `arrival`; false ends the loop. `ended`
    // reports that tab and buttons are already settled, or the window closed, so that the rest of
    // the start-up is skipped.
    const QString answer = AskNoEstimate(GestionDatabase, *base_, *Devis[2], Devis[0]->text(), this);
    if (answer == QLatin1String("OTHERDATABASE")) {
        // The present base is closed before another is chosen, and base_ stays null until OpenBase
        // succeeds again.
        base_->Close();
        base_.reset();
        arrival = ChooseAnotherBase();
        return true;
    }
    if (answer == QLatin1String("OPENANYWAY")) {
        // `ended` stays false on this way, so the caller goes on to OpenFromEstimateOnly.
        arrival = Arrival::EstimateOnly;
        return false;
    }
    ended = true;
    if (answer == QLatin1String("APPENDQUOTE")) {
        AppendToBase();
    } else if (answer == QLatin1String("REPLACEQUOTE")) {
        // The estimate's values stay shown with its state.
        ShowTabForArrival(arrival);
    } else {
        done(QDialog::Rejected);
    }
    return false;
}

void GestionForm::OpenFromEstimateOnly()
{
    startup::G().DialogReply.clear();
    // From here on Command1_Click stops after storing into the estimate, and the deferred date is
    // no longer written to a base.
    estimateRecordOnly_ = true;
    // Keeps EnableClientButtons from undoing the disabling below when StartUpTail runs.
    clientButtonsFrozen_ = true;
    for (QLineEdit* box : Client)
        box->setEnabled(false);
    for (QWidget* box : std::initializer_list<QWidget*>{
             Sex, Devis[0], Devis[1], Devis[2], Devis3, Currency1, MaskEdBox[0], MaskEdBox[1], MaskEdBox[2],
             MaskEdBox[3], ProjectKind, WhoManage, Command2, Command3, Command4, Command6, Command13})
        box->setEnabled(false);
    ShowTabForArrival(Arrival::Declared);
    // Stepping through the versions stays possible, since the estimate holds its own copies of
    // them.
    Command7->setEnabled(true);
    Command8->setEnabled(true);
    // LoadManagementRecordFromEstimate only set the number aside; otherwise it comes from the
    // base, which is not used here.
    if (CurrentGestionState > 0)
        Devis[2]->setText(storedQuotationNumber_);
    // The list is built from the copy of definitions and values inside the estimate; values that
    // cannot be read leave an empty list.
    const dao::Database estimate = estimate_.EstimateDatabase();
    BuildList(estimate, QStringLiteral("LocalColNames"), ReadLocalValues(estimate).value_or(UserValueArray{}));
}

void GestionForm::AppendToBase()
{
    // The estimate's record again, its missing quotation recorded anew under the same key.
    const QString chosenBase = GestionDatabase;
    // Loading also resets GestionDatabase to the base named in the estimate, so the chosen path is
    // saved before and restored after.
    LoadManagementRecordFromEstimate();
    GestionDatabase = chosenBase;
    LabelX->setText(chosenBase);
    // State 0 makes RecordQuotation write a new record instead of updating one that the base does
    // not have.
    CurrentGestionState = 0;
    if (Devis[2]->text().trimmed().isEmpty())
        ProposeNumber();
    Devis[2]->setEnabled(Devis[2]->text().trimmed().isEmpty() || numberEditable_);
    EnableTabsByState();
    for (const int i : {kRecord, kUpdate, kClose})
        Command1[std::size_t(i)]->setEnabled(true);
    // The key the estimate has carried so far; RecordQuotation gives it to the new record unless
    // that record replaces another quotation.
    openingVirtualNumber_ = GestionDevisNumber;
    // An editable box gets back the number stored in the estimate, in place of the proposal made
    // above.
    if (Devis[2]->isEnabled() && !storedQuotationNumber_.isEmpty())
        Devis[2]->setText(storedQuotationNumber_);
    EnableClientButtons();
}

void GestionForm::ShowTabForArrival(Arrival arrival)
{
    int tab = 0;
    RevisionShown = 0;
    // A recorded quotation opens on the result when closed and on the versions otherwise, or on
    // tab 0 when the base hides both. State 2, for example, gives tab 1 with RevisionShown 1.
    if (arrival != Arrival::FirstChoice && CurrentGestionState > 0) {
        const bool closed = CurrentGestionState >= ClosedState;
        tab = versionTabsHidden_ ? 0 : closed ? 2 : 1;
        RevisionShown = closed ? LastAvailableRevision : CurrentGestionState - 1;
        // The version in preparation follows the estimate, so its selling price is taken afresh
        // and not from the last record.
        if (arrival == Arrival::Declared && !closed)
            PrixVente->setText(PriceBoxText(estimate_.SellingPrice()));
    }
    ShowVersionLetter();
    {
        // With the signal blocked and SSTab1_Click called by hand, the handler runs exactly once,
        // even when the wanted tab is already current and Qt would emit nothing.
        const QSignalBlocker quiet(SSTab1);
        SSTab1->setCurrentIndex(tab);
    }
    SSTab1_Click();
    Command1[kClose]->setEnabled(true);
    Command1[kPrint]->setEnabled(true);
    if (arrival == Arrival::FirstChoice)
        Client[6]->setFocus();
}

void GestionForm::StartUpTail()
{
    if (CurrentGestionState > 0)
        LockPageZero();
    // A path of more than 35 characters shows only its last 32, so the file name at its end stays
    // readable in the title.
    setWindowTitle(GestionDatabase.size() > 35 ? Text(3027) + GestionDatabase.right(32)
                                               : Text(3026) + QLatin1Char(' ') + GestionDatabase);
    // A quotation not recorded yet gets a proposed number. The box stays open when the numbering
    // allows editing, and also when no number could be proposed, as the user could not record
    // otherwise.
    if (CurrentGestionState < 1) {
        if (Devis[2]->text().trimmed().isEmpty())
            ProposeNumber();
        Devis[2]->setEnabled(!estimateRecordOnly_ && (Devis[2]->text().trimmed().isEmpty() || numberEditable_));
    }
    // Without a base there are no clients to search, as when the estimate is opened alone.
    if (base_)
        LookUpDefaultClient();
    startup::G().DialogParam1.clear();
    EnableClientButtons();
    if (CurrentGestionState < 1 && !clientButtonsFrozen_) {
        Command4->setEnabled(true);
        Command6->setEnabled(true);
    }
}

void GestionForm::EnableClientButtons()
{
    if (clientButtonsFrozen_)
        return;
    for (QPushButton* button : {Command2, Command3, Command13})
        button->setEnabled(true);
}

bool GestionForm::ReadNumbering()
{
    // Looks in four places in turn: the numbering file that goes with the base, the estimate's own
    // numbering, the file of the same name in the user settings folder, and the defaults. The
    // answer is false only when a file exists and cannot be read, which is not papered over with
    // the defaults.
    numbering_.reset();
    QString file = NumberingFilePath(GestionDatabase);
    if (!QFileInfo::exists(file)) {
        numbering_ = estimate_.OwnNumbering();
        file = startup::G().UserSettingsFolder + QFileInfo(file).fileName();
        if (!numbering_ && !QFileInfo::exists(file))
            numbering_ = DefaultNumbering();
        if (numbering_)
            return true;
    }
    numbering_ = ReadNumberingFile(file);
    return numbering_.has_value();
}

void GestionForm::ProposeNumber()
{
    if (!numbering_ || !base_)
        return;
    // The proposal is remembered so that RecordQuotation can tell an untouched proposal from a
    // number the user typed. After an error it is empty, and so is the box.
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
    // The estimate's default client only fills a window without a client number; one stored or
    // typed is left alone.
    if (number.isEmpty() || !Client[6]->text().trimmed().isEmpty())
        return;
    std::optional<ClientRecord> client;
    dao::ErrorNumberOf([&] { client = LookUpClient(*base_, number); });
    if (client)
        ShowClient(*client, true);
}

ClientRecord GestionForm::WindowClient() const
{
    // Follows the order of ClientRecord: number, company, address, contact, telephone, fax,
    // e-mail. Street, postcode and town are joined into one address, civility and name into one
    // contact; ShowClient takes them apart again.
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
    // False is used when the stored details replace those typed under the same number, so the
    // number box need not change.
    if (withNumber)
        Client[6]->setText(client.number);
    Client[0]->setText(client.company);
    // An address without "|" holds no separate parts and goes whole into the street box.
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
    // Cleared before reading, because the early return below, for an estimate with no row or no
    // base named, must leave the state of a quotation never recorded.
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
        LastAvailableRevision = CurrentGestionState;
        // Not put into the box here: the number shown comes from the base, and this copy serves
        // when the base lacks the quotation or is not used.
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
    if (CurrentGestionState < 1)
        return;
    // For a closed quotation the state no longer names a version, so the highest version number
    // below that of the result row is taken; with versions 1 to 3 stored this gives 3, and with
    // none 1.
    if (CurrentGestionState >= ClosedState)
        dao::ErrorNumberOf([&] {
            dao::Recordset r = estimate_.EstimateDatabase().OpenRecordset(
                QStringLiteral("SELECT MAX([VS-VersionNumber]) FROM %1 WHERE [VS-VersionNumber] < ?")
                    .arg(kVersionTable),
                {ResultVersionNumber}, dao::dbOpenSnapshot);
            LastAvailableRevision = r.EOF_() || r(0).Value().isNull() ? 1 : r(0).Value().toInt();
        });
    ShowEstimateVersion(LastAvailableRevision);
    ShowEstimateResult();
}

void GestionForm::SaveManagementRecordToEstimate()
{
    const dao::Database db = estimate_.EstimateDatabase();
    const ClientRecord client = WindowClient();
    // Matches `fields` entry by entry, 21 in each; a field added to one list needs its value at
    // the same place in the other.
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
    // The company is cut to the size the estimate's table declares for that field, so with a size
    // of 50 the first 50 characters are written.
    const int width = db.TableDefs()[kQuotationTable].Fields()[QStringLiteral("QUO-Company")].Size();
    QVariantList written = values;
    written[1] = client.company.left(width);
    const bool quotationChanged = StoreRow(db, kQuotationTable, {}, {}, fields, written);
    // SaveVersionsToEstimate stands first so that it always runs: the other way round, a changed
    // quotation would end the || early and the versions would not be stored.
    if (SaveVersionsToEstimate(db) || quotationChanged)
        estimate_.MarkChanged();
    // A deferred date that could not be read or written ends the storing here, before the values
    // of the list.
    if (!SaveDelayedDateToBase() || !list_->Ready())
        return;
    // When working from the estimate alone, the definitions were read from this same database, so
    // there is nothing to copy back.
    const bool definitionsChanged = !estimateRecordOnly_ && StoreLocalColumnDefs(db, list_->Definitions());
    // StoreLocalValues comes first for the same reason as above: a change of definitions must not
    // make || skip the values.
    if (StoreLocalValues(db, list_->TypedValues()) || definitionsChanged)
        estimate_.MarkChanged();
}

bool GestionForm::SaveDelayedDateToBase()
{
    // A quotation not recorded yet takes its deferred date with the record.
    if (!delayedDateEdited_ || estimateRecordOnly_ || !base_ || CurrentGestionState < 1)
        return true;
    // An emptied date box is written as day 0, which clears a deferred date recorded earlier.
    QDateTime delayed = FromDaySerial(0);
    if (MaskEdBox[2]->displayText() != EmptyDateMask) {
        const std::optional<QDateTime> typed =
            ReadMaskedDateTime(MaskEdBox[2]->displayText(), MaskEdBox[0]->displayText());
        if (!typed) {
            ui::MsgBox(Text(4187) + QStringLiteral("\r\n\r\n") + Text(2328), ui::vbExclamation);
            return false;
        }
        delayed = *typed;
    }
    // Commit is the last step, so an error while writing never reaches it.
    const int error = dao::ErrorNumberOf([&] {
        ImmediateTransaction transaction(*base_);
        WriteDelayedDate(*base_, GestionDevisNumber, delayed);
        transaction.Commit();
    });
    if (error != 0) {
        ui::MsgBox(Text(3268) + QLatin1Char(' ') + GestionDatabase + Text(562), ui::vbExclamation);
        return false;
    }
    // Cleared only after the write succeeded; after a failure the next storing tries again.
    delayedDateEdited_ = false;
    return true;
}

bool GestionForm::SaveVersionsToEstimate(const dao::Database& db)
{
    // A quotation never recorded has no version nor result to keep.
    if (CurrentGestionState < 1)
        return false;
    const QString byNumber = QStringLiteral("[VS-VersionNumber] = ?");
    // The outcome is kept as the position of the chosen button: 0 for the first, or when none is
    // checked, 1 and 2 for the others.
    const int outcome = Option1[1]->isChecked() ? 1 : Option1[2]->isChecked() ? 2 : 0;
    bool changed =
        StoreRow(db, kVersionTable, byNumber, {ResultVersionNumber},
                 {"VS-VersionNumber", "VS-StdPrice", "VS-VersionDate", "VS-Currency", "VS-Result", "VS-Comments"},
                 {ResultVersionNumber, WinPrice->text().trimmed(), AttribDate->displayText().trimmed(),
                  Currency2->text(), outcome, LastComments->toPlainText()});
    // The version boxes belong to CurrentGestionState only while the last version is shown. After
    // stepping back they hold an older version, which must not be written over the one in
    // preparation.
    if (CurrentGestionState >= ClosedState || !LastVersionShown())
        return changed;
    QStringList fields{"VS-VersionNumber", "VS-StdPrice"};
    QVariantList values{CurrentGestionState, SafeText(PrixVente->text())};
    // Adds field and value in step: i = 0 gives VS-PriceVs1 and VS-TextVs1, i = 3 gives
    // VS-PriceVs4 and VS-TextVs4.
    for (int i = 0; i < 4; ++i) {
        fields << QStringLiteral("VS-PriceVs%1").arg(i + 1) << QStringLiteral("VS-TextVs%1").arg(i + 1);
        values << SafeText(Variante[std::size_t(i)]->text()) << SafeText(VarText[std::size_t(i)]->text());
    }
    fields << "VS-WhoQuoteString"
           << "VS-VersionDate"
           << "VS-VersionTime"
           << "VS-QualityNumber"
           << "VS-Currency"
           << "VS-Comments";
    values << SafeText(WhoQuote->currentText()) << DateEmission->displayText() << TimeEmission->displayText()
           << SafeText(Chrono->text()) << Currency0->text() << Comments->toPlainText();
    // StoreRow is called before `changed` is tested, so a changed result row cannot keep the
    // version from being written.
    changed = StoreRow(db, kVersionTable, byNumber, {CurrentGestionState}, fields, values) || changed;
    return changed;
}

void GestionForm::StoreIntoEstimate()
{
    // A failure is reported but not passed on: the callers continue, so a window can still close
    // and the base can still be written.
    if (dao::ErrorNumberOf([&] { SaveManagementRecordToEstimate(); }) != 0)
        ui::MsgBox(Text(9920), ui::vbExclamation);
}

void GestionForm::SaveAndReleaseManagement()
{
    if (released_)
        return;
    // Set before any work, because storing can show message boxes, whose event loop may bring
    // another request to close.
    released_ = true;
    for (QPushButton* button : Command1)
        if (button)
            button->setEnabled(false);
    // A start-up that closed the window shows nothing the user could have changed.
    if (loaded_ && shown_)
        StoreIntoEstimate();
    // Closed after storing, which may still write the deferred date to this base.
    if (base_)
        base_->Close();
}

void GestionForm::done(int result)
{
    // accept, reject and the close box all end in this virtual function, so none of them skips the
    // storing. Stopping the timer keeps the start-up from running on a window already closed.
    Timer1.stop();
    SaveAndReleaseManagement();
    QDialog::done(result);
}

QWidget* GestionForm::NumberOrComments() const
{
    // A disabled box cannot take the focus, so the comments take it when the number is locked.
    return Devis[2]->isEnabled() ? static_cast<QWidget*>(Devis[2]) : Devis3;
}

void GestionForm::CommonEnding(QWidget* focus)
{
    // On the versions tab only the version in preparation is recorded.
    Command1[kRecord]->setEnabled(SSTab1->currentIndex() != 1 ||
                                  (LastVersionShown() && CurrentGestionState < ClosedState));
    // Command1_Click switches record, print and close off before branching, so each way back to
    // the user has to come through here.
    Command1[kUpdate]->setEnabled(true);
    Command1[kPrint]->setEnabled(true);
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
    if (index == kPrint)
        return PrintRecord();
    if (index != kRecord && index != kUpdate)
        return;
    if (estimate_.NotToBeRecorded()) {
        ui::MsgBox(Text(estimate_.IsSituation() ? 8245 : 8247) + QStringLiteral("\r\n\r\n") + Text(8242),
                   ui::vbExclamation, Text(8246));
        return;
    }
    // Only recording insists on company and title at this point; an update that reaches
    // RecordQuotation is checked there.
    if (index == kRecord && Client[0]->text().trimmed().isEmpty()) {
        ui::MsgBox(Text(4218), ui::vbExclamation);
        return;
    }
    if (index == kRecord && Devis[0]->text().trimmed().isEmpty()) {
        ui::MsgBox(Text(3734), ui::vbExclamation);
        return;
    }
    // The estimate is stored before the base is touched, so what the user typed is kept even when
    // the recording below is refused or fails.
    StoreIntoEstimate();
    if (estimateRecordOnly_) {
        ui::MsgBox(Text(3888), ui::vbExclamation);
        return;
    }
    RecordUserValues();
    // The user's values have been dealt with by now; beyond that a closed quotation takes no more
    // recording.
    if (CurrentGestionState >= ClosedState) {
        ui::MsgBox(Text(4263), ui::vbExclamation);
        return;
    }
    for (QPushButton* button : {Command1[kRecord], Command1[kPrint], Command1[kClose], Command7, Command8})
        button->setEnabled(false);
    const int tab = SSTab1->currentIndex();
    // State 0 leads to RecordQuotation from whatever tab is shown, and so does an update of an
    // unlocked quotation page. Otherwise the tab decides: 1 records the version, 2 the result, and
    // the quotation page or the list only records the estimate again.
    if (CurrentGestionState == 0 || (!quotationPageLocked_ && tab == 0 && index == kUpdate))
        RecordQuotation(index);
    else if (tab == 1)
        RecordVersion();
    else if (tab == 2)
        RecordResult();
    else
        ReRecord(index);
}

void GestionForm::ReRecord(int index)
{
    estimate_.RecordToManagement();
    if (index == kUpdate)
        ui::MsgBox(Text(7700), ui::vbInformation);
    CommonEnding(nullptr);
}

void GestionForm::ReportWriteFailure(int error)
{
    if (error == 3218)
        ReportBaseBusy();
    else
        ui::MsgBox(Text(3268) + QLatin1Char(' ') + GestionDatabase + Text(568), ui::vbCritical);
}

bool GestionForm::ConfirmChangeOfRecordedQuotation()
{
    // An open page with nothing recorded yet changes no existing quotation, so no question is
    // asked; in the other cases No is the default.
    if (!quotationPageLocked_ && CurrentGestionState == 0)
        return true;
    return ui::MsgBox(Text(1128) + QStringLiteral("\r\n\r\n") + Text(6060),
                      ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion) == ui::vbYes;
}

bool GestionForm::CheckClient(const dao::Database& base, bool& writeClient)
{
    ClientRecord typed = WindowClient();
    // Tells the caller to write the client's row. It becomes false when the base already holds
    // these details or the user prefers the stored ones; a false return value instead stops the
    // recording altogether.
    writeClient = true;
    if (std::optional<ClientRecord> known = LookUpClient(base, typed.number)) {
        // Differences of case, and blanks around the typed text, do not count as a change.
        const auto same = [](const QString& a, const QString& b) { return a.trimmed().toUpper() == b.toUpper(); };
        const QString storedContact = known->contact.trimmed();
        // The contact is tried twice, with the civility and as the bare name, so a contact stored
        // without a civility still matches the one shown.
        const bool identical =
            same(typed.company, known->company) && same(typed.address, known->address) &&
            (same(typed.contact, storedContact) || same(SafeText(Client[2]->text()), storedContact)) &&
            same(typed.telephone, known->telephone) && same(typed.fax, known->fax) && same(typed.email, known->email);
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
        // Cancelled: the window becomes usable again with the focus on the client number, the box
        // to change when another client was meant.
        CommonEnding(Client[6]);
        return false;
    }
    // The number is new, so the same company, address and contact may exist under another one. On
    // Yes that client replaces the one in the window, number included, and on No the recording
    // stops.
    for (const ClientRecord& other : AllClients(base)) {
        // Read again on each turn, because ShowClient below may have changed the boxes since the
        // last one.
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
    // Gathers what will be written. A deferred date left blank keeps the default of
    // QuotationFields, while the due date is compulsory.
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
    // Needs a recorded quotation on an open page; with state 0 even the update button writes a new
    // record.
    const bool updating = index == kUpdate && CurrentGestionState > 0 && !quotationPageLocked_;

    const dao::Database& base = *base_;
    double recorded = 0;
    bool stopped = false;
    const int error = dao::ErrorNumberOf([&] {
        // Client, number, quotation and user values are handled in one transaction, so the number
        // is looked up and used within the same unit of work.
        ImmediateTransaction transaction(base);
        bool writeClient = false;
        if (!CheckClient(base, writeClient)) {
            // Marks the ways out on which the user has already been told and the buttons restored,
            // so that nothing more is reported after the block. They return before Commit.
            stopped = true;
            return;
        }
        if (writeClient)
            WriteClient(base, WindowClient());
        QString number = Devis[2]->text().trimmed();
        // Holds the key of the quotation that already bears this number, or nothing when the
        // number is free.
        std::optional<double> taken = FindQuotationNumber(base, number);
        double replaced = 0;
        if (updating) {
            // An update keeps its key, so the number is not checked for duplicates; what matters
            // is that the quotation has not disappeared from the base since it was shown.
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
            // The user accepted the duplicate: the new record will take over the key of the
            // quotation found.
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
            // The key is, in this order, that of the quotation being replaced, the one the
            // estimate carried before its quotation went missing, or a new one made from the
            // present moment.
            const double kept = replaced != 0 ? replaced : openingVirtualNumber_;
            recorded = kept != 0 ? kept : NewVirtualNumber(QDateTime::currentDateTime());
            // Two workstations recording in the same instant keep two keys.
            while (kept == 0 && QuotationExists(base, recorded))
                recorded = startup::RoundToDecimals(recorded + 0.000001, 6);
            WriteNewQuotation(base, recorded, fields);
        }
        // The values typed in the list go with the quotation.
        if (SSTab1->isTabVisible(3) && list_->Ready())
            WriteQuotationUserValues(base, recorded, list_->RecordedValues());
        // Reached only when each step above succeeded; an error or a stop leaves the block
        // earlier.
        transaction.Commit();
    });
    if (stopped)
        return;
    if (error != 0) {
        ReportWriteFailure(error);
        return CommonEnding(nullptr);
    }
    // The window's own state changes only now, so a failed recording leaves key, state and locks
    // as they were and can be tried again.
    GestionDevisNumber = recorded;
    if (!updating) {
        // A new quotation starts with version 1 in preparation, which is revision 0 in the count
        // from 0.
        CurrentGestionState = 1;
        LastAvailableRevision = 1;
        RevisionShown = 0;
        EnableTabsByState();
    }
    LockPageZero();
    Label5->setText(NameOfVersion(RevisionShown).letters);
    DateEmission->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    TimeEmission->setText(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    // Stored a second time, because the first storing in Command1_Click still had the old key and
    // state; the estimate needs the new ones to find its quotation again.
    StoreIntoEstimate();
    done(QDialog::Accepted);
    // The quotation takes the estimate's figures once the window has let go of the base.
    estimate_.RecordToManagement();
    if (index == kUpdate)
        ui::MsgBox(Text(7700), ui::vbInformation);
}

void OpenQuotationManagement(ManagedEstimate& estimate, QWidget* parent)
{
    // DialogReply is shared by many dialogs, so it is emptied before the window opens and again
    // after it closes, and no answer leaks into or out of this one.
    startup::G().DialogReply.clear();
    GestionForm form(estimate, parent);
    database::RunModal(form);
    startup::G().DialogReply.clear();
}

} // namespace management

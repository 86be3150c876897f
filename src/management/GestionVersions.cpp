// The management window's versions (tab 1) and result (tab 2): recording them into the base,
// stepping through the versions, the result options and the buttons of each tab.
#include "management/GestionForm.h"

#include "management/ManagedEstimate.h"
#include "management/ManagementBase.h"
#include "management/QuotationData.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace management {

using startup::Text;

namespace {

// Indexes into Command1: the first button records, the second updates. SSTab1_Click shows one of
// them at a time.
constexpr int kRecordButton = 0;
constexpr int kUpdateButton = 1;

QString TodayText()
{
    // In Qt's pattern MM is the month; mm would give minutes.
    return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
}

QString NowText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm"));
}

// A memo box editable or locked with grey text.
void LockText(QPlainTextEdit* box, bool locked)
{
    // Read-only instead of disabled, so that a locked memo can still be scrolled and its text
    // selected.
    box->setReadOnly(locked);
    QPalette palette = box->palette();
    // The grey or normal colour is taken from the palette's WindowText role and set as the Text
    // colour for all widget states, because a read-only box keeps its active colours.
    palette.setColor(QPalette::Text, box->palette().color(locked ? QPalette::Disabled : QPalette::Active,
                                                          QPalette::WindowText));
    box->setPalette(palette);
}

// A chrono box's number: digits only are typed; anything else counts 0.
qint32 ChronoNumber(const QString& text)
{
    bool ok = false;
    // The leading zero turns an empty box into "0" and leaves "12" as "012", read in base ten as
    // 12. A sign gives "0-3", which fails and counts 0, as does a number too large for 32 bits.
    const qint32 number = (QLatin1Char('0') + text.trimmed()).toInt(&ok);
    return ok ? number : 0;
}

} // namespace

void GestionForm::ShowVersionLetter()
{
    Label5->setText(NameOfVersion(RevisionShown).letters);
    // A named variable is needed because EnableVersionFields takes its flag by reference and may
    // clear it. Only the last version is open to editing; earlier ones are shown locked.
    bool last = LastVersionShown();
    EnableVersionFields(last);
}

// Enables or locks the whole version page, including the record button. On a closed quotation it
// locks whatever the caller asked, and the caller's flag is set to false too.
void GestionForm::EnableVersionFields(bool& enabled)
{
    if (CurrentGestionState >= ClosedState)
        enabled = false;
    for (QWidget* field : std::initializer_list<QWidget*>{PrixVente, Currency0, WhoQuote, Command5, DateEmission,
                                                          TimeEmission, Chrono})
        field->setEnabled(enabled);
    for (std::size_t i = 0; i < 4; ++i) {
        Variante[i]->setEnabled(enabled);
        VarText[i]->setEnabled(enabled);
    }
    // The captions are found by object name; one that is not in the window is skipped.
    for (const char* name : {"Lab0", "Lab1", "Lab2", "Lab3", "Lab4", "Lab5", "Lab8", "Lab9", "Lab10"})
        if (auto* label = findChild<QLabel*>(QLatin1String(name)))
            label->setEnabled(enabled);
    LockText(Comments, !enabled);
    Command1[kRecordButton]->setEnabled(enabled);
}

// Fills the version page from the estimate's own table. `number` counts from 1, while
// RevisionShown counts from 0. When the row is missing or the read fails, the fields keep what
// they held, which is why ShowVersion fills in defaults first.
void GestionForm::ShowEstimateVersion(int number)
{
    dao::ErrorNumberOf([&] {
        dao::Recordset r = estimate_.EstimateDatabase().OpenRecordset(
            QStringLiteral("SELECT * FROM ManagementVersionTable WHERE [VS-VersionNumber] = ?"), {number},
            dao::dbOpenSnapshot);
        if (r.EOF_())
            return;
        const auto text = [&r](const QString& name) { return r(name).Value().toString(); };
        PrixVente->setText(text(QStringLiteral("VS-StdPrice")));
        for (int i = 0; i < 4; ++i) {
            Variante[std::size_t(i)]->setText(text(QStringLiteral("VS-PriceVs%1").arg(i + 1)));
            VarText[std::size_t(i)]->setText(text(QStringLiteral("VS-TextVs%1").arg(i + 1)));
        }
        const QString whoQuotes = text(QStringLiteral("VS-WhoQuoteString"));
        // A name the list does not know is added so that the estimate's version can still show it.
        if (!whoQuotes.isEmpty() && WhoQuote->findText(whoQuotes) < 0)
            WhoQuote->addItem(whoQuotes);
        WhoQuote->setCurrentIndex(WhoQuote->findText(whoQuotes));
        DateEmission->setText(text(QStringLiteral("VS-VersionDate")));
        TimeEmission->setText(text(QStringLiteral("VS-VersionTime")));
        Chrono->setText(text(QStringLiteral("VS-QualityNumber")));
        Currency0->setText(text(QStringLiteral("VS-Currency")));
        Comments->setPlainText(text(QStringLiteral("VS-Comments")));
    });
}

// Fills the page in three layers, each overriding the one before: blanks with the present date and
// time, then the estimate's version, then the version stored in the base. Currency0 is not
// blanked, so it keeps its text when neither source has the version.
void GestionForm::ShowVersion(int number)
{
    PrixVente->clear();
    for (std::size_t i = 0; i < 4; ++i) {
        Variante[i]->clear();
        VarText[i]->clear();
    }
    WhoQuote->setCurrentIndex(-1);
    DateEmission->setText(TodayText());
    TimeEmission->setText(NowText());
    Chrono->clear();
    Comments->clear();
    ShowEstimateVersion(number);
    if (estimateRecordOnly_ || !base_)
        return;
    std::optional<StoredVersion> stored;
    // The base is read by RevisionShown, not by `number`. Callers therefore set RevisionShown
    // first and pass RevisionShown + 1; with RevisionShown at 2, both sources give version 3.
    dao::ErrorNumberOf([&] { stored = ReadVersion(*base_, GestionDevisNumber, RevisionShown + 1); });
    if (!stored)
        return;
    PrixVente->setText(PriceBoxText(stored->stdPrice));
    for (std::size_t i = 0; i < 4; ++i) {
        Variante[i]->setText(PriceBoxText(stored->variantPrices[i]));
        VarText[i]->setText(stored->variantTexts[i]);
    }
    Currency0->setText(stored->currency);
    // Here an unknown name is not added to the list, and the choice made from the estimate stays.
    if (stored->whoQuotes && WhoQuote->findText(*stored->whoQuotes) >= 0)
        WhoQuote->setCurrentIndex(WhoQuote->findText(*stored->whoQuotes));
    DateEmission->setText(DateBoxText(stored->versionDate));
    TimeEmission->setText(TimeBoxText(stored->versionDate));
    Chrono->setText(QString::number(stored->qualityNumber));
    Comments->setPlainText(stored->comments);
}

void GestionForm::ShowResult(int result, const QString& price, const QString& date, const QString& currency,
                             const QString& comments)
{
    Currency2->setText(currency);
    AttribDate->setText(EmptyDateMask);
    WinPrice->clear();
    // Clamping keeps a stored value outside 0 to 2 from indexing past the three buttons: 7 selects
    // option 2.
    Option1[std::size_t(std::clamp(result, 0, 2))]->setChecked(true);
    // Price and date belong to a won quotation only; for the other results they stay blank.
    if (result == 1) {
        WinPrice->setText(price);
        AttribDate->setText(date);
    }
    LastComments->setPlainText(comments);
}

void GestionForm::ShowEstimateResult()
{
    dao::ErrorNumberOf([&] {
        // The result is a row of the same table as the versions, kept under the reserved number
        // ResultVersionNumber. Its price and date columns then hold the amount and the award date.
        dao::Recordset r = estimate_.EstimateDatabase().OpenRecordset(
            QStringLiteral("SELECT * FROM ManagementVersionTable WHERE [VS-VersionNumber] = ?"),
            {ResultVersionNumber}, dao::dbOpenSnapshot);
        if (r.EOF_())
            return;
        const auto text = [&r](const char* name) { return r(QLatin1String(name)).Value().toString(); };
        ShowResult(r(QStringLiteral("VS-Result")).Value().toInt(), text("VS-StdPrice"), text("VS-VersionDate"),
                   text("VS-Currency"), text("VS-Comments"));
    });
}

// Needs an open base, as base_ is dereferenced here without a test. A failed read or a missing
// result row leaves the page as it is.
void GestionForm::ShowBaseResult()
{
    std::optional<StoredVersion> stored;
    dao::ErrorNumberOf([&] { stored = ReadVersion(*base_, GestionDevisNumber, ResultVersionNumber); });
    if (stored)
        ShowResult(stored->result, PriceBoxText(stored->stdPrice), DateBoxText(stored->versionDate), stored->currency,
                   stored->comments);
}

void GestionForm::LockResultPage()
{
    // A result can be given only after a version is recorded and before closing: state 1 is a
    // quotation without versions, and recording version 1 brings it to 2.
    const bool open = CurrentGestionState > 1 && CurrentGestionState < ClosedState;
    LastComments->setEnabled(true);
    LockText(LastComments, !open);
    for (QRadioButton* option : Option1)
        option->setEnabled(open);
    // With option 0, no result yet, there is no amount or date to enter.
    const bool priced = open && !Option1[0]->isChecked();
    for (QWidget* field : std::initializer_list<QWidget*>{Currency2, WinPrice, AttribDate, Label4})
        field->setEnabled(priced);
}

// Gives 0 without a base, for a quotation kept in the estimate only, and when the read fails.
double GestionForm::GetLastVersionPrice() const
{
    double price = 0;
    if (base_ && !estimateRecordOnly_)
        dao::ErrorNumberOf([&] { price = LastVersionPrice(*base_, GestionDevisNumber); });
    return price;
}

void GestionForm::Command7_Click()
{
    // The fields on screen are about to be overwritten, so what was typed is stored into the
    // estimate before the step.
    StoreIntoEstimate();
    if (RevisionShown > 0) {
        // RevisionShown moves first, because the letter, the locking and the base read in
        // ShowVersion all depend on it.
        --RevisionShown;
        ShowVersionLetter();
        Command8->setEnabled(true);
        ShowVersion(RevisionShown + 1);
        return;
    }
    // Already at the first revision: the button goes grey and the revision shown stays.
    Command7->setEnabled(false);
    ui::Beep();
}

void GestionForm::Command8_Click()
{
    // RevisionShown counts from 0, so with LastAvailableRevision at 3 a step is possible from 0
    // and 1, and 2 is the last.
    if (RevisionShown < LastAvailableRevision - 1) {
        StoreIntoEstimate();
        if (RevisionShown <= MaxRecordedVersions) {
            ++RevisionShown;
            ShowVersionLetter();
            Command7->setEnabled(true);
            ShowVersion(RevisionShown + 1);
        } else {
            Command8->setEnabled(false);
            ui::Beep();
        }
        return;
    }
    ui::Beep();
    Command8->setEnabled(false);
    ui::MsgBox(Text(1178) + QLatin1Char(' ') + Label5->text(), ui::vbExclamation);
}

// Opens or closes the price fields after a change of option. Unlike LockResultPage it also fills
// them: the date becomes today's at each choice of option 1 or 2, while a price already typed is
// kept.
void GestionForm::Option1_Click()
{
    const bool priced = (Option1[1]->isChecked() || Option1[2]->isChecked()) && CurrentGestionState < ClosedState;
    for (QWidget* field : std::initializer_list<QWidget*>{Currency2, WinPrice, AttribDate, Label4})
        field->setEnabled(priced);
    if (!priced) {
        AttribDate->setText(EmptyDateMask);
        WinPrice->clear();
        return;
    }
    AttribDate->setText(TodayText());
    // An empty price box is filled with the price of the last version in the base, or with 0 when
    // there is none to read.
    if (WinPrice->text().trimmed().isEmpty())
        WinPrice->setText(PriceText(GetLastVersionPrice()));
}

void GestionForm::SSTab1_Click()
{
    const int tab = SSTab1->currentIndex();
    const int state = CurrentGestionState;
    // The two Command1 buttons share one place in use: recording applies to the version and result
    // tabs, and to tab 0 only while the quotation is not yet recorded. Elsewhere the update button
    // shows.
    const bool recordShown = tab == 1 || tab == 2 || (state == 0 && tab == 0);
    Command1[kRecordButton]->setVisible(recordShown);
    Command1[kUpdateButton]->setVisible(!recordShown);
    // The last test ties tab 0 to the unrecorded state: state 0 on tab 0 enables the button, state
    // 0 on tab 1 does not, and state 3 on tab 1 does.
    Command1[kRecordButton]->setEnabled(recordShown && state < ClosedState && (state == 0) == (tab == 0));
    Command1[kUpdateButton]->setEnabled(!recordShown && (state > 0 || tab != 3));
    Command7->setEnabled(tab == 1 && state > 0);
    Command8->setEnabled(tab == 1 && state > 0);
    // A closed quotation opens on its last revision. Once lastVersionShowCount_ reaches 2 this
    // stops, so that later tab changes leave the revision the user has stepped to.
    if (state >= ClosedState && LastAvailableRevision > 0 && lastVersionShowCount_ < 2) {
        RevisionShown = LastAvailableRevision - 1;
        ShowVersion(LastAvailableRevision);
        lastVersionShowCount_ = std::min(lastVersionShowCount_ + 1, 10);
    }
    if (tab == 3)
        WriteStandardFieldsToListSheet();
    // Has to follow the button settings above: on tab 1 its EnableVersionFields has the last word
    // on the record button, which must stay off for an earlier version.
    if (tab == 1)
        ShowVersionLetter();
    if (tab == 3)
        F1Book1->setFocus();
    // An empty currency is taken over from the quotation to the version, and then from the version
    // to the result, so the order of the two tests matters.
    if (Currency0->text().trimmed().isEmpty())
        Currency0->setText(Currency1->text());
    if (Currency2->text().trimmed().isEmpty())
        Currency2->setText(Currency0->text());
}

// Records the last version into the base and opens the next one. All checks come before the write,
// and the window's state and counters change only after WriteIntoBase has succeeded, so that a
// refusal or failure leaves the window as it was.
void GestionForm::RecordVersion()
{
    if (estimate_.SellingPricesWrong()) {
        ui::MsgBox(Text(7829), ui::vbInformation, Text(1314));
        return CommonEnding(PrixVente);
    }
    if (PrixVente->text().trimmed().isEmpty()) {
        ui::MsgBox(Text(4251), ui::vbExclamation);
        return CommonEnding(PrixVente);
    }
    if (CurrentGestionState > MaxRecordedVersions) {
        ui::MsgBox(Text(6839), ui::vbExclamation);
        return CommonEnding(nullptr);
    }
    if (DateEmission->displayText() == EmptyDateMask) {
        ui::MsgBox(Text(3844), ui::vbExclamation);
        return CommonEnding(DateEmission);
    }
    const std::optional<QDateTime> issued =
        ReadMaskedDateTime(DateEmission->displayText(), TimeEmission->displayText());
    if (!issued) {
        ui::MsgBox(Text(4186), ui::vbExclamation);
        return CommonEnding(nullptr);
    }
    VersionFields fields;
    std::optional<double> price = ReadPriceText(PrixVente->text());
    // The first unreadable variant price clears `price`, which ends the loop and refuses the whole
    // version with a single message.
    for (std::size_t i = 0; i < 4 && price; ++i) {
        const std::optional<double> variant = ReadPriceText(Variante[i]->text());
        if (!variant)
            price.reset();
        fields.variantPrices[i] = variant.value_or(0);
        fields.variantTexts[i] = SafeText(VarText[i]->text());
    }
    if (!price) {
        ui::MsgBox(Text(9883), ui::vbExclamation);
        return CommonEnding(PrixVente);
    }
    // Asked only once the entries are known to be readable, and before anything is written.
    if (!ConfirmChangeOfRecordedQuotation())
        return CommonEnding(nullptr);
    fields.stdPrice = *price;
    fields.currency = Currency0->text();
    fields.whoQuotes = WhoQuote->currentText();
    fields.versionDate = *issued;
    fields.qualityNumber = ChronoNumber(Chrono->text());
    fields.comments = Comments->toPlainText();
    // LastAvailableRevision is the number of the version being written. WriteVersion then stores a
    // state one higher: recording version 2 leaves the quotation at state 3.
    if (!WriteIntoBase([&] { WriteVersion(*base_, GestionDevisNumber, LastAvailableRevision, fields); }))
        return CommonEnding(nullptr);

    LockPageZero();
    // These counters move together with RevisionShown below. From state 1, one revision and
    // RevisionShown 0, they become state 2, two revisions and RevisionShown 1, which is the new
    // version being prepared.
    ++CurrentGestionState;
    ++LastAvailableRevision;
    LockResultPage();
    EnableTabsByState();
    SSTab1->setCurrentIndex(versionTabsHidden_ ? 0 : 1);
    DateEmission->setText(TodayText());
    TimeEmission->setText(NowText());
    ++RevisionShown;
    PrixVente->clear();
    // Proposes the next chrono number, so 7 recorded gives 8.
    Chrono->setText(QString::number(fields.qualityNumber + 1));
    ShowVersionLetter();
    // The state now equals the number of the next version, so it serves as the key here. Figures
    // the estimate already holds for that version replace the defaults just set.
    ShowEstimateVersion(CurrentGestionState);
    StoreIntoEstimate();
    if (SSTab1->currentIndex() == 1) {
        Command7->setEnabled(true);
        Command8->setEnabled(true);
    }
    // Stores the new version once more and steps back, so that the window ends on the version just
    // recorded.
    Command7_Click();
    ReRecord(kRecordButton);
}

// Records the outcome and closes the quotation. Option 0 is refused, and a price and an award date
// are demanded only for option 1; for option 2 the date stays invalid and WriteResult stores day
// serial 0.
void GestionForm::RecordResult()
{
    if (estimate_.SellingPricesWrong()) {
        ui::MsgBox(Text(7829), ui::vbInformation, Text(1314));
        return CommonEnding(Option1[0]);
    }
    if (!Option1[1]->isChecked() && !Option1[2]->isChecked()) {
        ui::MsgBox(Text(4088), ui::vbExclamation);
        return CommonEnding(Option1[0]);
    }
    ResultFields fields;
    fields.result = Option1[1]->isChecked() ? 1 : 2;
    if (fields.result == 1) {
        if (WinPrice->text().trimmed().isEmpty()) {
            ui::MsgBox(Text(4251), ui::vbExclamation);
            return CommonEnding(WinPrice);
        }
        if (AttribDate->displayText() == EmptyDateMask) {
            ui::MsgBox(Text(3839), ui::vbExclamation);
            return CommonEnding(AttribDate);
        }
        const std::optional<QDateTime> awarded = ReadMaskedDateTime(AttribDate->displayText(), EmptyTimeMask);
        if (!awarded) {
            ui::MsgBox(Text(4185), ui::vbExclamation);
            return CommonEnding(nullptr);
        }
        fields.awardDate = *awarded;
    }
    // Read for both outcomes, so an unreadable amount stops a result of 2 as well.
    const std::optional<double> amount = ReadPriceText(WinPrice->text());
    if (!amount) {
        ui::MsgBox(Text(9883), ui::vbExclamation);
        return CommonEnding(WinPrice);
    }
    if (!ConfirmChangeOfRecordedQuotation())
        return CommonEnding(nullptr);
    fields.amount = *amount;
    fields.currency = Currency2->text();
    fields.comments = LastComments->toPlainText();
    if (!WriteIntoBase([&] { WriteResult(*base_, GestionDevisNumber, fields); }))
        return CommonEnding(nullptr);

    // Set before the calls below, because LockResultPage decides from this state whether the page
    // is open.
    CurrentGestionState = ClosedState;
    SSTab1->setCurrentIndex(versionTabsHidden_ ? 0 : 2);
    EnableTabsByState();
    LockResultPage();
    // LockResultPage does not touch the record button or the tab 0 dates, so they are locked here.
    for (QWidget* field : std::initializer_list<QWidget*>{MaskEdBox[2], MaskEdBox[0], Command1[kRecordButton]})
        field->setEnabled(false);
    StoreIntoEstimate();
    ReRecord(kRecordButton);
}

// Runs `write` in one transaction, provided the quotation still exists and is not closed, and
// returns true only when it was committed. The caller must have base_ open.
bool GestionForm::WriteIntoBase(const std::function<void()>& write)
{
    std::optional<int> stored;
    const int error = dao::ErrorNumberOf([&] {
        // The write lock is taken before the state is read, so no other workstation can close or
        // withdraw the quotation between the check and the write. Leaving early without Commit
        // rolls back.
        ImmediateTransaction transaction(*base_);
        stored = StoredState(*base_, GestionDevisNumber);
        if (!stored || *stored >= ClosedState)
            return;
        write();
        transaction.Commit();
    });
    // Tested before `stored`, which may already hold an open state when the write itself failed.
    if (error != 0) {
        ReportWriteFailure(error);
        return false;
    }
    // Withdrawn or closed from another workstation meanwhile: nothing is written.
    if (!stored)
        ui::MsgBox(Text(3888), ui::vbExclamation);
    else if (*stored >= ClosedState)
        ui::MsgBox(Text(4263), ui::vbExclamation);
    return stored && *stored < ClosedState;
}

} // namespace management

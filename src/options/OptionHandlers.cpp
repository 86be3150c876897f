// The options dialog's control handlers: dependencies between boxes, the
// rounding samples, passwords, locks, folders, colours and the environment page.
#include "options/OptionForm.h"

#include "database/DirectoryFiles.h"
#include "database/GetDataF.h"
#include "database/Globals.h"
#include "estimate/tasks/TreeLook.h"
#include "estimatefile/DefaultFile.h"
#include "options/EnvironRights.h"
#include "options/LockColumns.h"
#include "options/OptionsWindow.h"
#include "platform/sheet/CellFormat.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/PasswordHash.h"
#include "startup/RegistryServices.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace options {

using startup::G;
using startup::Text;

namespace {

// Builds the name of one control in an array, for example "QteBord" and 3 give "QteBord(3)". This
// is the same form as literals such as "Option4(1)" below, so the two must stay in step.
QString ArrayMember(const QString& array, int index)
{
    return array + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

// An empty stored password matches an empty field; otherwise the salted hash decides.
bool PasswordFieldMatches(const QLineEdit* field, const QString& stored)
{
    // Both sides are trimmed here, so a field holding only spaces also matches a blank stored
    // password.
    if (stored.trimmed().isEmpty())
        return field->text().trimmed().isEmpty();
    return startup::PasswordMatches(field->text(), stored);
}

// The four passwords: fields, texts and where each is kept.
struct PasswordRow {
    // `button` is the Command4 index that selects the row. The other four are indexes into
    // Password, and `focus` names the field that gets the cursor back when the new password and
    // its confirmation differ.
    int button, current, fresh, confirm, focus;
    // These are message numbers for Text(): the message and title shown when a password was set,
    // and the message shown when it was cleared.
    int setText, setTitle, clearedText;
};
// Button 0, for instance, checks the current password in Password[4], takes the new one from
// Password[0] and its confirmation from Password[1]. Button 9 is the application password and the
// other rows belong to the estimate. Buttons 2, 6 and 8 have no row because they switch locks
// instead.
constexpr PasswordRow PasswordRows[4] = {
    {0, 4, 0, 1, 0, 4212, 4822, 4213},
    {1, 5, 3, 2, 2, 4210, 4822, 4211},
    {7, 6, 9, 8, 9, 1692, 4822, 1685},
    {9, 11, 12, 13, 12, 2170, 4822, 1969},
};

// True when a file can be created, written, closed and deleted in `folder`.
bool FolderTakesAFile(const QString& folder)
{
    // NewOnly makes the open fail when a file of that name already exists, so the probe cannot
    // truncate or delete a file it did not create.
    QFile probe(QDir(folder).filePath(QStringLiteral("trywrite.tr")));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // The flush pushes the buffered bytes out now, so a failure to write them counts in the result
    // instead of passing unnoticed at close.
    const bool written = probe.write("trywrite\n") > 0 && probe.flush();
    probe.close();
    // remove() stands first so that it runs even when the write failed; with the operands swapped,
    // a failed write would leave the probe file behind.
    return probe.remove() && written;
}

} // namespace

// Wires the controls to their handlers. The check boxes use `toggled`, which also fires when code
// changes a box, so handlers meant for the user's own changes test OptionsLoaded first. The
// dependency rules without that test also run while stored values are being put into the dialog.
void OptionForm::ConnectHandlers()
{
    connect(Command1, &QPushButton::clicked, this, &OptionForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    for (int i : {0, 1, 2, 6, 7, 8, 9})
        connect(Command4[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command4_Click(i); });
    for (int i = 0; i < int(Command5.size()); ++i)
        connect(Command5[std::size_t(i)], &QPushButton::clicked, this, [this, i] { Command5_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(ColorButton[std::size_t(i)], &QPushButton::clicked, this, [this, i] { ColorButton_Click(i); });
    connect(Command6, &QPushButton::clicked, this, &OptionForm::Command6_Click);
    connect(Command3, &QPushButton::clicked, this, &OptionForm::Command3_Click);
    connect(Command9, &QPushButton::clicked, this, &OptionForm::Command9_Click);
    connect(Command7, &QPushButton::clicked, this, &OptionForm::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &OptionForm::Command8_Click);
    // Renaming is offered only while the typed text differs from the name of the focused sheet.
    // Envir_GotFocus and Command3_Click keep FocusedSheetName in step with this test.
    connect(Text1, &QLineEdit::textChanged, this,
            [this](const QString& text) { Command3->setEnabled(text != FocusedSheetName); });
    auto onToggle = [this](const char* name, auto handler) {
        connect(Button(QLatin1String(name)), &QAbstractButton::toggled, this, handler);
    };
    onToggle("SSCheck3", [this](bool on) {
        Text3->setEnabled(on);
        Label1Vat->setEnabled(on);
    });
    // RefreshHat and RefreshOptions exclude each other, but both may be off. Clearing the other
    // box raises its own handler with `on` false, which does nothing, so the pair cannot loop.
    onToggle("RefreshHat", [this](bool on) {
        if (on)
            Set(QStringLiteral("RefreshOptions"), false);
    });
    onToggle("RefreshOptions", [this](bool on) {
        if (on)
            Set(QStringLiteral("RefreshHat"), false);
    });
    // SSCheck13 and SSCheck15 exclude each other in the same way, but only after loading, so
    // putting in stored values does not make one box clear the other.
    onToggle("SSCheck13", [this](bool on) {
        if (OptionsLoaded && on)
            Set(QStringLiteral("SSCheck15"), false);
    });
    onToggle("SSCheck15", [this](bool on) {
        if (OptionsLoaded && on)
            Set(QStringLiteral("SSCheck13"), false);
    });
    // While SSCheck16 is on, RefreshEnvironAlways is both cleared and disabled. Switching
    // SSCheck16 off enables it again but does not bring back its earlier tick.
    onToggle("SSCheck16", [this](bool on) {
        if (on)
            Set(QStringLiteral("RefreshEnvironAlways"), false);
        Enable(QStringLiteral("RefreshEnvironAlways"), !on);
    });
    onToggle("GroupHeaderCheck", [this](bool) { GroupHeaderRules(); });
    onToggle("SSCheck11", [this](bool) { GroupHeaderRules(); });
    onToggle("SSCheck12", [this](bool on) { SSCheck12_Click(on); });
    for (const char* name : {"SSCheck17", "SSCheck9", "SSCheck10"})
        onToggle(name, [this](bool) { SSCheck17_Click(); });
    onToggle("Check5", [this](bool on) {
        ShowDecQty->setEnabled(!on);
        Enable(QStringLiteral("Label7"), !on);
        RefreshNumberSamples();
    });
    for (int k : {0, 1, 4, 5, 6, 7, 8})
        connect(Button(QStringLiteral("Envir%1").arg(k)), &QAbstractButton::toggled, this, [this] { SummaryRule(); });
    auto onChoice = [this](const char* array, auto handler) {
        // idToggled fires for the button going off as well as for the one coming on. Passing on
        // just the second runs the handler once per change, with the id of the new choice.
        connect(groups_.value(QLatin1String(array)), &QButtonGroup::idToggled, this, [handler](int id, bool on) {
            if (on)
                handler(id);
        });
    };
    auto resetFormulas = [this](int) {
        if (OptionsLoaded)
            MustResetTaskFormulas = true;
    };
    onChoice("Option2", resetFormulas);
    onChoice("Option5", resetFormulas);
    // Unlike Option2 and Option5, a change here also requires the estimate to be reindexed.
    onChoice("Option6", [this](int) {
        if (OptionsLoaded)
            MustResetTaskFormulas = MustReindexEstimate = true;
    });
    onChoice("Rounded", [this](int) {
        if (OptionsLoaded)
            RefreshNumberSamples();
    });
    onChoice("RoundedMinute", [this](int) {
        if (OptionsLoaded)
            RefreshNumberSamples();
    });
    onChoice("QteBord", [this](int id) { QuantityOption_Click(RoundingMode::Bordereau, id); });
    onChoice("QteMin", [this](int id) { QuantityOption_Click(RoundingMode::Minute, id); });
    // Option4(0) and SSCheck12 cannot go together. Choosing 0 here clears the box, and
    // SSCheck12_Click does the reverse by moving Option4 to 1 when the box is ticked.
    onChoice("Option4", [this](int id) {
        if (!OptionsLoaded)
            return;
        if (id == 0)
            Set(QStringLiteral("SSCheck12"), false);
        RefreshNumberSamples();
    });
    // The id indexes the array directly, so the buttons of this group must have ids 0 to 2, for
    // left, centre and right. The same holds for Image2.
    onChoice("Image1", [this](int id) {
        Label56->setAlignment(std::array{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}[std::size_t(id)]);
    });
    onChoice("Image2", [this](int id) {
        Label54->setAlignment(std::array{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}[std::size_t(id)]);
    });
    // A preview of the tree's look, kept even when the dialog is cancelled.
    onChoice("SSOption1", [this](int id) {
        if (window_ && window_->Catalog() && OptionsLoaded)
            tasks::SetTreeStyle(*window_->Catalog(), tasks::TreeStyleOfOption(id));
    });
    // `activated` reports the user's choices and not setCurrentIndex, so refilling the lists in
    // RefreshNumberSamples does not come back here.
    for (QComboBox* list : {ShowDecQty, ShowDecPrice})
        connect(list, &QComboBox::activated, this, [this] {
            if (!OptionsLoaded)
                return;
            // Without this flag RefreshNumberSamples would empty both lists and select the
            // remembered decimals again, losing the choice just made. It covers this one call and
            // must be dropped straight after it.
            KeepDecimalsLists = true;
            RefreshNumberSamples();
            KeepDecimalsLists = false;
        });
}

bool OptionForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the click, so the field opens the chooser instead of taking the
    // cursor.
    if (event->type() == QEvent::MouseButtonPress && (watched == BasePathText || watched == BaseNameText)) {
        ChooseSingleBase();
        return true;
    }
    // Opening the management database list, or a key in it, opens the file dialog.
    if (watched == Combo2 && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        ChooseManagementDatabase();
        return true;
    }
    // A false answer from KeyAccepted swallows the key. That covers refused keys and also the case
    // where KeyAccepted has already inserted the separator itself.
    if (event->type() == QEvent::KeyPress && !KeyAccepted(watched, *static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::FocusIn) {
        // The box number follows the five letters of "Envir", so "Envir20" gives 20.
        const QString name = watched->objectName();
        if (name.startsWith(QLatin1String("Envir")))
            Envir_GotFocus(name.mid(5).toInt());
    }
    return QDialog::eventFilter(watched, event);
}

bool OptionForm::KeyAccepted(QObject* field, QKeyEvent& key)
{
    // Decides whether a key press reaches the field: Text3 takes digits, Text6 and Text7 take
    // characters up to code 126, TVA takes digits and one decimal separator, and other fields take
    // everything. A refused key beeps.
    const QString text = key.text();
    if (text.size() != 1 || text.at(0).unicode() < 32 || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Tab)
        return true; // moves, deletions and shortcuts
    const QChar c = text.at(0);
    bool accepted = true;
    if (field == Text3)
        accepted = c.isDigit();
    else if (field == Text6 || field == Text7)
        accepted = c.unicode() <= 126;
    else if (field == TVA && !c.isDigit()) {
        // A comma or a full stop is the system's decimal separator, once.
        const QString separator = G().DecimalSeparator;
        // With a comma as the system separator, typing a full stop after "5" gives "5,". A second
        // separator is refused because the text already contains one.
        accepted = (c == QLatin1Char(',') || c == QLatin1Char('.')) && !TVA->text().contains(separator);
        if (accepted) {
            // The separator goes in at the cursor, and false is returned without a beep so that
            // the typed character is not added as well.
            TVA->insert(separator);
            return false;
        }
    }
    if (!accepted)
        ui::Beep();
    return accepted;
}

bool OptionForm::MayChangeUpdateFlags() const
{
    // Either of the first two conditions is enough, but IsAdminNotDenied must hold in both cases.
    return (startup::IsWindowsAdministrator() || G().WindowsVistaOrLater) && startup::IsAdminNotDenied();
}

// ---------------------------------------------------------------- rounding

void OptionForm::RefreshNumberSamples()
{
    // The Choose calls further down toggle option groups whose handlers lead back to this method.
    // The flag makes those inner calls return at once, so the samples are worked out once, from
    // the final choices.
    if (SamplesRunning)
        return;
    const bool notRounded = On(QStringLiteral("Check5"));
    if (notRounded) {
        Choose(QStringLiteral("QteBord"), 6);
        Choose(QStringLiteral("QteMin"), 6);
    }
    SamplesRunning = true;
    // Minute mode needs Option4(1); anything else, including no choice at all, counts as
    // Bordereau.
    const RoundingMode mode = On(QStringLiteral("Option4(1)")) ? RoundingMode::Minute : RoundingMode::Bordereau;
    const bool bordereau = mode == RoundingMode::Bordereau;
    const QString quantityArray = bordereau ? QStringLiteral("QteBord") : QStringLiteral("QteMin");
    // At most one of the two quantity arrays is enabled, the one of the current mode, and neither
    // is while Check5 turns rounding off.
    for (int i = 0; i < QuantityOptionCount; ++i) {
        Enable(ArrayMember(QStringLiteral("QteBord"), i), bordereau && !notRounded);
        Enable(ArrayMember(QStringLiteral("QteMin"), i), !bordereau && !notRounded);
    }
    // The loop starts at 1 because Rounded(0) is not offered as a choice; the Bordereau branch
    // below moves away from it.
    for (int i = 1; i < BordereauPriceOptionCount; ++i)
        Enable(ArrayMember(QStringLiteral("Rounded"), i), bordereau);
    for (int i = 0; i < MinutePriceOptionCount; ++i)
        Enable(ArrayMember(QStringLiteral("RoundedMinute"), i), !bordereau);
    // The captions of the mode not in use are greyed.
    for (int i = 0; i < 5; ++i)
        Enable(ArrayMember(QStringLiteral("Label45"), i), (i < 3) == bordereau);
    Enable(QStringLiteral("Label10"), bordereau);
    Enable(QStringLiteral("Label41"), !bordereau);
    // This is negative when no option is chosen. The uses below each allow for that, by treating
    // it as the first or the last option.
    int quantity = Chosen(quantityArray, QuantityOptionCount);
    int price = 0;
    if (bordereau) {
        // Rounded(0) or no choice becomes option 1, so in this mode `price` is read from an
        // offered option.
        if (On(QStringLiteral("Rounded(0)")) || Chosen(QStringLiteral("Rounded"), BordereauPriceOptionCount) < 0)
            Choose(QStringLiteral("Rounded"), 1);
        price = Chosen(QStringLiteral("Rounded"), BordereauPriceOptionCount);
        // The AutoRounding list belongs to one price option. With any other it goes back to its
        // first entry, so no earlier choice lingers in a disabled list.
        AutoRounding->setEnabled(price == AutoRoundingItem);
        if (price != AutoRoundingItem)
            AutoRounding->setCurrentIndex(0);
    } else {
        AutoRounding->setEnabled(false);
        AutoRounding->setCurrentIndex(0);
        price = std::max(0, Chosen(QStringLiteral("RoundedMinute"), MinutePriceOptionCount));
        // In Minute mode the greyed Bordereau options follow the Minute ones. The price arrays are
        // offset by one because Rounded(0) is not offered: RoundedMinute(2) selects Rounded(3).
        Choose(QStringLiteral("QteBord"), MatchingQuantityOption(RoundingMode::Minute, std::max(0, quantity)));
        Choose(QStringLiteral("Rounded"), price + 1);
    }
    // The possible decimals depend on the mode and the options chosen, so the lists are rebuilt,
    // except when the user has just picked an entry from one of them.
    if (!KeepDecimalsLists) {
        ShowDecQty->clear();
        ShowDecQty->addItems(QuantityDecimalChoices(mode, quantity));
        ShowDecPrice->clear();
        ShowDecPrice->addItems(PriceDecimalChoices(mode, quantity, price));
        ShowDecQty->setEnabled(!notRounded && quantity != QuantityOptionCount - 1);
        ShowDecPrice->setEnabled(ShowDecPrice->count() > 1);
        Enable(QStringLiteral("Label7"), ShowDecQty->isEnabled());
        Enable(QStringLiteral("Label53"), ShowDecPrice->isEnabled());
        // The remembered values are the number of decimals plus one: a value of 3 looks for the
        // entry "2". When the new list has no such entry, its first one is selected.
        const int q = ShowDecQty->findText(QString::number(RememberedQtyCount - 1));
        ShowDecQty->setCurrentIndex(q >= 0 ? q : 0);
        const int p = ShowDecPrice->findText(QString::number(RememberedPriceCount - 1));
        ShowDecPrice->setCurrentIndex(p >= 0 ? p : 0);
    }
    bool ok = false;
    // What is now shown becomes the remembered value, so "2" is kept as 3. An entry that is not a
    // number fails the conversion and leaves the earlier value alone.
    if (const int n = ShowDecPrice->currentText().toInt(&ok); ok)
        RememberedPriceCount = n + 1;
    if (const int n = ShowDecQty->currentText().toInt(&ok); ok)
        RememberedQtyCount = n + 1;
    Label54->setText(SampleText(PriceSample(mode, price), PriceFormat(ShowDecPrice->currentText())));
    // With no quantity option chosen, the sample is that of the last option.
    const double sample = QuantitySample(mode, quantity < 0 ? QuantityOptionCount - 1 : quantity);
    // QString::number writes a full stop whatever the system settings, so it is replaced by the
    // system's separator. Unrounded quantities are shown with six decimals.
    Label56->setText(notRounded ? QString::number(sample, 'f', 6).replace(QLatin1Char('.'), G().DecimalSeparator)
                                : SampleText(sample, QuantityFormat(ShowDecQty->currentText())));
    SamplesRunning = false;
}

void OptionForm::QuantityOption_Click(RoundingMode mode, int index)
{
    // Changes made by RefreshNumberSamples or during loading are skipped; the rest of the method
    // asks before the user gives up decimals that the estimate now keeps.
    if (SamplesRunning || !OptionsLoaded)
        return;
    // This is a reference, so one Yes ends the questions for that mode for as long as the flag
    // stays set, while the other mode still asks.
    bool& confirmed = mode == RoundingMode::Bordereau ? BordereauDecimalsConfirmed : MinuteDecimalsConfirmed;
    const estimatefile::EstimateOptions& o = window_->WindowOptions();
    const int stored = mode == RoundingMode::Bordereau ? o.RoundedQtyInBordereau : o.RoundedQtyInMinute;
    // A Bordereau setting is stored as a code that has to be turned into an option index, with a
    // separate code for "not rounded". A Minute setting is the option index itself.
    const bool storedNotRounded = mode == RoundingMode::Bordereau ? stored == BordereauNotRounded : false;
    const int storedOption = mode == RoundingMode::Bordereau ? BordereauOptionOfCode(stored) : stored;
    // Not rounded counts as 7 decimals, so going from it to an option with 6 or fewer asks for
    // confirmation.
    const int storedDecimals = storedNotRounded ? 7 : QuantityDecimals(mode, storedOption);
    // The comparison is with the stored setting, not with the previous click. If 3 decimals are
    // stored, an option with 2 asks, while one with 3 or 4 does not.
    if (!confirmed && QuantityDecimals(mode, index) < storedDecimals) {
        const bool bordereau = mode == RoundingMode::Bordereau;
        const int answer =
            ui::MsgBox(Text(bordereau ? 4113 : 4114) + QStringLiteral("\r\n\r\n") + Text(2659),
                       ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(bordereau ? 1124 : 1125));
        // Any answer but Yes selects the stored option again, and No is the default button.
        if (answer == ui::vbYes)
            confirmed = true;
        else
            Choose(bordereau ? QStringLiteral("QteBord") : QStringLiteral("QteMin"), storedOption);
    }
    RefreshNumberSamples();
}

// ---------------------------------------------------------------- dependencies

void OptionForm::GroupHeaderRules()
{
    const bool header = On(QStringLiteral("GroupHeaderCheck"));
    // Without a group header the four dependent boxes are cleared and disabled. Clearing SSCheck11
    // raises this method again, which takes the same branch and finds that box already off, so it
    // ends there.
    if (!header) {
        for (const char* name : {"SSCheck11", "SSCheck13", "CutGroupsOfGroups", "BoldGroups"}) {
            Set(QLatin1String(name), false);
            Enable(QLatin1String(name), false);
        }
        return;
    }
    // CutGroupsOfGroups and BoldGroups also need the header box itself to be enabled; for
    // SSCheck11 and SSCheck13 it is enough that it is ticked.
    const bool headerEnabled = Button(QStringLiteral("GroupHeaderCheck"))->isEnabled();
    Enable(QStringLiteral("SSCheck11"), true);
    Enable(QStringLiteral("SSCheck13"), true);
    Enable(QStringLiteral("CutGroupsOfGroups"), headerEnabled);
    const bool bold = headerEnabled && On(QStringLiteral("SSCheck11"));
    // BoldGroups depends on SSCheck11 too. It is cleared before being disabled, so it cannot stay
    // ticked where the user is unable to untick it.
    if (!bold)
        Set(QStringLiteral("BoldGroups"), false);
    Enable(QStringLiteral("BoldGroups"), bold);
}

void OptionForm::SSCheck12_Click(bool checked)
{
    // While the dialog is loading, only the enabling at the end applies. The messages and the
    // reset and reindex requests are for later changes.
    if (OptionsLoaded && window_) {
        MustResetTaskFormulas = true;
        MustReindexEstimate = true;
        if (checked) {
            QString message = Text(1443) + QLatin1Char('\r') + Text(1367);
            if (TaskRowHasSharedQuantity())
                message += QStringLiteral("\r\n\r\n") + Text(8035);
            ui::MsgBox(message, ui::vbInformation, QString());
            // Ticking the box rules out Option4(0), so the user is told and the option moves to 1,
            // whose handler then refreshes the samples.
            if (On(QStringLiteral("Option4(0)"))) {
                ui::MsgBox(Text(4203), ui::vbInformation, QString());
                Choose(QStringLiteral("Option4"), 1);
            }
        } else {
            ui::MsgBox(Text(1439), ui::vbInformation, QString());
        }
    }
    for (const char* name : {"Option5(0)", "Option5(1)", "Option6(0)", "Option6(1)"})
        Enable(QLatin1String(name), checked);
    if (checked)
        Set(QStringLiteral("RefreshOptions"), false);
    // RefreshOptions is available only with SSCheck12 off and the environment unlocked.
    // EnableEnvironControls applies the same rule after unlocking.
    Enable(QStringLiteral("RefreshOptions"), !checked && !EnvironLocked);
}

bool OptionForm::TaskRowHasSharedQuantity() const
{
    constexpr int KeyColumn = 10, SharedQuantityColumn = 47, LastRow = 65535;
    const sheet::Sheet& tasks = window_->EstimateBook().sheet(1);
    // Reads down from row 3 until the first empty key. A key made of spaces does not end the
    // search, but its row does not count, since the trimmed key must have 16 characters and the
    // quantity must be above zero.
    for (int row = 3; row <= LastRow; ++row) {
        const QString key = tasks.text(row, KeyColumn);
        if (key.isEmpty())
            return false;
        if (key.trimmed().size() == 16 && tasks.number(row, SharedQuantityColumn) > 0)
            return true;
    }
    return false;
}

void OptionForm::SummaryRule()
{
    // Disp and Naming need at least one of these three boxes. When none is ticked they are cleared
    // as well as disabled, whereas a locked environment disables them and leaves their ticks.
    const bool any = On(QStringLiteral("Envir4")) || On(QStringLiteral("Envir5")) || On(QStringLiteral("Envir6"));
    for (const char* name : {"Disp", "Naming"}) {
        if (!any)
            Set(QLatin1String(name), false);
        Enable(QLatin1String(name), any && !EnvironLocked);
    }
}

void OptionForm::SSCheck17_Click()
{
    // Toggles that arrive while the page is still being set up are ignored.
    if (!ManagementPageReady)
        return;
    const bool checked = On(QStringLiteral("SSCheck17"));
    const bool path = !Combo2->currentText().trimmed().isEmpty();
    // The list depends on SSCheck17 alone and not on the path, because it is the place where a
    // path gets chosen.
    Combo2->setEnabled(checked);
    if (checked && path) {
        Enable(QStringLiteral("SSCheck9"), true);
        // The boxes form a chain: SSCheck17 with a path opens SSCheck9, SSCheck9 opens SSCheck10,
        // and SSCheck10 opens the three Optx choices. The states are read from the top down
        // because each link depends on the one before.
        const bool used = On(QStringLiteral("SSCheck9"));
        Enable(QStringLiteral("SSCheck10"), used);
        const bool recorded = used && On(QStringLiteral("SSCheck10"));
        if (used && !recorded)
            Choose(QStringLiteral("Optx"), 0);
        for (int i = 0; i < 3; ++i)
            Enable(ArrayMember(QStringLiteral("Optx"), i), recorded);
        // Offered once the quotation-management module gives its numbering window.
        Command9->setEnabled(bool(estimatefile::DefaultFile::NumberingWindow()));
        return;
    }
    // With SSCheck17 ticked but no path, SSCheck9 keeps its tick and is merely disabled. SSCheck10
    // and Optx are reset in both cases.
    if (!checked)
        Set(QStringLiteral("SSCheck9"), false);
    Set(QStringLiteral("SSCheck10"), false);
    Choose(QStringLiteral("Optx"), 0);
    for (const char* name : {"SSCheck9", "SSCheck10", "Optx(0)", "Optx(1)", "Optx(2)"})
        Enable(QLatin1String(name), false);
    Command9->setEnabled(false);
}

void OptionForm::Command9_Click()
{
    estimatefile::OpenManagementNumbering(manageDatabase_, QStringLiteral("CALLEDFROMESTIMATE"));
}

// ---------------------------------------------------------------- passwords and locks

void OptionForm::Command4_Click(int index)
{
    // Without an estimate window `o` is null, and then only button 9, the application password,
    // does any work.
    estimatefile::EstimateOptions* o = window_ ? &window_->WindowOptions() : nullptr;
    for (const PasswordRow& row : PasswordRows) {
        if (row.button != index)
            continue;
        const bool application = index == 9;
        if (!application && !o)
            return;
        // This is a reference to where the password is kept, so the assignment below changes the
        // setting itself.
        QString& stored = application  ? G().ApplicationPassword
                          : index == 0 ? o->MyFilePassword
                          : index == 1 ? o->MyEnvironPassword
                                       : o->MyGroupPassword;
        QLineEdit* current = Password[std::size_t(row.current)];
        if (!PasswordFieldMatches(current, stored)) {
            ui::MsgBox(Text(3685), ui::vbCritical, Text(4820));
            current->clear();
            current->setFocus();
            return;
        }
        QLineEdit* fresh = Password[std::size_t(row.fresh)];
        QLineEdit* confirm = Password[std::size_t(row.confirm)];
        // Outer spaces and letter case are ignored, in keeping with the case-blind hash below:
        // "Abc " and "ABC" count as the same password.
        if (fresh->text().trimmed().toUpper() != confirm->text().trimmed().toUpper()) {
            ui::MsgBox(Text(3831), ui::vbCritical, Text(4830));
            fresh->clear();
            confirm->clear();
            Password[std::size_t(row.focus)]->setFocus();
        } else {
            // Reached only after the current password matched and both new entries agree. If the
            // stored result is empty, the message says the password was cleared instead of set.
            stored = startup::HashPassword(fresh->text(), startup::PasswordCase::Blind);
            for (QLineEdit* field : {current, fresh, confirm})
                field->clear();
            ui::MsgBox(Text(stored.isEmpty() ? row.clearedText : row.setText), ui::vbInformation,
                       Text(stored.isEmpty() ? 4824 : row.setTitle));
            // The application password is saved with the main settings at once, not with the
            // estimate. The folders page is locked again straight away, or opened if the password
            // was just cleared.
            if (application) {
                SetFoldersPageLock(false);
                startup::SaveMainSettings();
                return;
            }
        }
        if (!application)
            window_->SetNeedToSave();
        return;
    }
    // What remains are the lock buttons 2, 6 and 8, which all need an estimate.
    if (!o || (index != 2 && index != 6 && index != 8))
        return;
    // Button 8 checks the group password in Password[10]. Buttons 2 and 6 share Password[7] and
    // the environment password.
    QLineEdit* field = Password[index == 8 ? 10 : 7];
    if (!PasswordFieldMatches(field, index == 8 ? o->MyGroupPassword : o->MyEnvironPassword)) {
        ui::MsgBox(Text(4214), ui::vbCritical, Text(4820));
        field->clear();
        field->setFocus();
        return;
    }
    // The same button locks and unlocks, and each change asks for the password. The reference
    // picks which of the three flags is flipped.
    bool& lock = index == 2 ? EnvironLocked : index == 6 ? ModeChangeLocked : GroupChangeLocked;
    lock = !lock;
    ShowLocks();
    // `lock` already holds the new state here. The flag must change before this call because
    // SummaryRule, which runs on unlocking, reads EnvironLocked.
    if (index == 2)
        EnableEnvironControls(lock);
    window_->SetNeedToSave();
}

void OptionForm::SetFoldersPageLock(bool unlock)
{
    // With no application password the page is open whatever the argument. Passing false therefore
    // locks it only when a password exists.
    const bool open = G().ApplicationPassword.trimmed().isEmpty() || unlock;
    for (int i = 0; i < 5; ++i) {
        const bool own = i >= 3; // the estimate's own folders need an estimate
        Text2[std::size_t(i)]->setEnabled(open && (!own || window_));
        Command5[std::size_t(i)]->setEnabled(open && (!own || window_));
    }
    for (const char* name : {"Check4(0)", "Check4(1)", "Check4(3)", "Check4(4)", "Check1", "Check2"})
        Enable(QLatin1String(name), open);
    // The unlock button, its password field and their label are shown only while the page is
    // locked.
    Command5[5]->setVisible(!open);
    Text4->setVisible(!open);
    Label58->setVisible(!open);
}

void OptionForm::Command7_Click()
{
    // The missing-window test comes first, so the options are not read without an estimate; that
    // case ends in the same message as a wrong password.
    if (!window_ || !PasswordFieldMatches(Password[7], window_->WindowOptions().MyEnvironPassword)) {
        ui::MsgBox(Text(4214), ui::vbCritical, Text(4820));
        Password[7]->clear();
        Password[7]->setFocus();
        return;
    }
    EnvironRights rights(*this, this);
    database::RunModal(rights);
}

void OptionForm::Command8_Click()
{
    if (!window_)
        return;
    LockColumns locks(*this, window_->Base().QuotationID, this);
    database::RunModal(locks);
}

// ---------------------------------------------------------------- folders

void OptionForm::ChooseSingleBase()
{
    // The chooser and this method exchange values through globals: the filter and DialogParam13
    // are prepared before it runs, and the reply and the other parameters are read afterwards.
    database::G().DataFileKindFilter = QStringLiteral("ANY");
    startup::Globals& g = G();
    g.DialogParam13.clear();
    {
        database::GetDataF chooser(this);
        database::RunModal(chooser);
    }
    g.DialogParam8.clear();
    // Both values must be present, otherwise the two fields keep what they showed.
    if (!g.DialogReply.isEmpty() && !g.DialogParam1.isEmpty()) {
        BasePathText->setText(g.DialogParam2 + QStringLiteral(" - ") + g.DialogParam1.trimmed());
        BaseNameText->setText(g.DialogReply.trimmed());
    }
    // The shared values are emptied once used, so that a later dialog reading them does not find
    // this answer.
    g.DialogReply.clear();
    g.DialogParam1.clear();
    g.DialogParam2.clear();
    if (QAbstractButton* box = Button(QStringLiteral("MonoBaseSSCheck")))
        box->setFocus();
}

void OptionForm::Command5_Click(int index)
{
    // Button 5 unlocks the page with the application password; the others each choose the folder
    // for the Text2 field of the same index.
    if (index == 5) {
        if (!startup::PasswordMatches(Text4->text(), G().ApplicationPassword)) {
            ui::MsgBox(Text(4820), ui::vbCritical, Text(4820));
            Text4->clear();
            Text4->setFocus();
            return;
        }
        SetFoldersPageLock(true);
        return;
    }
    QLineEdit* box = Text2[std::size_t(index)];
    const QString start = box->text().trimmed().isEmpty() ? QDir::currentPath() : box->text().trimmed();
    QString folder = startup::BrowseForFolder(Text(5809), start).trimmed();
    if (folder.isEmpty())
        return;
    // Stored folders end in a slash, so "C:/Jobs" becomes "C:/Jobs/". The length test below counts
    // it.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // A path of more than 150 characters brings a warning but is still accepted, while a folder
    // that fails the write test is refused and the field stays unchanged.
    if (folder.size() > 150)
        ui::MsgBox(Text(7129), ui::vbExclamation, Text(7130));
    if (!FolderTakesAFile(folder)) {
        ui::MsgBox(Text(3291), ui::vbCritical, Text(5810));
        return;
    }
    box->setText(folder);
}

void OptionForm::ChooseManagementDatabase()
{
    ui::FileDialogRequest request;
    request.title = Text(1214);
    request.filter = Text(2874);
    // The dialog opens in the management files folder, or in the user's settings folder when that
    // one is blank.
    request.folder =
        G().ManagementFilesFolder.trimmed().isEmpty() ? G().UserSettingsFolder : G().ManagementFilesFolder.trimmed();
    const QStringList chosen = ui::GetOpenFileNames(request);
    if (chosen.isEmpty() || chosen.first().trimmed().isEmpty())
        return;
    // The full path is kept here because the list shows just a shortened form, which cannot serve
    // to open the database.
    manageDatabase_ = chosen.first().trimmed();
    Combo2->clear();
    Combo2->addItem(ShortManagementPath(manageDatabase_));
    Combo2->setCurrentIndex(0);
    // The dependent boxes are worked out again because a path now exists, which is one of the
    // conditions for SSCheck9.
    SSCheck17_Click();
}

// ---------------------------------------------------------------- colours

void OptionForm::ShowColor(int index)
{
    // Colors holds numbers with blue in the high byte and red in the low one. The conversion puts
    // them in the order that color.name() writes as #rrggbb for the style sheet.
    const QColor color = sheet::ToQColor(Colors[std::size_t(index)]);
    ColorBox[std::size_t(index)]->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name()));
}

void OptionForm::ColorButton_Click(int index)
{
    const QColor chosen = ChooseColor(sheet::ToQColor(Colors[std::size_t(index)]));
    if (!chosen.isValid())
        return;
    const quint32 bgr = sheet::FromQColor(chosen);
    // Zero is black, which is not taken as a choice; the colour stays as it was.
    if (bgr == 0)
        return;
    // The forced and unforced colours must differ.
    const int other = index == 1 ? 2 : index == 2 ? 1 : -1;
    if (other >= 0 && bgr == Colors[std::size_t(other)]) {
        ui::MsgBox(Text(3278), ui::vbExclamation, QString());
        if (index == 1)
            MustReindexEstimate = true;
        return;
    }
    Colors[std::size_t(index)] = bgr;
    ShowColor(index);
    MustReindexEstimate = true;
}

void OptionForm::Command6_Click()
{
    // In this byte order 0x00FFFF is yellow and 0xC0FFFF a pale yellow, so the defaults for
    // colours 1 and 2 differ as ColorButton_Click requires.
    Colors = {startup::GetSystemColor(startup::SystemColorButtonFace), 0x00FFFF, 0xC0FFFF};
    for (int i = 0; i < 3; ++i)
        ShowColor(i);
    MustReindexEstimate = true;
}

// ---------------------------------------------------------------- environment page

void OptionForm::EnableEnvironControls(bool locked)
{
    // Envir2 and Envir3 are left out, so locking and unlocking do not touch their state.
    for (int k = 0; k <= 37; ++k)
        if (k != 2 && k != 3)
            Enable(QStringLiteral("Envir%1").arg(k), !locked);
    for (const char* name : {"Disp", "Naming", "RefreshOptions", "RefreshHat", "DecimalsAmounts", "DecimalsTimes"})
        Enable(QLatin1String(name), !locked);
    Label12->setEnabled(!locked);
    Text1->setEnabled(!locked);
    // Unlocking has just enabled everything, so the narrower rules must come after it: SummaryRule
    // for Disp and Naming, and SSCheck12 for RefreshOptions.
    if (!locked) {
        SummaryRule();
        if (On(QStringLiteral("SSCheck12")))
            Enable(QStringLiteral("RefreshOptions"), false);
    }
}

void OptionForm::Envir_GotFocus(int k)
{
    const QAbstractButton* box = Button(QStringLiteral("Envir%1").arg(k));
    if (!box)
        return;
    // Signals are held back because the textChanged handler would compare the new text with
    // FocusedSheetName, which still holds the name of the box focused before.
    Text1->blockSignals(true);
    Text1->setText(box->text());
    Text1->blockSignals(false);
    // Boxes 0, 1, 6, 8 and those from 20 up can be renamed. For the others the field shows the
    // name but is disabled; with a locked environment a renamable box leaves the field's state
    // alone.
    const bool renamable = k == 0 || k == 1 || k == 6 || k == 8 || k >= 20;
    if (!renamable) {
        Text1->setEnabled(false);
        Label12->setEnabled(false);
    } else if (!EnvironLocked) {
        Text1->setEnabled(true);
        Label12->setEnabled(true);
    }
    Command3->setEnabled(false);
    FocusedEnvirIndex = k;
    // Boxes 2 and 3 have no sheet number looked up and leave the last one in place; the name field
    // is disabled for them.
    if (k != 2 && k != 3)
        FocusedSheetNumber = EnvironSheetOfBox(k);
    FocusedSheetName = box->text();
}

void OptionForm::Command3_Click()
{
    if (!SheetRenameReady)
        return;
    const QString typed = Text1->text();
    if (typed.trimmed().isEmpty()) {
        ui::Beep();
        return;
    }
    // The new name may not equal that of another sheet, ignoring case and outer spaces. Boxes of
    // the same sheet are skipped, so changing "Summary" to "SUMMARY" on its own box is allowed.
    for (int k = 0; k <= 37; ++k) {
        const QAbstractButton* box = Button(QStringLiteral("Envir%1").arg(k));
        if (box && EnvironSheetOfBox(k) != FocusedSheetNumber &&
            box->text().trimmed().toUpper() == typed.trimmed().toUpper()) {
            ui::MsgBox(Text(1355), ui::vbExclamation, Text(4988));
            return;
        }
    }
    // The new name is filed under the sheet number, while the caption is found by box number; the
    // two can differ, so they must not be swapped.
    NewSheetNames[std::size_t(FocusedSheetNumber)] = typed;
    Button(QStringLiteral("Envir%1").arg(FocusedEnvirIndex))->setText(typed);
    // The field now equals the focused name, so the rename button stays disabled until the text is
    // edited again.
    FocusedSheetName = typed;
    Command3->setEnabled(false);
}

} // namespace options

/*
 * Shows a modal dialog for the estimate cache: where it is kept, how many copies are held and how
 * often the window refreshes. The constructor builds the widgets and then loads them from the
 * global settings. In terminal server mode each of the three can be fixed by the server's
 * settings; its control is then disabled, and neither saving nor resetting changes it. The choices
 * reach the globals and the saved settings only when Command1 is clicked. The estimate windows are
 * disabled while the dialog is loaded and enabled again when it is done, whatever the result.
 */
#include "estimatefile/AdvancedCache.h"

#include "estimatefile/CacheFolders.h"
#include "platform/shell/Drives.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/RegistryServices.h"
#include "startup/ViewState.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace estimatefile {

using startup::Text;

namespace {

constexpr int DefaultInterval = 120;
constexpr int DefaultCopies = 50;
// Text numbers of the listed intervals, in the same order as RefreshIntervals. Command1_Click uses
// the position in the list as an index into that array, so the two must be changed together.
constexpr int IntervalTexts[] = {761, 741, 755, 760, 762, 746, 3647};
constexpr int LetterRole = Qt::UserRole;
constexpr int PerUserRole = Qt::UserRole + 1;

// The kind of the file system that holds `folder`.
shell::DriveKind KindOfFolder(const QString& folder)
{
    // The added slash lets a folder match a root that ends in one. canonicalFilePath returns an
    // empty text for a path that doesn't exist, which leaves just the slash to compare.
    const QString canonical = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    shell::DriveKind kind = shell::DriveKind::Unknown;
    qsizetype longest = -1;
    for (const shell::Drive& drive : shell::MountedDrives()) {
        // The longest matching root wins, as mounts can be nested: with roots / and /mnt/d/, a
        // folder under /mnt/d/ takes the kind of the second.
        if (canonical.startsWith(drive.root) && drive.root.size() > longest) {
            longest = drive.root.size();
            kind = drive.kind;
        }
    }
    return kind;
}

bool IsFixedDrive(QChar letter)
{
    const QString root = shell::DriveLetterRoot(letter);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return false;
    const shell::DriveKind kind = KindOfFolder(root);
    // Rules out four kinds and accepts the rest, so a drive whose kind stays Unknown is listed
    // too.
    return kind != shell::DriveKind::Removable && kind != shell::DriveKind::CdRom && kind != shell::DriveKind::Remote &&
           kind != shell::DriveKind::NoRootDir;
}

QString PerUserEntry(QChar letter)
{
    return QString(letter) + QStringLiteral(":/Virazevu/") + startup::GetWindowsUserName() + QLatin1Char('/');
}

// The listed entry for an interval in seconds: the next listed value up, the last above 600.
int IntervalIndex(int seconds)
{
    // Zero or a negative value is read as the default of 120 seconds.
    if (seconds <= 0)
        seconds = DefaultInterval;
    for (int i = 0; i < int(std::size(RefreshIntervals)) - 1; ++i) {
        if (seconds <= RefreshIntervals[i])
            return i;
    }
    return int(std::size(RefreshIntervals)) - 1;
}

QLabel* Caption(int text, QWidget* parent)
{
    auto* label = new QLabel(Text(text), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

AdvancedCache::AdvancedCache(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    SSFrame3 = new QGroupBox(this);
    auto* locationLayout = new QVBoxLayout(SSFrame3);
    locationLayout->addWidget(Caption(1393, SSFrame3));
    locationLayout->addWidget(Caption(4417, SSFrame3));
    Combo1 = new QComboBox(SSFrame3);
    locationLayout->addWidget(Combo1);
    layout->addWidget(SSFrame3);

    SSFrame1 = new QGroupBox(this);
    auto* copiesLayout = new QHBoxLayout(SSFrame1);
    copiesLayout->addWidget(Caption(4903, SSFrame1));
    Text1 = new QLineEdit(SSFrame1);
    // Two characters limit the entry to 99. The event filter keeps typed keys to digits.
    Text1->setMaxLength(2);
    Text1->installEventFilter(this);
    copiesLayout->addWidget(Text1);
    layout->addWidget(SSFrame1);

    SSFrame2 = new QGroupBox(this);
    auto* refreshLayout = new QVBoxLayout(SSFrame2);
    refreshLayout->addWidget(Caption(3965, SSFrame2));
    refreshLayout->addWidget(Caption(2324, SSFrame2));
    refreshLayout->addWidget(Caption(3852, SSFrame2));
    Combo2 = new QComboBox(SSFrame2);
    refreshLayout->addWidget(Combo2);
    layout->addWidget(SSFrame2);

    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(this);
    Command3 = new QPushButton(this);
    Command2 = new QPushButton(this);
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    Command1->setDefault(true);

    connect(Command1, &QPushButton::clicked, this, &AdvancedCache::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &AdvancedCache::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &AdvancedCache::Command3_Click);

    // Comes last because it fills the widgets created above.
    Form_Load();
}

// Lists two entries for each fixed drive, its root and a folder for the current user. The letter
// and the per-user flag are kept as item data, so the later lookups do not have to parse the shown
// text.
void AdvancedCache::FillLocations()
{
    Combo1->clear();
    const auto add = [this](const QString& text, QChar letter, bool perUser) {
        Combo1->addItem(text);
        Combo1->setItemData(Combo1->count() - 1, QString(letter), LetterRole);
        Combo1->setItemData(Combo1->count() - 1, perUser, PerUserRole);
    };
    for (char c = 'A'; c <= 'Z'; ++c) {
        const QChar letter = QLatin1Char(c);
        if (!IsFixedDrive(letter))
            continue;
        add(QString(letter) + QStringLiteral(":/"), letter, false);
        add(PerUserEntry(letter), letter, true);
    }
    // Added whatever drives exist, so DefaultLocationIndex has an entry to find. The sign # stands
    // for the user settings folder here and in CacheDrive.
    add(shell::WithSeparator(startup::G().UserSettingsFolder), QLatin1Char('#'), false);
    // These letters are offered without checking the drive. One that was also found above appears
    // twice, and findEntry returns the first match.
    if (startup::G().TerminalServerMode) {
        for (char c = 'D'; c <= 'P'; ++c)
            add(PerUserEntry(QLatin1Char(c)), QLatin1Char(c), true);
    }
}

int AdvancedCache::DefaultLocationIndex() const
{
    return Combo1->findData(QStringLiteral("#"), LetterRole);
}

void AdvancedCache::Form_Load()
{
    startup::EnableEstimateWindows(false);
    const startup::Globals& g = startup::G();
    setWindowTitle(Text(5218));
    SSFrame3->setTitle(Text(1201));
    SSFrame1->setTitle(Text(6612));
    SSFrame2->setTitle(Text(2027));
    Command1->setText(Text(460));
    Command2->setText(Text(143));
    Command3->setText(Text(411));

    FillLocations();
    int location = DefaultLocationIndex();
    const QString terminalDrive = g.TerminalCacheDrive.trimmed();
    // The location is fixed only if the server's setting starts with a letter; an empty or other
    // value leaves the choice to the user.
    fixedLocation_ = g.TerminalServerMode && !terminalDrive.isEmpty() && terminalDrive[0].isLetter();
    const auto findEntry = [this](QChar letter, bool perUser) {
        for (int i = 0; i < Combo1->count(); ++i) {
            if (Combo1->itemData(i, LetterRole).toString() == QString(letter.toUpper()) &&
                Combo1->itemData(i, PerUserRole).toBool() == perUser)
                return i;
        }
        return -1;
    };
    if (fixedLocation_) {
        const QChar letter = terminalDrive[0].toUpper();
        location = findEntry(letter, true);
        // A fixed drive may be missing from the list, so it gets an entry of its own for the
        // disabled box to show.
        if (location < 0) {
            Combo1->addItem(PerUserEntry(letter));
            location = Combo1->count() - 1;
            Combo1->setItemData(location, QString(letter), LetterRole);
            Combo1->setItemData(location, true, PerUserRole);
        }
    } else if (g.CacheDrive.size() == 1 && g.CacheDrive != QLatin1String("#")) {
        const int found = findEntry(g.CacheDrive[0], g.CacheOnOtherDrive);
        // A saved drive that is no longer listed leaves the default location selected.
        if (found >= 0)
            location = found;
    }
    Combo1->setCurrentIndex(location);
    Combo1->setEnabled(!fixedLocation_);

    Combo2->clear();
    for (const int text : IntervalTexts)
        Combo2->addItem(Text(text));
    fixedInterval_ = g.TerminalServerMode && g.TerminalDisconnectTime > 0;
    if (fixedInterval_) {
        Combo2->clear();
        // Drops the first two characters of text 761, the caption of the first listed interval,
        // and puts the server's time in front of what remains.
        Combo2->addItem(QString::number(g.TerminalDisconnectTime) + QLatin1Char(' ') + Text(761).mid(2).trimmed());
        Combo2->setCurrentIndex(0);
    } else {
        Combo2->setCurrentIndex(IntervalIndex(g.BaseWindowRefreshInterval));
    }
    Combo2->setEnabled(!fixedInterval_);

    fixedCopies_ = g.TerminalServerMode && g.TerminalCacheSize > 0;
    Text1->setText(QString::number(fixedCopies_ ? g.TerminalCacheSize : CacheCopiesKeptClamped()));
    Text1->setEnabled(!fixedCopies_);
}

void AdvancedCache::Form_Unload()
{
    // Keeps a second call from enabling the estimate windows again.
    if (Unloaded)
        return;
    Unloaded = true;
    startup::EnableEstimateWindows(true);
}

// Accepting, rejecting and closing a QDialog pass through done, so the estimate windows are
// enabled again on each of these ways out.
void AdvancedCache::done(int result)
{
    Form_Unload();
    QDialog::done(result);
}

void AdvancedCache::Command1_Click()
{
    startup::Globals& g = startup::G();
    if (!fixedLocation_) {
        const int i = Combo1->currentIndex();
        const QString letter = Combo1->itemData(i, LetterRole).toString();
        // With nothing selected the index is -1, and the default location is stored.
        if (i < 0 || letter == QLatin1String("#")) {
            g.CacheDrive = QStringLiteral("#");
            g.CacheOnOtherDrive = false;
        } else {
            g.CacheDrive = letter.toUpper();
            g.CacheOnOtherDrive = Combo1->itemData(i, PerUserRole).toBool();
        }
    }
    if (!fixedCopies_) {
        bool ok = false;
        const int copies = Text1->text().trimmed().toInt(&ok);
        // Text that is not a number leaves the stored count as it was.
        if (ok) {
            g.CacheCopiesKept = copies;
            // The clamping function takes no argument and reads the global, so the raw count must
            // be stored first and then replaced by the limited one.
            g.CacheCopiesKept = CacheCopiesKeptClamped();
        }
    }
    if (!fixedInterval_) {
        const int i = Combo2->currentIndex();
        // The index is checked against the array, and 120 seconds is stored if nothing valid is
        // selected.
        g.BaseWindowRefreshInterval =
            i >= 0 && i < int(std::size(RefreshIntervals)) ? RefreshIntervals[i] : DefaultInterval;
    }
    startup::SaveMainSettings();
    done(QDialog::Accepted);
}

void AdvancedCache::Command2_Click()
{
    done(QDialog::Rejected);
}

// Puts the defaults into the controls that are not fixed. The settings stay unchanged until
// Command1 is clicked, so Command2 still drops the reset.
void AdvancedCache::Command3_Click()
{
    if (!fixedLocation_)
        Combo1->setCurrentIndex(DefaultLocationIndex());
    if (!fixedInterval_)
        Combo2->setCurrentIndex(IntervalIndex(DefaultInterval));
    if (!fixedCopies_)
        Text1->setText(QString::number(DefaultCopies));
}

// Refuses a key by setting the caller's code to 0. Digits, backspace (8) and tab (9) pass.
void AdvancedCache::Text1_KeyPress(int& keyAscii)
{
    const bool digit = keyAscii >= '0' && keyAscii <= '9';
    if (!digit && keyAscii != 8 && keyAscii != 9) {
        ui::Beep();
        keyAscii = 0;
    }
}

bool AdvancedCache::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Turns the Qt key into the character code that Text1_KeyPress expects. Keys that give no
        // single printable character, such as the arrows, go on without the digit check.
        int keyAscii = 0;
        if (key->key() == Qt::Key_Backspace)
            keyAscii = 8;
        else if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            keyAscii = 9;
        else if (text.size() == 1 && text[0].isPrint())
            keyAscii = text[0].unicode();
        else
            return QDialog::eventFilter(watched, event); // movement and editing keys
        Text1_KeyPress(keyAscii);
        // Returning true swallows the refused key, so it never reaches the line edit.
        if (keyAscii == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace estimatefile

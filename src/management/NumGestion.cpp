/*
 * Edits the settings by which quotations are numbered. They live in one of three places: a file
 * shared through the base, a file of the same name in the user's folder, or the estimate itself.
 * Load shows the defaults and then the source that applies, with the shared file taking
 * precedence. Command1_Click asks for confirmation where others are affected, and Store writes
 * what Shown reads from the inputs.
 */
#include "management/NumGestion.h"

#include "database/DirectoryFiles.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace management {

namespace {

using startup::Text;

// Combo1 lists the widths from here up, so its index is the width less MinDigits: 4 digits stand
// at index 2.
constexpr int MinDigits = 2;
constexpr int MaxDigits = 7;
constexpr int MaxPrefix = 20;

// Read-only for this user: no owner write permission, or not writable by this process.
bool NumberingFileReadOnly(const QString& path)
{
    // A file that does not exist also counts as read-only here, so callers test for existence
    // first.
    const QFileInfo info(path);
    return !(info.permissions() & QFileDevice::WriteOwner) || !info.isWritable();
}

// Index 0 is the first answer and index 1 the second. Combo2 and Combo6 use them in opposite
// senses: index 0 means editable in Combo2, but duplicates not refused in Combo6.
QComboBox* YesNoBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems({Text(5171), Text(5030)});
    return box;
}

} // namespace

EstimateNumbering::~EstimateNumbering() = default;

// Whether the estimate is the caller is read from DialogParam1 once, at construction. The signals
// are connected before Load runs, so loading_ has to hold back Combo1_Click until the values are
// in.
NumGestion::NumGestion(EstimateNumbering* estimate, QWidget* parent)
    : QDialog(parent), estimate_(estimate),
      fromEstimate_(startup::G().DialogParam1 == QLatin1String("CALLEDFROMESTIMATE"))
{
    setObjectName(QStringLiteral("NumGestion"));
    setWindowTitle(Text(5099));
    Text1 = new QLineEdit(this);
    Text1->setMaxLength(MaxPrefix);
    Combo1 = new QComboBox(this);
    for (int digits = MinDigits; digits <= MaxDigits; ++digits)
        Combo1->addItem(QString::number(digits));
    Text2 = new QLineEdit(this);
    Combo2 = YesNoBox(this);
    Combo3 = new QComboBox(this);
    Combo3->addItems({Text(4247), Text(5087)});
    Combo4 = new QComboBox(this);
    Combo4->addItems({Text(788), Text(6354)});
    Combo6 = YesNoBox(this);
    Label6 = new QLabel(Text(1386), this);
    QFont bold = Label6->font();
    bold.setBold(true);
    Label6->setFont(bold);
    Label6->setWordWrap(true);
    Label6->hide();

    auto* grid = new QGridLayout;
    const std::pair<int, QWidget*> rows[] = {{5433, Text1}, {5011, Combo1}, {5436, Text2}, {1184, Combo2},
                                             {2350, Combo3}, {1017, Combo4}, {8039, Combo6}};
    for (const auto& [caption, input] : rows) {
        auto* label = new QLabel(Text(caption), this);
        label->setBuddy(input);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(input, row, 1);
        // Labels are kept with their fields so that SetInputsEnabled greys both.
        inputs_ << label << input;
    }
    Command1 = new QPushButton(Text(460), this);
    Command2 = new QPushButton(Text(143), this);
    Command3 = new QPushButton(Text(8275), this);
    Command1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(Label6);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &NumGestion::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &NumGestion::Command3_Click);
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    // textEdited fires for typing only, so the setText here does not call the handler again.
    // setText moves the caret to the end, hence the saved position.
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const int caret = Text1->cursorPosition();
        Text1->setText(typed.toUpper());
        Text1->setCursorPosition(caret);
    });
    // Keeps the digits 0 to 9 only, so "12a4" becomes "124". The field is rewritten only when
    // something was dropped, which leaves the caret alone in normal typing.
    connect(Text2, &QLineEdit::textEdited, this, [this](const QString& typed) {
        QString digits;
        for (QChar c : typed.left(MaxPrefix))
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits += c;
        if (digits != typed)
            Text2->setText(digits);
    });

    Load();
    loading_ = false;
    database::CenterOnScreen(*this);
}

void NumGestion::Load()
{
    // The defaults go in first, because ShowFile leaves an input as it is when its line is
    // missing.
    ShowSettings(DefaultNumbering());
    const QString base = startup::G().DialogReply;
    // A one-letter name with .TRC already takes five characters, so anything shorter is no base
    // path. The file paths then stay unset and the inputs are disabled.
    if (base.size() < 5) {
        SetInputsEnabled(false);
        return;
    }
    sharedFile_ = NumberingFilePath(base);
    // The folder and the file name are joined directly, so UserSettingsFolder must end with a
    // separator.
    userFile_ = startup::G().UserSettingsFolder + QFileInfo(sharedFile_).fileName();
    if (QFileInfo::exists(sharedFile_)) {
        ShowFile(sharedFile_);
        Combo4->setCurrentIndex(1);
        // The settings can still be seen, but not changed or confirmed.
        if (NumberingFileReadOnly(sharedFile_)) {
            Label6->show();
            SetInputsEnabled(false);
        }
    } else if (!fromEstimate_ || !estimate_) {
        if (QFileInfo::exists(userFile_))
            ShowFile(userFile_);
    } else {
        ShowSettings(estimate_->Numbering());
    }
}

// One setting per line: flag, prefix, digits, first number, editable, mode, duplicates refused. A
// file that cannot be read counts as having no lines.
void NumGestion::ShowFile(const QString& path)
{
    const QStringList lines = startup::ReadTextLines(path).value_or(QStringList());
    // Lines count from 1. A missing line reads as an empty string, which is no number and so gives
    // the fallback.
    const auto whole = [&](int line, int otherwise) {
        bool ok = false;
        const int value = lines.value(line - 1).trimmed().toInt(&ok);
        return ok ? value : otherwise;
    };
    firstFlag_ = whole(1, 0) != 0;
    if (lines.size() >= 2)
        Text1->setText(lines[1]);
    // The width must be set before the first number, which ShowFirstNumber pads to the width in
    // Combo1. A width outside 2 to 7 is ignored.
    const int digits = whole(3, 0);
    if (digits >= MinDigits && digits <= MaxDigits)
        Combo1->setCurrentIndex(digits - MinDigits);
    if (lines.size() >= 4)
        ShowFirstNumber(whole(4, 0));
    if (lines.size() >= 5)
        Combo2->setCurrentIndex(whole(5, 0) != 0 ? 0 : 1);
    // The fallback of -1 is neither mode, so a missing or unreadable line leaves the choice as
    // shown.
    const int mode = whole(6, -1);
    if (mode == 0 || mode == 1)
        Combo3->setCurrentIndex(mode);
    if (lines.size() >= 7)
        Combo6->setCurrentIndex(whole(7, 0) != 0 ? 1 : 0);
}

// The reverse of Shown. A first number of zero or less is shown as 1.
void NumGestion::ShowSettings(const NumberingSettings& settings)
{
    firstFlag_ = settings.firstFlag;
    Text1->setText(settings.prefix);
    Combo1->setCurrentIndex(CheckedDigits(settings.digits) - MinDigits);
    ShowFirstNumber(settings.firstNumber > 0 ? settings.firstNumber : 1);
    Combo2->setCurrentIndex(settings.editable ? 0 : 1);
    Combo3->setCurrentIndex(settings.afterHighest ? 1 : 0);
    Combo6->setCurrentIndex(settings.duplicatesRefused ? 1 : 0);
}

// Pads with zeros to the chosen width: 12 in four digits shows "0012". The length limit is set
// first so that it fits the new text.
void NumGestion::ShowFirstNumber(int number)
{
    const int digits = Combo1->currentText().toInt();
    Text2->setMaxLength(digits);
    Text2->setText(QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0')));
}

// When the user picks another width, the first number starts again at 1, so three digits show
// "001".
void NumGestion::Combo1_Click()
{
    if (!loading_)
        ShowFirstNumber(1);
}

// The cancel and reset buttons are not touched and stay usable when the inputs are disabled.
void NumGestion::SetInputsEnabled(bool enabled)
{
    for (QWidget* input : inputs_)
        input->setEnabled(enabled);
    Command1->setEnabled(enabled);
}

NumberingSettings NumGestion::Shown() const
{
    NumberingSettings settings;
    // No input shows this flag; it is carried from loading to storing unchanged.
    settings.firstFlag = firstFlag_;
    settings.prefix = Text1->text();
    settings.digits = Combo1->currentText().toInt();
    settings.firstNumber = Text2->text().toInt();
    settings.editable = Combo2->currentIndex() == 0;
    settings.afterHighest = Combo3->currentIndex() == 1;
    settings.duplicatesRefused = Combo6->currentIndex() == 1;
    return settings;
}

void NumGestion::Command1_Click()
{
    const bool shared = QFileInfo::exists(sharedFile_);
    const bool forAll = Combo4->currentIndex() == 1;
    // Settings for one user or estimate would not show while a shared file exists, as Load prefers
    // it. It therefore has to be removed first, with No as the default answer.
    if (!forAll && shared) {
        if (ui::MsgBox(Text(2060) + QStringLiteral("\n\n") + Text(6804),
                       ui::vbYesNo | ui::vbDefaultButton2 | ui::vbCritical, Text(5745)) != ui::vbYes)
            return;
        if (NumberingFileReadOnly(sharedFile_) || !QFile::remove(sharedFile_)) {
            ui::MsgBox(Text(6895), ui::vbCritical, Text(2243));
            return;
        }
    }
    if (forAll) {
        if (shared && NumberingFileReadOnly(sharedFile_)) {
            ui::MsgBox(Text(3683), ui::vbExclamation, Text(1694));
            return;
        }
        if (ui::MsgBox(Text(4399) + QStringLiteral("\n\n") + Text(2663),
                       ui::vbYesNo | ui::vbDefaultButton2 | ui::vbExclamation, Text(1020)) != ui::vbYes)
            return;
    }
    // A failed write keeps the dialog open with the inputs as they were.
    if (Store())
        accept();
}

// Writes to the shared file when the choice is for all, else to the estimate when it opened the
// dialog, else to the user's file.
bool NumGestion::Store()
{
    NumberingSettings settings = Shown();
    const bool forAll = Combo4->currentIndex() == 1;
    if (!forAll && fromEstimate_ && estimate_) {
        // The estimate takes the settings directly, so they are tidied here: an empty first number
        // reads as 0 and becomes 1.
        settings.prefix = settings.prefix.trimmed();
        settings.digits = CheckedDigits(settings.digits);
        settings.firstNumber = settings.firstNumber > 0 ? settings.firstNumber : 1;
        estimate_->SetNumbering(settings);
        return true;
    }
    QString error;
    if (WriteNumberingFile(forAll ? sharedFile_ : userFile_, settings, &error))
        return true;
    ui::MsgBox(Text(3339) + QStringLiteral("\n\n") + error, ui::vbCritical);
    return false;
}

// After a confirmation, deletes the shared file if there is one and closes. The user's file and
// the estimate's own settings are not touched.
void NumGestion::Command3_Click()
{
    if (ui::MsgBox(Text(8276), ui::vbYesNo | ui::vbDefaultButton2 | ui::vbQuestion, Text(8275)) != ui::vbYes)
        return;
    if (QFileInfo::exists(sharedFile_)) {
        if (NumberingFileReadOnly(sharedFile_)) {
            ui::MsgBox(Text(6895), ui::vbCritical, Text(2243));
            return;
        }
        QFile::remove(sharedFile_);
    }
    accept();
}

// The caller sets DialogReply to the base path, and DialogParam1 to tell whether an estimate is
// calling, before this runs. With a null estimate the user's file is used in its place.
void ShowNumberingSettings(EstimateNumbering* estimate, QWidget* parent)
{
    NumGestion dialog(estimate, parent);
    database::RunModal(dialog);
}

} // namespace management

/*
 * Edits the four-line schedule file through a modal dialog. The constructor builds the controls
 * and then calls Form_Load, which fills the lists, selects the defaults and lays the saved
 * schedule over them. That order matters, because saved values are found by matching them against
 * the list entries. The mode buttons decide which lists are enabled, and OK writes the mode and
 * all three lists back.
 */
#include "mainwindow/Automatism.h"

#include "database/DirectoryFiles.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/TextFiles.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace mainwindow {

using startup::Text;

namespace {

constexpr int ScheduleWindowWidth = 6240;
constexpr int ScheduleWindowHeight = 2985;
// A saved interval above this, such as 121, matches no entry and brings the defaults back.
constexpr int MostIntervalDays = 120;
// Mode, interval, days and hour, in that order; further lines are ignored.
constexpr int ScheduleLineCount = 4;

// Pads with a zero: 7 gives "07", 15 stays "15". The file holds these texts, so a change of format
// would make saved schedules unreadable.
QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// No separator is added, so WindowsFolder has to end with one.
QString ScheduleFile()
{
    return startup::G().WindowsFolder + QLatin1String(ScheduleFileName);
}

// Selects the entry `text` of `list`; false when the list has no such entry.
bool SelectScheduleEntry(QComboBox* list, const QString& text)
{
    const int index = list->findText(text, Qt::MatchExactly);
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}

} // namespace

// Day 3 gives "03", "03 - 18" and "03 - 10 - 17 - 24". The limit of 7 keeps the last of four days
// at 28 or less, a day every month has.
QStringList ScheduleDayEntries()
{
    QStringList entries{Text(8308)};
    const QString joint = QStringLiteral(" - ");
    for (int d = 1; d <= 31; ++d) {
        entries << TwoDigits(d);
        if (d <= 15)
            entries << TwoDigits(d) + joint + TwoDigits(d + 15);
        if (d <= 7)
            entries << QStringList{TwoDigits(d), TwoDigits(d + 7), TwoDigits(d + 14), TwoDigits(d + 21)}.join(joint);
    }
    return entries;
}

Automatism::Automatism(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowFlag(Qt::Tool);
    LblHeading = new QLabel(this);
    QFont bold = LblHeading->font();
    bold.setBold(true);
    LblHeading->setFont(bold);
    // A reference to the pointer, so that the assignment fills the array itself.
    for (QRadioButton*& mode : OptMode) {
        mode = new QRadioButton(this);
        // A change of mode toggles two buttons, the released and the pressed one; only the pressed
        // one acts.
        connect(mode, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                EnableScheduleChoices();
        });
    }
    LblInterval = new QLabel(this);
    CboInterval = new QComboBox(this);
    LblIntervalAfter = new QLabel(this);
    LblDays = new QLabel(this);
    CboDays = new QComboBox(this);
    LblAt = new QLabel(this);
    CboHour = new QComboBox(this);
    LblHour = new QLabel(this);
    OKButton = new QPushButton(this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);

    auto* layout = new QGridLayout(this);
    layout->setVerticalSpacing(2);
    layout->addWidget(LblHeading, 0, 0, 1, 6);
    layout->addWidget(OptMode[0], 1, 0, 1, 6);
    layout->addWidget(OptMode[1], 2, 0, 1, 2);
    layout->addWidget(LblInterval, 2, 2);
    layout->addWidget(CboInterval, 2, 3);
    layout->addWidget(LblIntervalAfter, 2, 4);
    layout->addWidget(OptMode[2], 3, 0, 1, 6);
    layout->addWidget(LblDays, 4, 0);
    layout->addWidget(CboDays, 4, 1, 1, 2);
    layout->addWidget(LblAt, 4, 3, Qt::AlignRight);
    layout->addWidget(CboHour, 4, 4);
    layout->addWidget(LblHour, 4, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons, 5, 0, 1, 6);
    connect(OKButton, &QPushButton::clicked, this, &Automatism::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void Automatism::Form_Load()
{
    setWindowTitle(Text(8299));
    LblHeading->setText(Text(8302));
    OptMode[0]->setText(Text(8303));
    OptMode[1]->setText(Text(8300));
    OptMode[2]->setText(Text(8301));
    LblInterval->setText(Text(8304));
    LblDays->setText(Text(8307));
    LblAt->setText(Text(765));
    LblHour->setText(Text(3079));
    OKButton->setText(Text(340));
    CancelButton->setText(Text(143));
    setFixedSize(ui::TwipsToPixelsX(ScheduleWindowWidth), ui::TwipsToPixelsY(ScheduleWindowHeight));
    database::CenterOnScreen(*this);
    for (int days = 1; days <= MostIntervalDays; ++days)
        CboInterval->addItem(QString::number(days));
    CboDays->addItems(ScheduleDayEntries());
    for (int hour = 0; hour <= 23; ++hour)
        CboHour->addItem(TwoDigits(hour));
    SelectDefaults();
    ReadUpdateSchedule();
    EnableScheduleChoices();
}

// Runs at load, and again after a failed read to undo any list already moved.
void Automatism::SelectDefaults()
{
    CboInterval->setCurrentIndex(0);
    CboDays->setCurrentIndex(0);
    CboHour->setCurrentIndex(0);
    OptMode[0]->setChecked(true);
}

// All or nothing: one missing or unknown value discards the whole saved schedule. Without a file,
// the defaults set by Form_Load stand.
void Automatism::ReadUpdateSchedule()
{
    if (!QFile::exists(ScheduleFile()))
        return;
    const std::optional<QStringList> lines = startup::ReadTextLines(ScheduleFile());
    bool read = lines && lines->size() >= ScheduleLineCount;
    if (read) {
        bool number = false;
        // Trimmed because OKButton_Click writes the mode between spaces, as in " 2 ".
        const int mode = lines->at(0).trimmed().toInt(&number);
        read = number && mode >= int(ScheduleMode::Never) && mode <= int(ScheduleMode::DaysOfMonth);
        // Stops at the first value without an entry; the lists before it have then already
        // changed.
        read = read && SelectScheduleEntry(CboInterval, lines->at(1).trimmed()) &&
               SelectScheduleEntry(CboDays, lines->at(2).trimmed()) &&
               SelectScheduleEntry(CboHour, lines->at(3).trimmed());
        if (read)
            OptMode[std::size_t(mode - 1)]->setChecked(true);
    }
    if (!read)
        SelectDefaults();
}

void Automatism::EnableScheduleChoices()
{
    const bool everyNDays = OptMode[1]->isChecked();
    const bool daysOfMonth = OptMode[2]->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{LblInterval, CboInterval, LblIntervalAfter})
        control->setEnabled(everyNDays);
    for (QWidget* control : std::initializer_list<QWidget*>{LblDays, CboDays, LblAt, CboHour, LblHour})
        control->setEnabled(daysOfMonth);
}

void Automatism::OKButton_Click()
{
    int mode = int(ScheduleMode::Never);
    for (std::size_t i = 0; i < OptMode.size(); ++i)
        if (OptMode[i]->isChecked())
            mode = int(i) + 1;
    // The lists are written whatever the mode, since the reader needs an entry for each. Every 7
    // days, with the other lists untouched, gives " 2 ", "7", text 8308 and "00".
    const QStringList lines{QStringLiteral(" %1 ").arg(mode), CboInterval->currentText(), CboDays->currentText(),
                            CboHour->currentText()};
    const QString windows = startup::G().WindowsFolder;
    if (startup::WriteTextLines(ScheduleFile(), lines)) {
        QFile::remove(windows + QLatin1String(LastAutomaticUpdateFileName));
    } else {
        // After a failed write the schedule file is deleted, so no partial one stays behind if the
        // removal succeeds. The dialog closes in either case.
        ui::MsgBox(Text(3307) + QLatin1Char(' ') + ScheduleFile(), ui::vbCritical);
        QFile::remove(ScheduleFile());
    }
    accept();
}

} // namespace mainwindow

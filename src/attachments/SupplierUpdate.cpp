/*
 * Two modal dialogs for updating a supplier base: one lets the user choose between a local price
 * file and the web list, the other runs the update and shows its progress. They exchange data with
 * their callers through the Dialog fields of startup::G(), so these must be filled before a
 * dialog's timer fires. Both constructors end in Form_Load, which starts a single-shot timer, and
 * the real work begins in its handler. The stop mark set by StopPriceListCheck is shared with the
 * run and is reset on each load.
 */
#include "attachments/SupplierUpdate.h"

#include "attachments/ConfiguratorLaunch.h"
#include "attachments/PriceListRun.h"
#include "attachments/PriceListStamp.h"
#include "attachments/SupplierConfigurations.h"
#include "database/DirectoryFiles.h"
#include "platform/ui/Ui.h"
#include "platform/web/Http.h"
#include "startup/Globals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace attachments {

using startup::Text;

namespace {

constexpr int ConfigurationReadDelayMs = 100;
constexpr int RunStartDelayMs = 50;
constexpr int UpdateWindowWidth = 480;
constexpr int MinutesBeforeAsking = 5;
const QString CRCR = QStringLiteral("\r\r");

// The file pattern of a configuration's price files: the stem of its
// references file, "*." and its extension; "*." alone without an extension.
QString PriceFilePattern(const QString& references)
{
    // Only the last dot counts: "prices.txt" gives "prices*.txt", and "a.b.txt" gives "a.b*.txt".
    const qsizetype dot = references.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("*.");
    return references.left(dot) + QStringLiteral("*.") + references.mid(dot + 1);
}

} // namespace

UpgradeConfig::UpgradeConfig(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowFlag(Qt::Tool);
    Label2 = new QLabel(this);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->setForegroundRole(QPalette::Highlight);
    SSPanel2 = new QPushButton(this);
    SSPanel1 = new QPushButton(this);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(ConfigurationReadDelayMs);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(SSPanel2);
    layout->addWidget(SSPanel1);
    connect(Timer1, &QTimer::timeout, this, &UpgradeConfig::Timer1_Timer);
    connect(SSPanel2, &QPushButton::clicked, this, &UpgradeConfig::SSPanel2_Click);
    connect(SSPanel1, &QPushButton::clicked, this, &UpgradeConfig::SSPanel1_Click);
    // Comes last, because it fills the controls and starts the timer made above.
    Form_Load();
}

void UpgradeConfig::Form_Load()
{
    Label2->clear();
    // Takes back a stop request left by an earlier run.
    StopPriceListCheck(false);
    setWindowTitle(Text(7200));
    SSPanel2->setText(Text(7198));
    SSPanel1->setText(Text(7199));
    // Nothing to choose until the configuration is read.
    SSPanel2->setEnabled(false);
    SSPanel1->setEnabled(false);
    database::CenterOnScreen(*this);
    Timer1->start();
}

// Takes the configuration name from DialogReply and checks it before any button is enabled. A
// missing file or an empty program entry rejects the dialog after a message.
void UpgradeConfig::Timer1_Timer()
{
    Timer1->stop();
    startup::Globals& g = startup::G();
    upgradeIniFile_ = g.DialogReply.trimmed();
    // The same field carries the answer back, so it is emptied at once: closing the dialog without
    // a choice then leaves no configuration name that could be read as an answer.
    g.DialogReply.clear();
    const QString path = ConfigurationFilePath(upgradeIniFile_);
    if (upgradeIniFile_.isEmpty() || !QFileInfo::exists(path)) {
        ui::MsgBox(Text(7194) + g.WindowsFolder, ui::vbCritical);
        reject();
        return;
    }
    if (ConfigurationValue(QStringLiteral("INSTALL"), QStringLiteral("program"), path).isEmpty()) {
        ui::MsgBox(Text(7195) + g.WindowsFolder + upgradeIniFile_, ui::vbCritical);
        reject();
        return;
    }
    Label2->setText(ConfigurationValue(UpgradeSection, QStringLiteral("databasename"), path).toUpper() +
                    QStringLiteral(".TRB"));
    // Each button needs its own "YES" in the configuration. With neither, the dialog opens but
    // offers no choice.
    SSPanel2->setEnabled(ConfigurationSwitch(UpgradeSection, QStringLiteral("allowlocalupgrade"), path));
    SSPanel1->setEnabled(ConfigurationSwitch(UpgradeSection, QStringLiteral("allowremoteupgrade"), path));
}

void UpgradeConfig::SSPanel2_Click()
{
    const QString path = ConfigurationFilePath(upgradeIniFile_);
    const QString references = ConfigurationValue(UpgradeSection, QStringLiteral("localfilereferences"), path);
    const QString suffix = ConfigurationValue(UpgradeSection, QStringLiteral("localfilesuffix"), path).toLower();
    const QString shortName = ConfigurationValue(QStringLiteral("EXCHANGE"), QStringLiteral("shortname"), path);
    const QString pattern = PriceFilePattern(references);
    ui::FileDialogRequest request;
    request.title = Text(7202) + QLatin1Char(' ') + shortName;
    request.folder = ConfigurationValue(UpgradeSection, QStringLiteral("defaultdirectory"), path);
    // The part before the bar is shown, the part behind it selects. For a short name ABC, the
    // pattern "prices*.txt" and the suffix "csv" it reads "ABC, Ms Excel
    // (prices*.txt,*.csv,*.xls)|prices*.txt;*.csv;*.xls".
    request.filter = shortName + QStringLiteral(", Ms Excel (") + pattern + QStringLiteral(",*.") + suffix +
                     QStringLiteral(",*.xls)|") + pattern + QStringLiteral(";*.") + suffix + QStringLiteral(";*.xls");
    // Disabled while the file dialog is open, so a second click cannot open another one.
    SSPanel2->setEnabled(false);
    const QStringList chosen = ui::GetOpenFileNames(request);
    SSPanel2->setEnabled(true);
    // Without a file the dialog stays open, and the user can still take the other way.
    if (chosen.isEmpty() || chosen.first().trimmed().isEmpty())
        return;
    startup::G().DialogReply = chosen.first().trimmed();
    accept();
}

void UpgradeConfig::SSPanel1_Click()
{
    const QString path = ConfigurationFilePath(upgradeIniFile_);
    const QString address = ConfigurationValue(UpgradeSection, QStringLiteral("remotehttpaddress"), path);
    if (address.isEmpty())
        return;
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    // The page is read during this call, so the button is off and the hourglass shown until the
    // answer is known. Both are put back before the result is looked at.
    SSPanel1->setEnabled(false);
    const bool wanted = WebListWanted(address, path);
    SSPanel1->setEnabled(true);
    ui::SetMousePointer(ui::MousePointer::Default);
    if (!wanted)
        return;
    // A fixed word in place of a file path tells the caller that the web list was chosen.
    startup::G().DialogReply = QStringLiteral("INTERNET");
    accept();
}

// Compares the date found among the page's links with the last recorded price update. A newer list
// is wanted without a question; one of the same day or older needs the user's consent, with No as
// the default button. An unreadable page gives a message, a page without a usable date just
// returns false.
bool UpgradeConfig::WebListWanted(const QString& address, const QString& configFile)
{
    const web::Download page = ReadPriceListPage(address);
    if (!page.ok()) {
        ui::WaitSeconds(0.5F);
        ui::MsgBox(Text(735) + QLatin1Char(' ') + address, ui::vbExclamation, QString());
        return false;
    }
    const std::optional<QString> stamp = PriceListDateText(web::PageLinks(page.body, QUrl(address)));
    // Day first: a stamp of 03/04 means 3 April, not 4 March.
    const std::optional<QDate> listed = stamp ? PriceListDate(*stamp, StampOrder::DayFirst) : std::nullopt;
    if (!listed)
        return false;
    const RecordedUpdate last = LastRecordedUpdate(configFile, RecordedUpdateKind::Prices);
    // The order matters, as last.day may be dereferenced only after it is known to hold a value. A
    // missing base or an unknown day makes any dated list welcome.
    if (!last.baseExists || !last.day || *listed > *last.day)
        return true;
    return ui::MsgBox(Text(3972) + CRCR + UpdateDayText(*listed) + QStringLiteral(" - ") + UpdateDayText(*last.day) +
                          CRCR + Text(3973),
                      ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(583)) == ui::vbYes;
}

ConfigUpgrade::ConfigUpgrade(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Label2 = new QLabel(this);
    Label1 = new QLabel(this);
    Label3 = new QLabel(this);
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    Label3->setForegroundRole(QPalette::Highlight);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar2 = new QProgressBar(this);
    // The first bar shows the percentage within a step, the second the stage reached in the whole
    // run.
    ProgressBar1->setRange(0, 100);
    ProgressBar2->setRange(0, LastPriceListStage);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(RunStartDelayMs);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* control : std::initializer_list<QWidget*>{Label2, Label1, Label3, ProgressBar1, ProgressBar2})
        layout->addWidget(control);
    setMinimumWidth(UpdateWindowWidth);
    connect(Timer1, &QTimer::timeout, this, &ConfigUpgrade::Timer1_Timer);
    Form_Load();
}

void ConfigUpgrade::Form_Load()
{
    Label1->setText(Text(4689));
    Label2->setText(Text(4689));
    WaitMinutes = 0;
    StopPriceListCheck(false);
    database::CenterOnScreen(*this);
    Timer1->start();
}

// Performs the whole update inside this one timer call. The window is repainted meanwhile only
// because the progress callbacks process events. The result of the dialog is Accepted only when
// the run reports no failure.
void ConfigUpgrade::Timer1_Timer()
{
    Timer1->stop();
    startup::Globals& g = startup::G();
    // Only the exact word UPGFROMLOCAL selects the local way. Anything else in DialogReply counts
    // as not local.
    PriceListSource source{g.DialogParam1, g.DialogReply == QLatin1String("UPGFROMLOCAL"), g.DialogParam2,
                           g.DialogParam3};
    PriceListProgress progress;
    progress.stage = [this](int stage) {
        ProgressBar2->setValue(stage);
        QCoreApplication::processEvents();
    };
    progress.step = [this](int percent) {
        // Repeated reports of the same percentage are skipped, which spares a round of event
        // processing for each.
        if (ProgressBar1->value() != percent) {
            ProgressBar1->setValue(percent);
            QCoreApplication::processEvents();
        }
    };
    progress.caption = [this](const QString& caption) {
        Label3->setText(caption);
        QCoreApplication::processEvents();
    };
    progress.keepWaiting = [this] { return WaitingQuestion(); };
    progress.waitTickMs = WaitTickMs;
    PriceListRun run(source, progress);
    // Must come before PricesFile and the two captions are asked for, as they describe the
    // prepared source.
    run.Prepare();
    if (source.local && run.PricesFile().isEmpty())
        g.DialogParam3.clear();
    Label2->setText(run.KindCaption());
    Label1->setText(run.SourceCaption());
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    const std::optional<PriceListMessage> failure = run.Run();
    ui::SetMousePointer(ui::MousePointer::Default);
    // The stop mark is set on any failure, also on one that arrives without a text and so shows no
    // message below.
    if (failure)
        StopPriceListCheck(true);
    if (failure && !failure->text.isEmpty())
        ui::MsgBox(failure->text, failure->icon, failure->title);
    // A warning is shown only after a successful run, and the dialog is still accepted.
    if (const std::optional<PriceListMessage> warning = run.Warning(); warning && !failure)
        ui::MsgBox(warning->text, warning->icon, warning->title);
    done(failure ? QDialog::Rejected : QDialog::Accepted);
}

// Called while the run waits, and returns whether to go on. The first five calls only count up and
// return true; the sixth asks. The counter then stays at five, so each later call asks again.
bool ConfigUpgrade::WaitingQuestion()
{
    if (WaitMinutes < MinutesBeforeAsking) {
        ++WaitMinutes;
        return true;
    }
    const int answer = ui::MsgBox(Text(1366) + CRCR + Text(6676) + CRCR + Text(6816),
                                  ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, Text(6267));
    // Any answer but Yes ends the waiting and sets the stop mark. No is the default button, so
    // pressing Enter stops the run.
    GetAwayFromTimer = answer != ui::vbYes;
    if (GetAwayFromTimer)
        StopPriceListCheck(true);
    return !GetAwayFromTimer;
}

} // namespace attachments

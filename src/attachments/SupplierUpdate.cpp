#include "attachments/SupplierUpdate.h"

#include "attachments/ConfiguratorLaunch.h"
#include "attachments/PriceListRun.h"
#include "attachments/SupplierConfigurations.h"
#include "database/DirectoryFiles.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace attachments {

using startup::Text;

namespace {

constexpr int ConfigurationReadDelayMs = 100;
constexpr int RunStartDelayMs = 50;
constexpr int UpdateWindowWidth = 480;

// The file pattern of a configuration's price files: the stem of its
// references file, "*." and its extension; "*." alone without an extension.
QString PriceFilePattern(const QString& references)
{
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
    Form_Load();
}

void UpgradeConfig::Form_Load()
{
    Label2->clear();
    setWindowTitle(Text(7200));
    SSPanel2->setText(Text(7198));
    SSPanel1->setText(Text(7199));
    // Nothing to choose until the configuration is read.
    SSPanel2->setEnabled(false);
    SSPanel1->setEnabled(false);
    database::CenterOnScreen(*this);
    Timer1->start();
}

void UpgradeConfig::Timer1_Timer()
{
    Timer1->stop();
    startup::Globals& g = startup::G();
    upgradeIniFile_ = g.DialogReply.trimmed();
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
    request.filter = shortName + QStringLiteral(", Ms Excel (") + pattern + QStringLiteral(",*.") + suffix +
                     QStringLiteral(",*.xls)|") + pattern + QStringLiteral(";*.") + suffix + QStringLiteral(";*.xls");
    SSPanel2->setEnabled(false);
    const QStringList chosen = ui::GetOpenFileNames(request);
    SSPanel2->setEnabled(true);
    if (chosen.isEmpty() || chosen.first().trimmed().isEmpty())
        return;
    startup::G().DialogReply = chosen.first().trimmed();
    accept();
}

void UpgradeConfig::SSPanel1_Click()
{
    const QString path = ConfigurationFilePath(upgradeIniFile_);
    if (ConfigurationValue(UpgradeSection, QStringLiteral("remotehttpaddress"), path).isEmpty())
        return;
    startup::G().DialogReply = QStringLiteral("INTERNET");
    accept();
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
    database::CenterOnScreen(*this);
    Timer1->start();
}

void ConfigUpgrade::Timer1_Timer()
{
    Timer1->stop();
    startup::Globals& g = startup::G();
    PriceListSource source{g.DialogParam1, g.DialogReply == QLatin1String("UPGFROMLOCAL"), g.DialogParam2,
                           g.DialogParam3};
    PriceListProgress progress;
    progress.stage = [this](int stage) {
        ProgressBar2->setValue(stage);
        QCoreApplication::processEvents();
    };
    progress.step = [this](int percent) {
        if (ProgressBar1->value() != percent) {
            ProgressBar1->setValue(percent);
            QCoreApplication::processEvents();
        }
    };
    progress.caption = [this](const QString& caption) {
        Label3->setText(caption);
        QCoreApplication::processEvents();
    };
    PriceListRun run(source, progress);
    run.Prepare();
    if (source.local && run.PricesFile().isEmpty())
        g.DialogParam3.clear();
    Label2->setText(run.KindCaption());
    Label1->setText(run.SourceCaption());
    ui::SetMousePointer(ui::MousePointer::Hourglass);
    const std::optional<PriceListMessage> failure = run.Run();
    ui::SetMousePointer(ui::MousePointer::Default);
    if (failure && !failure->text.isEmpty())
        ui::MsgBox(failure->text, failure->icon, failure->title);
    if (const std::optional<PriceListMessage> warning = run.Warning(); warning && !failure)
        ui::MsgBox(warning->text, warning->icon, warning->title);
    done(failure ? QDialog::Rejected : QDialog::Accepted);
}

} // namespace attachments

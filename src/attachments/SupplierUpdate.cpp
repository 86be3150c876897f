#include "attachments/SupplierUpdate.h"

#include "attachments/ConfiguratorLaunch.h"
#include "attachments/SupplierConfigurations.h"
#include "database/DirectoryFiles.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"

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

const QString UpgradeSection = QStringLiteral("UPGRADE");
constexpr int ConfigurationReadDelayMs = 100;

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
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    StartButton = new QPushButton(this);
    CloseButton = new QPushButton(this);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* control : std::initializer_list<QWidget*>{Label1, Label2, Label3, ProgressBar1})
        layout->addWidget(control);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(StartButton);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

void ConfigUpgrade::Form_Load()
{
    const startup::Globals& g = startup::G();
    const QString config = ConfigurationFilePath(g.DialogParam1);
    Label1->setText(ConfigurationValue(UpgradeSection, QStringLiteral("databasename"), config).toUpper() +
                    QStringLiteral(".TRB"));
    Label2->setText(g.DialogReply == QLatin1String("UPGFROMLOCAL") ? g.DialogParam2 + g.DialogParam3 : Text(7199));
    StartButton->setText(Text(7200));
    // The update run is not built yet.
    StartButton->setEnabled(false);
    CloseButton->setText(Text(244));
    CloseButton->setDefault(true);
    database::CenterOnScreen(*this);
}

} // namespace attachments

#include "printing/PortraitLanscape.h"

#include "startup/Globals.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

using startup::Text;

PortraitLanscape::PortraitLanscape(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Text(5151));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    Option1[0] = new QRadioButton(Text(3545), this);
    Option1[1] = new QRadioButton(Text(3544), this);
    Command1 = new QPushButton(Text(285), this);
    Command2 = new QPushButton(Text(143), this);
    Command1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Option1[0]);
    layout->addWidget(Option1[1]);
    layout->addLayout(buttons);
    startup::Globals& g = startup::G();
    Option1[g.DialogReply == QLatin1String("L") ? 1 : 0]->setChecked(true);
    g.DialogReply.clear();
    connect(Command1, &QPushButton::clicked, this, &PortraitLanscape::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

void PortraitLanscape::Command1_Click()
{
    startup::G().DialogReply = Option1[0]->isChecked() ? QStringLiteral("P") : QStringLiteral("L");
    accept();
}

} // namespace reports

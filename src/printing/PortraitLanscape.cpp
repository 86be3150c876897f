/*
 * Offers the two orientations as radio buttons and exchanges the answer through the global
 * DialogReply. A caller puts its preset there before constructing the dialog and reads the answer
 * once it has closed, since the constructor consumes the preset and only OK writes a reply.
 */
#include "printing/PortraitLanscape.h"

#include "database/DirectoryFiles.h"
#include "platform/ui/Twips.h"
#include "startup/Globals.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

using startup::Text;

namespace {

constexpr int FormWidthTwips = 3255;
constexpr int FormHeightTwips = 1380;

} // namespace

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
    // The form's size, or more where the fonts ask for it.
    const QSize form(ui::TwipsToPixelsX(FormWidthTwips), ui::TwipsToPixelsY(FormHeightTwips));
    // Takes the larger of the two sizes in each direction, so that long texts are not cut.
    setFixedSize(sizeHint().expandedTo(form));
    database::CenterOnScreen(*this);
    startup::Globals& g = startup::G();
    // Anything other than "L", an empty reply included, selects portrait.
    Option1[g.DialogReply == QLatin1String("L") ? 1 : 0]->setChecked(true);
    // Emptied only after the preset is read; Cancel or closing the window then leaves no earlier
    // answer behind.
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

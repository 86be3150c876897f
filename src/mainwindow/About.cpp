/*
 * Builds the about dialog from plain labels over a drawn picture and makes some of them act as
 * links and as a close button. The constructor places the labels in twips, then calls Form_Load,
 * which fills in the texts and addresses and centres the dialog on the primary screen. Labels have
 * no click signal, so the links and the bottom strip send their mouse events through eventFilter.
 * From there a link goes to LinkLabel_Click by its index, while the strip accepts the dialog. The
 * index ties the texts set in Form_Load to the cases of LinkLabel_Click, so both must keep the
 * same order.
 */
#include "mainwindow/About.h"

#include "mainwindow/URLCalls.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LocalWorkFolders.h"
#include "startup/MainSettings.h"
#include "startup/Presentation.h"
#include "startup/UserSettingsFolder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace mainwindow {

using startup::Text;

namespace {

// Size in twips.
constexpr int AboutWidth = 9525;
constexpr int AboutHeight = 7890;
constexpr int AboutStripHeight = 510;
constexpr int CloseText = 244;

// The rectangle is in twips and is converted here. The parent owns the label, so nobody has to
// delete it.
QLabel* AboutLabel(QWidget* parent, const QRect& twips, const QColor& colour, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setGeometry(startup::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

QString AboutVersionText()
{
    // Only the first three parts are used. A missing part reads as empty text, so "5.2" gives
    // "5.2. " instead of failing.
    const QStringList parts = startup::InstalledVersionText().split(QLatin1Char('.'));
    QString version =
        parts.value(0) + QLatin1Char('.') + parts.value(1) + QLatin1Char('.') + parts.value(2) + QLatin1Char(' ');
    if (startup::G().TerminalServerMode)
        version += QStringLiteral("UNDER CITRIX");
    return version;
}

About::About(QWidget* owner) : QDialog(owner, Qt::Tool)
{
    const QSize size = startup::TwipsRect(0, 0, AboutWidth, AboutHeight).size();
    setFixedSize(size);
    // Created before the other labels, because later siblings are stacked above earlier ones; made
    // last, it would cover them.
    auto* background = new QLabel(this);
    background->setGeometry(rect());
    background->setPixmap(startup::DrawProductPicture(size));

    const QColor blue(0x1C, 0x3D, 0x9E);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    Label2 = AboutLabel(this, QRect(4800, 120, 4500, 300), blue, right);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label3 = AboutLabel(this, QRect(4800, 420, 4500, 300), blue, right);
    Label4 = AboutLabel(this, QRect(4800, 720, 4500, 300), blue, right);
    Label5 = AboutLabel(this, QRect(240, 3840, 4500, 300), Qt::black, left);
    Label5->hide();
    for (int i = 0; i < int(LinkLabel.size()); ++i) {
        // Each link sits 300 twips below the one before: index 0 at 4140, index 4 at 5340.
        LinkLabel[std::size_t(i)] = AboutLabel(this, QRect(240, 4140 + 300 * i, 4500, 300), blue, left);
        QFont underlined = LinkLabel[std::size_t(i)]->font();
        underlined.setUnderline(true);
        LinkLabel[std::size_t(i)]->setFont(underlined);
        LinkLabel[std::size_t(i)]->setCursor(Qt::PointingHandCursor);
        LinkLabel[std::size_t(i)]->installEventFilter(this);
    }
    Label1 = AboutLabel(this, QRect(240, 6480, 9045, 300), Qt::darkGray, left);

    Strip = AboutLabel(this, QRect(0, AboutHeight - AboutStripHeight, AboutWidth, AboutStripHeight), Qt::white,
                       Qt::AlignCenter);
    // A label does not paint its own background by default; without this the strip's blue would
    // not show behind the white text.
    Strip->setAutoFillBackground(true);
    QPalette strip = Strip->palette();
    strip.setColor(QPalette::Window, blue);
    Strip->setPalette(strip);
    Strip->setCursor(Qt::PointingHandCursor);
    Strip->installEventFilter(this);
    Form_Load();
}

void About::Form_Load()
{
    setWindowTitle(Text(3572));
    Label1->setText(Text(6706));
    Label2->setText(QCoreApplication::applicationName());
    Label3->setText(AboutVersionText());
    Label4->setText(startup::ProgramVersionText);
    Label5->setText(Text(2963));
    Strip->setText(Text(CloseText));
    const MakerAddresses addresses = ReadMakerAddresses();
    // The position in this array is the index LinkLabel_Click gets. Mail addresses are shown bare
    // and get their "mailto:" only on a click.
    const QString sites[] = {addresses.ProductSite, addresses.MakerSite, addresses.FormerMakerSite,
                             addresses.SupportMail, addresses.SecondSupportMail};
    for (std::size_t i = 0; i < LinkLabel.size(); ++i)
        LinkLabel[i]->setText(sites[i]);
    // The primary screen can be null, and then the dialog keeps its default place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(startup::GetCenteredLeft(area.left(), area.width(), width()),
             startup::GetCenteredTop(area.top(), area.height(), height()));
    }
}

void About::LinkLabel_Click(int index)
{
    // The addresses are read again at each click, not taken from the label texts.
    const MakerAddresses addresses = ReadMakerAddresses();
    switch (index) {
    case 0: OpenDocument(addresses.ProductSite); break;
    case 1: OpenMakerWebSite(); break;
    case 2: OpenDocument(addresses.FormerMakerSite); break;
    case 3: OpenDocument(QStringLiteral("mailto:") + addresses.SupportMail); break;
    default: OpenDocument(QStringLiteral("mailto:") + addresses.SecondSupportMail); break;
    }
}

bool About::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of the left button; other events go on to the base class untouched.
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QDialog::eventFilter(watched, event);
    if (watched == Strip) {
        accept();
        // Returning true ends the handling here, so the label does not get the release as well.
        return true;
    }
    for (std::size_t i = 0; i < LinkLabel.size(); ++i)
        if (watched == LinkLabel[i]) {
            LinkLabel_Click(int(i));
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

} // namespace mainwindow

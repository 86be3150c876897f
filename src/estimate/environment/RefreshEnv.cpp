/*
 * Builds a small frameless window that stays on top and names the task being worked on. The
 * constructor creates the panel and its two labels, then has Form_Load fill in the captions, fix
 * the size and place the window. From then on ShowTask replaces the second label's text and lets
 * it be drawn.
 */
#include "estimate/environment/RefreshEnv.h"

#include "platform/ui/Twips.h"
#include "startup/GeneralUtilities.h"
#include "startup/LanguageTable.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QScreen>

namespace environment {

namespace {

constexpr int RefreshEnvWidthTwips = 8910;
constexpr int RefreshEnvHeightTwips = 1215;

QRect TwipsRect(int left, int top, int width, int height)
{
    return {ui::TwipsToPixelsX(left), ui::TwipsToPixelsY(top), ui::TwipsToPixelsX(width), ui::TwipsToPixelsY(height)};
}

} // namespace

RefreshEnv::RefreshEnv(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    RecalculPanel = new QFrame(this);
    RecalculPanel->setFrameShape(QFrame::Panel);
    RecalculPanel->setFrameShadow(QFrame::Raised);
    Label1 = new QLabel(RecalculPanel);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setGeometry(TwipsRect(120, 360, 3015, 735));
    Label2 = new QLabel(RecalculPanel);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    QPalette palette = Label2->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    Label2->setPalette(palette);
    Label2->setGeometry(TwipsRect(3240, 360, 5535, 195));
    // Comes last because it uses RecalculPanel and Label1, which must exist by then.
    Form_Load();
}

void RefreshEnv::Form_Load()
{
    SetRefreshEnvCaptions();
    resize(ui::TwipsToPixelsX(RefreshEnvWidthTwips), ui::TwipsToPixelsY(RefreshEnvHeightTwips));
    // Needs the final size set just above: rect() is read once, and the panel does not follow a
    // later resize.
    RecalculPanel->setGeometry(rect());
    // Up and left of the screen's centre by a sixth of the screen.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(startup::GetCenteredLeft(area.left(), area.width(), width()) - area.width() / 6,
             startup::GetCenteredTop(area.top(), area.height(), height()) - area.height() / 6);
    }
}

void RefreshEnv::SetRefreshEnvCaptions()
{
    setWindowTitle(startup::Text(5635));
    // A caption wrapped on two lines keeps its colon with its last word.
    QString caption = startup::Text(4679);
    // In "Task :" the blank at index 4 of the 6 characters becomes non-breaking, so the colon
    // cannot wrap onto a line of its own.
    if (caption.endsWith(QLatin1String(" :")))
        caption[caption.size() - 2] = QChar::Nbsp;
    Label1->setText(caption);
}

void RefreshEnv::ShowTask(const QString& text)
{
    Label2->setText(text);
    // Work that keeps the thread busy would otherwise leave the new text undrawn. A call too soon
    // after the last pass leaves its text waiting for a later one.
    events_.LetEventsRun();
}

} // namespace environment

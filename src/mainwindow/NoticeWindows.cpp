/*
 * Turns web check results into small notice windows and carries out the click on them. The base
 * window builds the labels and timers and sends left clicks from its surface and its labels to the
 * virtual FollowNotice; only the close picture goes to close() instead. The release notice may put
 * a click off while windows are disabled, then opens an information page, or closes the estimates
 * before the update page. The price list notice closes itself and hands over to the configuration
 * upgrade.
 */
#include "mainwindow/NoticeWindows.h"

#include "mainwindow/Globals.h"
#include "mainwindow/InternetCommands.h"
#include "mainwindow/MDITR.h"
#include "mainwindow/ReleaseChecks.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/Globals.h"
#include "startup/Presentation.h"
#include "startup/ViewState.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTimer>

namespace mainwindow {

namespace {

using startup::Text;

constexpr int NoticeWidthTwips = 3555;
constexpr int NoticeHeightTwips = 1065;
constexpr int AboveFrameTwips = 400;
constexpr int LeftOfFrameTwips = 150;
constexpr int CloseAfterMs = 8000;
constexpr int ReplayAfterMs = 3000;
constexpr int PriceListText = 9215;
constexpr int PriceListActionText = 9216;

bool NoEstimateOpen()
{
    // Goes by the view state string alone: "X" is the one value taken as no estimate open.
    return startup::GetWhereAmIString() == QLatin1String("X");
}

// Closes every estimate for the update page; true when none is left open.
bool CloseEstimatesForUpdate(MDITR& frame)
{
    // The flag is up only while QuitAnyway runs. Success is judged afterwards from the view state,
    // so an estimate that stayed open gives false.
    G().ClosingForUpdate = true;
    frame.QuitAnyway();
    G().ClosingForUpdate = false;
    return NoEstimateOpen();
}

QPointer<NewConfig>& PriceListNotice()
{
    // The QPointer turns null once the notice is deleted, so a later call never closes a dead
    // window.
    static QPointer<NewConfig> notice;
    return notice;
}

} // namespace

NoticeWindow::NoticeWindow(MDITR& frame)
    : QWidget(&frame, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), frame_(frame)
{
    // close() then also deletes the notice, but through the event loop, so a handler that calls
    // close() can still return normally.
    setAttribute(Qt::WA_DeleteOnClose);
    // Keeps the keyboard focus where the user is typing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    // At 96 dpi, 15 twips make a pixel: 3555 x 1065 twips is 237 x 71 pixels.
    setFixedSize(ui::TwipsToPixelsX(NoticeWidthTwips), ui::TwipsToPixelsY(NoticeHeightTwips));
    setCursor(Qt::PointingHandCursor);

    Picture1 = new QLabel(this);
    Picture1->setPixmap(startup::ProgramIcon().pixmap(32, 32));
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    for (QLabel* label : {Label1, Label2}) {
        label->setWordWrap(true);
        label->setForegroundRole(QPalette::ToolTipText);
    }
    ClosePicture = new QLabel(this);
    ClosePicture->setPixmap(style()->standardIcon(QStyle::SP_TitleBarCloseButton).pixmap(12, 12));
    ClosePicture->setCursor(Qt::ArrowCursor);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->addWidget(Picture1, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(Label1, 0, 1);
    layout->addWidget(ClosePicture, 0, 2, Qt::AlignTop);
    layout->addWidget(Label2, 1, 1, 1, 2);
    for (QWidget* part : {static_cast<QWidget*>(Picture1), static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                          static_cast<QWidget*>(ClosePicture)})
        part->installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setInterval(CloseAfterMs);
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);
    Timer1->start();
    // Not started here: FollowReleaseNotice starts it when a click has to wait.
    Timer2 = new QTimer(this);
    Timer2->setInterval(ReplayAfterMs);
    connect(Timer2, &QTimer::timeout, this, [this] { FollowNotice(); });
}

void NoticeWindow::PlaceOverFrame()
{
    const QRect main = frame_.frameGeometry();
    // With the frame at x = 0, 1000 pixels wide, at 96 dpi: 1000 - 237 - 10 puts the left edge at
    // 753.
    move(main.left() + main.width() - width() - ui::TwipsToPixelsX(LeftOfFrameTwips),
         main.top() + main.height() - height() - ui::TwipsToPixelsY(AboveFrameTwips));
}

bool NoticeWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == ClosePicture)
            close();
        else
            FollowNotice();
        // Consuming the release keeps it from also reaching mouseReleaseEvent, which would follow
        // the same click twice.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void NoticeWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FollowNotice();
}

NewOne::NewOne(MDITR& frame, ReleaseChecks& checks) : NoticeWindow(frame), checks_(checks) {}

void NewOne::Form_Load()
{
    const startup::Globals& g = startup::G();
    PlaceOverFrame();
    Label1->setText(Text(6589) + QLatin1Char(' ') + checks_.AvailableRevision + QLatin1Char(' ') + Text(1954));
    Label2->setText(Text(g.TerminalServerMode || g.LockingAllow ? 1562 : 1561));
}

void NewOne::FollowReleaseNotice()
{
    // Neither a close nor a replay may fire while the question below is open.
    Timer1->stop();
    Timer2->stop();
    if (startup::G().WindowsDisabled) {
        if (checks_.GlobalCountCheck > MostWebCheckRetries) {
            checks_.QuitBrowser();
            close();
        } else {
            // The replay comes after 3 s and the closing timer restarts at 8 s, so the notice
            // outlives the wait. Once the count passes MostWebCheckRetries, the notice gives up
            // and closes.
            Timer2->start();
            Timer1->start();
            ++checks_.GlobalCountCheck;
        }
        return;
    }
    checks_.QuitBrowser();
    // The release kind is read back from the label, ignoring case, so Form_Load must have filled
    // it first.
    const bool beta = Label1->text().toUpper().contains(Text(BetaReleaseText).toUpper());
    if (startup::G().LockingAllow) {
        if (beta)
            frame_.CallTheInfoBetaWebPage();
        else
            frame_.CallTheInfoWebPage();
        close();
        return;
    }
    if (!NoEstimateOpen()) {
        const int answer =
            ui::MsgBox(Text(3907) + QLatin1Char('\n') + Text(2090), ui::vbYesNo | ui::vbQuestion, Text(2788));
        if (answer != ui::vbYes) {
            close();
            return;
        }
    }
    // The update page ends the program: only once every estimate is closed.
    if (!CloseEstimatesForUpdate(frame_))
        return;
    QCoreApplication::processEvents();
    if (beta)
        frame_.CallTheUpdateBetaWebPage();
    else
        frame_.CallTheUpdateWebPage();
}

void NewOne::closeEvent(QCloseEvent* event)
{
    // However the notice is closed, both check timers stop with it.
    checks_.ReleaseTimer->stop();
    checks_.BetaTimer->stop();
    NoticeWindow::closeEvent(event);
}

NewConfig::NewConfig(MDITR& frame, const QString& baseName, const QString& configFile)
    : NoticeWindow(frame), configFile_(configFile)
{
    Label1->setText(Text(PriceListText) + QLatin1Char(' ') + baseName);
    Label2->setText(Text(PriceListActionText));
}

void NewConfig::FollowNotice()
{
    // Name and frame are copied out first, so nothing is read from the notice after close().
    const QString configName = QFileInfo(configFile_).fileName();
    MDITR& frame = frame_;
    close();
    OfferConfigurationUpgrade(frame, configName);
}

void ShowPriceListNotice(MDITR& frame, const QString& baseName, const QString& configFile)
{
    QPointer<NewConfig>& notice = PriceListNotice();
    if (notice)
        notice->close();
    notice = new NewConfig(frame, baseName, configFile);
    notice->PlaceOverFrame();
    notice->show();
}

} // namespace mainwindow

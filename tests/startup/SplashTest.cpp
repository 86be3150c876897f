/*
 * Checks the splash window: its texts and position, its closing by timer, its reload on top, and
 * the news window that may open when it closes. The window frees itself after closing, so tests
 * hold it through a QPointer that turns null at that moment. G().SplashShown and
 * Presentation::Loaded() must follow the window's life. Texts come from the language strings,
 * which some tests change before the window is created because it reads them while loading.
 */
#include "TestSupport.h"

#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/Presentation.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace startup;

namespace {

// The caller gets a tracking pointer and not ownership: a test ends the window with close() or
// through its timer, and must not delete it as well.
QPointer<Presentation> ShowSplash()
{
    QPointer<Presentation> splash(new Presentation);
    splash->show();
    return splash;
}

} // namespace

TEST(Splash, ShowsItsTextsAndClosesByItsTimer)
{
    EXPECT_FALSE(G().SplashShown);
    QPointer<Presentation> splash = ShowSplash();
    EXPECT_TRUE(G().SplashShown);
    EXPECT_EQ(Presentation::Loaded(), splash.data());
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FALSE(splash->Picture1->pixmap().isNull());
    EXPECT_EQ(splash->Label1->text(), Text(6699) + QStringLiteral(" 6.10"));
    EXPECT_TRUE(splash->Label1->isVisible());
    EXPECT_EQ(splash->Label5->text(), Text(4748));
    EXPECT_EQ(splash->Label6->text(), Text(5416));
    EXPECT_EQ(splash->Label8->text(), Text(6706));
    EXPECT_EQ(splash->Label10->text(), Text(3165));
    // Label10 is in this list although its text was checked above: it is filled but stays hidden.
    for (QLabel* hidden : {splash->Label4, splash->Label7, splash->Label9, splash->Label10, splash->Image1})
        EXPECT_FALSE(hidden->isVisible());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // One pixel of difference is allowed, since centres are whole numbers and an odd difference in
    // size cannot be split evenly.
    EXPECT_LE(std::abs(splash->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(splash->geometry().center().y() - screen.center().y()), 1);

    EXPECT_TRUE(splash->Timer1->isActive());
    EXPECT_EQ(splash->Timer1->interval(), 2000);
    // qWaitFor keeps the event loop running, which both the timer and the freeing of the window
    // need. The 10 second limit leaves ample room over the 2 second interval.
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 10000)) << "the timer closes and frees the window";
    EXPECT_FALSE(G().SplashShown);
    EXPECT_EQ(Presentation::Loaded(), nullptr);
}

TEST(Splash, BlankVersionTextKeepsThePlaceholder)
{
    G().LanguageStrings[6699] = QStringLiteral("  ");
    QPointer<Presentation> splash = ShowSplash();
    EXPECT_EQ(splash->Label1->text(), Text(6984));
    splash->close();
}

TEST(Splash, TerminalServerModeShowsItsPicture)
{
    G().TerminalServerMode = true;
    QPointer<Presentation> splash = ShowSplash();
    EXPECT_TRUE(splash->Image1->isVisible());
    splash->close();
}

TEST(Splash, KeepMeOnTopLoadsAgainInPlace)
{
    QPointer<Presentation> splash = ShowSplash();
    const QPoint position = splash->pos();
    // Clearing a label and stopping the timer leaves traces that only a fresh load can undo, which
    // the checks after KeepMeOnTop() look for.
    splash->Label5->clear();
    splash->Timer1->stop();
    splash->KeepMeOnTop();
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags change, so it has to be shown again after the on-top flag
    // is set.
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->pos(), position);
    EXPECT_EQ(splash->Label5->text(), Text(4748));
    EXPECT_TRUE(splash->Timer1->isActive());
    EXPECT_TRUE(G().SplashShown);
    splash->close();
    EXPECT_FALSE(G().SplashShown);
}

TEST(Splash, WhatsNewOpensWhenTheSplashClosesOnlyWhenDue)
{
    // The window is due only when string 7078 is "FR" and the version last shown is not the
    // current 6.10; "0" counts as an older one.
    const struct {
        const char* language;
        const char* shownVersion;
        bool opens;
    } cases[] = {
        {"FR", "6.00", true},
        {"FR", "0", true},
        {"FR", "6.10", false},
        {"EN", "6.00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.shownVersion);
        G().LanguageStrings[7078] = QString::fromLatin1(c.language);
        G().WhatsNewShownVersion = QString::fromLatin1(c.shownVersion);
        int opened = 0;
        G().ShowWhatsNewWindow = [&] { ++opened; };
        QPointer<Presentation> splash = ShowSplash();
        // Calling the handler directly avoids the 2 second wait for each row.
        splash->Timer1_Timer();
        EXPECT_EQ(opened, c.opens ? 1 : 0);
        EXPECT_FALSE(G().SplashShown);
        // The pointer can still be used here: the window is closed, but no event loop has run
        // since to free it.
        EXPECT_FALSE(splash->isVisible());
        EXPECT_EQ(WhatsNewIsDue(), c.opens);
    }
}

/*
 * Checks that desktop::ActivateProgramWindow brings a program's window to the front, given only
 * its process id. The suite starts Xvfb and then openbox, points DISPLAY at that server and keeps
 * one xcb connection to ask which window is active. Started programs print their window ids, which
 * the tests compare with the active window the manager reports. The order counts: the server must
 * name its display before the manager and the connection start, and they are let go in reverse.
 * The last test stands outside the fixture and needs no server.
 */
#include "platform/desktop/WindowActivation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <memory>

namespace {

// A private X server with a window manager, started once for these tests;
// DISPLAY names it while they run.
class X11Session : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
            skipReason_ = "Xvfb is not installed (Debian package xvfb)";
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            skipReason_ = "openbox is not installed (Debian package openbox)";
            return;
        }
        // A null array means DISPLAY was unset; the teardown uses that to choose between restoring
        // and unsetting it.
        oldDisplay_ = qgetenv("DISPLAY");
        server_ = std::make_unique<QProcess>();
        // With -displayfd the server picks a free display number itself and writes it to the given
        // descriptor, here standard output, so no number has to be guessed.
        server_->start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        QByteArray number;
        const QDeadlineTimer deadline(10000);
        // The number may arrive in pieces, and only the newline shows that it is complete. A
        // server that exits or stays silent ends the loop through waitForReadyRead.
        while (!number.endsWith('\n') && server_->waitForReadyRead(int(deadline.remainingTime())))
            number += server_->readAllStandardOutput();
        if (!number.endsWith('\n')) {
            skipReason_ = "Xvfb did not start";
            return;
        }
        // An answer of 99 and a newline becomes :99. openbox inherits the variable and
        // xcb_connect(nullptr) reads it, so it has to be set before both.
        qputenv("DISPLAY", ':' + number.trimmed());
        manager_ = std::make_unique<QProcess>();
        manager_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        connection_ = xcb_connect(nullptr, nullptr);
        xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(connection_, &ewmh_), nullptr);
        // This loop shares the ten seconds already running for the server start. Running out
        // records nothing here; SetUp then asks for the manager again.
        while (!ManagerManagesAWindow() && !deadline.hasExpired())
            QThread::msleep(20);
    }

    static void TearDownTestSuite()
    {
        // The connection is still null when the setup returned early, and ewmh_ was then never
        // filled.
        if (connection_) {
            xcb_ewmh_connection_wipe(&ewmh_);
            xcb_disconnect(connection_);
            connection_ = nullptr;
        }
        // The manager goes before the server it is a client of. Either pointer is null if its
        // process was never made.
        for (QProcess* process : {manager_.get(), server_.get()}) {
            if (process) {
                process->kill();
                process->waitForFinished();
            }
        }
        manager_.reset();
        server_.reset();
        if (!oldDisplay_.isNull())
            qputenv("DISPLAY", oldDisplay_);
        else
            qunsetenv("DISPLAY");
    }

    void SetUp() override
    {
        if (!skipReason_.empty())
            GTEST_SKIP() << skipReason_;
        ASSERT_TRUE(ManagerRuns()) << "openbox did not take the display";
    }

    // True once the window manager lists a window mapped for the purpose: it has
    // ended its start.
    static bool ManagerManagesAWindow()
    {
        if (!ManagerRuns())
            return false;
        xcb_screen_t* screen = ewmh_.screens[0];
        const xcb_window_t probe = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection_, probe);
        xcb_flush(connection_);
        bool listed = false;
        const QDeadlineTimer deadline(1000);
        // The manager adds the probe to its client list in its own time, so the list is read again
        // every 20 ms for up to a second.
        while (!listed && !deadline.hasExpired()) {
            QThread::msleep(20);
            xcb_ewmh_get_windows_reply_t clients;
            if (xcb_ewmh_get_client_list_reply(&ewmh_, xcb_ewmh_get_client_list(&ewmh_, 0), &clients, nullptr)) {
                listed = std::find(clients.windows, clients.windows + clients.windows_len, probe) !=
                         clients.windows + clients.windows_len;
                xcb_ewmh_get_windows_reply_wipe(&clients);
            }
        }
        // The probe goes whether it was listed or not, so that it cannot hold the focus during the
        // tests; a further try makes a new one.
        xcb_destroy_window(connection_, probe);
        xcb_flush(connection_);
        return listed;
    }

    // A window manager following EWMH names a window of its own in a property of the root window;
    // no reply or no window means none is running yet.
    static bool ManagerRuns()
    {
        xcb_window_t check = XCB_NONE;
        return xcb_ewmh_get_supporting_wm_check_reply(
                   &ewmh_, xcb_ewmh_get_supporting_wm_check(&ewmh_, ewmh_.screens[0]->root), &check, nullptr) &&
               check != XCB_NONE;
    }

    static xcb_window_t ActiveWindow()
    {
        xcb_window_t active = XCB_NONE;
        xcb_ewmh_get_active_window_reply(&ewmh_, xcb_ewmh_get_active_window(&ewmh_, 0), &active, nullptr);
        return active;
    }

    // Waits (at most five seconds) until `window` is seen active: the window manager may hand
    // the focus on again as it takes a window mapped just before.
    static bool BecomesActive(xcb_window_t window)
    {
        const QDeadlineTimer deadline(5000);
        // Looking comes before the deadline check, so there is at least one look, and a last one
        // after a sleep that crosses the limit.
        for (;;) {
            if (ActiveWindow() == window)
                return true;
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
    }

    // A started program, ended with the test.
    class Program : public QProcess {
    public:
        // Runs also when a failed ASSERT leaves the test early, so the started process does not
        // outlive it.
        ~Program() override
        {
            kill();
            waitForFinished();
        }
    };

    // Asks for the window of `processId` until `window` is the active one (five seconds at
    // most): the window manager takes a window some time after it is mapped, and may drop
    // a request that follows a change of focus too closely.
    static bool ActivatedByProcessId(qint64 processId, xcb_window_t window)
    {
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (!desktop::ActivateProgramWindow(processId, int(deadline.remainingTime())))
                return false;
            // Each request gets 300 ms to show its effect before the outer loop asks again, which
            // allows at most 17 requests in five seconds. A request that itself reports failure is
            // not repeated.
            const QDeadlineTimer step(300);
            while (ActiveWindow() != window && !step.hasExpired())
                QThread::msleep(20);
            if (ActiveWindow() == window)
                return true;
        }
        return false;
    }

    // Starts `program` with `arguments`; the helper's window id it prints, 0 when none came.
    static xcb_window_t StartWindow(QProcess& process, const QString& program, const QStringList& arguments = {})
    {
        process.start(program, arguments);
        QByteArray line;
        const QDeadlineTimer deadline(5000);
        while (!line.endsWith('\n') && process.waitForReadyRead(int(deadline.remainingTime())))
            line += process.readAllStandardOutput();
        // toUInt gives 0 for empty text or text that is no number, which is how a missing id
        // reaches the caller.
        return line.trimmed().toUInt();
    }

    // Empty while the session is usable; static like the rest of the state, because gtest makes a
    // new fixture object for each test.
    static inline std::string skipReason_;
    static inline QByteArray oldDisplay_;
    static inline std::unique_ptr<QProcess> server_;
    static inline std::unique_ptr<QProcess> manager_;
    static inline xcb_connection_t* connection_ = nullptr;
    static inline xcb_ewmh_connection_t ewmh_{};
};

TEST_F(X11Session, ProgramWindowFoundByProcessIdComesToTheFront)
{
    Program first;
    // Its command line ends in a further command, so the shell cannot replace itself with the
    // helper and the window keeps a process id other than the shell's.
    Program second;
    const xcb_window_t firstWindow = StartWindow(first, QStringLiteral(X11_WINDOW_HELPER));
    // A window started through a shell belongs to a child of the started process.
    const xcb_window_t secondWindow =
        StartWindow(second, QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral(X11_WINDOW_HELPER "; :")});
    ASSERT_NE(firstWindow, 0u);
    ASSERT_NE(secondWindow, 0u);
    // The window manager gives the focus to the window mapped last.
    ASSERT_TRUE(BecomesActive(secondWindow));

    // The second window is active at this point, so starting with the first makes each of the
    // three requests a real change.
    for (const auto& [program, window] :
         {std::pair{&first, firstWindow}, {&second, secondWindow}, {&first, firstWindow}}) {
        EXPECT_TRUE(ActivatedByProcessId(program->processId(), window)) << window;
    }
}

TEST_F(X11Session, ProcessWithoutAWindowIsReportedAfterTheWait)
{
    Program sleeper;
    // The process lives far longer than the 200 ms wait, so the failure comes from the missing
    // window and not from a process that has ended.
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    EXPECT_FALSE(desktop::ActivateProgramWindow(sleeper.processId(), 200));
    EXPECT_FALSE(desktop::ActivateProgramWindow(0));
}

TEST_F(X11Session, WindowThatAppearsDuringTheWaitIsActivated)
{
    Program late;
    // Here exec gives the helper the shell's process id, and the window appears after about 0.3 s,
    // well within the wait of five seconds.
    late.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.3; exec " X11_WINDOW_HELPER)});
    ASSERT_TRUE(late.waitForStarted());
    EXPECT_TRUE(desktop::ActivateProgramWindow(late.processId(), 5000));
    // The helper prints its id after mapping the window, so activation can succeed before that
    // line has arrived.
    late.waitForReadyRead(5000);
    EXPECT_TRUE(BecomesActive(late.readAllStandardOutput().trimmed().toUInt()));
}

TEST(WindowActivation, WithoutADisplayItCannot)
{
    // The test's own process id surely exists, which leaves the missing display as the reason to
    // fail.
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_FALSE(desktop::ActivateProgramWindow(QCoreApplication::applicationPid()));
    if (!display.isNull())
        qputenv("DISPLAY", display);
}

} // namespace

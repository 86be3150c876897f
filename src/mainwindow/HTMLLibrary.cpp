/*
 * Downloads a page's text through a browser and turns it into a binary file. GetWebPageText loads
 * the address twice through PageLoad, which polls the browser's state in short waits, then saves
 * the body text, hands it to DecodeEscapedFile and removes the text file again. A failure comes
 * back as a non-empty text and ends the run at once. The window pointer may be null; then nothing
 * is reported and nobody can give up the wait.
 */
#include "mainwindow/HTMLLibrary.h"

#include "platform/ui/Ui.h"
#include "platform/web/WebBrowser.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>

#include <array>
#include <cmath>
#include <optional>

namespace mainwindow {

namespace {

using startup::Text;

constexpr float StepSeconds = 0.25f;
// 20 steps of 0.25 s make the 5 s limit of a bounded wait.
constexpr int BoundedSteps = 20;
constexpr int MaxPageName = 255;
// The bar moves 2 points about every 52nd part of the file; from 0 it stops at 100, as 98 is still
// below the ceiling of 99 and 100 is not.
constexpr int ProgressSteps = 52;
constexpr int ProgressStep = 2;
constexpr int ProgressCeiling = 99;
const QString kTooLong = QStringLiteral("lasts too long!");
// The offsets of the code letters "a" to "l", shared with the encoder of the server.
constexpr std::array<int, 12> kOffsets = {0, -32, -64, 32, 64, 96, 128, 160, 192, -16, 16, 48};

QString FileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Watches one browser for navigation errors as long as it lives. The connected lambda holds
// `this`, so the destructor must disconnect it and the object must not be copied.
class PageLoad {
public:
    PageLoad(web::WebBrowser& browser, DownloadWindow* window, bool bounded)
        : browser_(browser), window_(window), bounded_(bounded),
          failure_(QObject::connect(&browser_, &web::WebBrowser::navigateError, &browser_, [this] { failed_ = true; }))
    {
    }
    ~PageLoad() { QObject::disconnect(failure_); }
    PageLoad(const PageLoad&) = delete;
    PageLoad& operator=(const PageLoad&) = delete;

    // Waits while `loading` holds; a result text when the wait ends the reading.
    template <typename Loading> std::optional<QString> WaitWhile(Loading loading)
    {
        // The condition is tested before the first wait, so a state already reached costs no time.
        for (int steps = 0; loading(); ++steps) {
            if (bounded_ && steps >= BoundedSteps)
                return kTooLong;
            ui::WaitSeconds(StepSeconds);
            if (window_ && window_->GaveUp())
                return Text(6160);
        }
        return std::nullopt;
    }

    // Loads the page once; a result text when it failed.
    std::optional<QString> Load(const QString& address, const QString& pageName, int failureText)
    {
        // A load still running from before must end first, or its state would be taken for that of
        // the new page.
        if (const auto ended = WaitWhile([&] { return browser_.readyState() == web::WebBrowser::Loading; }))
            return ended;
        if (window_)
            window_->SetProgress(0);
        // Cleared only after that wait, so an error of the earlier page does not count against
        // this one.
        failed_ = false;
        if (!browser_.navigate(address))
            failed_ = true;
        // An error signal ends the wait too, since a failed page need not reach Complete.
        const auto ended = WaitWhile([&] { return !failed_ && browser_.readyState() != web::WebBrowser::Complete; });
        if (ended)
            return ended;
        if (failed_) {
            if (window_)
                window_->SetStatus(Text(3497) + QLatin1Char(' ') + pageName, true);
            ui::WaitSeconds(1);
            return Text(failureText);
        }
        return std::nullopt;
    }

private:
    web::WebBrowser& browser_;
    DownloadWindow* window_;
    bool bounded_;
    bool failed_ = false;
    QMetaObject::Connection failure_;
};

// Gives `result` back unchanged, so a caller can reset the pointers and return in one statement.
QString Failed(DownloadWindow* window, const QString& result)
{
    if (window)
        window->ResetPointers();
    return result;
}

bool RemoveIfPresent(const QString& path)
{
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace

// Works through the text in pairs: "ba" gives 97 - 32 = 65, and "ia" gives 97 + 192 = 289, which
// the mask wraps to 33.
bool DecodeEscapedFile(const QString& source, const QString& target, DownloadWindow* window)
{
    if (window) {
        window->SetStatus(Text(1775) + QLatin1Char(' ') + FileNameOf(source) + QLatin1Char(' ') + Text(2356) +
                              QLatin1Char(' ') + FileNameOf(target),
                          false);
        QCoreApplication::processEvents();
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray coded = in.readAll();
    QByteArray decoded;
    // A byte takes two characters, so half the size is enough.
    decoded.reserve(coded.size() / 2);
    // Below 26 characters the quotient rounds to 0, which would make the remainder below divide by
    // zero; hence at least 1.
    const qsizetype step = std::max<qsizetype>(1, std::llround(double(coded.size()) / ProgressSteps));
    for (qsizetype i = 0; i < coded.size(); ++i) {
        if (window && (i + 1) % step == 0 && window->Progress() < ProgressCeiling)
            window->SetProgress(window->Progress() + ProgressStep);
        const char letter = coded[i];
        // A code letter at the very end has no operand and is dropped.
        if (letter < 'a' || letter > 'l' || i + 1 >= coded.size())
            continue;
        // Moving `i` on here keeps the operand from being read as a code letter in the next round.
        const int operand = static_cast<unsigned char>(coded[++i]);
        decoded += char((operand + kOffsets[std::size_t(letter - 'a')]) & 0xFF);
    }
    QFile::remove(target);
    // QSaveFile puts the file under its final name only in commit(), so a failed write leaves no
    // half-written target.
    QSaveFile out(target);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(decoded) == decoded.size() && out.commit();
    if (window)
        window->SetProgress(0);
    return written;
}

QString GetWebPageText(web::WebBrowser& browser, const QString& address, const QString& target, DownloadWindow* window,
                       bool boundedWait)
{
    const qsizetype slash = address.lastIndexOf(QLatin1Char('/'));
    // "a/b/prices.txt" gives "prices.txt", which names the temporary file and appears in the
    // status lines.
    const QString pageName = slash < 0 ? QString() : address.mid(slash + 1).trimmed().left(MaxPageName);
    const auto status = [&](int text, bool failure = false) {
        if (window)
            window->SetStatus(Text(text) + QLatin1Char(' ') + pageName, failure);
    };
    if (window) {
        window->SetWatchTimer(true);
        status(6251);
        ui::WaitSeconds(StepSeconds);
    }
    PageLoad load(browser, window, boundedWait);
    if (const auto ended = load.Load(address, pageName, 6690))
        return Failed(window, *ended);
    if (window)
        window->SetWatchTimer(false);
    ui::WaitSeconds(StepSeconds);
    // A second load, as the server answers the data only once the page was asked for.
    if (window) {
        window->SetProgress(0);
        window->SetWatchTimer(true);
        status(5637);
    }
    ui::WaitSeconds(StepSeconds);
    if (const auto ended = load.Load(address, pageName, 6689))
        return Failed(window, *ended);
    ui::WaitSeconds(StepSeconds);
    if (window) {
        window->SetWatchTimer(false);
        window->SetProgress(0);
    }

    const QString text = startup::G().TempFolder + pageName;
    // Leftovers of an earlier run go first, so that what is found afterwards comes from this
    // download.
    for (const QString& path : {text, target}) {
        if (!RemoveIfPresent(path)) {
            status(3436, true);
            return Failed(window, Text(3434) + QLatin1Char(' ') + path);
        }
    }
    status(3587);
    ui::WaitSeconds(StepSeconds);
    QFile page(text);
    // Latin-1 gives one byte per character, as the decoder's pairs need. The added line end is no
    // code letter and decodes to nothing after a complete pair.
    if (!page.open(QIODevice::WriteOnly) || page.write((browser.bodyText() + QLatin1Char('\n')).toLatin1()) < 0) {
        status(3338, true);
        return Failed(window, Text(3338) + QLatin1Char(' ') + text);
    }
    // Closing flushes the text to disk before the decoder opens the file by name.
    page.close();
    if (!DecodeEscapedFile(text, target, window)) {
        status(3390, true);
        return Failed(window, Text(3390) + QLatin1Char(' ') + target);
    }
    status(2117);
    ui::WaitSeconds(StepSeconds);
    // A text file that cannot be removed counts as a failure, although the target is complete by
    // then.
    if (!QFile::remove(text))
        return Failed(window, Text(3434) + QLatin1Char(' ') + text);
    return QString();
}

} // namespace mainwindow

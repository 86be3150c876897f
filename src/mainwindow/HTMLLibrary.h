// Pages read through the hidden browser: a page's body text saved and decoded
// from its escape code into a binary file, as the supplier update downloads it.
#pragma once

#include <QString>

namespace web {
class WebBrowser;
}

namespace mainwindow {

// The window a reader that is not quiet reports to: the supplier update window.
class DownloadWindow {
public:
    virtual ~DownloadWindow() = default;
    // `failure` shows it in red.
    virtual void SetStatus(const QString& text, bool failure) = 0;
    virtual int Progress() const = 0;
    virtual void SetProgress(int percent) = 0;
    virtual void SetWatchTimer(bool on) = 0;
    // The user gave up waiting (GetAwayFromTimer).
    virtual bool GaveUp() const = 0;
    // The mouse pointers back to the default after a failure.
    virtual void ResetPointers() = 0;
};

// Decodes an escape-coded file: each code letter "a" to "l" and the character after
// it give one byte, the character's code plus the letter's offset; every other
// character carries nothing, and an operand is never read as a code itself.
// False when a file cannot be read or written.
bool DecodeEscapedFile(const QString& source, const QString& target, DownloadWindow* window = nullptr);

// Loads `address` twice in `browser`, writes the page body's text to the temporary
// folder and decodes it into `target`. Empty on success, else what failed. Quiet
// without a window; with `boundedWait` a load lasting more than 5 s fails.
QString GetWebPageText(web::WebBrowser& browser, const QString& address, const QString& target, DownloadWindow* window,
                       bool boundedWait);

} // namespace mainwindow

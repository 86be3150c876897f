// Test double of the ui backend: a test states, in order, the boxes and
// dialogs it expects and their answers. Anything else is reported to the
// failure handler with the box's text.
#pragma once

#include "platform/ui/Backend.h"

#include <QList>

#include <deque>
#include <functional>

namespace ui {

// Thrown by the double's EndProcess, so a test can watch a fatal path.
struct ProcessEnded {
    int exitCode;
};

class ScriptedUi final : public Backend {
public:
    using FailureHandler = std::function<void(const QString&)>;

    ScriptedUi();
    ~ScriptedUi() override;

    // A message box whose prompt or title contains `containing`, answered `answer`.
    ScriptedUi& expectBox(const QString& containing, int answer = vbOK);
    // An input box whose prompt contains `containing`; `cancel` answers Cancel.
    ScriptedUi& expectInput(const QString& containing, const QString& reply, bool cancel = false);
    // An open dialog answered with these files (none = Cancel).
    ScriptedUi& expectOpenFiles(const QStringList& files);
    // A save dialog answered with this file (empty = Cancel).
    ScriptedUi& expectSaveFile(const QString& file);
    // A folder chooser answered with this folder (empty = Cancel).
    ScriptedUi& expectFolder(const QString& folder);

    // Every message box shown, expected or not.
    const QList<MessageBoxRequest>& shownBoxes() const { return shown_; }
    // Every file dialog shown.
    const QList<FileDialogRequest>& shownFileDialogs() const { return fileDialogs_; }
    int beeps() const { return beeps_; }
    double secondsWaited() const { return waited_; }
    // With real waits, WaitSeconds lets events run for the whole time.
    void setRealWaits(bool real) { realWaits_ = real; }

    // Descriptions of the expectations not met yet.
    QStringList pending() const;
    void setFailureHandler(FailureHandler handler) { fail_ = std::move(handler); }

    int messageBox(const MessageBoxRequest& request) override;
    bool inputBox(const QString& prompt, const QString& title, QString& text) override;
    QStringList openFiles(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    void beep() override { ++beeps_; }
    void setMousePointer(MousePointer) override {}
    void waitSeconds(float seconds) override;
    [[noreturn]] void endProcess(int exitCode) override;

private:
    enum class Kind { Box, Input, OpenFiles, SaveFile, Folder };
    struct Expectation {
        Kind kind;
        QString containing;
        int answer = vbOK;
        QStringList files;
        bool cancel = false;
    };

    // The next expectation when it is of `kind` (and consumes it); else reports `what`.
    std::optional<Expectation> take(Kind kind, const QString& what);
    static QString describe(const Expectation& e);

    std::deque<Expectation> expected_;
    QList<MessageBoxRequest> shown_;
    QList<FileDialogRequest> fileDialogs_;
    int beeps_ = 0;
    double waited_ = 0;
    bool realWaits_ = false;
    FailureHandler fail_;
};

} // namespace ui

// Message boxes, input box, file and folder choosers, beep, mouse pointer,
// waiting with events running, and the end of the process. Every call goes
// through the current Backend, so that tests can script the answers; the
// event pacer only lets queued events run, as the program's loops do.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

namespace ui {

// Message box style: one button set + one icon + one default button.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// Answers of a message box.
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

struct MessageBoxRequest {
    QString prompt;
    int style = vbOKOnly;
    QString title;

    int buttons() const { return style & 0x0F; }
    int icon() const { return style & 0xF0; }
    int defaultButton() const { return (style & 0xF00) >> 8; } // 0-based
};

// A file dialog. The filter uses the "Label|*.EXT;*.EX2|Label|*.*" form.
struct FileDialogRequest {
    QString title;
    QString folder;
    QString fileName;
    QString filter;
    int filterIndex = 1; // 1-based
    bool multiSelect = false;
    QString defaultSuffix; // added to a name typed without an extension, as "DCP"
    bool newFileAllowed = false; // an open dialog that also takes a name not on disk yet
};

// Shows a message box and returns the answer (vbOK ...).
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = {});

// Shows an input box; returns the typed text, or an empty text on Cancel.
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});

// Open dialog: the chosen files, empty on Cancel.
QStringList GetOpenFileNames(const FileDialogRequest& request);
// Save dialog: the chosen file, empty on Cancel.
QString GetSaveFileName(const FileDialogRequest& request);
// Folder chooser starting at startFolder: the chosen folder with its trailing
// separator, empty on Cancel.
QString ChooseFolder(const QString& title, const QString& startFolder);

void Beep();

// Screen.MousePointer: the hourglass while a long operation runs.
enum class MousePointer { Default, Hourglass };
void SetMousePointer(MousePointer pointer);
MousePointer CurrentMousePointer();

// Sets the hourglass for the lifetime of the object, then restores the previous pointer.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    MousePointer previous_;
};

// Lets queued events run until the clock (seconds since midnight) has moved
// on by `seconds`; stops early when the clock goes back (midnight passed).
void WaitSeconds(float seconds);

// Lets queued events run during a long operation (the windows draw, a click
// on Stop is taken) at most every `intervalMs`: the first call lets them
// run, the next ones once the interval has passed since they last ran.
// Drawing at every step of a long loop can take longer than its own work.
class EventPacer {
public:
    // How often a long run's progress is drawn: often enough to follow, rarely
    // enough that its drawing costs next to nothing.
    static constexpr qint64 ProgressDrawnEveryMs = 50;

    explicit EventPacer(qint64 intervalMs) : intervalMs_(intervalMs) {}
    void LetEventsRun();
    // The next call lets them run.
    void Restart() { sinceEvents_.invalidate(); }

private:
    QElapsedTimer sinceEvents_;
    qint64 intervalMs_;
};

// Ends the process at once: no window is asked to close, nothing is saved.
[[noreturn]] void EndProcess(int exitCode = 1);
// A critical box, then the end of the process.
[[noreturn]] void FatalBox(const QString& text, const QString& title = {});

// Converts a "Label (*.A;*.B)|*.A;*.B|Label2|*.*" filter to Qt's "Label (*.a *.b);;Label2 (*)":
// the label loses its own pattern list, the patterns are shown in lower case
// (the dialogs match them whatever the case of the names). A filter already in
// Qt's form (no "|") is kept as it is.
QString ToQtFilter(const QString& filter);

// Puts Qt's own texts (standard buttons, file dialogs) in `language`, a Qt
// language name such as "fr" or "zh_CN", in place of those of an earlier call.
// False when Qt's translations of that language are not installed: Qt's texts
// then stay in English.
bool LoadQtTranslations(const QString& language);
// Wordings that Qt's own catalogue lacks (the type words of the file dialogs), keyed
// "context|source text", in place of those of an earlier call; empty wordings are left out.
void SetQtSupplement(const QHash<QString, QString>& wordings);

} // namespace ui

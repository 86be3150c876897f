// The main frame window: hosts the estimate and database windows, carries the
// toolbar and menu control of every command, the status line and the progress
// bar; runs the program's start-up and its close-all and exit.
#pragma once

#include "startup/SpreadsheetServices.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <array>

class QLabel;
class QMdiArea;
class QProgressBar;
class QTimer;

namespace sheet {
class SheetView;
}

namespace toolbar {
class ToolBarModel;
class ToolBarView;
} // namespace toolbar

class QMdiSubWindow;

namespace mainwindow {

class ReleaseChecks;

class MDITR : public QMainWindow {
    Q_OBJECT

public:
    explicit MDITR(QWidget* parent = nullptr);
    ~MDITR() override;

    // The one main window, or nullptr.
    static MDITR* Instance();

    // Controls.
    QMdiArea* MdiArea = nullptr;
    toolbar::ToolBarModel* SSToolBarsMDITR = nullptr;
    toolbar::ToolBarView* ToolBarView = nullptr;
    QLabel* StatusPanel1 = nullptr; // the status line: first panel of the status bar
    QLabel* StatusPanel7 = nullptr; // seventh panel: a click opens the address of text 3091
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;       // 1 s: status line and progress bar
    QTimer* Timer2 = nullptr;       // 2 s: hand-over from a second copy
    QTimer* StabiloTimer = nullptr; // 250 ms, one shot: lays the highlighter's mark
    std::array<sheet::SheetView*, 2> F1BookBuffer{};
    ReleaseChecks* WebChecks = nullptr; // the web checks' timers and hidden browser
    startup::SheetCursorIcons CursorIcons;

    // Public variables.
    bool ForConfigurationDirectCall = false; // a new estimate is made for an outside configurator
    bool ReadOnlyModeActive = false;         // the estimate being opened is opened read-only
    bool AvoidSizing = false;                // an estimate window is first shown
    QString FileToOpen;                      // the file File command 11 opens
    int StatusTickCount = 0;

    // Handlers.
    // The start-up sequence; ends the process in a second copy of the program.
    void Form_Load();
    void Form_Unload();
    // unloadMode 0: the user's close box; any other: closed by the system or the program.
    void Form_QueryUnload(bool& cancel, int unloadMode);
    void Timer1_Timer();
    void Timer2_Timer();
    void StabiloTimer_Timer();
    void SSToolBarsMDITR_ToolClick(const QString& id);
    // The control's customise request: the customise dialog instead of the control's own.
    void SSToolBarsMDITR_CustomizeRequest(bool& cancel);
    // Another child window became active (nullptr: none).
    void MdiArea_SubWindowActivated(QMdiSubWindow* window);

    // The status line; one blank means empty.
    void SetStatusText(const QString& text);
    QString StatusText() const;
    // Progress reported by the zip and unzip services, in percent: the bar
    // shows it; a bar the run showed is hidden again at its end.
    void ShowZipProgress(int percent);
    void EndZipProgress();

    // Closes the splash window and shows What's New when it is due.
    void ManageUnloadPres();
    // 1 cascade, 2 tile horizontally, 3 tile vertically, other: arrange the minimised windows.
    virtual void ArrangeEstimateWindows(qint16 kind);
    // Closes every estimate, each with its question, then ends the program.
    virtual void QuitAnyway();
    // Help menu: 1 the program's help pages, 3 the About box.
    void MnuHelpItem_Click(qint16 index);
    // The About box, modal, owned by this window.
    void ShowAboutBox();
    // Opens the maker's update page (its beta page when LockingDisplay is 1) and
    // ends the program at once, saving nothing: every estimate is closed before.
    void CallTheUpdateWebPage();
    void CallTheUpdateBetaWebPage();
    // The release information pages; the program goes on.
    void CallTheInfoWebPage();
    void CallTheInfoBetaWebPage();
    // A click on panel `panel` (1-based) of the status bar.
    void StatusBar_PanelClick(int panel);
    // File commands of the main window: 0 and 1 new estimate, 2 Open, 11..19
    // open FileToOpen, 100 open the scribe import's estimate, 21 the exit step.
    virtual void MnuFileItem_Click(qint16 index);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CloseAllEstimates();
    QPointer<QMdiSubWindow> activeChild_;
    QPointer<QWidget> whatsNew_; // the What's New window while it lives
    bool zipShowsProgress_ = false;
    QElapsedTimer zipProgressShown_; // since the bar last took a value of the run
    void FillToolbarCombos();
    void RunCommandLineFile(const QString& commandLine);
    bool HandOverAccepted() const;
    void PrepareBufferSheets();
    void SetMacroToolLabels();

    static inline QPointer<MDITR> instance_;
};

} // namespace mainwindow

// The splash window: the product picture, the version and a few texts while
// the program starts. It closes itself two seconds after its last load.
#pragma once

#include <QWidget>

class QIcon;
class QLabel;
class QTimer;

namespace startup {

class Presentation : public QWidget {
    Q_OBJECT

public:
    // Creates and loads the window (not shown yet); it deletes itself when unloaded.
    explicit Presentation(QWidget* parent = nullptr);

    // The loaded splash window, or null.
    static Presentation* Loaded();

    // Puts the window above every window of the system, without moving or
    // sizing it, then loads it again (which restarts its timer).
    void KeepMeOnTop();

    // Controls.
    QLabel* Picture1 = nullptr; // the shown picture
    QLabel* Picture2 = nullptr; // hidden holder of the product picture
    QLabel* Label1 = nullptr;   // the version line
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Image1 = nullptr; // shown in terminal-server mode only
    QTimer* Timer1 = nullptr;

    // Handlers.
    void Form_Load();
    void Form_Unload();
    void Timer1_Timer();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SetSplashCaptions();
};

// The product picture of the splash window, drawn at `size` pixels.
QPixmap DrawProductPicture(QSize size);

// The program's icon: the emblem of the product picture (a house with a
// lightning bolt) at the usual icon sizes.
QIcon ProgramIcon();

// True when the What's New window is to be offered: French language table and
// a last presented version other than this one.
bool WhatsNewIsDue();

} // namespace startup

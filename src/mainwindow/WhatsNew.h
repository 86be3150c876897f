// The What's New window: shown once at start-up for a new version, above every
// window, until the user opens the pages, dismisses it for good, or its timer
// closes it (it is then offered again at the next start).
#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace mainwindow {

class WhatsNew : public QWidget {
    Q_OBJECT

public:
    // Creates and loads the window (not shown yet), owned by `owner`; it deletes itself when closed.
    explicit WhatsNew(QWidget* owner);

    // Controls.
    QLabel* Label1 = nullptr; // the title and version
    QLabel* Picture1 = nullptr;
    QLabel* Image1 = nullptr; // icon of the left link
    QLabel* Label2 = nullptr; // left link: do not show again
    QLabel* Label3 = nullptr; // red link: the pages
    QLabel* Image2 = nullptr; // icon of the red link
    QTimer* Timer1 = nullptr; // 10 s: closes the window, recording nothing

    // Handlers.
    void Form_Load();
    void Timer1_Timer();
    void Label3_Click();
    void MarkWhatsNewShown();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace mainwindow

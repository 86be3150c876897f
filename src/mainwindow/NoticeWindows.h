// The small notices the web checks open above the main window's bottom right
// corner: `NewOne` tells of a newer release, `NewConfig` of a newer supplier price
// list. A click follows the notice; it closes by itself after 8 s.
#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace mainwindow {

class MDITR;
class ReleaseChecks;

class NoticeWindow : public QWidget {
    Q_OBJECT

public:
    explicit NoticeWindow(MDITR& frame);

    QLabel* Picture1 = nullptr; // the icon
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* ClosePicture = nullptr;
    QTimer* Timer1 = nullptr; // 8 s: closes the notice
    QTimer* Timer2 = nullptr; // 3 s: a click replayed

    // Places the notice above the main window's bottom right corner.
    void PlaceOverFrame();
    // A click on the notice, its labels or its icon.
    virtual void FollowNotice() = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    MDITR& frame_;
};

class NewOne : public NoticeWindow {
    Q_OBJECT

public:
    NewOne(MDITR& frame, ReleaseChecks& checks);

    // Shows the release the checks found (AvailableRevision).
    void Form_Load();
    // Closes the estimates and opens the update page (the program then ends), or
    // opens the information page.
    void FollowReleaseNotice();
    void FollowNotice() override { FollowReleaseNotice(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ReleaseChecks& checks_;
};

class NewConfig : public NoticeWindow {
    Q_OBJECT

public:
    // The base `baseName` of the supplier configuration `configFile` has a newer price list.
    NewConfig(MDITR& frame, const QString& baseName, const QString& configFile);

    // Offers the update of the base from the configuration.
    void FollowNotice() override;

private:
    QString configFile_;
};

// Shows the price-list notice of a base (one at a time).
void ShowPriceListNotice(MDITR& frame, const QString& baseName, const QString& configFile);

} // namespace mainwindow

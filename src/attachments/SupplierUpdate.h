// The two windows of a supplier base's price update: the source chooser
// (`UpgradeConfig`: a local price file or the supplier's web page) and the
// update window (`ConfigUpgrade`) that the choice leads to.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace attachments {

// The source chooser. Takes the configuration file's name in DialogReply;
// answers in DialogReply "INTERNET", the chosen local file's path, or empty.
class UpgradeConfig : public QDialog {
    Q_OBJECT

public:
    explicit UpgradeConfig(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;        // the base's file name
    QPushButton* SSPanel2 = nullptr; // local update
    QPushButton* SSPanel1 = nullptr; // web update
    QTimer* Timer1 = nullptr;

    void Form_Load();
    // Reads the configuration named in DialogReply; closes when it cannot be used.
    void Timer1_Timer();
    void SSPanel2_Click();
    void SSPanel1_Click();

private:
    // Whether the web's list is to be taken: the page read, its list newer than the
    // base's last price update or the user wanting it anyway.
    bool WebListWanted(const QString& address, const QString& configFile);

    QString upgradeIniFile_;
};

// The update window of a configuration's supplier base: borderless, it starts
// its run by itself 50 ms after it opens and closes when the run ends (after
// the run's message when it failed). Reads DialogReply ("UPGFROMLOCAL" for a
// local run, anything else for the web) and DialogParam1 to DialogParam3 (the
// configuration file's name, the local file's folder and name).
class ConfigUpgrade : public QDialog {
    Q_OBJECT

public:
    explicit ConfigUpgrade(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;             // what kind of update
    QLabel* Label1 = nullptr;             // from where
    QLabel* Label3 = nullptr;             // the step
    QProgressBar* ProgressBar1 = nullptr; // the step's progress
    QProgressBar* ProgressBar2 = nullptr; // the run's stages
    QTimer* Timer1 = nullptr;
    int WaitTickMs = 60000;        // a minute of waiting for a part
    int WaitMinutes = 0;           // minutes waited since the window opened
    bool GetAwayFromTimer = false; // the user declined to go on waiting

    void Form_Load();
    // Runs the update, then closes: accepted when it succeeded.
    void Timer1_Timer();
    // A minute more of waiting for a part: past five, the user is asked whether to go
    // on (and again at every further minute). False when the user declined.
    bool WaitingQuestion();
};

} // namespace attachments

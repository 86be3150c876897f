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
    QString upgradeIniFile_;
};

// The update window of a configuration's supplier base. Reads DialogReply
// ("INTERNET" or "UPGFROMLOCAL") and DialogParam1 to DialogParam3 (the
// configuration file's name, the local file's folder and name). It shows the
// base and the source; its run is not built yet, so its start stays disabled.
class ConfigUpgrade : public QDialog {
    Q_OBJECT

public:
    explicit ConfigUpgrade(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr; // the base updated
    QLabel* Label2 = nullptr; // where the update comes from
    QLabel* Label3 = nullptr; // the step
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* StartButton = nullptr;
    QPushButton* CloseButton = nullptr;

    void Form_Load();
};

} // namespace attachments

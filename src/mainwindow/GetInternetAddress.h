// The internet settings window: where the web update of the article bases
// fetches its files (maker's or own servers, FTP or HTTP, proxy). Its values
// are the server and proxy lines of the main settings file.
#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace mainwindow {

// Entries of the host list.
enum class HostEntry { MakerFirst = 0, MakerSecond = 1, UserDefined = 2 };

// The proxy kinds, in the order of their choices.
inline constexpr std::array<const char*, 5> ProxyKindWords{"NOPROXY", "USERPROXY", "LOGINPROXY", "OPENPROXY",
                                                           "SITEPROXY"};

// The five fields of one server, with their labels.
struct ServerFields {
    QLineEdit* Address = nullptr;
    QLineEdit* User = nullptr;
    QLineEdit* Password = nullptr;
    QLineEdit* Port = nullptr;
    QLineEdit* Folder = nullptr;
    std::array<QLabel*, 5> Labels{}; // address, user, password, port, folder
};

class GetInternetAddress : public QDialog {
    Q_OBJECT

public:
    explicit GetInternetAddress(QWidget* parent = nullptr);

    ServerFields Server1;
    ServerFields Server2;
    QGroupBox* FrameServer1 = nullptr;
    QGroupBox* FrameServer2 = nullptr;
    QGroupBox* FrameServerKind = nullptr;
    QGroupBox* FrameHost = nullptr;
    QGroupBox* FrameProxy = nullptr;
    QRadioButton* OptMakerServer2 = nullptr;
    QRadioButton* OptOwnServer2 = nullptr;
    QRadioButton* OptMakerServer1 = nullptr;
    QRadioButton* OptOwnServer1 = nullptr;
    QComboBox* CboHost = nullptr;
    QLabel* LblHost = nullptr;
    QRadioButton* OptFtp = nullptr;
    QRadioButton* OptHttp = nullptr;
    QLabel* LblHttpNote = nullptr;
    QPushButton* CmdSchedule = nullptr;
    QLabel* LblProxyHeading = nullptr;
    std::array<QRadioButton*, 5> OptProxyKind{};
    std::array<QLineEdit*, 4> TxtProxy{}; // host, port, user, password
    std::array<QLabel*, 4> LblProxy{};
    QLabel* LblProxyNote = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void Form_Load();
    void OptMakerServer1_Click();
    void OptOwnServer1_Click();
    void OptMakerServer2_Click();
    void OptOwnServer2_Click();
    void CboHost_Click();
    void OptTransfer_Click();
    void OptProxyKind_Click();
    void CmdSchedule_Click();
    void OKButton_Click();

    // Folds each folder field onto "/data" (FTP) or "/httpdata" (HTTP) under its
    // own parent folder; inert until the window is loaded.
    void SwitchServerFolders();
    // Enables the controls that the current choices leave open.
    void RefreshControls();

private:
    void BuildControls();
    void ShowStoredServer(ServerFields& fields, int server, bool placeholdersEmpty);
    void ShowMakerLook(ServerFields& fields);
    bool StoreServer(int server);
    bool UserDefinedHost() const;

    bool secondIsOwn_ = false;
    bool loaded_ = false;
    QString hostTextAtLoad_;
    bool ftpAtLoad_ = false;
};

} // namespace mainwindow

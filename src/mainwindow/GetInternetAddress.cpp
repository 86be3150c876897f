/*
 * Lets the user edit two transfer servers, the transfer mode and the proxy held in startup::G(),
 * and writes them back on OK. The constructor builds the widgets, then Form_Load fills them while
 * loaded_ is off, so that the signals it sets off refresh the enabled state without rewriting
 * fields. Afterwards the choice handlers fill dependent fields from stored values or placeholders,
 * adapt the folders to FTP or HTTP, and end in RefreshControls, which derives what is open. On OK,
 * StoreServer compares and stores one server at a time, and the settings are saved when something
 * differs.
 */
#include "mainwindow/GetInternetAddress.h"

#include "database/DirectoryFiles.h"
#include "mainwindow/Automatism.h"
#include "platform/ui/Twips.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace mainwindow {

using startup::HiddenServerPort;
using startup::HiddenServerValue;
using startup::Text;

namespace {

constexpr int InternetWindowWidth = 8985;
constexpr int InternetWindowHeight = 8250;
// Five digits: every port, where three would cut a stored one such as 2121.
constexpr int MostPortCharacters = 5;
constexpr int MostProxyCharacters = 255;
// Marks a stored first address that was typed under the user-defined host entry: StoreServer adds
// it and HostOfAddress takes it off. It must stay in upper case, since it is compared with an
// upper-cased address.
const QString UserDefinedPrefix = QStringLiteral("USERDEFINED:");
// The leading slash belongs to both folder names, because SwitchServerFolders cuts the text before
// its last slash and appends one of them.
const QString FtpFolder = QStringLiteral("/data");
const QString HttpFolder = QStringLiteral("/httpdata");

// The stored values of server 1 or 2.
struct StoredServerValues {
    QString& address;
    QString& user;
    QString& password;
    QString& port;
    QString& folder;
};

// Returns references into the global settings, so assigning to a member changes the setting
// itself. A number other than 1 gives the second server.
StoredServerValues StoredServer(int server)
{
    startup::Globals& g = startup::G();
    if (server == 1)
        return {g.Server1Address, g.Server1User, g.Server1Password, g.Server1Port, g.Server1Folder};
    return {g.Server2Address, g.Server2User, g.Server2Password, g.Server2Port, g.Server2Folder};
}

bool IsMakerHost(const QString& address)
{
    return startup::IsMakerServerHost(address);
}

bool HasUserDefinedPrefix(const QString& address)
{
    return address.toUpper().startsWith(UserDefinedPrefix);
}

// The host a stored first address names, without its "USERDEFINED:" prefix, in lower case.
QString HostOfAddress(const QString& address)
{
    // For example "USERDEFINED:MyHost" gives "myhost"; an address without the prefix is just
    // lowered and trimmed.
    const QString host = HasUserDefinedPrefix(address) ? address.mid(UserDefinedPrefix.size()) : address;
    return host.toLower().trimmed();
}

// A stored user or password as the user's own server shows it: empty for the placeholder.
QString OwnServerText(const QString& stored)
{
    return stored == HiddenServerValue ? QString() : stored;
}

// A stored port as the user's own server shows it: "21" for the placeholder.
QString OwnServerPort(const QString& stored)
{
    return stored == HiddenServerPort ? QStringLiteral("21") : stored;
}

// The port to store: the placeholder as it is, "21" for a port that is not a number.
QString PortToStore(const QString& shown)
{
    if (shown == HiddenServerPort)
        return shown;
    // An empty text fails the conversion as "abc" does, so both become "21". A numeric text such
    // as " 990" is returned as typed, blanks included.
    bool number = false;
    shown.trimmed().toInt(&number);
    return number ? shown : QStringLiteral("21");
}

QLineEdit* NewField(QWidget* parent, int maxLength, bool secret)
{
    auto* field = new QLineEdit(parent);
    // The limit also cuts text set from code. The port placeholder therefore has to fit in it, or
    // PortToStore and StoreServer would no longer recognise it.
    field->setMaxLength(maxLength);
    if (secret)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

// The fields of one server in a grid under `frame`, labelled with `labelTexts`.
ServerFields NewServerFields(QGroupBox* frame, QGridLayout* grid, int firstRow, const std::array<int, 5>& labelTexts)
{
    ServerFields f;
    f.Address = NewField(frame, 32767, false);
    f.User = NewField(frame, 32767, false);
    f.Password = NewField(frame, 32767, true);
    f.Port = NewField(frame, MostPortCharacters, false);
    f.Folder = NewField(frame, 32767, false);
    // This order fixes the label indexes that RefreshControls uses (0 address, 1 user, 2 password,
    // 3 port, 4 folder) and must match the order of the label texts.
    const std::array<QLineEdit*, 5> fields{f.Address, f.User, f.Password, f.Port, f.Folder};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        f.Labels[i] = new QLabel(Text(labelTexts[i]), frame);
        grid->addWidget(f.Labels[i], firstRow + int(i), 0);
        grid->addWidget(fields[i], firstRow + int(i), 1);
    }
    return f;
}

void SetServerTexts(ServerFields& f, const QString& address, const QString& user, const QString& password,
                    const QString& port, const QString& folder)
{
    f.Address->setText(address);
    f.User->setText(user);
    f.Password->setText(password);
    f.Port->setText(port);
    f.Folder->setText(folder);
}

// Enables a field with its label.
void EnableField(QLineEdit* field, QLabel* label, bool enabled)
{
    field->setEnabled(enabled);
    label->setEnabled(enabled);
}

// The proxy kind's position among the choices; the no-proxy kind for any other word.
std::size_t ProxyKindIndex(const QString& kind)
{
    const auto found = std::find_if(ProxyKindWords.begin(), ProxyKindWords.end(),
                                    [&](const char* word) { return kind.trimmed() == QLatin1String(word); });
    return found == ProxyKindWords.end() ? 0 : std::size_t(found - ProxyKindWords.begin());
}

} // namespace

// BuildControls must come first: Form_Load writes into its widgets and relies on the signals being
// connected already.
GetInternetAddress::GetInternetAddress(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowFlag(Qt::Tool);
    BuildControls();
    Form_Load();
}

void GetInternetAddress::BuildControls()
{
    auto* layout = new QGridLayout(this);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);

    FrameServer1 = new QGroupBox(Text(6031), this);
    auto* grid1 = new QGridLayout(FrameServer1);
    Server1 = NewServerFields(FrameServer1, grid1, 0, {864, 4533, 5282, 5340, 1527});

    FrameServer2 = new QGroupBox(Text(6032), this);
    auto* grid2 = new QGridLayout(FrameServer2);
    OptMakerServer2 = new QRadioButton(Text(3245), FrameServer2);
    OptOwnServer2 = new QRadioButton(Text(3244), FrameServer2);
    grid2->addWidget(OptMakerServer2, 0, 0);
    grid2->addWidget(OptOwnServer2, 0, 1);
    // The first row is 1 because the two choices occupy row 0; the five fields then take rows 1 to
    // 5.
    Server2 = NewServerFields(FrameServer2, grid2, 1, {864, 4531, 5282, 5340, 1527});

    FrameServerKind = new QGroupBox(Text(2230), this);
    auto* kindLayout = new QVBoxLayout(FrameServerKind);
    OptMakerServer1 = new QRadioButton(Text(814), FrameServerKind);
    OptOwnServer1 = new QRadioButton(Text(815), FrameServerKind);
    kindLayout->addWidget(OptMakerServer1);
    kindLayout->addWidget(OptOwnServer1);

    FrameHost = new QGroupBox(Text(5507), this);
    auto* hostLayout = new QGridLayout(FrameHost);
    LblHost = new QLabel(Text(1486), FrameHost);
    CboHost = new QComboBox(FrameHost);
    OptFtp = new QRadioButton(Text(6622), FrameHost);
    OptHttp = new QRadioButton(Text(6623), FrameHost);
    auto* note = new QLabel(Text(4264), FrameHost);
    note->setWordWrap(true);
    CmdSchedule = new QPushButton(Text(8299), FrameHost);
    hostLayout->addWidget(LblHost, 0, 0);
    hostLayout->addWidget(CboHost, 0, 1);
    hostLayout->addWidget(OptFtp, 1, 0);
    hostLayout->addWidget(OptHttp, 1, 1);
    hostLayout->addWidget(note, 2, 0, 1, 2);
    hostLayout->addWidget(CmdSchedule, 3, 0, 1, 2);

    FrameProxy = new QGroupBox(Text(5509), this);
    auto* proxyLayout = new QGridLayout(FrameProxy);
    proxyLayout->setVerticalSpacing(2);
    proxyLayout->setColumnStretch(1, 1);
    LblProxyHeading = new QLabel(Text(6462), FrameProxy);
    proxyLayout->addWidget(LblProxyHeading, 0, 0, 1, 2);
    auto* kinds = new QButtonGroup(this);
    constexpr std::array<int, 5> kindTexts{5266, 6613, 4535, 5116, 6030};
    // Button i stands for ProxyKindWords[i] both in Form_Load and in OKButton_Click, so the texts
    // must follow the order of those words. The buttons take rows 1 to 5, below the heading.
    for (std::size_t i = 0; i < OptProxyKind.size(); ++i) {
        OptProxyKind[i] = new QRadioButton(Text(kindTexts[i]), FrameProxy);
        kinds->addButton(OptProxyKind[i]);
        proxyLayout->addWidget(OptProxyKind[i], 1 + int(i), 0, 1, 2);
    }
    constexpr std::array<int, 4> proxyTexts{869, 5341, 4972, 4818};
    // The order is host, port, user, password, and the arrays in Form_Load and OKButton_Click
    // repeat it. The rows start at 6, after the kinds, so the last field is in row 9 and the note
    // in row 10.
    for (std::size_t i = 0; i < TxtProxy.size(); ++i) {
        // The proxy password is masked too: a secret is never shown.
        TxtProxy[i] = NewField(FrameProxy, MostProxyCharacters, i == 3);
        LblProxy[i] = new QLabel(Text(proxyTexts[i]), FrameProxy);
        proxyLayout->addWidget(LblProxy[i], 6 + int(i), 0);
        proxyLayout->addWidget(TxtProxy[i], 6 + int(i), 1);
    }
    LblProxyNote = new QLabel(Text(4545), FrameProxy);
    LblProxyNote->setWordWrap(true);
    proxyLayout->addWidget(LblProxyNote, 10, 0, 1, 2);

    OKButton = new QPushButton(Text(340), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(Text(143), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);

    auto* servers = new QVBoxLayout;
    servers->addWidget(FrameServer1);
    servers->addWidget(FrameServerKind);
    servers->addWidget(FrameServer2);
    auto* transfer = new QVBoxLayout;
    transfer->addWidget(FrameHost);
    transfer->addWidget(FrameProxy, 1);
    layout->addLayout(servers, 0, 0);
    layout->addLayout(transfer, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);

    // Each pair of server choices is a group of its own.
    for (auto [maker, own] : {std::pair{OptMakerServer1, OptOwnServer1}, std::pair{OptMakerServer2, OptOwnServer2},
                              std::pair{OptFtp, OptHttp}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(maker);
        group->addButton(own);
    }
    // A choice runs its handler when it becomes chosen, by a click or from code.
    const auto onChosen = [this](QRadioButton* button, void (GetInternetAddress::*handler)()) {
        // In an exclusive pair, toggled is emitted by the button that goes off as well as by the
        // one that comes on; the test lets the handler run for the latter alone. Setting a button
        // that is already checked emits nothing.
        connect(button, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on)
                (this->*handler)();
        });
    };
    onChosen(OptMakerServer1, &GetInternetAddress::OptMakerServer1_Click);
    onChosen(OptOwnServer1, &GetInternetAddress::OptOwnServer1_Click);
    onChosen(OptMakerServer2, &GetInternetAddress::OptMakerServer2_Click);
    onChosen(OptOwnServer2, &GetInternetAddress::OptOwnServer2_Click);
    onChosen(OptFtp, &GetInternetAddress::OptTransfer_Click);
    onChosen(OptHttp, &GetInternetAddress::OptTransfer_Click);
    for (QRadioButton* button : OptProxyKind)
        onChosen(button, &GetInternetAddress::OptProxyKind_Click);
    connect(CboHost, &QComboBox::currentIndexChanged, this, &GetInternetAddress::CboHost_Click);
    connect(CmdSchedule, &QPushButton::clicked, this, &GetInternetAddress::CmdSchedule_Click);
    connect(OKButton, &QPushButton::clicked, this, &GetInternetAddress::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void GetInternetAddress::Form_Load()
{
    const startup::Globals& g = startup::G();
    setWindowTitle(Text(874));
    for (ServerFields* fields : {&Server1, &Server2})
        SetServerTexts(*fields, startup::MakerServerHost(1), HiddenServerValue, HiddenServerValue, HiddenServerPort,
                       HiddenServerValue);
    setFixedSize(ui::TwipsToPixelsX(InternetWindowWidth), ui::TwipsToPixelsY(InternetWindowHeight));
    database::CenterOnScreen(*this);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The positions must match the values of HostEntry, which are cast to and from the current
    // index. Filling the empty box selects its first item and so already runs CboHost_Click, with
    // loaded_ still off.
    CboHost->addItems({startup::MakerServerHost(1), startup::MakerServerHost(2), Text(7762)});

    const std::array<QString, 4> proxy{g.ProxyHost, g.ProxyPort, g.ProxyUser, g.ProxyPassword};
    for (std::size_t i = 0; i < proxy.size(); ++i)
        TxtProxy[i]->setText(proxy[i].trimmed());
    OptProxyKind[ProxyKindIndex(g.ProxyKind)]->setChecked(true);

    // A blank second address means the maker's server, which is also how StoreServer records that
    // choice.
    secondIsOwn_ = !g.Server2Address.trimmed().isEmpty() && !IsMakerHost(g.Server2Address);
    // The first server counts as the user's own when its address is neither a maker host nor
    // prefixed. A prefixed one stays on the maker's side, with the user-defined host entry.
    const bool userHost = !IsMakerHost(g.Server1Address) && !HasUserDefinedPrefix(g.Server1Address);
    if (userHost) {
        ShowStoredServer(Server1, 1, false);
        OptOwnServer1->setChecked(true);
    } else {
        const bool userDefined = HasUserDefinedPrefix(g.Server1Address);
        // The stored account is shown just for a prefixed host in FTP mode. In HTTP mode the
        // placeholders stand in for it, and StoreServer recognises them so as not to overwrite the
        // account.
        const bool storedAccount = userDefined && !g.InternetUsesHttp;
        Server1.Address->setText(HostOfAddress(g.Server1Address));
        Server1.User->setText(storedAccount ? g.Server1User : HiddenServerValue);
        Server1.Password->setText(storedAccount ? g.Server1Password : HiddenServerValue);
        Server1.Port->setText(storedAccount ? g.Server1Port : HiddenServerPort);
        Server1.Folder->setText(g.Server1Folder);
        OptMakerServer1->setChecked(true);
    }
    if (secondIsOwn_) {
        ShowStoredServer(Server2, 2, false);
        OptOwnServer2->setChecked(true);
    } else {
        // Copies the address shown for the first server, which therefore has to be filled before
        // this point.
        ShowMakerLook(Server2);
        OptMakerServer2->setChecked(true);
    }
    // With a maker host first, both folders are set to the root of the mode, whatever was stored.
    // SwitchServerFolders cannot do it here, as it returns at once until loaded_ is on.
    if (!userHost && IsMakerHost(g.Server1Address)) {
        const QString folder = g.InternetUsesHttp ? HttpFolder : FtpFolder;
        Server1.Folder->setText(folder);
        Server2.Folder->setText(folder);
    }

    // The user-defined entry wins when both flags are set.
    const HostEntry host = g.AlternateServerChoice ? HostEntry::UserDefined
                           : g.UseOwnServer        ? HostEntry::MakerSecond
                                                   : HostEntry::MakerFirst;
    CboHost->setCurrentIndex(int(host));
    (g.InternetUsesHttp ? OptHttp : OptFtp)->setChecked(true);
    // Taken after the selection above, as OKButton_Click compares with these two values to detect
    // a change.
    hostTextAtLoad_ = CboHost->currentText();
    ftpAtLoad_ = OptFtp->isChecked();
    // From here on the handlers may rewrite fields; set any earlier, they would replace the stored
    // values just shown.
    loaded_ = true;
    RefreshControls();
}

// Server `server`'s stored values in `fields`; `placeholdersEmpty` shows the
// user's own server: no asterisk placeholders, "21" for the port placeholder.
void GetInternetAddress::ShowStoredServer(ServerFields& fields, int server, bool placeholdersEmpty)
{
    const StoredServerValues s = StoredServer(server);
    QString address = s.address;
    if (server == 1)
        address = HostOfAddress(address);
    else if (IsMakerHost(address))
        address.clear();
    // Form_Load takes this path and shows the stored texts as they are. For server 1 that includes
    // the address, which has no prefix there.
    if (!placeholdersEmpty) {
        SetServerTexts(fields, server == 1 ? s.address : address, s.user, s.password, s.port, s.folder);
        return;
    }
    SetServerTexts(fields, address, OwnServerText(s.user), OwnServerText(s.password), OwnServerPort(s.port), s.folder);
}

// The second server as the maker's: the first address and the placeholders.
void GetInternetAddress::ShowMakerLook(ServerFields& fields)
{
    // The folder starts as the FTP one. The click handlers of the maker's side call
    // SwitchServerFolders afterwards, which turns "/data" into "/httpdata" in HTTP mode.
    SetServerTexts(fields, Server1.Address->text(), HiddenServerValue, HiddenServerValue, HiddenServerPort, FtpFolder);
}

bool GetInternetAddress::UserDefinedHost() const
{
    return CboHost->currentIndex() == int(HostEntry::UserDefined);
}

void GetInternetAddress::OptMakerServer1_Click()
{
    if (loaded_) {
        // If the index changes, CboHost_Click runs before the next line. It leaves user, password
        // and port alone, so these are reset here.
        CboHost->setCurrentIndex(int(HostEntry::MakerFirst));
        Server1.Address->setText(CboHost->currentText());
        Server1.User->setText(HiddenServerValue);
        Server1.Password->setText(HiddenServerValue);
        Server1.Port->setText(HiddenServerPort);
        if (secondIsOwn_)
            ShowStoredServer(Server2, 2, true);
        else
            ShowMakerLook(Server2);
        // Must follow the filling of Server2, which has just rewritten its folder with the stored
        // or the FTP one.
        SwitchServerFolders();
    }
    RefreshControls();
}

void GetInternetAddress::OptOwnServer1_Click()
{
    if (loaded_) {
        CboHost->setCurrentIndex(int(HostEntry::MakerFirst));
        // Server 1 has to be filled first, because ShowMakerLook copies its address into server 2.
        ShowStoredServer(Server1, 1, true);
        ShowMakerLook(Server2);
        // If the second server was the user's own, this runs OptMakerServer2_Click, which also
        // clears secondIsOwn_.
        OptMakerServer2->setChecked(true);
    }
    RefreshControls();
}

void GetInternetAddress::OptMakerServer2_Click()
{
    // Set even during loading, so that the flag agrees with the button; StoreServer and the other
    // handlers read the flag.
    secondIsOwn_ = false;
    if (loaded_) {
        ShowMakerLook(Server2);
        if (OptMakerServer1->isChecked())
            SwitchServerFolders();
    }
    RefreshControls();
}

void GetInternetAddress::OptOwnServer2_Click()
{
    secondIsOwn_ = true;
    if (loaded_) {
        ShowStoredServer(Server2, 2, true);
        if (OptMakerServer1->isChecked())
            SwitchServerFolders();
    }
    RefreshControls();
}

void GetInternetAddress::CboHost_Click()
{
    if (loaded_ && OptMakerServer1->isChecked()) {
        // The first address keeps its text as a starting point for the user to edit. The second is
        // emptied unless it is the user's own.
        if (UserDefinedHost()) {
            if (!secondIsOwn_)
                Server2.Address->clear();
        } else {
            Server1.Address->setText(CboHost->currentText());
            if (!secondIsOwn_)
                Server2.Address->setText(CboHost->currentText());
            // Going back to a maker host resets both folders fully, dropping any parent path typed
            // for a user-defined host.
            const QString folder = OptFtp->isChecked() ? FtpFolder : HttpFolder;
            Server1.Folder->setText(folder);
            Server2.Folder->setText(folder);
        }
        // Has no effect after the reset above, since "/data" again becomes "/data"; it matters for
        // the user-defined entry, whose folders still hold earlier text.
        SwitchServerFolders();
    }
    RefreshControls();
}

void GetInternetAddress::OptTransfer_Click()
{
    // With the user's own server first, the folders are left as typed when the mode changes.
    if (OptMakerServer1->isChecked())
        SwitchServerFolders();
    RefreshControls();
}

void GetInternetAddress::OptProxyKind_Click()
{
    RefreshControls();
}

void GetInternetAddress::SwitchServerFolders()
{
    if (!loaded_)
        return;
    const QString leaf = OptFtp->isChecked() ? FtpFolder : HttpFolder;
    for (QLineEdit* folder : {Server1.Folder, Server2.Folder}) {
        const QString text = folder->text();
        // Replaces the last segment and keeps the path before it: in HTTP mode "/site/data"
        // becomes "/site/httpdata". A text without a slash, even an empty one, is replaced whole
        // by "/httpdata".
        const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
        folder->setText((slash >= 0 ? text.left(slash) : QString()) + leaf);
    }
}

void GetInternetAddress::RefreshControls()
{
    // Enabled states are computed afresh from the choices, so handlers can call this in any order.
    // For example, the maker's side with the user-defined host in HTTP mode opens the first
    // address and folder, but not its user, password or port, and closes the proxy.
    const bool makerFirst = OptMakerServer1->isChecked();
    const bool ftp = OptFtp->isChecked();
    const bool firstOpen = !makerFirst || UserDefinedHost();
    CboHost->setEnabled(makerFirst);
    LblHost->setEnabled(makerFirst);
    EnableField(Server1.Address, Server1.Labels[0], firstOpen);
    EnableField(Server1.Folder, Server1.Labels[4], firstOpen);
    EnableField(Server1.User, Server1.Labels[1], ftp && firstOpen);
    EnableField(Server1.Password, Server1.Labels[2], ftp && firstOpen);
    EnableField(Server1.Port, Server1.Labels[3], ftp && firstOpen);

    OptMakerServer2->setEnabled(makerFirst);
    OptOwnServer2->setEnabled(makerFirst);
    // The second server can be edited just while the first is on the maker's side; otherwise even
    // its two choices are closed.
    const bool secondOpen = makerFirst && OptOwnServer2->isChecked();
    EnableField(Server2.Address, Server2.Labels[0], secondOpen);
    EnableField(Server2.Folder, Server2.Labels[4], secondOpen);
    EnableField(Server2.User, Server2.Labels[1], secondOpen && ftp);
    EnableField(Server2.Password, Server2.Labels[2], secondOpen && ftp);
    EnableField(Server2.Port, Server2.Labels[3], secondOpen && ftp);

    const bool proxyOpen = ftp && makerFirst;
    LblProxyHeading->setEnabled(proxyOpen);
    for (QRadioButton* kind : OptProxyKind)
        kind->setEnabled(proxyOpen);
    // Choice 0 is the no-proxy kind, for which the fields have no use; their texts are kept and
    // still stored on OK.
    const bool proxyFields = proxyOpen && !OptProxyKind[0]->isChecked();
    for (std::size_t i = 0; i < TxtProxy.size(); ++i)
        EnableField(TxtProxy[i], LblProxy[i], proxyFields);
    LblProxyNote->setEnabled(!ftp);
}

void GetInternetAddress::CmdSchedule_Click()
{
    // Changing the flag hides a shown window: it is shown again each time.
    const bool shown = isVisible();
    // The window would otherwise stay above the schedule window while that one runs; the flag is
    // put back afterwards.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (shown)
        show();
    Automatism schedule(this);
    database::RunModal(schedule);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown)
        show();
}

// Stores server `server`'s fields when one differs from its stored value; true then.
bool GetInternetAddress::StoreServer(int server)
{
    ServerFields& f = server == 1 ? Server1 : Server2;
    const StoredServerValues s = StoredServer(server);
    QString address = f.Address->text();
    if (server == 1 && UserDefinedHost())
        address = UserDefinedPrefix + address;
    // An empty address makes Form_Load choose the maker's server at the next opening.
    if (server == 2 && !secondIsOwn_)
        address.clear();
    // A host of the user's on the maker's side keeps the account it had while
    // its fields only show the placeholders (they are closed in HTTP mode).
    const bool keepAccount = server == 1 && UserDefinedHost() && OptMakerServer1->isChecked();
    // For example, in HTTP mode the user field shows the placeholder while an account name is
    // stored: the stored name is returned and so counts as unchanged. Any other text in the field
    // is taken as typed.
    const auto kept = [&](const QLineEdit* field, const QString& placeholder, const QString& stored) {
        return keepAccount && field->text() == placeholder ? stored : field->text();
    };
    const QString user = kept(f.User, HiddenServerValue, s.user);
    const QString password = kept(f.Password, HiddenServerValue, s.password);
    const QString port = PortToStore(kept(f.Port, HiddenServerPort, s.port));
    const QString folder = f.Folder->text();
    // The comparison uses the values as they would be stored, with prefix, kept account and
    // corrected port, so a mere difference in display is not a change.
    if (address == s.address && user == s.user && password == s.password && port == s.port && folder == s.folder)
        return false;
    // The members are references, so these assignments reach the global settings although s is
    // const.
    s.address = address;
    s.user = user;
    s.password = password;
    s.port = port;
    s.folder = folder;
    return true;
}

void GetInternetAddress::OKButton_Click()
{
    startup::Globals& g = startup::G();
    bool changed = StoreServer(1);
    // The call stands before the ||, since after it a change in server 1 would skip storing server
    // 2.
    changed = StoreServer(2) || changed;
    changed = changed || CboHost->currentText().trimmed().toUpper() != hostTextAtLoad_.trimmed().toUpper();
    changed = changed || OptFtp->isChecked() != ftpAtLoad_;
    const std::array<QString*, 4> proxy{&g.ProxyHost, &g.ProxyPort, &g.ProxyUser, &g.ProxyPassword};
    // The new value is assigned in any case; the short-circuit merely spares the comparison. A
    // stored value with outer blanks differs from its trimmed form and so counts as a change.
    for (std::size_t i = 0; i < proxy.size(); ++i) {
        const QString value = TxtProxy[i]->text().trimmed();
        changed = changed || value != *proxy[i];
        *proxy[i] = value;
    }
    g.AlternateServerChoice = UserDefinedHost();
    g.UseOwnServer = CboHost->currentIndex() == int(HostEntry::MakerSecond);
    g.InternetUsesHttp = OptHttp->isChecked();
    // A stored kind that matches no word was shown as choice 0, so OK replaces it by that word and
    // counts it as a change.
    for (std::size_t i = 0; i < OptProxyKind.size(); ++i) {
        if (!OptProxyKind[i]->isChecked())
            continue;
        const QString kind = QLatin1String(ProxyKindWords[i]);
        changed = changed || kind != g.ProxyKind;
        g.ProxyKind = kind;
    }
    // The globals above are updated in any case; just the saving depends on a difference.
    if (changed)
        startup::SaveMainSettings();
    // Set on this path alone: Cancel goes straight to reject and leaves the earlier reply as it
    // was.
    g.DialogReply = QStringLiteral("OK");
    accept();
}

} // namespace mainwindow

#include "LocalHttpServer.h"
#include "MainWindowTestSupport.h"

#include "attachments/ConfigurationTools.h"
#include "attachments/SupplierUpdate.h"
#include "database/Globals.h"
#include "mainwindow/Automatism.h"
#include "mainwindow/CommandDispatcher.h"
#include "mainwindow/GetInternetAddress.h"
#include "mainwindow/InternetCommands.h"
#include "platform/ini/IniFile.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Folders.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/MainSettings.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace mainwindow;
using namespace mainwindowtest;

namespace {

QStringList SettingsFileLines()
{
    QFile file(startup::MainSettingsFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    lines.prepend(QString()); // lines numbered from 1
    return lines;
}

class InternetCommands : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        startup::Globals& g = startup::G();
        g.MenusReady = true;
        const QString program = testsupport::Home() + "program/";
        QDir().mkpath(program);
        QFile(program + "zeraderu").open(QIODevice::WriteOnly);
        shell::SetRunningProgramFolder(program);
        g.ProgramFolder = program;
        g.WindowsFolder = testsupport::Home() + "Windows/";
        QDir().mkpath(g.WindowsFolder);
        // The server values of a first start: the maker's servers, HTTP.
        for (QString* address : {&g.Server1Address, &g.Server2Address})
            *address = startup::MakerServerHost(1);
        for (QString* hidden : {&g.Server1User, &g.Server1Password, &g.Server2User, &g.Server2Password})
            *hidden = startup::HiddenServerValue;
        g.Server1Port = g.Server2Port = startup::HiddenServerPort;
        g.Server1Folder = g.Server2Folder = "/httpdata";
        g.InternetUsesHttp = true;
        g.UseOwnServer = true;
        g.AlternateServerChoice = false;
        database::G().RunModal = [this](QDialog& dialog) {
            Log() << dialog.metaObject()->className();
            if (drive)
                drive(dialog);
            else
                dialog.reject();
        };
    }
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        QLocale::setDefault(QLocale::system());
        MainWindowTest::TearDown();
    }

    // Clicks `id` with no estimate open.
    void Click(const QString& id)
    {
        Log().clear();
        DispatchToolClick(frame, {id, {}, {}});
    }

    // Opens the settings window through its tool and runs `edit` on it.
    void EditSettings(const std::function<void(GetInternetAddress&)>& edit)
    {
        drive = [&](QDialog& dialog) {
            if (auto* settings = qobject_cast<GetInternetAddress*>(&dialog))
                edit(*settings);
            else
                dialog.reject();
        };
        Click("ID_AdressesWeb");
        drive = nullptr;
    }

    MDITR frame;
    std::function<void(QDialog&)> drive;
};

// Settings as a user with a host of the maker's chosen by name and an FTP account would have them.
void StoreUserDefinedHost(const QString& address, bool http)
{
    startup::Globals& g = startup::G();
    g.Server1Address = address;
    g.Server1User = "bob";
    g.Server1Password = "secret 1";
    g.Server1Port = "2121";
    g.Server1Folder = "/pub/data";
    g.Server2Address.clear();
    g.AlternateServerChoice = true;
    g.UseOwnServer = false;
    g.InternetUsesHttp = http;
    g.ProxyKind = "NOPROXY";
}

} // namespace

// The settings a user types reach the settings file (the passwords through the keyring)
// and come back from it at the next start; the window opened again shows them.
TEST_F(InternetCommands, SettingsTypedAreSavedAndReadBack)
{
    ASSERT_EQ(RouteOf("ID_AdressesWeb"), CommandRoute::Command);
    EXPECT_TRUE(CommandAvailable("ID_AdressesWeb"));
    startup::SaveMainSettings();
    EditSettings([](GetInternetAddress& w) {
        w.OptFtp->click();
        w.TxtProxy[0]->setText(" proxy.local ");
        w.OptProxyKind[2]->click();
        EXPECT_TRUE(w.TxtProxy[0]->isEnabled());
        w.OptOwnServer1->click();
        EXPECT_TRUE(w.Server1.User->isEnabled());
        EXPECT_FALSE(w.CboHost->isEnabled());
        w.Server1.Address->setText("ftp.example.org");
        w.Server1.User->setText("alice");
        w.Server1.Password->setText("s3cret");
        w.Server1.Port->setText("2121");
        w.Server1.Folder->setText("/prix");
        EXPECT_EQ(w.Server1.Port->text(), "2121");
        EXPECT_EQ(w.Server1.Password->echoMode(), QLineEdit::Password);
        w.OKButton->click();
    });
    EXPECT_EQ(startup::G().DialogReply, "OK");

    const QStringList lines = SettingsFileLines();
    ASSERT_GE(lines.size(), 84);
    EXPECT_EQ(lines[46], "ftp.example.org");
    EXPECT_EQ(lines[47], "alice");
    EXPECT_NE(lines[48], "s3cret"); // the password is in the keyring, never in the file
    EXPECT_FALSE(SettingsFileLines().join('\n').contains("s3cret"));
    EXPECT_EQ(lines[49], "2121");
    EXPECT_EQ(lines[50], "/prix");
    EXPECT_EQ(lines[62], "proxy.local");
    EXPECT_EQ(lines[66], "LOGINPROXY");
    EXPECT_EQ(lines[80], "0"); // FTP

    startup::Globals& g = startup::G();
    g.Server1Address.clear();
    g.Server1Password.clear();
    g.ProxyKind.clear();
    g.InternetUsesHttp = true;
    startup::LoadMainSettings();
    EXPECT_EQ(g.Server1Address, "ftp.example.org");
    EXPECT_EQ(g.Server1Password, "s3cret");
    EXPECT_EQ(g.ProxyHost, "proxy.local");
    EXPECT_EQ(g.ProxyKind, "LOGINPROXY");
    EXPECT_FALSE(g.InternetUsesHttp);

    EditSettings([](GetInternetAddress& w) {
        EXPECT_TRUE(w.OptOwnServer1->isChecked());
        EXPECT_TRUE(w.OptFtp->isChecked());
        EXPECT_TRUE(w.OptProxyKind[2]->isChecked());
        EXPECT_EQ(w.Server1.Address->text(), "ftp.example.org");
        EXPECT_EQ(w.Server1.Password->text(), "s3cret");
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            w.grab().save("/tmp/GetInternetAddress.png");
        w.reject();
    });
}

// A host of the user's chosen in the host list is stored as "USERDEFINED:" and the host; it
// loads as the third entry with the host alone, in lower case, and goes back with its prefix.
// Its FTP account survives an OK made in HTTP mode, where the window only shows placeholders.
TEST_F(InternetCommands, UserDefinedHostRoundTripsAndKeepsItsAccount)
{
    for (const bool http : {false, true}) {
        SCOPED_TRACE(http ? "HTTP" : "FTP");
        StoreUserDefinedHost("USERDEFINED:Ftp.Example.ORG ", http);
        EditSettings([&](GetInternetAddress& w) {
            EXPECT_EQ(w.CboHost->currentIndex(), int(HostEntry::UserDefined));
            EXPECT_EQ(w.Server1.Address->text(), "ftp.example.org");
            EXPECT_TRUE(w.Server1.Address->isEnabled());
            EXPECT_EQ(w.Server1.User->text(), http ? startup::HiddenServerValue : QString("bob"));
            w.OKButton->click();
        });
        const startup::Globals& g = startup::G();
        EXPECT_EQ(g.Server1Address, "USERDEFINED:ftp.example.org");
        EXPECT_EQ(g.Server1User, "bob");
        EXPECT_EQ(g.Server1Password, "secret 1");
        EXPECT_EQ(g.Server1Port, "2121");
        EXPECT_TRUE(g.AlternateServerChoice);
        EXPECT_FALSE(g.UseOwnServer);
        EXPECT_EQ(SettingsFileLines().value(46), "USERDEFINED:ftp.example.org");
    }
}

// Ports that are not numbers are stored as "21"; the placeholder of the maker's account stays.
TEST_F(InternetCommands, PortsThatAreNotNumbersBecome21)
{
    startup::Globals& g = startup::G();
    g.Server2Address = "ftp.own.example";
    g.Server2Port = "2121";
    g.Server1Folder = g.Server2Folder = "/data";
    g.InternetUsesHttp = false;
    EditSettings([](GetInternetAddress& w) {
        EXPECT_TRUE(w.OptOwnServer2->isChecked());
        EXPECT_TRUE(w.Server2.Port->isEnabled());
        w.Server2.Port->setText("abc");
        w.OKButton->click();
    });
    EXPECT_EQ(g.Server2Port, "21");
    EXPECT_EQ(g.Server2Address, "ftp.own.example");
    EXPECT_EQ(g.Server1Port, startup::HiddenServerPort);
    EXPECT_EQ(SettingsFileLines().value(54), "21");
}

// FTP to HTTP moves each folder to "httpdata" under its own parent and closes every user,
// password and port field and the proxy group; the choices of the first server drive the rest.
TEST_F(InternetCommands, ChoicesOpenAndFillTheFields)
{
    StoreUserDefinedHost("USERDEFINED:ftp.example.org", false);
    EditSettings([](GetInternetAddress& w) {
        EXPECT_TRUE(w.Server1.User->isEnabled());
        EXPECT_TRUE(w.OptProxyKind[0]->isEnabled());
        w.OptHttp->click();
        EXPECT_EQ(w.Server1.Folder->text(), "/pub/httpdata");
        for (QLineEdit* field :
             {w.Server1.User, w.Server1.Password, w.Server1.Port, w.Server2.User, w.Server2.Password, w.Server2.Port})
            EXPECT_FALSE(field->isEnabled());
        for (QRadioButton* kind : w.OptProxyKind)
            EXPECT_FALSE(kind->isEnabled());
        EXPECT_TRUE(w.LblProxyNote->isEnabled());
        w.OptFtp->click();
        EXPECT_EQ(w.Server1.Folder->text(), "/pub/data");

        // The user's first server, then the maker's again: the host list is back at its first entry.
        w.OptOwnServer1->click();
        EXPECT_EQ(w.Server1.User->text(), "bob");
        EXPECT_FALSE(w.OptOwnServer2->isEnabled());
        w.CboHost->setCurrentIndex(int(HostEntry::MakerSecond));
        w.OptMakerServer1->click();
        EXPECT_EQ(w.CboHost->currentIndex(), int(HostEntry::MakerFirst));
        EXPECT_EQ(w.Server1.Address->text(), startup::MakerServerHost(1));
        EXPECT_EQ(w.Server1.Password->text(), startup::HiddenServerValue);
        EXPECT_FALSE(w.Server1.Address->isEnabled());

        // Another built-in host carries both addresses while the second server is the maker's.
        w.CboHost->setCurrentIndex(int(HostEntry::MakerSecond));
        EXPECT_EQ(w.Server1.Address->text(), startup::MakerServerHost(2));
        EXPECT_EQ(w.Server2.Address->text(), startup::MakerServerHost(2));
        w.OptOwnServer2->click();
        EXPECT_TRUE(w.Server2.Address->isEnabled());
        EXPECT_EQ(w.Server2.Address->text(), "");
        w.reject();
    });
}

// Cancel after edits leaves every setting and the file as they were.
TEST_F(InternetCommands, CancelLeavesSettingsAndFile)
{
    startup::SaveMainSettings();
    const QByteArray before = testsupport::ReadFile(startup::MainSettingsFile());
    const QString address = startup::G().Server1Address;
    EditSettings([](GetInternetAddress& w) {
        w.OptOwnServer1->click();
        w.Server1.Address->setText("ailleurs.example");
        w.OptFtp->click();
        w.CancelButton->click();
    });
    EXPECT_EQ(startup::G().Server1Address, address);
    EXPECT_TRUE(startup::G().InternetUsesHttp);
    EXPECT_EQ(startup::G().DialogReply, "");
    EXPECT_EQ(testsupport::ReadFile(startup::MainSettingsFile()), before);
}

// The schedule button opens the schedule: it reads TR-DBLauncher.ini (an entry that is not
// in a list shows the defaults), writes it whole on OK and resets the last-update day.
TEST_F(InternetCommands, ScheduleReadsAndWritesTheLauncherFile)
{
    const QString windows = startup::G().WindowsFolder;
    const QString schedule = windows + ScheduleFileName;
    const QString updated = windows + LastAutomaticUpdateFileName;
    const QStringList days = ScheduleDayEntries();
    ASSERT_EQ(days.size(), 54);
    EXPECT_EQ(days.mid(0, 4), (QStringList{startup::Text(8308), "01", "01 - 16", "01 - 08 - 15 - 22"}));
    EXPECT_EQ(days.last(), "31");

    struct Case {
        const char* day;
        int mode;
        QString interval, dayShown;
    };
    const Case cases[] = {{"05 - 20", 2, "7", "05 - 20"}, {"05 - 19", 0, "1", startup::Text(8308)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        testsupport::WriteFile(schedule, QString(" 3 \r\n7\r\n%1\r\n06\r\n").arg(c.day).toUtf8());
        testsupport::WriteFile(updated, "45000\r\n");
        drive = [&](QDialog& dialog) {
            if (auto* settings = qobject_cast<GetInternetAddress*>(&dialog)) {
                settings->CmdSchedule->click();
                settings->reject();
                return;
            }
            auto& s = dynamic_cast<Automatism&>(dialog);
            EXPECT_TRUE(s.OptMode[std::size_t(c.mode)]->isChecked());
            EXPECT_EQ(s.CboInterval->currentText(), c.interval);
            EXPECT_EQ(s.CboDays->currentText(), c.dayShown);
            EXPECT_EQ(s.CboDays->isEnabled(), c.mode == 2);
            EXPECT_FALSE(s.CboInterval->isEnabled());
            s.OptMode[1]->click();
            EXPECT_TRUE(s.CboInterval->isEnabled());
            EXPECT_FALSE(s.CboHour->isEnabled());
            s.CboInterval->setCurrentIndex(119);
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
                s.grab().save("/tmp/Automatism.png");
            s.OKButton->click();
        };
        Click("ID_AdressesWeb");
        drive = nullptr;
        EXPECT_EQ(Log(), (QStringList{"mainwindow::GetInternetAddress", "mainwindow::Automatism"}));
        EXPECT_EQ(testsupport::ReadFile(schedule),
                  QString(" 2 \r\n120\r\n%1\r\n%2\r\n").arg(c.dayShown, c.mode == 2 ? "06" : "00").toUtf8());
        EXPECT_FALSE(QFileInfo::exists(updated));
    }
}

// A schedule that cannot be written is reported and leaves no schedule file; Cancel writes nothing.
TEST_F(InternetCommands, ScheduleThatCannotBeWrittenIsReported)
{
    const QString notAFolder = testsupport::Home() + "plain";
    testsupport::WriteFile(notAFolder, "x");
    startup::G().WindowsFolder = notAFolder + "/";
    {
        Automatism schedule;
        testsupport::Ui().expectBox(startup::Text(3307) + " " + notAFolder + "/" + ScheduleFileName);
        schedule.OKButton->click();
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
    startup::G().WindowsFolder = testsupport::Home() + "Windows/";
    Automatism schedule;
    schedule.OptMode[2]->click();
    schedule.CancelButton->click();
    EXPECT_FALSE(QFileInfo::exists(startup::G().WindowsFolder + ScheduleFileName));
}

// --- The update tool of a supplier configuration ---

class ConfigurationUpgrade : public InternetCommands {
protected:
    void SetUp() override
    {
        InternetCommands::SetUp();
        startup::Globals& g = startup::G();
        bases = testsupport::Home() + "Bases9/";
        QDir().mkpath(bases);
        g.DatabaseDirectories[9] = bases;
        config = g.WindowsFolder + "TRV-ACME.INI";
        const QString program = testsupport::Home() + "configurateur";
        QFile(program).open(QIODevice::WriteOnly);
        ini::WritePrivateProfileString("INSTALL", "program", program, config);
        ini::WritePrivateProfileString("MENUS", "menuhandler", "Acme", config);
        ini::WritePrivateProfileString("MENUS", "menushortcut", "Configurer", config);
        ini::WritePrivateProfileString("UPGRADE", "databasename", "acme", config);
        ini::WritePrivateProfileString("UPGRADE", "allowlocalupgrade", "YES", config);
        ini::WritePrivateProfileString("UPGRADE", "allowremoteupgrade", "YES", config);
        ini::WritePrivateProfileString("UPGRADE", "remotehttpaddress", "http://127.0.0.1/prix", config);
        ini::WritePrivateProfileString("UPGRADE", "localfilereferences", "ACMEREF.TXT", config);
        ini::WritePrivateProfileString("UPGRADE", "localfilesuffix", "acm", config);
        attachments::AddConfigurationTools(*frame.SSToolBarsMDITR);
        EXPECT_NE(frame.SSToolBarsMDITR->tool("ID_ConfigUpgrade00"), nullptr);
    }

    // The last-update file with `priceLine` as line 2 and `ownLine` as line 4.
    void WriteLastUpdate(const QString& priceLine, const QString& ownLine)
    {
        testsupport::WriteFile(
            bases + "acme.LUD",
            QString("Articles last upgrade 01/01/2005\r\n%1\r\nPrix\r\n%2\r\n").arg(priceLine, ownLine).toUtf8());
    }

    // Clicks the update tool, chooses `file` in the source chooser (the web when empty),
    // answers `box` when given, and returns the update window's hand-over ("" when it did
    // not open).
    QString Upgrade(const QString& file, const QString& box = {}, int answer = ui::vbOK)
    {
        if (!file.isEmpty())
            testsupport::Ui().expectOpenFiles({file});
        if (!box.isEmpty())
            testsupport::Ui().expectBox(box, answer);
        QString handOver;
        drive = [&](QDialog& dialog) {
            if (auto* chooser = qobject_cast<attachments::UpgradeConfig*>(&dialog)) {
                chooser->Timer1_Timer();
                EXPECT_TRUE(chooser->SSPanel2->isEnabled());
                if (file.isEmpty()) {
                    chooser->SSPanel1->click();
                } else {
                    chooser->SSPanel2->click();
                }
                return;
            }
            const startup::Globals& g = startup::G();
            handOver = QStringList{g.DialogReply, g.DialogParam1, g.DialogParam2, g.DialogParam3}.join('|');
            dialog.reject();
        };
        Click("ID_ConfigUpgrade00");
        drive = nullptr;
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        const startup::Globals& g = startup::G();
        EXPECT_TRUE(g.DialogReply.isEmpty() && g.DialogParam1.isEmpty() && g.DialogParam2.isEmpty() &&
                    g.DialogParam3.isEmpty());
        return handOver;
    }

    QString PriceFile(const QString& name, const QByteArray& firstLine = "LANG:FR")
    {
        const QString path = testsupport::Home() + "prix/" + name;
        QDir().mkpath(testsupport::Home() + "prix");
        testsupport::WriteFile(path, firstLine + "\r\nREF;PRIX\r\n");
        return path;
    }

    QString bases;
    QString config;
};

TEST_F(ConfigurationUpgrade, WebChoiceOpensTheUpdateWindow)
{
    EXPECT_EQ(RouteOf("ID_ConfigUpgrade00"), CommandRoute::Command);
    EXPECT_TRUE(CommandAvailable("ID_ConfigUpgrade00"));
    // The chooser reads the supplier's page for the list's date first.
    testsupport::LocalHttpServer server;
    server.setPage("/prix", "<a href='/trpricelist15032024'>liste</a>");
    ini::WritePrivateProfileString("UPGRADE", "remotehttpaddress", server.url("/prix"), config);
    EXPECT_EQ(Upgrade(""), "INTERNET|TRV-ACME.INI||");
    EXPECT_EQ(Log(), (QStringList{"attachments::UpgradeConfig", "attachments::ConfigUpgrade"}));
}

// A tool whose ID holds both words runs the menu branch only.
TEST_F(ConfigurationUpgrade, MenuWinsOverUpgradeInOneId)
{
    toolbar::Tool* tool = frame.SSToolBarsMDITR->addTool("ID_ConfigMenuConfigUpgrade07", toolbar::ToolKind::Button);
    tool->setToolTip("TRV-ACME.INI");
    ini::WritePrivateProfileString("INIDATABASE", "pathandfile", "", config);
    testsupport::Ui().expectBox(startup::Text(3404));
    Click("ID_ConfigMenuConfigUpgrade07");
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(Log(), QStringList());
}

// The first update (no last-update file) takes any local file straight to the update window,
// even a workbook whose date would be refused.
TEST_F(ConfigurationUpgrade, WithoutLastUpdateFileEveryFileGoesStraightToTheUpdate)
{
    const QString price = PriceFile("Prix [01022005].txt");
    EXPECT_EQ(Upgrade(price), "UPGFROMLOCAL|TRV-ACME.INI|" + testsupport::Home() + "prix/|Prix [01022005].txt");
    testsupport::WriteFile(testsupport::Home() + "prix/Tarif.XLS", "not a workbook");
    EXPECT_EQ(Upgrade(testsupport::Home() + "prix/Tarif.XLS"),
              "UPGFROMLOCAL|TRV-ACME.INI|" + testsupport::Home() + "prix/|Tarif.XLS");
}

// A price file in another language is refused before any date is read.
TEST_F(ConfigurationUpgrade, PriceFileInAnotherLanguageIsRefusedFirst)
{
    WriteLastUpdate("not a date", "0");
    const QString price = PriceFile("Prix [13452005].txt", "LANG:EN");
    EXPECT_EQ(Upgrade(price, startup::Text(7859) + " (EN/FR)"), "");
    EXPECT_EQ(testsupport::Ui().shownBoxes().size(), 1);
}

TEST(BracketDate, ReadsTwoPairsAndAYearInTheLocaleOrder)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    struct Case {
        const char* name;
        QDate date;
    };
    const Case cases[] = {
        {"Prix [01022005].txt", QDate(2005, 1, 2)}, // the text "2 1 2005": 2 January
        {"Prix [12312010] v2.txt", QDate(2010, 12, 31)},
        {"Prix [0102200].txt", QDate()}, // "]" at another distance
        {"Prix [010220055].txt", QDate()},
        {"Prix [00022005].txt", QDate()}, // a zero field
        {"Prix [01000005].txt", QDate()},
        {"Prix 01022005].txt", QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BracketDateOfFileName(c.name), c.date) << c.name;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(BracketDateOfFileName("Prix [01022005].txt"), QDate(2005, 2, 1));
    QLocale::setDefault(QLocale::system());
}

// A dated price file against line 2 of the last-update file: older is refused, the same day
// asks (No by default), newer goes on; an undated file goes straight to the update window.
TEST_F(ConfigurationUpgrade, PriceFileDateAgainstTheLastUpdate)
{
    QFile(bases + "acme.TRB").open(QIODevice::WriteOnly);
    const double lastUpdate = sheet::DateToSerial(QDate(2005, 1, 2));
    WriteLastUpdate(QString::number(lastUpdate), "0");
    const QString handOver = "UPGFROMLOCAL|TRV-ACME.INI|" + testsupport::Home() + "prix/|";
    struct Case {
        const char* name;
        QString box; // expected box ("" none)
        int answer;
        bool opens;
    };
    const Case cases[] = {
        {"Prix [12312004].txt", startup::Text(3905), ui::vbOK, false},
        {"Prix [01022005].txt", startup::Text(544), ui::vbNo, false},
        {"Prix [01022005].txt", startup::Text(544), ui::vbYes, true},
        {"Prix [01032005].txt", "", 0, true},
        {"Prix [01022005.txt", "", 0, true},
        {"Prix sans date.txt", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int shown = testsupport::Ui().shownBoxes().size();
        EXPECT_EQ(Upgrade(PriceFile(c.name), c.box, c.answer), c.opens ? handOver + c.name : QString());
        EXPECT_EQ(testsupport::Ui().shownBoxes().size(), shown + (c.box.isEmpty() ? 0 : 1));
        if (!c.box.isEmpty()) {
            const ui::MessageBoxRequest& box = testsupport::Ui().shownBoxes().last();
            EXPECT_TRUE(box.prompt.contains(" - 02/01/2005")) << qPrintable(box.prompt);
            if (c.answer != ui::vbOK) {
                EXPECT_EQ(box.defaultButton(), 1);
            }
        }
    }
    // Without the base no comparison is made.
    QFile::remove(bases + "acme.TRB");
    EXPECT_EQ(Upgrade(PriceFile("Prix [12312004].txt")), handOver + "Prix [12312004].txt");
}

// A workbook of the configuration's own format carries its date in B8 of its first sheet:
// outside 30000 to 60000 it is refused with text 7820; a date not after line 4 asks first.
TEST_F(ConfigurationUpgrade, WorkbookDateInB8)
{
    WriteLastUpdate("0", "40000");
    const QString path = testsupport::Home() + "prix/Tarif.XLS";
    QDir().mkpath(testsupport::Home() + "prix");
    const QString handOver = "UPGFROMLOCAL|TRV-ACME.INI|" + testsupport::Home() + "prix/|Tarif.XLS";

    // Without the base the workbook is not even read.
    EXPECT_EQ(Upgrade(path, startup::Text(3508)), "");
    QFile(bases + "acme.TRB").open(QIODevice::WriteOnly);

    struct Case {
        double b8;
        QString box;
        int answer;
        bool opens;
    };
    const Case cases[] = {
        {29999, startup::Text(7820), ui::vbOK, false},
        {60001, startup::Text(7820), ui::vbOK, false},
        {40000, startup::Text(544), ui::vbNo, false},
        {40000, startup::Text(544), ui::vbYes, true},
        {40001, "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b8);
        sheet::Workbook workbook;
        workbook.sheet(1).setNumber(8, 2, c.b8);
        workbook.write(path, sheet::FileFormat::Vts);
        EXPECT_EQ(Upgrade(path, c.box, c.answer), c.opens ? handOver : QString());
    }
    // A workbook that cannot be read is named in the load error (here no converter reads it).
    sheet::SetXlsConverterProgram(testsupport::Home() + "no-converter");
    testsupport::WriteFile(path, "not a workbook");
    EXPECT_EQ(Upgrade(path, startup::Text(3449) + " " + path), "");
    sheet::SetXlsConverterProgram(QString());
}

#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "attachments/PriceListStamp.h"
#include "attachments/SupplierUpdate.h"
#include "platform/ini/IniFile.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class SupplierUpdate : public testing::Test {
protected:
    void SetUp() override
    {
        startup::G().WindowsFolder = testsupport::Home() + "Windows/";
        QDir().mkpath(startup::G().WindowsFolder);
        config = startup::G().WindowsFolder + "TRV-ACME.INI";
        ini::WritePrivateProfileString("INSTALL", "program", testsupport::Home() + "configurateur", config);
        ini::WritePrivateProfileString("UPGRADE", "databasename", "acme", config);
        ini::WritePrivateProfileString("UPGRADE", "allowremoteupgrade", "YES", config);
        ini::WritePrivateProfileString("EXCHANGE", "shortname", "Acme", config);
    }
    // The chooser as the update tool opens it, with its configuration read.
    void Read(attachments::UpgradeConfig& chooser)
    {
        startup::G().DialogReply = "TRV-ACME.INI";
        chooser.Timer1_Timer();
        EXPECT_EQ(startup::G().DialogReply, "");
    }
    QString config;
};

// The chooser offers only the sources the configuration allows; a configuration
// without its program or missing altogether is refused and the chooser closes.
TEST_F(SupplierUpdate, ChooserOffersTheAllowedSourcesOnly)
{
    {
        attachments::UpgradeConfig chooser;
        EXPECT_FALSE(chooser.SSPanel1->isEnabled());
        Read(chooser);
        EXPECT_EQ(chooser.Label2->text(), "ACME.TRB");
        EXPECT_FALSE(chooser.SSPanel2->isEnabled());
        EXPECT_TRUE(chooser.SSPanel1->isEnabled());
        // The web without an address leaves the chooser open and the reply empty.
        chooser.SSPanel1->click();
        EXPECT_EQ(chooser.result(), 0);
        EXPECT_EQ(startup::G().DialogReply, "");
    }
    ini::WritePrivateProfileString("INSTALL", "program", "", config);
    {
        attachments::UpgradeConfig chooser;
        testsupport::Ui().expectBox(startup::Text(7195) + startup::G().WindowsFolder + "TRV-ACME.INI");
        Read(chooser);
        EXPECT_EQ(chooser.result(), int(QDialog::Rejected));
    }
    QFile::remove(config);
    attachments::UpgradeConfig chooser;
    testsupport::Ui().expectBox(startup::Text(7194));
    Read(chooser);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// A local file is chosen among the configuration's price files and workbooks; a
// cancelled file dialog keeps the chooser open.
TEST_F(SupplierUpdate, LocalFileIsTheReply)
{
    ini::WritePrivateProfileString("UPGRADE", "allowlocalupgrade", "yes", config);
    ini::WritePrivateProfileString("UPGRADE", "localfilereferences", "ACMEREF.TXT", config);
    ini::WritePrivateProfileString("UPGRADE", "localfilesuffix", "ACM", config);
    ini::WritePrivateProfileString("UPGRADE", "defaultdirectory", testsupport::Home(), config);
    attachments::UpgradeConfig chooser;
    Read(chooser);
    ASSERT_TRUE(chooser.SSPanel2->isEnabled());
    testsupport::Ui().expectOpenFiles({});
    chooser.SSPanel2->click();
    EXPECT_EQ(chooser.result(), 0);
    EXPECT_TRUE(chooser.SSPanel2->isEnabled());
    const ui::FileDialogRequest& request = testsupport::Ui().shownFileDialogs().last();
    EXPECT_EQ(request.filter, "Acme, Ms Excel (ACMEREF*.TXT,*.acm,*.xls)|ACMEREF*.TXT;*.acm;*.xls");
    EXPECT_EQ(request.folder, testsupport::Home());
    EXPECT_EQ(request.title, startup::Text(7202) + " Acme");

    testsupport::Ui().expectOpenFiles({testsupport::Home() + "ACMEREF [01022005].TXT"});
    chooser.SSPanel2->click();
    EXPECT_EQ(chooser.result(), int(QDialog::Accepted));
    EXPECT_EQ(startup::G().DialogReply, testsupport::Home() + "ACMEREF [01022005].TXT");
}

// The web choice reads the supplier's page: a list newer than the base's last price update,
// or any list while there is no base yet, is taken at once; one that is not newer only on
// Yes. A page without the list's link changes nothing; one that cannot be read is told.
TEST_F(SupplierUpdate, WebChoiceComparesThePageWithTheLastPriceUpdate)
{
    const QString bases = testsupport::Home() + "bases9/";
    startup::G().DatabaseDirectories[9] = bases;
    QDir().mkpath(bases);
    testsupport::LocalHttpServer server;
    ini::WritePrivateProfileString("UPGRADE", "remotehttpaddress", server.url("/list.html"), config);
    // The stamp reads day, month, year: 15 March 2024.
    server.setPage("/list.html", "<a href='/about'>a</a><a href='/trpricelist15032024.htm'>list</a>");
    const auto choose = [&] {
        startup::G().DialogReply.clear();
        attachments::UpgradeConfig chooser;
        Read(chooser);
        if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
            chooser.grab().save(QStringLiteral("/tmp/UpgradeConfig.png"));
        chooser.SSPanel1->click();
        EXPECT_TRUE(chooser.SSPanel1->isEnabled());
        return chooser.result() == QDialog::Accepted && startup::G().DialogReply == "INTERNET";
    };
    EXPECT_TRUE(choose()); // no base yet

    testsupport::WriteFile(bases + "acme.TRB", "base");
    const QDate listed(2024, 3, 15);
    const struct {
        QDate lastUpdate;
        int answer; // 0: not asked
        bool taken;
    } cases[] = {
        {listed.addDays(-1), 0, true},
        {listed, ui::vbNo, false},
        {listed, ui::vbYes, true},
        {listed.addDays(1), ui::vbNo, false},
    };
    for (const auto& c : cases) {
        testsupport::WriteFile(bases + "acme.LUD", "Articles last upgrade\r\n0\r\nPrices last upgrade\r\n" +
                                                       QByteArray::number(qint64(sheet::DateToSerial(c.lastUpdate))) +
                                                       "\r\n");
        if (c.answer != 0)
            testsupport::Ui().expectBox(startup::Text(3972) + "\r\r" + attachments::UpdateDayText(listed) + " - " +
                                            attachments::UpdateDayText(c.lastUpdate) + "\r\r" + startup::Text(3973),
                                        c.answer);
        EXPECT_EQ(choose(), c.taken) << c.lastUpdate.toString(Qt::ISODate).toStdString();
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }

    // 03042025 is 3 April 2025, later than a last update of 5 March 2025: taken without asking.
    server.setPage("/list.html", "<a href='/trpricelist03042025.htm'>list</a>");
    testsupport::WriteFile(bases + "acme.LUD",
                           "a\r\n0\r\nc\r\n" + QByteArray::number(qint64(sheet::DateToSerial({2025, 3, 5}))) + "\r\n");
    EXPECT_TRUE(choose());

    const qsizetype boxes = testsupport::Ui().shownBoxes().size();
    // A month-first stamp is no date here: nothing happens.
    server.setPage("/list.html", "<a href='/trpricelist03152024.htm'>list</a>");
    EXPECT_FALSE(choose());
    server.setPage("/list.html", "<a href='/other'>x</a>");
    EXPECT_FALSE(choose());
    EXPECT_EQ(testsupport::Ui().shownBoxes().size(), boxes);

    ini::WritePrivateProfileString("UPGRADE", "remotehttpaddress", server.url("/missing.html"), config);
    testsupport::Ui().expectBox(startup::Text(735) + " " + server.url("/missing.html"));
    EXPECT_FALSE(choose());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The update window says what it updates and from where before its run starts.
TEST_F(SupplierUpdate, UpdateWindowShowsItsSourceThenRuns)
{
    startup::Globals& g = startup::G();
    g.DialogReply = "UPGFROMLOCAL";
    g.DialogParam1 = "TRV-ACME.INI";
    g.DialogParam2 = testsupport::Home() + "prix/";
    g.DialogParam3 = "ACMEREF.TXT";
    attachments::ConfigUpgrade window;
    EXPECT_EQ(window.Label2->text(), startup::Text(4689));
    EXPECT_TRUE(window.Timer1->isActive());
    // Directory 9 is not set: the run ends at once with its message.
    testsupport::Ui().expectBox(startup::Text(3461));
    EXPECT_EQ(window.exec(), int(QDialog::Rejected));
    EXPECT_EQ(window.Label2->text(), startup::Text(4687));
    EXPECT_EQ(window.Label1->text(), startup::ProperCase(testsupport::Home() + "prix/ACMEREF.TXT"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

} // namespace

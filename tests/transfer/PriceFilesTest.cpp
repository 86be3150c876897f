#include "transfer/PriceFiles.h"

#include "attachments/SupplierUpdate.h"
#include "database/Globals.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

using startup::Text;

// The language of a price file comes from its first line only; an unknown code is the program's.
TEST(PriceFiles, LanguageFromTheFirstLine)
{
    struct Case {
        QByteArray content;
        QString language;
    };
    // Together the cases show that the tag is matched in either case, that the answer is upper
    // case, and that an empty first line ends the search: the LANG:EN on the second line is not
    // seen.
    const Case cases[] = {
        {"LANG:en\r\nREF;PRIX\r\n", "EN"},
        {"lang:De;version 3\n", "DE"},
        {"FR;Tarif 2005\r\n", "FR"},
        {"ES;Tarifa LANG:fr\r\n", "FR"}, // the tag wins over the first two characters
        {"ZZ;Tarif\n", "FR"},
        {"", "FR"},
        {"\r\nLANG:EN\r\n", "FR"},
    };
    // One path serves all the cases, so each write replaces the content of the case before.
    const QString path = testsupport::Home() + "prix.txt";
    for (const Case& c : cases) {
        testsupport::WriteFile(path, c.content);
        EXPECT_EQ(transfer::ReadPriceFileLanguage(path), c.language) << c.content.constData();
    }
    EXPECT_EQ(transfer::ReadPriceFileLanguage(testsupport::Home() + "absent.txt"), "FR");
}

// Two supplier configurations share their price files; directory 9 holds the base and its last update.
class NewerPriceFiles : public testing::Test {
protected:
    // The stamps are read in the order of the default locale, so it is fixed to French here; under
    // another order [03012005] could mean another day.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        startup::Globals& g = startup::G();
        g.WindowsFolder = testsupport::Home() + "windows/";
        g.DatabaseDirectories[9] = testsupport::Home() + "bases9/";
        QDir().mkpath(g.WindowsFolder);
        QDir().mkpath(g.DatabaseDirectories[9]);
        QDir().mkpath(Prices("a"));
        QDir().mkpath(Prices("b"));
        Configuration("TRV-A.ini", "a", false);
        Configuration("TRV-B.ini", "b", true);
        // Same folder as TRV-A.ini but another referenced file name, so this configuration must
        // not turn up in the results.
        Configuration("TRV-OTHER.ini", "a", false, "AUTRE.TXT");
        testsupport::WriteFile(g.DatabaseDirectories[9] + "Fourni.TRB", "");
        LastUpdate(QDate(2005, 3, 1));
    }
    // The default locale belongs to the whole process and would otherwise leak into later tests.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    static QString Prices(const QString& folder) { return testsupport::Home() + "prix-" + folder + "/"; }
    static void Configuration(const QString& name, const QString& folder, bool headed,
                              const QString& references = "Prix.txt")
    {
        // The folder is written without its final slash, which chopped(1) removes; Prices() keeps
        // it so that file names can be appended directly.
        testsupport::WriteFile(startup::G().WindowsFolder + name,
                               ("[UPGRADE]\r\ndatabasename=Fourni\r\nlocalfilereferences=" + references +
                                "\r\ndefaultdirectory=" + Prices(folder).chopped(1) +
                                "\r\n[FIELDSREFERENCES]\r\nignorefirstline=" + (headed ? "YES" : "NO") + "\r\n")
                                   .toUtf8());
    }
    // The date goes on the second line as a serial day number; the first line is only filler.
    static void LastUpdate(const QDate& day)
    {
        testsupport::WriteFile(startup::G().DatabaseDirectories[9] + "Fourni.LUD",
                               "x\r\n" + QByteArray::number(sheet::DateToSerial(day)) + "\r\n");
    }
    // Flattens the result to "configuration:file", with an empty string for no file, so that one
    // comparison checks both. The search starts from TRV-A.ini each time, even when the answer
    // belongs to TRV-B.ini.
    static QString Newer()
    {
        const std::optional<transfer::NewerPriceFile> file = transfer::FindNewerPriceFile("TRV-A.ini");
        return file ? file->ConfigFile + ":" + file->File : QString();
    }
};

TEST_F(NewerPriceFiles, TheNewestStampedFileOfSharedConfigurationsAfterTheLastUpdate)
{
    // Stamps read "second pair first pair year" in the French order: [03012005] is 1 March 2005.
    testsupport::WriteFile(Prices("a") + "Prix [03012005].txt", "");
    EXPECT_EQ(Newer(), "") << "the same day as the last update";

    // [03022005] is 2 March 2005, one day after the last update. The name without brackets would
    // be a later day, 9 March, and must still lose.
    testsupport::WriteFile(Prices("a") + "Prix [03022005].txt", "");
    testsupport::WriteFile(Prices("a") + "Prix [00102005].txt", ""); // a zero part: no stamp
    testsupport::WriteFile(Prices("a") + "Prix 03092005.txt", "");
    EXPECT_EQ(Newer(), "TRV-A.ini:Prix [03022005].txt");

    // The other configuration's folder competes; its header names the language.
    testsupport::WriteFile(Prices("b") + "Prix [04012005].txt", "LANG:EN\r\n");
    // [04012005] is 1 April, later than 2 March, so only its language keeps it out.
    EXPECT_EQ(Newer(), "TRV-A.ini:Prix [03022005].txt") << "another language is passed over";
    testsupport::WriteFile(Prices("b") + "Prix [04022005].txt", "LANG:FR\r\n");
    EXPECT_EQ(Newer(), "TRV-B.ini:Prix [04022005].txt");

    // A base never updated takes any stamped file; a missing base compares with 1 January 2000.
    LastUpdate(QDate(2006, 1, 1));
    // 1 January 2006 is later than the newest stamp, 2 April 2005.
    EXPECT_EQ(Newer(), "");
    QFile::remove(startup::G().DatabaseDirectories[9] + "Fourni.LUD");
    EXPECT_EQ(Newer(), "TRV-B.ini:Prix [04022005].txt");
}

TEST_F(NewerPriceFiles, AYesShowsTheUpdateWindowOfTheFilesConfiguration)
{
    testsupport::WriteFile(Prices("a") + "Prix [03022005].txt", "");
    testsupport::Ui().expectBox(Text(7860) + "\r\r" + Text(7861), ui::vbNo);
    // No RunModal hook is set yet: a No has to return before a window is run.
    EXPECT_FALSE(transfer::CheckForNewerPriceFile("TRV-A.ini", nullptr));

    QString shown;
    // Called in place of the modal loop, while CheckForNewerPriceFile is still running, so the
    // globals are seen as the window would find them. A failed ASSERT leaves only this lambda;
    // shown then stays empty and the comparison after the call fails too.
    database::G().RunModal = [&](QDialog& dialog) {
        ASSERT_NE(dynamic_cast<attachments::ConfigUpgrade*>(&dialog), nullptr);
        // The update window runs from the local file it is handed.
        const startup::Globals& g = startup::G();
        EXPECT_EQ(g.DialogReply, "UPGFROMLOCAL");
        shown = g.DialogParam2 + g.DialogParam3;
    };
    testsupport::Ui().expectBox(Text(7860) + "\r\r" + Text(7861), ui::vbYes);
    EXPECT_TRUE(transfer::CheckForNewerPriceFile("TRV-A.ini", nullptr));
    // The hook refers to a local of this test and must not outlive it.
    database::G().RunModal = nullptr;
    EXPECT_EQ(shown, Prices("a") + "Prix [03022005].txt");
    EXPECT_EQ(startup::G().DialogParam1, "TRV-A.ini");
}

} // namespace

/*
 * Checks the loading of the language table, from finding the TRRes*.dll file to reading its texts,
 * along with the lookups and lists that sit beside it. The fixture gives the program a folder of
 * its own and writes language files there with Install; LoadResourceFile then fills the shared
 * globals that Text and G read back. A load also leaves traces outside the table: the LastRes.inf
 * record, dropped layout files and Qt's button words. Fatal cases announce their message box first
 * and then expect ui::ProcessEnded instead of a real exit. The later tests, on CVMULTILANG, the
 * system language and code pages, need no fixture.
 */
#include "TestSupport.h"

#include "platform/sheet/References.h"
#include "platform/sheet/Workbook.h"
#include "platform/shell/Folders.h"
#include "platform/ui/Backend.h"
#include "startup/CodePages.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/UserSettingsFolder.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using startup::G;
using startup::Text;
using testsupport::Home;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

// A language file: 31 header lines (line 2 = identity) then `texts` from text 101 on.
QByteArray LanguageFile(const QString& identity, const QStringList& texts)
{
    QStringList lines{"header", identity};
    for (int i = 0; i < 29; ++i)
        lines << QString();
    lines << texts;
    // The join puts line ends between the lines; the extra one closes the last text as well.
    return (lines.join("\r\n") + "\r\n").toUtf8();
}

class LoadResourceFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to be registered before LoadResourceFile runs, since that is where the
        // language file is searched for.
        folder_ = Home() + "program/";
        QDir().mkpath(folder_);
        shell::SetRunningProgramFolder(folder_);
    }

    // With the default texts the file stops at text 102, which is enough for tests that look at
    // the file's name and identity only.
    void Install(const QString& name, const QString& identity, const QStringList& texts = {"un", "deux"})
    {
        WriteFile(folder_ + name, LanguageFile(identity, texts));
    }

    // Qt's translations loaded by a test are not left to the next ones.
    void TearDown() override
    {
        ui::LoadQtTranslations({});
        ui::SetQtSupplement({});
    }

    static QString Settings() { return startup::GetUserSettingsFolder(); }

    // Numbers start at 0 on each call, so a second call overwrites layouts that are still there
    // and does not add to them. The counts in the tests hold because the folder is empty of
    // layouts, or refilled with the same names, at each call.
    void AddLayouts(int count)
    {
        for (int i = 0; i < count; ++i)
            WriteFile(Settings() + QString("ATBSave%1.atb").arg(i), "layout");
    }

    // QDir name filters ignore case unless told otherwise, so *.ATB finds the ATBSave0.atb files
    // that AddLayouts writes.
    static int Layouts() { return int(QDir(Settings()).entryList({"*.ATB"}, QDir::Files).size()); }

    QString folder_;
};

TEST_F(LoadResourceFileTest, LoadsTextsFromLine32AndRecordsTheFile)
{
    QStringList texts;
    // Text 7078 carries the two-letter language code, so a table must reach that far for its
    // language to be known.
    for (int n = 101; n <= 7078; ++n)
        texts << (n == 7078 ? "FR" : QString("t%1").arg(n));
    Install("TRResFR.dll", "French 6.10", texts);
    startup::LoadResourceFile();
    EXPECT_EQ(Text(101), "t101");
    EXPECT_EQ(Text(7077), "t7077");
    EXPECT_EQ(Text(7078), "FR");
    EXPECT_EQ(Text(7079), "");
    EXPECT_FALSE(G().ChineseLanguage);
    // The record holds the file name in capitals and the identity line as it stands; the next
    // start compares against these two.
    EXPECT_EQ(testsupport::ReadFile(Settings() + "LastRes.inf"), "TRRESFR.DLL\r\nFrench 6.10\r\n");
}

namespace {

// Qt's own buttons, as the message boxes and the file dialogs show them.
QStringList QtButtonTexts()
{
    // The box is never shown: adding a standard button is enough for Qt to give it its translated
    // text.
    QMessageBox box;
    QStringList texts;
    for (const QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        texts << box.addButton(button)->text();
    const auto dialog = ui::MakeFileDialog({}, false);
    const auto* buttons = dialog->findChild<QDialogButtonBox*>();
    // A dialog without a button box gives an empty string, so the comparison fails with a readable
    // list instead of a crash.
    texts << (buttons ? buttons->button(QDialogButtonBox::Open)->text() : QString());
    return texts;
}

} // namespace

TEST_F(LoadResourceFileTest, QtButtonsSpeakTheLanguageOfTheTable)
{
    // Fills the table with empty texts up to 7078, where the language code goes; nothing but the
    // code can then influence Qt's buttons.
    const auto texts = [](const QString& code) {
        QStringList texts;
        for (int n = 101; n <= 7078; ++n)
            texts << (n == 7078 ? code : QString());
        return texts;
    };
    // A language Qt has no translations for: English buttons, and the start goes on.
    Install("TRResXX.dll", "Other", texts("XX"));
    startup::LoadResourceFile();
    EXPECT_EQ(Text(7078), "XX");
    EXPECT_EQ(QtButtonTexts(), QStringList({"&Yes", "&No", "Cancel", "&Open"}));

    const QString french = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_fr.qm";
    // The part above needs no catalogue and has already run by now; only the French check depends
    // on the installed file.
    if (!QFileInfo::exists(french))
        GTEST_SKIP() << "Qt's French translations (Debian package qt6-translations-l10n) are not installed: "
                     << qPrintable(french);
    // The earlier file must go first, because two files matching TRRes*.dll end the start.
    QFile::remove(folder_ + "TRResXX.dll");
    Install("TRResFR.dll", "French", texts("FR"));
    startup::LoadResourceFile();
    EXPECT_EQ(QtButtonTexts(), QStringList({"&Oui", "&Non", "Annuler", "&Ouvrir"}));
}

// The file dialogs' type column names a folder, and the sheet engine refuses a missing file
// or one it cannot open, in the table's words, which Qt's own catalogues lack; a table
// without them leaves the English words.
TEST_F(LoadResourceFileTest, FileDialogsAndTheSheetEngineSpeakTheTablesWords)
{
    const struct {
        const char* file;
        QStringList words; // texts 9971, 9974 and 9975
        const char* folder;
        const char* missing;
        const char* unopened;
    } cases[] = {
        {"TRResFR.dll",
         {"Dossier", "Impossible d'ouvrir %1 : %2", "Fichier introuvable : %1"},
         "Dossier",
         "Fichier introuvable : %1",
         "Impossible d'ouvrir %1 : "},
        {"TRResXX.dll", {"", "", ""}, "Folder", "File not found: %1", "Cannot open %1: "},
    };
    const QString missing = folder_ + "absent.vts";
    const QString unopened = folder_ + "dossier.csv";
    // A folder with a file's name exists but cannot be opened as a file, which brings out the
    // "cannot open" message and not the "not found" one.
    QDir().mkpath(unopened);
    // Gives the message of the error thrown by the read, or an empty string when the read
    // succeeds, which no expected text matches.
    const auto refusal = [](const QString& path) {
        try {
            sheet::Workbook().read(path);
        } catch (const sheet::Error& error) {
            return QString::fromStdString(error.what());
        }
        return QString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QStringList texts;
        // The code comes from the file name: mid(5, 2) of "TRResFR.dll" is "FR". The table has to
        // run to 9975 to hold the last of the three words.
        for (int n = 101; n <= 9975; ++n)
            texts << (n == 7078   ? QString(c.file).mid(5, 2)
                      : n == 9971 ? c.words[0]
                      : n == 9974 ? c.words[1]
                      : n == 9975 ? c.words[2]
                                  : QString());
        // The file of the previous case is removed so that a single TRRes file is left to find.
        for (const QString& old : QDir(folder_).entryList({"TRRes*.dll"}))
            QFile::remove(folder_ + old);
        Install(c.file, "Language", texts);
        startup::LoadResourceFile();
        EXPECT_EQ(QFileIconProvider().type(QFileInfo(folder_)), c.folder);
        EXPECT_EQ(refusal(missing), QString(c.missing).arg(missing));
        // Only the start is compared, because the %2 part of the message carries a reason that the
        // test does not fix.
        EXPECT_TRUE(refusal(unopened).startsWith(QString(c.unopened).arg(unopened))) << qPrintable(refusal(unopened));
    }
}

TEST_F(LoadResourceFileTest, ChineseTableSetsTheFlag)
{
    QStringList texts;
    // The code "CN" is the sole text given, so the flag can come from nothing else in the table.
    for (int n = 101; n <= 7078; ++n)
        texts << (n == 7078 ? "CN" : QString());
    Install("TRResCN.dll", "Chinese", texts);
    startup::LoadResourceFile();
    EXPECT_TRUE(G().ChineseLanguage);
}

TEST_F(LoadResourceFileTest, ShortFileLoadsNoText)
{
    // Fifteen pairs make 30 lines and the last header makes 31, so the file ends exactly where
    // text 101 would begin.
    WriteFile(folder_ + "TRResFR.dll", QByteArray("a\r\nb\r\n").repeated(15) + "last header\r\n");
    startup::LoadResourceFile();
    EXPECT_EQ(Text(101), "");
    EXPECT_EQ(Text(2536), "");
}

TEST_F(LoadResourceFileTest, TextTenThousandLoadsOneMoreEndsTheStart)
{
    QStringList texts;
    // Texts 101 to 10000 are 9900 lines, the largest table accepted; the line added further down
    // would be text 10001.
    for (int n = 101; n <= 10000; ++n)
        texts << QString::number(n);
    Install("TRResFR.dll", "full", texts);
    startup::LoadResourceFile();
    EXPECT_EQ(Text(10000), "10000");

    texts << "one too many";
    Install("TRResFR.dll", "full", texts);
    // The box is announced before the call that shows it; the same order is kept throughout these
    // tests.
    Ui().expectBox("TOO MANY ROWS");
    EXPECT_THROW(startup::LoadResourceFile(), ui::ProcessEnded);
    EXPECT_EQ(Ui().shownBoxes().front().prompt, "Too many rows in ressource file");
    EXPECT_EQ(Ui().shownBoxes().front().icon(), ui::vbCritical);
}

TEST_F(LoadResourceFileTest, MissingOrDuplicatedFileEndsTheStart)
{
    Ui().expectBox("NO RESSOURCE FILE");
    EXPECT_THROW(startup::LoadResourceFile(), ui::ProcessEnded);
    EXPECT_EQ(Ui().shownBoxes().back().prompt, "Cannot find any ressource file (TRRes*.dll) in " + folder_);

    Install("TRResFR.dll", "a");
    // The odd capitals show that the search ignores case even where file names are case-sensitive:
    // both files count, and two are too many.
    Install("trresEN.DLL", "b");
    Ui().expectBox("TOO MANY RESSOURCE FILES");
    EXPECT_THROW(startup::LoadResourceFile(), ui::ProcessEnded);
}

TEST_F(LoadResourceFileTest, UnreadableFileEndsTheStart)
{
    // A dangling link left by an installer is found but cannot be read.
    ASSERT_TRUE(QFile::link(folder_ + "gone.dll", folder_ + "TRResFR.dll"));
    Ui().expectBox("CANNOT LOAD RESSOURCE");
    EXPECT_THROW(startup::LoadResourceFile(), ui::ProcessEnded);
    // The prompt names the file without its folder, unlike the one for a missing file.
    EXPECT_EQ(Ui().shownBoxes().back().prompt, "Cannot load ressource file TRResFR.dll");
}

// Layouts are kept only while both the file name and the identity line match LastRes.inf. Each
// step changes one of them, or neither, and counts the layouts left.
TEST_F(LoadResourceFileTest, ChangedLanguageFileDropsTheLayoutsOnce)
{
    Install("TRResFR.dll", "French 6.10");
    AddLayouts(3);
    startup::LoadResourceFile(); // first start: no record file yet
    EXPECT_EQ(Layouts(), 0);

    AddLayouts(3);
    startup::LoadResourceFile(); // same file: layouts kept
    EXPECT_EQ(Layouts(), 3);

    Install("TRResFR.dll", "French 6.11"); // another identity line
    startup::LoadResourceFile();
    EXPECT_EQ(Layouts(), 0);

    // Thirteen layouts are two more than one start drops, so 13 - 11 = 2 remain after the name
    // changes.
    AddLayouts(13);
    QFile::remove(folder_ + "TRResFR.dll");
    Install("TRResEN.dll", "French 6.11"); // another name: at most 11 dropped per start
    startup::LoadResourceFile();
    EXPECT_EQ(Layouts(), 2);
    // The record now names the new file, so this start sees no change and the two leftovers stay.
    startup::LoadResourceFile();
    EXPECT_EQ(Layouts(), 2);
}

// A known code stands for a position, and the result is the word at that position in the list.
// "Mois" is the sixth, so the units list gives "Month", while a list of two words gives an empty
// string. The sign in the code is kept: "MO+HR" reaches "LA-HR", the twelfth word, and comes back
// as "LA+HR". An empty list returns the code untouched, known or not.
TEST(CVMULTILANG, TranslatesCodeWordsThroughTheList)
{
    const QString kinds = "/FO-PR/FO-PV/FO-PF/FO-PP/MO-PF/FO-QT/MO-QT/MO-PR/MO-PV/MN-PR/MN-PV/LA-HR/";
    const QString units = "/Hour/Minute/Second/Day/Week/Month/Year/";
    struct Case {
        QString code, list, expected;
    } cases[] = {
        {"MO-HR", kinds, "LA-HR"},
        {"MO+HR", kinds, "LA+HR"},
        {"FO-PV", "/SU-SP/SU-XX/", "SU-XX"},
        {"Mois", units, "Month"},
        {"An", units, "Year"},
        {"Heure", "Hour/Minute", "Minute"}, // the word after the first slash
        {"Mois", "/Hour/Minute/", ""},
        {"Totaux NON", "/Column/Totals YES/Totals NO/see COL. H/", "Totals NO"},
        {"MO-HR", "", "MO-HR"},
        {"mois", "", "mois"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(startup::CVMULTILANG(c.code, c.list), c.expected) << qPrintable(c.code + " in " + c.list);
}

// Codes are matched with their case: "Mois" is known and "mois" is not. After the box the code
// itself is returned, so the caller still has something to show.
TEST(CVMULTILANG, UnknownCodeShowsTheBadParameterBox)
{
    Ui().expectBox("Bad parameter passed in CVMULTILANG !");
    EXPECT_EQ(startup::CVMULTILANG("mois", "/a/b/"), "mois");
    EXPECT_EQ(Ui().shownBoxes().back().prompt, "Bad parameter passed in CVMULTILANG !\nmois - /a/b/");
}

TEST(GetSystemLanguage, GivesTheIdentifierAndName)
{
    // A default-constructed QLocale is a copy of the current default. It is put back at the end
    // because the default is shared by the whole process.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // QLocale::system() follows the environment, not the default: check the form only.
    const QString id = startup::GetSystemLanguage(1);
    // The form is "&H", three hexadecimal digits, then " / " and a decimal number.
    EXPECT_TRUE(QRegularExpression("^&H[0-9A-F]{3} / \\d+$").match(id).hasMatch()) << qPrintable(id);
    EXPECT_FALSE(startup::GetSystemLanguage(2).isEmpty());
    // A selector other than 1 or 2 gives an empty string and no error.
    EXPECT_EQ(startup::GetSystemLanguage(3), "");
    QLocale::setDefault(saved);
}

TEST(CodePages, RefusedCodePagesEndTheProgram)
{
    // False means that the program may go on. A refused code page does not return at all: it shows
    // a box naming the country and ends the program, as 932 does below.
    EXPECT_FALSE(startup::CheckSupportedCodePage(850));
    EXPECT_FALSE(startup::CheckSupportedCodePage(1252));
    EXPECT_FALSE(startup::CheckSupportedCodePage(65001));
    EXPECT_EQ(startup::CodePageName(1252), "");

    Ui().expectBox("Japan");
    EXPECT_THROW(startup::CheckSupportedCodePage(932), ui::ProcessEnded);
    EXPECT_EQ(Ui().shownBoxes().back().prompt,
              "Sorry, Virazevu Enterprise Edition cannot run with your system's code page: Japan !");
}

TEST(CodePages, LanguageListIsAppendedAfterTheCallersEntries)
{
    QComboBox list;
    list.addItem("(none)");
    startup::FillLanguageList(&list);
    // This stops the test on a wrong count, before the item checks rely on it.
    ASSERT_EQ(list.count(), 1 + startup::LanguageNames().size());
    EXPECT_EQ(list.itemText(0), "(none)");
    EXPECT_EQ(list.itemText(1), "afrikaans");
    // The caller's own entry moves the names down by one, so item 21 is the name at index 20.
    EXPECT_EQ(list.itemText(21), "french");
    EXPECT_EQ(list.itemText(list.count() - 1), "long_name");
}

} // namespace

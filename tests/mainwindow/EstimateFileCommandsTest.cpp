#include "EstimateFilesFixture.h"

#include "estimatefile/CacheFolders.h"
#include "startup/ArchiveComment.h"
#include "startup/GeneralUtilities.h"
#include "startup/MainSettings.h"
#include "startup/PasswordHash.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

#include <map>

using namespace mainwindowtest;
using startup::Text;
using testsupport::Ui;

namespace {

class EstimateFileCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::G().TempFolder = testsupport::Home() + "Temp/";
        QDir().mkpath(startup::G().TempFolder);
        // Closing the last estimate reads the settings file again.
        startup::SaveMainSettings();
    }
    static QString FirstTaskLabel(estimatewindow::Poste& window)
    {
        dao::Recordset records = window.WPRObject.OpenRecordset(
            "SELECT WPRLabel FROM WordProc WHERE WPRIndex = '0101000000000000'", {}, dao::dbOpenSnapshot);
        return records(0).Value().toString().trimmed();
    }
};

// The estimate window's File commands on an estimate opened by the main window:
// the save puts the change in the user's archive, the close gives the archive
// back, and the same run opens it again with the change.
TEST_F(EstimateFileCommands, SaveCloseAndOpenAgainInTheSameRun)
{
    const QString archive = Archive();
    Open(archive);
    ASSERT_EQ(OpenCount(), 1);
    int slot = startup::G().CurrentQuotationID;
    estimatewindow::Poste* window = Window(slot);
    ASSERT_NE(window, nullptr);
    const QString working = Working(slot);

    window->WPRObject.Execute("UPDATE WordProc SET WPRLabel = 'Changed' WHERE WPRIndex = '0101000000000000'");
    window->NeedToSave = true;
    qint16 save = 4;
    window->MnuFileItem_Click(save);
    EXPECT_FALSE(window->NeedToSave);
    EXPECT_EQ(startup::GetCommentInZip(archive), working);
    EXPECT_EQ(CacheFiles("LastSaveTRV").size(), 1);
    EXPECT_TRUE(startup::IsFileLocked(archive));

    qint16 close = 3;
    window->MnuFileItem_Click(close);
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_FALSE(startup::IsFileLocked(archive));
    EXPECT_EQ(startup::GetCommentInZip(archive), "");
    EXPECT_FALSE(QFileInfo::exists(working)); // kept under its dated name

    Open(archive);
    ASSERT_EQ(OpenCount(), 1);
    slot = startup::G().CurrentQuotationID;
    ASSERT_NE(Window(slot), nullptr);
    EXPECT_EQ(FirstTaskLabel(*Window(slot)), "Changed");
}

// The passwords of an older estimate are in clear in its option table: the
// clear opening password is still accepted, and the save writes salted
// hashes of all three, which open the estimate again.
TEST_F(EstimateFileCommands, ClearPasswordsOfAnOlderEstimateAreSavedAsHashes)
{
    const QString database = Database("Older");
    const auto passwordsOf = [&] {
        dao::Database db = dao::DBEngine::OpenDatabase(database);
        std::map<QString, QString> passwords;
        for (const char* key : {"QuotePassword", "EnvironPassword", "GroupPassword"}) {
            dao::Recordset rows =
                db.OpenRecordset("SELECT OptionTextValue FROM OptionsTextTable WHERE OptionTextLabel = ?",
                                 {QString(key)}, dao::dbOpenSnapshot);
            passwords[key] = rows.EOF_() ? QString() : rows(0).Value().toString();
        }
        db.Close();
        return passwords;
    };
    {
        dao::Database db = dao::DBEngine::OpenDatabase(database);
        db.Execute("DELETE FROM OptionsTextTable WHERE OptionTextLabel IN "
                   "('QuotePassword', 'EnvironPassword', 'GroupPassword')");
        db.Execute("INSERT INTO OptionsTextTable (OptionTextLabel, OptionTextValue) VALUES ('QuotePassword', "
                   "'SECRET'), ('EnvironPassword', 'ENVIRON'), ('GroupPassword', 'GROUPS')");
        db.Close();
    }
    Ui().expectInput(Text(2418), "secret");
    Open(database);
    ASSERT_EQ(OpenCount(), 1);
    estimatewindow::Poste* window = Window(startup::G().CurrentQuotationID);
    ASSERT_NE(window, nullptr);
    window->NeedToSave = true;
    qint16 save = 4, close = 3;
    window->MnuFileItem_Click(save);
    window->MnuFileItem_Click(close);
    ASSERT_EQ(OpenCount(), 0);
    // The save made an archive of the database: its database is read.
    ASSERT_EQ(
        estimatefile::PackOrUnpackEstimate({}, estimatefile::SiblingPath(database, ".DVZ"), estimatefile::KillArchive),
        "");

    const std::map<QString, QString> stored = passwordsOf();
    const std::map<QString, QString> typed = {
        {"QuotePassword", "Secret"}, {"EnvironPassword", " environ"}, {"GroupPassword", "Groups "}};
    for (const auto& [key, password] : typed) {
        EXPECT_TRUE(startup::IsPasswordHash(stored.at(key))) << qPrintable(key) << " " << qPrintable(stored.at(key));
        EXPECT_TRUE(startup::PasswordMatches(password, stored.at(key))) << qPrintable(key);
        EXPECT_FALSE(startup::PasswordMatches("other", stored.at(key))) << qPrintable(key);
    }

    Ui().expectInput(Text(2418), "SECRET");
    Open(database);
    EXPECT_EQ(OpenCount(), 1);
}

TEST_F(EstimateFileCommands, CancelOnTheSaveQuestionKeepsTheEstimateOpen)
{
    const QString archive = Archive();
    Open(archive);
    const int slot = startup::G().CurrentQuotationID;
    estimatewindow::Poste* window = Window(slot);
    ASSERT_NE(window, nullptr);
    window->NeedToSave = true;

    Ui().expectBox(Text(6789), ui::vbCancel);
    qint16 close = 3;
    window->MnuFileItem_Click(close);
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_TRUE(startup::IsFileLocked(archive));
    EXPECT_FALSE(window->Quitting);
}

// Activating an estimate window makes its slot the current one; the window
// left takes no input until it is activated again.
TEST_F(EstimateFileCommands, ActivationFollowsTheActiveEstimateWindow)
{
    Open(Archive("First"));
    Open(Archive("Second"));
    ASSERT_EQ(OpenCount(), 2);
    estimatewindow::Poste* first = Window(0);
    estimatewindow::Poste* second = Window(1);
    ASSERT_TRUE(first && second);
    auto* firstChild = qobject_cast<QMdiSubWindow*>(first->parentWidget());
    auto* secondChild = qobject_cast<QMdiSubWindow*>(second->parentWidget());
    ASSERT_TRUE(firstChild && secondChild);

    frame->MdiArea->setActiveSubWindow(secondChild);
    frame->MdiArea->setActiveSubWindow(firstChild);
    EXPECT_EQ(startup::G().CurrentQuotationID, 0);
    EXPECT_TRUE(first->TabStrip1()->isEnabled());
    EXPECT_FALSE(second->TabStrip1()->isEnabled());
    EXPECT_FALSE(second->Catalog()->isEnabled());

    frame->MdiArea->setActiveSubWindow(secondChild);
    EXPECT_EQ(startup::G().CurrentQuotationID, 1);
    EXPECT_TRUE(second->TabStrip1()->isEnabled());
    EXPECT_FALSE(first->TabStrip1()->isEnabled());
}

} // namespace

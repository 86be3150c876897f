/*
 * Drives the dialog that edits ten database directories and the number of the current one. The
 * fixture fills the globals, saves them and keeps the bytes of the settings file, so a test can
 * tell whether an action wrote to disk. Edits go into the dialog's WorkingDirectories first;
 * depending on how the dialog is left, they reach G() and the file, or are dropped. Folder choices
 * and message boxes are queued in Ui() before the click that needs them.
 */
#include "SettingsTestSupport.h"

#include "platform/shell/Folders.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "startup/SetDirectories.h"
#include "startup/UserSettingsFolder.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <gtest/gtest.h>

using settingstest::FileLines;
using startup::G;
using startup::SetDirectories;
using startup::Text;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::Ui;

namespace {

class SetDirectoriesTest : public testing::Test {
protected:
    void SetUp() override
    {
        shell::SetRunningProgramFolder(Home() + "program/");
        G().UserSettingsFolder = startup::GetUserSettingsFolder();
        // Directories are numbered 1 to 10 and stored under that same index, so slot 0 is not
        // filled here.
        for (int n = 1; n <= 10; ++n)
            G().DatabaseDirectories[std::size_t(n)] = QString("/bases/%1/").arg(n);
        G().CurrentDatabaseDirectory = 2;
        startup::SaveMainSettings();
        // Taken after the save, so that equal bytes later mean that nothing changed the stored
        // settings.
        saved_ = ReadFile(startup::MainSettingsFile());
    }

    static QStringList Lines() { return FileLines(startup::MainSettingsFile()); }
    static void Select(SetDirectories& dialog, int n)
    {
        // Directory numbers start at 1 and list items at 0: directory 4 is item 3.
        dialog.ListView1->setCurrentItem(dialog.ListView1->topLevelItem(n - 1));
    }
    static QString RowText(const SetDirectories& dialog, int n)
    {
        return dialog.ListView1->topLevelItem(n - 1)->text(0);
    }

    QByteArray saved_;
};

TEST_F(SetDirectoriesTest, LoadListsTheTenDirectoriesWithTheirRoles)
{
    SetDirectories dialog;
    EXPECT_EQ(dialog.windowTitle(), Text(5812));
    EXPECT_EQ(dialog.Button[0]->text(), Text(460));
    EXPECT_EQ(dialog.Button[3]->text(), Text(209));
    EXPECT_TRUE(dialog.Button[0]->isDefault());
    ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 10);
    EXPECT_EQ(RowText(dialog, 1), "01 - /bases/1/");
    EXPECT_EQ(RowText(dialog, 10), "10 - /bases/10/");
    EXPECT_EQ(dialog.ListView1->topLevelItem(7)->text(1), Text(4530));
    EXPECT_EQ(dialog.ListView1->topLevelItem(8)->text(1), Text(3631));
    EXPECT_EQ(dialog.ListView1->topLevelItem(9)->text(1), Text(3636));
    EXPECT_EQ(dialog.ListView1->headerItem()->text(0), QString(29, ' ') + Text(4882));
    EXPECT_EQ(dialog.ListView1->currentItem(), dialog.ListView1->topLevelItem(1));
    EXPECT_EQ(ReadFile(startup::MainSettingsFile()), saved_); // a valid current number: no save
}

TEST_F(SetDirectoriesTest, OutOfRangeCurrentDirectoryIsResetOnOpening)
{
    // 11 and 0 lie just outside the two ends of the range 1 to 10; both must select the first row.
    for (int stored : {11, 0}) {
        G().CurrentDatabaseDirectory = stored;
        SetDirectories dialog;
        EXPECT_EQ(dialog.ListView1->currentItem(), dialog.ListView1->topLevelItem(0)) << stored;
        // Item 12 of the file's lines holds the current number, and directory n is at item n + 1,
        // so directory 4 is read from item 5. The "1" here shows that the reset was saved on
        // opening, before any button was pressed.
        EXPECT_EQ(Lines()[12], "1") << stored;
    }
}

TEST_F(SetDirectoriesTest, ChangeThenCancelLeavesEverythingAsItWas)
{
    SetDirectories dialog;
    Select(dialog, 4);
    // The answer has no trailing separator; the row shows one added.
    Ui().expectFolder(Home() + "new4");
    dialog.Button_Click(1);
    EXPECT_EQ(RowText(dialog, 4), "04 - " + Home() + "new4/");
    // Button 2 leaves by cancelling. The changed row was only a working copy, so neither G() nor
    // the file sees it.
    dialog.Button_Click(2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(G().DatabaseDirectories[4], "/bases/4/");
    EXPECT_EQ(G().CurrentDatabaseDirectory, 2);
    EXPECT_EQ(ReadFile(startup::MainSettingsFile()), saved_);
}

TEST_F(SetDirectoriesTest, ChangeThenOkSavesThePathAndTheCurrentDirectory)
{
    SetDirectories dialog;
    Select(dialog, 4);
    // This answer already ends with a separator, which must not be doubled.
    Ui().expectFolder(Home() + "new4/");
    dialog.Button_Click(1);
    dialog.Button_Click(0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(G().DatabaseDirectories[4], Home() + "new4/");
    EXPECT_EQ(G().CurrentDatabaseDirectory, 4);
    EXPECT_EQ(Lines()[5], Home() + "new4/");
    EXPECT_EQ(Lines()[12], "4");
}

TEST_F(SetDirectoriesTest, EnterInTheListKeepsTheChoiceForThisRunOnly)
{
    SetDirectories dialog;
    Select(dialog, 4);
    Ui().expectFolder(Home() + "new4");
    dialog.Button_Click(1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key event goes straight to the list, as Enter pressed while it has the focus would.
    QCoreApplication::sendEvent(dialog.ListView1, &enter);
    EXPECT_EQ(G().CurrentDatabaseDirectory, 4);
    // Unlike button 0, Enter takes over the selected number but drops the edited path, and writes
    // neither to the file.
    EXPECT_EQ(G().DatabaseDirectories[4], "/bases/4/");
    EXPECT_EQ(ReadFile(startup::MainSettingsFile()), saved_);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SetDirectoriesTest, LongFolderIsAcceptedAfterTheWarning)
{
    SetDirectories dialog;
    Select(dialog, 3);
    // The separator added to the chosen folder counts towards the length: 1 + 149 + 1 = 151 brings
    // the warning, while 1 + 148 + 1 = 150 below does not.
    const QString folder = "/" + QString(149, 'a'); // 151 characters with its separator
    Ui().expectFolder(folder);
    Ui().expectBox(Text(7129), ui::vbOK);
    dialog.Button_Click(1);
    EXPECT_EQ(Ui().shownBoxes().back().title, Text(7130));
    EXPECT_EQ(dialog.WorkingDirectories[3], folder + "/");
    EXPECT_EQ(RowText(dialog, 3), "03 - " + folder + "/");

    // 150 characters: no warning.
    const QString shorter = "/" + QString(148, 'b');
    Ui().expectFolder(shorter);
    dialog.Button_Click(1);
    EXPECT_EQ(dialog.WorkingDirectories[3], shorter + "/");
}

TEST_F(SetDirectoriesTest, CancelledFolderChooserLeavesTheRow)
{
    SetDirectories dialog;
    Select(dialog, 5);
    Ui().expectFolder(QString());
    dialog.Button_Click(1);
    EXPECT_EQ(RowText(dialog, 5), "05 - /bases/5/");
    EXPECT_EQ(dialog.WorkingDirectories[5], "/bases/5/");
}

TEST_F(SetDirectoriesTest, ClearButtonSavesOnlyTheCurrentNumber)
{
    SetDirectories dialog;
    Select(dialog, 7);
    QSignalSpy closed(&dialog, &QDialog::finished);
    dialog.Button_Click(3);
    // Button 3 acts without closing the dialog, so the finished signal must not have been sent.
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(RowText(dialog, 7), "07 - " + Text(1306));
    EXPECT_EQ(G().CurrentDatabaseDirectory, 7);
    EXPECT_EQ(Lines()[12], "7");
    EXPECT_EQ(Lines()[8], "/bases/7/"); // the saved paths are those in force

    dialog.Button_Click(2);
    EXPECT_EQ(G().DatabaseDirectories[7], "/bases/7/");
    // Cancelling does not bring back number 2, because button 3 had already put 7 into G() and the
    // file. The cleared path, in contrast, never left the dialog.
    EXPECT_EQ(G().CurrentDatabaseDirectory, 7);
}

TEST_F(SetDirectoriesTest, DoubleClickChoosesAndSaves)
{
    SetDirectories dialog;
    Select(dialog, 9);
    Ui().expectFolder(Home() + "suppliers");
    dialog.Button_Click(1);
    // A double click ends like button 0: the edited path and the selected number are both saved
    // and the dialog is accepted.
    dialog.ListView1_DblClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(G().CurrentDatabaseDirectory, 9);
    EXPECT_EQ(Lines()[10], Home() + "suppliers/");
    EXPECT_EQ(Lines()[12], "9");
}

} // namespace

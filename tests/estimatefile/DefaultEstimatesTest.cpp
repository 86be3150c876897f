/*
 * Checks the text list of default estimates and the dialog that edits it. A test fills
 * startup::G() and often the list file first, then constructs a DefaultFile, which takes its rows
 * and switches from them, and drives it by calling the click handlers directly. Results are read
 * from the widgets, the list file and the global settings. Answers to message boxes and file
 * dialogs are queued through Ui() before the handler that asks for them runs.
 */
#include "TestSupport.h"

#include "estimatefile/DefaultEstimates.h"
#include "estimatefile/DefaultFile.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace estimatefile;
using startup::Text;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::Ui;
using testsupport::WriteFile;

namespace {

class DefaultEstimatesTest : public testing::Test {
protected:
    void SetUp() override
    {
        startup::G().UserSettingsFolder = Home() + "Settings/";
        QDir().mkpath(startup::G().UserSettingsFolder);
    }
    void WriteList(const QByteArray& content) { WriteFile(DefaultEstimatesFile(), content); }
};

TEST_F(DefaultEstimatesTest, LinesGivePathsAndDescriptions)
{
    // The separator is "/;/". Blanks around a description and the CR are stripped, an empty line
    // still gives an entry, and a line without a description takes the file name. The last line
    // has nothing before its separator, so the text after it becomes the path.
    WriteList("/modeles/Electricite.dvz/;/  Installation électrique  \r\n"
              "\r\n"
              "/modeles/Plomberie Generale.dvz\r\n"
              "/;//modeles/Menuiserie.dvz\r\n");
    const QList<DefaultEstimate> entries = ReadDefaultEstimates();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].path, "/modeles/Electricite.dvz");
    EXPECT_EQ(entries[0].description, "Installation électrique");
    EXPECT_EQ(entries[1].path, "");
    EXPECT_EQ(entries[2].path, "/modeles/Plomberie Generale.dvz");
    EXPECT_EQ(entries[2].description, "Plomberie Generale.dvz");
    EXPECT_EQ(entries[3].path, "/modeles/Menuiserie.dvz");

    // 120 lines are more than the reader accepts: it stops at its limit instead of failing. These
    // lines end in a bare LF, so both line endings work.
    QByteArray many;
    for (int i = 0; i < 120; ++i)
        many += "/m/" + QByteArray::number(i) + ".dvz\n";
    WriteList(many);
    EXPECT_EQ(ReadDefaultEstimates().size(), MaxDefaultEstimateLines);
}

TEST_F(DefaultEstimatesTest, EditedDescriptionsStayWithTheirOwnPath)
{
    // The empty second line gives no row, so row and line numbers part: B is row 1 but the third
    // line. An edit applied by line number would reach the wrong path.
    WriteList("/m/A.dvz/;/Premier\r\n\r\n/m/B.dvz/;/Second\r\n/m/C.dvz\r\n");
    DefaultFile window;
    ASSERT_EQ(window.ListView1->topLevelItemCount(), 3);
    EXPECT_TRUE(startup::G().WindowsDisabled);

    window.ListView1->topLevelItem(1)->setText(0, "Deuxième");
    // Removing A moves B from row 1 to row 0 after its text was edited. The saved file shows that
    // the new text moved along with B.
    window.ListView1->setCurrentItem(window.ListView1->topLevelItem(0));
    window.Command5_Click();

    Ui().expectOpenFiles({"/m/D.dvz"});
    window.Command4_Click();
    // The added row becomes the current one and takes its file name as description.
    EXPECT_EQ(window.ListView1->currentItem()->text(0), "D.dvz");
    window.Command1_Click();
    EXPECT_TRUE(window.Unloaded);
    EXPECT_FALSE(startup::G().WindowsDisabled);
    // Rewriting drops the empty line and writes out the description that C got from its file name.
    EXPECT_EQ(ReadFile(DefaultEstimatesFile()), "/m/B.dvz/;/Deuxième\r\n/m/C.dvz/;/C.dvz\r\n/m/D.dvz/;/D.dvz\r\n");
}

TEST_F(DefaultEstimatesTest, OkWithoutListChangesLeavesTheFileAndStoresTheSwitches)
{
    // The trailing empty line would vanish in a rewrite, so identical bytes prove that OK did not
    // write the list.
    const QByteArray content = "/m/A.dvz/;/Premier\r\n\r\n";
    WriteList(content);
    startup::G().ManagementDatabaseFile = "/gestion/Devis.TRC";
    startup::G().RecordToManagementOnSave = true;
    // The mode is the index of the checked radio button: 2 checks Option1[2], and checking
    // Option1[1] stores 1.
    startup::G().DefaultManagementRecordMode = 2;
    DefaultFile window;
    EXPECT_TRUE(window.Option1[2]->isChecked());
    EXPECT_TRUE(window.Command3->isEnabled());
    // SSCheck1 is stored inverted: unchecked becomes SkipNewEstimateFileDialog = true.
    window.SSCheck1->setChecked(false);
    window.Option1[1]->setChecked(true);
    window.Command1_Click();
    EXPECT_EQ(ReadFile(DefaultEstimatesFile()), content);
    EXPECT_TRUE(startup::G().SkipNewEstimateFileDialog);
    EXPECT_EQ(startup::G().DefaultManagementRecordMode, 1);
    EXPECT_FALSE(startup::G().UseManagementDatabase);
}

TEST_F(DefaultEstimatesTest, AddingStopsAt99Entries)
{
    QByteArray many;
    for (int i = 0; i < 99; ++i)
        many += "/m/" + QByteArray::number(i) + ".dvz\r\n";
    WriteList(many);
    DefaultFile window;
    // At 99 rows the message takes the place of the file dialog, so no file choice is queued.
    Ui().expectBox(Text(3467));
    window.Command4_Click();
    EXPECT_EQ(window.ListView1->topLevelItemCount(), 99);
}

TEST_F(DefaultEstimatesTest, CancelPutsTheManagementFileBack)
{
    startup::G().ManagementDatabaseFile = "/gestion/Ancienne.TRC";
    startup::G().UseManagementDatabase = true;
    DefaultFile window;
    Ui().expectOpenFiles({"/gestion/Nouvelle.TRC"});
    // The chosen file goes into the global setting at once, before OK, which is why Cancel has to
    // restore the earlier value.
    window.Combo1_DropDown();
    EXPECT_EQ(startup::G().ManagementDatabaseFile, "/gestion/Nouvelle.TRC");
    EXPECT_EQ(window.Combo1->currentText(), "/gestion/Nouvelle.TRC");
    window.Command2_Click();
    EXPECT_EQ(startup::G().ManagementDatabaseFile, "/gestion/Ancienne.TRC");
    EXPECT_TRUE(startup::G().UseManagementDatabase);
    EXPECT_FALSE(startup::G().WindowsDisabled);
}

TEST_F(DefaultEstimatesTest, EnablingFollowsTheManagementSwitches)
{
    startup::G().ManagementDatabaseFile = "";
    DefaultFile window;
    EXPECT_FALSE(window.Command3->isEnabled());
    EXPECT_FALSE(window.SSCheck4->isEnabled());

    startup::G().ManagementDatabaseFile = "/gestion/Devis.TRC";
    // setChecked does not emit Qt's clicked signal, so the handler that refreshes the enabled
    // states is called by hand.
    window.SSCheck2->setChecked(true);
    window.SSCheck2_Click();
    EXPECT_TRUE(window.Command3->isEnabled());
    EXPECT_TRUE(window.SSCheck5->isEnabled());
    window.SSCheck4->setChecked(true);
    window.SSCheck4_Click();
    EXPECT_TRUE(window.Option1[0]->isEnabled());

    // Turning SSCheck3 on unchecks SSCheck4 as well as disabling it, and the radio buttons that
    // depend on SSCheck4 follow.
    window.SSCheck3->setChecked(true);
    window.SSCheck3_Click();
    EXPECT_FALSE(window.SSCheck4->isEnabled());
    EXPECT_FALSE(window.SSCheck4->isChecked());
    EXPECT_FALSE(window.Option1[0]->isEnabled());
}

TEST_F(DefaultEstimatesTest, ALockedListOnlyLetsCancel)
{
    WriteList("/m/A.dvz\r\n");
    startup::G().DefaultEstimatesLocked = true;
    // Without the lock these two settings enable Command3, so the checks below show that the lock
    // wins over them.
    startup::G().ManagementDatabaseFile = "/gestion/Devis.TRC";
    startup::G().RecordToManagementOnSave = true;
    DefaultFile window;
    for (QWidget* w : std::initializer_list<QWidget*>{window.Command1, window.Command3, window.Command4,
                                                      window.Command5, window.SSCheck1, window.SSCheck4, window.Combo1})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(window.SSCheck4->isChecked());
    EXPECT_TRUE(window.Command2->isEnabled());
    EXPECT_FALSE(window.ListView1->topLevelItem(0)->flags() & Qt::ItemIsEditable);
}

TEST_F(DefaultEstimatesTest, NumberingSettingsHandTheManagementFileOver)
{
    const QString folder = Home() + "Gestion/";
    QDir().mkpath(folder);
    startup::G().ManagementDatabaseFile = folder + "Devis.TRC";
    QString received;
    // A leftover parameter must not reach the numbering window: the received text has to end right
    // after the bar.
    startup::G().DialogParam1 = "stale";
    DefaultFile::NumberingWindow() = [&] { received = startup::G().DialogReply + "|" + startup::G().DialogParam1; };
    DefaultFile window;
    window.Command3_Click();
    // The hook is static and its lambda refers to a local variable, so it must be reset before the
    // test returns.
    DefaultFile::NumberingWindow() = nullptr;
    EXPECT_EQ(received, folder + "Devis.TRC|");
    EXPECT_EQ(startup::G().DialogReply, "");
    // The handler tries out the folder by writing this small file, which stays there.
    EXPECT_EQ(ReadFile(folder + "trywrite.tmp"), "try\r\n");

    // Without a management file there is nothing to hand over, and the click only beeps.
    startup::G().ManagementDatabaseFile.clear();
    window.Command3_Click();
    EXPECT_EQ(Ui().beeps(), 1);
}

} // namespace

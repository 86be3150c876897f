/*
 * Works the numbering dialog through its boxes and buttons, then checks what it shows and what it
 * stores. The settings can live in a shared file beside the base, in a per-user file, or in an
 * estimate when the dialog is opened from the estimate's options. The dialog learns its base and
 * its caller from globals, so DialogReply and DialogParam1 are set before a NumGestion is built.
 * Message boxes are likewise announced, with their answers, before the click that raises them.
 */
#include "TestSupport.h"

#include "management/NumGestion.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace management;
using startup::G;
using startup::Text;
using testsupport::Home;
using testsupport::ReadFile;
using testsupport::Ui;
using testsupport::WriteFile;

// An estimate that keeps its numbering in memory.
class HeldNumbering : public EstimateNumbering {
public:
    NumberingSettings Numbering() const override { return held; }
    void SetNumbering(const NumberingSettings& settings) override
    {
        held = settings;
        ++stores;
    }
    NumberingSettings held;
    // Counts the calls, so that a test can tell a single store from none or a repeated one.
    int stores = 0;
};

class NumGestionTest : public testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(Home() + "office");
        QDir().mkpath(Home() + "user");
        G().UserSettingsFolder = Home() + "user/";
        base = Home() + "office/Devis.TRC";
        // Both settings files take the base's name with the extension tr2; only the folder tells
        // the shared one from the user's own.
        shared = Home() + "office/Devis.tr2";
        own = Home() + "user/Devis.tr2";
        G().DialogReply = base;
        // Left empty, the dialog works on the files; CALLEDFROMESTIMATE makes it work on the
        // estimate it is given.
        G().DialogParam1.clear();
    }
    // Gives back the write permission that the read-only test takes away. Where the shared file
    // does not exist, setPermissions merely returns false.
    void TearDown() { QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner); }

    // The state of every box, in the dialog's order.
    static QStringList Shown(const NumGestion& dialog)
    {
        return {dialog.Text1->text(),           dialog.Combo1->currentText(), dialog.Text2->text(),
                dialog.Combo2->currentText(),   dialog.Combo3->currentText(), dialog.Combo4->currentText(),
                dialog.Combo6->currentText()};
    }

    QString base, shared, own;
};

TEST_F(NumGestionTest, AFirstOpeningShowsTheDefaultsAndOnlyMeWritesThePerUserFile)
{
    NumGestion dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), Text(5099));
    EXPECT_EQ(Shown(dialog), (QStringList{Text(2193), "4", "0001", Text(5171), Text(5087), Text(788), Text(5171)}));
    EXPECT_FALSE(dialog.Label6->isVisibleTo(&dialog));

    // Typed prefixes are upper-cased with the caret kept; the first number keeps only digits.
    dialog.Text1->clear();
    QTest::keyClicks(dialog.Text1, "q\\yy\\-");
    dialog.Text1->setCursorPosition(1);
    // The x lands behind the Q, so the caret belongs at 2. Replacing a line edit's text moves the
    // caret to the end, which is why upper-casing has to put it back.
    QTest::keyClicks(dialog.Text1, "x");
    EXPECT_EQ(dialog.Text1->text(), "QX\\YY\\-");
    EXPECT_EQ(dialog.Text1->cursorPosition(), 2);
    // Other digits reset the first number to 0001 and limit it to as many characters.
    dialog.Combo1->setCurrentText("3");
    EXPECT_EQ(dialog.Text2->text(), "001");
    dialog.Combo1->setCurrentText("4");
    EXPECT_EQ(dialog.Text2->text(), "0001");
    dialog.Text2->clear();
    // The letters are dropped, and the limit of four characters then stops the input after 1234.
    QTest::keyClicks(dialog.Text2, "1a2b34567");
    EXPECT_EQ(dialog.Text2->text(), "1234");
    dialog.Combo2->setCurrentIndex(1);
    dialog.Combo3->setCurrentIndex(1);
    dialog.Combo6->setCurrentIndex(1);

    dialog.Command1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(QFile::exists(shared));
    // The lines are the first flag, the prefix, the digits, the first number, then 1 or 0 for
    // editable, after the highest and duplicates refused. The first number is written without
    // padding, as the 12 of the next test shows.
    EXPECT_EQ(ReadFile(own), "0\r\nQX\\YY\\-\r\n4\r\n1234\r\n0\r\n1\r\n1\r\n");
    // The proposal reads what the dialog wrote.
    const std::optional<NumberingSettings> read = ReadNumberingFile(own);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->prefix, "QX\\YY\\-");
    EXPECT_EQ(read->digits, 4);
    EXPECT_EQ(read->firstNumber, 1234);
    EXPECT_FALSE(read->editable);
    EXPECT_TRUE(read->afterHighest);
    EXPECT_TRUE(read->duplicatesRefused);

    // The next opening shows the per-user file.
    NumGestion again(nullptr);
    EXPECT_EQ(Shown(again), (QStringList{"QX\\YY\\-", "4", "1234", Text(5030), Text(5087), Text(788), Text(5030)}));
}

TEST_F(NumGestionTest, TheSharedFileIsReadWrittenForAllUsersAndDeletedOnlyWhenAsked)
{
    // Line 7 "1" shows no; a digits line of 9 leaves the list on its default 4; the first flag
    // is carried.
    WriteFile(shared, "-1\r\nAB-\r\n9\r\n12\r\n1\r\n0\r\n1\r\n");
    {
        NumGestion dialog(nullptr);
        // The 12 is padded to the four digits of the list, and Combo4 starts on all users because
        // a shared file exists.
        EXPECT_EQ(Shown(dialog), (QStringList{"AB-", "4", "0012", Text(5171), Text(4247), Text(6354), Text(5030)}));
        // All users asks first; No writes nothing and keeps the dialog open.
        Ui().expectBox(Text(4399), ui::vbNo);
        dialog.Command1->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        Ui().expectBox(Text(4399), ui::vbYes);
        dialog.Command1->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The digits line has turned from 9 into 4: what the list showed is written, not what was
        // read.
        EXPECT_EQ(ReadFile(shared), "-1\r\nAB-\r\n4\r\n12\r\n1\r\n0\r\n1\r\n");
    }
    {
        // Only me while a shared file exists asks before deleting it: No keeps both.
        NumGestion dialog(nullptr);
        dialog.Combo4->setCurrentIndex(0);
        Ui().expectBox(Text(6804), ui::vbNo);
        dialog.Command1->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(QFile::exists(shared));
        EXPECT_FALSE(QFile::exists(own));
        Ui().expectBox(Text(6804), ui::vbYes);
        dialog.Command1->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(QFile::exists(shared));
        // The settings read from the shared file have moved to the user's own, with the first flag
        // still -1.
        EXPECT_EQ(ReadFile(own), "-1\r\nAB-\r\n4\r\n12\r\n1\r\n0\r\n1\r\n");
    }
    {
        // The delete button asks; No keeps the file.
        WriteFile(shared, "0\r\nZ\r\n3\r\n1\r\n1\r\n1\r\n");
        NumGestion dialog(nullptr);
        EXPECT_EQ(dialog.Combo3->currentIndex(), 1);
        EXPECT_EQ(dialog.Combo6->currentIndex(), 0); // no seventh line: a used number may be taken
        Ui().expectBox(Text(8276), ui::vbNo);
        dialog.Command3->click();
        EXPECT_TRUE(QFile::exists(shared));
        Ui().expectBox(Text(8276), ui::vbYes);
        dialog.Command3->click();
        EXPECT_FALSE(QFile::exists(shared));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(NumGestionTest, AReadOnlySharedFileIsNeitherChangedNorDeleted)
{
    const QByteArray content = "0\r\nRO-\r\n5\r\n1\r\n1\r\n0\r\n0\r\n";
    WriteFile(shared, content);
    // The permission must change before the dialog is built, since the boxes are already expected
    // to be disabled right after construction.
    QFile::setPermissions(shared, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    NumGestion dialog(nullptr);
    EXPECT_TRUE(dialog.Label6->isVisibleTo(&dialog));
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.Text1, dialog.Combo1, dialog.Text2, dialog.Combo2,
                                                      dialog.Combo3, dialog.Combo4, dialog.Combo6, dialog.Command1})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(dialog.Command2->isEnabled());
    EXPECT_TRUE(dialog.Command3->isEnabled());
    // One click raises two boxes: the question first, then, after Yes, the message that the file
    // could not be deleted.
    Ui().expectBox(Text(8276), ui::vbYes).expectBox(Text(6895));
    dialog.Command3->click();
    EXPECT_EQ(ReadFile(shared), content);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Even with its boxes enabled again, neither scope gets through.
    dialog.Command1->setEnabled(true);
    // For all users the refusal comes at once, without the usual question. For only me the
    // question comes first, and the failed deletion then also keeps the per-user file from being
    // written.
    Ui().expectBox(Text(3683));
    dialog.Command1->click();
    dialog.Combo4->setCurrentIndex(0);
    Ui().expectBox(Text(6804), ui::vbYes).expectBox(Text(6895));
    dialog.Command1->click();
    EXPECT_EQ(ReadFile(shared), content);
    EXPECT_FALSE(QFile::exists(own));
}

TEST_F(NumGestionTest, FromTheEstimateOptionsTheEstimateKeepsThePerUserSettings)
{
    G().DialogParam1 = "CALLEDFROMESTIMATE";
    HeldNumbering estimate;
    estimate.held.firstFlag = true;
    estimate.held.prefix = "EST-";
    estimate.held.digits = 9; // shown as 5
    // Zero is no usable first number: it is shown as 1, padded to the five digits as 00001.
    estimate.held.firstNumber = 0;
    estimate.held.editable = false;
    estimate.held.afterHighest = true;
    estimate.held.duplicatesRefused = true;
    WriteFile(own, "0\r\nUSER-\r\n3\r\n1\r\n1\r\n0\r\n0\r\n"); // not read from the estimate options
    NumGestion dialog(&estimate);
    EXPECT_EQ(Shown(dialog), (QStringList{"EST-", "5", "00001", Text(5030), Text(5087), Text(788), Text(5030)}));
    // The prefix is trimmed when stored, and the first number emptied below counts as 1.
    dialog.Text1->setText(" E2- ");
    dialog.Text2->setText("");
    dialog.Command1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(estimate.stores, 1);
    EXPECT_EQ(estimate.held.prefix, "E2-");
    EXPECT_EQ(estimate.held.digits, 5);
    EXPECT_EQ(estimate.held.firstNumber, 1);
    // None of the boxes compared by Shown holds this flag, so it has to be carried over from the
    // settings the dialog loaded.
    EXPECT_TRUE(estimate.held.firstFlag);
    EXPECT_FALSE(estimate.held.editable);
    EXPECT_TRUE(estimate.held.afterHighest);
    EXPECT_TRUE(estimate.held.duplicatesRefused);
    EXPECT_EQ(ReadFile(own), "0\r\nUSER-\r\n3\r\n1\r\n1\r\n0\r\n0\r\n");
    EXPECT_FALSE(QFile::exists(shared));
}

TEST_F(NumGestionTest, AFailedWriteKeepsTheDialogOpenAndAShortPathDisablesIt)
{
    // No test creates this folder, so the per-user file cannot be written.
    G().UserSettingsFolder = Home() + "missing/";
    {
        NumGestion dialog(nullptr);
        Ui().expectBox(Text(3339));
        dialog.Command1->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // Three characters are too short for a base's path, so the dialog opens with its boxes
    // disabled and only Command2 is checked to be usable.
    G().DialogReply = "a.b";
    NumGestion dialog(nullptr);
    EXPECT_FALSE(dialog.Command1->isEnabled());
    EXPECT_FALSE(dialog.Text1->isEnabled());
    EXPECT_TRUE(dialog.Command2->isEnabled());
}

} // namespace

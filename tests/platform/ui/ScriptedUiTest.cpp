/*
 * Checks the scripted user interface, in which a test queues answers through Ui() and the ui
 * functions then return them in place of showing anything. Boxes are answered in the order they
 * were queued and recorded for later inspection. A box that was not queued, or has another text,
 * is reported as a test failure.
 */
#include "TestSupport.h"

#include "platform/ui/Ui.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using testsupport::Ui;

TEST(ScriptedUi, AnswersExpectedBoxesInOrder)
{
    Ui().expectBox("Save", ui::vbNo).expectBox("Really", ui::vbYes);
    EXPECT_EQ(ui::MsgBox("Save the estimate?", ui::vbYesNoCancel | ui::vbQuestion, "Zeraderu"), ui::vbNo);
    // "Really" occurs in the title alone, so an expected text may be found there as well as in the
    // message.
    EXPECT_EQ(ui::MsgBox("Quit", ui::vbYesNo, "Really"), ui::vbYes);
    ASSERT_EQ(Ui().shownBoxes().size(), 2);
    EXPECT_EQ(Ui().shownBoxes()[0].icon(), ui::vbQuestion);
    EXPECT_EQ(Ui().shownBoxes()[0].buttons(), ui::vbYesNoCancel);
}

TEST(ScriptedUi, UnexpectedBoxFailsTheTestWithItsText)
{
    // The macro swallows the failure it expects, provided its message contains "Disk full".
    EXPECT_NONFATAL_FAILURE(ui::MsgBox("Disk full", ui::vbCritical, "ERROR"), "Disk full");
}

TEST(ScriptedUi, BoxOfAnotherTextFailsTheTest)
{
    Ui().expectBox("Save");
    EXPECT_NONFATAL_FAILURE(ui::MsgBox("Delete?", ui::vbYesNo), "Delete?");
}

TEST(ScriptedUi, DialogsReturnTheirScriptedAnswers)
{
    Ui().expectInput("Name", "Lot 2")
        .expectInput("Name", "", true)
        .expectOpenFiles({"/a/x.dvz", "/a/y.dvz"})
        .expectSaveFile("")
        .expectFolder("/data/bases");
    EXPECT_EQ(ui::InputBox("Name of the lot"), "Lot 2");
    // The scripted true makes the answer empty despite the offered default.
    EXPECT_EQ(ui::InputBox("Name of the lot", {}, "default"), "");
    ui::FileDialogRequest open;
    open.multiSelect = true;
    EXPECT_EQ(ui::GetOpenFileNames(open), QStringList({"/a/x.dvz", "/a/y.dvz"}));
    EXPECT_EQ(ui::GetSaveFileName({}), "");
    // The scripted folder has no final slash; the result gains one.
    EXPECT_EQ(ui::ChooseFolder("Bases", "/"), "/data/bases/");
}

TEST(ScriptedUi, EndProcessThrowsInTests)
{
    EXPECT_THROW(ui::EndProcess(3), ui::ProcessEnded);
}

TEST(ScriptedUi, BusyCursorRestoresThePreviousPointer)
{
    {
        ui::BusyCursor busy;
        EXPECT_EQ(ui::CurrentMousePointer(), ui::MousePointer::Hourglass);
        {
            // The inner cursor's end must bring back the hourglass, not the default pointer.
            ui::BusyCursor nested;
        }
        EXPECT_EQ(ui::CurrentMousePointer(), ui::MousePointer::Hourglass);
    }
    EXPECT_EQ(ui::CurrentMousePointer(), ui::MousePointer::Default);
}

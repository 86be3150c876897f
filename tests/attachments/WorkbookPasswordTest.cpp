#include "TestSupport.h"

#include "attachments/SpreadMinutes.h"
#include "startup/Globals.h"
#include "startup/PasswordHash.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

// Editing the workbook of a line that came from a base asks the application
// password (a setting, kept hashed) once per window; a wrong answer leaves the
// edit mode off; a line typed by hand is never asked.
TEST(WorkbookWindow, EditingALineFromABaseAsksTheApplicationPasswordOnce)
{
    startup::G().ApplicationPassword = startup::HashPassword("Secret", startup::PasswordCase::Blind);
    for (const bool fromBase : {true, false}) {
        startup::G().DialogParam3 = fromBase ? "ABASE" : "";
        attachments::SpreadMinutes window(attachments::WorkbookLine{});
        if (fromBase) {
            testsupport::Ui().expectInput("", "faux");
            testsupport::Ui().expectBox(startup::Text(4820));
            window.ID_Edit->trigger();
            EXPECT_FALSE(window.ID_Edit->isChecked());
            EXPECT_TRUE(window.EditModeIsOff);
            testsupport::Ui().expectInput("", " secret ");
        }
        for (const bool on : {true, false, true}) {
            window.ID_Edit->trigger();
            EXPECT_EQ(window.ID_Edit->isChecked(), on);
            EXPECT_EQ(window.EditModeIsOff, !on);
        }
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
}

} // namespace

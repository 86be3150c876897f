// The paste-special dialog: the choices it offers and the answer it gives back.
#include "sheetdialogs/PasteSpecial.h"

#include "startup/Globals.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace sheetcommands {
namespace {

// The dialog takes its input from and gives its answer through the same global: DialogParam1
// carries the lock mode in and the chosen kind out, while DialogParam2 carries the permission for
// the fifth choice. Both must therefore be set before the dialog is constructed.
TEST(PasteSpecial, OffersByLockModeAndAnswersTheChosenKind)
{
    struct Case {
        const char* lockMode;
        const char* allow;
        std::vector<bool> offered;
        // Index into Option1, so 2 picks the third button, which answers PasteFormulas.
        int chosen; // -1: cancel
        const char* answer;
    };
    const Case cases[] = {
        {"", "", {true, true, true, true, false}, 1, "PasteFormat"},
        {"", "ALLOW", {true, true, true, true, true}, 4, "PasteFromGeneralClip"},
        {"", "ALLOW", {true, true, true, true, true}, 0, "PasteAll"},
        // Locked to formulas and values: a disabled choice never answers.
        {"LOCKENVIRON", "ALLOW", {false, false, true, true, false}, 0, "PasteValues"},
        {"LOCKENVIRON", "", {false, false, true, true, false}, 2, "PasteFormulas"},
        {"", "", {true, true, true, true, false}, -1, ""},
    };
    startup::Globals& g = startup::G();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lockMode) + "/" + c.allow + "/" + std::to_string(c.chosen));
        g.DialogParam1 = QString::fromLatin1(c.lockMode);
        g.DialogParam2 = QString::fromLatin1(c.allow);
        PasteSpecial dialog;
        // The constructor has read the lock mode and emptied the parameter. Cancelling thus leaves
        // an empty answer, not the lock mode.
        EXPECT_TRUE(g.DialogParam1.isEmpty());
        std::vector<bool> offered;
        for (QRadioButton* option : dialog.Option1)
            offered.push_back(option->isEnabled());
        EXPECT_EQ(offered, c.offered);
        if (c.chosen < 0) {
            dialog.Command2->click();
        } else {
            // Qt lets code check a disabled button, so the locked case with index 0 really asks
            // for a refused choice. It must answer PasteValues, not PasteAll.
            dialog.Option1[std::size_t(c.chosen)]->setChecked(true);
            dialog.Command1->click();
        }
        EXPECT_EQ(g.DialogParam1, QString::fromLatin1(c.answer));
        EXPECT_EQ(dialog.result(), c.chosen < 0 ? QDialog::Rejected : QDialog::Accepted);
    }
}

} // namespace
} // namespace sheetcommands

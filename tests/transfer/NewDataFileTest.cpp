/*
 * Runs PromptNewDataFile with a lambda in place of the modal dialog. The lambda notes the kind
 * proposed in the combo box, then writes the answer into the startup globals, from which the
 * returned name, directory and cancelled flag are built.
 */
#include "transfer/NewDataFile.h"

#include "database/CreateDataFile.h"
#include "database/Globals.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QDialog>

#include <gtest/gtest.h>

namespace {

// The kind asked for becomes the dialog's kind word; its answer comes back, an empty one as cancelled.
TEST(NewDataFile, TheKindChoosesTheDialogsBaseAndTheAnswerComesBack)
{
    struct Case {
        int kind;
        int kindText; // the kind the dialog proposes
        QString answer;
    };
    const Case cases[] = {
        {transfer::NewLockedArticleBase, 7252, "Demandes.TRB"},
        {transfer::NewConBase, 1892, "Config.CON"},
        {7, 1951, "Groupes.GRP"},
        {7, 1951, ""},
    };
    for (const Case& c : cases) {
        QString asked;
        database::G().RunModal = [&](QDialog& dialog) {
            auto* create = dynamic_cast<database::CreateDataFile*>(&dialog);
            // A failure here leaves the lambda alone; the checks after the call still run, with
            // asked empty.
            ASSERT_NE(create, nullptr);
            asked = create->Combo1->currentText();
            startup::G().DialogParam6 = c.answer;
            // The directory travels as a floating number and comes back whole: 4.4 gives 4.
            startup::G().DialogValue10 = c.answer.isEmpty() ? 0 : 4.4;
        };
        const transfer::NewDataFile file = transfer::PromptNewDataFile(c.kind, nullptr);
        EXPECT_EQ(asked, startup::Text(c.kindText));
        EXPECT_EQ(file.FileName, c.answer);
        EXPECT_EQ(file.Directory, c.answer.isEmpty() ? 0 : 4);
        EXPECT_EQ(file.Cancelled, c.answer.isEmpty());
    }
    // The last lambda refers to variables of the finished loop, so it must not stay callable.
    database::G().RunModal = nullptr;
}

} // namespace

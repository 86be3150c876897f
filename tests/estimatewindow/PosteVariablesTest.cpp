// The estimate variables through the estimate window: the dialog of the
// tool, the defined names of the three workbooks and WRITE_ cells.
#include "PosteFixture.h"

#include "estimate/environment/EstimateVariables.h"
#include "estimate/environment/GlobalEnvir.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "sheetdialogs/PasteName.h"

#include <QListWidget>
#include <QPushButton>

#include <functional>

namespace estimatewindow::test {
namespace {

using startup::Text;

// Fills the variables dialog through `fill` and presses its validate button.
class VariablesPoste : public Poste {
public:
    // Takes over the window's modal hook, so a dialog the window would run is handed to RunModal
    // and the test never blocks in an event loop waiting for a user.
    VariablesPoste()
    {
        Prices().ModalRunner = [this](QDialog& dialog) { RunModal(dialog); };
    }
    // Sorts the dialogs by type. The paste-name dialog goes to Bind and the variables dialog to
    // Fill, neither being executed; a dialog of another type runs normally with exec().
    void RunModal(QDialog& dialog)
    {
        if (auto* paste = dynamic_cast<sheetcommands::PasteName*>(&dialog)) {
            ++PasteNameShown;
            Bind(*paste);
            return;
        }
        auto* variables = qobject_cast<environment::GlobalEnvir*>(&dialog);
        if (!variables) {
            dialog.exec();
            return;
        }
        ++VariablesShown;
        if (!Fill) {
            variables->reject();
            return;
        }
        // The dialog is not executed, so its timer handler is called by hand before the table is
        // filled.
        variables->Timer1_Timer();
        Fill(variables->F1Book1->sheet());
        variables->Command1[0]->click();
        // result() stays Rejected until the dialog accepts, so a table refused by the validate
        // button leaves Accepted false.
        Accepted = variables->result() == QDialog::Accepted;
    }
    std::function<void(sheet::Sheet&)> Fill; // none: the dialog is cancelled
    int VariablesShown = 0;
    // Written only when Fill is set; a cancelled dialog leaves the previous value.
    bool Accepted = false;
    // Must be set before a command opens the paste-name dialog, since calling an empty
    // std::function throws.
    std::function<void(sheetcommands::PasteName&)> Bind;
    int PasteNameShown = 0;
};

class PosteVariablesTest : public PosteFixture {
protected:
    // The tests downcast the result of open() to VariablesPoste with static_cast, which is valid
    // only because the window is created here with that type.
    Poste* makeWindow() override { return new VariablesPoste; }
    // The value of variable `v`, counted from 0, in the slot of the open estimate. It returns a
    // reference, so a test can also plant a variable without the dialog. Index 0 matches row 2 of
    // the dialog's table.
    QString& value(int v) { return startup::G().Estimates.EstimateVariableValues[std::size_t(slot_)][std::size_t(v)]; }
    QString& name(int v) { return startup::G().Estimates.EstimateVariableNames[std::size_t(slot_)][std::size_t(v)]; }
};

TEST_F(PosteVariablesTest, TheDialogStoresACheckedTableThatBecomesNamesOfTheWorkbooks)
{
    auto& w = static_cast<VariablesPoste&>(open(SmallTree));
    const QString prefix = environment::VariablePrefix();
    // A refused row: nothing of the table changes and the dialog stays open.
    w.Fill = [](sheet::Sheet& s) {
        // Column 1 takes the name without its prefix and column 2 the value. Row 2 is valid here;
        // row 3 is the refused one, because Durand is a bare word and not a quoted text.
        s.setText(2, 1, QStringLiteral("Taux"));
        s.setText(2, 2, QStringLiteral("3.5"));
        s.setText(3, 1, QStringLiteral("Client"));
        s.setText(3, 2, QStringLiteral("Durand"));
    };
    testsupport::Ui().expectBox(Text(4219));
    w.EnvironmentView().ShowEstimateVariablesDialog();
    EXPECT_FALSE(w.Accepted);
    // The valid row 2 is not stored either: the table is taken whole or not at all.
    EXPECT_TRUE(name(0).isEmpty());

    w.Fill = [](sheet::Sheet& s) {
        s.setText(2, 1, QStringLiteral("Taux"));
        s.setText(2, 2, QStringLiteral("3.5"));
        s.setText(3, 1, QStringLiteral("Client"));
        // The quotes are part of the value and make it a text constant, which the check accepts.
        s.setText(3, 2, QStringLiteral("\"Durand\""));
    };
    w.EnvironmentView().ShowEstimateVariablesDialog();
    ASSERT_TRUE(w.Accepted);
    EXPECT_EQ(name(0), prefix + QStringLiteral("Taux"));
    // Storing variables marks the selling prices as out of date.
    EXPECT_TRUE(w.GlobalPVIsWrong);
    for (sheet::Workbook* book : {&w.Find<environment::EnvironmentWindow>()->EnvironWorkbook(), &w.EstimateBook()})
        EXPECT_EQ(book->nameDefinition(prefix + QStringLiteral("Taux")), QStringLiteral("3.5"));

    // A WRITE_ cell of the environment feeds the variable in the three workbooks at the next collection.
    sheet::Workbook& environ = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook();
    // Row 4, column 2 is the cell $B$4 that the WRITE_ name below refers to. The sheet name is
    // quoted in the reference.
    environ.sheet(1).setNumber(4, 2, 8);
    environ.defineName(QStringLiteral("WRITE_") + prefix + QStringLiteral("Taux"),
                       QStringLiteral("'") + environ.sheet(1).name() + QStringLiteral("'!$B$4"));
    // The collection follows the WRITE_ name to its cell, replaces the stored 3.5 with 8 and
    // defines the variable again in the workbooks.
    w.EnvironmentView().AssignGlobalVariablesFromEnvir();
    EXPECT_EQ(value(0), QStringLiteral("8"));
    for (sheet::Workbook* book : {&w.Find<environment::EnvironmentWindow>()->EnvironWorkbook(), &w.EstimateBook(),
                                  &w.MinuteView().MinuteBook()})
        EXPECT_EQ(book->nameDefinition(prefix + QStringLiteral("Taux")), QStringLiteral("8"));
}

// Fill is left empty, so RunModal rejects the dialog. The variable is planted directly in the
// globals, which leaves the menu command as the only way it can reach the workbook.
TEST_F(PosteVariablesTest, TheToolsMenuOfViewEPublishesTheVariablesEvenWhenTheDialogIsCancelled)
{
    auto& w = static_cast<VariablesPoste&>(open(SmallTree));
    w.MenuStrip(QStringLiteral("E"));
    const QString marge = environment::VariablePrefix() + QStringLiteral("Marge");
    name(0) = marge;
    value(0) = QStringLiteral("1.25");
    // Items 1 to 3 neither open the dialog nor publish the names; item 5 does both.
    for (qint16 item : {1, 2, 3})
        w.EnvironmentView().EMnuToolsItem_Click(item);
    EXPECT_EQ(w.VariablesShown, 0);
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().findName(marge.toUpper(), nullptr), nullptr);
    w.EnvironmentView().EMnuToolsItem_Click(5);
    EXPECT_EQ(w.VariablesShown, 1);
    EXPECT_FALSE(w.Accepted);
    EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().nameDefinition(marge),
              QStringLiteral("1.25"));
}

TEST_F(PosteVariablesTest, AFreeCellOfTheBordereauBoundToAVariableFeedsIt)
{
    auto& w = static_cast<VariablesPoste&>(open(SmallTree));
    const QString prefix = environment::VariablePrefix();
    const QString writeName = QStringLiteral("WRITE_") + prefix + QStringLiteral("Taux");
    w.Fill = [](sheet::Sheet& s) {
        s.setText(2, 1, QStringLiteral("Taux"));
        s.setText(2, 2, QStringLiteral("3.5"));
    };
    // The variable has to exist first: its WRITE_ name is what the paste-name list offers further
    // down.
    w.EnvironmentView().ShowEstimateVariablesDialog();
    ASSERT_TRUE(w.Accepted);
    w.Bind = [&](sheetcommands::PasteName& dialog) {
        const auto found = dialog.List1->findItems(writeName, Qt::MatchExactly);
        // A failed ASSERT in a lambda leaves only the lambda, not the test; the checks on the
        // bound name then fail in their turn.
        ASSERT_EQ(found.size(), 1);
        dialog.List1->setCurrentItem(found.front());
        dialog.Command1_Click();
    };
    // The command depends on the view: it is not offered in view A, where the window opens, and is
    // offered in view B.
    EXPECT_FALSE(static_cast<startup::EstimateWindowBase&>(w).Offers(startup::WindowCommand::WriteVariable));
    w.MenuStrip(QStringLiteral("B"));
    ASSERT_TRUE(static_cast<startup::EstimateWindowBase&>(w).Offers(startup::WindowCommand::WriteVariable));
    // Taken after the switch to view B, so the current sheet is the bordereau.
    sheet::Sheet& bordereau = w.EstimateBook().current();

    // Refused: a locked environment, two cells, a cell before the free area (column AA).
    struct Refusal {
        sheet::Range selection;
        bool locked;
        int message;
    };
    // Each case breaks one condition only. Columns count from 1, so 28 is AB and 26 is Z, just
    // before AA; {5, 28, 5, 29} is the two cells AB5:AC5. The last case leaves the environment
    // unlocked, which the successful binding below needs.
    for (const Refusal& refusal : {Refusal{sheet::Range::cell(5, 28), true, 7495}, Refusal{{5, 28, 5, 29}, false, 1415},
                                   Refusal{sheet::Range::cell(5, 26), false, 4371}}) {
        w.Options.EnvironIsLocked = refusal.locked;
        bordereau.setSelection(refusal.selection);
        testsupport::Ui().expectBox(Text(refusal.message));
        w.Prices().WriteVariableInBordereau();
        // The refusal comes before the paste-name dialog is opened.
        EXPECT_EQ(w.PasteNameShown, 0) << refusal.message;
    }

    // AB5 bound: the WRITE_ name refers to it in both workbooks, and its value feeds the variable.
    bordereau.setSelection(sheet::Range::cell(5, 28));
    w.Prices().WriteVariableInBordereau();
    ASSERT_EQ(w.PasteNameShown, 1);
    const QString reference = QStringLiteral("'") + bordereau.name() + QStringLiteral("'!$AB$5");
    for (const sheet::Workbook* book :
         {&w.Find<environment::EnvironmentWindow>()->EnvironWorkbook(), &w.EstimateBook()})
        EXPECT_EQ(book->nameDefinition(writeName), reference);
    // The parameters passed through the globals must be empty again once the command ends.
    EXPECT_TRUE(startup::G().DialogParam4.isEmpty());
    EXPECT_TRUE(startup::G().DialogParam6.isEmpty());
    // 4.25 differs from the 3.5 typed in the dialog, so finding it in the variable proves that the
    // cell was read.
    bordereau.setNumber(5, 28, 4.25);
    w.EnvironmentView().AssignGlobalVariablesFromEnvir();
    EXPECT_EQ(value(0).toDouble(), 4.25);

    // Outside view B the command only beeps.
    w.MenuStrip(QStringLiteral("A"));
    // Beeps add up over the run, so the check compares with the count taken just before the
    // command.
    const int beeps = testsupport::Ui().beeps();
    w.Prices().WriteVariableInBordereau();
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
    EXPECT_EQ(w.PasteNameShown, 1);
}

} // namespace
} // namespace estimatewindow::test

// The estimate variables through the estimate window: the dialog of the
// tool, the defined names of the three workbooks and a WRITE_ cell.
#include "PosteFixture.h"

#include "estimate/environment/EstimateVariables.h"
#include "estimate/environment/GlobalEnvir.h"
#include "platform/sheet/SheetView.h"
#include "platform/sheet/Workbook.h"

#include <QPushButton>

#include <functional>

namespace estimatewindow::test {
namespace {

using startup::Text;

// Fills the variables dialog through `fill` and presses its validate button.
class VariablesPoste : public Poste {
public:
    void RunModal(QDialog& dialog) override
    {
        auto* variables = qobject_cast<environment::GlobalEnvir*>(&dialog);
        if (!variables) {
            Poste::RunModal(dialog);
            return;
        }
        variables->Timer1_Timer();
        Fill(variables->F1Book1->sheet());
        variables->Command1[0]->click();
        Accepted = variables->result() == QDialog::Accepted;
    }
    std::function<void(sheet::Sheet&)> Fill;
    bool Accepted = false;
};

class PosteVariablesTest : public PosteFixture {
protected:
    Poste* makeWindow() override { return new VariablesPoste; }
    QString& value(int v) { return startup::G().Estimates.EstimateVariableValues[std::size_t(slot_)][std::size_t(v)]; }
    QString& name(int v) { return startup::G().Estimates.EstimateVariableNames[std::size_t(slot_)][std::size_t(v)]; }
};

TEST_F(PosteVariablesTest, TheDialogStoresACheckedTableThatBecomesNamesOfTheWorkbooks)
{
    auto& w = static_cast<VariablesPoste&>(open(SmallTree));
    const QString prefix = environment::VariablePrefix();
    // A refused row: nothing of the table changes and the dialog stays open.
    w.Fill = [](sheet::Sheet& s) {
        s.setText(2, 1, QStringLiteral("Taux"));
        s.setText(2, 2, QStringLiteral("3.5"));
        s.setText(3, 1, QStringLiteral("Client"));
        s.setText(3, 2, QStringLiteral("Durand"));
    };
    testsupport::Ui().expectBox(Text(4219));
    w.ShowEstimateVariablesDialog();
    EXPECT_FALSE(w.Accepted);
    EXPECT_TRUE(name(0).isEmpty());

    w.Fill = [](sheet::Sheet& s) {
        s.setText(2, 1, QStringLiteral("Taux"));
        s.setText(2, 2, QStringLiteral("3.5"));
        s.setText(3, 1, QStringLiteral("Client"));
        s.setText(3, 2, QStringLiteral("\"Durand\""));
    };
    w.ShowEstimateVariablesDialog();
    ASSERT_TRUE(w.Accepted);
    EXPECT_EQ(name(0), prefix + QStringLiteral("Taux"));
    EXPECT_TRUE(w.GlobalPVIsWrong);
    for (sheet::Workbook* book : {&w.EnvironWorkbook(), &w.EstimateBook()})
        EXPECT_EQ(book->nameDefinition(prefix + QStringLiteral("Taux")), QStringLiteral("3.5"));

    // A WRITE_ cell of the environment feeds the variable in the three workbooks at the next collection.
    sheet::Workbook& environ = w.EnvironWorkbook();
    environ.sheet(1).setNumber(4, 2, 8);
    environ.defineName(QStringLiteral("WRITE_") + prefix + QStringLiteral("Taux"),
                       QStringLiteral("'") + environ.sheet(1).name() + QStringLiteral("'!$B$4"));
    w.AssignGlobalVariablesFromEnvir();
    EXPECT_EQ(value(0), QStringLiteral("8"));
    for (sheet::Workbook* book : {&w.EnvironWorkbook(), &w.EstimateBook(), &w.MinuteBook()})
        EXPECT_EQ(book->nameDefinition(prefix + QStringLiteral("Taux")), QStringLiteral("8"));
}

} // namespace
} // namespace estimatewindow::test

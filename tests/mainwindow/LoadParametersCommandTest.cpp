// The parameters loader reached from the toolbar in the estimate views: the
// supply kinds of another estimate land in the open one.
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "options/LoadParam.h"
#include "platform/toolbar/ToolBarModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace mainwindowtest {
namespace {

using testsupport::Ui;

// The parameter is the view code given to MenuStrip, so the whole load runs once with "A", once
// with "B" and once with "E".
class LoadParametersCommand : public EstimateFilesTest, public testing::WithParamInterface<const char*> {
protected:
    void TearDown() override
    {
        // The hook set in the test captures that test's locals by reference. Clearing it here also
        // covers an ASSERT that returns early.
        database::G().RunModal = nullptr;
        EstimateFilesTest::TearDown();
    }
};

TEST_P(LoadParametersCommand, TheToolOpensTheLoaderAndTheChosenKindReachesTheOpenEstimate)
{
    PrepareTempFolderAndSettings();
    const QString source = Database("Source");
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(source);
    // Only Source gets this name, so finding "Gaines" in the open Target estimate shows that it
    // was carried over.
    db.Execute("UPDATE SupplyKind SET SupplyKindDescription = 'Gaines' WHERE LineNumberSupplyKind = 7");
    db.Close();
    Open(Database("Target"));
    estimatewindow::Poste* window = CurrentWindow();
    ASSERT_NE(window, nullptr);
    window->MenuStrip(GetParam());
    ASSERT_EQ(window->TheWhereAmIString, GetParam());
    startup::G().MenusReady = true;
    bool accepted = false;
    // Stands in for the modal loop: the callback has to do the user's steps itself. The answer to
    // the file chooser is queued before the popup is shown.
    database::G().RunModal = [&](QDialog& dialog) {
        auto& loader = dynamic_cast<options::LoadParam&>(dialog);
        Ui().expectOpenFiles({source});
        loader.Combo1()->showPopup();
        loader.SSCheck(options::LoadParamBox::SupplyKinds)->click();
        loader.Command1()->click();
        accepted = dialog.result() == QDialog::Accepted;
    };

    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_Chargerparametres")->enabled());
    ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_Chargerparametres"));

    EXPECT_TRUE(accepted);
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
    // Names are indexed first by estimate slot, then by kind number; 7 matches
    // LineNumberSupplyKind in the UPDATE above.
    EXPECT_EQ(startup::G().Estimates.SupplyKindNames[std::size_t(window->QuotationID)][7], "Gaines");
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->TheWhereAmIString, GetParam());
}

INSTANTIATE_TEST_SUITE_P(EstimateViews, LoadParametersCommand, testing::Values("A", "B", "E"));

} // namespace
} // namespace mainwindowtest

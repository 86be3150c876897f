// The recent files of TRV.INI and their tools in the File menus.
#include "estimatefile/RecentFiles.h"

#include "startup/Globals.h"
#include "toolbars/ToolbarConfiguration.h"
#include "toolbars/UserInterfaceSettings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Makes slot 0 the current estimate and keeps the settings in the test home, so closing a file
// only takes setting its name in the slot and calling AddRecentFile.
class RecentFiles : public testing::Test {
protected:
    void SetUp() override
    {
        auto& g = startup::G();
        g.UserSettingsFolder = testsupport::Home();
        g.TempFolder = testsupport::Home() + "tmp/";
        g.Estimates.EstimateSlotInUse[0] = true;
        g.CurrentQuotationID = 0;
    }
    // The model is a local variable of the last test, so the global pointer to it must not remain
    // after that test.
    void TearDown() override { toolbars::SetMainToolBarModel(nullptr); }

    // Closes an estimate worked on as `file`.
    void Close(const QString& file, bool zipped = false)
    {
        startup::G().Estimates.EstimateFileNames[0] = file;
        startup::G().Estimates.EstimateIsZipped[0] = zipped;
        estimatefile::AddRecentFile();
    }
};

} // namespace

TEST_F(RecentFiles, MostRecentFirstWithoutRepeats)
{
    // Five files for four places: A was closed first and drops out.
    for (const char* file : {"/d/A.dvz", "/d/B.dvz", "/d/C.dvz", "/d/D.dvz", "/d/E.dvz"})
        Close(file);
    EXPECT_EQ(toolbars::ReadRecentFiles(), (QStringList{"/d/E.dvz", "/d/D.dvz", "/d/C.dvz", "/d/B.dvz"}));

    // Closing a listed file moves it to the front and drops nothing. The cases cover the first,
    // third, second and last places; for C in third place, E D C B becomes C E D B.
    Close("/d/E.dvz");
    EXPECT_EQ(toolbars::ReadRecentFiles(), (QStringList{"/d/E.dvz", "/d/D.dvz", "/d/C.dvz", "/d/B.dvz"}));
    Close("/d/C.dvz");
    EXPECT_EQ(toolbars::ReadRecentFiles(), (QStringList{"/d/C.dvz", "/d/E.dvz", "/d/D.dvz", "/d/B.dvz"}));
    Close("/d/E.dvz");
    EXPECT_EQ(toolbars::ReadRecentFiles(), (QStringList{"/d/E.dvz", "/d/C.dvz", "/d/D.dvz", "/d/B.dvz"}));
    Close("/d/B.dvz");
    EXPECT_EQ(toolbars::ReadRecentFiles(), (QStringList{"/d/B.dvz", "/d/E.dvz", "/d/C.dvz", "/d/D.dvz"}));
    // Letter case makes another file.
    Close("/d/b.dvz");
    // Since b is a new entry beside B, the list grows at the front and D falls off the end.
    EXPECT_EQ(toolbars::ReadRecentFiles(), (QStringList{"/d/b.dvz", "/d/B.dvz", "/d/E.dvz", "/d/C.dvz"}));
}

TEST_F(RecentFiles, ArchivesAreRecordedUnderTheirArchiveAsNamedOnDiskAndUnsavedEstimatesNever)
{
    // The file lies in TempFolder, which marks an estimate never saved by the user. The list still
    // has its four places, all empty.
    Close(testsupport::Home() + "tmp/Nouveau.DEV");
    EXPECT_EQ(toolbars::ReadRecentFiles(), (QStringList{"", "", "", ""}));

    // Worked on as a copy of the user's archive: the archive, letters kept.
    auto& e = startup::G().Estimates;
    // For a zipped slot the original name is recorded and not the working copy in the cache.
    e.EstimateOriginalFileNames[0] = "/d/Maison.DVZ";
    Close("/cache/CacheTRV/Maison~1.DEV", true);
    EXPECT_EQ(toolbars::ReadRecentFiles().first(), "/d/Maison.DVZ");
}

TEST_F(RecentFiles, ShortenedPaths)
{
    const QString fifty(50, 'p');
    const QString seventy = QString(57, 'f') + "/" + "maison12.dvz"; // a 12-character file name
    const QString longName = "/d/" + QString(60, 'n');
    // The longest result is 57 characters. The 70-character path keeps its first 40, then 4 for
    // the dots and 13 for the slash and file name. A file name too long for that is cut to 50
    // behind "/d/ ...", again 57, and a long path that ends in a slash gives an empty text.
    const std::pair<QString, QString> cases[] = {
        {"/d/a.dvz", "/d/a.dvz"},
        {fifty, fifty},
        {seventy, seventy.left(40) + " ..." + "/maison12.dvz"},
        {longName, "/d/ ..." + QString(50, 'n')},
        {QString(60, 'f') + "/", ""},
    };
    for (const auto& [path, shown] : cases) {
        EXPECT_EQ(estimatefile::ShortenRecentFilePath(path), shown) << path.toStdString();
        EXPECT_LE(estimatefile::ShortenRecentFilePath(path).size(), 57);
    }
}

TEST_F(RecentFiles, ToolsShowTheEntriesAndHideTheEmptyOnes)
{
    toolbar::ToolBarModel model;
    toolbars::BuildMainToolbars(model);
    toolbars::SetMainToolBarModel(&model);
    // Entry 2 is never written, so its tool must be hidden while entry 3 keeps its own number.
    toolbars::WriteUserInterfaceValue("Virazevu", "RecentFile1", "/d/Maison.dvz");
    toolbars::WriteUserInterfaceValue("Virazevu", "RecentFile3", "/d/Ecole.dvz");
    toolbars::WriteUserInterfaceValue("Virazevu", "RecentFile4", "/d/Gare.dvz");
    // A tool merely switched off is shown again once it has an entry; one on the user's hidden
    // list, as entry 4 below, stays hidden.
    model.tool("ID_RecentFile3")->setVisible(false);
    toolbars::WriteHiddenToolsList({"ID_RecentFile4"});
    toolbars::HideNoVisibleMenuItems();

    estimatefile::ShowRecentFiles();
    const toolbar::Tool* first = model.tool("ID_RecentFile1");
    EXPECT_TRUE(first->visible());
    EXPECT_EQ(first->caption(), "&1 /d/Maison.dvz");
    EXPECT_EQ(first->toolTip(), startup::Text(5195) + " /d/Maison.dvz");
    EXPECT_EQ(first->category(), "Appel");
    EXPECT_FALSE(model.tool("ID_RecentFile2")->visible());
    EXPECT_TRUE(model.tool("ID_RecentFile3")->visible());
    EXPECT_EQ(model.tool("ID_RecentFile3")->caption(), "&3 /d/Ecole.dvz");
    EXPECT_FALSE(model.tool("ID_RecentFile4")->visible()); // the user hid it
    const toolbar::Band& file = *model.tool("ID_Fichierminutes")->menuBand();
    // The menu is asked for its own caption as well, since setting the tool's caption alone would
    // not prove what the menu shows.
    EXPECT_EQ(file.captionAt(file.indexOf("ID_RecentFile1")), "&1 /d/Maison.dvz");
}

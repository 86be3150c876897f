// The data-file creator: its modes, the typed name, the replace question and
// the rights of the directory.
#include "ChooserTestSupport.h"
#include "TestSupport.h"

#include "database/CreateDataFile.h"
#include "database/Globals.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

using database::CreateDataFile;
using startup::Text;

namespace {

// Drives the data-file creation form through the shared state in startup::G(). Each test puts the
// mode and options there, builds the form, types a name, calls the button handlers directly and
// reads the result from the same globals and from the files on disk. An expected message box is
// registered before the click that raises it.
class Creator : public choosertest::DirectoriesTest {
protected:
    std::unique_ptr<CreateDataFile> Show(const QString& mode, const QString& checkBox = {})
    {
        // DialogParam6 carries the mode in and the file name out, so it has to be set again before
        // each form is built.
        startup::G().DialogParam6 = mode;
        startup::G().DialogParam11 = checkBox;
        return std::make_unique<CreateDataFile>();
    }
    int FieldCount(const QString& path)
    {
        dao::Database base = dao::DBEngine::OpenDatabase(path);
        return base.TableDefs()["Articles"].Fields().Count();
    }
};

} // namespace

TEST_F(Creator, ModesAndTheTypedName)
{
    auto locked = Show("LOCKEDART");
    EXPECT_EQ(locked->windowTitle(), Text(1869));
    EXPECT_EQ(locked->Combo1->currentText(), Text(7252));
    EXPECT_FALSE(locked->Combo1->isEnabled());
    EXPECT_FALSE(locked->Check1->isVisibleTo(locked.get()));
    // Outer spaces go and the name ends at its first dot, so this gives Prices plus the extension
    // of the mode.
    locked->Text1->setText(" Prices.old.xls ");
    locked->Command1_Click();
    EXPECT_EQ(startup::G().DialogParam6, "Prices.TRB");
    EXPECT_EQ(startup::G().DialogValue10, 3);
    EXPECT_EQ(FieldCount(Dir(3) + "Prices.TRB"), 100);

    auto group = Show("GRP");
    EXPECT_EQ(group->windowTitle(), Text(1872));
    group->Text1->setText(".hidden");
    group->Command1_Click(); // nothing before the dot: refused like an empty name
    EXPECT_TRUE(startup::G().DialogParam6.isEmpty());
    group->Text1->setText("Kits");
    group->Command1_Click();
    EXPECT_EQ(startup::G().DialogParam6, "Kits.GRP");

    auto checked = Show("LOCKEDART", "CHECKBOX");
    EXPECT_EQ(checked->windowTitle(), Text(2979));
    checked->Check1->setChecked(true);
    checked->Text1->setText("Picked");
    checked->Command1_Click();
    EXPECT_EQ(startup::G().DialogParam11, "HITDATABASE");
}

TEST_F(Creator, ExistingFileIsReplacedOnlyOnYes)
{
    testsupport::WriteFile(Dir(3) + "Prices.TRB", "keep me");
    auto creator = Show("ART");
    creator->Text1->setText("Prices");
    // Cancel leaves no name; No, further down, returns the name of the existing file but keeps its
    // bytes.
    testsupport::Ui().expectBox(Text(4175), ui::vbCancel);
    creator->Command1_Click();
    EXPECT_TRUE(startup::G().DialogParam6.isEmpty());
    testsupport::Ui().expectBox(Text(4175), ui::vbNo);
    creator->Command1_Click();
    EXPECT_EQ(startup::G().DialogParam6, "Prices.TRB");
    EXPECT_EQ(testsupport::ReadFile(Dir(3) + "Prices.TRB"), "keep me");

    auto again = Show("ART");
    again->Text1->setText("Prices");
    testsupport::Ui().expectBox(Text(4175), ui::vbYes);
    again->Command1_Click();
    // ART gives 24 fields against the 100 of LOCKEDART, though both write a .TRB file.
    EXPECT_EQ(FieldCount(Dir(3) + "Prices.TRB"), 24);
}

TEST_F(Creator, PickedValuesAndRights)
{
    for (const auto& [proposed, expected] : {std::pair{0, 1}, std::pair{-4, 1}, std::pair{11, 10}, std::pair{7, 7}}) {
        // The form clears this request, so each round sets it anew. The directory is held within 1
        // to 10: -4 gives 1 and 11 gives 10.
        startup::G().DialogParam4 = "PICKVALUES";
        startup::G().DialogParam3 = " Steel ";
        startup::G().DialogValue5 = proposed;
        auto creator = Show("GRP");
        EXPECT_EQ(startup::G().CurrentDatabaseDirectory, expected);
        EXPECT_EQ(creator->Text1->text(), "Steel");
        EXPECT_TRUE(startup::G().DialogParam4.isEmpty());
    }

    // The loop ended on directory 7, so the rights file goes there: a name padded to 50
    // characters, then five rights of five characters each.
    testsupport::WriteFile(Dir(7) + "TRRIGHTS.RGT", (QString("PAUL").leftJustified(50) + "RW   RO   RO   RW   RW   ").toLatin1());
    auto group = Show("GRP");
    group->Text1->setText("Kits");
    testsupport::Ui().expectBox(Text(6886));
    group->Command1_Click();
    auto article = Show("ART");
    article->Text1->setText("Kits");
    testsupport::Ui().expectBox(Text(6884) + "\n\n" + Text(3167));
    article->Command1_Click();
    EXPECT_FALSE(QFile::exists(Dir(7) + "Kits.GRP"));
    EXPECT_FALSE(QFile::exists(Dir(7) + "Kits.TRB"));
    // Backing out returns directory number 0.
    article->Command2_Click();
    EXPECT_EQ(startup::G().DialogValue10, 0);
}

// The chooser's file operations: New with its kinds and rights, Delete of one
// file and the clean-up of old dated copies, renaming a row's file, and the
// base information window.
#include "ChooserTestSupport.h"
#include "TestSupport.h"

#include "database/AnyDatafile.h"
#include "database/ArticleDatabase.h"
#include "database/DirectoryFiles.h"
#include "database/Globals.h"
#include "database/GroupDatabase.h"
#include "database/Informations.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "startup/Globals.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using choosertest::Rows;
using database::GetDataF;
using startup::Text;

namespace {

// Drives the chooser's file commands by calling its handlers and then checks the files on disk,
// the rows of the list and the contents of the bases. A test first fills the numbered directories
// and sets CurrentDatabaseDirectory, then opens the chooser. Dialogs are answered through the
// hooks RunModal and NameAWebBase, and message boxes through expectations queued in the order they
// appear. Both must be in place before the handler is called.
class ChooserFiles : public choosertest::DirectoriesTest {
protected:
    // The kind dialog answers with the kind of `text` (0: Cancel).
    void AnswerKind(int text, bool referenceMatching = true)
    {
        // The hook stays installed until the next AnswerKind, so several New commands can share
        // one answer. It outlives this call, hence the captures by value.
        database::G().RunModal = [text, referenceMatching](QDialog& dialog) {
            auto* kinds = dynamic_cast<database::AnyDatafile*>(&dialog);
            ASSERT_NE(kinds, nullptr);
            if (text == 0)
                return kinds->Command2_Click();
            const auto& texts = database::AnyDatafile::KindTexts();
            // The row is the position of the text number in KindTexts: the third entry gives row
            // 2. The number must be in that list, otherwise the row lies past the end.
            kinds->List1->setCurrentRow(int(std::find(texts.begin(), texts.end(), text) - texts.begin()));
            // Looked at after the kind is selected. Where the box is disabled, `referenceMatching`
            // has no effect.
            if (kinds->Check1->isEnabled())
                kinds->Check1->setChecked(referenceMatching);
            kinds->Command1_Click();
        };
    }
    void WriteRights(int n, const QString& rights)
    {
        // The name is padded to 50 characters and the rights follow in steps of five, such as "RO
        // ". Latin-1 keeps one byte per character, so the rights start at byte 50.
        testsupport::WriteFile(Dir(n) + "TRRIGHTS.RGT", (QString("PAUL").leftJustified(50) + rights).toLatin1());
    }
};

// Names come in the order of TableDefs, and callers compare them in that order.
QStringList Tables(const QString& path)
{
    dao::Database database = dao::DBEngine::OpenDatabase(path);
    QStringList names;
    for (int i = 0; i < database.TableDefs().Count(); ++i)
        names << database.TableDefs()[i].Name();
    return names;
}

} // namespace

TEST_F(ChooserFiles, NewCreatesTheChosenKindAndSelectsIt)
{
    auto chooser = Open("ANY");
    AnswerKind(1893);
    chooser->ButtonNew_Click();
    const QString article = Dir(3) + Text(5077);
    EXPECT_EQ(Tables(article), QStringList({"Articles", "MatchReference"}));
    EXPECT_EQ(chooser->SelectedRow()->text(GetDataF::ColFile), Text(5077));
    EXPECT_TRUE(startup::G().DialogParam6.isEmpty());

    // A second New of the same kind asks before replacing the first base.
    testsupport::Ui().expectBox(Text(4175), ui::vbNo);
    // Still answers with kind 1893. After No, the two tables show only that a base of this shape
    // is there, as before.
    chooser->ButtonNew_Click();
    EXPECT_EQ(Tables(article), QStringList({"Articles", "MatchReference"}));
    // This kind uses the same file name, this time without reference matching. The missing
    // MatchReference table afterwards proves that Yes replaced the file.
    AnswerKind(1892, false);
    testsupport::Ui().expectBox(Text(4175), ui::vbYes);
    chooser->ButtonNew_Click();
    EXPECT_EQ(Tables(article), QStringList({"Articles"}));

    AnswerKind(1951);
    chooser->ButtonNew_Click();
    EXPECT_EQ(Tables(Dir(3) + Text(5075)).size(), 3);
    AnswerKind(0);
    chooser->ButtonNew_Click();
    // One row for each of the two file names made so far; the replacement and the cancelled dialog
    // added none.
    EXPECT_EQ(Rows(*chooser).size(), 2);
}

// A new base of the default name opens its name for editing at once: the name typed
// renames the file, with no question for the default name.
TEST_F(ChooserFiles, NewBaseAsksItsNameAtOnce)
{
    auto chooser = Open("ANY");
    AnswerKind(1893);
    // A real click, so the button's own connection is tested and not just the handler.
    chooser->ButtonNew->click();
    auto* editor = chooser->ListView1->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "no name editor on the new row";
    EXPECT_EQ(editor->text(), chooser->SelectedRow()->text(GetDataF::ColName));
    // Typing must replace the proposed name, not add to it.
    editor->selectAll();
    QTest::keyClicks(editor, "Chantier Dupont");
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegate commits on Return through a queued call, so the rename happens only once
    // events are processed.
    QCoreApplication::processEvents();
    // The extension is added by the rename; only the bare name was typed.
    EXPECT_TRUE(QFile::exists(Dir(3) + "Chantier Dupont.TRB"));
    EXPECT_FALSE(QFile::exists(Dir(3) + Text(5077)));
    EXPECT_EQ(chooser->SelectedRow()->text(GetDataF::ColFile), "Chantier Dupont.TRB");
}

TEST_F(ChooserFiles, NewIsRefusedWithoutTheRightOrOutsideDirectory9)
{
    // Only the third right is RO, which is enough to refuse this kind.
    WriteRights(3, "RW   RW   RO   RW   RW   ");
    auto chooser = Open("ANY");
    AnswerKind(1951);
    testsupport::Ui().expectBox(Text(6885));
    chooser->ButtonNew_Click();
    EXPECT_FALSE(QFile::exists(Dir(3) + Text(5075)));

    startup::G().CurrentDatabaseDirectory = 4;
    auto fourth = Open("ANY");
    // All five rights are RO here, yet the box expected is the one about the directory: this kind
    // is refused outside directory 9.
    WriteRights(4, "RO   RO   RO   RO   RO   ");
    AnswerKind(7251);
    testsupport::Ui().expectBox(Text(7254));
    fourth->ButtonNew_Click();
}

TEST_F(ChooserFiles, NewWebBaseIsNamedAndGetsItsNameInItsHeader)
{
    startup::G().CurrentDatabaseDirectory = 9;
    auto chooser = Open("ANY");
    AnswerKind(7253);
    // The naming dialog answers through globals: DialogReply carries the file name and
    // DialogParam1 the title shown in the list.
    database::G().NameAWebBase = [] {
        startup::G().DialogReply = "Acme [0305].TRB";
        startup::G().DialogParam1 = Text(4597) + " 2005";
    };
    chooser->ButtonNew_Click();
    const QString path = Dir(9) + "Acme [0305].TRB";
    dao::Database base = dao::DBEngine::OpenDatabase(path);
    dao::Recordset header = base.OpenRecordset("Header", dao::dbOpenTable);
    // The header holds the name in capitals, while the file on disk keeps the case given.
    EXPECT_EQ(header("DatabaseName").Value().toString(), "ACME [0305].TRB");
    EXPECT_EQ(base.TableDefs()["Articles"].Fields().Count(), 100);
    header.Close();
    base.Close();
    EXPECT_EQ(chooser->SelectedRow()->text(GetDataF::ColFile), "Acme [0305].TRB");

    // A cancelled naming dialog creates nothing.
    database::G().NameAWebBase = [] { startup::G().DialogReply.clear(); };
    AnswerKind(7251);
    chooser->ButtonNew_Click();
    EXPECT_EQ(Rows(*chooser).size(), 1);
}

TEST_F(ChooserFiles, DeleteOneFileOrNothing)
{
    Touch(3, {"Old.TRB"});
    // Gives the list a row for ACME.INI without a file being written for it. It must be set before
    // the chooser opens.
    database::G().SupplierConfigs[0] = {"Acme", "ACME.INI", "ACME", ""};
    auto chooser = Open("ANY");
    choosertest::Select(*chooser, "ACME.INI");
    // No to the first box means a single file rather than the clean-up. The second box then
    // refuses to delete a supplier configuration.
    testsupport::Ui().expectBox(Text(6070), ui::vbNo).expectBox(Text(4121));
    chooser->ButtonDelete_Click();

    choosertest::Select(*chooser, "Old.TRB");
    testsupport::Ui().expectBox(Text(6070), ui::vbNo).expectBox(Text(2644), ui::vbNo);
    chooser->ButtonDelete_Click();
    EXPECT_TRUE(QFile::exists(Dir(3) + "Old.TRB"));
    // Here the whole question is checked, with the full path; the expectation before gave only its
    // beginning.
    testsupport::Ui().expectBox(Text(6070), ui::vbNo).expectBox(Text(2644) + " " + Dir(3) + "Old.TRB ?", ui::vbYes);
    chooser->ButtonDelete_Click();
    EXPECT_FALSE(QFile::exists(Dir(3) + "Old.TRB"));
    EXPECT_EQ(Rows(*chooser).size(), 1);

    // Written while the chooser is open, so the refusal shows that the rights are looked up at the
    // click and not just on opening.
    WriteRights(3, "RW   RW   RW   RO   RW   ");
    testsupport::Ui().expectBox(Text(6888));
    chooser->ButtonDelete_Click();
}

TEST_F(ChooserFiles, CleanUpSelectsTheOlderCopiesAndDeletesThem)
{
    startup::G().CurrentDatabaseDirectory = 9;
    // The digits in brackets are month and year, and the latest copy of each name is kept. Wood
    // [0201], of 2001, is newer than Wood [0299], of 1999, though 0299 is the larger number. Plain
    // has no date and is never a candidate.
    Touch(9, {"Steel [0104].TRB", "Steel [0105].TRB", "Steel [0103].TRB", "Wood [0299].TRB", "Wood [0201].TRB",
              "Plain.TRB"});
    // Side files of the settings folder: those of the deleted copies go with them.
    const QString settings = startup::G().UserSettingsFolder;
    const QStringList sideFiles = {"Steel [0103] - 09.sts", "09 - Steel [0104].tim", "Wood [0299] - 09.stg",
                                   "Plain - 09.sts",        "09 - Steel [0105].tim", "Wood [0201] - 09.stg"};
    for (const QString& name : sideFiles)
        testsupport::WriteFile(settings + name, "x");
    auto chooser = Open("ANY");
    // This first click only selects the older copies and enters the clean-up mode; nothing is
    // deleted yet.
    testsupport::Ui().expectBox(Text(6070), ui::vbYes).expectBox(Text(2674), ui::vbYes).expectBox(Text(4330));
    chooser->ButtonDelete_Click();
    // An ASSERT, because the second click below means something else outside this mode.
    ASSERT_TRUE(chooser->CleanUpMode());
    EXPECT_FALSE(chooser->ButtonOpen->isEnabled());
    QStringList selected;
    for (QTreeWidgetItem* row : chooser->ListView1->selectedItems())
        selected << row->text(GetDataF::ColFile);
    selected.sort();
    EXPECT_EQ(selected, QStringList({"Steel [0103].TRB", "Steel [0104].TRB", "Wood [0299].TRB"}));

    // In clean-up mode the same button deletes the selected rows, here without a further question.
    chooser->ButtonDelete_Click();
    EXPECT_FALSE(chooser->CleanUpMode());
    EXPECT_TRUE(chooser->ButtonOpen->isEnabled());
    QStringList left;
    for (const QString& row : Rows(*chooser))
        left << row.section('|', 2, 2);
    EXPECT_EQ(left, QStringList({"Plain.TRB", "Steel [0105].TRB", "Wood [0201].TRB"}));
    // Six side files less those of the three deleted copies leave three, whether the base name
    // stands before or after the directory number.
    EXPECT_EQ(QDir(settings).entryList({"*.sts", "*.stg", "*.tim"}, QDir::Files, QDir::Name),
              QStringList({"09 - Steel [0105].tim", "Plain - 09.sts", "Wood [0201] - 09.stg"}));

    // Nothing to clean: said, and the list goes back to its normal mode.
    testsupport::Ui().expectBox(Text(6070), ui::vbYes).expectBox(Text(2674), ui::vbYes).expectBox(Text(1165));
    chooser->ButtonDelete_Click();
    EXPECT_FALSE(chooser->CleanUpMode());
    EXPECT_EQ(chooser->ListView1->selectionMode(), QAbstractItemView::SingleSelection);
}

// Side files name their base and directory; those whose base is gone go.
TEST_F(ChooserFiles, SideFilesOfBasesThatAreGoneAreRemoved)
{
    // The case differs from that of the side files below on purpose: "Cables - 03.sts" must find
    // CABLES.TRB.
    Touch(3, {"CABLES.TRB", "groupes.grp", "Virtuel.VDB"});
    // Directory 5 is an offline share: its bases' settings stay.
    QDir(Dir(5)).removeRecursively();
    const QString settings = startup::G().UserSettingsFolder;
    struct Case {
        QString name;
        bool kept;
    };
    // The directory number ends the name of .sts and .stg files and begins that of .tim files.
    // "Cables - 04.sts" goes because the base is in directory 3, not 4, and "xx" or 12 lead to no
    // base either. A name without the separator, such as "zz.sts", is left alone, as is an
    // extension outside the three kinds.
    const Case cases[] = {
        {"Cables - 03.sts", true},  {"Groupes - 03.STG", true}, {"03 - Virtuel.tim", true}, {"03 - Cables.tim", true},
        {"Cables - 04.sts", false}, {"Gone - 03.stg", false},   {"03 - Gone.tim", false},   {"Cables - xx.sts", false},
        {"Cables - 12.sts", false}, {"Cables - 03.txt", true},  {"zz.sts", true},           {"Cables - 05.sts", true},
        {"05 - Cables.tim", true},
    };
    // The files are all written before the first removal, so each pass also shows that it spares
    // the other kinds.
    for (const Case& c : cases)
        testsupport::WriteFile(settings + c.name, "x");
    for (const char* kind : {"stg", "sts", "tim"})
        database::RemoveOrphanBaseFiles(QLatin1String(kind));
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(settings + c.name), c.kept) << c.name.toStdString();
}

TEST_F(ChooserFiles, RenameARowsFile)
{
    Touch(3, {"steel.TRB", "Wood.TRB", Text(5077)});
    auto chooser = Open("TRB");
    // Plays both halves of a label edit in the view's order. The result is the cancel flag of the
    // second half: 1 when the typed label is turned down, 0 when the rename was done.
    const auto rename = [&](const QString& file, const QString& typed) {
        choosertest::Select(*chooser, file);
        int cancel = 0;
        chooser->ListView1_BeforeLabelEdit(cancel);
        EXPECT_EQ(cancel, 0);
        QString text = typed;
        chooser->ListView1_AfterLabelEdit(cancel, text);
        return cancel;
    };
    // The typed text is trimmed and compared without regard to case, so " STEEL " counts as no
    // change.
    EXPECT_EQ(rename("steel.TRB", " STEEL "), 1); // same name, other case: no question

    // Wood.TRB exists already, so the rename is refused before any confirmation.
    testsupport::Ui().expectBox(Text(3755) + " Wood " + Text(2711));
    EXPECT_EQ(rename("steel.TRB", "Wood"), 1);

    testsupport::Ui().expectBox(Text(2637) + " steel.TRB " + Text(2347) + " Iron.TRB", ui::vbNo);
    EXPECT_EQ(rename("steel.TRB", "Iron"), 1);
    EXPECT_TRUE(QFile::exists(Dir(3) + "steel.TRB"));

    testsupport::Ui().expectBox(Text(2637), ui::vbYes);
    EXPECT_EQ(rename("steel.TRB", "Iron"), 0);
    EXPECT_TRUE(QFile::exists(Dir(3) + "Iron.TRB"));
    EXPECT_FALSE(QFile::exists(Dir(3) + "steel.TRB"));
    // The list must follow the rename, as later commands find the file through its row.
    EXPECT_NE(choosertest::RowOfFile(*chooser, "Iron.TRB"), nullptr);

    EXPECT_EQ(rename(Text(5077), "Fresh"), 0); // the new base's default name: no question
    EXPECT_TRUE(QFile::exists(Dir(3) + "Fresh.TRB"));

    testsupport::Ui().expectBox(Text(3475));
    // A name with a path separator would move the file out of its directory; it is refused and the
    // file stays.
    EXPECT_EQ(rename("Wood.TRB", "../Wood"), 1);
    EXPECT_TRUE(QFile::exists(Dir(3) + "Wood.TRB"));
}

TEST_F(ChooserFiles, DatedCopyRenameNeedsAWebBaseOfDirectory9)
{
    startup::G().CurrentDatabaseDirectory = 10;
    Touch(10, {"Steel [0105].TRB"});
    auto tenth = Open("TRB");
    choosertest::Select(*tenth, "Steel [0105].TRB");
    int cancel = 0;
    testsupport::Ui().expectBox(Text(5366));
    // The refusal comes before any editor opens, so no second half of the edit follows.
    tenth->ListView1_BeforeLabelEdit(cancel);
    EXPECT_EQ(cancel, 1);

    startup::G().CurrentDatabaseDirectory = 9;
    database::ArticleDatabaseSwitches web;
    web.forcedPrice = web.discountHeader = true;
    // False means success for this function, hence ASSERT_FALSE.
    ASSERT_FALSE(database::CreateArticleDatabase(Dir(9), "Acme [0105].TRB", web));
    database::G().NameAWebBase = [] {
        // The dialog receives the present name in DialogReply, with the extension in lower case,
        // and overwrites it with the new one.
        EXPECT_EQ(startup::G().DialogReply, "Acme [0105].trb");
        startup::G().DialogReply = "Acme [0606].TRB";
        startup::G().DialogParam1 = Text(3659) + " 2006";
    };
    auto ninth = Open("TRB");
    choosertest::Select(*ninth, "Acme [0105].TRB");
    testsupport::Ui().expectBox(Text(2637), ui::vbYes);
    ninth->ListView1_BeforeLabelEdit(cancel);
    // Cancelled although the rename succeeds: the naming dialog has done the work, so the label
    // must not open for editing as well.
    EXPECT_EQ(cancel, 1);
    EXPECT_TRUE(QFile::exists(Dir(9) + "Acme [0606].TRB"));
    EXPECT_EQ(Rows(*ninth), QStringList{"Acme|" + Text(3659) + " 2006|Acme [0606].TRB|2"});
    dao::Database base = dao::DBEngine::OpenDatabase(Dir(9) + "Acme [0606].TRB");
    dao::Recordset header = base.OpenRecordset("Header", dao::dbOpenTable);
    // The rename also rewrites the name inside the base, again in capitals.
    EXPECT_EQ(header("DatabaseName").Value().toString(), "ACME [0606].TRB");
}

TEST_F(ChooserFiles, InformationShowsTheBaseHeader)
{
    database::ArticleDatabaseSwitches web;
    web.forcedPrice = web.discountHeader = true;
    ASSERT_FALSE(database::CreateArticleDatabase(Dir(3), "Acme.TRB", web));
    {
        dao::Database base = dao::DBEngine::OpenDatabase(Dir(3) + "Acme.TRB");
        // The blanks around T1 test the trimming, as the sheet shows "T1". Name and code are
        // joined there as "ACME - [123]".
        base.Execute("UPDATE Header SET SupplierName = 'ACME', SupplierCode = '123', NumTarif = ' T1 '");
    }
    database::Informations window("Acme.TRB");
    // Called directly, so the test need not wait for the timer to fill the sheet.
    window.Timer1_Timer();
    const sheet::Sheet& sheet = window.F1Book1->sheet();
    EXPECT_EQ(sheet.text(1, 1), Text(4977));
    EXPECT_EQ(sheet.text(2, 2), Text(7289));
    EXPECT_EQ(sheet.text(3, 2), "Private database");
    EXPECT_EQ(sheet.text(5, 2), "T1");
    EXPECT_EQ(sheet.text(12, 2), "ACME - [123]");
    EXPECT_GT(sheet.number(9, 2), 40000);

    // The same window for a group base, whose explanations stand in other rows of the sheet.
    ASSERT_FALSE(database::CreateGroupDatabase(Dir(3), "Tools.GRP", true, false));
    database::Informations groups("Tools.GRP");
    groups.Timer1_Timer();
    const sheet::Sheet& explained = groups.F1Book1->sheet();
    EXPECT_EQ(explained.text(6, 2), Text(1403));
    EXPECT_EQ(explained.text(7, 2), Text(1669));
    EXPECT_EQ(explained.text(8, 2), Text(6149));
    EXPECT_EQ(explained.text(10, 2), Text(3201));
}

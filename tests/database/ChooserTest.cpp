// The data-file chooser: what each kind lists in ordinary and dated-copy
// directories, preselection, the choice handed back, sorting by last use,
// the kind cycle and the moves between directories.
#include "ChooserTestSupport.h"
#include "TestSupport.h"

#include "database/Globals.h"
#include "startup/Globals.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using choosertest::Rows;
using database::GetDataF;
using startup::Text;

namespace {

// Adds nothing to the base fixture; it gives the tests here the suite name Chooser.
class Chooser : public choosertest::DirectoriesTest {};

// The bracketed digits are read as month and two-digit year: [0105] is January 2005, [0150]
// January 2050 and [0195] January 1995. [1322] would be month 13, so that name stays an undated
// one, brackets included. notes.txt is there to be left out by the kinds tried.
const QStringList Files = {"Steel [0105].TRB", "Steel [1322].TRB", "Steel [0150].TRB", "Steel [0195].TRB",
                           "plain base.TRB",   "Tools.GRP",        "Mix.VDB",          "notes.txt"};

// The date column as the chooser writes it for a January copy: the month word, a blank and four
// digits of the year.
QString January(int year)
{
    return Text(3649) + " " + QString::number(year);
}

} // namespace

TEST_F(Chooser, DatedCopiesAreListedOnlyInDirectories9And10)
{
    // The same files go into all three directories, so a difference between two cases comes from
    // the directory or the kind alone.
    for (const int n : {3, 9, 10})
        Touch(n, Files);
    // Same layout as a line of Rows: text, date, file, icon. An undated row has nothing between
    // its first two bars.
    const QString dated = "%1|%2|%3|%4";
    struct Case {
        int directory;
        QString kind;
        QStringList rows;
    };
    const QString undated1322 = "Steel [1322]||Steel [1322].TRB|1";
    // Rows are expected in the order of the file names, not of the dates: [0105], [0150], [0195]
    // gives 2005, 2050, 1995. Dated copies carry icon 2 in directory 9 and icon 3 in directory 10;
    // in directory 3 they appear under none of the kinds tried.
    const std::vector<Case> cases = {
        {3, "TRB", {"Plain Base||plain base.TRB|1", undated1322}},
        {3, "ANY", {"Mix||Mix.VDB|4", "Plain Base||plain base.TRB|1", undated1322, "Tools||Tools.GRP|5"}},
        {3, "IDB", {undated1322}}, // a bracketed name that fails the date check
        {9,
         "TRB",
         {"Plain Base||plain base.TRB|1", dated.arg("Steel", January(2005), "Steel [0105].TRB", "2"),
          dated.arg("Steel", January(2050), "Steel [0150].TRB", "2"),
          dated.arg("Steel", January(1995), "Steel [0195].TRB", "2"), undated1322}},
        {10, "IDB",
         {dated.arg("Steel", January(2005), "Steel [0105].TRB", "3"),
          dated.arg("Steel", January(2050), "Steel [0150].TRB", "3"),
          dated.arg("Steel", January(1995), "Steel [0195].TRB", "3"), undated1322.chopped(1) + "1"}},
        {9, "GRP", {"Tools||Tools.GRP|5"}},
        {9,
         "XDB",
         {"Mix||Mix.VDB|4", "Plain Base||plain base.TRB|1", dated.arg("Steel", January(2005), "Steel [0105].TRB", "2"),
          dated.arg("Steel", January(2050), "Steel [0150].TRB", "2"),
          dated.arg("Steel", January(1995), "Steel [0195].TRB", "2"), undated1322}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.directory).arg(c.kind).toStdString());
        // Has to be set before Open, as the chooser lists the directory that is current when it is
        // opened.
        startup::G().CurrentDatabaseDirectory = c.directory;
        // Only dated copies or only undated bases: chosen inside an "ANY" chooser.
        const bool inside = c.kind == "IDB" || c.kind == "HDB";
        // IDB cannot be asked for directly: a chooser opened with it falls back to ANY, as
        // KindsOnlyAnyLetsTheUserChange checks.
        auto chooser = Open(inside ? "ANY" : c.kind);
        if (inside) {
            // The handler is called by hand after the text is set. If the list held no such text,
            // the check of Kind below would tell.
            chooser->KindList->setCurrentText(Text(c.kind == "IDB" ? 1244 : 1245));
            chooser->KindList_Click();
            EXPECT_EQ(chooser->Kind(), c.kind);
        }
        // Joined into one text so that a failure prints both lists whole; the order of the rows
        // counts too.
        EXPECT_EQ(Rows(*chooser).join("\n"), c.rows.join("\n"));
    }
}

TEST_F(Chooser, KindsOnlyAnyLetsTheUserChange)
{
    struct Case {
        QString asked, kept;
        int caption, button;
    };
    // TRB and GRP are kept as asked. IDB and the unknown xyz both end as ANY, and with ANY alone
    // the button is enabled.
    for (const Case& c : std::vector<Case>{{"TRB", "TRB", 1241, 1246},
                                           {"GRP", "GRP", 1254, 1255},
                                           {"IDB", "ANY", 1248, 6369},
                                           {"xyz", "ANY", 1248, 6369}}) {
        auto chooser = Open(c.asked);
        EXPECT_EQ(chooser->Kind(), c.kept);
        EXPECT_EQ(chooser->windowTitle(), Text(c.caption));
        EXPECT_EQ(chooser->KindButton->text(), Text(c.button));
        EXPECT_EQ(chooser->KindButton->isEnabled(), c.kept == "ANY");
    }
}

TEST_F(Chooser, PreselectionMovesToItsDirectory)
{
    // The copies are January 2004, 2005 and 2006, and Other.TRB sorts before them, so a Steel row
    // is not chosen merely for being first.
    Touch(9, {"Steel [0104].TRB", "Steel [0105].TRB", "Steel [0106].TRB", "Other.TRB"});
    Touch(5, {"Other.TRB"});
    // A preselection is the two-digit directory number, " - " and the file name. The case of the
    // name does not matter, and the current directory moves from 3 to 9.
    auto exact = Open("ANY", "09 - STEEL [0105].TRB");
    EXPECT_EQ(startup::G().CurrentDatabaseDirectory, 9);
    EXPECT_EQ(exact->SelectedRow()->text(2), "Steel [0105].TRB");

    // There is no copy [0199], so the name without its date is looked for and the last of its
    // three copies is taken.
    auto byBase = Open("TRB", "09 - STEEL [0199].TRB");
    EXPECT_EQ(byBase->SelectedRow()->text(2), "Steel [0106].TRB");

    // Only directories 1 to 10 exist. Number 11 is ignored: the directory stays at 9, where the
    // choosers before left it, and the first row is selected.
    auto none = Open("TRB", "11 - Other.TRB");
    EXPECT_EQ(startup::G().CurrentDatabaseDirectory, 9);
    EXPECT_EQ(none->SelectedRow(), none->ListView1->topLevelItem(0));

    // No file ACME.INI is made on disk, so its row can come only from this entry. It is found
    // although the preselection says ACME.CFG, and Other.TRB, named in the entry, gets an icon of
    // its own.
    database::G().SupplierConfigs[4] = {"Acme prices", "ACME.INI", "ACME", "Other"};
    auto config = Open("ANY", "05 - ACME.CFG");
    EXPECT_EQ(startup::G().CurrentDatabaseDirectory, 5);
    EXPECT_EQ(config->SelectedRow()->text(2), "ACME.INI");
    EXPECT_EQ(GetDataF::RowIcon(config->SelectedRow()), GetDataF::IconConfiguration);
    EXPECT_EQ(GetDataF::RowIcon(choosertest::RowOfFile(*config, "Other.TRB")), GetDataF::IconUpdatedArticles);
}

TEST_F(Chooser, OpenHandsBackTheFileAndRecordsItsUse)
{
    // With the extension the names have 34 and 35 characters, either side of the limit: the first
    // opens without a question, the second brings up box 3118.
    const QString name34 = QString(30, 'a') + ".TRB";
    const QString name35 = QString(31, 'b') + ".TRB";
    Touch(3, {name34, name35});
    startup::G().DatabaseDirectories[3].chop(1); // stored without its separator
    auto chooser = Open("TRB");
    choosertest::Select(*chooser, name34);
    chooser->ButtonOpen_Click();
    EXPECT_EQ(startup::G().DialogReply, name34);
    // The separator cut off above is back in the directory handed to the caller.
    EXPECT_EQ(startup::G().DialogParam1, Dir(3));
    EXPECT_EQ(startup::G().DialogParam2, "03");
    EXPECT_EQ(chooser->result(), QDialog::Accepted);
    // The record is named after the directory number and the file name without its extension.
    const QByteArray use = testsupport::ReadFile(startup::G().UserSettingsFolder + "03 - " + QString(30, 'a') + ".tim");
    EXPECT_TRUE(use.startsWith("Last open date/time " + QDate::currentDate().toString("dd.MM.yyyy").toLatin1()));

    auto refused = Open("TRB");
    choosertest::Select(*refused, name35);
    // The answer has to be announced before the click that shows the box.
    testsupport::Ui().expectBox(Text(3118), ui::vbNo);
    refused->ButtonOpen_Click();
    // The chooser before left name34 in this global, so an empty reply shows that refusing clears
    // it.
    EXPECT_TRUE(startup::G().DialogReply.isEmpty());
    EXPECT_TRUE(startup::G().DialogParam1.isEmpty());
    EXPECT_EQ(refused->result(), QDialog::Rejected);
}

TEST_F(Chooser, AnyListByLastUseShowsTheNewestFirst)
{
    Touch(3, {"Alpha.TRB", "Beta.GRP", "Gamma.VDB"});
    const QDateTime now = QDateTime::currentDateTime();
    // Makes the record of a use some days ago. Its content holds no date, so the order can come
    // only from the file's modification time, which Qt sets only on an open file.
    const auto used = [&](const QString& name, int daysAgo) {
        const QString path = startup::G().UserSettingsFolder + "03 - " + name + ".tim";
        testsupport::WriteFile(path, "x");
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        file.setFileTime(now.addDays(-daysAgo), QFileDevice::FileModificationTime);
    };
    used("Alpha", 40); // older, in another month: a text sort of the dates would get this wrong
    used("Gamma", 2);
    auto chooser = Open("ANY");
    // Eight clicks lead from ANY through the other kinds to the list by last use; the ninth, on
    // the reopened chooser below, is back at ANY and removes the marker.
    for (int click = 0; click < 8; ++click)
        chooser->KindButton_Click();
    EXPECT_TRUE(chooser->ByLastUse());
    EXPECT_EQ(chooser->KindButton->text(), Text(7244));
    const QString marker = startup::G().UserSettingsFolder + "03 - datetimesorting.tmp";
    EXPECT_TRUE(QFile::exists(marker));
    QStringList order;
    for (const QString& row : Rows(*chooser))
        order << row.section('|', 0, 0);
    // Beta has no record of use and comes last.
    EXPECT_EQ(order, QStringList({"Gamma", "Alpha", "Beta"}));

    auto reopened = Open("ANY"); // the marker keeps the order
    EXPECT_TRUE(reopened->ByLastUse());
    reopened->KindButton_Click();
    EXPECT_FALSE(reopened->ByLastUse());
    EXPECT_EQ(reopened->Kind(), "ANY");
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(Chooser, ArrowsSkipUnusableDirectories)
{
    // Leaves directory 3 as the only one, so a move has to come round to where it began, with the
    // list and the arrows still usable.
    for (const int n : {4, 5, 6, 7, 8, 9, 10, 1, 2})
        QDir(Dir(n)).removeRecursively();
    Touch(3, {"Here.TRB"});
    auto chooser = Open("TRB");
    chooser->ArrowNext_Click();
    EXPECT_EQ(startup::G().CurrentDatabaseDirectory, 3);
    EXPECT_EQ(Rows(*chooser), QStringList{"Here||Here.TRB|1"});
    EXPECT_TRUE(chooser->ArrowNext->isEnabled());

    // With directory 1 back, the moves go from 3 to 1 and back again, passing over the removed
    // ones.
    QDir().mkpath(Dir(1));
    chooser->ArrowNext_Click();
    EXPECT_EQ(startup::G().CurrentDatabaseDirectory, 1);
    chooser->ArrowPrevious_Click();
    EXPECT_EQ(startup::G().CurrentDatabaseDirectory, 3);

    QDir(Dir(1)).removeRecursively();
    QDir(Dir(3)).removeRecursively();
    // With no directory left, not even the current one, the move is given up: a box is shown, the
    // number stays 3 and the arrow is disabled.
    testsupport::Ui().expectBox(Text(1148));
    chooser->ArrowPrevious_Click();
    EXPECT_EQ(startup::G().CurrentDatabaseDirectory, 3);
    EXPECT_FALSE(chooser->ArrowNext->isEnabled());
}

TEST_F(Chooser, CancelAndLockedChooser)
{
    Touch(3, {"One.TRB"});
    // LOCK disables the buttons for new files and for rights but leaves opening possible.
    auto chooser = Open("TRB", {}, "LOCK");
    EXPECT_FALSE(chooser->ButtonNew->isEnabled());
    EXPECT_FALSE(chooser->ButtonRights->isEnabled());
    EXPECT_TRUE(chooser->ButtonOpen->isEnabled());
    // Cancelling must remove this file as well as leave the reply empty.
    testsupport::WriteFile(startup::G().TempFolder + "TRCLNET.TMP", "lock");
    chooser->ButtonCancel_Click();
    EXPECT_TRUE(startup::G().DialogReply.isEmpty());
    EXPECT_FALSE(QFile::exists(startup::G().TempFolder + "TRCLNET.TMP"));

    // With no user name the rights button answers with a box.
    startup::G().CurrentUserName.clear();
    auto other = Open("TRB");
    testsupport::Ui().expectBox(Text(6857));
    other->ButtonRights_Click();
}

/*
 * Turns the branches of an estimate into groups, first through GroupBuilder alone, then through
 * the GrpAutoBuild dialog that drives it. The fixture makes an estimate with a small outline, a
 * group base in folder 2 and a row article base in folder 3. A test adds minute lines, takes a
 * builder, sets its options before the first build freezes them, and reads the written bases back
 * with rowsOf. In the dialog tests the RunModal hook answers modal windows, and message boxes are
 * announced before the action that shows them.
 */
#include "GroupFixture.h"

#include "attachments/LineAttachments.h"
#include "database/CreateDataFile.h"
#include "database/EstimateDatabase.h"
#include "database/FieldFiles.h"
#include "database/Globals.h"
#include "platform/zip/Members.h"
#include "transfer/GroupBuilding.h"
#include "transfer/GrpAutoBuild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace grouptest;
using startup::Text;

// One row of the outline. The key has two digits per level: "0102010000000000" is the first child
// of the second chapter under the root "01". Rows with minute set are the branches that can be
// built; the defaults describe a plain task of quantity 1 without a forced price.
struct TaskRow {
    const char* key;
    int position;
    const char* label;
    bool minute;
    double quantity = 1;
    bool byTotal = false;
    double forcedPrice = 0;
};

// One line of a minute. The source holds a directory number and a file name, so "01 -
// Articles.TRB" ends up in a group row as path 1 and database Articles.TRB. A cost of 0 or a free2
// such as 7 matters to the options that choose lines.
struct MinuteRow {
    const char* task;
    int line;
    const char* description;
    const char* reference;
    double quantity;
    double cost;
    const char* source = "01 - Articles.TRB";
    double free2 = 0;
    double coeffOnPrice = 1;
    double price = 10;
};

// Two chapters of two branches each: 1 (1.1, 1.2) and 2 (2.1, 2.2).
const std::vector<TaskRow> TwoChapters = {
    {"0100000000000000", 0, "", false},
    {"0101000000000000", 1, "1", false},
    {"0101010000000000", 2, "1.1", true},
    {"0101020000000000", 3, "1.2", true, 4, true},
    {"0102000000000000", 4, "2", false},
    {"0102010000000000", 5, "2.1", true},
    {"0102020000000000", 6, "2.2", true, 1, false, -150},
};

class GroupBuilding : public GroupFixture {
protected:
    void SetUp() override
    {
        // The base fixture runs first, since folder() and the helpers that make bases come from
        // it.
        GroupFixture::SetUp();
        estimatePath = testsupport::Home() + QStringLiteral("Devis.DEV");
        database::CreateEstimateDatabase(estimatePath, true, true, true);
        estimate = dao::DBEngine::DefaultWorkspace().OpenDatabase(estimatePath);
        // Yes/no columns take -1 for true, as DAO stores it.
        for (const TaskRow& t : TwoChapters)
            estimate.Execute(QStringLiteral("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRIsAMinute, "
                                            "WPRQuantity, WPRByTotal, WPRForcedSellingPricePerUnit) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {QLatin1String(t.key), t.position, QLatin1String(t.label), t.minute ? -1 : 0, t.quantity,
                              t.byTotal ? -1 : 0, t.forcedPrice});
        // The target article base in folder 4 is not made here. A test that wants an older one
        // there makes it itself; otherwise the first build with branch articles has to create it.
        makeGroupBase(2, QStringLiteral("Construits.GRP"));
        makeArticleBase(3, QStringLiteral("Lignes.TRB"), {});
    }

    void TearDown() override { estimate.Close(); }

    void addLines(const std::vector<MinuteRow>& lines)
    {
        // Descriptions are read as UTF-8 because some hold accented letters; the other texts are
        // plain ASCII. CoeffOnTime is 1 for all lines.
        for (const MinuteRow& m : lines)
            estimate.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Reference, "
                                            "Quantity, TotalCost, DatabaseSource, FreeDouble2, CoeffOnPrice, "
                                            "PricePerUnit, CoeffOnTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                             {QLatin1String(m.task), m.line, QString::fromUtf8(m.description),
                              QLatin1String(m.reference), m.quantity, m.cost, QLatin1String(m.source), m.free2,
                              m.coeffOnPrice, m.price});
    }

    transfer::GroupBuilder builder()
    {
        // The root row is not among the tasks read, so index 0 is chapter "1", 1 and 2 are
        // branches 1.1 and 1.2, 3 is chapter "2", and 4 and 5 are 2.1 and 2.2. The tests pick
        // branches by these indexes.
        std::vector<transfer::BuildTask> tasks = transfer::ReadBuildTasks(estimate);
        // The text is set apart from the label so that a result shows which was used: family nodes
        // and proposed group names carry "Texte ...", references the bare label.
        for (transfer::BuildTask& t : tasks)
            t.text = QStringLiteral("Texte ") + t.label;
        transfer::GroupBuilder b(estimate, std::move(tasks), {QStringLiteral("eur"), {QStringLiteral("EUR")}, 46000});
        // Three bases with separate roles: groups go to the first, lines that cannot keep their
        // own base become articles in the second, and a branch as a whole becomes an article in
        // the third.
        b.targetGroupBase = folder(2) + QStringLiteral("Construits.GRP");
        b.rowArticleBase = {folder(3) + QStringLiteral("Lignes.TRB"), 3, QStringLiteral("Lignes.TRB")};
        b.targetArticleBase = {folder(4) + QStringLiteral("Cible.TRB"), 4, QStringLiteral("Cible.TRB")};
        return b;
    }

    // Opens the base anew, so what is compared has really been written. Values are compared as
    // text: a true flag reads "-1", a quantity "2.5", and a null looks the same as an empty
    // string.
    static std::vector<QStringList> rowsOf(const QString& path, const QString& sql, const QVariantList& args = {})
    {
        std::vector<QStringList> result;
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        dao::RowReader rows = base.ReadRows(sql, args);
        while (rows.Next()) {
            QStringList values;
            for (int c = 0; c < rows.ColumnCount(); ++c)
                values << rows.Value(c).toString();
            result.push_back(values);
        }
        base.Close();
        return result;
    }

    QString groupBase() const { return folder(2) + QStringLiteral("Construits.GRP"); }

    QString estimatePath;
    dao::Database estimate;
};

TEST_F(GroupBuilding, OutlineCodesNumberTasksByParentInScreenOrder)
{
    const std::vector<transfer::BuildTask> tasks = transfer::ReadBuildTasks(estimate);
    const std::map<QString, QString> codes = transfer::OutlineCodesOf(tasks);
    // A code gives two digits per level to the place among the children of one parent, without the
    // root: 2.1 is the first child of the second chapter, hence "0201". A key without a code makes
    // at() throw.
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"0101000000000000", "01"}, {"0101010000000000", "0101"}, {"0101020000000000", "0102"},
        {"0102000000000000", "02"}, {"0102010000000000", "0201"}, {"0102020000000000", "0202"}};
    for (const auto& [key, code] : expected)
        EXPECT_EQ(codes.at(QLatin1String(key)), QLatin1String(code)) << key;
    std::vector<QString> branches;
    // BranchesOf gives indexes into tasks, not copies, so the vector must be kept as it was when
    // they were taken.
    for (const std::size_t i : transfer::BranchesOf(tasks))
        branches.push_back(tasks[i].label);
    EXPECT_EQ(branches, (std::vector<QString>{"1.1", "1.2", "2.1", "2.2"}));
}

TEST_F(GroupBuilding, BuildAllGivesFourGroupsFamilyNodesAndAFreshTargetKeepingTheOldOne)
{
    addLines({{"0101010000000000", 1, "Bloc", "B20", 3, 30},
              {"0101020000000000", 1, "Enduit", "E1", 10, 50},
              {"0102010000000000", 1, "Peinture", "P1", 2, 8},
              {"0102020000000000", 1, "Porte", "D1", 1, 150}});
    // An older target stands ready, so the first build has something to set aside.
    makeArticleBase(4, QStringLiteral("Cible.TRB"), {{"Ancien", "OLD", 1}});
    transfer::GroupBuilder b = builder();
    b.options.branchArticles = true;
    for (const transfer::BuildTask& task : b.Tasks()) {
        if (!task.isMinute)
            continue;
        // The same name is proposed four times on purpose. In the group base it is made unique
        // with (1), (2) and (3), while the articles in the target base all stay "Wall", told apart
        // by their references.
        transfer::BranchProposal proposal{QStringLiteral("Wall"), task.label, QStringLiteral("U"), QString()};
        const transfer::BranchBuildResult result = b.Build(task, proposal);
        ASSERT_FALSE(result.failed) << task.label.toStdString();
        // Frozen from the first build on, so that one target base is not filled under differing
        // options.
        EXPECT_TRUE(b.OptionsFrozen());
    }

    // The order by index is the order of building, which shows that the numbering of names follows
    // the walk through the branches.
    EXPECT_EQ(
        rowsOf(groupBase(), QStringLiteral("SELECT GroupName, GroupReference, LockTheGroup FROM Groups "
                                           "ORDER BY MasterGroupIndex")),
        (std::vector<QStringList>{
            {"Wall", "1.1", "-1"}, {"Wall (1)", "1.2", "-1"}, {"Wall (2)", "2.1", "-1"}, {"Wall (3)", "2.2", "-1"}}));
    // One node per chapter although each holds two branches; -1 marks a node that belongs to no
    // group.
    EXPECT_EQ(rowsOf(groupBase(), QStringLiteral("SELECT GroupReference, GroupName, MasterGroupIndex FROM "
                                                 "TreeGroupsTable ORDER BY GroupReference")),
              (std::vector<QStringList>{{"1", "Texte 1", "-1"}, {"2", "Texte 2", "-1"}}));
    // By-total minute of quantity 4: 10 per task is 2.5 per unit; the line's own base is kept.
    EXPECT_EQ(rowsOf(groupBase(),
                     QStringLiteral("SELECT r.ArticleOrder, r.ArticleDescription, r.ArticleQuantity, r.ArticlePath, "
                                    "r.ArticleDatabase FROM ArticlesInGroup r JOIN Groups g ON "
                                    "g.MasterGroupIndex = r.AuxGroupIndex WHERE g.GroupReference = '1.2'")),
              (std::vector<QStringList>{{"1", "Enduit", "2.5", "1", "Articles.TRB"}}));

    // The .bak file still holds OLD after four builds, so the old base was set aside just once;
    // setting it aside again would have replaced it with half-built articles.
    const QString target = folder(4) + QStringLiteral("Cible.TRB");
    EXPECT_EQ(rowsOf(target + QStringLiteral(".bak"), QStringLiteral("SELECT Reference FROM Articles")),
              (std::vector<QStringList>{{"OLD"}}));
    // The forced price -150 of branch 2.2 is stored without its sign, and branches without a
    // forced price get 0.
    EXPECT_EQ(rowsOf(target, QStringLiteral("SELECT Description, Reference, Familly, SellingPriceForced FROM "
                                            "Articles ORDER BY Reference")),
              (std::vector<QStringList>{{"Wall", "1.1", "1", "0"},
                                        {"Wall", "1.2", "1", "0"},
                                        {"Wall", "2.1", "2", "0"},
                                        {"Wall", "2.2", "2", "150"}}));
    // Text order puts the digits before ADDEDFORHANDLING, so that extra row comes last.
    EXPECT_EQ(rowsOf(target, QStringLiteral("SELECT FamilyValue, FamilyText, MarkerField FROM TreeTable "
                                            "ORDER BY FamilyValue")),
              (std::vector<QStringList>{{"1", "Texte 1", "1"}, {"2", "Texte 2", "1"}, {"ADDEDFORHANDLING", "", "3"}}));
}

TEST_F(GroupBuilding, LinesAreChosenByCostVariantsAndGroupOrigin)
{
    addLines({{"0101010000000000", 1, "Bloc", "B20", 3, 30},
              {"0101010000000000", 2, "Note sans coût", "", 0, 0},
              {"0101010000000000", 3, "Variante", "V1", 1, 5, "01 - Articles.TRB", 7},
              {"0101010000000000", 4, "Sous-ensemble", "S1", 2, 0, "02 - Autres.GRP"},
              {"0101010000000000", 5, "Sous-ensemble", "S1", 1, 0, "02 - Autres.grp"},
              {"0101010000000000", 6, "sous-ensemble", "S1", 1, 0, "02 - Autres.GRP"}});
    struct Case {
        bool onlyCosted;
        bool leaveOutVariants;
        std::vector<QStringList> rows;
    };
    // The first case drops the note for its missing cost but keeps the lines from a group base,
    // whose cost is 0 as well. The second drops the variant and keeps the note. In both, lines of
    // group origin point to the row article base in folder 3, since a group row refers to an
    // article.
    const std::vector<Case> cases = {
        {true,
         false,
         {{"Bloc", "1", "Articles.TRB"},
          {"Variante", "1", "Articles.TRB"},
          {"Sous-ensemble", "3", "Lignes.TRB"},
          {"Sous-ensemble", "3", "Lignes.TRB"},
          {"sous-ensemble", "3", "Lignes.TRB"}}},
        {false,
         true,
         {{"Bloc", "1", "Articles.TRB"},
          {"Note sans coût", "1", "Articles.TRB"},
          {"Sous-ensemble", "3", "Lignes.TRB"},
          {"Sous-ensemble", "3", "Lignes.TRB"},
          {"sous-ensemble", "3", "Lignes.TRB"}}},
    };
    int build = 0;
    // Both rounds feed the same row article base: six lines of group origin in all come down to
    // two articles, so an article made in the first round is found again in the second.
    for (const Case& c : cases) {
        // A fresh builder per round, because the options can no longer change once one has built.
        transfer::GroupBuilder b = builder();
        b.options.familyNodes = false;
        b.options.onlyCostedLines = c.onlyCosted;
        b.options.leaveOutVariants = c.leaveOutVariants;
        // The rounds share one group base, where a reference already in use is refused.
        const QString reference = QStringLiteral("R%1").arg(++build);
        transfer::BranchProposal proposal{QStringLiteral("Mur"), reference, QStringLiteral("U"), QString()};
        ASSERT_FALSE(b.Build(b.Tasks()[1], proposal).failed);
        EXPECT_EQ(rowsOf(groupBase(),
                         QStringLiteral("SELECT r.ArticleDescription, r.ArticlePath, r.ArticleDatabase FROM "
                                        "ArticlesInGroup r JOIN Groups g ON g.MasterGroupIndex = r.AuxGroupIndex "
                                        "WHERE g.GroupReference = ? ORDER BY r.ArticleOrder"),
                         {reference}),
                  c.rows)
            << build;
    }
    // Two lines of the same texts make one article; a difference of case makes another.
    EXPECT_EQ(rowsOf(folder(3) + QStringLiteral("Lignes.TRB"),
                     QStringLiteral("SELECT Description FROM Articles ORDER BY Description COLLATE BINARY")),
              (std::vector<QStringList>{{"Sous-ensemble"}, {"sous-ensemble"}}));
}

TEST_F(GroupBuilding, RefusedBuildsLeaveNothingWritten)
{
    // The second line of 1.1 has a cost but no text, so it is chosen and then refused after a
    // valid first line. This is the case where a row could be left behind.
    addLines({{"0101010000000000", 1, "Bloc", "B20", 3, 30},
              {"0101010000000000", 2, "", "", 1, 12},
              {"0101020000000000", 1, "Enduit", "E1", 10, 50}});
    addGroup(2, QStringLiteral("Construits.GRP"), 7, QStringLiteral("Autre"), QStringLiteral("PRIS"), {});
    transfer::GroupBuilder b = builder();
    b.options.familyNodes = false;
    struct Case {
        const char* name;
        const char* reference;
        std::size_t task;
        int text;
        transfer::BranchBuildResult::Focus focus;
    };
    // In turn: no name, a reference of blanks, a reference taken by the group added above, and a
    // line without text. Focus names the field at fault, and is None when the name and reference
    // boxes are both filled.
    const std::vector<Case> cases = {
        {"", "X", 2, 1097, transfer::BranchBuildResult::Focus::Name},
        {"Mur", " ", 2, 1098, transfer::BranchBuildResult::Focus::Reference},
        {"Neuf", "PRIS", 2, 6514, transfer::BranchBuildResult::Focus::None},
        {"Mur", "M1", 1, 4194, transfer::BranchBuildResult::Focus::None},
    };
    // One builder serves all the cases, so a refusal must also leave it fit for the next build.
    for (const Case& c : cases) {
        testsupport::Ui().expectBox(Text(c.text));
        transfer::BranchProposal proposal{QLatin1String(c.name), QLatin1String(c.reference), {}, {}};
        const transfer::BranchBuildResult result = b.Build(b.Tasks()[c.task], proposal);
        EXPECT_TRUE(result.failed) << c.text;
        EXPECT_EQ(result.focus, c.focus) << c.text;
    }
    // The branch whose second line has no text left no row behind.
    EXPECT_EQ(rowsOf(groupBase(), QStringLiteral("SELECT COUNT(*) FROM ArticlesInGroup")),
              (std::vector<QStringList>{{"0"}}));
    // The one group left is "Autre", added before the builds.
    EXPECT_EQ(rowsOf(groupBase(), QStringLiteral("SELECT COUNT(*) FROM Groups")), (std::vector<QStringList>{{"1"}}));
}

TEST_F(GroupBuilding, ANegativeForcedPriceMakesTheBranchArticleAMinusOneFirstRow)
{
    addLines({{"0102020000000000", 1, "Porte", "D1", 1, 150}, {"0102020000000000", 2, "Serrure", "S2", 1, 20}});
    transfer::GroupBuilder b = builder();
    // The options act together. The proposed reference "2.2" gives way to the outline code "0202",
    // the name gets the label in front, "2.2 - Bloc-porte", and the families use the outline code
    // "02" in place of the label "2".
    b.options.branchArticles = true;
    b.options.branchArticleFirstRow = true;
    b.options.referenceFromOutline = true;
    b.options.nameWithLabel = true;
    b.options.familiesByOutline = true;
    transfer::BranchProposal proposal{QStringLiteral("Bloc-porte"), QStringLiteral("2.2"), QStringLiteral("U"), {}};
    const transfer::BranchBuildResult result = b.Build(b.Tasks()[5], proposal);
    ASSERT_FALSE(result.failed);

    EXPECT_EQ(rowsOf(groupBase(), QStringLiteral("SELECT GroupName, GroupReference FROM Groups")),
              (std::vector<QStringList>{{"2.2 - Bloc-porte", "0202"}}));
    // The branch article takes row 1 and moves the two lines to 2 and 3. Its quantity -1 carries
    // the sign that the article's price, stored as 150, has lost: -1 times 150 is the forced -150.
    EXPECT_EQ(rowsOf(groupBase(), QStringLiteral("SELECT ArticleOrder, ArticleDescription, ArticleQuantity, "
                                                 "ArticlePath, ArticleDatabase, ArticleFamilly FROM ArticlesInGroup "
                                                 "ORDER BY ArticleOrder")),
              (std::vector<QStringList>{{"1", "Bloc-porte", "-1", "4", "Cible.TRB", "02"},
                                        {"2", "Porte", "1", "1", "Articles.TRB", ""},
                                        {"3", "Serrure", "1", "1", "Articles.TRB", ""}}));
    EXPECT_EQ(rowsOf(folder(4) + QStringLiteral("Cible.TRB"),
                     QStringLiteral("SELECT UserDefinedField, Familly, SellingPriceForced, Currencies FROM Articles")),
              (std::vector<QStringList>{{"0202", "02", "150", "EUR"}}));
    EXPECT_EQ(rowsOf(groupBase(), QStringLiteral("SELECT GroupReference, GroupName FROM TreeGroupsTable "
                                                 "ORDER BY GroupReference")),
              (std::vector<QStringList>{{"01", "1 - Texte 1"}, {"02", "2 - Texte 2"}}));
}

TEST_F(GroupBuilding, TheDialogBuildsAllBranchesAskingOnceForATotalsMinute)
{
    addLines({{"0101010000000000", 1, "Bloc", "B20", 3, 30},
              {"0101020000000000", 1, "Enduit", "E1", 10, 50},
              {"0102010000000000", 1, "Peinture", "P1", 2, 8},
              {"0102020000000000", 1, "Porte", "D1", 1, 150}});
    transfer::GroupBuilder b = builder();
    // Emptied so that the bases used can only be those handed to the dialog.
    b.targetGroupBase.clear();
    b.rowArticleBase = {};
    transfer::GrpAutoBuild dialog(b);
    dialog.TakeBase(transfer::GrpAutoBuild::GroupBox, folder(2), QStringLiteral("Construits.GRP"), 2);
    dialog.TakeBase(transfer::GrpAutoBuild::RowArticleBox, folder(3), QStringLiteral("Lignes.TRB"), 3);
    // The walk starts at the first branch, index 1, because index 0 is a chapter without a minute.
    // The boxes are then filled with that branch's text as name and its label as reference.
    dialog.StartWalk();
    EXPECT_EQ(dialog.ProposedTask(), 1);
    EXPECT_EQ(dialog.GroupNameText->toPlainText(), QStringLiteral("Texte 1.1"));
    EXPECT_EQ(dialog.Text1->text(), QStringLiteral("1.1"));
    EXPECT_EQ(dialog.Text3->text(), QStringLiteral("0") + startup::G().DecimalSeparator + QStringLiteral("00"));
    dialog.show();
    dialog.grab().save(testsupport::Home() + QStringLiteral("GrpAutoBuild.png"));

    int questions = 0;
    // Called in place of running a window modally, which would wait for a user. The cast to a
    // reference throws if any window other than ConfirmGroup comes up.
    database::G().RunModal = [&questions](QDialog& shown) {
        auto& confirm = dynamic_cast<transfer::ConfirmGroup&>(shown);
        ++questions;
        confirm.Command1[2]->click(); // always update
    };
    dialog.Command3[transfer::GrpAutoBuild::BuildAll]->click();
    // The hook refers to a local counter, so it must be gone before the test returns.
    database::G().RunModal = nullptr;

    // Of the four branches, 1.2 alone has a quantity by total, so there is one question to ask.
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.SScheck9->isEnabled()); // the first build froze the options
    EXPECT_EQ(rowsOf(groupBase(), QStringLiteral("SELECT GroupName, GroupReference FROM Groups ORDER BY "
                                                 "MasterGroupIndex")),
              (std::vector<QStringList>{
                  {"Texte 1.1", "1.1"}, {"Texte 1.2", "1.2"}, {"Texte 2.1", "2.1"}, {"Texte 2.2", "2.2"}}));
}

TEST_F(GroupBuilding, TheDialogLinksItsOptionsAndChecksThePrice)
{
    transfer::GroupBuilder b = builder();
    transfer::GrpAutoBuild dialog(b);
    dialog.show();
    // SSCheck5 depends on SSCheck4: it can be ticked only while SSCheck4 is on, and is cleared
    // again when SSCheck4 goes off.
    EXPECT_FALSE(dialog.SSCheck5->isEnabled());
    EXPECT_FALSE(dialog.Combo3->isEnabled());
    dialog.SSCheck4->setChecked(true);
    EXPECT_TRUE(dialog.SSCheck5->isEnabled());
    EXPECT_TRUE(dialog.SScheck8->isEnabled());
    dialog.SScheck8->setChecked(true);
    EXPECT_FALSE(dialog.SScheck6->isEnabled());
    testsupport::Ui().expectBox(Text(1102)); // the branch of forced price -150
    // Ticking this option undoes SScheck8, greys the frame SSFrame2 and gives the build button
    // another text, so the order of the ticks matters to the checks that follow.
    dialog.SSCheck5->setChecked(true);
    EXPECT_FALSE(dialog.SScheck8->isChecked());
    EXPECT_FALSE(dialog.SSFrame2->isEnabled());
    EXPECT_EQ(dialog.Command3[transfer::GrpAutoBuild::BuildThis]->text(), Text(7958));
    dialog.SSCheck4->setChecked(false);
    EXPECT_FALSE(dialog.SSCheck5->isChecked());
    dialog.Check2->setChecked(false);
    EXPECT_TRUE(dialog.SSCheck2->isEnabled());

    const QString separator = startup::G().DecimalSeparator;
    dialog.Text3->clear();
    // The comma is turned into the program's decimal separator and the letter is dropped. The
    // point typed next would be a second separator and is refused, leaving the text as it was.
    QTest::keyClicks(dialog.Text3, QStringLiteral("1,5x"));
    EXPECT_EQ(dialog.Text3->text(), QStringLiteral("1") + separator + QStringLiteral("5"));
    QTest::keyClicks(dialog.Text3, QStringLiteral("."));
    EXPECT_EQ(dialog.Text3->text(), QStringLiteral("1") + separator + QStringLiteral("5"));
    // The event is sent directly, so the test does not depend on the window system moving the
    // focus. Leaving the box fills the price up to two decimals, 1,5 to 1,50.
    QFocusEvent left(QEvent::FocusOut);
    QCoreApplication::sendEvent(dialog.Text3, &left);
    EXPECT_EQ(dialog.Text3->text(), QStringLiteral("1") + separator + QStringLiteral("50"));

    // The same base for the row articles and the branch articles closes the dialog.
    dialog.TakeBase(transfer::GrpAutoBuild::RowArticleBox, folder(3), QStringLiteral("Lignes.TRB"), 3);
    dialog.TakeBase(transfer::GrpAutoBuild::TargetArticleBox, folder(3), QStringLiteral("Lignes.TRB"), 3);
    testsupport::Ui().expectBox(Text(7971));
    dialog.Command3[transfer::GrpAutoBuild::BuildThis]->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Each new-base button makes its base in the creation dialog and its box takes
// it; a cancelled creation leaves the box as it was.
TEST_F(GroupBuilding, TheNewBaseButtonsTakeTheBasesTheCreationDialogMakes)
{
    transfer::GroupBuilder b = builder();
    transfer::GrpAutoBuild dialog(b);
    // Combo3 is disabled in a new dialog; with this option on, the base for branch articles can be
    // chosen too.
    dialog.SSCheck4->setChecked(true);
    QString answer;
    QString kindAsked;
    // Plays the user of the creation dialog, whose answer travels through globals: the file name
    // in DialogParam6 and the directory number in DialogValue10. An empty name with 0 stands for a
    // cancelled creation.
    database::G().RunModal = [&](QDialog& shown) {
        auto* create = dynamic_cast<database::CreateDataFile*>(&shown);
        // Inside the lambda a failed ASSERT leaves the lambda only; the test itself goes on.
        ASSERT_NE(create, nullptr);
        kindAsked = create->Combo1->currentText();
        startup::G().DialogParam6 = answer;
        startup::G().DialogValue10 = answer.isEmpty() ? 0 : 4;
    };
    struct Case {
        QPushButton* button;
        const char* answer;
        int kindText;
        QComboBox* box;
    };
    // The last case presses the first button again with an empty answer, so Combo1 must still show
    // the Nouveaux.GRP of the first case. The order of the cases counts.
    const Case cases[] = {{dialog.Command1, "Nouveaux.GRP", 1951, dialog.Combo1},
                          {dialog.Command2, "Lignes.TRB", 7252, dialog.Combo2},
                          {dialog.Command4, "Branches.TRB", 7252, dialog.Combo3},
                          {dialog.Command1, "", 1951, dialog.Combo1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        answer = QString::fromUtf8(c.answer);
        c.button->click();
        EXPECT_EQ(kindAsked, Text(c.kindText));
        EXPECT_TRUE(c.box->currentText().endsWith(answer.isEmpty() ? QStringLiteral("Nouveaux.GRP") : answer));
    }
    // The dialog works on b itself, so what a box shows must also have reached the builder;
    // folder(4) follows from the directory number 4 given by the hook.
    EXPECT_EQ(b.targetGroupBase, folder(4) + "Nouveaux.GRP");
    EXPECT_EQ(b.rowArticleBase.path, folder(4) + "Lignes.TRB");
    EXPECT_EQ(b.rowArticleBase.directory, 4);
    EXPECT_EQ(b.targetArticleBase.name, "Branches.TRB");
    database::G().RunModal = nullptr;
}

// A base picked in a box: a group or row article base may be made anew
// instead, the creation dialog proposing the picked name; an existing target
// article base is taken only when the user goes on; a name too long is refused.
TEST_F(GroupBuilding, ABasePickedInABoxAsksWhatToDoWithIt)
{
    transfer::GroupBuilder b = builder();
    transfer::GrpAutoBuild dialog(b);
    dialog.SSCheck4->setChecked(true);
    QString picked;
    QString proposed;
    // Serves two windows. The creation dialog is known by its type and answered with Neuve.TRB in
    // directory 4; anything else is taken for the choice of a file and gets the picked name, its
    // folder and the directory number as text.
    database::G().RunModal = [&](QDialog& shown) {
        if (auto* create = dynamic_cast<database::CreateDataFile*>(&shown)) {
            proposed = create->Text1->text();
            startup::G().DialogParam6 = QStringLiteral("Neuve.TRB");
            startup::G().DialogValue10 = 4;
            return;
        }
        startup::G().DialogReply = picked;
        startup::G().DialogParam1 = folder(3);
        startup::G().DialogParam2 = QStringLiteral("3");
    };
    struct Case {
        QComboBox* box;
        const char* file;
        int question;
        int answer;
        const char* shown; // the box's path ends so
    };
    // To question 7968, No takes the picked base and Yes goes on to the creation dialog; to 7961,
    // Yes takes the base and No leaves it. The last name, 38 characters long, is refused, so
    // Combo2 keeps the Neuve.TRB from the second case.
    const Case cases[] = {{dialog.Combo1, "Groupes.GRP", 7968, ui::vbNo, "Groupes.GRP"},
                          {dialog.Combo2, "Lignes.TRB", 7968, ui::vbYes, "Neuve.TRB"},
                          {dialog.Combo3, "Branches.TRB", 7961, ui::vbNo, ""},
                          {dialog.Combo3, "Branches.TRB", 7961, ui::vbYes, "Branches.TRB"},
                          {dialog.Combo2, "Un nom de base bien trop long pour.TRB", 4222, ui::vbOK, "Neuve.TRB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        picked = QString::fromUtf8(c.file);
        testsupport::Ui().expectBox(Text(c.question), c.answer);
        // The space key makes the box ask for a file, which calls the hook; picked and the
        // expected box must be set by then.
        QTest::keyClick(c.box, Qt::Key_Space);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        const QString shown = QString::fromUtf8(c.shown);
        EXPECT_EQ(c.box->currentText().right(shown.size()), shown);
    }
    EXPECT_EQ(proposed, "Lignes.TRB");
    // A picked base lies in folder 3, where the hook says it was found; a created one lies in
    // folder 4.
    EXPECT_EQ(b.targetGroupBase, folder(3) + "Groupes.GRP");
    EXPECT_EQ(b.rowArticleBase.path, folder(4) + "Neuve.TRB");
    EXPECT_EQ(b.targetArticleBase.path, folder(3) + "Branches.TRB");
    database::G().RunModal = nullptr;
}

// A line carrying a Word document and a workbook makes a row article that keeps
// both, each zipped in its field; a line without one makes an article without.
TEST_F(GroupBuilding, ARowArticleKeepsTheDocumentAndWorkbookOfItsLine)
{
    addLines({{"0101010000000000", 1, "Tableau", "T1", 1, 30}, {"0101010000000000", 2, "Bloc", "B20", 3, 30}});
    const QByteArray document = QByteArray("document ").repeated(20);
    const QByteArray workbook = QByteArray("workbook ").repeated(20);
    const QString docPath = testsupport::Home() + QStringLiteral("line.DOC");
    const QString vtsPath = testsupport::Home() + QStringLiteral("line.VTS");
    testsupport::WriteFile(docPath, document);
    testsupport::WriteFile(vtsPath, workbook);
    for (const QString& file : {docPath, vtsPath}) {
        // A dynaset, because the record is changed in place: Edit opens it, the file is stored
        // into its fields, and Update writes it. Without Update the change would be lost.
        dao::Recordset line =
            estimate.OpenRecordset(QStringLiteral("SELECT * FROM Minute WHERE LineNumber = 1"), {}, dao::dbOpenDynaset);
        line.Edit();
        // An empty string reports success; otherwise the text is shown by the failed check.
        ASSERT_EQ(attachments::StoreLineAttachment(line(QStringLiteral("DataTextString")),
                                                   line(QStringLiteral("FreeField")), file, false),
                  QString());
        line.Update();
        line.Close();
    }
    transfer::GroupBuilder b = builder();
    b.options.rowsKeepOwnBase = true; // only the line with files goes to the row base

    transfer::BranchProposal proposal{QStringLiteral("Mur"), QStringLiteral("R1"), QStringLiteral("U"), QString()};
    ASSERT_FALSE(b.Build(b.Tasks()[1], proposal).failed);

    dao::Database rows = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder(3) + QStringLiteral("Lignes.TRB"));
    dao::Recordset article = rows.OpenRecordset(QStringLiteral("SELECT * FROM Articles"), {}, dao::dbOpenSnapshot);
    ASSERT_FALSE(article.EOF_());
    EXPECT_EQ(article(QStringLiteral("Description")).Value().toString(), "Tableau");
    // Writes the field out as a zip file and gives the data of its single member. With no member
    // or several it gives an empty array, which matches neither file, so the comparison fails.
    const auto unzipped = [&](const char* field) {
        const QString zip = testsupport::Home() + QStringLiteral("field.zip");
        // Both fields go through the same file name, so the zip of the first must not be there for
        // the second.
        QFile::remove(zip);
        EXPECT_EQ(database::ExtractFieldToFile(article(QLatin1String(field)), zip), QString());
        QList<zip::Member> members;
        zip::ReadMembers(zip, members);
        return members.size() == 1 ? members.front().data : QByteArray();
    };
    EXPECT_EQ(unzipped("DataTextString"), document);
    EXPECT_EQ(unzipped("SpreadSheet"), workbook);
    article.MoveNext();
    EXPECT_TRUE(article.EOF_()) << "the line without files keeps its own base";
    article.Close();
    rows.Close();
}

} // namespace

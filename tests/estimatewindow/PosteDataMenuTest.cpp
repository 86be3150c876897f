// The Data menu's price update: the update dialog's parameter file, the run over
// every task it starts, and the stale file it never lets start one.
#include "PosteFixture.h"

#include "../articles/ArticleTestSupport.h"
#include "../estimate/calc/CalcFixture.h"
#include "articles/ListArtMatrix.h"
#include "estimate/calc/Recalcul.h"
#include "platform/shell/Processes.h"
#include "transfer/Globals.h"
#include "transfer/Transfer.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

namespace estimatewindow::test {
namespace {

using testsupport::Ui;

// A window whose modal dialogs the test drives: the update dialog by `onTransfer`,
// the recalculation window run in the test's loop and counted.
class UpdatePoste : public Poste {
public:
    UpdatePoste()
    {
        Prices().RecalculDelay = 0;
        Prices().ModalRunner = [this](QDialog& dialog) { RunModal(dialog); };
    }
    void RunModal(QDialog& dialog)
    {
        if (auto* transfer = dynamic_cast<transfer::Transfer*>(&dialog)) {
            transfer->FillDatabaseLists();
            if (onTransfer)
                onTransfer(*transfer);
            ParametersWritten = testsupport::ReadFile(transfer::UpdateParameterPath());
            return;
        }
        ++Runs;
        RunMode = startup::G().DialogParam4;
        dialog.exec();
    }
    std::function<void(transfer::Transfer&)> onTransfer;
    QByteArray ParametersWritten; // Update.TMP as the dialog left it
    int Runs = 0;
    QString RunMode;
};

class PosteDataMenuTest : public PosteFixture {
protected:
    void SetUp() override
    {
        PosteFixture::SetUp();
        // The log the update leaves is shown by a desktop handler that does not exist here.
        shell::SetDesktopOpener(testsupport::Home() + QStringLiteral("no-opener"));
    }
    void TearDown() override
    {
        shell::SetDesktopOpener({});
        PosteFixture::TearDown();
    }
    Poste* makeWindow() override { return new UpdatePoste; }
    UpdatePoste& openWithBases()
    {
        const QString folder = testsupport::Home() + QStringLiteral("bases/");
        QDir().mkpath(folder);
        testsupport::WriteFile(folder + QStringLiteral("ELECTRICITE.TRB"), "x");
        testsupport::WriteFile(folder + QStringLiteral("Cables [0324].TRB"), "x"); // dated: not in directory 1
        startup::G().DatabaseDirectories[1] = folder;
        return static_cast<UpdatePoste&>(open(SmallTree));
    }
    static QString parameterFile() { return transfer::UpdateParameterPath(); }
};

TEST_F(PosteDataMenuTest, ACancelledDialogStartsNoUpdateEvenWithAStaleParameterFile)
{
    UpdatePoste& w = openWithBases();
    testsupport::WriteFile(parameterFile(), "Y\r\nN\r\n01 - Old.trb\r\n");
    w.onTransfer = [](transfer::Transfer& dialog) { dialog.Command1[transfer::Transfer::Cancel]->click(); };
    w.Prices().Data(PricingPart::UpdateFromDatabases);
    EXPECT_TRUE(w.ParametersWritten.isEmpty()); // the dialog opened without the old file
    EXPECT_EQ(w.Runs, 0);
    EXPECT_FALSE(QFileInfo::exists(parameterFile()));
    EXPECT_TRUE(Ui().shownBoxes().isEmpty());
}

TEST_F(PosteDataMenuTest, AConfirmedDialogWritesItsChoicesAndRunsTheUpdateOverEveryTask)
{
    UpdatePoste& w = openWithBases();
    w.onTransfer = [](transfer::Transfer& dialog) {
        ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 1); // the plain base only
        if (const QByteArray shot = qgetenv("ZERADERU_TRANSFER_SHOT"); !shot.isEmpty()) {
            dialog.show();
            dialog.grab().save(QString::fromLocal8Bit(shot));
        }
        dialog.Command1[transfer::Transfer::MovePlain]->click();
        dialog.SSCheck1[2]->click(); // the supply kind too
        dialog.Command1[transfer::Transfer::Confirm]->click();
    };
    Ui().expectBox(QStringLiteral("0 ") + startup::Text(4493));
    w.Prices().Data(PricingPart::UpdateFromDatabases);
    const QStringList lines = QString::fromUtf8(w.ParametersWritten).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 25);
    EXPECT_EQ(lines.mid(0, 10).join(QString()), QStringLiteral("YYYYYNNNNN"));
    EXPECT_EQ(lines.mid(10, 11).join(QString()), QStringLiteral("YYYNNYYNNNN"));
    EXPECT_EQ(lines[21], QStringLiteral("01 - Electricite.trb"));
    EXPECT_EQ(lines[22], QStringLiteral("([01-40])") + QString(40, QLatin1Char(' ')));
    EXPECT_TRUE(lines[24].startsWith(QStringLiteral("([81-95])")));
    EXPECT_EQ(w.Runs, 1);
    EXPECT_EQ(w.RunMode, QStringLiteral("UPDATE"));
    EXPECT_TRUE(startup::G().DialogParam5.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(parameterFile()));
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(Ui().pending().isEmpty());
}

// The whole-estimate update through the Data command: a price changed in the base reaches
// its minute line, and the task's cost once the estimate is recalculated; a line whose
// article left the base is logged under its task.
TEST_F(PosteDataMenuTest, TheUpdateBringsBasePricesIntoTheMinuteAndLogsArticlesNotFound)
{
    const QString task11 = SmallTree[2].key;
    articletest::SetUpArticleFolders();
    articletest::MakeArticleBase(1, QStringLiteral("ELECTRICITE.TRB"),
                                 {{QStringLiteral("Cable 3G1.5"), QStringLiteral("C315"), {}, {}, {}, 4, 10}});
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Update"), SmallTree);
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        calc::test::AddHeader(db, task11);
        calc::test::AddLine(db, {task11, 1, 10, 2.5});
        calc::test::AddLine(db, {task11, 2, 1, 7});
        const auto describe = [&](int line, const char* description, const char* reference) {
            db.Execute(QStringLiteral("UPDATE Minute SET Description = ?, Reference = ?, DatabaseSource = ? "
                                      "WHERE TaskIndex = ? AND LineNumber = ?"),
                       {QString::fromUtf8(description), QString::fromUtf8(reference),
                        QStringLiteral("01 - Electricite.trb"), task11, line});
        };
        describe(1, "CABLE 3G1.5", "C315");
        describe(2, "Gaine ICTA", "G20"); // no longer in the base
        db.Close();
    }
    auto& w = static_cast<UpdatePoste&>(open(path));
    w.Options.PVMode = 0;
    startup::G().Estimates.CurrencyRates[std::size_t(slot_)][0] = 1;
    w.onTransfer = [](transfer::Transfer& dialog) {
        dialog.Command1[transfer::Transfer::MovePlain]->click();
        dialog.Command1[transfer::Transfer::Confirm]->click();
    };
    Ui().expectBox(QStringLiteral("1 ") + startup::Text(4493));
    qint16 item = PricingPart::UpdateFromDatabases;
    w.Tasks().MnuDataItem_Click(item);
    EXPECT_TRUE(Ui().pending().isEmpty());
    EXPECT_EQ(transfer::G().UpdatedLineCount, 1);
    EXPECT_DOUBLE_EQ(calc::test::Line(w.WPRObject, task11, 1, "PricePerUnit"), 4);
    EXPECT_DOUBLE_EQ(calc::test::Line(w.WPRObject, task11, 1, "PriceOff"), 10);
    EXPECT_DOUBLE_EQ(calc::test::Line(w.WPRObject, task11, 2, "PricePerUnit"), 7);
    const QStringList log =
        QString::fromUtf8(testsupport::ReadFile(startup::G().TempFolder + QStringLiteral("UDTERROR.TMP")))
            .split(QStringLiteral("\r\n"));
    ASSERT_GE(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith(startup::Text(5354) + QLatin1Char(' ')));
    EXPECT_EQ(log[1], startup::Text(2528) + QStringLiteral(" 0002 ") + startup::Text(587));

    // The tasks were marked: the cost recalculation takes the new price (10 x 4 less 10 %, and 7).
    w.Prices().MnuCalcItem_Click(4);
    EXPECT_NEAR(calc::test::Task(w.WPRObject, task11, "WPRPRDataFromMinute"), 43, 0.005);
}

TEST_F(PosteDataMenuTest, OkWithoutAChosenBaseKeepsTheDialogOpenAndWritesNothing)
{
    UpdatePoste& w = openWithBases();
    bool stillOpen = false;
    w.onTransfer = [&](transfer::Transfer& dialog) {
        Ui().expectBox(startup::Text(6906));
        dialog.show();
        dialog.Command1[transfer::Transfer::Confirm]->click();
        stillOpen = dialog.isVisible();
        dialog.Command1[transfer::Transfer::Cancel]->click();
    };
    w.Prices().Data(PricingPart::UpdateFromDatabases);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(w.Runs, 0);
}

TEST_F(PosteDataMenuTest, MatchKeysAndFieldBoxesKeepOneTicked)
{
    startup::G().DatabaseDirectories[1].clear();
    transfer::Transfer dialog;
    dialog.KeyBoxes[1]->click(); // reference no longer a key: it may be rewritten
    EXPECT_TRUE(dialog.RewriteBoxes[1]->isEnabled());
    for (int i : {0, 2, 3})
        dialog.KeyBoxes[std::size_t(i)]->click();
    Ui().expectBox(startup::Text(3176));
    dialog.KeyBoxes[4]->click(); // the last key
    EXPECT_TRUE(dialog.KeyBoxes[4]->isChecked());
    EXPECT_FALSE(dialog.RewriteBoxes[4]->isEnabled());
    for (int i : {0, 1, 5})
        dialog.SSCheck1[std::size_t(i)]->click();
    Ui().expectBox(startup::Text(3175));
    dialog.SSCheck1[6]->click(); // the last of the first eight
    EXPECT_TRUE(dialog.SSCheck1[6]->isChecked());
    EXPECT_TRUE(Ui().pending().isEmpty());
}

} // namespace
} // namespace estimatewindow::test

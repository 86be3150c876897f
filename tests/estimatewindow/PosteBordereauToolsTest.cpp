/*
 * Runs the bordereau tools through the estimate window: the F9 search for tasks failing a check,
 * the dialog choosing the checks, and the contract prices written into minute lines. Each message
 * box is announced before the action that shows it, and a modal dialog is answered by a function
 * put in its place, so nothing waits for a user. The search flags, the database directories and
 * the dialog runner are global, so each test sets those it depends on. The last test calls the
 * parsing functions directly, without a window.
 */
#include "estimatewindow/Poste.h"

#include "database/GroupDatabase.h"
#include "estimate/bordereau/AnomalySearch.h"
#include "estimate/bordereau/ContractPrices.h"
#include "estimatewindow/BPUControl.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/KeyCodes.h"
#include "PosteFixture.h"
#include "startup/Globals.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;
using testsupport::Ui;

// After the leading 01, each pair of digits is the number at one level: 01 01 gives task 1.1 and
// 01 02 gives task 1.2.
const QString ContractTask11 = QStringLiteral("0101010000000000");
const QString AnomalyTask12 = QStringLiteral("0101020000000000");

class PosteBordereauToolsTest : public test::PosteFixture {
protected:
    // Calls the key handler directly. The handler sets the key to 0 once it has used it, which is
    // how the test knows F9 was taken.
    void pressF9(Poste& w)
    {
        int key = ui::vbKeyF9;
        int shift = 0;
        w.F1Book1_KeyDown(0, key, shift);
        EXPECT_EQ(key, 0);
    }
};

TEST_F(PosteBordereauToolsTest, F9StopsOnTheNextTaskFailingACheckAndNamesIt)
{
    Poste& w = open(test::SmallTree);
    // Every task is first made to pass, so that the quantity 0 given to 1.2 just after is the one
    // fault the search can stop on.
    w.WPRObject.Execute(
        QStringLiteral("UPDATE WordProc SET WPRQuantity = 1, WPRUnit = 'm2', WPRThirdLines = 'Descriptif'"));
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRQuantity = 0 WHERE WPRIndex = ?"), {AnomalyTask12});
    bordereau::AnomalySearch().BordereauAnomalySearchFlags = bordereau::BordereauAnomalySearchFlagsAtStart;
    // View B: from the first task to 1.2, whose bordereau row becomes current.
    w.MenuStrip(QStringLiteral("B"));
    w.F1Book1(0)->setRow(4);
    Ui().expectBox(Text(7395));
    pressF9(w);
    const sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
    // Column 10 holds the task key, so the stop is identified by its task and not by a row number
    // that depends on the view.
    EXPECT_EQ(bordereau.text(w.F1Book1(0)->Row(), 10), AnomalyTask12);
    // From 1.2 itself the search goes round and comes back to it.
    Ui().expectBox(Text(7395));
    pressF9(w);
    EXPECT_EQ(bordereau.text(w.F1Book1(0)->Row(), 10), AnomalyTask12);
    // View A, nothing failing: said so.
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRQuantity = 1"));
    w.MenuStrip(QStringLiteral("A"));
    Ui().expectBox(Text(1164));
    pressF9(w);
    EXPECT_TRUE(w.F1Book1(0)->isEnabled());
}

TEST_F(PosteBordereauToolsTest, TheCheckDialogRunsTheSearchWhenConfirmed)
{
    Poste& w = open(test::SmallTree);
    // Every unit is empty, so which task is found depends on the check ticked in the dialog: from
    // row 3 the search stops on row 4.
    w.WPRObject.Execute(
        QStringLiteral("UPDATE WordProc SET WPRQuantity = 1, WPRUnit = '', WPRThirdLines = 'Descriptif'"));
    w.MenuStrip(QStringLiteral("A"));
    w.F1Book1(0)->setRow(3);
    database::G().RunModal = [](QDialog& dialog) {
        auto& checks = dynamic_cast<bordereau::TroubleBordereau&>(dialog);
        checks.Check1[5]->setChecked(true); // empty unit of a task with sub-tasks
        checks.Command1[0]->click();
    };
    Ui().expectBox(Text(7393));
    w.Find<bordereau::AnomalyCommands>()->TroublesBordereau();
    EXPECT_EQ(w.F1Book1(0)->Row(), 4); // task 1, the first with sub-tasks
    EXPECT_TRUE(G().DialogReply.isEmpty());
    // The dialog's choice stays in the shared flags, so they are put back for the tests that
    // follow.
    bordereau::AnomalySearch().BordereauAnomalySearchFlags = bordereau::BordereauAnomalySearchFlagsAtStart;
}

TEST_F(PosteBordereauToolsTest, ContractPricesFixTheGroupHeadingsOfTheBase)
{
    Poste& w = open(test::SmallTree);
    const QString folder = testsupport::Home() + QStringLiteral("Bases/");
    QDir().mkpath(folder);
    // Directory 1 belongs to the labels starting with 01, such as the one used below.
    G().DatabaseDirectories[1] = folder;
    ASSERT_FALSE(database::CreateGroupDatabase(folder, QStringLiteral("Contrat.grp"), true, false));
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + QStringLiteral("Contrat.grp"));
        base.Execute(QStringLiteral("INSERT INTO Groups (GroupName, GroupReference, GroupSellingPrice) VALUES "
                                    "('Cloison', 'G1', 123.45)"));
        base.Close();
    }
    const QString label = QStringLiteral("01 - Contrat.grp");
    w.WPRObject.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex = ? AND LineNumber > 0"), {ContractTask11});
    struct Line {
        int number;
        const char* flags;
        const char* source;
        const char* reference;
        double quantity;
        double applied; // FreeDouble2 after applying with 1.1
    } lines[] = {
        {1, "  F", "01 - CONTRAT.GRP ", "G1", 1, 135.80}, // 123.45 x 1.1 = 135.795
        {2, "  G", "", "", 2, -1},
        {3, "  G", "", "", 0, 0}, // quantity 0: not marked
        {4, "   ", "02 - Autre.grp", "G1", 1, 0},
        {5, "  G", "", "", 1, 0}, // after a line of another base
    };
    for (const Line& l : lines)
        w.WPRObject.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, FreeField, DatabaseSource, "
                                           "Reference, Quantity, FreeDouble2) VALUES (?, ?, ?, ?, ?, ?, 0)"),
                            {ContractTask11, l.number, QLatin1String(l.flags), QLatin1String(l.source),
                             QLatin1String(l.reference), l.quantity});
    // Reads in line order, so the result can be compared item by item with the table above.
    const auto prices = [&] {
        std::vector<double> found;
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT FreeDouble2 FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber"),
            {ContractTask11}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            found.push_back(r(0).Value().toDouble());
        return found;
    };
    G().BpuCheckGroupBase = label;
    int button = 0;
    // The button is captured by reference, so the same function applies the prices with 0 and
    // removes them with 1.
    database::G().RunModal = [&](QDialog& dialog) {
        auto& contract = dynamic_cast<BPUControl&>(dialog);
        EXPECT_EQ(contract.Label1->text(), label);
        // Key clicks add to the text already there, so the field is emptied before typing.
        contract.Text2->clear();
        QTest::keyClicks(contract.Text2, QStringLiteral("1.1"));
        contract.Command1[std::size_t(button)]->click();
    };
    qint16 contractPrices = 3; // the Tools item
    Ui().expectBox(Text(3828));
    w.MnuToolsItem_Click(contractPrices);
    std::vector<double> expected;
    for (const Line& l : lines)
        expected.push_back(l.applied);
    // The comparison is exact, so the price has to be stored rounded to the cent: 135.80, not
    // 135.795.
    EXPECT_EQ(prices(), expected);
    // Removing clears the base's headings and their group lines, whatever their quantity.
    button = 1;
    Ui().expectBox(Text(3828));
    w.MnuToolsItem_Click(contractPrices);
    EXPECT_EQ(prices(), std::vector<double>(5, 0));
}

TEST(ContractPrices, CoefficientAndBasePath)
{
    // An empty or zero entry means a coefficient of 1, while no value means the entry is refused.
    // Comma and point both serve as decimal sign; 5 is accepted and 5,01 is not.
    struct Case {
        const char* typed;
        std::optional<double> value;
    } cases[] = {{"", 1},
                 {"0", 1},
                 {"1,1", 1.1},
                 {"1.25", 1.25},
                 {"5", 5},
                 {"5,01", std::nullopt},
                 {"0,04", std::nullopt},
                 {"abc", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(bordereau::ReadContractCoefficient(QLatin1String(c.typed)), c.value);
    }
    G().DatabaseDirectories[3] = testsupport::Home() + QStringLiteral("Bases/");
    // With its directory empty, number 07 leads to no path even though the label is well formed.
    G().DatabaseDirectories[7].clear();
    EXPECT_EQ(bordereau::ContractBasePath(QStringLiteral("03 - Contrat.grp")),
              testsupport::Home() + QStringLiteral("Bases/Contrat.grp"));
    // An empty path is the answer for a file name with a slash in it, for two dots alone, and for
    // a label that does not start with a number.
    for (const char* label : {"03 - ../Contrat.grp", "03 - /etc/passwd", "03 - ..", "07 - Contrat.grp", "xx - a"})
        EXPECT_EQ(bordereau::ContractBasePath(QLatin1String(label)), QString()) << label;
}

} // namespace
} // namespace estimatewindow

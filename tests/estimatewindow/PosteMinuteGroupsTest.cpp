// Values typed into the richer minute lines: group quantities and levels,
// forced prices of groups, and user columns (numbers, dates, list entries).
#include "estimatewindow/Poste.h"

#include "estimate/minute/AdjustQty.h"
#include "requests/ModifAuto.h"

#include "estimate/minute/MinuteCarryOver.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetBuild.h"
#include "estimate/minute/ReportValues.h"
#include "MinuteTyping.h"
#include "platform/sheet/Workbook.h"
#include "PosteFixture.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;
using test::Stored;
using test::StoredValue;
using test::Type;

const QString GroupTask = QStringLiteral("0101010000000000");

// A minute line of the group fixture: quantity, unit price (currency 5 at rate 1),
// FreeField flags, and the group level and quantity per unit of its user columns.
struct GroupLine {
    int line;
    double quantity;
    double price;
    QString flags = {};
    double level = 0;
    double perUnit = 0;
};

// The small tree whose task 1.1 holds `lines`.
QString MakeGroupEstimate(const std::vector<GroupLine>& lines)
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Groups"), test::SmallTree);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    db.Execute(QStringLiteral("UPDATE CurrencyTable SET MoneyDescription = 'EUR', KMoneyVersusBasis = 1 "
                              "WHERE LineNumberDouble = 5"));
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    dao::Recordset records = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    std::vector<GroupLine> all = {{0, 0, 0}};
    all.insert(all.end(), lines.begin(), lines.end());
    for (const GroupLine& l : all) {
        records.AddNew();
        records("TaskIndex").setValue(GroupTask);
        records("LineNumber").setValue(l.line);
        records("Description").setValue(QStringLiteral("Ligne %1").arg(l.line));
        records("Quantity").setValue(l.quantity);
        records("PricePerUnit").setValue(l.price);
        records("LocalDouble").setValue(l.price ? 5 : 0);
        records("SupplyKind").setValue(l.price ? 3 : 0);
        records("TotalSupply").setValue(l.quantity * l.price);
        records("TotalCost").setValue(l.quantity * l.price);
        records("FreeField").setValue(l.flags);
        records("FreeUSERNumField02").setValue(l.level);
        records("FreeUSERNumField03").setValue(l.perUnit);
        records.Update();
    }
    records.Close();
    db.Close();
    return path;
}

// A window that answers the quantity scope dialog with a chosen option, or Cancel.
class ScopePoste : public Poste {
public:
    ScopePoste()
    {
        Prices().ModalRunner = [this](QDialog& dialog) { RunModal(dialog); };
    }
    void RunModal(QDialog& dialog)
    {
        if (const QByteArray keep = qgetenv("ZERADERU_DIALOG_SHOT"); !keep.isEmpty()) {
            dialog.adjustSize();
            dialog.grab().save(QString::fromLocal8Bit(keep) + QString::number(++Shots) + QStringLiteral(".png"));
        }
        if (auto* grid = dynamic_cast<minute::ReportValues*>(&dialog)) {
            ValuesGrid(*grid);
            return;
        }
        if (auto* requests = dynamic_cast<requests::ModifAuto*>(&dialog)) {
            AutoModifications(*requests);
            return;
        }
        if (auto* carry = dynamic_cast<minute::ReportData*>(&dialog)) {
            CarryOver(*carry);
            Carried = carry->Label3->text();
            return;
        }
        auto* scope = dynamic_cast<minute::AdjustQty*>(&dialog);
        if (!scope) {
            dialog.exec();
            return;
        }
        ++ScopeQuestions;
        if (Choice < 0) {
            scope->Command2->click();
            return;
        }
        scope->Option1[Choice]->setChecked(true);
        scope->Command1->click();
    }
    int Choice = 1; // 0 this line, 1 the whole group, 2 the following groups too; -1 Cancel
    int ScopeQuestions = 0;
    std::function<void(minute::ReportData&)> CarryOver;          // ticks the boxes and presses OK
    QString Carried;                                             // the result the carry-over showed
    std::function<void(minute::ReportValues&)> ValuesGrid;       // types into the values grid and presses a button
    std::function<void(requests::ModifAuto&)> AutoModifications; // reads the request window and closes it
    int Shots = 0;
};

class PosteMinuteGroupsTest : public test::PosteFixture {
protected:
    Poste* makeWindow() override { return new ScopePoste; }
    // Opens the estimate on task 1.1's minute; `levels` shows the group-level and
    // quantity-per-unit columns.
    ScopePoste& openGroups(const std::vector<GroupLine>& lines, bool levels = false)
    {
        startup::BuildMinuteFieldTable();
        Poste& w = open(MakeGroupEstimate(lines));
        auto& defs = G().Estimates.ColumnDefs[std::size_t(w.QuotationID)];
        const auto show = [&](int slot, int position, const QString& caption, const QString& format) {
            defs[std::size_t(slot)].PositionOfField = qint16(position);
            defs[std::size_t(slot)].Width = 1000;
            defs[std::size_t(slot)].ShownFieldName = caption;
            defs[std::size_t(slot)].NumberFormat = format;
        };
        show(minute::SlotFreeField, 60, QStringLiteral("Drapeaux"), {});
        show(minute::SlotFreeDouble2, 61, QStringLiteral("Prix forcé"), QStringLiteral("0.00"));
        if (levels) {
            show(37, 62, Text(8178), QStringLiteral("0"));
            show(38, 63, Text(7460), QStringLiteral("0.00"));
        }
        showMinuteOf(w, 2);
        return static_cast<ScopePoste&>(w);
    }
    int rowOf(Poste& w, int line)
    {
        sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        for (int row = 1; row <= s.lastRow(); ++row)
            if (s.text(row, 2) == GroupTask && s.number(row, 3) == line)
                return row;
        return 0;
    }
    int column(Poste& w, int slot) { return w.Minute.Map.GetTheColFromField(slot); }
    // Lines first..last selected as whole rows (first == last: that line's row is the current
    // one), and whether they lie within a group.
    struct RowsOnAGroup {
        int first;
        int last;
        bool onAGroup;
    };
    void expectOnAGroup(Poste& w, std::initializer_list<RowsOnAGroup> cases)
    {
        sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        for (const RowsOnAGroup& c : cases) {
            SCOPED_TRACE(testing::Message() << "lines " << c.first << "-" << c.last);
            if (c.first == c.last)
                s.setSelection(sheet::Range::cell(rowOf(w, c.first), column(w, minute::SlotQuantity)));
            else
                s.setSelection(sheet::Range::rows(rowOf(w, c.first), rowOf(w, c.last)));
            EXPECT_EQ(w.MinuteView().RowIsOnAGroup(), c.onAGroup);
        }
    }
    void typeQuantity(Poste& w, int line, const QString& text)
    {
        Type(w, rowOf(w, line), column(w, minute::SlotQuantity), text);
    }
};

// Heading 1 (quantity 2) with members 2 and 3, heading 4 (quantity 0) with member 5, line 6 alone.
const std::vector<GroupLine> TwoGroups = {
    {1, 2, 10, QStringLiteral("  F")}, {2, 4, 1, QStringLiteral("  G")}, {3, 6, 1, QStringLiteral("  G")},
    {4, 0, 0, QStringLiteral("  F")},  {5, 5, 2, QStringLiteral("  G")}, {6, 1, 3},
};

TEST_F(PosteMinuteGroupsTest, AHeadingQuantityScalesItsGroupByTheKeptRatios)
{
    ScopePoste& w = openGroups(TwoGroups);
    typeQuantity(w, 1, QStringLiteral("3"));
    EXPECT_EQ(w.ScopeQuestions, 1);
    const struct {
        int line;
        double quantity;
        QString ratio;
    } after[] = {{1, 3, {}}, {2, 6, "2.987654"}, {3, 9, "3.987654"}, {4, 0, {}}, {5, 5, {}}, {6, 1, {}}};
    for (const auto& a : after) {
        SCOPED_TRACE(a.line);
        EXPECT_DOUBLE_EQ(Stored(w, GroupTask, a.line, "Quantity"), a.quantity);
        EXPECT_DOUBLE_EQ(w.MinuteView().MinuteBook().sheet(1).number(rowOf(w, a.line), column(w, minute::SlotQuantity)),
                         a.quantity);
        EXPECT_EQ(StoredValue(w, GroupTask, a.line, "EncodingFreeTextField").toString(), a.ratio);
    }
    // The members were costed again: 3 x 10 + 6 x 1 + 9 x 1 + 5 x 2 + 1 x 3.
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 3, "TotalSupply"), 9);
    EXPECT_DOUBLE_EQ(w.Minute.PxTotalFo, 30 + 6 + 9 + 10 + 3);

    // A heading of quantity 0: the member's own quantity is its quantity per unit.
    typeQuantity(w, 4, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 5, "Quantity"), 10);
    EXPECT_EQ(StoredValue(w, GroupTask, 5, "EncodingFreeTextField").toString(), QStringLiteral("5.987654"));
    // This line only: the members keep their quantities.
    w.Choice = 0;
    typeQuantity(w, 1, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 1, "Quantity"), 1);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 2, "Quantity"), 6);
    // A line out of any group asks nothing.
    typeQuantity(w, 6, QStringLiteral("-999999999999"));
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 6, "Quantity"), -999999999999.0);
    EXPECT_EQ(w.ScopeQuestions, 3);
}

TEST_F(PosteMinuteGroupsTest, CancellingTheScopePutsTheQuantityAndTheTotalsBack)
{
    ScopePoste& w = openGroups(TwoGroups);
    const double supplies = w.Minute.PxTotalFo;
    w.Choice = -1;
    typeQuantity(w, 1, QStringLiteral("3"));
    EXPECT_EQ(w.ScopeQuestions, 1);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 1, "Quantity"), 2);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 1, "TotalSupply"), 20);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 2, "Quantity"), 4);
    EXPECT_DOUBLE_EQ(w.MinuteView().MinuteBook().sheet(1).number(rowOf(w, 1), column(w, minute::SlotQuantity)), 2);
    EXPECT_DOUBLE_EQ(w.MinuteView().MinuteBook().sheet(1).number(rowOf(w, 1), column(w, minute::SlotTotalSupply)), 20);
    EXPECT_DOUBLE_EQ(w.Minute.PxTotalFo, supplies);

    // Out of range: refused with its message, nothing asked.
    testsupport::Ui().expectBox(Text(5569));
    typeQuantity(w, 1, QStringLiteral("-1000000000000"));
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 1, "Quantity"), 2);
    EXPECT_EQ(w.ScopeQuestions, 1);
}

// Levels 1, 2, 3 and 5: quantities follow the level above times their quantity per unit.
const std::vector<GroupLine> Levels = {
    {1, 8, 0, {}, 1, 0}, {2, 2, 0, {}, 2, 0.25}, {3, 1, 1, {}, 3, 2.5}, {4, 7, 0, {}, 5, 3}, {5, 1, 0, {}, 1, 0},
};

TEST_F(PosteMinuteGroupsTest, LevelQuantitiesCascadeThroughTheGroupLevelColumn)
{
    ScopePoste& w = openGroups(Levels, true);
    ASSERT_GT(column(w, 37), 0);
    ASSERT_GT(column(w, 38), 0);
    typeQuantity(w, 2, QStringLiteral("4"));
    EXPECT_EQ(w.ScopeQuestions, 0);
    // Level 3 under the level-2 row of quantity 4, 2.5 per unit: 10; the level 5 row ends the cascade.
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 3, "Quantity"), 10);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 3, "TotalSupply"), 10);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 4, "Quantity"), 7);
    // The typed row's own quantity per unit follows its parent of quantity 8.
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 2, "FreeUSERNumField03"), 0.5);
    EXPECT_DOUBLE_EQ(w.MinuteView().MinuteBook().sheet(1).number(rowOf(w, 2), column(w, 38)), 0.5);

    // A quantity per unit typed on the level-3 row: 4 x 3, and the line costed again.
    Type(w, rowOf(w, 3), column(w, 38), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 3, "FreeUSERNumField03"), 3);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 3, "Quantity"), 12);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 3, "TotalSupply"), 12);
    EXPECT_DOUBLE_EQ(w.MinuteView().MinuteBook().sheet(1).number(rowOf(w, 3), column(w, minute::SlotQuantity)), 12);
}

TEST_F(PosteMinuteGroupsTest, GroupLevelsAreRaisedLoweredAndDissolved)
{
    ScopePoste& w = openGroups({{1, 1, 10}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}}, true);
    // The level column shown brings the group tools.
    EXPECT_EQ(w.Find<toolbars::ToolStateWindow>()->ToolState().Minute.SHAREDColGroupStructure, column(w, 37));
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const auto levels = [&] {
        std::vector<double> found;
        for (int line = 1; line <= 4; ++line) {
            found.push_back(Stored(w, GroupTask, line, "FreeUSERNumField02"));
            EXPECT_DOUBLE_EQ(s.number(rowOf(w, line), column(w, 37)), found.back());
        }
        return found;
    };
    const auto perUnits = [&] {
        std::vector<double> found;
        for (int line = 1; line <= 4; ++line)
            found.push_back(Stored(w, GroupTask, line, "FreeUSERNumField03"));
        return found;
    };
    s.setSelection(sheet::Range::rows(rowOf(w, 1), rowOf(w, 3)));
    w.MinuteView().ChangeMinuteGroupLevel(true);
    EXPECT_EQ(levels(), (std::vector<double>{1, 2, 2, 0}));
    EXPECT_EQ(perUnits(), (std::vector<double>{0, 3, 4, 0}));
    s.setSelection(sheet::Range::rows(rowOf(w, 1), rowOf(w, 3)));
    w.MinuteView().ChangeMinuteGroupLevel(true);
    EXPECT_EQ(levels(), (std::vector<double>{2, 3, 3, 0}));
    for (int i = 0; i < 2; ++i) {
        s.setSelection(sheet::Range::rows(rowOf(w, 1), rowOf(w, 3)));
        w.MinuteView().ChangeMinuteGroupLevel(false);
    }
    EXPECT_EQ(levels(), (std::vector<double>{0, 1, 1, 0}));
    // Levels 0 and 1 only: the group is dissolved after the question on its quantities per unit.
    testsupport::Ui().expectBox(Text(8216), ui::vbYes);
    s.setSelection(sheet::Range::rows(rowOf(w, 1), rowOf(w, 3)));
    w.MinuteView().ChangeMinuteGroupLevel(false);
    EXPECT_EQ(levels(), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(perUnits(), (std::vector<double>{0, 0, 0, 0}));
    // A selection running into the next task changes nothing.
    testsupport::Ui().expectBox(Text(4628));
    s.setSelection(sheet::Range::rows(rowOf(w, 3), s.lastRow()));
    w.MinuteView().ChangeMinuteGroupLevel(true);
    EXPECT_EQ(levels(), (std::vector<double>{0, 0, 0, 0}));
}

// A level typed into the group level column: 0 to 9 stored, the brackets drawn
// again a moment later, the minute left to recalculate.
TEST_F(PosteMinuteGroupsTest, ATypedGroupLevelIsCheckedAndTheBracketsDrawnAgain)
{
    ScopePoste& w = openGroups({{1, 1, 10}, {2, 3, 1}, {3, 4, 1}}, true);
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int level = column(w, 37);
    ASSERT_GT(level, 0);
    const std::size_t bracketsBefore = s.objects().size();
    for (const QString& refused : {QStringLiteral("10"), QStringLiteral("-1"), QStringLiteral("deux")}) {
        SCOPED_TRACE(refused.toStdString());
        testsupport::Ui().expectBox(refused == QLatin1String("deux") ? Text(4866) : Text(8179));
        Type(w, rowOf(w, 2), level, refused);
        EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 2, "FreeUSERNumField02"), 0);
        EXPECT_FALSE(w.TimerGroupStructure.isActive());
    }
    Type(w, rowOf(w, 1), level, QStringLiteral("1"));
    Type(w, rowOf(w, 2), level, QStringLiteral("2,4"));
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 1, "FreeUSERNumField02"), 1);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 2, "FreeUSERNumField02"), 2);
    EXPECT_DOUBLE_EQ(s.number(rowOf(w, 2), level), 2);
    EXPECT_TRUE(w.Minute.MinuteInErrorCalc);
    EXPECT_TRUE(w.TimerGroupStructure.isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.TimerGroupStructure.isActive(); }));
    EXPECT_GT(s.objects().size(), bracketsBefore);
}

// The automatic modifications open on the open minute or on the lines around the
// selection; once a request has run every minute is due for recalculation.
TEST_F(PosteMinuteGroupsTest, AutomaticModificationsOpenOnTheMinuteOrItsSelectedLines)
{
    ScopePoste& w = openGroups({{1, 1, 10}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}});
    QStringList requests;
    w.AutoModifications = [&](requests::ModifAuto& d) {
        requests << d.Text2->toPlainText();
        EXPECT_EQ(d.TargetTaskKey, GroupTask);
        EXPECT_EQ(d.Text1->text(), Text(668) + QLatin1Char(' ') + w.windowTitle());
        d.Button[8]->click();
    };
    w.MinuteView().CommitAndBeginTrans(0, Text(4737));
    w.MinuteView().MMnuCalcItem_Click(11);
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    s.setSelection(sheet::Range::rows(rowOf(w, 2), rowOf(w, 3)));
    w.MinuteView().CommitAndBeginTrans(0, Text(4737));
    w.MinuteView().MMnuCalcItem_Click(11);
    EXPECT_EQ(requests, (QStringList{Text(5980), Text(5982) + QStringLiteral(" 1 ") + Text(2614) +
                                                     QStringLiteral(" 4 ") + Text(975)}));
    const auto unmarked = [&] {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM Minute WHERE LineNumber = 0 AND (Unit IS NULL OR Unit <> 'RECALC!')"),
            {}, dao::dbOpenSnapshot);
        return r(0).Value().toInt();
    };
    EXPECT_GT(unmarked(), 0) << "closed without a request: nothing changes";
    w.AutoModifications = [](requests::ModifAuto& d) {
        requests::G().AutoModificationApplied = true;
        d.Button[8]->click();
    };
    w.MinuteView().MMnuCalcItem_Click(11);
    EXPECT_EQ(unmarked(), 0);
    EXPECT_TRUE(w.F1Book1(2)->isEnabled());
}

// From the task sheet the automatic modifications cover the whole estimate, whatever scope was left.
TEST_F(PosteMinuteGroupsTest, AutomaticModificationsFromTheTaskSheetCoverTheWholeEstimate)
{
    ScopePoste& w = openGroups(TwoGroups);
    w.MenuStrip(QStringLiteral("A"));
    G().DialogParam3 = QStringLiteral("stale scope");
    G().DialogParam4 = GroupTask;
    int shown = 0;
    w.AutoModifications = [&](requests::ModifAuto& d) {
        ++shown;
        EXPECT_EQ(d.Text2->toPlainText(), Text(5980));
        EXPECT_TRUE(d.TargetTaskKey.isEmpty());
        d.Button[8]->click();
    };
    w.Prices().MnuCalcItem_Click(11);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(G().DialogParam3.isEmpty());
}

TEST_F(PosteMinuteGroupsTest, GroupLevelToolsNeedBothGroupColumns)
{
    ScopePoste& w = openGroups(TwoGroups);
    w.MinuteView().MinuteBook().sheet(1).setSelection(sheet::Range::rows(rowOf(w, 1), rowOf(w, 3)));
    testsupport::Ui().expectBox(Text(8210));
    w.MinuteView().ChangeMinuteGroupLevel(true);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 1, "FreeUSERNumField02"), 0);
    EXPECT_EQ(w.Find<toolbars::ToolStateWindow>()->ToolState().Minute.SHAREDColGroupStructure, 0);
}

// Whether the selected minute rows lie within a group: from the lines' group marks, or from
// the group level column when the minute shows one; never in view N.
TEST_F(PosteMinuteGroupsTest, RowsOnAGroupByTheirMarks)
{
    // Headings 1 and 4 ("F"), members 2, 3 and 5 ("G"), line 6 alone.
    ScopePoste& w = openGroups(TwoGroups);
    expectOnAGroup(
        w, {{2, 2, true}, {5, 5, true}, {1, 1, false}, {6, 6, false}, {2, 3, true}, {1, 3, false}, {3, 6, false}});
    // A row past the last line is no member.
    w.MinuteView().MinuteBook().sheet(1).setSelection(sheet::Range::rows(rowOf(w, 5), rowOf(w, 6) + 1));
    EXPECT_FALSE(w.MinuteView().RowIsOnAGroup());
    w.TheWhereAmIString = QStringLiteral("N");
    expectOnAGroup(w, {{2, 2, false}, {2, 3, false}});
}

TEST_F(PosteMinuteGroupsTest, RowsOnAGroupByTheirLevels)
{
    // Every line is marked "G": the levels decide once their column is shown.
    const QString member = QStringLiteral("  G");
    ScopePoste& w = openGroups({{1, 1, 1, member, 1},
                                {2, 1, 1, member, 2},
                                {3, 1, 1, member, 2},
                                {4, 1, 1, member, 0},
                                {5, 1, 1, member, 9},
                                {6, 1, 1, member, 8},
                                {7, 1, 1, member, 3}},
                               true);
    ASSERT_GT(w.Minute.Map.SHAREDColGroupStructure, 0);
    expectOnAGroup(w, {{1, 1, true},
                       {6, 6, true},
                       {4, 4, false},
                       {5, 5, false},
                       {1, 3, true},
                       {2, 3, true},
                       {2, 4, false},
                       {4, 6, false},
                       {6, 7, false},
                       {5, 7, false}});
    // A level that cannot be read: the current row counts as on a group, a range holding it does not.
    w.MinuteView().MinuteBook().sheet(1).setText(rowOf(w, 4), w.Minute.Map.SHAREDColGroupStructure,
                                                 QStringLiteral("x"));
    expectOnAGroup(w, {{4, 4, true}, {4, 6, false}, {3, 4, false}});
    w.TheWhereAmIString = QStringLiteral("N");
    expectOnAGroup(w, {{1, 1, false}, {1, 3, false}});
}

TEST_F(PosteMinuteGroupsTest, AHeadingForcedPriceAsksBeforeForcingItsMembers)
{
    ScopePoste& w = openGroups(TwoGroups);
    const int price = column(w, minute::SlotFreeDouble2);
    const int heading = rowOf(w, 1);
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    // A refused price leaves the members alone and asks nothing.
    testsupport::Ui().expectBox(Text(5474));
    Type(w, heading, price, QStringLiteral("-5"));
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 2, "FreeDouble2"), 0);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 1, "FreeDouble2"), 0);

    // No: the heading line alone is forced.
    testsupport::Ui().expectBox(Text(7795), ui::vbNo);
    Type(w, heading, price, QStringLiteral("12.345"));
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 1, "FreeDouble2"), 12.35);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 2, "FreeDouble2"), 0);
    // Yes: the members are forced to zero, the next group is not.
    testsupport::Ui().expectBox(Text(7795), ui::vbYes);
    Type(w, heading, price, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 1, "FreeDouble2"), -1);
    EXPECT_EQ(s.text(heading, price), minute::ForcedZeroText(w.Options.SharedRoundedMinute));
    for (const int line : {2, 3}) {
        EXPECT_DOUBLE_EQ(Stored(w, GroupTask, line, "FreeDouble2"), -1);
        EXPECT_EQ(s.text(rowOf(w, line), price), minute::ForcedZeroText(w.Options.SharedRoundedMinute));
    }
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 5, "FreeDouble2"), 0);
    // Clearing the heading's price asks to unforce the members.
    testsupport::Ui().expectBox(Text(7790), ui::vbYes);
    Type(w, heading, price, QString());
    for (const int line : {1, 2, 3})
        EXPECT_DOUBLE_EQ(Stored(w, GroupTask, line, "FreeDouble2"), 0);
}

TEST_F(PosteMinuteGroupsTest, UserColumnsTakeNumbersDatesAndListEntries)
{
    ScopePoste& w = openGroups(TwoGroups);
    auto& defs = G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)];
    defs[39] = defs[36];
    defs[39].NumberFormat = QStringLiteral("dd/mm/yyyy");
    defs[39].PositionOfField = 70;
    defs[40] = defs[36];
    defs[40].ListBox = true;
    defs[40].SummarySheet = 20;
    defs[40].PositionOfField = 71;
    defs[36].PositionOfField = 72;
    defs[36].NumberFormat = QStringLiteral("0.0000");
    w.MinuteView().FullyRebindTheODBC();
    w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(20).setText(7, 2, QStringLiteral("Cuivre"));
    const int row = rowOf(w, 6);
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const struct {
        int field;
        QString typed;
        QString box;
        double stored;
        QString shown; // empty: the cell holds the number `stored`
    } cases[] = {
        {36, "-999999999999", {}, -999999999999.0, {}},
        {36, "-1000000000000", Text(6638), -999999999999.0, {}},
        {36, "1.23456", {}, 1.2346, {}},
        {36, "NaN", "NaN " + Text(4866), 1.2346, {}},
        {36, "-inf", "-inf " + Text(4866), 1.2346, {}},
        {39, "25/12/2024", {}, 45651, {}},
        {39, "pas une date", "Date invalide", 45651, {}},
        {39, "0", {}, 0, {}},
        {40, "3", {}, 3, "003 - Cuivre"},
        {40, "500", Text(7241), 3, "003 - Cuivre"},
        {40, "0", {}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        if (!c.box.isEmpty())
            testsupport::Ui().expectBox(c.box);
        const int col = column(w, c.field);
        ASSERT_GT(col, 0);
        Type(w, row, col, c.typed);
        const QString name = QStringLiteral("FreeUSERNumField%1").arg(c.field - 35, 2, 10, QLatin1Char('0'));
        EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 6, name.toLatin1().constData()), c.stored);
        if (c.shown.isNull())
            EXPECT_DOUBLE_EQ(s.number(row, col), c.stored);
        else
            EXPECT_EQ(s.text(row, col), c.shown);
    }
    // No cell of the number column, its totals included, holds an error.
    const int numbers = column(w, 36);
    for (int r = 1; r <= s.lastRow(); ++r)
        EXPECT_FALSE(s.text(r, numbers).startsWith(QLatin1Char('#'))) << r;
    EXPECT_TRUE(w.NeedEnvirRefresh);
}

// A line that could not be recalculated leaves no restore pending for the next
// edit: a user column typed afterwards shows the value it stores.
TEST_F(PosteMinuteGroupsTest, AnEarlierRestoreNeverHidesAStoredUserValue)
{
    ScopePoste& w = openGroups(TwoGroups);
    auto& defs = G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)];
    defs[36].PositionOfField = 72;
    defs[36].Width = 1000;
    defs[36].NumberFormat = QStringLiteral("0.00");
    w.MinuteView().FullyRebindTheODBC();
    const int row = rowOf(w, 6);
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET PriceOff = 150 WHERE TaskIndex = ? AND LineNumber = 6"),
                        {GroupTask});
    testsupport::Ui().expectBox(Text(3963));
    typeQuantity(w, 6, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 6, "Quantity"), 1);
    Type(w, row, column(w, 36), QStringLiteral("42"));
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 6, "FreeUSERNumField01"), 42);
    EXPECT_DOUBLE_EQ(w.MinuteView().MinuteBook().sheet(1).number(row, column(w, 36)), 42);
}

TEST_F(PosteMinuteGroupsTest, ALineCarriesItsValuesOverEveryTaskAndCanBeUndone)
{
    ScopePoste& w = openGroups(TwoGroups);
    const QString task12 = QStringLiteral("0101020000000000");
    const QString task2 = QStringLiteral("0102000000000000");
    const auto add = [&](const QString& task, int line, const QString& description, const QString& unit) {
        w.WPRObject.Execute(QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Quantity, "
                                           "TotalCost, FreeField) VALUES (?, ?, ?, ?, 2, 7, '')"),
                            {task, line, description, unit});
    };
    w.WPRObject.Execute(QStringLiteral("DELETE FROM Minute WHERE TaskIndex IN (?, ?)"), {task12, task2});
    // A header line that happens to read like the line keeps its mark and totals.
    add(task12, 0, QStringLiteral("1.2"), QString());
    add(task12, 1, QStringLiteral(" ligne 6 "), QStringLiteral("u"));
    add(task2, 0, QStringLiteral("Ligne 6"), QStringLiteral("RECALC!"));
    add(task2, 1, QStringLiteral("Ligne 6"), QStringLiteral("u"));
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET Unit = 'm' WHERE TaskIndex = ? AND LineNumber = 6"),
                        {GroupTask});
    w.MinuteView().FullyRebindTheODBC();
    const auto carry = [&](bool exact) {
        w.CarryOver = [exact](minute::ReportData& d) {
            d.SSCheck1[1]->setChecked(true); // Unit
            d.SSCheck1[3]->setChecked(true); // PricePerUnit
            d.SSCheck[minute::ReportData::KeyCount]->setChecked(exact);
            d.Command1->click();
        };
        w.MinuteView().MinuteBook().sheet(1).setActiveCell(rowOf(w, 6), column(w, minute::SlotDescription));
        w.MinuteView().CommitAndBeginTrans(0, Text(5830));
        w.MinuteView().MMnuCalcItem_Click(13);
    };
    carry(false);
    EXPECT_EQ(w.Carried, Text(4492) + QStringLiteral(" 2"));
    for (const QString& task : {task12, task2}) {
        EXPECT_DOUBLE_EQ(Stored(w, task, 1, "PricePerUnit"), 3);
        EXPECT_EQ(StoredValue(w, task, 1, "Unit").toString(), QStringLiteral("m"));
        EXPECT_EQ(StoredValue(w, task, 0, "Unit").toString(), QStringLiteral("RECALC!"));
    }
    EXPECT_DOUBLE_EQ(Stored(w, task2, 0, "TotalCost"), 7);
    EXPECT_DOUBLE_EQ(Stored(w, task2, 0, "PricePerUnit"), 0);
    EXPECT_TRUE(w.MinuteView().UndoPending());

    // Undo puts every task back.
    w.MinuteView().RollBackTheTrans();
    EXPECT_DOUBLE_EQ(Stored(w, task12, 1, "PricePerUnit"), 0);
    EXPECT_DOUBLE_EQ(Stored(w, task2, 1, "PricePerUnit"), 0);
    EXPECT_EQ(StoredValue(w, task12, 0, "Unit").toString(), QString());

    // Exact keys: the line whose description differs in case and blanks is left alone.
    carry(true);
    EXPECT_EQ(w.Carried, Text(4492) + QStringLiteral(" 1"));
    EXPECT_DOUBLE_EQ(Stored(w, task12, 1, "PricePerUnit"), 0);
    EXPECT_DOUBLE_EQ(Stored(w, task2, 1, "PricePerUnit"), 3);
}

} // namespace
} // namespace estimatewindow

namespace estimatewindow {
namespace {

// The grid row of minute field `field`, -1 when it is not listed.
int GridRowOf(const minute::ReportValues& d, int field, const minute::ColumnMap& map)
{
    const sheet::Sheet& grid = d.F1Book1->sheet();
    for (int row = 1; row <= grid.rowCount(); ++row)
        if (map.GetTheColFromField(field) > 0 && grid.text(row, 1) == QStringLiteral("F%1").arg(field))
            return row;
    return -1;
}

class PosteValuesGridTest : public PosteMinuteGroupsTest {
protected:
    // Lines 1..4 of quantities q1, q2, q3 and 7; the value columns captioned "F" + field number,
    // `configure` changes the column definitions before the minute is shown.
    ScopePoste& openLines(double q1, double q2, double q3,
                          const std::function<void(decltype(G().Estimates.ColumnDefs)::value_type&)>& configure = {})
    {
        startup::BuildMinuteFieldTable();
        Poste& w = open(MakeGroupEstimate({{1, q1, 10}, {2, q2, 10}, {3, q3, 10}, {4, 7, 10}}));
        auto& defs = G().Estimates.ColumnDefs[std::size_t(w.QuotationID)];
        for (int field : std::initializer_list<int>{minute::SlotDescription, minute::SlotQuantity, minute::SlotPriceOff,
                                                    minute::SlotCoeffOnPrice, minute::SlotSupplyKind, 35})
            defs[std::size_t(field)].ShownFieldName = QStringLiteral("F%1").arg(field);
        if (configure)
            configure(defs);
        w.Catalog()->setCurrentItem(tasks::FindTreeItem(*w.Catalog(), 2));
        w.MenuStrip(QStringLiteral("M"));
        return static_cast<ScopePoste&>(w);
    }
    // Selects whole rows of lines 1..3 and runs the values grid through the Edit menu.
    void runGrid(ScopePoste& w, std::function<void(minute::ReportValues&)> fill)
    {
        sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
        sheet::Selection selection;
        selection.areas = {{rowOf(w, 1), 1, rowOf(w, 3), sheet::MaxCols}};
        selection.active = {rowOf(w, 1), column(w, minute::SlotQuantity)};
        s.setSelection(selection);
        w.ValuesGrid = std::move(fill);
        w.MinuteView().CommitAndBeginTrans(0, Text(7791));
        w.MinuteView().MMnuEditItem_Click(29);
    }
};

TEST_F(PosteValuesGridTest, ASharedValueShowsAndATypedOneGoesIntoEverySelectedLine)
{
    ScopePoste& w = openLines(2, 2, 2);
    bool shown = false;
    runGrid(w, [&](minute::ReportValues& d) {
        const int row = GridRowOf(d, minute::SlotQuantity, w.Minute.Map);
        ASSERT_GT(row, 0);
        shown = d.F1Book1->sheet().number(row, 2) == 2;
        d.F1Book1->sheet().setEntry(row, 2, QStringLiteral("5"));
        d.Command1->click();
    });
    EXPECT_TRUE(shown);
    for (int line : {1, 2, 3})
        EXPECT_EQ(Stored(w, GroupTask, line, "Quantity"), 5) << line;
    EXPECT_EQ(Stored(w, GroupTask, 4, "Quantity"), 7) << "a line outside the selection keeps its value";
    EXPECT_EQ(Stored(w, GroupTask, 2, "TotalSupply"), 50) << "the minute is recalculated";
}

TEST_F(PosteValuesGridTest, DifferingValuesShowGreyAndStayUnlessTyped)
{
    ScopePoste& w = openLines(2, 3, 2);
    runGrid(w, [&](minute::ReportValues& d) {
        const sheet::Sheet& grid = d.F1Book1->sheet();
        const int row = GridRowOf(d, minute::SlotQuantity, w.Minute.Map);
        ASSERT_GT(row, 0);
        EXPECT_TRUE(grid.text(row, 2).isEmpty());
        EXPECT_EQ(grid.format(row, 2).fill.foreground, 14737632u);
        d.Command1->click();
    });
    EXPECT_EQ(Stored(w, GroupTask, 2, "Quantity"), 3);
    runGrid(w, [&](minute::ReportValues& d) {
        d.F1Book1->sheet().setEntry(GridRowOf(d, minute::SlotQuantity, w.Minute.Map), 2, QStringLiteral("4"));
        d.Command2->click();
    });
    EXPECT_EQ(Stored(w, GroupTask, 2, "Quantity"), 3) << "Cancel writes nothing";
    runGrid(w, [&](minute::ReportValues& d) {
        d.F1Book1->sheet().setEntry(GridRowOf(d, minute::SlotQuantity, w.Minute.Map), 2, QStringLiteral("4"));
        d.Command1->click();
    });
    for (int line : {1, 2, 3})
        EXPECT_EQ(Stored(w, GroupTask, line, "Quantity"), 4) << line;
}

TEST_F(PosteValuesGridTest, ValuesAreKeptInTheirFieldsRangeAndTheAttachmentFieldIsNeverListed)
{
    // The zipped attachment field shown as a typed column; the description locked by the user.
    ScopePoste& w = openLines(1, 1, 1, [](auto& defs) {
        int position = 64;
        for (int field : {35, int(minute::SlotPriceOff), int(minute::SlotCoeffOnPrice)}) {
            defs[std::size_t(field)].PositionOfField = qint16(position++);
            defs[std::size_t(field)].Width = 1000;
            defs[std::size_t(field)].AllowEntry = 1;
        }
        defs[minute::SlotDescription].AllowEntry = 2;
    });
    // Whatever a layout does with it, the attachment field's column stands open in the sheet.
    const int attachment = column(w, 35);
    ASSERT_GT(attachment, 0);
    w.MinuteView().MinuteBook().sheet(1).setColHidden(attachment, attachment, false);
    w.MinuteView().MinuteBook().sheet(1).setColWidth(attachment, attachment, 1000);
    // The caption the view gives the field, as the grid would show it.
    const QString attachmentCaption = G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)][35].ShownFieldName;
    ASSERT_FALSE(attachmentCaption.isEmpty());
    bool listedTheOthers = false;
    runGrid(w, [&](minute::ReportValues& d) {
        const sheet::Sheet& grid = d.F1Book1->sheet();
        for (int row = 1; row <= grid.rowCount(); ++row) {
            EXPECT_NE(grid.text(row, 1), attachmentCaption);
            EXPECT_NE(grid.text(row, 1), QStringLiteral("F2")) << "a column locked by the user is left out";
        }
        ASSERT_GT(GridRowOf(d, minute::SlotPriceOff, w.Minute.Map), 0);
        listedTheOthers = GridRowOf(d, minute::SlotQuantity, w.Minute.Map) > 0;
        d.F1Book1->sheet().setEntry(GridRowOf(d, minute::SlotPriceOff, w.Minute.Map), 2, QStringLiteral("150"));
        d.F1Book1->sheet().setEntry(GridRowOf(d, minute::SlotCoeffOnPrice, w.Minute.Map), 2, QStringLiteral("12"));
        d.Command1->click();
    });
    EXPECT_TRUE(listedTheOthers);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 2, "PriceOff"), 99.99);
    EXPECT_DOUBLE_EQ(Stored(w, GroupTask, 3, "CoeffOnPrice"), 5);
    EXPECT_EQ(minute::ConvertGridValue(minute::SlotCoeffOnTime, minute::ValueRowKind::Number, "0").toDouble(), 0.1);
    EXPECT_EQ(minute::ConvertGridValue(minute::SlotSupplyKind, minute::ValueRowKind::List, "03 - Cuivre").toInt(), 3);
    EXPECT_EQ(minute::ConvertGridValue(minute::SlotDescription, minute::ValueRowKind::Text, QString(300, 'x'))
                  .toString()
                  .size(),
              250);
}

} // namespace
} // namespace estimatewindow

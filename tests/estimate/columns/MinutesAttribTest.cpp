#include "ColumnsFixture.h"
#include "TestSupport.h"

#include "database/Globals.h"
#include "estimate/columns/MinutesAttrib.h"
#include "estimate/columns/NameACol.h"
#include "estimate/columns/ShownColumnListView.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace columns;
using startup::Text;

namespace {

class MinutesAttribTest : public ColumnsFixture {
protected:
    void SetUp() override
    {
        ColumnsFixture::SetUp();
        definer_ = std::make_unique<MinutesAttrib>(0, false, calc::SubstitutionColumns{});
        definer_->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override { database::G().RunModal = nullptr; }
    void select(int index)
    {
        definer_->ListView2->setFocus();
        definer_->ListView2->setCurrentItem(definer_->ListView2->topLevelItem(index));
    }
    int indexOfSlot(int slot) const
    {
        const auto& items = definer_->ShownItems();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].Kind == ShownItemKind::Field && items[i].Slot == slot)
                return int(i);
        return -1;
    }
    // Clicks the name box of `slot`'s column; the naming dialog answers `name` (cancels when null).
    void rename(int slot, const QString& name)
    {
        database::G().RunModal = [name](QDialog& dialog) {
            auto& naming = dynamic_cast<NameACol&>(dialog);
            if (name.isNull()) {
                naming.Command2->click();
                return;
            }
            naming.Combo1->setEditText(name);
            naming.Command1->click();
        };
        select(indexOfSlot(slot));
        QTest::mouseClick(definer_->Text2, Qt::LeftButton);
    }
    QString nameOf(int slot) const { return definer_->Work().ColumnWork[std::size_t(slot)].ShownFieldName; }
    std::unique_ptr<MinutesAttrib> definer_;
};

TEST_F(MinutesAttribTest, NamesAreCutCheckedAgainstTheShownColumnsAndReservedNamesWarn)
{
    rename(User1, QStringLiteral("Métrage"));
    EXPECT_EQ(nameOf(User1), QStringLiteral("Métrage"));
    rename(User1, QString());
    EXPECT_EQ(nameOf(User1), QStringLiteral("Métrage"));
    rename(User1, QString(40, QLatin1Char('x')));
    EXPECT_EQ(nameOf(User1), QString(35, QLatin1Char('x')));
    rename(User1, QStringLiteral("Métrage"));
    // Another shown column's name, in any case, is refused; one not shown does not count.
    testsupport::Ui().expectBox(Text(4299) + QStringLiteral(" MÉTRAGE ") + Text(2574) + QStringLiteral("01 !"));
    rename(User2, QStringLiteral("MÉTRAGE"));
    EXPECT_EQ(nameOf(User2), startup::G().Estimates.ViewColumnDefs[0][User2].ShownFieldName);
    definer_->Work().ColumnWork[40].ShownFieldName = QStringLiteral("Caché");
    rename(User2, QStringLiteral("caché"));
    EXPECT_EQ(nameOf(User2), QStringLiteral("caché"));
    // Only the letter case of its own name changes.
    rename(User1, QStringLiteral("métrage"));
    EXPECT_EQ(nameOf(User1), QStringLiteral("métrage"));
    // The level column without a companion column warns, and the name stays.
    testsupport::Ui().expectBox(Text(8210));
    rename(User2, Text(8178));
    EXPECT_EQ(nameOf(User2), Text(8178));
}

TEST_F(MinutesAttribTest, SubColumnWidthsKeepTheirLimits)
{
    AddKindColumn(definer_->Work().Kinds, 3);
    definer_->RebuildLists(QString());
    const int header = indexOfSlot(User2) + 1;
    const struct {
        int subColumn;
        const char* typed;
        int twips;
    } cases[] = {
        {1, "50", 2835}, {1, "5", 2835}, // 5 mm is the box's own passing value: ignored
        {1, "0", 0},     {0, "0", 250},  {0, "20", 1134},
    };
    for (const auto& c : cases) {
        select(header + 1 + c.subColumn);
        definer_->Text1->clear();
        QTest::keyClicks(definer_->Text1, QString::fromLatin1(c.typed));
        EXPECT_EQ(definer_->Work().Kinds.Widths[std::size_t(c.subColumn)][0], c.twips) << c.typed;
    }
    // Sub-column 1, of width 0, shows as not shown; cleared, it takes its default width (35 mm).
    select(header + 2);
    EXPECT_TRUE(definer_->SSCheck1->isChecked());
    EXPECT_FALSE(definer_->Text1->isEnabled());
    definer_->SSCheck1->click();
    EXPECT_EQ(definer_->Work().Kinds.Widths[1][0], 1984);
    select(header + 2);
    definer_->SSCheck1->click();
    EXPECT_EQ(definer_->Work().Kinds.Widths[1][0], 0);
}

TEST_F(MinutesAttribTest, AKindRemovedFromTheShownListIsSelectedInItsKindList)
{
    AddKindColumn(definer_->Work().Kinds, 102);
    definer_->RebuildLists(QString());
    select(indexOfSlot(User2) + 2);
    ASSERT_TRUE(definer_->Command1[MinutesAttrib::RemoveKind]->isEnabled());
    definer_->Command1[MinutesAttrib::RemoveKind]->click();
    EXPECT_EQ(FindKindColumn(definer_->Work().Kinds, 102), -1);
    EXPECT_EQ(definer_->ListView4->currentItem(), definer_->ListView4->topLevelItem(1));
    EXPECT_EQ(definer_->ListView4->currentItem()->text(1), Text(4482));
    EXPECT_TRUE(definer_->Command1[MinutesAttrib::AddKind]->isEnabled());
    // Esc presses the add-kind button while it is enabled, and the dialog stays.
    QTest::keyClick(definer_.get(), Qt::Key_Escape);
    EXPECT_GE(FindKindColumn(definer_->Work().Kinds, 102), 0);
    EXPECT_FALSE(definer_->Command1[MinutesAttrib::AddKind]->isEnabled());
    QTest::keyClick(definer_.get(), Qt::Key_Escape);
    EXPECT_TRUE(definer_->isVisible());
}

} // namespace

namespace {

TEST_F(MinutesAttribTest, ResetAnsweredNoKeepsTheColumnsAndYesGivesTheDefaults)
{
    AddKindColumn(definer_->Work().Kinds, 3);
    definer_->Work().ColumnWork[User1].ShownFieldName = QStringLiteral("Métrage");
    const DefinerWork before = definer_->Work();
    testsupport::Ui().expectBox(Text(2647), ui::vbNo);
    definer_->Command1[MinutesAttrib::ResetButton]->click();
    EXPECT_EQ(definer_->Work().ColumnWork, before.ColumnWork);
    testsupport::Ui().expectBox(Text(2647), ui::vbYes);
    definer_->Command1[MinutesAttrib::ResetButton]->click();
    const DefinerWork& reset = definer_->Work();
    EXPECT_EQ(reset.Kinds, KindColumnWork{});
    EXPECT_EQ(reset.ColumnWork[User1].PositionOfField, 0);
    EXPECT_EQ(reset.ColumnWork[User1].ShownFieldName, minute::G().MinuteFieldDictionary[User1].FieldCaption);
    EXPECT_EQ(reset.ColumnWork[minute::SlotLineNumber].PositionOfField, 1);
    EXPECT_EQ(reset.MinuteFontSizeWork, 8);
}

class NomenclatureDefinerTest : public ColumnsFixture {};

TEST_F(NomenclatureDefinerTest, TheNomenclatureHasNoKindColumnsAndKeepsTheMinuteOnes)
{
    auto& e = startup::G().Estimates;
    e.KindColumnSettings[0][0][0] = 3;
    e.ViewColumnDefs[0][40].ShownFieldName = QStringLiteral("Repère");
    e.ViewColumnDefs[0][40].SummarySheet = 25;
    MinutesAttrib definer(0, true, calc::SubstitutionColumns{});
    definer.show();
    EXPECT_EQ(definer.windowTitle(), Text(2024));
    EXPECT_FALSE(definer.ListView3->isVisible());
    EXPECT_FALSE(definer.Command1[MinutesAttrib::AddKind]->isVisible());
    EXPECT_EQ(definer.Work().Kinds, KindColumnWork{});
    // A column added keeps its caption and list settings.
    for (int i = 0; i < definer.ListView1->topLevelItemCount(); ++i)
        if (definer.ListView1->topLevelItem(i)->data(0, Qt::UserRole).toInt() == 40)
            definer.ListView1->setCurrentItem(definer.ListView1->topLevelItem(i));
    definer.Command1[MinutesAttrib::AddField]->click();
    definer.Command1[MinutesAttrib::OkButton]->click();
    EXPECT_TRUE(definer.Validated());
    EXPECT_GT(e.ViewColumnDefs[0][40].PositionOfField, 0);
    EXPECT_EQ(e.ViewColumnDefs[0][40].ShownFieldName, QStringLiteral("Repère"));
    EXPECT_EQ(e.ViewColumnDefs[0][40].SummarySheet, 25);
    EXPECT_EQ(e.KindColumnSettings[0][0][0], 3);
}

} // namespace

/*
 * Drives FormulaEditor through its own widgets in column, group and formula-set mode, and checks
 * what reaches the MinutesAttrib it was opened from. A column formula travels through Text3 and a
 * group formula through Text4, while a formula set replaces members of Work(). In the first two
 * modes the in-cell edit must be finished before Command1 takes effect. Answers for file dialogs
 * and message boxes are queued with testsupport::Ui before the click that raises them.
 */
#include "ColumnsFixture.h"
#include "TestSupport.h"

#include "estimate/columns/FormulaEditor.h"
#include "estimate/columns/FormulaSetFile.h"
#include "estimate/columns/MinutesAttrib.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "startup/LanguageTable.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace columns;
using startup::Text;

namespace {

class FormulaEditorTest : public ColumnsFixture {
protected:
    void SetUp() override
    {
        // The definer is built for estimate 0, so the base class has to fill that slot and the
        // field table first.
        ColumnsFixture::SetUp();
        definer_ = std::make_unique<MinutesAttrib>(0, false, calc::SubstitutionColumns{});
    }
    // The editor of `slot`'s formula, shown with its in-cell edit started.
    std::unique_ptr<FormulaEditor> edit(int slot, FormulaEditor::Mode mode = FormulaEditor::Mode::ColumnFormula)
    {
        auto editor = std::make_unique<FormulaEditor>(*definer_, mode, slot);
        editor->show();
        // Handles the events queued by show(), so the tests find the in-cell edit already running.
        QCoreApplication::processEvents();
        return editor;
    }
    // Types `text` in place of the formula cell's entry and ends the edit.
    void type(FormulaEditor& editor, const QString& text)
    {
        editor.F1Book1->cellEditor()->setText(text);
        // A failed ASSERT leaves just this helper; the calling test runs on.
        ASSERT_TRUE(editor.F1Book1->finishEdit());
    }
    // Editors receive this object by reference, so it must outlive them. In the tests they are
    // locals, destroyed before the fixture.
    std::unique_ptr<MinutesAttrib> definer_;
};

TEST_F(FormulaEditorTest, AUserColumnFormulaOpensWithItsKindAndComesBackMarked)
{
    definer_->Text3->setText(QStringLiteral("@E2*2"));
    auto editor = edit(User1);
    // The leading @ selects the SumMark option and does not appear in the cell, where = takes its
    // place.
    EXPECT_TRUE(editor->Option1[FormulaEditor::SumMark]->isChecked());
    EXPECT_EQ(editor->F1Book1->editText(), QStringLiteral("=E2*2"));
    // The formula cell is row 2 of the column of user column 1 (G), red.
    EXPECT_EQ(editor->FormulaColumn(), 7);
    // The low byte of the colour is red, hence 0x0000FF.
    EXPECT_EQ(editor->Book().sheet(1).format(2, 7).fill.foreground, 0x0000FFu);
    EXPECT_EQ(editor->Book().sheet(1).text(1, 7), QStringLiteral("G"));
    editor->Command1->click(); // still editing: nothing
    EXPECT_FALSE(editor->Applied());
    ASSERT_TRUE(editor->F1Book1->finishEdit());
    // The option chosen at OK decides the mark, not the one the formula came with: @E2*2 goes back
    // as #E2*2.
    editor->Option1[FormulaEditor::TotalMark]->setChecked(true);
    editor->Command1->click();
    EXPECT_TRUE(editor->Applied());
    EXPECT_EQ(definer_->Text3->text(), QStringLiteral("#E2*2"));
}

TEST_F(FormulaEditorTest, AFormulaFieldHasNoKindAndWholeColumnsBecomeTheFormulaRow)
{
    definer_->Text3->setText(QString());
    auto editor = edit(Quantity);
    // Quantity is not a user column, so the mark options stay hidden and the formula comes back
    // without a mark.
    EXPECT_FALSE(editor->Option1[0]->isVisible());
    EXPECT_EQ(editor->F1Book1->editText(), QStringLiteral("="));
    // A reference to rows 1 to 65536 shrinks to row 2, the formula row: D1:D65536 becomes D2, and
    // $F$1:$F$65536 becomes $F$2 with its dollar signs kept. A2:A65536 starts at row 2, so it is
    // no whole column and stays as typed.
    type(*editor, QStringLiteral("=SUM(D1:D65536)+A2:A65536*$F$1:$F$65536"));
    editor->Command1->click();
    EXPECT_EQ(definer_->Text3->text(), QStringLiteral("SUM(D2)+A2:A65536*$F$2"));
}

TEST_F(FormulaEditorTest, AGroupFormulaComesBackWithoutMark)
{
    definer_->Text4->setText(QStringLiteral("SUM(F2)"));
    // The same user column offers the mark options in ColumnFormula mode; the mode hides them
    // here.
    auto editor = edit(User1, FormulaEditor::Mode::GroupFormula);
    EXPECT_FALSE(editor->Option1[0]->isVisible());
    ASSERT_TRUE(editor->F1Book1->finishEdit());
    editor->Command1->click();
    EXPECT_EQ(definer_->Text4->text(), QStringLiteral("SUM(F2)"));
}

TEST_F(FormulaEditorTest, FormulaSetsAreSavedAndOpenedAndOkHandsTheOpenedSetOver)
{
    const QString path = testsupport::Home() + QStringLiteral("Layout.PFM");
    definer_->Work().ColumnWork[User1].ColumnFormula = QStringLiteral("E2*F2");
    {
        // A formula set belongs to no single column, so the slot is -1. The block destroys this
        // editor before the second one opens.
        auto editor = edit(-1, FormulaEditor::Mode::FormulaSet);
        // The preview: sample lines in rows 3 and 11.
        const sheet::Sheet& s = editor->Book().sheet(1);
        EXPECT_EQ(s.text(3, 4), Text(2702));
        EXPECT_EQ(s.number(11, 5), 1);
        // The answer has no extension; the file that appears, and the path kept in SharedPFMFile,
        // end in .PFM.
        testsupport::Ui().expectSaveFile(testsupport::Home() + QStringLiteral("Layout"));
        editor->Command6->click();
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(definer_->SharedPFMFile, path);
        // OK without a set opened hands nothing over.
        definer_->Work().ColumnWork[User1].ColumnFormula = QStringLiteral("G2");
        editor->Command3->click();
        EXPECT_FALSE(editor->Validated());
        EXPECT_EQ(definer_->Work().ColumnWork[User1].ColumnFormula, QStringLiteral("G2"));
    }
    auto editor = edit(-1, FormulaEditor::Mode::FormulaSet);
    testsupport::Ui().expectOpenFiles({path});
    editor->Command5->click();
    // Once a set is open, Command3 carries another caption and its click hands the set over.
    EXPECT_EQ(editor->Command3->text(), Text(804));
    EXPECT_EQ(editor->windowTitle(), Text(1001) + QStringLiteral("Layout.pfm]"));
    // Opening alone changes nothing in the definer: the set stays with the editor until OK.
    EXPECT_EQ(definer_->Work().ColumnWork[User1].ColumnFormula, QStringLiteral("G2"));
    editor->Command3->click();
    EXPECT_TRUE(editor->Validated());
    EXPECT_EQ(definer_->Work().ColumnWork[User1].ColumnFormula, QStringLiteral("E2*F2"));
    EXPECT_EQ(definer_->Work().ColumnWork[35].ShownFieldName, Text(1657)); // "(!)" only in the editor
}

TEST_F(FormulaEditorTest, ADamagedSetIsRefusedAndTheEditorClosesHandingNothingOver)
{
    const QString path = testsupport::Home() + QStringLiteral("Cut.PFM");
    FormulaSetError error;
    ASSERT_TRUE(WriteFormulaSet(path, definer_->Work(), error));
    // Keeping the first 3000 characters of a good file makes it end too early for the reader.
    testsupport::WriteFile(path, testsupport::ReadFile(path).left(3000));
    // A full copy, so that the comparison at the end catches a change in members the test does not
    // name.
    const DefinerWork before = definer_->Work();
    auto editor = edit(-1, FormulaEditor::Mode::FormulaSet);
    testsupport::Ui().expectOpenFiles({path}).expectBox(Text(3450));
    editor->Command5->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(editor->Validated());
    EXPECT_EQ(definer_->Work(), before);
}

} // namespace

/*
 * Drives the dialog that defines the columns of the minute sheet and checks what it leaves behind
 * in the column definitions, the sheet and the window. The fixture opens a small generated
 * estimate on its minute, then replaces the global RunModal hook, so that a dialog opened by the
 * window is handled by test code instead of waiting for a user. A test installs its script first
 * and then calls ShowMinutePresentationDialog, which runs the script before it returns; the checks
 * on the results follow. The parts share state through globals, such as the column definitions
 * indexed by QuotationID.
 */
#include "estimatewindow/Poste.h"

#include "database/Globals.h"
#include "estimate/columns/FormulaEditor.h"
#include "estimate/columns/MinutesAttrib.h"
#include "estimate/columns/NameACol.h"
#include "estimate/columns/ShownColumnListView.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "PosteFixture.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace estimatewindow {
namespace {

using startup::G;
using startup::Text;

// The three Minute rows share this TaskIndex and differ by LineNumber, 0 to 2, so they form one
// task.
const QString PresentedTask = QStringLiteral("0101010000000000");

// The small tree; task 1.1 has two lines: 10 x 2.5 and 4 x 1.
QString MakePresentationEstimate()
{
    const QString path = tasks::test::MakeEstimate(QStringLiteral("Columns"), test::SmallTree);
    dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    db.Execute(QStringLiteral("UPDATE SupplyKind SET SupplyKindDescription = 'Cuivre' WHERE LineNumberSupplyKind = 3"));
    // With the generated rows gone, row positions and totals in the sheet depend on the three rows
    // below alone.
    db.Execute(QStringLiteral("DELETE FROM Minute"));
    dao::Recordset records = db.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    const struct {
        int line;
        const char* description;
        double quantity, price;
    } lines[] = {{0, "1.1", 0, 0}, {1, "Cable", 10, 2.5}, {2, "Gaine", 4, 1}};
    for (const auto& l : lines) {
        records.AddNew();
        records("TaskIndex").setValue(PresentedTask);
        records("LineNumber").setValue(l.line);
        records("Description").setValue(QString::fromLatin1(l.description));
        records("Quantity").setValue(l.quantity);
        records("PricePerUnit").setValue(l.price);
        // Update writes the record that AddNew began; without it the values set in between would
        // be lost.
        records.Update();
    }
    // Recordset and database are closed before the path is returned, because the caller opens the
    // same file in the window.
    records.Close();
    db.Close();
    return path;
}

class PostePresentationTest : public test::PosteFixture {
protected:
    // Opens a fresh estimate and moves to the minute of the prepared task; "M" in
    // TheWhereAmIString confirms the arrival.
    Poste& openMinute()
    {
        startup::BuildMinuteFieldTable();
        Poste& w = open(MakePresentationEstimate());
        showMinuteOf(w, 2);
        EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
        return w;
    }
    // Each dialog shown modally goes to its script, shown first as a user would see it.
    void script(std::function<void(columns::MinutesAttrib&)> definer,
                std::function<void(columns::FormulaEditor&)> editor = {}, QString name = {})
    {
        // The lambda copies its three arguments because it outlives this call, but locals that a
        // script captured by reference must still exist when the dialog opens. Nested dialogs come
        // here too: a click in the definer that opens the formula editor or the name dialog
        // re-enters the hook and returns once that dialog is answered. The definer script must not
        // be empty; without an editor script, a formula editor counts as unexpected.
        database::G().RunModal = [=](QDialog& dialog) {
            dialog.show();
            QCoreApplication::processEvents();
            if (auto* d = qobject_cast<columns::MinutesAttrib*>(&dialog))
                definer(*d);
            else if (auto* e = qobject_cast<columns::FormulaEditor*>(&dialog); e && editor)
                editor(*e);
            else if (auto* n = qobject_cast<columns::NameACol*>(&dialog)) {
                n->Combo1->setEditText(name);
                n->Command1->click();
            } else
                ADD_FAILURE() << "unexpected dialog";
        };
    }
};

// Gives the position of a field in the shown list, or -1 if it is absent. The kind is compared
// along with the slot, so an item of another kind with an equal slot number does not match.
int ShownIndex(columns::MinutesAttrib& d, int slot)
{
    const auto& items = d.ShownItems();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].Kind == columns::ShownItemKind::Field && items[i].Slot == slot)
            return int(i);
    return -1;
}

// The slot must be in the shown list, since the -1 that ShownIndex gives otherwise is no valid
// index here.
QString LetterOf(columns::MinutesAttrib& d, int slot)
{
    return d.ShownItems()[std::size_t(ShownIndex(d, slot))].Letter;
}

void SelectShown(columns::MinutesAttrib& d, int index)
{
    d.ListView2->setFocus();
    d.ListView2->setCurrentItem(d.ListView2->topLevelItem(index));
}

// Drags the selected shown item onto item `target` of the list, as the mouse would: it enters, then drops.
void DropOn(columns::MinutesAttrib& d, int target)
{
    // The drag data comes from the list's current item, so SelectShown must run first. Positions
    // from visualItemRect are relative to the viewport, which is why both events are sent there
    // and not to the list itself. sendEvent returns after delivery, so the stack events and the
    // mime data live long enough. A failed ASSERT leaves this helper only, not the calling test.
    QTreeWidget* list = d.ListView2;
    const std::unique_ptr<QMimeData> mime(list->model()->mimeData({list->currentIndex()}));
    const QPoint at = list->visualItemRect(list->topLevelItem(target)).center();
    QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
}

// Runs one long definer session, with name and formula dialogs nested in it, then checks the
// stored definitions and the recalculated sheet.
TEST_F(PostePresentationTest, TheDefinerReshapesTheMinuteAndOkLaysTheSheetOut)
{
    Poste& w = openMinute();
    constexpr int Unit = minute::SlotUnit;
    constexpr int Quantity = minute::SlotQuantity;
    constexpr int Price = minute::SlotPricePerUnit;
    constexpr int Laid = 37; // named "Prix posé"
    script(
        [&](columns::MinutesAttrib& d) {
            EXPECT_EQ(d.windowTitle(), Text(2023));
            // Add user column 2 at the end.
            for (int i = 0; i < d.ListView1->topLevelItemCount(); ++i)
                if (d.ListView1->topLevelItem(i)->data(0, Qt::UserRole).toInt() == Laid)
                    d.ListView1->setCurrentItem(d.ListView1->topLevelItem(i));
            d.ListView1->setFocus();
            d.Command1[columns::MinutesAttrib::AddField]->click();
            // This also catches a failed search above: ShownIndex would then give -1, not the last
            // position.
            ASSERT_EQ(ShownIndex(d, Laid), d.ListView2->topLevelItemCount() - 1);
            // Description cannot go; Unit goes back to the available list.
            SelectShown(d, ShownIndex(d, minute::SlotDescription));
            d.Command1[columns::MinutesAttrib::RemoveField]->click();
            EXPECT_GE(ShownIndex(d, minute::SlotDescription), 0);
            SelectShown(d, ShownIndex(d, Unit));
            d.Command1[columns::MinutesAttrib::RemoveField]->click();
            EXPECT_EQ(ShownIndex(d, Unit), -1);
            // Name, format and width of the new column.
            SelectShown(d, ShownIndex(d, Laid));
            QTest::mouseClick(d.Text2, Qt::LeftButton);
            EXPECT_EQ(d.Text2->text(), QStringLiteral("Prix posé"));
            d.Combo1->setEditText(QStringLiteral("0.000"));
            d.Text1->clear();
            QTest::keyClicks(d.Text1, QStringLiteral("30"));
            // Its formula, typed with the letters of Quantity and PricePerUnit.
            SelectShown(d, ShownIndex(d, Laid));
            QTest::mouseClick(d.Text3, Qt::LeftButton);
            EXPECT_EQ(d.Text3->text(), "@" + LetterOf(d, Quantity) + "2*" + LetterOf(d, Price) + "2");
            // Quantity dragged onto PricePerUnit right below it: the two swap, the formula follows.
            SelectShown(d, ShownIndex(d, Quantity));
            DropOn(d, ShownIndex(d, Price));
            // If Quantity stood at position i and PricePerUnit at i + 1, they now stand at i + 1
            // and i.
            EXPECT_EQ(ShownIndex(d, Quantity), ShownIndex(d, Price) + 1);
            // A kind column for supply kind 3.
            d.ListView3->setFocus();
            d.ListView3->setCurrentItem(d.ListView3->topLevelItem(2));
            ASSERT_TRUE(d.Command1[columns::MinutesAttrib::AddKind]->isEnabled());
            d.Command1[columns::MinutesAttrib::AddKind]->click();
            EXPECT_EQ(d.ListView3->topLevelItem(2)->text(1), Text(1634));
            // The same row is still current, so a kind already added cannot be added again.
            EXPECT_FALSE(d.Command1[columns::MinutesAttrib::AddKind]->isEnabled());
            // A picture is saved only when the environment variable holds a path; the checks do
            // not depend on it.
            if (const QByteArray shot = qgetenv("ZERADERU_DEFINER_SHOT"); !shot.isEmpty())
                d.grab().save(QString::fromLocal8Bit(shot));
            d.Command1[columns::MinutesAttrib::OkButton]->click();
        },
        [](columns::FormulaEditor& e) {
            // Finds the letters of a field's column in the editor's own sheet by the start of its
            // heading. The search begins at column 4, and an unknown field gives an empty string,
            // which would spoil the typed formula.
            const auto letter = [&](int slot) {
                for (int c = 4; c <= e.Book().sheet(1).colCount(); ++c)
                    if (e.Book().sheet(1).colHeading(c).startsWith(
                            startup::G().MinuteFieldDictionary[std::size_t(slot)].FieldCaption))
                        return startup::ColumnNumberToLetters(c);
                return QString();
            };

            // The editor opens with "=" already in the cell, so the keys typed below add only the
            // expression after it.
            ASSERT_TRUE(e.F1Book1->isEditing());
            EXPECT_EQ(e.F1Book1->editText(), QStringLiteral("="));
            QCoreApplication::processEvents();
            QTest::keyClicks(e.F1Book1->cellEditor(), letter(Quantity) + "2*" + letter(Price) + "2");
            e.Command1->click(); // still editing: nothing
            EXPECT_TRUE(e.isVisible());

            // Ending the edit is what lets the next click on Command1 close the editor. With
            // SumMark chosen, the definer shows the formula with "@" in front where the cell had
            // "=".
            ASSERT_TRUE(e.F1Book1->finishEdit());
            e.Option1[columns::FormulaEditor::SumMark]->setChecked(true);
            e.Command1->click();
        },
        QStringLiteral("Prix posé"));
    G().DialogParam1.clear();
    // Reset so that a true value after the dialog can only come from OK.
    w.NeedToSave = false;
    w.MinuteView().ShowMinutePresentationDialog();

    const auto& defs = G().Estimates.ColumnDefs[std::size_t(w.QuotationID)];
    EXPECT_EQ(defs[Laid].ShownFieldName, QStringLiteral("Prix posé"));
    EXPECT_EQ(defs[Laid].NumberFormat, QStringLiteral("0.000"));
    // The typed 30 matches millimetres stored as twips: 30 x 1440 / 25.4 = 1700.8, rounded to
    // 1701.
    EXPECT_EQ(defs[Laid].Width, 1701);
    // A field taken out of the shown list has position 0.
    EXPECT_EQ(defs[Unit].PositionOfField, 0);
    EXPECT_EQ(G().Estimates.KindColumnSettings[std::size_t(w.QuotationID)][0][0], 3);
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(G().DialogReply.isEmpty());

    // The sheet follows: Quantity after PricePerUnit, the new column computed on every line.
    const auto column = [&](int slot) { return w.Minute.Map.GetTheColFromField(slot); };
    EXPECT_EQ(column(Quantity), column(Price) + 1);
    const QString q = startup::ColumnNumberToLetters(column(Quantity));
    const QString p = startup::ColumnNumberToLetters(column(Price));
    // The stored letters follow the swap: if Quantity was E and PricePerUnit F, "@E2*F2" becomes
    // "@F2*E2".
    EXPECT_EQ(defs[Laid].ColumnFormula, "@" + q + "2*" + p + "2");
    sheet::Sheet& s = w.MinuteView().MinuteBook().sheet(1);
    const int user = column(Laid);
    ASSERT_GT(user, 3);
    EXPECT_TRUE(s.colHeading(user).startsWith(QStringLiteral("Prix posé")));
    // Sheet rows count from 1, so 0 can mean not found, and the loop stops at the first match.
    int cable = 0;
    for (int row = 1; row <= s.rowCount() && !cable; ++row)
        if (s.text(row, column(minute::SlotDescription)) == QStringLiteral("Cable"))
            cable = row;
    ASSERT_GT(cable, 0);
    // The formula is written for row 2 but applies per line: 10 x 2.5 = 25 here, 4 x 1 = 4 below,
    // and 25 + 4 = 29 in the total row.
    EXPECT_EQ(s.number(cable, user), 25);
    EXPECT_EQ(s.number(cable + 1, user), 4);
    EXPECT_EQ(s.number(cable + 2, user), 29); // "@": the total row sums the lines
}

// Turns a user column into a list column tied to an environment page, and checks both the
// definition and the page after OK.
TEST_F(PostePresentationTest, AListColumnChosenInTheDefinerGetsItsEnvironmentSheetOnOk)
{
    Poste& w = openMinute();
    constexpr int Zone = 38;
    sheet::Sheet& page = w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().sheet(22);
    // Entered before the dialog opens, so the check after OK can show that laying out the page
    // keeps existing entries.
    page.setText(5, 2, QStringLiteral("Cuisine"));
    script([&](columns::MinutesAttrib& d) {
        EXPECT_EQ(d.Combo5->itemText(2), page.name());
        for (int i = 0; i < d.ListView1->topLevelItemCount(); ++i)
            if (d.ListView1->topLevelItem(i)->data(0, Qt::UserRole).toInt() == Zone)
                d.ListView1->setCurrentItem(d.ListView1->topLevelItem(i));
        d.ListView1->setFocus();
        d.Command1[columns::MinutesAttrib::AddField]->click();
        SelectShown(d, ShownIndex(d, Zone));
        QCoreApplication::processEvents();
        // The click is aimed near the left edge at half height, where the check box has its
        // indicator, rather than at the widget's centre.
        QTest::mouseClick(d.SSCheck2, Qt::LeftButton, {}, QPoint(4, d.SSCheck2->height() / 2));
        ASSERT_TRUE(d.SSCheck2->isChecked());
        d.Combo5->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt keeps for user choices, so the signal
        // is sent by hand here and for Combo6.
        Q_EMIT d.Combo5->activated(2);
        d.Combo6->setCurrentIndex(1);
        Q_EMIT d.Combo6->activated(1);
        SelectShown(d, ShownIndex(d, Zone));
        if (const QByteArray shot = qgetenv("ZERADERU_LIST_DEFINER_SHOT"); !shot.isEmpty())
            d.grab().save(QString::fromLocal8Bit(shot));
        d.Command1[columns::MinutesAttrib::OkButton]->click();
    });
    G().DialogParam1.clear();
    w.MinuteView().ShowMinutePresentationDialog();

    const auto& defs = G().Estimates.ColumnDefs[std::size_t(w.QuotationID)];
    EXPECT_TRUE(defs[Zone].ListBox);
    // Entry 2 of Combo5 carries the name of sheet 22, and it is the sheet number that gets stored,
    // not the list index.
    EXPECT_EQ(defs[Zone].SummarySheet, 22);
    EXPECT_EQ(defs[Zone].SummaryDataOne, 1);
    EXPECT_EQ(page.text(1, 1), defs[Zone].ShownFieldName);
    EXPECT_EQ(page.text(3, 3), defs[10].ShownFieldName);
    EXPECT_EQ(page.text(5, 2), QStringLiteral("Cuisine"));
    EXPECT_EQ(page.text(504, 2), Text(6328));
}

TEST_F(PostePresentationTest, CancelChangesNothingAndTheWindowsComeBack)
{
    Poste& w = openMinute();
    // A copy, not a reference, so that the comparison after the dialog is against the old values.
    const auto before = G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)];
    script([](columns::MinutesAttrib& d) {
        SelectShown(d, ShownIndex(d, minute::SlotUnit));
        // A real change is made before Cancel; otherwise the test would pass even if Cancel kept
        // edits.
        d.Command1[columns::MinutesAttrib::RemoveField]->click();
        d.Command1[columns::MinutesAttrib::CancelButton]->click();
    });
    G().DialogParam1.clear();
    w.NeedToSave = false;
    w.MinuteView().ShowMinutePresentationDialog();
    EXPECT_EQ(G().Estimates.ViewColumnDefs[std::size_t(w.QuotationID)], before);
    EXPECT_FALSE(w.NeedToSave);
    EXPECT_TRUE(G().DialogReply.isEmpty());
    EXPECT_TRUE(w.isEnabled());
    // Unit still has a column beyond the first three, so the sheet was not laid out without it.
    EXPECT_GT(w.Minute.Map.GetTheColFromField(minute::SlotUnit), 3);
}

// The command is offered while the window is on "M" and withdrawn after MenuStrip switches to "A".
TEST_F(PostePresentationTest, TheToolIsOfferedInTheMinuteAndTheNomenclatureOnly)
{
    Poste& w = openMinute();
    EXPECT_TRUE(static_cast<startup::EstimateWindowBase&>(w).Offers(startup::WindowCommand::MinutePresentation));
    w.MenuStrip(QStringLiteral("A"));
    EXPECT_FALSE(static_cast<startup::EstimateWindowBase&>(w).Offers(startup::WindowCommand::MinutePresentation));
}

} // namespace
} // namespace estimatewindow

// The discount manager reached from the toolbar: the dated entries of the
// discount base listed, a supplier table edited by family groups and saved,
// the firm's own entries created, renamed, filled, exchanged and deleted.
#include "DiscountDirectoryFixture.h"

#include "database/DiscountDatabase.h"
#include "database/RightsFile.h"
#include "discounts/manager/RemisesManager.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/Clipboard.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "startup/LanguageTable.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

namespace mainwindowtest {
namespace {

using discounts::RemisesManager;
using startup::Text;
using testsupport::Ui;

// Runs the discount manager from its toolbar tool against a freshly built remises.rem and checks
// both its grid and what reaches the base. Each test calls MakeDiscountBase, opens an estimate
// window, then passes its steps to WithManager, which runs them inside the tool click through the
// RunModal hook. Select and Type work the list and the sheet as a user would. Discounts and
// HeaderNames reopen the base on their own, so they see what was written and not what the grid
// shows. Message boxes must be queued before the action that raises them, and an empty pending
// list at the end proves that they came.
class DiscountManagerCommand : public DiscountDirectoryTest {
protected:
    // remises.rem as the program creates it, with a supplier table ABC (families 0101 to 0104,
    // 0104 without a label, and 0201), an own table @AT and entries that are not listed.
    void MakeDiscountBase()
    {
        // PreviousMonthDiscountsGoBackWhereTheMonthHasNone calls this once per case and relies on
        // starting from the initial rows each time.
        database::CreateDiscountDatabase(folder + "remises.rem");
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + "remises.rem");
        // The bracketed digits are read as month and year: [0105] is 2005 and [1298] is 1998. NN1
        // has no such date and NN2 has month 13, which keeps both out of the list.
        const char* const entries[][4] = {
            {"ABC", "ABC", "MATERIEL [0105].TRB", "CODE REMISE"},
            {"XYZ", "XYZ", "NEUF [0125].TRB", "CODE REMISE"},
            {"@AT", "Atelier", "ATELIER [1298].TRB", "PRIVATE WITH DISCOUNT CODE"},
            {"NN1", "Sans date", "SANSDATE.TRB", "CODE REMISE"},
            {"NN2", "Mois 13", "MOIS [1305].TRB", "CODE REMISE"},
        };
        for (const auto& e : entries)
            base.Execute("INSERT INTO Header (code_fab, SupplierCode, SupplierName, DatabaseName, DatabaseType) "
                         "VALUES (?, ?, ?, ?, ?)",
                         {e[0], e[0], e[1], e[2], e[3]});
        // The empty QVariant stores Null, which is not the same as a discount of 0. In this order
        // the ABC families fill sheet rows 3 to 7, so 0104 is row 6 and 0201 is row 7.
        const std::tuple<const char*, const char*, const char*, QVariant> rows[] = {
            {"ABC", "0101", "Prises", 10}, {"ABC", "0102", "Interrupteurs", 12}, {"ABC", "0103", "Boîtes", QVariant()},
            {"ABC", "0104", "", 7},        {"ABC", "0201", "Câbles", 20},        {"@AT", "F1", "Divers", 5}};
        for (const auto& [code, family, label, discount] : rows)
            base.Execute("INSERT INTO remises (code_fab, fampr, libfamr, CurrentMonth) VALUES (?, ?, ?, ?)",
                         {code, family, label, discount});
        // The text is long on purpose: one test checks that its row in the header sheet grows to
        // show it whole.
        base.Execute("UPDATE Header SET Comment = ? WHERE code_fab = 'ABC'",
                     {"Remises négociées pour l'année, révisées chaque trimestre selon les volumes achetés sur "
                      "chantier et en agence ; les familles sans libellé ne sont pas remisées."});
        base.Close();
    }
    // The manager opened by the tool, driven by `drive` once listed.
    void WithManager(const std::function<void(RemisesManager&)>& drive)
    {
        database::G().RunModal = [&](QDialog& dialog) {
            // Printing from the manager comes back through this same hook, so the print dialog is
            // recognised first. It is accepted unseen and its printer is sent to a PDF file, which
            // needs no real printer.
            if (auto* print = dynamic_cast<QPrintDialog*>(&dialog)) {
                print->done(QDialog::Accepted);
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(testsupport::Home() + "remises.pdf");
                return;
            }
            auto& manager = dynamic_cast<RemisesManager&>(dialog);
            // The entries are listed here, before `drive` runs, because Select can only find what
            // is already in the list.
            manager.OpenDiscountBase();
            drive(manager);
        };
        ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_GestionRemises")->enabled());
        ASSERT_TRUE(frame->SSToolBarsMDITR->clickTool("ID_GestionRemises"));
        database::G().RunModal = nullptr;
    }
    static void Select(RemisesManager& m, const QString& name)
    {
        const auto found = m.ListView1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // Changing the current item also leaves the previous entry, so with unsaved edits this
        // line raises the question about them.
        m.ListView1->setCurrentItem(found.first());
    }
    static void Type(RemisesManager& m, int row, int col, const QString& text)
    {
        // The keys go to the active cell, so row and column come first; the text starts the edit
        // and Return commits it. Column 2 is the family, 3 the discount and 5 the label.
        m.TableSheet->setRow(row);
        m.TableSheet->setCol(col);
        QTest::keyClicks(m.TableSheet, text);
        QTest::keyClick(m.TableSheet, Qt::Key_Return);
    }
    // CurrentMonth of each family of `code` (-2 for Null).
    std::map<QString, double> Discounts(const QString& code)
    {
        // A separate opening of the file is used so that edits still held by the grid do not show
        // up here.
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + "remises.rem");
        dao::Recordset r = base.OpenRecordset("SELECT fampr, CurrentMonth FROM remises WHERE code_fab = ?", {code},
                                              dao::dbOpenSnapshot);
        std::map<QString, double> values;
        // Null becomes -2 because -1 is a value that the manager itself stores for a refused
        // discount.
        for (; !r.EOF_(); r.MoveNext())
            values[r(0).Value().toString()] = r(1).Value().isValid() ? r(1).Value().toDouble() : -2;
        r.Close();
        base.Close();
        return values;
    }
    QStringList HeaderNames()
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + "remises.rem");
        dao::Recordset r =
            base.OpenRecordset("SELECT code_fab, DatabaseName FROM Header ORDER BY code_fab", {}, dao::dbOpenSnapshot);
        QStringList names;
        // Code and name are joined by a blank, so one string checks that both belong to the same
        // entry.
        for (; !r.EOF_(); r.MoveNext())
            names << r(0).Value().toString() + " " + r(1).Value().toString();
        r.Close();
        base.Close();
        return names;
    }
};

// Covers grouping by the slider: one row stands for several families, and what is typed there must
// be saved to each of them.
TEST_F(DiscountManagerCommand, AGroupOfFamiliesTakesOneTypedDiscountAndTheSaveWritesItToEach)
{
    MakeDiscountBase();
    OpenWindowIn(Database(), "A");
    WithManager([&](RemisesManager& m) {
        QStringList listed;
        // The name shown comes from DatabaseName, but the order follows SupplierName: ABC,
        // Atelier, XYZ. That is why Materiel comes before Atelier.
        for (int i = 0; i < m.ListView1->topLevelItemCount(); ++i)
            listed << m.ListView1->topLevelItem(i)->text(0) + " / " + m.ListView1->topLevelItem(i)->text(1);
        // Dated names only, in the order of the suppliers' names; 25 is 2025.
        EXPECT_EQ(listed, QStringList({"Materiel / " + Text(3649) + " 2005", "Atelier / " + Text(1972) + " 1998",
                                       "Neuf / " + Text(3649) + " 2025"}));
        Select(m, "Materiel");
        EXPECT_FALSE(m.OwnTable());
        const sheet::Sheet& s = m.TableSheet->sheet();
        EXPECT_TRUE(s.rowHidden(6)); // 0104 has no label
        // At 2, families are grouped by their first two characters: 0101, 0102 and 0103 become
        // "01" on row 3, and rows 4 and 5 are hidden. Their discounts are 10, 12 and Null, so no
        // single value can be shown.
        m.Slider1->setValue(2);
        EXPECT_EQ(s.text(3, 2), "01");
        EXPECT_EQ(s.text(3, 5), Text(8069));
        EXPECT_EQ(s.text(3, 3), "        /"); // the group's discounts differ
        EXPECT_TRUE(s.rowHidden(4));
        EXPECT_TRUE(s.rowHidden(5));
        EXPECT_EQ(s.text(7, 2), "02");
        EXPECT_EQ(s.text(7, 5), Text(8069)); // 0201 stands for the group 02

        Type(m, 3, 3, "15");
        // Command1 is enabled while there are edits to save. Once it is off again, Command2 closes
        // without a question, and none is queued.
        EXPECT_TRUE(m.Command1->isEnabled());
        m.Command1->click();
        EXPECT_FALSE(m.Command1->isEnabled());
        m.Command2->click();
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
    // 0103 goes from Null to 15 with its group. 0104 also begins with 01 but has no label, so it
    // keeps its 7, and 0201 is in another group.
    const std::map<QString, double> expected{{"0101", 15}, {"0102", 15}, {"0103", 15}, {"0104", 7}, {"0201", 20}};
    EXPECT_EQ(Discounts("ABC"), expected);
}

// Ctrl+C and Ctrl+V go through the copy and paste buttons, so a pasted discount is carried
// to its group and saved; no cell edit starts while Ctrl is down; while rows are grouped a
// selection keeps its first cell only, so it never reaches the hidden rows.
TEST_F(DiscountManagerCommand, CtrlKeysCopyAndPasteAndGroupedSelectionsKeepOneCell)
{
    MakeDiscountBase();
    OpenWindowIn(Database(), "A");
    WithManager([&](RemisesManager& m) {
        Select(m, "Materiel");
        const sheet::Sheet& header = m.HeaderSheet->sheet();
        EXPECT_GT(header.rowHeight(17), 2 * header.rowHeight(16)) << "the long comment shows whole";
        m.Slider1->setValue(2);
        // A picture is saved only when the variable is set. Its value is put straight before the
        // file name, so a folder needs its final separator.
        if (const QByteArray shots = qgetenv("ZERADERU_DIALOG_SHOT"); !shots.isEmpty())
            m.grab().save(QString::fromLocal8Bit(shots) + "RemisesManager.png");
        const sheet::Sheet& s = m.TableSheet->sheet();
        m.TableSheet->setRow(3);
        m.TableSheet->setCol(3);
        // Shift and Down would extend the selection to row 4, which is hidden in group 01, so it
        // has to fall back to the single cell (3, 3).
        QTest::keyClick(m.TableSheet, Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(s.selection().areas.size(), 1u);
        EXPECT_EQ(s.selection().areas.front(), sheet::Range::cell(3, 3));

        Type(m, 3, 3, "15");
        m.Command1->click();
        m.TableSheet->setRow(3);
        // A press without release keeps Ctrl down through the copy, the paste and the F2 below;
        // the release comes only after the check that no edit started.
        QTest::keyPress(m.TableSheet, Qt::Key_Control);
        QTest::keyClick(m.TableSheet, Qt::Key_C, Qt::ControlModifier);
        // Only the row changes, the column is still 3, so the 15 copied from group 01 lands on the
        // discount of group 02.
        m.TableSheet->setRow(7);
        QTest::keyClick(m.TableSheet, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(s.text(7, 3), "15");
        EXPECT_TRUE(m.Command1->isEnabled());
        QTest::keyClick(m.TableSheet, Qt::Key_F2, Qt::ControlModifier);
        EXPECT_FALSE(m.TableSheet->isEditing()) << "Ctrl is down";
        QTest::keyRelease(m.TableSheet, Qt::Key_Control);
        QTest::keyClick(m.TableSheet, Qt::Key_F2);
        EXPECT_TRUE(m.TableSheet->isEditing());
        // The edit opened by F2 is dropped before the save, so that only the pasted value is
        // written.
        QTest::keyClick(m.TableSheet, Qt::Key_Escape);
        m.Command1->click();

        // At the slider's top every row stands alone: a selection may span rows.
        m.Slider1->setValue(m.Slider1->maximum());
        m.TableSheet->setRow(3);
        QTest::keyClick(m.TableSheet, Qt::Key_Down, Qt::ShiftModifier);
        // The range reads first row, first column, last row, last column: rows 3 and 4 of column
        // 3.
        EXPECT_EQ(s.selection().areas.front(), (sheet::Range{3, 3, 4, 3}));
        m.Command2->click();
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
    // 0201 is 15 here through the paste; without it the family would have kept its 20.
    const std::map<QString, double> expected{{"0101", 15}, {"0102", 15}, {"0103", 15}, {"0104", 7}, {"0201", 15}};
    EXPECT_EQ(Discounts("ABC"), expected);
}

// Unsaved edits: No to the question on leaving the entry keeps the base as it was.
TEST_F(DiscountManagerCommand, AnsweringNoToTheUnsavedEditsQuestionWritesNothing)
{
    MakeDiscountBase();
    OpenWindowIn(Database(), "A");
    WithManager([&](RemisesManager& m) {
        Select(m, "Materiel");
        Type(m, 3, 3, "33");
        // Queued before Select because the change of entry asks the question. No must still let
        // the selection move on to XYZ.
        Ui().expectBox(Text(2400), ui::vbNo);
        Select(m, "Neuf");
        EXPECT_EQ(m.SelectedCode(), "XYZ");
        // XYZ has no discount rows at all, yet a typed value counts as an edit, so closing asks
        // the same question again.
        Type(m, 3, 3, "1");
        Ui().expectBox(Text(2400), ui::vbNo);
        m.Command2->click();
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
    EXPECT_EQ(Discounts("ABC")["0101"], 10);
}

// An own table takes typed families, discounts and labels row by row. This checks how the save
// cleans them and what it does with discounts it cannot accept.
TEST_F(DiscountManagerCommand, AnOwnTableStoresRefusedValuesAsMinusOneWithOneMessage)
{
    MakeDiscountBase();
    OpenWindowIn(Database(), "A");
    WithManager([&](RemisesManager& m) {
        Select(m, "Atelier");
        ASSERT_TRUE(m.OwnTable());
        // A child widget does not report itself visible while its window is hidden, so the panel
        // is only required to show when the manager is shown.
        EXPECT_TRUE(m.SSPanel1->isVisible() || !m.isVisible());
        EXPECT_EQ(m.Text1->text(), "Atelier");
        // The stored code is @AT; the field shows it without the leading @.
        EXPECT_EQ(m.Text4->text(), "AT");
        struct Row {
            int row;
            QString family, discount, label;
        };
        // The separator comes from the settings, so the typed discount is read as a number
        // whatever the locale.
        const QString separator = startup::G().DecimalSeparator;
        // Row 3 replaces the existing F1 and its 5. Row 1500 lies far below the other rows, so the
        // save must not stop at the first empty one.
        for (const Row& r : {Row{3, "f1", "abc", "Divers"}, Row{4, "g\"2", "99" + separator + "99", "Gaines"},
                             Row{5, "H3", "100", "Hors"}, Row{1500, "Z9", "5", "Loin"}}) {
            Type(m, r.row, 2, r.family);
            Type(m, r.row, 3, r.discount);
            Type(m, r.row, 5, r.label);
        }
        // Two discounts are refused, "abc" and "100", but a single box is queued: the save must
        // report them together.
        Ui().expectBox(Text(2062));
        m.Command1->click();
        EXPECT_EQ(m.TableSheet->sheet().text(3, 3), Text(2439));
        m.Command2->click();
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
    EXPECT_EQ(Ui().shownBoxes().size(), 1);
    // "f1" is stored in capitals, and the double quote in g"2 becomes a single one. 99.99 is
    // accepted while 100 is not, and refused discounts are kept as -1 instead of dropping the
    // family.
    const std::map<QString, double> expected{{"F1", -1}, {"G'2", 99.99}, {"H3", -1}, {"Z9", 5}};
    EXPECT_EQ(Discounts("@AT"), expected);
}

// One entry goes through its whole life in a single dialog, each stage starting from the result of
// the one before: code @CD is created and filled, then becomes @EF, which is exported, imported,
// printed and deleted.
TEST_F(DiscountManagerCommand, AnOwnEntryIsCreatedRenamedExchangedAndDeleted)
{
    MakeDiscountBase();
    OpenWindowIn(Database(), "A");
    const QString workbook = testsupport::Home() + "atelier.xlsx";
    WithManager([&](RemisesManager& m) {
        m.Command9->click();
        EXPECT_EQ(m.Command13->text(), Text(7276));
        // Slash and colon must come out as dashes and double quotes as single ones, all in
        // capitals, as the header name below shows.
        m.Text1->setText("Atelier/Nord:Sud \"bis\"");
        m.Text4->setText("cd");
        // The two choices make the bracketed date: index 2 gives month 03 and index 5 gives year
        // 05, hence [0305].
        m.Combo1->setCurrentIndex(2);
        m.Combo2->setCurrentIndex(5);
        // The code of an existing entry is refused.
        m.Text4->setText("AT");
        // AT clashes with the existing @AT. The refusal leaves the creation open, so correcting
        // the code and clicking again is enough.
        Ui().expectBox(Text(7274));
        m.Command13->click();
        m.Text4->setText("CD");
        m.Command13->click();
        EXPECT_EQ(m.SelectedCode(), "@CD");
        EXPECT_TRUE(HeaderNames().contains("@CD ATELIER-NORD-SUD 'BIS' [0305].TRB"));
        Type(m, 3, 2, "N1");
        Type(m, 3, 3, "12" + startup::G().DecimalSeparator + "5");
        Type(m, 3, 5, "Nord");
        m.Command1->click();

        // Renamed with another code: its discount rows follow; the name keeps 39 characters.
        m.Text4->setText("EF");
        // "Atelier Est " has 12 characters and 40 more follow, 52 in all; cut at 39, that leaves
        // 27 of the x.
        m.Text1->setText("Atelier Est " + QString(40, 'x'));
        m.Command13->click();
        EXPECT_EQ(m.SelectedCode(), "@EF");
        EXPECT_TRUE(HeaderNames().contains("@EF ATELIER EST " + QString(27, 'X') + " [0305].TRB"));
        // The row saved under @CD must now be found under @EF with its 12.5 unchanged.
        EXPECT_EQ(Discounts("@EF"), (std::map<QString, double>{{"N1", 12.5}}));

        // Exported, emptied, imported back: the same families, discounts and labels.
        Ui().expectSaveFile(workbook);
        m.Command12->click();
        // Overwrites the family N1 in the grid, so that finding N1 again can only be the work of
        // the import.
        Type(m, 3, 2, "X");
        Ui().expectOpenFiles({workbook});
        m.Command11->click();
        const sheet::Sheet& s = m.TableSheet->sheet();
        EXPECT_EQ(s.text(3, 2), "N1");
        EXPECT_DOUBLE_EQ(s.number(3, 3), 12.5);
        EXPECT_EQ(s.text(3, 5), "Nord");
        // The import fills the grid without writing to the base, so it counts as an edit and needs
        // its own save.
        EXPECT_TRUE(m.Command1->isEnabled());
        m.Command1->click();

        // Printed to a file through the print dialog.
        m.Command6->click();
        EXPECT_TRUE(QFileInfo(testsupport::Home() + "remises.pdf").size() > 0);

        Ui().expectBox(Text(7286), ui::vbYes);
        m.Command10->click();
        EXPECT_TRUE(m.ListView1->findItems("Atelier Est", Qt::MatchStartsWith).isEmpty());
        m.Command2->click();
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
    // The deletion must take the header and the discount rows together. @CD is checked too, since
    // the rename could have left rows under the old code.
    EXPECT_FALSE(HeaderNames().join(",").contains("@EF"));
    EXPECT_TRUE(Discounts("@EF").empty());
    EXPECT_TRUE(Discounts("@CD").empty());
}

// A user whose right on the discounts is "RO" reads the tables and changes nothing.
TEST_F(DiscountManagerCommand, AReadOnlyUserChangesNothing)
{
    MakeDiscountBase();
    startup::G().CurrentUserName = "Bob";
    // The user is "Bob" and the file says "BOB", so the match ignores case. The first of the five
    // rights is the one for discounts, and the file is written before the manager opens.
    ASSERT_TRUE(
        database::WriteRightsFile(folder + database::RightsFileName, {{"BOB", {"RO", "RW", "RW", "RW", "RW"}}}));
    OpenWindowIn(Database(), "A");
    WithManager([&](RemisesManager& m) {
        EXPECT_TRUE(m.ReadOnly());
        EXPECT_TRUE(m.windowTitle().endsWith(Text(498)));
        Select(m, "Materiel");
        Ui().expectBox(Text(6893));
        Type(m, 3, 3, "5");
        EXPECT_FALSE(m.Command1->isEnabled());
        // The clipboard is filled directly with the 20 of row 7. Without something to paste, an
        // unchanged 10 after Ctrl+V would prove nothing.
        sheet::EditCopy(m.TableSheet->sheet(), sheet::Range::cell(7, 3));
        m.TableSheet->setRow(3);
        QTest::keyClick(m.TableSheet, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(m.TableSheet->sheet().number(3, 3), 10) << "Ctrl+V is dropped";
        EXPECT_FALSE(m.Command1->isEnabled());
        // Each button must answer with its own refusal, so one box is queued per click.
        for (QPushButton* refused : {m.Command9, m.Command8}) {
            Ui().expectBox(Text(7275));
            refused->click();
        }
        // An own table is selected because its name field and delete button apply to own entries,
        // and both must be off for this user.
        Select(m, "Atelier");
        EXPECT_FALSE(m.Text1->isEnabled());
        EXPECT_FALSE(m.Command10->isEnabled());
        m.Command2->click();
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
    EXPECT_EQ(Discounts("ABC")["0101"], 10);
}

// The previous month's discounts: Yes puts them back in every supplier table, No in the
// shown one only, Cancel on either question writes nothing; own tables and discounts
// already set are left alone.
TEST_F(DiscountManagerCommand, PreviousMonthDiscountsGoBackWhereTheMonthHasNone)
{
    // The last two fields are the discounts expected afterwards for ABC 0103 and XYZ X1, with -2
    // for Null.
    struct Case {
        int first, second; // answers; second 0: not asked
        double abc0103, xyz;
    };
    // Yes then Yes fills both tables, giving 9 and 4. Yes then No fills only the shown ABC, and
    // Cancel fills neither. After a first No the second question is not asked.
    const Case cases[] = {{ui::vbYes, ui::vbYes, 9, 4},
                          {ui::vbYes, ui::vbNo, 9, -2},
                          {ui::vbYes, ui::vbCancel, -2, -2},
                          {ui::vbNo, 0, -2, -2}};
    OpenWindowIn(Database(), "A");
    for (const Case& c : cases) {
        MakeDiscountBase();
        {
            dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(folder + "remises.rem");
            base.Execute("UPDATE remises SET MonthBefore = 9");
            // This gives @AT a Null month and a previous discount of 9, so it looks like a row to
            // fill; that it stays Null shows own tables are left out.
            base.Execute("UPDATE remises SET CurrentMonth = NULL, libfamp = 'PRIVATE DATABASE USE' "
                         "WHERE code_fab = '@AT'");
            // Inserted after the update of all rows, so its previous discount stays 4 and can be
            // told from the 9 of the others.
            base.Execute("INSERT INTO remises (code_fab, fampr, libfamr, MonthBefore) VALUES ('XYZ', 'X1', 'X', 4)");
            base.Close();
        }
        WithManager([&](RemisesManager& m) {
            Select(m, "Materiel");
            Ui().expectBox(Text(1364), c.first);
            if (c.second)
                Ui().expectBox(Text(8230), c.second);
            // The final message is expected only when discounts were put back, so not after Cancel
            // or a first No.
            if (c.second == ui::vbYes || c.second == ui::vbNo)
                Ui().expectBox(Text(4414));
            m.Command8->click();
            m.Command2->click();
        });
        EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
        EXPECT_EQ(Discounts("ABC")["0103"], c.abc0103) << c.first << " " << c.second;
        // 0104 has a previous discount of 9 as well, but its month is already set to 7 and must
        // not be overwritten.
        EXPECT_EQ(Discounts("ABC")["0104"], 7);
        EXPECT_EQ(Discounts("XYZ")["X1"], c.xyz) << c.first << " " << c.second;
        EXPECT_EQ(Discounts("@AT")["F1"], -2);
    }
}

// A save that cannot be written says so and keeps the edits, to be saved later.
TEST_F(DiscountManagerCommand, ASaveThatFailsKeepsTheEdits)
{
    MakeDiscountBase();
    OpenWindowIn(Database(), "A");
    // Shortened so that the blocked save gives up quickly; the setting belongs to the whole engine
    // and is put back at the end.
    dao::DBEngine::SetLockTimeout(50);
    // A second workspace has its own transaction, so its lock really stands against the manager's
    // save.
    dao::Workspace other = dao::DBEngine::CreateWorkspace("other");
    dao::Database holder = other.OpenDatabase(folder + "remises.rem");
    WithManager([&](RemisesManager& m) {
        Select(m, "Materiel");
        Type(m, 3, 3, "44");
        // The lock is taken only after the table was read and edited, so that the save is the one
        // step it blocks.
        other.BeginTrans();
        holder.Execute("UPDATE Header SET Origin = 'x'");
        Ui().expectBox(Text(9904));
        m.Command1->click();
        EXPECT_TRUE(m.Command1->isEnabled());
        EXPECT_EQ(m.TableSheet->sheet().text(3, 3), "44");
        // The rollback frees the base and discards the change to Origin. The second save then has
        // to succeed with the same 44, without typing it again.
        other.Rollback();
        m.Command1->click();
        EXPECT_FALSE(m.Command1->isEnabled());
        m.Command2->click();
    });
    holder.Close();
    other.Close();
    dao::DBEngine::SetLockTimeout(5000);
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(u'\n').toStdString();
    EXPECT_EQ(Discounts("ABC")["0101"], 44);
}

} // namespace
} // namespace mainwindowtest

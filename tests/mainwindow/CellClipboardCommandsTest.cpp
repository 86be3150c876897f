// Cut, copy and paste of the main toolbar on the task sheet and the bordereau of
// the shipped sample, and a defined name pasted into the bordereau.
#include "EstimateFilesFixture.h"

#include "estimate/sheet/DefineName.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/ui/ScriptedUi.h"
#include "sheetdialogs/PasteName.h"
#include "sheetdialogs/PasteSpecial.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace mainwindowtest {

using startup::Text;

namespace {

constexpr int DescriptionColumn = 2, UnitColumn = 3, QuantityColumn = 4, TotalCostColumn = 6;
constexpr int TaskRowColumn = 12;
const QString Lighting = QStringLiteral("0102010000000000"); // 2.1
const QString Porthole = QStringLiteral("0102020000000000"); // 2.2
const QString Sockets = QStringLiteral("0103010000000000");  // 3.1

class CellClipboardCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::BuildMinuteFieldTable();
        PrepareTempFolderAndSettings();
        PrepareTools();
    }
    // Whether tool `id` is enabled once the tools follow the view.
    bool enabled(const char* id)
    {
        toolbars::UpdateMenusForCurrentView(0);
        const toolbar::Tool* tool = frame->SSToolBarsMDITR->tool(QLatin1String(id));
        return tool && tool->enabled();
    }
    bool click(const char* id)
    {
        EXPECT_TRUE(enabled(id)) << id;
        return frame->SSToolBarsMDITR->clickTool(QLatin1String(id));
    }
    // The row of task `key` in the bordereau.
    static int billRow(estimatewindow::Poste& window, const QString& key)
    {
        const sheet::Sheet& bill = window.EstimateBook().sheet(2);
        const int row = TaskSheetRow(window, key);
        for (int r = 3; r <= bill.lastRow(); ++r)
            if (int(bill.number(r, TaskRowColumn)) == row)
                return r;
        return 0;
    }
    static void goTo(estimatewindow::Poste& window, int row, int col)
    {
        sheet::SheetView* view = window.F1Book1(0);
        view->setRow(row);
        view->setCol(col);
    }
    // The paste-special dialog answered with option `option`, or cancelled (-1).
    static void answerPasteSpecial(int option)
    {
        database::G().RunModal = [option](QDialog& dialog) {
            auto* paste = dynamic_cast<sheetcommands::PasteSpecial*>(&dialog);
            ASSERT_NE(paste, nullptr);
            if (option < 0) {
                paste->Command2->click();
                return;
            }
            paste->Option1[std::size_t(option)]->setChecked(true);
            paste->Command1->click();
        };
    }
};

// A quantity copied on one task is typed into another through the sheet's edit: the record
// takes it, with the user's decimal separator.
TEST_F(CellClipboardCommands, AValueCopiedInTheTaskSheetPastesInAnotherTask)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    const int from = TaskSheetRow(w, Sockets), to = TaskSheetRow(w, Porthole);
    ASSERT_GT(from, 0);
    ASSERT_GT(to, 0);
    const QString twelveAndAHalf = QStringLiteral("12") + startup::G().DecimalSeparator + QStringLiteral("5");
    TypeInTaskSheet(w, from, QuantityColumn, twelveAndAHalf);
    ASSERT_DOUBLE_EQ(TaskField(w, Sockets, "WPRQuantity"), 12.5);

    goTo(w, from, QuantityColumn);
    EXPECT_TRUE(click("ID_Copy"));
    goTo(w, to, QuantityColumn);
    w.NeedToSave = false;
    EXPECT_TRUE(click("ID_Paste"));
    EXPECT_DOUBLE_EQ(TaskField(w, Porthole, "WPRQuantity"), 12.5);
    EXPECT_DOUBLE_EQ(w.EstimateBook().sheet(1).number(to, QuantityColumn), 12.5);
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_FALSE(w.F1Book1(0)->isEditing());
    EXPECT_TRUE(enabled("ID_Paste"));

    // A unit goes the same way into another task's unit.
    goTo(w, from, UnitColumn);
    EXPECT_TRUE(click("ID_ButtonCopy"));
    TypeInTaskSheet(w, to, UnitColumn, QStringLiteral("ml"));
    goTo(w, to, UnitColumn);
    EXPECT_TRUE(click("ID_ButtonPaste"));
    EXPECT_EQ(w.EstimateBook().sheet(1).text(to, UnitColumn), QStringLiteral("u"));
}

// What the task sheet's value copy and paste refuse, and the cut that the task view does not offer.
TEST_F(CellClipboardCommands, TheTaskSheetRefusesValuesOfTheWrongKindOrColumn)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "A");
    const int row = TaskSheetRow(w, Porthole);
    EXPECT_FALSE(enabled("ID_Cut"));

    // A total is not copied.
    goTo(w, row, TotalCostColumn);
    testsupport::Ui().expectBox(Text(3395));
    EXPECT_TRUE(click("ID_Copy"));
    // A copied text is no number, and a total takes nothing.
    goTo(w, row, UnitColumn);
    EXPECT_TRUE(click("ID_Copy"));
    for (const auto& [col, message] : {std::pair{QuantityColumn, 5256}, std::pair{TotalCostColumn, 3379}}) {
        goTo(w, row, col);
        testsupport::Ui().expectBox(Text(message));
        EXPECT_TRUE(click("ID_Paste"));
    }
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_DOUBLE_EQ(TaskField(w, Porthole, "WPRQuantity"), 2);
}

// Text copied in another program lands in a description as a plain value, unlocked and bordered
// like the bordereau's own cells; only its first column is taken, and it comes back after reopening.
TEST_F(CellClipboardCommands, ADescriptionFromAnotherProgramArrivesUnlockedAndBordered)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int row = billRow(w, Porthole);
    ASSERT_GT(row, 0);
    const QString unit = bill.text(row, UnitColumn);
    QGuiApplication::clipboard()->setText(QStringLiteral("Hublot étanche IP65\t99\r\n"));
    bill.setSelection(sheet::Range::cell(row, DescriptionColumn));
    w.NeedToSave = false;
    EXPECT_TRUE(click("ID_Paste"));

    EXPECT_EQ(bill.text(row, DescriptionColumn), QStringLiteral("Hublot étanche IP65"));
    EXPECT_EQ(bill.text(row, UnitColumn), unit);
    const sheet::CellFormat& pasted = bill.format(row, DescriptionColumn);
    EXPECT_FALSE(pasted.locked);
    EXPECT_EQ(pasted.borders.left.style, sheet::LineStyle::Thin);
    EXPECT_EQ(pasted.borders.right.style, sheet::LineStyle::Thin);
    EXPECT_EQ(pasted.borders.top.style, sheet::LineStyle::None);
    EXPECT_EQ(pasted.fill.pattern, 0);
    EXPECT_TRUE(pasted.alignment.wrap);
    EXPECT_TRUE(w.NeedToSave);

    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    EXPECT_EQ(again.EstimateBook().sheet(2).text(billRow(again, Porthole), DescriptionColumn),
              QStringLiteral("Hublot étanche IP65"));
}

// The bill takes pastes only in its description and unit columns, never over a locked
// description, and a unit only from one cell onto one row.
TEST_F(CellClipboardCommands, APasteThatWouldBreakATaskRowIsRefused)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int row = billRow(w, Porthole);
    const QString description = bill.text(row, DescriptionColumn);
    const QString unit = bill.text(row, UnitColumn);
    QGuiApplication::clipboard()->setText(QStringLiteral("m\r\nml\r\n"));

    bill.setSelection(sheet::Range::cell(row, QuantityColumn));
    testsupport::Ui().expectBox(Text(1899));
    EXPECT_TRUE(click("ID_Paste"));
    bill.setSelection(sheet::Range::cell(row, UnitColumn));
    testsupport::Ui().expectBox(Text(1900));
    EXPECT_TRUE(click("ID_Paste"));
    // The second description row of the paste is locked: the message names its cell.
    bill.modifyFormat(sheet::Range::cell(row + 1, DescriptionColumn), [](sheet::CellFormat& f) { f.locked = true; });
    bill.setSelection(sheet::Range::cell(row, DescriptionColumn));
    testsupport::Ui().expectBox(Text(1804) + QStringLiteral(" B%1 ").arg(row + 1) + Text(2591));
    EXPECT_TRUE(click("ID_Paste"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(bill.text(row, DescriptionColumn), description);
    EXPECT_EQ(bill.text(row, UnitColumn), unit);

    // One unit onto one row is stored in the task, unless the row's description is locked.
    QGuiApplication::clipboard()->setText(QStringLiteral("ens\r\n"));
    bill.setSelection(sheet::Range::cell(row + 1, UnitColumn));
    testsupport::Ui().expectBox(Text(1805) + QString::number(row + 1) + QLatin1Char(' ') + Text(2591));
    EXPECT_TRUE(click("ID_Paste"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    bill.setSelection(sheet::Range::cell(row, UnitColumn));
    EXPECT_TRUE(click("ID_Paste"));
    EXPECT_EQ(bill.text(row, UnitColumn), QStringLiteral("ens"));
    EXPECT_EQ(w.EstimateBook().sheet(1).text(TaskSheetRow(w, Porthole), UnitColumn), QStringLiteral("ens"));
}

// A description cut from one task and pasted on another moves; the cut cell stays open and
// bordered. Cells of the bill outside the description column are not cut.
TEST_F(CellClipboardCommands, ADescriptionCutMovesToAnotherTask)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    const int from = billRow(w, Lighting), to = billRow(w, Porthole);
    const QString moved = bill.text(from, DescriptionColumn);
    ASSERT_FALSE(moved.isEmpty());

    bill.setSelection(sheet::Range::cell(from, UnitColumn));
    testsupport::Ui().expectBox(Text(6204));
    EXPECT_TRUE(click("ID_Cut"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    bill.setSelection(sheet::Range::cell(from, DescriptionColumn));
    EXPECT_TRUE(click("ID_Cut"));
    EXPECT_TRUE(bill.text(from, DescriptionColumn).isEmpty());
    EXPECT_FALSE(bill.format(from, DescriptionColumn).locked);
    EXPECT_EQ(bill.format(from, DescriptionColumn).borders.left.style, sheet::LineStyle::Thin);
    bill.setSelection(sheet::Range::cell(to, DescriptionColumn));
    EXPECT_TRUE(click("ID_Paste"));
    EXPECT_EQ(bill.text(to, DescriptionColumn), moved);
}

// In the free area the paste-special dialog chooses: values keep the cell's formats, and a
// cancelled dialog pastes nothing.
TEST_F(CellClipboardCommands, PasteSpecialValuesKeepsTheFormats)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(2);
    // The user keeps ten free rows under the total rows.
    w.Options.FreeBottomLines = w.MaxiTotalLine + 10;
    const int free = int(bill.number(1, 13)) + w.MaxiTotalLine + 2;
    bill.setNumber(free, 4, 0.125);
    bill.setNumber(free, 3, 7);
    bill.modifyFormat(sheet::Range::cell(free, 3), [](sheet::CellFormat& f) {
        f.numberFormat = QStringLiteral("0.0%");
        f.font.bold = true;
        f.locked = false;
    });
    bill.setSelection(sheet::Range::cell(free, 4));
    EXPECT_TRUE(click("ID_Copy"));

    bill.setSelection(sheet::Range::cell(free, 3));
    answerPasteSpecial(-1);
    EXPECT_TRUE(click("ID_Paste"));
    EXPECT_DOUBLE_EQ(bill.number(free, 3), 7);

    answerPasteSpecial(3);
    EXPECT_TRUE(click("ID_Paste"));
    EXPECT_DOUBLE_EQ(bill.number(free, 3), 0.125);
    EXPECT_EQ(bill.format(free, 3).numberFormat, QStringLiteral("0.0%"));
    EXPECT_TRUE(bill.format(free, 3).font.bold);
    EXPECT_FALSE(bill.format(free, 3).locked);

    // Past Z everything comes, the cells left open.
    bill.setSelection(sheet::Range::cell(5, 30));
    answerPasteSpecial(0);
    EXPECT_TRUE(click("ID_Paste"));
    EXPECT_DOUBLE_EQ(bill.number(5, 30), 0.125);
    EXPECT_FALSE(bill.format(5, 30).locked);

    // Reaching across the free area's border: the warning, nothing pasted.
    bill.setSelection(sheet::Range{int(bill.number(1, 13)), 5, free, 5});
    testsupport::Ui().expectBox(Text(3950));
    EXPECT_TRUE(click("ID_Paste"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(bill.number(free, 5), 0);
}

// A defined name of the estimate workbook goes into a free cell of the bordereau as a formula;
// outside the free area the command is refused before the dialog.
TEST_F(CellClipboardCommands, ADefinedNamePastesIntoTheBordereauFreeArea)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    EXPECT_TRUE(enabled("ID_Definirunnom"));
    sheet::Workbook& book = w.EstimateBook();
    sheet::Sheet& bill = book.sheet(2);
    book.defineName(QStringLiteral("Remise"), QStringLiteral("'%1'!$AD$2").arg(bill.name()));
    bill.setNumber(2, 30, 42);

    bill.setSelection(sheet::Range::cell(billRow(w, Porthole), UnitColumn));
    testsupport::Ui().expectBox(Text(1418));
    EXPECT_TRUE(click("ID_Collerunnom..."));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());

    bill.setSelection(sheet::Range::cell(4, 31));
    QStringList offered;
    database::G().RunModal = [&offered](QDialog& dialog) {
        auto* paste = dynamic_cast<sheetcommands::PasteName*>(&dialog);
        ASSERT_NE(paste, nullptr);
        for (int i = 0; i < paste->List1->count(); ++i)
            offered << paste->List1->item(i)->text();
        const QList<QListWidgetItem*> found = paste->List1->findItems(QStringLiteral("Remise"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        paste->List1->setCurrentItem(found.front());
        paste->Command1->click();
    };
    EXPECT_TRUE(click("ID_Collerunnom..."));
    EXPECT_TRUE(offered.contains(QStringLiteral("Remise")));
    EXPECT_EQ(bill.formula(4, 31), QStringLiteral("Remise"));
    book.recalc();
    EXPECT_DOUBLE_EQ(bill.number(4, 31), 42);
    EXPECT_TRUE(startup::G().DialogParam4.isEmpty());

    // In the task view names are defined, not pasted.
    w.MenuStrip("A");
    EXPECT_FALSE(enabled("ID_Collerunnom..."));
    database::G().RunModal = [](QDialog& dialog) {
        auto* define = dynamic_cast<sheetcommands::DefineName*>(&dialog);
        ASSERT_NE(define, nullptr);
        define->Text1->setText(QStringLiteral("QuantiteHublots"));
        define->Text2->setText(QStringLiteral("='Arborescence'!$D$3"));
        define->Command1->click();
        define->Command3->click();
    };
    w.NeedToSave = false;
    EXPECT_TRUE(click("ID_Definirunnom"));
    EXPECT_NE(book.findName(QStringLiteral("QUANTITEHUBLOTS"), nullptr), nullptr);
    EXPECT_TRUE(w.NeedToSave);
    EXPECT_TRUE(book.sheet(1).isProtected());
}

} // namespace

} // namespace mainwindowtest

/*
 * Drives the tools that turn a free column of the bordereau into a summary or merge column, and
 * checks its titles, formats and what survives saving. A summary column keeps its option as a text
 * in row 1 and its kinds in row 2, as "ID:" and two digits for each kind. The main menu tools work
 * on the selected column, the pop-up tools on the one whose heading was right-clicked. The
 * dialog's answer must be set with scriptDialog before the tool is clicked.
 */
#include "EstimateFilesFixture.h"

#include "database/Globals.h"
#include "estimate/sheet/ScriptInHeader.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/ui/Twips.h"
#include "startup/LanguageTable.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace mainwindowtest;
using startup::Text;

namespace {

// Index of the sheet in the estimate's workbook. Its rows and columns count from 1, so column 28
// is AB and 32 is AF.
constexpr int BordereauSheet = 2;

// The special-column tools of the main window on the bordereau of an estimate it opened.
class SpecialColumnsCommands : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        PrepareTempFolderAndSettings();
        startup::G().MenusReady = true;
    }
    void TearDown() override
    {
        // The hook holds this fixture's address and must not outlive it.
        database::G().RunModal = nullptr;
        EstimateFilesTest::TearDown();
    }
    toolbar::ToolBarModel& tools() { return *frame->SSToolBarsMDITR; }
    // The summary-column dialog answered by `answer`; fails when no such dialog shows.
    void scriptDialog(const std::function<void(sheetcommands::ScriptInHeader&)>& answer)
    {
        // Counts from the latest call, so a test can tell one showing from none or two. The hook
        // stays installed until the next call or TearDown, which is why it keeps its own copy of
        // the answer.
        shown_ = 0;
        database::G().RunModal = [this, answer](QDialog& dialog) {
            auto* summary = dynamic_cast<sheetcommands::ScriptInHeader*>(&dialog);
            ASSERT_NE(summary, nullptr);
            ++shown_;
            answer(*summary);
            if (qEnvironmentVariableIsSet("ZERADERU_SCREENSHOTS"))
                summary->grab().save("/tmp/ScriptInHeader.png");
        };
    }
    int shown_ = 0;
};

// The entries of `list`, each as its two-digit kind number.
QStringList Numbers(const QListWidget& list)
{
    QStringList numbers;
    for (int row = 0; row < list.count(); ++row)
        numbers << sheetcommands::PickEntryNumber(list.item(row)->text());
    return numbers;
}

void Pick(sheetcommands::ScriptInHeader& dialog, std::initializer_list<int> kinds)
{
    // The number is padded and looked up with its spaces, so 7 finds " 07 " in the entry's text.
    // Each kind must still be in List1: one already moved to List2 gives an empty result, and
    // front needs at least one match.
    for (int kind : kinds)
        dialog.List1->findItems(QStringLiteral(" %1 ").arg(kind, 2, 10, QLatin1Char('0')), Qt::MatchContains)
            .front()
            ->setSelected(true);
    dialog.Command5->click();
}

TEST_F(SpecialColumnsCommands, TheMainMenuToolWritesASummaryColumnThatReopensWithItsKindsAndIsSaved)
{
    const QString path = Archive();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(BordereauSheet);
    ASSERT_TRUE(tools().tool("ID_Colonnesadonneesspecifiques")->enabled());
    const int last = bill.lastRow();
    bill.setText(last, 28, QStringLiteral("old"));
    bill.setSelection(sheet::Range::cell(3, 28));

    scriptDialog([](sheetcommands::ScriptInHeader& d) {
        EXPECT_TRUE(d.Option1[0]->isChecked());
        ASSERT_EQ(d.List1->count(), 100);
        EXPECT_EQ(d.List1->item(0)->text(), Text(2905) + " 00 " + Text(508) + " " + Text(6467));
        EXPECT_EQ(d.List2->count(), 0);
        // Picked out of order, the kinds are still listed as 00, 03, 07, and they leave List1,
        // which drops from 100 entries to 97.
        Pick(d, {7, 0, 3});
        EXPECT_EQ(Numbers(*d.List2), QStringList({"00", "03", "07"}));
        EXPECT_EQ(d.List1->count(), 97);
        d.Command1->click();
    });
    w.NeedToSave = false;
    ASSERT_TRUE(tools().clickTool("ID_Colonnesadonneesspecifiques"));
    EXPECT_EQ(shown_, 1);
    EXPECT_EQ(bill.text(1, 28), Text(2915));
    EXPECT_EQ(bill.text(2, 28), QStringLiteral("ID:000307"));
    EXPECT_TRUE(bill.text(last, 28).isEmpty()) << "the column is cleared down to the last used row";
    EXPECT_EQ(bill.format(last, 28).fill.foreground, sheet::Color(0xE0E0E0));
    EXPECT_EQ(bill.format(last, 28).numberFormat, QStringLiteral("0.00"));
    EXPECT_TRUE(bill.format(1, 28).font.bold);
    EXPECT_TRUE(bill.format(last, 28).locked);
    EXPECT_TRUE(w.NeedToSave);

    // Opened again: its option and exactly its kinds; another option and kinds replace them.
    scriptDialog([](sheetcommands::ScriptInHeader& d) {
        EXPECT_TRUE(d.Option1[0]->isChecked());
        EXPECT_EQ(Numbers(*d.List2), QStringList({"00", "03", "07"}));
        EXPECT_EQ(d.List1->count(), 97);
        // Choosing another option empties the picked list, so kinds do not carry over.
        d.Option1[9]->click();
        EXPECT_EQ(d.List2->count(), 0);
        // 12 and 5 are listed as 05, 12; item 1 is therefore 12, and taking it out with Command6
        // leaves 05.
        Pick(d, {12, 5});
        d.List2->item(1)->setSelected(true);
        d.Command6->click();
        EXPECT_EQ(Numbers(*d.List2), QStringList({"05"}));
        d.Command1->click();
    });
    ASSERT_TRUE(tools().clickTool("ID_Colonnesadonneesspecifiques"));
    EXPECT_EQ(bill.text(1, 28), Text(4724));
    EXPECT_EQ(bill.text(2, 28), QStringLiteral("ID:05"));

    // An empty picked list or a cancel changes nothing.
    for (const bool cancel : {false, true}) {
        // Both rounds empty the picked list; the first confirms with Command1, the second cancels
        // with Command3, and the stored titles must stay as they were.
        scriptDialog([cancel](sheetcommands::ScriptInHeader& d) {
            d.List2->selectAll();
            d.Command6->click();
            (cancel ? d.Command3 : d.Command1)->click();
        });
        ASSERT_TRUE(tools().clickTool("ID_Colonnesadonneesspecifiques"));
        EXPECT_EQ(shown_, 1);
        EXPECT_EQ(bill.text(1, 28), Text(4724));
        EXPECT_EQ(bill.text(2, 28), QStringLiteral("ID:05"));
        EXPECT_TRUE(startup::G().DialogReply.isEmpty());
    }

    // Read through the reopened window, so these values come from the saved file and not from the
    // sheet edited above.
    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    const sheet::Sheet& kept = again.EstimateBook().sheet(BordereauSheet);
    EXPECT_EQ(kept.text(1, 28), Text(4724));
    EXPECT_EQ(kept.text(2, 28), QStringLiteral("ID:05"));
    EXPECT_EQ(kept.format(1, 28).fill.foreground, sheet::Color(255));
}

TEST_F(SpecialColumnsCommands, StoredTitlesTheDialogCannotShowOpenItAsForANewColumn)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(BordereauSheet);
    // ID:100 and ID:012 do not divide into pairs, ID:0x is not all digits, XX-PR has well-formed
    // kinds but a code the dialog does not take, and the last case is a column without titles.
    const struct {
        const char* code;
        const char* kinds;
    } cases[] = {{"FO-PV", "ID:100"}, {"XX-PR", "ID:01"}, {"MO-PR", "ID:0x"}, {"MO-PR", "ID:012"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds);
        bill.setText(1, 30, QLatin1String(c.code));
        bill.setText(2, 30, QLatin1String(c.kinds));
        bill.setSelection(sheet::Range::cell(3, 30));
        scriptDialog([](sheetcommands::ScriptInHeader& d) {
            EXPECT_TRUE(d.Option1[0]->isChecked());
            EXPECT_EQ(d.List1->count(), 100);
            EXPECT_EQ(d.List2->count(), 0);
            d.Command3->click();
        });
        ASSERT_TRUE(tools().clickTool("ID_Colonnesadonneesspecifiques"));
        EXPECT_EQ(shown_, 1);
        EXPECT_EQ(bill.text(1, 30), QLatin1String(c.code));
    }
    // A stored lower-case code is still recognised.
    bill.setText(1, 30, Text(2916).toLower());
    // 0199 splits into 01 and 99.
    bill.setText(2, 30, QStringLiteral("ID:0199"));
    scriptDialog([](sheetcommands::ScriptInHeader& d) {
        // Text 2916 belongs to Option1[1], as 2915 does to Option1[0].
        EXPECT_TRUE(d.Option1[1]->isChecked());
        EXPECT_EQ(Numbers(*d.List2), QStringList({"01", "99"}));
        d.Command3->click();
    });
    ASSERT_TRUE(tools().clickTool("ID_Colonnesadonneesspecifiques"));
}

// Column 26 is Z, the last one before AA, so it tests the very edge of the refused range.
TEST_F(SpecialColumnsCommands, ColumnsLeftOfAAAreRefusedByTheMainMenuTools)
{
    estimatewindow::Poste& w = OpenWindowIn(Archive(), "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(BordereauSheet);
    const QString title = bill.text(1, 26), format = bill.format(5, 26).numberFormat;
    for (const char* tool : {"ID_Colonnesadonneesspecifiques", "ID_MergingDate", "ID_MergingFileName"}) {
        SCOPED_TRACE(tool);
        bill.setSelection(sheet::Range::cell(5, 26));
        scriptDialog([](sheetcommands::ScriptInHeader&) { ADD_FAILURE() << "no dialog on a fixed column"; });
        // One box is queued for each tool, and it must be used up by that tool's click.
        testsupport::Ui().expectBox(Text(3727));
        ASSERT_TRUE(tools().clickTool(QLatin1String(tool)));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(shown_, 0);
    }
    EXPECT_EQ(bill.text(1, 26), title);
    EXPECT_EQ(bill.format(5, 26).numberFormat, format);
}

// Sets one merge column from the main menu and another from the heading's pop-up, where the picked
// column counts and not the selection.
TEST_F(SpecialColumnsCommands, MergeColumnsFromTheMainMenuAndFromTheHeadingsPopUpAreSaved)
{
    const QString path = Archive();
    // The right click further down needs a view that is really laid out, so the frame gets a size
    // and is shown first.
    frame->resize(1200, 800);
    frame->show();
    estimatewindow::Poste& w = OpenWindowIn(path, "B");
    sheet::Sheet& bill = w.EstimateBook().sheet(BordereauSheet);
    const int last = bill.lastRow();
    bill.setText(last, 29, QStringLiteral("kept"));
    bill.setSelection(sheet::Range::cell(3, 29));
    ASSERT_TRUE(tools().clickTool("ID_MergingDate"));
    EXPECT_EQ(bill.text(1, 29), Text(8345));
    EXPECT_EQ(bill.text(2, 29), Text(8346));
    EXPECT_EQ(bill.text(last, 29), QStringLiteral("kept")) << "a merge column keeps its content";
    EXPECT_EQ(bill.format(last, 29).numberFormat, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    EXPECT_EQ(bill.format(last, 29).alignment.horizontal, sheet::HAlign::Center);

    // A right click on the heading of AF picks it for the pop-up tools.
    sheet::SheetView& view = *w.F1Book1(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isVisible() && view.width() > 300; }, 5000));
    bill.setColCount(40); // the sheet widened to show free columns

    bill.setSelection(sheet::Range::cell(3, 32));
    // AF has to be scrolled into view, or no pixel of the heading would match.
    view.ShowActiveCell();
    // The heading of AF, found through the view's own hit test.
    QPoint heading(-1, 4);
    // Steps one pixel at a time along the heading, four pixels down, until the hit test reports
    // column 32 in row 0, the heading row. The hit test takes twips, hence the conversion. Without
    // a match x stays -1 and the assertion after the loop stops the test.
    for (int px = 0; px < view.width() && heading.x() < 0; ++px) {
        int row = -1, col = -1;
        view.TwipsToRC(ui::PixelsToTwipsX(px), ui::PixelsToTwipsY(heading.y()), row, col);
        if (row == 0 && col == 32)
            heading.setX(px);
    }
    ASSERT_GE(heading.x(), 0);
    // The spy must be connected before the press, since the signal is counted right after it.
    QSignalSpy popUp(&tools(), &toolbar::ToolBarModel::popUpRequested);
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, heading);
    ASSERT_EQ(popUp.count(), 1);
    EXPECT_EQ(popUp.front().front().toString(), QStringLiteral("ID_PopUpSpecial"));
    // A menu left open could take the input meant for the window; there may be none, so the
    // pointer is checked.
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    bill.setSelection(sheet::Range::cell(3, 40)); // the pop-up acts on the picked column
    ASSERT_TRUE(tools().clickTool("ID_ContextMergingFileName"));
    EXPECT_EQ(bill.text(1, 32), Text(8343));
    EXPECT_EQ(bill.text(2, 32), Text(8344));
    EXPECT_EQ(bill.format(last, 32).numberFormat, QStringLiteral("@"));
    EXPECT_TRUE(bill.text(1, 40).isEmpty());

    scriptDialog([](sheetcommands::ScriptInHeader& d) {
        Pick(d, {2});
        d.Command1->click();
    });
    // The selection is still in column 40, yet the picked AF gets the summary titles, which
    // replace the merge titles written just before.
    ASSERT_TRUE(tools().clickTool("ID_SpecCols"));
    EXPECT_EQ(bill.text(1, 32), Text(2915));
    EXPECT_EQ(bill.text(2, 32), QStringLiteral("ID:02"));

    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    const sheet::Sheet& kept = again.EstimateBook().sheet(BordereauSheet);
    EXPECT_EQ(kept.text(1, 29), Text(8345));
    EXPECT_EQ(kept.format(last, 29).numberFormat, QStringLiteral("dd/mm/yyyy hh:mm:ss"));
    EXPECT_EQ(kept.text(2, 32), QStringLiteral("ID:02"));
}

} // namespace

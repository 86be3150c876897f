// Delimited text into a block of the environment workbook.
#include "EnvironmentFixture.h"

#include "estimate/environment/EnvironmentImport.h"
#include "estimate/environment/PriceModes.h"
#include "estimate/environment/SheetMap.h"
#include "exchange/ImportCSV.h"
#include "platform/sheet/files/Files.h"

#include <QFile>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace environment {
namespace {

using startup::Text;

class EnvironmentImportTest : public EnvironmentTest {
protected:
    void SetUp() override
    {
        EnvironmentTest::SetUp();
        Open();
        csv = testsupport::Home() + QStringLiteral("prix.csv");
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Tube;12.5;m\nColle;3;kg\nVis;0.1;u\nTrop;1;x\n");
    }
    // Selects `block` on `sheetNumber` and runs the import; the dialog takes the file with ";".
    // `refusal`: the message the dialog shows after the confirmation.
    int import(int sheetNumber, const sheet::Range& block, int refusal = 0)
    {
        window.book.setCurrentSheet(sheetNumber);
        window.book.sheet(sheetNumber).setSelection(block);
        int dialogs = 0;
        ImportCSVIntoEnviron(window, [&](QDialog& shown) {
            ++dialogs;
            auto& dialog = static_cast<exchange::ImportCSV&>(shown);
            testsupport::Ui().expectOpenFiles({csv});
            dialog.Combo1->showPopup();
            dialog.Option1[1]->setChecked(true);
            testsupport::Ui().expectBox(Text(7531), ui::vbYes);
            if (refusal)
                testsupport::Ui().expectBox(Text(refusal));
            dialog.Command1->click();
        });
        return dialogs;
    }
    QString csv;
};

TEST_F(EnvironmentImportTest, AFileFillsTheSelectedBlockOfAFreeSheet)
{
    sheet::Sheet& page = window.book.sheet(25);
    page.setText(7, 4, QStringLiteral("ancien"));
    ASSERT_EQ(import(25, {5, 2, 7, 3}), 1);
    EXPECT_EQ(page.text(5, 2), QStringLiteral("Tube"));
    EXPECT_DOUBLE_EQ(page.number(5, 3), 12.5);
    EXPECT_EQ(page.text(7, 2), QStringLiteral("Vis"));
    EXPECT_TRUE(page.text(5, 4).isEmpty()); // fields beyond the block are dropped
    EXPECT_TRUE(page.text(8, 2).isEmpty()); // lines too
    EXPECT_EQ(page.text(7, 4), QStringLiteral("ancien"));
    EXPECT_EQ(window.saveMarks, 1);
}

TEST_F(EnvironmentImportTest, RefusedBlocksAreLeftAlone)
{
    // A locked cell where the sparse check passes: row 1 + 10 x 1 of a 21-row block.
    sheet::Sheet& free = window.book.sheet(30);
    free.modifyFormat({1, 1, 40, 5}, [](sheet::CellFormat& f) { f.locked = false; });
    free.modifyFormat(sheet::Range::cell(11, 1), [](sheet::CellFormat& f) { f.locked = true; });
    free.setProtected(true);
    const struct {
        int sheet;
        sheet::Range block;
        int message;
    } cases[] = {
        {LabourSheet, {5, 2, 8, 3}, 7523},
        {25, sheet::Range::cell(5, 2), 7524},
        {30, {1, 1, 21, 5}, 7525},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        testsupport::Ui().expectBox(Text(c.message));
        EXPECT_EQ(import(c.sheet, c.block), 0);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    }
    EXPECT_EQ(window.saveMarks, 0);
    // A locked cell between the visited ones is left to the dialog, which refuses the block whole.
    free.modifyFormat(sheet::Range::cell(11, 1), [](sheet::CellFormat& f) { f.locked = false; });
    free.modifyFormat(sheet::Range::cell(12, 2), [](sheet::CellFormat& f) { f.locked = true; });
    EXPECT_EQ(import(30, {1, 1, 21, 5}, 7525), 1);
    EXPECT_TRUE(free.text(1, 1).isEmpty());
}

} // namespace
} // namespace environment

namespace environment {
namespace {

TEST_F(EnvironmentTest, AnExcelWorkbookReplacesTheEnvironmentWhichKeepsItsPriceModeAndLayout)
{
    Open();
    window.options.PVMode = Dispatch;
    ApplyPriceModeFormulas(window.book, Dispatch);
    window.book.sheet(LabourSheet).setProtected(true);
    window.book.sheet(25).setText(1, 1, QStringLiteral("avant"));

    // An unreadable file: the environment stays as it was.
    const QString broken = testsupport::Home() + QStringLiteral("broken.xlsx");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a workbook");
    file.close();
    QString last;
    auto& scripted = testsupport::Ui();
    scripted.expectBox(Text(1423)).expectOpenFiles({broken}).expectBox(Text(3458));
    ImportFromExcel(window, last);
    EXPECT_EQ(window.book.sheet(25).text(1, 1), QStringLiteral("avant"));
    EXPECT_EQ(last, broken);

    // Eight sheets from elsewhere: 37 sheets, the price mode with its formulas, the protection as it was.
    sheet::Workbook outside;
    outside.insertSheets(1, 7);
    outside.sheet(1).setText(1, 1, QStringLiteral("importé"));
    const QString path = testsupport::Home() + QStringLiteral("outside.xlsx");
    outside.write(path, sheet::FileFormat::Xlsx);
    scripted.expectBox(Text(1423)).expectOpenFiles({path});
    ImportFromExcel(window, last);
    EXPECT_TRUE(scripted.pending().isEmpty());
    ASSERT_EQ(window.book.sheetCount(), SheetCount);
    EXPECT_EQ(window.book.sheet(1).text(1, 1), QStringLiteral("importé"));
    EXPECT_EQ(window.options.PVMode, Dispatch);
    // The dispatch mode's columns shown on the imported pages.
    EXPECT_FALSE(window.book.sheet(LabourSheet).colHidden(9));
    EXPECT_TRUE(window.book.sheet(LabourSheet).isProtected());
    EXPECT_TRUE(window.book.sheet(SummarySheet).format(1, 1).locked);
    EXPECT_FALSE(window.book.sheet(SummarySheet).format(7, 3).locked);
    EXPECT_TRUE(window.record);
}

// An .xls workbook where no program converts it: the user is told what is missing, at once.
TEST_F(EnvironmentTest, AnXlsWorkbookWithoutItsConverterSaysWhatIsMissing)
{
    Open();
    window.book.sheet(25).setText(1, 1, QStringLiteral("avant"));
    const QString xls = testsupport::Home() + QStringLiteral("ancien.xls");
    QFile file(xls);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("an old workbook");
    file.close();
    sheet::SetXlsConverterProgram(testsupport::Home() + QStringLiteral("absent/soffice"));
    QString last;
    auto& scripted = testsupport::Ui();
    scripted.expectBox(Text(1423)).expectOpenFiles({xls}).expectBox(Text(3459));
    ImportFromExcel(window, last);
    sheet::SetXlsConverterProgram(QString());
    EXPECT_TRUE(scripted.pending().isEmpty());
    EXPECT_EQ(window.book.sheet(25).text(1, 1), QStringLiteral("avant"));
}

} // namespace
} // namespace environment

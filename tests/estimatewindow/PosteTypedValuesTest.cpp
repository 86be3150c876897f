// Values and prices typed into the task sheet and the bordereau: what the
// task record, the other sheet and the totals hold afterwards.
#include "PricedTaskSheetFixture.h"

#include "database/DirectoryFiles.h"
#include "estimate/bordereau/Columns.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "startup/MinuteFieldDictionary.h"
#include "estimate/minute/MinuteSheetState.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Twips.h"
#include "platform/ui/Ui.h"
#include "startup/LanguageTable.h"
#include "startup/ViewState.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItemIterator>

namespace estimatewindow::test {
namespace {

using namespace bordereau::columns;
using startup::Text;
using tasks::test::TaskSpec;

const QString TypedChapter1 = QStringLiteral("0101000000000000");
const QString TypedLeaf11 = QStringLiteral("0101010000000000");
const QString TypedLeaf12 = QStringLiteral("0101020000000000");
const QString TypedChapter2 = QStringLiteral("0102000000000000");
const QString TypedLeaf21 = QStringLiteral("0102010000000000");

// Root; chapter 1 with 1.1 (3 x 100) and 1.2 (50); chapter 2 with 2.1 that costs nothing.
const std::vector<TaskSpec> TypedTree = {
    {tasks::RootKey, 0, QStringLiteral("ALL")},      {TypedChapter1, 1, QStringLiteral("1")},
    {TypedLeaf11, 2, QStringLiteral("1.1"), 3, 100}, {TypedLeaf12, 3, QStringLiteral("1.2"), 1, 50},
    {TypedChapter2, 4, QStringLiteral("2")},         {TypedLeaf21, 5, QStringLiteral("2.1"), 2, 0},
};
constexpr int TypedRootRow = 3, TypedChapter1Row = 4, TypedLeaf11Row = 5, TypedLeaf12Row = 6, TypedChapter2Row = 7,
              TypedLeaf21Row = 8;

class PosteTypedValuesTest : public PricedTaskSheetTest {
protected:
    Poste& openPriced() { return PricedTaskSheetTest::openPriced(TypedTree); }
};

TEST_F(PosteTypedValuesTest, APriceTypedOnEitherSheetForcesTheLeafAndTheTotalsFollow)
{
    Poste& w = openPriced();
    ASSERT_NEAR(shown(TypedLeaf11Row, ColH), 125, 0.005);
    ASSERT_NEAR(shown(TypedRootRow, ColI), 437.5, 0.005);
    // A unit cost typed on the task sheet: forced, painted on both sheets, repriced 250 ms later.
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColE, QStringLiteral("120")));
    EXPECT_DOUBLE_EQ(field(TypedLeaf11, "WPRForcedPricePerUnit").toDouble(), 120);
    EXPECT_TRUE(field(TypedLeaf11, "WPRForcedMode").toBool());
    EXPECT_EQ(sheetOf(1).number(TypedLeaf11Row, ColO), -1);
    for (const auto& [number, row] : {std::pair{1, TypedLeaf11Row}, std::pair{2, bordereauRow(TypedLeaf11Row)}}) {
        EXPECT_EQ(sheetOf(number).format(row, ColE).fill.foreground, sheet::Color(w.Options.ForcedCellsColor));
        EXPECT_TRUE(sheetOf(number).format(row, ColE).font.bold);
    }
    EXPECT_TRUE(w.Prices().Timer15.isActive());
    waitForRepricing();
    EXPECT_NEAR(shown(TypedLeaf11Row, ColH), 150, 0.005);
    EXPECT_NEAR(shown(TypedRootRow, ColI), 437.5 - 375 + 450, 0.005);
    EXPECT_NEAR(sheetOf(2).number(bordereauRow(TypedLeaf11Row), ColE), 120, 0.005);

    // A unit selling price typed on the bordereau: the cell keeps its formula, the task sheet follows.
    const int b12 = bordereauRow(TypedLeaf12Row);
    ASSERT_TRUE(type(2, b12, ColH, QStringLiteral("80")));
    EXPECT_TRUE(sheetOf(2).hasFormula(b12, ColH));
    EXPECT_DOUBLE_EQ(field(TypedLeaf12, "WPRForcedPricePerUnit").toDouble(), 80);
    EXPECT_DOUBLE_EQ(field(TypedLeaf12, "WPRForcedCoeff").toDouble(), 0);
    waitForRepricing();
    EXPECT_NEAR(shown(TypedLeaf12Row, ColH), 80, 0.005);
    EXPECT_NEAR(sheetOf(2).number(b12, ColH), 80, 0.005);
    // Emptying the selling price removes every forced value of the task.
    ASSERT_TRUE(type(2, b12, ColH, QString()));
    EXPECT_TRUE(isNull(TypedLeaf12, "WPRForcedPricePerUnit"));
    EXPECT_TRUE(isNull(TypedLeaf12, "WPRForcedCoeff"));
    EXPECT_FALSE(field(TypedLeaf12, "WPRForcedMode").toBool());
    EXPECT_TRUE(w.Prices().TypedState.ForcedSellingCleared);
    waitForRepricing();
    EXPECT_NEAR(shown(TypedLeaf12Row, ColH), 62.5, 0.005);
}

TEST_F(PosteTypedValuesTest, EmptyingAPriceKeepsAForcedCoefficientAndLettersCountAsEmpty)
{
    Poste& w = openPriced();
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColG, QStringLiteral("50")));
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColE, QStringLiteral("90")));
    EXPECT_DOUBLE_EQ(field(TypedLeaf11, "WPRForcedCoeff").toDouble(), 50);
    // Letters in E: the number message, then the forced price goes as if emptied.
    testsupport::Ui().expectBox(Text(4866));
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColE, QStringLiteral("abc")));
    EXPECT_TRUE(isNull(TypedLeaf11, "WPRForcedPricePerUnit"));
    EXPECT_TRUE(field(TypedLeaf11, "WPRForcedMode").toBool());
    EXPECT_NEAR(sheetOf(1).number(TypedLeaf11Row, ColE), 100, 0.005); // the minute's cost again
    EXPECT_EQ(sheetOf(1).format(TypedLeaf11Row, ColE).fill.foreground, sheet::Color(w.Options.UnForcedCellsColor));
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColG, QString()));
    EXPECT_FALSE(field(TypedLeaf11, "WPRForcedMode").toBool());
    EXPECT_EQ(sheetOf(1).number(TypedLeaf11Row, ColO), 0);
    waitForRepricing();
    EXPECT_NEAR(shown(TypedLeaf11Row, ColH), 125, 0.005);
}

TEST_F(PosteTypedValuesTest, OnlyThePriceCellsThatMeanSomethingTakeTyping)
{
    Poste& w = openPriced();
    using testsupport::Ui;
    // In unit mode the total is computed (a locked cell), and so is the total selling price.
    EXPECT_FALSE(type(1, TypedLeaf11Row, ColF, QStringLiteral("1")));
    Ui().expectBox(Text(8238));
    EXPECT_FALSE(type(1, TypedLeaf11Row, ColI, QStringLiteral("500")));
    // The bordereau's copies of a task's prices refuse a mouse edit without a word.
    EXPECT_FALSE(type(2, bordereauRow(TypedLeaf11Row), ColF, QStringLiteral("1")));
    EXPECT_FALSE(type(2, bordereauRow(TypedLeaf11Row), ColE, QStringLiteral("1")));
    // The owners' column takes none while it is not shown.
    Ui().expectBox(Text(1409));
    EXPECT_FALSE(type(1, TypedLeaf11Row, ColAO, QStringLiteral("Durand")));
    // A forced selling price shuts E to G.
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColH, QStringLiteral("150")));
    for (int col : {ColE, ColG}) {
        Ui().expectBox(Text(8237));
        EXPECT_FALSE(type(1, TypedLeaf11Row, col, QStringLiteral("1"))) << col;
    }
    EXPECT_TRUE(type(1, TypedLeaf11Row, ColH, QString()));
    EXPECT_TRUE(type(1, TypedLeaf11Row, ColE, QStringLiteral("1")));
    EXPECT_TRUE(Ui().pending().isEmpty());
    // With the bordereau coefficients in use, the prices say why they refuse typing and G opens its dialog.
    w.Options.EnvirWord |= 0x800;
    int dialogs = 0;
    database::G().RunModal = [&dialogs](QDialog& dialog) {
        ++dialogs;
        dialog.reject();
    };
    for (int col : {ColE, ColH, ColI}) {
        testsupport::Ui().expectBox(Text(2359));
        EXPECT_FALSE(type(1, TypedLeaf12Row, col, QStringLiteral("1"))) << col;
    }
    EXPECT_FALSE(type(1, TypedLeaf12Row, ColG, QStringLiteral("1")));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST_F(PosteTypedValuesTest, AnOptionalTaskTakesATypedQuantityOnlyOnceItHasOne)
{
    Poste& w = openPriced();
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRIsAnOption = 1, WPRQuantity = 0 WHERE WPRIndex = ?"),
                        {TypedLeaf12});
    testsupport::Ui().expectBox(Text(1357));
    EXPECT_FALSE(type(1, TypedLeaf12Row, ColD, QStringLiteral("2")));
    EXPECT_EQ(field(TypedLeaf12, "WPRIsAnOption").toInt(), 1);
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRQuantity = 3 WHERE WPRIndex = ?"), {TypedLeaf12});
    EXPECT_TRUE(type(1, TypedLeaf12Row, ColD, QStringLiteral("2")));
    EXPECT_EQ(field(TypedLeaf12, "WPRIsAnOption").toInt(), 2); // a typed option
    EXPECT_DOUBLE_EQ(field(TypedLeaf12, "WPRQuantity").toDouble(), 2);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

TEST_F(PosteTypedValuesTest, APriceTypedOnAParentIsSpreadOverTheLeavesOfItsBranch)
{
    Poste& w = openPriced();
    ASSERT_NEAR(sheetOf(1).number(TypedChapter1Row, ColAA), 350, 0.005);
    // No: nothing changes, and the parent keeps its own cell.
    const double before = sheetOf(1).number(TypedChapter1Row, ColE);
    testsupport::Ui().expectBox(Text(863), ui::vbNo);
    ASSERT_TRUE(type(1, TypedChapter1Row, ColE, QStringLiteral("700")));
    EXPECT_TRUE(isNull(TypedLeaf11, "WPRForcedPricePerUnit"));
    EXPECT_DOUBLE_EQ(sheetOf(1).number(TypedChapter1Row, ColE), before);
    // Yes: every leaf at twice its present unit price, recalculated at once.
    testsupport::Ui().expectBox(Text(863), ui::vbYes);
    ASSERT_TRUE(type(1, TypedChapter1Row, ColE, QStringLiteral("700")));
    EXPECT_DOUBLE_EQ(field(TypedLeaf11, "WPRForcedPricePerUnit").toDouble(), 200);
    EXPECT_DOUBLE_EQ(field(TypedLeaf12, "WPRForcedPricePerUnit").toDouble(), 100);
    EXPECT_NEAR(shown(TypedChapter1Row, ColF), 700, 0.005);
    EXPECT_TRUE(w.F1Book1(0)->isEnabled());
    // A coefficient typed on the parent goes to every leaf.
    testsupport::Ui().expectBox(Text(3089), ui::vbYes);
    ASSERT_TRUE(type(1, TypedChapter1Row, ColG, QStringLiteral("1.25")));
    EXPECT_DOUBLE_EQ(field(TypedLeaf11, "WPRForcedCoeff").toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(field(TypedLeaf12, "WPRForcedCoeff").toDouble(), 1.25);
    // A branch without a price has no weights to share a price by: refused with a message.
    testsupport::Ui().expectBox(Text(863), ui::vbYes).expectBox(Text(8412));
    ASSERT_TRUE(type(1, TypedChapter2Row, ColE, QStringLiteral("100")));
    EXPECT_TRUE(isNull(TypedLeaf21, "WPRForcedPricePerUnit"));
    EXPECT_FALSE(field(TypedLeaf21, "WPRForcedMode").toBool());
}

TEST_F(PosteTypedValuesTest, TypedQuantitiesAreRoundedCheckedAndReachTheOtherSheet)
{
    Poste& w = openPriced();
    struct Case {
        const char* what;
        int sheet;
        int taskRow;
        QString typed;
        const char* message; // expected box, or nullptr
        double stored;
        bool parentsKeepOne = false;
    };
    const Case cases[] = {
        {"a formula gives its value", 1, TypedLeaf11Row, QStringLiteral("=2*3"), nullptr, 6},
        {"two decimals", 1, TypedLeaf11Row, QStringLiteral("1.2345"), nullptr, 1.23},
        {"negative is refused", 1, TypedLeaf11Row, QStringLiteral("-2"), "5375", 1.23},
        {"the root keeps 1", 1, TypedRootRow, QStringLiteral("3"), "4244", 1},
        {"a parent may keep 1", 1, TypedChapter1Row, QStringLiteral("2"), "3314", 1, true},
        {"or not", 1, TypedChapter1Row, QStringLiteral("2"), nullptr, 2},
        {"typed on the bordereau", 2, TypedLeaf12Row, QStringLiteral("4"), nullptr, 4},
        {"negative on the bordereau", 2, TypedLeaf12Row, QStringLiteral("-4"), "5374", 4},
    };
    const QString keys[] = {tasks::RootKey, TypedChapter1, TypedLeaf11, TypedLeaf12};
    for (const Case& c : cases) {
        w.Options.ProhibitsQtyDiffOne = c.parentsKeepOne;
        if (c.message)
            testsupport::Ui().expectBox(Text(QString::fromLatin1(c.message).toInt()));
        const int row = c.sheet == 1 ? c.taskRow : bordereauRow(c.taskRow);
        // The bordereau's quantity of a task is typed from the keyboard.
        ASSERT_TRUE(c.sheet == 1 ? type(1, row, ColD, c.typed) : typeByKey(2, row, ColD, c.typed)) << c.what;
        EXPECT_DOUBLE_EQ(field(keys[c.taskRow - TypedRootRow], "WPRQuantity").toDouble(), c.stored) << c.what;
        EXPECT_DOUBLE_EQ(sheetOf(1).number(c.taskRow, ColD), c.stored) << c.what;
        if (c.taskRow >= TypedLeaf11Row) {
            EXPECT_DOUBLE_EQ(sheetOf(2).number(bordereauRow(c.taskRow), ColD), c.stored) << c.what;
        }
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << c.what;
    }
    EXPECT_TRUE(sheetOf(2).hasFormula(bordereauRow(TypedLeaf12Row), ColD));
}

TEST_F(PosteTypedValuesTest, LabelsUnitsAndDescriptionsReachTheRecordTheTreeAndTheMinute)
{
    Poste& w = openPriced();
    // Quotes are kept as typed, in the record and in the minute's first line.
    const QString quoted = QStringLiteral("Mur \"porteur\"");
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColA, quoted));
    EXPECT_EQ(field(TypedLeaf11, "WPRLabel").toString().trimmed(), quoted);
    EXPECT_EQ(nodeText(QStringLiteral("2A")), quoted);
    dao::Recordset line = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT Description FROM Minute WHERE TaskIndex = ? AND LineNumber = 0"), {TypedLeaf11},
        dao::dbOpenSnapshot);
    EXPECT_TRUE(line(0).Value().toString().startsWith(quoted + QStringLiteral(" - ")));
    EXPECT_EQ(sheetOf(2).text(bordereauRow(TypedLeaf11Row), ColA), quoted);
    // A label too long is cut to 15 characters, typed on the bordereau as on the task sheet.
    testsupport::Ui().expectBox(Text(1360));
    ASSERT_TRUE(typeByKey(2, bordereauRow(TypedLeaf12Row), ColA, QStringLiteral("Cloison de doublage")));
    EXPECT_EQ(field(TypedLeaf12, "WPRLabel").toString().trimmed(), QStringLiteral("Cloison de doub"));
    EXPECT_EQ(sheetOf(1).text(TypedLeaf12Row, ColA), QStringLiteral("Cloison de doub"));
    EXPECT_TRUE(sheetOf(2).hasFormula(bordereauRow(TypedLeaf12Row), ColA));
    // A unit typed on the bordereau.
    ASSERT_TRUE(typeByKey(2, bordereauRow(TypedLeaf12Row), ColC, QStringLiteral(" m3 ")));
    EXPECT_EQ(field(TypedLeaf12, "WPRUnit").toString().trimmed(), QStringLiteral("m3"));
    EXPECT_EQ(sheetOf(1).text(TypedLeaf12Row, ColC), QStringLiteral("m3"));
    // A description typed on the task sheet lives in the bordereau; the task sheet refers to it.
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColB, QStringLiteral("Mur en parpaings")));
    EXPECT_EQ(sheetOf(2).text(bordereauRow(TypedLeaf11Row), ColB), QStringLiteral("Mur en parpaings"));
    EXPECT_EQ(sheetOf(1).formula(TypedLeaf11Row, ColB),
              QStringLiteral("Edition!B%1").arg(bordereauRow(TypedLeaf11Row)));
    EXPECT_EQ(sheetOf(1).text(TypedLeaf11Row, ColB), QStringLiteral("Mur en parpaings"));
    // A 300-character text is refused outside the description, accepted whole in it.
    const QVariant unit = field(TypedLeaf11, "WPRUnit");
    testsupport::Ui().expectBox(Text(4426));
    EXPECT_TRUE(type(1, TypedLeaf11Row, ColC, QString(300, QLatin1Char('x'))));
    EXPECT_EQ(field(TypedLeaf11, "WPRUnit"), unit);
    testsupport::Ui().expectBox(Text(8093));
    EXPECT_TRUE(type(1, TypedLeaf11Row, ColB, QString(300, QLatin1Char('y'))));
    EXPECT_EQ(sheetOf(2).text(bordereauRow(TypedLeaf11Row), ColB), QString(300, QLatin1Char('y')));
}

// Whatever the user types that is kept with the estimate marks it changed, so that
// closing it asks for the save.
TEST_F(PosteTypedValuesTest, EveryTypedValueMarksTheEstimateChanged)
{
    Poste& w = openPriced();
    w.MenuStrip(QStringLiteral("B"));
    struct Case {
        const char* name;
        int sheet;
        int taskRow; // the row typed into, on the task sheet or as the task's bordereau row
        int col;
        const char* text;
    };
    const Case cases[] = {
        {"label on the task sheet", 1, TypedLeaf11Row, ColA, "Mur"},
        {"designation on the task sheet", 1, TypedLeaf11Row, ColB, "Mur en briques"},
        {"unit on the task sheet", 1, TypedLeaf11Row, ColC, "m2"},
        {"quantity on the task sheet", 1, TypedLeaf11Row, ColD, "4"},
        {"price on the task sheet", 1, TypedLeaf11Row, ColE, "120"},
        {"label on the bordereau", 2, TypedLeaf12Row, ColA, "Cloison"},
        {"designation on the bordereau", 2, TypedLeaf12Row, ColB, "Cloison en plaques"},
        {"unit on the bordereau", 2, TypedLeaf12Row, ColC, "m3"},
        {"quantity on the bordereau", 2, TypedLeaf12Row, ColD, "5"},
        {"price on the bordereau", 2, TypedLeaf12Row, ColH, "80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.NeedToSave = false;
        const int row = c.sheet == 1 ? c.taskRow : bordereauRow(c.taskRow);
        ASSERT_TRUE(typeByKey(c.sheet, row, c.col, QString::fromUtf8(c.text)));
        EXPECT_TRUE(w.NeedToSave);
    }
    EXPECT_EQ(sheetOf(1).text(TypedLeaf11Row, ColB), QStringLiteral("Mur en briques"));
    EXPECT_EQ(sheetOf(2).text(bordereauRow(TypedLeaf12Row), ColB), QStringLiteral("Cloison en plaques"));
    // A note below the totals is kept with the estimate's workbook.
    w.NeedToSave = false;
    ASSERT_TRUE(typeByKey(2, int(sheetOf(2).number(1, ColM)) + 2, ColAA, QStringLiteral("Délai : 3 semaines")));
    EXPECT_TRUE(w.NeedToSave);
}

TEST_F(PosteTypedValuesTest, ARenamedParentGetsItsSubTotalCaptionOnceTheLabelIsStored)
{
    struct ChineseCaptions {
        ChineseCaptions() { startup::G().ChineseLanguage = true; }
        ~ChineseCaptions() { startup::G().ChineseLanguage = false; }
    } chinese;
    openPriced();
    const int b1 = bordereauRow(TypedChapter1Row);
    // Labels are short in this language; the caption follows once the label is stored.
    ASSERT_TRUE(type(1, TypedChapter1Row, ColA, QStringLiteral("Murs")));
    EXPECT_EQ(field(TypedChapter1, "WPRLabel").toString().trimmed(), QStringLiteral("Murs"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheetOf(2).text(b1, ColB) == Text(6130) + QStringLiteral(" Murs"); }))
        << sheetOf(2).text(b1, ColB).toStdString();
}

TEST_F(PosteTypedValuesTest, ATypedQuantityEndsTheScenarioShownAndItsDefinedName)
{
    Poste& w = openPriced();
    const QString name = Text(8086);
    for (const int sheetNumber : {1, 2}) {
        w.Options.TheActiveScenario = QStringLiteral("Variante B");
        w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().defineName(name, QStringLiteral("\"Variante B\""));
        sheetOf(1).setText(1, ColD, QStringLiteral("Variante B"));
        const int row = sheetNumber == 1 ? TypedLeaf12Row : bordereauRow(TypedLeaf12Row);
        ASSERT_TRUE(typeByKey(sheetNumber, row, ColD, QStringLiteral("2")));
        EXPECT_TRUE(w.Options.TheActiveScenario.isEmpty()) << sheetNumber;
        EXPECT_EQ(w.Find<environment::EnvironmentWindow>()->EnvironWorkbook().nameDefinition(name),
                  QStringLiteral("\"\""))
            << sheetNumber;
        EXPECT_EQ(sheetOf(1).text(1, ColD), Text(5558)) << sheetNumber;
        EXPECT_DOUBLE_EQ(field(TypedLeaf12, "WPRQuantity").toDouble(), 2) << sheetNumber;
    }
}

TEST_F(PosteTypedValuesTest, ADescriptionTypedOnTheBordereauFitsItsRowAndSizesTheBlankRowAbove)
{
    Poste& w = openPriced();
    const int b = bordereauRow(TypedLeaf12Row);
    const int fitted = sheetOf(2).rowHeightSetting(b);
    w.Options.GlobalInterligne = 3;
    const QString words = QStringLiteral("Cloison de doublage en plaques de plâtre sur ossature métallique, "
                                         "isolant en laine minérale, bandes et enduit compris");
    ASSERT_TRUE(type(2, b, ColB, words));
    EXPECT_GT(sheetOf(2).rowHeightSetting(b), fitted);
    EXPECT_EQ(sheetOf(2).rowHeightSetting(b - 1), 32);
    // Heights set by hand: neither the row nor the blank row above changes.
    w.SetRowManual = true;
    w.Options.GlobalInterligne = 4;
    const int kept = sheetOf(2).rowHeightSetting(b);
    ASSERT_TRUE(type(2, b, ColB, QStringLiteral("Cloison")));
    EXPECT_EQ(sheetOf(2).rowHeightSetting(b), kept);
    EXPECT_EQ(sheetOf(2).rowHeight(b - 1), 32);
}

TEST_F(PosteTypedValuesTest, AnOwnerTypedOnAParentGoesToEveryLeafOfItsBranch)
{
    Poste& w = openPriced();
    w.Options.TheShareColsAreShown = true;
    ASSERT_TRUE(type(1, TypedLeaf21Row, ColAO, QStringLiteral("Durand")));
    EXPECT_EQ(field(TypedLeaf21, "TheTaskOwner").toString(), QStringLiteral("Durand"));
    testsupport::Ui().expectBox(Text(2664), ui::vbYes);
    ASSERT_TRUE(type(1, TypedChapter1Row, ColAO, QStringLiteral("Martin")));
    EXPECT_EQ(field(TypedLeaf11, "TheTaskOwner").toString(), QStringLiteral("Martin"));
    EXPECT_EQ(field(TypedLeaf12, "TheTaskOwner").toString(), QStringLiteral("Martin"));
    EXPECT_EQ(sheetOf(1).text(TypedLeaf11Row, ColAO), QStringLiteral("Martin"));
    EXPECT_TRUE(sheetOf(1).text(TypedChapter1Row, ColAO).isEmpty());
    EXPECT_EQ(field(TypedLeaf21, "TheTaskOwner").toString(), QStringLiteral("Durand"));
}

TEST_F(PosteTypedValuesTest, TheToolAndADragSwitchATaskBetweenUnitAndTotalEntry)
{
    Poste& w = openPriced();
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColE, QStringLiteral("12")));
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColG, QStringLiteral("30")));
    waitForRepricing();
    // The switches mark the prices wrong: outside consultation mode no global
    // recalculation (which would cost these tasks without minute lines at 0) follows.
    tool("ID_Mode").setText(Text(2433));
    // The tool on the bordereau: the forced unit price becomes the forced total.
    const int b11 = bordereauRow(TypedLeaf11Row);
    w.EstimateBook().setCurrentSheet(2);
    w.F1Book1(0)->setRow(b11);
    w.F1Book1(0)->setCol(ColE);
    w.Prices().ModeSelected(0);
    EXPECT_TRUE(field(TypedLeaf11, "WPRByTotal").toBool());
    EXPECT_DOUBLE_EQ(field(TypedLeaf11, "WPRForcedTotalPrice").toDouble(), 12);
    EXPECT_TRUE(isNull(TypedLeaf11, "WPRForcedPricePerUnit"));
    EXPECT_EQ(sheetOf(1).number(TypedLeaf11Row, ColN), -1);
    EXPECT_EQ(sheetOf(1).formula(TypedLeaf11Row, ColE), QStringLiteral("F%1/D%1").arg(TypedLeaf11Row));
    EXPECT_NEAR(shown(TypedLeaf11Row, ColE), 4, 0.005);
    EXPECT_NEAR(sheetOf(2).number(b11, ColF), 12, 0.005);
    EXPECT_EQ(sheetOf(1).format(TypedLeaf11Row, ColF).fill.foreground, sheet::Color(w.Options.ForcedCellsColor));
    EXPECT_EQ(sheetOf(1).format(TypedLeaf11Row, ColE).fill.pattern, 0);
    EXPECT_TRUE(sheetOf(1).format(TypedLeaf11Row, ColE).locked);
    EXPECT_EQ(w.EstimateBook().current().activeCell().col, ColF);
    EXPECT_TRUE(w.GlobalPVIsWrong);
    // Typing now goes into the total; the unit price is computed.
    EXPECT_FALSE(type(1, TypedLeaf11Row, ColE, QStringLiteral("5")));
    // Dragged from the total and released over the unit price: unit entry again.
    tool("ID_Total_Unite").setEnabled(true);
    w.EstimateBook().setCurrentSheet(1);
    sheet::SheetView* view = w.F1Book1(0);
    auto at = [view](int row, int col) {
        int x = 0, y = 0, width = 0, height = 0;
        view->RangeToTwips(row, col, row, col, x, y, width, height);
        return view->viewport()->mapFrom(view,
                                         QPoint(ui::TwipsToPixelsX(x + width / 2), ui::TwipsToPixelsY(y + height / 2)));
    };
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(TypedLeaf11Row, ColF));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.MovingFromTotal; }));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(TypedLeaf11Row, ColE));
    EXPECT_FALSE(field(TypedLeaf11, "WPRByTotal").toBool());
    EXPECT_DOUBLE_EQ(field(TypedLeaf11, "WPRForcedPricePerUnit").toDouble(), 12);
    EXPECT_EQ(sheetOf(1).formula(TypedLeaf11Row, ColF), QStringLiteral("E%1*D%1").arg(TypedLeaf11Row));
    // A parent has no entry mode.
    testsupport::Ui().expectBox(Text(6547));
    view->setRow(TypedChapter1Row);
    w.Prices().ModeSelected(0);
    EXPECT_FALSE(field(TypedChapter1, "WPRByTotal").toBool());
    // The release of "ID_Force" removes every forced value of the task.
    view->setRow(TypedLeaf11Row);
    w.Prices().ModeSelected(3);
    EXPECT_FALSE(field(TypedLeaf11, "WPRForcedMode").toBool());
    EXPECT_TRUE(isNull(TypedLeaf11, "WPRForcedPricePerUnit"));
    EXPECT_TRUE(isNull(TypedLeaf11, "WPRForcedCoeff"));
    EXPECT_NEAR(sheetOf(1).number(TypedLeaf11Row, ColE), 100, 0.005);
}

TEST_F(PosteTypedValuesTest, ASwitchInTheMinuteViewLaysTheMinuteOutAgainWhereTheUserStood)
{
    startup::BuildMinuteFieldTable();
    // The minute's columns are program-wide: the tests that follow start without them.
    const struct ColumnsReset {
        ~ColumnsReset() { minute::ResetGlobals(); }
    } columnsReset;
    Poste& w = openPriced();
    showMinuteOf(w, 2);
    ASSERT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
    sheet::Sheet& lines = w.MinuteView().MinuteBook().sheet(1);
    int row = 1;
    while (row <= lines.rowCount() && !(lines.text(row, minute::TaskKeyColumn) == TypedLeaf11 &&
                                        lines.number(row, minute::LineNumberSheetColumn) == 1))
        ++row;
    ASSERT_LE(row, lines.rowCount());
    const int description = w.Minute.Map.GetTheColFromField(minute::SlotDescription);
    lines.setSelection(sheet::Range::rows(row, row));
    lines.setActiveCell(row, description);
    lines.setTopLeft(row, description);
    // A text the record does not hold: only a new layout of the minute removes it.
    const QString laidOut = lines.text(row, description);
    lines.setText(row, description, QStringLiteral("pas dans la minute"));

    w.EstimateBook().setCurrentSheet(1);
    w.EstimateBook().sheet(1).setActiveCell(TypedLeaf11Row, ColE);
    w.Prices().ModeSelected(0);
    EXPECT_TRUE(field(TypedLeaf11, "WPRByTotal").toBool());
    EXPECT_EQ(w.TheWhereAmIString, QStringLiteral("M"));
    EXPECT_EQ(w.Minute.TaskCurrentlyOpen, TypedLeaf11);
    EXPECT_EQ(lines.text(row, description), laidOut);
    EXPECT_EQ(lines.activeCell(), (sheet::CellRef{row, description}));
    EXPECT_EQ(lines.selection().areas, std::vector<sheet::Range>{sheet::Range::rows(row, row)});
    EXPECT_EQ(lines.topRow(), row);
    EXPECT_EQ(lines.leftCol(), description);
    EXPECT_EQ(lines.text(row, minute::TaskKeyColumn), TypedLeaf11);
}

TEST_F(PosteTypedValuesTest, FrozenPricesBecomeForcedAndTheRemovalUnforcesEveryTask)
{
    Poste& w = openPriced();
    w.AvoidSavingRequest = true;
    // Not while the selling prices are wrong.
    startup::SetGlobalPVIsWrong(w, true);
    testsupport::Ui().expectBox(Text(7942));
    w.Prices().FreezePrices(false);
    EXPECT_FALSE(field(TypedLeaf11, "WPRForcedMode").toBool());
    startup::SetGlobalPVIsWrong(w, false);
    // The selling prices: every leaf's present unit selling price, as a forced selling price.
    testsupport::Ui().expectBox(Text(7941), ui::vbYes);
    w.Prices().FreezePrices(false);
    EXPECT_TRUE(field(TypedLeaf11, "WPRForcedMode").toBool());
    EXPECT_NEAR(field(TypedLeaf11, "WPRForcedPricePerUnit").toDouble(), 125, 0.005);
    EXPECT_DOUBLE_EQ(field(TypedLeaf11, "WPRForcedCoeff").toDouble(), 0);
    EXPECT_FALSE(field(TypedChapter1, "WPRForcedMode").toBool());
    EXPECT_FALSE(w.Options.ForcedPriceHasToBeCompensated);
    // A frozen price refuses typing in its cost and coefficient.
    testsupport::Ui().expectBox(Text(8237));
    EXPECT_FALSE(type(1, TypedLeaf11Row, ColE, QStringLiteral("1")));
    EXPECT_TRUE(sheetOf(1).format(TypedLeaf11Row, ColH).font.bold);
    // Removing every forced task price, asked first.
    testsupport::Ui().expectBox(Text(6352), ui::vbNo);
    w.Prices().MnuSubEditItem_Click(0);
    EXPECT_TRUE(field(TypedLeaf11, "WPRForcedMode").toBool());
    testsupport::Ui().expectBox(Text(6352), ui::vbYes);
    w.Prices().MnuSubEditItem_Click(0);
    EXPECT_FALSE(field(TypedLeaf11, "WPRForcedMode").toBool());
    EXPECT_TRUE(type(1, TypedLeaf11Row, ColE, QStringLiteral("100")));
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColE, QString()));
    // The incidences: the present margin rate on the selling price, as a forced coefficient.
    testsupport::Ui().expectBox(Text(8052), ui::vbYes);
    w.Prices().FreezePrices(true);
    EXPECT_NEAR(field(TypedLeaf11, "WPRForcedCoeff").toDouble(), 20, 0.005);
    EXPECT_TRUE(field(TypedLeaf21, "WPRForcedMode").toBool());
    EXPECT_DOUBLE_EQ(field(TypedLeaf21, "WPRForcedCoeff").toDouble(), 0); // no selling price
    // The minutes' fixed prices: every line free again, the selling prices to recalculate.
    w.WPRObject.Execute(QStringLiteral("UPDATE Minute SET FreeDouble2 = -1"));
    testsupport::Ui().expectBox(Text(6353), ui::vbYes);
    w.Prices().MnuSubEditItem_Click(1);
    dao::Recordset fixed = w.WPRObject.OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM Minute WHERE FreeDouble2 <> 0"), {}, dao::dbOpenSnapshot);
    EXPECT_EQ(fixed(0).Value().toInt(), 0);
    EXPECT_TRUE(w.GlobalPVIsWrong);
}

TEST_F(PosteTypedValuesTest, TheVatRowsFollowATypedPriceAndTheFreeRowsKeepTheirText)
{
    Poste& w = openPriced();
    w.AvoidSavingRequest = true;
    w.Options.TVAEuroString = QStringLiteral("1010    02"); // VAT rows and 2 free rows
    w.Options.TVADouble = 20;
    w.Tasks().ReindexCurrentFile(-1, 0, -1);
    w.Prices().MnuCalcItem_Click(3);
    sheet::Sheet& bordereau = sheetOf(2);
    const int t = int(bordereau.number(1, ColM));
    w.EstimateBook().recalc();
    ASSERT_NEAR(bordereau.number(t, ColI), 437.5, 0.005);
    EXPECT_NEAR(bordereau.number(t + 1, ColI), 87.5, 0.005);
    EXPECT_NEAR(bordereau.number(t + 2, ColI), 525, 0.005);
    ASSERT_TRUE(typeByKey(2, bordereauRow(TypedLeaf11Row), ColE, QStringLiteral("120")));
    waitForRepricing();
    w.EstimateBook().recalc();
    EXPECT_NEAR(bordereau.number(t + 2, ColI), 512.5 * 1.2, 0.005);
    // A free row takes the user's text; no task record stands behind it.
    ASSERT_TRUE(type(2, t + 3, ColB, QStringLiteral("Remise exceptionnelle")));
    EXPECT_EQ(bordereau.text(t + 3, ColB), QStringLiteral("Remise exceptionnelle"));
    w.MenuStrip(QStringLiteral("B"));
    w.resize(1200, 700);
    w.F1Book1(0)->setRow(t);
    w.F1Book1(0)->ShowActiveCell();
}

// The task of a task-sheet row, chosen on the bordereau at the first row of its block.
void SelectOnBordereau(Poste& w, int taskRow)
{
    w.MenuStrip(QStringLiteral("B"));
    w.F1Book1(0)->setRow(int(w.EstimateBook().sheet(1).number(taskRow, ColM)));
    w.F1Book1(0)->setCol(ColE);
}

// Every task row and its bordereau block point at each other: M the first row, L the
// closing row (the same row for a leaf), which holds the key.
void ExpectRowMapsAgree(sheet::Workbook& book)
{
    sheet::Sheet& tasks = book.sheet(1);
    sheet::Sheet& bordereau = book.sheet(2);
    for (int t = TypedChapter1Row; t <= TypedLeaf21Row; ++t) {
        SCOPED_TRACE(t);
        const int first = int(tasks.number(t, ColM));
        const int last = int(tasks.number(t, ColL));
        EXPECT_EQ(bordereau.number(first, ColL), t);
        EXPECT_EQ(bordereau.number(last, ColL), t);
        EXPECT_EQ(bordereau.text(last, ColJ), tasks.text(t, ColJ));
    }
}

TEST_F(PosteTypedValuesTest, ABranchWithLinkedRowsBecomesAnOptionBelowTheGrandTotalAndBack)
{
    Poste& w = openPriced();
    w.AvoidSavingRequest = true;
    w.Options.TVAEuroString = QStringLiteral("1010    02"); // VAT rows and 2 free rows
    w.Options.TVADouble = 20;
    // 1.1 and 1.2, both inside the branch, share link 4 (1.1 its master).
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRBordText01 = ?, WPRBordText02 = 'LINKED', "
                                       "WPRBordValue01 = 4 WHERE WPRIndex IN (?, ?)"),
                        {TypedLeaf11, TypedLeaf11, TypedLeaf12});
    w.Tasks().ReindexCurrentFile(-1, 0, -1);
    w.Prices().MnuCalcItem_Click(3);
    sheet::Sheet& bordereau = sheetOf(2);
    const double grandTotal = shown(TypedRootRow, ColF);
    const double chapter1Total = shown(TypedChapter1Row, ColF);
    ASSERT_GT(chapter1Total, 0);
    const int chapter1Before = int(sheetOf(1).number(TypedChapter1Row, ColM));

    // The tool's pressed item on chapter 1: its block goes below the total, the VAT and free rows.
    SelectOnBordereau(w, TypedChapter1Row);
    w.Prices().ModeSelected(4);
    EXPECT_EQ(field(TypedChapter1, "WPRIsAnOption").toInt(), 1);
    EXPECT_DOUBLE_EQ(field(TypedChapter1, "WPRQuantity").toDouble(), 0);
    EXPECT_EQ(field(TypedLeaf11, "WPRIsAnOption").toInt(), 3);
    EXPECT_EQ(field(TypedLeaf12, "WPRIsAnOption").toInt(), 3);
    EXPECT_EQ(field(TypedChapter2, "WPRIsAnOption").toInt(), 0);
    const int total = int(bordereau.number(1, ColM));
    const int chapter1 = int(sheetOf(1).number(TypedChapter1Row, ColM));
    const int freeRows = w.Options.FreeBottomLines;
    EXPECT_GE(freeRows, 2);
    EXPECT_EQ(chapter1, total + 4 + freeRows);
    EXPECT_EQ(bordereau.text(total + freeRows + 1, ColA), Text(5139));
    EXPECT_LT(sheetOf(1).number(TypedLeaf21Row, ColM), total);
    EXPECT_GT(sheetOf(1).number(TypedLeaf12Row, ColM), chapter1);
    ExpectRowMapsAgree(w.EstimateBook());
    EXPECT_EQ(sheetOf(1).number(TypedChapter1Row, ColP), -1);
    EXPECT_EQ(sheetOf(1).number(TypedLeaf11Row, ColAU), 4);
    EXPECT_EQ(sheetOf(1).number(TypedLeaf12Row, ColAU), 4);
    EXPECT_EQ(field(TypedLeaf12, "WPRBordText01").toString(), TypedLeaf11);
    EXPECT_EQ(w.EstimateBook().currentSheet(), 2);
    EXPECT_EQ(w.EstimateBook().current().activeCell().row, chapter1);
    EXPECT_EQ(w.EstimateBook().current().activeCell().col, ColB);
    EXPECT_TRUE(w.GlobalPVIsWrong);
    // The option's total leaves the grand total.
    w.Prices().MnuCalcItem_Click(3);
    EXPECT_NEAR(shown(TypedRootRow, ColF), grandTotal - chapter1Total, 0.005);
    EXPECT_NEAR(bordereau.number(total, ColF), grandTotal - chapter1Total, 0.005);
    w.resize(1200, 700);
    w.F1Book1(0)->setRow(total);
    w.F1Book1(0)->ShowActiveCell();

    // A task inside the option is not undone by itself.
    SelectOnBordereau(w, TypedLeaf11Row);
    testsupport::Ui().expectBox(Text(3145));
    w.Prices().ModeSelected(5);
    EXPECT_EQ(field(TypedLeaf11, "WPRIsAnOption").toInt(), 3);

    // The released item on the head: the block back in its place, the total whole again.
    SelectOnBordereau(w, TypedChapter1Row);
    w.Prices().ModeSelected(5);
    for (const QString& key : {TypedChapter1, TypedLeaf11, TypedLeaf12})
        EXPECT_EQ(field(key, "WPRIsAnOption").toInt(), 0);
    EXPECT_DOUBLE_EQ(field(TypedChapter1, "WPRQuantity").toDouble(), 1);
    EXPECT_EQ(sheetOf(1).number(TypedChapter1Row, ColM), chapter1Before);
    ExpectRowMapsAgree(w.EstimateBook());
    EXPECT_EQ(sheetOf(1).number(TypedLeaf12Row, ColAU), 4);
    w.Prices().MnuCalcItem_Click(3);
    EXPECT_NEAR(shown(TypedRootRow, ColF), grandTotal, 0.005);
}

TEST_F(PosteTypedValuesTest, OptionRequestsThatBreakARuleAreRefusedAndAllOptionsCanBeRemoved)
{
    Poste& w = openPriced();
    w.AvoidSavingRequest = true;
    auto request = [&w](int taskRow, bool makeOption, const QString& refusal) {
        w.MenuStrip(QStringLiteral("A"));
        w.F1Book1(0)->setRow(taskRow);
        if (!refusal.isEmpty())
            testsupport::Ui().expectBox(refusal);
        w.Prices().ModeSelected(makeOption ? 4 : 5);
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    };
    request(TypedRootRow, true, Text(3126));
    request(TypedLeaf11Row, false, Text(3145));
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRByTotal = ? WHERE WPRIndex = ?"), {true, TypedLeaf11});
    request(TypedLeaf11Row, true, Text(3146));
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRByTotal = ? WHERE WPRIndex = ?"), {false, TypedLeaf11});
    // 2.1 is its parent's only child; once 1.1 is an option, 1.2 is too.
    request(TypedLeaf21Row, true, Text(5960) + QStringLiteral("\r\r") + Text(6955));
    request(TypedLeaf11Row, true, {});
    EXPECT_EQ(field(TypedLeaf11, "WPRIsAnOption").toInt(), 1);
    request(TypedLeaf12Row, true, Text(6955));
    // No option inside an option.
    request(TypedChapter1Row, true, Text(3803) + QStringLiteral("\r\r") + Text(6201));
    request(TypedChapter2Row, true, {});
    EXPECT_EQ(field(TypedLeaf21, "WPRIsAnOption").toInt(), 3);
    // Chapter 1 would leave no normal task outside the options.
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRIsAnOption = 0 WHERE WPRIndex = ?"), {TypedLeaf11});
    w.Tasks().ReindexCurrentFile(-1, 0, -1);
    request(TypedChapter1Row, true, Text(3199));
    EXPECT_EQ(field(TypedChapter1, "WPRIsAnOption").toInt(), 0);
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRIsAnOption = 1, WPRQuantity = 0 WHERE WPRIndex = ?"),
                        {TypedLeaf11});

    // Removing every option, asked first: the heads count once, the tasks below keep their quantity.
    testsupport::Ui().expectBox(Text(6351), ui::vbNo);
    w.Prices().MnuEditItemKillOptions_Click();
    EXPECT_EQ(field(TypedChapter2, "WPRIsAnOption").toInt(), 1);
    testsupport::Ui().expectBox(Text(6351), ui::vbYes);
    w.Prices().MnuEditItemKillOptions_Click();
    for (const QString& key : {TypedChapter2, TypedLeaf21, TypedLeaf11})
        EXPECT_EQ(field(key, "WPRIsAnOption").toInt(), 0);
    EXPECT_DOUBLE_EQ(field(TypedChapter2, "WPRQuantity").toDouble(), 1);
    EXPECT_DOUBLE_EQ(field(TypedLeaf11, "WPRQuantity").toDouble(), 1);
    EXPECT_DOUBLE_EQ(field(TypedLeaf21, "WPRQuantity").toDouble(), 2);
    EXPECT_LT(sheetOf(1).number(TypedChapter2Row, ColM), sheetOf(2).number(1, ColM));
    EXPECT_TRUE(w.GlobalPVIsWrong);
}

TEST_F(PosteTypedValuesTest, OnlyATypedUnitPriceReachesTheLinkedRows)
{
    Poste& w = openPriced();
    // 1.1 (the master) and 2.1 share link 7.
    w.WPRObject.Execute(QStringLiteral("UPDATE WordProc SET WPRBordText01 = ?, WPRBordText02 = 'LINKED', "
                                       "WPRBordValue01 = 7 WHERE WPRIndex IN (?, ?)"),
                        {TypedLeaf11, TypedLeaf11, TypedLeaf21});
    w.Tasks().ReindexCurrentFile(-1, 0, -1);
    ASSERT_EQ(sheetOf(1).number(TypedLeaf21Row, ColAU), 7);
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColE, QStringLiteral("120")));
    EXPECT_EQ(sheetOf(1).number(TypedLeaf21Row, ColE), 120);
    EXPECT_EQ(sheetOf(1).number(TypedLeaf12Row, ColE), 50) << "not in the link";
    // A coefficient and a selling price are the task's own.
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColG, QStringLiteral("1.5")));
    EXPECT_EQ(sheetOf(1).number(TypedLeaf21Row, ColE), 120);
    ASSERT_TRUE(type(1, TypedLeaf11Row, ColH, QStringLiteral("200")));
    EXPECT_EQ(sheetOf(1).number(TypedLeaf21Row, ColE), 120);
}

TEST_F(PosteTypedValuesTest, TheStatusBandShowsTheTypedBordereauCellOrHidesInTheFreeArea)
{
    Poste& w = openPriced();
    w.MenuStrip(QStringLiteral("B"));
    const int row = bordereauRow(TypedLeaf11Row);
    ASSERT_TRUE(typeByKey(2, row, ColE, QStringLiteral("120")));
    EXPECT_TRUE(w.Frame10()->isVisibleTo(&w));
    const bool locked = sheetOf(2).format(row, ColE).locked;
    EXPECT_EQ(w.Frame10()->text(), locked ? Text(2305) : sheetOf(2).text(row, ColE));
    ASSERT_TRUE(type(2, row, ColAA, QStringLiteral("note")));
    EXPECT_FALSE(w.Frame10()->isVisibleTo(&w));
}

} // namespace
} // namespace estimatewindow::test

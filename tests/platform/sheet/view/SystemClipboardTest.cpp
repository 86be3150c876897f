/*
 * Exercises copy, cut and paste between sheets and the system clipboard, first through direct
 * EditCopy, EditCut and EditPaste calls, then through Ctrl+V and Ctrl+C sent to a shown SheetView.
 * A copied block goes back on the clipboard in a new QMimeData, so that a second workbook must
 * rebuild the cells from the bytes alone. The application has one clipboard, so each paste depends
 * on what the step before left there.
 */
#include "../SheetTestSupport.h"

#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/view/SystemClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

using namespace sheet;

namespace {

const QString OwnFormat = QString::fromLatin1(CellsMimeType);

// A1 1.5 shown "0.00" in bold, B1 a text with a tab, A2 =A1*2, B2 ='Autre'!A1.
void FillCopied(Workbook& wb)
{
    wb.insertSheet(2, QStringLiteral("Autre"));
    Sheet& s = wb.sheet(1);
    s.setNumber(1, 1, 1.5);
    s.setNumberFormat(Range::cell(1, 1), QStringLiteral("0.00"));
    s.modifyFormat(Range::cell(1, 1), [](CellFormat& f) { f.font.bold = true; });
    s.setText(1, 2, QStringLiteral("a\tb"));
    s.setFormula(2, 1, QStringLiteral("A1*2"));
    s.setFormula(2, 2, QStringLiteral("Autre!A1"));
}

} // namespace

TEST(SystemClipboardTest, CopiesGoOutAsTextAndOwnFormatAndComeBackWithFormulasAndFormats)
{
    Workbook wb;
    FillCopied(wb);
    EditCopy(wb.sheet(1), Range{1, 1, 2, 2});
    const QMimeData* out = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(out, nullptr);
    // Cells go out as shown: 1.5 under 0.00 reads 1.50, A2 is 1.5*2 = 3, and B2 gives 0 for an
    // empty cell. B1 is quoted because its own tab would otherwise read as a column break.
    EXPECT_EQ(out->text(), QStringLiteral("1.50\t\"a\tb\"\n3\t0\n"));
    ASSERT_TRUE(out->hasFormat(OwnFormat));

    // the same content put there by another instance of the program
    auto* other = new QMimeData;
    // The bytes are taken before setMimeData, which hands the clipboard new data; out must not be
    // used after that.
    other->setData(OwnFormat, out->data(OwnFormat));
    other->setText(QStringLiteral("ignored"));
    QGuiApplication::clipboard()->setMimeData(other);
    Workbook target;
    target.insertSheet(2, QStringLiteral("Autre"));
    target.sheet(2).setNumber(1, 1, 7);
    EditPaste(target.sheet(1), 3, 3);
    const Sheet& t = target.sheet(1);
    EXPECT_TRUE(SameValue(t.value(3, 3), Value::number(1.5)));
    EXPECT_EQ(t.text(3, 3), QStringLiteral("1.50"));
    EXPECT_TRUE(t.format(3, 3).font.bold);
    EXPECT_EQ(t.value(3, 4).asText(), QStringLiteral("a\tb"));
    // The block moves from A1 to C3, two rows and two columns on, and relative references move
    // with it, also those into another sheet.
    EXPECT_EQ(t.formula(4, 3), QStringLiteral("C3*2"));
    EXPECT_EQ(t.formula(4, 4), QStringLiteral("Autre!C3"));
    EXPECT_TRUE(SameValue(t.value(4, 3), Value::number(3)));

    // the program's own copy stays the in-program one (a cut still moves)
    wb.sheet(1).setNumber(5, 1, 4);
    EditCut(wb.sheet(1), Range::cell(5, 1));
    EditPaste(wb.sheet(1), 6, 1);
    EXPECT_TRUE(wb.sheet(1).value(5, 1).isEmpty());
    EXPECT_TRUE(SameValue(wb.sheet(1).value(6, 1), Value::number(4)));

    // a damaged own format falls back to the text
    auto* damaged = new QMimeData;
    // The length is explicit because a C string would end at the zero byte: 4 + 2 + 7 = 13.
    damaged->setData(OwnFormat, QByteArray("ZVTS\x00\x02garbage", 13));
    damaged->setText(QStringLiteral("8"));
    QGuiApplication::clipboard()->setMimeData(damaged);
    EditPaste(target.sheet(1), 10, 1);
    EXPECT_TRUE(SameValue(t.value(10, 1), Value::number(8)));
}

TEST(SystemClipboardTest, CtrlVPastesTextFromAnotherProgramAsTypedEntries)
{
    SheetView view;
    view.resize(600, 400);
    view.show();
    QApplication::setActiveWindow(&view);
    view.setFocus();
    view.workbook().setDecimalSeparator(QLatin1Char(','));
    QGuiApplication::clipboard()->setText(QStringLiteral("10\tcâble\r\n2,5\t\r\n\t25%\r\n"));
    view.sheet().setSelection(Range::cell(2, 2));
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    const Sheet& s = view.sheet();
    EXPECT_TRUE(SameValue(s.value(2, 2), Value::number(10)));
    EXPECT_EQ(s.value(2, 3).asText(), QStringLiteral("câble"));
    EXPECT_TRUE(SameValue(s.value(3, 2), Value::number(2.5)));
    EXPECT_TRUE(SameValue(s.value(4, 3), Value::number(0.25)));
    // Three lines of two columns fill B2:C4; the final line end adds no fourth row.
    EXPECT_EQ(s.selection().areas.front(), (Range{2, 2, 4, 3}));

    // Ctrl+C puts the selection's texts as shown on the system clipboard
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("10\tcâble\n2,5\t\n\t25%\n"));
}

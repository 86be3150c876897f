// The shipped sample as a new user sees it once opened through the main window:
// the task names on both sheets and in the tree, amounts in the user's own
// number form.
#include "EstimateFilesFixture.h"

#include "estimate/tasks/TaskTree.h"
#include "mainwindow/SampleEstimates.h"
#include "platform/sheet/view/SheetView.h"
#include "startup/MainSettings.h"

#include <QLocale>

namespace mainwindowtest {
namespace {

using mainwindow::ShippedEstimate;
using mainwindow::ShippedEstimateName;

class SampleEstimateTest : public EstimateFilesTest {
protected:
    void TearDown() override
    {
        EstimateFilesTest::TearDown();
        QLocale::setDefault(QLocale::system());
    }
    // The sample opened with the separators of `locale` as the start finds them.
    estimatewindow::Poste& OpenWith(const QLocale& locale, const QString& name = "Job")
    {
        QLocale::setDefault(locale);
        startup::SetSystemSeparators(startup::FormatSamples(QLocale()));
        return OpenWindow(Archive(name));
    }
};

TEST_F(SampleEstimateTest, TaskNamesShowOnTheTaskSheetTheBordereauAndInTheTree)
{
    estimatewindow::Poste& window = OpenWith(QLocale(QLocale::French, QLocale::France));
    const sheet::Sheet& taskSheet = window.EstimateBook().sheet(1);
    const sheet::Sheet& bordereau = window.EstimateBook().sheet(2);
    dao::Recordset records = window.WPRObject.OpenRecordset(
        "SELECT WPRPosOnScreen, WPRLabel, WPRThirdLines FROM WordProc ORDER BY WPRPosOnScreen", {},
        dao::dbOpenSnapshot);
    int tasks = 0;
    for (; !records.EOF_(); records.MoveNext(), ++tasks) {
        const int position = records(0).Value().toInt();
        const QString label = records(1).Value().toString().trimmed();
        const QString name = records(2).Value().toString().trimmed();
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(name.isEmpty());
        const int row = position + 3;
        EXPECT_EQ(taskSheet.text(row, 2), name);
        EXPECT_EQ(bordereau.text(int(taskSheet.number(row, 13)), 2), name);
        const QTreeWidgetItem* node = tasks::FindTreeItem(*window.Catalog(), position);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(0), label);
    }
    EXPECT_EQ(tasks, 9);

    window.grab().save(testsupport::Home() + "sample.png");
}

TEST_F(SampleEstimateTest, AmountsFollowTheUsersNumberForm)
{
    const QLocale locales[] = {QLocale(QLocale::French, QLocale::France),
                               QLocale(QLocale::English, QLocale::UnitedStates)};
    int opened = 0;
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        estimatewindow::Poste& window = OpenWith(locale, "Job" + QString::number(++opened));
        sheet::Sheet& taskSheet = window.EstimateBook().sheet(1);
        // The grand total is over a thousand: grouped, with two decimals, as the locale writes it.
        const double total = taskSheet.number(3, 6);
        ASSERT_GT(total, 1000);
        EXPECT_EQ(taskSheet.text(3, 6), locale.toString(total, 'f', 2));
        window.Quitting = true;
        estimatefile::ReleaseUserFile(window.QuotationID);
        startup::ReleaseEstimateSlot(window.QuotationID);
    }
}

// With French separators the bordereau's grand total reads in French, grouped ("1 508,34"),
// on screen and so in print, which draws the same texts; a .xlsx file keeps its number and
// format, a CSV file its shown text. Run under a French C library locale as well as under C.
TEST_F(SampleEstimateTest, BordereauAmountsReadInFrenchOnScreenAndInTheFilesWritten)
{
    const QLocale french(QLocale::French, QLocale::France);
    estimatewindow::Poste& window = OpenWith(french);
    window.MenuStrip("B");
    sheet::Workbook& book = window.EstimateBook();
    const sheet::Sheet& bordereau = book.sheet(2);
    int total = 0;
    for (int row = 3; row < 200 && !total; ++row)
        if (bordereau.text(row, 2).startsWith(startup::Text(4796)))
            total = row;
    ASSERT_GT(total, 0);
    const int amount = 6;
    const double value = bordereau.number(total, amount);
    ASSERT_GT(value, 1000);
    const QString shown = french.toString(value, 'f', 2);
    ASSERT_TRUE(shown.contains(french.groupSeparator()));
    EXPECT_EQ(bordereau.text(total, amount), shown);
    EXPECT_EQ(bordereau.displayText(total, amount).text, shown);

    const QString xlsx = testsupport::Home() + "bordereau.xlsx";
    window.F1Book1(0)->WriteEx(xlsx, int(sheet::FileFormat::Xlsx));
    sheet::Workbook back;
    back.setFormatSettings(book.formatSettings());
    back.read(xlsx);
    EXPECT_DOUBLE_EQ(back.sheet(2).number(total, amount), value);
    EXPECT_EQ(back.sheet(2).text(total, amount), shown);

    sheet::Workbook copy;
    copy.copyFrom(book);
    copy.setFormatSettings(book.formatSettings());
    copy.setCurrentSheet(2);
    const QString csv = testsupport::Home() + "bordereau.csv";
    copy.write(csv, sheet::FileFormat::Csv);
    const QStringList lines = QString::fromUtf8(testsupport::ReadFile(csv)).split("\r\n");
    ASSERT_GE(lines.size(), total);
    EXPECT_EQ(lines[total - 1].split(';').value(amount - 1), shown);
}

// The sample speaks French with its accents, and the bordereau's grand total
// shows its label and its amount on one line.
TEST_F(SampleEstimateTest, TheSampleHasItsAccentsAndTheBordereauTotalIsOnOneLine)
{
    EXPECT_EQ(ShippedEstimateName(ShippedEstimate::Sample), QString::fromUtf8("Exemple - Installation électrique.dvz"));
    estimatewindow::Poste& window = OpenWith(QLocale(QLocale::French, QLocale::France));
    const sheet::Sheet& taskSheet = window.EstimateBook().sheet(1);
    EXPECT_EQ(taskSheet.text(3, 2), QString::fromUtf8("Installation électrique - maison individuelle"));
    EXPECT_EQ(taskSheet.text(4, 2), QString::fromUtf8("Tableau de répartition"));

    window.MenuStrip("B");
    const sheet::Sheet& bordereau = window.EstimateBook().sheet(2);
    int total = 0;
    for (int row = 3; row < 200 && !total; ++row)
        if (bordereau.text(row, 2).startsWith(startup::Text(4796)))
            total = row;
    ASSERT_GT(total, 0);
    EXPECT_EQ(bordereau.format(total, 2).alignment.vertical, bordereau.format(total, 6).alignment.vertical);
    window.grab().save(testsupport::Home() + "bordereau.png");
    if (const QByteArray keep = qgetenv("ZERADERU_BORDEREAU_TOTAL_SHOT"); !keep.isEmpty())
        window.grab().save(QString::fromLocal8Bit(keep));
}

// A sub-total row shows the parent's quantity and unit; an empty unit shows nothing.
TEST_F(SampleEstimateTest, ASubTotalRowShowsNothingForAnEmptyUnit)
{
    estimatewindow::Poste& window = OpenWith(QLocale(QLocale::French, QLocale::France));
    window.MenuStrip("B");
    const sheet::Sheet& taskSheet = window.EstimateBook().sheet(1);
    const sheet::Sheet& bordereau = window.EstimateBook().sheet(2);
    const int chapter = 4; // task 1, a parent without a unit
    ASSERT_TRUE(taskSheet.text(chapter, 3).isEmpty());
    const int subTotal = int(taskSheet.number(chapter, 12));
    ASSERT_GT(subTotal, int(taskSheet.number(chapter, 13)));
    EXPECT_EQ(bordereau.text(subTotal, 3), "");
    EXPECT_EQ(bordereau.number(subTotal, 4), taskSheet.number(chapter, 4));
    const int leaf = int(taskSheet.number(chapter + 1, 13));
    EXPECT_EQ(bordereau.text(leaf, 3), taskSheet.text(chapter + 1, 3));
    EXPECT_FALSE(bordereau.text(leaf, 3).isEmpty());
}

// Saved, closed and opened again, the estimate shows its first columns on both sheets.
TEST_F(SampleEstimateTest, AReopenedEstimateShowsItsFirstColumn)
{
    const QString path = Archive();
    estimatewindow::Poste& first = OpenWindowIn(path, "A");
    EXPECT_EQ(first.F1Book1(0)->LeftCol(), 1);
    for (const char* view : {"A", "B"}) {
        SCOPED_TRACE(view);
        estimatewindow::Poste& again = SaveCloseAndReopen(path, view);
        EXPECT_EQ(again.F1Book1(0)->LeftCol(), 1);
        EXPECT_EQ(again.EstimateBook().current().leftCol(), 1);
    }
}

} // namespace
} // namespace mainwindowtest

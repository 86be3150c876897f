// The shipped sample as a new user sees it once opened through the main window:
// the task names on both sheets and in the tree, amounts in the user's own
// number form.
#include "EstimateFilesFixture.h"

#include "articles/ListArtMatrix.h"
#include "database/GetDataF.h"
#include "estimate/bordereau/Columns.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/nomenclature/Commande.h"
#include "estimate/tasks/TaskTree.h"
#include "groups/GroupComposition.h"
#include "groups/GroupCompositionRows.h"
#include "mainwindow/CommandDispatcher.h"
#include "mainwindow/SampleArticleBase.h"
#include "mainwindow/SampleEstimates.h"
#include "mainwindow/SampleGroupBase.h"
#include "platform/shell/Folders.h"
#include "platform/sheet/view/SheetView.h"
#include "startup/MainSettings.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/UserSettingsFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <map>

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

// What the sample shows of its prices: per task, the record's coefficient and
// selling prices and the task sheet's cost, coefficient and selling columns.
struct ShownPrices {
    QString label;
    bool leaf;
    double coefficient, unitPrice, totalPrice, sheetCost, sheetCoefficient, sheetUnitPrice, sheetTotal;
};

std::vector<ShownPrices> PricesOf(estimatewindow::Poste& window)
{
    using namespace bordereau::columns;
    window.EstimateBook().recalc();
    const sheet::Sheet& taskSheet = window.EstimateBook().sheet(1);
    std::vector<ShownPrices> prices;
    dao::Recordset records = window.WPRObject.OpenRecordset(
        "SELECT WPRPosOnScreen, WPRLabel, WPRIsAMinute, WPRCoeff, WPRSellingPricePerUnit, WPRSellingTotalPrice "
        "FROM WordProc ORDER BY WPRPosOnScreen",
        {}, dao::dbOpenSnapshot);
    for (; !records.EOF_(); records.MoveNext()) {
        const int row = records(0).Value().toInt() + 3;
        prices.push_back({records(1).Value().toString(), records(2).Value().toInt() != 0,
                          records(3).Value().toDouble(), records(4).Value().toDouble(), records(5).Value().toDouble(),
                          taskSheet.number(row, ColF), taskSheet.number(row, ColG), taskSheet.number(row, ColH),
                          taskSheet.number(row, ColI)});
    }
    return prices;
}

// The sample opens with its selling prices and coefficients, those a global
// calculation gives: Somme PV run at once changes none of them.
TEST_F(SampleEstimateTest, TheSampleOpensPricedAsTheGlobalCalculationLeavesIt)
{
    PrepareTempFolderAndSettings();
    PrepareTools();
    estimatewindow::Poste& window = OpenWith(QLocale(QLocale::French, QLocale::France));
    window.MenuStrip("B");
    EXPECT_FALSE(window.GlobalPVIsWrong);
    const std::vector<ShownPrices> opened = PricesOf(window);
    ASSERT_EQ(opened.size(), 9u);
    for (const ShownPrices& task : opened) {
        SCOPED_TRACE(task.label.toStdString());
        for (const double value :
             {task.unitPrice, task.totalPrice, task.sheetCost, task.sheetUnitPrice, task.sheetTotal})
            EXPECT_GT(value, 0);
        EXPECT_GT(task.sheetTotal, task.sheetCost);
        // The coefficients the global calculation applies to the tasks of minutes.
        if (task.leaf) {
            EXPECT_GT(task.coefficient, 0);
            EXPECT_GT(task.sheetCoefficient, 0);
        }
    }

    mainwindow::DispatchToolClick(*frame, {"ID_SommePV", {}, {}});
    const std::vector<ShownPrices> recalculated = PricesOf(window);
    ASSERT_EQ(recalculated.size(), opened.size());
    for (std::size_t i = 0; i < opened.size(); ++i) {
        SCOPED_TRACE(opened[i].label.toStdString());
        const ShownPrices& a = opened[i];
        const ShownPrices& b = recalculated[i];
        EXPECT_NEAR(a.coefficient, b.coefficient, 1e-9);
        EXPECT_NEAR(a.unitPrice, b.unitPrice, 1e-9);
        EXPECT_NEAR(a.totalPrice, b.totalPrice, 1e-9);
        EXPECT_NEAR(a.sheetCoefficient, b.sheetCoefficient, 1e-9);
        EXPECT_NEAR(a.sheetUnitPrice, b.sheetUnitPrice, 1e-9);
        EXPECT_NEAR(a.sheetTotal, b.sheetTotal, 1e-9);
    }
}

// Each article line of the sample names its base, in directory 1, and the
// article there by its reference: a price update from that base finds it.
TEST_F(SampleEstimateTest, TheSampleArticleLinesNameTheirArticlesInTheSampleBase)
{
    const QString directory = testsupport::Home() + "Bases/01/";
    QDir().mkpath(directory);
    ASSERT_TRUE(mainwindow::WriteSampleArticleBase(directory));
    dao::Database estimate = dao::DBEngine::DefaultWorkspace().OpenDatabase(Database());
    const QString basePath = directory + mainwindow::SampleArticleBaseName();
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(basePath);
    dao::Recordset lines = estimate.OpenRecordset(
        "SELECT DatabaseSource, Reference, Description, Unit, PricePerUnit, PriceOff, TimePerUnit, Supplier, Familly "
        "FROM Minute WHERE LineNumber > 0 AND SupplyKind > 0",
        {}, dao::dbOpenSnapshot);
    int found = 0;
    for (; !lines.EOF_(); lines.MoveNext(), ++found) {
        const QString reference = lines(1).Value().toString();
        SCOPED_TRACE(reference.toStdString());
        const QString source = lines(0).Value().toString();
        EXPECT_EQ(source.left(2), "01");
        EXPECT_EQ(source.mid(4).trimmed(), mainwindow::SampleArticleBaseName());
        dao::Recordset article = base.OpenRecordset(
            "SELECT Description, Unit, HardPrice, PriceOff, WorkTime, Supplier, Familly FROM Articles "
            "WHERE Reference = ?",
            {reference}, dao::dbOpenSnapshot);
        ASSERT_FALSE(article.EOF_());
        for (int field = 0; field < 7; ++field)
            EXPECT_EQ(article(field).Value().toString(), lines(field + 2).Value().toString()) << field;
    }
    EXPECT_EQ(found, 15);
    base.Close();
    estimate.Close();
}

// What a view shows of the sheet in its visible sheet control: the columns shown, and
// every row of a height the screen holds.
void ExpectAReadableSheet(const estimatewindow::Poste& window)
{
    const sheet::SheetView* shown = nullptr;
    for (int index = 0; index < 3; ++index)
        if (window.F1Book1(index)->isVisibleTo(&window))
            shown = window.F1Book1(index);
    ASSERT_NE(shown, nullptr);
    const sheet::Sheet& s = shown->sheet();
    int columns = 0;
    for (int col = 1; col <= s.lastCol(); ++col)
        columns += s.colWidth(col) > 0;
    EXPECT_GE(columns, 2);
    constexpr int tallestRow = 2000; // twips: four lines of text
    for (int row = 1; row <= std::min(s.lastRow(), 300); ++row)
        EXPECT_LE(s.rowHeight(row), tallestRow) << row;
}

// A minute field's column in views M and N: shown, of its width, under its caption.
void ExpectAFieldColumn(estimatewindow::Poste& window, int field)
{
    SCOPED_TRACE(field);
    const sheet::Sheet& s = window.MinuteView().MinuteBook().sheet(1);
    const int col = window.Minute.Map.GetTheColFromField(field);
    ASSERT_GT(col, 3);
    EXPECT_FALSE(s.colHidden(col));
    EXPECT_GT(s.colWidth(col), 300);
    const QString caption = startup::G().MinuteFieldDictionary[std::size_t(field)].FieldCaption;
    EXPECT_TRUE(s.colHeading(col).startsWith(caption)) << s.colHeading(col).toStdString();
}

// Each estimate the program ships, copied from the program folder the build made and opened
// as a user opens it, shows every view: the columns of the minute and the nomenclature with
// their headings, rows of a readable height, and the figures of the first line of task 1.1.
TEST_F(SampleEstimateTest, EveryShippedEstimateShowsEveryView)
{
    startup::BuildMinuteFieldTable(); // as the program's start does
    PrepareTempFolderAndSettings();
    PrepareTools();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    startup::SetSystemSeparators(startup::FormatSamples(QLocale()));
    const QString jobs = testsupport::Home() + "jobs/";
    QDir().mkpath(jobs);
    const QString shots = QString::fromLocal8Bit(qgetenv("ZERADERU_VIEW_SHOTS"));
    for (const ShippedEstimate kind : {ShippedEstimate::Sample, ShippedEstimate::Model}) {
        const QString name = ShippedEstimateName(kind);
        SCOPED_TRACE(name.toStdString());
        const QString folder = kind == ShippedEstimate::Model ? QString::fromUtf8(mainwindow::ShippedModelsFolder) : "";
        ASSERT_TRUE(QFile::copy(testsupport::BinaryFolder() + folder + name, jobs + name));
        estimatewindow::Poste& window = OpenWindow(jobs + name);
        if (kind == ShippedEstimate::Sample) {
            // Saved by a window, its layout places the Description column, with a width, in views M and N.
            // The model stores none and opens with the default columns.
            dao::Recordset stored = window.WPRObject.OpenRecordset(
                "SELECT COUNT(*) FROM MinColsDefinition WHERE HardColumn IN (2, 102) AND PositionOfField > 0 AND "
                "Width > 0",
                {}, dao::dbOpenSnapshot);
            EXPECT_EQ(stored(0).Value().toInt(), 2);
            stored.Close();
        }
        const QString task = "0101010000000000"; // 1.1, the switchboard
        window.Catalog()->setCurrentItem(tasks::FindTreeItem(*window.Catalog(), 2));
        dao::Recordset line = window.WPRObject.OpenRecordset(
            "SELECT Description, Quantity, PricePerUnit, TotalCost FROM Minute WHERE TaskIndex = ? AND LineNumber = 1",
            {task}, dao::dbOpenSnapshot);
        ASSERT_FALSE(line.EOF_());
        const QString description = line(0).Value().toString();
        const double quantity = line(1).Value().toDouble();
        for (const char* view : {"A", "T", "B", "E", "M", "N"}) {
            SCOPED_TRACE(view);
            window.MenuStrip(QLatin1String(view));
            ASSERT_EQ(window.TheWhereAmIString, QLatin1String(view));
            if (window.TheWhereAmIString == "T") { // the task tree across the window
                EXPECT_TRUE(window.Catalog()->isVisibleTo(&window));
                EXPECT_TRUE(window.Catalog()->currentItem()->text(0).startsWith("1.1 ["));
                continue;
            }
            ExpectAReadableSheet(window);
            if (window.TheWhereAmIString != "M" && window.TheWhereAmIString != "N")
                continue;
            for (const int field : {minute::SlotDescription, minute::SlotQuantity, minute::SlotTotalCost})
                ExpectAFieldColumn(window, field);
            const sheet::Sheet& s = window.MinuteView().MinuteBook().sheet(1);
            const auto col = [&](int field) { return window.Minute.Map.GetTheColFromField(field); };
            int row = window.TheWhereAmIString == "M" ? rowOf(window, task, 1) : 0;
            for (int r = 1; r <= s.lastRow() && !row; ++r)
                if (!s.rowHidden(r) && s.text(r, col(minute::SlotDescription)) == description)
                    row = r;
            ASSERT_GT(row, 0);
            EXPECT_EQ(s.text(row, col(minute::SlotDescription)), description);
            EXPECT_DOUBLE_EQ(s.number(row, col(minute::SlotQuantity)), quantity);
            EXPECT_EQ(s.displayText(row, col(minute::SlotQuantity)).text, QLocale().toString(quantity));
            if (kind == ShippedEstimate::Sample) {
                EXPECT_NEAR(s.number(row, col(minute::SlotTotalCost)), line(3).Value().toDouble(), 0.005);
            }
            if (!shots.isEmpty())
                window.grab().save(shots + "/" + QFileInfo(name).completeBaseName() + " - " + view + ".png");
        }
        line.Close();
    }
}

// A first start puts the shipped order format in the settings folder. On the sample, in view
// N, the order tool groups the rows first and then opens the dialog, which shows that format;
// "Créer le fichier" writes one line per article: reference, designation, quantity, unit and
// net unit price, with semicolons and decimal commas whatever the user's number form.
TEST_F(SampleEstimateTest, TheOrderToolWritesTheShippedCsvOrderOfTheSample)
{
    startup::BuildMinuteFieldTable();
    const QString program = startup::G().ProgramFolder; // holds the sheet template
    for (const QString& name : {QStringLiteral("TRWINV6.INI"), startup::ShippedOrderFormatName})
        ASSERT_TRUE(QFile::copy(testsupport::BinaryFolder() + name, program + name)) << name.toStdString();
    shell::SetRunningProgramFolder(program);
    startup::PrepareUserSettingsFolder();
    startup::LoadMainSettings();
    const QString format = startup::G().UserSettingsFolder + startup::ShippedOrderFormatName;
    ASSERT_TRUE(QFileInfo::exists(format));
    PrepareTempFolderAndSettings();
    PrepareTools();

    // The sample's articles through the quantities of their tasks.
    const std::pair<const char*, double> ordered[] = {
        {"COF-339", 1},  {"ID-40A-30", 2}, {"DJ-16C", 8},   {"DJ-20C", 4}, {"R2V-3G15", 112},
        {"ICTA-20", 80}, {"INT-SA", 8},    {"DCL-67", 8},   {"HUB-12", 2}, {"R2V-3G25", 120},
        {"PC-16", 12},   {"BE-67", 12},    {"R2V-3G6", 15}, {"SC-32", 1}};
    // Each line but its net price, which is checked apart: a price of half a tenth of a cent
    // may round either way.
    QStringList expected;
    std::map<QString, double> netPrices;
    for (const auto& [reference, quantity] : ordered) {
        const mainwindow::SampleArticle* article = mainwindow::FindSampleArticle(reference);
        ASSERT_NE(article, nullptr) << reference;
        expected << QStringList{reference, article->description.toUpper(),
                                QString::number(quantity, 'f', 3).replace('.', ','), article->unit.toUpper()}
                        .join(';');
        netPrices[reference] = article->price * (1 - article->discount / 100);
    }
    expected.sort();
    const QRegularExpression decimalComma("^[0-9]+,[0-9]{3}$");

    const QLocale locales[] = {QLocale(QLocale::French, QLocale::France),
                               QLocale(QLocale::English, QLocale::UnitedStates)};
    int opened = 0;
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        const QString orderFile = testsupport::Home() + QStringLiteral("commande %1.csv").arg(++opened);
        estimatewindow::Poste& window = OpenWith(locale, "Order" + QString::number(opened));
        window.MenuStrip("N");
        toolbars::UpdateMenusForCurrentView(0);
        ASSERT_EQ(window.Options.NomGroupTheRows, 0);
        QString listed;
        database::G().RunModal = [&](QDialog& dialog) {
            auto& order = dynamic_cast<nomview::Commande&>(dialog);
            order.Timer1_Timer();
            listed = order.Combo1->currentText();
            order.Text2->setText(orderFile);
            testsupport::Ui()
                .expectBox(startup::Text(6899), ui::vbYes)
                .expectBox(startup::Text(4123) + " " + orderFile + " " + startup::Text(778));
            order.Command2->click();
            order.Command3->click();
        };
        testsupport::Ui().expectBox(startup::Text(4388), ui::vbYes);
        mainwindow::DispatchToolClick(*frame, {"ID_Exportverssystemedecommande", {}, {}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !listed.isEmpty(); }, 20000)) << "the dialog after the regrouping";
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
        EXPECT_EQ(listed, "..." + format.right(37));
        QStringList lines;
        for (const QString& line :
             QString::fromUtf8(testsupport::ReadFile(orderFile)).split("\r\n", Qt::SkipEmptyParts)) {
            QStringList fields = line.split(';');
            ASSERT_EQ(fields.size(), 5) << line.toStdString();
            const QString price = fields.takeLast();
            EXPECT_TRUE(decimalComma.match(price).hasMatch()) << line.toStdString();
            EXPECT_NEAR(QString(price).replace(',', '.').toDouble(), netPrices[fields[0]], 0.0006)
                << line.toStdString();
            lines << fields.join(';');
        }
        lines.sort();
        EXPECT_EQ(lines.join('\n').toStdString(), expected.join('\n').toStdString());
        database::G().RunModal = nullptr;
        window.Quitting = true;
        estimatefile::ReleaseUserFile(window.QuotationID);
        startup::ReleaseEstimateSlot(window.QuotationID);
    }
}

// The shipped group base beside the sample article base in directory 1: the group window lists
// its groups and shows a group's composition; its insert tool puts that group into the open
// minute of the sample, each row priced from the article base.
TEST_F(SampleEstimateTest, ASampleGroupGoesPricedIntoTheSampleMinute)
{
    startup::BuildMinuteFieldTable();
    startup::Globals& g = startup::G();
    const QString directory = testsupport::Home() + "Bases/01/";
    QDir().mkpath(directory);
    for (const QString& name : {mainwindow::SampleArticleBaseName(), mainwindow::SampleGroupBaseName()})
        ASSERT_TRUE(
            QFile::copy(testsupport::BinaryFolder() + startup::ShippedBasesFolder + "01/" + name, directory + name))
            << name.toStdString();
    g.DatabaseDirectories[1] = directory;
    estimatewindow::Poste& window = OpenWith(QLocale(QLocale::French, QLocale::France));
    const QString task = "0102010000000000"; // 2.1, a lighting point
    window.Catalog()->setCurrentItem(tasks::FindTreeItem(*window.Catalog(), 4));
    window.MenuStrip("M");
    ASSERT_EQ(window.TaskCurrentlyOpen, task);
    const auto lineCount = [&] {
        dao::Recordset r = window.WPRObject.OpenRecordset(
            "SELECT COUNT(*) FROM Minute WHERE TaskIndex = ? AND LineNumber > 0", {task}, dao::dbOpenSnapshot);
        return r(0).Value().toInt();
    };
    const int before = lineCount();

    QPointer<groups::ListGroupMatrix> groupWindow = OpenGroupWindow(directory + mainwindow::SampleGroupBaseName(), 1);
    ASSERT_TRUE(groupWindow);
    EXPECT_EQ(groupWindow->List().count(), int(mainwindow::SampleGroups().size()));
    EXPECT_GE(groupWindow->List().count(), 24);
    const mainwindow::SampleGroup& point = mainwindow::SampleGroups().front();
    const int row = groupWindow->List().find(QString::fromUtf8(point.name), point.reference);
    ASSERT_GE(row, 0);
    groupWindow->SetCurrentRow(row);
    const int index = groupWindow->List().row(row).group.index;
    ASSERT_TRUE(QTest::qWaitFor([&] { return groupWindow->Composition->ShownGroupIndex() == index; }, 5000));
    QStringList shown;
    const sheet::Sheet& composition = groupWindow->Composition->Rows();
    for (int r = 1; r <= composition.lastRow(); ++r)
        if (const QString text = composition.text(r, groups::DescriptionCol).trimmed(); !text.isEmpty())
            shown << text;
    for (const mainwindow::SampleGroupRow& part : point.rows)
        EXPECT_TRUE(shown.contains(mainwindow::FindSampleArticle(part.reference)->description)) << part.reference;

    sheet::Sheet& minute = window.MinuteView().MinuteBook().sheet(1);
    minute.setActiveCell(rowOf(window, task, 1), window.Minute.Map.GetTheColFromField(minute::SlotDescription));
    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool("ID_InsertGroup"));

    EXPECT_EQ(lineCount(), before + 1 + int(point.rows.size()));
    dao::Recordset lines = window.WPRObject.OpenRecordset(
        "SELECT Description, Reference, Quantity, PricePerUnit, PriceOff, DatabaseSource, TotalSupply FROM Minute "
        "WHERE TaskIndex = ? AND LineNumber > 1 ORDER BY LineNumber",
        {task}, dao::dbOpenSnapshot);
    for (const mainwindow::SampleGroupRow& part : point.rows) {
        SCOPED_TRACE(part.reference);
        ASSERT_FALSE(lines.EOF_());
        const mainwindow::SampleArticle* article = mainwindow::FindSampleArticle(part.reference);
        EXPECT_EQ(lines(0).Value().toString(), article->description);
        EXPECT_EQ(lines(1).Value().toString(), article->reference);
        EXPECT_DOUBLE_EQ(lines(2).Value().toDouble(), part.quantity);
        EXPECT_GT(lines(3).Value().toDouble(), 0);
        EXPECT_DOUBLE_EQ(lines(3).Value().toDouble(), article->price);
        EXPECT_DOUBLE_EQ(lines(4).Value().toDouble(), article->discount);
        EXPECT_EQ(lines(5).Value().toString().left(2), "01");
        EXPECT_NEAR(lines(6).Value().toDouble(), part.quantity * article->price * (1 - article->discount / 100), 0.005);
        lines.MoveNext();
    }
    lines.Close();
    groupWindow->close();
}

class SampleBaseTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        database::G().RunModal = nullptr;
        MainWindowTest::TearDown();
    }
};

// A first start puts the shipped base in database directory 1, where the data
// command's chooser lists it and opens it in the article window with its
// articles and families, and the sample estimate in the estimates folder.
TEST_F(SampleBaseTest, AFirstStartPutsTheSampleBaseInDirectoryOneAndTheDataCommandOpensIt)
{
    const QString program = testsupport::Home() + "installed/";
    const QString shipped = program + startup::ShippedBasesFolder + "01/";
    QDir().mkpath(shipped);
    ASSERT_TRUE(QFile::copy(testsupport::BinaryFolder() + "TRWINV6.INI", program + "TRWINV6.INI"));
    ASSERT_TRUE(mainwindow::WriteSampleArticleBase(shipped));
    ASSERT_TRUE(mainwindow::WriteSampleGroupBase(shipped));
    const QString sample = ShippedEstimateName(ShippedEstimate::Sample);
    ASSERT_TRUE(QFile::copy(testsupport::BinaryFolder() + sample, program + sample));
    shell::SetRunningProgramFolder(program);
    startup::PrepareUserSettingsFolder();
    startup::LoadMainSettings();
    startup::G().MenusReady = true;
    EXPECT_EQ(startup::G().EstimatesFolder, testsupport::Home() + "Devis/");
    EXPECT_EQ(QDir(startup::G().EstimatesFolder).entryList(QDir::Files), QStringList{sample});
    const QString directory = startup::G().DatabaseDirectories[1];
    EXPECT_EQ(directory, testsupport::Home() + "Bases/01/");
    ASSERT_TRUE(QFileInfo::exists(directory + mainwindow::SampleArticleBaseName()));
    ASSERT_TRUE(QFileInfo::exists(directory + mainwindow::SampleGroupBaseName()));

    int listed = 0;
    bool groupsListed = false;
    database::G().RunModal = [&](QDialog& dialog) {
        auto* chooser = dynamic_cast<database::GetDataF*>(&dialog);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(startup::G().CurrentDatabaseDirectory, 1);
        // The list is filled a moment after the chooser shows.
        for (int wait = 0; wait < 100 && chooser->ListView1->topLevelItemCount() == 0; ++wait)
            QTest::qWait(10);
        for (int i = 0; i < chooser->ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = chooser->ListView1->topLevelItem(i);
            groupsListed |= row->text(2) == mainwindow::SampleGroupBaseName() &&
                            database::GetDataF::RowIcon(row) == database::GetDataF::IconGroups;
            if (row->text(2) == mainwindow::SampleArticleBaseName()) {
                ++listed;
                chooser->ListView1->setCurrentItem(row);
            }
        }
        chooser->ButtonOpen_Click();
    };
    OpenEstimate("Est", "A");
    mainwindow::MDITR frame;
    mainwindow::DispatchToolClick(frame, {"ID_AccessData", {}, {}});
    EXPECT_EQ(listed, 1);
    EXPECT_TRUE(groupsListed);

    const auto& g = startup::G();
    ASSERT_EQ(g.ArticleWindowInUse.size(), 1u);
    auto* window = qobject_cast<articles::ListArtMatrix*>(g.ArticleWindows[0].data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ZeFullBaseName, directory + mainwindow::SampleArticleBaseName());
    EXPECT_EQ(window->MyPathNum, 1);
    EXPECT_EQ(window->F1BookART->sheet().rowCount(), 50);
    // The current article is one of the sample's, shown with its reference.
    const QString reference = window->ShowInfo[1]->text();
    EXPECT_NE(mainwindow::FindSampleArticle(reference), nullptr) << reference.toStdString();
    EXPECT_EQ(window->TreeView1->topLevelItemCount(), 5);
    window->close();
}

} // namespace
} // namespace mainwindowtest

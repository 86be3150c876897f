// A contractor's whole road on a fresh home, through the user's paths and in the number
// form of the run: first start, a new estimate from the shipped model filled from the
// sample bases, its price set in view E, the letter, the supplier order, the quotation
// recorded and closed, and the estimate saved and opened again.
#include "OfficeProgramDouble.h"
#include "QuotationManagementFixture.h"
#include "WordDocumentTexts.h"

#include "articles/ListArtMatrix.h"
#include "estimate/bordereau/Columns.h"
#include "estimate/environment/SheetMap.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/nomenclature/Commande.h"
#include "estimate/tasks/TaskTree.h"
#include "estimatefile/DefaultEstimates.h"
#include "exchange/word/AmountInWords.h"
#include "exchange/word/MailMerge.h"
#include "exchange/word/OfficeBridge.h"
#include "groups/GroupCompositionRows.h"
#include "mainwindow/CommandDispatcher.h"
#include "mainwindow/SampleArticleBase.h"
#include "mainwindow/SampleEstimates.h"
#include "mainwindow/SampleGroupBase.h"
#include "startup/MainSettings.h"
#include "startup/MinuteFieldDictionary.h"
#include "startup/UserSettingsFolder.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QComboBox>
#include <QLocale>
#include <QRadioButton>

#include <cmath>

namespace mainwindowtest {
namespace {

using namespace bordereau::columns;
using startup::Text;
using testsupport::Ui;

constexpr int JobPriceRow = 7; // view E: C7 the selling price, H7 the cost price

class ContractorRoad : public QuotationManagement {
protected:
    void SetUp() override
    {
        QuotationManagement::SetUp();
        word::SetPlacementScriptRunner([](const QStringList&) { return 0; });
    }
    void TearDown() override
    {
        word::SetPlacementScriptRunner({});
        for (const QPointer<QWidget>& window : startup::G().ArticleWindows)
            if (window)
                window->close();
        QuotationManagement::TearDown();
    }

    // The minute lines of task `key`: reference and quantity, in order.
    static QList<QPair<QString, double>> MinuteLines(const estimatewindow::Poste& w, const QString& key)
    {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            "SELECT Reference, Quantity FROM Minute WHERE TaskIndex = ? AND LineNumber > 0 ORDER BY LineNumber", {key},
            dao::dbOpenSnapshot);
        QList<QPair<QString, double>> lines;
        for (; !r.EOF_(); r.MoveNext())
            lines.push_back({r(0).Value().toString(), r(1).Value().toDouble()});
        return lines;
    }
    // The row of the bordereau's grand total before tax.
    static int GrandTotalRow(const sheet::Sheet& bordereau)
    {
        for (int row = 3; row < 300; ++row)
            if (bordereau.text(row, ColB).startsWith(Text(4801)) || bordereau.text(row, ColB).startsWith(Text(4796)))
                return row;
        return 0;
    }
    // The minute of the task at tree position `position` opened in view M, the active cell
    // on its line `line`.
    static void OpenMinuteAt(estimatewindow::Poste& w, int position, const QString& key, int line)
    {
        w.MenuStrip("A");
        w.Catalog()->setCurrentItem(tasks::FindTreeItem(*w.Catalog(), position));
        w.MenuStrip("M");
        ASSERT_EQ(w.TaskCurrentlyOpen, key);
        sheet::Sheet& minute = w.MinuteView().MinuteBook().sheet(1);
        const int row = rowOf(w, key, line);
        ASSERT_GT(row, 0);
        minute.setActiveCell(row, w.Minute.Map.GetTheColFromField(minute::SlotDescription));
    }
};

TEST_F(ContractorRoad, FromAFreshHomeToAClosedQuotationAndBack)
{
    startup::Globals& g = startup::G();

    // 1. First start on a fresh home, in the number form of the run.
    QFile::remove(testsupport::Home() + "office/Devis.tr2");
    QFile::remove(g.UserSettingsFolder + "TRWINV6.INI");
    startup::SetSystemSeparators(startup::FormatSamples(QLocale()));
    startup::BuildMinuteFieldTable();
    startup::PrepareUserSettingsFolder();
    startup::LoadMainSettings();
    mainwindow::MigrateModelList();
    PrepareTempFolderAndSettings();
    PrepareTools();
    const QString sample = mainwindow::ShippedEstimateName(mainwindow::ShippedEstimate::Sample);
    EXPECT_EQ(g.EstimatesFolder, testsupport::Home() + "Devis/");
    EXPECT_TRUE(QFileInfo::exists(g.EstimatesFolder + sample));
    const QList<estimatefile::DefaultEstimate> models = estimatefile::ReadDefaultEstimates();
    ASSERT_EQ(models.size(), 1);
    EXPECT_TRUE(models.first().path.endsWith(QString::fromUtf8(mainwindow::ShippedModelsFolder) +
                                             mainwindow::ShippedEstimateName(mainwindow::ShippedEstimate::Model)));
    const QString bases = g.DatabaseDirectories[1];
    const QString articleBase = bases + mainwindow::SampleArticleBaseName();
    const QString groupBase = bases + mainwindow::SampleGroupBaseName();
    ASSERT_TRUE(QFileInfo::exists(articleBase)) << articleBase.toStdString();
    ASSERT_TRUE(QFileInfo::exists(groupBase)) << groupBase.toStdString();
    ASSERT_TRUE(QFileInfo::exists(g.UserSettingsFolder + startup::ShippedOrderFormatName));

    // 2. A new estimate from the shipped model, the only one listed: no chooser.
    const QString path = g.EstimatesFolder + "Maison Durand.dvz";
    Ui().expectSaveFile(g.EstimatesFolder + "Maison Durand.DEV");
    frame->MnuFileItem_Click(1);
    ASSERT_EQ(OpenCount(), 1);
    estimatewindow::Poste& w = *CurrentWindow();
    EXPECT_EQ(UserFile(w.QuotationID), path);
    w.MenuStrip("A");
    toolbars::UpdateMenusForCurrentView(0);
    const sheet::Sheet& tasks = w.EstimateBook().sheet(1);

    // A task added after the first task of a minute, its label and quantity typed.
    const int added = AddTaskAfterFirstMinute(w);
    ASSERT_GT(added, 0);
    const QString key = tasks.text(added, ColJ);
    TypeInTaskSheet(w, added, ColB, "Prises de la cuisine");
    TypeInTaskSheet(w, added, ColD, "2");
    EXPECT_EQ(tasks.text(added, ColB), "Prises de la cuisine");
    EXPECT_EQ(tasks.number(added, ColD), 2);

    // Two articles of the sample base, a cable and a box, inserted into its minute from the article window.
    ASSERT_NO_FATAL_FAILURE(OpenMinuteAt(w, added - 3, key, 1));
    ASSERT_TRUE(transfer::OpenArticleWindowOn(articleBase, 1, nullptr));
    QPointer<articles::ListArtMatrix> articles =
        qobject_cast<articles::ListArtMatrix*>(transfer::ArticleWindowShowing(articleBase));
    ASSERT_TRUE(articles);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !articles->F1BookART->sheet().text(1, 3).isEmpty(); }, 5000));
    const auto articleRow = [&](const QString& reference) {
        const sheet::Sheet& list = articles->F1BookART->sheet();
        for (int row = 1; row <= list.rowCount(); ++row)
            if (list.text(row, 3) == reference)
                return row;
        return 0;
    };
    const QStringList inserted = {"R2V-3G25", "BE-67"}; // among the first rows listed
    for (const QString& reference : inserted) {
        ASSERT_GT(articleRow(reference), 0) << reference.toStdString();
        articles->F1BookART->setRow(articleRow(reference));
        ASSERT_TRUE(articles->SSActiveToolBars1->clickTool("ID_InsertSelection")) << reference.toStdString();
    }
    articles->close();
    QList<QPair<QString, double>> lines = MinuteLines(w, key);
    QStringList references;
    for (const auto& [reference, quantity] : lines)
        references << reference;
    for (const QString& reference : inserted)
        EXPECT_TRUE(references.contains(reference)) << references.join(' ').toStdString();

    // A group of the shipped group base inserted after them.
    ASSERT_NO_FATAL_FAILURE(OpenMinuteAt(w, added - 3, key, int(lines.size())));
    QPointer<groups::ListGroupMatrix> groupWindow = OpenGroupWindow(groupBase, 1);
    ASSERT_TRUE(groupWindow);
    const mainwindow::SampleGroup& point = mainwindow::SampleGroups().front();
    const int groupRow = groupWindow->List().find(QString::fromUtf8(point.name), point.reference);
    ASSERT_GE(groupRow, 0);
    groupWindow->SetCurrentRow(groupRow);
    ASSERT_TRUE(groupWindow->SSActiveToolBars1->clickTool("ID_InsertGroup"));
    groupWindow->close();
    EXPECT_EQ(MinuteLines(w, key).size(), lines.size() + 1 + qsizetype(point.rows.size()));
    lines = MinuteLines(w, key);
    EXPECT_TRUE(w.NeedToSave);

    // 3. The job's price typed in view E, then Somme PR and Somme PV: view E, the task sheet
    // and the bordereau sell for it to the cent.
    w.MenuStrip("E");
    toolbars::UpdateMenusForCurrentView(0);
    ASSERT_NE(w.Options.PVMode, environment::CoefficientPerKind);
    ASSERT_TRUE(tools().clickTool("ID_SommePV"));
    const sheet::Sheet& summary = EnvironmentBook(w).sheet(environment::SummarySheet);
    const double cost = summary.number(JobPriceRow, 8);
    ASSERT_GT(cost, 100);
    const double price = std::round(cost * 135) / 100 + 0.07; // some cents of its own
    TypeInEnvironment(w, environment::SummarySheet, JobPriceRow, 3, QLocale().toString(price, 'f', 2));
    ASSERT_TRUE(tools().clickTool("ID_SommePR"));
    ASSERT_TRUE(tools().clickTool("ID_SommePV"));
    EXPECT_FALSE(w.GlobalPVIsWrong);
    w.EstimateBook().recalc();
    const QString shownPrice = QLocale().toString(price, 'f', 2);
    EXPECT_NEAR(summary.number(JobPriceRow, 3), price, 1e-6);
    EXPECT_NEAR(summary.number(JobPriceRow, 8), tasks.number(3, ColF), 1e-6);
    EXPECT_EQ(tasks.text(3, ColI), shownPrice);
    w.MenuStrip("B");
    const sheet::Sheet& bordereau = w.EstimateBook().sheet(2);
    const int grandTotal = GrandTotalRow(bordereau);
    ASSERT_GT(grandTotal, 0);
    EXPECT_EQ(bordereau.text(grandTotal, ColI), shownPrice);
    w.MenuStrip("A");
    toolbars::UpdateMenusForCurrentView(0);

    // 4. The letter shipped beside the program, merged without a chooser.
    OfficeProgramDouble office("soffice", "TRAPPPath2.INI", "MS WINWORD");
    g.WordVersionChecked = false;
    ASSERT_TRUE(QFileInfo::exists(g.ProgramFolder + word::ShippedLetterTemplate)) << g.ProgramFolder.toStdString();
    const qsizetype fileDialogs = Ui().shownFileDialogs().size();
    Ui().expectBox(Text(4086) + "\n\n" + Text(6096), ui::vbYes);
    ASSERT_TRUE(tools().clickTool("ID_DocumentMsWord"));
    EXPECT_TRUE(Ui().pending().isEmpty());
    EXPECT_EQ(Ui().shownFileDialogs().size(), fileDialogs);
    const QStringList started = office.Started(1);
    ASSERT_EQ(started.size(), 1);
    const DocumentTexts letter = TextsOf(DocumentPart(started[0]));
    SCOPED_TRACE(letter.paragraphs.join('\n').toStdString());
    const double vat = std::nearbyint(price * 20) / 100;
    EXPECT_TRUE(letter.paragraphs.contains("Total HT\u00a0: " + ShownCents(price) + " EUR"));
    EXPECT_TRUE(letter.paragraphs.contains("TVA à 20\u00a0%\u00a0: " + ShownCents(vat) + " EUR"));
    EXPECT_TRUE(letter.paragraphs.contains("Total TTC\u00a0: " + ShownCents(price + vat) + " EUR"));
    EXPECT_TRUE(letter.paragraphs.contains(
        "Arrêté le présent devis à la somme TTC de\u00a0: " +
        word::SpellAmountInWords(price + vat, "Français (Standard)", "euros", "euro", "cent", "cents")));
    EXPECT_TRUE(letter.rows.join('\n').contains("Prises de la cuisine"));

    // 5. The supplier order from view N in the shipped CSV format: a line per article, the
    // inserted ones at their line's quantity times the task's.
    w.MenuStrip("N");
    toolbars::UpdateMenusForCurrentView(0);
    const QString orderFile = testsupport::Home() + "commande.csv";
    bool ordered = false;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& order = dynamic_cast<nomview::Commande&>(dialog);
        order.Timer1_Timer();
        EXPECT_TRUE(order.Combo1->currentText().endsWith(startup::ShippedOrderFormatName));
        order.Text2->setText(orderFile);
        Ui().expectBox(Text(6899), ui::vbYes).expectBox(Text(4123) + " " + orderFile + " " + Text(778));
        order.Command2->click();
        order.Command3->click();
        ordered = true;
    };
    if (w.Options.NomGroupTheRows == 0)
        Ui().expectBox(Text(4388), ui::vbYes);
    ASSERT_TRUE(tools().clickTool("ID_Exportverssystemedecommande"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ordered; }, 20000));
    database::G().RunModal = nullptr;
    EXPECT_TRUE(Ui().pending().isEmpty());
    QMap<QString, QStringList> orderLines;
    for (const QString& line : QString::fromUtf8(testsupport::ReadFile(orderFile)).split("\r\n", Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(';');
        ASSERT_EQ(fields.size(), 5) << line.toStdString();
        orderLines[fields[0]] = fields;
    }
    for (const QString& reference : inserted) {
        SCOPED_TRACE(reference.toStdString());
        double quantity = 0;
        for (const auto& [lineReference, lineQuantity] : lines)
            quantity += lineReference == reference ? lineQuantity * 2 : 0;
        ASSERT_TRUE(orderLines.contains(reference));
        EXPECT_EQ(orderLines[reference][2], QString::number(quantity, 'f', 3).replace('.', ','));
        const mainwindow::SampleArticle* article = mainwindow::FindSampleArticle(reference);
        EXPECT_NEAR(orderLines[reference][4].replace(',', '.').toDouble(),
                    article->price * (1 - article->discount / 100), 0.0006);
    }
    w.MenuStrip("A");
    toolbars::UpdateMenusForCurrentView(0);

    // 6. The quotation recorded with the number proposed, saved, a version and the result.
    const QString number = "D" + year() + "-0001";
    Ui().expectOpenFiles({base}).expectBox(Text(2649), ui::vbYes);
    OpenManagement([&](management::GestionForm& form) {
        EXPECT_EQ(form.Devis[2]->text(), number);
        Type(form.Client[6], "c01");
        Type(form.Client[0], "Durand SA");
        Type(form.Devis[0], "Maison Durand");
        QTest::mouseClick(form.Command1[0], Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    ASSERT_TRUE(tools().clickTool("ID_Save"));
    EXPECT_NEAR(BaseRow("SELECT [QUO-LastAmount] FROM Quotation").value(0).toDouble(), price, 0.005);
    OpenManagement([&](management::GestionForm& form) {
        ASSERT_TRUE(form.SSTab1->isTabVisible(1));
        EXPECT_EQ(form.SSTab1->currentIndex(), 1);
        RecordConfirmed(form);
        form.SSTab1->setCurrentIndex(2);
        QTest::mouseClick(form.Option1[1], Qt::LeftButton);
        RecordConfirmed(form);
        EXPECT_EQ(form.CurrentGestionState, 9999);
    });
    EXPECT_TRUE(Ui().pending().isEmpty()) << Ui().pending().join(' ').toStdString();
    EXPECT_EQ(BaseRow("SELECT [QUO-QuotationNumber], [QUO-StoredState], [QUO-LastResult] FROM Quotation"),
              (QVariantList{number, 9999, 1}));

    // 7. Saved, closed and opened again: the same figures and the same quotation number.
    const QString taskTotal = tasks.text(3, ColI);
    const double taskTotalValue = tasks.number(3, ColI);
    estimatewindow::Poste& again = SaveCloseAndReopen(path, "B");
    again.EstimateBook().recalc();
    EXPECT_EQ(again.EstimateBook().sheet(1).text(3, ColI), taskTotal);
    EXPECT_EQ(again.EstimateBook().sheet(1).number(3, ColI), taskTotalValue);
    const sheet::Sheet& reopened = again.EstimateBook().sheet(2);
    EXPECT_EQ(reopened.text(GrandTotalRow(reopened), ColI), shownPrice);
    EXPECT_EQ(MinuteLines(again, key), lines);
    EXPECT_EQ(EstimateField(again, "QUO-QuotationNumber").toString(), number);
    again.MenuStrip("E");
    EXPECT_NEAR(EnvironmentBook(again).sheet(environment::SummarySheet).number(JobPriceRow, 3), price, 1e-6);
}

} // namespace
} // namespace mainwindowtest

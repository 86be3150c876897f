// View N on a real estimate opened by the main window: the bill of materials of its
// minutes with the quantities multiplied through the tasks, its grouping and keys
// chosen in the toolbar, and its cache between two visits.
#include "EstimateFilesFixture.h"

#include "database/ArticleDatabase.h"
#include "database/BufferDatabase.h"
#include "database/Globals.h"
#include "estimate/minute/Globals.h"
#include "estimate/minute/Glossary.h"
#include "estimate/minute/GlossaryEntries.h"
#include "estimate/minute/MinuteClipboard.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteInfoPanel.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/ui/ScriptedUi.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"
#include "transfer/OpenDatabaseWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

namespace mainwindowtest {
namespace {

using startup::Text;

const QString Root = "0100000000000000";
const QString TaskOf2 = "0101000000000000";
const QString TaskOf3 = "0102000000000000";

// A minute line: its task, quantity, description, supplier, unit price and discount.
struct NomLine {
    QString task;
    double quantity;
    const char* description;
    const char* supplier;
    double price;
    double discount;
};

// A row of the view as the user sees it.
struct ShownRow {
    QString task;
    int line = 0;
    QString description;
    double quantity = 0;
    double supply = 0;
    bool hidden = false;
};

class NomenclatureView : public EstimateFilesTest {
protected:
    void SetUp() override
    {
        EstimateFilesTest::SetUp();
        startup::BuildMinuteFieldTable(); // as the program's start does
        PrepareTempFolderAndSettings();
        PrepareTools();
        // The lists of the grouping and display boxes, as the main window's load fills them.
        const std::pair<const char*, std::vector<int>> lists[] = {
            {"ID_GroupedStatus", {4498, 3063, 6340}},
            {"ID_DisplayWhat", {8155, 8156, 8157, 8158, 8159, 8160, 8146, 8148, 8149, 8150, 8151, 8152}}};
        for (const auto& [id, texts] : lists) {
            toolbar::Tool* list = frame->SSToolBarsMDITR->tool(id);
            ASSERT_TRUE(list);
            list->clearItems();
            for (int text : texts)
                list->addItem(Text(text));
        }
        frame->show();
    }
    // Tasks of quantities 2 and 3 under the root, and `lines` in them.
    QString Make(const std::vector<NomLine>& lines)
    {
        return MakeEstimateDatabase("Nomenclature", [&](dao::Database& db) {
            const std::pair<QString, double> tasks[] = {{Root, 1}, {TaskOf2, 2}, {TaskOf3, 3}};
            int position = 0;
            for (const auto& [key, quantity] : tasks)
                db.Execute("INSERT INTO WordProc (WPRIndex, WPRPosOnScreen, WPRLabel, WPRUnit, WPRQuantity) "
                           "VALUES (?, ?, ?, 'U', ?)",
                           {key, position++, QString::number(position), quantity});
            int number = 0;
            for (const NomLine& l : lines)
                db.Execute("INSERT INTO Minute (TaskIndex, LineNumber, Quantity, Description, Supplier, PricePerUnit, "
                           "PriceOff, CoeffOnPrice, CoeffOnTime) VALUES (?, ?, ?, ?, ?, ?, ?, 1, 1)",
                           {l.task, ++number, l.quantity, l.description, l.supplier, l.price, l.discount});
        });
    }
    bool Click(const char* id) { return frame->SSToolBarsMDITR->clickTool(id); }
    estimatewindow::Poste& OpenInN(const QString& path)
    {
        estimatewindow::Poste& window = OpenWindowIn(path, "A");
        EXPECT_TRUE(Click("ID_Nomenclatures"));
        EXPECT_EQ(window.TheWhereAmIString, "N");
        return window;
    }
    static sheet::Sheet& Sheet(estimatewindow::Poste& w) { return w.Workbooks[2]->sheet(1); }
    static int Col(estimatewindow::Poste& w, int field) { return w.Minute.Map.GetTheColFromField(field); }
    static std::vector<ShownRow> Rows(estimatewindow::Poste& w)
    {
        sheet::Sheet& sheet = Sheet(w);
        w.Workbooks[2]->recalc();
        std::vector<ShownRow> rows;
        for (int r = 1; r <= sheet.lastRow(); ++r)
            rows.push_back({sheet.text(r, 2), int(sheet.number(r, 3)),
                            sheet.text(r, Col(w, minute::SlotDescription)),
                            sheet.number(r, Col(w, minute::SlotQuantity)),
                            sheet.number(r, Col(w, minute::SlotTotalSupply)), sheet.rowHidden(r)});
        return rows;
    }
    // Types `text` into the cell of `field` on `row` through the sheet, as a user does.
    static void Type(estimatewindow::Poste& w, int row, int field, const QString& text)
    {
        sheet::SheetView* view = w.F1Book1(2);
        view->setRow(row);
        view->setCol(Col(w, field));
        QTest::keyClicks(view, text);
        QTest::keyClick(view, Qt::Key_Return);
    }
    // The cursor comes down onto `row` with the arrow key, as a user moves.
    static void MoveTo(estimatewindow::Poste& w, int row, int field)
    {
        sheet::SheetView* view = w.F1Book1(2);
        view->setRow(row - 1);
        view->setCol(Col(w, field));
        QTest::keyClick(view, Qt::Key_Down);
        ASSERT_EQ(Sheet(w).activeCell().row, row);
    }
    static QVariant Field(estimatewindow::Poste& w, const QString& task, int line, const char* name)
    {
        dao::Recordset r = w.WPRObject.OpenRecordset(
            QStringLiteral("SELECT [%1] FROM Minute WHERE TaskIndex = ? AND LineNumber = ?").arg(QLatin1String(name)),
            {task, line}, dao::dbOpenSnapshot);
        return r.EOF_() ? QVariant() : r(0).Value();
    }
    // The first row whose description is `description` (after `from`); 0 when none.
    static int RowOf(const std::vector<ShownRow>& rows, const QString& description, int from = 0)
    {
        for (int i = from; i < int(rows.size()); ++i)
            if (rows[size_t(i)].description == description)
                return i + 1;
        return 0;
    }
};

// Lines of 10 and 5 at 2 less 10 % in tasks of quantities 2 and 3: 20/36 and 15/27, the
// article, its supplier and the estimate 35/63. One row per article hides the lines; a
// change of grouping waits a quarter of a second before the view is built again.
TEST_F(NomenclatureView, QuantitiesGoThroughTheTasksAndAddUpByArticle)
{
    estimatewindow::Poste& w = OpenInN(Make({{TaskOf2, 10, "Câble", "ACME", 2, 10}, {TaskOf3, 5, "Câble", "ACME", 2, 10}}));
    ASSERT_GE(Col(w, minute::SlotQuantity), 4);
    ASSERT_GE(Col(w, minute::SlotTotalSupply), 4);
    ASSERT_GE(Col(w, minute::SlotDescription), 4);
    std::vector<ShownRow> rows = Rows(w);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].description, "ACME") << "the supplier's heading";
    const auto expectRow = [&](const ShownRow& row, const QString& task, double quantity, double supply) {
        EXPECT_EQ(row.task, task);
        EXPECT_DOUBLE_EQ(row.quantity, quantity);
        EXPECT_DOUBLE_EQ(row.supply, supply);
    };
    expectRow(rows[1], TaskOf2, 20, 36);
    expectRow(rows[2], TaskOf3, 15, 27);
    EXPECT_EQ(rows[3].description, Text(6124));
    EXPECT_EQ(rows[4].description, Text(6316) + " ACME");
    EXPECT_EQ(rows[5].description, Text(6327));
    for (int r : {3, 4, 5}) {
        SCOPED_TRACE(r);
        expectRow(rows[size_t(r)], "", 35, 63);
    }
    for (const ShownRow& row : rows)
        EXPECT_FALSE(row.hidden);
    EXPECT_TRUE(Sheet(w).isProtected());
    EXPECT_FALSE(w.NeedToSave) << "building the view changes nothing of the estimate";

    ASSERT_TRUE(frame->SSToolBarsMDITR->chooseComboEntry("ID_GroupedStatus", 1));
    EXPECT_FALSE(Rows(w)[1].hidden) << "not before a quarter of a second";
    QTest::qWait(400);
    rows = Rows(w);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_TRUE(rows[1].hidden);
    EXPECT_TRUE(rows[2].hidden);
    EXPECT_FALSE(rows[3].hidden);
    EXPECT_EQ(rows[3].description, "Câble") << "the article's row repeats its line";
    expectRow(rows[3], "", 35, 63);
    expectRow(rows[5], "", 35, 63);
}

// Metres and units are not added up: a total over lines of one unit shows their quantity,
// a total over several units none, while the amounts still add up.
TEST_F(NomenclatureView, TotalsAddQuantitiesOfOneUnitOnly)
{
    const QString path = Make({{TaskOf2, 10, "Câble", "ACME", 2, 0},
                               {TaskOf3, 5, "Câble", "ACME", 2, 0},
                               {TaskOf2, 4, "Boîte", "ACME", 1, 0}});
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute("UPDATE Minute SET Unit = CASE Description WHEN 'Câble' THEN 'm' ELSE 'U' END");
        db.Close();
    }
    estimatewindow::Poste& w = OpenInN(path);
    const std::vector<ShownRow> rows = Rows(w);
    const sheet::Sheet& sheet = Sheet(w);
    const int quantity = Col(w, minute::SlotQuantity);
    const int cable = RowOf(rows, "Câble");
    ASSERT_GT(cable, 0);
    const int cableTotal = RowOf(rows, Text(6124), cable);
    const int subtotal = RowOf(rows, Text(6316) + " ACME");
    const int grandTotal = RowOf(rows, Text(6327));
    ASSERT_GT(cableTotal, cable);
    ASSERT_GT(subtotal, 0);
    ASSERT_GT(grandTotal, subtotal);
    EXPECT_DOUBLE_EQ(rows[size_t(cableTotal - 1)].quantity, 35) << "20 m and 15 m";
    for (const int r : {subtotal, grandTotal}) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(sheet.text(r, quantity).isEmpty()) << "35 m and 8 U";
        EXPECT_DOUBLE_EQ(rows[size_t(r - 1)].supply, 78);
    }
}

// Each entry of the display list says which lines it shows: a labour line (a time, no
// price) is never shown under an entry that names supplies or material.
TEST_F(NomenclatureView, TheDisplayEntriesSayWhichLinesTheyShow)
{
    const QString path = Make({{TaskOf2, 10, "Câble", "ACME", 2, 0}, {TaskOf2, 1, "Pose", "", 0, 0}});
    {
        dao::Database db = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        db.Execute("UPDATE Minute SET TimePerUnit = 1.5, TimeKind = 1 WHERE Description = 'Pose'");
        db.Close();
    }
    estimatewindow::Poste& w = OpenInN(path);
    const toolbar::Tool* list = frame->SSToolBarsMDITR->tool("ID_DisplayWhat");
    ASSERT_TRUE(list);
    for (int entry = 0; entry < 12; ++entry) {
        const QString text = list->items().at(entry);
        ASSERT_TRUE(frame->SSToolBarsMDITR->chooseComboEntry("ID_DisplayWhat", entry));
        QTest::qWait(400);
        if (RowOf(Rows(w), "Pose") == 0)
            continue;
        for (const char* word : {"fourniture", "matériel", "main-d'oeuvre seule", "main d'oeuvre seule"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(word), Qt::CaseInsensitive))
                << "entry " << entry << " shows the labour line: " << qPrintable(text);
    }
}

// A rebuild holds the sheet's painting off from its start to its end: the view is
// repainted once, whole, when the rows are all there.
TEST_F(NomenclatureView, ARebuildRepaintsTheSheetOnceAtItsEnd)
{
    estimatewindow::Poste& w = OpenInN(Make({{TaskOf2, 10, "Câble", "ACME", 2, 10}}));
    sheet::Workbook& book = *w.Workbooks[2];
    int repaints = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&book, &sheet::Workbook::refreshNeeded, [&] { ++repaints; });
    ASSERT_TRUE(Click("ID_RefreshNOM"));
    QObject::disconnect(counting);
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(book.repaint());
    EXPECT_EQ(RowOf(Rows(w), "Câble"), 2);
}

// Leaving the view writes its cache; coming back shows the same rows from it, with the
// cursor on the same article, even when a line changed behind the view's back.
TEST_F(NomenclatureView, ReenteringShowsTheCachedRowsAndTheSameArticle)
{
    estimatewindow::Poste& w = OpenInN(Make({{TaskOf2, 10, "Câble", "ACME", 2, 10},
                                             {TaskOf3, 5, "Câble", "ACME", 2, 10},
                                             {TaskOf2, 1, "Vis", "BOLT", 4, 0}}));
    const std::vector<ShownRow> before = Rows(w);
    const int screws = RowOf(before, "Vis");
    ASSERT_GT(screws, 0);
    Sheet(w).setActiveCell(screws, Col(w, minute::SlotQuantity));
    ASSERT_TRUE(Click("ID_Bordereau"));
    ASSERT_EQ(w.TheWhereAmIString, "B");
    EXPECT_TRUE(QFileInfo::exists(w.NomenclatureView().CacheFile('T')));
    EXPECT_TRUE(QFileInfo::exists(w.NomenclatureView().CacheFile('Z')));
    w.WPRObject.Execute("UPDATE Minute SET Quantity = 99 WHERE Description = 'Vis'");

    // Back from the bordereau, then from the minute, which took the sheet: the view comes from its files.
    for (const char* away : {"ID_Bordereau", "ID_Minutes"}) {
        SCOPED_TRACE(away);
        if (away != std::string("ID_Bordereau")) {
            ASSERT_TRUE(Click(away));
            ASSERT_EQ(w.TheWhereAmIString, "M");
        }
        ASSERT_TRUE(Click("ID_Nomenclatures"));
        const std::vector<ShownRow> after = Rows(w);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(after[i].task, before[i].task);
            EXPECT_EQ(after[i].description, before[i].description);
            EXPECT_DOUBLE_EQ(after[i].quantity, before[i].quantity);
            EXPECT_DOUBLE_EQ(after[i].supply, before[i].supply);
            EXPECT_EQ(after[i].hidden, before[i].hidden);
        }
        EXPECT_EQ(Sheet(w).activeCell().row, screws);
    }

    // A rebuild asked by the user reads the lines again and keeps the cursor on the article.
    ASSERT_TRUE(Click("ID_RefreshNOM"));
    const std::vector<ShownRow> refreshed = Rows(w);
    const int row = RowOf(refreshed, "Vis");
    ASSERT_GT(row, 0);
    EXPECT_DOUBLE_EQ(refreshed[size_t(row - 1)].quantity, 2 * 99);
}

// Line mode shows each line with its own quantity under its key's title, without totals;
// pressed again, the totals come back.
TEST_F(NomenclatureView, LineModeShowsTheLinesAsTheirMinutesHoldThem)
{
    estimatewindow::Poste& w = OpenInN(Make({{TaskOf2, 10, "Câble", "ACME", 2, 10}, {TaskOf3, 5, "Câble", "ACME", 2, 10}}));
    ASSERT_TRUE(Click("ID_Modeligne"));
    QTest::qWait(400);
    EXPECT_TRUE(w.Options.NomRowMode);
    std::vector<ShownRow> rows = Rows(w);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].description, "ACME") << "the key's title";
    EXPECT_DOUBLE_EQ(rows[1].quantity, 10);
    EXPECT_DOUBLE_EQ(rows[2].quantity, 5);
    EXPECT_EQ(RowOf(rows, Text(6327)), 0);
    EXPECT_FALSE(w.Nomenclature.TotalAreShownInNomenclatures);

    ASSERT_TRUE(Click("ID_Modeligne"));
    QTest::qWait(400);
    rows = Rows(w);
    EXPECT_GT(RowOf(rows, Text(6327)), 0);
    EXPECT_TRUE(w.Nomenclature.TotalAreShownInNomenclatures);
}

// The first key groups case- and accent-blind, as it orders; a key change rebuilds
// after a quarter of a second; the family filter compares with a bound text.
TEST_F(NomenclatureView, KeysAndFiltersRebuildTheView)
{
    estimatewindow::Poste& w = OpenInN(Make({{TaskOf2, 1, "Vis", "élan", 1, 0},
                                             {TaskOf2, 1, "Clou", "BOLT", 1, 0},
                                             {TaskOf3, 1, "vis", "Elan", 1, 0}}));
    std::vector<ShownRow> rows = Rows(w);
    const int bolt = RowOf(rows, "BOLT");
    const int elan = RowOf(rows, "élan");
    ASSERT_GT(bolt, 0);
    ASSERT_GT(elan, bolt) << "suppliers in order";
    EXPECT_EQ(RowOf(rows, "Elan"), 0) << "one heading for both spellings";
    EXPECT_EQ(RowOf(rows, Text(6316) + " élan"), elan + 4) << "two lines, their article, then the subtotal";

    const int descriptionKey = 3;
    ASSERT_TRUE(frame->SSToolBarsMDITR->chooseComboEntry("ID_KeyOne", descriptionKey));
    EXPECT_EQ(RowOf(Rows(w), "BOLT"), bolt) << "not rebuilt at once";
    QTest::qWait(400);
    rows = Rows(w);
    EXPECT_EQ(w.Options.TheKeyOne, descriptionKey);
    EXPECT_EQ(RowOf(rows, "Clou"), 1) << "headed by descriptions now";
    EXPECT_GT(RowOf(rows, Text(6316) + " Vis"), 0);

    w.WPRObject.Execute("UPDATE Minute SET Familly = ? WHERE Description = 'Clou'", {Text(4780)});
    ASSERT_TRUE(frame->SSToolBarsMDITR->chooseComboEntry("ID_DisplayWhat", 2));
    QTest::qWait(400);
    rows = Rows(w);
    int lineRows = 0;
    for (const ShownRow& row : rows)
        lineRows += row.line > 0 ? 1 : 0;
    EXPECT_EQ(lineRows, 1);
    EXPECT_GT(RowOf(rows, "Clou"), 0);
}

// Copy and paste through the toolbar: one cell copies its text, a whole row its minute
// line into the buffer; with one row per key group a paste is refused.
TEST_F(NomenclatureView, CopyAndPasteActOnTheRowsOfTheView)
{
    database::G().BufferDatabase = database::OpenBufferDatabase();
    estimatewindow::Poste& w = OpenInN(Make({{TaskOf2, 10, "Câble", "ACME", 2, 0}, {TaskOf3, 5, "Gaine", "ACME", 1, 0}}));
    const int cable = RowOf(Rows(w), "Câble");
    ASSERT_GT(cable, 0);
    sheet::Sheet& sheet = Sheet(w);

    sheet.setSelection(sheet::Range::cell(cable, Col(w, minute::SlotDescription)));
    ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_Copy")->enabled());
    EXPECT_FALSE(frame->SSToolBarsMDITR->tool("ID_Cut")->enabled());
    ASSERT_TRUE(Click("ID_Copy"));
    EXPECT_EQ(minute::G().NomenclatureCellClipboard, "Câble");

    sheet.setSelection(sheet::Range{cable, 1, cable, sheet::MaxCols});
    ASSERT_TRUE(Click("ID_Copy"));
    dao::Recordset buffered = database::G().BufferDatabase.OpenRecordset(
        "SELECT Description FROM Minute WHERE TaskIndex = ? AND LineNumber = 1", {minute::CopyBufferKey},
        dao::dbOpenSnapshot);
    ASSERT_FALSE(buffered.EOF_());
    EXPECT_EQ(buffered(0).Value().toString(), "Câble");

    w.Options.NomGroupTheRows = 2;
    sheet.setSelection(sheet::Range::cell(cable, Col(w, minute::SlotDescription)));
    testsupport::Ui().expectBox(Text(7653));
    ASSERT_TRUE(Click("ID_Paste"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// The glossary command in view N (its tool stays hidden there) writes the line of the one whole row selected as the
// entry the user picks, replacing that entry; any other selection is told and a cancelled choice beeps.
TEST_F(NomenclatureView, GlossaryWritesTheLineOfTheSelectedRow)
{
    startup::G().UserSettingsFolder = testsupport::Home();
    database::G().BufferDatabase = database::OpenBufferDatabase();
    estimatewindow::Poste& w =
        OpenInN(Make({{TaskOf2, 10, "Câble", "ACME", 2, 0}, {TaskOf3, 5, "Gaine", "ACME", 1, 0}}));
    const std::vector<ShownRow> rows = Rows(w);
    sheet::Sheet& sheet = Sheet(w);
    int pickedRow = 6; // entry 007
    QString title;
    database::G().RunModal = [&](QDialog& dialog) {
        auto& glossary = dynamic_cast<minute::Glossary&>(dialog);
        title = startup::G().DialogParam3 + QLatin1Char(' ') + glossary.windowTitle();
        if (pickedRow < 0)
            return glossary.Command[2]->click();
        glossary.F1Book1->selectRow(pickedRow);
        glossary.Command[0]->click();
    };
    const auto entryLines = [] {
        QStringList lines;
        dao::Recordset r = database::G().BufferDatabase.OpenRecordset(
            "SELECT LineNumber, Description FROM Minute WHERE TaskIndex = ? ORDER BY LineNumber",
            {minute::GlossaryEntryKey(7)}, dao::dbOpenSnapshot);
        for (; !r.EOF_(); r.MoveNext())
            lines << r(0).Value().toString() + QLatin1Char(' ') + r(1).Value().toString();
        return lines;
    };
    for (const char* description : {"Câble", "Gaine"}) {
        const int row = RowOf(rows, description);
        ASSERT_GT(row, 0);
        sheet.setSelection(sheet::Range{row, 1, row, sheet::MaxCols});
        frame->SSToolBarsMDITR_ToolClick("ID_Glossaire");
        EXPECT_EQ(title, "WRITE " + Text(2392));
        EXPECT_EQ(entryLines(), (QStringList{"0 ", QStringLiteral("1 ") + description}));
    }
    const std::vector<minute::GlossaryEntry> entries = minute::ListGlossaryEntries(database::G().BufferDatabase);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Code, 7);
    EXPECT_EQ(entries[0].Description, "Gaine");
    EXPECT_TRUE(startup::G().DialogParam3.isEmpty());

    pickedRow = -1;
    const int beeps = testsupport::Ui().beeps();
    frame->SSToolBarsMDITR_ToolClick("ID_Glossaire");
    EXPECT_EQ(testsupport::Ui().beeps(), beeps + 1);
    EXPECT_EQ(entryLines().size(), 2);

    title.clear();
    sheet.setSelection(sheet::Range::cell(RowOf(rows, "Câble"), Col(w, minute::SlotDescription)));
    testsupport::Ui().expectBox(Text(7730));
    frame->SSToolBarsMDITR_ToolClick("ID_Glossaire");
    EXPECT_TRUE(title.isEmpty());
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// Find Source in view N: the row's line opens its article base on the article; a line of a
// configuration is not reopened from here, a source outside the ten directories or naming a
// file that is gone is told, and rows totalled by key are refused.
TEST_F(NomenclatureView, FindSourceFollowsTheLineOfTheRow)
{
    const QString bases = testsupport::Home() + "bases9/";
    QDir().mkpath(bases);
    startup::G().DatabaseDirectories[9] = bases;
    ASSERT_FALSE(database::CreateArticleDatabase(bases, "ACME.TRB", database::ArticleDatabaseSwitches{}));
    estimatewindow::Poste& w = OpenInN(Make({{TaskOf2, 10, "Câble", "ACME", 2, 0}}));
    const int cable = RowOf(Rows(w), "Câble");
    ASSERT_GT(cable, 0);
    const struct {
        const char* source;
        QString box; // empty: the base's window opens
    } cases[] = {
        {"09 - ACME.CFG", Text(3469)},
        {"11 - ACME.TRB", Text(3899)},
        {"", Text(3899)},
        {"09 - GONE.TRB", Text(3748) + " " + bases + "GONE.TRB"},
        {"09 - ACME.TRB", QString()},
    };
    for (const auto& c : cases) {
        w.WPRObject.Execute("UPDATE Minute SET DatabaseSource = ? WHERE TaskIndex = ? AND LineNumber = 1",
                            {QString::fromUtf8(c.source), TaskOf2});
        Sheet(w).setSelection(sheet::Range::cell(cable, Col(w, minute::SlotDescription)));
        if (!c.box.isEmpty())
            testsupport::Ui().expectBox(c.box);
        ASSERT_TRUE(frame->SSToolBarsMDITR->tool("ID_FindCurrentArticle")->enabled());
        ASSERT_TRUE(Click("ID_FindCurrentArticle"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << c.source;
        EXPECT_EQ(transfer::ArticleWindowShowing(bases + "ACME.TRB") != nullptr, c.box.isEmpty()) << c.source;
    }
    EXPECT_EQ(startup::G().DialogParam3, "Câble");

    w.Options.NomGroupTheRows = 2;
    testsupport::Ui().expectBox(Text(1419));
    ASSERT_TRUE(Click("ID_FindCurrentArticle"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
}

// Without grouping a line row takes typing and pastes: the value reaches its minute line
// alone, the row is priced again with its quantity through the task, the task waits for a
// recalculation and the estimate is changed. A quantity multiplied through the tasks and
// the rows of totals refuse typing.
TEST_F(NomenclatureView, LineRowsTakeTypedAndPastedValues)
{
    estimatewindow::Poste& w = OpenInN(Make({{TaskOf2, 10, "Câble", "ACME", 2, 10}, {TaskOf3, 5, "Câble", "ACME", 2, 10}}));
    w.WPRObject.Execute("UPDATE Minute SET Unit = '' WHERE LineNumber = 0");
    ASSERT_EQ(Rows(w)[1].task, TaskOf2);
    const int line = 2;
    const int total = 4;
    EXPECT_FALSE(Sheet(w).format(line, Col(w, minute::SlotPricePerUnit)).locked);
    EXPECT_TRUE(Sheet(w).format(total, Col(w, minute::SlotPricePerUnit)).locked);

    Type(w, line, minute::SlotPricePerUnit, "3.5");
    EXPECT_DOUBLE_EQ(Field(w, TaskOf2, 1, "PricePerUnit").toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(Field(w, TaskOf2, 1, "TotalSupply").toDouble(), 31.5) << "the line's own amount";
    EXPECT_DOUBLE_EQ(Field(w, TaskOf3, 2, "PricePerUnit").toDouble(), 2) << "the other line keeps its price";
    EXPECT_EQ(Field(w, TaskOf2, 0, "Unit").toString(), "RECALC!");
    EXPECT_EQ(Field(w, TaskOf3, 0, "Unit").toString(), "");
    EXPECT_TRUE(w.NeedToSave);
    std::vector<ShownRow> rows = Rows(w);
    EXPECT_DOUBLE_EQ(rows[1].quantity, 20) << "still through its task";
    EXPECT_DOUBLE_EQ(rows[1].supply, 63);
    EXPECT_DOUBLE_EQ(rows[3].supply, 63 + 27) << "the article's total follows";

    // A paste goes the same way into the other line.
    minute::G().NomenclatureCellClipboard = "4";
    Sheet(w).setSelection(sheet::Range::cell(3, Col(w, minute::SlotPricePerUnit)));
    ASSERT_TRUE(Click("ID_Paste"));
    EXPECT_DOUBLE_EQ(Field(w, TaskOf3, 2, "PricePerUnit").toDouble(), 4);
    EXPECT_EQ(Field(w, TaskOf3, 0, "Unit").toString(), "RECALC!");
    EXPECT_DOUBLE_EQ(Rows(w)[2].supply, 15 * 4 * 0.9);

    testsupport::Ui().expectBox(Text(3933));
    Type(w, line, minute::SlotQuantity, "7");
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_DOUBLE_EQ(Field(w, TaskOf2, 1, "Quantity").toDouble(), 10);
    Type(w, total, minute::SlotPricePerUnit, "9");
    EXPECT_DOUBLE_EQ(Field(w, TaskOf2, 1, "PricePerUnit").toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(Field(w, TaskOf3, 2, "PricePerUnit").toDouble(), 4);

    // In line mode the row shows, and takes, the line's own quantity.
    ASSERT_TRUE(Click("ID_Modeligne"));
    QTest::qWait(400);
    rows = Rows(w);
    ASSERT_EQ(rows[1].task, TaskOf2);
    Type(w, line, minute::SlotQuantity, "7");
    EXPECT_DOUBLE_EQ(Field(w, TaskOf2, 1, "Quantity").toDouble(), 7);
    EXPECT_DOUBLE_EQ(Rows(w)[1].quantity, 7);
    EXPECT_DOUBLE_EQ(Rows(w)[1].supply, 7 * 3.5 * 0.9);
}

// The columns their definitions flag hidden for the estimate's kind stay hidden, in view N
// as in the minute: the flag for estimates, or for progress statements in one.
TEST_F(NomenclatureView, ColumnsFlaggedHiddenStayHidden)
{
    estimatewindow::Poste& w = OpenWindowIn(Make({{TaskOf2, 10, "Câble", "ACME", 2, 10}}), "A");
    auto& nomenclature = startup::G().Estimates.ColumnDefs[size_t(w.QuotationID)];
    const size_t reference = 100 + minute::SlotReference;
    ASSERT_GT(nomenclature[reference].PositionOfField, 0);
    nomenclature[reference].HideInEstimate = true;
    ASSERT_TRUE(Click("ID_Nomenclatures"));
    ASSERT_GE(Col(w, minute::SlotReference), 4);
    EXPECT_TRUE(Sheet(w).colHidden(Col(w, minute::SlotReference)));
    EXPECT_FALSE(Sheet(w).colHidden(Col(w, minute::SlotDescription)));

    w.Options.ThisEstimateIsASituation = true;
    ASSERT_TRUE(Click("ID_RefreshNOM"));
    EXPECT_FALSE(Sheet(w).colHidden(Col(w, minute::SlotReference))) << "not flagged for progress statements";
}

// Moving over view N: the panel shows the figures of the row under the cursor under the
// nomenclature's captions, and the carry-back tool is on for line rows only, never in line
// mode. Back in the minute the panel is the minute's again.
TEST_F(NomenclatureView, ThePanelAndTheCarryBackToolFollowTheRow)
{
    estimatewindow::Poste& w = OpenInN(Make({{TaskOf2, 10, "Câble", "ACME", 2, 10}, {TaskOf3, 5, "Câble", "ACME", 2, 10}}));
    using Panel = minute::MinuteInfoPanel;
    const Panel& panel = *w.MinuteView().MinuteInfo();
    const toolbar::Tool* carry = frame->SSToolBarsMDITR->tool("ID_Reporterlesvaleurs");
    ASSERT_TRUE(carry);
    const QString separator = startup::G().DecimalSeparator;
    const auto amount = [&](int units) { return QString::number(units) + separator + "00"; };

    MoveTo(w, 2, minute::SlotDescription);
    EXPECT_TRUE(carry->enabled());
    EXPECT_TRUE(panel.total(Panel::SuppliesTotal)->text().startsWith(amount(36) + " "));
    EXPECT_EQ(panel.task(Panel::QuantityTask)->text(), amount(20));
    EXPECT_EQ(panel.taskCaption(Panel::QuantityTask)->text(), Text(5558));
    EXPECT_EQ(panel.taskCaption(Panel::InternalQuantityTask)->text(), Text(6605));
    EXPECT_EQ(panel.infoCaption(Panel::TimeKindInfo)->text(), Text(8223));
    EXPECT_EQ(panel.info(Panel::TimeKindInfo)->text(), "ACME") << "the row's value of the first key";
    EXPECT_EQ(panel.info(Panel::DescriptionInfo)->text(), "Câble");
    EXPECT_TRUE(panel.owner()->isHidden());

    MoveTo(w, 4, minute::SlotDescription);
    EXPECT_FALSE(carry->enabled()) << "the article's total row";
    EXPECT_TRUE(panel.total(Panel::SuppliesTotal)->text().startsWith(amount(63) + " "));
    EXPECT_EQ(panel.task(Panel::QuantityTask)->text(), amount(35));

    ASSERT_TRUE(Click("ID_Modeligne"));
    QTest::qWait(400);
    MoveTo(w, 2, minute::SlotDescription);
    EXPECT_FALSE(carry->enabled()) << "line mode";

    ASSERT_TRUE(Click("ID_Minutes"));
    EXPECT_EQ(panel.infoCaption(Panel::TimeKindInfo)->text(), Text(6468));
    EXPECT_EQ(panel.taskCaption(Panel::InternalQuantityTask)->text(), Text(9987));
}

// The current line goes along: from a row of view N to that line in its task's minute, and
// from the minute's line back to its row of view N.
TEST_F(NomenclatureView, TheCurrentLineGoesBetweenTheMinuteAndTheNomenclature)
{
    estimatewindow::Poste& w = OpenInN(Make({{TaskOf2, 10, "Câble", "ACME", 2, 10},
                                             {TaskOf2, 1, "Vis", "BOLT", 4, 0},
                                             {TaskOf3, 5, "Gaine", "ACME", 1, 0}}));
    const auto current = [&] {
        const int row = Sheet(w).activeCell().row;
        return std::make_pair(Sheet(w).text(row, 2), int(Sheet(w).number(row, 3)));
    };
    const struct {
        const char* description;
        QString task;
        int line;
    } lines[] = {{"Gaine", TaskOf3, 3}, {"Vis", TaskOf2, 2}};
    for (const auto& line : lines) {
        SCOPED_TRACE(line.description);
        const int row = RowOf(Rows(w), line.description);
        ASSERT_GT(row, 1);
        MoveTo(w, row, minute::SlotDescription);
        ASSERT_TRUE(Click("ID_Minutes"));
        ASSERT_EQ(w.TheWhereAmIString, "M");
        EXPECT_EQ(current(), std::make_pair(line.task, line.line)) << "the same line in its task's minute";
        ASSERT_TRUE(Click("ID_Nomenclatures"));
        EXPECT_EQ(Sheet(w).activeCell().row, row);
    }

    // In the minute of the screws the cable's line is chosen: view N opens on its row.
    ASSERT_TRUE(Click("ID_Minutes"));
    QTest::keyClick(w.F1Book1(2), Qt::Key_Up);
    ASSERT_EQ(current(), std::make_pair(TaskOf2, 1));
    ASSERT_TRUE(Click("ID_Nomenclatures"));
    EXPECT_EQ(Sheet(w).activeCell().row, RowOf(Rows(w), "Câble"));
    EXPECT_EQ(current(), std::make_pair(TaskOf2, 1));
}

} // namespace
} // namespace mainwindowtest

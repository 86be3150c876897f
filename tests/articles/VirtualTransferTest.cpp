// The transfer out of a virtual base: each virtual record priced from the
// article it stands for in another base, brought up to date where the user
// may write, and written to the transfer file with its source's label.
#include "transfer/VirtualTransfer.h"
#include "articles/ListArtMatrix.h"
#include "ArticleTestSupport.h"
#include "database/ArticleDatabase.h"
#include "database/DiscountDatabase.h"
#include "database/FieldFiles.h"
#include "database/RightsFile.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/Globals.h"
#include "transfer/ShowRecord.h"
#include "transfer/TransferFile.h"
#include "transfer/VirtualSource.h"

#include <QComboBox>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using articles::ListArtMatrix;
using namespace articletest;
using startup::Text;

struct VirtualArticle {
    QString description, reference;
    double price = 0;
    QVariant directory = 3;
    QVariant sourceName = QStringLiteral("Source.trb");
};

class VirtualTransfer : public ArticleWindowFixture {
protected:
    void SetUp() override
    {
        ArticleWindowFixture::SetUp();
        transfer::G().MinuteInsertArticles = [this](const transfer::MinuteInsertRequest& request) {
            received = request;
            ++insertions;
            return true;
        };
        source = MakeArticleBase(3, QStringLiteral("Source.trb"),
                                 {{"CABLE 3G2,5", "C25", "ELEC", "", "NEX", 12.5, 10},
                                  {"GAINE 20", "G20", "ELEC", "", "NEX", 3.25, 0},
                                  {"PRISE 16A", "P16", "ELEC", "", "NEX", 7, 5}});
    }
    static QString MakeVirtualBase(const QString& fileName, const std::vector<VirtualArticle>& records)
    {
        database::ArticleDatabaseSwitches switches;
        switches.virtualBase = true;
        EXPECT_FALSE(database::CreateArticleDatabase(DirectoryPath(3), fileName, switches));
        const QString path = DirectoryPath(3) + fileName;
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        for (const VirtualArticle& r : records)
            base.Execute(QStringLiteral("INSERT INTO Articles (Description, Reference, Familly, UserDefinedField, "
                                        "Supplier, Unit, HardPrice, PriceOff, DatabaseSourcePath, DatabaseSourceName) "
                                        "VALUES (?, ?, 'ELEC', '', 'NEX', 'U', ?, 0, ?, ?)"),
                         {r.description, r.reference, r.price, r.directory, r.sourceName});
        base.Close();
        return path;
    }
    // The virtual base's records by reference: description, price, source name.
    static std::map<QString, QStringList> Stored(const QString& path)
    {
        std::map<QString, QStringList> rows;
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        dao::Recordset r = base.OpenRecordset(
            QStringLiteral("SELECT Reference, Description, HardPrice, DatabaseSourceName FROM Articles"));
        for (; !r.EOF_(); r.MoveNext())
            rows[r.Fields(0).Value().toString()] = {r.Fields(1).Value().toString(), r.Fields(2).Value().toString(),
                                                    r.Fields(3).Value().toString()};
        r.Close();
        base.Close();
        return rows;
    }
    static void SelectRows(ListArtMatrix& w, std::initializer_list<int> rows)
    {
        for (int row : rows) {
            w.F1BookART->setRow(row);
            QTest::keyClick(w.F1BookART, Qt::Key_Space);
        }
    }
    static std::vector<transfer::TransferArticle> FileRecords()
    {
        return transfer::ReadTransferFile(transfer::TransferFilePath())
            .value_or(std::vector<transfer::TransferArticle>());
    }

    QString source;
    transfer::MinuteInsertRequest received;
    int insertions = 0;
};

// Rows are in description order: CABLE, GAINE, PRISE.
TEST_F(VirtualTransfer, TheSourcesPricesReachTheMinuteAndTheVirtualRecordsFollowTheirSource)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    const QString path =
        MakeVirtualBase(QStringLiteral("Virtuel.vdb"),
                        {{"CABLE 3G2,5", "C25", 9.99}, {"GAINE 20", "G20", 3.25}, {"PRISE 16A", "P16", 1}});
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->Combo2->setCurrentIndex(3); // keeps kinds, time and forced price; takes the description
    SelectRows(*w, {1, 3});
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertSelection")));

    EXPECT_EQ(insertions, 1);
    EXPECT_TRUE(received.fromVirtualBase);
    EXPECT_TRUE(received.baseLabel.isEmpty());
    EXPECT_FALSE(received.replaceCurrent);
    const auto sent = FileRecords();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].reference, "C25");
    EXPECT_DOUBLE_EQ(sent[0].unitPrice, 12.5);
    EXPECT_DOUBLE_EQ(sent[0].discount, 10);
    EXPECT_EQ(sent[0].sourceLabel, "03 - Source.trb");
    EXPECT_EQ(sent[1].reference, "P16");
    EXPECT_DOUBLE_EQ(sent[1].unitPrice, 7);
    EXPECT_TRUE(sent[1].documentFile.isEmpty());
    // The refreshed records hold their source's prices; the one not sent is untouched.
    const auto stored = Stored(path);
    EXPECT_EQ(stored.at("C25").at(1), "12.5");
    EXPECT_EQ(stored.at("P16").at(1), "7");
    EXPECT_EQ(stored.at("G20").at(1), "3.25");
    EXPECT_EQ(w->Selection().count(), 0);
}

// A record without a usable source is named and left out; the others go, and
// the file counts only them. Cancel leaves no file and inserts nothing, but
// the records refreshed before it keep their new values.
TEST_F(VirtualTransfer, SkippedArticlesAreLeftOutAndCancelTransfersNothing)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    const QString path =
        MakeVirtualBase(QStringLiteral("Mixte.vdb"), {{"CABLE 3G2,5", "C25", 1},
                                                      {"GAINE 20", "G20", 1, 3, QStringLiteral("Absente.trb")},
                                                      {"PRISE 16A", "P16", 1, 3, QVariant()}});
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->Combo2->setCurrentIndex(3);
    SelectRows(*w, {1, 2, 3});
    testsupport::Ui()
        .expectBox(Text(4121) + QLatin1Char(' ') + DirectoryPath(3) + QStringLiteral("Absente.trb"), ui::vbNo)
        .expectBox(Text(4838));
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertSelection")));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    auto sent = FileRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].reference, "C25");
    // A record without a source name gets the placeholder, only where the user may write.
    EXPECT_EQ(Stored(path).at("P16").at(2), transfer::UnknownSourceName);
    const QString readOnlyPath =
        MakeVirtualBase(QStringLiteral("Lecture.vdb"), {{"PRISE 16A", "P16", 1, 3, QVariant()}});
    ASSERT_TRUE(database::WriteRightsFile(DirectoryPath(3) + database::RightsFileName,
                                          {{QStringLiteral("BOB"), {"RW", "RW", "RW", "RW", "RW"}}}));
    ListArtMatrix* readOnly = Open(readOnlyPath);
    ASSERT_TRUE(readOnly);
    readOnly->F1BookART->setRow(1);
    testsupport::Ui().expectBox(Text(4838));
    readOnly->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertSelection"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(Stored(readOnlyPath).at("P16").at(2), QString());
    EXPECT_EQ(insertions, 2); // the record skipped, the empty file still handed over
    QFile::remove(DirectoryPath(3) + database::RightsFileName);

    // Yes sends the record as it stands, with its own label; Cancel ends the run.
    insertions = 0;
    SelectRows(*w, {2, 1});
    testsupport::Ui().expectBox(Text(4121), ui::vbYes);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertSelection")));
    sent = FileRecords();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].reference, "G20");
    EXPECT_DOUBLE_EQ(sent[0].unitPrice, 1);
    EXPECT_EQ(sent[0].sourceLabel, "03 - Absente.trb");

    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    base.Execute(QStringLiteral("UPDATE Articles SET HardPrice = 2 WHERE Reference = 'C25'"));
    base.Close();
    w->RefreshTheScreen(true);
    insertions = 0;
    SelectRows(*w, {1, 2});
    testsupport::Ui().expectBox(Text(4121), ui::vbCancel);
    w->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertSelection"));
    EXPECT_EQ(insertions, 0);
    EXPECT_FALSE(QFile::exists(transfer::TransferFilePath()));
    EXPECT_EQ(Stored(path).at("C25").at(1), "12.5");
}

// A source article whose workbook file cannot be read: the warning, then the
// source question on the same text. Yes sends the virtual record as it
// stands, No leaves it out, Cancel sends nothing. Values that cannot be read
// after the recalculation ask the question without the warning.
TEST_F(VirtualTransfer, AnUnreadableSourceWorkbookWarnsThenAsksWhatBecomesOfTheArticle)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    const QString file = testsupport::Home() + QStringLiteral("garbage.bin");
    QFile garbage(file);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray("no workbook here\0\1\2", 19));
    garbage.close();
    articletest::EditArticle(source, QStringLiteral("C25"), [&](dao::Recordset& record) {
        EXPECT_EQ(database::StoreFileInField(record(QStringLiteral("SpreadSheet")), file), "");
    });
    const QString path = MakeVirtualBase(QStringLiteral("Calcul.vdb"), {{"CABLE 3G2,5", "C25", 9.99}});
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    const QString question = Text(2480) + QStringLiteral("\r\n\r\n") + Text(2112);
    for (const auto& [answer, records, inserted] :
         {std::tuple{ui::vbYes, 1u, 1}, std::tuple{ui::vbNo, 0u, 1}, std::tuple{ui::vbCancel, 0u, 0}}) {
        insertions = 0;
        QFile::remove(transfer::TransferFilePath());
        testsupport::Ui().expectBox(Text(2480)).expectBox(question, answer);
        SelectRows(*w, {1});
        w->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertSelection"));
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << answer;
        const QList<ui::MessageBoxRequest>& boxes = testsupport::Ui().shownBoxes();
        ASSERT_GE(boxes.size(), 2);
        EXPECT_EQ(boxes.at(boxes.size() - 2).prompt, Text(2480)) << answer;
        EXPECT_EQ(boxes.at(boxes.size() - 2).title, Text(2440)) << answer;
        EXPECT_EQ(boxes.last().prompt, question) << answer;
        EXPECT_EQ(boxes.last().title, Text(2440)) << answer;
        EXPECT_EQ(insertions, inserted) << answer;
        const auto sent = FileRecords();
        ASSERT_EQ(sent.size(), std::size_t(records)) << answer;
        if (records) {
            EXPECT_DOUBLE_EQ(sent[0].unitPrice, 9.99); // the virtual record's own price
        }
        w->DeselectAllBmks();
    }
    EXPECT_EQ(Stored(path).at("C25").at(1), "9.99");

    // A price workbook whose values cannot be read after the recalculation: the question alone.
    sheet::Workbook book;
    sheet::Sheet& first = book.sheet(1);
    first.setText(1, 1, Text(3512));
    first.setText(1, 2, Text(5756));
    first.setText(1, 3, Text(6277));
    first.setText(2, 1, QStringLiteral("abc"));
    const QString workbook = testsupport::Home() + QStringLiteral("prix.VTS");
    sheet::WriteVts(book, workbook);
    articletest::EditArticle(source, QStringLiteral("C25"), [&](dao::Recordset& record) {
        EXPECT_EQ(database::StoreFileInField(record(QStringLiteral("SpreadSheet")), workbook), "");
    });
    const qsizetype shown = testsupport::Ui().shownBoxes().size();
    testsupport::Ui().expectBox(question, ui::vbNo);
    SelectRows(*w, {1});
    w->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertSelection"));
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    EXPECT_EQ(testsupport::Ui().shownBoxes().size(), shown + 1);
    EXPECT_TRUE(FileRecords().empty());
}

// When the source changed a value that the keep mode takes from it (here the
// labour time in mode 0), the user chooses a full or a partial refresh; a
// user without the right to write is not asked and the base stays as it was.
TEST_F(VirtualTransfer, AChangedTakenValueAsksForAFullRefreshOnlyWhereTheUserMayWrite)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    dao::Database sourceBase = dao::DBEngine::DefaultWorkspace().OpenDatabase(source);
    sourceBase.Execute(QStringLiteral("UPDATE Articles SET WorkTime = 0.123456 WHERE Reference = 'C25'"));
    sourceBase.Close();
    struct Case {
        const char* file;
        bool readOnly;
        int answer; // to the refresh question, 0 when none is expected
        const char* storedTime;
        const char* storedPrice;
    };
    for (const Case& c : {Case{"Oui.vdb", false, ui::vbYes, "0.1235", "12.5"},
                          Case{"Non.vdb", false, ui::vbNo, "", "12.5"}, Case{"Lecture.vdb", true, 0, "", "9"}}) {
        const QString rights = DirectoryPath(3) + database::RightsFileName;
        QFile::remove(rights);
        if (c.readOnly) {
            ASSERT_TRUE(database::WriteRightsFile(rights, {{QStringLiteral("BOB"), {"RW", "RW", "RW", "RW", "RW"}}}));
        }
        const QString path = MakeVirtualBase(QLatin1String(c.file), {{"CABLE 3G2,5", "C25", 9}});
        ListArtMatrix* w = Open(path);
        ASSERT_TRUE(w) << c.file;
        w->Combo2->setCurrentIndex(0);
        w->F1BookART->setRow(1);
        if (c.answer)
            testsupport::Ui().expectBox(Text(6077), c.answer);
        ASSERT_TRUE(w->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertOneOnly"))) << c.file;
        EXPECT_TRUE(testsupport::Ui().pending().isEmpty()) << c.file;
        EXPECT_TRUE(received.replaceCurrent);
        const auto sent = FileRecords();
        ASSERT_EQ(sent.size(), 1u) << c.file;
        // The minute always gets the source's values, the time rounded to 4 decimals.
        EXPECT_DOUBLE_EQ(sent[0].workTime, 0.1235) << c.file;
        EXPECT_DOUBLE_EQ(sent[0].unitPrice, 12.5) << c.file;
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        dao::Recordset r = base.OpenRecordset(QStringLiteral("SELECT WorkTime, HardPrice FROM Articles"));
        EXPECT_EQ(r.Fields(0).Value().toString(), QLatin1String(c.storedTime)) << c.file;
        EXPECT_EQ(r.Fields(1).Value().toString(), QLatin1String(c.storedPrice)) << c.file;
        r.Close();
        base.Close();
        w->close();
    }
    QFile::remove(DirectoryPath(3) + database::RightsFileName);
}

// A dated supplier base is priced from its newest issue (stamps MMYY; years
// up to 89 are 20YY); a stamp that does not read as numbers dates nothing.
TEST_F(VirtualTransfer, ADatedSourceIsPricedFromItsNewestIssue)
{
    EXPECT_EQ(transfer::DatedIssueKey(QStringLiteral("Cables [0305].TRB")), 20050003);
    EXPECT_EQ(transfer::DatedIssueKey(QStringLiteral("Cables [1198].TRB")), 19980011);
    EXPECT_EQ(transfer::DatedIssueKey(QStringLiteral("Cables [13AB].TRB")), 0);
    EXPECT_EQ(transfer::DatedIssueKey(QStringLiteral("Cables [0230].TRB")), 20300002);

    EstimateStandIn estimate(QStringLiteral("M"));
    const std::pair<const char*, double> issues[] = {
        {"Cables [1104].TRB", 8}, {"Cables [0305].TRB", 11}, {"Cables [0198].TRB", 5}};
    for (const auto& [file, price] : issues)
        MakeArticleBase(10, QLatin1String(file), {{"CABLE 3G2,5", "C25", "ELEC", "", "NEX", price, 0}});
    const QString path = MakeVirtualBase(QStringLiteral("Dates.vdb"),
                                         {{"Câble (texte propre)", "C25", 8, 10, QStringLiteral("Cables [1104].trb")}});
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->Combo2->setCurrentIndex(7); // keeps everything it can: no question
    w->F1BookART->setRow(1);
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertSelection")));
    const auto sent = FileRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_DOUBLE_EQ(sent[0].unitPrice, 11);
    EXPECT_TRUE(sent[0].sourceLabel.startsWith(QLatin1String("10 - Cables [0305]")))
        << sent[0].sourceLabel.toStdString();
    const QStringList stored = Stored(path).at("C25");
    EXPECT_EQ(stored.at(0), QStringLiteral("Câble (texte propre)"));
    EXPECT_TRUE(stored.at(2).startsWith(QLatin1String("Cables [0305]"))) << stored.at(2).toStdString();
}

// A discount-coded supplier source of directory 9 takes its discount from the
// discount base by maker and family, its price rounded to 3 decimals; a family
// the discount base does not know gives 0.
TEST_F(VirtualTransfer, ADiscountCodedSourceTakesTheRateOfItsFamily)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    database::CreateDiscountDatabase(DirectoryPath(9) + QStringLiteral("remises.rem"));
    dao::Database discounts =
        dao::DBEngine::DefaultWorkspace().OpenDatabase(DirectoryPath(9) + QStringLiteral("remises.rem"));
    discounts.Execute("INSERT INTO Header (code_fab, DatabaseName) VALUES ('ABC', 'TARIF [0105]')");
    discounts.Execute("INSERT INTO remises (code_fab, fampr, CurrentMonth) VALUES ('ABC', 'A1', 32.5)");
    discounts.Close();
    ASSERT_FALSE(database::CreateArticleDatabase(DirectoryPath(9), QStringLiteral("Tarif [0105].trb"),
                                                 {.discountHeader = true}));
    dao::Database supplier =
        dao::DBEngine::DefaultWorkspace().OpenDatabase(DirectoryPath(9) + QStringLiteral("Tarif [0105].trb"));
    supplier.Execute("UPDATE Header SET DatabaseType = 'CODE REMISE', DatabaseName = 'TARIF [0105]', "
                     "SupplierCode = 'abc'");
    supplier.Execute("INSERT INTO Articles (Description, Reference, Familly, HardPrice, PriceOff) VALUES "
                     "('Prise', 'P1', 'A1', 12.34567, 5), ('Fiche', 'F1', 'B7', 4, 5)");
    supplier.Close();
    const QString path =
        MakeVirtualBase(QStringLiteral("Remises.vdb"), {{"Fiche", "F1", 4, 9, QStringLiteral("Tarif [0105].trb")},
                                                        {"Prise", "P1", 12, 9, QStringLiteral("Tarif [0105].trb")}});
    // The virtual records name no family or supplier: found by reference in a dated base.
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->Combo2->setCurrentIndex(7);
    SelectRows(*w, {1, 2});
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertSelection")));
    const auto sent = FileRecords();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].reference, "F1");
    EXPECT_DOUBLE_EQ(sent[0].discount, 0);
    EXPECT_EQ(sent[1].reference, "P1");
    EXPECT_DOUBLE_EQ(sent[1].unitPrice, 12.346);
    EXPECT_DOUBLE_EQ(sent[1].discount, 32.5);
    EXPECT_EQ(sent[1].family, "A1");
}

// The progress panel stays open when the user closes it; its owner closes it.
TEST_F(VirtualTransfer, TheProgressPanelClosesOnlyByCode)
{
    transfer::ShowRecord panel(nullptr);
    panel.show();
    panel.close();
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_TRUE(panel.isVisible());
    panel.CloseByCode();
    EXPECT_FALSE(panel.isVisible());
}

// An extended source gives its comment and named extended values, and the
// description in the estimate's language when it has one (never stored back).
TEST_F(VirtualTransfer, AnExtendedSourceGivesItsTextInTheEstimatesLanguage)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    ASSERT_FALSE(database::CreateArticleDatabase(DirectoryPath(3), QStringLiteral("Etendue.trb"), {.extended = true}));
    const QString extended = DirectoryPath(3) + QStringLiteral("Etendue.trb");
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(extended);
    base.Execute("UPDATE XtendedFields SET FieldName = 'English' WHERE FieldPosition = 89");
    base.Execute("UPDATE XtendedFields SET FieldName = 'Poids' WHERE FieldPosition = 28");
    base.Execute("INSERT INTO Articles (Description, Reference, Familly, Supplier, HardPrice, Comment, Extended01, "
                 "Extend255Text02) VALUES ('CABLE', 'C1', 'ELEC', 'NEX', 3, 'Gaine \"souple\"', 1.5, 'Cable')");
    base.Close();
    const QString path = MakeVirtualBase(QStringLiteral("Langue.vdb"), {{"CABLE", "C1", 3, 3, "Etendue.trb"}});
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    w->Combo2->setCurrentIndex(3);
    for (const QString& language : {QString(), QStringLiteral("English")}) {
        estimate.databaseLanguage = language;
        w->F1BookART->setRow(1);
        ASSERT_TRUE(w->SSActiveToolBars1->clickTool(QStringLiteral("ID_InsertSelection")));
        const auto sent = FileRecords();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].description, language.isEmpty() ? "CABLE" : "Cable");
        EXPECT_EQ(sent[0].comment, "Gaine 'souple'");
        EXPECT_EQ(sent[0].extras, "Poids:1.500000");
        EXPECT_EQ(Stored(path).at("C1").at(0), "CABLE");
    }
}

} // namespace

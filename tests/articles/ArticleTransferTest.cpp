// The article window's transfer to the estimate as the estimate asks for it,
// the calculation workbooks evaluated at transfer, the families tree and the
// marker tables read when a base opens.
#include "transfer/ArticleTransfer.h"
#include "articles/ListArtMatrix.h"
#include "ArticleTestSupport.h"
#include "database/ArticleDatabase.h"
#include "database/DatabaseCreation.h"
#include "database/DiscountDatabase.h"
#include "database/FieldFiles.h"
#include "database/RightsFile.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/sheet/Workbook.h"
#include "platform/toolbar/ToolBarModel.h"
#include "platform/zip/Zip.h"
#include "startup/Globals.h"
#include "TestSupport.h"
#include "transfer/ArticleWorkbook.h"
#include "transfer/Globals.h"
#include "transfer/TransferFile.h"

#include <QCheckBox>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using articles::ListArtMatrix;
using namespace articletest;
using startup::Text;

// The stub set here stands for the minute's insertion. Because it returns true, the window treats
// an insertion as accepted and goes on to empty its selection and give the focus back, so the
// tests can check both the request and what the window does next.
class ArticleTransfer : public ArticleWindowFixture {
protected:
    void SetUp() override
    {
        ArticleWindowFixture::SetUp();
        // The global keeps a lambda that uses this fixture's members, so it must not be called
        // once the test object is gone.
        transfer::G().MinuteInsertArticles = [this](const transfer::MinuteInsertRequest& request) {
            received = request;
            return true;
        };
    }
    // The transfer file's records after a click on `tool` with row `row` current.
    std::vector<transfer::TransferArticle> Send(ListArtMatrix& w, int row, const char* tool = "ID_InsertSelection")
    {
        // With an empty selection the insert tool sends the current row, so the row has to be set
        // before the click. With a selection, the selected articles go and the row counts for
        // nothing.
        w.F1BookART->setRow(row);
        EXPECT_TRUE(w.SSActiveToolBars1->clickTool(tool));
        // A transfer file that cannot be read gives an empty list instead of an exception, so a
        // caller checks the size before it takes the first record.
        return transfer::ReadTransferFile(transfer::TransferFilePath())
            .value_or(std::vector<transfer::TransferArticle>());
    }

    // Holds the latest request and is not cleared between two sends, so a check on it belongs
    // right after the click it is about.
    transfer::MinuteInsertRequest received;
};

// One window goes through the estimate's settings one after the other. The closing option has to
// come last, because the window no longer exists after it.
TEST_F(ArticleTransfer, AfterAnInsertionTheWindowClosesOrKeepsItsKeyColumnAsTheEstimateAsks)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    const QString path = MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(20));
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);

    // A task of the bill of quantities is never replaced: the articles go after its lines.
    estimate.insertingFromBOQ = true;
    Send(*w, 2, "ID_InsertOneOnly");
    EXPECT_FALSE(received.replaceCurrent);
    estimate.insertingFromBOQ = false;
    // The same click on the same row with the flag cleared now asks for a replacement, so the flag
    // alone makes the difference.
    Send(*w, 2, "ID_InsertOneOnly");
    EXPECT_TRUE(received.replaceCurrent);

    // Kept open: the selection emptied, the current column back on the sort key, the focus to the estimate.
    w->F1BookART->setCol(6);
    // Space selects the current row. Column 6 was chosen because it is not the key's column, so
    // that the return to the key column after the transfer can be seen.
    QTest::keyClick(w->F1BookART, Qt::Key_Space);
    ASSERT_EQ(w->Selection().count(), 1);
    // The two sends above may already have given the focus back, so the returns are counted from
    // here.
    const int focusBefore = estimate.focusReturns;
    Send(*w, 3);
    EXPECT_EQ(w->Selection().count(), 0);
    // Column 1 holds the quantities and the sort keys begin at 0 in column 2, hence the + 2: key 0
    // is the description in column 2, key 1 the reference in column 3.
    EXPECT_EQ(w->F1BookART->Col(), w->ActiveIndexArticles + 2);
    EXPECT_EQ(estimate.focusReturns, focusBefore + 1);

    // The option that closes the article window after an insertion.
    estimate.closeAfterInsert = true;
    // The QPointer turns null when the window is destroyed. The plain pointer w is left dangling
    // by the same event and must not be used after this send.
    QPointer<ListArtMatrix> window = w;
    Send(*w, 4);
    // Lets a close or deletion that was put off to the event loop take place before the pointer is
    // looked at.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(estimate.focusReturns, focusBefore + 2);
    EXPECT_FALSE(startup::G().ArticleWindowInUse[0]);
}

// A task of the estimate sheet that asked for articles reads the first one's
// description and reference; other views receive nothing.
TEST_F(ArticleTransfer, TheEstimateSheetReceivesTheFirstArticlesDescriptionAndReference)
{
    EstimateStandIn estimate(QStringLiteral("A"));
    ListArtMatrix* w = Open(MakeArticleBase(3, QStringLiteral("Catalogue.trb"), NumberedArticles(5)));
    ASSERT_TRUE(w);
    startup::Globals& g = startup::G();
    // A and B are views of the estimate sheet. T is the contrast, for which both parameters must
    // come out empty.
    for (const char* view : {"A", "B", "T"}) {
        estimate.TheWhereAmIString = QLatin1String(view);
        // Both parameters start from a known text in each pass. In view T the expected result is
        // an empty string and not "old", which shows that the transfer clears them and does not
        // merely leave them alone.
        g.DialogParam9 = g.DialogParam10 = QStringLiteral("old");
        w->F1BookART->setRow(2);
        // The transfer is called directly because the insert tool is disabled while the estimate
        // is in view A, so a click would not get this far.
        ASSERT_TRUE(transfer::TransferSelectedArticles(*w, transfer::InsertAfterLine, false, false));
        const bool sheetView = QLatin1String(view) != QLatin1String("T");
        // The order is crossed: DialogParam10 takes the description of column 2 and DialogParam9
        // the reference of column 3.
        EXPECT_EQ(g.DialogParam10, sheetView ? w->F1BookART->sheet().text(2, 2) : QString()) << view;
        EXPECT_EQ(g.DialogParam9, sheetView ? w->F1BookART->sheet().text(2, 3) : QString()) << view;
    }
}

// A description holding double quotes reaches the minute with apostrophes and
// is stored that way, but only where the user may write.
TEST_F(ArticleTransfer, AQuotedDescriptionIsStoredBackOnlyWhereTheUserMayWrite)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    const std::vector<Article> list{{"Câble \"rigide\" 3G2,5", "C1", "F1", "", "SUP", 10, 0}};
    // The same article goes through both passes, each in a base file of its own, so what the first
    // pass stored cannot be mistaken for the result of the second.
    for (const bool readOnly : {true, false}) {
        const QString path =
            MakeArticleBase(3, readOnly ? QStringLiteral("Lu.trb") : QStringLiteral("Ecrit.trb"), list);
        const QString rights = DirectoryPath(3) + database::RightsFileName;
        // A rights file left by the read-only pass would make the second base read-only too.
        QFile::remove(rights);
        if (readOnly) {
            // The file gives rights to one other user. The test's own user is not listed in it,
            // and that is what makes the base read-only here.
            ASSERT_TRUE(database::WriteRightsFile(rights, {{QStringLiteral("BOB"), {"RW", "RW", "RW", "RW", "RW"}}}));
        }
        ListArtMatrix* w = Open(path);
        ASSERT_TRUE(w);
        const auto sent = Send(*w, 1);
        ASSERT_EQ(sent.size(), 1u);
        // Checked in both passes: the quotes are replaced in what is sent whatever the rights are.
        // The rights decide just what happens to the stored text, read further down.
        EXPECT_EQ(sent[0].description, "Câble 'rigide' 3G2,5");
        // The window lets go of the base before the stored value is read through a second
        // connection.
        w->close();
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        dao::Recordset stored = base.OpenRecordset(QStringLiteral("SELECT Description FROM Articles"));
        EXPECT_EQ(stored.Fields(0).Value().toString(),
                  readOnly ? QStringLiteral("Câble \"rigide\" 3G2,5") : QStringLiteral("Câble 'rigide' 3G2,5"));
        stored.Close();
        base.Close();
    }
}

// The price workbook of an article gives its price, discount and time (and,
// with the workbooks box ticked, its quantity) from the article's own values.
TEST_F(ArticleTransfer, APriceWorkbookGivesTheTransferredValues)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    const std::vector<Article> list{{"Coffret", "K1", "F1", "", "SUP", 40, 5},
                                    {"Coffret bis", "K2", "F1", "", "SUP", 60, 6},
                                    {"Coffret ter", "K3", "F1", "", "SUP", 80, 7}};
    const QString path = MakeArticleBase(3, QStringLiteral("Calcul.trb"), list);
    const QString home = testsupport::Home();
    // Builds a workbook with labels in row 1 and values in row 2, zips it and stores the archive
    // in the article's SpreadSheet field. The first label decides whether it counts as a price
    // workbook, and realDotHeight whether it is evaluated. An ASSERT in here leaves the lambda,
    // not the test.
    const auto storeWorkbook = [&](const QString& reference, const QString& firstLabel, int realDotHeight) {
        sheet::Workbook book;
        sheet::Sheet& s = book.sheet(1);
        // The name must exist for the formula below to refer to it. Its 0 is a placeholder: the
        // transfer puts the article's price there, so for K1 the formula gives 40 * 2 = 80, where
        // a name left alone would give 0.
        book.defineName(Text(1038), QStringLiteral("0"));
        s.setText(1, 1, firstLabel);
        s.setText(1, 2, Text(5756));
        s.setText(1, 3, Text(6277));
        s.setText(1, 4, Text(5558));
        s.setFormula(2, 1, Text(1038) + QStringLiteral("*2"));
        s.setNumber(2, 2, 1.5);
        // The time is stored as text with a decimal comma and must still be read as the number
        // 0.5.
        s.setText(2, 3, QStringLiteral("0,5"));
        s.setNumber(2, 4, 7);
        const QString file = home + reference + QStringLiteral(".VTS");
        sheet::WriteVts(book, file);
        const QString archive = home + reference + QStringLiteral(".zip");
        ASSERT_EQ(zip::AddFile(archive, file), zip::ZipOk);
        EditArticle(path, reference, [&](dao::Recordset& record) {
            EXPECT_EQ(database::StoreFileInField(record(QStringLiteral("SpreadSheet")), archive), "");
            record(QStringLiteral("RealDotHeight")).setValue(realDotHeight);
        });
    };
    // Of the three workbooks this one meets both conditions, the expected first label and a
    // RealDotHeight of 0, so its cells replace the stored values.
    storeWorkbook(QStringLiteral("K1"), Text(3512), 0);
    storeWorkbook(QStringLiteral("K2"), Text(3512), -1);             // carried along only
    storeWorkbook(QStringLiteral("K3"), QStringLiteral("Autre"), 0); // no price workbook
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    // The view is sorted by its key and not by order of insertion, so the row is looked up by the
    // reference in column 3. The result is 0 when no row holds it.
    const auto rowOf = [&](const QString& reference) {
        for (int row = 1; row <= 3; ++row)
            if (w->F1BookART->sheet().text(row, 3) == reference)
                return row;
        return 0;
    };

    auto sent = Send(*w, rowOf(QStringLiteral("K1")));
    ASSERT_EQ(sent.size(), 1u);
    // The workbook's price, twice the stored 40. The discount cell's 1.5 arrives as 99.99, neither
    // as 1.5 nor as the stored 5.
    EXPECT_DOUBLE_EQ(sent[0].unitPrice, 80);
    EXPECT_DOUBLE_EQ(sent[0].discount, 99.99);
    EXPECT_DOUBLE_EQ(sent[0].workTime, 0.5);
    EXPECT_DOUBLE_EQ(sent[0].quantity, 1); // the box unticked: no quantity read
    w->SSCheck1->setChecked(true);
    sent = Send(*w, rowOf(QStringLiteral("K1")));
    EXPECT_DOUBLE_EQ(sent[0].quantity, 7);
    // With the box ticked the workbook itself goes along too. Its name has no "{NOCALC}" mark
    // because a RealDotHeight of 0 lets it be recalculated.
    EXPECT_EQ(sent[0].workbookFile, QStringLiteral("TRDumpBlobSheet0001.VTS"));

    // The box is still ticked, and yet both articles keep their stored price and discount and a
    // quantity of 1, although their workbooks hold the same figures as K1's, 7 for the quantity.
    // K2 fails on its RealDotHeight of -1, K3 on its first label.
    for (const auto& [reference, price, discount] : {std::tuple{"K2", 60.0, 6.0}, std::tuple{"K3", 80.0, 7.0}}) {
        sent = Send(*w, rowOf(QLatin1String(reference)));
        ASSERT_EQ(sent.size(), 1u) << reference;
        EXPECT_DOUBLE_EQ(sent[0].unitPrice, price) << reference;
        EXPECT_DOUBLE_EQ(sent[0].discount, discount) << reference;
        EXPECT_DOUBLE_EQ(sent[0].quantity, 1) << reference;
    }
}

// A workbook file that cannot be read is warned of once, and the article
// goes with its stored values.
TEST_F(ArticleTransfer, AnUnreadableWorkbookIsWarnedOfAndTheStoredValuesGo)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    const QString path =
        MakeArticleBase(3, QStringLiteral("Illisible.trb"), {{"Coffret", "K1", "F1", "", "SUP", 40, 5}});
    const QString file = testsupport::Home() + QStringLiteral("garbage.bin");
    QFile garbage(file);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 16 characters and 3 control bytes make 19.
    garbage.write(QByteArray("no workbook here\0\1\2", 19));
    garbage.close();
    // The bytes go into the field as they are, without the zip archive that a readable workbook is
    // stored in.
    EditArticle(path, QStringLiteral("K1"), [&](dao::Recordset& record) {
        EXPECT_EQ(database::StoreFileInField(record(QStringLiteral("SpreadSheet")), file), "");
    });
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    // The answer has to be prepared before the click, since the box comes up in the middle of the
    // transfer. The empty pending list afterwards proves that it was shown.
    testsupport::Ui().expectBox(Text(2480));
    const auto sent = Send(*w, 1);
    EXPECT_TRUE(testsupport::Ui().pending().isEmpty());
    ASSERT_EQ(sent.size(), 1u);
    // The stored price and discount, so a workbook that fails does not hold up the insertion.
    EXPECT_DOUBLE_EQ(sent[0].unitPrice, 40);
    EXPECT_DOUBLE_EQ(sent[0].discount, 5);
    const ui::MessageBoxRequest& warning = testsupport::Ui().shownBoxes().last();
    EXPECT_EQ(warning.title, Text(2440));
    EXPECT_EQ(warning.icon(), ui::vbExclamation);
}

// The names of a price workbook: the reserved ones reset, the print names of
// those prefixes removed, the estimate's variables with a point, the
// article's fields; other names keep their own definitions.
TEST_F(ArticleTransfer, AWorkbooksNamesTakeTheArticlesAndTheEstimatesValues)
{
    EstimateStandIn estimate(QStringLiteral("M"));
    startup::Globals& g = startup::G();
    // The full path goes in and the bare file name comes out: the name Text(2427) is expected to
    // be "Maison.DVZ", without its folder.
    g.Estimates.EstimateFileNames[0] = testsupport::Home() + QStringLiteral("Devis/Maison.DVZ");
    // Name and value of a variable belong together by their index, here 3 in estimate 0. The value
    // is typed with a comma and has to reach the workbook as 1.5, since a definition is read as a
    // formula.
    g.Estimates.EstimateVariableNames[0][3] = QStringLiteral("Taux");
    g.Estimates.EstimateVariableValues[0][3] = QStringLiteral("1,5");
    const QString path =
        MakeArticleBase(3, QStringLiteral("Noms.trb"), {{"Coffret \"étanche\"", "K1", "F1", "", "SUP", 40, 5}});
    EditArticle(path, QStringLiteral("K1"), [](dao::Recordset& r) { r(QStringLiteral("WorkTime")).setValue(1.5); });
    dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
    dao::Recordset article = base.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
    // The names are filled from the record the recordset stands on, so it is placed on the one
    // article first.
    article.MoveFirst();

    sheet::Workbook book;
    // Four names to start from: one with a reserved prefix that matches no value and becomes
    // "N/A", a print name that is removed, a foreign name that keeps its 7, and one that the
    // estimate's variable overwrites, from 2 to 1.5.
    book.defineName(Text(1032) + QStringLiteral("Inconnu"), QStringLiteral("5"));
    book.defineName(Text(2425) + QStringLiteral("PrintArea"), QStringLiteral("Sheet1!$A$1:$B$2"));
    book.defineName(QStringLiteral("Autre"), QStringLiteral("7"));
    book.defineName(QStringLiteral("Taux"), QStringLiteral("2"));
    transfer::FillBufferNamesFromArticle(book, article);
    // Texts become quoted strings with their inner quotes doubled, as a formula needs them, and
    // the article's numbers are written with a point and four decimals: 40 gives 40.0000. A
    // removed name reads back as an empty definition.
    for (const auto& [name, definition] :
         {std::pair{Text(1032) + QStringLiteral("Inconnu"), QStringLiteral("\"N/A\"")},
          std::pair{Text(2425) + QStringLiteral("PrintArea"), QString()},
          std::pair{QStringLiteral("Autre"), QStringLiteral("7")},
          std::pair{QStringLiteral("Taux"), QStringLiteral("1.5")},
          std::pair{Text(1034), QStringLiteral("\"Coffret \"\"étanche\"\"\"")},
          std::pair{Text(1039), QStringLiteral("\"K1\"")}, std::pair{Text(1041), QStringLiteral("1.5000")},
          std::pair{Text(1038), QStringLiteral("40.0000")}, std::pair{Text(2427), QStringLiteral("\"Maison.DVZ\"")}})
        EXPECT_EQ(book.nameDefinition(name), definition) << name.toStdString();
    article.Close();
    base.Close();
}

// The codes of TreeTable under the nearest code that begins them, the tool
// that shows the tree, and a click that filters (right) or moves (left).
TEST_F(ArticleTransfer, TheFamiliesTreeOfABaseShowsItsCodesAndFiltersOrMovesOnAClick)
{
    std::vector<Article> list = NumberedArticles(30);
    // The six codes take turns over the 30 articles, so each of them has five. The filter and the
    // move below therefore have rows to find.
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].family = QStringList{"01", "0101", "010101", "0102", "02", "0201"}[qsizetype(i % 6)];
    const QString path = MakeArticleBase(3, QStringLiteral("Familles.trb"), list);
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        database::AppendTable(base, {QStringLiteral("TreeTable"),
                                     {{"FamilyValue", dao::dbText, 20},
                                      {"FamilyText", dao::dbText, 250},
                                      {"MarkerField", dao::dbInteger, 0, 0}},
                                     {{"TreeIndex", {"FamilyValue"}, true, true}}});
        // The rows go in out of order to show that the tree sorts its codes. ADDEDFORHANDLING has
        // no label and must not appear, which is why three top-level items are expected: 01, 02
        // and 0301.
        for (const auto& [code, label, marker] :
             {std::tuple{"0201", "tubes rigides", 1}, std::tuple{"01", "CÂBLES", 1}, std::tuple{"010101", "cuivre", 1},
              std::tuple{"0102", "souples", 1}, std::tuple{"02", "conduits", 1}, std::tuple{"0101", "rigides", 1},
              std::tuple{"0301", "orphelin", 1}, std::tuple{"ADDEDFORHANDLING", "", 1}})
            base.Execute("INSERT INTO TreeTable (FamilyValue, FamilyText, MarkerField) VALUES (?, ?, ?)",
                         {QString::fromUtf8(code), QString::fromUtf8(label), marker});
        base.Close();
    }
    ListArtMatrix* w = Open(path);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->TheTreeField, 1); // the codes are families
    QTreeWidget& tree = *w->TreeView1;
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    // The label is shown after its code with the first letter of each word in capitals and the
    // rest small, accents included: CÂBLES gives Câbles.
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "[01] Câbles");
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), "[0101] Rigides");
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->child(0)->text(0), "[010101] Cuivre");
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->text(0), "[0102] Souples");
    EXPECT_EQ(tree.topLevelItem(1)->child(0)->text(0), "[0201] Tubes Rigides");
    EXPECT_EQ(tree.topLevelItem(2)->text(0), "[0301] Orphelin"); // its prefix is no code
    EXPECT_EQ(tree.topLevelItem(0)->data(0, Qt::UserRole).toString(), "A00001");

    toolbar::ToolBarModel& tools = *w->SSActiveToolBars1;
    ASSERT_TRUE(tools.tool("ID_Tree")->enabled());
    EXPECT_FALSE(tree.isVisible());
    ASSERT_TRUE(tools.clickTool("ID_Tree"));
    EXPECT_TRUE(tree.isVisible());
    // An item under a closed branch has no rectangle to click on, so the tree is opened and laid
    // out before the mouse is used.
    tree.expandAll();
    QCoreApplication::processEvents();

    // Right click on 0101: only its articles and those of 010101.
    QTreeWidgetItem* rigides = tree.topLevelItem(0)->child(0);
    tree.scrollToItem(rigides);
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, tree.visualItemRect(rigides).center());
    // The pattern is the code with a star, so 0101 also takes in 010101 but not its neighbour
    // 0102.
    EXPECT_EQ(w->ThePattern, "0101*");
    EXPECT_EQ(w->PatternField, articles::KeyFamily);
    // Collects the different families of column 4 over the rows loaded, sorted so that the
    // comparison does not depend on the order of the view.
    const auto familiesShown = [&] {
        QStringList families;
        for (int row = 1; row <= int(w->List().rows().size()); ++row)
            families << w->F1BookART->sheet().text(row, 4);
        families.removeDuplicates();
        families.sort();
        return families;
    };
    EXPECT_EQ(familiesShown(), (QStringList{"0101", "010101"}));

    // Left click on 02: no filter, sorted by family, on the first article of 02.
    QTreeWidgetItem* conduits = tree.topLevelItem(1);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(conduits).center());
    EXPECT_EQ(w->ThePattern, "");
    EXPECT_EQ(w->ActiveIndexArticles, articles::KeyFamily);
    // The row must be on 02 itself and not on 0201, which begins with the same digits.
    EXPECT_EQ(w->F1BookART->sheet().text(w->F1BookART->Row(), 4), "02");
    EXPECT_EQ(w->List().pattern, ""); // the view no longer filtered
}

// A discount-coded supplier base of directory 9 shows its maker's discount
// families, and no tree tool for a base without a tree.
TEST_F(ArticleTransfer, ADiscountCodedSupplierBaseShowsItsMakersDiscountFamilies)
{
    database::CreateDiscountDatabase(DirectoryPath(9) + QStringLiteral("remises.rem"));
    {
        dao::Database discounts =
            dao::DBEngine::DefaultWorkspace().OpenDatabase(DirectoryPath(9) + QStringLiteral("remises.rem"));
        // The maker is found through this header: its DatabaseName is the one written into the
        // article base further down, and its code ABC matches the SupplierCode there although that
        // is in small letters.
        discounts.Execute("INSERT INTO Header (code_fab, DatabaseName) VALUES ('ABC', 'TARIF [0105]')");
        // A11 nests under A1 because its code begins with it. Z9 belongs to another maker and must
        // stay out of the tree, which leaves two top-level items.
        for (const auto& [maker, family, label, second] :
             {std::tuple{"ABC", "A1", "APPAREILLAGE", ""}, std::tuple{"ABC", "A11", "prises", "prises murales"},
              std::tuple{"ABC", "B2", "eclairage", ""}, std::tuple{"XYZ", "Z9", "autre fabricant", ""}})
            discounts.Execute("INSERT INTO remises (code_fab, fampr, libfamr, libfamp) VALUES (?, ?, ?, ?)",
                              {QString::fromLatin1(maker), QString::fromLatin1(family), QString::fromLatin1(label),
                               QString::fromLatin1(second)});
        discounts.Close();
    }
    // A result that tests false means the base was created, hence ASSERT_FALSE.
    ASSERT_FALSE(database::CreateArticleDatabase(DirectoryPath(9), QStringLiteral("Tarif [0105].trb"),
                                                 {.discountHeader = true}));
    const QString path = DirectoryPath(9) + QStringLiteral("Tarif [0105].trb");
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        base.Execute("UPDATE Header SET DatabaseType = 'CODE REMISE', DatabaseName = 'TARIF [0105]', "
                     "SupplierCode = 'abc'");
        base.Execute("INSERT INTO Articles (Description, Reference, UserDefinedField, Currencies) "
                     "VALUES ('Prise', 'P1', 'AbcA11', 'EUR')");
        base.Close();
    }
    ListArtMatrix* w = Open(path, 9);
    ASSERT_TRUE(w);
    QTreeWidget& tree = *w->TreeView1;
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "[A1] Appareillage");
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), "[A11] Prises Murales"); // the second label first
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "[B2] Eclairage");
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Tree"));
    // A right click filters the user field on the maker's code and the family.
    QTreeWidgetItem* prises = tree.topLevelItem(0)->child(0);
    tree.expandAll();
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, tree.visualItemRect(prises).center());
    // The filter joins the maker's code, written Abc as in the article's user field, with the
    // family and a star. It therefore finds the article stored with AbcA11.
    EXPECT_EQ(w->ThePattern, "AbcA11*");
    EXPECT_EQ(w->PatternField, articles::KeyUserField);
    EXPECT_EQ(w->F1BookART->sheet().text(1, 3), "P1");

    ListArtMatrix* plain = Open(MakeArticleBase(3, QStringLiteral("Simple.trb"), NumberedArticles(3)));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->TreeView1->topLevelItemCount(), 0);
    // Without a tree the tool offers to make one; the editor waits for it.
    EXPECT_TRUE(plain->SSActiveToolBars1->tool("ID_Tree")->enabled());
    EXPECT_FALSE(plain->SSActiveToolBars1->tool("ID_EditTree")->enabled());
}

// The marker tables: a virtual base's VirtualMatch, an ordinary base's
// MatchReference and its configuration mark.
TEST_F(ArticleTransfer, MarkerTablesAreNotedWhenTheBaseOpens)
{
    // Adds the marker table before the window opens, since the tables are looked at on opening.
    // The table's name is put into the statement as text because a parameter can stand for a value
    // but not for a table.
    const auto withTable = [](const QString& path, const QString& table, const QString& firstValue) {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        database::AppendTable(base, {table, {{"Marker", dao::dbText, 10}}, {}});
        if (!firstValue.isEmpty())
            base.Execute(QStringLiteral("INSERT INTO %1 (Marker) VALUES (?)").arg(table), {firstValue});
        base.Close();
        return path;
    };
    struct Case {
        QString file, table, first;
        bool byReference, config, noQuestion;
    };
    // The first two cases differ in the first row alone: CONFIG sets the configuration mark,
    // another text does not. VirtualMatch counts by its presence, with no row in it. The last case
    // shows that a virtual base ignores MatchReference, even with CONFIG in it.
    for (const Case& c : {Case{"Config.trb", "MatchReference", "CONFIG", true, true, false},
                          Case{"Ref.trb", "MatchReference", "AUTRE", true, false, false},
                          Case{"Virtuel.vdb", "VirtualMatch", "", false, false, true},
                          Case{"Virtuel2.vdb", "MatchReference", "CONFIG", false, false, false}}) {
        const QString path = withTable(MakeArticleBase(3, c.file, NumberedArticles(2)), c.table, c.first);
        ListArtMatrix* w = Open(path);
        ASSERT_TRUE(w) << c.file.toStdString();
        EXPECT_EQ(w->Base().articlesByReference, c.byReference) << c.file.toStdString();
        EXPECT_EQ(w->Base().matchReferenceIsConfig, c.config) << c.file.toStdString();
        EXPECT_EQ(w->Base().noQuestion, c.noQuestion) << c.file.toStdString();
    }
}

} // namespace

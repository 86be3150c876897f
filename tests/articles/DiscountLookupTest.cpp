// The discount an article takes on its way to the estimate: the estimate's
// discount context and its day choose a row of the contextual rebates, else
// the supplier's discount of the month applies.
#include "articles/ListArtMatrix.h"
#include "ArticleTestSupport.h"
#include "ContextualRebates.h"
#include "database/ArticleDatabase.h"
#include "database/DatabaseCreation.h"
#include "database/DiscountDatabase.h"
#include "discounts/DiscountContext.h"
#include "discounts/NoPriceMarker.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/view/SheetView.h"
#include "platform/toolbar/ToolBarModel.h"
#include "startup/Globals.h"
#include "startup/MainSettings.h"
#include "TestSupport.h"
#include "transfer/Globals.h"
#include "transfer/TransferFile.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using articles::ListArtMatrix;
using namespace articletest;

// An estimate that carries a discount context.
class EstimateWithContext : public EstimateStandIn, public discounts::DiscountContextWindow {
public:
    EstimateWithContext() : EstimateStandIn(QStringLiteral("M")) {}
    discounts::DiscountContext CurrentDiscountContext() const override { return context; }
    void SetDiscountContext(const discounts::DiscountContext& c) override { context = c; }
    discounts::DiscountContext context;
};

double Serial(int month, int day)
{
    return dao::DateToSerial(QDate(2026, month, day).startOfDay());
}

class DiscountLookup : public ArticleWindowFixture {
protected:
    void SetUp() override
    {
        ArticleWindowFixture::SetUp();
        transfer::G().MinuteInsertArticles = [](const transfer::MinuteInsertRequest&) { return true; };
    }
    // The supplier base "Tarif [0105].trb" of directory 9, coded ABC in remises.rem, with
    // the articles C1 (family F1, public price 50) and C2 (family F2, 40); contextual rebates
    // for the projects CHANTIER NORD and ATELIER SUD and the generic tariff.
    QString MakeSupplierWithContexts()
    {
        const QString discountBase = DirectoryPath(9) + QStringLiteral("remises.rem");
        database::CreateDiscountDatabase(discountBase);
        dao::Database discounts = dao::DBEngine::DefaultWorkspace().OpenDatabase(discountBase);
        discounts.Execute("INSERT INTO Header (code_fab, DatabaseName) VALUES ('ABC', 'TARIF [0105]')");
        discounts.Execute("INSERT INTO remises (code_fab, fampr, CurrentMonth) VALUES ('ABC', 'F1', 12)");
        discounts.Execute("INSERT INTO remises (code_fab, fampr, CurrentMonth) VALUES ('ABC', 'F2', 100)");
        database::AppendTable(discounts, testsupport::ContextualRebatesTable());
        struct Row {
            const char* project;
            int fromMonth, fromDay, toMonth, toDay;
            double rebate, price;
            QVariant coefficient;
        };
        for (const Row& r :
             {Row{"CHANTIER NORD", 3, 1, 3, 31, 30, 100, {}}, Row{"CHANTIER NORD", 3, 10, 3, 20, 25, 90, {}},
              Row{"Tarif Générique", 3, 1, 3, 31, 20, 80, 1.5}, Row{"ATELIER SUD", 3, 1, 3, 31, 70, 60, 1.5}})
            discounts.Execute("INSERT INTO ContextualRebates VALUES (?, 'ABC', 'F1', ?, ?, ?, ?, ?)",
                              {QString::fromUtf8(r.project), QDate(2026, r.fromMonth, r.fromDay),
                               QDate(2026, r.toMonth, r.toDay), r.rebate, r.price, r.coefficient});
        discounts.Close();

        EXPECT_FALSE(database::CreateArticleDatabase(DirectoryPath(9), QStringLiteral("Tarif [0105].trb"),
                                                     {.discountHeader = true}));
        const QString path = DirectoryPath(9) + QStringLiteral("Tarif [0105].trb");
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        base.Execute("UPDATE Header SET DatabaseType = 'CODE REMISE', DatabaseName = 'TARIF [0105]', "
                     "SupplierCode = 'abc'");
        base.Execute("INSERT INTO Articles (Description, Reference, Familly, HardPrice, Currencies) "
                     "VALUES ('Câble', 'C1', 'F1', 50, 'EUR'), ('Gaine', 'C2', 'F2', 40, 'EUR')");
        base.Close();
        return path;
    }
    // The article of sheet row `row` as the transfer writes it.
    transfer::TransferArticle Send(ListArtMatrix& w, int row)
    {
        w.F1BookART->setRow(row);
        EXPECT_TRUE(w.SSActiveToolBars1->clickTool("ID_InsertSelection"));
        const auto sent = transfer::ReadTransferFile(transfer::TransferFilePath());
        return sent && !sent->empty() ? sent->front() : transfer::TransferArticle{};
    }
};

TEST_F(DiscountLookup, TheContextAndItsDayChooseTheRebateAndThePublicPrice)
{
    EstimateWithContext estimate;
    ListArtMatrix* w = Open(MakeSupplierWithContexts(), 9);
    ASSERT_TRUE(w);
    struct Case {
        const char* context;
        double date;
        int row; // 1: C1 (F1), 2: C2 (F2)
        double discount, price;
    };
    const Case cases[] = {
        {"CHANTIER NORD", Serial(3, 15), 1, 25, 90},   // the narrower of two valid ranges
        {"CHANTIER NORD", Serial(3, 31), 1, 30, 100},  // the last day of a range is inside it
        {"ACHATS", Serial(3, 15), 1, 20, 80},          // the generic tariff bought: no coefficient
        {"TARIF GÉNÉRIQUE", Serial(3, 15), 1, 30, 80}, // studied: the rebate times the coefficient
        {"CHANTIER NORD (ACHATS)", Serial(3, 15), 1, 25, 90},
        {"ATELIER SUD", Serial(3, 15), 1, 99.99, 60}, // 70 % studied at 1.5 stays below the whole price
        {"ATELIER SUD (ACHATS)", Serial(3, 15), 1, 70, 60},
        {"CHANTIER NORD", Serial(4, 1), 1, 12, discounts::NoPriceMarker}, // no row: the month's discount
        {"", 0, 1, 12, 50},                                               // no context: the base's price
        {"", 0, 2, 0, 40},                                                // CurrentMonth 100 is invalid
    };
    for (const Case& c : cases) {
        estimate.context = {QString::fromUtf8(c.context), c.date};
        // The window sorts by description: Câble first, then Gaine.
        const transfer::TransferArticle article = Send(*w, c.row);
        EXPECT_DOUBLE_EQ(article.discount, c.discount) << c.context << " " << c.date;
        EXPECT_NEAR(article.unitPrice, c.price, 1e-6) << c.context << " " << c.date;
    }
}

// A generic row without a coefficient after one with a coefficient: the taken
// row's own (none) applies, not the earlier row's.
TEST_F(DiscountLookup, ANullCoefficientTakesNoneFromAnEarlierRow)
{
    EstimateWithContext estimate;
    const QString path = MakeSupplierWithContexts();
    {
        dao::Database discounts =
            dao::DBEngine::DefaultWorkspace().OpenDatabase(DirectoryPath(9) + QStringLiteral("remises.rem"));
        discounts.Execute("INSERT INTO ContextualRebates VALUES ('Tarif Générique', 'ABC', 'F1', ?, ?, 10, 70, NULL)",
                          {QDate(2026, 3, 14), QDate(2026, 3, 16)});
        discounts.Close();
    }
    ListArtMatrix* w = Open(path, 9);
    ASSERT_TRUE(w);
    estimate.context = {QStringLiteral("TARIF GÉNÉRIQUE"), Serial(3, 15)};
    const transfer::TransferArticle article = Send(*w, 1);
    EXPECT_DOUBLE_EQ(article.discount, 10);
    EXPECT_DOUBLE_EQ(article.unitPrice, 70);
}

// "ID_Catalog" of a discount-coded supplier base, while the first server is the maker's:
// the current article's page, the maker code being the user field on three characters.
TEST_F(DiscountLookup, TheCatalogueToolOpensTheCurrentArticlesPage)
{
    startup::G().Server1Address = QStringLiteral(" ") + startup::MakerServerHost(1).toUpper();
    const QString path = MakeSupplierWithContexts();
    {
        dao::Database base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        base.Execute("UPDATE Articles SET UserDefinedField = 'sc' WHERE Reference = 'C1'");
        base.Execute("UPDATE Articles SET UserDefinedField = 'legrx', Reference = ' c2 ' WHERE Reference = 'C2'");
        base.Close();
    }
    std::vector<QStringList> opened;
    transfer::G().OpenSupplierCatalogue = [&](const QString& maker, const QString& code, const QString& date) {
        opened.push_back({maker, code, date});
    };
    ListArtMatrix* w = Open(path, 9);
    ASSERT_TRUE(w);
    toolbar::Tool* catalog = w->SSActiveToolBars1->tool("ID_Catalog");
    ASSERT_TRUE(catalog->visible() && catalog->enabled());
    for (const int row : {1, 2}) {
        w->F1BookART->setRow(row);
        EXPECT_TRUE(w->SSActiveToolBars1->clickTool("ID_Catalog"));
    }
    EXPECT_EQ(opened, (std::vector<QStringList>{{"SC ", "C1", "20050101"}, {"LEG", "C2", "20050101"}}));

    // Reduced mode, or another first server, hides the tool.
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Reduced"));
    EXPECT_FALSE(catalog->visible());
    startup::G().Server1Address = QStringLiteral("ftp.example.org");
    ASSERT_TRUE(w->SSActiveToolBars1->clickTool("ID_Large"));
    EXPECT_FALSE(catalog->visible() || catalog->enabled());
    transfer::G().OpenSupplierCatalogue = nullptr;
}

} // namespace

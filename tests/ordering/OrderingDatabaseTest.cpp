#include "OrderingFixture.h"

#include "ordering/OrderGrid.h"
#include "ordering/OrderingDatabase.h"
#include "platform/dao/Collation.h"

#include <QTemporaryDir>

#include <map>
#include <set>

namespace orderingtest {
namespace {

using namespace ordering;
using startup::Text;

class OrderingDatabaseTest : public OrderingFixture {
protected:
    // The lines the build of `files` gives, in description order.
    std::vector<OrderRow> Build(const QStringList& files, OrderMode mode = OrderMode::AllLines,
                                BuildOutcome expected = BuildOutcome::Built)
    {
        folder = std::make_unique<QTemporaryDir>(startup::G().TempFolder + "build-XXXXXX");
        OrderingBuild build(folder->path() + "/", mode, KindTexts{});
        EXPECT_EQ(build.Run(files), expected);
        if (expected != BuildOutcome::Built)
            return {};
        db = dao::DBEngine::OpenDatabase(build.DatabasePath());
        return ReadOrdered(db, LinesTable, QLatin1String(SortOrderAt(0).index));
    }
    void TearDown() override
    {
        dao::ErrorNumberOf([&] { db.Close(); });
        OrderingFixture::TearDown();
    }
    static std::map<std::pair<QString, QString>, OrderRow> ByDescriptionAndFile(const std::vector<OrderRow>& rows)
    {
        std::map<std::pair<QString, QString>, OrderRow> found;
        for (const OrderRow& r : rows)
            found[{r[DescriptionField].toString(), QFileInfo(r[TextLibelleField].toString()).fileName()}] = r;
        return found;
    }

    std::unique_ptr<QTemporaryDir> folder;
    dao::Database db;
};

// Lines with a quantity of both estimates, scaled by their task's quantity; text lines
// join the next group line; blank keys get their texts; an unpriced line sums nothing;
// tasks without a header, without line 1, not a minute, or after an "FF" task give nothing.
TEST_F(OrderingDatabaseTest, TheLinesOfADatabaseAndAnArchiveScaledByTheirTasks)
{
    MakeJobs();
    const auto rows = ByDescriptionAndFile(Build({north, south}));
    ASSERT_EQ(rows.size(), 5u);

    struct Expected {
        const char* description;
        const char* file;
        double quantity;
        QVariant totalSupply, sellingPrice, unitSellingPrice;
        QString supplier, reference;
    };
    const Expected expected[] = {
        {"Gaine ICTA 20", "Nord.DEV", 7.5, 9.0, 18.0, 2.4, "Rexel", "ICTA20"},
        {"Tableau équipé Coffret", "Nord.DEV", 3, 300.0, 450.0, 150.0, Text(5038), Text(5039)},
        {"Prise sans prix", "Nord.DEV", 3, QVariant(), QVariant(), QVariant(), "rexel", "PC16"},
        {"Gaine ICTA 20", "Sud.DVZ", 20, 24.0, 48.0, 0.0, "REXEL", "ICTA20"},
        {"Disjoncteur", "Sud.DVZ", 2, 40.0, 50.0, 25.0, "Schneider", "DJ10"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.description);
        const auto found = rows.find({e.description, e.file});
        ASSERT_NE(found, rows.end());
        const OrderRow& r = found->second;
        EXPECT_DOUBLE_EQ(r[QuantityField].toDouble(), e.quantity);
        EXPECT_EQ(r[TotalSupplyField].isValid(), e.totalSupply.isValid());
        EXPECT_DOUBLE_EQ(r[TotalSupplyField].toDouble(), e.totalSupply.toDouble());
        EXPECT_DOUBLE_EQ(r[LineSellingPriceField].toDouble(), e.sellingPrice.toDouble());
        EXPECT_EQ(r[PriceSellPerUnitField].isValid(), e.unitSellingPrice.isValid());
        EXPECT_DOUBLE_EQ(r[PriceSellPerUnitField].toDouble(), e.unitSellingPrice.toDouble());
        EXPECT_EQ(r[SupplierField].toString(), e.supplier);
        EXPECT_EQ(r[ReferenceField].toString(), e.reference);
    }
    EXPECT_DOUBLE_EQ(rows.at({"Prise sans prix", "Nord.DEV"})[PricePerUnitField].toDouble(), 999999999.99);
    EXPECT_EQ(rows.at({"Disjoncteur", "Sud.DVZ"})[TextLibelleField].toString(), south) << "the user's file";
    EXPECT_TRUE(QFileInfo::exists(south));
    EXPECT_TRUE(QDir(folder->path()).entryList({"copy*"}, QDir::AllEntries).isEmpty()) << "no copy outlives the build";
}

TEST_F(OrderingDatabaseTest, TheModeChoosesTheLines)
{
    MakeJobs();
    const struct {
        OrderMode mode;
        QStringList descriptions;
    } cases[] = {
        {OrderModeOf(""), {"Disjoncteur", "Gaine ICTA 20", "Gaine ICTA 20", "Prise sans prix", "Tableau équipé Coffret"}},
        {OrderModeOf("ALL-FORCED"), {"Disjoncteur", "Tableau équipé Coffret"}},
        {OrderModeOf("FORCED-GROUPS"), {"Tableau équipé Coffret"}},
        {OrderModeOf("anything else"), {"Disjoncteur", "Gaine ICTA 20", "Gaine ICTA 20", "Prise sans prix",
                                         "Tableau équipé Coffret"}},
    };
    for (const auto& c : cases) {
        QStringList descriptions;
        for (const OrderRow& r : Build({north, south}, c.mode))
            descriptions << r[DescriptionField].toString();
        EXPECT_EQ(descriptions, c.descriptions);
        db.Close();
    }
}

// At most eleven texts wait for a group line, the eleventh replaced by each later one; a
// joined description is cut to 254 characters; a line with a quantity between empties them.
TEST_F(OrderingDatabaseTest, TextLinesJoinTheNextGroupLineWithinLimits)
{
    const QString key = "0101000000000000", text = Text(6314), group = Text(4780);
    std::vector<LineSpec> lines;
    int n = 0;
    for (int i = 1; i <= 12; ++i)
        lines.push_back({key, ++n, QString("t%1").arg(i), 0, "", "", text});
    lines.push_back({key, ++n, "G1", 1, "", "", group});
    for (int i = 0; i < 3; ++i)
        lines.push_back({key, ++n, QString(100, QChar('a' + i)), 0, "", "", text});
    lines.push_back({key, ++n, "G2", 1, "", "", group});
    lines.push_back({key, ++n, "lost", 0, "", "", text});
    lines.push_back({key, ++n, "Ordinary", 1});
    lines.push_back({key, ++n, "G3", 1, "", "", group});
    const QString path = MakeDatabase("jobs", "Texts", {{Root, false}, {key, true, 1}}, lines);

    QStringList descriptions;
    for (const OrderRow& r : Build({path}))
        descriptions << r[DescriptionField].toString();
    const QString long2 = (QString(100, 'a') + " " + QString(100, 'b') + " " + QString(100, 'c')).left(254);
    EXPECT_EQ(descriptions, (QStringList{long2, "G3", "Ordinary", "t1 t2 t3 t4 t5 t6 t7 t8 t9 t10 t12 G1"}));
}

// Estimates whose selling prices are wrong: the first Yes is the answer for the run; No
// stops the build before anything is read.
TEST_F(OrderingDatabaseTest, TheWrongPricesQuestionIsAskedUntilAnsweredYes)
{
    const QString key = "0101000000000000";
    const QString one = MakeDatabase("jobs", "Un", {{key, true, 1}}, {{key, 1, "A", 1}}, true);
    const QString two = MakeDatabase("jobs", "Deux", {{key, true, 1}}, {{key, 1, "B", 1}}, true);

    testsupport::Ui().expectBox(one, ui::vbYes);
    EXPECT_EQ(Build({one, two}).size(), 2u);
    EXPECT_EQ(testsupport::Ui().shownBoxes().size(), 1);
    db.Close();

    testsupport::Ui().expectBox(one, ui::vbNo);
    Build({one, two}, OrderMode::AllLines, BuildOutcome::Stopped);
    EXPECT_EQ(testsupport::Ui().shownBoxes().size(), 2);
}

// A file that is not an estimate database stops the build with its name and the error.
TEST_F(OrderingDatabaseTest, AnEstimateThatCannotBeOpenedStopsTheBuild)
{
    const QString key = "0101000000000000";
    const QString good = MakeDatabase("jobs", "Bon", {{key, true, 1}}, {{key, 1, "A", 1}});
    const QString broken = testsupport::Home() + "jobs/Abîmé.DEV";
    testsupport::WriteFile(broken, "not a database");
    testsupport::Ui().expectBox(Text(4121) + " " + broken + " " + Text(2602));
    Build({good, broken}, OrderMode::AllLines, BuildOutcome::Stopped);
}

// A task quantity that cannot multiply leaves the copied values and is told once per build.
TEST_F(OrderingDatabaseTest, AFailedMultiplicationKeepsTheLineAndWarnsOnce)
{
    const QString key = "0101000000000000", other = "0102000000000000";
    const QString path = MakeDatabase("jobs", "Vide", {{key, true, 1}, {other, true, 1}},
                                      {{key, 1, "A", 2, "", "", "", 1, 2}, {other, 1, "B", 3, "", "", "", 1, 3}});
    dao::Database estimate = dao::DBEngine::OpenDatabase(path);
    estimate.Execute("UPDATE WordProc SET WPRInternalQuantity = NULL");
    estimate.Close();
    testsupport::Ui().expectBox(Text(6502));
    const auto rows = Build({path});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0][QuantityField].toDouble(), 2);
    EXPECT_DOUBLE_EQ(rows[1][TotalSupplyField].toDouble(), 3);
    EXPECT_EQ(testsupport::Ui().shownBoxes().size(), 1);
}

// Two archives of one name in two folders are each read from a copy of their own; the
// working copy of an open estimate in the cache is never touched.
TEST_F(OrderingDatabaseTest, ArchivesOfOneNameInTwoFoldersKeepTheirOwnLines)
{
    const QString key = "0101000000000000";
    const QString first = MakeArchive("a", "Devis", {{key, true, 1}}, {{key, 1, "Premier", 1}});
    const QString second = MakeArchive("b", "Devis", {{key, true, 1}}, {{key, 1, "Second", 1}});
    const QString cacheCopy = startup::G().CacheRoot + "/CacheTRV/Devis.DEV";
    testsupport::WriteFile(cacheCopy, "working copy");

    QStringList read;
    for (const OrderRow& r : Build({first, second}))
        read << r[DescriptionField].toString() + " " + r[TextLibelleField].toString();
    EXPECT_EQ(read, (QStringList{"Premier " + first, "Second " + second}));
    EXPECT_EQ(testsupport::ReadFile(cacheCopy), "working copy");
}

// Each of the eight orders sorts the lines by its two keys, puts them in grid columns 2
// and 3, and groups its first key case-blind in a table of its own.
TEST_F(OrderingDatabaseTest, EachSortOrderSortsAndGroupsByItsOwnKeys)
{
    MakeJobs();
    Build({north, south});
    for (int entry = 0; entry < SortOrderCount; ++entry) {
        SCOPED_TRACE(entry);
        const SortOrder& order = SortOrderAt(entry);
        EnsureSortIndex(db, entry);
        const auto lines = ReadOrdered(db, LinesTable, QLatin1String(order.index));
        ASSERT_EQ(lines.size(), 5u);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const int first = dao::CompareText(lines[i - 1][order.first].toString(), lines[i][order.first].toString());
            EXPECT_LE(first, 0);
            if (first == 0) {
                EXPECT_LE(dao::CompareText(lines[i - 1][order.second].toString(), lines[i][order.second].toString()),
                          0);
            }
        }
        const auto columns = GridColumns(entry, {});
        EXPECT_EQ(columns[FirstKeyColumn].field, order.first);
        EXPECT_EQ(columns[SecondKeyColumn].field, order.second);

        const QString table = QLatin1String(order.groupTable);
        WriteGroups(db, table, GroupLines(lines, order.first));
        std::map<QString, double> quantities;
        for (const OrderRow& g : ReadOrdered(db, table, "Index" + table))
            quantities[g[order.first].toString().toUpper()] += g[QuantityField].toDouble();
        if (order.first == SupplierField) {
            EXPECT_EQ(quantities, (std::map<QString, double>{{"REXEL", 30.5}, {"SCHNEIDER", 2}, {Text(5038).toUpper(), 3}}));
        }
    }
    std::set<QString> tables;
    for (int entry = 0; entry < SortOrderCount; ++entry)
        tables.insert(SortOrderAt(entry).groupTable);
    EXPECT_EQ(tables.size(), std::size_t(SortOrderCount));
}

// A group sums its lines, leaves out the amounts of an unpriced line, and takes its
// selling unit price from its sums; a quantity of 0 leaves that price empty.
TEST_F(OrderingDatabaseTest, GroupsSumTheirLines)
{
    auto line = [](const char* supplier, QVariant quantity, QVariant supply, QVariant selling) {
        OrderRow r(OrderFieldCount);
        r[SupplierField] = QString(supplier);
        r[QuantityField] = quantity;
        r[TotalSupplyField] = supply;
        r[LineSellingPriceField] = selling;
        return r;
    };
    const std::vector<OrderRow> lines = {
        line(" Rexel", 2.0, 10.0, 30.0), line("RÉXEL ", 1.0, QVariant(), QVariant()), line("rexel", 3.0, 5.0, 20.0),
        line("Zeta", 1.0, 4.0, 6.0),     line("Zero", 2.0, 1.0, 1.0),                  line("zero", -2.0, 1.0, 1.0),
    };
    const auto groups = GroupLines(lines, SupplierField);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0][SupplierField].toString(), " Rexel");
    EXPECT_DOUBLE_EQ(groups[0][QuantityField].toDouble(), 6);
    EXPECT_DOUBLE_EQ(groups[0][TotalSupplyField].toDouble(), 15);
    EXPECT_DOUBLE_EQ(groups[0][PriceSellPerUnitField].toDouble(), 8.33);
    EXPECT_DOUBLE_EQ(groups[1][PriceSellPerUnitField].toDouble(), 6);
    EXPECT_FALSE(groups[2][PriceSellPerUnitField].isValid());
}

TEST(OrderingKindText, KeepsTheNameAfterABracketedCode)
{
    const std::pair<QString, QString> cases[] = {
        {"[01] Matériel", "Matériel"}, {"Matériel", "Matériel"}, {"[01]", ""}, {"[1] " + QString(60, 'x'), QString(50, 'x')},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ordering::KindText(name), expected) << name.toStdString();
}

} // namespace
} // namespace orderingtest

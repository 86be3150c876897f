// Five runs of 200,000 discount lookups on a discount base of 1,000 families, half
// of them through an estimate's discount context (three dated rows a family).
// Prints "BAR discount lookup (median): <us> <= 20", the microseconds of one lookup.
#include "../../tests/support/ContextualRebates.h"
#include "../BarLine.h"
#include "BenchSummaries.h"

#include "database/DatabaseCreation.h"
#include "database/DiscountDatabase.h"
#include "discounts/DiscountContext.h"
#include "discounts/DiscountLookup.h"
#include "platform/dao/Dao.h"
#include "startup/Globals.h"
#include "startup/WindowSlots.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

namespace {

// Times discount lookups through the two paths an estimate can take, with and without a discount
// context. A static LookupBase fills the tables, opens both on their indexes and puts its own
// estimate window in the global slot. The benchmark then sets that window's context, seeks the
// family and calls FindArticleDiscount on the two recordsets. The summary registered at the end
// turns the median run into microseconds per lookup.
constexpr int kLookups = 200000;
constexpr int kFamilies = 1000;
constexpr double kBarMicroseconds = 20;

class ContextEstimate : public QWidget, public startup::EstimateWindowBase, public discounts::DiscountContextWindow {
public:
    discounts::DiscountContext CurrentDiscountContext() const override { return context; }
    void SetDiscountContext(const discounts::DiscountContext& c) override { context = c; }
    discounts::DiscountContext context;
};

// Pads to four digits, so 7 gives F0007. The rows inserted and the keys sought both come from here
// and so agree.
QString Family(int n)
{
    return QStringLiteral("F%1").arg(n, 4, 10, QLatin1Char('0'));
}

struct LookupBase {
    QTemporaryDir folder;
    dao::Database base;
    dao::Recordset discounts, contexts;
    ContextEstimate estimate;

    LookupBase()
    {
        startup::G().TheWorkspace = dao::DBEngine::DefaultWorkspace();
        const QString path = folder.path() + QStringLiteral("/remises.rem");
        database::CreateDiscountDatabase(path);
        base = dao::DBEngine::DefaultWorkspace().OpenDatabase(path);
        database::AppendTable(base, testsupport::ContextualRebatesTable());
        dao::Workspace workspace = dao::DBEngine::DefaultWorkspace();
        // One transaction covers all 4,000 inserts, which spares a commit for each row.
        workspace.BeginTrans();
        for (int n = 0; n < kFamilies; ++n) {
            base.Execute(QStringLiteral("INSERT INTO remises (code_fab, fampr, CurrentMonth) VALUES ('ABC', ?, ?)"),
                         {Family(n), n % 50});
            // The periods of a family do not overlap: month 2 runs from 1 to 28 February 2026 with
            // the values 12 and 100 + n.
            for (int month = 1; month <= 3; ++month)
                base.Execute(
                    QStringLiteral("INSERT INTO ContextualRebates VALUES ('CHANTIER', 'ABC', ?, ?, ?, ?, ?, 1.2)"),
                    {Family(n), QDate(2026, month, 1), QDate(2026, month, 28), 10 + month, 100 + n});
        }
        workspace.CommitTrans();
        discounts = base.OpenRecordset(QStringLiteral("remises"), dao::dbOpenTable);
        // Seek works on the current index, so each recordset gets its index before the first
        // lookup.
        discounts.setIndex(QStringLiteral("MainIndex"));
        contexts = base.OpenRecordset(QStringLiteral("ContextualRebates"), dao::dbOpenTable);
        contexts.setIndex(QStringLiteral("ContextRebateIndex"));
        const int slot = startup::AllocateEstimateSlot();
        // The slot holds a plain pointer to a member, so this object must outlive the lookups; the
        // benchmark keeps it static.
        startup::G().Estimates.EstimateWindows[std::size_t(slot)] = &estimate;
        startup::G().CurrentQuotationID = qint16(slot);
    }
};

// Each lookup as a transfer makes it: the family sought, then its discount.
void DiscountLookup(benchmark::State& state)
{
    // Static, so the five repetitions share one base, built before the timed loop.
    static LookupBase lookup;
    // 15 February falls within the second of a family's three periods only.
    const double day = dao::DateToSerial(QDate(2026, 2, 15).startOfDay());
    double sum = 0;
    for (auto _ : state) {
        for (int n = 0; n < kLookups; ++n) {
            // Odd n take the context, even n an empty one. As 1,000 is even, a family keeps its
            // parity: F0001 is sought with the context each time, F0000 without.
            lookup.estimate.context =
                n % 2 ? discounts::DiscountContext{QStringLiteral("CHANTIER"), day} : discounts::DiscountContext{};
            lookup.discounts.Seek(u"=", {QStringLiteral("ABC"), Family(n % kFamilies)});
            bool invalid = false, noValue = false, applies = false;
            double price = 0;
            sum += discounts::FindArticleDiscount(lookup.contexts, lookup.discounts, invalid, noValue, applies, price);
        }
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(DiscountLookup)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

const bool discountLookupBar = benchrequests::AddSummary([](const benchrequests::SecondsOf& seconds) {
    // The time is 0 when a filter left the benchmark out, and no bar is printed then. A run of 0.4
    // s gives 0.4 * 1e6 / 200,000 = 2 microseconds.
    if (const double run = seconds("DiscountLookup"); run > 0)
        benchsupport::PrintBar("BAR discount lookup (median): %.2f <= %.0f\n", run * 1e6 / kLookups, kBarMicroseconds);
});

} // namespace

/*
 * Totals an estimate's minute lines into the sums that the summary pages are built from.
 * CollectEstimate walks the tasks in screen order, MinuteWalk finds each task's lines through the
 * index, and LineCollector adds them, weighted by the task's internal quantity for the main sums
 * and its option quantity for the option sums. The hat minute, when asked for, goes first and
 * feeds only the option sums. One CollectionSums object is shared by reference through the whole
 * walk. A line that cannot be read throws OddLine before it changes a sum, and is listed in
 * Skipped while the walk goes on.
 */
#include "estimate/environment/GlobalCollection.h"

#include "estimate/environment/ListColumnPages.h"
#include "estimate/minute/LineCosting.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <cmath>

namespace environment {

namespace {

using startup::Text;

// The key of the hat's minute and of its task record. CollectEstimate passes over this record in
// its walk, as CollectHat has its own way of weighting it.
const QString HatKey = QStringLiteral("ZZZZZZZZZZZZZZZZ");
constexpr int LastCollectedLine = 9999;

// A line that cannot be collected: left out with its reason.
struct OddLine {
    QString reason;
};

// The multipliers of the current task and which sums a line feeds.
struct TaskScope {
    double iq = 0;       // WPRInternalQuantity
    double oq = 0;       // WPRBordValue05
    bool main = true;    // false during the hat pass
    bool option = false; // option mode and an option task, or the hat pass
    // Keeps the hat's lines out of the list-column pages, which MinuteWalk feeds only for ordinary
    // tasks.
    bool hat = false;
};

// The Minute fields a line's totals are read from.
struct LineFields {
    dao::Field quantity, supplyKind, totalSupply, coeffOnPrice, sellingPrice, priceOff, currency, pricePerUnit,
        timeKind, timePerUnit, totalTime, labourAmount, coeffOnTime, supplier, family, userField;
    std::array<dao::Field, UserColumnCount> columns;

    // The fields are looked up once for the whole walk and read again on each line: they follow
    // the recordset as it moves, so the recordset must outlive them.
    explicit LineFields(const dao::Recordset& r)
        : quantity(r(u"Quantity")), supplyKind(r(u"SupplyKind")), totalSupply(r(u"TotalSupply")),
          coeffOnPrice(r(u"CoeffOnPrice")), sellingPrice(r(u"LineSellingPrice")), priceOff(r(u"PriceOff")),
          currency(r(u"LocalDouble")), pricePerUnit(r(u"PricePerUnit")), timeKind(r(u"TimeKind")),
          timePerUnit(r(u"TimePerUnit")), totalTime(r(u"TotalTime")), labourAmount(r(u"TotalAmountForTime")),
          coeffOnTime(r(u"CoeffOnTime")), supplier(r(u"Supplier")), family(r(u"Familly")),
          userField(r(u"UserDefinedField"))
    {
        for (int j = 0; j < UserColumnCount; ++j)
            columns[std::size_t(j)] = r(FirstUserColumn + j);
    }
};

// A null makes the line odd instead of counting as 0, so incomplete figures show up in the list of
// skipped lines and not as a total that is quietly too low.
double NumberOf(const dao::Field& field)
{
    const QVariant v = field.Value();
    if (v.isNull())
        throw OddLine{Text(9877)};
    return v.toDouble();
}

// Kinds are used directly as array indexes by the collector, so anything outside 0 to KindCount -
// 1 is refused here. The stored number is rounded to the nearest integer first.
int KindOf(const dao::Field& field)
{
    const int kind = int(std::lround(NumberOf(field)));
    if (kind < 0 || kind >= startup::KindCount)
        throw OddLine{Text(9878)};
    return kind;
}

// What one line adds, read in full before any sum changes.
struct LineAmounts {
    // Short names used in the sums below: q quantity; k supply kind, c currency, t time kind; ts
    // total supply, n net, g gross, l selling price, u unit price in the line's currency; tt total
    // time, a labour amount, p labour price per unit.
    double q = 0;
    int k = 0, c = 0, t = 0;
    double ts = 0, n = 0, l = 0, g = 0, u = 0, tt = 0, a = 0, p = 0;
    QString supplier, family, userField;
};

LineAmounts ReadAmounts(const LineFields& f, const CollectionMode& mode, const CollectionTables& tables)
{
    LineAmounts v;
    v.q = NumberOf(f.quantity);
    // A line without quantity returns at once, before its other fields are checked, so a null or a
    // bad kind on it does not get it listed as skipped.
    if (v.q == 0)
        return v;
    v.k = KindOf(f.supplyKind);
    v.ts = NumberOf(f.totalSupply);
    const double coeffOnPrice = NumberOf(f.coeffOnPrice);
    // Net is the supply total with its coefficient taken out, rounded to two decimals: 120 with a
    // coefficient of 1.2 gives 100. A coefficient of 0 means none, which also avoids dividing by
    // zero.
    v.n = coeffOnPrice == 0 ? v.ts : startup::RoundToDecimals(v.ts / coeffOnPrice, 2);
    v.l = NumberOf(f.sellingPrice);
    const double priceOff = NumberOf(f.priceOff);
    // A discount of 100 would make the divisor below 0, so no gross can be worked back from the
    // net.
    if (priceOff == 100)
        throw OddLine{Text(9879)};
    // Gross is the net before the discount: 100 net with 20 percent off gives 100 / 0.8 = 125.
    v.g = v.n / (1 - priceOff / 100);
    v.c = KindOf(f.currency);
    const double pricePerUnit = NumberOf(f.pricePerUnit);
    // Goes the other way from n and g, starting at the list price: 10 with 20 percent off and a
    // coefficient of 1.2 gives 10 × 0.8 × 1.2 = 9.6.
    v.u = pricePerUnit;
    if (priceOff != 0)
        v.u *= 1 - priceOff / 100;
    if (coeffOnPrice != 0)
        v.u *= coeffOnPrice;
    v.t = KindOf(f.timeKind);
    const double timePerUnit = NumberOf(f.timePerUnit);
    // For time kind 0 the total is worked out from quantity and unit time; other kinds use the
    // stored total.
    v.tt = v.t == 0 ? v.q * timePerUnit : NumberOf(f.totalTime);
    v.a = NumberOf(f.labourAmount);
    const double coeffOnTime = NumberOf(f.coeffOnTime);
    // Rate times unit time times coefficient, where a coefficient of 0 counts as 1: a rate of 30
    // with 0.5 per unit and 1.1 gives 16.5.
    v.p = tables.HoursRateValues[std::size_t(v.t)] * timePerUnit * (coeffOnTime != 0 ? coeffOnTime : 1);
    if (timePerUnit == 0)
        v.p = 0;
    if (mode.Suppliers)
        v.supplier = f.supplier.Value().toString().trimmed();
    if (mode.Families)
        v.family = f.family.Value().toString().trimmed();
    if (mode.UserFields)
        v.userField = f.userField.Value().toString().trimmed();
    return v;
}

// Adds one line to all the sums the mode asks for. It keeps references to the walk and the sums,
// so both must outlive it.
class LineCollector {
public:
    LineCollector(const CollectionWalk& walk, CollectionSums& sums) : w_(walk), mode_(walk.Mode), s_(sums) {}

    void Add(const LineFields& f, const TaskScope& scope)
    {
        // All amounts are read before the first addition, so a line that throws here leaves the
        // sums untouched and not half counted.
        const LineAmounts v = ReadAmounts(f, mode_, w_.Tables);
        if (v.q != 0)
            AddTotals(v, scope);
        // Outside the quantity test on purpose of order: the user columns do not depend on the
        // quantity, so a line with quantity 0 still adds to them.
        AddColumns(f, scope);
    }

private:
    void AddTotals(const LineAmounts& v, const TaskScope& scope)
    {
        // A task can feed both sides at once; the factor of a side that does not apply is 0, so
        // the additions below need no branches. The hat has only the option factor.
        const double iq = scope.main ? scope.iq : 0;
        const double oq = scope.option ? scope.oq : 0;
        const auto k = std::size_t(v.k);
        const auto t = std::size_t(v.t);
        if (!mode_.SellingPass) {
            s_.Supply[k] += iq * v.ts;
            s_.Net[k] += iq * v.n;
            s_.Gross[k] += iq * v.g;
            s_.OptSupply[k] += oq * v.ts;
            s_.OptNet[k] += oq * v.n;
            // Currency sums use the unit price in the line's own currency times the quantity, not
            // the supply total.
            if (v.u != 0) {
                s_.Currency[std::size_t(v.c)] += iq * v.u * v.q;
                s_.OptCurrency[std::size_t(v.c)] += oq * v.u * v.q;
            }
        }
        s_.Hours[t] += iq * v.tt;
        s_.Labour[t] += iq * v.a;
        s_.OptHours[t] += oq * v.tt;
        s_.OptLabour[t] += oq * v.a;
        if (!mode_.SellingPass && v.p != 0) {
            const int rateCurrency = w_.Tables.HoursRateCurrencies[t];
            // Labour is counted in the currency of its hourly rate, which may differ from the
            // supply's. A rate without a valid currency still counts in hours and labour, just not
            // in a currency sum.
            if (rateCurrency >= 0 && rateCurrency < startup::KindCount) {
                s_.Currency[std::size_t(rateCurrency)] += iq * v.p * v.q;
                s_.OptCurrency[std::size_t(rateCurrency)] += oq * v.p * v.q;
            }
        }
        if (mode_.Suppliers)
            AddSupplier(v, iq, oq);
        if (mode_.Families)
            AddNamed(s_.Families, v.family, v, iq, oq, scope.main);
        if (mode_.UserFields)
            AddNamed(s_.UserFields, v.userField, v, iq, oq, scope.main);
    }

    // Kind 0 has no selling coefficient and sells for 0. For the others, a coefficient of 1.25, a
    // factor of 2 and a supply of 100 give 250.
    double SellSupply(const LineAmounts& v, double m) const
    {
        return v.k >= 1 ? w_.Tables.SupplyKindCoeffs[std::size_t(v.k)] * m * v.ts : 0;
    }
    double SellLabour(const LineAmounts& v, double m) const
    {
        return v.t >= 1 ? w_.Tables.TimeKindCoeffs[std::size_t(v.t)] * m * v.a : 0;
    }

    void AddSupplier(const LineAmounts& v, double iq, double oq)
    {
        NameTotals& n = s_.Suppliers;
        // A line without a supplier goes to the common "others" position, as does a new name once
        // the table is full.
        const auto at = std::size_t(v.supplier.isEmpty() ? OthersPosition : n.PositionOf(v.supplier));
        n.Supply[at] += iq * v.ts;
        n.Net[at] += iq * v.n;
        n.Gross[at] += iq * v.g;
        n.Labour[at] += iq * v.a;
        n.OptSupply[at] += oq * v.ts;
        n.OptNet[at] += oq * v.n;
        n.OptGross[at] += oq * v.g;
        n.OptLabour[at] += oq * v.a;
        if (mode_.SellingPass) {
            n.SellSupply[at] += SellSupply(v, iq);
            n.SellLabour[at] += SellLabour(v, iq);
            n.OptSellSupply[at] += SellSupply(v, oq);
            n.OptSellLabour[at] += SellLabour(v, oq);
        }
    }

    void AddNamed(NameTotals& n, const QString& name, const LineAmounts& v, double iq, double oq, bool main)
    {
        const auto at = std::size_t(name.isEmpty() ? OthersPosition : n.PositionOf(name));
        n.Supply[at] += iq * v.ts;
        n.Labour[at] += iq * v.a;
        n.OptSupply[at] += oq * v.ts;
        n.OptLabour[at] += oq * v.a;
        // Hours by time kind are kept for main tasks only, and KindsUsed records which kinds occur
        // at all. The hat adds its hours to the option totals by kind, not here.
        if (main && v.tt != 0) {
            n.Hours[at][std::size_t(v.t)] += iq * v.tt;
            n.KindsUsed[std::size_t(v.t)] = true;
        }
        if (mode_.SellingPass) {
            n.SellSupply[at] += SellSupply(v, iq);
            n.SellLabour[at] += SellLabour(v, iq);
            n.OptSellSupply[at] += SellSupply(v, oq);
            n.OptSellLabour[at] += SellLabour(v, oq);
            // The selling price stored on the line, beside the ones worked out from the kind
            // coefficients above; it is summed for the main quantity only.
            n.Selling[at] += iq * v.l;
        }
    }

    void AddColumns(const LineFields& f, const TaskScope& scope)
    {
        if (!mode_.UserColumns)
            return;
        for (std::size_t j = 0; j < std::size_t(UserColumnCount); ++j) {
            if (!mode_.ShownColumns[j])
                continue;
            const QVariant value = f.columns[j].Value();
            if (value.isNull())
                continue;
            const double v = value.toDouble();
            // The marker is sticky: once a shown column meets it, the column's main total stays
            // the marker and later values are passed over, so no partial sum appears.
            if (v == NoValueMarker) {
                s_.Columns[j] = NoValueMarker;
                continue;
            }
            if (s_.Columns[j] == NoValueMarker)
                continue;
            s_.Columns[j] += (scope.main ? scope.iq : 0) * v;
            s_.OptColumns[j] += (scope.option ? scope.oq : 0) * v;
        }
    }

    const CollectionWalk& w_;
    const CollectionMode& mode_;
    CollectionSums& s_;
};

class MinuteWalk {
public:
    MinuteWalk(const CollectionWalk& walk, CollectionSums& sums)
        : w_(walk), s_(sums), lines_(walk.Estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable)),
          fields_((lines_.setIndex(QStringLiteral("IndexOnTaskAndLine")), lines_)), collector_(walk, sums)
    {
    }

    // Lines 1..9999 of the minute `key`, in line order.
    void CollectMinute(const QString& key, const TaskScope& scope, const QString& path)
    {
        lines_.Seek(u"=", {key, 1});
        if (lines_.NoMatch())
            return;
        const dao::Field taskKey = lines_(u"TaskIndex");
        const dao::Field number = lines_(u"LineNumber");
        for (; !lines_.EOF_(); lines_.MoveNext()) {
            const int line = number.Value().toInt();
            // The index runs on into the next task's lines, so the change of key is what ends this
            // minute.
            if (taskKey.Value().toString() != key || line < 1 || line > LastCollectedLine)
                break;
            try {
                collector_.Add(fields_, scope);
                // Comes after Add, so a line refused there does not reach the list-column pages
                // either.
                if (w_.ListColumns && !scope.hat)
                    w_.ListColumns->AddLine(lines_, scope.iq, w_.Mode.SellingPass);
            } catch (const OddLine& odd) {
                s_.Skipped << path + QStringLiteral(", ") + Text(4167) + QLatin1Char(' ') + QString::number(line) +
                                  QStringLiteral(" : ") + odd.reason;
            }
        }
    }

private:
    const CollectionWalk& w_;
    CollectionSums& s_;
    dao::Recordset lines_;
    LineFields fields_;
    LineCollector collector_;
};

QString PathOf(const CollectionWalk& walk, const QString& key)
{
    return walk.TaskPath ? walk.TaskPath(key).trimmed() : key;
}

// The hat minute, counted into the option sums with its own record's option quantity (1 without a record).
void CollectHat(const CollectionWalk& walk, MinuteWalk& minutes)
{
    TaskScope scope;
    scope.main = false;
    scope.option = true;
    scope.hat = true;
    scope.oq = 1;
    dao::Recordset hat = walk.Estimate.OpenRecordset(
        QStringLiteral("SELECT WPRBordValue05 FROM WordProc WHERE WPRIndex = ?"), QVariantList{HatKey});
    // Only a missing record or a null falls back to 1; a stored 0 is kept and makes the hat count
    // for nothing.
    if (!hat.EOF_() && !hat(0).Value().isNull())
        scope.oq = hat(0).Value().toDouble();
    hat.Close();
    minutes.CollectMinute(HatKey, scope, Text(8142));
}

// The cost fields of a task record: its minute's cost and what was typed on it.
struct TaskCostFields {
    dao::Field byTotal, forcedMode, forcedCoeff, minute, forcedUnit, forcedTotal;

    explicit TaskCostFields(const dao::Recordset& r)
        : byTotal(r(u"WPRByTotal")), forcedMode(r(u"WPRForcedMode")), forcedCoeff(r(u"WPRForcedCoeff")),
          minute(r(u"WPRPRDataFromMinute")), forcedUnit(r(u"WPRForcedPricePerUnit")),
          forcedTotal(r(u"WPRForcedTotalPrice"))
    {
    }
};

// Adds the task's cost as its row shows it, `iq` times its basis (unit or total), to the sums:
// a typed cost replaces its minute's; a typed selling price (forced coefficient 0) is no cost.
void AddTaskCost(const TaskCostFields& f, double iq, int arrondiWord, CollectionSums& sums)
{
    const bool byTotal = f.byTotal.Value().toBool();
    const double minute = f.minute.Value().toDouble();
    // A total cost is taken as stored, while a unit cost first goes through the rounding its row
    // is shown with, so the sum agrees with the rows.
    const double own = byTotal ? minute : minute::ShownUnitCost(arrondiWord, minute);
    const QVariant typed = (byTotal ? f.forcedTotal : f.forcedUnit).Value();
    const QVariant coeff = f.forcedCoeff.Value();
    // A typed cost counts only when the forced mode is on, a value is present for the basis in
    // use, and the coefficient is null or not 0.
    const bool costTyped =
        f.forcedMode.Value().toBool() && !typed.isNull() && (coeff.isNull() || coeff.toDouble() != 0);
    const double cost = costTyped ? typed.toDouble() : own;
    sums.TaskCosts += iq * cost;
    // Keeps apart how much typing changed the cost: with iq 3, an own cost of 40 and 50 typed,
    // TaskCosts grows by 150 and TypedCosts by 30.
    sums.TypedCosts += iq * (cost - own);
}

} // namespace

// Finds a name without regard to case or gives it the next free position, so the first spelling
// met is the one kept. When the table is full, Full is set and the amounts still count, under the
// others.
int NameTotals::PositionOf(const QString& name)
{
    for (int s = 0; s < Count; ++s)
        if (Names[std::size_t(s)].compare(name, Qt::CaseInsensitive) == 0)
            return s;
    if (Count == NameSlotCount) {
        Full = true;
        return OthersPosition;
    }
    Names[std::size_t(Count)] = name;
    return Count++;
}

// Marks further kinds, lowest first, until `atLeast` are in use: with only kind 3 used and 3
// wanted, kinds 0 and 1 are added. Kinds already used stay marked.
void NameTotals::CompleteKindsUsed(int atLeast)
{
    int used = int(std::count(KindsUsed.begin(), KindsUsed.end(), true));
    for (std::size_t t = 0; t < KindsUsed.size() && used < atLeast; ++t)
        if (!KindsUsed[t]) {
            KindsUsed[t] = true;
            ++used;
        }
}

QString ShortTaskPath(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.size() <= 80)
        return trimmed;
    // 5 + 3 + 72 characters make exactly the limit of 80; most of the room goes to the end of the
    // path, nearest the task itself.
    return trimmed.left(5) + QStringLiteral("...") + trimmed.right(72);
}

CollectionSums CollectEstimate(const CollectionWalk& walk)
{
    CollectionSums sums;
    MinuteWalk minutes(walk, sums);
    if (walk.Mode.Hat)
        CollectHat(walk, minutes);

    dao::Recordset tasks = walk.Estimate.OpenRecordset(QStringLiteral("WordProc"), dao::dbOpenTable);
    tasks.setIndex(QStringLiteral("ScreenIndex"));
    const dao::Field index = tasks(u"WPRIndex");
    const dao::Field position = tasks(u"WPRPosOnScreen");
    const dao::Field isOption = tasks(u"WPRIsAnOption");
    const dao::Field internalQuantity = tasks(u"WPRInternalQuantity");
    const dao::Field optionQuantity = tasks(u"WPRBordValue05");
    const dao::Field linkText = tasks(u"WPRBordText01");
    const dao::Field linkMark = tasks(u"WPRBordText02");
    const TaskCostFields costs(tasks);
    for (; !tasks.EOF_(); tasks.MoveNext()) {
        QString key = index.Value().toString();
        // Buffer copies and the hat's own record are no tasks of the estimate.
        if (key.startsWith(QLatin1String("FF")) || key == HatKey)
            continue;
        TaskScope scope;
        // When the hat is collected, ordinary tasks no longer count as options, so the option sums
        // then hold the hat alone.
        scope.option = walk.Mode.OptionMode && !walk.Mode.Hat && isOption.Value().toInt() != 0;
        scope.iq = internalQuantity.Value().toDouble();
        scope.oq = optionQuantity.Value().toDouble();
        if (walk.IsChapter && walk.IsChapter(position.Value().toInt()))
            continue;
        // A task with no internal quantity would add only zeros, so it is passed over unless its
        // option quantity still counts.
        if (scope.iq == 0 && !(scope.option && scope.oq != 0))
            continue;
        // A linked option takes its lines from the minute of the task it names by its 16-character
        // key. Its quantities, and the path shown for it, remain its own.
        if (scope.option && linkMark.Value().toString() == QLatin1String("LINKED") &&
            linkText.Value().toString().size() == 16)
            key = linkText.Value().toString();
        const QString path = PathOf(walk, index.Value().toString());
        if (walk.Progress)
            walk.Progress(ShortTaskPath(path));
        minutes.CollectMinute(key, scope, path);
        // The cost comes from the task's record and not from the lines just walked, so lines left
        // out as odd do not lower it. It is weighted by the internal quantity alone, so an option
        // with none adds 0.
        AddTaskCost(costs, scope.iq, walk.Mode.ArrondiWord, sums);
    }
    return sums;
}

} // namespace environment

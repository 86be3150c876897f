/*
 * Carries the task records between the database and the TaskPrice values that the price chain
 * works on. ReadTaskPrices loads them in key order, and both the binary search of FindTask and the
 * forward walk with ReachTaskRecord rely on that order being kept. TakeExactKindAmounts can then
 * sharpen the kind amounts from the minute lines. Before writing, KeepOnlyRealChanges drops the
 * marks of tasks that ended up with their old values, and StoreTaskPrice writes one task to the
 * current record. Nulls are kept apart from zeros and empty texts throughout the optional fields,
 * so that a null comes back as a null.
 */
#include "estimate/bordereau/PriceModel.h"

#include "estimate/minute/LineCosting.h"
#include "startup/GeneralUtilities.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace bordereau {

namespace {

const QString kBuffer = QStringLiteral("FF");

// The number is padded to two digits: prefix "WPRHoursK" and kind 3 give "WPRHoursK03".
QString KindFieldName(const char* prefix, int kind)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(kind, 2, 10, QLatin1Char('0'));
}
// Pairs count from 0 in memory and from 1 in the field names: pair 0 is "WPRBordText01".
QString PairFieldName(const char* prefix, int pair)
{
    return KindFieldName(prefix, pair + 1);
}

// A null stays nullopt and does not become 0, so that Need can raise the null fault later in the
// arithmetic.
Number ReadNumber(const dao::Recordset& records, const char* name)
{
    const QVariant v = records(QLatin1String(name)).Value();
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}
Coefficient ReadCoefficient(const dao::Recordset& records, const char* name)
{
    const Number v = ReadNumber(records, name);
    return v ? Coefficient(float(*v)) : std::nullopt;
}
bool ReadFlag(const dao::Recordset& records, const char* name)
{
    return ReadNumber(records, name).value_or(0) != 0;
}
QString ReadText(const dao::Recordset& records, const char* name)
{
    return records(QLatin1String(name)).Value().toString();
}

QVariant AsVariant(const Number& value)
{
    return value ? QVariant(*value) : QVariant();
}
QVariant AsVariant(const Coefficient& value)
{
    return value ? QVariant(double(*value)) : QVariant();
}
QVariant AsFlag(bool value)
{
    // True is written as -1, the usual Yes value of the database; ReadFlag accepts any non-zero
    // value.
    return value ? -1 : 0;
}

} // namespace

std::vector<TaskPrice> ReadTaskPrices(dao::Recordset& records)
{
    std::vector<TaskPrice> tasks;
    records.setIndex(QStringLiteral("MasterIndex"));
    // Both ends at once mean an empty table, on which MoveFirst would fail.
    if (records.BOF() && records.EOF_())
        return tasks;
    // The kind amounts and bordereau pairs by their fields, found once.
    std::array<dao::Field, startup::KindCount> hours, supplies;
    for (int k = 0; k < startup::KindCount; ++k) {
        hours[std::size_t(k)] = records(KindFieldName("WPRHoursK", k));
        supplies[std::size_t(k)] = records(KindFieldName("WPRSupplyK", k));
    }
    std::array<dao::Field, 5> texts, values;
    for (int pair = 0; pair < 5; ++pair) {
        texts[std::size_t(pair)] = records(PairFieldName("WPRBordText", pair));
        values[std::size_t(pair)] = records(PairFieldName("WPRBordValue", pair));
    }
    for (records.MoveFirst(); !records.EOF_(); records.MoveNext()) {
        TaskPrice t;
        t.Index = ReadText(records, "WPRIndex");
        // The loop stops here instead of skipping: in key order the buffer copies are taken to
        // follow the last task.
        if (t.Index.startsWith(kBuffer, Qt::CaseInsensitive))
            break;
        t.PosOnScreen = records("WPRPosOnScreen").Value().toInt();
        t.Label = ReadText(records, "WPRLabel");
        t.ThirdLines = ReadText(records, "WPRThirdLines");
        t.Quantity = ReadNumber(records, "WPRQuantity");
        t.PricePerUnit = ReadNumber(records, "WPRPricePerUnit");
        t.TotalPrice = ReadNumber(records, "WPRTotalPrice");
        t.Coeff = ReadCoefficient(records, "WPRCoeff");
        // A null leaves ByTotal empty. Such a task is not priced by unit, yet it is written back
        // as null and not as a flag.
        if (const Number byTotal = ReadNumber(records, "WPRByTotal"))
            t.ByTotal = *byTotal != 0;
        t.ForcedMode = ReadFlag(records, "WPRForcedMode");
        t.ForcedPricePerUnit = ReadNumber(records, "WPRForcedPricePerUnit");
        t.ForcedTotalPrice = ReadNumber(records, "WPRForcedTotalPrice");
        t.ForcedCoeff = ReadCoefficient(records, "WPRForcedCoeff");
        t.DataIsWrong = ReadFlag(records, "WPRDataIsWrong");
        t.PRDataFromMinute = ReadNumber(records, "WPRPRDataFromMinute");
        t.IsAMinute = ReadFlag(records, "WPRIsAMinute");
        t.SellingPricePerUnit = ReadNumber(records, "WPRSellingPricePerUnit");
        t.SellingTotalPrice = ReadNumber(records, "WPRSellingTotalPrice");
        t.ForcedSellingPricePerUnit = ReadNumber(records, "WPRForcedSellingPricePerUnit");
        t.ForcedSellingTotalPrice = ReadNumber(records, "WPRForcedSellingTotalPrice");
        t.InternalQuantity = ReadNumber(records, "WPRInternalQuantity");
        if (const Number option = ReadNumber(records, "WPRIsAnOption"))
            t.IsAnOption = int(*option);
        t.PVFromMinute = ReadNumber(records, "WPRPVFromMinute");
        for (std::size_t k = 0; k < std::size_t(startup::KindCount); ++k) {
            // Reading as float keeps the stored single-precision value, which TakeExactKindAmounts
            // later compares with the sums; a null gives 0.
            t.HoursK[k] = hours[k].Value().toFloat();
            t.SupplyK[k] = supplies[k].Value().toFloat();
        }
        for (std::size_t pair = 0; pair < 5; ++pair) {
            const QVariant text = texts[pair].Value();
            // A null text must stay distinct from an empty one, because CarriesLinkMark asks
            // whether the first text is present at all.
            if (text.isValid() && !text.isNull())
                t.BordText[pair] = text.toString();
            const QVariant value = values[pair].Value();
            if (value.isValid() && !value.isNull())
                t.BordValue[pair] = value.toDouble();
        }
        t.PVAfterCoeffs = ReadNumber(records, "WPRPVAfterCoeffs");
        t.depth = startup::GetTaskIndexDepth(t.Index);
        tasks.push_back(std::move(t));
    }
    return tasks;
}

void TakeExactKindAmounts(const dao::Database& estimate, std::vector<TaskPrice>& tasks)
{
    // The lines the minute recalculation sums into the task's kind amounts, in its order.
    dao::Recordset lines = estimate.OpenRecordset(
        QStringLiteral("SELECT TaskIndex, SupplyKind, TotalSupply, TimeKind, TotalAmountForTime FROM Minute "
                       "WHERE LineNumber BETWEEN 1 AND %1 ORDER BY TaskIndex, LineNumber")
            .arg(LastMinuteLine),
        {}, dao::dbOpenSnapshot);
    TaskPrice* task = nullptr;
    std::array<double, startup::KindCount> hours{}, supplies{};
    // Compares the finished sums with the task's amounts in single precision. Lines of 0.1 and 0.2
    // add up to a double that rounds to the stored 0.3, so the double replaces it; a stored 12.5
    // against lines adding up to 13 stays as it is.
    auto settle = [&] {
        if (!task)
            return;
        for (std::size_t k = 0; k < std::size_t(startup::KindCount); ++k) {
            if (float(hours[k]) == float(task->HoursK[k]))
                task->HoursK[k] = hours[k];
            if (float(supplies[k]) == float(task->SupplyK[k]))
                task->SupplyK[k] = supplies[k];
        }
    };
    QString key;
    // The `first` flag opens a group even when the first line's key is empty and so equals the
    // initial `key`.
    for (bool first = true; !lines.EOF_(); lines.MoveNext(), first = false) {
        if (const QString lineKey = lines(0).Value().toString(); first || lineKey != key) {
            // The previous task must be settled before the pointer and the sums are reset for the
            // next one.
            settle();
            key = lineKey;
            task = FindTask(tasks, key);
            // FindTask may return the next higher key, so the key is checked again; the lines of
            // an unknown task are summed but go nowhere.
            if (task && task->Index != key)
                task = nullptr;
            hours.fill(0);
            supplies.fill(0);
        }
        // Supply and time of one line are booked separately, as they can belong to different
        // kinds.
        supplies[std::size_t(minute::KindInRange(lines(1).Value().toInt()))] += lines(2).Value().toDouble();
        hours[std::size_t(minute::KindInRange(lines(3).Value().toInt()))] += lines(4).Value().toDouble();
    }
    // No change of key follows the last group, so it is settled here.
    settle();
}

// `records` must already stand on the task's own record, as ReachTaskRecord arranges. Key, screen
// position, label and third lines are not written.
void StoreTaskPrice(dao::Recordset& records, const TaskPrice& t)
{
    records.Edit();
    auto set = [&](const char* name, const QVariant& value) { records(QLatin1String(name)).setValue(value); };
    set("WPRQuantity", AsVariant(t.Quantity));
    set("WPRPricePerUnit", AsVariant(t.PricePerUnit));
    set("WPRTotalPrice", AsVariant(t.TotalPrice));
    set("WPRCoeff", AsVariant(t.Coeff));
    set("WPRByTotal", t.ByTotal ? AsFlag(*t.ByTotal) : QVariant());
    set("WPRForcedMode", AsFlag(t.ForcedMode));
    set("WPRForcedPricePerUnit", AsVariant(t.ForcedPricePerUnit));
    set("WPRForcedTotalPrice", AsVariant(t.ForcedTotalPrice));
    set("WPRForcedCoeff", AsVariant(t.ForcedCoeff));
    set("WPRDataIsWrong", AsFlag(t.DataIsWrong));
    set("WPRPRDataFromMinute", AsVariant(t.PRDataFromMinute));
    set("WPRIsAMinute", AsFlag(t.IsAMinute));
    set("WPRSellingPricePerUnit", AsVariant(t.SellingPricePerUnit));
    set("WPRSellingTotalPrice", AsVariant(t.SellingTotalPrice));
    set("WPRForcedSellingPricePerUnit", AsVariant(t.ForcedSellingPricePerUnit));
    set("WPRForcedSellingTotalPrice", AsVariant(t.ForcedSellingTotalPrice));
    set("WPRInternalQuantity", AsVariant(t.InternalQuantity));
    set("WPRIsAnOption", t.IsAnOption ? QVariant(*t.IsAnOption) : QVariant());
    set("WPRPVFromMinute", AsVariant(t.PVFromMinute));
    // The kind amounts are written only when they were replaced; merely sharpening them in memory
    // does not set this mark.
    if (t.kindsChanged) {
        for (int k = 0; k < startup::KindCount; ++k) {
            records(KindFieldName("WPRHoursK", k)).setValue(t.HoursK[std::size_t(k)]);
            records(KindFieldName("WPRSupplyK", k)).setValue(t.SupplyK[std::size_t(k)]);
        }
    }
    for (int pair = 0; pair < 5; ++pair) {
        const auto& text = t.BordText[std::size_t(pair)];
        records(PairFieldName("WPRBordText", pair)).setValue(text ? QVariant(*text) : QVariant());
        records(PairFieldName("WPRBordValue", pair)).setValue(AsVariant(t.BordValue[std::size_t(pair)]));
    }
    set("WPRPVAfterCoeffs", AsVariant(t.PVAfterCoeffs));
    records.Update();
}

// Tasks are matched by position, so both lists must have the same order. Kind amounts are compared
// too: against a copy taken before TakeExactKindAmounts, a sharpened task still looks different
// and keeps its mark.
void KeepOnlyRealChanges(std::vector<TaskPrice>& tasks, const std::vector<TaskPrice>& asRead)
{
    auto stored = [](const TaskPrice& t) {
        // The tuple holds references, so nothing is copied. The comparison is exact, and null
        // differs from 0. A new field in StoreTaskPrice must be added here too, or a change to it
        // alone would be dropped.
        return std::tie(t.Quantity, t.PricePerUnit, t.TotalPrice, t.Coeff, t.ByTotal, t.ForcedMode,
                        t.ForcedPricePerUnit, t.ForcedTotalPrice, t.ForcedCoeff, t.DataIsWrong, t.PRDataFromMinute,
                        t.IsAMinute, t.SellingPricePerUnit, t.SellingTotalPrice, t.ForcedSellingPricePerUnit,
                        t.ForcedSellingTotalPrice, t.InternalQuantity, t.IsAnOption, t.PVFromMinute, t.HoursK,
                        t.SupplyK, t.BordText, t.BordValue, t.PVAfterCoeffs);
    };
    for (std::size_t i = 0; i < tasks.size() && i < asRead.size(); ++i)
        if (tasks[i].changed && stored(tasks[i]) == stored(asRead[i]))
            tasks[i].changed = tasks[i].kindsChanged = false;
}

bool ReachTaskRecord(dao::Recordset& records, const TaskPrice& task)
{
    auto here = [&] {
        return !records.EOF_() && records("WPRIndex").Value().toString() == task.Index &&
               records("WPRPosOnScreen").Value().toInt() == task.PosOnScreen;
    };
    // In a walk in step with the tasks the record is already the right one, and no search is
    // needed.
    if (here())
        return true;
    // When the walk is out of step, key and screen position together find the record; this needs
    // "MasterIndex" to be the active index.
    records.Seek(u"=", {task.Index, task.PosOnScreen});
    return !records.NoMatch();
}

TaskPrice* FindTask(std::vector<TaskPrice>& tasks, const QString& key)
{
    // Gives the first task whose key is not below `key`: with tasks "01" and "03", a search for
    // "02" returns "03". Callers that need an exact match compare Index themselves. Only a key
    // above all tasks gives nullptr.
    const auto at = std::lower_bound(tasks.begin(), tasks.end(), key,
                                     [](const TaskPrice& t, const QString& k) { return t.Index < k; });
    return at == tasks.end() ? nullptr : &*at;
}

std::vector<TaskPrice*> InScreenOrder(std::vector<TaskPrice>& tasks)
{
    // The pointers lead into `tasks`, so they hold only as long as that vector is neither resized
    // nor reordered.
    std::vector<TaskPrice*> order;
    order.reserve(tasks.size());
    for (TaskPrice& t : tasks)
        order.push_back(&t);
    std::sort(order.begin(), order.end(), [](const TaskPrice* a, const TaskPrice* b) {
        // Equal screen positions fall back to the key, since std::sort does not keep the order of
        // equal elements.
        return a->PosOnScreen != b->PosOnScreen ? a->PosOnScreen < b->PosOnScreen : a->Index < b->Index;
    });
    return order;
}

bool CarriesLinkMark(const TaskPrice& task)
{
    return task.BordText[1] && task.BordText[1]->compare(QLatin1String("LINKED"), Qt::CaseInsensitive) == 0 &&
           task.BordText[0].has_value();
}

std::optional<qint64> LinkNumberOf(const TaskPrice& task)
{
    if (!task.BordValue[0])
        return std::nullopt;
    // Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    return qint64(std::nearbyint(*task.BordValue[0]));
}

void RemoveLink(TaskPrice& task)
{
    // Emptying this text is what ends the link for CarriesLinkMark. The number becomes 0 and not
    // null, so LinkNumberOf then returns 0 instead of nullopt.
    task.BordText[1] = QString();
    task.BordText[0] = QString();
    task.BordValue[0] = 0;
    task.changed = true;
}

} // namespace bordereau

/*
 * Loads the supply kinds, currencies and labour rates of an estimate into the global arrays of its
 * slot, correcting stored texts on the way, and builds the minute's kind lists from those arrays.
 * Each load walks its table through WalkKindRecords, and a record's place in the walk, not a
 * stored number, is its index in the arrays. The loads can write to the estimate, so it must
 * accept changes. FillKindLists reads the arrays alone and can run again without the file.
 * ReadEstimateLanguage supplies the language from which the rates' time units are converted.
 */
#include "estimate/minute/MinuteKindLists.h"

#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteSheetState.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"

#include <cmath>

namespace minute {

using startup::Text;

namespace {

constexpr int KindRecordCount = 99;

QString FieldText(const dao::Recordset& records, const char* field)
{
    const QVariant value = records(QLatin1String(field)).Value();
    return value.isNull() ? QString() : value.toString();
}

double FieldNumber(const dao::Recordset& records, const char* field)
{
    return records(QLatin1String(field)).Value().toDouble();
}

// Walks the first 99 records of `table` in the order of `index`; `read(n)` for each.
template <typename Read>
void WalkKindRecords(const dao::Database& estimate, const char* table, const char* index, Read&& read)
{
    dao::Recordset records = estimate.OpenRecordset(QLatin1String(table), dao::dbOpenTable);
    records.setIndex(QLatin1String(index));
    records.MoveFirst();
    for (int n = 1; n <= KindRecordCount; ++n) {
        if (n > 1)
            records.MoveNext();
        // A table of fewer than 99 records ends in error 3021, DAO's "No current record"; what was
        // read before stays in the arrays.
        if (records.EOF_())
            dao::Fail(3021);
        read(n, records);
    }
}

// Edits the current record without moving off it, so a walk can call this between two MoveNext
// steps.
void SetField(dao::Recordset& records, const char* field, const QVariant& value)
{
    records.Edit();
    records(QLatin1String(field)).setValue(value);
    records.Update();
}

void LoadSupplyKinds(const dao::Database& estimate, int slot)
{
    auto& names = startup::G().Estimates.SupplyKindNames[std::size_t(slot)];
    WalkKindRecords(estimate, "SupplyKind", "SupplyKindIndex", [&](int n, dao::Recordset& records) {
        // Trimmed before the cut, so leading blanks do not use up the 50 characters.
        names[std::size_t(n)] = FieldText(records, "SupplyKindDescription").trimmed().left(50);
    });
}

void LoadCurrencies(const dao::Database& estimate, int slot, const QString& masterMoney)
{
    auto& e = startup::G().Estimates;
    auto& codes = e.CurrencyCodes[std::size_t(slot)];
    auto& rates = e.CurrencyRates[std::size_t(slot)];
    // The walk starts at 1, so entry 0 belongs to no record and is given its rate here.
    rates[0] = 1;
    int firstEmpty = 0;
    bool baseFound = false;
    WalkKindRecords(estimate, "CurrencyTable", "CurrencyIndex", [&](int n, dao::Recordset& records) {
        const QString stored = FieldText(records, "MoneyDescription");
        QString code = stored.left(3).toUpper().trimmed();
        // Tested before duplicates are blanked below, so a record emptied there is not taken as
        // the free place in this load.
        if (code.isEmpty() && firstEmpty == 0)
            firstEmpty = n;
        if (!code.isEmpty() && code.compare(masterMoney.trimmed(), Qt::CaseInsensitive) == 0)
            baseFound = true;
        const double rate = FieldNumber(records, "KMoneyVersusBasis");
        rates[std::size_t(n)] = rate > 0 ? rate : 0;
        // Renamed ahead of the duplicate test: with "FRF" in record 2 and "FFR" in record 5,
        // record 5 becomes a duplicate and is blanked.
        if (code == QLatin1String("FFR"))
            code = QStringLiteral("FRF");
        // The first record with a code keeps it; a later one is blanked here and, by the write
        // below, in the table.
        for (int earlier = 1; earlier < n && !code.isEmpty(); ++earlier)
            if (codes[std::size_t(earlier)].text().trimmed() == code)
                code.clear();
        codes[std::size_t(n)] = code;
        // Padding makes a null field equal to an empty code, and case is ignored, so neither
        // causes a write. A stored text longer than its code differs and is cut back to it.
        if (stored.leftJustified(3).compare(code.leftJustified(3), Qt::CaseInsensitive) != 0)
            SetField(records, "MoneyDescription", code);
    });
    // Without an empty record there is no place for the master currency, and the table is left as
    // it is.
    if (firstEmpty == 0 || baseFound)
        return;
    codes[std::size_t(firstEmpty)] = masterMoney.trimmed();
    rates[std::size_t(firstEmpty)] = 1;
    dao::Recordset records = estimate.OpenRecordset(QStringLiteral("CurrencyTable"), dao::dbOpenTable);
    records.setIndex(QStringLiteral("CurrencyIndex"));
    // Moving on by firstEmpty - 1 from the first record reaches the one the walk numbered
    // firstEmpty: for 4, three steps. It needs the same index as the walk.
    records.Move(firstEmpty - 1);
    records.Edit();
    records(QStringLiteral("MoneyDescription")).setValue(masterMoney);
    records(QStringLiteral("KMoneyVersusBasis")).setValue(1.0);
    records(QStringLiteral("KBasisVersusMoney")).setValue(1.0);
    records.Update();
}

// A description without up to two leading "[..]" tags.
QString WithoutRateTags(QString description)
{
    // Each pass cuts through the first "]" found, so "[a][b] Name" becomes "Name". A description
    // without "]" comes back untrimmed.
    for (int pass = 0; pass < 2 && description.contains(QLatin1Char(']')); ++pass)
        description = description.mid(description.indexOf(QLatin1Char(']')) + 1).trimmed();
    return description;
}

// A time unit written in the estimate's language, in the program's; unchanged when it is none.
QString UnitInProgramLanguage(const QString& unit, const EstimateLanguage& language)
{
    // The words are looked up in the estimate's TimeUnitWords; the number beside each is the
    // program's text for the same unit.
    static const std::pair<const char*, int> units[] = {{"Heure", 3079},   {"Minute", 4671}, {"Seconde", 5918},
                                                        {"Semaine", 5947}, {"Mois", 4759},   {"Jour", 3654}};
    for (const auto& [code, text] : units)
        if (unit.compare(startup::CVMULTILANG(QLatin1String(code), language.TimeUnitWords), Qt::CaseInsensitive) == 0)
            return Text(text);
    return unit;
}

void LoadHoursRates(const dao::Database& estimate, int slot, const EstimateLanguage& language)
{
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    WalkKindRecords(estimate, "HoursRates", "HoursRatesIndex", [&](int n, dao::Recordset& records) {
        const auto k = std::size_t(n);
        e.HoursRateBaseValues[s][k] = FieldNumber(records, "HoursRatesInBasisDouble");
        QString description = FieldText(records, "HoursRatesDescription");
        // Text 3079 stays the unit for a record without a description, whose stored unit is not
        // read, and for one whose unit is null, which is then stored as empty.
        QString unit = Text(3079);
        if (!description.isEmpty()) {
            if (records(QStringLiteral("HoursRatesUnit")).Value().isNull())
                SetField(records, "HoursRatesUnit", QString());
            else
                unit = FieldText(records, "HoursRatesUnit");
            // An unknown unit comes back unchanged from the conversion and causes no write.
            if (language.Differs)
                if (const QString converted = UnitInProgramLanguage(unit, language); converted != unit) {
                    unit = converted;
                    SetField(records, "HoursRatesUnit", unit);
                }
            const QString untagged = WithoutRateTags(description);
            if (description.contains(QLatin1Char(']')))
                SetField(records, "HoursRatesDescription", untagged);
            description = untagged.trimmed();
        }
        e.HoursRateNames[s][k] = description;
        const double hours = FieldNumber(records, "UnitPerHour");
        e.HoursRateUnitsPerHour[s][k] = hours != 0 ? hours : 1;
        e.HoursRateUnitNames[s][k] = RateUnitName(e.HoursRateUnitsPerHour[s][k], unit);
        e.HoursRateValues[s][k] = FieldNumber(records, "HoursRatesValue");
        e.HoursRateCurrencies[s][k] = qint16(records(QStringLiteral("HoursRatesMoney")).Value().toInt());
    });
}

bool Same(double a, double b)
{
    // The tolerance is relative for large values and 1e-9 for those up to 1; 1/60 and 1/3600 have
    // no exact binary form, so a plain == could miss them.
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

EstimateLanguage ReadEstimateLanguage(const dao::Database& estimate)
{
    const QString current = Text(7005);
    // A file without its text options (the next save writes them again) holds no marker either.
    dao::Recordset options;
    if (dao::ErrorNumberOf([&] {
            options = estimate.OpenRecordset(QStringLiteral("OptionsTextTable"), dao::dbOpenTable);
            options.setIndex(QStringLiteral("OptionTextIndex"));
        }) != 0)
        return {current, false};
    options.Seek("=", {QStringLiteral("TheString_7005")});
    if (options.NoMatch())
        return {current, false};
    QString stored;
    // The marker is there but its value cannot be read: the language then counts as different,
    // with no name.
    if (dao::ErrorNumberOf([&] { stored = options(QStringLiteral("OptionTextValue")).Value().toString(); }) != 0)
        return {QString(), true};
    if (stored.compare(current, Qt::CaseInsensitive) != 0)
        return {stored, true};
    return {current, false};
}

QString RateUnitName(double hours, const QString& current)
{
    if (Same(hours, 1.0 / 3600))
        return Text(5918);
    if (Same(hours, 1.0 / 60))
        return Text(4671);
    if (Same(hours, 1))
        return Text(3079);
    // The length sets the unit, but a longer current unit is kept: 8 hours give text 3654 unless
    // the current unit is text 5947 or 4759. The same holds up to 168 hours, 7 days, where only
    // text 4759 is kept; up to 744, 31 days, text 4759 is the one answer.
    if (hours > 1 && hours <= 24)
        return current == Text(5947) || current == Text(4759) ? current : Text(3654);
    if (hours > 24 && hours <= 168)
        return current == Text(4759) ? current : Text(5947);
    if (hours > 168 && hours <= 744)
        return Text(4759);
    // Reached above 744 hours and for lengths below 1 that are neither a minute nor a second, such
    // as 0.5.
    return QStringLiteral("???");
}

void FillKindLists(int slot, bool nameFirst, MinuteSheetState& state)
{
    const auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    // Shared by the three lists: each loop overwrites entries 1 to 99, and entry 0 stays false.
    std::array<bool, 100> present{};
    for (int n = 1; n < 100; ++n)
        present[std::size_t(n)] = !e.SupplyKindNames[s][std::size_t(n)].trimmed().isEmpty();
    state.SupplyList = KindListItems(e.SupplyKindNames[s], present, nameFirst);
    std::array<QString, 100> codes;
    for (int n = 1; n < 100; ++n) {
        codes[std::size_t(n)] = e.CurrencyCodes[s][std::size_t(n)].text().leftJustified(3);
        // Trimmed again because the padding turns an empty code into three blanks.
        present[std::size_t(n)] = !codes[std::size_t(n)].trimmed().isEmpty();
    }
    state.CurrencyList = KindListItems(codes, present, nameFirst);
    // A rate counts as present by its base value, not its name, so one without a description can
    // be present.
    for (int n = 1; n < 100; ++n)
        present[std::size_t(n)] = e.HoursRateBaseValues[s][std::size_t(n)] != 0;
    state.HoursList = KindListItems(e.HoursRateNames[s], present, nameFirst);
}

void LoadKindsCurrenciesAndRates(const dao::Database& estimate, int slot, const QString& masterMoney, bool nameFirst,
                                 const EstimateLanguage& language, MinuteSheetState& state)
{
    LoadSupplyKinds(estimate, slot);
    LoadCurrencies(estimate, slot, masterMoney);
    LoadHoursRates(estimate, slot, language);
    // Comes last because it reads the arrays the loads fill; if a load fails, the lists in `state`
    // stay as they were.
    FillKindLists(slot, nameFirst, state);
}

} // namespace minute

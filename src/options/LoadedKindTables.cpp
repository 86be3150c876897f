/*
 * Copies three numbered tables from a source estimate's file into a target's, and fills the
 * program's arrays for the target slot along the way. EachLoadedRecord drives the three loads: it
 * pairs records by number and hands both to a lambda, which sets the array entries and writes the
 * target record. File and arrays may differ afterwards, since unit words are translated, zero
 * lengths replaced and repeated currency codes blanked in the arrays alone. HoursRateUnitName and
 * CurrencyCodeOf hold the naming rules and change no state.
 */
#include "options/LoadedKindTables.h"

#include "estimatefile/EstimateOptions.h"
#include "platform/dao/Dao.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/WindowSlots.h"

#include <array>
#include <functional>
#include <optional>

namespace options {

using startup::Text;

namespace {

// The record number also serves directly as an array index, so the slot's arrays need entries 0 to
// 99; entry 0 has no record.
constexpr int LoadedKindCount = 99;

// The unit code words with the text of each one's word in the program's language.
struct UnitWord {
    // The key looked up in the source's word list; it must name the same unit as `text`, or rates
    // would be translated to another unit.
    const char* code;
    int text;
};
constexpr std::array<UnitWord, 6> LoadedUnitWords{
    {{"Heure", 3079}, {"Minute", 4671}, {"Seconde", 5918}, {"Semaine", 5947}, {"Mois", 4759}, {"Jour", 3654}}};

// A null field counts as 0, which is what QVariant converts it to.
double LoadedNumber(const dao::Recordset& records, const char* field)
{
    return records(QLatin1String(field)).Value().toDouble();
}

QString LoadedText(const dao::Recordset& records, const char* field)
{
    const QVariant value = records(QLatin1String(field)).Value();
    return value.isNull() ? QString() : value.toString();
}

// For each record 1..99 of `table` present in both files: `copy(n, source, target)`
// with the target record in edit, then stored.
void EachLoadedRecord(const dao::Database& source, const dao::Database& target, const QString& table,
                      const QString& index, const std::function<void(int, dao::Recordset&, dao::Recordset&)>& copy)
{
    dao::Recordset from = source.OpenRecordset(table, dao::dbOpenTable);
    dao::Recordset to = target.OpenRecordset(table, dao::dbOpenTable);
    from.setIndex(index);
    to.setIndex(index);
    for (int n = 1; n <= LoadedKindCount; ++n) {
        from.Seek(u"=", {n});
        // A number missing from either file is passed over: the target gains and loses no record,
        // and the slot's entries for that number stay as they were.
        if (from.NoMatch())
            continue;
        to.Seek(u"=", {n});
        if (to.NoMatch())
            continue;
        // DAO accepts field values only between Edit and Update, and without Update they would be
        // dropped.
        to.Edit();
        copy(n, from, to);
        to.Update();
    }
    from.Close();
    to.Close();
}

// The program's word of the unit that the source's list `sourceWords` spells `unit`.
std::optional<QString> OwnUnitWord(const QString& unit, const QString& sourceWords)
{
    // The words are compared in the source's language; a unit that matches none of the six gives
    // no value, and the caller then keeps it as stored.
    for (const UnitWord& word : LoadedUnitWords)
        if (unit == startup::CVMULTILANG(QLatin1String(word.code), sourceWords))
            return Text(word.text);
    return std::nullopt;
}

// Every field of the source record but the index.
void CopyLoadedFields(const dao::Recordset& from, dao::Recordset& to)
{
    // Starts at field 1 because field 0 is the record's own number. Fields are matched by name, so
    // their order in the target does not matter.
    const dao::FieldCollection fields = from.Fields();
    for (int i = 1; i < fields.Count(); ++i)
        to(fields[i].Name()).setValue(fields[i].Value());
}

} // namespace

QString HoursRateUnitName(double unitsPerHour, const QString& unit)
{
    if (unitsPerHour == 1.0 / 3600)
        return Text(5918);
    if (unitsPerHour == 1.0 / 60)
        return Text(4671);
    if (unitsPerHour == 1)
        return Text(3079);
    // For a length of 8 the result is the day word, unless `unit` is the week or month word.
    // Likewise 40 gives the week word unless `unit` is the month word, and 200 gives the month
    // word.
    if (unitsPerHour > 1 && unitsPerHour <= 24)
        return unit == Text(5947) || unit == Text(4759) ? unit : Text(3654);
    if (unitsPerHour > 24 && unitsPerHour <= 168)
        return unit == Text(4759) ? unit : Text(5947);
    if (unitsPerHour > 168 && unitsPerHour <= 744)
        return Text(4759);
    return QStringLiteral("???");
}

QString CurrencyCodeOf(const QString& description)
{
    if (description.isEmpty())
        return {};
    // "usd dollar" gives "USD". Trimming comes last, so that "FF francs", cut to "FF ", still
    // matches "FF" below.
    const QString code = description.left(3).leftJustified(3).toUpper().trimmed();
    if (code == QStringLiteral("€"))
        return QStringLiteral("EUR");
    if (code == QLatin1String("FF") || code == QLatin1String("FFR"))
        return QStringLiteral("FRF");
    return code;
}

bool LoadHoursRates(const dao::Database& source, const dao::Database& target, int slot)
{
    const std::optional<QString> sourceUnits =
        estimatefile::ReadEstimateTextOption(source, QStringLiteral("TheString_7005"));
    // Without a stored word list the source's language is unknown, and units are taken as they
    // stand.
    const bool convert = sourceUnits && *sourceUnits != Text(7005);
    bool converted = false;
    startup::EstimateSlotArrays& e = startup::G().Estimates;
    const std::size_t s = std::size_t(slot);
    EachLoadedRecord(source, target, QStringLiteral("HoursRates"), QStringLiteral("HoursRatesIndex"),
                     [&](int n, dao::Recordset& from, dao::Recordset& to) {
                         const std::size_t j = std::size_t(n);
                         e.HoursRateBaseValues[s][j] = LoadedNumber(from, "HoursRatesInBasisDouble");
                         const QString description = LoadedText(from, "HoursRatesDescription");
                         QString unit = Text(3079);
                         if (!description.isEmpty()) {
                             const QVariant stored = from(u"HoursRatesUnit").Value();
                             unit = stored.isNull() ? Text(3079) : stored.toString().trimmed();
                             // Translation must precede HoursRateUnitName, which recognises the
                             // week and month only by the program's own words.
                             if (const std::optional<QString> own =
                                     convert ? OwnUnitWord(unit, *sourceUnits) : std::nullopt) {
                                 unit = *own;
                                 converted = true;
                             }
                         }
                         e.HoursRateNames[s][j] = description.trimmed();
                         const double length = LoadedNumber(from, "UnitPerHour");
                         // A zero or null length becomes 1, which names the unit as the hour.
                         e.HoursRateUnitsPerHour[s][j] = length != 0 ? length : 1;
                         e.HoursRateUnitNames[s][j] = HoursRateUnitName(e.HoursRateUnitsPerHour[s][j], unit);
                         e.HoursRateCurrencies[s][j] = qint16(from(u"HoursRatesMoney").Value().toInt());
                         e.HoursRateValues[s][j] = LoadedNumber(from, "HoursRatesValue");
                         CopyLoadedFields(from, to);
                     });
    return converted;
}

void LoadCurrencies(const dao::Database& source, const dao::Database& target, int slot)
{
    startup::EstimateSlotArrays& e = startup::G().Estimates;
    auto& codes = e.CurrencyCodes[std::size_t(slot)];
    auto& rates = e.CurrencyRates[std::size_t(slot)];
    // Entry 0 is the basis itself, and no record sets it.
    rates[0] = 1;
    EachLoadedRecord(source, target, QStringLiteral("CurrencyTable"), QStringLiteral("CurrencyIndex"),
                     [&](int n, dao::Recordset& from, dao::Recordset& to) {
                         rates[std::size_t(n)] = LoadedNumber(from, "KMoneyVersusBasis");
                         QString code = CurrencyCodeOf(LoadedText(from, "MoneyDescription"));
                         // A code already held by a lower number is blanked, so the first one
                         // wins: with "USD" in 2 and 5, entry 5 becomes empty. Numbers skipped by
                         // the load still count, with the target's own codes.
                         for (int earlier = 1; earlier < n && !code.isEmpty(); ++earlier)
                             if (codes[std::size_t(earlier)].text().trimmed() == code)
                                 code.clear();
                         codes[std::size_t(n)] = code;
                         CopyLoadedFields(from, to);
                     });
}

void LoadSupplyKinds(const dao::Database& source, const dao::Database& target, int slot)
{
    auto& names = startup::G().Estimates.SupplyKindNames[std::size_t(slot)];
    EachLoadedRecord(source, target, QStringLiteral("SupplyKind"), QStringLiteral("SupplyKindIndex"),
                     [&](int n, dao::Recordset& from, dao::Recordset& to) {
                         // Trimmed again after the cut, since the 50th character may be a space.
                         const QString name = LoadedText(from, "SupplyKindDescription").trimmed().left(50).trimmed();
                         names[std::size_t(n)] = name;
                         // Only the name is taken over; the record's other fields keep the
                         // target's values.
                         to(u"SupplyKindDescription").setValue(name);
                     });
}

} // namespace options

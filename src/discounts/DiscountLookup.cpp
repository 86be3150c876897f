#include "discounts/DiscountLookup.h"

#include "discounts/DiscountContext.h"
#include "discounts/NoPriceMarker.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <optional>

namespace discounts {

namespace {

const QString GenericTariff = QStringLiteral("Tarif Générique");
constexpr qint64 WidestRange = 10000000; // days
constexpr double HighestRate = 99.99;

struct ContextSearch {
    QString project;
    bool purchase = false;
};

// The project searched and the mode of a context text.
ContextSearch SearchOfContext(const QString& context)
{
    const QString text = context.trimmed();
    const QString upper = text.toUpper();
    if (upper == QLatin1String("ACHATS") || upper == (GenericTariff + QStringLiteral(" Achats")).toUpper())
        return {GenericTariff, true};
    if (upper == GenericTariff.toUpper() || upper == (GenericTariff + QStringLiteral(" Etudes")).toUpper())
        return {GenericTariff, false};
    if (const qsizetype at = upper.indexOf(QLatin1String("(ACHATS)")); at >= 0)
        return {text.left(at).trimmed(), true};
    if (const qsizetype at = upper.indexOf(QLatin1String("(ETUDES)")); at >= 0)
        return {text.left(at).trimmed(), false};
    return {text, false};
}

struct ContextRow {
    double price = 0;
    double rebate = 0;
    std::optional<double> purchaseCoefficient;
};

QDate DateOf(const QVariant& value)
{
    return value.isValid() ? value.toDateTime().date() : QDate();
}

bool SameKey(const QVariant& value, const QString& key)
{
    return value.toString().trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

// One pass over the rows of the group that starts at the current row: the
// narrowest range valid on `day` whose rebate `accepts` takes; a row without a
// usable public price still narrows the range.
std::optional<ContextRow> PassOverGroup(dao::Recordset& rows, const QByteArray& first, const QStringList& keys,
                                        const QDate& day, bool (*accepts)(double))
{
    rows.setBookmark(first);
    std::optional<ContextRow> taken;
    qint64 best = WidestRange;
    for (; !rows.EOF_(); rows.MoveNext()) {
        if (!SameKey(rows(0).Value(), keys[0]) || !SameKey(rows(1).Value(), keys[1]) ||
            !SameKey(rows(2).Value(), keys[2]))
            break;
        const QVariant rebate = rows(u"rebate").Value();
        const QDate lower = DateOf(rows(u"lowerdate").Value());
        const QDate upper = DateOf(rows(u"upperdate").Value());
        if (!rebate.isValid() || !lower.isValid() || !upper.isValid() || day < lower || day > upper ||
            !accepts(rebate.toDouble()))
            continue;
        const qint64 width = lower.daysTo(upper);
        if (width >= best)
            continue;
        best = width;
        const QVariant price = rows(u"PublicPrice").Value();
        if (!price.isValid() || price.toDouble() < 0)
            continue;
        // A Null or missing coefficient is none, whatever an earlier row held.
        QVariant coefficient;
        dao::ErrorNumberOf([&] { coefficient = rows(u"KPurchase").Value(); });
        taken = ContextRow{price.toDouble(), rebate.toDouble(),
                           coefficient.isValid() ? std::optional(coefficient.toDouble()) : std::nullopt};
    }
    return taken;
}

// The contextual row of `project` for the supplier code and family of the
// discount row: a net-price row first, else a discount row.
std::optional<ContextRow> SearchProject(dao::Recordset rows, const QString& project, const QString& code,
                                        const QString& family, const QDate& day)
{
    std::optional<ContextRow> taken;
    dao::ErrorNumberOf([&] {
        rows.Seek(u"=", {project, code, family});
        if (rows.NoMatch())
            return;
        const QByteArray first = rows.Bookmark();
        const QStringList keys{project.trimmed(), code.trimmed(), family};
        taken = PassOverGroup(rows, first, keys, day, [](double rebate) { return rebate == 0; });
        if (!taken)
            taken = PassOverGroup(rows, first, keys, day,
                                  [](double rebate) { return rebate >= 0 && rebate <= HighestRate; });
    });
    return taken;
}

// The rebate of the context's row; nullopt, with the no-price marker, when none is valid.
std::optional<double> ContextualRebate(const DiscountContext& context, const dao::Recordset& contextRebates,
                                       const dao::Recordset& discounts, double& contextPrice)
{
    const ContextSearch search = SearchOfContext(context.name);
    const QDate day = context.date != 0 ? dao::SerialToDate(context.date).date() : QDate::currentDate();
    QString code, family;
    dao::ErrorNumberOf([&] {
        code = discounts(u"code_fab").Value().toString();
        family = discounts(u"fampr").Value().toString().trimmed().toUpper();
    });
    std::optional<ContextRow> row = SearchProject(contextRebates, search.project, code, family, day);
    if (!row && search.project != GenericTariff)
        row = SearchProject(contextRebates, GenericTariff, code, family, day);
    if (!row) {
        contextPrice = NoPriceMarker;
        return std::nullopt;
    }
    contextPrice = row->price;
    // Studied, the rebate is weighted by the purchase coefficient, up to the highest discount a line takes.
    if (!search.purchase && row->rebate > 0 && row->purchaseCoefficient.value_or(0) > 0)
        return std::min(row->rebate * *row->purchaseCoefficient, HighestRate);
    return row->rebate;
}

} // namespace

double FindArticleDiscount(const dao::Recordset& contextRebates, const dao::Recordset& discounts, bool& invalid,
                           bool& noValue, bool& contextApplies, double& contextPrice)
{
    invalid = false;
    noValue = false;
    contextApplies = false;
    contextPrice = 0;
    if (const DiscountContext context = ActiveDiscountContext(); !context.name.trimmed().isEmpty()) {
        contextApplies = true;
        if (const std::optional<double> rebate = ContextualRebate(context, contextRebates, discounts, contextPrice))
            return *rebate;
    }
    QVariant value;
    if (dao::ErrorNumberOf([&] { value = discounts.Fields(QStringLiteral("CurrentMonth")).Value(); }) != 0 ||
        !value.isValid()) {
        noValue = true;
        invalid = true;
        return 0;
    }
    const double rate = value.toDouble();
    if (!(rate >= 0 && rate <= HighestRate)) {
        invalid = true;
        return 0;
    }
    return rate;
}

} // namespace discounts

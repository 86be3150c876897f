#include "estimate/minute/MinuteArticleInsert.h"

#include "estimate/minute/Globals.h"
#include "estimate/minute/MinuteLineNumbering.h"
#include "platform/dao/Types.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QDateTime>

#include <cmath>
#include <optional>
#include <utility>

namespace minute {

namespace {

constexpr int InsertFlagsLength = 10;
constexpr int InsertUnknownCurrency = 99;
constexpr int InsertValueLimit = 255;
const QString SubstitutePrefix = QStringLiteral("Substitute_Database=");

// The flags of a new article line: "G" inside a print group, the lock letter at position 4.
QString ArticleLineFlags(const ArticleInsertSettings& settings)
{
    static const QString lockLetters = QStringLiteral(" TVW");
    const QChar lock =
        settings.LockTheConfig >= 1 && settings.LockTheConfig <= 3 ? lockLetters.at(settings.LockTheConfig) : u' ';
    if (lock == QLatin1Char(' '))
        return settings.InsideGroup ? QStringLiteral("  G") : QString();
    return QStringLiteral("  ") + (settings.InsideGroup ? QLatin1Char('G') : QLatin1Char(' ')) + lock +
           QStringLiteral("  ");
}

// The value after `tag` in the upper-cased extras, up to the next ";"; null when the tag is absent.
QString InsertTaggedValue(const QString& extras, const QString& tag)
{
    const qsizetype at = extras.indexOf(tag.toUpper());
    if (at < 0)
        return {};
    const QString rest = extras.mid(at + tag.size()).left(InsertValueLimit);
    const qsizetype end = rest.indexOf(QLatin1Char(';'));
    return (end > 0 ? rest.left(end) : rest).trimmed();
}

std::optional<double> InsertNumberOf(const QString& text)
{
    QString number = text.trimmed();
    number.replace(startup::G().DecimalSeparator, QStringLiteral("."));
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The free text or substitute base (record line 20) and the tagged extras (line 21) of a new line.
void CompleteInsertedLine(dao::Recordset& line, const transfer::TransferArticle& record,
                          const ArticleInsertSettings& settings, ArticleInsertResult& result)
{
    QString flags = line("FreeField").Value().toString().leftJustified(InsertFlagsLength, u' ', true);
    line.Edit();
    if (record.comment.startsWith(SubstitutePrefix)) {
        line("DatabaseSource").setValue(record.comment.mid(SubstitutePrefix.size()).trimmed().left(InsertValueLimit));
        if (flags.at(2) == QLatin1Char('F'))
            flags[2] = QLatin1Char('G');
        line("FreeUSERTextField").setValue(QString());
    } else {
        line("FreeUSERTextField").setValue(record.comment);
    }
    const QString extras = record.extras.toUpper();
    const auto& defs = startup::G().Estimates.ViewColumnDefs[std::size_t(settings.Slot)];
    const QString defaultCaption = startup::Text(1452);
    for (int slot = FirstUserColumnSlot; slot < MinuteFieldCount; ++slot) {
        const QString caption = defs[std::size_t(slot)].ShownFieldName.trimmed();
        if (caption.isEmpty() || caption.startsWith(defaultCaption))
            continue;
        const QString text = InsertTaggedValue(extras, caption + QLatin1Char(':'));
        if (text.isNull())
            continue;
        if (const std::optional<double> value = InsertNumberOf(text))
            line(G().MinuteFieldDictionary[std::size_t(slot)].FieldName).setValue(*value);
        else
            result.BadExtra = true;
    }
    const QString style = InsertTaggedValue(extras, QStringLiteral("BOITUNCOLOR:"));
    if (style.size() == 4) {
        flags[5] = style.at(0) == QLatin1Char('Y') ? QLatin1Char('X') : QLatin1Char(' ');
        flags[4] = style.at(1) == QLatin1Char('Y') ? QLatin1Char('X') : QLatin1Char(' ');
        flags[6] = style.at(2) == QLatin1Char('Y') ? QLatin1Char('X') : QLatin1Char(' ');
        if (!settings.SurlinedPVLines && QStringLiteral("YGBOPR").contains(style.at(3)))
            flags[7] = style.at(3);
    }
    for (const auto& [tag, field] :
         {std::pair{"THECOEFFMT:", "CoeffOnPrice"}, std::pair{"THECOEFFWF:", "CoeffOnTime"}}) {
        const QString text = InsertTaggedValue(extras, QLatin1String(tag));
        if (text.isNull())
            continue;
        if (const std::optional<double> value = InsertNumberOf(text))
            line(QLatin1String(field)).setValue(*value <= 0 ? 1.0 : std::min(*value, 5.0));
        else
            result.BadExtra = true;
    }
    if (flags.trimmed().isEmpty() && line("FreeField").Value().toString().isEmpty())
        flags.clear();
    line("FreeField").setValue(flags);
    line.Update();
}

} // namespace

int CurrencyIndexOf(const QString& currency, int slot, bool* unknown)
{
    const QString text = startup::ReplaceQuotesWithApostrophes(currency).trimmed();
    if (text.isEmpty())
        return 0;
    bool number = false;
    const int index = text.toInt(&number);
    if (number)
        return index;
    const QString code = text.left(3).trimmed().toUpper();
    const auto& codes = startup::G().Estimates.CurrencyCodes[std::size_t(slot)];
    for (int i = 1; i < InsertUnknownCurrency + 1; ++i)
        if (codes[std::size_t(i)].text().trimmed().toUpper() == code)
            return i;
    if (unknown)
        *unknown = true;
    return InsertUnknownCurrency;
}

ArticleInsertResult InsertTransferArticles(const dao::Database& estimate, const QString& taskIndex, int line,
                                           const std::vector<transfer::TransferArticle>& records,
                                           const ArticleInsertSettings& settings)
{
    ArticleInsertResult result;
    const int room = InsertLinesJustRecall(estimate, taskIndex, line, int(records.size()));
    const auto& units = startup::G().Estimates.HoursRateUnitNames[std::size_t(settings.Slot)];
    const QString flags = ArticleLineFlags(settings);
    const double now = dao::DateToSerial(QDateTime::currentDateTime());
    const auto text = [](const QString& value) { return startup::ReplaceQuotesWithApostrophes(value).trimmed(); };
    dao::Recordset lines = estimate.OpenRecordset(QStringLiteral("Minute"), dao::dbOpenTable);
    lines.setIndex(QStringLiteral("IndexOnTaskAndLine"));
    for (int i = 0; i < room; ++i) {
        const transfer::TransferArticle& r = records[std::size_t(i)];
        bool unknown = false;
        const int currency = CurrencyIndexOf(r.currency, settings.Slot, &unknown);
        if (unknown && result.UnknownCurrency.isEmpty())
            result.UnknownCurrency = text(r.currency).left(3);
        const double discount = r.discount;
        const double price = settings.ImportWithNoPriceOff ? r.unitPrice - r.unitPrice * discount / 100 : r.unitPrice;
        const bool labourKnown = r.labourKind >= 0 && r.labourKind < startup::KindCount;
        estimate.Execute(
            QStringLiteral("INSERT INTO Minute (TaskIndex, LineNumber, Description, Unit, Quantity, PricePerUnit, "
                           "LocalDouble, SupplyKind, PriceOff, TimePerUnit, TimeUnit, TimeKind, Supplier, Reference, "
                           "Familly, UserDefinedField, FreeDouble2, ArticleDate, AlterDate, DatabaseSource, "
                           "FreeField, IndexForWholeMinute) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, 0)"),
            {taskIndex,
             line + i,
             text(r.description),
             text(r.unit),
             r.quantity,
             price,
             currency,
             r.supplyKind,
             settings.ImportWithNoPriceOff ? 0.0 : discount,
             r.workTime,
             labourKnown ? units[std::size_t(r.labourKind)].trimmed() : QString(),
             r.labourKind,
             text(r.supplier),
             text(r.reference),
             text(r.family),
             text(r.userField),
             r.forcedPrice,
             r.articleDate,
             now,
             settings.ThatWasAVDB ? text(r.sourceLabel) : settings.FileOfBase,
             flags});
        result.QuantityInserted = result.QuantityInserted || r.quantity != 0;
        ++result.Inserted;
        if (r.comment.isEmpty() && r.extras.isEmpty())
            continue;
        lines.Seek("=", {taskIndex, line + i});
        if (!lines.NoMatch())
            CompleteInsertedLine(lines, r, settings, result);
    }
    lines.Close();
    return result;
}

} // namespace minute

/*
 * Writes transferred articles into a virtual base, one record after another within a single
 * transaction. For each, the standing record is looked up by its keys, its values are copied out
 * and it is deleted; a new record is then added that mixes the transferred values with those the
 * keep mode or the families tree preserves. The keys as finally written are returned so the caller
 * can find the last article.
 */
#include "articles/VirtualInsertion.h"

#include "articles/ArticleEditing.h"
#include "startup/GeneralUtilities.h"

#include <QDateTime>
#include <QStringList>

namespace articles {

namespace {

constexpr int TreeOnSupplyKind = 9;
const QStringList KeyFields = {QStringLiteral("Description"), QStringLiteral("Reference"), QStringLiteral("Familly"),
                               QStringLiteral("UserDefinedField"), QStringLiteral("Supplier")};

// The key field a tree files its articles by (none for the supply kind).
QString TreeKeyField(int treeField)
{
    // An empty name makes the lookup compare all five keys and leaves no key to preserve.
    switch (treeField) {
    case -1:
    case TreeOnSupplyKind: return {};
    case 0: return QStringLiteral("Reference");
    case 1: return QStringLiteral("Familly");
    case 2: return QStringLiteral("Supplier");
    default: return QStringLiteral("UserDefinedField");
    }
}

// The cleaned keys serve both the lookup and the new record, so an article dropped again matches
// what was stored before.
QString Clean(const QString& text)
{
    return startup::ReplaceQuotesWithApostrophes(text).trimmed();
}

QString CurrencyCode(const QString& line)
{
    const QString text = line.trimmed();
    bool numeric = false;
    const double number = text.toDouble(&numeric);
    // A number is taken as a code: 2 gives FRF, any other EUR. Text of three characters is kept,
    // so "USD" stays, while a longer or empty one becomes EUR.
    if (numeric)
        return number == 2 ? QStringLiteral("FRF") : QStringLiteral("EUR");
    return text.size() == 3 ? text : QStringLiteral("EUR");
}

QDateTime FromSerial(double serial)
{
    // The serial counts days from 30 December 1899, with the time as a fraction: 2.5 is 1 January
    // 1900 at noon.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(serial * 86400000.0));
}

// The values of the virtual record replaced.
struct Replaced {
    bool found = false;
    ArticleKeys keys;
    QVariant supplyKind, kindOfWork, workTime, forcedPrice;
};

// Finds and deletes the record standing for the article (the tree's field left out).
Replaced TakeOutStandingRecord(const dao::Database& base, const ArticleKeys& keys, const QString& treeKey)
{
    QStringList conditions;
    QVariantList values;
    for (int k = 0; k < SortKeyCount; ++k) {
        // The tree's field may differ between the two bases. With a tree on Familly, an article
        // filed under another family is still found by its other four keys.
        if (KeyFields[k] == treeKey)
            continue;
        conditions << KeyFields[k] + QStringLiteral(" = ?");
        values << keys[std::size_t(k)];
    }
    dao::Recordset found = base.OpenRecordset(QStringLiteral("SELECT * FROM Articles WHERE ") +
                                                  conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1"),
                                              values, dao::dbOpenDynaset);
    Replaced replaced;
    if (found.EOF_())
        return replaced;
    // Everything to be preserved must be copied before Delete, after which the record can no
    // longer supply it.
    replaced.found = true;
    for (int k = 0; k < SortKeyCount; ++k)
        replaced.keys[std::size_t(k)] = found(KeyFields[k]).Value().toString();
    replaced.supplyKind = found(QStringLiteral("SupplyKind")).Value();
    replaced.kindOfWork = found(QStringLiteral("KindOfWork")).Value();
    replaced.workTime = found(QStringLiteral("WorkTime")).Value();
    replaced.forcedPrice = found(QStringLiteral("SellingPriceForced")).Value();
    found.Delete();
    found.Close();
    return replaced;
}

} // namespace

ArticleKeys InsertIntoVirtualBase(const ArticleBase& target, int keepMode, int treeField,
                                  const std::vector<transfer::TransferArticle>& records,
                                  const DroppedArticlesSource& source, const QDate& today)
{
    const QString treeKey = TreeKeyField(treeField);
    ArticleKeys last;
    // Opened before the first deletion, so an exception on the way skips Commit and the deletions
    // are not kept without their replacements.
    BaseWrite write(target.database);
    dao::Recordset table = target.database.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
    for (const transfer::TransferArticle& r : records) {
        ArticleKeys keys{Clean(r.description), Clean(r.reference), Clean(r.family), Clean(r.userField),
                         Clean(r.supplier)};
        const Replaced replaced = TakeOutStandingRecord(target.database, keys, treeKey);
        // A dropped article stays in the tree node it was filed under.
        if (replaced.found && !treeKey.isEmpty()) {
            const int k = int(KeyFields.indexOf(treeKey));
            // A blank standing value names no node worth keeping, so the dropped article's own
            // value is used.
            if (!replaced.keys[std::size_t(k)].isEmpty())
                keys[std::size_t(k)] = replaced.keys[std::size_t(k)];
        }
        // Modes 1 and 3 keep the two kinds and the work time, modes 2 and 3 the forced price.
        // Without a standing record there is nothing to keep, hence the test on `found`.
        const bool keepKinds = replaced.found && (keepMode & KeepsKindsAndTime);
        // When the tree files by supply kind, the kind is the node, so it is preserved even if the
        // keep mode does not ask for it; a kind of 0 or less is not.
        const bool keepTreeKind = replaced.found && treeField == TreeOnSupplyKind && replaced.supplyKind.toInt() > 0;
        table.AddNew();
        const auto set = [&](const QString& field, const QVariant& value) { table.Fields(field).setValue(value); };
        for (int k = 0; k < SortKeyCount; ++k)
            set(KeyFields[k], keys[std::size_t(k)]);
        set(QStringLiteral("Unit"), Clean(r.unit));
        set(QStringLiteral("Currencies"), CurrencyCode(Clean(r.currency)));
        set(QStringLiteral("SupplyKind"), keepKinds || keepTreeKind ? replaced.supplyKind : QVariant(r.supplyKind));
        set(QStringLiteral("KindOfWork"), keepKinds ? replaced.kindOfWork : QVariant(r.labourKind));
        set(QStringLiteral("WorkTime"), keepKinds ? replaced.workTime : QVariant(r.workTime));
        set(QStringLiteral("SellingPriceForced"),
            replaced.found && (keepMode & KeepsForcedPrice) ? replaced.forcedPrice : QVariant(r.forcedPrice));
        set(QStringLiteral("HardPrice"), r.unitPrice);
        set(QStringLiteral("PriceOff"), r.discount);
        set(QStringLiteral("BaseDate"), FromSerial(r.articleDate));
        set(QStringLiteral("AlterDate"), QDateTime(today, QTime(0, 0)));
        if (source.virtualBase) {
            bool numbered = false;
            // The label holds the directory in its first two characters and the name from the
            // fifth on: "03  Tools" gives 3 and "Tools". A start that is not a number gives
            // directory 0.
            const int directory = r.sourceLabel.left(2).toInt(&numbered);
            set(QStringLiteral("DatabaseSourcePath"), numbered ? directory : 0);
            set(QStringLiteral("DatabaseSourceName"), r.sourceLabel.mid(4).trimmed());
        } else {
            set(QStringLiteral("DatabaseSourcePath"), source.directory);
            set(QStringLiteral("DatabaseSourceName"), source.baseFileName);
        }
        table.Update();
        // Taken after the tree's value was restored, so these keys match the stored record; with
        // no records they stay blank.
        last = keys;
    }
    table.Close();
    write.Commit();
    return last;
}

} // namespace articles

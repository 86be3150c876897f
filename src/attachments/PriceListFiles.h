// The supplier price-list files a configuration (TRV-*.INI) updates its base
// from: the stamps of their names, the layout of their lines, and the
// [FIELDSREFERENCES], [FIELDSPRICES] and value-map sections that say which
// field of a line fills which field of the base's articles.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace attachments {

// The date of a price-list file: the eight characters DDMMYYYY between "["
// and a "]" nine characters after it; 1 January 2000 without such a stamp
// or when the stamp is not a valid date.
QDate PriceFileDate(const QString& fileName);

// The currency and divisor of a prices file's name: "(" with ")" eight
// characters after it, the three-letter code then the divisor in four digits.
struct PriceFileUnits {
    QString currency;
    int divisor = 0;
};
std::optional<PriceFileUnits> PriceFileNameUnits(const QString& fileName);

// A line cut at each separator. Text after the last separator is no field.
// Returns the number of separators.
int SplitPriceLine(QStringView line, QChar separator, QList<QStringView>& fields);

// The discount of an article a price workbook gives no discount, while a run lasts.
inline constexpr double NoDiscountMark = -12345;

// The most separators a line may hold.
inline constexpr int MostLineSeparators = 20;

// The lines of a price-list file: UTF-8, or Latin-1 when it is not valid
// UTF-8; a final line ending does not make an empty last line.
QStringList PriceFileLines(const QByteArray& bytes);

// A column key: a whole number of at least 1 reads that field of each line;
// anything else is written as it stands into every article. "=" before a
// value makes it written as it stands, so a positive constant can be given.
struct ColumnKey {
    int column = 0; // 0: the fixed value
    QString fixed;
    // The line's value of this key (the fixed value when it reads no field).
    QString valueIn(const QList<QStringView>& fields) const;
};
ColumnKey ReadColumnKey(const QString& value);

// A value map ([MANUFACTURER], [FAMILY], [USERFIELD]) and its prefix.
struct ValueMap {
    bool use = false;
    QList<std::pair<QString, QString>> entries; // from, to
    QString prefix;
    // The value mapped (first entry whose from is equal, case included) and prefixed, cut to `width`.
    QString apply(const QString& value, int width) const;
};
ValueMap ReadValueMap(const QString& section, const QString& configFile);

// What both kinds of text file share.
struct PriceTextLayout {
    QChar separator;
    QString decimalSeparator; // the file's
    bool ignoreFirstLine = false;
    // A decimal number of the file; nothing when it is not one (empty gives 0).
    std::optional<double> number(QStringView text) const;
};
PriceTextLayout ReadPriceTextLayout(const QString& section, const QString& configFile);

// The fields of Articles a references file fills, in the table's order.
enum ReferenceField : int {
    RefDescription,
    RefReference,
    RefFamily,
    RefUserField,
    RefSupplier,
    RefUnit,
    RefCurrency,
    RefSupplyKind,
    RefWorkTime,
    RefKindOfWork,
    RefPrice,
    RefDiscount,
    ReferenceFieldCount
};

struct ReferencesLayout {
    PriceTextLayout text;
    std::array<ColumnKey, ReferenceFieldCount> keys;
    ValueMap family, userField, manufacturer;
    int minimumSeparators = 0; // the highest column in use
};
ReferencesLayout ReadReferencesLayout(const QString& configFile);

struct PricesLayout {
    PriceTextLayout text;
    int referenceColumn = 0;
    int priceColumn = 0;
    QString currency; // empty when not given
    int divisor = 1;
    int minimumSeparators = 0;
};
// [FIELDSPRICES], with the units of the file's name over its own.
PricesLayout ReadPricesLayout(const QString& configFile, const QString& pricesFileName);

} // namespace attachments

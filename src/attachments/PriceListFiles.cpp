/*
 * Turns a supplier's price-list file and its configuration into values the update can write: dates
 * and units from file names, lines and fields from the file's bytes, numbers and mapped texts from
 * the fields. The layouts are read from the configuration once, then applied to line after line by
 * the caller. Field numbers start at 1 and a line yields as many fields as it has separators, so a
 * layout's minimumSeparators must be checked before its columns are read.
 */
#include "attachments/PriceListFiles.h"

#include "attachments/SupplierConfigurations.h"
#include "startup/Globals.h"

#include <QStringDecoder>

#include <cmath>

namespace attachments {

namespace {

constexpr int DateStampLength = 9;  // "]" stands this far after "["
constexpr int UnitsStampLength = 8; // ")" stands this far after "("
constexpr int MostMapEntries = 999;
constexpr int MappedValueWidth = 255;
const QDate UndatedFile(2000, 1, 1);

// Gives -1 for a part that is no number: QDate then refuses the date, and a divisor of -1 is
// refused by applyPricesFile.
int StampNumber(const QString& text, qsizetype from, qsizetype length)
{
    bool number = false;
    const int value = text.mid(from, length).toInt(&number);
    return number ? value : -1;
}

} // namespace

QDate PriceFileDate(const QString& fileName)
{
    const qsizetype open = fileName.indexOf(QLatin1Char('['));
    if (open < 0 || fileName.indexOf(QLatin1Char(']'), open) != open + DateStampLength)
        return UndatedFile;
    // LIST[15032024].TXT has its bracket at 4: day 15 from 5, month 03 from 7, year 2024 from 9.
    const QDate date(StampNumber(fileName, open + 5, 4), StampNumber(fileName, open + 3, 2),
                     StampNumber(fileName, open + 1, 2));
    return date.isValid() ? date : UndatedFile;
}

std::optional<PriceFileUnits> PriceFileNameUnits(const QString& fileName)
{
    const qsizetype open = fileName.indexOf(QLatin1Char('('));
    if (open < 0 || fileName.indexOf(QLatin1Char(')'), open) != open + UnitsStampLength)
        return std::nullopt;
    // PRICES(EUR0100).TXT gives EUR and 100.
    return PriceFileUnits{fileName.mid(open + 1, 3).toUpper(), StampNumber(fileName, open + 4, 4)};
}

int SplitPriceLine(QStringView line, QChar separator, QList<QStringView>& fields)
{
    // The line a;b;c gives the fields a and b and returns 2, so a line must end with a separator
    // for its last text to count. The fields are views into the line, which must outlive them.
    fields.clear();
    int separators = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != separator)
            continue;
        fields.append(line.sliced(start, i - start));
        start = i + 1;
        ++separators;
    }
    return separators;
}

QStringList PriceFileLines(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One bad sequence makes the whole file Latin-1, so a file is not decoded half one way and
    // half the other.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

QString ColumnKey::valueIn(const QList<QStringView>& fields) const
{
    // The list must hold at least column entries; a line with minimumSeparators separators does.
    return column > 0 ? fields.at(column - 1).toString() : fixed;
}

ColumnKey ReadColumnKey(const QString& value)
{
    if (value.startsWith(QLatin1Char('=')))
        return {0, value.mid(1)};
    bool number = false;
    const int column = value.toInt(&number);
    // A key of 3 reads the third field and =3 writes the text 3; 0, a negative number or an empty
    // value is fixed text.
    return number && column >= 1 ? ColumnKey{column, {}} : ColumnKey{0, value};
}

QString ValueMap::apply(const QString& value, int width) const
{
    QString result = value;
    if (use) {
        for (const auto& [from, to] : entries) {
            // An entry with nothing before its colon ends the search, so the entries after it have
            // no effect.
            if (from.isEmpty())
                break;
            if (from == value) {
                result = to.left(width).trimmed();
                break;
            }
        }
    }
    // Without a match and without a prefix the value comes back uncut, so its length has to be
    // checked beforehand, as buildFromReferences does.
    if (!prefix.isEmpty())
        result = (prefix + QLatin1Char(' ') + result).left(width).trimmed();
    return result;
}

ValueMap ReadValueMap(const QString& section, const QString& configFile)
{
    ValueMap map;
    map.use = ConfigurationSwitch(section, QStringLiteral("usevalues"), configFile);
    map.prefix = ConfigurationValue(section, QStringLiteral("prefix"), configFile);
    if (!map.use)
        return map;
    for (int k = 1; k <= MostMapEntries; ++k) {
        const QString entry =
            ConfigurationValue(section, QStringLiteral("value%1").arg(k, 3, 10, QLatin1Char('0')), configFile);
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        // The numbering value001, value002 and so on must have no gap: the first key without a
        // colon ends the map.
        if (colon < 0)
            break;
        map.entries.append({entry.left(colon), entry.mid(colon + 1).trimmed().left(MappedValueWidth)});
    }
    return map;
}

std::optional<double> PriceTextLayout::number(QStringView text) const
{
    if (text.trimmed().isEmpty())
        return 0.0;
    // The file's own separator, else the user's: the text is read locale-free with a point.
    const QString separator = decimalSeparator.isEmpty() ? startup::G().DecimalSeparator : decimalSeparator;
    QString plain = text.trimmed().toString();
    // With a comma as separator 12,50 becomes 12.50, but 1.234,50 becomes 1.234.50 and is no
    // number.
    if (const qsizetype at = plain.indexOf(separator); at >= 0 && separator != QLatin1String("."))
        plain.replace(at, separator.size(), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // The conversion also accepts inf and nan, which no price may be.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

PriceTextLayout ReadPriceTextLayout(const QString& section, const QString& configFile)
{
    PriceTextLayout layout;
    const QString separator = ConfigurationValue(section, QStringLiteral("fieldsseparator"), configFile);
    layout.separator = separator.isEmpty() ? QChar() : separator.front();
    layout.decimalSeparator = ConfigurationValue(section, QStringLiteral("decimalseparator"), configFile);
    layout.ignoreFirstLine = ConfigurationSwitch(section, QStringLiteral("ignorefirstline"), configFile);
    return layout;
}

ReferencesLayout ReadReferencesLayout(const QString& configFile)
{
    // In the order of ReferenceField: the index picks the key here and the article's field in the
    // update.
    static const std::array<const char*, ReferenceFieldCount> keyNames{
        "label",    "reference",    "family",      "userfield",  "manufacturer", "unit",
        "currency", "kindofsupply", "timeperunit", "kindoftime", "priceperunit", "discount"};
    const QString section = QStringLiteral("FIELDSREFERENCES");
    ReferencesLayout layout;
    layout.text = ReadPriceTextLayout(section, configFile);
    for (int k = 0; k < ReferenceFieldCount; ++k) {
        layout.keys[k] = ReadColumnKey(ConfigurationValue(section, QLatin1String(keyNames[k]), configFile));
        // Text after the last separator is no field, so reading column 5 needs five separators.
        layout.minimumSeparators = std::max(layout.minimumSeparators, layout.keys[k].column);
    }
    layout.family = ReadValueMap(QStringLiteral("FAMILY"), configFile);
    layout.userField = ReadValueMap(QStringLiteral("USERFIELD"), configFile);
    layout.manufacturer = ReadValueMap(QStringLiteral("MANUFACTURER"), configFile);
    return layout;
}

PricesLayout ReadPricesLayout(const QString& configFile, const QString& pricesFileName)
{
    const QString section = QStringLiteral("FIELDSPRICES");
    PricesLayout layout;
    layout.text = ReadPriceTextLayout(section, configFile);
    const QString currency = ConfigurationValue(section, QStringLiteral("currency"), configFile).toUpper();
    if (currency.size() == 3)
        layout.currency = currency;
    const QString divisor = ConfigurationValue(section, QStringLiteral("dividepriceperunitper"), configFile);
    // A text that is no whole number gives 0, which applyPricesFile refuses.
    if (!divisor.isEmpty())
        layout.divisor = divisor.toInt();
    if (const std::optional<PriceFileUnits> units = PriceFileNameUnits(pricesFileName)) {
        layout.currency = units->currency;
        layout.divisor = units->divisor;
    }
    // A fixed value leaves column 0, which applyPricesFile refuses: reference and price must both
    // come from the line.
    layout.referenceColumn = ReadColumnKey(ConfigurationValue(section, QStringLiteral("reference"), configFile)).column;
    layout.priceColumn = ReadColumnKey(ConfigurationValue(section, QStringLiteral("priceperunit"), configFile)).column;
    layout.minimumSeparators = std::max(layout.referenceColumn, layout.priceColumn);
    return layout;
}

} // namespace attachments

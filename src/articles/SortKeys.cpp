/*
 * Maps sort key numbers to the field, index and text numbers that go with them, and picks the
 * field names that depend on the language.
 */
#include "articles/SortKeys.h"

#include <algorithm>

namespace articles {

bool IsBlankKeys(const ArticleKeys& keys)
{
    return std::all_of(keys.begin(), keys.end(), [](const QString& text) { return text.trimmed().isEmpty(); });
}

const SortKeyInfo& SortKeyOf(int key)
{
    // Entries stand in SortKey order because the key is the subscript. A seekOrder lists
    // subscripts of ArticleKeys: {1, 0, 4, 2, 3} seeks by reference, description, supplier,
    // family, then user-defined field.
    static const std::array<SortKeyInfo, SortKeyCount> keys{{
        {"Description", "IndexOnDescription", {0, 1, 4, 2, 3}, 4441, 4445, 4441, 5390},
        {"Reference", "IndexOnReference", {1, 0, 4, 2, 3}, 5720, 5725, 5720, 5393},
        {"Familly", "IndexOnFamilly", {2, 0, 1, 4, 3}, 2768, 2770, 2768, 5392},
        {"UserDefinedField", "IndexOnUserDefinedKey", {3, 0, 1, 4, 2}, 1456, 1458, 1454, 5389},
        {"Supplier", "IndexOnSupplier", {4, 0, 1, 2, 3}, 2756, 2759, 2756, 5391},
    }};
    return keys[std::size_t(key >= 0 && key < SortKeyCount ? key : 0)];
}

QString DescriptionFieldName(int language)
{
    if (language >= 1 && language <= 5)
        return QStringLiteral("Extend255Text%1").arg(language, 2, 10, QLatin1Char('0'));
    return QStringLiteral("Description");
}

QString PatternFieldName(int patternField, int language)
{
    if (patternField == PatternOnSupplyKind)
        return QStringLiteral("SupplyKind");
    // The description key is left to the last return, as its field varies with the language: 3
    // gives Extend255Text03.
    if (patternField >= KeyReference && patternField <= KeySupplier)
        return QString::fromLatin1(SortKeyOf(patternField).field);
    return DescriptionFieldName(language);
}

} // namespace articles

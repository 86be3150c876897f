/*
 * Creates article databases whose tables follow from a set of switches, and compares database
 * names. LayoutOf reduces the switches to one Articles layout, ArticlesTable turns that into a
 * field list, and CreateArticleDatabase appends it along with the extra tables and first records
 * the switches ask for. Field order is part of the format, since the captions in XtendedFields
 * refer to Articles fields by position. ArticleIndexes is shared with the widening of an existing
 * Articles table, so a change there affects both.
 */
#include "database/ArticleDatabase.h"

#include "startup/RegistryServices.h"

#include <QDate>

namespace database {

namespace {

enum class ArticleLayout { Plain, ForcedPrice, PriceBook, Virtual, Extended };

// The order of the tests is the precedence: a price book beats everything, and virtual counts only
// when forced price, extended and discount header are all off. A discount header brings the
// extended layout even without `extended`: kind 7251 sets forced price and discount header and
// ends as Extended.
ArticleLayout LayoutOf(const ArticleDatabaseSwitches& s)
{
    if (s.priceBook)
        return ArticleLayout::PriceBook;
    if (s.forcedPrice || s.extended || s.discountHeader)
        return s.extended || s.discountHeader ? ArticleLayout::Extended : ArticleLayout::ForcedPrice;
    if (s.virtualBase)
        return ArticleLayout::Virtual;
    return ArticleLayout::Plain;
}

TableSpec ArticlesTable(const ArticleDatabaseSwitches& switches)
{
    // Description and Reference must stay first, because CheckArticleDatabase measures fields 0
    // and 1.
    TableSpec table{QStringLiteral("Articles"),
                    {
                        {"Description", dao::dbText, 255}, {"Reference", dao::dbText, 50},
                        {"Familly", dao::dbText, 20},      {"UserDefinedField", dao::dbText, 20},
                        {"Supplier", dao::dbText, 20},     {"Unit", dao::dbText, 10},
                        {"Currencies", dao::dbText, 3},    {"SupplyKind", dao::dbInteger},
                        {"WorkTime", dao::dbDouble},       {"KindOfWork", dao::dbInteger},
                        {"HardPrice", dao::dbDouble},      {"PriceOff", dao::dbDouble},
                        {"BaseDate", dao::dbDate},         {"AlterDate", dao::dbDate},
                        {"NbCol", dao::dbInteger},         {"NbRow", dao::dbInteger},
                        {"RealDotWidth", dao::dbInteger},  {"RealDotHeight", dao::dbInteger},
                        {"PrintedWidth", dao::dbInteger},  {"SpreadSheet", dao::dbMemo},
                        {"Graphic", dao::dbMemo},          {"GraphicFormat", dao::dbInteger},
                        {"DataTextString", dao::dbMemo},   {"LastUserInformation", dao::dbText, 25},
                    },
                    ArticleIndexes()};
    // Fields of a particular layout go after the 24 common ones, so the common ones keep positions
    // 0 to 23 in each kind of base.
    std::vector<FieldSpec>& fields = table.fields;
    const FieldSpec forcedPrice{"SellingPriceForced", dao::dbDouble, 0, 0};
    switch (LayoutOf(switches)) {
    case ArticleLayout::Plain: break;
    case ArticleLayout::ForcedPrice: fields.push_back(forcedPrice); break;
    case ArticleLayout::PriceBook:
        fields.push_back({"ZizaZuvoPrice", dao::dbDouble, 0, 0});
        fields.push_back({"ZizaZuvoTime", dao::dbDouble, 0, 0});
        break;
    case ArticleLayout::Virtual:
        fields.push_back(forcedPrice);
        fields.push_back({"DatabaseSourcePath", dao::dbInteger, 0, 0});
        fields.push_back({"DatabaseSourceName", dao::dbText, 255});
        break;
    // Counted from 0, SellingPriceForced is at 24, CoeffMT at 25, CoeffWF at 26 and Comment at 27.
    // The numeric fields then take 28 to 87, the long texts 88 to 92 and the short texts 93 to 99.
    // WriteExtendedFieldCaptions depends on these numbers.
    case ArticleLayout::Extended:
        fields.push_back(forcedPrice);
        fields.push_back({"CoeffMT", dao::dbDouble, 0, 0});
        fields.push_back({"CoeffWF", dao::dbDouble, 0, 0});
        fields.push_back({"Comment", dao::dbText, 255});
        AppendNumberedFields(fields, QStringLiteral("Extended"), 1, 60, 2, dao::dbDouble, 0, 0);
        AppendNumberedFields(fields, QStringLiteral("Extend255Text"), 1, 5, 2, dao::dbText, 255);
        AppendNumberedFields(fields, QStringLiteral("Extend50Text"), 1, 7, 2, dao::dbText, 50);
        break;
    }
    return table;
}

// Built on the first call and kept from then on; callers share the one object by reference, as
// with the other table functions below.
const TableSpec& ArticleZizaZuvoTable()
{
    static const TableSpec table{
        QStringLiteral("ZizaZuvo"), {{"EncryptionCode", dao::dbText, 16}, {"CheckValue", dao::dbDouble, 0, 0}}, {}};
    return table;
}

const TableSpec& VirtualInfoTable()
{
    static const TableSpec table{QStringLiteral("VirtualInfo"), {{"CreatingDate", dao::dbDouble, 0, 0}}, {}};
    return table;
}

const TableSpec& ArticleHeaderTable()
{
    // The supplier header's fields with a 255-character supplier name, and TransferDate added at
    // the end so that the shared fields keep their order.
    static const TableSpec table = [] {
        TableSpec header{QStringLiteral("Header"), SupplierHeaderFields(255), {}};
        header.fields.push_back({"TransferDate", dao::dbDouble});
        return header;
    }();
    return table;
}

const TableSpec& MatchReferenceTable()
{
    // DAO does not append a table that has no field, and this is the only one the table gets here.
    static const TableSpec table{QStringLiteral("MatchReference"), {{"JustForTest", dao::dbText, 10, {}, false}}, {}};
    return table;
}

const TableSpec& XtendedFieldsTable()
{
    static const TableSpec table{QStringLiteral("XtendedFields"),
                                 {
                                     {"FieldPosition", dao::dbDouble, 0, 0},
                                     {"FieldName", dao::dbText, 100},
                                     {"FutureUse", dao::dbText, 100},
                                 },
                                 {{QStringLiteral("IndexOnPosition"), {QStringLiteral("FieldPosition")}, true, false}}};
    return table;
}

// The Header table must already be appended to the database. Free1 to Free3 and TransferDate are
// left unset.
void WriteFirstHeaderRecord(const dao::Database& database)
{
    dao::Recordset header = database.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
    // DAO holds the new record in a buffer until Update; closing the recordset before that would
    // lose it.
    header.AddNew();
    header("DatabaseType").setValue(QStringLiteral("DATABASE WITH DISCOUNT CODE"));
    // The field is a Double, so the date is kept as a number rather than as a date value.
    header("DataDate").setValue(QDate::currentDate());
    header("ExpiryDate").setValue(0);
    header("Origin").setValue(QStringLiteral("Private database"));
    header("Comment").setValue(QStringLiteral("with extended fields"));
    header("SupplierCode").setValue(QStringLiteral("???"));
    header("SupplierName").setValue(startup::GetWindowsUserName());
    for (const char* empty : {"DatabaseName", "NumCatalogue", "NumTarif", "Telephone", "Fax", "Adresse"})
        header(empty).setValue(QString(""));
    header.Update();
    header.Close();
}

// The captions of the extended fields, by their position in Articles.
void WriteExtendedFieldCaptions(const dao::Database& database)
{
    dao::Recordset captions = database.OpenRecordset(QStringLiteral("XtendedFields"), dao::dbOpenTable);
    const auto add = [&captions](int position, const QString& name) {
        captions.AddNew();
        captions("FieldPosition").setValue(position);
        captions("FieldName").setValue(name);
        captions.Update();
    };
    // Pads to two digits, so 7 becomes "07" and the captions sort in number order.
    const auto twoDigits = [](int number) { return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')); };
    // Number 1 gives position 28, the place of the first numeric field in the Extended layout, and
    // 60 gives 87. A field inserted before them in ArticlesTable would shift the places and make
    // this offset wrong.
    for (int number = 1; number <= 60; ++number)
        add(27 + number, QStringLiteral("Numeric Field ") + twoDigits(number));
    // Text captions are numbered straight through both widths: 1 to 5 land on 88 to 92, then 6 to
    // 12 on 93 to 99. Caption 06 therefore belongs to the first of the 50-character fields.
    for (int number = 1; number <= 5; ++number)
        add(87 + number, QStringLiteral("Text Field ") + twoDigits(number) + QStringLiteral(" (len 255)"));
    for (int number = 6; number <= 12; ++number)
        add(87 + number, QStringLiteral("Text Field ") + twoDigits(number) + QStringLiteral(" (len 50)"));
    captions.Close();
}

// Text up to its blanks on either side removed.
QString TrimBlanks(const QString& text)
{
    // Strips the plain space only, whereas QString::trimmed would also take tabs and line ends.
    // For a text of blanks the first loop brings `begin` to `end`, and the result is empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// The "[xxxx]" code of a database name, empty when it has none.
QString DatabaseCode(const QString& name)
{
    // Looks at the first bracket of each sort and wants exactly four characters between them:
    // "[AB12] Base" has them at 0 and 5 and gives "[AB12]", while "[ABC]" has a distance of 4 and
    // gives nothing. A missing or earlier closing bracket makes the distance negative and fails
    // the same test.
    const qsizetype open = name.indexOf(u'[');
    const qsizetype close = name.indexOf(u']');
    if (open < 0 || close - open != 5)
        return QString();
    return name.mid(open, 6);
}

} // namespace

// The width of SupplierName is left to the caller; the article header asks for 255.
std::vector<FieldSpec> SupplierHeaderFields(int supplierNameSize)
{
    return {
        {"Origin", dao::dbText, 50},
        {"SupplierCode", dao::dbText, 20},
        {"SupplierName", dao::dbText, supplierNameSize},
        {"Comment", dao::dbText, 255},
        {"Free1", dao::dbText, 255},
        {"Free2", dao::dbText, 255},
        {"DataDate", dao::dbDouble},
        {"Free3", dao::dbDouble},
        {"DatabaseType", dao::dbText, 30},
        {"DatabaseName", dao::dbText, 50},
        {"NumTarif", dao::dbText, 50},
        {"NumCatalogue", dao::dbText, 50},
        {"ExpiryDate", dao::dbDouble},
        {"Telephone", dao::dbText, 30},
        {"Fax", dao::dbText, 30},
        {"Adresse", dao::dbText, 255},
    };
}

std::vector<IndexSpec> ArticleIndexes()
{
    const QStringList keys = {QStringLiteral("Description"), QStringLiteral("Reference"), QStringLiteral("Supplier"),
                              QStringLiteral("Familly"), QStringLiteral("UserDefinedField")};
    // Names are listed beside their fields because they cannot be derived from them: the index on
    // UserDefinedField is called IndexOnUserDefinedKey.
    const std::pair<const char*, const char*> firstKeys[] = {{"IndexOnDescription", "Description"},
                                                             {"IndexOnReference", "Reference"},
                                                             {"IndexOnSupplier", "Supplier"},
                                                             {"IndexOnFamilly", "Familly"},
                                                             {"IndexOnUserDefinedKey", "UserDefinedField"}};
    std::vector<IndexSpec> indexes;
    // Each index covers all five keys, its own first and the others in the order of `keys`.
    // IndexOnSupplier thus runs over Supplier, Description, Reference, Familly and
    // UserDefinedField, so equal suppliers come out sorted by description.
    for (const auto& [name, first] : firstKeys) {
        QStringList fields = {QString::fromLatin1(first)};
        for (const QString& key : keys) {
            if (key != fields.front())
                fields << key;
        }
        indexes.push_back({QString::fromLatin1(name), fields, true, false});
    }
    return indexes;
}

bool CreateArticleDatabase(const QString& folder, const QString& fileName, const ArticleDatabaseSwitches& switches)
{
    // The request for a matching table is ignored for discount-header, price-book and virtual
    // bases; plain, forced-price and purely extended ones can have it.
    const bool withMatchTable =
        switches.withMatchTable && !switches.discountHeader && !switches.priceBook && !switches.virtualBase;
    // `folder` is joined as it stands and must end with a separator. The callback holds the local
    // variables by reference, so it has to run before this call returns.
    return CreateDatabaseOrShowError(folder + fileName, switches.useJet3, 4123, [&](const dao::Database& database) {
        AppendTable(database, ArticlesTable(switches));
        if (switches.priceBook)
            AppendTable(database, ArticleZizaZuvoTable());
        if (switches.virtualBase)
            AppendTable(database, VirtualInfoTable());
        // The table has to be appended before its first record can be written; the captions below
        // follow the same order.
        if (switches.discountHeader) {
            AppendTable(database, ArticleHeaderTable());
            WriteFirstHeaderRecord(database);
        }
        if (withMatchTable)
            AppendTable(database, MatchReferenceTable());
        // Once price books are ruled out, LayoutOf uses this same test to choose the Extended
        // layout. Change the two together, or captions would name fields that the table lacks.
        if (switches.extended || switches.discountHeader) {
            AppendTable(database, XtendedFieldsTable());
            WriteExtendedFieldCaptions(database);
        }
    });
}

TableSpec ArticleFamiliesTableSpec()
{
    // FamilyValue has the 20 characters of Familly in Articles, so a value from there fits.
    return {QStringLiteral("TreeTable"),
            {{QStringLiteral("FamilyValue"), dao::dbText, 20},
             {QStringLiteral("FamilyText"), dao::dbText, 250},
             {QStringLiteral("MarkerField"), dao::dbInteger, 0, 0}},
            {{QStringLiteral("TreeIndex"), {QStringLiteral("FamilyValue")}, true, true}}};
}

bool IsSameDatabaseName(const QString& first, const QString& second, bool byCode)
{
    // Whole names are compared without regard to case or outer blanks.
    if (!byCode)
        return TrimBlanks(first).toUpper() == TrimBlanks(second).toUpper();
    // Codes must match exactly, case included: "[AB12] Old" and "[AB12] New" are the same base. A
    // name without a code matches nothing here, not even itself, since two empty codes would
    // otherwise count as equal.
    const QString code = DatabaseCode(first);
    return !code.isEmpty() && code == DatabaseCode(second);
}

} // namespace database

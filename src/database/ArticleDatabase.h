// Article databases (.TRB, and virtual .VDB): their creation in one of the
// layouts of the Articles table with the side tables the layout needs, and the
// comparison of database names.
#pragma once

#include "database/DatabaseCreation.h"

#include <QString>

namespace database {

// The layout of a new article database. The first rule that applies decides
// the Articles table: priceBook gives the price-book layout (26 fields);
// forcedPrice, extended or discountHeader the forced-price layout (25), or
// the extended layout (100) with extended or discountHeader; virtualBase the
// virtual layout (27); else the plain layout (24).
struct ArticleDatabaseSwitches {
    bool useJet3 = true; // Jet 3.x file, else 2.x
    bool priceBook = false;
    bool forcedPrice = false;
    bool discountHeader = false; // also the Header table with its first record
    bool virtualBase = false;
    bool extended = false;
    bool withMatchTable = false; // the MatchReference placeholder (not with priceBook, virtual or discountHeader)
};

// Number of fields of Articles in each layout.
enum ArticleLayoutFields : int {
    PlainArticleFields = 24,
    ForcedPriceArticleFields = 25,
    PriceBookArticleFields = 26,
    VirtualArticleFields = 27,
    ExtendedArticleFields = 100,
};

// The five indexes of Articles, each over five fields and each made with the
// primary flag set and the unique flag cleared: duplicate keys are accepted.
std::vector<IndexSpec> ArticleIndexes();

// The 16 fields the Header table of a supplier's base begins with (an article
// database's with SupplierName 255 wide, then TransferDate; the discount
// database's with SupplierName 20 wide, then code_fab).
std::vector<FieldSpec> SupplierHeaderFields(int supplierNameSize);

// Creates the article database `fileName` in `folder` (which ends with its
// separator), with the hourglass pointer. Returns true when it failed, after
// the error box (text 4123); what was made before the error stays in the file.
bool CreateArticleDatabase(const QString& folder, const QString& fileName, const ArticleDatabaseSwitches& switches);

// TreeTable, an article database's own families tree, with its unique index TreeIndex.
TableSpec ArticleFamiliesTableSpec();

// Whether two database names name the same database. Without byCode: equal
// once trimmed of blanks and upper-cased. With byCode: both names carry a code
// (from their first "[" to their first "]", which must lie five characters
// after it) and the two codes are equal, letter case included.
bool IsSameDatabaseName(const QString& first, const QString& second, bool byCode);

} // namespace database

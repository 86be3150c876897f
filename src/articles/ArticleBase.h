// An article base as its window holds it: the open file and its Articles
// table, the kind of base, the supplier base's link to the discount base of
// directory 9, the user's right and the base lock.
#pragma once

#include "platform/dao/Dao.h"

#include <QString>

#include <array>

namespace articles {

// The kinds of base, from the file name and the field count of Articles.
struct BaseKind {
    bool virtualBase = false; // ItsAVirtualDatabase
    bool forcedPrice = false; // ThisIsAForcedPriceOne
    bool priceBook = false;   // ThisIsAZizaZuvoOne
    bool extended = false;    // ThisIsAnExtendedOne
};
BaseKind ClassifyArticleBase(const QString& fileName, int fieldCount);
bool IsVirtualBaseName(const QString& fileName);
// A "[" with a "]" exactly five characters after it (a four-character code).
bool HasSupplierCode(const QString& fileName);
// "20", the two characters before "]", the two after "[", "01"; empty without a code.
QString DiscountDateCode(const QString& databaseName);

inline constexpr int SupplierDirectory = 9;
inline constexpr int DatedBaseDirectory = 10;

// The names of the extended base's columns 28 to 99 (XtendedFields) and its
// four display flags (the first characters of FutureUse).
struct ExtendedColumns {
    std::array<QString, 100> names; // by column
    bool hideUnnamedNumericFields = false;
    bool showCoeffColumn25 = false; // the supply coefficient is in use (CoeffMTPresent)
    bool showCoeffColumn26 = false; // the labour coefficient is in use (CoeffWFPresent)
    bool hideUnnamedLanguages = false;
};
inline constexpr int FirstExtendedColumn = 28;
inline constexpr int LastExtendedColumn = 99;

struct ArticleBase {
    QString path;
    int directory = 1;
    dao::Database database;  // ListArtArticleObject
    dao::Recordset articles; // table Articles, table-type
    BaseKind kind;
    bool directCurrencyData = false;  // Currencies is a text field
    bool namedAsSupplierBase = false; // bracketed code, directory 9 or 10
    bool itsAWebDatabase = false;     // ... and its Header could be read
    bool codeRemiseIsExternal = false;
    bool discountCodeBase = false;
    QString discountCodeDate;
    QString codeFab;
    bool discountBaseOpen = false;
    dao::Database discountDatabase;
    dao::Recordset discountRecordset;       // remises, index MainIndex
    dao::Recordset contextRebatesRecordset; // ContextualRebates, when present
    bool articlesByReference = false;       // the base has a MatchReference table: articles go by reference
    bool matchReferenceIsConfig = false;    // ... whose first record says "CONFIG"
    bool noQuestion = false;                // a virtual base with a VirtualMatch table
    bool thisBaseHandlesATree = false;      // TreeTable opened with its index TreeIndex
    dao::Recordset treeRecordset;
    QString accessRight = QStringLiteral("RW");
    ExtendedColumns extended; // of an extended base

    bool isOpen() const;
    // Closes the discount base, the table and the base; errors ignored.
    void close();
};

// Opens the base for its window: up to four attempts a second apart, a
// read-only open when the file refuses writing (3051), the kind, the supplier
// base and its discount link, the user's right, the extended columns. Shows
// the documented messages; false when the window cannot open the base. The
// opening writes into the base only where the user may write: the cleaned
// names of extended columns.
bool OpenArticleBase(const QString& path, int directory, ArticleBase& base);

// Reads the user's right on the base from the rights file of its folder again.
void RefreshAccessRight(ArticleBase& base);

// The lock flag stored in the base (SettingsTable.BaseLocked = 1).
bool IsBaseLocked(const dao::Database& database);
// Writes the lock flag, creating SettingsTable with one record when missing.
// False when the table cannot be made or written.
bool WriteBaseLock(const dao::Database& database, bool locked);

} // namespace articles

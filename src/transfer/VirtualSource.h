// The source base of a virtual article: a virtual base's record names the
// article base (directory and file name) whose article it stands for. A
// transfer run ties each record to its source, opens that base (reusing it
// for consecutive records of one source) and finds the article by its keys.
#pragma once

#include "platform/dao/Dao.h"
#include "transfer/DatedBases.h"

#include <QString>

#include <array>
#include <map>

namespace transfer {

// What becomes of the article at hand. A question about its source answers
// Yes (the virtual record goes unchanged), No (skipped) or Cancel.
enum class SourceOutcome { Ready, Unchanged, Skip, Cancel };

// The source question: `text`, two line breaks and the choice explained.
SourceOutcome AskSourceQuestion(const QString& text);

// The source's kind from the field count of its Articles table.
enum class SourceKind { Plain, ForcedPrice, PriceBook, Extended };

SourceKind SourceKindOf(int articleFieldCount);
// Whether the base has a MatchReference table: its articles go by reference.
bool HasMatchReferenceTable(const dao::Database& base);

// What an extended base (100 Articles fields) says of its fields in table
// XtendedFields: whether it carries supply and time coefficients, the captions
// of its fields 28 to 87 and the languages of its long texts 88 to 92 (blank
// for a caption left as "Language..." or "Text Field...").
struct ExtendedCaptions {
    bool coeffMT = false;
    bool coeffWF = false;
    std::array<QString, 100> fieldNames;
    std::array<QString, 5> languages;
};
ExtendedCaptions ReadExtendedCaptions(const dao::Database& base);

inline constexpr char UnknownSourceName[] = "X-X-X-X-X.trb";

// The state one transfer run keeps of the sources.
struct VirtualSourceRun {
    QString lastOpened; // directory and name, upper case; empty when none is open
    dao::Database database;
    dao::Recordset articles; // table-type, on the source article once found
    int directory = 0;
    QString openedName; // the file name of the base opened, proper case
    SourceKind kind = SourceKind::Plain;
    bool dated = false; // the record names a dated supplier base
    bool readOnly = false;
    // Extended source: the coefficients it stores, the names of its fields 28
    // to 87 and the language of its long texts 1 to 5.
    bool coeffMT = false;
    bool coeffWF = false;
    std::array<QString, 100> fieldNames;
    std::array<QString, 5> languages;
    std::map<int, DatedBaseCatalogue> newestByDirectory; // directories 9 and 10, listed once a run
    // A discount-coded supplier source of directory 9: its maker's code and
    // the discount base remises.rem, opened once a run (its tables stay
    // closed when the code or the base's name did not agree).
    bool discountCoded = false;
    QString codeFab;
    bool discountBaseOpen = false;
    dao::Database discountDatabase;
    dao::Recordset discountRecordset;       // remises, index MainIndex
    dao::Recordset contextRebatesRecordset; // ContextualRebates, when present
    bool endsAfterArticle = false;          // the discount base failed: the run ends after this article

    bool hasForcedPrice() const { return kind == SourceKind::ForcedPrice || kind == SourceKind::Extended; }
    void close();
    // The source and the discount base closed at the end of the run.
    void closeAll();
};

// The first of an extended base's description fields in other languages.
inline constexpr int FirstLanguageField = 88;

// The newest copy of the dated base `name` of `directory` (9 or 10), or of
// the family its web form names, the directory listed once a run; `name`
// itself when it is neither there.
QString NewestCopyName(VirtualSourceRun& run, int directory, const QString& name);
// An extended source's coefficient flags, field names and languages.
void ReadSourceExtendedNames(VirtualSourceRun& run);
// Opens the base at `path` into run.database (read-only when a writable
// open is refused with 3051) and its Articles into run.articles, with the
// kind and, for an extended base, its names; false when it cannot be opened.
bool OpenSourceArticles(VirtualSourceRun& run, const QString& path, bool& empty);

// The stamp of a dated name ("Base [MMYY].TRB") as year * 10000 + month; 0
// when the name is not dated (DatedNameStamp).
int DatedIssueKey(const QString& fileName);

// An article's keys, in the order Description, Reference, Familly, Supplier,
// UserDefinedField; an empty key matches any value.
using ArticleKeys = std::array<QString, 5>;

// Makes current in `articles` (table-type Articles) an article whose keys match
// `keys`: sought with ">=" (else "<=") on the index of key number `first`, then
// looked for among the 101 records before and the 101 after. False when none matches.
bool SeekArticleByKeys(dao::Recordset& articles, const ArticleKeys& keys, int first);

// Ties the virtual record current in `record` to its source base and opens it
// (or keeps the one open). Records without a usable source name are skipped
// after a message; a missing directory or name is stored as 0 or the
// placeholder where the user may write (`mayWrite`).
SourceOutcome OpenVirtualSource(VirtualSourceRun& run, dao::Recordset& record, bool mayWrite);

// Makes the article the virtual record stands for current in run.articles:
// sought on the index of its first key, then confirmed among the 101 records
// on either side. `keepMode` and `treeField` (-1: no tree) of the virtual base.
SourceOutcome FindVirtualSourceArticle(VirtualSourceRun& run, const dao::Recordset& record, int keepMode,
                                       int treeField);

} // namespace transfer

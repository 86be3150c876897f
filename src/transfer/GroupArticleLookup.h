// The article a group row names, found at insertion time in its article base:
// the newest issue of a dated supplier base, the base's kind, its supplier
// discounts, and the article by the row's keys. One finder serves one run of
// the group expansion, keeping the base of consecutive rows and the discount
// base open.
#pragma once

#include "transfer/GroupExpansion.h"
#include "transfer/GroupRunBases.h"
#include "transfer/TransferFile.h"

#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace transfer {

// A composition row as the lookup reads it.
struct GroupRowArticle {
    QString description;
    QString reference;
    QString family;
    QString supplier;
    QString userField;
    int directory = 1; // 1..10
    QString file;
};

// The status text shown for a lookup problem whose log text is `problemText`.
int LookupStatusText(int problemText);

// What became of a row's lookup.
enum class RowLookup {
    Found,
    NotFound,  // written from the row's own values
    Cancelled, // the user stopped the run
    RunEnds,   // the discount base is missing or broken: the whole run ends
};

class GroupArticleFinder {
public:
    // `problem` receives each problem's text number: the driver logs it in
    // test mode. `ask` asks a Yes/No question and says whether Yes was chosen.
    // `language` is the estimate's database language. `base` is the run's
    // open article base, used and left open.
    GroupArticleFinder(OpenArticleBase& base, const GroupExpansionOptions& options, bool testOnly, QString language,
                       std::function<void(int)> problem, std::function<bool(const QString&)> ask);
    GroupArticleFinder(const GroupArticleFinder&) = delete;
    GroupArticleFinder& operator=(const GroupArticleFinder&) = delete;

    // Finds the row's article; on Found `record` holds its lines 2 to 20 and
    // the file name of the base it came from (a newer dated issue included).
    RowLookup Find(const GroupRowArticle& row, TransferArticle& record, QString& fileName);
    // The extras of the article found: extended fields, coefficients.
    QString ArticleExtras() const;
    // The values of the article found in an extended base: its coefficients
    // and its numeric fields 28 to 87; nothing for another kind.
    struct ExtendedValues {
        QVariant coeffMT, coeffWF;
        std::vector<QVariant> fields;
    };
    std::optional<ExtendedValues> ExtendedArticleValues() const;
    // The group export's reading: the article's own price and discount (no
    // contextual price, no price sheet), and a discount-code base without a
    // usable discount base leaves the discount empty instead of ending the run.
    void ReadForExport() { forExport_ = true; }
    // The article found came from a discount-code base that gave it no discount.
    bool DiscountMissing() const { return discountMissing_; }
    bool BaseLocked() const { return base_.locked; }
    bool HasForcedPrice() const { return base_.source.hasForcedPrice(); }
    // A quantity a price sheet gave for the row, when it gave one.
    std::optional<double> SheetQuantity() const { return sheetQuantity_; }
    int DiscountProblemText() const { return base_.discountProblem; }
    // The last base searched finds by reference alone or codes its discounts.
    bool FoundByReferenceOrCode() const { return base_.byReference || base_.source.discountCoded; }

private:
    bool OpenBase(const QString& path, int directory);
    int ClassifyDiscounts(); // the text of a discount problem, 0 when none; -1 ends the run
    bool Continue(int statusText);
    void FillFromArticle(TransferArticle& record);
    void ApplyCodedDiscount(TransferArticle& record, bool fromSheet);

    OpenArticleBase& base_;
    GroupExpansionOptions options_;
    bool testOnly_;
    QString language_;
    std::function<void(int)> problem_;
    std::function<bool(const QString&)> ask_;
    bool continueAnswered_ = false;
    bool askDiscounts_ = true;
    bool forExport_ = false;
    bool discountMissing_ = false;
    int attachmentCounter_ = 0;
    std::optional<double> sheetQuantity_;
};

} // namespace transfer

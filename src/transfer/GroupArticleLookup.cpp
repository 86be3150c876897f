/*
 * Turns a composition row into a filled TransferArticle by opening the base the row names and
 * seeking the article with the row's ticked keys. Find drives the work: OpenBase switches bases,
 * ClassifyDiscounts prepares the discount base, and FillFromArticle reads the record the seek
 * stopped on, passing coded discounts to ApplyCodedDiscount. What is known about the open base
 * lives in the caller's OpenArticleBase, so consecutive rows naming the same file skip the
 * opening. ArticleExtras and ExtendedArticleValues read that same current record, so call them
 * after a Found and before the next Find.
 */
#include "transfer/GroupArticleLookup.h"

#include "database/ArticleDatabase.h"
#include "discounts/DiscountLookup.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "transfer/ArticleTransfer.h"
#include "transfer/ArticleWorkbook.h"

#include <QFileInfo>
#include <QLocale>

#include <array>
#include <utility>

namespace transfer {

using startup::Text;

namespace {

// Index into DatabaseDirectories; the discount file is looked for there, and only stamped bases
// from this directory have their discounts classified.
constexpr int SupplierDirectory = 9;
// Least size in bytes for a field to count as holding a file: 10 bytes is taken as none, 11 as
// one.
constexpr int StoredFileLeast = 11;
// Field number of the first long text; the language in slot i has its text in field 88 + i, so
// slot 2 reads field 90.
constexpr int FirstLanguageDescription = 88;
constexpr int CommentSize = 250;

// "Name [MMYY].ext": the six characters before the extension are a bracketed stamp.
bool HasBracketedStamp(const QString& file)
{
    // Dropping four characters assumes a three-letter extension: "Base [0324].trb" leaves "Base
    // [0324]", whose sixth character from the end is the opening bracket.
    const QString stem = file.left(file.size() - 4);
    return stem.size() >= 6 && stem.at(stem.size() - 6) == u'[' && stem.endsWith(QLatin1Char(']'));
}

} // namespace

// The table is searched by its first number, so 1048 shows 1049; a number that is not listed comes
// back unchanged.
int LookupStatusText(int problemText)
{
    // Each problem's log text and the status it shows.
    static constexpr std::array<std::pair<int, int>, 9> Statuses{{{4037, 1526},
                                                                  {4160, 5763},
                                                                  {1582, 1581},
                                                                  {3838, 4623},
                                                                  {2855, 5762},
                                                                  {1050, 3637},
                                                                  {3784, 1235},
                                                                  {2507, 2444},
                                                                  {1048, 1049}}};
    for (const auto& [logged, shown] : Statuses)
        if (logged == problemText)
            return shown;
    return problemText;
}

// The base is held by reference and must outlive the finder, while the options are copied, so
// later changes to the caller's options have no effect on this run.
GroupArticleFinder::GroupArticleFinder(OpenArticleBase& base, const GroupExpansionOptions& options, bool testOnly,
                                       QString language, std::function<void(int)> problem,
                                       std::function<bool(const QString&)> ask)
    : base_(base), options_(options), testOnly_(testOnly), language_(std::move(language)), problem_(std::move(problem)),
      ask_(std::move(ask))
{
}

// Reports the problem, then says whether the run may go on. The report comes first so that it is
// made even when no question follows. Test mode goes on without asking, and one Yes is remembered
// for the finder's lifetime, so later problems are reported but no longer interrupt the user.
bool GroupArticleFinder::Continue(int problemText)
{
    problem_(problemText);
    if (testOnly_ || continueAnswered_)
        return true;
    ui::Beep();
    continueAnswered_ = ask_(Text(4563) + QLatin1Char('\n') + Text(6938) + QStringLiteral("\n\n") + Text(6064));
    return continueAnswered_;
}

bool GroupArticleFinder::OpenBase(const QString& path, int directory)
{
    // Everything known about the previous base is cleared before the file is tried, so a failed
    // opening leaves usable false and the next Find tries again instead of seeking in stale data.
    base_.source.close();
    base_.source.kind = SourceKind::Plain;
    base_.source.readOnly = base_.source.coeffMT = base_.source.coeffWF = base_.source.discountCoded = false;
    base_.source.fieldNames.fill(QString());
    base_.source.languages.fill(QString());
    base_.source.directory = directory;
    base_.usable = base_.empty = base_.locked = base_.byReference = false;
    base_.discountProblem = 0;
    if (!QFileInfo::exists(path) || !OpenSourceArticles(base_.source, path, base_.empty)) {
        base_.source.close();
        return false;
    }
    // A base whose settings cannot be read is not refused: the error is absorbed and locked keeps
    // the false set above.
    dao::ErrorNumberOf([&] {
        dao::Recordset settings =
            base_.source.database.OpenRecordset(QStringLiteral("SettingsTable"), dao::dbOpenTable);
        settings.MoveFirst();
        base_.locked = settings.Fields(QStringLiteral("BaseLocked")).Value().toInt() == 1;
    });
    // Stored in upper case because Find compares it with path.toUpper(), which makes the
    // comparison ignore case.
    base_.source.lastOpened = path.toUpper();
    base_.usable = !base_.empty;
    return true;
}

// Finds out whether the open base codes its discounts and, if so, opens the discount base. A
// positive result is a problem text that Find puts to the user, who may go on; -1 has already been
// reported through problem_ and makes Find end the run.
int GroupArticleFinder::ClassifyDiscounts()
{
    QString type, origin, supplierCode, databaseName;
    dao::ErrorNumberOf([&] {
        dao::Recordset header = base_.source.database.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        header.MoveFirst();
        origin = header.Fields(0).Value().toString();
        type = header.Fields(QStringLiteral("DatabaseType")).Value().toString().toUpper();
        supplierCode = header.Fields(QStringLiteral("SupplierCode")).Value().toString();
        databaseName = header.Fields(QStringLiteral("DatabaseName")).Value().toString();
    });
    if (!type.contains(QLatin1String("CODE REMISE")) && !type.contains(QLatin1String("DISCOUNT CODE")))
        return 4037;
    // A private base is spared the database name comparison below, but its supplier code must
    // still be found in the discount base.
    const bool privateBase = origin.contains(QLatin1String("PRIVATE"), Qt::CaseInsensitive) ||
                             origin.contains(QStringLiteral("privée"), Qt::CaseInsensitive);
    const QString discountPath =
        startup::G().DatabaseDirectories[SupplierDirectory].trimmed() + QStringLiteral("remises.rem");
    // When exporting, a missing discount file is tolerated: the base is still marked as coded, so
    // ApplyCodedDiscount leaves the discount at 0 and flags it missing. ReadForExport therefore
    // has to be called before Find.
    const bool missing = !QFileInfo::exists(discountPath);
    if (missing && !forExport_) {
        problem_(4160);
        return -1;
    }
    base_.source.discountCoded = true;
    base_.source.codeFab = supplierCode.trimmed().toUpper();
    // The discount base is opened once and its recordsets serve the later coded bases too.
    if (base_.source.discountBaseOpen || missing)
        return 0;
    base_.source.discountBaseOpen = true;
    int result = 0;
    const int error = dao::ErrorNumberOf([&] {
        base_.source.discountDatabase = startup::G().TheWorkspace.OpenDatabase(discountPath);
        dao::Recordset header = base_.source.discountDatabase.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
        header.setIndex(QStringLiteral("FABIndex"));
        header.Seek(u"=", {base_.source.codeFab});
        if (header.NoMatch()) {
            if (!testOnly_)
                ui::MsgBox(Text(4055) + QLatin1Char(' ') + base_.source.codeFab + QLatin1Char(' ') + Text(2596),
                           ui::vbCritical);
            // A mismatch is only noted here and the tables below are still opened, because the
            // user may choose to go on.
            result = 1582;
        } else if (!privateBase &&
                   !database::IsSameDatabaseName(header.Fields(QStringLiteral("DatabaseName")).Value().toString(),
                                                 databaseName, false)) {
            result = 3838;
        }
        // The contextual rebates have their own error guard, so failing to open them does not
        // count as a broken discount base; a failure on the "remises" table below does reach the
        // outer guard.
        dao::ErrorNumberOf([&] {
            base_.source.contextRebatesRecordset =
                base_.source.discountDatabase.OpenRecordset(QStringLiteral("ContextualRebates"), dao::dbOpenTable);
            base_.source.contextRebatesRecordset.setIndex(QStringLiteral("ContextRebateIndex"));
        });
        base_.source.discountRecordset =
            base_.source.discountDatabase.OpenRecordset(QStringLiteral("remises"), dao::dbOpenTable);
        base_.source.discountRecordset.setIndex(QStringLiteral("MainIndex"));
    });
    if (error != 0 && forExport_) { // tried again for the next row
        base_.source.discountBaseOpen = false;
        return 0;
    }
    if (error != 0) {
        problem_(2855);
        return -1;
    }
    return result;
}

// Works in stages: settle the file name, switch base if needed, check the base's state, then seek
// by keys. fileName is set before the lookup can fail, so the caller also has it on NotFound.
RowLookup GroupArticleFinder::Find(const GroupRowArticle& row, TransferArticle& record, QString& fileName)
{
    // Cleared for each row, otherwise SheetQuantity would still answer with the quantity of an
    // earlier article.
    sheetQuantity_.reset();
    // A directory outside 1 to 10 falls back to 1, so 0 and 12 both read directory 1.
    const int directory = row.directory >= 1 && row.directory <= 10 ? row.directory : 1;
    QString folder = startup::G().DatabaseDirectories[std::size_t(directory)].trimmed();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    fileName = row.file.trimmed();
    // A base name from data never leaves its directory.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return Continue(1050) ? RowLookup::NotFound : RowLookup::Cancelled;
    // Tested on the name the row carries, before NewestCopyName may replace it with another issue.
    const bool stamped = HasBracketedStamp(fileName);
    fileName = NewestCopyName(base_.source, directory, fileName);
    // A row naming the file the open base was found for goes to that base.
    const QString named = folder + fileName;
    // A matching name spares the disk search below; an empty lastOpened or an unusable base forces
    // the full path again.
    if (named != base_.named || base_.source.lastOpened.isEmpty() || !base_.usable) {
        // Cleared first so that a failed opening cannot leave this name standing for a base that
        // is not open.
        base_.named.clear();
        const QString onDisk = startup::GetFirstMatchingFile(named);
        const QString path = folder + (onDisk.isEmpty() ? fileName : onDisk);
        // Another spelling of the name can still lead to the file already open, which is then kept
        // with its flags.
        if (path.toUpper() != base_.source.lastOpened || !base_.usable) {
            if (!OpenBase(path, directory))
                return Continue(1050) ? RowLookup::NotFound : RowLookup::Cancelled;
            if (directory == SupplierDirectory && base_.source.kind != SourceKind::PriceBook && stamped) {
                base_.discountProblem = ClassifyDiscounts();
                if (base_.discountProblem < 0)
                    return RowLookup::RunEnds;
            }
            // Decides whether the reference alone identifies articles: true for a stamped name, a
            // price book, or a base without coded discounts that has a match reference table.
            base_.byReference = stamped || base_.source.kind == SourceKind::PriceBook ||
                                (!base_.source.discountCoded && HasMatchReferenceTable(base_.source.database));
        }
        base_.named = named;
    }
    if (base_.empty) {
        // Forgetting the path makes the next row open the file again rather than rely on a base
        // found empty.
        base_.source.lastOpened.clear();
        return Continue(3784) ? RowLookup::NotFound : RowLookup::Cancelled;
    }
    // The problem stays with the base, so it is reported for each row that uses it, not just for
    // the row that opened it.
    if (base_.discountProblem > 0 && !Continue(base_.discountProblem))
        return RowLookup::Cancelled;

    // The order must match options_.keys and the ArticleKeys initialiser below, since the same
    // index is used for all three.
    enum Key { Description, Reference, Family, Supplier, UserField };
    ArticleKeys keys = {row.description.trimmed(), row.reference.trimmed(), row.family.trimmed(),
                        row.supplier.trimmed(), row.userField.trimmed()};
    // Keys that are not ticked are blanked, and so are all but the reference in a base searched by
    // reference. With only the family ticked, a row with description "Cable" and family "F12"
    // leaves just "F12" at index 2, and the seek starts from key 2. If no key remains, it starts
    // from UserField.
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (!options_.keys[k] || (base_.byReference && k != Reference))
            keys[k].clear();
    const auto first = std::find_if(keys.begin(), keys.end(), [](const QString& key) { return !key.isEmpty(); });
    bool found = false;
    dao::ErrorNumberOf([&] {
        found =
            SeekArticleByKeys(base_.source.articles, keys, first == keys.end() ? UserField : int(first - keys.begin()));
    });
    if (!found)
        return Continue(1048) ? RowLookup::NotFound : RowLookup::Cancelled;
    FillFromArticle(record);
    return RowLookup::Found;
}

// Copies the current article record into `a`, so the seek must have succeeded first. Order
// matters: the record's own values come first, a price sheet may override them, and a coded
// discount is settled last because it depends on whether the sheet was used.
void GroupArticleFinder::FillFromArticle(TransferArticle& a)
{
    const dao::Recordset& article = base_.source.articles;
    const auto text = [&](const char* field) { return TransferField(article, QLatin1String(field)).toString(); };
    const auto number = [&](const char* field) { return TransferField(article, QLatin1String(field)).toDouble(); };
    QString description = text("Description");
    // The estimate's database language picks one of an extended base's long texts.
    const QString language = language_.trimmed();
    if (!testOnly_ && !language.isEmpty() && base_.source.kind == SourceKind::Extended)
        for (std::size_t i = 0; i < base_.source.languages.size(); ++i)
            if (base_.source.languages[i].trimmed() == language) {
                const QString localized = TransferField(article, FirstLanguageDescription + int(i)).toString();
                // A blank translation is ignored and the base's ordinary description stays.
                if (!localized.trimmed().isEmpty())
                    description = localized;
                break;
            }
    a.description = startup::RemoveCarriageReturns(description);
    a.reference = text("Reference");
    a.family = text("Familly");
    a.userField = text("UserDefinedField");
    a.supplier = text("Supplier");
    a.unit = text("Unit");
    a.currency = text("Currencies");
    a.supplyKind = int(number("SupplyKind"));
    a.workTime = number("WorkTime");
    a.labourKind = int(number("KindOfWork"));
    a.unitPrice = number("HardPrice");
    a.discount = number("PriceOff");
    a.baseDate = TransferDate(TransferField(article, QStringLiteral("BaseDate")));
    a.articleDate = TransferDate(TransferField(article, QStringLiteral("AlterDate")));
    if (base_.source.hasForcedPrice())
        a.forcedPrice = TransferField(article, QStringLiteral("SellingPriceForced")).toDouble();
    bool fromSheet = false;
    discountMissing_ = false;
    // An article with its own calculation workbook takes price, discount and work time from it; if
    // the evaluation gives no values, those read from the record stand.
    if (!forExport_ && base_.source.kind != SourceKind::PriceBook && HasWorkbookToEvaluate(article)) {
        const WorkbookEvaluation evaluation = EvaluateArticleWorkbook(
            article, options_.articleWorkbooks ? WorkbookQuantity::WithPrices : WorkbookQuantity::Left, false);
        if (const std::optional<WorkbookValues>& v = evaluation.values) {
            // Sheet results are forced into the accepted ranges: a discount of 120 becomes 99.99
            // and one of -5 becomes 0.
            a.unitPrice = std::clamp(v->unitPrice, 0.0, 99999999999999.0);
            a.discount = std::clamp(v->discount, 0.0, 99.99);
            a.workTime = std::clamp(v->workTime, 0.0, 99999999999999.0);
            sheetQuantity_ = v->quantity;
            fromSheet = true;
        } else if (evaluation.failure != WorkbookFailure::None) {
            Continue(2507);
        }
    }
    if (base_.source.discountCoded)
        ApplyCodedDiscount(a, fromSheet);
    // The cut to 250 characters is made before carriage returns are removed, so those count
    // towards the limit.
    if (base_.source.kind == SourceKind::Extended)
        a.comment =
            startup::RemoveCarriageReturns(startup::ReplaceQuotesWithApostrophes(text("Comment")).left(CommentSize));
    // Price book articles stop here, with no document or workbook dumped.
    if (base_.source.kind == SourceKind::PriceBook)
        return;
    const auto holdsFile = [&](const char* field) {
        return TransferField(article, QLatin1String(field)).toByteArray().size() >= StoredFileLeast;
    };
    // One counter numbers documents and workbooks alike, so names do not repeat within a finder:
    // the first article's document is TRDumpBlob0001.DOC and its workbook TRDumpSheet0002.VTS.
    if (options_.articleDocuments && holdsFile("DataTextString"))
        a.documentFile =
            DumpArticleFile(article, QStringLiteral("DataTextString"),
                            QStringLiteral("TRDumpBlob%1.DOC").arg(++attachmentCounter_, 4, 10, QLatin1Char('0')), 3471)
                .name;
    if (options_.articleWorkbooks && holdsFile("SpreadSheet")) {
        const DumpedArticleFile sheet = DumpArticleFile(
            article, QStringLiteral("SpreadSheet"),
            QStringLiteral("TRDumpSheet%1.VTS").arg(++attachmentCounter_, 4, 10, QLatin1Char('0')), 7306);
        // A non-zero value here puts {NOCALC} before the workbook name; a null or absent field
        // counts as zero. An empty name stays empty, so the marker is not written without a file.
        const QVariant fixed = TransferField(article, QStringLiteral("RealDotHeight"));
        const bool noCalc = fixed.isValid() && !fixed.isNull() && fixed.toInt() != 0;
        a.workbookFile = sheet.name.isEmpty() ? QString()
                         : noCalc             ? QStringLiteral("{NOCALC}") + sheet.name
                                              : sheet.name;
    }
}

// Replaces the record's own discount with the one the discount base gives for the supplier code
// and the article's family. A discount taken from a price sheet wins and is left alone.
void GroupArticleFinder::ApplyCodedDiscount(TransferArticle& a, bool fromSheet)
{
    if (fromSheet)
        return;
    a.discount = 0;
    bool found = false;
    if (base_.source.discountBaseOpen && !a.family.trimmed().isEmpty()) {
        dao::Recordset discounts = base_.source.discountRecordset;
        dao::ErrorNumberOf([&] {
            discounts.Seek(u"=", {base_.source.codeFab, a.family.trimmed()});
            if (discounts.NoMatch())
                return;
            bool invalid = false, noValue = false, contextApplies = false;
            double contextPrice = 0;
            a.discount = discounts::FindArticleDiscount(base_.source.contextRebatesRecordset, discounts, invalid,
                                                        noValue, contextApplies, contextPrice);
            // Only a real value counts as found. A contextual price replaces the unit price
            // independently of that, except when exporting, which keeps the article's own price.
            found = !noValue;
            if (contextApplies && !forExport_)
                a.unitPrice = contextPrice;
        });
    }
    if (found)
        return;
    // Zeroed again because the lookup may have written a discount before reporting no value or
    // failing.
    a.discount = 0;
    discountMissing_ = true;
    if (testOnly_) {
        problem_(5761);
    } else if (askDiscounts_) {
        // Answering No only silences this question for later articles; the run goes on and the
        // discount stays 0.
        askDiscounts_ = ask_(Text(3942) + QLatin1Char('\n') + Text(3713) + QStringLiteral("\n\n") + Text(6780));
    }
}

QString GroupArticleFinder::ArticleExtras() const
{
    if (base_.source.kind != SourceKind::Extended)
        return {};
    // The callback supplies the base's own field names, indexed by field number.
    return ExtendedArticleExtras(
        base_.source.articles, [this](int field) { return base_.source.fieldNames[std::size_t(field)]; },
        base_.source.coeffMT, base_.source.coeffWF);
}

std::optional<GroupArticleFinder::ExtendedValues> GroupArticleFinder::ExtendedArticleValues() const
{
    if (base_.source.kind != SourceKind::Extended)
        return std::nullopt;
    const dao::Recordset& article = base_.source.articles;
    ExtendedValues values;
    values.coeffMT = TransferField(article, QStringLiteral("CoeffMT"));
    values.coeffWF = TransferField(article, QStringLiteral("CoeffWF"));
    // Values are stored in field order from the first number, so entry 0 is field 28 and entry 2
    // is field 30.
    for (int field = FirstExtendedNumberField; field <= LastExtendedNumberField; ++field)
        values.fields.push_back(TransferField(article, field));
    return values;
}

} // namespace transfer

/*
 * Turns the chosen records of a virtual base into a transfer file and, unless only the file is
 * wanted, has it inserted in the estimate. For each record, TieVirtualRecord opens the source,
 * finds and prices its article and refreshes the record where allowed; VirtualRecordOf then builds
 * the article to write. The VirtualShape passed between them decides whether a value comes from
 * the virtual record or from the source. All steps share one VirtualSourceRun, and its articles
 * must stay on the found article until the description has been stored.
 */
#include "transfer/VirtualTransfer.h"

#include "database/FieldFiles.h"
#include "discounts/DiscountLookup.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "transfer/ArticleWindowBase.h"
#include "transfer/ArticleWorkbook.h"
#include "transfer/ShowRecord.h"
#include "transfer/VirtualSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QWidget>

#include <optional>

namespace transfer {

using startup::Text;

namespace {

// Bits of the keep mode: what a virtual record keeps as its own.
constexpr int KeepsKindsAndTime = 1;
// The bits add up: mode 5 keeps the kinds, the time and the description, but takes the forced
// price from the source.
constexpr int KeepsForcedPrice = 2;
constexpr int KeepsDescription = 4;

constexpr int ForcedPriceField = 24;
constexpr int FirstSourceExtra = 28;
constexpr int LastSourceExtra = 87;

// Current: the record agrees with its source or was fully refreshed, and is written from its own
// fields. NotRefreshed: the source supplies the values that the keep mode does not reserve.
// Unchanged: the record goes as it stands, without looking at a source article.
enum class VirtualShape { Current, NotRefreshed, Unchanged };

// Price, time and discount of the source article.
struct SourceValues {
    double price = 0;
    double time = 0;
    double discount = 0;
    // A workbook's values count as a change at every transfer, and its price is not replaced by a
    // context price.
    bool fromWorkbook = false;
};

// What the comparison with the source gave for the transfer record.
struct RefreshResult {
    // Tells the loop whether to write, skip or cancel; `shape` matters only when the article is
    // written.
    SourceOutcome outcome = SourceOutcome::Ready;
    VirtualShape shape = VirtualShape::Current;
    bool baseChanged = false;
    QString keptTreeSourceValue; // the source's value of the tree field the record kept
    int keptTreeLine = -1;       // its key (0 reference .. 3 supplier), -1 when none
};

QVariant VirtualField(const dao::Recordset& records, const char* name)
{
    return TransferField(records, QLatin1String(name));
}

double NumberOrZero(const QVariant& value)
{
    return value.isValid() ? value.toDouble() : 0;
}

// A workbook that gives no values asks whether the record goes as it stands;
// `outcome` says what becomes of the article.
SourceValues WorkOutSourceValues(const VirtualSourceRun& run, SourceOutcome& outcome)
{
    SourceValues v;
    outcome = SourceOutcome::Ready;
    // A workbook that yields values takes precedence over the stored fields. One that yields none
    // without reporting a failure falls through to them.
    if (HasWorkbookToEvaluate(run.articles)) {
        const WorkbookEvaluation evaluation = EvaluateArticleWorkbook(run.articles, WorkbookQuantity::Left, false);
        if (const std::optional<WorkbookValues>& computed = evaluation.values) {
            v.price = startup::RoundToDecimals(computed->unitPrice, 2);
            // Rounded first and then limited, so a computed 99.996 or 100 gives 99.99 and a
            // negative discount gives 0.
            v.discount = std::clamp(startup::RoundToDecimals(computed->discount, 2), 0.0, 99.99);
            v.time = startup::RoundToDecimals(computed->workTime, 4);
            v.fromWorkbook = true;
            return v;
        }
        if (evaluation.failure != WorkbookFailure::None) {
            // The answer is never Ready, so the caller stops before it could use the zeros
            // returned here.
            outcome = AskSourceQuestion(Text(2480));
            return v;
        }
    }
    v.price = NumberOrZero(VirtualField(run.articles, "HardPrice"));
    v.discount = NumberOrZero(VirtualField(run.articles, "PriceOff"));
    v.time = NumberOrZero(VirtualField(run.articles, "WorkTime"));
    // A price book's values are passed on as stored, without the rounding below.
    if (run.kind == SourceKind::PriceBook)
        return v;
    v.time = startup::RoundToDecimals(v.time, 4);
    // The article's own discount is dropped because ApplySourceDiscountRate brings the rate from
    // the discount base.
    if (run.discountCoded) {
        v.price = startup::RoundToDecimals(v.price, 3);
        v.discount = 0;
    }
    return v;
}

// A discount-coded source takes the discount base's rate for its family (and
// the estimate's context price, unless a workbook gave the price).
void ApplySourceDiscountRate(const VirtualSourceRun& run, SourceValues& values)
{
    // Zero is the result whenever no rate is found: no family, no matching entry, or an error
    // during the lookup. A discount computed by a workbook is replaced as well.
    values.discount = 0;
    const QString family = VirtualField(run.articles, "Familly").toString().trimmed();
    if (family.isEmpty())
        return;
    bool noValue = false;
    // The run is const here, so the seek goes through a local recordset.
    dao::Recordset discounts = run.discountRecordset;
    dao::ErrorNumberOf([&] {
        // The rate is sought by the maker's code and the family together, in the order of
        // MainIndex, which was set when the table was opened.
        discounts.Seek(u"=", {run.codeFab, family});
        if (discounts.NoMatch())
            return;
        bool invalid = false, contextApplies = false;
        double contextPrice = 0;
        values.discount = discounts::FindArticleDiscount(run.contextRebatesRecordset, discounts, invalid, noValue,
                                                         contextApplies, contextPrice);
        if (contextApplies && !values.fromWorkbook)
            values.price = contextPrice;
    });
    // The lookup can report an entry without a usable value. The user is told, and the article
    // goes on with no discount.
    if (noValue) {
        ui::MsgBox(Text(3942) + QStringLiteral("\r\n") + Text(3712), ui::vbInformation);
        values.discount = 0;
    }
}

bool SameValue(const QVariant& a, const QVariant& b)
{
    // An invalid value equals only another invalid one, so a field that one side lacks differs
    // from a stored 0.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a == b;
}

// Compares by position, so it suits only fields that stand at the same place in both bases.
bool SameField(const dao::Recordset& source, const dao::Recordset& record, int index)
{
    return SameValue(TransferField(source, index), TransferField(record, index));
}

// The stored source name is the base opened, a newer issue of a dated base included.
bool IsRecordedSource(const QString& stored, const QString& opened)
{
    // For "Base [0324].trb" the brackets are at 5 and 10, so any opened name starting with "Base
    // [" is accepted, whatever its stamp. Other names must be equal, upper and lower case
    // included.
    const qsizetype open = stored.indexOf(QLatin1Char('['));
    if (open >= 0 && stored.indexOf(QLatin1Char(']')) == open + 5)
        return opened.startsWith(stored.left(open + 1));
    return stored == opened;
}

bool SameSourceName(const QString& stored, const QString& opened)
{
    // "BASE [0324].TRB" has 15 characters; the bracket at 15 - 10 = 5 marks a four-character
    // stamp, and the first 6 characters, "BASE [", are compared. A newer issue alone is thus no
    // change. Case is ignored here, unlike in IsRecordedSource.
    const auto comparable = [](const QString& name) {
        const QString upper = name.toUpper();
        if (upper.contains(QLatin1String("].TRB")) && upper.size() >= 10 && upper.at(upper.size() - 10) == u'[')
            return upper.left(upper.size() - 9);
        return upper;
    };
    return comparable(stored) == comparable(opened);
}

// Old bases keep the currency as a number.
QVariant CurrencyFromSource(const dao::Recordset& source, const QVariant& current)
{
    const QVariant value = VirtualField(source, "Currencies");
    bool number = false;
    // If the type cannot be read, `number` stays false and the value is passed on as it is.
    dao::ErrorNumberOf([&] { number = source.Fields(QStringLiteral("Currencies")).Type() == dao::dbInteger; });
    if (!number)
        return value;
    // The old number is the position in this table: 0 and 1 both give EUR, 2 gives FRF. A number
    // outside 0 to 11 leaves the record's own currency.
    static const char* const codes[] = {"EUR", "EUR", "FRF", "DEM", "ATS", "BEF",
                                        "ESP", "FIM", "NLG", "IEP", "ITL", "PTE"};
    const int code = value.toInt();
    return code >= 0 && code < int(std::size(codes)) ? QVariant(QString::fromLatin1(codes[code])) : current;
}

// The fields a refresh takes from the source, the source's values of the key
// fields always; `full` the rest by the keep mode and the tree.
void RefreshVirtualRecord(dao::Recordset& record, const VirtualSourceRun& run, const SourceValues& values, int keepMode,
                          int treeField, bool full, RefreshResult& result)
{
    const dao::Recordset& source = run.articles;
    // Everything up to Update is one edit. An error in between leaves it pending, and
    // CompareAndRefresh cancels it.
    record.Edit();
    const auto take = [&](const char* field) {
        record.Fields(QLatin1String(field)).setValue(VirtualField(source, field));
    };
    // Reference, Familly, Supplier, UserDefinedField as the tree field numbers them.
    static const char* const keys[] = {"Reference", "Familly", "Supplier", "UserDefinedField"};
    // The key that holds the record's place in the tree: 0 to 2 as numbered, any other number 3,
    // the user field, so that tree field 5 gives 3. With -1 no key is spared, and all four come
    // from the source.
    const int treeKey = !full || treeField < 0 || treeField == 9 ? -1 : treeField <= 2 ? treeField : 3;
    for (int k = 0; k < 4; ++k) {
        if (k != treeKey) {
            take(keys[k]);
            continue;
        }
        const QVariant own = VirtualField(record, keys[k]);
        const QVariant theirs = VirtualField(source, keys[k]);
        // The record's place in the tree is given up only if it is blank or, except for the
        // reference, if the source has no value to offer.
        const bool takeSource = k == 0 ? own.toString().isEmpty() : !theirs.isValid() || own.toString().isEmpty();
        if (takeSource) {
            take(keys[k]);
        } else {
            // The base keeps its own value, but the transfer file is to carry the source's;
            // VirtualRecordOf puts it back through these two members.
            result.keptTreeSourceValue = theirs.toString();
            result.keptTreeLine = k;
        }
    }
    take("Unit");
    record.Fields(QStringLiteral("Currencies"))
        .setValue(CurrencyFromSource(source, VirtualField(record, "Currencies")));
    if (full) {
        if (!(keepMode & KeepsDescription))
            take("Description");
        if (!(keepMode & KeepsKindsAndTime)) {
            // With tree field 9 the supply kind stays the record's own, though the kind of work
            // and the time are still taken.
            if (treeField != 9)
                take("SupplyKind");
            take("KindOfWork");
            record.Fields(QStringLiteral("WorkTime")).setValue(values.time);
        }
        // A source without a forced price leaves the record's own one alone.
        if (!(keepMode & KeepsForcedPrice) && run.hasForcedPrice())
            record.Fields(ForcedPriceField).setValue(NumberOrZero(TransferField(source, ForcedPriceField)));
        take("BaseDate");
        take("AlterDate");
        // Stores the base really opened, so a record tied to an older issue now names the newer
        // one.
        record.Fields(QStringLiteral("DatabaseSourcePath")).setValue(run.directory);
        record.Fields(QStringLiteral("DatabaseSourceName")).setValue(run.openedName);
    }
    // Price and discount are stored whether the refresh is full or not; they come from `values`,
    // which may hold workbook or discount base results rather than the source's fields.
    record.Fields(QStringLiteral("HardPrice")).setValue(values.price);
    record.Fields(QStringLiteral("PriceOff")).setValue(values.discount);
    record.Update();
}

// Compares the virtual record with its source and refreshes it where it may.
RefreshResult CompareAndRefresh(ArticleWindowBase& window, dao::Recordset& record, const VirtualSourceRun& run,
                                const SourceValues& values, bool mayWrite)
{
    RefreshResult result;
    const dao::Recordset& source = run.articles;
    const int mode = window.VirtualKeepMode();
    const QString storedName = VirtualField(record, "DatabaseSourceName").toString();
    // Two questions are kept apart: `changed` says whether there is anything to do, `takenDiffer`
    // whether the user is asked before the record's values are replaced.
    bool changed = !SameSourceName(storedName, run.openedName);
    bool takenDiffer = false;
    if (source.Fields().Count() > ForcedPriceField && !SameField(source, record, ForcedPriceField))
        takenDiffer = true;
    // Positions 0 to 9 are compared, less what the mode keeps: mode 0 covers 0 to 9, mode 4 covers
    // 1 to 9, and mode 5 covers 1 to 6.
    const int first = mode & KeepsDescription ? 1 : 0;
    const int last = mode & KeepsKindsAndTime ? 6 : 9;
    for (int field = first; field <= last && !changed; ++field)
        changed = !SameField(source, record, field);
    // The values the mode takes from the source (the documented table of modes).
    const bool comparesDescription = mode <= 2;
    const bool comparesKinds = !(mode & KeepsKindsAndTime);
    const bool comparesForced = !(mode & KeepsForcedPrice) && run.hasForcedPrice();
    if (comparesDescription && !SameField(source, record, 0))
        takenDiffer = true;
    if (comparesKinds)
        for (const char* field : {"SupplyKind", "WorkTime", "KindOfWork"})
            if (!SameValue(VirtualField(source, field), VirtualField(record, field)))
                takenDiffer = true;
    if (comparesForced && !SameField(source, record, ForcedPriceField))
        takenDiffer = true;
    // Compared with the worked-out values, not the source's fields, so a new rate in the discount
    // base counts as a change even when the source article is the same.
    if (!changed)
        changed = NumberOrZero(VirtualField(record, "PriceOff")) != values.discount ||
                  NumberOrZero(VirtualField(record, "HardPrice")) != values.price ||
                  (comparesForced && !SameField(source, record, ForcedPriceField));
    // Workbook results are written anew each time, even if equal.
    changed = changed || values.fromWorkbook;
    if (!changed)
        return result;
    // Without a question the refresh is full. The question comes only where writing is allowed,
    // values to be taken differ and the window does not suppress it.
    bool full = true;
    if (mayWrite && takenDiffer && !values.fromWorkbook && !window.NoQuestion()) {
        const QString question = Text(5383) + QLatin1Char(' ') + VirtualField(record, "Description").toString() +
                                 QStringLiteral(" / ") + VirtualField(record, "Reference").toString() + Text(542) +
                                 QStringLiteral("\r\r") + Text(6077);
        // No is the default button, so Enter alone chooses the partial refresh.
        full = ui::MsgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, Text(4654)) == ui::vbYes;
    }
    // A record that may not be written, or that is tied to a base other than the one opened, stays
    // untouched; the file then takes its values from the source.
    if (!mayWrite || !IsRecordedSource(storedName, run.openedName)) {
        result.shape = VirtualShape::NotRefreshed;
        return result;
    }
    dao::Error failure(0, QString());
    if (dao::ErrorNumberOf(
            [&] { RefreshVirtualRecord(record, run, values, mode, window.TreeFieldOfBase(), full, result); },
            &failure) != 0) {
        // Drops the pending edit first, so that the record can be read again for the message. If
        // the user lets it go, TieVirtualRecord marks it Unchanged.
        dao::ErrorNumberOf([&] { record.CancelUpdate(); });
        result.outcome = AskSourceQuestion(
            Text(3460) + QLatin1Char(' ') + VirtualField(record, "Description").toString() + QStringLiteral(" ; ") +
            VirtualField(record, "Reference").toString() + QStringLiteral("\r\r") + failure.Description());
        return result;
    }
    // After a partial refresh the record still lacks some source values, so the file reads them
    // from the source.
    result.shape = full ? VirtualShape::Current : VirtualShape::NotRefreshed;
    result.baseChanged = full;
    return result;
}

QString CleanedText(const QString& text)
{
    return startup::RemoveCarriageReturns(startup::ReplaceQuotesWithApostrophes(text));
}

// Lines 20 and 21 of an extended source: its comment and its extras.
void AddSourceExtras(TransferArticle& a, const VirtualSourceRun& run)
{
    if (run.kind != SourceKind::Extended)
        return;
    const QString comment = VirtualField(run.articles, "Comment").toString();
    // A long comment is cut to 250 characters after the quotes are replaced but before the
    // carriage returns are removed.
    a.comment = comment.size() <= 250
                    ? CleanedText(comment)
                    : startup::RemoveCarriageReturns(startup::ReplaceQuotesWithApostrophes(comment).left(250));
    QStringList items;
    const QLocale c = QLocale::c();
    // Gives items such as "Width:2.500000", joined by semicolons. The C locale fixes the decimal
    // point whatever the user's settings. Fields without a caption, or with one starting "Numeric
    // Field", are left out.
    for (int field = FirstSourceExtra; field <= LastSourceExtra; ++field) {
        const QVariant value = TransferField(run.articles, field);
        const QString name = run.fieldNames[std::size_t(field)].trimmed();
        if (value.isValid() && !name.isEmpty() && !name.startsWith(QLatin1String("Numeric Field")))
            items << name + QLatin1Char(':') + c.toString(value.toDouble(), 'f', 6);
    }
    // A coefficient is written only if the source's flags say that it is in use, as
    // "TheCoeffMT:1.200000".
    const std::pair<const char*, bool> coefficients[] = {{"CoeffMT", run.coeffMT}, {"CoeffWF", run.coeffWF}};
    for (const auto& [coefficient, present] : coefficients) {
        const QVariant value = VirtualField(run.articles, coefficient);
        if (present && value.isValid())
            items << QStringLiteral("The%1:").arg(QLatin1String(coefficient)) + c.toString(value.toDouble(), 'f', 6);
    }
    a.extras = items.join(QLatin1Char(';'));
}

QString SourceLabelOf(int directory, const QString& fileName)
{
    constexpr int sourceLabelLength = 40;
    // Keeps the folder lookup within entries 0 to 10; BaseLabel still gets the number as given.
    const std::size_t folder = std::size_t(std::clamp(directory, 0, 10));
    return BaseLabel(startup::G().DatabaseDirectories[folder] + fileName, directory).left(sourceLabelLength);
}

// The source's long text in the estimate's language; empty when there is none.
QString TranslatedDescription(const VirtualSourceRun& run)
{
    const startup::EstimateWindowBase* estimate = startup::ActiveEstimateWindow();
    const QString language = estimate ? estimate->DatabaseLanguage().trimmed() : QString();
    // An estimate without a language must stop here, or it would match the first blank caption.
    if (language.isEmpty() || run.kind != SourceKind::Extended)
        return QString();
    // languages[0] belongs to field Extend255Text01, languages[4] to Extend255Text05. The first
    // caption equal to the language decides, even if its text turns out to be blank.
    for (std::size_t i = 0; i < run.languages.size(); ++i)
        if (run.languages[i].trimmed() == language)
            return VirtualField(
                       run.articles,
                       QStringLiteral("Extend255Text%1").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1().constData())
                .toString()
                .trimmed();
    return QString();
}

// The record of the transfer file in its shape.
TransferArticle VirtualRecordOf(const dao::Recordset& record, const VirtualSourceRun& run, const SourceValues& values,
                                const RefreshResult& refresh, int mode, const QString& quantity)
{
    // From here on, the source is read only for a NotRefreshed record, and then only for what the
    // mode does not keep.
    const bool fromSource = refresh.shape == VirtualShape::NotRefreshed;
    const dao::Recordset& keys = fromSource && mode != 0 && mode != 2 ? run.articles : record;
    const auto text = [](const dao::Recordset& r, const char* field) { return VirtualField(r, field).toString(); };
    TransferArticle a;
    // An Unchanged record may have no source article current, so no translation is looked up for
    // it.
    const QString translated = refresh.shape == VirtualShape::Unchanged ? QString() : TranslatedDescription(run);
    const bool sourceDescription = fromSource && !(mode & KeepsDescription);
    // A translation wins for a Current record even if the mode keeps the description. For a
    // NotRefreshed one it is used only where the description comes from the source; otherwise the
    // record's own text is written.
    a.description = CleanedText(!translated.isEmpty() && (refresh.shape == VirtualShape::Current || sourceDescription)
                                    ? translated
                                    : text(sourceDescription ? run.articles : record, "Description"));
    a.reference = text(keys, "Reference");
    a.family = text(keys, "Familly");
    a.userField = text(keys, "UserDefinedField");
    a.supplier = text(keys, "Supplier");
    if (refresh.shape == VirtualShape::Current && refresh.keptTreeLine >= 0) {
        // The order must stay that of the keys in RefreshVirtualRecord, where the supplier is 2
        // and the user field 3.
        QString* lines[] = {&a.reference, &a.family, &a.supplier, &a.userField};
        *lines[refresh.keptTreeLine] = refresh.keptTreeSourceValue;
    }
    const dao::Recordset& units = fromSource ? run.articles : record;
    a.unit = text(units, "Unit");
    a.currency = text(units, "Currencies");
    const dao::Recordset& kinds = fromSource && !(mode & KeepsKindsAndTime) ? run.articles : record;
    a.supplyKind = VirtualField(kinds, "SupplyKind").toInt();
    a.labourKind = VirtualField(kinds, "KindOfWork").toInt();
    // The time comes from `values`, not from the source's field, since a workbook may have
    // computed it; the same holds for price and discount below.
    a.workTime =
        fromSource && !(mode & KeepsKindsAndTime) ? values.time : NumberOrZero(VirtualField(record, "WorkTime"));
    a.unitPrice = fromSource ? values.price : NumberOrZero(VirtualField(record, "HardPrice"));
    a.discount = fromSource ? values.discount : NumberOrZero(VirtualField(record, "PriceOff"));
    a.baseDate = TransferDate(VirtualField(units, "BaseDate"));
    a.articleDate = TransferDate(VirtualField(units, "AlterDate"));
    // A blank quantity gives 0.
    a.quantity = quantity.trimmed().isEmpty() ? 0 : startup::ParseLocalNumber(quantity.trimmed());
    const dao::Recordset& forced = fromSource && !(mode & KeepsForcedPrice) ? run.articles : record;
    // The record's own forced price is always read, the source's only if its kind has one;
    // otherwise the article keeps its default.
    if (&forced == &record || run.hasForcedPrice())
        a.forcedPrice = NumberOrZero(TransferField(forced, ForcedPriceField));
    // Such a record is labelled with the source it names itself, and gets no comment or extras,
    // because those are read from a source article.
    if (refresh.shape == VirtualShape::Unchanged) {
        const int directory = VirtualField(record, "DatabaseSourcePath").toInt();
        a.sourceLabel = SourceLabelOf(directory, text(record, "DatabaseSourceName"));
        return a;
    }
    a.sourceLabel = SourceLabelOf(run.directory, run.openedName);
    AddSourceExtras(a, run);
    return a;
}

// Ties, prices and compares one virtual record; the shape it is written in.
RefreshResult TieVirtualRecord(ArticleWindowBase& window, dao::Recordset& record, VirtualSourceRun& run,
                               SourceValues& values, bool mayWrite)
{
    RefreshResult result;
    // Each step runs only if the one before gave Ready: the search needs the open base, and the
    // pricing needs the article found.
    result.outcome = OpenVirtualSource(run, record, mayWrite);
    if (result.outcome == SourceOutcome::Ready)
        result.outcome = FindVirtualSourceArticle(run, record, window.VirtualKeepMode(), window.TreeFieldOfBase());
    if (result.outcome == SourceOutcome::Ready)
        values = WorkOutSourceValues(run, result.outcome);
    if (result.outcome != SourceOutcome::Ready) {
        // For Skip and Cancel the shape has no effect; for the answer Yes it makes the record go
        // as it stands.
        result.shape = VirtualShape::Unchanged;
        return result;
    }
    // Comes after the pricing, whose zero discount it replaces, and before the comparison, which
    // must see the final price and discount.
    if (run.discountCoded)
        ApplySourceDiscountRate(run, values);
    result = CompareAndRefresh(window, record, run, values, mayWrite);
    // A refresh that failed and was answered with Yes also goes as it stands.
    if (result.outcome == SourceOutcome::Unchanged)
        result.shape = VirtualShape::Unchanged;
    return result;
}

// The cleaned description stored back where it was read, where the user may write.
void StoreCleanedDescription(dao::Recordset& record, VirtualSourceRun& run, const RefreshResult& refresh, int mode,
                             const QString& cleaned, bool mayWrite)
{
    const bool fromSource = refresh.shape == VirtualShape::NotRefreshed;
    // If a NotRefreshed record keeps its description, the cleaned text is the record's own;
    // storing it would overwrite the source article's description with it.
    if (!mayWrite || (fromSource && (mode & KeepsDescription)))
        return;
    // A translated text is never stored back.
    if (refresh.shape != VirtualShape::Unchanged && !TranslatedDescription(run).isEmpty())
        return;
    // The text goes back where VirtualRecordOf read it: to the source for a NotRefreshed record,
    // otherwise to the virtual record.
    dao::Recordset& target = fromSource ? run.articles : record;
    if (fromSource && run.readOnly)
        return;
    // Outer blanks do not count as a difference, which spares a write for most clean texts.
    if (VirtualField(target, "Description").toString().trimmed() != cleaned.trimmed())
        StoreArticleDescription(target, cleaned);
}

} // namespace

bool TransferVirtualBaseArticles(ArticleWindowBase& window, TransferMode mode, bool fileOnly, bool focusEstimateAfter)
{
    dao::Recordset records = window.ArticleRecordset();
    if (!ArticlesToTransfer(window, records))
        return false;
    // Checked before the window is disabled, so these early returns have nothing to restore.
    if (startup::G().DialogValue1 == -1 && window.SelectionCount() == 0) {
        ui::MsgBox(Text(1144), ui::vbExclamation, QString());
        window.GiveFocusToSSSheet();
        return false;
    }
    const bool mayWrite = window.MayWriteBase();
    const int keepMode = window.VirtualKeepMode();
    // From here on, every way out has to enable the window again.
    window.EnableDisable(false);
    // The selection is copied before the loop starts, since the loop moves the recordset and lets
    // events run.
    std::vector<std::pair<QByteArray, QString>> entries; // bookmark and quantity text
    for (int i = 0; i < window.SelectionCount(); ++i)
        entries.emplace_back(window.SelectedBookmark(i), window.SelectedQuantity(i));
    // Without a selection the current row stands in, with quantity 1. If there is no such row
    // either, the list stays empty and the transfer ends below as if cancelled.
    if (entries.empty() && window.PositionCurrentRow())
        entries.emplace_back(records.Bookmark(), QStringLiteral("1"));

    ShowRecord panel(dynamic_cast<QWidget*>(&window));
    panel.setWindowTitle(startup::ProperCase(startup::GetFileNamePart(window.BasePath())));
    panel.Label1->setText(Text(3229));
    panel.Label12->hide();
    panel.Label13->hide();
    panel.show();

    VirtualSourceRun run;
    std::vector<TransferArticle> articles;
    QString firstDescription, firstReference;
    bool cancelled = false, baseChanged = false, warned = false;
    for (const auto& [bookmark, quantity] : entries) {
        QCoreApplication::processEvents();
        // Reading a field after setting the bookmark shows whether the record can still be read.
        // One that cannot is passed over, and the message appears once however many there are.
        if (dao::ErrorNumberOf([&] {
                records.setBookmark(bookmark);
                records.Fields(0).Value();
            }) != 0) {
            if (!std::exchange(warned, true))
                ui::MsgBox(Text(1384) + QLatin1Char('\r') + Text(3215), ui::vbExclamation, QString());
            continue;
        }
        const auto text = [&](const char* field) { return VirtualField(records, field).toString(); };
        panel.ShowKeys(
            {text("Description"), text("Reference"), text("Familly"), text("Supplier"), text("UserDefinedField")},
            startup::ProperCase(text("DatabaseSourceName")),
            startup::G().DatabaseDirectories[std::size_t(
                std::clamp(VirtualField(records, "DatabaseSourcePath").toInt(), 0, 10))]);
        SourceValues values;
        const RefreshResult refresh = TieVirtualRecord(window, records, run, values, mayWrite);
        // Cancel gives up the whole file, but refreshes already stored in the base by earlier
        // records remain.
        if (refresh.outcome == SourceOutcome::Cancel) {
            cancelled = true;
            break;
        }
        if (refresh.outcome == SourceOutcome::Skip) {
            // A failed discount base ends the loop even if this article is skipped; the articles
            // gathered so far are still written.
            if (run.endsAfterArticle)
                break;
            continue;
        }
        baseChanged = baseChanged || refresh.baseChanged;
        // These are the keys of the first article written, which need not be the first selected.
        // They are read after the refresh and handed to InsertTransferFile.
        if (articles.empty()) {
            firstDescription = text("Description");
            firstReference = text("Reference");
        }
        articles.push_back(VirtualRecordOf(records, run, values, refresh, keepMode, quantity));
        // Must follow VirtualRecordOf, which makes the cleaned text, and precede the next record,
        // which moves both recordsets.
        StoreCleanedDescription(records, run, refresh, keepMode, articles.back().description, mayWrite);
        if (run.endsAfterArticle)
            break;
    }
    panel.CloseByCode();
    // The articles hold copies of all they need, so the bases can be closed before the file is
    // written.
    run.closeAll();

    const QString path = TransferFilePath();
    if (entries.empty() || cancelled) {
        // Removes a file of an earlier transfer too, so that nothing stale is left at the path.
        QFile::remove(path);
        window.EnableDisable(true);
        window.GiveFocusToSSSheet();
        return false;
    }
    const bool written = WriteTransferFile(path, articles);
    if (baseChanged)
        window.RefreshAfterBaseChange();
    // The window is usable again before any message or insertion, whether or not the file was
    // written.
    window.EnableDisable(true);
    if (!written) {
        ui::MsgBox(Text(3436) + QLatin1Char(' ') + path, ui::vbCritical, QString());
        return false;
    }
    // The file stays at its path for the caller, and true means only that it was written.
    if (fileOnly) {
        window.GiveFocusToSSSheet();
        return true;
    }
    MinuteInsertRequest request;
    request.file = path;
    request.baseLabel = QString(); // each record names its source
    request.fromVirtualBase = true;
    // Any mode other than InsertAfterLine replaces the current line.
    request.replaceCurrent = mode != InsertAfterLine;
    return InsertTransferFile(window, request, focusEstimateAfter, firstDescription, firstReference);
}

} // namespace transfer

/*
 * Turns the articles selected in an article window into records of a transfer file and hands that
 * file to the minute of the active estimate. TransferSelectedArticles drives the run: it moves the
 * window's recordset from bookmark to bookmark, has ArticleRecordOf read the current record and
 * DumpArticleFiles write its document and workbook, then writes the collected list and calls
 * InsertTransferFile. The helpers read whatever record is current, so the recordset must be
 * positioned before they are called. Field errors are absorbed on the way and come out as invalid
 * values, which convert to blanks or zeros.
 */
#include "transfer/ArticleTransfer.h"

#include "database/FieldFiles.h"
#include "discounts/DiscountLookup.h"
#include "platform/ui/Ui.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"
#include "startup/MinuteArticleTarget.h"
#include "startup/MinuteUndo.h"
#include "startup/ViewState.h"
#include "startup/WindowSlots.h"
#include "transfer/ArticleWindowBase.h"
#include "transfer/ArticleWorkbook.h"
#include "transfer/Globals.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

namespace transfer {

using startup::Text;

namespace {

// A quantity text as the file takes it: "1" for a blank or a lone separator.
double TransferQuantity(const QString& text)
{
    const QString trimmed = text.trimmed();
    // With a comma as separator, a blank text and "," both give 1, while "0" goes on to the parser
    // and is not replaced by 1.
    if (trimmed.isEmpty() || trimmed == startup::G().DecimalSeparator)
        return 1;
    return startup::ParseLocalNumber(trimmed);
}

} // namespace

// Builds one text of name:value pairs joined by semicolons, for instance
// "Weight:12.500000;TheCoeffMT:1.000000". The C locale writes the numbers, so the decimal sign is
// a point whatever the user's settings. Fields without a value are left out rather than written as
// 0.
QString ExtendedArticleExtras(const dao::Recordset& records, const std::function<QString(int)>& fieldName, bool coeffMT,
                              bool coeffWF)
{
    QStringList items;
    const QLocale c = QLocale::c();
    for (int field = FirstExtendedNumberField; field <= LastExtendedNumberField; ++field) {
        const QVariant value = TransferField(records, field);
        const QString name = fieldName(field);
        // A column whose name is blank or begins with "Numeric Field" counts as unnamed, and its
        // value is dropped even when the record holds one.
        if (value.isValid() && !value.isNull() && !name.isEmpty() && !name.startsWith(QLatin1String("Numeric Field")))
            items << name + QLatin1Char(':') + c.toString(value.toDouble(), 'f', 6);
    }
    const std::pair<const char*, bool> coefficients[] = {{"CoeffMT", coeffMT}, {"CoeffWF", coeffWF}};
    for (const auto& [coefficient, present] : coefficients) {
        const QVariant value = TransferField(records, QString::fromLatin1(coefficient));
        if (present && value.isValid() && !value.isNull())
            items << QStringLiteral("The%1:").arg(QLatin1String(coefficient)) + c.toString(value.toDouble(), 'f', 6);
    }
    return items.join(QLatin1Char(';'));
}

namespace {

// The extended numeric fields of a named column, then the coefficients in use.
QString ExtendedExtras(const ArticleWindowBase& window, const dao::Recordset& records)
{
    return ExtendedArticleExtras(
        records, [&window](int field) { return window.ExtendedFieldName(field); }, window.CoeffMTPresent(),
        window.CoeffWFPresent());
}

// The rate replaces the discount read from the record even when nothing was found: a blank family
// or one without a match gives 0.
void ApplyDiscountOfBase(ArticleWindowBase& window, TransferArticle& article)
{
    const BaseDiscount found = DiscountOfBase(window, article.family);
    article.discount = found.rate;
    if (found.contextPrice) // the no-price marker included
        article.unitPrice = *found.contextPrice;
}

// Lines 18 and 19 of the current article: its text document and its calculation
// workbook written beside the transfer file, numbered by the transfer's `counter`.
void DumpArticleFiles(const ArticleWindowBase& window, TransferArticle& article, int& counter)
{
    constexpr int storedFileLeast = 11; // a field holding less keeps no file
    const dao::Recordset records = window.ArticleRecordset();
    // A field the base lacks comes back as an invalid value, thus zero bytes, and counts as
    // holding no file.
    const auto holdsFile = [&](const char* field) {
        return TransferField(records, QLatin1String(field)).toByteArray().size() >= storedFileLeast;
    };
    // Documents and workbooks draw on one counter: a first article with both gets
    // TRDumpBlob0001.DOC and TRDumpBlobSheet0002.VTS, and the next file takes 0003. A failed dump
    // still uses up its number and leaves the file name blank.
    if (window.SendsDocuments() && holdsFile("DataTextString"))
        article.documentFile =
            DumpArticleFile(records, QStringLiteral("DataTextString"),
                            QStringLiteral("TRDumpBlob%1.DOC").arg(++counter, 4, 10, QLatin1Char('0')), 3471)
                .name;
    if (window.SendsWorkbooks() && holdsFile("SpreadSheet")) {
        const DumpedArticleFile workbook =
            DumpArticleFile(records, QStringLiteral("SpreadSheet"),
                            QStringLiteral("TRDumpBlobSheet%1.VTS").arg(++counter, 4, 10, QLatin1Char('0')), 7233);
        const QVariant fixed = TransferField(records, QStringLiteral("RealDotHeight"));
        // The {NOCALC} mark needs a non-zero RealDotHeight and a field that really held an
        // archive. The name is tested before the mark is added, so a failed dump gives a blank and
        // not a bare {NOCALC}.
        const bool noCalc = workbook.unzipped && fixed.isValid() && !fixed.isNull() && fixed.toInt() != 0;
        article.workbookFile = workbook.name.isEmpty() ? QString()
                               : noCalc                ? QStringLiteral("{NOCALC}") + workbook.name
                                                       : workbook.name;
    }
}

// The estimate window that asked for an insertion into a task (view A or B)
// reads the first article's description and reference.
void HandOverFirstArticle(const QString& description, const QString& reference)
{
    startup::Globals& g = startup::G();
    // Both are cleared whatever the view, so that values of an earlier insertion cannot be read
    // again.
    g.DialogParam10.clear();
    g.DialogParam9.clear();
    const QString view = startup::GetWhereAmIString();
    if (view == QLatin1String("A") || view == QLatin1String("B")) {
        g.DialogParam10 = description;
        g.DialogParam9 = reference;
    }
}

} // namespace

BaseDiscount DiscountOfBase(ArticleWindowBase& window, const QString& family)
{
    BaseDiscount found;
    if (family.trimmed().isEmpty())
        return found;
    dao::Recordset discounts = window.DiscountRecordset();
    // An error inside, such as one from an invalid recordset, ends the lookup and leaves the
    // defaults: not found, rate 0, no context price.
    dao::ErrorNumberOf([&] {
        discounts.Seek(u"=", {window.CodeFab(), family});
        if (discounts.NoMatch())
            return;
        bool invalid = false, noValue = false, contextApplies = false;
        double contextPrice = 0;
        found.rate = discounts::FindArticleDiscount(window.ContextRebatesRecordset(), discounts, invalid, noValue,
                                                    contextApplies, contextPrice);
        // A matching record is not enough: a family whose lookup reports no value counts as not
        // found.
        found.found = !noValue;
        if (contextApplies)
            found.contextPrice = contextPrice;
    });
    return found;
}

QVariant TransferField(const dao::Recordset& records, int index)
{
    QVariant value;
    // The error of a field the base lacks stops here, so callers can ask for optional fields and
    // simply test or convert the result.
    dao::ErrorNumberOf([&] { value = records.Fields(index).Value(); });
    return value;
}

QVariant TransferField(const dao::Recordset& records, const QString& name)
{
    QVariant value;
    dao::ErrorNumberOf([&] { value = records.Fields(name).Value(); });
    return value;
}

double TransferDate(const QVariant& value)
{
    return value.isValid() ? dao::DateToSerial(value.toDateTime()) : 0;
}

QString BaseLabel(const QString& basePath, int directory)
{
    // Two digits are a minimum: directory 3 with Steel.trb gives "03 - Steel.trb", and directory
    // 120 keeps its three digits.
    return QStringLiteral("%1 - ").arg(directory, 2, 10, QLatin1Char('0')) + startup::GetFileNamePart(basePath);
}

void StoreArticleDescription(dao::Recordset& records, const QString& text)
{
    // DAO accepts a new field value between Edit and Update and drops it without the Update. One
    // guard holds all three steps, so a refused Edit skips the others.
    dao::ErrorNumberOf([&] {
        records.Edit();
        records.Fields(0).setValue(text);
        records.Update();
    });
}

// Reads the stored fields first, then lets the article's workbook or, failing that, the discount
// base replace the price figures. It can also write to the base, through the cleaned description.
TransferArticle ArticleRecordOf(ArticleWindowBase& window, const QString& quantity)
{
    dao::Recordset records = window.ArticleRecordset();
    const auto text = [&](int index) { return TransferField(records, index).toString(); };
    const auto number = [&](int index) { return TransferField(records, index).toDouble(); };
    TransferArticle a;
    const QString stored = text(0);
    a.description = startup::RemoveCarriageReturns(startup::ReplaceQuotesWithApostrophes(stored));
    // The base keeps the description as the minute receives it, where the user may write.
    if (stored != a.description && window.MayWriteBase())
        StoreArticleDescription(records, a.description);
    a.reference = text(1);
    a.family = text(2);
    a.userField = text(3);
    a.supplier = text(4);
    a.unit = text(5);
    a.currency = text(6);
    a.supplyKind = int(number(7));
    a.workTime = number(8);
    a.labourKind = int(number(9));
    a.unitPrice = number(10);
    a.discount = number(11);
    std::optional<WorkbookValues> computed;
    // The workbook is asked for a quantity only when workbooks go along with the transfer;
    // otherwise the caller's quantity stands.
    if (!window.IsPriceBook() && HasWorkbookToEvaluate(records))
        computed = EvaluateArticleWorkbook(
                       records, window.SendsWorkbooks() ? WorkbookQuantity::WithPrices : WorkbookQuantity::Left, true)
                       .values;
    // Neither quantity choice used above accepts a sheet without price headings, so values that
    // come back include the prices and pricesRead needs no test here.
    if (computed) {
        a.workTime = computed->workTime;
        a.unitPrice = computed->unitPrice;
        a.discount = computed->discount;
    } else if (!window.IsPriceBook() && window.DiscountBaseLinked()) {
        // Also reached when the article has a workbook that gave no values.
        ApplyDiscountOfBase(window, a);
    }
    a.baseDate = TransferDate(TransferField(records, QStringLiteral("BaseDate")));
    a.articleDate = TransferDate(TransferField(records, QStringLiteral("AlterDate")));
    // A quantity computed by the workbook wins over the one passed in.
    a.quantity = computed && computed->quantity ? *computed->quantity : TransferQuantity(quantity);
    if (window.IsForcedPrice())
        a.forcedPrice = TransferField(records, QStringLiteral("SellingPriceForced")).toDouble();
    if (window.IsExtended()) {
        // The cut to 250 characters comes before the replacements, so the limit counts the comment
        // as stored.
        a.comment = startup::RemoveCarriageReturns(startup::ReplaceQuotesWithApostrophes(
            TransferField(records, QStringLiteral("Comment")).toString().left(250)));
        a.extras = ExtendedExtras(window, records);
    }
    return a;
}

bool InsertTransferFile(ArticleWindowBase& window, MinuteInsertRequest request, bool focusEstimateAfter,
                        const QString& firstDescription, const QString& firstReference)
{
    // Without an insertion function the call counts as a success and leaves the estimate and the
    // selection alone.
    if (!G().MinuteInsertArticles)
        return true;
    startup::EstimateWindowBase* estimate = startup::ActiveEstimateWindow();
    request.lockMode = window.IsBaseLocked() ? 3 : 0;
    // The insertion can be undone as one step.
    if (auto* undo = estimate ? estimate->Find<startup::MinuteUndo>() : nullptr)
        undo->CommitAndBeginTrans(0, Text(3236));
    const bool inserted = G().MinuteInsertArticles(request);
    // This precedes the test of the result, so the hand-over values are renewed after a failed
    // insertion too.
    HandOverFirstArticle(firstDescription, firstReference);
    if (!inserted) {
        window.GiveFocusToSSSheet();
        return false;
    }
    const auto* target = estimate ? estimate->Find<startup::MinuteArticleTarget>() : nullptr;
    // The estimate gets the focus before the window closes, and the return follows at once so that
    // nothing below uses the closed window.
    if (focusEstimateAfter && target && target->ClosesArticleWindowAfterInsert()) {
        estimate->GiveFocusTOActiveControl();
        window.CloseArticleWindow();
        return true;
    }
    window.DeselectAllBmks();
    window.ShowSortKeyColumn();
    if (focusEstimateAfter && estimate)
        estimate->GiveFocusTOActiveControl();
    return true;
}

bool ArticlesToTransfer(ArticleWindowBase& window, dao::Recordset& records)
{
    database::DeleteBlobIndexFiles();
    // Starting from true makes a recordset that cannot be read count as empty.
    bool empty = true;
    dao::ErrorNumberOf([&] { empty = records.EOF_() && records.BOF(); });
    if (!empty)
        return true;
    ui::MsgBox(Text(1142), ui::vbExclamation, QString());
    window.GiveFocusToSSSheet();
    return false;
}

bool TransferSelectedArticles(ArticleWindowBase& window, TransferMode mode, bool fileOnly, bool focusEstimateAfter)
{
    startup::EstimateWindowBase* estimate = startup::ActiveEstimateWindow();
    const auto* target = estimate ? estimate->Find<startup::MinuteArticleTarget>() : nullptr;
    // A task of the bill of quantities receives the articles after its last line.
    if (target && target->InsertingFromBOQ())
        mode = InsertAfterLine;
    dao::Recordset records = window.ArticleRecordset();
    if (!ArticlesToTransfer(window, records))
        return false;
    // The loop below lets events through, so the window is disabled to keep the user from changing
    // the selection while it is read. The returns that follow all come after EnableDisable(true);
    // a new one must keep to that.
    window.EnableDisable(false);
    std::vector<TransferArticle> articles;
    QString firstDescription, firstReference; // of the first article reached
    bool warned = false;
    int fileCounter = 0; // numbers the documents and workbooks of this transfer
    const auto send = [&](const QString& quantity) {
        if (articles.empty()) {
            // Taken before ArticleRecordOf cleans the description, so the estimate receives the
            // text as stored, quotes and carriage returns included.
            firstDescription = TransferField(records, 0).toString();
            firstReference = TransferField(records, 1).toString();
        }
        articles.push_back(ArticleRecordOf(window, quantity));
        DumpArticleFiles(window, articles.back(), fileCounter);
    };
    const int count = window.SelectionCount();
    // Without a selection and without a current article the list stays empty, which leads to
    // message 3491 below.
    if (count == 0 && window.PositionCurrentRow())
        send(QStringLiteral("1"));
    for (int i = 0; i < count; ++i) {
        // The value of field 0 is thrown away; reading it makes an unreadable record fail here
        // instead of giving blank fields later.
        const bool reached = dao::ErrorNumberOf([&] {
                                 records.setBookmark(window.SelectedBookmark(i));
                                 records.Fields(0).Value();
                             }) == 0;
        if (reached) {
            send(window.SelectedQuantity(i));
        } else {
            // An article that cannot be reached still takes its place as an empty record, so the
            // list keeps one entry per selected row. The message appears once per transfer.
            articles.push_back(TransferArticle());
            if (!std::exchange(warned, true))
                ui::MsgBox(Text(1384) + QStringLiteral("\r\n") + Text(3215), ui::vbExclamation, QString());
        }
        QCoreApplication::processEvents();
    }
    const QString path = TransferFilePath();
    const bool written = WriteTransferFile(path, articles);
    window.EnableDisable(true);
    // The empty list is tested before the result of the writing, so "no article" takes precedence
    // over a write failure.
    if (articles.empty()) {
        ui::MsgBox(Text(3491), ui::vbCritical, Text(2440));
        return false;
    }
    if (!written) {
        ui::MsgBox(Text(3436) + QLatin1Char(' ') + path, ui::vbCritical, QString());
        return false;
    }
    if (fileOnly)
        return true;
    MinuteInsertRequest request;
    request.file = path;
    request.baseLabel = BaseLabel(window.BasePath(), window.BaseDirectory());
    request.replaceCurrent = mode != InsertAfterLine;
    return InsertTransferFile(window, request, focusEstimateAfter, firstDescription, firstReference);
}

} // namespace transfer

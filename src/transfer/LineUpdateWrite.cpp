/*
 * Copies the chosen values of a found article into a minute line, and marks a line whose article
 * was not found as a price request. The caller classifies the base, finds the fields once per
 * recordset, builds a LineWriter on them and sets the source, and the discount where there is one,
 * before calling Write. Write opens one edit, sends the currency, prices, extended fields and
 * attachments through their own helpers, fills remaining Nulls and saves once. Problems with the
 * currency or the attachments do not stop the write; they come back in WrittenLine for the caller
 * to report.
 */
#include "transfer/LineUpdateWrite.h"

#include "attachments/LineAttachments.h"
#include "discounts/NoPriceMarker.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QFileInfo>

#include <algorithm>

namespace transfer {

namespace {

using startup::Text;

// Counted from 0, so the mark is the fourth character.
constexpr int RequestMarkPosition = 3; // of FreeField
constexpr int ForcedPriceLeastFields = 25;
constexpr int FirstUserColumn = 36;
constexpr int LastUserColumn = 95;
// Positions in the article's record, which also index the captions' fieldNames; the user columns
// above are positions in the line's record.
constexpr int FirstExtendedField = 28;
constexpr int LastExtendedField = 87;
// Serves both as the index stored for a code that is not found and as the upper bound of the
// search in WriteCurrency.
constexpr int UnknownCurrency = 99;
constexpr double CoefficientCeiling = 5;
// A stored document of fewer bytes counts as none.
constexpr int AttachmentLeastBytes = 11;
// Number fields a written line never leaves Null.
constexpr int ZeroedFields[] = {28, 30, 31};

// A field the base lacks, or one that fails to read, gives an invalid QVariant instead of stopping
// the write. Number then turns it into 0 and toString into an empty text.
QVariant ArticleValue(const dao::Recordset& article, const QString& name)
{
    QVariant value;
    dao::ErrorNumberOf([&] { value = article.Fields(name).Value(); });
    return value;
}

QVariant ArticleValue(const dao::Recordset& article, int position)
{
    QVariant value;
    dao::ErrorNumberOf([&] { value = article.Fields(position).Value(); });
    return value;
}

QVariant ArticleValue(const std::optional<dao::Field>& field)
{
    QVariant value;
    if (field)
        dao::ErrorNumberOf([&] { value = field->Value(); });
    return value;
}

// The failed lookup is swallowed here so that a base without the column can still be used; the
// empty optional later reads as an invalid value.
std::optional<dao::Field> FieldIfAny(const dao::Recordset& records, const char* name)
{
    std::optional<dao::Field> field;
    dao::ErrorNumberOf([&] { field = records.Fields(QLatin1String(name)); });
    return field;
}

// Null, missing and non-numeric values all count as 0, so callers cannot tell a stored 0 from no
// value; IsSet is for the places where that matters.
double Number(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toDouble() : 0;
}

bool IsSet(const QVariant& value)
{
    return value.isValid() && !value.isNull();
}

// A supply or time coefficient: 1 when missing, 0 or less; at most 5.
double BoundedCoefficient(const QVariant& value)
{
    // For example 0 and -2 give 1, 0.5 stays 0.5 and 7.5 becomes 5.
    const double number = Number(value);
    return number <= 0 ? 1 : std::min(number, CoefficientCeiling);
}

QString WithMark(const QString& freeField, QChar mark)
{
    // Padding makes sure the mark's position exists, since a short text would be indexed past its
    // end. "AB" marked R becomes "AB R"; a longer text keeps everything but its fourth character.
    QString field = freeField.leftJustified(RequestMarkPosition + 1);
    field[RequestMarkPosition] = mark;
    return field;
}

dao::Field PriceField(dao::Recordset& line, const LineUpdateSubstitutes& substitutes)
{
    return substitutes.PricePerUnit >= 1 ? line.Fields(substitutes.PricePerUnit) : line.Fields(u"PricePerUnit");
}

// After the price is written: a line left without price is marked "R" and given the request price.
void MarkEmptyPrice(dao::Recordset& line, const LineRequest& request, const LineUpdateSubstitutes& substitutes,
                    bool notFound)
{
    // Read back from the line, so the price must already have been written, with any discount
    // already taken off it.
    dao::Field price = PriceField(line, substitutes);
    if (!notFound && Number(price.Value()) != 0)
        return;
    if (!request.markEmptyPrices && !request.requestLine)
        return;
    dao::Field freeField = line.Fields(u"FreeField");
    freeField.setValue(WithMark(freeField.Value().toString(), QLatin1Char('R')).left(freeField.Size()));
    // A line that was not found may still hold a price; it gets the mark but keeps that price.
    if (Number(price.Value()) == 0)
        price.setValue(discounts::NoPriceMarker);
}

} // namespace

// The keys must stay in the order of the first five UpdateChoice values, because they are indexed
// by MatchDescription to MatchUserField.
LineFields::LineFields(const dao::Recordset& lines)
    : taskIndex(lines(u"TaskIndex")), lineNumber(lines(u"LineNumber")), databaseSource(lines(u"DatabaseSource")),
      freeField(lines(u"FreeField")), encoding(lines(u"EncodingFreeNumField")), localDouble(lines(u"LocalDouble")),
      pricePerUnit(lines(u"PricePerUnit")), priceOff(lines(u"PriceOff")), articleDate(lines(u"ArticleDate")),
      alterDate(lines(u"AlterDate")), keys{lines(u"Description"), lines(u"Reference"), lines(u"Familly"),
                                           lines(u"Supplier"), lines(u"UserDefinedField")}
{
}

// Same key order as in LineFields: Write pairs the two arrays by the same index.
ArticleFields::ArticleFields(const dao::Recordset& articles)
    : currencies(FieldIfAny(articles, "Currencies")), hardPrice(FieldIfAny(articles, "HardPrice")),
      priceOff(FieldIfAny(articles, "PriceOff")), workTime(FieldIfAny(articles, "WorkTime")),
      alterDate(FieldIfAny(articles, "AlterDate")), keys{FieldIfAny(articles, "Description"),
                                                         FieldIfAny(articles, "Reference"),
                                                         FieldIfAny(articles, "Familly"),
                                                         FieldIfAny(articles, "Supplier"),
                                                         FieldIfAny(articles, "UserDefinedField")}
{
}

UpdateBaseKind ClassifyUpdateBase(const dao::Database& base, const dao::Recordset& articles)
{
    UpdateBaseKind kind;
    // The kind is judged by the number of fields alone. The forced price is tested separately from
    // the kind, so an extended base has it as well as a price book.
    const int count = articles.Fields().Count();
    const SourceKind sourceKind = SourceKindOf(count);
    kind.extended = sourceKind == SourceKind::Extended;
    kind.priceBook = sourceKind == SourceKind::PriceBook;
    kind.forcedPrice = count >= ForcedPriceLeastFields;
    kind.matchReference = HasMatchReferenceTable(base);
    // Captions stay empty for other bases, so code that uses them has to check `extended` first.
    if (kind.extended)
        kind.captions = ReadExtendedCaptions(base);
    return kind;
}

// Apart from what SetSource and SetDiscount copy, the writer holds only references: the
// recordsets, fields, kind, call and choices must outlive it. Both recordsets must stand on the
// right line and article when Write runs.
LineWriter::LineWriter(dao::Recordset& line, LineFields& lineFields, dao::Recordset& article,
                       const ArticleFields& articleFields, const UpdateBaseKind& kind, const LineUpdateCall& call,
                       const LineChoices& choices)
    : line_(line), lineFields_(lineFields), article_(article), articleFields_(articleFields), kind_(kind), call_(call),
      choices_(choices)
{
}

// Needed before Write, which stores the source and the moment whatever the choices are. A discount
// given by SetDiscount is not cleared here and stays for the writer's later writes.
void LineWriter::SetSource(const QString& databaseSource, const LineRequest& request, const QDateTime& alterDate)
{
    source_ = databaseSource;
    request_ = request;
    alterDate_ = alterDate;
}

dao::Field LineWriter::Target(const char* name, int substitute)
{
    // A substitute from 1 to 95 is used as a field position; 0, meaning none, falls back to the
    // named column.
    return substitute >= 1 && substitute <= LastUserColumn ? line_.Fields(substitute)
                                                           : line_.Fields(QLatin1String(name));
}

void LineWriter::SetText(const char* field, const QString& value)
{
    dao::Field target = line_.Fields(QLatin1String(field));
    SetText(target, value);
}

void LineWriter::SetText(dao::Field& field, const QString& value)
{
    // Cut to the field's width, as a longer text would not fit. Size 0, which DAO reports for memo
    // fields, means no limit and not an empty text.
    field.setValue(field.Size() > 0 ? value.left(field.Size()) : value);
}

// The article's long text in the estimate's language, else its description.
QString LineWriter::Description() const
{
    const QString language = call_.Estimate.DatabaseLanguage.trimmed();
    const QString plain = ArticleValue(articleFields_.keys[MatchDescription]).toString();
    if (language.isEmpty() || !kind_.extended)
        return plain;
    for (std::size_t i = 0; i < kind_.captions.languages.size(); ++i)
        if (kind_.captions.languages[i].trimmed() == language) {
            // The position of the language among the captions is also the offset of its long text.
            // A blank text falls back to the plain description, so a missing translation does not
            // empty the line.
            const QString text = ArticleValue(article_, FirstLanguageField + int(i)).toString();
            return text.trimmed().isEmpty() ? plain : text;
        }
    return plain;
}

WrittenLine LineWriter::Write(const std::optional<WorkbookValues>& workbook)
{
    WrittenLine written;
    // With a discount set, the description and the other key fields are written even when not
    // chosen. KeepDescriptions still wins for the description.
    const bool discountMode = discount_.has_value();
    const auto chosen = [&](UpdateChoice choice) { return choices_[std::size_t(choice)]; };

    // Only the fields whose stored value changes are written.
    line_.Edit(true);
    SetText(lineFields_.databaseSource, source_);
    if ((chosen(WriteDescription) || discountMode) && !call_.KeepDescriptions)
        SetText(lineFields_.keys[MatchDescription], Description());
    // The description is not in this list because it depends on the language and on
    // KeepDescriptions.
    const std::pair<UpdateChoice, UpdateChoice> keys[] = {{MatchReference, WriteReference},
                                                          {MatchFamilly, WriteFamilly},
                                                          {MatchUserField, WriteUserField},
                                                          {MatchSupplier, WriteSupplier}};
    for (const auto& [key, choice] : keys)
        if (chosen(choice) || discountMode)
            SetText(lineFields_.keys[key], ArticleValue(articleFields_.keys[key]).toString());
    if (chosen(UpdateUnit) && !call_.KeepDescriptions)
        SetText("Unit", ArticleValue(article_, QStringLiteral("Unit")).toString());
    if (chosen(UpdatePrice))
        WriteCurrency(written);
    if (chosen(UpdateSupplyKind))
        line_.Fields(u"SupplyKind").setValue(int(Number(ArticleValue(article_, QStringLiteral("SupplyKind")))));
    if (chosen(UpdateTimeKind))
        line_.Fields(u"TimeKind").setValue(int(Number(ArticleValue(article_, QStringLiteral("KindOfWork")))));
    // The workbook's quantity depends on no choice: it is written whenever the workbook gave one.
    if (workbook && workbook->quantity)
        Target("Quantity", call_.Estimate.Substitutes.Quantity).setValue(*workbook->quantity);
    WritePrices(workbook);
    if (!kind_.priceBook) {
        WriteExtended();
        WriteAttachments(written);
    }
    if (chosen(UpdateForcedPrice) && kind_.forcedPrice)
        Target("FreeDouble2", call_.Estimate.Substitutes.FreeDouble2)
            .setValue(Number(ArticleValue(article_, QStringLiteral("SellingPriceForced"))));
    // ArticleDate takes the article's own change date, while AlterDate takes the moment of the
    // run.
    lineFields_.articleDate.setValue(ArticleValue(articleFields_.alterDate));
    lineFields_.alterDate.setValue(alterDate_);
    // Comes after all other writes, so only fields that nothing has filled become 0 and values
    // just written are kept.
    for (const int field : ZeroedFields)
        if (line_.IsNull(field))
            line_.Fields(field).setValue(0);
    for (int field = FirstUserColumn; field <= LastUserColumn; ++field)
        if (line_.IsNull(field))
            line_.Fields(field).setValue(0);
    // Nothing is saved before this call; all the writes above belong to one edit.
    line_.Update();
    return written;
}

// The article's currency code as the line's currency index; an unknown code is reported.
void LineWriter::WriteCurrency(WrittenLine& written)
{
    dao::Field& currency = lineFields_.localDouble;
    const QVariant value = ArticleValue(articleFields_.currencies);
    bool textField = false;
    if (articleFields_.currencies)
        dao::ErrorNumberOf([&] { textField = articleFields_.currencies->Type() == dao::dbText; });
    // A currency field that is not text already holds an index and is taken over as it is. A
    // missing field also comes here and gives 0.
    if (!textField) {
        currency.setValue(int(Number(value)));
        return;
    }
    // Both an empty code and "000" end as index 0 and are not reported.
    QString code = value.toString().left(3).trimmed().toUpper();
    if (code == QLatin1String("000"))
        code.clear();
    int index = 0;
    if (!code.isEmpty()) {
        const QStringList& codes = call_.Estimate.CurrencyCodes;
        index = UnknownCurrency;
        // Starts at 1 because currency indexes do. With EUR at 1 and USD at 2, "usd" gives 2,
        // while "GBP" gives 99 and is reported.
        for (int i = 1; i < std::min(int(codes.size()), UnknownCurrency + 1); ++i)
            if (codes.at(i).trimmed().toUpper() == code) {
                index = i;
                break;
            }
        if (index == UnknownCurrency)
            written.unknownCurrency = code;
    }
    currency.setValue(index);
}

// Unit price, discount and time from a price book, the workbook, or the article.
void LineWriter::WritePrices(const std::optional<WorkbookValues>& workbook)
{
    // A workbook giving its quantity alone leaves the prices to the article.
    const WorkbookValues* values = workbook && workbook->pricesRead ? &*workbook : nullptr;
    const LineUpdateSubstitutes& substitutes = call_.Estimate.Substitutes;
    const bool priceChosen = choices_[UpdatePrice];
    const bool discountChosen = choices_[UpdateDiscount];
    const bool net = call_.Estimate.ImportWithNoPriceOff;
    dao::Field price =
        substitutes.PricePerUnit >= 1 ? line_.Fields(substitutes.PricePerUnit) : lineFields_.pricePerUnit;
    dao::Field& discount = lineFields_.priceOff;
    double newPrice = 0, newDiscount = 0, newTime = 0;
    // A price book's own fields win even when a workbook gave prices.
    if (kind_.priceBook || !values) {
        newPrice = Number(ArticleValue(articleFields_.hardPrice));
        newDiscount = Number(ArticleValue(articleFields_.priceOff));
        newTime = Number(ArticleValue(articleFields_.workTime));
    } else {
        newPrice = values->unitPrice;
        newDiscount = values->discount;
        newTime = values->workTime;
    }
    if (choices_[UpdateTime])
        Target("TimePerUnit", substitutes.TimePerUnit).setValue(newTime);
    // The discount base and the change of the request mark apply only to prices read from an
    // ordinary or extended article, not to those of a price book or workbook.
    const bool fromArticle = !kind_.priceBook && !values;
    bool pending = false;
    if (fromArticle) {
        // The rate always replaces the article's discount, but the price is replaced only when the
        // discount base gives a context price.
        if (discount_) {
            newDiscount = discount_->rate;
            if (discount_->contextPrice)
                newPrice = discount_->price;
        }
        dao::Field& freeField = lineFields_.freeField;
        const QString marks = freeField.Value().toString().leftJustified(RequestMarkPosition + 1);
        // An open request that now gets a price turns from "R" to "S". Without a price it stays
        // "R", and `pending` makes the request price be written in place of 0.
        if (marks.at(RequestMarkPosition) == QLatin1Char('R')) {
            if (newPrice != 0)
                freeField.setValue(WithMark(marks, QLatin1Char('S')).left(freeField.Size()));
            else
                pending = true;
        }
    }
    // The discount moves into the price: 200 with 25 % off is stored as 150 with discount 0. The
    // request price is stored as it is, without the discount taken off.
    if (net) {
        discount.setValue(0);
        if (priceChosen)
            price.setValue(pending ? discounts::NoPriceMarker : newPrice * (1 - newDiscount / 100));
    } else {
        // An open request keeps its present price when the article has none: a line at 80 stays at
        // 80 instead of being overwritten. Configurator lines do not get this protection.
        const bool keepOld = fromArticle && request_.openRequest && !request_.fromConfigurator &&
                             (newPrice == 0 || discounts::IsNoPriceMarker(newPrice));
        if (priceChosen && !keepOld)
            price.setValue(pending ? discounts::NoPriceMarker : newPrice);
        if (discountChosen)
            discount.setValue(newDiscount);
    }
    // Must follow the price write, because MarkEmptyPrice looks at the stored price. Configurator
    // lines are marked only if markEmptyPrices is set, as their requestLine is false.
    if (priceChosen && (request_.fromConfigurator || request_.requestLine))
        MarkEmptyPrice(line_, request_, substitutes, false);
}

// The comment, the ticked user columns from the extended fields of the same
// caption, and the coefficients of an extended base.
void LineWriter::WriteExtended()
{
    if (!kind_.extended)
        return;
    if (choices_[UpdateComment]) {
        const QVariant comment = ArticleValue(article_, QStringLiteral("Comment"));
        // An article without a comment leaves the line's present comment alone.
        if (IsSet(comment))
            SetText("FreeUSERTextField", comment.toString());
    }
    // This also skips the coefficients at the end, which have no choice of their own.
    if (!choices_[UpdateUserColumns])
        return;
    const QString& mask = call_.Estimate.ColumnMask;
    const QString unnamed = Text(1452);
    for (int column = FirstUserColumn; column <= LastUserColumn; ++column) {
        // The mask counts from 1, so column 36 is read at index 35. Columns beyond the end of a
        // short mask count as not ticked.
        if (mask.size() < column || mask.at(column - 1) != QLatin1Char('X'))
            continue;
        const QString name = call_.Estimate.ColumnNames.value(column).trimmed();
        // The test for an empty `unnamed` is needed because every name starts with an empty text,
        // which would skip all columns.
        if (name.isEmpty() || (!unnamed.isEmpty() && name.startsWith(unnamed)))
            continue;
        // The search does not stop at the first match: if fields 30 and 41 bear the same caption,
        // the value of 41 remains.
        for (int position = FirstExtendedField; position <= LastExtendedField; ++position)
            if (kind_.captions.fieldNames[std::size_t(position)].trimmed().compare(name, Qt::CaseInsensitive) == 0)
                line_.Fields(column).setValue(Number(ArticleValue(article_, position)));
    }
    // Each coefficient is written only if the captions report it; otherwise the line keeps its
    // own.
    if (kind_.captions.coeffMT)
        line_.Fields(u"CoeffOnPrice").setValue(BoundedCoefficient(ArticleValue(article_, QStringLiteral("CoeffMT"))));
    if (kind_.captions.coeffWF)
        line_.Fields(u"CoeffOnTime").setValue(BoundedCoefficient(ArticleValue(article_, QStringLiteral("CoeffWF"))));
}

// The article's Word document and workbook attached to the line.
void LineWriter::WriteAttachments(WrittenLine& written)
{
    const struct {
        UpdateChoice choice;
        const char* field;
        const char* file;
    } kinds[] = {{UpdateDocument, "DataTextString", "WDMINFILE.DOC"}, {UpdateWorkbook, "SpreadSheet", "XLMINFILE.VTS"}};
    for (const auto& kind : kinds) {
        if (!choices_[std::size_t(kind.choice)])
            continue;
        if (ArticleValue(article_, QLatin1String(kind.field)).toByteArray().size() < AttachmentLeastBytes)
            continue;
        // The document goes through a file in the temporary folder, from which StoreLineAttachment
        // then takes it.
        const DumpedArticleFile dumped =
            DumpArticleFile(article_, QLatin1String(kind.field), QLatin1String(kind.file), 7235);
        // A failure is noted and the loop goes on, so one bad document does not hold back the
        // other.
        if (dumped.name.isEmpty()) {
            written.attachmentFailures << Text(7235);
            continue;
        }
        const QVariant fixed = ArticleValue(article_, QStringLiteral("RealDotHeight"));
        // Only a workbook can drive the line's values, and it does so unless RealDotHeight is -1;
        // a missing or Null value counts as driving.
        const bool drivesValues = kind.choice == UpdateWorkbook && (!IsSet(fixed) || fixed.toInt() != -1);
        const QString error =
            attachments::StoreLineAttachment(line_.Fields(u"DataTextString"), line_.Fields(u"FreeField"),
                                             startup::G().TempFolder + dumped.name, drivesValues);
        if (!error.isEmpty())
            written.attachmentFailures << (kind.choice == UpdateDocument ? Text(7267) : Text(7235));
    }
}

void MarkLineNotFound(dao::Recordset& line, const LineRequest& request, const LineChoices& choices,
                      const LineUpdateSubstitutes& substitutes)
{
    // Returns before Edit, so a run that does not update prices leaves the line untouched.
    if (!choices[UpdatePrice])
        return;
    line.Edit(true);
    // Passing true for notFound marks the line even when it has a price, provided it is a request
    // line or empty prices are to be marked.
    MarkEmptyPrice(line, request, substitutes, true);
    line.Update();
}

} // namespace transfer

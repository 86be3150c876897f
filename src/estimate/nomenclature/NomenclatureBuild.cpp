/*
 * Fills the nomenclature sheet from the minute lines in a single pass. BuildNomenclatureRows
 * empties the sheet and runs a Builder, which reads the lines sorted by BuildNomenclatureQuery,
 * drops those the filters refuse and has a RowWriter write the rest. Because the lines are sorted
 * by key and article fields, a change from one line to the next is enough to close an article or a
 * key group. Row counters shared by the Builder's methods tell where the next row goes and where
 * the open article and group began. The borders, row count and hidden rows are settled at the end,
 * and are left undone when the caller stops the build.
 */
#include "estimate/nomenclature/NomenclatureBuild.h"

#include "estimate/minute/MinuteCodeTexts.h"
#include "estimate/minute/MinuteColumnLayout.h"
#include "estimate/minute/MinuteSheetState.h"
#include "estimate/nomenclature/NomenclatureSheet.h"
#include "nomenclature/NomenclatureSortKeys.h"
#include "platform/dao/Collation.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SortedRows.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "startup/Globals.h"
#include "startup/LanguageTable.h"
#include "startup/MinuteFieldDictionary.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <utility>
#include <vector>

namespace nomview {

using namespace minute; // the field slots

namespace {

constexpr int LastKeyOne = 66;
constexpr int LastKeyTwo = 67;
constexpr int UserKeyOneOffset = 29; // key one 7..66: fields 36..95
constexpr int KeepZeroFrom = 6;      // filters 6..11 keep lines of no quantity
constexpr int FamilyFilterText = 4780;
constexpr int TaskKeyLength = 16;
constexpr sheet::Color GridGrey = 0x888888;
constexpr int LastGridRow = 65535;
const QString WholeEstimateKey = QStringLiteral("0100000000000000");

// The filters' conditions, by DisplayWhatInNoms modulo 6; "?" is text 4780.
const char* const FilterConditions[] = {
    "(PricePerUnit <> 0 OR TimePerUnit <> 0)",
    "DatabaseSource <> ''",
    "Familly = ?",
    "(PricePerUnit <> 0 OR TimePerUnit <> 0 OR (FreeDouble2 <> 0 AND FreeDouble2 <> -1))",
    "1 = 1",
    "FreeDouble2 <> 0 AND FreeDouble2 <> -1",
};
constexpr int FamilyFilter = 2;

// The order's fields after the keys, and those that also make an article's identity in
// grouping modes 1 and 2.
const int OrderTextFields[] = {SlotDescription, SlotSupplier,         SlotReference,
                               SlotFamilly,     SlotUserDefinedField, SlotUnit};
const int ArticleNumberFields[] = {SlotPricePerUnit, SlotLocalDouble, SlotSupplyKind, SlotPriceOff,
                                   SlotCoeffOnPrice, SlotTimePerUnit, SlotTimeKind,   SlotCoeffOnTime};
constexpr int EncodingFields[] = {SlotEncodingFreeTextField, SlotEncodingFreeNumField};

const QString& FieldName(int field)
{
    return startup::G().MinuteFieldDictionary[size_t(field)].FieldName;
}

// Turns a key number into a field slot: the first numbers index the fixed table, the later ones
// are shifted, so key 66 is field 95.
int KeyOneField(int key)
{
    return key < int(std::size(nomenclature::FixedSortKeyFields)) ? nomenclature::FixedSortKeyFields[key]
                                                                  : key + UserKeyOneOffset;
}

// Named fields the rows never read (the ORDER BY names its own), and in totals mode the
// line's own totals, which the rows work out.
bool NotRead(int field, bool lineMode)
{
    switch (field) {
    case SlotTimeUnit:
    case SlotIndexForWholeMinute:
    case SlotEncodingFreeTextField:
    case SlotEncodingFreeNumField: return true;
    case SlotTotalSupply:
    case SlotTotalTime:
    case SlotTotalAmountForTime:
    case SlotTotalCost:
    case SlotLineSellingPrice: return !lineMode;
    default: return false;
    }
}

// Says whether a user column is shown and holds a stored value. Formula columns are left out of
// both the order and the article's identity, which must agree for an article's lines to lie
// together.
bool ShownWithoutFormula(int slot, const ColumnMap& map, int field)
{
    return map.GetTheColFromField(field) >= FirstFieldColumn &&
           startup::G().Estimates.ViewColumnDefs[size_t(slot)][size_t(field)].ColumnFormula.isEmpty();
}

// Equal values of one article or key group: texts as the order sorts them, a null
// on either side equal to anything.
bool SameValue(const QVariant& a, const QVariant& b)
{
    // This makes equality depend on what is compared: if an article's first line has a null, later
    // lines with 5 and with 7 both match it.
    if (a.isNull() || b.isNull())
        return true;
    // The plain comparison spares the collation call for identical texts.
    const auto same = [](const QString& x, const QString& y) { return x == y || dao::SameText(x, y); };
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if (aText && bText)
        return same(*static_cast<const QString*>(a.constData()), *static_cast<const QString*>(b.constData()));
    // A text against a number is compared as text; two values that are not text are compared as
    // numbers.
    if (aText || bText)
        return same(a.toString(), b.toString());
    return a.toDouble() == b.toDouble();
}

// The totals and grouping of the caller's context are replaced by those of the choices, so that
// the RowWriter and the Builder work in the same mode.
RowContext ContextOf(RowContext context, const BuildChoices& choices)
{
    context.totals = !choices.lineMode;
    context.grouping = choices.grouping;
    return context;
}

class Builder {
public:
    // The database, sheet, choices and callback are held by reference and must outlive the
    // Builder. The RowWriter is made from context_, which therefore has to stay declared before
    // rows_.
    Builder(const dao::Database& db, sheet::Sheet& sheet, const BuildChoices& choices, const RowContext& context,
            const std::function<bool(int, int)>& goOn)
        : db_(db), sheet_(sheet), choices_(choices), context_(ContextOf(context, choices)), goOn_(goOn),
          rows_(sheet, context_)
    {
    }
    BuildOutcome Run();

private:
    void ReadTaskFactors();
    // The line passes the filters left to the loop; its task's factor is looked up
    // when its task differs from the previous line's.
    bool Admitted(const LineValues& line, const QString& task, bool newTask);
    bool HasContent(const LineValues& line) const;
    // The line's identity fields hold the article's: those read and changed since the
    // article's first line are compared.
    bool SameArticle(const LineValues& line) const;
    void CloseArticle();
    void Finish();

    const dao::Database& db_;
    sheet::Sheet& sheet_;
    const BuildChoices& choices_;
    RowContext context_;
    const std::function<bool(int, int)>& goOn_;
    RowWriter rows_;
    QHash<QString, double> factors_;
    double factor_ = 0;
    // Whether the current task has a factor; handed to the RowWriter with each line.
    bool found_ = true;
    std::vector<int> identityFields_;
    std::vector<int> columnOfField_; // by field slot, its column in the lines read, -1 if none
    std::vector<int> changedAt_;     // by column, the last position at which its value changed
    int articlePosition_ = 0;        // the position of the article's first line
    bool keepZero_ = false;
    bool headings_ = false;
    // The next free row; each row written moves it on.
    int nextRow_ = 1;
    // The first line row of the open article, 0 while none is open.
    int articleFirst_ = 0;
    // The first row of the current key group, where its subtotal starts.
    int groupFirst_ = 1;
    // The row of the last key title or subtotal, 0 before the first; keeps two titles from
    // following each other without a row between.
    int lastTitleRow_ = 0;
    LineValues article_; // the identity fields of the article's first line
    BuildOutcome outcome_;
};

// Loads every task's quantity at once, so that the loop needs no query per task. A null quantity
// becomes a factor of 0.
void Builder::ReadTaskFactors()
{
    dao::Recordset tasks = db_.OpenRecordset(QStringLiteral("SELECT WPRIndex, WPRInternalQuantity FROM WordProc"), {},
                                             dao::dbOpenSnapshot);
    for (; !tasks.EOF_(); tasks.MoveNext())
        factors_.insert(tasks(0).Value().toString(), tasks(1).Value().toDouble());
}

// A line with nothing but a quantity is not shown: it needs one of these texts or a number other
// than 0. The user columns count only when the map says there are added ones, and then only those
// shown.
bool Builder::HasContent(const LineValues& line) const
{
    for (int field :
         {SlotDescription, SlotReference, SlotFamilly, SlotSupplier, SlotUserDefinedField, SlotDatabaseSource})
        if (!line[size_t(field)].toString().isEmpty())
            return true;
    for (int field : {SlotPricePerUnit, SlotTimePerUnit, SlotFreeDouble1, SlotFreeDouble2})
        if (line[size_t(field)].toDouble() != 0)
            return true;
    if (context_.map->ThereAreAddedColsInODBC)
        for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount; ++field)
            if (context_.map->GetTheColFromField(field) >= FirstFieldColumn && line[size_t(field)].toDouble() != 0)
                return true;
    return false;
}

bool Builder::Admitted(const LineValues& line, const QString& task, bool newTask)
{
    if (task == OwnMinuteKey) {
        if (!choices_.withHatMinute)
            return false;
        // The estimate's own minute belongs to no task, so its lines count once, without a lookup.
        factor_ = 1;
        found_ = true;
    }
    const QVariant quantity = line[size_t(SlotQuantity)];
    // A null quantity is treated as 0; filters 6 to 11 let both through.
    if (!keepZero_ && (quantity.isNull() || quantity.toDouble() == 0))
        return false;
    if (task != OwnMinuteKey && newTask) {
        const auto it = factors_.constFind(task);
        found_ = it != factors_.constEnd();
        // A task absent from WordProc gets factor 0 and is reported through taskMissing; its lines
        // are then dropped unless the filter keeps zero quantities.
        factor_ = found_ ? it.value() : 0;
        if (!found_)
            outcome_.taskMissing = true;
    }
    if (task != OwnMinuteKey && factor_ == 0 && !keepZero_)
        return false;
    return HasContent(line);
}

// Compares with the article's first line, not with the previous line. A field whose column has not
// changed since that first line is skipped without a comparison, which is most of the saving on
// sorted lines.
bool Builder::SameArticle(const LineValues& line) const
{
    for (int field : identityFields_) {
        const int column = columnOfField_[size_t(field)];
        if (column >= 0 && changedAt_[size_t(column)] > articlePosition_ &&
            !SameValue(article_[size_t(field)], line[size_t(field)]))
            return false;
    }
    return true;
}

// Ends the open article, and does nothing when none is open, so it may be called before every new
// article and once more at the end. With totals it uses up a row for the article total; in line
// mode it only draws a border under the last line.
void Builder::CloseArticle()
{
    if (nextRow_ == 1 || articleFirst_ == 0)
        return;
    if (context_.totals) {
        rows_.ArticleTotal(nextRow_, articleFirst_);
        ++nextRow_;
    } else {
        sheet::BorderSpec under;
        under.bottom = int(sheet::LineStyle::Thin);
        sheet_.setBorders({nextRow_ - 1, FirstFieldColumn, nextRow_ - 1, rows_.LastColumn()}, under);
    }
    articleFirst_ = 0;
}

BuildOutcome Builder::Run()
{
    // Filters 2 and 8 share the same SQL condition; 8 differs in keeping lines of no quantity.
    keepZero_ = choices_.displayWhat >= KeepZeroFrom;
    headings_ = context_.totals && choices_.grouping <= GroupArticles &&
                context_.map->GetTheColFromField(SlotDescription) >= FirstFieldColumn;
    // When lines are grouped by GroupLines these six texts alone tell articles apart; in the other
    // groupings a different price, time, coefficient or shown user value also starts a new
    // article.
    identityFields_ = {SlotDescription, SlotUnit, SlotSupplier, SlotReference, SlotFamilly, SlotUserDefinedField};
    if (choices_.grouping != GroupLines) {
        identityFields_.insert(identityFields_.end(), std::begin(ArticleNumberFields), std::end(ArticleNumberFields));
        for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount; ++field)
            if (ShownWithoutFormula(context_.slot, *context_.map, field))
                identityFields_.push_back(field);
    }
    // Limited exactly as in BuildNomenclatureQuery, so that the field watched for key changes is
    // the one the lines are sorted on.
    const int keyOne = choices_.keyOne >= 0 && choices_.keyOne <= LastKeyOne ? choices_.keyOne : 0;
    const QString prefix = BranchPrefix(choices_.branch);

    ReadTaskFactors();
    // The lines are read whole and ordered in memory (the text fields through the case- and
    // accent-blind collation, as the articles and key groups are told apart); their number
    // serves the progress and the grid's hairlines, laid at once under twice as many rows.
    const NomenclatureQuery query = BuildNomenclatureQuery(choices_, context_.slot, *context_.map);
    const dao::SortedRows lines = db_.ReadSortedRows(query.sql, query.parameters, query.keyColumns);
    const int lineCount = lines.Count();
    // The first call announces the number of lines. A refusal here leaves the sheet as it was just
    // cleared.
    if (!goOn_(0, lineCount)) {
        outcome_.stopped = true;
        return outcome_;
    }
    if (choices_.showGrid && choices_.grouping <= GroupArticles) {
        if (lineCount > 0) {
            sheet::BorderSpec hair;
            hair.bottom = int(sheet::LineStyle::Hair);
            hair.insideHorizontal = int(sheet::LineStyle::Hair);
            hair.color = GridGrey;
            // The true row count is not known yet: 100 lines get hairlines down to row 200 and
            // 40000 lines down to 65535. Finish cuts the surplus.
            sheet_.setBorders({1, 1, std::min(2 * lineCount, LastGridRow), rows_.LastColumn()}, hair);
        }
    }

    columnOfField_.assign(startup::MinuteFieldCount, -1);
    // The fields the rows read come first in the SELECT, so an index in query.fields is also the
    // column of the sorted rows; columns selected for the order alone come after them and are not
    // read here.
    for (size_t i = 0; i < query.fields.size(); ++i)
        columnOfField_[size_t(query.fields[i])] = int(i);
    changedAt_.assign(query.fields.size(), 0);
    const int keyColumn = columnOfField_[size_t(KeyOneField(keyOne))];
    LineValues line;
    QString previousTask;
    QVariant key;
    QString keyText;
    int keyPosition = -1; // the last line whose key was made; the key holds while its field is unchanged
    QVariant previousKey;
    QString groupText;
    bool anyLine = false;
    for (int position = 0; position < lineCount; ++position) {
        // The line still holds the previous one's values where they did not change.
        lines.ForEachChange(position, int(query.fields.size()), [&](int column) {
            line[size_t(query.fields[size_t(column)])] = lines.Value(position, column);
            changedAt_[size_t(column)] = position;
        });
        const QString task = line[SlotTaskIndex].toString();
        if (!prefix.isEmpty() && !task.startsWith(prefix))
            continue;
        const bool newTask = task != previousTask;
        previousTask = task;
        if (!Admitted(line, task, newTask))
            continue;
        // The key text is rebuilt only if its column has changed since the last admitted line,
        // changes on dropped lines in between included.
        const bool sameKey = keyPosition >= 0 && (keyColumn < 0 || changedAt_[size_t(keyColumn)] <= keyPosition);
        keyPosition = position;
        if (!sameKey) {
            key = KeyValueOfLine(line, keyOne, context_);
            keyText = key.toString();
        }
        // The first admitted line opens the sheet: a heading or key title takes row 1 and the
        // lines start at 2. Without either, they start at row 1.
        if (!anyLine) {
            groupText = keyText;
            if (headings_) {
                rows_.Heading(1, keyText, true);
                nextRow_ = 2;
                groupFirst_ = 2;
                lastTitleRow_ = 1;
            } else if (!context_.totals && !keyText.isEmpty()) {
                rows_.KeyTitle(1, keyText);
                nextRow_ = 2;
                groupFirst_ = 2;
                lastTitleRow_ = 1;
            }
        }
        // A null key does not end a group, and previousKey keeps the last key that was not null:
        // after A, null, A the group goes on, after A, null, B it ends at B.
        const bool keyChanged =
            !sameKey && anyLine && !key.isNull() && !previousKey.isNull() && !SameValue(key, previousKey);
        // Comes before the key subtotal, so that the total of the last article still falls inside
        // its own group.
        if (!anyLine || keyChanged || !SameArticle(line))
            CloseArticle();
        if (keyChanged && (nextRow_ == 1 || nextRow_ >= lastTitleRow_ + 2) && (!context_.totals || nextRow_ > 1)) {
            if (context_.totals) {
                // Closes the old group, still under groupText; the new key's text replaces it only
                // after this.
                rows_.KeySubtotal(nextRow_, groupFirst_, groupText);
                lastTitleRow_ = nextRow_++;
                if (headings_) {
                    rows_.Heading(nextRow_, keyText, false);
                    // A later heading takes two rows: with the subtotal in row 5, the heading
                    // starts at 6, lastTitleRow_ is 7 and the next line goes to row 8.
                    lastTitleRow_ = nextRow_ + 1;
                    nextRow_ += 2;
                }
            } else {
                rows_.KeyTitle(nextRow_, keyText);
                lastTitleRow_ = nextRow_++;
            }
            groupFirst_ = nextRow_;
            groupText = keyText;
        }
        // Opened only after any subtotal and heading, so that articleFirst_ is the row this line
        // is about to take. Only the identity fields are kept, the ones SameArticle compares.
        if (articleFirst_ == 0) {
            for (int field : identityFields_)
                article_[size_t(field)] = line[size_t(field)];
            articleFirst_ = nextRow_;
            articlePosition_ = position;
        }
        if (!key.isNull())
            previousKey = key;
        rows_.LineRow(nextRow_, line, factor_, found_);
        ++nextRow_;
        ++outcome_.lineRows;
        anyLine = true;
        // nextRow_ has already moved on, so the mark goes into the row below the line just
        // written.
        if (choices_.grouping == GroupKeysOnly && context_.totals)
            sheet_.setText(nextRow_, TaskKeyColumn, KeyOnlyMark);
        // Stopping returns at once: the open article gets no total or border, Finish does not run,
        // and the rows written so far stay on the sheet.
        if (!goOn_(outcome_.lineRows, lineCount)) {
            outcome_.stopped = true;
            return outcome_;
        }
    }
    // The last article and the last group have no following line to close them, so they are closed
    // here, before the grand total. With totals the grand total row is written even when no line
    // was admitted; in line mode lastRow is then 0.
    CloseArticle();
    if (context_.totals) {
        if (anyLine) {
            rows_.KeySubtotal(nextRow_, groupFirst_, groupText);
            ++nextRow_;
        }
        rows_.GrandTotal(nextRow_);
        outcome_.lastRow = nextRow_;
    } else {
        outcome_.lastRow = nextRow_ - 1;
    }
    Finish();
    return outcome_;
}

// Fits the sheet to the rows written, frames it and has the RowWriter hide rows. An empty result
// leaves one locked row.
void Builder::Finish()
{
    const int last = std::max(1, rows_.LastColumn());
    if (outcome_.lastRow < 1) {
        sheet_.setRowCount(1);
        sheet_.modifyFormat({1, 1, 1, last}, [](sheet::CellFormat& f) { f.locked = true; });
        return;
    }
    const int used = std::max(1, sheet_.lastRow());
    // With the grid, the hairlines reach past the data, so the last written row counts and not the
    // sheet's last used one: 100 lines that gave 130 rows are cut from 200 to 130.
    const int extent =
        outcome_.lastRow > 1 && choices_.showGrid && choices_.grouping <= GroupArticles ? outcome_.lastRow : used;
    sheet_.setRowCount(extent);
    sheet::BorderSpec frame;
    frame.outline = int(sheet::LineStyle::Thick);
    frame.insideVertical = int(sheet::LineStyle::Thin);
    sheet_.setBorders({1, 1, extent, last}, frame);
    rows_.HideRows(extent);
}

// The cells and rows emptied; the columns keep the formats the layout gave them
// (number formats, fills, and which fields are typed into).
void ClearKeepingColumnFormats(sheet::Sheet& sheet)
{
    // The formats are copied out before the clear and set again after it; columns without a format
    // of their own have a negative index and are skipped.
    std::vector<std::pair<int, sheet::CellFormat>> kept;
    for (const auto& [column, info] : sheet.colInfos())
        if (info.format >= 0)
            kept.emplace_back(column, sheet.workbook().formats().at(std::uint32_t(info.format)));
    sheet.clear({1, 1, sheet::MaxRows, sheet::MaxCols});
    for (const auto& [column, format] : kept)
        sheet.setFormat(sheet::Range::cols(column, column), format);
}

} // namespace

// Gives the leading pairs of digits shared by all tasks of a branch, up to the first "00" after
// the first pair: 0102030000000000 gives 010203. A key without such a pair is returned whole.
// Empty means no filter, as for a blank key, the whole estimate or a key of the wrong length.
QString BranchPrefix(const QString& branch)
{
    if (branch.trimmed().isEmpty() || branch == WholeEstimateKey || branch.size() != TaskKeyLength)
        return QString();
    for (int i = 2; i + 1 < TaskKeyLength; i += 2)
        if (branch.mid(i, 2) == QLatin1String("00"))
            return branch.left(i);
    return branch;
}

NomenclatureQuery BuildNomenclatureQuery(const BuildChoices& choices, int slot, const ColumnMap& map)
{
    NomenclatureQuery query;
    // Clamped first, then reduced to the six conditions: 8 gives 2, and 15 becomes 11, which gives
    // 5.
    const int filter = std::clamp(choices.displayWhat, 0, 11) % KeepZeroFrom;
    const int keyOne = choices.keyOne >= 0 && choices.keyOne <= LastKeyOne ? choices.keyOne : 0;
    // The second key is counted from 1, with 0 for none, so key two 67 is the same field as key
    // one 66.
    const int keyTwo = choices.keyTwo >= 0 && choices.keyTwo <= LastKeyTwo ? choices.keyTwo : 0;
    // The named fields the rows read, and of the user fields those shown or chosen as the first key.
    for (int field = 0; field < startup::MinuteFieldCount; ++field)
        if (field < startup::FirstUserColumnSlot
                ? !NotRead(field, choices.lineMode)
                : map.GetTheColFromField(field) >= FirstFieldColumn || field == KeyOneField(keyOne))
            query.fields.push_back(field);
    std::vector<int> order{KeyOneField(keyOne)};
    if (keyTwo > 0)
        order.push_back(KeyOneField(keyTwo - 1));
    order.insert(order.end(), std::begin(OrderTextFields), std::end(OrderTextFields));
    order.insert(order.end(), std::begin(ArticleNumberFields), std::end(ArticleNumberFields));
    order.insert(order.end(), std::begin(EncodingFields), std::end(EncodingFields));
    for (int field = startup::FirstUserColumnSlot; field < startup::MinuteFieldCount; ++field)
        if (ShownWithoutFormula(slot, map, field))
            order.push_back(field);
    // Task and line number come last, so that lines equal in everything else still have a settled
    // order.
    order.insert(order.end(), {SlotTaskIndex, SlotLineNumber});
    // The order's fields the rows do not read are selected after theirs; a field met again
    // adds nothing to the order (it is equal where it comes again).
    std::vector<int> selected = query.fields;
    for (int field : order) {
        const auto at = std::find(selected.begin(), selected.end(), field);
        // For a field not yet selected this is the present size, which is the place push_back
        // gives it just below.
        const int column = int(at - selected.begin());
        if (at == selected.end())
            selected.push_back(field);
        if (std::find(query.keyColumns.begin(), query.keyColumns.end(), column) == query.keyColumns.end())
            query.keyColumns.push_back(column);
    }
    QStringList columns;
    for (int field : selected)
        columns << FieldName(field);
    query.sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                QStringLiteral(" FROM Minute WHERE LineNumber > 0 AND ") + QLatin1String(FilterConditions[filter]);
    // The parameters must be added in the order of their question marks: the family's first, then
    // the colour's.
    if (filter == FamilyFilter)
        query.parameters << startup::Text(FamilyFilterText);
    if (choices.colour != QLatin1String(" ") && !choices.colour.isEmpty()) {
        // The colour is the eighth character of FreeField. The blanks added let a null or short
        // text yield a blank there, which matches no colour asked for.
        query.sql += QStringLiteral(" AND substr(coalesce(FreeField, '') || '          ', 8, 1) = ?");
        query.parameters << choices.colour;
    }
    return query;
}

// The value that groups lines under the first key, also shown as the group's title. Kinds and list
// entries become code texts, named fields stay as they are, nulls included, and other user numbers
// become text with two decimals, so 1.001 and 1.004 share the group "1.00".
QVariant KeyValueOfLine(const LineValues& line, int keyOne, const RowContext& context)
{
    const int field = KeyOneField(keyOne);
    const QVariant& value = line[size_t(field)];
    if (field == SlotSupplyKind || field == SlotTimeKind) {
        const int kind = value.toInt();
        const auto& e = startup::G().Estimates;
        const auto& names = field == SlotSupplyKind ? e.SupplyKindNames : e.HoursRateNames;
        // A kind outside the table keeps its number but gets an empty name, instead of reading
        // past the array.
        const QString name =
            kind >= 0 && kind < startup::KindCount ? names[size_t(context.slot)][size_t(kind)] : QString();
        return CodeText(kind, name, context.nameFirst);
    }
    if (field < startup::FirstUserColumnSlot)
        return value;
    const auto& d = startup::G().Estimates.ViewColumnDefs[size_t(context.slot)][size_t(field)];
    if (IsListColumn(d)) {
        // Rounded and limited before the conversion to int, so 2.6 becomes entry 3, and a value
        // outside the list falls on its nearest end. Entry 3 is looked up at 7, four further on.
        const int entry = int(std::clamp(std::nearbyint(value.toDouble()), 0.0, double(LastListEntry)));
        const QString text = context.lists ? context.lists->text(entry + 4, d.SummarySheet) : QString();
        return CodeText(entry, text, context.nameFirst, 3);
    }
    QString text = QString::number(value.toDouble(), 'f', 2);
    text.replace(QLatin1Char('.'), startup::G().DecimalSeparator);
    return text;
}

BuildOutcome BuildNomenclatureRows(const dao::Database& db, sheet::Sheet& sheet, const BuildChoices& choices,
                                   const RowContext& context, const std::function<bool(int, int)>& goOn)
{
    ClearKeepingColumnFormats(sheet);
    // Rows hidden by an earlier build are shown again before new rows take their places.
    sheet.setRowHidden(1, sheet::MaxRows, false);
    Builder builder(db, sheet, choices, context, goOn);
    BuildOutcome outcome;
    try {
        // If Run throws, this assignment is not reached and the caller gets an outcome with its
        // default values.
        outcome = builder.Run();
    } catch (const std::exception&) {
        // A query that cannot be opened leaves an empty view.
    }
    return outcome;
}

} // namespace nomview

/*
 * Decides which cells of an article base may be edited, cuts values to what the columns hold, and
 * writes articles, marker tables and the supplier code. Article writes and the supplier code run
 * inside a BaseWrite, a savepoint that is rolled back unless Commit is reached, so an error
 * halfway leaves no partial change. EditRefusal is a separate question: the writing functions do
 * not ask it, so callers have to do so first. StoreArticleRow, in contrast, passes each cell
 * through LimitedCellValue itself.
 */
#include "articles/ArticleEditing.h"

#include "articles/ArticleRowLayout.h"
#include "articles/SortKeys.h"

#include <algorithm>

namespace articles {

namespace {

const QString SavepointName = QStringLiteral("articlewrite");
constexpr double MaxStoredNumber = 99999999999999.0;
constexpr double MinExtendedNumber = -9999999999999.0;
constexpr int LastUserLength = 25;
constexpr int FirstKeyCell = 2; // the sheet column of the first key

bool IsReadOnly(const ArticleBase& base)
{
    return base.accessRight == QLatin1String("RO");
}

bool IsRestricted(const ArticleBase& base)
{
    return base.accessRight == QLatin1String("RWEP");
}

bool OneOf(int column, std::initializer_list<int> columns)
{
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

QVariant CutText(const QVariant& value, int length)
{
    return value.toString().left(length);
}

QVariant Clamped(const QVariant& value, double low, double high)
{
    // Text that is no number converts to 0 and is then raised to `low` if needed: "abc" with a
    // range of 1 to 10 gives 1.
    return std::clamp(value.toDouble(), low, high);
}

// Texts of the columns of an extended base past the forced price.
QVariant LimitedExtendedCell(int column, const QVariant& value)
{
    if (column == 25 || column == 26)
        return Clamped(value, 0, 5);
    if (column == 27)
        return CutText(value, 250);
    if (column >= FirstExtendedColumn && column <= 87)
        return Clamped(value, MinExtendedNumber, MaxStoredNumber);
    if (column >= 88 && column <= 92)
        return CutText(value, 254);
    return CutText(value, 50);
}

} // namespace

BaseWrite::BaseWrite(const dao::Database& database) : database_(database)
{
    database_.Execute(QStringLiteral("SAVEPOINT ") + SavepointName);
}

BaseWrite::~BaseWrite()
{
    // This runs when a write is left before Commit, often while an exception is on its way, so
    // errors must not escape from here.
    if (open_)
        dao::ErrorNumberOf([&] {
            // ROLLBACK TO undoes the changes but leaves the savepoint standing; RELEASE then ends
            // it.
            database_.Execute(QStringLiteral("ROLLBACK TO ") + SavepointName);
            database_.Execute(QStringLiteral("RELEASE ") + SavepointName);
        });
}

void BaseWrite::Commit()
{
    // The flag is cleared only once RELEASE has succeeded; if it throws, the destructor still
    // rolls back.
    database_.Execute(QStringLiteral("RELEASE ") + SavepointName);
    open_ = false;
}

int TreeColumnOf(const ArticleBase& base, int treeField)
{
    // 0 means that no column belongs to the tree; EditRefusal tests for it with treeColumn > 0.
    if (!base.thisBaseHandlesATree)
        return 0;
    switch (treeField) {
    case 0: return 3;
    case 1: return 4;
    case 2: return 6;
    case 9: return 0;
    default: return 5;
    }
}

// An empty ColumnRefusal lets the edit through. The tests go from the tightest right to the
// widest: "RO" refuses every column, "RWEP" leaves a short list that depends on the kind, and any
// other right limits only virtual bases.
ColumnRefusal EditRefusal(const ArticleBase& base, int column, int treeColumn, bool deleteKey)
{
    if (IsReadOnly(base))
        return {6918, 0, 2279};
    if (IsRestricted(base)) {
        if (base.kind.virtualBase)
            return OneOf(column, {12, 13, 15, 16}) ? ColumnRefusal() : ColumnRefusal{6896, 1917, 2279};
        return OneOf(column, {10, 12, 13}) ? ColumnRefusal() : ColumnRefusal{6897, 0, 2280};
    }
    if (!base.kind.virtualBase)
        return {};
    // The tree's column may be edited in a virtual base but not cleared with the delete key,
    // unless it is in the list anyway.
    const bool tree = !deleteKey && treeColumn > 0 && column == treeColumn;
    return OneOf(column, {2, 10, 12, 13, 14, 15, 16}) || tree ? ColumnRefusal() : ColumnRefusal{1916, 0, 2279};
}

QVariant LimitedCellValue(const ArticleBase& base, int column, const QVariant& value)
{
    const BaseKind& kind = base.kind;
    switch (column) {
    case 2: return CutText(value, 254);
    case 3: return CutText(value, 50);
    case 4:
    case 5:
    case 6: return CutText(value, 20);
    case 7: return CutText(value, 10);
    case 9:
        // As text, " eur " is stored as "EUR"; otherwise the currency is a number from 0 to 99.
        return base.directCurrencyData ? QVariant(value.toString().trimmed().toUpper().left(3)) : Clamped(value, 0, 99);
    case 10:
    case 13: return Clamped(value, 0, 99);
    case 11: return Clamped(value, 0, 99.99);
    case 8:
    case 12: return Clamped(value, 0, MaxStoredNumber);
    // Exactly -1 is kept as a value of its own, while other negative numbers become 0.
    case 14: return value.toDouble() == -1 ? QVariant(-1.0) : Clamped(value, 0, MaxStoredNumber);
    case 15: return kind.virtualBase ? Clamped(value, 1, 10) : Clamped(value, 0, MaxStoredNumber);
    case 16: return kind.virtualBase ? CutText(value, 254) : Clamped(value, 0, MaxStoredNumber);
    default: return kind.extended ? LimitedExtendedCell(column, value) : value;
    }
}

std::vector<int> StoredColumnsOf(const ArticleBase& base)
{
    std::vector<int> columns;
    for (int k = 0; k < SortKeyCount; ++k)
        columns.push_back(FirstKeyCell + k);
    for (const EditColumn& c : EditColumnsOf(base))
        columns.push_back(c.column);
    return columns;
}

void StoreArticleRow(const ArticleBase& base, dao::Recordset& recordset, const QByteArray& bookmark,
                     const RowValues& row, const QString& user, const QDateTime& now)
{
    // Key columns go in first, so an edit column with the same number replaces the key's field.
    std::map<int, int> fieldOfColumn;
    for (int k = 0; k < SortKeyCount; ++k)
        fieldOfColumn[FirstKeyCell + k] = k;
    for (const EditColumn& c : EditColumnsOf(base))
        fieldOfColumn[c.column] = c.field;
    BaseWrite write(base.database);
    recordset.setBookmark(bookmark);
    recordset.Edit();
    try {
        for (const auto& [column, field] : fieldOfColumn) {
            // Columns missing from `row` keep their stored value.
            const auto cell = row.find(column);
            if (cell != row.end())
                recordset.Fields(field).setValue(LimitedCellValue(base, column, cell->second));
        }
        recordset.Fields(QStringLiteral("AlterDate")).setValue(now);
        recordset.Fields(QStringLiteral("LastUserInformation")).setValue(user.left(LastUserLength).trimmed().toUpper());
        recordset.Update();
    } catch (const dao::Error&) {
        // The pending edit is dropped before the error goes on to the caller; leaving the function
        // then rolls the savepoint back.
        dao::ErrorNumberOf([&] { recordset.CancelUpdate(); });
        throw;
    }
    write.Commit();
}

void AddDefaultArticle(const ArticleBase& base, const QString& defaultKey, const QDateTime& now)
{
    BaseWrite write(base.database);
    dao::Recordset table = base.database.OpenRecordset(QStringLiteral("Articles"), dao::dbOpenTable);
    table.AddNew();
    const auto set = [&](const char* field, const QVariant& value) { table.Fields(field).setValue(value); };
    for (const char* key : {"Description", "Reference", "Familly", "UserDefinedField", "Supplier"})
        set(key, defaultKey);
    set("Unit", QString());
    // The default has to match the field's type: a code in a text field, a number otherwise.
    if (base.directCurrencyData)
        set("Currencies", QStringLiteral("EUR"));
    else
        set("Currencies", 1);
    for (const char* zero : {"SupplyKind", "KindOfWork", "HardPrice", "WorkTime", "PriceOff"})
        set(zero, 0);
    set("BaseDate", now);
    set("AlterDate", now);
    if (base.kind.virtualBase) {
        set("DatabaseSourcePath", 0);
        set("DatabaseSourceName", QString());
        set("SellingPriceForced", 0);
    } else if (base.kind.priceBook) {
        set("ZizaZuvoPrice", 0);
        set("ZizaZuvoTime", 0);
    } else if (base.kind.forcedPrice || base.kind.extended) {
        set("SellingPriceForced", 0);
    }
    table.Update();
    table.Close();
    write.Commit();
}

int DeleteArticles(const ArticleBase& base, dao::Recordset& recordset, const std::vector<QByteArray>& bookmarks)
{
    BaseWrite write(base.database);
    // A clone has no current index: each bookmark is reached straight.
    dao::Recordset cursor = recordset.Clone();
    int deleted = 0;
    for (const QByteArray& bookmark : bookmarks) {
        // A bookmark that cannot be reached or deleted is skipped and the rest still go, so the
        // result can be lower than the number of bookmarks.
        if (dao::ErrorNumberOf([&] { cursor.setBookmark(bookmark); }) == 0 &&
            dao::ErrorNumberOf([&] { cursor.Delete(); }) == 0)
            ++deleted;
    }
    cursor.Close();
    write.Commit();
    return deleted;
}

// The row with the lowest rowid stays: of equal rows 3, 7 and 9, rows 7 and 9 are deleted.
// HardPrice is compared with IS, so two nulls match, while a null in one of the five keys never
// equals anything and keeps its row.
int RemoveDuplicateArticles(const dao::Database& database)
{
    // Each comparison goes through the index of the five keys.
    const QString duplicates = QStringLiteral(
        "SELECT a.rowid FROM Articles a WHERE EXISTS (SELECT 1 FROM Articles b WHERE b.Description = a.Description "
        "AND b.Reference = a.Reference AND b.Supplier = a.Supplier AND b.Familly = a.Familly "
        "AND b.UserDefinedField = a.UserDefinedField AND b.HardPrice IS a.HardPrice AND b.rowid < a.rowid)");
    // A run of equal keys shows as neighbours in the order of the keys' index.
    const QString keys = QStringLiteral("Description, Reference, Supplier, Familly, UserDefinedField");
    // This check spares the costly DELETE when no keys repeat. It leaves out HardPrice, so the
    // DELETE may still find nothing to remove.
    if (!database.HasNeighbouringEqualRows(QStringLiteral("SELECT %1 FROM Articles ORDER BY %1").arg(keys)))
        return 0;
    return int(
        database.Execute(QStringLiteral("DELETE FROM Articles WHERE rowid IN (") + duplicates + QLatin1Char(')')));
}

void SetMarkerTable(const dao::Database& database, const QString& table, bool present)
{
    const bool exists = dao::ErrorNumberOf([&] { database.TableDefs()[table]; }) == 0;
    if (exists == present)
        return;
    dao::ErrorNumberOf([&] {
        if (!present)
            return database.TableDefs().Delete(table);
        dao::TableDef def = database.CreateTableDef(table);
        // The table gets a field but no record. ReadMarkerTables needs only the presence of
        // VirtualMatch, and a MatchReference without records does not count as a configuration
        // one.
        def.Fields().Append(def.CreateField(QStringLiteral("JustForTest"), dao::dbText, 10));
        database.TableDefs().Append(def);
    });
}

QString SupplierCodeOfAnswer(const QString& answer)
{
    const QString code = answer.trimmed();
    // "ab" gives "AB@"; an answer of any other length gives an empty string.
    return code.size() == 2 ? code.toUpper() + QLatin1Char('@') : QString();
}

bool WriteSupplierCode(const dao::Database& database, const QString& code)
{
    return dao::ErrorNumberOf([&] {
               // The savepoint lives inside the guarded step, so an error rolls it back before
               // ErrorNumberOf turns it into false.
               BaseWrite write(database);
               dao::Recordset header = database.OpenRecordset(QStringLiteral("Header"), dao::dbOpenTable);
               header.MoveFirst();
               header.Edit();
               header.Fields(QStringLiteral("SupplierCode")).setValue(code);
               header.Update();
               header.Close();
               write.Commit();
           }) == 0;
}

} // namespace articles

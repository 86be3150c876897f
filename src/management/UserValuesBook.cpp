/*
 * Moves a quotation's user values between a base's quotation record, the LocalColNames and
 * LocalValues tables of an estimate, and a workbook in which they are edited. Build lays out the
 * rows from the definitions; the Apply methods then overwrite cells from estimate variables or
 * from a base, and RecordedValues and TypedValues gather the results as number and value pairs,
 * the form the two writing functions take. The columns of "Data" beyond the visible ones carry
 * marks which BuildRow writes and later methods go by. Build has to run before the Apply methods
 * and WriteStandardFields, which find their cells through what it recorded.
 */
#include "management/UserValuesBook.h"

#include "database/DatabaseCreation.h"
#include "management/QuotationData.h"
#include "platform/dao/Dao.h"
#include "platform/sheet/Sheet.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

namespace management {

namespace {

using startup::Text;

// Serves as a zero-based index as well: user value 1 sits at index 14 and user value 90 at index
// 103, which leaves index 104 to the separator record.
constexpr int kFirstUserEntry = 14; // entry 14 + n is user value n
constexpr int kKindColumn = 2;
constexpr int kFormatColumn = 6;
// Holds the definition's position, or 0 when that is null; RecordedValues passes over rows without
// a positive one.
constexpr int kPositionColumn = 10;
// Holds n itself, because rows follow the defined positions and so a row number does not tell
// which user value it shows.
constexpr int kNumberColumn = 11;
// Both marks differ from 0, the number an empty marker cell gives, so ShowAllRows can tell a row
// that was not built.
constexpr int kShown = -1;
constexpr int kFullViewOnly = -2;
const sheet::Color kComputedColour = 0xC0E0FF; // light orange
const sheet::Color kUnusedColour = 0xCCCCCC;   // grey

// A cell step that fails leaves the cell as it was.
template <typename F>
void CellStep(F&& step)
{
    // Catching here confines a format or formula that the sheet refuses to its own step, so the
    // remaining rows are still built.
    try {
        step();
    } catch (const std::exception&) {
    }
}

// One or two double quotes stand for an empty text.
QString StoredText(const QString& text)
{
    return text == QLatin1String("\"") || text == QLatin1String("\"\"") ? QString() : text;
}

// Case and outer spaces do not matter, and the word may stand in double quotes. A value cell
// holding it keeps its row out of both RecordedValues and TypedValues.
bool AvoidWriting(const QString& text)
{
    const QString word = text.trimmed().toUpper();
    return word == QLatin1String("AVOID_WRITING") || word == QLatin1String("\"AVOID_WRITING\"");
}

// Without a colour the present fill stays. The locked flag takes effect through the sheet
// protection that Build switches on once the rows are done.
void Paint(sheet::Sheet& data, int row, std::optional<sheet::Color> colour, bool locked)
{
    data.modifyFormat({row, 1, row, 7}, [&](sheet::CellFormat& format) {
        if (colour)
            format.fill = {1, *colour, *colour};
        format.locked = locked;
    });
}

// The index of a name in the list is the field's position in the table, counted from 0, so a user
// value's position can be turned into the column name an UPDATE needs.
QStringList QuotationFieldNames(const dao::Database& base)
{
    QStringList names;
    const dao::FieldCollection fields = base.TableDefs()[QStringLiteral("Quotation")].Fields();
    for (int i = 0; i < fields.Count(); ++i)
        names << fields[i].Name();
    return names;
}

const QString kLocalColNames = QStringLiteral("LocalColNames");
const QString kLocalValues = QStringLiteral("LocalValues");

bool HasTable(const dao::Database& database, const QString& table)
{
    // Asking for a table that does not exist raises a dao error, so error number 0 means it is
    // there.
    return dao::ErrorNumberOf([&] { database.TableDefs()[table].Name(); }) == 0;
}

// Makes `table` with `records` blank records when the estimate lacks it.
void EnsureTable(const dao::Database& estimate, const database::TableSpec& spec, int records)
{
    // An existing table is left as it is, whatever its number of records; the blank records are
    // added just when the table is new, so that StoreRecord has rows to update.
    if (HasTable(estimate, spec.name))
        return;
    database::AppendTable(estimate, spec);
    for (int i = 0; i < records; ++i)
        estimate.Execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(spec.name));
}

// Rewrites record `record` (from 0, in record order) when its values differ; true then.
bool StoreRecord(const dao::Database& estimate, const QString& table, int record, const QStringList& fields,
                 const QVariantList& values)
{
    // Selecting rowid ahead of the other columns makes it field 0, the key for the update below. A
    // record number past the end gives no row, and the function then returns false without
    // inserting one.
    dao::Recordset r = estimate.OpenRecordset(
        QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid LIMIT 1 OFFSET ?").arg(table), {record},
        dao::dbOpenSnapshot);
    if (r.EOF_())
        return false;
    bool same = true;
    for (qsizetype i = 0; i < fields.size() && same; ++i) {
        const QVariant stored = r(fields[i]).Value();
        // Null is compared separately because a null and an empty text both read as "". The rest
        // is compared as text, which lets one loop serve numbers and strings.
        same = stored.isNull() == values[i].isNull() && stored.toString() == values[i].toString();
    }
    if (same)
        return false;
    const QVariant rowid = r(0).Value();
    // The recordset is closed before the UPDATE, so no read is open on the table while it is
    // written; the rowid has been copied out by then.
    r.Close();
    QStringList sets;
    for (const QString& field : fields)
        sets << QStringLiteral("[%1] = ?").arg(field);
    // The field values fill the placeholders in the order of the SET list, and the rowid comes
    // last for the WHERE clause.
    estimate.Execute(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QStringLiteral(", "))),
                     values + QVariantList{rowid});
    return true;
}

} // namespace

bool StoreLocalColumnDefs(const dao::Database& estimate, const ListColumnDefs& defs)
{
    EnsureTable(estimate,
                {kLocalColNames,
                 {{"FieldName", dao::dbText, 20, QString()},
                  {"VarName", dao::dbText, 30, QString()},
                  {"HeadName", dao::dbText, 40, QString()},
                  {"VarFormat", dao::dbText, 40, QString()},
                  {"VarSeries", dao::dbText, 255, QString()},
                  {"ColPosition", dao::dbInteger, 0, 0},
                  {"ColWordWrap", dao::dbBoolean, 0, false},
                  {"ColWidth", dao::dbLong, 0, 0},
                  {"ColAlignment", dao::dbInteger, 0, 0},
                  {"ColTotal", dao::dbInteger, 0, 0},
                  {"ColFuture", dao::dbLong, 0, 0},
                  {"VarFuture", dao::dbText, 255, QString()}},
                 {}},
                105);
    const QStringList fields{"FieldName",   "VarName",    "HeadName", "VarFormat", "VarSeries", "ColPosition",
                             "ColWordWrap", "ColWidth",   "ColAlignment", "ColTotal",  "ColFuture", "VarFuture"};
    bool changed = false;
    for (int record = 0; record < 105; ++record) {
        // The table starts with the user values: records 0 to 90 take indexes 14 to 104, and
        // records 91 to 104 take indexes 0 to 13. ReadListColumnDefs undoes the same shift, so the
        // two must change together.
        const ListColumnDef& d = defs[std::size_t(record < 91 ? record + 14 : record - 91)];
        // A missing position is stored as null and not as 0, since BuildRow gives a value at
        // position 0 no row but still builds one for a null position.
        const QVariant position = d.ColPosition ? QVariant(*d.ColPosition) : QVariant();
        // Texts are cut to the field widths declared above. The word-wrap flag goes in as an int,
        // so that StoreRecord compares it as 0 or 1 and not as "false" or "true".
        const QVariantList values{d.FieldName.left(20), d.VarName.left(30), d.HeadName.left(40), d.VarFormat.left(40),
                                  d.VarSeries,          position,           int(d.ColWordWrap),  d.ColWidth,
                                  d.ColAlignment,       d.ColTotal,         d.ColFuture,         d.VarFuture};
        // StoreRecord stands first in the condition: with `changed` in front, the short circuit
        // would skip every record after the first one changed.
        changed = StoreRecord(estimate, kLocalColNames, record, fields, values) || changed;
    }
    return changed;
}

bool StoreLocalValues(const dao::Database& estimate, const std::vector<std::pair<int, QVariant>>& typed)
{
    EnsureTable(estimate,
                {kLocalValues, {{"ValNumber", dao::dbDouble, 0, 0}, {"ValText", dao::dbText, 255, QString()}}, {}}, 91);
    bool changed = false;
    for (const auto& [n, value] : typed) {
        const bool number = KindOfUserValue(n) == UserValueKind::Number;
        // A record has one field for each kind, and just the one that fits is written; the other
        // keeps its content. User value 51, a text, goes into ValText of record 50.
        changed = StoreRecord(estimate, kLocalValues, n - 1, {number ? "ValNumber" : "ValText"},
                              {number ? QVariant(value.toDouble()) : QVariant(value.toString().left(255))}) ||
                  changed;
    }
    return changed;
}

std::optional<UserValueArray> ReadLocalValues(const dao::Database& estimate)
{
    if (!HasTable(estimate, kLocalValues))
        return std::nullopt;
    // When the table has fewer records than there are user values, the remaining entries stay
    // invalid variants, which later convert to 0 or an empty text.
    UserValueArray values;
    dao::Recordset r = estimate.OpenRecordset(
        QStringLiteral("SELECT ValNumber, ValText FROM %1 ORDER BY rowid").arg(kLocalValues), {}, dao::dbOpenSnapshot);
    for (int n = 1; n <= UserValueCount && !r.EOF_(); ++n, r.MoveNext()) {
        const bool number = KindOfUserValue(n) == UserValueKind::Number;
        values[std::size_t(n - 1)] = number ? QVariant(r(0).Value().toDouble()) : QVariant(r(1).Value().toString());
    }
    return values;
}

std::optional<ListColumnDefs> ReadListColumnDefs(const dao::Database& database, const QString& table)
{
    ListColumnDefs defs;
    // Two levels of error handling: a failure to open or step through the table ends in no result,
    // while a field that cannot be read costs just the rest of its own record.
    const int error = dao::ErrorNumberOf([&] {
        dao::Recordset r = database.OpenRecordset(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table), {},
                                                  dao::dbOpenSnapshot);
        for (int record = 1; record <= 105 && !r.EOF_(); ++record, r.MoveNext()) {
            // Records count from 1 here: record 1 goes to index 14, record 91 to index 104, record
            // 92 to index 0 and record 105 to index 13.
            ListColumnDef& def = defs[std::size_t(record <= 91 ? record + 13 : record - 92)];
            dao::ErrorNumberOf([&] {
                const auto text = [&r](const char* name) { return r(QLatin1String(name)).Value().toString(); };
                def.FieldName = text("FieldName");
                def.VarName = text("VarName");
                def.HeadName = text("HeadName");
                def.VarFormat = text("VarFormat");
                def.VarSeries = text("VarSeries");
                def.VarFuture = text("VarFuture");
                // A null leaves the optional empty, which keeps it apart from a stored 0.
                if (const QVariant position = r(QStringLiteral("ColPosition")).Value(); !position.isNull())
                    def.ColPosition = position.toInt();
                def.ColWordWrap = r(QStringLiteral("ColWordWrap")).Value().toBool();
                def.ColWidth = r(QStringLiteral("ColWidth")).Value().toInt();
                def.ColAlignment = r(QStringLiteral("ColAlignment")).Value().toInt();
                def.ColTotal = r(QStringLiteral("ColTotal")).Value().toInt();
                def.ColFuture = r(QStringLiteral("ColFuture")).Value().toInt();
            });
        }
    });
    if (error != 0)
        return std::nullopt;
    return defs;
}

UserValueArray ReadQuotationUserValues(const dao::Database& base, double virtualNumber)
{
    UserValueArray values;
    dao::Recordset r = base.OpenRecordset(QStringLiteral("SELECT * FROM Quotation WHERE [QUO-VirtualNumber] = ?"),
                                          {virtualNumber}, dao::dbOpenSnapshot);
    for (int n = 1; n <= UserValueCount; ++n) {
        const bool number = KindOfUserValue(n) == UserValueKind::Number;
        QVariant value;
        // With no such quotation, or a table too short to have the field, the variant stays
        // invalid and becomes 0 or an empty text below, so the caller gets a full array in either
        // case.
        if (!r.EOF_() && UserValuePosition(n) < r.Fields().Count())
            value = r(UserValuePosition(n)).Value();
        values[std::size_t(n - 1)] = number ? QVariant(value.toDouble()) : QVariant(value.toString());
    }
    return values;
}

void WriteQuotationUserValues(const dao::Database& base, double virtualNumber,
                              const std::vector<std::pair<int, QVariant>>& values)
{
    const QStringList names = QuotationFieldNames(base);
    for (const auto& [n, value] : values) {
        // A table with fewer fields has no place for this value; it is skipped and the others are
        // still written.
        if (UserValuePosition(n) >= names.size())
            continue;
        const UserValueKind kind = KindOfUserValue(n);
        // The cut comes before the trim, so a space left at the end by cutting is removed too.
        const QString text = value.toString().left(UserValueWidth(kind)).trimmed();
        // An empty text is stored as Null: an office base's text fields may refuse "".
        const QVariant stored = kind == UserValueKind::Number ? QVariant(value.toDouble())
                                : text.isEmpty()              ? QVariant()
                                                              : QVariant(text);
        // The field name cannot be a bound parameter, so it is put into the statement in brackets;
        // the value and the key are bound. Each value is an UPDATE of its own, so a failure part
        // way leaves the earlier ones written unless the caller holds a transaction.
        base.Execute(QStringLiteral("UPDATE Quotation SET [%1] = ? WHERE [QUO-VirtualNumber] = ?")
                         .arg(names[UserValuePosition(n)]),
                     {stored, virtualNumber});
    }
}

// Sets up what does not depend on definitions: the three sheets, the heading row and the column
// widths. Sheets are inserted in the order that DataSheet and CalcsSheet number them.
UserValuesBook::UserValuesBook()
{
    book_.renameSheet(1, QStringLiteral("Data"));
    book_.insertSheet(2, QStringLiteral("Calcs"));
    book_.insertSheet(3, QStringLiteral("Previous"));
    book_.setCurrentSheet(DataSheet);
    sheet::Sheet& data = Data();
    data.setText(1, 3, Text(4966));
    data.setText(1, ValueColumn, Text(6637));
    data.setText(1, VariableColumn, Text(7626));
    data.setRowCount(LastRow);
    data.setFrozen(1, 0);
    data.setShowRowHeaders(false);
    data.setShowColHeaders(false);
    data.setColWidth(1, 2, 1600);
    data.setColWidth(3, 3, 3400);
    data.setColWidthChars256(ValueColumn, ValueColumn, 12850);
    data.setColWidth(VariableColumn, VariableColumn, 2000);
    data.modifyFormat({1, 1, 1, VariableColumn}, [](sheet::CellFormat& format) { format.font.bold = true; });
    book_.setShowTabs(false);
}

void UserValuesBook::Build(const ListColumnDefs& defs, const UserValueArray& values)
{
    defs_ = defs;
    ready_ = true;
    // Rows come first because they fill the marker column, which ShowAllRows reads below; a
    // recalculation at the end settles the formulas that link the two sheets.
    for (int n = 1; n <= UserValueCount; ++n)
        BuildRow(n, defs[std::size_t(kFirstUserEntry + n - 1)], values[std::size_t(n - 1)]);
    sheet::Sheet& calcs = book_.sheet(CalcsSheet);
    for (int c = 1; c <= 14; ++c) {
        const ListColumnDef& def = defs[std::size_t(c - 1)];
        if (!def.ColPosition || *def.ColPosition < 1)
            continue;
        // WriteStandardFields looks the column up here. An entry left at 0 means the field has no
        // place on "Calcs" and is skipped.
        standardFieldColumns_[std::size_t(c)] = *def.ColPosition;
        if (!def.VarFormat.isEmpty())
            CellStep([&] { calcs.setNumberFormat(sheet::Range::cell(2, *def.ColPosition), def.VarFormat); });
    }
    ShowAllRows(false);
    Data().setProtected(true);
    book_.recalcAll();
}

void UserValuesBook::BuildRow(int n, const ListColumnDef& def, const QVariant& value)
{
    // An empty optional does not equal 0, so just an explicit 0 leaves the value without a row,
    // and RowOf then keeps giving 0.
    if (def.ColPosition == 0)
        return;
    // Position p goes to row p + 1, below the headings. User value 3 at position 12 lands on row
    // 13 and "Calcs" column 12; with a null position it lands on row 4 and has no "Calcs" column.
    const int r = def.ColPosition && *def.ColPosition > 0 ? *def.ColPosition + 1 : n + 1;
    const int c = def.ColPosition.value_or(0);
    sheet::Sheet& data = Data();
    sheet::Sheet& calcs = book_.sheet(CalcsSheet);
    const bool number = KindOfUserValue(n) == UserValueKind::Number;
    CellStep([&] {
        data.setText(r, 1, def.FieldName);
        data.setText(r, kKindColumn, Text(UserValueKindText(KindOfUserValue(n))));
        data.setText(r, kFormatColumn, def.VarFormat);
        if (!def.VarFormat.isEmpty())
            data.setNumberFormat(sheet::Range::cell(r, ValueColumn), def.VarFormat);
        if (number)
            data.setNumber(r, ValueColumn, value.toDouble());
        else
            data.setText(r, ValueColumn, StoredText(value.toString()));
    });
    userValueRows_[std::size_t(n - 1)] = r;
    // VarSeries has two uses: with a leading "=" it is a formula, otherwise the list of choices
    // for the value cell.
    const bool computed = def.VarSeries.startsWith(QLatin1Char('='));
    data.setText(r, 3, def.HeadName);
    data.setText(r, VariableColumn, def.VarName);
    data.setText(r, ChoicesColumn, computed ? QString() : def.VarSeries);
    const bool typedHere = !def.HeadName.isEmpty() && def.VarName.isEmpty();
    int marker = kShown;
    CellStep([&] {
        // A computed value keeps its formula in row 2 of "Calcs", without the "=", and "Data"
        // points at that cell. For other rows the link runs the opposite way, so that formulas on
        // "Calcs" can use the value; D is ValueColumn.
        if (typedHere && computed) {
            if (c > 0)
                calcs.setFormula(2, c, def.VarSeries.mid(1).trimmed().left(255));
            data.setFormula(r, ValueColumn,
                            QStringLiteral("Calcs!") + startup::ColumnNumberToLetters(c) + QLatin1Char('2'));
        } else if (c > 0) {
            calcs.setFormula(2, c, QStringLiteral("Data!D%1").arg(r));
        }
    });
    // A computed row gets no RECORD mark, a typed one does and is left unlocked, and the rest are
    // locked and kept for the full view. Among those, a row with a variable name is still
    // recorded, because its value comes from the estimate.
    if (typedHere && computed) {
        Paint(data, r, kComputedColour, true);
    } else if (typedHere) {
        Paint(data, r, std::nullopt, false);
        data.setText(r, RecordColumn, QStringLiteral("RECORD"));
    } else {
        Paint(data, r, kUnusedColour, true);
        marker = kFullViewOnly;
        if (!def.VarName.isEmpty())
            data.setText(r, RecordColumn, QStringLiteral("RECORD"));
    }
    data.setNumber(r, kPositionColumn, c);
    data.setNumber(r, kNumberColumn, n);
    // The first two letters of VarFuture override visibility: YY or NY brings a row into the
    // normal view, and NN or YN takes it out. The RECORD mark is not touched, so a hidden row can
    // still be recorded.
    const QString future = def.VarFuture.left(2).toUpper();
    if (future == QLatin1String("YY") || future == QLatin1String("NY")) {
        if (marker != kShown)
            Paint(data, r, kComputedColour, true);
        marker = kShown;
    } else if (future == QLatin1String("NN") || future == QLatin1String("YN")) {
        marker = kFullViewOnly;
    }
    data.setNumber(r, MarkerColumn, marker);
}

void UserValuesBook::ShowAllRows(bool all)
{
    sheet::Sheet& data = Data();
    for (int row = 2; row <= LastRow; ++row) {
        const double marker = data.number(row, MarkerColumn);
        // Rows with marker 0 were not built and stay hidden in both views.
        data.setRowHidden(row, row, marker == 0 || (marker == kFullViewOnly && !all));
    }
    // Narrowing the sheet hides the columns with formats, choices and marks, whose cells the other
    // methods go on reading.
    data.setColCount(all ? VariableColumn : ValueColumn);
}

QStringList UserValuesBook::ChoicesAt(int row) const
{
    const QString text = Data().text(row, ChoicesColumn);
    // A position below 1 covers both no separator and one at the very start. "Red;Blue" and
    // "Red;Blue;" both give two items, as the empty piece after a final separator is dropped.
    if (text.indexOf(QLatin1Char(';')) < 1)
        return {};
    QStringList items = text.split(QLatin1Char(';'));
    if (text.endsWith(QLatin1Char(';')))
        items.removeLast();
    else
        items.last() = items.last().left(255);
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

bool UserValuesBook::HasRecordedRows() const
{
    for (int row = 2; row <= LastRow; ++row)
        if (Data().text(row, RecordColumn) == QLatin1String("RECORD"))
            return true;
    return false;
}

void UserValuesBook::ApplyEstimateVariables(const std::vector<std::pair<QString, QString>>& variables)
{
    sheet::Sheet& data = Data();
    for (const auto& [name, text] : variables) {
        // Rows without a variable have an empty name cell, so a blank name would match the first
        // of them.
        if (name.trimmed().isEmpty())
            continue;
        for (int row = 2; row <= LastRow; ++row) {
            if (data.text(row, VariableColumn).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            // The old value is cleared first, so a text that cannot be read as a number leaves the
            // cell empty and not with a stale value.
            data.setText(row, ValueColumn, QString());
            const QString value = text.trimmed();
            // A leading quote marks a text: "Blue" in quotes loses both quotes and becomes Blue. A
            // pair of quotes alone leaves one quote, which StoredText turns into an empty text.
            if (value.startsWith(QLatin1Char('"'))) {
                QString inner = value.mid(1);
                if (inner.size() > 1)
                    inner.chop(1);
                data.setText(row, ValueColumn, StoredText(inner));
            } else {
                double number = 0;
                if (startup::ReadTypedNumber(value.isEmpty() ? QStringLiteral("0") : value, number))
                    data.setNumber(row, ValueColumn, number);
            }
            break;
        }
    }
    book_.recalcAll();
}

void UserValuesBook::ApplyBaseValues(const UserValueArray& values)
{
    sheet::Sheet& data = Data();
    for (int n = 1; n <= UserValueCount; ++n) {
        const int row = RowOf(n);
        // Computed cells would lose their formula, and cells with a variable name belong to
        // ApplyEstimateVariables, so both are passed over.
        if (row == 0 || data.hasFormula(row, ValueColumn) || !data.text(row, VariableColumn).isEmpty())
            continue;
        const QVariant& value = values[std::size_t(n - 1)];
        if (KindOfUserValue(n) == UserValueKind::Number)
            data.setNumber(row, ValueColumn, value.toDouble());
        else
            data.setText(row, ValueColumn, StoredText(value.toString()));
    }
    book_.recalcAll();
}

void UserValuesBook::WriteStandardFields(const std::array<QVariant, 15>& fields)
{
    sheet::Sheet& calcs = book_.sheet(CalcsSheet);
    for (int i = 1; i <= 14; ++i) {
        const int column = standardFieldColumns_[std::size_t(i)];
        if (column < 1)
            continue;
        const QVariant& field = fields[std::size_t(i)];
        if (field.typeId() == QMetaType::QString)
            calcs.setText(2, column, field.toString());
        else
            calcs.setNumber(2, column, field.toDouble());
    }
    book_.recalcAll();
    book_.setAutoRecalc(true);
}

QVariant UserValuesBook::ValueOf(int n, int row) const
{
    if (KindOfUserValue(n) == UserValueKind::Number)
        return Data().number(row, ValueColumn);
    return StoredText(Data().text(row, ValueColumn));
}

std::vector<std::pair<int, QVariant>> UserValuesBook::RecordedValues() const
{
    std::vector<std::pair<int, QVariant>> values;
    const sheet::Sheet& data = Data();
    for (int row = 2; row <= LastRow; ++row) {
        const int n = int(data.number(row, kNumberColumn));
        // The number column is checked against the valid range because an empty cell reads as 0.
        if (data.text(row, RecordColumn) != QLatin1String("RECORD") || data.number(row, kPositionColumn) <= 0 ||
            n < 1 || n > UserValueCount || AvoidWriting(data.text(row, ValueColumn)))
            continue;
        values.emplace_back(n, ValueOf(n, row));
    }
    return values;
}

std::vector<std::pair<int, QVariant>> UserValuesBook::TypedValues() const
{
    std::vector<std::pair<int, QVariant>> values;
    for (int n = 1; n <= UserValueCount; ++n) {
        const ListColumnDef& def = defs_[std::size_t(kFirstUserEntry + n - 1)];
        // Works from the definitions and not from the RECORD marks, so a value without a heading
        // is included as well. The row is position + 1, the one BuildRow chose.
        if (!def.ColPosition || *def.ColPosition < 1 || def.VarSeries.startsWith(QLatin1Char('=')) ||
            !def.VarName.isEmpty() || AvoidWriting(Data().text(*def.ColPosition + 1, ValueColumn)))
            continue;
        values.emplace_back(n, ValueOf(n, *def.ColPosition + 1));
    }
    return values;
}

} // namespace management

/*
 * Moves the column layouts of one estimate slot between the global Estimates arrays and two tables
 * keyed by HardColumn. MinColsDefinition holds the minute columns from row 0 and the nomenclature
 * columns from NomenclatureColumnOffset; MinColsAttribs holds the kind columns. Saving first
 * brings the tables up to the present fields and then writes row by row, so that one bad row does
 * not cost the others. Loading reads the minute set before the nomenclature set, which copies
 * values from it, and reports missing rows through ColumnDefaultMarks without supplying the
 * default layout itself.
 */
#include "estimatefile/ColumnLayout.h"

#include "database/DatabaseCreation.h"
#include "estimatefile/SchemaFields.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"

#include <algorithm>

namespace estimatefile {

namespace {

using startup::ColumnDefinition;
using startup::KindColumnCount;
using startup::MinuteFieldCount;
using startup::NomenclatureColumnOffset;

const QString kDefinitions = QStringLiteral("MinColsDefinition");
const QString kAttribs = QStringLiteral("MinColsAttribs");
const QString kDefinitionIndex = QStringLiteral("MinColIndex");
const QString kAttribsIndex = QStringLiteral("AttribsColIndex");

// These sizes serve twice, as field sizes of a new table and as the lengths texts are cut to
// before writing; both uses must stay equal or rows stop fitting.
constexpr int CaptionSize = 80;
constexpr int FormulaSize = 255;
constexpr int NumberFormatSize = 30;
// Kind column formats are cut to 80 characters; their fields hold that much.
constexpr int KindFormatSize = 80;
// A ColumnFormula field of exactly this size marks a table that OpenDefinitions drops and builds
// again.
constexpr int OlderFormulaSize = 100;

const startup::MinuteFieldInfo& Dictionary(int i)
{
    return startup::G().MinuteFieldDictionary.at(std::size_t(i));
}

// Null counts as 0, so a field that was added later and never written reads like an unset one.
qint16 Int16Of(const QVariant& value)
{
    return value.isNull() ? qint16(0) : qint16(value.toInt());
}

// Colours are stored as signed 32-bit numbers: 0xFFFFFFFF is saved as -1 and comes back through
// qint32 as 0xFFFFFFFF.
quint32 ColorOf(const QVariant& value)
{
    return value.isNull() ? 0u : quint32(qint32(value.toLongLong()));
}

QString TextOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// Sub-columns count from 0 in the arrays and from 1 in the table: "The%1ColWidth" with sub 0 gives
// "The1ColWidth".
QString SubField(const char* pattern, int sub)
{
    return QString::fromLatin1(pattern).arg(sub + 1);
}

// The fields of MinColsDefinition, in creation order. FormulaOnGroups is
// stored with a leading blank after a formula of up to 255 characters, more
// than a text field holds: it is a memo field.
std::vector<database::FieldSpec> DefinitionFields()
{
    const QString empty = QStringLiteral("");
    return {
        {"HardColumn", dao::dbInteger, 0, 0},
        {"ShownFieldName", dao::dbText, CaptionSize, empty},
        {"PositionOfField", dao::dbInteger, 0, 0},
        {"ColumnFormula", dao::dbText, FormulaSize, empty},
        {"NumberFormat", dao::dbText, NumberFormatSize, empty},
        {"HAlign", dao::dbInteger, 0, 0},
        {"Width", dao::dbInteger, 0, 0},
        {"BackColor", dao::dbLong, 0, 0},
        {"FOMOInColKIND", dao::dbInteger, 0, 0},
        {"FOMOInColLOCATION", dao::dbInteger, 0, 0},
        {"ListBox", dao::dbBoolean, 0, 0},
        {"SummarySheet", dao::dbInteger, 0, 0},
        {"SummaryDataOne", dao::dbInteger, 0, 0},
        {"SummaryDataTwo", dao::dbInteger, 0, 0},
        {"AllowEntry", dao::dbInteger, 0, 0},
        {"HideInEstimate", dao::dbBoolean, 0, 0},
        {"HideInProgress", dao::dbBoolean, 0, 0},
        {"SumGroupsKind", dao::dbInteger, 0, 0},
        {"FormulaOnGroups", dao::dbMemo, 0, empty},
    };
}

// The key followed by three groups of four, formats, widths and colours, 13 fields in all.
std::vector<database::FieldSpec> AttribsFields()
{
    std::vector<database::FieldSpec> fields{{"HardColumn", dao::dbInteger, 0, 0}};
    for (int sub = 0; sub < 4; ++sub)
        fields.push_back({SubField("The%1ColNFormat", sub), dao::dbText, KindFormatSize, QStringLiteral("")});
    for (int sub = 0; sub < 4; ++sub)
        fields.push_back({SubField("The%1ColWidth", sub), dao::dbInteger, 0, 0});
    for (int sub = 0; sub < 4; ++sub)
        fields.push_back({SubField("The%1ColColor", sub), dao::dbLong, 0, 0});
    return fields;
}

// Opens `tableName` on `index`, creating the table from `spec` when it cannot be opened.
dao::Recordset OpenOrCreate(const dao::Database& database, const QString& tableName, const QString& index,
                            const std::vector<database::FieldSpec>& spec)
{
    // The index name is used only when the table is created; callers set the index on the
    // recordset themselves before seeking. An error in the second opening goes on to the caller.
    dao::Recordset records;
    if (dao::ErrorNumberOf([&] { records = database.OpenRecordset(tableName, dao::dbOpenTable); }) != 0) {
        database::AppendTable(database, {tableName, spec, {{index, {QStringLiteral("HardColumn")}, true, true}}});
        records = database.OpenRecordset(tableName, dao::dbOpenTable);
    }
    return records;
}

// Seeks row `key` and starts editing it, or starts a new row with that key.
void EditOrAdd(dao::Recordset& records, int key)
{
    // There is no NoMatch test: when the row is missing, the error raised by Edit leads on to
    // AddNew.
    if (dao::ErrorNumberOf([&] {
            records.Seek(u"=", {key});
            records.Edit();
        }) == 0)
        return;
    records.AddNew();
    records(u"HardColumn").setValue(key);
}

// Writes one row with `write`; a failing step starts the row again as a new
// one and goes on, and a row that still fails is given up.
template <class Write> void WriteRow(dao::Recordset& records, int key, Write&& write)
{
    // `write` may run twice for one row, so it should do nothing but set fields from values that
    // stay the same.
    const int failed = dao::ErrorNumberOf([&] {
        EditOrAdd(records, key);
        write();
        records.Update();
    });
    if (failed == 0)
        return;
    // Drops the half-edited row so that AddNew starts from a clean state. It may itself fail if
    // nothing was being edited, which does not matter here.
    dao::ErrorNumberOf([&] { records.CancelUpdate(); });
    if (dao::ErrorNumberOf([&] {
            records.AddNew();
            records(u"HardColumn").setValue(key);
            write();
            records.Update();
        }) != 0)
        dao::ErrorNumberOf([&] { records.CancelUpdate(); });
}

// Writes the kind columns: one row per column, with format, width and colour of its four
// sub-columns.
void SaveAttribs(const dao::Database& database, int slot)
{
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    dao::Recordset records = OpenOrCreate(database, kAttribs, kAttribsIndex, AttribsFields());
    // Opened only to make sure the table exists; it is closed again because its fields are changed
    // next.
    records.Close();
    AppendMissingFields(database, kAttribs, AttribsFields());
    // Older tables hold 30-character formats: widened to what is written.
    dao::TableDef table = database.TableDefs()[kAttribs];
    for (int sub = 0; sub < 4; ++sub) {
        dao::Field format = table.Fields()[SubField("The%1ColNFormat", sub)];
        // A field that cannot be widened is left as it is, and saving goes on with the rows.
        if (format.Type() == dao::dbText && format.Size() < KindFormatSize)
            dao::ErrorNumberOf([&] { format.setSize(KindFormatSize); });
    }
    records = database.OpenRecordset(kAttribs, dao::dbOpenTable);
    // Seek in EditOrAdd works on the current index, so this has to precede the first row.
    records.setIndex(kAttribsIndex);
    for (int j = 0; j < KindColumnCount; ++j) {
        const auto k = std::size_t(j);
        for (int sub = 0; sub < 4; ++sub) {
            // The reference cuts the format in memory as well, so the open estimate and the stored
            // table hold the same text.
            QString& format = e.KindColumnFormats[s][std::size_t(sub)][k];
            format.truncate(KindFormatSize);
        }
        WriteRow(records, j, [&] {
            for (int sub = 0; sub < 4; ++sub) {
                const auto u = std::size_t(sub);
                records(SubField("The%1ColNFormat", sub)).setValue(e.KindColumnFormats[s][u][k]);
                records(SubField("The%1ColWidth", sub)).setValue(e.KindColumnWidths[s][u][k]);
                records(SubField("The%1ColColor", sub)).setValue(qint32(e.KindColumnColors[s][u][k]));
            }
        });
    }
    records.Close();
}

// Returns the definitions table ready for writing, whatever state it was in: missing, outdated or
// lacking fields. The final OpenOrCreate builds it anew if it was absent or has just been deleted.
dao::Recordset OpenDefinitions(const dao::Database& database)
{
    dao::Recordset records;
    if (dao::ErrorNumberOf([&] { records = database.OpenRecordset(kDefinitions, dao::dbOpenTable); }) == 0) {
        dao::Field formula;
        // All three conditions must hold; if ColumnFormula cannot be read at all, the table is
        // kept and only gets its missing fields.
        const bool older = dao::ErrorNumberOf([&] { formula = records.Fields(u"ColumnFormula"); }) == 0 &&
                           formula.Type() == dao::dbText && formula.Size() == OlderFormulaSize;
        // Closed before either branch, since both change the table's structure.
        records.Close();
        if (older) {
            // Rebuilt: every row is written again from the arrays below.
            database.TableDefs().Delete(kDefinitions);
        } else {
            AppendMissingFields(database, kDefinitions, DefinitionFields());
            dao::Field groups = database.TableDefs()[kDefinitions].Fields()[u"FormulaOnGroups"];
            // The stored text is one blank plus up to 255 characters, 256 in all, one more than a
            // text field takes.
            if (groups.Type() == dao::dbText)
                dao::ErrorNumberOf([&] { groups.setType(dao::dbMemo); });
        }
    }
    return OpenOrCreate(database, kDefinitions, kDefinitionIndex, DefinitionFields());
}

// Writes both sets in full, one row for each field in each set. This completeness is what allows
// OpenDefinitions to delete an outdated table.
void SaveDefinitions(const dao::Database& database, int slot)
{
    auto& defs = startup::G().Estimates.ColumnDefs.at(std::size_t(slot));
    const auto& kinds = startup::G().Estimates.KindColumnSettings.at(std::size_t(slot));
    dao::Recordset records = OpenDefinitions(database);
    records.setIndex(kDefinitionIndex);

    auto writeSet = [&](int offset) {
        for (int i = 0; i < MinuteFieldCount; ++i) {
            const int n = offset + i;
            // Taken by reference on purpose: the cuts and the AllowEntry reset below also change
            // the layout in memory.
            ColumnDefinition& d = defs[std::size_t(n)];
            d.ShownFieldName.truncate(CaptionSize);
            d.ColumnFormula.truncate(FormulaSize);
            d.FormulaOnGroups.truncate(FormulaSize);
            d.NumberFormat.truncate(NumberFormatSize);
            // A field the dictionary does not let the user lock is stored with AllowEntry 0,
            // whatever the array held.
            if (Dictionary(i).UserLockable == 0)
                d.AllowEntry = 0;
            const ColumnDefinition& twin = defs[std::size_t(i)]; // the minute row of the same field
            QString caption = d.ShownFieldName;
            // Some captions are fixed and come from the dictionary: in the minute set only that of
            // the data-text column, in the nomenclature set those of rows up to 135 except 121.
            // Only the stored value is replaced; ShownFieldName in memory stays.
            if (offset == 0 ? i == startup::DataTextStringSlot : (n <= 135 && n != 121))
                caption = Dictionary(i).FieldCaption.left(CaptionSize);
            WriteRow(records, n, [&] {
                records(u"ShownFieldName").setValue(caption);
                records(u"PositionOfField").setValue(d.PositionOfField);
                records(u"ColumnFormula").setValue(d.ColumnFormula);
                records(u"NumberFormat").setValue(d.NumberFormat);
                records(u"HAlign").setValue(d.HAlign);
                records(u"Width").setValue(d.Width);
                records(u"BackColor").setValue(qint32(d.BackColor));
                // Only the first KindColumnCount minute rows carry these two settings, and
                // LoadMinuteSet reads them under the same condition.
                if (offset == 0 && i < KindColumnCount) {
                    records(u"FOMOInColKIND").setValue(kinds[0][std::size_t(i)]);
                    records(u"FOMOInColLOCATION").setValue(kinds[1][std::size_t(i)]);
                }
                // List box, summary, hiding and group settings come from the minute row, so both
                // rows of a field agree. Flags are written as -1 and read back as anything other
                // than 0.
                records(u"ListBox").setValue(twin.ListBox ? -1 : 0);
                records(u"SummarySheet").setValue(twin.SummarySheet);
                records(u"SummaryDataOne").setValue(twin.SummaryDataOne);
                records(u"SummaryDataTwo").setValue(twin.SummaryDataTwo);
                records(u"AllowEntry").setValue(d.AllowEntry);
                records(u"HideInEstimate").setValue(twin.HideInEstimate ? -1 : 0);
                records(u"HideInProgress").setValue(twin.HideInProgress ? -1 : 0);
                records(u"SumGroupsKind").setValue(twin.SumGroupsKind);
                // The leading blank is not part of the formula; LoadMinuteSet trims it off again.
                records(u"FormulaOnGroups").setValue(QLatin1Char(' ') + d.FormulaOnGroups);
            });
        }
    };
    writeSet(0);
    writeSet(NomenclatureColumnOffset);
    records.Close();
}

// What both views read of a stored row: caption (never the data-text
// column's), position, formula, format, alignment, width and colour.
void ReadLayout(const dao::Recordset& records, ColumnDefinition& d, int field, bool afterColWidthZero)
{
    if (field != startup::DataTextStringSlot) {
        const QString caption = TextOf(records(u"ShownFieldName").Value());
        // A caption that is empty or only blanks falls back to the dictionary, so that a column is
        // not left without a heading.
        d.ShownFieldName = caption.trimmed().isEmpty() ? Dictionary(field).FieldCaption : caption;
    }
    d.PositionOfField = Int16Of(records(u"PositionOfField").Value());
    d.ColumnFormula = TextOf(records(u"ColumnFormula").Value());
    const QVariant format = records(u"NumberFormat").Value();
    // A null format leaves the value already in the array, unlike the formula above, which becomes
    // empty.
    if (!format.isNull())
        d.NumberFormat = format.toString();
    d.HAlign = Int16Of(records(u"HAlign").Value());
    d.Width = Int16Of(records(u"Width").Value());
    // Unless the caller says otherwise, a stored width of 0 overrides the alignment just read:
    // HAlign 1 with Width 0 ends as 6.
    if (!afterColWidthZero && d.Width == 0)
        d.HAlign = 6;
    d.BackColor = ColorOf(records(u"BackColor").Value());
}

void ReadHiding(const dao::Recordset& records, ColumnDefinition& d)
{
    d.HideInEstimate = Int16Of(records(u"HideInEstimate").Value()) != 0;
    d.HideInProgress = Int16Of(records(u"HideInProgress").Value()) != 0;
    d.SumGroupsKind = Int16Of(records(u"SumGroupsKind").Value());
}

// Reads the minute columns in order and stops at the first missing row. The rows before it are
// already in the array by then, and the mark tells the caller that the set is incomplete.
void LoadMinuteSet(dao::Recordset& records, int slot, bool afterColWidthZero, ColumnDefaultMarks& marks)
{
    auto& defs = startup::G().Estimates.ColumnDefs.at(std::size_t(slot));
    auto& kinds = startup::G().Estimates.KindColumnSettings.at(std::size_t(slot));
    for (int j = 0; j < MinuteFieldCount; ++j) {
        records.Seek(u"=", {j});
        if (records.NoMatch()) {
            marks.minuteDefaults = true;
            return;
        }
        ColumnDefinition& d = defs[std::size_t(j)];
        ReadLayout(records, d, j, afterColWidthZero);
        d.ListBox = Int16Of(records(u"ListBox").Value()) != 0;
        // A list box column has no formula, so a stored one is dropped.
        if (d.ListBox)
            d.ColumnFormula.clear();
        d.SummarySheet = Int16Of(records(u"SummarySheet").Value());
        d.SummaryDataOne = Int16Of(records(u"SummaryDataOne").Value());
        d.SummaryDataTwo = Int16Of(records(u"SummaryDataTwo").Value());
        d.AllowEntry = Int16Of(records(u"AllowEntry").Value());
        ReadHiding(records, d);
        // Comes after AllowEntry and the hiding flags have been read, because a later read would
        // overwrite what it enforces.
        startup::EnforceFieldLock(d, j);
        d.FormulaOnGroups = TextOf(records(u"FormulaOnGroups").Value()).trimmed();
        if (j < KindColumnCount) {
            kinds[0][std::size_t(j)] = Int16Of(records(u"FOMOInColKIND").Value());
            kinds[1][std::size_t(j)] = Int16Of(records(u"FOMOInColLOCATION").Value());
        }
    }
}

// Needs LoadMinuteSet to have run for the same slot, as part of each column is taken from its
// minute twin and not from the stored row.
void LoadNomenclatureSet(dao::Recordset& records, int slot, bool afterColWidthZero, ColumnDefaultMarks& marks)
{
    auto& defs = startup::G().Estimates.ColumnDefs.at(std::size_t(slot));
    for (int i = 0; i < MinuteFieldCount; ++i) {
        const int j = NomenclatureColumnOffset + i;
        records.Seek(u"=", {j});
        if (records.NoMatch()) {
            marks.nomenclatureDefaults = true;
            return;
        }
        ColumnDefinition& d = defs[std::size_t(j)];
        const ColumnDefinition& twin = defs[std::size_t(i)];
        // The row key carries the offset but the dictionary does not, so the plain field number i
        // is passed here.
        ReadLayout(records, d, i, afterColWidthZero);
        ReadHiding(records, d);
        d.ListBox = twin.ListBox;
        d.FormulaOnGroups = twin.FormulaOnGroups;
        // Clears both formulas of a list box column; the group formula was copied from the twin
        // just above.
        if (d.ListBox) {
            d.ColumnFormula.clear();
            d.FormulaOnGroups.clear();
        }
        d.SummarySheet = twin.SummarySheet;
        d.SummaryDataOne = twin.SummaryDataOne;
        d.SummaryDataTwo = twin.SummaryDataTwo;
        d.AllowEntry = twin.AllowEntry;
        startup::EnforceFieldLock(d, i);
    }
}

// Fills the four sub-columns of each kind column. A missing row counts against the minute set,
// since there is no separate mark for kind columns.
void LoadKindColumns(dao::Recordset& records, int slot, ColumnDefaultMarks& marks)
{
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    for (int j = 0; j < KindColumnCount; ++j) {
        records.Seek(u"=", {j});
        if (records.NoMatch()) {
            marks.minuteDefaults = true;
            return;
        }
        const auto k = std::size_t(j);
        for (int sub = 0; sub < 4; ++sub) {
            const auto u = std::size_t(sub);
            const QVariant format = records(SubField("The%1ColNFormat", sub)).Value();
            if (!format.isNull())
                e.KindColumnFormats[s][u][k] = format.toString();
            e.KindColumnWidths[s][u][k] = Int16Of(records(SubField("The%1ColWidth", sub)).Value());
            e.KindColumnColors[s][u][k] = ColorOf(records(SubField("The%1ColColor", sub)).Value());
        }
    }
}

} // namespace

// A column counts as shown only with both a position and a width above 0; one at position 3 with
// width 0 does not. `offset` selects the set and must leave MinuteFieldCount entries after it.
bool ShowsAColumn(const ColumnDefinitions& defs, int offset)
{
    const auto first = defs.begin() + offset;
    return std::any_of(first, first + MinuteFieldCount,
                       [](const ColumnDefinition& d) { return d.PositionOfField > 0 && d.Width > 0; });
}

void LoadStoredColumnDefinitions(const dao::Database& database, int slot, bool afterColWidthZero,
                                 ColumnDefaultMarks& marks)
{
    // A table that cannot be read counts as one whose rows are all missing.
    dao::Recordset records;
    if (dao::ErrorNumberOf([&] {
            records = database.OpenRecordset(kDefinitions, dao::dbOpenTable);
            records.setIndex(kDefinitionIndex);
            // The order matters: the nomenclature set copies from the minute columns read here.
            LoadMinuteSet(records, slot, afterColWidthZero, marks);
            LoadNomenclatureSet(records, slot, afterColWidthZero, marks);
            const auto& defs = startup::G().Estimates.ColumnDefs.at(std::size_t(slot));
            // A complete set in which no column would be visible is treated like a missing one.
            // The marks are only ever set in this function, so the caller passes them in cleared.
            marks.minuteDefaults = marks.minuteDefaults || !ShowsAColumn(defs, 0);
            marks.nomenclatureDefaults = marks.nomenclatureDefaults || !ShowsAColumn(defs, NomenclatureColumnOffset);
        }) != 0) {
        // An error while reading either set marks both, as it is not known how far the reading
        // got.
        marks.minuteDefaults = true;
        marks.nomenclatureDefaults = true;
    }
    // Closing fails if the table was never opened; that error is dropped.
    dao::ErrorNumberOf([&] { records.Close(); });

    dao::Recordset attribs;
    // Read on its own, so the kind columns are still loaded when the definitions table could not
    // be.
    if (dao::ErrorNumberOf([&] {
            attribs = database.OpenRecordset(kAttribs, dao::dbOpenTable);
            attribs.setIndex(kAttribsIndex);
            LoadKindColumns(attribs, slot, marks);
        }) != 0)
        marks.minuteDefaults = true;
    dao::ErrorNumberOf([&] { attribs.Close(); });
}

// The two tables are saved independently: an error in the first does not keep the second from
// being written. Errors end here, and the caller is not told of them.
void SaveColumnLayouts(const dao::Database& database, int slot)
{
    dao::ErrorNumberOf([&] { SaveAttribs(database, slot); });
    dao::ErrorNumberOf([&] { SaveDefinitions(database, slot); });
}

} // namespace estimatefile

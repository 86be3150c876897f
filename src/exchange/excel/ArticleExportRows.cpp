/*
 * Turns article records into cells of a workbook prepared with headings and a model row.
 * ArticleRowWriter settles once which field feeds which column, then copies the recordset's
 * current record into a row at each Write. MakeRoomForArticles has to run before the rows are
 * written, because rows inserted later would push down those already filled below the model row.
 * Headings and families are separate passes that do not use the writer.
 */
#include "exchange/excel/ArticleExportRows.h"

#include "exchange/excel/ArticleExportWindow.h"
#include "platform/sheet/Sheet.h"

#include <QDateTime>

namespace excel {

namespace {

constexpr int ExportHeadingRow = 4;
constexpr int ExportFirstFamilyRow = 6;
constexpr int ExportFamilyMarkerColumn = 5;
constexpr int ExportFamilyMarkerCount = 4; // rows 6 to 9
// The extended fields by their position in Articles: 25 to 87 go to columns
// position - 10; the language texts 88 to 92 too, by the whole-base export only.
constexpr int ExportFirstExtendedPosition = 25;
constexpr int ExportLastNumericPosition = 87;
constexpr int ExportLastLanguagePosition = 92;
// Position 25 lands in column 15, position 87 in column 77 and position 92 in column 82, which
// keeps the extended block clear of the date columns 84 and 85.
constexpr int ExportExtendedColumnShift = 10;
constexpr int ExportFirstNamedPosition = 28;
const QString ExportUnnamedLanguage = QStringLiteral("Text Field");
const QString ExportTreeMarkerValue = QStringLiteral("ADDEDFORHANDLING");

// The columns written by name, in their order.
struct NamedColumn {
    int col;
    const char* field;
    const char* priceBookField; // filter and selection exports of a price-book base
};
const NamedColumn ArticleNamedColumns[] = {
    {1, "Description", nullptr},         {2, "Reference", nullptr},       {3, "Unit", nullptr},
    {4, "HardPrice", "ZizaZuvoPrice"},   {5, "PriceOff", nullptr},        {6, "Currencies", nullptr},
    {7, "SupplyKind", nullptr},          {8, "WorkTime", "ZizaZuvoTime"}, {9, "KindOfWork", nullptr},
    {10, "SellingPriceForced", nullptr}, {11, "Familly", nullptr},        {12, "Supplier", nullptr},
    {13, "UserDefinedField", nullptr},
};
constexpr int ExportCurrencyColumn = 6;
constexpr int ExportForcedPriceColumn = 10;
const std::pair<int, const char*> ArticleDateColumns[] = {{84, "BaseDate"}, {85, "AlterDate"}};

// A value into a cell by its kind: texts as they stand, dates as serial numbers.
void WriteExportValue(sheet::Sheet& sheet, int row, int col, const QVariant& value, bool trimmed)
{
    // An invalid value returns without touching the cell; this is also how a failed read from
    // ExportFieldValue ends up.
    switch (value.typeId()) {
    case QMetaType::UnknownType: return;
    case QMetaType::QString: sheet.setText(row, col, trimmed ? value.toString().trimmed() : value.toString()); return;
    case QMetaType::QDateTime: sheet.setNumber(row, col, dao::DateToSerial(value.toDateTime())); return;
    default: sheet.setNumber(row, col, value.toDouble()); return;
    }
}

// The position of field `name` in `fields`, -1 when the base lacks it.
int ExportFieldPosition(const dao::FieldCollection& fields, const char* name)
{
    // The first match wins and case is ignored; the constructor's add drops the -1 of a missing
    // field.
    for (int i = 0; i < fields.Count(); ++i)
        if (fields[i].Name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ExportFieldValue(const dao::Recordset& records, int field)
{
    // The value stays invalid when reading the field raises an error, so one unreadable field does
    // not stop the rest of the row.
    QVariant value;
    dao::ErrorNumberOf([&] { value = records.Fields(field).Value(); });
    return value;
}

} // namespace

// Callers move their own recordset after building the writer, so records_ has to follow the same
// current record for Write to read the right article.
ArticleRowWriter::ArticleRowWriter(const dao::Recordset& records, const ArticleExportKind& kind) : records_(records)
{
    const dao::FieldCollection fields = records.Fields();
    const auto add = [&](int col, int field, bool trimmed = false) {
        if (field >= 0 && field < fields.Count())
            sources_.push_back({col, field, trimmed});
    };
    for (const NamedColumn& c : ArticleNamedColumns) {
        if (c.col == ExportForcedPriceColumn && !kind.forcedPrice)
            continue;
        // Two sources share column 6 here. Currency is added first, so a value in Currencies,
        // written later, replaces it, and Currency remains only where Currencies has none.
        if (c.col == ExportCurrencyColumn && kind.wholeBase)
            add(c.col, ExportFieldPosition(fields, "Currency"));
        // The whole-base export keeps the plain fields even for a price book: column 4 then comes
        // from HardPrice, not ZizaZuvoPrice.
        const bool priceBook = c.priceBookField && kind.priceBook && !kind.wholeBase;
        add(c.col, ExportFieldPosition(fields, priceBook ? c.priceBookField : c.field),
            c.col == ExportCurrencyColumn && !kind.directCurrency);
    }
    // Extended fields are taken by position, not by name, so they rely on the field order of
    // Articles; positions past the last field are dropped by add.
    if (kind.extended) {
        const int last = kind.wholeBase ? ExportLastLanguagePosition : ExportLastNumericPosition;
        for (int position = ExportFirstExtendedPosition; position <= last; ++position)
            add(position - ExportExtendedColumnShift, position);
    }
    for (const auto& [col, name] : ArticleDateColumns)
        add(col, ExportFieldPosition(fields, name));
}

void ArticleRowWriter::Write(sheet::Sheet& sheet, int row) const
{
    for (const Source& s : sources_)
        WriteExportValue(sheet, row, s.col, ExportFieldValue(records_, s.field), s.trimmed);
}

void MakeRoomForArticles(sheet::Sheet& sheet, int count)
{
    // A single article uses the model row itself, and none leaves it as it is.
    if (count < 2)
        return;
    // For 3 articles, last is 7: two rows are inserted at row 6, and rows 6 to 7 take the look of
    // row 5.
    const int last = FirstArticleRow + count - 1;
    sheet.insertRows(FirstArticleRow + 1, count - 1);
    const int lastCol = std::max(sheet.lastCol(), 1);
    // Only the first inserted row is compared, as the inserted rows are taken to look alike; a
    // column that differs is then formatted in one block down to last.
    for (int col = 1; col <= lastCol; ++col)
        if (sheet.formatIndex(FirstArticleRow, col) != sheet.formatIndex(FirstArticleRow + 1, col))
            sheet.setFormat({FirstArticleRow + 1, col, last, col}, sheet.format(FirstArticleRow, col));
}

void WriteExtendedHeadings(sheet::Sheet& sheet, const ArticleExportWindow& window)
{
    // Headings start at position 28, column 18, so columns 15 to 17 keep the template's headings.
    for (int position = ExportFirstNamedPosition; position <= ExportLastLanguagePosition; ++position) {
        const int col = position - ExportExtendedColumnShift;
        QString name = window.ExtendedFieldName(position);
        // The name is cut or padded to the length of the default text before comparing, so a
        // default name followed by a number matches too. Position 90 then becomes "Language 03".
        if (position > ExportLastNumericPosition &&
            name.leftJustified(ExportUnnamedLanguage.size(), QLatin1Char(' '), true) == ExportUnnamedLanguage)
            name = QStringLiteral("Language %1").arg(position - ExportLastNumericPosition, 2, 10, QLatin1Char('0'));
        sheet.setText(ExportHeadingRow, col, name);
    }
}

void WriteFamiliesSheet(sheet::Sheet& sheet, const dao::Database& base)
{
    // Marks already in the template are removed first, contents only, so that the cells keep their
    // look.
    sheet.clear({ExportFirstFamilyRow, ExportFamilyMarkerColumn, ExportFirstFamilyRow + ExportFamilyMarkerCount - 1,
                 ExportFamilyMarkerColumn},
                sheet::ClearKind::Contents);
    // An error ends the pass quietly: families written so far stay, and a base without TreeTable
    // leaves only the marker cells cleared.
    dao::ErrorNumberOf([&] {
        dao::Recordset tree = base.OpenRecordset(QStringLiteral("TreeTable"), dao::dbOpenTable);
        tree.setIndex(QStringLiteral("TreeIndex"));
        int row = ExportFirstFamilyRow;
        for (; !tree.EOF_(); tree.MoveNext()) {
            const QVariant code = tree(QStringLiteral("FamilyValue")).Value();
            if (!code.isValid())
                continue;
            // Such a record carries the marker, not a family, and takes no row. A marker of 2 puts
            // the X in row 8; values outside 0 to 3 are ignored.
            if (code.toString().trimmed() == ExportTreeMarkerValue) {
                const int marker = tree(QStringLiteral("MarkerField")).Value().toInt();
                if (marker >= 0 && marker < ExportFamilyMarkerCount)
                    sheet.setText(ExportFirstFamilyRow + marker, ExportFamilyMarkerColumn, QStringLiteral("X"));
                continue;
            }
            // A family without a label still takes its row, with the code alone.
            const QVariant label = tree(QStringLiteral("FamilyText")).Value();
            if (label.isValid())
                sheet.setText(row, 1, label.toString().trimmed());
            sheet.setText(row, 2, code.toString().trimmed());
            ++row;
        }
        tree.Close();
    });
}

} // namespace excel

/*
 * Takes the column layout stored in another estimate's tables and options and puts it into the
 * global arrays at one slot. LoadColumnLayout reads the kind column rows first and goes on to the
 * definitions and view options only when that table opens. Kind formats, widths and colours go
 * straight into the slot, while the definitions are put together in local copies, corrected, and
 * copied over only if they show a column. LoadColumnFontNames is a separate call because the font
 * names come from the text options, not the numeric ones.
 */
#include "estimate/columns/LoadedColumnLayout.h"

#include "estimatefile/ColumnLayout.h"
#include "estimatefile/EstimateOptions.h"
#include "estimatefile/OptionValues.h"
#include "platform/dao/Dao.h"
#include "startup/Globals.h"
#include "startup/MinuteFieldDictionary.h"

#include <algorithm>

namespace columns {

namespace {

using estimatefile::OptionValues;
using estimatefile::ReadOption;
using startup::ColumnDefinition;

// Longest kind format kept: a longer text from the source is cut to its first 80 characters.
constexpr int LoadedKindFormatSize = 80;
constexpr qint16 LoadedZeroWidthAlignment = 6;

// The field of the current record; null when it cannot be read.
QVariant LoadedFieldOf(const dao::Recordset& records, const QString& field)
{
    // Stays an invalid QVariant when the read fails, so the callers' toInt() gives 0 and
    // toString() an empty text. A field the table lacks therefore reads as 0 or empty and does not
    // stop the load.
    QVariant value;
    dao::ErrorNumberOf([&] { value = records(field).Value(); });
    return value;
}

QString LoadedSubField(const char* pattern, int sub)
{
    // The loops count from 0 and the table's fields from 1: sub 0 with "The%1ColWidth" gives
    // The1ColWidth, sub 3 gives The4ColWidth.
    return QString::fromLatin1(pattern).arg(sub + 1);
}

// False when the source has no MinColsAttribs: nothing of the columns is copied then.
bool LoadKindColumnsFrom(const dao::Database& source, int slot)
{
    dao::Recordset records;
    // Seek needs the index, so failing to set it counts the same as failing to open the table.
    if (dao::ErrorNumberOf([&] {
            records = source.OpenRecordset(QStringLiteral("MinColsAttribs"), dao::dbOpenTable);
            records.setIndex(QStringLiteral("AttribsColIndex"));
        }) != 0)
        return false;
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    for (int j = 0; j < startup::KindColumnCount; ++j) {
        // A kind column without a row in the source keeps the formats, widths and colours the slot
        // already has.
        records.Seek(u"=", {j});
        if (records.NoMatch())
            continue;
        const auto k = std::size_t(j);
        for (int sub = 0; sub < 4; ++sub) {
            const auto u = std::size_t(sub);
            e.KindColumnFormats[s][u][k] =
                LoadedFieldOf(records, LoadedSubField("The%1ColNFormat", sub)).toString().left(LoadedKindFormatSize);
            e.KindColumnWidths[s][u][k] = qint16(LoadedFieldOf(records, LoadedSubField("The%1ColWidth", sub)).toInt());
            // The colour is read as a signed 32-bit number and kept as the same bits unsigned:
            // -2147483643 becomes 0x80000005.
            e.KindColumnColors[s][u][k] =
                quint32(qint32(LoadedFieldOf(records, LoadedSubField("The%1ColColor", sub)).toLongLong()));
        }
    }
    records.Close();
    return true;
}

// Copies the stored row of the current record into `d`; true when its shown
// name is one of the two names that clear slot 4's formulas.
bool LoadDefinitionRow(const dao::Recordset& records, ColumnDefinition& d, bool afterColWidthZero)
{
    d.ShownFieldName = LoadedFieldOf(records, QStringLiteral("ShownFieldName")).toString();
    d.PositionOfField = qint16(LoadedFieldOf(records, QStringLiteral("PositionOfField")).toInt());
    d.ColumnFormula = LoadedFieldOf(records, QStringLiteral("ColumnFormula")).toString();
    d.FormulaOnGroups = LoadedFieldOf(records, QStringLiteral("FormulaOnGroups")).toString().trimmed();
    d.NumberFormat = LoadedFieldOf(records, QStringLiteral("NumberFormat")).toString();
    d.HAlign = qint16(LoadedFieldOf(records, QStringLiteral("HAlign")).toInt());
    d.Width = qint16(LoadedFieldOf(records, QStringLiteral("Width")).toInt());
    // Without the EstimateAfterColWidthZero option, a width of 0 also replaces the alignment just
    // read. The test must stay after both HAlign and Width have been read.
    if (!afterColWidthZero && d.Width == 0)
        d.HAlign = LoadedZeroWidthAlignment;
    d.BackColor = quint32(qint32(LoadedFieldOf(records, QStringLiteral("BackColor")).toLongLong()));
    d.ListBox = LoadedFieldOf(records, QStringLiteral("ListBox")).toInt() != 0;
    d.SummarySheet = qint16(LoadedFieldOf(records, QStringLiteral("SummarySheet")).toInt());
    d.SummaryDataOne = qint16(LoadedFieldOf(records, QStringLiteral("SummaryDataOne")).toInt());
    d.SummaryDataTwo = qint16(LoadedFieldOf(records, QStringLiteral("SummaryDataTwo")).toInt());
    d.AllowEntry = qint16(LoadedFieldOf(records, QStringLiteral("AllowEntry")).toInt());
    d.HideInEstimate = LoadedFieldOf(records, QStringLiteral("HideInEstimate")).toInt() != 0;
    d.HideInProgress = LoadedFieldOf(records, QStringLiteral("HideInProgress")).toInt() != 0;
    d.SumGroupsKind = qint16(LoadedFieldOf(records, QStringLiteral("SumGroupsKind")).toInt());
    return d.ShownFieldName.compare(startup::Text(7838), Qt::CaseInsensitive) == 0 ||
           d.ShownFieldName.compare(startup::Text(8234), Qt::CaseInsensitive) == 0;
}

// Called before the search for each row, so a definition with no row in the source loses these
// flags and codes but keeps the slot's name, position, formulas, format and width.
void ClearLoadedFlags(ColumnDefinition& d)
{
    d.ListBox = d.HideInEstimate = d.HideInProgress = false;
    d.SummarySheet = d.SummaryDataOne = d.SummaryDataTwo = d.AllowEntry = d.SumGroupsKind = 0;
}

// Reads the source's definitions over a copy of the slot's. A set of the source
// that shows no column is a broken one (an open gives it the defaults): the
// slot keeps its own set then, with the kind columns of its minute set.
void LoadDefinitionsFrom(const dao::Database& source, int slot, bool afterColWidthZero, bool isSituation)
{
    auto& e = startup::G().Estimates;
    // The rows are read into copies, so returning early when the table or its index cannot be had
    // leaves the slot's definitions untouched.
    estimatefile::ColumnDefinitions defs = e.ColumnDefs.at(std::size_t(slot));
    auto kinds = e.KindColumnSettings.at(std::size_t(slot));
    dao::Recordset records;
    if (dao::ErrorNumberOf([&] {
            records = source.OpenRecordset(QStringLiteral("MinColsDefinition"), dao::dbOpenTable);
            records.setIndex(QStringLiteral("MinColIndex"));
        }) != 0)
        return;
    bool quantityColumnNamed = false;
    for (int j = 0; j < startup::ColumnDefinitionCount; ++j) {
        ColumnDefinition& d = defs[std::size_t(j)];
        ClearLoadedFlags(d);
        records.Seek(u"=", {j});
        if (records.NoMatch())
            continue;
        // The call stands to the left of || so that it runs for each row found. The other way
        // round, rows after the first matching name would not be read.
        quantityColumnNamed = LoadDefinitionRow(records, d, afterColWidthZero) || quantityColumnNamed;
        if (j < startup::KindColumnCount) {
            kinds[0][std::size_t(j)] = qint16(LoadedFieldOf(records, QStringLiteral("FOMOInColKIND")).toInt());
            kinds[1][std::size_t(j)] = qint16(LoadedFieldOf(records, QStringLiteral("FOMOInColLOCATION")).toInt());
        }
    }
    records.Close();
    constexpr std::size_t quantitySlot = 4;
    // One matching name in any row is enough, whichever half it is in, but the formulas cleared
    // are those of slot 4 alone. An estimate that is a situation keeps them.
    if (quantityColumnNamed && !isSituation) {
        defs[quantitySlot].ColumnFormula.clear();
        defs[quantitySlot].FormulaOnGroups.clear();
    }
    // Each field has two definitions, one at j for the minute and one at j plus the offset for the
    // nomenclature. The locks come after the rows are read, so they have the last word over what
    // the source stored.
    for (int j = 0; j < startup::MinuteFieldCount; ++j) {
        startup::EnforceFieldLock(defs[std::size_t(j)], j);
        startup::EnforceFieldLock(defs[std::size_t(j + startup::NomenclatureColumnOffset)], j);
    }
    auto& target = e.ColumnDefs.at(std::size_t(slot));
    constexpr auto offset = std::size_t(startup::NomenclatureColumnOffset);
    // The two halves are judged apart: a source can give its minute columns and not its
    // nomenclature ones, or the reverse. The kind settings go with the minute half.
    if (estimatefile::ShowsAColumn(defs, 0)) {
        std::copy(defs.begin(), defs.begin() + offset, target.begin());
        e.KindColumnSettings.at(std::size_t(slot)) = kinds;
    }
    if (estimatefile::ShowsAColumn(defs, startup::NomenclatureColumnOffset))
        std::copy(defs.begin() + offset, defs.end(), target.begin() + offset);
}

void LoadViewOptions(const OptionValues& v, estimatefile::EstimateOptions& o, int slot)
{
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    // Serves both colour reads. It reaches an array only when ReadOption answers true, so the 0 it
    // starts with is not taken for a stored colour.
    qint32 color = 0;
    if (ReadOption(v, QStringLiteral("NMExtendedColor"), color))
        e.MinuteExtendedColors[s] = quint32(color);
    ReadOption(v, QStringLiteral("NMFontSize"), e.MinuteFontSizes[s]);
    if (ReadOption(v, QStringLiteral("NNExtendedColor"), color))
        e.NomenclatureExtendedColors[s] = quint32(color);
    ReadOption(v, QStringLiteral("NNFontSize"), e.NomenclatureFontSizes[s]);
    ReadOption(v, QStringLiteral("Nom_Show_Grid"), o.NomShowGrid);
    ReadOption(v, QStringLiteral("Min_Show_Grid"), o.ShowMinGrid);
    ReadOption(v, QStringLiteral("Min_EnterMovesDown"), o.MinuteEnterMovesDown);
    ReadOption(v, QStringLiteral("Min_DoNotCalcAuto"), o.DoNotCalcAutoMinutes);
    ReadOption(v, QStringLiteral("Tra_Gestion_MAB"), o.TransferGestionMAB);
    estimatefile::ClampOption<qint16>(o.TransferGestionMAB, 0, 4, 0);
    // Set to false before the read, unlike the options above, so the target's earlier setting
    // cannot carry over.
    o.ShowDoubleBorders = false;
    ReadOption(v, QStringLiteral("ShowDoubleBorders"), o.ShowDoubleBorders);
}

} // namespace

void LoadColumnLayout(const dao::Database& source, const OptionValues& numbers, estimatefile::EstimateOptions& options,
                      int slot)
{
    bool afterColWidthZero = false;
    ReadOption(numbers, QStringLiteral("EstimateAfterColWidthZero"), afterColWidthZero);
    // The kind column table decides for the rest: when it cannot be opened, definitions and view
    // options are skipped too. A missing definitions table, by contrast, does not hold back the
    // view options.
    if (LoadKindColumnsFrom(source, slot)) {
        LoadDefinitionsFrom(source, slot, afterColWidthZero, options.ThisEstimateIsASituation);
        LoadViewOptions(numbers, options, slot);
    }
    ReadOption(numbers, QStringLiteral("Surlined_PV_Lines"), options.SurlinedPVLines);
    estimatefile::ClampOption<qint16>(options.SurlinedPVLines, 0, 6, 0);
}

void LoadColumnFontNames(const OptionValues& texts, int slot)
{
    auto& e = startup::G().Estimates;
    const auto s = std::size_t(slot);
    estimatefile::ReadTextOption(texts, QStringLiteral("NMFontName"), e.MinuteFontNames[s], false);
    estimatefile::ReadTextOption(texts, QStringLiteral("NNFontName"), e.NomenclatureFontNames[s], false);
}

} // namespace columns

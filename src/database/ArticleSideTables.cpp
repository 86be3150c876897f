/*
 * Reads and rewrites the small tables stored beside the articles of a base. The families tree and
 * the column visibility are each replaced as a whole inside a transaction, while the extended
 * column names and flags are updated in place. The tree field travels as an extra TreeTable row
 * under TreeFieldMarker, which the reader separates from the real families. Column positions count
 * from 1 in the tables and become string indexes one lower in the marks.
 */
#include "database/ArticleSideTables.h"

#include "database/Transaction.h"
#include "platform/dao/Dao.h"
#include "startup/GeneralUtilities.h"
#include "startup/Globals.h"

#include <QHash>

namespace database {

namespace {

constexpr int FamilyCodeSize = 20;
constexpr int FamilyLabelSize = 250;

// Cleans before cutting, so removed characters and outer blanks do not use up the field. With
// ChineseLanguage set a code keeps 10 characters instead of 20, a label 125 instead of 250.
QString FamilyText(const QString& text, int size)
{
    const int limit = startup::G().ChineseLanguage ? size / 2 : size;
    return startup::RemoveCarriageReturns(startup::ReplaceQuotesWithApostrophes(text)).trimmed().left(limit);
}

// Looks the table up and takes an error as its absence, since a missing name raises one.
bool HasTable(const dao::Database& base, const QString& table)
{
    return dao::ErrorNumberOf([&] { base.TableDefs()[table]; }) == 0;
}

} // namespace

const TableSpec& TreeTableSpec()
{
    static const TableSpec table{QStringLiteral("TreeTable"),
                                 {{QStringLiteral("FamilyValue"), dao::dbText, FamilyCodeSize},
                                  {QStringLiteral("FamilyText"), dao::dbText, FamilyLabelSize},
                                  {QStringLiteral("MarkerField"), dao::dbInteger, 0, 0}},
                                 {{QStringLiteral("TreeIndex"), {QStringLiteral("FamilyValue")}, true, true}}};
    return table;
}

const TableSpec& VisibilityTableSpec()
{
    static const TableSpec table{
        QStringLiteral("VisibilityTable"),
        {{QStringLiteral("Position"), dao::dbLong, 0, 0}, {QStringLiteral("Hidden"), dao::dbBoolean, 0, false}},
        {{QStringLiteral("IndexOnPos"), {QStringLiteral("Position")}, true, false}}};
    return table;
}

ArticleFamilies ReadArticleFamilies(const dao::Database& base)
{
    ArticleFamilies read;
    dao::RowReader rows = base.ReadRows(
        QStringLiteral("SELECT FamilyValue, FamilyText, MarkerField FROM TreeTable ORDER BY FamilyValue"));
    while (rows.Next()) {
        const QString code = rows.Value(0).toString();
        // The marker row is recognised by its exact code and supplies only the tree field. Other
        // rows need a label that is not null; an empty one is accepted.
        if (code == TreeFieldMarker)
            read.treeField = rows.Value(2).toInt();
        else if (!rows.Value(1).isNull())
            read.families.push_back({code, rows.Value(1).toString()});
    }
    return read;
}

void SaveArticleFamilies(dao::Workspace& workspace, const dao::Database& base,
                         const std::vector<ArticleFamily>& families, int treeField)
{
    std::vector<ArticleFamily> kept;
    // Maps each case-folded code to its index in `kept`. A repeated code overwrites that entry in
    // place: "ab", "CD", "AB" leaves "AB" with the third row's label, then "CD". Codes are
    // compared after cleaning and cutting, so two long codes that differ only past the limit also
    // count as one.
    QHash<QString, std::size_t> byCode;
    for (const ArticleFamily& family : families) {
        const QString code = FamilyText(family.code, FamilyCodeSize);
        if (code.isEmpty())
            continue;
        const ArticleFamily cleaned{code, FamilyText(family.label, FamilyLabelSize)};
        const auto found = byCode.constFind(code.toCaseFolded());
        if (found != byCode.constEnd()) {
            kept[found.value()] = cleaned;
            continue;
        }
        byCode.insert(code.toCaseFolded(), kept.size());
        kept.push_back(cleaned);
    }
    const QString insert =
        QStringLiteral("INSERT INTO TreeTable (FamilyValue, FamilyText, MarkerField) VALUES (?, ?, ?)");
    // Deletion and inserts share the transaction, so an error midway does not leave the tree half
    // written.
    InTransaction(workspace, [&] {
        base.Execute(QStringLiteral("DELETE FROM TreeTable"));
        for (const ArticleFamily& family : kept)
            base.Execute(insert, {family.code, family.label, 1});
        base.Execute(insert, {TreeFieldMarker, QString(), treeField});
    });
}

std::vector<int> ColumnChooserPositions()
{
    std::vector<int> positions;
    for (int position = 101; position <= 119; ++position)
        positions.push_back(position);
    for (int position = 36; position <= 95; ++position)
        positions.push_back(position);
    return positions;
}

QString ReadHiddenColumnMarks(const dao::Database& base, bool extended)
{
    QString marks(ColumnMarksLength, QLatin1Char(' '));
    // Errors are swallowed, so a base without the table yields blanks.
    dao::ErrorNumberOf([&] {
        dao::RowReader rows = base.ReadRows(QStringLiteral("SELECT Position, Hidden FROM VisibilityTable"));
        while (rows.Next()) {
            const int position = rows.Value(0).toInt();
            // Positions outside the chooser are ignored, and 36 to 95 count only for an extended
            // base. This also keeps the index within the 120 characters: position 119 marks index
            // 118.
            const bool offered = position >= 101 ? position <= 119 : extended && position >= 36 && position <= 95;
            if (offered)
                marks[position - 1] = rows.Value(1).toBool() ? QLatin1Char('H') : QLatin1Char(' ');
        }
    });
    return marks;
}

void WriteColumnVisibility(dao::Workspace& workspace, const dao::Database& base, const std::map<int, bool>& hidden)
{
    // The table has to exist before the transaction, whose first statement deletes from it.
    if (!HasTable(base, VisibilityTableSpec().name))
        AppendTable(base, VisibilityTableSpec());
    InTransaction(workspace, [&] {
        base.Execute(QStringLiteral("DELETE FROM VisibilityTable"));
        // Writes all 79 positions (19 and 60); one missing from `hidden` is stored as visible.
        for (int position : ColumnChooserPositions()) {
            const auto it = hidden.find(position);
            base.Execute(QStringLiteral("INSERT INTO VisibilityTable (Position, Hidden) VALUES (?, ?)"),
                         {position, it != hidden.end() && it->second});
        }
    });
}

void WriteExtendedColumnName(const dao::Database& base, int column, const QString& name)
{
    base.Execute(QStringLiteral("UPDATE XtendedFields SET FieldName = ? WHERE FieldPosition = ?"), {name, column});
}

void WriteExtendedDisplayFlags(const dao::Database& base, const QString& flags)
{
    // The first record is the one with the lowest FieldPosition, found by the subquery; an empty
    // table updates nothing.
    base.Execute(QStringLiteral("UPDATE XtendedFields SET FutureUse = ? WHERE FieldPosition = "
                                "(SELECT MIN(FieldPosition) FROM XtendedFields)"),
                 {flags});
}

} // namespace database

// The side tables an article base keeps for its window: the families tree
// (TreeTable), the columns hidden in edit mode (VisibilityTable) and the names
// and display flags of an extended base's columns (XtendedFields).
#pragma once

#include "database/DatabaseCreation.h"

#include <QString>

#include <map>
#include <vector>

namespace dao {
class Database;
class Workspace;
} // namespace dao

namespace database {

const TableSpec& TreeTableSpec();
const TableSpec& VisibilityTableSpec();

// The code of the record that keeps the tree field, not a family.
inline const QString TreeFieldMarker = QStringLiteral("ADDEDFORHANDLING");
// The tree field stored when none is chosen: the codes are user-field values.
inline constexpr int UserFieldTreeField = 3;

struct ArticleFamily {
    QString code;
    QString label;
};

// The families of TreeTable in code order (those with a label), and the tree
// field of its marker record (-1 without one).
struct ArticleFamilies {
    std::vector<ArticleFamily> families;
    int treeField = -1;
};
ArticleFamilies ReadArticleFamilies(const dao::Database& base);

// Replaces the families of TreeTable by `families` and stores `treeField` in
// the marker record, in one transaction. Codes and labels lose their double
// quotes (apostrophes instead) and carriage returns and are cut to the field
// sizes (halved with the Chinese table); rows without a code are left out and
// of two rows with one code (case-blind) the later one stays.
void SaveArticleFamilies(dao::Workspace& workspace, const dao::Database& base,
                         const std::vector<ArticleFamily>& families, int treeField);

// Positions of the column chooser: 101 to 119, then 36 to 95.
std::vector<int> ColumnChooserPositions();
inline constexpr int ColumnMarksLength = 120;

// The marks of the hidden columns: 120 characters, "H" at the position of each
// row of VisibilityTable saying hidden; all blanks without the table.
QString ReadHiddenColumnMarks(const dao::Database& base, bool extended);
// Writes one row per position of the chooser (creating the table first when
// missing), hidden where `hidden` says so, in one transaction.
void WriteColumnVisibility(dao::Workspace& workspace, const dao::Database& base, const std::map<int, bool>& hidden);

// The name of an extended column in its XtendedFields row.
void WriteExtendedColumnName(const dao::Database& base, int column, const QString& name);
// The display flags: FutureUse of XtendedFields' first record.
void WriteExtendedDisplayFlags(const dao::Database& base, const QString& flags);

} // namespace database

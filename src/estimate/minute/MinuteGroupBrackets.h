// The group structure of the minute: brackets and ticks drawn as line objects in
// the group level column, and the header lines of each group styled by level.
#pragma once

#include <QString>

namespace sheet {
class Sheet;
}

namespace minute {

struct ColumnMap;

// Where the bracket pass reads and writes on the minute sheet.
struct GroupBracketColumns {
    QString ViewLetter;        // brackets are drawn in views "M" and "H" only
    int LevelColumn = 0;       // SHAREDColGroupStructure, below 1 when not shown
    int CompanionColumn = 0;   // 0 when not shown
    int DescriptionColumn = 0; // 0 when not shown
    int QuantityColumn = 0;    // 0 when not shown
    int StatusColumn = 0;      // TheIndexForGroupedStatus
    int AttributesColumn = 0;  // the column of FreeField, below 1 when not shown
    int FontSize = 10;         // the view's font size in points
};

// The columns of the last build of `map` for the view `viewLetter` of the estimate slot `slot`.
GroupBracketColumns BracketColumnsOf(const ColumnMap& map, int slot, const QString& viewLetter);

// Draws the brackets of the groups of rows firstRow..lastRow and styles their header
// lines. laidOut: the rows were just written. Otherwise the range is the lines of the
// task around the active cell (given back in firstRow, lastRow): its old brackets are
// removed, its fonts reset to the lines' own, its heights refitted and folded rows hidden.
void DrawMinuteGroupBrackets(sheet::Sheet& sheet, const GroupBracketColumns& columns, bool laidOut, int& firstRow,
                             int& lastRow);

// Deletes the bracket lines lying within rows firstRow..lastRow; other objects stay.
void RemoveGroupBracketObjects(sheet::Sheet& sheet, int firstRow, int lastRow);

} // namespace minute

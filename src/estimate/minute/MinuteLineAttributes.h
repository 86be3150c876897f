// Stored attributes of minute lines: fonts and highlighter marks kept in their
// FreeField, written by the font and marker commands and painted on the sheet.
#pragma once

#include <QChar>
#include <QString>

#include <functional>

namespace dao {
class Recordset;
}
namespace sheet {
class Sheet;
}

namespace minute {

struct ColumnMap;

// The highlighter colours by their numbers (the tools' colour argument; 0 or any
// other value: none) and the eraser's number.
enum HighlighterColour : int { NoMark = 0, Purple = 1, Blue = 2, Yellow = 3, Orange = 4, Green = 5, Pink = 6 };
constexpr int EraserMarker = 7;

// The colour letter of FreeField position 8 for a colour number ("R" purple ... "P" pink; blank: none).
QChar HighlighterLetter(int colour);

// The colour (0x00BBGGRR) a line marked with `letter` is painted in; white for none.
quint32 HighlighterFill(QChar letter);

// FreeField as the attribute text: 10 characters, blank padded.
QString AttributeText(const QString& freeField);
// The character of the attribute text at `position` (0..9), without making the text.
QChar AttributeAt(const QString& freeField, int position);
// Positions 5, 6, 7 set ("X") for 1, cleared for 0, kept for any other value.
QString WithFonts(QString attributes, int italic, int bold, int underline);
// Position 8 holds the colour letter.
QString WithMark(QString attributes, QChar letter);

// Rewrites the FreeField of the lines shown in rows firstRow..lastRow through
// `change`, seeking each on `lines` (by task and line); header rows are left.
void ChangeLineAttributes(const sheet::Sheet& sheet, dao::Recordset& lines, int firstRow, int lastRow,
                          const std::function<QString(const QString&)>& change);

struct LineAttributeView {
    int Slot = 0;
    bool Nomenclature = false;
    qint16 SurlinedPVLines = 0;
};

// Paints rows fromRow..toRow from their attributes. While building (changedLines
// null) the attributes are those the rows show and only add to the laid-out
// look. After a change the rows' FreeField cells are first refreshed from
// `changedLines`, and fonts and colours are set and cleared alike.
void DisplayAttribs(sheet::Sheet& sheet, const ColumnMap& map, const LineAttributeView& view, int fromRow, int toRow,
                    dao::Recordset* changedLines);

} // namespace minute

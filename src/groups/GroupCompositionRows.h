// The rows of a group's composition as its sheet shows them: the columns and
// their layout, the labour option packed with the row's own time and labour
// kind into ArticleFutureUse, the checks of a typed cell and of a whole row
// before it is saved. Works on a sheet without a display.
#pragma once

#include "database/GroupDatabase.h"

#include <QString>
#include <QVariant>

#include <utility>

namespace sheet {
class Sheet;
}

namespace groups {

// Columns of the composition sheet (1-based, as the sheet counts them).
enum CompositionColumn : int {
    QuantityCol = 1,
    DescriptionCol,
    ReferenceCol,
    FamilyCol,
    SupplierCol,
    UserFieldCol,
    DirectoryCol,
    BaseFileCol,
    LabourCol,
    OwnTimeCol, // the price-book quantity in a price-book base
    OwnKindCol,
    // A calculation group's rows: the calculation-sheet columns feeding a
    // sub-group row, then the row's own time and labour kind.
    LettersCol = 15,
    SecondLettersCol,
    CalcTimeCol,
    CalcKindCol,
    // Fields of a virtual row (edit mode): its kind, then pairs of a field
    // name (even column) and its value.
    VirtualKindCol = 29,
    FirstFieldCol = 30,
    LastFieldCol = 69,
};
// The flag columns of a virtual row, "N" on a new row.
inline constexpr int FirstFlagCol = 25, LastFlagCol = 28;
inline constexpr int PlainLastCol = OwnKindCol;
inline constexpr int PriceBookLastCol = OwnTimeCol;
inline constexpr int CalcLastCol = CalcKindCol;
inline constexpr int VirtualLastCol = LastFieldCol;
// The base file of a row the calculation workbook makes up.
inline constexpr char VirtualRowFile[] = "VIRTUALROW";

// How the rows of the group shown are laid out: a plain or a calculation
// group (its rows on its workbook's second sheet under two heading rows),
// either of them in a price-book base (a price-book column, no own time).
struct RowsLayout {
    bool priceBook = false;
    bool calc = false;
    int firstRow() const { return calc ? 3 : 1; }
    int lastCol() const { return priceBook ? PriceBookLastCol : calc ? CalcLastCol : PlainLastCol; }
    int timeCol() const { return calc ? int(CalcTimeCol) : int(OwnTimeCol); }
    int kindCol() const { return calc ? int(CalcKindCol) : int(OwnKindCol); }
};

// The labour option texts of column 9: the article's time (default), the
// row's own time and kind, no labour.
enum LabourOption : int { ArticleTimeText = 8079, OwnTimeText = 8080, NoLabourText = 5030 };

// A base file name stands for a group base when it holds this.
bool IsSubGroupFile(const QString& baseFile);
// A row of a calculation group that its workbook makes up.
bool IsVirtualRowFile(const QString& baseFile);
// The column letters a sub-group row of a calculation group reads its
// quantities from: two letters naming a column from AD to IV, upper-cased;
// empty otherwise.
QString SubGroupLetters(const QString& text);
// A row whose base is an ordinary article base: neither a supplier base
// (ending "].TRB") nor its dated or web form.
bool IsPlainBaseFile(const QString& baseFile);

// The labour option text a typed text stands for: the whole text, its first
// letter or its first two letters of "no labour", then of "own time" (not in
// a price-book base); anything else is the article's time.
QString LabourOptionFor(const QString& typed, bool priceBook);

// ArticleFutureUse decoded for the sheet.
struct RowLabour {
    QString option;       // column 9 text; empty for a row of a sub-group or with "|"
    QVariant ownTime = 0; // empty QVariant: the cell is emptied
    QVariant ownKind = 0;
};
RowLabour DecodeFutureUse(const QVariant& futureUse, bool subGroupRow);
// The two column-letter pairs kept by a sub-group row of a calculation group
// ("O|AD|IV"); empty where none is kept.
std::pair<QString, QString> DecodeSubGroupLetters(const QVariant& futureUse);
// The value stored for a row: option letter, own time with four decimals and a
// point padded to 16 characters, "T", own kind in two digits; one letter in a
// price-book base.
QString PackFutureUse(const QString& option, double ownTime, int ownKind, bool priceBook);
// The letter of a labour option's text: "N" none, "X" own time, "O" the article's.
QChar LabourLetter(const QString& option);

// A base file as a row keeps it: trimmed, quotes made apostrophes, ".trb"
// added when it ends neither ".TRB" nor ".GRP", a dated supplier base
// ("Name[0305].TRB") in its web form ("Name[~WEB].trb"). `dated` is false
// when a name ending "].TRB" has no four-character stamp (left as it is).
QString NormalisedBaseFile(const QString& typed, bool* dated = nullptr);

// The check of a typed cell: the text kept, or the text number of the refusal
// (the previous text then comes back).
struct EntryCheck {
    QString text;
    int refusal = 0;
    bool warning = false; // the refusal's icon: warning rather than error
    int detail = 0;       // a second text of the message, after two line breaks
    bool emptied = false; // the refused cell is emptied rather than given back
    int askColumn = 0;    // column letters accepted once the user confirms them
};
struct EntryRow {
    bool subGroup = false;
    bool priceBook = false;
    bool calc = false;
    bool virtualRow = false;
};
EntryCheck CheckCompositionEntry(int col, const QString& typed, const EntryRow& row);

// Sets the column headers, widths and the sheet's look for a group.
// A calculation group's sheet keeps its values and formulas.
void LayOutComposition(sheet::Sheet& sheet, const RowsLayout& layout);
// Colours, alignments, number formats and locks of the rows to `lastRow`;
// a calculation group's heading rows.
void FormatCompositionRows(sheet::Sheet& sheet, int lastRow, const RowsLayout& layout);
// Edit mode, calculation group: virtual rows to `lastRow` get their field
// columns, the other rows lose whatever lies right of the composition.
void LayOutVirtualRows(sheet::Sheet& sheet, int lastRow);
// The field columns' headings, widths and shown state, and the cells and look of virtual row `row`.
void LayOutVirtualColumns(sheet::Sheet& sheet);
void LayOutVirtualRow(sheet::Sheet& sheet, int row);

// A stored row as the sheet shows it, written into row `row`.
struct StoredRow {
    double quantity = 0;
    QString description, reference, family, supplier, userField;
    QVariant directory;
    QString baseFile;
    QVariant futureUse; // null: never written
    double priceBookQuantity = 0;
};
// A calculation group's quantities and formulas are its workbook's own.
void WriteCompositionRow(sheet::Sheet& sheet, int row, const StoredRow& stored, const RowsLayout& layout);

// Checks and rewrites the cells of row `row` in place, then gives the record
// to store.
database::NewGroupRow ValidateCompositionRow(sheet::Sheet& sheet, int row, const RowsLayout& layout);

// The last row of the composition: the last row holding anything, at least
// the row above the first.
int LastCompositionRow(const sheet::Sheet& sheet, const RowsLayout& layout);

} // namespace groups

/*
 * Carries composition rows between the base and the sheet, and judges what is typed into them.
 * LayOutComposition must come first because it clears the sheet's formats or all of it;
 * WriteCompositionRow then fills rows from stored values and FormatCompositionRows paints them.
 * CheckCompositionEntry applies the rules of a column to one entry, while ValidateCompositionRow
 * goes over a whole row again, corrects the sheet and returns the record to store. Labour option,
 * own time and kind, or a sub-group's column letters, share one packed text that the Decode
 * functions read back. No state is kept here: RowsLayout tells which columns apply.
 */
#include "groups/GroupCompositionRows.h"

#include "platform/sheet/Sheet.h"
#include "startup/GeneralUtilities.h"

#include <array>
#include <cmath>

namespace groups {

using startup::Text;

namespace {

// Sheet colours hold blue in the high byte and red in the low one: C0 is blue 192, E0 green 224,
// FF red 255.
constexpr sheet::Color Orange = 0x00C0E0FF; // RGB(255, 224, 192)
constexpr sheet::Color White = 0x00FFFFFF;
// The characters the own time takes in the packed text; DecodeFutureUse and PackFutureUse both
// rely on it.
constexpr int TimeWidth = 16;
constexpr int MaxBaseFileLength = 34;
// With four decimals this takes 14 characters, so the largest time fits TimeWidth without being
// cut.
constexpr double MaxOwnTime = 999999999;
// The kind has two digits in the packed text, which sets this limit.
constexpr int MaxOwnKind = 99;
constexpr int MaxDirectory = 10;
// The width of each text column (description, reference, family, supplier, user field).
constexpr std::array<int, 5> TextSizes = {255, 50, 20, 20, 20};

// `text` is a number for Text, and `twoLines` adds a line break to the heading.
struct ColumnHeader {
    int text;
    int width;
    bool twoLines;
};
// Columns 1 to 11 of a group, then column 10 of a price-book base.
constexpr std::array<ColumnHeader, 11> Headers = {{{5558, 2250, false},
                                                   {4441, 7000, false},
                                                   {5720, 3500, false},
                                                   {2768, 3500, false},
                                                   {2756, 3500, false},
                                                   {1456, 3500, true},
                                                   {1521, 2000, false},
                                                   {1230, 6000, false},
                                                   {3252, 2250, true},
                                                   {6268, 3000, true},
                                                   {6458, 2000, true}}};
// On a price-book base the own-time column holds the price-book quantity, hence this heading in
// its place.
constexpr ColumnHeader PriceBookQuantityHeader = {5568, 2250, true};
// Columns 15 to 18 of a calculation group.
constexpr std::array<ColumnHeader, 4> CalcHeaders = {
    {{7539, 2250, true}, {7540, 3000, true}, {6268, 2250, true}, {6458, 2000, true}}};
// Columns 25 to 29 of a virtual row, then the field names and their values.
constexpr std::array<ColumnHeader, 5> VirtualHeaders = {
    {{8109, 4000, true}, {8110, 2500, true}, {8111, 2500, true}, {8112, 2500, true}, {8116, 3500, true}}};
constexpr ColumnHeader FieldNameHeader = {8108, 5000, true};
constexpr ColumnHeader FieldValueHeader = {6637, 2500, true};
// Columns 19 to 24, between the calculation columns and the virtual ones, are hidden.
constexpr int FirstHiddenVirtualCol = 19;
constexpr int FirstVirtualHeaderCol = FirstFlagCol;
// How far to the right LayOutVirtualRows clears a row that is not virtual.
constexpr int ClearedRightCol = 100;
constexpr int HeadingRowHeight = 255;
constexpr sheet::Color Cyan = 0x00FFFF00; // RGB(0, 255, 255)
constexpr int FirstLettersColumn = 30;    // AD
constexpr int LastLettersColumn = 256;    // IV
constexpr int MaxLettersNumber = 65535;

bool SameOption(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The typed text equals the option text, its first letter or its first two letters.
bool StandsFor(const QString& typed, int option)
{
    // `typed` must already be trimmed and in capitals. For an option "NONE", the entries "N", "NO"
    // and "NONE" match, but "NON" does not.
    const QString text = Text(option).trimmed().toUpper();
    return !typed.isEmpty() && (typed == text || typed == text.left(1) || typed == text.left(2));
}

// A cell read as a number: its number, or a typed text that reads as one.
bool CellNumber(const sheet::Sheet& sheet, int row, int col, double& number)
{
    // The value is looked at before its text, so a true number does not depend on how the cell's
    // format shows it.
    const sheet::Value value = sheet.value(row, col);
    if (value.isNumber()) {
        number = value.asNumber();
        return true;
    }
    return value.isText() && startup::ReadTypedNumber(value.asText().trimmed(), number);
}

bool IsWholeIn(double number, int low, int high)
{
    // For 1 to 10, 3 passes while 2.5 and 11 fail.
    return number == std::floor(number) && number >= low && number <= high;
}

QString CleanText(const QString& text, int size)
{
    // Trimmed before the cut, so that leading spaces do not use up the size of the column.
    return startup::ReplaceQuotesWithApostrophes(text.trimmed().left(size));
}

void SetTextCell(sheet::Sheet& sheet, int row, int col, const QString& text)
{
    // A number 12 in a text column shows the same "12" but is still rewritten, so that the cell
    // ends up holding text.
    if (sheet.text(row, col) != text || !sheet.value(row, col).isText())
        sheet.setText(row, col, text);
}

void SetHeader(sheet::Sheet& sheet, int col, const ColumnHeader& h)
{
    sheet.setColHeading(col, h.twoLines ? Text(h.text) + QLatin1Char('\n') : Text(h.text));
    sheet.setColWidth(col, col, h.width);
}

void FormatColumn(sheet::Sheet& sheet, int firstRow, int col, int lastRow, sheet::HAlign align,
                  const QString& numberFormat, sheet::Color fill, bool wrap = false)
{
    // An empty composition ends one row before its first, and such a reversed range must not be
    // formatted.
    if (lastRow < firstRow)
        return;
    sheet.modifyFormat({firstRow, col, lastRow, col}, [&](sheet::CellFormat& f) {
        f.alignment.horizontal = align;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = wrap;
        f.numberFormat = numberFormat;
        f.fill = {1, fill, fill};
        f.borders.left = {sheet::LineStyle::Thin, sheet::AutoColor};
        f.borders.right = {sheet::LineStyle::Thin, sheet::AutoColor};
        f.borders.top = {};
        f.borders.bottom = {};
        // Unlocked, so that the cells can be typed in while the sheet is protected.
        f.locked = false;
    });
}

} // namespace

bool IsSubGroupFile(const QString& baseFile)
{
    // The ending is looked for anywhere in the name, so a name with something after it still
    // counts as a group.
    return baseFile.contains(QLatin1String(".GRP"), Qt::CaseInsensitive);
}

bool IsVirtualRowFile(const QString& baseFile)
{
    return baseFile.contains(QLatin1String(VirtualRowFile), Qt::CaseInsensitive);
}

QString SubGroupLetters(const QString& text)
{
    const QString letters = text.trimmed().toUpper();
    // " ad " gives "AD", column 30, and "IV" is column 256. "AC", column 29, and a single letter
    // give an empty text.
    const int column = letters.size() == 2 ? startup::ColumnLettersToNumber(letters) : 0;
    return column >= FirstLettersColumn && column <= LastLettersColumn ? letters : QString();
}

bool IsPlainBaseFile(const QString& baseFile)
{
    const qsizetype n = baseFile.size();
    // A dated ending such as "[0001].TRB" is 10 characters long, so its "[" stands 10 from the
    // end. Below 11 characters there is no room for a name in front of it, and the file counts as
    // plain.
    const bool bracketed = n >= 10 && baseFile.at(n - 10) == QLatin1Char('[');
    return n < 11 || (!baseFile.endsWith(QLatin1String("].TRB"), Qt::CaseInsensitive) && !bracketed);
}

QString LabourOptionFor(const QString& typed, bool priceBook)
{
    // "No labour" is tried first and so wins a first letter that both options share. An entry that
    // stands for neither becomes the article's time, so this does not refuse. On a price-book base
    // own time is not offered.
    const QString key = typed.trimmed().toUpper();
    if (StandsFor(key, NoLabourText))
        return Text(NoLabourText);
    if (!priceBook && StandsFor(key, OwnTimeText))
        return Text(OwnTimeText);
    return Text(ArticleTimeText);
}

// A null time or kind tells WriteCompositionRow to empty the cell, unlike a 0. Sub-group rows and
// texts with "|" get nulls and no option; a null text gives the article's time and leaves
// RowLabour's initial time and kind.
RowLabour DecodeFutureUse(const QVariant& futureUse, bool subGroupRow)
{
    RowLabour labour;
    if (subGroupRow) {
        labour.ownTime = labour.ownKind = QVariant();
        return labour;
    }
    if (futureUse.isNull()) {
        labour.option = Text(ArticleTimeText);
        return labour;
    }
    const QString f = futureUse.toString();
    if (f.contains(QLatin1Char('|'))) {
        labour.ownTime = labour.ownKind = QVariant();
        return labour;
    }
    const QChar letter = f.isEmpty() ? QChar() : f.at(0).toUpper();
    labour.option = Text(letter == QLatin1Char('N')   ? NoLabourText
                         : letter == QLatin1Char('X') ? OwnTimeText
                                                      : ArticleTimeText);
    // The letter is at 0, the time at 1 to 16, "T" at 17 and the kind at 18 and 19.
    // "X00000000012.5000T07" gives 12.5 and 7. A text without "T" there still yields its option.
    if (f.size() >= 18 && f.at(17) == QLatin1Char('T')) {
        // Our own packing: locale-free, with a point.
        labour.ownTime = f.mid(1, TimeWidth).trimmed().toDouble();
        labour.ownKind = f.mid(18, 2).trimmed().toInt();
    }
    return labour;
}

std::pair<QString, QString> DecodeSubGroupLetters(const QVariant& futureUse)
{
    // In "O|AD|AF" the letters stand at 2 and 5. SubGroupLetters checks them again, so a column
    // outside AD to IV comes back empty.
    const QString f = futureUse.toString();
    return {SubGroupLetters(f.mid(2, 2)), SubGroupLetters(f.mid(5, 2))};
}

// Expects the full option text, as LabourOptionFor returns it, not an abbreviation. The empty
// option of a sub-group row falls through to "O".
QChar LabourLetter(const QString& option)
{
    const QString o = option.trimmed();
    return SameOption(o, Text(NoLabourText).trimmed())  ? QLatin1Char('N')
           : SameOption(o, Text(OwnTimeText).trimmed()) ? QLatin1Char('X')
                                                        : QLatin1Char('O');
}

// Writes what DecodeFutureUse reads: own time 12.5 and kind 7 give "X00000000012.5000T07". The
// kind must lie within 0 to 99, or the text grows longer. A price-book base keeps the letter
// alone, and own time is not among its options.
QString PackFutureUse(const QString& option, double ownTime, int ownKind, bool priceBook)
{
    const QChar letter = LabourLetter(option);
    if (priceBook)
        return letter == QLatin1Char('N') ? QStringLiteral("N") : QStringLiteral("O");
    // QString::number writes a point whatever the locale, which the reading side depends on.
    const QString time = QString::number(ownTime, 'f', 4).rightJustified(TimeWidth, QLatin1Char('0'), true);
    return letter + time + QLatin1Char('T') + QStringLiteral("%1").arg(ownKind, 2, 10, QLatin1Char('0'));
}

// "Stone" becomes "Stone.trb", and "Stone[0001].TRB" becomes "Stone[~WEB].trb", so all dated
// copies of a base share one stored name. The new ending is again 10 characters long, so a second
// pass changes nothing.
QString NormalisedBaseFile(const QString& typed, bool* dated)
{
    QString name = startup::ReplaceQuotesWithApostrophes(typed.trimmed());
    if (!name.endsWith(QLatin1String(".TRB"), Qt::CaseInsensitive) &&
        !name.endsWith(QLatin1String(".GRP"), Qt::CaseInsensitive))
        name += QStringLiteral(".trb");
    // True to begin with, as a name without a bracketed ending is no fault. It turns false for a
    // bracket of the wrong length, as in "Stone[01].TRB", and the name is then returned as it is.
    if (dated)
        *dated = true;
    if (name.endsWith(QLatin1String("].TRB"), Qt::CaseInsensitive)) {
        const qsizetype n = name.size();
        if (n >= 10 && name.at(n - 10) == QLatin1Char('['))
            return name.left(n - 9) + QStringLiteral("~WEB].trb");
        if (dated)
            *dated = false;
    }
    return name;
}

namespace {

// Column letters typed on a sub-group row; `outside` names the refusal of a
// column before AD.
EntryCheck CheckLetters(const QString& typed, int outside)
{
    EntryCheck check;
    check.emptied = true;
    const QString letters = typed.trimmed().toUpper();
    // The length is tested first, because SubGroupLetters returns an empty text both for a wrong
    // length and for a column out of range, and the two have different messages.
    if (letters.size() != 2)
        check.refusal = 7544;
    else if (SubGroupLetters(letters).isEmpty())
        check.refusal = outside;
    else
        check.text = letters;
    return check;
}

EntryCheck CheckVirtualEntry(int col, const QString& typed)
{
    // The fixed cells of a virtual row get their value back whatever was typed, and nothing is
    // refused. The kind and the field names, in even columns, are put in capitals; other columns
    // keep the entry.
    EntryCheck check{typed};
    if (col == DirectoryCol)
        check.text = QStringLiteral("0");
    else if (col == BaseFileCol)
        check.text = QLatin1String(VirtualRowFile);
    else if ((col >= LabourCol && col <= OwnKindCol) || (col >= LettersCol && col <= CalcKindCol))
        check.text.clear();
    else if (col == VirtualKindCol || (col >= FirstFieldCol && col <= LastFieldCol + 1 && col % 2 == 0))
        check.text = typed.trimmed().toUpper();
    return check;
}

} // namespace

// Returns the text the cell should take, or a refusal number; 0 means accepted. Virtual rows leave
// first, so the cases below deal with article and sub-group rows.
EntryCheck CheckCompositionEntry(int col, const QString& typed, const EntryRow& row)
{
    if (row.calc && row.virtualRow)
        return CheckVirtualEntry(col, typed);
    EntryCheck check{typed};
    const QString trimmed = typed.trimmed();
    switch (col) {
    case QuantityCol: {
        double number = 0;
        // A calculation group's quantity is not tested, just as ValidateCompositionRow does not
        // read it.
        if (!row.calc && !trimmed.isEmpty() && !startup::ReadTypedNumber(trimmed, number))
            check.refusal = 5570;
        break;
    }
    case DescriptionCol:
    case ReferenceCol:
    case FamilyCol:
    case SupplierCol:
    // TextSizes follows the order of these columns, so the distance from the description column is
    // its index.
    case UserFieldCol: check.text = CleanText(typed, TextSizes[std::size_t(col - DescriptionCol)]); break;
    case DirectoryCol: {
        if (trimmed.isEmpty())
            break;
        double number = 0;
        // Halves go to the even number.
        const double whole = startup::ReadTypedNumber(trimmed, number) ? std::nearbyint(number) : 0;
        // 10.5 rounds to 10 and passes, while 0.5 rounds to 0 and is refused. A text that is no
        // number counts as 0 too. An empty entry was accepted above.
        if (whole < 1 || whole > MaxDirectory)
            check.refusal = 4046;
        else
            check.text = QString::number(int(whole));
        break;
    }
    case BaseFileCol: {
        bool dated = true;
        check.text = NormalisedBaseFile(typed, &dated);
        // The length is measured on the completed name, so a plain name typed without its ending
        // may have 30 characters before ".trb" makes it 34.
        if (!dated)
            check.refusal = 6003;
        else if (check.text.size() > MaxBaseFileLength)
            check.refusal = 3902;
        break;
    }
    case LabourCol: check.text = row.subGroup ? QString() : LabourOptionFor(typed, row.priceBook); break;
    case OwnTimeCol:
        // On a price-book base this column shows the price-book quantity, which is not typed here.
        // A calculation group keeps its own time in another column, so its sub-group rows are left
        // alone in this one.
        if (row.priceBook) {
            check.refusal = 1446;
            check.warning = true;
        } else if (row.subGroup && !row.calc)
            check.text.clear();
        break;
    case OwnKindCol:
    case CalcTimeCol:
    case CalcKindCol:
        if (row.subGroup)
            check.text.clear();
        break;
    case LettersCol:
    case SecondLettersCol:
        if (!row.calc)
            break;
        if (!row.subGroup) {
            check = {QString(), col == LettersCol ? 7541 : 7543, true, 7542, true};
            break;
        }
        // The two columns differ just in the refusal for letters out of range.
        check = CheckLetters(typed, col == LettersCol ? 7549 : 7550);
        // Passes on the number of the accepted first column, 30 for "AD"; the second column does
        // not set it.
        if (col == LettersCol && check.refusal == 0)
            check.askColumn = startup::ColumnLettersToNumber(check.text);
        break;
    // Virtual rows were dealt with at the top, so a row that gets here has no kind to keep.
    case VirtualKindCol:
        if (row.calc)
            check.text.clear();
        break;
    default: break;
    }
    return check;
}

// Must run before WriteCompositionRow for an ordinary group, since it wipes the values along with
// the formats.
void LayOutComposition(sheet::Sheet& sheet, const RowsLayout& layout)
{
    // A calculation group's rows keep their values and formulas.
    sheet.clear(sheet::Range::wholeSheet(), layout.calc ? sheet::ClearKind::Formats : sheet::ClearKind::All);
    // Headers covers 11 columns; a calculation layout is wider, so the loop stops at the own kind
    // and the later headings are set below.
    const int last = std::min(layout.lastCol(), int(OwnKindCol));
    for (int col = 1; col <= last; ++col)
        SetHeader(sheet, col,
                  layout.priceBook && col == OwnTimeCol ? PriceBookQuantityHeader : Headers[std::size_t(col - 1)]);
    // Columns hidden by an earlier layout are shown again before this one hides its own.
    sheet.setColHidden(1, layout.lastCol(), false);
    if (layout.calc && !layout.priceBook) {
        // A calculation group has its time and kind further right, after the letters, so the
        // ordinary ones and those up to the letters are hidden. On a price-book base they stay, as
        // one holds the quantity.
        sheet.setColHidden(OwnTimeCol, LettersCol - 1, true);
        for (int col = LettersCol; col <= CalcKindCol; ++col)
            SetHeader(sheet, col, CalcHeaders[std::size_t(col - LettersCol)]);
    }
    sheet.setColCount(layout.lastCol());
    // The two heading rows of a calculation group stay in view while its rows scroll.
    sheet.setFrozen(layout.calc ? 2 : 0, 0);
    if (layout.calc)
        sheet.setRowHeight(1, 2, HeadingRowHeight);
}

void FormatCompositionRows(sheet::Sheet& sheet, int lastRow, const RowsLayout& layout)
{
    using sheet::HAlign;
    const QString general = QStringLiteral("General");
    const int first = layout.firstRow();
    FormatColumn(sheet, first, QuantityCol, lastRow, HAlign::Center, general, Orange);
    for (int col = DescriptionCol; col <= UserFieldCol; ++col)
        FormatColumn(sheet, first, col, lastRow, HAlign::Left, general, White, true);
    FormatColumn(sheet, first, DirectoryCol, lastRow, HAlign::Center, QStringLiteral("00"), White);
    FormatColumn(sheet, first, BaseFileCol, lastRow, HAlign::Left, general, White);
    FormatColumn(sheet, first, LabourCol, lastRow, HAlign::Center, general, Orange);
    if (layout.calc) {
        const int right = layout.priceBook ? PriceBookLastCol : CalcLastCol;
        // The headings are centred across the cells to their right, which works over empty cells,
        // so these are cleared first.
        sheet.clear({1, 1, 2, OwnTimeCol}, sheet::ClearKind::Contents);
        sheet.setText(1, 1, Text(3053));
        sheet.setText(2, 1, Text(4410));
        sheet.modifyFormat({1, 1, 2, right}, [](sheet::CellFormat& f) {
            f.alignment.horizontal = HAlign::CenterAcross;
            f.fill = {1, Orange, Orange};
        });
        sheet::BorderSpec outline;
        outline.outline = int(sheet::LineStyle::Thin);
        sheet.setBorders({1, 1, 2, right}, outline);
    }
    if (layout.priceBook) {
        FormatColumn(sheet, first, OwnTimeCol, lastRow, HAlign::Center, general, White);
        // A price-book base has no own time or kind, and its quantity column has just been
        // formatted.
        return;
    }
    if (layout.calc) {
        // Column letters: a number-only format would refuse them.
        for (int col = LettersCol; col <= SecondLettersCol; ++col)
            FormatColumn(sheet, first, col, lastRow, HAlign::Center, general, White);
    }
    // The layout gives the columns, since time and kind stand elsewhere in a calculation group.
    FormatColumn(sheet, first, layout.timeCol(), lastRow, HAlign::Center, QStringLiteral("0.0000"), Orange);
    FormatColumn(sheet, first, layout.kindCol(), lastRow, HAlign::Center, QStringLiteral("00"), Orange);
}

void LayOutVirtualColumns(sheet::Sheet& sheet)
{
    // Widened first, so that the columns given headings and widths below exist in the sheet.
    sheet.setColCount(VirtualLastCol);
    sheet.setColHidden(FirstHiddenVirtualCol, FirstVirtualHeaderCol - 1, true);
    for (int col = FirstVirtualHeaderCol; col < FirstFieldCol; ++col)
        SetHeader(sheet, col, VirtualHeaders[std::size_t(col - FirstVirtualHeaderCol)]);
    // Fields come in pairs: the name in an even column, its value in the odd one after it.
    for (int col = FirstFieldCol; col <= LastFieldCol; ++col)
        SetHeader(sheet, col, col % 2 == 0 ? FieldNameHeader : FieldValueHeader);
    sheet.setColHidden(FirstVirtualHeaderCol, VirtualLastCol, false);
}

void LayOutVirtualRow(sheet::Sheet& sheet, int row)
{
    using sheet::HAlign;
    const auto paint = [&](int col1, int col2, HAlign align, sheet::Color fill) {
        sheet.modifyFormat({row, col1, row, col2}, [&](sheet::CellFormat& f) {
            f.alignment.horizontal = align;
            f.alignment.vertical = sheet::VAlign::Center;
            f.alignment.wrap = false;
            f.fill = {1, fill, fill};
            f.numberFormat = QStringLiteral("General");
            f.locked = false;
        });
    };
    paint(QuantityCol, QuantityCol, HAlign::Center, Orange);
    paint(DescriptionCol, UserFieldCol, HAlign::Left, Orange);
    paint(DirectoryCol, CalcKindCol, HAlign::Left, White);
    // This wide fill comes before the two loops below, which repaint the field names and the flag
    // columns over it. In another order it would cover them.
    paint(CalcKindCol + 1, VirtualLastCol, HAlign::General, Orange);
    for (int col = FirstFieldCol; col <= LastFieldCol; col += 2)
        paint(col, col, HAlign::General, Cyan);
    for (int col = FirstVirtualHeaderCol; col < FirstFieldCol; ++col)
        paint(col, col, HAlign::Center, Orange);
    sheet::BorderSpec all;
    all.outline = all.insideVertical = int(sheet::LineStyle::Thin);
    sheet.setBorders({row, 1, row, VirtualLastCol}, all);
    // The zero directory and the fixed file name are what later marks the row as virtual to
    // IsVirtualRowFile and to the validation.
    sheet.setNumber(row, DirectoryCol, 0);
    sheet.setText(row, BaseFileCol, QLatin1String(VirtualRowFile));
    // Contents only, so that the formats just painted remain.
    sheet.clear({row, LabourCol, row, CalcKindCol}, sheet::ClearKind::Contents);
}

void LayOutVirtualRows(sheet::Sheet& sheet, int lastRow)
{
    bool headers = false;
    for (int row = RowsLayout{false, true}.firstRow(); row <= lastRow; ++row) {
        if (!IsVirtualRowFile(sheet.text(row, BaseFileCol))) {
            // Remains of virtual fields would otherwise stay beside a row that is not virtual.
            sheet.clear({row, FirstHiddenVirtualCol, row, ClearedRightCol}, sheet::ClearKind::All);
            continue;
        }
        // The extra columns are laid out once, at the first virtual row met; without such a row
        // the sheet keeps its width.
        if (!std::exchange(headers, true))
            LayOutVirtualColumns(sheet);
        LayOutVirtualRow(sheet, row);
    }
}

namespace {

// Writes a value unless the cell holds a formula (a calculation group's own).
void SetNumberUnlessFormula(sheet::Sheet& sheet, int row, int col, const QVariant& value, bool calc)
{
    if (calc && !sheet.formula(row, col).isEmpty())
        return;
    // Null empties the cell, whereas 0 is written as a number.
    if (value.isNull())
        sheet.clear({row, col, row, col}, sheet::ClearKind::Contents);
    else
        sheet.setNumber(row, col, value.toDouble());
}

} // namespace

void WriteCompositionRow(sheet::Sheet& sheet, int row, const StoredRow& stored, const RowsLayout& layout)
{
    sheet.setRowHeading(row, QString());
    const bool calc = layout.calc;
    const bool virtualRow = calc && IsVirtualRowFile(stored.baseFile);
    const bool subGroup = IsSubGroupFile(stored.baseFile);
    // The quantity of a calculation group stays as its workbook has it.
    if (!calc)
        sheet.setNumber(row, QuantityCol, stored.quantity);
    if (virtualRow)
        sheet.setText(row, BaseFileCol, QLatin1String(VirtualRowFile));
    else {
        const std::array<const QString*, 5> texts = {&stored.description, &stored.reference, &stored.family,
                                                     &stored.supplier, &stored.userField};
        for (std::size_t i = 0; i < texts.size(); ++i)
            sheet.setText(row, DescriptionCol + int(i), *texts[i]);
        // A null directory leaves the cell untouched.
        if (!stored.directory.isNull())
            sheet.setNumber(row, DirectoryCol, stored.directory.toDouble());
        sheet.setText(row, BaseFileCol, stored.baseFile);
    }
    if (calc && !layout.priceBook) {
        // Rows other than sub-groups get empty letters, which also removes those of an earlier
        // row.
        const auto [first, second] = subGroup && !stored.futureUse.isNull() ? DecodeSubGroupLetters(stored.futureUse)
                                                                            : std::pair<QString, QString>{};
        sheet.setText(row, LettersCol, first);
        sheet.setText(row, SecondLettersCol, second);
    }
    const bool labourFormula = calc && !sheet.formula(row, LabourCol).isEmpty();
    if (layout.priceBook) {
        // On a price-book base just the leading letter counts: "N" in either case is no labour,
        // and a null or other text is the article's time.
        const bool none =
            !stored.futureUse.isNull() && stored.futureUse.toString().startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
        if (!labourFormula)
            sheet.setText(row, LabourCol, subGroup ? QString() : Text(none ? NoLabourText : ArticleTimeText));
        sheet.setNumber(row, OwnTimeCol, stored.priceBookQuantity);
        return;
    }
    const RowLabour labour = DecodeFutureUse(stored.futureUse, subGroup);
    if (!labourFormula)
        sheet.setText(row, LabourCol, labour.option);
    // A sub-group row leaves its time and kind cells as they are.
    if (subGroup)
        return;
    // A value with "|" empties the time and kind, formulas or not.
    const bool piped = stored.futureUse.toString().contains(QLatin1Char('|'));
    SetNumberUnlessFormula(sheet, row, layout.timeCol(), labour.ownTime, calc && !piped);
    SetNumberUnlessFormula(sheet, row, layout.kindCol(), labour.ownKind, calc && !piped);
}

// Works on the sheet as well as on the result: each cell is brought to the value that will be
// stored, so both agree afterwards. It thereby catches values that were not typed and so did not
// pass CheckCompositionEntry.
database::NewGroupRow ValidateCompositionRow(sheet::Sheet& sheet, int row, const RowsLayout& layout)
{
    database::NewGroupRow out;
    const bool calc = layout.calc;
    const bool priceBook = layout.priceBook;
    if (!calc)
        CellNumber(sheet, row, QuantityCol, out.quantity);
    if (priceBook)
        CellNumber(sheet, row, OwnTimeCol, out.priceBookQuantity);
    // The record of a virtual row carries little more than its file name. Its unused cells are set
    // to 0, as far as the layout has such columns.
    if (calc && IsVirtualRowFile(sheet.text(row, BaseFileCol))) {
        sheet.setNumber(row, DirectoryCol, 0);
        SetTextCell(sheet, row, BaseFileCol, QLatin1String(VirtualRowFile));
        SetTextCell(sheet, row, LabourCol, QString());
        for (int col : {int(OwnTimeCol), int(OwnKindCol), int(LettersCol), int(SecondLettersCol), int(CalcTimeCol),
                        int(CalcKindCol)})
            if (col <= layout.lastCol())
                sheet.setNumber(row, col, 0);
        out.file = QLatin1String(VirtualRowFile);
        return out;
    }
    QString* texts[] = {&out.description, &out.reference, &out.family, &out.supplier, &out.userField};
    for (int col = DescriptionCol; col <= UserFieldCol; ++col) {
        QString& text = *texts[col - DescriptionCol];
        text = CleanText(sheet.text(row, col), TextSizes[std::size_t(col - DescriptionCol)]);
        SetTextCell(sheet, row, col, text);
    }
    double number = 0;
    // Stricter than the typed check, which rounds: 2.5 typed becomes 2, but 2.5 found in the cell
    // here gives 0.
    out.directory =
        CellNumber(sheet, row, DirectoryCol, number) && IsWholeIn(number, 1, MaxDirectory) ? int(number) : 0;
    sheet.setNumber(row, DirectoryCol, out.directory);
    // The file name is settled first, as the sub-group test and the labour option below depend on
    // it.
    out.file = NormalisedBaseFile(sheet.text(row, BaseFileCol));
    SetTextCell(sheet, row, BaseFileCol, out.file);
    const bool subGroup = IsSubGroupFile(out.file);
    const QString option = subGroup ? QString() : LabourOptionFor(sheet.text(row, LabourCol), priceBook);
    SetTextCell(sheet, row, LabourCol, option);
    double ownTime = 0;
    int ownKind = 0;
    if (!priceBook) {
        const int timeCol = layout.timeCol();
        const int kindCol = layout.kindCol();
        // A negative, too large or unreadable time becomes 0 rather than stopping the save.
        ownTime = CellNumber(sheet, row, timeCol, number) && number >= 0 && number <= MaxOwnTime ? number : 0;
        ownKind = CellNumber(sheet, row, kindCol, number) && IsWholeIn(number, 1, MaxOwnKind) ? int(number) : 0;
        // A formula in a calculation group is kept in the cell, and its checked result goes into
        // the packed text.
        if (!calc || sheet.formula(row, timeCol).isEmpty())
            sheet.setNumber(row, timeCol, ownTime);
        if (!calc || sheet.formula(row, kindCol).isEmpty())
            sheet.setNumber(row, kindCol, ownKind);
    }
    out.flags = PackFutureUse(option, ownTime, ownKind, priceBook);
    if (!calc || priceBook)
        return out;
    if (subGroup) {
        const QString first = sheet.text(row, LettersCol).trimmed();
        const QString second = sheet.text(row, SecondLettersCol).trimmed();
        // One pair of letters is enough to switch to the "|" form, and a missing one is written as
        // "00": "AD" alone gives "O|AD|00". With neither, the packed text from above stays.
        if (first.size() == 2 || second.size() == 2) {
            const auto letters = [](const QString& text) {
                const QString kept = SubGroupLetters(text);
                return kept.isEmpty() ? QStringLiteral("00") : kept;
            };
            out.flags =
                QString(LabourLetter(option)) + QLatin1Char('|') + letters(first) + QLatin1Char('|') + letters(second);
        }
        return out;
    }
    // Letters belong to sub-group rows only: other rows keep a number or 0.
    for (int col = LettersCol; col <= SecondLettersCol; ++col) {
        const bool kept = CellNumber(sheet, row, col, number) && IsWholeIn(number, 1, MaxLettersNumber);
        sheet.setNumber(row, col, kept ? number : 0);
    }
    return out;
}

// Returns the row before firstRow() when the composition is empty, which callers use as "no rows".
int LastCompositionRow(const sheet::Sheet& sheet, const RowsLayout& layout)
{
    const int first = layout.firstRow();
    int last = first - 1;
    sheet.forEachCell({first, 1, sheet::MaxRows, layout.lastCol()}, [&last](int row, const sheet::Cell& cell) {
        // A number counts, 0 included, but a text of spaces does not. Empty rows in between do not
        // end the search, as the highest filled row is wanted.
        if (!cell.value.isEmpty() && (cell.value.isNumber() || !cell.value.asText().trimmed().isEmpty()))
            last = std::max(last, row);
    });
    return last;
}

} // namespace groups

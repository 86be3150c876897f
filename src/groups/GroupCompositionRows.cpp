#include "groups/GroupCompositionRows.h"

#include "platform/sheet/Sheet.h"
#include "startup/GeneralUtilities.h"

#include <array>
#include <cmath>

namespace groups {

using startup::Text;

namespace {

constexpr sheet::Color Orange = 0x00C0E0FF; // RGB(255, 224, 192)
constexpr sheet::Color White = 0x00FFFFFF;
constexpr int TimeWidth = 16;
constexpr int MaxBaseFileLength = 34;
constexpr double MaxOwnTime = 999999999;
constexpr int MaxOwnKind = 99;
constexpr int MaxDirectory = 10;
// The width of each text column (description, reference, family, supplier, user field).
constexpr std::array<int, 5> TextSizes = {255, 50, 20, 20, 20};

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
constexpr ColumnHeader PriceBookQuantityHeader = {5568, 2250, true};

bool SameOption(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The typed text equals the option text, its first letter or its first two letters.
bool StandsFor(const QString& typed, int option)
{
    const QString text = Text(option).trimmed().toUpper();
    return !typed.isEmpty() && (typed == text || typed == text.left(1) || typed == text.left(2));
}

// A cell read as a number: its number, or a typed text that reads as one.
bool CellNumber(const sheet::Sheet& sheet, int row, int col, double& number)
{
    const sheet::Value value = sheet.value(row, col);
    if (value.isNumber()) {
        number = value.asNumber();
        return true;
    }
    return value.isText() && startup::ReadTypedNumber(value.asText().trimmed(), number);
}

bool IsWholeIn(double number, int low, int high)
{
    return number == std::floor(number) && number >= low && number <= high;
}

QString CleanText(const QString& text, int size)
{
    return startup::ReplaceQuotesWithApostrophes(text.trimmed().left(size));
}

void SetTextCell(sheet::Sheet& sheet, int row, int col, const QString& text)
{
    if (sheet.text(row, col) != text || !sheet.value(row, col).isText())
        sheet.setText(row, col, text);
}

void FormatColumn(sheet::Sheet& sheet, int col, int lastRow, sheet::HAlign align, const QString& numberFormat,
                  sheet::Color fill, bool wrap = false)
{
    sheet.modifyFormat({1, col, lastRow, col}, [&](sheet::CellFormat& f) {
        f.alignment.horizontal = align;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = wrap;
        f.numberFormat = numberFormat;
        f.fill = {1, fill, fill};
        f.borders.left = {sheet::LineStyle::Thin, sheet::AutoColor};
        f.borders.right = {sheet::LineStyle::Thin, sheet::AutoColor};
        f.borders.top = {};
        f.borders.bottom = {};
        f.locked = false;
    });
}

} // namespace

bool IsSubGroupFile(const QString& baseFile)
{
    return baseFile.contains(QLatin1String(".GRP"), Qt::CaseInsensitive);
}

bool IsPlainBaseFile(const QString& baseFile)
{
    const qsizetype n = baseFile.size();
    const bool bracketed = n >= 10 && baseFile.at(n - 10) == QLatin1Char('[');
    return n < 11 || (!baseFile.endsWith(QLatin1String("].TRB"), Qt::CaseInsensitive) && !bracketed);
}

QString LabourOptionFor(const QString& typed, bool priceBook)
{
    const QString key = typed.trimmed().toUpper();
    if (StandsFor(key, NoLabourText))
        return Text(NoLabourText);
    if (!priceBook && StandsFor(key, OwnTimeText))
        return Text(OwnTimeText);
    return Text(ArticleTimeText);
}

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
    if (f.size() >= 18 && f.at(17) == QLatin1Char('T')) {
        // Our own packing: locale-free, with a point.
        labour.ownTime = f.mid(1, TimeWidth).trimmed().toDouble();
        labour.ownKind = f.mid(18, 2).trimmed().toInt();
    }
    return labour;
}

QChar LabourLetter(const QString& option)
{
    const QString o = option.trimmed();
    return SameOption(o, Text(NoLabourText).trimmed())  ? QLatin1Char('N')
           : SameOption(o, Text(OwnTimeText).trimmed()) ? QLatin1Char('X')
                                                        : QLatin1Char('O');
}

QString PackFutureUse(const QString& option, double ownTime, int ownKind, bool priceBook)
{
    const QChar letter = LabourLetter(option);
    if (priceBook)
        return letter == QLatin1Char('N') ? QStringLiteral("N") : QStringLiteral("O");
    const QString time = QString::number(ownTime, 'f', 4).rightJustified(TimeWidth, QLatin1Char('0'), true);
    return letter + time + QLatin1Char('T') + QStringLiteral("%1").arg(ownKind, 2, 10, QLatin1Char('0'));
}

QString NormalisedBaseFile(const QString& typed, bool* dated)
{
    QString name = startup::ReplaceQuotesWithApostrophes(typed.trimmed());
    if (!name.endsWith(QLatin1String(".TRB"), Qt::CaseInsensitive) &&
        !name.endsWith(QLatin1String(".GRP"), Qt::CaseInsensitive))
        name += QStringLiteral(".trb");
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

EntryCheck CheckCompositionEntry(int col, const QString& typed, const EntryRow& row)
{
    EntryCheck check{typed};
    const QString trimmed = typed.trimmed();
    switch (col) {
    case QuantityCol: {
        double number = 0;
        if (!trimmed.isEmpty() && !startup::ReadTypedNumber(trimmed, number))
            check.refusal = 5570;
        break;
    }
    case DescriptionCol:
    case ReferenceCol:
    case FamilyCol:
    case SupplierCol:
    case UserFieldCol: check.text = CleanText(typed, TextSizes[std::size_t(col - DescriptionCol)]); break;
    case DirectoryCol: {
        if (trimmed.isEmpty())
            break;
        double number = 0;
        // Halves go to the even number.
        const double whole = startup::ReadTypedNumber(trimmed, number) ? std::nearbyint(number) : 0;
        if (whole < 1 || whole > MaxDirectory)
            check.refusal = 4046;
        else
            check.text = QString::number(int(whole));
        break;
    }
    case BaseFileCol: {
        bool dated = true;
        check.text = NormalisedBaseFile(typed, &dated);
        if (!dated)
            check.refusal = 6003;
        else if (check.text.size() > MaxBaseFileLength)
            check.refusal = 3902;
        break;
    }
    case LabourCol: check.text = row.subGroup ? QString() : LabourOptionFor(typed, row.priceBook); break;
    case OwnTimeCol:
        if (row.priceBook) {
            check.refusal = 1446;
            check.warning = true;
        } else if (row.subGroup)
            check.text.clear();
        break;
    case OwnKindCol:
        if (row.subGroup)
            check.text.clear();
        break;
    default: break;
    }
    return check;
}

void LayOutComposition(sheet::Sheet& sheet, bool priceBook)
{
    sheet.clear(sheet::Range::wholeSheet());
    const int last = priceBook ? PriceBookLastCol : PlainLastCol;
    for (int col = 1; col <= last; ++col) {
        const ColumnHeader& h =
            priceBook && col == OwnTimeCol ? PriceBookQuantityHeader : Headers[std::size_t(col - 1)];
        sheet.setColHeading(col, h.twoLines ? Text(h.text) + QLatin1Char('\n') : Text(h.text));
        sheet.setColWidth(col, col, h.width);
    }
    sheet.setColHidden(1, last, false);
    sheet.setColCount(last);
    sheet.setFrozen(0, 0);
}

void FormatCompositionRows(sheet::Sheet& sheet, int lastRow, bool priceBook)
{
    using sheet::HAlign;
    const QString general = QStringLiteral("General");
    FormatColumn(sheet, QuantityCol, lastRow, HAlign::Center, general, Orange);
    for (int col = DescriptionCol; col <= UserFieldCol; ++col)
        FormatColumn(sheet, col, lastRow, HAlign::Left, general, White, true);
    FormatColumn(sheet, DirectoryCol, lastRow, HAlign::Center, QStringLiteral("00"), White);
    FormatColumn(sheet, BaseFileCol, lastRow, HAlign::Left, general, White);
    FormatColumn(sheet, LabourCol, lastRow, HAlign::Center, general, Orange);
    if (priceBook) {
        FormatColumn(sheet, OwnTimeCol, lastRow, HAlign::Center, general, White);
        return;
    }
    FormatColumn(sheet, OwnTimeCol, lastRow, HAlign::Center, QStringLiteral("0.0000"), Orange);
    FormatColumn(sheet, OwnKindCol, lastRow, HAlign::Center, QStringLiteral("00"), Orange);
}

void WriteCompositionRow(sheet::Sheet& sheet, int row, const StoredRow& stored, bool priceBook)
{
    sheet.setRowHeading(row, QString());
    sheet.setNumber(row, QuantityCol, stored.quantity);
    const std::array<const QString*, 5> texts = {&stored.description, &stored.reference, &stored.family,
                                                 &stored.supplier, &stored.userField};
    for (std::size_t i = 0; i < texts.size(); ++i)
        sheet.setText(row, DescriptionCol + int(i), *texts[i]);
    if (!stored.directory.isNull())
        sheet.setNumber(row, DirectoryCol, stored.directory.toDouble());
    sheet.setText(row, BaseFileCol, stored.baseFile);
    const RowLabour labour = DecodeFutureUse(stored.futureUse, IsSubGroupFile(stored.baseFile));
    if (priceBook) {
        const bool none =
            !stored.futureUse.isNull() && stored.futureUse.toString().startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
        sheet.setText(row, LabourCol,
                      IsSubGroupFile(stored.baseFile) ? QString() : Text(none ? NoLabourText : ArticleTimeText));
        sheet.setNumber(row, OwnTimeCol, stored.priceBookQuantity);
        return;
    }
    sheet.setText(row, LabourCol, labour.option);
    if (labour.ownTime.isValid())
        sheet.setNumber(row, OwnTimeCol, labour.ownTime.toDouble());
    if (labour.ownKind.isValid())
        sheet.setNumber(row, OwnKindCol, labour.ownKind.toInt());
}

database::NewGroupRow ValidateCompositionRow(sheet::Sheet& sheet, int row, bool priceBook)
{
    database::NewGroupRow out;
    CellNumber(sheet, row, QuantityCol, out.quantity);
    if (priceBook)
        CellNumber(sheet, row, OwnTimeCol, out.priceBookQuantity);
    QString* texts[] = {&out.description, &out.reference, &out.family, &out.supplier, &out.userField};
    for (int col = DescriptionCol; col <= UserFieldCol; ++col) {
        QString& text = *texts[col - DescriptionCol];
        text = CleanText(sheet.text(row, col), TextSizes[std::size_t(col - DescriptionCol)]);
        SetTextCell(sheet, row, col, text);
    }
    double number = 0;
    out.directory =
        CellNumber(sheet, row, DirectoryCol, number) && IsWholeIn(number, 1, MaxDirectory) ? int(number) : 0;
    sheet.setNumber(row, DirectoryCol, out.directory);
    out.file = NormalisedBaseFile(sheet.text(row, BaseFileCol));
    SetTextCell(sheet, row, BaseFileCol, out.file);
    const QString option =
        IsSubGroupFile(out.file) ? QString() : LabourOptionFor(sheet.text(row, LabourCol), priceBook);
    SetTextCell(sheet, row, LabourCol, option);
    double ownTime = 0;
    int ownKind = 0;
    if (!priceBook) {
        ownTime = CellNumber(sheet, row, OwnTimeCol, number) && number >= 0 && number <= MaxOwnTime ? number : 0;
        ownKind = CellNumber(sheet, row, OwnKindCol, number) && IsWholeIn(number, 1, MaxOwnKind) ? int(number) : 0;
        sheet.setNumber(row, OwnTimeCol, ownTime);
        sheet.setNumber(row, OwnKindCol, ownKind);
    }
    out.flags = PackFutureUse(option, ownTime, ownKind, priceBook);
    return out;
}

int LastCompositionRow(const sheet::Sheet& sheet, bool priceBook)
{
    int last = 0;
    sheet.forEachCell(
        {1, 1, sheet::MaxRows, priceBook ? PriceBookLastCol : PlainLastCol}, [&last](int row, const sheet::Cell& cell) {
            if (!cell.value.isEmpty() && (cell.value.isNumber() || !cell.value.asText().trimmed().isEmpty()))
                last = std::max(last, row);
        });
    return last;
}

} // namespace groups

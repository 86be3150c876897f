// Writes the article template shipped in resources/defaults (TRArticles Form.xlsx)
// to the path given as the only argument. It serves two exports:
// - the article window's export: sheet 1 with a title on row 1, the column headings
//   on row 4 and the model row 5; sheet 2 (the families tree) with its headings on
//   row 5, the families from row 6 and the marker cells E6:E9;
// - the article form of the group export, which deletes rows 2 and 4 of sheet 1 and
//   rows 1 and 4 of sheet 2: row 3 of sheet 1 (hidden here) becomes its heading row,
//   its column D the heading of the forced price column and its columns O to BY those
//   of the article's coefficients, comment and numeric fields; row 3 of sheet 2 the
//   title row of its rate sheets, their headings those of row 5.
//   build/bin/zeraderu_make_articles_template "resources/defaults/TRArticles Form.xlsx"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

constexpr int TitleRow = 1;
constexpr int FormHeadingRow = 3;
constexpr int HeadingRow = 4;
constexpr int ModelRow = 5;
constexpr int LastColumn = 85; // CG
constexpr int FamilyHeadingRow = 5;
constexpr int RowTwips = 255;
constexpr int HeadingTwips = 600;
constexpr sheet::Color HeadingFill = 0x00E6E6E6;

const char* const NamedHeadings[] = {"Désignation",
                                     "Référence",
                                     "Unité",
                                     "Prix brut",
                                     "Remise",
                                     "Devise",
                                     "Nature de fourniture",
                                     "Temps unitaire",
                                     "Nature de main-d'œuvre",
                                     "Prix de vente imposé",
                                     "Famille",
                                     "Fournisseur",
                                     "Champ libre",
                                     "",
                                     "Coefficient fournitures",
                                     "Coefficient main-d'œuvre",
                                     "Commentaire"};
constexpr int FirstNumericColumn = 18; // R
constexpr int NumericFields = 60;
constexpr int Languages = 5;
constexpr int ForcedPriceColumn = 10;
constexpr int ForcedPriceFormColumn = 4;
// The group export's article form keeps the headings of O (the coefficients) to BY (the last numeric field).
constexpr int FirstFormColumn = 15;
constexpr int LastFormColumn = 77;
constexpr int Spacers[] = {14, 83};                                          // N and CE
const char* const DateHeadings[] = {"Date de base", "Date de modification"}; // CF, CG

struct ColumnFormat {
    int col;
    const char* numberFormat;
};
constexpr ColumnFormat ModelFormats[] = {{4, "#,##0.00"},  {5, "0.00"},        {8, "0.000"},
                                         {10, "#,##0.00"}, {84, "dd/mm/yyyy"}, {85, "dd/mm/yyyy"}};

void SetWidth(sheet::Sheet& sheet, int first, int last, int characters)
{
    sheet.setColWidthChars256(first, last, characters * 256);
}

void SetTitle(sheet::Sheet& sheet, const char* text)
{
    sheet.setText(TitleRow, 1, QString::fromUtf8(text));
    sheet.modifyFormat(sheet::Range::cell(TitleRow, 1), [](sheet::CellFormat& f) {
        f.font.bold = true;
        f.font.size = 280;
    });
    sheet.setRowHeight(TitleRow, TitleRow, RowTwips);
}

void FormatHeadings(sheet::Sheet& sheet, const sheet::Range& range)
{
    sheet.modifyFormat(range, [](sheet::CellFormat& f) {
        f.font.bold = true;
        f.alignment.horizontal = sheet::HAlign::Center;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = true;
        f.fill.pattern = 1;
        f.fill.foreground = f.fill.background = HeadingFill;
        f.borders.bottom.style = sheet::LineStyle::Thin;
    });
}

QString Heading(int col)
{
    if (col <= int(std::size(NamedHeadings)))
        return QString::fromUtf8(NamedHeadings[col - 1]);
    const int numeric = col - FirstNumericColumn + 1;
    if (numeric <= NumericFields)
        return QStringLiteral("Champ numérique %1").arg(numeric, 2, 10, QLatin1Char('0'));
    if (numeric <= NumericFields + Languages)
        return QStringLiteral("Langue %1").arg(numeric - NumericFields, 2, 10, QLatin1Char('0'));
    if (col >= LastColumn - 1)
        return QString::fromUtf8(DateHeadings[col - (LastColumn - 1)]);
    return QString();
}

void WriteArticlesSheet(sheet::Sheet& sheet)
{
    SetTitle(sheet, "Articles exportés de la base");
    for (int col = 1; col <= LastColumn; ++col) {
        sheet.setText(HeadingRow, col, Heading(col));
        if (col == ForcedPriceColumn)
            sheet.setText(FormHeadingRow, ForcedPriceFormColumn, Heading(col));
        else if (col >= FirstFormColumn && col <= LastFormColumn)
            sheet.setText(FormHeadingRow, col, Heading(col));
    }
    FormatHeadings(sheet, {FormHeadingRow, 1, HeadingRow, LastColumn});
    sheet.setRowHeight(FormHeadingRow, HeadingRow, HeadingTwips);
    sheet.setRowHidden(FormHeadingRow, FormHeadingRow, true);
    sheet.setRowHeight(ModelRow, ModelRow, RowTwips);
    for (const ColumnFormat& c : ModelFormats)
        sheet.setNumberFormat(sheet::Range::cell(ModelRow, c.col), QString::fromLatin1(c.numberFormat));
    SetWidth(sheet, 1, 1, 45);
    SetWidth(sheet, 2, 2, 18);
    SetWidth(sheet, 3, LastColumn, 12);
    for (int col : Spacers)
        SetWidth(sheet, col, col, 3);
    sheet.setFrozen(HeadingRow, 1);
    sheet.setActiveCell(ModelRow, 1);
    sheet::PageSetup& page = sheet.pageSetup();
    page.landscape = true;
    page.titleRow1 = 1;
    page.titleRow2 = HeadingRow;
}

void WriteFamiliesSheet(sheet::Sheet& sheet)
{
    SetTitle(sheet, "Arbre des familles");
    sheet.modifyFormat(sheet::Range::cell(FamilyHeadingRow - 2, 1), [](sheet::CellFormat& f) { f.font.bold = true; });
    sheet.setText(FamilyHeadingRow, 1, QStringLiteral("Libellé"));
    sheet.setText(FamilyHeadingRow, 2, QStringLiteral("Code"));
    sheet.setText(FamilyHeadingRow, 4, QStringLiteral("Codes de l'arbre"));
    FormatHeadings(sheet, {FamilyHeadingRow, 1, FamilyHeadingRow, 5});
    const char* const markers[] = {"Référence", "Famille", "Fournisseur", "Champ libre"};
    for (int i = 0; i < int(std::size(markers)); ++i) {
        const int row = FamilyHeadingRow + 1 + i;
        sheet.setText(row, 4, QString::fromUtf8(markers[i]));
        sheet.modifyFormat(sheet::Range::cell(row, 5), [](sheet::CellFormat& f) {
            f.font.bold = true;
            f.alignment.horizontal = sheet::HAlign::Center;
        });
    }
    sheet.setRowHeight(FamilyHeadingRow, FamilyHeadingRow + int(std::size(markers)), RowTwips);
    SetWidth(sheet, 1, 1, 45);
    SetWidth(sheet, 2, 2, 20);
    SetWidth(sheet, 4, 4, 18);
    SetWidth(sheet, 5, 5, 5);
    sheet.setFrozen(FamilyHeadingRow, 0);
}

void WriteArticlesForm(const QString& path)
{
    sheet::Workbook book;
    book.renameSheet(1, QStringLiteral("Articles"));
    WriteArticlesSheet(book.sheet(1));
    WriteFamiliesSheet(book.insertSheet(2, QStringLiteral("Familles")));
    book.setCurrentSheet(1);
    book.write(path, sheet::FileFormat::Xlsx);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zeraderu_make_articles_template <template file>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    try {
        WriteArticlesForm(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

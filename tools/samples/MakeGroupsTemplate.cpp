// Writes the groups form of the group export shipped in resources/defaults
// (TRGroups Form.xlsx) to the path given as the only argument: sheet 1 with a
// title on row 1 and the column headings on row 4 (the groups go from row 5),
// sheet 2 with the headings of the families tree on row 5 (the families go from row 6).
//   build/bin/zeraderu_make_groups_template "resources/defaults/TRGroups Form.xlsx"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

struct Heading {
    const char* text;
    int width; // twips
};

// Columns A to P of sheet 1; L is not written by the export.
constexpr Heading GroupColumns[] = {
    {"Groupe", 4200},
    {"Référence", 1800},
    {"Unité", 900},
    {"Prix", 1300},
    {"Référence", 1800},
    {"Quantité", 1200},
    {"Base d'origine", 2400},
    {"Répertoire de la base", 1300},
    {"Main-d'œuvre", 1400},
    {"Temps unitaire", 1300},
    {"Type de main-d'œuvre", 1300},
    {"", 300},
    {"Libellé", 5200},
    {"Famille", 2000},
    {"Fournisseur", 2000},
    {"Champ utilisateur", 2000},
};
constexpr Heading FamilyColumns[] = {{"Famille", 5200}, {"Référence", 2400}};

constexpr int GroupHeadingRow = 4;
constexpr int FamilyHeadingRow = 5;
constexpr sheet::Color HeadingFill = 0x00C0C0C0;

void SetTitle(sheet::Sheet& sheet, const char* text)
{
    sheet.setText(1, 1, QString::fromUtf8(text));
    sheet.modifyFormat(sheet::Range::cell(1, 1), [](sheet::CellFormat& f) {
        f.font.bold = true;
        f.font.size = 240;
    });
    sheet.setRowHeight(1, 1, 360);
}

template <std::size_t N> void SetHeadings(sheet::Sheet& sheet, int row, const Heading (&columns)[N])
{
    for (int col = 1; col <= int(N); ++col) {
        const Heading& heading = columns[col - 1];
        sheet.setText(row, col, QString::fromUtf8(heading.text));
        sheet.setColWidth(col, col, heading.width);
    }
    sheet.modifyFormat(sheet::Range{row, 1, row, int(N)}, [](sheet::CellFormat& f) {
        f.font.bold = true;
        f.alignment.horizontal = sheet::HAlign::Center;
        f.alignment.vertical = sheet::VAlign::Center;
        f.alignment.wrap = true;
        f.fill.pattern = 1;
        f.fill.foreground = HeadingFill;
        f.borders.left.style = f.borders.right.style = sheet::LineStyle::Thin;
        f.borders.top.style = f.borders.bottom.style = sheet::LineStyle::Thin;
    });
    sheet.setRowHeight(row, row, 600);
    sheet.setFrozen(row, 1);
    sheet.setActiveCell(row + 1, 1);
    sheet.pageSetup().titleRow1 = 1;
    sheet.pageSetup().titleRow2 = row;
}

void WriteGroupsForm(const QString& path)
{
    sheet::Workbook book;
    sheet::Sheet& groups = book.sheet(1);
    book.renameSheet(1, QStringLiteral("Groupes"));
    SetTitle(groups, "Groupes exportés");
    SetHeadings(groups, GroupHeadingRow, GroupColumns);
    groups.pageSetup().landscape = true;
    groups.pageSetup().fitToPages = true;
    groups.pageSetup().fitWidth = 1;
    groups.pageSetup().fitHeight = 0;
    sheet::Sheet& families = book.insertSheet(2, QStringLiteral("Familles"));
    SetTitle(families, "Arborescence des familles");
    SetHeadings(families, FamilyHeadingRow, FamilyColumns);
    book.setCurrentSheet(1);
    book.write(path, sheet::FileFormat::Xlsx);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zeraderu_make_groups_template <template file>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    try {
        WriteGroupsForm(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

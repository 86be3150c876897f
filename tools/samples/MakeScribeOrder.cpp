// Writes the service order form shipped in resources/defaults (SCRIBEOr.xls) to the
// path given as the only argument: labels in column A, entry cells in columns B to D
// left unlocked, the sheet protected, 55 rows by 4 columns on one A4 page.
//   build/bin/zeraderu_make_scribe_order resources/defaults/SCRIBEOr.xls
#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace {

// The kind decides both the look of a line and whether it can be filled in: only Entry unlocks
// cells.
enum class Line { Title, Note, Heading, Entry };

// One row of the form. Rows that are absent from the table, such as 3 or 8, stay blank as spacing
// between the blocks.
struct FormLine {
    int row;
    Line kind;
    // UTF-8 text for column A. It is empty on entry rows that only continue the one above, as in
    // the observations, but never null.
    const char* text;
};

// The form's lines; the first entry is B15, where the window puts the active cell.
constexpr FormLine OrderFormLines[] = {
    {1, Line::Title, "BON DE COMMANDE"},
    {2, Line::Note, "Prestation Scribe : métré et étude de prix"},
    {4, Line::Heading, "Mode d'emploi"},
    {5, Line::Note, "1. Remplissez les lignes pointillées ; le reste est protégé."},
    {6, Line::Note, "2. Imprimer enregistre le bon, puis l'imprime."},
    {7, Line::Note, "3. Envoyez-le avec les plans et les pièces du dossier."},
    {9, Line::Heading, "Prestataire"},
    {10, Line::Entry, "Nom"},
    {11, Line::Entry, "Adresse"},
    {12, Line::Entry, "Téléphone, courriel"},
    {14, Line::Heading, "Demandeur"},
    {15, Line::Entry, "Entreprise"},
    {16, Line::Entry, "Adresse"},
    {17, Line::Entry, "Code postal et ville"},
    {18, Line::Entry, "Téléphone"},
    {19, Line::Entry, "Courriel"},
    {20, Line::Entry, "Personne à contacter"},
    {22, Line::Heading, "Affaire"},
    {23, Line::Entry, "Nom de l'affaire"},
    {24, Line::Entry, "Lieu du chantier"},
    {25, Line::Entry, "Maître d'ouvrage"},
    {26, Line::Entry, "Lots concernés"},
    {27, Line::Entry, "Plans joints (nombre)"},
    {28, Line::Entry, "Date de remise des plans"},
    {29, Line::Entry, "Date de retour souhaitée"},
    {31, Line::Heading, "Prestation demandée"},
    {32, Line::Entry, "Métré (oui, non)"},
    {33, Line::Entry, "Étude de prix (oui, non)"},
    {34, Line::Entry, "Format du retour"},
    {36, Line::Heading, "Observations"},
    {37, Line::Entry, ""},
    {38, Line::Entry, ""},
    {39, Line::Entry, ""},
    {40, Line::Entry, ""},
    {41, Line::Entry, ""},
    {42, Line::Entry, ""},
    {44, Line::Heading, "Bon pour commande"},
    {45, Line::Entry, "Date"},
    {46, Line::Entry, "Nom et qualité"},
    {47, Line::Entry, "Signature et cachet"},
    {48, Line::Entry, ""},
    {49, Line::Entry, ""},
    {51, Line::Note, "Le prestataire confirme la commande, son prix et son délai."},
};

// Four rows beyond the last text, which is on row 51; they belong to the sheet and to its print
// area.
constexpr int LastFormRow = 55;
constexpr int LastFormCol = 4;
constexpr sheet::Color HeadingFill = 0x00F2E6D9; // light blue-grey (0x00BBGGRR)

// Lays the form out from the table, then sets its limits, print area and protection, and writes
// it. It returns nothing: a failure reaches main as an exception.
void WriteOrderForm(const QString& path)
{
    sheet::Workbook book;
    sheet::Sheet& form = book.sheet(1);
    form.setColWidth(1, 1, 4600);
    // Columns B to D get 2000 twips each, so the form is 4600 + 3 x 2000 = 10600 twips wide, less
    // than the 11906 of an A4 page.
    form.setColWidth(2, LastFormCol, 2000);
    // Without the grid, the borders set below are the only lines on screen, and they show where to
    // write.
    form.setShowGrid(false);
    for (const FormLine& line : OrderFormLines) {
        const int row = line.row;
        // Every kind has its text in column A, so the switch only has to deal with format and
        // height.
        form.setText(row, 1, QString::fromUtf8(line.text));
        switch (line.kind) {
        case Line::Title:
            form.modifyFormat(sheet::Range{row, 1, row, 1}, [](sheet::CellFormat& f) {
                f.font.bold = true;
                f.font.size = 280;
            });
            form.setRowHeight(row, row, 420);
            break;
        case Line::Note: // on two lines in column A: a printed text stays inside its cell
            form.modifyFormat(sheet::Range{row, 1, row, 1}, [](sheet::CellFormat& f) {
                f.font.italic = true;
                f.alignment.wrap = true;
                f.alignment.vertical = sheet::VAlign::Top;
            });
            // 480 twips are 24 points, enough for two lines of small text; a note that wraps onto
            // a third line would need a greater height.
            form.setRowHeight(row, row, 480);
            break;
        case Line::Heading:
            // Runs over all four columns, though the text is in A only, so that the fill and the
            // border form one band across the page.
            form.modifyFormat(sheet::Range{row, 1, row, LastFormCol}, [](sheet::CellFormat& f) {
                f.font.bold = true;
                f.fill.pattern = 1;
                f.fill.foreground = HeadingFill;
                f.borders.bottom.style = sheet::LineStyle::Thin;
            });
            break;
        case Line::Entry:
            // Starts at column 2: the label in A keeps its lock. The three cells are not merged,
            // so each can be filled separately.
            form.modifyFormat(sheet::Range{row, 2, row, LastFormCol}, [](sheet::CellFormat& f) {
                // Has an effect only once the sheet is protected, at the end of this function.
                f.locked = false;
                f.borders.bottom.style = sheet::LineStyle::Hair;
            });
            break;
        }
    }
    form.setRowCount(LastFormRow);
    form.setColCount(LastFormCol);
    // Must follow the two constants: a line added to the table below row 55 would be left out of
    // the print.
    form.pageSetup().printArea = sheet::Range{1, 1, LastFormRow, LastFormCol};
    // B15 is the entry cell of "Entreprise". If rows are moved in the table, this address has to
    // move with them, or the cursor may start on a locked cell.
    form.setActiveCell(15, 2);
    // Turns the cell locks on. Labels and headings, which were not unlocked above, can no longer
    // be edited.
    form.setProtected(true);
    book.write(path, sheet::FileFormat::Xlsx);
}

} // namespace

// Exit codes: 2 for a wrong number of arguments, 1 for a form that could not be written, 0 for
// success.
int main(int argc, char* argv[])
{
    // The count includes the program's own name, so 2 means exactly one path.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zeraderu_make_scribe_order <form file>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    try {
        // The argument comes in the system's local encoding; the conversion keeps accented folder
        // names intact.
        WriteOrderForm(QString::fromLocal8Bit(argv[1]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

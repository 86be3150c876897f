// Scribe exchange files made by code for the tests: .xlsx workbooks named .TRS,
// columns level code, reference, label, unit, quantity.
#pragma once

#include "platform/sheet/Sheet.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/files/Files.h"

#include "TestSupport.h"

#include <QString>

#include <vector>

namespace scribetest {

struct ScribeRow {
    QString code = {};
    QString reference = {};
    QString label = {};
    QString unit = {};
    double quantity = 0;
    bool minute = false; // "M" in a reviewed workbook
    bool bold = false;   // the label in bold
};

// `rows` from the sheet's row `first`: the code in column 1, the reference,
// label, unit and quantity from column `referenceCol`, "M" in column 20.
inline void FillScribeRows(sheet::Sheet& sheet, const std::vector<ScribeRow>& rows, int first = 1,
                           int referenceCol = 2)
{
    int row = first;
    for (const ScribeRow& r : rows) {
        sheet.setText(row, 1, r.code);
        sheet.setText(row, referenceCol, r.reference);
        sheet.setText(row, referenceCol + 1, r.label);
        sheet.setText(row, referenceCol + 2, r.unit);
        if (r.quantity != 0)
            sheet.setNumber(row, referenceCol + 3, r.quantity);
        if (r.minute)
            sheet.setText(row, 20, QStringLiteral("M"));
        if (r.bold)
            sheet.modifyFormat(sheet::Range::cell(row, referenceCol + 1),
                               [](sheet::CellFormat& f) { f.font.bold = true; });
        ++row;
    }
}

// The file `name` in the test's home; its path.
inline QString WriteScribeFile(const QString& name, const std::vector<ScribeRow>& rows)
{
    sheet::Workbook book;
    FillScribeRows(book.sheet(1), rows);
    const QString path = testsupport::Home() + name;
    sheet::WriteXlsx(book, path);
    return path;
}

// The reviewed workbook `name`.QSB as the review saves it (headings, the code
// in column 1, the scribe columns from 11, "M" in 20) beside an empty scribe
// file `name`.TRS; the scribe file's path.
inline QString WriteReviewedWorkbook(const QString& name, const std::vector<ScribeRow>& rows)
{
    sheet::Workbook book;
    sheet::Sheet& sheet = book.sheet(1);
    sheet.setText(1, 1, QStringLiteral("Code"));
    FillScribeRows(sheet, rows, 2, 11);
    sheet::WriteXlsx(book, testsupport::Home() + name + ".QSB");
    return WriteScribeFile(name + ".TRS", {});
}

// Two lots; the first holds a table block (a heading, two items and its closing row).
inline const std::vector<ScribeRow> TwoLots = {
    {"O1", "1", "Lot A", "", 0},
    {"O2", "1.1", "Tableau", "", 0},
    {"", "A1", "Disjoncteur", "u", 2},
    {"", "A2", "Câble", "m", 10.5},
    {"O2", "", "Fin du tableau", "", 0},
    {"O1", "2", "Lot B", "", 0},
    {"", "B1", "Plafonnier \"LED\"", "u", 4.5},
};

} // namespace scribetest

// The generated workbook the spreadsheet benchmarks share: `rows` rows of two numbers and
// five formulas that refer to their own row, plus a SUM under each formula column, and the
// same arithmetic written in C++ (what a recalculation costs at the least).
#pragma once

#include "platform/sheet/References.h"

#include <QFile>
#include <QString>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace benchsupport {

constexpr int kFormulaColumns = 5;

// The workbook as .xlsx, written by libxlsxwriter: formulas with a cached 0, or with an empty
// cached value as other programs write them (`emptyResults`); false when it could not be written.
inline bool WriteFormulaWorkbook(const QString& path, int rows, bool emptyResults = false)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    const auto writeFormula = [emptyResults](lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const char* f,
                                             lxw_format* format) {
        return emptyResults ? worksheet_write_formula_str(sheet, row, col, f, format, "")
                            : worksheet_write_formula(sheet, row, col, f, format);
    };
    char f[64];
    for (int r = 1; r <= rows; ++r) {
        const lxw_row_t row = lxw_row_t(r - 1);
        worksheet_write_number(ws, row, 0, r, nullptr);
        worksheet_write_number(ws, row, 1, r * 0.5, nullptr);
        std::snprintf(f, sizeof f, "=A%d*B%d", r, r);
        writeFormula(ws, row, 2, f, nullptr);
        std::snprintf(f, sizeof f, "=C%d+A%d", r, r);
        writeFormula(ws, row, 3, f, nullptr);
        std::snprintf(f, sizeof f, "=IF(D%d>100,D%d-B%d,D%d)", r, r, r, r);
        writeFormula(ws, row, 4, f, nullptr);
        std::snprintf(f, sizeof f, "=ROUND(E%d/3,2)", r);
        writeFormula(ws, row, 5, f, nullptr);
        std::snprintf(f, sizeof f, "=SUM(A%d:F%d)", r, r);
        writeFormula(ws, row, 6, f, nullptr);
    }
    for (int c = 3; c <= 2 + kFormulaColumns; ++c) {
        const QByteArray col = sheet::ColumnName(c).toLatin1();
        std::snprintf(f, sizeof f, "=SUM(%s1:%s%d)", col.constData(), col.constData(), rows);
        writeFormula(ws, lxw_row_t(rows), lxw_col_t(c - 1), f, nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

// The values of the two number columns, row by row.
struct FormulaInputs {
    std::vector<double> a;
    std::vector<double> b;
    explicit FormulaInputs(int rows)
    {
        for (int r = 1; r <= rows; ++r) {
            a.push_back(r);
            b.push_back(r * 0.5);
        }
    }
};

// The same arithmetic in C++ over the same values: the sum of the five column totals.
inline double NativeArithmetic(const FormulaInputs& in)
{
    double sums[kFormulaColumns] = {};
    for (size_t r = 0; r < in.a.size(); ++r) {
        const double a = in.a[r], b = in.b[r];
        const double c = a * b, d = c + a, e = d > 100 ? d - b : d;
        const double f = std::round(e / 3 * 100) / 100, g = a + b + c + d + e + f;
        sums[0] += c;
        sums[1] += d;
        sums[2] += e;
        sums[3] += f;
        sums[4] += g;
    }
    return sums[0] + sums[1] + sums[2] + sums[3] + sums[4];
}

} // namespace benchsupport

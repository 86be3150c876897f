// A workbook's sheets written into an .xlsx file that its caller builds with
// libxlsxwriter: whole, or in parts around rows the caller writes itself (a file
// made from a template). In constant-memory files rows go in ascending order.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <memory>
#include <set>

class QString;

struct lxw_format;
struct lxw_workbook;
struct lxw_worksheet;

namespace sheet {

// The cells ("H14") whose formula has an error result, by worksheet (from 0, in file order).
using ErrorResultCells = std::map<int, std::set<QByteArray>>;
void NoteErrorResult(ErrorResultCells& cells, const lxw_worksheet* ws, std::uint32_t row, std::uint16_t col);

class Sheet;
class Workbook;

class XlsxSheetWriter {
public:
    XlsxSheetWriter(const Workbook& workbook, lxw_workbook* book);
    ~XlsxSheetWriter();
    XlsxSheetWriter(const XlsxSheetWriter&) = delete;
    XlsxSheetWriter& operator=(const XlsxSheetWriter&) = delete;

    // The workbook's format `index` in the file, made once.
    lxw_format* format(std::uint32_t index);
    // Layout, every row, then the settings.
    void sheet(const Sheet& sheet, lxw_worksheet* ws);
    // The default row height, column widths, hidden columns and column formats.
    void layout(const Sheet& sheet, lxw_worksheet* ws);
    // Rows `first` to `last` (heights, hidden, cells), written `shift` rows lower.
    void rows(const Sheet& sheet, lxw_worksheet* ws, int first, int last, int shift = 0);
    // View and print settings, pictures.
    void settings(const Sheet& sheet, lxw_worksheet* ws);
    // The cells written with an error result (see TypeErrorResults).
    const ErrorResultCells& errorResults() const;

private:
    class Parts;
    std::unique_ptr<Parts> parts_;
};

// libxlsxwriter stores the error result of a formula as text. In the closed file at `path`
// the formula cells of `cells` take the error type, as spreadsheet programs store them, so
// that the formulas reading them give the same error. False when the file cannot be rewritten.
bool TypeErrorResults(const QString& path, const ErrorResultCells& cells);

} // namespace sheet

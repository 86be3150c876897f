// A workbook's sheets written into an .xlsx file that its caller builds with
// libxlsxwriter: whole, or in parts around rows the caller writes itself (a file
// made from a template). In constant-memory files rows go in ascending order.
#pragma once

#include <cstdint>
#include <memory>

struct lxw_format;
struct lxw_workbook;
struct lxw_worksheet;

namespace sheet {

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

private:
    class Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace sheet

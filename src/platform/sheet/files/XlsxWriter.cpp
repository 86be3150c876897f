// .xlsx files written through libxlsxwriter: values, formulas with their results,
// formats, row heights and column widths, hidden lines, names, view and print settings.
#include "platform/sheet/files/CNumbers.h"
#include "platform/sheet/files/Files.h"
#include "platform/sheet/files/XlsxSheetWriter.h"
#include "platform/sheet/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringEncoder>

#include <locale.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace sheet {

namespace {

// Moves red from the low byte, where the model keeps it, to the high byte the library expects:
// 0x102030 becomes 0x302010. Bits above the three colour bytes are dropped, so AutoColor would
// turn into an ordinary colour here; format() tests for it before each call.
lxw_color_t Rgb(Color c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// General gives LXW_ALIGN_NONE, which is 0, and format() takes that 0 as "set nothing".
uint8_t Horizontal(HAlign h)
{
    switch (h) {
    case HAlign::Left: return LXW_ALIGN_LEFT;
    case HAlign::Center: return LXW_ALIGN_CENTER;
    case HAlign::Right: return LXW_ALIGN_RIGHT;
    case HAlign::Fill: return LXW_ALIGN_FILL;
    case HAlign::Justify: return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcross: return LXW_ALIGN_CENTER_ACROSS;
    case HAlign::General: break;
    }
    return LXW_ALIGN_NONE;
}

// Twips from the sheet's edge to a drawn object's coordinate `at` in sheet units, over the
// columns or rows (numbered 1 to `last`) whose sizes `size` gives.
template <class Size> double UnitTwips(double at, int last, Size size)
{
    // The whole part of `at` counts the lines before it, the fraction is the share of the next
    // one. For 2.5, `line` is 3 and the result is size(1) + size(2) + half of size(3). With `at`
    // equal to `last` the clamp keeps `line` at `last` and the share is 1, so the sheet's far edge
    // comes out right without asking for a size past the end.
    const int line = std::clamp(int(std::floor(at)) + 1, 1, last);
    double twips = 0;
    for (int before = 1; before < line; ++before)
        twips += size(before);
    return twips + (at - (line - 1)) * size(line);
}

// The scales that make the picture fill its object's rectangle; the file sizes a picture
// by its pixels at its own resolution (96 dots an inch when it names none).
void ScalePictureToItsObject(const Sheet& sh, const DrawingObject& o, lxw_image_options& opt)
{
    // An unreadable picture or an empty rectangle leaves both scales at the zero they were created
    // with, which the library takes as unscaled. The size test also keeps zero or negative scales
    // out.
    const QImage image = QImage::fromData(o.picture);
    if (image.isNull() || o.x2 <= o.x1 || o.y2 <= o.y1)
        return;
    // 1440 twips to the inch, divided by 96 pixels to the inch.
    constexpr double TwipsPerPixel = 15;
    constexpr double InchesPerMeter = 0.0254;
    // The size the library gives the picture before scaling: 300 pixels at 11811 dots a metre (300
    // an inch) count as 96. If the object is 192 pixels wide, x_scale becomes 2.
    const auto shownPixels = [](int pixels, int dotsPerMeter) {
        return dotsPerMeter > 0 ? pixels * 96.0 / (dotsPerMeter * InchesPerMeter) : double(pixels);
    };
    const auto colWidth = [&sh](int col) { return sh.colWidth(col); };
    const auto rowHeight = [&sh](int row) { return sh.rowHeight(row); };
    // The difference of two positions, not a width times a count, because the columns under the
    // picture can differ in size.
    const double width = (UnitTwips(o.x2, MaxCols, colWidth) - UnitTwips(o.x1, MaxCols, colWidth)) / TwipsPerPixel;
    const double height = (UnitTwips(o.y2, MaxRows, rowHeight) - UnitTwips(o.y1, MaxRows, rowHeight)) / TwipsPerPixel;
    opt.x_scale = width / shownPixels(image.width(), image.dotsPerMeterX());
    opt.y_scale = height / shownPixels(image.height(), image.dotsPerMeterY());
}

} // namespace

// Holds the state shared by the calls on one writer: formats already made, error cells noted so
// far and picture bytes. Formats belong to `book_` and are keyed by the index in `wb_`, so an
// instance serves just that pair.
class XlsxSheetWriter::Parts {
public:
    Parts(const Workbook& wb, lxw_workbook* book) : wb_(wb), book_(book) {}

    // Cells without a format of their own get ours too: the file's default font is not the model's.
    lxw_format* format(std::uint32_t index)
    {
        // A second request for an index has to return the same object, or the file would gain a
        // duplicate format for each lookup. The pointers belong to the workbook and die when it is
        // closed.
        if (const auto it = formats_.find(index); it != formats_.end())
            return it->second;
        const CellFormat& f = wb_.formats().at(index);
        lxw_format* x = workbook_add_format(book_);
        format_set_font_name(x, f.font.name.toUtf8().constData());
        // The model keeps twentieths of a point: 220 is 11 points.
        format_set_font_size(x, f.font.size / 20.0);
        if (f.font.bold)
            format_set_bold(x);
        if (f.font.italic)
            format_set_italic(x);
        if (f.font.underline)
            format_set_underline(x, LXW_UNDERLINE_SINGLE);
        if (f.font.strikeout)
            format_set_font_strikeout(x);
        if (f.font.outline)
            format_set_font_outline(x);
        if (f.font.shadow)
            format_set_font_shadow(x);
        if (f.font.color != AutoColor)
            format_set_font_color(x, Rgb(f.font.color));
        if (f.font.charset != 0)
            format_set_font_charset(x, uint8_t(f.font.charset));
        if (f.numberFormat != QLatin1String("General"))
            format_set_num_format(x, f.numberFormat.toUtf8().constData());
        if (const uint8_t h = Horizontal(f.alignment.horizontal))
            format_set_align(x, h);
        // This does not undo the horizontal alignment set above: the library keeps the two
        // directions apart although one function sets both. Vertical values other than Top and
        // Center end up as bottom.
        format_set_align(x, f.alignment.vertical == VAlign::Top      ? LXW_ALIGN_VERTICAL_TOP
                            : f.alignment.vertical == VAlign::Center ? LXW_ALIGN_VERTICAL_CENTER
                                                                     : LXW_ALIGN_VERTICAL_BOTTOM);
        if (f.alignment.wrap)
            format_set_text_wrap(x);
        if (f.alignment.orientation != 0)
            format_set_rotation(x, int16_t(f.alignment.orientation));
        if (f.fill.pattern > 0) {
            // 18 is the last pattern the library knows; a higher number is written as that one.
            format_set_pattern(x, uint8_t(std::min(f.fill.pattern, 18)));
            // the library swaps the two colours of a solid fill to write them as the file wants
            const bool solid = f.fill.pattern == 1;
            if (f.fill.foreground != AutoColor)
                (solid ? format_set_bg_color : format_set_fg_color)(x, Rgb(f.fill.foreground));
            if (f.fill.background != AutoColor)
                (solid ? format_set_fg_color : format_set_bg_color)(x, Rgb(f.fill.background));
        }
        const BorderLine& l = f.borders.left;
        const BorderLine& r = f.borders.right;
        const BorderLine& t = f.borders.top;
        const BorderLine& b = f.borders.bottom;
        // Styles are passed on as plain numbers, so the values of LineStyle have to agree with the
        // library's border constants. A colour is set only for a side that has a line. The other
        // three sides work alike.
        if (l.style != LineStyle::None) {
            format_set_left(x, uint8_t(l.style));
            if (l.color != AutoColor)
                format_set_left_color(x, Rgb(l.color));
        }
        if (r.style != LineStyle::None) {
            format_set_right(x, uint8_t(r.style));
            if (r.color != AutoColor)
                format_set_right_color(x, Rgb(r.color));
        }
        if (t.style != LineStyle::None) {
            format_set_top(x, uint8_t(t.style));
            if (t.color != AutoColor)
                format_set_top_color(x, Rgb(t.color));
        }
        if (b.style != LineStyle::None) {
            format_set_bottom(x, uint8_t(b.style));
            if (b.color != AutoColor)
                format_set_bottom_color(x, Rgb(b.color));
        }
        // The library's formats start out locked, so only the exception is set. This and the
        // hidden flag take effect once settings() protects the sheet.
        if (!f.locked)
            format_set_unlocked(x);
        if (f.hidden)
            format_set_hidden(x);
        formats_.emplace(index, x);
        return x;
    }

    void sheet(const Sheet& sh, lxw_worksheet* ws)
    {
        layout(sh, ws);
        // Asking for the full range is cheap for row settings: rows() walks the recorded ones, not
        // every row number.
        rows(sh, ws, 1, MaxRows, 0);
        settings(sh, ws);
    }

    void layout(const Sheet& sh, lxw_worksheet* ws)
    {
        // Twips to points, so 255 gives 12.75. LXW_FALSE keeps rows without content visible.
        worksheet_set_default_row(ws, sh.defaultRowHeight() / 20.0, LXW_FALSE);
        // columns: the default width first, then each column set apart
        const double defaultChars = std::max(0, sh.defaultColWidth() / 15 - 5) / 7.0;
        if (sh.defaultColWidth() != 960)
            worksheet_set_column(ws, 0, MaxCols - 1, defaultChars, nullptr);
        // A later call replaces the earlier one for its column, which is why these follow the
        // default. Columns count from 1 in the model and from 0 in the library, widths are in
        // 256ths of a character (2560 is 10), and a negative format means none.
        for (const auto& [col, info] : sh.colInfos()) {
            lxw_row_col_options opt{};
            opt.hidden = info.hidden;
            worksheet_set_column_opt(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), sh.colWidthChars256(col) / 256.0,
                                     info.format >= 0 ? format(std::uint32_t(info.format)) : nullptr, &opt);
        }
    }

    void rows(const Sheet& sh, lxw_worksheet* ws, int first, int last, int shift)
    {
        // An empty range is allowed, so a caller can pass first 5 and last 4 when it has no rows
        // to write.
        if (last < first)
            return;
        // a row's settings come before its cells, rows in ascending order
        auto info = sh.rowInfos().lower_bound(first);
        // One past the last setting in range: with settings on rows 2, 3, 7 and 9 and a range of 3
        // to 7, rows 3 and 7 are written.
        const auto end = sh.rowInfos().upper_bound(last);
        // Writes the settings still due up to row `upTo`, each once, since `info` moves on between
        // calls. With settings on rows 2 and 5 and cells on rows 3 and 5, settle(3) writes row 2
        // and settle(5) writes row 5 ahead of its cells. A constant-memory file cannot go back to
        // a row once a later one has begun.
        const auto settle = [&](int upTo) {
            for (; info != end && info->first <= upTo; ++info) {
                lxw_row_col_options opt{};
                opt.hidden = info->second.hidden;
                // Only the target row is shifted; the height is read under the sheet's own number.
                // Row 5 with a shift of 3 goes to library row 7, counted from 0.
                worksheet_set_row_opt(ws, lxw_row_t(info->first + shift - 1), sh.rowHeightSetting(info->first) / 20.0,
                                      info->second.format >= 0 ? format(std::uint32_t(info->second.format)) : nullptr,
                                      &opt);
            }
        };
        // cells mostly share the format of the cell before them: it is looked up once
        std::uint32_t lastIndex = 0;
        // Null means nothing has been looked up yet; `lastIndex` cannot say so, as 0 is a valid
        // index.
        lxw_format* lastFormat = nullptr;
        // The order of the output is the order of this visit, so it has to run through the rows
        // upwards.
        sh.visitCells({first, 1, last, MaxCols}, [&](int row, const Cell& c) {
            settle(row);
            if (!lastFormat || c.format != lastIndex) {
                lastIndex = c.format;
                lastFormat = format(c.format);
            }
            cell(ws, row + shift, c, lastFormat);
        });
        // Rows with settings below the last cell are still due here, as are all of them when the
        // range has no cells.
        settle(last);
    }

    // `row` is the target row, already shifted and counted from 1. The library and NoteErrorResult
    // both get positions counted from 0.
    void cell(lxw_worksheet* ws, int row, const Cell& c, lxw_format* fmt)
    {
        const lxw_row_t r = lxw_row_t(row - 1);
        const lxw_col_t col = lxw_col_t(c.col - 1);
        const Value& v = c.value;
        if (c.formula) {
            const QByteArray f = (QLatin1Char('=') + c.formula->text()).toUtf8();
            if (v.isError())
                NoteErrorResult(errorResults_, ws, r, col);
            // An error goes out as its text and was noted above, so that TypeErrorResults can give
            // it the error type once the file is closed. Results that are neither text nor error,
            // booleans included, are written as numbers.
            if (v.isText() || v.isError())
                worksheet_write_formula_str(ws, r, col, f.constData(), fmt,
                                            (v.isText() ? v.asText() : ErrorText(v.asError())).toUtf8().constData());
            else
                worksheet_write_formula_num(ws, r, col, f.constData(), fmt, v.asNumber());
            return;
        }
        switch (v.type()) {
        // The library drops a blank that has no format; rows() passes one for each cell, so empty
        // formatted cells keep their look.
        case Value::Type::Empty: worksheet_write_blank(ws, r, col, fmt); break;
        case Value::Type::Number: worksheet_write_number(ws, r, col, v.asNumber(), fmt); break;
        case Value::Type::Text: worksheet_write_string(ws, r, col, utf8(v.asText()), fmt); break;
        case Value::Type::Boolean: worksheet_write_boolean(ws, r, col, v.asBoolean(), fmt); break;
        // The library has no call for a constant error, so it is written as a formula yielding
        // itself: #N/A becomes =#N/A with the result #N/A. It is noted like a formula's error to
        // get its type later.
        case Value::Type::Error: {
            NoteErrorResult(errorResults_, ws, r, col);
            const QByteArray e = ErrorText(v.asError()).toUtf8();
            worksheet_write_formula_str(ws, r, col, ("=" + e).constData(), fmt, e.constData());
            break;
        }
        }
    }

    void settings(const Sheet& sh, lxw_worksheet* ws)
    {
        // view
        if (sh.frozenRows() > 0 || sh.frozenCols() > 0)
            worksheet_freeze_panes(ws, lxw_row_t(sh.frozenRows()), lxw_col_t(sh.frozenCols()));
        if (sh.zoom() != 100)
            worksheet_set_zoom(ws, uint16_t(sh.zoom()));
        const PageSetup& ps = sh.pageSetup();
        // Called even when the flags come to 0, because the library shows grid lines on screen
        // unless told otherwise.
        worksheet_gridlines(ws, (sh.showGrid() ? LXW_SHOW_SCREEN_GRIDLINES : 0) |
                                    (ps.printGridLines ? LXW_SHOW_PRINT_GRIDLINES : 0));
        // Only the first selected area is written.
        if (!sh.selection().areas.empty()) {
            const Range& s = sh.selection().areas.front();
            worksheet_set_selection(ws, lxw_row_t(s.row1 - 1), lxw_col_t(s.col1 - 1), lxw_row_t(s.row2 - 1),
                                    lxw_col_t(s.col2 - 1));
        }
        // No password and the library's default permissions.
        if (sh.isProtected())
            worksheet_protect(ws, nullptr, nullptr);
        // print
        if (ps.landscape)
            worksheet_set_landscape(ws);
        worksheet_set_paper(ws, uint8_t(ps.paperSize));
        worksheet_set_margins(ws, ps.marginLeft, ps.marginRight, ps.marginTop, ps.marginBottom);
        if (!ps.header.isEmpty())
            worksheet_set_header(ws, ps.header.toUtf8().constData());
        if (!ps.footer.isEmpty())
            worksheet_set_footer(ws, ps.footer.toUtf8().constData());
        // The two exclude each other in the library, where setting a print scale turns fitting
        // off. Fitting therefore wins, and the scale is not set beside it.
        if (ps.fitToPages)
            worksheet_fit_to_pages(ws, uint16_t(ps.fitWidth), uint16_t(ps.fitHeight));
        else if (ps.scale != 100)
            worksheet_set_print_scale(ws, uint16_t(ps.scale));
        if (ps.centerHorizontally)
            worksheet_center_horizontally(ws);
        if (ps.centerVertically)
            worksheet_center_vertically(ws);
        if (ps.printHeadings)
            worksheet_print_row_col_headers(ws);
        if (ps.leftToRight)
            worksheet_print_across(ws);
        if (ps.firstPageNumber != 1)
            worksheet_set_start_page(ws, uint16_t(ps.firstPageNumber));
        // A first row of 0 means that no print area is set; the repeated rows and columns below
        // follow the same rule.
        if (ps.printArea.row1 > 0)
            worksheet_print_area(ws, lxw_row_t(ps.printArea.row1 - 1), lxw_col_t(ps.printArea.col1 - 1),
                                 lxw_row_t(ps.printArea.row2 - 1), lxw_col_t(ps.printArea.col2 - 1));
        if (ps.titleRow1 > 0)
            worksheet_repeat_rows(ws, lxw_row_t(ps.titleRow1 - 1), lxw_row_t(ps.titleRow2 - 1));
        if (ps.titleCol1 > 0)
            worksheet_repeat_columns(ws, lxw_col_t(ps.titleCol1 - 1), lxw_col_t(ps.titleCol2 - 1));
        // A break is kept as the first row of the new page, while the library wants the number of
        // rows above it: 21 becomes 20, a break between rows 20 and 21. The library's list ends at
        // the first 0, so a break at row 1 would cut it short and is left out.
        std::vector<lxw_row_t> rb;
        for (int b : ps.rowBreaks)
            if (b > 1)
                rb.push_back(lxw_row_t(b - 1));
        if (!rb.empty()) {
            rb.push_back(0);
            worksheet_set_h_pagebreaks(ws, rb.data());
        }
        // Same conversion for columns: 3 becomes 2, a break between columns B and C.
        std::vector<lxw_col_t> cb;
        for (int b : ps.colBreaks)
            if (b > 1)
                cb.push_back(lxw_col_t(b - 1));
        if (!cb.empty()) {
            cb.push_back(0);
            worksheet_set_v_pagebreaks(ws, cb.data());
        }
        // the pictures shown, over their rectangles; hidden ones and the other drawn objects
        // have no counterpart here
        for (const DrawingObject& o : sh.objects()) {
            if (o.kind != DrawingObject::Kind::Picture || o.picture.isEmpty() || !o.visible)
                continue;
            // The whole part is the number of the anchor cell counted from 0, the fraction the
            // offset inside it. With x1 at 2.25 and a third column of 960 twips, the picture
            // starts 16 pixels into column C.
            const int col = int(o.x1), row = int(o.y1);
            lxw_image_options opt{};
            opt.x_offset = int32_t((o.x1 - col) * sh.colWidth(col + 1) / 15);
            opt.y_offset = int32_t((o.y1 - row) * sh.rowHeight(row + 1) / 15);
            ScalePictureToItsObject(sh, o, opt);
            // The kept array shares the picture's bytes and holds them in place as long as the
            // writer lives; when the vector grows, the arrays move but their bytes do not.
            pictures_.push_back(o.picture);
            worksheet_insert_image_buffer_opt(ws, lxw_row_t(row), lxw_col_t(col),
                                              reinterpret_cast<const unsigned char*>(pictures_.back().constData()),
                                              size_t(pictures_.back().size()), &opt);
        }
    }

    // Public because the outer class has no access to a nested class's private members. It
    // collects over all sheets written.
    ErrorResultCells errorResults_;

private:
    // `text` in UTF-8 as QString::toUtf8 gives it, NUL-ended, in room kept from cell to cell (valid
    // until the next call).
    const char* utf8(const QString& text)
    {
        // requiredSpace gives an upper bound, with one byte added for the NUL. Shrinking a string
        // keeps its capacity, so a run of text cells seldom allocates. The string's size can
        // therefore exceed the text; only the part up to the NUL counts.
        text_.resize(size_t(utf8_.requiredSpace(text.size())) + 1);
        char* const end = utf8_.appendToBuffer(text_.data(), text);
        if (utf8_.hasError()) {
            // a lone surrogate: toUtf8 writes '?' where the encoder writes U+FFFD
            utf8_.resetState();
            text_ = text.toUtf8().toStdString();
            return text_.c_str();
        }
        *end = '\0';
        return text_.data();
    }

    // Workbook and file are borrowed: the caller keeps both alive while it writes and closes the
    // file itself.
    const Workbook& wb_;
    lxw_workbook* book_;
    std::unordered_map<std::uint32_t, lxw_format*> formats_;
    std::vector<QByteArray> pictures_;
    QStringEncoder utf8_{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
    std::string text_;
};

namespace {

// Never returns, so callers remove their temporary file before the call.
[[noreturn]] void CannotWrite(const QString& path, const QString& why)
{
    throw Error(ErrFileUnwritable, QStringLiteral("Cannot write %1: %2").arg(path, why));
}

} // namespace

XlsxSheetWriter::XlsxSheetWriter(const Workbook& workbook, lxw_workbook* book)
    : parts_(std::make_unique<Parts>(workbook, book))
{
}

// Defined here because unique_ptr needs the complete Parts to delete it, and the header only
// declares that class.
XlsxSheetWriter::~XlsxSheetWriter() = default;

lxw_format* XlsxSheetWriter::format(std::uint32_t index)
{
    return parts_->format(index);
}

void XlsxSheetWriter::sheet(const Sheet& sheet, lxw_worksheet* ws)
{
    parts_->sheet(sheet, ws);
}

void XlsxSheetWriter::layout(const Sheet& sheet, lxw_worksheet* ws)
{
    parts_->layout(sheet, ws);
}

void XlsxSheetWriter::rows(const Sheet& sheet, lxw_worksheet* ws, int first, int last, int shift)
{
    parts_->rows(sheet, ws, first, last, shift);
}

void XlsxSheetWriter::settings(const Sheet& sheet, lxw_worksheet* ws)
{
    parts_->settings(sheet, ws);
}

// The reference is to the writer's own map, which stays readable after the workbook is closed.
const ErrorResultCells& XlsxSheetWriter::errorResults() const
{
    return parts_->errorResults_;
}

// Gives the calling thread a copy of its locale with the C rules for numbers, so that the decimal
// separator is a point: under a comma locale printf writes 0.5 as 0,5. Other threads keep their
// locale. `c_` tells the destructor whether the switch took place, so it has to be null if the
// copy fails.
CNumbersOnThisThread::CNumbersOnThisThread()
{
    const locale_t base = duplocale(uselocale(locale_t(nullptr)));
    if (!base)
        return;
    // On success newlocale takes over `base`, which must not be freed then; on failure it is still
    // ours to free.
    c_ = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!c_) {
        freelocale(base);
        return;
    }
    previous_ = uselocale(c_);
}

CNumbersOnThisThread::~CNumbersOnThisThread()
{
    if (!c_)
        return;
    // The old locale comes back first, since a locale in use must not be freed. This has to run on
    // the thread that made the object.
    uselocale(previous_);
    freelocale(c_);
}

// Builds the file under a temporary name, gives error results their type and then renames it to
// `path`. Until that last step a file already at `path` is untouched, and each failure throws.
void WriteXlsx(const Workbook& wb, const QString& path)
{
    // Declared first so that it outlasts the close, which formats numbers while it writes the
    // file.
    const CNumbersOnThisThread numbers;
    const QFileInfo info(path);
    // In the target's own directory, so that the final rename stays within one file system.
    // Process 4711 saving Budget.xlsx writes .Budget.xlsx.4711.tmp.
    const QString temp =
        info.absolutePath() + QStringLiteral("/.%1.%2.tmp").arg(info.fileName()).arg(qint64(::getpid()));
    const QByteArray tempName = QFile::encodeName(temp);
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
    // Zeroed options leave constant-memory mode off. The cast below is there because the library's
    // field is a plain char pointer.
    lxw_workbook_options options{};
    options.tmpdir = const_cast<char*>(tmpDir.constData());
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book)
        CannotWrite(path, QStringLiteral("no workbook"));
    // One writer for all the sheets, so that they share formats and error results are gathered in
    // one place.
    XlsxSheetWriter writer(wb, book);
    std::vector<lxw_worksheet*> sheets;
    for (int n = 1; n <= wb.sheetCount(); ++n) {
        const Sheet& sh = wb.sheet(n);
        lxw_worksheet* ws = workbook_add_worksheet(book, sh.name().toUtf8().constData());
        // The library refuses a sheet name it finds invalid, such as one that is too long or
        // already used. Closing frees the workbook but also writes the file with the sheets so
        // far, so the removal has to come after it.
        if (!ws) {
            workbook_close(book);
            QFile::remove(temp);
            CannotWrite(path, QStringLiteral("sheet name \"%1\"").arg(sh.name()));
        }
        sheets.push_back(ws);
        writer.sheet(sh, ws);
    }
    // `currentSheet` counts from 1, and the workbook needs at least one sheet here.
    worksheet_activate(sheets[size_t(wb.currentSheet() - 1)]);
    // Names come after all sheets because the library looks up the sheet of a scoped name, such as
    // Sheet2!Rate, among those already added.
    for (int i = 0; i < wb.nameCount(); ++i) {
        const DefinedName& dn = wb.nameAt(i);
        QString name = dn.name;
        if (dn.scope)
            name = SheetPrefix(dn.scope->name()) + name;
        workbook_define_name(book, name.toUtf8().constData(), ("=" + dn.definition).toUtf8().constData());
    }
    // This writes the file and frees the workbook, with its worksheets and formats, even when it
    // fails. From here on only the writer's error results may be used.
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR) {
        QFile::remove(temp);
        CannotWrite(path, QString::fromUtf8(lxw_strerror(err)));
    }
    // Needs the closed file, and runs before the rename so that `path` never holds a file with
    // untyped errors.
    if (!writer.errorResults().empty() && !TypeErrorResults(temp, writer.errorResults())) {
        QFile::remove(temp);
        CannotWrite(path, QStringLiteral("error results"));
    }
    // Replaces an existing file in one step.
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        CannotWrite(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

} // namespace sheet

/*
 * Draws a sheet through a QPainter: the cells pane by pane, then the selection, the drawing
 * objects, the split lines and the headings. PaintSheet builds a short-lived Painter whose run
 * fixes that order, so later layers cover earlier ones, and positions come from the ViewLayout,
 * which must already be updated for the same sheet. Cell texts that aren't rotated, and headings,
 * go through one shared cache of laid-out texts, placed to match QPainter::drawText, with drawText
 * itself as the fallback for texts the cache declines. The cache has no lock, so painting is to
 * stay on one thread.
 */
#include "platform/sheet/view/SheetViewPainter.h"

#include "platform/sheet/Workbook.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sheet {

namespace {

const QColor GridColor(208, 208, 208);
const QColor HeadingColor(238, 238, 238);
const QColor HeadingSelectedColor(210, 220, 235);
const QColor HeadingLineColor(170, 170, 170);
// Partly transparent, since it is laid over texts and fills that are already drawn and must stay
// readable.
const QColor SelectionTint(40, 100, 210, 50);
const QColor ActiveFrame(20, 60, 140);
const QColor SplitColor(90, 90, 90);
// Pixels kept free left and right of a cell's text; the zoom doesn't change them.
constexpr int Padding = 2;
const QColor ChartSeriesColors[] = {QColor(70, 110, 190), QColor(200, 80, 60),  QColor(100, 160, 80),
                                    QColor(220, 160, 40), QColor(130, 90, 170), QColor(60, 160, 170)};
// The categories, and the series, a chart draws at most, however large its source.
constexpr int ChartMaxLines = 500;

// A line's height as QPainter::drawText counts it: unrounded, unlike QTextLine::height().
qreal LineHeight(const QTextLine& line)
{
    return line.ascent() + line.descent();
}

// A text laid out as QPainter::drawText lays it out, and the size of its lines.
struct ShapedText {
    ShapedText(const QString& text, const QFont& font) : layout(text, font) {}
    QTextLayout layout;
    // Filled in by Wrap. A layout from Shape leaves it unset, and drawLine measures its line
    // directly instead.
    QSizeF size; // the widest line and the lines' height
};

// Cell and heading texts laid out once and kept across paints, by text, font and the box
// they wrap in: a text painted again only draws its glyphs. Two generations keep what
// recent paints used.
class ShapedTexts {
public:
    // The layout of `text` in `font` (a font of the painter's device, named by `fontKey`):
    // on one unbounded line without `wrapBox`, else word-wrapped in its width, the lines
    // past its height left out. Null for a text that QPainter::drawText would change first
    // (tabs, length variants, and line breaks on one line).
    const ShapedText* find(const QString& text, const QFont& font, const QString& fontKey,
                           std::optional<QSize> wrapBox = {})
    {
        // Whether a line break is acceptable depends on the mode: "A\nB" is laid out when a box is
        // given and yields null without one, which sends the caller to QPainter::drawText.
        const bool wrapped = wrapBox.has_value();
        if (std::any_of(text.begin(), text.end(), [&](QChar c) {
                return (c.unicode() < 0x20 && !(wrapped && c == QLatin1Char('\n'))) || c.unicode() == 0x9c;
            }))
            return nullptr;
        Key key{text, fontKey, wrapBox};
        // The map holds unique_ptrs, so a returned pointer survives rehashing. It can be freed
        // once two later generation changes have passed, so callers should draw with it soon and
        // not store it.
        if (auto it = recent_.find(key); it != recent_.end())
            return it->second.get();
        std::unique_ptr<ShapedText> shaped;
        // A hit in the older generation moves to the recent one, so a text still in use outlives
        // the next change of generation without being laid out again.
        if (auto it = older_.find(key); it != older_.end()) {
            shaped = std::move(it->second);
            older_.erase(it);
        } else {
            shaped = wrapped ? Wrap(text, font, *wrapBox) : Shape(text, font);
        }
        // A full recent generation becomes the older one and the previous older one is dropped,
        // which bounds the cache at 2 x 4096 layouts. The entry being returned was already taken
        // out of older_, so dropping that map can't destroy it.
        if (recent_.size() >= GenerationSize)
            older_ = std::exchange(recent_, {});
        return recent_.emplace(std::move(key), std::move(shaped)).first->second.get();
    }

private:
    static constexpr size_t GenerationSize = 4096;
    struct Key {
        QString text;
        QString font;
        std::optional<QSize> box;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const
        {
            // A missing box hashes as (-1, -1). A real box of that size would merely share the
            // hash, as operator== still tells an empty optional from a filled one.
            const QSize box = k.box.value_or(QSize(-1, -1));
            return qHashMulti(0, k.text, k.font, box.width(), box.height());
        }
    };
    using Layouts = std::unordered_map<Key, std::unique_ptr<ShapedText>, KeyHash>;

    // `text` ready to be laid out left to right, its shaping kept.
    static std::unique_ptr<ShapedText> Laid(const QString& text, const QFont& font)
    {
        auto shaped = std::make_unique<ShapedText>(text, font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        shaped->layout.setTextOption(option);
        // Keeps the shaped glyphs after endLayout; without it a later draw would have to shape the
        // text again and the cache would save little.
        shaped->layout.setCacheEnabled(true);
        return shaped;
    }

    // Laid out as QPainter::drawText lays out a single line: left to right, unbounded.
    static std::unique_ptr<ShapedText> Shape(const QString& text, const QFont& font)
    {
        auto shaped = Laid(text, font);
        QTextLayout& layout = shaped->layout;
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        return shaped;
    }

    // Laid out as QPainter::drawText word-wraps a text in a box: a line break starts a new
    // line, lines start on whole pixels and stop once they fill the box's height.
    static std::unique_ptr<ShapedText> Wrap(QString text, const QFont& font, QSize box)
    {
        // QTextLayout breaks lines at LineSeparator, not at a newline character. One character
        // replaces one, so text positions stay the same.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        auto shaped = Laid(text, font);
        QTextLayout& layout = shaped->layout;
        const qreal leading = QFontMetricsF(font).leading();
        qreal width = 0, height = -leading;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The box can have a negative width: a column 3 pixels wide less the padding on both
            // sides leaves -1.
            line.setLineWidth(std::max(0, box.width()));
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += LineHeight(line);
            width = std::max(width, line.naturalTextWidth());
            // The line that reaches the box's height is kept and the following ones are left out.
            // In a box 30 high, lines at 0 to 14.5 and 16 to 30.5 are made, then the loop ends.
            if (height >= box.height())
                break;
        }
        layout.endLayout();
        shaped->size = QSizeF(width, height);
        return shaped;
    }

    Layouts recent_, older_;
};

ShapedTexts& Shaped()
{
    // One cache serves all painters in the process, which works because the keys carry the font
    // and the device's resolution. It is built on first use.
    static ShapedTexts texts;
    return texts;
}

// A frozen or scrolled pane: the rows and columns it shows and where.
struct Pane {
    // Panes from makePanes have at least one row and one column, and the painting methods call
    // front() and back() on that assumption.
    std::vector<Band> rows;
    std::vector<Band> cols;
    QRect rect;
};

QPen LinePen(const BorderLine& line)
{
    QPen pen(ToQColor(line.color, Qt::black));
    // Square caps carry a line half its width past its ends, so thick borders meeting at a corner
    // leave no notch.
    pen.setCapStyle(Qt::SquareCap);
    switch (line.style) {
    case LineStyle::Medium: pen.setWidth(2); break;
    case LineStyle::Thick: pen.setWidth(3); break;
    case LineStyle::Dashed: pen.setStyle(Qt::DashLine); break;
    case LineStyle::Dotted: pen.setStyle(Qt::DotLine); break;
    case LineStyle::Hair:
        pen.setStyle(Qt::DotLine);
        pen.setColor(pen.color().lighter(150));
        break;
    default: break;
    }
    return pen;
}

// Lives for one PaintSheet call. It holds references to the sheet, layout and options, so these
// must outlast run, and its font cache relies on the zoom staying fixed during the paint.
class Painter {
public:
    Painter(QPainter& p, const Sheet& s, const ViewLayout& l, const PaintOptions& o)
        : p_(p), sheet_(s), layout_(l), options_(o), workbook_(s.workbook())
    {
    }

    // A text may run over neighbouring cells, so the fills of a whole pane come before its texts;
    // cell by cell, the next cell's fill would cover the overrun. Fills hide the grid lines
    // beneath them, and borders follow the texts so that neither hides them.
    void run()
    {
        const QRect cells(layout_.headerWidth(), layout_.headerHeight(), layout_.area().width() - layout_.headerWidth(),
                          layout_.area().height() - layout_.headerHeight());
        p_.fillRect(cells, Qt::white);
        const std::vector<Pane> panes = makePanes();
        for (const Pane& pane : panes) {
            p_.save();
            p_.setClipRect(pane.rect);
            if (sheet_.showGrid())
                grid(pane);
            fills(pane);
            texts(pane);
            borders(pane);
            p_.restore();
        }
        if (options_.showSelection)
            for (const Pane& pane : panes) {
                p_.save();
                p_.setClipRect(pane.rect);
                selection(pane);
                p_.restore();
            }
        objects();
        splits();
        headings();
    }

private:
    std::vector<Pane> makePanes() const
    {
        // Index 0 takes the frozen lines and index 1 the scrolled ones.
        std::vector<Band> rowSets[2], colSets[2];
        for (const Band& b : layout_.rows())
            rowSets[b.index > layout_.frozenRows() ? 1 : 0].push_back(b);
        for (const Band& b : layout_.cols())
            colSets[b.index > layout_.frozenCols() ? 1 : 0].push_back(b);
        std::vector<Pane> panes;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                // Combinations without rows or columns are skipped. With two frozen rows shown and
                // no frozen columns, two panes result: frozen rows over scrolled rows.
                if (rowSets[r].empty() || colSets[c].empty())
                    continue;
                Pane pane{rowSets[r], colSets[c], {}};
                // Frozen lines larger than the view put the start of the scrolled pane past its
                // edge, so the pane's rectangle has to be cut to the area.
                pane.rect = layout_.paneRectFor(rowSets[r].front().index, colSets[c].front().index)
                                .intersected(QRect(QPoint(0, 0), layout_.area()));
                panes.push_back(std::move(pane));
            }
        return panes;
    }

    static QRect CellRect(const Band& row, const Band& col) { return QRect(col.pos, row.pos, col.size, row.size); }

    // A solid line one pixel wide, across or down, drawn as QPainter::drawLine draws it with
    // a pen of `color`: on a device of whole pixels, the pixels it covers filled.
    void straightLine(QPoint from, QPoint to, const QColor& color)
    {
        const QTransform& t = p_.deviceTransform();
        // The shortcut holds for a transform that does no more than shift by whole pixels. Under a
        // scale, a rotation or a fractional shift a one-pixel line no longer matches whole device
        // pixels, so drawLine takes over.
        if (t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) && t.dy() == std::round(t.dy())) {
            // Both end points are included: a line from (5, 9) to (20, 9) fills 16 x 1 pixels.
            // Taking the minimum and maximum makes the order of the ends irrelevant.
            p_.fillRect(QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                              QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y()))),
                        color);
            return;
        }
        p_.setPen(color);
        p_.drawLine(from, to);
    }

    void grid(const Pane& pane)
    {
        const int left = pane.cols.front().pos, right = pane.cols.back().pos + pane.cols.back().size - 1;
        const int top = pane.rows.front().pos, bottom = pane.rows.back().pos + pane.rows.back().size - 1;
        // Grid lines use the last pixel of a cell: a row at 20 that is 18 high has its line at 37.
        // The borders rely on the same position.
        for (const Band& r : pane.rows)
            straightLine({left, r.pos + r.size - 1}, {right, r.pos + r.size - 1}, GridColor);
        for (const Band& c : pane.cols)
            straightLine({c.pos + c.size - 1, top}, {c.pos + c.size - 1, bottom}, GridColor);
    }

    void fills(const Pane& pane)
    {
        for (const Band& r : pane.rows)
            for (const Band& c : pane.cols) {
                // The format is asked for by position rather than from a stored cell, so cells
                // without content show their fill too.
                const Fill& fill = sheet_.format(r.index, c.index).fill;
                if (fill.pattern <= 0)
                    continue;
                const QRect rect = CellRect(r, c);
                if (fill.pattern == 1) {
                    p_.fillRect(rect, ToQColor(fill.foreground, Qt::white));
                } else {
                    // A hatching brush paints just its strokes, so the background colour has to go
                    // down first.
                    p_.fillRect(rect, ToQColor(fill.background, Qt::white));
                    p_.fillRect(rect, QBrush(ToQColor(fill.foreground, Qt::black), PatternBrushStyle(fill.pattern)));
                }
            }
    }

    // A cell format's font, and once drawn, the painter's resolution of it and its key.
    struct CellFont {
        // font is set up in fontOf. drawn and key stay empty until text() first needs them,
        // because the painter resolves the font against its device.
        QFont font;
        QFont drawn;
        QString key;
    };

    // Takes the format index stored in the cell, so cells sharing a format share one entry per
    // paint. The returned reference is good until the next call, as an insertion may move the
    // entries.
    CellFont& fontOf(std::uint32_t index)
    {
        auto it = fonts_.find(index);
        if (it == fonts_.end()) {
            const Font& f = workbook_.formats().at(index).font;
            QFont font(f.name);
            // Sizes are stored in twentieths of a point: 200 at a zoom of 1.5 gives 15 points. The
            // lower bound matters because QFont refuses sizes of 0 or less.
            font.setPointSizeF(std::max(1.0, f.size / 20.0 * options_.zoom));
            font.setBold(f.bold);
            font.setItalic(f.italic);
            font.setUnderline(f.underline);
            font.setStrikeOut(f.strikeout);
            it = fonts_.insert(index, {font, {}, {}});
        }
        return it.value();
    }

    bool isBlank(int row, int col) const
    {
        // A cell that has nothing but a format counts as blank and lets a text run over it. A
        // formula with an empty result does not, and stops the overrun.
        const Cell* cell = sheet_.cellAt(row, col);
        return !cell || (cell->value.isEmpty() && !cell->formula);
    }

    // How far a text may run over the empty cells beside its own: the rectangle it may use.
    // The pane's columns from `right` on lie to its right, those before `left` to its left.
    QRect spill(const Pane& pane, size_t right, size_t left, int row, const QRect& own, int needed, HAlign align) const
    {
        QRect room = own;
        const bool centred = align == HAlign::Center || align == HAlign::CenterAcross;
        // Pixels missing beyond the cell, per side when centred: a text needing 100 in a cell of
        // 60 wants 40 on one side, or 20 on both. The loops below stop as soon as this is reached
        // or a filled cell is met. Hidden columns have no band, so they neither add room nor
        // block.
        const int wanted = centred ? (needed - own.width()) / 2 : needed - own.width();
        if (align != HAlign::Right)
            for (size_t i = right; i < pane.cols.size() && room.right() - own.right() < wanted; ++i) {
                if (!isBlank(row, pane.cols[i].index))
                    break;
                room.setRight(pane.cols[i].pos + pane.cols[i].size - 1);
            }
        // Testing before decrementing lets the unsigned index walk from left - 1 down to 0 without
        // wrapping round.
        if (align == HAlign::Right || centred)
            for (size_t i = left; i-- > 0 && own.left() - room.left() < wanted;) {
                if (!isBlank(row, pane.cols[i].index))
                    break;
                room.setLeft(pane.cols[i].pos);
            }
        return room;
    }

    void texts(const Pane& pane)
    {
        const FormatSettings& settings = workbook_.formatSettings();
        const int colFirst = pane.cols.front().index, colLast = pane.cols.back().index;
        // The first column this pane would show if nothing were scrolled away. Columns from here
        // to colFirst - 1 are out of sight but may hold a text that reaches into the pane.
        const int paneStart = colFirst > layout_.frozenCols() ? layout_.frozenCols() + 1 : 1;
        for (const Band& r : pane.rows) {
            // a text left of the pane may run into it
            if (colFirst > paneStart) {
                // Overwritten at each filled cell, so it ends up as the one nearest to the pane,
                // provided visitCells goes through a row from left to right.
                const Cell* before = nullptr;
                sheet_.visitCells(Range{r.index, paneStart, r.index, colFirst - 1}, [&](int, const Cell& cell) {
                    if (!cell.value.isEmpty() || cell.formula)
                        before = &cell;
                });
                // Numbers don't run over; text() shows them as # signs when they don't fit. If the
                // nearest filled cell isn't a text, nothing further left matters, because that
                // cell would block it.
                if (before && before->value.isText()) {
                    const CellFormat& format = workbook_.formats().at(before->format);
                    const FormattedText shown = FormatValue(before->value, format.numberFormat, settings);
                    // The rectangle lies left of the pane, where colLeft adds up positions off the
                    // screen; a hidden column gives an empty one and is skipped. Passing 0 for
                    // both right and left means that the pane's columns all lie to the right of
                    // the cell.
                    const QRect own(layout_.colLeft(before->col), r.pos, layout_.colSize(before->col), r.size);
                    if (!shown.text.isEmpty() && !own.isEmpty())
                        text(pane, 0, 0, r, *before, format, shown, own);
                }
            }
            size_t bandIndex = 0;
            sheet_.visitCells(Range{r.index, colFirst, r.index, colLast}, [&](int, const Cell& cell) {
                // Cells and bands are walked together, so the index moves forward within a row and
                // starts again at 0 for the next. This too needs the cells in ascending column
                // order.
                while (bandIndex < pane.cols.size() && pane.cols[bandIndex].index < cell.col)
                    ++bandIndex;
                if (bandIndex == pane.cols.size() || pane.cols[bandIndex].index != cell.col)
                    return; // hidden column
                const CellFormat& format = workbook_.formats().at(cell.format);
                const FormattedText shown = FormatValue(cell.value, format.numberFormat, settings);
                if (shown.text.isEmpty())
                    return;
                text(pane, bandIndex + 1, bandIndex, r, cell, format, shown, CellRect(r, pane.cols[bandIndex]));
            });
        }
    }

    // A text centred across the selection owns the blank cells after it that are centred across too.
    QRect acrossCells(const Pane& pane, size_t right, int row, QRect own) const
    {
        // With a title in column 1 and blank cells in 2 and 3 that are also centred across, the
        // rectangle grows over the three columns. The first filled or differently aligned cell
        // ends it, as does the pane's last column.
        for (size_t i = right; i < pane.cols.size(); ++i) {
            const int col = pane.cols[i].index;
            if (!isBlank(row, col) || sheet_.format(row, col).alignment.horizontal != HAlign::CenterAcross)
                break;
            own.setRight(pane.cols[i].pos + pane.cols[i].size - 1);
        }
        return own;
    }

    // The text of a cell whose rectangle is `own`; the pane's columns from `right` on lie to
    // its right, those before `left` to its left.
    void text(const Pane& pane, size_t right, size_t left, const Band& row, const Cell& cell, const CellFormat& format,
              const FormattedText& shown, QRect own)
    {
        const Alignment& a = format.alignment;
        HAlign h = a.horizontal;
        // General alignment follows the value's type: numbers right, texts left, other values
        // centred.
        if (h == HAlign::General)
            h = cell.value.isNumber() ? HAlign::Right : cell.value.isText() ? HAlign::Left : HAlign::Center;
        // Rotated and wrapped texts keep to their own cell, so the rectangle isn't widened for
        // them.
        if (h == HAlign::CenterAcross && a.orientation == 0 && !a.wrap)
            own = acrossCells(pane, right, row.index, own);
        // The last pixel row belongs to the grid line, so the text stays above it.
        const QRect inner = own.adjusted(Padding, 0, -Padding, -1);
        CellFont& font = fontOf(cell.format);
        // A colour chosen by the number format, for example for negative values, takes precedence
        // over the font's colour.
        const QColor color = shown.colorIndex > 0 ? ToQColor(workbook_.paletteColor(shown.colorIndex))
                                                  : ToQColor(format.font.color, Qt::black);
        int flags = a.vertical == VAlign::Top      ? Qt::AlignTop
                    : a.vertical == VAlign::Center ? Qt::AlignVCenter
                                                   : Qt::AlignBottom;
        QString text = shown.text;
        p_.save();
        p_.setFont(font.font);
        p_.setPen(color);
        if (a.orientation != 0) {
            p_.setClipRect(own, Qt::IntersectClip);
            // Orientation 255 stacks the characters upright, one per line; other non-zero values
            // are angles in degrees.
            if (a.orientation == 255) {
                QStringList letters;
                for (const QChar ch : text)
                    letters << QString(ch);
                p_.drawText(inner, flags | Qt::AlignHCenter, letters.join(QLatin1Char('\n')));
            } else {
                p_.translate(own.center());
                // QPainter turns clockwise for positive angles, so the sign is reversed to make
                // positive orientations read upwards.
                p_.rotate(-a.orientation);
                // Past 45 degrees the text runs mainly along the cell's height, so the box is
                // turned as well: a cell of 60 x 200 gives a box of 200 x 60 in the rotated
                // coordinates.
                const bool upright = std::abs(a.orientation) > 45;
                const QSize size = upright ? QSize(own.height(), own.width()) : own.size();
                p_.drawText(QRect(QPoint(-size.width() / 2, -size.height() / 2), size), Qt::AlignCenter, text);
            }
            p_.restore();
            return;
        }
        // Done once per format and paint, and after setFont, because drawnFontKey reads the
        // painter's current font.
        if (font.key.isEmpty()) {
            font.drawn = p_.font();
            font.key = drawnFontKey();
        }
        // Wrapped texts are cut at the cell and never reach the overrun logic below. Justified
        // ones come here too and are drawn left-aligned.
        if (a.wrap || h == HAlign::Justify) {
            p_.setClipRect(own, Qt::IntersectClip);
            drawWrapped(inner,
                        flags | (h == HAlign::Right    ? Qt::AlignRight
                                 : h == HAlign::Center ? Qt::AlignHCenter
                                                       : Qt::AlignLeft),
                        text, font.drawn, font.key);
            p_.restore();
            return;
        }
        const QFontMetrics metrics(font.font);
        const ShapedText* shaped = nullptr;
        // The text's width, from the layout it will be drawn with where there is one.
        const auto measure = [&] {
            // Also sets shaped, which is what gets drawn at the end, so measure() must run again
            // after a change to text. Otherwise the old text would be painted.
            shaped = Shaped().find(text, font.drawn, font.key);
            return shaped ? qRound(shaped->layout.lineAt(0).cursorToX(int(text.size())))
                          : metrics.horizontalAdvance(text);
        };
        int width = measure();
        QRect room = own;
        if (h == HAlign::Fill) {
            if (width > 0 && width < inner.width()) {
                // Whole copies only: 100 pixels of room and a text 30 wide give three. The new
                // width isn't needed, as the text is then aligned left; measure() is called to
                // renew shaped.
                text = text.repeated(inner.width() / width);
                measure();
            }
            h = HAlign::Left;
        } else if (width > inner.width()) {
            if (cell.value.isNumber()) {
                // A number cut off at the edge could be read as another number, so it is replaced:
                // 50 pixels of room and a sign 8 wide give six signs. The lower bounds prevent a
                // division by zero and an empty text in very narrow columns.
                const int hash = std::max(1, metrics.horizontalAdvance(QLatin1Char('#')));
                text = QString(std::max(1, inner.width() / hash), QLatin1Char('#'));
                width = measure();
            } else {
                // Padding is added because spill compares with the full cell width, not with
                // inner.
                room = spill(pane, right, left, row.index, own, width + 2 * Padding, h);
            }
        }
        QRect area = inner;
        switch (h) {
        case HAlign::Right:
            // Only the left edge moves, so the text still ends at its own cell's right side and
            // grows leftwards.
            area.setLeft(room.left() + Padding);
            flags |= Qt::AlignRight;
            break;
        case HAlign::Center:
        case HAlign::CenterAcross:
            // Placed around the middle of the cell, not of the room, which may have grown on one
            // side only. One extra pixel on either side absorbs rounding: a centre of 50 and a
            // width of 40 give 42 pixels from 29.
            area = QRect(inner.center().x() - width / 2 - 1, inner.top(), width + 2, inner.height());
            flags |= Qt::AlignHCenter;
            break;
        default:
            area.setRight(room.right() - Padding);
            flags |= Qt::AlignLeft;
            break;
        }
        // Where the overrun stopped at a filled cell, this cuts the text at that cell's edge.
        p_.setClipRect(room, Qt::IntersectClip);
        if (shaped)
            drawLine(shaped->layout, area, flags);
        else
            p_.drawText(area, flags | Qt::TextSingleLine | Qt::TextDontClip, text);
        p_.restore();
    }

    // The key of the painter's font as drawn on its device.
    QString drawnFontKey() const
    {
        // The resolution is part of the key because the same font has other glyph sizes in pixels
        // on a device with a different resolution.
        return p_.font().key() + QLatin1Char('@') + QString::number(p_.device()->logicalDpiY());
    }

    // Where QPainter::drawText puts the top of lines `height` high in `r`.
    qreal linesTop(const QRectF& r, qreal height, int flags) const
    {
        qreal y = 0;
        if (flags & Qt::AlignBottom) {
            y = r.height() - height;
        } else if (flags & Qt::AlignVCenter) {
            y = (r.height() - height) / 2;
            const QTransform& t = p_.transform();
            if (t.type() <= QTransform::TxScale && t.m22() != 0)
                y = -qRound(-y * t.m22()) / t.m22();
        }
        return y;
    }

    // Where QPainter::drawText puts the start of a line `width` wide in `r`.
    static qreal LineStart(const QRectF& r, qreal width, int flags)
    {
        // Negative when the line is wider than the rectangle: the line then sticks out on the
        // left, or on both sides when centred.
        if (flags & Qt::AlignRight)
            return r.width() - width;
        if (flags & Qt::AlignHCenter)
            return (r.width() - width) / 2;
        return 0;
    }

    // A laid-out line placed in `area` as QPainter::drawText places a single line.
    void drawLine(const QTextLayout& layout, const QRect& area, int flags)
    {
        const QTextLine line = layout.lineAt(0);
        const QRectF r(area);
        line.draw(&p_, QPointF(r.x() + LineStart(r, line.horizontalAdvance(), flags),
                               r.y() + linesTop(r, LineHeight(line), flags)));
    }

    // `text` drawn as QPainter::drawText(area, flags | Qt::TextWordWrap, text) draws it, in the
    // painter's font `font` named by `fontKey`.
    void drawWrapped(const QRect& area, int flags, const QString& text, const QFont& font, const QString& fontKey)
    {
        if (text.isEmpty())
            return;
        // The box is part of the cache key, so the same text is laid out anew when its cell
        // changes size.
        const ShapedText* shaped = Shaped().find(text, font, fontKey, area.size());
        if (!shaped) {
            p_.drawText(area, flags | Qt::TextWordWrap, text);
            return;
        }
        const QRectF r(area);
        const qreal top = r.y() + linesTop(r, shaped->size.height(), flags);
        // the lines are cut at the area's edges when they run over them
        const bool clip =
            !r.contains(QRectF(QPointF(r.x() + LineStart(r, shaped->size.width(), flags), top), shaped->size));
        if (clip) {
            p_.save();
            p_.setClipRect(r, Qt::IntersectClip);
        }
        const QTextLayout& layout = shaped->layout;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // All lines get the same top, because draw adds the line's own position, which Wrap
            // has set; adding an offset per line here would count it twice.
            line.draw(&p_, QPointF(r.x() + LineStart(r, line.horizontalAdvance(), flags), top));
        }
        if (clip)
            p_.restore();
    }

    void borderLine(const BorderLine& line, QPoint from, QPoint to, bool horizontal)
    {
        if (line.style == LineStyle::None)
            return;
        if (line.style == LineStyle::Thin || line.style == LineStyle::Double) {
            const QColor color = ToQColor(line.color, Qt::black);
            if (line.style == LineStyle::Double) {
                // A double border leaves the edge itself free and draws on both sides of it: an
                // edge at y = 37 gives lines at 36 and 38.
                const QPoint shift = horizontal ? QPoint(0, 1) : QPoint(1, 0);
                straightLine(from - shift, to - shift, color);
                straightLine(from + shift, to + shift, color);
            } else {
                straightLine(from, to, color);
            }
            return;
        }
        p_.setPen(LinePen(line));
        p_.drawLine(from, to);
    }

    void borders(const Pane& pane)
    {
        for (const Band& r : pane.rows)
            for (const Band& c : pane.cols) {
                const Borders& b = sheet_.format(r.index, c.index).borders;
                // Skips cells without borders before working out any rectangle, as this runs for
                // every visible cell.
                if (b == Borders{})
                    continue;
                const QRect rect = CellRect(r, c);
                // The top and left edges are the last pixels of the cells above and to the left,
                // so two neighbours draw their common border on the same line. Where both define
                // one, the lower or right-hand cell is drawn later and covers the other.
                const int left = rect.left() - 1, top = rect.top() - 1, right = rect.right(), bottom = rect.bottom();
                borderLine(b.top, {left, top}, {right, top}, true);
                borderLine(b.bottom, {left, bottom}, {right, bottom}, true);
                borderLine(b.left, {left, top}, {left, bottom}, false);
                borderLine(b.right, {right, top}, {right, bottom}, false);
            }
    }

    // The part of a range a pane shows, in pixels; empty when none.
    static QRect PaneRect(const Pane& pane, const Range& range)
    {
        const Band* top = nullptr;
        const Band* bottom = nullptr;
        const Band* left = nullptr;
        const Band* right = nullptr;
        // Bands come in ascending order, so the first match is the top edge and the last match the
        // bottom one. Parts of the range that are hidden or scrolled away simply have no band.
        for (const Band& b : pane.rows)
            if (b.index >= range.row1 && b.index <= range.row2) {
                if (!top)
                    top = &b;
                bottom = &b;
            }
        for (const Band& b : pane.cols)
            if (b.index >= range.col1 && b.index <= range.col2) {
                if (!left)
                    left = &b;
                right = &b;
            }
        if (!top || !left)
            return {};
        return QRect(QPoint(left->pos, top->pos), QPoint(right->pos + right->size - 1, bottom->pos + bottom->size - 1));
    }

    void selection(const Pane& pane)
    {
        const Selection& sel = sheet_.selection();
        // While drawing objects are selected they carry the handles, and the cell selection isn't
        // shown.
        if (!sheet_.selectedObjects().empty())
            return;
        const CellRef active = sel.active;
        // A selection of just the active cell gets the thick frame below and no tint.
        const bool single = sel.areas.size() == 1 && sel.areas.front() == Range::cell(active.row, active.col);
        for (const Range& area : sel.areas) {
            const QRect rect = PaneRect(pane, area);
            if (rect.isEmpty() || single)
                continue;
            const QRect activeRect = PaneRect(pane, Range::cell(active.row, active.col));
            p_.save();
            // Cuts the active cell out of the tinted region, so it keeps its own colours inside
            // the selection.
            if (!activeRect.isEmpty()) {
                QRegion region(rect);
                region -= QRegion(activeRect);
                p_.setClipRegion(region, Qt::IntersectClip);
            }
            p_.fillRect(rect, SelectionTint);
            p_.restore();
            // A thin outline goes round a single area; several areas are marked by the tint alone.
            if (sel.areas.size() == 1) {
                p_.setPen(QPen(ActiveFrame, 1));
                p_.setBrush(Qt::NoBrush);
                p_.drawRect(rect.adjusted(0, 0, -1, -1));
            }
        }
        const QRect activeRect = PaneRect(pane, Range::cell(active.row, active.col));
        if (!activeRect.isEmpty()) {
            p_.setPen(QPen(ActiveFrame, 2));
            p_.setBrush(Qt::NoBrush);
            p_.drawRect(activeRect.adjusted(0, 0, -1, -1));
        }
    }

    // Objects scroll with the pane of their top-left corner and are cut at its edges.
    void objects()
    {
        const auto& selected = sheet_.selectedObjects();
        const QRect area(QPoint(0, 0), layout_.area());
        // Drawn in list order, so an object covers those before it where they overlap.
        for (const DrawingObject& o : sheet_.objects()) {
            if (!o.visible)
                continue;
            // Object coordinates count in cells from 0. With two frozen columns, 1.5 lies in
            // column 2 and is frozen, while 2.0 is the start of column 3 and scrolls. The minimum
            // is used because the corners may be stored in either order.
            const bool frozenCol = std::min(o.x1, o.x2) < layout_.frozenCols();
            const bool frozenRow = std::min(o.y1, o.y2) < layout_.frozenRows();
            // The clip begins at the pane's left and top edges but reaches the area's bottom right
            // corner, so an object that starts in a frozen pane can extend over the scrolled ones.
            const QRect clip(QPoint(frozenCol ? layout_.headerWidth() : layout_.scrollX(),
                                    frozenRow ? layout_.headerHeight() : layout_.scrollY()),
                             area.bottomRight());
            p_.save();
            p_.setClipRect(clip);
            object(o);
            if (std::find(selected.begin(), selected.end(), o.id) != selected.end()) {
                const QRectF r = ObjectRect(o, layout_).normalized();
                p_.setPen(Qt::black);
                p_.setBrush(Qt::white);
                for (const QPointF corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
                    p_.drawRect(QRectF(corner - QPointF(3, 3), QSizeF(6, 6)));
            }
            p_.restore();
        }
    }

    void object(const DrawingObject& o)
    {
        // Both forms are needed: a line from bottom left to top right has its corners in that
        // order, and normalizing would turn it into the other diagonal. The remaining shapes need
        // a positive width and height.
        const QRectF line = ObjectRect(o, layout_);
        const QRectF rect = line.normalized();
        QPen pen(ToQColor(o.lineColor, Qt::black));
        // A weight of 30 gives 2 pixels at full size and 1 at a zoom of 0.5; thinner results are
        // raised to 1.
        pen.setWidthF(std::max(1.0, o.lineWeight / 15.0 * options_.zoom));
        pen.setStyle(o.lineStyle == 0   ? Qt::NoPen
                     : o.lineStyle == 2 ? Qt::DashLine
                     : o.lineStyle == 3 ? Qt::DotLine
                                        : Qt::SolidLine);
        const QBrush brush = o.fillColor == AutoColor ? QBrush(Qt::NoBrush) : QBrush(ToQColor(o.fillColor));
        QFont font(o.font.name);
        font.setPointSizeF(std::max(1.0, o.font.size / 20.0 * options_.zoom));
        font.setBold(o.font.bold);
        font.setItalic(o.font.italic);
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing,
                         o.kind == DrawingObject::Kind::Line || o.kind == DrawingObject::Kind::Ellipse);
        p_.setPen(pen);
        p_.setBrush(brush);
        p_.setFont(font);
        switch (o.kind) {
        case DrawingObject::Kind::Line: p_.drawLine(line.topLeft(), line.bottomRight()); break;
        case DrawingObject::Kind::Rectangle: p_.drawRect(rect); break;
        case DrawingObject::Kind::Ellipse: p_.drawEllipse(rect); break;
        case DrawingObject::Kind::TextBox:
            // Without a fill colour a text box is white, whereas rectangles and ellipses then let
            // the cells show through.
            p_.setBrush(o.fillColor == AutoColor ? QBrush(Qt::white) : brush);
            p_.drawRect(rect);
            p_.setPen(ToQColor(o.font.color, Qt::black));
            p_.drawText(rect.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, o.text);
            break;
        case DrawingObject::Kind::CheckBox: {
            if (o.fillColor != AutoColor)
                p_.fillRect(rect, brush);
            // The box is at most 13 pixels wide whatever the zoom, and smaller in low objects so
            // that it stays inside them.
            const qreal side = std::min<qreal>(13, rect.height() - 2);
            const QRectF box(rect.left() + 2, rect.center().y() - side / 2, side, side);
            p_.setPen(Qt::black);
            // State 2 is a grey box without a tick, state 1 a white box with one, and other values
            // leave it empty.
            p_.setBrush(o.checked == 2 ? QBrush(QColor(200, 200, 200)) : QBrush(Qt::white));
            p_.drawRect(box);
            if (o.checked == 1) {
                p_.setRenderHint(QPainter::Antialiasing);
                p_.setPen(QPen(Qt::black, 2));
                p_.drawPolyline(QPolygonF({QPointF(box.left() + side * 0.2, box.top() + side * 0.5),
                                           QPointF(box.left() + side * 0.42, box.top() + side * 0.75),
                                           QPointF(box.left() + side * 0.8, box.top() + side * 0.25)}));
            }
            p_.setPen(ToQColor(o.font.color, Qt::black));
            // The box starts 2 pixels in, so an offset of side + 6 leaves 4 pixels between box and
            // text.
            p_.drawText(rect.adjusted(side + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, o.text);
            break;
        }
        case DrawingObject::Kind::ListBox: {
            p_.setPen(Qt::gray);
            p_.setBrush(Qt::white);
            p_.drawRect(rect);
            const int lineHeight = QFontMetrics(font).height();
            for (int i = 0; i < o.items.size(); ++i) {
                const QRectF item(rect.left() + 1, rect.top() + 1 + i * lineHeight, rect.width() - 2, lineHeight);
                // Items follow one another downwards, so the first that starts below the box ends
                // the loop.
                if (item.top() >= rect.bottom())
                    break;
                // selectedItem counts from 1; 0 highlights nothing.
                if (i + 1 == o.selectedItem) {
                    p_.fillRect(item, QColor(40, 100, 210));
                    p_.setPen(Qt::white);
                } else {
                    p_.setPen(Qt::black);
                }
                p_.drawText(item.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, o.items.at(i));
            }
            break;
        }
        case DrawingObject::Kind::Picture: {
            // Decoded from the stored bytes at every paint. Data that can't be decoded shows as an
            // outlined rectangle in the object's pen.
            const QImage image = QImage::fromData(o.picture);
            if (!image.isNull())
                p_.drawImage(rect, image);
            else
                p_.drawRect(rect);
            break;
        }
        case DrawingObject::Kind::Chart: chart(o, rect); break;
        }
        p_.restore();
    }

    // A chart of its source's current values: a series per column, a category per row, on a
    // scale that always holds zero.
    void chart(const DrawingObject& o, const QRectF& rect)
    {
        p_.setPen(Qt::black);
        p_.setBrush(Qt::white);
        p_.drawRect(rect);
        QRectF plot = rect.adjusted(6, 6, -6, -6);
        if (!o.text.isEmpty()) {
            const qreal titleHeight = QFontMetrics(p_.font()).height();
            p_.drawText(QRectF(plot.topLeft(), QSizeF(plot.width(), titleHeight)), Qt::AlignCenter, o.text);
            plot.setTop(plot.top() + titleHeight + 4);
        }
        // Also relied on to keep the divisions by categories and series, and the minimum and
        // maximum of the values, away from an empty source.
        if (!o.source.isValid() || plot.height() < 4 || plot.width() < 4)
            return;
        // The caps bound a paint at 500 x 500 values; rows and columns beyond them are left out.
        const int categories = std::min(o.source.row2 - o.source.row1 + 1, ChartMaxLines);
        const int series = std::min(o.source.col2 - o.source.col1 + 1, ChartMaxLines);
        // Stored row by row, so the value of category r and series c is at r * series + c.
        std::vector<double> values;
        for (int r = 0; r < categories; ++r)
            for (int c = 0; c < series; ++c)
                values.push_back(sheet_.value(o.source.row1 + r, o.source.col1 + c).asNumber());
        const auto [low, high] = std::ranges::minmax(values);
        // Pulls zero into the scale: values from 20 to 80 run from 0 to 80, and values from -20 to
        // 80 place the zero line a fifth of the way up. If all values are zero the span is 0, and
        // yOf returns the bottom instead of dividing by it.
        const double bottom = std::min(0.0, low);
        const double span = std::max(0.0, high) - bottom;
        const auto yOf = [&](double v) { return plot.bottom() - (span > 0 ? (v - bottom) / span : 0) * plot.height(); };
        const qreal slot = plot.width() / categories;
        p_.setPen(Qt::gray);
        p_.drawLine(QPointF(plot.left(), yOf(0)), QPointF(plot.right(), yOf(0)));
        p_.drawLine(plot.topLeft(), plot.bottomLeft());
        for (int c = 0; c < series; ++c) {
            const QColor color = ChartSeriesColors[size_t(c) % std::size(ChartSeriesColors)];
            QPolygonF points;
            for (int r = 0; r < categories; ++r) {
                const double v = values[size_t(r * series + c)];
                if (o.chartType == DrawingObject::ChartType::Lines) {
                    points << QPointF(plot.left() + slot * (r + 0.5), yOf(v));
                    continue;
                }
                // The bars of a category share 80 % of its slot, with 10 % free on either side: a
                // slot of 100 with two series has bars of 40 starting at 10 and 50.
                const qreal width = slot * 0.8 / series;
                // A bar spans from zero to its value. Taking the maximum for the top and the
                // minimum for the bottom gives negative values a proper rectangle hanging below
                // the zero line.
                p_.fillRect(QRectF(QPointF(plot.left() + slot * (r + 0.1) + width * c, yOf(std::max(v, 0.0))),
                                   QPointF(plot.left() + slot * (r + 0.1) + width * (c + 1), yOf(std::min(v, 0.0)))),
                            color);
            }
            // Points are collected for line charts only, so bar charts skip this.
            if (!points.isEmpty()) {
                p_.setRenderHint(QPainter::Antialiasing);
                p_.setPen(QPen(color, 2));
                p_.drawPolyline(points);
            }
        }
    }

    void splits()
    {
        // The lines use the last pixel before the scrolled panes and run across the whole area;
        // the headings, drawn next, cover their ends.
        p_.setPen(QPen(SplitColor, 1));
        if (layout_.frozenRows() > 0)
            p_.drawLine(0, layout_.scrollY() - 1, layout_.area().width(), layout_.scrollY() - 1);
        if (layout_.frozenCols() > 0)
            p_.drawLine(layout_.scrollX() - 1, 0, layout_.scrollX() - 1, layout_.area().height());
    }

    bool rowSelected(int row) const
    {
        // One selected cell in the row is enough; the row needn't be selected as a whole.
        for (const Range& r : sheet_.selection().areas)
            if (row >= r.row1 && row <= r.row2)
                return true;
        return false;
    }
    bool colSelected(int col) const
    {
        for (const Range& r : sheet_.selection().areas)
            if (col >= r.col1 && col <= r.col2)
                return true;
        return false;
    }

    // A heading in the painter's font `font`, named by `fontKey`.
    void heading(const QRect& rect, bool selected, const QString& text, const QFont& font, const QString& fontKey)
    {
        p_.fillRect(rect, selected && options_.showSelection ? HeadingSelectedColor : HeadingColor);
        straightLine(rect.topRight(), rect.bottomRight(), HeadingLineColor);
        straightLine(rect.bottomLeft(), rect.bottomRight(), HeadingLineColor);
        p_.setPen(Qt::black);
        drawWrapped(rect.adjusted(1, 0, -1, 0), Qt::AlignCenter, text, font, fontKey);
    }

    void headings()
    {
        QFont font = options_.headingFont;
        // Needs a heading font sized in points: one sized in pixels reports -1 here and would end
        // up at 1 point.
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * options_.zoom));
        p_.setFont(font);
        // Read back after setFont, so that the layouts are made with the font as resolved for the
        // painter's device, which is also what the key describes.
        const QFont drawn = p_.font();
        const QString key = drawnFontKey();
        const int hw = layout_.headerWidth(), hh = layout_.headerHeight();
        if (hh > 0) {
            p_.save();
            p_.setClipRect(QRect(hw, 0, layout_.area().width() - hw, hh));
            // Fills the strip behind the last column too, where no heading follows.
            p_.fillRect(QRect(hw, 0, layout_.area().width() - hw, hh), HeadingColor);
            for (const Band& c : layout_.cols())
                heading(QRect(c.pos, 0, c.size, hh), colSelected(c.index), sheet_.colHeading(c.index), drawn, key);
            p_.restore();
        }
        if (hw > 0) {
            p_.save();
            p_.setClipRect(QRect(0, hh, hw, layout_.area().height() - hh));
            p_.fillRect(QRect(0, hh, hw, layout_.area().height() - hh), HeadingColor);
            for (const Band& r : layout_.rows())
                heading(QRect(0, r.pos, hw, r.size), rowSelected(r.index), sheet_.rowHeading(r.index), drawn, key);
            p_.restore();
        }
        if (hw > 0 && hh > 0)
            heading(QRect(0, 0, hw, hh), false, QString(), drawn, key);
    }

    QPainter& p_;
    const Sheet& sheet_;
    const ViewLayout& layout_;
    const PaintOptions& options_;
    const Workbook& workbook_;
    QHash<std::uint32_t, CellFont> fonts_;
};

double UnitX(double x, const ViewLayout& layout)
{
    // The whole part counts the columns before the point and the fraction is the share of the next
    // one: 2.25 is a quarter into column 3. Values outside the sheet are extended from the first
    // or last column, so -0.5 lies half a column left of column 1. In a hidden column the fraction
    // has no effect.
    const int col = std::clamp(int(std::floor(x)) + 1, 1, MaxCols);
    return layout.colLeft(col) + (x - (col - 1)) * layout.colSize(col);
}

double UnitY(double y, const ViewLayout& layout)
{
    const int row = std::clamp(int(std::floor(y)) + 1, 1, MaxRows);
    return layout.rowTop(row) + (y - (row - 1)) * layout.rowSize(row);
}

} // namespace

QRectF ObjectRect(const DrawingObject& object, const ViewLayout& layout)
{
    // The corners keep their order, so width or height may be negative; callers that need a
    // regular rectangle normalize it.
    return QRectF(QPointF(UnitX(object.x1, layout), UnitY(object.y1, layout)),
                  QPointF(UnitX(object.x2, layout), UnitY(object.y2, layout)));
}

void PaintSheet(QPainter& painter, const Sheet& sheet, const ViewLayout& layout, const PaintOptions& options)
{
    Painter(painter, sheet, layout, options).run();
}

Qt::BrushStyle PatternBrushStyle(int pattern)
{
    // Patterns up to 1 are dealt with in fills and don't get here from there. Unknown numbers look
    // like pattern 2, so a cell with one still shows a hatching.
    switch (pattern) {
    case 2: return Qt::Dense4Pattern;
    case 3: return Qt::Dense3Pattern;
    case 4: return Qt::Dense5Pattern;
    case 5: return Qt::HorPattern;
    case 6: return Qt::VerPattern;
    case 7: return Qt::FDiagPattern;
    case 8: return Qt::BDiagPattern;
    case 9: return Qt::DiagCrossPattern;
    case 10: return Qt::CrossPattern;
    case 11: return Qt::Dense6Pattern;
    case 12: return Qt::Dense7Pattern;
    default: return Qt::Dense4Pattern;
    }
}

} // namespace sheet

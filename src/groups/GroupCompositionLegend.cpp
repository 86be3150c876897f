// The legend pictures of the composition: one shown for the kind of group and
// the window's mode, each a row of colour swatches with their captions.
#include "groups/GroupComposition.h"

#include "startup/GeneralUtilities.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <utility>
#include <vector>

namespace groups {

using startup::Text;

namespace {

// Sizes in pixels. The gap stands once between a swatch and its caption, and twice after the
// caption.
constexpr int SwatchSize = 12;
constexpr int Gap = 4;
constexpr int PictureHeight = 18;

// The fills of the composition's cells (RGB).
constexpr QRgb ReadOnlyFill = qRgb(224, 224, 224);
constexpr QRgb EntryFill = qRgb(255, 255, 255);
constexpr QRgb OrangeFill = qRgb(255, 224, 192);
constexpr QRgb CyanFill = qRgb(0, 255, 255);
constexpr QRgb PriceBookFill = qRgb(255, 255, 192);

using Swatches = std::vector<std::pair<QRgb, int>>;

// Image1(0) to Image1(5): browse plain, browse calculation, browse price book, edit plain,
// edit calculation, edit price book.
const std::array<Swatches, LegendCount>& LegendSwatches()
{
    // The order must agree with the indexes LegendShown returns. The numbers beside the colours
    // are looked up with Text when a picture is painted.
    static const std::array<Swatches, LegendCount> swatches = {{{{ReadOnlyFill, 9096}},
                                                                {{OrangeFill, 9097}},
                                                                {{PriceBookFill, 9098}},
                                                                {{EntryFill, 9099}},
                                                                {{OrangeFill, 9100}, {CyanFill, 9101}},
                                                                {{PriceBookFill, 9102}}}};
    return swatches;
}

// The width is measured in a first pass and the swatches are painted in a second, so both must add
// up the same parts. A caption 50 pixels wide takes 12 + 4 + 50 + 8 = 74.
QPixmap LegendPicture(const Swatches& swatches, const QFont& font)
{
    const QFontMetrics metrics(font);
    int width = 0;
    for (const auto& [fill, text] : swatches)
        width += SwatchSize + Gap + metrics.horizontalAdvance(Text(text)) + 2 * Gap;
    // At least one pixel wide, since a pixmap without width is null and cannot be painted on.
    QPixmap picture(std::max(width, 1), PictureHeight);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setFont(font);
    int x = 0;
    for (const auto& [fill, text] : swatches) {
        // The outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's size, so
        // 11 gives a square of 12. It starts at (18 - 12) / 2 = 3 from the top.
        const QRect swatch(x, (PictureHeight - SwatchSize) / 2, SwatchSize - 1, SwatchSize - 1);
        painter.fillRect(swatch, QColor(fill));
        painter.setPen(Qt::black);
        painter.drawRect(swatch);
        x += SwatchSize + Gap;
        const int advance = metrics.horizontalAdvance(Text(text));
        painter.drawText(QRect(x, 0, advance, PictureHeight), Qt::AlignVCenter | Qt::AlignLeft, Text(text));
        x += advance + 2 * Gap;
    }
    return picture;
}

} // namespace

// The pictures are painted once, here, and start hidden; ShowLegend then merely chooses among
// them. The labels belong to Legend, and Legend to `parent`.
void GroupComposition::SetUpLegend(QWidget* parent)
{
    Legend = new QWidget(parent);
    auto* layout = new QHBoxLayout(Legend);
    layout->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < Image1.size(); ++i) {
        Image1[i] = new QLabel(Legend);
        Image1[i]->setObjectName(QStringLiteral("Image1_%1").arg(i));
        Image1[i]->setPixmap(LegendPicture(LegendSwatches()[i], Image1[i]->font()));
        Image1[i]->hide();
        layout->addWidget(Image1[i]);
    }
}

// The calculation group is tested first, so on a price-book base it still gets picture 1 or 4
// rather than 2 or 5.
int GroupComposition::LegendShown() const
{
    const bool edit = host_.InEditMode();
    if (IntelliGroup)
        return edit ? 4 : 1;
    if (priceBook_)
        return edit ? 5 : 2;
    return edit ? 3 : 0;
}

// To be called again when the mode or the kind of group changes, as nothing here follows them.
// LegendShown stays within 0 to 5, so exactly one label is made visible.
void GroupComposition::ShowLegend()
{
    const int shown = LegendShown();
    for (std::size_t i = 0; i < Image1.size(); ++i)
        Image1[i]->setVisible(int(i) == shown);
}

} // namespace groups

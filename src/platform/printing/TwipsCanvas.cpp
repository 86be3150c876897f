#include "platform/printing/TwipsCanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <map>
#include <optional>
#include <tuple>

namespace printing {

namespace {

constexpr double TwipsPerMillimetre = 1440 / 25.4;

bool SameFont(const TwipsFont& a, const TwipsFont& b)
{
    return a.Points == b.Points && a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline;
}

// The metrics of each listing font, made once: a listing measures most of its texts.
const QFontMetricsF& ListingMetrics(const TwipsFont& font)
{
    // Never destroyed: the fonts must not outlive the application object.
    static auto* made = new std::map<std::tuple<int, bool, bool, bool>, QFontMetricsF>;
    const auto key = std::make_tuple(font.Points, font.Bold, font.Italic, font.Underline);
    auto found = made->find(key);
    if (found == made->end())
        found = made->emplace(key, QFontMetricsF(ListingFont(font))).first;
    return found->second;
}

class PrinterCanvas : public TwipsCanvas {
public:
    explicit PrinterCanvas(QPrinter& printer) : printer_(printer) {}

    bool Begin()
    {
        printer_.setFullPage(true);
        if (!painter_.begin(&printer_))
            return false;
        const QRectF paper = printer_.pageLayout().fullRect(QPageLayout::Millimeter);
        width_ = paper.width() * TwipsPerMillimetre;
        height_ = paper.height() * TwipsPerMillimetre;
        SetUpPage();
        return true;
    }
    double PageWidth() const override { return width_; }
    double PageHeight() const override { return height_; }
    void DrawText(double x, double y, const QString& text) override
    {
        const QFontMetricsF& metrics = ListingMetrics(Font());
        if (!painterFont_ || !SameFont(*painterFont_, Font())) {
            painter_.setFont(ListingFont(Font()));
            painterFont_ = Font();
        }
        const QRectF box(x, y, metrics.horizontalAdvance(text), metrics.height());
        painter_.fillRect(box, Qt::white);
        painter_.drawText(QPointF(x, y + metrics.ascent()), text);
    }
    void FillRect(double x1, double y1, double x2, double y2) override
    {
        painter_.fillRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(), Qt::black);
    }
    bool NewPage() override
    {
        if (!printer_.newPage())
            return false;
        SetUpPage();
        painterFont_.reset();
        return true;
    }
    bool EndDocument() override { return painter_.end() && printer_.printerState() != QPrinter::Error; }

private:
    // Twips as the drawing unit.
    void SetUpPage()
    {
        const double scale = printer_.resolution() / (72.0 * TwipsPerPoint);
        painter_.resetTransform();
        painter_.scale(scale, scale);
        painter_.setPen(Qt::black);
    }

    QPrinter& printer_;
    QPainter painter_;
    std::optional<TwipsFont> painterFont_; // the painter's font, set again only when it changes
    double width_ = 0;
    double height_ = 0;
};

} // namespace

QFont ListingFont(const TwipsFont& font)
{
    QFont f(QStringLiteral("Liberation Sans"));
    // Latin text needs no shaping: measuring and drawing skip it, kerning and ligatures with it.
    f.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    // Pixels of the twips drawing unit: the size follows the painter's scale.
    f.setPixelSize(int(font.Points * TwipsPerPoint));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(false);
    return f;
}

double TextWidthInTwips(const TwipsFont& font, const QString& text)
{
    return ListingMetrics(font).horizontalAdvance(text);
}

std::unique_ptr<TwipsCanvas> OpenPrinterCanvas(QPrinter& printer)
{
    auto canvas = std::make_unique<PrinterCanvas>(printer);
    if (!canvas->Begin())
        return nullptr;
    return canvas;
}

void RecordingCanvas::DrawText(double x, double y, const QString& text)
{
    Texts.push_back({Page, x, y, text, Font()});
}

void RecordingCanvas::FillRect(double x1, double y1, double x2, double y2)
{
    Rects.push_back({Page, x1, y1, x2, y2});
}

bool RecordingCanvas::NewPage()
{
    if (Page + 1 == FailNewPageAt)
        return false;
    ++Page;
    return true;
}

bool RecordingCanvas::EndDocument()
{
    Ended = true;
    return true;
}

} // namespace printing

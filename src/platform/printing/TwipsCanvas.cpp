#include "platform/printing/TwipsCanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <array>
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

// The metrics of a listing font, made once, and the advances of its Latin characters: texts
// drawn without shaping measure as the sum of their characters.
struct ListingMeasure {
    explicit ListingMeasure(const TwipsFont& font) : Metrics(ListingFont(font)) { Advances.fill(-1); }

    double Width(const QString& text)
    {
        double width = 0;
        for (const QChar c : text) {
            if (c.unicode() >= Advances.size())
                return Metrics.horizontalAdvance(text);
            double& advance = Advances[c.unicode()];
            if (advance < 0)
                advance = Metrics.horizontalAdvance(c);
            width += advance;
        }
        return width;
    }

    QFontMetricsF Metrics;
    std::array<double, 0x250> Advances; // Latin scripts; -1 until measured
};

ListingMeasure& ListingMeasureOf(const TwipsFont& font)
{
    // Never destroyed: the fonts must not outlive the application object.
    static auto* made = new std::map<std::tuple<int, bool, bool, bool>, ListingMeasure>;
    const auto key = std::make_tuple(font.Points, font.Bold, font.Italic, font.Underline);
    auto found = made->find(key);
    if (found == made->end())
        found = made->emplace(key, ListingMeasure(font)).first;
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
    // Texts wait until a rectangle or the page's end: their white backgrounds are then
    // filled together, then the texts drawn, which keeps the printer's colour changes few.
    void DrawText(double x, double y, const QString& text) override { pending_.push_back({x, y, text, Font()}); }
    void FillRect(double x1, double y1, double x2, double y2) override
    {
        DrawPendingTexts();
        painter_.fillRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(), Qt::black);
    }
    bool NewPage() override
    {
        DrawPendingTexts();
        if (!printer_.newPage())
            return false;
        SetUpPage();
        return true;
    }
    bool EndDocument() override
    {
        DrawPendingTexts();
        return painter_.end() && printer_.printerState() != QPrinter::Error;
    }

private:
    // Twips as the drawing unit.
    void SetUpPage()
    {
        const double scale = printer_.resolution() / (72.0 * TwipsPerPoint);
        painter_.resetTransform();
        painter_.scale(scale, scale);
        painter_.setPen(Qt::black);
    }

    struct PendingText {
        double X;
        double Y;
        QString Value;
        TwipsFont Font;
    };

    void DrawPendingTexts()
    {
        for (const PendingText& text : pending_) {
            const QRectF background(text.X, text.Y, TextWidthInTwips(text.Font, text.Value), TextHeightInTwips(text.Font));
            painter_.fillRect(background, Qt::white);
        }
        std::optional<TwipsFont> font;
        for (const PendingText& text : pending_) {
            if (!font || !SameFont(*font, text.Font)) {
                painter_.setFont(ListingFont(text.Font));
                font = text.Font;
            }
            painter_.drawText(QPointF(text.X, text.Y + ListingMeasureOf(text.Font).Metrics.ascent()), text.Value);
        }
        pending_.clear();
    }

    QPrinter& printer_;
    QPainter painter_;
    std::vector<PendingText> pending_;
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
    return ListingMeasureOf(font).Width(text);
}

double TextHeightInTwips(const TwipsFont& font)
{
    return ListingMeasureOf(font).Metrics.height();
}

QString ShortenToWidth(const TwipsCanvas& canvas, const QString& text, double limit)
{
    if (canvas.TextWidth(text) <= limit || text.size() <= 1)
        return text;
    // The longest beginning that fits with "..." after it; cutting one character at a time
    // from the end would end on the same one, the width growing with the beginning.
    auto cut = [&text](qsizetype length) { return text.left(length).trimmed() + QStringLiteral("..."); };
    qsizetype fits = 0;
    qsizetype tooLong = text.size();
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        (canvas.TextWidth(cut(middle)) <= limit ? fits : tooLong) = middle;
    }
    return cut(fits);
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

// Listings drawn at fixed positions in twips (1/1440 inch): texts in a sans-serif font of
// fixed metrics, filled black rectangles and pages. One canvas paints on a printer (or
// its PDF file); the other records what was drawn, page by page, for tests.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class QFont;
class QPrinter;

namespace printing {

constexpr double TwipsPerPoint = 20;

struct TwipsFont {
    int Points = 8;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
};

// The listings' font: Liberation Sans (the metrics of Arial), sized in twips.
QFont ListingFont(const TwipsFont& font);
// The printed width of `text` in `font`, and the font's line height, in twips; the same on
// every canvas.
double TextWidthInTwips(const TwipsFont& font, const QString& text);
double TextHeightInTwips(const TwipsFont& font);

class TwipsCanvas {
public:
    virtual ~TwipsCanvas() = default;
    // The paper's size in twips; positions are taken from its top-left corner.
    virtual double PageWidth() const = 0;
    virtual double PageHeight() const = 0;
    void SetFont(const TwipsFont& font) { font_ = font; }
    const TwipsFont& Font() const { return font_; }
    double TextWidth(const QString& text) const { return TextWidthInTwips(font_, text); }
    // `text` in the current font with its top-left corner at (x, y), on a white background
    // of its width and line height.
    virtual void DrawText(double x, double y, const QString& text) = 0;
    // A filled black rectangle between two opposite corners.
    virtual void FillRect(double x1, double y1, double x2, double y2) = 0;
    // Ends the page and starts the next one; false when the printer failed.
    virtual bool NewPage() = 0;
    // Ends the document and sends its pages; false when the printer failed.
    virtual bool EndDocument() = 0;

private:
    TwipsFont font_;
};

// `text` cut at its end, with "...", until it is at most `limit` wide on `canvas`.
QString ShortenToWidth(const TwipsCanvas& canvas, const QString& text, double limit);

// Paints on `printer`, which the caller has set up (paper, orientation, output). Null when
// the printer cannot be started (an unwritable PDF file, a printer that refuses the job).
std::unique_ptr<TwipsCanvas> OpenPrinterCanvas(QPrinter& printer);

// Keeps what is drawn. Pages are numbered from 0.
class RecordingCanvas : public TwipsCanvas {
public:
    struct Text {
        int Page = 0;
        double X = 0;
        double Y = 0;
        QString Value;
        TwipsFont Font;
    };
    struct Rect {
        int Page = 0;
        double X1 = 0;
        double Y1 = 0;
        double X2 = 0;
        double Y2 = 0;
    };

    RecordingCanvas(double pageWidth, double pageHeight) : width_(pageWidth), height_(pageHeight) {}

    double PageWidth() const override { return width_; }
    double PageHeight() const override { return height_; }
    void DrawText(double x, double y, const QString& text) override;
    void FillRect(double x1, double y1, double x2, double y2) override;
    bool NewPage() override;
    bool EndDocument() override;

    std::vector<Text> Texts;
    std::vector<Rect> Rects;
    int Page = 0;            // the page drawn now
    bool Ended = false;      // EndDocument was called
    int FailNewPageAt = -1;  // NewPage fails when it would start this page (tests)

private:
    double width_;
    double height_;
};

} // namespace printing

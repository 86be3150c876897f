/*
 * Checks the canvases that lay out print in twips, 1440 to the inch. Text widths must agree
 * between the free function, the font metrics and the recording canvas. The printer canvas is run
 * through a PDF of two pages, and the recorder is checked for its page numbers and a planned
 * failure.
 */
#include "TestSupport.h"

#include "platform/printing/TwipsCanvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

using printing::TwipsFont;

TEST(TwipsCanvas, WidthsGrowWithSizeAndBoldAndAreTheSameOnEveryCanvas)
{
    const QString text = QStringLiteral("Désignation 123,45");
    const double regular = printing::TextWidthInTwips({8}, text);
    EXPECT_NEAR(regular, QFontMetricsF(printing::ListingFont({8})).horizontalAdvance(text), 1);
    // Glyph widths need not scale exactly with the font size, so double the size may miss double
    // the width by 5 percent of the regular one.
    EXPECT_NEAR(printing::TextWidthInTwips({16}, text), 2 * regular, regular * 0.05);
    EXPECT_GT(printing::TextWidthInTwips({8, true}, text), regular);
    printing::RecordingCanvas canvas(16838, 11906);
    canvas.SetFont({8});
    EXPECT_DOUBLE_EQ(canvas.TextWidth(text), regular);
}

TEST(TwipsCanvas, APrinterCanvasWritesItsPagesOnA4InTwips)
{
    const QString pdf = testsupport::Home() + "canvas.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    auto canvas = printing::OpenPrinterCanvas(printer);
    ASSERT_TRUE(canvas);
    // A4 on its side is 297 by 210 mm: 297 / 25.4 * 1440 is about 16838 and 210 / 25.4 * 1440
    // about 11906. The tolerance absorbs rounding.
    EXPECT_NEAR(canvas->PageWidth(), 16838, 2);
    EXPECT_NEAR(canvas->PageHeight(), 11906, 2);
    canvas->SetFont({10, true});
    canvas->DrawText(500, 200, QStringLiteral("Page une"));
    canvas->FillRect(0, 0, 15000, 20);
    ASSERT_TRUE(canvas->NewPage());
    canvas->DrawText(500, 200, QStringLiteral("Page deux"));
    EXPECT_TRUE(canvas->EndDocument());
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 2);
}

TEST(TwipsCanvas, AnUnwritablePdfGivesNoCanvas)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(testsupport::Home() + "no/such/folder/x.pdf");
    EXPECT_FALSE(printing::OpenPrinterCanvas(printer));
}

TEST(TwipsCanvas, TheRecorderKeepsPagesAndCanRefuseOne)
{
    printing::RecordingCanvas canvas(16838, 11906);
    // Pages count from 0, so the first NewPage opens page 1 and the second, which would open page
    // 2, is refused.
    canvas.FailNewPageAt = 2;
    canvas.SetFont({6, false, true});
    canvas.DrawText(0, -160, QStringLiteral("bandeau"));
    ASSERT_TRUE(canvas.NewPage());
    canvas.FillRect(0, 0, 20, 10000);
    EXPECT_FALSE(canvas.NewPage());
    ASSERT_EQ(canvas.Texts.size(), 1u);
    EXPECT_EQ(canvas.Texts[0].Page, 0);
    EXPECT_TRUE(canvas.Texts[0].Font.Italic);
    ASSERT_EQ(canvas.Rects.size(), 1u);
    EXPECT_EQ(canvas.Rects[0].Page, 1);
}

} // namespace

/*
 * Shows a scrolling palette of colours and passes the picked one back through shared globals and
 * an optional callback. The caller sets the position, current colour and mode in the globals
 * before construction, for which PlaceUnderTextColorTool covers all but the mode. The constructor
 * consumes the current colour and puts a "nothing chosen" marker in its place, which a click then
 * overwrites. The dialog deletes itself on closing, so it must be created with new and its pointer
 * dropped afterwards.
 */
#include "sheetdialogs/CharColor.h"

#include "platform/ui/Twips.h"
#include "sheetdialogs/SheetDialogParts.h"
#include "startup/Globals.h"
#include "toolbars/ToolbarConfiguration.h"

#include <QFrame>
#include <QPushButton>
#include <QScrollBar>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace sheetcommands {

namespace {

// Geometry in twips.
constexpr int kPaletteWidth = 705, kPaletteHeight = 1905;
constexpr int kCurrentStripWidth = 675, kSwatchHeight = 205;
// The pitch is the swatch height plus a gap: 240 - 205 leaves 35 twips between neighbours.
constexpr int kSwatchesTop = 240, kSwatchesWidth = 465, kSwatchWidth = 400, kSwatchPitch = 240;
constexpr int kScrollLeft = 480, kScrollWidth = 205, kScrollHeight = 1665;
// Sixteen swatches at a pitch of 240 take 3840 twips and the window shows 1665, so 2175 must be
// scrollable; 2200 reaches the last swatch with 25 to spare. Adjust this when the number of
// colours or the pitch changes.
constexpr int kScrollMaximum = 2200, kScrollSmallStep = 100, kScrollLargeStep = 500;
// Under the text-colour tool: this far below and right of it.
constexpr int kBelowTool = 320, kRightOfTool = 20;

QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(ui::TwipsToPixelsX(left), ui::TwipsToPixelsY(top), ui::TwipsToPixelsX(width),
                 ui::TwipsToPixelsY(height));
}

void PaintSwatch(QWidget& swatch, sheet::Color color)
{
    // A child widget does not paint its own background by default, so without this the palette
    // colour might not show.
    swatch.setAutoFillBackground(true);
    QPalette palette = swatch.palette();
    // Both roles are set because the function serves frames, which fill with Window, and push
    // buttons, which use Button.
    palette.setColor(QPalette::Window, sheet::ToQColor(color));
    palette.setColor(QPalette::Button, sheet::ToQColor(color));
    swatch.setPalette(palette);
}

} // namespace

void PlaceUnderTextColorTool(const QWidget& mainWindow, sheet::Color current)
{
    startup::Globals& g = startup::G();
    g.DialogValue10 = current;
    const QRect tool =
        toolbars::MainToolRect(QLatin1String(toolbars::TaskBar), QStringLiteral("ID_Couleurdecaracteres"));
    // The tool's pixel position and the main window's are converted to twips separately and added
    // to the offset, because the constructor expects twips.
    g.DialogValue9 = ui::PixelsToTwipsY(tool.top()) + kBelowTool + ui::PixelsToTwipsY(mainWindow.y());
    g.DialogValue8 = ui::PixelsToTwipsX(tool.left()) + kRightOfTool + ui::PixelsToTwipsX(mainWindow.x());
}

CharColor::CharColor(std::function<void(sheet::Color)> write, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint), write_(std::move(write))
{
    setAttribute(Qt::WA_DeleteOnClose);
    const startup::Globals& g = startup::G();
    setGeometry(TwipsRect(int(g.DialogValue8), int(g.DialogValue9), kPaletteWidth, kPaletteHeight));
    setFixedSize(size());
    ColorX = new QFrame(this);
    ColorX->setGeometry(TwipsRect(0, 0, kCurrentStripWidth, kSwatchHeight));
    // Must run before the next statement replaces DialogValue10. The value is a double; rounding
    // and dropping the sign turn -255 into colour 255.
    PaintSwatch(*ColorX, sheet::Color(std::llabs(std::llround(g.DialogValue10))));
    startup::G().DialogValue10 = NoColorChosen;
    // The swatches scroll inside a window as high as the scroll bar.
    auto* viewport = new QWidget(this);
    viewport->setGeometry(TwipsRect(0, kSwatchesTop, kSwatchesWidth, kScrollHeight));
    Frame1 = new QFrame(viewport);
    // The frame is taller than its parent viewport, which clips it; the scroll bar slides it
    // upwards by negative offsets.
    Frame1->setGeometry(TwipsRect(0, 0, kSwatchesWidth, kSwatchPitch * int(Color.size())));
    for (size_t i = 0; i < Color.size(); ++i) {
        Color[i] = new QPushButton(Frame1);
        Color[i]->setFlat(true);
        Color[i]->setGeometry(TwipsRect(0, kSwatchPitch * int(i), kSwatchWidth, kSwatchHeight));
        PaintSwatch(*Color[i], PaletteColors[i].shown);
        // `i` is captured by value, so each button keeps its own index after the loop has moved
        // on.
        connect(Color[i], &QPushButton::clicked, this, [this, i] { Color_Click(int(i)); });
    }
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setGeometry(TwipsRect(kScrollLeft, kSwatchesTop, kScrollWidth, kScrollHeight));
    VScroll1->setRange(0, kScrollMaximum);
    VScroll1->setSingleStep(kScrollSmallStep);
    VScroll1->setPageStep(kScrollLargeStep);
    connect(VScroll1, &QScrollBar::valueChanged, this,
            [this](int value) { Frame1->move(0, -ui::TwipsToPixelsY(value)); });
}

void CharColor::Color_Click(int index)
{
    startup::Globals& g = startup::G();
    // The colour handed back comes from `returned`, not from the `shown` colour painted on the
    // swatch, so the two may differ.
    const sheet::Color chosen = PaletteColors[size_t(index)].returned;
    g.DialogValue10 = chosen;
    // DialogValue10 is already set when the writer runs. An empty writer is allowed and simply
    // skipped.
    if (g.DialogValue7 != 0 && write_)
        write_(chosen);
    // Cleared after the test above, so a later palette is back in return-only mode unless its
    // caller sets a mode again.
    g.DialogValue7 = 0;
    close();
}

} // namespace sheetcommands

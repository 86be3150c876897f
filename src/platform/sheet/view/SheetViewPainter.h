// Painting of a sheet in a SheetView: the cells shown (fills, grid, text through
// the number formats, borders), drawing objects, the selection and the headings.
#pragma once

#include "platform/sheet/view/SheetViewLayout.h"

#include <QBrush>
#include <QFont>

class QPainter;

namespace sheet {

class Sheet;
struct DrawingObject;

struct PaintOptions {
    double zoom = 1.0;         // ViewScale / 100: font sizes follow it
    bool showSelection = true; // the selection and the active cell
    QFont headingFont;         // unzoomed
};

void PaintSheet(QPainter& painter, const Sheet& sheet, const ViewLayout& layout, const PaintOptions& options);

// How fill pattern 2 and above is hatched (1 is solid).
Qt::BrushStyle PatternBrushStyle(int pattern);

// Where a drawing object lies in the cell area, in pixels (for lines: from its first
// point to its second, not normalised).
QRectF ObjectRect(const DrawingObject& object, const ViewLayout& layout);

} // namespace sheet

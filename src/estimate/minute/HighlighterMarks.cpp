/*
 * Colours task rows by changing their cell fill, and marks the bill by laying shapes over its
 * cells. The hidden rectangles added to a new bill are looked up again by name when a mark is
 * laid, and the mark is a copy of one with its name, visibility and edges changed. Erasing goes by
 * the name the marks carry, which leaves the rectangles in place for later marks.
 */
#include "estimate/minute/HighlighterMarks.h"

#include "estimate/minute/MinuteLineAttributes.h"
#include "platform/sheet/Sheet.h"

#include <vector>

namespace minute {

namespace {

constexpr int MarkedTaskColumns = 4;
constexpr int HighlighterFillPattern = 2;
constexpr sheet::Color White = 0xFFFFFF;
constexpr double NarrowestMark = 0.1;
constexpr double LowestMark = 0.5;
constexpr int MarkOutlineTwips = 45;
// Marks and templates are known by their names, so that the eraser deletes no other shape.
const QString MarkName = QStringLiteral("Highlighter");

QString TemplateName(int highlighter)
{
    return QStringLiteral("Highlighter template %1").arg(highlighter);
}

} // namespace

void AddHighlighterTemplates(sheet::Sheet& bill)
{
    for (int c = 1; c <= int(TaskMarkColours.size()); ++c) {
        sheet::DrawingObject shape;
        shape.kind = sheet::DrawingObject::Kind::Rectangle;
        shape.name = TemplateName(c);
        shape.x1 = 30 + c;
        shape.x2 = shape.x1 + 0.5;
        shape.y1 = 0;
        shape.y2 = 0.5;
        shape.lineColor = TaskMarkColours[std::size_t(c - 1)];
        shape.lineWeight = MarkOutlineTwips;
        shape.visible = false;
        bill.addObject(shape);
    }
}

void MarkTaskRows(sheet::Sheet& tasks, int row1, int row2, int highlighter)
{
    const bool colour = highlighter >= 1 && highlighter <= int(TaskMarkColours.size());
    tasks.modifyFormat({std::min(row1, row2), 1, std::max(row1, row2), MarkedTaskColumns}, [&](sheet::CellFormat& f) {
        // Without a colour the pattern becomes 0 and the old foreground is carried over unused;
        // rows may come in either order.
        f.fill = colour ? sheet::Fill{HighlighterFillPattern, TaskMarkColours[std::size_t(highlighter - 1)], White}
                        : sheet::Fill{0, f.fill.foreground, White};
    });
}

BillMarkOutcome MarkBill(sheet::Sheet& bill, int highlighter, const MarkArea& drawn, const sheet::CellRef& active)
{
    std::vector<const sheet::DrawingObject*> templates;
    for (int c = 1; c <= int(TaskMarkColours.size()); ++c)
        for (const sheet::DrawingObject& o : bill.objects())
            if (o.name == TemplateName(c)) {
                templates.push_back(&o);
                break;
            }
    // Tested before the eraser branch, so a bill lacking one of the templates answers NoTemplates
    // to erasing too.
    if (templates.size() != TaskMarkColours.size())
        return BillMarkOutcome::NoTemplates;
    if (highlighter == EraserMarker) {
        // Ids are collected first, so that no shape is deleted while the list is being walked.
        std::vector<int> covering;
        // A mark from x 2.2 to 2.8 lies in column 3 and matches active column 3, since 2.2 <= 3 <=
        // 3.8.
        for (const sheet::DrawingObject& o : bill.objects())
            if (o.name == MarkName && o.x1 <= active.col && active.col <= o.x2 + 1 && o.y1 <= active.row &&
                active.row <= o.y2 + 1)
                covering.push_back(o.id);
        for (int id : covering)
            bill.deleteObject(id);
        return BillMarkOutcome::Erased;
    }
    if (drawn.x1 <= 0 || drawn.y1 <= 0 || drawn.x2 <= 0 || drawn.y2 <= 0)
        return BillMarkOutcome::OutsideCells;
    sheet::DrawingObject mark = *templates[std::size_t(std::clamp(highlighter, 1, 6) - 1)];
    mark.name = MarkName;
    mark.visible = true;
    mark.x1 = drawn.x1;
    mark.y1 = drawn.y1;
    // A plain click at x 3, y 5 gives a mark from 3 to 3.1 and from 5 to 5.5; an area drawn
    // backwards gets the same least size from its first corner.
    mark.x2 = std::max(drawn.x2, drawn.x1 + NarrowestMark);
    mark.y2 = std::max(drawn.y2, drawn.y1 + LowestMark);
    bill.bringToFront(bill.addObject(mark));
    return BillMarkOutcome::Marked;
}

} // namespace minute

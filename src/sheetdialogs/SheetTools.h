// The format, dialog and print tools of a window that edits a workbook in a view (the line's
// calculation workbook, a calculation group's sheet): what each tool does to the view's
// current sheet and selection, its undo label and whether it lifts the sheet's protection.
// The window keeps its own undo, its changed mark and what it refreshes afterwards.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <QPoint>
#include <QString>

class QIcon;
class QWidget;

namespace sheet {
class Sheet;
class SheetView;
} // namespace sheet

namespace sheetcommands {

class SheetToolHost {
public:
    virtual ~SheetToolHost() = default;
    virtual sheet::SheetView& ToolView() = 0;
    // The owner of the dialogs.
    virtual QWidget* ToolOwner() = 0;
    // Before a change: an undo point named `label`; an empty label leaves nothing to undo.
    virtual void SheetUndoPoint(const QString& label) = 0;
    // After a tool; `changed` when the workbook may have changed (the window marks it and
    // refreshes what depends on it, then gives the focus back to the view).
    virtual void SheetToolDone(bool changed) = 0;
    // DialogParam4 of the name dialog ("INMINUTESHEET", "INGROUPS"...).
    virtual QString NameDestination() const = 0;
    // Screen pixels where the text-colour palette shows (under its tool).
    virtual QPoint ColorPalettePlace() const = 0;
    // Before printing, the preview and the page setup (a page header...).
    virtual void BeforePrint() {}
};

// Whether `id` is one of the tools below.
bool IsSheetTool(const QString& id);
// Runs tool `id` on the view's current sheet; `pressed`: the state a style tool now shows.
// False when `id` is not one of these tools.
bool RunSheetTool(SheetToolHost& host, const QString& id, bool pressed = false);

// The zoom, font and size boxes. The zoom is the text before its first "%" (false, told, when
// it is not a whole number from 10 to 400); the font name and the size (points, local decimal
// separator, rounded) go to the selection with an undo point, and nothing happens when the
// text is empty or already the selection's (false).
bool ApplyZoomText(sheet::SheetView& view, const QString& text);
bool ApplyFontName(SheetToolHost& host, const QString& name);
bool ApplyFontSize(SheetToolHost& host, const QString& text);

// The tool each horizontal alignment shows pressed; empty for the others.
QString AlignmentToolId(sheet::HAlign alignment);
// The picture of a style or alignment tool: the style's letter (the first of the last word of
// its tip, drawn in its style) or the alignment's lines.
QIcon FormatToolIcon(const QString& id, const QString& tip);
// The format of the first cell of the selection.
const sheet::CellFormat& SelectionFormat(const sheet::Sheet& sheet);

// The zoom box's entries: 50 % to 150 %.
inline constexpr int FirstZoomEntry = 50, LastZoomEntry = 150;

} // namespace sheetcommands

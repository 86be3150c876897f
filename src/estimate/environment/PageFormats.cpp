#include "estimate/environment/PageFormats.h"

#include "estimate/environment/SheetMap.h"
#include "platform/sheet/Sheet.h"

namespace environment {

void FillRange(sheet::Sheet& sheet, const sheet::Range& range, sheet::Color colour)
{
    sheet.modifyFormat(range, [&](sheet::CellFormat& f) {
        f.fill = colour == NoFillColour ? sheet::Fill{} : sheet::Fill{1, colour, colour};
    });
}

void LockRange(sheet::Sheet& sheet, const sheet::Range& range, bool locked)
{
    sheet.modifyFormat(range, [&](sheet::CellFormat& f) { f.locked = locked; });
}

} // namespace environment

// The system clipboard for copied ranges: texts as shown, tab-separated ("text/plain"),
// and our own format (CellsMimeType: the cells as a small .VTS workbook) keeping formulas,
// values and formats. A paste takes our format, else the text read as typed entries.
#pragma once

#include "platform/sheet/view/Clipboard.h"

class QMimeData;

namespace sheet {

inline constexpr char CellsMimeType[] = "application/x-zeraderu-cells";

// The clipboard content of a copy (the caller owns it).
QMimeData* RangeToMime(const Sheet& sheet, const Range& range);
// A copy read back from the clipboard (never a cut); empty when it holds neither format.
ClipData RangeFromMime(const QMimeData& mime, const Workbook& destination);

// Puts a copy on the system clipboard (when the program has one).
void PublishToSystemClipboard(const Sheet& sheet, const Range& range);
// Makes what another program (or another instance) put on the system clipboard since our
// last copy the program's clipboard, as a copy; nothing changes when the system clipboard
// still holds our own copy or nothing usable.
void TakeSystemClipboard(const Workbook& destination);

} // namespace sheet

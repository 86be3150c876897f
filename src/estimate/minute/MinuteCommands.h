// The minute view's commands of the main window (menus and tools of view M).
#pragma once

#include <QString>

namespace minute {

// The estimate window's minute view answers it; the main window's dispatcher
// reaches it through the active window. The defaults do nothing.
class MinuteCommands {
public:
    virtual ~MinuteCommands() = default;

    // The column definer of the minute (DialogParam1 empty) or the nomenclature ("NOMS").
    virtual void ShowMinutePresentationDialog() {}
    // Raises or lowers the group level of the selected minute lines.
    virtual void ChangeMinuteGroupLevel(bool /*increment*/) {}
    // An item of the minute's Edit menu, after the undo point.
    virtual void MMnuEditItem_Click(qint16 /*index*/) {}
    // Selects the block of minute lines around the active row.
    virtual void SelectAllMinute() {}
    // The estimate's hat minute: from views A, B and E the switch to it, from the
    // minute view the open minute closed and the hat minute opened in its place.
    virtual void OpenHat() {}
    // The minute's File menu: 4 saves, 5 saves under another name, 8 prints the minute's rows.
    virtual void MMnuFileItem_Click(qint16 /*index*/) {}
    // Items of the minute's Calc menu.
    virtual void MMnuCalcItem_Click(qint16 /*index*/) {}
    // Items of the minute's parameters menu.
    virtual void MMnuVentilItem_Click(qint16 /*index*/) {}
    // Items of the estimate window's parameters menu (views A, B and E).
    virtual void MnuVentilItem_Click(qint16 /*index*/) {}
    // Items of the minute's Screen menu.
    virtual void MmnuScreenItem_Click(qint16 /*index*/) {}
};

} // namespace minute

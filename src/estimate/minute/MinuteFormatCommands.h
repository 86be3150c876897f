// The font and grid tools of the minute and nomenclature views.
#pragma once

#include <QtGlobal>

namespace minute {

// The estimate window's sheet layout answers it; the defaults do nothing.
class MinuteFormatCommands {
public:
    virtual ~MinuteFormatCommands() = default;
    // The font tools of the minute: 1 set, 0 clear, other values leave.
    virtual void MinuteSetFont(qint16 /*italic*/, qint16 /*bold*/, qint16 /*underline*/) {}
    // The grid switch of the minute and nomenclature views: -1 shows, 0 hides.
    virtual void MinShowGridLines(qint16 /*show*/) {}
};

} // namespace minute

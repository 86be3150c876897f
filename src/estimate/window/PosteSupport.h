// What the estimate window's source files share.
#pragma once

#include "platform/sheet/CellFormat.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPalette>
#include <QString>

#include <exception>

namespace estimatewindow::detail {

inline const QString CR = QStringLiteral("\r");
inline const QString ViewLetters = QStringLiteral("ATBMNE");

inline void Pump()
{
    QCoreApplication::processEvents();
}

// The system's button-face colour as a sheet colour (red in the low byte).
inline sheet::Color SystemButtonFaceColour()
{
    const QColor c = QApplication::palette().color(QPalette::Button);
    return sheet::Color(c.red()) | (sheet::Color(c.green()) << 8) | (sheet::Color(c.blue()) << 16);
}

// Runs a step whose failure the caller ignores.
template <typename Step> void Quietly(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace estimatewindow::detail

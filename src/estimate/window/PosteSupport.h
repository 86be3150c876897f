// What the estimate window's source files share.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <exception>

namespace estimatewindow::detail {

inline const QString CR = QStringLiteral("\r");
inline const QString ViewLetters = QStringLiteral("ATBMNE");

inline void Pump()
{
    QCoreApplication::processEvents();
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

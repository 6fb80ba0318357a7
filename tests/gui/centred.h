#pragma once
// Whether a window stands in the middle of the screen, as the dialogs are placed.

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <cstdlib>

namespace tovrik::test {

/// The centre of a rectangle, kept in halves so odd sizes compare exactly.
inline QPoint doubledCentre(const QRect &r)
{
    return {2 * r.x() + r.width(), 2 * r.y() + r.height()};
}

inline bool isCentred(const QRect &window)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint d = doubledCentre(window) - doubledCentre(screen);
    // Halving the free space may lose one pixel on either axis.
    return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
}

} // namespace tovrik::test

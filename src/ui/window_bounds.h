#pragma once
// Where the main window opens: its designed size and its minimum, and the
// bounds that a profile stored, fitted to the screen. The window applies
// the result.

#include "foundation/utils.h"

#include <QRect>
#include <QSize>

namespace tlx {

// The client area that the window's layout is designed for. It is also the
// smallest client area: the minimum window of 1105 x 742 is this designed
// window with its frame.
inline constexpr QSize MainWindowDesignedSize(1089, 703);

struct TWindowBounds
{
    QRect Bounds;   // null: the window keeps its bounds
    QSize Minimum;  // the window's minimum client area
};

// AStored: the profile's bounds; AScreen and AAvailable: the screen's whole
// and available areas; ACurrent: the window's size now. A stored edge off
// the screen moves to 0, a stored right or bottom of 0 keeps the current
// size, a stored side is fitted to the available area and grown to the
// minimum. On a screen whose available area is smaller than the minimum
// the window takes that area, and the minimum shrinks to it.
TWindowBounds FitWindowBounds(TRect AStored, const QRect &AScreen, const QRect &AAvailable, const QSize &ACurrent);

} // namespace tlx

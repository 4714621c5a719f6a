#include "ui/window_bounds.h"

#include <algorithm>

namespace tlx {

TWindowBounds FitWindowBounds(TRect AStored, const QRect &AScreen, const QRect &AAvailable, const QSize &ACurrent)
{
    TWindowBounds result;
    result.Minimum = MainWindowDesignedSize;
    if (AAvailable.isValid()) {
        result.Minimum = result.Minimum.boundedTo(AAvailable.size());
        if (result.Minimum != MainWindowDesignedSize) {
            result.Bounds = AAvailable;
            return result;
        }
    }
    TRect &r = AStored;
    // A monitor that is gone must not take the window with it.
    if (r.Left < 0 || r.Left > AScreen.width())
        r.Left = 0;
    if (r.Top < 0 || r.Top > AScreen.height())
        r.Top = 0;
    // A hand-edited size must not ask for a backing store larger than any
    // screen (terabytes for [5,5,2147483647,2147483647]): a stored side is
    // fitted to the available screen before it is applied.
    const auto fitted = [](int AStart, int AEnd, int AAvail) {
        return AAvail > 0 ? int(std::min<qint64>(qint64(AEnd), qint64(AStart) + AAvail)) : AEnd;
    };
    r.Right = r.Right == 0 ? r.Left + ACurrent.width() : fitted(r.Left, r.Right, AAvailable.width());
    r.Bottom = r.Bottom == 0 ? r.Top + ACurrent.height() : fitted(r.Top, r.Bottom, AAvailable.height());
    if (r.Right > r.Left && r.Bottom > r.Top)
        result.Bounds = QRect(QPoint(r.Left, r.Top), r.ToQRect().size().expandedTo(result.Minimum));
    return result;
}

} // namespace tlx

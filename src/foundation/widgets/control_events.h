#pragma once
// Event types of the program's controls. An event is one handler held in a
// public member named after the event (`OnClick`), called on the GUI thread
// when bound; an unbound event is an empty std::function.

#include <QPoint>
#include <Qt>

#include <functional>

class QObject;

namespace tlx {

using TNotifyEvent = std::function<void(QObject *Sender)>;

// X and Y are in the sender's own coordinates.
using TMouseEvent = std::function<void(QObject *Sender, Qt::MouseButton Button,
                                       Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

// A handler that sets Key to 0 consumes the key.
using TKeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;

} // namespace tlx

#pragma once
// The picture of a kit panel that a player is dragged from onto a team
// roster. A drag starts when the left button, held down on the picture,
// has moved more than DragThreshold pixels horizontally or vertically and
// the owner's OnAllowedDragDropEvent (asked at each such move) agrees. The
// owner's mouse handlers run after the picture's own handling. GUI thread
// only.

#include "foundation/widgets/control_events.h"
#include "foundation/widgets/drag_drop_engine.h"

#include <QColor>
#include <QLabel>

namespace tlx {

// May change AColorPanel, the colour of the drag picture; False refuses
// the drag at this move.
using TAllowedDragDropEvent = std::function<bool(QObject *Sender, const int APlayerID, QColor &AColorPanel)>;

class TImageWithDragDrop : public QLabel
{
    Q_OBJECT
public:
    explicit TImageWithDragDrop(QWidget *AOwner = nullptr);
    ~TImageWithDragDrop() override;

    static constexpr int DragThreshold = 15;

    int PlayerID() const { return fPlayerID; }
    void SetPlayerID(int AValue) { fPlayerID = AValue; }
    bool Dragging() const { return FDragging; }

    TMouseEvent OnMouseDownEvent;
    TMouseMoveEvent OnMouseMoveEvent;
    TMouseEvent OnMouseUpEvent;
    TAllowedDragDropEvent OnAllowedDragDropEvent;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

    // Makes the drag object of a starting drag: "ID" + PlayerID on the
    // panel colour.
    virtual TTLXDragObjectTable *StartDrag();
    // Runs the drag until it ends; the default hands it to Qt's drag and
    // drop with the object's picture under the mouse.
    virtual void ExecuteDrag(TTLXDragObjectTable *ADragObject);

private:
    void BeginDrag();

    int fPlayerID = 0;
    QColor fColorPanel = Qt::black;
    TTLXDragObjectTable *fDragObject = nullptr;
    bool FDragging = false;
    bool FMouseLeftDown = false;
    QPoint FStartMousePos;
};

} // namespace tlx

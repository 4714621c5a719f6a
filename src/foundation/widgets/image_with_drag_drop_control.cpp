/*
 * Turns a left press followed by enough movement into a drag of the player's panel, and passes
 * mouse events on to optional handlers. The press stores the start point, the move compares
 * against it and asks for permission, and BeginDrag then runs the whole drag before it returns.
 * FMouseLeftDown and FDragging together keep one press from starting a second drag while the first
 * runs.
 */
#include "foundation/widgets/image_with_drag_drop_control.h"

#include <QDrag>
#include <QMouseEvent>
#include <QPointer>

#include <cstdlib>
#include <memory>

namespace tlx {

TImageWithDragDrop::TImageWithDragDrop(QWidget *AOwner) : QLabel(AOwner) {}

TImageWithDragDrop::~TImageWithDragDrop() = default;

void TImageWithDragDrop::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        FMouseLeftDown = true;
        FStartMousePos = p;
    }
    if (OnMouseDownEvent)
        OnMouseDownEvent(this, e->button(), e->modifiers(), p.x(), p.y());
    e->accept();
}

void TImageWithDragDrop::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    if (FMouseLeftDown && !FDragging) {
        const QPoint moved = p - FStartMousePos;
        // Movement along one axis is enough, and it must exceed the threshold; a distance equal to
        // it does not start a drag.
        if (std::abs(moved.x()) > DragThreshold || std::abs(moved.y()) > DragThreshold) {
            // With no handler set, dragging is allowed. After a refusal the question comes again
            // with the next move beyond the threshold.
            const bool allowed = !OnAllowedDragDropEvent || OnAllowedDragDropEvent(this, fPlayerID, fColorPanel);
            if (allowed)
                BeginDrag();
        }
    }
    if (OnMouseMoveEvent)
        OnMouseMoveEvent(this, e->modifiers(), p.x(), p.y());
    e->accept();
}

void TImageWithDragDrop::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        FMouseLeftDown = false;
    FDragging = false;
    if (OnMouseUpEvent) {
        const QPoint p = e->position().toPoint();
        OnMouseUpEvent(this, e->button(), e->modifiers(), p.x(), p.y());
    }
    e->accept();
}

TTLXDragObjectTable *TImageWithDragDrop::StartDrag()
{
    auto *object = new TTLXDragObjectPanel(this);
    // Player 7 is passed as "ID7". The caller owns the returned object.
    object->PrepareDragInfo(QStringLiteral("ID") + QString::number(fPlayerID), fColorPanel);
    object->SetAlwaysShowDragImages(true);
    return object;
}

void TImageWithDragDrop::ExecuteDrag(TTLXDragObjectTable *ADragObject)
{
    // The drag is a child of this picture and is destroyed with it, even during exec(); the
    // QPointer then turns null and deleteLater is skipped.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(ADragObject->CreateMimeData());
    drag->setPixmap(ADragObject->GetDragImages());
    drag->setHotSpot(QPoint(0, 0));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    if (drag)
        drag->deleteLater();
}

void TImageWithDragDrop::BeginDrag()
{
    // Set before the nested event loop starts, so a mouse move handled in it cannot begin another
    // drag.
    FDragging = true;
    std::unique_ptr<TTLXDragObjectTable> object(StartDrag());
    fDragObject = object.get();
    // The drag runs its own event loop, in which the picture's panel may go.
    QPointer<TImageWithDragDrop> alive(this);
    ExecuteDrag(fDragObject);
    if (alive) {
        // The drag's loop took the button's release.
        fDragObject = nullptr;
        FDragging = false;
        FMouseLeftDown = false;
    }
    object.reset(); // fires the end-of-drag event
}

} // namespace tlx

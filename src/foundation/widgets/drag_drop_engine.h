#pragma once
// What a drag of a player carries: the control it started from, the text
// and colour of the picture that follows the mouse, and the event fired
// when the drag ends. The control that starts the drag owns the object for
// the drag's length and deletes it when the drag ends, which fires
// OnDragDropDoneEvent. A drop target finds the object of a drag with
// FromMimeData. GUI thread only.

#include "foundation/types.h"

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMimeData;

namespace tlx {

// AMousePos: the mouse position on the screen when the drag ended.
using TDragDropDoneEvent = std::function<void(QObject *Sender, const QPoint &AMousePos)>;

class TTLXDragObjectTable : public QObject
{
    Q_OBJECT
public:
    explicit TTLXDragObjectTable(QWidget *ASenderControl);
    ~TTLXDragObjectTable() override;

    QWidget *SenderControl() const { return FSenderControl; }

    // The name and the team shown in the picture.
    void PrepareDragInfo(const QString &APlayerName, TTLXCommandType ACommandType);
    // The name on a ground of AColorDrop, for a player of no team.
    void PrepareDragInfo(const QString &APlayerName, const QColor &AColorDrop);

    QString PlayerName() const { return fPlayerName; }
    TTLXCommandType CommandType() const { return fCommandType; }
    // The team's colour, or the colour given for a player of no team.
    QColor ColorDrop() const;

    // The picture that follows the mouse, made on the first request.
    virtual QPixmap GetDragImages();

    // Show the picture also over controls that refuse the drop.
    bool AlwaysShowDragImages() const { return FAlwaysShowDragImages; }
    void SetAlwaysShowDragImages(bool AValue) { FAlwaysShowDragImages = AValue; }

    // Mime data that names this object, for a QDrag; the caller owns it.
    QMimeData *CreateMimeData();
    // The drag object that AMimeData names, or null.
    static TTLXDragObjectTable *FromMimeData(const QMimeData *AMimeData);

    TDragDropDoneEvent OnDragDropDoneEvent;

    static QColor TeamDragColor(TTLXCommandType ACommandType);

private:
    QPixmap FDragImages;
    QPointer<QWidget> FSenderControl;
    QString fPlayerName;
    TTLXCommandType fCommandType = CtNone;
    QColor fColorDrop = Qt::white;
    bool FAlwaysShowDragImages = false;
};

// The drag object of a kit panel's picture.
class TTLXDragObjectPanel : public TTLXDragObjectTable
{
    Q_OBJECT
public:
    using TTLXDragObjectTable::TTLXDragObjectTable;
};

} // namespace tlx

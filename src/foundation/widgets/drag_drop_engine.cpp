/*
 * Carries a player's name and colour through a drag and draws the picture for it. PrepareDragInfo
 * must come before the first GetDragImages, and FromMimeData leads a drop target back from the
 * mime data to the drag object.
 */
#include "foundation/widgets/drag_drop_engine.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>

namespace tlx {

namespace {

const char *const kDragMimeType = "application/x-tulex-player-drag";

// Mime data that points back at its drag object.
class TTLXDragMimeData : public QMimeData
{
public:
    explicit TTLXDragMimeData(TTLXDragObjectTable *AObject) : FObject(AObject)
    {
        setData(QString::fromLatin1(kDragMimeType), AObject->PlayerName().toUtf8());
    }
    TTLXDragObjectTable *Object() const { return FObject; }

private:
    // Turns null when the drag object dies first, so late readers of the mime data get null
    // instead of a dangling pointer.
    QPointer<TTLXDragObjectTable> FObject;
};

} // namespace

TTLXDragObjectTable::TTLXDragObjectTable(QWidget *ASenderControl) : FSenderControl(ASenderControl) {}

TTLXDragObjectTable::~TTLXDragObjectTable()
{
    // The end of the drag is reported from the destructor, so the handler must not keep the
    // pointer it receives.
    if (OnDragDropDoneEvent)
        OnDragDropDoneEvent(this, QCursor::pos());
}

void TTLXDragObjectTable::PrepareDragInfo(const QString &APlayerName, TTLXCommandType ACommandType)
{
    fPlayerName = APlayerName;
    fCommandType = ACommandType;
}

void TTLXDragObjectTable::PrepareDragInfo(const QString &APlayerName, const QColor &AColorDrop)
{
    fColorDrop = AColorDrop;
    // CtNone has no team colour, so ColorDrop() falls back to the colour just stored.
    PrepareDragInfo(APlayerName, CtNone);
}

QColor TTLXDragObjectTable::TeamDragColor(TTLXCommandType ACommandType)
{
    switch (ACommandType) {
    case CtRed:
        return QColor(244, 66, 54);
    case CtBlue:
        return QColor(103, 152, 184);
    case CtYellow:
        return QColor(230, 198, 38);
    case CtGreen:
        return QColor(37, 203, 127);
    default:
        return QColor();
    }
}

QColor TTLXDragObjectTable::ColorDrop() const
{
    const QColor team = TeamDragColor(fCommandType);
    return team.isValid() ? team : fColorDrop;
}

QPixmap TTLXDragObjectTable::GetDragImages()
{
    // The picture is drawn once; a later PrepareDragInfo does not change it.
    if (!FDragImages.isNull())
        return FDragImages;
    QFont font = QApplication::font();
    font.setPointSize(12);
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(fPlayerName) + 30;
    const int height = fm.height() + 15;
    QPixmap picture(width, height);
    picture.fill(ColorDrop());
    {
        // The inner block ends the painter before setMask, which Qt does not allow on a pixmap
        // still being painted.
        QPainter p(&picture);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(18, 5, width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fPlayerName);
    }
    // Fuchsia is the picture's transparent colour.
    picture.setMask(picture.createMaskFromColor(QColor(255, 0, 255), Qt::MaskInColor));
    FDragImages = picture;
    return FDragImages;
}

QMimeData *TTLXDragObjectTable::CreateMimeData() { return new TTLXDragMimeData(this); }

TTLXDragObjectTable *TTLXDragObjectTable::FromMimeData(const QMimeData *AMimeData)
{
    // Foreign or null mime data fails the cast and gives null.
    const auto *ours = dynamic_cast<const TTLXDragMimeData *>(AMimeData);
    return ours ? ours->Object() : nullptr;
}

} // namespace tlx

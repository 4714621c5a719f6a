#include "game/widgets/game_pictures.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

// Resources of a static library are registered by hand.
static void InitGamePicturesResource() { Q_INIT_RESOURCE(game_pictures); }

namespace tlx {

namespace {

QString ResourcePath(const QString &AName)
{
    static const bool registered = [] {
        InitGamePicturesResource();
        return true;
    }();
    Q_UNUSED(registered);
    return QStringLiteral(":/") + AName;
}

} // namespace

bool HasGamePicture(const QString &AName) { return !AName.isEmpty() && QFile::exists(ResourcePath(AName)); }

QPixmap GamePicture(const QString &AName, const QSize &ASize)
{
    if (!HasGamePicture(AName))
        return {};
    // Panels ask for the same few pictures with every device report: each is
    // rendered once per size.
    const QString key = QStringLiteral("tlx-game-picture:%1:%2x%3").arg(AName).arg(ASize.width()).arg(ASize.height());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QSvgRenderer svg(ResourcePath(AName));
    if (!svg.isValid())
        return QPixmap(ResourcePath(AName));
    const QSize size = ASize.isEmpty() ? svg.defaultSize() : ASize;
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    svg.render(&painter);
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace tlx

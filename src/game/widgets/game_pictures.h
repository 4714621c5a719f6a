#pragma once
// The program's own pictures of the kit, device and statistics panels, held
// in Qt resources under their resource names ("image_Tager_Online",
// "image_Flag_Red", "image_Professional", ...). GUI thread only.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace tlx {

// The picture drawn at ASize (its own size when ASize is empty); a null
// pixmap when there is no picture of that name.
QPixmap GamePicture(const QString &AName, const QSize &ASize = QSize());
bool HasGamePicture(const QString &AName);

} // namespace tlx

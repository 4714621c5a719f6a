#include "foundation/utils.h"

#include <QCoreApplication>
#include <QDir>

namespace tlx {

namespace {
QString &exeDirOverride()
{
    static QString dir;
    return dir;
}
} // namespace

void SetExeDir(const QString &dir)
{
    QString d = QDir(dir).absolutePath();
    if (!d.endsWith(u'/'))
        d += u'/';
    exeDirOverride() = d;
}

QString GetExeDir()
{
    if (!exeDirOverride().isEmpty())
        return exeDirOverride();
    QString d = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                             : QDir::currentPath();
    if (!d.endsWith(u'/'))
        d += u'/';
    return d;
}

} // namespace tlx

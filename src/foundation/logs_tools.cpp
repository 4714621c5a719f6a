/*
 * Places the log folder beside the program and removes the "*.log" files there whose last
 * modification is too long ago.
 */
#include "foundation/logs_tools.h"

#include "foundation/utils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tlx {

QString GetLogDir() { return GetExeDir() + QStringLiteral("Logs/"); }

void DeleteOldLogFiles(int ADays)
{
    const QDateTime now = QDateTime::currentDateTime();
    constexpr double MsecsPerDay = 86400000.0;
    const QDir dir(GetLogDir());
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    QStringList old;
    for (const QFileInfo &fi : entries) {
        if (fi.isDir())
            continue;
        // Fractions of a day count: with ADays 3, a file 3.5 days old goes and one exactly 3 days
        // old stays.
        const double ageDays = double(fi.lastModified().msecsTo(now)) / MsecsPerDay;
        if (ageDays > ADays)
            old << fi.absoluteFilePath();
    }
    for (const QString &path : old)
        QFile::remove(path);
}

} // namespace tlx

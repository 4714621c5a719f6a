/*
 * Commits a QSaveFile and syncs its folder, and clears away temporary files of killed saves. Both
 * paths end in SyncFolder(), since a rename and a removal alike change only the folder's entries.
 */
#include "foundation/save_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace tlx {

bool SyncFolder(const QString &AFolder)
{
    const int fd = ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool CommitSaveFile(QSaveFile &AFile)
{
    if (!AFile.commit())
        return false;
    SyncFolder(QFileInfo(AFile.fileName()).absolutePath());
    return true;
}

QStringList RemoveInterruptedSaves(const QString &AFolder, const QStringList &ATargets)
{
    static const QRegularExpression tail(QStringLiteral("\\.[A-Za-z]{6}$"));
    QList<QRegularExpression> targets;
    // The converted wildcard is anchored at both ends, so "*.scna" must match the whole target
    // name, not a part of it.
    for (const QString &pattern : ATargets)
        targets.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)));
    QStringList removed;
    const QDir dir(AFolder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const QRegularExpressionMatch m = tail.match(name);
        if (!m.hasMatch() || entry.isSymLink())
            continue;
        // QSaveFile's six letters are of both cases; six small letters are
        // far more often a copy the operator made ("config.ini.backup").
        const QString letters = name.mid(m.capturedStart() + 1);
        // "game.scna.aBcDeF" gives the letters "aBcDeF" and the target "game.scna", and goes on to
        // the pattern check; "config.ini.backup" equals its lower-case form and stays.
        if (letters == letters.toLower())
            continue;
        const QString target = name.left(m.capturedStart());
        if (std::none_of(targets.begin(), targets.end(),
                         [&](const QRegularExpression &t) { return t.match(target).hasMatch(); }))
            continue;
        if (QFile::remove(entry.filePath()))
            removed.append(name);
    }
    // One sync after the loop covers all removals; with nothing removed the disk is left alone.
    if (!removed.isEmpty())
        SyncFolder(AFolder);
    return removed;
}

} // namespace tlx

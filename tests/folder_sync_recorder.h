#pragma once
// Records every fsync() of the test program (it replaces the C library's
// for the whole executable; include it in one file of a test program only):
// for a folder, its path and the file names it held at that moment, so a
// test can tell that a save synced its folder after the rename.

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tlx::testing {

struct TFolderSync
{
    QString Folder;
    QStringList Entries;
};

inline QList<TFolderSync> &FolderSyncs()
{
    static QList<TFolderSync> syncs;
    return syncs;
}

} // namespace tlx::testing

extern "C" int fsync(int AFd)
{
    struct stat st {};
    if (::fstat(AFd, &st) == 0 && S_ISDIR(st.st_mode)) {
        char path[4096] = {};
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(AFd);
        const ssize_t n = ::readlink(link.constData(), path, sizeof path - 1);
        if (n > 0) {
            const QString folder = QFile::decodeName(QByteArray(path, n));
            tlx::testing::FolderSyncs().append(
                {folder, QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)});
        }
    }
    return int(::syscall(SYS_fsync, AFd));
}

#pragma once
// The last step of every file save, and the clean-up after saves that were
// killed. QSaveFile writes a temporary file beside the target, syncs it and
// renames it over the target; the rename itself lives in the folder, which
// must be synced too, or a power cut can bring the old file back. Free
// functions without state; any thread.

#include <QString>
#include <QStringList>

class QSaveFile;

namespace tlx {

// Commits AFile, then syncs the folder that holds it. False when the commit
// failed (AFile's errorString() says why; the target is untouched). A folder
// that cannot be synced (a file system without it) does not fail the save:
// the file is already in place.
bool CommitSaveFile(QSaveFile &AFile);

// Forces the entries of AFolder (a rename, a new or removed file) to the disk.
bool SyncFolder(const QString &AFolder);

// Removes from AFolder the temporary files that a save killed before its
// rename leaves behind: a target's name followed by "." and six letters,
// at least one of them a capital (QSaveFile's own naming), for every target
// name that matches one of ATargets (wildcards, case-sensitive, e.g.
// "*.scna"). Only one instance of the program may call it: another's save
// in progress would be removed. Returns the names removed.
QStringList RemoveInterruptedSaves(const QString &AFolder, const QStringList &ATargets);

} // namespace tlx

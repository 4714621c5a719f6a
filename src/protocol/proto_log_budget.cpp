/*
 * Keeps the protocol logs within a total size and away from a floor of free disk space by deleting
 * the oldest closed logs. Opened and Closed count the users of each log, and the first log in a
 * folder makes Scan add up what that folder already holds. AdmitSlow decides whether more bytes
 * may be written: it calls DeleteOldest until both limits hold, and stops logging with a single
 * warning if they cannot. FTotal is the running size that ties these together, raised on admission
 * and lowered on deletion.
 */
#include "protocol/proto_log_budget.h"

#include "foundation/log_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <sys/statvfs.h>

namespace tlx {

namespace {

// f_bavail counts the blocks open to unprivileged processes, in units of f_frsize: 1000 blocks of
// 4096 bytes give 4,096,000. A negative result means unknown, and AdmitSlow then leaves the floor
// out.
qint64 SystemFreeSpace(const QString &AFolder)
{
    struct statvfs st{};
    if (::statvfs(QFile::encodeName(AFolder).constData(), &st) != 0)
        return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

} // namespace

TProtoLogBudget::TProtoLogBudget() = default;

TProtoLogBudget &TProtoLogBudget::Instance()
{
    // Never destroyed: loggers held by other singletons close after the
    // end of main().
    static TProtoLogBudget *budget = new TProtoLogBudget;
    return *budget;
}

// Negative limits become 0. The allowance is dropped because it was worked out under the old
// limits.
void TProtoLogBudget::SetLimits(qint64 AMaxTotalSize, qint64 AMinFreeSpace)
{
    FMaxTotalSize = std::max<qint64>(0, AMaxTotalSize);
    FMinFreeSpace = std::max<qint64>(0, AMinFreeSpace);
    FAllowance = 0;
}

void TProtoLogBudget::SetFreeSpaceQuery(TFreeSpaceQuery AQuery)
{
    FQuery = std::move(AQuery);
    FAllowance = 0;
}

void TProtoLogBudget::Reset()
{
    *this = TProtoLogBudget();
}

// Decides which files are counted and may be deleted, so a pattern made wider would put other
// files in these folders at risk. Only the name is looked at, and numbers are checked for their
// digit count, not their range.
bool TProtoLogBudget::IsProtoLogName(const QString &AFileName)
{
    const QString name = QFileInfo(AFileName).fileName();
    if (name == QLatin1String("LogUDP.txt") || name == QLatin1String("LogTCP.txt")
        || name == QLatin1String("LogTVOutTCP.txt"))
        return true;
    // yyMMdd_hhmmss, the four octets and the port (TBaseListener).
    static const QRegularExpression connectionLog(
        QStringLiteral("^\\d{6}_\\d{6}_\\d{1,3}_\\d{1,3}_\\d{1,3}_\\d{1,3}_\\d{1,5}\\.log$"));
    return connectionLog.match(name).hasMatch();
}

qint64 TProtoLogBudget::FreeSpace(const QString &AFolder) const
{
    return FQuery ? FQuery(AFolder) : SystemFreeSpace(AFolder);
}

// Rebuilds the total and the deletion list from disk. Open logs count towards the total but stay
// off the list.
void TProtoLogBudget::Scan()
{
    FClosed.clear();
    FTotal = 0;
    for (const QString &folder : std::as_const(FFolders)) {
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
        for (const QFileInfo &fi : entries) {
            if (!IsProtoLogName(fi.fileName()))
                continue;
            // What the open logs hold on disk is what they were admitted.
            FTotal += fi.size();
            const QString path = fi.absoluteFilePath();
            if (!FOpen.contains(path))
                FClosed.append({path, fi.size(), fi.lastModified().toMSecsSinceEpoch()});
        }
    }
    // Oldest first, as DeleteOldest takes from the front; equal times are ordered by path to keep
    // the result definite.
    std::stable_sort(FClosed.begin(), FClosed.end(), [](const TFile &A, const TFile &B) {
        return A.Time != B.Time ? A.Time < B.Time : A.Path < B.Path;
    });
}

void TProtoLogBudget::Opened(const QString &AFileName, qint64 ASize, bool ANewFile)
{
    const QFileInfo info(AFileName);
    const QString path = info.absoluteFilePath();
    // A log opened again (the general logs at every start) is counted
    // once, and may not go while it is open.
    int &count = FOpen[path];
    // The entry has to be in FOpen before Scan runs below, or the file just opened would be listed
    // for deletion.
    if (count++ > 0)
        return;
    // Scan already counts this file's size along with the rest of the folder, so ASize is not
    // added here.
    if (!FFolders.contains(info.absolutePath())) {
        FFolders.insert(info.absolutePath());
        Scan();
        return;
    }
    // A file the logger made is new to the count (an empty one left in the
    // list stays there: it is skipped while open). An older one is counted
    // already: found at the last look, or written since.
    if (ANewFile) {
        FTotal += ASize;
        return;
    }
    const auto it = std::find_if(FClosed.begin(), FClosed.end(), [&](const TFile &F) { return F.Path == path; });
    if (it != FClosed.end()) {
        // Only the change since the last look is added: listed with 500 bytes and opened with 700,
        // the total grows by 200.
        FTotal += ASize - it->Size;
        FClosed.erase(it);
    }
}

// The log goes only when its last user closes it, and it joins the deletion list at the next Scan,
// not here. An unknown name is ignored.
void TProtoLogBudget::Closed(const QString &AFileName)
{
    const auto it = FOpen.find(QFileInfo(AFileName).absoluteFilePath());
    if (it != FOpen.end() && --it.value() <= 0)
        FOpen.erase(it);
}

// Deletes at most one file and returns false when none could go. A file that cannot be removed has
// left the list already, so the loop moves on and the callers' loops come to an end.
bool TProtoLogBudget::DeleteOldest()
{
    // Logs closed since the last look are newer than those it found.
    if (FClosed.isEmpty())
        Scan();
    while (!FClosed.isEmpty()) {
        const TFile oldest = FClosed.takeFirst();
        // Opened again since: it stays.
        if (FOpen.contains(oldest.Path))
            continue;
        const QFileInfo info(oldest.Path);
        if (!info.exists())
            continue;
        // Read afresh, as the listed size may be out of date and the total must fall by what is
        // really freed.
        const qint64 size = info.size();
        if (!QFile::remove(oldest.Path))
            continue;
        FTotal -= size;
        return true;
    }
    return false;
}

bool TProtoLogBudget::AdmitSlow(qint64 ABytes, const QString &AFolder)
{
    // While stopped, requests are refused without touching the disk until FRecheckMs has passed
    // since the last full check; an interval of 0 checks each time.
    if (FStopped && FRecheckMs > 0 && FLastRecheck.isValid() && !FLastRecheck.hasExpired(FRecheckMs))
        return false;
    FLastRecheck.start();

    while (FTotal + ABytes > FMaxTotalSize && DeleteOldest()) {
    }
    // The total is settled first, since those deletions may free enough space for the floor as
    // well. With 1000 bytes free, 300 asked for and a floor of 800, 700 would remain, so another
    // log is deleted and the space is asked for again.
    qint64 free = FreeSpace(AFolder);
    while (free >= 0 && free - ABytes < FMinFreeSpace && DeleteOldest())
        free = FreeSpace(AFolder);

    const bool overTotal = FTotal + ABytes > FMaxTotalSize;
    const bool overFloor = free >= 0 && free - ABytes < FMinFreeSpace;
    if (overTotal || overFloor) {
        // The warning is written only on the change to stopped, not for each refused line.
        if (!FStopped) {
            FStopped = true;
            GetLogFile()->WriteWarning(
                overTotal ? QStringLiteral("Protocol logs stopped: the logs still open take %1 bytes, and all protocol "
                                           "logs together may take %2; no protocol log gets new lines until there is "
                                           "room.")
                                .arg(FTotal)
                                .arg(FMaxTotalSize)
                          : QStringLiteral("Protocol logs stopped: %1 bytes of disk space are free, and %2 are kept "
                                           "free for the statistics and the fiscal log; no protocol log gets new lines "
                                           "until there is room.")
                                .arg(free)
                                .arg(FMinFreeSpace));
        }
        return false;
    }
    if (FStopped) {
        FStopped = false;
        GetLogFile()->WriteWarning(QStringLiteral("Protocol logs written again: they take %1 of %2 bytes.")
                                       .arg(FTotal)
                                       .arg(FMaxTotalSize));
    }
    FTotal += ABytes;
    // The allowance is the room left above the floor, at most one step: with 1000 free, 100
    // admitted and a floor of 700 it is 200, if the step is not smaller. Unknown free space gives
    // a whole step.
    FAllowance = free < 0 ? cFreeSpaceStep : std::min(cFreeSpaceStep, free - ABytes - FMinFreeSpace);
    return true;
}

} // namespace tlx

#pragma once
// The disk space of all protocol logs together. Each log stops on its own at
// its size limit, but a venue's peers open logs without end: together they
// stay under one limit, and the disk keeps a floor of free space for the
// statistics and the fiscal log. Like a system journal's size limit, the
// oldest closed protocol logs are deleted first to make room; when the logs
// still open exceed the limit alone, no protocol log gets new lines until
// there is room again (one program-log warning each way), and the devices
// are served all the same.
//
// Only protocol logs count and only they are ever deleted: the general logs
// "LogUDP.txt", "LogTCP.txt", "LogTVOutTCP.txt" and the per-connection logs
// named from time, address and port, in every folder a protocol log is
// written to. The program log ("Tulex_*.log") is never touched.
//
// The loggers report what they write once per pass of the event loop
// (TFileLogger::Flush), so the cost is an addition per log and pass; the
// free space is looked at after every cFreeSpaceStep bytes written. The
// folders are looked at when their first log opens and again only when
// room is needed and the closed logs known from the last look are gone:
// nothing is kept per closed log, so connections that come and go leave
// no memory behind.
// One object for the program, used on the GUI thread.

#include <QElapsedTimer>
#include <QList>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace tlx {

// Free bytes on the file system of a folder, -1 when the system cannot say.
using TFreeSpaceQuery = std::function<qint64(const QString &AFolder)>;

class TProtoLogBudget
{
public:
    // An evening of a full venue (some 20 MB a minute for 6 hours) and more.
    static constexpr qint64 cDefaultMaxTotalSize = 8192LL * 1024 * 1024;
    static constexpr qint64 cDefaultMinFreeSpace = 1024LL * 1024 * 1024;
    static constexpr qint64 cFreeSpaceStep = 1024 * 1024;
    // While the logs are stopped, room is looked for no more often.
    static constexpr int cStoppedRecheckMs = 1000;

    static TProtoLogBudget &Instance();

    void SetLimits(qint64 AMaxTotalSize, qint64 AMinFreeSpace);
    qint64 MaxTotalSize() const { return FMaxTotalSize; }
    qint64 MinFreeSpace() const { return FMinFreeSpace; }
    // An empty query restores the system's.
    void SetFreeSpaceQuery(TFreeSpaceQuery AQuery);
    void SetStoppedRecheckMs(int AMs) { FRecheckMs = AMs; }
    // Forgets every folder and file and starts again with the defaults.
    void Reset();

    // By the file's name alone.
    static bool IsProtoLogName(const QString &AFileName);

    // The loggers' side: a log opened with ASize bytes in its file
    // (ANewFile: the logger made it) and closed again.
    void Opened(const QString &AFileName, qint64 ASize, bool ANewFile);
    void Closed(const QString &AFileName);
    // ABytes more for a log in AFolder: true when they may be written, and
    // they are counted.
    bool Admit(qint64 ABytes, const QString &AFolder)
    {
        if (!FStopped && ABytes <= FAllowance && FTotal + ABytes <= FMaxTotalSize) {
            FTotal += ABytes;
            FAllowance -= ABytes;
            return true;
        }
        return AdmitSlow(ABytes, AFolder);
    }
    // Admitted bytes that did not reach the file after all.
    void Refund(qint64 ABytes) { FTotal -= ABytes; }

    // Bytes of every protocol log known, open or closed.
    qint64 TotalSize() const { return FTotal; }
    bool Stopped() const { return FStopped; }

private:
    TProtoLogBudget();
    struct TFile
    {
        QString Path;
        qint64 Size = 0;
        qint64 Time = 0;
    };
    bool AdmitSlow(qint64 ABytes, const QString &AFolder);
    // Every folder: the total anew and the closed logs, oldest first.
    void Scan();
    bool DeleteOldest();
    qint64 FreeSpace(const QString &AFolder) const;

    qint64 FMaxTotalSize = cDefaultMaxTotalSize;
    qint64 FMinFreeSpace = cDefaultMinFreeSpace;
    TFreeSpaceQuery FQuery;
    int FRecheckMs = cStoppedRecheckMs;
    QElapsedTimer FLastRecheck;
    qint64 FTotal = 0;
    // Bytes that may still be written before the free space is looked at.
    qint64 FAllowance = 0;
    bool FStopped = false;
    QSet<QString> FFolders;
    // The logs that were closed at the last look, oldest first: the ones
    // that may go.
    QList<TFile> FClosed;
    // Open logs by path, with the number of loggers on each.
    QHash<QString, int> FOpen;
};

} // namespace tlx

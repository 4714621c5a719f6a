#pragma once
// The program log: one UTF-16LE file per run in "Logs", named after the
// time of its first use. TLogFile is safe to call from any thread: one mutex
// serialises the formatting, writing and flushing of each line, and every
// line is on disk before the call returns. The singleton is made on first
// use by GetLogFile() (on the GUI thread, during start-up, before any worker
// exists) and freed by FreeLogFile() near the end of shut-down.

#include "foundation/logs_tools.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>

#include <memory>

namespace tlx {

class TLogFile
{
public:
    TLogFile();
    ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    QString FileName() const;
    // Opens APath as a new file, creating its folder first. A file that
    // already exists is neither deleted nor written: it belongs to another
    // run. False when the file could not be made; the log then writes
    // nothing, silently.
    bool SetFileName(const QString &APath);

    void Trace(const QString &ALine);
    void WriteError(const QString &ALine);
    void WriteWarning(const QString &ALine);
    void Flush();

private:
    void WriteLine(const QString &AText);
    void flushLocked();

    mutable QMutex FLock;
    QString FFilename;
    QFile FFileStream;
};

// "Tulex_dd_MM_yyyy_HH_mm_ss.log" for AStartTime.
QString LogFileBaseName(const QDateTime &AStartTime);

// A log on a new file in the log folder named after AStartTime. When another
// run started in the same second holds that name, "_2", "_3", ... is put
// before ".log", so no run deletes, truncates or appends to another's log.
std::unique_ptr<TLogFile> OpenRunLog(const QDateTime &AStartTime);

TLogFile *GetLogFile();
void FreeLogFile();

} // namespace tlx

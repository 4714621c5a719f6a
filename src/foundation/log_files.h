#pragma once
// The program log: one UTF-16LE file per run in "Logs", named after the
// time of its first use. Safe to call from any thread: one mutex serialises
// the formatting, writing and flushing of each line. The singleton is made
// on first use by GetLogFile() (on the GUI thread, during start-up) and
// freed by FreeLogFile() near the end of shut-down.

#include <QFile>
#include <QMutex>
#include <QString>

namespace tlx {

class TLogFile
{
public:
    TLogFile();
    ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    QString FileName() const { return FFilename; }
    void SetFileName(const QString &path);

    void Trace(const QString &ALine);
    void WriteError(const QString &ALine);
    void WriteWarning(const QString &ALine);
    void Flush();

private:
    void WriteLine(const QString &text);

    QMutex FLock;
    QString FFilename;
    QFile FFileStream;
};

TLogFile *GetLogFile();
void FreeLogFile();

// The log folder: GetExeDir() + "Logs/".
QString GetLogDir();

// Deletes "*.log" files of the log folder older than ADays days.
void DeleteOldLogFiles(int ADays);

} // namespace tlx

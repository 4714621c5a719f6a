#include "foundation/log_files.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QtEndian>

#include <unistd.h>

namespace tlx {

namespace {
std::unique_ptr<TLogFile> &instance()
{
    static std::unique_ptr<TLogFile> log;
    return log;
}

// Enough for any number of instances started in one second.
constexpr int MaxNameAttempts = 1000;
} // namespace

TLogFile::TLogFile() = default;

TLogFile::~TLogFile()
{
    FFileStream.close();
}

QString TLogFile::FileName() const
{
    QMutexLocker guard(&FLock);
    return FFilename;
}

bool TLogFile::SetFileName(const QString &APath)
{
    QMutexLocker guard(&FLock);
    FFileStream.close();
    FFilename = APath;
    // The first run on a new machine has no "Logs" yet; its first lines
    // must not be lost.
    QDir().mkpath(QFileInfo(APath).absolutePath());
    FFileStream.setFileName(APath);
    if (!FFileStream.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return false;
    FFileStream.seek(FFileStream.size());
    return true;
}

void TLogFile::WriteLine(const QString &AText)
{
    QMutexLocker guard(&FLock);
    if (!FFileStream.isOpen())
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                         + u'\t' + AText + QStringLiteral("\r\n");
    QByteArray bytes(line.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(line.utf16(), line.size(), bytes.data());
    FFileStream.write(bytes);
    flushLocked();
}

void TLogFile::flushLocked()
{
    if (!FFileStream.isOpen())
        return;
    FFileStream.flush();
    ::fdatasync(FFileStream.handle());
}

void TLogFile::Trace(const QString &ALine)
{
    const auto tid = qint64(::gettid());
    WriteLine(QString::number(tid) + u' ' + ALine);
}

void TLogFile::WriteError(const QString &ALine) { WriteLine(QStringLiteral("ERROR: ") + ALine); }
void TLogFile::WriteWarning(const QString &ALine) { WriteLine(QStringLiteral("WARNING: ") + ALine); }

void TLogFile::Flush()
{
    QMutexLocker guard(&FLock);
    flushLocked();
}

QString LogFileBaseName(const QDateTime &AStartTime)
{
    return QStringLiteral("Tulex_") + AStartTime.toString(QStringLiteral("dd_MM_yyyy_HH_mm_ss"))
           + QStringLiteral(".log");
}

std::unique_ptr<TLogFile> OpenRunLog(const QDateTime &AStartTime)
{
    auto log = std::make_unique<TLogFile>();
    const QString dir = GetLogDir();
    const QString base = LogFileBaseName(AStartTime);
    const QString stem = base.chopped(4); // without ".log"
    for (int n = 1; n <= MaxNameAttempts; ++n) {
        const QString name = n == 1 ? base : stem + u'_' + QString::number(n) + QStringLiteral(".log");
        if (log->SetFileName(dir + name))
            return log;
        // Only a name taken by another run is worth another attempt.
        if (!QFileInfo::exists(dir + name))
            break;
    }
    return log;
}

namespace {
QMutex &instanceLock()
{
    static QMutex lock;
    return lock;
}
} // namespace

TLogFile *GetLogFile()
{
    // Start-up makes the log on the GUI thread before any worker exists;
    // the lock only keeps a worker that writes first from making a second.
    QMutexLocker guard(&instanceLock());
    auto &log = instance();
    if (!log)
        log = OpenRunLog(QDateTime::currentDateTime());
    return log.get();
}

void FreeLogFile()
{
    QMutexLocker guard(&instanceLock());
    instance().reset();
}

} // namespace tlx

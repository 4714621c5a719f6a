#include "foundation/log_files.h"

#include "foundation/utils.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include <memory>

namespace tlx {

namespace {
std::unique_ptr<TLogFile> &instance()
{
    static std::unique_ptr<TLogFile> log;
    return log;
}
} // namespace

TLogFile::TLogFile() = default;

TLogFile::~TLogFile()
{
    FFileStream.close();
}

void TLogFile::SetFileName(const QString &path)
{
    QMutexLocker guard(&FLock);
    FFilename = path;
    FFileStream.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    FFileStream.setFileName(path);
    FFileStream.open(QIODevice::ReadWrite | QIODevice::Truncate);
    FFileStream.seek(FFileStream.size());
}

void TLogFile::WriteLine(const QString &text)
{
    QMutexLocker guard(&FLock);
    if (!FFileStream.isOpen())
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                         + u'\t' + text + QStringLiteral("\r\n");
    QByteArray bytes;
    bytes.reserve(line.size() * 2);
    for (QChar c : line) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    FFileStream.write(bytes);
    FFileStream.flush();
}

void TLogFile::Trace(const QString &ALine)
{
    const auto tid = quint64(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    WriteLine(QString::number(tid) + u' ' + ALine);
}

void TLogFile::WriteError(const QString &ALine) { WriteLine(QStringLiteral("ERROR: ") + ALine); }
void TLogFile::WriteWarning(const QString &ALine) { WriteLine(QStringLiteral("WARNING: ") + ALine); }

void TLogFile::Flush()
{
    QMutexLocker guard(&FLock);
    if (FFileStream.isOpen())
        FFileStream.flush();
}

QString GetLogDir() { return GetExeDir() + QStringLiteral("Logs/"); }

TLogFile *GetLogFile()
{
    auto &log = instance();
    if (!log) {
        log = std::make_unique<TLogFile>();
        log->SetFileName(GetLogDir() + QStringLiteral("Tulex_")
                         + QDateTime::currentDateTime().toString(QStringLiteral("dd_MM_yyyy_HH_mm_ss"))
                         + QStringLiteral(".log"));
    }
    return log.get();
}

void FreeLogFile() { instance().reset(); }

void DeleteOldLogFiles(int ADays)
{
    const QDateTime now = QDateTime::currentDateTime();
    QDir dir(GetLogDir());
    const auto entries = dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden | QDir::System);
    QStringList old;
    for (const QFileInfo &fi : entries) {
        if (double(fi.lastModified().msecsTo(now)) / 86400000.0 > ADays)
            old << fi.absoluteFilePath();
    }
    for (const QString &f : old)
        QFile::remove(f);
}

} // namespace tlx

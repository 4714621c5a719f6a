/*
 * Records finished events in an encrypted database whose key lies in a file beside it.
 * InitFiscalDatabase prepares the folder, key, file and table, and the other operations rely on
 * them. Starting an event just notes it in memory; stopping it writes the row and begins the next
 * period. Each database operation reads the key again and opens a service of its own for that one
 * task. Database errors are caught here and returned as a TFiscalResult.
 */
#include "reports/fiscal_statistic_controls.h"

#include "foundation/log_files.h"
#include "foundation/save_file.h"
#include "reports/db_data_svc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tlx {

namespace {

// The limit itself counts: 59,999 ms are dropped, 60,000 ms are recorded.
constexpr qint64 kMinGameMs = 60 * 1000;

QString systemError(int AErrno) { return QString::fromLocal8Bit(std::strerror(AErrno)); }

// fillRange counts 32-bit words, so a 32-byte key takes 8 of them. KeySize must stay a multiple of
// four, or the last bytes would remain uninitialized.
QByteArray systemRandomKey()
{
    QByteArray key(TFiscalStatisticLog::KeySize, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(key.data()),
                                          TFiscalStatisticLog::KeySize / int(sizeof(quint32)));
    return key;
}

// Writes a new file readable by its owner only, all or nothing: a file
// beside it first, then renamed over the target.
bool writePrivateFile(const QString &AFileName, const QByteArray &ABytes, QString &AError)
{
    const QByteArray target = QFile::encodeName(AFileName);
    // The same folder means the same file system, which rename needs to replace the target in one
    // step. A leftover from an interrupted run is removed first, since O_EXCL would refuse it.
    const QByteArray temp = target + ".new";
    ::unlink(temp.constData());
    // The mode is given at creation, so there is no moment at which others could read the key.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        AError = systemError(errno);
        return false;
    }
    qsizetype done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done. A call interrupted by
    // a signal is simply repeated.
    while (done < ABytes.size()) {
        const ssize_t n = ::write(fd, ABytes.constData() + done, size_t(ABytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The error text is taken before close and unlink, which may overwrite errno.
            AError = systemError(errno);
            ::close(fd);
            ::unlink(temp.constData());
            return false;
        }
        done += n;
    }
    // The data must be on disk before the rename; otherwise a power loss could leave the final
    // name on an incomplete file. The target is not touched unless fsync and close have succeeded.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.constData(), target.constData()) != 0) {
        AError = systemError(errno);
        ::unlink(temp.constData());
        return false;
    }
    // The rename is a change to the folder, which the fsync on the file does not cover.
    SyncFolder(QFileInfo(AFileName).absolutePath());
    return true;
}

// An empty file readable by its owner only, for the database to fill: the
// database itself would make it readable by everyone.
bool createPrivateEmptyFile(const QString &AFileName, QString &AError)
{
    // O_EXCL makes this fail if the file has appeared since the caller looked. SQLite accepts a
    // file of zero length as a new database.
    const int fd = ::open(QFile::encodeName(AFileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        AError = systemError(errno);
        return false;
    }
    ::close(fd);
    return true;
}

QString dateText(const QDateTime &ADateTime) { return ADateTime.toString(TFiscalStatisticLog::DateTimeFormat()); }

// A stored date, or the old platform's date zero (30.12.1899) when there is
// none.
QDateTime storedDate(const QVariant &AValue)
{
    // NULL becomes empty text, which does not parse, so it ends at date zero just like a damaged
    // value. The format must be the one dateText writes.
    QDateTime d = QDateTime::fromString(TDataService::NullToStr(AValue), TFiscalStatisticLog::DateTimeFormat());
    return d.isValid() ? d : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

// An empty AClock or AKeySource selects the system clock or the system's random key. No file is
// touched until InitFiscalDatabase or another operation is called.
TFiscalStatisticLog::TFiscalStatisticLog(const QString &ADatabaseFile, TClock AClock, TFiscalKeySource AKeySource)
    : FDatabaseFile(ADatabaseFile.isEmpty() ? DefaultDatabaseFileName() : ADatabaseFile)
    , FClock(std::move(AClock))
    , FKeySource(std::move(AKeySource))
{
}

QString TFiscalStatisticLog::DefaultDatabaseFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Tulex/FiscalStatistic.mdb");
}

// The name does not depend on the database's own, so two databases in one folder share a key.
QString TFiscalStatisticLog::KeyFileName(const QString &ADatabaseFile)
{
    return QFileInfo(ADatabaseFile).absolutePath() + QStringLiteral("/FiscalStatistic.key");
}

// IF NOT EXISTS lets this run at every initialization; an existing table keeps its rows and its
// columns. AUTOINCREMENT does not give out a UID again after rows are deleted.
QString TFiscalStatisticLog::CreateTableSql()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS FiscalStatistic ("
                          "`UID` INTEGER CONSTRAINT PrimaryKey PRIMARY KEY AUTOINCREMENT,"
                          "`StartDateTime` datetime NULL,"
                          "`EndDateTime` datetime NULL,"
                          "`ScenariyName` text(100) NULL,"
                          "`ScenariyTime` int NULL,"
                          "`TotalComplect` int NULL,"
                          "`SyncServer` int NOT NULL DEFAULT 0)");
}

// The five placeholders follow the order of the values in StopFiscalStatisticEvent. SyncServer is
// left to its default of 0.
QString TFiscalStatisticLog::InsertSql()
{
    return QStringLiteral("INSERT INTO `FiscalStatistic` (`StartDateTime`, `EndDateTime`, `ScenariyName`, "
                          "`ScenariyTime`, `TotalComplect`) VALUES (?, ?, ?, ?, ?)");
}

// ReloadFiscalStatistic reads these columns by index 0 to 5, so a change of order here must be
// made there too. Sorting by UID gives the order of insertion.
QString TFiscalStatisticLog::SelectSql()
{
    return QStringLiteral("SELECT  `StartDateTime`, `EndDateTime`, `ScenariyName`, `ScenariyTime`, "
                          "`TotalComplect`, `SyncServer` FROM FiscalStatistic ORDER BY `UID`");
}

QDateTime TFiscalStatisticLog::Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

bool TFiscalStatisticLog::ReadKey(QByteArray &AKey, QString &AError) const
{
    const QString name = KeyFileName(FDatabaseFile);
    QFile file(name);
    if (file.open(QIODevice::ReadOnly)) {
        // Asks for one byte more than a key has, so that a file that is too long is rejected as
        // well as one that is too short.
        AKey = file.read(KeySize + 1);
        if (AKey.size() == KeySize)
            return true;
    }
    AKey.clear();
    AError = QStringLiteral("The key file \"") + QDir::toNativeSeparators(name)
             + QStringLiteral("\" of the fiscal statistic database is missing or damaged");
    return false;
}

// Can be repeated after an interruption at any step. If it stopped after making the empty file,
// the next run finds that file, reads the saved key and creates the table.
TFiscalResult TFiscalStatisticLog::InitFiscalDatabase()
{
    const QString folder = QFileInfo(FDatabaseFile).absolutePath();
    if (!QDir().mkpath(folder))
        return TFiscalResult::Failed(QStringLiteral("Cannot create the folder \"") + QDir::toNativeSeparators(folder)
                                     + u'"');
    // The folder holds the key: the user's alone.
    if (::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
        GetLogFile()->WriteWarning(QStringLiteral("Fiscal statistic: cannot restrict the folder \"") + folder
                                   + QStringLiteral("\": ") + systemError(errno));

    QByteArray key;
    QString error;
    const bool exists = QFileInfo::exists(FDatabaseFile);
    if (exists) {
        // A new key could not open the existing data, so an unreadable key ends the attempt and
        // nothing is replaced.
        if (!ReadKey(key, error))
            return TFiscalResult::Failed(error);
    } else if (!ReadKey(key, error)) {
        // A key left without its database by a creation cut short is used
        // again; otherwise a new one, saved before the database is made.
        key = FKeySource ? FKeySource() : systemRandomKey();
        // A key of another length would be written and then rejected by ReadKey at the next
        // operation.
        if (key.size() != KeySize)
            return TFiscalResult::Failed(QStringLiteral("No key for the fiscal statistic database"));
        const QString keyFile = KeyFileName(FDatabaseFile);
        if (!writePrivateFile(keyFile, key, error))
            return TFiscalResult::Failed(QStringLiteral("Cannot write the key file \"")
                                         + QDir::toNativeSeparators(keyFile) + QStringLiteral("\": ") + error);
    }
    if (!exists && !createPrivateEmptyFile(FDatabaseFile, error))
        return TFiscalResult::Failed(QStringLiteral("Cannot create the database file \"")
                                     + QDir::toNativeSeparators(FDatabaseFile) + QStringLiteral("\": ") + error);
    try {
        // With false the database may not create the file itself, which keeps the owner-only
        // permissions set above.
        TDataService service({FDatabaseFile, key, false});
        service.Connect();
        service.ExecuteInt(CreateTableSql());
        service.Disconnect();
    } catch (const EDataServiceError &e) {
        return TFiscalResult::Failed(e.Message());
    }
    return {};
}

// A second start before a stop replaces the first event, which is then not recorded.
void TFiscalStatisticLog::StartFiscalStatisticEvent(const QString &AScenariyName, int AScenariyTime)
{
    fCurrStartDateTime = Now();
    fCurrScenariyName = AScenariyName;
    fCurrScenariyTime = AScenariyTime;
}

// ARow is left alone when the event was too short, but is filled even if saving fails. ARecorded
// tells whether the row reached the database.
TFiscalResult TFiscalStatisticLog::StopFiscalStatisticEvent(int ATotalComplect, bool &ARecorded,
                                                           TFiscalStatisticItemData &ARow)
{
    ARecorded = false;
    const QDateTime end = Now();
    // Covers a stop without a start and a clock that was set back. The start time stays: after a
    // start at 10:00:00, a stop at 10:00:30 is ignored and one at 10:01:00 still records the full
    // minute.
    if (!fCurrStartDateTime.isValid() || fCurrStartDateTime.msecsTo(end) < kMinGameMs)
        return {};
    ARow = TFiscalStatisticItemData{fCurrStartDateTime, end, fCurrScenariyName, fCurrScenariyTime, ATotalComplect, 0};
    TFiscalResult result;
    QByteArray key;
    QString error;
    if (!ReadKey(key, error)) {
        result = TFiscalResult::Failed(error);
    } else {
        try {
            TDataService service({FDatabaseFile, key, false});
            service.Connect();
            service.ExecuteInt(InsertSql(), {dateText(ARow.StartDateTime), dateText(ARow.EndDateTime),
                                             ARow.ScenariyName, ARow.ScenariyTime, ARow.TotalComplect});
            service.Disconnect();
            ARecorded = true;
        } catch (const EDataServiceError &e) {
            result = TFiscalResult::Failed(e.Message());
        }
    }
    // The next period begins here even when saving failed, with the same name and time. Another
    // stop a minute later records a further row without a new start.
    fCurrStartDateTime = Now();
    return result;
}

TFiscalResult TFiscalStatisticLog::ReloadFiscalStatistic(QList<TFiscalStatisticItemData> &ARows)
{
    // Cleared before anything can fail, so an error in reading the key or the database does not
    // leave old rows behind.
    ARows.clear();
    QByteArray key;
    QString error;
    if (!ReadKey(key, error))
        return TFiscalResult::Failed(error);
    try {
        TDataService service({FDatabaseFile, key, false});
        service.Connect();
        TDataRecordsetPtr rs = service.ExecuteRsEx(SelectSql());
        // The recordset already holds all rows, so the file need not stay open while they are
        // converted.
        service.Disconnect();
        for (rs->First(); !rs->Eof(); rs->Next())
            ARows << TFiscalStatisticItemData{storedDate(rs->Field(0)), storedDate(rs->Field(1)),
                                              TDataService::NullToStr(rs->Field(2)),
                                              TDataService::NullToInt(rs->Field(3)),
                                              TDataService::NullToInt(rs->Field(4)),
                                              TDataService::NullToInt(rs->Field(5))};
    } catch (const EDataServiceError &e) {
        return TFiscalResult::Failed(e.Message());
    }
    return {};
}

// Removes the rows but keeps the table and the key. An event now running is held in memory and can
// still be recorded afterwards.
TFiscalResult TFiscalStatisticLog::ClearFiscalEvents()
{
    QByteArray key;
    QString error;
    if (!ReadKey(key, error))
        return TFiscalResult::Failed(error);
    try {
        TDataService service({FDatabaseFile, key, false});
        service.Connect();
        service.ExecuteInt(QStringLiteral("DELETE FROM FiscalStatistic"));
        service.Disconnect();
    } catch (const EDataServiceError &e) {
        return TFiscalResult::Failed(e.Message());
    }
    return {};
}

} // namespace tlx

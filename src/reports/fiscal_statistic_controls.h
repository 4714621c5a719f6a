#pragma once
// The fiscal game log without its list control: one record per finished
// game that lasted at least a minute, kept in an encrypted database file
// (SQLCipher) with table "FiscalStatistic". The database's key is 32 random
// bytes made together with the database and kept in "FiscalStatistic.key"
// beside it; the folder is the user's own (0700), both files are readable
// by the user only (0600). A database that does not open with its key is
// reported and never written, replaced or deleted.
//
// Every operation opens its own connection and closes it before it
// returns. Operations report failure as a TFiscalResult with the database's
// text; none raises. Outside this program the fiscal manager reads the
// records and is the only writer of the column SyncServer. GUI thread only.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace tlx {

// One record as the list shows it.
struct TFiscalStatisticItemData
{
    QDateTime StartDateTime;
    QDateTime EndDateTime;
    QString ScenariyName;
    int ScenariyTime = 0;
    int TotalComplect = 0;
    int SyncServer = 0;
};

struct TFiscalResult
{
    bool Ok = true;
    QString Error; // the database's text when not Ok
    static TFiscalResult Failed(const QString &AError) { return {false, AError}; }
};

// How a database without key is made.
using TFiscalKeySource = std::function<QByteArray()>;

class TFiscalStatisticLog
{
public:
    using TClock = std::function<QDateTime()>;

    // ADatabaseFile empty: DefaultDatabaseFileName(). AClock empty: local
    // time now. AKeySource empty: 32 bytes of the system's random source.
    explicit TFiscalStatisticLog(const QString &ADatabaseFile = QString(), TClock AClock = {},
                                 TFiscalKeySource AKeySource = {});

    // QStandardPaths::GenericDataLocation + "/Tulex/FiscalStatistic.mdb"
    // (the old name; the content is SQLCipher's).
    static QString DefaultDatabaseFileName();
    // "FiscalStatistic.key" in the database's folder.
    static QString KeyFileName(const QString &ADatabaseFile);
    static constexpr int KeySize = 32;

    QString DatabaseFile() const { return FDatabaseFile; }

    // Makes the folder, the key and the database with its table when the
    // database is missing; otherwise opens it with its key and gives it the
    // table when it has none (a creation cut short).
    TFiscalResult InitFiscalDatabase();

    // Remembers the start of a game; nothing is written.
    void StartFiscalStatisticEvent(const QString &AScenariyName, int AScenariyTime);
    // A game of at least one minute since the last start gets its record:
    // ARecorded tells whether one was written and ARow is the record as
    // written. A shorter game writes nothing and succeeds. After a record
    // (or a failed one) the next game's start is now.
    TFiscalResult StopFiscalStatisticEvent(int ATotalComplect, bool &ARecorded, TFiscalStatisticItemData &ARow);
    // All records in the order they were written.
    TFiscalResult ReloadFiscalStatistic(QList<TFiscalStatisticItemData> &ARows);
    // Deletes every record.
    TFiscalResult ClearFiscalEvents();

    // The statements, as the database sees them.
    static QString CreateTableSql();
    static QString InsertSql();
    static QString SelectSql();
    // Dates are stored as local text in this form.
    static QString DateTimeFormat() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }

private:
    // The stored key; false with AError when it is missing or damaged.
    bool ReadKey(QByteArray &AKey, QString &AError) const;
    QDateTime Now() const;

    QString FDatabaseFile;
    TClock FClock;
    TFiscalKeySource FKeySource;
    QDateTime fCurrStartDateTime;
    QString fCurrScenariyName;
    int fCurrScenariyTime = 0;
};

} // namespace tlx

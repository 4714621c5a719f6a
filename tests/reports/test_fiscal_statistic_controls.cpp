/*
 * Exercises the encrypted log of played games against real files in a temporary folder. Typically
 * a test builds the log with a clock it can move and a fixed key, calls InitFiscalDatabase first,
 * plays games as start, time jump and stop, and reads the rows back. Where the log's own view is
 * not enough, a second connection, the file's raw bytes or the sqlite3 and sqlcipher tools look at
 * the database. The clock moves forward within a test, and clock and folder start afresh for the
 * next one.
 */
#include "reports/db_data_svc.h"
#include "reports/fiscal_statistic_controls.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace tlx;

namespace {

// 32 bytes. makeLog offers it as the key for a new database and service opens the file with it, so
// both must use the same one.
const QByteArray kKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

QByteArray fileBytes(const QString &AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Permission bits only: the mask drops the file type, so a regular file of mode 0100600 gives
// 0600. A failed stat gives -1, which no permission value can equal.
int mode(const QString &AName)
{
    struct stat st {};
    return ::stat(QFile::encodeName(AName).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

class TestFiscalStatisticControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The log reads this through the lambda in makeLog at a start and at a stop, so a test moves
    // time by assigning it.
    QDateTime now;

    QString db() const { return dir->path() + QStringLiteral("/Tulex/FiscalStatistic.mdb"); }
    QString keyFile() const { return dir->path() + QStringLiteral("/Tulex/FiscalStatistic.key"); }
    std::unique_ptr<TFiscalStatisticLog> makeLog()
    {
        return std::make_unique<TFiscalStatisticLog>(db(), [this] { return now; }, [] { return kKey; });
    }
    // A game from now of ASeconds, then its stop.
    TFiscalResult playGame(TFiscalStatisticLog &ALog, const QString &AName, int ASeconds, int AKits = 3,
                           bool *ARecorded = nullptr, TFiscalStatisticItemData *ARow = nullptr)
    {
        // The clock stays advanced after the stop, so games played in a row follow one another:
        // calls of 90 and 120 s from 10:00:00 give starts at 10:00:00 and 10:01:30.
        ALog.StartFiscalStatisticEvent(AName, 15);
        now = now.addSecs(ASeconds);
        bool recorded = false;
        TFiscalStatisticItemData row;
        const TFiscalResult r = ALog.StopFiscalStatisticEvent(AKits, recorded, row);
        if (ARecorded)
            *ARecorded = recorded;
        if (ARow)
            *ARow = row;
        return r;
    }
    // A failed reload is only printed here, so tests of a failing reload call
    // ReloadFiscalStatistic themselves and check Ok.
    QList<TFiscalStatisticItemData> rows(TFiscalStatisticLog &ALog)
    {
        QList<TFiscalStatisticItemData> out;
        const TFiscalResult r = ALog.ReloadFiscalStatistic(out);
        if (!r.Ok)
            qWarning() << r.Error;
        return out;
    }
    // Opens its own connection with kKey. It fits only a database whose key file holds kKey; a
    // test with another key builds its own service.
    TDataService service() { return TDataService({db(), kKey, false}); }

private slots:
    // Qt Test runs this before each test function and each data row, so every row gets an empty
    // folder; replacing the pointer deletes the previous one.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        now = QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0, 250));
    }

    void firstStartMakesFolderKeyAndDatabaseForTheUserOnly()
    {
        auto log = makeLog();
        QVERIFY(log->InitFiscalDatabase().Ok);
        QCOMPARE(mode(dir->path() + QStringLiteral("/Tulex")), 0700);
        QCOMPARE(mode(keyFile()), 0600);
        QCOMPARE(mode(db()), 0600);
        QCOMPARE(fileBytes(keyFile()), kKey);
        TDataService s = service();
        QCOMPARE(s.GetFieldNames(QStringLiteral("FiscalStatistic")),
                 (QStringList{"UID", "StartDateTime", "EndDateTime", "ScenariyName", "ScenariyTime", "TotalComplect",
                              "SyncServer"}));
        QCOMPARE(rows(*log).size(), 0);
    }

    void systemKeyIsThirtyTwoRandomBytes()
    {
        TFiscalStatisticLog a(db());
        QVERIFY(a.InitFiscalDatabase().Ok);
        const QByteArray key = fileBytes(keyFile());
        QCOMPARE(key.size(), 32);
        QTemporaryDir other;
        // The key file does not take the database's name: x.mdb still gets FiscalStatistic.key
        // beside it.
        TFiscalStatisticLog b(other.path() + QStringLiteral("/x.mdb"));
        QVERIFY(b.InitFiscalDatabase().Ok);
        QVERIFY(fileBytes(other.path() + QStringLiteral("/FiscalStatistic.key")) != key);
    }

    // The limit is 60 s inclusive: 59 gives no row, 60 gives one. A length of 3630 s has a minutes
    // part of 0 and a seconds part of 30, so a check of either part alone would drop the game.
    void gameLength_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("expectedRows");
        QTest::newRow("59 s") << 59 << 0;
        QTest::newRow("60 s") << 60 << 1;
        QTest::newRow("61 s") << 61 << 1;
        QTest::newRow("1 h 0 min 30 s") << 3630 << 1;
    }
    void gameLength()
    {
        QFETCH(int, seconds);
        QFETCH(int, expectedRows);
        auto log = makeLog();
        QVERIFY(log->InitFiscalDatabase().Ok);
        bool recorded = true;
        QVERIFY(playGame(*log, QStringLiteral("Game"), seconds, 3, &recorded).Ok);
        QCOMPARE(recorded, expectedRows == 1);
        const auto stored = rows(*log);
        QCOMPARE(stored.size(), expectedRows);
        if (expectedRows) {
            QCOMPARE(stored[0].StartDateTime, QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
            QCOMPARE(stored[0].EndDateTime, QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)).addSecs(seconds));
            QCOMPARE(stored[0].ScenariyName, QStringLiteral("Game"));
            QCOMPARE(stored[0].ScenariyTime, 15);
            QCOMPARE(stored[0].TotalComplect, 3);
            QCOMPARE(stored[0].SyncServer, 0);
        }
    }

    void stopWithoutStartWritesNothing()
    {
        auto log = makeLog();
        QVERIFY(log->InitFiscalDatabase().Ok);
        bool recorded = true;
        TFiscalStatisticItemData row;
        QVERIFY(log->StopFiscalStatisticEvent(2, recorded, row).Ok);
        QVERIFY(!recorded);
        QCOMPARE(rows(*log).size(), 0);
    }

    void namesAreStoredUnchangedInOrder()
    {
        const QStringList names{QStringLiteral("Bob's \"game\""), QStringLiteral("'); DELETE FROM FiscalStatistic; --"),
                                QStringLiteral("Захват флага")};
        auto log = makeLog();
        QVERIFY(log->InitFiscalDatabase().Ok);
        for (const QString &n : names)
            QVERIFY(playGame(*log, n, 120).Ok);
        QStringList stored;
        for (const auto &r : rows(*log))
            stored << r.ScenariyName;
        QCOMPARE(stored, names);
    }

    // 65.5 s of play. The row handed back by Stop keeps its 750 ms, while the stored end is cut,
    // not rounded: 10:01:05.750 reads back as 10:01:05.
    void reloadGivesWholeSeconds()
    {
        auto log = makeLog();
        QVERIFY(log->InitFiscalDatabase().Ok);
        TFiscalStatisticItemData row;
        now = QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0, 250));
        log->StartFiscalStatisticEvent(QStringLiteral("G"), 10);
        now = QDateTime(QDate(2024, 3, 5), QTime(10, 1, 5, 750));
        bool recorded = false;
        QVERIFY(log->StopFiscalStatisticEvent(4, recorded, row).Ok);
        QCOMPARE(row.EndDateTime.time().msec(), 750);
        const auto stored = rows(*log);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].StartDateTime, QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0)));
        QCOMPARE(stored[0].EndDateTime, QDateTime(QDate(2024, 3, 5), QTime(10, 1, 5)));
    }

    // The first log is destroyed at the end of the inner block, before another connection drops
    // the table. InitFiscalDatabase then has to make the table again although file and key exist.
    void databaseWithoutTableGetsItAtTheNextStart()
    {
        {
            auto log = makeLog();
            QVERIFY(log->InitFiscalDatabase().Ok);
        }
        service().ExecuteInt(QStringLiteral("DROP TABLE FiscalStatistic"));
        auto log = makeLog();
        QVERIFY(log->InitFiscalDatabase().Ok);
        QVERIFY(playGame(*log, QStringLiteral("after repair"), 90).Ok);
        QCOMPARE(rows(*log).size(), 1);
    }

    void wrongKeyIsReportedAndTheFileIsNeverWritten()
    {
        {
            auto log = makeLog();
            QVERIFY(log->InitFiscalDatabase().Ok);
            QVERIFY(playGame(*log, QStringLiteral("kept"), 90).Ok);
        }
        // The key file keeps its length but gets other bytes. The log's key source still offers
        // kKey, so the failure also shows that an existing key file is what counts.
        QFile key(keyFile());
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(QByteArray(32, 'z'));
        key.close();
        // Taken after the first log is gone and before the second opens, so the last comparison
        // covers the failed init, reload, game and clear together.
        const QByteArray before = fileBytes(db());

        auto log = makeLog();
        const TFiscalResult init = log->InitFiscalDatabase();
        QVERIFY(!init.Ok);
        QCOMPARE(init.Error, QStringLiteral("file is encrypted or is not a database"));
        QList<TFiscalStatisticItemData> stored;
        QVERIFY(!log->ReloadFiscalStatistic(stored).Ok);
        QCOMPARE(stored.size(), 0);
        QVERIFY(!playGame(*log, QStringLiteral("lost"), 90).Ok);
        QVERIFY(!log->ClearFiscalEvents().Ok);
        QCOMPARE(fileBytes(db()), before);
    }

    // A database without its key file must not get a new key, since that could not open the old
    // data. No key file appears even though the key source could supply kKey.
    void missingKeyIsReportedAndTheDatabaseKept()
    {
        {
            auto log = makeLog();
            QVERIFY(log->InitFiscalDatabase().Ok);
        }
        QVERIFY(QFile::remove(keyFile()));
        const QByteArray before = fileBytes(db());
        auto log = makeLog();
        const TFiscalResult init = log->InitFiscalDatabase();
        QVERIFY(!init.Ok);
        QVERIFY2(init.Error.contains(QStringLiteral("FiscalStatistic.key")), qPrintable(init.Error));
        QVERIFY(!QFile::exists(keyFile()));
        QCOMPARE(fileBytes(db()), before);
    }

    void keyLeftByACreationCutShortIsUsed()
    {
        QVERIFY(QDir().mkpath(dir->path() + QStringLiteral("/Tulex")));
        const QByteArray earlier(32, '\x5a');
        QFile key(keyFile());
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write(earlier);
        key.close();
        auto log = makeLog();
        QVERIFY(log->InitFiscalDatabase().Ok);
        QCOMPARE(fileBytes(keyFile()), earlier);
        // Opening with the earlier key, not kKey, proves that the new database was encrypted with
        // the key found on disk.
        TDataService s({db(), earlier, false});
        QVERIFY(s.TableExists(QStringLiteral("FiscalStatistic")));
    }

    // Games a and b take UID 1 and 2. After the clear, c must get 3, so the numbering has to
    // survive an empty table.
    void clearDeletesEveryRecordAndNumbersGoOn()
    {
        auto log = makeLog();
        QVERIFY(log->InitFiscalDatabase().Ok);
        QVERIFY(playGame(*log, QStringLiteral("a"), 90).Ok);
        QVERIFY(playGame(*log, QStringLiteral("b"), 90).Ok);
        QVERIFY(log->ClearFiscalEvents().Ok);
        QCOMPARE(rows(*log).size(), 0);
        QVERIFY(playGame(*log, QStringLiteral("c"), 90).Ok);
        // The outside synchroniser never meets an old number again.
        QCOMPARE(service().ExecuteRsEx(QStringLiteral("SELECT UID FROM FiscalStatistic"))->Field(0).toInt(), 3);
    }

    void syncMarkOfTheOutsideProgramIsRead()
    {
        auto log = makeLog();
        QVERIFY(log->InitFiscalDatabase().Ok);
        QVERIFY(playGame(*log, QStringLiteral("a"), 90).Ok);
        service().ExecuteInt(QStringLiteral("UPDATE FiscalStatistic SET SyncServer = 1"));
        QCOMPARE(rows(*log).value(0).SyncServer, 1);
    }

    void fileIsEncrypted()
    {
        const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        const QString sqlcipher = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
        if (sqlite3.isEmpty() || sqlcipher.isEmpty())
            QSKIP("Debian's sqlite3 and sqlcipher tools are needed (deps.sh installs them)");
        auto log = makeLog();
        QVERIFY(log->InitFiscalDatabase().Ok);
        QVERIFY(playGame(*log, QStringLiteral("Bob's game"), 90, 7).Ok);
        QVERIFY(playGame(*log, QStringLiteral("second"), 120, 2).Ok);

        QProcess plain;
        plain.start(sqlite3, {db(), QStringLiteral("SELECT * FROM FiscalStatistic;")});
        QVERIFY(plain.waitForFinished(10000));
        QVERIFY(plain.exitCode() != 0);
        QVERIFY2(plain.readAllStandardError().contains("file is not a database"), "sqlite3 read the file");

        QProcess cipher;
        cipher.start(sqlcipher, {db()});
        QVERIFY(cipher.waitForStarted());
        // The x'...' form hands SQLCipher the raw key without deriving it from a passphrase, and
        // it must come before the first read of the file.
        cipher.write("PRAGMA key = \"x'" + kKey.toHex() + "'\";\n"
                     "SELECT ScenariyName, TotalComplect, StartDateTime FROM FiscalStatistic ORDER BY UID;\n");
        // End of input makes the shell quit; without it waitForFinished would run into its 10 s
        // limit.
        cipher.closeWriteChannel();
        QVERIFY(cipher.waitForFinished(10000));
        QCOMPARE(cipher.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(cipher.readAllStandardOutput()),
                 QStringLiteral("Bob's game|7|2024-03-05 10:00:00\nsecond|2|2024-03-05 10:01:30\n"));
    }
};

QTEST_GUILESS_MAIN(TestFiscalStatisticControls)
#include "test_fiscal_statistic_controls.moc"

// All protocol logs together under one limit and above a floor of free disk
// space: the oldest protocol logs go first, nothing else is ever deleted,
// and when the open logs exceed the limit alone their lines stop and start
// again with one program-log warning each way. The free space is the
// test's own figure.

#include "protocol/proto_log_budget.h"
#include "protocol/proto_server_v2.h"

#include "foundation/log_files.h"
#include "foundation/utils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;

namespace {

// Stamp 13 + 85 + CR LF: 100 bytes a line.
const QString cLine = QString(85, QLatin1Char('x'));
constexpr qint64 cLineSize = 100;
constexpr qint64 cBomSize = 3;

const QString cStopped = QStringLiteral("WARNING: Protocol logs stopped");
const QString cResumed = QStringLiteral("WARNING: Protocol logs written again");

QStringList ProgramLog()
{
    QFile f(GetLogFile()->FileName());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2)
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

int ProgramLogCount(const QString &AText)
{
    int n = 0;
    for (const QString &line : ProgramLog())
        n += line.contains(AText) ? 1 : 0;
    return n;
}

// A device connection in memory, to show the service goes on.
class TMemConnection final : public TProtoConnection
{
public:
    TMemConnection() : TProtoConnection(QHostAddress(QStringLiteral("10.0.0.9")), 4000) {}

protected:
    bool Flush() override
    {
        FSendDataLen = 0;
        return true;
    }
};

struct TCounter : IDispatcher
{
    int Messages = 0;
    void HandleMessage(const IProtoConnection &, uint32_t, const IMessage &) override { ++Messages; }
    void HandleClose(const IProtoConnection &) override {}
    void HandleError(const IProtoConnection &, int) override {}
};

} // namespace

class TestProtoLogBudget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void protocolLogNames_data();
    void protocolLogNames();
    void oldestProtocolLogsGoFirst_data();
    void oldestProtocolLogsGoFirst();
    void reopenedLogCountsOnceAndStays();
    void freeSpaceFloorDeletesOldest();
    void freeSpaceLookedAtOncePerStep();
    void openLogsOverLimitStopAndResume();
    void lowDiskStopsAndResumes();

private:
    QString Logs(const QString &AName = {}) const { return FHome->path() + QStringLiteral("/Logs/") + AName; }
    void Old(const QString &AName, qint64 ASize, int AMinutesAgo);
    static void Write(const std::shared_ptr<TFileLogger> &ALog, int ALines);
    qint64 ProtocolLogsOnDisk() const;

    std::unique_ptr<QTemporaryDir> FHome;
    qint64 FFree = 0;
    int FQueries = 0;
};

void TestProtoLogBudget::init()
{
    FHome = std::make_unique<QTemporaryDir>();
    SetExeDir(FHome->path() + QLatin1Char('/'));
    QVERIFY(QDir().mkpath(Logs()));
    FFree = qint64(1) << 40;
    FQueries = 0;
    TProtoLogBudget &budget = TProtoLogBudget::Instance();
    budget.Reset();
    budget.SetStoppedRecheckMs(0);
    budget.SetFreeSpaceQuery([this](const QString &) {
        ++FQueries;
        return FFree;
    });
}

void TestProtoLogBudget::cleanup()
{
    TProtoLogBudget::Instance().Reset();
    FreeLogFile();
    FHome.reset();
}

void TestProtoLogBudget::Old(const QString &AName, qint64 ASize, int AMinutesAgo)
{
    QFile f(Logs(AName));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(ASize, 'o'));
    f.flush();
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * AMinutesAgo), QFileDevice::FileModificationTime));
}

void TestProtoLogBudget::Write(const std::shared_ptr<TFileLogger> &ALog, int ALines)
{
    for (int i = 0; i < ALines; ++i)
        ALog->WriteLine(cLine);
    // The pass ends.
    QCoreApplication::processEvents();
}

qint64 TestProtoLogBudget::ProtocolLogsOnDisk() const
{
    qint64 sum = 0;
    for (const QFileInfo &fi : QDir(Logs()).entryInfoList(QDir::Files))
        if (TProtoLogBudget::IsProtoLogName(fi.fileName()))
            sum += fi.size();
    return sum;
}

void TestProtoLogBudget::protocolLogNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("counted");
    QTest::newRow("UDP general log") << "LogUDP.txt" << true;
    QTest::newRow("TCP general log") << "LogTCP.txt" << true;
    QTest::newRow("TV output general log") << "LogTVOutTCP.txt" << true;
    QTest::newRow("connection log") << "260329_235930_192_168_1_24_50005.log" << true;
    QTest::newRow("in a folder") << "/x/Logs/260329_235930_10_0_0_1_4000.log" << true;
    QTest::newRow("program log") << "Tulex_29_03_2026_23_59_30.log" << false;
    QTest::newRow("other text file") << "notes.txt" << false;
    QTest::newRow("general log in other case") << "logtcp.txt" << false;
    QTest::newRow("connection log name with more") << "260329_235930_192_168_1_24_50005.log.bak" << false;
}

void TestProtoLogBudget::protocolLogNames()
{
    QFETCH(QString, name);
    QFETCH(bool, counted);
    QCOMPARE(TProtoLogBudget::IsProtoLogName(name), counted);
}

// Protocol logs of earlier runs, oldest first: LogTCP.txt, two connection
// logs, LogUDP.txt; older still, the program log and a file of the
// operator's, which never go.
void TestProtoLogBudget::oldestProtocolLogsGoFirst_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("gone");
    QTest::newRow("under the limit") << 4 << QStringList{};
    QTest::newRow("just over: the oldest") << 5 << QStringList{"LogTCP.txt"};
    QTest::newRow("further: the next ones")
        << 25 << QStringList{"LogTCP.txt", "260101_100000_10_0_0_1_5000.log", "260101_110000_10_0_0_2_5000.log"};
    QTest::newRow("every closed one") << 40
                                      << QStringList{"LogTCP.txt", "260101_100000_10_0_0_1_5000.log",
                                                     "260101_110000_10_0_0_2_5000.log", "LogUDP.txt"};
}

void TestProtoLogBudget::oldestProtocolLogsGoFirst()
{
    QFETCH(int, lines);
    QFETCH(QStringList, gone);
    Old(QStringLiteral("Tulex_01_01_2026_09_00_00.log"), 5000, 90);
    Old(QStringLiteral("notes.txt"), 1000, 80);
    Old(QStringLiteral("LogTCP.txt"), 1000, 50);
    Old(QStringLiteral("260101_100000_10_0_0_1_5000.log"), 1000, 40);
    Old(QStringLiteral("260101_110000_10_0_0_2_5000.log"), 1000, 30);
    Old(QStringLiteral("LogUDP.txt"), 1000, 20);
    const QStringList before = QDir(Logs()).entryList(QDir::Files);
    TProtoLogBudget::Instance().SetLimits(4500, 0);

    auto log = TFileLogger::Create(Logs(QStringLiteral("260101_120000_10_0_0_3_5000.log")));
    QCOMPARE(TProtoLogBudget::Instance().TotalSize(), 4000 + cBomSize);
    // One line a pass: each pass deletes what it needs, no more.
    for (int i = 0; i < lines; ++i)
        Write(log, 1);

    QStringList left = before;
    for (const QString &name : gone)
        left.removeOne(name);
    left << QStringLiteral("260101_120000_10_0_0_3_5000.log");
    left.sort();
    QCOMPARE(QDir(Logs()).entryList(QDir::Files, QDir::Name), left);
    QCOMPARE(QFileInfo(Logs(QStringLiteral("260101_120000_10_0_0_3_5000.log"))).size(), cBomSize + lines * cLineSize);
    QCOMPARE(TProtoLogBudget::Instance().TotalSize(), ProtocolLogsOnDisk());
    QVERIFY(TProtoLogBudget::Instance().TotalSize() <= 4500);
    QVERIFY(!TProtoLogBudget::Instance().Stopped());
}

// The general logs are opened again at every start, oldest of all; while
// open they are counted once and never deleted.
void TestProtoLogBudget::reopenedLogCountsOnceAndStays()
{
    Old(QStringLiteral("LogUDP.txt"), 1000, 50);
    Old(QStringLiteral("260101_100000_10_0_0_1_5000.log"), 1000, 40);
    TProtoLogBudget::Instance().SetLimits(2500, 0);
    auto general = TFileLogger::Create(Logs(QStringLiteral("LogUDP.txt")));
    QCOMPARE(TProtoLogBudget::Instance().TotalSize(), 2000);
    Write(general, 6);
    QVERIFY(QFile::exists(Logs(QStringLiteral("LogUDP.txt"))));
    QVERIFY(!QFile::exists(Logs(QStringLiteral("260101_100000_10_0_0_1_5000.log"))));
    QCOMPARE(QFileInfo(Logs(QStringLiteral("LogUDP.txt"))).size(), 1000 + 6 * cLineSize);
    QCOMPARE(TProtoLogBudget::Instance().TotalSize(), 1600);
    // Logging switched off and on again.
    general->Close();
    general = TFileLogger::Create(Logs(QStringLiteral("LogUDP.txt")));
    QCOMPARE(TProtoLogBudget::Instance().TotalSize(), 1600);
    Write(general, 1);
    QCOMPARE(TProtoLogBudget::Instance().TotalSize(), ProtocolLogsOnDisk());
}

// Beside a limit far away, the disk fills: the oldest protocol logs make
// room for the floor the statistics and the fiscal log need.
void TestProtoLogBudget::freeSpaceFloorDeletesOldest()
{
    Old(QStringLiteral("Tulex_01_01_2026_09_00_00.log"), 5000, 90);
    Old(QStringLiteral("260101_100000_10_0_0_1_5000.log"), 1000, 40);
    Old(QStringLiteral("260101_110000_10_0_0_2_5000.log"), 1000, 30);
    // The disk: 10000 bytes free now, less what the logs write and more
    // what they delete.
    const qint64 base = 10000 + 2000;
    TProtoLogBudget &budget = TProtoLogBudget::Instance();
    budget.SetFreeSpaceQuery([&budget, base](const QString &) { return base - budget.TotalSize(); });
    budget.SetLimits(qint64(1) << 40, 9000);

    auto log = TFileLogger::Create(Logs(QStringLiteral("260101_120000_10_0_0_3_5000.log")));
    Write(log, 9);
    QVERIFY(QFile::exists(Logs(QStringLiteral("260101_100000_10_0_0_1_5000.log"))));
    Write(log, 1);
    QVERIFY(!QFile::exists(Logs(QStringLiteral("260101_100000_10_0_0_1_5000.log"))));
    QVERIFY(QFile::exists(Logs(QStringLiteral("260101_110000_10_0_0_2_5000.log"))));
    QVERIFY(QFile::exists(Logs(QStringLiteral("Tulex_01_01_2026_09_00_00.log"))));
    QCOMPARE(QFileInfo(Logs(QStringLiteral("260101_120000_10_0_0_3_5000.log"))).size(), cBomSize + 10 * cLineSize);
    QVERIFY(base - budget.TotalSize() >= 9000);
    QVERIFY(!budget.Stopped());
}

// Lines cost an addition; the disk is asked again only after a step of
// bytes written.
void TestProtoLogBudget::freeSpaceLookedAtOncePerStep()
{
    auto log = TFileLogger::Create(Logs(QStringLiteral("LogTCP.txt")));
    const int passes = int(TProtoLogBudget::cFreeSpaceStep / cLineSize) + 10;
    for (int i = 0; i < passes; ++i)
        Write(log, 1);
    QCOMPARE(FQueries, 2);
}

// Nothing closed is left to delete: the open logs stop, the devices are
// still served, and once a log closes and goes the others write again.
void TestProtoLogBudget::openLogsOverLimitStopAndResume()
{
    TProtoLogBudget &budget = TProtoLogBudget::Instance();
    budget.SetLimits(2 * cBomSize + 10 * cLineSize, 0);
    auto a = TFileLogger::Create(Logs(QStringLiteral("260101_120000_10_0_0_3_5000.log")));
    auto b = TFileLogger::Create(Logs(QStringLiteral("260101_120001_10_0_0_4_5000.log")));
    auto conn = std::make_shared<TMemConnection>();
    auto counter = std::make_shared<TCounter>();
    conn->SetDispatcher(counter);
    conn->SetLogger(b);

    Write(a, 10);
    QVERIFY(!budget.Stopped());
    Write(b, 1);
    QVERIFY(budget.Stopped());
    QCOMPARE(ProgramLogCount(cStopped), 1);
    for (int i = 0; i < 3; ++i) {
        Write(a, 2);
        const QByteArray ping = QByteArray::fromHex("0700");
        QVERIFY(conn->AppendRecvData(ping.constData(), 2));
        conn->ProcessRecvBuffer();
        QCoreApplication::processEvents();
    }
    QCOMPARE(counter->Messages, 3);
    QCOMPARE(ProgramLogCount(cStopped), 1);
    QCOMPARE(QFileInfo(Logs(QStringLiteral("260101_120000_10_0_0_3_5000.log"))).size(), cBomSize + 10 * cLineSize);
    QCOMPARE(QFileInfo(Logs(QStringLiteral("260101_120001_10_0_0_4_5000.log"))).size(), cBomSize);

    a->Close();
    Write(b, 1);
    QVERIFY(!budget.Stopped());
    QVERIFY(!QFile::exists(Logs(QStringLiteral("260101_120000_10_0_0_3_5000.log"))));
    QCOMPARE(QFileInfo(Logs(QStringLiteral("260101_120001_10_0_0_4_5000.log"))).size(), cBomSize + cLineSize);
    Write(b, 1);
    QCOMPARE(ProgramLogCount(cStopped), 1);
    QCOMPARE(ProgramLogCount(cResumed), 1);
    QCOMPARE(budget.TotalSize(), ProtocolLogsOnDisk());
}

// The disk runs low by something else: the logs stop, and write again
// once there is room.
void TestProtoLogBudget::lowDiskStopsAndResumes()
{
    TProtoLogBudget &budget = TProtoLogBudget::Instance();
    budget.SetLimits(qint64(1) << 40, 1000000);
    FFree = 1000000 + 5 * cLineSize;
    auto log = TFileLogger::Create(Logs(QStringLiteral("LogTCP.txt")));
    Write(log, 5);
    QVERIFY(!budget.Stopped());
    FFree -= 5 * cLineSize;
    Write(log, 1);
    QVERIFY(budget.Stopped());
    Write(log, 1);
    QCOMPARE(ProgramLogCount(cStopped), 1);
    QCOMPARE(QFileInfo(Logs(QStringLiteral("LogTCP.txt"))).size(), cBomSize + 5 * cLineSize);

    FFree += 50000;
    Write(log, 1);
    QVERIFY(!budget.Stopped());
    QCOMPARE(QFileInfo(Logs(QStringLiteral("LogTCP.txt"))).size(), cBomSize + 6 * cLineSize);
    QCOMPARE(ProgramLogCount(cResumed), 1);
    QCOMPARE(ProgramLogCount(cStopped), 1);
}

QTEST_GUILESS_MAIN(TestProtoLogBudget)
#include "test_proto_log_budget.moc"

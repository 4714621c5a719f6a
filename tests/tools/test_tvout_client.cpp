// devsim's TV-output client against the program's TV-output server, both
// on 127.0.0.1.

#include "devsim/tvout_client.h"
#include "protocol/tvout_manager.h"

#include "foundation/utils.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tlx;

// Each test starts its own server on a free port and points one client at it. Both ends depend on
// the event loop, so results are awaited with the QTRY_ macros, which keep it running while they
// wait.
class TestTvoutClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registersReceivesAndStays();
    void quietClientIsDropped();

private:
    // A member rather than a local, so that the directory exists until the test object is
    // destroyed and takes it along.
    QTemporaryDir FHome;
};

// Runs once before the tests, so the executable directory is set by the time a server starts.
void TestTvoutClient::initTestCase()
{
    QVERIFY(FHome.isValid());
    SetExeDir(FHome.path() + QLatin1Char('/'));
}

void TestTvoutClient::registersReceivesAndStays()
{
    // Pinged every 30 ms, dropped after ten 10 ms ticks without a ping.
    TTVOutServer server({30, 10});
    server.Listener().SetAddress(QHostAddress::LocalHost);
    // Port 0 lets the system choose a free one; ServerPort() is read only after Start().
    server.SetServerPort(0);
    QStringList statuses;
    // Each report becomes one line, such as "added Screen 2.3.4 1": action, model, version and the
    // count passed in.
    server.OnTVOutServerStatus = [&](const ITVOutApiEx &AClient, TTVOUTManagerAction AAction, int ACount) {
        statuses << QStringLiteral("%1 %2 %3.%4.%5 %6")
                        .arg(AAction == maAddedClient ? "added" : "deleted")
                        .arg(QString::fromUtf8(AClient->GetDeviceModel()))
                        .arg(AClient->GetMajorVer())
                        .arg(AClient->GetMinorVer())
                        .arg(AClient->GetReleaseVer())
                        .arg(ACount);
    };
    server.Start();
    QVERIFY(server.Active());

    TTvOutClient client({77, "Screen", 2, 3, 4}, 20);
    QStringList lines;
    client.OnLine = [&](const QString &ALine) { lines << ALine; };
    client.Connect(QHostAddress::LocalHost, uint16_t(server.ServerPort()));
    // The whole list is compared, so a second registration would fail the test as well.
    QTRY_COMPARE(statuses, QStringList{"added Screen 2.3.4 1"});
    QVERIFY(server.ClientBySerialNumber(77));

    auto timer = NewTvOutTimerMessage();
    timer->SetCurrentSecond(300);
    QVERIFY(server.AllClients().SendTvOutTimer(timer));
    QTRY_VERIFY(lines.contains(QStringLiteral("recv TVOutTimer(3) {\"current_second\":300}")));

    // Well past the drop time: still there while it pings.
    QTRY_VERIFY(client.PingsReceived() >= 5);
    QVERIFY(client.IsConnected());
    // Still one report: the client was neither dropped nor registered anew in the meantime.
    QCOMPARE(statuses.size(), 1);
    QCOMPARE(lines.first(), QStringLiteral("connected"));
    QVERIFY(lines.contains(QStringLiteral("recv TVOutPing(1) null")));
}

void TestTvoutClient::quietClientIsDropped()
{
    TTVOutServer server({0, 5});
    server.Listener().SetAddress(QHostAddress::LocalHost);
    server.SetServerPort(0);
    int deleted = 0;
    server.OnTVOutServerStatus = [&](const ITVOutApiEx &, TTVOUTManagerAction AAction, int) {
        // Adds 1 for a deletion and 0 for another action.
        deleted += AAction == maDeletedClient;
    };
    server.Start();
    TTvOutClient client({5, "Quiet", 1, 0, 0}, 1000);
    QStringList lines;
    client.OnLine = [&](const QString &ALine) { lines << ALine; };
    client.Connect(QHostAddress::LocalHost, uint16_t(server.ServerPort()));
    // Registration is awaited before the pings stop, so that the deletion counted below concerns a
    // registered client.
    QTRY_VERIFY(server.ClientBySerialNumber(5));
    client.SetPinging(false);
    QTRY_COMPARE(deleted, 1);
    QTRY_VERIFY(lines.contains(QStringLiteral("disconnected")));
    QVERIFY(!client.IsConnected());
}

QTEST_GUILESS_MAIN(TestTvoutClient)
#include "test_tvout_client.moc"

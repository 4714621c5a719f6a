// The TV-output server over TCP on 127.0.0.1. Timers are ticked by hand
// unless a test is about the timers themselves.

#include "protocol/tvout_manager.h"

#include "foundation/utils.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace tlx;

namespace {

// Spaces and string breaks in the literals are free to separate frames, because fromHex skips
// characters that are not hex digits.
QByteArray Hex(const char *AHex)
{
    return QByteArray::fromHex(AHex);
}

// A frame is the command number, the payload length and the payload. HelloFrame(1, "a") gives 1A
// 07, then 08 01 for the serial number, 10 02 for the major version and 2A 01 61 for the model:
// seven payload bytes. The length is written as one byte, so models must stay short.
QByteArray HelloFrame(int32_t ASerial, const QByteArray &AModel)
{
    auto hello = NewTvOutHelloMessage();
    hello->SetSerialNumber(ASerial);
    hello->SetMajorVer(2);
    hello->SetDeviceModel(AModel);
    const QByteArray payload = hello->ToByteArray();
    return QByteArray(1, char(26)) + char(payload.size()) + payload;
}

// Command 1 with a length of zero: a ping has no payload.
const QByteArray cPing = Hex("0100");

struct TStatus
{
    ITVOutApiEx Client;
    TTVOUTManagerAction Action;
    int Count;
};

// The server with its accepted connections captured and its status events
// recorded.
struct TServerFixture
{
    TTVOutServer Server;
    // Holding the connections here lets a test still ask one for its state after the server has
    // closed it.
    QList<IProtoConnection> Accepted;
    QList<TStatus> Statuses;

    // With both timings at 0 the tests call PingTick and ConnectTick themselves. The handlers are
    // set before Start, so the first connection is already captured.
    explicit TServerFixture(TTVOutTimings ATimings = {0, 0})
        : Server(ATimings)
    {
        Server.Listener().SetAddress(QHostAddress::LocalHost);
        // Port 0 lets the system pick a free port; clients must therefore ask ServerPort() after
        // Start.
        Server.SetServerPort(0);
        Server.Listener().OnNewProtoConnection = [this](TBaseListener *, const IProtoConnection &AConn) {
            Accepted << AConn;
        };
        Server.OnTVOutServerStatus = [this](const ITVOutApiEx &AClient, TTVOUTManagerAction AAction, int ACount) {
            Statuses << TStatus{AClient, AAction, ACount};
        };
        Server.Start();
    }
    // AIndex follows the order of acceptance and must be below Accepted.size(): past the end
    // value() yields an empty handle, which is dereferenced at once.
    ITVOutApiEx Api(int AIndex) const
    {
        return std::dynamic_pointer_cast<TTVOutApiEx>(Accepted.value(AIndex)->GetApi());
    }
    // Writes the events as, for example, "added:a:1 added:b:2", the number being the client count
    // passed with the event. The model is read when the text is built, so a later hello that
    // changes it also changes how earlier events read.
    QString StatusText() const
    {
        QStringList parts;
        for (const TStatus &s : Statuses)
            parts << QStringLiteral("%1:%2:%3")
                         .arg(s.Action == maAddedClient ? QStringLiteral("added") : QStringLiteral("deleted"))
                         .arg(QString::fromUtf8(s.Client->GetDeviceModel()))
                         .arg(s.Count);
        return parts.join(QLatin1Char(' '));
    }
};

// A TV-output application.
struct TClient
{
    std::unique_ptr<QTcpSocket> Socket = std::make_unique<QTcpSocket>();
    QByteArray Received;

    // Returns once the server too has accepted the connection. Clients connected one after another
    // therefore get the indexes 0, 1 and so on in Accepted. The object must stay where it is
    // afterwards, since the readyRead handler keeps its address.
    bool Connect(TServerFixture &AFixture)
    {
        const int before = int(AFixture.Accepted.size());
        QObject::connect(Socket.get(), &QTcpSocket::readyRead, Socket.get(), [this] { Received += Socket->readAll(); });
        Socket->connectToHost(QHostAddress::LocalHost, uint16_t(AFixture.Server.ServerPort()));
        if (!Socket->waitForConnected(2000))
            return false;
        // waitForConnected covers the client's end alone; the server's accept handler needs the
        // event loop, which qWaitFor runs.
        return QTest::qWaitFor([&] { return AFixture.Accepted.size() == before + 1; }, 2000);
    }
    void Send(const QByteArray &AData)
    {
        Socket->write(AData);
        Socket->flush();
    }
    bool Connected() const { return Socket->state() == QAbstractSocket::ConnectedState; }
};

// Clients a and b (serial numbers 1 and 2) connected and registered.
bool RegisterTwo(TServerFixture &AFixture, TClient &A, TClient &B)
{
    // A connects before B, which makes A's connection Accepted[0] and B's Accepted[1];
    // failingClientIsClosed relies on that.
    if (!A.Connect(AFixture) || !B.Connect(AFixture))
        return false;
    A.Send(HelloFrame(1, "a"));
    B.Send(HelloFrame(2, "b"));
    // The hellos travel on separate sockets, so their order of arrival is open. Waiting for two
    // events leaves that order out of account.
    return QTest::qWaitFor([&] { return AFixture.Statuses.size() == 2; }, 5000);
}

} // namespace

class TestTvoutManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listenerDefaults();
    void nothingBeforeHello();
    void dropAfterTenTicksWithoutPing_data();
    void dropAfterTenTicksWithoutPing();
    void replacedBySerialNumber();
    void repeatedHelloRefreshes();
    void broadcastToEveryClient();
    void failingClientIsClosed();
    void messageTooLongClosesNoClient();
    void timersRun();

private:
    // Must outlive every test, because the server's logs are written below it; the directory is
    // deleted with this object.
    QTemporaryDir FHome;
};

void TestTvoutManager::initTestCase()
{
    QVERIFY(FHome.isValid());
    // Set before any server is created, so that the Logs directory appears in the temporary
    // directory and not beside the test program. The path is given with its closing slash.
    SetExeDir(FHome.path() + QLatin1Char('/'));
}

void TestTvoutManager::listenerDefaults()
{
    // Never started, so what follows are the values a new server has by itself, including a log
    // file that already exists.
    TTVOutServer server({0, 0});
    QCOMPARE(server.ServerPort(), 35790);
    QVERIFY(!server.Active());
    QCOMPARE(server.Listener().GeneralLogName(), QStringLiteral("LogTVOutTCP.txt"));
    QVERIFY(server.Listener().LogEnabled());
    QVERIFY(QFile::exists(FHome.path() + QStringLiteral("/Logs/LogTVOutTCP.txt")));
    // With nobody registered a broadcast reaches no one.
    QVERIFY(!server.AllClients().SendTvOutPing());
}

// A connection counts as a client from its hello on. Before that a ping from it does not register
// it, and neither the ping tick nor a broadcast sends it anything.
void TestTvoutManager::nothingBeforeHello()
{
    TServerFixture f;
    TClient c;
    QVERIFY(c.Connect(f));
    c.Send(cPing);
    f.Server.PingTick();
    auto timer = NewTvOutTimerMessage();
    timer->SetCurrentSecond(300);
    QVERIFY(!f.Server.AllClients().SendTvOutTimer(timer));
    // Nothing can be awaited when nothing should come, so the test gives stray data 20 ms to
    // arrive before it checks.
    QTest::qWait(20);
    QCOMPARE(c.Received, QByteArray());
    QVERIFY(f.Statuses.isEmpty());

    c.Send(HelloFrame(7, "TV"));
    QTRY_COMPARE(f.Statuses.size(), 1);
    QCOMPARE(f.StatusText(), QStringLiteral("added:TV:1"));
    QCOMPARE(f.Statuses[0].Client->GetSerialNumber(), 7);
    QCOMPARE(f.Statuses[0].Client->GetMajorVer(), 2);
    QVERIFY(f.Server.AllClients().SendTvOutTimer(timer));
    f.Server.PingTick();
    // The earlier attempts were dropped, not kept for later: one timer and one ping arrive. 03 03
    // is command 3 with three payload bytes, 08 is the tag of field 1, and AC 02 is 300 in groups
    // of seven bits (0x2C + 2 * 128).
    QTRY_COMPARE(c.Received, Hex("030308ac02" "0100"));
}

void TestTvoutManager::dropAfterTenTicksWithoutPing_data()
{
    QTest::addColumn<bool>("hello");
    QTest::newRow("without hello") << false;
    QTest::newRow("with hello") << true;
}

// Runs with and without a hello, because the limit applies to a bare connection as well; the
// difference lies in the status events.
void TestTvoutManager::dropAfterTenTicksWithoutPing()
{
    QFETCH(bool, hello);
    TServerFixture f;
    TClient c;
    QVERIFY(c.Connect(f));
    const ITVOutApiEx api = f.Api(0);
    QVERIFY(api);
    if (hello) {
        c.Send(HelloFrame(9, "H"));
        QTRY_COMPARE(f.Statuses.size(), 1);
    }
    // These five ticks take the counter away from its full value, so the 10 awaited below shows
    // that the ping was handled.
    for (int i = 0; i < 5; ++i)
        api->ConnectTick();
    // A ping sets the count back; a hello does not.
    c.Send(cPing);
    QTRY_COMPARE(api->ConnectCounter(), 10);
    for (int i = 0; i < 9; ++i)
        api->ConnectTick();
    // Gives a close that came one tick too early time to reach the client; without it the check
    // could pass too soon.
    QTest::qWait(10);
    QVERIFY(c.Connected());
    api->ConnectTick();
    QTRY_VERIFY(!c.Connected());
    // The client has seen the disconnect; this waits until the server's side has closed as well.
    QTRY_VERIFY(f.Accepted[0]->IsClosed());
    QTest::qWait(10);
    // Only a registered client is reported as removed, and once.
    QCOMPARE(f.StatusText(), hello ? QStringLiteral("added:H:1 deleted:H:0") : QString());
    QVERIFY(!f.Server.ClientBySerialNumber(9));
}

// Two connections announce the same serial number. The later one takes the place of the earlier,
// which is closed.
void TestTvoutManager::replacedBySerialNumber()
{
    TServerFixture f;
    TClient older;
    TClient newer;
    QVERIFY(older.Connect(f));
    QVERIFY(newer.Connect(f));
    older.Send(HelloFrame(5, "old"));
    QTRY_COMPARE(f.Statuses.size(), 1);
    newer.Send(HelloFrame(5, "new"));
    QTRY_VERIFY(!older.Connected());
    QTest::qWait(20);   // the older connection's close completes
    // The old entry is reported as gone, with 0 left, before the new one is added, so the count
    // never shows 2 for one serial number.
    QCOMPARE(f.StatusText(), QStringLiteral("added:old:1 deleted:old:0 added:new:1"));
    QCOMPARE(f.Server.ClientBySerialNumber(5), f.Api(1));
    QVERIFY(newer.Connected());
    // The old connection's close must not take the new entry out of the list: the broadcast still
    // finds it and sends command 15 without payload.
    QVERIFY(f.Server.AllClients().SendTvOutResetPlayerStatistic());
    QTRY_COMPARE(newer.Received, Hex("0f00"));
}

// A further hello on a registered connection updates its entry in place, without a status event.
// Changing the number from 3 to 4 also moves the lookup: 3 finds nothing afterwards, 4 finds the
// same API.
void TestTvoutManager::repeatedHelloRefreshes()
{
    TServerFixture f;
    TClient c;
    QVERIFY(c.Connect(f));
    c.Send(HelloFrame(3, "first"));
    QTRY_COMPARE(f.Statuses.size(), 1);
    c.Send(HelloFrame(3, "second"));
    // No event announces the change, so the test waits for the new value itself.
    QTRY_COMPARE(f.Api(0)->GetDeviceModel(), QByteArray("second"));
    c.Send(HelloFrame(4, "third"));
    QTRY_COMPARE(f.Api(0)->GetSerialNumber(), 4);
    QTest::qWait(10);
    QVERIFY(c.Connected());
    QCOMPARE(f.Statuses.size(), 1);
    QCOMPARE(f.Server.AllClients().Count(), 1);
    QVERIFY(!f.Server.ClientBySerialNumber(3));
    QCOMPARE(f.Server.ClientBySerialNumber(4), f.Api(0));
}

void TestTvoutManager::broadcastToEveryClient()
{
    TServerFixture f;
    TClient a;
    TClient b;
    QVERIFY(a.Connect(f));
    QVERIFY(b.Connect(f));
    a.Send(HelloFrame(1, "a"));
    // Waiting here before b says hello fixes the order of the events compared below.
    QTRY_COMPARE(f.Statuses.size(), 1);
    b.Send(HelloFrame(2, "b"));
    QTRY_COMPARE(f.Statuses.size(), 2);
    QCOMPARE(f.StatusText(), QStringLiteral("added:a:1 added:b:2"));
    auto view = NewTvOutStatisticViewMessage();
    view->SetStatisticView(stTable);
    QVERIFY(f.Server.AllClients().SendTvOutStatisticView(view));
    // Command 13 with two payload bytes: field 1 holding stTable, which is 2.
    QTRY_COMPARE(a.Received, Hex("0d020802"));
    QTRY_COMPARE(b.Received, Hex("0d020802"));
    // One client brought up to date through its own API.
    QVERIFY(f.Api(1)->SendTvOutPing());
    QTRY_COMPARE(b.Received, Hex("0d020802" "0100"));
    b.Socket->disconnectFromHost();
    QTRY_COMPARE(f.Statuses.size(), 3);
    // The count in a "deleted" event is what remains, here a alone.
    QCOMPARE(f.StatusText(), QStringLiteral("added:a:1 added:b:2 deleted:b:1"));
}

void TestTvoutManager::failingClientIsClosed()
{
    TServerFixture f;
    TClient a;
    TClient b;
    QVERIFY(RegisterTwo(f, a, b));
    // b's unsent data cannot take the message: b is closed, a still gets it.
    f.Accepted[1]->SetMaxSendBufSize(3);
    auto timer = NewTvOutTimerMessage();
    timer->SetCurrentSecond(300);
    // The frame takes 5 bytes, 2 in front of 3 of payload, and b's limit is 3. The broadcast still
    // returns true because a took it.
    QVERIFY(f.Server.AllClients().SendTvOutTimer(timer));
    QTRY_COMPARE(a.Received, Hex("030308ac02"));
    QTRY_VERIFY(!b.Connected());
    QTRY_COMPARE(f.Server.AllClients().Count(), 1);
    // b was closed without receiving even a part of the frame.
    QCOMPARE(b.Received, QByteArray());
}

void TestTvoutManager::messageTooLongClosesNoClient()
{
    TServerFixture f;
    TClient a;
    TClient b;
    QVERIFY(RegisterTwo(f, a, b));
    // A frame over 512 bytes fails for every client alike: nobody is closed
    // and the next message still reaches both.
    auto hello = NewTvOutHelloMessage();
    // The payload comes to 603 bytes: one for the tag, two for the length 600 and the 600
    // characters. The hello serves here because its model can be made as long as needed.
    hello->SetDeviceModel(QByteArray(600, 'x'));
    // False, since the message reached no one. In failingClientIsClosed the connection was at
    // fault and was closed; here it is the message, and closing would cost every client its
    // connection.
    QVERIFY(!f.Server.AllClients().SendToAll(26, hello));
    QTest::qWait(20);
    QVERIFY(a.Connected());
    QVERIFY(b.Connected());
    QCOMPARE(f.Server.AllClients().Count(), 2);
    auto timer = NewTvOutTimerMessage();
    timer->SetCurrentSecond(300);
    QVERIFY(f.Server.AllClients().SendTvOutTimer(timer));
    QTRY_COMPARE(a.Received, Hex("030308ac02"));
    QTRY_COMPARE(b.Received, Hex("030308ac02"));
}

void TestTvoutManager::timersRun()
{
    // The first timing is the interval of the server's pings, the second that of the connection
    // ticks, both in milliseconds.
    TServerFixture f({20, 5});
    TClient quiet;
    TClient pinging;
    QVERIFY(quiet.Connect(f));
    QVERIFY(pinging.Connect(f));
    quiet.Send(HelloFrame(1, "quiet"));
    pinging.Send(HelloFrame(2, "pinging"));
    QTRY_COMPARE(f.Statuses.size(), 2);
    // The quiet one goes after ten 5 ms ticks; the other stays while it
    // pings, and is pinged every 20 ms.
    QElapsedTimer clock;
    clock.start();
    // Each round pings well within the 50 ms that ten ticks take. The 5 s limit ends the loop if
    // the quiet client is never dropped, and the check after it then fails.
    while (quiet.Connected() && clock.elapsed() < 5000) {
        pinging.Send(cPing);
        QTest::qWait(5);
    }
    QVERIFY(!quiet.Connected());
    QVERIFY(pinging.Connected());
    // Two pings in a row show that the timer repeats. More may have arrived by now, hence
    // startsWith.
    QTRY_VERIFY(pinging.Received.startsWith(Hex("01000100")));
}

// Supplies a QCoreApplication, whose event loop the sockets need, without requiring a display.
QTEST_GUILESS_MAIN(TestTvoutManager)
#include "test_tvout_manager.moc"

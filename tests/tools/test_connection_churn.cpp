// A thousand device connections opened and dropped, over reliable UDP and
// over TCP, against the device server on 127.0.0.1 with its logs on as
// shipped: afterwards the server holds no connection, the process as many
// open files as before, and its memory is back near where it was.

#include "devsim/rudp_client.h"
#include "protocol/manager_proto_server.h"

#include "foundation/utils.h"

#include <QDir>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <malloc.h>

#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TLX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TLX_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TLX_ADDRESS_SANITIZER
extern "C" void __sanitizer_purge_allocator();
#endif

using namespace tlx;

namespace {

const QHostAddress Local(QHostAddress::LocalHost);
constexpr int cConnections = 1000;
constexpr int cBatch = 50;
// What may stay resident of the memory the connections took, as a part of
// it: a quarter, and under AddressSanitizer a half, since the shadow of the
// freed memory and the allocator's own tables stay (about a third).
#ifdef TLX_ADDRESS_SANITIZER
constexpr qint64 cKeptPart = 2;
#else
constexpr qint64 cKeptPart = 4;
#endif

int OpenFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

qint64 ResidentKb()
{
    // What the allocator keeps for later is not a leak; AddressSanitizer's
    // allocator also holds freed blocks back for a while to catch their use.
#ifdef TLX_ADDRESS_SANITIZER
    __sanitizer_purge_allocator();
#else
    malloc_trim(0);
#endif
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

} // namespace

class TestConnectionChurn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void thousandStreamsOpenAndDrop();
    void thousandTcpConnectionsOpenAndDrop();

private:
    void UdpRound(TManagerProtoServer &AServer, int ACount, qint64 *AOpenKb);
    QTemporaryDir FHome;
};

void TestConnectionChurn::initTestCase()
{
    SetExeDir(FHome.path() + u'/');
    // Each stream holds its protocol log open.
    QVERIFY(RaiseOpenFileLimit() >= 3 * cConnections);
}

void TestConnectionChurn::UdpRound(TManagerProtoServer &AServer, int ACount, qint64 *AOpenKb)
{
    // In batches: a thousand datagrams at once would overflow the data
    // socket's receive buffer, and a lost RST leaves its stream to the
    // one-minute silence timeout.
    std::vector<std::unique_ptr<TRudpClient>> clients;
    for (int i = 0; i < ACount; ++i) {
        auto c = std::make_unique<TRudpClient>();
        QVERIFY(c->Bind(Local));
        c->Connect(Local, AServer.UDPDataPort(), quint16(1000 + i));
        clients.push_back(std::move(c));
        if (clients.size() % cBatch == 0)
            QTRY_COMPARE_WITH_TIMEOUT(AServer.UDPListener().ConnectionCount(), int(clients.size()), 20000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(AServer.UDPListener().ConnectionCount(), ACount, 20000);
    for (auto &c : clients)
        QTRY_VERIFY(c->IsOpen());
    if (AOpenKb)
        *AOpenKb = ResidentKb();
    for (int i = 0; i < ACount; ++i) {
        clients[size_t(i)]->Reset();
        if ((i + 1) % cBatch == 0)
            QTRY_COMPARE_WITH_TIMEOUT(AServer.UDPListener().ConnectionCount(), ACount - i - 1, 20000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(AServer.UDPListener().ConnectionCount(), 0, 20000);
    clients.clear();
}

void TestConnectionChurn::thousandStreamsOpenAndDrop()
{
    TManagerProtoServer server;
    server.SetAddress(Local);
    server.SetUDPDataPort(0);
    server.SetDiscoveryPort(0);
    server.SetTCPDataPort(0);
    server.Start();

    // A first round brings every lazily made table and buffer to size.
    UdpRound(server, 50, nullptr);
    QTest::qWait(50);
    const int files = OpenFiles();
    const qint64 before = ResidentKb();

    qint64 open = 0;
    UdpRound(server, cConnections, &open);
    QTest::qWait(50);
    QCOMPARE(server.UDPListener().ConnectionCount(), 0);
    QCOMPARE(OpenFiles(), files);
    // The connections took some memory while they were open; nearly all
    // of it is back.
    const qint64 held = open - before;
    QVERIFY2(held > 1000, qPrintable(QStringLiteral("held %1 kB").arg(held)));
    QVERIFY2(ResidentKb() - before < held / cKeptPart,
             qPrintable(QStringLiteral("before %1 kB, open %2 kB, after %3 kB").arg(before).arg(open).arg(ResidentKb())));
}

void TestConnectionChurn::thousandTcpConnectionsOpenAndDrop()
{
    TManagerProtoServer server;
    server.SetAddress(Local);
    server.SetUDPDataPort(0);
    server.SetDiscoveryPort(0);
    server.SetTCPDataPort(0);
    server.Start();
    int accepted = 0;
    server.TCPListener().OnNewProtoConnection = [&](TBaseListener *, const IProtoConnection &) { ++accepted; };

    auto round = [&](int ACount) {
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        // In batches, within the listen backlog.
        for (int i = 0; i < ACount; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            clients.back()->connectToHost(Local, server.TCPDataPort());
            if (clients.size() % cBatch == 0)
                QTRY_COMPARE_WITH_TIMEOUT(accepted, int(clients.size()), 20000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(accepted, ACount, 20000);
        for (auto &c : clients)
            c->abort();
        clients.clear();
        accepted = 0;
    };
    round(50);
    QTest::qWait(200);
    const int files = OpenFiles();
    round(cConnections);
    // Every server-side socket and its log are closed once the peers are gone.
    QTRY_COMPARE_WITH_TIMEOUT(OpenFiles(), files, 20000);
}

QTEST_GUILESS_MAIN(TestConnectionChurn)
#include "test_connection_churn.moc"

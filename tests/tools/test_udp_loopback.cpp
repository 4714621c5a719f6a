// The program's listener and the simulator's device end talk through a
// lossy relay of the test's own on 127.0.0.1 that drops, duplicates and
// reorders datagrams in both directions; every message must arrive once, in
// order. Time runs faster than real time on both ends so that the resend
// and acknowledgement delays cost milliseconds.

#include "devsim/sim_connection.h"
#include "protocol/udp_listener.h"

#include "lossy_relay.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QtTest>

using namespace tlx;
using tlx::testing::TLossyRelay;

namespace {

const QHostAddress Local(QHostAddress::LocalHost);
constexpr int Speed = 10;
constexpr int MessageCount = 10000;
constexpr int QueueLimit = 3000;

// Messages are frames without payload whose command number is their
// sequence number, so the receiver sees order and repeats directly.
class TCounter : public IDispatcher, public IProtoDescriptor
{
public:
    QList<uint32_t> Received;
    int Closes = 0;

    void HandleMessage(const IProtoConnection &, uint32_t ACmdId, const IMessage &) override { Received << ACmdId; }
    void HandleClose(const IProtoConnection &) override { ++Closes; }
    void HandleError(const IProtoConnection &, int) override {}
    IMessage CreateRecvMessage(uint32_t) override { return nullptr; }
    QString GetRecvCommandName(uint32_t) override { return {}; }
    QString GetSendCommandName(uint32_t) override { return {}; }

    // The first place where the received numbers leave 1, 2, 3, …; -1 if none.
    int FirstFault() const
    {
        for (int i = 0; i < Received.size(); ++i)
            if (Received[i] != uint32_t(i + 1))
                return i;
        return -1;
    }
};

} // namespace

class TestUdpLoopback : public QObject
{
    Q_OBJECT

private slots:
    void lossyRelayDeliversEverythingOnceInOrder();
};

void TestUdpLoopback::lossyRelayDeliversEverythingOnceInOrder()
{
    const TRudpTime time = TRudpTime::Accelerated(Speed);
    auto serverSide = std::make_shared<TCounter>();
    TUDPListener listener(time);
    listener.SetAddress(Local);
    listener.SetDataPort(0);
    listener.SetDiscoveryPort(0);
    listener.SetDispatcher(serverSide);
    listener.SetDescriptor(serverSide);
    std::shared_ptr<TUDPProtoConnection> serverConn;
    listener.OnNewProtoConnection = [&](TBaseListener *, const IProtoConnection &AConn) {
        serverConn = std::static_pointer_cast<TUDPProtoConnection>(AConn);
    };
    listener.Start();

    TLossyRelay relay(listener.DataPort());
    auto deviceSide = std::make_shared<TCounter>();
    auto device = std::make_shared<TSimUdpConnection>(Local, relay.Front.localPort(), time);
    device->SetDispatcher(deviceSide);
    device->SetProtoDescriptor(deviceSide);
    QVERIFY(device->Open(Local, 65000));  // the device's counter wraps during the test

    // Each side sends bursts of random length, within a limit on what is
    // queued, as a sender that respects the send buffer does. Bursts of
    // varied size leave datagrams part-filled, so that a resend after more
    // was queued overlaps what the other side already has.
    uint32_t upNext = 1, downNext = 1;
    QRandomGenerator bursts(7);
    QTimer pump;
    pump.setInterval(1);
    connect(&pump, &QTimer::timeout, [&] {
        if (!device->Client().IsOpen())
            return;
        for (int n = bursts.bounded(1, 200); n > 0 && upNext <= MessageCount && device->Client().Pending() < QueueLimit; --n)
            device->SendCmd(upNext++);
        for (int n = bursts.bounded(1, 200);
             n > 0 && serverConn && downNext <= MessageCount && serverConn->SendQueueSize() < QueueLimit; --n)
            serverConn->SendCmd(downNext++);
    });
    pump.start();

    QTRY_VERIFY_WITH_TIMEOUT(serverSide->Received.size() >= MessageCount && deviceSide->Received.size() >= MessageCount,
                             30000);
    // Late duplicates still in flight must be recognised as such.
    QTest::qWait(50);
    pump.stop();

    QCOMPARE(serverSide->Received.size(), MessageCount);
    QCOMPARE(deviceSide->Received.size(), MessageCount);
    QCOMPARE(serverSide->FirstFault(), -1);
    QCOMPARE(deviceSide->FirstFault(), -1);
    QCOMPARE(serverSide->Closes, 0);
    QCOMPARE(listener.ConnectionCount(), 1);
    QVERIFY(relay.Dropped > 0 && relay.Duplicated > 0 && relay.Reordered > 0);
    qInfo("relay: %d forwarded, %d dropped, %d duplicated, %d reordered", relay.Forwarded, relay.Dropped,
          relay.Duplicated, relay.Reordered);
}

QTEST_GUILESS_MAIN(TestUdpLoopback)
#include "test_udp_loopback.moc"

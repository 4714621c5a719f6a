// The reliable-UDP listener over real sockets on 127.0.0.1: binding and its
// failures, discovery, a stream from the opening to the RST, the general
// log, oversized datagrams.

#include "protocol/tagger_srv.h"
#include "protocol/udp_listener.h"

#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;

namespace {

const QHostAddress Local(QHostAddress::LocalHost);

// The header takes five bytes: sequence number and acknowledgement, each with the low byte first,
// and the flags. Dg(10, 20, rudp::FlagData) gives 0A 00 14 00 04.
QByteArray Dg(quint16 ASeq, quint16 AAck, quint8 AFlags, const QByteArray &APayload = {})
{
    return TReliableUdp::EncodeHeader({ASeq, AAck, AFlags}) + APayload;
}

// Serves as dispatcher and, where a test sets it so, as descriptor too. As descriptor it creates
// no messages, so any command number can be used and is recorded without its body being decoded.
class TRecorder : public IDispatcher, public IProtoDescriptor
{
public:
    QList<uint32_t> Commands;
    int Closes = 0;
    QList<int> Errors;

    void HandleMessage(const IProtoConnection &, uint32_t ACmdId, const IMessage &) override { Commands << ACmdId; }
    void HandleClose(const IProtoConnection &) override { ++Closes; }
    void HandleError(const IProtoConnection &, int ACode) override { Errors << ACode; }
    IMessage CreateRecvMessage(uint32_t) override { return nullptr; }
    QString GetRecvCommandName(uint32_t) override { return {}; }
    QString GetSendCommandName(uint32_t) override { return {}; }
};

// A device of the test's own: a bare socket that speaks the datagrams by hand.
class TDevice
{
public:
    QUdpSocket Socket;
    // The data port or the discovery port of the listener, depending on what the test is about.
    quint16 ServerPort;

    explicit TDevice(quint16 AServerPort)
        : ServerPort(AServerPort)
    {
        // Port 0 gives each device a port of its own. All of them share one address, so the port
        // is what tells the listener their streams apart.
        QVERIFY(Socket.bind(Local, 0));
    }
    void Send(const QByteArray &AData) { Socket.writeDatagram(AData, Local, ServerPort); }
    // Returns one datagram for each call, or the text "timeout". Events are processed while it
    // waits, because the listener under test runs on the same event loop and could not answer
    // during a blocking wait.
    QByteArray Receive(int ATimeoutMs = 2000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!Socket.hasPendingDatagrams() && timer.elapsed() < ATimeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!Socket.hasPendingDatagrams())
            return QByteArray("timeout");
        return Socket.receiveDatagram().data();
    }
};

// A listener on chosen ports with one device whose stream it has confirmed.
struct TConfirmedPeer
{
    std::shared_ptr<TRecorder> Recorder = std::make_shared<TRecorder>();
    // The function supplies the sequence number the listener starts its side of a stream with.
    // Fixed at 1, it lets Open() write the confirmation without decoding the reply.
    TUDPListener Listener{TRudpTime{}, [] { return quint16(1); }};
    IProtoConnection Confirmed;
    std::unique_ptr<TDevice> Device;

    // False when the stream was not confirmed.
    bool Open()
    {
        // Ports, dispatcher and callback are set before Start, and the device is made after it,
        // when DataPort() gives the port really bound.
        Listener.SetAddress(Local);
        Listener.SetDataPort(0);
        Listener.SetDiscoveryPort(0);
        Listener.SetDispatcher(Recorder);
        Listener.OnNewProtoConnection = [this](TBaseListener *, const IProtoConnection &AConn) { Confirmed = AConn; };
        Listener.Start();
        Device = std::make_unique<TDevice>(Listener.DataPort());
        // The opening takes three datagrams: the device's SYN with number 5, the listener's reply,
        // and a datagram that acknowledges the listener's number 1.
        Device->Send(Dg(5, 0, rudp::FlagSyn));
        // Takes the reply off the socket; a later Receive() would otherwise return it in place of
        // a newer datagram.
        Device->Receive();
        Device->Send(Dg(5, 1, rudp::FlagData));
        return QTest::qWaitFor([this] { return bool(Confirmed); }, 2000);
    }
};

// Returns an empty string if the file cannot be opened. It is read without text mode, so the \r\n
// line ends stay and can be compared.
QString ReadLog(const QString &APath)
{
    // Lines are written when the pass that made them ends.
    QCoreApplication::processEvents();
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

class TestUdpListener : public QObject
{
    Q_OBJECT

private slots:
    void startBindsChosenPorts();
    void dataPortInUseFailsWithItsPort();
    void discoveryPortInUseClosesDataSocket();
    void discoveryAnswered();
    void streamFromOpeningToReset();
    void sendAfterDropFails();
    void stoppedListenerSendsNothing();
    void oversizedDatagramIsAReceiveError();
    void unknownSenderGetsRstAndGeneralLogLine();
    void manyDevicesAtOnceAllAnswered();
    void streamWithoutHelloIsClosed();
};

// The default ports are checked before anything is set. After Start the getters must return the
// ports the system chose, not the 0 that was asked for.
void TestUdpListener::startBindsChosenPorts()
{
    TUDPListener listener;
    QCOMPARE(listener.DataPort(), quint16(4050));
    QCOMPARE(listener.DiscoveryPort(), quint16(4000));
    QCOMPARE(listener.GeneralLogName(), QString("LogUDP.txt"));
    listener.SetAddress(Local);
    listener.SetDataPort(0);
    listener.SetDiscoveryPort(0);
    listener.Start();
    QVERIFY(listener.Active());
    QVERIFY(listener.DataPort() != 0);
    QVERIFY(listener.DiscoveryPort() != 0);
    QVERIFY(listener.DataPort() != listener.DiscoveryPort());
    listener.Stop();
    QVERIFY(!listener.Active());
}

// A failed bind is reported by an exception whose text names the port, and it leaves the listener
// inactive.
void TestUdpListener::dataPortInUseFailsWithItsPort()
{
    QUdpSocket taken;
    // Holding this socket open for the whole test is what keeps the port in use.
    QVERIFY(taken.bind(Local, 0));
    TUDPListener listener;
    listener.SetAddress(Local);
    listener.SetDataPort(taken.localPort());
    listener.SetDiscoveryPort(0);
    try {
        listener.Start();
        QFAIL("Start succeeded on a port in use");
    } catch (const Exception &e) {
        QVERIFY2(e.Message().startsWith(QStringLiteral("UDP bind to port %1 failed. Error ").arg(taken.localPort())),
                 qPrintable(e.Message()));
    }
    QVERIFY(!listener.Active());
}

// The data port is free, so Start gets as far as the second bind and fails there. The listener
// must not stay active with half of its sockets, and the message has to name the discovery port.
void TestUdpListener::discoveryPortInUseClosesDataSocket()
{
    QUdpSocket taken;
    QVERIFY(taken.bind(Local, 0));
    TUDPListener listener;
    listener.SetAddress(Local);
    listener.SetDataPort(0);
    listener.SetDiscoveryPort(taken.localPort());
    try {
        listener.Start();
        QFAIL("Start succeeded on a port in use");
    } catch (const Exception &e) {
        QVERIFY2(e.Message().startsWith(
                     QStringLiteral("UDP bind discovery socket to port %1 failed. Error ").arg(taken.localPort())),
                 qPrintable(e.Message()));
    }
    QVERIFY(!listener.Active());
}

void TestUdpListener::discoveryAnswered()
{
    TUDPListener listener;
    listener.SetAddress(Local);
    listener.SetDataPort(0);
    listener.SetDiscoveryPort(0);
    listener.Start();
    TDevice device(listener.DiscoveryPort());
    device.Send(TReliableUdp::DiscoveryRequest().left(8));  // too short: ignored
    device.Send(TReliableUdp::DiscoveryRequest());
    const QByteArray reply = device.Receive();
    // The reply carries at most 80 bytes of the server's name, so the expected one is cut in the
    // same way.
    const QByteArray name = listener.ServerName().left(80);
    // Discovery runs on a port of its own; the reply tells the device which data port to open its
    // stream on.
    QCOMPARE(reply, TReliableUdp::DiscoveryReply(name, listener.DataPort(), listener.ServerID()));
    QVERIFY(!name.isEmpty());
    // Two requests went out and one reply came back. A second one within 100 ms would mean that
    // the short request had been answered too.
    QCOMPARE(device.Receive(100), QByteArray("timeout"));
}

void TestUdpListener::streamFromOpeningToReset()
{
    auto recorder = std::make_shared<TRecorder>();
    // A start number with two different bytes, 4711 = 0x1267, also shows the byte order in the
    // reply.
    TUDPListener listener(TRudpTime{}, [] { return quint16(4711); });
    listener.SetAddress(Local);
    listener.SetDataPort(0);
    listener.SetDiscoveryPort(0);
    listener.SetDispatcher(recorder);
    listener.SetDescriptor(recorder);
    IProtoConnection confirmed;
    listener.OnNewProtoConnection = [&](TBaseListener *, const IProtoConnection &AConn) { confirmed = AConn; };
    listener.Start();

    TDevice device(listener.DataPort());
    device.Send(Dg(1000, 0, rudp::FlagSyn));
    // 67 12 is the listener's own number 4711, E8 03 acknowledges 1000, and 03 holds the flags.
    QCOMPARE(device.Receive().toHex().toUpper(), QByteArray("6712E80303"));
    // The opening alone does not announce a connection; that waits until the device has
    // acknowledged the listener's number.
    QVERIFY(!confirmed);
    // Confirmation carrying two frames: a ping (7) and command 300.
    device.Send(Dg(1000, 4711, rudp::FlagData, QByteArray::fromHex("0700AC0200")));
    // The payload 07 00 AC 02 00 splits into command 7 with length 0 and command 300, whose number
    // takes two bytes, also with length 0.
    QTRY_COMPARE(recorder->Commands, QList<uint32_t>({7, 300}));
    QVERIFY(confirmed);
    // Streams are looked up by the address and port of the sender.
    auto conn = listener.FindConnection(Local, device.Socket.localPort());
    QVERIFY(conn);
    QCOMPARE(conn.get(), static_cast<TUDPProtoConnection *>(confirmed.get()));
    QVERIFY(conn->IsConnected());

    // A reply within 5 ms carries the acknowledgement of the frames.
    QVERIFY(confirmed->SendCmd(4));
    // The acknowledgement is 1000 plus the five payload bytes. The listener's first data still
    // carries 4711, because the opening used up no number.
    QCOMPARE(device.Receive(), Dg(4711, 1005, rudp::FlagData, QByteArray::fromHex("0400")));
    // Acknowledges 4711 plus the two bytes of the reply. The listener can then drop the data it
    // kept for sending again, and its queue becomes empty.
    device.Send(Dg(1005, 4713, rudp::FlagData));
    QTRY_COMPARE(conn->SendQueueSize(), 0);

    device.Send(Dg(1005, 4713, rudp::FlagRst));
    // A reset from the device ends the stream: the dispatcher hears of it once and the connection
    // leaves the list.
    QTRY_COMPARE(recorder->Closes, 1);
    QCOMPARE(listener.ConnectionCount(), 0);
}

void TestUdpListener::sendAfterDropFails()
{
    TConfirmedPeer peer;
    QVERIFY(peer.Open());
    peer.Confirmed->Close();
    // Compared at once, without waiting: Close() tells the dispatcher before it returns.
    QCOMPARE(peer.Recorder->Closes, 1);
    // The handle outlives the dropped stream, so a late send through it is possible and has to
    // report failure.
    QVERIFY(!peer.Confirmed->SendCmd(4));
}

void TestUdpListener::stoppedListenerSendsNothing()
{
    TConfirmedPeer peer;
    QVERIFY(peer.Open());
    peer.Listener.Stop();
    // A send through a connection of the stopped listener must not bind the
    // socket again behind the owner's back, now or when the queued data is
    // due.
    peer.Confirmed->SendCmd(7);
    QTest::qWait(50);
    QVERIFY(!peer.Listener.Active());
}

void TestUdpListener::oversizedDatagramIsAReceiveError()
{
    // Declared before the listener, so it is destroyed after it and the directory is not removed
    // while the log may still be in use.
    QTemporaryDir dir;
    TUDPListener listener;
    listener.SetAddress(Local);
    listener.SetDataPort(0);
    listener.SetDiscoveryPort(0);
    listener.SetLogPath(dir.path() + "/");
    listener.SetLogEnabled(true);
    listener.Start();
    TDevice device(listener.DataPort());
    // One byte over the 1500 a datagram may have; the next one, 5 header bytes and 1495 of
    // payload, just fits.
    device.Send(QByteArray(1501, '\x04'));
    device.Send(Dg(1, 2, rudp::FlagData, QByteArray(1495, 'x')));  // exactly 1500: read, answered with an RST
    // The first answer belongs to the second datagram: its acknowledgement 2 and number 1 come
    // back swapped, with flag 08 for the reset. The oversized one got no reply.
    QCOMPARE(device.Receive().toHex(), QByteArray("0200010008"));
    const QString log = ReadLog(dir.filePath("LogUDP.txt"));
    QVERIFY2(log.contains(QStringLiteral("UDP Recv. ERROR: %1 %2").arg(EMSGSIZE).arg(QString::fromLocal8Bit(strerror(EMSGSIZE)))),
             qPrintable(log));
    // One error for two datagrams: the one of exactly 1500 bytes was not counted as too long.
    QCOMPARE(log.count("UDP Recv. ERROR"), 1);
}

// Data from a sender that never opened a stream is refused with a reset and noted in the general
// log, as there is no connection to log it under.
void TestUdpListener::unknownSenderGetsRstAndGeneralLogLine()
{
    QTemporaryDir dir;
    TUDPListener listener;
    listener.SetAddress(Local);
    listener.SetDataPort(0);
    listener.SetDiscoveryPort(0);
    listener.SetLogPath(dir.path() + "/");
    listener.SetLogEnabled(true);
    listener.Start();
    TDevice device(listener.DataPort());
    device.Send(Dg(10, 20, rudp::FlagData, "abc"));
    // The reset swaps the two numbers of the datagram it answers: 20 (14 00) first, then 10 (0A
    // 00), then flag 08.
    QCOMPARE(device.Receive().toHex().toUpper(), QByteArray("14000A0008"));
    const QString sender = QStringLiteral("127.0.0.1:%1").arg(device.Socket.localPort());
    const QString log = ReadLog(dir.filePath("LogUDP.txt"));
    // The hex in the log line is the five-byte header alone; the payload "abc" appears as its
    // length.
    QVERIFY2(log.contains(QStringLiteral("UDP Recv: Unexpected packet from %1 C = 10 S = 20 F = 4 data = 0A00140004 "
                                         "(payload 3 bytes)\r\n")
                              .arg(sender)),
             qPrintable(log));
    // C and S keep the values of the received datagram here, although the reset's own bytes have
    // them the other way round.
    QVERIFY(log.contains(QStringLiteral("RST send success: %1 C = 10 S = 20 Data = 14000A0008\r\n").arg(sender)));
}

void TestUdpListener::manyDevicesAtOnceAllAnswered()
{
    // More openings than one read burst takes, then as many acknowledgements
    // due together: every device gets its reply and its acknowledgement.
    constexpr int n = 150;
    auto recorder = std::make_shared<TRecorder>();
    TUDPListener listener(TRudpTime{}, [] { return quint16(1); });
    listener.SetAddress(Local);
    listener.SetDataPort(0);
    listener.SetDiscoveryPort(0);
    listener.SetDispatcher(recorder);
    listener.SetDescriptor(recorder);
    listener.Start();
    // Pointers, because a device contains a QUdpSocket, which can be neither copied nor moved.
    std::vector<std::unique_ptr<TDevice>> devices;
    for (int i = 0; i < n; ++i)
        devices.push_back(std::make_unique<TDevice>(listener.DataPort()));
    // All openings are sent before the first reply is read, so they pile up at the listener's
    // socket.
    for (auto &device : devices)
        device->Send(Dg(5, 0, rudp::FlagSyn));
    for (auto &device : devices)
        QCOMPARE(device->Receive(20000).toHex().toUpper(), QByteArray("0100050003"));
    // Streams are counted from their opening on; none of these has been confirmed yet.
    QCOMPARE(listener.ConnectionCount(), n);
    // The confirmation carries a ping frame (command 7, no body).
    for (auto &device : devices)
        device->Send(Dg(5, 1, rudp::FlagData, QByteArray::fromHex("0700")));
    for (auto &device : devices) {
        const TRudpHeader h = TReliableUdp::DecodeHeader(device->Receive(20000));
        QCOMPARE(h.Flags, rudp::FlagData);
        // The device's number 5 plus the two bytes of the ping frame.
        QCOMPARE(h.Ack, quint16(7));
    }
    // One ping for each device: none was lost and none was delivered twice.
    QTRY_COMPARE_WITH_TIMEOUT(recorder->Commands.size(), n, 20000);
}

// A stream of tiny frames without a hello: its log once grew by some 56
// bytes per byte received, for as long as the stranger went on.
void TestUdpListener::streamWithoutHelloIsClosed()
{
    QTemporaryDir dir;
    auto recorder = std::make_shared<TRecorder>();
    TUDPListener listener(TRudpTime{}, [] { return quint16(1); });
    listener.SetAddress(Local);
    listener.SetDataPort(0);
    listener.SetDiscoveryPort(0);
    listener.SetDispatcher(recorder);
    // The real descriptor in place of the recorder, since this test depends on which messages
    // count as a hello.
    listener.SetDescriptor(std::make_shared<TTaggerProtoDescriptor>());
    listener.SetLogPath(dir.path() + "/");
    listener.SetLogEnabled(true);
    listener.Start();

    TDevice device(listener.DataPort());
    device.Send(Dg(5, 0, rudp::FlagSyn));
    QCOMPARE(device.Receive().toHex().toUpper(), QByteArray("0100050003"));
    // Ping frames (command 7, no body), 250 to a datagram.
    const QByteArray pings = QByteArray::fromHex("0700").repeated(250);
    // The number advances by the payload bytes sent, 500 for each datagram: 5, 505, 1005 and so
    // on, up to 9505 for the last. A wrong step would leave a gap in the stream.
    quint16 seq = 5;
    for (int i = 0; i < 20; ++i) {
        device.Send(Dg(seq, 1, rudp::FlagData, pings));
        seq = quint16(seq + pings.size());
    }
    QTRY_COMPARE(recorder->Closes, 1);
    QCOMPARE(listener.ConnectionCount(), 0);
    // The first datagram alone holds 250 pings, yet 32 are dispatched: the limit takes effect
    // within a datagram, and the frames behind it are dropped.
    QCOMPARE(recorder->Commands.size(), 32);

    // A connection has its own .log file, while the general log is LogUDP.txt, so the pattern
    // finds the connection's file alone.
    const QStringList logs = QDir(dir.path()).entryList({QStringLiteral("*.log")});
    QCOMPARE(logs.size(), 1);
    const QString log = ReadLog(dir.filePath(logs[0]));
    QCOMPARE(log.count(QStringLiteral("ERROR: no hello among the first 32 received messages. Connection closed.\r\n")), 1);
    // Datagrams that were still on their way when the stream was closed must add nothing to its
    // log after this line.
    QVERIFY(log.endsWith(QStringLiteral("close connection\r\n")));
}

QTEST_GUILESS_MAIN(TestUdpListener)
#include "test_udp_listener.moc"

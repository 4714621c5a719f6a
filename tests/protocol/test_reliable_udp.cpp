// The reliable-UDP state machine, driven datagram by datagram with a fake
// clock, a recording transport and a fixed random source.

#include "protocol/reliable_udp.h"

#include <QtTest>

using namespace tlx;

namespace {

const TRudpAddress Device{0x7F000001, 5000};
const TRudpAddress Other{0x7F000001, 5001};

// Builds a datagram as the remote side would send it: ASeq is the sender's own position (C), AAck
// the position it expects from us (S). Both go out low byte first, then the flags, so Dg(1000, 0,
// FlagSyn) is E803 0000 01.
QByteArray Dg(quint16 ASeq, quint16 AAck, quint8 AFlags, const QByteArray &APayload = {})
{
    return TReliableUdp::EncodeHeader({ASeq, AAck, AFlags}) + APayload;
}

// The letters repeat every 26 bytes, so a slice taken at the wrong offset shows up in a comparison
// unless it is off by a multiple of 26.
QByteArray Bytes(int ACount, char AFirst = 'a')
{
    QByteArray out;
    for (int i = 0; i < ACount; ++i)
        out.append(char(AFirst + i % 26));
    return out;
}

// The peer under test, with its send buffer and everything it reports laid open. The state machine
// reads and trims Buffer and Len through the two accessors, so a test can queue data and then
// inspect what is still unacknowledged.
class TTestPeer : public TRudpPeer
{
public:
    using TRudpPeer::TRudpPeer;

    // The first HeaderSize bytes are room for the header and the payload starts behind them. Len
    // counts that room too, so an empty queue has Len == HeaderSize, not 0.
    QByteArray Buffer = QByteArray(rudp::HeaderSize, '\0');
    qint32 Len = rudp::HeaderSize;
    QByteArray Received;
    QStringList Log;
    QList<int> Errors;
    std::function<void(const QByteArray &)> OnReceived;

    // Only appends to the queue; nothing is scheduled until the test calls Flush for this peer.
    void Queue(const QByteArray &ABytes)
    {
        // Len, not the size of Buffer, marks the end of the valid data. Cutting to Len first puts
        // the new bytes directly behind the queued ones even if the array is longer.
        Buffer.resize(Len);
        Buffer.append(ABytes);
        Len += ABytes.size();
    }

protected:
    QByteArray &RudpSendBuffer() override { return Buffer; }
    qint32 &RudpSendDataLen() override { return Len; }
    void RudpReceived(const char *AData, int ALen) override
    {
        // The bytes are stored before the hook runs, so a handler that replies or closes a
        // connection already sees them in Received.
        Received.append(AData, ALen);
        if (OnReceived)
            OnReceived(QByteArray(AData, ALen));
    }
    void RudpLog(const QString &ALine) override { Log << ALine; }
    void RudpSendError(int ACode) override { Errors << ACode; }
};

struct TSent
{
    QByteArray Data;
    TRudpAddress To;
};

// Plays both surroundings of the state machine: the owner of the connections and the network below
// it. Time passes only when a test changes Now, so deadlines can be checked to the millisecond,
// one tick before and one tick after.
class TFixture : public IRudpHost, public IRudpTransport
{
public:
    quint32 Now = 1000;
    quint16 NextRandom = 4711;
    QList<TSent> Sent;
    QList<TSent> Discovery;
    QStringList General;
    // Holds the last delay the state machine asked for. No real timer runs behind it: a test has
    // to call TimerPass itself.
    qint32 Armed = -1;
    bool FailSends = false;
    qint64 SendLimit = -1;  // take at most this many bytes (a partial send)
    quint16 FailPort = 0;   // sends to this port fail
    QList<int> Batches;     // datagrams handed over per batch
    QList<std::shared_ptr<TTestPeer>> Opened, Confirmed, Closed;
    std::function<void(const TRudpPeerPtr &)> OnClosed;
    // Declared last on purpose: members are built in order of declaration and destroyed in
    // reverse, so the clock, the random source and the recording lists exist for the whole life of
    // Udp. The lambdas read the fields on each call, so changing Now or NextRandom takes effect at
    // once.
    TReliableUdp Udp{*this, *this, [this] { return Now; }, [this] { return NextRandom; }};

    TFixture() { Udp.SetServerName("PC"); }

    std::shared_ptr<TTestPeer> Peer(const TRudpAddress &AAddr = Device) const
    {
        // The cast holds because CreatePeer makes nothing but TTestPeer. An unknown address gives
        // a null pointer.
        return std::static_pointer_cast<TTestPeer>(Udp.Find(AAddr));
    }

    // A connection from Device with C = 1000 and S = 4711, confirmed.
    std::shared_ptr<TTestPeer> Open(quint16 AC = 1000, quint16 AS = 4711)
    {
        // Has to be set before the SYN, since S is drawn when the connection is created. The
        // second datagram then confirms by repeating C and acknowledging S. It carries no payload,
        // so both counters still stand at AC and AS afterwards.
        NextRandom = AS;
        Udp.DatagramReceived(Dg(AC, 0, rudp::FlagSyn), Device);
        Udp.DatagramReceived(Dg(AC, AS, rudp::FlagData), Device);
        Udp.TimerPass();
        // Drops the SYN reply, so that a test starts with an empty record and the first entry is
        // its own.
        Sent.clear();
        return Peer();
    }

    QByteArray TakeSent()
    {
        // The word is four bytes, shorter than any header, so a missing datagram fails the
        // comparison instead of crashing on an empty list.
        if (Sent.isEmpty())
            return QByteArray("none");
        return Sent.takeFirst().Data;
    }

    // Jumps in one step and runs a single pass at the end. Advance(1000) is therefore one late
    // tick, not a thousand small ones; a test that wants to see each deadline has to stop at each.
    void Advance(quint32 AMs)
    {
        Now += AMs;
        Udp.TimerPass();
    }

    TRudpPeerPtr CreatePeer(const TRudpAddress &AAddr, quint16 AClientSeq, quint16 AServerSeq, quint32 ANow) override
    {
        return std::make_shared<TTestPeer>(AAddr, AClientSeq, AServerSeq, ANow);
    }
    void PeerOpened(const TRudpPeerPtr &APeer) override
    {
        Opened << std::static_pointer_cast<TTestPeer>(APeer);
    }
    void PeerConfirmed(const TRudpPeerPtr &APeer) override
    {
        Confirmed << std::static_pointer_cast<TTestPeer>(APeer);
    }
    void PeerClosed(const TRudpPeerPtr &APeer) override
    {
        // Recorded before the hook runs, because the hook may close further peers and so come back
        // into this method.
        Closed << std::static_pointer_cast<TTestPeer>(APeer);
        if (OnClosed)
            OnClosed(APeer);
    }
    void GeneralLog(const QString &ALine) override { General << ALine; }

    TRudpSendResult SendData(const QByteArray &ADatagram, const TRudpAddress &ATo) override
    {
        // A failed send is not recorded in Sent; the test sees it only through the error code 101
        // and its text, which come back in the logs and in Errors.
        if (FailSends || (FailPort != 0 && ATo.Port == FailPort))
            return {-1, 101, QStringLiteral("Network is unreachable")};
        Sent << TSent{ADatagram, ATo};
        return {SendLimit >= 0 ? std::min<qint64>(SendLimit, ADatagram.size()) : ADatagram.size(), 0, {}};
    }
    TRudpSendResult SendDiscovery(const QByteArray &ADatagram, const TRudpAddress &ATo) override
    {
        if (FailSends)
            return {-1, 101, QStringLiteral("Network is unreachable")};
        // Kept apart from Sent, so discovery replies cannot be mistaken for connection traffic.
        Discovery << TSent{ADatagram, ATo};
        return {ADatagram.size(), 0, {}};
    }
    void SendDataBatch(const TRudpOutgoing *AItems, int ACount, TRudpSendResult *AResults) override
    {
        // Only the size is noted here. The base class then does the sending through SendData, the
        // one place that fills Sent, which is how FailPort can fail a single item of a batch while
        // the others go out.
        Batches << ACount;
        IRudpTransport::SendDataBatch(AItems, ACount, AResults);
    }
    void ArmTimer(qint32 AMs) override { Armed = AMs; }
};

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, if there is one. Each test, and each row, builds its own TFixture, so no state
// passes from one to the next and their order does not matter.
class TestReliableUdp : public QObject
{
    Q_OBJECT

private slots:
    void synReplyIsByteExact();
    void duplicateSynGetsTheSameReply();
    void confirmation_data();
    void confirmation();
    void confirmingDatagramMayCarryData();
    void synOnConfirmedConnectionReopens();
    void synWithOtherSequenceReplacesUnconfirmed();
    void receivedStream_data();
    void receivedStream();
    void sequenceWrapsOnReceive();
    void sequenceWrapsOnSend();
    void ackLeavesWithin60ms();
    void ackRidesOnReplyData();
    void messagesWithin5msShareOneDatagram();
    void sendAlreadyDueGoesAtOnce();
    void unacknowledgedDataIsResentEvery100ms();
    void tickWrapDoesNoHarm();
    void bigQueueGoesAs507Then93();
    void bigQueueWithoutAckResendsFirst507();
    void ackOutsideTheSentRangeIsIgnored();
    void silentConnectionDroppedAfter60s();
    void unconfirmedConnectionDroppedQuietly();
    void rstToUnknownSender();
    void rstFromUnknownSenderIsNotAnswered_data();
    void rstFromUnknownSenderIsNotAnswered();
    void rstFlagClosesConnection();
    void tooShortDatagramsAreLogged();
    void sendErrorKeepsAckOwedAndRetries();
    void synReplyFailureDrops();
    void closeInsideFlushIsDeferred();
    void flushOnDroppedPeerFails();
    void closeFromHandlerDuringDatagramIsDeferred();
    void timerArmedToNearestDeadline();
    void manyPeersEachSentAtItsOwnDeadline_data();
    void manyPeersEachSentAtItsOwnDeadline();
    void floodDoesNotStarveAcknowledgements();
    void duePeersLeaveInOneBatch();
    void logsShowNoPayloadBytes();
    void discoveryReplyForPC();
    void discoveryRequests_data();
    void discoveryRequests();
    void discoveryNameCutTo80Bytes();
    void discoverySendResultLogged();
};

void TestReliableUdp::synReplyIsByteExact()
{
    TFixture f;
    f.Udp.DatagramReceived(Dg(1000, 0, rudp::FlagSyn), Device);
    QCOMPARE(f.Sent.size(), 1);
    // S = 4711 is 0x1267 and goes out as 67 12, C = 1000 is 0x03E8 and goes out as E8 03, then the
    // flag byte 03. The connection's own S leads, because each side puts its own sequence first.
    QCOMPARE(f.Sent[0].Data.toHex().toUpper(), QByteArray("6712E80303"));
    QVERIFY(f.Sent[0].To == Device);
    QCOMPARE(f.Udp.Count(), 1);
    QCOMPARE(f.Opened.size(), 1);
    auto peer = f.Peer();
    QCOMPARE(peer->ServerSeq(), quint16(4711));
    QCOMPARE(peer->ClientSeq(), quint16(1000));
    // A SYN alone creates the peer and reports it as opened, but it stays unconfirmed until a
    // datagram proves that the reply arrived.
    QVERIFY(!peer->IsConnected());
    QCOMPARE(peer->Log, QStringList({"UDP Recv: initial C = 1000 S = 4711 Data = E803000001",
                                     "UDP SendSyncRely: C = 1000 S = 4711 Data = 6712E80303"}));
}

void TestReliableUdp::duplicateSynGetsTheSameReply()
{
    TFixture f;
    f.Udp.DatagramReceived(Dg(1000, 0, rudp::FlagSyn), Device);
    // A different random value makes a second draw visible: the repeated SYN must be answered with
    // the S already handed out, otherwise a device that received the first reply would confirm
    // with a number we had forgotten.
    f.NextRandom = 9999;
    f.Udp.DatagramReceived(Dg(1000, 0, rudp::FlagSyn), Device);
    QCOMPARE(f.Sent.size(), 2);
    QCOMPARE(f.Sent[1].Data.toHex().toUpper(), QByteArray("6712E80303"));
    QCOMPARE(f.Udp.Count(), 1);
    QCOMPARE(f.Opened.size(), 1);
    QVERIFY(f.Peer()->Log.contains("UDP Recv: dup SYN request C = 1000 S = 4711 Data = E803000001"));
}

void TestReliableUdp::confirmation_data()
{
    QTest::addColumn<quint16>("c");
    QTest::addColumn<quint16>("a");
    QTest::addColumn<bool>("confirmed");
    // Both numbers must match. Each failing row is off by one in just one of them, so neither
    // check can be left out without a row failing.
    QTest::newRow("matching") << quint16(1000) << quint16(4711) << true;
    QTest::newRow("wrong C") << quint16(1001) << quint16(4711) << false;
    QTest::newRow("wrong A") << quint16(1000) << quint16(4712) << false;
}

void TestReliableUdp::confirmation()
{
    QFETCH(quint16, c);
    QFETCH(quint16, a);
    QFETCH(bool, confirmed);
    TFixture f;
    f.Udp.DatagramReceived(Dg(1000, 0, rudp::FlagSyn), Device);
    f.Udp.DatagramReceived(Dg(c, a, rudp::FlagData, "xyz"), Device);
    // The peer is still there in the failing rows too: a datagram that does not match is ignored
    // and does not end the half-open connection.
    auto peer = f.Peer();
    QCOMPARE(peer->IsConnected(), confirmed);
    QCOMPARE(f.Confirmed.size(), confirmed ? 1 : 0);
    QCOMPARE(peer->Log.contains("UDP: Connection confirmed"), confirmed);
    // Nothing of an unconfirming datagram is taken.
    QCOMPARE(peer->Received, confirmed ? QByteArray("xyz") : QByteArray());
}

void TestReliableUdp::confirmingDatagramMayCarryData()
{
    TFixture f;
    f.Udp.DatagramReceived(Dg(1000, 0, rudp::FlagSyn), Device);
    f.Udp.DatagramReceived(Dg(1000, 4711, rudp::FlagData, "hello"), Device);
    auto peer = f.Peer();
    QCOMPARE(peer->Received, QByteArray("hello"));
    // The SYN uses up no sequence number: the first payload byte is number 1000, so five bytes
    // move the counter to 1005.
    QCOMPARE(peer->ClientSeq(), quint16(1005));
    QVERIFY(peer->AckSendNeeded());
}

void TestReliableUdp::synOnConfirmedConnectionReopens()
{
    TFixture f;
    // The shared pointer keeps the old peer alive after the state machine has let go of it, so its
    // flags and log can still be read below.
    auto old = f.Open();
    f.NextRandom = 5000;
    f.Udp.DatagramReceived(Dg(1000, 0, rudp::FlagSyn), Device);
    QVERIFY(old->IsDropped());
    // The old connection was confirmed, so its owner is told of the end before the device starts
    // over.
    QCOMPARE(f.Closed.size(), 1);
    QCOMPARE(f.Closed[0], old);
    QVERIFY(old->Log.contains(
        "UDP SYN: Connection close beacause we receied new connection request from the same IP\\Port "
        "127.0.0.1:5000 Data = E803000001"));
    auto fresh = f.Peer();
    QVERIFY(fresh != old);
    QCOMPARE(fresh->ServerSeq(), quint16(5000));
    QVERIFY(!fresh->IsConnected());
    // 5000 is 0x1388, sent as 88 13: the reply belongs to the new connection and not to the old
    // one with S = 4711.
    QCOMPARE(f.TakeSent().toHex().toUpper(), QByteArray("8813E80303"));
}

void TestReliableUdp::synWithOtherSequenceReplacesUnconfirmed()
{
    TFixture f;
    f.Udp.DatagramReceived(Dg(1000, 0, rudp::FlagSyn), Device);
    auto old = f.Peer();
    f.NextRandom = 5000;
    // Unlike a repeated SYN, this one carries another C, so it is a new attempt by the device. The
    // half-open peer is replaced and a new S is drawn.
    f.Udp.DatagramReceived(Dg(2000, 0, rudp::FlagSyn), Device);
    QVERIFY(old->IsDropped());
    QCOMPARE(f.Closed.size(), 0);  // never confirmed: nobody to tell
    QCOMPARE(f.Peer()->ClientSeq(), quint16(2000));
    QCOMPARE(f.Peer()->ServerSeq(), quint16(5000));
}

void TestReliableUdp::receivedStream_data()
{
    // Datagrams as (sequence offset from 1000, payload) pairs.
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QStringList>("payloads");
    QTest::addColumn<QByteArray>("delivered");
    QTest::addColumn<int>("clientSeq");
    QTest::addColumn<QString>("perfLine");

    // clientSeq is the next byte expected afterwards, 1000 plus the bytes delivered. An empty
    // perfLine means that the log is not checked for that row.
    QTest::newRow("in order") << QList<int>{0, 5} << QStringList{"01234", "56789"} << QByteArray("0123456789")
                              << 1010 << QString();
    // The ranges in the log are half-open. Here the whole second datagram [1000, 1010) is old,
    // which leaves the empty range [1010, 1010) as new data.
    QTest::newRow("duplicate") << QList<int>{0, 0} << QStringList{"0123456789", "0123456789"}
                               << QByteArray("0123456789") << 1010
                               << "UDP PERF: duplicated data: 10 bytes [1000, 1010), new data: 0 bytes [1010, 1010)";
    // The second datagram covers 1005 to 1014 while 1010 is expected: its first five bytes are
    // skipped and only "abcde" is appended.
    QTest::newRow("overlap") << QList<int>{0, 5} << QStringList{"0123456789", "56789abcde"}
                             << QByteArray("0123456789abcde") << 1015
                             << "UDP PERF: duplicated data: 5 bytes [1005, 1010), new data: 5 bytes [1010, 1015)";
    // The bytes at 1020 would leave a hole from 1010 to 1019, so they are not delivered and the
    // counter stays at 1010; the device has to send them again.
    QTest::newRow("gap") << QList<int>{0, 20} << QStringList{"0123456789", "klmno"} << QByteArray("0123456789")
                         << 1010 << "UDP PERF: data out of range: Expected C = 1010 received: [1020, 1025)";
    // The datagram that comes too early must not be delivered ahead of its place. Once 1000 to
    // 1009 have arrived, its repeat fits at 1010 and moves the counter to 1015.
    QTest::newRow("gap then filled") << QList<int>{10, 0, 10} << QStringList{"abcde", "0123456789", "abcde"}
                                     << QByteArray("0123456789abcde") << 1015 << QString();
}

void TestReliableUdp::receivedStream()
{
    QFETCH(QList<int>, offsets);
    QFETCH(QStringList, payloads);
    QFETCH(QByteArray, delivered);
    QFETCH(int, clientSeq);
    QFETCH(QString, perfLine);
    TFixture f;
    auto peer = f.Open();
    for (int i = 0; i < offsets.size(); ++i)
        f.Udp.DatagramReceived(Dg(quint16(1000 + offsets[i]), 4711, rudp::FlagData, payloads[i].toLatin1()), Device);
    QCOMPARE(peer->Received, delivered);
    QCOMPARE(int(peer->ClientSeq()), clientSeq);
    // No timer pass runs in the loop, so the acknowledgement is still pending in every row, also
    // where the last datagram brought nothing new.
    QVERIFY(peer->AckSendNeeded());
    if (!perfLine.isEmpty())
        QVERIFY2(peer->Log.contains(perfLine), qPrintable(peer->Log.join('\n')));
}

void TestReliableUdp::sequenceWrapsOnReceive()
{
    TFixture f;
    auto peer = f.Open(65530);
    f.Udp.DatagramReceived(Dg(65530, 4711, rudp::FlagData, "0123456789"), Device);
    // 65530 + 10 = 65540, which in 16 bits is 4. The next datagram must be accepted at 4, and its
    // three bytes take the counter to 7.
    QCOMPARE(peer->ClientSeq(), quint16(4));
    f.Udp.DatagramReceived(Dg(4, 4711, rudp::FlagData, "abc"), Device);
    // A repeat of the datagram from before the wrap is a duplicate, not a gap.
    f.Udp.DatagramReceived(Dg(65530, 4711, rudp::FlagData, "0123456789"), Device);
    QCOMPARE(peer->Received, QByteArray("0123456789abc"));
    QCOMPARE(peer->ClientSeq(), quint16(7));
    f.Advance(60);
    // One acknowledgement covers all three datagrams. Its A is 7, so the late repeat has not moved
    // the counter back.
    QCOMPARE(f.TakeSent().toHex().toUpper(), QByteArray("6712070004"));
}

void TestReliableUdp::sequenceWrapsOnSend()
{
    TFixture f;
    auto peer = f.Open(1000, 65530);
    peer->Queue("0123456789");
    QVERIFY(f.Udp.Flush(*peer));
    f.Advance(5);
    QCOMPARE(f.TakeSent(), Dg(65530, 1000, rudp::FlagData, "0123456789"));
    // The ten bytes run from 65530 across the wrap, so the device acknowledges with 4. That must
    // count as ahead of 65530, or the data would be resent for ever.
    f.Udp.DatagramReceived(Dg(1000, 4, rudp::FlagData), Device);
    QCOMPARE(peer->ServerSeq(), quint16(4));
    // Only the header room is left: the acknowledged bytes are gone from the queue, and the long
    // wait below shows no resend.
    QCOMPARE(peer->Len, rudp::HeaderSize);
    f.Advance(1000);
    QCOMPARE(f.Sent.size(), 0);
}

void TestReliableUdp::ackLeavesWithin60ms()
{
    TFixture f;
    auto peer = f.Open();
    f.Udp.DatagramReceived(Dg(1000, 4711, rudp::FlagData, "0123456789"), Device);
    f.Udp.TimerPass();
    QCOMPARE(f.Armed, 60);
    // One millisecond before the deadline nothing may leave, since reply data could still come
    // along and carry the acknowledgement.
    f.Advance(59);
    QCOMPARE(f.Sent.size(), 0);
    f.Advance(1);
    QCOMPARE(f.TakeSent().toHex().toUpper(), QByteArray("6712F20304"));  // S = 4711, A = 1010, no payload
    QVERIFY(!peer->AckSendNeeded());
    // A bare acknowledgement takes no sequence number and is not acknowledged in turn, so it goes
    // once and is not repeated.
    f.Advance(1000);
    QCOMPARE(f.Sent.size(), 0);
}

void TestReliableUdp::ackRidesOnReplyData()
{
    TFixture f;
    auto peer = f.Open();
    // The reply is queued and flushed while the datagram is still being handled, as a real message
    // handler would do.
    peer->OnReceived = [&](const QByteArray &) {
        peer->Queue("reply");
        f.Udp.Flush(*peer);
    };
    f.Udp.DatagramReceived(Dg(1000, 4711, rudp::FlagData, "0123456789"), Device);
    f.Udp.TimerPass();
    QCOMPARE(f.Sent.size(), 0);
    f.Advance(5);
    // The reply leaves after 5 ms instead of the 60 ms of a bare acknowledgement, and its A is
    // 1010. It thus covers the very datagram that triggered it, which makes a separate
    // acknowledgement needless.
    QCOMPARE(f.TakeSent(), Dg(4711, 1010, rudp::FlagData, "reply"));
    QVERIFY(!peer->AckSendNeeded());
    // The device acknowledges the reply: nothing more is owed either way.
    f.Udp.DatagramReceived(Dg(1010, 4716, rudp::FlagData), Device);
    f.Advance(1000);
    QCOMPARE(f.Sent.size(), 0);
}

void TestReliableUdp::messagesWithin5msShareOneDatagram()
{
    TFixture f;
    auto peer = f.Open();
    peer->Queue("first");
    f.Udp.Flush(*peer);
    // Flush arms the timer itself; no pass has run since the data was queued.
    QCOMPARE(f.Armed, 5);
    f.Now += 3;
    peer->Queue("second");
    f.Udp.Flush(*peer);
    // The first message sets the deadline and the second does not push it back: 5 - 3 = 2 ms
    // remain. Otherwise a steady trickle of small messages could hold the first one up without
    // end.
    QCOMPARE(f.Armed, 2);
    QCOMPARE(f.Sent.size(), 0);
    f.Advance(2);
    QCOMPARE(f.TakeSent(), Dg(4711, 1000, rudp::FlagData, "firstsecond"));
    QCOMPARE(f.Sent.size(), 0);
    // The data is now out but unacknowledged, so the next deadline is the resend.
    QCOMPARE(f.Armed, 100);
}

void TestReliableUdp::sendAlreadyDueGoesAtOnce()
{
    TFixture f;
    auto peer = f.Open();
    peer->Queue("first");
    f.Udp.Flush(*peer);
    // First sending at 5 ms, so the resend is due at 105 ms. The jump of 150 ms below goes past
    // it.
    f.Advance(5);
    f.Sent.clear();
    // The resend deadline passed without a timer tick; a new message goes at
    // once, together with the unacknowledged one.
    f.Now += 150;
    peer->Queue("second");
    f.Udp.Flush(*peer);
    // S is still 4711, as nothing was acknowledged: a resend starts at the oldest unacknowledged
    // byte and takes in what was queued since.
    QCOMPARE(f.TakeSent(), Dg(4711, 1000, rudp::FlagData, "firstsecond"));
}

void TestReliableUdp::unacknowledgedDataIsResentEvery100ms()
{
    TFixture f;
    auto peer = f.Open();
    peer->Queue("data");
    f.Udp.Flush(*peer);
    f.Advance(5);
    const QByteArray first = f.TakeSent();
    QCOMPARE(first, Dg(4711, 1000, rudp::FlagData, "data"));
    f.Advance(99);
    QCOMPARE(f.Sent.size(), 0);
    f.Advance(1);
    QCOMPARE(f.TakeSent(), first);
    // The second resend comes after another 100 ms; the interval does not grow.
    f.Advance(100);
    QCOMPARE(f.TakeSent(), first);
    // 4711 + 4 = 4715 acknowledges all four bytes, which ends the resending.
    f.Udp.DatagramReceived(Dg(1000, 4715, rudp::FlagData), Device);
    f.Advance(100);
    QCOMPARE(f.Sent.size(), 0);
    QCOMPARE(peer->ServerSeq(), quint16(4715));
}

void TestReliableUdp::tickWrapDoesNoHarm()
{
    // The 32-bit tick wraps 50 ms after the opening.
    TFixture f;
    f.Now = 0xFFFFFFFFu - 50;
    auto peer = f.Open();
    peer->Queue("data");
    f.Udp.Flush(*peer);
    f.Advance(5);
    QCOMPARE(f.TakeSent(), Dg(4711, 1000, rudp::FlagData, "data"));
    // The data left 46 ticks before the wrap, so the resend is due at tick 54. Compared as plain
    // numbers that would look long past and go out at once; the clock now stands at 53 and nothing
    // may have been sent.
    f.Advance(99);
    QCOMPARE(f.Sent.size(), 0);
    QVERIFY(f.Now < 1000);  // past the wrap
    f.Advance(1);
    QCOMPARE(f.TakeSent(), Dg(4711, 1000, rudp::FlagData, "data"));
    f.Udp.DatagramReceived(Dg(1000, 4715, rudp::FlagData), Device);
    // The silence deadline is also counted from a tick beyond the wrap: the peer must survive
    // until the last millisecond and go exactly on the limit.
    f.Advance(rudp::SilenceTimeout - 1);
    QVERIFY(!peer->IsDropped());
    f.Advance(1);
    QVERIFY(peer->IsDropped());
}

void TestReliableUdp::bigQueueGoesAs507Then93()
{
    TFixture f;
    auto peer = f.Open();
    const QByteArray data = Bytes(600);
    peer->Queue(data);
    f.Udp.Flush(*peer);
    f.Advance(5);
    // A datagram holds at most 512 bytes, 5 of header and 507 of payload, so 93 of the 600 bytes
    // have to wait.
    QCOMPARE(f.TakeSent(), Dg(4711, 1000, rudp::FlagData, data.left(507)));
    QCOMPARE(peer->SendUnconfirmedSize(), quint16(507));
    f.Udp.DatagramReceived(Dg(1000, quint16(4711 + 507), rudp::FlagData), Device);
    // The acknowledgement does not release the rest at once: the 93 bytes go with the deadline set
    // by the first sending, 100 ms after it.
    f.Advance(99);
    QCOMPARE(f.Sent.size(), 0);
    f.Advance(1);
    QCOMPARE(f.TakeSent(), Dg(quint16(4711 + 507), 1000, rudp::FlagData, data.mid(507)));
}

void TestReliableUdp::bigQueueWithoutAckResendsFirst507()
{
    TFixture f;
    auto peer = f.Open();
    const QByteArray data = Bytes(600);
    peer->Queue(data);
    f.Udp.Flush(*peer);
    f.Advance(5);
    const QByteArray first = f.TakeSent();
    QCOMPARE(first.size(), 512);
    f.Advance(100);
    // Without an acknowledgement the 93 bytes behind are not sent ahead; the same first 512-byte
    // datagram is repeated.
    QCOMPARE(f.TakeSent(), first);
}

void TestReliableUdp::ackOutsideTheSentRangeIsIgnored()
{
    TFixture f;
    auto peer = f.Open();
    peer->Queue("0123456789");
    f.Udp.Flush(*peer);
    f.Advance(5);
    // The ten bytes sent are 4711 to 4720, so valid acknowledgements are 4711 to 4721. 4722 and
    // 4710 lie one step outside on either side and must not trim the queue.
    f.Udp.DatagramReceived(Dg(1000, 4711 + 11, rudp::FlagData), Device);  // beyond what went out
    f.Udp.DatagramReceived(Dg(1000, 4711 - 1, rudp::FlagData), Device);   // behind it
    QCOMPARE(peer->ServerSeq(), quint16(4711));
    QCOMPARE(peer->Len, rudp::HeaderSize + 10);
    f.Udp.DatagramReceived(Dg(1000, 4711 + 4, rudp::FlagData), Device);   // a part of it
    QCOMPARE(peer->ServerSeq(), quint16(4715));
    // Acknowledging 4715 removes "0123" from the front and moves S along with it, so the next
    // sending starts with the byte numbered 4715. The comparison stops at Len, the end of the
    // valid data.
    QCOMPARE(peer->Buffer.mid(rudp::HeaderSize, peer->Len - rudp::HeaderSize), QByteArray("456789"));
}

void TestReliableUdp::silentConnectionDroppedAfter60s()
{
    TFixture f;
    auto peer = f.Open();
    // Only the clock moves, without a pass. The datagram then arrives at 31000 and the 60 s start
    // again from there, so the peer has to last until 91000 instead of 61000.
    f.Now += 30000;
    f.Udp.DatagramReceived(Dg(1000, 4711, rudp::FlagData), Device);  // any datagram keeps it
    f.Advance(59999);
    QVERIFY(!peer->IsDropped());
    QCOMPARE(f.Armed, 1);
    f.Advance(1);
    QVERIFY(peer->IsDropped());
    QCOMPARE(f.Udp.Count(), 0);
    QCOMPARE(f.Closed.size(), 1);
    QCOMPARE(peer->Log.last(), QString("close connection"));
    QCOMPARE(f.Sent.size(), 0);  // nothing goes to the peer
    // With the last peer gone there is no deadline left to wait for.
    QCOMPARE(f.Armed, rudp::Never);
}

void TestReliableUdp::unconfirmedConnectionDroppedQuietly()
{
    TFixture f;
    f.Udp.DatagramReceived(Dg(1000, 0, rudp::FlagSyn), Device);
    auto peer = f.Peer();
    f.Now += 30000;
    f.Udp.DatagramReceived(Dg(1, 2, rudp::FlagData), Device);  // does not confirm, does not keep it
    // 30 s + 30 s after the SYN. If the datagram that failed to confirm had counted as a sign of
    // life, the peer would still be there.
    f.Advance(30000);
    QVERIFY(peer->IsDropped());
    QCOMPARE(f.Closed.size(), 0);
}

void TestReliableUdp::rstToUnknownSender()
{
    TFixture f;
    f.Udp.DatagramReceived(Dg(10, 20, rudp::FlagData, "abc"), Device);
    // The reset answers with the sender's own numbers swapped: its A = 20 (14 00) becomes our
    // sequence, its C = 10 (0A 00) our acknowledgement, then 08 for RST. No peer is created for
    // it.
    QCOMPARE(f.TakeSent().toHex().toUpper(), QByteArray("14000A0008"));
    QCOMPARE(f.Udp.Count(), 0);
    QCOMPARE(f.General,
             QStringList({"UDP Recv: Unexpected packet from 127.0.0.1:5000 C = 10 S = 20 F = 4 data = 0A00140004 "
                          "(payload 3 bytes)",
                          "RST send success: 127.0.0.1:5000 C = 10 S = 20 Data = 14000A0008"}));
    f.General.clear();
    f.FailSends = true;
    f.Udp.DatagramReceived(Dg(10, 20, rudp::FlagData), Device);
    QCOMPARE(f.General,
             QStringList({"UDP Recv: Unexpected packet from 127.0.0.1:5000 data = 0A00140004",
                          "RST send error: 127.0.0.1:5000 C = 10 S = 20 Error = 101 Network is unreachable"}));
}

void TestReliableUdp::rstFromUnknownSenderIsNotAnswered_data()
{
    QTest::addColumn<quint8>("flags");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("RST") << quint8(rudp::FlagRst) << QByteArray();
    // The RST bit alone decides, whatever other flags or payload come with it.
    QTest::newRow("RST and data bits") << quint8(rudp::FlagRst | rudp::FlagData) << QByteArray();
    QTest::newRow("RST with payload") << quint8(rudp::FlagRst) << QByteArray("abc");
}

void TestReliableUdp::rstFromUnknownSenderIsNotAnswered()
{
    // A peer that resets unknown senders as we do would answer our reset
    // with another: the two would bounce resets for ever.
    QFETCH(quint8, flags);
    QFETCH(QByteArray, payload);
    TFixture f;
    f.Udp.DatagramReceived(Dg(10, 20, flags, payload), Device);
    QCOMPARE(f.Sent.size(), 0);
    QCOMPARE(f.Udp.Count(), 0);
    // The single line reports the datagram; an attempted reset would have added a second one.
    QCOMPARE(f.General.size(), 1);
    QVERIFY(f.General[0].startsWith("UDP Recv: Unexpected packet from 127.0.0.1:5000"));
}

void TestReliableUdp::rstFlagClosesConnection()
{
    TFixture f;
    auto peer = f.Open();
    f.Udp.DatagramReceived(Dg(1000, 4711, rudp::FlagRst), Device);
    QVERIFY(peer->IsDropped());
    QCOMPARE(f.Closed.size(), 1);
    QVERIFY(peer->Log.contains("UDP: Close connection because of RST flag received"));
    // The reset is not answered, and the confirmed owner is told of the end.
    QCOMPARE(f.Sent.size(), 0);
}

void TestReliableUdp::tooShortDatagramsAreLogged()
{
    TFixture f;
    // Four bytes are one short of a header. From an unknown sender the error goes to the general
    // log with the address; from a known peer, below, it goes to that peer's log and leaves the
    // connection open.
    f.Udp.DatagramReceived(QByteArray(4, '\1'), Device);
    QCOMPARE(f.General, QStringList({"UDP Recv: ERROR: packet too short len = 4 from 127.0.0.1:5000"}));
    auto peer = f.Open();
    f.Udp.DatagramReceived(QByteArray(2, '\1'), Device);
    QCOMPARE(peer->Log.last(), QString("UDP Recv: ERROR: packet too short len = 2"));
    QCOMPARE(f.Sent.size(), 0);
    QVERIFY(!peer->IsDropped());
}

void TestReliableUdp::sendErrorKeepsAckOwedAndRetries()
{
    TFixture f;
    auto peer = f.Open();
    f.Udp.DatagramReceived(Dg(1000, 4711, rudp::FlagData, "abc"), Device);
    f.FailSends = true;
    f.Advance(60);
    QCOMPARE(peer->Errors, QList<int>({101}));
    // The acknowledgement counts as given only when its datagram went out. The retry comes 100 ms
    // after the failed attempt, not after another 60, and still carries A = 1003.
    QVERIFY(peer->AckSendNeeded());
    QVERIFY(peer->Log.contains("UDP Send: Error: 101 Network is unreachable"));
    f.FailSends = false;
    f.Advance(100);
    QCOMPARE(f.TakeSent(), Dg(4711, 1003, rudp::FlagData));
    QVERIFY(!peer->AckSendNeeded());
}

void TestReliableUdp::synReplyFailureDrops()
{
    TFixture f;
    f.FailSends = true;
    f.Udp.DatagramReceived(Dg(1000, 0, rudp::FlagSyn), Device);
    QCOMPARE(f.Udp.Count(), 0);
    // The peer is reported as opened before its reply is tried, so the owner sees it even though
    // it is dropped at once. This list also keeps it alive for the log check.
    QCOMPARE(f.Opened.size(), 1);
    QVERIFY(f.Opened[0]->Log.contains("UDP SendSyncRely failed. 101 Network is unreachable"));
}

void TestReliableUdp::closeInsideFlushIsDeferred()
{
    // A flush runs a pass that drops a silent peer; its owner must not hear
    // of it inside the flush (the caller may be looping over connections).
    TFixture f;
    auto silent = f.Open();
    f.Now += 100;
    f.Udp.DatagramReceived(Dg(0, 0, rudp::FlagSyn), Other);
    f.Udp.DatagramReceived(Dg(0, 4711, rudp::FlagData), Other);
    auto busy = f.Peer(Other);
    // The clock reaches 61000: the first peer was last heard at 1000, exactly the limit, while the
    // second was heard at 1100 and has 100 ms left.
    f.Now += rudp::SilenceTimeout - 100;  // no timer tick in between
    busy->Queue("x");
    QVERIFY(f.Udp.Flush(*busy));
    QVERIFY(silent->IsDropped());
    QCOMPARE(f.Closed.size(), 0);
    // A delay of 0 asks for a pass right away, so that the held-back report does not have to wait
    // for the next deadline.
    QCOMPARE(f.Armed, 0);
    // The peer is already dropped although its owner has not heard so yet; the false result is how
    // a caller finds out.
    QVERIFY(!f.Udp.Flush(*silent));
    f.Udp.TimerPass();
    QCOMPARE(f.Closed.size(), 1);
    QCOMPARE(f.Closed[0], silent);
}

void TestReliableUdp::flushOnDroppedPeerFails()
{
    TFixture f;
    auto peer = f.Open();
    f.Udp.Close(*peer);
    // Called from outside any pass or datagram, Close reports at once, in contrast to the deferred
    // cases.
    QCOMPARE(f.Closed.size(), 1);
    peer->Queue("late");
    QVERIFY(!f.Udp.Flush(*peer));
    f.Advance(1000);
    QCOMPARE(f.Sent.size(), 0);
}

void TestReliableUdp::closeFromHandlerDuringDatagramIsDeferred()
{
    // A message handler closes another connection (a device took over its
    // serial number): that owner hears of it once the datagram is done, and
    // a close reported from there may close further peers.
    TFixture f;
    auto first = f.Open();
    f.Udp.DatagramReceived(Dg(0, 0, rudp::FlagSyn), Other);
    f.Udp.DatagramReceived(Dg(0, 4711, rudp::FlagData), Other);
    auto second = f.Peer(Other);
    // Starts at -1 so that a handler that did not run cannot pass for one that saw no reports.
    int closedDuringHandler = -1;
    second->OnReceived = [&](const QByteArray &) {
        f.Udp.Close(*first);
        closedDuringHandler = f.Closed.size();
    };
    f.OnClosed = [&](const TRudpPeerPtr &) {
        // The hook runs again for the second peer; the check keeps it from closing that one twice.
        if (!second->IsDropped())
            f.Udp.Close(*second);
    };
    f.Udp.DatagramReceived(Dg(0, 4711, rudp::FlagData, "hello"), Other);
    QCOMPARE(closedDuringHandler, 0);
    // The close made from inside the report is delivered in the same round, before
    // DatagramReceived returns.
    QCOMPARE(f.Closed.size(), 2);
    QCOMPARE(f.Udp.Count(), 0);
}

void TestReliableUdp::timerArmedToNearestDeadline()
{
    TFixture f;
    f.Udp.TimerPass();
    QCOMPARE(f.Armed, rudp::Never);
    auto peer = f.Open();
    QCOMPARE(f.Armed, rudp::SilenceTimeout);
    f.Now += 1000;
    peer->Queue("x");
    f.Udp.Flush(*peer);
    // The nearest deadline wins: the data due in 5 ms comes ahead of the silence limit, of which
    // 59 s remain.
    QCOMPARE(f.Armed, rudp::CoalesceDelay);
}

// Only the peers whose send is due are visited: each of many peers must
// still get its datagram exactly at its own deadline, across the tick's wrap.
void TestReliableUdp::manyPeersEachSentAtItsOwnDeadline_data()
{
    QTest::addColumn<quint32>("start");
    QTest::newRow("plain") << quint32(1000);
    // The tick reaches 0 at t = 121, in the middle of the resends at 105 to 124, so deadlines on
    // both sides of the wrap have to be ordered correctly.
    QTest::newRow("across the wrap") << quint32(0xFFFFFFFFu - 120);
}

void TestReliableUdp::manyPeersEachSentAtItsOwnDeadline()
{
    QFETCH(quint32, start);
    TFixture f;
    f.Now = start;
    constexpr int n = 20;
    QList<std::shared_ptr<TTestPeer>> peers;
    for (int i = 0; i < n; ++i) {
        const TRudpAddress addr{0x0A000001, quint16(6000 + i)};
        f.NextRandom = quint16(100 * i);
        f.Udp.DatagramReceived(Dg(0, 0, rudp::FlagSyn), addr);
        f.Udp.DatagramReceived(Dg(0, quint16(100 * i), rudp::FlagData), addr);
        peers << std::static_pointer_cast<TTestPeer>(f.Udp.Find(addr));
    }
    f.Udp.TimerPass();
    f.Sent.clear();
    // At step ms one more peer queues a byte (the odd ones in the reverse
    // order of addresses); it goes 5 ms later and again 100 ms after that.
    QMap<quint32, QList<int>> expected;
    for (int step = 0; step < n; ++step) {
        // Even steps take peers 0, 2, 4 up to 18, odd steps 19, 17, 15 down to 1, so each of the
        // twenty is used once. Step 1 queues for peer 19, which is due at 6 and at 106. No two
        // share a deadline.
        const int i = step % 2 ? n - step : step;
        expected[quint32(step + 5)] << i;
        expected[quint32(step + 105)] << i;
    }
    for (quint32 t = 0; t <= 130; ++t) {
        f.Now = start + t;
        // Must pick the peer by the same rule as the table above, or the expected times belong to
        // the wrong peers.
        if (t < quint32(n)) {
            const int i = t % 2 ? n - int(t) : int(t);
            peers[i]->Queue(QByteArray(1, char('a' + i)));
            f.Udp.Flush(*peers[i]);
        }
        f.Udp.TimerPass();
        QList<int> got;
        for (const TSent &d : std::as_const(f.Sent))
            got << int(d.To.Port - 6000);
        f.Sent.clear();
        // value() gives an empty list for a millisecond without an entry, so this also catches
        // datagrams sent too early or too late.
        QCOMPARE(got, expected.value(t));
        // Armed to the next send due, whichever peer's it is.
        const auto next = expected.upperBound(t);
        // Checked once all messages are queued. At t = 24, for instance, the next key is 105 and
        // the timer must stand at 81.
        if (next != expected.end() && t >= quint32(n))
            QCOMPARE(f.Armed, qint32(next.key() - t));
    }
    // Each peer acknowledges: nothing more is due, the timer waits for the
    // silence deadline.
    for (int i = 0; i < n; ++i)
        f.Udp.DatagramReceived(Dg(0, quint16(100 * i + 1), rudp::FlagData), {0x0A000001, quint16(6000 + i)});
    f.Udp.TimerPass();
    // Each peer sent one byte, so 100 * i + 1 acknowledges it all. Had one been missed, a resend
    // would be due within 100 ms.
    QVERIFY(f.Armed > 1000);
}

namespace {

// A socket that never runs dry: every read is another datagram from the
// kit, each carrying a new byte of its stream.
struct TFloodReceiver : IRudpReceiver
{
    explicit TFloodReceiver(quint16 ASeq) : Seq(ASeq) {}
    quint16 Seq;
    int Read = 0;
    int Limit = 1000000;
    TRead ReadDatagram(QByteArray &AData, TRudpAddress &AFrom) override
    {
        if (Read >= Limit)
            return rdEmpty;
        // The fourth read stands for a datagram that could not be used. It counts as a read, but
        // Seq stays, so the byte stream has no gap.
        if (Read == 3) {
            ++Read;
            return rdSkipped;
        }
        AData = Dg(Seq, 4711, rudp::FlagData, "x");
        Seq = quint16(Seq + 1);
        AFrom = Device;
        ++Read;
        return rdDatagram;
    }
};

} // namespace

// Reading until the socket was empty held the acknowledgements back for as
// long as the flood lasted: the kit resent, and the link collapsed.
void TestReliableUdp::floodDoesNotStarveAcknowledgements()
{
    TFixture f;
    auto peer = f.Open();
    TFloodReceiver flood(1000);
    for (int burst = 1; burst <= 3; ++burst) {
        // True means that the burst stopped at its limit with the socket perhaps not yet empty, so
        // the caller has to come back after giving the timer its turn.
        QVERIFY(f.Udp.ReadBurst(flood));
        QCOMPARE(flood.Read, burst * rudp::MaxReadBurst);
        f.Advance(rudp::AckDelay);
        // The acknowledgement of everything read so far (one datagram was
        // skipped), within its 60 ms.
        QCOMPARE(f.TakeSent(), Dg(4711, quint16(1000 + burst * rudp::MaxReadBurst - 1), rudp::FlagData));
        QCOMPARE(f.Sent.size(), 0);
    }
    // One byte for each read except the skipped one, hence the - 1.
    QCOMPARE(peer->Received.size(), 3 * rudp::MaxReadBurst - 1);
    // A burst that empties the socket says so.
    flood.Limit = flood.Read + 10;
    QVERIFY(!f.Udp.ReadBurst(flood));
    QCOMPARE(peer->Received.size(), 3 * rudp::MaxReadBurst + 9);
}

void TestReliableUdp::duePeersLeaveInOneBatch()
{
    TFixture f;
    QList<std::shared_ptr<TTestPeer>> peers;
    for (int i = 0; i < 3; ++i) {
        // The ports are handed out downwards, 6003, 6002, 6001, so that the order of opening
        // differs from the order of addresses.
        const TRudpAddress addr{0x0A000001, quint16(6003 - i)};
        f.NextRandom = quint16(100 * i);
        f.Udp.DatagramReceived(Dg(0, 0, rudp::FlagSyn), addr);
        f.Udp.DatagramReceived(Dg(0, quint16(100 * i), rudp::FlagData), addr);
        peers << std::static_pointer_cast<TTestPeer>(f.Udp.Find(addr));
    }
    f.Udp.TimerPass();
    f.Sent.clear();
    f.Batches.clear();
    // Three acknowledgements due in the same pass; the middle address fails.
    for (int i = 0; i < 3; ++i)
        f.Udp.DatagramReceived(Dg(0, quint16(100 * i), rudp::FlagData, "ab"), peers[i]->PeerAddress());
    f.FailPort = 6002;
    f.Advance(59);
    // With nothing due the transport is not called at all, not even with an empty batch.
    QCOMPARE(f.Batches, QList<int>());
    f.Advance(1);
    QCOMPARE(f.Batches, QList<int>({3}));
    QCOMPARE(f.Sent.size(), 2);
    // The batch goes in order of address: port 6001 is the peer opened last, with S = 200. A = 2
    // covers the two bytes "ab".
    QCOMPARE(f.Sent[0].To.Port, quint16(6001));
    QCOMPARE(f.Sent[0].Data, Dg(200, 2, rudp::FlagData));
    QCOMPARE(f.Sent[1].To.Port, quint16(6003));
    QCOMPARE(f.Sent[1].Data, Dg(0, 2, rudp::FlagData));
    QVERIFY(!peers[0]->AckSendNeeded());
    QVERIFY(!peers[2]->AckSendNeeded());
    // Each result belongs to its own peer: only the one at port 6002 gets the error and still owes
    // its acknowledgement.
    QCOMPARE(peers[1]->Errors, QList<int>({101}));
    QVERIFY(peers[1]->Log.contains("UDP Send: Error: 101 Network is unreachable"));
    QVERIFY(peers[1]->AckSendNeeded());
    // The failed one alone goes again 100 ms later.
    f.Sent.clear();
    f.Batches.clear();
    f.FailPort = 0;
    f.Advance(100);
    QCOMPARE(f.Batches, QList<int>({1}));
    QCOMPARE(f.Sent.size(), 1);
    QCOMPARE(f.Sent[0].To.Port, quint16(6002));
    QCOMPARE(f.Sent[0].Data, Dg(100, 2, rudp::FlagData));
}

void TestReliableUdp::logsShowNoPayloadBytes()
{
    TFixture f;
    auto peer = f.Open();
    const QByteArray secret = "S3cretPassw0rd";
    f.Udp.DatagramReceived(Dg(1000, 4711, rudp::FlagData, secret), Device);
    peer->Queue(secret);
    f.Udp.Flush(*peer);
    f.Advance(5);
    // This sender has no connection, so its line lands in the general log, which has to keep the
    // payload out as well.
    f.Udp.DatagramReceived(Dg(7, 7, rudp::FlagData, secret), Other);
    const QString all = peer->Log.join('\n') + f.General.join('\n');
    QVERIFY(!all.contains(QString::fromLatin1(secret.toHex().toUpper())));
    QVERIFY(!all.contains(QString::fromLatin1(secret)));
    QVERIFY(peer->Log.contains("UDP Recv: C = 1000 S = 4711 Data = E803671204 (payload 14 bytes)"));
    // What remains visible is the five header bytes and the payload's length. C = 1014 is 1000
    // plus the 14 bytes received.
    QVERIFY(peer->Log.contains("UDP Send: C = 1014 S = 4711 Data = 6712F60304 (payload 14 bytes)"));
}

void TestReliableUdp::discoveryReplyForPC()
{
    TFixture f;
    QCOMPARE(f.Udp.ServerID(), quint32(0x123));
    f.Udp.DiscoveryReceived(QByteArray::fromHex("D342C95F112242C900"), Device);
    QCOMPARE(f.Discovery.size(), 1);
    // After the two marks and four zero bytes come the data port D20F (4050, low byte first), the
    // server ID 23010000 at offset 14, and the name's length 0200 at offset 19, followed by the
    // name "PC".
    QCOMPARE(f.Discovery[0].Data.toHex().toUpper(), QByteArray("7B47513F7FE9E7AD00000000D20F230100004002005043"));
    QVERIFY(f.Discovery[0].To == Device);
    QCOMPARE(f.General, QStringList({"Discovery message recevied from 127.0.0.1:5000, reply successully sent"}));
    QCOMPARE(TReliableUdp::DiscoveryRequest().toHex().toUpper(), QByteArray("D342C95F112242C900"));
}

void TestReliableUdp::discoveryRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("answered");
    const QByteArray marks = QByteArray::fromHex("D342C95F112242C9");
    // Marks alone are too short. The accepted lengths run from 9 to 101 bytes, both ends included,
    // and what follows the marks does not matter.
    QTest::newRow("8 bytes") << marks << false;
    QTest::newRow("9 bytes") << marks + "x" << true;
    QTest::newRow("101 bytes") << marks + QByteArray(93, 'x') << true;
    QTest::newRow("102 bytes") << marks + QByteArray(94, 'x') << false;
    QTest::newRow("first mark wrong") << QByteArray::fromHex("D442C95F112242C900") << false;
    QTest::newRow("second mark wrong") << QByteArray::fromHex("D342C95F112242C800") << false;
    // A discovery reply must not pass for a request, or two servers hearing each other would go on
    // answering.
    QTest::newRow("reply marks") << QByteArray::fromHex("7B47513F7FE9E7AD00") << false;
}

void TestReliableUdp::discoveryRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, answered);
    TFixture f;
    f.Udp.DiscoveryReceived(request, Device);
    QCOMPARE(f.Discovery.size(), answered ? 1 : 0);
    // A rejected request leaves no trace in the log either.
    QCOMPARE(f.General.isEmpty(), !answered);
}

void TestReliableUdp::discoveryNameCutTo80Bytes()
{
    TFixture f;
    const QByteArray name = Bytes(100, 'A');
    f.Udp.SetServerName(name);
    f.Udp.SetDataPort(4051);
    f.Udp.DiscoveryReceived(TReliableUdp::DiscoveryRequest(), Device);
    // value(0) yields an empty array if nothing was sent, so the size check fails instead of the
    // access.
    const QByteArray reply = f.Discovery.value(0).Data;
    QCOMPARE(reply.size(), 21 + 80);
    QCOMPARE(reply.mid(12, 2).toHex(), QByteArray("d30f"));
    // 80 is 0x50: the length field gives the size of the shortened name, so it matches the bytes
    // that follow.
    QCOMPARE(reply.mid(19, 2).toHex(), QByteArray("5000"));
    QCOMPARE(reply.mid(21), name.left(80));
    // The identifier is taken over the whole name.
    QCOMPARE(qFromLittleEndian<quint32>(reply.constData() + 14), TReliableUdp::ServerIDOf(name));
    // Without this the check above would prove little, as the whole and the shortened name could
    // have the same identifier.
    QVERIFY(TReliableUdp::ServerIDOf(name) != TReliableUdp::ServerIDOf(name.left(80)));
}

void TestReliableUdp::discoverySendResultLogged()
{
    TFixture f;
    f.FailSends = true;
    f.Udp.DiscoveryReceived(TReliableUdp::DiscoveryRequest(), Device);
    QCOMPARE(f.General, QStringList({"Discovery send error 101 Network is unreachable"}));
}

// Needs no GUI, and no real timers or sockets take part, as the fixture stands in for them. The
// moc file is included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestReliableUdp)
#include "test_reliable_udp.moc"

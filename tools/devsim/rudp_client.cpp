/*
 * Carries a byte stream over UDP with sequence numbers, acknowledgements and resends. Send only
 * appends to the queue and sets a deadline; Pass, run by the single timer and after each batch of
 * input, sends whatever is due and calls Arm for the next deadline. Handle drops repeated bytes,
 * removes acknowledged ones from the queue and owes an acknowledgement for received data. Bind
 * comes before Connect, and after Stop the object takes no more data.
 */
#include "devsim/rudp_client.h"

#include <QNetworkDatagram>

#include <algorithm>

namespace tlx {

namespace {

// The signed difference survives the wrap of the 32-bit clock: a deadline of 5 seen at 4294967291
// is 10 ahead. A result below 1 means due.
qint32 Left(quint32 ADeadline, quint32 ANow)
{
    return qint32(ADeadline - ANow);
}

} // namespace

TRudpClient::TRudpClient(TRudpTime ATime, QObject *AParent)
    : QObject(AParent)
    , FTime(std::move(ATime))
{
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, &TRudpClient::Pass);
    connect(&FSocket, &QUdpSocket::readyRead, this, &TRudpClient::ReadPending);
}

TRudpClient::~TRudpClient() = default;

bool TRudpClient::Bind(const QHostAddress &ALocal)
{
    return FSocket.bind(ALocal, 0, QAbstractSocket::DontShareAddress);
}

void TRudpClient::Connect(const QHostAddress &AServer, quint16 APort, quint16 AInitialSeq)
{
    FServer = AServer;
    FServerPort = APort;
    FMySeq = AInitialSeq;
    FState = Opening;
    // The SYN is due immediately, so the Pass below sends it.
    FSynTime = FTime.Now();
    Pass();
}

void TRudpClient::Send(const QByteArray &ABytes)
{
    if (FState == Closed || ABytes.isEmpty())
        return;
    FSendQueue.append(ABytes);
    if (FState != Open)
        return;
    const quint32 now = FTime.Now();
    // The deadline is only moved earlier. A resend 80 ms away is pulled in to 5 ms, while a pass
    // due in 2 ms stays and takes the new bytes along.
    if (!FSendDue || Left(FSendTime, now) > rudp::CoalesceDelay) {
        FSendTime = now + rudp::CoalesceDelay;
        FSendDue = true;
    }
    Arm(now);
}

void TRudpClient::Reset()
{
    if (FState == Open || FState == Opening)
        SendRaw(TReliableUdp::EncodeHeader({FMySeq, FPeerSeq, rudp::FlagRst}));
    Stop();
}

void TRudpClient::Abandon()
{
    Stop();
}

void TRudpClient::Stop()
{
    // Disconnected pairs with Connected, so an opening that fails ends without a signal. The state
    // changes first, so handlers already see Closed.
    const bool wasOpen = FState == Open;
    FState = Closed;
    FTimer.stop();
    FSocket.close();
    if (wasOpen)
        emit Disconnected();
}

void TRudpClient::ReadPending()
{
    while (FSocket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FSocket.receiveDatagram(rudp::MaxRecvDatagram);
        if (FState == Closed)
            return;
        if (datagram.senderAddress().isEqual(FServer, QHostAddress::TolerantConversion)
            && datagram.senderPort() == FServerPort)
            Handle(datagram.data());
    }
    if (FState != Closed)
        Pass();
}

void TRudpClient::Handle(const QByteArray &AData)
{
    if (AData.size() < rudp::HeaderSize)
        return;
    const TRudpHeader h = TReliableUdp::DecodeHeader(AData);
    const quint32 now = FTime.Now();

    if (h.Flags & rudp::FlagRst) {
        Stop();
        return;
    }
    if (h.Flags == rudp::FlagSynReply) {
        // The reply acknowledges our initial number itself, because the SYN takes up no sequence
        // number.
        if (h.Ack != FMySeq)
            return;
        if (FState == Opening) {
            FPeerSeq = h.Seq;
            FState = Open;
            emit Connected();
        }
        // Confirm again while the program has shown no sign of having the
        // first confirmation; any later datagram of ours confirms it too.
        if (FState == Open && !FHeardData)
            SendRaw(TReliableUdp::EncodeHeader({FMySeq, FPeerSeq, rudp::FlagData}));
        if (!FSendQueue.isEmpty()) {
            FSendTime = now;
            FSendDue = true;
        }
        return;
    }
    if (FState != Open)
        return;
    FHeardData = true;

    const int n = AData.size() - rudp::HeaderSize;
    QByteArray fresh;
    if (n > 0) {
        // Counts the leading bytes we already have. Expecting 1000, a datagram at 990 with 30
        // bytes gives 10, so 20 are new. One at 1010 gives 65526 and is dropped as a gap, to be
        // sent again.
        const quint16 d = quint16(FPeerSeq - h.Seq);
        if (d < n) {
            fresh = AData.mid(rudp::HeaderSize + d);
            FPeerSeq = quint16(FPeerSeq + fresh.size());
        }
        // Repeated data is acknowledged too, since the earlier acknowledgement may have been lost.
        if (!FAckOwed) {
            FAckOwed = true;
            if (!FSendDue || Left(FSendTime, now) > rudp::AckDelay) {
                FSendTime = now + rudp::AckDelay;
                FSendDue = true;
            }
        }
    }

    // Wraps at 16 bits: with FMySeq 65530, an Ack of 4 confirms 10 bytes. More than the last
    // datagram carried is ignored.
    const quint16 m = quint16(h.Ack - FMySeq);
    if (m > 0 && m <= FInFlight) {
        FSendQueue.remove(0, m);
        FInFlight -= m;
        FMySeq = quint16(FMySeq + m);
        if (FSendQueue.isEmpty() && !FAckOwed)
            FSendDue = false;
    }

    // Emitted last, when all counters are settled, because a handler may call Send or Reset.
    if (!fresh.isEmpty())
        emit StreamReceived(fresh);
}

void TRudpClient::Pass()
{
    if (FState == Closed)
        return;
    const quint32 now = FTime.Now();
    if (FState == Opening && Left(FSynTime, now) < 1) {
        SendRaw(TReliableUdp::EncodeHeader({FMySeq, 0, rudp::FlagSyn}));
        FSynTime = now + SynRetryInterval;
    }
    if (FState == Open && FSendDue && Left(FSendTime, now) < 1)
        SendPass(now);
    Arm(now);
}

void TRudpClient::SendPass(quint32 ANow)
{
    const bool waiting = !FSendQueue.isEmpty();
    FSendDue = waiting;
    FSendTime = ANow + rudp::ResendInterval;
    if (!waiting && !FAckOwed)
        return;
    // Takes bytes from the front of the queue, so unacknowledged ones go again, followed by newer
    // ones if there is room.
    const int count = std::min<int>(int(FSendQueue.size()), rudp::MaxSendDatagram - rudp::HeaderSize);
    SendRaw(TReliableUdp::EncodeHeader({FMySeq, FPeerSeq, rudp::FlagData}) + FSendQueue.left(count));
    FInFlight = count;
    FAckOwed = false;
}

void TRudpClient::SendRaw(const QByteArray &AData)
{
    FSocket.writeDatagram(AData, FServer, FServerPort);
    ++FDatagramsSent;
}

void TRudpClient::Arm(quint32 ANow)
{
    qint32 next = rudp::Never;
    if (FState == Opening)
        next = std::min(next, Left(FSynTime, ANow));
    if (FState == Open && FSendDue)
        next = std::min(next, Left(FSendTime, ANow));
    const int ms = FTime.TimerMs(next);
    if (ms < 0)
        FTimer.stop();
    else
        FTimer.start(ms);
}

} // namespace tlx

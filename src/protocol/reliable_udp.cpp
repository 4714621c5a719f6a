/*
 * Turns raw datagrams into ordered byte streams, one per remote address, and answers discovery
 * requests. An incoming datagram is routed to the opening, stream or reset path; the stream path
 * updates sequence numbers, trims acknowledged bytes and hands over new ones. It mostly just sets
 * a send deadline, and the pass later sends what is due, so a burst must be followed by a pass.
 * The peer table, the heap of send deadlines and the queue of closed peers must stay in step,
 * which is why removal goes through one routine, except at teardown.
 */
#include "protocol/reliable_udp.h"

#include "foundation/exception.h"

#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tlx {

namespace {

// Signed time left to a deadline; negative or zero when it has come.
qint32 TimeLeft(quint32 ADeadline, quint32 ANow)
{
    // The unsigned subtraction wraps and the signed reading restores the distance: deadline
    // 0x00000010 at tick 0xFFFFFFF0 gives 32. This holds only while the two lie less than 2^31
    // ticks apart.
    return qint32(ADeadline - ANow);
}

bool InAddressOrder(const TRudpPeerPtr &A, const TRudpPeerPtr &B)
{
    // The key holds the IP above the port, so peers sort by IP first and then by port. Both
    // pointers must be non-null.
    return A->PeerAddress().Key() < B->PeerAddress().Key();
}

QString Hex(const QByteArray &ABytes)
{
    return QString::fromLatin1(ABytes.toHex().toUpper());
}

} // namespace

QString TRudpAddress::Text() const
{
    return QString::asprintf("%d.%d.%d.%d:%d", int((IP >> 24) & 0xFF), int((IP >> 16) & 0xFF),
                             int((IP >> 8) & 0xFF), int(IP & 0xFF), int(Port));
}

// Nothing is scheduled yet: the send deadline lies as far ahead as a signed difference can
// express, and the peer has no place in the heap. The silence deadline runs from creation, so an
// opening that is never confirmed expires too.
TRudpPeer::TRudpPeer(const TRudpAddress &AAddr, quint16 AClientSeq, quint16 AServerSeq, quint32 ANow)
    : FPeerAddr(AAddr)
    , FServerSeq(AServerSeq)
    , FClientSeq(AClientSeq)
    , FResendTime(ANow + quint32(rudp::Never))
    , FDisconnectTime(ANow + quint32(rudp::SilenceTimeout))
{
}

TRudpPeer::~TRudpPeer() = default;

// Every entry point runs inside a scope. Owners hear of closed peers only
// when the outermost scope ends, so that no pass, datagram or caller's loop
// sees its tables change underneath it. A flush may be called from inside
// such a loop, so after a flush the news waits for the next timer tick.
class TReliableUdp::TScope
{
public:
    TScope(TReliableUdp &AOwner, bool AFlush)
        : FOwner(AOwner)
        , FFlush(AFlush)
    {
        ++FOwner.FDepth;
    }
    ~TScope()
    {
        // The count goes down before anything else, so a handler called from DeliverClosed starts
        // again at depth zero. Inner scopes leave the queue to the outermost one.
        if (--FOwner.FDepth != 0 || FOwner.FClosed.isEmpty())
            return;
        // This replaces the delay RunPass has just armed. The TimerPass that follows opens a scope
        // without the flush mark, and that one delivers the queue.
        if (FFlush)
            FOwner.FTransport.ArmTimer(0);
        else
            FOwner.DeliverClosed();
    }

private:
    TReliableUdp &FOwner;
    bool FFlush;
};

TReliableUdp::TReliableUdp(IRudpHost &AHost, IRudpTransport &ATransport, TClock AClock, TRandom ARandom)
    : FHost(AHost)
    , FTransport(ATransport)
    , FClock(std::move(AClock))
    , FRandom(std::move(ARandom))
{
}

TReliableUdp::~TReliableUdp() = default;

void TReliableUdp::SetServerName(const QByteArray &ANameUTF8)
{
    FServerNameUTF8 = ANameUTF8;
    // Recomputed with the name, so a discovery reply never pairs a new name with an old
    // identifier.
    FServerID = ServerIDOf(ANameUTF8);
}

TRudpPeerPtr TReliableUdp::Find(const TRudpAddress &AAddr) const
{
    // An unknown address yields a null pointer, which DatagramReceived uses to tell strangers from
    // peers.
    return FPeers.value(AAddr.Key());
}

QList<TRudpPeerPtr> TReliableUdp::Peers() const
{
    // The list holds its own references, so a caller may drop peers while walking it. Hash order
    // is arbitrary, hence the sort.
    QList<TRudpPeerPtr> peers = FPeers.values();
    std::sort(peers.begin(), peers.end(), InAddressOrder);
    return peers;
}

void TReliableUdp::DatagramReceived(const QByteArray &AData, const TRudpAddress &AFrom)
{
    TScope scope(*this, false);
    // Looked up before the length check, so that a short datagram is reported in the log of the
    // peer it came from. The local pointer also keeps the peer alive if handling drops it.
    TRudpPeerPtr peer = Find(AFrom);

    if (AData.size() < rudp::HeaderSize) {
        const QString line = QStringLiteral("UDP Recv: ERROR: packet too short len = %1").arg(AData.size());
        if (peer)
            peer->RudpLog(line);
        else
            FHost.GeneralLog(line + QStringLiteral(" from ") + AFrom.Text());
        return;
    }

    const TRudpHeader header = DecodeHeader(AData);
    // The mask takes in the SYN reply and data bits: flags 3 or 5 do not count as an opening,
    // while 9 (SYN with RST) does, because bit 8 is not looked at here.
    if ((header.Flags & 7) == rudp::FlagSyn)
        HandleSyn(peer, header, AData, AFrom);
    else if (peer)
        Process(peer, header, AData);
    else
        HandleUnexpected(header, AData, AFrom);
}

bool TReliableUdp::ReadBurst(IRudpReceiver &AReceiver)
{
    // Stays true only if the loop uses up its whole allowance without meeting rdEmpty.
    bool more = true;
    QByteArray data;
    TRudpAddress from;
    for (int n = 0; n < rudp::MaxReadBurst; ++n) {
        const IRudpReceiver::TRead r = AReceiver.ReadDatagram(data, from);
        if (r == IRudpReceiver::rdEmpty) {
            more = false;
            break;
        }
        // A skipped datagram still uses one turn, so a run of oversized ones cannot prolong the
        // burst.
        if (r == IRudpReceiver::rdSkipped)
            continue;
        // One bad datagram must not cost the rest of the burst.
        try {
            DatagramReceived(data, from);
        } catch (const Exception &e) {
            FHost.GeneralLog(QStringLiteral("UDP Recv: ERROR: %1 %2").arg(e.ClassName(), e.Message()));
        } catch (const std::exception &e) {
            FHost.GeneralLog(QStringLiteral("UDP Recv: ERROR: %1").arg(QString::fromLocal8Bit(e.what())));
        }
    }
    // Runs even when nothing was read, and sends or arms a timer for whatever the datagrams
    // scheduled. It has its own handler so that a failure here does not lose the return value.
    try {
        TimerPass();
    } catch (const std::exception &e) {
        FHost.GeneralLog(QStringLiteral("UDP: timer pass failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    return more;
}

void TReliableUdp::HandleSyn(TRudpPeerPtr APeer, const TRudpHeader &AHeader, const QByteArray &AData,
                             const TRudpAddress &AFrom)
{
    // An unconfirmed peer repeating its sequence number has merely missed our reply and gets the
    // same one again. A confirmed peer, or a different number, means the other end has started
    // afresh, and the old stream cannot be continued.
    if (APeer && (APeer->FIsConnected || APeer->FClientSeq != AHeader.Seq)) {
        APeer->RudpLog(QStringLiteral("UDP SYN: Connection close beacause we receied new connection request "
                                      "from the same IP\\Port ")
                       + AFrom.Text() + QStringLiteral(" Data = ") + DumpDatagram(AData));
        Drop(*APeer);
        // With the pointer empty, the block below builds a new peer for the same address in the
        // same call.
        APeer.reset();
    }

    if (!APeer) {
        const quint32 now = FClock();
        // The client's number is taken as the first byte expected from it, and a random one starts
        // our own direction.
        APeer = FHost.CreatePeer(AFrom, AHeader.Seq, FRandom(), now);
        FPeers.insert(AFrom.Key(), APeer);
        // Without this a lone half-open peer would never arm the silence check and would stay in
        // the table.
        NoteDropDeadline(*APeer);
        FHost.PeerOpened(APeer);
        if (FUDPLogEnabled)
            APeer->RudpLog(QStringLiteral("UDP Recv: initial C = %1 S = %2 Data = %3")
                               .arg(AHeader.Seq)
                               .arg(APeer->FServerSeq)
                               .arg(DumpDatagram(AData)));
    } else if (FUDPLogEnabled) {
        APeer->RudpLog(QStringLiteral("UDP Recv: dup SYN request C = %1 S = %2 Data = %3")
                           .arg(AHeader.Seq)
                           .arg(APeer->FServerSeq)
                           .arg(DumpDatagram(AData)));
    }
    // The host may have closed the peer from within PeerOpened, in which case no reply goes out.
    if (APeer->FDropped)
        return;

    // Neither number is advanced by the opening. Process therefore expects the confirming datagram
    // to carry exactly these two values, swapped.
    const QByteArray reply = EncodeHeader({APeer->FServerSeq, APeer->FClientSeq, rudp::FlagSynReply});
    const TRudpSendResult sent = FTransport.SendData(reply, AFrom);
    if (sent.Sent < 0) {
        APeer->RudpLog(QStringLiteral("UDP SendSyncRely failed. %1 %2").arg(sent.ErrorCode).arg(sent.ErrorText));
        // An unconfirmed peer leaves without a PeerClosed call. A repeated SYN will then create a
        // new one.
        Drop(*APeer);
    } else if (FUDPLogEnabled) {
        APeer->RudpLog(QStringLiteral("UDP SendSyncRely: C = %1 S = %2 Data = %3")
                           .arg(APeer->FClientSeq)
                           .arg(APeer->FServerSeq)
                           .arg(Hex(reply)));
    }
}

void TReliableUdp::HandleUnexpected(const TRudpHeader &AHeader, const QByteArray &AData, const TRudpAddress &AFrom)
{
    if (FUDPLogEnabled) {
        QString line = QStringLiteral("UDP Recv: Unexpected packet from ") + AFrom.Text();
        if (AData.size() > rudp::HeaderSize)
            line += QStringLiteral(" C = %1 S = %2 F = %3").arg(AHeader.Seq).arg(AHeader.Ack).arg(AHeader.Flags);
        line += QStringLiteral(" data = ") + DumpDatagram(AData);
        FHost.GeneralLog(line);
    }

    // An RST is never answered with one: two ends that both reset unknown
    // senders would otherwise bounce resets between them for ever.
    if (AHeader.Flags & rudp::FlagRst)
        return;

    // The numbers swapped: the peer reads our "sequence" as what it acknowledged.
    const QByteArray rst = EncodeHeader({AHeader.Ack, AHeader.Seq, rudp::FlagRst});
    const TRudpSendResult sent = FTransport.SendData(rst, AFrom);
    if (sent.Sent < 0)
        FHost.GeneralLog(QStringLiteral("RST send error: %1 C = %2 S = %3 Error = %4 %5")
                             .arg(AFrom.Text())
                             .arg(AHeader.Seq)
                             .arg(AHeader.Ack)
                             .arg(sent.ErrorCode)
                             .arg(sent.ErrorText));
    else if (FUDPLogEnabled)
        FHost.GeneralLog(QStringLiteral("RST send success: %1 C = %2 S = %3 Data = %4")
                             .arg(AFrom.Text())
                             .arg(AHeader.Seq)
                             .arg(AHeader.Ack)
                             .arg(Hex(rst)));
}

void TReliableUdp::Process(const TRudpPeerPtr &APeer, const TRudpHeader &AHeader, const QByteArray &AData)
{
    // The reference stays valid after Drop because the caller's shared pointer still holds the
    // peer.
    TRudpPeer &peer = *APeer;
    const int n = AData.size() - rudp::HeaderSize;
    const quint16 c = AHeader.Seq;

    if (FUDPLogEnabled)
        if (ILogger *log = peer.RudpLogger()) {
            TLogLine line(*log);
            line << "UDP Recv: C = " << c << " S = " << AHeader.Ack << " Data = ";
            AppendDump(line, AData.constData(), AData.size());
        }

    if (AHeader.Flags & rudp::FlagRst) {
        if (FUDPLogEnabled)
            peer.RudpLog(QStringLiteral("UDP: Close connection because of RST flag received"));
        Drop(peer);
        return;
    }

    if (!peer.FIsConnected) {
        // Both numbers must match the SYN reply. Anything else is ignored before the silence
        // deadline is touched, so wrong guesses do not keep a half-open peer alive.
        if (c != peer.FClientSeq || AHeader.Ack != peer.FServerSeq)
            return;
        // Set before the host is told: if its handler closes the peer at once, Drop sees a
        // confirmed peer and queues the PeerClosed call.
        peer.FIsConnected = true;
        FHost.PeerConfirmed(APeer);
        peer.RudpLog(QStringLiteral("UDP: Connection confirmed"));
        // The handler may have closed the peer, and a dropped peer must not receive stream bytes.
        if (peer.FDropped)
            return;
        // The confirming datagram may already carry data and an acknowledgement.
    }

    const quint32 now = FClock();
    // The shared drop check is left alone. When it comes it finds this later deadline and notes
    // it.
    peer.FDisconnectTime = now + quint32(rudp::SilenceTimeout);

    // Stream bytes: take only what starts at or before the expected byte.
    const char *fresh = nullptr;
    int freshLen = 0;
    if (n > 0) {
        const quint16 d = quint16(peer.FClientSeq - c);
        // Here d counts the leading bytes already received. With 100 expected, a datagram of 30
        // bytes from 90 gives d = 10, so 20 bytes are new and 120 is expected next. One starting
        // at 110 leaves a gap: d wraps to 65526, exceeds n, and the data is refused until the
        // missing bytes arrive.
        if (d <= n) {
            if (d != 0 && FUDPLogEnabled)
                peer.RudpLog(QStringLiteral("UDP PERF: duplicated data: %1 bytes [%2, %3), new data: %4 bytes [%3, %5)")
                                 .arg(d)
                                 .arg(c)
                                 .arg(peer.FClientSeq)
                                 .arg(n - d)
                                 .arg(quint16(c + n)));
            // When d equals n the whole datagram is a repeat: nothing is delivered, but an
            // acknowledgement is still owed.
            if (d < n) {
                fresh = AData.constData() + rudp::HeaderSize + d;
                freshLen = n - d;
                // Advanced before delivery, so anything the handler causes to be sent already
                // acknowledges these bytes.
                peer.FClientSeq = quint16(peer.FClientSeq + freshLen);
            }
        } else if (FUDPLogEnabled) {
            peer.RudpLog(QStringLiteral("UDP PERF: data out of range: Expected C = %1 received: [%2, %3)")
                             .arg(peer.FClientSeq)
                             .arg(c)
                             .arg(quint16(c + n)));
        }
        // New, repeated or out-of-range data all tell the peer where we are.
        if (!peer.FAckSendNeeded) {
            // Only the first unanswered datagram sets the deadline. Later ones do not push it
            // back, so a steady stream cannot starve the acknowledgement.
            peer.FAckSendNeeded = true;
            // The smaller value wins: a resend due in 20 ms stays at 20 and carries the
            // acknowledgement, while one due in 90 ms is brought forward to 60.
            Schedule(peer, now + quint32(std::min(rudp::AckDelay, TimeLeft(peer.FResendTime, now))));
        }
    }

    // Our bytes that the peer acknowledged leave the send buffer.
    const quint16 m = quint16(AHeader.Ack - peer.FServerSeq);
    // Zero repeats an old position, and a value beyond what was last sent is stale or bogus; both
    // are ignored. With FServerSeq 1000 and 300 bytes unconfirmed, an Ack of 1200 gives m = 200:
    // those bytes go, 100 stay unconfirmed and the sequence becomes 1200.
    if (m > 0 && m <= peer.FSendUnconfirmedSize) {
        QByteArray &buf = peer.RudpSendBuffer();
        qint32 &len = peer.RudpSendDataLen();
        // Counts both unconfirmed and unsent bytes; they slide down to sit right behind the header
        // slot. The ranges may overlap, hence memmove.
        const int rest = len - rudp::HeaderSize - m;
        if (rest > 0)
            std::memmove(buf.data() + rudp::HeaderSize, buf.constData() + rudp::HeaderSize + m, size_t(rest));
        len -= m;
        peer.FSendUnconfirmedSize = quint16(peer.FSendUnconfirmedSize - m);
        peer.FServerSeq = quint16(peer.FServerSeq + m);
        // An owed acknowledgement keeps its deadline, and so do bytes still waiting.
        if (len <= rudp::HeaderSize && !peer.FAckSendNeeded)
            Unschedule(peer, now);
    }

    // Delivered last: a reply queued by a handler then carries the
    // acknowledgement of what it answers and none of the bytes just confirmed.
    if (freshLen > 0)
        peer.RudpReceived(fresh, freshLen);
}

void IRudpTransport::SendDataBatch(const TRudpOutgoing *AItems, int ACount, TRudpSendResult *AResults)
{
    // A failure is only recorded in its own slot, so the loop goes on to the next datagram.
    for (int i = 0; i < ACount; ++i)
        AResults[i] = SendData(QByteArray(AItems[i].Data, AItems[i].Size), AItems[i].To);
}

bool TReliableUdp::PrepareSend(TRudpPeer &APeer, quint32 ANow, TRudpOutgoing &AOut)
{
    QByteArray &buf = APeer.RudpSendBuffer();
    const qint32 len = APeer.RudpSendDataLen();
    const bool waiting = len > rudp::HeaderSize;

    // The resend deadline is set before the outcome is known, so lost and failed datagrams are
    // retried alike. Unschedule covers a bare acknowledgement, which is not repeated by itself.
    if (waiting)
        Schedule(APeer, ANow + quint32(rudp::ResendInterval));
    else
        Unschedule(APeer, ANow);
    if (!waiting && !APeer.FAckSendNeeded)
        return false;

    // A peer that has never queued anything may have no header slot yet, and a bare
    // acknowledgement needs one.
    if (buf.size() < rudp::HeaderSize)
        buf.resize(rudp::HeaderSize);
    auto *p = reinterpret_cast<uchar *>(buf.data());
    qToLittleEndian<quint16>(APeer.FServerSeq, p);
    qToLittleEndian<quint16>(APeer.FClientSeq, p + 2);
    p[4] = rudp::FlagData;
    // Every send starts at the first unacknowledged byte. With 1200 bytes queued the length is
    // 1205, so 507 of them go out now and the rest must wait for an acknowledgement. The item
    // points into the peer's buffer, which must not change until the batch call returns.
    AOut = {buf.constData(), std::min(qsizetype(len), qsizetype(rudp::MaxSendDatagram)), APeer.FPeerAddr};
    return true;
}

void TReliableUdp::FinishSend(TRudpPeer &APeer, quint32 ANow, qint32 ACount, const TRudpSendResult &ASent)
{
    // Read again: a handler of an earlier peer's error may have queued bytes
    // behind these (and moved the buffer); the first ACount are as sent.
    const QByteArray &buf = APeer.RudpSendBuffer();
    if (ASent.Sent < 0) {
        APeer.RudpLog(QStringLiteral("UDP Send: Error: %1 %2").arg(ASent.ErrorCode).arg(ASent.ErrorText));
        // The acknowledgement stays owed; without data waiting nothing else
        // would ever send it again, and the peer would resend until dropped.
        if (ACount <= rudp::HeaderSize)
            Schedule(APeer, ANow + quint32(rudp::ResendInterval));
        // Comes last because the handler may queue bytes or close the peer.
        APeer.RudpSendError(ASent.ErrorCode);
        return;
    }

    // This is the limit for what Process accepts as acknowledged: 512 bytes sent allow 507. The
    // maximum guards against a result smaller than the header.
    APeer.FSendUnconfirmedSize = quint16(std::max<qint64>(0, ASent.Sent - rudp::HeaderSize));
    if (ASent.Sent < ACount)
        APeer.RudpLog(QStringLiteral("UDP Send: Partial success. DataSize = %1, res = %2 Data = %3")
                          .arg(ACount)
                          .arg(ASent.Sent)
                          .arg(DumpDatagram(buf.left(ACount))));
    else if (FUDPLogEnabled)
        if (ILogger *log = APeer.RudpLogger()) {
            TLogLine line(*log);
            line << "UDP Send: C = " << APeer.FClientSeq << " S = " << APeer.FServerSeq << " Data = ";
            AppendDump(line, buf.constData(), ACount);
        }
    // Cleared only after a send that did not fail, since the header just sent carried the current
    // FClientSeq.
    APeer.FAckSendNeeded = false;
}

void TReliableUdp::TimerPass()
{
    TScope scope(*this, false);
    RunPass();
}

void TReliableUdp::RunPass()
{
    const quint32 now = FClock();

    // Silent peers are looked for when the earliest silence deadline known
    // comes; traffic only moves deadlines later, so one look finds them all
    // and learns the next one.
    if (FDropCheckArmed && TimeLeft(FNextDropCheck, now) < 1) {
        // Disarmed first so that the surviving peers establish the new earliest deadline from
        // scratch; otherwise the old, expired one would remain.
        FDropCheckArmed = false;
        const QList<TRudpPeerPtr> snapshot = Peers();
        for (const TRudpPeerPtr &peer : snapshot) {
            if (peer->FDropped)
                continue;
            if (TimeLeft(peer->FDisconnectTime, now) < 1)
                Drop(*peer);
            else
                NoteDropDeadline(*peer);
        }
    }

    // Only the peers whose send is due are visited, in address order.
    QVarLengthArray<TRudpPeerPtr, 16> due;
    while (!FSchedule.empty() && TimeLeft(FSchedule.front().Time, now) < 1) {
        TRudpPeer *peer = FSchedule.front().Peer;
        // Taken off before sending. PrepareSend puts the peer back with a later deadline, which
        // this loop therefore never meets.
        HeapRemove(*peer);
        // The heap holds bare pointers; this turns each into a counted reference for the rest of
        // the pass.
        due.append(FPeers.value(peer->FPeerAddr.Key()));
    }
    std::sort(due.begin(), due.end(), InAddressOrder);
    // Their datagrams leave together, then each peer learns its result in
    // the same order.
    QVarLengthArray<TRudpPeer *, 16> senders;
    // The bare pointers stay valid because due holds the references, even if an error handler
    // closes a later peer in the batch.
    QVarLengthArray<TRudpOutgoing, 16> out;
    for (const TRudpPeerPtr &peer : due) {
        TRudpOutgoing item;
        if (peer && !peer->FDropped && PrepareSend(*peer, now, item)) {
            senders.append(peer.get());
            out.append(item);
        }
    }
    if (!out.isEmpty()) {
        // Each result starts with Sent at -1, so a slot the transport leaves untouched counts as a
        // failure.
        QVarLengthArray<TRudpSendResult, 16> results(out.size());
        FTransport.SendDataBatch(out.constData(), int(out.size()), results.data());
        for (qsizetype i = 0; i < out.size(); ++i)
            FinishSend(*senders[i], now, qint32(out[i].Size), results[i]);
    }

    // The nearer of the silence check and the first send deadline wins. An overdue one becomes 0,
    // and with neither the value stays Never.
    qint32 next = rudp::Never;
    if (FDropCheckArmed)
        next = std::max<qint32>(0, TimeLeft(FNextDropCheck, now));
    if (!FSchedule.empty())
        next = std::min(next, std::max<qint32>(0, TimeLeft(FSchedule.front().Time, now)));
    FTransport.ArmTimer(next);
}

void TReliableUdp::NoteDropDeadline(const TRudpPeer &APeer)
{
    // Keeps the minimum. A peer dropped meanwhile may leave the noted time too early, which costs
    // one extra look and nothing more.
    if (!FDropCheckArmed || TimeLeft(APeer.FDisconnectTime, FNextDropCheck) < 0) {
        FNextDropCheck = APeer.FDisconnectTime;
        FDropCheckArmed = true;
    }
}

// The send schedule: a binary heap of the peers with a send deadline,
// earliest first (deadlines lie within a minute of each other, so the
// signed difference orders them across the wrap of the tick).
bool TReliableUdp::Earlier(int I, int J) const
{
    // Strictly earlier, so equal deadlines are never swapped.
    return TimeLeft(FSchedule[size_t(I)].Time, FSchedule[size_t(J)].Time) < 0;
}

void TReliableUdp::HeapSwap(int I, int J)
{
    // Each peer's stored index must follow its entry, as HeapRemove and Schedule find the entry
    // through it.
    std::swap(FSchedule[size_t(I)], FSchedule[size_t(J)]);
    FSchedule[size_t(I)].Peer->FHeapIndex = I;
    FSchedule[size_t(J)].Peer->FHeapIndex = J;
}

void TReliableUdp::HeapUp(int I)
{
    while (I > 0) {
        // The children of i sit at 2i + 1 and 2i + 2, so entries 3 and 4 both have parent 1.
        const int parent = (I - 1) / 2;
        if (!Earlier(I, parent))
            return;
        HeapSwap(I, parent);
        I = parent;
    }
}

void TReliableUdp::HeapDown(int I)
{
    const int n = int(FSchedule.size());
    for (;;) {
        int best = I;
        // The bound on c covers a node with one child or none; best ends as the earliest of the
        // node and its children.
        for (int c = 2 * I + 1; c <= 2 * I + 2 && c < n; ++c)
            if (Earlier(c, best))
                best = c;
        if (best == I)
            return;
        HeapSwap(I, best);
        I = best;
    }
}

void TReliableUdp::HeapRemove(TRudpPeer &APeer)
{
    const int i = APeer.FHeapIndex;
    if (i < 0)
        return;
    const int last = int(FSchedule.size()) - 1;
    // Swapping with the last entry lets the vector shrink from its end without shifting the
    // others.
    if (i != last)
        HeapSwap(i, last);
    FSchedule.pop_back();
    APeer.FHeapIndex = -1;
    if (i < last) {
        // The entry moved into the gap may come from another branch, so it can belong higher or
        // lower. At most one of the two calls moves anything.
        HeapUp(i);
        HeapDown(i);
    }
}

void TReliableUdp::Schedule(TRudpPeer &APeer, quint32 ATime)
{
    APeer.FResendTime = ATime;
    // A dropped peer must not enter the heap, whose bare pointer would no longer be backed by a
    // table reference.
    if (APeer.FDropped)
        return;
    if (APeer.FHeapIndex < 0) {
        APeer.FHeapIndex = int(FSchedule.size());
        FSchedule.push_back({ATime, &APeer});
    } else {
        FSchedule[size_t(APeer.FHeapIndex)].Time = ATime;
    }
    // The deadline may have moved either way. HeapUp updates FHeapIndex through the swaps, so the
    // next call reads the new place.
    HeapUp(APeer.FHeapIndex);
    HeapDown(APeer.FHeapIndex);
}

void TReliableUdp::Unschedule(TRudpPeer &APeer, quint32 ANow)
{
    APeer.FResendTime = ANow + quint32(rudp::Never);
    HeapRemove(APeer);
}

bool TReliableUdp::Flush(TRudpPeer &APeer)
{
    if (APeer.FDropped)
        return false;
    TScope scope(*this, true);
    const quint32 now = FClock();
    const qint32 left = TimeLeft(APeer.FResendTime, now);
    // A flush only brings the deadline forward: a resend due in 100 ms moves to 5, one due in 3
    // stays at 3. A second flush 2 ms after the first thus keeps the same moment, and both
    // messages share a datagram.
    Schedule(APeer, left < 1 ? now : now + quint32(std::min(rudp::CoalesceDelay, left)));
    RunPass();
    // The pass may have dropped this very peer, for silence or from its error handler, so the
    // caller needs its own reference for the flag to be readable.
    return !APeer.FDropped;
}

void TReliableUdp::Close(TRudpPeer &APeer)
{
    if (APeer.FDropped)
        return;
    TScope scope(*this, false);
    Drop(APeer);
}

void TReliableUdp::Drop(TRudpPeer &APeer)
{
    if (APeer.FDropped)
        return;
    APeer.RudpLog(QStringLiteral("close connection"));
    // Must precede the removal from the table, since the heap's pointer relies on the table's
    // reference.
    HeapRemove(APeer);
    APeer.FDropped = true;
    const TRudpPeerPtr keep = FPeers.take(APeer.FPeerAddr.Key());
    // The host hears only of peers that were confirmed; for the others the reference simply ends
    // here.
    if (APeer.FIsConnected && keep)
        FClosed.append(keep);
}

void TReliableUdp::DeliverClosed()
{
    // A handler may close further peers; they join the queue and are told
    // in the same loop.
    if (FDelivering)
        return;
    FDelivering = true;
    while (!FClosed.isEmpty()) {
        // Removed from the queue before the call, so a handler that closes more peers appends to a
        // consistent list. The local pointer keeps the peer alive meanwhile.
        const TRudpPeerPtr peer = FClosed.takeFirst();
        FHost.PeerClosed(peer);
    }
    FDelivering = false;
}

void TReliableUdp::Clear()
{
    // Emptied first, so drops still waiting to be reported are forgotten as well.
    FClosed.clear();
    // Resets the stored places, which would otherwise point into an empty heap when a held peer is
    // used later.
    for (const TScheduled &entry : FSchedule)
        entry.Peer->FHeapIndex = -1;
    FSchedule.clear();
    FDropCheckArmed = false;
    const QList<TRudpPeerPtr> all = Peers();
    // The list above still holds the peers, so they can be marked as dropped afterwards. Flush and
    // Close then do nothing for anyone who kept a pointer.
    FPeers.clear();
    for (const TRudpPeerPtr &peer : all)
        peer->FDropped = true;
}

void TReliableUdp::ReceiveError(int ACode, const QString &AText)
{
    FHost.GeneralLog(QStringLiteral("UDP Recv. ERROR: %1 %2").arg(ACode).arg(AText));
}

// Touches no peer and therefore opens no scope. Beyond the length limits only the first eight
// bytes are checked; the rest of the request is ignored.
void TReliableUdp::DiscoveryReceived(const QByteArray &AData, const TRudpAddress &AFrom)
{
    if (AData.size() < rudp::MinDiscoveryRequest || AData.size() > rudp::MaxDiscoveryRequest)
        return;
    const auto *p = reinterpret_cast<const uchar *>(AData.constData());
    if (qFromLittleEndian<quint32>(p) != rudp::DiscoveryRequestMark1
        || qFromLittleEndian<quint32>(p + 4) != rudp::DiscoveryRequestMark2)
        return;

    const QByteArray reply = DiscoveryReply(FServerNameUTF8, FDataPort, FServerID);
    const TRudpSendResult sent = FTransport.SendDiscovery(reply, AFrom);
    if (sent.Sent < 0)
        FHost.GeneralLog(QStringLiteral("Discovery send error %1 %2").arg(sent.ErrorCode).arg(sent.ErrorText));
    else if (sent.Sent >= reply.size())
        FHost.GeneralLog(QStringLiteral("Discovery message recevied from %1, reply successully sent").arg(AFrom.Text()));
    else
        FHost.GeneralLog(QStringLiteral("Discovery message recevied from %1, reply partialy sent (%2)")
                             .arg(AFrom.Text())
                             .arg(sent.Sent));
}

// Five bytes, both numbers little-endian: Seq 0x1234, Ack 5 and Flags 4 become 34 12 05 00 04.
QByteArray TReliableUdp::EncodeHeader(const TRudpHeader &AHeader)
{
    QByteArray out(rudp::HeaderSize, '\0');
    auto *p = reinterpret_cast<uchar *>(out.data());
    qToLittleEndian<quint16>(AHeader.Seq, p);
    qToLittleEndian<quint16>(AHeader.Ack, p + 2);
    p[4] = AHeader.Flags;
    return out;
}

TRudpHeader TReliableUdp::DecodeHeader(const QByteArray &AData)
{
    TRudpHeader h;
    // Too short an input gives a header of zeros rather than an error, so callers who must tell
    // the difference check the length first.
    if (AData.size() < rudp::HeaderSize)
        return h;
    const auto *p = reinterpret_cast<const uchar *>(AData.constData());
    h.Seq = qFromLittleEndian<quint16>(p);
    h.Ack = qFromLittleEndian<quint16>(p + 2);
    h.Flags = p[4];
    return h;
}

quint32 TReliableUdp::ServerIDOf(const QByteArray &ANameUTF8)
{
    // Starts from the length, then multiplies by four and mixes in each byte, modulo 2^32. For
    // "AB": 2, then 8 xor 0x41 = 0x49, then 0x124 xor 0x42 = 0x166. The uchar cast keeps bytes
    // above 0x7F from being sign-extended. An empty name gives 0.
    quint32 id = quint32(ANameUTF8.size());
    for (char ch : ANameUTF8)
        id = quint32(uchar(ch)) ^ (id * 4);
    return id;
}

QByteArray TReliableUdp::DiscoveryRequest()
{
    QByteArray out(8, '\0');
    auto *p = reinterpret_cast<uchar *>(out.data());
    qToLittleEndian<quint32>(rudp::DiscoveryRequestMark1, p);
    qToLittleEndian<quint32>(rudp::DiscoveryRequestMark2, p + 4);
    // The shortest request the program answers has one byte more.
    out.append('\0');
    return out;
}

QByteArray TReliableUdp::DiscoveryReply(const QByteArray &ANameUTF8, quint16 ADataPort, quint32 AServerID)
{
    const QByteArray name = ANameUTF8.left(rudp::MaxNameInReply);
    // The fixed part is 4 + 4 + 4 + 2 + 4 + 1 + 2 = 21 bytes, written at unaligned offsets, and
    // the name follows: a 5-byte name makes a reply of 26.
    QByteArray out(21, '\0');
    auto *p = reinterpret_cast<uchar *>(out.data());
    qToLittleEndian<quint32>(rudp::DiscoveryReplyMark1, p);
    qToLittleEndian<quint32>(rudp::DiscoveryReplyMark2, p + 4);
    qToLittleEndian<quint32>(0, p + 8);
    qToLittleEndian<quint16>(ADataPort, p + 12);
    qToLittleEndian<quint32>(AServerID, p + 14);
    p[18] = rudp::DiscoveryReplyKind;
    // The length after the cut, so it always matches the bytes appended.
    qToLittleEndian<quint16>(quint16(name.size()), p + 19);
    return out + name;
}

QString TReliableUdp::DumpDatagram(const QByteArray &AData)
{
    // A datagram shorter than the header is shown whole. One of 12 bytes gives ten hex digits and
    // a payload of 7.
    QString out = Hex(AData.left(rudp::HeaderSize));
    const int payload = AData.size() - rudp::HeaderSize;
    if (payload > 0)
        out += QStringLiteral(" (payload %1 bytes)").arg(payload);
    return out;
}

// Produces the same form as DumpDatagram but straight into the log line, without building a string
// for each datagram; a change to one belongs in the other.
void TReliableUdp::AppendDump(TLogLine &ALine, const char *AData, qsizetype ALength)
{
    ALine.Hex(AData, std::min<qsizetype>(ALength, rudp::HeaderSize));
    if (ALength > rudp::HeaderSize)
        ALine << " (payload " << (ALength - rudp::HeaderSize) << " bytes)";
}

quint32 MonotonicTick32()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, which wrap about every 49.7 days; TimeLeft copes with that.
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TRudpTime TRudpTime::Accelerated(int ASpeed)
{
    TRudpTime time;
    // At least 1, because TimerMs divides by it.
    time.Speed = std::max(1, ASpeed);
    // The product wraps modulo 2^32 just like the plain tick, so differences stay right. At speed
    // 10 the 100-tick resend interval lasts 10 real milliseconds.
    time.Now = [speed = quint32(time.Speed)] { return MonotonicTick32() * speed; };
    return time;
}

// At speed 10, 25 ticks give (25 + 9) / 10 = 3 ms, where plain division would wake the pass at 2
// with the deadline still ahead. The sum is made in 64 bits so that a large tick count cannot
// overflow.
int TRudpTime::TimerMs(qint32 ATicks) const
{
    if (ATicks >= rudp::Never)
        return -1;
    if (ATicks <= 0)
        return 0;
    // Rounded up, so a timer never fires before its deadline.
    return int((qint64(ATicks) + Speed - 1) / Speed);
}

} // namespace tlx

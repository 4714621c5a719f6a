// The reliable-UDP engine driven by a little program read from the input:
// datagrams from four peers and strangers, discovery requests, the clock
// moving on, the program queueing and flushing data, closes, bursts and
// a transport that starts and stops failing.

#include "fuzz_support.h"

#include "protocol/reliable_udp.h"

using namespace tlx;

namespace {

// Reads the input as a small program for the reliable-UDP engine. The high four bits of each op
// byte choose the action, the low two often choose one of the ports 5000 to 5003, and further
// bytes are arguments. THost plays host, transport and burst receiver at once and owns the clock,
// while TPeer lends the engine its send buffer and only counts what arrives. The host is built
// anew for each input, so no peer or clock value carries over.
class TPeer final : public TRudpPeer
{
public:
    using TRudpPeer::TRudpPeer;
    // Len counts the header space at the front too, so queued data starts after it.
    QByteArray Buffer = QByteArray(rudp::HeaderSize, '\0');
    qint32 Len = rudp::HeaderSize;
    qsizetype Received = 0;

    void Queue(const QByteArray &ABytes)
    {
        // The connection's send limit keeps the queue bounded.
        if (Len + ABytes.size() > 4096)
            return;
        // The engine holds Len by reference and may change it without resizing Buffer; matching
        // the two first makes the append land exactly at Len.
        Buffer.resize(Len);
        Buffer.append(ABytes);
        Len += qint32(ABytes.size());
    }

protected:
    QByteArray &RudpSendBuffer() override { return Buffer; }
    qint32 &RudpSendDataLen() override { return Len; }
    void RudpReceived(const char *, int ALen) override { Received += ALen; }
    void RudpLog(const QString &) override {}
    ILogger *RudpLogger() override { return &Log; }
    void RudpSendError(int) override {}

private:
    fuzz::TDropLogger Log;
};

class THost final : public IRudpHost, public IRudpTransport, public IRudpReceiver
{
public:
    quint32 Now = 0xFFFF0000u;  // the tick wraps early in a long input
    bool Fail = false;
    // Negative means a datagram is sent whole; otherwise the reported size is capped here,
    // imitating a short send.
    qint64 Limit = -1;
    fuzz::TInput *Burst = nullptr;
    int BurstLeft = 0;
    // Declared after Now, so the clock has its value before the engine is constructed. The random
    // numbers derive from the clock, which keeps a failing input repeatable.
    TReliableUdp Udp{*this, *this, [this] { return Now; }, [this] { return quint16(Now * 2654435761u >> 7); }};

    TRudpPeerPtr CreatePeer(const TRudpAddress &AAddr, quint16 AC, quint16 AS, quint32 ANow) override
    {
        return std::make_shared<TPeer>(AAddr, AC, AS, ANow);
    }
    void PeerOpened(const TRudpPeerPtr &) override {}
    void PeerConfirmed(const TRudpPeerPtr &) override {}
    // Closing 5002 from here cannot cascade, because a callback for that port fails the test.
    void PeerClosed(const TRudpPeerPtr &APeer) override
    {
        // An owner that closes another peer while hearing of a drop.
        if (APeer->PeerAddress().Port == 5001)
            if (TRudpPeerPtr other = Udp.Find({0x7F000001, 5002}))
                Udp.Close(*other);
    }
    void GeneralLog(const QString &) override {}
    TRudpSendResult SendData(const QByteArray &ADatagram, const TRudpAddress &) override
    {
        if (Fail)
            return {-1, 105, QStringLiteral("No buffer space available")};
        return {Limit >= 0 ? std::min<qint64>(Limit, ADatagram.size()) : ADatagram.size(), 0, {}};
    }
    TRudpSendResult SendDiscovery(const QByteArray &ADatagram, const TRudpAddress &) override
    {
        return {Fail ? -1 : ADatagram.size(), 0, {}};
    }
    void ArmTimer(qint32) override {}
    TRead ReadDatagram(QByteArray &AData, TRudpAddress &AFrom) override
    {
        // A count of 2 yields two datagrams and then rdEmpty, or fewer if the input runs out
        // first.
        if (!Burst || BurstLeft-- <= 0 || Burst->Empty())
            return rdEmpty;
        AFrom = {0x7F000001, quint16(5000 + (Burst->Byte() & 3))};
        AData = Burst->Bytes(Burst->Byte());
        return rdDatagram;
    }
};

TRudpAddress Address(uint8_t AOp)
{
    return {0x7F000001, quint16(5000 + (AOp & 3))};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    THost host;
    host.Udp.SetServerName("PC");
    fuzz::TInput in(AData, ASize);
    while (!in.Empty()) {
        const uint8_t op = in.Byte();
        switch (op >> 4) {
        case 0:
        case 1:
        case 2:
            host.Udp.DatagramReceived(in.Bytes(in.Byte()), Address(op));
            break;
        case 3: {
            // A datagram with a well-formed header and the numbers nearly right.
            const TRudpPeerPtr p = host.Udp.Find(Address(op));
            // The signed byte shifts the number by -128 to 127 and the cast wraps it: 5 with -16
            // becomes 65525. Without a peer the base is 0. Separate variables fix the order in
            // which the input is consumed.
            const quint16 seq = quint16((p ? p->ClientSeq() : 0) + int8_t(in.Byte()));
            const quint16 ack = quint16((p ? p->ServerSeq() : 0) + int8_t(in.Byte()));
            const quint8 flags = in.Byte() & 15;
            host.Udp.DatagramReceived(TReliableUdp::EncodeHeader({seq, ack, flags}) + in.Bytes(in.Byte()), Address(op));
            break;
        }
        case 4:
            host.Now += in.Word();
            host.Udp.TimerPass();
            break;
        case 5:
            // The cast holds because CreatePeer makes nothing but TPeer.
            if (const auto p = std::static_pointer_cast<TPeer>(host.Udp.Find(Address(op)))) {
                p->Queue(in.Bytes(size_t(in.Byte()) * 4));
                host.Udp.Flush(*p);
            }
            break;
        case 6:
            if (const TRudpPeerPtr p = host.Udp.Find(Address(op)))
                host.Udp.Close(*p);
            break;
        case 7:
            host.Udp.DiscoveryReceived(in.Bytes(in.Byte()), Address(op));
            break;
        case 8:
            // The op's own low bits are the switches: 0x82 followed by 10 caps sends at 10 bytes,
            // and 0x80 restores normal sending.
            host.Fail = op & 1;
            host.Limit = op & 2 ? in.Byte() : -1;
            break;
        case 9:
            // The burst draws from the same input, so the main loop resumes after the bytes it
            // used.
            host.Burst = &in;
            host.BurstLeft = in.Byte();
            host.Udp.ReadBurst(host);
            host.Burst = nullptr;
            break;
        case 10:
            host.Udp.DatagramReceived(in.Bytes(in.Byte()), {in.Long(), in.Word()});
            break;
        // Ops from 0xB0 up move the clock by their own value, 176 to 255, giving small steps
        // beside the larger ones of case 4.
        default:
            host.Now += op;
            host.Udp.TimerPass();
            break;
        }
    }
    // With no earlier clock steps this jump still crosses the wrap, ending at 54464. Timers due by
    // then run before Clear drops what remains.
    host.Now += 120000;
    host.Udp.TimerPass();
    host.Udp.Clear();
    return 0;
}

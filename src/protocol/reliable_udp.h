#pragma once
// The reliable byte stream that kits and add-on devices open on the data
// port, and the answer to their discovery broadcasts: the whole protocol in
// one class. TReliableUdp owns no socket, timer or clock. Its host (the UDP
// listener) hands it every datagram and timer tick and lends it a transport,
// a clock and a random source, so that every rule can be driven byte by byte
// with a fake clock. The engine holds one counted reference to each peer in
// its table; peers are handed out as shared pointers and outlive a drop for
// as long as anyone holds them.
// Single-threaded: every call is made on the thread that owns the host.

#include "protocol/proto_server_v2.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tlx {

namespace rudp {

// Timing rules, in milliseconds of the 32-bit tick (compared by signed
// difference, so the wrap of the counter does no harm).
constexpr qint32 CoalesceDelay = 5;       // messages queued within this share one datagram
constexpr qint32 AckDelay = 60;           // an owed acknowledgement leaves within this
constexpr qint32 ResendInterval = 100;    // unacknowledged bytes go again after this
constexpr qint32 SilenceTimeout = 60000;  // a peer silent this long is dropped
constexpr qint32 Never = 0x7FFFFFFF;

// Datagrams read in one go before the pass runs: under a flood the
// acknowledgements, resends and the rest of the event loop still get their
// turn between bursts.
constexpr int MaxReadBurst = 64;

// Sizes, in bytes.
constexpr int HeaderSize = 5;
constexpr int MaxSendDatagram = 512;      // header included: at most 507 payload bytes
constexpr int MaxRecvDatagram = 1500;
constexpr int MinDiscoveryRequest = 9;
constexpr int MaxDiscoveryRequest = 101;
constexpr int MaxNameInReply = 80;
constexpr int MaxServerNameChars = 255;

// Header flags.
constexpr quint8 FlagSyn = 1;
constexpr quint8 FlagSynReply = 3;
constexpr quint8 FlagData = 4;
constexpr quint8 FlagRst = 8;

// Discovery constants (little-endian 32-bit words on the wire).
constexpr quint32 DiscoveryRequestMark1 = 0x5FC942D3;
constexpr quint32 DiscoveryRequestMark2 = 0xC9422211;
constexpr quint32 DiscoveryReplyMark1 = 0x3F51477B;
constexpr quint32 DiscoveryReplyMark2 = 0xADE7E97F;
constexpr quint8 DiscoveryReplyKind = 0x40;

} // namespace rudp

// An IPv4 peer: the address in host order (first octet in the top byte).
struct TRudpAddress
{
    quint32 IP = 0;
    quint16 Port = 0;

    quint64 Key() const { return (quint64(IP) << 16) | Port; }
    // "%d.%d.%d.%d:%d", as every log line writes a sender.
    QString Text() const;
    bool operator==(const TRudpAddress &o) const { return IP == o.IP && Port == o.Port; }
};

// The outcome of handing one datagram to the system: the bytes it took, or
// -1 with the system's error code and text.
struct TRudpSendResult
{
    qint64 Sent = -1;
    int ErrorCode = 0;
    QString ErrorText;
};

struct TRudpHeader
{
    quint16 Seq = 0;    // the sender's sequence number of the first payload byte
    quint16 Ack = 0;    // the sequence number the sender expects next
    quint8 Flags = 0;
};

// One peer's stream state. The stream bytes themselves live in the send
// buffer of the derived class (the connection's framing buffer): a 5-byte
// header slot followed by the unacknowledged and unsent bytes.
class TRudpPeer
{
public:
    TRudpPeer(const TRudpAddress &AAddr, quint16 AClientSeq, quint16 AServerSeq, quint32 ANow);
    virtual ~TRudpPeer();
    TRudpPeer(const TRudpPeer &) = delete;
    TRudpPeer &operator=(const TRudpPeer &) = delete;

    const TRudpAddress &PeerAddress() const { return FPeerAddr; }
    quint16 ServerSeq() const { return FServerSeq; }
    quint16 ClientSeq() const { return FClientSeq; }
    quint16 SendUnconfirmedSize() const { return FSendUnconfirmedSize; }
    bool IsConnected() const { return FIsConnected; }
    bool AckSendNeeded() const { return FAckSendNeeded; }
    quint32 ResendTime() const { return FResendTime; }
    quint32 DisconnectTime() const { return FDisconnectTime; }
    // True once the engine removed the peer from its table.
    bool IsDropped() const { return FDropped; }

protected:
    // The send buffer: header slot plus stream bytes; RudpSendDataLen()
    // counts both, so it is HeaderSize when nothing waits.
    virtual QByteArray &RudpSendBuffer() = 0;
    virtual qint32 &RudpSendDataLen() = 0;
    // New stream bytes, in order and exactly once.
    virtual void RudpReceived(const char *AData, int ALen) = 0;
    // A line for the peer's own log (when it has one).
    virtual void RudpLog(const QString &ALine) = 0;
    // The log that the frequent lines are built in, in place; null when the
    // peer has none. By default they reach RudpLog as text.
    virtual ILogger *RudpLogger() { return &FTextLog; }
    // A datagram could not be sent; the bytes stay queued.
    virtual void RudpSendError(int ACode) = 0;

private:
    friend class TReliableUdp;

    class TTextLog final : public ILogger
    {
    public:
        explicit TTextLog(TRudpPeer &APeer) : FPeer(APeer) {}
        void WriteLine(const QString &ALine) override { FPeer.RudpLog(ALine); }
        void Close() override {}

    private:
        TRudpPeer &FPeer;
    };

    TTextLog FTextLog{*this};
    // Place in the engine's send schedule, -1 when no send is due.
    int FHeapIndex = -1;
    TRudpAddress FPeerAddr;
    quint16 FServerSeq;
    quint16 FClientSeq;
    quint16 FSendUnconfirmedSize = 0;
    bool FIsConnected = false;
    bool FAckSendNeeded = false;
    bool FDropped = false;
    quint32 FResendTime;
    quint32 FDisconnectTime;
};

using TRudpPeerPtr = std::shared_ptr<TRudpPeer>;

// One datagram of a pass's batch: the bytes stay the sender's, valid for
// the call only.
struct TRudpOutgoing
{
    const char *Data = nullptr;
    qsizetype Size = 0;
    TRudpAddress To;
};

// What the engine needs from the sockets and the timer.
class IRudpTransport
{
public:
    virtual ~IRudpTransport() = default;
    virtual TRudpSendResult SendData(const QByteArray &ADatagram, const TRudpAddress &ATo) = 0;
    // The datagrams of one pass, in order, each with a result of its own
    // (AResults holds ACount). One failing datagram does not stop the ones
    // after it. By default each goes through SendData.
    virtual void SendDataBatch(const TRudpOutgoing *AItems, int ACount, TRudpSendResult *AResults);
    virtual TRudpSendResult SendDiscovery(const QByteArray &ADatagram, const TRudpAddress &ATo) = 0;
    // Re-arms the one timer: the next TimerPass is due in AMs milliseconds
    // (rudp::Never: no deadline at all).
    virtual void ArmTimer(qint32 AMs) = 0;
};

// Where the data socket's datagrams come from, one at a time.
class IRudpReceiver
{
public:
    enum TRead { rdDatagram, rdSkipped, rdEmpty };
    virtual ~IRudpReceiver() = default;
    // rdDatagram: AData and AFrom hold the next datagram. rdSkipped: one was
    // taken and dropped (too long; the receiver reported it). rdEmpty:
    // nothing more waits, or reading failed (reported likewise).
    virtual TRead ReadDatagram(QByteArray &AData, TRudpAddress &AFrom) = 0;
};

// What the engine tells its owner about peers.
class IRudpHost
{
public:
    virtual ~IRudpHost() = default;
    // A SYN from a new address: make its connection object.
    virtual TRudpPeerPtr CreatePeer(const TRudpAddress &AAddr, quint16 AClientSeq, quint16 AServerSeq,
                                    quint32 ANow) = 0;
    // The peer entered the table (its connection log is opened here).
    virtual void PeerOpened(const TRudpPeerPtr &APeer) = 0;
    // The peer confirmed the opening: hand it to its protocol.
    virtual void PeerConfirmed(const TRudpPeerPtr &APeer) = 0;
    // A confirmed peer left the table; called outside every pass and
    // datagram so that owners may change their tables freely.
    virtual void PeerClosed(const TRudpPeerPtr &APeer) = 0;
    // A line for the listener's general log.
    virtual void GeneralLog(const QString &ALine) = 0;
};

class TReliableUdp
{
public:
    using TClock = std::function<quint32()>;
    using TRandom = std::function<quint16()>;

    TReliableUdp(IRudpHost &AHost, IRudpTransport &ATransport, TClock AClock, TRandom ARandom);
    ~TReliableUdp();
    TReliableUdp(const TReliableUdp &) = delete;
    TReliableUdp &operator=(const TReliableUdp &) = delete;

    bool UDPLogEnabled() const { return FUDPLogEnabled; }
    void SetUDPLogEnabled(bool AValue) { FUDPLogEnabled = AValue; }

    // The discovery reply's name (UTF-8) and data port; the identifier is
    // derived from the name when it is set.
    void SetServerName(const QByteArray &ANameUTF8);
    QByteArray ServerName() const { return FServerNameUTF8; }
    quint32 ServerID() const { return FServerID; }
    void SetDataPort(quint16 APort) { FDataPort = APort; }
    quint16 DataPort() const { return FDataPort; }

    // One datagram from the data socket. Call TimerPass after a burst.
    void DatagramReceived(const QByteArray &AData, const TRudpAddress &AFrom);
    // Reads at most rudp::MaxReadBurst datagrams, then runs the pass. True
    // when the burst was cut short: more may wait, and the socket's next
    // notification reads them.
    bool ReadBurst(IRudpReceiver &AReceiver);
    // The data socket failed to read (a datagram too long, a socket error).
    void ReceiveError(int ACode, const QString &AText);
    // One datagram from the discovery socket.
    void DiscoveryReceived(const QByteArray &AData, const TRudpAddress &AFrom);
    // Deadlines: drops silent peers, sends what is due, re-arms the timer.
    void TimerPass();

    // Schedules the peer's queued bytes (within 5 ms, at once when a send
    // is already due). False when the peer is no longer in the table.
    bool Flush(TRudpPeer &APeer);
    // Drops the peer (nothing is sent to it).
    void Close(TRudpPeer &APeer);
    // Releases every peer without telling anyone (teardown).
    void Clear();

    TRudpPeerPtr Find(const TRudpAddress &AAddr) const;
    // In address order.
    QList<TRudpPeerPtr> Peers() const;
    int Count() const { return int(FPeers.size()); }

    // Wire helpers, shared with the device simulator and the tests.
    static QByteArray EncodeHeader(const TRudpHeader &AHeader);
    static TRudpHeader DecodeHeader(const QByteArray &AData);
    static quint32 ServerIDOf(const QByteArray &ANameUTF8);
    static QByteArray DiscoveryRequest();
    static QByteArray DiscoveryReply(const QByteArray &ANameUTF8, quint16 ADataPort, quint32 AServerID);
    // The header in hexadecimal and the payload only by its length: stream
    // bytes may carry network passwords, which no log shows.
    static QString DumpDatagram(const QByteArray &AData);
    static void AppendDump(TLogLine &ALine, const char *AData, qsizetype ALength);

private:
    class TScope;
    friend class TScope;

    void HandleSyn(TRudpPeerPtr APeer, const TRudpHeader &AHeader, const QByteArray &AData,
                   const TRudpAddress &AFrom);
    void HandleUnexpected(const TRudpHeader &AHeader, const QByteArray &AData, const TRudpAddress &AFrom);
    void Process(const TRudpPeerPtr &APeer, const TRudpHeader &AHeader, const QByteArray &AData);
    // A due peer's send in two halves around the pass's one batch: the
    // datagram is built in the peer's send buffer, then its result applied.
    bool PrepareSend(TRudpPeer &APeer, quint32 ANow, TRudpOutgoing &AOut);
    void FinishSend(TRudpPeer &APeer, quint32 ANow, qint32 ACount, const TRudpSendResult &ASent);
    void RunPass();
    void NoteDropDeadline(const TRudpPeer &APeer);
    // Every change of a peer's send deadline goes through these two.
    void Schedule(TRudpPeer &APeer, quint32 ATime);
    void Unschedule(TRudpPeer &APeer, quint32 ANow);
    bool Earlier(int I, int J) const;
    void HeapSwap(int I, int J);
    void HeapUp(int I);
    void HeapDown(int I);
    void HeapRemove(TRudpPeer &APeer);
    void Drop(TRudpPeer &APeer);
    void DeliverClosed();

    IRudpHost &FHost;
    IRudpTransport &FTransport;
    TClock FClock;
    TRandom FRandom;
    // By address key; looked up for every datagram. Where order shows
    // (drops, the list of peers) it is the address order.
    QHash<quint64, TRudpPeerPtr> FPeers;
    // Confirmed peers dropped while a pass or a datagram was being handled:
    // their owners hear of it once that work is done.
    QList<TRudpPeerPtr> FClosed;
    // Peers with a send deadline, earliest first (a binary heap); each is
    // also in FPeers, which keeps it alive. The deadline is kept beside the
    // peer so that ordering the heap reads one small array.
    struct TScheduled
    {
        quint32 Time;
        TRudpPeer *Peer;
    };
    std::vector<TScheduled> FSchedule;
    // The earliest silence deadline known; a peer's traffic only moves its
    // own later.
    quint32 FNextDropCheck = 0;
    bool FDropCheckArmed = false;
    int FDepth = 0;
    bool FDelivering = false;
    bool FUDPLogEnabled = true;
    QByteArray FServerNameUTF8;
    quint32 FServerID = 0;
    quint16 FDataPort = 4050;
};

// The production clock: a monotonic millisecond count cast to 32 bits.
quint32 MonotonicTick32();

// The time base of the timing rules: a 32-bit tick and how many ticks pass
// per real millisecond, by which the one timer is armed. The program runs
// at one tick per millisecond; tests over real sockets may speed time up.
struct TRudpTime
{
    std::function<quint32()> Now = MonotonicTick32;
    int Speed = 1;

    // The monotonic clock running ASpeed times faster than real time.
    static TRudpTime Accelerated(int ASpeed);
    // Real milliseconds for a timer due in ATicks (rudp::Never: -1, none).
    int TimerMs(qint32 ATicks) const;
};

} // namespace tlx

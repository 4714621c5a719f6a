#include "protocol/udp_listener.h"

#include "foundation/exception.h"

#include <QRandomGenerator>
#include <QSysInfo>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QVarLengthArray>

#include <cerrno>
#include <cstring>

namespace tlx {

namespace {

TRudpAddress ToRudp(const QHostAddress &AAddress, quint16 APort)
{
    bool ok = false;
    const quint32 ip = AAddress.toIPv4Address(&ok);
    return {ok ? ip : 0, APort};
}

QString SystemText(int ACode)
{
    return QString::fromLocal8Bit(std::strerror(ACode));
}

// The owners have always been given Qt's socket error numbers.
int SocketErrorOf(int AErrno)
{
    switch (AErrno) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return int(QAbstractSocket::TemporaryError);
    case ECONNREFUSED:
        return int(QAbstractSocket::ConnectionRefusedError);
    case EMSGSIZE:
        return int(QAbstractSocket::DatagramTooLargeError);
    case EACCES:
    case EPERM:
        return int(QAbstractSocket::SocketAccessError);
    case ENOBUFS:
    case ENOMEM:
        return int(QAbstractSocket::SocketResourceError);
    default:
        return int(QAbstractSocket::NetworkError);
    }
}

TRudpSendResult SendFailure(int AErrno)
{
    return {-1, SocketErrorOf(AErrno), SystemText(AErrno)};
}

TRudpAddress FromSockaddr(const sockaddr_storage &AFrom)
{
    if (AFrom.ss_family == AF_INET) {
        const auto &a = reinterpret_cast<const sockaddr_in &>(AFrom);
        return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
    }
    if (AFrom.ss_family == AF_INET6) {
        // Only IPv4 senders have an address here; others keep 0, as before.
        const auto &a = reinterpret_cast<const sockaddr_in6 &>(AFrom);
        quint32 ip = 0;
        if (IN6_IS_ADDR_V4MAPPED(&a.sin6_addr)) {
            std::memcpy(&ip, a.sin6_addr.s6_addr + 12, 4);
            ip = ntohl(ip);
        }
        return {ip, ntohs(a.sin6_port)};
    }
    return {};
}

// The destination in the socket's own family (IPv4-mapped on an IPv6 one).
socklen_t ToSockaddr(const TRudpAddress &ATo, bool AIPv6, sockaddr_storage &AOut)
{
    std::memset(&AOut, 0, sizeof(AOut));
    if (AIPv6) {
        auto &a = reinterpret_cast<sockaddr_in6 &>(AOut);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(ATo.Port);
        a.sin6_addr.s6_addr[10] = 0xFF;
        a.sin6_addr.s6_addr[11] = 0xFF;
        const quint32 ip = htonl(ATo.IP);
        std::memcpy(a.sin6_addr.s6_addr + 12, &ip, 4);
        return sizeof(sockaddr_in6);
    }
    auto &a = reinterpret_cast<sockaddr_in &>(AOut);
    a.sin_family = AF_INET;
    a.sin_port = htons(ATo.Port);
    a.sin_addr.s_addr = htonl(ATo.IP);
    return sizeof(sockaddr_in);
}

} // namespace

QByteArray ComputerNameUTF8()
{
    QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        name = QStringLiteral("Unknown");
    return name.left(rudp::MaxServerNameChars).toUtf8();
}

// ---- TUDPProtoConnection --------------------------------------------------

TUDPProtoConnection::TUDPProtoConnection(TUDPListener &AListener, const TRudpAddress &AAddr, quint16 AClientSeq,
                                         quint16 AServerSeq, quint32 ANow)
    : TProtoConnection(QHostAddress(AAddr.IP), AAddr.Port)
    , TRudpPeer(AAddr, AClientSeq, AServerSeq, ANow)
    , FListener(&AListener)
{
    // The send buffer always starts with the datagram header's slot.
    FSendBuffer = QByteArray(rudp::HeaderSize, '\0');
    FSendDataLen = rudp::HeaderSize;
}

TUDPProtoConnection::~TUDPProtoConnection() = default;

bool TUDPProtoConnection::Flush()
{
    // A dropped connection never reaches back to its listener, which may be gone.
    if (IsDropped())
        return false;
    return FListener->FEngine.Flush(*this);
}

void TUDPProtoConnection::DoClose()
{
    if (!IsDropped())
        FListener->FEngine.Close(*this);
}

void TUDPProtoConnection::RudpReceived(const char *AData, int ALen)
{
    if (!AppendRecvData(AData, ALen)) {
        // Cannot happen with frames of at most 512 bytes; losing stream
        // bytes silently would desynchronise every later frame.
        Log(QStringLiteral("ERROR: receive buffer overflow (%1 bytes held, %2 received)").arg(FRecvDataLen).arg(ALen));
        Close();
        return;
    }
    ProcessRecvBuffer();
}

void TUDPProtoConnection::RudpLog(const QString &ALine)
{
    Log(ALine);
}

void TUDPProtoConnection::RudpSendError(int ACode)
{
    const std::shared_ptr<IDispatcher> dispatcher = FDispatcher;
    if (!dispatcher)
        return;
    try {
        dispatcher->HandleError(shared_from_this(), ACode);
    } catch (const Exception &e) {
        Log(QStringLiteral("ERROR: HandleError exception %1, %2").arg(e.ClassName(), e.Message()));
    } catch (const std::exception &e) {
        Log(QStringLiteral("ERROR: HandleError exception std::exception, %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

// ---- TUDPListener ---------------------------------------------------------

// One recvmmsg's worth of datagrams, handed to the engine one at a time.
// Each slot has one byte more than the largest datagram taken: a longer one
// comes in cut and is dropped whole, without asking for its size first.
struct TUDPListener::TReadBatch
{
    static constexpr int Slots = rudp::MaxReadBurst;
    static constexpr int SlotSize = rudp::MaxRecvDatagram + 1;

    mmsghdr Msgs[Slots];
    iovec Iov[Slots];
    sockaddr_storage From[Slots];
    std::unique_ptr<char[]> Data{new char[size_t(Slots) * SlotSize]};
    int Count = 0;
    int Next = 0;
    // The last recvmmsg took fewer than it asked for: the socket had no more.
    bool Drained = false;

    TReadBatch()
    {
        // The buffers never move; each call only resets what it writes back.
        for (int i = 0; i < Slots; ++i) {
            Iov[i] = {Data.get() + size_t(i) * SlotSize, size_t(SlotSize)};
            Msgs[i].msg_hdr = {};
            Msgs[i].msg_hdr.msg_name = &From[i];
            Msgs[i].msg_hdr.msg_iov = &Iov[i];
            Msgs[i].msg_hdr.msg_iovlen = 1;
        }
    }

    void Reset()
    {
        Count = Next = 0;
        Drained = false;
    }
};

TUDPListener::TUDPListener(TRudpTime ATime, std::function<quint16()> ARandom)
    : FTime(std::move(ATime))
    , FEngine(*this, *this, FTime.Now,
              ARandom ? std::move(ARandom) : std::function<quint16()>([] {
                  return quint16(QRandomGenerator::global()->bounded(65536));
              }))
    , FAddress(QHostAddress::AnyIPv4)
{
    FEngine.SetServerName(ComputerNameUTF8());
    FGeneralLogName = QStringLiteral("LogUDP.txt");
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        try {
            FEngine.TimerPass();
        } catch (const std::exception &e) {
            GeneralLog(QStringLiteral("UDP: timer pass failed: %1").arg(QString::fromLocal8Bit(e.what())));
        }
    });
    FDataSocket = std::make_unique<QUdpSocket>();
    FDiscoverySocket = std::make_unique<QUdpSocket>();
    FRead = std::make_unique<TReadBatch>();
    connect(FDiscoverySocket.get(), &QUdpSocket::readyRead, this, &TUDPListener::ReadDiscovery);
}

TUDPListener::~TUDPListener()
{
    FTimer.stop();
    Stop();
    // Connections held elsewhere stay valid but dropped: they never call back.
    FEngine.Clear();
}

void TUDPListener::Bind(QUdpSocket &ASocket, quint16 &APort, const QString &AWhat)
{
    // No address sharing: a port already in use is an error at start.
    if (!ASocket.bind(FAddress, APort, QAbstractSocket::DontShareAddress)) {
        const QString text = AWhat.arg(APort) + QStringLiteral(" failed. Error %1 %2").arg(int(ASocket.error())).arg(ASocket.errorString());
        FFailedPort = APort;
        Stop();
        throw Exception(text, "ESocketError");
    }
    APort = ASocket.localPort();
}

void TUDPListener::Start()
{
    Stop();
    FFailedPort = 0;
    Bind(*FDataSocket, FDataPort, QStringLiteral("UDP bind to port %1"));
    // The bound socket moves to a descriptor of our own; closing the
    // QUdpSocket then only ends its notifier and its copy.
    const int fd = ::fcntl(int(FDataSocket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    const int dupError = errno;
    FDataIPv6 = FDataSocket->localAddress().protocol() == QAbstractSocket::IPv6Protocol;
    FDataSocket->close();
    if (fd < 0) {
        FFailedPort = FDataPort;
        Stop();
        throw Exception(QStringLiteral("UDP bind to port %1 failed. Error %2 %3")
                            .arg(FDataPort)
                            .arg(SocketErrorOf(dupError))
                            .arg(SystemText(dupError)),
                        "ESocketError");
    }
    FDataFd = fd;
    // Qt asks for the packet information and hop limit of every datagram;
    // nothing here reads them.
    const int off = 0;
    if (FDataIPv6) {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_RECVPKTINFO, &off, sizeof(off));
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_RECVHOPLIMIT, &off, sizeof(off));
    }
    ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &off, sizeof(off));
    ::setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &off, sizeof(off));
    FRead->Reset();
    FDataNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(FDataNotifier, &QSocketNotifier::activated, this, &TUDPListener::ReadData);
    FEngine.SetDataPort(FDataPort);
    Bind(*FDiscoverySocket, FDiscoveryPort, QStringLiteral("UDP bind discovery socket to port %1"));
}

void TUDPListener::CloseData()
{
    if (FDataNotifier) {
        // A handler of the notifier's own burst may stop the listener.
        FDataNotifier->setEnabled(false);
        FDataNotifier->deleteLater();
        FDataNotifier = nullptr;
    }
    if (FDataFd >= 0) {
        ::close(FDataFd);
        FDataFd = -1;
    }
    if (FRead)
        FRead->Reset();
}

void TUDPListener::Stop()
{
    if (FDataSocket && FDataSocket->state() != QAbstractSocket::UnconnectedState)
        FDataSocket->close();
    CloseData();
    if (FDiscoverySocket && FDiscoverySocket->state() != QAbstractSocket::UnconnectedState)
        FDiscoverySocket->close();
}

bool TUDPListener::Active() const
{
    return FDataFd >= 0;
}

void TUDPListener::DeferFree()
{
    deleteLater();
}

std::shared_ptr<TUDPProtoConnection> TUDPListener::FindConnection(const QHostAddress &AAddress, quint16 APort) const
{
    return std::static_pointer_cast<TUDPProtoConnection>(FEngine.Find(ToRudp(AAddress, APort)));
}

void TUDPListener::ReadData()
{
    FEngine.ReadBurst(*this);
}

IRudpReceiver::TRead TUDPListener::ReadDatagram(QByteArray &AData, TRudpAddress &AFrom)
{
    if (FDataFd < 0)
        return rdEmpty;
    TReadBatch &b = *FRead;
    if (b.Next >= b.Count) {
        if (b.Drained) {
            // No second call to learn that the socket is empty: a datagram
            // that came since wakes the notifier again.
            b.Reset();
            return rdEmpty;
        }
        b.Reset();
        for (mmsghdr &m : b.Msgs) {
            m.msg_hdr.msg_namelen = sizeof(sockaddr_storage);
            m.msg_hdr.msg_flags = 0;
            m.msg_len = 0;
        }
        int got;
        do
            got = ::recvmmsg(FDataFd, b.Msgs, TReadBatch::Slots, MSG_DONTWAIT, nullptr);
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            const int e = got < 0 ? errno : EAGAIN;
            if (e == EAGAIN || e == EWOULDBLOCK)
                return rdEmpty;
            if (e == ECONNREFUSED)
                // A peer's port that went away answered an earlier send; the
                // datagrams behind that report are still to be read.
                return rdSkipped;
            FEngine.ReceiveError(SocketErrorOf(e), SystemText(e));
            return rdEmpty;
        }
        b.Count = got;
        b.Drained = got < TReadBatch::Slots;
    }
    const int i = b.Next++;
    const unsigned len = b.Msgs[i].msg_len;
    if (len > unsigned(rudp::MaxRecvDatagram) || (b.Msgs[i].msg_hdr.msg_flags & MSG_TRUNC)) {
        FEngine.ReceiveError(EMSGSIZE, SystemText(EMSGSIZE));
        return rdSkipped;
    }
    AData.resize(qsizetype(len));
    std::memcpy(AData.data(), b.Iov[i].iov_base, len);
    AFrom = FromSockaddr(b.From[i]);
    return rdDatagram;
}

void TUDPListener::ReadDiscovery()
{
    QUdpSocket &socket = *FDiscoverySocket;
    while (socket.state() == QAbstractSocket::BoundState && socket.hasPendingDatagrams()) {
        const qint64 size = socket.pendingDatagramSize();
        QHostAddress from;
        quint16 port = 0;
        if (size > rudp::MaxDiscoveryRequest) {
            socket.readDatagram(nullptr, 0, &from, &port);
            continue;
        }
        QByteArray data(qMax<qint64>(size, 0), '\0');
        const qint64 got = socket.readDatagram(data.data(), data.size(), &from, &port);
        if (got < 0)
            break;
        data.truncate(int(got));
        FEngine.DiscoveryReceived(data, ToRudp(from, port));
    }
}

TRudpPeerPtr TUDPListener::CreatePeer(const TRudpAddress &AAddr, quint16 AClientSeq, quint16 AServerSeq, quint32 ANow)
{
    return std::make_shared<TUDPProtoConnection>(*this, AAddr, AClientSeq, AServerSeq, ANow);
}

void TUDPListener::PeerOpened(const TRudpPeerPtr &APeer)
{
    OpenConnectionLog(std::static_pointer_cast<TUDPProtoConnection>(APeer));
}

void TUDPListener::PeerConfirmed(const TRudpPeerPtr &APeer)
{
    const auto conn = std::static_pointer_cast<TUDPProtoConnection>(APeer);
    try {
        SetupConnection(conn);
    } catch (const Exception &e) {
        conn->Log(QStringLiteral("ERROR: connection set-up exception %1, %2").arg(e.ClassName(), e.Message()));
    } catch (const std::exception &e) {
        conn->Log(QStringLiteral("ERROR: connection set-up exception %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

void TUDPListener::PeerClosed(const TRudpPeerPtr &APeer)
{
    const auto conn = std::static_pointer_cast<TUDPProtoConnection>(APeer);
    const std::shared_ptr<IDispatcher> dispatcher = conn->GetDispatcher();
    if (!dispatcher)
        return;
    // An owner's failure must not stop the others from hearing of their drops.
    try {
        dispatcher->HandleClose(conn);
    } catch (const Exception &e) {
        conn->Log(QStringLiteral("ERROR: HandleClose exception %1, %2").arg(e.ClassName(), e.Message()));
    } catch (const std::exception &e) {
        conn->Log(QStringLiteral("ERROR: HandleClose exception std::exception, %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

void TUDPListener::GeneralLog(const QString &ALine)
{
    if (FGeneralLog)
        FGeneralLog->WriteLine(ALine);
}

TRudpSendResult TUDPListener::SendData(const QByteArray &ADatagram, const TRudpAddress &ATo)
{
    TRudpSendResult result;
    const TRudpOutgoing item{ADatagram.constData(), ADatagram.size(), ATo};
    SendDataBatch(&item, 1, &result);
    return result;
}

void TUDPListener::SendDataBatch(const TRudpOutgoing *AItems, int ACount, TRudpSendResult *AResults)
{
    // A stopped listener sends nothing (Qt would have bound a closed socket
    // again on a port of its choosing).
    if (FDataFd < 0) {
        for (int i = 0; i < ACount; ++i)
            AResults[i] = {-1, int(QAbstractSocket::UnknownSocketError), QStringLiteral("The listener is stopped")};
        return;
    }
    QVarLengthArray<mmsghdr, 16> msgs(ACount);
    QVarLengthArray<iovec, 16> iov(ACount);
    QVarLengthArray<sockaddr_storage, 16> to(ACount);
    for (int i = 0; i < ACount; ++i) {
        iov[i] = {const_cast<char *>(AItems[i].Data), size_t(AItems[i].Size)};
        msghdr &h = msgs[i].msg_hdr;
        h = {};
        h.msg_namelen = ToSockaddr(AItems[i].To, FDataIPv6, to[i]);
        h.msg_name = &to[i];
        h.msg_iov = &iov[i];
        h.msg_iovlen = 1;
        msgs[i].msg_len = 0;
    }
    // sendmmsg stops at the first datagram that fails; that one gets its
    // error and the rest go on.
    int i = 0;
    while (i < ACount) {
        const int n = ::sendmmsg(FDataFd, msgs.data() + i, unsigned(ACount - i), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            AResults[i] = SendFailure(n < 0 ? errno : EIO);
            ++i;
            continue;
        }
        for (int k = i; k < i + n; ++k)
            AResults[k] = {qint64(msgs[k].msg_len), 0, {}};
        i += n;
    }
}

TRudpSendResult TUDPListener::SendDiscovery(const QByteArray &ADatagram, const TRudpAddress &ATo)
{
    if (FDiscoverySocket->state() != QAbstractSocket::BoundState)
        return {-1, int(QAbstractSocket::UnknownSocketError), QStringLiteral("The listener is stopped")};
    const qint64 sent = FDiscoverySocket->writeDatagram(ADatagram, QHostAddress(ATo.IP), ATo.Port);
    if (sent < 0)
        return {-1, int(FDiscoverySocket->error()), FDiscoverySocket->errorString()};
    return {sent, 0, {}};
}

void TUDPListener::ArmTimer(qint32 AMs)
{
    const int ms = FTime.TimerMs(AMs);
    if (ms < 0)
        FTimer.stop();
    else if (!FTimer.isActive() || FTimer.remainingTime() != ms)
        // Most passes leave the deadline where it was.
        FTimer.start(ms);
}

} // namespace tlx

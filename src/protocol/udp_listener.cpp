#include "protocol/udp_listener.h"

#include "foundation/exception.h"

#include <QRandomGenerator>
#include <QSysInfo>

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
    connect(FDataSocket.get(), &QUdpSocket::readyRead, this, &TUDPListener::ReadData);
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
    FEngine.SetDataPort(FDataPort);
    Bind(*FDiscoverySocket, FDiscoveryPort, QStringLiteral("UDP bind discovery socket to port %1"));
}

void TUDPListener::Stop()
{
    if (FDataSocket && FDataSocket->state() != QAbstractSocket::UnconnectedState)
        FDataSocket->close();
    if (FDiscoverySocket && FDiscoverySocket->state() != QAbstractSocket::UnconnectedState)
        FDiscoverySocket->close();
}

bool TUDPListener::Active() const
{
    return FDataSocket->state() == QAbstractSocket::BoundState;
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
    QUdpSocket &socket = *FDataSocket;
    if (socket.state() != QAbstractSocket::BoundState)
        return rdEmpty;
    // Read until the socket says it has nothing (no peek before each read).
    // One byte more than the largest datagram taken: a longer one comes in
    // cut to that size and is dropped whole (reading would truncate it
    // silently), without asking the system for its size first.
    AData.resize(rudp::MaxRecvDatagram + 1);
    QHostAddress from;
    quint16 port = 0;
    const qint64 got = socket.readDatagram(AData.data(), AData.size(), &from, &port);
    if (got < 0) {
        switch (socket.error()) {
        case QAbstractSocket::TemporaryError:
            return rdEmpty;
        case QAbstractSocket::ConnectionRefusedError:
            // A peer's port that went away answered an earlier send; the
            // datagrams behind that report are still to be read.
            return rdSkipped;
        default:
            FEngine.ReceiveError(int(socket.error()), socket.errorString());
            return rdEmpty;
        }
    }
    if (got > rudp::MaxRecvDatagram) {
        FEngine.ReceiveError(EMSGSIZE, SystemText(EMSGSIZE));
        return rdSkipped;
    }
    AData.resize(got);
    AFrom = ToRudp(from, port);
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
    // Qt would bind a closed socket again on a port of its choosing and the
    // listener would look active: a stopped listener sends nothing.
    if (FDataSocket->state() != QAbstractSocket::BoundState)
        return {-1, int(QAbstractSocket::UnknownSocketError), QStringLiteral("The listener is stopped")};
    const qint64 sent = FDataSocket->writeDatagram(ADatagram, QHostAddress(ATo.IP), ATo.Port);
    if (sent < 0)
        return {-1, int(FDataSocket->error()), FDataSocket->errorString()};
    return {sent, 0, {}};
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

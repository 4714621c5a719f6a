#include "devsim/sim_device.h"

#include "devsim/callback_dispatcher.h"

#include <QRandomGenerator>
#include <QTcpSocket>

namespace tlx {

namespace {

constexpr uint32_t cHelloCmd = 1;
constexpr uint32_t cDevicePingCmd = 7;
constexpr uint32_t cProgramPingCmd = 17;

} // namespace

TSimDevice::TSimDevice(const TSimDeviceConfig &AConfig, QObject *AParent)
    : QObject(AParent)
    , FConfig(AConfig)
{
    auto dispatcher = std::make_shared<TCallbackDispatcher>();
    dispatcher->OnMessage = [this](uint32_t ACmdId, const IMessage &AMsg) { Handle(ACmdId, AMsg); };
    dispatcher->OnClosed = [this] { LinkDown(); };
    FDispatcher = dispatcher;
    if (FConfig.PingIntervalMs > 0)
        FPingTimer.setInterval(FConfig.PingIntervalMs);
    connect(&FPingTimer, &QTimer::timeout, this, [this] { Send(cDevicePingCmd); });
}

TSimDevice::~TSimDevice()
{
    auto dispatcher = std::static_pointer_cast<TCallbackDispatcher>(FDispatcher);
    dispatcher->OnMessage = nullptr;
    dispatcher->OnClosed = nullptr;
    FPingTimer.stop();
    if (FConnection) {
        FConnection->Close();
        FConnection.reset();
    } else {
        delete FSocket;
    }
}

QString TSimDevice::KindName(TSimKind AKind)
{
    switch (AKind) {
    case TSimKind::Kit:
        return QStringLiteral("kit");
    case TSimKind::ControlPoint:
        return QStringLiteral("control point");
    case TSimKind::MultiFunction:
        return QStringLiteral("multi-function device");
    case TSimKind::GameStation:
        return QStringLiteral("game station");
    }
    return {};
}

TDevType TSimDevice::DefaultDevType(TSimKind AKind)
{
    switch (AKind) {
    case TSimKind::Kit:
        return TAGER;
    case TSimKind::ControlPoint:
        return KTK;
    case TSimKind::MultiFunction:
        return miniQV;
    case TSimKind::GameStation:
        return QV;
    }
    return UNKNOWN;
}

QString TSimDevice::Name() const
{
    return KindName(FConfig.Kind) + QLatin1Char(' ') + QString::number(FConfig.Number);
}

void TSimDevice::Line(const QString &AText)
{
    if (OnLine)
        OnLine(Name() + QStringLiteral(": ") + AText);
}

void TSimDevice::Start()
{
    if (FConnection || FSocket)
        return;
    if (FConfig.UseTcp) {
        FSocket = new QTcpSocket();
        connect(FSocket, &QTcpSocket::connected, this, [this] {
            // The connection takes the socket over from here on.
            LinkUp(TTCPProtoConnection::Create(FSocket));
        });
        connect(FSocket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (!FConnection)
                Line(QStringLiteral("cannot connect: ") + FSocket->errorString());
        });
        FSocket->connectToHost(FConfig.Server, FConfig.TcpPort);
        return;
    }
    auto conn = std::make_shared<TSimUdpConnection>(FConfig.Server, FConfig.UdpPort, FConfig.Time);
    FConnection = conn;
    conn->SetDispatcher(FDispatcher);
    conn->SetProtoDescriptor(std::make_shared<TSimDescriptor>());
    connect(&conn->Client(), &TRudpClient::Connected, this, [this] { LinkUp(FConnection); });
    if (!conn->Open(FConfig.Local, quint16(QRandomGenerator::global()->bounded(65536))))
        Line(QStringLiteral("cannot bind a local UDP socket"));
}

void TSimDevice::LinkUp(const IProtoConnection &AConn)
{
    if (!FConnection) {
        FConnection = AConn;
        FConnection->SetDispatcher(FDispatcher);
        FConnection->SetProtoDescriptor(std::make_shared<TSimDescriptor>());
    }
    IHelloFromDevMessage hello = NewHelloFromDevMessage();
    hello->SetDeviceId(FConfig.Number);
    hello->SetDevtype(FConfig.DevType);
    hello->SetSerialNumber(FConfig.SerialNumber);
    hello->SetFirmwareVersion(1);
    hello->SetKitTick(1000);
    FHelloSent = Send(cHelloCmd, hello);
    if (FConfig.PingIntervalMs > 0)
        FPingTimer.start();
    Line(QStringLiteral("connected over %1, hello sent").arg(FConfig.UseTcp ? "TCP" : "UDP"));
    emit Connected();
}

void TSimDevice::LinkDown()
{
    const bool was = FHelloSent;
    FHelloSent = false;
    FPingTimer.stop();
    if (was) {
        Line(QStringLiteral("disconnected"));
        emit Disconnected();
    }
}

void TSimDevice::Stop()
{
    FPingTimer.stop();
    if (FConnection)
        FConnection->Close();
    else if (FSocket)
        FSocket->abort();
    LinkDown();
}

bool TSimDevice::Send(uint32_t ACmdId, const IMessage &AMsg)
{
    if (!FConnection || FConnection->IsClosed())
        return false;
    // A device speaks only after its hello: a report queued on a stream that
    // is still opening would reach the program ahead of the hello, from a
    // device it does not know yet.
    if (ACmdId != cHelloCmd && !FHelloSent) {
        Line(QStringLiteral("not connected yet, command %1 not sent").arg(ACmdId));
        return false;
    }
    try {
        return FConnection->SendCmd(ACmdId, AMsg);
    } catch (const Exception &e) {
        Line(QStringLiteral("send %1 failed: %2").arg(ACmdId).arg(e.Message()));
        return false;
    }
}

void TSimDevice::Handle(uint32_t ACmdId, const IMessage &AMsg)
{
    ++FReceivedTotal;
    ++FReceived[ACmdId];
    FLastReceived.insert(ACmdId, AMsg);
    if (ACmdId == cProgramPingCmd && Send(cDevicePingCmd))
        ++FPingsAnswered;
    if (OnLine && ACmdId != cProgramPingCmd)
        Line(QStringLiteral("recv %1(%2) %3")
                 .arg(TSimDescriptor().GetRecvCommandName(ACmdId))
                 .arg(ACmdId)
                 .arg(AMsg ? AMsg->ToJson(true) : QStringLiteral("null")));
    emit MessageReceived(ACmdId, AMsg);
}

} // namespace tlx

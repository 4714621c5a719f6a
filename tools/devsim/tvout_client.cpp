/*
 * Opens one socket, hands it to a protocol connection when the link comes up, and turns that
 * connection's callbacks into text lines. Connect only starts the attempt; LinkUp then replaces
 * the socket's signal handlers with a dispatcher, sends the hello and starts the ping timer.
 * FPinging outlives the link state, so it can be set before there is a connection.
 */
#include "devsim/tvout_client.h"

#include "devsim/callback_dispatcher.h"

#include <QTcpSocket>

namespace tlx {

namespace {

// The client's side of the command table: what the program sends is
// received here, and the other way round.
class TClientDescriptor : public IProtoDescriptor
{
public:
    IMessage CreateRecvMessage(uint32_t ACmdId) override
    {
        // The table's send commands become the cases here. An entry without a message expands to
        // nothing, so it ends in the default branch and gives nullptr just like an unknown id;
        // LinkUp's handler prints that as "null".
        switch (ACmdId) {
#define TLX_CLIENT_RECV(Id, Name, Op, Msg) \
    case Id: \
        return New##Msg##Message();
#define TLX_CLIENT_RECV_EMPTY(Id, Name, Op)
            TLX_TVOUT_SEND_COMMANDS(TLX_CLIENT_RECV, TLX_CLIENT_RECV_EMPTY)
#undef TLX_CLIENT_RECV
#undef TLX_CLIENT_RECV_EMPTY
        default:
            return nullptr;
        }
    }
    QString GetRecvCommandName(uint32_t ACmdId) override { return FServer.GetSendCommandName(ACmdId); }
    QString GetSendCommandName(uint32_t ACmdId) override { return FServer.GetRecvCommandName(ACmdId); }

private:
    TTvoutProtoDescriptor FServer;
};

} // namespace

TTvOutClient::TTvOutClient(TIdentity AIdentity, int APingMs, QObject *AParent)
    : QObject(AParent), FIdentity(std::move(AIdentity))
{
    // Only the interval is set here; LinkUp or SetPinging starts the timer.
    FPingTimer.setInterval(APingMs);
    connect(&FPingTimer, &QTimer::timeout, this, [this] {
        if (FConnection && !FConnection->IsClosed())
            FConnection->SendCmd(cTvOutPingCmd);
    });
}

TTvOutClient::~TTvOutClient()
{
    FPingTimer.stop();
    if (FConnection) {
        // The dispatcher's lambdas capture this, so it is detached before Close and no callback
        // can reach a half-destroyed object.
        FConnection->SetDispatcher(nullptr);
        FConnection->Close();
    }
    // Until LinkUp hands the socket over, it has no parent and no other owner.
    if (FSocket && !FConnection)
        delete FSocket;
}

void TTvOutClient::Connect(const QHostAddress &AServer, uint16_t APort)
{
    // FSocket is never reset, so one object makes one attempt and later calls do nothing.
    if (FSocket)
        return;
    FSocket = new QTcpSocket;
    connect(FSocket, &QTcpSocket::connected, this, [this] { LinkUp(); });
    connect(FSocket, &QTcpSocket::errorOccurred, this, [this] {
        if (!FConnection)
            Line(QStringLiteral("error ") + FSocket->errorString());
    });
    FSocket->connectToHost(AServer, APort);
}

void TTvOutClient::LinkUp()
{
    // From here on the connection owns the socket and reads it.
    QObject::disconnect(FSocket, nullptr, this, nullptr);
    FConnection = TTCPProtoConnection::Create(FSocket);
    auto dispatcher = std::make_shared<TCallbackDispatcher>();
    dispatcher->OnMessage = [this](uint32_t ACmdId, const IMessage &AMsg) {
        if (ACmdId == cTvOutPingCmd)
            ++FPingsReceived;
        Line(QStringLiteral("recv %1 %2")
                 .arg(FConnection->RecvCommandName(ACmdId), AMsg ? AMsg->ToJson(false) : QStringLiteral("null")));
    };
    dispatcher->OnClosed = [this] {
        FPingTimer.stop();
        Line(QStringLiteral("disconnected"));
    };
    FConnection->SetDispatcher(dispatcher);
    FConnection->SetProtoDescriptor(std::make_shared<TClientDescriptor>());
    Line(QStringLiteral("connected"));
    auto hello = NewTvOutHelloMessage();
    hello->SetSerialNumber(FIdentity.SerialNumber);
    hello->SetMajorVer(FIdentity.MajorVer);
    hello->SetMinorVer(FIdentity.MinorVer);
    hello->SetReleaseVer(FIdentity.ReleaseVer);
    hello->SetDeviceModel(FIdentity.DeviceModel);
    FConnection->SendCmd(cTvOutHelloCmd, hello);
    if (FPinging) {
        // The first ping follows the hello at once; the timer alone would delay it by a full
        // interval.
        FConnection->SendCmd(cTvOutPingCmd);
        FPingTimer.start();
    }
}

void TTvOutClient::Disconnect()
{
    FPingTimer.stop();
    if (FConnection)
        FConnection->Close();
}

bool TTvOutClient::IsConnected() const
{
    return FConnection && !FConnection->IsClosed() && FSocket->state() == QAbstractSocket::ConnectedState;
}

// Before the link is up only the flag changes, and LinkUp reads it. On a live connection the next
// ping comes one interval later, not immediately.
void TTvOutClient::SetPinging(bool AValue)
{
    FPinging = AValue;
    if (!AValue)
        FPingTimer.stop();
    else if (FConnection && !FConnection->IsClosed())
        FPingTimer.start();
}

void TTvOutClient::Line(const QString &AText)
{
    if (OnLine)
        OnLine(AText);
}

} // namespace tlx

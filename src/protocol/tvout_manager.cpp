/*
 * Runs the server side of the TVOut protocol: it registers each client under the serial number in
 * its hello and reports additions and removals through OnTVOutServerStatus. The listener makes one
 * TTVOutApiEx per connection, and the dispatcher's events lead into the server's handlers. The
 * server pings its registered clients on one timer, while each connection counts down on its own
 * timer and closes itself when the count runs out; a ping from the client resets that count.
 * HelloReceived and Unregister keep the client group and the serial number map in step.
 */
#include "protocol/tvout_manager.h"

#include "foundation/log_files.h"

#include <QTimer>

namespace tlx {

TTVOutApiEx::TTVOutApiEx(TProtoConnection &ACon, int AConnectTickMs)
    : TTvoutApi(ACon)
{
    // With a tick of 0 or less there is no timer, and the connection is never closed for silence.
    if (AConnectTickMs > 0) {
        FConnectTimer = new QTimer;
        FConnectTimer->setInterval(AConnectTickMs);
        QObject::connect(FConnectTimer, &QTimer::timeout, FConnectTimer, [this] { ConnectTick(); });
        FConnectTimer->start();
    }
}

TTVOutApiEx::~TTVOutApiEx()
{
    if (FConnectTimer) {
        // The last reference may go inside the timer's own tick.
        FConnectTimer->stop();
        // deleteLater leaves the timer alive until the event loop runs again, so its lambda, which
        // holds a raw this, has to be cut off first.
        FConnectTimer->disconnect();
        FConnectTimer->deleteLater();
    }
}

void TTVOutApiEx::ConnectTick()
{
    // Close may drop the last other reference to the connection, and this object lives inside it;
    // the local copy keeps both alive until the function returns.
    const IProtoConnection keep = FConnectionPtr->weak_from_this().lock();
    // Counts down before testing: from 3, the third tick without a reset closes the connection.
    if (--FConnectCounter <= 0) {
        if (FConnectTimer)
            FConnectTimer->stop();
        Close();
    }
}

TTVOutTCPListener::TTVOutTCPListener(int AConnectTickMs)
{
    // The tick is captured by value because the lambda runs for later connections, after this
    // constructor has returned.
    SetApiClass([AConnectTickMs](TProtoConnection &ACon) -> std::unique_ptr<TBaseApi> {
        return std::make_unique<TTVOutApiEx>(ACon, AConnectTickMs);
    });
    SetPort(35790);
    SetGeneralLogName(QStringLiteral("LogTVOutTCP.txt"));
    SetLogPath(GetLogDir());
    SetLogEnabled(true);
}

TTVOutServer::TTVOutServer(TTVOutTimings ATimings)
    : fEvents(std::make_shared<TTvoutDispatcher>()),
      fTVOutTCPListener(std::make_unique<TTVOutTCPListener>(ATimings.ConnectTickMs))
{
    fTVOutTCPListener->SetDescriptor(std::make_shared<TTvoutProtoDescriptor>());
    fTVOutTCPListener->SetDispatcher(fEvents);
    fEvents->OnClose = [this](const ITvoutApi &AClient) { ClientClosed(AClient); };
    // An error alone does not unregister a client; that is left to the close event.
    fEvents->OnError = [](const ITvoutApi &, int) {};
    fEvents->OnTvOutHelloReceived = [this](const ITvoutApi &AClient, const ITvOutHelloMessage &AMsg) {
        HelloReceived(AClient, AMsg);
    };
    fEvents->OnTvOutPingReceived = [this](const ITvoutApi &AClient) { PingReceived(AClient); };
    // A new connection is registered only by its hello.
    fTVOutTCPListener->OnNewProtoConnection = [](TBaseListener *, const IProtoConnection &) {};
    // Created even when PingMs is 0 or less, because the destructor stops it without a null test.
    fClientPing = std::make_unique<QTimer>();
    if (ATimings.PingMs > 0) {
        fClientPing->setInterval(ATimings.PingMs);
        QObject::connect(fClientPing.get(), &QTimer::timeout, fClientPing.get(), [this] { PingTick(); });
        fClientPing->start();
    }
}

TTVOutServer::~TTVOutServer()
{
    fClientPing->stop();
    // The owner is going away: it hears of no more removals.
    OnTVOutServerStatus = nullptr;
    // The dispatcher's handlers are still set during these two calls, so a close they raise can
    // still unregister its client.
    Stop();
    fAllClients.Close();
    // Connections that outlive the server keep the dispatcher: it must not
    // reach back into a freed server.
    fEvents->OnClose = nullptr;
    fEvents->OnError = nullptr;
    fEvents->OnTvOutHelloReceived = nullptr;
    fEvents->OnTvOutPingReceived = nullptr;
}

int TTVOutServer::ServerPort() const
{
    return fTVOutTCPListener->Port();
}

void TTVOutServer::SetServerPort(int AValue)
{
    fTVOutTCPListener->SetPort(uint16_t(AValue));
}

bool TTVOutServer::Active() const
{
    return fTVOutTCPListener->Active();
}

void TTVOutServer::Start()
{
    fTVOutTCPListener->Start();
}

void TTVOutServer::Stop()
{
    fTVOutTCPListener->Stop();
}

void TTVOutServer::PingTick()
{
    fAllClients.SendTvOutPing();
}

void TTVOutServer::PingReceived(const ITvoutApi &AClient)
{
    // Registration is not required: a ping before the hello resets the counter as well.
    if (const auto client = std::dynamic_pointer_cast<TTVOutApiEx>(AClient))
        client->ResetConnectCounter();
}

void TTVOutServer::HelloReceived(const ITvoutApi &AClient, const ITvOutHelloMessage &AMsg)
{
    const auto client = std::dynamic_pointer_cast<TTVOutApiEx>(AClient);
    if (!client || !AMsg)
        return;
    const int32_t serial = AMsg->GetSerialNumber();
    // A repeated hello on a registered connection only refreshes its values
    // (and its key, should the serial number have changed).
    const bool registered = fAllClients.Contains(client);
    // The old key must go before SetSerialNumber below overwrites it, since the client holds the
    // only record of it. An entry that now belongs to another client is left alone.
    if (registered && fClientsBySerialNum.value(client->GetSerialNumber()) == client)
        fClientsBySerialNum.remove(client->GetSerialNumber());
    const ITVOutApiEx older = fClientsBySerialNum.value(serial);
    if (older && older != client) {
        // If A holds serial 5 and B says hello with 5, A is reported removed, then closed, and B
        // is added after that. Unregistering first means A's own close event finds nothing left to
        // report.
        Unregister(older);
        older->Close();
    }
    client->SetSerialNumber(serial);
    client->SetDeviceModel(AMsg->GetDeviceModel());
    client->SetMajorVer(AMsg->GetMajorVer());
    client->SetMinorVer(AMsg->GetMinorVer());
    client->SetReleaseVer(AMsg->GetReleaseVer());
    fClientsBySerialNum.insert(serial, client);
    // Runs after the values are set, so the owner's handler sees a complete client. The count
    // already includes it: the first client reports 1.
    if (!registered && fAllClients.Add(client) && OnTVOutServerStatus)
        OnTVOutServerStatus(client, maAddedClient, fAllClients.Count());
}

void TTVOutServer::ClientClosed(const ITvoutApi &AClient)
{
    if (const auto client = std::dynamic_pointer_cast<TTVOutApiEx>(AClient))
        Unregister(client);
}

// AClient must not refer to the map's own entry, which remove destroys while AClient is still
// needed; the callers pass their own copies.
void TTVOutServer::Unregister(const ITVOutApiEx &AClient)
{
    // An entry that belongs to a newer client with the same serial stays.
    if (fClientsBySerialNum.value(AClient->GetSerialNumber()) == AClient)
        fClientsBySerialNum.remove(AClient->GetSerialNumber());
    // Reported once, and only for a client that was registered.
    if (fAllClients.Remove(AClient) && OnTVOutServerStatus)
        OnTVOutServerStatus(AClient, maDeletedClient, fAllClients.Count());
}

} // namespace tlx

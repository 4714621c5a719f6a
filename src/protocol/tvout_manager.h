#pragma once
// The TV-output server: a TCP listener whose clients register by the
// serial number of their hello, are pinged every 3 s and are dropped after
// 10 s without a ping of theirs. The main window owns the one server and
// sends every update through AllClients or one client's API. Everything
// runs on the GUI thread.

#include "protocol/tvout_srv.h"

#include <QByteArray>
#include <QHash>

#include <functional>
#include <memory>

class QTimer;

namespace tlx {

// Timer periods; 0 leaves a timer out, for tests that tick by hand.
struct TTVOutTimings
{
    int PingMs = 3000;
    int ConnectTickMs = 1000;
};

// One TV-output client: the send API plus what its hello said and the
// counter of its connect timer (ten ticks without a ping close it).
class TTVOutApiEx : public TTvoutApi
{
public:
    static constexpr int cConnectTicks = 10;

    TTVOutApiEx(TProtoConnection &ACon, int AConnectTickMs);
    ~TTVOutApiEx() override;

    void ResetConnectCounter() { FConnectCounter = cConnectTicks; }
    int ConnectCounter() const { return FConnectCounter; }
    // What the connect timer does on each tick.
    void ConnectTick();

    int32_t GetSerialNumber() const { return FSerialNumber; }
    void SetSerialNumber(int32_t AValue) { FSerialNumber = AValue; }
    const QByteArray &GetDeviceModel() const { return FDeviceModel; }
    void SetDeviceModel(const QByteArray &AValue) { FDeviceModel = AValue; }
    int32_t GetMajorVer() const { return FMajorVer; }
    void SetMajorVer(int32_t AValue) { FMajorVer = AValue; }
    int32_t GetMinorVer() const { return FMinorVer; }
    void SetMinorVer(int32_t AValue) { FMinorVer = AValue; }
    int32_t GetReleaseVer() const { return FReleaseVer; }
    void SetReleaseVer(int32_t AValue) { FReleaseVer = AValue; }

private:
    QTimer *FConnectTimer = nullptr;
    int FConnectCounter = cConnectTicks;
    int32_t FSerialNumber = 0;
    QByteArray FDeviceModel;
    int32_t FMajorVer = 0;
    int32_t FMinorVer = 0;
    int32_t FReleaseVer = 0;
};

using ITVOutApiEx = std::shared_ptr<TTVOutApiEx>;

class TTVOutTCPListener : public TTCPListener
{
public:
    explicit TTVOutTCPListener(int AConnectTickMs = 1000);
    const char *ClassName() const override { return "TTVOutTCPListener"; }
};

enum TTVOUTManagerAction : uint8_t { maAddedClient, maDeletedClient };

using TOnTVOutServerStatusEvent =
    std::function<void(const ITVOutApiEx &AClient, TTVOUTManagerAction AManagerAction, int AActiveClient)>;

class TTVOutServer
{
public:
    explicit TTVOutServer(TTVOutTimings ATimings = {});
    ~TTVOutServer();
    TTVOutServer(const TTVOutServer &) = delete;
    TTVOutServer &operator=(const TTVOutServer &) = delete;

    // Every registered client (those that sent a hello).
    TTvoutBroadcastGroup &AllClients() { return fAllClients; }
    TOnTVOutServerStatusEvent OnTVOutServerStatus;

    int ServerPort() const;
    void SetServerPort(int AValue);
    bool Active() const;
    void Start();
    void Stop();

    TTVOutTCPListener &Listener() { return *fTVOutTCPListener; }
    // The registered client with this serial number, or null.
    ITVOutApiEx ClientBySerialNumber(int32_t ASerialNumber) const { return fClientsBySerialNum.value(ASerialNumber); }
    // What the ping timer does every 3 s.
    void PingTick();

private:
    void ClientClosed(const ITvoutApi &AClient);
    void HelloReceived(const ITvoutApi &AClient, const ITvOutHelloMessage &AMsg);
    void PingReceived(const ITvoutApi &AClient);
    void Unregister(const ITVOutApiEx &AClient);

    std::shared_ptr<TTvoutDispatcher> fEvents;
    std::unique_ptr<TTVOutTCPListener> fTVOutTCPListener;
    QHash<int32_t, ITVOutApiEx> fClientsBySerialNum;
    TTvoutBroadcastGroup fAllClients;
    std::unique_ptr<QTimer> fClientPing;
};

} // namespace tlx

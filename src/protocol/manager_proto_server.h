#pragma once
// The device server: the one object through which the program reaches the
// venue's devices. It owns the reliable-UDP listener (data port 4050,
// discovery port 4000) and the TCP listener (port 4000), both speaking the
// tagger command set; it registers each device that says hello by number
// (per kind) and by serial number, keeps a group of all of them, and passes
// every device event to the device managers that registered with it.
//
// Ownership: the tables and the group hold counted references to the
// devices' APIs (and so to their connections) from an accepted hello until
// the connection closes or a newer one announces the same serial number.
// Managers are not owned; a manager removes itself before it goes.
// Everything runs on the GUI thread; manager operations are called
// synchronously from the receive path. A manager's exception is caught,
// logged, and the other managers still hear of the event.

#include "foundation/types.h"
#include "protocol/tagger_srv.h"
#include "protocol/udp_listener.h"

#include <QHash>
#include <QList>

#include <memory>

namespace tlx {

class TManagerProtoServer;

using TDevTypes = TSmallSet<TDevType, 0, 15>;

// Base of the device managers: one virtual operation per device event and
// the device types whose events the manager wants. The hello reaches every
// manager; a manager's override calls the base (which registers the
// device) only for a hello of one of its own types.
class TDevicesProtoClient
{
public:
    explicit TDevicesProtoClient(TDevTypes ADevTypes);
    virtual ~TDevicesProtoClient();
    TDevicesProtoClient(const TDevicesProtoClient &) = delete;
    TDevicesProtoClient &operator=(const TDevicesProtoClient &) = delete;

    TDevTypes DevTypes() const { return fDevTypes; }
    // The server this manager was added to; null before and after.
    TManagerProtoServer *Server() const { return FServer; }

    virtual void DoSocketDisconnect(const ITaggerApi &AClient);
    virtual void PingReceived(const ITaggerApi &AClient);
    virtual void HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg);
    virtual void StatFromKitReceived(const ITaggerApi &AClient, const IStatFromKitMessage &AMsg);
    virtual void SettingsTulex25Received(const ITaggerApi &AClient, const ISettingsTulex25Message &AMsg);
    virtual void StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg);
    virtual void ResponseBatteryLevelReceived(const ITaggerApi &AClient, const IResponseBatteryLevelMessage &AMsg);
    virtual void ErrorReceived(const ITaggerApi &AClient, const IErrorMessage &AMsg);
    virtual void WinTeamColorReceived(const ITaggerApi &AClient, const IWinTeamColorMessage &AMsg);
    virtual void CurrentCaptureColorTeamReceived(const ITaggerApi &AClient,
                                                 const ICurrentCaptureColorTeamMessage &AMsg);
    virtual void CaptureRateInPercentReceived(const ITaggerApi &AClient, const ICaptureRateInPercentMessage &AMsg);
    virtual void TimeHoldByTeamReceived(const ITaggerApi &AClient, const ITimeHoldByTeamMessage &AMsg);
    virtual void RemainTimeToWinReceived(const ITaggerApi &AClient, const IRemainTimeToWinMessage &AMsg);
    virtual void CurrentHealthReceived(const ITaggerApi &AClient, const ICurrentHealthMessage &AMsg);
    virtual void GameStatusDevReceived(const ITaggerApi &AClient, const IGameStatusDevMessage &AMsg);
    virtual void ChangeIdReceived(const ITaggerApi &AClient, const IChangeIdMessage &AMsg);
    virtual void BombStatusReceived(const ITaggerApi &AClient, const IBombStatusMessage &AMsg);
    virtual void FlagTakenReceived(const ITaggerApi &AClient, const IFlagTakenMessage &AMsg);
    virtual void FlagReceivedReceived(const ITaggerApi &AClient, const IFlagReceivedMessage &AMsg);
    // The server routes nothing here.
    virtual void FlagStateReceived(const ITaggerApi &AClient, const ISetFlagStateMessage &AMsg);

protected:
    TDevTypes fDevTypes;

private:
    friend class TManagerProtoServer;
    // The server this manager was added to (registration goes there).
    TManagerProtoServer *FServer = nullptr;
};

// Tagger kits: TAGER, RK_7, VANTO, SKR.
class TTaggersProtoClient : public TDevicesProtoClient
{
public:
    TTaggersProtoClient();
};

// Multi-function game devices (they report miniQV).
class TDravikProtoClient : public TDevicesProtoClient
{
public:
    TDravikProtoClient();
};

// Control points.
class TKTKelmosProtoClient : public TDevicesProtoClient
{
public:
    TKTKelmosProtoClient();
};

// Game stations.
class TQVProtoCient : public TDevicesProtoClient
{
public:
    TQVProtoCient();
};

class TManagerProtoServer
{
public:
    // ATime stands in for the tick clock of the reliable-UDP timing in tests.
    explicit TManagerProtoServer(TRudpTime ATime = {});
    ~TManagerProtoServer();
    TManagerProtoServer(const TManagerProtoServer &) = delete;
    TManagerProtoServer &operator=(const TManagerProtoServer &) = delete;

    // Starts the UDP listener, then the TCP listener. Throws Exception when
    // either cannot listen, the TCP one then left unstarted when the UDP
    // one failed; FailedPort() names the port that failed.
    void Start();
    void Stop();
    bool Active() const;
    quint16 FailedPort() const { return FFailedPort; }

    void AddDeviceProtoClient(TDevicesProtoClient *ADevicesProtoClient);
    void RemoveDeviceProtoClient(TDevicesProtoClient *ADevicesProtoClient);

    IDeviceApi GetTaggerConnection(int ATaggerID) const;
    IDeviceApi GetDravikConnection(int ADravikID) const;
    IDeviceApi GetKTKelmoConnection(int AKTKelmoID) const;
    IDeviceApi GetQVConnection(int AQVID) const;
    IDeviceApi GetCleintBySerialNumber(int ASerialNum) const;

    TTaggerBroadcastGroup &AllClients() { return FAllClients; }
    // Handlers the server does not use may be assigned by other parts.
    TTaggerDispatcher &Events() { return *FEvents; }

    quint16 UDPDataPort() const { return FUDPListener->DataPort(); }
    void SetUDPDataPort(quint16 AValue) { FUDPListener->SetDataPort(AValue); }
    quint16 DiscoveryPort() const { return FUDPListener->DiscoveryPort(); }
    void SetDiscoveryPort(quint16 AValue) { FUDPListener->SetDiscoveryPort(AValue); }
    quint16 TCPDataPort() const { return FTCPListener->Port(); }
    void SetTCPDataPort(quint16 AValue) { FTCPListener->SetPort(AValue); }
    // The local address of all three sockets; any IPv4 address unless set.
    void SetAddress(const QHostAddress &AValue);
    TUDPListener &UDPListener() { return *FUDPListener; }
    TTCPListener &TCPListener() { return *FTCPListener; }

    // The registration a manager's hello asks for (the base
    // HelloFromDevReceived): the device's number, type and serial number
    // are stored in its API and it enters the tables; an older connection
    // with the same serial number (other than 0, none reported) is
    // unregistered, reported gone to its managers at once, and closed.
    void RegisterDevice(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg);

    // The number range of a device type's kind (kits 1–127, control points
    // 1–4, game stations and multi-function devices 1–8); false for a type
    // that no table holds.
    static bool DeviceRange(TDevType AType, int &AMin, int &AMax);

private:
    friend class TDevicesProtoClient;
    using TTable = QHash<int, IDeviceApi>;

    void AssignHandlers();
    TTable *TableOf(TDevType AType);
    const TTable *TableOf(TDevType AType) const;
    void Unregister(const IDeviceApi &AApi);
    void HelloReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg);
    void CloseReceived(const ITaggerApi &AClient);
    // Calls AOperation on every manager (in order) whose types hold the
    // sender's, or on every manager when AAll; catches and logs each
    // manager's failure.
    template <class F>
    void Route(const ITaggerApi &AClient, const char *AOperation, bool AAll, F AOperationCall);

    std::shared_ptr<TTaggerDispatcher> FEvents;
    std::unique_ptr<TUDPListener> FUDPListener;
    std::unique_ptr<TTCPListener> FTCPListener;
    TTable FTaggersByID;
    TTable FDravikByID;
    TTable FKTKelmoByID;
    TTable FQVByID;
    TTable FClientsBySerialNum;
    TTaggerBroadcastGroup FAllClients;
    QList<TDevicesProtoClient *> fDevicesProtoClientList;
    quint16 FFailedPort = 0;
};

// The program's one device server, made on first use; freed by
// FreeManagerProtoServer() during shut-down.
TManagerProtoServer *GetManagerProtoServer();
void FreeManagerProtoServer();

} // namespace tlx

/*
 * Runs a UDP and a TCP listener behind one dispatcher and passes device events on to the managers
 * that have joined. A hello is checked for its device number and offered to every manager; the
 * base class handler then calls RegisterDevice(), which files the connection by serial number and
 * by kind and number. Other events go only to managers whose device types include the connection's
 * type, so they depend on a hello having set it. A close is reported to the managers first and
 * then clears the tables.
 */
#include "protocol/manager_proto_server.h"

#include "foundation/log_files.h"

namespace tlx {

namespace {

// Gives null when the connection is not a TTaggerApiWithDevice; callers have to allow for that.
IDeviceApi AsDevice(const ITaggerApi &AClient)
{
    return std::dynamic_pointer_cast<TTaggerApiWithDevice>(AClient);
}

TDevType DevTypeOf(const ITaggerApi &AClient)
{
    const IDeviceApi api = AsDevice(AClient);
    return api ? api->GetDevType() : UNKNOWN;
}

TManagerProtoServer *GManagerProtoServer = nullptr;

} // namespace

// ---- TDevicesProtoClient --------------------------------------------------

TDevicesProtoClient::TDevicesProtoClient(TDevTypes ADevTypes)
    : fDevTypes(ADevTypes)
{
}

// FServer is null here if the manager never joined a server or if the server was destroyed first.
// removeAll() is used because AddDeviceProtoClient() does not stop a manager from being listed
// twice.
TDevicesProtoClient::~TDevicesProtoClient()
{
    // A manager that forgot to remove itself must not be called once gone.
    if (FServer)
        FServer->fDevicesProtoClientList.removeAll(this);
}

void TDevicesProtoClient::DoSocketDisconnect(const ITaggerApi &) {}
void TDevicesProtoClient::PingReceived(const ITaggerApi &) {}

// This handler is what registers a device: the server itself only passes the hello on. Since a
// hello reaches every manager, it may run several times for one hello; RegisterDevice() takes the
// connection out and files it again, so the tables end up the same. A manager that overrides this
// must still see to the registration if it needs the connection in the tables. Without a server of
// its own it uses the global one.
void TDevicesProtoClient::HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg)
{
    TManagerProtoServer *server = FServer ? FServer : GetManagerProtoServer();
    server->RegisterDevice(AClient, AMsg);
}

void TDevicesProtoClient::StatFromKitReceived(const ITaggerApi &, const IStatFromKitMessage &) {}
void TDevicesProtoClient::SettingsTulex25Received(const ITaggerApi &, const ISettingsTulex25Message &) {}
void TDevicesProtoClient::StatByIdReceived(const ITaggerApi &, const IStatByIdMessage &) {}
void TDevicesProtoClient::ResponseBatteryLevelReceived(const ITaggerApi &, const IResponseBatteryLevelMessage &) {}
void TDevicesProtoClient::ErrorReceived(const ITaggerApi &, const IErrorMessage &) {}
void TDevicesProtoClient::WinTeamColorReceived(const ITaggerApi &, const IWinTeamColorMessage &) {}
void TDevicesProtoClient::CurrentCaptureColorTeamReceived(const ITaggerApi &, const ICurrentCaptureColorTeamMessage &) {}
void TDevicesProtoClient::CaptureRateInPercentReceived(const ITaggerApi &, const ICaptureRateInPercentMessage &) {}
void TDevicesProtoClient::TimeHoldByTeamReceived(const ITaggerApi &, const ITimeHoldByTeamMessage &) {}
void TDevicesProtoClient::RemainTimeToWinReceived(const ITaggerApi &, const IRemainTimeToWinMessage &) {}
void TDevicesProtoClient::CurrentHealthReceived(const ITaggerApi &, const ICurrentHealthMessage &) {}
void TDevicesProtoClient::GameStatusDevReceived(const ITaggerApi &, const IGameStatusDevMessage &) {}
void TDevicesProtoClient::ChangeIdReceived(const ITaggerApi &, const IChangeIdMessage &) {}
void TDevicesProtoClient::BombStatusReceived(const ITaggerApi &, const IBombStatusMessage &) {}
void TDevicesProtoClient::FlagTakenReceived(const ITaggerApi &, const IFlagTakenMessage &) {}
void TDevicesProtoClient::FlagReceivedReceived(const ITaggerApi &, const IFlagReceivedMessage &) {}
void TDevicesProtoClient::FlagStateReceived(const ITaggerApi &, const ISetFlagStateMessage &) {}

// Four device types count as taggers; they also share one table and one number range in the
// server.
TTaggersProtoClient::TTaggersProtoClient()
    : TDevicesProtoClient(TDevTypes{TAGER, RK_7, VANTO, SKR})
{
}

TDravikProtoClient::TDravikProtoClient()
    : TDevicesProtoClient(TDevTypes{miniQV})
{
}

TKTKelmosProtoClient::TKTKelmosProtoClient()
    : TDevicesProtoClient(TDevTypes{KTK})
{
}

TQVProtoCient::TQVProtoCient()
    : TDevicesProtoClient(TDevTypes{QV})
{
}

// ---- TManagerProtoServer --------------------------------------------------

TManagerProtoServer::TManagerProtoServer(TRudpTime ATime)
    : FEvents(std::make_shared<TTaggerDispatcher>())
    , FUDPListener(std::make_unique<TUDPListener>(std::move(ATime)))
    , FTCPListener(std::make_unique<TTCPListener>())
{
    FUDPListener->OnNewProtoConnection = [](TBaseListener *, const IProtoConnection &) {};
    FTCPListener->OnNewProtoConnection = [](TBaseListener *, const IProtoConnection &) {};
    const auto descriptor = std::make_shared<TTaggerProtoDescriptor>();
    // Both listeners get the same descriptor and dispatcher, so an event is handled alike
    // whichever transport it came by. The API class is the one AsDevice() casts to; with another,
    // connections could not be registered.
    for (TBaseListener *listener : {static_cast<TBaseListener *>(FUDPListener.get()),
                                    static_cast<TBaseListener *>(FTCPListener.get())}) {
        listener->SetApiClass(TTaggerApiWithDevice::ApiClass());
        listener->SetDescriptor(descriptor);
        listener->SetDispatcher(FEvents);
    }
    AssignHandlers();

    FUDPListener->SetLogPath(GetLogDir());
    FUDPListener->SetLogEnabled(true);
    // UDP discovery and TCP can both use 4000, because the two protocols have separate port
    // spaces.
    FUDPListener->SetDataPort(4050);
    FUDPListener->SetDiscoveryPort(4000);
    FTCPListener->SetPort(4000);
    FTCPListener->SetLogPath(GetLogDir());
    FTCPListener->SetLogEnabled(true);
}

// The order matters. Managers are still listed while the connections close, so a close reported at
// once still reaches them. Then they lose their pointer to the server, which keeps their own
// destructors from using it later. The handlers capture this server, so they are replaced before
// the members go, and the listeners are freed last.
TManagerProtoServer::~TManagerProtoServer()
{
    Stop();
    FAllClients.Close();
    for (TDevicesProtoClient *manager : std::as_const(fDevicesProtoClientList))
        manager->FServer = nullptr;
    fDevicesProtoClientList.clear();
    // Connections still held elsewhere must not call back into a freed server.
    *FEvents = TTaggerDispatcher();
    FTaggersByID.clear();
    FDravikByID.clear();
    FKTKelmoByID.clear();
    FQVByID.clear();
    FClientsBySerialNum.clear();
    FAllClients.Clear();
    FUDPListener.reset();
    FTCPListener.reset();
}

void TManagerProtoServer::SetAddress(const QHostAddress &AValue)
{
    FUDPListener->SetAddress(AValue);
    FTCPListener->SetAddress(AValue);
}

// Throws when either listener fails, with FFailedPort naming the port; 0 means no failure. If UDP
// fails, TCP is not tried.
void TManagerProtoServer::Start()
{
    FFailedPort = 0;
    try {
        FUDPListener->Start();
    } catch (...) {
        // The UDP listener works with two ports. When it does not say which one failed, the data
        // port is reported.
        FFailedPort = FUDPListener->FailedPort() ? FUDPListener->FailedPort() : FUDPListener->DataPort();
        throw;
    }
    FTCPListener->Start();
    // A TCP failure is recognised by the listener not being active, and is turned into an
    // exception here so that callers handle both transports alike. Stop() ends both.
    if (!FTCPListener->Active()) {
        FFailedPort = FTCPListener->Port();
        throw Exception(QStringLiteral("TCP listen on port %1 failed").arg(FFailedPort), "ESocketError");
    }
}

void TManagerProtoServer::Stop()
{
    FUDPListener->Stop();
    FTCPListener->Stop();
}

bool TManagerProtoServer::Active() const
{
    return FUDPListener->Active() && FTCPListener->Active();
}

// Null is ignored. The manager is not owned; the back pointer set here is what lets its destructor
// leave the list.
void TManagerProtoServer::AddDeviceProtoClient(TDevicesProtoClient *ADevicesProtoClient)
{
    if (!ADevicesProtoClient)
        return;
    ADevicesProtoClient->FServer = this;
    fDevicesProtoClientList.append(ADevicesProtoClient);
}

void TManagerProtoServer::RemoveDeviceProtoClient(TDevicesProtoClient *ADevicesProtoClient)
{
    fDevicesProtoClientList.removeOne(ADevicesProtoClient);
}

// Like the other lookups, gives null when no connection is filed under the number.
IDeviceApi TManagerProtoServer::GetTaggerConnection(int ATaggerID) const
{
    return FTaggersByID.value(ATaggerID);
}

IDeviceApi TManagerProtoServer::GetDravikConnection(int ADravikID) const
{
    return FDravikByID.value(ADravikID);
}

IDeviceApi TManagerProtoServer::GetKTKelmoConnection(int AKTKelmoID) const
{
    return FKTKelmoByID.value(AKTKelmoID);
}

IDeviceApi TManagerProtoServer::GetQVConnection(int AQVID) const
{
    return FQVByID.value(AQVID);
}

// Number 0 finds the device that last registered without a serial number, not a particular one.
IDeviceApi TManagerProtoServer::GetCleintBySerialNumber(int ASerialNum) const
{
    return FClientsBySerialNum.value(ASerialNum);
}

// Both limits are inclusive. For a type without a range the result is false and AMin and AMax stay
// as they were.
bool TManagerProtoServer::DeviceRange(TDevType AType, int &AMin, int &AMax)
{
    switch (AType) {
    case TAGER:
    case RK_7:
    case VANTO:
    case SKR:
        AMin = 1;
        AMax = MaxPlayerId;
        return true;
    case KTK:
        AMin = TTLXKTKelmoDeviceSet::Low;
        AMax = TTLXKTKelmoDeviceSet::High;
        return true;
    case QV:
        AMin = TTLXQVDeviceSet::Low;
        AMax = TTLXQVDeviceSet::High;
        return true;
    case miniQV:
        AMin = TTLXDravikDeviceSet::Low;
        AMax = TTLXDravikDeviceSet::High;
        return true;
    default:
        return false;
    }
}

// Shares the switch of the const overload; casting const away is valid because this object is not
// const here.
TManagerProtoServer::TTable *TManagerProtoServer::TableOf(TDevType AType)
{
    return const_cast<TTable *>(std::as_const(*this).TableOf(AType));
}

// Null means the type has no table by number; such a device is still found by its serial number.
const TManagerProtoServer::TTable *TManagerProtoServer::TableOf(TDevType AType) const
{
    switch (AType) {
    case TAGER:
    case RK_7:
    case VANTO:
    case SKR:
        return &FTaggersByID;
    case KTK:
        return &FKTKelmoByID;
    case QV:
        return &FQVByID;
    case miniQV:
        return &FDravikByID;
    default:
        return nullptr;
    }
}

// Files the connection under the hello's values. The old entries must go before the setters run,
// because Unregister() finds them by the values the connection holds at that moment: a device
// going from number 5 to 7 would otherwise stay listed under 5 as well. An earlier connection with
// the same nonzero serial number is taken as the same device reconnecting, and is retired.
void TManagerProtoServer::RegisterDevice(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg)
{
    const IDeviceApi api = AsDevice(AClient);
    if (!api || !AMsg)
        return;

    // A repeated hello on the same connection moves it to the hello's
    // values; the connection itself stays open.
    Unregister(api);
    // Serial number 0 is a device that reported none (the field is left out
    // on the wire). Two such devices taking each other over would knock each
    // other off for ever, each reconnecting in turn; they both stay.
    const int serial = AMsg->GetSerialNumber();
    const IDeviceApi old = serial != 0 ? FClientsBySerialNum.value(serial) : IDeviceApi();
    if (old && old != api) {
        Unregister(old);
        // Its managers hear of its end now, before this hello takes effect:
        // a close reported only after it (the reliable-UDP one waits for the
        // datagram to be done) would mark the device gone while connected.
        // Its own close, whenever it comes, then reaches no manager.
        const ITaggerApi gone = old;
        // Has to run while the old connection still has its type, since Route() selects the
        // managers by it.
        Route(gone, "DoSocketDisconnect", false,
              [&](TDevicesProtoClient *AManager) { AManager->DoSocketDisconnect(gone); });
        // Set before Close(), so that even a close reported from inside that call finds the type
        // already UNKNOWN. Unregister() above needed the real type to find the table.
        old->SetDevType(UNKNOWN);
        old->Close();
    }

    api->SetDeviceID(AMsg->GetDeviceId());
    api->SetDevType(AMsg->GetDevtype());
    api->SetSerialNumber(AMsg->GetSerialNumber());

    // Devices without a serial number share key 0, where the latest one replaces the one before.
    // Unregister() compares the connection itself, so the end of an older one leaves the newer
    // entry alone.
    FClientsBySerialNum.insert(api->GetSerialNumber(), api);
    // The latest hello wins a device number: a connection with another serial number but the same
    // kind and number is replaced in this table, while its serial entry stays.
    if (TTable *table = TableOf(api->GetDevType()))
        table->insert(api->GetDeviceID(), api);
    if (!FAllClients.Contains(AClient))
        FAllClients.Add(AClient);
}

// Looks the entries up by the connection's current serial number, type and device number, so call
// it before changing any of these. If A held number 5 and B has since taken it, the entry for 5
// holds B and A's end does not remove it. Null and connections never registered do no harm.
void TManagerProtoServer::Unregister(const IDeviceApi &AApi)
{
    if (!AApi)
        return;
    // Entries that meanwhile belong to another connection stay.
    const auto serial = FClientsBySerialNum.constFind(AApi->GetSerialNumber());
    if (serial != FClientsBySerialNum.cend() && serial.value() == AApi)
        FClientsBySerialNum.remove(AApi->GetSerialNumber());
    if (TTable *table = TableOf(AApi->GetDevType())) {
        const auto entry = table->constFind(AApi->GetDeviceID());
        if (entry != table->cend() && entry.value() == AApi)
            table->remove(AApi->GetDeviceID());
    }
    FAllClients.Remove(AApi);
}

// Calls AOperationCall for each manager that handles the connection's type, or for all of them
// when AAll is set. The type is read once at the start, so a handler that changes it does not
// alter who else gets this event. AOperation only names the event in the error log.
template <class F>
void TManagerProtoServer::Route(const ITaggerApi &AClient, const char *AOperation, bool AAll, F AOperationCall)
{
    const TDevType type = DevTypeOf(AClient);
    // A manager may add or remove managers from its handler.
    const QList<TDevicesProtoClient *> managers = fDevicesProtoClientList;
    for (TDevicesProtoClient *manager : managers) {
        // Only the pointer is compared, so a manager that an earlier handler removed or destroyed
        // is skipped without being touched. One added meanwhile is not in the copy and gets its
        // first event next time.
        if (!fDevicesProtoClientList.contains(manager))
            continue;
        if (!AAll && !manager->fDevTypes.Contains(type))
            continue;
        // The try block is inside the loop so that an exception in one manager is logged and the
        // rest still get the event.
        try {
            AOperationCall(manager);
        } catch (const Exception &e) {
            GetLogFile()->WriteError(QStringLiteral("TManagerProtoServer.%1: exception %2, %3")
                                         .arg(QLatin1String(AOperation), e.ClassName(), e.Message()));
        } catch (const std::exception &e) {
            GetLogFile()->WriteError(QStringLiteral("TManagerProtoServer.%1: exception std::exception, %2")
                                         .arg(QLatin1String(AOperation), QString::fromLocal8Bit(e.what())));
        }
    }
}

void TManagerProtoServer::HelloReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg)
{
    if (!AMsg)
        return;
    int low = 0, high = 0;
    const int id = AMsg->GetDeviceId();
    // Types without a range are let through with any number; they have no table by number either.
    if (DeviceRange(AMsg->GetDevtype(), low, high) && (id < low || id > high)) {
        // Refused here, before any manager registers it or indexes by it.
        const QString text = QStringLiteral("Hello refused: device number %1 is outside %2..%3 for device type %4 "
                                            "(serial number %5)")
                                 .arg(id)
                                 .arg(low)
                                 .arg(high)
                                 .arg(int(AMsg->GetDevtype()))
                                 .arg(AMsg->GetSerialNumber());
        AClient->Connection().Log(text);
        GetLogFile()->WriteWarning(QStringLiteral("TManagerProtoServer: ") + text);
        AClient->Close();
        return;
    }
    // Goes to all managers, because the type is only set by RegisterDevice() further on; filtering
    // by type would leave a new connection's first hello with no taker.
    Route(AClient, "HelloFromDevReceived", true,
          [&](TDevicesProtoClient *AManager) { AManager->HelloFromDevReceived(AClient, AMsg); });
}

// The managers go first, so that during their handlers the connection can still be found in the
// tables. Unregister() accepts the null that AsDevice() gives for other connections.
void TManagerProtoServer::CloseReceived(const ITaggerApi &AClient)
{
    Route(AClient, "DoSocketDisconnect", false,
          [&](TDevicesProtoClient *AManager) { AManager->DoSocketDisconnect(AClient); });
    // Whatever a manager did, the tables let go of the connection.
    Unregister(AsDevice(AClient));
}

void TManagerProtoServer::AssignHandlers()
{
    TTaggerDispatcher &events = *FEvents;
    events.OnClose = [this](const ITaggerApi &AClient) { CloseReceived(AClient); };
    events.OnError = [](const ITaggerApi &, int32_t) {};
    events.OnHelloFromDevReceived = [this](const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg) {
        HelloReceived(AClient, AMsg);
    };
    // Filtered by type like the game messages: pings from a connection whose type is UNKNOWN reach
    // none of the managers defined above.
    events.OnPingReceived = [this](const ITaggerApi &AClient) {
        Route(AClient, "PingReceived", false, [&](TDevicesProtoClient *AManager) { AManager->PingReceived(AClient); });
    };

// Event names both the dispatcher's handler and the manager's method, M the message interface.
// TLX_ROUTE(Error, Error) sets OnErrorReceived, takes an IErrorMessage, calls ErrorReceived() on
// the managers of that type and logs failures as "ErrorReceived".
#define TLX_ROUTE(Event, M)                                                                              \
    events.On##Event##Received = [this](const ITaggerApi &AClient, const I##M##Message &AMsg) {                \
        Route(AClient, #Event "Received", false,                                                              \
              [&](TDevicesProtoClient *AManager) { AManager->Event##Received(AClient, AMsg); });               \
    };
    // A new device message needs a line here as well as its virtual method in TDevicesProtoClient.
    TLX_ROUTE(StatFromKit, StatFromKit)
    TLX_ROUTE(SettingsTulex25, SettingsTulex25)
    TLX_ROUTE(StatById, StatById)
    TLX_ROUTE(ResponseBatteryLevel, ResponseBatteryLevel)
    TLX_ROUTE(Error, Error)
    TLX_ROUTE(WinTeamColor, WinTeamColor)
    TLX_ROUTE(CurrentCaptureColorTeam, CurrentCaptureColorTeam)
    TLX_ROUTE(CaptureRateInPercent, CaptureRateInPercent)
    TLX_ROUTE(TimeHoldByTeam, TimeHoldByTeam)
    TLX_ROUTE(RemainTimeToWin, RemainTimeToWin)
    TLX_ROUTE(CurrentHealth, CurrentHealth)
    TLX_ROUTE(GameStatusDev, GameStatusDev)
    TLX_ROUTE(ChangeId, ChangeId)
    TLX_ROUTE(BombStatus, BombStatus)
    TLX_ROUTE(FlagTaken, FlagTaken)
    TLX_ROUTE(FlagReceived, FlagReceived)
#undef TLX_ROUTE
}

// Created on first use, which may also be a hello handled by a manager that has no server. No lock
// guards the creation. A call after FreeManagerProtoServer() builds a new server, not yet started
// and without managers.
TManagerProtoServer *GetManagerProtoServer()
{
    if (!GManagerProtoServer)
        GManagerProtoServer = new TManagerProtoServer();
    return GManagerProtoServer;
}

// May be called when no server exists. The pointer is cleared only after the destructor has run,
// so a call to GetManagerProtoServer() during the shutdown does not create a second server.
void FreeManagerProtoServer()
{
    delete GManagerProtoServer;
    GManagerProtoServer = nullptr;
}

} // namespace tlx

/*
 * Routes the reports of KTKelmo devices: the manager finds the adaptor by device number, and the
 * adaptor stores the values and passes state reports to its panel when it has one. State reports
 * are kept twice, in a Get_ set and in a Last_ set that can be started afresh. Winning teams and
 * player counts also go into the statistics. InitKTKelmoAdaptors must have created the adaptors
 * before reports arrive, because the handlers use the adaptor they look up directly.
 */
#include "game/ktkelmo_adaptor.h"

#include "game/control_statistic_box.h"

namespace tlx {

// ---- TKTKelmoAdaptor ----------------------------------------------------

TKTKelmoAdaptor::TKTKelmoAdaptor(TManagerKTKelmo *AOwner, int ADeviceID, int APingIntervalMs)
    : TTLXAdaptorProto(AOwner, ADeviceID, APingIntervalMs)
    , Get_GameStatusDevMessage(NewGameStatusDevMessage())
    , Get_WinTeamColorMessage(NewWinTeamColorMessage())
    , Get_CurrentCaptureColorTeamMessage(NewCurrentCaptureColorTeamMessage())
    , Get_CaptureRateInPercentMessage(NewCaptureRateInPercentMessage())
    , Get_TimeHoldByTeamMessage(NewTimeHoldByTeamMessage())
    , Get_RemainTimeToWinMessage(NewRemainTimeToWinMessage())
    , Get_CurrentHealthMessage(NewCurrentHealthMessage())
    , Get_HelloFromDevMessage(NewHelloFromDevMessage())
{
    // The initialiser list creates the Get_ messages alone; this call creates the Last_ ones,
    // which the report handlers write to without a null test.
    ResetLastMessages();
}

TKTKelmoAdaptor::~TKTKelmoAdaptor()
{
    delete FPanel;
    FPanel = nullptr;
}

void TKTKelmoAdaptor::SetOnline(bool Value) { ChangeOnline(Value, QStringLiteral("KTKelmo ")); }

IDeviceApi TKTKelmoAdaptor::Connection() const
{
    TManagerProtoServer *server = Server();
    return server ? server->GetKTKelmoConnection(FDeviceID) : nullptr;
}

void TKTKelmoAdaptor::ResetLastMessages()
{
    Last_GameStatusDevMessage = NewGameStatusDevMessage();
    Last_WinTeamColorMessage = NewWinTeamColorMessage();
    Last_CurrentCaptureColorTeamMessage = NewCurrentCaptureColorTeamMessage();
    Last_CaptureRateInPercentMessage = NewCaptureRateInPercentMessage();
    Last_TimeHoldByTeamMessage = NewTimeHoldByTeamMessage();
    Last_RemainTimeToWinMessage = NewRemainTimeToWinMessage();
    Last_CurrentHealthMessage = NewCurrentHealthMessage();
    // A reset leaves the colour at 4 until the next capture report overwrites it. This must follow
    // the creation of the new message, or the value would be lost with the old one.
    Last_CurrentCaptureColorTeamMessage->SetCaptureTeamColor(4);
}

void TKTKelmoAdaptor::HelloFromDevReceived(const ITaggerApi &, const IHelloFromDevMessage &AMsg)
{
    // Copied field by field into the adaptor's own message. There is no Last_ copy, so
    // ResetLastMessages leaves the hello values alone.
    THelloFromDevMessage &kept = *Get_HelloFromDevMessage;
    kept.SetDeviceId(AMsg->GetDeviceId());
    kept.SetKitTick(AMsg->GetKitTick());
    kept.SetWasEarlyConnected(AMsg->GetWasEarlyConnected());
    kept.SetFirmwareVersion(AMsg->GetFirmwareVersion());
    kept.SetGlobalChanges(AMsg->GetGlobalChanges());
    kept.SetMinorChanges(AMsg->GetMinorChanges());
    kept.SetDevtype(AMsg->GetDevtype());
    kept.SetSerialNumber(AMsg->GetSerialNumber());
}

// Every value of a state report goes into both copies.
#define TLX_KEEP_BOTH(Event, M)                                                                     \
    void TKTKelmoAdaptor::Event##Received(const ITaggerApi &AClient, const I##M##Message &AMsg)     \
    {                                                                                               \
        CopyKept(*Get_##M##Message, *AMsg);                                                         \
        CopyKept(*Last_##M##Message, *AMsg);                                                        \
        if (FPanel)                                                                                 \
            FPanel->Event##Received(AClient, AMsg);                                                 \
    }
// Each line defines one handler: GameStatusDevReceived fills Get_GameStatusDevMessage and
// Last_GameStatusDevMessage, then calls the panel. The copies come first, so a panel that reads
// the adaptor finds the new values.
TLX_KEEP_BOTH(GameStatusDev, GameStatusDev)
TLX_KEEP_BOTH(CurrentCaptureColorTeam, CurrentCaptureColorTeam)
TLX_KEEP_BOTH(CaptureRateInPercent, CaptureRateInPercent)
TLX_KEEP_BOTH(TimeHoldByTeam, TimeHoldByTeam)
TLX_KEEP_BOTH(RemainTimeToWin, RemainTimeToWin)
TLX_KEEP_BOTH(CurrentHealth, CurrentHealth)
#undef TLX_KEEP_BOTH

void TKTKelmoAdaptor::WinTeamColorReceived(const ITaggerApi &AClient, const IWinTeamColorMessage &AMsg)
{
    // Kept apart from the macro because a win report also feeds the team statistics. It is not
    // compared with the last one, so two reports for the same team make two statistic calls.
    Get_WinTeamColorMessage->SetWinTeam(AMsg->GetWinTeam());
    Last_WinTeamColorMessage->SetWinTeam(AMsg->GetWinTeam());
    // In every mode, also outside a game.
    AddTeamStatistic(AMsg->GetWinTeam(), cspKTKelmo_CountWinTeam);
    if (FPanel)
        FPanel->WinTeamColorReceived(AClient, AMsg);
}

// Nothing is kept per adaptor; the manager's handler of the same name records the count after
// calling this.
void TKTKelmoAdaptor::StatByIdReceived(const ITaggerApi &, const IStatByIdMessage &) {}

// ---- TManagerKTKelmo ----------------------------------------------------

TManagerKTKelmo::TManagerKTKelmo(int APingIntervalMs)
    : FPingIntervalMs(APingIntervalMs)
{
    ResetAllStatistic();
}

// The adaptors hold a pointer to this manager as their owner, so they are freed while it still
// stands.
TManagerKTKelmo::~TManagerKTKelmo() { fKTKelmoList.Clear(); }

void TManagerKTKelmo::InitKTKelmoAdaptors()
{
    // OnAddKTKelmoAdaptor must be assigned before this call, since it is handed over here.
    fKTKelmoList.Init(
        AdaptorCount, [this](int AID) { return std::make_unique<TKTKelmoAdaptor>(this, AID, FPingIntervalMs); },
        OnAddKTKelmoAdaptor);
}

void TManagerKTKelmo::ResetAllStatistic()
{
    for (const auto &adaptor : fKTKelmoList)
        if (adaptor->Panel())
            adaptor->Panel()->ResetFrameData();
}

void TManagerKTKelmo::AllStopEvent()
{
    for (const auto &adaptor : fKTKelmoList)
        if (adaptor->Panel())
            adaptor->Panel()->SetLastStateInGame(false);
}

TKTKelmoAdaptor *TManagerKTKelmo::AdaptorOf(const ITaggerApi &AClient) const
{
    return GetKTKelmoAdaptor(DeviceIdOf(AClient));
}

void TManagerKTKelmo::DoSocketDisconnect(const ITaggerApi &AClient) { AdaptorDisconnected(*AdaptorOf(AClient), AClient); }

void TManagerKTKelmo::PingReceived(const ITaggerApi &AClient) { AdaptorOf(AClient)->DoPing(); }

void TManagerKTKelmo::HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg)
{
    // A null message or another device type ends here, before the base class or an adaptor sees
    // it.
    if (!AMsg || AMsg->GetDevtype() != KTK)
        return;
    TKTKelmosProtoClient::HelloFromDevReceived(AClient, AMsg);
    // The number comes from the message, not from the client as in the other handlers. The hello
    // is stored before OnKTKelmoConnect runs, so a listener can read it from the adaptor.
    TKTKelmoAdaptor *adaptor = GetKTKelmoAdaptor(AMsg->GetDeviceId());
    AdaptorHelloAccepted(*adaptor, AClient, AMsg);
    adaptor->HelloFromDevReceived(AClient, AMsg);
    if (OnKTKelmoConnect)
        OnKTKelmoConnect(this, AMsg->GetDeviceId());
}

void TManagerKTKelmo::StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg)
{
    TKTKelmoAdaptor *adaptor = AdaptorOf(AClient);
    adaptor->StatByIdReceived(AClient, AMsg);
    // The message's id picks the player and the device picks the statistic. Device numbers count
    // from 1 here: device 1 gives offset 0 from pspKTKelmo1_SymmaZahvatov, device 3 gives offset
    // 2.
    SetPlayerStatistic(AMsg->GetId(), PlayerStatisticOf(pspKTKelmo1_SymmaZahvatov, adaptor->DeviceID() - 1),
                       AMsg->GetShotsNumber());
}

void TManagerKTKelmo::ResponseBatteryLevelReceived(const ITaggerApi &AClient,
                                                   const IResponseBatteryLevelMessage &AMsg)
{
    // The battery level goes straight to the panel and is not stored in the adaptor, so without a
    // panel the report is dropped.
    TKTKelmoAdaptor *adaptor = AdaptorOf(AClient);
    if (adaptor->Panel())
        adaptor->Panel()->ResponseBatteryLevelReceived(AClient, AMsg);
}

#define TLX_TO_ADAPTOR(Event, M)                                                                    \
    void TManagerKTKelmo::Event##Received(const ITaggerApi &AClient, const I##M##Message &AMsg)     \
    {                                                                                               \
        AdaptorOf(AClient)->Event##Received(AClient, AMsg);                                         \
    }
TLX_TO_ADAPTOR(WinTeamColor, WinTeamColor)
TLX_TO_ADAPTOR(CurrentCaptureColorTeam, CurrentCaptureColorTeam)
TLX_TO_ADAPTOR(CaptureRateInPercent, CaptureRateInPercent)
TLX_TO_ADAPTOR(TimeHoldByTeam, TimeHoldByTeam)
TLX_TO_ADAPTOR(RemainTimeToWin, RemainTimeToWin)
TLX_TO_ADAPTOR(CurrentHealth, CurrentHealth)
TLX_TO_ADAPTOR(GameStatusDev, GameStatusDev)
#undef TLX_TO_ADAPTOR

} // namespace tlx

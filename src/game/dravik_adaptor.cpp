/*
 * Routes the reports of the multi-function devices to the adaptor with the connection's device
 * number and books them in the game. The manager gets a server event first; the adaptor then
 * updates its kept messages, the statistics or the kit that carries a flag, and a panel that is
 * told of the event comes last. The adaptors must be made before the first event, because a lookup
 * in an empty list throws. The mode kept from the last status report decides whether wins and hits
 * count for a base.
 */
#include "game/dravik_adaptor.h"

#include "foundation/utils.h"
#include "game/additional_device_params.h"
#include "game/engine_play_station.h"
#include "game/main_form_services.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"
#include "game/control_statistic_box.h"

namespace tlx {

namespace {

// A flag report names a kit only within 1..127; with any other number no
// kit and no team is changed.
bool IsKitNumber(int AKit) { return AKit >= 1 && AKit <= MaxPlayerId; }

// The flag colour of this device's flag settings in the running scenario;
// 4 (none) without one.
int FlagColour(int ADeviceID)
{
    IMainForm *form = MainForm();
    TTLXScene *scene = form ? form->Scene() : nullptr;
    const TDravikParams *params = scene ? scene->Scenariy()->DravikParamsList().GetDravikByID(ADeviceID) : nullptr;
    return params ? params->SettingsFlagModeMessage->GetOwnerTeamColor() : 4;
}

// The one gate for both flag reports: null for a number out of range, without a kit manager or
// without a kit, and the callers then change nothing.
TTLXTagerComplect *FlagKit(int AKit)
{
    TManagerTagersClass *kits = IsKitNumber(AKit) ? GetManagerTagers() : nullptr;
    return kits ? kits->GetTagerComplect(AKit) : nullptr;
}

void FlagKitTaken(int AKit, int AFlag, int ADeviceID)
{
    TTLXTagerComplect *kit = FlagKit(AKit);
    if (!kit)
        return;
    // Counted for the team of the kit that takes the flag, not for the flag's owner.
    AddTeamStatistic(CommandTypeToTeamColor(kit->CommandType()), cspDravik_HasNumberOfFlagsCapture);
    // Flag 3 taken at device 2 is kept as {3, owner colour, 2}. It is filled in before the kit is
    // marked as carrying, so the updates that follow find both set.
    kit->WhatFlagHas() = TWhatFlagHas{AFlag, FlagColour(ADeviceID), ADeviceID};
    kit->SetPlayer_Has_Flag(true);
    TManagerTagersClass *kits = kit->Owner();
    kits->UpdateFlagHasTager(AKit);
    ++kit->fCaptureFlagCount;
    kits->UpdateStatisticTagers();
}

void FlagKitDelivered(int AKit)
{
    TTLXTagerComplect *kit = FlagKit(AKit);
    if (!kit)
        return;
    AddTeamStatistic(CommandTypeToTeamColor(kit->CommandType()), cspDravik_HasNumberOfFlags);
    // Only the carrying mark is changed here; WhatFlagHas is not written, so do not take it alone
    // as a sign that a kit holds a flag.
    kit->SetPlayer_Has_Flag(false);
    TManagerTagersClass *kits = kit->Owner();
    kits->UpdateFlagHasTager(AKit);
    ++kit->fDeleaveryFlagCount;
    kits->UpdateStatisticTagers();
}

} // namespace

// ---- TDravikAdaptor -------------------------------------------------------

TDravikAdaptor::TDravikAdaptor(TManagerDravik *AOwner, int ADeviceID, int APingIntervalMs)
    : TTLXAdaptorProto(AOwner, ADeviceID, APingIntervalMs)
    , Get_GameStatusDevMessage(NewGameStatusDevMessage())
    , Get_WinTeamColorMessage(NewWinTeamColorMessage())
    , Get_CurrentCaptureColorTeamMessage(NewCurrentCaptureColorTeamMessage())
    , Get_CaptureRateInPercentMessage(NewCaptureRateInPercentMessage())
    , Get_TimeHoldByTeamMessage(NewTimeHoldByTeamMessage())
    , Get_RemainTimeToWinMessage(NewRemainTimeToWinMessage())
    , Get_CurrentHealthMessage(NewCurrentHealthMessage())
    , Get_FlagReceivedReceivedMessage(NewFlagReceivedMessage())
    , Get_FlagTakenReceivedMessage(NewFlagTakenMessage())
{
    // Also creates Last_WinTeamColorMessage, which WinTeamColorReceived writes through without a
    // null test.
    ResetLastMessages();
}

TDravikAdaptor::~TDravikAdaptor()
{
    delete FPanel;
    FPanel = nullptr;
}

void TDravikAdaptor::SetOnline(bool Value) { ChangeOnline(Value, QStringLiteral("Dravik ")); }

IDeviceApi TDravikAdaptor::Connection() const
{
    // Asked anew each time, so after a reconnect it is the new connection; AdaptorDisconnected
    // relies on that to ignore a late close of the old one.
    TManagerProtoServer *server = Server();
    return server ? server->GetDravikConnection(FDeviceID) : nullptr;
}

void TDravikAdaptor::ResetLastMessages()
{
    // A new object, so whoever still holds the former message keeps its win team.
    // Get_WinTeamColorMessage is left alone.
    Last_WinTeamColorMessage = NewWinTeamColorMessage();
    fHasFlagsDravik = 0;
}

// Stores first and then tells the panel, so a panel that reads the adaptor finds the new state.
// Each use needs a CopyKept overload for its message.
#define TLX_KEEP(Event, M)                                                                          \
    void TDravikAdaptor::Event##Received(const ITaggerApi &AClient, const I##M##Message &AMsg)      \
    {                                                                                               \
        CopyKept(*Get_##M##Message, *AMsg);                                                         \
        if (FPanel)                                                                                 \
            FPanel->Event##Received(AClient, AMsg);                                                 \
    }
TLX_KEEP(GameStatusDev, GameStatusDev)
TLX_KEEP(CurrentCaptureColorTeam, CurrentCaptureColorTeam)
TLX_KEEP(CaptureRateInPercent, CaptureRateInPercent)
TLX_KEEP(TimeHoldByTeam, TimeHoldByTeam)
TLX_KEEP(RemainTimeToWin, RemainTimeToWin)
TLX_KEEP(CurrentHealth, CurrentHealth)
#undef TLX_KEEP

void TDravikAdaptor::WinTeamColorReceived(const ITaggerApi &, const IWinTeamColorMessage &AMsg)
{
    Get_WinTeamColorMessage->SetWinTeam(AMsg->GetWinTeam());
    Last_WinTeamColorMessage->SetWinTeam(AMsg->GetWinTeam());
    if (Get_GameStatusDevMessage->GetMode() != utmBasa)
        return;
    AddTeamStatistic(AMsg->GetWinTeam(), cspCountDestroyBase);
}

void TDravikAdaptor::StatByIdReceived(const ITaggerApi &, const IStatByIdMessage &AMsg)
{
    // Running totals: the value replaces the former one. A device that has
    // reported no game status yet (mode 0) counts hits outside a base.
    const TTLXPlayerStatisticParamType first =
        Get_GameStatusDevMessage->GetMode() == utmBasa ? pspDravik1_SymmaPopad_In_Base : pspDravik1_SymmaPopad;
    // Each device has its own value in the family: device 1 writes the first, device 8 the one
    // seven places on. The enum must therefore keep eight consecutive values for each family.
    SetPlayerStatistic(AMsg->GetId(), PlayerStatisticOf(first, FDeviceID - 1), AMsg->GetShotsNumber());
}

void TDravikAdaptor::FlagTakenReceived(const ITaggerApi &AClient, const IFlagTakenMessage &AMsg)
{
    const int kit = AMsg->GetIdTag();
    Get_FlagTakenReceivedMessage->SetIdTag(kit);
    FlagKitTaken(kit, AMsg->GetIdFlag(), FDeviceID);
    // Kept even when the kit number is out of range; only the kit and team changes depend on that.
    fHasFlagsDravik = AMsg->GetIdFlag();
    if (FPanel)
        FPanel->FlagTakenReceived(AClient, AMsg);
}

void TDravikAdaptor::FlagReceivedReceived(const ITaggerApi &AClient, const IFlagReceivedMessage &AMsg)
{
    const int kit = AMsg->GetIdTag();
    Get_FlagReceivedReceivedMessage->SetIdTag(kit);
    FlagKitDelivered(kit);
    if (FPanel)
        FPanel->FlagReceivedReceived(AClient, AMsg);
}

// ---- TManagerDravik -------------------------------------------------------

TManagerDravik::TManagerDravik(int APingIntervalMs)
    : FPingIntervalMs(APingIntervalMs)
{
    ResetAllStatistic();
}

TManagerDravik::~TManagerDravik() { fDravikList.Clear(); }

void TManagerDravik::InitDravikAdaptors()
{
    // OnAddDravikAdaptor must be set by now; it fires once all eight exist, so a handler can look
    // up any of them. Call this once: Init appends, and a second call would add the same numbers
    // again.
    fDravikList.Init(
        AdaptorCount, [this](int AID) { return std::make_unique<TDravikAdaptor>(this, AID, FPingIntervalMs); },
        OnAddDravikAdaptor);
}

void TManagerDravik::ResetAllStatistic()
{
    for (const auto &adaptor : fDravikList)
        if (adaptor->Panel())
            adaptor->Panel()->ResetFrameData();
}

TDravikAdaptor *TManagerDravik::AdaptorOf(const ITaggerApi &AClient) const
{
    // A connection without a device number gives 0, which throws, so the callers need no null
    // test.
    return GetDravikAdaptor(DeviceIdOf(AClient));
}

void TManagerDravik::DoSocketDisconnect(const ITaggerApi &AClient)
{
    AdaptorDisconnected(*AdaptorOf(AClient), AClient);
}

void TManagerDravik::PingReceived(const ITaggerApi &AClient) { AdaptorOf(AClient)->DoPing(); }

void TManagerDravik::HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg)
{
    if (!AMsg || AMsg->GetDevtype() != miniQV)
        return;
    // The base call comes first, so that Connection() can find this connection when the adaptor
    // goes online. OnDravikConnect fires last, with version, online state and serial number
    // already set.
    TDravikProtoClient::HelloFromDevReceived(AClient, AMsg);
    AdaptorHelloAccepted(*GetDravikAdaptor(AMsg->GetDeviceId()), AClient, AMsg);
    if (OnDravikConnect)
        OnDravikConnect(this, AMsg->GetDeviceId());
}

void TManagerDravik::StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg)
{
    TDravikAdaptor *adaptor = AdaptorOf(AClient);
    // The manager calls the panel itself for this event; a panel call inside the adaptor's method
    // would hand it the hits twice.
    adaptor->StatByIdReceived(AClient, AMsg);
    if (adaptor->Panel())
        adaptor->Panel()->StatByIdReceived(AClient, AMsg);
}

void TManagerDravik::ResponseBatteryLevelReceived(const ITaggerApi &AClient,
                                                  const IResponseBatteryLevelMessage &AMsg)
{
    TDravikAdaptor *adaptor = AdaptorOf(AClient);
    // The level is not kept in the adaptor, so without a panel it is dropped.
    if (adaptor->Panel())
        adaptor->Panel()->ResponseBatteryLevelReceived(AClient, AMsg);
}

#define TLX_TO_ADAPTOR(Event, M)                                                                    \
    void TManagerDravik::Event##Received(const ITaggerApi &AClient, const I##M##Message &AMsg)      \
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
TLX_TO_ADAPTOR(FlagTaken, FlagTaken)
TLX_TO_ADAPTOR(FlagReceived, FlagReceived)
#undef TLX_TO_ADAPTOR

} // namespace tlx

/*
 * Connects QV devices to the game: the manager receives the device server's events, finds the
 * adaptor by device number and passes the event on. The adaptor keeps the reports needed later,
 * books team and player statistics, and then hands most events to its panel if it has one. Which
 * statistic a report counts for depends on the mode in the last game-status report, so that kept
 * message links otherwise separate handlers.
 */
#include "game/qv_adaptor.h"

#include "game/additional_device_params.h"
#include "game/control_statistic_box.h"

namespace tlx {

// ---- TQVAdaptor -----------------------------------------------------------

TQVAdaptor::TQVAdaptor(TManagerQV *AOwner, int ADeviceID, int APingIntervalMs)
    : TTLXAdaptorProto(AOwner, ADeviceID, APingIntervalMs)
    , Get_GameStatusDevMessage(NewGameStatusDevMessage())
    , Get_WinTeamColorMessage(NewWinTeamColorMessage())
    , Get_BombStatusMessage(NewBombStatusMessage())
    , Get_TimeHoldByTeamMessage(NewTimeHoldByTeamMessage())
{
    // Creates the two Last_ messages, which the initialiser list leaves out; the bomb and win
    // handlers write through them without a null test.
    ResetLastMessages();
}

void TQVAdaptor::SetOnline(bool Value) { ChangeOnline(Value, QStringLiteral("QV ")); }

IDeviceApi TQVAdaptor::Connection() const
{
    TManagerProtoServer *server = Server();
    return server ? server->GetQVConnection(FDeviceID) : nullptr;
}

// Puts fresh messages in place of the Last_ pair only. The Get_ counterparts keep their values, so
// after a reset the two sets can differ until the next report writes both.
void TQVAdaptor::ResetLastMessages()
{
    Last_BombStatusMessage = NewBombStatusMessage();
    Last_WinTeamColorMessage = NewWinTeamColorMessage();
}

void TQVAdaptor::GameStatusDevReceived(const ITaggerApi &AClient, const IGameStatusDevMessage &AMsg)
{
    // Copied into the adaptor's own message before the panel is called, so a panel that reads the
    // adaptor sees the new status. The mode kept here also steers WinTeamColorReceived and
    // StatByIdReceived.
    CopyKept(*Get_GameStatusDevMessage, *AMsg);
    fGameStatusSinceGameStart = true;
    if (FPanel)
        FPanel->GameStatusDevReceived(AClient, AMsg);
}

void TQVAdaptor::TimeHoldByTeamReceived(const ITaggerApi &AClient, const ITimeHoldByTeamMessage &AMsg)
{
    CopyKept(*Get_TimeHoldByTeamMessage, *AMsg);
    fTimeHoldSinceGameStart = true;
    if (FPanel)
        FPanel->TimeHoldByTeamReceived(AClient, AMsg);
}

void TQVAdaptor::MarkGameStarted()
{
    // Only the two flags are cleared. The kept messages still hold values from before the start,
    // and a flag turning true tells that its message has been renewed since.
    fGameStatusSinceGameStart = false;
    fTimeHoldSinceGameStart = false;
}

void TQVAdaptor::BombStatusReceived(const ITaggerApi &AClient, const IBombStatusMessage &AMsg)
{
    Get_BombStatusMessage->SetBombStatus(AMsg->GetBombStatus());
    Last_BombStatusMessage->SetBombStatus(AMsg->GetBombStatus());
    if (FPanel)
        FPanel->BombStatusReceived(AClient, AMsg);
}

void TQVAdaptor::CurrentCaptureColorTeamReceived(const ITaggerApi &AClient,
                                                 const ICurrentCaptureColorTeamMessage &AMsg)
{
    // Passed straight to the panel; the adaptor keeps no copy.
    if (FPanel)
        FPanel->CurrentCaptureColorTeamReceived(AClient, AMsg);
}

void TQVAdaptor::CurrentHealthReceived(const ITaggerApi &AClient, const ICurrentHealthMessage &AMsg)
{
    if (FPanel)
        FPanel->CurrentHealthReceived(AClient, AMsg);
}

void TQVAdaptor::WinTeamColorReceived(const ITaggerApi &, const IWinTeamColorMessage &AMsg)
{
    Get_WinTeamColorMessage->SetWinTeam(AMsg->GetWinTeam());
    Last_WinTeamColorMessage->SetWinTeam(AMsg->GetWinTeam());
    // The colour is kept in every mode, but only base mode counts a win as a destroyed base for
    // that team.
    if (Get_GameStatusDevMessage->GetMode() != qvmBaseMode)
        return;
    AddTeamStatistic(AMsg->GetWinTeam(), cspCountDestroyBase);
}

void TQVAdaptor::StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg)
{
    // The report itself carries no mode, so the last game status decides. Device numbers start at
    // 1 and the statistic offset at 0: device 3 passes offset 2. In other modes nothing is booked,
    // yet the panel still gets the report.
    const int mode = Get_GameStatusDevMessage->GetMode();
    // The station reports running totals: the value replaces the former one.
    if (mode == qvmBaseMode)
        SetPlayerStatistic(AMsg->GetId(), PlayerStatisticOf(pspQV1_SymmaPopad_In_Base, FDeviceID - 1),
                           AMsg->GetShotsNumber());
    else if (mode == qvmControlPointMode)
        SetPlayerStatistic(AMsg->GetId(), PlayerStatisticOf(pspQV1_SymmaZahvatov_In_ControlPoint, FDeviceID - 1),
                           AMsg->GetShotsNumber());
    if (FPanel)
        FPanel->StatByIdReceived(AClient, AMsg);
}

// ---- TManagerQV -----------------------------------------------------------

TManagerQV::TManagerQV(int APingIntervalMs)
    : FPingIntervalMs(APingIntervalMs)
{
}

// Frees the adaptors while the manager they were given as owner still has all its members.
TManagerQV::~TManagerQV() { fQVList.Clear(); }

void TManagerQV::InitQVAdaptors()
{
    fQVList.Init(
        AdaptorCount, [this](int AID) { return std::make_unique<TQVAdaptor>(this, AID, FPingIntervalMs); },
        OnAddQVAdaptor);
}

// Needs InitQVAdaptors() to have run, since the handlers below use the result without a null test.
TQVAdaptor *TManagerQV::AdaptorOf(const ITaggerApi &AClient) const { return GetQVAdaptor(DeviceIdOf(AClient)); }

void TManagerQV::DoSocketDisconnect(const ITaggerApi &AClient) { AdaptorDisconnected(*AdaptorOf(AClient), AClient); }

void TManagerQV::PingReceived(const ITaggerApi &AClient) { AdaptorOf(AClient)->DoPing(); }

void TManagerQV::HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg)
{
    // An empty hello or one from another device kind is dropped before the base handler or an
    // adaptor sees it.
    if (!AMsg || AMsg->GetDevtype() != QV)
        return;
    TQVProtoCient::HelloFromDevReceived(AClient, AMsg);
    // The number comes from the hello message, whereas the other events take it from the
    // connection. OnQVConnect follows last, so its listener finds the adaptor with the hello
    // already processed.
    AdaptorHelloAccepted(*GetQVAdaptor(AMsg->GetDeviceId()), AClient, AMsg);
    if (OnQVConnect)
        OnQVConnect(this, AMsg->GetDeviceId());
}

// Generates one forwarding method per event: Event names the method, M the message interface.
// BombStatus twice gives BombStatusReceived taking an IBombStatusMessage, which calls the
// adaptor's method of the same name.
#define TLX_TO_ADAPTOR(Event, M)                                                                    \
    void TManagerQV::Event##Received(const ITaggerApi &AClient, const I##M##Message &AMsg)          \
    {                                                                                               \
        AdaptorOf(AClient)->Event##Received(AClient, AMsg);                                         \
    }
TLX_TO_ADAPTOR(StatById, StatById)
TLX_TO_ADAPTOR(WinTeamColor, WinTeamColor)
TLX_TO_ADAPTOR(CurrentCaptureColorTeam, CurrentCaptureColorTeam)
TLX_TO_ADAPTOR(TimeHoldByTeam, TimeHoldByTeam)
TLX_TO_ADAPTOR(CurrentHealth, CurrentHealth)
TLX_TO_ADAPTOR(GameStatusDev, GameStatusDev)
TLX_TO_ADAPTOR(BombStatus, BombStatus)
#undef TLX_TO_ADAPTOR

} // namespace tlx

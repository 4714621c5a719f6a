#pragma once
// Control points (numbers 1..4): the manager that the device server hands
// their events to, and one adaptor per number. An adaptor keeps every state
// report twice: as the last value ever reported (Get_…) and as the state
// since the point's last start (Last_…), so that a point that rejoins a
// running game can be given its state back. Win reports count for the
// team, capture reports for the player, in the current game's statistics.
// GUI thread only; the manager owns its adaptors, an adaptor its messages
// and its panel.

#include "game/custom_adaptor.h"

#include <QObject>

namespace tlx {

class TManagerKTKelmo;

class TKTKelmoAdaptor : public TTLXAdaptorProto
{
public:
    TKTKelmoAdaptor(TManagerKTKelmo *AOwner, int ADeviceID, int APingIntervalMs = 1000);
    ~TKTKelmoAdaptor() override;

    void SetOnline(bool Value) override;
    IDeviceApi Connection() const override;

    // New empty Last_ messages; the capture colour since the reset is 4 (no
    // team).
    void ResetLastMessages();

    void HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg);
    void GameStatusDevReceived(const ITaggerApi &AClient, const IGameStatusDevMessage &AMsg);
    void WinTeamColorReceived(const ITaggerApi &AClient, const IWinTeamColorMessage &AMsg);
    void CurrentCaptureColorTeamReceived(const ITaggerApi &AClient, const ICurrentCaptureColorTeamMessage &AMsg);
    void CaptureRateInPercentReceived(const ITaggerApi &AClient, const ICaptureRateInPercentMessage &AMsg);
    void TimeHoldByTeamReceived(const ITaggerApi &AClient, const ITimeHoldByTeamMessage &AMsg);
    void RemainTimeToWinReceived(const ITaggerApi &AClient, const IRemainTimeToWinMessage &AMsg);
    void CurrentHealthReceived(const ITaggerApi &AClient, const ICurrentHealthMessage &AMsg);
    // The manager writes the captures; nothing is kept here.
    void StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg);

    const IGameStatusDevMessage Get_GameStatusDevMessage;
    const IWinTeamColorMessage Get_WinTeamColorMessage;
    const ICurrentCaptureColorTeamMessage Get_CurrentCaptureColorTeamMessage;
    const ICaptureRateInPercentMessage Get_CaptureRateInPercentMessage;
    const ITimeHoldByTeamMessage Get_TimeHoldByTeamMessage;
    const IRemainTimeToWinMessage Get_RemainTimeToWinMessage;
    const ICurrentHealthMessage Get_CurrentHealthMessage;
    const IHelloFromDevMessage Get_HelloFromDevMessage;
    IGameStatusDevMessage Last_GameStatusDevMessage;
    IWinTeamColorMessage Last_WinTeamColorMessage;
    ICurrentCaptureColorTeamMessage Last_CurrentCaptureColorTeamMessage;
    ICaptureRateInPercentMessage Last_CaptureRateInPercentMessage;
    ITimeHoldByTeamMessage Last_TimeHoldByTeamMessage;
    IRemainTimeToWinMessage Last_RemainTimeToWinMessage;
    ICurrentHealthMessage Last_CurrentHealthMessage;
};

class TManagerKTKelmo : public QObject, public TKTKelmosProtoClient
{
public:
    static constexpr int AdaptorCount = 4;

    // APingIntervalMs goes to every adaptor's watchdog (0: ticked by hand).
    explicit TManagerKTKelmo(int APingIntervalMs = 1000);
    ~TManagerKTKelmo() override;

    // Makes the adaptors 1..4 and fires OnAddKTKelmoAdaptor for each.
    void InitKTKelmoAdaptors();
    bool IndexOfKTKelmoID(int ADeviceID, int &AIndex) const { return fKTKelmoList.IndexOfID(ADeviceID, AIndex); }
    // Throws Exception "Not found DeviceID = "<n>"".
    TKTKelmoAdaptor *GetKTKelmoAdaptor(int ADeviceID) const { return fKTKelmoList.Get(ADeviceID); }
    TKTKelmoAdaptor *KTKelmoByID(int ADeviceID) const { return GetKTKelmoAdaptor(ADeviceID); }
    TKTKelmoAdaptor *GetItems(int AIndex) const { return fKTKelmoList.GetItems(AIndex); }
    TKTKelmoAdaptor *KTKelmoByIndex(int AIndex) const { return GetItems(AIndex); }
    int Count() const { return fKTKelmoList.Count(); }

    // Every panel forgets the game (game start).
    void ResetAllStatistic();
    // Every panel forgets that its point was started in the game (game end).
    void AllStopEvent();

    TAddAdaptorEvent OnAddKTKelmoAdaptor;
    TComplectConnectEvent OnKTKelmoConnect;
    bool NeedAlignPanels = true;

    void DoSocketDisconnect(const ITaggerApi &AClient) override;
    void PingReceived(const ITaggerApi &AClient) override;
    void HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg) override;
    void StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg) override;
    void ResponseBatteryLevelReceived(const ITaggerApi &AClient, const IResponseBatteryLevelMessage &AMsg) override;
    void WinTeamColorReceived(const ITaggerApi &AClient, const IWinTeamColorMessage &AMsg) override;
    void CurrentCaptureColorTeamReceived(const ITaggerApi &AClient,
                                         const ICurrentCaptureColorTeamMessage &AMsg) override;
    void CaptureRateInPercentReceived(const ITaggerApi &AClient, const ICaptureRateInPercentMessage &AMsg) override;
    void TimeHoldByTeamReceived(const ITaggerApi &AClient, const ITimeHoldByTeamMessage &AMsg) override;
    void RemainTimeToWinReceived(const ITaggerApi &AClient, const IRemainTimeToWinMessage &AMsg) override;
    void CurrentHealthReceived(const ITaggerApi &AClient, const ICurrentHealthMessage &AMsg) override;
    void GameStatusDevReceived(const ITaggerApi &AClient, const IGameStatusDevMessage &AMsg) override;

private:
    // The adaptor of the connection's device number (throws as above).
    TKTKelmoAdaptor *AdaptorOf(const ITaggerApi &AClient) const;

    int FPingIntervalMs;
    TAdaptorList<TKTKelmoAdaptor> fKTKelmoList;
};

} // namespace tlx

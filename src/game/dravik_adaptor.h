#pragma once
// Multi-function game devices (numbers 1..8): the manager that the device
// server hands their events to, and one adaptor per number. An adaptor
// keeps the last state the device reported, its win team since its last
// start and the number of the last flag taken at it; destroyed bases, hits
// and flags taken and delivered go into the current game's statistics and
// the kits that carry the flags. GUI thread only; the manager owns its
// adaptors, an adaptor its messages and its panel.

#include "game/custom_adaptor.h"

#include <QObject>

namespace tlx {

class TManagerDravik;

class TDravikAdaptor : public TTLXAdaptorProto
{
public:
    TDravikAdaptor(TManagerDravik *AOwner, int ADeviceID, int APingIntervalMs = 1000);
    ~TDravikAdaptor() override;

    void SetOnline(bool Value) override;
    IDeviceApi Connection() const override;

    // A new empty Last_WinTeamColorMessage; no flag taken.
    void ResetLastMessages();
    // The number of the last flag taken here since the last reset, not a
    // count; 0 for none.
    int HasFlagsDravik() const { return fHasFlagsDravik; }

    void GameStatusDevReceived(const ITaggerApi &AClient, const IGameStatusDevMessage &AMsg);
    void WinTeamColorReceived(const ITaggerApi &AClient, const IWinTeamColorMessage &AMsg);
    void CurrentCaptureColorTeamReceived(const ITaggerApi &AClient, const ICurrentCaptureColorTeamMessage &AMsg);
    void CaptureRateInPercentReceived(const ITaggerApi &AClient, const ICaptureRateInPercentMessage &AMsg);
    void TimeHoldByTeamReceived(const ITaggerApi &AClient, const ITimeHoldByTeamMessage &AMsg);
    void RemainTimeToWinReceived(const ITaggerApi &AClient, const IRemainTimeToWinMessage &AMsg);
    void CurrentHealthReceived(const ITaggerApi &AClient, const ICurrentHealthMessage &AMsg);
    // Writes the hits; the manager hands the report to the panel after.
    void StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg);
    void FlagTakenReceived(const ITaggerApi &AClient, const IFlagTakenMessage &AMsg);
    void FlagReceivedReceived(const ITaggerApi &AClient, const IFlagReceivedMessage &AMsg);

    const IGameStatusDevMessage Get_GameStatusDevMessage;
    const IWinTeamColorMessage Get_WinTeamColorMessage;
    const ICurrentCaptureColorTeamMessage Get_CurrentCaptureColorTeamMessage;
    const ICaptureRateInPercentMessage Get_CaptureRateInPercentMessage;
    const ITimeHoldByTeamMessage Get_TimeHoldByTeamMessage;
    const IRemainTimeToWinMessage Get_RemainTimeToWinMessage;
    const ICurrentHealthMessage Get_CurrentHealthMessage;
    // Only the kit (FIdTag) is kept of the flag reports.
    const IFlagReceivedMessage Get_FlagReceivedReceivedMessage;
    const IFlagTakenMessage Get_FlagTakenReceivedMessage;
    IWinTeamColorMessage Last_WinTeamColorMessage;

private:
    int fHasFlagsDravik = 0;
};

class TManagerDravik : public QObject, public TDravikProtoClient
{
public:
    static constexpr int AdaptorCount = 8;

    // APingIntervalMs goes to every adaptor's watchdog (0: ticked by hand).
    explicit TManagerDravik(int APingIntervalMs = 1000);
    ~TManagerDravik() override;

    // Makes the adaptors 1..8 and fires OnAddDravikAdaptor for each.
    void InitDravikAdaptors();
    bool IndexOfDravikID(int ADeviceID, int &AIndex) const { return fDravikList.IndexOfID(ADeviceID, AIndex); }
    // Throws Exception "Not found DeviceID = "<n>"".
    TDravikAdaptor *GetDravikAdaptor(int ADeviceID) const { return fDravikList.Get(ADeviceID); }
    TDravikAdaptor *DravikByID(int ADeviceID) const { return GetDravikAdaptor(ADeviceID); }
    TDravikAdaptor *GetItems(int AIndex) const { return fDravikList.GetItems(AIndex); }
    TDravikAdaptor *DravikByIndex(int AIndex) const { return GetItems(AIndex); }
    int Count() const { return fDravikList.Count(); }

    // Every panel forgets the game (game start).
    void ResetAllStatistic();

    TAddAdaptorEvent OnAddDravikAdaptor;
    TComplectConnectEvent OnDravikConnect;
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
    void FlagTakenReceived(const ITaggerApi &AClient, const IFlagTakenMessage &AMsg) override;
    void FlagReceivedReceived(const ITaggerApi &AClient, const IFlagReceivedMessage &AMsg) override;

private:
    TDravikAdaptor *AdaptorOf(const ITaggerApi &AClient) const;

    int FPingIntervalMs;
    TAdaptorList<TDravikAdaptor> fDravikList;
};

} // namespace tlx

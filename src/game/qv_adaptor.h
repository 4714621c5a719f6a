#pragma once
// Game stations (numbers 1..8): the manager that the device server hands
// their events to, and one adaptor per number. An adaptor keeps the last
// game status, win team, bomb status and hold times, and the bomb status
// and win team since the station's last start; destroyed bases, hits on a
// base and captures of a control point go into the current game's
// statistics. GUI thread only; the manager owns its adaptors, not their
// panels (they go with the window that holds them).

#include "game/custom_adaptor.h"

#include <QObject>

namespace tlx {

class TManagerQV;

class TQVAdaptor : public TTLXAdaptorProto
{
public:
    TQVAdaptor(TManagerQV *AOwner, int ADeviceID, int APingIntervalMs = 1000);

    void SetOnline(bool Value) override;
    IDeviceApi Connection() const override;

    // New empty Last_ messages.
    void ResetLastMessages();

    void GameStatusDevReceived(const ITaggerApi &AClient, const IGameStatusDevMessage &AMsg);
    void WinTeamColorReceived(const ITaggerApi &AClient, const IWinTeamColorMessage &AMsg);
    void CurrentCaptureColorTeamReceived(const ITaggerApi &AClient, const ICurrentCaptureColorTeamMessage &AMsg);
    void TimeHoldByTeamReceived(const ITaggerApi &AClient, const ITimeHoldByTeamMessage &AMsg);
    void CurrentHealthReceived(const ITaggerApi &AClient, const ICurrentHealthMessage &AMsg);
    void StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg);
    void BombStatusReceived(const ITaggerApi &AClient, const IBombStatusMessage &AMsg);

    const IGameStatusDevMessage Get_GameStatusDevMessage;
    const IWinTeamColorMessage Get_WinTeamColorMessage;
    const IBombStatusMessage Get_BombStatusMessage;
    const ITimeHoldByTeamMessage Get_TimeHoldByTeamMessage;
    IBombStatusMessage Last_BombStatusMessage;
    IWinTeamColorMessage Last_WinTeamColorMessage;

    // Whether the kept game status and hold times came after the last
    // MarkGameStarted: what a station said in an earlier game is stale.
    void MarkGameStarted();
    bool GameStatusSinceGameStart() const { return fGameStatusSinceGameStart; }
    bool TimeHoldSinceGameStart() const { return fTimeHoldSinceGameStart; }

private:
    bool fGameStatusSinceGameStart = false;
    bool fTimeHoldSinceGameStart = false;
};

class TManagerQV : public QObject, public TQVProtoCient
{
public:
    static constexpr int AdaptorCount = 8;

    // APingIntervalMs goes to every adaptor's watchdog (0: ticked by hand).
    explicit TManagerQV(int APingIntervalMs = 1000);
    ~TManagerQV() override;

    // Makes the adaptors 1..8 and fires OnAddQVAdaptor for each.
    void InitQVAdaptors();
    bool IndexOfQVID(int ADeviceID, int &AIndex) const { return fQVList.IndexOfID(ADeviceID, AIndex); }
    // Throws Exception "Not found DeviceID = "<n>"".
    TQVAdaptor *GetQVAdaptor(int ADeviceID) const { return fQVList.Get(ADeviceID); }
    TQVAdaptor *QVByID(int ADeviceID) const { return GetQVAdaptor(ADeviceID); }
    TQVAdaptor *GetItems(int AIndex) const { return fQVList.GetItems(AIndex); }
    TQVAdaptor *QVByIndex(int AIndex) const { return GetItems(AIndex); }
    int Count() const { return fQVList.Count(); }

    TAddAdaptorEvent OnAddQVAdaptor;
    TComplectConnectEvent OnQVConnect;
    bool NeedAlignPanels = true;

    void DoSocketDisconnect(const ITaggerApi &AClient) override;
    void PingReceived(const ITaggerApi &AClient) override;
    void HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg) override;
    void StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg) override;
    void WinTeamColorReceived(const ITaggerApi &AClient, const IWinTeamColorMessage &AMsg) override;
    void CurrentCaptureColorTeamReceived(const ITaggerApi &AClient,
                                         const ICurrentCaptureColorTeamMessage &AMsg) override;
    void TimeHoldByTeamReceived(const ITaggerApi &AClient, const ITimeHoldByTeamMessage &AMsg) override;
    void CurrentHealthReceived(const ITaggerApi &AClient, const ICurrentHealthMessage &AMsg) override;
    void GameStatusDevReceived(const ITaggerApi &AClient, const IGameStatusDevMessage &AMsg) override;
    void BombStatusReceived(const ITaggerApi &AClient, const IBombStatusMessage &AMsg) override;

private:
    TQVAdaptor *AdaptorOf(const ITaggerApi &AClient) const;

    int FPingIntervalMs;
    TAdaptorList<TQVAdaptor> fQVList;
};

} // namespace tlx

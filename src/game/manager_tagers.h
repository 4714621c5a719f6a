#pragma once
// The tagger kits: one state object per kit number 1..127 for the manager's
// whole life, connected or not, and the manager that turns what the kits
// report into kit state, current-game statistics, event lines, TV-output
// chat events, calls on the main window and kit panel updates. The manager
// registers itself with the device server for the tagger kinds, pings every
// device connection every 10 s, and each online kit drops its connection
// after 60 liveness ticks without a ping.
//
// Ownership: the manager owns its kits; a kit owns its five settings
// messages (the routines send them as they stand). The program's one
// manager is installed with SetManagerTagers() by the main window, which
// clears it before freeing the manager. The destructor touches neither the
// scene nor the statistics stores.
// Threads: GUI thread only (device events, timers, calls of other parts).
// Writes to the statistics store go through its locks, each held for a few
// assignments, never two at once.

#include "foundation/types.h"
#include "protocol/manager_proto_server.h"
#include "protocol/tvout_proto.h"

#include <QObject>
#include <QString>

#include <bitset>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace tlx {

class ITagerPanel;
class TManagerTagersClass;
class TScenariy;
class TTLXStatisticBox;

// Periods of the manager's timers; 0 leaves a timer out, so tests tick by
// hand. Now gives the wall clock in milliseconds (boot and settings times).
struct TManagerTagersTimings
{
    int PingMs = 10000;
    int LivenessTickMs = 1000;
    std::function<qint64()> Now;
};

// The flag a kit carries: which one, its device colour 0..3 and the
// multi-function device that handed it out.
struct TWhatFlagHas
{
    int FlagID = 0;
    int FlagColor = 0;
    int AdaptorID = 0;
};

class TTLXTagerComplect
{
public:
    static constexpr int cPingCountdown = 60;

    TTLXTagerComplect(TManagerTagersClass *AOwner, int AID);
    ~TTLXTagerComplect();
    TTLXTagerComplect(const TTLXTagerComplect &) = delete;
    TTLXTagerComplect &operator=(const TTLXTagerComplect &) = delete;

    TManagerTagersClass *Owner() const { return fOwner; }
    int ID() const { return fID; }

    bool Online() const { return fOnline; }
    // Runs the liveness timer exactly while online; coming online starts
    // the countdown afresh.
    void SetOnline(bool AValue);
    QString IP_client_Socket() const { return fIP_client_Socket; }
    bool Reconnect() const { return fReconnect; }
    void SetReconnect(bool AValue) { fReconnect = AValue; }
    quint32 Unic_ID() const { return fUnic_ID; }
    quint8 BatteryLevel_Complect() const { return fBatteryLevel_Complect; }
    quint8 Start_igra() const { return fStart_igra; }
    quint8 Payza() const { return fPayza; }
    bool Player_In_Game() const { return fPlayer_In_Game; }
    void SetPlayer_In_Game(bool AValue) { fPlayer_In_Game = AValue; }
    bool Player_Has_Flag() const { return fPlayer_Has_Flag; }
    void SetPlayer_Has_Flag(bool AValue) { fPlayer_Has_Flag = AValue; }
    TWhatFlagHas &WhatFlagHas() { return fWhatFlagHas; }
    int SerialNumber() const { return fSerialNumber; }
    QString DeviceVersion() const { return fDeviceVersion; }
    QString TypeTager() const { return fTagerType; }
    // Wall-clock milliseconds; 0 until the program first built settings.
    qint64 LastChangeSettingsTime() const { return FLastChangeSettingsTime; }
    qint64 BootTime() const { return FBootTime; }
    int PingFromTagerComplectCounter() const { return fPingFromTagerComplectCounter; }

    // The team of the stored settings' TeamColor; CtNone outside 0..3.
    TTLXCommandType CommandType() const;

    const ISettingsTulex25Message &TaggerSettings() const { return FTaggerSettings; }
    const IDiffDamageMessage &TaggerDiffDamageSettings() const { return FTaggerDiffDamageSettings; }
    const IWeaponSettingsMessage &TaggerWeaponSettings() const { return FTaggerWeaponSettings; }
    const IAdditionalFunctionalityMessage &TaggerLumbagoSettings() const { return FTaggerLumbagoSettings; }
    const ISetBrightnesMessage &TaggerDisplayBrightnes() const { return FTaggerDisplayBrightnes; }

    // The liveness countdown back to 60.
    void PingFromTagerComplect() { fPingFromTagerComplectCounter = cPingCountdown; }
    // One liveness tick (the timer's handler).
    void PingFromTagerComplectTimer();

    // Fills the five messages from the scenario's active parameter set for
    // this kit and ATeamColor (0..3), each value its send value; sends
    // nothing.
    void AddSettingsToPlayer(const TScenariy &AScenariy, int ACommand_color);
    // The built-in defaults (run by the constructor).
    void AddSettingsToPlayerOnStart();
    // The per-player arrays and the four counters to 0.
    void ResetAllStatistic();

    // Counters of the current game (element n-1 for player n). Written by
    // the kit reports and by the multi-function device manager.
    TArray127Integer fPoluchenij_damage_IDs{};
    TArray127Integer fShots_number_IDs{};
    TArray127Integer fKills_IDs{};
    TArray127Integer fShots_In_Player_His_Team_IDs{};
    int fShots_In_Me = 0;
    int fDeleaveryFlagCount = 0;
    int fCaptureFlagCount = 0;
    int fLoseFlagCount = 0;

private:
    friend class TManagerTagersClass;

    TManagerTagersClass *fOwner;
    int fID;
    int fPingFromTagerComplectCounter = cPingCountdown;
    std::unique_ptr<QTimer> fPingFromTagerComplectTimer;
    bool fOnline = false;
    QString fIP_client_Socket;
    bool fReconnect = false;
    quint32 fUnic_ID = 0;
    quint8 fBatteryLevel_Complect = 0;
    quint8 fStart_igra = 0;
    quint8 fPayza = 0;
    bool fPlayer_In_Game = false;
    bool fPlayer_Has_Flag = false;
    TWhatFlagHas fWhatFlagHas;
    int fSerialNumber = 0;
    QString fDeviceVersion;
    QString fTagerType;
    qint64 FLastChangeSettingsTime = 0;
    qint64 FBootTime = 0;
    ISettingsTulex25Message FTaggerSettings;
    IWeaponSettingsMessage FTaggerWeaponSettings;
    IDiffDamageMessage FTaggerDiffDamageSettings;
    IAdditionalFunctionalityMessage FTaggerLumbagoSettings;
    ISetBrightnesMessage FTaggerDisplayBrightnes;
};

// Declared for its callers; never fired.
using TComplectDelatReconnectEvent = std::function<void(QObject *Sender, const int AID)>;

class TManagerTagersClass : public QObject, public TTaggersProtoClient
{
public:
    // Makes the 127 kits, registers with the device server and starts the
    // ping.
    explicit TManagerTagersClass(TManagerTagersTimings ATimings = {});
    ~TManagerTagersClass() override;

    // Kit AID, or null outside 1..127.
    TTLXTagerComplect *GetTagerComplect(int AID) const;
    bool HasTagerComplect(int AID) const { return GetTagerComplect(AID) != nullptr; }
    TTLXTagerComplect *TagerComplect(int AID) const { return GetTagerComplect(AID); }

    void ResetAllStatistic();
    // The counters of every kit in the game into the current-game
    // statistics.
    void UpdateStatisticTagers();
    // The same after a hit report, which changes only the counters of its
    // victim and its shooter: those two, and any kit that joined the game
    // since the last update; every kit when the store is another or was
    // reset since.
    void UpdateStatisticTagers(int AVictim, int AShooter);
    void UpdateFlagHasTager(int APlayerID);
    // Marks the kit offline and refreshes its panel; raises
    // ETaggerException for a number without kit.
    void DoDisconnectPlayer(int APlayerID);
    // The player's frags and hits to its kit, when connected.
    void SendStatFromServerToKit(int APlayerID);
    void RefreshTagerPanel(int APlayerID);

    // The ping to every device connection (the 10 s timer's handler).
    void ProtoClientPingTimer();
    // Milliseconds of the manager's wall clock.
    qint64 Now() const;
    const TManagerTagersTimings &Timings() const { return FTimings; }

    TComplectConnectEvent OnComplectConnect;
    TComplectDisConnectEvent OnComplectDisConnect;
    TComplectDelatReconnectEvent OnComplectDelayReconnect;

    // Device events: AClient's device number is the kit's.
    void DoSocketDisconnect(const ITaggerApi &AClient) override;
    void PingReceived(const ITaggerApi &AClient) override;
    void HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg) override;
    void StatFromKitReceived(const ITaggerApi &AClient, const IStatFromKitMessage &AMsg) override;
    void SettingsTulex25Received(const ITaggerApi &AClient, const ISettingsTulex25Message &AMsg) override;
    void StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg) override;
    void ResponseBatteryLevelReceived(const ITaggerApi &AClient, const IResponseBatteryLevelMessage &AMsg) override;
    void ChangeIdReceived(const ITaggerApi &AClient, const IChangeIdMessage &AMsg) override;
    void FlagStateReceived(const ITaggerApi &AClient, const ISetFlagStateMessage &AMsg) override;

    // The kit's name of a tagger device type ("Tager", "RK_7", …).
    static QString TagerTypeName(TDevType AType);

private:
    // The kit of AID; raises ETaggerException when there is none.
    TTLXTagerComplect *KitOrRaise(int AID) const;
    static int DeviceIDOf(const ITaggerApi &AClient);
    ITagerPanel *PanelOf(int AID) const;
    // The player's health left in the current-game statistics.
    int PlayerHealth(int APlayerID) const;
    // The kit's team for the TV output, by its stored settings.
    TTvOutEnumCommandType TvOutTeamOf(int APlayerID) const;
    // The kit's carried flag is lost: counted, team told by sound, a line.
    void LoseFlag(int APlayerID);
    // What a reconnected kit needs to rejoin (or leave) the game.
    void Resync(int APlayerID, const IStatFromKitMessage &AMsg);

    // Kit AID's counters into AStore, when it is in the game.
    void PublishKitStatistic(TTLXStatisticBox &AStore, int AID);

    TManagerTagersTimings FTimings;
    std::vector<std::unique_ptr<TTLXTagerComplect>> fTagerComplectList;
    // What the last update wrote to: the store, its reset count, the kits
    // that were in the game.
    const TTLXStatisticBox *FPublishedStore = nullptr;
    quint64 FPublishedResets = 0;
    std::bitset<MaxPlayerId> FPublishedInGame;
    std::unique_ptr<QTimer> fProtoClientPing;
};

// The program's kit manager; null while there is none.
TManagerTagersClass *GetManagerTagers();
void SetManagerTagers(TManagerTagersClass *AValue);

} // namespace tlx

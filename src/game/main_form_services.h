#pragma once
// What the game, device and protocol code may ask of the main window. The
// main window (src/ui) implements IMainForm and installs itself with
// SetMainForm() for its lifetime; MainForm() is null before and after, so
// callers that can run outside a window's life check it. Tests install a
// fake. GUI thread only.
//
// A service joins this interface together with the object behind it: the
// scene, the statistics stores, the kit panel grid and the add-on device
// managers are added here by the code that builds them.

#include "foundation/types.h"
#include "protocol/tagger_srv.h"
#include "protocol/tvout_proto.h"

#include <QString>

namespace tlx {

class TTLXAllStatisticBox;
class TTLXCurrStatisticBox;
class TTLXScene;

// One kit's panel in the main window's kit panel grid, as the kit manager
// drives it. The grid (a widget) implements it.
class ITagerPanel
{
public:
    virtual ~ITagerPanel() = default;
    virtual TAdaptorState TagerState() const = 0;
    virtual void SetTagerState(TAdaptorState AValue) = 0;
    virtual void SetCommandType(TTLXCommandType AValue) = 0;
    // Firmware version "v.g.m" of an online kit.
    virtual void SetDeviceVersion(const QString &AValue) = 0;
    // The tagger's battery and, in the AptNoTulex layout, the band's.
    virtual void SetBatteryLevel(int AValue) = 0;
    virtual void SetBatteryLevelBandage(int AValue) = 0;
    // The carried flag's device colour 0..3, 4 for none.
    virtual void SetFlagColor(int AValue) = 0;
    // The cheating mark, shown until the player joins a table again.
    virtual void ImegeTagerChiting(bool) {}
};

class ITagerPanels
{
public:
    virtual ~ITagerPanels() = default;
    // The panel of kit 1..127; null outside.
    virtual ITagerPanel *GetTagerPanel(int AID) = 0;
};

// One of the main window's running logs, as the core sees it: lines go in,
// the window shows them.
class IEventLog
{
public:
    virtual ~IEventLog() = default;
    virtual void AddEvent(const QString &AText) = 0;
};

class TManagerKTKelmo;
class TManagerQV;
class TManagerDravik;

class IMainForm
{
public:
    virtual ~IMainForm() = default;

    // The number of the current or last game: 12345 at start, incremented
    // before each start is dispatched.
    virtual quint32 GameID() const = 0;
    // True from the start of a game (countdown included) until its end.
    virtual bool IsGamePlay() const = 0;
    // True while the game timer runs a game (running or paused).
    virtual bool GameIsGoing() const = 0;
    // True while the game countdown timer is enabled.
    virtual bool ActiveTimerGame() const = 0;
    // The remaining game time in seconds as last stored.
    virtual int CurrentTimerGameSecond() const = 0;

    virtual bool HasPlayerInGame(int APlayerID) = 0;
    // TeamIn: a device team colour 0..3.
    virtual void ChangePlayerTeamFromPult(int TeamIn, int PlayerID) = 0;
    virtual void CheatingPlayer(int PlayerID) = 0;
    virtual void ZombiKillPlayer(int AUmerID, int AKillerID) = 0;
    virtual void BombExplodeByWiFi(const IDeviceApi &AClient) = 0;

    virtual IEventLog *TLXGameEventListBox() = 0;
    virtual IEventLog *TLXSystemEventListBox() = 0;
    // The add-on device managers; null before the window made them and
    // once it freed them.
    virtual TManagerKTKelmo *ManagerKTKelmo() = 0;
    virtual TManagerQV *ManagerQV() = 0;
    virtual TManagerDravik *ManagerDravik() = 0;

    // The statistics stores of the running game and of all games; they live
    // as long as the window.
    virtual TTLXCurrStatisticBox *CurrGameStatisticBox() = 0;
    virtual TTLXAllStatisticBox *AllGameStatisticBox() = 0;

    virtual void SendTVOutChangePlayerState_Respawn(int APlayerID) = 0;
    virtual void SendTVOutChatEvent_PlayerShotPlayer(const QString &NamePlayerHit, const QString &NamePlayerTake,
                                                     TTvOutEnumCommandType CommandTypePlayerHit,
                                                     TTvOutEnumCommandType CommandTypePlayerTake) = 0;
    virtual void SendTVOutChatEvent_PlayerKillPlayer(const QString &NamePlayerKill, const QString &NamePlayerDeath,
                                                     TTvOutEnumCommandType CommandTypePlayerKill,
                                                     TTvOutEnumCommandType CommandTypePlayerDeath) = 0;
    virtual void SendTVOutChatEvent_TakeRadiation(const QString &NamePlayerTakeRadiation,
                                                  TTvOutEnumCommandType CommandTypePlayerTakeRadiation) = 0;
    virtual void SendTVOutChatEvent_KillRadiation(const QString &NamePlayerKillRadiation,
                                                  TTvOutEnumCommandType CommandTypePlayerKillRadiation) = 0;
    // Base_Color: device colour code 0..3 of the base's owner.
    virtual void SendTVOutChatEvent_ShotInBase(const QString &NamePlayerShotInBase,
                                               TTvOutEnumCommandType CommandTypePlayerShotInBase, int Base_Color) = 0;
    virtual void SendTVOutDopStatistic(TTvOutEnumDopType ADopType, int AID, int ARedValue, int ABlueValue,
                                       int AYellowValue, int AGreenValue) = 0;
    virtual void SendTVOutDopCaptureColorTeam(TTvOutEnumDopType ADopType, int AID, int AColorTeam) = 0;
    virtual void SendTVOutDopState(TTvOutEnumDopType ADopType, int AID, bool State) = 0;
    virtual void SendTVOutDopWinnerTeam(TTvOutEnumDopType ADopType, int AID, int AColorTeam) = 0;

    // The game scene; null before the window made it.
    virtual TTLXScene *Scene() = 0;
    // The kit panel grid; null while the window shows none.
    virtual ITagerPanels *TagerPanels() = 0;
};

// The installed main window; null while there is none.
IMainForm *MainForm();
// Installs AMainForm (null uninstalls). The window installs itself.
void SetMainForm(IMainForm *AMainForm);

} // namespace tlx

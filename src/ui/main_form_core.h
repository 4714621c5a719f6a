#pragma once
// The game session behind the main window, without a widget: the game
// state and its timer, the starts, pause, resume and the time correction,
// the end of a game with its sounds, cups and winner, the rules of the team
// rosters, and the close path. The window (src/ui/widgets) owns one
// TMainFormCore, forwards its IMainForm services and its handlers to it,
// and implements the view and roster interfaces below; the game objects of
// the lower layers are reached through IMainFormGame, so tests drive the
// whole session against fakes. GUI thread only; nothing here is locked
// except the rosters and the scene's player list, always scene first.

#include "foundation/item_list.h"
#include "foundation/sound_tree_control.h"
#include "foundation/types.h"
#include "game/scenariy_manager.h"
#include "protocol/tvout_proto.h"
#include "protocol/tvout_manager.h"
#include "protocol/tvout_srv.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace tlx {

class IEventLog;
class TTLXPlayer;
class TTLXCurrStatisticBox;
class TTLXAllStatisticBox;

// The TV-output commands by their number on the wire (cmdSendTvOutTimer...).
enum TTVOutCommand : uint32_t {
#define TLX_TVOUT_CMD(Id, Name, Op, ...) cmd##Op = Id,
#define TLX_TVOUT_CMD_EMPTY(Id, Name, Op) cmd##Op = Id,
    TLX_TVOUT_SEND_COMMANDS(TLX_TVOUT_CMD, TLX_TVOUT_CMD_EMPTY)
#undef TLX_TVOUT_CMD
#undef TLX_TVOUT_CMD_EMPTY
};

// One periodic timer of the session. The source decides what a period is,
// so a test can tick by hand and the end-to-end test can run a game second
// in a few milliseconds.
class IGameTimer
{
public:
    virtual ~IGameTimer() = default;
    virtual void SetEnabled(bool AValue) = 0;
    virtual bool Enabled() const = 0;
    std::function<void()> OnTimer;
};

class ITimerSource
{
public:
    virtual ~ITimerSource() = default;
    // A disabled timer of AIntervalMs (before the source's own scaling).
    virtual std::unique_ptr<IGameTimer> CreateTimer(int AIntervalMs) = 0;
};

// QTimer on the GUI thread; every interval is multiplied by APeriodScale
// (1.0 in production).
std::unique_ptr<ITimerSource> NewQtTimerSource(double APeriodScale = 1.0);

// What the window shows of the session and the few questions it asks.
class IMainFormView
{
public:
    virtual ~IMainFormView() = default;
    virtual void ShowTimerGame(const QString &AText) = 0;          // lblTimerGame
    virtual void ShowBeforeGamePause(const QString &AText) = 0;    // LblBeforeGamePauseText
    virtual void ShowTrack(const QString &AText) = 0;              // LblTrack
    virtual void SetMusicControlsEnabled(bool AValue) = 0;         // sound page's player buttons
    virtual void SetSoundListEnabled(bool AValue) = 0;             // off (selection cleared) in a game
    virtual TTLXBeforeGamePause SelectedBeforeGamePause() const = 0; // BgpNo when none is chosen
    virtual bool AllStatisticCollection() const = 0;               // CbxAllStatisticCollection
    virtual void ShowWarning(const QString &AText) = 0;            // warning, OK
    virtual bool Confirm(const QString &AText) = 0;                // confirmation, Yes and No: true on Yes
    virtual void ShowScenariyName(const QString &AText) = 0;       // lblScenariyNameText
    virtual void ShowScenariyDescription(const TScenariy &AScenariy) = 0; // edtScenariyDesc
    // The scenario combo: the names in order and the selected line.
    virtual void ShowScenariyList(const QStringList &ANames, int AIndex) = 0;
    virtual void RefreshAllGameStatistik(bool AReset) = 0;
    // The current game's result summary: team headers, chart and
    // nominations; AReset also resets the store's values.
    virtual void RefreshCurrGameStatistik(bool AReset) = 0;
    // The current-game statistics view repaints.
    virtual void InvalidateCurrGameStatistic() = 0;
    // The games page comes to the front (BtnLeftPanel_Games).
    virtual void ShowGamesPage() = 0;
};

// The team tables, as the session uses them; TTLXPlayerTableControlManager
// implements it. Tables are addressed by their index (red, blue, yellow,
// green among the active teams). Adding and deleting rows reports back
// through TMainFormCore::PlayerTableEvent; RemovePlayerRow removes a row
// without any report.
class IPlayerTableRosters
{
public:
    virtual ~IPlayerTableRosters() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual int PlayerTableControlCount() const = 0;
    virtual TTLXCommandType TableCommandType(int ATable) const = 0;
    virtual bool IsExistsPlayerInTable(int ATable, int APlayerID) const = 0;
    virtual void AddPlayerToTable(int ATable, int APlayerID) = 0;
    virtual void DeletePlayerFromTable(int ATable, int APlayerID) = 0;
    virtual bool RemovePlayerRow(int ATable, int APlayerID) = 0;
    virtual void ClearTable(int ATable) = 0;
    // The player numbers of the table's rows, in row order.
    virtual QList<int> TablePlayers(int ATable) const = 0;
    virtual void RefreshTree(int ATable) = 0;
    virtual void SetCommands(TTLXCommandTypeSet ACommands) = 0;
    virtual void SetTableCommandName(int ATable, const QString &AName) = 0;
    virtual QString DefaultCommandName(TTLXCommandType ACommand) const = 0;
    virtual void SetCommandStatistic(TTLXCommandType ACommand, int APlace, int AScore, int AKTKelmoCountWin,
                                     int ACountDestroyBase) = 0;
};

class TRostersLocker
{
public:
    explicit TRostersLocker(IPlayerTableRosters &ARosters) : FRosters(ARosters) { FRosters.Lock(); }
    ~TRostersLocker() { FRosters.Unlock(); }
    TRostersLocker(const TRostersLocker &) = delete;
    TRostersLocker &operator=(const TRostersLocker &) = delete;

private:
    IPlayerTableRosters &FRosters;
};

// The fiscal log's two entries of a game; the fiscal list implements it.
class IFiscalStatistic
{
public:
    virtual ~IFiscalStatistic() = default;
    virtual void StartFiscalStatisticEvent(const QString &AScenariyName, int AScenariyTimeMinutes) = 0;
    virtual void StopFiscalStatisticEvent(int ATotalComplect) = 0;
};

// The start dispatch.
class IStartDispatch
{
public:
    virtual ~IStartDispatch() = default;
    // True when any kit 1..127 is online.
    virtual bool Proverka_online() = 0;
    virtual void Start_game_sc_ex(TTLXTypeStartGame ATypeStartGame) = 0;
};

// What a game station last reported, for its cup.
struct TGameStationHold
{
    int DeviceID = 0;
    // Both reports arrived after the station's start in this game.
    bool ReportedSinceStart = false;
    int Mode = 0;
    std::array<int, 4> HoldTimes{}; // red, blue, yellow, green
};

// The game objects of the lower layers as the session drives them: the
// scene, the kit manager and its kits, the tagger command routines, the
// device server's broadcasts, the add-on device managers, the sound
// manager and the TV-output server.
class IMainFormGame
{
public:
    virtual ~IMainFormGame() = default;

    // Scene. The player-list lock is re-entrant.
    virtual void LockScenePlayers() = 0;
    virtual void UnlockScenePlayers() = 0;
    virtual int ScenePlayerCount() = 0;
    // Adds the player, or moves a player already there to ATeam keeping its
    // statistics; then the scene reports it.
    virtual void AddScenePlayer(int APlayerID, TTLXCommandType ATeam) = 0;
    virtual void DeleteScenePlayer(int APlayerID) = 0;
    virtual std::shared_ptr<TScenariy> SceneScenariy() = 0;
    // The scene takes its own copy.
    virtual void SetSceneScenariy(const std::shared_ptr<TScenariy> &AScenariy) = 0;
    virtual void SetCurrentGameState(TTLXTypeStartGame ATypeStartGame, TTLXBeforeGamePause ABeforeGamePause) = 0;
    virtual void StartScene() = 0;
    virtual void StopScene() = 0;

    // Kits.
    virtual void ResetAllKitStatistic() = 0; // ResetAllStatistic, then UpdateStatisticTagers
    virtual bool KitOnline(int AID) = 0;
    virtual bool KitStarted(int AID) = 0; // Start_igra
    virtual void SetKitPlayerInGame(int AID, bool AValue) = 0;
    // Player_Has_Flag off, then the panel's flag picture.
    virtual void ClearKitFlag(int AID) = 0;
    virtual TAdaptorState KitPanelState(int AID) = 0;

    // Tagger command routines.
    virtual void SendColorAndSettingsToTagger(int AID, int AColor) = 0;
    virtual void SendPlayTimeToTagger(int AID) = 0;
    virtual void SendScoreAndPlaceToTagger(int AID, int AScore, int APlace) = 0;
    virtual void SendWeaponSettingsToTagger(int AID) = 0;
    virtual void SendAdditionalFunctionalityToTagger(int AID) = 0;
    virtual void SendDisplayBrightnessToTagger(int AID) = 0;
    virtual void SendStartGameToTagger(int AID, bool ASilent) = 0;
    virtual void SendStopGameToTagger(int AID) = 0;
    virtual void SendStopGameToAll() = 0;
    virtual void SendPlaySoundToAllPlayers(int ASound) = 0;

    // Every device connection.
    virtual void SendPauseGameToAll() = 0;
    virtual void SendStartGameToAll(bool ASilent, quint32 AGameId) = 0;
    virtual void SendSetPlayTimeToAll(int ATimeSec) = 0;

    // Add-on devices.
    virtual void ResetDeviceStatistic() = 0; // multi-function devices, then control points
    virtual void ControlPointsAllStop() = 0;
    // From now on a station's reports count for this game.
    virtual void MarkGameStationsStarted() = 0;
    virtual QList<TGameStationHold> GameStationHolds() = 0;

    // Sounds.
    virtual bool PlaySound(TTLXSoundType ASound) = 0;
    virtual void DoPlaySound(TTLXSoundType ASound) = 0;
    virtual void StopChannel(TTLXSoundChannelType AChannel) = 0;
    virtual void StopFonSound() = 0;
    virtual void StartFonSound(TTLXSoundCategory ACategory) = 0;
    virtual bool FonSoundPlayOn() = 0;

    // TV output, to every client.
    virtual void SendTVOutStateGame(TTvOutEnumStateGame AState) = 0;
    virtual void SendTVOutResetPlayerStatistic() = 0;
    virtual void SendTVOutStatisticView(TTvOutEnumStatisticView AView) = 0;
    virtual void SendTVOutTimer(int ASecond) = 0;
    virtual void SendTVOutChangePlayerName(int APlayerID, const QString &AName) = 0;
    virtual void SendTVOutGameInfo(const TScenariy &AScenariy) = 0;
    // Any command with its message (null: none); AClient null: every
    // client. A failed send is dropped.
    virtual void SendTVOut(uint32_t ACmdId, const IMessage &AMsg, TTvoutApi *AClient = nullptr) = 0;

    // The team of a scene player; false when the scene has no such player.
    virtual bool ScenePlayerTeam(int APlayerID, TTLXCommandType &ATeam) = 0;
    // The cheating mark on the kit's panel.
    virtual void ShowKitCheating(int AID) = 0;
    virtual void SendRespawnToTagger(int AID) = 0;
    // Sent only in AptNoTulex, as the routine does.
    virtual void SendPlaySoundToTagger(int AID, int ASound) = 0;
    // The team colour 0..3 of the kit's tagger settings.
    virtual int KitTeamColor(int AID) = 0;
    // A scene player that died or respawned: its pending change and events,
    // then the scene's report (NeedActions). No such player: nothing.
    virtual void MarkScenePlayer(int APlayerID, bool ADeath, bool ARespawn) = 0;
};

// The session's state; the flags of the services follow from it.
enum class TGameState { Idle, Countdown, Running, Paused };

struct TMainFormCoreDeps
{
    IMainFormView *View = nullptr;
    IPlayerTableRosters *Rosters = nullptr;
    IMainFormGame *Game = nullptr;
    IStartDispatch *StartDispatch = nullptr; // null: no kit is online, nothing dispatched
    IFiscalStatistic *Fiscal = nullptr;      // null: no fiscal log
    ITimerSource *Timers = nullptr;
    IEventLog *GameEvents = nullptr;
    TTLXCurrStatisticBox *CurrStatistic = nullptr;
    TTLXAllStatisticBox *AllStatistic = nullptr;
    // 0..ARange-1; empty: the system's generator.
    std::function<int(int ARange)> Random;
};

class TMainFormCore
{
public:
    static constexpr quint32 FirstGameID = 12345;
    static constexpr int GameSecondMs = 1000;

    explicit TMainFormCore(const TMainFormCoreDeps &ADeps);
    ~TMainFormCore();
    TMainFormCore(const TMainFormCore &) = delete;
    TMainFormCore &operator=(const TMainFormCore &) = delete;

    // Game state (the IMainForm services).
    TGameState State() const { return FState; }
    bool BilStartIgra() const { return FState != TGameState::Idle; }
    bool IsGamePlay() const { return BilStartIgra(); }
    bool GameIsGoing() const { return FState == TGameState::Running || FState == TGameState::Paused; }
    bool ActiveTimerGame() const;
    quint32 GameID() const { return fGameID; }
    int CurrentTimerGameSecond() const { return fCurrentTimerGameSecond; }
    TTLXCommandType LastPobedaCommand() const { return FLastPobedaCommand; }
    TTvOutEnumStatisticView CurrentTVOutStatisticView() const { return fCurrentTVOutStatisticView; }

    // Buttons and timer of the games page.
    void BtnStartGameWithSettingClick() { StartGame(TsgWithSetting); }
    void BtnStartGameNoSettingClick() { StartGame(TsgNoSetting); }
    void SpriteButton9Click();  // pause and resume
    void SpriteButton10Click(); // stop
    void BtnAdd_TimeGameClick();
    void BtnTake_TimeGameClick();
    void tmrTimerGameTimer();
    // The countdown label for a choice of the combo.
    static QString BeforeGamePauseLabel(TTLXBeforeGamePause APause);
    void CmbBeforeGamePauseModeChange(TTLXBeforeGamePause APause);

    // The sound manager's reports, on the GUI thread.
    void SoundStateEvent(TTLXSoundChannelType ASoundChannelType, TTLXSoundStateType ASoundStateType,
                         TTLXSoundType ASoundType, const QString &ASoundFileName);
    void SoundPositionEvent(TTLXSoundChannelType ASoundChannelType, TTLXSoundType ASoundType, int APositionMinute,
                            int APositionSecund);

    // The end of a game: 0 the operator, 1 the time, 2 a condition.
    void EndGame(int AReason);
    bool GetWinnerCommand(TTLXCommandType &ACommand);
    void AddCupToCommandFrom_QV_ControlPoint();

    // Rosters.
    enum TTLXPlayerTableAction { ptaAdd, ptaDel, ptaChange };
    void PlayerTableEvent(int APlayerID, TTLXCommandType ACommandType, TTLXPlayerTableAction AAction);
    // One line per kit that may be added: "[ID<n>] <name>" and the number.
    QList<QPair<QString, int>> PreparePlayerListForAddEvent();
    void DragDropFromPanelEvent(int ATargetTable, int APlayerID);
    void GetPlayerStateInGameEvent(int APlayerID, bool &AIsStartGame, TAdaptorState &AState);
    void PopupInCommandClick(int APlayerID, TTLXCommandType ACommand);
    void PopupDeliteFromGameClick(int APlayerID);
    void BtnScenariyClearPlayersClick();
    void BtnScenariyRefreshPlayersClick();
    void BtnRenamePlayersClick();
    // The players of every table with their team, kept across a change of
    // scenario.
    void CollectRosterPlayers();
    void RestoreRosterPlayers();
    bool HasPlayerInGame(int APlayerID);
    // A rename confirmed in a table: the name is kept and shown.
    static QString PreparePlayerName(const QString &AEntered);
    void RenamePlayer(int APlayerID, const QString &AEntered);
    // The profile's name of the player into the current-game statistics,
    // unless they hold a played game (ended, or read from a file).
    void RenamePlayerInStatistic(int APlayerID);
    void SetCurrStatisticOfPlayedGame() { FCurrStatisticOfPlayedGame = true; }

    // Scenarios.
    void UpdateScenariyListEvent(const TScenariyNameList &AList);
    void SelectScenariyIndex(int AIndex);
    std::shared_ptr<TScenariy> GetCurrentScenariy() const;
    void SelectScenariy(const std::shared_ptr<TScenariy> &AScenariy);

    // Scene and kit events.
    void SceneNotifyEvent(TTLXPlayer *Sender, TTypeAction AAction);
    void ChangePlayerTeamFromPult(int TeamIn, int APlayerID);
    void CheatingPlayer(int APlayerID);
    void ZombiKillPlayer(int AUmerID, int AKillerID);
    bool CanPopupMenuEnabledEvent() const { return !IsGamePlay(); }
    // An add-on device said hello (QVConnectEvent, KTKelmoConnectEvent,
    // DravikConnectEvent): in a game AStartInGame gives it its silent
    // start, and while the game timer stands every device gets the pause
    // again.
    void DeviceConnectEvent(const std::function<void()> &AStartInGame);

    // The once-a-second refresh and change push, and the unused 2 s timer;
    // both off until the window's initialisation ends.
    void SetStatisticTimersEnabled(bool AValue);
    bool StatisticTimersEnabled() const;
    void Tim_show_stsTimer();
    void SendTVOutChatEvent_CaptureCP(const QString &NamePlayerCaptureCP,
                                      TTvOutEnumCommandType CommandTypePlayerCaptureCP);
    // A chat event with player 1 and, when ATwoPlayers, player 2.
    void SendTVOutChatEvent(TTvOutEnumChatEvent AEvent, const QString &AName1, TTvOutEnumCommandType ACommand1,
                            bool ATwoPlayers = false, const QString &AName2 = QString(),
                            TTvOutEnumCommandType ACommand2 = ctUNKNOWN);

    // Statistics refresh of the team headers (the current game). A reset
    // drops a refresh still waiting for the pass's end.
    void RefreshCurrGameStatistik(bool AReset);
    // The same refresh once, when the event-loop pass ends: the notices of
    // one pass (a second's deaths and respawns, players added) ask for it
    // many times, and the window shows only the last.
    void RefreshCurrGameStatistikAtPassEnd();

    // TV output.
    void SetTVOutStatisticView(TTvOutEnumStatisticView AView) { fCurrentTVOutStatisticView = AView; }
    void SendTVOutStatisticView();
    void SendTVOutStateGame(TTvOutEnumStateGame AState);
    void SendTVOutChangePlayerState(int APlayerID, TTvOutEnumPlayerState AState, TTvoutApi *AClient = nullptr);
    // AClient null: every client. Settings need the program's version
    // numbers; without them nothing is sent.
    void SendTVOutSettings(TTvoutApi *AClient = nullptr);
    // The selected scenario's name and teams, then its add-on devices.
    void SendTVOutGameInfo(TTvoutApi *AClient = nullptr);
    void SendTVOutShowLastStatistic(TTvoutApi *AClient = nullptr);
    // CbxShowLastGameStat.
    void SetShowLastGameStat(bool AValue) { FShowLastGameStat = AValue; }
    // A client said hello: it gets the whole state; one that left is only
    // logged. AActiveClient goes to the panel.
    void TVOutServerStatusEvent(const ITVOutApiEx &AClient, TTVOUTManagerAction AManagerAction, int AActiveClient);
    std::function<void(int AActiveClient)> OnActiveTVOutClients;
    // The system-event list; null: none.
    IEventLog *SystemEvents = nullptr;

    // The close path. AAsk: the operator's close, with its question; false
    // for the end of the desktop session. True when the window may close:
    // a game in play has then ended and the game timer is off (saving the
    // all-games statistics is the window's).
    bool CloseQuery(bool AAsk);

private:
    void SetState(TGameState AState);
    void SendTVOutPlayerStatistic();
    void SendTVOutCommandStatistic();
    void StartGame(TTLXTypeStartGame AType);
    void RunningStep();
    void ShowTimerGame();
    int RandomBelow(int ARange);
    void AddGameEvent(const QString &AText);
    // Walks with the scene lock, then the roster lock.
    template <class F>
    void UnderLocks(F AStep);

    TMainFormCoreDeps D;
    TGameState FState = TGameState::Idle;
    quint32 fGameID = FirstGameID;
    int fCurrentTimerGameSecond = 0;
    int fLastCurrentTimerGameSecond = 0;
    TTLXCommandType FLastPobedaCommand = CtNone;
    TTLXTypeStartGame FTypeStartGame = TsgWithSetting;
    TTvOutEnumStatisticView fCurrentTVOutStatisticView = stTile;
    std::unique_ptr<IGameTimer> tmrTimerGame;
    std::unique_ptr<IGameTimer> Tim_show_sts;
    std::unique_ptr<IGameTimer> Tim_show_config;
    // The refresh waiting for the pass's end; the context drops it with
    // the session.
    bool FCurrRefreshPending = false;
    std::unique_ptr<QObject> FPassContext;
    QList<QPair<int, TTLXCommandType>> FCollectedPlayers;
    TScenariyNameList FScenariyList;
    int FScenariyIndex = -1;
    bool FShowLastGameStat = false;
    bool FCurrStatisticOfPlayedGame = false;
};

} // namespace tlx

/*
 * Lets a test run TMainFormCore without windows, devices or real time and check what it did as
 * text and plain values. TFakeGame, TFakeFiscal and TFakeStartDispatch write to a QStringList that
 * the test hands them; given the same list, they show the order of calls across all three.
 * TFakeRosters passes changes of its rows back through PlayerTableEvent, so its Core pointer must
 * be set before rows are added or cleared. It also lends its lock depth to TFakeGame, which checks
 * the order of the scene and roster locks with it. Settings such as Answer, Online or Missing must
 * be in place before the call that reads them.
 */
#pragma once
// Fakes of what TMainFormCore drives: the game objects record every call
// in one ordered log, the view keeps what it was told, the rosters hold
// rows in memory and report back to the core as the real tables do, and
// the timers tick by hand.

#include "foundation/settings_manager.h"
#include "game/main_form_services.h"
#include "ui/main_form_core.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace tlx::testing {

// Has no clock: a test calls Tick() once for each interval it wants to pass. It starts disabled,
// so the code under test has to enable it first.
class TManualTimer : public IGameTimer
{
public:
    void SetEnabled(bool AValue) override { FEnabled = AValue; }
    bool Enabled() const override { return FEnabled; }
    void Tick()
    {
        // A tick on a disabled timer does nothing, so a test can go on ticking to show that the
        // core has stopped it.
        if (FEnabled && OnTimer)
            OnTimer();
    }
    bool FEnabled = false;
};

class TManualTimerSource : public ITimerSource
{
public:
    // The interval is ignored. The caller owns the timer, while the source keeps a plain pointer
    // to it for the test to tick.
    std::unique_ptr<IGameTimer> CreateTimer(int) override
    {
        auto t = std::make_unique<TManualTimer>();
        Timers.append(t.get());
        return t;
    }
    // In order of creation, and not owned: an entry may be used only as long as the timer's owner
    // keeps it alive.
    QList<TManualTimer *> Timers;
};

// Text and flags overwrite the previous value, so a test sees the last state shown; warnings,
// questions and resets are collected in lists.
class TFakeView : public IMainFormView
{
public:
    void ShowTimerGame(const QString &AText) override { TimerGame = AText; }
    void ShowBeforeGamePause(const QString &AText) override { BeforeGamePause = AText; }
    void ShowTrack(const QString &AText) override { Track = AText; }
    void SetMusicControlsEnabled(bool AValue) override { MusicControls = AValue; }
    void SetSoundListEnabled(bool AValue) override { SoundList = AValue; }
    TTLXBeforeGamePause SelectedBeforeGamePause() const override { return Pause; }
    bool AllStatisticCollection() const override { return Collect; }
    void ShowWarning(const QString &AText) override { Warnings << AText; }
    bool Confirm(const QString &AText) override
    {
        // The question is kept before the preset answer is returned at once, so a test can check
        // both that it was asked and what followed.
        Questions << AText;
        return Answer;
    }
    void ShowScenariyName(const QString &AText) override { ScenariyName = AText; }
    // Only the name is kept, which is enough to tell which scenario was described.
    void ShowScenariyDescription(const TScenariy &AScenariy) override { DescribedScenariy = AScenariy.ScenariyName(); }
    QString DescribedScenariy;
    void ShowScenariyList(const QStringList &ANames, int AIndex) override
    {
        ScenariyNames = ANames;
        ScenariyIndex = AIndex;
    }
    void RefreshAllGameStatistik(bool) override { ++AllRefreshes; }
    // Each call adds its flag, so the list gives both the number of refreshes and which of them
    // asked for a reset.
    void RefreshCurrGameStatistik(bool AReset) override { CurrRefreshes << AReset; }
    QList<bool> CurrRefreshes;
    void InvalidateCurrGameStatistic() override { ++CurrRepaints; }
    void ShowGamesPage() override { ++GamesPageShown; }

    QString TimerGame, BeforeGamePause = QStringLiteral("00:00"), Track, ScenariyName;
    bool MusicControls = true, SoundList = true, Collect = false, Answer = true;
    TTLXBeforeGamePause Pause = BgpNo;
    QStringList Warnings, Questions, ScenariyNames;
    // The index stays -1 until a list is shown, and the counters only rise, so a test compares
    // them with their value before the step.
    int ScenariyIndex = -1, AllRefreshes = 0, CurrRepaints = 0, GamesPageShown = 0;
};

class TFakeStartDispatch : public IStartDispatch
{
public:
    explicit TFakeStartDispatch(QStringList *ALog) : Log(ALog) {}
    bool Proverka_online() override { return Online; }
    // Nothing is started; the line carries the number of the start type, as in "dispatch 1" for
    // the value 1.
    void Start_game_sc_ex(TTLXTypeStartGame AType) override { *Log << QStringLiteral("dispatch %1").arg(int(AType)); }
    QStringList *Log;
    // The answer of Proverka_online(); a test clears it to see what the core does when the check
    // fails.
    bool Online = true;
};

// Writes the start with its name and minutes and the stop with its total, so the log shows where
// they fall among the game's calls.
class TFakeFiscal : public IFiscalStatistic
{
public:
    explicit TFakeFiscal(QStringList *ALog) : Log(ALog) {}
    void StartFiscalStatisticEvent(const QString &AName, int AMinutes) override
    {
        *Log << QStringLiteral("fiscal start %1 %2").arg(AName).arg(AMinutes);
    }
    void StopFiscalStatisticEvent(int ATotal) override { *Log << QStringLiteral("fiscal stop %1").arg(ATotal); }
    QStringList *Log;
};

// Commands leave a line in the log, while lookups are answered from the public sets and maps below
// and leave none. Enumerations are logged as their numbers.
class TFakeGame : public IMainFormGame
{
public:
    // The log is not owned and must outlive this object. The scenario starts as an empty object
    // rather than null, so it can be read before one is set.
    explicit TFakeGame(QStringList *ALog) : Log(ALog), Scenariy(std::make_shared<TScenariy>()) {}

    void LockScenePlayers() override
    {
        // Scene first, then the rosters: never the scene inside the rosters.
        if (RostersDepth && *RostersDepth > 0 && SceneLockDepth == 0)
            LockOrderFine = false;
        // Locks may nest: only the outermost one, taken at depth 0, is checked against the
        // rosters. Taking the scene, then the rosters, then the scene again therefore passes.
        ++SceneLockDepth;
    }
    void UnlockScenePlayers() override { --SceneLockDepth; }
    int ScenePlayerCount() override { return int(ScenePlayers.size()); }
    void AddScenePlayer(int AID, TTLXCommandType ATeam) override
    {
        // A player already in the scene gets the new team, and the line is logged in that case
        // too.
        ScenePlayers[AID] = ATeam;
        *Log << QStringLiteral("scene add %1 %2").arg(AID).arg(int(ATeam));
        // The scene may be changed only under its lock. The flag is never raised again, so one
        // breach anywhere in a test is still visible at its end.
        LockOrderFine = LockOrderFine && SceneLockDepth > 0;
    }
    void DeleteScenePlayer(int AID) override
    {
        // An ID that is not in the scene is no error; the call is logged all the same.
        ScenePlayers.remove(AID);
        *Log << QStringLiteral("scene del %1").arg(AID);
        LockOrderFine = LockOrderFine && SceneLockDepth > 0;
    }
    std::shared_ptr<TScenariy> SceneScenariy() override { return Scenariy; }
    void SetSceneScenariy(const std::shared_ptr<TScenariy> &A) override
    {
        // A new object is filled rather than the old one changed: the scene does not share the
        // caller's object, and whoever holds the previous pointer keeps what it had.
        Scenariy = std::make_shared<TScenariy>();
        Scenariy->Assign(*A);
    }
    void SetCurrentGameState(TTLXTypeStartGame AType, TTLXBeforeGamePause APause) override
    {
        *Log << QStringLiteral("game state %1 %2").arg(int(AType)).arg(int(APause));
    }
    void StartScene() override { *Log << QStringLiteral("start scene"); }
    void StopScene() override { *Log << QStringLiteral("stop scene"); }

    void ResetAllKitStatistic() override { *Log << QStringLiteral("reset kits"); }
    bool KitOnline(int AID) override { return Online.contains(AID); }
    bool KitStarted(int AID) override { return Started.contains(AID); }
    // Both changes reach InGame, but only setting the mark is logged. SendStopGameToTagger() reads
    // the mark, so a stop sent after the mark is cleared leaves no line.
    void SetKitPlayerInGame(int AID, bool AValue) override
    {
        if (AValue)
            InGame.insert(AID);
        else
            InGame.remove(AID);
        if (AValue)
            *Log << QStringLiteral("in game %1").arg(AID);
    }
    // A test puts IDs into Flags beforehand and sees from what is left which kits were cleared.
    void ClearKitFlag(int AID) override { Flags.remove(AID); }
    // A state set in PanelStates wins. Without one it follows Online: kit 5 in Online and not in
    // PanelStates gives AsOnline, otherwise AsOffline.
    TAdaptorState KitPanelState(int AID) override { return PanelStates.value(AID, Online.contains(AID) ? AsOnline : AsOffline); }

    void SendColorAndSettingsToTagger(int AID, int AColor) override
    {
        *Log << QStringLiteral("colour %1 %2").arg(AID).arg(AColor);
    }
    void SendPlayTimeToTagger(int AID) override { *Log << QStringLiteral("play time %1").arg(AID); }
    void SendScoreAndPlaceToTagger(int AID, int AScore, int APlace) override
    {
        *Log << QStringLiteral("score %1 %2 %3").arg(AID).arg(AScore).arg(APlace);
    }
    void SendWeaponSettingsToTagger(int AID) override { *Log << QStringLiteral("weapon %1").arg(AID); }
    void SendAdditionalFunctionalityToTagger(int AID) override { *Log << QStringLiteral("extra %1").arg(AID); }
    void SendDisplayBrightnessToTagger(int AID) override { *Log << QStringLiteral("brightness %1").arg(AID); }
    void SendStartGameToTagger(int AID, bool ASilent) override
    {
        *Log << QStringLiteral("start %1 %2").arg(AID).arg(int(ASilent));
    }
    void SendStopGameToTagger(int AID) override
    {
        // As the routine does: only a kit marked in the game.
        if (InGame.contains(AID))
            *Log << QStringLiteral("stop %1").arg(AID);
    }
    void SendStopGameToAll() override { *Log << QStringLiteral("stop all"); }
    void SendPlaySoundToAllPlayers(int ASound) override { *Log << QStringLiteral("tagger sound %1").arg(ASound); }

    void SendPauseGameToAll() override { *Log << QStringLiteral("pause all"); }
    void SendStartGameToAll(bool ASilent, quint32 AGameId) override
    {
        *Log << QStringLiteral("start all %1 %2").arg(int(ASilent)).arg(AGameId);
    }
    void SendSetPlayTimeToAll(int ATimeSec) override { *Log << QStringLiteral("play time all %1").arg(ATimeSec); }

    void ResetDeviceStatistic() override { *Log << QStringLiteral("reset devices"); }
    void ControlPointsAllStop() override { *Log << QStringLiteral("control points stop"); }
    void MarkGameStationsStarted() override { *Log << QStringLiteral("stations started"); }
    QList<TGameStationHold> GameStationHolds() override { return Holds; }

    // Logs the attempt either way: for slot 3 "play 3", or "play 3 missing" and a false result
    // when 3 is in Missing. This lets a test follow what the core does when a sound does not
    // start.
    bool PlaySound(TTLXSoundType ASound) override
    {
        const bool ok = !Missing.contains(ASound);
        *Log << QStringLiteral("play %1%2").arg(int(ASound)).arg(ok ? "" : " missing");
        return ok;
    }
    void DoPlaySound(TTLXSoundType ASound) override { *Log << QStringLiteral("do play %1").arg(int(ASound)); }
    void StopChannel(TTLXSoundChannelType AChannel) override
    {
        *Log << QStringLiteral("stop channel %1").arg(int(AChannel));
    }
    void StopFonSound() override { *Log << QStringLiteral("stop music"); }
    void StartFonSound(TTLXSoundCategory ACategory) override
    {
        *Log << QStringLiteral("music %1").arg(int(ACategory));
    }
    bool FonSoundPlayOn() override { return MusicWanted; }

    void SendTVOutStateGame(TTvOutEnumStateGame AState) override
    {
        *Log << QStringLiteral("tv state %1").arg(int(AState));
    }
    void SendTVOutResetPlayerStatistic() override { *Log << QStringLiteral("tv reset"); }
    void SendTVOutStatisticView(TTvOutEnumStatisticView AView) override
    {
        *Log << QStringLiteral("tv view %1").arg(int(AView));
    }
    void SendTVOutTimer(int ASecond) override { *Log << QStringLiteral("tv timer %1").arg(ASecond); }
    void SendTVOutChangePlayerName(int AID, const QString &AName) override
    {
        *Log << QStringLiteral("tv name %1 %2").arg(AID).arg(AName);
    }
    void SendTVOutGameInfo(const TScenariy &A) override { *Log << QStringLiteral("tv info ") + A.ScenariyName(); }
    // "tv TVOutAddPlayer {...}" to every client, "tv@<serial> ..." to one;
    // the text leaves out the fields that stayed 0.
    void SendTVOut(uint32_t ACmdId, const IMessage &AMsg, TTvoutApi *AClient) override
    {
        QString line = AClient ? QStringLiteral("tv@ ") : QStringLiteral("tv ");
        line += TTvoutProtoDescriptor().GetSendCommandName(ACmdId);
        // A command without a message is logged by its name alone.
        if (AMsg)
            line += u' ' + AMsg->ToJson(false);
        *Log << line;
        // The line is already in the log here, so the log reads the same whether or not a server
        // is attached.
        if (!TV)
            return;
        // With a client given, only its connection gets the command; otherwise every client of the
        // server does.
        if (AClient)
            AClient->Connection().SendCmd(ACmdId, AMsg);
        else
            TV->AllClients().SendToAll(ACmdId, AMsg);
    }
    // When set, the commands also go out on this server.
    TTVOutServer *TV = nullptr;

    bool ScenePlayerTeam(int AID, TTLXCommandType &ATeam) override
    {
        // For an unknown player the result is false and ATeam keeps the caller's value.
        if (!ScenePlayers.contains(AID))
            return false;
        ATeam = ScenePlayers.value(AID);
        return true;
    }
    int KitTeamColor(int AID) override { return TeamColors.value(AID, 0); }
    void MarkScenePlayer(int AID, bool ADeath, bool ARespawn) override
    {
        LockOrderFine = LockOrderFine && SceneLockDepth == 0; // never inside the store's lock
        // The line appears only for a player in the scene: "scene mark 5 death respawn" for player
        // 5 with both flags set. The callback below is called for other IDs too.
        if (ScenePlayers.contains(AID))
            *Log << QStringLiteral("scene mark %1%2%3").arg(AID).arg(ADeath ? " death" : "").arg(ARespawn ? " respawn" : "");
        // Called after the line is written, so whatever the callback brings about follows the mark
        // in the log.
        if (OnMark)
            OnMark(AID, ADeath, ARespawn);
    }
    // What the scene does with a mark (the real one reports back to the session).
    std::function<void(int, bool, bool)> OnMark;
    void ShowKitCheating(int AID) override { *Log << QStringLiteral("cheat mark %1").arg(AID); }
    void SendRespawnToTagger(int AID) override { *Log << QStringLiteral("respawn %1").arg(AID); }
    void SendPlaySoundToTagger(int AID, int ASound) override
    {
        // A line appears only under the AptNoTulex application type, so a test that expects kit
        // sounds must set that type first.
        if (GetAppSettingManager()->AppType() == AptNoTulex)
            *Log << QStringLiteral("kit sound %1 %2").arg(AID).arg(ASound);
    }

    QStringList *Log;
    std::shared_ptr<TScenariy> Scenariy;
    QMap<int, TTLXCommandType> ScenePlayers;
    // Online and Started are filled by the test and only read here; InGame and Flags are changed
    // by the calls.
    QSet<int> Online, Started, InGame, Flags;
    QMap<int, TAdaptorState> PanelStates;
    QMap<int, int> TeamColors;
    QSet<int> Missing; // sound slots that do not start
    QList<TGameStationHold> Holds;
    bool MusicWanted = false;
    int SceneLockDepth = 0;
    // Points at the rosters' lock depth once a TFakeRosters is built on this game. While it is
    // null, the order of the two locks is not checked; once set, the rosters must live as long as
    // scene locks are taken.
    const int *RostersDepth = nullptr;
    bool LockOrderFine = true;
};

// Tables in memory; adding and deleting rows report to the core as the
// real tables do.
class TFakeRosters : public IPlayerTableRosters
{
public:
    // Hands the address of its own depth counter to the game, so that taking the scene lock can
    // see whether the rosters are held.
    explicit TFakeRosters(TFakeGame *AGame) : Game(AGame) { Game->RostersDepth = &Depth; }
    // Only counts the nesting and blocks nobody; a test can check that Depth is back at 0.
    void Lock() override { ++Depth; }
    void Unlock() override { --Depth; }
    int PlayerTableControlCount() const override { return int(Tables.size()); }
    TTLXCommandType TableCommandType(int T) const override { return Tables.at(T).first; }
    bool IsExistsPlayerInTable(int T, int AID) const override { return Tables.at(T).second.contains(AID); }
    void AddPlayerToTable(int T, int AID) override
    {
        Tables[T].second.append(AID);
        // Rows are kept in ascending order, so Text() does not depend on the order in which
        // players were added.
        std::sort(Tables[T].second.begin(), Tables[T].second.end());
        // Reported after the row is in, so the core already finds the player in the table when it
        // handles the event.
        Core->PlayerTableEvent(AID, Tables.at(T).first, TMainFormCore::ptaAdd);
    }
    void DeletePlayerFromTable(int T, int AID) override
    {
        // Without such a row there is nothing to report. With one, the row is gone before the core
        // hears of it, unlike in ClearTable().
        if (!Tables[T].second.removeOne(AID))
            return;
        Core->PlayerTableEvent(AID, Tables.at(T).first, TMainFormCore::ptaDel);
    }
    // Takes the row out without an event, for a caller that does not want the core to react as it
    // does to DeletePlayerFromTable().
    bool RemovePlayerRow(int T, int AID) override { return Tables[T].second.removeOne(AID); }
    void ClearTable(int T) override
    {
        // Walks a copy, since the core is called for each row and may change the table meanwhile.
        // The rows themselves go only after the last event.
        const QList<int> rows = Tables.at(T).second;
        for (int id : rows)
            Core->PlayerTableEvent(id, Tables.at(T).first, TMainFormCore::ptaDel);
        Tables[T].second.clear();
    }
    QList<int> TablePlayers(int T) const override { return Tables.at(T).second; }
    void RefreshTree(int) override { ++Refreshes; }
    void SetCommands(TTLXCommandTypeSet ACommands) override
    {
        // Emptied first, while the tables still know their teams, so the core is told of each
        // player's removal with the old team.
        for (int t = 0; t < int(Tables.size()); ++t)
            ClearTable(t);
        Tables.clear();
        // The tables' order comes from this list and not from the set: green and red give table 0
        // for red and table 1 for green.
        for (TTLXCommandType c : {CtRed, CtBlue, CtYellow, CtGreen})
            if (ACommands.Contains(c))
                Tables.append(qMakePair(c, QList<int>()));
    }
    // Kept by table number, whereas the statistics in Headers are kept by team.
    void SetTableCommandName(int T, const QString &AName) override { Names[T] = AName; }
    QString DefaultCommandName(TTLXCommandType C) const override { return QStringLiteral("default %1").arg(int(C)); }
    void SetCommandStatistic(TTLXCommandType C, int APlace, int AScore, int ACups, int ABases) override
    {
        Headers[C] = QStringLiteral("%1 %2 %3 %4").arg(APlace).arg(AScore).arg(ACups).arg(ABases);
    }

    // "red 3 7 | blue 5"
    QString Text() const
    {
        // Indexed by the numeric value of the team, so the order here must match TTLXCommandType.
        // A table without players shows just its name, as in "red | blue 5".
        static const char *names[] = {"none", "red", "blue", "yellow", "green"};
        QStringList parts;
        for (const auto &t : Tables) {
            QString s = QString::fromLatin1(names[t.first]);
            for (int id : t.second)
                s += QStringLiteral(" %1").arg(id);
            parts << s;
        }
        return parts.join(QStringLiteral(" | "));
    }

    TFakeGame *Game;
    // Set by the test after the core exists; adding a row or clearing a filled table without it
    // would call through a null pointer.
    TMainFormCore *Core = nullptr;
    QList<QPair<TTLXCommandType, QList<int>>> Tables;
    QMap<int, QString> Names;
    QMap<int, QString> Headers;
    int Depth = 0, Refreshes = 0;
};

} // namespace tlx::testing

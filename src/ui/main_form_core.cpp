/*
 * Runs a game session from start to result and keeps the window, kits, statistics and TV output in
 * step with it. StartGame enters Countdown, RunningStep turns that into Running when the countdown
 * sound ends, and EndGame returns to Idle on the stop button, the clock, a scenario condition or
 * closing. SetState changes the state and switches the game clock with it. A second timer pushes
 * changed statistics and tests the end conditions. Code that moves players between rosters takes
 * the scene lock before the roster lock, and selecting a scenario carries the placed players over
 * to the new team tables.
 */
#include "ui/main_form_core.h"

#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/additional_device_params.h"
#include "game/condition_end_game.h"
#include "game/control_statistic_box.h"
#include "game/engine_play_station.h"
#include "game/main_form_services.h"
#include "foundation/version_info.h"

#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace tlx {

namespace {

// Wraps a repeating QTimer, so it ticks only while the Qt event loop of its thread runs. Setting
// the interval does not start it; SetEnabled(true) does.
class TQtGameTimer : public IGameTimer
{
public:
    explicit TQtGameTimer(int AIntervalMs)
    {
        FTimer.setInterval(AIntervalMs);
        // The lambda holds a bare this, which is sound because FTimer is a member: the connection
        // goes when the timer does. OnTimer is looked up at each tick, so an owner may replace it
        // or set it to null at any time.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (OnTimer)
                OnTimer();
        });
    }
    void SetEnabled(bool AValue) override
    {
        // QTimer::start on a running timer begins the interval anew, so enabling twice delays the
        // next tick. SetState compares the state first for that reason.
        if (AValue)
            FTimer.start();
        else
            FTimer.stop();
    }
    bool Enabled() const override { return FTimer.isActive(); }

private:
    QTimer FTimer;
};

// Hands out Qt timers whose intervals are all stretched or shrunk by one factor, which lets a
// whole session run faster or slower without touching the callers.
class TQtTimerSource : public ITimerSource
{
public:
    explicit TQtTimerSource(double AScale) : FScale(AScale) {}
    std::unique_ptr<IGameTimer> CreateTimer(int AIntervalMs) override
    {
        // Adding 0.5 before the cut rounds to the nearest millisecond, and the floor of 1 keeps a
        // tiny scale from giving a zero interval, which Qt would fire on every event loop pass. At
        // scale 0.01, 1000 ms becomes 10; at 0.0001, int(0.1 + 0.5) is 0 and is raised to 1.
        return std::make_unique<TQtGameTimer>(std::max(1, int(AIntervalMs * FScale + 0.5)));
    }

private:
    double FScale;
};

// Seconds of each countdown choice, in TTLXBeforeGamePause order.
constexpr int kBeforeGamePauseSeconds[] = {0, 5, 10, 15, 20, 25, 30, 60, 90, 120, 150, 180};

// The precision .2 pads to at least two digits but does not cut longer numbers: 65 seconds passed
// as 1 and 5 gives "01:05", while 254 minutes show as "254:00". Both arguments must be
// non-negative because they are converted to unsigned.
QString MinSec(int AMinutes, int ASeconds)
{
    return QString::asprintf("%.2u:%.2u", unsigned(AMinutes), unsigned(ASeconds));
}

// Anything that is not one of the four teams, CtNone included, gets the sound for a game without a
// winner, so callers need not test first.
TTLXSoundType WinnerSound(TTLXCommandType ACommand)
{
    switch (ACommand) {
    case CtRed: return stWinTeamRed;
    case CtBlue: return stWinTeamBlue;
    case CtYellow: return stWinTeamYellow;
    case CtGreen: return stWinTeamGreen;
    default: return stNotWinTeam;
    }
}

// Relies on the four team values lying together from CtRed to CtGreen. Code that has passed this
// test uses ACommand - CtRed as an index from 0 to 3.
bool IsTeam(TTLXCommandType ACommand) { return ACommand >= CtRed && ACommand <= CtGreen; }

// The cast carries the number over unchanged, so both enumerations must number the teams alike. No
// team becomes ctUNKNOWN. TvOutColour further down is the counterpart for colours that count from
// 0.
TTvOutEnumCommandType TvOutCommand(TTLXCommandType ACommand)
{
    return IsTeam(ACommand) ? TTvOutEnumCommandType(int(ACommand)) : ctUNKNOWN;
}

// Gives the name exactly as the scenario holds it, which may be empty; SelectScenariy is where an
// empty name is replaced by the default one.
QString ScenariyCommandName(const TScenariy &AScenariy, TTLXCommandType ACommand)
{
    switch (ACommand) {
    case CtRed: return AScenariy.CommandRedName();
    case CtBlue: return AScenariy.CommandBlueName();
    case CtYellow: return AScenariy.CommandYellowName();
    case CtGreen: return AScenariy.CommandGreenName();
    default: return QString();
    }
}

// Holds the scene's player lock for the life of the object, so early returns and exceptions
// release it too. It keeps a reference, so the game object must outlive it.
class TScenePlayersLocker
{
public:
    explicit TScenePlayersLocker(IMainFormGame &AGame) : FGame(AGame) { FGame.LockScenePlayers(); }
    ~TScenePlayersLocker() { FGame.UnlockScenePlayers(); }

private:
    IMainFormGame &FGame;
};

} // namespace

std::unique_ptr<ITimerSource> NewQtTimerSource(double APeriodScale)
{
    return std::make_unique<TQtTimerSource>(APeriodScale);
}

TMainFormCore::TMainFormCore(const TMainFormCoreDeps &ADeps)
    : D(ADeps)
    , FPassContext(std::make_unique<QObject>())
{
    // Creating the timers starts none of them here: the game clock waits for SetState and the
    // other two for SetStatisticTimersEnabled. The handlers capture this, which is why the
    // destructor detaches them.
    tmrTimerGame = D.Timers->CreateTimer(GameSecondMs);
    tmrTimerGame->OnTimer = [this] { tmrTimerGameTimer(); };
    Tim_show_sts = D.Timers->CreateTimer(1000);
    Tim_show_sts->OnTimer = [this] { Tim_show_stsTimer(); };
    Tim_show_config = D.Timers->CreateTimer(2000);
}

TMainFormCore::~TMainFormCore()
{
    // Each handler is removed before its timer is stopped, so no tick can call into an object that
    // is being destroyed.
    Tim_show_sts->OnTimer = nullptr;
    SetStatisticTimersEnabled(false);
    tmrTimerGame->OnTimer = nullptr;
    tmrTimerGame->SetEnabled(false);
}

bool TMainFormCore::ActiveTimerGame() const { return tmrTimerGame->Enabled(); }

// The clock runs in Running and in no other state, so entering Paused, Countdown or Idle freezes
// the seconds left without changing them. BilStartIgra is read before and after the assignment
// because the sound list is switched only when its answer changes; going from Running to Paused
// must not toggle it needlessly.
void TMainFormCore::SetState(TGameState AState)
{
    const bool wasStarted = BilStartIgra();
    FState = AState;
    const bool run = AState == TGameState::Running;
    // Only a real change reaches the timer, since a repeated start would restart the running
    // second.
    if (tmrTimerGame->Enabled() != run)
        tmrTimerGame->SetEnabled(run);
    if (wasStarted != BilStartIgra() && D.View)
        D.View->SetSoundListEnabled(!BilStartIgra());
}

// Returns a value from 0 to ARange - 1, and 0 for a range of 1 or less, so callers that use it as
// an index must rule out an empty list themselves.
int TMainFormCore::RandomBelow(int ARange)
{
    if (ARange <= 1)
        return 0;
    // An injected Random takes the place of Qt's generator and is not trusted to respect the
    // range: for a range of 3, a returned 7 is clamped to 2 and a -1 to 0.
    const int r = D.Random ? D.Random(ARange) : int(QRandomGenerator::global()->bounded(ARange));
    return std::clamp(r, 0, ARange - 1);
}

// The event log is optional; without one the text is dropped.
void TMainFormCore::AddGameEvent(const QString &AText)
{
    if (D.GameEvents)
        D.GameEvents->AddEvent(AText);
}

// Runs a step with scene players and rosters both locked, so others who take these locks never see
// a player between two tables. The order, scene first and rosters second, must be the same
// wherever both are held, or two threads could block each other. The locks go in reverse order
// when the step returns or throws.
template <class F>
void TMainFormCore::UnderLocks(F AStep)
{
    TScenePlayersLocker scene(*D.Game);
    TRostersLocker rosters(*D.Rosters);
    AStep();
}

// ---------------------------------------------------------------- start

void TMainFormCore::StartGame(TTLXTypeStartGame AType)
{
    // The checks from here to IsGamePlay leave without changing anything: the dispatch must report
    // itself online, the scene must hold at least one player, and no game may be in play.
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    if (!D.StartDispatch || !D.StartDispatch->Proverka_online()) {
        D.View->ShowWarning(lang->Config_F2netkonl);
        return;
    }
    if (D.Game->ScenePlayerCount() == 0) {
        D.View->ShowWarning(lang->Config_F2sbdobk);
        return;
    }
    if (IsGamePlay())
        return;
    // GetCurrentScenariy throws when nothing is selected. Reading it before the resets means such
    // a start fails with the old statistics still intact. The pointer is kept for the fiscal
    // record further down.
    const std::shared_ptr<TScenariy> fiscalScenariy = GetCurrentScenariy();

    D.Game->ResetAllKitStatistic();
    D.Game->ResetDeviceStatistic();

    const std::shared_ptr<TScenariy> scene = D.Game->SceneScenariy();
    // The scenario gives its time in minutes and the clock counts seconds: 15 becomes 900. Without
    // a scene scenario the game lasts one minute.
    fCurrentTimerGameSecond = (scene ? scene->ScenariyTime() : 1) * 60;
    ShowTimerGame();
    RefreshCurrGameStatistik(true);
    // From here on the statistics belong to the new game, so RenamePlayerInStatistic may change
    // names again until EndGame sets the flag.
    FCurrStatisticOfPlayedGame = false;
    // Takes over names that were changed after the last game, when RenamePlayerInStatistic refuses
    // them. The box is called directly, which avoids a window refresh for each of the 127 possible
    // players.
    if (D.CurrStatistic)
        for (int id = 1; id <= 127; ++id)
            if (D.CurrStatistic->IsUsedPlayerInStatistic(id))
                D.CurrStatistic->RenamePlayerInStatistic(id, GetProfileSettingManager()->GetPlayerName(id));

    // The selected pause is read once, so the game state, the range test and the choice of
    // countdown sound below all work with the same value.
    const TTLXBeforeGamePause pause = D.View->SelectedBeforeGamePause();
    // RunningStep passes this to the dispatch, possibly minutes later when the countdown has
    // ended, so it has to be kept in a field.
    FTypeStartGame = AType;
    D.Game->SetCurrentGameState(AType, pause);

    SetTVOutStatisticView(stTile);
    SendTVOutStatisticView();
    // This state also makes SendTVOutStateGame reset the player table on the TV output before the
    // state itself is sent.
    SendTVOutStateGame(sgStartWithChatClear);

    if (D.Fiscal && fiscalScenariy)
        D.Fiscal->StartFiscalStatisticEvent(fiscalScenariy->ScenariyName(), fiscalScenariy->ScenariyTime());

    D.Game->StartScene();
    // Must come before the countdown sound is started, because RunningStep does nothing unless the
    // state is Countdown.
    SetState(TGameState::Countdown);
    ++fGameID;

    D.Game->StopFonSound();
    D.Game->StopChannel(sctChannelGameState);
    D.Game->StopChannel(sctChannelGameEvent);

    // Countdown sounds and pauses must be declared in the same order, since the distance from
    // Bgp5sec picks the sound: Bgp5sec adds 0 and gives stOtschet5sec, the next pause adds 1 and
    // gives the sound after it. BgpNo fails the test and starts at once.
    if (pause > BgpNo && pause <= Bgp180sec) {
        // A countdown that cannot be heard would never end: the game then
        // starts at once.
        if (D.Game->PlaySound(TTLXSoundType(stOtschet5sec + (pause - Bgp5sec))))
            return;
    }
    RunningStep();
}

void TMainFormCore::RunningStep()
{
    // Only a countdown leads here: a late end of a countdown sound, after a
    // stop or in a running game, starts nothing.
    if (FState != TGameState::Countdown)
        return;
    // The stations are marked and the dispatch is told before the clock starts, so the first
    // second is not counted before the start command has been given.
    D.Game->MarkGameStationsStarted();
    if (D.StartDispatch)
        D.StartDispatch->Start_game_sc_ex(FTypeStartGame);
    SetState(TGameState::Running);
    D.Game->StartFonSound(scFonSoundInGame);
}

// ------------------------------------------------------ timer and buttons

void TMainFormCore::ShowTimerGame()
{
    // The window is optional here and is redrawn on each call, while the TV output below gets only
    // changed values.
    if (D.View)
        D.View->ShowTimerGame(MinSec(fCurrentTimerGameSecond / 60, fCurrentTimerGameSecond % 60));
    // Remembers what was sent last, so repeated calls with the same second, such as the one after
    // the final tick at zero, cause no further TV traffic.
    if (fCurrentTimerGameSecond != fLastCurrentTimerGameSecond)
        D.Game->SendTVOutTimer(fCurrentTimerGameSecond);
    fLastCurrentTimerGameSecond = fCurrentTimerGameSecond;
}

// The value is examined before it is lowered. A one-minute game starts at 60: the first tick
// announces the last minute and leaves 59, the sixtieth leaves 0, and the sixty-first ends the
// game, so "00:00" stands for one whole tick. Time added after an announcement makes it sound
// again when the clock comes back to that value.
void TMainFormCore::tmrTimerGameTimer()
{
    // Guards against a tick that arrives after the state has already changed.
    if (FState != TGameState::Running)
        return;
    if (fCurrentTimerGameSecond == 0) {
        // Reason 1 means the time ran out. EndGame sets the state to Idle and stops this timer;
        // the rest of the method then only redraws the zero.
        EndGame(1);
    } else if (fCurrentTimerGameSecond == 120) {
        D.Game->PlaySound(stEndGameAfter2min);
    } else if (fCurrentTimerGameSecond == 60) {
        D.Game->PlaySound(stEndGameAfter1min);
    } else if (fCurrentTimerGameSecond == 30) {
        D.Game->PlaySound(stEndGameAfter30sec);
    }
    // Keeps the clock from going negative, which MinSec could not show.
    if (fCurrentTimerGameSecond > 0)
        --fCurrentTimerGameSecond;
    ShowTimerGame();
}

// One button toggles between pause and play, and in Idle or Countdown it does nothing. SetState
// stops the clock with the remaining seconds kept, so resuming continues from the same value.
void TMainFormCore::SpriteButton9Click()
{
    if (FState == TGameState::Running) {
        SetState(TGameState::Paused);
        D.Game->SendPauseGameToAll();
        D.Game->PlaySound(stPauseGame);
        SendTVOutStateGame(sgPause);
    } else if (FState == TGameState::Paused) {
        // Resume from a pause only: the countdown shows "00:00" too at its
        // end and after every sound report, and a start there would bypass
        // the dispatch.
        SetState(TGameState::Running);
        D.Game->SendStartGameToAll(false, 0);
        SendTVOutStateGame(sgStart);
    }
}

// Reason 0 marks a stop by hand, which gets its own sound and event text in EndGame. BilStartIgra
// is checked so that a press without a started game does not produce a second result.
void TMainFormCore::SpriteButton10Click()
{
    if (BilStartIgra())
        EndGame(0);
}

// Works only while the clock runs, so neither in a pause nor in a countdown. The limit is tested
// before the minute is added: 15239 is still accepted and becomes 15299, or "254:59", while 15240
// is refused.
void TMainFormCore::BtnAdd_TimeGameClick()
{
    if (!ActiveTimerGame() || fCurrentTimerGameSecond >= 15240)
        return;
    fCurrentTimerGameSecond += 60;
    ShowTimerGame();
    // The kits are sent the new remaining time, not the difference.
    D.Game->SendSetPlayTimeToAll(fCurrentTimerGameSecond);
}

// Refusing 120 and below keeps more than a minute on the clock: 121 becomes 61, so the
// announcement at 60 is still to come and the game cannot be ended by taking time away.
void TMainFormCore::BtnTake_TimeGameClick()
{
    if (!ActiveTimerGame() || fCurrentTimerGameSecond <= 120)
        return;
    fCurrentTimerGameSecond -= 60;
    ShowTimerGame();
    D.Game->SendSetPlayTimeToAll(fCurrentTimerGameSecond);
}

// The pause is used as an index into kBeforeGamePauseSeconds, so a new pause needs an entry at the
// same position. Index 8 holds 90 and gives "01:30"; a value outside the range gives "00:00".
QString TMainFormCore::BeforeGamePauseLabel(TTLXBeforeGamePause APause)
{
    const int seconds = (APause >= BgpNo && APause <= Bgp180sec) ? kBeforeGamePauseSeconds[APause] : 0;
    return MinSec(seconds / 60, seconds % 60);
}

void TMainFormCore::CmbBeforeGamePauseModeChange(TTLXBeforeGamePause APause)
{
    D.View->ShowBeforeGamePause(BeforeGamePauseLabel(APause));
}

// ---------------------------------------------------------------- sounds

void TMainFormCore::SoundStateEvent(TTLXSoundChannelType ASoundChannelType, TTLXSoundStateType ASoundStateType,
                                    TTLXSoundType ASoundType, const QString &ASoundFileName)
{
    // The test channel only drives the music controls: they are locked while a test sound plays
    // and released when it stops or ends. Returning here keeps a test sound from starting a game
    // or changing the labels.
    if (ASoundChannelType == scrChannelForTest) {
        if (ASoundStateType == sstStopSound || ASoundStateType == sstEndSound)
            D.View->SetMusicControlsEnabled(true);
        else
            D.View->SetMusicControlsEnabled(false);
        return;
    }
    // The difference between sstEndSound and sstStopSound matters: a countdown that was played to
    // its end starts the game, one that was stopped does not.
    if (ASoundStateType == sstEndSound) {
        if (IsFonSoundType(ASoundType)) {
            D.View->ShowTrack(QStringLiteral("-"));
        } else if (IsCountdownSoundType(ASoundType)) {
            RunningStep();
        } else if (ASoundType == stStopGame || ASoundType == stEndGame || ASoundType == stMissionDone) {
            // EndGame could not announce the winner while its own end sound was playing, so it
            // happens here from the team EndGame stored. A tie leaves CtNone there, which
            // WinnerSound turns into the sound for no winner.
            D.Game->DoPlaySound(WinnerSound(FLastPobedaCommand));
            // The background music waits for the same moment; EndGame starts it itself only when
            // no end sound was playing.
            if (D.Game->FonSoundPlayOn())
                D.Game->StartFonSound(scFonSound);
        }
    } else if (IsFonSoundType(ASoundType)) {
        if (ASoundStateType == sstStopSound)
            D.View->ShowTrack(QStringLiteral("-"));
        else if (ASoundStateType == sstStartSound)
            D.View->ShowTrack(ASoundFileName);
    }
    // Reached by every event outside the test channel, including the start of a countdown sound;
    // SoundPositionEvent then fills in the running time.
    D.View->ShowBeforeGamePause(QStringLiteral("00:00"));
}

// Shows the position of the countdown sound in the pause label, so the display follows the sound
// and not a timer of its own. Positions of other sounds are ignored.
void TMainFormCore::SoundPositionEvent(TTLXSoundChannelType, TTLXSoundType ASoundType, int APositionMinute,
                                       int APositionSecund)
{
    if (IsCountdownSoundType(ASoundType))
        D.View->ShowBeforeGamePause(MinSec(APositionMinute, APositionSecund));
}

// ------------------------------------------------------------ end of game

void TMainFormCore::EndGame(int AReason)
{
    // Callers pass 0 for a stop by hand, 1 for time run out and 2 for a met scenario condition.
    // The method does not test whether a game is running, so the callers make sure of it.
    TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    D.Game->StopFonSound();
    D.Game->StopChannel(sctChannelGameState);

    // Done early so that the clock is stopped before the long work below and no tick can end the
    // same game again.
    SetState(TGameState::Idle);
    // Freezes the player names of this result: RenamePlayerInStatistic ignores renames until the
    // next start.
    FCurrStatisticOfPlayedGame = true;

    // Records whether an end sound really began. If so, the winner sound and the background music
    // are left to SoundStateEvent; if not, this method must start both, because no end event will
    // come.
    bool EndSoundPlaying = false;
    switch (AReason) {
    case 0:
        AddGameEvent(lang->Config_T1igrst);
        EndSoundPlaying = D.Game->PlaySound(stStopGame);
        D.Game->SendPlaySoundToAllPlayers(34);
        break;
    case 1:
        AddGameEvent(lang->Config_T1EndGame);
        EndSoundPlaying = D.Game->PlaySound(stEndGame);
        D.Game->SendPlaySoundToAllPlayers(34);
        break;
    default:
        // A met condition writes no end event of its own and sends the players no end sound; the
        // winner's or tie's text still follows below.
        EndSoundPlaying = D.Game->PlaySound(stMissionDone);
        break;
    }

    // The cups count towards the winner: control-point wins rank first, so
    // the calculation must have seen them before the winner is read.
    AddCupToCommandFrom_QV_ControlPoint();
    // Finishes pending calculations, so the winner read next and the totals added to the overall
    // statistics further down rest on complete numbers.
    if (D.CurrStatistic)
        D.CurrStatistic->FlushStatisticCalc();

    TTLXCommandType winner = CtNone;
    GetWinnerCommand(winner);
    // Kept for SoundStateEvent, which announces the winner when the end sound is over.
    FLastPobedaCommand = winner;
    if (IsTeam(winner)) {
        if (!EndSoundPlaying)
            D.Game->DoPlaySound(WinnerSound(winner));
        // The order red, blue, yellow, green must match the team values, since winner - CtRed is
        // the index. For yellow that is 2, which picks the third text and, below, player sound 38.
        const QString texts[] = {lang->Event_Text_POBEDA_COMMAND_RED, lang->Event_Text_POBEDA_COMMAND_BLUE,
                                 lang->Event_Text_POBEDA_COMMAND_YELLOW, lang->Event_Text_POBEDA_COMMAND_GREEN};
        AddGameEvent(texts[winner - CtRed]);
        D.Game->SendPlaySoundToAllPlayers(36 + (winner - CtRed));
    } else {
        if (!EndSoundPlaying)
            D.Game->DoPlaySound(stNotWinTeam);
        AddGameEvent(lang->Event_Text_Dead_Heat);
    }

    // Counts the kits that are online and took part, for the fiscal record. The count for each kit
    // is taken before its flags are cleared in the same pass, as clearing first could lose the
    // answer.
    int ATotalComplect = 0;
    for (int id = 1; id <= 127; ++id) {
        if (D.Game->KitOnline(id) && D.Game->KitStarted(id))
            ++ATotalComplect;
        D.Game->SetKitPlayerInGame(id, false);
        D.Game->ClearKitFlag(id);
    }
    D.Game->ControlPointsAllStop();
    D.Game->SendStopGameToAll();
    D.Game->StopScene();

    // Adds this game to the overall statistics once, and only when the window has collecting
    // switched on and both boxes exist. It has to follow FlushStatisticCalc.
    if (D.View->AllStatisticCollection() && D.CurrStatistic && D.AllStatistic) {
        D.CurrStatistic->IncrementPlayerStatistic(*D.AllStatistic);
        D.View->RefreshAllGameStatistik(false);
    }

    // The TV output is told of the stop first and then switched to the table view; StartGame set
    // the tile view in the same way.
    SendTVOutStateGame(sgStop);
    SetTVOutStatisticView(stTable);
    SendTVOutStatisticView();

    if (D.Fiscal)
        D.Fiscal->StopFiscalStatisticEvent(ATotalComplect);

    // Without an end sound SoundStateEvent will not bring back the background music, so it is
    // started here.
    if (!EndSoundPlaying && D.Game->FonSoundPlayOn())
        D.Game->StartFonSound(scFonSound);
}

// Asks three sources in order and takes the first that applies: the winner the scenario's end
// conditions recorded, the flag winner if the flag condition counts, then the general winner of
// the statistics. The result says whether one of the four teams won; otherwise ACommand is CtNone.
bool TMainFormCore::GetWinnerCommand(TTLXCommandType &ACommand)
{
    ACommand = CtNone;
    const std::shared_ptr<TScenariy> scen = D.Game->SceneScenariy();
    if (scen)
        ACommand = scen->ConditionEndGameList().LastWinerCommand();
    if (ACommand == CtNone && D.CurrStatistic) {
        bool byFlag = false;
        if (scen) {
            // The cast holds only as long as the list returns a TConditionEndGame_CaptureFlag for
            // cegCaptureFlag. A null result is caught on the next statement, before Enabled is
            // asked.
            auto *flag = static_cast<TConditionEndGame_CaptureFlag *>(
                scen->ConditionEndGameList().GetConditionsByName(cegCaptureFlag));
            byFlag = flag && flag->Enabled() && flag->MaxFlagsForRound;
        }
        // Both winner fields are read under one lock, so they come from the same calculation.
        TStatisticGeneralLocker lock(*D.CurrStatistic);
        if (byFlag && IsTeam(D.CurrStatistic->GeneralStatistic().FWinnerCommandWithFlag))
            ACommand = D.CurrStatistic->GeneralStatistic().FWinnerCommandWithFlag;
        else
            ACommand = D.CurrStatistic->GeneralStatistic().FWinnerCommand;
    }
    // Turns any value outside the four teams into CtNone, which lets EndGame index its tables by
    // winner.
    if (!IsTeam(ACommand))
        ACommand = CtNone;
    return ACommand != CtNone;
}

// Gives each control-point station that took part one cup for the team that held it longest. Call
// it once per game, as each call adds the cups again, and before FlushStatisticCalc.
void TMainFormCore::AddCupToCommandFrom_QV_ControlPoint()
{
    const std::shared_ptr<TScenariy> scen = D.Game->SceneScenariy();
    if (!D.CurrStatistic || !scen || !scen->ScenariyQVActive())
        return;
    for (const TGameStationHold &hold : D.Game->GameStationHolds()) {
        // What a station said in an earlier game, or a station this game
        // does not use, wins nothing.
        if (!scen->GetScenariyQVActive(hold.DeviceID) || !hold.ReportedSinceStart
            || hold.Mode != qvmControlPointMode)
            continue;
        // A station nobody held gives red its cup, like any tie.
        const int best = *std::max_element(hold.HoldTimes.begin(), hold.HoldTimes.end());
        // find returns the first entry equal to the maximum, so a tie goes to the team that comes
        // first. Times of 10, 40, 40, 5 have the maximum 40 at index 1, which plus CtRed is blue.
        // The entries must therefore stand in team order.
        const int team = int(std::find(hold.HoldTimes.begin(), hold.HoldTimes.end(), best) - hold.HoldTimes.begin())
                         + CtRed;
        TStatisticCommandsLocker lock(*D.CurrStatistic);
        D.CurrStatistic->GetCommandStatisticParam(team, cspKTKelmo_CountWinTeam).IncIntegerValue(1);
    }
}

// --------------------------------------------------------------- rosters

void TMainFormCore::PlayerTableEvent(int APlayerID, TTLXCommandType ACommandType, TTLXPlayerTableAction AAction)
{
    // Player numbers run from 1 to 127 throughout this class. Anything else is logged and dropped
    // before it can be used to address a kit.
    if (APlayerID < 1 || APlayerID > 127) {
        GetLogFile()->WriteWarning(QStringLiteral("Roster: player %1 out of range").arg(APlayerID));
        return;
    }
    // Held until the method returns, so adding the player and bringing the kit into the game
    // appear as one step to others using the scene.
    TScenePlayersLocker scene(*D.Game);
    switch (AAction) {
    case ptaAdd: {
        D.Game->AddScenePlayer(APlayerID, ACommandType);
        // The tagger counts colours from 0, so red is sent as 0 and green as 3. A player without a
        // team gets no colour.
        if (IsTeam(ACommandType))
            D.Game->SendColorAndSettingsToTagger(APlayerID, ACommandType - CtRed);
        // A player who joins a running game has missed the general start, so the kit receives the
        // state one by one: remaining time, score and place, settings, and the start command last,
        // when the rest has already been sent.
        if (GameIsGoing() && D.Game->KitPanelState(APlayerID) == AsOnline) {
            D.Game->SetKitPlayerInGame(APlayerID, true);
            D.Game->SendPlayTimeToTagger(APlayerID);
            int score = 0;
            int place = 0;
            if (D.CurrStatistic) {
                // The statistics lock covers just the two reads and is released before anything is
                // sent. Without statistics the kit is sent 0 for both.
                TStatisticPlayersLocker lock(*D.CurrStatistic);
                score = D.CurrStatistic->GetPlayerStatisticParam(APlayerID, pspScore).AsInteger();
                place = D.CurrStatistic->GetPlayerStatisticParam(APlayerID, pspPlace).AsInteger();
            }
            D.Game->SendScoreAndPlaceToTagger(APlayerID, score, place);
            if (GetAppSettingManager()->AppType() == AptNoTulex) {
                D.Game->SendWeaponSettingsToTagger(APlayerID);
                D.Game->SendAdditionalFunctionalityToTagger(APlayerID);
                D.Game->SendDisplayBrightnessToTagger(APlayerID);
            }
            D.Game->SendStartGameToTagger(APlayerID, false);
        }
        break;
    }
    case ptaDel:
        D.Game->DeleteScenePlayer(APlayerID);
        // The kit would otherwise go on playing after its player has left the scene.
        if (IsGamePlay())
            D.Game->SendStopGameToTagger(APlayerID);
        break;
    case ptaChange:
        // The row keeps its scene player; Player_In_Game stays, so a
        // renamed player's counters still reach the statistics.
        RenamePlayerInStatistic(APlayerID);
        break;
    }
}

// Lists the online kits that stand in no roster yet, each with its number in the visible text and
// again as the value. Kits in service are passed over and do not count as online for the warning.
// An empty list without a warning means that all available kits are already placed.
QList<QPair<QString, int>> TMainFormCore::PreparePlayerListForAddEvent()
{
    QList<QPair<QString, int>> list;
    bool anyOnline = false;
    for (int id = 1; id <= 127; ++id) {
        if (!D.Game->KitOnline(id) || D.Game->KitPanelState(id) == AsService)
            continue;
        anyOnline = true;
        if (!HasPlayerInGame(id))
            list.append({QStringLiteral("[ID%1] ").arg(id) + GetProfileSettingManager()->GetPlayerName(id), id});
    }
    if (!anyOnline)
        D.View->ShowWarning(GetManagerLanguage()->ActiveLang()->Config_F2ntpodkmp);
    return list;
}

// Moves a player to a table by its index. The index is checked before anything is removed, so a
// drop outside the tables leaves the player where they were.
void TMainFormCore::DragDropFromPanelEvent(int ATargetTable, int APlayerID)
{
    UnderLocks([&] {
        IPlayerTableRosters &r = *D.Rosters;
        if (ATargetTable < 0 || ATargetTable >= r.PlayerTableControlCount())
            return;
        // RemovePlayerRow takes away one row and reports whether it found one, so the empty loop
        // clears duplicates too. The target table is included, which means a drop onto the
        // player's own table puts the row in anew.
        for (int t = 0; t < r.PlayerTableControlCount(); ++t)
            while (r.RemovePlayerRow(t, APlayerID)) {
            }
        if (!r.IsExistsPlayerInTable(ATargetTable, APlayerID))
            r.AddPlayerToTable(ATargetTable, APlayerID);
    });
}

// The out parameters are set on every path: a number outside 1 to 127 reads as offline without
// asking the game.
void TMainFormCore::GetPlayerStateInGameEvent(int APlayerID, bool &AIsStartGame, TAdaptorState &AState)
{
    AIsStartGame = IsGamePlay();
    AState = (APlayerID >= 1 && APlayerID <= 127) ? D.Game->KitPanelState(APlayerID) : AsOffline;
}

// Like the drag and drop, but the target is named by team and not by table index. All old rows go
// first, so the player does not end up in two teams.
void TMainFormCore::PopupInCommandClick(int APlayerID, TTLXCommandType ACommand)
{
    UnderLocks([&] {
        IPlayerTableRosters &r = *D.Rosters;
        for (int t = 0; t < r.PlayerTableControlCount(); ++t)
            while (r.RemovePlayerRow(t, APlayerID)) {
            }
        for (int t = 0; t < r.PlayerTableControlCount(); ++t)
            if (r.TableCommandType(t) == ACommand)
                r.AddPlayerToTable(t, APlayerID);
    });
}

// The player's table is not known here, so each one is asked to delete; both locks are held across
// the whole pass.
void TMainFormCore::PopupDeliteFromGameClick(int APlayerID)
{
    UnderLocks([&] {
        for (int t = 0; t < D.Rosters->PlayerTableControlCount(); ++t)
            D.Rosters->DeletePlayerFromTable(t, APlayerID);
    });
}

void TMainFormCore::BtnScenariyClearPlayersClick()
{
    UnderLocks([&] {
        for (int t = 0; t < D.Rosters->PlayerTableControlCount(); ++t)
            D.Rosters->ClearTable(t);
    });
}

void TMainFormCore::BtnScenariyRefreshPlayersClick()
{
    if (!D.StartDispatch || !D.StartDispatch->Proverka_online()) {
        D.View->ShowWarning(GetManagerLanguage()->ActiveLang()->Config_F2netkonl);
        return;
    }
    // The available kits are gathered before the tables are cleared. Offline kits and those in
    // service are left out, so they also lose a place they may have had.
    QList<int> kits;
    for (int id = 1; id <= 127; ++id)
        if (D.Game->KitOnline(id) && D.Game->KitPanelState(id) != AsService)
            kits.append(id);
    UnderLocks([&] {
        IPlayerTableRosters &r = *D.Rosters;
        for (int t = 0; t < r.PlayerTableControlCount(); ++t)
            r.ClearTable(t);
        // Without a table nobody can be placed.
        const int tables = r.PlayerTableControlCount();
        if (tables == 0)
            return;
        // takeAt removes the drawn kit from the list, so each is placed exactly once and the loop
        // ends after as many rounds as there were kits. The table is drawn afresh each time, so
        // the kits come in random order and the teams can differ in size: four kits on two tables
        // may split 3 to 1.
        while (!kits.isEmpty()) {
            const int table = RandomBelow(tables);
            const int kit = kits.takeAt(RandomBelow(int(kits.size())));
            r.AddPlayerToTable(table, kit);
        }
    });
}

// Resets all names after a confirmation. The profile is changed first because the TV output and
// the statistics below read the names back from it.
void TMainFormCore::BtnRenamePlayersClick()
{
    if (!D.View->Confirm(GetManagerLanguage()->ActiveLang()->Message_ResetNamePlayers))
        return;
    GetProfileSettingManager()->SetDefaultPlayerNames();
    for (int id = 1; id <= 127; ++id) {
        // Only online kits are reported to the TV output, while the statistics are offered all
        // numbers and skip the unused ones themselves.
        if (D.Game->KitOnline(id))
            D.Game->SendTVOutChangePlayerName(id, GetProfileSettingManager()->GetPlayerName(id));
        RenamePlayerInStatistic(id);
    }
    // The trees are refreshed last, when the new names are in place.
    TRostersLocker lock(*D.Rosters);
    for (int t = 0; t < D.Rosters->PlayerTableControlCount(); ++t)
        D.Rosters->RefreshTree(t);
}

// Trims before cutting, so leading blanks do not use up the 16 characters. The length counts
// UTF-16 units, so a character outside the basic plane takes two.
QString TMainFormCore::PreparePlayerName(const QString &AEntered) { return AEntered.trimmed().left(16); }

// An empty entry keeps the old name. The cleaned name goes to the profile and the TV output; the
// statistics are renamed separately, when PlayerTableEvent reports ptaChange.
void TMainFormCore::RenamePlayer(int APlayerID, const QString &AEntered)
{
    if (AEntered.isEmpty())
        return;
    const QString name = PreparePlayerName(AEntered);
    GetProfileSettingManager()->SetPlayerName(APlayerID, name);
    D.Game->SendTVOutChangePlayerName(APlayerID, name);
}

void TMainFormCore::RenamePlayerInStatistic(int APlayerID)
{
    // A played game's results keep the names they were played under; the
    // next start takes the new ones.
    if (!D.CurrStatistic || FCurrStatisticOfPlayedGame || !D.CurrStatistic->IsUsedPlayerInStatistic(APlayerID))
        return;
    D.CurrStatistic->RenamePlayerInStatistic(APlayerID, GetProfileSettingManager()->GetPlayerName(APlayerID));
    RefreshCurrGameStatistik(false);
}

// Notes each placed player with the team and not the table index, because SelectScenariy sets up
// the tables for other teams before RestoreRosterPlayers reads the list. Players come in table
// order.
void TMainFormCore::CollectRosterPlayers()
{
    FCollectedPlayers.clear();
    TRostersLocker lock(*D.Rosters);
    for (int t = 0; t < D.Rosters->PlayerTableControlCount(); ++t)
        for (int id : D.Rosters->TablePlayers(t))
            FCollectedPlayers.append({id, D.Rosters->TableCommandType(t)});
}

// Puts the collected players back, the last one collected first. The list is copied and emptied at
// the outset, so a second call places nobody twice. Each player is placed under locks of its own.
void TMainFormCore::RestoreRosterPlayers()
{
    const QList<QPair<int, TTLXCommandType>> players = FCollectedPlayers;
    FCollectedPlayers.clear();
    for (auto it = players.crbegin(); it != players.crend(); ++it) {
        UnderLocks([&] {
            IPlayerTableRosters &r = *D.Rosters;
            const int tables = r.PlayerTableControlCount();
            // Without tables the player is not placed, and since the list is already empty there
            // is no later attempt.
            if (tables == 0)
                return;
            int target = -1;
            for (int t = 0; t < tables && target < 0; ++t)
                if (r.TableCommandType(t) == it->second)
                    target = t;
            // The new scenario may lack the player's former team; such a player goes to a random
            // table and stays in the game.
            if (target < 0)
                target = RandomBelow(tables);
            r.AddPlayerToTable(target, it->first);
        });
    }
}

// Takes the roster lock itself and answers for that moment only; the answer can be outdated once
// the lock is released.
bool TMainFormCore::HasPlayerInGame(int APlayerID)
{
    TRostersLocker lock(*D.Rosters);
    for (int t = 0; t < D.Rosters->PlayerTableControlCount(); ++t)
        if (D.Rosters->IsExistsPlayerInTable(t, APlayerID))
            return true;
    return false;
}

// ------------------------------------------------------------- scenarios

void TMainFormCore::UpdateScenariyListEvent(const TScenariyNameList &AList)
{
    // The old index is the second choice when the selected scenario cannot be found again. With
    // index 3 and a new list of two entries it becomes 0, and with an empty list -1.
    const int remembered = FScenariyIndex < 0 ? 0 : FScenariyIndex;
    // The selection follows its file (the built-in default its type): a
    // scenario added before it in sort order must not swap the game's
    // scenario. Only a file that is gone falls back to the index.
    std::shared_ptr<TScenariy> previous;
    // Copying the pointer keeps the old scenario alive after the list that held it has been
    // replaced, so type and file name can still be compared.
    if (FScenariyIndex >= 0 && FScenariyIndex < FScenariyList.size())
        previous = FScenariyList.at(FScenariyIndex).Scenariy;
    FScenariyList = AList;
    FScenariyIndex = remembered < FScenariyList.size() ? remembered : (FScenariyList.isEmpty() ? -1 : 0);
    if (previous) {
        for (int i = 0; i < FScenariyList.size(); ++i) {
            const std::shared_ptr<TScenariy> &s = FScenariyList.at(i).Scenariy;
            if (!s)
                continue;
            // The built-in default is matched by type alone and a file scenario by its name, and
            // neither can match the other kind.
            const bool same = previous->ScenariyType() == stDefault
                                  ? s->ScenariyType() == stDefault
                                  : s->ScenariyType() != stDefault && s->FileName() == previous->FileName();
            if (same) {
                FScenariyIndex = i;
                break;
            }
        }
    }
    QStringList names;
    for (const TScenariyListItem &item : FScenariyList)
        names << item.Name;
    D.View->ShowScenariyList(names, FScenariyIndex);
    // The scene always takes the selection again, also when it stayed.
    if (FScenariyIndex >= 0)
        SelectScenariy(GetCurrentScenariy());
}

// An index outside the list is ignored and the current selection stays. The index is set before
// SelectScenariy, which reads the selection back through SendTVOutGameInfo.
void TMainFormCore::SelectScenariyIndex(int AIndex)
{
    if (AIndex < 0 || AIndex >= FScenariyList.size())
        return;
    FScenariyIndex = AIndex;
    SelectScenariy(GetCurrentScenariy());
}

// Never returns null: no selection, an outdated index and an empty entry all end in the exception.
// Callers that can run without a selection must check the index first, as UpdateScenariyListEvent
// does.
std::shared_ptr<TScenariy> TMainFormCore::GetCurrentScenariy() const
{
    if (FScenariyIndex < 0 || FScenariyIndex >= FScenariyList.size() || !FScenariyList.at(FScenariyIndex).Scenariy)
        throw Exception(QStringLiteral("Не инициализированные сценарии. Не выбран сценарий. "),
                        "EAssertionFailed");
    return FScenariyList.at(FScenariyIndex).Scenariy;
}

// The order carries the players over. They are collected while the old tables still exist, then
// the scene takes the scenario, the tables are set up for its teams and named, and only then are
// the players put back. FScenariyIndex must already point to this scenario, because the TV output
// is sent the current selection.
void TMainFormCore::SelectScenariy(const std::shared_ptr<TScenariy> &AScenariy)
{
    if (!AScenariy)
        return;
    CollectRosterPlayers();
    // The list holds only the names of user scenarios: the selected one is
    // read in full, so that what the TV output is told of it (team names,
    // devices) is there. The scene reloads it under its own object.
    if (AScenariy->ScenariyType() == stUserScenariy)
        AScenariy->LoadScenariy(true);
    D.Game->SetSceneScenariy(AScenariy);
    const std::shared_ptr<TScenariy> scen = D.Game->SceneScenariy();
    // Reads from the scene's own object when there is one and otherwise from the object passed in.
    // The scen pointer keeps the referenced object alive to the end of the method.
    const TScenariy &s = scen ? *scen : *AScenariy;
    D.View->ShowScenariyName(s.ScenariyName());
    TTLXCommandTypeSet teams;
    for (TTLXCommandType c : {CtRed, CtBlue, CtYellow, CtGreen})
        if (s.GetCommandActive(c))
            teams.Include(c);
    D.Rosters->SetCommands(teams);
    {
        TRostersLocker lock(*D.Rosters);
        for (int t = 0; t < D.Rosters->PlayerTableControlCount(); ++t) {
            const TTLXCommandType c = D.Rosters->TableCommandType(t);
            // Indexed by the team value itself, so slot 0 belongs to CtNone and the teams follow
            // in the order of their numbers. IsTeam guards the access, and an empty name falls
            // back to the default one.
            const QString names[] = {QString(), s.CommandRedName(), s.CommandBlueName(), s.CommandYellowName(),
                                     s.CommandGreenName()};
            const QString name = IsTeam(c) ? names[c] : QString();
            D.Rosters->SetTableCommandName(t, name.isEmpty() ? D.Rosters->DefaultCommandName(c) : name);
        }
    }
    SendTVOutGameInfo();
    RestoreRosterPlayers();
    D.View->ShowScenariyDescription(s);
}

// ------------------------------------------------------------ statistics

void TMainFormCore::RefreshCurrGameStatistik(bool AReset)
{
    // A reset refresh makes one that is still waiting pointless; with the flag cleared, the
    // waiting call finds nothing to do.
    if (AReset)
        FCurrRefreshPending = false;
    // The summary is the window's: rosters, chart and nomination tiles.
    if (D.View)
        D.View->RefreshCurrGameStatistik(AReset);
}

// Gathers the refreshes of one pass into one: when ten players are added in a row, the first call
// schedules the work and the other nine see the flag and return. Use it where many changes arrive
// together.
void TMainFormCore::RefreshCurrGameStatistikAtPassEnd()
{
    if (FCurrRefreshPending)
        return;
    FCurrRefreshPending = true;
    AtPassEnd(FPassContext.get(), [this] {
        // Reads and clears the flag in one step before the refresh, so a change made during the
        // refresh can schedule the next one. A false flag means RefreshCurrGameStatistik(true) has
        // run in the meantime.
        if (!std::exchange(FCurrRefreshPending, false))
            return;
        RefreshCurrGameStatistik(false);
    });
}

// ------------------------------------------------------------- TV output

void TMainFormCore::SendTVOutStatisticView() { D.Game->SendTVOutStatisticView(fCurrentTVOutStatisticView); }

void TMainFormCore::SendTVOutStateGame(TTvOutEnumStateGame AState)
{
    // A fresh start clears the TV output's table before the chat.
    if (AState == sgStartWithChatClear)
        D.Game->SendTVOutResetPlayerStatistic();
    D.Game->SendTVOutStateGame(AState);
}

// ------------------------------------------------- per-second refresh

void TMainFormCore::SetStatisticTimersEnabled(bool AValue)
{
    // Both timers are switched together, which is why StatisticTimersEnabled can answer for the
    // pair by looking at one.
    Tim_show_sts->SetEnabled(AValue);
    Tim_show_config->SetEnabled(AValue);
}

bool TMainFormCore::StatisticTimersEnabled() const { return Tim_show_sts->Enabled(); }

// Pushes out what has changed since the last tick and then tests the scenario's end conditions.
// The first part runs in every state, so results are still shown after a game; the second only
// while the game clock runs, so a pause or countdown cannot be ended by a condition.
void TMainFormCore::Tim_show_stsTimer()
{
    D.View->InvalidateCurrGameStatistic();
    RefreshCurrGameStatistikAtPassEnd();
    SendTVOutPlayerStatistic();
    SendTVOutCommandStatistic();
    {
        TRostersLocker rosters(*D.Rosters);
        for (int t = 0; t < D.Rosters->PlayerTableControlCount(); ++t)
            D.Rosters->RefreshTree(t);
    }
    if (!ActiveTimerGame())
        return;
    const std::shared_ptr<TScenariy> scen = D.Game->SceneScenariy();
    if (!scen)
        return;
    const TConditionEndGameList &conditions = scen->ConditionEndGameList();
    for (int i = 0; i < conditions.ConditionsCount(); ++i) {
        TConditionEndGameCustom *c = conditions.GetConditionsByIndex(i);
        if (c && c->Enabled() && c->IsExecute()) {
            // Reason 2 selects the mission sound in EndGame. Returning at once matters: a second
            // condition met in the same tick would otherwise end the game twice and count the cups
            // again.
            EndGame(2);
            D.View->ShowGamesPage();
            return;
        }
    }
}

// Sends only differences. Each parameter remembers whether it changed, the message is filled from
// those that did, and the marks are cleared after sending, so a quiet second costs no traffic.
void TMainFormCore::SendTVOutPlayerStatistic()
{
    if (!D.CurrStatistic)
        return;
    TTLXCurrStatisticBox &box = *D.CurrStatistic;
    for (int id = 1; id <= 127; ++id) {
        // An offline kit keeps its changes until it is back.
        if (!D.Game->KitOnline(id))
            continue;
        bool death = false;
        bool respawn = false;
        {
            // The block ends this lock before MarkScenePlayer is called. PlayerTableEvent takes
            // the scene lock first and the statistics lock inside it, so reaching for the scene
            // while holding this one would risk the opposite order.
            TStatisticPlayersLocker lock(box);
            TTLXPlayerStatisticParamList &l = box.GetPlayerStatisticParamList(id);
            if (l.ChangedInParams()) {
                const auto changed = [&](TTLXPlayerStatisticParamType AType) {
                    return l.GetPlayerStatisticParam(AType).ChangedInParam();
                };
                const auto value = [&](TTLXPlayerStatisticParamType AType) {
                    return l.GetPlayerStatisticParam(AType).AsInteger();
                };
                ITvOutPlayerStatisticMessage msg = NewTvOutPlayerStatisticMessage();
                msg->SetPlayerId(value(pspPlayerID));
                // Pairs each parameter with the setter of its message field, so one loop handles
                // them all. A new parameter needs only a line here, plus one in the full state
                // sent by TVOutServerStatusEvent.
                const std::pair<TTLXPlayerStatisticParamType, void (TTvOutPlayerStatisticMessage::*)(int32_t)>
                    fields[] = {{pspNanesYrona, &TTvOutPlayerStatisticMessage::SetGiveDamage},
                                {pspPolucheniyUron, &TTvOutPlayerStatisticMessage::SetReceiveDamage},
                                {pspVistrelovNumber, &TTvOutPlayerStatisticMessage::SetShots},
                                {pspOstatokGizney, &TTvOutPlayerStatisticMessage::SetLife},
                                {pspPorageniy, &TTvOutPlayerStatisticMessage::SetDeaths},
                                {pspVozragdeniy, &TTvOutPlayerStatisticMessage::SetRespawns},
                                {pspZahvatovKT, &TTvOutPlayerStatisticMessage::SetCapturesCp},
                                {pspPopadanijBase, &TTvOutPlayerStatisticMessage::SetHitInBase},
                                {pspScore, &TTvOutPlayerStatisticMessage::SetScore},
                                {pspAccuracy, &TTvOutPlayerStatisticMessage::SetAccuracy},
                                {pspFragov, &TTvOutPlayerStatisticMessage::SetFragov}};
                for (const auto &[type, set] : fields)
                    if (changed(type))
                        ((*msg).*set)(value(type));
                // A death is life that changed and now stands at 0; a player who stays at 0 is not
                // reported again on the next tick.
                death = changed(pspOstatokGizney) && value(pspOstatokGizney) == 0;
                respawn = changed(pspVozragdeniy);
                if (changed(pspZahvatovKT))
                    SendTVOutChatEvent_CaptureCP(GetProfileSettingManager()->GetPlayerName(id),
                                                 TTvOutEnumCommandType(TeamColorToTvOutCommandType(D.Game->KitTeamColor(id))));
                if (changed(pspPlace)) {
                    const int place = value(pspPlace);
                    // The place before the change decides the sound: from 3 to 1 sends 64, from 1
                    // to 2 sends 65, from 3 to 2 sends neither. A first placing from 0 to 1 is
                    // silent too, because before must be above 1.
                    const int before = l.GetPlayerStatisticParam(pspPlace).LastCustomValue().toInt();
                    if (place == 1 && before > 1)
                        D.Game->SendPlaySoundToTagger(id, 64);
                    else if (place > 1 && before == 1)
                        D.Game->SendPlaySoundToTagger(id, 65);
                    ITvOutPlayerPlaceMessage placeMsg = NewTvOutPlayerPlaceMessage();
                    placeMsg->SetPlayerId(value(pspPlayerID));
                    placeMsg->SetPlace(place);
                    D.Game->SendTVOut(cmdSendTvOutPlayerPlace, placeMsg);
                }
                D.Game->SendTVOut(cmdSendTvOutPlayerStatistic, msg);
                // The tagger is sent score and place together, also when only one of them changed.
                if (changed(pspScore) || changed(pspPlace))
                    D.Game->SendScoreAndPlaceToTagger(id, value(pspScore), value(pspPlace));
                // Must stay the last step under the lock, since changed() and the previous place
                // are needed up to here.
                l.ResetChangedInParams();
            }
        }
        if (death || respawn)
            D.Game->MarkScenePlayer(id, death, respawn);
    }
}

// The same sending of differences for teams. CtNone is included and goes out as ctUNKNOWN, and
// teams not in use are skipped. One change is enough to send both messages; fields that did not
// change are left unset in them.
void TMainFormCore::SendTVOutCommandStatistic()
{
    if (!D.CurrStatistic)
        return;
    TTLXCurrStatisticBox &box = *D.CurrStatistic;
    for (int team = CtNone; team <= CtGreen; ++team) {
        TStatisticCommandsLocker lock(box);
        TTLXCommandStatisticParamList &l = box.GetCommandStatisticParamList(team);
        if (!l.GetCommandStatisticParam(cspUsed).AsBoolean() || !l.ChangedInParams())
            continue;
        const auto changed = [&](TTLXCommandStatisticParamType AType) {
            return l.GetCommandStatisticParam(AType).ChangedInParam();
        };
        ITvOutCommandStatisticMessage msg = NewTvOutCommandStatisticMessage();
        ITvOutCommandPlaceMessage placeMsg = NewTvOutCommandPlaceMessage();
        msg->SetCommandType(TvOutCommand(TTLXCommandType(team)));
        placeMsg->SetCommandType(TvOutCommand(TTLXCommandType(team)));
        if (changed(cspPlace))
            placeMsg->SetPlace(l.Int(cspPlace));
        if (changed(cspTotalScore))
            msg->SetScore(l.Int(cspTotalScore));
        if (changed(cspKTKelmo_CountWinTeam))
            msg->SetCountWinTeam(l.Int(cspKTKelmo_CountWinTeam));
        if (changed(cspCountDestroyBase))
            msg->SetCountDestroyBase(l.Int(cspCountDestroyBase));
        D.Game->SendTVOut(cmdSendTvOutCommandStatistic, msg);
        D.Game->SendTVOut(cmdSendTvOutCommandPlace, placeMsg);
        l.ResetChangedInParams();
    }
}

void TMainFormCore::SendTVOutChatEvent_CaptureCP(const QString &NamePlayerCaptureCP,
                                                 TTvOutEnumCommandType CommandTypePlayerCaptureCP)
{
    SendTVOutChatEvent(cheCaptureCP, NamePlayerCaptureCP, CommandTypePlayerCaptureCP);
}

// The second player is added only when ATwoPlayers is set; AName2 and ACommand2 are otherwise
// ignored. The capture event uses the form with one player.
void TMainFormCore::SendTVOutChatEvent(TTvOutEnumChatEvent AEvent, const QString &AName1,
                                       TTvOutEnumCommandType ACommand1, bool ATwoPlayers, const QString &AName2,
                                       TTvOutEnumCommandType ACommand2)
{
    const auto player = [](const QString &AName, TTvOutEnumCommandType ACommand) {
        ITvOutPlayerInfoForChatMessage p = NewTvOutPlayerInfoForChatMessage();
        p->SetPlayerName(AName.toUtf8());
        p->SetPlayerCommand(ACommand);
        return p;
    };
    ITvOutEventForChatMessage msg = NewTvOutEventForChatMessage();
    msg->SetTvoutPlayer1InfoForChat(player(AName1, ACommand1));
    msg->SetChatEvent(AEvent);
    if (ATwoPlayers)
        msg->SetTvoutPlayer2InfoForChat(player(AName2, ACommand2));
    D.Game->SendTVOut(cmdSendTvOutEventForChat, msg);
}

// ------------------------------------------------- TV-output full state

namespace {

// Device colours count from 0 and the TV teams from 1, so colour 0 becomes 1 and colour 3 becomes
// 4. Anything else is ctUNKNOWN.
TTvOutEnumCommandType TvOutColour(int AColour)
{
    return AColour >= 0 && AColour <= 3 ? TTvOutEnumCommandType(AColour + 1) : ctUNKNOWN;
}

TTvOutEnumKtKelmoType TvOutKtKelmoType(TKTKelmoMode AMode)
{
    switch (AMode) {
    case ktkmZahvatNaVremja: return ktktTimeCapture;
    case ktkmZahvatVistrelami: return ktktCaptureByShot;
    case ktkmPeretjagivanieKanata: return ktktTugOfWar;
    case ktkmTrojnojZahvat: return ktktThreePerson;
    case ktkmPodnjatijaFlaga: return ktktCaptureFlag;
    default: return TTvOutEnumKtKelmoType(0);
    }
}

ITvOutDopInfoMessage DopInfo(int AID, TTvOutEnumDopType AType)
{
    ITvOutDopInfoMessage info = NewTvOutDopInfoMessage();
    info->SetDopId(AID);
    info->SetDopType(AType);
    return info;
}

} // namespace

void TMainFormCore::SendTVOutSettings(TTvoutApi *AClient)
{
    int major = 0, minor = 0, release = 0, build = 0;
    // Without readable version numbers no settings are sent at all, since the message begins with
    // them.
    if (!GetProgramVersionNumbers(major, minor, release, build))
        return;
    TProfileSettingManager *profile = GetProfileSettingManager();
    ITvOutSettingsMessage msg = NewTvOutSettingsMessage();
    msg->SetMajorVer(major);
    msg->SetMinorVer(minor);
    msg->SetReleaseVer(release);
    msg->SetShowTimer(profile->tvout_show_timer());
    msg->SetTimeAutoChangePlayers(profile->tvout_TimeChanegPlayerBlock());
    const int lang = profile->fLanguage;
    // Only 1 to 6 are passed on as they are; any other stored number, such as 0 or 7, selects
    // Russian.
    msg->SetCurrentLanguage(lang >= 1 && lang <= 6 ? TTvOutEnumLanguageType(lang) : lgRUSSIAN);
    D.Game->SendTVOut(cmdSendTvOutSettings, msg, AClient);
}

// Sends the scenario's names first and then one message for each active device the TV output can
// show. AClient is passed through to each send, so one new client can be served by the same code
// as a scenario change. Names are sent only for teams that are active.
void TMainFormCore::SendTVOutGameInfo(TTvoutApi *AClient)
{
    const std::shared_ptr<TScenariy> scen = GetCurrentScenariy();
    if (!scen)
        return;
    ITvOutGameInfoMessage info = NewTvOutGameInfoMessage();
    info->SetScenariyName(scen->ScenariyName().toUtf8());
    if (scen->GetCommandActive(CtRed))
        info->SetCommandRedName(scen->CommandRedName().toUtf8());
    if (scen->GetCommandActive(CtBlue))
        info->SetCommandBlueName(scen->CommandBlueName().toUtf8());
    if (scen->GetCommandActive(CtYellow))
        info->SetCommandYellowName(scen->CommandYellowName().toUtf8());
    if (scen->GetCommandActive(CtGreen))
        info->SetCommandGreenName(scen->CommandGreenName().toUtf8());
    D.Game->SendTVOut(cmdSendTvOutGameInfo, info, AClient);

    if (scen->ScenariyKTKelmoActive())
        for (int n = 1; n <= 4; ++n) {
            if (!scen->GetScenariyKTKelmoActive(n))
                continue;
            ITvOutAddKtKelmoDopMessage msg = NewTvOutAddKtKelmoDopMessage();
            msg->SetDopInfo(DopInfo(n, dtDopKTKelmo));
            // Devices are numbered from 1 but this list is read by position, so device 4 is at
            // index 3. The two lists below are searched by the device number instead and may
            // return null.
            msg->SetKtkelmoType(TvOutKtKelmoType(scen->KTKelmoParamsList().GetKTKelmoByIndex(n - 1).ActiveKTKelmoMode));
            D.Game->SendTVOut(cmdSendTvOutAddKtKelmoDop, msg, AClient);
        }
    if (scen->ScenariyDravikActive())
        for (int n = 1; n <= 8; ++n) {
            const TDravikParams *p = scen->DravikParamsList().GetDravikByID(n);
            // Of these devices only those in base mode are announced; the rest have nothing to
            // show on the TV output.
            if (!scen->GetScenariyDravikActive(n) || !p || p->ActiveDravikMode != utmBasa)
                continue;
            ITvOutAddDravikDopMessage msg = NewTvOutAddDravikDopMessage();
            msg->SetDopInfo(DopInfo(n, dtDopDravik));
            msg->SetDravikType(drvtBase);
            msg->SetBaseCommand(TvOutColour(p->SettingsBazeModeMessage->GetTeamColorOperate()));
            D.Game->SendTVOut(cmdSendTvOutAddDravikDop, msg, AClient);
        }
    if (scen->ScenariyQVActive())
        for (int n = 1; n <= 8; ++n) {
            const TQVParams *p = scen->QVParamsList().GetQVByID(n);
            if (!scen->GetScenariyQVActive(n) || !p)
                continue;
            ITvOutAddQvDopMessage msg = NewTvOutAddQvDopMessage();
            msg->SetDopInfo(DopInfo(n, dtDopQV));
            if (p->ActiveQVMode == qvmControlPointMode) {
                msg->SetQvType(qvtControlPoint);
            } else if (p->ActiveQVMode == qvmBaseMode) {
                msg->SetQvType(qvtBase);
                msg->SetBaseCommand(TvOutColour(p->SettingsBaseModeMessage->GetTeamColorOperate()));
            } else {
                // Modes other than control point and base are skipped before sending, so the
                // half-filled message is simply dropped.
                continue;
            }
            D.Game->SendTVOut(cmdSendTvOutAddQvDop, msg, AClient);
        }
}

void TMainFormCore::SendTVOutShowLastStatistic(TTvoutApi *AClient)
{
    ITvOutShowLastStatisticMessage msg = NewTvOutShowLastStatisticMessage();
    msg->SetShowing(FShowLastGameStat);
    D.Game->SendTVOut(cmdSendTvOutShowLastStatistic, msg, AClient);
}

// Brings a newly connected client up to date in one go: settings, scenario and devices, view,
// clock, then players and teams with all their values. Later ticks send only changes, so whatever
// is left out here would be missing until it changes.
void TMainFormCore::TVOutServerStatusEvent(const ITVOutApiEx &AClient, TTVOUTManagerAction AManagerAction,
                                           int AActiveClient)
{
    if (AClient && AManagerAction == maAddedClient) {
        if (SystemEvents)
            SystemEvents->AddEvent(QStringLiteral("Connected TVOut (DeviceModel: ")
                                   + QString::fromUtf8(AClient->GetDeviceModel()) + QStringLiteral(", Ver. ")
                                   + QString::number(AClient->GetMajorVer()) + u'.'
                                   + QString::number(AClient->GetMinorVer()) + u'.'
                                   + QString::number(AClient->GetReleaseVer()) + u')');
        // No change push in between; the timers come back as they were.
        const bool timers = StatisticTimersEnabled();
        SetStatisticTimersEnabled(false);
        TTvoutApi *client = AClient.get();
        // Pending calculations are finished first, so the values read below are current.
        if (D.CurrStatistic)
            D.CurrStatistic->FlushStatisticCalc();
        SendTVOutSettings(client);
        SendTVOutGameInfo(client);
        {
            ITvOutStatisticViewMessage view = NewTvOutStatisticViewMessage();
            view->SetStatisticView(fCurrentTVOutStatisticView);
            D.Game->SendTVOut(cmdSendTvOutStatisticView, view, client);
        }
        SendTVOutShowLastStatistic();
        {
            ITvOutTimerMessage timer = NewTvOutTimerMessage();
            timer->SetCurrentSecond(fCurrentTimerGameSecond);
            D.Game->SendTVOut(cmdSendTvOutTimer, timer, client);
        }
        if (D.CurrStatistic) {
            TTLXCurrStatisticBox &box = *D.CurrStatistic;
            for (int id = 1; id <= 127; ++id) {
                // Locked for one player at a time, so other users of the statistics wait for one
                // player's messages and not for the whole transfer.
                TStatisticPlayersLocker lock(box);
                if (!box.IsUsedPlayerInStatistic(id))
                    continue;
                // All values are sent here whether or not they changed, and the change marks are
                // left alone, so the next tick still delivers pending changes to the other
                // clients.
                TTLXPlayerStatisticParamList &l = box.GetPlayerStatisticParamList(id);
                const auto value = [&](TTLXPlayerStatisticParamType AType) {
                    return l.GetPlayerStatisticParam(AType).AsInteger();
                };
                // The player is announced before state, values and place, which refer to the same
                // number.
                ITvOutAddPlayerMessage add = NewTvOutAddPlayerMessage();
                add->SetPlayerId(id);
                add->SetPlayerName(l.GetPlayerStatisticParam(pspPlayerName).AsString().toUtf8());
                add->SetCommandType(TvOutCommand(l.GetPlayerStatisticParam(pspCommand).AsCommandType()));
                D.Game->SendTVOut(cmdSendTvOutAddPlayer, add, client);
                SendTVOutChangePlayerState(id, D.Game->KitPanelState(id) == AsNoGame ? pcDisable : pcEnabled, client);
                ITvOutPlayerStatisticMessage stat = NewTvOutPlayerStatisticMessage();
                stat->SetPlayerId(id);
                stat->SetScore(value(pspScore));
                stat->SetGiveDamage(value(pspNanesYrona));
                stat->SetReceiveDamage(value(pspPolucheniyUron));
                stat->SetShots(value(pspVistrelovNumber));
                stat->SetEfficiency(value(pspEffect));
                stat->SetAccuracy(value(pspAccuracy));
                stat->SetLife(value(pspOstatokGizney));
                stat->SetDeaths(value(pspPorageniy));
                stat->SetRespawns(value(pspVozragdeniy));
                stat->SetCapturesCp(value(pspZahvatovKT));
                stat->SetHitInBase(value(pspPopadanijBase));
                stat->SetFragov(value(pspFragov));
                D.Game->SendTVOut(cmdSendTvOutPlayerStatistic, stat, client);
                ITvOutPlayerPlaceMessage place = NewTvOutPlayerPlaceMessage();
                place->SetPlayerId(id);
                place->SetPlace(value(pspPlace));
                D.Game->SendTVOut(cmdSendTvOutPlayerPlace, place, client);
            }
            for (int team = CtNone; team <= CtGreen; ++team) {
                TStatisticCommandsLocker lock(box);
                TTLXCommandStatisticParamList &l = box.GetCommandStatisticParamList(team);
                if (!l.GetCommandStatisticParam(cspUsed).AsBoolean())
                    continue;
                ITvOutCommandStatisticMessage stat = NewTvOutCommandStatisticMessage();
                stat->SetCommandType(TvOutCommand(TTLXCommandType(team)));
                stat->SetScore(l.Int(cspTotalScore));
                stat->SetCountWinTeam(l.Int(cspKTKelmo_CountWinTeam));
                stat->SetCountDestroyBase(l.Int(cspCountDestroyBase));
                D.Game->SendTVOut(cmdSendTvOutCommandStatistic, stat, client);
                ITvOutCommandPlaceMessage place = NewTvOutCommandPlaceMessage();
                place->SetCommandType(TvOutCommand(TTLXCommandType(team)));
                place->SetPlace(l.Int(cspPlace));
                D.Game->SendTVOut(cmdSendTvOutCommandPlace, place, client);
            }
        }
        // Restores the earlier setting and does not simply switch the timers on, as they may have
        // been off when the client connected.
        SetStatisticTimersEnabled(timers);
    } else if (AClient && AManagerAction == maDeletedClient && SystemEvents) {
        SystemEvents->AddEvent(QStringLiteral("Disconnected TVOut (DeviceModel: ")
                               + QString::fromUtf8(AClient->GetDeviceModel()) + u')');
    }
    // Called for every action, also those that write no event, so that the shown number of active
    // clients stays right.
    if (OnActiveTVOutClients)
        OnActiveTVOutClients(AActiveClient);
}

// ------------------------------------------------------- scene and kits

void TMainFormCore::SceneNotifyEvent(TTLXPlayer *Sender, TTypeAction AAction)
{
    // Sender may be null or carry a number outside 1 to 127; both are ignored before the number is
    // used to address statistics or kits.
    if (!Sender || Sender->PlayerID() < 1 || Sender->PlayerID() > 127)
        return;
    const int id = Sender->PlayerID();
    const TTLXCommandType team = Sender->CommandType();
    const std::shared_ptr<TScenariy> scen = D.Game->SceneScenariy();
    // Copies the player's name and team into the statistics under one lock. The scenario's name is
    // written only on adding, and the team's name only for a real team with a scenario at hand;
    // otherwise the previous text stays.
    const auto writeNames = [&](bool AScenariyName) {
        if (!D.CurrStatistic)
            return;
        TStatisticPlayersLocker lock(*D.CurrStatistic);
        D.CurrStatistic->GetPlayerStatisticParam(id, pspPlayerName).SetAsString(Sender->Name());
        if (AScenariyName && scen)
            D.CurrStatistic->GetPlayerStatisticParam(id, pspScenariyName).SetAsString(scen->ScenariyName());
        D.CurrStatistic->GetPlayerStatisticParam(id, pspCommand).SetAsCommandType(team);
        if (IsTeam(team) && scen)
            D.CurrStatistic->GetPlayerStatisticParam(id, pspCommandName).SetAsString(ScenariyCommandName(*scen, team));
    };
    switch (AAction) {
    case taAddItem: {
        // The player must be entered in the statistics before writeNames fills in the parameters.
        if (D.CurrStatistic)
            D.CurrStatistic->AddPlayerToStatistic(id);
        writeNames(true);
        RefreshCurrGameStatistikAtPassEnd();
        ITvOutAddPlayerMessage msg = NewTvOutAddPlayerMessage();
        msg->SetPlayerId(id);
        msg->SetPlayerName(Sender->Name().toUtf8());
        msg->SetCommandType(TvOutCommand(team));
        D.Game->SendTVOut(cmdSendTvOutAddPlayer, msg);
        break;
    }
    case taChangeItem: {
        writeNames(false);
        RefreshCurrGameStatistikAtPassEnd();
        // The mark is removed once it is handled, so later changes to the same player do not
        // report the team again.
        if (Sender->IsPlayerEvent(tpeChangeCommand)) {
            Sender->ExcludePlayerEvent(tpeChangeCommand);
            ITvOutChangePlayerCommandMessage msg = NewTvOutChangePlayerCommandMessage();
            msg->SetPlayerId(id);
            msg->SetCommandType(TvOutCommand(team));
            D.Game->SendTVOut(cmdSendTvOutChangePlayerCommand, msg);
        }
        // One state, the player's at the end of the second: of a death and
        // a respawn within it the order is unknown, the kit's state is not.
        const bool death = Sender->IsPlayerEvent(tpePlayerDeath);
        const bool respawn = Sender->IsPlayerEvent(tpePlayerRespawn);
        Sender->ExcludePlayerEvent(tpePlayerDeath);
        Sender->ExcludePlayerEvent(tpePlayerRespawn);
        // With both marks set, the kit decides: AsNoGame is sent as disabled, any other state as
        // enabled. With one mark the event itself gives the state, and with none nothing is sent.
        if (death && respawn)
            SendTVOutChangePlayerState(id, D.Game->KitPanelState(id) == AsNoGame ? pcDisable : pcEnabled);
        else if (death || respawn)
            SendTVOutChangePlayerState(id, death ? pcDisable : pcEnabled);
        break;
    }
    case taDeleteItem: {
        if (D.CurrStatistic)
            D.CurrStatistic->RemovePlayerFromStatistic(id);
        RefreshCurrGameStatistikAtPassEnd();
        ITvOutDeletePlayerMessage msg = NewTvOutDeletePlayerMessage();
        msg->SetPlayerId(id);
        D.Game->SendTVOut(cmdSendTvOutDeletePlayer, msg);
        break;
    }
    default: break;
    }
}

void TMainFormCore::SendTVOutChangePlayerState(int APlayerID, TTvOutEnumPlayerState AState, TTvoutApi *AClient)
{
    ITvOutChangePlayerStateMessage msg = NewTvOutChangePlayerStateMessage();
    msg->SetPlayerId(APlayerID);
    msg->SetPlayerState(AState);
    D.Game->SendTVOut(cmdSendTvOutChangePlayerState, msg, AClient);
}

// Brings a device that connects during a game into it. The start step comes first, and if the
// clock is standing, a pause is sent after it, so the new device does not play on while the others
// wait.
void TMainFormCore::DeviceConnectEvent(const std::function<void()> &AStartInGame)
{
    if (!IsGamePlay())
        return;
    if (AStartInGame)
        AStartInGame();
    if (!ActiveTimerGame())
        D.Game->SendPauseGameToAll();
}

// Moves the player to the first table of the wanted team. The target is looked up before the old
// row is removed, so the player is taken out of the game only when no such table exists.
void TMainFormCore::ChangePlayerTeamFromPult(int TeamIn, int APlayerID)
{
    const TTLXCommandType wanted = TeamColorToCommandType(TeamIn);
    UnderLocks([&] {
        IPlayerTableRosters &r = *D.Rosters;
        for (int t = 0; t < r.PlayerTableControlCount(); ++t) {
            if (!r.IsExistsPlayerInTable(t, APlayerID))
                continue;
            int target = -1;
            for (int u = 0; u < r.PlayerTableControlCount() && target < 0; ++u)
                if (r.TableCommandType(u) == wanted)
                    target = u;
            if (target >= 0) {
                r.RemovePlayerRow(t, APlayerID);
                r.AddPlayerToTable(target, APlayerID);
                // Leaves the step after the first table that held the player; going on would find
                // the row just added and move it again.
                return;
            }
            // No table of that team: the player leaves the game.
            r.DeletePlayerFromTable(t, APlayerID);
        }
    });
}

// Takes the player out of both the rosters and the scene and shows the state on the kit. A player
// who stands in no table is left untouched.
void TMainFormCore::CheatingPlayer(int APlayerID)
{
    UnderLocks([&] {
        IPlayerTableRosters &r = *D.Rosters;
        for (int t = 0; t < r.PlayerTableControlCount(); ++t) {
            if (!r.IsExistsPlayerInTable(t, APlayerID))
                continue;
            r.RemovePlayerRow(t, APlayerID);
            D.Game->ShowKitCheating(APlayerID);
            D.Game->DeleteScenePlayer(APlayerID);
        }
    });
}

// Moves a killed player to the killer's team. It applies only to the AptTulex application type, in
// a scenario that allows it, and when the killer is in the scene and belongs to a team marked for
// it.
void TMainFormCore::ZombiKillPlayer(int AUmerID, int AKillerID)
{
    if (GetAppSettingManager()->AppType() != AptTulex)
        return;
    TScenePlayersLocker scene(*D.Game);
    const std::shared_ptr<TScenariy> scen = D.Game->SceneScenariy();
    TTLXCommandType killerTeam = CtNone;
    if (!scen || !scen->CanScenariyZombi() || !D.Game->ScenePlayerTeam(AKillerID, killerTeam)
        || !scen->GetScenariyHasCommandZombi(killerTeam))
        return;
    // Tells whether the victim had a row at all; someone who is not in the game is neither added
    // to a team nor sent a respawn.
    bool removed = false;
    {
        TRostersLocker rosters(*D.Rosters);
        for (int t = 0; t < D.Rosters->PlayerTableControlCount(); ++t)
            while (D.Rosters->RemovePlayerRow(t, AUmerID))
                removed = true;
    }
    if (!removed)
        return;
    for (int t = 0; t < D.Rosters->PlayerTableControlCount(); ++t)
        if (D.Rosters->TableCommandType(t) == killerTeam) {
            D.Rosters->AddPlayerToTable(t, AUmerID);
            break;
        }
    // Sent after the move, so the player comes back when already listed in the new team.
    D.Game->SendRespawnToTagger(AUmerID);
}

// ----------------------------------------------------------------- close

bool TMainFormCore::CloseQuery(bool AAsk)
{
    // With AAsk false nobody is asked and closing goes ahead. A refusal returns before anything is
    // stopped, so a running game continues.
    if (AAsk && !D.View->Confirm(GetManagerLanguage()->ActiveLang()->Message_CloseProgram))
        return false;
    // Closing ends a game in play as the stop button does: every device
    // stops and the fiscal log gets its record.
    if (BilStartIgra())
        EndGame(0);
    // Stops the ticking even when no game was in play and EndGame was therefore not called.
    tmrTimerGame->SetEnabled(false);
    SetStatisticTimersEnabled(false);
    return true;
}

} // namespace tlx

// The game session without a window: the life cycle as one table of
// state and action, the end of a game by reason, winner source and end
// sound, the control-point cups, and the rosters' rules.

#include "fake_main_form_core.h"
#include "../game/fake_main_form.h"

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "foundation/version_info.h"
#include "game/condition_end_game.h"
#include "game/control_statistic_box.h"
#include "game/engine_play_station.h"
#include "game/scenariy_manager.h"
#include "game/additional_device_params.h"
#include "devsim/tvout_client.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

TStatisticCalcSettings noThread()
{
    TStatisticCalcSettings s;
    s.StartCalcThread = false;
    return s;
}

struct TSession
{
    explicit TSession(int AMinutes = 1)
    {
        game.Online = {1};
        game.ScenePlayers[1] = CtRed;
        auto scen = std::make_shared<TScenariy>();
        scen->SetScenariyName(QStringLiteral("Attack"));
        scen->SetScenariyTime(AMinutes);
        scen->SetCommandActive(CtRed, true);
        scen->SetCommandActive(CtBlue, true);
        TMainFormCoreDeps d;
        d.View = &view;
        d.Rosters = &rosters;
        d.Game = &game;
        d.StartDispatch = &dispatch;
        d.Fiscal = &fiscal;
        d.Timers = &timers;
        d.GameEvents = &events;
        d.CurrStatistic = &curr;
        d.AllStatistic = &all;
        d.Random = [this](int ARange) { return Picks.isEmpty() ? 0 : Picks.takeFirst() % ARange; };
        core = std::make_unique<TMainFormCore>(d);
        rosters.Core = core.get();
        core->UpdateScenariyListEvent({{QStringLiteral("Attack"), scen}});
        log.clear();
    }
    TManualTimer &gameTimer() { return *timers.Timers.first(); }

    void Run(const QString &AScript)
    {
        for (const QString &step : AScript.split(u' ', Qt::SkipEmptyParts)) {
            if (step == u"start")
                core->BtnStartGameWithSettingClick();
            else if (step == u"startNo")
                core->BtnStartGameNoSettingClick();
            else if (step == u"pause")
                core->SpriteButton9Click();
            else if (step == u"stop")
                core->SpriteButton10Click();
            else if (step == u"plus")
                core->BtnAdd_TimeGameClick();
            else if (step == u"minus")
                core->BtnTake_TimeGameClick();
            else if (step == u"tick")
                gameTimer().Tick();
            else if (step.startsWith(u"tick*"))
                for (int i = step.mid(5).toInt(); i > 0; --i)
                    gameTimer().Tick();
            else if (step == u"cd5")
                view.Pause = Bgp5sec;
            else if (step == u"cdEnd")
                core->SoundStateEvent(sctChannelGameState, sstEndSound, stOtschet5sec, QString());
            else if (step == u"cdAt3")
                core->SoundPositionEvent(sctChannelGameState, stOtschet5sec, 0, 3);
            else if (step == u"report") // any sound report writes "00:00"
                core->SoundStateEvent(sctChannelGameEvent, sstStartSound, stKTKCaptureRedTeam, QString());
            else if (step == u"cdMissing")
                game.Missing.insert(stOtschet5sec);
            else if (step == u"offline")
                dispatch.Online = false;
            else if (step == u"empty")
                game.ScenePlayers.clear();
            else if (step == u"clear")
                log.clear();
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    QStringList log;
    TFakeView view;
    TFakeGame game{&log};
    TFakeRosters rosters{&game};
    TFakeStartDispatch dispatch{&log};
    TFakeFiscal fiscal{&log};
    TManualTimerSource timers;
    TFakeEventLog events;
    TTLXCurrStatisticBox curr{noThread()};
    TTLXAllStatisticBox all{noThread()};
    QList<int> Picks;
    std::unique_ptr<TMainFormCore> core;
};

const QStringList kStartLines = {"reset kits",   "reset devices", "tv timer 60",    "game state 0 0",
                                 "tv view 1",    "tv reset",      "tv state 4",     "fiscal start Attack 1",
                                 "start scene",  "stop music",    "stop channel 1", "stop channel 2"};
const QStringList kRunLines = {"stations started", "dispatch 0", "music 1"};
// A stop by the operator with nobody scoring: a draw.
const QStringList kStopLines = {"stop music", "stop channel 1",      "play 32",     "tagger sound 34",
                                "control points stop", "stop all",   "stop scene",  "tv state 2",
                                "tv view 2",  "fiscal stop 0"};

QStringList operator+(const QStringList &A, const char *B) { return A + QStringList{QString::fromUtf8(B)}; }

// Players 1 (red) and 2 (blue) of the current game with their scores.
void SetScores(TTLXCurrStatisticBox &ABox, int ARed, int ABlue)
{
    const int scores[] = {ARed, ABlue};
    for (int id : {1, 2}) {
        ABox.AddPlayerToStatistic(id);
        TStatisticPlayersLocker lock(ABox);
        ABox.GetPlayerStatisticParam(id, pspCommand).SetAsInteger(id == 1 ? CtRed : CtBlue);
        ABox.GetPlayerStatisticParam(id, pspShortNumber).SetAsInteger(scores[id - 1]);
    }
}

QString Cups(TTLXCurrStatisticBox &ABox)
{
    QStringList cups;
    for (int c = CtRed; c <= CtGreen; ++c)
        cups << QString::number(ABox.GetCommandStatisticParam(c, cspKTKelmo_CountWinTeam).AsInteger());
    return cups.join(u' ');
}

// "3:place=1" writes a player value, "t1:score=7" a team value, "reset"
// clears every change flag (the state after a push).
void WriteStore(TTLXCurrStatisticBox &ABox, const QString &AStep)
{
    if (AStep == u"reset") {
        for (int id = 1; id <= 127; ++id) {
            TStatisticPlayersLocker lock(ABox);
            ABox.GetPlayerStatisticParamList(id).ResetChangedInParams();
        }
        for (int t = 0; t <= 4; ++t) {
            TStatisticCommandsLocker lock(ABox);
            ABox.GetCommandStatisticParamList(t).ResetChangedInParams();
        }
        return;
    }
    const QString who = AStep.section(u':', 0, 0);
    const QString name = AStep.section(u':', 1).section(u'=', 0, 0);
    const int value = AStep.section(u'=', 1).toInt();
    static const QMap<QString, TTLXPlayerStatisticParamType> players = {
        {"place", pspPlace},     {"score", pspScore},       {"shots", pspVistrelovNumber},
        {"life", pspOstatokGizney}, {"respawns", pspVozragdeniy}, {"effect", pspEffect},
        {"captures", pspZahvatovKT}, {"damage", pspNanesYrona}};
    static const QMap<QString, TTLXCommandStatisticParamType> teams = {
        {"place", cspPlace}, {"score", cspTotalScore}, {"used", cspUsed}, {"players", cspTotalPlayersInGame},
        {"bases", cspCountDestroyBase}};
    if (who.startsWith(u't')) {
        TStatisticCommandsLocker lock(ABox);
        ABox.GetCommandStatisticParam(who.mid(1).toInt(), teams.value(name)).SetAsInteger(value);
        if (name == u"used")
            ABox.GetCommandStatisticParam(who.mid(1).toInt(), cspUsed).SetAsBoolean(value != 0);
    } else {
        const int id = who.toInt();
        ABox.AddPlayerToStatistic(id);
        TStatisticPlayersLocker lock(ABox);
        ABox.GetPlayerStatisticParam(id, players.value(name)).SetAsInteger(value);
    }
}

void SetAppType(const QString &AHome, const char *AType)
{
    FreeSettingManagers();
    QFile f(AHome + QStringLiteral("/config.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("[Config_Server]\r\nversion_type=") + AType + "\r\n");
    f.close();
    GetAppSettingManager();
}

} // namespace

class TestMainFormCore : public QObject
{
    Q_OBJECT

    QTemporaryDir home;

private slots:
    void initTestCase() { SetExeDir(home.path()); }
    void cleanupTestCase()
    {
        FreeSettingManagers();
        FreeManagerLanguage();
    }

    void stateTable_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("label");

        const int I = int(TGameState::Idle), C = int(TGameState::Countdown), R = int(TGameState::Running),
                  P = int(TGameState::Paused);
        QTest::newRow("start, no countdown") << 1 << "" << "start" << R << kStartLines + kRunLines << 60 << "00:00";
        QTest::newRow("start without settings")
            << 1 << "" << "startNo" << R
            << QStringList(kStartLines).replaceInStrings("game state 0 0", "game state 1 0")
                   + QStringList{"stations started", "dispatch 1", "music 1"}
            << 60 << "00:00";
        QTest::newRow("no kit online") << 1 << "offline" << "start" << I << QStringList() << 0 << "00:00";
        QTest::newRow("no player") << 1 << "empty" << "start" << I << QStringList() << 0 << "00:00";
        QTest::newRow("start while running") << 1 << "start clear" << "start" << R << QStringList() << 60
                                             << "00:00";
        QTest::newRow("pause, stop, +1 min while idle")
            << 1 << "" << "pause stop plus minus" << I << QStringList() << 0 << "00:00";
        QTest::newRow("start with countdown")
            << 1 << "cd5" << "start" << C
            << QStringList(kStartLines).replaceInStrings("game state 0 0", "game state 0 1") + "play 20" << 60
            << "00:00";
        QTest::newRow("countdown ends") << 1 << "cd5 start clear" << "cdEnd" << R << kRunLines << 60 << "00:00";
        QTest::newRow("countdown that does not start")
            << 1 << "cd5 cdMissing" << "start" << R
            << QStringList(kStartLines).replaceInStrings("game state 0 0", "game state 0 1") + "play 20 missing"
                   + kRunLines
            << 60 << "00:00";
        QTest::newRow("pause in countdown") << 1 << "cd5 start cdAt3 clear" << "pause" << C << QStringList() << 60
                                            << "00:03";
        QTest::newRow("pause at 00:00 in countdown")
            << 1 << "cd5 start report clear" << "pause" << C << QStringList() << 60 << "00:00";
        QTest::newRow("+1 min in countdown") << 1 << "cd5 start clear" << "plus minus" << C << QStringList() << 60
                                             << "00:00";
        QTest::newRow("stop in countdown") << 1 << "cd5 start clear" << "stop" << I << kStopLines << 60 << "00:00";
        QTest::newRow("late countdown end after stop")
            << 1 << "cd5 start stop clear" << "cdEnd" << I << QStringList() << 60 << "00:00";
        QTest::newRow("late countdown end while running")
            << 1 << "cd5 start cdEnd clear" << "cdEnd" << R << QStringList() << 60 << "00:00";
        QTest::newRow("pause") << 1 << "start clear" << "pause" << P
                               << QStringList{"pause all", "play 33", "tv state 3"} << 60 << "00:00";
        QTest::newRow("resume") << 1 << "start pause clear" << "pause" << R
                                << QStringList{"start all 0 0", "tv state 1"} << 60 << "00:00";
        QTest::newRow("+1 min while paused") << 1 << "start pause clear" << "plus minus" << P << QStringList() << 60
                                             << "00:00";
        QTest::newRow("stop while paused") << 1 << "start pause clear" << "stop" << I << kStopLines << 60
                                           << "00:00";
        QTest::newRow("stop while running") << 1 << "start clear" << "stop" << I << kStopLines << 60 << "00:00";
        QTest::newRow("+1 min") << 1 << "start clear" << "plus" << R
                                << QStringList{"tv timer 120", "play time all 120"} << 120 << "00:00";
        QTest::newRow("-1 min at 60 s") << 1 << "start clear" << "minus" << R << QStringList() << 60 << "00:00";
        QTest::newRow("+1 min at 15239 s") << 254 << "start tick clear" << "plus" << R
                                           << QStringList{"tv timer 15299", "play time all 15299"} << 15299
                                           << "00:00";
        QTest::newRow("+1 min at 15240 s") << 254 << "start clear" << "plus" << R << QStringList() << 15240
                                           << "00:00";
        QTest::newRow("-1 min at 121 s") << 3 << "start tick*59 clear" << "minus" << R
                                         << QStringList{"tv timer 61", "play time all 61"} << 61 << "00:00";
        QTest::newRow("-1 min at 120 s") << 3 << "start tick*60 clear" << "minus" << R << QStringList() << 120
                                         << "00:00";
        QTest::newRow("tick at 60 s") << 1 << "start clear" << "tick" << R << QStringList{"play 36", "tv timer 59"}
                                      << 59 << "00:00";
        QTest::newRow("tick at 30 s") << 1 << "start tick*30 clear" << "tick" << R
                                      << QStringList{"play 37", "tv timer 29"} << 29 << "00:00";
        QTest::newRow("tick at 120 s") << 3 << "start tick*60 clear" << "tick" << R
                                       << QStringList{"play 35", "tv timer 119"} << 119 << "00:00";
        QTest::newRow("tick while paused") << 1 << "start pause clear" << "tick" << P << QStringList() << 60
                                           << "00:00";
    }
    void stateTable()
    {
        QFETCH(int, minutes);
        QFETCH(QString, setup);
        QFETCH(QString, action);
        TSession s(minutes);
        s.Run(setup);
        s.log.clear();
        s.Run(action);
        QFETCH(QStringList, log);
        QCOMPARE(s.log, log);
        QFETCH(int, state);
        QCOMPARE(int(s.core->State()), state);
        QFETCH(int, seconds);
        QCOMPARE(s.core->CurrentTimerGameSecond(), seconds);
        QFETCH(QString, label);
        QCOMPARE(s.view.BeforeGamePause, label);
    }

    void gameNumberCountsEveryStart()
    {
        TSession s;
        s.Run("cd5 start");
        QCOMPARE(s.core->GameID(), 12346u);
        s.Run("stop start");
        QCOMPARE(s.core->GameID(), 12347u);
    }

    void flagsFollowTheState()
    {
        TSession s;
        QVERIFY(!s.core->IsGamePlay());
        s.Run("cd5 start");
        QVERIFY(s.core->IsGamePlay());
        QVERIFY(!s.core->GameIsGoing());
        QVERIFY(!s.core->ActiveTimerGame());
        QVERIFY(!s.view.SoundList);
        s.Run("cdEnd");
        QVERIFY(s.core->GameIsGoing());
        QVERIFY(s.core->ActiveTimerGame());
        s.Run("pause");
        QVERIFY(s.core->GameIsGoing());
        QVERIFY(!s.core->ActiveTimerGame());
        s.Run("stop");
        QVERIFY(!s.core->IsGamePlay());
        QVERIFY(!s.core->GameIsGoing());
        QVERIFY(s.view.SoundList);
    }

    void oneMinuteGameEndsOnTheSixtyFirstTick()
    {
        TSession s;
        s.Run("start tick*60");
        QCOMPARE(s.view.TimerGame, QStringLiteral("00:00"));
        QCOMPARE(s.core->State(), TGameState::Running);
        s.log.clear();
        s.Run("tick");
        QCOMPARE(s.core->State(), TGameState::Idle);
        QVERIFY(s.log.contains("play 34"));
        QVERIFY(!s.log.join(u'\n').contains("tv timer"));
        QCOMPARE(s.events.Lines.first(), QStringLiteral("Игра окончена"));
    }

    void countdownLabels_data()
    {
        QTest::addColumn<int>("pause");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << int(BgpNo) << "00:00";
        QTest::newRow("5 s") << int(Bgp5sec) << "00:05";
        QTest::newRow("90 s") << int(Bgp90sec) << "01:30";
        QTest::newRow("180 s") << int(Bgp180sec) << "03:00";
        QTest::newRow("out of range") << 40 << "00:00";
    }
    void countdownLabels()
    {
        QFETCH(int, pause);
        QFETCH(QString, label);
        QCOMPARE(TMainFormCore::BeforeGamePauseLabel(TTLXBeforeGamePause(pause)), label);
    }

    void soundReports_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("stateType");
        QTest::addColumn<int>("sound");
        QTest::addColumn<QString>("track");
        QTest::addColumn<bool>("musicControls");
        QTest::addColumn<QString>("label");
        QTest::newRow("music starts") << int(sctChannelFonSound) << int(sstStartSound) << int(stFon2) << "b.mp3"
                                      << true << "00:00";
        QTest::newRow("music ends") << int(sctChannelFonSound) << int(sstEndSound) << int(stFon2) << "-" << true
                                    << "00:00";
        QTest::newRow("listening starts") << int(scrChannelForTest) << int(sstStartSound) << int(stFon2) << "a.mp3"
                                          << false << "00:02";
        QTest::newRow("listening paused") << int(scrChannelForTest) << int(sstPauseSound) << int(stFon2) << "a.mp3"
                                          << false << "00:02";
    }
    void soundReports()
    {
        QFETCH(int, channel);
        QFETCH(int, stateType);
        QFETCH(int, sound);
        TSession s;
        s.view.Track = QStringLiteral("a.mp3");
        s.core->SoundPositionEvent(sctChannelGameState, stOtschet10sec, 0, 2);
        s.core->SoundStateEvent(TTLXSoundChannelType(channel), TTLXSoundStateType(stateType), TTLXSoundType(sound),
                                QStringLiteral("b.mp3"));
        QFETCH(QString, track);
        QCOMPARE(s.view.Track, track);
        QFETCH(bool, musicControls);
        QCOMPARE(s.view.MusicControls, musicControls);
        QFETCH(QString, label);
        QCOMPARE(s.view.BeforeGamePause, label);
    }

    void endGame_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("winner");
        QTest::addColumn<bool>("endSound");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("afterEndSound");

        const QStringList tail = {"control points stop", "stop all", "stop scene", "tv state 2", "tv view 2",
                                  "fiscal stop 2"};
        const QStringList stop = {"stop music", "stop channel 1"};
        const QStringList redAfter = {"do play 38", "music 0"};
        QTest::newRow("operator, score, sound")
            << 0 << "score" << true << stop + QStringList{"play 32", "tagger sound 34", "tagger sound 36"} + tail
            << QStringList{"Игра остановлена", "Победила команда красных"} << redAfter;
        QTest::newRow("operator, score, no sound")
            << 0 << "score" << false
            << stop + QStringList{"play 32 missing", "tagger sound 34", "do play 38", "tagger sound 36"} + tail
                   + "music 0"
            << QStringList{"Игра остановлена", "Победила команда красных"} << QStringList();
        QTest::newRow("time, score, sound")
            << 1 << "score" << true << stop + QStringList{"play 34", "tagger sound 34", "tagger sound 36"} + tail
            << QStringList{"Игра окончена", "Победила команда красных"} << redAfter;
        QTest::newRow("time, draw, no sound")
            << 1 << "draw" << false
            << stop + QStringList{"play 34 missing", "tagger sound 34", "do play 42"} + tail + "music 0"
            << QStringList{"Игра окончена", "Нет команды победителя"} << QStringList();
        QTest::newRow("condition, condition winner, sound")
            << 2 << "condition" << true << stop + QStringList{"play 43", "tagger sound 39"} + tail
            << QStringList{"Победила команда зеленых"} << QStringList{"do play 41", "music 0"};
        QTest::newRow("condition, draw, no sound")
            << 2 << "draw" << false << stop + QStringList{"play 43 missing", "do play 42"} + tail + "music 0"
            << QStringList{"Нет команды победителя"} << QStringList();
        QTest::newRow("operator, flag winner, sound")
            << 0 << "flag" << true << stop + QStringList{"play 32", "tagger sound 34", "tagger sound 37"} + tail
            << QStringList{"Игра остановлена", "Победила команда синих"} << QStringList{"do play 39", "music 0"};
        QTest::newRow("operator, flag off, score wins")
            << 0 << "flagOff" << true << stop + QStringList{"play 32", "tagger sound 34", "tagger sound 36"} + tail
            << QStringList{"Игра остановлена", "Победила команда красных"} << redAfter;
        QTest::newRow("operator, draw, sound")
            << 0 << "draw" << true << stop + QStringList{"play 32", "tagger sound 34"} + tail
            << QStringList{"Игра остановлена", "Нет команды победителя"} << QStringList{"do play 42", "music 0"};
    }
    void endGame()
    {
        QFETCH(int, reason);
        QFETCH(QString, winner);
        QFETCH(bool, endSound);
        TSession s;
        s.game.MusicWanted = true;
        s.game.Online = {1, 2, 3};
        s.game.Started = {1, 2, 5};
        s.Run("start");
        s.game.InGame = {1, 5};
        s.game.Flags = {2};
        TConditionEndGameList &conditions = s.game.Scenariy->ConditionEndGameList();
        if (winner == u"draw") {
            SetScores(s.curr, 0, 0);
        } else {
            SetScores(s.curr, 10, 5);
            s.curr.GetCommandStatisticParam(CtBlue, cspDravik_HasNumberOfFlags).SetAsInteger(3);
        }
        if (winner == u"condition")
            conditions.GetConditionsByName(cegOneCommand)->SetWinerCommand(CtGreen);
        if (winner == u"flag" || winner == u"flagOff") {
            auto *flag = static_cast<TConditionEndGame_CaptureFlag *>(conditions.GetConditionsByName(cegCaptureFlag));
            flag->SetEnabled(true);
            flag->MaxFlagsForRound = winner == u"flag";
        }
        if (!endSound)
            s.game.Missing = {stStopGame, stEndGame, stMissionDone};
        s.log.clear();
        s.core->EndGame(reason);
        QFETCH(QStringList, log);
        QCOMPARE(s.log, log);
        QFETCH(QStringList, events);
        QCOMPARE(s.events.Lines, events);
        QVERIFY(s.game.InGame.isEmpty());
        QVERIFY(s.game.Flags.isEmpty());
        QCOMPARE(s.core->State(), TGameState::Idle);

        // The end sound's end brings the winner's sound, then the music.
        s.log.clear();
        const TTLXSoundType endSounds[] = {stStopGame, stEndGame, stMissionDone};
        if (endSound)
            s.core->SoundStateEvent(reason == 2 ? sctChannelGameEvent : sctChannelGameState, sstEndSound,
                                    endSounds[reason], QString());
        QFETCH(QStringList, afterEndSound);
        QCOMPARE(s.log, afterEndSound);
    }

    void endGameCollectsIntoAllGamesOnlyWhenAsked()
    {
        for (bool collect : {false, true}) {
            TSession s;
            s.view.Collect = collect;
            SetScores(s.curr, 4, 0);
            s.Run("start stop");
            s.all.FlushStatisticCalc();
            QCOMPARE(s.all.IsUsedPlayerInStatistic(1), collect);
            QCOMPARE(s.view.AllRefreshes, collect ? 1 : 0);
        }
    }

    void cups_data()
    {
        QTest::addColumn<QList<TGameStationHold>>("holds");
        QTest::addColumn<QString>("cups");
        const auto hold = [](int AID, std::array<int, 4> AHolds, int AMode = 1, bool AFresh = true) {
            TGameStationHold h;
            h.DeviceID = AID;
            h.ReportedSinceStart = AFresh;
            h.Mode = AMode;
            h.HoldTimes = AHolds;
            return h;
        };
        QTest::newRow("longest hold") << QList<TGameStationHold>{hold(1, {3, 9, 2, 0})} << "0 1 0 0";
        QTest::newRow("tie goes to the earlier team") << QList<TGameStationHold>{hold(1, {5, 7, 7, 7})}
                                                      << "0 1 0 0";
        QTest::newRow("all zeros give red the cup") << QList<TGameStationHold>{hold(1, {0, 0, 0, 0})} << "1 0 0 0";
        QTest::newRow("stale zeros give none") << QList<TGameStationHold>{hold(1, {0, 0, 0, 0}, 1, false)}
                                               << "0 0 0 0";
        QTest::newRow("station 8") << QList<TGameStationHold>{hold(8, {0, 0, 0, 4})} << "0 0 0 1";
        QTest::newRow("not in the scenario") << QList<TGameStationHold>{hold(3, {0, 0, 0, 4})} << "0 0 0 0";
        QTest::newRow("stale reports") << QList<TGameStationHold>{hold(1, {0, 0, 0, 4}, 1, false)} << "0 0 0 0";
        QTest::newRow("bomb mode") << QList<TGameStationHold>{hold(1, {0, 0, 0, 4}, 2)} << "0 0 0 0";
        QTest::newRow("two stations") << QList<TGameStationHold>{hold(1, {1, 0, 0, 0}), hold(8, {2, 0, 0, 0})}
                                      << "2 0 0 0";
    }
    void cups()
    {
        QFETCH(QList<TGameStationHold>, holds);
        TSession s;
        s.game.Scenariy->SetScenariyQVActive(true);
        s.game.Scenariy->SetScenariyQVActive(1, true);
        s.game.Scenariy->SetScenariyQVActive(8, true);
        s.game.Holds = holds;
        s.core->AddCupToCommandFrom_QV_ControlPoint();
        QFETCH(QString, cups);
        QCOMPARE(Cups(s.curr), cups);
    }

    void cupsNeedGameStationsInTheScenario()
    {
        TSession s;
        s.game.Scenariy->SetScenariyQVActive(1, true); // the kind itself is off
        TGameStationHold h;
        h.DeviceID = 1;
        h.ReportedSinceStart = true;
        h.Mode = 1;
        h.HoldTimes = {4, 0, 0, 0};
        s.game.Holds = {h};
        s.core->AddCupToCommandFrom_QV_ControlPoint();
        QCOMPARE(Cups(s.curr), QStringLiteral("0 0 0 0"));
    }

    void theCupDecidesTheWinner()
    {
        // Red leads on score; blue held the station longest, and
        // control-point wins rank first.
        TSession s;
        s.game.Scenariy->SetScenariyQVActive(true);
        s.game.Scenariy->SetScenariyQVActive(2, true);
        TGameStationHold h;
        h.DeviceID = 2;
        h.ReportedSinceStart = true;
        h.Mode = 1;
        h.HoldTimes = {10, 50, 0, 0};
        s.game.Holds = {h};
        s.Run("start");
        SetScores(s.curr, 10, 5);
        s.curr.FlushStatisticCalc(); // red ahead before the end
        s.log.clear();
        s.core->EndGame(1);
        QCOMPARE(s.core->LastPobedaCommand(), CtBlue);
        QVERIFY(s.log.contains("tagger sound 37"));
        QCOMPARE(s.events.Lines.last(), QStringLiteral("Победила команда синих"));
    }

    void closingInAGameEndsIt_data()
    {
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("operator, Yes") << true << true << true;
        QTest::newRow("operator, No") << true << false << false;
        QTest::newRow("end of session") << false << false << true;
    }
    void closingInAGameEndsIt()
    {
        QFETCH(bool, ask);
        QFETCH(bool, answer);
        QFETCH(bool, closes);
        TSession s;
        s.view.Answer = answer;
        s.Run("start");
        s.log.clear();
        QCOMPARE(s.core->CloseQuery(ask), closes);
        QCOMPARE(s.view.Questions.size(), ask ? 1 : 0);
        QCOMPARE(s.log.contains("stop all"), closes);
        QCOMPARE(s.core->ActiveTimerGame(), !closes);
        QCOMPARE(s.core->IsGamePlay(), !closes);
    }

    // ---- rosters

    void addingAPlayerSends_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("panel");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("no game") << QByteArray("Tulex") << "" << int(AsOnline)
                                 << QStringList{"scene add 7 2", "colour 7 1"};
        QTest::newRow("countdown") << QByteArray("Tulex") << "cd5 start" << int(AsOnline)
                                   << QStringList{"scene add 7 2", "colour 7 1"};
        QTest::newRow("running game, indoor")
            << QByteArray("Tulex") << "start" << int(AsOnline)
            << QStringList{"scene add 7 2", "colour 7 1", "in game 7", "play time 7", "score 7 0 0", "start 7 0"};
        QTest::newRow("running game, outdoor")
            << QByteArray("NoTulex") << "start" << int(AsOnline)
            << QStringList{"scene add 7 2", "colour 7 1", "in game 7",   "play time 7",  "score 7 0 0",
                           "weapon 7",      "extra 7",    "brightness 7", "start 7 0"};
        QTest::newRow("paused game") << QByteArray("Tulex") << "start pause" << int(AsOnline)
                                     << QStringList{"scene add 7 2", "colour 7 1", "in game 7", "play time 7",
                                                    "score 7 0 0", "start 7 0"};
        QTest::newRow("kit in game") << QByteArray("Tulex") << "start" << int(AsInGame)
                                     << QStringList{"scene add 7 2", "colour 7 1"};
        QTest::newRow("kit in pause") << QByteArray("Tulex") << "start" << int(AsInPause)
                                      << QStringList{"scene add 7 2", "colour 7 1"};
    }
    void addingAPlayerSends()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, setup);
        QFETCH(int, panel);
        SetAppType(home.path(), mode.constData());
        TSession s;
        s.game.Online << 7;
        s.game.PanelStates[7] = TAdaptorState(panel);
        s.Run(setup);
        s.log.clear();
        s.rosters.AddPlayerToTable(1, 7); // blue
        QFETCH(QStringList, log);
        QCOMPARE(s.log, log);
        QVERIFY(s.game.LockOrderFine);
        SetAppType(home.path(), "Tulex");
    }

    void removingAPlayerStopsOnlyAKitInTheGame_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("no game") << "" << true << QStringList{"scene del 7"};
        QTest::newRow("in game, marked") << "start" << true << QStringList{"scene del 7", "stop 7"};
        QTest::newRow("in game, not marked") << "start" << false << QStringList{"scene del 7"};
        QTest::newRow("countdown, marked") << "cd5 start" << true << QStringList{"scene del 7", "stop 7"};
    }
    void removingAPlayerStopsOnlyAKitInTheGame()
    {
        QFETCH(QString, setup);
        QFETCH(bool, marked);
        TSession s;
        s.rosters.AddPlayerToTable(0, 7);
        s.Run(setup);
        if (marked)
            s.game.InGame.insert(7);
        s.log.clear();
        s.core->PopupDeliteFromGameClick(7);
        QFETCH(QStringList, log);
        QCOMPARE(s.log, log);
        QCOMPARE(s.rosters.Text(), QStringLiteral("red | blue"));
        QVERIFY(s.game.LockOrderFine);
    }

    void rosterEdgeCases_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("picks");
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QStringList>("warnings");
        // Kits 2..6 online, 6 in service; red holds 2, blue holds 3.
        QTest::newRow("random fill can be 5 : 0")
            << "random" << QList<int>{0, 0, 0, 0, 0, 0, 0, 0} << "red 2 3 4 5 | blue" << QStringList();
        QTest::newRow("random fill, kit and table drawn apart")
            << "random" << QList<int>{1, 3, 0, 0, 1, 0, 0, 0} << "red 2 4 | blue 3 5" << QStringList();
        QTest::newRow("clear") << "clear" << QList<int>() << "red | blue" << QStringList();
        QTest::newRow("panel drop moves the player") << "drop 2 on 1" << QList<int>() << "red | blue 2 3"
                                                     << QStringList();
        QTest::newRow("panel drop on its own table") << "drop 3 on 1" << QList<int>() << "red 2 | blue 3"
                                                     << QStringList();
        QTest::newRow("team item") << "team 3 red" << QList<int>() << "red 2 3 | blue" << QStringList();
        QTest::newRow("add menu offers free kits") << "menu" << QList<int>() << "[ID4] |[ID5] " << QStringList();
        QTest::newRow("add menu without kits") << "menu none" << QList<int>() << "" << QStringList{"Нет подключенных комплектов"};
        QTest::newRow("random fill without kits")
            << "random none" << QList<int>() << "red 2 | blue 3" << QStringList{"Нет комплектов online"};
    }
    void rosterEdgeCases()
    {
        QFETCH(QString, action);
        QFETCH(QList<int>, picks);
        TSession s;
        s.game.Online = {2, 3, 4, 5, 6};
        s.game.PanelStates[6] = AsService;
        s.rosters.AddPlayerToTable(0, 2);
        s.rosters.AddPlayerToTable(1, 3);
        s.Picks = picks;
        const QStringList words = action.split(u' ');
        QString got;
        if (action.endsWith(u"none")) {
            s.game.Online.clear();
            s.dispatch.Online = false;
        }
        if (words[0] == u"random") {
            s.core->BtnScenariyRefreshPlayersClick();
        } else if (words[0] == u"clear") {
            s.core->BtnScenariyClearPlayersClick();
        } else if (words[0] == u"drop") {
            s.core->DragDropFromPanelEvent(words[3].toInt(), words[1].toInt());
        } else if (words[0] == u"team") {
            s.core->PopupInCommandClick(words[1].toInt(), CtRed);
        } else if (words[0] == u"menu") {
            QStringList lines;
            for (const auto &line : s.core->PreparePlayerListForAddEvent())
                lines << line.first.left(6);
            got = lines.join(u'|');
        }
        if (words[0] != u"menu")
            got = s.rosters.Text();
        QFETCH(QString, tables);
        QCOMPARE(got, tables);
        QFETCH(QStringList, warnings);
        QCOMPARE(s.view.Warnings, warnings);
        QVERIFY(s.game.LockOrderFine);
    }

    void kitAndSceneEvents_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QStringList>("log");
        // Red holds 2, blue holds 3; the scenario's blue team plays zombies.
        QTest::newRow("remote to an absent team") << QByteArray("Tulex") << "pult 2 2" << "red | blue 3"
                                                  << QStringList{"scene del 2"};
        QTest::newRow("remote to its own team") << QByteArray("Tulex") << "pult 0 2" << "red 2 | blue 3"
                                                << QStringList{"scene add 2 1", "colour 2 0"};
        QTest::newRow("remote to the other team") << QByteArray("Tulex") << "pult 1 2" << "red | blue 2 3"
                                                  << QStringList{"scene add 2 2", "colour 2 1"};
        QTest::newRow("remote of a kit in no table") << QByteArray("Tulex") << "pult 1 9" << "red 2 | blue 3"
                                                     << QStringList();
        QTest::newRow("cheating") << QByteArray("NoTulex") << "cheat 2" << "red | blue 3"
                                  << QStringList{"cheat mark 2", "scene del 2"};
        QTest::newRow("killed by a zombie") << QByteArray("Tulex") << "zombi 2 3" << "red | blue 2 3"
                                            << QStringList{"scene add 2 2", "colour 2 1", "respawn 2"};
        QTest::newRow("killed by a normal team") << QByteArray("Tulex") << "zombi 3 2" << "red 2 | blue 3"
                                                 << QStringList();
        QTest::newRow("zombie kill in NoTulex") << QByteArray("NoTulex") << "zombi 2 3" << "red 2 | blue 3"
                                                << QStringList();
        QTest::newRow("zombie killer not in the scene") << QByteArray("Tulex") << "zombi 2 8" << "red 2 | blue 3"
                                                        << QStringList();
    }
    void kitAndSceneEvents()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, action);
        SetAppType(home.path(), mode.constData());
        TSession s;
        s.rosters.AddPlayerToTable(0, 2);
        s.rosters.AddPlayerToTable(1, 3);
        s.game.Scenariy->SetCanScenariyZombi(true);
        s.game.Scenariy->SetScenariyHasCommandZombi(CtBlue, true);
        s.log.clear();
        const QStringList w = action.split(u' ');
        if (w[0] == u"pult")
            s.core->ChangePlayerTeamFromPult(w[1].toInt(), w[2].toInt());
        else if (w[0] == u"cheat")
            s.core->CheatingPlayer(w[1].toInt());
        else if (w[0] == u"zombi")
            s.core->ZombiKillPlayer(w[1].toInt(), w[2].toInt());
        QFETCH(QString, tables);
        QCOMPARE(s.rosters.Text(), tables);
        QFETCH(QStringList, log);
        QCOMPARE(s.log, log);
        QVERIFY(s.game.LockOrderFine);
        SetAppType(home.path(), "Tulex");
    }

    void addOnDeviceJoins_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("menus");
        QTest::newRow("outside a game") << "" << QStringList() << true;
        QTest::newRow("in the countdown") << "cd5 start" << QStringList{"device start", "pause all"} << false;
        QTest::newRow("running") << "start" << QStringList{"device start"} << false;
        QTest::newRow("paused") << "start pause" << QStringList{"device start", "pause all"} << false;
        QTest::newRow("after the game") << "start stop" << QStringList() << true;
    }
    void addOnDeviceJoins()
    {
        TSession s;
        QFETCH(QString, setup);
        s.Run(setup);
        s.log.clear();
        s.core->DeviceConnectEvent([&s] { s.log << QStringLiteral("device start"); });
        QFETCH(QStringList, log);
        QCOMPARE(s.log, log);
        QFETCH(bool, menus);
        QCOMPARE(s.core->CanPopupMenuEnabledEvent(), menus);
    }

    void scenePlayersReachStatisticsAndTVOutput_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("used");
        QTest::newRow("added") << "add" << QStringList{
            R"(tv TVOutAddPlayer {"player_id":4,"player_name":"Игрок 4","command_type":2})"} << true;
        QTest::newRow("team change") << "add clear team" << QStringList{
            R"(tv TVOutChangePlayerCommand {"player_id":4,"command_type":3})"} << true;
        QTest::newRow("death") << "add clear death out change" << QStringList{
            R"(tv TVOutChangePlayerState {"player_id":4,"player_state":2})"} << true;
        QTest::newRow("respawn") << "add clear respawn in change" << QStringList{
            R"(tv TVOutChangePlayerState {"player_id":4,"player_state":1})"} << true;
        // Within one second: the state the kit ends it in.
        QTest::newRow("death and respawn, back in play") << "add clear death respawn in change" << QStringList{
            R"(tv TVOutChangePlayerState {"player_id":4,"player_state":1})"} << true;
        QTest::newRow("respawn and death, out again") << "add clear respawn death out change" << QStringList{
            R"(tv TVOutChangePlayerState {"player_id":4,"player_state":2})"} << true;
        QTest::newRow("a rename is not sent here") << "add clear rename change" << QStringList() << true;
        QTest::newRow("removed") << "add clear delete" << QStringList{
            R"(tv TVOutDeletePlayer {"player_id":4})"} << false;
    }
    void scenePlayersReachStatisticsAndTVOutput()
    {
        QFETCH(QString, steps);
        TSession s;
        s.game.Scenariy->SetScenariyName(QStringLiteral("Attack"));
        s.game.Scenariy->SetCommandBlueName(QStringLiteral("Sharks"));
        s.game.Scenariy->SetCommandYellowName(QStringLiteral("Bees"));
        TTLXCommandList teams;
        for (TTLXCommandType c : {CtBlue, CtYellow}) {
            TTLXCommand *team = nullptr;
            teams.AddCommand(c, team);
        }
        TTLXPlayerList players(&teams);
        TTLXPlayer *p = nullptr;
        players.AddPlayer(4, CtBlue, p);
        for (const QString &step : steps.split(u' ')) {
            if (step == u"add")
                s.core->SceneNotifyEvent(p, taAddItem);
            else if (step == u"clear")
                s.log.clear();
            else if (step == u"team") {
                p->SetCommandType(CtYellow);
                p->IncludePlayerEvent(tpeChangeCommand);
                s.core->SceneNotifyEvent(p, taChangeItem);
            } else if (step == u"death")
                p->IncludePlayerEvent(tpePlayerDeath);
            else if (step == u"respawn")
                p->IncludePlayerEvent(tpePlayerRespawn);
            else if (step == u"out" || step == u"in")
                s.game.PanelStates[4] = step == u"out" ? AsNoGame : AsInGame;
            else if (step == u"rename")
                p->IncludePlayerEvent(tpeChangeName);
            else if (step == u"change")
                s.core->SceneNotifyEvent(p, taChangeItem);
            else if (step == u"delete")
                s.core->SceneNotifyEvent(p, taDeleteItem);
        }
        QFETCH(QStringList, log);
        QCOMPARE(s.log, log);
        QFETCH(bool, used);
        QCOMPARE(s.curr.IsUsedPlayerInStatistic(4), used);
        QVERIFY(!p->IsPlayerEvent(tpePlayerDeath) && !p->IsPlayerEvent(tpePlayerRespawn)
                && !p->IsPlayerEvent(tpeChangeCommand));
        if (used) {
            TStatisticPlayersLocker lock(s.curr);
            QCOMPARE(s.curr.GetPlayerStatisticParam(4, pspScenariyName).AsString(), QStringLiteral("Attack"));
            QCOMPARE(s.curr.GetPlayerStatisticParam(4, pspCommand).AsCommandType(), p->CommandType());
            QCOMPARE(s.curr.GetPlayerStatisticParam(4, pspCommandName).AsString(),
                     p->CommandType() == CtBlue ? QStringLiteral("Sharks") : QStringLiteral("Bees"));
        }
        // Another sender, or player 0, is not the scene's.
        s.log.clear();
        TTLXPlayer *zero = nullptr;
        players.AddPlayer(0, CtBlue, zero);
        s.core->SceneNotifyEvent(zero, taAddItem);
        s.core->SceneNotifyEvent(nullptr, taAddItem);
        QCOMPARE(s.log, QStringList());
    }

    // A rename before or during a game reaches the current game's names,
    // its hit lists among them; a played game keeps the names it was played
    // under until the next start.
    void aRenameReachesTheCurrentGame_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("allName"); // empty: the all-games store is not checked
        QTest::newRow("before any game") << "" << "" << "Алиса" << "";
        QTest::newRow("during a game") << "start" << "" << "Алиса" << "";
        QTest::newRow("after a game") << "start stop" << "" << "Игрок 1" << "Игрок 1";
        QTest::newRow("after a game, then the next start") << "start stop" << "start" << "Алиса" << "Игрок 1";
    }
    void aRenameReachesTheCurrentGame()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        TSession s;
        s.view.Collect = true;
        s.curr.AddPlayerToStatistic(1);
        s.curr.AddPlayerToStatistic(2);
        s.curr.RenamePlayerInStatistic(1, QStringLiteral("Игрок 1"));
        {
            TStatisticPlayersLocker lock(s.curr);
            s.curr.GetPlayerStatisticParamList(2).GetShotsNumberFromPlayerName(1).SetAsString(QStringLiteral("Игрок 1"));
        }
        s.Run(before);
        s.log.clear();
        s.core->RenamePlayer(1, QStringLiteral("  Алиса "));
        s.core->PlayerTableEvent(1, CtRed, TMainFormCore::ptaChange);
        QCOMPARE(s.log, QStringList{QStringLiteral("tv name 1 Алиса")});
        s.Run(after);
        QFETCH(QString, name);
        TStatisticPlayersLocker lock(s.curr);
        QCOMPARE(s.curr.GetPlayerStatisticParam(1, pspPlayerName).AsString(), name);
        QCOMPARE(s.curr.GetPlayerStatisticParamList(2).GetShotsNumberFromPlayerName(1).AsString(), name);
        // Nobody hit by player 2 yet: no name to write.
        QCOMPARE(s.curr.GetPlayerStatisticParamList(2).GetShotsNumberInPlayerName(1).AsString(), QString());
        QFETCH(QString, allName);
        if (!allName.isEmpty()) {
            TStatisticPlayersLocker allLock(s.all);
            QCOMPARE(s.all.GetPlayerStatisticParam(1, pspPlayerName).AsString(), allName);
        }
        GetProfileSettingManager()->SetDefaultPlayerNames();
    }

    void resettingTheNamesReachesTheCurrentGame()
    {
        TSession s;
        s.view.Answer = true;
        GetProfileSettingManager()->SetPlayerName(3, QStringLiteral("Борис"));
        s.curr.AddPlayerToStatistic(3);
        s.curr.RenamePlayerInStatistic(3, QStringLiteral("Борис"));
        s.Run("start");
        s.core->BtnRenamePlayersClick();
        TStatisticPlayersLocker lock(s.curr);
        QCOMPARE(s.curr.GetPlayerStatisticParam(3, pspPlayerName).AsString(), QStringLiteral("Игрок 3"));
    }

    void perSecondPush_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("log");
        const QString stat = R"(tv TVOutPlayerStatistic {"player_id":3%1})";
        QTest::newRow("place 3 to 1") << QByteArray("NoTulex") << "3:place=3" << "3:place=1"
                                      << QStringList{"kit sound 3 64", R"(tv TVOutPlayerPlace {"player_id":3,"place":1})",
                                                     stat.arg(""), "score 3 0 1"};
        QTest::newRow("place 1 to 2") << QByteArray("NoTulex") << "3:place=1" << "3:place=2"
                                      << QStringList{"kit sound 3 65", R"(tv TVOutPlayerPlace {"player_id":3,"place":2})",
                                                     stat.arg(""), "score 3 0 2"};
        QTest::newRow("first place for the first time")
            << QByteArray("NoTulex") << "3:shots=1" << "3:place=1"
            << QStringList{R"(tv TVOutPlayerPlace {"player_id":3,"place":1})", stat.arg(""), "score 3 0 1"};
        QTest::newRow("no sounds in Tulex") << QByteArray("Tulex") << "3:place=3" << "3:place=1"
                                            << QStringList{R"(tv TVOutPlayerPlace {"player_id":3,"place":1})",
                                                           stat.arg(""), "score 3 0 1"};
        QTest::newRow("only changed values, never the efficiency")
            << QByteArray("Tulex") << "3:shots=4 3:damage=2" << "3:shots=9 3:effect=50 3:score=7"
            << QStringList{stat.arg(R"(,"score":7,"shots":9)"), "score 3 7 0"};
        QTest::newRow("a value written again unchanged") << QByteArray("Tulex") << "3:shots=4" << "3:shots=4"
                                                         << QStringList();
        QTest::newRow("several changes in one second, the last goes")
            << QByteArray("Tulex") << "3:shots=1" << "3:shots=2 3:shots=3" << QStringList{stat.arg(R"(,"shots":3)")};
        QTest::newRow("death and respawn in one second")
            << QByteArray("Tulex") << "3:life=2" << "3:life=0 3:respawns=1"
            << QStringList{stat.arg(R"(,"respawns":1)"), "scene mark 3 death respawn"};
        QTest::newRow("lives falling but not to 0") << QByteArray("Tulex") << "3:life=5" << "3:life=4"
                                                    << QStringList{stat.arg(R"(,"life":4)")};
        QTest::newRow("offline kit keeps its changes") << QByteArray("Tulex") << "" << "offline 3:shots=5"
                                                       << QStringList();
        QTest::newRow("back online, pushed") << QByteArray("Tulex") << "" << "offline 3:shots=5 tick online"
                                             << QStringList{stat.arg(R"(,"shots":5)")};
        QTest::newRow("control-point capture")
            << QByteArray("Tulex") << "" << "3:captures=1"
            << QStringList{R"(tv TVOutEventForChat {"tvout_player_1_info_for_chat":{"player_name":"Игрок 3","player_command":2},"chat_event":7})",
                           stat.arg(R"(,"captures_cp":1)")};
        QTest::newRow("team score with the same place")
            << QByteArray("Tulex") << "t1:used=1 t1:place=1" << "t1:score=7"
            << QStringList{R"(tv TVOutCommandStatistic {"command_type":1,"score":7})",
                           R"(tv TVOutCommandPlace {"command_type":1})"};
        QTest::newRow("team place") << QByteArray("Tulex") << "t2:used=1 t2:place=1" << "t2:place=2"
                                    << QStringList{R"(tv TVOutCommandStatistic {"command_type":2})",
                                                   R"(tv TVOutCommandPlace {"command_type":2,"place":2})"};
        QTest::newRow("an unused team is not sent") << QByteArray("Tulex") << "" << "t3:score=7" << QStringList();
        QTest::newRow("idle second") << QByteArray("Tulex") << "3:shots=1 3:place=2 t1:used=1" << "" << QStringList();
    }
    void perSecondPush()
    {
        QFETCH(QByteArray, mode);
        SetAppType(home.path(), mode.constData());
        TSession s;
        s.game.Online = {3};
        s.game.ScenePlayers[3] = CtBlue;
        s.game.TeamColors[3] = 1;
        const auto run = [&s](const QString &AScript) {
            for (const QString &step : AScript.split(u' ', Qt::SkipEmptyParts)) {
                if (step == u"offline")
                    s.game.Online.clear();
                else if (step == u"online")
                    s.game.Online = {3};
                else if (step == u"tick")
                    s.core->Tim_show_stsTimer();
                else
                    WriteStore(s.curr, step);
            }
        };
        QFETCH(QString, before);
        run(before);
        WriteStore(s.curr, "reset");
        s.log.clear();
        QFETCH(QString, second);
        run(second);
        s.core->Tim_show_stsTimer();
        QFETCH(QStringList, log);
        QCOMPARE(s.log, log);
        QVERIFY(s.game.LockOrderFine);
        // Everything went out once.
        s.log.clear();
        s.core->Tim_show_stsTimer();
        if (!second.contains(u"offline"))
            QCOMPARE(s.log, QStringList());
        SetAppType(home.path(), "Tulex");
    }

    // A second in which many players fall and come back: every mark
    // reports back through the scene and asks for the summary, but the
    // window is refreshed once, when the pass ends, after what the second
    // pushed; a reset in the same pass drops the waiting refresh.
    void oneSummaryRefreshPerPass_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<bool>("reset");
        QTest::newRow("one death") << 1 << false;
        QTest::newRow("twenty deaths") << 20 << false;
        QTest::newRow("a reset after them") << 20 << true;
    }
    void oneSummaryRefreshPerPass()
    {
        QFETCH(int, players);
        QFETCH(bool, reset);
        TSession s;
        TTLXCommandList teams;
        TTLXCommand *red = nullptr;
        teams.AddCommand(CtRed, red);
        TTLXPlayerList scene(&teams);
        for (int id = 1; id <= players; ++id) {
            TTLXPlayer *p = nullptr;
            scene.AddPlayer(id, CtRed, p);
            s.game.Online.insert(id);
            s.game.ScenePlayers[id] = CtRed;
            WriteStore(s.curr, QStringLiteral("%1:life=5").arg(id));
        }
        WriteStore(s.curr, "reset");
        s.game.OnMark = [&](int AID, bool ADeath, bool ARespawn) {
            TTLXPlayer *p = nullptr;
            QVERIFY(scene.GetPlayer(AID, p));
            if (ADeath)
                p->IncludePlayerEvent(tpePlayerDeath);
            if (ARespawn)
                p->IncludePlayerEvent(tpePlayerRespawn);
            s.core->SceneNotifyEvent(p, taChangeItem);
        };
        for (int id = 1; id <= players; ++id) {
            WriteStore(s.curr, QStringLiteral("%1:life=0").arg(id));
            WriteStore(s.curr, QStringLiteral("%1:respawns=1").arg(id));
        }
        QCoreApplication::processEvents();
        s.view.CurrRefreshes.clear();
        s.log.clear();
        s.core->Tim_show_stsTimer();
        if (reset)
            s.core->RefreshCurrGameStatistik(true);
        // Every player's state went to the TV output in the second itself,
        // once: a death and a respawn of one second send the state at its end.
        QCOMPARE(s.log.filter(QStringLiteral("TVOutChangePlayerState")).size(), players);
        QCOMPARE(s.view.CurrRefreshes, reset ? QList<bool>{true} : QList<bool>());
        QCoreApplication::processEvents();
        QCOMPARE(s.view.CurrRefreshes, reset ? QList<bool>{true} : QList<bool>{false});
        QCoreApplication::processEvents();
        QCOMPARE(s.view.CurrRefreshes.size(), 1);
    }

    void endConditions_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("gamesPage");
        const int I = int(TGameState::Idle), R = int(TGameState::Running), P = int(TGameState::Paused);
        QTest::newRow("met while running") << "start met tick" << I << 1;
        QTest::newRow("not met") << "start tick" << R << 0;
        QTest::newRow("met while paused") << "start pause met tick tick" << P << 0;
        QTest::newRow("after resume") << "start pause met tick pause tick" << I << 1;
        QTest::newRow("met outside a game") << "met tick" << I << 0;
    }
    void endConditions()
    {
        // One red player left: "one player" and "one team" are both met.
        TFakeMainForm form;
        TSession s;
        form.CurrGameStatistic = &s.curr;
        TConditionEndGameList &conditions = s.game.Scenariy->ConditionEndGameList();
        for (int i = 0; i < conditions.ConditionsCount(); ++i)
            conditions.GetConditionsByIndex(i)->SetEnabled(false);
        conditions.GetConditionsByName(cegOnePlayer)->SetEnabled(true);
        conditions.GetConditionsByName(cegOneCommand)->SetEnabled(true);
        QFETCH(QString, steps);
        for (const QString &step : steps.split(u' ')) {
            if (step == u"start")
                s.core->BtnStartGameWithSettingClick();
            else if (step == u"pause")
                s.core->SpriteButton9Click();
            else if (step == u"met") {
                WriteStore(s.curr, "t1:used=1");
                WriteStore(s.curr, "t1:players=1");
            } else if (step == u"tick")
                s.core->Tim_show_stsTimer();
        }
        QFETCH(int, state);
        QCOMPARE(int(s.core->State()), state);
        QFETCH(int, gamesPage);
        QCOMPARE(s.view.GamesPageShown, gamesPage);
        // Only the first met condition is asked: one line of a condition that
        // worked, and the game's end names its winner.
        QCOMPARE(form.GameEvents.Lines.size(), gamesPage);
        QCOMPARE(s.events.Lines, gamesPage ? QStringList{"Победила команда красных"} : QStringList());
    }

    void statisticTimersGoTogether()
    {
        TSession s;
        QVERIFY(!s.core->StatisticTimersEnabled());
        s.core->SetStatisticTimersEnabled(true);
        QVERIFY(s.timers.Timers[1]->Enabled() && s.timers.Timers[2]->Enabled());
        QVERIFY(s.core->CloseQuery(false));
        QVERIFY(!s.timers.Timers[1]->Enabled() && !s.timers.Timers[2]->Enabled());
    }

    void deviceAnnouncements_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("line");
        QTest::newRow("control point, time capture") << "kt" << int(ktkmZahvatNaVremja)
            << R"(tv TVOutAddKTKelmoDop {"dop_info":{"dop_id":1,"dop_type":1},"ktkelmo_type":1})";
        QTest::newRow("control point, no mode") << "kt" << int(ktkmNone)
            << R"(tv TVOutAddKTKelmoDop {"dop_info":{"dop_id":1,"dop_type":1}})";
        QTest::newRow("multi-function device, base") << "dravik" << int(utmBasa)
            << R"(tv TVOutAddDravikDop {"dop_info":{"dop_id":1,"dop_type":3},"dravik_type":1,"base_command":3})";
        QTest::newRow("multi-function device, respawn") << "dravik" << int(utmVozdrogdenie) << "";
        QTest::newRow("game station, control point") << "qv" << int(qvmControlPointMode)
            << R"(tv TVOutAddQVDop {"dop_info":{"dop_id":1,"dop_type":2},"qv_type":1})";
        QTest::newRow("game station, base") << "qv" << int(qvmBaseMode)
            << R"(tv TVOutAddQVDop {"dop_info":{"dop_id":1,"dop_type":2},"qv_type":2,"base_command":3})";
        QTest::newRow("game station, bomb") << "qv" << int(qvmBombMode) << "";
    }
    void deviceAnnouncements()
    {
        QFETCH(QString, device);
        QFETCH(int, mode);
        TSession s;
        std::shared_ptr<TScenariy> scen = s.core->GetCurrentScenariy();
        if (device == u"kt") {
            scen->SetScenariyKTKelmoActive(true);
            scen->SetScenariyKTKelmoActive(1, true);
            scen->KTKelmoParamsList().GetKTKelmoByIndex(0).ActiveKTKelmoMode = TKTKelmoMode(mode);
        } else if (device == u"dravik") {
            scen->SetScenariyDravikActive(true);
            scen->SetScenariyDravikActive(1, true);
            scen->DravikParamsList().GetDravikByID(1)->ActiveDravikMode = TDravikMode(mode);
            scen->DravikParamsList().GetDravikByID(1)->SettingsBazeModeMessage->SetTeamColorOperate(2);
        } else {
            scen->SetScenariyQVActive(true);
            scen->SetScenariyQVActive(1, true);
            scen->QVParamsList().GetQVByID(1)->ActiveQVMode = TQVMode(mode);
            scen->QVParamsList().GetQVByID(1)->SettingsBaseModeMessage->SetTeamColorOperate(2);
        }
        s.log.clear();
        s.core->SendTVOutGameInfo();
        QFETCH(QString, line);
        QStringList expected{R"(tv TVOutGameInfo {"scenariy_name":"Attack"})"};
        if (!line.isEmpty())
            expected << line;
        QCOMPARE(s.log, expected);
    }

    void fullPushToAJoiningClient()
    {
        TSession s;
        s.game.Online = {3, 5};
        s.game.PanelStates[5] = AsNoGame;
        TTVOutServer server(TTVOutTimings{0, 0});
        s.game.TV = &server;
        TFakeEventLog system;
        s.core->SystemEvents = &system;
        int active = -1;
        s.core->OnActiveTVOutClients = [&active](int A) { active = A; };
        server.OnTVOutServerStatus = [&s](const ITVOutApiEx &AClient, TTVOUTManagerAction AAction, int AActive) {
            s.core->TVOutServerStatusEvent(AClient, AAction, AActive);
        };
        server.SetServerPort(0);
        server.Start();
        const uint16_t port = server.Listener().Port();

        // A game running: players 3 (red) and 5 (blue), red ahead.
        s.Run("start tick*10");
        for (const char *step : {"3:damage=12", "3:shots=30", "3:place=1", "5:place=2", "t1:used=1",
                                 "t1:bases=2", "t1:place=1", "t2:used=1", "t2:place=2"})
            WriteStore(s.curr, QString::fromLatin1(step));
        {
            TStatisticPlayersLocker lock(s.curr);
            s.curr.GetPlayerStatisticParam(3, pspPlayerName).SetAsString(QStringLiteral("Ann"));
            s.curr.GetPlayerStatisticParam(3, pspCommand).SetAsCommandType(CtRed);
            s.curr.GetPlayerStatisticParam(5, pspPlayerName).SetAsString(QStringLiteral("Bob"));
            s.curr.GetPlayerStatisticParam(5, pspCommand).SetAsCommandType(CtBlue);
        }
        s.core->Tim_show_stsTimer();
        s.core->SetStatisticTimersEnabled(true);

        QStringList first;
        TTvOutClient one({11, "devsim TV", 1, 2, 3}, 1000);
        one.OnLine = [&first](const QString &L) { first << L; };
        one.Connect(QHostAddress::LocalHost, port);
        QTRY_VERIFY(first.join(u'\n').contains(u"TVOutCommandPlace(23) {\"command_type\":2"));
        QCOMPARE(system.Lines, QStringList{"Connected TVOut (DeviceModel: devsim TV, Ver. 1.2.3)"});
        QCOMPARE(active, 1);
        QVERIFY(s.core->StatisticTimersEnabled());
        QStringList got = first.filter(QStringLiteral("recv"));
        QStringList expected{
            R"(recv TVOutGameInfo(10) {"scenariy_name":"Attack"})",
            R"(recv TVOutStatisticView(13) {"statistic_view":1})",
            R"(recv TVOutShowLastStatistic(14) {})",
            R"(recv TVOutTimer(3) {"current_second":50})",
            R"(recv TVOutAddPlayer(5) {"player_id":3,"player_name":"Ann","command_type":1})",
            R"(recv TVOutChangePlayerState(8) {"player_id":3,"player_state":1})",
            R"(recv TVOutPlayerStatistic(9) {"player_id":3,"give_damage":12,"shots":30})",
            R"(recv TVOutPlayerPlace(24) {"player_id":3,"place":1})",
            R"(recv TVOutAddPlayer(5) {"player_id":5,"player_name":"Bob","command_type":2})",
            R"(recv TVOutChangePlayerState(8) {"player_id":5,"player_state":2})",
            R"(recv TVOutPlayerStatistic(9) {"player_id":5})",
            R"(recv TVOutPlayerPlace(24) {"player_id":5,"place":2})",
            R"(recv TVOutCommandStatistic(11) {"command_type":1,"count_destroy_base":2})",
            R"(recv TVOutCommandPlace(23) {"command_type":1,"place":1})",
            R"(recv TVOutCommandStatistic(11) {"command_type":2})",
            R"(recv TVOutCommandPlace(23) {"command_type":2,"place":2})"};
        // No version numbers in this build's program file: no settings.
        int major = 0, minor = 0, release = 0, build = 0;
        if (GetProgramVersionNumbers(major, minor, release, build))
            got.removeFirst();
        QCOMPARE(got, expected);

        // Then only changes; a second client makes both see the show-last flag.
        s.core->Tim_show_stsTimer(); // what the calculation derived meanwhile
        QTest::qWait(50);
        first.clear();
        WriteStore(s.curr, "3:shots=31");
        s.core->Tim_show_stsTimer();
        QTRY_VERIFY(!first.filter("recv").isEmpty());
        QCOMPARE(first.filter("recv"), QStringList{R"(recv TVOutPlayerStatistic(9) {"player_id":3,"shots":31})"});
        first.clear();
        s.core->SetStatisticTimersEnabled(false);
        QStringList second;
        TTvOutClient two({12, "devsim TV", 1, 2, 3}, 1000);
        two.OnLine = [&second](const QString &L) { second << L; };
        two.Connect(QHostAddress::LocalHost, port);
        QTRY_VERIFY(second.join(u'\n').contains(u"TVOutCommandPlace(23) {\"command_type\":2"));
        QTRY_COMPARE(first.filter("recv"), QStringList{"recv TVOutShowLastStatistic(14) {}"});
        QCOMPARE(active, 2);
        QVERIFY(!s.core->StatisticTimersEnabled());
    }

    void scenarioChangeKeepsThePlayers()
    {
        // Red, blue to blue, green: blue stays, red is spread at random.
        TSession s;
        s.rosters.AddPlayerToTable(0, 2);
        s.rosters.AddPlayerToTable(0, 4);
        s.rosters.AddPlayerToTable(1, 3);
        auto next = std::make_shared<TScenariy>();
        next->SetScenariyName(QStringLiteral("Flags"));
        next->SetCommandActive(CtBlue, true);
        next->SetCommandActive(CtGreen, true);
        next->SetCommandGreenName(QStringLiteral("Frogs"));
        s.Picks = {1, 0}; // 4 to green, then 2 to blue (last collected first)
        s.log.clear();
        s.core->UpdateScenariyListEvent({{QStringLiteral("Flags"), next}});
        QCOMPARE(s.rosters.Text(), QStringLiteral("blue 2 3 | green 4"));
        QCOMPARE(s.rosters.Names.value(0), QStringLiteral("default 2"));
        QCOMPARE(s.rosters.Names.value(1), QStringLiteral("Frogs"));
        QCOMPARE(s.view.ScenariyName, QStringLiteral("Flags"));
        // Every kept player's kit gets its colour again.
        const QStringList colours = s.log.filter(QStringLiteral("colour"));
        QCOMPARE(colours, (QStringList{"colour 3 1", "colour 4 3", "colour 2 1"}));
        QVERIFY(s.log.contains(R"(tv TVOutGameInfo {"scenariy_name":"Flags","command_green_name":"Frogs"})"));
        QVERIFY(s.game.LockOrderFine);
    }

    // The list knows a user scenario only by its name: selecting it reads
    // the file, so the TV output hears of its teams and devices.
    void selectedUserScenarioIsReadInFull()
    {
        QDir().mkpath(TScenariyManager::GetScenariyDirectoryPath());
        const QString file = TScenariyManager::PrepareScenaroyFileName(QStringLiteral("Sea"));
        {
            TScenariy sea(file);
            sea.SetScenariyName(QStringLiteral("Sea"));
            sea.SetCommandActive(CtBlue, true);
            sea.SetCommandBlueName(QStringLiteral("Sharks"));
            sea.SetScenariyQVActive(true);
            sea.SetScenariyQVActive(1, true);
            sea.QVParamsList().GetQVByID(1)->ActiveQVMode = qvmControlPointMode;
            QVERIFY(sea.SaveScenariy(nullptr));
        }
        auto entry = std::make_shared<TScenariy>(file);
        entry->LoadScenariy(false);
        TSession s;
        s.log.clear();
        s.core->UpdateScenariyListEvent({{QStringLiteral("Sea"), entry}});
        QCOMPARE(s.log.filter(QStringLiteral("tv TVOut")),
                 (QStringList{R"(tv TVOutGameInfo {"scenariy_name":"Sea","command_blue_name":"Sharks"})",
                              R"(tv TVOutAddQVDop {"dop_info":{"dop_id":1,"dop_type":2},"qv_type":1})"}));
        QVERIFY(QFile::remove(file));
    }

    void scenarioWithoutTeamsPlacesNobody()
    {
        TSession s;
        s.rosters.AddPlayerToTable(0, 2);
        s.core->UpdateScenariyListEvent({{QStringLiteral("Empty"), std::make_shared<TScenariy>()}});
        QCOMPARE(s.rosters.Text(), QString());
        QVERIFY(s.game.ScenePlayers.isEmpty() || !s.game.ScenePlayers.contains(2));
        s.game.Online = {2, 3};
        s.core->BtnScenariyRefreshPlayersClick();
        QCOMPARE(s.rosters.Text(), QString());
    }

    void hasPlayerInGame()
    {
        TSession s;
        s.rosters.AddPlayerToTable(1, 9);
        QVERIFY(s.core->HasPlayerInGame(9));
        QVERIFY(!s.core->HasPlayerInGame(8));
    }

    void renameKeepsThePlayerInTheGame()
    {
        TSession s;
        s.rosters.AddPlayerToTable(0, 7);
        s.Run("start");
        s.game.InGame.insert(7);
        s.log.clear();
        s.core->RenamePlayer(7, QStringLiteral("  A name of twenty ch  "));
        s.core->PlayerTableEvent(7, CtRed, TMainFormCore::ptaChange);
        QCOMPARE(s.log, QStringList{"tv name 7 A name of twenty"});
        QCOMPARE(GetProfileSettingManager()->GetPlayerName(7), QStringLiteral("A name of twenty"));
        QVERIFY(s.game.InGame.contains(7));
        s.log.clear();
        s.core->RenamePlayer(7, QString());
        QVERIFY(s.log.isEmpty());
    }

    void resettingNamesTellsOnlyOnlineKits()
    {
        TSession s;
        s.game.Online = {3};
        s.rosters.SetCommands(TTLXCommandTypeSet{CtRed});
        GetProfileSettingManager()->SetPlayerName(3, QStringLiteral("Ann"));
        s.log.clear();
        s.view.Answer = false;
        s.core->BtnRenamePlayersClick();
        QVERIFY(s.log.isEmpty());
        s.view.Answer = true;
        s.core->BtnRenamePlayersClick();
        QCOMPARE(s.log.size(), 1);
        QVERIFY(s.log.first().startsWith(QStringLiteral("tv name 3 ")));
        QVERIFY(!s.log.first().contains(QStringLiteral("Ann")));
        QCOMPARE(s.rosters.Refreshes, 1);
    }
};

QTEST_GUILESS_MAIN(TestMainFormCore)
#include "test_main_form_core.moc"

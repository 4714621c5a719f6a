// The game session without a window: the life cycle as one table of
// state and action, the end of a game by reason, winner source and end
// sound, the control-point cups, and the rosters' rules.

#include "fake_main_form_core.h"
#include "../game/fake_main_form.h"

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/condition_end_game.h"
#include "game/control_statistic_box.h"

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
};

QTEST_GUILESS_MAIN(TestMainFormCore)
#include "test_main_form_core.moc"

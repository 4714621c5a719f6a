// The tests of the nine end-of-game conditions: what each reads of the
// current game's statistics, of the device adaptors and of the running
// scenario, the winner it names, its game-event line and the winner's
// sound on that team's taggers.

#include "device_fixture.h"
#include "game_fixture.h"
#include "game/additional_device_params.h"
#include "game/condition_end_game.h"
#include "game/dravik_adaptor.h"
#include "game/engine_play_station.h"
#include "game/ktkelmo_adaptor.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"

#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Every event line a condition writes starts with this text, so the tests below state just what
// follows it.
const QString W = QStringLiteral("Сработало условие игры: ");

// The running game: a store, the scene with its scenario, the three
// managers (devices online only when a test says so) and the kit manager.
class TGame
{
public:
    // Members are destroyed in reverse order after the destructor body has run, so Home, declared
    // first, outlives the form, the store, the managers and everything the body frees.
    TProgramHome Home;
    TFakeMainForm Form;
    TTLXCurrStatisticBox Box{TDeviceGameFixture::QuietStatistics()};
    // Scene and Kits are held by pointer, not by value, so that the constructor can build them
    // after the program mode is set and the destructor can end them while the other members still
    // live.
    std::unique_ptr<TTLXScene> Scene;
    TManagerKTKelmo Points{0};
    TManagerQV Stations{0};
    TManagerDravik Draviks{0};
    std::unique_ptr<TManagerTagersClass> Kits;

    TGame()
    {
        // The mode has to be set before the scene and the kit manager are built; the value members
        // above already exist at this point.
        SetProgramMode(AptNoTulex);
        Scene = std::make_unique<TTLXScene>();
        Kits = std::make_unique<TManagerTagersClass>(TManagerTagersTimings{0, 0, {}});
        SetManagerTagers(Kits.get());
        // The conditions reach the store, the scene and the device managers through the form.
        // These are plain pointers to members of this object, so the form owns none of them, and a
        // test can take one away by setting it to nullptr.
        Form.CurrGameStatistic = &Box;
        Form.FScene = Scene.get();
        Points.InitKTKelmoAdaptors();
        Stations.InitQVAdaptors();
        Draviks.InitDravikAdaptors();
        Form.FManagerKTKelmo = &Points;
        Form.FManagerQV = &Stations;
        Form.FManagerDravik = &Draviks;
    }
    ~TGame()
    {
        // The global pointer is cleared before Kits is destroyed, so no code run by the later
        // teardown can find a dead kit manager through it.
        SetManagerTagers(nullptr);
        Kits.reset();
        Scene.reset();
        FreeManagerProtoServer();
        FreeSettingManagers();
    }

    TScenariy &Scenariy() { return *Scene->Scenariy(); }

    // Marks the team as taking part and stores one value. Calls add up: a second call with another
    // AType keeps the first value, which is how score() gives green both a player maximum and a
    // team total. A test that needs a team holding values without taking part writes to Box
    // directly.
    void Team(TTLXCommandType ATeam, TTLXCommandStatisticParamType AType, int AValue)
    {
        Box.GetCommandStatisticParam(ATeam, cspUsed).SetAsBoolean(true);
        Box.GetCommandStatisticParam(ATeam, AType).SetAsInteger(AValue);
    }
    void Used(TTLXCommandType ATeam) { Box.GetCommandStatisticParam(ATeam, cspUsed).SetAsBoolean(true); }
    // The count of wins credited to a team. A condition that is met raises it as part of
    // IsExecute, so 1 after a single successful call also shows that it was not credited twice.
    int Wins(TTLXCommandType ATeam) { return Box.GetCommandStatisticParam(ATeam, cspKTKelmo_CountWinTeam).AsInteger(); }

    // A game station taking part: online, its kind and number in the
    // scenario, the mode it reported.
    TQVAdaptor *Station(int AID, int AMode, bool AOnline = true, bool AUsed = true)
    {
        // The scenario has one switch for the whole kind of device and one for each number. The
        // first is always turned on here, so AUsed = false leaves out just this one station while
        // the kind stays in play. Dravik() and Point() follow the same pattern.
        TQVAdaptor *a = Stations.GetQVAdaptor(AID);
        a->SetOnline(AOnline);
        Scenariy().SetScenariyQVActive(true);
        Scenariy().SetScenariyQVActive(AID, AUsed);
        a->Get_GameStatusDevMessage->SetMode(AMode);
        return a;
    }
    TDravikAdaptor *Dravik(int AID, int AMode, bool AOnline = true, bool AUsed = true)
    {
        TDravikAdaptor *a = Draviks.GetDravikAdaptor(AID);
        a->SetOnline(AOnline);
        Scenariy().SetScenariyDravikActive(true);
        Scenariy().SetScenariyDravikActive(AID, AUsed);
        a->Get_GameStatusDevMessage->SetMode(AMode);
        return a;
    }
    TKTKelmoAdaptor *Point(int AID, int AMode, bool AOnline = true, bool AUsed = true)
    {
        TKTKelmoAdaptor *a = Points.GetKTKelmoAdaptor(AID);
        a->SetOnline(AOnline);
        Scenariy().SetScenariyKTKelmoActive(true);
        Scenariy().SetScenariyKTKelmoActive(AID, AUsed);
        // The control points keep their mode in the Last_ message, where the two other kinds use
        // the Get_ one. A test that sets further values on a point has to write to the Last_
        // messages as well.
        a->Last_GameStatusDevMessage->SetMode(AMode);
        return a;
    }
    // A reference into the scenario's own settings, so a change made through it is what the
    // condition reads on its next check.
    TKTKelmoParams &PointParams(int AID) { return *Scenariy().KTKelmoParamsList().GetKTKelmoByID(AID); }

    template <class C>
    C &Condition(TConditionEndGameType AType)
    {
        // The condition belongs to the scenario's list and lives as long as this TGame. C must be
        // the class registered for AType or a base of it: tests that need no special fields ask
        // for TConditionEndGameCustom.
        auto *c = dynamic_cast<C *>(Scenariy().ConditionEndGameList().GetConditionsByName(AType));
        c->SetEnabled(true);
        return *c;
    }
};

} // namespace

// Each test builds its own TGame, sets the limits of one condition, feeds in statistics or device
// messages and calls IsExecute. That call is more than a query: when the condition is met it also
// sets the winner, writes the event line, credits the win and plays the sound. Winner and lines
// are therefore checked after it, and a second call would add to them.
class TestConditionEndGameExecute : public QObject
{
    Q_OBJECT

private slots:
    void captureCountNeedsAUsedTeam()
    {
        TGame g;
        auto &c = g.Condition<TConditionEndGame_ZahvatKT>(cegZahvatKT);
        c.CountZahvat = 2;
        // Red's 5 is well over the limit of 2, but it is written past Team(), so cspUsed stays
        // unset and red must not win.
        g.Box.GetCommandStatisticParam(CtRed, cspTotalZahvatKT).SetAsInteger(5); // red not used
        g.Team(CtBlue, cspTotalZahvatKT, 1);
        QVERIFY(!c.IsExecute()); // no switch on
        c.CountZahvatEnabled = true;
        // With the switch on, blue's single capture is below 2 and red does not take part, so
        // there is still no winner.
        QVERIFY(!c.IsExecute());
        g.Team(CtYellow, cspTotalZahvatKT, 2);
        QVERIFY(c.IsExecute());
        QCOMPARE(c.WinerCommand(), CtYellow);
        // Exactly one line after three calls: the two checks that failed wrote nothing.
        QCOMPARE(g.Form.GameEvents.Lines, QStringList{W + "<Описание условия> (захватить 2 раз(а))"});
        QCOMPARE(g.Wins(CtYellow), 1);
    }

    void captureByStations_data()
    {
        // Hold times are in seconds in the order red, blue, yellow, green, while the time limit is
        // in minutes: TimeZahvat 5 is reached at 300. For the sum each second counts as one point,
        // and ScoresZahvat is 50.
        QTest::addColumn<QList<int>>("station1"); // mode, then the four hold times
        QTest::addColumn<QList<int>>("station2");
        QTest::addColumn<bool>("timeSwitch");
        QTest::addColumn<bool>("sumSwitch");
        QTest::addColumn<int>("winner"); // -1: not met
        QTest::addColumn<QString>("detail");
        const QString hold = "(удержать 5 мин.)";
        const QString sum = "(набрать 50 очков)";
        // Stations are searched before colours. Station 2 is looked at first and blue's 300
        // already ends the search, so red's 900 at station 6 is not reached.
        QTest::newRow("blue at the first station beats red at a later one")
            << QList<int>{1, 0, 300, 0, 0} << QList<int>{1, 900, 0, 0, 0} << true << false << int(CtBlue) << hold;
        // Within a station the colours are tried in order and the first at the limit wins, not the
        // longest: blue's 299 fails, yellow's 300 is enough, green's 301 comes too late.
        QTest::newRow("first colour at the limit")
            << QList<int>{1, 0, 299, 300, 301} << QList<int>{1, 0, 0, 0, 0} << true << false << int(CtYellow) << hold;
        QTest::newRow("below the limit") << QList<int>{1, 299, 0, 0, 0} << QList<int>{1, 0, 0, 0, 0} << true << false
                                         << -1 << "";
        QTest::newRow("not in control-point mode") << QList<int>{2, 900, 0, 0, 0} << QList<int>{4, 900, 0, 0, 0}
                                                   << true << false << -1 << "";
        QTest::newRow("30 s and 20 s meet 50") << QList<int>{1, 0, 0, 0, 30} << QList<int>{1, 0, 0, 0, 20} << false
                                               << true << int(CtGreen) << sum;
        QTest::newRow("30 s and 19 s do not") << QList<int>{1, 0, 0, 0, 30} << QList<int>{1, 0, 0, 0, 19} << false
                                              << true << -1 << "";
        // Red's 900 s would meet the time limit, but that switch is off. The points do it instead:
        // 40 + 900 = 940, and the line carries the text of the sum.
        QTest::newRow("time switch off: the hold times only add up")
            << QList<int>{1, 40, 0, 0, 0} << QList<int>{1, 900, 0, 0, 0} << false << true << int(CtRed) << sum;
        // 65530 + 10 = 65540 comes out as 4 in 16 bits, below 50. The row also shows that the
        // total is compared after the last station is added, since 65530 alone would have passed.
        QTest::newRow("sums are 16-bit") << QList<int>{1, 65530, 0, 0, 0} << QList<int>{1, 10, 0, 0, 0} << false
                                         << true << -1 << "";
    }

    void captureByStations()
    {
        QFETCH(QList<int>, station1);
        QFETCH(QList<int>, station2);
        QFETCH(bool, timeSwitch);
        QFETCH(bool, sumSwitch);
        QFETCH(int, winner);
        QFETCH(QString, detail);
        TGame g;
        auto &c = g.Condition<TConditionEndGame_ZahvatKT>(cegZahvatKT);
        c.TimeZahvat = 5;
        c.ScoresZahvat = 50;
        c.TimeZahvatEnabled = timeSwitch;
        c.ScoresZahvatEnabled = sumSwitch;
        // The pairs fix the order of the search: station1 goes to the lower number, 2, and
        // station2 to 6. The numbers are not adjacent, so stations between them that were never
        // set up are passed over too.
        for (auto [id, values] : {std::pair{2, station1}, std::pair{6, station2}}) {
            TQVAdaptor *a = g.Station(id, values[0]);
            CopyKept(*a->Get_TimeHoldByTeamMessage, *HoldTimes(values[1], values[2], values[3], values[4]));
        }
        QCOMPARE(c.IsExecute(), winner >= 0);
        if (winner >= 0) {
            QCOMPARE(c.WinerCommand(), TTLXCommandType(winner));
            QCOMPARE(g.Form.GameEvents.Lines, QStringList{W + "<Описание условия> " + detail});
            QCOMPARE(g.Wins(TTLXCommandType(winner)), 1);
        } else {
            // A condition that is not met leaves no trace in the event log.
            QVERIFY(g.Form.GameEvents.Lines.isEmpty());
        }
    }

    void captureCountsOnlyStationsInTheGame_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("used");
        QTest::addColumn<bool>("met");
        QTest::newRow("online and used") << true << true << true;
        QTest::newRow("offline") << false << true << false;
        QTest::newRow("not in the scenario") << true << false << false;
    }

    void captureCountsOnlyStationsInTheGame()
    {
        QFETCH(bool, online);
        QFETCH(bool, used);
        QFETCH(bool, met);
        TGame g;
        auto &c = g.Condition<TConditionEndGame_ZahvatKT>(cegZahvatKT);
        // Both switches are on with limits far below blue's 600 s: 60 s for the time and 10 for
        // the points. A station let through by either path would show up as met in the two rows
        // that expect false.
        c.TimeZahvat = 1;
        c.ScoresZahvat = 10;
        c.TimeZahvatEnabled = true;
        c.ScoresZahvatEnabled = true;
        TQVAdaptor *a = g.Station(4, qvmControlPointMode, online, used);
        CopyKept(*a->Get_TimeHoldByTeamMessage, *HoldTimes(0, 600, 0, 0));
        QCOMPARE(c.IsExecute(), met);
    }

    void captureByControlPoints_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("captureTime"); // minutes in the point's settings of that mode
        QTest::addColumn<QList<int>>("since"); // the four values since the last start
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("winner");
        // Tug of war: 10 min, TimeZahvat 5: threshold 50; 75 % maps to 50.
        QTest::newRow("tug of war 75 %") << 3 << 10 << QList<int>{75, 0, 0, 0} << true << true << int(CtRed);
        // One percent less than the row above no longer reaches the threshold, so the limit itself
        // counts as a win.
        QTest::newRow("tug of war 74 %") << 3 << 10 << QList<int>{74, 0, 0, 0} << true << true << -1;
        // The threshold is a share of the capture time, and a time of 0 has no share to take. Such
        // a point must not win even at 100 %.
        QTest::newRow("tug of war, capture time 0") << 3 << 0 << QList<int>{0, 100, 0, 0} << true << true << -1;
        QTest::newRow("tug of war, not in the scenario") << 3 << 10 << QList<int>{100, 0, 0, 0} << true << false << -1;
        // Three-team capture: 10 min gives 601; 601 - 301 = 300 = 5 min.
        QTest::newRow("three-team 301") << 4 << 10 << QList<int>{0, 301, 0, 0} << true << true << int(CtBlue);
        // Here the values are time still to go, so a larger number is worse: 601 - 302 = 299 s
        // held, one second short of 5 minutes.
        QTest::newRow("three-team 302") << 4 << 10 << QList<int>{0, 302, 0, 0} << true << true << -1;
        // Three-team points are counted even when the scenario leaves them out, unlike the
        // tug-of-war and capture-by-time rows. A change that unites the checks of the modes would
        // alter this result.
        QTest::newRow("three-team, not in the scenario") << 4 << 10 << QList<int>{0, 301, 0, 0} << true << false
                                                         << int(CtBlue);
        QTest::newRow("three-team 0 does not count") << 4 << 1 << QList<int>{0, 0, 0, 0} << true << true << -1;
        QTest::newRow("capture by time") << 1 << 10 << QList<int>{0, 0, 301, 0} << true << true << int(CtYellow);
        QTest::newRow("capture by time, not in the scenario") << 1 << 10 << QList<int>{0, 0, 301, 0} << true << false
                                                              << -1;
        QTest::newRow("offline") << 4 << 10 << QList<int>{0, 301, 0, 0} << false << true << -1;
        // Under the three-team rule a remainder of 1 would mean 601 - 1 = 600 s held, so this row
        // and the next show that modes 2 and 5 do not go through that rule.
        QTest::newRow("capture by shots") << 2 << 10 << QList<int>{1, 1, 1, 1} << true << true << -1;
        QTest::newRow("flag raising") << 5 << 10 << QList<int>{1, 1, 1, 1} << true << true << -1;
    }

    void captureByControlPoints()
    {
        QFETCH(int, mode);
        QFETCH(int, captureTime);
        QFETCH(QList<int>, since);
        QFETCH(bool, online);
        QFETCH(bool, used);
        QFETCH(int, winner);
        TGame g;
        auto &c = g.Condition<TConditionEndGame_ZahvatKT>(cegZahvatKT);
        c.TimeZahvat = 5;
        c.TimeZahvatEnabled = true;
        TKTKelmoAdaptor *a = g.Point(3, mode, online, used);
        TKTKelmoParams &p = g.PointParams(3);
        // All three settings messages get the same capture time; the mode the point reports
        // decides which of them is read.
        p.SettingsTugOfWarMessage->SetCaptureTime(captureTime);
        p.SettingsThreePersonMessage->SetCaptureTime(captureTime);
        p.SettingsTimeCaptureMessage->SetCaptureTime(captureTime);
        const auto &v = since;
        // The same four numbers go in as percentages, hold times and remaining times. A row
        // therefore depends on the condition choosing the message that fits the mode, and its
        // numbers have to be read in that mode's unit.
        CopyKept(*a->Last_CaptureRateInPercentMessage, *CapturePercents(v[0], v[1], v[2], v[3]));
        CopyKept(*a->Last_TimeHoldByTeamMessage, *HoldTimes(v[0], v[1], v[2], v[3]));
        CopyKept(*a->Last_RemainTimeToWinMessage, *RemainTimes(v[0], v[1], v[2], v[3]));
        QCOMPARE(c.IsExecute(), winner >= 0);
        if (winner >= 0) {
            QCOMPARE(c.WinerCommand(), TTLXCommandType(winner));
            QCOMPARE(g.Form.GameEvents.Lines, QStringList{W + "<Описание условия> (удержать 5 мин.)"});
        }
    }

    void hits_data()
    {
        QTest::addColumn<int>("sum");
        QTest::addColumn<int>("blue");
        QTest::addColumn<bool>("met");
        QTest::newRow("reached") << 3 << 3 << true;
        QTest::newRow("below") << 3 << 2 << false;
        // A limit of 0 stands for no limit here, so nine hits do not meet it. The flag count in
        // deliveredFlags() treats 0 the other way round.
        QTest::newRow("limit 0 is never met") << 0 << 9 << false;
    }

    void hits()
    {
        QFETCH(int, sum);
        QFETCH(int, blue);
        QFETCH(bool, met);
        TGame g;
        auto &c = g.Condition<TConditionEndGame_PopadanijInDravik>(cegPopadanijInDravik);
        c.SumPopadanijInDravik = sum;
        g.Team(CtBlue, cspTotalPopadanijInDravik, blue);
        QCOMPARE(c.IsExecute(), met);
        if (met) {
            QCOMPARE(c.WinerCommand(), CtBlue);
            // The 3 can be written out because the one row that is met has that limit.
            QCOMPARE(g.Form.GameEvents.Lines, QStringList{W + "<Описание условия> (попасть 3 раз(а))"});
        }
    }

    void playersLeft_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("players"); // red, blue, yellow (green unused)
        QTest::addColumn<int>("winner");
        // One player means a single player left over all teams together; one team means that just
        // one team still has players, however many. Hence red 3 alone ends the second game but not
        // the first, and with nobody left there is no winner.
        QTest::newRow("one player: red 1, blue 0") << int(cegOnePlayer) << QList<int>{1, 0, 0} << int(CtRed);
        QTest::newRow("one player: red 1, blue 1") << int(cegOnePlayer) << QList<int>{1, 1, 0} << -1;
        QTest::newRow("one player: red 0, yellow 1") << int(cegOnePlayer) << QList<int>{0, 0, 1} << int(CtYellow);
        QTest::newRow("one team: red 3") << int(cegOneCommand) << QList<int>{3, 0, 0} << int(CtRed);
        QTest::newRow("one team: red 3, blue 1") << int(cegOneCommand) << QList<int>{3, 1, 0} << -1;
        QTest::newRow("one team: none") << int(cegOneCommand) << QList<int>{0, 0, 0} << -1;
    }

    void playersLeft()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, players);
        QFETCH(int, winner);
        TGame g;
        auto &c = g.Condition<TConditionEndGameCustom>(TConditionEndGameType(type));
        // Walks red, blue, yellow by adding to the enumerator, so these three must stay
        // consecutive and in this order to match the columns of the table.
        for (int t = 0; t < 3; ++t)
            g.Team(TTLXCommandType(CtRed + t), cspTotalPlayersInGame, players[t]);
        // A team that takes no part does not count, whatever it holds.
        g.Box.GetCommandStatisticParam(CtGreen, cspTotalPlayersInGame).SetAsInteger(1);
        // If green's one player were counted, "red 1, blue 0" would have two players left and "one
        // team: none" would name green.
        QCOMPARE(c.IsExecute(), winner >= 0);
        if (winner >= 0) {
            QCOMPARE(c.WinerCommand(), TTLXCommandType(winner));
            QCOMPARE(g.Form.GameEvents.Lines, QStringList{W + "<Описание условия>"});
        }
    }

    void score_data()
    {
        QTest::addColumn<bool>("playerSwitch");
        QTest::addColumn<bool>("teamSwitch");
        QTest::addColumn<QString>("line");
        // Both limits are met here, yet a single line is expected: the player check comes first
        // and the team check adds nothing.
        QTest::newRow("player line before team line") << true << true << "(игроку набрать 100 очков)";
        QTest::newRow("team line") << false << true << "(команде набрать 500 очков)";
        QTest::newRow("no switch") << false << false << "";
    }

    void score()
    {
        QFETCH(bool, playerSwitch);
        QFETCH(bool, teamSwitch);
        QFETCH(QString, line);
        TGame g;
        auto &c = g.Condition<TConditionEndGame_ScoresMax>(cegScoresMax);
        c.ScoresPlayer = 100;
        c.ScoresCommand = 500;
        c.ScoresPlayerEnabled = playerSwitch;
        c.ScoresCommandEnabled = teamSwitch;
        // Green is the winner by either limit, 100 of 100 and 600 of 500, so only the text of the
        // line tells which check was met.
        g.Team(CtGreen, cspMaxScoreOnePlayer, 100);
        g.Team(CtGreen, cspTotalScore, 600);
        QCOMPARE(c.IsExecute(), !line.isEmpty());
        if (!line.isEmpty()) {
            QCOMPARE(c.WinerCommand(), CtGreen);
            QCOMPARE(g.Form.GameEvents.Lines, QStringList{W + "<Описание условия> " + line});
        }
    }

    void basesInBothKindsGiveTwoLinesAndTheMultiFunctionWinner()
    {
        TGame g;
        auto &c = g.Condition<TConditionEndGameCustom>(cegBaseDestroy);
        // The station reports team 1 and the Dravik device team 2. Devices count teams from 0 and
        // the program from 1 with CtNone in front, so these are blue and yellow.
        TQVAdaptor *s = g.Station(2, qvmBaseMode);
        s->Get_GameStatusDevMessage->SetCrashedInMode(true);
        s->Get_WinTeamColorMessage->SetWinTeam(1);
        TDravikAdaptor *d = g.Dravik(4, utmBasa);
        d->Get_GameStatusDevMessage->SetCrashedInMode(true);
        d->Get_WinTeamColorMessage->SetWinTeam(2);
        QVERIFY(c.IsExecute());
        // The search does not stop at the first fallen base: each kind writes its own line, and
        // the Dravik device, handled last, overwrites the winner the station had set.
        QCOMPARE(c.WinerCommand(), CtYellow);
        QCOMPARE(g.Form.GameEvents.Lines, QStringList({W + "<Описание условия>", W + "<Описание условия>"}));
    }

    void baseDestroyed_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("crashed");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("used");
        QTest::addColumn<bool>("met");
        QTest::newRow("base fell") << int(qvmBaseMode) << true << true << true << true;
        QTest::newRow("base stands") << int(qvmBaseMode) << false << true << true << false;
        // The crash flag counts only together with base mode; the same flag from a station in bomb
        // mode is not a fallen base.
        QTest::newRow("crash in another mode") << int(qvmBombMode) << true << true << true << false;
        QTest::newRow("base fell, station gone") << int(qvmBaseMode) << true << false << true << false;
        QTest::newRow("base fell, station not in this game") << int(qvmBaseMode) << true << true << false << false;
    }

    void baseDestroyed()
    {
        QFETCH(int, mode);
        QFETCH(bool, crashed);
        QFETCH(bool, online);
        QFETCH(bool, used);
        QFETCH(bool, met);
        TGame g;
        auto &c = g.Condition<TConditionEndGameCustom>(cegBaseDestroy);
        TQVAdaptor *s = g.Station(5, mode, online, used);
        s->Get_GameStatusDevMessage->SetCrashedInMode(crashed);
        s->Get_WinTeamColorMessage->SetWinTeam(3);
        QCOMPARE(c.IsExecute(), met);
        // In a fresh game a check that fails leaves the winner at CtNone, although the message
        // already names team 3.
        QCOMPARE(c.WinerCommand(), met ? CtGreen : CtNone);
    }

    void bombs_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("resetAfter");
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("winner");
        QTest::addColumn<QString>("text");
        const int det = cegBombDetonation, def = cegBombDeactivate;
        // Status 1 is a detonation and 2 a defusal. The message names no team: the winner is the
        // scenario's activating team for the first and its deactivating team for the second.
        QTest::newRow("detonated") << det << 1 << false << true << true << int(CtGreen) << "\"Бомба взорвана\"";
        QTest::newRow("defused") << def << 2 << false << true << true << int(CtBlue) << "\"Бомба разминирована\"";
        QTest::newRow("detonated: not a defuse") << def << 1 << false << true << true << -1 << "";
        QTest::newRow("went off before the last start") << det << 1 << true << true << true << -1 << "";
        QTest::newRow("station gone") << det << 1 << false << false << true << -1 << "";
        QTest::newRow("station not in this game") << det << 1 << false << true << false << -1 << "";
    }

    void bombs()
    {
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(bool, resetAfter);
        QFETCH(bool, online);
        QFETCH(bool, used);
        QFETCH(int, winner);
        QFETCH(QString, text);
        TGame g;
        auto &c = g.Condition<TConditionEndGameCustom>(TConditionEndGameType(type));
        TQVAdaptor *s = g.Station(7, qvmBombMode, online, used);
        TQVParams &p = *g.Scenariy().QVParamsList().GetQVByID(7);
        // Team colours in the settings count from 0, so 3 is green and 1 is blue. They differ so
        // that a mix-up of the two roles would name the wrong winner.
        p.SettingsBombeModeMessage->SetActivateTeamColor(3);
        p.SettingsBombeModeMessage->SetDeactivateTeamColor(1);
        // The status goes in through the adaptor's receive handler, as a live message would, and
        // ResetLastMessages then has something to forget: a detonation from before the reset must
        // not end the new game.
        s->BombStatusReceived(nullptr, Bomb(status));
        if (resetAfter)
            s->ResetLastMessages();
        QCOMPARE(c.IsExecute(), winner >= 0);
        if (winner >= 0) {
            QCOMPARE(c.WinerCommand(), TTLXCommandType(winner));
            QCOMPARE(g.Form.GameEvents.Lines, QStringList{W + text});
        }
    }

    void deliveredFlags_data()
    {
        QTest::addColumn<int>("flagCount");
        QTest::addColumn<int>("delivered");
        QTest::addColumn<bool>("met");
        // The comparison is 0 >= 0, so the first team taking part wins without a flag, unlike the
        // hit limit, where 0 is never met.
        QTest::newRow("FlagCount 0 is met at once") << 0 << 0 << true;
        QTest::newRow("reached") << 2 << 2 << true;
        QTest::newRow("below") << 2 << 1 << false;
    }

    void deliveredFlags()
    {
        QFETCH(int, flagCount);
        QFETCH(int, delivered);
        QFETCH(bool, met);
        TGame g;
        auto &c = g.Condition<TConditionEndGame_CaptureFlag>(cegCaptureFlag);
        c.FlagCount = flagCount;
        // FlagCount is set before this check, so the row with 0 shows that the switch is asked
        // first and the count alone is not enough.
        QVERIFY(!c.IsExecute()); // no switch on
        c.BringNeedFlagCount = true;
        g.Team(CtBlue, cspDravik_HasNumberOfFlags, delivered);
        QCOMPARE(c.IsExecute(), met);
        if (met) {
            QCOMPARE(c.WinerCommand(), CtBlue);
            QCOMPARE(g.Form.GameEvents.Lines,
                     QStringList{W + "Доставить нужное количество флагов (доставить " + QString::number(flagCount)
                                 + " флаг(ов))"});
        }
    }

    void allFlagsCaptured_data()
    {
        QTest::addColumn<int>("kit");
        QTest::addColumn<int>("flags"); // flags taken, numbered 1..n
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("used");
        QTest::addColumn<bool>("met");
        QTest::newRow("last flag by a blue kit") << 9 << 3 << true << true << true;
        QTest::newRow("flags short") << 9 << 2 << true << true << false;
        // Kit number 0 means that no kit is known, so there is no team to name and the condition
        // waits even with all three flags gone.
        QTest::newRow("no kit took it") << 0 << 3 << true << true << false;
        QTest::newRow("device gone") << 9 << 3 << false << true << false;
        QTest::newRow("device not in this game") << 9 << 3 << true << false << false;
    }

    void allFlagsCaptured()
    {
        QFETCH(int, kit);
        QFETCH(int, flags);
        QFETCH(bool, online);
        QFETCH(bool, used);
        QFETCH(bool, met);
        TGame g;
        auto &c = g.Condition<TConditionEndGame_CaptureFlag>(cegCaptureFlag);
        c.AllFlagCapture = true;
        // The winner is the team of the kit that took the last flag, read from that kit's own
        // tagger settings. No player is added to the scene here; colour 1 is blue.
        g.Kits->GetTagerComplect(9)->TaggerSettings()->SetTeamColor(1);
        TDravikAdaptor *d = g.Dravik(5, utmFlag, online, used);
        g.Scenariy().DravikParamsList().GetDravikByID(5)->SettingsFlagModeMessage->SetFlagsCount(3);
        // Flags are taken one by one with different numbers, because the device has to collect 3
        // of them to reach the scenario's FlagsCount.
        for (int flag = 1; flag <= flags; ++flag)
            d->FlagTakenReceived(nullptr, FlagTaken(flag, kit));
        QCOMPARE(c.IsExecute(), met);
        if (met) {
            QCOMPARE(c.WinerCommand(), CtBlue);
            QCOMPARE(g.Form.GameEvents.Lines, QStringList{W + "Захват всех флагов"});
        }
    }

    void theWinnersTaggersPlaySound35()
    {
        TGame g;
        TTLXPlayer *p = nullptr;
        g.Scene->PlayerList()->AddPlayer(5, CtRed, p);
        g.Scene->PlayerList()->AddPlayer(7, CtBlue, p);
        const TKitLink red = ConnectKit(5, 105);
        const TKitLink blue = ConnectKit(7, 107);
        // Whatever was sent to the kits while they connected is dropped, so that Sent holds only
        // what IsExecute causes.
        red.Conn->Sent.clear();
        blue.Conn->Sent.clear();
        auto &c = g.Condition<TConditionEndGameCustom>(cegOneCommand);
        g.Team(CtRed, cspTotalPlayersInGame, 1);
        QVERIFY(c.IsExecute());
        // Red is the only team with players and wins. Its kit gets exactly one message, sound 35,
        // and the kit of the blue player gets none.
        QCOMPARE(red.Conn->Names(), QStringList{"PlaySound"});
        QCOMPARE(int(red.Conn->Last<TPlaySoundMessage>(red.Conn->Sent.last().Cmd)->GetId()), 35);
        QVERIFY(blue.Conn->Sent.isEmpty());
    }

    void aFreshListNamesNoWinnerAndAResetForgetsIt()
    {
        TGame g;
        TConditionEndGameList &list = g.Scenariy().ConditionEndGameList();
        QCOMPARE(list.LastWinerCommand(), CtNone);
        g.Team(CtYellow, cspTotalPlayersInGame, 1);
        // The list learns the winner from its own condition: the test calls IsExecute on the
        // condition and then asks the list.
        QVERIFY(g.Condition<TConditionEndGameCustom>(cegOneCommand).IsExecute());
        QCOMPARE(list.LastWinerCommand(), CtYellow);
        list.ResetData();
        QCOMPARE(list.LastWinerCommand(), CtNone);
    }

    void withoutStoreNothingIsMet()
    {
        TGame g;
        g.Team(CtYellow, cspTotalPlayersInGame, 1);
        // Only the form's pointer is cut; Box still holds a lone yellow player. Each condition has
        // to ask for the store before it reads a statistic and report not met when there is none.
        g.Form.CurrGameStatistic = nullptr;
        for (int i = 0; i < ConditionEndGameTypeCount; ++i)
            QVERIFY(!g.Scenariy().ConditionEndGameList().GetConditionsByIndex(i)->IsExecute());
    }
};

// The moc include that follows is required, because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestConditionEndGameExecute)
#include "test_condition_end_game_execute.moc"

/*
 * Fills a statistic box with raw player counters, runs the calculation and compares what it
 * derived: scores, accuracy, places, team totals and winners. Most tests take one path: join()
 * adds a player with a team and counters, FlushStatisticCalc() runs a pass, and getInt() or
 * teamInt() reads the results under the box's locks. Weights, cups and flags must be set before
 * the flush, because the pass works from what it finds then. Notices to a view travel through the
 * event loop, so tests that count them process events first. The last two tests turn the
 * calculation thread on, one with a hand-driven clock, the other with writers competing for the
 * locks.
 */
#include "game/thread_statistic_calc.h"

#include "foundation/utils.h"

#include "statistic_box_fixture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace tlx;
using namespace tlx::testing;

using TCounters = QList<QPair<int, int>>; // (value type, count)
// Lets the list be a test data column. The alias also keeps the comma of QPair<int, int> out of
// macro arguments such as QFETCH, where it would split one type into two.
Q_DECLARE_METATYPE(TCounters)

namespace {

// Holds the commands lock for this one read and returns a copy. Two calls in a row are therefore
// two separate reads, and a running calculation thread could change the values in between.
int teamInt(TTLXStatisticBox &ABox, int ATeam, TTLXCommandStatisticParamType AType)
{
    TStatisticCommandsLocker lock(ABox);
    return ABox.GetCommandStatisticParam(ATeam, AType).AsInteger();
}

// Makes a player take part and writes raw values; nothing is calculated until a flush or a
// background pass. With the default empty list the player only gets a team. If a type occurs twice
// in the list, the later count replaces the earlier one.
void join(TTLXStatisticBox &ABox, int AID, TTLXCommandType ATeam, const TCounters &ACounters = {})
{
    ABox.AddPlayerToStatistic(AID);
    // Team and counters are written under one lock, so a pass that takes the same lock sees them
    // together.
    TStatisticPlayersLocker lock(ABox);
    ABox.GetPlayerStatisticParam(AID, pspCommand).SetAsCommandType(ATeam);
    for (const auto &[type, count] : ACounters)
        ABox.GetPlayerStatisticParam(AID, TTLXPlayerStatisticParamType(type)).SetAsInteger(count);
}

// Turns a positional list into named weights: number i goes to the field at position i. There are
// twelve fields, so a list may hold at most twelve numbers; with a shorter one the remaining
// fields keep the value they had on construction.
TScenariyStatistikaEffectParams weightsOf(const QList<int> &AWeights)
{
    TScenariyStatistikaEffectParams w;
    // This order gives the weight lists of the tests their meaning. Swapping two entries would
    // silently move weights to other counters: index 4 is the weight of captured control points,
    // index 11 that of lost flags.
    int *fields[] = {&w.balli_nanes_yron,    &w.balli_polyh_yron,    &w.balli_vistrel,
                     &w.balli_porageniya,    &w.balli_zaxvat_KT,     &w.balli_zaxvat_Dravik,
                     &w.balli_popadaniy_Base, &w.ScoreOnFrag,        &w.ScoreOnShotPlayerMyTeam,
                     &w.DeleaveryFlagPoint,  &w.CaptureFlagPoint,    &w.LoseFlagPoint};
    for (int i = 0; i < AWeights.size(); ++i)
        *fields[i] = AWeights[i];
    return w;
}

// The order of the weights in weightsOf.
const QList<int> NewSetWeights = {1, 0, 0, 0, 2, 2, 2, 0, 0, 1, 1, -1};

} // namespace

// Qt Test runs a slot once per row of its _data function. The boxes are local to the slots, so no
// counters carry over from one row or test to the next.
class TestThreadStatisticCalc : public QObject
{
    Q_OBJECT
private slots:
    // The expected score is the sum of counter times weight, with the weights in the order of
    // weightsOf. The captures and baseHits columns hold sums the same pass stores beside the
    // score.
    void scoresWeighTheCounters_data()
    {
        QTest::addColumn<QList<int>>("weights");
        QTest::addColumn<TCounters>("counters");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("captures");
        QTest::addColumn<int>("baseHits");

        // Hits, delivered and captured flags weigh 1, lost flags -1: 5 + 2 + 1 - 3 = 5.
        QTest::newRow("new-set weights: hits and flags")
            << NewSetWeights
            << TCounters{{pspShortNumber, 5}, {pspDeleaveryFlag, 2}, {pspCaptureFlag, 1}, {pspLoseFlag, 3}} << 5
            << 0 << 0;
        // The first two weights go with the number of hits made and received, not with the damage:
        // 4 * 1 + 3 * -2 = -2. Were the damage weighed instead, 50 and 100 would give -150.
        QTest::newRow("damage is no counter of the score")
            << QList<int>{1, -2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
            << TCounters{{pspNanesYrona, 50}, {pspPolucheniyUron, 100}, {pspShortNumber, 4}, {pspShotsInMe, 3}}
            << -2 << 0 << 0;
        // Hits 3 * 2, shots 10 * -1, times put out 2 * -3, frags 1 * 5 and hits on the own team 2
        // * -4 add up to -13, so a score may fall below zero.
        QTest::newRow("negative weights")
            << QList<int>{2, 0, -1, -3, 0, 0, 0, 5, -4, 0, 0, 0}
            << TCounters{{pspShortNumber, 3}, {pspVistrelovNumber, 10}, {pspPorageniy, 2}, {pspFragov, 1},
                         {pspShotsInPlayerHisTeam, 2}}
            << 6 - 10 - 6 + 5 - 8 << 0 << 0;
        // Base hits 2 + 1 and device hits 4 make 7, times 3 is 21. Only the base hits count for
        // the last column, which is why it is 3 and not 7.
        QTest::newRow("multi-function device: both counters share one weight")
            << QList<int>{0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0}
            << TCounters{{pspDravik1_SymmaPopad_In_Base, 2}, {pspDravik8_SymmaPopad_In_Base, 1},
                         {pspDravik8_SymmaPopad, 4}}
            << 21 << 0 << 3;
        // One capture and two base hits make 3, times 5 is 15. The two are still stored apart, as
        // 1 and 2.
        QTest::newRow("game station: captures and base hits share one weight")
            << QList<int>{0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}
            << TCounters{{pspQV1_SymmaZahvatov_In_ControlPoint, 1}, {pspQV8_SymmaPopad_In_Base, 2}} << 15 << 1
            << 2;
        // Captures of different control points are added before weighing: (2 + 4) * -2 = -12, with
        // 6 captures stored.
        QTest::newRow("control points")
            << QList<int>{0, 0, 0, 0, -2, 0, 0, 0, 0, 0, 0, 0}
            << TCounters{{pspKTKelmo1_SymmaZahvatov, 2}, {pspKTKelmo4_SymmaZahvatov, 4}} << -12 << 6 << 0;
    }
    void scoresWeighTheCounters()
    {
        QFETCH(QList<int>, weights);
        QFETCH(TCounters, counters);
        TTLXCurrStatisticBox box(quietSettings());
        // The weights have to be in the box before the flush, since the pass reads them to form
        // the score.
        box.SetStatistikaEffectParams(weightsOf(weights));
        join(box, 4, CtRed, counters);
        box.FlushStatisticCalc();
        QFETCH(int, score);
        QCOMPARE(getInt(box, 4, pspScore), score);
        QFETCH(int, captures);
        QCOMPARE(getInt(box, 4, pspZahvatovKT), captures);
        QFETCH(int, baseHits);
        QCOMPARE(getInt(box, 4, pspPopadanijBase), baseHits);
    }

    // Accuracy is hits per shots and efficiency frags per hits, both in whole percent; kdr is
    // frags / (outs + 1).
    void derivedValues_data()
    {
        QTest::addColumn<int>("shots");
        QTest::addColumn<int>("hits");
        QTest::addColumn<int>("frags");
        QTest::addColumn<int>("outs");
        QTest::addColumn<int>("accuracy");
        QTest::addColumn<int>("efficiency");
        QTest::addColumn<float>("kdr");
        QTest::newRow("3 of 10") << 10 << 3 << 0 << 0 << 30 << 0 << 0.0f;
        // 1 of 8 is 12.5 percent. The half goes to the even neighbour 12, where ordinary rounding
        // would give 13.
        QTest::newRow("1 of 8 rounds to even") << 8 << 1 << 0 << 0 << 12 << 0 << 0.0f;
        // Without shots there is nothing to divide by, and accuracy is 0 even though hits were
        // counted.
        QTest::newRow("0 shots") << 0 << 4 << 0 << 0 << 0 << 0 << 0.0f;
        // 5 hits of 2 shots would be 250 percent; the result is capped at 100.
        QTest::newRow("more hits than shots") << 2 << 5 << 0 << 0 << 100 << 0 << 0.0f;
        // The added 1 in the divisor keeps the ratio finite without outs: 2 / (0 + 1) = 2.
        // Efficiency has no hits to divide by and stays 0.
        QTest::newRow("2 frags, 0 outs") << 0 << 0 << 2 << 0 << 0 << 0 << 2.0f;
        // 8 of 10 is 80 percent, 2 frags of 8 hits are 25 percent, and 2 / (1 + 1) = 1.
        QTest::newRow("2 frags, 1 out") << 10 << 8 << 2 << 1 << 80 << 25 << 1.0f;
        // Efficiency rounds like accuracy, 12.5 to 12, and the ratio is 1 / (2 + 1).
        QTest::newRow("1 frag of 8 hits") << 8 << 8 << 1 << 2 << 100 << 12 << 1.0f / 3.0f;
    }
    void derivedValues()
    {
        QFETCH(int, shots);
        QFETCH(int, hits);
        QFETCH(int, frags);
        QFETCH(int, outs);
        TTLXCurrStatisticBox box(quietSettings());
        join(box, 1, CtBlue,
             {{pspVistrelovNumber, shots}, {pspShortNumber, hits}, {pspFragov, frags}, {pspPorageniy, outs}});
        box.FlushStatisticCalc();
        QFETCH(int, accuracy);
        QCOMPARE(getInt(box, 1, pspAccuracy), accuracy);
        QFETCH(int, efficiency);
        QCOMPARE(getInt(box, 1, pspEffect), efficiency);
        // The ratio is a float, so it is read directly, which needs the players lock here.
        TStatisticPlayersLocker lock(box);
        QFETCH(float, kdr);
        QCOMPARE(box.GetPlayerStatisticParam(1, pspKDR).AsFloat(), kdr);
    }

    // Counters of numbered devices are added up per kind and stored in the matching "All" value.
    // Base hits of a kind stay apart from its other hits: the Dravik counters give 5 for bases and
    // 6 + 7 = 13 for the rest.
    void deviceSumsAreStored()
    {
        TTLXCurrStatisticBox box(quietSettings());
        join(box, 2, CtRed,
             {{pspQV2_SymmaZahvatov_In_ControlPoint, 1}, {pspQV3_SymmaZahvatov_In_ControlPoint, 2},
              {pspQV1_SymmaPopad_In_Base, 3}, {pspKTKelmo2_SymmaZahvatov, 4}, {pspDravik5_SymmaPopad_In_Base, 5},
              {pspDravik2_SymmaPopad, 6}, {pspDravik3_SymmaPopad, 7}});
        box.FlushStatisticCalc();
        QCOMPARE(getInt(box, 2, pspQVAll_SymmaZahvatov_In_ControlPoint), 3);
        QCOMPARE(getInt(box, 2, pspQVAll_SymmaPopad_In_Base), 3);
        QCOMPARE(getInt(box, 2, pspKTKelmoAll_SymmaZahvatov), 4);
        QCOMPARE(getInt(box, 2, pspDravikAll_SymmaPopad_In_Base), 5);
        QCOMPARE(getInt(box, 2, pspDravikAll_SymmaPopad), 13);
    }

    // Scores and places come from one pass: if the places were made from the previous scores, all
    // players would still be level at the first flush. Players 2 and 4 tie at 10, and the lower id
    // goes first although 4 joined earlier.
    void placesFollowTheScoresOfTheSamePass()
    {
        TTLXCurrStatisticBox box(quietSettings());
        TCountingView view;
        box.SetView(&view);
        join(box, 4, CtRed, {{pspShortNumber, 10}});
        join(box, 2, CtBlue, {{pspShortNumber, 10}});
        join(box, 9, CtRed, {{pspShortNumber, 30}});
        join(box, 7, CtNone, {{pspLoseFlag, 1}});
        box.FlushStatisticCalc();
        // Each entry is id, place, place in team. Player 4 is third overall but second in red
        // behind 9; player 7 has a place among the players, but 0 within a team because it has
        // none.
        const int places[][3] = {{9, 1, 1}, {2, 2, 1}, {4, 3, 2}, {7, 4, 0}};
        for (const auto &p : places) {
            QCOMPARE(getInt(box, p[0], pspPlace), p[1]);
            QCOMPARE(getInt(box, p[0], pspPlaceInCommand), p[2]);
        }
        // The sort notice is queued for the view, so the counter moves only once events are
        // processed.
        QCoreApplication::processEvents();
        QCOMPARE(view.Sorted, 1);
        // One pass is enough: the end-of-game flush ranks by final scores.
        setInt(box, 7, pspShortNumber, 50);
        // Player 7 now has 50 hits less one lost flag, 49 points, and passes the 30 of player 9.
        // The others move down by one.
        box.FlushStatisticCalc();
        QCOMPARE(getInt(box, 7, pspPlace), 1);
        QCOMPARE(getInt(box, 9, pspPlace), 2);
        QCOMPARE(getInt(box, 4, pspPlace), 4);
        QCoreApplication::processEvents();
        QCOMPARE(view.Sorted, 2);
        // Nothing moved: no re-sort.
        box.FlushStatisticCalc();
        // Without processing events here, a wrongly queued notice would go uncounted and the check
        // would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(view.Sorted, 2);
    }

    // Team totals need the players' sums from the same pass; taken earlier, they would add zeros.
    void teamTotalsUseTheNewSums()
    {
        TTLXCurrStatisticBox box(quietSettings());
        join(box, 1, CtRed,
             {{pspShortNumber, 3}, {pspVistrelovNumber, 10}, {pspFragov, 1}, {pspOstatokGizney, 50},
              {pspKTKelmo1_SymmaZahvatov, 2}, {pspDravik1_SymmaPopad, 4}});
        join(box, 2, CtRed, {{pspShortNumber, 5}, {pspVistrelovNumber, 6}, {pspFragov, 3}, {pspOstatokGizney, 0}});
        join(box, 3, CtBlue, {{pspOstatokGizney, 10}});
        {
            // An old value is planted so that the 0 expected below shows the total was formed
            // anew, not added to.
            TStatisticCommandsLocker lock(box);
            box.GetCommandStatisticParam(CtRed, cspTotalScoresKT).SetAsInteger(9);
        }
        box.FlushStatisticCalc();
        QCOMPARE(teamInt(box, CtRed, cspUsed), 1);
        // Player 1: 3 hits, 2 captures and 4 device hits at 2 each.
        QCOMPARE(teamInt(box, CtRed, cspTotalScore), 15 + 5);
        QCOMPARE(teamInt(box, CtRed, cspMaxScoreOnePlayer), 15);
        QCOMPARE(teamInt(box, CtRed, cspTotalShortNumber), 8);
        QCOMPARE(teamInt(box, CtRed, cspTotalVistrelovNumber), 16);
        QCOMPARE(teamInt(box, CtRed, cspTotalFragov), 4);
        // The percentage comes from the totals, 8 hits of 16 shots. The mean of the players' own
        // 30 and 83 percent would be about 56.
        QCOMPARE(teamInt(box, CtRed, cspTotalAccur), 50);
        // Likewise 4 frags of 8 hits, not the mean of 33 and 60 percent.
        QCOMPARE(teamInt(box, CtRed, cspTotalEffect), 50);
        QCOMPARE(teamInt(box, CtRed, cspTotalZahvatKT), 2);
        QCOMPARE(teamInt(box, CtRed, cspTotalPopadanijInDravik), 4);
        // Two red players take part, but player 2 has 0 in pspOstatokGizney and is not counted as
        // in the game.
        QCOMPARE(teamInt(box, CtRed, cspTotalPlayersInGame), 1);
        QCOMPARE(teamInt(box, CtRed, cspTotalScoresKT), 0);
        QCOMPARE(teamInt(box, CtBlue, cspTotalAccur), 0); // no shots
        QCOMPARE(teamInt(box, CtBlue, cspTotalPlayersInGame), 1);
        QCOMPARE(teamInt(box, CtYellow, cspUsed), 0);
    }

    // Each player: id, team, score (through hits at weight 1, or lost flags
    // at weight -1 for a negative one).
    void winnersAndTeamPlaces_data()
    {
        QTest::addColumn<QList<int>>("players"); // id, team, score, ...
        QTest::addColumn<QList<int>>("cups");    // cspKTKelmo_CountWinTeam of teams 0..4
        QTest::addColumn<QList<int>>("flags");   // cspDravik_HasNumberOfFlags of teams 0..4
        QTest::addColumn<int>("winner");
        QTest::addColumn<int>("flagWinner");
        QTest::addColumn<QList<int>>("places"); // cspPlace of teams 0..4; 9 was there before
        const QList<int> none = {0, 0, 0, 0, 0};
        // Teams without players are not written to, so the 9 set before the flush stays.
        QTest::newRow("nobody") << QList<int>{} << none << none << 0 << 0 << QList<int>{9, 9, 9, 9, 9};
        // A top score of 0 makes no winner, yet places are still given; at equal scores the lower
        // team number comes first.
        QTest::newRow("all at 0") << QList<int>{1, CtRed, 0, 2, CtBlue, 0} << none << none << 0 << 0
                                  << QList<int>{9, 1, 2, 9, 9};
        QTest::newRow("red leads") << QList<int>{1, CtRed, 5, 2, CtBlue, 3} << none << none << int(CtRed)
                                   << int(CtRed) << QList<int>{9, 1, 2, 9, 9};
        QTest::newRow("blue leads, numbers reversed")
            << QList<int>{1, CtRed, 3, 2, CtBlue, 5, 3, CtGreen, 4} << none << none << int(CtBlue) << int(CtBlue)
            << QList<int>{9, 3, 1, 9, 2};
        // Players with team 0 leave that team at place 0 instead of the old 9, and their 50 points
        // are ignored when the winner is chosen.
        QTest::newRow("team-less players ahead do not win")
            << QList<int>{1, CtNone, 50, 2, CtRed, 5, 3, CtBlue, 3} << none << none << int(CtRed) << int(CtRed)
            << QList<int>{0, 1, 2, 9, 9};
        QTest::newRow("team-less players ahead do not make a draw either")
            << QList<int>{1, CtNone, 50, 2, CtRed, 1} << none << none << int(CtRed) << int(CtRed)
            << QList<int>{0, 1, 9, 9, 9};
        QTest::newRow("team-less players alone") << QList<int>{1, CtNone, 50} << none << none << 0 << 0
                                                 << QList<int>{0, 9, 9, 9, 9};
        // The best score must be above 0 to win. Red at -3 is still placed ahead of blue at -5.
        QTest::newRow("a negative score is no lead") << QList<int>{1, CtRed, -3, 2, CtBlue, -5} << none << none
                                                     << 0 << 0 << QList<int>{9, 1, 2, 9, 9};
        // One cup outweighs 20 points to 1 for the winner and the places. The flag winner does not
        // look at cups, so with no flags held it falls to red by score.
        QTest::newRow("control points before scores")
            << QList<int>{1, CtRed, 20, 2, CtBlue, 1} << QList<int>{0, 0, 1, 0, 0} << none << int(CtBlue)
            << int(CtRed) << QList<int>{9, 2, 1, 9, 9};
        // Flags change the flag winner alone; winner and places still follow the scores.
        QTest::newRow("flags decide the flag winner")
            << QList<int>{1, CtRed, 20, 2, CtYellow, 1} << none << QList<int>{0, 0, 0, 2, 0} << int(CtRed)
            << int(CtYellow) << QList<int>{9, 1, 9, 2, 9};
        QTest::newRow("an unused team's old cups do not win")
            << QList<int>{1, CtRed, 2} << QList<int>{0, 0, 0, 0, 3} << QList<int>{0, 0, 0, 0, 3} << int(CtRed)
            << int(CtRed) << QList<int>{9, 1, 9, 9, 9};
    }
    void winnersAndTeamPlaces()
    {
        QFETCH(QList<int>, players);
        QFETCH(QList<int>, cups);
        QFETCH(QList<int>, flags);
        QFETCH(QList<int>, places);
        TTLXCurrStatisticBox box(quietSettings());
        // Steps through the list three numbers at a time: id, team, score.
        for (int i = 0; i + 2 < players.size(); i += 3) {
            const int score = players[i + 2];
            join(box, players[i], TTLXCommandType(players[i + 1]),
                 {{score >= 0 ? pspShortNumber : pspLoseFlag, std::abs(score)}});
        }
        {
            // Preset after the players join and before the flush, which has to see the cups and
            // flags. The 9 is a place no team can get among five, so an untouched place is
            // recognisable.
            TStatisticCommandsLocker lock(box);
            for (int t = 0; t < 5; ++t) {
                box.GetCommandStatisticParam(t, cspPlace).SetAsInteger(9);
                box.GetCommandStatisticParam(t, cspKTKelmo_CountWinTeam).SetAsInteger(cups[t]);
                box.GetCommandStatisticParam(t, cspDravik_HasNumberOfFlags).SetAsInteger(flags[t]);
            }
        }
        box.FlushStatisticCalc();
        {
            TStatisticGeneralLocker lock(box);
            QFETCH(int, winner);
            QCOMPARE(int(box.GeneralStatistic().FWinnerCommand), winner);
            QFETCH(int, flagWinner);
            QCOMPARE(int(box.GeneralStatistic().FWinnerCommandWithFlag), flagWinner);
            // The standings list the five teams whether or not they have players.
            QCOMPARE(box.GeneralCommandsStatistic().size(), 5);
        }
        QList<int> actual;
        for (int t = 0; t < 5; ++t)
            actual << teamInt(box, t, cspPlace);
        QCOMPARE(actual, places);
    }

    // The list order differs from the places: green's one captured flag puts it first with 1
    // point, then come blue with 9 and red with 5. The teams without players follow in order of
    // number.
    void standingsOrderIsTheFlagOrder()
    {
        TTLXCurrStatisticBox box(quietSettings());
        join(box, 1, CtRed, {{pspShortNumber, 5}});
        join(box, 2, CtBlue, {{pspShortNumber, 9}});
        join(box, 3, CtGreen, {{pspShortNumber, 1}});
        {
            TStatisticCommandsLocker lock(box);
            box.GetCommandStatisticParam(CtGreen, cspDravik_HasNumberOfFlagsCapture).SetAsInteger(1);
        }
        box.FlushStatisticCalc();
        // The list holds pointers into the box, so the lock stays for the whole walk.
        TStatisticGeneralLocker lock(box);
        QList<int> order;
        for (TTLXCommandStatisticParamList *team : box.GeneralCommandsStatistic())
            order << team->CommandType();
        QCOMPARE(order, (QList<int>{CtGreen, CtBlue, CtRed, CtNone, CtYellow}));
    }

    // ---- The background pass ------------------------------------------------------

    void theBackgroundPassWaitsForItsTime()
    {
        // The clock starts 256 ticks before the 32-bit wrap. It is atomic because the calculation
        // thread reads it while the test sets it, and shared so that the settings' copy keeps it
        // alive.
        auto clock = std::make_shared<std::atomic<quint32>>(0xFFFFFF00u); // the mark wraps past 0
        TStatisticCalcSettings settings = quietSettings();
        settings.StartCalcThread = true;
        settings.TickCount = [clock] { return clock->load(); };
        TTLXCurrStatisticBox box(settings);
        TCountingView view;
        box.SetView(&view);
        join(box, 1, CtRed, {{pspShortNumber, 5}});
        QThread::msleep(30);
        // The first pass is due at 244, after the wrap. A plain "now >= due" would already hold at
        // 0xFFFFFF00 and calculate at once; this check catches that.
        QCOMPARE(getInt(box, 1, pspScore), 0);
        *clock = 0xFFFFFF00u + 499;
        QThread::msleep(30);
        QCOMPARE(getInt(box, 1, pspScore), 0);
        *clock = 0xFFFFFF00u + 500; // 244 after the wrap
        // The pass runs on another thread, so the result is polled for rather than read once.
        QTRY_COMPARE(getInt(box, 1, pspScore), 5);
        QTRY_COMPARE(view.Sorted, 1);
        // The next one is due a period after the pass.
        setInt(box, 1, pspShortNumber, 6);
        // The pass ran at 244, which makes the next one due at 744. The clock still stands at 244,
        // so the new hit has to wait.
        QThread::msleep(30);
        QCOMPARE(getInt(box, 1, pspScore), 5);
        box.StopCalcStatistic();
        QThread::msleep(10); // a step under way ends
        *clock = 244 + 500;
        // At 744 the pass is due, but a stopped calculation must leave it undone until
        // StartCalcStatistic.
        QThread::msleep(30);
        QCOMPARE(getInt(box, 1, pspScore), 5);
        box.StartCalcStatistic();
        QTRY_COMPARE(getInt(box, 1, pspScore), 6);
        // Nominations are left to a flush.
        QCOMPARE(getInt(box, 1, pspRankNeudergimiy), 0);
        box.FlushStatisticCalc();
        QCOMPARE(getInt(box, 1, pspRankNeudergimiy), 1);
    }

    // ---- Threads together ---------------------------------------------------------------

    // Device writers on three threads, both stores' passes, flushes, games
    // added and reset, saves: nothing deadlocks (the CTest timeout would
    // end it) and no count is lost.
    void writersPassesFlushesAndGamesTogether()
    {
        QTemporaryDir dir;
        SetExeDir(dir.path() + u'/');
        TStatisticCalcSettings settings = quietSettings();
        settings.StartCalcThread = true;
        // With a period of 1 ms, passes run nearly without pause and collide with the writers as
        // often as possible.
        settings.PeriodMs = 1;
        TTLXCurrStatisticBox game(settings);
        TTLXAllStatisticBox all(settings);
        constexpr int writers = 3;
        std::atomic<bool> stop{false};
        std::atomic<qint64> written{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int w = 0; w < writers; ++w) {
            // The writer number is captured by value because the loop variable changes. The rest
            // is captured by reference and outlives the threads, which are waited for before the
            // function ends.
            threads.emplace_back(QThread::create([&game, &stop, &written, w] {
                for (int i = 0; !stop.load(); ++i) {
                    // The writers start at players 1, 8 and 15 and go round the same 20, so they
                    // also meet on the same player.
                    const int id = 1 + (w * 7 + i) % 20;
                    {
                        TStatisticPlayersLocker lock(game);
                        TTLXPlayerStatisticParamList &player = game.GetPlayerStatisticParamList(id);
                        // Written on every turn because a reset may have cleared the player since
                        // the last one.
                        player.GetPlayerStatisticParam(pspUsed).SetAsBoolean(true);
                        player.GetPlayerStatisticParam(pspCommand).SetAsCommandType(TTLXCommandType(1 + id % 4));
                        // The hit and its cell are counted under one lock, so a reset takes both
                        // or neither.
                        player.GetPlayerStatisticParam(pspShortNumber).IncIntegerValue(1);
                        player.GetShotsNumberInPlayer(1 + i % 127).IncIntegerValue(1);
                    }
                    {
                        TStatisticCommandsLocker lock(game);
                        game.GetCommandStatisticParam(1 + id % 4, cspCountDestroyBase).IncIntegerValue(1);
                    }
                    if (i % 500 == 0) {
                        TStatisticGeneralLocker lock(game);
                        game.GeneralStatistic().SetFirstPlayerWithFrag(id);
                    }
                    ++written;
                }
            }));
            threads.back()->start();
        }
        QElapsedTimer timer;
        timer.start();
        int rounds = 0;
        while (timer.elapsed() < 2000) {
            {
                // A game ends: added, then the next one starts from zero,
                // with no write slipping in between.
                TStatisticGeneralLocker general(game);
                TStatisticPlayersLocker players(game);
                TStatisticCommandsLocker commands(game);
                // Adding must come before resetting. With the three locks held across both calls,
                // a count is either carried over now or made after the reset and carried over next
                // time.
                game.IncrementPlayerStatistic(all);
                game.ResetStatistic();
            }
            game.FlushStatisticCalc();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(all.SaveAllToStream(buffer));
            QCOMPARE(bytes.size() >= 451282, true);
            if (rounds % 4 == 0)
                QVERIFY(all.AllStatisticSaveToFile());
            all.StartCalcStatistic();
            QCoreApplication::processEvents();
            ++rounds;
        }
        stop = true;
        // The totals are exact only once the writers have ended; until then a write may be done
        // but not yet counted in written.
        for (auto &t : threads)
            t->wait();
        // Carries over what was counted since the last round; without it the sums below would fall
        // short.
        game.IncrementPlayerStatistic(all);
        all.FlushStatisticCalc();

        qint64 hits = 0, cells = 0, bases = 0;
        {
            TStatisticPlayersLocker lock(all);
            for (int id = 1; id <= 20; ++id) {
                TTLXPlayerStatisticParamList &player = all.GetPlayerStatisticParamList(id);
                hits += player.Int(pspShortNumber);
                // Hits weigh 1 and no other scored counter is written, so score and hits must
                // match after the final flush.
                QCOMPARE(player.Int(pspScore), player.Int(pspShortNumber));
                for (int n = 1; n <= 127; ++n)
                    cells += player.GetShotsNumberInPlayer(n).AsInteger();
            }
        }
        {
            TStatisticCommandsLocker lock(all);
            for (int t = 1; t <= 4; ++t)
                bases += all.GetCommandStatisticParam(t, cspCountDestroyBase).AsInteger();
        }
        // Guards against an empty success: with no rounds or no writes, the sums would agree
        // trivially.
        QVERIFY(rounds > 5);
        QVERIFY(written.load() > 0);
        // A writer's turn adds one hit, one cell and one base, so all three sums equal the number
        // of turns.
        QCOMPARE(hits, written.load());
        QCOMPARE(cells, written.load());
        QCOMPARE(bases, written.load());
        // An exception on a calculation thread does not fail the test by itself; it has to be
        // asked for.
        QCOMPARE(game.ThreadStatisticCalc()->FatalException(), QString());
        QCOMPARE(all.ThreadStatisticCalc()->FatalException(), QString());
    }
};

// A core application without a screen is enough, as only the event loop is needed.
QTEST_GUILESS_MAIN(TestThreadStatisticCalc)
#include "test_thread_statistic_calc.moc"

/*
 * Checks how a game's counters become nominations, who holds them and how they are carried into
 * the statistics over all games. join() fills a statistics box from a short text,
 * FlushStatisticCalc() does the calculation, and holders() or getInt() read the result back. The
 * order matters: a value set after a flush has no effect on the ranks until the next one. Access
 * to the box goes through separate locks for players, general values and categories. rctSport lets
 * a player collect several nominations, while under rctValue a win takes the player out of the
 * rest, the fastest excepted.
 */
#include "game/rank_statistics.h"

#include "foundation/utils.h"
#include "game/thread_statistic_calc.h"

#include <QTemporaryDir>
#include <QtTest>

#include <random>

using namespace tlx;

namespace {

TStatisticCalcSettings settingsFor(TTLXRankCalcType AType, std::function<int(int)> ARandom = {})
{
    TStatisticCalcSettings s;
    // Without the thread the calculation runs inside FlushStatisticCalc(), so a test can read the
    // result right after the call.
    s.StartCalcThread = false;
    s.RankCalcType = [AType] { return AType; };
    // Without a source of its own a test gets 0 for every draw, which keeps the team marks
    // predictable.
    s.Random = ARandom ? ARandom : [](int) { return 0; };
    return s;
}

// Indexed by TTLXStatisticPlayerType in holders(), so the order must follow that enumeration and
// there must be a name for each of its StatisticPlayerTypeCount values.
const char *const NominationNames[] = {"Professional", "Neudergimiy", "Dominator", "Deactivator", "Snaiper",
                                       "Hturmovik",    "Kombo",       "Bistrij",   "Neujazvimiy", "Economist"};

// "Name=1,2 Name=3": the holder lists that are not empty.
QString holders(TTLXStatisticBox &ABox)
{
    QStringList parts;
    TStatisticCategoriesLocker lock(ABox);
    for (int n = 0; n < StatisticPlayerTypeCount; ++n) {
        const TIntegerList &list = ABox.GetPlayerRankByPlayers(TTLXStatisticPlayerType(n));
        if (list.Count() == 0)
            continue;
        QStringList ids;
        for (int id : list.Items())
            ids << QString::number(id);
        parts << QString::fromLatin1(NominationNames[n]) + u'=' + ids.join(u',');
    }
    return parts.join(u' ');
}

// Players as "id:type=count,type=count;..." with the types of the table below.
void join(TTLXStatisticBox &ABox, const QString &APlayers)
{
    static const QMap<QString, TTLXPlayerStatisticParamType> types = {
        {"frags", pspFragov},       {"outs", pspPorageniy},      {"shots", pspVistrelovNumber},
        {"hits", pspShortNumber},   {"flags", pspDeleaveryFlag}, {"captures", pspKTKelmo1_SymmaZahvatov},
        {"combo", pspOldKombo},
    };
    for (const QString &player : APlayers.split(u';', Qt::SkipEmptyParts)) {
        const QStringList idAndValues = player.split(u':');
        const int id = idAndValues[0].toInt();
        ABox.AddPlayerToStatistic(id);
        TStatisticPlayersLocker lock(ABox);
        // Everyone is red, so the team makes no difference between the players.
        ABox.GetPlayerStatisticParam(id, pspCommand).SetAsCommandType(CtRed);
        if (idAndValues.size() < 2)
            continue;
        for (const QString &value : idAndValues[1].split(u',', Qt::SkipEmptyParts)) {
            const QStringList kv = value.split(u'=');
            // The key must be in the table above: value() answers an unknown one with the type's
            // zero value, and the number would land in another parameter.
            ABox.GetPlayerStatisticParam(id, types.value(kv[0])).SetAsInteger(kv[1].toInt());
        }
    }
}

int getInt(TTLXStatisticBox &ABox, int AID, TTLXPlayerStatisticParamType AType)
{
    TStatisticPlayersLocker lock(ABox);
    return ABox.GetPlayerStatisticParam(AID, AType).AsInteger();
}

} // namespace

class TestRankStatistics : public QObject
{
    Q_OBJECT
private slots:
    void nominationsOfAGame_data()
    {
        QTest::addColumn<QString>("players");
        QTest::addColumn<int>("firstOut");
        QTest::addColumn<QString>("sport");
        QTest::addColumn<QString>("value");

        // Scores come from delivered flags (1 point each): they decide
        // between equal values.
        QTest::newRow("three with 5 frags share")
            << "1:frags=5,flags=10;2:frags=5,flags=20;3:frags=5,flags=30" << -1
            << "Professional=1,2,3 Neudergimiy=3 Deactivator=1,2,3 Neujazvimiy=1,2,3"
            << "Professional=1,2,3";
        // Scores are 10, 10, 30 and 5, so player 4 is the one left out. Under rctValue that leaves
        // 4 free for Neudergimiy, the best score among those without a nomination.
        QTest::newRow("four with 5 frags: the three best scores")
            << "1:frags=5,flags=10;2:frags=5,flags=10;3:frags=5,flags=30;4:frags=5,flags=5" << -1
            << "Professional=1,2,3 Neudergimiy=3 Deactivator=1,2,3 Neujazvimiy=1,2,3"
            << "Professional=1,2,3 Neudergimiy=4";
        // Player 1 fired nothing and does not count, so 8 shots win. Under rctValue players 1 to 3
        // are taken by Neujazvimiy already, having no outs, and 4 wins with 20.
        QTest::newRow("fewest shots above 0 is the economist")
            << "1:shots=0;2:shots=8;3:shots=12;4:shots=20,outs=1" << -1 << "Neujazvimiy=1,2,3 Economist=2"
            << "Neujazvimiy=1,2,3 Economist=4";
        QTest::newRow("fewest outs is invulnerable")
            << "1:outs=3;2:outs=1;3:outs=2" << -1 << "Neujazvimiy=2" << "Neujazvimiy=2";
        QTest::newRow("a professional is not considered again")
            << "1:frags=6,hits=10,shots=10;2:frags=2,outs=1,hits=5,shots=10" << -1
            << "Professional=1 Neudergimiy=1 Deactivator=1 Snaiper=1 Hturmovik=1 Neujazvimiy=1 Economist=1,2"
            << "Professional=1 Neudergimiy=2";
        QTest::newRow("captures and combos")
            << "1:captures=2;2:combo=3;3:outs=1" << -1
            << "Neudergimiy=1 Dominator=1 Kombo=2 Neujazvimiy=1,2" << "Neudergimiy=1 Kombo=2 Neujazvimiy=3";
        // Bistrij comes from the first player out, not from the values, and takes nobody out of
        // the running: 2 is still in Neujazvimiy under rctValue.
        QTest::newRow("the first out is the fastest, on top")
            << "1;2;3:outs=1" << 2 << "Bistrij=2 Neujazvimiy=1,2" << "Bistrij=2 Neujazvimiy=1,2";
        QTest::newRow("no one out yet: no fastest") << "1;2" << -1 << "Neujazvimiy=1,2" << "Neujazvimiy=1,2";
        QTest::newRow("nobody takes part") << "" << 5 << "" << "";
    }
    void nominationsOfAGame()
    {
        QFETCH(QString, players);
        QFETCH(int, firstOut);
        for (const TTLXRankCalcType type : {rctSport, rctValue}) {
            TTLXCurrStatisticBox box(settingsFor(type));
            join(box, players);
            {
                TStatisticGeneralLocker lock(box);
                box.GeneralStatistic().SetFirstPlayerWithFrag(firstOut);
            }
            box.FlushStatisticCalc();
            if (type == rctSport) {
                QFETCH(QString, sport);
                QCOMPARE(holders(box), sport);
            } else {
                QFETCH(QString, value);
                QCOMPARE(holders(box), value);
            }
        }
    }

    void theBestComesFirst()
    {
        TTLXCurrStatisticBox box(settingsFor(rctSport));
        join(box, "1:frags=5,flags=10;2:frags=5,flags=20;3:frags=5,flags=30;4:frags=1,flags=99");
        box.FlushStatisticCalc();
        TTLXCustomRank *rank = box.ThreadStatisticCalc()->ProcessorRank().GetRank(QStringLiteral("TTLXDeactivator"));
        QVERIFY(rank);
        QList<int> order;
        for (TTLXPlayerStatisticParamList *player : rank->Items())
            order << player->PlayerID();
        // Equal frags are ordered by score, 30, 20, 10. Player 4 has the highest score but one
        // frag, and so is listed last and gets no mark.
        QCOMPARE(order, (QList<int>{3, 2, 1, 4}));
        QCOMPARE(getInt(box, 4, pspRankDeactivator), 0);
        QCOMPARE(box.ThreadStatisticCalc()->ProcessorRank().GetRank(QStringLiteral("TTLXNone")), nullptr);
    }

    // Player 1: two nominations (professional and fastest); 2 and 3 one
    // each; 4 none.
    void teamPlayerMarks_data()
    {
        QTest::addColumn<QList<int>>("draws");
        QTest::addColumn<QList<int>>("gamer");   // pspRankTeamGamer of players 1..4
        QTest::addColumn<QList<int>>("support"); // pspRankTeamSupport of players 1..4
        // Player 1 gets neither mark and player 4 both, whatever is drawn. The draws go to players
        // 2 and 3 in turn: 0 gives the gamer mark, 1 the support mark.
        QTest::newRow("0 then 1") << QList<int>{0, 1} << QList<int>{0, 1, 0, 1} << QList<int>{0, 0, 1, 1};
        QTest::newRow("1 then 0") << QList<int>{1, 0} << QList<int>{0, 0, 1, 1} << QList<int>{0, 1, 0, 1};
        QTest::newRow("1 then 1") << QList<int>{1, 1} << QList<int>{0, 0, 0, 1} << QList<int>{0, 1, 1, 1};
    }
    void teamPlayerMarks()
    {
        QFETCH(QList<int>, draws);
        // std::function stores a copy of the lambda, so the counter and the list of ranges are
        // shared through pointers to stay visible here.
        auto next = std::make_shared<int>(0);
        auto ranges = std::make_shared<QList<int>>();
        TTLXCurrStatisticBox box(settingsFor(rctValue, [draws, next, ranges](int ARange) {
            ranges->append(ARange);
            return draws.value((*next)++);
        }));
        join(box, "1:frags=3;2:flags=4;3:outs=5;4:outs=9");
        {
            TStatisticGeneralLocker lock(box);
            box.GeneralStatistic().SetFirstPlayerWithFrag(1);
        }
        box.FlushStatisticCalc();
        QCOMPARE(holders(box), QStringLiteral("Professional=1 Neudergimiy=2 Bistrij=1 Neujazvimiy=3"));
        QFETCH(QList<int>, gamer);
        QFETCH(QList<int>, support);
        QList<int> actualGamer, actualSupport;
        for (int id = 1; id <= 4; ++id) {
            actualGamer << getInt(box, id, pspRankTeamGamer);
            actualSupport << getInt(box, id, pspRankTeamSupport);
        }
        QCOMPARE(actualGamer, gamer);
        QCOMPARE(actualSupport, support);
        QCOMPARE(*ranges, (QList<int>{2, 2})); // one draw per player with one nomination
    }

    void aSeededSourceGivesEachSingleWinnerOneMark()
    {
        // A fixed seed makes the run repeatable, but the check holds for any draw: a player with
        // one nomination gets exactly one of the two marks.
        auto engine = std::make_shared<std::mt19937>(20261219u);
        TTLXCurrStatisticBox box(
            settingsFor(rctValue, [engine](int ARange) { return int((*engine)() % unsigned(ARange)); }));
        join(box, "1:frags=3;2:flags=4;3:outs=5;4:captures=1;5:combo=2;6:hits=1,shots=1");
        box.FlushStatisticCalc();
        for (int id = 1; id <= 6; ++id)
            QCOMPARE(getInt(box, id, pspRankTeamGamer) + getInt(box, id, pspRankTeamSupport), 1);
    }

    void aFlushClearsTheRanksOfTheGameBefore()
    {
        TTLXCurrStatisticBox box(settingsFor(rctSport));
        join(box, "1:frags=3;2:frags=1");
        box.FlushStatisticCalc();
        QCOMPARE(getInt(box, 1, pspRankDeactivator), 1);
        {
            TStatisticPlayersLocker lock(box);
            box.GetPlayerStatisticParam(2, pspFragov).SetAsInteger(9);
        }
        box.FlushStatisticCalc();
        QCOMPARE(getInt(box, 1, pspRankDeactivator), 0);
        QCOMPARE(getInt(box, 2, pspRankDeactivator), 1);
        // The blank after 2 makes sure that 2 is the only holder and not the first of several.
        QCOMPARE(holders(box).contains(QStringLiteral("Deactivator=2 ")), true);
    }

    void allGamesListHoldersByGamesWon()
    {
        QTemporaryDir dir;
        // The flush of the all-games box writes its file into this folder, so the folder is set
        // before the box is made.
        SetExeDir(dir.path() + u'/');
        TTLXAllStatisticBox all(settingsFor(rctSport));
        join(all, "2;3;5;7");
        all.AddPlayerToStatistic(9);
        all.RemovePlayerFromStatistic(9); // counted once, not taking part now
        {
            TStatisticPlayersLocker lock(all);
            all.GetPlayerStatisticParam(3, pspRankDeactivator).SetAsInteger(1);
            all.GetPlayerStatisticParam(5, pspRankDeactivator).SetAsInteger(4);
            all.GetPlayerStatisticParam(2, pspRankDeactivator).SetAsInteger(4);
            // 9 has the highest Deactivator count, yet is missing from the expected holders as no
            // longer taking part. 2 and 5 tie on 4 and come before 3 with 1.
            all.GetPlayerStatisticParam(9, pspRankDeactivator).SetAsInteger(6);
            all.GetPlayerStatisticParam(7, pspRankEconomist).SetAsInteger(2);
        }
        all.FlushStatisticCalc();
        // No award over all games: the counts stay as they are.
        QCOMPARE(holders(all), QStringLiteral("Deactivator=2,5,3 Economist=7"));
        // The default source draws 0, which would give a gamer mark, so a 0 here shows that no
        // draw was applied.
        QCOMPARE(getInt(all, 3, pspRankTeamGamer), 0);

        all.RemoveStatistic();
        all.FlushStatisticCalc();
        QCOMPARE(holders(all), QString());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("AllStatisticGames.asg"))));
    }

    void aGameAddedCountsItsNominations()
    {
        QTemporaryDir dir;
        SetExeDir(dir.path() + u'/');
        TTLXAllStatisticBox all(settingsFor(rctSport));
        for (int game = 0; game < 2; ++game) {
            TTLXCurrStatisticBox current(settingsFor(rctSport));
            join(current, game == 0 ? "1:frags=3;2:frags=1" : "1:frags=1;2:frags=4");
            current.FlushStatisticCalc();
            // Must follow the flush, which sets the marks that are added up. Each player wins one
            // of the two games; the frags of player 2 sum to 1 + 4 = 5.
            current.IncrementPlayerStatistic(all);
        }
        QCOMPARE(getInt(all, 1, pspRankDeactivator), 1);
        QCOMPARE(getInt(all, 2, pspRankDeactivator), 1);
        QCOMPARE(getInt(all, 1, pspRankProfessional), 1);
        QCOMPARE(getInt(all, 2, pspRankProfessional), 1);
        QCOMPARE(getInt(all, 2, pspFragov), 5);
        QCOMPARE(holders(all).contains(QStringLiteral("Deactivator=1,2")), true);
    }
};

QTEST_GUILESS_MAIN(TestRankStatistics)
#include "test_rank_statistics.moc"

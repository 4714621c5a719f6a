// The statistics calculation for a full venue (Google Benchmark): 127
// players in four teams with a game's worth of counters, one background
// pass (players, teams, team places) and one flush (the pass with the
// nominations), for the current game and for all games.
//   bench_statistics [--benchmark_repetitions=N ...]

#include "foundation/utils.h"
#include "game/control_statistic_box.h"
#include "game/thread_statistic_calc.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tlx;

namespace {

// Times the statistics calculation on the benchmark's own thread, over input that is the same in
// every run. These settings fix the clock at 0, the rank type and the random source, whose result
// stays below its range: 1 for a range above 1, otherwise 0. Each benchmark builds a box with
// them, fills it once through FillGame, then repeats the calculation on the same counters. The
// templates let both box types share that code, and main sets the program folder before any box
// exists.
TStatisticCalcSettings BenchSettings()
{
    TStatisticCalcSettings s;
    s.StartCalcThread = false;
    s.TickCount = [] { return quint32(0); };
    s.RankCalcType = [] { return rctSport; };
    s.Random = [](int ARange) { return ARange > 1 ? 1 : 0; };
    return s;
}

// Deterministic, uneven counters, so that places, ties and nominations
// have work to do.
void FillGame(TTLXStatisticBox &ABox)
{
    const TTLXCommandType teams[] = {CtRed, CtBlue, CtYellow, CtGreen};
    // Held until the function returns, so the whole game is written under one lock.
    TStatisticPlayersLocker lock(ABox);
    for (int id = 1; id <= StatisticPlayerCount; ++id) {
        TTLXPlayerStatisticParamList &p = ABox.GetPlayerStatisticParamList(id);
        // 37 and 101 share no factor, so ids 1 to 101 get 101 different values (id 3 gives 111 %
        // 101 = 10). From id 102 the values repeat, 102 matching 1, which makes exact ties.
        const int v = (id * 37) % 101;
        p.GetPlayerStatisticParam(pspUsed).SetAsBoolean(true);
        // Id 1 lands in CtBlue and id 4 in CtRed; with 127 players CtRed is one short.
        p.GetPlayerStatisticParam(pspCommand).SetAsCommandType(teams[id % 4]);
        p.GetPlayerStatisticParam(pspPlayerName).SetAsString(QStringLiteral("Player %1").arg(id));
        p.GetPlayerStatisticParam(pspNanesYrona).SetAsInteger(v * 10);
        p.GetPlayerStatisticParam(pspPolucheniyUron).SetAsInteger((v * 7) % 500);
        p.GetPlayerStatisticParam(pspVistrelovNumber).SetAsInteger(300 + v * 3);
        p.GetPlayerStatisticParam(pspShortNumber).SetAsInteger(v);
        p.GetPlayerStatisticParam(pspFragov).SetAsInteger(v / 7);
        p.GetPlayerStatisticParam(pspPorageniy).SetAsInteger((v * 3) % 13);
        p.GetPlayerStatisticParam(pspVozragdeniy).SetAsInteger((v * 3) % 13);
        p.GetPlayerStatisticParam(pspShotsInMe).SetAsInteger((v * 5) % 61);
        p.GetPlayerStatisticParam(pspShotsInPlayerHisTeam).SetAsInteger(v % 4);
        p.GetPlayerStatisticParam(pspOldKombo).SetAsInteger(v % 6);
        p.GetPlayerStatisticParam(pspCaptureFlag).SetAsInteger(v % 3);
        // Fills about one opponent in nine: id 10 starts at 2 and goes on to 11, 20 and so on. The
        // start is one past the id modulo 9, so a player is never paired with itself.
        for (int other = 1 + id % 9; other <= StatisticPlayerCount; other += 9) {
            p.GetShotsNumberInPlayer(other).SetAsInteger((id + other) % 11);
            p.GetShotsNumberFromPlayer(other).SetAsInteger((id * other) % 7);
        }
    }
}

// Building and filling the box come before the loop and stay out of the measured time.
template <class TBox>
void BM_CalculationPass(benchmark::State &AState)
{
    TBox box(BenchSettings());
    FillGame(box);
    for (auto _ : AState)
        box.ThreadStatisticCalc()->CalcStatistic();
}

template <class TBox>
void BM_Flush(benchmark::State &AState)
{
    TBox box(BenchSettings());
    FillGame(box);
    for (auto _ : AState)
        box.FlushStatisticCalc();
}

BENCHMARK(BM_CalculationPass<TTLXCurrStatisticBox>)->Name("pass/current_game/127")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flush<TTLXCurrStatisticBox>)->Name("flush/current_game/127")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculationPass<TTLXAllStatisticBox>)->Name("pass/all_games/127")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flush<TTLXAllStatisticBox>)->Name("flush/all_games/127")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must outlive the benchmarks, as its destructor deletes the folder.
    QTemporaryDir home;
    SetExeDir(home.path() + QLatin1Char('/'));
    // Takes the library's own flags out of argv, so whatever is left is a mistake and ends the run
    // with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

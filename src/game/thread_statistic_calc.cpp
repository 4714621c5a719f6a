/*
 * Turns the raw counters in a statistics store into derived player values, places, team totals and
 * winners. A pass runs players, then teams, then team places, because each step reads what the one
 * before wrote back to the store: team totals add up the player scores just stored, and the places
 * compare those totals. A flush puts the nominations between players and teams. One pass lock
 * covers a whole pass, while the loops over players take the store's lock for one player at a
 * time. The two subclasses differ in how they gather the holders of each nomination.
 */
#include "game/thread_statistic_calc.h"

#include "game/rank_statistics.h"

#include <algorithm>
#include <array>

namespace tlx {

namespace {

// Skips the write when the stored value already matches, so a pass in which no place moved leaves
// the place fields untouched.
void setIfDiffers(TTLXCustomStatisticParam &AParam, int AValue)
{
    if (AParam.AsInteger() != AValue)
        AParam.SetAsInteger(AValue);
}

// The sort keys of a team. Team 0 (players without a team) and unused teams
// sort as all zero, so they neither win nor take a lead from a used team.
struct TTeamKeys
{
    // Points to a list owned by the store. The sorts move these keys, and the store's order is
    // then rebuilt from the pointers.
    TTLXCommandStatisticParamList *List = nullptr;
    int Team = 0;
    bool Used = false;
    int CountWinTeam = 0;
    int ZahvatKT = 0;
    int Score = 0;
    int FlagCount = 0;
};

} // namespace

TTLXPlayerStatisticParamType RankFieldOfNomination(TTLXStatisticPlayerType ANomination)
{
    // Looked up by position, so nomination 2 gives pspRankDominator. The range check below uses
    // StatisticPlayerTypeCount and not the size of this table, so a new nomination needs its entry
    // here in the same place as in the enum.
    static constexpr TTLXPlayerStatisticParamType fields[] = {
        pspRankProfessional, pspRankNeudergimiy, pspRankDominator, pspRankDeactivator, pspRankSnaiper,
        pspRankHturmovik,    pspRankKombo,       pspRankBistrij,   pspRankNeujazvimiy, pspRankEconomist,
    };
    if (ANomination < 0 || ANomination >= StatisticPlayerTypeCount)
        throw EListError::IndexOutOfBounds(ANomination);
    return fields[ANomination];
}

// The first background pass is due one full period after construction, not at once. The mark is a
// quint32 and may wrap.
TThreadStatisticCalcCustom::TThreadStatisticCalcCustom(TTLXStatisticBox &AStatisticBox)
    : fStatisticBox(AStatisticBox)
    , fProcessorRank(std::make_unique<TTLXProcessorRank>(AStatisticBox))
    , fLastCalcEvent(AStatisticBox.CalcSettings().TickCount() + AStatisticBox.CalcSettings().PeriodMs)
{
}

// Runs before the members are destroyed, so the processor and the pass lock still exist during
// Finish. The subclasses call Finish in their own destructors too, so it has to bear a second
// call.
TThreadStatisticCalcCustom::~TThreadStatisticCalcCustom() { Finish(); }

// Does nothing until the mark is reached. If the mark has wrapped to 5 while the tick is still
// 0xFFFFFFF0, the difference is -21 and the pass waits, where a plain comparison would run it
// early.
void TThreadStatisticCalcCustom::DoExecute()
{
    const TStatisticCalcSettings &settings = fStatisticBox.CalcSettings();
    // Wrap-around safe: due once the tick has reached the mark.
    if (qint32(settings.TickCount() - fLastCalcEvent) < 0)
        return;
    CalcStatistic();
    // Counted from the end of the pass, so slow passes do not pile up: with a period of 500 ms and
    // a pass of 30 ms, starts are at least 530 ms apart.
    fLastCalcEvent = settings.TickCount() + settings.PeriodMs;
}

int TThreadStatisticCalcCustom::IdleMs() const
{
    // An overdue mark gives a negative difference, which the clamp turns into 1 ms. With 20 ms
    // left the rest is 20, with 300 left it is 50.
    const qint32 due = qint32(fLastCalcEvent - fStatisticBox.CalcSettings().TickCount());
    return std::clamp(int(due), 1, 50);
}

// Leaves the nomination holders alone. A direct call does not move fLastCalcEvent, so the next
// timed pass still comes when it was due.
void TThreadStatisticCalcCustom::CalcStatistic()
{
    // The lock also covers fPlayersListSortByScore, which the player step clears and refills.
    TCriticalSectionLocker pass(FPassLock);
    CalcPlayerStatistic(fStatisticBox.StatistikaEffectParams());
    CalcCommandStatistic();
    CalcCommandPlaces();
}

void TThreadStatisticCalcCustom::FlushStatisticCalc()
{
    TCriticalSectionLocker pass(FPassLock);
    CalcPlayerStatistic(fStatisticBox.StatistikaEffectParams());
    // Placed after the player step so that the scores and places just stored are there to be read.
    CalcRankStatistic();
    CalcCommandStatistic();
    CalcCommandPlaces();
}

// Works in two walks: the first stores the derived values and collects the scores, the second
// hands out places in sorted order. The lock is released between players, so counters may move on
// meanwhile, but the ranking uses the scores copied in the first walk.
void TThreadStatisticCalcCustom::CalcPlayerStatistic(const TScenariyStatistikaEffectParams &AWeights)
{
    TTLXStatisticBox &box = fStatisticBox;
    fPlayersListSortByScore.clear();
    for (int id = 1; id <= StatisticPlayerCount; ++id) {
        TStatisticPlayersLocker lock(box);
        TTLXPlayerStatisticParamList &player = box.GetPlayerStatisticParamList(id);
        // An unused player stays out of the ranking and keeps the place and derived values it had.
        if (!player.GetPlayerStatisticParam(pspUsed).AsBoolean())
            continue;
        const int score = player.GetScore(AWeights);
        player.GetPlayerStatisticParam(pspScore).SetAsInteger(score);
        player.GetPlayerStatisticParam(pspZahvatovKT).SetAsInteger(player.GetZahvatovKT());
        player.GetPlayerStatisticParam(pspEffect).SetAsInteger(player.GetEffectiovnostParam());
        player.GetPlayerStatisticParam(pspAccuracy).SetAsInteger(player.GetTochnostParam());
        player.GetPlayerStatisticParam(pspPopadanijBase).SetAsInteger(player.GetPopadInBase());
        player.GetPlayerStatisticParam(pspKDR).SetAsFloat(player.GetKDR());
        player.GetPlayerStatisticParam(pspQVAll_SymmaZahvatov_In_ControlPoint)
            .SetAsInteger(player.GetQVSymmaZahvatovInControlPoint());
        player.GetPlayerStatisticParam(pspQVAll_SymmaPopad_In_Base).SetAsInteger(player.GetQVSymmaPopadInBase());
        player.GetPlayerStatisticParam(pspKTKelmoAll_SymmaZahvatov).SetAsInteger(player.GetKTKelmoSymmaZahvatov());
        player.GetPlayerStatisticParam(pspDravikAll_SymmaPopad_In_Base)
            .SetAsInteger(player.GetDravikSymmaPopadInBase());
        player.GetPlayerStatisticParam(pspDravikAll_SymmaPopad).SetAsInteger(player.GetDravikSymmaPopad());
        // The score of this pass, so that a flush ranks by final scores.
        fPlayersListSortByScore.append({score, id});
    }
    // With nobody taking part, no place is written and no re-sort is requested.
    if (fPlayersListSortByScore.isEmpty())
        return;
    // The identifier settles equal scores, which makes the order repeatable although std::sort is
    // not stable. Scores 50, 80, 50 of players 1, 2, 3 give places 2, 1, 3.
    std::sort(fPlayersListSortByScore.begin(), fPlayersListSortByScore.end(),
              [](const QPair<int, int> &A, const QPair<int, int> &B) {
                  return A.first != B.first ? A.first > B.first : A.second < B.second;
              });
    bool placeChanged = false;
    int place = 0;
    // One counter per team, advanced in overall order. If the ranking runs red, blue, red, the
    // places within the teams are 1, 1, 2.
    std::array<int, StatisticCommandCount> placeInCommand{};
    for (const auto &[score, id] : std::as_const(fPlayersListSortByScore)) {
        Q_UNUSED(score);
        TStatisticPlayersLocker lock(box);
        TTLXPlayerStatisticParamList &player = box.GetPlayerStatisticParamList(id);
        ++place;
        TTLXPlayerStatisticParam &placeParam = player.GetPlayerStatisticParam(pspPlace);
        // Not done through setIfDiffers, because a change must also be noted for the re-sort
        // request. A change of the place within a team alone does not ask for one.
        if (placeParam.AsInteger() != place) {
            placeParam.SetAsInteger(place);
            placeChanged = true;
        }
        const TTLXCommandType team = player.GetPlayerStatisticParam(pspCommand).AsCommandType();
        // The counter advances even when the stored value is already right. A player without a
        // team keeps the old pspPlaceInCommand.
        if (team != CtNone)
            setIfDiffers(player.GetPlayerStatisticParam(pspPlaceInCommand), ++placeInCommand[team]);
    }
    // Requested once, after the loop has released its last players lock.
    if (placeChanged)
        box.RequestUpdateSort();
}

// Collects everything in a local array first and writes it out afterwards, so the players lock and
// the commands lock are not held together.
void TThreadStatisticCalcCustom::CalcCommandStatistic()
{
    struct TSums
    {
        bool Used = false;
        qint64 Score = 0, Fragov = 0, ShortNumber = 0, Vistrelov = 0, ZahvatKT = 0, Dravik = 0;
        int MaxScore = 0;
        int Alive = 0;
    };
    std::array<TSums, StatisticCommandCount> sums{};
    TTLXStatisticBox &box = fStatisticBox;
    for (int id = 1; id <= StatisticPlayerCount; ++id) {
        TStatisticPlayersLocker lock(box);
        TTLXPlayerStatisticParamList &player = box.GetPlayerStatisticParamList(id);
        if (!player.GetPlayerStatisticParam(pspUsed).AsBoolean())
            continue;
        // The team value is used directly as an index, so it must lie from 0 to
        // StatisticCommandCount - 1. Players without a team are summed as well, under index 0.
        TSums &team = sums[player.GetPlayerStatisticParam(pspCommand).AsCommandType()];
        const int score = player.Int(pspScore);
        // Must come before Used is set: the first player gives the starting maximum. Scores -30
        // and -10 thus give -10, where a start from 0 would give 0.
        team.MaxScore = team.Used ? std::max(team.MaxScore, score) : score;
        team.Used = true;
        team.Score += score;
        team.Fragov += player.Int(pspFragov);
        team.ShortNumber += player.Int(pspShortNumber);
        team.Vistrelov += player.Int(pspVistrelovNumber);
        team.ZahvatKT += player.Int(pspZahvatovKT);
        team.Dravik += player.Int(pspDravikAll_SymmaPopad);
        if (player.Int(pspOstatokGizney) > 0)
            ++team.Alive;
    }
    // Keeps the low 32 bits, so an oversized sum wraps as 32-bit addition would: 2147483648
    // becomes -2147483648.
    const auto int32 = [](qint64 AValue) { return int(quint32(quint64(AValue))); };
    for (int t = 0; t < StatisticCommandCount; ++t) {
        TStatisticCommandsLocker lock(box);
        TTLXCommandStatisticParamList &team = box.GetCommandStatisticParamList(t);
        const TSums &s = sums[t];
        team.GetCommandStatisticParam(cspUsed).SetAsBoolean(s.Used);
        // An unused team only has its flag cleared. Its totals stay from an earlier pass, so
        // readers must check cspUsed first.
        if (!s.Used)
            continue;
        team.GetCommandStatisticParam(cspTotalScore).SetAsInteger(int32(s.Score));
        team.GetCommandStatisticParam(cspTotalScoresKT).SetAsInteger(0);
        team.GetCommandStatisticParam(cspMaxScoreOnePlayer).SetAsInteger(s.MaxScore);
        team.GetCommandStatisticParam(cspTotalZahvatKT).SetAsInteger(int32(s.ZahvatKT));
        team.GetCommandStatisticParam(cspTotalPopadanijInDravik).SetAsInteger(int32(s.Dravik));
        team.GetCommandStatisticParam(cspTotalPlayersInGame).SetAsInteger(s.Alive);
        team.GetCommandStatisticParam(cspTotalFragov).SetAsInteger(int32(s.Fragov));
        team.GetCommandStatisticParam(cspTotalShortNumber).SetAsInteger(int32(s.ShortNumber));
        team.GetCommandStatisticParam(cspTotalVistrelovNumber).SetAsInteger(int32(s.Vistrelov));
        // From the sums just stored, not those of the pass before.
        team.GetCommandStatisticParam(cspTotalEffect).SetAsInteger(team.GetTotalEffect());
        team.GetCommandStatisticParam(cspTotalAccur).SetAsInteger(team.GetTotalAccur());
    }
}

// Sorts the teams twice. cspPlace and FWinnerCommand follow the first order, but the store's list
// is left in the second one, by flags.
void TThreadStatisticCalcCustom::CalcCommandPlaces()
{
    TTLXStatisticBox &box = fStatisticBox;
    // Taken before the commands lock and held to the end, so that nobody holding the general lock
    // finds the list emptied between clear and append. Code that needs both locks has to keep this
    // order to avoid a deadlock.
    TStatisticGeneralLocker general(box);
    QList<TTLXCommandStatisticParamList *> &order = box.GeneralCommandsStatistic();
    TStatisticCommandsLocker commands(box);

    QList<TTeamKeys> keys;
    for (TTLXCommandStatisticParamList *list : std::as_const(order)) {
        TTeamKeys k;
        k.List = list;
        k.Team = list->CommandType();
        k.Used = list->GetCommandStatisticParam(cspUsed).AsBoolean();
        if (k.Team != CtNone && k.Used) {
            k.CountWinTeam = list->Int(cspKTKelmo_CountWinTeam);
            k.ZahvatKT = list->Int(cspTotalZahvatKT);
            k.Score = list->Int(cspTotalScore);
            k.FlagCount = list->GetFlagCount();
        }
        keys.append(k);
    }
    // Team 0 has all keys 0 and the lowest number: a team ahead of it is a
    // used team with a lead, and with none ahead the game is a draw.
    const auto winner = [](const QList<TTeamKeys> &ASorted) { return TTLXCommandType(ASorted.first().Team); };
    const auto apply = [&order](const QList<TTeamKeys> &ASorted) {
        order.clear();
        for (const TTeamKeys &k : ASorted)
            order.append(k.List);
    };

    // A later key counts only when the earlier ones are equal: keys 1, 0, 10 sort ahead of 0, 5,
    // 900. Two used teams equal in all keys but above zero are no draw, as the lower number goes
    // first.
    std::sort(keys.begin(), keys.end(), [](const TTeamKeys &A, const TTeamKeys &B) {
        if (A.CountWinTeam != B.CountWinTeam)
            return A.CountWinTeam > B.CountWinTeam;
        if (A.ZahvatKT != B.ZahvatKT)
            return A.ZahvatKT > B.ZahvatKT;
        if (A.Score != B.Score)
            return A.Score > B.Score;
        return A.Team < B.Team;
    });
    apply(keys);
    // Reads the first key, so the store's list must hold at least one team.
    box.GeneralStatistic().FWinnerCommand = winner(keys);
    // Used teams take places in that order, except team 0, which takes none;
    // unused teams keep theirs.
    int place = 0;
    // Team 0 does not use up a number. If the order is 2, 0, 3, with team 3 behind on a negative
    // score, the places are 1, 0, 2.
    for (const TTeamKeys &k : std::as_const(keys))
        if (k.Used)
            setIfDiffers(k.List->GetCommandStatisticParam(cspPlace), k.Team == CtNone ? 0 : ++place);

    // Wins and ZahvatKT do not count here, so this winner can differ from the one above.
    std::sort(keys.begin(), keys.end(), [](const TTeamKeys &A, const TTeamKeys &B) {
        if (A.FlagCount != B.FlagCount)
            return A.FlagCount > B.FlagCount;
        if (A.Score != B.Score)
            return A.Score > B.Score;
        return A.Team < B.Team;
    });
    apply(keys);
    box.GeneralStatistic().FWinnerCommandWithFlag = winner(keys);
}

// An empty APlayerIDs leaves the nomination without holders. The given order is kept, which is how
// a subclass's sorting reaches the readers.
void TThreadStatisticCalcCustom::SetHolders(TTLXStatisticPlayerType ANomination, const QList<int> &APlayerIDs)
{
    TStatisticCategoriesLocker lock(fStatisticBox);
    TIntegerList &holders = fStatisticBox.GetPlayerRankByPlayers(ANomination);
    holders.Clear();
    for (int id : APlayerIDs)
        holders.Add(id);
}

void TThreadCurrStatisticCalc::CalcRankStatistic()
{
    // Has to come before the loop, which picks the holders by their rank fields being other than
    // 0.
    ProcessorRank().RankCalc();
    TTLXStatisticBox &box = StatisticBox();
    for (int n = 0; n < StatisticPlayerTypeCount; ++n) {
        const auto nomination = TTLXStatisticPlayerType(n);
        const TTLXPlayerStatisticParamType field = RankFieldOfNomination(nomination);
        QList<int> ids;
        for (int id = 1; id <= StatisticPlayerCount; ++id) {
            TStatisticPlayersLocker lock(box);
            const TTLXPlayerStatisticParamList &player = box.GetPlayerStatisticParamList(id);
            if (player.GetPlayerStatisticParam(pspUsed).AsBoolean() && player.Int(field) != 0)
                ids.append(id);
        }
        // Called when the players lock is no longer held, so it is not nested with the categories
        // lock.
        SetHolders(nomination, ids);
    }
}

// Awards nothing itself: it reads the counts as they stand in the rank fields and only orders
// their owners.
void TThreadAllStatisticCalc::CalcRankStatistic()
{
    TTLXStatisticBox &box = StatisticBox();
    for (int n = 0; n < StatisticPlayerTypeCount; ++n) {
        const auto nomination = TTLXStatisticPlayerType(n);
        const TTLXPlayerStatisticParamType field = RankFieldOfNomination(nomination);
        QList<QPair<int, int>> counted; // (games won, identifier)
        for (int id = 1; id <= StatisticPlayerCount; ++id) {
            TStatisticPlayersLocker lock(box);
            const TTLXPlayerStatisticParamList &player = box.GetPlayerStatisticParamList(id);
            const int games = player.Int(field);
            if (player.GetPlayerStatisticParam(pspUsed).AsBoolean() && games != 0)
                counted.append({games, id});
        }
        // The pairs arrive in identifier order and the comparison ignores the identifier, so a
        // stable sort keeps ties in that order. Counts 2, 5, 2 of players 1, 2, 3 list as 2, 1, 3.
        std::stable_sort(counted.begin(), counted.end(),
                         [](const QPair<int, int> &A, const QPair<int, int> &B) { return A.first > B.first; });
        QList<int> ids;
        for (const auto &c : std::as_const(counted))
            ids.append(c.second);
        SetHolders(nomination, ids);
    }
}

} // namespace tlx

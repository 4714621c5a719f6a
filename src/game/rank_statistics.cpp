/*
 * Awards the nominations of a game by sorting the players who took part and writing 1 into the
 * rank values of the winners. RankCalc drives it: it clears the old values, builds the pool, lets
 * each nomination choose from it, and hands out the team-player marks last, since they depend on
 * how many ranks a player already has. The rank values in the store are the shared state: under
 * rctValue the pool is rebuilt from them after each nomination, so the order of the nominations
 * decides who is still available.
 */
#include "game/rank_statistics.h"

namespace tlx {

namespace {
// Clearing and counting walk the enum by offset from here, so the rank values must stay
// contiguous; one placed outside the range would be neither reset nor counted.
constexpr int FirstRankValue = pspRankSnaiper;
constexpr int RankValueCount = pspRankTeamSupport - pspRankSnaiper + 1; // 12

// The callers hold the players lock.
bool usedPlayer(TTLXPlayerStatisticParamList &APlayer)
{
    return APlayer.GetPlayerStatisticParam(pspUsed).AsBoolean();
}
} // namespace

// ---- TTLXCustomRank -----------------------------------------------------------------

void TTLXCustomRank::Update(const TTLXPlayerStatisticParamListList &APool)
{
    // Cleared even when nobody qualifies, so Items never shows winners of an earlier run.
    FItems.clear();
    for (TTLXPlayerStatisticParamList *player : APool) {
        int index = 0;
        // Insertion into a sorted list. A player already there is not added twice; in TTLXBistrij
        // any two players compare as 0, so at most one gets in.
        if (IsPlayerForRank(*player) && !CustomPlayerParamsFind(player, index))
            FItems.insert(index, player);
    }
    if (FItems.isEmpty())
        return;
    // EqualPlayers of the value nominations takes this lock again while it is held here, so the
    // locker must allow nesting on one thread.
    TStatisticPlayersLocker lock(FStatisticBox);
    const TTLXPlayerStatisticParamType field = GetRankFieldInStatistic();
    // Sharing looks at the nomination's value alone. With values 9, 9, 9, 9 the first three are
    // awarded, and the score order decides who comes fourth.
    if (FItems.size() > 2 && EqualPlayers(*FItems[0], *FItems[2]))
        FItems[2]->GetPlayerStatisticParam(field).SetAsInteger(1);
    if (FItems.size() > 1 && EqualPlayers(*FItems[0], *FItems[1]))
        FItems[1]->GetPlayerStatisticParam(field).SetAsInteger(1);
    FItems[0]->GetPlayerStatisticParam(field).SetAsInteger(1);
}

bool TTLXCustomRank::CustomPlayerParamsFind(TTLXPlayerStatisticParamList *APlayer, int &AIndex)
{
    // FItems must already be sorted by ComparePlayers. Take values 9, 7, 5 and a new 7 with a
    // lower score: the middle 7 ranks better, so low becomes 2; the 5 ranks worse, so high becomes
    // 1; the new player goes to index 2.
    int low = 0;
    int high = int(FItems.size()) - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = ComparePlayers(*FItems[mid], *APlayer);
        if (c < 0) {
            low = mid + 1;
        } else {
            // Goes on to the left after a match too, so AIndex ends at the first equal entry.
            high = mid - 1;
            if (c == 0)
                found = true;
        }
    }
    AIndex = low;
    return found;
}

int TTLXCustomRank::ComparePlayers(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B)
{
    const int c = CompareValues(A, B);
    return c != 0 ? c : CompareByScore(A, B);
}

int TTLXCustomRank::CompareByScore(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B)
{
    TStatisticPlayersLocker lock(FStatisticBox);
    const int sa = A.Int(pspScore), sb = B.Int(pspScore);
    if (sa != sb)
        return sa > sb ? -1 : 1;
    // The identifier settles equal scores, so the order does not depend on how the pool was
    // arranged.
    const int ia = A.Int(pspPlayerID), ib = B.Int(pspPlayerID);
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

bool TTLXIntegerRank::IsPlayerForRank(TTLXPlayerStatisticParamList &APlayer)
{
    // Needed where 0 is the best result, as in TTLXNeujazvimiy; TTLXEconomist also prefers fewer
    // but still leaves out a player with 0.
    if (FAlwaysQualifies)
        return true;
    TStatisticPlayersLocker lock(StatisticBox());
    return APlayer.Int(FValue) > 0;
}

int TTLXIntegerRank::CompareValues(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B)
{
    TStatisticPlayersLocker lock(StatisticBox());
    const int a = A.Int(FValue), b = B.Int(FValue);
    if (a == b)
        return 0;
    // With FFewerIsBetter 3 beats 5, otherwise 5 beats 3; -1 puts A nearer the front.
    const bool aBetter = FFewerIsBetter ? a < b : a > b;
    return aBetter ? -1 : 1;
}

bool TTLXIntegerRank::EqualPlayers(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B)
{
    TStatisticPlayersLocker lock(StatisticBox());
    return A.Int(FValue) == B.Int(FValue);
}

bool TTLXProfessional::IsPlayerForRank(TTLXPlayerStatisticParamList &APlayer)
{
    TStatisticPlayersLocker lock(StatisticBox());
    return APlayer.GetPlayerStatisticParam(pspKDR).AsFloat() > 0.0f;
}

int TTLXProfessional::CompareValues(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B)
{
    TStatisticPlayersLocker lock(StatisticBox());
    const float a = A.GetPlayerStatisticParam(pspKDR).AsFloat();
    const float b = B.GetPlayerStatisticParam(pspKDR).AsFloat();
    // Only exactly equal ratios count as a tie and go on to the score.
    if (a == b)
        return 0;
    return a > b ? -1 : 1;
}

bool TTLXProfessional::EqualPlayers(TTLXPlayerStatisticParamList &A, TTLXPlayerStatisticParamList &B)
{
    TStatisticPlayersLocker lock(StatisticBox());
    return A.GetPlayerStatisticParam(pspKDR).AsFloat() == B.GetPlayerStatisticParam(pspKDR).AsFloat();
}

bool TTLXBistrij::IsPlayerForRank(TTLXPlayerStatisticParamList &APlayer)
{
    int first = -1;
    {
        // The identifier is copied out so that the general lock is released before the player is
        // looked at. -1 means nobody has scored yet, and then nobody qualifies.
        TStatisticGeneralLocker lock(StatisticBox());
        first = StatisticBox().GeneralStatistic().FFirstPlayerWithFrag;
    }
    return first != -1 && APlayer.PlayerID() == first;
}

// ---- TTLXProcessorRank ---------------------------------------------------------------

TTLXProcessorRank::TTLXProcessorRank(TTLXStatisticBox &AStatisticBox)
    : FStatisticBox(AStatisticBox)
{
    CreateRanks();
}

// The nominations belong to this object and are deleted through their virtual destructor.
TTLXProcessorRank::~TTLXProcessorRank() { qDeleteAll(FRankList); }

void TTLXProcessorRank::CreateRanks()
{
    TTLXStatisticBox &b = FStatisticBox;
    // Under rctValue an earlier entry takes its winners away from the later ones, so moving an
    // entry changes results. TTLXBistrij is the exception: RankCalc runs it last wherever it
    // stands.
    FRankList = {new TTLXProfessional(b), new TTLXNeudergimiy(b), new TTLXDominator(b), new TTLXDeactivator(b),
                 new TTLXSnaiper(b),      new TTLXHturmovik(b),   new TTLXKombo(b),     new TTLXBistrij(b),
                 new TTLXNeujazvimiy(b),  new TTLXEconomist(b)};
}

TTLXCustomRank *TTLXProcessorRank::GetRank(const QString &AClassName) const
{
    for (TTLXCustomRank *rank : FRankList)
        if (rank->ClassName() == AClassName)
            return rank;
    return nullptr;
}

void TTLXProcessorRank::ClearRankOld()
{
    for (int id = 1; id <= StatisticPlayerCount; ++id) {
        TTLXPlayerStatisticParamList &player = FStatisticBox.GetPlayerStatisticParamList(id);
        // Taken afresh for each player, so the lock is not held for the whole walk.
        TStatisticPlayersLocker lock(FStatisticBox);
        if (!usedPlayer(player))
            continue;
        for (int i = 0; i < RankValueCount; ++i)
            player.GetPlayerStatisticParam(TTLXPlayerStatisticParamType(FirstRankValue + i)).SetAsInteger(0);
    }
}

int TTLXProcessorRank::GetRankCount(int APlayerID)
{
    TTLXPlayerStatisticParamList &player = FStatisticBox.GetPlayerStatisticParamList(APlayerID);
    TStatisticPlayersLocker lock(FStatisticBox);
    if (!usedPlayer(player))
        return 0;
    int count = 0;
    // The two team-player marks count as well, so RankCalc must take its count before it sets
    // them.
    for (int i = 0; i < RankValueCount; ++i)
        if (player.Int(TTLXPlayerStatisticParamType(FirstRankValue + i)) != 0)
            ++count;
    return count;
}

void TTLXProcessorRank::FillPlayersForRank(bool AWithRankedPlayers)
{
    FAllPlayerForRankList.clear();
    const bool leaveRankedOut = FRankCalcType == rctValue && !AWithRankedPlayers;
    for (int id = 1; id <= StatisticPlayerCount; ++id) {
        TTLXPlayerStatisticParamList &player = FStatisticBox.GetPlayerStatisticParamList(id);
        {
            // Released before HasRank below, which takes the lock for itself.
            TStatisticPlayersLocker lock(FStatisticBox);
            if (!usedPlayer(player))
                continue;
        }
        if (leaveRankedOut && HasRank(id))
            continue;
        FAllPlayerForRankList.append(&player);
    }
}

void TTLXProcessorRank::RankCalc()
{
    // The type must be read before the pool is filled, and the old values cleared first, or under
    // rctValue the winners of the last calculation would be left out.
    FRankCalcType = FStatisticBox.CalcSettings().RankCalcType();
    ClearRankOld();
    FillPlayersForRank(false);
    if (FAllPlayerForRankList.isEmpty())
        return;
    // Used below without a null test, so this class must stay in CreateRanks under exactly this
    // name.
    TTLXCustomRank *bistrij = GetRank(QStringLiteral("TTLXBistrij"));
    for (TTLXCustomRank *rank : std::as_const(FRankList)) {
        if (rank == bistrij)
            continue;
        rank->Update(FAllPlayerForRankList);
        // Drops the players just awarded. Once the pool is empty, the remaining nominations simply
        // end with no winners.
        if (FRankCalcType == rctValue)
            FillPlayersForRank(false);
    }
    // Ranked players are let back in, so the first to score can win this on top of another rank;
    // the marks below need the full pool too.
    FillPlayersForRank(true);
    bistrij->Update(FAllPlayerForRankList);

    const auto &random = FStatisticBox.CalcSettings().Random;
    for (TTLXPlayerStatisticParamList *player : std::as_const(FAllPlayerForRankList)) {
        const int count = GetRankCount(player->PlayerID());
        TStatisticPlayersLocker lock(FStatisticBox);
        // No rank earns both marks, one rank earns one of them by a draw of 0 or 1, and two or
        // more earn none, so each player in the pool ends with at least two rank values.
        if (count == 0) {
            player->GetPlayerStatisticParam(pspRankTeamGamer).SetAsInteger(1);
            player->GetPlayerStatisticParam(pspRankTeamSupport).SetAsInteger(1);
        } else if (count == 1) {
            player->GetPlayerStatisticParam(random(2) == 0 ? pspRankTeamGamer : pspRankTeamSupport).SetAsInteger(1);
        }
    }
}

} // namespace tlx

// Stores for tests: no calculation thread, the sport ranking, a random
// source that always picks the first, and typed access under the lock.
#pragma once

#include "game/control_statistic_box.h"

namespace tlx::testing {

inline TStatisticCalcSettings quietSettings()
{
    TStatisticCalcSettings s;
    s.StartCalcThread = false;
    s.RankCalcType = [] { return rctSport; };
    s.Random = [](int) { return 0; };
    return s;
}

// Counts the store's queued notices to its table.
class TCountingView : public IStatisticBoxView
{
public:
    void StatisticChanged() override { ++Changed; }
    void StatisticUpdateSort() override { ++Sorted; }
    int Changed = 0;
    int Sorted = 0;
};

inline void setInt(TTLXStatisticBox &ABox, int AID, TTLXPlayerStatisticParamType AType, int AValue)
{
    TStatisticPlayersLocker lock(ABox);
    ABox.GetPlayerStatisticParam(AID, AType).SetAsInteger(AValue);
}

inline int getInt(TTLXStatisticBox &ABox, int AID, TTLXPlayerStatisticParamType AType)
{
    TStatisticPlayersLocker lock(ABox);
    return ABox.GetPlayerStatisticParam(AID, AType).AsInteger();
}

} // namespace tlx::testing

#pragma once
// The result summary of a statistics store as the statistics pages show it:
// per entry of the store's ranked team list its header values, and for every
// nomination the upper-cased names of its holders in list order.
//
// ReadStatisticSummary takes the store's locks itself, in their fixed order
// (general, then teams; the categories lock alone; then the players lock for
// the names), so the caller holds none of them. Any thread.

#include "foundation/types.h"

#include <QList>
#include <QStringList>

#include <array>

namespace tlx {

class TTLXStatisticBox;
class TCustomLang;

struct TStatisticTeamSummary
{
    TTLXCommandType Command = CtNone;
    bool Used = false;
    int Place = 0;
    int Score = 0;
    // Control-point wins and destroyed bases.
    int Cups = 0;
    int Bases = 0;
};

struct TStatisticSummary
{
    // In the order the calculation last ranked the teams.
    QList<TStatisticTeamSummary> Teams;
    std::array<QStringList, StatisticPlayerTypeCount> Holders;
};

TStatisticSummary ReadStatisticSummary(TTLXStatisticBox &ABox);

// The bar of a team 1..4: its label in the language, upper-cased, and its
// colour as 0xRRGGBB; empty and 0 for CtNone.
QString StatisticTeamBarLabel(TTLXCommandType ACommand, const TCustomLang &ALang);
unsigned StatisticTeamBarColor(TTLXCommandType ACommand);

} // namespace tlx

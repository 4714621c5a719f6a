/*
 * Copies a statistics store into a plain record that can be read later without any lock, and
 * supplies the label and colour for a team's bar. ReadStatisticSummary first copies the team rows,
 * then goes through the nominations, fetching the holders' ids and turning them into names. The
 * label and colour are plain lookups by team and touch no store.
 */
#include "ui/main_form_statistic.h"

#include "foundation/translate_language.h"
#include "game/control_statistic_box.h"

namespace tlx {

TStatisticSummary ReadStatisticSummary(TTLXStatisticBox &ABox)
{
    TStatisticSummary summary;
    {
        // The enclosing block ends both locks before the nominations are read.
        TStatisticGeneralLocker general(ABox);
        TStatisticCommandsLocker teams(ABox);
        for (TTLXCommandStatisticParamList *list : ABox.GeneralCommandsStatistic()) {
            // Null entries are skipped, so Teams can be shorter than the store's list.
            if (!list)
                continue;
            TStatisticTeamSummary team;
            team.Command = list->GetCommandStatisticParam(cspCommand).AsCommandType();
            team.Used = list->GetCommandStatisticParam(cspUsed).AsBoolean();
            team.Place = list->Int(cspPlace);
            team.Score = list->Int(cspTotalScore);
            team.Cups = list->Int(cspKTKelmo_CountWinTeam);
            team.Bases = list->Int(cspCountDestroyBase);
            summary.Teams << team;
        }
    }
    // Each pass takes and releases its locks anew, so the store can change between two
    // nominations.
    for (int t = 0; t < StatisticPlayerTypeCount; ++t) {
        // Declared outside the inner block so that the ids outlive the categories lock.
        QList<int> holders;
        {
            TStatisticCategoriesLocker categories(ABox);
            holders = ABox.GetPlayerRankByPlayers(TTLXStatisticPlayerType(t)).Items();
        }
        // The categories lock is never held with another: the names are
        // read after it is released.
        TStatisticPlayersReadLocker players(ABox);
        // Ids outside 1..StatisticPlayerCount are dropped and the others keep their order; a
        // nomination may end up with no names.
        for (int id : holders)
            if (id >= 1 && id <= StatisticPlayerCount)
                summary.Holders[size_t(t)] << ABox.GetPlayerStatisticParam(id, pspPlayerName).AsString().toUpper();
    }
    return summary;
}

QString StatisticTeamBarLabel(TTLXCommandType ACommand, const TCustomLang &ALang)
{
    switch (ACommand) {
    case CtRed:
        return ALang.Reports_CommandRedLabel.toUpper();
    case CtBlue:
        return ALang.Reports_CommandBlueLabel.toUpper();
    case CtYellow:
        return ALang.Reports_CommandYellowLabel.toUpper();
    case CtGreen:
        return ALang.Reports_CommandGreenLabel.toUpper();
    default:
        return QString();
    }
}

unsigned StatisticTeamBarColor(TTLXCommandType ACommand)
{
    switch (ACommand) {
    case CtRed:
        return 0xF44236;
    case CtBlue:
        return 0x6798B8;
    case CtYellow:
        return 0xE6C626;
    case CtGreen:
        return 0x25CB7F;
    default:
        return 0;
    }
}

} // namespace tlx

#include "ui/main_form_statistic.h"

#include "foundation/translate_language.h"
#include "game/control_statistic_box.h"

namespace tlx {

TStatisticSummary ReadStatisticSummary(TTLXStatisticBox &ABox)
{
    TStatisticSummary summary;
    {
        TStatisticGeneralLocker general(ABox);
        TStatisticCommandsLocker teams(ABox);
        for (TTLXCommandStatisticParamList *list : ABox.GeneralCommandsStatistic()) {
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
    for (int t = 0; t < StatisticPlayerTypeCount; ++t) {
        QList<int> holders;
        {
            TStatisticCategoriesLocker categories(ABox);
            holders = ABox.GetPlayerRankByPlayers(TTLXStatisticPlayerType(t)).Items();
        }
        // The categories lock is never held with another: the names are
        // read after it is released.
        TStatisticPlayersReadLocker players(ABox);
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

QString StatisticCategoryCaption(TTLXStatisticPlayerType AType, const TCustomLang &ALang)
{
    switch (AType) {
    case SptProfessional:
        return ALang.Reports_StatisticPlayerType_Professional;
    case SptNeudergimiy:
        return ALang.Reports_StatisticPlayerType_Neudergimiy;
    case SptDominator:
        return ALang.Reports_StatisticPlayerType_Dominator;
    case SptDeactivator:
        return ALang.Reports_StatisticPlayerType_Deactivator;
    case SptSnaiper:
        return ALang.Reports_StatisticPlayerType_Snaiper;
    case SptHturmovik:
        return ALang.Reports_StatisticPlayerType_Hturmovik;
    case SptKombo:
        return ALang.Reports_StatisticPlayerType_Kombo;
    case SptBistrij:
        return ALang.Reports_StatisticPlayerType_Bistrij;
    case SptNeujazvimiy:
        return ALang.Reports_StatisticPlayerType_Neujazvimiy;
    case SptEconomist:
        return ALang.Reports_StatisticPlayerType_Economist;
    }
    return QString();
}

QString StatisticCategoryDescription(TTLXStatisticPlayerType AType, const TCustomLang &ALang)
{
    switch (AType) {
    case SptProfessional:
        return ALang.Reports_StatisticPlayerType_Professional_Desc;
    case SptNeudergimiy:
        return ALang.Reports_StatisticPlayerType_Neudergimiy_Desc;
    case SptDominator:
        return ALang.Reports_StatisticPlayerType_Dominator_Desc;
    case SptDeactivator:
        return ALang.Reports_StatisticPlayerType_Deactivator_Desc;
    case SptSnaiper:
        return ALang.Reports_StatisticPlayerType_Snaiper_Desc;
    case SptHturmovik:
        return ALang.Reports_StatisticPlayerType_Hturmovik_Desc;
    case SptKombo:
        return ALang.Reports_StatisticPlayerType_Kombo_Desc;
    case SptBistrij:
        return ALang.Reports_StatisticPlayerType_Bistrij_Desc;
    case SptNeujazvimiy:
        return ALang.Reports_StatisticPlayerType_Neujazvimiy_Desc;
    case SptEconomist:
        return ALang.Reports_StatisticPlayerType_Economist_Desc;
    }
    return QString();
}

} // namespace tlx

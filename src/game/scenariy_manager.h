#pragma once
// Scenarios: what the operator fixes before a game, and the files they are
// kept in. GUI thread only, except the score weights, which the statistics
// workers receive as a copy.

#include "foundation/ini_files.h"

namespace tlx {

class TScenariy;

// The twelve score weights of a scenario. A plain value: the statistics
// stores take a copy (a snapshot under their own lock), so a worker never
// reads the scene's scenario while the GUI thread changes it.
class TScenariyStatistikaEffectParams
{
public:
    explicit TScenariyStatistikaEffectParams(TScenariy *AScenariy = nullptr) : FScenariy(AScenariy) {}

    TScenariy *Scenariy() const { return FScenariy; }

    // Copies every weight; the back reference stays.
    void Assign(const TScenariyStatistikaEffectParams &Source);
    // Section "StatistikaEffect"; an absent key gives its reading default,
    // which differs from a new set's value for ScoreOnFrag and
    // ScoreOnShotPlayerMyTeam.
    void Load(const TMemIniFileLoad &AIni);
    // Writes the twelve keys; the caller begins and ends the section.
    void Save(TMemIniFileSave &AIni) const;

    int balli_nanes_yron = 1;
    int balli_polyh_yron = 0;
    int balli_vistrel = 0;
    int balli_porageniya = 0;
    int balli_zaxvat_KT = 2;
    int balli_zaxvat_Dravik = 2;
    int balli_popadaniy_Base = 2;
    int ScoreOnFrag = 0;
    int ScoreOnShotPlayerMyTeam = 0;
    int DeleaveryFlagPoint = 1;
    int CaptureFlagPoint = 1;
    int LoseFlagPoint = -1;

private:
    TScenariy *FScenariy = nullptr;
};

} // namespace tlx

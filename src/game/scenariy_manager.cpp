#include "game/scenariy_manager.h"

namespace tlx {

namespace {
const QString StatistikaEffectSection = QStringLiteral("StatistikaEffect");

// Key, field and reading default, in file order.
struct TEffectKey
{
    const char *Key;
    int TScenariyStatistikaEffectParams::*Field;
    int ReadDefault;
};

const TEffectKey EffectKeys[] = {
    {"balli_nanes_yron", &TScenariyStatistikaEffectParams::balli_nanes_yron, 1},
    {"balli_polyh_yron", &TScenariyStatistikaEffectParams::balli_polyh_yron, 0},
    {"balli_vistrel", &TScenariyStatistikaEffectParams::balli_vistrel, 0},
    {"balli_porageniya", &TScenariyStatistikaEffectParams::balli_porageniya, 0},
    {"balli_zaxvat_KT", &TScenariyStatistikaEffectParams::balli_zaxvat_KT, 2},
    {"balli_zaxvat_Dravik", &TScenariyStatistikaEffectParams::balli_zaxvat_Dravik, 2},
    {"balli_popadaniy_Base", &TScenariyStatistikaEffectParams::balli_popadaniy_Base, 2},
    {"Score_on_frag", &TScenariyStatistikaEffectParams::ScoreOnFrag, 1},
    // The blank before "_my_team" is what existing files hold.
    {"Score_on_shot_player _my_team", &TScenariyStatistikaEffectParams::ScoreOnShotPlayerMyTeam, -1},
    {"Deleavery_Flag_Point", &TScenariyStatistikaEffectParams::DeleaveryFlagPoint, 1},
    {"Capture_Flag_Point", &TScenariyStatistikaEffectParams::CaptureFlagPoint, 1},
    {"Lose_Flag_Point", &TScenariyStatistikaEffectParams::LoseFlagPoint, -1},
};
} // namespace

void TScenariyStatistikaEffectParams::Assign(const TScenariyStatistikaEffectParams &Source)
{
    for (const TEffectKey &k : EffectKeys)
        this->*k.Field = Source.*k.Field;
}

void TScenariyStatistikaEffectParams::Load(const TMemIniFileLoad &AIni)
{
    for (const TEffectKey &k : EffectKeys)
        this->*k.Field = AIni.ReadInteger(StatistikaEffectSection, QString::fromLatin1(k.Key), k.ReadDefault);
}

void TScenariyStatistikaEffectParams::Save(TMemIniFileSave &AIni) const
{
    for (const TEffectKey &k : EffectKeys)
        AIni.WriteInteger(QString::fromLatin1(k.Key), this->*k.Field);
}

} // namespace tlx

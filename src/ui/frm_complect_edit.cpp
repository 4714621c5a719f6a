/*
 * Answers the kit settings editor from constant tables: the control and caption of a parameter,
 * the line order of each program mode, and the values a role brings. ParamLines is indexed by
 * parameter number and serves the control and caption lookups; RolePreset uses the same lookup to
 * find the damages it must turn into codes. No state is kept: texts are read from the active
 * language at each call, and the returned spans view the constant tables. Positions carry meaning,
 * so parameters, roles and list items must keep their order.
 */
#include "ui/frm_complect_edit.h"

#include <array>
#include <cmath>
#include <limits>

namespace tlx {

namespace {

using L = TCustomLang;

// Groups parameters by control, not by value type: both spin edits share lkSpin. lkNone marks a
// parameter that keeps its table row but has no control.
enum TLineKind { lkNone, lkDamage, lkTypeDamage, lkRole, lkTsop, lkSpin, lkCheck, lkTrack };

struct TParamLine
{
    // Repeats what the row's position already says, so that ParamLineOf can detect a row that is
    // out of place.
    TComplectParamType ParamType;
    TLineKind Kind;
    // A language member instead of a text, so the table stays constant while the language changes.
    // Null in the lkNone row.
    QString TCustomLang::*Caption;
};

// The line of every parameter, in parameter order.
const TParamLine ParamLines[] = {
    {cpt_ShotsInAutoMode, lkSpin, &L::DezeziEdit_ShotLine},
    {cpt_IrStrength, lkTrack, &L::DezeziEdit_ValueIKRay},
    {cpt_SoundVolume, lkTrack, &L::DezeziEdit_SoundValue},
    {cpt_Damage, lkDamage, &L::DezeziEdit_WeaponDamage},
    {cpt_ResolutionChangeShootMode, lkCheck, &L::DezeziEdit_OnOffShotRegim},
    {cpt_InfiniteClips, lkCheck, &L::DezeziEdit_InfinitelyClips},
    {cpt_DefaultHealth, lkSpin, &L::DezeziEdit_LifeCount},
    {cpt_FireRate, lkSpin, &L::DezeziEdit_ShotCount},
    {cpt_DefaultClipsNumber, lkSpin, &L::DezeziEdit_OboimiCount},
    {cpt_DefaultAmmoNumber, lkSpin, &L::DezeziEdit_BulletCount},
    {cpt_ShockTime, lkSpin, &L::DezeziEdit_ShokTime},
    {cpt_InvulnerabilityTime, lkSpin, &L::DezeziEdit_ImmortalTime},
    {cpt_ReloadTime, lkSpin, &L::DezeziEdit_ReloadTime},
    {cpt_AutorespawnTime, lkSpin, &L::DezeziEdit_AutoReload},
    {cpt_InverseMode, lkCheck, &L::DezeziEdit_InversMode},
    {cpt_AutoreloadMode, lkCheck, &L::DezeziEdit_AutoreloadMode},
    {cpt_Tsop3DMode, lkCheck, &L::DezeziEdit_Tsop_3D_mode},
    {cpt_StateVobroOnHb, lkCheck, &L::DezeziEdit_StateVibroHB},
    {cpt_RoleOfPlayer, lkRole, &L::DezeziEdit_RolePlayer},
    {cpt_TouchSensorEnable, lkCheck, &L::DezeziEdit_TouchSensorEnable},
    {cpt_DrawTimer, lkCheck, &L::DezeziEdit_ShouldDrawRoundTime},
    {cpt_DrawPlace, lkCheck, &L::DezeziEdit_ShouldDrawPlace},
    {cpt_RegeneratingHealth, lkDamage, &L::DezeziEdit_Regenerating_Health},
    {cpt_RegenerationPeriod, lkSpin, &L::DezeziEdit_Regeneration_Period},
    {cpt_TimeTillRegeneration, lkSpin, &L::DezeziEdit_Time_Till_Regeneration},
    {cpt_BleedPeriod, lkSpin, &L::DezeziEdit_Bleed_Period},
    {cpt_BleedDamage, lkDamage, &L::DezeziEdit_Bleed_Damage},
    {cpt_StateVibroOnTag, lkCheck, &L::DezeziEdit_State_Vibro_On_Tag},
    {cpt_TsopMode, lkTsop, &L::DezeziEdit_TsopMode},
    {cpt_AutoTurnOffTimeout, lkSpin, &L::DezeziEdit_Auto_Turn_Off_Timeout},
    {cpt_ShotsTillOverheat, lkSpin, &L::DezeziEdit_Shots_Till_Overheat},
    {cpt_CooldownTimeOverheat, lkSpin, &L::DezeziEdit_Cooldown_Time_Overheat},
    {cpt_AllowedHbOff, lkCheck, &L::DezeziEdit_AllowedHbOff},
    {cpt_DifferentialDamage, lkCheck, &L::DezeziEdit_DifferentialDamage},
    {cpt_IsActiveWeapon1, lkCheck, &L::ConditionEndGame_Enabled},
    {cpt_DamageWeapon1, lkDamage, &L::DezeziEdit_WeaponDamage},
    {cpt_TypeDamageWeapon1, lkTypeDamage, &L::DezeziEdit_TypeDamageWeapon},
    {cpt_RechargeTimeWeapon1, lkSpin, &L::DezeziEdit_ReloadTime},
    {cpt_FriendlyFireWeapon1, lkCheck, &L::ScenariyEditor_ScenariyDrugOgonCaption},
    {cpt_InfiniteClipsWeapon1, lkCheck, &L::DezeziEdit_InfinitelyClips},
    {cpt_ClipsWeapon1, lkSpin, &L::DezeziEdit_OboimiCount},
    {cpt_AmmoWeapon1, lkSpin, &L::DezeziEdit_BulletCount},
    {cpt_ShotsInAutoModeWeapon1, lkSpin, &L::DezeziEdit_ShotLine},
    {cpt_RateOfFireWeapon1, lkSpin, &L::DezeziEdit_ShotCount},
    {cpt_IrPowerWeapon1, lkTrack, &L::DezeziEdit_ValueIKRay},
    {cpt_AutoreloadWeapon1, lkCheck, &L::DezeziEdit_AutoreloadMode},
    {cpt_IsActiveWeapon2, lkCheck, &L::ConditionEndGame_Enabled},
    {cpt_DamageWeapon2, lkDamage, &L::DezeziEdit_WeaponDamage},
    {cpt_TypeDamageWeapon2, lkTypeDamage, &L::DezeziEdit_TypeDamageWeapon},
    {cpt_RechargeTimeWeapon2, lkSpin, &L::DezeziEdit_ReloadTime},
    {cpt_FriendlyFireWeapon2, lkCheck, &L::ScenariyEditor_ScenariyDrugOgonCaption},
    {cpt_InfiniteClipsWeapon2, lkCheck, &L::DezeziEdit_InfinitelyClips},
    {cpt_ClipsWeapon2, lkSpin, &L::DezeziEdit_OboimiCount},
    {cpt_AmmoWeapon2, lkSpin, &L::DezeziEdit_BulletCount},
    {cpt_ShotsInAutoModeWeapon2, lkSpin, &L::DezeziEdit_ShotLine},
    {cpt_RateOfFireWeapon2, lkSpin, &L::DezeziEdit_ShotCount},
    {cpt_IrPowerWeapon2, lkTrack, &L::DezeziEdit_ValueIKRay},
    {cpt_AutoreloadWeapon2, lkCheck, &L::DezeziEdit_AutoreloadMode},
    {cpt_Lumbago, lkCheck, &L::DezeziEdit_Lumbago},
    {cpt_DamagePercentHead, lkTrack, &L::DezeziEdit_DamagePercentHead},
    {cpt_DamagePercentBodyBack, lkTrack, &L::DezeziEdit_DamagePercentBodyBack},
    {cpt_DamagePercentBodyFfront, lkTrack, &L::DezeziEdit_DamagePercentBodyFfront},
    {cpt_DamagePercentLeftArm, lkNone, nullptr},
    {cpt_DamagePercentRightArm, lkTrack, &L::DezeziEdit_DamagePercentArms},
    {cpt_DamagePercentTagger, lkTrack, &L::DezeziEdit_DamagePercentTagger},
    {cpt_TimeDestroyTagger, lkSpin, &L::DezeziEdit_TimeDestroyTagger},
    {cpt_BrightnessDisplay, lkTrack, &L::DezeziEdit_BrightnessDisplay},
};
// Stops the build when a parameter lacks a row. Two swapped rows pass this check and show up only
// at run time in ParamLineOf.
static_assert(std::size(ParamLines) == ComplectParamTypeCount);

const TParamLine *ParamLineOf(TComplectParamType AParamType)
{
    const int i = int(AParamType);
    // The range test must come first, since the last comparison already reads ParamLines[i]. A
    // misplaced row gives null, so the parameter loses its line instead of getting another one's
    // control.
    if (i < 0 || i >= ComplectParamTypeCount || ParamLines[i].ParamType != AParamType)
        return nullptr;
    return &ParamLines[i];
}

constexpr TComplectEditLine P(TComplectParamType AType) { return {TComplectEditLine::Param, AType, 0, nullptr, 0, false}; }
// cpt_ShotsInAutoMode is only a filler here and in H. Test Kind before reading ParamType, or a
// separator looks like that parameter's line.
constexpr TComplectEditLine S(int ANumber) { return {TComplectEditLine::Separator, cpt_ShotsInAutoMode, ANumber, nullptr, 0, false}; }
constexpr TComplectEditLine H(int ANumber, QString TCustomLang::*AText, int AMargin, bool AColon = false)
{
    return {TComplectEditLine::Header, cpt_ShotsInAutoMode, ANumber, AText, AMargin, AColon};
}

// Takes its weapon settings from the parameters without a weapon number, such as cpt_Damage, where
// NoTulexLines uses the Weapon1 and Weapon2 sets.
const TComplectEditLine TulexLines[] = {
    P(cpt_IrStrength), P(cpt_SoundVolume), S(1),
    P(cpt_DefaultHealth), P(cpt_InvulnerabilityTime), P(cpt_ShockTime), P(cpt_AutorespawnTime), S(2),
    P(cpt_InfiniteClips), P(cpt_DefaultClipsNumber), P(cpt_DefaultAmmoNumber), P(cpt_ResolutionChangeShootMode),
    P(cpt_FireRate), P(cpt_ShotsInAutoMode), P(cpt_ReloadTime), P(cpt_Damage), P(cpt_AutoreloadMode),
    P(cpt_TouchSensorEnable), P(cpt_StateVibroOnTag), S(3),
    H(1, &L::DezeziEdit_SettingsHeader_DiffDamage, 6, true),
    P(cpt_DamagePercentBodyFfront), P(cpt_DamagePercentBodyBack), P(cpt_DamagePercentTagger),
    P(cpt_TimeDestroyTagger), S(4),
    P(cpt_DrawTimer), P(cpt_DrawPlace),
};

// Both weapon blocks list the same twelve parameters in the same order, so keep them in step. Role
// choice exists only in this list, as cpt_RoleOfPlayer is not in TulexLines.
const TComplectEditLine NoTulexLines[] = {
    P(cpt_RoleOfPlayer),
    H(1, &L::DezeziEdit_SettingsHeader_Health, 200),
    P(cpt_DefaultHealth), P(cpt_InvulnerabilityTime), P(cpt_ShockTime), P(cpt_AutorespawnTime),
    H(2, &L::DezeziEdit_SettingsHeader_Bleeding, 6),
    P(cpt_BleedPeriod), P(cpt_BleedDamage),
    H(3, &L::DezeziEdit_SettingsHeader_Regeneration, 6),
    P(cpt_RegenerationPeriod), P(cpt_RegeneratingHealth), P(cpt_TimeTillRegeneration), S(1),
    H(4, &L::DezeziEdit_SettingsHeader_WeaponsGeneral, 200),
    P(cpt_TouchSensorEnable), P(cpt_StateVibroOnTag), P(cpt_AllowedHbOff), P(cpt_AutoTurnOffTimeout),
    P(cpt_Lumbago), P(cpt_ShotsTillOverheat), P(cpt_CooldownTimeOverheat), P(cpt_InverseMode),
    P(cpt_StateVobroOnHb), P(cpt_TsopMode), S(2),
    H(5, &L::DezeziEdit_SettingsHeader_Weapon1, 200),
    P(cpt_IsActiveWeapon1), P(cpt_DamageWeapon1), P(cpt_TypeDamageWeapon1), P(cpt_AutoreloadWeapon1),
    P(cpt_RechargeTimeWeapon1), P(cpt_FriendlyFireWeapon1), P(cpt_InfiniteClipsWeapon1), P(cpt_ClipsWeapon1),
    P(cpt_AmmoWeapon1), P(cpt_ShotsInAutoModeWeapon1), P(cpt_RateOfFireWeapon1), P(cpt_IrPowerWeapon1), S(3),
    H(6, &L::DezeziEdit_SettingsHeader_Weapon2, 200),
    P(cpt_IsActiveWeapon2), P(cpt_DamageWeapon2), P(cpt_TypeDamageWeapon2), P(cpt_AutoreloadWeapon2),
    P(cpt_RechargeTimeWeapon2), P(cpt_FriendlyFireWeapon2), P(cpt_InfiniteClipsWeapon2), P(cpt_ClipsWeapon2),
    P(cpt_AmmoWeapon2), P(cpt_ShotsInAutoModeWeapon2), P(cpt_RateOfFireWeapon2), P(cpt_IrPowerWeapon2), S(4),
    H(7, &L::DezeziEdit_SettingsHeader_DiffDamage, 200),
    P(cpt_DamagePercentHead), P(cpt_DamagePercentBodyFfront), P(cpt_DamagePercentBodyBack),
    P(cpt_DamagePercentRightArm), P(cpt_DamagePercentTagger), P(cpt_TimeDestroyTagger), S(5),
    P(cpt_DrawTimer), P(cpt_DrawPlace), P(cpt_SoundVolume), P(cpt_BrightnessDisplay),
};

// The role presets: one row a parameter, one column a role (default,
// doctor, vampire, zomby, hostage, sniper, stormrooper); "Keep" leaves the
// line as it is. Damages are written as damages and handed out as codes.
constexpr double Keep = std::numeric_limits<double>::quiet_NaN();
constexpr double On = 1;
constexpr double Off = 0;

struct TPresetRow
{
    TComplectParamType ParamType;
    // Indexed by role number. A new role needs a value in every row: a column left out is filled
    // with 0, not with Keep, and would overwrite the line.
    std::array<double, RoleOfPlayerCount> Values;
};

// Rows depend on each other within a role. Where weapon 1 has infinite clips (doctor, vampire),
// its clip count is Keep; where weapon 2 is off, its other rows are Keep too, apart from friendly
// fire. Damage types are positions in TypeDamageNames(), so the sniper's 3 for weapon 1 is the
// sniper entry.
const TPresetRow PresetRows[] = {
    {cpt_DefaultHealth, {100, 100, 250, 200, 300, 100, 100}},
    {cpt_InvulnerabilityTime, {1, 1, 1, 2, 3, 1, 1}},
    {cpt_ShockTime, {1.2, 1.2, 1, 1, 0, 1.2, 1.2}},
    {cpt_AutorespawnTime, {0, 0, 0, 5, 0, 0, 0}},
    {cpt_FriendlyFireWeapon1, {Off, Off, Off, On, On, On, Off}},
    {cpt_FriendlyFireWeapon2, {Off, Off, Off, On, On, On, Off}},
    {cpt_InverseMode, {Off, Off, Off, On, Off, Off, Off}},
    {cpt_IsActiveWeapon1, {On, On, On, On, On, On, On}},
    {cpt_TypeDamageWeapon1, {1, 5, 6, 7, 10, 3, 1}},
    {cpt_DamageWeapon1, {25, 25, 10, 100, Keep, 100, 25}},
    {cpt_RateOfFireWeapon1, {545, 300, 300, 200, Keep, 30, 545}},
    {cpt_InfiniteClipsWeapon1, {Off, On, On, Off, Keep, Off, Off}},
    {cpt_ClipsWeapon1, {10, Keep, Keep, 20, Keep, 4, 10}},
    {cpt_AmmoWeapon1, {30, 10, 999, 30, Keep, 10, 30}},
    {cpt_ShotsInAutoModeWeapon1, {3, 1, 1, 1, Keep, 1, 3}},
    {cpt_RechargeTimeWeapon1, {3, 1, 1, 1, Keep, 4, 3}},
    {cpt_IrPowerWeapon1, {60, 5, 60, 20, Keep, 100, 60}},
    {cpt_IsActiveWeapon2, {Off, On, Off, Off, Off, On, On}},
    {cpt_TypeDamageWeapon2, {Keep, 1, Keep, Keep, Keep, 4, 2}},
    {cpt_DamageWeapon2, {Keep, 25, Keep, Keep, Keep, 25, 100}},
    {cpt_RateOfFireWeapon2, {Keep, 545, Keep, Keep, Keep, 180, 100}},
    {cpt_InfiniteClipsWeapon2, {Keep, Off, Keep, Keep, Keep, Off, Off}},
    {cpt_ClipsWeapon2, {Keep, 10, Keep, Keep, Keep, 3, 3}},
    {cpt_AmmoWeapon2, {Keep, 30, Keep, Keep, Keep, 10, 1}},
    {cpt_ShotsInAutoModeWeapon2, {Keep, 3, Keep, Keep, Keep, 1, 1}},
    {cpt_RechargeTimeWeapon2, {Keep, 3, Keep, Keep, Keep, 1, 6}},
    {cpt_IrPowerWeapon2, {Keep, 60, Keep, Keep, Keep, 50, 30}},
};

// Each has a hostage value in PresetRows (on, type 10, off). A parameter added here needs one as
// well, or its locked line could keep an old value.
const TComplectParamType LockedParams[] = {cpt_IsActiveWeapon1, cpt_TypeDamageWeapon1, cpt_IsActiveWeapon2};

// A mode shows only some of these: TulexLines contains the first pair and NoTulexLines the other
// two, so users of the list must expect pairs without lines.
const TClipPair ClipPairList[] = {
    {cpt_InfiniteClips, cpt_DefaultClipsNumber},
    {cpt_InfiniteClipsWeapon1, cpt_ClipsWeapon1},
    {cpt_InfiniteClipsWeapon2, cpt_ClipsWeapon2},
};

// Looked up at each call, so the next text read follows a language switch. An active language must
// exist by then.
TCustomLang &Lang() { return *GetManagerLanguage()->ActiveLang(); }

} // namespace

// AKind is written only when the result is true, so test the result or set a fallback first, as
// RolePreset does.
bool ComplectParamComponentOf(TComplectParamType AParamType, TTypeVal ATypeVal, TComplectParamComponent &AKind)
{
    const TParamLine *line = ParamLineOf(AParamType);
    if (!line)
        return false;
    switch (line->Kind) {
    case lkNone: return false;
    case lkDamage: AKind = cpcComboboxUron; return true;
    case lkTypeDamage: AKind = cpcComboBoxTypeDamage; return true;
    case lkRole: AKind = cpcComboBoxRoleOfPlayer; return true;
    case lkTsop: AKind = cpcComboBoxYesNo; return true;
    // The only kind for which ATypeVal matters; every value type except TvFloat gets the integer
    // spin edit.
    case lkSpin: AKind = ATypeVal == TvFloat ? cpcSpinEdit_Float : cpcSpinEdit_Integer; return true;
    case lkCheck: AKind = cpcChecBox; return true;
    case lkTrack: AKind = cpcTrackBar; return true;
    }
    return false;
}

QString ComplectParamCaption(TComplectParamType AParamType)
{
    const TParamLine *line = ParamLineOf(AParamType);
    // A row can exist without a caption, as the left arm's does, so both pointers are tested
    // before the member is read.
    return line && line->Caption ? Lang().*(line->Caption) : QString();
}

std::span<const TComplectEditLine> ComplectEditLines(TAppType AAppType)
{
    // A value other than AptNoTulex falls through to the Tulex list, including one added to
    // TAppType later.
    if (AAppType == AptNoTulex)
        return NoTulexLines;
    return TulexLines;
}

QString ComplectEditHeaderText(const TComplectEditLine &ALine)
{
    if (ALine.Kind != TComplectEditLine::Header || !ALine.HeaderText)
        return QString();
    QString text = Lang().*(ALine.HeaderText);
    if (ALine.HeaderColon)
        text += QLatin1Char(':');
    return text;
}

QString RoleOfPlayerName(int ARole)
{
    const TCustomLang &l = Lang();
    // These numbers are also the columns of PresetRows, and the hostage's 4 must agree with
    // RoleHostage. Renumber all of them together.
    switch (ARole) {
    case 0: return l.DezeziEdit_RolePlayerG_default;
    case 1: return l.DezeziEdit_RolePlayerG_doctor;
    case 2: return l.DezeziEdit_RolePlayerG_vampire;
    case 3: return l.DezeziEdit_RolePlayerG_zomby;
    case 4: return l.DezeziEdit_RolePlayerG_hostage;
    case 5: return l.DezeziEdit_RolePlayerG_sniper;
    case 6: return l.DezeziEdit_RolePlayerG_stormrooper;
    default: return QString();
    }
}

// Takes the role's column from each row, drops Keep and converts damages. The hostage gets 10 of
// the 27 rows, with nothing for ammo or rate of fire, so those lines stay as they are.
std::vector<std::pair<TComplectParamType, QVariant>> RolePreset(int ARole)
{
    std::vector<std::pair<TComplectParamType, QVariant>> result;
    if (ARole < 0 || ARole >= RoleOfPlayerCount)
        return result;
    for (const TPresetRow &row : PresetRows) {
        const double value = row.Values[size_t(ARole)];
        // NaN is unequal even to itself, so comparing with Keep would never match.
        if (std::isnan(value))
            continue;
        TComplectParamComponent kind = cpcSeparator;
        // TvInt is a filler: the value type only separates the two spin edits, and here just the
        // damage list has to be recognised.
        ComplectParamComponentOf(row.ParamType, TvInt, kind);
        // The damage list works with codes, so a damage of 25 leaves as 9. Other values stay
        // doubles: a shock time of 1.2 is not rounded.
        if (kind == cpcComboboxUron)
            result.emplace_back(row.ParamType, QVariant(DamageToDamageCode(int(value))));
        else
            result.emplace_back(row.ParamType, QVariant(value));
    }
    return result;
}

std::span<const TComplectParamType> RoleLockedParams() { return LockedParams; }

std::span<const TClipPair> ClipPairs() { return ClipPairList; }

QStringList TypeDamageNames()
{
    const TCustomLang &l = Lang();
    // The position is the value, so append new types at the end. An entry inserted earlier would
    // shift the 5, 6, 7 and 10 that PresetRows uses for treatment, vampire, zombie and hostage.
    return {l.DezeziEdit_TypeDamageWeapon_Falcon,    l.DezeziEdit_TypeDamageWeapon_Automat,
            l.DezeziEdit_TypeDamageWeapon_Grenade,   l.DezeziEdit_TypeDamageWeapon_Sniper,
            l.DezeziEdit_TypeDamageWeapon_Gun,       l.DezeziEdit_TypeDamageWeapon_Treatment,
            l.DezeziEdit_TypeDamageWeapon_Vampire,   l.DezeziEdit_TypeDamageWeapon_Zombie,
            l.DezeziEdit_TypeDamageWeapon_RPK,       l.DezeziEdit_TypeDamageWeapon_Radiation,
            l.DezeziEdit_TypeDamageWeapon_Hostage};
}

QStringList TsopModeNames()
{
    const TCustomLang &l = Lang();
    // On is position 0 here, while a ticked check box is 1, so the two kinds of value must not be
    // exchanged.
    return {l.DezeziEdit_TsopMode_on, l.DezeziEdit_TsopMode_off};
}

QStringList DamageNames()
{
    QStringList names;
    // Going through the codes in order makes an item's position equal to its damage code, so the
    // code from RolePreset also works as the item index.
    for (int code = 0; code < 16; ++code)
        names << QString::number(DamageCodeToDamage(code));
    return names;
}

} // namespace tlx

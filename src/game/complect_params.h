#pragma once
// The settings a scenario gives the tagger kits: one kit parameter
// (TComplectValueParam), a set of the 67 parameters a kit receives
// (TComplectParams) and the scenario's 132 sets (TComplectParamsList: the
// general set, one per team, one per kit number). The parameters
// themselves are one table, complect_params.def. GUI thread only; a set
// and its parameters belong to the scenario that made them.

#include "foundation/exception.h"
#include "foundation/ini_files.h"
#include "foundation/types.h"

#include <QString>

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace tlx {

class TScenariy;

// Which parameter a value is; the kit settings editor finds its control by
// it. Ordinals are fixed.
enum TComplectParamType : int {
    cpt_ShotsInAutoMode = 0,
    cpt_IrStrength = 1,
    cpt_SoundVolume = 2,
    cpt_Damage = 3,
    cpt_ResolutionChangeShootMode = 4,
    cpt_InfiniteClips = 5,
    cpt_DefaultHealth = 6,
    cpt_FireRate = 7,
    cpt_DefaultClipsNumber = 8,
    cpt_DefaultAmmoNumber = 9,
    cpt_ShockTime = 10,
    cpt_InvulnerabilityTime = 11,
    cpt_ReloadTime = 12,
    cpt_AutorespawnTime = 13,
    cpt_InverseMode = 14,
    cpt_AutoreloadMode = 15,
    cpt_Tsop3DMode = 16,
    cpt_StateVobroOnHb = 17,
    cpt_RoleOfPlayer = 18,
    cpt_TouchSensorEnable = 19,
    cpt_DrawTimer = 20,
    cpt_DrawPlace = 21,
    cpt_RegeneratingHealth = 22,
    cpt_RegenerationPeriod = 23,
    cpt_TimeTillRegeneration = 24,
    cpt_BleedPeriod = 25,
    cpt_BleedDamage = 26,
    cpt_StateVibroOnTag = 27,
    cpt_TsopMode = 28,
    cpt_AutoTurnOffTimeout = 29,
    cpt_ShotsTillOverheat = 30,
    cpt_CooldownTimeOverheat = 31,
    cpt_AllowedHbOff = 32,
    cpt_DifferentialDamage = 33,
    cpt_IsActiveWeapon1 = 34,
    cpt_DamageWeapon1 = 35,
    cpt_TypeDamageWeapon1 = 36,
    cpt_RechargeTimeWeapon1 = 37,
    cpt_FriendlyFireWeapon1 = 38,
    cpt_InfiniteClipsWeapon1 = 39,
    cpt_ClipsWeapon1 = 40,
    cpt_AmmoWeapon1 = 41,
    cpt_ShotsInAutoModeWeapon1 = 42,
    cpt_RateOfFireWeapon1 = 43,
    cpt_IrPowerWeapon1 = 44,
    cpt_AutoreloadWeapon1 = 45,
    cpt_IsActiveWeapon2 = 46,
    cpt_DamageWeapon2 = 47,
    cpt_TypeDamageWeapon2 = 48,
    cpt_RechargeTimeWeapon2 = 49,
    cpt_FriendlyFireWeapon2 = 50,
    cpt_InfiniteClipsWeapon2 = 51,
    cpt_ClipsWeapon2 = 52,
    cpt_AmmoWeapon2 = 53,
    cpt_ShotsInAutoModeWeapon2 = 54,
    cpt_RateOfFireWeapon2 = 55,
    cpt_IrPowerWeapon2 = 56,
    cpt_AutoreloadWeapon2 = 57,
    cpt_Lumbago = 58,
    cpt_DamagePercentHead = 59,
    cpt_DamagePercentBodyBack = 60,
    cpt_DamagePercentBodyFfront = 61,
    cpt_DamagePercentLeftArm = 62,
    cpt_DamagePercentRightArm = 63,
    cpt_DamagePercentTagger = 64,
    cpt_TimeDestroyTagger = 65,
    cpt_BrightnessDisplay = 66,
};
inline constexpr int ComplectParamTypeCount = 67;

// The damage a damage code 0..15 stands for (1, 2, 4, 5, 7, 10, 15, 17, 20,
// 25, 30, 35, 40, 50, 75, 100); any other code stands for 1.
int DamageCodeToDamage(int ACode);
// The code of a damage in that table; a damage not in it gives code 0.
int DamageToDamageCode(int ADamage);

// A lookup that names what the program itself holds failed: a caller asked
// for something that cannot be there (class name "EAssertionFailed").
class EAssertionFailed : public Exception
{
public:
    explicit EAssertionFailed(const QString &AMessage) : Exception(AMessage, "EAssertionFailed") {}
};

// One kit parameter. The stored value (OrigValue) is always within
// OrigMinValue..OrigMaxValue; the editor shows it as EditValue (tenths of
// the stored value for TvFloat) and a kit is sent SendValue.
class TComplectValueParam
{
public:
    TComplectValueParam(TComplectParamType AParamType, int AKoeffUmnogen, TTypeVal ATypeVal, double ADefVal,
                        double AEditMinValue, double AEditMaxValue, double AOrigMinValue, double AOrigMaxValue);
    virtual ~TComplectValueParam() = default;
    TComplectValueParam(const TComplectValueParam &) = delete;
    TComplectValueParam &operator=(const TComplectValueParam &) = delete;

    double OrigValue() const { return FOrigValue; }
    // Clamped to the stored range.
    void SetOrigValue(double AValue);
    double OrigMinValue() const { return FOrigMinValue; }
    double OrigMaxValue() const { return FOrigMaxValue; }
    double EditMinValue() const { return FEditMinValue; }
    double EditMaxValue() const { return FEditMaxValue; }
    double DefVal() const { return FDefVal; }
    TTypeVal TypeVal() const { return FTypeVal; }
    int KoeffUmnogen() const { return FKoeffUmnogen; }
    TComplectParamType ParamType() const { return FParamType; }

    double EditValue() const;
    void SetEditValue(double AValue);
    // Stored value times the multiplier. Kits take it rounded to the
    // nearest integer (a half to the even one), or as a Boolean (not 0).
    double SendValue() const { return FOrigValue * FKoeffUmnogen; }
    // SendValue rounded as kits take it.
    int SendValueInt() const;
    bool SendValueBool() const { return SendValue() != 0; }

    // The edit value as decimal text with the locale's separator, as short
    // as the value allows ("3", "0.3").
    virtual QString AsEditString() const;
    // Reads an edit text in the locale's form; a text that is no number
    // gives the parameter its default.
    virtual void ToEditString(const QString &AValue);

    // Copies everything: type, ranges, default, value type, value and
    // multiplier.
    void Assign(const TComplectValueParam &Source);

private:
    TComplectParamType FParamType;
    int FKoeffUmnogen;
    TTypeVal FTypeVal;
    double FDefVal;
    double FEditMinValue;
    double FEditMaxValue;
    double FOrigMinValue;
    double FOrigMaxValue;
    double FOrigValue = 0;
};

// A parameter whose value is a damage code; the editor shows and takes the
// damage the code stands for.
class TComplectValueParamWithYron : public TComplectValueParam
{
public:
    using TComplectValueParam::TComplectValueParam;

    QString AsEditString() const override;
    // An integer damage (anything else counts as 0) becomes its code.
    void ToEditString(const QString &AValue) override;
};

// One row of the parameter table, for code that walks the parameters (the
// kit settings editor, the kit settings code).
struct TComplectParamRow
{
    TComplectParamType ParamType;
    const char *Key;
    double DefVal;
    int ReadDefault;
    double OrigMinValue;
    double OrigMaxValue;
    double EditMinValue;
    double EditMaxValue;
    TTypeVal TypeVal;
    int KoeffUmnogen;
    bool DamageCode;
};
// The 67 rows in file order.
std::span<const TComplectParamRow> ComplectParamRows();

// One set of kit parameters: the general set (ID 0), a team's (-1 red,
// -2 blue, -4 yellow, -3 green) or a kit's (1..127). Owns its parameters;
// the fields below point at them for as long as the set lives.
class TComplectParams
{
public:
    explicit TComplectParams(TScenariy *AScenariy, int AID = 0);
    ~TComplectParams();
    TComplectParams(const TComplectParams &) = delete;
    TComplectParams &operator=(const TComplectParams &) = delete;

    TScenariy *Scenariy() const { return FScenariy; }
    int ID() const { return FID; }

    // The parameter of a type, or of a row of the table (file order).
    TComplectValueParam *GetParam(TComplectParamType AParamType) const;
    TComplectValueParam *GetParamByIndex(int AIndex) const;
    static constexpr int ParamCount() { return ComplectParamTypeCount; }

    void Assign(const TComplectParams &Source);
    // Each key of the section as an integer, clamped on storing; a missing
    // key gives its reading default.
    void Load(const TMemIniFileLoad &AIni, const QString &ASection);
    // Each key with the stored value rounded (a half to the even integer);
    // the caller begins and ends the section.
    void Save(TMemIniFileSave &AIni, const QString &ASection) const;

#define TLX_COMPLECT_PARAM(Name, Key, Def, Read, Min, Max, EditMin, EditMax, Type, K, Class) \
    Class *Name##_ComplectParams = nullptr;
#include "game/complect_params.def"
#undef TLX_COMPLECT_PARAM

private:
    TScenariy *FScenariy;
    int FID;
    std::array<std::unique_ptr<TComplectValueParam>, ComplectParamTypeCount> FParams; // file order
    std::array<TComplectValueParam *, ComplectParamTypeCount> FByType{};
};

// The 132 sets of a scenario, in the order 0, -1, -2, -4, -3, 1..127.
class TComplectParamsList
{
public:
    explicit TComplectParamsList(TScenariy *AScenariy);
    ~TComplectParamsList();
    TComplectParamsList(const TComplectParamsList &) = delete;
    TComplectParamsList &operator=(const TComplectParamsList &) = delete;

    static constexpr int SetCount = 132;

    TScenariy *Scenariy() const { return FScenariy; }
    int ComplectCount() const { return int(FList.size()); }
    // Raises EListError outside 0..ComplectCount()-1.
    TComplectParams &GetComplectIndex(int AIndex) const;
    // Raises EAssertionFailed "Not found complect ID = <id>" for an ID
    // without a set.
    TComplectParams &GetComplectParams(int AID) const;

    // Pairs the sets by position.
    void Assign(const TComplectParamsList &Source);
    // Section "ComplectParams_<ID>" of each set.
    void LoadAll(const TMemIniFileLoad &AIni);
    void SaveAll(TMemIniFileSave &AIni) const;

    static QString SectionName(int AID);

private:
    TScenariy *FScenariy;
    std::vector<std::unique_ptr<TComplectParams>> FList;
};

} // namespace tlx

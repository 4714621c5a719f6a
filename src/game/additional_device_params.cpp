/*
 * Gives three kinds of device settings their defaults, copies them, and reads and writes them as
 * ini sections. Each kind has one key table, and the same four templates (LoadKeys, SaveKeys,
 * DefaultKeys, CopyKeys) walk it, so a row added to a table takes part in all four operations. The
 * active mode is kept outside the tables and is stored as text. Each list creates its sets with
 * device numbers from 1 and with defaults already applied; the number also names the set's ini
 * section. Saving a set means opening its section, writing the mode, then the table's keys in
 * order.
 */
#include "game/additional_device_params.h"

#include "foundation/exception.h"
#include "foundation/utils.h"

#include <array>
#include <type_traits>

namespace tlx {

namespace {

// ---- Modes --------------------------------------------------------------

const std::array<const char *, 9> DravikModeTexts = {"None",  "Vozdrogdenie", "Radiacija", "Aptechka", "Random",
                                                     "Basa",  "Arsenal",      "Flag",      "Bonus"};
// In these text tables the position is the mode's number and the text is what the ini file holds.
// Reordering changes the meaning of modes in memory, and respelling an entry makes existing files
// fall back to the default mode. "TrojnojZahvat" is mode 4 here.
const std::array<const char *, 6> KTKelmoModeTexts = {"None",           "ZahvatNaVremja", "ZahvatVistrelami",
                                                      "PeretjagivanieKanata", "TrojnojZahvat", "PodnjatijaFlaga"};
const std::array<const char *, 8> QVModeTexts = {"None",  "ControlPoint", "Bomb",      "Medicine",
                                                 "Ammo",  "Respawn",      "Radiation", "Base"};

// Index 0, "None", also stands for every number outside the table: with the eight QV texts, 7
// gives "Base" while 8 and -1 give "None". Such a mode is saved as "None" and comes back as 0, not
// as the default mode.
template <size_t N>
QString ModeToText(const std::array<const char *, N> &ATexts, int AMode)
{
    return QString::fromLatin1(AMode >= 1 && AMode < int(N) ? ATexts[AMode] : ATexts[0]);
}

// Searches from the start without regard to case, so "aptechka" gives 3 in the Dravik table.
// "None" is a real match and gives 0; ADefault is returned only for a text that stands nowhere in
// the table.
template <size_t N>
int TextToMode(const std::array<const char *, N> &ATexts, const QString &AText, int ADefault)
{
    for (int i = 0; i < int(N); ++i)
        if (AText.compare(QLatin1StringView(ATexts[i]), Qt::CaseInsensitive) == 0)
            return i;
    return ADefault;
}

// ---- Key tables -----------------------------------------------------------
// One row per key of a set's section after its mode, in writing order: how
// the value is written, its reading default, its built-in default, and the
// field it fills.

enum class TKeyKind { Int, Bool, DamageName };

// Ties one ini key to one field of P. All values pass through int, whatever the field's own type,
// so a single row type serves numbers, flags and damage codes. The accessors are plain function
// pointers, which works because the lambdas in the macros below capture nothing.
template <class P>
struct TDeviceKey
{
    // Part of the file format: a renamed key is no longer found in existing files, and its field
    // then takes the reading default. Converted as Latin-1, so keep it to such characters.
    const char *Key;
    TKeyKind Kind;
    // The value LoadKeys uses when the file lacks the key. DamageName rows do not use it in
    // loading: their fallback comes from MilesNameToDamageIndex, so changing this number there has
    // no effect.
    int Read;
    // The value DefaultKeys gives to a new set. It may differ from Read: a DamageName row with 3
    // and 1 starts at code 1 in a new set, but gets code 3 from a file without the key. For
    // DamageName rows this is a code, not a name.
    int New;
    int (*Get)(const P &);
    void (*Set)(P &, int);
};

// For a field inside one of the set's messages. Field is pasted onto Get and Set, so Mode calls
// GetMode and SetMode, and the message class must have both. The int is cast to the getter's own
// return type, which lets enum and bool fields share the row type; the getter inside decltype is
// not called. The cast makes no range check.
#define TLX_MSG_KEY(P, Key, Kind, Msg, Field, Read, New)                                                      \
    TDeviceKey<P>{Key, TKeyKind::Kind, Read, New, [](const P &p) { return int(p.Msg->Get##Field()); },        \
                  [](P &p, int v) { p.Msg->Set##Field(static_cast<std::decay_t<decltype(p.Msg->Get##Field())>>(v)); }}
// For an int that is a direct member of the set, outside its messages. It has no Kind argument, as
// such rows are always written as integers.
#define TLX_INT_KEY(P, Key, Field, Read, New)                                                                 \
    TDeviceKey<P>{Key, TKeyKind::Int, Read, New, [](const P &p) { return p.Field; }, [](P &p, int v) { p.Field = v; }}

// Sets the field of every row whether or not its key is in the file, so no earlier value of such a
// field survives a load. The array is taken by reference to let the compiler deduce N; adding a
// row needs no count to be changed.
template <class P, size_t N>
void LoadKeys(P &AParams, const TDeviceKey<P> (&AKeys)[N], const TMemIniFileLoad &AIni, const QString &ASection)
{
    for (const TDeviceKey<P> &k : AKeys) {
        const QString key = QString::fromLatin1(k.Key);
        switch (k.Kind) {
        case TKeyKind::Int:
            k.Set(AParams, AIni.ReadInteger(ASection, key, k.Read));
            break;
        case TKeyKind::Bool:
            // The int defaults are turned into bool for the reader and the result back into 0 or 1
            // for Set.
            k.Set(AParams, AIni.ReadBool(ASection, key, k.Read != 0) ? 1 : 0);
            break;
        case TKeyKind::DamageName:
            // An absent key or an unknown name gives code 3.
            k.Set(AParams, MilesNameToDamageIndex(AIni.ReadString(ASection, key, QString())));
            break;
        }
    }
}

// Writes into whatever section is open, so the caller must have begun one. Every row is written,
// also when its value equals the default; a saved file therefore does not depend on later changes
// to the defaults.
template <class P, size_t N>
void SaveKeys(const P &AParams, const TDeviceKey<P> (&AKeys)[N], TMemIniFileSave &AIni)
{
    for (const TDeviceKey<P> &k : AKeys) {
        const QString key = QString::fromLatin1(k.Key);
        switch (k.Kind) {
        case TKeyKind::Int:
            AIni.WriteInteger(key, k.Get(AParams));
            break;
        case TKeyKind::Bool:
            AIni.WriteBool(key, k.Get(AParams) != 0);
            break;
        case TKeyKind::DamageName:
            // The file holds the damage name instead of the code. A code survives saving and
            // loading only if MilesNameToDamageIndex maps this name back to it.
            AIni.WriteString(key, DamageIndexToMilesName(k.Get(AParams)));
            break;
        }
    }
}

// Uses New, not Read, so the result can differ from loading an empty file. Fields without a row
// keep the value they had.
template <class P, size_t N>
void DefaultKeys(P &AParams, const TDeviceKey<P> (&AKeys)[N])
{
    for (const TDeviceKey<P> &k : AKeys)
        k.Set(AParams, k.New);
}

// Copies value by value into the target's own messages, so the two sets do not come to share a
// message object. A field without a row is not copied; Assign has to do that itself.
template <class P, size_t N>
void CopyKeys(P &ATarget, const P &ASource, const TDeviceKey<P> (&AKeys)[N])
{
    for (const TDeviceKey<P> &k : AKeys)
        k.Set(ATarget, k.Get(ASource));
}

using D = TDravikParams;
// The key and the field need not have the same name: "SettingsAmmoModeMessage_AmmoAddNumber" fills
// AmmoAddNumberCode. Spellings such as "GiveCommadnsOnColor" and "Baze" are what the files
// contain, so they must stay. NumberHealthRadTake is stored as a name for the radiation and base
// messages but as a plain number for the control point and random messages; changing the kind of a
// row changes how existing files are read.
const TDeviceKey<D> DravikKeys[] = {
    TLX_INT_KEY(D, "SetIRstrength", SetIRstrength, 50, 50),
    TLX_MSG_KEY(D, "SettingsRadiationOrMedicineMode_Mode", Int, SettingsRadiationOrMedicineMode, Mode, 2, 2),
    TLX_MSG_KEY(D, "SettingsRadiationOrMedicineMode_CpHealth", Int, SettingsRadiationOrMedicineMode, CpHealth, 5, 5),
    TLX_MSG_KEY(D, "SettingsRadiationOrMedicineMode_NumberHealthRadTake", DamageName, SettingsRadiationOrMedicineMode, NumberHealthRadTakeCode, 3, 1),
    TLX_MSG_KEY(D, "SettingsRadiationOrMedicineMode_SendRadiationTime", Int, SettingsRadiationOrMedicineMode, SendRadiationTime, 10, 10),
    TLX_MSG_KEY(D, "SettingsRadiationOrMedicineMode_NumberHealthAdd", DamageName, SettingsRadiationOrMedicineMode, NumberHealthAddCode, 3, 1),
    TLX_MSG_KEY(D, "SettingsRadiationOrMedicineMode_SendMedicineTime", Int, SettingsRadiationOrMedicineMode, SendMedicineTime, 10, 10),
    TLX_MSG_KEY(D, "SettingsRadiationOrMedicineMode_TeamColorOperate", Int, SettingsRadiationOrMedicineMode, TeamColorOperate, 4, 4),
    TLX_MSG_KEY(D, "SettingsRadiationOrMedicineMode_InactivityPeriod", Int, SettingsRadiationOrMedicineMode, InactivityPeriod, 10, 10),
    TLX_MSG_KEY(D, "SettingsRespawnModeMessage_CpHealth", Int, SettingsRespawnModeMessage, CpHealth, 5, 5),
    TLX_MSG_KEY(D, "SettingsRespawnModeMessage_SendRespawnTime", Int, SettingsRespawnModeMessage, SendRespawnTime, 10, 10),
    TLX_MSG_KEY(D, "SettingsRespawnModeMessage_GiveCommadnsOnColor", Int, SettingsRespawnModeMessage, GiveCommadnsOnColor, 0, 0),
    TLX_MSG_KEY(D, "SettingsRespawnModeMessage_TeamColorOperate", Int, SettingsRespawnModeMessage, TeamColorOperate, 4, 4),
    TLX_MSG_KEY(D, "SettingsRespawnModeMessage_InactivityPeriod", Int, SettingsRespawnModeMessage, InactivityPeriod, 10, 10),
    TLX_MSG_KEY(D, "SettingsAmmoModeMessage_CpHealth", Int, SettingsAmmoModeMessage, CpHealth, 5, 5),
    TLX_MSG_KEY(D, "SettingsAmmoModeMessage_AmmoAddNumber", Int, SettingsAmmoModeMessage, AmmoAddNumberCode, 5, 5),
    TLX_MSG_KEY(D, "SettingsAmmoModeMessage_ClipsAddNumber", Int, SettingsAmmoModeMessage, ClipsAddNumberCode, 1, 1),
    TLX_MSG_KEY(D, "SettingsAmmoModeMessage_SendAmmoTime", Int, SettingsAmmoModeMessage, SendAmmoTime, 10, 10),
    TLX_MSG_KEY(D, "SettingsAmmoModeMessage_GiveCommandAuto", Int, SettingsAmmoModeMessage, GiveCommandAuto, 0, 0),
    TLX_MSG_KEY(D, "SettingsAmmoModeMessage_GiveAmmoOrClips", Int, SettingsAmmoModeMessage, GiveAmmoOrClips, 1, 1),
    TLX_MSG_KEY(D, "SettingsAmmoModeMessage_InactivityPeriod", Int, SettingsAmmoModeMessage, InactivityPeriod, 10, 10),
    TLX_MSG_KEY(D, "SettingsControlPointMessage_CpHealth", Int, SettingsControlPointMessage, CpHealth, 0, 0),
    TLX_MSG_KEY(D, "SettingsControlPointMessage_RadiationMode", Int, SettingsControlPointMessage, RadiationMode, 0, 0),
    TLX_MSG_KEY(D, "SettingsControlPointMessage_NumberHealthRadTake", Int, SettingsControlPointMessage, NumberHealthRadTakeCode, 0, 0),
    TLX_MSG_KEY(D, "SettingsControlPointMessage_SendRadiationTime", Int, SettingsControlPointMessage, SendRadiationTime, 0, 0),
    TLX_MSG_KEY(D, "SettingsControlPointMessage_InactivityPeriod", Int, SettingsControlPointMessage, InactivityPeriod, 0, 0),
    TLX_MSG_KEY(D, "SettingsBazeModeMessage_CpHealth", Int, SettingsBazeModeMessage, CpHealth, 5, 5),
    TLX_MSG_KEY(D, "SettingsBazeModeMessage_InactivityPeriod", Int, SettingsBazeModeMessage, InactivityPeriod, 10, 10),
    TLX_MSG_KEY(D, "SettingsBazeModeMessage_SendBazeActivationTime", Int, SettingsBazeModeMessage, SendBazeActivationTime, 10, 10),
    TLX_MSG_KEY(D, "SettingsBazeModeMessage_TeamColorOperate", Int, SettingsBazeModeMessage, TeamColorOperate, 1, 1),
    TLX_MSG_KEY(D, "SettingsBazeModeMessage_NumberHealthRadTake", DamageName, SettingsBazeModeMessage, NumberHealthRadTakeCode, 3, 1),
    TLX_MSG_KEY(D, "SettingsRandomModeMessage_CpHealth", Int, SettingsRandomModeMessage, CpHealth, 5, 5),
    TLX_MSG_KEY(D, "SettingsRandomModeMessage_InactivityPeriod", Int, SettingsRandomModeMessage, InactivityPeriod, 10, 10),
    TLX_MSG_KEY(D, "SettingsRandomModeMessage_SendRandomTime", Int, SettingsRandomModeMessage, SendRandomTime, 10, 10),
    TLX_MSG_KEY(D, "SettingsRandomModeMessage_NumberHealthRadTake", Int, SettingsRandomModeMessage, NumberHealthRadTakeCode, 1, 1),
    TLX_MSG_KEY(D, "SettingsBonusModeMessage_CpHealth", Int, SettingsBonusModeMessage, CpHealth, 5, 5),
    TLX_MSG_KEY(D, "SettingsBonusModeMessage_InactivityPeriod", Int, SettingsBonusModeMessage, InactivityPeriod, 10, 10),
    TLX_MSG_KEY(D, "SettingsBonusModeMessage_SendBonusTime", Int, SettingsBonusModeMessage, SendBonusTime, 10, 10),
    TLX_MSG_KEY(D, "SettingsFlagModeMessage_FlagsCount", Int, SettingsFlagModeMessage, FlagsCount, 5, 5),
    TLX_MSG_KEY(D, "SettingsFlagModeMessage_CooldownTime", Int, SettingsFlagModeMessage, CooldownTime, 5, 5),
    TLX_MSG_KEY(D, "SettingsFlagModeMessage_OwnerTeamColor", Int, SettingsFlagModeMessage, OwnerTeamColor, 0, 0),
    TLX_MSG_KEY(D, "SettingsFlagModeMessage_SendRespawnTime", Int, SettingsFlagModeMessage, SendRespawnTime, 5, 5),
};

// The five capture messages share their keys; the first is the capture
// time or the health of the point.
#define TLX_KTK_KEYS(Prefix, Msg, FirstKey, FirstField, FirstValue)                                                \
    TLX_MSG_KEY(K, Prefix FirstKey, Int, Msg, FirstField, FirstValue, FirstValue),                                 \
    TLX_MSG_KEY(K, Prefix "NumberHealthRadTake", DamageName, Msg, NumberHealthRadTakeCode, 3, 1),                  \
    TLX_MSG_KEY(K, Prefix "SendRadiationTime", Int, Msg, SendRadiationTime, 3, 3),                                 \
    TLX_MSG_KEY(K, Prefix "CanToReactive", Bool, Msg, CanToReactive, 0, 0),                                        \
    TLX_MSG_KEY(K, Prefix "InactivityPeriod", Int, Msg, InactivityPeriod, 5, 5)

using K = TKTKelmoParams;
// Adjacent string literals join into the key, so the prefix "SettingsTimeCaptureMode_" with
// "CaptureTime" gives "SettingsTimeCaptureMode_CaptureTime". Each TLX_KTK_KEYS line makes five
// rows, 28 in all with the three above them. The last argument is both the reading and the
// built-in default of the first key: 5 for four of the messages, 1 for the flag capture.
const TDeviceKey<K> KTKelmoKeys[] = {
    TLX_INT_KEY(K, "IRstrengthKTKelmo", SetIRstrength, 50, 50),
    TLX_INT_KEY(K, "VolumeKTKelmo", SetVolume, 50, 50),
    TLX_INT_KEY(K, "LightValueKTKelmo", SetLightValue, 50, 50),
    TLX_KTK_KEYS("SettingsTimeCaptureMode_", SettingsTimeCaptureMessage, "CaptureTime", CaptureTime, 5),
    TLX_KTK_KEYS("SettingsCaptureByShotMode_", SettingsCaptureByShotMessage, "CpHealth", CpHealth, 5),
    TLX_KTK_KEYS("SettingsTugOfWarMode_", SettingsTugOfWarMessage, "CaptureTime", CaptureTime, 5),
    TLX_KTK_KEYS("SettingsThreePersonMode_", SettingsThreePersonMessage, "CaptureTime", CaptureTime, 5),
    TLX_KTK_KEYS("SettingsCaptureFlagMode_", SettingsCaptureFlagMessage, "CpHealth", CpHealth, 1),
};

using Q = TQVParams;
// Many keys are the same as in DravikKeys; they do not clash because each set has its own section.
// The rows are not interchangeable, though: the control point's NumberHealthRadTake is a damage
// name here and starts at code 0, and GiveCommandAuto defaults to 1 instead of 0. The _Min and
// _Sec rows of the bomb settings are members of the set, stored beside the message's own
// InactivityPeriod, CaptureTime and DelayedTimer. The table derives neither from the other, so
// code that changes one must keep the other in step.
const TDeviceKey<Q> QVKeys[] = {
    TLX_INT_KEY(Q, "SetIRstrength", SetIRstrength, 50, 50),
    // A new set is silent until the operator sets a volume; a file of an
    // older version without the key plays at 30.
    TLX_INT_KEY(Q, "VolumeQV", SetVolume, 30, 0),
    TLX_MSG_KEY(Q, "SettingsRadiationOrMedicineMode_Mode", Int, SettingsRadiationOrMedicineModeMessage, Mode, 6, 6),
    TLX_MSG_KEY(Q, "SettingsRadiationOrMedicineMode_CpHealth", Int, SettingsRadiationOrMedicineModeMessage, CpHealth, 5, 5),
    TLX_MSG_KEY(Q, "SettingsRadiationOrMedicineMode_NumberHealthRadTake", DamageName, SettingsRadiationOrMedicineModeMessage, NumberHealthRadTakeCode, 3, 1),
    TLX_MSG_KEY(Q, "SettingsRadiationOrMedicineMode_SendRadiationTime", Int, SettingsRadiationOrMedicineModeMessage, SendRadiationTime, 10, 10),
    TLX_MSG_KEY(Q, "SettingsRadiationOrMedicineMode_NumberHealthAdd", DamageName, SettingsRadiationOrMedicineModeMessage, NumberHealthAddCode, 3, 1),
    TLX_MSG_KEY(Q, "SettingsRadiationOrMedicineMode_SendMedicineTime", Int, SettingsRadiationOrMedicineModeMessage, SendMedicineTime, 10, 10),
    TLX_MSG_KEY(Q, "SettingsRadiationOrMedicineMode_TeamColorOperate", Int, SettingsRadiationOrMedicineModeMessage, TeamColorOperate, 4, 4),
    TLX_MSG_KEY(Q, "SettingsRadiationOrMedicineMode_InactivityPeriod", Int, SettingsRadiationOrMedicineModeMessage, InactivityPeriod, 10, 10),
    TLX_MSG_KEY(Q, "SettingsRespawnModeMessage_CpHealth", Int, SettingsRespawnModeMessage, CpHealth, 5, 5),
    TLX_MSG_KEY(Q, "SettingsRespawnModeMessage_SendRespawnTime", Int, SettingsRespawnModeMessage, SendRespawnTime, 10, 10),
    TLX_MSG_KEY(Q, "SettingsRespawnModeMessage_GiveCommadnsOnColor", Int, SettingsRespawnModeMessage, GiveCommadnsOnColor, 0, 0),
    TLX_MSG_KEY(Q, "SettingsRespawnModeMessage_TeamColorOperate", Int, SettingsRespawnModeMessage, TeamColorOperate, 4, 4),
    TLX_MSG_KEY(Q, "SettingsRespawnModeMessage_InactivityPeriod", Int, SettingsRespawnModeMessage, InactivityPeriod, 10, 10),
    TLX_MSG_KEY(Q, "SettingsAmmoModeMessage_CpHealth", Int, SettingsAmmoModeMessage, CpHealth, 5, 5),
    TLX_MSG_KEY(Q, "SettingsAmmoModeMessage_AmmoAddNumber", Int, SettingsAmmoModeMessage, AmmoAddNumberCode, 5, 5),
    TLX_MSG_KEY(Q, "SettingsAmmoModeMessage_ClipsAddNumber", Int, SettingsAmmoModeMessage, ClipsAddNumberCode, 1, 1),
    TLX_MSG_KEY(Q, "SettingsAmmoModeMessage_SendAmmoTime", Int, SettingsAmmoModeMessage, SendAmmoTime, 10, 10),
    TLX_MSG_KEY(Q, "SettingsAmmoModeMessage_GiveCommandAuto", Int, SettingsAmmoModeMessage, GiveCommandAuto, 1, 1),
    TLX_MSG_KEY(Q, "SettingsAmmoModeMessage_GiveAmmoOrClips", Int, SettingsAmmoModeMessage, GiveAmmoOrClips, 1, 1),
    TLX_MSG_KEY(Q, "SettingsAmmoModeMessage_InactivityPeriod", Int, SettingsAmmoModeMessage, InactivityPeriod, 10, 10),
    TLX_MSG_KEY(Q, "SettingsControlPointMessage_CpHealth", Int, SettingsControlPointModeMessage, CpHealth, 5, 5),
    TLX_MSG_KEY(Q, "SettingsControlPointMessage_RadiationMode", Int, SettingsControlPointModeMessage, RadiationMode, 2, 2),
    TLX_MSG_KEY(Q, "SettingsControlPointMessage_NumberHealthRadTake", DamageName, SettingsControlPointModeMessage, NumberHealthRadTakeCode, 3, 0),
    TLX_MSG_KEY(Q, "SettingsControlPointMessage_SendRadiationTime", Int, SettingsControlPointModeMessage, SendRadiationTime, 0, 0),
    TLX_MSG_KEY(Q, "SettingsControlPointMessage_InactivityPeriod", Int, SettingsControlPointModeMessage, InactivityPeriod, 0, 0),
    TLX_MSG_KEY(Q, "SettingsBaseModeMessage_CpHealth", Int, SettingsBaseModeMessage, CpHealth, 5, 5),
    TLX_MSG_KEY(Q, "SettingsBaseModeMessage_InactivityPeriod", Int, SettingsBaseModeMessage, InactivityPeriod, 10, 10),
    TLX_MSG_KEY(Q, "SettingsBaseModeMessage_SendBazeActivationTime", Int, SettingsBaseModeMessage, SendBazeActivationTime, 10, 10),
    TLX_MSG_KEY(Q, "SettingsBaseModeMessage_TeamColorOperate", Int, SettingsBaseModeMessage, TeamColorOperate, 1, 1),
    TLX_MSG_KEY(Q, "SettingsBaseModeMessage_NumberHealthRadTake", DamageName, SettingsBaseModeMessage, NumberHealthRadTakeCode, 3, 1),
    TLX_MSG_KEY(Q, "SettingsBombeModeMessage_ActivateTeamHealth", Int, SettingsBombeModeMessage, ActivateTeamHealth, 5, 5),
    TLX_MSG_KEY(Q, "SettingsBombeModeMessage_DeactivateTeamHealth", Int, SettingsBombeModeMessage, DeactivateTeamHealth, 1, 1),
    TLX_MSG_KEY(Q, "SettingsBombeModeMessage_InactivityPeriod", Int, SettingsBombeModeMessage, InactivityPeriod, 3, 3),
    TLX_INT_KEY(Q, "SettingsBombeModeMessage_InactivityPeriod_Min", Bomb_InactivityPeriod_Min, 1, 1),
    TLX_INT_KEY(Q, "SettingsBombeModeMessage_InactivityPeriod_Sec", Bomb_InactivityPeriod_Sec, 0, 0),
    TLX_MSG_KEY(Q, "SettingsBombeModeMessage_ActivateTeamColor", Int, SettingsBombeModeMessage, ActivateTeamColor, 1, 1),
    TLX_MSG_KEY(Q, "SettingsBombeModeMessage_DeactivateTeamColor", Int, SettingsBombeModeMessage, DeactivateTeamColor, 2, 2),
    TLX_MSG_KEY(Q, "SettingsBombeModeMessage_CaptureTime", Int, SettingsBombeModeMessage, CaptureTime, 1, 1),
    TLX_MSG_KEY(Q, "SettingsBombeModeMessage_DelayedTimer", Int, SettingsBombeModeMessage, DelayedTimer, 0, 0),
    TLX_INT_KEY(Q, "SettingsBombeModeMessage_CaptureTime_Min", CaptureTime_Min, 1, 1),
    TLX_INT_KEY(Q, "SettingsBombeModeMessage_CaptureTime_Sec", CaptureTime_Sec, 0, 0),
    TLX_INT_KEY(Q, "SettingsBombeModeMessage_DelayedTimer_Min", DelayedTimer_Min, 0, 0),
    TLX_INT_KEY(Q, "SettingsBombeModeMessage_DelayedTimer_Sec", DelayedTimer_Sec, 0, 0),
    TLX_INT_KEY(Q, "SettingsBombeModeMessage_WhoKillByWiFi", WhoKillByWiFi, 0, 0),
};

#undef TLX_KTK_KEYS
#undef TLX_MSG_KEY
#undef TLX_INT_KEY

// The keys of the active mode, one per kind. They stand outside the tables because the value is
// looked up in a text table, and SaveAll writes them first in the section.
const QString DravikModeKey = QStringLiteral("ActiveDravikMode");
const QString KTKelmoModeKey = QStringLiteral("ActiveKTKelmoMode");
const QString QVModeKey = QStringLiteral("ActiveQVMode");

// Device numbers start at 1, so number 1 is element 0. Zero, a negative number or one past the end
// gives null, which the caller must test for.
template <class P>
P *ByID(const std::vector<std::unique_ptr<P>> &AList, int ADeviceID)
{
    return ADeviceID >= 1 && ADeviceID <= int(AList.size()) ? AList[ADeviceID - 1].get() : nullptr;
}

// Counts from 0, unlike ByID, and throws instead of returning null, so its result needs no test.
template <class P>
P &ByIndex(const std::vector<std::unique_ptr<P>> &AList, int AIndex)
{
    // The size is cast to int to keep the comparison signed.
    if (AIndex < 0 || AIndex >= int(AList.size()))
        throw EListError::IndexOutOfBounds(AIndex);
    return *AList[AIndex];
}

// Numbers the sets 1 to ACount in list order, which is what ByID relies on. Defaults are applied
// at once, so a list that is never loaded still holds complete settings.
template <class P>
void MakeSets(std::vector<std::unique_ptr<P>> &AList, int ACount)
{
    AList.reserve(ACount);
    for (int id = 1; id <= ACount; ++id) {
        AList.push_back(std::make_unique<P>(id));
        AList.back()->SetDefaultParams();
    }
}

// Pairs the sets by position and stops at the end of the shorter list; further target sets keep
// their values. The sets are changed in place, so pointers handed out earlier stay valid.
template <class P>
void AssignSets(std::vector<std::unique_ptr<P>> &ATarget, const std::vector<std::unique_ptr<P>> &ASource)
{
    for (size_t i = 0; i < ATarget.size() && i < ASource.size(); ++i)
        ATarget[i]->Assign(*ASource[i]);
}

} // namespace

QString DravikModeToText(int AMode) { return ModeToText(DravikModeTexts, AMode); }
TDravikMode TextToDravikMode(const QString &AText, TDravikMode ADefault)
{
    // The enum goes through int and back, so its values must match the positions in
    // DravikModeTexts. An added mode needs its text at the same position.
    return TDravikMode(TextToMode(DravikModeTexts, AText, ADefault));
}
QString KTKelmoModeToText(int AMode) { return ModeToText(KTKelmoModeTexts, AMode); }
TKTKelmoMode TextToKTKelmoMode(const QString &AText, TKTKelmoMode ADefault)
{
    // Relies on the same match between TKTKelmoMode and its text table.
    return TKTKelmoMode(TextToMode(KTKelmoModeTexts, AText, ADefault));
}
QString QVModeToText(int AMode) { return ModeToText(QVModeTexts, AMode); }
TQVMode TextToQVMode(const QString &AText, TQVMode ADefault)
{
    // Here too the number found is cast straight to the enum, so TQVMode and QVModeTexts must be
    // kept in the same order.
    return TQVMode(TextToMode(QVModeTexts, AText, ADefault));
}

// ---- TDravikParams ------------------------------------------------------------

TDravikParams::TDravikParams(int ADeviceID)
    : fDeviceID(ADeviceID)
    , SettingsRadiationOrMedicineMode(NewSettingsRadiationOrMedicineModeMessage())
    , SettingsRespawnModeMessage(NewSettingsRespawnModeMessage())
    , SettingsAmmoModeMessage(NewSettingsAmmoModeMessage())
    , SettingsControlPointMessage(NewSettingsControlPointMessage())
    , SettingsBazeModeMessage(NewSettingsBazeModeMessage())
    , SettingsRandomModeMessage(NewSettingsRandomModeMessage())
    , SettingsFlagModeMessage(NewSettingsCtfModeMessage())
    , SettingsBonusModeMessage(NewSettingsBonusModeMessage())
{
}

// Device 3 gives "Dravik3". Loading and saving both use this name, so changing it cuts existing
// files off from their settings.
QString TDravikParams::SectionName() const { return QStringLiteral("Dravik") + QString::number(fDeviceID); }

// The mode has no row in the table and is set here separately. CanToReactive of the base message
// has none either and is left as it was.
void TDravikParams::SetDefaultParams()
{
    ActiveDravikMode = utmRadiacija;
    DefaultKeys(*this, DravikKeys);
}

// The device number is not copied, so the target keeps its own section: set 1 assigned to set 4 is
// still saved as "Dravik4".
void TDravikParams::Assign(const TDravikParams &Source)
{
    ActiveDravikMode = Source.ActiveDravikMode;
    CopyKeys(*this, Source, DravikKeys);
    // Not stored in the file, but part of the message all the same.
    SettingsBazeModeMessage->SetCanToReactive(Source.SettingsBazeModeMessage->GetCanToReactive());
}

void TDravikParams::LoadAll(const TMemIniFileLoad &AIni)
{
    const QString section = SectionName();
    // A text that names no mode gives utmRadiacija, while a stored "None" is a valid mode and is
    // kept.
    ActiveDravikMode = TextToDravikMode(AIni.ReadString(section, DravikModeKey, QString()), utmRadiacija);
    // CanToReactive of the base message has no key, so a load leaves it unchanged.
    LoadKeys(*this, DravikKeys, AIni, section);
}

void TDravikParams::SaveAll(TMemIniFileSave &AIni) const
{
    // Must come before the writes below, which name only a key and no section.
    AIni.BeginSection(SectionName());
    AIni.WriteString(DravikModeKey, DravikModeToText(ActiveDravikMode));
    SaveKeys(*this, DravikKeys, AIni);
    // Closes the section before the next set begins its own; TQVParams::SaveAll has no such call,
    // and the files differ in layout accordingly.
    AIni.EndSection();
}

// ---- TKTKelmoParams -----------------------------------------------------------

TKTKelmoParams::TKTKelmoParams(int ADeviceID)
    : fDeviceID(ADeviceID)
    , SettingsTimeCaptureMessage(NewSettingsTimeCaptureMessage())
    , SettingsCaptureByShotMessage(NewSettingsCaptureByShotMessage())
    , SettingsTugOfWarMessage(NewSettingsTugOfWarMessage())
    , SettingsThreePersonMessage(NewSettingsThreePersonMessage())
    , SettingsCaptureFlagMessage(NewSettingsCaptureFlagMessage())
{
}

QString TKTKelmoParams::SectionName() const { return QStringLiteral("KTKelmo") + QString::number(fDeviceID); }

// The starting mode here is also the fallback in LoadAll; change the two together.
void TKTKelmoParams::SetDefaultParams()
{
    ActiveKTKelmoMode = ktkmZahvatNaVremja;
    DefaultKeys(*this, KTKelmoKeys);
}

// Needs no extra line for CanToReactive, unlike the other two kinds, because all five capture
// messages have a table row for it.
void TKTKelmoParams::Assign(const TKTKelmoParams &Source)
{
    ActiveKTKelmoMode = Source.ActiveKTKelmoMode;
    CopyKeys(*this, Source, KTKelmoKeys);
}

void TKTKelmoParams::LoadAll(const TMemIniFileLoad &AIni)
{
    const QString section = SectionName();
    // The fallback text is deliberately no entry of KTKelmoModeTexts, so an absent key ends in
    // ktkmZahvatNaVremja just as an unknown text does.
    ActiveKTKelmoMode = TextToKTKelmoMode(AIni.ReadString(section, KTKelmoModeKey, QStringLiteral("Default_ActiveKTKelmoMode")),
                                          ktkmZahvatNaVremja);
    LoadKeys(*this, KTKelmoKeys, AIni, section);
}

void TKTKelmoParams::SaveAll(TMemIniFileSave &AIni) const
{
    AIni.BeginSection(SectionName());
    // A mode outside the text table is written as "None".
    AIni.WriteString(KTKelmoModeKey, KTKelmoModeToText(ActiveKTKelmoMode));
    SaveKeys(*this, KTKelmoKeys, AIni);
    AIni.EndSection();
}

// ---- TQVParams ------------------------------------------------------------------

TQVParams::TQVParams(int ADeviceID)
    : fDeviceID(ADeviceID)
    , SettingsRadiationOrMedicineModeMessage(NewSettingsRadiationOrMedicineModeMessage())
    , SettingsRespawnModeMessage(NewSettingsRespawnModeMessage())
    , SettingsAmmoModeMessage(NewSettingsAmmoModeMessage())
    , SettingsControlPointModeMessage(NewSettingsControlPointMessage())
    , SettingsBaseModeMessage(NewSettingsBazeModeMessage())
    , SettingsBombeModeMessage(NewSettingsBombModeMessage())
{
}

QString TQVParams::SectionName() const { return QStringLiteral("QV") + QString::number(fDeviceID); }

void TQVParams::SetDefaultParams()
{
    ActiveQVMode = qvmRadiationMode;
    // Leaves the volume at 0. Loading afterwards from a file without "VolumeQV" raises it to 30,
    // since LoadKeys does not keep the value set here.
    DefaultKeys(*this, QVKeys);
}

void TQVParams::Assign(const TQVParams &Source)
{
    ActiveQVMode = Source.ActiveQVMode;
    CopyKeys(*this, Source, QVKeys);
    // The base message's CanToReactive has no row in QVKeys, so CopyKeys passes it by; without
    // this line a copied set could behave differently from its source.
    SettingsBaseModeMessage->SetCanToReactive(Source.SettingsBaseModeMessage->GetCanToReactive());
}

void TQVParams::LoadAll(const TMemIniFileLoad &AIni)
{
    const QString section = SectionName();
    ActiveQVMode = TextToQVMode(AIni.ReadString(section, QVModeKey, QString()), qvmRadiationMode);
    // Also fills the bomb's minute and second members, each from its own key, without comparing
    // them with the message's times.
    LoadKeys(*this, QVKeys, AIni, section);
}

// The section stays open at the end; the BeginSection of the next set, or of whatever is saved
// next, follows directly.
void TQVParams::SaveAll(TMemIniFileSave &AIni) const
{
    AIni.BeginSection(SectionName());
    AIni.WriteString(QVModeKey, QVModeToText(ActiveQVMode));
    SaveKeys(*this, QVKeys, AIni);
    // The next section follows at once: existing files are laid out so.
}

// ---- Lists ------------------------------------------------------------------------

TDravikParamsList::TDravikParamsList(TScenariy *AScenariy) : FScenariy(AScenariy) { MakeSets(FList, Count); }
TDravikParamsList::~TDravikParamsList() = default;
TDravikParams *TDravikParamsList::GetDravikByID(int ADeviceID) const { return ByID(FList, ADeviceID); }
// Index 0 is the set of device 1, so a device number must not be passed here.
TDravikParams &TDravikParamsList::GetDravikByIndex(int AIndex) const { return ByIndex(FList, AIndex); }
// Only the settings are copied; FScenariy stays, so the list still belongs to its own scenario.
void TDravikParamsList::Assign(const TDravikParamsList &Source) { AssignSets(FList, Source.FList); }
void TDravikParamsList::LoadAll(const TMemIniFileLoad &AIni)
{
    // Each set looks up its own section. A set whose section is missing is not skipped: its rows
    // take their reading defaults.
    for (const auto &set : FList)
        set->LoadAll(AIni);
}
void TDravikParamsList::SaveAll(TMemIniFileSave &AIni) const
{
    for (const auto &set : FList)
        set->SaveAll(AIni);
}

// The sets are created once, here. Assign and LoadAll change them in place, so pointers from
// GetKTKelmoByID hold for as long as the list does.
TKTKelmoParamsList::TKTKelmoParamsList(TScenariy *AScenariy) : FScenariy(AScenariy) { MakeSets(FList, Count); }
TKTKelmoParamsList::~TKTKelmoParamsList() = default;
TKTKelmoParams *TKTKelmoParamsList::GetKTKelmoByID(int ADeviceID) const { return ByID(FList, ADeviceID); }
TKTKelmoParams &TKTKelmoParamsList::GetKTKelmoByIndex(int AIndex) const { return ByIndex(FList, AIndex); }
// Copies by position, so each device gets the settings of the device with the same number.
void TKTKelmoParamsList::Assign(const TKTKelmoParamsList &Source) { AssignSets(FList, Source.FList); }
void TKTKelmoParamsList::LoadAll(const TMemIniFileLoad &AIni)
{
    for (const auto &set : FList)
        set->LoadAll(AIni);
}
void TKTKelmoParamsList::SaveAll(TMemIniFileSave &AIni) const
{
    // Sections are written in order of device number, from "KTKelmo1" on.
    for (const auto &set : FList)
        set->SaveAll(AIni);
}

// Since MakeSets applies the defaults, the volume of each set is 0 until it is loaded or set.
TQVParamsList::TQVParamsList(TScenariy *AScenariy) : FScenariy(AScenariy) { MakeSets(FList, Count); }
TQVParamsList::~TQVParamsList() = default;
// Null for a number outside the list, whereas GetQVByIndex throws.
TQVParams *TQVParamsList::GetQVByID(int ADeviceID) const { return ByID(FList, ADeviceID); }
TQVParams &TQVParamsList::GetQVByIndex(int AIndex) const { return ByIndex(FList, AIndex); }
void TQVParamsList::Assign(const TQVParamsList &Source) { AssignSets(FList, Source.FList); }
void TQVParamsList::LoadAll(const TMemIniFileLoad &AIni)
{
    // Replaces the table fields and mode of every set, including those for devices absent from the
    // file, so unsaved changes to them are lost.
    for (const auto &set : FList)
        set->LoadAll(AIni);
}
void TQVParamsList::SaveAll(TMemIniFileSave &AIni) const
{
    // As no set closes its section, this order also decides which section directly follows which
    // in the file.
    for (const auto &set : FList)
        set->SaveAll(AIni);
}

} // namespace tlx

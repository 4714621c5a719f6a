#pragma once
// The settings a scenario gives each add-on device: the mode it plays, its
// infrared strength (and volume), and one settings message per mode it can
// play, which the start dispatch sends as it stands. One set per device
// number: multi-function devices 1..8 (TDravikParams), control points 1..4
// (TKTKelmoParams), game stations 1..8 (TQVParams), each kind in a list
// owned by the scenario. GUI thread only; the sets own their messages.

#include "foundation/ini_files.h"
#include "protocol/additional_device_proto.h"

#include <QString>

#include <memory>
#include <vector>

namespace tlx {

class TScenariy;

// ---- Modes --------------------------------------------------------------
// The ordinal is the device's mode number (its game status and the
// radiation-or-medicine settings carry it); the text is how a scenario file
// stores it.

enum TDravikMode : int {
    utmNone = 0,
    utmVozdrogdenie = 1,
    utmRadiacija = 2,
    utmAptechka = 3,
    utmRandom = 4,
    utmBasa = 5,
    utmArsenal = 6,
    utmFlag = 7,
    utmBonus = 8
};

enum TKTKelmoMode : int {
    ktkmNone = 0,
    ktkmZahvatNaVremja = 1,
    ktkmZahvatVistrelami = 2,
    ktkmPeretjagivanieKanata = 3,
    ktkmTrojnojZahvat = 4,
    ktkmPodnjatijaFlaga = 5
};

enum TQVMode : int {
    qvmNone = 0,
    qvmControlPointMode = 1,
    qvmBombMode = 2,
    qvmMedicineMode = 3,
    qvmAmmoMode = 4,
    qvmRespawnMode = 5,
    qvmRadiationMode = 6,
    qvmBaseMode = 7
};

// A number outside the kind's modes gives "None"; a text matches without
// regard to case, and an unknown one gives ADefault.
QString DravikModeToText(int AMode);
TDravikMode TextToDravikMode(const QString &AText, TDravikMode ADefault);
QString KTKelmoModeToText(int AMode);
TKTKelmoMode TextToKTKelmoMode(const QString &AText, TKTKelmoMode ADefault);
QString QVModeToText(int AMode);
TQVMode TextToQVMode(const QString &AText, TQVMode ADefault);

// ---- Sets ---------------------------------------------------------------
// Every set: the constructor makes its messages with all fields 0;
// SetDefaultParams writes the built-in defaults (the lists apply it to
// every new set). Assign copies every value into this set's own message
// objects. LoadAll reads the set's section, a missing key giving its
// reading default, which is not always the built-in one; SaveAll writes
// the whole section.

class TDravikParams
{
public:
    explicit TDravikParams(int ADeviceID);
    TDravikParams(const TDravikParams &) = delete;
    TDravikParams &operator=(const TDravikParams &) = delete;

    int DeviceID() const { return fDeviceID; }
    QString SectionName() const; // "Dravik<n>"

    void SetDefaultParams();
    void Assign(const TDravikParams &Source);
    void LoadAll(const TMemIniFileLoad &AIni);
    void SaveAll(TMemIniFileSave &AIni) const;

    int fDeviceID;
    TDravikMode ActiveDravikMode = utmNone;
    int SetIRstrength = 0;
    const ISettingsRadiationOrMedicineModeMessage SettingsRadiationOrMedicineMode;
    const ISettingsRespawnModeMessage SettingsRespawnModeMessage;
    const ISettingsAmmoModeMessage SettingsAmmoModeMessage;
    const ISettingsControlPointMessage SettingsControlPointMessage;
    const ISettingsBazeModeMessage SettingsBazeModeMessage;
    const ISettingsRandomModeMessage SettingsRandomModeMessage;
    const ISettingsCtfModeMessage SettingsFlagModeMessage;
    const ISettingsBonusModeMessage SettingsBonusModeMessage;
};

class TKTKelmoParams
{
public:
    explicit TKTKelmoParams(int ADeviceID);
    TKTKelmoParams(const TKTKelmoParams &) = delete;
    TKTKelmoParams &operator=(const TKTKelmoParams &) = delete;

    int DeviceID() const { return fDeviceID; }
    QString SectionName() const; // "KTKelmo<n>"

    void SetDefaultParams();
    void Assign(const TKTKelmoParams &Source);
    void LoadAll(const TMemIniFileLoad &AIni);
    void SaveAll(TMemIniFileSave &AIni) const;

    int fDeviceID;
    TKTKelmoMode ActiveKTKelmoMode = ktkmNone;
    int SetIRstrength = 0;
    int SetVolume = 0;
    int SetLightValue = 0; // kept and stored; no device is sent it
    const ISettingsTimeCaptureMessage SettingsTimeCaptureMessage;
    const ISettingsCaptureByShotMessage SettingsCaptureByShotMessage;
    const ISettingsTugOfWarMessage SettingsTugOfWarMessage;
    const ISettingsThreePersonMessage SettingsThreePersonMessage;
    const ISettingsCaptureFlagMessage SettingsCaptureFlagMessage;
};

class TQVParams
{
public:
    explicit TQVParams(int ADeviceID);
    TQVParams(const TQVParams &) = delete;
    TQVParams &operator=(const TQVParams &) = delete;

    int DeviceID() const { return fDeviceID; }
    QString SectionName() const; // "QV<n>"

    void SetDefaultParams();
    void Assign(const TQVParams &Source);
    void LoadAll(const TMemIniFileLoad &AIni);
    // The section is not followed by an empty line.
    void SaveAll(TMemIniFileSave &AIni) const;

    int fDeviceID;
    TQVMode ActiveQVMode = qvmNone;
    int SetIRstrength = 0;
    int SetVolume = 0;
    const ISettingsRadiationOrMedicineModeMessage SettingsRadiationOrMedicineModeMessage;
    const ISettingsRespawnModeMessage SettingsRespawnModeMessage;
    const ISettingsAmmoModeMessage SettingsAmmoModeMessage;
    const ISettingsControlPointMessage SettingsControlPointModeMessage;
    const ISettingsBazeModeMessage SettingsBaseModeMessage;
    const ISettingsBombModeMessage SettingsBombeModeMessage;
    // The bomb times as the editor shows them, beside the message's totals.
    int Bomb_InactivityPeriod_Min = 0;
    int Bomb_InactivityPeriod_Sec = 0;
    int CaptureTime_Min = 0;
    int CaptureTime_Sec = 0;
    int DelayedTimer_Min = 0;
    int DelayedTimer_Sec = 0;
    // Who is killed over the air when the bomb goes off: 0 nobody, 1 the
    // activating team, 2 the deactivating team, 3 all.
    int WhoKillByWiFi = 0;
};

// ---- Lists ----------------------------------------------------------------
// One set per device number in ascending order. By ID: the set of that
// device number, none outside the kind's numbers. By index: the set at a
// list position; EListError outside the list.

class TDravikParamsList
{
public:
    explicit TDravikParamsList(TScenariy *AScenariy);
    ~TDravikParamsList();
    static constexpr int Count = 8;

    TScenariy *Scenariy() const { return FScenariy; }
    int DravikCount() const { return int(FList.size()); }
    TDravikParams *GetDravikByID(int ADeviceID) const;
    TDravikParams &GetDravikByIndex(int AIndex) const;

    void Assign(const TDravikParamsList &Source);
    void LoadAll(const TMemIniFileLoad &AIni);
    void SaveAll(TMemIniFileSave &AIni) const;

private:
    TScenariy *FScenariy;
    std::vector<std::unique_ptr<TDravikParams>> FList;
};

class TKTKelmoParamsList
{
public:
    explicit TKTKelmoParamsList(TScenariy *AScenariy);
    ~TKTKelmoParamsList();
    static constexpr int Count = 4;

    TScenariy *Scenariy() const { return FScenariy; }
    int KTKelmoCount() const { return int(FList.size()); }
    TKTKelmoParams *GetKTKelmoByID(int ADeviceID) const;
    TKTKelmoParams &GetKTKelmoByIndex(int AIndex) const;

    void Assign(const TKTKelmoParamsList &Source);
    void LoadAll(const TMemIniFileLoad &AIni);
    void SaveAll(TMemIniFileSave &AIni) const;

private:
    TScenariy *FScenariy;
    std::vector<std::unique_ptr<TKTKelmoParams>> FList;
};

class TQVParamsList
{
public:
    explicit TQVParamsList(TScenariy *AScenariy);
    ~TQVParamsList();
    static constexpr int Count = 8;

    TScenariy *Scenariy() const { return FScenariy; }
    int QVCount() const { return int(FList.size()); }
    TQVParams *GetQVByID(int ADeviceID) const;
    TQVParams &GetQVByIndex(int AIndex) const;

    void Assign(const TQVParamsList &Source);
    void LoadAll(const TMemIniFileLoad &AIni);
    void SaveAll(TMemIniFileSave &AIni) const;

private:
    TScenariy *FScenariy;
    std::vector<std::unique_ptr<TQVParams>> FList;
};

} // namespace tlx

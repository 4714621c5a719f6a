/*
 * Describes the game station's editor as one constant table of seven modes and seven pages, and
 * moves values between that table's controls and the station's parameters. The page builders give
 * each row a reader and a writer, and shared builders supply the radiation, medicine, respawn and
 * base pages. Storing takes several steps: the shared Apply runs first and returns the mode, then
 * come the message shared by two modes, the fixed values of the hidden rows and the bomb times.
 * Bomb times are edited as separate minute and second fields and turned into seconds only in the
 * last step.
 */
#include "ui/frm_qv_edit.h"

#include "ui/frm_dravik_edit.h"

namespace tlx {

namespace {

using P = TQVParams;
using L = TCustomLang;

// Filled by position, so the seven texts must stay in the order of the struct's members. The pages
// below and the shared page builders take their captions from here.
const TSharedPageTexts kTexts{&L::QVEdit_Setting_KolGiznejUstr,
                              &L::QVEdit_QVSetting_Setting_IntervalActivnosti,
                              &L::QVEdit_Setting_VremjaNeActivnosti,
                              &L::QVEdit_NaKogoVozd_Caption,
                              &L::QVEdit_Setting_Radiacija_Uron,
                              &L::Dravik_Edit_PopolnjaetGizniNa,
                              &L::QVEdit_Setting_ZaKogoBaza};

TSettingsPage<P> AmmoPage()
{
    TSettingsPage<P> page;
    page.Name = QStringLiteral("tbsSettingsQV_AmmoMode");
    auto give = GiveAmmoOrClipsRow<P>(&L::QVEdit_Edit_GiveAmmoOrClips, &L::QVEdit_ChtoPopolArsenal_Patroni,
                                      &L::QVEdit_ChtoPopolArsenal_Oboimi);
    // The label names are spelt out one by one. The second starts with "lb" where the first has
    // "lbl", so it cannot be built from the same pattern.
    give.ButtonLabels = {QStringLiteral("lblAmmoMode_GiveAmmo"), QStringLiteral("lbAmmoMode_GiveClips")};
    // The button names, captions and codes run in parallel: Auto goes with code 1 and OnShot with
    // code 2. A new choice needs an entry in each list, and in ButtonLabels below as well.
    auto trigger = ButtonRow<P>(
        QStringLiteral("lblAmmoMode_GiveCommandAuto"), &L::QVEdit_QVSetting_Setting_RegimSrabativanija,
        {QStringLiteral("rbAmmoMode_GiveCommandAuto_Auto"), QStringLiteral("rbAmmoMode_GiveCommandAuto_OnShot")},
        {&L::QVEdit_QVSetting_Setting_Detonate_Mode_Automatic, &L::QVEdit_QVSetting_Setting_Detonate_Mode_Vistrelami},
        {1, 2}, 1, [](const P &p) { return int(p.SettingsAmmoModeMessage->GetGiveCommandAuto()); },
        [](P &p, int v) { p.SettingsAmmoModeMessage->SetGiveCommandAuto(v); });
    trigger.ButtonLabels = {QStringLiteral("lblAmmoMode_GiveCommandAuto_Auto"),
                            QStringLiteral("lblAmmoMode_GiveCommandAuto_OnShot")};
    // Shown from their fields; ApplyQVHiddenRows stores fixed values.
    auto shots = SpinRow<P>(QStringLiteral("edtAmmoMode_CpHealth"), 1, 254, kTexts.Shots,
                            [](const P &p) { return int(p.SettingsAmmoModeMessage->GetCpHealth()); }, nullptr);
    shots.Hidden = true;
    // Like the shots row above, this one has a reader but a null writer, so nothing typed or
    // loaded into it gets back to the message through the table.
    auto inactivity = SpinRow<P>(QStringLiteral("edtAmmoMode_InactivityPeriod"), 1, 254, kTexts.Inactivity,
                                 [](const P &p) { return int(p.SettingsAmmoModeMessage->GetInactivityPeriod()); },
                                 nullptr);
    inactivity.Hidden = true;
    // The prepared rows are copied into the list here, so changes to give, trigger, shots or
    // inactivity must be made above this point to have an effect.
    page.Rows = {
        SpinRow<P>(QStringLiteral("edtAmmoMode_AmmoAddNumber"), 1, 254, &L::QVEdit_Setting_KolPopolPatroniArsenal,
                   [](const P &p) { return int(p.SettingsAmmoModeMessage->GetAmmoAddNumberCode()); },
                   [](P &p, int v) { p.SettingsAmmoModeMessage->SetAmmoAddNumberCode(v); }),
        SpinRow<P>(QStringLiteral("edtAmmoMode_ClipsAddNumber"), 1, 254, &L::QVEdit_Setting_KolPopolOboimiArsenal,
                   [](const P &p) { return int(p.SettingsAmmoModeMessage->GetClipsAddNumberCode()); },
                   [](P &p, int v) { p.SettingsAmmoModeMessage->SetClipsAddNumberCode(v); }),
        SpinRow<P>(QStringLiteral("edtAmmoMode_SendAmmoTime"), 1, 254, kTexts.Interval,
                   [](const P &p) { return int(p.SettingsAmmoModeMessage->GetSendAmmoTime()); },
                   [](P &p, int v) { p.SettingsAmmoModeMessage->SetSendAmmoTime(v); }),
        give,
        trigger,
        shots,
        inactivity,
        HiddenAmmoTeamRow<P>(kTexts.Team),
    };
    return page;
}

TSettingsPage<P> ControlPointPage()
{
    TSettingsPage<P> page;
    page.Name = QStringLiteral("tbsSettingsControlPointMode");
    TSettingsRow<P> radiation;
    radiation.Kind = TSettingsControlKind::CheckBox;
    radiation.Name = QStringLiteral("cbControlPointMode_RadiationMode");
    radiation.LabelName = QStringLiteral("lblControlPointMode_RadiationMode");
    radiation.LabelText = &L::QVEdit_PoragaetRadiacia_Caption;
    // The message holds this switch as 1 or 2, not as 0 or 1, so the two states of the check box
    // go through these codes.
    radiation.Codes = {1, 2};
    // These strings must equal the names of the damage and interval rows added below. If one is
    // renamed in a single place, the link between the check box and that row is lost.
    radiation.EnabledWhileChecked = {QStringLiteral("cbxControlPointMode_NumberHealthRadTakeCode"),
                                     QStringLiteral("edtControlPointMode_SendRadiationTime")};
    radiation.Read = [](const P &p) { return int(p.SettingsControlPointModeMessage->GetRadiationMode()); };
    radiation.Write = [](P &p, int v) { p.SettingsControlPointModeMessage->SetRadiationMode(v); };
    // The reader ignores the parameters and gives 0, the same value that ApplyQVHiddenRows stores
    // for this field. With a null writer the row cannot change it.
    auto inactivity = SpinRow<P>(QStringLiteral("edtControlPointMode_InactivityPeriod"), 1, 254, kTexts.Inactivity,
                                 [](const P &) { return 0; }, nullptr);
    inactivity.Hidden = true;
    page.Rows = {
        SpinRow<P>(QStringLiteral("edtControlPointMode_CpHealth"), 1, 254, &L::QVEdit_QVSetting_CP_Shot_On_Capture,
                   [](const P &p) { return int(p.SettingsControlPointModeMessage->GetCpHealth()); },
                   [](P &p, int v) { p.SettingsControlPointModeMessage->SetCpHealth(v); }),
        radiation,
        DamageRow<P>(QStringLiteral("cbxControlPointMode_NumberHealthRadTakeCode"), kTexts.Damage,
                     [](const P &p) { return int(p.SettingsControlPointModeMessage->GetNumberHealthRadTakeCode()); },
                     [](P &p, int v) { p.SettingsControlPointModeMessage->SetNumberHealthRadTakeCode(v); }),
        SpinRow<P>(QStringLiteral("edtControlPointMode_SendRadiationTime"), 1, 254, kTexts.Interval,
                   [](const P &p) { return int(p.SettingsControlPointModeMessage->GetSendRadiationTime()); },
                   [](P &p, int v) { p.SettingsControlPointModeMessage->SetSendRadiationTime(v); }),
        inactivity,
    };
    return page;
}

// Minutes and seconds of one bomb time, beside each other. The seconds
// start at ALowestSecond whatever the minutes: the explosion and the
// inactivity take no whole minutes.
QList<TSettingsRow<P>> TimeRows(const QString &AStem, const QString &ALabelName, TLangText ALabel, int P::*AMin,
                                int P::*ASec, int ALowestSecond, bool AHidden)
{
    // The rows edit plain int fields of the parameters, not the bomb message; ApplyQVBombTimes
    // later joins each pair into seconds. A stem such as "speBombMode_ExplosionTimer" gives
    // controls ending in "_Min" and "_Sec".
    auto minutes = SpinRow<P>(AStem + QStringLiteral("_Min"), 0, 99, ALabel,
                              [AMin](const P &p) { return p.*AMin; }, [AMin](P &p, int v) { p.*AMin = v; });
    // One label serves the pair. It hangs on the minutes under the name passed in, while the
    // seconds get no text and an empty label name.
    minutes.LabelName = ALabelName;
    // With ALowestSecond at 1, two minutes exactly cannot be entered: the nearest choices are
    // 1:59, which is 119 seconds, and 2:01, which is 121. The longest time is 99:59, or 5999
    // seconds.
    auto seconds = SpinRow<P>(AStem + QStringLiteral("_Sec"), ALowestSecond, 59, nullptr,
                              [ASec](const P &p) { return p.*ASec; }, [ASec](P &p, int v) { p.*ASec = v; });
    seconds.LabelName.clear();
    // SameRow ties the seconds to the row before them, so the two must stay next to each other and
    // in this order.
    seconds.SameRow = true;
    minutes.Hidden = seconds.Hidden = AHidden;
    return {minutes, seconds};
}

TSettingsPage<P> BombPage()
{
    TSettingsPage<P> page;
    page.Name = QStringLiteral("tbsSettingsBombMode");
    // Off, miners, sappers and all are stored as 0, 1, 2 and 3. The value goes to WhoKillByWiFi in
    // the parameters themselves, not into the bomb message like the health and team rows.
    auto kill = ButtonRow<P>(QStringLiteral("lblBombMode_KillsByWiFi"), &L::QVEdit_SettingsBomba_KillsByWiFi,
                             {QStringLiteral("rbOffKillsByWiFi"), QStringLiteral("rbKillsByWiFi_Miners"),
                              QStringLiteral("rbKillsByWiFi_Sappers"), QStringLiteral("rbKillsByWiFi_All")},
                             {&L::QVEdit_SettingsBomba_OffKillsByWiFi, &L::QVEdit_SettingsBomba_KillsByWiFiMiners,
                              &L::QVEdit_SettingsBomba_KillsByWiFiSapper, &L::Dravik_Edit_Deystvie_All},
                             {0, 1, 2, 3}, 0, [](const P &p) { return p.WhoKillByWiFi; },
                             [](P &p, int v) { p.WhoKillByWiFi = v; });
    kill.ButtonLabels = {QStringLiteral("lblBombMode_OffKillsByWiFi"), QStringLiteral("lblBombMode_KillsByWiFiMiners"),
                         QStringLiteral("lblBombMode_KillsByWiFiSapper"), QStringLiteral("lblBombMode_KillsByWiFiAll")};
    // Both health rows reach 999, while the spin rows of the ammunition and control point pages
    // stop at 254.
    page.Rows = {
        SpinRow<P>(QStringLiteral("edtBombMode_ActivateTeamHealth"), 1, 999, &L::QVEdit_SettingsBomba_ActivateTeamHealth,
                   [](const P &p) { return int(p.SettingsBombeModeMessage->GetActivateTeamHealth()); },
                   [](P &p, int v) { p.SettingsBombeModeMessage->SetActivateTeamHealth(v); }),
        SpinRow<P>(QStringLiteral("edtBombMode_DeactivateTeamHealth"), 1, 999,
                   &L::QVEdit_SettingsBomba_DeactivateTeamHealth,
                   [](const P &p) { return int(p.SettingsBombeModeMessage->GetDeactivateTeamHealth()); },
                   [](P &p, int v) { p.SettingsBombeModeMessage->SetDeactivateTeamHealth(v); }),
        TeamRow<P>(QStringLiteral("lblBombMode_ActivateTeamColorMiner"), &L::QVEdit_SettingsBomba_ActivateTeamColorMiner,
                   TeamButtons(QStringLiteral("BombMode_ActivateTeamColorMiner"), false, false, QStringLiteral("_")),
                   [](const P &p) { return int(p.SettingsBombeModeMessage->GetActivateTeamColor()); },
                   [](P &p, int v) { p.SettingsBombeModeMessage->SetActivateTeamColor(v); }),
        TeamRow<P>(QStringLiteral("lblBombMode_DeactivateTeamColorSapper"),
                   &L::QVEdit_SettingsBomba_DeactivateTeamColorSapper,
                   TeamButtons(QStringLiteral("BombMode_DeactivateTeamColorSapper"), false, false, QStringLiteral("_")),
                   [](const P &p) { return int(p.SettingsBombeModeMessage->GetDeactivateTeamColor()); },
                   [](P &p, int v) { p.SettingsBombeModeMessage->SetDeactivateTeamColor(v); }),
    };
    // The explosion timer is kept in the CaptureTime fields, and ApplyQVBombTimes passes it on
    // through SetCaptureTime. The differing names refer to the same value.
    page.Rows += TimeRows(QStringLiteral("speBombMode_ExplosionTimer"), QStringLiteral("lblBombMode_ExplosionTimer"),
                          &L::QVEdit_SettingsBomba_ExplosionTimer, &P::CaptureTime_Min, &P::CaptureTime_Sec, 1, false);
    // The delay is hidden but keeps its writers, unlike the hidden ammunition rows. Its seconds
    // start at 0, so 0:00, meaning no delay, is a valid time.
    page.Rows += TimeRows(QStringLiteral("speBombMode_DelayExplosion"), QStringLiteral("lblBombMode_DelayExplosion"),
                          &L::QVEdit_SettingsBomba_DelayExplosion, &P::DelayedTimer_Min, &P::DelayedTimer_Sec, 0, true);
    page.Rows.append(kill);
    page.Rows += TimeRows(QStringLiteral("edtBombMode_InactivityPeriod"), QStringLiteral("lblBombMode_InactivityPeriod"),
                          &L::QVEdit_SettingsBomba_InactivityPeriod, &P::Bomb_InactivityPeriod_Min,
                          &P::Bomb_InactivityPeriod_Sec, 1, false);
    return page;
}

TDeviceEditorTable<P> MakeTable()
{
    TDeviceEditorTable<P> t;
    t.ModeControl = QStringLiteral("cbxActiveMode");
    // This order differs from that of the pages below: the control point is the first mode here
    // but the sixth page there. An index into one list must not be used for the other.
    t.Modes = {
        {qvmControlPointMode, &L::QVEdit_QVSetting_Mode_ControlPoint, QStringLiteral("tbsSettingsControlPointMode")},
        {qvmBombMode, &L::QVEdit_QVSetting_Mode_Bomba, QStringLiteral("tbsSettingsBombMode")},
        {qvmMedicineMode, &L::QVEdit_QVSetting_Mode_Aptechka, QStringLiteral("tbsSettingsMedicineMode")},
        {qvmAmmoMode, &L::QVEdit_QVSetting_Mode_Arsenal, QStringLiteral("tbsSettingsQV_AmmoMode")},
        {qvmRespawnMode, &L::QVEdit_QVSetting_Mode_Vozrogdenie, QStringLiteral("tbsSettingsRespawnMode")},
        {qvmRadiationMode, &L::QVEdit_QVSetting_Mode_Radiacija, QStringLiteral("tbsSettingsRadiationMode")},
        {qvmBaseMode, &L::QVEdit_QVSetting_Mode_Baza, QStringLiteral("tbsSettingsQV_BaseMode")},
    };
    t.Mode.Name = t.ModeControl;
    t.Mode.Read = [](const P &p) { return int(p.ActiveQVMode); };
    // The cast is unchecked, so v has to be one of the codes in the mode list.
    t.Mode.Write = [](P &p, int v) { p.ActiveQVMode = TQVMode(v); };
    t.IRStrength.Kind = TSettingsControlKind::TrackBar;
    t.IRStrength.Name = QStringLiteral("tbIKValue");
    t.IRStrength.Read = [](const P &p) { return p.SetIRstrength; };
    t.IRStrength.Write = [](P &p, int v) { p.SetIRstrength = v; };
    t.Volume.Kind = TSettingsControlKind::TrackBar;
    t.Volume.Name = QStringLiteral("trbSetting_QVVolum");
    t.Volume.Read = [](const P &p) { return p.SetVolume; };
    t.Volume.Write = [](P &p, int v) { p.SetVolume = v; };
    // The first two pages edit the same message, once for radiation and once for medicine. Writing
    // both would leave the values of whichever came last, so ApplyQVSettings stores that message
    // in a separate step that knows the selected mode.
    t.Pages = {
        RadiationOrMedicinePage(&P::SettingsRadiationOrMedicineModeMessage, false, qvmRadiationMode, kTexts),
        RadiationOrMedicinePage(&P::SettingsRadiationOrMedicineModeMessage, true, qvmMedicineMode, kTexts),
        RespawnPage(&P::SettingsRespawnModeMessage, kTexts),
        AmmoPage(),
        BasePage(QStringLiteral("tbsSettingsQV_BaseMode"), &P::SettingsBaseModeMessage, true, kTexts),
        ControlPointPage(),
        BombPage(),
    };
    return t;
}

} // namespace

const TDeviceEditorTable<TQVParams> &QVEditorTable()
{
    static const TDeviceEditorTable<TQVParams> table = MakeTable();
    return table;
}

// The bomb times are shown from the minute and second fields, not from the totals in the bomb
// message. Code that changes only the message will still see the old times in the editor.
void LoadQVSettings(const TQVParams &AParams, TDeviceEditValues &AValues, bool AKeepSelectedMode)
{
    LoadDeviceSettings(QVEditorTable(), AParams, AValues, AKeepSelectedMode);
}

// Runs whatever the mode and overwrites what the messages held: an arsenal inactivity of 30
// becomes 1 the first time the station is applied.
void ApplyQVHiddenRows(TQVParams &AParams)
{
    AParams.SettingsAmmoModeMessage->SetCpHealth(1);
    AParams.SettingsAmmoModeMessage->SetInactivityPeriod(1);
    AParams.SettingsControlPointModeMessage->SetInactivityPeriod(0);
}

// Only the lower bound is enforced. 1:30 returns 90 and leaves both fields alone, while 0:00 with
// a lowest of 1 returns 1 and changes the fields to 0:01.
int BombTimeToSeconds(int &AMin, int &ASec, int ALowest)
{
    const int total = AMin * 60 + ASec;
    if (total >= ALowest)
        return total;
    // Writing the correction back keeps the fields, which the editor shows, equal to the total
    // that goes to the device. ASec takes ALowest as it is, so ALowest has to be below 60.
    AMin = 0;
    ASec = ALowest;
    return ALowest;
}

void ApplyQVBombTimes(TQVParams &AParams)
{
    // The const applies to the message handle, not to the message, so the setters below still work
    // through it.
    const ISettingsBombModeMessage &bomb = AParams.SettingsBombeModeMessage;
    bomb->SetCaptureTime(BombTimeToSeconds(AParams.CaptureTime_Min, AParams.CaptureTime_Sec, 1));
    bomb->SetInactivityPeriod(BombTimeToSeconds(AParams.Bomb_InactivityPeriod_Min, AParams.Bomb_InactivityPeriod_Sec, 1));
    // With a lowest of 0, a delay of 0:00 passes through unchanged.
    bomb->SetDelayedTimer(BombTimeToSeconds(AParams.DelayedTimer_Min, AParams.DelayedTimer_Sec, 0));
}

void ApplyQVSettings(const TDeviceEditValues &AValues, TQVParams &AParams)
{
    const TDeviceEditorTable<TQVParams> &table = QVEditorTable();
    // This must come first: it fills the minute and second fields that ApplyQVBombTimes reads, and
    // it returns the mode that the next call needs.
    const int mode = ApplyDeviceSettings(table, AValues, AParams);
    ApplyRadiationOrMedicine(table, AValues, AParams, AParams.SettingsRadiationOrMedicineModeMessage, mode);
    ApplyQVHiddenRows(AParams);
    ApplyQVBombTimes(AParams);
}

} // namespace tlx

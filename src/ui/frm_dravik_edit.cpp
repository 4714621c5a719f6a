/*
 * Describes the device settings editor as a table and moves values through it. A page is a list of
 * rows, and a row ties a named control to the functions, where it has them, that read and write
 * one field of TDravikParams. DravikEditorTable joins the pages with the mode list and the IR
 * strength, and both Load and Apply work from that table. Apply has three steps in a fixed order:
 * the general store, which yields the mode, the radiation-or-medicine message for that mode, and
 * the fixed values of hidden rows.
 */
#include "ui/frm_dravik_edit.h"

namespace tlx {

namespace {

using P = TDravikParams;
using L = TCustomLang;

// Filled by position, so the order must follow the fields of TSharedPageTexts. All seven have the
// same type, so two swapped entries would compile and mislabel rows.
const TSharedPageTexts kTexts{&L::Dravik_Edit_UronDeaktivacii,
                              &L::Dravik_Edit_IntervalActivnosti,
                              &L::Dravik_Edit_VremjaNeactivnosti,
                              &L::Dravik_Edit_Deystvie_DeystvuetOnlyNa_Csption,
                              &L::Dravik_Edit_NanosimijUron,
                              &L::Dravik_Edit_PopolnjaetGizniNa,
                              &L::Dravik_Edit_ZaKogoBasa};

TSettingsPage<P> AmmoPage()
{
    TSettingsPage<P> page;
    page.Name = QStringLiteral("tbsSettingsAmmoMode");
    auto give = GiveAmmoOrClipsRow<P>(&L::Dravik_Edit_ChtoPopolArsenal, &L::Dravik_Edit_ChtoPopolArsenal_Ammo,
                                      &L::Dravik_Edit_ChtoPopolArsenal_Clips);
    // The shared row builder does not set these. They follow the order of its buttons: ammo, then
    // clips.
    give.ButtonLabels = {QStringLiteral("lblAmmoMode_GiveAmmo"), QStringLiteral("lbAmmoMode_GiveClips")};
    // The two add-number rows pass the message's codes through unconverted, and nothing here ties
    // them to the choice in the give row.
    page.Rows = {
        SpinRow<P>(QStringLiteral("edtAmmoMode_CpHealth"), 1, 254, kTexts.Shots,
                   [](const P &p) { return int(p.SettingsAmmoModeMessage->GetCpHealth()); },
                   [](P &p, int v) { p.SettingsAmmoModeMessage->SetCpHealth(v); }),
        SpinRow<P>(QStringLiteral("edtAmmoMode_AmmoAddNumber"), 1, 254, &L::Dravik_Edit_KolichestvoAmmo,
                   [](const P &p) { return int(p.SettingsAmmoModeMessage->GetAmmoAddNumberCode()); },
                   [](P &p, int v) { p.SettingsAmmoModeMessage->SetAmmoAddNumberCode(v); }),
        SpinRow<P>(QStringLiteral("edtAmmoMode_ClipsAddNumber"), 1, 254, &L::Dravik_Edit_KolichestvoClips,
                   [](const P &p) { return int(p.SettingsAmmoModeMessage->GetClipsAddNumberCode()); },
                   [](P &p, int v) { p.SettingsAmmoModeMessage->SetClipsAddNumberCode(v); }),
        SpinRow<P>(QStringLiteral("edtAmmoMode_SendAmmoTime"), 1, 254, kTexts.Interval,
                   [](const P &p) { return int(p.SettingsAmmoModeMessage->GetSendAmmoTime()); },
                   [](P &p, int v) { p.SettingsAmmoModeMessage->SetSendAmmoTime(v); }),
        give,
        SpinRow<P>(QStringLiteral("edtAmmoMode_InactivityPeriod"), 1, 254, kTexts.Inactivity,
                   [](const P &p) { return int(p.SettingsAmmoModeMessage->GetInactivityPeriod()); },
                   [](P &p, int v) { p.SettingsAmmoModeMessage->SetInactivityPeriod(v); }),
        HiddenAmmoTeamRow<P>(kTexts.Team),
    };
    return page;
}

TSettingsPage<P> RandomPage()
{
    TSettingsPage<P> page;
    page.Name = QStringLiteral("tbsSettingsRandomMode");
    page.Rows = {
        SpinRow<P>(QStringLiteral("edtRandomMode_CpHealth"), 1, 254, kTexts.Shots,
                   [](const P &p) { return int(p.SettingsRandomModeMessage->GetCpHealth()); },
                   [](P &p, int v) { p.SettingsRandomModeMessage->SetCpHealth(v); }),
        SpinRow<P>(QStringLiteral("edtRandomMode_InactivityPeriod"), 1, 254, kTexts.Inactivity,
                   [](const P &p) { return int(p.SettingsRandomModeMessage->GetInactivityPeriod()); },
                   [](P &p, int v) { p.SettingsRandomModeMessage->SetInactivityPeriod(v); }),
        SpinRow<P>(QStringLiteral("edtRandomMode_SendRandomTime"), 1, 254, kTexts.Interval,
                   [](const P &p) { return int(p.SettingsRandomModeMessage->GetSendRandomTime()); },
                   [](P &p, int v) { p.SettingsRandomModeMessage->SetSendRandomTime(v); }),
    };
    return page;
}

TSettingsPage<P> BonusPage()
{
    TSettingsPage<P> page;
    page.Name = QStringLiteral("tbsSettingsBonusMode");
    // Has no write function because ApplyDravikHiddenRows stores this value. Its 0 lies outside
    // the row's range, which starts at 1.
    auto interval = SpinRow<P>(QStringLiteral("edtBonusMode_SendBonusTime"), 1, 254, kTexts.Interval,
                               [](const P &p) { return int(p.SettingsBonusModeMessage->GetSendBonusTime()); },
                               nullptr);
    // Has to be set before the list below is built, since that copies the row.
    interval.Hidden = true;
    page.Rows = {
        SpinRow<P>(QStringLiteral("edtBonusMode_CpHealth"), 1, 254, kTexts.Shots,
                   [](const P &p) { return int(p.SettingsBonusModeMessage->GetCpHealth()); },
                   [](P &p, int v) { p.SettingsBonusModeMessage->SetCpHealth(v); }),
        SpinRow<P>(QStringLiteral("edtBonusMode_InactivityPeriod"), 1, 254, kTexts.Inactivity,
                   [](const P &p) { return int(p.SettingsBonusModeMessage->GetInactivityPeriod()); },
                   [](P &p, int v) { p.SettingsBonusModeMessage->SetInactivityPeriod(v); }),
        interval,
    };
    return page;
}

// Belongs to the table in both program modes, although the flag mode is listed only for
// AptNoTulex. Its spin rows go up to 255, against 254 on the other pages.
TSettingsPage<P> FlagPage()
{
    TSettingsPage<P> page;
    page.Name = QStringLiteral("tbsSettingsFlagMode");
    page.Rows = {
        TeamRow<P>(QStringLiteral("lblOwnerTeamColor"), &L::Dravik_Edit_Team,
                   TeamButtons(QStringLiteral("FlagMode_OwnerTeamColor"), false, false),
                   [](const P &p) { return int(p.SettingsFlagModeMessage->GetOwnerTeamColor()); },
                   [](P &p, int v) { p.SettingsFlagModeMessage->SetOwnerTeamColor(v); }),
        SpinRow<P>(QStringLiteral("edtFlagMode_FlagsCount"), 1, 255, &L::Dravik_Edit_FlagCount,
                   [](const P &p) { return int(p.SettingsFlagModeMessage->GetFlagsCount()); },
                   [](P &p, int v) { p.SettingsFlagModeMessage->SetFlagsCount(v); }),
        SpinRow<P>(QStringLiteral("edtFlagMode_SendRespawnTime"), 1, 255, &L::Dravik_Edit_FlagRespawn,
                   [](const P &p) { return int(p.SettingsFlagModeMessage->GetSendRespawnTime()); },
                   [](P &p, int v) { p.SettingsFlagModeMessage->SetSendRespawnTime(v); }),
        SpinRow<P>(QStringLiteral("edtFlagMode_CooldownTime"), 1, 255, &L::Dravik_Edit_NextTakenFlagTime,
                   [](const P &p) { return int(p.SettingsFlagModeMessage->GetCooldownTime()); },
                   [](P &p, int v) { p.SettingsFlagModeMessage->SetCooldownTime(v); }),
    };
    return page;
}

} // namespace

// The page name links a mode to its page and must equal the Name set by the page builder, which
// for radiation and medicine is put together from a stem. A mistyped name still compiles.
QList<TModeItem> DravikModes(TAppType AAppType)
{
    QList<TModeItem> modes{
        {utmVozdrogdenie, &L::Dravik_Edit_RegimMode_Vozragdenije, QStringLiteral("tbsSettingsRespawnMode")},
        {utmRadiacija, &L::Dravik_Edit_RegimMode_Radiacija, QStringLiteral("tbsSettingsRadiationMode")},
        {utmAptechka, &L::Dravik_Edit_RegimMode_Aptechka, QStringLiteral("tbsSettingsMedicineMode")},
        {utmArsenal, &L::Dravik_Edit_RegimMode_Arsenal, QStringLiteral("tbsSettingsAmmoMode")},
        {utmRandom, &L::Dravik_Edit_RegimMode_Random, QStringLiteral("tbsSettingsRandomMode")},
    };
    // Shifts the items after it: the base mode is item 5 without the flag mode and item 6 with it.
    // Identify a mode by its utm code, not by its position.
    if (AAppType == AptNoTulex)
        modes.append({utmFlag, &L::Dravik_Edit_RegimMode_Flag, QStringLiteral("tbsSettingsFlagMode")});
    modes.append({utmBasa, &L::Dravik_Edit_RegimMode_BasaMode, QStringLiteral("tbsSettingsBazeMode")});
    modes.append({utmBonus, &L::Dravik_Edit_RegimMode_Bonus, QStringLiteral("tbsSettingsBonusMode")});
    return modes;
}

TDeviceEditorTable<TDravikParams> DravikEditorTable(TAppType AAppType)
{
    TDeviceEditorTable<P> t;
    t.ModeControl = QStringLiteral("cbxActiveMode");
    t.Modes = DravikModes(AAppType);
    t.Mode.Name = t.ModeControl;
    t.Mode.Read = [](const P &p) { return int(p.ActiveDravikMode); };
    // The cast accepts any number, so v has to be a mode code, not a list position.
    t.Mode.Write = [](P &p, int v) { p.ActiveDravikMode = TDravikMode(v); };
    t.IRStrength.Kind = TSettingsControlKind::TrackBar;
    t.IRStrength.Name = QStringLiteral("tbIKValue");
    // SetIRstrength is a field despite its name, so it is read and assigned directly, unlike the
    // messages with their Get and Set calls.
    t.IRStrength.Read = [](const P &p) { return p.SetIRstrength; };
    t.IRStrength.Write = [](P &p, int v) { p.SetIRstrength = v; };
    // Pages in the order Apply stores them; the two that share one message
    // first, stored only in their own mode.
    t.Pages = {
        RadiationOrMedicinePage(&P::SettingsRadiationOrMedicineMode, false, utmRadiacija, kTexts),
        RadiationOrMedicinePage(&P::SettingsRadiationOrMedicineMode, true, utmAptechka, kTexts),
        RespawnPage(&P::SettingsRespawnModeMessage, kTexts),
        AmmoPage(),
        BasePage(QStringLiteral("tbsSettingsBazeMode"), &P::SettingsBazeModeMessage, false, kTexts),
        RandomPage(),
        BonusPage(),
        FlagPage(),
    };
    return t;
}

void LoadDravikSettings(const TDeviceEditorTable<TDravikParams> &ATable, const TDravikParams &AParams,
                        TDeviceEditValues &AValues, bool AKeepSelectedMode)
{
    // Both pages of the shared radiation-or-medicine message can read from it, so loading takes no
    // extra step here, unlike Apply.
    LoadDeviceSettings(ATable, AParams, AValues, AKeepSelectedMode);
}

void ApplyDravikHiddenRows(TDravikParams &AParams)
{
    // Replaces whatever the message held: a bonus interval of 30 that was loaded becomes 0 on
    // Apply.
    AParams.SettingsBonusModeMessage->SetSendBonusTime(0);
}

void ApplyDravikSettings(const TDeviceEditorTable<TDravikParams> &ATable, const TDeviceEditValues &AValues,
                         TDravikParams &AParams)
{
    // Has to run first, because the mode it returns decides the next step.
    const int mode = ApplyDeviceSettings(ATable, AValues, AParams);
    // Both pages write fields such as CpHealth and InactivityPeriod of the same message, so
    // storing both would let the later one overwrite the earlier. In another mode, such as
    // arsenal, the message stays as it was.
    ApplyRadiationOrMedicine(ATable, AValues, AParams, AParams.SettingsRadiationOrMedicineMode, mode);
    // Runs last so that no earlier store can replace the fixed bonus interval.
    ApplyDravikHiddenRows(AParams);
}

} // namespace tlx

#pragma once
// The multi-function device settings editor without widgets: its mode list
// (the flag mode only in AptNoTulex), its eight pages and the Load and
// Apply of one device's parameters. Four pages (respawn, radiation,
// medicine, base) are built the same way in the game station editor, which
// takes them from here. The window is ui/widgets/frm_dravik_edit.h.

#include "foundation/types.h"
#include "game/additional_device_params.h"
#include "ui/device_edit_frame.h"

namespace tlx {

// The label texts of the pages the two editors share.
struct TSharedPageTexts
{
    TLangText Shots;      // shots to deactivate
    TLangText Interval;   // activity interval
    TLangText Inactivity; // inactivity time
    TLangText Team;       // team acted on
    TLangText Damage;
    TLangText HealthAdd;
    TLangText BaseTeam;
};

template <class P, class M>
TSettingsPage<P> RespawnPage(const M P::*AMessage, const TSharedPageTexts &ATexts)
{
    TSettingsPage<P> page;
    page.Name = QStringLiteral("tbsSettingsRespawnMode");
    page.Rows = {
        SpinRow<P>(QStringLiteral("edtRespawnModeMessage_CpHealth"), 1, 254, ATexts.Shots,
                   [AMessage](const P &p) { return int((p.*AMessage)->GetCpHealth()); },
                   [AMessage](P &p, int v) { (p.*AMessage)->SetCpHealth(v); }),
        SpinRow<P>(QStringLiteral("edtRespawnMode_SendRespawnTime"), 1, 254, ATexts.Interval,
                   [AMessage](const P &p) { return int((p.*AMessage)->GetSendRespawnTime()); },
                   [AMessage](P &p, int v) { (p.*AMessage)->SetSendRespawnTime(v); }),
        TeamRow<P>(QStringLiteral("lblRespawnMode_TeamColorOperate"), ATexts.Team,
                   TeamButtons(QStringLiteral("RespawnMode_TeamColorOperate"), true, true),
                   [AMessage](const P &p) { return int((p.*AMessage)->GetTeamColorOperate()); },
                   [AMessage](P &p, int v) { (p.*AMessage)->SetTeamColorOperate(v); }),
        SpinRow<P>(QStringLiteral("edtRespawnMode_InactivityPeriod"), 1, 254, ATexts.Inactivity,
                   [AMessage](const P &p) { return int((p.*AMessage)->GetInactivityPeriod()); },
                   [AMessage](P &p, int v) { (p.*AMessage)->SetInactivityPeriod(v); }),
    };
    return page;
}

// The radiation page (AMedicine false) or the medicine page of the shared
// radiation-or-medicine message; AOwnMode is the kind's code of that mode.
template <class P, class M>
TSettingsPage<P> RadiationOrMedicinePage(const M P::*AMessage, bool AMedicine, int AOwnMode,
                                         const TSharedPageTexts &ATexts)
{
    const QString stem = AMedicine ? QStringLiteral("MedicineMode") : QStringLiteral("RadiationMode");
    auto name = [&stem](const char *APrefix, const char *AField) {
        return QString::fromLatin1(APrefix) + stem + QLatin1Char('_') + QString::fromLatin1(AField);
    };
    TSettingsPage<P> page;
    page.Name = QStringLiteral("tbsSettings") + stem;
    page.OwnMode = AOwnMode;
    page.Rows.append(SpinRow<P>(name("edt", "CpHealth"), 1, 254, ATexts.Shots,
                                [AMessage](const P &p) { return int((p.*AMessage)->GetCpHealth()); },
                                [AMessage](P &p, int v) { (p.*AMessage)->SetCpHealth(v); }));
    if (AMedicine) {
        page.Rows.append(DamageRow<P>(name("cb", "NumberHealthAdd"), ATexts.HealthAdd,
                                      [AMessage](const P &p) { return int((p.*AMessage)->GetNumberHealthAddCode()); },
                                      [AMessage](P &p, int v) { (p.*AMessage)->SetNumberHealthAddCode(v); }));
        page.Rows.append(SpinRow<P>(name("edt", "SendMedicineTime"), 1, 254, ATexts.Interval,
                                    [AMessage](const P &p) { return int((p.*AMessage)->GetSendMedicineTime()); },
                                    [AMessage](P &p, int v) { (p.*AMessage)->SetSendMedicineTime(v); }));
    } else {
        page.Rows.append(DamageRow<P>(name("cb", "NumberHealthRadTake"), ATexts.Damage,
                                      [AMessage](const P &p) { return int((p.*AMessage)->GetNumberHealthRadTakeCode()); },
                                      [AMessage](P &p, int v) { (p.*AMessage)->SetNumberHealthRadTakeCode(v); }));
        page.Rows.append(SpinRow<P>(name("edt", "SendRadiationTime"), 1, 254, ATexts.Interval,
                                    [AMessage](const P &p) { return int((p.*AMessage)->GetSendRadiationTime()); },
                                    [AMessage](P &p, int v) { (p.*AMessage)->SetSendRadiationTime(v); }));
    }
    page.Rows.append(TeamRow<P>(QStringLiteral("lbl") + stem + QStringLiteral("_TeamColorOperate"), ATexts.Team,
                                TeamButtons(stem + QStringLiteral("_TeamColorOperate"), true, true),
                                [AMessage](const P &p) { return int((p.*AMessage)->GetTeamColorOperate()); },
                                [AMessage](P &p, int v) { (p.*AMessage)->SetTeamColorOperate(v); }));
    page.Rows.append(SpinRow<P>(name("edt", "InactivityPeriod"), 1, 254, ATexts.Inactivity,
                                [AMessage](const P &p) { return int((p.*AMessage)->GetInactivityPeriod()); },
                                [AMessage](P &p, int v) { (p.*AMessage)->SetInactivityPeriod(v); }));
    return page;
}

// The base page. AStationOrder: the game station's order of the rows (team,
// shots, interval, damage, inactivity) instead of the multi-function
// device's (team, shots, damage, inactivity, interval).
template <class P, class M>
TSettingsPage<P> BasePage(const QString &APageName, const M P::*AMessage, bool AStationOrder,
                          const TSharedPageTexts &ATexts)
{
    TSettingsPage<P> page;
    page.Name = APageName;
    auto team = TeamRow<P>(QStringLiteral("lblBazeMode_TeamColorOperate"), ATexts.BaseTeam,
                           TeamButtons(QStringLiteral("BazeMode_TeamColorOperate"), true, false),
                           [AMessage](const P &p) { return int((p.*AMessage)->GetTeamColorOperate()); },
                           [AMessage](P &p, int v) { (p.*AMessage)->SetTeamColorOperate(v); });
    auto shots = SpinRow<P>(QStringLiteral("edtBazeMode_CpHealth"), 1, 254, ATexts.Shots,
                            [AMessage](const P &p) { return int((p.*AMessage)->GetCpHealth()); },
                            [AMessage](P &p, int v) { (p.*AMessage)->SetCpHealth(v); });
    auto damage = DamageRow<P>(QStringLiteral("cbxBazeMode_NumberHealthRadTake"), ATexts.Damage,
                               [AMessage](const P &p) { return int((p.*AMessage)->GetNumberHealthRadTakeCode()); },
                               [AMessage](P &p, int v) { (p.*AMessage)->SetNumberHealthRadTakeCode(v); });
    auto inactivity = SpinRow<P>(QStringLiteral("edtBazeMode_InactivityPeriod"), 1, 254, ATexts.Inactivity,
                                 [AMessage](const P &p) { return int((p.*AMessage)->GetInactivityPeriod()); },
                                 [AMessage](P &p, int v) { (p.*AMessage)->SetInactivityPeriod(v); });
    auto interval = SpinRow<P>(QStringLiteral("edtBazeMode_SendBazeActivationTime"), 1, 254, ATexts.Interval,
                               [AMessage](const P &p) { return int((p.*AMessage)->GetSendBazeActivationTime()); },
                               [AMessage](P &p, int v) { (p.*AMessage)->SetSendBazeActivationTime(v); });
    if (AStationOrder)
        page.Rows = {team, shots, interval, damage, inactivity};
    else
        page.Rows = {team, shots, damage, inactivity, interval};
    return page;
}

// The "what is refilled" row: 1 cartridges, 2 magazines, none checked 1.
template <class P>
TSettingsRow<P> GiveAmmoOrClipsRow(TLangText ALabel, TLangText AAmmoText, TLangText AClipsText)
{
    return ButtonRow<P>(QStringLiteral("lblAmmoMode_GiveAmmoOrClips"), ALabel,
                        {QStringLiteral("rbAmmoMode_GiveAmmo"), QStringLiteral("rbAmmoMode_GiveClips")},
                        {AAmmoText, AClipsText}, {1, 2}, 1,
                        [](const P &p) { return int(p.SettingsAmmoModeMessage->GetGiveAmmoOrClips()); },
                        [](P &p, int v) { p.SettingsAmmoModeMessage->SetGiveAmmoOrClips(v); });
}

// The arsenal page's team row: built, hidden, neither loaded nor stored.
template <class P> TSettingsRow<P> HiddenAmmoTeamRow(TLangText ALabel)
{
    auto row = TeamRow<P>(QStringLiteral("lblAmmoMode_TeamColorOperate"), ALabel,
                          TeamButtons(QStringLiteral("AmmoMode_TeamColorOperate"), true, true), nullptr, nullptr);
    row.Hidden = true;
    return row;
}

// The mode list of the program mode.
QList<TModeItem> DravikModes(TAppType AAppType);
TDeviceEditorTable<TDravikParams> DravikEditorTable(TAppType AAppType);

void LoadDravikSettings(const TDeviceEditorTable<TDravikParams> &ATable, const TDravikParams &AParams,
                        TDeviceEditValues &AValues, bool AKeepSelectedMode);
// Stores the mode, the IR strength, the radiation-or-medicine message in
// its own two modes only, and every other page whatever the mode.
void ApplyDravikSettings(const TDeviceEditorTable<TDravikParams> &ATable, const TDeviceEditValues &AValues,
                         TDravikParams &AParams);
// What the hidden rows always store: the bonus interval 0.
void ApplyDravikHiddenRows(TDravikParams &AParams);

} // namespace tlx

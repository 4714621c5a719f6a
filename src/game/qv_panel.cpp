/*
 * Turns the reports of a game station into the pages of its panel, and into PC sounds, event
 * lines, sounds on the players' kits and updates for the TV output. A handler takes its values
 * from the report, looks up the station's settings in the scenario through Params, and calls
 * DisplayChanged if it altered a page. The settings may be missing, so each handler tests them
 * before use. Team colours 0 to 3 index tables in the order red, blue, yellow, green. A bomb
 * explosion goes on to the main window, and ExplodeBombByWiFi picks the kits that die.
 */
#include "game/qv_panel.h"

#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/additional_device_params.h"
#include "game/engine_play_station.h"
#include "game/main_form_services.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"
#include "game/tagger_commands.h"

namespace tlx {

namespace {

// Guards the four-entry tables below: -1 (owner unknown) and 4 (no team) also turn up as colours
// and would index outside them.
bool IsTeam(int AColour) { return AColour >= 0 && AColour <= 3; }

// An index for which DamageIndexText gives no text leaves AText as it was, so the page never shows
// a bare sign.
void SetDamageText(QString &AText, const QChar ASign, int AIndex)
{
    const QString value = DamageIndexText(AIndex);
    if (!value.isEmpty())
        AText = ASign + value;
}

} // namespace

// The 8 is the number of TPage values, 0 to 7; a new page needs a larger number here, since
// PageRef is called with those values.
TQVPanel::TQVPanel()
    : TOtherDeviceCustomPanel(8)
{
    fBattery = -1;
    PageRef(PageControlPoint).ShowTeamTexts = true;
}

void TQVPanel::GetAdaptorInfo(QString &AAdaptorName, TTLXItemType &AItemType) const
{
    AAdaptorName = QString::number(DeviceID());
    AItemType = ItQV;
}

QString TQVPanel::TabCaption() const { return GetManagerLanguage()->ActiveLang()->Config_QV_TabSheet; }
QString TQVPanel::OnlineText() const { return GetManagerLanguage()->ActiveLang()->QVEdit_QVStateAdaptorOnline; }

// The captions are in place before the base class translates the rest; PageOffline gets none here.
void TQVPanel::TranslateLang()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    PageRef(PageControlPoint).Caption = lang->QVEdit_QVSetting_Mode_ControlPoint;
    PageRef(PageBomb).Caption = lang->QVEdit_QVSetting_Mode_Bomba;
    PageRef(PageMedicine).Caption = lang->QVEdit_QVSetting_Mode_Aptechka;
    PageRef(PageAmmo).Caption = lang->QVEdit_QVSetting_Mode_Arsenal;
    PageRef(PageRespawn).Caption = lang->QVEdit_QVSetting_Mode_Vozrogdenie;
    PageRef(PageRadiation).Caption = lang->QVEdit_QVSetting_Mode_Radiacija;
    PageRef(PageBase).Caption = lang->QVEdit_QVSetting_Mode_Baza;
    TOtherDeviceCustomPanel::TranslateLang();
}

// Changes only the page data; both callers call DisplayChanged afterwards.
void TQVPanel::ResetCapture()
{
    PageRef(PageControlPoint).CapturePicture = CapturePictureName(4);
    const QString zero = QStringLiteral("000");
    PageRef(PageControlPoint).TeamTexts = {zero, zero, zero, zero};
}

void TQVPanel::Initialize(TTLXAdaptorProto *AAdaptor)
{
    TOtherDeviceCustomPanel::Initialize(AAdaptor);
    ResetCapture();
    DisplayChanged();
}

// Looked up on each call rather than kept, so a change of scenario or of its station list is
// followed at once. Null when there is no scenario.
TQVParams *TQVPanel::Params() const
{
    TScenariy *scenariy = Scenariy();
    return scenariy ? scenariy->QVParamsList().GetQVByID(DeviceID()) : nullptr;
}

// A panel without an adaptor counts as offline. Going offline drops the capture picture and hold
// times, which then stay blank until the station reports again; the other pages keep their last
// texts.
void TQVPanel::ChangeOnline()
{
    const bool online = Adaptor() && Adaptor()->Online();
    ShowOnline(online);
    if (!online)
        ResetCapture();
    DisplayChanged();
}

// The page details come from the scenario's settings, not from the report, and are skipped without
// them. The switch goes by the page that ShowGameStatus returns, the base announcements further
// down by the mode in the report.
void TQVPanel::GameStatusDevReceived(const ITaggerApi &, const IGameStatusDevMessage &AMsg)
{
    const int mode = ShowGameStatus(AMsg);
    const bool crashed = AMsg->GetCrashedInMode();
    const int n = DeviceID();
    TQVParams *params = Params();
    if (params) {
        // Medicine and radiation share one settings message but use separate amount fields, shown
        // with plus and minus.
        const auto &radMed = params->SettingsRadiationOrMedicineModeMessage;
        switch (mode) {
        case PageMedicine:
            SetDamageText(PageRef(mode).ValueText, u'+', radMed->GetNumberHealthAddCode());
            PageRef(mode).TeamPicture = AffectedPictureName(radMed->GetTeamColorOperate());
            break;
        case PageRadiation:
            SetDamageText(PageRef(mode).ValueText, u'-', radMed->GetNumberHealthRadTakeCode());
            PageRef(mode).TeamPicture = AffectedPictureName(radMed->GetTeamColorOperate());
            break;
        case PageAmmo: {
            const auto &m = params->SettingsAmmoModeMessage;
            // 1 hands out rounds and 2 clips; with any other value the picture and amount stay as
            // they were.
            if (m->GetGiveAmmoOrClips() == 1) {
                PageRef(PageAmmo).ExtraPicture = QStringLiteral("imege_Dravik_Bullets");
                PageRef(PageAmmo).ValueText = u'+' + QString::number(m->GetAmmoAddNumberCode());
            } else if (m->GetGiveAmmoOrClips() == 2) {
                PageRef(PageAmmo).ExtraPicture = QStringLiteral("imege_Dravik_Clips");
                PageRef(PageAmmo).ValueText = u'+' + QString::number(m->GetClipsAddNumberCode());
            }
            break;
        }
        case PageRespawn:
            PageRef(PageRespawn).TeamPicture =
                AffectedPictureName(params->SettingsRespawnModeMessage->GetTeamColorOperate());
            break;
        case PageBase:
            PageRef(PageBase).TeamPicture = BasePictureName(params->SettingsBaseModeMessage->GetTeamColorOperate());
            // The configured full health, shown until CurrentHealthReceived replaces it with the
            // reported one.
            PageRef(PageBase).LifeText = QString::number(params->SettingsBaseModeMessage->GetCpHealth());
            break;
        default: break;
        }
    }
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    if (AMsg->GetMode() == PageBase) {
        // Sent for each base report, crashed or not, so the TV output also learns that a base is
        // standing.
        if (IMainForm *form = MainForm())
            form->SendTVOutDopState(dtDopQV, n, crashed);
        if (crashed) {
            // Must follow the switch above, which has just set the owner's picture on the same
            // page.
            PageRef(PageBase).TeamPicture = BasePictureName(-1);
            // Without settings the owner stays -1: the page and the TV output still show the
            // destruction, but no sound or event line names a team.
            const int owner = params ? params->SettingsBaseModeMessage->GetTeamColorOperate() : -1;
            if (IsTeam(owner)) {
                static constexpr TTLXSoundType sounds[4] = {stQVBaseRedTeamDestroy, stQVBaseBlueTeamDestroy,
                                                            stQVBaseYellowTeamDestroy, stQVBaseGreenTeamDestroy};
                const QString lines[4] = {lang->Event_Text_BaseRedDestroy, lang->Event_Text_BaseBlueDestroy,
                                          lang->Event_Text_BaseYellowDestroy, lang->Event_Text_BaseGreenDestroy};
                // The three tables run in parallel by owner: for 2 the PC plays the yellow sound,
                // the yellow line is logged and the kits get sound 51.
                static constexpr std::uint8_t taggers[4] = {43, 47, 51, 55};
                PlayPCSound(sounds[owner]);
                AddGameEvent(lines[owner] + QStringLiteral("(QV: №") + QString::number(n) + u')');
                SendPlaySoundToAllPlayers(taggers[owner]);
            }
        }
    } else if (crashed) {
        // In the other modes a crash only leaves an event line.
        AddGameEvent(QStringLiteral("QV: №") + QString::number(n) + u' ' + lang->Event_Text_Crash);
    }
    DisplayChanged();
}

// The picture follows the report in any mode, while the TV output is told only if the scenario has
// the station in control point mode. A colour outside 0 to 3 changes the picture without a sound
// or event line.
void TQVPanel::CurrentCaptureColorTeamReceived(const ITaggerApi &, const ICurrentCaptureColorTeamMessage &AMsg)
{
    const int colour = AMsg->GetCaptureTeamColor();
    PageRef(PageControlPoint).CapturePicture = CapturePictureName(colour);
    TQVParams *params = Params();
    if (params && params->ActiveQVMode == qvmControlPointMode)
        if (IMainForm *form = MainForm())
            form->SendTVOutDopCaptureColorTeam(dtDopQV, DeviceID(), colour);
    if (IsTeam(colour)) {
        static constexpr TTLXSoundType sounds[4] = {stQVCaptureRedTeam, stQVCaptureBlueTeam, stQVCaptureYellowTeam,
                                                    stQVCaptureGreenTeam};
        const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
        const QString captured[4] = {lang->Event_Text_ZahvatiliRed, lang->Event_Text_ZahvatiliBlue,
                                     lang->Event_Text_ZahvatiliYellow, lang->Event_Text_ZahvatiliGreen};
        PlayPCSound(sounds[colour]);
        AddGameEvent(QStringLiteral("QV: №") + QString::number(DeviceID()) + u' ' + captured[colour]);
    }
    DisplayChanged();
}

void TQVPanel::TimeHoldByTeamReceived(const ITaggerApi &, const ITimeHoldByTeamMessage &AMsg)
{
    // Same team order as the colour codes, so TeamTexts[2] is yellow. The numbers are not padded:
    // 7 replaces "000" with "7".
    const std::array<int, 4> v{AMsg->GetHoldTimeRedTeam(), AMsg->GetHoldTimeBlueTeam(),
                               AMsg->GetHoldTimeYelowTeam(), AMsg->GetHoldTimeGreenTeam()};
    for (int i = 0; i < 4; ++i)
        PageRef(PageControlPoint).TeamTexts[size_t(i)] = QString::number(v[size_t(i)]);
    TQVParams *params = Params();
    if (params && params->ActiveQVMode == qvmControlPointMode)
        if (IMainForm *form = MainForm())
            form->SendTVOutDopStatistic(dtDopQV, DeviceID(), v[0], v[1], v[2], v[3]);
    DisplayChanged();
}

void TQVPanel::CurrentHealthReceived(const ITaggerApi &, const ICurrentHealthMessage &AMsg)
{
    // The base's life arrives in the red team's field, whatever colour owns the base. The page
    // shows it as it is; the TV output gets it through GetPercent with the configured health, and
    // the other three fields unchanged.
    PageRef(PageBase).LifeText = QString::number(AMsg->GetCurrentHealthRedTeam());
    TQVParams *params = Params();
    if (params && params->ActiveQVMode == qvmBaseMode)
        if (IMainForm *form = MainForm())
            form->SendTVOutDopStatistic(dtDopQV, DeviceID(),
                                        GetPercent(params->SettingsBaseModeMessage->GetCpHealth(),
                                                   AMsg->GetCurrentHealthRedTeam()),
                                        AMsg->GetCurrentHealthBlueTeam(), AMsg->GetCurrentHealthYellowTeam(),
                                        AMsg->GetCurrentHealthGreenTeam());
    DisplayChanged();
}

// Hits count only for a station set to base mode; the owner's colour goes along to ShotInBase. No
// page changes, so there is no DisplayChanged.
void TQVPanel::StatByIdReceived(const ITaggerApi &, const IStatByIdMessage &AMsg)
{
    TQVParams *params = Params();
    if (params && params->ActiveQVMode == qvmBaseMode)
        ShotInBase(AMsg, params->SettingsBaseModeMessage->GetTeamColorOperate());
}

// Reports are ignored unless the scenario has this station in bomb mode. Status 1 is an explosion,
// 2 a deactivation and 3 an activation; others do nothing.
void TQVPanel::BombStatusReceived(const ITaggerApi &AClient, const IBombStatusMessage &AMsg)
{
    TQVParams *params = Params();
    if (!params || params->ActiveQVMode != qvmBombMode)
        return;
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    const QString head = QStringLiteral("QV №: ") + QString::number(DeviceID()) + u' ';
    switch (AMsg->GetBombStatus()) {
    case 1:
        AddGameEvent(head + lang->ConditionBombeDetonation_DiscriptionText);
        SendPlaySoundToAllPlayers(68);
        if (IMainForm *form = MainForm())
            form->BombExplodeByWiFi(std::dynamic_pointer_cast<TTaggerApiWithDevice>(AClient));
        break;
    case 2:
        AddGameEvent(head + lang->ConditionBombeDeactivate_DiscriptionText);
        SendPlaySoundToAllPlayers(67);
        break;
    case 3:
        AddGameEvent(head + lang->Event_Text_BombActivated);
        SendPlaySoundToAllPlayers(66);
        break;
    default: break;
    }
}

// The station is found by the connection's device number, so no panel is needed. If the
// connection, scene, kit manager or station settings are missing, nobody is killed.
void ExplodeBombByWiFi(const IDeviceApi &AClient)
{
    IMainForm *form = MainForm();
    TTLXScene *scene = form ? form->Scene() : nullptr;
    TManagerTagersClass *kits = GetManagerTagers();
    if (!AClient || !scene || !kits)
        return;
    TQVParams *params = scene->Scenariy()->QVParamsList().GetQVByID(AClient->GetDeviceID());
    if (!params)
        return;
    // For example, WhoKillByWiFi 1 with activating colour 2 kills the yellow kits only, while
    // WhoKillByWiFi 2 with deactivating colour 4 kills all, just as 3 does.
    int team = -1;
    switch (params->WhoKillByWiFi) {
    case 1: team = params->SettingsBombeModeMessage->GetActivateTeamColor(); break;
    case 2: team = params->SettingsBombeModeMessage->GetDeactivateTeamColor(); break;
    case 3: team = 4; break;
    default: return;
    }
    for (int id = 1; id <= MaxPlayerId; ++id) {
        // Identifiers without a kit are skipped. The team is the one in the kit's settings at the
        // moment of the explosion.
        TTLXTagerComplect *kit = kits->GetTagerComplect(id);
        if (kit && (team == 4 || kit->TaggerSettings()->GetTeamColor() == team))
            SendKillPlayerToTagger(id);
    }
}

} // namespace tlx

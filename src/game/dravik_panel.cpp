/*
 * Turns the reports of one multi-function device into the pictures and texts of its mode pages,
 * and announces crashes, captures and flags. The adaptor or the manager calls the handlers. A
 * handler takes the device's settings from the running scenario where it needs them, writes page
 * fields, sends event lines, sounds or TV-out data, and calls DisplayChanged once the pages are up
 * to date. Page numbers double as the device's mode codes, and team values go in the order red,
 * blue, yellow, green.
 */
#include "game/dravik_panel.h"

#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/additional_device_params.h"
#include "game/main_form_services.h"
#include "game/scenariy_manager.h"
#include "game/tagger_commands.h"

namespace tlx {

namespace {

// Guards the four-entry tables below, which are indexed by colour; -1 and 4, used for no team,
// both fail it.
bool IsTeam(int AColour) { return AColour >= 0 && AColour <= 3; }

// The mode pictures of the pages that have one.
struct TModePicture
{
    int Page;
    const char *Name;
};
// The base and flag pages are absent, so SetModePictures leaves their mode picture alone.
constexpr TModePicture ModePictures[] = {
    {TDravikPanel::PageRespawn, "imege_Dravik_Respawn"},  {TDravikPanel::PageRadiation, "imege_Dravik_Radiation"},
    {TDravikPanel::PageMedic, "imege_Dravik_MedicBox"},   {TDravikPanel::PageRandom, "imege_Dravik_Random"},
    {TDravikPanel::PageArsenal, "imege_Dravik_Ammo"},     {TDravikPanel::PageBonus, "imege_Dravik_Bonus"},
};

// A damage text, unchanged for an index without value.
void SetDamageText(QString &AText, const QChar ASign, int AIndex)
{
    const QString value = DamageIndexText(AIndex);
    if (!value.isEmpty())
        AText = ASign + value;
}

} // namespace

TDravikPanel::TDravikPanel()
    : TOtherDeviceCustomPanel(9)
{
    // These two pages show a health figure for each team, filled by CurrentHealthReceived.
    PageRef(PageRadiation).ShowTeamTexts = true;
    PageRef(PageRespawn).ShowTeamTexts = true;
    SetModePictures(false);
}

void TDravikPanel::GetAdaptorInfo(QString &AAdaptorName, TTLXItemType &AItemType) const
{
    AAdaptorName = QString::number(DeviceID());
    AItemType = ItDravik;
}

QString TDravikPanel::TabCaption() const { return GetManagerLanguage()->ActiveLang()->Config_F1sTabSheet9; }
QString TDravikPanel::OnlineText() const { return GetManagerLanguage()->ActiveLang()->Dravik_Edit_StateAdaptorOnline; }

void TDravikPanel::TranslateLang()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    PageRef(PageRespawn).Caption = lang->Dravik_Edit_RegimMode_Vozragdenije;
    PageRef(PageRadiation).Caption = lang->Dravik_Edit_RegimMode_Radiacija;
    PageRef(PageMedic).Caption = lang->Dravik_Edit_RegimMode_Aptechka;
    PageRef(PageRandom).Caption = lang->Dravik_Edit_RegimMode_Random;
    PageRef(PageBase).Caption = lang->Dravik_Edit_RegimMode_BasaMode;
    PageRef(PageArsenal).Caption = lang->Dravik_Edit_RegimMode_Arsenal;
    PageRef(PageFlag).Caption = lang->Dravik_Edit_RegimMode_Flag;
    PageRef(PageBonus).Caption = lang->Dravik_Edit_RegimMode_Bonus;
    TOtherDeviceCustomPanel::TranslateLang();
}

void TDravikPanel::SetModePictures(bool AGrey)
{
    // Each name is built anew from the table, for example imege_Dravik_Bonus_Grey, so the suffix
    // never piles up and a later report without a crash brings the normal name back. Pages of
    // modes not in use change too.
    for (const TModePicture &m : ModePictures)
        PageRef(m.Page).ModePicture = QLatin1String(m.Name) + (AGrey ? QStringLiteral("_Grey") : QString());
}

void TDravikPanel::Initialize(TTLXAdaptorProto *AAdaptor)
{
    TOtherDeviceCustomPanel::Initialize(AAdaptor);
    ResetFrameData();
}

void TDravikPanel::ResetFrameData()
{
    TOtherDeviceCustomPanel::ResetFrameData();
    // -1 is outside the team colours 0..3 and stands for no team; the crash branch of
    // GameStatusDevReceived uses it the same way.
    for (int page : {PageRespawn, PageRadiation, PageMedic})
        PageRef(page).TeamPicture = AffectedPictureName(-1);
    PageRef(PageBase).LifeText = QStringLiteral("0");
    PageRef(PageBonus).LifeText = QStringLiteral("000");
    PageRef(PageRandom).LifeText = QStringLiteral("000");
    // The same six pages as in CurrentCaptureColorTeamReceived; a page left out here could keep
    // the capture picture of the last game.
    for (int page : {PageRandom, PageBonus, PageArsenal, PageRadiation, PageRespawn, PageBase})
        PageRef(page).CapturePicture = BasePictureName(-1);
    PageRef(PageMedic).ValueText = QStringLiteral("+0");
    const QString zero = QStringLiteral("000");
    PageRef(PageRadiation).TeamTexts = {zero, zero, zero, zero};
    PageRef(PageRespawn).TeamTexts = {zero, zero, zero, zero};
    // The panel's own copy of the flag number; the adaptor's is cleared separately by
    // ResetLastMessages.
    fHasFlagsDravik = 0;
    PageRef(PageFlag).ValueText = QStringLiteral("0");
    DisplayChanged();
}

TDravikParams *TDravikPanel::Params() const
{
    // Null without a scenario or without settings for this device number. It is looked up for each
    // report and not stored, so a changed scenario counts from the next report on.
    TScenariy *scenariy = Scenariy();
    return scenariy ? scenariy->DravikParamsList().GetDravikByID(DeviceID()) : nullptr;
}

void TDravikPanel::ChangeOnline()
{
    ShowOnline(Adaptor() && Adaptor()->Online());
    DisplayChanged();
}

void TDravikPanel::ResponseBatteryLevelReceived(const ITaggerApi &, const IResponseBatteryLevelMessage &AMsg)
{
    fBattery = AMsg->GetBatteryLevel();
    DisplayChanged();
}

void TDravikPanel::GameStatusDevReceived(const ITaggerApi &, const IGameStatusDevMessage &AMsg)
{
    const int mode = ShowGameStatus(AMsg);
    const bool crashed = AMsg->GetCrashedInMode();
    const int n = DeviceID();
    TDravikParams *params = Params();
    // Without settings the page gets no new values here, but the announcements further down still
    // run.
    if (params) {
        switch (mode) {
        case PageRespawn:
            PageRef(PageRespawn).TeamPicture =
                AffectedPictureName(params->SettingsRespawnModeMessage->GetTeamColorOperate());
            break;
        case PageRadiation:
        case PageMedic: {
            // Both modes share one settings message: radiation shows the health taken with a
            // minus, medic the health given with a plus, each from its own code.
            const auto &m = params->SettingsRadiationOrMedicineMode;
            PageRef(mode).TeamPicture = AffectedPictureName(m->GetTeamColorOperate());
            if (mode == PageRadiation)
                SetDamageText(PageRef(mode).ValueText, u'-', m->GetNumberHealthRadTakeCode());
            else
                SetDamageText(PageRef(mode).ValueText, u'+', m->GetNumberHealthAddCode());
            break;
        }
        case PageBase:
            // Each status report in base mode puts the life text back to the configured health;
            // the next health report replaces it with the reported one.
            PageRef(PageBase).LifeText = QString::number(params->SettingsBazeModeMessage->GetCpHealth());
            PageRef(PageBase).TeamPicture = BasePictureName(params->SettingsBazeModeMessage->GetTeamColorOperate());
            break;
        case PageArsenal: {
            const auto &m = params->SettingsAmmoModeMessage;
            // 1 shows bullets and 2 clips, so 1 with the number 30 gives +30 beside the bullets
            // picture. Another code leaves picture and text as they were.
            if (m->GetGiveAmmoOrClips() == 1) {
                PageRef(PageArsenal).ExtraPicture = QStringLiteral("imege_Dravik_Bullets");
                PageRef(PageArsenal).ValueText = u'+' + QString::number(m->GetAmmoAddNumberCode());
            } else if (m->GetGiveAmmoOrClips() == 2) {
                PageRef(PageArsenal).ExtraPicture = QStringLiteral("imege_Dravik_Clips");
                PageRef(PageArsenal).ValueText = u'+' + QString::number(m->GetClipsAddNumberCode());
            }
            break;
        }
        case PageFlag: {
            const int owner = params->SettingsFlagModeMessage->GetOwnerTeamColor();
            PageRef(PageFlag).TeamPicture = FlagOwnerPictureName(owner);
            PageRef(PageFlag).ExtraPicture = FlagColourPictureName(owner);
            break;
        }
        default: break;
        }
    }
    // Every report with these values announces again, not only a change.
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    if (AMsg->GetMode() == PageBase) {
        // Sent for each base report, crashed or not, so TV-out also learns of a base that is no
        // longer crashed.
        if (IMainForm *form = MainForm())
            form->SendTVOutDopState(dtDopDravik, n, crashed);
        if (crashed) {
            // Replaces the owner's picture set in the switch above, so it must come after it.
            PageRef(PageBase).TeamPicture = BasePictureName(-1);
            // Without settings the owner is -1: the neutral picture and the TV-out call remain,
            // but there is no sound or event line.
            const int owner = params ? params->SettingsBazeModeMessage->GetTeamColorOperate() : -1;
            if (IsTeam(owner)) {
                // The three tables are indexed by the colour code and must keep the same order.
                // Owner 2, yellow, plays stDravikBaseYellowTeamDestroy, takes the yellow line and
                // sends 51 to the players.
                static constexpr TTLXSoundType sounds[4] = {stDravikBaseRedTeamDestroy, stDravikBaseBlueTeamDestroy,
                                                            stDravikBaseYellowTeamDestroy,
                                                            stDravikBaseGreenTeamDestroy};
                const QString lines[4] = {lang->Event_Text_BaseRedDestroy, lang->Event_Text_BaseBlueDestroy,
                                          lang->Event_Text_BaseYellowDestroy, lang->Event_Text_BaseGreenDestroy};
                static constexpr std::uint8_t taggers[4] = {43, 47, 51, 55};
                PlayPCSound(sounds[owner]);
                AddGameEvent(lines[owner] + QStringLiteral("(Dravik: №") + QString::number(n) + u')');
                SendPlaySoundToAllPlayers(taggers[owner]);
            }
        }
    } else if (crashed) {
        // A crash in another mode gets only an event line, with no sound.
        AddGameEvent(QStringLiteral("Dravik: №") + QString::number(n) + u' ' + lang->Event_Text_Crash);
    }
    SetModePictures(crashed);
    DisplayChanged();
}

void TDravikPanel::CurrentCaptureColorTeamReceived(const ITaggerApi &, const ICurrentCaptureColorTeamMessage &AMsg)
{
    const int colour = AMsg->GetCaptureTeamColor();
    for (int page : {PageRandom, PageBonus, PageArsenal, PageRadiation, PageRespawn, PageBase})
        PageRef(page).CapturePicture = BasePictureName(colour);
    TDravikParams *params = Params();
    // Asks for the scenario's active mode, not the mode the device reported. In base mode no
    // capture line is written; without settings it is.
    if (!params || params->ActiveDravikMode != utmBasa) {
        const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
        const QString captured[4] = {lang->Event_Text_ZahvatiliRed, lang->Event_Text_ZahvatiliBlue,
                                     lang->Event_Text_ZahvatiliYellow, lang->Event_Text_ZahvatiliGreen};
        // The line of a code without team keeps only its time.
        AddGameEvent(IsTeam(colour) ? QStringLiteral("Dravik: №") + QString::number(DeviceID()) + u' '
                                          + captured[colour]
                                    : QString());
    }
    DisplayChanged();
}

void TDravikPanel::CurrentHealthReceived(const ITaggerApi &, const ICurrentHealthMessage &AMsg)
{
    const std::array<int, 4> v{AMsg->GetCurrentHealthRedTeam(), AMsg->GetCurrentHealthBlueTeam(),
                               AMsg->GetCurrentHealthYellowTeam(), AMsg->GetCurrentHealthGreenTeam()};
    // Red doubles as the single life figure on the pages that show one number.
    const QString red = QString::number(v[0]);
    PageRef(PageBase).LifeText = red;
    PageRef(PageBonus).LifeText = red;
    PageRef(PageRandom).LifeText = red;
    for (int i = 0; i < 4; ++i) {
        PageRef(PageRadiation).TeamTexts[size_t(i)] = QString::number(v[size_t(i)]);
        PageRef(PageRespawn).TeamTexts[size_t(i)] = QString::number(v[size_t(i)]);
    }
    TDravikParams *params = Params();
    // Only the first figure is set against the configured base health; the other three go out as
    // reported.
    if (params && params->ActiveDravikMode == utmBasa)
        if (IMainForm *form = MainForm())
            form->SendTVOutDopStatistic(dtDopDravik, DeviceID(),
                                        GetPercent(params->SettingsBazeModeMessage->GetCpHealth(), v[0]), v[1], v[2],
                                        v[3]);
    DisplayChanged();
}

void TDravikPanel::StatByIdReceived(const ITaggerApi &, const IStatByIdMessage &AMsg)
{
    TDravikParams *params = Params();
    // Outside base mode the panel ignores hits; the adaptor has already dealt with them for the
    // player statistics.
    if (params && params->ActiveDravikMode == utmBasa)
        ShotInBase(AMsg, params->SettingsBazeModeMessage->GetTeamColorOperate());
}

void TDravikPanel::FlagTakenReceived(const ITaggerApi &, const IFlagTakenMessage &AMsg)
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    const int kit = AMsg->GetIdTag();
    AddGameEvent(QStringLiteral("Dravik: №") + QString::number(DeviceID()) + u' ' + lang->Event_Text_GiveFlagToID
                 + u' ' + QString::number(kit));
    // A number without kit has no team to tell.
    if (const TTLXCommandType team = KitTeam(kit); team != CtNone)
        SendPlaySoundToTeam(team, 58);
    // The flag's owner team gets sound 61, while the taker's team got 58. Without settings, or
    // with owner code 4, this one is skipped.
    if (TDravikParams *params = Params())
        if (const TTLXCommandType owner =
                TeamColorToCommandType(params->SettingsFlagModeMessage->GetOwnerTeamColor());
            owner != CtNone)
            SendPlaySoundToTeam(owner, 61);
    AddGameEvent(lang->Event_Text_Player + u' ' + QString::number(kit) + u' ' + lang->Event_Text_CaptureFlag);
    // A flag number and not a count, so a later flag replaces it on the page.
    fHasFlagsDravik = AMsg->GetIdFlag();
    PageRef(PageFlag).ValueText = QString::number(fHasFlagsDravik);
    DisplayChanged();
}

void TDravikPanel::FlagReceivedReceived(const ITaggerApi &, const IFlagReceivedMessage &AMsg)
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    const int kit = AMsg->GetIdTag();
    AddGameEvent(QStringLiteral("Dravik: №") + QString::number(DeviceID()) + u' '
                 + lang->Event_Text_ReceiveFlagFromID + u' ' + QString::number(kit));
    // Only the kit's team gets a sound for a delivery, not the owner's. No page field changes in
    // this method, so it ends without DisplayChanged.
    if (const TTLXCommandType team = KitTeam(kit); team != CtNone)
        SendPlaySoundToTeam(team, 60);
    AddGameEvent(lang->Event_Text_Player + u' ' + QString::number(kit) + u' ' + lang->Event_Text_DeliverFlag);
}

} // namespace tlx

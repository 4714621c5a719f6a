/*
 * Turns the reports of one control point into what its panel shows and announces. The handlers of
 * team values read them in the order red, blue, yellow, green, write them to the page of their
 * mode and pass them to the TV output while a main window is installed. Percentages need a total
 * from the running scenario's settings for the point, so without a scenario the texts still change
 * but no computed percentages go out. GameStatusDevReceived() records the mode that
 * WinTeamColorReceived() tests, so a flag win counts on the flag page only after a status report
 * of that mode.
 */
#include "game/ktkelmo_panel.h"

#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/additional_device_params.h"
#include "game/main_form_services.h"
#include "game/scenariy_manager.h"
#include "game/tagger_commands.h"

namespace tlx {

namespace {

// Colours 0..3 index the four-element tables below; 4 stands for no team, so a reported colour
// must pass this test before it is used as an index.
bool IsTeam(int AColour) { return AColour >= 0 && AColour <= 3; }

} // namespace

QString KTKelmoDamageText(int AIndex)
{
    if (AIndex < 0 || AIndex > 14)
        return QStringLiteral("-100");
    return u'-' + DamageIndexText(AIndex);
}

TKTKelmoPanel::TKTKelmoPanel()
    : TOtherDeviceCustomPanel(6)
{
    // These four pages show one text per team. The flag page has a single life value instead and
    // gets only the wins.
    for (int page : {PageTime, PageShots, PageTug, PageThree}) {
        PageRef(page).ShowTeamTexts = true;
        PageRef(page).ShowWins = true;
    }
    PageRef(PageFlag).ShowWins = true;
}

void TKTKelmoPanel::GetAdaptorInfo(QString &AAdaptorName, TTLXItemType &AItemType) const
{
    AAdaptorName = QString::number(DeviceID());
    AItemType = ItKTK;
}

QString TKTKelmoPanel::TabCaption() const { return GetManagerLanguage()->ActiveLang()->Config_KTs_TabSheet; }
QString TKTKelmoPanel::OnlineText() const
{
    return GetManagerLanguage()->ActiveLang()->KTKelmoEdit_KTKelmoStateAdaptorOnline;
}

void TKTKelmoPanel::TranslateLang()
{
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    PageRef(PageTime).Caption = lang->KTKelmoEdit_KTKSetting_Mode_ZahvatNaVremja;
    PageRef(PageShots).Caption = lang->KTKelmoEdit_KTKSetting_Mode_ZahvatVistrelami;
    PageRef(PageTug).Caption = lang->KTKelmoEdit_KTKSetting_Mode_PeretjagivanieKanata;
    PageRef(PageThree).Caption = lang->KTKelmoEdit_KTKSetting_Mode_TroinoiZahvat;
    PageRef(PageFlag).Caption = lang->KTKelmoEdit_KTKSetting_Mode_PodnjatijaFlaga;
    TOtherDeviceCustomPanel::TranslateLang();
}

void TKTKelmoPanel::Initialize(TTLXAdaptorProto *AAdaptor)
{
    TOtherDeviceCustomPanel::Initialize(AAdaptor);
    // Clears the pages once the adaptor is known, so a panel that is given a point does not start
    // with wins or values from before.
    ResetFrameData();
}

// Brings the pages back to "no team, no wins, no radiation". The last reported mode is not part of
// this reset.
void TKTKelmoPanel::ResetFrameData()
{
    TOtherDeviceCustomPanel::ResetFrameData();
    for (int page = PageTime; page <= PageFlag; ++page) {
        TDevicePanelPage &p = PageRef(page);
        p.CapturePicture = CapturePictureName(4);
        p.RadiationShown = false;
        p.WinCount = {};
        p.CupShown = {};
        // The tug and three-team pages blank a zero in their handlers, so they start blank too;
        // the others start with a visible "000".
        const QString text = page == PageTug || page == PageThree ? QStringLiteral(" ") : QStringLiteral("000");
        p.TeamTexts = {text, text, text, text};
    }
    PageRef(PageFlag).LifeText = QStringLiteral("0");
    PageRef(PageFlag).LifeColour = PanelSilver;
    DisplayChanged();
}

TKTKelmoParams *TKTKelmoPanel::Params() const
{
    // Looked up anew on each call, so changed settings take effect with the next report. Callers
    // have to expect null.
    TScenariy *scenariy = Scenariy();
    return scenariy ? scenariy->KTKelmoParamsList().GetKTKelmoByID(DeviceID()) : nullptr;
}

void TKTKelmoPanel::ChangeOnline()
{
    const bool online = Adaptor() && Adaptor()->Online();
    // A point started in this game keeps what it showed through a loss of
    // its link.
    if (LastStateInGame()) {
        // Only the loss of the link is shown for a started point. When the link returns, this
        // method leaves the state as it is.
        if (!online)
            SetState(AsOffline);
    } else {
        ShowOnline(online);
    }
    DisplayChanged();
}

void TKTKelmoPanel::ResponseBatteryLevelReceived(const ITaggerApi &, const IResponseBatteryLevelMessage &AMsg)
{
    fBattery = AMsg->GetBatteryLevel();
    DisplayChanged();
}

void TKTKelmoPanel::GameStatusDevReceived(const ITaggerApi &, const IGameStatusDevMessage &AMsg)
{
    const int mode = AMsg->GetMode();
    // A point started in this game keeps its page through a report of no
    // mode.
    ShowGameStatus(AMsg, !LastStateInGame());
    // Stored even when the page was kept, mode 0 included, because WinTeamColorReceived() decides
    // by the last reported mode.
    fLastKTKelmoMode = mode;
    if (TKTKelmoParams *params = Params()) {
        int radiationTime = 0;
        int radiationCode = 0;
        switch (mode) {
        case PageTime: {
            // The setting is in minutes and the page counts seconds: a capture time of 5 shows
            // "300" for each team until RemainTimeToWinReceived() replaces it.
            const QString t = QString::number(params->SettingsTimeCaptureMessage->GetCaptureTime() * 60);
            PageRef(PageTime).TeamTexts = {t, t, t, t};
            radiationTime = params->SettingsTimeCaptureMessage->GetSendRadiationTime();
            radiationCode = params->SettingsTimeCaptureMessage->GetNumberHealthRadTakeCode();
            break;
        }
        case PageShots: {
            const QString t = QString::number(params->SettingsCaptureByShotMessage->GetCpHealth());
            PageRef(PageShots).TeamTexts = {t, t, t, t};
            radiationTime = params->SettingsCaptureByShotMessage->GetSendRadiationTime();
            radiationCode = params->SettingsCaptureByShotMessage->GetNumberHealthRadTakeCode();
            break;
        }
        // Tug of war and three-team capture have no starting value to show, so only their
        // radiation settings are read.
        case PageTug:
            radiationTime = params->SettingsTugOfWarMessage->GetSendRadiationTime();
            radiationCode = params->SettingsTugOfWarMessage->GetNumberHealthRadTakeCode();
            break;
        case PageThree:
            radiationTime = params->SettingsThreePersonMessage->GetSendRadiationTime();
            radiationCode = params->SettingsThreePersonMessage->GetNumberHealthRadTakeCode();
            break;
        case PageFlag:
            PageRef(PageFlag).LifeText = QString::number(params->SettingsCaptureFlagMessage->GetCpHealth());
            radiationTime = params->SettingsCaptureFlagMessage->GetSendRadiationTime();
            radiationCode = params->SettingsCaptureFlagMessage->GetNumberHealthRadTakeCode();
            break;
        default: break;
        }
        // The mark goes on all five pages, whichever mode was reported. A mode outside 1..5 has
        // read no settings, and its zeros would hide the marks, so they stay as they were.
        if (mode >= PageTime && mode <= PageFlag)
            for (int page = PageTime; page <= PageFlag; ++page) {
                PageRef(page).RadiationShown = radiationTime != 0;
                PageRef(page).RadiationText = KTKelmoDamageText(radiationCode);
            }
    }
    DisplayChanged();
}

void TKTKelmoPanel::CurrentCaptureColorTeamReceived(const ITaggerApi &, const ICurrentCaptureColorTeamMessage &AMsg)
{
    const int colour = AMsg->GetCaptureTeamColor();
    // The report does not name a mode, so the picture changes on every mode page.
    for (int page = PageTime; page <= PageFlag; ++page)
        PageRef(page).CapturePicture = CapturePictureName(colour);
    PageRef(PageFlag).LifeColour = PanelTeamColour(colour);
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    const QString captured[4] = {lang->Event_Text_ZahvatiliRed, lang->Event_Text_ZahvatiliBlue,
                                 lang->Event_Text_ZahvatiliYellow, lang->Event_Text_ZahvatiliGreen};
    static constexpr TTLXSoundType sounds[4] = {stKTKCaptureRedTeam, stKTKCaptureBlueTeam, stKTKCaptureYellowTeam,
                                                stKTKCaptureGreenTeam};
    // Indexed by colour like the two tables above, so all three must keep the order red, blue,
    // yellow, green. The flag sounds in WinTeamColorReceived() are each one higher: red is 44 here
    // and 45 there.
    static constexpr std::uint8_t taggers[4] = {44, 48, 52, 56};
    if (IsTeam(colour)) {
        AddGameEvent(QStringLiteral("KTKelmo: №") + QString::number(DeviceID()) + u' ' + captured[colour]);
        PlayPCSound(sounds[colour]);
        SendPlaySoundToAllPlayers(taggers[colour]);
    } else {
        // The line of a code without team keeps only its time.
        AddGameEvent(QString());
    }
    // The colour goes out even when it is no team, so the TV output also learns that a point has
    // become free.
    if (IMainForm *form = MainForm())
        form->SendTVOutDopCaptureColorTeam(dtDopKTKelmo, DeviceID(), colour);
    DisplayChanged();
}

void TKTKelmoPanel::SetTeamTexts(int APage, const std::array<int, 4> &AValues, bool ABlankZero, const QString &ASuffix)
{
    // A blanked zero loses its suffix as well: 0 and 40 with " %" become " " and "40 %".
    for (int i = 0; i < 4; ++i)
        PageRef(APage).TeamTexts[size_t(i)] =
            ABlankZero && AValues[size_t(i)] == 0 ? QStringLiteral(" ") : QString::number(AValues[size_t(i)]) + ASuffix;
}

// ATotal and the values must be in the same unit, which is why callers with a setting in minutes
// multiply it by 60 first.
void TKTKelmoPanel::SendPercents(int ATotal, const std::array<int, 4> &AValues)
{
    if (IMainForm *form = MainForm())
        form->SendTVOutDopStatistic(dtDopKTKelmo, DeviceID(), GetPercent(ATotal, AValues[0]),
                                    GetPercent(ATotal, AValues[1]), GetPercent(ATotal, AValues[2]),
                                    GetPercent(ATotal, AValues[3]));
}

void TKTKelmoPanel::CaptureRateInPercentReceived(const ITaggerApi &, const ICaptureRateInPercentMessage &AMsg)
{
    const std::array<int, 4> v{AMsg->GetCapturePercentRedTeam(), AMsg->GetCapturePercentBlueTeam(),
                               AMsg->GetCapturePercentYellowTeam(), AMsg->GetCapturePercentGreenTeam()};
    SetTeamTexts(PageTug, v, true, QStringLiteral(" %"));
    // These values are percentages already, so they go out unconverted and need no scenario.
    if (IMainForm *form = MainForm())
        form->SendTVOutDopStatistic(dtDopKTKelmo, DeviceID(), v[0], v[1], v[2], v[3]);
    DisplayChanged();
}

void TKTKelmoPanel::CurrentHealthReceived(const ITaggerApi &, const ICurrentHealthMessage &AMsg)
{
    const std::array<int, 4> v{AMsg->GetCurrentHealthRedTeam(), AMsg->GetCurrentHealthBlueTeam(),
                               AMsg->GetCurrentHealthYellowTeam(), AMsg->GetCurrentHealthGreenTeam()};
    // The report does not say which mode it belongs to, so both the shots page and the flag page
    // take it. The flag's single life arrives in the red field.
    SetTeamTexts(PageShots, v, false);
    PageRef(PageFlag).LifeText = QString::number(v[0]);
    if (TKTKelmoParams *params = Params()) {
        // The total depends on the mode chosen in the settings, not on the last reported one. In
        // any other mode nothing goes to the TV output.
        if (params->ActiveKTKelmoMode == ktkmZahvatVistrelami)
            SendPercents(params->SettingsCaptureByShotMessage->GetCpHealth(), v);
        else if (params->ActiveKTKelmoMode == ktkmPodnjatijaFlaga)
            SendPercents(params->SettingsCaptureFlagMessage->GetCpHealth(), v);
    }
    DisplayChanged();
}

void TKTKelmoPanel::RemainTimeToWinReceived(const ITaggerApi &, const IRemainTimeToWinMessage &AMsg)
{
    const std::array<int, 4> v{AMsg->GetRemainTimeRedTeam(), AMsg->GetRemainTimeBlueTeam(),
                               AMsg->GetRemainTimeYellowTeam(), AMsg->GetRemainTimeGreenTeam()};
    SetTeamTexts(PageTime, v, false);
    // The times are seconds, the setting minutes.
    if (TKTKelmoParams *params = Params())
        SendPercents(params->SettingsTimeCaptureMessage->GetCaptureTime() * 60, v);
    DisplayChanged();
}

void TKTKelmoPanel::TimeHoldByTeamReceived(const ITaggerApi &, const ITimeHoldByTeamMessage &AMsg)
{
    const std::array<int, 4> v{AMsg->GetHoldTimeRedTeam(), AMsg->GetHoldTimeBlueTeam(),
                               AMsg->GetHoldTimeYelowTeam(), AMsg->GetHoldTimeGreenTeam()};
    SetTeamTexts(PageThree, v, true);
    // The total comes from the three-team settings, not from the time capture ones, and is turned
    // from minutes into seconds.
    if (TKTKelmoParams *params = Params())
        SendPercents(params->SettingsThreePersonMessage->GetCaptureTime() * 60, v);
    DisplayChanged();
}

void TKTKelmoPanel::WinTeamColorReceived(const ITaggerApi &, const IWinTeamColorMessage &AMsg)
{
    const int colour = AMsg->GetWinTeam();
    if (IsTeam(colour)) {
        // Pages 1..4 count every team win together, and the flag page only counts when the last
        // mode was its own. A blue win (1) in mode 2 raises WinCount[1] on four pages, in mode 5
        // on all five.
        for (int page = PageTime; page <= PageThree; ++page) {
            ++PageRef(page).WinCount[size_t(colour)];
            PageRef(page).CupShown[size_t(colour)] = true;
        }
        if (fLastKTKelmoMode == PageFlag) {
            TDevicePanelPage &flag = PageRef(PageFlag);
            // A raised flag ends the capture, so the pages go back to the picture of no team and
            // the flag's life to its neutral colour.
            for (int page = PageTime; page <= PageFlag; ++page)
                PageRef(page).CapturePicture = CapturePictureName(4);
            flag.LifeColour = PanelSilver;
            const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
            const QString up[4] = {lang->Event_Text_FlagUpRed, lang->Event_Text_FlagUpBlue,
                                   lang->Event_Text_FlagUpYellow, lang->Event_Text_FlagUpGreen};
            AddGameEvent(up[colour]);
            ++flag.WinCount[size_t(colour)];
            flag.CupShown[size_t(colour)] = true;
            static constexpr std::uint8_t taggers[4] = {45, 49, 53, 57};
            SendPlaySoundToAllPlayers(taggers[colour]);
        }
    }
    if (IMainForm *form = MainForm())
        form->SendTVOutDopWinnerTeam(dtDopKTKelmo, DeviceID(), colour);
    DisplayChanged();
}

} // namespace tlx

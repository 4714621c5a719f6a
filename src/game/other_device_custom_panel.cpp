/*
 * Holds the display state that add-on device panels share and turns device reports into it. Colour
 * codes and modes select picture names and pages, while the online and game-status helpers set
 * page, description and state picture together. Events go outward through the main window's log
 * and TV output and as sounds. The main window, scene and kit manager are looked up at each use
 * and may be absent, in which case that step is skipped or a neutral value returned.
 */
#include "game/other_device_custom_panel.h"

#include "foundation/access_manager.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/engine_play_station.h"
#include "game/main_form_services.h"
#include "game/manager_tagers.h"
#include "game/tagger_commands.h"

namespace tlx {

namespace {

const char *const TeamSuffix[4] = {"Red", "Blue", "Yellow", "Green"};

bool IsTeam(int AColour) { return AColour >= 0 && AColour <= 3; }

} // namespace

std::uint32_t PanelTeamColour(int AColour)
{
    // Byte order is blue, green, red: entry 0, 0x003642F4, is red F4, green 42, blue 36. The order
    // of entries must match TeamSuffix, since the same colour code indexes both.
    static constexpr std::uint32_t colours[4] = {0x003642F4, 0x00B89867, 0x0026C6E6, 0x007FCB25};
    return IsTeam(AColour) ? colours[AColour] : PanelSilver;
}

QString DamageIndexText(int AIndex)
{
    // The index is a position in this table, not an amount: 5 gives "10", 8 gives "20", while 16
    // or -1 gives an empty text.
    static constexpr int values[16] = {1, 2, 4, 5, 7, 10, 15, 17, 20, 25, 30, 35, 40, 50, 75, 100};
    return AIndex >= 0 && AIndex < 16 ? QString::number(values[AIndex]) : QString();
}

QString CapturePictureName(int AColour)
{
    return QStringLiteral("image_Zahvat_") + (IsTeam(AColour) ? QLatin1String(TeamSuffix[AColour]) : QLatin1String("No"));
}

QString AffectedPictureName(int AColour)
{
    // Code 4 has to be caught first, because CapturePictureName treats it as no team and would
    // answer with the "No" picture.
    if (AColour == 4)
        return QStringLiteral("image_Zahvat_All");
    return CapturePictureName(AColour);
}

QString BasePictureName(int AColour)
{
    return QStringLiteral("image_QV_Basa_")
           + (IsTeam(AColour) ? QLatin1String(TeamSuffix[AColour]) : QLatin1String("NotActive"));
}

QString FlagColourPictureName(int AColour)
{
    return IsTeam(AColour) ? QStringLiteral("image_Flag_") + QLatin1String(TeamSuffix[AColour])
                           : QStringLiteral("image_Flag");
}

QString FlagOwnerPictureName(int AColour)
{
    if (AColour == 4)
        return QStringLiteral("image_Zahvat_Perehvat");
    return CapturePictureName(AColour);
}

TOtherDeviceCustomPanel::TOtherDeviceCustomPanel(int APageCount)
    : fPages(size_t(APageCount))
{
}


void TOtherDeviceCustomPanel::Initialize(TTLXAdaptorProto *AAdaptor)
{
    fAdaptor = AAdaptor;
    // The number must be stored before TranslateLang(), which builds the name from DeviceID(). A
    // null adaptor gives number 0.
    fDeviceID = AAdaptor ? AAdaptor->DeviceID() : 0;
    TranslateLang();
    fDescription.clear();
    fVersion = QStringLiteral("0.0.0");
    fPageIndex = 0;
    SetState(AsOffline);
}

void TOtherDeviceCustomPanel::TranslateLang()
{
    fSettingsItemCaption = GetManagerLanguage()->ActiveLang()->PopapMenuDevise_Setting;
    fName = TabCaption() + QStringLiteral(": ") + QString::number(DeviceID());
    DisplayChanged();
}

void TOtherDeviceCustomPanel::ResetFrameData() { fLastStateInGame = false; }

void TOtherDeviceCustomPanel::PopupMenuDevisePopup()
{
    // Without a handler the item stays disabled. Visibility is decided separately, by the access
    // mode alone.
    fSettingsItemEnabled = OnCanPopupMenuEnabled ? OnCanPopupMenuEnabled(this) : false;
    fSettingsItemVisible = GetAccessManager()->HasAccessMode(aatPopupMenuOtherDevice);
}

void TOtherDeviceCustomPanel::SettingsItemClick()
{
    QString name;
    TTLXItemType type = ItPlayer;
    // Both values are filled by the concrete panel; the ItPlayer set above is only a starting
    // value.
    GetAdaptorInfo(name, type);
    if (OnSettingAdaptor)
        OnSettingAdaptor(this, name, type);
}

void TOtherDeviceCustomPanel::HelloFromDevReceived(const ITaggerApi &, const IHelloFromDevMessage &AMsg)
{
    fVersion = HelloVersionText(AMsg);
    DisplayChanged();
}

void TOtherDeviceCustomPanel::PlayPCSound(TTLXSoundType ASoundType) { GetManagerSounds()->PlaySound(ASoundType); }

// Changes the picture name only and does not call DisplayChanged().
void TOtherDeviceCustomPanel::SetState(TAdaptorState AState)
{
    switch (AState) {
    case AsOffline: fStatePicture = QStringLiteral("image_Offline"); break;
    case AsOnline: fStatePicture = QStringLiteral("image_Online"); break;
    case AsInGame: fStatePicture = QStringLiteral("image_InGame"); break;
    case AsNoGame: fStatePicture = QStringLiteral("image_NoGame"); break;
    case AsInPause: fStatePicture = QStringLiteral("image_InPause"); break;
    default: break; // AsService changes nothing
    }
}

int TOtherDeviceCustomPanel::ShowGameStatus(const IGameStatusDevMessage &AMsg, bool AModeZeroShowsOffline)
{
    const int mode = AMsg->GetMode();
    // Page 0 is the offline page, so with 5 pages the modes 1 to 4 are accepted. Mode 0, a
    // negative one or 5 and above falls to the other branch; with AModeZeroShowsOffline false, the
    // page and description then stay as they were.
    if (mode >= 1 && mode < PageCount()) {
        fPageIndex = mode;
        fDescription = fPages[size_t(mode)].Caption;
    } else if (AModeZeroShowsOffline) {
        fPageIndex = 0;
        fDescription = OnlineText();
    }
    switch (AMsg->GetGameStatus()) {
    case 0: SetState(AsOnline); break;
    // A running game in which the device has crashed out of its mode shows as "no game". A status
    // outside 0..2 keeps the former picture.
    case 1: SetState(AMsg->GetCrashedInMode() ? AsNoGame : AsInGame); break;
    case 2: SetState(AsInPause); break;
    default: break;
    }
    return fPageIndex;
}

void TOtherDeviceCustomPanel::ShowOnline(bool AOnline)
{
    fPageIndex = 0;
    if (AOnline) {
        fDescription = OnlineText();
        SetState(AsOnline);
    } else {
        fDescription.clear();
        // A negative value marks a kind without battery bar and must survive going offline: -1
        // stays -1, while 80 becomes 0.
        fBattery = fBattery < 0 ? fBattery : 0;
        fVersion = QStringLiteral("0.0.0");
        SetState(AsOffline);
    }
}

void TOtherDeviceCustomPanel::AddGameEvent(const QString &AText)
{
    if (IMainForm *form = MainForm())
        if (IEventLog *log = form->TLXGameEventListBox())
            log->AddEvent(AText);
}

TScenariy *TOtherDeviceCustomPanel::Scenariy() const
{
    IMainForm *form = MainForm();
    TTLXScene *scene = form ? form->Scene() : nullptr;
    return scene ? scene->Scenariy().get() : nullptr;
}

TTLXCommandType TOtherDeviceCustomPanel::KitTeam(int AKitID)
{
    // Null-checked twice, as the program may have no kit manager and the number may lie outside
    // 1..127; both cases end in CtNone.
    TManagerTagersClass *kits = GetManagerTagers();
    TTLXTagerComplect *kit = kits ? kits->GetTagerComplect(AKitID) : nullptr;
    return kit ? kit->CommandType() : CtNone;
}

void TOtherDeviceCustomPanel::ShotInBase(const IStatByIdMessage &AMsg, int ABaseOwner)
{
    const int player = AMsg->GetId();
    TManagerTagersClass *kits = GetManagerTagers();
    TTLXTagerComplect *kit = kits ? kits->GetTagerComplect(player) : nullptr;
    // A number without kit names nobody on the TV output.
    if (kit)
        if (IMainForm *form = MainForm())
            form->SendTVOutChatEvent_ShotInBase(
                GetProfileSettingManager()->GetPlayerName(player),
                TTvOutEnumCommandType(TeamColorToTvOutCommandType(int(kit->TaggerSettings()->GetTeamColor()))),
                ABaseOwner);
    // Indexed by the base owner's colour, so owner 2 plays sound 50. This runs even when the
    // shooter has no kit; an owner outside 0..3 plays nothing.
    static constexpr std::uint8_t sounds[4] = {42, 46, 50, 54};
    if (IsTeam(ABaseOwner))
        SendPlaySoundToAllPlayers(sounds[ABaseOwner]);
}

} // namespace tlx

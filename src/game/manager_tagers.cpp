/*
 * Keeps one record per kit number and brings it up to date from the device server's events. A
 * hello puts a kit online, and a silence, a disconnect or a change of its number takes it offline.
 * Settings are compared by time stamp so that the newer side wins, hit reports are kept per pair
 * of kits and summed into the current game's statistics store, and status reports drive health,
 * flags, kills, panels and the resync of a kit that rejoins. The players' values in that store are
 * shared, so they are read and written here only under its players lock.
 */
#include "game/manager_tagers.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/complect_params.h"
#include "game/control_statistic_box.h"
#include "game/engine_play_station.h"
#include "game/main_form_services.h"
#include "game/scenariy_manager.h"
#include "game/tagger_commands.h"

#include <QDateTime>
#include <QHostAddress>
#include <QTimer>

#include <algorithm>

namespace tlx {

namespace {

// A plain pointer that nothing here deletes: whoever destroys the manager has to clear it through
// SetManagerTagers() if it can still be asked for.
TManagerTagersClass *GManagerTagers = nullptr;

// In this layout the kits also get the weapon, additional function and brightness messages, and
// the battery level is not taken from the status report.
bool IsOutdoor() { return GetAppSettingManager()->AppType() == AptNoTulex; }

// QHostAddress takes the number in host byte order, with the first octet in the highest byte.
QString IPv4Text(quint32 AAddress) { return QHostAddress(AAddress).toString(); }

IMainForm *Form() { return MainForm(); }

// Null both without a main window and before the window has made its scene, so one test covers
// both.
TTLXScene *SceneOfForm()
{
    IMainForm *form = Form();
    return form ? form->Scene() : nullptr;
}

// Without a window or its log the line is dropped silently; callers need no check of their own.
void AddSystemEvent(const QString &AText)
{
    if (IMainForm *form = Form())
        if (IEventLog *log = form->TLXSystemEventListBox())
            log->AddEvent(AText);
}

} // namespace

// ---- TTLXTagerComplect ---------------------------------------------------------

TTLXTagerComplect::TTLXTagerComplect(TManagerTagersClass *AOwner, int AID)
    : fOwner(AOwner)
    , fID(AID)
{
    // Until the first hello tells how long the device has been running, the kit counts as booted
    // when this record was made.
    FBootTime = fOwner ? fOwner->Now() : QDateTime::currentMSecsSinceEpoch();
    const int tick = fOwner ? fOwner->Timings().LivenessTickMs : 1000;
    // With a tick of 0 no timer is made, and PingFromTagerComplectTimer() has to be called by hand
    // for a silent kit to be dropped.
    if (tick > 0) {
        fPingFromTagerComplectTimer = std::make_unique<QTimer>();
        fPingFromTagerComplectTimer->setInterval(tick);
        QTimer *timer = fPingFromTagerComplectTimer.get();
        // The timer is also the context of the connection, so the connection ends with it. The kit
        // owns the timer, which keeps the captured pointer valid for as long as the handler can
        // run.
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            // A timer's handler is a boundary of the event loop.
            try {
                PingFromTagerComplectTimer();
            } catch (const Exception &e) {
                GetLogFile()->WriteError(QStringLiteral("Kit %1 liveness: %2").arg(fID).arg(e.Message()));
            }
        });
    }
    // The messages have to exist before AddSettingsToPlayerOnStart() fills them, as both it and
    // AddSettingsToPlayer() write into them in place.
    FTaggerSettings = NewSettingsTulex25Message();
    FTaggerWeaponSettings = NewWeaponSettingsMessage();
    FTaggerDiffDamageSettings = NewDiffDamageMessage();
    FTaggerLumbagoSettings = NewAdditionalFunctionalityMessage();
    FTaggerDisplayBrightnes = NewSetBrightnesMessage();
    AddSettingsToPlayerOnStart();
}

TTLXTagerComplect::~TTLXTagerComplect()
{
    if (fPingFromTagerComplectTimer)
        fPingFromTagerComplectTimer->stop();
}

void TTLXTagerComplect::SetOnline(bool AValue)
{
    // A kit back after a silence gets its whole time to ping again, not
    // what it left with.
    if (AValue && !fOnline)
        fPingFromTagerComplectCounter = cPingCountdown;
    fOnline = AValue;
    // Without a timer only the flag and the countdown change.
    if (!fPingFromTagerComplectTimer)
        return;
    if (AValue)
        fPingFromTagerComplectTimer->start();
    else
        fPingFromTagerComplectTimer->stop();
}

// The team is not stored separately: it is the colour in the settings, so replacing
// FTaggerSettings can change the kit's team too.
TTLXCommandType TTLXTagerComplect::CommandType() const
{
    return TeamColorToCommandType(FTaggerSettings->GetTeamColor());
}

// Runs once per tick and counts down to the moment a silent kit is dropped. A countdown of 3 would
// go 2, 1, 0, and the third tick drops the kit.
void TTLXTagerComplect::PingFromTagerComplectTimer()
{
    if (fPingFromTagerComplectCounter > 0)
        --fPingFromTagerComplectCounter;
    if (fPingFromTagerComplectCounter > 0)
        return;
    if (fOnline) {
        // By the kit's number: serial number 0 ("none reported") is shared
        // by many kits, and looking up by it would drop another one.
        const IDeviceApi api = GetManagerProtoServer()->GetTaggerConnection(fID);
        // The connection was fetched before this call and is closed after it, so the kit is
        // already offline when the socket goes. The local shared pointer keeps the connection
        // alive until then.
        fOwner->DoDisconnectPlayer(fID);
        if (api)
            api->Close();
    }
    // Starts over for an offline kit too, so the counter does not stay at zero.
    fPingFromTagerComplectCounter = cPingCountdown;
}

// Gives the messages usable values before any scenario has been applied. Nothing is sent from
// here.
void TTLXTagerComplect::AddSettingsToPlayerOnStart()
{
    const ISettingsTulex25Message &s = FTaggerSettings;
    s->SetShotsInAutoMode(3);
    s->SetIrStrength(60);
    s->SetIrMaxStrength(100);
    s->SetIrMinStrength(10);
    s->SetSoundVolume(50);
    s->SetDamage(1);
    s->SetFriendlyFire(false);
    s->SetResolutionChangeShootMode(false);
    s->SetInfiniteClips(false);
    s->SetDefaultHealth(20);
    s->SetFireRate(545);
    s->SetDefaultClipsNumber(7);
    s->SetDefaultAmmoNumber(32);
    s->SetShockTime(0);
    s->SetInvulnerabilityTime(2);
    s->SetReloadTime(3);
    s->SetAutorespawnTime(0);
    s->SetInverseMode(false);
    s->SetAutoreloadMode(false);
    s->SetTsop3DMode(false);
    s->SetStateVobroOnHb(false);
    s->SetRoleOfPlayer(0);
    s->SetTouchSensorEnable(false);
    s->SetDrawTimer(false);
    s->SetDrawPlace(false);
    s->SetRegeneratingHealth(1);
    s->SetRegenerationPeriod(0);
    s->SetTimeTillRegeneration(1);
    s->SetInvulnerabilityOnRespawn(1);
    s->SetBleedPeriod(0);
    s->SetBleedDamage(1);
    s->SetStateVibroOnTag(false);
    s->SetTsopMode(0);
    // In seconds, so ten minutes; AddSettingsToPlayer() converts its minutes to the same unit.
    s->SetAutoTurnOffTimeout(600);
    s->SetShotsTillOverheat(0);
    s->SetCooldownTimeOverheat(1);
    s->SetAllowedHbOff(false);
    // Zero means "never set from here". SettingsTulex25Received() relies on it: a kit that also
    // reports zero is then not taken for one that lost its settings.
    s->SetModificationTime(0);
    s->SetDifferentialDamage(true);
    s->SetTeamColor(0);
    // With zero, any time stamp from a kit counts as newer, so the first settings it reports are
    // adopted rather than overwritten.
    FLastChangeSettingsTime = 0;

    const IWeaponSettingsMessage &w = FTaggerWeaponSettings;
    w->SetIsActiveWeapon1(false);
    w->SetDamageWeapon1(1);
    w->SetTypeDamageWeapon1(TTypeWeaponsDamage(0));
    w->SetRechargeTimeWeapon1(3);
    w->SetFriendlyFireWeapon1(false);
    w->SetInfiniteClipsWeapon1(false);
    w->SetClipsWeapon1(7);
    w->SetAmmoWeapon1(32);
    w->SetShotsInAutoModeWeapon1(3);
    w->SetRateOfFireWeapon1(545);
    w->SetIrPowerWeapon1(60);
    w->SetAutoreloadWeapon1(false);
    w->SetIsActiveWeapon2(false);
    w->SetDamageWeapon2(1);
    w->SetTypeDamageWeapon2(TTypeWeaponsDamage(0));
    w->SetRechargeTimeWeapon2(3);
    w->SetFriendlyFireWeapon2(false);
    w->SetInfiniteClipsWeapon2(false);
    w->SetClipsWeapon2(7);
    w->SetAmmoWeapon2(32);
    w->SetShotsInAutoModeWeapon2(3);
    w->SetRateOfFireWeapon2(545);
    w->SetIrPowerWeapon2(60);
    w->SetAutoreloadWeapon2(false);

    const IDiffDamageMessage &d = FTaggerDiffDamageSettings;
    d->SetDamagePercentHead(100);
    d->SetDamagePercentBodyBack(100);
    d->SetDamagePercentBodyFfront(100);
    d->SetDamagePercentLeftArm(100);
    d->SetDamagePercentRightArm(100);
    d->SetDamagePercentTagger(100);
    d->SetTimeDestroyTagger(0);

    FTaggerLumbagoSettings->SetLumbago(false);
    FTaggerDisplayBrightnes->SetSetDisplayBrightness(50);
}

// Fills the kit's messages from the scenario's parameter set for this kit and team, and stamps
// them with the time of the change. It only builds; the caller sends them. FTaggerSettings may be
// the very message the kit reported last, and it is changed in place.
void TTLXTagerComplect::AddSettingsToPlayer(const TScenariy &AScenariy, int ACommand_color)
{
    const TComplectParams &p = AScenariy.ActiveComplectParamForPlayerID(fID, ACommand_color);
// The name is pasted together: TLX_INT(Damage) reads p.Damage_ComplectParams->SendValueInt(). A
// new parameter therefore has to follow the same naming.
#define TLX_INT(Name) p.Name##_ComplectParams->SendValueInt()
#define TLX_BOOL(Name) p.Name##_ComplectParams->SendValueBool()
    const ISettingsTulex25Message &s = FTaggerSettings;
    s->SetShotsInAutoMode(TLX_INT(ShotsInAutoMode));
    s->SetIrStrength(TLX_INT(IrStrength));
    s->SetIrMaxStrength(100);
    s->SetIrMinStrength(10);
    s->SetSoundVolume(TLX_INT(SoundVolume));
    s->SetDamage(TLX_INT(Damage));
    // Friendly fire is a rule of the whole scenario, so it does not come from the kit's parameter
    // set. The weapons below have their own.
    s->SetFriendlyFire(AScenariy.ScenariyDrugOgon());
    s->SetResolutionChangeShootMode(IsOutdoor() ? true : TLX_BOOL(ResolutionChangeShootMode));
    s->SetInfiniteClips(TLX_BOOL(InfiniteClips));
    s->SetDefaultHealth(TLX_INT(DefaultHealth));
    s->SetFireRate(TLX_INT(FireRate));
    s->SetDefaultClipsNumber(TLX_INT(DefaultClipsNumber));
    s->SetDefaultAmmoNumber(TLX_INT(DefaultAmmoNumber));
    s->SetShockTime(TLX_INT(ShockTime));
    s->SetInvulnerabilityTime(TLX_INT(InvulnerabilityTime));
    s->SetReloadTime(TLX_INT(ReloadTime));
    s->SetAutorespawnTime(TLX_INT(AutorespawnTime));
    s->SetInverseMode(TLX_BOOL(InverseMode));
    s->SetAutoreloadMode(TLX_BOOL(AutoreloadMode));
    s->SetTsop3DMode(TLX_BOOL(Tsop3DMode));
    s->SetStateVobroOnHb(TLX_BOOL(StateVobroOnHb));
    s->SetRoleOfPlayer(TLX_INT(RoleOfPlayer));
    s->SetTouchSensorEnable(TLX_BOOL(TouchSensorEnable));
    s->SetDrawTimer(TLX_BOOL(DrawTimer));
    s->SetDrawPlace(TLX_BOOL(DrawPlace));
    s->SetRegeneratingHealth(TLX_INT(RegeneratingHealth));
    s->SetRegenerationPeriod(TLX_INT(RegenerationPeriod));
    s->SetTimeTillRegeneration(TLX_INT(TimeTillRegeneration));
    s->SetInvulnerabilityOnRespawn(1);
    s->SetBleedPeriod(TLX_INT(BleedPeriod));
    s->SetBleedDamage(TLX_INT(BleedDamage));
    s->SetStateVibroOnTag(TLX_BOOL(StateVibroOnTag));
    s->SetTsopMode(uint32_t(TLX_INT(TsopMode)));
    // The parameter is in minutes and the message in seconds: 10 becomes 600.
    s->SetAutoTurnOffTimeout(uint32_t(p.AutoTurnOffTimeout_ComplectParams->SendValueInt()) * 60u);
    s->SetShotsTillOverheat(uint32_t(TLX_INT(ShotsTillOverheat)));
    s->SetCooldownTimeOverheat(uint32_t(TLX_INT(CooldownTimeOverheat)));
    s->SetAllowedHbOff(TLX_BOOL(AllowedHbOff));
    const qint64 now = fOwner ? fOwner->Now() : QDateTime::currentMSecsSinceEpoch();
    // The stamp counts the kit's milliseconds since its boot. With a boot at 1000000 and a change
    // at 1090000 it is 90000. A boot time ahead of the clock gives 0 instead of a huge unsigned
    // number.
    const qint64 sinceBoot = now - FBootTime;
    s->SetModificationTime(uint32_t(sinceBoot > 0 ? sinceBoot : 0));
    // Kept on the manager's clock, so that boot time plus a reported stamp can be compared with it
    // directly.
    FLastChangeSettingsTime = now;
    s->SetDifferentialDamage(true);
    s->SetTeamColor(ACommand_color);

    const IWeaponSettingsMessage &w = FTaggerWeaponSettings;
// Writes one weapon's fields. It uses TLX_INT and TLX_BOOL, which are expanded only where
// TLX_WEAPON is used, so they must stay defined until after both uses.
#define TLX_WEAPON(N)                                                                   \
    w->SetIsActiveWeapon##N(TLX_BOOL(IsActiveWeapon##N));                               \
    w->SetDamageWeapon##N(TLX_INT(DamageWeapon##N));                                    \
    w->SetTypeDamageWeapon##N(TTypeWeaponsDamage(TLX_INT(TypeDamageWeapon##N)));        \
    w->SetRechargeTimeWeapon##N(uint32_t(TLX_INT(RechargeTimeWeapon##N)));              \
    w->SetFriendlyFireWeapon##N(TLX_BOOL(FriendlyFireWeapon##N));                       \
    w->SetInfiniteClipsWeapon##N(TLX_BOOL(InfiniteClipsWeapon##N));                     \
    w->SetClipsWeapon##N(uint32_t(TLX_INT(ClipsWeapon##N)));                            \
    w->SetAmmoWeapon##N(uint32_t(TLX_INT(AmmoWeapon##N)));                              \
    w->SetShotsInAutoModeWeapon##N(uint32_t(TLX_INT(ShotsInAutoModeWeapon##N)));        \
    w->SetRateOfFireWeapon##N(uint32_t(TLX_INT(RateOfFireWeapon##N)));                  \
    w->SetIrPowerWeapon##N(TLX_INT(IrPowerWeapon##N));                                  \
    w->SetAutoreloadWeapon##N(TLX_BOOL(AutoreloadWeapon##N));
    TLX_WEAPON(1)
    TLX_WEAPON(2)
#undef TLX_WEAPON

    const IDiffDamageMessage &d = FTaggerDiffDamageSettings;
    d->SetDamagePercentHead(TLX_INT(DamagePercentHead));
    d->SetDamagePercentBodyBack(TLX_INT(DamagePercentBodyBack));
    d->SetDamagePercentBodyFfront(TLX_INT(DamagePercentBodyFfront));
    // The set's right-arm value is the kit's one value for both arms.
    d->SetDamagePercentLeftArm(TLX_INT(DamagePercentRightArm));
    d->SetDamagePercentRightArm(TLX_INT(DamagePercentRightArm));
    d->SetDamagePercentTagger(TLX_INT(DamagePercentTagger));
    d->SetTimeDestroyTagger(TLX_INT(TimeDestroyTagger));

    FTaggerLumbagoSettings->SetLumbago(TLX_BOOL(Lumbago));
    FTaggerDisplayBrightnes->SetSetDisplayBrightness(TLX_INT(BrightnessDisplay));
#undef TLX_INT
#undef TLX_BOOL
}

// Forgets what this kit reported about hits and what was counted for it about flags. The
// statistics store is not touched, and whether the player carries a flag stays as it is.
void TTLXTagerComplect::ResetAllStatistic()
{
    fPoluchenij_damage_IDs.fill(0);
    fShots_number_IDs.fill(0);
    fKills_IDs.fill(0);
    fShots_In_Player_His_Team_IDs.fill(0);
    fShots_In_Me = 0;
    fDeleaveryFlagCount = 0;
    fCaptureFlagCount = 0;
    fLoseFlagCount = 0;
}

// ---- TManagerTagersClass -------------------------------------------------------------

TManagerTagersClass::TManagerTagersClass(TManagerTagersTimings ATimings)
    : FTimings(std::move(ATimings))
{
    // Kit n sits at index n - 1. The kits ask this manager for its clock and timings while they
    // are built, so FTimings has to be set before them, as the initialiser list does.
    fTagerComplectList.reserve(MaxPlayerId);
    for (int id = 1; id <= MaxPlayerId; ++id)
        fTagerComplectList.push_back(std::make_unique<TTLXTagerComplect>(this, id));
    // Registered only after the kits exist, because device events may look them up from here on.
    GetManagerProtoServer()->AddDeviceProtoClient(this);
    // With 0 there is no timer, and ProtoClientPingTimer() has to be called by hand.
    if (FTimings.PingMs > 0) {
        fProtoClientPing = std::make_unique<QTimer>();
        fProtoClientPing->setInterval(FTimings.PingMs);
        QObject::connect(fProtoClientPing.get(), &QTimer::timeout, this, [this] { ProtoClientPingTimer(); });
        fProtoClientPing->start();
    }
}

TManagerTagersClass::~TManagerTagersClass()
{
    // The base leaves the device server it was added to (when that still
    // lives); nothing reaches this manager from here on.
    if (fProtoClientPing)
        fProtoClientPing->stop();
    fProtoClientPing.reset();
    fTagerComplectList.clear();
}

// The one clock for boot times and setting changes, in milliseconds. A replacement in the timings
// must serve both, since they are compared with each other.
qint64 TManagerTagersClass::Now() const
{
    return FTimings.Now ? FTimings.Now() : QDateTime::currentMSecsSinceEpoch();
}

// Null for a number without a kit, including the 0 that DeviceIDOf() gives for an unknown
// connection. The size test covers the time in the constructor when the list is still being
// filled.
TTLXTagerComplect *TManagerTagersClass::GetTagerComplect(int AID) const
{
    if (AID < 1 || AID > MaxPlayerId || std::size_t(AID) > fTagerComplectList.size())
        return nullptr;
    return fTagerComplectList[std::size_t(AID - 1)].get();
}

// For events that make no sense without a kit: the exception ends the handler before it changes
// anything for that number.
TTLXTagerComplect *TManagerTagersClass::KitOrRaise(int AID) const
{
    TTLXTagerComplect *kit = GetTagerComplect(AID);
    if (!kit)
        throw ETaggerException::NotFound(AID);
    return kit;
}

// The cast gives null for a client that is no device connection, and 0 is then returned, which is
// no kit's number.
int TManagerTagersClass::DeviceIDOf(const ITaggerApi &AClient)
{
    const IDeviceApi api = std::dynamic_pointer_cast<TTaggerApiWithDevice>(AClient);
    return api ? api->GetDeviceID() : 0;
}

ITagerPanel *TManagerTagersClass::PanelOf(int AID) const
{
    IMainForm *form = Form();
    ITagerPanels *panels = form ? form->TagerPanels() : nullptr;
    return panels ? panels->GetTagerPanel(AID) : nullptr;
}

QString TManagerTagersClass::TagerTypeName(TDevType AType)
{
    switch (AType) {
    case TAGER:
        return QStringLiteral("Tager");
    case RK_7:
        return QStringLiteral("RK_7");
    case VANTO:
        return QStringLiteral("VANTO");
    case SKR:
        return QStringLiteral("SKR");
    default:
        return {};
    }
}

void TManagerTagersClass::ProtoClientPingTimer()
{
    // This is called from the event loop, so a failed send is logged here instead of leaving the
    // handler; the next tick tries again.
    try {
        GetManagerProtoServer()->AllClients().SendPing();
    } catch (const Exception &e) {
        GetLogFile()->WriteError(QStringLiteral("Ping to all devices: ") + e.Message());
    }
}

void TManagerTagersClass::ResetAllStatistic()
{
    for (const auto &kit : fTagerComplectList)
        kit->ResetAllStatistic();
}

void TManagerTagersClass::UpdateFlagHasTager(int APlayerID)
{
    TTLXTagerComplect *kit = GetTagerComplect(APlayerID);
    ITagerPanel *panel = PanelOf(APlayerID);
    if (!kit || !panel)
        return;
    // fWhatFlagHas keeps its old colour after the flag is gone, so it counts only while
    // fPlayer_Has_Flag is set.
    panel->SetFlagColor(kit->fPlayer_Has_Flag ? kit->fWhatFlagHas.FlagColor : 4);
}

// The common way offline for a silent kit, a closed socket and a changed number. It does not close
// the connection, and it keeps the kit's settings and counters so that a returning kit can go on
// with them. An unknown number throws.
void TManagerTagersClass::DoDisconnectPlayer(int APlayerID)
{
    TTLXTagerComplect *kit = KitOrRaise(APlayerID);
    kit->SetOnline(false);
    kit->fIP_client_Socket.clear();
    // A kit that comes back shows as online only, until its own status report says that it is
    // playing.
    kit->fStart_igra = 0;
    RefreshTagerPanel(APlayerID);
}

void TManagerTagersClass::RefreshTagerPanel(int APlayerID)
{
    TTLXTagerComplect *kit = GetTagerComplect(APlayerID);
    ITagerPanel *panel = PanelOf(APlayerID);
    if (!kit || !panel)
        return;
    TAdaptorState state = AsOffline;
    if (kit->fOnline) {
        const int health = PlayerHealth(APlayerID);
        // The kit has no field for service mode, so the panel itself is the memory: while the kit
        // is online the state is read back and kept. StatFromKitReceived() ends it by setting the
        // panel to another state first.
        if (panel->TagerState() == AsService)
            state = AsService;
        else if (!kit->fStart_igra)
            state = AsOnline;
        else if (!kit->fPayza && health > 0)
            state = AsInGame;
        else if (!kit->fPayza && health == 0)
            state = AsNoGame;
        else if (kit->fPayza)
            state = AsInPause;
        panel->SetTagerState(state);
        panel->SetDeviceVersion(kit->fDeviceVersion);
    } else {
        panel->SetTagerState(state);
    }
    // The team shows only for a kit that is online and not in service; otherwise an old colour
    // would remain on the panel.
    if (kit->fOnline && state != AsService)
        panel->SetCommandType(TeamColorToCommandType(kit->FTaggerSettings->GetTeamColor()));
    else
        panel->SetCommandType(CtNone);
    // In the AptNoTulex layout the battery display is left alone here, as
    // ResponseBatteryLevelReceived() writes it directly.
    if (!IsOutdoor())
        panel->SetBatteryLevel(kit->fOnline ? kit->fBatteryLevel_Complect : 0);
    UpdateFlagHasTager(APlayerID);
}

// ---- Device events ---------------------------------------------------------------------

void TManagerTagersClass::DoSocketDisconnect(const ITaggerApi &AClient)
{
    const int id = DeviceIDOf(AClient);
    const QString address = IPv4Text(AClient->GetRemoteIP());
    GetLogFile()->Trace(QStringLiteral("Client disconnected ") + address + u':'
                        + QString::number(AClient->GetRemotePort()) + QStringLiteral(" PlayerID = ")
                        + QString::number(id));
    // Throws for a connection without a kit before anything is changed or announced; the trace
    // line above is written even then.
    KitOrRaise(id);
    DoDisconnectPlayer(id);
    AddSystemEvent(GetManagerLanguage()->ActiveLang()->Config_T1IDotk + QString::number(id) + QStringLiteral(" (IP: ")
                   + address + u')');
    // Called last, so a listener already finds the kit offline and its panel refreshed.
    if (OnComplectDisConnect)
        OnComplectDisConnect(this, id);
}

// A ping from an unknown connection is ignored rather than raised, since it changes nothing.
void TManagerTagersClass::PingReceived(const ITaggerApi &AClient)
{
    if (TTLXTagerComplect *kit = GetTagerComplect(DeviceIDOf(AClient)))
        kit->PingFromTagerComplect();
}

void TManagerTagersClass::HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg)
{
    if (!AMsg || !fDevTypes.Contains(AMsg->GetDevtype()))
        return;
    // Taken before the base class handles the message, so that the time spent there does not shift
    // the boot time computed below.
    const qint64 arrival = Now();
    TTaggersProtoClient::HelloFromDevReceived(AClient, AMsg);
    const int id = AMsg->GetDeviceId();
    TTLXTagerComplect *kit = KitOrRaise(id);
    // The kit sends how long it has been running: arriving at 1000000 with a tick of 40000, it
    // booted at 960000. Its later setting stamps are added to this value.
    kit->FBootTime = arrival - AMsg->GetKitTick();
    kit->fSerialNumber = AMsg->GetSerialNumber();
    kit->fDeviceVersion = QStringLiteral("%1.%2.%3")
                              .arg(AMsg->GetFirmwareVersion())
                              .arg(AMsg->GetGlobalChanges())
                              .arg(AMsg->GetMinorChanges());
    kit->fTagerType = TagerTypeName(AMsg->GetDevtype());
    // A repeated hello from an online kit refreshes the boot time, version and type above, but is
    // not announced again.
    if (kit->fOnline)
        return;
    const QString address = IPv4Text(AClient->GetRemoteIP());
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    AddSystemEvent(lang->Config_T1pdklkvm + QStringLiteral(" ID:") + QString::number(id) + QStringLiteral(" (IP: ")
                   + address + QStringLiteral(") ver. ") + kit->fDeviceVersion + QStringLiteral("  ")
                   + lang->Settings_ChangeTagerType + QStringLiteral(": ") + kit->fTagerType);
    // The listener runs while the kit is still marked offline and its address is not yet stored.
    if (OnComplectConnect)
        OnComplectConnect(this, id);
    kit->SetOnline(true);
    kit->fIP_client_Socket = address;
    RefreshTagerPanel(id);
}

// Compares the kit's settings with the stored ones and settles on one side. A kit that has lost
// its settings gets them rebuilt, a kit with newer or equal ones is believed, and a kit with older
// ones is sent the stored ones.
void TManagerTagersClass::SettingsTulex25Received(const ITaggerApi &AClient, const ISettingsTulex25Message &AMsg)
{
    const int id = DeviceIDOf(AClient);
    TTLXTagerComplect *kit = KitOrRaise(id);
    kit->fUnic_ID = quint32(id);
    if (!AMsg)
        return;
    // A reference to the kit's field, not a copy of the pointer: it sees what
    // AddSettingsToPlayer() writes below, and after the field is replaced it names the new
    // message.
    const ISettingsTulex25Message &stored = kit->FTaggerSettings;
    // Time stamps count the kit's milliseconds since its boot.
    if (AMsg->GetModificationTime() == 0 && stored->GetModificationTime() != 0) {
        // The kit lost what it was given (it rebooted): build and send again.
        if (TTLXScene *scene = SceneOfForm())
            kit->AddSettingsToPlayer(*scene->Scenariy(), stored->GetTeamColor());
        // Sent with or without a scene; without one nothing was rebuilt, and the stored settings
        // stay as they were.
        SendSettingsTulex25ToTagger(id);
        SendDiffDamageToTagger(id);
        if (IsOutdoor()) {
            SendWeaponSettingsToTagger(id);
            SendAdditionalFunctionalityToTagger(id);
            SendDisplayBrightnessToTagger(id);
        }
        return;
    }
    // With a boot at 1000000 and a stamp of 90000 the kit's settings date from 1090000; a last
    // change at 1080000 makes the kit win, one at 1095000 does not. Equality counts for the kit,
    // so one that merely echoes what it was given is not sent it again.
    if (kit->FBootTime + qint64(AMsg->GetModificationTime()) >= kit->FLastChangeSettingsTime) {
        // The kit's settings are as new as ours or newer.
        kit->FTaggerSettings = AMsg;
        if (ITagerPanel *panel = PanelOf(id))
            panel->SetCommandType(TeamColorToCommandType(AMsg->GetTeamColor()));
        IMainForm *form = Form();
        // While a resync is pending the kit's team is not passed on, and role 4 is left out
        // altogether.
        if (form && !kit->fReconnect && kit->FTaggerSettings->GetRoleOfPlayer() != 4)
            form->ChangePlayerTeamFromPult(AMsg->GetTeamColor(), id);
        return;
    }
    // The kit's settings are older here. They are answered on the connection that reported them,
    // unless the stamps match or the kit has none.
    if (stored->GetModificationTime() != AMsg->GetModificationTime() && AMsg->GetModificationTime() != 0) {
        AClient->SendSettingsTulex25(stored);
        AClient->SendDiffDamage(kit->FTaggerDiffDamageSettings);
        if (IsOutdoor()) {
            AClient->SendWeaponSettings(kit->FTaggerWeaponSettings);
            AClient->SendAdditionalFunctionality(kit->FTaggerLumbagoSettings);
            AClient->SendSetBrightnes(kit->FTaggerDisplayBrightnes);
        }
    }
}

void TManagerTagersClass::ResponseBatteryLevelReceived(const ITaggerApi &AClient,
                                                       const IResponseBatteryLevelMessage &AMsg)
{
    const int id = DeviceIDOf(AClient);
    // Called only for its exception: the levels go straight to the panel and are not kept in the
    // kit.
    KitOrRaise(id);
    if (!AMsg)
        return;
    if (ITagerPanel *panel = PanelOf(id)) {
        panel->SetBatteryLevel(AMsg->GetBatteryLevel());
        panel->SetBatteryLevelBandage(AMsg->GetBatteryLevelBandage());
    }
}

void TManagerTagersClass::ChangeIdReceived(const ITaggerApi &AClient, const IChangeIdMessage &)
{
    // The connection still carries the number known here, and that kit goes offline. The message
    // itself is not read, and an unknown number is ignored.
    const int id = DeviceIDOf(AClient);
    if (HasTagerComplect(id))
        DoDisconnectPlayer(id);
}

void TManagerTagersClass::FlagStateReceived(const ITaggerApi &AClient, const ISetFlagStateMessage &AMsg)
{
    const int id = DeviceIDOf(AClient);
    TTLXTagerComplect *kit = GetTagerComplect(id);
    if (!kit || !AMsg)
        return;
    // Only whether a flag is carried is taken from the message, not its colour.
    kit->fPlayer_Has_Flag = AMsg->GetHasFlag();
    UpdateFlagHasTager(id);
}

// ---- Kit reports -------------------------------------------------------------------------

namespace {

TTLXStatisticBox *CurrStore()
{
    IMainForm *form = Form();
    return form ? form->CurrGameStatisticBox() : nullptr;
}

// Holds the store's players lock for a scope.
class TPlayersLock
{
public:
    // The methods here end the lock's scope before calling others that take it themselves, such as
    // LoseFlag() or UpdateStatisticTagers(). Keep it that way when adding calls.
    explicit TPlayersLock(TTLXStatisticBox &AStore) : FStore(AStore) { FStore.PlayersLockWrite(); }
    // Releasing in the destructor covers early returns and exceptions as well.
    ~TPlayersLock() { FStore.PlayersUnlockWrite(); }
    // A copy would release the same lock a second time.
    TPlayersLock(const TPlayersLock &) = delete;
    TPlayersLock &operator=(const TPlayersLock &) = delete;

private:
    TTLXStatisticBox &FStore;
};

QString PlayerName(int APlayerID) { return GetProfileSettingManager()->GetPlayerName(APlayerID); }

} // namespace

// Takes the players lock itself. Without a store the answer is 0, which RefreshTagerPanel() treats
// like a player without health.
int TManagerTagersClass::PlayerHealth(int APlayerID) const
{
    TTLXStatisticBox *store = CurrStore();
    if (!store || APlayerID < 1 || APlayerID > MaxPlayerId)
        return 0;
    TPlayersLock lock(*store);
    return store->GetPlayerStatisticParam(APlayerID, pspOstatokGizney).AsInteger();
}

TTvOutEnumCommandType TManagerTagersClass::TvOutTeamOf(int APlayerID) const
{
    const TTLXTagerComplect *kit = GetTagerComplect(APlayerID);
    return TTvOutEnumCommandType(kit ? TeamColorToTvOutCommandType(kit->FTaggerSettings->GetTeamColor()) : 0);
}

// Writes the sums of all kits in the game. It also remembers the store and its reset count, by
// which the shorter form below knows whether the values it did not write are still there.
void TManagerTagersClass::UpdateStatisticTagers()
{
    TTLXStatisticBox *store = CurrStore();
    if (!store)
        return;
    FPublishedStore = store;
    FPublishedResets = store->ResetCount();
    for (int a = 1; a <= MaxPlayerId; ++a)
        PublishKitStatistic(*store, a);
}

// A hit report changes only the sums of the two kits involved, so only these are written again.
// That avoids going over every pair of kits for each report.
void TManagerTagersClass::UpdateStatisticTagers(int AVictim, int AShooter)
{
    TTLXStatisticBox *store = CurrStore();
    if (!store)
        return;
    // A different store, or one that was reset since, no longer holds the values of the other
    // kits, so everything is written once more.
    if (store != FPublishedStore || store->ResetCount() != FPublishedResets) {
        UpdateStatisticTagers();
        return;
    }
    for (int a = 1; a <= MaxPlayerId; ++a) {
        const TTLXTagerComplect *kit = GetTagerComplect(a);
        // A kit that joined the game since it was last written also needs its values now. One that
        // left is marked, so that it is written again when it returns.
        if (a == AVictim || a == AShooter || (kit->fPlayer_In_Game && !FPublishedInGame[size_t(a - 1)]))
            PublishKitStatistic(*store, a);
        else if (!kit->fPlayer_In_Game)
            FPublishedInGame[size_t(a - 1)] = false;
    }
}

void TManagerTagersClass::PublishKitStatistic(TTLXStatisticBox &AStore, int AID)
{
    const TTLXTagerComplect *kit = GetTagerComplect(AID);
    FPublishedInGame[size_t(AID - 1)] = kit->fPlayer_In_Game;
    if (!kit->fPlayer_In_Game)
        return;
    // What the other kits tell of this one, and what it tells of them
    // (sums held at the limits of int: kits send their counters as they like).
    int dealt = 0, received = 0, hits = 0, frags = 0;
    // A kit's entry about itself is skipped. If kit 2 reports 30 damage from kit 5, its element 4
    // is 30, which adds 30 to what kit 5 dealt and to what kit 2 received.
    for (int k = 1; k <= MaxPlayerId; ++k) {
        if (k == AID)
            continue;
        const TTLXTagerComplect *other = GetTagerComplect(k);
        dealt = AddSaturated(dealt, other->fPoluchenij_damage_IDs[AID - 1]);
        received = AddSaturated(received, kit->fPoluchenij_damage_IDs[k - 1]);
        hits = AddSaturated(hits, other->fShots_number_IDs[AID - 1]);
        frags = AddSaturated(frags, other->fKills_IDs[AID - 1]);
    }
    // Taken only after the sums are done, so the store is not locked during the loop.
    TPlayersLock lock(AStore);
    TTLXPlayerStatisticParamList &values = AStore.GetPlayerStatisticParamList(AID);
    // Hits on the own team are counted at the shooter's own index, where StatByIdReceived() puts
    // them.
    values.GetPlayerStatisticParam(pspShotsInPlayerHisTeam).SetAsInteger(kit->fShots_In_Player_His_Team_IDs[AID - 1]);
    values.GetPlayerStatisticParam(pspShotsInMe).SetAsInteger(kit->fShots_In_Me);
    values.GetPlayerStatisticParam(pspDeleaveryFlag).SetAsInteger(kit->fDeleaveryFlagCount);
    values.GetPlayerStatisticParam(pspCaptureFlag).SetAsInteger(kit->fCaptureFlagCount);
    values.GetPlayerStatisticParam(pspLoseFlag).SetAsInteger(kit->fLoseFlagCount);
    values.GetPlayerStatisticParam(pspNanesYrona).SetAsInteger(dealt);
    values.GetPlayerStatisticParam(pspPolucheniyUron).SetAsInteger(received);
    values.GetPlayerStatisticParam(pspShortNumber).SetAsInteger(hits);
    values.GetPlayerStatisticParam(pspFragov).SetAsInteger(frags);
}

void TManagerTagersClass::SendStatFromServerToKit(int APlayerID)
{
    if (!HasTagerComplect(APlayerID))
        return;
    const IDeviceApi api = GetManagerProtoServer()->GetTaggerConnection(APlayerID);
    TTLXStatisticBox *store = CurrStore();
    if (!api || !store)
        return;
    // Filled under the lock but sent after its release, so the store is not held while the
    // connection is used.
    IStatFromServerToKitMessage msg = NewStatFromServerToKitMessage();
    {
        TPlayersLock lock(*store);
        msg->SetMurdersNumber(store->GetPlayerStatisticParam(APlayerID, pspFragov).AsInteger());
        msg->SetHitsNumber(store->GetPlayerStatisticParam(APlayerID, pspShortNumber).AsInteger());
    }
    api->SendStatFromServerToKit(msg);
}

// The kit that sends the report is the one that was hit; the number in the message is the
// shooter's. The counters are running totals, so each report replaces the previous one for this
// pair.
void TManagerTagersClass::StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg)
{
    if (!AMsg)
        return;
    const int a = DeviceIDOf(AClient);
    const int id = AMsg->GetId();
    // An unknown sender throws, while an unknown shooter below is only logged and the report
    // dropped.
    TTLXTagerComplect *victim = KitOrRaise(a);
    TTLXTagerComplect *shooter = GetTagerComplect(id);
    if (!shooter) {
        GetLogFile()->WriteWarning(QStringLiteral("Kit %1 reports hits by %2, no such kit").arg(a).arg(id));
        return;
    }
    IMainForm *form = Form();
    TTLXScene *scene = SceneOfForm();

    // A shooter of a vampire team gets the damage it dealt back as health. This has to come before
    // the totals are overwritten below, as it needs the old one: 30 stored and 45 reported give
    // 15.
    if (form && scene && form->ActiveTimerGame() && scene->Scenariy()->CanScenariyVampir()
        && scene->Scenariy()->GetScenariyHasCommandVampir(shooter->CommandType())) {
        // Both are totals the kit sent: a negative one cannot be, and a total
        // that went down gives no health back. The command carries one byte.
        const std::int64_t now = AMsg->GetDamage();
        const std::int64_t before = victim->fPoluchenij_damage_IDs[id - 1];
        const std::int64_t increase = now - before;
        // The 64-bit difference cannot overflow, whatever the kit sent. It is capped before the
        // cast, which would otherwise wrap: 300 becomes 254, not 44.
        if (now >= 0 && before >= 0 && increase >= 0)
            SendAddHealthToTagger(std::uint8_t(id), std::uint8_t(std::min<std::int64_t>(increase, 254)));
    }

    victim->fPoluchenij_damage_IDs[id - 1] = AMsg->GetDamage();
    victim->fShots_number_IDs[id - 1] = AMsg->GetShotsNumber();
    victim->fKills_IDs[id - 1] = AMsg->GetKills();

    if (TTLXStatisticBox *store = CurrStore()) {
        TPlayersLock lock(*store);
        // The pair is entered on both sides, as hits on the victim for the shooter and as hits
        // from the shooter for the victim, each with the other's name.
        if (shooter->fPlayer_In_Game) {
            TTLXPlayerStatisticParamList &shooterValues = store->GetPlayerStatisticParamList(id);
            TTLXPlayerStatisticParamList &victimValues = store->GetPlayerStatisticParamList(a);
            shooterValues.GetShotsNumberInPlayer(a).SetAsInteger(AMsg->GetShotsNumber());
            shooterValues.GetShotsNumberInPlayerName(a).SetAsString(
                victimValues.GetPlayerStatisticParam(pspPlayerName).AsString());
            victimValues.GetShotsNumberFromPlayer(id).SetAsInteger(AMsg->GetShotsNumber());
            victimValues.GetShotsNumberFromPlayerName(id).SetAsString(
                shooterValues.GetPlayerStatisticParam(pspPlayerName).AsString());
        }
    }
    if (victim->CommandType() == shooter->CommandType())
        ++shooter->fShots_In_Player_His_Team_IDs[id - 1];
    else
        ++victim->fShots_In_Me;

    // Runs after all counters have changed, and before the reply below, which reads the shooter's
    // new sums from the store.
    UpdateStatisticTagers(a, id);
    SendStatFromServerToKit(id);
}

void TManagerTagersClass::LoseFlag(int APlayerID)
{
    TTLXTagerComplect *kit = GetTagerComplect(APlayerID);
    // Makes a second call harmless: one carried flag is lost only once.
    if (!kit || !kit->fPlayer_Has_Flag)
        return;
    ++kit->fLoseFlagCount;
    // All kits are published, which is simpler here than naming a pair. The store is not locked at
    // this point, as publishing takes the lock.
    UpdateStatisticTagers();
    kit->fPlayer_Has_Flag = false;
    SendPlaySoundToTeam(kit->CommandType(), 59);
    if (IMainForm *form = Form())
        if (IEventLog *log = form->TLXGameEventListBox()) {
            const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
            log->AddEvent(lang->Event_Text_Player + u' ' + QString::number(APlayerID) + u' '
                          + lang->Event_Text_LoseFlag);
        }
}

// Takes in a kit's periodic state: ammunition and health go to the store, a fall to zero is
// counted as a kill, and then follow team, play state, radiation, resync and cheating. The health
// comparison needs the old stored value, so the new one is written after it, and the panel is
// refreshed at the very end.
void TManagerTagersClass::StatFromKitReceived(const ITaggerApi &AClient, const IStatFromKitMessage &AMsg)
{
    if (!AMsg)
        return;
    const int a = DeviceIDOf(AClient);
    TTLXTagerComplect *kit = KitOrRaise(a);
    IMainForm *form = Form();
    TTLXStatisticBox *store = CurrStore();
    kit->fUnic_ID = quint32(a);
    if (!IsOutdoor())
        kit->fBatteryLevel_Complect = quint8(AMsg->GetBatteryLevel());

    // A report of another game (one the kit still remembers) says nothing
    // about this one.
    const bool thisGame = form && AMsg->GetGameId() == form->GameID();
    const bool going = form && form->GameIsGoing();
    const int health = AMsg->GetCurrentHealth();

    // Zero means no killer. A number without a kit is treated the same way, so that the code below
    // can use it for lookups.
    int killer = AMsg->GetLastKillTagerId();
    if (killer != 0 && !HasTagerComplect(killer)) {
        GetLogFile()->WriteWarning(QStringLiteral("Kit %1 reports last killer %2, no such kit").arg(a).arg(killer));
        killer = 0;
    }

    if (thisGame && store) {
        {
            TPlayersLock lock(*store);
            store->GetPlayerStatisticParam(a, pspOstatokPatronov).SetAsInteger(AMsg->GetCurrAmmoNumber());
            store->GetPlayerStatisticParam(a, pspOstatokOboim).SetAsInteger(AMsg->GetCurrClipsNumber());
            store->GetPlayerStatisticParam(a, pspVistrelovNumber).SetAsInteger(AMsg->GetShotsNumber());
        }
        int storedHealth = 0;
        {
            // Read in a scope of its own, because the branches below call methods that take the
            // lock again.
            TPlayersLock lock(*store);
            storedHealth = store->GetPlayerStatisticParam(a, pspOstatokGizney).AsInteger();
        }
        // Only a change counts: once zero is stored, further reports of zero in the same life do
        // not add another kill.
        if (health != storedHealth) {
            // A player put out by radiation is announced further down and is no one's kill.
            if (health == 0 && !AMsg->GetRadiationActive()) {
                // Put out of play; once the game has ended a report would
                // count the same out again.
                if (going) {
                    if (killer != 0) {
                        // The general statistics have a lock of their own, separate from the
                        // players lock.
                        store->GeneralStatisticLockReadWrite();
                        store->GeneralStatistic().SetFirstPlayerWithFrag(killer);
                        store->GeneralStatisticUnlockReadWrite();
                        {
                            TPlayersLock lock(*store);
                            store->GetPlayerStatisticParam(killer, pspCurrKombo).IncIntegerValue(1);
                        }
                        form->SendTVOutChatEvent_PlayerKillPlayer(PlayerName(killer), PlayerName(a),
                                                                  TvOutTeamOf(killer), TvOutTeamOf(a));
                        LoseFlag(a);
                        form->ZombiKillPlayer(a, killer);
                    } else {
                        LoseFlag(a);
                    }
                    TPlayersLock lock(*store);
                    TTLXPlayerStatisticParam &best = store->GetPlayerStatisticParam(a, pspOldKombo);
                    TTLXPlayerStatisticParam &current = store->GetPlayerStatisticParam(a, pspCurrKombo);
                    if (best.AsInteger() < current.AsInteger()) {
                        best.SetAsInteger(current.AsInteger());
                        current.SetAsInteger(0);
                    }
                }
            } else if (killer > 0) {
                form->SendTVOutChatEvent_PlayerShotPlayer(PlayerName(killer), PlayerName(a), TvOutTeamOf(killer),
                                                          TvOutTeamOf(a));
            }
        }
        // Stored after the comparison above, which would otherwise never see a difference. Once
        // the game no longer runs, the last health stays.
        if (going) {
            TPlayersLock lock(*store);
            store->GetPlayerStatisticParam(a, pspOstatokGizney).SetAsInteger(health);
        }
    }

    // The kit reports another team than its settings hold, so the window is asked to move the
    // player. As with reported settings, a pending resync and role 4 are left out.
    if (!kit->fReconnect && form && AMsg->GetTeamColor() != kit->FTaggerSettings->GetTeamColor()
        && kit->FTaggerSettings->GetRoleOfPlayer() != 4)
        form->ChangePlayerTeamFromPult(AMsg->GetTeamColor(), a);

    if (thisGame && store) {
        {
            TPlayersLock lock(*store);
            store->GetPlayerStatisticParam(a, pspVozragdeniy).SetAsInteger(AMsg->GetRespawns());
        }
        TPlayersLock lock(*store);
        store->GetPlayerStatisticParam(a, pspPorageniy).SetAsInteger(AMsg->GetKills());
    }

    ITagerPanel *panel = PanelOf(a);
    // Status 2 only sets the pause and leaves the start flag alone, and status 4 is noted only on
    // the panel. Setting the panel for 1 and 2 also takes it out of service, which
    // RefreshTagerPanel() would otherwise preserve.
    switch (AMsg->GetGameStatus()) {
    case 0:
        kit->fStart_igra = 0;
        break;
    case 1:
        kit->fStart_igra = 1;
        kit->fPayza = 0;
        if (panel)
            panel->SetTagerState(AsInGame);
        break;
    case 2:
        kit->fPayza = 1;
        if (panel)
            panel->SetTagerState(AsInPause);
        break;
    case 4:
        if (panel)
            panel->SetTagerState(AsService);
        break;
    default:
        kit->fStart_igra = 0;
        break;
    }

    // The window needs no test here, since thisGame is true only when there is one.
    if (thisGame && AMsg->GetRadiationActive()) {
        if (health > 0)
            form->SendTVOutChatEvent_TakeRadiation(PlayerName(a), TvOutTeamOf(a));
        else if (health == 0)
            form->SendTVOutChatEvent_KillRadiation(PlayerName(a), TvOutTeamOf(a));
    }

    // Tried once: the flag is cleared even after a failure, so the next report can change the team
    // again instead of starting another resync.
    if (kit->fReconnect) {
        try {
            Resync(a, AMsg);
        } catch (const Exception &e) {
            GetLogFile()->WriteError(QStringLiteral("Kit %1 resync: %2").arg(a).arg(e.Message()));
        }
        kit->fReconnect = false;
    }

    // Passed on only in the AptNoTulex layout, during a game, and when the kit's settings do not
    // allow the band to be off.
    if (form && IsOutdoor() && !kit->FTaggerSettings->GetAllowedHbOff() && AMsg->GetCheatDetected()
        && form->IsGamePlay())
        form->CheatingPlayer(a);

    // Last, because it reads the health, the play state and the panel state set above.
    RefreshTagerPanel(a);
}

// Brings a returning kit into line with the current game. If 12346 is running, a kit still playing
// 12345 is stopped, cleared and started again, while one already playing 12346 is left alone.
void TManagerTagersClass::Resync(int APlayerID, const IStatFromKitMessage &AMsg)
{
    // By the kit's number: serial number 0 is shared by many kits.
    const IDeviceApi api = GetManagerProtoServer()->GetTaggerConnection(APlayerID);
    IMainForm *form = Form();
    if (!api || !form)
        return;
    const int status = AMsg->GetGameStatus();
    const quint32 gameId = AMsg->GetGameId();
    const bool playing = form->IsGamePlay();
    // No game runs here, so a kit that still plays one is stopped even when its player is in no
    // game.
    if (!playing && status == 1)
        api->SendStopGame();
    if (!form->HasPlayerInGame(APlayerID) || !playing)
        return;
    // An idle kit is started in any case. Its counters are cleared first only if they belong to
    // another game; 0 means that it remembers none.
    if (status == 0) {
        if (gameId != form->GameID() && gameId != 0)
            api->SendResetStat();
    } else if (status == 1 && gameId != form->GameID()) {
        api->SendStopGame();
        api->SendResetStat();
    } else {
        // The kit already plays the current game, or is in another state such as pause, and a new
        // start would disturb it.
        return;
    }
    SendPlayTimeToTagger(APlayerID);
    int score = 0, place = 0;
    // Copied under the lock and sent after it; without a store the kit gets zeros.
    if (TTLXStatisticBox *store = CurrStore()) {
        TPlayersLock lock(*store);
        score = store->GetPlayerStatisticParam(APlayerID, pspScore).AsInteger();
        place = store->GetPlayerStatisticParam(APlayerID, pspPlace).AsInteger();
    }
    SendScoreAndPlaceToTagger(APlayerID, score, place);
    if (IsOutdoor()) {
        SendWeaponSettingsToTagger(APlayerID);
        SendAdditionalFunctionalityToTagger(APlayerID);
        SendDisplayBrightnessToTagger(APlayerID);
    }
    // Sent after the time, score and settings, so that the kit has them when it starts.
    SendStartGameToTagger(APlayerID, true);
}

// ---- The program's kit manager ----------------------------------------------------------

TManagerTagersClass *GetManagerTagers() { return GManagerTagers; }
void SetManagerTagers(TManagerTagersClass *AValue) { GManagerTagers = AValue; }

} // namespace tlx

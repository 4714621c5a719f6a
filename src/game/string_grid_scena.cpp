/*
 * Starts a game by turning the current scenario into messages for tagger kits and add-on devices.
 * Start_game_sc_ex serves the scene's players through the per-kit send routines, then calls the
 * three StartInGame methods with -1; the same methods take one number to start a single device.
 * Each of them picks the online devices the scenario uses, sends the settings of the active mode,
 * resets the adaptor's last messages and sends the start. Scene, scenario and managers are looked
 * up anew on each call, so a changed scenario takes effect at the next start.
 */
#include "game/string_grid_scena.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/sound_tree_control.h"
#include "foundation/translate_language.h"
#include "foundation/utils.h"
#include "game/additional_device_params.h"
#include "game/condition_end_game.h"
#include "game/control_statistic_box.h"
#include "game/custom_adaptor.h"
#include "game/dravik_adaptor.h"
#include "game/engine_play_station.h"
#include "game/ktkelmo_adaptor.h"
#include "game/main_form_services.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"
#include "game/tagger_commands.h"
#include "protocol/manager_proto_server.h"

#include <memory>

namespace tlx {

namespace {

// Sole owner of the object; GetStringGridScena hands out a plain pointer that must not be deleted
// by the caller.
std::unique_ptr<TStringGridScena> GStringGridScena;

// Gives null when the main form, the scene or the scenario is absent, so callers need a single
// test. The pointer is not owning: use it within the call and do not store it.
TScenariy *SceneScenariy()
{
    IMainForm *form = MainForm();
    TTLXScene *scene = form ? form->Scene() : nullptr;
    return scene ? scene->Scenariy().get() : nullptr;
}

// One send to a device; a refused send is in the protocol log already and
// does not stop the dispatch.
template <class F>
void DeviceSend(const IDeviceApi &AConnection, const char *AKind, int AID, F ASend)
{
    // The player loop passes the result of GetTaggerConnection straight in, so a missing
    // connection has to end quietly here.
    if (!AConnection)
        return;
    try {
        // Messages sent inside one ASend share its fate: if the second of four throws, the last
        // two are not sent. That is why the start goes out in a DeviceSend of its own, and is
        // still tried after a failed settings send.
        ASend(*AConnection);
    } catch (const Exception &e) {
        // Just Exception and types derived from it stop here; anything else thrown would leave the
        // whole dispatch.
        GetLogFile()->WriteError(QStringLiteral("Send to %1 %2: %3").arg(QLatin1String(AKind)).arg(AID).arg(e.Message()));
    }
}

// Start for add-on devices. The game number is fixed at 0 here, while SendStartGameToTagger puts
// the main form's GameID into the kits' start.
IStartGameMessage StartMessage(bool ASilent)
{
    IStartGameMessage msg = NewStartGameMessage();
    msg->SetSilent(ASilent);
    msg->SetGameId(0);
    return msg;
}

ISetIRstrengthMessage IrStrength(int AValue)
{
    ISetIRstrengthMessage msg = NewSetIRstrengthMessage();
    msg->SetIrStrength(AValue);
    return msg;
}

ISetVolumeMessage Volume(int AValue)
{
    ISetVolumeMessage msg = NewSetVolumeMessage();
    msg->SetVolumeLevel(AValue);
    return msg;
}

// The language comes from the profile settings, not from the device's scenario parameters as
// strength and volume do. It is read at each call, so a changed profile applies from the next
// start.
ISetLanguageMessage Language()
{
    ISetLanguageMessage msg = NewSetLanguageMessage();
    msg->SetLanguage(TLangugeType(GetProfileSettingManager()->fLanguage));
    return msg;
}

// The flag station's settings as they go out. With the capture-flag
// condition in the state where the device must not count flags itself, the
// count sent is 0; the scenario's own message keeps its count, which the
// all-flags test compares with what the devices report.
ISettingsCtfModeMessage FlagSettingsToSend(const TScenariy &AScenariy, const TSettingsCtfModeMessage &AFrom)
{
    ISettingsCtfModeMessage msg = NewSettingsCtfModeMessage();
    msg->SetFlagsCount(AFrom.GetFlagsCount());
    msg->SetCooldownTime(AFrom.GetCooldownTime());
    msg->SetOwnerTeamColor(AFrom.GetOwnerTeamColor());
    msg->SetSendRespawnTime(AFrom.GetSendRespawnTime());
    // The cast gives null when the list has no such condition or it is of another type; the copied
    // count then stays.
    if (auto *flag = dynamic_cast<TConditionEndGame_CaptureFlag *>(
            AScenariy.ConditionEndGameList().GetConditionsByName(cegCaptureFlag)))
        if ((flag->BringNeedFlagCount || flag->MaxFlagsForRound) == flag->Enabled())
            msg->SetFlagsCount(0);
    return msg;
}

// The adaptors a start reaches: all with -1, else the one of that number.
template <class TManager, class TAdaptor, class FIndexOf>
QList<TAdaptor *> AdaptorsFor(TManager *AManager, int ADeviceID, FIndexOf AIndexOf)
{
    // The list borrows the manager's adaptors and owns none of them. A null manager or an unknown
    // number gives an empty list, which makes the caller's loop do nothing.
    QList<TAdaptor *> list;
    if (!AManager)
        return list;
    if (ADeviceID == -1) {
        for (int i = 0; i < AManager->Count(); ++i)
            list << AManager->GetItems(i);
        return list;
    }
    // The number is not a list position, so it has to be translated first. If device 7 sits at
    // position 2, AIndexOf sets index to 2 and the list holds just GetItems(2). The lookup is
    // passed in because each manager names its own differently.
    int index = 0;
    if (AIndexOf(ADeviceID, index))
        list << AManager->GetItems(index);
    return list;
}

} // namespace

TStringGridScena *GetStringGridScena()
{
    // Created without a lock, which is enough as long as calls stay on one thread.
    if (!GStringGridScena)
        GStringGridScena = std::make_unique<TStringGridScena>();
    return GStringGridScena.get();
}

// Pointers obtained earlier dangle after this. A later GetStringGridScena would build a new
// object, and as the class holds no state nothing is lost.
void FreeStringGridScena() { GStringGridScena.reset(); }

// Stops at the first online kit. Numbers without a kit are passed over, and a missing kit manager
// counts as nobody online.
bool TStringGridScena::Proverka_online() const
{
    TManagerTagersClass *kits = GetManagerTagers();
    if (!kits)
        return false;
    for (int id = 1; id <= MaxPlayerId; ++id)
        if (TTLXTagerComplect *kit = kits->GetTagerComplect(id); kit && kit->Online())
            return true;
    return false;
}

// Runs in numbered steps whose order matters: in-game marks and end conditions are cleared before
// a player is marked again, and add-on devices start after the kits. The parameter is unnamed
// because both start types take the same path.
void TStringGridScena::Start_game_sc_ex(TTLXTypeStartGame)
{
    IMainForm *form = MainForm();
    TTLXScene *scene = form ? form->Scene() : nullptr;
    TScenariy *scenariy = SceneScenariy();
    TManagerTagersClass *kits = GetManagerTagers();
    // Tested before the first visible effect, so a start that cannot run leaves no event line, no
    // sound and no changed marks.
    if (!scene || !scenariy || !kits)
        return;

    // 1. The scenario's line; 2. the start sound.
    if (IEventLog *log = form->TLXGameEventListBox())
        log->AddEvent(GetManagerLanguage()->ActiveLang()->Config_NameScenarioEvent + QStringLiteral(" \"")
                      + scenariy->ScenariyName() + u'"');
    GetManagerSounds()->PlaySound(stStartGame);

    // 3. Nobody is in the game yet; 4. the end-of-game conditions start over.
    for (int id = 1; id <= MaxPlayerId; ++id)
        if (TTLXTagerComplect *kit = kits->GetTagerComplect(id))
            kit->SetPlayer_In_Game(false);
    // Done before the first start goes out, so that results of the previous game cannot count
    // towards the end of this one.
    scenariy->ConditionEndGameList().ResetData();

    // 5. Every scene player, in list order.
    const bool outdoor = GetAppSettingManager()->AppType() == AptNoTulex;
    // Kits whose number is not in this list keep the false mark set above, and
    // SendStopGameToTagger will later skip them.
    TTLXPlayerList *players = scene->PlayerList();
    for (int i = 0; i < players->Count(); ++i) {
        TTLXPlayer *player = players->GetItemsPlayer(i);
        const int id = player->PlayerID();
        TTLXTagerComplect *kit = kits->GetTagerComplect(id);
        if (!kit)
            continue;
        // A negative colour means the player's command has no team colour. Such a player gets no
        // settings and no start, yet is still marked in game below.
        const int colour = CommandTypeToTeamColor(player->CommandType());
        if (colour >= 0) {
            DeviceSend(GetManagerProtoServer()->GetTaggerConnection(id), "tagger", id,
                       [](TTaggerApiWithDevice &AApi) { AApi.SendResetStat(); });
            // Must come before the sends that follow: they transmit the messages stored in the
            // kit, so without this rebuild the device would get the settings left from an earlier
            // scenario or team.
            kit->AddSettingsToPlayer(*scenariy, colour);
            SendSettingsTulex25ToTagger(id);
            SendDiffDamageToTagger(id);
            SendPlayTimeToTagger(id);
            if (outdoor) {
                SendWeaponSettingsToTagger(id);
                SendAdditionalFunctionalityToTagger(id);
                SendDisplayBrightnessToTagger(id);
            }
            // Last of the kit's messages, so settings and play time have been sent before the
            // device is told to begin.
            SendStartGameToTagger(id, false);
        }
        // With or without a team: in the game, with its lives.
        kit->SetPlayer_In_Game(true);
        // Read after the rebuild, so a team player's remaining lives start at the new scenario's
        // default health. A player without a team gets the value the kit already held.
        SetPlayerStatistic(id, pspOstatokGizney, int(kit->TaggerSettings()->GetDefaultHealth()));
    }

    // 6. The add-on devices.
    StartInGameDravik(-1, false);
    StartInGameKTKelmo(-1, false);
    StartInGameQV(-1, false);
}

void TStringGridScena::StartInGameDravik(int ADeviceID, bool ASilent)
{
    TScenariy *scenariy = SceneScenariy();
    IMainForm *form = MainForm();
    if (!scenariy || !form || !scenariy->ScenariyDravikActive())
        return;
    TManagerDravik *manager = form->ManagerDravik();
    const auto adaptors = AdaptorsFor<TManagerDravik, TDravikAdaptor>(
        manager, ADeviceID, [manager](int AID, int &AIndex) { return manager->IndexOfDravikID(AID, AIndex); });
    for (TDravikAdaptor *adaptor : adaptors) {
        const int id = adaptor->DeviceID();
        // The scenario is asked twice: above for the kind as a whole, here for this device. A call
        // with -1 therefore still leaves out devices the scenario does not use.
        if (!adaptor->Online() || !scenariy->GetScenariyDravikActive(id))
            continue;
        // Held in a local so that settings and start go through the same connection.
        const IDeviceApi connection = adaptor->Connection();
        TDravikParams *params = scenariy->DravikParamsList().GetDravikByID(id);
        if (!connection || !params)
            continue;
        DeviceSend(connection, "Dravik", id, [&](TTaggerApiWithDevice &AApi) {
            AApi.SendSetIRstrength(IrStrength(params->SetIRstrength));
            // Just the active mode's settings are sent. Radiation and medicine share one message,
            // and a mode without a case gets the IR strength alone.
            switch (params->ActiveDravikMode) {
            case utmVozdrogdenie: AApi.SendSettingsRespawnMode(params->SettingsRespawnModeMessage); break;
            case utmRadiacija:
            case utmAptechka: AApi.SendSettingsRadiationOrMedicineMode(params->SettingsRadiationOrMedicineMode); break;
            case utmRandom: AApi.SendSettingsRandomMode(params->SettingsRandomModeMessage); break;
            case utmBasa: AApi.SendSettingsBazeMode(params->SettingsBazeModeMessage); break;
            case utmArsenal: AApi.SendSettingsAmmoMode(params->SettingsAmmoModeMessage); break;
            // The one mode whose stored message is not sent as it is, because the flag count may
            // have to go out as 0.
            case utmFlag: AApi.SendSettingsCtfMode(FlagSettingsToSend(*scenariy, *params->SettingsFlagModeMessage)); break;
            case utmBonus: AApi.SendSettingsBonusMode(params->SettingsBonusModeMessage); break;
            default: break;
            }
        });
        // Placed before the start, so that messages arriving from the new game are not wiped by
        // the reset.
        adaptor->ResetLastMessages();
        DeviceSend(connection, "Dravik", id,
                   [&](TTaggerApiWithDevice &AApi) { AApi.SendStartGame(StartMessage(ASilent)); });
    }
}

void TStringGridScena::StartInGameQV(int ADeviceID, bool ASilent)
{
    TScenariy *scenariy = SceneScenariy();
    IMainForm *form = MainForm();
    if (!scenariy || !form || !scenariy->ScenariyQVActive())
        return;
    TManagerQV *manager = form->ManagerQV();
    const auto adaptors = AdaptorsFor<TManagerQV, TQVAdaptor>(
        manager, ADeviceID, [manager](int AID, int &AIndex) { return manager->IndexOfQVID(AID, AIndex); });
    for (TQVAdaptor *adaptor : adaptors) {
        const int id = adaptor->DeviceID();
        if (!adaptor->Online() || !scenariy->GetScenariyQVActive(id))
            continue;
        const IDeviceApi connection = adaptor->Connection();
        TQVParams *params = scenariy->QVParamsList().GetQVByID(id);
        if (!connection || !params)
            continue;
        DeviceSend(connection, "QV", id, [&](TTaggerApiWithDevice &AApi) {
            AApi.SendSetIRstrength(IrStrength(params->SetIRstrength));
            AApi.SendSetVolume(Volume(params->SetVolume));
            AApi.SendSetLanguage(Language());
            // Follows strength, volume and language, which do not depend on the mode. An unlisted
            // mode still receives those three and the start.
            switch (params->ActiveQVMode) {
            case qvmControlPointMode: AApi.SendSettingsControlPoint(params->SettingsControlPointModeMessage); break;
            case qvmBombMode: AApi.SendSettingsBombMode(params->SettingsBombeModeMessage); break;
            case qvmMedicineMode:
            case qvmRadiationMode:
                AApi.SendSettingsRadiationOrMedicineMode(params->SettingsRadiationOrMedicineModeMessage);
                break;
            case qvmAmmoMode: AApi.SendSettingsAmmoMode(params->SettingsAmmoModeMessage); break;
            case qvmRespawnMode: AApi.SendSettingsRespawnMode(params->SettingsRespawnModeMessage); break;
            case qvmBaseMode: AApi.SendSettingsBazeMode(params->SettingsBaseModeMessage); break;
            default: break;
            }
        });
        adaptor->ResetLastMessages();
        DeviceSend(connection, "QV", id, [&](TTaggerApiWithDevice &AApi) { AApi.SendStartGame(StartMessage(ASilent)); });
    }
}

// The second parameter is ignored: whether the start is silent is worked out per device from
// rejoin.
void TStringGridScena::StartInGameKTKelmo(int ADeviceID, bool)
{
    TScenariy *scenariy = SceneScenariy();
    IMainForm *form = MainForm();
    if (!scenariy || !form || !scenariy->ScenariyKTKelmoActive())
        return;
    TManagerKTKelmo *manager = form->ManagerKTKelmo();
    const auto adaptors = AdaptorsFor<TManagerKTKelmo, TKTKelmoAdaptor>(
        manager, ADeviceID, [manager](int AID, int &AIndex) { return manager->IndexOfKTKelmoID(AID, AIndex); });
    for (TKTKelmoAdaptor *adaptor : adaptors) {
        const int id = adaptor->DeviceID();
        if (!adaptor->Online() || !scenariy->GetScenariyKTKelmoActive(id))
            continue;
        TKTKelmoParams *params = scenariy->KTKelmoParamsList().GetKTKelmoByID(id);
        if (!params)
            continue;
        const IDeviceApi connection = adaptor->Connection();
        // A point that lost power in this game comes back saying it was not
        // connected before: it gets its settings, its state and a silent
        // start.
        IOtherDevicePanel *panel = adaptor->Panel();
        // Needs both signs: the panel was marked in game by an earlier start, and the device's
        // hello says it was not connected before. Marked but connected before gives false, hence
        // an ordinary audible start. It must be worked out before the mark is set again at the end
        // of the loop.
        const bool rejoin =
            panel && panel->LastStateInGame() && !adaptor->Get_HelloFromDevMessage->GetWasEarlyConnected();
        DeviceSend(connection, "KTKelmo", id, [&](TTaggerApiWithDevice &AApi) {
            AApi.SendSetIRstrength(IrStrength(params->SetIRstrength));
            AApi.SendSetVolume(Volume(params->SetVolume));
            AApi.SendSetLanguage(Language());
            switch (params->ActiveKTKelmoMode) {
            case ktkmZahvatNaVremja: AApi.SendSettingsTimeCapture(params->SettingsTimeCaptureMessage); break;
            case ktkmZahvatVistrelami: AApi.SendSettingsCaptureByShot(params->SettingsCaptureByShotMessage); break;
            case ktkmPeretjagivanieKanata: AApi.SendSettingsTugOfWar(params->SettingsTugOfWarMessage); break;
            case ktkmTrojnojZahvat: AApi.SendSettingsThreePerson(params->SettingsThreePersonMessage); break;
            case ktkmPodnjatijaFlaga: AApi.SendSettingsCaptureFlag(params->SettingsCaptureFlagMessage); break;
            default: break;
            }
            // Leaves just the lambda; the reset and the start after it still run.
            if (!rejoin)
                return;
            bool state = true;
            // Repeats the modes of the switch above with the last progress the device reported. A
            // new mode needs a case in both, or a rejoining point would get its settings without
            // its state.
            switch (params->ActiveKTKelmoMode) {
            case ktkmZahvatNaVremja: AApi.SendRemainTimeToWin(adaptor->Last_RemainTimeToWinMessage); break;
            case ktkmZahvatVistrelami:
            case ktkmPodnjatijaFlaga: AApi.SendCurrentHealth(adaptor->Last_CurrentHealthMessage); break;
            case ktkmPeretjagivanieKanata:
                AApi.SendCaptureRateInPercent(adaptor->Last_CaptureRateInPercentMessage);
                break;
            case ktkmTrojnojZahvat: AApi.SendTimeHoldByTeam(adaptor->Last_TimeHoldByTeamMessage); break;
            default: state = false; break;
            }
            // The holding team's colour accompanies a restored state; for an unlisted mode neither
            // is sent.
            if (state)
                AApi.SendCurrentCaptureColorTeam(adaptor->Last_CurrentCaptureColorTeamMessage);
        });
        // Must stay after the send above, which reads the Last_ messages to restore a rejoining
        // point. Reset earlier, they would no longer hold the state to give back.
        adaptor->ResetLastMessages();
        DeviceSend(connection, "KTKelmo", id, [&](TTaggerApiWithDevice &AApi) { AApi.SendStartGame(StartMessage(rejoin)); });
        // Leaves the mark that lets a later call recognise this point as one returning to the
        // game.
        if (IOtherDevicePanel *p = adaptor->Panel())
            p->SetLastStateInGame(true);
    }
}

} // namespace tlx

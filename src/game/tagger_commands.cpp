/*
 * Builds and sends single commands to tagger kits. Nearly all routines go through WithConnection,
 * which finds the kit and its connection, runs the send and logs a refusal, so the routines
 * themselves contain little more than the message. Some messages are filled from arguments or the
 * main form, others are taken from the kit object, which must then have been brought up to date
 * beforehand. SendColorAndSettingsToTagger does both steps itself; the other settings routines
 * rely on their caller for it. SendStopGameToAll bypasses the kits and addresses the server's
 * clients together.
 */
#include "game/tagger_commands.h"

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "game/engine_play_station.h"
#include "game/main_form_services.h"
#include "game/manager_tagers.h"
#include "protocol/manager_proto_server.h"

namespace tlx {

namespace {

bool IsOutdoor() { return GetAppSettingManager()->AppType() == AptNoTulex; }

// Null when the kit manager is absent or gives no kit for the number, so callers test one result
// for both cases.
TTLXTagerComplect *KitOf(int ATaggerID)
{
    TManagerTagersClass *kits = GetManagerTagers();
    return kits ? kits->GetTagerComplect(ATaggerID) : nullptr;
}

// Runs ASend on the kit's connection; false when there is none, or no kit
// of that number. A send the transport refuses has been logged by the
// connection and is not retried.
template <class F>
bool WithConnection(int ATaggerID, F ASend)
{
    // A connection alone is not enough: a number without a kit is turned away even if the server
    // has a connection for it.
    if (!KitOf(ATaggerID))
        return false;
    // The local keeps the interface at hand for the whole send, so ASend works on one connection
    // even when it sends several messages.
    const IDeviceApi api = GetManagerProtoServer()->GetTaggerConnection(ATaggerID);
    if (!api)
        return false;
    try {
        ASend(*api);
    } catch (const Exception &e) {
        GetLogFile()->WriteError(QStringLiteral("Send to tagger %1: %2").arg(ATaggerID).arg(e.Message()));
    }
    // True says that a connection was there and the send was tried; a logged refusal gives true as
    // well.
    return true;
}

// Does nothing without a form or scene. AVisit runs while the list is being walked by index, so it
// must not add or remove players.
template <class F>
void ForScenePlayers(F AVisit)
{
    IMainForm *form = MainForm();
    TTLXScene *scene = form ? form->Scene() : nullptr;
    if (!scene)
        return;
    TTLXPlayerList *players = scene->PlayerList();
    for (int i = 0; i < players->Count(); ++i)
        AVisit(players->GetItemsPlayer(i));
}

// Shared by the sound routines so that each sound goes out with the same priority, 1.
IPlaySoundMessage PlaySoundMessage(std::uint8_t ASound)
{
    IPlaySoundMessage msg = NewPlaySoundMessage();
    msg->SetId(ASound);
    msg->SetPriority(1);
    return msg;
}

} // namespace

void SendPlaySoundToTagger(int ATaggerID, std::uint8_t ASound)
{
    if (!IsOutdoor())
        return;
    WithConnection(ATaggerID, [&](TTaggerApi &AApi) { AApi.SendPlaySound(PlaySoundMessage(ASound)); });
}

void SendPlaySoundToTeam(TTLXCommandType ACommandType, std::uint8_t ASound)
{
    // The single-kit routine tests this again; testing here saves walking the players for nothing.
    if (!IsOutdoor())
        return;
    ForScenePlayers([&](TTLXPlayer *APlayer) {
        if (APlayer->CommandType() == ACommandType)
            SendPlaySoundToTagger(APlayer->PlayerID(), ASound);
    });
}

void SendPlaySoundToAllPlayers(std::uint8_t ASound)
{
    if (!IsOutdoor())
        return;
    ForScenePlayers([&](TTLXPlayer *APlayer) { SendPlaySoundToTagger(APlayer->PlayerID(), ASound); });
}

void SendAddHealthToTagger(std::uint8_t ATaggerID, std::uint8_t AHealthNumber)
{
    WithConnection(ATaggerID, [&](TTaggerApi &AApi) {
        IAddHealthMessage msg = NewAddHealthMessage();
        msg->SetHealthNumber(AHealthNumber);
        AApi.SendAddHealth(msg);
    });
}

// Same message as SendAddHealthToTagger with a health number of 1.
void SendMedkitToTagger(int ATaggerID)
{
    WithConnection(ATaggerID, [&](TTaggerApi &AApi) {
        IAddHealthMessage msg = NewAddHealthMessage();
        msg->SetHealthNumber(1);
        AApi.SendAddHealth(msg);
    });
}

void SendStartGameToTagger(int ATaggerID, bool ASilent)
{
    IMainForm *form = MainForm();
    WithConnection(ATaggerID, [&](TTaggerApi &AApi) {
        IStartGameMessage msg = NewStartGameMessage();
        // Kits get the main form's game number, or 0 when there is no form.
        msg->SetGameId(form ? form->GameID() : 0);
        msg->SetSilent(ASilent);
        AApi.SendStartGame(msg);
    });
}

// Resuming is a start with the silent mark set; there is no separate resume message. The game
// number is not set, unlike in SendStartGameToTagger.
void SendResumeGameToTagger(int ATaggerID)
{
    WithConnection(ATaggerID, [&](TTaggerApi &AApi) {
        IStartGameMessage msg = NewStartGameMessage();
        msg->SetSilent(true);
        AApi.SendStartGame(msg);
    });
}

void SendPauseGameToTagger(int ATaggerID)
{
    WithConnection(ATaggerID, [](TTaggerApi &AApi) { AApi.SendPauseGame(); });
}

void SendStopGameToTagger(int ATaggerID)
{
    TTLXTagerComplect *kit = KitOf(ATaggerID);
    // The mark is set for the scene's players at game start, so a kit that took no part is not
    // sent a stop. SendPauseGameToTagger makes no such test.
    if (!kit || !kit->Player_In_Game())
        return;
    WithConnection(ATaggerID, [](TTaggerApi &AApi) { AApi.SendStopGame(); });
}

// Has its own try block because it does not pass through WithConnection. It also ignores the
// in-game mark, so kits outside the game are addressed too.
void SendStopGameToAll()
{
    try {
        GetManagerProtoServer()->AllClients().SendStopGame();
    } catch (const Exception &e) {
        GetLogFile()->WriteError(QStringLiteral("Send StopGame to all: ") + e.Message());
    }
}

void SendPlayTimeToTagger(int ATaggerID)
{
    IMainForm *form = MainForm();
    WithConnection(ATaggerID, [&](TTaggerApi &AApi) {
        ISetPlayTimeMessage msg = NewSetPlayTimeMessage();
        // Read at the moment of sending, so a kit served in mid-game gets the time the form holds
        // then; without a form it is 0.
        msg->SetTimeSec(form ? form->CurrentTimerGameSecond() : 0);
        AApi.SendSetPlayTime(msg);
    });
}

// Sends the kit's stored message and computes nothing. After a change of scenario or team,
// AddSettingsToPlayer has to run first, as Start_game_sc_ex does, or the old settings go out.
void SendSettingsTulex25ToTagger(int ATaggerID)
{
    if (TTLXTagerComplect *kit = KitOf(ATaggerID))
        WithConnection(ATaggerID, [&](TTaggerApi &AApi) { AApi.SendSettingsTulex25(kit->TaggerSettings()); });
}

void SendDiffDamageToTagger(int ATaggerID)
{
    if (TTLXTagerComplect *kit = KitOf(ATaggerID))
        WithConnection(ATaggerID, [&](TTaggerApi &AApi) { AApi.SendDiffDamage(kit->TaggerDiffDamageSettings()); });
}

void SendWeaponSettingsToTagger(int ATaggerID)
{
    if (TTLXTagerComplect *kit = KitOf(ATaggerID))
        WithConnection(ATaggerID,
                       [&](TTaggerApi &AApi) { AApi.SendWeaponSettings(kit->TaggerWeaponSettings()); });
}

void SendAdditionalFunctionalityToTagger(int ATaggerID)
{
    if (TTLXTagerComplect *kit = KitOf(ATaggerID))
        WithConnection(ATaggerID, [&](TTaggerApi &AApi) {
            // A new message is filled with the lumbago value alone, so other fields of the
            // outgoing message keep their initial values.
            IAdditionalFunctionalityMessage msg = NewAdditionalFunctionalityMessage();
            msg->SetLumbago(kit->TaggerLumbagoSettings()->GetLumbago());
            AApi.SendAdditionalFunctionality(msg);
        });
}

void SendDisplayBrightnessToTagger(int ATaggerID)
{
    if (TTLXTagerComplect *kit = KitOf(ATaggerID))
        WithConnection(ATaggerID, [&](TTaggerApi &AApi) {
            ISetBrightnesMessage msg = NewSetBrightnesMessage();
            msg->SetSetDisplayBrightness(kit->TaggerDisplayBrightnes()->GetSetDisplayBrightness());
            AApi.SendSetBrightnes(msg);
        });
}

void SendVolumeToTagger(std::uint8_t ATaggerID, std::uint16_t AVolume)
{
    WithConnection(ATaggerID, [&](TTaggerApi &AApi) {
        ISetVolumeMessage msg = NewSetVolumeMessage();
        msg->SetVolumeLevel(AVolume);
        AApi.SendSetVolume(msg);
    });
}

void SendRespawnToTagger(int ATaggerID)
{
    // The TV output is told just when the kit had a connection; otherwise the screen would show a
    // player as back whose device was never addressed.
    if (!WithConnection(ATaggerID, [](TTaggerApi &AApi) { AApi.SendRespawn(); }))
        return;
    if (IMainForm *form = MainForm())
        form->SendTVOutChangePlayerState_Respawn(ATaggerID);
}

void SendKillPlayerToTagger(int ATaggerID)
{
    WithConnection(ATaggerID, [](TTaggerApi &AApi) { AApi.SendKillPlayer(); });
}

void SendRadiationToTagger(int ATaggerID)
{
    WithConnection(ATaggerID, [](TTaggerApi &AApi) {
        IRadiationMessage msg = NewRadiationMessage();
        // The damage is fixed at 1 per call; a caller wanting more has to send repeatedly.
        msg->SetDamage(1);
        AApi.SendRadiation(msg);
    });
}

void SendDoubleHealthToTagger(int ATaggerID)
{
    WithConnection(ATaggerID, [](TTaggerApi &AApi) { AApi.SendDoubleHealth(); });
}

void SendScoreAndPlaceToTagger(int ATaggerID, int AScore, int APlace)
{
    WithConnection(ATaggerID, [&](TTaggerApi &AApi) {
        IScoreAndPlaceMessage msg = NewScoreAndPlaceMessage();
        msg->SetScore(AScore);
        msg->SetPlace(APlace);
        AApi.SendScoreAndPlace(msg);
    });
}

void SendColorAndSettingsToTagger(int ATaggerID, int ATeamColor)
{
    TTLXTagerComplect *kit = KitOf(ATaggerID);
    if (!kit)
        return;
    IMainForm *form = MainForm();
    // Comes before the sends below, which transmit what is rebuilt here. It also runs for a kit
    // without a connection, so its stored settings follow the new colour even though nothing is
    // sent. Without a scene the rebuild is skipped, and the colour goes out with the settings the
    // kit already held.
    if (TTLXScene *scene = form ? form->Scene() : nullptr)
        kit->AddSettingsToPlayer(*scene->Scenariy(), ATeamColor);
    WithConnection(ATaggerID, [&](TTaggerApi &AApi) {
        IChangeColorMessage msg = NewChangeColorMessage();
        msg->SetColor(ATeamColor);
        AApi.SendChangeColor(msg);
    });
    // The same settings, in the same order, as at a game start, but with no statistics reset, play
    // time or start, so a colour change does not itself begin a game.
    SendSettingsTulex25ToTagger(ATaggerID);
    SendDiffDamageToTagger(ATaggerID);
    if (IsOutdoor()) {
        SendWeaponSettingsToTagger(ATaggerID);
        SendAdditionalFunctionalityToTagger(ATaggerID);
        SendDisplayBrightnessToTagger(ATaggerID);
    }
}

} // namespace tlx

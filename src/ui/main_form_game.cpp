/*
 * Carries out what the main window's game logic asks for by passing it on to the scene, the kit
 * manager, the device managers, the sound manager and the two message servers. It keeps no game
 * state of its own: the scene, panels and add-on managers are asked from the form on each call,
 * and the TV-out server from a stored function. A missing scene, kit, add-on manager or TV-out
 * server turns the call into a no-op or yields a neutral value such as 0, false or an empty list.
 * Commands to taggers go either through the free functions of the same names or straight to the
 * proto server's client group.
 */
#include "ui/main_form_game.h"

#include "foundation/exception.h"
#include "game/dravik_adaptor.h"
#include "game/engine_play_station.h"
#include "game/ktkelmo_adaptor.h"
#include "game/main_form_services.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"
#include "game/tagger_commands.h"
#include "protocol/manager_proto_server.h"
#include "protocol/tvout_manager.h"

#include <QScopeGuard>

namespace tlx {

namespace {

// Null both when there is no kit manager and when the manager has no kit for AID, so callers need
// just one check.
TTLXTagerComplect *Kit(int AID)
{
    TManagerTagersClass *kits = GetManagerTagers();
    return kits ? kits->GetTagerComplect(AID) : nullptr;
}

} // namespace

// The function is stored, not its result, so a TV-out server that appears or goes away later is
// noticed at the next send. It must not be empty, as calling an empty std::function throws.
TMainFormGame::TMainFormGame(IMainForm &AForm, std::function<TTVOutServer *()> ATVOutServer)
    : FForm(AForm)
    , FTVOutServer(std::move(ATVOutServer))
{
}

// Pair with UnlockScenePlayers. Both ask the form for the scene separately, so the scene must not
// be replaced in between, or the unlock would reach a different list.
void TMainFormGame::LockScenePlayers()
{
    if (TTLXScene *scene = FForm.Scene())
        scene->PlayerList()->LockList();
}

void TMainFormGame::UnlockScenePlayers()
{
    if (TTLXScene *scene = FForm.Scene())
        scene->PlayerList()->UnlockList();
}

int TMainFormGame::ScenePlayerCount()
{
    TTLXScene *scene = FForm.Scene();
    return scene ? scene->PlayerList()->Count() : 0;
}

void TMainFormGame::AddScenePlayer(int APlayerID, TTLXCommandType ATeam)
{
    TTLXScene *scene = FForm.Scene();
    if (!scene)
        return;
    // Starts as null so that the test below holds even if AddPlayer hands no player back;
    // NeedActions is then skipped.
    TTLXPlayer *player = nullptr;
    scene->PlayerList()->AddPlayer(APlayerID, ATeam, player);
    if (player)
        player->NeedActions();
}

void TMainFormGame::DeleteScenePlayer(int APlayerID)
{
    if (TTLXScene *scene = FForm.Scene())
        scene->PlayerList()->DeletePlayer(APlayerID);
}

std::shared_ptr<TScenariy> TMainFormGame::SceneScenariy()
{
    TTLXScene *scene = FForm.Scene();
    return scene ? scene->Scenariy() : nullptr;
}

void TMainFormGame::SetSceneScenariy(const std::shared_ptr<TScenariy> &AScenariy)
{
    // A null scenario is ignored and leaves the scene's current one in place. The scene receives
    // the object by reference, not the shared pointer.
    if (TTLXScene *scene = FForm.Scene(); scene && AScenariy)
        scene->SetScenariy(*AScenariy);
}

void TMainFormGame::SetCurrentGameState(TTLXTypeStartGame ATypeStartGame, TTLXBeforeGamePause ABeforeGamePause)
{
    if (TTLXScene *scene = FForm.Scene()) {
        scene->CurrentGameState()->FTypeStartGame = ATypeStartGame;
        scene->CurrentGameState()->FBeforeGamePause = ABeforeGamePause;
    }
}

void TMainFormGame::StartScene()
{
    if (TTLXScene *scene = FForm.Scene())
        scene->StartScene();
}

void TMainFormGame::StopScene()
{
    if (TTLXScene *scene = FForm.Scene())
        scene->StopScene();
}

void TMainFormGame::ResetAllKitStatistic()
{
    if (TManagerTagersClass *kits = GetManagerTagers()) {
        // The reset comes first so that the update works from the cleared figures.
        kits->ResetAllStatistic();
        kits->UpdateStatisticTagers();
    }
}

bool TMainFormGame::KitOnline(int AID)
{
    TTLXTagerComplect *kit = Kit(AID);
    return kit && kit->Online();
}

bool TMainFormGame::KitStarted(int AID)
{
    TTLXTagerComplect *kit = Kit(AID);
    return kit && kit->Start_igra() != 0;
}

void TMainFormGame::SetKitPlayerInGame(int AID, bool AValue)
{
    if (TTLXTagerComplect *kit = Kit(AID))
        kit->SetPlayer_In_Game(AValue);
}

void TMainFormGame::ClearKitFlag(int AID)
{
    if (TTLXTagerComplect *kit = Kit(AID)) {
        kit->SetPlayer_Has_Flag(false);
        // The manager needs no null check here, because Kit returned a kit and so the manager
        // exists. The flag is cleared before the update is requested, so the update does not find
        // the old value.
        GetManagerTagers()->UpdateFlagHasTager(AID);
    }
}

TAdaptorState TMainFormGame::KitPanelState(int AID)
{
    ITagerPanels *panels = FForm.TagerPanels();
    ITagerPanel *panel = panels ? panels->GetTagerPanel(AID) : nullptr;
    // A panel's state takes precedence over the kit's. The fallback below also covers a grid that
    // has no panel for AID, and it knows just two states: an unknown kit counts as AsOffline.
    if (panel)
        return panel->TagerState();
    // Without a panel grid the kit's own state is all there is.
    return KitOnline(AID) ? AsOnline : AsOffline;
}

// The tlx:: prefix is required in these forwarders: without it the name would resolve to the
// member itself and the call would recurse without end.
void TMainFormGame::SendColorAndSettingsToTagger(int AID, int AColor) { tlx::SendColorAndSettingsToTagger(AID, AColor); }
void TMainFormGame::SendPlayTimeToTagger(int AID) { tlx::SendPlayTimeToTagger(AID); }
void TMainFormGame::SendScoreAndPlaceToTagger(int AID, int AScore, int APlace)
{
    tlx::SendScoreAndPlaceToTagger(AID, AScore, APlace);
}
void TMainFormGame::SendWeaponSettingsToTagger(int AID) { tlx::SendWeaponSettingsToTagger(AID); }
void TMainFormGame::SendAdditionalFunctionalityToTagger(int AID) { tlx::SendAdditionalFunctionalityToTagger(AID); }
void TMainFormGame::SendDisplayBrightnessToTagger(int AID) { tlx::SendDisplayBrightnessToTagger(AID); }
void TMainFormGame::SendStartGameToTagger(int AID, bool ASilent) { tlx::SendStartGameToTagger(AID, ASilent); }
void TMainFormGame::SendStopGameToTagger(int AID) { tlx::SendStopGameToTagger(AID); }
void TMainFormGame::SendStopGameToAll() { tlx::SendStopGameToAll(); }
// The sound number is narrowed to 8 bits, so only 0 to 255 arrive unchanged; 256 would become 0.
void TMainFormGame::SendPlaySoundToAllPlayers(int ASound) { tlx::SendPlaySoundToAllPlayers(std::uint8_t(ASound)); }

void TMainFormGame::SendPauseGameToAll() { GetManagerProtoServer()->AllClients().SendPauseGame(); }

// One message object serves the whole client group, so every client gets the same silent flag and
// game ID.
void TMainFormGame::SendStartGameToAll(bool ASilent, quint32 AGameId)
{
    IStartGameMessage msg = NewStartGameMessage();
    msg->SetSilent(ASilent);
    msg->SetGameId(AGameId);
    GetManagerProtoServer()->AllClients().SendStartGame(msg);
}

void TMainFormGame::SendSetPlayTimeToAll(int ATimeSec)
{
    ISetPlayTimeMessage msg = NewSetPlayTimeMessage();
    msg->SetTimeSec(ATimeSec);
    GetManagerProtoServer()->AllClients().SendSetPlayTime(msg);
}

void TMainFormGame::ResetDeviceStatistic()
{
    // The two managers are checked independently, so the absence of one does not keep the other
    // from being reset.
    if (TManagerDravik *dravik = FForm.ManagerDravik())
        dravik->ResetAllStatistic();
    if (TManagerKTKelmo *ktkelmo = FForm.ManagerKTKelmo())
        ktkelmo->ResetAllStatistic();
}

void TMainFormGame::ControlPointsAllStop()
{
    if (TManagerKTKelmo *ktkelmo = FForm.ManagerKTKelmo())
        ktkelmo->AllStopEvent();
}

void TMainFormGame::MarkGameStationsStarted()
{
    if (TManagerQV *qv = FForm.ManagerQV())
        for (int i = 0; i < qv->Count(); ++i)
            qv->GetItems(i)->MarkGameStarted();
}

// Takes a snapshot with one entry per QV adaptor, in the manager's order. The list is empty
// without a manager.
QList<TGameStationHold> TMainFormGame::GameStationHolds()
{
    QList<TGameStationHold> holds;
    TManagerQV *qv = FForm.ManagerQV();
    if (!qv)
        return holds;
    for (int i = 0; i < qv->Count(); ++i) {
        TQVAdaptor *a = qv->GetItems(i);
        TGameStationHold h;
        h.DeviceID = a->DeviceID();
        // True only when both the game status and the hold times have come in since the start; one
        // of them alone is not enough. Mode and HoldTimes are filled in regardless, so a reader
        // must check this flag before relying on them.
        h.ReportedSinceStart = a->GameStatusSinceGameStart() && a->TimeHoldSinceGameStart();
        h.Mode = a->Get_GameStatusDevMessage->GetMode();
        const ITimeHoldByTeamMessage &t = a->Get_TimeHoldByTeamMessage;
        // The order is fixed as red, blue, yellow, green, so index 2 is yellow. Readers by index
        // depend on it.
        h.HoldTimes = {t->GetHoldTimeRedTeam(), t->GetHoldTimeBlueTeam(), t->GetHoldTimeYelowTeam(),
                       t->GetHoldTimeGreenTeam()};
        holds.append(h);
    }
    return holds;
}

bool TMainFormGame::PlaySound(TTLXSoundType ASound) { return GetManagerSounds()->PlaySound(ASound); }
void TMainFormGame::DoPlaySound(TTLXSoundType ASound) { GetManagerSounds()->DoPlaySound(ASound); }
void TMainFormGame::StopChannel(TTLXSoundChannelType AChannel) { GetManagerSounds()->StopChannel(AChannel); }
void TMainFormGame::StopFonSound() { GetManagerSounds()->StopFonSound(); }
void TMainFormGame::StartFonSound(TTLXSoundCategory ACategory) { GetManagerSounds()->StartFonSound(ACategory); }
bool TMainFormGame::FonSoundPlayOn() { return GetManagerSounds()->FonSoundPlayOn(); }

void TMainFormGame::SendTVOutStateGame(TTvOutEnumStateGame AState)
{
    // The server is fetched once and tested before a message is built; the other TV-out sends
    // follow the same pattern.
    if (TTVOutServer *tv = FTVOutServer()) {
        ITvOutStateGameMessage msg = NewTvOutStateGameMessage();
        msg->SetCurrentStateGame(AState);
        tv->AllClients().SendTvOutStateGame(msg);
    }
}

void TMainFormGame::SendTVOutResetPlayerStatistic()
{
    if (TTVOutServer *tv = FTVOutServer())
        tv->AllClients().SendTvOutResetPlayerStatistic();
}

void TMainFormGame::SendTVOutStatisticView(TTvOutEnumStatisticView AView)
{
    if (TTVOutServer *tv = FTVOutServer()) {
        ITvOutStatisticViewMessage msg = NewTvOutStatisticViewMessage();
        msg->SetStatisticView(AView);
        tv->AllClients().SendTvOutStatisticView(msg);
    }
}

void TMainFormGame::SendTVOutTimer(int ASecond)
{
    if (TTVOutServer *tv = FTVOutServer()) {
        ITvOutTimerMessage msg = NewTvOutTimerMessage();
        msg->SetCurrentSecond(ASecond);
        tv->AllClients().SendTvOutTimer(msg);
    }
}

void TMainFormGame::SendTVOutChangePlayerName(int APlayerID, const QString &AName)
{
    if (TTVOutServer *tv = FTVOutServer()) {
        ITvOutChangePlayerNameMessage msg = NewTvOutChangePlayerNameMessage();
        msg->SetPlayerId(APlayerID);
        // Names travel as UTF-8 bytes, so the receiver has to decode them as such.
        msg->SetPlayerName(AName.toUtf8());
        tv->AllClients().SendTvOutChangePlayerName(msg);
    }
}

void TMainFormGame::SendTVOutGameInfo(const TScenariy &AScenariy)
{
    TTVOutServer *tv = FTVOutServer();
    if (!tv)
        return;
    ITvOutGameInfoMessage msg = NewTvOutGameInfoMessage();
    msg->SetScenariyName(AScenariy.ScenariyName().toUtf8());
    // Only active teams get a name. With red and blue active, the yellow and green fields keep
    // whatever a new message starts with.
    if (AScenariy.GetCommandActive(CtRed))
        msg->SetCommandRedName(AScenariy.CommandRedName().toUtf8());
    if (AScenariy.GetCommandActive(CtBlue))
        msg->SetCommandBlueName(AScenariy.CommandBlueName().toUtf8());
    if (AScenariy.GetCommandActive(CtYellow))
        msg->SetCommandYellowName(AScenariy.CommandYellowName().toUtf8());
    if (AScenariy.GetCommandActive(CtGreen))
        msg->SetCommandGreenName(AScenariy.CommandGreenName().toUtf8());
    tv->AllClients().SendTvOutGameInfo(msg);
}

// Sends an already built message to AClient alone, or to all clients when it is null. The server
// is required in both cases: without one, nothing goes out even if AClient is given.
void TMainFormGame::SendTVOut(uint32_t ACmdId, const IMessage &AMsg, TTvoutApi *AClient)
{
    TTVOutServer *tv = FTVOutServer();
    if (!tv)
        return;
    try {
        if (AClient)
            AClient->Connection().SendCmd(ACmdId, AMsg);
        else
            tv->AllClients().SendToAll(ACmdId, AMsg);
    } catch (const Exception &) {
        // A client that cannot take the command is dropped by its group.
    }
}

// ATeam is written only on success; on false the caller's value is untouched, so it must not be
// read as the player's team.
bool TMainFormGame::ScenePlayerTeam(int APlayerID, TTLXCommandType &ATeam)
{
    TTLXScene *scene = FForm.Scene();
    TTLXPlayer *player = nullptr;
    if (!scene || !scene->PlayerList()->GetPlayer(APlayerID, player) || !player)
        return false;
    ATeam = player->CommandType();
    return true;
}

void TMainFormGame::ShowKitCheating(int AID)
{
    if (ITagerPanels *panels = FForm.TagerPanels())
        if (ITagerPanel *panel = panels->GetTagerPanel(AID))
            panel->ImegeTagerChiting(true);
}

void TMainFormGame::SendRespawnToTagger(int AID) { tlx::SendRespawnToTagger(AID); }
void TMainFormGame::SendPlaySoundToTagger(int AID, int ASound) { tlx::SendPlaySoundToTagger(AID, std::uint8_t(ASound)); }

// 0 is also the answer for an unknown kit or one without settings, so it does not prove that a
// colour was set.
int TMainFormGame::KitTeamColor(int AID)
{
    TTLXTagerComplect *kit = Kit(AID);
    return kit && kit->TaggerSettings() ? kit->TaggerSettings()->GetTeamColor() : 0;
}

// Records a change on one player and requests its processing, all under the list lock. It takes
// that lock itself, unlike AddScenePlayer and DeleteScenePlayer, which leave locking to others.
void TMainFormGame::MarkScenePlayer(int APlayerID, bool ADeath, bool ARespawn)
{
    TTLXScene *scene = FForm.Scene();
    if (!scene)
        return;
    TTLXPlayerList &players = *scene->PlayerList();
    players.LockList();
    // Created right after the lock, so the early return for an unknown player and an exception
    // both release it.
    const auto unlock = qScopeGuard([&players] { players.UnlockList(); });
    TTLXPlayer *player = nullptr;
    if (!players.GetPlayer(APlayerID, player) || !player)
        return;
    // The last action is set on every call, while the events depend on the flags. ADeath alone
    // adds just tpePlayerDeath; both flags add both events, death first.
    player->SetLastAction(taChangeItem);
    if (ADeath)
        player->IncludePlayerEvent(tpePlayerDeath);
    if (ARespawn)
        player->IncludePlayerEvent(tpePlayerRespawn);
    // Comes last so that the action and events are in place when processing is requested.
    player->NeedActions();
}

} // namespace tlx

#pragma once
// The session's game objects as the program has them: the scene, kits and
// add-on device managers the main window owns (reached through its
// IMainForm services), the kit manager singleton, the tagger command
// routines, the device server's broadcast group, the sound manager and the
// window's TV-output server. Each call finds its object at the moment it
// runs and does nothing when the object is not there (before it was made,
// after it was freed). GUI thread only.

#include "ui/main_form_core.h"

namespace tlx {

class IMainForm;
class TTVOutServer;

class TMainFormGame : public IMainFormGame
{
public:
    TMainFormGame(IMainForm &AForm, std::function<TTVOutServer *()> ATVOutServer);

    void LockScenePlayers() override;
    void UnlockScenePlayers() override;
    int ScenePlayerCount() override;
    void AddScenePlayer(int APlayerID, TTLXCommandType ATeam) override;
    void DeleteScenePlayer(int APlayerID) override;
    std::shared_ptr<TScenariy> SceneScenariy() override;
    void SetSceneScenariy(const std::shared_ptr<TScenariy> &AScenariy) override;
    void SetCurrentGameState(TTLXTypeStartGame ATypeStartGame, TTLXBeforeGamePause ABeforeGamePause) override;
    void StartScene() override;
    void StopScene() override;

    void ResetAllKitStatistic() override;
    bool KitOnline(int AID) override;
    bool KitStarted(int AID) override;
    void SetKitPlayerInGame(int AID, bool AValue) override;
    void ClearKitFlag(int AID) override;
    TAdaptorState KitPanelState(int AID) override;

    void SendColorAndSettingsToTagger(int AID, int AColor) override;
    void SendPlayTimeToTagger(int AID) override;
    void SendScoreAndPlaceToTagger(int AID, int AScore, int APlace) override;
    void SendWeaponSettingsToTagger(int AID) override;
    void SendAdditionalFunctionalityToTagger(int AID) override;
    void SendDisplayBrightnessToTagger(int AID) override;
    void SendStartGameToTagger(int AID, bool ASilent) override;
    void SendStopGameToTagger(int AID) override;
    void SendStopGameToAll() override;
    void SendPlaySoundToAllPlayers(int ASound) override;

    void SendPauseGameToAll() override;
    void SendStartGameToAll(bool ASilent, quint32 AGameId) override;
    void SendSetPlayTimeToAll(int ATimeSec) override;

    void ResetDeviceStatistic() override;
    void ControlPointsAllStop() override;
    void MarkGameStationsStarted() override;
    QList<TGameStationHold> GameStationHolds() override;

    bool PlaySound(TTLXSoundType ASound) override;
    void DoPlaySound(TTLXSoundType ASound) override;
    void StopChannel(TTLXSoundChannelType AChannel) override;
    void StopFonSound() override;
    void StartFonSound(TTLXSoundCategory ACategory) override;
    bool FonSoundPlayOn() override;

    void SendTVOutStateGame(TTvOutEnumStateGame AState) override;
    void SendTVOutResetPlayerStatistic() override;
    void SendTVOutStatisticView(TTvOutEnumStatisticView AView) override;
    void SendTVOutTimer(int ASecond) override;
    void SendTVOutChangePlayerName(int APlayerID, const QString &AName) override;
    void SendTVOutGameInfo(const TScenariy &AScenariy) override;
    void SendTVOut(uint32_t ACmdId, const IMessage &AMsg, TTvoutApi *AClient) override;

    bool ScenePlayerTeam(int APlayerID, TTLXCommandType &ATeam) override;
    void ShowKitCheating(int AID) override;
    void SendRespawnToTagger(int AID) override;
    void SendPlaySoundToTagger(int AID, int ASound) override;
    int KitTeamColor(int AID) override;
    void MarkScenePlayer(int APlayerID, bool ADeath, bool ARespawn) override;

private:
    IMainForm &FForm;
    std::function<TTVOutServer *()> FTVOutServer;
};

} // namespace tlx

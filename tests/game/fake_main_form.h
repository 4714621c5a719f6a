/*
 * Stands in for the main window: game code asks it for state and gets the public fields a test has
 * set, while its notifications become text lines. Team changes, kills and TV-output sends share
 * the list Calls, so their relative order can be checked; event lines go to two separate logs.
 * Managers, stores and the scene are borrowed pointers that stay null until a test sets them, and
 * they must stay valid while the code under test can ask for them.
 */
#pragma once
// A main window for the tests of the game code: flags the test sets, event
// lines and TV-output sends it records. Installs itself while it lives.

#include "game/main_form_services.h"

#include <QStringList>

namespace tlx::testing {

class TFakeEventLog : public IEventLog
{
public:
    void AddEvent(const QString &AText) override { Lines.append(AText); }
    QStringList Lines;
};

// A kit panel that keeps what it was last shown.
class TFakeTagerPanel : public ITagerPanel
{
public:
    TAdaptorState TagerState() const override { return State; }
    void SetTagerState(TAdaptorState AValue) override { State = AValue; }
    void SetCommandType(TTLXCommandType AValue) override { CommandType = AValue; }
    void SetDeviceVersion(const QString &AValue) override { Version = AValue; }
    void SetBatteryLevel(int AValue) override { Battery = AValue; }
    void SetBatteryLevelBandage(int AValue) override { BatteryBandage = AValue; }
    void SetFlagColor(int AValue) override { FlagColor = AValue; }

    // Starting values for a kit that was never shown anything; -1 lets a test tell "not set" from
    // a real level of 0.
    TAdaptorState State = AsOffline;
    TTLXCommandType CommandType = CtNone;
    QString Version;
    int Battery = -1;
    int BatteryBandage = -1;
    int FlagColor = -1;
};

class TFakeTagerPanels : public ITagerPanels
{
public:
    // Ids count from 1 and the array from 0, so id 1 gives Panel[0] and id 127 gives Panel[126]; 0
    // and 128 give null. The pointer stays valid as long as the form does.
    ITagerPanel *GetTagerPanel(int AID) override { return AID >= 1 && AID <= 127 ? &Panel[AID - 1] : nullptr; }
    TFakeTagerPanel Panel[127];
};

class TFakeMainForm : public IMainForm
{
public:
    // The newest form replaces the one installed before it.
    TFakeMainForm() { SetMainForm(this); }
    ~TFakeMainForm() override
    {
        // Only the installed form removes itself. If B was made after A, destroying A leaves B in
        // place; destroying B leaves no form at all, since A isn't put back.
        if (MainForm() == this)
            SetMainForm(nullptr);
    }

    quint32 GameID() const override { return FGameID; }
    bool IsGamePlay() const override { return FIsGamePlay; }
    bool GameIsGoing() const override { return FGameIsGoing; }
    bool ActiveTimerGame() const override { return FActiveTimerGame; }
    int CurrentTimerGameSecond() const override { return FCurrentTimerGameSecond; }

    // The list starts empty, so nobody is in the game until a test adds ids.
    bool HasPlayerInGame(int APlayerID) override { return PlayersInGame.contains(APlayerID); }
    void ChangePlayerTeamFromPult(int TeamIn, int PlayerID) override
    {
        // Recorded but not carried out: the player's team stays as it was. The team comes first,
        // so team 2 for player 7 gives "ChangePlayerTeamFromPult 2 7".
        Calls << QStringLiteral("ChangePlayerTeamFromPult %1 %2").arg(TeamIn).arg(PlayerID);
    }
    void CheatingPlayer(int PlayerID) override { Calls << QStringLiteral("CheatingPlayer %1").arg(PlayerID); }
    void ZombiKillPlayer(int AUmerID, int AKillerID) override
    {
        Calls << QStringLiteral("ZombiKillPlayer %1 %2").arg(AUmerID).arg(AKillerID);
    }
    // The line doesn't say which device reported the explosion, only that one did.
    void BombExplodeByWiFi(const IDeviceApi &) override { Calls << QStringLiteral("BombExplodeByWiFi"); }

    // Points to a member, so unlike the managers and stores below it is there without any set-up.
    IEventLog *TLXGameEventListBox() override { return &GameEvents; }
    IEventLog *TLXSystemEventListBox() override { return &SystemEvents; }
    TManagerKTKelmo *ManagerKTKelmo() override { return FManagerKTKelmo; }
    TManagerQV *ManagerQV() override { return FManagerQV; }
    TManagerDravik *ManagerDravik() override { return FManagerDravik; }
    TTLXCurrStatisticBox *CurrGameStatisticBox() override { return CurrGameStatistic; }
    TTLXAllStatisticBox *AllGameStatisticBox() override { return AllGameStatistic; }

    void SendTVOutChangePlayerState_Respawn(int APlayerID) override
    {
        Calls << QStringLiteral("Respawn %1").arg(APlayerID);
    }
    void SendTVOutChatEvent_PlayerShotPlayer(const QString &a, const QString &b, TTvOutEnumCommandType ta,
                                             TTvOutEnumCommandType tb) override
    {
        // Teams appear as their enum numbers and names without quotes, for example "Shot Ann Bob 1
        // 2"; a space inside a name looks like a separator.
        Calls << QStringLiteral("Shot %1 %2 %3 %4").arg(a, b).arg(int(ta)).arg(int(tb));
    }
    void SendTVOutChatEvent_PlayerKillPlayer(const QString &a, const QString &b, TTvOutEnumCommandType ta,
                                             TTvOutEnumCommandType tb) override
    {
        Calls << QStringLiteral("Kill %1 %2 %3 %4").arg(a, b).arg(int(ta)).arg(int(tb));
    }
    void SendTVOutChatEvent_TakeRadiation(const QString &a, TTvOutEnumCommandType t) override
    {
        Calls << QStringLiteral("TakeRadiation %1 %2").arg(a).arg(int(t));
    }
    void SendTVOutChatEvent_KillRadiation(const QString &a, TTvOutEnumCommandType t) override
    {
        Calls << QStringLiteral("KillRadiation %1 %2").arg(a).arg(int(t));
    }
    void SendTVOutChatEvent_ShotInBase(const QString &a, TTvOutEnumCommandType t, int base) override
    {
        Calls << QStringLiteral("ShotInBase %1 %2 %3").arg(a).arg(int(t)).arg(base);
    }
    void SendTVOutDopStatistic(TTvOutEnumDopType d, int id, int r, int b, int y, int g) override
    {
        // Six numbers in parameter order: type, id, then red, blue, yellow, green. Type 1, id 3
        // and values 10, 20, 30, 40 give "DopStatistic 1 3 10 20 30 40".
        Calls << QStringLiteral("DopStatistic %1 %2 %3 %4 %5 %6").arg(int(d)).arg(id).arg(r).arg(b).arg(y).arg(g);
    }
    void SendTVOutDopCaptureColorTeam(TTvOutEnumDopType d, int id, int c) override
    {
        Calls << QStringLiteral("DopCaptureColorTeam %1 %2 %3").arg(int(d)).arg(id).arg(c);
    }
    void SendTVOutDopState(TTvOutEnumDopType d, int id, bool s) override
    {
        // The state is written as 1 or 0, not as true or false.
        Calls << QStringLiteral("DopState %1 %2 %3").arg(int(d)).arg(id).arg(int(s));
    }
    void SendTVOutDopWinnerTeam(TTvOutEnumDopType d, int id, int c) override
    {
        Calls << QStringLiteral("DopWinnerTeam %1 %2 %3").arg(int(d)).arg(id).arg(c);
    }

    TTLXScene *Scene() override { return FScene; }
    ITagerPanels *TagerPanels() override { return &Panels; }

    // Not zero, so a game id that was really copied from here differs from a field left at 0.
    quint32 FGameID = 12345;
    bool FIsGamePlay = false;
    bool FGameIsGoing = false;
    bool FActiveTimerGame = false;
    int FCurrentTimerGameSecond = 0;
    QList<int> PlayersInGame;
    TManagerKTKelmo *FManagerKTKelmo = nullptr;
    TManagerQV *FManagerQV = nullptr;
    TManagerDravik *FManagerDravik = nullptr;
    TFakeEventLog GameEvents;
    TFakeEventLog SystemEvents;
    // Stores a test made, or none.
    TTLXCurrStatisticBox *CurrGameStatistic = nullptr;
    TTLXAllStatisticBox *AllGameStatistic = nullptr;
    // Grows for the whole life of the form; clear it after set-up to check only what follows.
    QStringList Calls;
    TTLXScene *FScene = nullptr;
    TFakeTagerPanels Panels;
};

} // namespace tlx::testing

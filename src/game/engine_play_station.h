#pragma once
// The scene: the players of the coming or running game, the four teams they
// belong to, the scenario the game is played with and how the current game
// was started. The main window owns one scene for the program's whole run.
//
// Ownership: the scene owns its player list, team list, game state and its
// own scenario object (shared, so readers of a moment ago never hold a
// freed one); a team lists its players without owning them.
// Threads: GUI thread only. A player's team change and ActiveCommandCount
// take the team list's lock; whoever changes the player list from more
// than one place brackets the change with the player list's LockList /
// UnlockList. The calculation workers never read the scene: they get the
// score weights as a copy (SetScenariy hands them to the stores).

#include "foundation/item_list.h"
#include "foundation/types.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tlx {

class TScenariy;
class TTLXPlayerList;
class TTLXCommandList;

// Flags the main window keeps on a player.
enum TTypePlayerEvent : int { tpeChangeCommand = 0, tpeChangeName = 1, tpePlayerDeath = 2, tpePlayerRespawn = 3 };
using TTypePlayerEventSet = TSmallSet<TTypePlayerEvent, tpeChangeCommand, tpePlayerRespawn>;

class TTLXPlayer : public TTLXItem
{
public:
    TTLXPlayer(int APlayerID, TTLXPlayerList *APlayerList);
    // Leaves its team first, so a freed player is never in a team's list.
    ~TTLXPlayer() override;

    int PlayerID() const { return FPlayerID; }
    TTLXCommandType CommandType() const { return FCommandType; }
    // Moves the player between teams (under the team list's lock) and
    // records the pending change taChangeItem; the same team does nothing.
    void SetCommandType(TTLXCommandType AValue);

    void IncludePlayerEvent(TTypePlayerEvent AEvent) { FTypePlayerEvent.Include(AEvent); }
    void ExcludePlayerEvent(TTypePlayerEvent AEvent) { FTypePlayerEvent.Exclude(AEvent); }
    bool IsPlayerEvent(TTypePlayerEvent AEvent) const { return FTypePlayerEvent.Contains(AEvent); }

    // The profile's name of the player.
    QString Name() const;
    // The language text of the role the kit's stored settings give; empty
    // for a role outside 0..6 or while there is no kit manager.
    QString RoleOfPlayer() const;
    // Name, and in AptNoTulex with a role text "Name (role)".
    QString NameWithRole() const;

    TTLXPlayerList *PlayerList() const { return FPlayerList; }

private:
    int FPlayerID;
    TTLXCommandType FCommandType = CtNone;
    TTypePlayerEventSet FTypePlayerEvent;
    TTLXPlayerList *FPlayerList;
};

// The players, ordered by PlayerID, no number twice.
class TTLXPlayerList : public TTLXItemList
{
public:
    explicit TTLXPlayerList(TTLXCommandList *ACommandList);
    ~TTLXPlayerList() override;

    std::unique_ptr<TTLXItem> CreateItem(int AParam) override;
    TItemsCompare GetCompareFunc() const override;

    TTLXCommandList *CommandList() const { return FCommandList; }

    // True with the new player; false with the existing one, which moves to
    // ACommandType (flagged tpeChangeCommand) when its team differs.
    bool AddPlayer(int APlayerID, TTLXCommandType ACommandType, TTLXPlayer *&APlayer);
    // APlayer is set only when found.
    bool GetPlayer(int APlayerID, TTLXPlayer *&APlayer) const;
    // Fires taDeleteItem, then frees the player; an unknown number does
    // nothing.
    void DeletePlayer(int APlayerID);
    TTLXPlayer *GetItemsPlayer(int AIndex) const;

private:
    bool FindPlayer(int APlayerID, int &AIndex) const;

    TTLXCommandList *FCommandList;
};

// A team. Its player list is in joining order and does not own them.
class TTLXCommand : public TTLXItem
{
public:
    explicit TTLXCommand(TTLXItemList *AOwner);

    TTLXCommandType CommandType() const { return FCommandType; }
    void SetCommandType(TTLXCommandType AValue) { FCommandType = AValue; }
    QString Name() const { return FName; }
    // A different name records the pending change taChangeItem.
    void SetName(const QString &AValue);

    void AddPlayer(TTLXPlayer *APlayer);
    void DeletePlayer(TTLXPlayer *APlayer);
    bool IsPlayers() const { return !FPlayers.isEmpty(); }
    const QList<TTLXPlayer *> &Players() const { return FPlayers; }

private:
    TTLXCommandType FCommandType = CtNone;
    QString FName;
    QList<TTLXPlayer *> FPlayers;
};

// The teams, ordered by colour, at most one per colour.
class TTLXCommandList : public TTLXItemList
{
public:
    TTLXCommandList() = default;
    ~TTLXCommandList() override;

    std::unique_ptr<TTLXItem> CreateItem(int AParam) override;
    TItemsCompare GetCompareFunc() const override;

    // False (ACommand unchanged) when that colour already has a team.
    bool AddCommand(TTLXCommandType ACommandType, TTLXCommand *&ACommand);
    // A colour without a team (CtNone) does nothing.
    void AddPlayerToCommand(TTLXPlayer *APlayer, TTLXCommandType ACommandType);
    void DeletePlayerFromCommand(TTLXPlayer *APlayer, TTLXCommandType ACommandType);
    TTLXCommand *GetCommands(TTLXCommandType ACommandType) const;
    // Under the lock: the teams with at least one player.
    int ActiveCommandCount();
};

// How the current game was started; written by the main window.
class TTLXCurrentGameState
{
public:
    TTLXTypeStartGame FTypeStartGame = TsgWithSetting;
    TTLXBeforeGamePause FBeforeGamePause = BgpNo;
};

// Sender is the player; AAction the change.
using TNotifySceneItemEvent = std::function<void(TTLXPlayer *Sender, TTypeAction AAction)>;

class TTLXScene : public TTLXItem
{
public:
    explicit TTLXScene(TTLXItemList *AOwner = nullptr);
    ~TTLXScene() override;

    // The scene's own scenario; never null.
    const std::shared_ptr<TScenariy> &Scenariy() const { return FScenariy; }
    // A user scenario is reloaded in full from its file under the scene's
    // object (the manager's list holds only the names); the built-in
    // default is copied. No reference to AScenariy is kept. Then the score
    // weights go to both statistics stores.
    void SetScenariy(const TScenariy &AScenariy);

    QString Name() const { return FName; }
    void SetName(const QString &AValue) { FName = AValue; }
    TTLXPlayerList *PlayerList() const { return FPlayerList.get(); }
    TTLXCommandList *CommandList() const { return FCommandList.get(); }
    TTLXCurrentGameState *CurrentGameState() const { return FCurrentGameState.get(); }

    TNotifySceneItemEvent OnSceneNotify;

    virtual void StartScene() {}
    virtual void StopScene() {}

    // Hands the scenario's score weights to the statistics stores (their
    // copy for the calculation workers).
    void SendScoreWeightsToStores() const;

private:
    std::unique_ptr<TTLXCommandList> FCommandList;
    std::shared_ptr<TScenariy> FScenariy;
    std::unique_ptr<TTLXCurrentGameState> FCurrentGameState;
    std::unique_ptr<TTLXPlayerList> FPlayerList;
    QString FName;
};

} // namespace tlx

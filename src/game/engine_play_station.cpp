/*
 * Holds players sorted by number and teams sorted by colour, and keeps the colour stored on a
 * player in step with the member list of the matching team. Team changes run through
 * SetCommandType, which AddPlayer and the player's destructor also rely on. The scene builds the
 * teams first, then the player list that points at them, and frees them in the opposite order. It
 * also loads or copies the scenario and passes its score weights to the statistics stores.
 */
#include "game/engine_play_station.h"

#include "foundation/settings_manager.h"
#include "foundation/translate_language.h"
#include "game/control_statistic_box.h"
#include "game/main_form_services.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"

namespace tlx {

// ---- TTLXPlayer ----------------------------------------------------------------

TTLXPlayer::TTLXPlayer(int APlayerID, TTLXPlayerList *APlayerList)
    : TTLXItem(APlayerList)
    , FPlayerID(APlayerID)
    , FPlayerList(APlayerList)
{
    SetItemType(ItPlayer);
}

// Leaving a team goes through FPlayerList to the team list, so both must still exist when a player
// with a team is freed.
TTLXPlayer::~TTLXPlayer() { SetCommandType(CtNone); }

void TTLXPlayer::SetCommandType(TTLXCommandType AValue)
{
    if (AValue == FCommandType)
        return;
    TTLXCommandList *commands = FPlayerList ? FPlayerList->CommandList() : nullptr;
    if (commands) {
        // Removal and insertion share one lock, so a count taken under it cannot fall between
        // them: when the sole red player joins an empty blue team, ActiveCommandCount gives one
        // team before and one after, not zero.
        TItemListLocker lock(*commands);
        // FCommandType must still hold the old colour here, or the player would stay listed in the
        // old team.
        commands->DeletePlayerFromCommand(this, FCommandType);
        FCommandType = AValue;
        commands->AddPlayerToCommand(this, FCommandType);
    } else {
        FCommandType = AValue;
    }
    SetLastAction(taChangeItem);
}

// Looked up on each call and not stored, so a changed profile name needs no update here.
QString TTLXPlayer::Name() const { return GetProfileSettingManager()->GetPlayerName(FPlayerID); }

QString TTLXPlayer::RoleOfPlayer() const
{
    TManagerTagersClass *kits = GetManagerTagers();
    TTLXTagerComplect *kit = kits ? kits->GetTagerComplect(FPlayerID) : nullptr;
    if (!kit || !kit->TaggerSettings())
        return {};
    const TCustomLang *lang = GetManagerLanguage()->ActiveLang();
    switch (kit->TaggerSettings()->GetRoleOfPlayer()) {
    case 0:
        return lang->DezeziEdit_RolePlayerG_default;
    case 1:
        return lang->DezeziEdit_RolePlayerG_doctor;
    case 2:
        return lang->DezeziEdit_RolePlayerG_vampire;
    case 3:
        return lang->DezeziEdit_RolePlayerG_zomby;
    case 4:
        return lang->DezeziEdit_RolePlayerG_hostage;
    case 5:
        return lang->DezeziEdit_RolePlayerG_sniper;
    case 6:
        return lang->DezeziEdit_RolePlayerG_stormrooper;
    default:
        return {};
    }
}

QString TTLXPlayer::NameWithRole() const
{
    const QString name = Name();
    // The role is looked up for AptNoTulex alone; an empty role gives the bare name, without empty
    // brackets.
    if (GetAppSettingManager()->AppType() != AptNoTulex)
        return name;
    const QString role = RoleOfPlayer();
    return role.isEmpty() ? name : name + QStringLiteral(" (") + role + u')';
}

// ---- TTLXPlayerList --------------------------------------------------------------

TTLXPlayerList::TTLXPlayerList(TTLXCommandList *ACommandList)
    : FCommandList(ACommandList)
{
}

// The players leave their teams while the derived list still stands.
TTLXPlayerList::~TTLXPlayerList() { Clear(); }

std::unique_ptr<TTLXItem> TTLXPlayerList::CreateItem(int AParam)
{
    return std::make_unique<TTLXPlayer>(AParam, this);
}

TItemsCompare TTLXPlayerList::GetCompareFunc() const
{
    return [](const TTLXItem *A, const TTLXItem *B) {
        return static_cast<const TTLXPlayer *>(A)->PlayerID() - static_cast<const TTLXPlayer *>(B)->PlayerID();
    };
}

bool TTLXPlayerList::FindPlayer(int APlayerID, int &AIndex) const
{
    // The probe must order numbers as GetCompareFunc does, since the search relies on that
    // sorting: looking for 7 at a player numbered 3 gives 3 - 7 = -4, so the match lies further
    // on.
    return CustomFind(APlayerID, AIndex, [this](int AIndexProbe, std::intptr_t AValue) {
        return GetItemsPlayer(AIndexProbe)->PlayerID() - int(AValue);
    });
}

bool TTLXPlayerList::AddPlayer(int APlayerID, TTLXCommandType ACommandType, TTLXPlayer *&APlayer)
{
    TTLXPlayer *existing = nullptr;
    if (GetPlayer(APlayerID, existing)) {
        // The event flag marks a real change of team, so a repeated call with the same team leaves
        // the player untouched.
        if (existing->CommandType() != ACommandType) {
            existing->SetCommandType(ACommandType);
            existing->IncludePlayerEvent(tpeChangeCommand);
        }
        APlayer = existing;
        return false;
    }
    auto *player = static_cast<TTLXPlayer *>(AddItem(APlayerID));
    player->SetCommandType(ACommandType);
    Sort();
    // Set last because SetCommandType has just recorded taChangeItem for any team but CtNone,
    // while this player is an addition.
    player->SetLastAction(taAddItem);
    APlayer = player;
    return true;
}

bool TTLXPlayerList::GetPlayer(int APlayerID, TTLXPlayer *&APlayer) const
{
    int index = 0;
    if (!FindPlayer(APlayerID, index))
        return false;
    APlayer = GetItemsPlayer(index);
    return true;
}

void TTLXPlayerList::DeletePlayer(int APlayerID)
{
    // The freed player's destructor takes it out of its team, so no separate removal is needed.
    int index = 0;
    if (FindPlayer(APlayerID, index))
        DeleteItem(index);
}

TTLXPlayer *TTLXPlayerList::GetItemsPlayer(int AIndex) const { return static_cast<TTLXPlayer *>(GetItems(AIndex)); }

// ---- TTLXCommand -----------------------------------------------------------------

TTLXCommand::TTLXCommand(TTLXItemList *AOwner)
    : TTLXItem(AOwner)
{
    SetItemType(ItCommand);
}

void TTLXCommand::SetName(const QString &AValue)
{
    if (AValue == FName)
        return;
    FName = AValue;
    SetLastAction(taChangeItem);
}

void TTLXCommand::AddPlayer(TTLXPlayer *APlayer)
{
    // Null and repeated players are ignored, so the single removeOne in DeletePlayer is enough to
    // take a player out.
    if (APlayer && !FPlayers.contains(APlayer))
        FPlayers.append(APlayer);
}

void TTLXCommand::DeletePlayer(TTLXPlayer *APlayer) { FPlayers.removeOne(APlayer); }

// ---- TTLXCommandList ---------------------------------------------------------------

TTLXCommandList::~TTLXCommandList() { Clear(); }

std::unique_ptr<TTLXItem> TTLXCommandList::CreateItem(int /*AParam*/) { return std::make_unique<TTLXCommand>(this); }

TItemsCompare TTLXCommandList::GetCompareFunc() const
{
    return [](const TTLXItem *A, const TTLXItem *B) {
        return int(static_cast<const TTLXCommand *>(A)->CommandType())
               - int(static_cast<const TTLXCommand *>(B)->CommandType());
    };
}

TTLXCommand *TTLXCommandList::GetCommands(TTLXCommandType ACommandType) const
{
    int index = 0;
    const bool found = CustomFind(ACommandType, index, [this](int AIndexProbe, std::intptr_t AValue) {
        return int(static_cast<TTLXCommand *>(GetItems(AIndexProbe))->CommandType()) - int(AValue);
    });
    return found ? static_cast<TTLXCommand *>(GetItems(index)) : nullptr;
}

bool TTLXCommandList::AddCommand(TTLXCommandType ACommandType, TTLXCommand *&ACommand)
{
    if (GetCommands(ACommandType))
        return false;
    // CreateItem ignores the -1 and makes a team with CtNone. The colour is the sort key, so it
    // must be set before Sort, and GetCommands needs the sorted order.
    auto *command = static_cast<TTLXCommand *>(AddItem(-1));
    command->SetCommandType(ACommandType);
    Sort();
    ACommand = command;
    return true;
}

void TTLXCommandList::AddPlayerToCommand(TTLXPlayer *APlayer, TTLXCommandType ACommandType)
{
    if (TTLXCommand *command = GetCommands(ACommandType))
        command->AddPlayer(APlayer);
}

void TTLXCommandList::DeletePlayerFromCommand(TTLXPlayer *APlayer, TTLXCommandType ACommandType)
{
    if (TTLXCommand *command = GetCommands(ACommandType))
        command->DeletePlayer(APlayer);
}

int TTLXCommandList::ActiveCommandCount()
{
    TItemListLocker lock(*this);
    int count = 0;
    for (TTLXItem *item : List())
        if (static_cast<TTLXCommand *>(item)->IsPlayers())
            ++count;
    return count;
}

// ---- TTLXScene -----------------------------------------------------------------------

TTLXScene::TTLXScene(TTLXItemList *AOwner)
    : TTLXItem(AOwner)
    , FCommandList(std::make_unique<TTLXCommandList>())
    , FScenariy(std::make_shared<TScenariy>())
    , FCurrentGameState(std::make_unique<TTLXCurrentGameState>())
{
    for (TTLXCommandType colour : {CtRed, CtBlue, CtYellow, CtGreen}) {
        TTLXCommand *command = nullptr;
        FCommandList->AddCommand(colour, command);
    }
    FPlayerList = std::make_unique<TTLXPlayerList>(FCommandList.get());
    // OnSceneNotify is tested at each event, so it may be assigned after construction. The cast
    // holds because this list's CreateItem makes players.
    FPlayerList->OnNotify = [this](TTLXItem *Sender, TTypeAction AAction) {
        if (OnSceneNotify)
            OnSceneNotify(static_cast<TTLXPlayer *>(Sender), AAction);
    };
}

TTLXScene::~TTLXScene()
{
    FCurrentGameState.reset();
    // Players go before the teams because their destructors still take them out of the team list.
    FPlayerList.reset();
    FCommandList.reset();
    FScenariy.reset();
}

void TTLXScene::SetScenariy(const TScenariy &AScenariy)
{
    // Passing the scene's own scenario skips loading and copying and just sends the weights again.
    if (&AScenariy != FScenariy.get()) {
        if (AScenariy.ScenariyType() == stUserScenariy) {
            // LoadScenariy is given no path, so the file name must be set first. The scenario
            // object itself stays the same, so holders of Scenariy() see the new content.
            FScenariy->SetFileName(AScenariy.FileName());
            FScenariy->LoadScenariy(true);
        } else {
            FScenariy->Assign(AScenariy);
        }
    }
    SendScoreWeightsToStores();
}

void TTLXScene::SendScoreWeightsToStores() const
{
    IMainForm *form = MainForm();
    if (!form)
        return;
    const TScenariyStatistikaEffectParams &weights = FScenariy->ScenariyStatistikaEffectParams();
    // Each store is tested by itself, so a missing one does not keep the other from getting the
    // weights.
    if (TTLXCurrStatisticBox *current = form->CurrGameStatisticBox())
        current->SetStatistikaEffectParams(weights);
    if (TTLXAllStatisticBox *all = form->AllGameStatisticBox())
        all->SetStatistikaEffectParams(weights);
}

} // namespace tlx

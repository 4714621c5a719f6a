/*
 * Translates between online flags and row states, and looks a kit's flag up in the kit manager
 * anew at each call.
 */
#include "ui/adaptor_controls.h"

#include "foundation/types.h"
#include "game/manager_tagers.h"

namespace tlx {

TAdaptorStateLan OnlineToAdaptorState(bool AOnline) { return AOnline ? aslOnline : aslOffline; }

bool AdaptorStateToOnline(TAdaptorStateLan AState) { return AState != aslOffline; }

int TKitOnlineList::Count() const { return MaxPlayerId; }

int TKitOnlineList::NumberAt(int AIndex) const { return AIndex + 1; }

bool TKitOnlineList::Online(int ANumber) const
{
    TManagerTagersClass *kits = GetManagerTagers();
    TTLXTagerComplect *kit = kits ? kits->GetTagerComplect(ANumber) : nullptr;
    return kit && kit->Online();
}

const IAdaptorOnlineList &KitOnlineList()
{
    static const TKitOnlineList list;
    return list;
}

bool RefreshAdaptorState(TAdaptorNodeData &ARow, const IAdaptorOnlineList &AList)
{
    const bool online = AList.Online(ARow.AdaptorID);
    // The comparison is between flags, not states: an aslNone row reads as online, so an offline
    // device turns it to aslOffline, and a later connection to aslOnline, never back to aslNone.
    if (AdaptorStateToOnline(ARow.State) == online)
        return false;
    ARow.State = OnlineToAdaptorState(online);
    return true;
}

} // namespace tlx

#pragma once
// Base classes of the scene model. A TTLXItem carries a 64-bit identifier, a
// kind and one pending change that it reports through OnNotifyItem when
// asked (NeedActions). A TTLXItemList owns its items, finds them by a
// lower-bound binary search with the caller's compare and passes every
// change of its items on to OnNotify.
//
// Threads: the list's recursive lock is its only guard. Clear and
// NeedsActions take it themselves; AddItem, DeleteItem, Sort, CustomFind,
// GetItems and Count do not, so a caller that changes the list from more
// than one place brackets the whole change with LockList/UnlockList (or a
// TItemListLocker). Handlers fired under the lock may take it again.

#include "foundation/types.h"

#include <QList>
#include <QRecursiveMutex>

#include <cstdint>
#include <functional>
#include <memory>

namespace tlx {

enum TTypeAction : int { taNone = 0, taAddItem = 1, taDeleteItem = 2, taChangeItem = 3 };

class TTLXItem;
class TTLXItemList;

using TNotifyItemEvent = std::function<void(TTLXItem *Sender, TTypeAction AAction)>;
// Negative when the item at Index orders before the key, 0 on a match,
// positive when it orders after.
using TListItemsCompare = std::function<int(int Index, std::intptr_t ValuePtr)>;
// Orders two items for Sort: negative, 0 or positive.
using TItemsCompare = std::function<int(const TTLXItem *A, const TTLXItem *B)>;

class TTLXItem
{
public:
    explicit TTLXItem(TTLXItemList *AItemList = nullptr);
    virtual ~TTLXItem();
    TTLXItem(const TTLXItem &) = delete;
    TTLXItem &operator=(const TTLXItem &) = delete;

    // Copies ItemType only.
    virtual void Assign(const TTLXItem &Source);

    TTLXItemList *ItemList() const { return FItemList; }
    std::uint64_t ID() const { return FID; }
    void SetID(std::uint64_t AID) { FID = AID; }
    int ItemType() const { return FItemType; }
    void SetItemType(int AItemType) { FItemType = AItemType; }
    TTypeAction LastTypeAction() const { return FLastTypeAction; }

    TNotifyItemEvent OnNotifyItem;

    // Records the pending change, replacing an earlier one; fires nothing.
    void SetLastAction(TTypeAction AAction) { FLastTypeAction = AAction; }
    // Reports the pending change (if any) through OnNotifyItem, then clears it.
    void NeedActions();

private:
    TTLXItemList *FItemList;
    std::uint64_t FID = 0;
    int FItemType = 0;
    TTypeAction FLastTypeAction = taNone;
};

class TTLXItemList
{
public:
    TTLXItemList();
    // Clears (firing taDeleteItem for every item). A derived list whose
    // handlers need the derived part calls Clear() in its own destructor.
    virtual ~TTLXItemList();
    TTLXItemList(const TTLXItemList &) = delete;
    TTLXItemList &operator=(const TTLXItemList &) = delete;

    // The factory of AddItem; the base makes a plain TTLXItem.
    virtual std::unique_ptr<TTLXItem> CreateItem(int AParam);
    virtual bool HasItemID(const TTLXItem *AItem, std::uint64_t AID) const;
    // The order of Sort; the base orders by ID as unsigned 64-bit, ascending.
    virtual TItemsCompare GetCompareFunc() const;

    // The items in their current order; the list owns them.
    const QList<TTLXItem *> &List() const { return FList; }
    int Count() const { return int(FList.size()); }
    // Raises EListError for an index out of range.
    TTLXItem *GetItems(int Index) const;

    TNotifyItemEvent OnNotify;

    // Makes an item through CreateItem, gives it an identifier and appends
    // it; neither sorts, nor notifies, nor locks.
    TTLXItem *AddItem(int AParam);
    // Removes, notifies taDeleteItem, frees and re-sorts. -1 or an index not
    // below Count does nothing.
    void DeleteItem(int AIndex);
    // Under the lock: notifies taDeleteItem and frees every item in order.
    // The items leave the list first, so a handler never meets a freed one.
    void Clear();
    void Sort();
    // Lower-bound binary search: Index is the first match when true, the
    // insertion place when false. The list must be sorted by the same key.
    bool CustomFind(std::intptr_t ValuePtr, int &Index, const TListItemsCompare &Compare) const;

    void LockList() { FLock.lock(); }
    void UnlockList() { FLock.unlock(); }
    // Under the lock: NeedActions of every item in list order.
    void NeedsActions();

    // Identifier for a new item: milliseconds since boot plus the calling
    // thread's id, as unsigned 32-bit with wrap-around (high half 0).
    static std::uint64_t NewItemID();

private:
    void notifyFromItem(TTLXItem *Sender, TTypeAction AAction);

    QRecursiveMutex FLock;
    QList<TTLXItem *> FList;
};

// Holds a list's lock for a scope.
class TItemListLocker
{
public:
    explicit TItemListLocker(TTLXItemList &AList) : FList(AList) { FList.LockList(); }
    ~TItemListLocker() { FList.UnlockList(); }
    TItemListLocker(const TItemListLocker &) = delete;
    TItemListLocker &operator=(const TItemListLocker &) = delete;

private:
    TTLXItemList &FList;
};

} // namespace tlx

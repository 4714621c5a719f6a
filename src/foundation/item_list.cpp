/*
 * Owns scene items through raw pointers in FList and passes their changes to one handler. AddItem
 * wires each item's OnNotifyItem to notifyFromItem; a change recorded on an item stays pending
 * until NeedsActions walks the list and the item reports it, which then reaches OnNotify.
 * Deletions skip that pending state and are reported directly by DeleteItem and Clear.
 */
#include "foundation/item_list.h"

#include <QMutexLocker>

#include <algorithm>
#include <ctime>

#include <unistd.h>

namespace tlx {

// ---- TTLXItem ----------------------------------------------------------------

TTLXItem::TTLXItem(TTLXItemList *AItemList)
    : FItemList(AItemList)
{
}

TTLXItem::~TTLXItem() = default;

void TTLXItem::Assign(const TTLXItem &Source) { FItemType = Source.FItemType; }

void TTLXItem::NeedActions()
{
    if (FLastTypeAction == taNone)
        return;
    const TTypeAction action = FLastTypeAction;
    if (OnNotifyItem)
        OnNotifyItem(this, action);
    FLastTypeAction = taNone;
}

// ---- TTLXItemList --------------------------------------------------------------

TTLXItemList::TTLXItemList() = default;

TTLXItemList::~TTLXItemList() { Clear(); }

std::unique_ptr<TTLXItem> TTLXItemList::CreateItem(int /*AParam*/)
{
    return std::make_unique<TTLXItem>(this);
}

bool TTLXItemList::HasItemID(const TTLXItem *AItem, std::uint64_t AID) const
{
    return AItem && AItem->ID() == AID;
}

TItemsCompare TTLXItemList::GetCompareFunc() const
{
    return [](const TTLXItem *A, const TTLXItem *B) {
        // Compared rather than subtracted, because a 64-bit difference does not fit the int
        // result: 4294967297 minus 1 would be cut to 0 and pass for equal.
        return A->ID() < B->ID() ? -1 : (A->ID() > B->ID() ? 1 : 0);
    };
}

TTLXItem *TTLXItemList::GetItems(int Index) const
{
    if (Index < 0 || Index >= FList.size())
        throw EListError::IndexOutOfBounds(Index);
    return FList[Index];
}

std::uint64_t TTLXItemList::NewItemID()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Both parts are cut to 32 bits and their sum wraps as well. At 5 s and 250000000 ns the ticks
    // are 5250, so thread 1200 gets 6450.
    const auto ticks = std::uint32_t(std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u);
    const auto thread = std::uint32_t(::gettid());
    return std::uint32_t(ticks + thread);
}

TTLXItem *TTLXItemList::AddItem(int AParam)
{
    std::unique_ptr<TTLXItem> item = CreateItem(AParam);
    item->SetID(NewItemID());
    item->OnNotifyItem = [this](TTLXItem *Sender, TTypeAction AAction) { notifyFromItem(Sender, AAction); };
    FList.append(item.get());
    return item.release();
}

void TTLXItemList::DeleteItem(int AIndex)
{
    if (AIndex < 0 || AIndex >= FList.size())
        return;
    // The item is out of the list but still alive while the handler runs, so the handler can read
    // it yet no longer finds it in List().
    std::unique_ptr<TTLXItem> item(FList.takeAt(AIndex));
    if (OnNotify)
        OnNotify(item.get(), taDeleteItem);
    item.reset();
    Sort();
}

void TTLXItemList::Clear()
{
    QMutexLocker guard(&FLock);
    QList<TTLXItem *> items;
    items.swap(FList);
    for (TTLXItem *raw : items) {
        std::unique_ptr<TTLXItem> item(raw);
        if (OnNotify)
            OnNotify(item.get(), taDeleteItem);
    }
}

void TTLXItemList::Sort()
{
    const TItemsCompare compare = GetCompareFunc();
    // The stable sort keeps items that compare equal in their existing relative order.
    std::stable_sort(FList.begin(), FList.end(),
                     [&compare](const TTLXItem *A, const TTLXItem *B) { return compare(A, B) < 0; });
}

bool TTLXItemList::CustomFind(std::intptr_t ValuePtr, int &Index, const TListItemsCompare &Compare) const
{
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int r = Compare(mid, ValuePtr);
        if (r < 0) {
            lo = mid + 1;
        } else {
            // A match also moves hi down, so the search continues towards the first of several
            // equal items. With matches at 1 and 2 of four items, it hits 1, rejects 0 and ends
            // with lo = 1.
            hi = mid - 1;
            if (r == 0)
                found = true;
        }
    }
    Index = lo;
    return found;
}

void TTLXItemList::NeedsActions()
{
    QMutexLocker guard(&FLock);
    // A handler may delete items: re-check the bound every step.
    for (int i = 0; i < FList.size(); ++i)
        FList[i]->NeedActions();
}

void TTLXItemList::notifyFromItem(TTLXItem *Sender, TTypeAction AAction)
{
    if (OnNotify)
        OnNotify(Sender, AAction);
}

} // namespace tlx

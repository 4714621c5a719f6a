/*
 * Checks an item list that owns its items: ordering, key search, change notifications, freeing and
 * locking. A derived list creates items that carry an integer key, and each such item records its
 * key in the list when it is destroyed. Tests compare that record with the events received by
 * OnNotify to see whether an item was still alive when it was reported. Adding only appends, so a
 * test has to sort before it searches by key. Handlers capture local variables by reference, so
 * those must live as long as the list can still notify.
 */
#include "foundation/item_list.h"

#include <QThread>
#include <QtTest>

#include <atomic>

using namespace tlx;

namespace {
// An item with a key of its own, like the scene's players.
class TKeyItem : public TTLXItem
{
public:
    // AFreed is not owned. It may be null, and otherwise must stay valid until the item is
    // destroyed.
    TKeyItem(TTLXItemList *AList, int AKey, QList<int> *AFreed)
        : TTLXItem(AList), Key(AKey), FFreed(AFreed)
    {
        SetItemType(ItPlayer);
    }
    // Appending the key here turns the order of destruction into data that a test can compare.
    ~TKeyItem() override
    {
        if (FFreed)
            FFreed->append(Key);
    }
    int Key;

private:
    QList<int> *FFreed;
};

class TKeyList : public TTLXItemList
{
public:
    // Clear has to run here, while Freed still exists. The base destructor runs after Freed is
    // gone, and items freed that late would append to a dead list.
    ~TKeyList() override { Clear(); }
    // The number given to AddItem arrives here and becomes the key, so AddItem(7) makes an item
    // with key 7. The returned pointer hands over ownership.
    std::unique_ptr<TTLXItem> CreateItem(int AParam) override
    {
        return std::make_unique<TKeyItem>(this, AParam, &Freed);
    }
    // A negative result puts A first. The casts hold because CreateItem makes nothing but
    // TKeyItem, and the subtraction cannot overflow with the small keys used in these tests.
    TItemsCompare GetCompareFunc() const override
    {
        return [](const TTLXItem *A, const TTLXItem *B) {
            return static_cast<const TKeyItem *>(A)->Key - static_cast<const TKeyItem *>(B)->Key;
        };
    }
    int KeyAt(int i) const { return static_cast<TKeyItem *>(GetItems(i))->Key; }
    QList<int> Keys() const
    {
        QList<int> k;
        for (int i = 0; i < Count(); ++i)
            k << KeyAt(i);
        return k;
    }
    // The lambda compares the key at Index with the wanted one: negative means that the item comes
    // before it, zero is a match. The keys must already be in ascending order. On a miss AIndex
    // receives the insertion place.
    bool FindKey(int AKey, int &AIndex) const
    {
        return CustomFind(AKey, AIndex, [this](int Index, std::intptr_t Value) { return KeyAt(Index) - int(Value); });
    }
    void AddSorted(std::initializer_list<int> AKeys)
    {
        for (int k : AKeys)
            AddItem(k);
        Sort();
    }

    // Filled by the item destructors, in the order in which the items die.
    QList<int> Freed;
};

struct TEvent
{
    int Key;
    TTypeAction Action;
    // Lets QCOMPARE compare whole lists of events, key and action together.
    bool operator==(const TEvent &) const = default;
};

} // namespace

Q_DECLARE_METATYPE(QList<int>)

class TestItemList : public QObject
{
    Q_OBJECT

private slots:
    void findOnEmptyList();
    void find_data();
    void find();
    void addItemAppendsWithoutSortingOrNotifying();
    void baseOrdersByUnsignedId();
    void deleteOutOfRangeDoesNothing_data();
    void deleteOutOfRangeDoesNothing();
    void deleteNotifiesFreesAndResorts();
    void needActionsFiresOncePerPendingChange();
    void needsActionsWalksListInOrder();
    void clearNotifiesEveryItemBeforeFreeing();
    void getItemsOutOfRangeRaises();
    void lockIsReentrantAndExcludesOtherThreads();
    void assignCopiesItemTypeOnly();
    void newIdIsLowHalfOnly();
};

void TestItemList::findOnEmptyList()
{
    TKeyList list;
    // A value that cannot be right shows that the search writes the index even when the list is
    // empty.
    int index = 99;
    QVERIFY(!list.FindKey(5, index));
    QCOMPARE(index, 0);
}

void TestItemList::find_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("index");
    // Indices 1 to 4 all match; the search must go back to the first of them and not stop at
    // whichever it meets.
    QTest::newRow("first of several equal") << QList<int>{1, 3, 3, 3, 3, 8} << 3 << true << 1;
    QTest::newRow("all equal") << QList<int>{4, 4, 4, 4} << 4 << true << 0;
    QTest::newRow("greater than every key") << QList<int>{1, 3, 8} << 9 << false << 3;
    QTest::newRow("smaller than every key") << QList<int>{1, 3, 8} << 0 << false << 0;
    // 5 belongs between 3 at 1 and 8 at 2, so the miss reports 2.
    QTest::newRow("insertion place") << QList<int>{1, 3, 8} << 5 << false << 2;
    QTest::newRow("last") << QList<int>{1, 3, 8} << 8 << true << 2;
    QTest::newRow("single match") << QList<int>{7} << 7 << true << 0;
}

void TestItemList::find()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, key);
    QFETCH(bool, found);
    QFETCH(int, index);
    TKeyList list;
    for (int k : keys)
        list.AddItem(k);
    // Without this the rows would depend on their keys being given in order, as AddItem does not
    // sort.
    list.Sort();
    int at = -1;
    QCOMPARE(list.FindKey(key, at), found);
    QCOMPARE(at, index);
}

void TestItemList::addItemAppendsWithoutSortingOrNotifying()
{
    int events = 0;
    TKeyList list;
    list.AddSorted({2, 4, 6});
    list.OnNotify = [&](TTLXItem *, TTypeAction) { ++events; };
    TTLXItem *item = list.AddItem(1);
    QCOMPARE(list.Keys(), (QList<int>{2, 4, 6, 1}));
    QCOMPARE(list.GetItems(3), item);
    QCOMPARE(item->ItemList(), &list);
    // A new item has no action pending, so NeedActions would stay silent until one is recorded.
    QCOMPARE(item->LastTypeAction(), taNone);
    QCOMPARE(events, 0);
    list.Sort();
    QCOMPARE(list.Keys(), (QList<int>{1, 2, 4, 6}));
}

void TestItemList::baseOrdersByUnsignedId()
{
    TTLXItemList list;
    TTLXItem *high = list.AddItem(0);
    TTLXItem *low = list.AddItem(0);
    TTLXItem *mid = list.AddItem(0);
    // The three IDs catch two wrong comparisons. A signed one would put high first, and one that
    // looks at the low 32 bits alone would put mid, whose low half is 0, before low.
    high->SetID(0x8000000000000000ull); // negative if it were signed
    low->SetID(1);
    mid->SetID(0x0000000100000000ull); // only the high half set
    list.Sort();
    QCOMPARE(list.GetItems(0), low);
    QCOMPARE(list.GetItems(1), mid);
    QCOMPARE(list.GetItems(2), high);
    QVERIFY(list.HasItemID(mid, 0x0000000100000000ull));
    // The low half of mid is 0, so this would match if the high half were left out.
    QVERIFY(!list.HasItemID(mid, 0));
}

void TestItemList::deleteOutOfRangeDoesNothing_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    // The list holds three items, so 3 is the first index past the end.
    QTest::newRow("Count") << 3;
    QTest::newRow("far beyond") << 1000;
}

void TestItemList::deleteOutOfRangeDoesNothing()
{
    QFETCH(int, index);
    int events = 0;
    TKeyList list;
    list.AddSorted({1, 2, 3});
    list.OnNotify = [&](TTLXItem *, TTypeAction) { ++events; };
    // A bad index is ignored here, while GetItems raises for one.
    list.DeleteItem(index);
    QCOMPARE(list.Count(), 3);
    QCOMPARE(events, 0);
    QVERIFY(list.Freed.isEmpty());
}

void TestItemList::deleteNotifiesFreesAndResorts()
{
    QList<TEvent> events;
    TKeyList list;
    list.AddSorted({1, 5, 9});
    list.AddItem(3); // unsorted tail
    list.OnNotify = [&](TTLXItem *Sender, TTypeAction AAction) {
        // The item is still alive and already out of the list.
        events.append({static_cast<TKeyItem *>(Sender)->Key, AAction});
        // A failed check leaves only the lambda; DeleteItem then carries on.
        QVERIFY(list.Freed.isEmpty());
        QCOMPARE(list.Count(), 3);
    };
    list.DeleteItem(1);
    QCOMPARE(events, (QList<TEvent>{{5, taDeleteItem}}));
    QCOMPARE(list.Freed, (QList<int>{5}));
    // Taking 5 out of 1, 5, 9, 3 leaves 1, 9, 3, so this order shows that the deletion also sorted
    // the tail in.
    QCOMPARE(list.Keys(), (QList<int>{1, 3, 9}));
    list.OnNotify = nullptr; // the checks above hold for DeleteItem only
}

void TestItemList::needActionsFiresOncePerPendingChange()
{
    // Declared before the list so that it is destroyed after it: the list's destructor calls
    // Clear, which notifies for the item still held.
    QList<TEvent> events;
    TKeyList list;
    list.OnNotify = [&](TTLXItem *Sender, TTypeAction AAction) {
        events.append({static_cast<TKeyItem *>(Sender)->Key, AAction});
    };
    TTLXItem *item = list.AddItem(7);
    item->NeedActions(); // nothing pending
    QVERIFY(events.isEmpty());
    item->SetLastAction(taChangeItem);
    // The later action replaces the earlier one; they do not queue up, so only taAddItem is
    // reported.
    item->SetLastAction(taAddItem);
    QVERIFY(events.isEmpty()); // recording fires nothing
    item->NeedActions();
    // The first call has reset the action to taNone, so the second finds nothing to report.
    item->NeedActions();
    QCOMPARE(events, (QList<TEvent>{{7, taAddItem}}));
    QCOMPARE(item->LastTypeAction(), taNone);
}

void TestItemList::needsActionsWalksListInOrder()
{
    QList<TEvent> events;
    TKeyList list;
    list.AddSorted({1, 2, 3});
    // The last item is marked before the first, so the expected events can only come from walking
    // the list, not from the order of marking.
    list.GetItems(2)->SetLastAction(taChangeItem);
    list.GetItems(0)->SetLastAction(taAddItem);
    list.OnNotify = [&](TTLXItem *Sender, TTypeAction AAction) {
        // If NeedsActions holds the lock while it notifies, a lock that did not nest would hang
        // here.
        list.LockList(); // re-entrant on the same thread
        events.append({static_cast<TKeyItem *>(Sender)->Key, AAction});
        list.UnlockList();
    };
    list.NeedsActions();
    QCOMPARE(events, (QList<TEvent>{{1, taAddItem}, {3, taChangeItem}}));
}

void TestItemList::clearNotifiesEveryItemBeforeFreeing()
{
    auto list = std::make_unique<TKeyList>();
    list->AddSorted({4, 2, 8});
    QList<TEvent> events;
    // Holds how many items had been freed at each event; 0, 1, 2 means that notifying and freeing
    // alternate.
    QList<int> freedAtEvent;
    TKeyList *raw = list.get();
    list->OnNotify = [&](TTLXItem *Sender, TTypeAction AAction) {
        events.append({static_cast<TKeyItem *>(Sender)->Key, AAction});
        freedAtEvent.append(int(raw->Freed.size()));
        raw->LockList();
        raw->UnlockList();
    };
    list->Clear();
    // Items go from the front, in the sorted order 2, 4, 8 and not in the order of adding.
    QCOMPARE(events, (QList<TEvent>{{2, taDeleteItem}, {4, taDeleteItem}, {8, taDeleteItem}}));
    QCOMPARE(freedAtEvent, (QList<int>{0, 1, 2})); // each notified before it is freed
    QCOMPARE(list->Freed, (QList<int>{2, 4, 8}));
    QCOMPARE(list->Count(), 0);
    list->Clear(); // nothing left to notify
    QCOMPARE(events.size(), 3);
}

void TestItemList::getItemsOutOfRangeRaises()
{
    TKeyList list;
    list.AddItem(1);
    // With one item only index 0 is valid; 1 and -1 are its nearest neighbours on either side.
    QVERIFY_THROWS_EXCEPTION(EListError, list.GetItems(1));
    QVERIFY_THROWS_EXCEPTION(EListError, list.GetItems(-1));
    try {
        list.GetItems(5);
    } catch (const EListError &e) {
        QCOMPARE(e.Message(), QStringLiteral("List index out of bounds (5)"));
    }
}

void TestItemList::lockIsReentrantAndExcludesOtherThreads()
{
    TKeyList list;
    // Written by the worker and read by the test thread while both run, hence atomic.
    std::atomic<bool> otherGotIt{false};
    list.LockList();
    list.LockList(); // nests on the same thread
    // The worker stops in the guard until the lock is free, so the flag stays false as long as
    // this thread holds it.
    std::unique_ptr<QThread> other(QThread::create([&] {
        TItemListLocker guard(list);
        otherGotIt = true;
    }));
    other->start();
    // Gives the worker time to start and reach the lock; otherwise the flag could be false just
    // because it had not run yet.
    QTest::qWait(20);
    QVERIFY(!otherGotIt);
    list.UnlockList();
    QTest::qWait(20);
    QVERIFY(!otherGotIt); // still held once
    list.UnlockList();
    // The flag is sure to be set only once the worker has ended, and a QThread must not be
    // destroyed while it runs.
    QVERIFY(other->wait(5000));
    QVERIFY(otherGotIt);
}

void TestItemList::assignCopiesItemTypeOnly()
{
    TTLXItem a, b;
    a.SetItemType(ItCommand);
    a.SetID(42);
    // Neither the ID 42 nor a link to a list is taken over, so b keeps its own identity.
    b.Assign(a);
    QCOMPARE(b.ItemType(), int(ItCommand));
    QCOMPARE(b.ID(), 0ull);
    QCOMPARE(b.ItemList(), nullptr);
}

void TestItemList::newIdIsLowHalfOnly()
{
    TTLXItemList list;
    // An ID given by the list leaves the upper 32 bits at zero.
    QVERIFY(list.AddItem(0)->ID() <= 0xFFFFFFFFull);
}

QTEST_GUILESS_MAIN(TestItemList)
#include "test_item_list.moc"

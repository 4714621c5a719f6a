/*
 * Runs the integer list through its public calls and compares contents, return values and raised
 * messages with literals. One helper takes a copy of the elements, the other turns an exception
 * into text, so that class name and message compare as one string. Each test builds its own lists,
 * so the tests share no state. Much of the checking is about how the duplicate policy, the sorted
 * flag and the value range act on later calls, and about a refused call leaving the list as it
 * was.
 */
#include "foundation/intlist.h"

#include <QtTest>

using namespace tlx;

namespace {
// Returned by value, so the result stays as it was when the list changes later.
QList<int> items(const TIntegerList &l) { return l.Items(); }

// Runs the callable and returns "Class: message", or a null string when nothing was raised, so
// isEmpty() means the call went through. Only exceptions derived from Exception are turned into
// text; others leave the helper.
template <typename F>
QString raised(F &&AAction)
{
    try {
        AAction();
    } catch (const Exception &e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    return QString();
}
} // namespace

// Qt Test runs each private slot as a test, except that rangeCheck_data only supplies the rows for
// rangeCheck.
class TestIntList : public QObject
{
    Q_OBJECT

private slots:
    void addTwiceIgnoresDuplicate();
    void acceptDuplicatesIndexOfIsLast();
    void duplicateErrorRaisesBeforeChange();
    void sortedAdd();
    void sortedFindWithDuplicates();
    void findInsertionPlace();
    void settingSortedSortsFirst();
    void sortIsNoOpInSortedMode();
    void minMaxSetters();
    void rangeCheck_data();
    void rangeCheck();
    void badIndexRaises();
    void exchangeMoveDelete();
    void assignAppliesOwnRules();
    void assignFromItselfKeepsTheList();
    void addIntegersFromItself();
    void assignToStrings();
    void equals();
    void properties();
};

void TestIntList::addTwiceIgnoresDuplicate()
{
    TIntegerList l;
    QCOMPARE(l.Add(5), 0);
    // A fresh list ignores duplicates: the second Add returns the index of the element already
    // there, 0, and the count stays 1.
    QCOMPARE(l.Add(5), 0);
    QCOMPARE(l.Count(), 1);
}

void TestIntList::acceptDuplicatesIndexOfIsLast()
{
    TIntegerList l;
    l.SetDuplicates(dupAccept);
    QCOMPARE(l.Add(5), 0);
    QCOMPARE(l.Add(7), 1);
    QCOMPARE(l.Add(5), 2);
    QCOMPARE(items(l), (QList<int>{5, 7, 5}));
    // 5 stands at 0 and at 2. The unsorted search must report the later one, and -1 for a value
    // that is absent.
    QCOMPARE(l.IndexOf(5), 2);
    QCOMPARE(l.IndexOf(6), -1);
}

void TestIntList::duplicateErrorRaisesBeforeChange()
{
    TIntegerList l;
    l.SetDuplicates(dupError);
    l.Add(3);
    QCOMPARE(raised([&] { l.Add(3); }),
             QStringLiteral("EListError: Value 3 already exists in the no duplicates list"));
    // The duplicate check has to come before the insertion, or the refused 3 would be left in the
    // list twice.
    QCOMPARE(items(l), (QList<int>{3}));
}

void TestIntList::sortedAdd()
{
    TIntegerList l;
    l.SetSorted(true);
    // In sorted mode Add returns the place it chose: 9 goes to 0, 3 goes before it at 0, and 5
    // lands between them at 1.
    QCOMPARE(l.Add(9), 0);
    QCOMPARE(l.Add(3), 0);
    QCOMPARE(l.Add(5), 1);
    QCOMPARE(items(l), (QList<int>{3, 5, 9}));
    QCOMPARE(l.IndexOf(5), 1);
    QCOMPARE(l.IndexOf(4), -1);
    QCOMPARE(l.Add(5), 1); // ignored duplicate
    QCOMPARE(l.Count(), 3);
}

void TestIntList::sortedFindWithDuplicates()
{
    TIntegerList l;
    l.SetDuplicates(dupAccept);
    l.SetSorted(true);
    for (int v : {4, 2, 4, 4, 9, 1})
        l.Add(v);
    QCOMPARE(items(l), (QList<int>{1, 2, 4, 4, 4, 9}));
    int index = -1;
    QVERIFY(l.Find(4, index));
    QCOMPARE(index, 2); // the first of equal values
    // A further equal value goes in at the start of its run, at 2, not behind the last 4 at 4.
    QCOMPARE(l.Add(4), 2);
}

void TestIntList::findInsertionPlace()
{
    TIntegerList l;
    l.SetSorted(true);
    for (int v : {10, 20, 30})
        l.Add(v);
    int index = -1;
    // Find writes the index on a miss too, as the place where the value would keep the order: 25
    // belongs between 20 at 1 and 30 at 2, so 2. A value above all others gives Count, here 3.
    QVERIFY(!l.Find(25, index));
    QCOMPARE(index, 2);
    QVERIFY(!l.Find(31, index));
    QCOMPARE(index, 3);
    QVERIFY(!l.Find(-1, index));
    QCOMPARE(index, 0);
    TIntegerList empty;
    QVERIFY(!empty.Find(1, index));
    QCOMPARE(index, 0);
}

void TestIntList::settingSortedSortsFirst()
{
    TIntegerList l;
    for (int v : {3, 1, 2})
        l.Add(v);
    QCOMPARE(items(l), (QList<int>{3, 1, 2}));
    l.SetSorted(true);
    QCOMPARE(items(l), (QList<int>{1, 2, 3}));
    l.SetSorted(false);
    // Switching the flag off keeps the sorted order but does not restore the old one. IndexOf must
    // then stop relying on order, as 7 now stands in front of 1.
    l.Insert(0, 7);
    QCOMPARE(items(l), (QList<int>{7, 1, 2, 3}));
    QCOMPARE(l.IndexOf(7), 0);
}

void TestIntList::sortIsNoOpInSortedMode()
{
    TIntegerList l;
    l.SetSorted(true);
    l.Add(1);
    l.Add(2);
    l.Insert(0, 5); // Insert ignores the order
    // The flag is taken as proof of order, so Sort leaves the 5 in front even though Insert has
    // broken the order.
    l.Sort();
    QCOMPARE(items(l), (QList<int>{5, 1, 2}));
    TIntegerList u;
    for (int v : {4, 8, 1, 6})
        u.Add(v);
    u.Sort();
    QCOMPARE(items(u), (QList<int>{1, 4, 6, 8}));
}

void TestIntList::minMaxSetters()
{
    TIntegerList l;
    l.Add(4);
    // The element 4 would fall outside either new bound, so both setters raise and the range stays
    // at 0..0.
    QCOMPARE(raised([&] { l.SetMin(10); }),
             QStringLiteral("EOutOfRange: Unable to set new minimum value.\rList contains values below 10"));
    QCOMPARE(raised([&] { l.SetMax(3); }),
             QStringLiteral("EOutOfRange: Unable to set new maximum value.\rList contains values above 3"));
    QCOMPARE(l.Min(), 0);
    QCOMPARE(l.Max(), 0);

    TIntegerList e;
    // A minimum above the maximum pulls the maximum up with it, here from 0 to 10, so the bounds
    // never cross.
    e.SetMin(10);
    QCOMPARE(e.Min(), 10);
    QCOMPARE(e.Max(), 10); // equal again: no range
    // -50 is far below the minimum of 10 but is accepted, because equal bounds switch the check
    // off.
    e.Add(-50);
    QCOMPARE(e.Count(), 1);
    e.Clear();
    e.SetMax(5);
    QCOMPARE(e.Min(), 5); // lowered to the new maximum
    QCOMPARE(e.Max(), 5);
}

void TestIntList::rangeCheck_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("allowed");
    // The rows sit on both sides of each bound of 1..127, which shows that the bounds themselves
    // are allowed.
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("127") << 127 << true;
    QTest::newRow("128") << 128 << false;
}

void TestIntList::rangeCheck()
{
    QFETCH(int, value);
    QFETCH(bool, allowed);
    TIntegerList l;
    // On a fresh list this gives 1..1, which means no range yet; the check starts once the maximum
    // is 127.
    l.SetMin(1);
    l.SetMax(127);
    const QString error = raised([&] { l.Add(value); });
    QCOMPARE(error.isEmpty(), allowed);
    if (!allowed) {
        QCOMPARE(error, QStringLiteral("EOutOfRange: Value must be within 1..127"));
        QCOMPARE(l.Count(), 0);
    }
    // SetItem checks the same way and leaves the element alone.
    l.Clear();
    // 50 lies inside the range, so it is a known value to fall back on when SetItem refuses the
    // new one.
    l.Add(50);
    QCOMPARE(raised([&] { l.SetItem(0, value); }).isEmpty(), allowed);
    QCOMPARE(l.GetItem(0), allowed ? value : 50);
}

void TestIntList::badIndexRaises()
{
    TIntegerList l;
    l.Add(1);
    QCOMPARE(raised([&] { l.GetItem(1); }), QStringLiteral("EListError: List index out of bounds (1)"));
    QCOMPARE(raised([&] { l.Delete(-1); }), QStringLiteral("EListError: List index out of bounds (-1)"));
    // With one element, Insert takes 0 and 1; 3 is past the end and must not leave a gap.
    QCOMPARE(raised([&] { l.Insert(3, 9); }), QStringLiteral("EListError: List index out of bounds (3)"));
    l.Insert(1, 9); // at Count is an append
    QCOMPARE(items(l), (QList<int>{1, 9}));
}

void TestIntList::exchangeMoveDelete()
{
    TIntegerList l;
    for (int v : {1, 2, 3, 4})
        l.Add(v);
    l.Exchange(0, 3);
    QCOMPARE(items(l), (QList<int>{4, 2, 3, 1}));
    // Move takes the element out first and then inserts it: {4, 2, 3, 1} becomes {2, 3, 1}, and 4
    // goes in at index 2 of that.
    l.Move(0, 2);
    QCOMPARE(items(l), (QList<int>{2, 3, 4, 1}));
    l.Delete(1);
    QCOMPARE(items(l), (QList<int>{2, 4, 1}));
}

void TestIntList::assignAppliesOwnRules()
{
    TIntegerList source;
    source.SetDuplicates(dupAccept);
    for (int v : {5, 3, 5})
        source.Add(v);
    TIntegerList target;
    target.SetSorted(true);
    target.Add(100);
    // The old 100 is dropped and the values pass through the target's own rules; its policy and
    // sorted flag are not taken from the source.
    target.Assign(source);
    QCOMPARE(items(target), (QList<int>{3, 5})); // sorted, duplicate ignored
    QCOMPARE(target.Duplicates(), dupIgnore);
    QVERIFY(target.Sorted());

    TIntegerList ranged;
    ranged.SetMin(1);
    ranged.SetMax(4);
    // 5 is above the maximum of 4, so the target's range holds for assigned values as well.
    QVERIFY(!raised([&] { ranged.Assign(source); }).isEmpty());
}

void TestIntList::assignFromItselfKeepsTheList()
{
    TIntegerList l;
    for (int v : {7, 8, 9})
        l.Add(v);
    // Clearing the target before reading the source would empty both here, as they are the same
    // object.
    l.Assign(l);
    QCOMPARE(items(l), (QList<int>{7, 8, 9}));
}

void TestIntList::addIntegersFromItself()
{
    TIntegerList l;
    l.SetDuplicates(dupAccept);
    l.Add(1);
    l.Add(2);
    // Only the two elements present at the start are added. A loop that reread the growing count
    // would never reach its end.
    l.AddIntegers(l);
    QCOMPARE(items(l), (QList<int>{1, 2, 1, 2}));
}

void TestIntList::assignToStrings()
{
    TIntegerList l;
    for (int v : {-3, 0, 42})
        l.Add(v);
    // The old line must be gone afterwards: AssignTo replaces the strings and does not append.
    QStringList lines{QStringLiteral("old")};
    l.AssignTo(lines);
    QCOMPARE(lines, (QStringList{"-3", "0", "42"}));
}

void TestIntList::equals()
{
    TIntegerList a, b;
    a.Add(1);
    a.Add(2);
    b.Add(2);
    b.Add(1);
    // Equality depends on order, so the same values count as different until b is sorted.
    QVERIFY(!a.Equals(b));
    b.Sort();
    QVERIFY(a.Equals(b));
    b.Add(3);
    QVERIFY(!a.Equals(b));
}

void TestIntList::properties()
{
    TIntegerList fresh;
    // A list with nothing changed from its defaults stores no entries at all.
    QVERIFY(fresh.WriteProperties().isEmpty());

    TIntegerList l;
    l.SetMin(1);
    l.SetMax(127);
    l.Add(12);
    l.Add(3);
    const QVariantMap stored = l.WriteProperties();
    QCOMPARE(stored.value("Min").toInt(), 1);
    QCOMPARE(stored.value("Max").toInt(), 127);
    QCOMPARE(stored.value("Integers").toList(), (QVariantList{12, 3}));

    TIntegerList back;
    // 99 would fit the stored range, so its absence afterwards shows that reading replaces the
    // elements.
    back.Add(99);
    back.ReadProperties(stored);
    QCOMPARE(items(back), (QList<int>{12, 3}));
    QCOMPARE(back.Min(), 1);
    QCOMPARE(back.Max(), 127);
}

// The main function made here needs no display. The moc file is included because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestIntList)
#include "test_intlist.moc"

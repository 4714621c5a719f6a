/*
 * Keeps the integers in one QList and tests each value and index before an element is written.
 * Bulk input takes the same path as single values: AddIntegers, Assign and ReadProperties hand
 * their integers to Add one at a time, so the range, the duplicate rule and sorted mode apply to
 * each. IndexOf chooses between bisection and a scan by the sorted flag, so with that flag on,
 * both lookups and Add's duplicate test rely on the elements being in ascending order.
 */
#include "foundation/intlist.h"

#include <algorithm>

namespace tlx {

int TIntegerList::GetItem(int Index) const
{
    checkIndex(Index, Count() - 1);
    return FList[Index];
}

void TIntegerList::checkIndex(int Index, int Limit) const
{
    if (Index < 0 || Index > Limit)
        throw EListError::IndexOutOfBounds(Index);
}

void TIntegerList::checkRange(int Value) const
{
    // Equal bounds switch the check off whatever their value, so 5..5 admits any integer, not just
    // 5.
    if (FMin == FMax)
        return;
    if (Value < FMin || Value > FMax)
        throw EOutOfRange(QStringLiteral("Value must be within %1..%2").arg(FMin).arg(FMax));
}

void TIntegerList::SetMin(int Value)
{
    if (Value == FMin)
        return;
    if (std::any_of(FList.cbegin(), FList.cend(), [Value](int v) { return v < Value; }))
        throw EOutOfRange(QStringLiteral("Unable to set new minimum value.\rList contains values below %1").arg(Value));
    FMin = Value;
    // The other bound is dragged along so that FMin never exceeds FMax. From 0..0, SetMin(5) gives
    // 5..5, which is still no limit; a following SetMax(10) makes it 5..10.
    if (FMax < FMin)
        FMax = FMin;
}

void TIntegerList::SetMax(int Value)
{
    if (Value == FMax)
        return;
    if (std::any_of(FList.cbegin(), FList.cend(), [Value](int v) { return v > Value; }))
        throw EOutOfRange(QStringLiteral("Unable to set new maximum value.\rList contains values above %1").arg(Value));
    FMax = Value;
    if (FMin > FMax)
        FMin = FMax;
}

void TIntegerList::SetSorted(bool Value)
{
    if (Value == FSorted)
        return;
    if (Value)
        Sort(); // while the flag is still off, so it does sort
    FSorted = Value;
}

int TIntegerList::Add(int Value)
{
    if (FDuplicates != dupAccept) {
        const int existing = IndexOf(Value);
        if (existing >= 0) {
            if (FDuplicates == dupError)
                throw EListError(QStringLiteral("Value %1 already exists in the no duplicates list").arg(Value));
            return existing;
        }
    }
    Insert(Count(), Value);
    // Insert put the value at the end, and IndexOf below bisects in sorted mode, so the order has
    // to be restored first. Adding 3 to 1, 5 returns 1, its place after sorting.
    if (FSorted)
        sortAscending();
    return IndexOf(Value);
}

void TIntegerList::AddIntegers(const TIntegerList &List)
{
    // A copy, so that adding a list to itself walks the elements it had.
    const QList<int> values = List.FList;
    for (int v : values)
        Add(v);
}

void TIntegerList::Insert(int Index, int Value)
{
    checkRange(Value);
    // The limit is Count() rather than Count() - 1 because inserting just past the last element is
    // how Add appends.
    checkIndex(Index, Count());
    FList.insert(Index, Value);
}

void TIntegerList::SetItem(int Index, int Value)
{
    checkRange(Value);
    checkIndex(Index, Count() - 1);
    FList[Index] = Value;
}

void TIntegerList::Delete(int Index)
{
    checkIndex(Index, Count() - 1);
    FList.removeAt(Index);
}

void TIntegerList::Clear() { FList.clear(); }

void TIntegerList::Exchange(int Index1, int Index2)
{
    checkIndex(Index1, Count() - 1);
    checkIndex(Index2, Count() - 1);
    FList.swapItemsAt(Index1, Index2);
}

void TIntegerList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    checkIndex(CurIndex, Count() - 1);
    checkIndex(NewIndex, Count() - 1);
    FList.move(CurIndex, NewIndex);
}

int TIntegerList::IndexOf(int N) const
{
    if (FSorted) {
        int index = -1;
        return Find(N, index) ? index : -1;
    }
    // Scanning from the end lets Add return the element it has just appended: under dupAccept,
    // adding 5 to 5, 3 gives 2, not 0.
    for (int i = Count() - 1; i >= 0; --i)
        if (FList[i] == N)
            return i;
    return -1;
}

bool TIntegerList::Find(int Value, int &Index) const
{
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (FList[mid] < Value) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (FList[mid] == Value) {
                found = true;
                // Without accepted duplicates one match is enough: lo = mid passes hi and ends the
                // loop. With them the search goes on to the left: for 4 in 2, 4, 4, 7 it matches
                // at 1, then sees 2 at 0 and stops with lo = 1, the first 4.
                if (FDuplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    Index = lo;
    return found;
}

void TIntegerList::Sort()
{
    if (FSorted || Count() <= 1)
        return;
    sortAscending();
}

void TIntegerList::sortAscending() { std::sort(FList.begin(), FList.end()); }

bool TIntegerList::Equals(const TIntegerList &List) const { return FList == List.FList; }

void TIntegerList::Assign(const TIntegerList &Source)
{
    if (&Source == this)
        return;
    Clear();
    AddIntegers(Source);
}

void TIntegerList::AssignTo(QStringList &Dest) const
{
    Dest.clear();
    for (int v : FList)
        Dest << QString::number(v);
}

QVariantMap TIntegerList::WriteProperties() const
{
    QVariantMap out;
    if (FMin != 0)
        out.insert(QStringLiteral("Min"), FMin);
    if (FMax != 0)
        out.insert(QStringLiteral("Max"), FMax);
    if (!FList.isEmpty()) {
        QVariantList values;
        for (int v : FList)
            values << v;
        out.insert(QStringLiteral("Integers"), values);
    }
    return out;
}

void TIntegerList::ReadProperties(const QVariantMap &AProperties)
{
    if (AProperties.contains(QStringLiteral("Min")))
        SetMin(AProperties.value(QStringLiteral("Min")).toInt());
    if (AProperties.contains(QStringLiteral("Max")))
        SetMax(AProperties.value(QStringLiteral("Max")).toInt());
    // The integers come after both bounds, so Add checks them against the range just read.
    if (AProperties.contains(QStringLiteral("Integers"))) {
        Clear();
        const QVariantList values = AProperties.value(QStringLiteral("Integers")).toList();
        for (const QVariant &v : values)
            Add(v.toInt());
    }
}

} // namespace tlx

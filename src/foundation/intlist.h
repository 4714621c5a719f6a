#pragma once
// TIntegerList: an ordered list of 32-bit integers with an optional range
// (Min..Max, none while they are equal), an optional sorted mode and a rule
// for duplicates. Errors are raised before anything changes. Not thread-safe:
// the owner guards it.

#include "foundation/exception.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace tlx {

enum TDuplicates : int { dupIgnore = 0, dupAccept = 1, dupError = 2 };

// A value outside the list's range, or a range its values forbid.
class EOutOfRange : public EListError
{
public:
    explicit EOutOfRange(const QString &AMessage)
        : EListError(AMessage, "EOutOfRange")
    {
    }
};

class TIntegerList
{
public:
    TIntegerList() = default;
    TIntegerList(const TIntegerList &) = delete;
    TIntegerList &operator=(const TIntegerList &) = delete;
    virtual ~TIntegerList() = default;

    int Count() const { return int(FList.size()); }
    // A bad index raises EListError.
    int GetItem(int Index) const;
    int operator[](int Index) const { return GetItem(Index); }
    const QList<int> &Items() const { return FList; }

    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates ADuplicates) { FDuplicates = ADuplicates; }
    int Min() const { return FMin; }
    int Max() const { return FMax; }
    void SetMin(int Value);
    void SetMax(int Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);

    // Returns IndexOf(Value) after adding (or finding) it.
    virtual int Add(int Value);
    virtual void AddIntegers(const TIntegerList &List);
    // Range-checked; neither duplicates nor the order are checked.
    virtual void Insert(int Index, int Value);
    virtual void SetItem(int Index, int Value);
    virtual void Delete(int Index);
    virtual void Clear();
    virtual void Exchange(int Index1, int Index2);
    virtual void Move(int CurIndex, int NewIndex);
    // Unsorted: the last equal element, or -1. Sorted: by Find.
    virtual int IndexOf(int N) const;
    // Bisection over an ascending list; Index is the match (the first of
    // equal ones under dupAccept) or the insertion place.
    virtual bool Find(int Value, int &Index) const;
    // Ascending; only when not in sorted mode and with more than one element.
    virtual void Sort();

    bool Equals(const TIntegerList &List) const;
    // Clear, then Add every element of Source under this list's own rules.
    // Assigning a list to itself keeps it.
    void Assign(const TIntegerList &Source);
    // One line per element, in decimal.
    void AssignTo(QStringList &Dest) const;

    // The stored form: "Min" and "Max" when not 0, "Integers" when not
    // empty. Reading clears the list and Adds every integer.
    QVariantMap WriteProperties() const;
    void ReadProperties(const QVariantMap &AProperties);

private:
    void checkRange(int Value) const;
    void checkIndex(int Index, int Limit) const;
    void sortAscending();

    QList<int> FList;
    TDuplicates FDuplicates = dupIgnore;
    int FMin = 0;
    int FMax = 0;
    bool FSorted = false;
};

} // namespace tlx

/*
 * Moves property values between the program and the suite, converting and checking them at that
 * point. An accessor enters through ReadProp, ReadStructProp or WriteProp, which check the access
 * first, then find the object through Target() and call the bridge. Single values go through
 * OOToOffice and OOFromOffice; structs travel as arrays whose positions follow the field table,
 * and each field uses those same two conversions.
 */
#include "reports/open_office_props.h"

namespace tlx {

namespace {
// The suite's emphasis constants of the nine marks, in member order.
constexpr int EmphasisValues[] = {0, 1, 2, 3, 4, 11, 12, 13, 14};
} // namespace

// The ordinal is an index into the table, so it is checked first: 5 gives 11, while 9 or -1
// raises.
int EmphasisToOffice(int AOrdinal)
{
    if (AOrdinal < 0 || AOrdinal >= int(std::size(EmphasisValues)))
        throw Exception(QStringLiteral("Value %1 is no member of TOpenFE").arg(AOrdinal));
    return EmphasisValues[AOrdinal];
}

// Searches the table in reverse, since the suite's values have a gap: 11 gives 5, but 5 gives -1.
// The caller turns -1 into an exception.
int EmphasisFromOffice(int AOfficeValue)
{
    for (int i = 0; i < int(std::size(EmphasisValues)); ++i)
        if (EmphasisValues[i] == AOfficeValue)
            return i;
    return -1;
}

TOOValue OOToOffice(TOOConv AConv, const TOOValue &AValue)
{
    switch (AConv) {
    case ocString:
        return AValue.ToString();
    case ocInteger:
    case ocRound:
    // An ordinal goes out unchecked; only the reading direction compares it with the member count.
    case ocEnum:
        return AValue.ToInt();
    case ocDouble:
        return AValue.ToDouble();
    case ocBoolean:
        return AValue.ToBool();
    case ocInverted:
        return !AValue.ToBool();
    case ocColor:
        // The swap is its own inverse, so both directions share it: $0000FF becomes $FF0000 and
        // back. Bits above the low 24 are dropped.
        return SwapColorBytes(AValue.ToInt());
    case ocEmphasis:
        return EmphasisToOffice(int(AValue.ToInt()));
    case ocStruct:
        return AValue;
    }
    return AValue;
}

TOOValue OOFromOffice(TOOConv AConv, const TOOValue &AValue, int AEnumCount, const char *AEnumName)
{
    switch (AConv) {
    case ocString:
        return AValue.ToString();
    case ocInteger:
    case ocRound:
        return AValue.ToInt();
    case ocDouble:
        return AValue.ToDouble();
    case ocBoolean:
        return AValue.ToBool();
    case ocInverted:
        return !AValue.ToBool();
    case ocColor:
        return SwapColorBytes(AValue.ToInt());
    case ocEnum: {
        const qint64 v = AValue.ToInt();
        // With the default count of 0 each value is refused, so a caller reading an enumeration
        // must pass its count. For TOpenPL the count is 4, so 3 passes and 4 raises.
        if (v < 0 || v >= AEnumCount)
            throw Exception(QStringLiteral("Office value %1 is no member of %2").arg(v).arg(QLatin1String(AEnumName)));
        return v;
    }
    case ocEmphasis: {
        const int v = EmphasisFromOffice(int(AValue.ToInt()));
        if (v < 0)
            throw Exception(QStringLiteral("Office value %1 is no member of TOpenFE").arg(AValue.ToInt()));
        return v;
    }
    case ocStruct:
        return AValue;
    }
    return AValue;
}

// The result is positional: a TOpenSize gives width, then height. FromValue() reads it back by the
// same order.
TOOValue OOReadStructValue(IOfficeBridge &ABridge, const TOOValue &AStruct, const QList<TOOFieldRow> &AFields)
{
    TOOValue::TArray fields;
    for (const TOOFieldRow &f : AFields)
        fields << OOFromOffice(f.Conv, ABridge.Get(AStruct, QLatin1String(f.Name)), f.EnumCount, f.EnumName);
    return fields;
}

TOOValue OONewStructValue(IOfficeBridge &ABridge, const QString &AOfficeType, const QList<TOOFieldRow> &AFields,
                          const TOOValue &AValue)
{
    const TOOValue sm = ABridge.CreateObject(QStringLiteral("com.sun.star.ServiceManager"));
    const TOOValue s = ABridge.NewStruct(sm, AOfficeType);
    const TOOValue::TArray &values = AValue.ToArray();
    // Using value(i) lets an array shorter than the table yield a default value for the remaining
    // fields instead of an index out of range.
    for (int i = 0; i < AFields.size(); ++i)
        ABridge.Set(s, QLatin1String(AFields[i].Name), OOToOffice(AFields[i].Conv, values.value(i)));
    return s;
}

namespace {
void CheckAccess(const char *AName, TOOAccess AAccess, TOOAccess ANeeded)
{
    // The access values are bits, so oaReadWrite (3) passes for either need. A failed read means
    // the property is write only, and the reverse.
    if ((AAccess & ANeeded) == 0)
        throw Exception(QStringLiteral("Property %1 is %2")
                            .arg(QLatin1String(AName),
                                 ANeeded == oaRead ? QStringLiteral("write only") : QStringLiteral("read only")));
}
} // namespace

TOOValue TOOPropertyObject::ReadProp(const char *AName, const char *AOffice, TOOConv AConv, TOOAccess AAccess,
                                     int AEnumCount, const char *AEnumName)
{
    // Checked before Target(), so a refused read makes no call to the suite.
    CheckAccess(AName, AAccess, oaRead);
    return OOFromOffice(AConv, FBridge.Get(Target(), QLatin1String(AOffice)), AEnumCount, AEnumName);
}

void TOOPropertyObject::WriteProp(const char *AName, const char *AOffice, TOOConv AConv, TOOAccess AAccess,
                                  bool ANotify, const TOOValue &AValue, const char *AStructType,
                                  const QList<TOOFieldRow> *AFields)
{
    CheckAccess(AName, AAccess, oaWrite);
    const TOOValue target = Target();
    // A struct type needs AFields as well, since it is dereferenced here; AConv is then ignored,
    // because each field has its own conversion.
    if (AStructType)
        FBridge.Set(target, QLatin1String(AOffice),
                    OONewStructValue(FBridge, QLatin1String(AStructType), *AFields, AValue));
    else
        FBridge.Set(target, QLatin1String(AOffice), OOToOffice(AConv, AValue));
    // Comes last, so the owner is told only after the suite has taken the value; an exception
    // above skips it.
    if (ANotify)
        DoChange();
}

// Returns a detached array of fields; changing it has no effect on the suite until it is written
// with WriteProp.
TOOValue TOOPropertyObject::ReadStructProp(const char *AName, const char *AOffice, TOOAccess AAccess,
                                           const QList<TOOFieldRow> &AFields)
{
    CheckAccess(AName, AAccess, oaRead);
    return OOReadStructValue(FBridge, FBridge.Get(Target(), QLatin1String(AOffice)), AFields);
}

} // namespace tlx

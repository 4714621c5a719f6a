#pragma once
// The property machinery of the office-suite wrappers. A wrapper class is
// one table of rows (property, C++ type, office name, conversion, access,
// notification): TLX_OO_DECLARE_PROP makes its accessors in the class and
// TLX_OO_ROW its entry in PropertyRows(), which tests walk. A struct is one
// table of fields in write order (TLX_OO_STRUCT). Conversions happen here,
// at the boundary: colours swap their first and third bytes, enumerations go
// by ordinal (an office value outside the members raises naming the type),
// `Emphasis` is mapped, an inverted Boolean is negated.

#include "reports/office_bridge.h"

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <type_traits>

namespace tlx {

enum TOOConv : int {
    ocString,
    ocInteger,
    ocRound, // a double of the suite read as a rounded integer
    ocDouble,
    ocBoolean,
    ocColor,
    ocEnum,
    ocEmphasis,
    ocInverted,
    ocStruct
};
enum TOOAccess : int { oaRead = 1, oaWrite = 2, oaReadWrite = 3 };

template <class T>
struct TOOEnumTraits;

// An enumeration that goes to the suite: its members and its name for the
// message of a value outside them.
#define TLX_OO_ENUM(Name, ...)                                                                                     \
    enum Name : int { __VA_ARGS__ };                                                                               \
    template <>                                                                                                    \
    struct TOOEnumTraits<Name>                                                                                     \
    {                                                                                                              \
        static constexpr const char *TypeName = #Name;                                                             \
        static constexpr int Count = int(std::initializer_list<Name>{__VA_ARGS__}.size());                         \
    };

// Colour between the program ($00BBGGRR) and the suite ($RRGGBB).
constexpr qint64 SwapColorBytes(qint64 AColor)
{
    return ((AColor & 0xFF) << 16) | (AColor & 0xFF00) | ((AColor >> 16) & 0xFF);
}

// The office suite's emphasis constant of a mark's ordinal, and back (-1
// when the value is none of them).
int EmphasisToOffice(int AOrdinal);
int EmphasisFromOffice(int AOfficeValue);

// A program value to the suite and back; AEnumCount and AEnumName check an
// enumeration read.
TOOValue OOToOffice(TOOConv AConv, const TOOValue &AValue);
TOOValue OOFromOffice(TOOConv AConv, const TOOValue &AValue, int AEnumCount = 0, const char *AEnumName = "");

template <class T>
TOOValue OOValueOf(const T &AValue)
{
    if constexpr (std::is_enum_v<T>)
        return TOOValue(int(AValue));
    else if constexpr (std::is_same_v<T, bool>)
        return TOOValue(AValue);
    else if constexpr (std::is_integral_v<T>)
        return TOOValue(qint64(AValue));
    else if constexpr (std::is_same_v<T, double>)
        return TOOValue(AValue);
    else if constexpr (std::is_same_v<T, QString>)
        return TOOValue(AValue);
    else
        return AValue.ToValue();
}

template <class T>
T OOValueAs(const TOOValue &AValue)
{
    if constexpr (std::is_enum_v<T>)
        return T(AValue.ToInt());
    else if constexpr (std::is_same_v<T, bool>)
        return AValue.ToBool();
    else if constexpr (std::is_integral_v<T>)
        return T(AValue.ToInt());
    else if constexpr (std::is_same_v<T, double>)
        return AValue.ToDouble();
    else if constexpr (std::is_same_v<T, QString>)
        return AValue.ToString();
    else
        return T::FromValue(AValue);
}

template <class T>
constexpr int OOEnumCount()
{
    if constexpr (std::is_enum_v<T>)
        return TOOEnumTraits<T>::Count;
    else
        return 0;
}

template <class T>
constexpr const char *OOEnumName()
{
    if constexpr (std::is_enum_v<T>)
        return TOOEnumTraits<T>::TypeName;
    else
        return "";
}

template <class T>
struct TOOStructTraits
{
    static constexpr bool IsStruct = false;
};

// A struct's value on the program side: a plain record of the field table,
// carried across the bridge as an array of its fields in write order.
struct TOOFieldRow
{
    const char *Name;
    TOOConv Conv;
    int EnumCount;
    const char *EnumName;
};

// One struct record type: fields, office type, array form.
#define TLX_OO_FIELD_DECLARE(Name, Type, Conv) Type Name{};
#define TLX_OO_FIELD_ROW(Name, Type, Conv) TOOFieldRow{#Name, Conv, OOEnumCount<Type>(), OOEnumName<Type>()},
#define TLX_OO_FIELD_TO(Name, Type, Conv) a << OOValueOf<Type>(Name);
#define TLX_OO_FIELD_FROM(Name, Type, Conv) r.Name = OOValueAs<Type>(AValue.ToArray().value(i++));
#define TLX_OO_FIELD_EQ(Name, Type, Conv) &&Name == AOther.Name
#define TLX_OO_STRUCT(Record, OfficeType, FIELDS)                                                                  \
    struct Record                                                                                                  \
    {                                                                                                              \
        FIELDS(TLX_OO_FIELD_DECLARE)                                                                               \
        static constexpr const char *OfficeTypeName = OfficeType;                                                  \
        static const QList<TOOFieldRow> &Fields()                                                                  \
        {                                                                                                          \
            static const QList<TOOFieldRow> rows{FIELDS(TLX_OO_FIELD_ROW)};                                        \
            return rows;                                                                                           \
        }                                                                                                          \
        TOOValue ToValue() const                                                                                   \
        {                                                                                                          \
            TOOValue::TArray a;                                                                                    \
            FIELDS(TLX_OO_FIELD_TO)                                                                                \
            return a;                                                                                              \
        }                                                                                                          \
        static Record FromValue(const TOOValue &AValue)                                                            \
        {                                                                                                          \
            Record r;                                                                                              \
            int i = 0;                                                                                             \
            FIELDS(TLX_OO_FIELD_FROM)                                                                              \
            (void)i;                                                                                               \
            return r;                                                                                              \
        }                                                                                                          \
        bool operator==(const Record &AOther) const { return true FIELDS(TLX_OO_FIELD_EQ); }                       \
    };                                                                                                             \
    template <>                                                                                                    \
    struct TOOStructTraits<Record>                                                                                 \
    {                                                                                                              \
        static constexpr bool IsStruct = true;                                                                     \
    };

#define TLX_OO_BORDER_LINE_FIELDS(F)                                                                               \
    F(Color, int, ocColor) F(InnerLineWidth, int, ocInteger) F(OuterLineWidth, int, ocInteger)                     \
    F(LineDistance, int, ocInteger)
TLX_OO_STRUCT(TOpenBorderLine, "com.sun.star.table.BorderLine", TLX_OO_BORDER_LINE_FIELDS)

#define TLX_OO_POINT_FIELDS(F) F(X, int, ocInteger) F(Y, int, ocInteger)
TLX_OO_STRUCT(TOpenPoint, "com.sun.star.awt.Point", TLX_OO_POINT_FIELDS)

#define TLX_OO_SIZE_FIELDS(F) F(Width, int, ocInteger) F(Height, int, ocInteger)
TLX_OO_STRUCT(TOpenSize, "com.sun.star.awt.Size", TLX_OO_SIZE_FIELDS)

#define TLX_OO_RECT_FIELDS(F) F(X, int, ocInteger) F(Y, int, ocInteger) F(Width, int, ocInteger) F(Height, int, ocInteger)
TLX_OO_STRUCT(TOpenRect, "com.sun.star.awt.Rectangle", TLX_OO_RECT_FIELDS)

#define TLX_OO_RANGE_ADDRESS_FIELDS(F)                                                                             \
    F(Sheet, int, ocInteger) F(StartColumn, int, ocInteger) F(StartRow, int, ocInteger)                            \
    F(EndColumn, int, ocInteger) F(EndRow, int, ocInteger)
TLX_OO_STRUCT(TOpenRangeAddress, "com.sun.star.table.CellRangeAddress", TLX_OO_RANGE_ADDRESS_FIELDS)

TLX_OO_ENUM(TOpenSF, osfNone, osfTopLeft, osfTopRight, osfBottomLeft, osfBottomRight)
#define TLX_OO_SHADOW_FORMAT_FIELDS(F)                                                                             \
    F(Location, TOpenSF, ocEnum) F(ShadowWidth, int, ocInteger) F(IsTransparent, bool, ocBoolean)                  \
    F(Color, int, ocColor)
TLX_OO_STRUCT(TOpenShadowFormat, "com.sun.star.table.ShadowFormat", TLX_OO_SHADOW_FORMAT_FIELDS)

// A struct of the suite read field by field, and a new one written.
TOOValue OOReadStructValue(IOfficeBridge &ABridge, const TOOValue &AStruct, const QList<TOOFieldRow> &AFields);
TOOValue OONewStructValue(IOfficeBridge &ABridge, const QString &AOfficeType, const QList<TOOFieldRow> &AFields,
                          const TOOValue &AValue);

template <class T>
const QList<TOOFieldRow> *OOFieldsOf()
{
    if constexpr (TOOStructTraits<T>::IsStruct)
        return &T::Fields();
    else
        return nullptr;
}

// One row of a wrapper's table, with type-erased accessors taking and
// giving the program-side value.
template <class C>
struct TOOPropertyRow
{
    const char *Name;
    const char *OfficeName;
    TOOConv Conv;
    TOOAccess Access;
    bool Notify;
    int EnumCount;
    // A struct's fields, in write order; null for other rows.
    const QList<TOOFieldRow> *Fields;
    std::function<TOOValue(C &)> Read;
    std::function<void(C &, const TOOValue &)> Write;
};

// The base of every wrapper that forwards its properties to one suite
// object. ClearObjects forgets the reference; DoChange tells the owner.
class TOOPropertyObject
{
public:
    explicit TOOPropertyObject(IOfficeBridge &ABridge) : FBridge(ABridge) {}
    virtual ~TOOPropertyObject() = default;
    TOOPropertyObject(const TOOPropertyObject &) = delete;
    TOOPropertyObject &operator=(const TOOPropertyObject &) = delete;

    virtual void ClearObjects() { FObj = TOOValue(); }
    void Point(const TOOValue &AObj) { FObj = AObj; }
    const TOOValue &Obj() const { return FObj; }
    IOfficeBridge &Bridge() const { return FBridge; }
    void SetOnChange(std::function<void(TOOPropertyObject *)> AOnChange) { FOnChange = std::move(AOnChange); }

    // Table accessors: the office value converted both ways.
    TOOValue ReadProp(const char *AName, const char *AOffice, TOOConv AConv, TOOAccess AAccess, int AEnumCount,
                      const char *AEnumName);
    void WriteProp(const char *AName, const char *AOffice, TOOConv AConv, TOOAccess AAccess, bool ANotify,
                   const TOOValue &AValue, const char *AStructType = nullptr,
                   const QList<TOOFieldRow> *AFields = nullptr);
    TOOValue ReadStructProp(const char *AName, const char *AOffice, TOOAccess AAccess,
                            const QList<TOOFieldRow> &AFields);

protected:
    // The object a property is read from and written to (a descendant may
    // reach it through another object).
    virtual TOOValue Target() { return FObj; }
    virtual void DoChange()
    {
        if (FOnChange)
            FOnChange(this);
    }
    TOOValue NewServiceManager() { return FBridge.CreateObject(QStringLiteral("com.sun.star.ServiceManager")); }

    IOfficeBridge &FBridge;
    TOOValue FObj;

private:
    std::function<void(TOOPropertyObject *)> FOnChange;
};

template <class T>
TOOValue OOReadTyped(TOOPropertyObject &AObj, const char *AName, const char *AOffice, TOOConv AConv, TOOAccess AAccess)
{
    if constexpr (TOOStructTraits<T>::IsStruct)
        return AObj.ReadStructProp(AName, AOffice, AAccess, T::Fields());
    else
        return AObj.ReadProp(AName, AOffice, AConv, AAccess, OOEnumCount<T>(), OOEnumName<T>());
}

template <class T>
void OOWriteTyped(TOOPropertyObject &AObj, const char *AName, const char *AOffice, TOOConv AConv, TOOAccess AAccess,
                  bool ANotify, const TOOValue &AValue)
{
    if constexpr (TOOStructTraits<T>::IsStruct)
        AObj.WriteProp(AName, AOffice, AConv, AAccess, ANotify, AValue, T::OfficeTypeName, &T::Fields());
    else
        AObj.WriteProp(AName, AOffice, AConv, AAccess, ANotify, AValue);
}

// In a class body: the accessors of one row.
#define TLX_OO_DECLARE_PROP(Name, Type, Office, Conv, Access, Notify)                                              \
    Type Name() { return OOValueAs<Type>(OOReadTyped<Type>(*this, #Name, Office, Conv, Access)); }                 \
    void Set##Name(const Type &AValue) { OOWriteTyped<Type>(*this, #Name, Office, Conv, Access, Notify, OOValueOf<Type>(AValue)); }

// In PropertyRows(): the row with its accessors, class C.
#define TLX_OO_ROW(Name, Type, Office, Conv, Access, Notify)                                                       \
    TOOPropertyRow<C>{#Name,                                                                                       \
                      Office,                                                                                      \
                      Conv,                                                                                        \
                      Access,                                                                                      \
                      Notify,                                                                                      \
                      OOEnumCount<Type>(),                                                                         \
                      OOFieldsOf<Type>(),                                                                          \
                      [](C &o) { return OOValueOf<Type>(o.Name()); },                                              \
                      [](C &o, const TOOValue &v) { o.Set##Name(OOValueAs<Type>(v)); }},

// The rows of a class whose table macro is TABLE.
#define TLX_OO_DEFINE_ROWS(Class, TABLE)                                                                           \
    const QList<TOOPropertyRow<Class>> &Class::PropertyRows()                                                      \
    {                                                                                                              \
        using C = Class;                                                                                           \
        static const QList<TOOPropertyRow<C>> rows{TABLE(TLX_OO_ROW)};                                             \
        return rows;                                                                                               \
    }

} // namespace tlx

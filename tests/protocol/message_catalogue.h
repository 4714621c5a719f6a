// Test cases made from a unit's field table, so that the values every
// class must carry are read from the same .def that made the class.
//
// Included only by support_message_catalogue.cpp, once per unit, with
// TLX_MESSAGE_UNIT naming its .def and TLX_CATALOGUE_UNIT a C++ name for
// the unit; that defines Fill()/Same() for every class of the unit and
// catalogue_<unit>::Cases().

#ifndef TLX_MESSAGE_UNIT
#error "TLX_MESSAGE_UNIT must name the unit's .def file"
#endif
#ifndef TLX_CATALOGUE_UNIT
#error "TLX_CATALOGUE_UNIT must name the unit"
#endif

#ifndef TLX_TESTS_MESSAGE_CATALOGUE_ONCE
#define TLX_TESTS_MESSAGE_CATALOGUE_ONCE

#include "support_message_catalogue.h"

namespace tlx::catalogue {

// A value unlike the default and unlike the other fields of the message:
// negative numbers take the five-byte varint, large unsigned ones too.
inline int32_t IntValue(uint32_t ANo, uint32_t ASeed)
{
    // Field 2 with seed 1 gives 2001, field 3 gives -3001: odd field numbers turn negative, so
    // both signs are met.
    const int32_t v = int32_t(ANo * 1000 + ASeed);
    return (ANo % 2) ? -v : v;
}
inline uint32_t UIntValue(uint32_t ANo, uint32_t ASeed)
{
    // Odd field numbers get the top bit, even ones stay small: field 3 with seed 1 gives
    // 0x80000000 + 3001, field 2 gives 201.
    return (ANo % 2) ? 0x80000000u + ANo * 1000 + ASeed : ANo * 100 + ASeed;
}
inline uint32_t Fixed32Value(uint32_t ANo, uint32_t ASeed)
{
    return 0xA5000000u + ANo * 16 + ASeed;
}
template <class E> E EnumValue(uint32_t ANo, uint32_t ASeed)
{
    // Bytes beyond the last member are legal: a device may send them.
    return static_cast<E>(uint8_t(1 + (ANo * 7 + ASeed) % 250));
}
inline QByteArray StringValue(uint32_t ANo, uint32_t ASeed)
{
    // The tail holds characters that JSON must escape, a backslash, a quote and a tab, and then a
    // two-byte UTF-8 letter.
    return "s" + QByteArray::number(ANo) + "-" + QByteArray::number(ASeed) + "\\/\"\t\xD0\xB6";
}
inline QByteArray BytesValue(uint32_t ANo, uint32_t ASeed)
{
    // The length is given because the text begins with a zero byte, at which a plain C string
    // would end. Field 2 with seed 1 gives the bytes 00 FF 02 01.
    return QByteArray("\x00\xFF", 2) + char(ANo) + char(ASeed);
}
inline QByteArray SecretValue(uint32_t ANo, uint32_t ASeed)
{
    // Field 2 with seed 1 gives pw2x1Q; the letters keep the two numbers from running together.
    return "pw" + QByteArray::number(ANo) + "x" + QByteArray::number(ASeed) + "Q";
}

} // namespace tlx::catalogue

// Filling one field, by kind.
#define TLX_CAT_FILL_INT32(No, Name, Type) AMsg.Set##Name(::tlx::catalogue::IntValue(No, ASeed));
#define TLX_CAT_FILL_UINT32(No, Name, Type) AMsg.Set##Name(::tlx::catalogue::UIntValue(No, ASeed));
#define TLX_CAT_FILL_FIXED32(No, Name, Type) AMsg.Set##Name(::tlx::catalogue::Fixed32Value(No, ASeed));
#define TLX_CAT_FILL_ENUM(No, Name, Type) AMsg.Set##Name(::tlx::catalogue::EnumValue<Type>(No, ASeed));
// True is the only value besides false, so field number and seed play no part.
#define TLX_CAT_FILL_BOOL(No, Name, Type) AMsg.Set##Name(true);
#define TLX_CAT_FILL_STRING(No, Name, Type) AMsg.Set##Name(::tlx::catalogue::StringValue(No, ASeed));
#define TLX_CAT_FILL_BYTES(No, Name, Type) AMsg.Set##Name(::tlx::catalogue::BytesValue(No, ASeed));
#define TLX_CAT_FILL_SECRET(No, Name, Type) AMsg.Set##Name(::tlx::catalogue::SecretValue(No, ASeed));
// The nested message is filled with the next seed, so that its numbers and texts differ from those
// of its parent. Fill calls itself down the nesting and would not end for a message type that
// contained itself.
#define TLX_CAT_FILL_MESSAGE(No, Name, Type) \
    { auto e = New##Type##Message(); Fill(*e, ASeed + 1); AMsg.Set##Name(e); }
// Clearing first keeps the count at two when a message is filled again. The elements get the seeds
// ASeed + 1 and ASeed + 2, so swapped numbers or texts show up as a difference.
#define TLX_CAT_FILL_REPEATED(No, Name, Type) \
    AMsg.Get##Name().clear(); \
    for (uint32_t i = 1; i <= 2; ++i) { auto e = New##Type##Message(); Fill(*e, ASeed + i); AMsg.Get##Name().append(e); }

// Comparing one field, by kind.
#define TLX_CAT_SAME_VALUE(Name) \
    if (!(A.Get##Name() == B.Get##Name())) { AWhy = QStringLiteral(#Name); return false; }
#define TLX_CAT_SAME_INT32(Name, Type) TLX_CAT_SAME_VALUE(Name)
#define TLX_CAT_SAME_UINT32(Name, Type) TLX_CAT_SAME_VALUE(Name)
#define TLX_CAT_SAME_FIXED32(Name, Type) TLX_CAT_SAME_VALUE(Name)
#define TLX_CAT_SAME_ENUM(Name, Type) TLX_CAT_SAME_VALUE(Name)
#define TLX_CAT_SAME_BOOL(Name, Type) TLX_CAT_SAME_VALUE(Name)
#define TLX_CAT_SAME_STRING(Name, Type) TLX_CAT_SAME_VALUE(Name)
#define TLX_CAT_SAME_BYTES(Name, Type) TLX_CAT_SAME_VALUE(Name)
#define TLX_CAT_SAME_SECRET(Name, Type) TLX_CAT_SAME_VALUE(Name)
// Two null pointers are equal, and one null is a difference. The path is put together on the way
// back, as in Outer/Inner; AWhy should come in empty, since a null mismatch puts the name before
// whatever it held.
#define TLX_CAT_SAME_MESSAGE(Name, Type) \
    if (bool(A.Get##Name()) != bool(B.Get##Name()) \
        || (A.Get##Name() && !Same(*A.Get##Name(), *B.Get##Name(), AWhy))) { \
        AWhy = QStringLiteral(#Name "/") + AWhy; return false; }
// The counts are compared first, so that index i exists in both lists.
#define TLX_CAT_SAME_REPEATED(Name, Type) \
    if (A.Get##Name().size() != B.Get##Name().size()) { AWhy = QStringLiteral(#Name " count"); return false; } \
    for (qsizetype i = 0; i < A.Get##Name().size(); ++i) \
        if (!Same(*A.Get##Name()[i], *B.Get##Name()[i], AWhy)) { \
            AWhy = QStringLiteral(#Name "[%1]/").arg(i) + AWhy; return false; }

// Collecting SECRET values.
#define TLX_CAT_SECRET_INT32(No)
#define TLX_CAT_SECRET_UINT32(No)
#define TLX_CAT_SECRET_FIXED32(No)
#define TLX_CAT_SECRET_ENUM(No)
#define TLX_CAT_SECRET_BOOL(No)
#define TLX_CAT_SECRET_STRING(No)
#define TLX_CAT_SECRET_BYTES(No)
// Secrets inside nested messages are not gathered, only those of the message's own fields.
#define TLX_CAT_SECRET_MESSAGE(No)
#define TLX_CAT_SECRET_REPEATED(No)
#define TLX_CAT_SECRET_SECRET(No) c.Secrets << ::tlx::catalogue::SecretValue(No, 1);

#endif // TLX_TESTS_MESSAGE_CATALOGUE_ONCE

namespace tlx {

// From here on the text is expanded at each inclusion. The table is read three times, for Fill,
// for Same and for Cases, each time with the three macros defined anew.
#define TLX_MESSAGE_BEGIN(N) \
    [[maybe_unused]] void Fill(T##N##Message &AMsg, uint32_t ASeed) \
    { \
        (void)ASeed;
#define TLX_FIELD(No, Kind, Name, Json, Type) TLX_CAT_FILL_##Kind(No, Name, Type)
#define TLX_MESSAGE_END(N) }
#include TLX_MESSAGE_UNIT
#undef TLX_MESSAGE_BEGIN
#undef TLX_FIELD
#undef TLX_MESSAGE_END

// The comparison stops at the first difference in table order, so AWhy names one field only.
#define TLX_MESSAGE_BEGIN(N) \
    [[maybe_unused]] bool Same(const T##N##Message &A, const T##N##Message &B, QString &AWhy) \
    { \
        (void)A; (void)B; (void)AWhy;
#define TLX_FIELD(No, Kind, Name, Json, Type) TLX_CAT_SAME_##Kind(Name, Type)
#define TLX_MESSAGE_END(N) return true; }
#include TLX_MESSAGE_UNIT
#undef TLX_MESSAGE_BEGIN
#undef TLX_FIELD
#undef TLX_MESSAGE_END

namespace TLX_CATALOGUE_UNIT {

inline std::vector<catalogue::TCase> Cases()
{
    std::vector<catalogue::TCase> v;
// The casts are not checked, so both messages given to Same must be of this very class. Each
// message gets its own block and with it a fresh c.
#define TLX_MESSAGE_BEGIN(N) \
    { \
        catalogue::TCase c; \
        c.Name = QStringLiteral(#N); \
        c.MakeEmpty = [] { return IMessage(New##N##Message()); }; \
        c.MakeFilled = [](uint32_t ASeed) { auto m = New##N##Message(); Fill(*m, ASeed); return IMessage(m); }; \
        c.Same = [](const TMessage &A, const TMessage &B, QString &AWhy) { \
            return Same(static_cast<const T##N##Message &>(A), static_cast<const T##N##Message &>(B), AWhy); };
#define TLX_FIELD(No, Kind, Name, Json, Type) \
        c.Keys << QStringLiteral(Json); \
        TLX_CAT_SECRET_##Kind(No)
#define TLX_MESSAGE_END(N) \
        v.push_back(c); \
    }
#include TLX_MESSAGE_UNIT
#undef TLX_MESSAGE_BEGIN
#undef TLX_FIELD
#undef TLX_MESSAGE_END
    return v;
}

} // namespace TLX_CATALOGUE_UNIT
} // namespace tlx

#undef TLX_MESSAGE_UNIT
#undef TLX_CATALOGUE_UNIT

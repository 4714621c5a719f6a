// Defines the factories and codec operations of one unit's field table
// (no include guard: included once, by the unit's .cpp). Before including
// it, define TLX_MESSAGE_UNIT as the path of the unit's .def file.

#ifndef TLX_MESSAGE_UNIT
#error "TLX_MESSAGE_UNIT must name the unit's .def file"
#endif

#include "protocol/proto_message_codec.h"

namespace tlx {

// The constructor is private and the factory is a friend, so the object is made with a plain new;
// std::make_shared could not reach the constructor. VisitFields is opened here and closed by
// TLX_MESSAGE_END. S is deduced as the const or the non-const class, which lets one body serve
// both the readers and the const writers.
#define TLX_MESSAGE_BEGIN(N) \
    I##N##Message New##N##Message() { return I##N##Message(new T##N##Message); } \
    template <class S, class V> void T##N##Message::VisitFields(S &ASelf, V &AVisitor) \
    {
// Each table row becomes one visitor call, in table order and with no early exit, so a reader is
// handed the rows of other field numbers too.
#define TLX_FIELD(No, Kind, Name, Json, Type) \
        AVisitor(uint32_t(No), Json, ASelf.F##Name, TLX_TAG_##Kind(Type));
// All operations walk the same rows, so size and output cover the same fields in the same order.
// For varint and length-delimited fields, Found left false makes ReadFromBuffer skip the value.
#define TLX_MESSAGE_END(N) \
    } \
    bool T##N##Message::ReadLengthDelimitedField(uint32_t AFieldNumber, TProtoBuffer &ABuf) \
    { \
        proto_detail::TReadLengthDelimited v{AFieldNumber, ABuf}; \
        VisitFields(*this, v); \
        return v.Found; \
    } \
    bool T##N##Message::ReadVarintField(uint32_t AFieldNumber, TProtoBuffer &ABuf) \
    { \
        proto_detail::TReadVarint v{AFieldNumber, ABuf}; \
        VisitFields(*this, v); \
        return v.Found; \
    } \
    bool T##N##Message::ReadFixed32Field(uint32_t AFieldNumber, uint32_t AValue) \
    { \
        proto_detail::TReadFixed32 v{AFieldNumber, AValue}; \
        VisitFields(*this, v); \
        return v.Found; \
    } \
    uint32_t T##N##Message::GetMessageSize() const \
    { \
        proto_detail::TSize v; \
        VisitFields(*this, v); \
        return v.Size; \
    } \
    void T##N##Message::WriteToBuffer(TProtoBuffer &ABuf) const \
    { \
        proto_detail::TWrite v{ABuf}; \
        VisitFields(*this, v); \
    } \
    void T##N##Message::AppendJson(QByteArray &AOut, bool AFullObj) const \
    { \
        AOut += '{'; \
        proto_detail::TJson v{AOut, AFullObj}; \
        VisitFields(*this, v); \
        AOut += '}'; \
    } \
    QString T##N##Message::ToJson(bool AFullObj) const \
    { \
        QByteArray text; \
        AppendJson(text, AFullObj); \
        return QString::fromUtf8(text); \
    }
#include TLX_MESSAGE_UNIT
#undef TLX_MESSAGE_BEGIN
#undef TLX_FIELD
#undef TLX_MESSAGE_END

} // namespace tlx

#undef TLX_MESSAGE_UNIT

// Declares the message classes of one unit's field table (no include
// guard: included once per unit). Before including it, define
// TLX_MESSAGE_UNIT as the path of the unit's .def file. See proto_message.h.

#ifndef TLX_MESSAGE_UNIT
#error "TLX_MESSAGE_UNIT must name the unit's .def file"
#endif

#include "protocol/proto_message.h"

namespace tlx {

// First pass: every class, its interface type and its factory, so that a
// nested field may name a message listed later in the table.
#define TLX_MESSAGE_BEGIN(N) \
    class T##N##Message; \
    using I##N##Message = std::shared_ptr<T##N##Message>; \
    I##N##Message New##N##Message();
#define TLX_FIELD(No, Kind, Name, Json, Type)
#define TLX_MESSAGE_END(N)
#include TLX_MESSAGE_UNIT
#undef TLX_MESSAGE_BEGIN
#undef TLX_FIELD
#undef TLX_MESSAGE_END

// Second pass: the classes.
#define TLX_MESSAGE_BEGIN(N) \
    class T##N##Message final : public TMessage \
    { \
        friend I##N##Message New##N##Message(); \
    public: \
        bool ReadLengthDelimitedField(uint32_t AFieldNumber, TProtoBuffer &ABuf) override; \
        bool ReadVarintField(uint32_t AFieldNumber, TProtoBuffer &ABuf) override; \
        bool ReadFixed32Field(uint32_t AFieldNumber, uint32_t AValue) override; \
        uint32_t GetMessageSize() const override; \
        void WriteToBuffer(TProtoBuffer &ABuf) const override; \
        QString ToJson(bool AFullObj) const override; \
        void AppendJson(QByteArray &AOut, bool AFullObj) const override; \
        const char *ClassName() const override { return "T" #N "Message"; } \
    private: \
        template <class S, class V> static void VisitFields(S &ASelf, V &AVisitor); \
        T##N##Message() = default;
#define TLX_FIELD(No, Kind, Name, Json, Type) \
    public: \
        TLX_ACCESS_##Kind(Name, Type) \
    private: \
        TLX_STORAGE_##Kind(Type) F##Name{};
#define TLX_MESSAGE_END(N) \
    };
#include TLX_MESSAGE_UNIT
#undef TLX_MESSAGE_BEGIN
#undef TLX_FIELD
#undef TLX_MESSAGE_END

} // namespace tlx

#undef TLX_MESSAGE_UNIT

#pragma once
// How the message classes are made. Every message unit writes its
// messages once, as a field table in a .def file:
//
//   TLX_MESSAGE_BEGIN(HelloFromDev)
//     TLX_FIELD(1, INT32,    DeviceId, "device_id", int32_t)
//     TLX_FIELD(7, ENUM,     Devtype,  "devtype",   TDevType)
//     TLX_FIELD(8, MESSAGE,  Inner,    "inner",     SomeOther)  // nested
//     TLX_FIELD(9, REPEATED, Items,    "items",     ItemType)   // list
//   TLX_MESSAGE_END(HelloFromDev)
//
// The unit's header declares its enumerations and then defines
// TLX_MESSAGE_UNIT as the .def's include path and includes
// "protocol/proto_declare.h"; its .cpp does the same with
// "protocol/proto_define.h". That yields THelloFromDevMessage (a TMessage)
// with FDeviceId, GetDeviceId()/SetDeviceId() (a repeated field has a getter
// only, returning the list to fill), IHelloFromDevMessage (a shared_ptr)
// and the factory NewHelloFromDevMessage(), the only way to make one.
//
// Kinds: INT32 (int32_t), UINT32 (uint32_t), FIXED32 (uint32_t), ENUM (an
// enum with uint8_t underlying type), BOOL (bool), STRING and BYTES
// (QByteArray), SECRET (a QByteArray string sent as it is but shown in the
// JSON text only as a fixed mask: passwords never reach a log), MESSAGE
// (another message's name), REPEATED (the element message's name). Fields are listed in field-number order: that is the
// order on the wire and in the JSON text. All classes of a unit are
// forward-declared before any is defined, so a nested field may name a
// message that the table lists later; a message of another unit needs that
// unit's header included first.

#include "protocol/proto_lib.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <memory>

namespace tlx {
namespace proto_detail {

// One tag per field kind: the codec's visitors overload on them.
struct KInt32 {};
struct KUInt32 {};
struct KFixed32 {};
struct KEnum {};
struct KBool {};
struct KString {};
struct KBytes {};
struct KSecret {};
template <class M> struct KMessage { std::shared_ptr<M> (*Factory)(); };
template <class M> struct KRepeated { std::shared_ptr<M> (*Factory)(); };

} // namespace proto_detail
} // namespace tlx

// Storage type of a field, by kind.
#define TLX_STORAGE_INT32(Type) Type
#define TLX_STORAGE_UINT32(Type) Type
#define TLX_STORAGE_FIXED32(Type) Type
#define TLX_STORAGE_ENUM(Type) Type
#define TLX_STORAGE_BOOL(Type) Type
#define TLX_STORAGE_STRING(Type) Type
#define TLX_STORAGE_BYTES(Type) Type
#define TLX_STORAGE_SECRET(Type) Type
#define TLX_STORAGE_MESSAGE(M) I##M##Message
#define TLX_STORAGE_REPEATED(M) QList<I##M##Message>

// Accessors of a field, by kind.
#define TLX_ACCESS_BY_VALUE(Name, Type) \
    Type Get##Name() const { return F##Name; } \
    void Set##Name(Type AValue) { F##Name = AValue; }
#define TLX_ACCESS_BY_REF(Name, Type) \
    const Type &Get##Name() const { return F##Name; } \
    void Set##Name(const Type &AValue) { F##Name = AValue; }
#define TLX_ACCESS_INT32(Name, Type) TLX_ACCESS_BY_VALUE(Name, Type)
#define TLX_ACCESS_UINT32(Name, Type) TLX_ACCESS_BY_VALUE(Name, Type)
#define TLX_ACCESS_FIXED32(Name, Type) TLX_ACCESS_BY_VALUE(Name, Type)
#define TLX_ACCESS_ENUM(Name, Type) TLX_ACCESS_BY_VALUE(Name, Type)
#define TLX_ACCESS_BOOL(Name, Type) TLX_ACCESS_BY_VALUE(Name, Type)
#define TLX_ACCESS_STRING(Name, Type) TLX_ACCESS_BY_REF(Name, Type)
#define TLX_ACCESS_BYTES(Name, Type) TLX_ACCESS_BY_REF(Name, Type)
#define TLX_ACCESS_SECRET(Name, Type) TLX_ACCESS_BY_REF(Name, Type)
#define TLX_ACCESS_MESSAGE(Name, M) TLX_ACCESS_BY_VALUE(Name, I##M##Message)
#define TLX_ACCESS_REPEATED(Name, M) \
    QList<I##M##Message> &Get##Name() { return F##Name; } \
    const QList<I##M##Message> &Get##Name() const { return F##Name; }

// Kind tag of a field, as the codec sees it.
#define TLX_TAG_INT32(Type) ::tlx::proto_detail::KInt32{}
#define TLX_TAG_UINT32(Type) ::tlx::proto_detail::KUInt32{}
#define TLX_TAG_FIXED32(Type) ::tlx::proto_detail::KFixed32{}
#define TLX_TAG_ENUM(Type) ::tlx::proto_detail::KEnum{}
#define TLX_TAG_BOOL(Type) ::tlx::proto_detail::KBool{}
#define TLX_TAG_STRING(Type) ::tlx::proto_detail::KString{}
#define TLX_TAG_BYTES(Type) ::tlx::proto_detail::KBytes{}
#define TLX_TAG_SECRET(Type) ::tlx::proto_detail::KSecret{}
#define TLX_TAG_MESSAGE(M) ::tlx::proto_detail::KMessage<T##M##Message>{&New##M##Message}
#define TLX_TAG_REPEATED(M) ::tlx::proto_detail::KRepeated<T##M##Message>{&New##M##Message}

// A payload whose command exists but whose fields no device fixes. The
// type gives the command's send operation its parameter; it has no
// factory, so the only value a caller can pass is none, and the command
// then goes out without payload. Used inside namespace tlx.
#define TLX_MESSAGE_INTERFACE(N) \
    class T##N##Message : public TMessage \
    { \
    protected: \
        T##N##Message() = default; \
    }; \
    using I##N##Message = std::shared_ptr<T##N##Message>;

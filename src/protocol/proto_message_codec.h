/*
 * Sizes, writes, reads and prints a message's fields, with the overload for each field picked by
 * its kind tag. TSize and TWrite leave out the same values (zero, empty, null), so a buffer
 * allocated from the size is filled exactly; change one and the other must follow. The two read
 * visitors work the other way round: each holds the number of one field found on the wire and acts
 * on the table entry that matches. All but TSize and TReadFixed32 work on a buffer they only refer
 * to, so that buffer must outlive them.
 */
#pragma once
// The codec shared by every message class: one visitor per operation,
// called once per field of a table with the field number, the JSON key,
// the stored value and the kind tag. Included only by the message units'
// .cpp files, through proto_define.h.

#include "protocol/proto_message.h"

#include <QString>

#include <type_traits>

namespace tlx {
namespace proto_detail {

// Protocol Buffers wire types. They tell a reader how the value behind a key is laid out, so it
// can step over a field it does not know.
constexpr uint32_t WireVarint = 0;
constexpr uint32_t WireLengthDelimited = 2;
constexpr uint32_t WireFixed32 = 5;

// Going through uint8_t keeps the result within 0 to 255, so an ordinal takes at most two varint
// bytes.
template <class E> uint32_t EnumOrdinal(E AValue)
{
    static_assert(std::is_enum_v<E> && sizeof(E) == 1, "an ENUM field needs an enum with uint8_t storage");
    return uint32_t(static_cast<uint8_t>(AValue));
}

// Adds up the payload bytes that TWrite will produce for the same fields. Size is not cleared
// between runs, so each message needs a fresh object.
struct TSize
{
    uint32_t Size = 0;

    void Varint(uint32_t ANo, uint32_t AValue)
    {
        // Zero is the default and is not sent. Field 1 with the value 300 counts three bytes: one
        // for the key and two for the value.
        if (AValue != 0)
            Size += KeySize(ANo) + VarintSize(AValue);
    }
    // A negative number is sent as its 32-bit pattern: -1 becomes 0xFFFFFFFF, which takes five
    // bytes of seven bits each.
    void operator()(uint32_t ANo, const char *, int32_t AValue, KInt32) { Varint(ANo, uint32_t(AValue)); }
    void operator()(uint32_t ANo, const char *, uint32_t AValue, KUInt32) { Varint(ANo, AValue); }
    template <class E> void operator()(uint32_t ANo, const char *, E AValue, KEnum) { Varint(ANo, EnumOrdinal(AValue)); }
    void operator()(uint32_t ANo, const char *, bool AValue, KBool) { Varint(ANo, AValue ? 1 : 0); }
    void operator()(uint32_t ANo, const char *, uint32_t AValue, KFixed32)
    {
        if (AValue != 0)
            Size += KeySize(ANo) + 4;
    }
    template <class K> void operator()(uint32_t ANo, const char *, const QByteArray &AValue, K)
    {
        // The open template parameter K takes every byte-array kind; the assertion stops a new
        // kind from being sent as a string unnoticed.
        static_assert(std::is_same_v<K, KString> || std::is_same_v<K, KBytes> || std::is_same_v<K, KSecret>);
        if (!AValue.isEmpty())
            Size += KeySize(ANo) + LengthDelimitedSize(uint32_t(AValue.size()));
    }
    template <class M> void operator()(uint32_t ANo, const char *, const std::shared_ptr<M> &AValue, KMessage<M>)
    {
        // Null means absent. A message that is present but has nothing set still costs its key and
        // a zero length, so the reader can tell the two apart.
        if (AValue)
            Size += KeySize(ANo) + LengthDelimitedSize(AValue->GetMessageSize());
    }
    template <class M>
    void operator()(uint32_t ANo, const char *, const QList<std::shared_ptr<M>> &AValue, KRepeated<M>)
    {
        // Null elements are left out here and in TWrite, so a list of three with one null arrives
        // as two.
        for (const auto &e : AValue)
            if (e)
                Size += KeySize(ANo) + LengthDelimitedSize(e->GetMessageSize());
    }
};

// Once Buf.Error is set, the remaining fields write nothing; the caller has to test it after the
// last field.
struct TWrite
{
    TProtoBuffer &Buf;

    // The field number sits above the three wire type bits: field 7 as a varint gives 0x38. From
    // field 16 on, a key takes two bytes.
    void Key(uint32_t ANo, uint32_t AWire) { WriteVarint(Buf, (ANo << 3) | AWire); }
    void Varint(uint32_t ANo, uint32_t AValue)
    {
        if (Buf.Error || AValue == 0)
            return;
        Key(ANo, WireVarint);
        WriteVarint(Buf, AValue);
    }
    void operator()(uint32_t ANo, const char *, int32_t AValue, KInt32) { Varint(ANo, uint32_t(AValue)); }
    void operator()(uint32_t ANo, const char *, uint32_t AValue, KUInt32) { Varint(ANo, AValue); }
    template <class E> void operator()(uint32_t ANo, const char *, E AValue, KEnum) { Varint(ANo, EnumOrdinal(AValue)); }
    void operator()(uint32_t ANo, const char *, bool AValue, KBool) { Varint(ANo, AValue ? 1 : 0); }
    void operator()(uint32_t ANo, const char *, uint32_t AValue, KFixed32)
    {
        if (Buf.Error || AValue == 0)
            return;
        Key(ANo, WireFixed32);
        WriteFixed32(Buf, AValue);
    }
    template <class K> void operator()(uint32_t ANo, const char *, const QByteArray &AValue, K)
    {
        if (Buf.Error || AValue.isEmpty())
            return;
        Key(ANo, WireLengthDelimited);
        // Only the key is written here, so the length prefix that TSize counted has to come from
        // WriteBytes, and for nested messages from WriteMessage.
        WriteBytes(Buf, AValue);
    }
    template <class M> void operator()(uint32_t ANo, const char *, const std::shared_ptr<M> &AValue, KMessage<M>)
    {
        if (Buf.Error || !AValue)
            return;
        Key(ANo, WireLengthDelimited);
        WriteMessage(Buf, *AValue);
    }
    template <class M>
    void operator()(uint32_t ANo, const char *, const QList<std::shared_ptr<M>> &AValue, KRepeated<M>)
    {
        for (const auto &e : AValue) {
            if (Buf.Error)
                return;
            if (!e)
                continue;
            Key(ANo, WireLengthDelimited);
            WriteMessage(Buf, *e);
        }
    }
};

// Expects Buf to stand just behind the key. If Found is still false after the whole table, nothing
// was taken from Buf, and the caller has to skip the value itself.
struct TReadVarint
{
    uint32_t Field;
    TProtoBuffer &Buf;
    bool Found = false;

    // The last term is an assignment, not a comparison: a match sets Found at once, so the value
    // is taken from the buffer a single time.
    bool Mine(uint32_t ANo) { return !Found && ANo == Field && (Found = true); }
    void operator()(uint32_t ANo, const char *, int32_t &AValue, KInt32)
    {
        if (Mine(ANo))
            AValue = int32_t(ReadVarint(Buf));
    }
    void operator()(uint32_t ANo, const char *, uint32_t &AValue, KUInt32)
    {
        if (Mine(ANo))
            AValue = ReadVarint(Buf);
    }
    template <class E> void operator()(uint32_t ANo, const char *, E &AValue, KEnum)
    {
        // Only the low byte is kept; a value the enumeration does not name
        // is stored as it came.
        if (Mine(ANo))
            AValue = static_cast<E>(static_cast<uint8_t>(ReadVarint(Buf)));
    }
    void operator()(uint32_t ANo, const char *, bool &AValue, KBool)
    {
        if (Mine(ANo))
            AValue = ReadVarint(Buf) != 0;
    }
    // Takes the kinds that are not varints. A known field number that arrives with the wrong wire
    // type therefore leaves its field unchanged and Found false.
    template <class T, class K> void operator()(uint32_t, const char *, T &, K) {}
};

// The caller has already decoded the four bytes into Value, so this visitor needs no buffer.
struct TReadFixed32
{
    uint32_t Field;
    uint32_t Value;
    bool Found = false;

    void operator()(uint32_t ANo, const char *, uint32_t &AValue, KFixed32)
    {
        if (!Found && ANo == Field) {
            AValue = Value;
            Found = true;
        }
    }
    template <class T, class K> void operator()(uint32_t, const char *, T &, K) {}
};

// Found is not cleared again, so every field on the wire needs a fresh visitor; a repeated field
// with three elements takes three.
struct TReadLengthDelimited
{
    uint32_t Field;
    TProtoBuffer &Buf;
    bool Found = false;

    bool Mine(uint32_t ANo) { return !Found && ANo == Field && (Found = true); }
    void operator()(uint32_t ANo, const char *, QByteArray &AValue, KString)
    {
        if (Mine(ANo))
            AValue = ReadString(Buf);
    }
    void operator()(uint32_t ANo, const char *, QByteArray &AValue, KBytes)
    {
        if (Mine(ANo))
            AValue = ReadBytes(Buf);
    }
    void operator()(uint32_t ANo, const char *, QByteArray &AValue, KSecret)
    {
        if (Mine(ANo))
            AValue = ReadString(Buf);
    }
    template <class M> void operator()(uint32_t ANo, const char *, std::shared_ptr<M> &AValue, KMessage<M> ATag)
    {
        // A second occurrence replaces the first one, it is not merged.
        if (Mine(ANo)) {
            AValue = ATag.Factory();
            ReadMessage(Buf, *AValue);
        }
    }
    template <class M>
    void operator()(uint32_t ANo, const char *, QList<std::shared_ptr<M>> &AValue, KRepeated<M> ATag)
    {
        if (Mine(ANo)) {
            auto e = ATag.Factory();
            // Appended before it is read: an element whose content turns out bad stays in the
            // list, and only the buffer's error tells.
            AValue.append(e);
            ReadMessage(Buf, *e);
        }
    }
    template <class T, class K> void operator()(uint32_t, const char *, T &, K) {}
};

// The JSON text of the protocol logs, written as UTF-8 straight into the
// line being built.
struct TJson
{
    QByteArray &Out;
    // When set, zero, empty and null fields are shown as well; otherwise they are left out as on
    // the wire. Nested messages get the same setting.
    bool Full;
    bool First = true;

    // Puts a comma before every key but the first. AKey goes out without escaping, so the field
    // table may only use names that are valid inside JSON quotes.
    void Key(const char *AKey)
    {
        if (!First)
            Out += ',';
        First = false;
        Out += '"';
        Out += AKey;
        Out += "\":";
    }
    void operator()(uint32_t, const char *AKey, int32_t AValue, KInt32)
    {
        if (Full || AValue != 0) {
            Key(AKey);
            AppendDecimal(Out, AValue);
        }
    }
    void operator()(uint32_t, const char *AKey, uint32_t AValue, KUInt32)
    {
        if (Full || AValue != 0) {
            Key(AKey);
            AppendDecimal(Out, AValue);
        }
    }
    void operator()(uint32_t, const char *AKey, uint32_t AValue, KFixed32)
    {
        if (Full || AValue != 0) {
            Key(AKey);
            AppendDecimal(Out, AValue);
        }
    }
    template <class E> void operator()(uint32_t, const char *AKey, E AValue, KEnum)
    {
        if (Full || EnumOrdinal(AValue) != 0) {
            Key(AKey);
            AppendDecimal(Out, EnumOrdinal(AValue));
        }
    }
    void operator()(uint32_t, const char *AKey, bool AValue, KBool)
    {
        if (Full || AValue) {
            Key(AKey);
            Out += AValue ? "true" : "false";
        }
    }
    void operator()(uint32_t, const char *AKey, const QByteArray &AValue, KString)
    {
        if (Full || !AValue.isEmpty()) {
            Key(AKey);
            AppendJsonString(Out, AValue);
        }
    }
    void operator()(uint32_t, const char *AKey, const QByteArray &AValue, KBytes)
    {
        if (Full || !AValue.isEmpty()) {
            Key(AKey);
            AppendJsonBytes(Out, AValue);
        }
    }
    void operator()(uint32_t, const char *AKey, const QByteArray &AValue, KSecret)
    {
        // The mask does not depend on the secret's text or length.
        if (Full || !AValue.isEmpty()) {
            Key(AKey);
            // An empty secret shows as an empty string, so the log still tells whether one was
            // set.
            Out += AValue.isEmpty() ? "\"\"" : "\"********\"";
        }
    }
    template <class M> void operator()(uint32_t, const char *AKey, const std::shared_ptr<M> &AValue, KMessage<M>)
    {
        if (Full || AValue) {
            Key(AKey);
            AppendJsonMessage(Out, AValue.get(), Full);
        }
    }
    template <class M>
    void operator()(uint32_t, const char *AKey, const QList<std::shared_ptr<M>> &AValue, KRepeated<M>)
    {
        if (!Full && AValue.isEmpty())
            return;
        Key(AKey);
        Out += '[';
        for (qsizetype i = 0; i < AValue.size(); ++i) {
            if (i > 0)
                Out += ',';
            // Null elements are handed on rather than skipped, so the text has one entry per list
            // element, even where the wire has fewer.
            AppendJsonMessage(Out, AValue[i].get(), Full);
        }
        Out += ']';
    }
};

} // namespace proto_detail
} // namespace tlx

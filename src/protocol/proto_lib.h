#pragma once
// The wire codec of every device and TV-output message: a byte cursor,
// the encoding and decoding primitives, the message base class and the
// JSON text of a message for the protocol logs.
//
// The rules are those of the Protocol Buffers wire format with the
// devices' own twists: a negative int32 is the five-byte varint of its
// two's complement, enumerations are one byte, wire types 3/4/6/7 consume
// only their key, and a repeated nested field appends while a singular one
// replaces. Primitives never throw: they stop at BufEnd and set Error.
//
// Messages are not guarded; they are built, encoded and logged on the
// thread that owns their connection (the GUI thread).

#include "foundation/exception.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace tlx {

class TMessage;
using IMessage = std::shared_ptr<TMessage>;

// The cursor of the encoder and decoder. Reading uses the same record as
// writing; the reader never writes through BufPtr.
struct TProtoBuffer
{
    uint8_t *BufPtr = nullptr;
    uint8_t *BufEnd = nullptr;
    bool Error = false;
};

void InitProtoBuffer(TProtoBuffer &ABuf, void *AData, int ALength);
void InitProtoBuffer(TProtoBuffer &ABuf, const void *AData, int ALength);

class EProtoSerializationException : public Exception
{
public:
    explicit EProtoSerializationException(const QString &AMessage)
        : Exception(AMessage, "EProtoSerializationException") {}
};

// Primitives. All leave the cursor behind what they consumed or produced.
uint32_t VarintSize(uint32_t AValue);
uint32_t LengthDelimitedSize(uint32_t ALength);
uint32_t KeySize(uint32_t AFieldNumber);

uint8_t ReadByte(TProtoBuffer &ABuf);
uint32_t ReadVarint(TProtoBuffer &ABuf);
uint32_t ReadFixed32(TProtoBuffer &ABuf);
uint64_t ReadFixed64(TProtoBuffer &ABuf);
QByteArray ReadString(TProtoBuffer &ABuf);
QByteArray ReadBytes(TProtoBuffer &ABuf);
void ReadMessage(TProtoBuffer &ABuf, TMessage &ATarget);

void WriteVarint(TProtoBuffer &ABuf, uint32_t AValue);
void WriteFixed32(TProtoBuffer &ABuf, uint32_t AValue);
void WriteRaw(TProtoBuffer &ABuf, const void *AData, int ACount);
void WriteString(TProtoBuffer &ABuf, const QByteArray &AValue);
void WriteBytes(TProtoBuffer &ABuf, const QByteArray &AValue);
void WriteMessage(TProtoBuffer &ABuf, const TMessage &AMsg);

uint8_t *PushLimit(TProtoBuffer &ABuf, uint32_t ALength);
void SkipVarint(TProtoBuffer &ABuf);
void SkipLengthDelimited(TProtoBuffer &ABuf);

// JSON pieces of the protocol logs.
QString JsonString(const QByteArray &AValue);
QString JsonBytes(const QByteArray &AValue);
QString JsonBool(bool AValue);
QString JsonMessage(const TMessage *AMsg, bool AFullObj);

// The same pieces appended as UTF-8 to a line being built: the bytes are
// exactly those of the texts above.
void AppendJsonString(QByteArray &AOut, const QByteArray &AValue);
void AppendJsonBytes(QByteArray &AOut, const QByteArray &AValue);
void AppendJsonMessage(QByteArray &AOut, const TMessage *AMsg, bool AFullObj);
// Upper-case hexadecimal digits of ALength bytes.
void AppendHex(QByteArray &AOut, const void *AData, qsizetype ALength);
// A decimal number.
void AppendDecimal(QByteArray &AOut, qint64 AValue);

// Base of every message. The message classes are made from field tables
// (see proto_message.h); nothing else derives from it.
class TMessage
{
public:
    virtual ~TMessage() = default;

    // Field readers called by ReadFromBuffer with the cursor behind the
    // key; a class that knows the field number reads it and returns true.
    virtual bool ReadLengthDelimitedField(uint32_t AFieldNumber, TProtoBuffer &ABuf);
    virtual bool ReadVarintField(uint32_t AFieldNumber, TProtoBuffer &ABuf);
    virtual bool ReadFixed32Field(uint32_t AFieldNumber, uint32_t AValue);
    virtual bool ReadFixed64Field(uint32_t AFieldNumber, uint64_t AValue);
    // Exactly the number of bytes WriteToBuffer produces.
    virtual uint32_t GetMessageSize() const;
    virtual void WriteToBuffer(TProtoBuffer &ABuf) const;
    virtual QString ToJson(bool AFullObj) const;
    // ToJson's text appended to AOut as UTF-8.
    virtual void AppendJson(QByteArray &AOut, bool AFullObj) const;
    virtual const char *ClassName() const { return "TMessage"; }

    void ReadFromBuffer(TProtoBuffer &ABuf);
    TMessage *GetMessageObj() { return this; }
    const TMessage *GetMessageObj() const { return this; }
    // Throws EProtoSerializationException when the class's size and its
    // writer disagree.
    QByteArray ToByteArray() const;

protected:
    TMessage() = default;
    TMessage(const TMessage &) = delete;
    TMessage &operator=(const TMessage &) = delete;
};

} // namespace tlx

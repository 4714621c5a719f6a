/*
 * Encodes and decodes protobuf-style messages over a bounded byte cursor and renders their values
 * as JSON text. Decoding runs through TMessage::ReadFromBuffer, which splits each key and offers
 * the value to the virtual field readers; encoding runs through ToByteArray, which sizes the
 * message first and then writes into a buffer of exactly that size. The primitives share the
 * cursor's Error flag: once set it stays set, and the loops and writers stop on it. A caller
 * therefore has to check Error before using a value, because a failed read also returns zero or an
 * empty array.
 */
#include "protocol/proto_lib.h"

#include <charconv>

#include <cstring>

namespace tlx {

namespace {

// A cursor at or past its end counts as zero, so the result is never negative and the casts to
// uint32_t in the length checks keep their meaning.
int BytesLeft(const TProtoBuffer &ABuf)
{
    return ABuf.BufPtr < ABuf.BufEnd ? int(ABuf.BufEnd - ABuf.BufPtr) : 0;
}

const QString cGapText =
    QStringLiteral(": Please check serialize code and please make sure that object is not modified from another threads");

} // namespace

// A negative length gives an empty buffer, so the first read or write fails instead of running
// backwards.
void InitProtoBuffer(TProtoBuffer &ABuf, void *AData, int ALength)
{
    ABuf.BufPtr = static_cast<uint8_t *>(AData);
    ABuf.BufEnd = ABuf.BufPtr + (ALength > 0 ? ALength : 0);
    ABuf.Error = false;
}

void InitProtoBuffer(TProtoBuffer &ABuf, const void *AData, int ALength)
{
    // The reader never writes through the cursor.
    InitProtoBuffer(ABuf, const_cast<void *>(AData), ALength);
}

// Each byte carries seven bits: 127 takes one byte, 128 and 300 take two, and values from 2^28 up
// take five. This must agree with WriteVarint, or ToByteArray throws.
uint32_t VarintSize(uint32_t AValue)
{
    if (AValue < (1u << 7))
        return 1;
    if (AValue < (1u << 14))
        return 2;
    if (AValue < (1u << 21))
        return 3;
    if (AValue < (1u << 28))
        return 4;
    return 5;
}

uint32_t LengthDelimitedSize(uint32_t ALength)
{
    return ALength + VarintSize(ALength);
}

// The wire type sits in the low three bits of the key and cannot change its length, so it is left
// out. Field 15 gives 120, one byte; field 16 gives 128, two bytes.
uint32_t KeySize(uint32_t AFieldNumber)
{
    return VarintSize(AFieldNumber << 3);
}

uint8_t ReadByte(TProtoBuffer &ABuf)
{
    if (ABuf.BufPtr >= ABuf.BufEnd) {
        ABuf.Error = true;
        return 0;
    }
    return *ABuf.BufPtr++;
}

// Low groups come first: the bytes AC 02 give 0x2C | (2 << 7) = 300.
uint32_t ReadVarint(TProtoBuffer &ABuf)
{
    if (ABuf.Error)
        return 0;
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = ReadByte(ABuf);
        if (ABuf.Error)
            return 0;
        result |= uint32_t(b & 0x7F) << (7 * i);
        if (!(b & 0x80))
            return result;
    }
    // Four bytes have filled bits 0 to 27, so only the low four bits of the fifth still fit into
    // 32.
    uint8_t b = ReadByte(ABuf);
    if (ABuf.Error)
        return 0;
    result |= uint32_t(b & 0x0F) << 28;
    // A sign-extended 64-bit value: bytes 6 to 10 carry nothing we keep.
    for (int i = 6; (b & 0x80) && i <= 10; ++i) {
        b = ReadByte(ABuf);
        if (ABuf.Error)
            return 0;
        // A tenth byte that still announces another one is malformed, as 64 bits never need more
        // than ten.
        if (i == 10 && (b & 0x80)) {
            ABuf.Error = true;
            return 0;
        }
    }
    return result;
}

uint32_t ReadFixed32(TProtoBuffer &ABuf)
{
    // Checked before anything is consumed, so a short buffer leaves the cursor where it was.
    if (BytesLeft(ABuf) < 4) {
        ABuf.Error = true;
        return 0;
    }
    const uint8_t *p = ABuf.BufPtr;
    ABuf.BufPtr += 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t ReadFixed64(TProtoBuffer &ABuf)
{
    if (BytesLeft(ABuf) < 8) {
        ABuf.Error = true;
        return 0;
    }
    uint64_t result = 0;
    for (int i = 0; i < 8; ++i)
        result |= uint64_t(ABuf.BufPtr[i]) << (8 * i);
    ABuf.BufPtr += 8;
    return result;
}

QByteArray ReadBytes(TProtoBuffer &ABuf)
{
    const uint32_t len = ReadVarint(ABuf);
    if (ABuf.Error)
        return {};
    // Compared unsigned: a length such as 0xFFFFFFFF would turn negative as an int and pass the
    // check.
    if (len > uint32_t(BytesLeft(ABuf))) {
        ABuf.Error = true;
        return {};
    }
    QByteArray result(reinterpret_cast<const char *>(ABuf.BufPtr), int(len));
    ABuf.BufPtr += len;
    return result;
}

QByteArray ReadString(TProtoBuffer &ABuf)
{
    return ReadBytes(ABuf);
}

// Narrows the buffer to the nested message so that its fields cannot run into the parent's, then
// restores the parent's end. With length 5 and 20 bytes left, the nested loop sees 5 and the
// parent goes on with 15. ATarget is not cleared first, and an error inside it stays set for the
// parent.
void ReadMessage(TProtoBuffer &ABuf, TMessage &ATarget)
{
    const uint32_t len = ReadVarint(ABuf);
    if (ABuf.Error)
        return;
    uint8_t *savedEnd = PushLimit(ABuf, len);
    if (ABuf.Error)
        return;
    ATarget.ReadFromBuffer(ABuf);
    ABuf.BufEnd = savedEnd;
}

void WriteVarint(TProtoBuffer &ABuf, uint32_t AValue)
{
    if (ABuf.Error)
        return;
    // Five bytes is the longest varint, so with that much room the end need not be tested for each
    // byte.
    if (BytesLeft(ABuf) >= 5) {
        // The narrowing cast keeps the low eight bits, the top one forced on to mark a
        // continuation: 300 is written as AC, then 02.
        while (AValue >= 0x80) {
            *ABuf.BufPtr++ = uint8_t(AValue | 0x80);
            AValue >>= 7;
        }
        *ABuf.BufPtr++ = uint8_t(AValue);
        return;
    }
    for (;;) {
        // Near the end each byte is tested. A value that does not fit may leave its first bytes
        // written before Error is set.
        if (ABuf.BufPtr >= ABuf.BufEnd) {
            ABuf.Error = true;
            return;
        }
        if (AValue < 0x80) {
            *ABuf.BufPtr++ = uint8_t(AValue);
            return;
        }
        *ABuf.BufPtr++ = uint8_t(AValue | 0x80);
        AValue >>= 7;
    }
}

void WriteFixed32(TProtoBuffer &ABuf, uint32_t AValue)
{
    if (ABuf.Error)
        return;
    // All four bytes or none: no partial value is left behind.
    if (BytesLeft(ABuf) < 4) {
        ABuf.Error = true;
        return;
    }
    for (int i = 0; i < 4; ++i)
        *ABuf.BufPtr++ = uint8_t(AValue >> (8 * i));
}

void WriteRaw(TProtoBuffer &ABuf, const void *AData, int ACount)
{
    if (ABuf.Error || ACount <= 0)
        return;
    if (BytesLeft(ABuf) < ACount) {
        ABuf.Error = true;
        return;
    }
    std::memcpy(ABuf.BufPtr, AData, size_t(ACount));
    ABuf.BufPtr += ACount;
}

void WriteBytes(TProtoBuffer &ABuf, const QByteArray &AValue)
{
    if (ABuf.Error)
        return;
    WriteVarint(ABuf, uint32_t(AValue.size()));
    WriteRaw(ABuf, AValue.constData(), int(AValue.size()));
}

void WriteString(TProtoBuffer &ABuf, const QByteArray &AValue)
{
    WriteBytes(ABuf, AValue);
}

// The length goes out before the body, so a GetMessageSize that differs from what WriteToBuffer
// produces would misplace everything after it. The field's key is not written here.
void WriteMessage(TProtoBuffer &ABuf, const TMessage &AMsg)
{
    WriteVarint(ABuf, AMsg.GetMessageSize());
    AMsg.WriteToBuffer(ABuf);
}

// Returns the old end, which the caller must put back into BufEnd. If the length exceeds what is
// left, the end stays unchanged and Error is set.
uint8_t *PushLimit(TProtoBuffer &ABuf, uint32_t ALength)
{
    uint8_t *saved = ABuf.BufEnd;
    if (ALength > uint32_t(BytesLeft(ABuf)))
        ABuf.Error = true;
    else
        ABuf.BufEnd = ABuf.BufPtr + ALength;
    return saved;
}

// Accepts up to ten bytes, the longest 64-bit varint; an unfinished tenth byte is an error.
void SkipVarint(TProtoBuffer &ABuf)
{
    for (int i = 0; i < 10; ++i) {
        const uint8_t b = ReadByte(ABuf);
        if (ABuf.Error || !(b & 0x80))
            return;
    }
    ABuf.Error = true;
}

void SkipLengthDelimited(TProtoBuffer &ABuf)
{
    const uint32_t len = ReadVarint(ABuf);
    if (ABuf.Error)
        return;
    if (len > uint32_t(BytesLeft(ABuf))) {
        ABuf.Error = true;
        return;
    }
    ABuf.BufPtr += len;
}

QString JsonString(const QByteArray &AValue)
{
    QString s = QString::fromUtf8(AValue);
    // Backslashes must be doubled first; done later, this would double the ones that the following
    // replacements insert.
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('/'), QLatin1String("\\/"));
    s.replace(QLatin1Char('"'), QLatin1String("\\\""));
    s.replace(QChar(8), QLatin1String("\\b"));
    s.replace(QChar(9), QLatin1String("\\t"));
    s.replace(QChar(10), QLatin1String("\\n"));
    s.replace(QChar(13), QLatin1String("\\r"));
    s.replace(QChar(0), QLatin1String("\\u0000"));
    s.replace(QChar(1), QLatin1String("\\u0001"));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString JsonBytes(const QByteArray &AValue)
{
    return QLatin1Char('"') + QString::fromLatin1(AValue.toHex().toUpper()) + QLatin1Char('"');
}

QString JsonBool(bool AValue)
{
    return AValue ? QStringLiteral("true") : QStringLiteral("false");
}

QString JsonMessage(const TMessage *AMsg, bool AFullObj)
{
    return AMsg ? AMsg->ToJson(AFullObj) : QStringLiteral("null");
}

void AppendJsonString(QByteArray &AOut, const QByteArray &AValue)
{
    // Text that is not UTF-8 takes the long way, so that its replacement
    // characters are those of the decoder; so does a leading byte-order
    // mark, which the decoder drops.
    if (!AValue.isValidUtf8() || AValue.startsWith("\xEF\xBB\xBF")) {
        AOut += JsonString(AValue).toUtf8();
        return;
    }
    AOut += '"';
    for (const char ch : AValue) {
        switch (ch) {
        case '\\': AOut += "\\\\"; break;
        case '/': AOut += "\\/"; break;
        case '"': AOut += "\\\""; break;
        case 8: AOut += "\\b"; break;
        case 9: AOut += "\\t"; break;
        case 10: AOut += "\\n"; break;
        case 13: AOut += "\\r"; break;
        case 0: AOut += "\\u0000"; break;
        case 1: AOut += "\\u0001"; break;
        default: AOut += ch;
        }
    }
    AOut += '"';
}

void AppendHex(QByteArray &AOut, const void *AData, qsizetype ALength)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // The old size is taken before resize and the pointer after it, because growing may move the
    // data. The byte 0x3A then becomes the two characters 3A.
    const qsizetype at = AOut.size();
    AOut.resize(at + 2 * ALength);
    char *out = AOut.data() + at;
    const auto *in = static_cast<const uint8_t *>(AData);
    for (qsizetype i = 0; i < ALength; ++i) {
        *out++ = digits[in[i] >> 4];
        *out++ = digits[in[i] & 15];
    }
}

void AppendJsonBytes(QByteArray &AOut, const QByteArray &AValue)
{
    AOut += '"';
    AppendHex(AOut, AValue.constData(), AValue.size());
    AOut += '"';
}

void AppendJsonMessage(QByteArray &AOut, const TMessage *AMsg, bool AFullObj)
{
    if (AMsg)
        AMsg->AppendJson(AOut, AFullObj);
    else
        AOut += "null";
}

void AppendDecimal(QByteArray &AOut, qint64 AValue)
{
    // The longest qint64, the minimum, takes 20 characters with its sign, so the conversion cannot
    // run out of room. No terminator is written; the length comes from r.ptr.
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, AValue);
    AOut.append(digits, r.ptr - digits);
}

// False tells ReadFromBuffer that the value is still unread and has to be skipped, which is how
// unknown fields are passed over.
bool TMessage::ReadLengthDelimitedField(uint32_t, TProtoBuffer &)
{
    return false;
}

bool TMessage::ReadVarintField(uint32_t, TProtoBuffer &)
{
    return false;
}

bool TMessage::ReadFixed32Field(uint32_t, uint32_t)
{
    return false;
}

bool TMessage::ReadFixed64Field(uint32_t, uint64_t)
{
    return false;
}

uint32_t TMessage::GetMessageSize() const
{
    return 0;
}

void TMessage::WriteToBuffer(TProtoBuffer &) const
{
}

QString TMessage::ToJson(bool) const
{
    return QString();
}

void TMessage::AppendJson(QByteArray &, bool) const
{
}

// Reads fields until the current end, which for a nested message is the limit ReadMessage set. A
// key of 0x12 is field 2 with wire type 2. Fields may come in any order, and those read before an
// error keep their values.
void TMessage::ReadFromBuffer(TProtoBuffer &ABuf)
{
    while (!ABuf.Error && ABuf.BufPtr < ABuf.BufEnd) {
        const uint32_t key = ReadVarint(ABuf);
        if (ABuf.Error)
            break;
        const uint32_t field = key >> 3;
        switch (key & 7) {
        case 0:
            // A field reader that returns false must not have moved the cursor, since the skip
            // starts from where it stands.
            if (!ReadVarintField(field, ABuf))
                SkipVarint(ABuf);
            break;
        case 1: {
            // Fixed-size values are consumed before the field is offered, so an unknown number
            // needs no skip and the result is ignored.
            const uint64_t v = ReadFixed64(ABuf);
            if (!ABuf.Error)
                ReadFixed64Field(field, v);
            break;
        }
        case 2:
            if (!ReadLengthDelimitedField(field, ABuf))
                SkipLengthDelimited(ABuf);
            break;
        case 5: {
            const uint32_t v = ReadFixed32(ABuf);
            if (!ABuf.Error)
                ReadFixed32Field(field, v);
            break;
        }
        default:
            // Group markers and reserved types: the devices send them as
            // stray keys, so only the key is consumed.
            break;
        }
    }
}

QByteArray TMessage::ToByteArray() const
{
    // The buffer has exactly the computed size, so both kinds of disagreement show: a writer
    // producing more sets Error, and one producing less leaves BufPtr short of BufEnd.
    const uint32_t size = GetMessageSize();
    QByteArray result(int(size), '\0');
    TProtoBuffer buf;
    InitProtoBuffer(buf, result.data(), int(size));
    WriteToBuffer(buf);
    if (buf.Error)
        throw EProtoSerializationException(QLatin1String(ClassName()) + QStringLiteral(" BUFERROR") + cGapText);
    if (buf.BufPtr != buf.BufEnd)
        throw EProtoSerializationException(QLatin1String(ClassName()) + QStringLiteral(" EMPTY GAP") + cGapText);
    return result;
}

} // namespace tlx

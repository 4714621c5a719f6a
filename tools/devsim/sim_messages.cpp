/*
 * Turns words of a script into commands and encoded bytes a simulated device can send, and builds
 * the messages it receives. The descriptor looks up incoming ids in the program's send table and
 * outgoing ids in its receive table. EncodeFields writes a payload straight in protobuf wire
 * format, with no message class for the command needed. TRawMessage then carries those bytes
 * unchanged into the protocol's buffer.
 */
#include "devsim/sim_messages.h"

namespace tlx {

// Null for an id outside the table and for a command whose entry has no factory.
IMessage TSimDescriptor::CreateRecvMessage(uint32_t ACmdId)
{
    const TTaggerCommandInfo *c = FindTaggerSendCommand(ACmdId);
    return c && c->Factory ? c->Factory() : nullptr;
}

QString TSimDescriptor::GetRecvCommandName(uint32_t ACmdId)
{
    const TTaggerCommandInfo *c = FindTaggerSendCommand(ACmdId);
    return c ? QString::fromLatin1(c->LogName) : QString();
}

QString TSimDescriptor::GetSendCommandName(uint32_t ACmdId)
{
    const TTaggerCommandInfo *c = FindTaggerRecvCommand(ACmdId);
    return c ? QString::fromLatin1(c->LogName) : QString();
}

std::shared_ptr<TRawMessage> TRawMessage::Create(const QByteArray &APayload)
{
    return std::shared_ptr<TRawMessage>(new TRawMessage(APayload));
}

void TRawMessage::WriteToBuffer(TProtoBuffer &ABuf) const
{
    WriteRaw(ABuf, FPayload.constData(), int(FPayload.size()));
}

QString TRawMessage::ToJson(bool) const
{
    return JsonBytes(FPayload);
}

namespace {

// Appends a varint: seven bits a byte, lowest first, the top bit set while more follow. 300
// becomes AC 02.
void Put(QByteArray &AOut, uint32_t AValue)
{
    while (AValue >= 0x80) {
        AOut.append(char(AValue | 0x80));
        AValue >>= 7;
    }
    AOut.append(char(AValue));
}

} // namespace

// Bytes are appended item by item, so after a failure APayload still holds the items before the
// bad one. AError is written on failure alone.
bool EncodeFields(const QStringList &AItems, QByteArray &APayload, QString &AError)
{
    for (const QString &item : AItems) {
        const int eq = item.indexOf(QLatin1Char('='));
        bool ok = false;
        const uint field = eq > 0 ? item.left(eq).toUInt(&ok) : 0;
        // A tag is the field number shifted left by 3 plus the wire type, so 29 bits is the most
        // that fits in 32.
        if (!ok || field == 0 || field > 0x1FFFFFFF) {
            AError = QStringLiteral("bad field number in \"%1\"").arg(item);
            return false;
        }
        const QString value = item.mid(eq + 1);
        if (value.startsWith(QLatin1String("s:")) || value.startsWith(QLatin1String("x:"))) {
            const QByteArray bytes = value.startsWith(QLatin1String("s:")) ? value.mid(2).toUtf8()
                                                                            : QByteArray::fromHex(value.mid(2).toLatin1());
            Put(APayload, (field << 3) | 2);
            Put(APayload, uint32_t(bytes.size()));
            APayload.append(bytes);
        } else if (value.startsWith(QLatin1String("f:"))) {
            const uint32_t v = uint32_t(value.mid(2).toLongLong(&ok));
            if (!ok) {
                AError = QStringLiteral("bad number in \"%1\"").arg(item);
                return false;
            }
            Put(APayload, (field << 3) | 5);
            for (int i = 0; i < 4; ++i)
                APayload.append(char((v >> (8 * i)) & 0xFF));
        } else {
            const qint64 v = value.toLongLong(&ok);
            if (!ok || v < INT32_MIN || v > UINT32_MAX) {
                AError = QStringLiteral("bad number in \"%1\"").arg(item);
                return false;
            }
            Put(APayload, field << 3);
            // The cast keeps a negative number to 32 bits: -1 goes out as FF FF FF FF 0F, five
            // bytes.
            Put(APayload, uint32_t(v));
        }
    }
    return true;
}

uint32_t DeviceCommandByName(const QString &ANameOrNumber)
{
    bool ok = false;
    const uint number = ANameOrNumber.toUInt(&ok);
    // Text that reads as a number is settled here and is not tried as a name.
    if (ok)
        return FindTaggerRecvCommand(number) ? number : 0;
    for (const TTaggerCommandInfo &c : TaggerRecvCommands())
        if (ANameOrNumber.compare(QLatin1String(c.LogName), Qt::CaseInsensitive) == 0)
            return c.Id;
    return 0;
}

} // namespace tlx

#pragma once
// The device's side of the tagger command table: what the program sends is
// received here and the other way round; and messages a script writes
// field by field, for any command.

#include "protocol/tagger_srv.h"

#include <QByteArray>
#include <QString>

namespace tlx {

class TSimDescriptor : public IProtoDescriptor
{
public:
    IMessage CreateRecvMessage(uint32_t ACmdId) override;
    QString GetRecvCommandName(uint32_t ACmdId) override;
    QString GetSendCommandName(uint32_t ACmdId) override;
};

// A payload given as its encoded bytes.
class TRawMessage : public TMessage
{
public:
    static std::shared_ptr<TRawMessage> Create(const QByteArray &APayload);

    uint32_t GetMessageSize() const override { return uint32_t(FPayload.size()); }
    void WriteToBuffer(TProtoBuffer &ABuf) const override;
    QString ToJson(bool AFullObj) const override;
    const char *ClassName() const override { return "TRawMessage"; }

private:
    explicit TRawMessage(const QByteArray &APayload) : FPayload(APayload) {}
    QByteArray FPayload;
};

// Encodes "N=V" items (a varint; a negative number as the devices write an
// int32), "N=s:text" (UTF-8), "N=x:hex" (bytes) and "N=f:V" (fixed32), in
// the order given. False with AError set on a malformed item.
bool EncodeFields(const QStringList &AItems, QByteArray &APayload, QString &AError);

// A receive-table command (what a device sends) by number or log name; 0
// when unknown.
uint32_t DeviceCommandByName(const QString &ANameOrNumber);

} // namespace tlx

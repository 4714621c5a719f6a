#pragma once
// The device protocol's command layer: the tagger command table (numbers,
// log names, payload classes; tagger_srv.def) and the four plug-ins a
// device listener takes: the per-connection API with one send operation
// per command (TTaggerApi, and TTaggerApiWithDevice which also keeps what
// the device's hello announced), the dispatcher that turns each received
// message into an event, the descriptor that makes the message of a
// received command and names commands for the logs, and a group of
// connections with the same send operations.
//
// Ownership: an API object lives inside its connection; ITaggerApi and
// IDeviceApi share the connection's reference count (see
// proto_server_v2.h). Everything runs on the GUI thread; events fire
// synchronously inside the receive path, so a handler may send at once.

#include "protocol/additional_device_proto.h"
#include "protocol/brimwel_server_proto.h"
#include "protocol/esp_proto.h"
#include "protocol/filesystem_proto.h"
#include "protocol/firmware_proto.h"
#include "protocol/proto_server_v2.h"
#include "protocol/runtime_dbg_proto.h"
#include "protocol/tagger_proto.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace tlx {

// One row of the command table. Factory is null when the command carries
// no payload or one that no device defines.
struct TTaggerCommandInfo
{
    uint32_t Id;
    const char *LogName;
    const char *MessageClass;  // "T<Name>Message", or null without payload
    IMessage (*Factory)();
};

std::span<const TTaggerCommandInfo> TaggerSendCommands();
std::span<const TTaggerCommandInfo> TaggerRecvCommands();
// The row of a command number, or null for a number outside the table.
const TTaggerCommandInfo *FindTaggerSendCommand(uint32_t ACmdId);
const TTaggerCommandInfo *FindTaggerRecvCommand(uint32_t ACmdId);

// One device connection: one send operation per send command, in the order
// of the table. Each frames its message (none: payload size 0) and returns
// what the transport said; a frame too long or a full send buffer throws
// (Exception, from SendCmd) to the caller.
class TTaggerApi : public TBaseApi
{
public:
    explicit TTaggerApi(TProtoConnection &ACon) : TBaseApi(ACon) {}

#include "protocol/tagger_srv_send_decls.h"
};
using ITaggerApi = std::shared_ptr<TTaggerApi>;

// The API of a device listener's connections: it also keeps the type,
// number and serial number that the device's hello announced (set by the
// device server when it registers the device).
class TTaggerApiWithDevice : public TTaggerApi
{
public:
    explicit TTaggerApiWithDevice(TProtoConnection &ACon) : TTaggerApi(ACon) {}

    // The ApiClass a device listener is given.
    static TApiClass ApiClass();

    TDevType GetDevType() const { return FDevType; }
    void SetDevType(TDevType AValue) { FDevType = AValue; }
    int32_t GetDeviceID() const { return FDeviceID; }
    void SetDeviceID(int32_t AValue) { FDeviceID = AValue; }
    int32_t GetSerialNumber() const { return FSerialNumber; }
    void SetSerialNumber(int32_t AValue) { FSerialNumber = AValue; }

private:
    TDevType FDevType = UNKNOWN;
    int32_t FDeviceID = 0;
    int32_t FSerialNumber = 0;
};
using IDeviceApi = std::shared_ptr<TTaggerApiWithDevice>;

using TTaggerConErrorEvent = std::function<void(const ITaggerApi &AClient, int32_t AErrorCode)>;
using TTaggerConnectionEvent = std::function<void(const ITaggerApi &AClient)>;
#define TLX_SEND_CMD(Id, Log, Op)
#define TLX_SEND_MSG(Id, Log, Op, M)
#define TLX_SEND_INTF(Id, Log, Op, M)
#define TLX_RECV_CMD(Id, Log, Ev)
#define TLX_RECV_MSG(Id, Log, Ev, M) \
    using T##Ev##ReceivedEvent = std::function<void(const ITaggerApi &AClient, const I##M##Message &AMsg)>;
#include "protocol/tagger_srv.def"
#undef TLX_RECV_CMD
#undef TLX_RECV_MSG

// Turns each received message into its event, with the connection's API
// (on a device listener an IDeviceApi). An event fires only when it is
// set; a command outside the table fires nothing. An exception thrown by a
// handler goes back to the connection, which logs it and reads on.
class TTaggerDispatcher : public IDispatcher
{
public:
    TTaggerConErrorEvent OnError;
    TTaggerConnectionEvent OnClose;
#define TLX_RECV_CMD(Id, Log, Ev) TTaggerConnectionEvent On##Ev##Received;
#define TLX_RECV_MSG(Id, Log, Ev, M) T##Ev##ReceivedEvent On##Ev##Received;
#include "protocol/tagger_srv.def"
#undef TLX_SEND_CMD
#undef TLX_SEND_MSG
#undef TLX_SEND_INTF
#undef TLX_RECV_CMD
#undef TLX_RECV_MSG

    void HandleMessage(const IProtoConnection &AConn, uint32_t ACmdId, const IMessage &AMsg) override;
    void HandleClose(const IProtoConnection &AConn) override;
    void HandleError(const IProtoConnection &AConn, int ACode) override;
};

// Makes the message of a received command and names commands for the logs.
class TTaggerProtoDescriptor : public IProtoDescriptor
{
public:
    // Null for command 7 (ping) and for any number outside the table.
    IMessage CreateRecvMessage(uint32_t ACmdId) override;
    QString GetRecvCommandName(uint32_t ACmdId) override;
    QString GetSendCommandName(uint32_t ACmdId) override;
    bool CommandLogName(bool ARecv, uint32_t ACmdId, const char *&AName) override;
    // Receive command 1, HelloFromDev.
    bool HelloCommand(uint32_t &ACmdId) override;
};

// A group of device connections with the same send operations. Each send
// tries every member, from the last to the first, and is true when any
// member took it; one member's failure does not stop the others.
class TTaggerBroadcastGroup : public TBroadcastGroup
{
public:
    using TBroadcastGroup::Add;
    using TBroadcastGroup::Contains;
    using TBroadcastGroup::Remove;
    // Work on the connection behind the API; Add is false when it is
    // already a member, Remove when it is not.
    bool Add(const ITaggerApi &AClient);
    bool Remove(const ITaggerApi &AClient);
    bool Contains(const ITaggerApi &AClient) const;

#include "protocol/tagger_srv_send_decls.h"
};

} // namespace tlx

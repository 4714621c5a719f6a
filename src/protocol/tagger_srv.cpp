/*
 * Builds the send and receive command tables from one list, tagger_srv.def, and expands the same
 * list again into the send operations and the dispatch switch, so a changed row reaches them
 * together. A received number is looked up by the descriptor, which makes its message, and the
 * dispatcher then passes that message to the event of the same number. A send operation goes the
 * other way: it hands its fixed number and message to the connection's SendCmd or to the group's
 * SendToAll.
 */
#include "protocol/tagger_srv.h"

#include <array>

namespace tlx {

namespace {

// Counting pass: a send row becomes "+1" and a receive row nothing, so three send rows give 0 +1
// +1 +1 = 3. It must count the same kinds of row that the table pass below emits: too small a size
// does not compile, too large a one leaves zeroed rows at the end.
#define TLX_SEND_CMD(Id, Log, Op) +1
#define TLX_SEND_MSG(Id, Log, Op, M) +1
#define TLX_SEND_INTF(Id, Log, Op, M) +1
#define TLX_RECV_CMD(Id, Log, Ev)
#define TLX_RECV_MSG(Id, Log, Ev, M)
constexpr size_t SendCount = 0
#include "protocol/tagger_srv.def"
    ;
#undef TLX_SEND_CMD
#undef TLX_SEND_MSG
#undef TLX_SEND_INTF
#undef TLX_RECV_CMD
#undef TLX_RECV_MSG

#define TLX_SEND_CMD(Id, Log, Op)
#define TLX_SEND_MSG(Id, Log, Op, M)
#define TLX_SEND_INTF(Id, Log, Op, M)
#define TLX_RECV_CMD(Id, Log, Ev) +1
#define TLX_RECV_MSG(Id, Log, Ev, M) +1
constexpr size_t RecvCount = 0
#include "protocol/tagger_srv.def"
    ;
#undef TLX_SEND_CMD
#undef TLX_SEND_MSG
#undef TLX_SEND_INTF
#undef TLX_RECV_CMD
#undef TLX_RECV_MSG

#define TLX_SEND_CMD(Id, Log, Op) {Id, Log, nullptr, nullptr},
// The lambda captures nothing, so it converts to the plain function pointer that Factory holds.
#define TLX_SEND_MSG(Id, Log, Op, M) {Id, Log, "T" #M "Message", []() -> IMessage { return New##M##Message(); }},
// The class name is kept but the factory is null, so a set MessageClass does not promise a
// Factory.
#define TLX_SEND_INTF(Id, Log, Op, M) {Id, Log, "T" #M "Message", nullptr},
#define TLX_RECV_CMD(Id, Log, Ev)
#define TLX_RECV_MSG(Id, Log, Ev, M)
const std::array<TTaggerCommandInfo, SendCount> SendTable = {{
#include "protocol/tagger_srv.def"
}};
#undef TLX_SEND_CMD
#undef TLX_SEND_MSG
#undef TLX_SEND_INTF
#undef TLX_RECV_CMD
#undef TLX_RECV_MSG

#define TLX_SEND_CMD(Id, Log, Op)
#define TLX_SEND_MSG(Id, Log, Op, M)
#define TLX_SEND_INTF(Id, Log, Op, M)
#define TLX_RECV_CMD(Id, Log, Ev) {Id, Log, nullptr, nullptr},
#define TLX_RECV_MSG(Id, Log, Ev, M) {Id, Log, "T" #M "Message", []() -> IMessage { return New##M##Message(); }},
const std::array<TTaggerCommandInfo, RecvCount> RecvTable = {{
#include "protocol/tagger_srv.def"
}};
#undef TLX_SEND_CMD
#undef TLX_SEND_MSG
#undef TLX_SEND_INTF
#undef TLX_RECV_CMD
#undef TLX_RECV_MSG

// Linear search in table order; should a number occur twice, the first row wins. The result points
// into the static table, so nobody frees it.
template <size_t N> const TTaggerCommandInfo *Find(const std::array<TTaggerCommandInfo, N> &ATable, uint32_t ACmdId)
{
    for (const auto &c : ATable)
        if (c.Id == ACmdId)
            return &c;
    return nullptr;
}

// The tagger API of a connection, or null when the connection carries
// another protocol's API (or none).
ITaggerApi ApiOf(const IProtoConnection &AConn)
{
    return AConn ? std::dynamic_pointer_cast<TTaggerApi>(AConn->GetApi()) : nullptr;
}

// M is deduced from the event's own message parameter, which is why the dispatch macro can call
// this without naming the class.
template <class M>
void Fire(const std::function<void(const ITaggerApi &, const std::shared_ptr<M> &)> &AEvent,
          const IProtoConnection &AConn, const IMessage &AMsg)
{
    if (!AEvent)
        return;
    // The descriptor made the message for this number, so the class fits;
    // a payload that did not decode never gets here.
    auto msg = std::dynamic_pointer_cast<M>(AMsg);
    // Either cast may give null, for a missing message, another class or another protocol's API;
    // the event is then dropped silently.
    auto api = ApiOf(AConn);
    if (msg && api)
        AEvent(api, msg);
}

IProtoConnection ConnectionOf(const ITaggerApi &AClient)
{
    // The API knows its connection only by reference, while the group works with shared pointers.
    // shared_from_this joins the existing ownership and throws std::bad_weak_ptr if no shared_ptr
    // owns the connection.
    return AClient ? AClient->Connection().shared_from_this() : nullptr;
}

} // namespace

std::span<const TTaggerCommandInfo> TaggerSendCommands()
{
    // The span is a view of the static table, not a copy.
    return SendTable;
}

std::span<const TTaggerCommandInfo> TaggerRecvCommands()
{
    return RecvTable;
}

const TTaggerCommandInfo *FindTaggerSendCommand(uint32_t ACmdId)
{
    return Find(SendTable, ACmdId);
}

const TTaggerCommandInfo *FindTaggerRecvCommand(uint32_t ACmdId)
{
    return Find(RecvTable, ACmdId);
}

// Send operations of one connection and of a group.
#define TLX_SEND_CMD(Id, Log, Op) \
    bool TTaggerApi::Send##Op() { return Connection().SendCmd(Id, nullptr); } \
    bool TTaggerBroadcastGroup::Send##Op() { return SendToAll(Id, nullptr); }
#define TLX_SEND_MSG(Id, Log, Op, M) \
    bool TTaggerApi::Send##Op(const I##M##Message &AMsg) { return Connection().SendCmd(Id, AMsg); } \
    bool TTaggerBroadcastGroup::Send##Op(const I##M##Message &AMsg) { return SendToAll(Id, AMsg); }
// The bodies are the same as for a message row. The null default argument stands only in the
// declaration, so a call without an argument passes null on as the payload.
#define TLX_SEND_INTF(Id, Log, Op, M) TLX_SEND_MSG(Id, Log, Op, M)
#define TLX_RECV_CMD(Id, Log, Ev)
#define TLX_RECV_MSG(Id, Log, Ev, M)
#include "protocol/tagger_srv.def"
#undef TLX_SEND_CMD
#undef TLX_SEND_MSG
#undef TLX_SEND_INTF
#undef TLX_RECV_CMD
#undef TLX_RECV_MSG

TApiClass TTaggerApiWithDevice::ApiClass()
{
    // The class made here derives from TTaggerApi, so the cast in ApiOf also succeeds on a device
    // listener's connections.
    return [](TProtoConnection &ACon) -> std::unique_ptr<TBaseApi> { return std::make_unique<TTaggerApiWithDevice>(ACon); };
}

void TTaggerDispatcher::HandleMessage(const IProtoConnection &AConn, uint32_t ACmdId, const IMessage &AMsg)
{
    switch (ACmdId) {
#define TLX_SEND_CMD(Id, Log, Op)
#define TLX_SEND_MSG(Id, Log, Op, M)
#define TLX_SEND_INTF(Id, Log, Op, M)
// There is no payload to check, so AMsg is ignored. These cases also make the compiler refuse a
// number used by two receive rows.
#define TLX_RECV_CMD(Id, Log, Ev) \
    case Id: \
        if (On##Ev##Received) \
            if (auto api = ApiOf(AConn)) \
                On##Ev##Received(api); \
        return;
#define TLX_RECV_MSG(Id, Log, Ev, M) \
    case Id: \
        Fire(On##Ev##Received, AConn, AMsg); \
        return;
#include "protocol/tagger_srv.def"
#undef TLX_SEND_CMD
#undef TLX_SEND_MSG
#undef TLX_SEND_INTF
#undef TLX_RECV_CMD
#undef TLX_RECV_MSG
    default:
        return;
    }
}

void TTaggerDispatcher::HandleClose(const IProtoConnection &AConn)
{
    if (OnClose)
        if (auto api = ApiOf(AConn))
            OnClose(api);
}

void TTaggerDispatcher::HandleError(const IProtoConnection &AConn, int ACode)
{
    if (OnError)
        if (auto api = ApiOf(AConn))
            OnError(api, ACode);
}

IMessage TTaggerProtoDescriptor::CreateRecvMessage(uint32_t ACmdId)
{
    // Null has two meanings here: a number outside the table, or a row without a payload.
    // GetRecvCommandName tells them apart, as it gives a name only for a row.
    const TTaggerCommandInfo *c = FindTaggerRecvCommand(ACmdId);
    return c && c->Factory ? c->Factory() : nullptr;
}

QString TTaggerProtoDescriptor::GetRecvCommandName(uint32_t ACmdId)
{
    const TTaggerCommandInfo *c = FindTaggerRecvCommand(ACmdId);
    return c ? QString::fromLatin1(c->LogName) : QString();
}

QString TTaggerProtoDescriptor::GetSendCommandName(uint32_t ACmdId)
{
    const TTaggerCommandInfo *c = FindTaggerSendCommand(ACmdId);
    return c ? QString::fromLatin1(c->LogName) : QString();
}

// True is returned for an unknown number too, with AName set to null, so the caller must test
// AName itself. The name points at a string literal and needs no QString.
bool TTaggerProtoDescriptor::CommandLogName(bool ARecv, uint32_t ACmdId, const char *&AName)
{
    const TTaggerCommandInfo *c = ARecv ? FindTaggerRecvCommand(ACmdId) : FindTaggerSendCommand(ACmdId);
    AName = c ? c->LogName : nullptr;
    return true;
}

bool TTaggerProtoDescriptor::HelloCommand(uint32_t &ACmdId)
{
    ACmdId = 1;
    return true;
}

bool TTaggerBroadcastGroup::Add(const ITaggerApi &AClient)
{
    // A null API gives a null connection, and the answer is false without asking the base group.
    const IProtoConnection conn = ConnectionOf(AClient);
    return conn && TBroadcastGroup::Add(conn);
}

bool TTaggerBroadcastGroup::Remove(const ITaggerApi &AClient)
{
    const IProtoConnection conn = ConnectionOf(AClient);
    return conn && TBroadcastGroup::Remove(conn);
}

bool TTaggerBroadcastGroup::Contains(const ITaggerApi &AClient) const
{
    const IProtoConnection conn = ConnectionOf(AClient);
    return conn && TBroadcastGroup::Contains(conn);
}

} // namespace tlx

/*
 * Turns the command table into send methods and log names, and routes incoming pings and hellos to
 * the owner's callbacks. A single-client send goes straight to its connection's SendCmd, while a
 * group send passes through SendToAll, which walks the members and closes those that failed.
 * Incoming events carry the connection's API object, and the group's membership methods turn such
 * an object back into its connection.
 */
#include "protocol/tvout_srv.h"

#include "foundation/exception.h"
#include "foundation/log_files.h"

namespace tlx {

namespace {

// The connection an API object lives in, as a counted reference.
IProtoConnection ConnectionOf(const ITvoutApi &AClient)
{
    return AClient ? AClient->Connection().shared_from_this() : nullptr;
}

ITvoutApi ClientOf(const IProtoConnection &AConn)
{
    // Null when there is no connection or its API is of another type; the dispatcher passes that
    // null on to its events, so handlers must allow for it.
    return AConn ? std::dynamic_pointer_cast<TTvoutApi>(AConn->GetApi()) : nullptr;
}

} // namespace

// A row with a payload yields two methods: row 2 defines SendTvOutStateGame on the API, calling
// SendCmd(2, AMsg), and on the group, calling SendToAll(2, AMsg).
#define TLX_TVOUT_DEFINE_SEND(Id, Name, Op, Msg) \
    bool TTvoutApi::Op(const I##Msg##Message &AMsg) { return FConnectionPtr->SendCmd(Id, AMsg); } \
    bool TTvoutBroadcastGroup::Op(const I##Msg##Message &AMsg) { return SendToAll(Id, AMsg); }
#define TLX_TVOUT_DEFINE_SEND_EMPTY(Id, Name, Op) \
    bool TTvoutApi::Op() { return FConnectionPtr->SendCmd(Id); } \
    bool TTvoutBroadcastGroup::Op() { return SendToAll(Id); }
TLX_TVOUT_SEND_COMMANDS(TLX_TVOUT_DEFINE_SEND, TLX_TVOUT_DEFINE_SEND_EMPTY)
#undef TLX_TVOUT_DEFINE_SEND
#undef TLX_TVOUT_DEFINE_SEND_EMPTY

void TTvoutDispatcher::HandleMessage(const IProtoConnection &AConn, uint32_t ACmdId, const IMessage &AMsg)
{
    if (ACmdId == cTvOutPingCmd) {
        if (OnTvOutPingReceived)
            OnTvOutPingReceived(ClientOf(AConn));
    } else if (ACmdId == cTvOutHelloCmd) {
        // A message of another type, or none, casts to null and the hello is then ignored.
        const auto hello = std::dynamic_pointer_cast<TTvOutHelloMessage>(AMsg);
        if (OnTvOutHelloReceived && hello)
            OnTvOutHelloReceived(ClientOf(AConn), hello);
    }
}

void TTvoutDispatcher::HandleClose(const IProtoConnection &AConn)
{
    if (OnClose)
        OnClose(ClientOf(AConn));
}

void TTvoutDispatcher::HandleError(const IProtoConnection &AConn, int ACode)
{
    if (OnError)
        OnError(ClientOf(AConn), ACode);
}

IMessage TTvoutProtoDescriptor::CreateRecvMessage(uint32_t ACmdId)
{
    // Of the two commands received, only the hello carries a payload, so a ping gets null here.
    return ACmdId == cTvOutHelloCmd ? IMessage(NewTvOutHelloMessage()) : nullptr;
}

bool TTvoutProtoDescriptor::HelloCommand(uint32_t &ACmdId)
{
    ACmdId = cTvOutHelloCmd;
    return true;
}

QString TTvoutProtoDescriptor::GetRecvCommandName(uint32_t ACmdId)
{
    if (ACmdId == cTvOutPingCmd)
        return QStringLiteral("TVOutPing");
    if (ACmdId == cTvOutHelloCmd)
        return QStringLiteral("TVOutHello");
    return QString();
}

QString TTvoutProtoDescriptor::GetSendCommandName(uint32_t ACmdId)
{
    switch (ACmdId) {
#define TLX_TVOUT_NAME(Id, Name, Op, ...) \
    case Id: \
        return QStringLiteral(Name);
#define TLX_TVOUT_NAME_EMPTY(Id, Name, Op) TLX_TVOUT_NAME(Id, Name, Op)
        TLX_TVOUT_SEND_COMMANDS(TLX_TVOUT_NAME, TLX_TVOUT_NAME_EMPTY)
#undef TLX_TVOUT_NAME
#undef TLX_TVOUT_NAME_EMPTY
    default:
        return QString();
    }
}

bool TTvoutBroadcastGroup::Add(const ITvoutApi &AClient)
{
    return TBroadcastGroup::Add(ConnectionOf(AClient));
}

bool TTvoutBroadcastGroup::Remove(const ITvoutApi &AClient)
{
    return TBroadcastGroup::Remove(ConnectionOf(AClient));
}

bool TTvoutBroadcastGroup::Contains(const ITvoutApi &AClient) const
{
    return AClient && TBroadcastGroup::Contains(ConnectionOf(AClient));
}

bool TTvoutBroadcastGroup::SendToAll(uint32_t ACmdId, const IMessage &AMsg)
{
    // Walking a copy keeps the indexes and connections valid even if FConnections changes during a
    // send.
    const QList<IProtoConnection> members = FConnections;
    QList<IProtoConnection> failed;
    bool any = false;
    // Measured once up front; the catch below needs it to tell an oversized message from a failing
    // connection.
    const int64_t frameSize = TProtoConnection::FrameSize(ACmdId, AMsg);
    for (qsizetype i = members.size() - 1; i >= 0; --i) {
        const IProtoConnection &conn = members[i];
        try {
            if (conn->SendCmd(ACmdId, AMsg))
                any = true;
            else
                failed << conn;
        } catch (const Exception &e) {
            GetLogFile()->WriteError(QStringLiteral("TV output %1:%2: %3")
                                         .arg(conn->RemoteAddress().toString())
                                         .arg(conn->GetRemotePort())
                                         .arg(e.Message()));
            // A message too long to frame is the message's fault, not the
            // client's: closing would cost every client its connection, and
            // the state pushed at its reconnection could fail the same way.
            if (frameSize <= conn->MaxSendMessageSize())
                failed << conn;
        }
    }
    // Closing may unregister members: only once the loop is over.
    for (const IProtoConnection &conn : failed)
        conn->Close();
    // True if at least one member took the command: with three members and one refusal, the
    // refuser is closed and the result is still true. An empty group gives false.
    return any;
}

} // namespace tlx

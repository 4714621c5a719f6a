#pragma once
// The TV-output command service: the command table, the per-connection
// send API, the dispatcher of what a TV-output application sends, the
// descriptor for the connection layer and the group of all clients.
// Everything runs on the GUI thread.

#include "protocol/proto_server_v2.h"
#include "protocol/tvout_proto.h"

#include <functional>
#include <memory>

namespace tlx {

// The commands the program sends: id, log name, send operation and, for
// X, the payload message (E: no payload). The program receives 1
// "TVOutPing" (no payload) and 26 "TVOutHello".
#define TLX_TVOUT_SEND_COMMANDS(X, E) \
    E(1, "TVOutPing", SendTvOutPing) \
    X(2, "TVOutStateGame", SendTvOutStateGame, TvOutStateGame) \
    X(3, "TVOutTimer", SendTvOutTimer, TvOutTimer) \
    X(4, "TVOutEventForChat", SendTvOutEventForChat, TvOutEventForChat) \
    X(5, "TVOutAddPlayer", SendTvOutAddPlayer, TvOutAddPlayer) \
    X(6, "TVOutDeletePlayer", SendTvOutDeletePlayer, TvOutDeletePlayer) \
    X(7, "TVOutChangePlayerCommand", SendTvOutChangePlayerCommand, TvOutChangePlayerCommand) \
    X(8, "TVOutChangePlayerState", SendTvOutChangePlayerState, TvOutChangePlayerState) \
    X(9, "TVOutPlayerStatistic", SendTvOutPlayerStatistic, TvOutPlayerStatistic) \
    X(10, "TVOutGameInfo", SendTvOutGameInfo, TvOutGameInfo) \
    X(11, "TVOutCommandStatistic", SendTvOutCommandStatistic, TvOutCommandStatistic) \
    X(12, "TVOutSettings", SendTvOutSettings, TvOutSettings) \
    X(13, "TVOutStatisticView", SendTvOutStatisticView, TvOutStatisticView) \
    X(14, "TVOutShowLastStatistic", SendTvOutShowLastStatistic, TvOutShowLastStatistic) \
    E(15, "TVOutResetPlayerStatistic", SendTvOutResetPlayerStatistic) \
    X(16, "TVOutAddKTKelmoDop", SendTvOutAddKtKelmoDop, TvOutAddKtKelmoDop) \
    X(17, "TVOutAddDravikDop", SendTvOutAddDravikDop, TvOutAddDravikDop) \
    X(18, "TVOutAddQVDop", SendTvOutAddQvDop, TvOutAddQvDop) \
    X(19, "TVOutDopStatistic", SendTvOutDopStatistic, TvOutDopStatistic) \
    X(20, "TVOutDopState", SendTvOutDopState, TvOutDopState) \
    X(21, "TVOutDopCaptureColorTeam", SendTvOutDopCaptureColorTeam, TvOutDopCaptureColorTeam) \
    X(22, "TVOutDopTeamWinner", SendTvOutDopTeamWinner, TvOutDopTeamWinner) \
    X(23, "TVOutCommandPlace", SendTvOutCommandPlace, TvOutCommandPlace) \
    X(24, "TVOutPlayerPlace", SendTvOutPlayerPlace, TvOutPlayerPlace) \
    X(25, "TVOutChangePlayerName", SendTvOutChangePlayerName, TvOutChangePlayerName)

constexpr uint32_t cTvOutPingCmd = 1;
constexpr uint32_t cTvOutHelloCmd = 26;

#define TLX_TVOUT_DECLARE_SEND(Id, Name, Op, Msg) bool Op(const I##Msg##Message &AMsg);
#define TLX_TVOUT_DECLARE_SEND_EMPTY(Id, Name, Op) bool Op();

class TTvoutApi;
using ITvoutApi = std::shared_ptr<TTvoutApi>;

// One TV-output connection: one send operation per command, each the
// result of the connection's SendCmd (and throwing as it does).
class TTvoutApi : public TBaseApi
{
public:
    using TBaseApi::TBaseApi;
    TLX_TVOUT_SEND_COMMANDS(TLX_TVOUT_DECLARE_SEND, TLX_TVOUT_DECLARE_SEND_EMPTY)
};

// What a TV-output application sends. A client is the connection's API
// (its GetApi); an event fires only when set.
class TTvoutDispatcher : public IDispatcher
{
public:
    using TTvoutConErrorEvent = std::function<void(const ITvoutApi &AClient, int AErrorCode)>;
    using TTvoutConnectionEvent = std::function<void(const ITvoutApi &AClient)>;
    using TTvOutHelloReceivedEvent =
        std::function<void(const ITvoutApi &AClient, const ITvOutHelloMessage &AMsg)>;

    TTvoutConErrorEvent OnError;
    TTvoutConnectionEvent OnClose;
    TTvoutConnectionEvent OnTvOutPingReceived;
    TTvOutHelloReceivedEvent OnTvOutHelloReceived;

    void HandleMessage(const IProtoConnection &AConn, uint32_t ACmdId, const IMessage &AMsg) override;
    void HandleClose(const IProtoConnection &AConn) override;
    void HandleError(const IProtoConnection &AConn, int ACode) override;
};

class TTvoutProtoDescriptor : public IProtoDescriptor
{
public:
    IMessage CreateRecvMessage(uint32_t ACmdId) override;
    QString GetRecvCommandName(uint32_t ACmdId) override;
    QString GetSendCommandName(uint32_t ACmdId) override;
    bool HelloCommand(uint32_t &ACmdId) override;
};

// All registered clients. A send tries every member; one that fails (its
// transport refuses the data or the frame cannot be made) is closed once
// the loop is over, and the others still get the command.
class TTvoutBroadcastGroup : public TBroadcastGroup
{
public:
    bool Add(const ITvoutApi &AClient);
    bool Remove(const ITvoutApi &AClient);
    bool Contains(const ITvoutApi &AClient) const;
    bool SendToAll(uint32_t ACmdId, const IMessage &AMsg = nullptr) override;
    TLX_TVOUT_SEND_COMMANDS(TLX_TVOUT_DECLARE_SEND, TLX_TVOUT_DECLARE_SEND_EMPTY)
};

#undef TLX_TVOUT_DECLARE_SEND
#undef TLX_TVOUT_DECLARE_SEND_EMPTY

} // namespace tlx

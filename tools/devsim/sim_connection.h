#pragma once
// A device's end of a framed connection over the reliable-UDP stream: the
// framing, logging and dispatch are the protocol library's; the transport is
// TRudpClient. (Over TCP a device uses TTCPProtoConnection on its client
// socket as it is.) Made with std::make_shared; lives on the thread that
// created it.

#include "devsim/rudp_client.h"
#include "protocol/proto_server_v2.h"

#include <memory>

namespace tlx {

class TSimUdpConnection final : public TProtoConnection
{
public:
    TSimUdpConnection(const QHostAddress &AServer, quint16 ADataPort, TRudpTime ATime = {});
    ~TSimUdpConnection() override;

    TRudpClient &Client() { return FClient; }
    // Binds and opens the stream; false when no local socket could be had.
    bool Open(const QHostAddress &ALocal, quint16 AInitialSeq);

protected:
    bool Flush() override;
    void DoClose() override;

private:
    TRudpClient FClient;
};

} // namespace tlx

/*
 * Joins the protocol library's framing to the reliable-UDP client. Received stream bytes go into
 * the receive buffer and are processed as frames there, while Flush passes finished frames to the
 * client. A lost stream reaches the dispatcher as HandleClose.
 */
#include "devsim/sim_connection.h"

namespace tlx {

TSimUdpConnection::TSimUdpConnection(const QHostAddress &AServer, quint16 ADataPort, TRudpTime ATime)
    : TProtoConnection(AServer, ADataPort)
    , FClient(std::move(ATime))
{
    QObject::connect(&FClient, &TRudpClient::StreamReceived, &FClient, [this](const QByteArray &ABytes) {
        // Holds the connection alive in case a handler drops the last other pointer to it.
        const IProtoConnection self = shared_from_this();
        if (!AppendRecvData(ABytes.constData(), int(ABytes.size()))) {
            Log(QStringLiteral("ERROR: receive buffer overflow"));
            Close();
            return;
        }
        ProcessRecvBuffer();
    });
    QObject::connect(&FClient, &TRudpClient::Disconnected, &FClient, [this] {
        const IProtoConnection self = shared_from_this();
        if (const std::shared_ptr<IDispatcher> dispatcher = FDispatcher)
            dispatcher->HandleClose(self);
    });
}

TSimUdpConnection::~TSimUdpConnection()
{
    // The handlers call shared_from_this, which would throw during destruction.
    FClient.disconnect();
}

bool TSimUdpConnection::Open(const QHostAddress &ALocal, quint16 AInitialSeq)
{
    if (!FClient.Bind(ALocal))
        return false;
    FClient.Connect(FRemoteAddress, FRemotePort, AInitialSeq);
    return true;
}

bool TSimUdpConnection::Flush()
{
    if (FClient.State() == TRudpClient::Closed)
        return false;
    // Copied, so the buffer can be reused at once.
    FClient.Send(QByteArray(FSendBuffer.constData(), FSendDataLen));
    FSendDataLen = 0;
    return true;
}

void TSimUdpConnection::DoClose()
{
    FClient.Reset();
}

} // namespace tlx

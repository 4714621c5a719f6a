/*
 * Asks for the server over UDP and reports the first valid answer. Start binds the socket, sends
 * one request and starts the timer that repeats it through Ask. ReadPending feeds arriving
 * datagrams to ParseReply and, on the first that parses, stops everything and emits Found, so each
 * Start yields at most one result.
 */
#include "devsim/discovery_client.h"

#include "protocol/reliable_udp.h"

#include <QNetworkDatagram>
#include <QtEndian>

namespace tlx {

TDiscoveryClient::TDiscoveryClient(QObject *AParent)
    : QObject(AParent)
{
    FTimer.setInterval(RetryIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, &TDiscoveryClient::Ask);
    connect(&FSocket, &QUdpSocket::readyRead, this, &TDiscoveryClient::ReadPending);
}

bool TDiscoveryClient::Start(const QHostAddress &ATarget, quint16 ADiscoveryPort, const QHostAddress &ALocal)
{
    FTarget = ATarget;
    FPort = ADiscoveryPort;
    // A socket that is still bound is kept, so calling Start again only changes the target.
    if (FSocket.state() != QAbstractSocket::BoundState && !FSocket.bind(ALocal, 0))
        return false;
    Ask();
    FTimer.start();
    return true;
}

void TDiscoveryClient::Stop()
{
    FTimer.stop();
    FSocket.close();
}

void TDiscoveryClient::Ask()
{
    FSocket.writeDatagram(TReliableUdp::DiscoveryRequest(), FTarget, FPort);
}

void TDiscoveryClient::ReadPending()
{
    while (FSocket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FSocket.receiveDatagram(512);
        TDiscoveryReply reply;
        if (!ParseReply(datagram.data(), reply))
            continue;
        reply.Server = QHostAddress(datagram.senderAddress().toIPv4Address());
        // Stopping before the signal lets a handler call Start again without this call undoing it.
        Stop();
        emit Found(reply);
        return;
    }
}

bool TDiscoveryClient::ParseReply(const QByteArray &AData, TDiscoveryReply &AReply)
{
    // The name begins at byte 21, after its two-byte length at 19.
    if (AData.size() < 21)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(AData.constData());
    if (qFromLittleEndian<quint32>(p) != rudp::DiscoveryReplyMark1
        || qFromLittleEndian<quint32>(p + 4) != rudp::DiscoveryReplyMark2 || p[18] != rudp::DiscoveryReplyKind)
        return false;
    const int nameLen = qFromLittleEndian<quint16>(p + 19);
    // A name of 5 bytes needs a datagram of at least 26.
    if (21 + nameLen > AData.size())
        return false;
    AReply.DataPort = qFromLittleEndian<quint16>(p + 12);
    AReply.ServerID = qFromLittleEndian<quint32>(p + 14);
    AReply.Name = AData.mid(21, nameLen);
    return true;
}

} // namespace tlx

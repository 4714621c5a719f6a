#pragma once
// Finds the program the way a device does: a discovery request to the
// discovery port (a broadcast unless a host is given), repeated every
// 500 ms until a reply names the data port and the server.
// Lives on the thread that created it.

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

namespace tlx {

struct TDiscoveryReply
{
    QHostAddress Server;   // the sender of the reply
    quint16 DataPort = 0;
    quint32 ServerID = 0;
    QByteArray Name;       // UTF-8
};

class TDiscoveryClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryIntervalMs = 500;

    explicit TDiscoveryClient(QObject *AParent = nullptr);

    // Starts asking ATarget (QHostAddress::Broadcast for the whole network).
    bool Start(const QHostAddress &ATarget, quint16 ADiscoveryPort,
               const QHostAddress &ALocal = QHostAddress(QHostAddress::AnyIPv4));
    void Stop();

    // Reads a reply datagram; false when it is not one.
    static bool ParseReply(const QByteArray &AData, TDiscoveryReply &AReply);

signals:
    void Found(const tlx::TDiscoveryReply &AReply);

private:
    void Ask();
    void ReadPending();

    QUdpSocket FSocket;
    QTimer FTimer;
    QHostAddress FTarget;
    quint16 FPort = 0;
};

} // namespace tlx

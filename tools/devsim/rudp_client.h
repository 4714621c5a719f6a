#pragma once
// The device's end of the reliable byte stream on the program's data port,
// written independently of the program's end so that tests of the one catch
// faults of the other. It opens the stream with a SYN (repeated every
// 500 ms until answered), confirms the reply, then sends and receives stream
// bytes with the same rules as the program: everything unacknowledged goes
// again every 100 ms, up to 507 bytes per datagram, queued bytes wait at
// most 5 ms, an acknowledgement is owed for at most 60 ms.
// One object per simulated device, on the thread that created it.

#include "protocol/reliable_udp.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

namespace tlx {

class TRudpClient : public QObject
{
    Q_OBJECT

public:
    enum TState { Idle, Opening, Open, Closed };

    static constexpr qint32 SynRetryInterval = 500;

    explicit TRudpClient(TRudpTime ATime = {}, QObject *AParent = nullptr);
    ~TRudpClient() override;

    // Binds the local socket (an ephemeral port); false when that fails.
    bool Bind(const QHostAddress &ALocal = QHostAddress(QHostAddress::AnyIPv4));
    quint16 LocalPort() const { return FSocket.localPort(); }
    // Starts the opening handshake with the program's data port.
    void Connect(const QHostAddress &AServer, quint16 APort, quint16 AInitialSeq);
    // Queues stream bytes; they leave once the stream is open.
    void Send(const QByteArray &ABytes);
    // Tells the program to drop the stream (RST) and stops.
    void Reset();
    // Stops without a word: the program drops the stream after its silence timeout.
    void Abandon();

    TState State() const { return FState; }
    bool IsOpen() const { return FState == Open; }
    // Stream bytes not yet acknowledged by the program.
    int Pending() const { return int(FSendQueue.size()); }
    quint64 DatagramsSent() const { return FDatagramsSent; }

signals:
    void Connected();
    void Disconnected();
    void StreamReceived(const QByteArray &ABytes);

private:
    void ReadPending();
    void Handle(const QByteArray &AData);
    void Pass();
    void SendPass(quint32 ANow);
    void SendRaw(const QByteArray &AData);
    void Arm(quint32 ANow);
    void Stop();

    TRudpTime FTime;
    QUdpSocket FSocket;
    QTimer FTimer;
    QHostAddress FServer;
    quint16 FServerPort = 0;
    TState FState = Idle;

    quint16 FMySeq = 0;        // our first unacknowledged byte
    quint16 FPeerSeq = 0;      // the program's next expected byte
    QByteArray FSendQueue;     // unacknowledged, then unsent bytes
    int FInFlight = 0;         // bytes of the queue carried by the last datagram
    bool FAckOwed = false;
    bool FHeardData = false;   // anything after the SYN reply
    quint32 FSendTime = 0;     // next send pass (valid while FSendDue)
    bool FSendDue = false;
    quint32 FSynTime = 0;
    quint64 FDatagramsSent = 0;
};

} // namespace tlx

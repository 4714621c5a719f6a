#pragma once
// The reliable-UDP transport: the data socket (DataPort, default 4050) on
// which kits and add-on devices open their streams, and the discovery socket
// (DiscoveryPort, default 4000) that tells them where the program is. The
// protocol itself is TReliableUdp; this is its binding to two QUdpSockets
// and one re-armed single-shot timer.
//
// Ownership: the listener's table holds one reference to each connection;
// tables, groups and handlers elsewhere may hold more, and a connection
// outlives its drop for as long as they do. Owners hear of a drop through
// the dispatcher's HandleClose, never inside a pass or a caller's loop.
// Everything runs on the thread that created the listener (the GUI thread).

#include "protocol/proto_server_v2.h"
#include "protocol/reliable_udp.h"

#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

namespace tlx {

class TUDPListener;

class TUDPProtoConnection final : public TProtoConnection, public TRudpPeer
{
public:
    TUDPProtoConnection(TUDPListener &AListener, const TRudpAddress &AAddr, quint16 AClientSeq, quint16 AServerSeq,
                        quint32 ANow);
    ~TUDPProtoConnection() override;

    // Stream bytes queued and not yet acknowledged by the device.
    int SendQueueSize() const { return FSendDataLen - rudp::HeaderSize; }

protected:
    bool Flush() override;
    void DoClose() override;

    QByteArray &RudpSendBuffer() override { return FSendBuffer; }
    qint32 &RudpSendDataLen() override { return FSendDataLen; }
    void RudpReceived(const char *AData, int ALen) override;
    void RudpLog(const QString &ALine) override;
    ILogger *RudpLogger() override { return FLogger.get(); }
    void RudpSendError(int ACode) override;

private:
    friend class TUDPListener;
    TUDPListener *FListener;
};

class TUDPListener : public QObject,
                     public TBaseListener,
                     private IRudpHost,
                     private IRudpTransport,
                     private IRudpReceiver
{
    Q_OBJECT

public:
    // ATime and ARandom stand in for the tick clock and the random initial
    // sequence numbers in tests; the defaults are the real ones.
    explicit TUDPListener(TRudpTime ATime = {}, std::function<quint16()> ARandom = {});
    ~TUDPListener() override;

    const char *ClassName() const override { return "TUDPListener"; }
    // Opens the data socket, then the discovery socket. Throws Exception
    // with the failing port when either cannot be bound; both are closed then.
    void Start() override;
    void Stop() override;
    bool Active() const;
    // The port whose bind failed in the last Start, or 0.
    quint16 FailedPort() const { return FFailedPort; }
    // Frees the listener from the event loop, after the running handler.
    void DeferFree();

    // The ports given, or the ones bound while active (0 picks a free one).
    quint16 DataPort() const { return FDataPort; }
    void SetDataPort(quint16 AValue) { FDataPort = AValue; }
    quint16 DiscoveryPort() const { return FDiscoveryPort; }
    void SetDiscoveryPort(quint16 AValue) { FDiscoveryPort = AValue; }
    // The local address both sockets bind to; any IPv4 address unless set.
    QHostAddress Address() const { return FAddress; }
    void SetAddress(const QHostAddress &AValue) { FAddress = AValue; }

    bool UDPLogEnabled() const { return FEngine.UDPLogEnabled(); }
    void SetUDPLogEnabled(bool AValue) { FEngine.SetUDPLogEnabled(AValue); }
    QByteArray ServerName() const { return FEngine.ServerName(); }
    quint32 ServerID() const { return FEngine.ServerID(); }

    int ConnectionCount() const { return FEngine.Count(); }
    std::shared_ptr<TUDPProtoConnection> FindConnection(const QHostAddress &AAddress, quint16 APort) const;

private:
    friend class TUDPProtoConnection;

    void ReadData();
    void ReadDiscovery();
    void Bind(QUdpSocket &ASocket, quint16 &APort, const QString &AWhat);

    TRudpPeerPtr CreatePeer(const TRudpAddress &AAddr, quint16 AClientSeq, quint16 AServerSeq,
                            quint32 ANow) override;
    void PeerOpened(const TRudpPeerPtr &APeer) override;
    void PeerConfirmed(const TRudpPeerPtr &APeer) override;
    void PeerClosed(const TRudpPeerPtr &APeer) override;
    void GeneralLog(const QString &ALine) override;
    TRudpSendResult SendData(const QByteArray &ADatagram, const TRudpAddress &ATo) override;
    TRudpSendResult SendDiscovery(const QByteArray &ADatagram, const TRudpAddress &ATo) override;
    void SendDataBatch(const TRudpOutgoing *AItems, int ACount, TRudpSendResult *AResults) override;
    void ArmTimer(qint32 AMs) override;
    TRead ReadDatagram(QByteArray &AData, TRudpAddress &AFrom) override;
    void CloseData();

    struct TReadBatch;

    TRudpTime FTime;
    TReliableUdp FEngine;
    std::unique_ptr<QUdpSocket> FDataSocket;
    // The bound data socket's own descriptor (-1 while stopped).
    int FDataFd = -1;
    bool FDataIPv6 = false;
    QSocketNotifier *FDataNotifier = nullptr;  // a child, freed by deleteLater
    std::unique_ptr<TReadBatch> FRead;
    std::unique_ptr<QUdpSocket> FDiscoverySocket;
    QTimer FTimer;
    QHostAddress FAddress;
    quint16 FDataPort = 4050;
    quint16 FDiscoveryPort = 4000;
    quint16 FFailedPort = 0;
};

// The computer's name as the discovery reply gives it: at most 255
// characters, "Unknown" when the system has none.
QByteArray ComputerNameUTF8();

} // namespace tlx

#pragma once
// A TV-output application as the program sees it: connects over TCP, says
// hello with its serial number, model and version, pings at a steady pace
// and reports every command it receives as one text line. The framing and
// logging are the protocol library's (TTCPProtoConnection on the client
// socket). Lives on the thread that created it.

#include "protocol/tvout_srv.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QTcpSocket;

namespace tlx {

class TTvOutClient : public QObject
{
    Q_OBJECT

public:
    struct TIdentity
    {
        int32_t SerialNumber = 1;
        QByteArray DeviceModel = "devsim TV";
        int32_t MajorVer = 1;
        int32_t MinorVer = 0;
        int32_t ReleaseVer = 0;
    };

    explicit TTvOutClient(TIdentity AIdentity, int APingMs = 1000, QObject *AParent = nullptr);
    ~TTvOutClient() override;

    // Connects; the hello and the pings follow once the link is up.
    void Connect(const QHostAddress &AServer, uint16_t APort);
    void Disconnect();
    bool IsConnected() const;
    // Pings stop (a client gone quiet) or start again; also before Connect.
    void SetPinging(bool AValue);

    int PingsReceived() const { return FPingsReceived; }
    // One line per event: "connected", "recv TVOutTimer(3) {...}",
    // "disconnected".
    std::function<void(const QString &ALine)> OnLine;

private:
    void Line(const QString &AText);
    void LinkUp();

    TIdentity FIdentity;
    QTimer FPingTimer;
    QTcpSocket *FSocket = nullptr;
    IProtoConnection FConnection;
    int FPingsReceived = 0;
    bool FPinging = true;
};

} // namespace tlx

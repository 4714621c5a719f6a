#pragma once
// One simulated device: a kit, control point, multi-function device or game
// station. It connects to the program over reliable UDP or TCP, says hello
// with its number, type and serial number, answers every ping of the
// program with its own ping (and pings on its own at a steady pace), and
// sends whatever received-command message it is given. What the program
// sends is decoded and counted by command. Lives on the thread that made it.

#include "devsim/sim_connection.h"
#include "devsim/sim_messages.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace tlx {

enum class TSimKind { Kit, ControlPoint, MultiFunction, GameStation };

struct TSimDeviceConfig
{
    TSimKind Kind = TSimKind::Kit;
    int Number = 1;
    TDevType DevType = TAGER;
    int32_t SerialNumber = 1;
    bool UseTcp = false;
    QHostAddress Server = QHostAddress(QHostAddress::LocalHost);
    quint16 UdpPort = 4050;
    quint16 TcpPort = 4000;
    QHostAddress Local = QHostAddress(QHostAddress::AnyIPv4);
    int PingIntervalMs = 10000;  // 0: only answer the program's pings
    TRudpTime Time;
    // A game station answers its start with this mode and these hold times
    // (red, blue, yellow, green).
    int StationMode = 1;
    QList<int> StationHoldTimes = {0, 0, 0, 0};
    // A kit hit out of play is back with full lives after this (0: never).
    int RespawnMs = 2000;
};

class TSimDevice : public QObject
{
    Q_OBJECT

public:
    explicit TSimDevice(const TSimDeviceConfig &AConfig, QObject *AParent = nullptr);
    ~TSimDevice() override;

    const TSimDeviceConfig &Config() const { return FConfig; }
    // A kit's file system: the finished files by name ("snd/en/injured"),
    // what the first listing answers (100: complete), and a failing write
    // status at block N (from 0; -1: none), late write replies.
    QHash<QByteArray, QByteArray> KitFiles;
    int KitFirstListingStatus = 100;
    int KitFailWriteAtBlock = -1;
    int KitFailWriteStatus = 5;
    // Write replies go out this late (ms; 0: at once).
    int KitWriteReplyDelayMs = 0;

    // "kit 5", "control point 2", …
    QString Name() const;
    static QString KindName(TSimKind AKind);
    // The device type a kind reports.
    static TDevType DefaultDevType(TSimKind AKind);

    void Start();
    // Leaves: an RST (UDP) or a closed socket (TCP) tells the program.
    void Stop();
    bool IsConnected() const { return FHelloSent; }

    // Sends one received-command message (null: no payload).
    bool Send(uint32_t ACmdId, const IMessage &AMsg = nullptr);

    int PingsAnswered() const { return FPingsAnswered; }
    int Received(uint32_t ACmdId) const { return FReceived.value(ACmdId); }
    int ReceivedTotal() const { return FReceivedTotal; }
    // The last message of a command the program sent (null: none yet, or a
    // command without payload).
    IMessage LastReceived(uint32_t ACmdId) const { return FLastReceived.value(ACmdId); }

    // What a kit keeps of what it was sent: its settings (null: none yet),
    // team colour, play time and game number, and its game status (0
    // stopped, 1 playing, 2 paused).
    ISettingsTulex25Message KitSettings() const { return FKitSettings; }
    int KitTeamColor() const { return FKitSettings ? FKitSettings->GetTeamColor() : 4; }
    int KitPlayTime() const { return FKitPlayTime; }
    quint32 KitGameId() const { return FKitGameId; }
    int KitGameStatus() const { return FKitGameStatus; }
    // A kit's lives (its settings' default health at each new game, 100
    // without settings), how often it was hit out of play and came back.
    int KitHealth() const { return FKitHealth; }
    int KitDeaths() const { return FKitDeaths; }
    int KitRespawns() const { return FKitRespawns; }
    // A hit by kit AShooter on a kit that plays and has lives left: the
    // running totals of that shooter go out (StatById), then the kit's
    // report with its lives and the shooter. At 0 lives it is out of play
    // until its respawn. False when the kit does not play or is out.
    bool KitTakeHit(int AShooter, int ADamage);
    // "StartGame(3) x1, StopGame(4) x2": what the program sent, by command.
    QString ReceivedSummary() const;

    // One line per event for the console.
    std::function<void(const QString &ALine)> OnLine;

signals:
    void Connected();
    void Disconnected();
    void MessageReceived(uint32_t ACmdId, const tlx::IMessage &AMsg);

private:
    void LinkUp(const IProtoConnection &AConn);
    void LinkDown();
    void Handle(uint32_t ACmdId, const IMessage &AMsg);
    void Line(const QString &AText);
    // A kit's and a game station's answers, as the devices give them.
    void KitAnswer(uint32_t ACmdId, const IMessage &AMsg);
    void StationAnswer(uint32_t ACmdId);
    void SendKitReport(int ALastShooter = 0);
    void KitNewGame();
    void KitRespawnLater();
    void KitFileSystem(uint32_t ACmdId, const IMessage &AMsg);

    TSimDeviceConfig FConfig;
    QByteArray FKitWriteName;
    QByteArray FKitWriteData;
    int FKitWriteBlocks = 0;
    int FKitListings = 0;
    ISettingsTulex25Message FKitSettings;
    int FKitPlayTime = 0;
    quint32 FKitGameId = 0;
    int FKitGameStatus = 0;
    int FKitHealth = 100;
    int FKitDeaths = 0;
    int FKitRespawns = 0;
    struct THitTotals
    {
        int Damage = 0, Shots = 0, Kills = 0;
    };
    QHash<int, THitTotals> FKitHitsBy;
    std::shared_ptr<IDispatcher> FDispatcher;
    IProtoConnection FConnection;
    QTcpSocket *FSocket = nullptr;
    QTimer FPingTimer;
    bool FHelloSent = false;
    int FPingsAnswered = 0;
    int FReceivedTotal = 0;
    QHash<uint32_t, int> FReceived;
    QHash<uint32_t, IMessage> FLastReceived;
};

} // namespace tlx

#pragma once
// A fleet of simulated devices: kits, control points, multi-function
// devices and game stations, each over reliable UDP or TCP. It finds the
// program by discovery unless told where it is, starts every device, and
// plays a script (timed lines of commands) or a built-in scenario (kits
// reporting hits at a given rate). Lives on the thread that made it.

#include "devsim/discovery_client.h"
#include "devsim/sim_device.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

namespace tlx {

struct TSimFleetConfig
{
    QList<int> Kits, ControlPoints, MultiFunction, GameStations;
    TDevType KitType = TAGER;
    // Devices that connect over TCP, as "kind:number" keys (SimKey).
    QList<QString> OverTcp;
    bool AllOverTcp = false;
    int32_t SerialBase = 100000;
    // Where the program is; null: ask by discovery.
    QHostAddress Server;
    QHostAddress DiscoveryTarget = QHostAddress(QHostAddress::Broadcast);
    quint16 DiscoveryPort = 4000;
    quint16 UdpPort = 4050;   // replaced by the discovery reply
    quint16 TcpPort = 4000;
    QHostAddress Local = QHostAddress(QHostAddress::AnyIPv4);
    int PingIntervalMs = 10000;
    TRudpTime Time;
    // What the game stations answer to their start.
    int StationMode = 1;
    QList<int> StationHoldTimes = {0, 0, 0, 0};
    // A kit hit out of play respawns after this (0: never).
    int RespawnMs = 2000;
};

// One line of a script: at AtMs after the start, the selected devices send
// the command with the payload.
struct TSimScriptLine
{
    int AtMs = 0;
    QString Selector;   // "kit:5", "kit:*", "cp:1", "mfd:*", "qv:2", "all"
    uint32_t Command = 0;
    QByteArray Payload;
};

class TSimulator : public QObject
{
    Q_OBJECT

public:
    explicit TSimulator(const TSimFleetConfig &AConfig, QObject *AParent = nullptr);
    ~TSimulator() override;

    // "1-30,40" → 1..30, 40; false on a malformed list or a number outside
    // ALow..AHigh.
    static bool ParseNumbers(const QString &AText, int ALow, int AHigh, QList<int> &ANumbers);
    // "kit", "cp", "mfd", "qv" and the number: the key of a device.
    static QString SimKey(TSimKind AKind, int ANumber);
    // Reads a script: "<ms> <selector> <command name or number> [N=V …]" per
    // line, '#' starts a comment. False with AError naming the line.
    static bool ParseScript(const QString &AText, QList<TSimScriptLine> &ALines, QString &AError);
    // The serial number a device of the fleet gets.
    int32_t SerialOf(TSimKind AKind, int ANumber) const;

    // Discovers the program (unless its address is given), then starts
    // every device.
    void Start();
    void Stop();

    QList<TSimDevice *> Devices() const { return FDevices; }
    QList<TSimDevice *> Select(const QString &ASelector) const;
    TSimDevice *Find(TSimKind AKind, int ANumber) const;
    int ConnectedCount() const;

    // Plays the script from now on, its lines in the order of their times
    // (lines of the same time in script order), each on its millisecond.
    void RunScript(const QList<TSimScriptLine> &ALines);
    // The first AKits connected kits, once started, report hits at
    // ARatePerSecond in all, each of ADamage and naming another started
    // one of them as the shooter (TSimDevice::KitTakeHit): lives fall,
    // reach 0 and come back after the respawn time.
    void RunHits(int AKits, int ARatePerSecond, int ADamage = 10);

    std::function<void(const QString &ALine)> OnLine;

signals:
    void Started();

private:
    void StartDevices();
    void Line(const QString &AText);
    void PlayDueScriptLines();
    void ArmScriptTimer();

    TSimFleetConfig FConfig;
    TDiscoveryClient FDiscovery;
    QList<TSimDevice *> FDevices;
    // The lines still to play, by the time they are due (ms of FScriptClock).
    QList<std::pair<qint64, TSimScriptLine>> FScript;
    QElapsedTimer FScriptClock;
    QTimer FScriptTimer;
    QTimer FHitTimer;
    int FHitNext = 0;
    int FHitKits = 0;
    int FHitDamage = 10;
};

} // namespace tlx

// devsim: stands in for the venue's equipment. Each group of options below
// adds its own options to the parser and, once parsed, starts what it
// simulates; a new kind of simulated peer adds one such group.

#include "devsim/simulator.h"
#include "devsim/tvout_client.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <csignal>

using namespace tlx;

namespace {

void Print(const QString &ALine)
{
    // The text is converted to the local 8-bit encoding because stdio takes bytes. The flush makes
    // each line visible at once even when the output goes to a pipe or file, where stdio would
    // otherwise hold it back.
    std::fprintf(stdout, "%s\n", ALine.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Ends the process with status 2 from wherever an option proves bad. Callers rely on it not
// returning: they use the checked value on the next line with no error path of their own.
[[noreturn]] void Fail(const QString &AText)
{
    std::fprintf(stderr, "devsim: %s\n", AText.toLocal8Bit().constData());
    std::exit(2);
}

// Reads a port option or ends the program. The range is checked on the wider uint before the cast,
// so 70000 is refused instead of wrapping to 4464, and 0 is refused because it names no port to
// connect to.
quint16 PortOption(const QCommandLineParser &AParser, const QCommandLineOption &AOption)
{
    bool ok = false;
    const uint port = AParser.value(AOption).toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        Fail(QStringLiteral("bad port for --%1: %2").arg(AOption.names().constFirst(), AParser.value(AOption)));
    return quint16(port);
}

// ---- Options shared by every simulated peer ------------------------------

struct TCommonOptions
{
    QCommandLineOption Server{"server", "The program's address (default: find it by discovery broadcast).", "ADDR"};
    QCommandLineOption Bind{"bind", "Local address to send from (default: any).", "ADDR"};
    QCommandLineOption Duration{"duration", "Quit after SEC seconds (default: run until interrupted).", "SEC"};
    QCommandLineOption Quiet{"quiet", "Print only the summary lines."};

    // The option objects are members because the same objects are needed twice: here to declare
    // them, and after parsing to look their values up.
    void Add(QCommandLineParser &AParser) { AParser.addOptions({Server, Bind, Duration, Quiet}); }
};

// ---- Kits and add-on devices ----------------------------------------------

struct TDeviceOptions
{
    QCommandLineOption Kits{"kits", "Kit numbers, e.g. 1-30,40 (1-127).", "LIST"};
    QCommandLineOption KitType{"kit-type", "Device type the kits report: 1 TAGER, 7 RK_7, 8 VANTO, 9 SKR (default 1).",
                               "N", "1"};
    QCommandLineOption ControlPoints{"control-points", "Control point numbers (1-4).", "LIST"};
    QCommandLineOption MultiFunction{"multi-function", "Multi-function device numbers (1-8).", "LIST"};
    QCommandLineOption GameStations{"game-stations", "Game station numbers (1-8).", "LIST"};
    QCommandLineOption Tcp{"tcp",
                           "Devices that connect over TCP instead of reliable UDP: \"all\", or keys such as "
                           "kit:1-10,cp:1,mfd:2,qv:3.",
                           "LIST"};
    QCommandLineOption SerialBase{"serial-base",
                                  "Serial numbers: base + number for kits, + 1000 + number for control points, "
                                  "+ 2000 for multi-function devices, + 3000 for game stations (default 100000).",
                                  "N", "100000"};
    QCommandLineOption DiscoveryPort{"discovery-port", "The program's discovery port (default 4000).", "PORT", "4000"};
    QCommandLineOption UdpPort{"udp-port", "The program's data port when --server is given (default 4050).", "PORT",
                               "4050"};
    QCommandLineOption TcpPort{"tcp-port", "The program's TCP port (default 4000).", "PORT", "4000"};
    QCommandLineOption Ping{"ping", "Each device pings every MS milliseconds; 0 only answers (default 10000).", "MS",
                            "10000"};
    QCommandLineOption Script{"script",
                              "Play FILE: lines \"<ms> <device> <command> [N=V|N=s:text|N=x:hex|N=f:V ...]\", "
                              "device kit:5, kit:*, cp:1, mfd:*, qv:2 or all; command a name or number of what "
                              "devices send (StatById, 6, ...).",
                              "FILE"};
    QCommandLineOption StationMode{"station-mode",
                                   "The mode game stations report when started (default 1, control point).", "N",
                                   "1"};
    QCommandLineOption StationHolds{"station-holds",
                                    "The hold times R,B,Y,G game stations report when started (default 0,0,0,0).",
                                    "LIST", "0,0,0,0"};
    QCommandLineOption Hits{"hits",
                            "Scenario: the first N connected kits, once started, report hits at R per second in "
                            "all, each taking D lives (default 10); a kit at 0 lives is out until its respawn.",
                            "N:R[:D]"};
    QCommandLineOption Respawn{"respawn", "A kit hit out of play respawns after MS milliseconds; 0 never "
                                          "(default 2000).",
                               "MS", "2000"};

    void Add(QCommandLineParser &AParser)
    {
        AParser.addOptions(
            {Kits, KitType, ControlPoints, MultiFunction, GameStations, Tcp, SerialBase, DiscoveryPort, UdpPort,
             TcpPort, Ping, Script, StationMode, StationHolds, Hits, Respawn});
    }

    // Only the four device lists make a fleet. The other options merely tune it, so --hits or
    // --script alone starts nothing here.
    bool Wanted(const QCommandLineParser &AParser) const
    {
        return AParser.isSet(Kits) || AParser.isSet(ControlPoints) || AParser.isSet(MultiFunction)
               || AParser.isSet(GameStations);
    }

    // Gives the numbers of one list option, from 1 to AHigh. An absent option gives an empty list,
    // meaning no devices of that kind, while a malformed one ends the program.
    static QList<int> Numbers(const QCommandLineParser &AParser, const QCommandLineOption &AOption, int AHigh)
    {
        QList<int> out;
        if (AParser.isSet(AOption) && !TSimulator::ParseNumbers(AParser.value(AOption), 1, AHigh, out))
            Fail(QStringLiteral("bad list for --%1 (numbers 1-%2): %3")
                     .arg(AOption.names().constFirst())
                     .arg(AHigh)
                     .arg(AParser.value(AOption)));
        return out;
    }

    // Turns the parsed options into a fleet configuration, then creates and starts the simulator.
    // The checks come first, so a bad option ends the program before any device exists. What runs
    // after the devices are up, the script and the hits, is handed to the Started handler.
    TSimulator *Start(const QCommandLineParser &AParser, const TCommonOptions &ACommon, QObject *AOwner)
    {
        TSimFleetConfig config;
        config.Kits = Numbers(AParser, Kits, 127);
        config.ControlPoints = Numbers(AParser, ControlPoints, 4);
        config.MultiFunction = Numbers(AParser, MultiFunction, 8);
        config.GameStations = Numbers(AParser, GameStations, 8);
        const int kitType = AParser.value(KitType).toInt();
        // The cast below would accept any integer, so the value is compared with the known types
        // first. Text that is not a number reads as 0 and is refused here too.
        if (kitType != TAGER && kitType != RK_7 && kitType != VANTO && kitType != SKR)
            Fail(QStringLiteral("--kit-type must be 1, 7, 8 or 9"));
        config.KitType = TDevType(kitType);
        if (AParser.isSet(Tcp)) {
            if (AParser.value(Tcp) == QLatin1String("all")) {
                config.AllOverTcp = true;
            } else {
                // "kit:1-10" or a continuation "12" of the kind before.
                QString kind;
                // The kind carries over from one item to the next: "kit:1-2,5,cp:1" becomes kit:1,
                // kit:2, kit:5 and cp:1. Empty items are skipped, and a list that starts with a
                // bare number fails because no kind is known yet.
                for (const QString &group : AParser.value(Tcp).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    QString numbers = group;
                    if (group.contains(QLatin1Char(':'))) {
                        kind = group.section(QLatin1Char(':'), 0, 0);
                        numbers = group.section(QLatin1Char(':'), 1);
                    }
                    QList<int> list;
                    // The limit of 127 holds for whatever kind is named. It is the highest kit
                    // number, not the highest number of the smaller kinds.
                    if (kind.isEmpty() || !TSimulator::ParseNumbers(numbers, 1, 127, list))
                        Fail(QStringLiteral("bad --tcp item: %1").arg(group));
                    for (int n : list)
                        config.OverTcp << kind + QLatin1Char(':') + QString::number(n);
                }
            }
        }
        config.SerialBase = AParser.value(SerialBase).toInt();
        config.DiscoveryPort = PortOption(AParser, DiscoveryPort);
        config.UdpPort = PortOption(AParser, UdpPort);
        config.TcpPort = PortOption(AParser, TcpPort);
        config.PingIntervalMs = AParser.value(Ping).toInt();
        config.StationMode = AParser.value(StationMode).toInt();
        // The split keeps empty parts, so "5,,0,0" still counts as four numbers and the blank one
        // reads as 0.
        const QStringList holds = AParser.value(StationHolds).split(QLatin1Char(','));
        if (holds.size() != 4)
            Fail(QStringLiteral("--station-holds needs four numbers"));
        // The list is emptied first because the loop appends. Values already in the configuration
        // would otherwise stay in front and shift the four teams.
        config.StationHoldTimes.clear();
        for (const QString &h : holds)
            config.StationHoldTimes << h.toInt();
        if (AParser.isSet(ACommon.Server)) {
            config.Server = QHostAddress(AParser.value(ACommon.Server));
            // QHostAddress turns text it cannot read into a null address. Host names end up here
            // as well, since it does no lookup.
            if (config.Server.isNull())
                Fail(QStringLiteral("bad address for --server: %1").arg(AParser.value(ACommon.Server)));
        }
        if (AParser.isSet(ACommon.Bind))
            config.Local = QHostAddress(AParser.value(ACommon.Bind));

        QList<TSimScriptLine> script;
        if (AParser.isSet(Script)) {
            QFile file(AParser.value(Script));
            if (!file.open(QIODevice::ReadOnly))
                Fail(QStringLiteral("cannot read %1").arg(file.fileName()));
            QString error;
            // The whole script is parsed before the simulator is made, so a mistake in its last
            // line shows at once and not in the middle of a run.
            if (!TSimulator::ParseScript(QString::fromUtf8(file.readAll()), script, error))
                Fail(QStringLiteral("%1: %2").arg(file.fileName(), error));
        }
        int hitKits = 0, hitRate = 0, hitDamage = 10;
        if (AParser.isSet(Hits)) {
            const QStringList parts = AParser.value(Hits).split(QLatin1Char(':'));
            // value() gives an empty string for a missing part, which reads as 0, so the single
            // check below catches missing, non-numeric and too small values alike. "5:2" means 5
            // kits, 2 hits per second and the default 10 lives per hit.
            hitKits = parts.value(0).toInt();
            hitRate = parts.value(1).toInt();
            if (parts.size() == 3)
                hitDamage = parts[2].toInt();
            if (parts.size() < 2 || parts.size() > 3 || hitKits < 2 || hitRate < 1 || hitDamage < 1)
                Fail(QStringLiteral("--hits wants N:R[:D] with N of at least 2, R and D of at least 1"));
        }
        bool respawnOk = false;
        // The ok flag is needed because 0 is a meaningful value here: without it, a mistyped
        // number would silently turn respawning off.
        config.RespawnMs = AParser.value(Respawn).toInt(&respawnOk);
        if (!respawnOk || config.RespawnMs < 0)
            Fail(QStringLiteral("--respawn wants milliseconds"));

        auto *sim = new TSimulator(config, AOwner);
        const bool quiet = AParser.isSet(ACommon.Quiet);
        // Captures the flag by value, because the callback is used long after this method has
        // returned.
        sim->OnLine = [quiet](const QString &ALine) {
            if (!quiet)
                Print(ALine);
        };
        // Connected before Start so that the signal cannot be missed. The script and the hit
        // numbers are captured as copies, since the locals are gone by the time the devices have
        // started. hitKits is still 0 when --hits was not given, which leaves the scenario out.
        QObject::connect(sim, &TSimulator::Started, sim, [sim, script, hitKits, hitRate, hitDamage] {
            Print(QStringLiteral("devsim: %1 devices started").arg(sim->Devices().size()));
            sim->RunScript(script);
            if (hitKits > 0)
                sim->RunHits(hitKits, hitRate, hitDamage);
        });
        sim->Start();
        return sim;
    }
};

// ---- A TV-output application ---------------------------------------------

struct TTvOutOptions
{
    QCommandLineOption Port{"tvout", "Connect as a TV-output application to the program's TV-output port PORT "
                                     "(the profile's [TVOut] server_port, default 35690) at --server "
                                     "(default 127.0.0.1).",
                            "PORT"};
    QCommandLineOption Serial{"tvout-serial", "Serial number of its hello (default 1).", "N", "1"};
    QCommandLineOption Model{"tvout-model", "Device model of its hello (default \"devsim TV\").", "TEXT",
                             "devsim TV"};
    QCommandLineOption Ping{"tvout-ping", "It pings every MS milliseconds; 0 never (default 1000).", "MS", "1000"};

    void Add(QCommandLineParser &AParser) { AParser.addOptions({Port, Serial, Model, Ping}); }
    bool Wanted(const QCommandLineParser &AParser) const { return AParser.isSet(Port); }

    // Creates the client from the options and connects it. Unlike the devices it does no
    // discovery: without --server it goes to the local host.
    void Start(const QCommandLineParser &AParser, const TCommonOptions &ACommon, QObject *AOwner)
    {
        QHostAddress server(QHostAddress::LocalHost);
        if (AParser.isSet(ACommon.Server) && !server.setAddress(AParser.value(ACommon.Server)))
            Fail(QStringLiteral("bad address for --server: %1").arg(AParser.value(ACommon.Server)));
        TTvOutClient::TIdentity id;
        id.SerialNumber = AParser.value(Serial).toInt();
        id.DeviceModel = AParser.value(Model).toUtf8();
        const int ping = AParser.value(Ping).toInt();
        // An interval of 0 is not passed on. With --tvout-ping 0 the client gets 1000 ms as its
        // interval, and SetPinging then turns the pings off. Negative or unreadable values end the
        // same way.
        auto *client = new TTvOutClient(id, ping > 0 ? ping : 1000, AOwner);
        client->SetPinging(ping > 0);
        const bool quiet = AParser.isSet(ACommon.Quiet);
        client->OnLine = [quiet](const QString &ALine) {
            if (!quiet)
                Print(QStringLiteral("tvout: ") + ALine);
        };
        client->Connect(server, PortOption(AParser, Port));
    }
};

// Stays null when only the TV output is simulated, so every use tests it. It is global because
// Summary takes no arguments.
TSimulator *GSimulator = nullptr;

// Prints how many devices are connected at this moment. It runs from the status timer and once
// more after the event loop, and prints nothing when there is no fleet.
void Summary()
{
    if (GSimulator)
        Print(QStringLiteral("devsim: %1 of %2 devices connected")
                  .arg(GSimulator->ConnectedCount())
                  .arg(GSimulator->Devices().size()));
}

void OnSignal(int)
{
    QCoreApplication::quit();
}

} // namespace

// Parses the options, starts the wanted groups and runs the event loop until something quits it.
// The end has a fixed order: a last count while the devices are still connected, what each
// received, then the stop.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devsim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TLX_VERSION_TEXT));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulates kits and add-on devices against a running program."));
    parser.addHelpOption();
    TCommonOptions common;
    TDeviceOptions devices;
    TTvOutOptions tvout;
    common.Add(parser);
    devices.Add(parser);
    tvout.Add(parser);
    parser.process(app);

    // process() has already dealt with --help and unknown options, so what is left to catch is a
    // valid command line that asks for no peer.
    if (!devices.Wanted(parser) && !tvout.Wanted(parser))
        Fail(QStringLiteral("nothing to simulate (see --help)"));
    if (devices.Wanted(parser))
        GSimulator = devices.Start(parser, common, &app);
    if (tvout.Wanted(parser))
        tvout.Start(parser, common, &app);

    // The seconds are read as a fraction, so --duration 1.5 quits after 1500 ms.
    if (parser.isSet(common.Duration))
        QTimer::singleShot(int(parser.value(common.Duration).toDouble() * 1000), &app, &QCoreApplication::quit);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    QTimer status;
    QObject::connect(&status, &QTimer::timeout, &app, &Summary);
    status.start(10000);

    const int rc = app.exec();
    // Must come before the simulator is stopped, or the count would no longer show how the run
    // ended.
    Summary();
    if (GSimulator) {
        for (const TSimDevice *d : GSimulator->Devices())
            Print(d->Name() + QStringLiteral(" received: ") + d->ReceivedSummary());
        GSimulator->Stop();
        // Let the resets leave before the sockets close.
        QTimer::singleShot(100, &app, &QCoreApplication::quit);
        // The first loop has ended, so a second one is run just to let the sockets work until the
        // timer above fires. The exit status stays that of the first.
        app.exec();
    }
    return rc;
}

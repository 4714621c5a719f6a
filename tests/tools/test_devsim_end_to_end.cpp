// The device server on 127.0.0.1 and the simulator in the same process:
// 127 kits and 20 add-on devices find the program by discovery, connect
// over reliable UDP or TCP, say hello and answer pings; then half of them
// leave and the server's tables follow.

#include "devsim/simulator.h"
#include "protocol/manager_proto_server.h"

#include "foundation/utils.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;

namespace {

// Each network test runs a real server and a simulated fleet on one thread and judges them by what
// the managers attached to the server recorded. The order is the same throughout: give the server
// its ports, add the managers, start it, build the fleet configuration from the ports it got,
// start the simulator and wait for the client count. The QTRY macros do the waiting and keep the
// event loop turning, without which neither side would move. The managers come in three layers:
// counters, readable reports, and a log of hits and lives by kit. The parser test needs no server
// and works from a table of rows.
const QHostAddress Local(QHostAddress::LocalHost);

// A server on ports of 127.0.0.1 that the system picks; not started.
void OnLoopback(TManagerProtoServer &AServer)
{
    AServer.SetAddress(Local);
    AServer.SetUDPDataPort(0);
    AServer.SetDiscoveryPort(0);
    AServer.SetTCPDataPort(0);
}

// Kits that reach the started server without discovery and never ping.
TSimFleetConfig FleetOf(const TManagerProtoServer &AServer, const QList<int> &AKits)
{
    TSimFleetConfig config;
    config.Kits = AKits;
    config.Server = Local;
    // The system picks a number for port 0 only when the socket is bound, so these two reads give
    // usable ports only after Start.
    config.UdpPort = AServer.UDPDataPort();
    config.TcpPort = AServer.TCPDataPort();
    config.Local = Local;
    config.PingIntervalMs = 0;
    return config;
}

// Base is one of the program's protocol clients. The message handlers here replace the base's own
// handling and just count; the hello is the exception and is passed on.
template <class Base>
class TCountingManager : public Base
{
public:
    int Hellos = 0;
    int Pings = 0;
    int Disconnects = 0;
    int Hits = 0;

    void HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg) override
    {
        // Several managers share one server, so a hello counts only if its device type is among
        // this manager's own. That lets a test expect 127 hellos here and 4 there without overlap.
        // The this-> is needed because fDevTypes belongs to a base that depends on the template
        // argument.
        if (this->fDevTypes.Contains(AMsg->GetDevtype())) {
            ++Hellos;
            Base::HelloFromDevReceived(AClient, AMsg);
        }
    }
    void PingReceived(const ITaggerApi &) override { ++Pings; }
    void DoSocketDisconnect(const ITaggerApi &) override { ++Disconnects; }
    void StatByIdReceived(const ITaggerApi &, const IStatByIdMessage &) override { ++Hits; }
};

// Keeps the kits' and stations' reports as "name field=value".
template <class Base>
class TReportManager : public TCountingManager<Base>
{
public:
    // All four handlers append to this one list in order of arrival, so a test can compare the
    // whole list and check the order of the reports along with their contents.
    QStringList Reports;
    void StatFromKitReceived(const ITaggerApi &, const IStatFromKitMessage &AMsg) override
    {
        Reports << QStringLiteral("stat game=%1 status=%2 health=%3 team=%4")
                       .arg(AMsg->GetGameId())
                       .arg(AMsg->GetGameStatus())
                       .arg(AMsg->GetCurrentHealth())
                       .arg(AMsg->GetTeamColor());
    }
    void SettingsTulex25Received(const ITaggerApi &, const ISettingsTulex25Message &AMsg) override
    {
        Reports << QStringLiteral("settings team=%1 health=%2").arg(AMsg->GetTeamColor()).arg(AMsg->GetDefaultHealth());
    }
    void GameStatusDevReceived(const ITaggerApi &, const IGameStatusDevMessage &AMsg) override
    {
        Reports << QStringLiteral("status mode=%1").arg(AMsg->GetMode());
    }
    void TimeHoldByTeamReceived(const ITaggerApi &, const ITimeHoldByTeamMessage &AMsg) override
    {
        // The order is red, blue, yellow, green, so hold times of 3, 9, 0 and 1 read "holds 3 9 0
        // 1".
        Reports << QStringLiteral("holds %1 %2 %3 %4")
                       .arg(AMsg->GetHoldTimeRedTeam())
                       .arg(AMsg->GetHoldTimeBlueTeam())
                       .arg(AMsg->GetHoldTimeYelowTeam())
                       .arg(AMsg->GetHoldTimeGreenTeam());
    }
};

// What each kit reported, by its number: its hits by shooter and its
// lives.
class THitLog : public TTaggersProtoClient
{
public:
    // An entry is made only when a kit reports, so contains() tells whether a kit ever did. The
    // tests read with value(), which adds no entry for a missing number.
    QHash<int, QStringList> Lines;

    static int Kit(const ITaggerApi &AClient)
    {
        // The interface gives no device number here, so the cast reaches for the class that has
        // it. A client of another class gives null and its lines are kept under 0.
        const auto api = std::dynamic_pointer_cast<TTaggerApiWithDevice>(AClient);
        return api ? api->GetDeviceID() : 0;
    }
    void StatByIdReceived(const ITaggerApi &AClient, const IStatByIdMessage &AMsg) override
    {
        // Hits and states go into the same list, which keeps their order: a hit must come before
        // the state that shows its effect.
        Lines[Kit(AClient)] << QStringLiteral("hit by=%1 damage=%2 shots=%3 kills=%4")
                                   .arg(AMsg->GetId())
                                   .arg(AMsg->GetDamage())
                                   .arg(AMsg->GetShotsNumber())
                                   .arg(AMsg->GetKills());
    }
    void StatFromKitReceived(const ITaggerApi &AClient, const IStatFromKitMessage &AMsg) override
    {
        // The kills field of a state report is the kit's own count of times put out of play, so it
        // is written as deaths; in a hit report the field of that name counts for the shooter.
        Lines[Kit(AClient)] << QStringLiteral("stat health=%1 deaths=%2 respawns=%3 by=%4")
                                   .arg(AMsg->GetCurrentHealth())
                                   .arg(AMsg->GetKills())
                                   .arg(AMsg->GetRespawns())
                                   .arg(AMsg->GetLastKillTagerId());
    }
};

} // namespace

class TestDevsimEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fleetRegistersAnswersPingsAndLeaves();
    void scriptAndHitsScenarioReachTheManagers();
    void hitsFollowTheStartAndLivesComeBack();
    void devicesAnswerTheGameCommands();
    void scriptLinesArriveInTheirOrder();
    void parsers_data();
    void parsers();

private:
    // The folder lives as long as the test object and is removed with it, so it outlasts every
    // server the slots create.
    QTemporaryDir FHome;
};

// Seven commands to a kit give five reports: the settings and the play time are taken silently,
// while start, pause, resume and stop each bring a state and the settings request brings the
// settings.
void TestDevsimEndToEnd::devicesAnswerTheGameCommands()
{
    TManagerProtoServer server;
    OnLoopback(server);
    TReportManager<TTaggersProtoClient> kits;
    TReportManager<TQVProtoCient> stations;
    server.AddDeviceProtoClient(&kits);
    server.AddDeviceProtoClient(&stations);
    server.Start();
    TSimFleetConfig config = FleetOf(server, {5});
    config.GameStations = {2};
    config.StationHoldTimes = {3, 9, 0, 1};
    TSimulator sim(config);
    sim.Start();
    QTRY_COMPARE_WITH_TIMEOUT(server.AllClients().Count(), 2, 10000);
    const IDeviceApi kit = server.GetTaggerConnection(5);
    QVERIFY(kit);

    // The settings go first because the state sent at the start must already show health 80 and
    // team 1.
    ISettingsTulex25Message settings = NewSettingsTulex25Message();
    settings->SetTeamColor(1);
    settings->SetDefaultHealth(80);
    kit->SendSettingsTulex25(settings);
    ISetPlayTimeMessage time = NewSetPlayTimeMessage();
    time->SetTimeSec(600);
    kit->SendSetPlayTime(time);
    IStartGameMessage start = NewStartGameMessage();
    start->SetGameId(12346);
    kit->SendStartGame(start);
    kit->SendPauseGame();
    kit->SendStartGame(NewStartGameMessage()); // a resume: no game number
    kit->SendStopGame();
    kit->SendGetSettingsTulex25();
    // Waiting for the count first lets the comparison below see the complete list. Status goes 1,
    // 2, 1, 0, and the resume keeps game 12346 although its message carries no number.
    QTRY_COMPARE_WITH_TIMEOUT(kits.Reports.size(), 5, 5000);
    QCOMPARE(kits.Reports, (QStringList{"stat game=12346 status=1 health=80 team=1",
                                        "stat game=12346 status=2 health=80 team=1",
                                        "stat game=12346 status=1 health=80 team=1",
                                        "stat game=12346 status=0 health=80 team=1", "settings team=1 health=80"}));
    // The play time appears in none of the reports, so it is read from the simulated kit itself.
    // The summary counts the start and the resume as two StartGame commands.
    TSimDevice *simKit = sim.Find(TSimKind::Kit, 5);
    QCOMPARE(simKit->KitPlayTime(), 600);
    QCOMPARE(simKit->KitTeamColor(), 1);
    QVERIFY(simKit->ReceivedSummary().contains(QStringLiteral("StartGame(3) x2")));

    // A station answers one start with two reports, its mode and then the hold times set in the
    // configuration.
    server.GetQVConnection(2)->SendStartGame(NewStartGameMessage());
    QTRY_COMPARE_WITH_TIMEOUT(stations.Reports.size(), 2, 5000);
    QCOMPARE(stations.Reports, (QStringList{"status mode=1", "holds 3 9 0 1"}));
    sim.Stop();
}

void TestDevsimEndToEnd::initTestCase()
{
    // This slot runs before the others, so the program's directory is already the temporary one
    // when the first server is built.
    SetExeDir(FHome.path() + "/");
}

void TestDevsimEndToEnd::fleetRegistersAnswersPingsAndLeaves()
{
    // The server and the fleet get the same time object, so both ends of the reliable UDP run at
    // the same pace.
    const TRudpTime time = TRudpTime::Accelerated(2);
    TManagerProtoServer server(time);
    OnLoopback(server);
    server.UDPListener().SetUDPLogEnabled(false);
    TCountingManager<TTaggersProtoClient> kits;
    TCountingManager<TKTKelmosProtoClient> controlPoints;
    TCountingManager<TQVProtoCient> stations;
    TCountingManager<TDravikProtoClient> dravik;
    // The list type is spelled out because the four addresses have different types, and a plain
    // braced list would not compile. Managers are added before Start so that no hello can arrive
    // without them.
    for (TDevicesProtoClient *m : std::initializer_list<TDevicesProtoClient *>{&kits, &controlPoints, &stations, &dravik})
        server.AddDeviceProtoClient(m);
    server.Start();

    TSimFleetConfig config;
    for (int n = 1; n <= 127; ++n)
        config.Kits << n;
    config.ControlPoints = {1, 2, 3, 4};
    config.MultiFunction = {1, 2, 3, 4, 5, 6, 7, 8};
    config.GameStations = {1, 2, 3, 4, 5, 6, 7, 8};
    // Kits 100 to 127 are 28 devices, and with the three below 31 use TCP and 116 use reliable
    // UDP. The key holds the kind as well as the number because numbers repeat: there is a control
    // point 2 and a game station 2.
    for (int n = 100; n <= 127; ++n)
        config.OverTcp << TSimulator::SimKey(TSimKind::Kit, n);
    config.OverTcp << TSimulator::SimKey(TSimKind::ControlPoint, 2) << TSimulator::SimKey(TSimKind::GameStation, 5)
                   << TSimulator::SimKey(TSimKind::MultiFunction, 8);
    config.KitType = VANTO;
    config.DiscoveryTarget = Local;
    config.DiscoveryPort = server.DiscoveryPort();
    config.TcpPort = server.TCPDataPort();
    config.Local = Local;
    // Devices that pinged on their own would spoil the exact ping counts expected below.
    config.PingIntervalMs = 0;
    config.Time = time;
    TSimulator sim(config);
    sim.Start();  // by discovery: the data port comes from the reply

    const int total = 127 + 20;
    QTRY_COMPARE_WITH_TIMEOUT(server.AllClients().Count(), total, 15000);
    QCOMPARE(sim.ConnectedCount(), total);
    QCOMPARE(kits.Hellos, 127);
    QCOMPARE(controlPoints.Hellos, 4);
    QCOMPARE(stations.Hellos, 8);
    QCOMPARE(dravik.Hellos, 8);

    // Numbers are unique only within a kind, so each kind has its own lookup. An empty result
    // means not registered, which the second half of the test relies on. The return type is
    // written out because nullptr and the pointers would not deduce to one type.
    auto registered = [&](TSimKind AKind, int ANumber) -> IDeviceApi {
        switch (AKind) {
        case TSimKind::Kit:
            return server.GetTaggerConnection(ANumber);
        case TSimKind::ControlPoint:
            return server.GetKTKelmoConnection(ANumber);
        case TSimKind::MultiFunction:
            return server.GetDravikConnection(ANumber);
        case TSimKind::GameStation:
            return server.GetQVConnection(ANumber);
        }
        return nullptr;
    };
    // Each device must be found both by number and by serial number, and both ways must lead to
    // the same object.
    for (TSimDevice *d : sim.Devices()) {
        const IDeviceApi api = registered(d->Config().Kind, d->Config().Number);
        QVERIFY2(api, qPrintable(d->Name()));
        QCOMPARE(api->GetSerialNumber(), d->Config().SerialNumber);
        QCOMPARE(api->GetDevType(), d->Config().DevType);
        QCOMPARE(server.GetCleintBySerialNumber(d->Config().SerialNumber), api);
        // Over the transport it was told to use.
        QCOMPARE(bool(std::dynamic_pointer_cast<TTCPProtoConnection>(api->Connection().shared_from_this())),
                 d->Config().UseTcp);
    }

    // One call goes to all clients, so exactly one answer from each is expected: 127 + 4 + 8 + 8 =
    // 147.
    QVERIFY(server.AllClients().SendPing());
    QTRY_COMPARE_WITH_TIMEOUT(kits.Pings + controlPoints.Pings + stations.Pings + dravik.Pings, total, 10000);
    QCOMPARE(kits.Pings, 127);
    QCOMPARE(controlPoints.Pings, 4);
    QCOMPARE(stations.Pings, 8);
    QCOMPARE(dravik.Pings, 8);

    // Every device with an even number leaves.
    int leaving = 0;
    // Even numbers are 63 kits, 2 control points, 4 multi-function devices and 4 stations, so 73
    // leave and 74 stay.
    for (TSimDevice *d : sim.Devices())
        if (d->Config().Number % 2 == 0) {
            d->Stop();
            ++leaving;
        }
    QTRY_COMPARE_WITH_TIMEOUT(server.AllClients().Count(), total - leaving, 10000);
    // A device that left must be gone from both tables, and its odd neighbours must still be in
    // both. The disconnect total after this loop shows that each departure was told to one manager
    // once.
    for (TSimDevice *d : sim.Devices()) {
        const bool stays = d->Config().Number % 2 != 0;
        QCOMPARE(bool(registered(d->Config().Kind, d->Config().Number)), stays);
        QCOMPARE(bool(server.GetCleintBySerialNumber(d->Config().SerialNumber)), stays);
    }
    QCOMPARE(kits.Disconnects + controlPoints.Disconnects + stations.Disconnects + dravik.Disconnects, leaving);
    sim.Stop();
}

void TestDevsimEndToEnd::scriptAndHitsScenarioReachTheManagers()
{
    const TRudpTime time = TRudpTime::Accelerated(2);
    TManagerProtoServer server(time);
    OnLoopback(server);
    TCountingManager<TTaggersProtoClient> kits;
    server.AddDeviceProtoClient(&kits);
    server.Start();

    TSimFleetConfig config = FleetOf(server, {1, 2, 3});
    config.Time = time;
    TSimulator sim(config);
    sim.Start();
    QTRY_COMPARE_WITH_TIMEOUT(server.AllClients().Count(), 3, 5000);

    QList<TSimScriptLine> script;
    QString error;
    QVERIFY(TSimulator::ParseScript(QStringLiteral("# a hit and a ping\n"
                                                   "0 kit:2 StatById 1=3 2=10 3=1\n"
                                                   "10 kit:* 7\n"),
                                    script, error));
    // The first line is a comment and sends nothing. The second sends one hit from kit 2; the
    // third names its command by number and goes to every kit, hence three pings.
    sim.RunScript(script);
    QTRY_COMPARE(kits.Hits, 1);
    QTRY_COMPARE(kits.Pings, 3);

    // The scenario's hits come from started kits.
    for (int id = 1; id <= 3; ++id) {
        IStartGameMessage start = NewStartGameMessage();
        start->SetGameId(7);
        server.GetTaggerConnection(id)->SendStartGame(start);
    }
    sim.RunHits(3, 200);
    // The scenario keeps running, so only a lower bound can be checked. One of the ten hits is the
    // script's.
    QTRY_VERIFY_WITH_TIMEOUT(kits.Hits >= 10, 5000);
    sim.Stop();
}

// Two of three kits started: they hit each other with running totals,
// lives fall to 0 and come back; the kit never started takes no part.
void TestDevsimEndToEnd::hitsFollowTheStartAndLivesComeBack()
{
    TManagerProtoServer server;
    OnLoopback(server);
    THitLog kits;
    server.AddDeviceProtoClient(&kits);
    server.Start();
    TSimFleetConfig config = FleetOf(server, {1, 2, 3});
    // This delay lies between the state with health 0 and the one with health 30 again.
    config.RespawnMs = 300;
    TSimulator sim(config);
    sim.Start();
    QTRY_COMPARE_WITH_TIMEOUT(server.AllClients().Count(), 3, 10000);
    // The scenario is started while no kit is in a game, so hits have to wait for the starts
    // below. The 10 is the damage of one hit.
    sim.RunHits(3, 50, 10);
    for (int id = 1; id <= 2; ++id) {
        const IDeviceApi kit = server.GetTaggerConnection(id);
        ISettingsTulex25Message settings = NewSettingsTulex25Message();
        // With 10 damage a hit, health 30 gives 20, 10 and 0, so the third hit puts the kit out of
        // play.
        settings->SetDefaultHealth(30);
        kit->SendSettingsTulex25(settings);
        IStartGameMessage start = NewStartGameMessage();
        start->SetGameId(900);
        kit->SendStartGame(start);
    }
    // Hits go on after the ninth line, so the wait takes nine or more and the comparison takes the
    // first nine. Damage, shots and kills are totals that survive a respawn: the fourth hit reads
    // damage=40 shots=4 kills=1.
    QTRY_VERIFY_WITH_TIMEOUT(kits.Lines.value(1).size() >= 9, 10000);
    // Kit 1's only foe is kit 2.
    QCOMPARE(kits.Lines.value(1).mid(0, 9),
             (QStringList{"stat health=30 deaths=0 respawns=0 by=0",
                          "hit by=2 damage=10 shots=1 kills=0", "stat health=20 deaths=0 respawns=0 by=2",
                          "hit by=2 damage=20 shots=2 kills=0", "stat health=10 deaths=0 respawns=0 by=2",
                          "hit by=2 damage=30 shots=3 kills=1", "stat health=0 deaths=1 respawns=0 by=2",
                          "stat health=30 deaths=1 respawns=1 by=0",
                          "hit by=2 damage=40 shots=4 kills=1"}));
    QTRY_VERIFY_WITH_TIMEOUT(kits.Lines.value(2).contains(QStringLiteral("stat health=0 deaths=1 respawns=0 by=1")),
                             10000);
    // Kit 3 is connected but was sent no start, so it must have no entry at all; if it has, its
    // lines are printed with the failure.
    QVERIFY2(!kits.Lines.contains(3), qPrintable(kits.Lines.value(3).join(u'\n')));
    for (const QString &line : kits.Lines.value(2))
        QVERIFY2(!line.contains(QStringLiteral("by=3")), qPrintable(line));
    sim.Stop();
}

// Lines 100 ms apart, some seconds on: a line due later never overtakes
// one due earlier (a coarse timer may be 5 % late, 250 ms at 5 s). Two
// pairs half a second apart: one of them always meets a late rounding.
void TestDevsimEndToEnd::scriptLinesArriveInTheirOrder()
{
    TManagerProtoServer server;
    OnLoopback(server);
    THitLog kits;
    server.AddDeviceProtoClient(&kits);
    server.Start();
    TSimFleetConfig config = FleetOf(server, {1});
    TSimulator sim(config);
    sim.Start();
    QTRY_COMPARE_WITH_TIMEOUT(server.AllClients().Count(), 1, 10000);

    QList<TSimScriptLine> script;
    QString error;
    // The lines are out of order on purpose. Field 1 is the shooter and numbers them by due time,
    // so a correct run reads 1, 2, 3, 4.
    QVERIFY2(TSimulator::ParseScript(QStringLiteral("5600 kit:1 StatById 1=4\n"
                                                    "5000 kit:1 StatById 1=1\n"
                                                    "5100 kit:1 StatById 1=2\n"
                                                    "5500 kit:1 StatById 1=3\n"),
                                     script, error),
             qPrintable(error));
    // The clock starts before the script does, so a reading under 5600 ms would prove that the
    // last line went out early.
    QElapsedTimer clock;
    clock.start();
    sim.RunScript(script);
    QTRY_COMPARE_WITH_TIMEOUT(kits.Lines.value(1).size(), 4, 10000);
    QVERIFY(clock.elapsed() >= 5600);
    QStringList by;
    // The second word of "hit by=1 damage=..." is the shooter.
    for (const QString &line : kits.Lines.value(1))
        by << line.section(u' ', 1, 1);
    QCOMPARE(by, (QStringList{"by=1", "by=2", "by=3", "by=4"}));
    sim.Stop();
}

void TestDevsimEndToEnd::parsers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("detail");
    // The 2 is given twice, by the range and alone, and must come out once.
    QTest::newRow("numbers") << "numbers:1-3,7,2" << true << "1,2,3,7";
    QTest::newRow("numbers out of range") << "numbers:0-3" << false << "";
    QTest::newRow("numbers reversed") << "numbers:5-3" << false << "";
    // A field's first byte is its number times 8 plus its wire type: 1 * 8 + 0 = 08, then the
    // value 05.
    QTest::newRow("varint field") << "fields:1=5" << true << "0805";
    // The value is taken as 32 bits: four bytes of seven bits each cover 28, and the last 4 bits
    // make 0f. Sign extension to 64 bits would take ten bytes.
    QTest::newRow("negative int32 as five bytes") << "fields:1=-1" << true << "08ffffffff0f";
    QTest::newRow("string field") << "fields:2=s:ab" << true << "12026162";
    QTest::newRow("bytes field") << "fields:3=x:0a0b" << true << "1a020a0b";
    // 4 * 8 + 5 = 37, which is hex 25, followed by four bytes with the lowest first.
    QTest::newRow("fixed32 field") << "fields:4=f:1" << true << "2501000000";
    QTest::newRow("bad field") << "fields:x=1" << false << "";
    // For a script the detail is the command number that the name resolves to.
    QTest::newRow("script ok") << "script:100 kit:5 StatById 1=2" << true << "6";
    QTest::newRow("script unknown command") << "script:100 kit:5 NoSuchThing" << false << "";
    QTest::newRow("script program-only command") << "script:100 kit:5 9" << false << "";
}

void TestDevsimEndToEnd::parsers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, detail);
    const QString kind = text.section(':', 0, 0);
    // Only the first colon separates the kind; the later ones, as in "kit:5" or "2=s:ab", stay in
    // the body.
    const QString body = text.section(':', 1);
    if (kind == "numbers") {
        QList<int> numbers;
        QCOMPARE(TSimulator::ParseNumbers(body, 1, 127, numbers), ok);
        if (ok) {
            QStringList got;
            for (int n : numbers)
                got << QString::number(n);
            // The rows do not fix the parser's order, so the numbers are sorted by value; as text,
            // 10 would come before 2. Duplicates are left in and would fail the comparison.
            std::sort(got.begin(), got.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
            QCOMPARE(got.join(','), detail);
        }
    } else if (kind == "fields") {
        QByteArray payload;
        QString error;
        QCOMPARE(EncodeFields(body.split(' '), payload, error), ok);
        if (ok)
            QCOMPARE(QString::fromLatin1(payload.toHex()), detail);
    } else {
        QList<TSimScriptLine> lines;
        QString error;
        QCOMPARE(TSimulator::ParseScript(body, lines, error), ok);
        // A rejected script must also say where: each body is a single line, and lines count from
        // 1.
        if (ok)
            QCOMPARE(QString::number(lines.value(0).Command), detail);
        else
            QVERIFY(error.startsWith("line 1: "));
    }
}

// The sockets and timers need an event loop but no windows, so the main function creates a core
// application only.
QTEST_GUILESS_MAIN(TestDevsimEndToEnd)
#include "test_devsim_end_to_end.moc"

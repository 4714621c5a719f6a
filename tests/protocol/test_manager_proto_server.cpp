// The device server's registration and routing, driven through its
// dispatcher with in-process connections, and its start failures on real
// ports of 127.0.0.1.

#include "protocol/manager_proto_server.h"

#include "foundation/utils.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;

namespace {

// A connection without a network: sends are taken, a close is reported to
// the dispatcher at once or, like the reliable-UDP transport, later.
class TFakeConnection : public TProtoConnection
{
public:
    TFakeConnection()
        : TProtoConnection(QHostAddress(QHostAddress::LocalHost), 1)
    {
    }
    // When true, DoClose() only counts, and the test calls ReportClose() itself to play the late
    // report.
    bool DeferClose = false;
    // Counts calls of DoClose(), not reports to the dispatcher.
    int Closes = 0;
    int Sent = 0;

    // shared_from_this() needs a connection owned by a shared_ptr, which is why Connect() uses
    // make_shared.
    void ReportClose()
    {
        if (auto d = GetDispatcher())
            d->HandleClose(shared_from_this());
    }

protected:
    bool Flush() override
    {
        ++Sent;
        FSendDataLen = 0;
        return true;
    }
    void DoClose() override
    {
        ++Closes;
        if (!DeferClose)
            ReportClose();
    }
};

// Both ends the tests need: Conn to close and count, Api to compare with what the server's
// look-ups return. Api is taken from Conn, so pointer equality tells whether the same connection
// was found.
struct TDevice
{
    std::shared_ptr<TFakeConnection> Conn;
    IDeviceApi Api;
};

IHelloFromDevMessage Hello(TDevType AType, int AId, int ASerial)
{
    IHelloFromDevMessage msg = NewHelloFromDevMessage();
    msg->SetDevtype(AType);
    msg->SetDeviceId(AId);
    msg->SetSerialNumber(ASerial);
    return msg;
}

// A manager as the real ones are written: it takes only hellos of its own
// types and records every call it gets.
template <class Base>
class TRecordingManager : public Base
{
public:
    QStringList Calls;
    bool ThrowOnPing = false;
    bool ThrowOnClose = false;

    void HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg) override
    {
        // Recorded before the type check, so a hello meant for another manager is seen in Calls
        // too, but the base class hears only of its own types. this-> is needed because the base
        // depends on a template parameter.
        Calls << QStringLiteral("hello");
        if (this->fDevTypes.Contains(AMsg->GetDevtype()))
            Base::HelloFromDevReceived(AClient, AMsg);
    }
    void PingReceived(const ITaggerApi &) override
    {
        Calls << QStringLiteral("ping");
        if (ThrowOnPing)
            throw Exception(QStringLiteral("ping failed"), "ETaggerException");
    }
    void DoSocketDisconnect(const ITaggerApi &) override
    {
        Calls << QStringLiteral("close");
        // A standard exception here and the program's own Exception in PingReceived(), so the
        // server meets both kinds.
        if (ThrowOnClose)
            throw std::runtime_error("close failed");
    }
    void StatByIdReceived(const ITaggerApi &, const IStatByIdMessage &) override { Calls << QStringLiteral("statbyid"); }
    void FlagStateReceived(const ITaggerApi &, const ISetFlagStateMessage &) override
    {
        Calls << QStringLiteral("flagstate");
    }
};

// A kit manager as the real one keeps its kits: online from a hello, offline
// from a disconnect, by the connection's device number.
class TOnlineManager : public TTaggersProtoClient
{
public:
    // Keyed by device number, so a new connection with the same number shares the entry of the old
    // one; the order of hello and disconnect decides the final state.
    QMap<int, bool> Online;
    int Disconnects = 0;

    void HelloFromDevReceived(const ITaggerApi &AClient, const IHelloFromDevMessage &AMsg) override
    {
        if (!fDevTypes.Contains(AMsg->GetDevtype()))
            return;
        TTaggersProtoClient::HelloFromDevReceived(AClient, AMsg);
        Online[AMsg->GetDeviceId()] = true;
    }
    void DoSocketDisconnect(const ITaggerApi &AClient) override
    {
        ++Disconnects;
        // The number is read from the closing connection, which must still carry it when this is
        // called.
        Online[std::dynamic_pointer_cast<TTaggerApiWithDevice>(AClient)->GetDeviceID()] = false;
    }
};

// One server with four recording managers, joined only when AddAll() is called, so that a test can
// also run with none or with its own. Server is declared first and so destroyed last, after the
// managers.
class TServerFixture
{
public:
    TManagerProtoServer Server;
    TRecordingManager<TTaggersProtoClient> Kits;
    TRecordingManager<TKTKelmosProtoClient> ControlPoints;
    TRecordingManager<TQVProtoCient> Stations;
    TRecordingManager<TDravikProtoClient> Dravik;

    void AddAll()
    {
        Server.AddDeviceProtoClient(&Kits);
        Server.AddDeviceProtoClient(&ControlPoints);
        Server.AddDeviceProtoClient(&Stations);
        Server.AddDeviceProtoClient(&Dravik);
    }

    TDevice Connect()
    {
        TDevice d;
        d.Conn = std::make_shared<TFakeConnection>();
        d.Conn->SetApi(TTaggerApiWithDevice::ApiClass()(*d.Conn));
        // The empty deleter keeps the shared_ptr from deleting the dispatcher, which belongs to
        // Server. The fixture must therefore outlive the traffic of its connections.
        d.Conn->SetDispatcher(std::shared_ptr<IDispatcher>(&Server.Events(), [](IDispatcher *) {}));
        d.Api = std::dynamic_pointer_cast<TTaggerApiWithDevice>(d.Conn->GetApi());
        return d;
    }
    // Plays the transport by handing a finished message straight to the dispatcher. The tests use
    // command 1 for hello, 4 for the flag state, 6 for StatById and 7 for ping, which comes
    // without a message.
    void Receive(const TDevice &ADevice, uint32_t ACmd, const IMessage &AMsg = nullptr)
    {
        Server.Events().HandleMessage(ADevice.Conn, ACmd, AMsg);
    }
    TDevice Say(TDevType AType, int AId, int ASerial)
    {
        TDevice d = Connect();
        Receive(d, 1, Hello(AType, AId, ASerial));
        return d;
    }
};

} // namespace

class TestManagerProtoServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registerLookUpClose_data();
    void registerLookUpClose();
    void takeoverBySerialNumber();
    void deferredCloseOfOldConnectionKeepsNewEntries();
    void devicesWithoutSerialNumberDoNotTakeEachOtherOver();
    void takenOverConnectionIsReportedGoneBeforeTheNewHello_data();
    void takenOverConnectionIsReportedGoneBeforeTheNewHello();
    void repeatedHelloReRegistersSameConnection();
    void multiFunctionHelloReachesAllOnlyItsManagerTakesIt();
    void setFlagStateReachesNoManager();
    void noManagerRegistersNothing();
    void unknownDeviceTypeIsNeverRegistered();
    void outOfRangeNumberRefused_data();
    void outOfRangeNumberRefused();
    void failingManagerDoesNotStopFanOut();
    void unregistrationRunsWhateverAManagerDoes();
    void managerAddedTwiceIsCalledTwice();
    void groupSendGoesPastAFailingMember();
    void managerGoneIsNoLongerCalled();
    void udpStartFailureNamesItsPort();
    void tcpStartFailureNamesItsPort();
    void startsOnChosenPorts();

private:
    // Lives as long as the test object, since initTestCase() makes it the program's folder for the
    // tests that follow.
    QTemporaryDir FHome;
};

void TestManagerProtoServer::initTestCase()
{
    // The server writes its protocol logs into the program's folder.
    SetExeDir(FHome.path() + "/");
}

// 127 for a kit, 4 for a control point and 8 for a game station are the highest numbers accepted;
// outOfRangeNumberRefused() tries the next one up.
void TestManagerProtoServer::registerLookUpClose_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("table");
    QTest::newRow("TAGER 1") << int(TAGER) << 1 << "tagger";
    QTest::newRow("VANTO 5") << int(VANTO) << 5 << "tagger";
    QTest::newRow("RK_7 127") << int(RK_7) << 127 << "tagger";
    QTest::newRow("SKR 64") << int(SKR) << 64 << "tagger";
    QTest::newRow("KTK 4") << int(KTK) << 4 << "ktkelmo";
    QTest::newRow("QV 8") << int(QV) << 8 << "qv";
    QTest::newRow("miniQV 1") << int(miniQV) << 1 << "dravik";
}

void TestManagerProtoServer::registerLookUpClose()
{
    QFETCH(int, type);
    QFETCH(int, id);
    QFETCH(QString, table);
    TServerFixture f;
    f.AddAll();
    auto lookUp = [&](int AId) -> IDeviceApi {
        if (table == "tagger")
            return f.Server.GetTaggerConnection(AId);
        if (table == "ktkelmo")
            return f.Server.GetKTKelmoConnection(AId);
        if (table == "qv")
            return f.Server.GetQVConnection(AId);
        return f.Server.GetDravikConnection(AId);
    };
    // The serial number is made from the device number but never equals it, so mixing up the two
    // look-ups would show.
    const TDevice d = f.Say(TDevType(type), id, 1000 + id);
    QCOMPARE(lookUp(id), d.Api);
    QCOMPARE(f.Server.GetCleintBySerialNumber(1000 + id), d.Api);
    QCOMPARE(f.Server.AllClients().Count(), 1);
    QCOMPARE(int(d.Api->GetDevType()), type);
    QCOMPARE(d.Api->GetDeviceID(), id);
    QCOMPARE(d.Api->GetSerialNumber(), 1000 + id);
    // Only the table of its kind holds it.
    QCOMPARE(int(bool(f.Server.GetTaggerConnection(id))) + int(bool(f.Server.GetKTKelmoConnection(id)))
                 + int(bool(f.Server.GetQVConnection(id))) + int(bool(f.Server.GetDravikConnection(id))),
             1);

    // DeferClose is false, so the report reaches the server inside Close() and the entries are
    // gone when it returns.
    d.Conn->Close();
    QVERIFY(!lookUp(id));
    QVERIFY(!f.Server.GetCleintBySerialNumber(1000 + id));
    QCOMPARE(f.Server.AllClients().Count(), 0);
}

void TestManagerProtoServer::takeoverBySerialNumber()
{
    TServerFixture f;
    f.AddAll();
    // A device that returns under another number, 6 instead of 5, is recognised by its serial
    // number 777. The old connection is closed and its entries go, the new one stays.
    const TDevice old = f.Say(TAGER, 5, 777);
    const TDevice fresh = f.Say(TAGER, 6, 777);
    QCOMPARE(old.Conn->Closes, 1);
    QCOMPARE(fresh.Conn->Closes, 0);
    QVERIFY(!f.Server.GetTaggerConnection(5));
    QCOMPARE(f.Server.GetTaggerConnection(6), fresh.Api);
    QCOMPARE(f.Server.GetCleintBySerialNumber(777), fresh.Api);
    QCOMPARE(f.Server.AllClients().Count(), 1);
    QVERIFY(f.Server.AllClients().Contains(ITaggerApi(fresh.Api)));
}

void TestManagerProtoServer::deferredCloseOfOldConnectionKeepsNewEntries()
{
    // The old connection's close is reported after the new one registered
    // under the same number and serial number.
    TServerFixture f;
    f.AddAll();
    TDevice old = f.Connect();
    old.Conn->DeferClose = true;
    f.Receive(old, 1, Hello(VANTO, 5, 777));
    const TDevice fresh = f.Say(VANTO, 5, 777);
    QCOMPARE(old.Conn->Closes, 1);
    // By now number 5 and serial number 777 belong to the new connection. The late report may take
    // away only entries that still point to the old one, so removing by number alone would fail
    // here.
    old.Conn->ReportClose();
    QCOMPARE(f.Server.GetTaggerConnection(5), fresh.Api);
    QCOMPARE(f.Server.GetCleintBySerialNumber(777), fresh.Api);
    QCOMPARE(f.Server.AllClients().Count(), 1);
}

void TestManagerProtoServer::takenOverConnectionIsReportedGoneBeforeTheNewHello_data()
{
    QTest::addColumn<bool>("deferred");
    QTest::newRow("close reported at once (TCP)") << false;
    QTest::newRow("close reported later (reliable UDP)") << true;
}

void TestManagerProtoServer::takenOverConnectionIsReportedGoneBeforeTheNewHello()
{
    // A kit reconnects from another port before its old connection was
    // noticed gone. Its manager must hear of the old connection's end once,
    // and before the new hello: heard afterwards, it would show the kit
    // offline while it is connected.
    QFETCH(bool, deferred);
    TServerFixture f;
    TOnlineManager kits;
    f.Server.AddDeviceProtoClient(&kits);
    TDevice old = f.Connect();
    old.Conn->DeferClose = deferred;
    f.Receive(old, 1, Hello(VANTO, 5, 777));
    const TDevice fresh = f.Say(VANTO, 5, 777);
    QCOMPARE(old.Conn->Closes, 1);
    if (deferred)
        old.Conn->ReportClose();
    // One in both rows: in the deferred row the manager was told at the takeover, and the late
    // report must not reach it a second time.
    QCOMPARE(kits.Disconnects, 1);
    QCOMPARE(kits.Online.value(5), true);
    QCOMPARE(f.Server.GetTaggerConnection(5), fresh.Api);
    QCOMPARE(f.Server.GetCleintBySerialNumber(777), fresh.Api);

    // The new connection's own end is still reported.
    fresh.Conn->Close();
    QCOMPARE(kits.Disconnects, 2);
    QCOMPARE(kits.Online.value(5), false);
}

void TestManagerProtoServer::devicesWithoutSerialNumberDoNotTakeEachOtherOver()
{
    // Serial number 0: none reported. Closing the other one would have each
    // reconnect and close the other in turn, for ever.
    TServerFixture f;
    f.AddAll();
    const TDevice first = f.Say(TAGER, 5, 0);
    const TDevice second = f.Say(KTK, 2, 0);
    QCOMPARE(first.Conn->Closes, 0);
    QCOMPARE(second.Conn->Closes, 0);
    QCOMPARE(f.Server.GetTaggerConnection(5), first.Api);
    QCOMPARE(f.Server.GetKTKelmoConnection(2), second.Api);
    // Both devices share the key 0, and the later hello holds it.
    QCOMPARE(f.Server.GetCleintBySerialNumber(0), second.Api);
    QCOMPARE(f.Server.AllClients().Count(), 2);

    // The older one's close leaves the newer one's entries alone.
    first.Conn->Close();
    QVERIFY(!f.Server.GetTaggerConnection(5));
    QCOMPARE(f.Server.GetCleintBySerialNumber(0), second.Api);
    QCOMPARE(f.Server.AllClients().Count(), 1);
}

void TestManagerProtoServer::repeatedHelloReRegistersSameConnection()
{
    TServerFixture f;
    f.AddAll();
    const TDevice d = f.Say(TAGER, 5, 777);
    // The same connection says hello again with a new number and serial number. Its old entries 5
    // and 777 must go, or look-ups would still find it under them, and it must not be closed as if
    // it were a rival.
    f.Receive(d, 1, Hello(TAGER, 7, 778));
    QCOMPARE(d.Conn->Closes, 0);
    QVERIFY(!f.Server.GetTaggerConnection(5));
    QVERIFY(!f.Server.GetCleintBySerialNumber(777));
    QCOMPARE(f.Server.GetTaggerConnection(7), d.Api);
    QCOMPARE(f.Server.GetCleintBySerialNumber(778), d.Api);
    QCOMPARE(f.Server.AllClients().Count(), 1);
}

void TestManagerProtoServer::multiFunctionHelloReachesAllOnlyItsManagerTakesIt()
{
    TServerFixture f;
    f.AddAll();
    const TDevice d = f.Say(miniQV, 3, 4242);
    // Every manager gets the hello, since it is the manager's own check that decides who takes it.
    for (const QStringList *calls : {&f.Kits.Calls, &f.ControlPoints.Calls, &f.Stations.Calls, &f.Dravik.Calls})
        QCOMPARE(*calls, QStringList({"hello"}));
    QCOMPARE(f.Server.GetDravikConnection(3), d.Api);
    QVERIFY(!f.Server.GetTaggerConnection(3));

    // From here on the type is known, so ping, StatById and close go to the one manager that
    // serves it.
    f.Receive(d, 7);
    IStatByIdMessage stat = NewStatByIdMessage();
    f.Receive(d, 6, stat);
    d.Conn->Close();
    QCOMPARE(f.Dravik.Calls, QStringList({"hello", "ping", "statbyid", "close"}));
    for (const QStringList *calls : {&f.Kits.Calls, &f.ControlPoints.Calls, &f.Stations.Calls})
        QCOMPARE(*calls, QStringList({"hello"}));
}

void TestManagerProtoServer::setFlagStateReachesNoManager()
{
    TServerFixture f;
    f.AddAll();
    const TDevice d = f.Say(KTK, 1, 5);
    f.Receive(d, 4, NewSetFlagStateMessage());
    // FlagStateReceived() would have added flagstate to the list, so the lone hello shows that no
    // call was made, not even to the manager of this type.
    QCOMPARE(f.ControlPoints.Calls, QStringList({"hello"}));
}

void TestManagerProtoServer::noManagerRegistersNothing()
{
    TServerFixture f;
    // Registration depends on a manager taking the hello; with none added, neither the hello nor
    // the ping leaves an entry behind.
    const TDevice d = f.Say(TAGER, 5, 777);
    f.Receive(d, 7);
    QVERIFY(!f.Server.GetTaggerConnection(5));
    QVERIFY(!f.Server.GetCleintBySerialNumber(777));
    QCOMPARE(f.Server.AllClients().Count(), 0);
}

void TestManagerProtoServer::unknownDeviceTypeIsNeverRegistered()
{
    TServerFixture f;
    f.AddAll();
    const TDevice d = f.Say(Ostrand, 2, 99);
    // The hello is passed round, but each manager's type check turns it down, so nothing is
    // registered and the connection stays open.
    QCOMPARE(f.Kits.Calls, QStringList({"hello"}));
    QVERIFY(!f.Server.GetCleintBySerialNumber(99));
    QCOMPARE(d.Conn->Closes, 0);
    // Its later events carry a type no manager serves.
    f.Receive(d, 7);
    QCOMPARE(f.Kits.Calls, QStringList({"hello"}));
}

// The rows lie just outside the ranges: below 1 and above 127 for kits, above 4 for control
// points, above 8 for game stations.
void TestManagerProtoServer::outOfRangeNumberRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("id");
    QTest::newRow("kit 0") << int(TAGER) << 0;
    QTest::newRow("kit 128") << int(VANTO) << 128;
    QTest::newRow("kit -1") << int(SKR) << -1;
    QTest::newRow("control point 5") << int(KTK) << 5;
    QTest::newRow("game station 9") << int(QV) << 9;
    QTest::newRow("multi-function device 0") << int(miniQV) << 0;
    QTest::newRow("multi-function device 9") << int(miniQV) << 9;
}

void TestManagerProtoServer::outOfRangeNumberRefused()
{
    QFETCH(int, type);
    QFETCH(int, id);
    TServerFixture f;
    f.AddAll();
    const TDevice d = f.Say(TDevType(type), id, 31337);
    // The server refuses before any manager is called: the connection is closed once, and neither
    // the hello nor the close shows up in Calls.
    QCOMPARE(d.Conn->Closes, 1);
    QVERIFY(!f.Server.GetCleintBySerialNumber(31337));
    QCOMPARE(f.Server.AllClients().Count(), 0);
    QVERIFY(f.Kits.Calls.isEmpty() && f.ControlPoints.Calls.isEmpty() && f.Stations.Calls.isEmpty()
            && f.Dravik.Calls.isEmpty());
}

void TestManagerProtoServer::failingManagerDoesNotStopFanOut()
{
    TServerFixture f;
    TRecordingManager<TTaggersProtoClient> second;
    f.Server.AddDeviceProtoClient(&f.Kits);
    // Added after the throwing one: a fan-out in that order reaches it only by going on past the
    // exception.
    f.Server.AddDeviceProtoClient(&second);
    f.Kits.ThrowOnPing = true;
    const TDevice d = f.Say(TAGER, 9, 9);
    f.Receive(d, 7);
    QCOMPARE(f.Kits.Calls, QStringList({"hello", "ping"}));
    QCOMPARE(second.Calls, QStringList({"hello", "ping"}));
}

void TestManagerProtoServer::unregistrationRunsWhateverAManagerDoes()
{
    TServerFixture f;
    f.AddAll();
    // The throw comes while the server is handling the close; the entries in all three places must
    // be gone nevertheless.
    f.Kits.ThrowOnClose = true;
    const TDevice d = f.Say(TAGER, 9, 9);
    d.Conn->Close();
    QCOMPARE(f.Kits.Calls, QStringList({"hello", "close"}));
    QVERIFY(!f.Server.GetTaggerConnection(9));
    QVERIFY(!f.Server.GetCleintBySerialNumber(9));
    QCOMPARE(f.Server.AllClients().Count(), 0);
}

void TestManagerProtoServer::managerAddedTwiceIsCalledTwice()
{
    TServerFixture f;
    f.Server.AddDeviceProtoClient(&f.Kits);
    f.Server.AddDeviceProtoClient(&f.Kits);
    const TDevice d = f.Say(TAGER, 9, 9);
    f.Receive(d, 7);
    QCOMPARE(f.Kits.Calls, QStringList({"hello", "hello", "ping", "ping"}));
    // One call takes away one of the two registrations, so the next ping is counted once more: 2 +
    // 1 = 3.
    f.Server.RemoveDeviceProtoClient(&f.Kits);
    f.Receive(d, 7);
    QCOMPARE(f.Kits.Calls.count("ping"), 3);
    f.Server.RemoveDeviceProtoClient(&f.Kits);
    f.Server.RemoveDeviceProtoClient(&f.Kits);  // absent: nothing
    f.Receive(d, 7);
    QCOMPARE(f.Kits.Calls.count("ping"), 3);
}

void TestManagerProtoServer::managerGoneIsNoLongerCalled()
{
    TServerFixture f;
    auto gone = std::make_unique<TRecordingManager<TTaggersProtoClient>>();
    f.Server.AddDeviceProtoClient(gone.get());
    f.Server.AddDeviceProtoClient(&f.Kits);
    const TDevice d = f.Say(TAGER, 9, 9);
    // Destroyed without being removed first; the server must no longer hold it, or the ping would
    // call a dead object.
    gone.reset();
    f.Receive(d, 7);
    QCOMPARE(f.Kits.Calls, QStringList({"hello", "ping"}));
}

void TestManagerProtoServer::groupSendGoesPastAFailingMember()
{
    TServerFixture f;
    f.AddAll();
    const TDevice first = f.Say(TAGER, 1, 1);
    const TDevice failing = f.Say(TAGER, 2, 2);
    const TDevice last = f.Say(TAGER, 3, 3);
    failing.Conn->SetMaxSendBufSize(1);  // its send throws: the frame does not fit
    // True although one member failed: the exception stays inside the group send, and the members
    // before and after it both get the ping.
    QVERIFY(f.Server.AllClients().SendPing());
    QCOMPARE(first.Conn->Sent, 1);
    QCOMPARE(failing.Conn->Sent, 0);
    QCOMPARE(last.Conn->Sent, 1);
}

void TestManagerProtoServer::udpStartFailureNamesItsPort()
{
    // Port 0 lets the system pick a free port, and holding this socket keeps it taken, so the test
    // needs no fixed port number.
    QUdpSocket taken;
    QVERIFY(taken.bind(QHostAddress::LocalHost, 0));
    TManagerProtoServer server;
    server.SetAddress(QHostAddress::LocalHost);
    server.SetUDPDataPort(taken.localPort());
    // With 0 these two get free ports, which leaves the data port as the one that clashes.
    server.SetDiscoveryPort(0);
    server.SetTCPDataPort(0);
    QVERIFY_THROWS_EXCEPTION(Exception, server.Start());
    QCOMPARE(server.FailedPort(), taken.localPort());
    QVERIFY(!server.TCPListener().Active());
    QVERIFY(!server.Active());
}

void TestManagerProtoServer::tcpStartFailureNamesItsPort()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    TManagerProtoServer server;
    server.SetAddress(QHostAddress::LocalHost);
    server.SetUDPDataPort(0);
    server.SetDiscoveryPort(0);
    server.SetTCPDataPort(taken.serverPort());
    // try and catch instead of the macro, because the message is compared too. QFAIL leaves the
    // test at once, so a start that throws nothing never reaches the port check.
    try {
        server.Start();
        QFAIL("Start succeeded on a TCP port in use");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QStringLiteral("TCP listen on port %1 failed").arg(taken.serverPort()));
    }
    QCOMPARE(server.FailedPort(), taken.serverPort());
}

void TestManagerProtoServer::startsOnChosenPorts()
{
    TManagerProtoServer server;
    // The defaults must be read before the setters below replace them.
    QCOMPARE(server.UDPDataPort(), quint16(4050));
    QCOMPARE(server.DiscoveryPort(), quint16(4000));
    QCOMPARE(server.TCPDataPort(), quint16(4000));
    server.SetAddress(QHostAddress::LocalHost);
    server.SetUDPDataPort(0);
    server.SetDiscoveryPort(0);
    server.SetTCPDataPort(0);
    server.Start();
    QVERIFY(server.Active());
    QCOMPARE(server.FailedPort(), quint16(0));
    // The Logs folder lies in FHome because initTestCase() set that as the program's folder.
    QVERIFY(QFile::exists(FHome.filePath("Logs/LogUDP.txt")));
    QVERIFY(QFile::exists(FHome.filePath("Logs/LogTCP.txt")));
    server.Stop();
    QVERIFY(!server.Active());
}

// No widgets are used, so a core application is enough; the sockets still need one.
QTEST_GUILESS_MAIN(TestManagerProtoServer)
#include "test_manager_proto_server.moc"

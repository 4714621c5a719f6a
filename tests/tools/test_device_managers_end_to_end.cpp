// The add-on device managers behind the device server on 127.0.0.1, with
// the simulator's control points, game stations and multi-function devices
// (some over TCP): their connect lines, a played script whose reports reach
// the current game's statistics and meet the end-of-game conditions, and
// the disconnect lines when the simulator stops.

#include "devsim/simulator.h"
#include "game/fake_main_form.h"
#include "game/additional_device_params.h"
#include "game/condition_end_game.h"
#include "game/control_statistic_box.h"
#include "game/dravik_adaptor.h"
#include "game/engine_play_station.h"
#include "game/ktkelmo_adaptor.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"
#include "protocol/manager_proto_server.h"

#include "foundation/utils.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

class TestDeviceManagersEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // Set before any server or manager exists, so that files placed relative to the program's
    // directory land in the temporary one.
    void initTestCase() { SetExeDir(FHome.path() + "/"); }
    void devicesConnectReportAndLeave();
    // The kit manager registers with the program's device server.
    void cleanupTestCase() { FreeManagerProtoServer(); }

private:
    QTemporaryDir FHome;
};

// Goes through one session in order: connect, script, end-of-game conditions, disconnect. Each
// stage builds on the state left by the one before, so the blocks cannot be reordered freely.
void TestDeviceManagersEndToEnd::devicesConnectReportAndLeave()
{
    const QHostAddress local(QHostAddress::LocalHost);
    // The server and the simulator get the same accelerated timing, so both ends of a stream agree
    // on it.
    const TRudpTime time = TRudpTime::Accelerated(2);
    TStatisticCalcSettings quiet;
    // Keeps the statistics box from starting its calculation thread beside the test.
    quiet.StartCalcThread = false;
    TTLXCurrStatisticBox box(quiet);
    TFakeMainForm form;
    form.CurrGameStatistic = &box;
    TTLXScene scene;
    form.FScene = &scene;
    TManagerTagersClass kits(TManagerTagersTimings{0, 0, {}});
    // Publishes a pointer to a local object, which is taken back at the end of the test.
    SetManagerTagers(&kits);
    kits.GetTagerComplect(9)->TaggerSettings()->SetTeamColor(3); // green carries the flag

    TManagerProtoServer server(time);
    server.SetAddress(local);
    server.SetUDPDataPort(0);
    server.SetDiscoveryPort(0);
    server.SetTCPDataPort(0);
    server.UDPListener().SetUDPLogEnabled(false);
    TManagerKTKelmo points;
    TManagerQV stations;
    TManagerDravik draviks;
    points.InitKTKelmoAdaptors();
    stations.InitQVAdaptors();
    draviks.InitDravikAdaptors();
    form.FManagerKTKelmo = &points;
    form.FManagerQV = &stations;
    form.FManagerDravik = &draviks;
    // The list names the base type because the three pointers have different types. The managers
    // are registered before the start, so no device can connect unseen.
    for (TDevicesProtoClient *m : std::initializer_list<TDevicesProtoClient *>{&points, &stations, &draviks})
        server.AddDeviceProtoClient(m);
    server.Start();

    TSimFleetConfig config;
    config.ControlPoints = {1, 2, 3, 4};
    config.GameStations = {1, 2, 3, 4, 5, 6, 7, 8};
    config.MultiFunction = {1, 2, 3, 4, 5, 6, 7, 8};
    // Of the devices in the script, station 2, multi-function device 5 and control point 1 report
    // over TCP and device 3 over UDP, so both transports carry reports.
    config.OverTcp << TSimulator::SimKey(TSimKind::ControlPoint, 1) << TSimulator::SimKey(TSimKind::GameStation, 2)
                   << TSimulator::SimKey(TSimKind::MultiFunction, 5) << TSimulator::SimKey(TSimKind::MultiFunction, 8);
    config.Server = local;
    // The ports were set to 0, so the real numbers can be read only after the server has started.
    config.UdpPort = server.UDPDataPort();
    config.TcpPort = server.TCPDataPort();
    config.Local = local;
    config.PingIntervalMs = 0;
    config.Time = time;
    TSimulator sim(config);
    sim.Start();

    // One line for each device: 4 control points, 8 stations and 8 multi-function devices make 20.
    QTRY_COMPARE_WITH_TIMEOUT(form.SystemEvents.Lines.size(), 20, 15000);
    QStringList expected;
    for (int n = 1; n <= 4; ++n)
        expected << QStringLiteral("KTKelmo %1 connected. Ver. 1.0.0").arg(n);
    for (int n = 1; n <= 8; ++n)
        expected << QStringLiteral("QV %1 connected. Ver. 1.0.0").arg(n)
                 << QStringLiteral("Dravik %1 connected. Ver. 1.0.0").arg(n);
    QStringList lines = form.SystemEvents.Lines;
    // The devices connect in no fixed order, so both lists are sorted before they are compared.
    lines.sort();
    expected.sort();
    QCOMPARE(lines, expected);
    for (int n = 1; n <= 8; ++n) {
        QVERIFY(stations.GetQVAdaptor(n)->Online());
        QVERIFY(draviks.GetDravikAdaptor(n)->Online());
        QCOMPARE(stations.GetQVAdaptor(n)->SerialNumber(), sim.SerialOf(TSimKind::GameStation, n));
        // The adaptor must hold the very connection that the server lists under the same number.
        QCOMPARE(stations.GetQVAdaptor(n)->Connection(), server.GetQVConnection(n));
    }
    for (int n = 1; n <= 4; ++n)
        QVERIFY(points.GetKTKelmoAdaptor(n)->Online());

    // The running scenario uses station 2, multi-function devices 3 and 5
    // and control point 1 (capture by time, 10 minutes).
    TScenariy &s = *scene.Scenariy();
    // Each kind of device has a general switch and one per device number; both are set for the
    // devices in use.
    s.SetScenariyQVActive(true);
    s.SetScenariyQVActive(2, true);
    s.SetScenariyDravikActive(true);
    s.SetScenariyDravikActive(3, true);
    s.SetScenariyDravikActive(5, true);
    s.SetScenariyKTKelmoActive(true);
    s.SetScenariyKTKelmoActive(1, true);
    s.KTKelmoParamsList().GetKTKelmoByID(1)->SettingsTimeCaptureMessage->SetCaptureTime(10);
    for (TTLXCommandType t : {CtRed, CtBlue, CtYellow, CtGreen})
        box.GetCommandStatisticParam(t, cspUsed).SetAsBoolean(true);

    QList<TSimScriptLine> script;
    QString error;
    // Each line gives a time, a device, a message and its numbered fields. The times start again
    // at 0 for each device, so the four stories overlap instead of following one another.
    QVERIFY2(TSimulator::ParseScript(QStringLiteral("# a base falls to yellow\n"
                                                    "0 qv:2 GameStatusDev 1=7 2=1 3=1\n"
                                                    "100 qv:2 WinTeamColor 1=2\n"
                                                    "# hits on a base\n"
                                                    "0 mfd:3 GameStatusDev 1=5 2=1\n"
                                                    "100 mfd:3 StatById 1=12 3=4\n"
                                                    "150 mfd:3 StatById 1=12 3=7\n"
                                                    "# a flag taken and delivered by kit 9\n"
                                                    "0 mfd:5 GameStatusDev 1=7 2=1\n"
                                                    "100 mfd:5 FlagTaken 1=1 2=9\n"
                                                    "150 mfd:5 FlagReceived 1=1 2=9\n"
                                                    "# a control point's remaining times\n"
                                                    "0 cp:1 GameStatusDev 1=1 2=1\n"
                                                    "100 cp:1 RemainTimeToWin 2=301 3=400\n"),
                                     script, error),
             qPrintable(error));
    sim.RunScript(script);

    // The reports arrive through sockets, so these values are polled while the event loop runs.
    // Green gets the flag because kit 9 was put in that team above.
    QTRY_COMPARE_WITH_TIMEOUT(box.GetCommandStatisticParam(CtGreen, cspDravik_HasNumberOfFlags).AsInteger(), 1, 10000);
    // Device 3 reports 4 and then 7 for player 12. The result is 7 and not 11: a later report
    // replaces the earlier one.
    QTRY_COMPARE_WITH_TIMEOUT(box.GetPlayerStatisticParam(12, pspDravik3_SymmaPopad_In_Base).AsInteger(), 7, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(box.GetCommandStatisticParam(CtYellow, cspCountDestroyBase).AsInteger(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(points.GetKTKelmoAdaptor(1)->Last_RemainTimeToWinMessage->GetRemainTimeBlueTeam(), 301,
                              10000);
    QCOMPARE(box.GetCommandStatisticParam(CtGreen, cspDravik_HasNumberOfFlagsCapture).AsInteger(), 1);
    // The hits on the base must not also appear in the player's other hit total.
    QCOMPARE(box.GetPlayerStatisticParam(12, pspDravik3_SymmaPopad).AsInteger(), 0);
    QCOMPARE(draviks.GetDravikAdaptor(5)->HasFlagsDravik(), 1);
    QCOMPARE(kits.GetTagerComplect(9)->fDeleaveryFlagCount, 1);

    TConditionEndGameList &conditions = s.ConditionEndGameList();
    auto *base = conditions.GetConditionsByName(cegBaseDestroy);
    QVERIFY(base->IsExecute());
    // The station sent 2 as the winning colour, which is yellow here.
    QCOMPARE(base->WinerCommand(), CtYellow);
    // The list hands out the base type, while the settings needed here belong to the derived
    // conditions.
    auto *flags = dynamic_cast<TConditionEndGame_CaptureFlag *>(conditions.GetConditionsByName(cegCaptureFlag));
    flags->BringNeedFlagCount = true;
    // One flag is enough, and kit 9 has delivered one, so green wins.
    flags->FlagCount = 1;
    QVERIFY(flags->IsExecute());
    QCOMPARE(flags->WinerCommand(), CtGreen);
    auto *capture = dynamic_cast<TConditionEndGame_ZahvatKT *>(conditions.GetConditionsByName(cegZahvatKT));
    // Blue is the winner here: its remaining time is 301, against the 400 sent in the next field.
    capture->TimeZahvat = 5;
    capture->TimeZahvatEnabled = true;
    QVERIFY(capture->IsExecute());
    QCOMPARE(capture->WinerCommand(), CtBlue);
    // This is not simply the winner of the condition asked last: that was the capture, which named
    // blue.
    QCOMPARE(conditions.LastWinerCommand(), CtGreen);
    // Three lines, matching the three conditions that were met.
    QCOMPARE(form.GameEvents.Lines.size(), 3);

    // Emptied so that the count of 20 below covers the disconnect lines alone.
    form.SystemEvents.Lines.clear();
    sim.Stop();
    QTRY_COMPARE_WITH_TIMEOUT(form.SystemEvents.Lines.size(), 20, 15000);
    for (const QString &line : std::as_const(form.SystemEvents.Lines))
        QVERIFY2(line.endsWith(QStringLiteral(" disconnected. Ver. 1.0.0")), qPrintable(line));
    for (int n = 1; n <= 8; ++n)
        QVERIFY(!draviks.GetDravikAdaptor(n)->Online());
    // The condition that held earlier is false now, so its result follows the state of the station
    // and is not kept.
    QVERIFY(!base->IsExecute()); // the station has gone

    // The managers are declared after the server and are destroyed before it, so the server has to
    // let go of them first.
    for (TDevicesProtoClient *m : std::initializer_list<TDevicesProtoClient *>{&points, &stations, &draviks})
        server.RemoveDeviceProtoClient(m);
    // The kit manager is a local object, and the global pointer must not outlive it.
    SetManagerTagers(nullptr);
}

// No widget is shown here, so a QCoreApplication with its event loop is enough.
QTEST_GUILESS_MAIN(TestDeviceManagersEndToEnd)
#include "test_device_managers_end_to_end.moc"

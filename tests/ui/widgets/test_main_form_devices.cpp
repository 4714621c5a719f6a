// The main window's add-on device managers: made at initialisation and
// registered with the device server, simulated devices on 127.0.0.1 give
// their lines in the system-event list, and at shut-down the managers are
// gone from the server before what their handlers reach.

#include "tools/loopback_fleet.h"
#include "devsim/simulator.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "game/dravik_adaptor.h"
#include "game/ktkelmo_adaptor.h"
#include "game/qv_adaptor.h"
#include "protocol/manager_proto_server.h"
#include "support_shell.h"
#include "ui/widgets/main_form.h"

#include <QtTest>

using namespace tlx;
using tlx::testing::ServeOnLoopback;
using tlx::testing::SetLoopbackFleet;
using tlx::testing::EventTexts;

class TestMainFormDevices : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

private slots:
    void initTestCase()
    {
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init() { home.Begin(); }
    void cleanup()
    {
        FreeManagerProtoServer();
        home.End();
    }

    void managersAreMadeWithTheirAdaptors()
    {
        TMainForm form;
        QCOMPARE(form.ManagerKTKelmo(), nullptr);
        QVERIFY(form.Initialize());
        QCOMPARE(form.ManagerKTKelmo()->Count(), 4);
        QCOMPARE(form.ManagerQV()->Count(), 8);
        QCOMPARE(form.ManagerDravik()->Count(), 8);
        QCOMPARE(form.ManagerKTKelmo()->Server(), GetManagerProtoServer());
        QCOMPARE(form.ManagerQV()->Server(), GetManagerProtoServer());
        QCOMPARE(form.ManagerDravik()->Server(), GetManagerProtoServer());
    }

    void devicesGiveTheirLinesAndShutDownLetsThemGo()
    {
        TManagerProtoServer *server = ServeOnLoopback();
        auto form = std::make_unique<TMainForm>();
        form->SetDeviceServerStart([server] { server->Start(); }, 0);
        QVERIFY(form->Initialize());

        TSimFleetConfig config;
        config.ControlPoints = {2};
        config.GameStations = {1};
        config.MultiFunction = {8};
        config.OverTcp << TSimulator::SimKey(TSimKind::GameStation, 1);
        SetLoopbackFleet(config, *server);
        TSimulator sim(config);
        sim.Start();
        // Newest line on top, under the two start-up lines.
        QTRY_COMPARE_WITH_TIMEOUT(EventTexts(form->SystemEventList()).size(), 5, 10000);
        QStringList connected = EventTexts(form->SystemEventList()).mid(0, 3);
        connected.sort();
        QCOMPARE(connected, QStringList({"Dravik 8 connected. Ver. 1.0.0", "KTKelmo 2 connected. Ver. 1.0.0",
                                         "QV 1 connected. Ver. 1.0.0"}));
        QVERIFY(form->ManagerQV()->GetQVAdaptor(1)->Online());

        sim.Find(TSimKind::ControlPoint, 2)->Stop();
        QTRY_COMPARE_WITH_TIMEOUT(EventTexts(form->SystemEventList()).value(0),
                                  QStringLiteral("KTKelmo 2 disconnected. Ver. 1.0.0"), 10000);

        // Shut down while devices are still connected: their closes reach no
        // freed manager.
        form.reset();
        sim.Stop();
        QTRY_COMPARE_WITH_TIMEOUT(server->AllClients().Count(), 0, 10000);
    }
};

QTEST_MAIN(TestMainFormDevices)
#include "test_main_form_devices.moc"

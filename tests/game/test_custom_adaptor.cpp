// What the three add-on device kinds share: the adaptor list and its
// lookup, the hello with its "connected" line, the disconnect, and the
// 60-tick watchdog; driven through the device server's dispatcher with
// connections that have no network.

#include "device_fixture.h"
#include "fake_main_form.h"
#include "game/dravik_adaptor.h"
#include "game/ktkelmo_adaptor.h"
#include "game/qv_adaptor.h"

#include "foundation/utils.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// The three managers registered with one server, their adaptors' panels
// recording into one log.
class TDevicesFixture : public TDeviceServerFixture
{
public:
    TFakeMainForm Form;
    // Declared ahead of the panels and managers, so it is destroyed after them: a recording panel
    // still writes a "freed" line to its log while it is being destroyed.
    QStringList PanelLog;
    QStringList Connects;
    // Declared before Stations, so it is destroyed after it, and the station adaptors never
    // outlive the panels they point to.
    std::vector<std::unique_ptr<TRecordingPanel>> QVPanels; // game-station panels are not the adaptor's
    // The tests on this fixture count ticks by calling PingTimerTimer themselves; the test that
    // waits for a real timer makes its own manager with 5 in place of 0.
    TManagerKTKelmo ControlPoints{0};
    TManagerQV Stations{0};
    TManagerDravik Dravik{0};

    TDevicesFixture()
    {
        // The add handlers must be set before the Init calls below, because Init is what creates
        // the adaptors and announces each one. A handler set later would leave its adaptors
        // without a panel. This panel is handed over to the adaptor, which frees it.
        ControlPoints.OnAddKTKelmoAdaptor = [this](TTLXAdaptorProto *A) {
            A->SetPanel(new TRecordingPanel(&PanelLog, A->DeviceID(), A));
        };
        Dravik.OnAddDravikAdaptor = [this](TTLXAdaptorProto *A) {
            A->SetPanel(new TRecordingPanel(&PanelLog, A->DeviceID(), A));
        };
        Stations.OnAddQVAdaptor = [this](TTLXAdaptorProto *A) {
            QVPanels.push_back(std::make_unique<TRecordingPanel>(&PanelLog, A->DeviceID(), A));
            A->SetPanel(QVPanels.back().get());
        };
        // The name of the kind is fixed here per manager, so a hello taken by the wrong manager
        // shows up in Connects under the wrong name.
        ControlPoints.OnKTKelmoConnect = [this](QObject *S, int AID) { Connected(S, "KTKelmo", AID); };
        Stations.OnQVConnect = [this](QObject *S, int AID) { Connected(S, "QV", AID); };
        Dravik.OnDravikConnect = [this](QObject *S, int AID) { Connected(S, "Dravik", AID); };
        ControlPoints.InitKTKelmoAdaptors();
        Stations.InitQVAdaptors();
        Dravik.InitDravikAdaptors();
        Server.AddDeviceProtoClient(&ControlPoints);
        Server.AddDeviceProtoClient(&Stations);
        Server.AddDeviceProtoClient(&Dravik);
    }
    ~TDevicesFixture()
    {
        // Server belongs to the base class and outlives the managers, so they are unregistered
        // while they still exist. In the test that removes Stations early, this removes it a
        // second time.
        Server.RemoveDeviceProtoClient(&ControlPoints);
        Server.RemoveDeviceProtoClient(&Stations);
        Server.RemoveDeviceProtoClient(&Dravik);
    }

    // Every kind other than KTK and QV ends up at the Dravik manager; the tests pass miniQV for
    // it. An unknown number does not give null: the manager's getter throws, and lookUp relies on
    // that exception passing through here.
    TTLXAdaptorProto *Adaptor(TDevType AType, int AID)
    {
        switch (AType) {
        case KTK:
            return ControlPoints.GetKTKelmoAdaptor(AID);
        case QV:
            return Stations.GetQVAdaptor(AID);
        default:
            return Dravik.GetDravikAdaptor(AID);
        }
    }

private:
    void Connected(QObject *ASender, const char *AKind, int AID)
    {
        // A sender that is none of the three managers adds " ?" to the entry, for example "QV 8 ?"
        // in place of "QV 8", so the comparison of Connects also checks who sent the event.
        const bool fromManager = ASender == &ControlPoints || ASender == &Stations || ASender == &Dravik;
        Connects << QStringLiteral("%1 %2%3").arg(QLatin1String(AKind)).arg(AID).arg(fromManager ? "" : " ?");
    }
};

} // namespace

// The tests carry no adaptor state from one to the next, as each builds its own fixture or
// managers; what they share is the program directory set in initTestCase.
class TestCustomAdaptor : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots, so every fixture is built with the program
    // directory already pointing to the temporary one.
    void initTestCase() { SetExeDir(FHome.path() + "/"); }

    void adaptorsAreMadeInOrderAndAnnounced()
    {
        QStringList added;
        TManagerQV stations(0);
        QVERIFY(stations.NeedAlignPanels);
        // The constructor alone makes no adaptors, which is what leaves room to set the handler
        // before Init.
        QCOMPARE(stations.Count(), 0);
        stations.OnAddQVAdaptor = [&](TTLXAdaptorProto *A) { added << QString::number(A->DeviceID()); };
        stations.InitQVAdaptors();
        QCOMPARE(stations.Count(), 8);
        QCOMPARE(added, QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}));
        for (int i = 0; i < 8; ++i)
            QCOMPARE(stations.GetItems(i)->DeviceID(), i + 1);
        // A new adaptor has the same state as one whose device has disconnected: offline, with
        // serial number 0.
        QVERIFY(!stations.GetItems(0)->Online());
        QCOMPARE(stations.GetItems(0)->SerialNumber(), 0);
    }

    void lookUp_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("index"); // -1: not found
        // Where the search ends, also on a miss: the index at which the number would have to be
        // inserted. With 4 control points, number 0 gives 0 and number 5 gives 4.
        QTest::addColumn<int>("position");
        // The second value is how many adaptors the kind has. Numbers start at 1 and indexes at 0,
        // so the last of 8 stations is number 8 at index 7.
        for (auto [kind, n] : {std::pair{int(KTK), 4}, std::pair{int(QV), 8}, std::pair{int(miniQV), 8}}) {
            const QByteArray k = QByteArray::number(kind);
            QTest::newRow(k + " 0") << kind << 0 << -1 << 0;
            QTest::newRow(k + " 1") << kind << 1 << 0 << 0;
            QTest::newRow(k + " N") << kind << n << n - 1 << n - 1;
            QTest::newRow(k + " N+1") << kind << n + 1 << -1 << n;
        }
    }

    void lookUp()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(int, index);
        QFETCH(int, position);
        TDevicesFixture f;
        // No row expects position -1, so a lookup that fails without setting the position is
        // caught as well.
        int at = -1;
        bool found = false;
        switch (TDevType(kind)) {
        case KTK:
            found = f.ControlPoints.IndexOfKTKelmoID(id, at);
            break;
        case QV:
            found = f.Stations.IndexOfQVID(id, at);
            break;
        default:
            found = f.Dravik.IndexOfDravikID(id, at);
            break;
        }
        QCOMPARE(found, index >= 0);
        QCOMPARE(at, position);
        if (index >= 0) {
            QCOMPARE(f.Adaptor(TDevType(kind), id)->DeviceID(), id);
        } else {
            // The getter has to throw, with the requested number in the message: for the control
            // point row "N+1" that is 5. QFAIL is reached if it returns normally.
            try {
                f.Adaptor(TDevType(kind), id);
                QFAIL("no exception");
            } catch (const Exception &e) {
                QCOMPARE(e.Message(), QStringLiteral("Not found DeviceID = \"%1\"").arg(id));
            }
        }
    }

    void helloTwiceGivesTwoConnectedLinesAndStaysOnline_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("line");
        QTest::newRow("control point") << int(KTK) << 4 << "KTKelmo 4 connected. Ver. ";
        QTest::newRow("game station") << int(QV) << 8 << "QV 8 connected. Ver. ";
        QTest::newRow("multi-function") << int(miniQV) << 1 << "Dravik 1 connected. Ver. ";
    }

    void helloTwiceGivesTwoConnectedLinesAndStaysOnline()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QString, line);
        TDevicesFixture f;
        const TFakeDevice d = f.Connect();
        f.Receive(d, 1, DeviceHello(TDevType(kind), id, 5001, 1, 2, 3));
        // The same connection says hello again with only the last version part changed, from 3 to
        // 14. The repeat is handled in full, and the adaptor then holds the newer version.
        f.Receive(d, 1, DeviceHello(TDevType(kind), id, 5001, 1, 2, 14));
        QCOMPARE(f.Form.SystemEvents.Lines, QStringList({line + "1.2.3", line + "1.2.14"}));
        TTLXAdaptorProto *a = f.Adaptor(TDevType(kind), id);
        QVERIFY(a->Online());
        QCOMPARE(a->SerialNumber(), 5001);
        QCOMPARE(a->DeviceVersion(), QStringLiteral("1.2.14"));
        const QString n = QString::number(id);
        // Each hello puts the panel online before passing it the hello. There is no "ChangeOnline
        // 0" between the two, so a repeated hello does not count as a reconnect.
        QCOMPARE(f.PanelLog, QStringList({n + " ChangeOnline 1", n + " Hello", n + " ChangeOnline 1", n + " Hello"}));
        const QString kindName = kind == KTK ? "KTKelmo" : kind == QV ? "QV" : "Dravik";
        QCOMPARE(f.Connects, QStringList({kindName + " " + n, kindName + " " + n}));
        // No other kind took the hello.
        QCOMPARE(f.Connects.size(), 2);
    }

    void disconnectGivesItsLineAndForgetsTheSerialNumber()
    {
        TDevicesFixture f;
        const TFakeDevice d = f.Say(QV, 3, 777);
        // Without DeferClose the connection reports its close at once, so the results can be
        // checked on the next lines.
        d.Conn->Close();
        QCOMPARE(f.Form.SystemEvents.Lines.last(), QStringLiteral("QV 3 disconnected. Ver. 1.2.3"));
        QVERIFY(!f.Stations.GetQVAdaptor(3)->Online());
        QCOMPARE(f.Stations.GetQVAdaptor(3)->SerialNumber(), 0);
        QCOMPARE(f.PanelLog.last(), QStringLiteral("3 ChangeOnline 0"));
    }

    void closeOfAReplacedConnectionLeavesTheAdaptorOnline()
    {
        TDevicesFixture f;
        const TFakeDevice older = f.Say(KTK, 2, 100);
        const TFakeDevice newer = f.Say(KTK, 2, 200); // the same number, another serial number
        // Taken after both hellos, so an equal count later means that closing the older connection
        // logged nothing.
        const int lines = f.Form.SystemEvents.Lines.size();
        older.Conn->Close();
        QCOMPARE(f.Form.SystemEvents.Lines.size(), lines);
        QVERIFY(f.ControlPoints.GetKTKelmoAdaptor(2)->Online());
        QCOMPARE(f.ControlPoints.GetKTKelmoAdaptor(2)->SerialNumber(), 200);
        newer.Conn->Close();
        QVERIFY(!f.ControlPoints.GetKTKelmoAdaptor(2)->Online());
    }

    void takeoverBySerialNumberGoesOfflineThenOnline()
    {
        TDevicesFixture f;
        const TFakeDevice older = f.Say(miniQV, 5, 300);
        // Holds back the close report of the older connection. The "disconnected" line expected
        // below therefore has to come from the takeover itself, before the second "connected"
        // line.
        older.Conn->DeferClose = true;
        f.Say(miniQV, 5, 300);
        QCOMPARE(f.Form.SystemEvents.Lines,
                 QStringList({"Dravik 5 connected. Ver. 1.2.3", "Dravik 5 disconnected. Ver. 1.2.3",
                              "Dravik 5 connected. Ver. 1.2.3"}));
        QVERIFY(f.Dravik.GetDravikAdaptor(5)->Online());
        older.Conn->ReportClose(); // reaches no manager any more
        QVERIFY(f.Dravik.GetDravikAdaptor(5)->Online());
    }

    void neverPingedIsNeverClosed()
    {
        TDevicesFixture f;
        const TFakeDevice d = f.Say(KTK, 1, 11);
        TTLXAdaptorProto *a = f.ControlPoints.GetKTKelmoAdaptor(1);
        // Far more than 60 ticks: the countdown is armed by a ping, so a device that has never
        // sent one is not timed out.
        for (int tick = 0; tick < 500; ++tick)
            a->PingTimerTimer();
        QCOMPARE(d.Conn->Closes, 0);
        QVERIFY(a->Online());
    }

    void pingedOnceIsClosedAtTheSixtiethTickAndSixtyLaterAgain()
    {
        TDevicesFixture f;
        const TFakeDevice d = f.Say(QV, 6, 12);
        d.Conn->DeferClose = true; // the close is reported later; the adaptor stays online meanwhile
        // Command 7 is the ping, and it arms the counter at 60.
        f.Receive(d, 7);
        TTLXAdaptorProto *a = f.Stations.GetQVAdaptor(6);
        QCOMPARE(a->PingCounter(), 60);
        // Runs 59 times, which leaves the close to the single tick after the loop.
        for (int tick = 1; tick < 60; ++tick)
            a->PingTimerTimer();
        QCOMPARE(d.Conn->Closes, 0);
        a->PingTimerTimer();
        QCOMPARE(d.Conn->Closes, 1);
        // The counter is armed again by the close, not by a new ping. As the adaptor is still
        // online, tick 120 closes the connection a second time.
        QCOMPARE(a->PingCounter(), 60);
        for (int tick = 1; tick < 60; ++tick)
            a->PingTimerTimer();
        QCOMPARE(d.Conn->Closes, 1);
        a->PingTimerTimer();
        QCOMPARE(d.Conn->Closes, 2);
    }

    void aPingPutsTheCloseOff()
    {
        TDevicesFixture f;
        const TFakeDevice d = f.Say(miniQV, 2, 13);
        f.Receive(d, 7);
        TTLXAdaptorProto *a = f.Dravik.GetDravikAdaptor(2);
        for (int tick = 0; tick < 50; ++tick)
            a->PingTimerTimer();
        // Sets the counter back to 60 with 10 ticks left. The 59 ticks that follow make 109 since
        // the first ping; without the reset, the close would have come at the tenth of them.
        f.Receive(d, 7);
        for (int tick = 0; tick < 59; ++tick)
            a->PingTimerTimer();
        QCOMPARE(d.Conn->Closes, 0);
        a->PingTimerTimer();
        QCOMPARE(d.Conn->Closes, 1);
        QVERIFY(!a->Online()); // the close was reported at once
    }

    void watchdogClosesItsOwnConnectionNotAnotherWithTheSameSerialNumber()
    {
        // Devices that report no serial number all have 0: the serial-number
        // table holds only the last of them.
        TDevicesFixture f;
        const TFakeDevice point = f.Say(KTK, 3, 0);
        const TFakeDevice station = f.Say(QV, 3, 0);
        // The station said hello last, so serial number 0 now leads to the station. A watchdog
        // that looked up its connection by serial number would close the station in place of the
        // control point.
        QCOMPARE(f.Server.GetCleintBySerialNumber(0), station.Api);
        f.Receive(point, 7);
        TTLXAdaptorProto *a = f.ControlPoints.GetKTKelmoAdaptor(3);
        for (int tick = 0; tick < 60; ++tick)
            a->PingTimerTimer();
        QCOMPARE(point.Conn->Closes, 1);
        QCOMPARE(station.Conn->Closes, 0);
        QVERIFY(f.Stations.GetQVAdaptor(3)->Online());
    }

    void watchdogWithoutConnectionClosesNothingAndRearms()
    {
        TDevicesFixture f;
        const TFakeDevice d = f.Say(QV, 1, 14);
        f.Receive(d, 7);
        TQVAdaptor *a = f.Stations.GetQVAdaptor(1);
        // The device is gone from the server's tables without a disconnect.
        f.Server.RemoveDeviceProtoClient(&f.Stations);
        // With its manager unregistered, the station adaptor is not told of this close and stays
        // online. This is also the one close counted below; the watchdog adds none.
        d.Conn->Close();
        QVERIFY(a->Online());
        for (int tick = 0; tick < 60; ++tick)
            a->PingTimerTimer();
        QCOMPARE(d.Conn->Closes, 1);
        QCOMPARE(a->PingCounter(), 60);
        QVERIFY(a->Online());
    }

    void watchdogTicksByItsTimer()
    {
        TManagerKTKelmo points(5);
        points.InitKTKelmoAdaptors();
        TTLXAdaptorProto *a = points.GetKTKelmoAdaptor(1);
        // Arms the watchdog directly, with no server or connection involved.
        a->DoPing();
        // The macro runs the event loop while it waits, which lets the timer fire. Starting from
        // 60, a value below 55 takes at least six ticks.
        QTRY_VERIFY_WITH_TIMEOUT(a->PingCounter() < 55, 2000);
    }

    void helloOfAnotherKindIsLeftAlone()
    {
        TDevicesFixture f;
        // Number 3 exists in all three managers, so matching the number without the device kind
        // would wrongly put an adaptor online.
        f.Say(TAGER, 3, 15);
        QVERIFY(f.Form.SystemEvents.Lines.isEmpty());
        QVERIFY(!f.ControlPoints.GetKTKelmoAdaptor(3)->Online());
        QVERIFY(!f.Stations.GetQVAdaptor(3)->Online());
        QVERIFY(!f.Dravik.GetDravikAdaptor(3)->Online());
    }

    void panelsOfControlPointsAndMultiFunctionDevicesGoWithTheirAdaptors()
    {
        QStringList log;
        {
            TManagerKTKelmo points(0);
            TManagerQV stations(0);
            // Declared after both managers, so it is destroyed first, while station adaptor 1
            // still points to it. That adaptor must not free it: the panel is a local object and
            // already gone.
            TRecordingPanel stationPanel(&log, 9);
            points.OnAddKTKelmoAdaptor = [&](TTLXAdaptorProto *A) { A->SetPanel(new TRecordingPanel(&log, A->DeviceID())); };
            stations.OnAddQVAdaptor = [&](TTLXAdaptorProto *A) {
                if (A->DeviceID() == 1)
                    A->SetPanel(&stationPanel);
            };
            points.InitKTKelmoAdaptors();
            stations.InitQVAdaptors();
            // Each call goes through all adaptors in order before returning, so the four reset
            // lines come before the four stop lines.
            points.ResetAllStatistic();
            points.AllStopEvent();
            QCOMPARE(log, QStringList({"1 ResetFrameData", "2 ResetFrameData", "3 ResetFrameData", "4 ResetFrameData",
                                       "1 SetLastStateInGame 0", "2 SetLastStateInGame 0", "3 SetLastStateInGame 0",
                                       "4 SetLastStateInGame 0"}));
            // Leaves only the lines written during destruction for the comparison after the scope.
            log.clear();
        }
        // The station's panel went with the test's scope, not with its adaptor.
        QCOMPARE(log, QStringList({"9 freed", "1 freed", "2 freed", "3 freed", "4 freed"}));
    }

private:
    QTemporaryDir FHome;
};

// Provides a QCoreApplication, enough for timers and the event loop without a display.
QTEST_GUILESS_MAIN(TestCustomAdaptor)
#include "test_custom_adaptor.moc"

// The device settings editors beside simulated devices on 127.0.0.1: a
// device that connects or drops changes its state text within a tick of
// the editor's timer, and an edit not yet applied stays, in all three.

#include "tools/loopback_fleet.h"
#include "devsim/simulator.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "foundation/widgets/spin_edit.h"
#include "foundation/widgets/sprite_btn.h"
#include "game/dravik_adaptor.h"
#include "game/ktkelmo_adaptor.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"
#include "protocol/manager_proto_server.h"
#include "support_shell.h"
#include "ui/widgets/adaptor_controls.h"
#include "ui/widgets/frm_dravik_edit.h"
#include "ui/widgets/frm_ktkelmo_edit.h"
#include "ui/widgets/frm_qv_edit.h"
#include "ui/widgets/main_form.h"

#include <QTimer>
#include <QtTest>

using namespace tlx;
using tlx::testing::ServeOnLoopback;
using tlx::testing::SetLoopbackFleet;

namespace {

// Finds the row by device number through GetAdaptor, which hands back the node, and reads its
// state in column 1. A missing row gives a text that matches neither state, so the failed
// comparison says what went wrong.
QString StateText(TTLXAdaptorListBox *AList, int AID)
{
    PVirtualNode node = nullptr;
    if (!AList->GetAdaptor(AID, node))
        return QStringLiteral("no row");
    TTLXVirtualStringTree *tree = AList->TreeList();
    return tree->model()->data(tree->IndexOf(node, 1)).toString();
}

} // namespace

class TestDeviceEditFrameDevices : public QObject
{
    Q_OBJECT

    tlx::testing::TProgramHome home;

private slots:
    void initTestCase()
    {
        // Done once for the whole run, while init and cleanup repeat for each kind.
        ReadVersionInfo();
        InitExceptionTracking();
    }
    void init() { home.Begin(); }
    void cleanup()
    {
        // The server is global, so it is freed after every row; the next one then begins with its
        // own.
        FreeManagerProtoServer();
        home.End();
    }

    void stateFollowsTheDevicesAndEditsStay_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<QString>("online");
        QTest::addColumn<QString>("offline");
        QTest::newRow("control point") << int(TSimKind::ControlPoint)
                                       << QStringLiteral("edtZahvatNavrmja_InactivityPeriod")
                                       << QStringLiteral("Online") << QStringLiteral("Offline");
        QTest::newRow("multi-function device") << int(TSimKind::MultiFunction)
                                               << QStringLiteral("edtRespawnMode_InactivityPeriod")
                                               << QStringLiteral("В сети") << QStringLiteral("Не в сети");
        QTest::newRow("game station") << int(TSimKind::GameStation) << QStringLiteral("edtRespawnMode_InactivityPeriod")
                                      << QStringLiteral("В сети") << QStringLiteral("Не в сети");
    }
    void stateFollowsTheDevicesAndEditsStay()
    {
        QFETCH(int, kind);
        QFETCH(QString, spin);
        QFETCH(QString, online);
        QFETCH(QString, offline);
        // The form gets the server's start as a callback, so the server starts through the form
        // and not here.
        TManagerProtoServer *server = ServeOnLoopback();
        auto form = std::make_unique<TMainForm>();
        form->SetDeviceServerStart([server] { server->Start(); }, 0);
        QVERIFY(form->Initialize());

        TScenariy scenario;
        std::unique_ptr<TfrmDeviceEditCustom> editor;
        switch (TSimKind(kind)) {
        case TSimKind::ControlPoint: editor = std::make_unique<TfrmKTKelmoEditForm>(); break;
        case TSimKind::MultiFunction: editor = std::make_unique<TfrmDravikEditForm>(); break;
        default: editor = std::make_unique<TfrmQVEditForm>(); break;
        }
        // No simulated device exists yet, so device 2 has to begin as offline.
        editor->Initialize(&scenario, 2);
        editor->show();
        QCOMPARE(StateText(editor->AdaptorListBox(), 2), offline);
        auto *edit = editor->findChild<TSpinEdit *>(spin);
        QVERIFY(edit);
        // The edit is left unapplied before anything connects, so it has to survive both the
        // connection and the drop.
        edit->SetValue(123);
        QVERIFY(editor->ApplyButton()->isEnabled());

        // A fleet of one device, with the same number as the one being edited; its neighbour,
        // device 1, stays offline as the control.
        TSimFleetConfig config;
        switch (TSimKind(kind)) {
        case TSimKind::ControlPoint: config.ControlPoints = {2}; break;
        case TSimKind::MultiFunction: config.MultiFunction = {2}; break;
        default: config.GameStations = {2}; break;
        }
        SetLoopbackFleet(config, *server);
        TSimulator sim(config);
        sim.Start();
        // Connected; the row shows it within a tick of the editor's timer.
        const auto adaptorOnline = [&] {
            switch (TSimKind(kind)) {
            case TSimKind::ControlPoint: return form->ManagerKTKelmo()->GetKTKelmoAdaptor(2)->Online();
            case TSimKind::MultiFunction: return form->ManagerDravik()->GetDravikAdaptor(2)->Online();
            default: return form->ManagerQV()->GetQVAdaptor(2)->Online();
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT(adaptorOnline(), 10000);
        QElapsedTimer since;
        since.start();
        QTRY_COMPARE_WITH_TIMEOUT(StateText(editor->AdaptorListBox(), 2), online, 3000);
        // The wait above allows 3 seconds so that a slow row still gets a clear failure here. The
        // limit is one tick of a second plus half a second of slack: a device that connects just
        // after a tick is shown almost a full second later.
        QVERIFY(since.elapsed() <= 1500);
        QCOMPARE(StateText(editor->AdaptorListBox(), 1), offline);
        QCOMPARE(edit->Value(), 123);
        QVERIFY(editor->ApplyButton()->isEnabled());

        // Only the device stops, while the server and the form go on running. The wait is longer
        // this time because the server has to notice the drop before a tick can show it.
        sim.Find(TSimKind(kind), 2)->Stop();
        QTRY_COMPARE_WITH_TIMEOUT(StateText(editor->AdaptorListBox(), 2), offline, 10000);
        QCOMPARE(edit->Value(), 123);
        QVERIFY(editor->ApplyButton()->isEnabled());
        QCOMPARE(editor->FocusedAdaptorID(), 2);

        // The editor goes first because its list follows the devices of the form's managers, then
        // the form, and the simulator last.
        editor.reset();
        form.reset();
        sim.Stop();
    }
};

QTEST_MAIN(TestDeviceEditFrameDevices)
#include "test_device_edit_frame_devices.moc"

// The kit editor against simulated kits on 127.0.0.1, through the
// program's device server and kit manager: the volume preview reaches the
// kit of the shown set at once, a team's set sends nothing, and the state
// column follows a kit that connects and drops.

#include "devsim/simulator.h"
#include "game/fake_main_form.h"
#include "game/game_fixture.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"
#include "protocol/manager_proto_server.h"
#include "protocol/tagger_proto.h"
#include "ui/widgets/adaptor_controls.h"
#include "ui/widgets/frm_complect_edit.h"

#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

const QHostAddress Local(QHostAddress::LocalHost);
constexpr uint32_t SetVolumeCommand = 14;

QString StateText(TformComplectEdit &AForm, int AID)
{
    PVirtualNode node = nullptr;
    if (!AForm.TLXAdaptorListBox()->GetAdaptor(AID, node))
        return QStringLiteral("<no row>");
    return AForm.TLXAdaptorListBox()->TreeList()->Text(node, 1);
}

void Select(TformComplectEdit &AForm, int AID)
{
    PVirtualNode node = nullptr;
    QVERIFY(AForm.TLXAdaptorListBox()->GetAdaptor(AID, node));
    AForm.TLXAdaptorListBox()->SelectAdaptor(node);
}

} // namespace

class TestComplectEditDevsim : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase()
    {
        FreeManagerProtoServer();
        FreeSettingManagers();
    }
    void volumePreviewAndOnlineState();
};

void TestComplectEditDevsim::volumePreviewAndOnlineState()
{
    TProgramHome home;
    SetProgramMode(AptTulex);
    FreeManagerProtoServer();
    TManagerProtoServer *server = GetManagerProtoServer();
    server->SetAddress(Local);
    server->SetUDPDataPort(0);
    server->SetDiscoveryPort(0);
    server->SetTCPDataPort(0);
    server->UDPListener().SetUDPLogEnabled(false);
    TFakeMainForm mainForm;
    TManagerTagersClass kits(TManagerTagersTimings{0, 1000, {}});
    SetManagerTagers(&kits);
    server->Start();

    TScenariy scenariy;
    TformComplectEdit form;
    form.Initialize(&scenariy, 5);
    QCOMPARE(StateText(form, 5), QStringLiteral("Не в сети"));

    TSimFleetConfig config;
    config.Kits = {5};
    config.Server = Local;
    config.UdpPort = server->UDPDataPort();
    config.TcpPort = server->TCPDataPort();
    config.OverTcp << TSimulator::SimKey(TSimKind::Kit, 5);
    config.Local = Local;
    config.PingIntervalMs = 0;
    config.Time = TRudpTime::Accelerated(2);
    auto sim = std::make_unique<TSimulator>(config);
    sim->Start();
    TSimDevice *kit5 = sim->Find(TSimKind::Kit, 5);
    QTRY_VERIFY_WITH_TIMEOUT(kits.GetTagerComplect(5)->Online(), 5000);
    // The window's own one-second timer shows it.
    QTRY_COMPARE_WITH_TIMEOUT(StateText(form, 5), QStringLiteral("В сети"), 2500);
    QCOMPARE(StateText(form, 6), QStringLiteral("Не в сети"));
    QCOMPARE(StateText(form, -1), QString());

    // Released on kit 5's set: kit 5 gets the volume at once, no Apply.
    auto *volume = dynamic_cast<TTrackBarComplectParam *>(form.ComplectParamComponentList().FindLine(cpt_SoundVolume));
    QVERIFY(volume);
    volume->TrackBar()->setValue(37);
    QTest::mouseRelease(volume->TrackBar(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(kit5->Received(SetVolumeCommand), 1, 5000);
    auto sent = std::dynamic_pointer_cast<TSetVolumeMessage>(kit5->LastReceived(SetVolumeCommand));
    QVERIFY(sent);
    QCOMPARE(int(sent->GetVolumeLevel()), 37);
    QCOMPARE(scenariy.ComplectParams().GetComplectParams(5).SoundVolume_ComplectParams->OrigValue(), 50.0);

    // On the red team's set: nothing is sent.
    Select(form, -1);
    volume->TrackBar()->setValue(80);
    QTest::mouseRelease(volume->TrackBar(), Qt::LeftButton);
    // A second preview on kit 5 afterwards arrives; the red one never did.
    Select(form, 5);
    volume->TrackBar()->setValue(12);
    QTest::mouseRelease(volume->TrackBar(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(kit5->Received(SetVolumeCommand), 2, 5000);
    sent = std::dynamic_pointer_cast<TSetVolumeMessage>(kit5->LastReceived(SetVolumeCommand));
    QCOMPARE(int(sent->GetVolumeLevel()), 12);

    // The kit leaves: offline within a tick of its drop.
    sim->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!kits.GetTagerComplect(5)->Online(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(StateText(form, 5), QStringLiteral("Не в сети"), 2500);
    sim.reset();
    SetManagerTagers(nullptr);
    server->Stop();
}

QTEST_MAIN(TestComplectEditDevsim)
#include "test_frm_complect_edit_devsim.moc"

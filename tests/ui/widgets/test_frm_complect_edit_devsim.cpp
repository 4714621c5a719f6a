// The kit editor against simulated kits on 127.0.0.1, through the
// program's device server and kit manager: the volume preview reaches the
// kit of the shown set at once, a team's set sends nothing, and the state
// column follows a kit that connects and drops. And the road from the
// scenario editor: team sets edited in this window, saved with the
// scenario, reach the team's kits when their settings are sent.

#include "tools/loopback_fleet.h"
#include "devsim/simulator.h"
#include "foundation/utils.h"
#include "foundation/widgets/modal_answer.h"
#include "foundation/widgets/spin_edit.h"
#include "game/engine_play_station.h"
#include "game/tagger_commands.h"
#include "game/fake_main_form.h"
#include "game/game_fixture.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"
#include "protocol/manager_proto_server.h"
#include "protocol/tagger_proto.h"
#include "ui/widgets/adaptor_controls.h"
#include "ui/widgets/frm_complect_edit.h"
#include "ui/widgets/scenariy_editor.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>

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
    void teamSetsFromTheScenarioEditorReachTheKits();
};

void TestComplectEditDevsim::volumePreviewAndOnlineState()
{
    TProgramHome home;
    SetProgramMode(AptTulex);
    FreeManagerProtoServer();
    TManagerProtoServer *server = ServeOnLoopback();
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
    config.OverTcp << TSimulator::SimKey(TSimKind::Kit, 5);
    SetLoopbackFleet(config, *server);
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

void TestComplectEditDevsim::teamSetsFromTheScenarioEditorReachTheKits()
{
    TProgramHome home;
    SetProgramMode(AptTulex);
    QDir().mkpath(GetExeDir() + QStringLiteral("Scenarios"));
    InstallComplectEditor();

    // The scenario editor: red and yellow, team kit settings; its kit
    // settings button opens this window on the red team's set.
    TScenariyManager manager;
    QString path;
    {
        TfrmScenariyEditor editor(&manager);
        editor.edtScenariyName->setText(QStringLiteral("Команды"));
        editor.cbxTeams[0]->setChecked(true);
        editor.edtCommandNames[0]->setText(QStringLiteral("Красные"));
        editor.cbxTeams[2]->setChecked(true);
        editor.edtCommandNames[2]->setText(QStringLiteral("Желтые"));
        editor.rbxComplectSetting[1]->setChecked(true);
        bool answered = false;
        AnswerNextWindow(QStringLiteral("formComplectEdit"), [&](QWidget *AWindow) {
            auto *form = qobject_cast<TformComplectEdit *>(AWindow);
            QVERIFY(form);
            answered = true;
            QCOMPARE(form->GetSelectedComplectParams()->ID(), -1);
            auto health = [&] {
                return dynamic_cast<TSpinEditIntegerComplectParam *>(
                           form->ComplectParamComponentList().FindLine(cpt_DefaultHealth))
                    ->SpinEdit();
            };
            health()->SetValue(150);
            form->btnOkClick();
            Select(*form, -4);
            health()->SetValue(80);
            form->btnOkClick();
            form->btnCloseClick();
        });
        editor.btnScenariyComplectSettingClick();
        CancelPendingAnswers();
        QVERIFY(answered);
        editor.btnScenariySaveClick();
        QVERIFY(editor.GetSelectedScenariy());
        path = editor.GetSelectedScenariy()->FileName();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto healthOf = [&](const QByteArray &ASection) {
        const qsizetype at = bytes.indexOf("[" + ASection + "]\r\n");
        const qsizetype key = bytes.indexOf("\r\nDefault_Health=", at);
        return at < 0 || key < 0 ? QByteArray() : bytes.mid(key + 17, bytes.indexOf("\r\n", key + 2) - key - 17);
    };
    QCOMPARE(healthOf("ComplectParams_-1"), QByteArray("150"));
    QCOMPARE(healthOf("ComplectParams_-4"), QByteArray("80"));
    QCOMPARE(healthOf("ComplectParams_0"), QByteArray("20"));

    // Chosen for the game: the scene reads it from its file. Kits 1 and 2
    // play red, kit 3 yellow.
    FreeManagerProtoServer();
    TManagerProtoServer *server = ServeOnLoopback();
    server->UDPListener().SetUDPLogEnabled(false);
    TFakeMainForm mainForm;
    TTLXScene scene;
    mainForm.FScene = &scene;
    TScenariy chosen(path);
    chosen.LoadScenariy(false);
    scene.SetScenariy(chosen);
    TTLXPlayer *player = nullptr;
    scene.PlayerList()->AddPlayer(1, CtRed, player);
    scene.PlayerList()->AddPlayer(2, CtRed, player);
    scene.PlayerList()->AddPlayer(3, CtYellow, player);
    TManagerTagersClass kits(TManagerTagersTimings{0, 1000, {}});
    SetManagerTagers(&kits);
    server->Start();
    TSimFleetConfig config;
    config.Kits = {1, 2, 3};
    config.Server = Local;
    config.UdpPort = server->UDPDataPort();
    config.TcpPort = server->TCPDataPort();
    config.AllOverTcp = true;
    config.Local = Local;
    config.PingIntervalMs = 0;
    config.Time = TRudpTime::Accelerated(2);
    auto sim = std::make_unique<TSimulator>(config);
    sim->Start();
    QTRY_VERIFY_WITH_TIMEOUT(kits.GetTagerComplect(1)->Online() && kits.GetTagerComplect(2)->Online()
                                 && kits.GetTagerComplect(3)->Online(),
                             5000);

    // What the start dispatch sends each player with a team.
    for (int id : {1, 2, 3}) {
        TTLXPlayer *p = nullptr;
        QVERIFY(scene.PlayerList()->GetPlayer(id, p));
        SendColorAndSettingsToTagger(id, CommandTypeToTeamColor(p->CommandType()));
    }
    const std::pair<int, int> expected[] = {{1, 150}, {2, 150}, {3, 80}};
    for (const auto &[id, health] : expected) {
        TSimDevice *kit = sim->Find(TSimKind::Kit, id);
        QTRY_VERIFY_WITH_TIMEOUT(kit->LastReceived(2), 5000);
        const auto settings = std::dynamic_pointer_cast<TSettingsTulex25Message>(kit->LastReceived(2));
        QVERIFY(settings);
        QCOMPARE(settings->GetDefaultHealth(), health);
    }
    sim.reset();
    SetManagerTagers(nullptr);
    server->Stop();
    ScenariySettingsEditors() = {};
}

QTEST_MAIN(TestComplectEditDevsim)
#include "test_frm_complect_edit_devsim.moc"

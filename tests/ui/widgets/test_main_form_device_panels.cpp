// The main window's device panels: one per adaptor on its kind's tab,
// stacked when the window is first shown; and, with simulated devices and a
// simulated TV-output client on 127.0.0.1, a start that reaches every kit
// and device, a control point that rejoins silently and a capture that
// reaches the TV output.

#include "tools/loopback_fleet.h"
#include "devsim/simulator.h"
#include "devsim/tvout_client.h"
#include "foundation/settings_manager.h"
#include "foundation/version_info.h"
#include "foundation/widgets/except_manager.h"
#include "game/additional_device_params.h"
#include "game/dravik_adaptor.h"
#include "game/engine_play_station.h"
#include "game/ktkelmo_adaptor.h"
#include "game/manager_tagers.h"
#include "game/qv_adaptor.h"
#include "game/scenariy_manager.h"
#include "game/string_grid_scena.h"
#include "game/widgets/dravik_panel.h"
#include "game/widgets/ktkelmo_panel.h"
#include "game/widgets/qv_panel.h"
#include "protocol/manager_proto_server.h"
#include "protocol/tvout_manager.h"
#include "support_shell.h"
#include "ui/main_form_core.h"
#include "ui/widgets/main_form.h"
#include "support_tv_loopback.h"
#include "ui/widgets/player_table_control.h"
#include "foundation/widgets/sprite_btn.h"

#include <QAccessible>

#include <QTcpServer>
#include <QtTest>

using namespace tlx;
using tlx::testing::FreeLocalPort;
using tlx::testing::ServeOnLoopback;
using tlx::testing::SetLoopbackFleet;
using tlx::testing::EventTexts;

namespace {

// Goes through the accessibility press action, so it needs no mouse position. QVERIFY here leaves
// only this helper: a failed press is recorded, but the calling test runs on to its next check.
void Press(TSpriteButton *AButton)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(AButton);
    QVERIFY(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Looks at direct children of ATab alone and keeps those that cast to TForm, then sorts their y
// values. The order in which the panels were created therefore has no effect on the comparison,
// and a gap or overlap shows as a wrong number.
template <class TForm>
QList<int> PanelTops(QWidget *ATab)
{
    QList<int> tops;
    for (QObject *child : ATab->children())
        if (auto *panel = qobject_cast<TForm *>(child))
            tops << panel->y();
    std::sort(tops.begin(), tops.end());
    return tops;
}

} // namespace

// Each test builds its own window as a local, so the window is gone before cleanup frees the
// singletons it worked with.
class TestMainFormDevicePanels : public QObject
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
    // The grid and the server are freed before the home is ended, so that neither outlives the
    // test's home or carries state into the next test.
    void cleanup()
    {
        FreeStringGridScena();
        FreeManagerProtoServer();
        home.End();
    }

    // Parents and sizes are settled by Initialize and are checked before the window is shown; the
    // stacking is checked after it.
    void panelsOnTheirTabsStackedAtFirstShow()
    {
        TMainForm form;
        QVERIFY(form.Initialize());
        QCOMPARE(form.tbshtKTKelmo->objectName(), QStringLiteral("tbshtKTKelmo"));
        QCOMPARE(form.tbshtDravik->objectName(), QStringLiteral("tbshtDravik"));
        QCOMPARE(form.tbshtQV->objectName(), QStringLiteral("tbshtQV"));
        // An empty manager would pass this loop unnoticed; the list of four tops compared after
        // show is what fixes the number of panels.
        for (int i = 0; i < form.ManagerKTKelmo()->Count(); ++i) {
            auto *panel = dynamic_cast<TFormKTKelmoPanel *>(form.ManagerKTKelmo()->GetItems(i)->Panel());
            QVERIFY(panel);
            QCOMPARE(panel->parentWidget(), form.tbshtKTKelmo);
            QCOMPARE(panel->size(), QSize(305, 143));
        }
        // Items count from 0 and names from 1, so item 7 is the eighth and last QV panel, "QV: 8".
        auto *qv = dynamic_cast<TFormQVPanel *>(form.ManagerQV()->GetItems(7)->Panel());
        QVERIFY(qv);
        QCOMPARE(qv->parentWidget(), form.tbshtQV);
        QCOMPARE(qv->size(), QSize(232, 84));
        QCOMPARE(qv->Name(), QStringLiteral("QV: 8"));
        form.show();
        // Each top is the index times the panel height checked above: the fourth of these panels
        // starts at 3 * 143 = 429, the eighth QV panel at 7 * 84 = 588.
        QCOMPARE(PanelTops<TFormKTKelmoPanel>(form.tbshtKTKelmo), (QList<int>{0, 143, 286, 429}));
        QCOMPARE(PanelTops<TFormDravikPanel>(form.tbshtDravik), (QList<int>{0, 143, 286, 429, 572, 715, 858, 1001}));
        QCOMPARE(PanelTops<TFormQVPanel>(form.tbshtQV), (QList<int>{0, 84, 168, 252, 336, 420, 504, 588}));
        // Outside a game the settings item may be used.
        QVERIFY(qv->OnCanPopupMenuEnabled && qv->OnCanPopupMenuEnabled(qv));
        // What the panel draws comes from its pictures.
        QVERIFY(!qv->grab().isNull());
        // A panel that goes before its adaptor is forgotten by it.
        delete qv;
        QCOMPARE(form.ManagerQV()->GetItems(7)->Panel(), nullptr);
        // Nothing is compared afterwards: the check is that the adaptor gets through a change of
        // state with its panel already deleted.
        form.ManagerQV()->GetItems(7)->SetOnline(true);
    }

    void deviceSendersReachEveryTVOutputClient()
    {
        // Port 0 means that no free port was found, and the test stops there instead of going on
        // with an unusable setting.
        const uint16_t tvPort = FreeLocalPort();
        QVERIFY(tvPort != 0);
        // Both settings are made before the window is built, so that its start already finds them.
        GetProfileSettingManager()->Settvout_auto_connect(true);
        GetProfileSettingManager()->Settvout_server_port(tvPort);
        TMainForm form;
        QVERIFY(form.Initialize());
        // No server listening yet: nothing to send to, nothing fails.
        form.SendTVOutDopState(dtDopQV, 1, true);
        // The address is set between Initialize and show, because the server is expected to be
        // active as soon as show returns.
        form.TVOUTServer()->Listener().SetAddress(QHostAddress::LocalHost);
        form.show();
        // Declared before the clients, whose callbacks hold references to these lists: locals are
        // destroyed in reverse order, so the lists outlive the clients.
        QStringList a, b;
        TTvOutClient first({41, "devsim TV", 1, 0, 0}, 50);
        TTvOutClient second({42, "devsim TV", 1, 0, 0}, 50);
        first.OnLine = [&a](const QString &ALine) { a << ALine; };
        second.OnLine = [&b](const QString &ALine) { b << ALine; };
        first.Connect(QHostAddress::LocalHost, tvPort);
        second.Connect(QHostAddress::LocalHost, tvPort);
        // An open socket is not enough. Until the server knows a client by its serial number, a
        // line sent to all clients could miss it, and the lists below would come up short.
        QTRY_VERIFY(form.TVOUTServer()->ClientBySerialNumber(41) && form.TVOUTServer()->ClientBySerialNumber(42));

        // The arguments after the device ID are red, blue, yellow and green in that order; four
        // different values make a swapped pair visible.
        form.SendTVOutDopStatistic(dtDopKTKelmo, 3, 10, 20, 30, 40);
        form.SendTVOutDopState(dtDopDravik, 2, true);
        form.SendTVOutDopWinnerTeam(dtDopKTKelmo, 1, 2);
        // The team colour and the base colour travel separately: ctBlue becomes player_command 2
        // and base 3 becomes chat_event 6. In the next call ctRed becomes 1, while base 4 yields
        // no chat_event at all.
        form.SendTVOutChatEvent_ShotInBase(QStringLiteral("Игрок 7"), ctBlue, 3);
        form.SendTVOutChatEvent_ShotInBase(QStringLiteral("Игрок 8"), ctRed, 4);
        // Whole lines are compared, so the order of the JSON fields and of the messages is part of
        // what is tested.
        const QStringList expected{
            "TVOutDopStatistic(19) {\"dop_info\":{\"dop_id\":3,\"dop_type\":1},\"red_value\":10,\"blue_value\":20,"
            "\"yellow_value\":30,\"green_value\":40}",
            "TVOutDopState(20) {\"dop_info\":{\"dop_id\":2,\"dop_type\":3},\"crash_state\":true}",
            "TVOutDopTeamWinner(22) {\"dop_info\":{\"dop_id\":1,\"dop_type\":1},\"color_team\":2}",
            "TVOutEventForChat(4) {\"tvout_player_1_info_for_chat\":{\"player_name\":\"Игрок 7\",\"player_command\":2},"
            "\"chat_event\":6}",
            // A base colour outside 0..3 leaves the kind unset.
            "TVOutEventForChat(4) {\"tvout_player_1_info_for_chat\":{\"player_name\":\"Игрок 8\",\"player_command\":1}}"};
        // Keeps the lines of the senders under test and cuts off what stands before the message
        // name, so that other traffic on the connection does not disturb the comparison.
        const auto received = [](const QStringList &ALines) {
            QStringList out;
            for (const QString &l : ALines)
                if (l.contains(QStringLiteral("TVOutDop")) || l.contains(QStringLiteral("TVOutEventForChat")))
                    out << l.mid(l.indexOf(QStringLiteral("TVOut")));
            return out;
        };
        // The lines arrive through the event loop, so the number is waited for first; only then
        // are the contents compared, once.
        QTRY_COMPARE(received(a).size(), expected.size());
        QTRY_COMPARE(received(b).size(), expected.size());
        QCOMPARE(received(a), expected);
        QCOMPARE(received(b), expected);
    }

    void startReachesEveryDeviceAndCaptureReachesTheTVOutput()
    {
        const QHostAddress local(QHostAddress::LocalHost);
        TManagerProtoServer *server = ServeOnLoopback();
        const uint16_t tvPort = FreeLocalPort();
        QVERIFY(tvPort != 0);
        GetProfileSettingManager()->Settvout_auto_connect(true);
        GetProfileSettingManager()->Settvout_server_port(tvPort);
        auto form = std::make_unique<TMainForm>();
        // The window receives the start of the loopback server as a callback. It is set before
        // Initialize and show, so that it is in place whenever the window comes to use it.
        form->SetDeviceServerStart([server] { server->Start(); }, 0);
        QVERIFY(form->Initialize());
        form->TVOUTServer()->Listener().SetAddress(local);
        form->show();
        QVERIFY(form->TVOUTServer()->Active());

        // The only scenario of an empty folder is the built-in one; choosing
        // it copies it into the scene.
        QCOMPARE(form->ScenariyManager()->Count(), 1);
        TScenariy &scenario = *form->ScenariyManager()->Items(0);
        scenario.SetScenariyName(QStringLiteral("Arena"));
        scenario.SetScenariyKTKelmoActive(true);
        scenario.SetScenariyQVActive(true);
        scenario.SetScenariyDravikActive(true);
        // Only IDs 1 and 2 are switched on, matching the two simulated devices of each kind. Each
        // kind also has a switch of its own without an ID, set just above.
        for (int id : {1, 2}) {
            scenario.SetScenariyKTKelmoActive(id, true);
            scenario.SetScenariyQVActive(id, true);
            scenario.SetScenariyDravikActive(id, true);
            scenario.KTKelmoParamsList().GetKTKelmoByID(id)->ActiveKTKelmoMode = ktkmZahvatNaVremja;
            scenario.QVParamsList().GetQVByID(id)->ActiveQVMode = qvmControlPointMode;
            scenario.DravikParamsList().GetDravikByID(id)->ActiveDravikMode = utmVozdrogdenie;
        }
        // Must follow the edits above: the scene works on a copy, so a later change to the
        // scenario would not reach it. The next check reads the copy back.
        form->Core()->SelectScenariyIndex(0);
        QVERIFY(form->Scene()->Scenariy()->GetScenariyKTKelmoActive(2));

        TSimFleetConfig config;
        for (int id = 1; id <= 20; ++id)
            config.Kits << id;
        config.ControlPoints = {1, 2};
        config.GameStations = {1, 2};
        config.MultiFunction = {1, 2};
        SetLoopbackFleet(config, *server);
        TSimulator sim(config);
        QStringList tvLines;
        TTvOutClient tv({77, "devsim TV", 1, 0, 0}, 50);
        tv.OnLine = [&tvLines](const QString &ALine) { tvLines << ALine; };
        tv.Connect(local, tvPort);
        sim.Start();
        // 20 kits and two devices of each of the three other kinds: 20 + 2 + 2 + 2 = 26.
        QCOMPARE(sim.Devices().size(), 26);
        // What each device was sent, in order.
        QHash<TSimDevice *, QList<uint32_t>> seen;
        // Recording is attached before the first wait on the event loop, so that the order of the
        // first commands is kept too.
        for (TSimDevice *d : sim.Devices())
            connect(d, &TSimDevice::MessageReceived, this, [&seen, d](uint32_t ACmd, const IMessage &) {
                if (ACmd != 17) // the kit manager's ping
                    seen[d] << ACmd;
            });
        QTRY_COMPARE_WITH_TIMEOUT(sim.ConnectedCount(), 26, 10000);
        // A connected socket does not yet mean that the managers count the device as online. The
        // highest ID of each kind stands for its kind here.
        QTRY_VERIFY_WITH_TIMEOUT(form->ManagerKTKelmo()->KTKelmoByID(2)->Online()
                                     && form->ManagerQV()->QVByID(2)->Online()
                                     && form->ManagerDravik()->DravikByID(2)->Online()
                                     && GetManagerTagers()->GetTagerComplect(20)->Online(),
                                 10000);
        QTRY_VERIFY(form->TVOUTServer()->ClientBySerialNumber(77));
        // Every kit on a roster, then the start button (no countdown).
        TTLXPlayerTableControlManager *rosters = form->PlayerTableControlManager();
        QVERIFY(rosters->PlayerTableControlCount() >= 1);
        // Odd kits go to the first table and even ones to the last: kit 1 to table 0, kit 2 to
        // table Count - 1. With a single table both expressions give 0.
        for (int id = 1; id <= 20; ++id)
            rosters->AddPlayerToTable(id % 2 ? 0 : rosters->PlayerTableControlCount() - 1, id);
        QVERIFY(GetStringGridScena()->Proverka_online());
        Press(form->BtnStartGameWithSetting);
        QVERIFY(form->IsGamePlay());
        QVERIFY(form->ActiveTimerGame());

        // Both contains calls are needed: indexOf gives -1 for a command that never came, and -1
        // would count as earlier than the start.
        const auto settingsThenStart = [&seen](TSimDevice *ADevice, uint32_t ASettings) {
            const QList<uint32_t> &cmds = seen[ADevice];
            return cmds.contains(ASettings) && cmds.contains(3) && cmds.indexOf(ASettings) < cmds.indexOf(3);
        };
        for (TSimDevice *d : sim.Devices()) {
            // The settings command depends on the kind, while the start is command 3 for all of
            // them.
            const uint32_t settings = d->Config().Kind == TSimKind::Kit            ? 2
                                      : d->Config().Kind == TSimKind::ControlPoint ? 58
                                      : d->Config().Kind == TSimKind::GameStation  ? 54
                                                                                   : 52;
            QTRY_VERIFY2_WITH_TIMEOUT(settingsThenStart(d, settings), qPrintable(d->Name()), 5000);
        }
        auto *point = sim.Find(TSimKind::ControlPoint, 1);
        // The ordinary start is not silent, which gives the silent start after the rejoin below
        // its meaning. The loop above has made sure that a start was received.
        QVERIFY(!std::dynamic_pointer_cast<TStartGameMessage>(point->LastReceived(3))->GetSilent());

        // The point loses power and comes back: its hello says it was not
        // connected before, and it was started in this game.
        point->Stop();
        // The manager has to see the old connection go before a second device with the same ID
        // appears; otherwise two devices would claim ID 1 at once.
        QTRY_VERIFY_WITH_TIMEOUT(!form->ManagerKTKelmo()->KTKelmoByID(1)->Online(), 10000);
        TSimDevice again(point->Config());
        QList<uint32_t> rejoin;
        connect(&again, &TSimDevice::MessageReceived, this, [&rejoin](uint32_t ACmd, const IMessage &) {
            if (ACmd != 17)
                rejoin << ACmd;
        });
        // Its hello, during the game, starts it again: the connect handler.
        again.Start();
        QTRY_VERIFY_WITH_TIMEOUT(rejoin.contains(3), 5000);
        QVERIFY(std::dynamic_pointer_cast<TStartGameMessage>(again.LastReceived(3))->GetSilent());
        // Its settings, then its kept state (the capture colour since its
        // start: none), then the start.
        QVERIFY(rejoin.indexOf(58) < rejoin.indexOf(63));
        // Command 3 is known to be present from the wait above. A missing 63 would give -1 and
        // fail the check before this one.
        QVERIFY(rejoin.indexOf(63) < rejoin.indexOf(3));
        // The game timer runs: no pause follows.
        QVERIFY(!rejoin.contains(10));
        again.Stop();

        // A capture by blue on point 2 reaches the TV output and the list.
        ICurrentCaptureColorTeamMessage capture = NewCurrentCaptureColorTeamMessage();
        // This message has blue as 1, whereas player_command in the chat lines has blue as 2; the
        // list entry checked below confirms the colour.
        capture->SetCaptureTeamColor(1);
        QVERIFY(sim.Find(TSimKind::ControlPoint, 2)->Send(53, capture));
        QTRY_VERIFY_WITH_TIMEOUT(!tvLines.filter(QStringLiteral("TVOutDopCaptureColorTeam(21)")).isEmpty(), 5000);
        const QString line = tvLines.filter(QStringLiteral("TVOutDopCaptureColorTeam(21)")).first();
        QVERIFY2(line.contains(QStringLiteral("\"dop_id\":2")) && line.contains(QStringLiteral("\"color_team\":1")),
                 qPrintable(line));
        // Read without waiting: by the time the line has travelled to the TV client, the entry
        // must already be in the list.
        QVERIFY(EventTexts(form->GameEventList()).contains(QStringLiteral("KTKelmo: №2 Захватили синие")));

        // Paused, a game station that comes back gets its silent start and
        // then the pause.
        Press(form->SpriteButton9);
        QCOMPARE(form->Core()->State(), TGameState::Paused);
        TSimDevice *station = sim.Find(TSimKind::GameStation, 2);
        station->Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!form->ManagerQV()->QVByID(2)->Online(), 10000);
        TSimDevice stationAgain(station->Config());
        QList<uint32_t> back;
        connect(&stationAgain, &TSimDevice::MessageReceived, this, [&back](uint32_t ACmd, const IMessage &) {
            if (ACmd != 17)
                back << ACmd;
        });
        stationAgain.Start();
        // The pause is the last command expected, so once it is here the settings and the start
        // before it have arrived as well.
        QTRY_VERIFY_WITH_TIMEOUT(back.contains(10), 5000);
        QVERIFY(back.indexOf(54) < back.indexOf(3));
        // The last pause is the one that counts: whatever came before the start, the station must
        // end up paused.
        QVERIFY(back.indexOf(3) < back.lastIndexOf(10));
        QVERIFY(std::dynamic_pointer_cast<TStartGameMessage>(stationAgain.LastReceived(3))->GetSilent());
        stationAgain.Stop();

        sim.Stop();
        tv.Disconnect();
        // The devices and the TV client are stopped while the window still lives; the window then
        // goes before cleanup frees the server.
        form.reset();
    }
};

QTEST_MAIN(TestMainFormDevicePanels)
#include "test_main_form_device_panels.moc"

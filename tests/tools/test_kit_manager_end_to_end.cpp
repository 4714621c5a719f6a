// The kit manager behind the program's device server on 127.0.0.1, with
// simulated kits in the same process: they connect, are pinged, report
// hits and their state into the current-game store, and a kit that lost
// its settings gets them again.

#include "tools/loopback_fleet.h"
#include "devsim/simulator.h"
#include "game/control_statistic_box.h"
#include "game/engine_play_station.h"
#include "game/fake_main_form.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"
#include "protocol/manager_proto_server.h"

#include "loopback_game.h"

#include "foundation/settings_manager.h"
#include "foundation/utils.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Two simulated kits, one of them over TCP, send hand-made reports, and the test follows each one
// through the server and the kit manager into the store, the form and back to the kits. The
// manager is registered globally before the server starts and withdrawn before it stops, because
// it lives on the test's stack. Arrivals are awaited with QTRY macros, which also run the event
// loop for both sides. Store values are read under the store's lock.
const QHostAddress Local(QHostAddress::LocalHost);

} // namespace

class TestKitManagerEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void kitsReportIntoTheGame();

private:
    QTemporaryDir FHome;
};

void TestKitManagerEndToEnd::initTestCase()
{
    SetExeDir(FHome.path() + "/");
}

void TestKitManagerEndToEnd::cleanupTestCase()
{
    // This runs after the test slot, when the game, the manager and the simulator on its stack are
    // gone.
    FreeManagerProtoServer();
    FreeSettingManagers();
}

void TestKitManagerEndToEnd::kitsReportIntoTheGame()
{
    const TRudpTime time = TRudpTime::Accelerated(2);
    // The kits' state reports below carry this same game number.
    TLoopbackGame game(12346);
    TManagerProtoServer *server = game.Server;
    TFakeMainForm &form = game.Form;
    TTLXScene &scene = game.Scene;
    TTLXCurrStatisticBox &store = game.Store;
    game.AddPlayer(1, CtRed);
    game.AddPlayer(2, CtBlue);

    TManagerTagersClass kits(TManagerTagersTimings{150, 1000, {}});
    SetManagerTagers(&kits);
    server->Start();

    TSimFleetConfig config;
    config.Kits = {1, 2};
    config.OverTcp << TSimulator::SimKey(TSimKind::Kit, 2);
    SetLoopbackFleet(config, *server);
    config.Time = time;
    TSimulator sim(config);
    sim.Start();
    TSimDevice *kit1 = sim.Find(TSimKind::Kit, 1);
    TSimDevice *kit2 = sim.Find(TSimKind::Kit, 2);
    QTRY_VERIFY_WITH_TIMEOUT(kits.GetTagerComplect(1)->Online() && kits.GetTagerComplect(2)->Online(), 5000);
    // One line for each kit that came online; two more are expected when they leave.
    QCOMPARE(form.SystemEvents.Lines.size(), 2);
    for (int id : {1, 2}) {
        kits.GetTagerComplect(id)->SetPlayer_In_Game(true);
        // The second argument is the team's index, 0 for the red kit 1 and 1 for the blue kit 2,
        // matching the players added above.
        kits.GetTagerComplect(id)->AddSettingsToPlayer(*scene.Scenariy(), id - 1);
    }

    // The manager's ping reaches both and they answer it.
    QTRY_VERIFY_WITH_TIMEOUT(kit1->PingsAnswered() >= 2 && kit2->PingsAnswered() >= 2, 5000);

    // The number is copied out before the lock is released, so nothing of the store is used
    // outside it.
    auto value = [&](int APlayer, TTLXPlayerStatisticParamType AType) {
        store.PlayersLockWrite();
        const int v = store.GetPlayerStatisticParam(APlayer, AType).AsInteger();
        store.PlayersUnlockWrite();
        return v;
    };
    // This message is sent twice: the second time only the changed fields are set, and game,
    // status and team stay as they are here.
    IStatFromKitMessage state = NewStatFromKitMessage();
    state->SetGameId(12346);
    state->SetGameStatus(1);
    state->SetTeamColor(1);
    state->SetCurrentHealth(20);
    QVERIFY(kit2->Send(2, state));
    QTRY_COMPARE_WITH_TIMEOUT(value(2, pspOstatokGizney), 20, 5000);

    // Kit 2 (blue) was hit by kit 1 and then put out of play by it.
    IStatByIdMessage hit = NewStatByIdMessage();
    // The report comes from the kit that was hit and names the shooter, so one message feeds both
    // players: damage taken for 2, and damage, hits and a frag for 1.
    hit->SetId(1);
    hit->SetDamage(10);
    hit->SetShotsNumber(2);
    hit->SetKills(1);
    QVERIFY(kit2->Send(6, hit));
    state->SetCurrentHealth(0);
    state->SetLastKillTagerId(1);
    state->SetCurrAmmoNumber(5);
    state->SetShotsNumber(31);
    QVERIFY(kit2->Send(2, state));
    // The state was sent after the hit on the same connection, so once its 31 shots are in the
    // store the hit is too, and the values below need no wait of their own.
    QTRY_COMPARE_WITH_TIMEOUT(value(2, pspVistrelovNumber), 31, 5000);
    QCOMPARE(value(2, pspPolucheniyUron), 10);
    QCOMPARE(value(1, pspNanesYrona), 10);
    QCOMPARE(value(1, pspShortNumber), 2);
    QCOMPARE(value(1, pspFragov), 1);
    QCOMPARE(value(1, pspCurrKombo), 1);
    QCOMPARE(value(2, pspOstatokGizney), 0);
    QCOMPARE(value(2, pspOstatokPatronov), 5);
    QCOMPARE(store.GeneralStatistic().FFirstPlayerWithFrag, 1);
    QVERIFY(form.Calls.contains(QStringLiteral("ZombiKillPlayer 2 1")));
    // The shooter learnt its frags and hits.
    QTRY_VERIFY_WITH_TIMEOUT(kit1->LastReceived(18), 5000);
    const auto back = std::dynamic_pointer_cast<TStatFromServerToKitMessage>(kit1->LastReceived(18));
    QCOMPARE(back->GetMurdersNumber(), 1);
    QCOMPARE(back->GetHitsNumber(), 2);

    // Kit 1 rebooted and reports settings it never got from the program.
    QCOMPARE(kit1->Received(2), 0);
    ISettingsTulex25Message lost = NewSettingsTulex25Message();
    lost->SetTeamColor(0);
    QVERIFY(kit1->Send(3, lost));
    // Message numbers depend on the direction: 2 sent by a kit is its state, while 2 received by a
    // kit is its settings.
    QTRY_VERIFY_WITH_TIMEOUT(kit1->LastReceived(2), 5000);
    const auto settings = std::dynamic_pointer_cast<TSettingsTulex25Message>(kit1->LastReceived(2));
    QVERIFY(settings);
    QCOMPARE(settings->GetReloadTime(), 300);
    QCOMPARE(settings->GetAutoTurnOffTimeout(), 600000u);
    QCOMPARE(settings->GetFireRate(), 545);
    QCOMPARE(settings->GetTeamColor(), 0);
    // The time differs from run to run, so it is only required to be set.
    QVERIFY(settings->GetModificationTime() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(kit1->LastReceived(35), 5000);  // and the damage table

    // Both leave: offline, with their lines.
    sim.Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!kits.GetTagerComplect(1)->Online() && !kits.GetTagerComplect(2)->Online(), 10000);
    QCOMPARE(form.SystemEvents.Lines.size(), 4);
    // The global pointer is cleared while the manager still exists; left in place, it would dangle
    // when this function returns.
    SetManagerTagers(nullptr);
    server->Stop();
}

QTEST_GUILESS_MAIN(TestKitManagerEndToEnd)
#include "test_kit_manager_end_to_end.moc"

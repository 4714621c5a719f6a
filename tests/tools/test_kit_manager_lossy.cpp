// A whole game through a lossy relay on 127.0.0.1: the program's device
// server, the kit manager, the current-game store and the scene in this
// process, eight simulated kits behind a relay that drops, duplicates and
// reorders 20 % of the stream datagrams each way. Every hit report and
// every state report must be counted exactly once in the store: the hits
// a kit took are counted per report, and every second state report puts
// the kit out of play, which counts once per report.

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

#include "lossy_relay.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <map>
#include <memory>

using namespace tlx;
using namespace tlx::testing;

namespace {

const QHostAddress Local(QHostAddress::LocalHost);
constexpr int KitCount = 8;          // 1..4 red, 5..8 blue
constexpr int HitReports = 200;       // per kit, from the four of the other team in turn
constexpr int StateReports = 100;     // per kit, every second one out of play

bool IsRed(int AKit) { return AKit <= 4; }

// The shooter of a kit's hit report AReport (0-based): the other team's
// four in turn.
int ShooterOf(int AVictim, int AReport) { return (IsRed(AVictim) ? 5 : 1) + AReport % 4; }

} // namespace

class TestKitManagerLossy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aWholeGameThroughALossyRelayCountsEveryReportOnce();

private:
    QTemporaryDir FHome;
};

void TestKitManagerLossy::initTestCase()
{
    SetExeDir(FHome.path() + "/");
}

void TestKitManagerLossy::cleanupTestCase()
{
    FreeManagerProtoServer();
    FreeSettingManagers();
}

void TestKitManagerLossy::aWholeGameThroughALossyRelayCountsEveryReportOnce()
{
    const TRudpTime time = TRudpTime::Accelerated(4);
    TLoopbackGame game(777);
    TManagerProtoServer *server = game.Server;
    TFakeMainForm &form = game.Form;
    TTLXScene &scene = game.Scene;
    TTLXCurrStatisticBox &store = game.Store;
    for (int id = 1; id <= KitCount; ++id)
        game.AddPlayer(id, IsRed(id) ? CtRed : CtBlue);

    TManagerTagersClass kits(TManagerTagersTimings{500, 1000, {}});
    SetManagerTagers(&kits);
    server->Start();
    TLossyRelay relay(server->UDPDataPort());

    TSimFleetConfig config;
    for (int id = 1; id <= KitCount; ++id)
        config.Kits << id;
    config.Server = Local;
    config.UdpPort = relay.Front.localPort();
    config.TcpPort = server->TCPDataPort();
    config.Local = Local;
    config.PingIntervalMs = 0;
    config.Time = time;
    TSimulator sim(config);
    sim.Start();
    auto allOnline = [&] {
        for (int id = 1; id <= KitCount; ++id)
            if (!kits.GetTagerComplect(id)->Online())
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allOnline(), 20000);
    for (int id = 1; id <= KitCount; ++id) {
        kits.GetTagerComplect(id)->SetPlayer_In_Game(true);
        kits.GetTagerComplect(id)->AddSettingsToPlayer(*scene.Scenariy(), IsRed(id) ? 0 : 1);
    }

    // Each kit reports its game in order: hit totals per shooter (10 damage
    // a hit, a kill every fifth hit) between state reports that alternate
    // alive and out of play by the last shooter.
    QList<int> sentHits(KitCount + 1, 0), sentStates(KitCount + 1, 0);
    std::map<std::pair<int, int>, int> hitsBy;  // (victim, shooter) -> hits so far
    auto sendNext = [&](int AKit) {
        TSimDevice *kit = sim.Find(TSimKind::Kit, AKit);
        const int step = sentHits[AKit] + sentStates[AKit];
        if (step % 3 != 2 && sentHits[AKit] < HitReports) {
            const int shooter = ShooterOf(AKit, sentHits[AKit]);
            const int hits = ++hitsBy[{AKit, shooter}];
            IStatByIdMessage hit = NewStatByIdMessage();
            hit->SetId(shooter);
            hit->SetDamage(10 * hits);
            hit->SetShotsNumber(hits);
            hit->SetKills(hits / 5);
            QVERIFY(kit->Send(6, hit));
            ++sentHits[AKit];
        } else if (sentStates[AKit] < StateReports) {
            const bool out = sentStates[AKit] % 2 == 1;
            IStatFromKitMessage state = NewStatFromKitMessage();
            state->SetGameId(777);
            state->SetGameStatus(1);
            state->SetTeamColor(IsRed(AKit) ? 0 : 1);
            state->SetCurrentHealth(out ? 0 : 100);
            state->SetLastKillTagerId(out ? ShooterOf(AKit, sentStates[AKit]) : 0);
            state->SetShotsNumber(1000 + sentStates[AKit]);
            state->SetCurrAmmoNumber(sentStates[AKit]);
            QVERIFY(kit->Send(2, state));
            ++sentStates[AKit];
        }
    };
    QTimer pump;
    pump.setInterval(2);
    connect(&pump, &QTimer::timeout, [&] {
        for (int id = 1; id <= KitCount; ++id)
            sendNext(id);
    });
    pump.start();
    QTRY_VERIFY_WITH_TIMEOUT(sentHits[KitCount] == HitReports && sentStates[KitCount] == StateReports, 10000);
    pump.stop();

    auto value = [&](int APlayer, TTLXPlayerStatisticParamType AType) {
        TStatisticPlayersLocker lock(store);
        return store.GetPlayerStatisticParam(APlayer, AType).AsInteger();
    };
    auto deathsOf = [&](int AKit) {
        int n = 0;
        for (const QString &call : std::as_const(form.Calls))
            if (call.startsWith(QStringLiteral("ZombiKillPlayer %1 ").arg(AKit)))
                ++n;
        return n;
    };
    // Everything sent is in once the last state report of every kit is.
    auto allIn = [&] {
        for (int id = 1; id <= KitCount; ++id)
            if (value(id, pspVistrelovNumber) != 1099 || value(id, pspShotsInMe) < HitReports)
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allIn(), 30000);
    // Late duplicates still in flight must be recognised as such.
    QTest::qWait(200);

    for (int id = 1; id <= KitCount; ++id) {
        // 200 reports, 50 from each of four shooters.
        QCOMPARE(value(id, pspShotsInMe), 200);
        QCOMPARE(value(id, pspPolucheniyUron), 2000);
        // As shooter: 50 hits on each of the four of the other team, ten kills each.
        QCOMPARE(value(id, pspNanesYrona), 2000);
        QCOMPARE(value(id, pspShortNumber), 200);
        QCOMPARE(value(id, pspFragov), 40);
        // Fifty times out of play, each counted once.
        QCOMPARE(deathsOf(id), 50);
        QCOMPARE(value(id, pspOstatokGizney), 0);
        QCOMPARE(value(id, pspOstatokPatronov), 99);
        QVERIFY(kits.GetTagerComplect(id)->Online());
    }
    QVERIFY(relay.Dropped > 0 && relay.Duplicated > 0 && relay.Reordered > 0);
    qInfo("relay: %d forwarded, %d dropped, %d duplicated, %d reordered", relay.Forwarded, relay.Dropped,
          relay.Duplicated, relay.Reordered);

    sim.Stop();
    SetManagerTagers(nullptr);
    server->Stop();
}

QTEST_GUILESS_MAIN(TestKitManagerLossy)
#include "test_kit_manager_lossy.moc"

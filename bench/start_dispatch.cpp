// The start dispatch to a full venue: 127 simulated kits connected over
// reliable UDP on 127.0.0.1 to the program's device server (protocol logs
// on) with the kit manager, the current-game store and a scene of 127
// players in four teams; the time from the operator's start until every
// kit has received its settings and its start. The kits run in this
// process and event loop, so their side is in the figure too.
//   bench_start_dispatch [ROUNDS]     (default 20)

#include "devsim/simulator.h"
#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/utils.h"
#include "game/control_statistic_box.h"
#include "game/engine_play_station.h"
#include "game/fake_main_form.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"
#include "game/string_grid_scena.h"
#include "protocol/manager_proto_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tlx;

namespace {

constexpr uint32_t SettingsCmd = 2, StartCmd = 3;

bool WaitFor(const std::function<bool()> &ADone, int ATimeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!ADone()) {
        if (t.elapsed() > ATimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir home;
    SetExeDir(home.path() + QLatin1Char('/'));
    RaiseOpenFileLimit();
    const QHostAddress local(QHostAddress::LocalHost);

    TManagerProtoServer *server = GetManagerProtoServer();
    server->SetAddress(local);
    server->SetUDPDataPort(0);
    server->SetDiscoveryPort(0);
    server->SetTCPDataPort(0);

    testing::TFakeMainForm form;
    TTLXScene scene;
    form.FScene = &scene;
    TTLXCurrStatisticBox store;
    form.CurrGameStatistic = &store;
    form.FGameID = 1;
    TManagerTagersClass kits;
    SetManagerTagers(&kits);
    const TTLXCommandType teams[] = {CtRed, CtBlue, CtYellow, CtGreen};
    for (int id = 1; id <= MaxPlayerId; ++id) {
        TTLXPlayer *player = nullptr;
        scene.PlayerList()->AddPlayer(id, teams[id % 4], player);
    }
    server->Start();

    TSimFleetConfig config;
    for (int id = 1; id <= MaxPlayerId; ++id)
        config.Kits << id;
    config.Server = local;
    config.UdpPort = server->UDPDataPort();
    config.TcpPort = server->TCPDataPort();
    config.Local = local;
    config.PingIntervalMs = 0;
    TSimulator sim(config);
    sim.Start();
    auto allOnline = [&] {
        for (int id = 1; id <= MaxPlayerId; ++id)
            if (!kits.GetTagerComplect(id)->Online())
                return false;
        return true;
    };
    if (!WaitFor(allOnline, 20000)) {
        std::fprintf(stderr, "not every kit came online\n");
        return 1;
    }

    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        std::vector<int> settings(MaxPlayerId + 1), starts(MaxPlayerId + 1);
        for (int id = 1; id <= MaxPlayerId; ++id) {
            settings[id] = sim.Find(TSimKind::Kit, id)->Received(SettingsCmd);
            starts[id] = sim.Find(TSimKind::Kit, id)->Received(StartCmd);
        }
        QElapsedTimer t;
        t.start();
        GetStringGridScena()->Start_game_sc_ex(TsgWithSetting);
        const bool done = WaitFor([&] {
            for (int id = 1; id <= MaxPlayerId; ++id) {
                const TSimDevice *kit = sim.Find(TSimKind::Kit, id);
                if (kit->Received(SettingsCmd) <= settings[id] || kit->Received(StartCmd) <= starts[id])
                    return false;
            }
            return true;
        }, 10000);
        if (!done) {
            std::fprintf(stderr, "round %d: not every kit got its settings and start\n", r + 1);
            return 1;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // The kits' answers and the acknowledgements settle before the next.
        WaitFor([] { return false; }, 200);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("start_dispatch 127 kits  rounds=%d  p50_ms=%.1f  max_ms=%.1f  min_ms=%.1f\n", rounds,
                ms[ms.size() / 2], ms.back(), ms.front());

    sim.Stop();
    server->Stop();
    SetManagerTagers(nullptr);
    FreeStringGridScena();
    FreeManagerProtoServer();
    FreeSettingManagers();
    FreeLogFile();
    return 0;
}

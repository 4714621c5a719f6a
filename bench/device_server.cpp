// The device server as the program runs it (reliable UDP, TCP, the device
// tables, protocol logs on) with the kit manager, the current-game store
// (its calculation thread running) and a scene of 127 red players in a game
// under way, in an event loop of its own on 127.0.0.1, for the load
// generator of bench/run. The main window is the tests' stand-in.
//   bench_device_server HOME DATA_PORT DISCOVERY_PORT TCP_PORT
// BENCH_LOGS=off switches the protocol logs off, to show what they cost
// (the program always has them on).

#include "foundation/log_files.h"
#include "foundation/utils.h"
#include "game/control_statistic_box.h"
#include "game/engine_play_station.h"
#include "game/fake_main_form.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"
#include "protocol/manager_proto_server.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
int quitPipe[2];
void OnTerm(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(quitPipe[1], &c, 1);
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s HOME DATA_PORT DISCOVERY_PORT TCP_PORT\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    tlx::SetExeDir(QString::fromLocal8Bit(argv[1]));
    tlx::RaiseOpenFileLimit();
    if (::pipe(quitPipe) != 0)
        return 1;
    std::signal(SIGTERM, OnTerm);
    std::signal(SIGINT, OnTerm);
    // bench/run marks its window with SIGUSR1 for the servers that count.
    std::signal(SIGUSR1, SIG_IGN);
    QSocketNotifier quit(quitPipe[0], QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    tlx::TManagerProtoServer *server = tlx::GetManagerProtoServer();
    server->SetAddress(QHostAddress::LocalHost);
    server->SetUDPDataPort(quint16(std::atoi(argv[2])));
    server->SetDiscoveryPort(quint16(std::atoi(argv[3])));
    server->SetTCPDataPort(quint16(std::atoi(argv[4])));
    if (qEnvironmentVariable("BENCH_LOGS") == QLatin1String("off")) {
        server->UDPListener().SetLogEnabled(false);
        server->UDPListener().SetUDPLogEnabled(false);
        server->TCPListener().SetLogEnabled(false);
    }

    // The game the load generator's state reports belong to (game 1).
    tlx::testing::TFakeMainForm form;
    tlx::TTLXScene scene;
    form.FScene = &scene;
    tlx::TTLXCurrStatisticBox store;
    form.CurrGameStatistic = &store;
    form.FGameID = 1;
    form.FIsGamePlay = true;
    form.FGameIsGoing = true;
    form.FActiveTimerGame = true;
    tlx::TManagerTagersClass kits;
    tlx::SetManagerTagers(&kits);
    for (int id = 1; id <= tlx::MaxPlayerId; ++id) {
        tlx::TTLXPlayer *player = nullptr;
        scene.PlayerList()->AddPlayer(id, tlx::CtRed, player);
        kits.GetTagerComplect(id)->SetPlayer_In_Game(true);
        kits.GetTagerComplect(id)->AddSettingsToPlayer(*scene.Scenariy(), 0);
    }

    server->Start();
    std::printf("ready\n");
    std::fflush(stdout);
    const int rc = app.exec();
    server->Stop();
    tlx::SetManagerTagers(nullptr);
    tlx::FreeManagerProtoServer();
    tlx::FreeLogFile();
    return rc;
}

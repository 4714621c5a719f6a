// The whole program as ./run.sh starts it (every unit, manager and view,
// the main window on the platform of QT_QPA_PLATFORM), with one thing more:
// a 10 ms probe timer on the GUI thread. How much later than due each tick
// comes is the GUI thread's lag. Built only for bench/run; the shipped
// program has no probe.
//   bench_gui_lag HOME DATA_PORT DISCOVERY_PORT TCP_PORT
// Prints "ready" once the device server listens. SIGUSR1 opens the measured
// window and the next SIGUSR1 closes it, printing
//   lag ticks=N p50_ms=.. p99_ms=.. max_ms=.. stalls_20ms=N game_s=G/W
// (stalls: ticks later than 20 ms; game_s: seconds the game clock counted down
// in the window against the window's whole seconds, with no game "-").
// SIGTERM ends the program through its own shut-down.
// BENCH_GAME=N runs a game as the operator would: a 30-minute scenario of
// the four teams is written first; once N devices are connected, kits 1-127
// go into the four rosters in turn and the game is started with its
// settings; "game running" is printed when its clock runs. BENCH_TV_PORT
// sets the TV-output port, the TV output connecting at start.
// BENCH_GAMES=G plays G games in a row, each to its end, and after each
// shows the current game's report in its preview (closed after a second)
// and prints "memory game=K rss_mb=.. heap_mb=.."; then "games done".
// BENCH_GAME_MINUTES sets the scenario's length (default 30),
// BENCH_GAME_SCALE the length of the program's timer periods (1: as
// shipped; 0.25: a game minute in 15 s).

#include "foundation/log_files.h"
#include "foundation/settings_manager.h"
#include "foundation/utils.h"
#include "foundation/widgets/application.h"
#include "protocol/manager_proto_server.h"
#include "ui/widgets/main_block.h"
#include "ui/widgets/main_form.h"
#include "ui/widgets/player_table_control.h"
#include "game/scenariy_manager.h"
#include "ui/main_form_core.h"
#include "foundation/widgets/sprite_btn.h"

#include <QApplication>

#include <malloc.h>
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

int signalPipe[2];

void OnSignal(int ASignal)
{
    const char c = char(ASignal);
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

class TLagProbe
{
public:
    static constexpr qint64 IntervalNs = 10'000'000;

    TLagProbe()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(int(IntervalNs / 1'000'000));
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
        FClock.start();
        FLast = FClock.nsecsElapsed();
        FTimer.start();
    }

    // The game clock's second now, or -1 without a game.
    std::function<int()> GameSecond;

    void Mark()
    {
        if (!FMeasuring) {
            FSamples.clear();
            FMeasuring = true;
            FWindow.start();
            FGameSecond = GameSecond ? GameSecond() : -1;
            return;
        }
        FMeasuring = false;
        std::vector<qint64> s = FSamples;
        std::sort(s.begin(), s.end());
        const auto at = [&s](double AQ) {
            return s.empty() ? 0.0 : double(s[std::min(s.size() - 1, size_t(AQ * double(s.size())))]) / 1e6;
        };
        const auto stalls = std::count_if(s.begin(), s.end(), [](qint64 ALag) { return ALag > 20'000'000; });
        const int second = GameSecond ? GameSecond() : -1;
        char game[64] = "-";
        if (FGameSecond >= 0 && second >= 0)
            std::snprintf(game, sizeof game, "%d/%lld", FGameSecond - second, FWindow.elapsed() / 1000);
        std::printf("lag ticks=%zu p50_ms=%.2f p99_ms=%.2f max_ms=%.2f stalls_20ms=%ld game_s=%s\n", s.size(),
                    at(0.5), at(0.99), s.empty() ? 0.0 : double(s.back()) / 1e6, long(stalls), game);
        std::fflush(stdout);
    }

private:
    void Tick()
    {
        const qint64 now = FClock.nsecsElapsed();
        if (FMeasuring)
            FSamples.push_back(std::max<qint64>(0, now - FLast - IntervalNs));
        FLast = now;
    }

    QTimer FTimer;
    QElapsedTimer FClock;
    QElapsedTimer FWindow;
    int FGameSecond = -1;
    qint64 FLast = 0;
    bool FMeasuring = false;
    std::vector<qint64> FSamples;
};

void WriteGameScenario(int AMinutes)
{
    QDir().mkpath(tlx::TScenariyManager::GetScenariyDirectoryPath());
    tlx::TScenariy game(tlx::TScenariyManager::PrepareScenaroyFileName(QStringLiteral("Bench")));
    game.SetScenariyName(QStringLiteral("Bench"));
    game.SetScenariyTime(AMinutes);
    for (tlx::TTLXCommandType c : {tlx::CtRed, tlx::CtBlue, tlx::CtYellow, tlx::CtGreen})
        game.SetCommandActive(c, true);
    if (!game.SaveScenariy(nullptr))
        std::fprintf(stderr, "cannot write the game's scenario\n");
}

// The process's resident set and the heap in use (malloc's arenas and its
// own mappings), in MB.
void PrintMemory(int AGame)
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    const struct mallinfo2 m = mallinfo2();
    std::printf("memory game=%d rss_mb=%.1f heap_mb=%.1f\n", AGame,
                double(resident) * double(sysconf(_SC_PAGESIZE)) / 1048576.0,
                double(m.uordblks + m.hblkhd) / 1048576.0);
    std::fflush(stdout);
}

// Once ADevices are connected: the kits into the rosters, then the start.
// With AGames > 0 the game runs to its end, the current game's report is
// previewed (the preview closed after a second), the memory printed, and
// the next game started, AGames times; then "games done".
void RunGamesWhenConnected(tlx::TMainForm *AForm, int ADevices, int AGames)
{
    struct TState
    {
        int Done = 0;
        bool Running = false;
        bool Previewed = false;
        QElapsedTimer Modal;
    };
    auto state = std::make_shared<TState>();
    auto *poll = new QTimer(AForm);
    QObject::connect(poll, &QTimer::timeout, AForm, [AForm, ADevices, AGames, poll, state] {
        tlx::TMainFormCore *core = AForm->Core();
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // The report's preview: shown a second, then closed.
            if (!state->Modal.isValid())
                state->Modal.start();
            else if (state->Modal.elapsed() > 1000) {
                state->Modal.invalidate();
                state->Previewed = true;
                modal->close();
            }
            return;
        }
        if (core->State() == tlx::TGameState::Running) {
            if (!state->Running) {
                state->Running = true;
                std::printf("game running\n");
                std::fflush(stdout);
                if (AGames == 0)
                    poll->deleteLater();
            }
            return;
        }
        if (core->IsGamePlay())
            return;
        if (state->Running) {
            // The game is over: its report, then the next.
            state->Running = false;
            state->Previewed = false;
            if (auto *print = AForm->findChild<tlx::TSpriteButton *>(QStringLiteral("btnCurrGameStatistic_Print")))
                print->Click();
            return;
        }
        if (state->Done > 0 || state->Previewed) {
            if (!state->Previewed)
                return;
            state->Previewed = false;
        }
        if (AGames > 0 && state->Done > 0 && !state->Running) {
            PrintMemory(state->Done);
            if (state->Done == AGames) {
                std::printf("games done\n");
                std::fflush(stdout);
                poll->deleteLater();
                return;
            }
        }
        if (tlx::GetManagerProtoServer()->AllClients().Count() < ADevices)
            return;
        tlx::TTLXPlayerTableControlManager *rosters = AForm->PlayerTableControlManager();
        const int tables = rosters->PlayerTableControlCount();
        if (tables < 1)
            return;
        if (state->Done == 0)
            for (int id = 1; id <= 127; ++id)
                rosters->AddPlayerToTable((id - 1) % tables, id);
        ++state->Done;
        core->BtnStartGameWithSettingClick();
    });
    poll->start(200);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s HOME DATA_PORT DISCOVERY_PORT TCP_PORT\n", argv[0]);
        return 2;
    }
    tlx::TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tulex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TLX_VERSION_TEXT));
    tlx::SetExeDir(QString::fromLocal8Bit(argv[1]));
    const int gameDevices = qEnvironmentVariableIntValue("BENCH_GAME");
    const int games = qEnvironmentVariableIntValue("BENCH_GAMES");
    const int minutes = qEnvironmentVariableIsSet("BENCH_GAME_MINUTES")
                            ? qEnvironmentVariableIntValue("BENCH_GAME_MINUTES") : 30;
    const double scale = qEnvironmentVariableIsSet("BENCH_GAME_SCALE")
                             ? qEnvironmentVariable("BENCH_GAME_SCALE").toDouble() : 1.0;
    if (gameDevices > 0)
        WriteGameScenario(minutes);
    if (const int tvPort = qEnvironmentVariableIntValue("BENCH_TV_PORT"); tvPort > 0) {
        tlx::GetProfileSettingManager()->Settvout_auto_connect(true);
        tlx::GetProfileSettingManager()->Settvout_server_port(tvPort);
        tlx::GetProfileSettingManager()->SaveSetting();
        tlx::FreeSettingManagers();
    }
    const quint16 dataPort = quint16(std::atoi(argv[2]));
    const quint16 discoveryPort = quint16(std::atoi(argv[3]));
    const quint16 tcpPort = quint16(std::atoi(argv[4]));

    if (::pipe(signalPipe) != 0)
        return 1;
    std::signal(SIGUSR1, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    TLagProbe probe;
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, [&probe] {
        char c = 0;
        if (::read(signalPipe[0], &c, 1) != 1)
            return;
        if (c == SIGUSR1)
            probe.Mark();
        else
            QCoreApplication::exit(0);
    });

    tlx::TProgramHooks hooks;
    hooks.OnMainFormCreated = [=, &probe](tlx::TMainForm *AForm) {
        probe.GameSecond = [AForm] {
            return AForm->Core()->IsGamePlay() ? AForm->Core()->CurrentTimerGameSecond() : -1;
        };
        if (scale != 1.0)
            AForm->SetTimerSource(tlx::NewQtTimerSource(scale));
        if (gameDevices > 0)
            RunGamesWhenConnected(AForm, gameDevices, games);
        tlx::TManagerProtoServer *server = tlx::GetManagerProtoServer();
        server->SetAddress(QHostAddress::LocalHost);
        server->SetUDPDataPort(dataPort);
        server->SetDiscoveryPort(discoveryPort);
        server->SetTCPDataPort(tcpPort);
        AForm->SetDeviceServerStart(
            [] {
                try {
                    tlx::GetManagerProtoServer()->Start();
                } catch (const tlx::Exception &e) {
                    tlx::GetLogFile()->WriteError(e.Message());
                    std::fprintf(stderr, "device server: %s\n", qPrintable(e.Message()));
                    throw;
                }
                std::printf("ready\n");
                std::fflush(stdout);
            },
            dataPort);
    };
    return tlx::RunProgram(hooks);
}

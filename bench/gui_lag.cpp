// The whole program as ./run.sh starts it (every unit, manager and view,
// the main window on the platform of QT_QPA_PLATFORM), with one thing more:
// a 10 ms probe timer on the GUI thread. How much later than due each tick
// comes is the GUI thread's lag. Built only for bench/run; the shipped
// program has no probe.
//   bench_gui_lag HOME DATA_PORT DISCOVERY_PORT TCP_PORT
// Prints "ready" once the device server listens. SIGUSR1 opens the measured
// window and the next SIGUSR1 closes it, printing
//   lag ticks=N p50_ms=.. p99_ms=.. max_ms=..
// SIGTERM ends the program through its own shut-down.

#include "foundation/log_files.h"
#include "foundation/utils.h"
#include "foundation/widgets/application.h"
#include "protocol/manager_proto_server.h"
#include "ui/widgets/main_block.h"
#include "ui/widgets/main_form.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

    void Mark()
    {
        if (!FMeasuring) {
            FSamples.clear();
            FMeasuring = true;
            return;
        }
        FMeasuring = false;
        std::vector<qint64> s = FSamples;
        std::sort(s.begin(), s.end());
        const auto at = [&s](double AQ) {
            return s.empty() ? 0.0 : double(s[std::min(s.size() - 1, size_t(AQ * double(s.size())))]) / 1e6;
        };
        std::printf("lag ticks=%zu p50_ms=%.2f p99_ms=%.2f max_ms=%.2f\n", s.size(), at(0.5), at(0.99),
                    s.empty() ? 0.0 : double(s.back()) / 1e6);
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
    qint64 FLast = 0;
    bool FMeasuring = false;
    std::vector<qint64> FSamples;
};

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
    hooks.OnMainFormCreated = [=](tlx::TMainForm *AForm) {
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

// The device server as the program runs it (reliable UDP, TCP, the device
// tables, protocol logs on), alone in an event loop on 127.0.0.1, for the
// load generator of bench/run.
//   bench_device_server HOME DATA_PORT DISCOVERY_PORT TCP_PORT

#include "foundation/log_files.h"
#include "foundation/utils.h"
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
    server->Start();
    std::printf("ready\n");
    std::fflush(stdout);
    const int rc = app.exec();
    tlx::FreeManagerProtoServer();
    tlx::FreeLogFile();
    return rc;
}

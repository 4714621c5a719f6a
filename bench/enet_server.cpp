// The comparison: an ENet server on 127.0.0.1:PORT doing the program's job
// for the device link with up to 200 peers: it takes reliable packets,
// answers each hit report (a packet whose first byte is 6, the hit
// report's command) with a reliable packet of the program's answer's size,
// and writes one log line for each packet received and each sent to a log
// file per peer in LOG_DIR (the lines of one service pass in one write()
// per file, when the server is about to wait, as the program does).
// SIGUSR1 prints the count of packets received.
//   bench_enet_server PORT [LOG_DIR]     (no LOG_DIR: no logs, no files)

#include <enet/enet.h>

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {
volatile sig_atomic_t report = 0, quit = 0;

// A hit report's command, and the answer's size: frame head (command and
// length) and the shooter's kills and hits.
constexpr enet_uint8 cHitReport = 6;
constexpr size_t cAnswerSize = 8;

struct TPeerLog
{
    int Fd = -1;
    std::string Pending;
};

void Line(TPeerLog &ALog, const char *AWhat, const enet_uint8 *AData, size_t ASize)
{
    if (ALog.Fd < 0)
        return;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    localtime_r(&tv.tv_sec, &local);
    char head[96];
    const int n = std::snprintf(head, sizeof head, "%02d:%02d:%02d.%03d %s message raw size = %zu data = ",
                                local.tm_hour, local.tm_min, local.tm_sec, int(tv.tv_usec / 1000), AWhat, ASize);
    ALog.Pending.append(head, size_t(n));
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < ASize; ++i) {
        ALog.Pending += hex[AData[i] >> 4];
        ALog.Pending += hex[AData[i] & 15];
    }
    ALog.Pending += '\n';
}
} // namespace

int main(int argc, char *argv[])
{
    if ((argc != 2 && argc != 3) || enet_initialize() != 0)
        return 2;
    const std::string logDir = argc == 3 ? argv[2] : "";
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = enet_uint16(std::atoi(argv[1]));
    ENetHost *host = enet_host_create(&address, 200, 1, 0, 0);
    if (!host)
        return 1;
    struct sigaction sa{};
    sa.sa_handler = [](int) { report = 1; };
    sigaction(SIGUSR1, &sa, nullptr);
    sa.sa_handler = [](int) { quit = 1; };
    sigaction(SIGTERM, &sa, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<TPeerLog *> logs;
    long count = 0, peers = 0;
    enet_uint8 answer[cAnswerSize] = {18, cAnswerSize - 2, 0x08, 0x05, 0x10, 0xC8, 0x01, 0};
    ENetEvent event;
    while (!quit) {
        // Everything that is there, without waiting (enet_host_service with
        // no time to wait reads, dispatches and sends)...
        while (enet_host_service(host, &event, 0) > 0) {
            auto *log = event.peer ? static_cast<TPeerLog *>(event.peer->data) : nullptr;
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                log = new TPeerLog;
                if (!logDir.empty()) {
                    const std::string name = logDir + "/peer_" + std::to_string(++peers) + ".log";
                    log->Fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
                }
                event.peer->data = log;
                logs.push_back(log);
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                ++count;
                const enet_uint8 *data = event.packet->data;
                const size_t size = event.packet->dataLength;
                if (log)
                    Line(*log, "receive", data, size);
                if (size > 0 && data[0] == cHitReport) {
                    enet_peer_send(event.peer, 0, enet_packet_create(answer, cAnswerSize, ENET_PACKET_FLAG_RELIABLE));
                    if (log)
                        Line(*log, "send", answer, cAnswerSize);
                }
                enet_packet_destroy(event.packet);
            }
        }
        // ...then, about to wait: what was queued goes out, then each
        // file's lines, then the wait (at most 100 ms: ENet's own timers).
        enet_host_flush(host);
        for (TPeerLog *log : logs)
            if (!log->Pending.empty()) {
                if (log->Fd >= 0 && ::write(log->Fd, log->Pending.data(), log->Pending.size()) < 0)
                    std::perror("log");
                log->Pending.clear();
            }
        if (report) {
            report = 0;
            std::fprintf(stderr, "count=%ld\n", count);
        }
        enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
        enet_socket_wait(host->socket, &wait, 100);
    }
    for (TPeerLog *log : logs) {
        if (log->Fd >= 0)
            ::close(log->Fd);
        delete log;
    }
    enet_host_destroy(host);
    enet_deinitialize();
    return 0;
}

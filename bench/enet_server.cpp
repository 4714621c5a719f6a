// The comparison: a minimal ENet server on 127.0.0.1:PORT taking reliable
// packets from up to 200 peers and counting them. SIGUSR1 prints the count.
//   bench_enet_server PORT

#include <enet/enet.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
volatile sig_atomic_t report = 0, quit = 0;
}

int main(int argc, char *argv[])
{
    if (argc != 2 || enet_initialize() != 0)
        return 2;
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
    long count = 0;
    ENetEvent event;
    while (!quit) {
        if (enet_host_service(host, &event, 100) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            ++count;
            enet_packet_destroy(event.packet);
        }
        if (report) {
            report = 0;
            std::fprintf(stderr, "count=%ld\n", count);
        }
    }
    enet_host_destroy(host);
    enet_deinitialize();
    return 0;
}

// The same load over ENet: 147 peers, each its own client host (its own
// socket, as devices are), 127 at 15 and 20 at 2 reliable packets a second
// times SCALE, of the sizes bench_loadgen sends: the kits' hit reports
// begin with the hit report's command (6), which the server answers.
//   bench_enet_load PORT WARMUP_S MEASURE_S SCALE
// It prints the packets sent during the measured window and the answers
// received.

#include <enet/enet.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
int64_t NowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc != 5 || enet_initialize() != 0)
        return 2;
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = enet_uint16(std::atoi(argv[1]));
    const double warmup = std::atof(argv[2]), measure = std::atof(argv[3]), scale = std::atof(argv[4]);
    struct TDev
    {
        ENetHost *Host;
        ENetPeer *Peer;
        int64_t Period, Next;
        size_t Size;
    };
    std::vector<TDev> devs;
    for (int i = 0; i < 147; ++i) {
        TDev d;
        d.Host = enet_host_create(nullptr, 1, 1, 0, 0);
        d.Peer = enet_host_connect(d.Host, &address, 1, 0);
        const double rate = i < 127 ? 15 : 2;
        d.Period = int64_t(1e6 / (rate * scale));
        d.Size = i < 127 ? 12 : 8;
        devs.push_back(d);
    }
    const int64_t start = NowUs(), windowStart = start + int64_t(warmup * 1e6);
    const int64_t stop = windowStart + int64_t(measure * 1e6);
    for (size_t i = 0; i < devs.size(); ++i)
        devs[i].Next = start + 200000 + int64_t(i) * devs[i].Period / int64_t(devs.size());
    long sent = 0, answers = 0;
    char hit[16], other[16];
    std::memset(hit, 7, sizeof hit);
    std::memset(other, 7, sizeof other);
    hit[0] = 6;
    other[0] = 54;
    ENetEvent event;
    while (NowUs() < stop) {
        const int64_t now = NowUs();
        for (auto &d : devs) {
            if (now >= d.Next) {
                if (d.Peer->state == ENET_PEER_STATE_CONNECTED) {
                    enet_peer_send(d.Peer, 0,
                                   enet_packet_create(d.Size == 12 ? hit : other, d.Size, ENET_PACKET_FLAG_RELIABLE));
                    if (now >= windowStart)
                        ++sent;
                }
                d.Next += d.Period;
            }
            while (enet_host_service(d.Host, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    if (now >= windowStart)
                        ++answers;
                    enet_packet_destroy(event.packet);
                }
        }
        usleep(500);
    }
    std::printf("sent=%ld answers=%ld\n", sent, answers);
    return 0;
}

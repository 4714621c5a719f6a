// The device link's load: kits and add-on devices, each on a socket of its
// own, opening a reliable-UDP stream to the program's data port, saying
// hello, then sending state reports at a fixed rate and a ping every 10 s
// (as devices do: the program drops a kit silent for a minute); every
// datagram of the program is acknowledged, unacknowledged bytes go again
// after 100 ms.
// Written apart from the program's code, as a device's firmware would be.
//
//   bench_loadgen PORT WARMUP_S MEASURE_S SCALE [raw] [states]
//
// 127 kits at 15 reports a second and 20 add-on devices at 2 a second,
// both times SCALE. A kit's report is a hit report (who hit it, running
// totals of damage, shots and kills), which the program answers with the
// shooter's totals (the next kit is the shooter); "states" sends state
// reports of game 1 instead, which have no answer. It prints, for the
// messages sent during the measured window: sent, delivered
// (acknowledged), the program's datagrams that brought new data (its
// answers), acknowledgement latency p50, p99 and max in ms. "raw" sends the same datagrams without any
// stream (for a plain receive loop) and prints only what was sent.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

int64_t NowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void PutVarint(std::string &AOut, uint32_t AValue)
{
    while (AValue >= 0x80) {
        AOut += char(AValue | 0x80);
        AValue >>= 7;
    }
    AOut += char(AValue);
}

void Field(std::string &AOut, uint32_t ANo, uint32_t AValue)
{
    PutVarint(AOut, ANo << 3);
    PutVarint(AOut, AValue);
}

std::string Frame(uint32_t ACmd, const std::string &APayload)
{
    std::string out;
    PutVarint(out, ACmd);
    PutVarint(out, uint32_t(APayload.size()));
    return out + APayload;
}

std::string Header(uint16_t ASeq, uint16_t AAck, uint8_t AFlags)
{
    const char h[5] = {char(ASeq & 0xFF), char(ASeq >> 8), char(AAck & 0xFF), char(AAck >> 8), char(AFlags)};
    return std::string(h, 5);
}

// A device's ping, and how often it goes.
constexpr uint32_t cDevicePingCmd = 7;
constexpr int64_t cPingPeriodUs = 10000000;

struct TDevice
{
    int Fd = -1;
    int Id = 0;
    int Type = 1;
    int64_t PeriodUs = 0;
    int64_t NextSendUs = 0;
    int64_t NextPingUs = 0;
    int64_t LastTxUs = 0;
    bool Open = false;
    uint16_t Base = 0;         // our sequence number of Unacked[0]
    uint16_t ServerNext = 0;   // the program's next byte we expect
    std::string Unacked;
    struct TPending
    {
        uint16_t End;
        int64_t SentUs;
        bool Counted;
    };
    std::deque<TPending> Pending;
    uint32_t Counter = 0;
};

bool Before(uint16_t A, uint16_t B)
{
    return int16_t(uint16_t(A - B)) < 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PORT WARMUP_S MEASURE_S SCALE [raw]\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const double warmup = std::atof(argv[2]), measure = std::atof(argv[3]), scale = std::atof(argv[4]);
    bool raw = false, states = false;
    for (int i = 5; i < argc; ++i) {
        raw = raw || std::strcmp(argv[i], "raw") == 0;
        states = states || std::strcmp(argv[i], "states") == 0;
    }

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    const int ep = epoll_create1(0);
    std::vector<TDevice> devs;
    auto add = [&](int AId, int AType, double ARate) {
        TDevice d;
        d.Fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        connect(d.Fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
        d.Id = AId;
        d.Type = AType;
        d.PeriodUs = int64_t(1e6 / (ARate * scale));
        d.Base = uint16_t(1000 + 97 * devs.size());
        devs.push_back(d);
    };
    for (int i = 1; i <= 127; ++i)
        add(i, 1, 15);
    for (int i = 1; i <= 4; ++i)
        add(i, 2, 2);      // control points
    for (int i = 1; i <= 8; ++i)
        add(i, 3, 2);      // game stations
    for (int i = 1; i <= 8; ++i)
        add(i, 4, 2);      // multi-function devices
    for (size_t i = 0; i < devs.size(); ++i) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u32 = uint32_t(i);
        epoll_ctl(ep, EPOLL_CTL_ADD, devs[i].Fd, &ev);
    }

    const int64_t start = NowUs();
    const int64_t windowStart = start + int64_t(warmup * 1e6);
    const int64_t windowEnd = windowStart + int64_t(measure * 1e6);
    const int64_t stop = windowEnd + 500000;   // the last acknowledgements
    long sent = 0, delivered = 0, dataDatagrams = 0;
    std::vector<int64_t> latencies;

    auto transmit = [&](TDevice &d, int64_t ANow) {
        const size_t n = std::min<size_t>(d.Unacked.size(), 507);
        const std::string dg = Header(d.Base, d.ServerNext, 4) + d.Unacked.substr(0, n);
        send(d.Fd, dg.data(), dg.size(), 0);
        d.LastTxUs = ANow;
    };

    // Opening: SYN, the reply, the confirmation and the hello.
    if (!raw) {
        for (auto &d : devs) {
            const std::string syn = Header(d.Base, 0, 1);
            send(d.Fd, syn.data(), syn.size(), 0);
        }
    }
    for (size_t i = 0; i < devs.size(); ++i) {
        devs[i].NextSendUs = start + 200000 + int64_t(i) * devs[i].PeriodUs / int64_t(devs.size());
        devs[i].NextPingUs = start + cPingPeriodUs + int64_t(i) * cPingPeriodUs / int64_t(devs.size());
    }

    std::vector<char> buf(2048);
    epoll_event events[64];
    for (;;) {
        const int64_t now = NowUs();
        if (now >= stop)
            break;
        int64_t next = stop;
        for (auto &d : devs) {
            if (raw || d.Open) {
                if (now >= d.NextSendUs && now < windowEnd) {
                    std::string payload;
                    if (d.Type == 1 && !states) {
                        Field(payload, 1, uint32_t(d.Id % 127 + 1));   // the shooter
                        Field(payload, 2, 10 * (d.Counter + 1));        // damage so far
                        Field(payload, 3, d.Counter + 1);               // shots so far
                        Field(payload, 4, d.Counter / 10);              // kills so far
                    } else if (d.Type == 1) {
                        Field(payload, 2, d.Counter % 50);
                        Field(payload, 3, d.Counter % 7);
                        Field(payload, 7, 100 - d.Counter % 100);
                        Field(payload, 8, 1);   // playing
                        Field(payload, 20, 1);  // in game 1
                    } else {
                        Field(payload, 1, d.Counter % 100);
                        Field(payload, 2, 100 - d.Counter % 100);
                    }
                    ++d.Counter;
                    const std::string frame = Frame(d.Type == 1 ? (states ? 2 : 6) : 54, payload);
                    const bool counted = now >= windowStart && now < windowEnd;
                    if (counted)
                        ++sent;
                    if (raw) {
                        const std::string dg = Header(d.Base, 0, 4) + frame;
                        d.Base = uint16_t(d.Base + frame.size());
                        send(d.Fd, dg.data(), dg.size(), 0);
                    } else {
                        d.Unacked += frame;
                        d.Pending.push_back({uint16_t(d.Base + d.Unacked.size()), now, counted});
                        transmit(d, now);
                    }
                    d.NextSendUs += d.PeriodUs;
                }
                if (!raw && d.Open && now >= d.NextPingUs) {
                    d.Unacked += Frame(cDevicePingCmd, {});
                    d.Pending.push_back({uint16_t(d.Base + d.Unacked.size()), now, false});
                    transmit(d, now);
                    d.NextPingUs += cPingPeriodUs;
                }
                if (!raw && !d.Unacked.empty() && now - d.LastTxUs >= 100000)
                    transmit(d, now);
            }
            next = std::min(next, d.NextSendUs);
            if (!raw && d.Open)
                next = std::min(next, d.NextPingUs);
            if (!d.Unacked.empty())
                next = std::min(next, d.LastTxUs + 100000);
        }
        const int waitMs = int(std::max<int64_t>(0, (next - NowUs() + 999) / 1000));
        const int n = epoll_wait(ep, events, 64, std::min(waitMs, 50));
        for (int e = 0; e < n; ++e) {
            TDevice &d = devs[events[e].data.u32];
            for (;;) {
                const ssize_t got = recv(d.Fd, buf.data(), buf.size(), 0);
                if (got < 5)
                    break;
                const auto *p = reinterpret_cast<const uint8_t *>(buf.data());
                const uint16_t seq = uint16_t(p[0] | p[1] << 8), ack = uint16_t(p[2] | p[3] << 8);
                const uint8_t flags = p[4];
                const int64_t t = NowUs();
                if ((flags & 3) == 3 && !d.Open) {
                    // The reply to our SYN: confirm, then say hello.
                    d.ServerNext = seq;
                    const std::string confirm = Header(d.Base, seq, 4);
                    send(d.Fd, confirm.data(), confirm.size(), 0);
                    d.Open = true;
                    std::string hello;
                    Field(hello, 1, uint32_t(d.Id));
                    Field(hello, 7, uint32_t(d.Type));
                    Field(hello, 8, uint32_t(100000 + d.Type * 1000 + d.Id));
                    d.Unacked += Frame(1, hello);
                    d.Pending.push_back({uint16_t(d.Base + d.Unacked.size()), t, false});
                    transmit(d, t);
                    continue;
                }
                if (flags & 8) {
                    d.Open = false;
                    continue;
                }
                // What the program acknowledged of ours.
                const uint16_t m = uint16_t(ack - d.Base);
                if (m > 0 && m <= d.Unacked.size()) {
                    d.Unacked.erase(0, m);
                    d.Base = ack;
                    while (!d.Pending.empty() && !Before(ack, d.Pending.front().End)) {
                        if (d.Pending.front().Counted) {
                            ++delivered;
                            latencies.push_back(t - d.Pending.front().SentUs);
                        }
                        d.Pending.pop_front();
                    }
                }
                // The program's own bytes: take the new ones and acknowledge.
                const size_t len = size_t(got) - 5;
                if (len > 0) {
                    const uint16_t dup = uint16_t(d.ServerNext - seq);
                    if (dup < len) {
                        d.ServerNext = uint16_t(d.ServerNext + (len - dup));
                        if (t >= windowStart && t < windowEnd + 100000)
                            ++dataDatagrams;
                    }
                    const std::string a = Header(d.Base, d.ServerNext, 4);
                    send(d.Fd, a.data(), a.size(), 0);
                }
            }
        }
    }
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[size_t(q * double(latencies.size() - 1))] / 1000.0;
    };
    int open = 0;
    for (const auto &d : devs)
        open += d.Open ? 1 : 0;
    if (raw)
        std::printf("sent=%ld\n", sent);
    else
        std::printf("sent=%ld delivered=%ld open=%d data_datagrams=%ld p50_ms=%.1f p99_ms=%.1f max_ms=%.1f\n", sent,
                    delivered, open, dataDatagrams, pct(0.5), pct(0.99), latencies.empty() ? 0.0 : latencies.back() / 1000.0);
    return 0;
}

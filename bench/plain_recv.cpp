// The floor: a plain recvmmsg loop on 127.0.0.1:PORT that only counts
// datagrams. SIGUSR1 prints the count so far (bench/run marks the window).
//   bench_plain_recv PORT

#define _GNU_SOURCE 1
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Counts datagrams in one thread and lets signals steer it through two flags. The handlers only
// set a flag; the receive loop acts on it between recvmmsg calls, so no printing happens inside a
// handler. The "ready" line goes out after the bind and both handlers are in place, so a script
// that waits for it can send traffic and SIGUSR1 at once.
volatile sig_atomic_t report = 0, quit = 0;
}

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(std::atoi(argv[1])));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        return 1;
    // 100 ms receive timeout: without it an idle socket could block past a signal that lands just
    // before the call.
    timeval tv{0, 100000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    struct sigaction sa{};
    sa.sa_handler = [](int) { report = 1; };
    sigaction(SIGUSR1, &sa, nullptr);
    sa.sa_handler = [](int) { quit = 1; };
    sigaction(SIGTERM, &sa, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    constexpr int batch = 64;
    static char bufs[batch][1600];
    mmsghdr msgs[batch];
    iovec iov[batch];
    long count = 0;
    while (!quit) {
        for (int i = 0; i < batch; ++i) {
            iov[i] = {bufs[i], sizeof bufs[i]};
            std::memset(&msgs[i], 0, sizeof msgs[i]);
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        // Blocks for the first datagram only, then takes whatever else is queued, up to 64.
        const int n = recvmmsg(fd, msgs, batch, MSG_WAITFORONE, nullptr);
        // A timeout or an interrupting signal returns -1, which must not reach the count.
        if (n > 0)
            count += n;
        if (report) {
            report = 0;
            std::fprintf(stderr, "count=%ld\n", count);
        }
    }
    return 0;
}

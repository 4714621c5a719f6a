// The TV-output server's side of its clients: three connections whose
// bytes (hellos, pings, anything) come from the input in pieces, each piece
// naming its connection; a piece may also close its connection. The
// server's registry of clients by serial number must survive it all.

#include "fuzz_support.h"

#include "protocol/tvout_manager.h"

using namespace tlx;

namespace {

class TMemConnection final : public TProtoConnection
{
public:
    explicit TMemConnection(uint16_t APort) : TProtoConnection(QHostAddress(QStringLiteral("10.0.0.3")), APort) {}

protected:
    bool Flush() override
    {
        FSendDataLen = 0;
        return true;
    }
    void DoClose() override
    {
        // As a TCP connection reports its close.
        if (auto d = GetDispatcher())
            d->HandleClose(shared_from_this());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    fuzz::ProgramDir();
    TTVOutServer server(TTVOutTimings{0, 0});
    server.Listener().SetLogEnabled(false);
    TTVOutTCPListener &listener = server.Listener();
    std::shared_ptr<TMemConnection> conns[3];
    auto open = [&](int i) {
        conns[i] = std::make_shared<TMemConnection>(uint16_t(6000 + i));
        conns[i]->SetDispatcher(listener.Dispatcher());
        conns[i]->SetProtoDescriptor(listener.Descriptor());
        conns[i]->SetLogger(std::make_shared<fuzz::TDropLogger>());
        conns[i]->SetApi(listener.ApiClass()(*conns[i]));
    };
    for (int i = 0; i < 3; ++i)
        open(i);

    fuzz::TInput in(AData, ASize);
    while (!in.Empty()) {
        const uint8_t head = in.Byte();
        const int i = head % 3;
        if (head >= 0xF0) {
            conns[i]->Close();
            open(i);
            continue;
        }
        if (head >= 0xE0) {
            server.PingTick();
            continue;
        }
        const QByteArray piece = in.Bytes(head % 64 + 1);
        auto &conn = conns[i];
        if (conn->IsClosed())
            open(i);
        const int take = std::min<int>(int(piece.size()), conn->RecvSpaceLeft());
        if (!conn->AppendRecvData(piece.constData(), take))
            continue;
        conn->ProcessRecvBuffer();
    }
    for (auto &conn : conns)
        conn->Close();
    return 0;
}

// The frame parser of every connection, fed in pieces as a socket would
// hand them over, with the device protocol's descriptor and dispatcher and
// every log line built. The first byte of each piece gives its length.

#include "fuzz_support.h"

#include "protocol/tagger_srv.h"

using namespace tlx;

namespace {

class TMemConnection final : public TProtoConnection
{
public:
    TMemConnection() : TProtoConnection(QHostAddress(QStringLiteral("10.0.0.2")), 4000) {}

protected:
    bool Flush() override
    {
        FSendDataLen = 0;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    fuzz::ProgramDir();
    static const auto descriptor = std::make_shared<TTaggerProtoDescriptor>();
    static const auto dispatcher = [] {
        auto d = std::make_shared<TTaggerDispatcher>();
        // A handler that answers, as the device server does.
        d->OnPingReceived = [](const ITaggerApi &AClient) { AClient->SendPing(); };
        return d;
    }();
    auto conn = std::make_shared<TMemConnection>();
    conn->SetProtoDescriptor(descriptor);
    conn->SetDispatcher(dispatcher);
    conn->SetLogger(std::make_shared<fuzz::TDropLogger>());
    conn->SetApi(TTaggerApiWithDevice::ApiClass()(*conn));

    fuzz::TInput in(AData, ASize);
    while (!in.Empty() && !conn->IsClosed()) {
        const QByteArray piece = in.Bytes(size_t(in.Byte()) + 1);
        const int take = std::min<int>(int(piece.size()), conn->RecvSpaceLeft());
        if (!conn->AppendRecvData(piece.constData(), take))
            break;
        conn->ProcessRecvBuffer();
    }
    return 0;
}

#pragma once
// A dispatcher that hands a simulated peer's connection events to two
// callbacks; errors are left to the connection's own close.

#include "protocol/proto_server_v2.h"

#include <functional>

namespace tlx {

class TCallbackDispatcher : public IDispatcher
{
public:
    std::function<void(uint32_t, const IMessage &)> OnMessage;
    std::function<void()> OnClosed;

    void HandleMessage(const IProtoConnection &, uint32_t ACmdId, const IMessage &AMsg) override
    {
        if (OnMessage)
            OnMessage(ACmdId, AMsg);
    }
    void HandleClose(const IProtoConnection &) override
    {
        if (OnClosed)
            OnClosed();
    }
    void HandleError(const IProtoConnection &, int) override {}
};

} // namespace tlx

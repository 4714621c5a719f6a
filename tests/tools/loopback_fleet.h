#pragma once
// The program's device server and simulated devices on 127.0.0.1, the
// server on ports the system picks (no race for a free one).

#include "devsim/simulator.h"
#include "protocol/manager_proto_server.h"

#include <QHostAddress>

namespace tlx::testing {

// The device server, bound to 127.0.0.1 on ports the system picks once it
// starts.
inline TManagerProtoServer *ServeOnLoopback()
{
    TManagerProtoServer *server = GetManagerProtoServer();
    server->SetAddress(QHostAddress(QHostAddress::LocalHost));
    server->SetUDPDataPort(0);
    server->SetDiscoveryPort(0);
    server->SetTCPDataPort(0);
    return server;
}

// AConfig's devices talk to AServer (started) from 127.0.0.1 and only
// answer pings.
inline void SetLoopbackFleet(TSimFleetConfig &AConfig, const TManagerProtoServer &AServer)
{
    AConfig.Server = QHostAddress(QHostAddress::LocalHost);
    AConfig.UdpPort = AServer.UDPDataPort();
    AConfig.TcpPort = AServer.TCPDataPort();
    AConfig.Local = QHostAddress(QHostAddress::LocalHost);
    AConfig.PingIntervalMs = 0;
}

} // namespace tlx::testing

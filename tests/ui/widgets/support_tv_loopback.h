#pragma once
// The window's TV-output listener on 127.0.0.1 for the window tests: a free
// port, the profile set to start the listener with the window there, and the
// window shown with it.

#include "foundation/settings_manager.h"
#include "ui/widgets/main_form.h"

#include <QHostAddress>
#include <QTcpServer>

#include <cstdint>

namespace tlx::testing {

// A TCP port on 127.0.0.1 that nothing listens on now; 0 when none is had.
inline uint16_t FreeLocalPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// A free port that the profile names for the TV output, started with the
// window; 0 when none is had.
inline uint16_t TvOutStartsWithTheWindow()
{
    const uint16_t port = FreeLocalPort();
    if (port != 0) {
        GetProfileSettingManager()->Settvout_auto_connect(true);
        GetProfileSettingManager()->Settvout_server_port(port);
    }
    return port;
}

// Initialises and shows AForm with its TV-output listener bound to
// 127.0.0.1; true when it listens.
inline bool ShowWithTvOutOnLoopback(TMainForm &AForm)
{
    if (!AForm.Initialize())
        return false;
    AForm.TVOUTServer()->Listener().SetAddress(QHostAddress::LocalHost);
    AForm.show();
    return AForm.TVOUTServer()->Active();
}

} // namespace tlx::testing

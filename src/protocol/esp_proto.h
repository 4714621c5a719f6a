#pragma once
// Messages of a device's Wi-Fi module. They are decoded and logged only.
// The network password of TEspConnectToApMessage travels unchanged on the
// wire but its JSON text is a mask, so no protocol log shows it.

#include "protocol/proto_message.h"

#include <cstdint>

#define TLX_MESSAGE_UNIT "protocol/esp_proto.def"
#include "protocol/proto_declare.h"

namespace tlx {

// Payloads of send commands 1001 "ESPConectionState", 1004
// "ESPServerDiscovered" and 1005 "ESPRssiForNetworkName": no module fixes
// their fields.
TLX_MESSAGE_INTERFACE(EspConectionState)
TLX_MESSAGE_INTERFACE(EspServerDiscovered)
TLX_MESSAGE_INTERFACE(EspRssiForNetworkName)

} // namespace tlx

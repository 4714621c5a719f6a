#pragma once
// Replies of a device's controller to the firmware and resource commands.

#include "protocol/proto_message.h"

#include <cstdint>

#define TLX_MESSAGE_UNIT "protocol/firmware_proto.def"
#include "protocol/proto_declare.h"

namespace tlx {

// Payload of send command 1103 "STM_FirmwareTask": no device fixes its
// fields.
TLX_MESSAGE_INTERFACE(StmFirmwareTask)

} // namespace tlx

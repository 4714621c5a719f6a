#pragma once
// Messages of the add-on game devices (control point, multi-function
// device, game station): one settings message per game mode, the state
// reports they send during a game, and the flag command.

#include "protocol/brimwel_server_proto.h"
#include "protocol/proto_message.h"

#include <cstdint>
#include <span>

#define TLX_MESSAGE_UNIT "protocol/additional_device_proto.def"
#include "protocol/proto_declare.h"

namespace tlx {

// Which settings message a device gets for its scenario mode before its
// start. Mode 0 (none) has no entry: no mode settings go out. One class
// serves several kinds and modes; for command 51 the message's `mode` field
// carries the mode number itself (radiation is 2 on a multi-function device
// and 6 on a game station, medicine 3 on both).
struct TModeSettingsEntry
{
    TDevType Device;           // KTK, QV, or miniQV for the multi-function device
    int32_t Mode;              // ordinal of the kind's mode enumeration
    uint32_t SendCmd;          // the send command that carries the message
    const char *MessageClass;  // ClassName() of the message sent
};

std::span<const TModeSettingsEntry> ModeSettingsTable();
// The entry of a device kind's mode, or none for mode 0, an unknown kind
// or a mode number the kind does not have.
const TModeSettingsEntry *FindModeSettings(TDevType ADevice, int32_t AMode);

} // namespace tlx

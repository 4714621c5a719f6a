#pragma once
// Messages that every kind of device uses: its hello, the start command,
// service settings, battery and error reports, sound and sub-device lists.

#include "protocol/proto_message.h"

#include <cstdint>

namespace tlx {

// Stored as one byte, so a value a device sends beyond the last member is
// kept as it came.
enum TDevType : uint8_t {
    UNKNOWN, TAGER, KTK, QV, miniQV, Ostrand, Belcrest, RK_7, VANTO, SKR
};

enum TLangugeType : uint8_t {
    LANG_UNKNOWN, RUSSIAN, ENGLISH, SPANISH, FRENCH, GERMAN, ITALIAN, UKRAINIAN, maxLangNum
};

enum TDisplayType : uint8_t { NON, OLED, LCD, TFT };

enum TErrorType : uint8_t {
    e_UNKNOWN, e_IR_strength, e_volume_level, e_next_id, e_command, e_activation_time,
    e_inactivity_time, e_rad_health_take, e_med_health_add, e_cp_health, e_brightnes, e_mode
};

} // namespace tlx

#define TLX_MESSAGE_UNIT "protocol/brimwel_server_proto.def"
#include "protocol/proto_declare.h"

namespace tlx {

// Payloads of send commands 31 "StopSound", 16 "MilesCommand" and 38
// "SetGameId": no device fixes their fields.
TLX_MESSAGE_INTERFACE(StopSound)
TLX_MESSAGE_INTERFACE(MilesCommand)
TLX_MESSAGE_INTERFACE(SetGameId)

} // namespace tlx

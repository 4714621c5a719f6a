#pragma once
// Messages that only tagger kits exchange with the program: the kit's game
// and weapon settings, damage by hit zone, the statistics a kit reports and
// those sent back, and the small in-game commands.
//
// A settings message a kit reports may be stored and sent back later as it
// is, so every field of TSettingsTulex25Message round-trips, also those the
// program never sets.

#include "protocol/proto_message.h"

#include <cstdint>

namespace tlx {

// The kind of damage of each weapon.
enum TTypeWeaponsDamage : uint8_t {
    DEFAULT_TYPE, TOMMY_GUN_TYPE, GRENADE_GUN_TYPE, SHOT_GUN_TYPE, PISTOL_GUN_TYPE, MEDICINE_TYPE,
    VAMPIRE_TYPE, ZOMBY_TYPE, RPK_GUN_TYPE, RADIATION_GUN_TYPE, HOSTAGE
};

} // namespace tlx

#define TLX_MESSAGE_UNIT "protocol/tagger_proto.def"
#include "protocol/proto_declare.h"

namespace tlx {

// Payload of send command 42 "BleedingSet": no kit fixes its field.
TLX_MESSAGE_INTERFACE(BleedingSet)

} // namespace tlx

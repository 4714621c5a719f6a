#pragma once
// Run-time diagnostics a device reports about itself: stack state and
// usage, failed assertions, buffer state, a data block, error flags.
// They are decoded and logged; nothing acts on them.

#include "protocol/proto_message.h"

#include <cstdint>

#define TLX_MESSAGE_UNIT "protocol/runtime_dbg_proto.def"
#include "protocol/proto_declare.h"

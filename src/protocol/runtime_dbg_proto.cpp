/*
 * Runs the message list of runtime_dbg_proto.def through proto_define.h; the header runs it
 * through proto_declare.h.
 */
#include "protocol/runtime_dbg_proto.h"

#define TLX_MESSAGE_UNIT "protocol/runtime_dbg_proto.def"
#include "protocol/proto_define.h"

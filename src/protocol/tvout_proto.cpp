/*
 * Expands the tvout_proto.def message unit through proto_define.h, complementing the header's
 * proto_declare.h.
 */
#include "protocol/tvout_proto.h"

#define TLX_MESSAGE_UNIT "protocol/tvout_proto.def"
#include "protocol/proto_define.h"

/*
 * Includes proto_define.h for the message unit that the header declares.
 */
#include "protocol/brimwel_server_proto.h"

#define TLX_MESSAGE_UNIT "protocol/brimwel_server_proto.def"
#include "protocol/proto_define.h"

/*
 * Includes proto_define.h for the message unit that the header declares.
 */
#include "protocol/filesystem_proto.h"

#define TLX_MESSAGE_UNIT "protocol/filesystem_proto.def"
#include "protocol/proto_define.h"

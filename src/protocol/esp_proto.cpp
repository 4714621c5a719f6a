/*
 * Includes proto_define.h for the message unit that the header declares.
 */
#include "protocol/esp_proto.h"

#define TLX_MESSAGE_UNIT "protocol/esp_proto.def"
#include "protocol/proto_define.h"

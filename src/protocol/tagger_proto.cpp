/*
 * Runs the message list of tagger_proto.def through proto_define.h; the header runs it through
 * proto_declare.h.
 */
#include "protocol/tagger_proto.h"

#define TLX_MESSAGE_UNIT "protocol/tagger_proto.def"
#include "protocol/proto_define.h"

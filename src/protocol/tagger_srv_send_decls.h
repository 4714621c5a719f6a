// No include guard: included inside a class body, once by each class that
// has one send operation per command of the table (the connection's API and
// the broadcast group).

#define TLX_SEND_CMD(Id, Log, Op) bool Send##Op();
#define TLX_SEND_MSG(Id, Log, Op, M) bool Send##Op(const I##M##Message &AMsg);
#define TLX_SEND_INTF(Id, Log, Op, M) bool Send##Op(const I##M##Message &AMsg = nullptr);
#define TLX_RECV_CMD(Id, Log, Ev)
#define TLX_RECV_MSG(Id, Log, Ev, M)
#include "protocol/tagger_srv.def"
#undef TLX_SEND_CMD
#undef TLX_SEND_MSG
#undef TLX_SEND_INTF
#undef TLX_RECV_CMD
#undef TLX_RECV_MSG

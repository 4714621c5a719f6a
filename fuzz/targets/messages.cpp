// Every received message's decoder: the first bytes choose the command
// (one of the device table's or the TV output's, or any number at all), the
// rest is its payload. What decodes must give the same JSON text both ways
// it is made, and encode to exactly its computed size, and decode again to
// the same text.

#include "fuzz_support.h"

#include "protocol/tagger_srv.h"
#include "protocol/tvout_srv.h"

#include <cstdlib>

using namespace tlx;

namespace {

IMessage Decode(IProtoDescriptor &ADescriptor, uint32_t ACmd, const QByteArray &APayload, bool &AOk)
{
    IMessage msg = ADescriptor.CreateRecvMessage(ACmd);
    if (!msg)
        return nullptr;
    TProtoBuffer buf;
    InitProtoBuffer(buf, reinterpret_cast<const uint8_t *>(APayload.constData()), int(APayload.size()));
    msg->ReadFromBuffer(buf);
    AOk = !buf.Error && buf.BufPtr == buf.BufEnd;
    return msg;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    static TTaggerProtoDescriptor tagger;
    static TTvoutProtoDescriptor tvout;
    fuzz::TInput in(AData, ASize);
    const uint8_t how = in.Byte();
    IProtoDescriptor &descriptor = (how & 0x80) ? static_cast<IProtoDescriptor &>(tvout) : tagger;
    uint32_t cmd;
    if (how & 0x40) {
        cmd = in.Long();
    } else {
        const auto table = TaggerRecvCommands();
        cmd = (how & 0x80) ? uint32_t(in.Byte()) : table[in.Byte() % table.size()].Id;
    }
    const QByteArray payload = in.Rest();

    bool ok = false;
    const IMessage msg = Decode(descriptor, cmd, payload, ok);
    if (!msg || !ok)
        return 0;
    QByteArray json;
    msg->AppendJson(json, true);
    if (msg->ToJson(true) != QString::fromUtf8(json))
        std::abort();
    QByteArray brief;
    msg->AppendJson(brief, false);
    // Throws (and so fails the run) when the size and the writer disagree.
    const QByteArray again = msg->ToByteArray();
    bool ok2 = false;
    const IMessage back = Decode(descriptor, cmd, again, ok2);
    if (!back || !ok2)
        std::abort();
    QByteArray json2;
    back->AppendJson(json2, true);
    if (json2 != json)
        std::abort();
    return 0;
}

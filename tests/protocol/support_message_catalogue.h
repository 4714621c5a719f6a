#pragma once
// The device protocol's message catalogue as test cases: every class of
// the seven message units, each able to make itself empty or with every
// field set, and to compare two of its messages field by field. The cases
// are made from the units' field tables (message_catalogue.h), once, in
// support_message_catalogue.cpp.

#include "protocol/additional_device_proto.h"
#include "protocol/brimwel_server_proto.h"
#include "protocol/esp_proto.h"
#include "protocol/filesystem_proto.h"
#include "protocol/firmware_proto.h"
#include "protocol/runtime_dbg_proto.h"
#include "protocol/tagger_proto.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace tlx::catalogue {

// One class of the catalogue: its name, how to make it empty and filled,
// how to compare two of them field by field, and the JSON keys of its
// table in field order.
struct TCase
{
    QString Name;
    std::function<IMessage()> MakeEmpty;
    std::function<IMessage(uint32_t ASeed)> MakeFilled;
    std::function<bool(const TMessage &, const TMessage &, QString &AWhy)> Same;
    QStringList Keys;
    QList<QByteArray> Secrets;  // values of SECRET fields in MakeFilled(1)
};

// All 86 classes, unit by unit in table order.
const std::vector<TCase> &AllCases();
// The case of "T<AName>Message", or null.
const TCase *FindCase(const QString &AName);

// JSON keys at the top level of a text, in order.
QStringList TopLevelKeys(const QString &AJson);

// The plain varint of a value, written out here apart from the codec.
QByteArray Varint(uint32_t AValue);

} // namespace tlx::catalogue

namespace tlx {

// Fill(msg, seed) sets every field of a message to a value unlike its
// default; Same(a, b, why) compares two messages of one class field by field.
#define TLX_MESSAGE_BEGIN(N) \
    void Fill(T##N##Message &AMsg, uint32_t ASeed); \
    bool Same(const T##N##Message &A, const T##N##Message &B, QString &AWhy);
#define TLX_FIELD(No, Kind, Name, Json, Type)
#define TLX_MESSAGE_END(N)
#include "protocol/brimwel_server_proto.def"
#include "protocol/tagger_proto.def"
#include "protocol/runtime_dbg_proto.def"
#include "protocol/firmware_proto.def"
#include "protocol/additional_device_proto.def"
#include "protocol/esp_proto.def"
#include "protocol/filesystem_proto.def"
#undef TLX_MESSAGE_BEGIN
#undef TLX_FIELD
#undef TLX_MESSAGE_END

} // namespace tlx

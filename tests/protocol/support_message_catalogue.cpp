/*
 * Builds the list of test cases for seven message units and gives the helpers to search it. Each
 * unit is made by setting two macros and including one header, which expands the unit's table into
 * functions and a Cases() of its own. AllCases() joins these lists once, and FindCase() searches
 * the joined list. TopLevelKeys() and Varint() stand apart and need none of the cases.
 */
#include "support_message_catalogue.h"

#define TLX_MESSAGE_UNIT "protocol/brimwel_server_proto.def"
#define TLX_CATALOGUE_UNIT catalogue_brimwel
#include "message_catalogue.h"
// The header undefines both macros at its end, so they can be defined again here.
#define TLX_MESSAGE_UNIT "protocol/tagger_proto.def"
#define TLX_CATALOGUE_UNIT catalogue_tagger
#include "message_catalogue.h"
#define TLX_MESSAGE_UNIT "protocol/runtime_dbg_proto.def"
#define TLX_CATALOGUE_UNIT catalogue_runtime_dbg
#include "message_catalogue.h"
#define TLX_MESSAGE_UNIT "protocol/firmware_proto.def"
#define TLX_CATALOGUE_UNIT catalogue_firmware
#include "message_catalogue.h"
#define TLX_MESSAGE_UNIT "protocol/additional_device_proto.def"
#define TLX_CATALOGUE_UNIT catalogue_additional_device
#include "message_catalogue.h"
#define TLX_MESSAGE_UNIT "protocol/esp_proto.def"
#define TLX_CATALOGUE_UNIT catalogue_esp
#include "message_catalogue.h"
#define TLX_MESSAGE_UNIT "protocol/filesystem_proto.def"
#define TLX_CATALOGUE_UNIT catalogue_filesystem
#include "message_catalogue.h"

namespace tlx::catalogue {

const std::vector<TCase> &AllCases()
{
    // Built at the first call and unchanged afterwards, so the pointers FindCase() hands out stay
    // valid.
    static const std::vector<TCase> all = [] {
        std::vector<TCase> v;
        for (auto part : {catalogue_brimwel::Cases(), catalogue_tagger::Cases(), catalogue_runtime_dbg::Cases(),
                          catalogue_firmware::Cases(), catalogue_additional_device::Cases(), catalogue_esp::Cases(),
                          catalogue_filesystem::Cases()})
            v.insert(v.end(), part.begin(), part.end());
        return v;
    }();
    return all;
}

const TCase *FindCase(const QString &AName)
{
    for (const auto &c : AllCases())
        if (c.Name == AName)
            return &c;
    return nullptr;
}

// The text must be a well-formed JSON object; the strings of a top-level array would count as
// keys.
QStringList TopLevelKeys(const QString &AJson)
{
    QStringList keys;
    int depth = 0;
    bool inString = false;
    QString current;
    bool expectKey = false;
    for (qsizetype i = 0; i < AJson.size(); ++i) {
        const QChar c = AJson[i];
        if (inString) {
            // The character after a backslash is taken along unread, so an escaped quote does not
            // end the string.
            if (c == QLatin1Char('\\')) {
                current += c;
                if (i + 1 < AJson.size())
                    current += AJson[++i];
            } else if (c == QLatin1Char('"')) {
                inString = false;
                // In {"a":["x"],"b":2} the keys are a and b: x lies at depth 2, and a value string
                // at depth 1 finds expectKey already cleared.
                if (depth == 1 && expectKey)
                    keys << current;
                expectKey = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inString = true;
            current.clear();
        } else if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
            expectKey = depth == 1;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            --depth;
        } else if (c == QLatin1Char(',')) {
            expectKey = depth == 1;
        }
    }
    return keys;
}

QByteArray Varint(uint32_t AValue)
{
    QByteArray out;
    // The loop runs once even for 0, which gives one zero byte; 300 gives AC 02, the low seven
    // bits first.
    do {
        uint8_t b = AValue & 0x7F;
        AValue >>= 7;
        if (AValue)
            b |= 0x80;
        out += char(b);
    } while (AValue);
    return out;
}

} // namespace tlx::catalogue

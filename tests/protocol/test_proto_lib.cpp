// The wire codec against byte strings written out by hand, and against
// protoc --decode_raw as an independent reader.

#include "protocol/brimwel_server_proto.h"
#include "protocol/proto_lib.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace tlx {
// FixThree has to stay 3: everyKindRoundTrips expects it on the wire as 20 03, and GetE must give
// it back after decoding.
enum TFixEnum : uint8_t { FixZero, FixOne, FixTwo, FixThree };
}

// Has to be set before the include below it, and has to name the same .def as the second block, so
// that what is declared here is also what gets defined.
#define TLX_MESSAGE_UNIT "proto_lib_fixture.def"
#include "protocol/proto_declare.h"
// Repeating the macro with identical text is legal C++, so this line compiles whether or not the
// first header has already dropped it.
#define TLX_MESSAGE_UNIT "proto_lib_fixture.def"
#include "protocol/proto_define.h"

using namespace tlx;

// Lets addColumn<IMessage> and QFETCH carry messages through a test table, as the protoc test
// does. It specialises a Qt template, so it belongs at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(IMessage)

namespace {

// fromHex skips characters that are not hex digits instead of failing, so a typo in a literal
// shows up as shorter bytes, not as an error here.
QByteArray Hex(const char *AHex)
{
    return QByteArray::fromHex(AHex);
}

// Reads into AMsg as it stands, without clearing it first; enumKeepsLowByte decodes twice into one
// message. AData must outlive the call, because the buffer is set up on its pointer. Callers
// preset AError to the opposite of what they expect, which proves that it was really written.
template <class M> void Decode(M &AMsg, const QByteArray &AData, bool *AError = nullptr)
{
    TProtoBuffer buf;
    InitProtoBuffer(buf, AData.constData(), int(AData.size()));
    AMsg.ReadFromBuffer(buf);
    if (AError)
        *AError = buf.Error;
}

// A class whose size and writer disagree, as a broken table would.
class TLyingMessage : public TMessage
{
public:
    // The size reported to ToByteArray, set independently of Written so that a test can make the
    // two differ in either direction.
    uint32_t Claimed = 0;
    QByteArray Written;
    uint32_t GetMessageSize() const override { return Claimed; }
    // Offers all of Written whatever Claimed says; stopping at the end of the buffer is left to
    // WriteRaw.
    void WriteToBuffer(TProtoBuffer &ABuf) const override { WriteRaw(ABuf, Written.constData(), int(Written.size())); }
    const char *ClassName() const override { return "TLyingMessage"; }
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data only supplies the
// rows for the slot of the same name without the suffix. Renaming one of a pair therefore means
// renaming both. The tests share no members; each builds its own messages and buffers.
class TestProtoLib : public QObject
{
    Q_OBJECT

private slots:
    void writeVarint_data();
    void writeVarint();
    void readVarint_data();
    void readVarint();
    void writeVarintWithoutRoom();
    void fieldKeys_data();
    void fieldKeys();
    void defaultsEncodeToNothing();
    void everyKindRoundTrips();
    void unknownFieldsAreSkipped_data();
    void unknownFieldsAreSkipped();
    void nestedReplacesRepeatedAppends();
    void overrunSetsError_data();
    void overrunSetsError();
    void enumKeepsLowByte();
    void jsonFull();
    void jsonEscapes();
    void secretIsMasked_data();
    void secretIsMasked();
    void helloFromDev();
    void soundsInfoList();
    void toByteArrayChecksWriter_data();
    void toByteArrayChecksWriter();
    void protocDecodesOurBytes_data();
    void protocDecodesOurBytes();
};

// A varint carries seven bits per byte, lowest group first, with the top bit set on every byte but
// the last. The rows sit on both sides of the points where the length grows: 16383 still fits 14
// bits as ff 7f, while 16384 is two empty groups and then a 1, giving 80 80 01.
void TestProtoLib::writeVarint_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("0") << 0u << Hex("00");
    QTest::newRow("127") << 127u << Hex("7f");
    QTest::newRow("128") << 128u << Hex("8001");
    QTest::newRow("16383") << 16383u << Hex("ff7f");
    QTest::newRow("16384") << 16384u << Hex("808001");
    QTest::newRow("2^28-1") << quint32((1u << 28) - 1) << Hex("ffffff7f");
    QTest::newRow("2^28") << quint32(1u << 28) << Hex("8080808001");
    // Four bytes hold 28 bits, so the fifth carries just the remaining four: 0f.
    QTest::newRow("0xFFFFFFFF") << 0xFFFFFFFFu << Hex("ffffffff0f");
    // A negative int32 is written as its 32-bit pattern in five bytes. Protobuf's own int32
    // encoding sign-extends to ten; readVarint_data covers reading that form.
    QTest::newRow("int32 -1") << quint32(int32_t(-1)) << Hex("ffffffff0f");
}

void TestProtoLib::writeVarint()
{
    QFETCH(quint32, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(VarintSize(value), uint32_t(bytes.size()));
    // Both the fast path (room for five bytes) and the careful one.
    for (int room : {10, int(bytes.size())}) {
        // The 0xAA filling makes a byte the writer left untouched differ from the expected ones.
        QByteArray out(room, '\xAA');
        TProtoBuffer buf;
        InitProtoBuffer(buf, out.data(), room);
        WriteVarint(buf, value);
        QVERIFY(!buf.Error);
        // The distance BufPtr has moved is the number of bytes written, so a writer that emits
        // right bytes but advances wrongly fails here too.
        QCOMPARE(out.left(int(buf.BufPtr - reinterpret_cast<uint8_t *>(out.data()))), bytes);
    }
}

// The consumed column pins where the pointer ends up, on failure as well. A failed read returns 0,
// so callers have to look at Error to tell it from a real zero.
void TestProtoLib::readVarint_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("consumed");
    QTest::newRow("0") << Hex("00") << 0u << false << 1;
    QTest::newRow("127") << Hex("7f") << 127u << false << 1;
    QTest::newRow("128") << Hex("8001") << 128u << false << 2;
    QTest::newRow("16383") << Hex("ff7f") << 16383u << false << 2;
    QTest::newRow("16384") << Hex("808001") << 16384u << false << 3;
    QTest::newRow("2^28-1") << Hex("ffffff7f") << quint32((1u << 28) - 1) << false << 4;
    QTest::newRow("2^28") << Hex("8080808001") << quint32(1u << 28) << false << 5;
    QTest::newRow("0xFFFFFFFF") << Hex("ffffffff0f") << 0xFFFFFFFFu << false << 5;
    // 7f offers seven bits where four are left; the upper three are dropped without an error.
    QTest::newRow("fifth byte high bits dropped") << Hex("ffffffff7f") << 0xFFFFFFFFu << false << 5;
    // Bytes six to ten add nothing to a 32-bit value but must still be consumed, or the next key
    // would be read from the middle of this number.
    QTest::newRow("-1 in 10 bytes") << Hex("ffffffffffffffffff01") << 0xFFFFFFFFu << false << 10;
    QTest::newRow("stops behind its last byte") << Hex("0102") << 1u << false << 1;
    // The tenth byte, 81, still asks for another. Reading gives up there and leaves the final 00
    // untouched.
    QTest::newRow("10 bytes, continuation") << Hex("ffffffffffffffffff81") + Hex("00") << 0u << true << 10;
    QTest::newRow("truncated 1") << Hex("80") << 0u << true << 1;
    QTest::newRow("truncated 4") << Hex("ffffffff") << 0u << true << 4;
    QTest::newRow("truncated long") << Hex("ffffffffff") << 0u << true << 5;
    QTest::newRow("empty") << QByteArray() << 0u << true << 0;
}

void TestProtoLib::readVarint()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, value);
    QFETCH(bool, error);
    QFETCH(int, consumed);
    TProtoBuffer buf;
    InitProtoBuffer(buf, bytes.constData(), int(bytes.size()));
    const auto *start = buf.BufPtr;
    QCOMPARE(ReadVarint(buf), value);
    QCOMPARE(buf.Error, error);
    QCOMPARE(int(buf.BufPtr - start), consumed);
    // With the error already set nothing more is read.
    if (error) {
        // In the ten-byte continuation row one byte is still unread. A reader that ignored the
        // error would take that 00 and also return 0, so only the pointer comparison tells the two
        // apart.
        const auto *at = buf.BufPtr;
        QCOMPARE(ReadVarint(buf), 0u);
        QCOMPARE(buf.BufPtr, at);
    }
}

// 16384 needs three bytes and only two are there. The two that fit are written before the error is
// raised, and they are not taken back.
void TestProtoLib::writeVarintWithoutRoom()
{
    QByteArray out(2, '\0');
    TProtoBuffer buf;
    InitProtoBuffer(buf, out.data(), 2);
    WriteVarint(buf, 16384);
    QVERIFY(buf.Error);
    QCOMPARE(out, Hex("8080"));
    // Every writer does nothing once the error is set.
    WriteRaw(buf, "x", 1);
    WriteFixed32(buf, 1);
    QCOMPARE(buf.BufPtr, buf.BufEnd);
}

// A key is the field number shifted left by three, plus the wire type. Field 15 gives 120, the
// single byte 78; field 16 gives 128, which needs two bytes, 80 01. The 05 is the value.
void TestProtoLib::fieldKeys_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("field 15") << 15 << Hex("7805");
    QTest::newRow("field 16") << 16 << Hex("800105");
}

void TestProtoLib::fieldKeys()
{
    QFETCH(int, field);
    QFETCH(QByteArray, bytes);
    auto m = NewFixAllMessage();
    if (field == 15)
        m->SetK15(5);
    else
        m->SetK16(5);
    QCOMPARE(m->GetMessageSize(), uint32_t(bytes.size()));
    QCOMPARE(m->ToByteArray(), bytes);
    auto back = NewFixAllMessage();
    bool error = true;
    Decode(*back, bytes, &error);
    QVERIFY(!error);
    QCOMPARE(field == 15 ? back->GetK15() : back->GetK16(), 5u);
}

// A field at its default takes no room on the wire or in the short JSON. An unset nested message
// is null, while an unset list is an empty list that can be used at once.
void TestProtoLib::defaultsEncodeToNothing()
{
    auto m = NewFixAllMessage();
    QCOMPARE(m->GetMessageSize(), 0u);
    QCOMPARE(m->ToByteArray(), QByteArray());
    QCOMPARE(m->ToJson(false), QStringLiteral("{}"));
    QVERIFY(m->GetInner() == nullptr);
    QVERIFY(m->GetItems().isEmpty());
}

void TestProtoLib::everyKindRoundTrips()
{
    auto m = NewFixAllMessage();
    m->SetI32(-1);
    m->SetU32(300);
    m->SetF32(0x01020304);
    m->SetE(FixThree);
    m->SetB(true);
    m->SetStr("Go");
    m->SetBin(Hex("00ff"));
    auto inner = NewFixInnerMessage();
    inner->SetA(5);
    m->SetInner(inner);
    auto item = NewFixInnerMessage();
    item->SetS("x");
    // GetItems gives access to the message's own list, so appending to it is enough; there is no
    // setter to call afterwards.
    m->GetItems().append(item);
    // The first byte of each row is the key: field 3 with wire type 5 is 3 * 8 + 5 = 1d. 300 is 2
    // * 128 + 44, so its low group 2c becomes ac with the continuation bit, followed by 02.
    const QByteArray wire = Hex("08ffffffff0f"   // 1: -1 as five bytes
                                "10ac02"         // 2: 300
                                "1d04030201"     // 3: fixed32, little-endian
                                "2003"           // 4: enumeration
                                "2801"           // 5: true
                                "3202476f"       // 6: "Go"
                                "3a0200ff"       // 7: bytes
                                "42020805"       // 8: nested {1: 5}
                                "4a03120178");   // 9: element {2: "x"}
    // The size is computed separately from the writing, and ToByteArray throws when the two
    // disagree, so a new field kind needs both.
    QCOMPARE(m->GetMessageSize(), uint32_t(wire.size()));
    QCOMPARE(m->ToByteArray(), wire);

    auto back = NewFixAllMessage();
    bool error = true;
    Decode(*back, wire, &error);
    QVERIFY(!error);
    QCOMPARE(back->GetI32(), -1);
    QCOMPARE(back->GetU32(), 300u);
    QCOMPARE(back->GetF32(), 0x01020304u);
    QCOMPARE(back->GetE(), FixThree);
    QCOMPARE(back->GetB(), true);
    QCOMPARE(back->GetStr(), QByteArray("Go"));
    QCOMPARE(back->GetBin(), Hex("00ff"));
    QVERIFY(back->GetInner());
    QCOMPARE(back->GetInner()->GetA(), 5);
    QCOMPARE(back->GetItems().size(), 1);
    QCOMPARE(back->GetItems()[0]->GetS(), QByteArray("x"));
    QCOMPARE(back->ToByteArray(), wire);
}

// The unknown field is number 100: 100 * 8 = 800 is a0 06 as a varint, and the wire type is added
// to the first byte, giving a1, a2 and a5.
void TestProtoLib::unknownFieldsAreSkipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each case puts something unknown before field 2 = 7 and field 16 = 9.
    QTest::newRow("unknown varint") << Hex("a006ffffffffffffffffff01") + Hex("1007800109");
    QTest::newRow("unknown fixed64") << Hex("a1060102030405060708") + Hex("1007800109");
    QTest::newRow("unknown length-delimited") << Hex("a20603616263") + Hex("1007800109");
    QTest::newRow("unknown fixed32") << Hex("a50601020304") + Hex("1007800109");
    // 0b is field 1 with wire type 3. For types 3, 4, 6 and 7 the reader drops just the key, takes
    // no payload and sets no error, so the next byte is read as a new key.
    QTest::newRow("wire type 3 key alone") << Hex("0b") + Hex("1007800109");
    QTest::newRow("wire type 4 key alone") << Hex("0c") + Hex("1007800109");
    QTest::newRow("wire type 6 key alone") << Hex("0e") + Hex("1007800109");
    QTest::newRow("wire type 7 key alone") << Hex("0f") + Hex("1007800109");
    // 15 is field 2 with wire type 5, though the field is a varint. The wire type decides how much
    // to skip, here four bytes.
    QTest::newRow("known field, other wire type") << Hex("1501020304") + Hex("1007800109");
    QTest::newRow("fixed64 of a known number") << Hex("110102030405060708") + Hex("1007800109");
}

// Fields 2 and 16 come out right only if the skip ended exactly on the next key; one byte too many
// or too few would garble them.
void TestProtoLib::unknownFieldsAreSkipped()
{
    QFETCH(QByteArray, bytes);
    auto m = NewFixAllMessage();
    bool error = true;
    Decode(*m, bytes, &error);
    QVERIFY(!error);
    QCOMPARE(m->GetU32(), 7u);
    QCOMPARE(m->GetK16(), 9u);
}

void TestProtoLib::nestedReplacesRepeatedAppends()
{
    // Field 8 twice: {1: 5} then {2: "y"}; field 9 twice: {1: 1}, {1: 2}.
    const QByteArray wire = Hex("420208054203120179" "4a0208014a020802");
    auto m = NewFixAllMessage();
    bool error = true;
    Decode(*m, wire, &error);
    QVERIFY(!error);
    QVERIFY(m->GetInner());
    QCOMPARE(m->GetInner()->GetA(), 0);              // not merged with the first
    QCOMPARE(m->GetInner()->GetS(), QByteArray("y"));
    QCOMPARE(m->GetItems().size(), 2);
    QCOMPARE(m->GetItems()[0]->GetA(), 1);
    QCOMPARE(m->GetItems()[1]->GetA(), 2);
    // A later singular scalar replaces the earlier one too.
    auto s = NewFixAllMessage();
    // The bytes are field 6 = "ab", field 6 = "c", field 1 = 7, field 1 = 1; the last of each
    // wins.
    Decode(*s, Hex("3202616232016308070801"));
    QCOMPARE(s->GetStr(), QByteArray("c"));
    QCOMPARE(s->GetI32(), 1);
}

// Every row starts with 10 07, field 2 = 7, so the test can see that the good part was stored
// before the fault.
void TestProtoLib::overrunSetsError_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("u32Before");
    QTest::newRow("string longer than the data") << Hex("1007" "3205616263") << 7u;
    QTest::newRow("unknown field longer than the data") << Hex("1007" "a20605616263") << 7u;
    QTest::newRow("nested longer than the data") << Hex("1007" "420508") << 7u;
    // The nested message is one byte long and holds only the key 08. The 10 07 behind it belongs
    // to the outer message, and the nested reader must not borrow it as the missing value.
    QTest::newRow("nested field overruns its length") << Hex("1007" "4201081007") << 7u;
    QTest::newRow("fixed32 cut short") << Hex("1007" "1d0102") << 7u;
    QTest::newRow("fixed64 cut short") << Hex("1007" "a106010203") << 7u;
    QTest::newRow("key cut short") << Hex("1007" "80") << 7u;
    QTest::newRow("value cut short") << Hex("1007" "0880") << 7u;
}

void TestProtoLib::overrunSetsError()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, u32Before);
    auto m = NewFixAllMessage();
    bool error = false;
    Decode(*m, bytes, &error);
    QVERIFY(error);
    // What was read before the fault stays.
    QCOMPARE(m->GetU32(), u32Before);
}

// The enumeration is stored in one byte: 300 is 0x12c, and 0x2c is 44. Values without a named
// member are kept and written back unchanged, so code that switches on a decoded enumeration has
// to expect them.
void TestProtoLib::enumKeepsLowByte()
{
    auto m = NewHelloFromDevMessage();
    Decode(*m, Hex("38ac02"));   // devtype 300
    QCOMPARE(int(m->GetDevtype()), 44);
    Decode(*m, Hex("380c"));     // devtype 12, beyond the last member
    QCOMPARE(int(m->GetDevtype()), 12);
    QCOMPARE(m->ToByteArray(), Hex("380c"));
}

void TestProtoLib::jsonFull()
{
    auto m = NewFixAllMessage();
    // With true, every field is listed even when unset: a nested message as null, a list as []. An
    // unset pwd appears as an empty string, not as the mask.
    QCOMPARE(m->ToJson(true),
             QStringLiteral("{\"i32\":0,\"u32\":0,\"f32\":0,\"e\":0,\"b\":false,\"str\":\"\",\"bin\":\"\","
                            "\"inner\":null,\"items\":[],\"k15\":0,\"k16\":0,\"pwd\":\"\"}"));
    m->SetI32(-2);
    m->SetU32(0xFFFFFFFF);
    m->SetBin(Hex("0aff"));
    // A nested message that is set but empty still counts as present: the short form prints {} for
    // it, where an unset one is left out.
    m->SetInner(NewFixInnerMessage());
    m->GetItems().append(NewFixInnerMessage());
    m->GetItems().append(NewFixInnerMessage());
    // Changing the element after the append shows in the output, so the list refers to the message
    // itself and not to a copy.
    m->GetItems()[1]->SetA(3);
    QCOMPARE(m->ToJson(false),
             QStringLiteral("{\"i32\":-2,\"u32\":4294967295,\"bin\":\"0AFF\",\"inner\":{},\"items\":[{},{\"a\":3}]}"));
    QCOMPARE(m->ToJson(true),
             QStringLiteral("{\"i32\":-2,\"u32\":4294967295,\"f32\":0,\"e\":0,\"b\":false,\"str\":\"\",\"bin\":\"0AFF\","
                            "\"inner\":{\"a\":0,\"s\":\"\"},\"items\":[{\"a\":0,\"s\":\"\"},{\"a\":3,\"s\":\"\"}],"
                            "\"k15\":0,\"k16\":0,\"pwd\":\"\"}"));
}

// Two very different lengths must give the same eight asterisks, so the text does not reveal how
// long the secret is.
void TestProtoLib::secretIsMasked_data()
{
    QTest::addColumn<QByteArray>("secret");
    QTest::newRow("short") << QByteArray("a");
    QTest::newRow("long") << QByteArray("correct horse battery staple");
}

void TestProtoLib::secretIsMasked()
{
    QFETCH(QByteArray, secret);
    auto m = NewFixAllMessage();
    m->SetPwd(secret);
    // On the wire exactly as set, in the text never.
    QCOMPARE(m->ToByteArray(), QByteArray("\x8a\x01", 2) + char(secret.size()) + secret);
    QCOMPARE(m->ToJson(false), QStringLiteral("{\"pwd\":\"********\"}"));
    QVERIFY(m->ToJson(true).endsWith(QStringLiteral(",\"pwd\":\"********\"}")));
    auto back = NewFixAllMessage();
    Decode(*back, m->ToByteArray());
    QCOMPARE(back->GetPwd(), secret);
}

void TestProtoLib::jsonEscapes()
{
    QCOMPARE(JsonString(QByteArray("a\\b/c\"d\x08\t\n\r", 11) + QByteArray(1, '\0') + "\x01\x0c"),
             QStringLiteral("\"a\\\\b\\/c\\\"d\\b\\t\\n\\r\\u0000\\u0001\x0c\""));
    // Input is taken as UTF-8: the two bytes d0 9f become one character, which is put out as
    // itself, not as an escape.
    QCOMPARE(JsonString("\xd0\x9f"), QStringLiteral("\"\u041f\""));
    QCOMPARE(JsonBytes(QByteArray()), QStringLiteral("\"\""));
    QCOMPARE(JsonBytes(Hex("00ab10")), QStringLiteral("\"00AB10\""));
    QCOMPARE(JsonMessage(nullptr, true), QStringLiteral("null"));
}

void TestProtoLib::helloFromDev()
{
    auto m = NewHelloFromDevMessage();
    m->SetDeviceId(5);
    m->SetDevtype(TAGER);
    m->SetSerialNumber(1000);
    // 1000 is 7 * 128 + 104, which gives e8 07 behind the key 40 of field 8.
    QCOMPARE(m->ToByteArray(), Hex("08053801" "40e807"));
    QCOMPARE(m->ToJson(false), QStringLiteral("{\"device_id\":5,\"devtype\":1,\"SerialNumber\":1000}"));
    QCOMPARE(QString::fromLatin1(m->ClassName()), QStringLiteral("THelloFromDevMessage"));

    auto start = NewStartGameMessage();
    QCOMPARE(start->ToByteArray(), QByteArray());
    QCOMPARE(start->ToJson(true), QStringLiteral("{\"silent\":false,\"game_id\":0}"));
}

void TestProtoLib::soundsInfoList()
{
    auto m = NewSoundsInfoResponceMessage();
    QCOMPARE(m->ToByteArray(), QByteArray());
    for (const char *name : {"a", "b"}) {
        auto e = NewSoundInfoMessage();
        e->SetName(name);
        e->SetFilename("f");
        m->GetInfo().append(e);
    }
    // Each element is key 0a, length 6, then name as field 1 (0a 01 61) and filename as field 3
    // (1a 01 66). List order is wire order.
    const QByteArray wire = Hex("0a060a0161" "1a0166" "0a060a0162" "1a0166");
    QCOMPARE(m->ToByteArray(), wire);
    auto back = NewSoundsInfoResponceMessage();
    Decode(*back, wire);
    QCOMPARE(back->GetInfo().size(), 2);
    QCOMPARE(back->GetInfo()[0]->GetName(), QByteArray("a"));
    QCOMPARE(back->GetInfo()[1]->GetName(), QByteArray("b"));
    // Field 2 of an element is not used: skipped.
    auto info = NewSoundInfoMessage();
    // 12 01 78 is field 2 holding "x"; the name in field 1 follows it and must still be found.
    Decode(*info, Hex("1201780a0171"));
    QCOMPARE(info->GetName(), QByteArray("q"));
}

// Claiming 1 byte and writing 2 runs out of buffer; claiming 3 and writing 1 leaves a gap at the
// end. The two cases have different messages, both opening with the class name, and the text is
// compared letter for letter.
void TestProtoLib::toByteArrayChecksWriter_data()
{
    QTest::addColumn<quint32>("claimed");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("text");
    const QString tail = QStringLiteral(": Please check serialize code and please make sure that object is not modified "
                                        "from another threads");
    QTest::newRow("writes more") << 1u << Hex("0102") << QStringLiteral("TLyingMessage BUFERROR") + tail;
    QTest::newRow("writes less") << 3u << Hex("01") << QStringLiteral("TLyingMessage EMPTY GAP") + tail;
}

void TestProtoLib::toByteArrayChecksWriter()
{
    QFETCH(quint32, claimed);
    QFETCH(QByteArray, written);
    QFETCH(QString, text);
    TLyingMessage m;
    m.Claimed = claimed;
    m.Written = written;
    try {
        m.ToByteArray();
        QFAIL("no exception");
    } catch (const EProtoSerializationException &e) {
        QCOMPARE(e.Message(), text);
        QCOMPARE(e.ClassName(), QStringLiteral("EProtoSerializationException"));
    }
}

// decode_raw has no schema and prints what the wire types alone tell: -1 appears as 4294967295, an
// enumeration as its number and a fixed32 in hex.
void TestProtoLib::protocDecodesOurBytes_data()
{
    QTest::addColumn<IMessage>("msg");
    QTest::addColumn<QString>("decoded");

    auto hello = NewHelloFromDevMessage();
    hello->SetDeviceId(5);
    hello->SetKitTick(-1);
    hello->SetDevtype(SKR);
    hello->SetSerialNumber(1000);
    hello->SetSoundVolume(300000000);
    // The explicit IMessage makes the value's type match the column's, which Qt Test checks when a
    // row is filled.
    QTest::newRow("hello") << IMessage(hello)
                           << QStringLiteral("1: 5\n2: 4294967295\n7: 9\n8: 1000\n11: 300000000\n");

    auto all = NewFixAllMessage();
    all->SetF32(0x01020304);
    all->SetB(true);
    // protoc prints a length-delimited field as a nested block if its bytes parse as a message.
    // "G" is 47, a key with the invalid wire type 7, so this one stays a string. Keep that in mind
    // when changing the text.
    all->SetStr("Go!");
    auto inner = NewFixInnerMessage();
    inner->SetA(5);
    all->SetInner(inner);
    for (int a : {1, 2}) {
        auto e = NewFixInnerMessage();
        e->SetA(a);
        all->GetItems().append(e);
    }
    all->SetK16(7);
    QTest::newRow("every kind") << IMessage(all)
                                << QStringLiteral("3: 0x01020304\n5: 1\n6: \"Go!\"\n8 {\n  1: 5\n}\n"
                                                  "9 {\n  1: 1\n}\n9 {\n  1: 2\n}\n16: 7\n");
}

void TestProtoLib::protocDecodesOurBytes()
{
    QFETCH(IMessage, msg);
    QFETCH(QString, decoded);
    const QString protoc = QStandardPaths::findExecutable(QStringLiteral("protoc"));
    // A missing tool skips the test instead of failing it, so a run without protoc says nothing
    // about this check.
    if (protoc.isEmpty())
        QSKIP("protoc not found: install protobuf-compiler (./deps.sh) for this independent check");
    QProcess p;
    p.start(protoc, {QStringLiteral("--decode_raw")});
    QVERIFY(p.waitForStarted());
    p.write(msg->ToByteArray());
    // protoc reads standard input to its end, so without closing the channel it would keep waiting
    // and waitForFinished would time out.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished());
    // Checked before the output, so that bytes protoc rejects are reported as a failed run and not
    // as a text mismatch.
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), decoded);
}

// Creates a QCoreApplication without a GUI, so the tests run without a display. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestProtoLib)
#include "test_proto_lib.moc"

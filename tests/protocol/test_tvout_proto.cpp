// The TV-output messages against byte strings written out by hand.

#include "protocol/tvout_proto.h"
#include "protocol/tvout_srv.h"

#include <QTest>

using namespace tlx;

// Lets the test table hold messages of different types in one IMessage column, since QTest passes
// its columns through the meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(IMessage)

namespace {

QByteArray Hex(const char *AHex)
{
    return QByteArray::fromHex(AHex);
}

// Keeps what SendCmd frames.
class TCaptureConnection : public TProtoConnection
{
public:
    TCaptureConnection() : TProtoConnection(QHostAddress(QStringLiteral("127.0.0.1")), 1) {}
    QByteArray Sent;

protected:
    // Takes the place of sending. FSendBuffer is filled up to FSendDataLen, so just that part is
    // copied. The length must go back to 0, or the next command would be added behind the old
    // frame and both would be captured again.
    bool Flush() override
    {
        Sent += FSendBuffer.left(FSendDataLen);
        FSendDataLen = 0;
        return true;
    }
};

// Builds the nested message several rows share: Dop(2, dtDopKTKelmo) encodes as 08 02 10 01.
ITvOutDopInfoMessage Dop(int AId, TTvOutEnumDopType AType)
{
    auto d = NewTvOutDopInfoMessage();
    d->SetDopId(AId);
    d->SetDopType(AType);
    return d;
}

} // namespace

class TestTvoutProto : public QObject
{
    Q_OBJECT

private slots:
    void encoding_data();
    void encoding();
    void timerFramedAsCommand3();
    void negativeScoreReadsBack();
    void helloInAnyOrder_data();
    void helloInAnyOrder();
    void nestedReplaced();
    void descriptor();
};

// Each row gives one message with its payload and its JSON text. The IMessage(...) casts are
// needed because QTest checks that the type of a value is exactly that of its column.
void TestTvoutProto::encoding_data()
{
    QTest::addColumn<IMessage>("msg");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("json");

    auto timer = NewTvOutTimerMessage();
    timer->SetCurrentSecond(300);
    QTest::newRow("timer 300 s") << IMessage(timer) << Hex("08ac02") << "{\"current_second\":300}";

    auto ktk = NewTvOutAddKtKelmoDopMessage();
    // A nested message is written as tag 0A, its length 04 and its own bytes; 10 03 after them is
    // the outer field 2.
    ktk->SetDopInfo(Dop(2, dtDopKTKelmo));
    ktk->SetKtkelmoType(ktktTugOfWar);
    QTest::newRow("control point announced") << IMessage(ktk) << Hex("0a04080210011003")
                                             << "{\"dop_info\":{\"dop_id\":2,\"dop_type\":1},\"ktkelmo_type\":3}";

    auto stat = NewTvOutPlayerStatisticMessage();
    stat->SetPlayerId(12);
    // A negative number goes out as its 32-bit pattern, FFFFFFFB for -5, in groups of seven bits.
    // That makes five bytes, FB FF FF FF 0F, where protobuf's int32 would be extended to ten.
    stat->SetScore(-5);
    stat->SetFragov(1);
    QTest::newRow("score -5") << IMessage(stat) << Hex("080c10fbffffff0f6801")
                              << "{\"player_id\":12,\"score\":-5,\"fragov\":1}";

    // Fields at their default are left out, so an untouched message has an empty payload and is an
    // empty object in JSON.
    QTest::newRow("all defaults") << IMessage(NewTvOutStateGameMessage()) << QByteArray() << "{}";

    auto add = NewTvOutAddPlayerMessage();
    add->SetPlayerId(3);
    // Four letters, but eight bytes in UTF-8: the length in front of them is 08.
    add->SetPlayerName(QStringLiteral("Пётр").toUtf8());
    add->SetCommandType(ctGreen);
    QTest::newRow("UTF-8 name counts bytes") << IMessage(add) << Hex("0803" "1208d09fd191d182d180" "1804")
                                             << "{\"player_id\":3,\"player_name\":\"Пётр\",\"command_type\":4}";

    auto capture = NewTvOutDopCaptureColorTeamMessage();
    capture->SetDopInfo(Dop(1, dtDopQV));
    // Setting a field to 0 is the same as not setting it: color_team is missing from both the
    // bytes and the JSON.
    capture->SetColorTeam(0);
    QTest::newRow("captured by red") << IMessage(capture) << Hex("0a0408011002")
                                     << "{\"dop_info\":{\"dop_id\":1,\"dop_type\":2}}";

    auto chat = NewTvOutEventForChatMessage();
    auto p1 = NewTvOutPlayerInfoForChatMessage();
    // The message keeps the object itself, not a copy of its values. The nested length must
    // therefore be worked out when the message is written, or the fields filled in below would be
    // lost.
    chat->SetTvoutPlayer1InfoForChat(p1);
    p1->SetPlayerName("A");   // filled through the shared object after it was set
    p1->SetPlayerCommand(ctRed);
    chat->SetChatEvent(cheKill);
    auto p2 = NewTvOutPlayerInfoForChatMessage();
    p2->SetPlayerName("B");
    p2->SetPlayerCommand(ctBlue);
    chat->SetTvoutPlayer2InfoForChat(p2);
    QTest::newRow("chat line") << IMessage(chat) << Hex("0a050a0141100110021a050a01421002")
                               << "{\"tvout_player_1_info_for_chat\":{\"player_name\":\"A\",\"player_command\":1},"
                                  "\"chat_event\":2,\"tvout_player_2_info_for_chat\":{\"player_name\":\"B\","
                                  "\"player_command\":2}}";

    auto settings = NewTvOutSettingsMessage();
    settings->SetCurrentLanguage(lgENGLISH);
    settings->SetMajorVer(1);
    // A bool is written as the number 1 in the payload (28 01) but as true in JSON.
    settings->SetShowTimer(true);
    settings->SetTimeAutoChangePlayers(5);
    QTest::newRow("settings") << IMessage(settings) << Hex("080210012801" "3005")
                              << "{\"current_language\":2,\"major_ver\":1,\"show_timer\":true,"
                                 "\"time_auto_change_players\":5}";

    auto info = NewTvOutGameInfoMessage();
    // The slash stays one byte, 2F, in the payload, while the JSON text escapes it as \/.
    info->SetScenariyName("S/1");
    info->SetCommandGreenName("G");
    QTest::newRow("game info") << IMessage(info) << Hex("0a03532f31" "2a0147")
                               << "{\"scenariy_name\":\"S\\/1\",\"command_green_name\":\"G\"}";
}

void TestTvoutProto::encoding()
{
    QFETCH(IMessage, msg);
    QFETCH(QByteArray, payload);
    QFETCH(QString, json);
    // The size is asked for separately from the writing and has to match the bytes produced:
    // lengths stand in front of the data they measure.
    QCOMPARE(msg->GetMessageSize(), uint32_t(payload.size()));
    QCOMPARE(msg->ToByteArray(), payload);
    QCOMPARE(msg->ToJson(false), json);
}

// Sends through the API and compares whole frames, command number and length included, where the
// rows above cover payloads alone.
void TestTvoutProto::timerFramedAsCommand3()
{
    auto conn = std::make_shared<TCaptureConnection>();
    // The API is given a reference to its connection and is then handed to that same connection,
    // so the connection has to exist first.
    conn->SetApi(std::make_unique<TTvoutApi>(*conn));
    auto api = std::dynamic_pointer_cast<TTvoutApi>(conn->GetApi());
    QVERIFY(api);
    auto timer = NewTvOutTimerMessage();
    timer->SetCurrentSecond(300);
    QVERIFY(api->SendTvOutTimer(timer));
    QVERIFY(api->SendTvOutResetPlayerStatistic());
    QVERIFY(api->SendTvOutPing());
    // Three frames back to back: command 3 with three bytes, then 15 (0F) and 1, both with length
    // 0.
    QCOMPARE(conn->Sent, Hex("030308ac02" "0f00" "0100"));
}

// The way back for the "score -5" row: the five bytes after tag 10 must give the sign back, not
// 4294967291.
void TestTvoutProto::negativeScoreReadsBack()
{
    auto back = NewTvOutPlayerStatisticMessage();
    const QByteArray data = Hex("10fbffffff0f");
    TProtoBuffer buf;
    InitProtoBuffer(buf, data.constData(), int(data.size()));
    back->ReadFromBuffer(buf);
    QVERIFY(!buf.Error);
    QCOMPARE(back->GetScore(), -5);
}

// The same five fields in three arrangements; the reader has to go by the tags and not by
// position.
void TestTvoutProto::helloInAnyOrder_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("in order") << Hex("0807" "1001" "1802" "2003" "2a025456");
    QTest::newRow("reversed") << Hex("2a025456" "2003" "1802" "1001" "0807");
    // The added fields 6, 7 and 9 are unknown to the hello and differ in kind: a number (30 05), a
    // counted string (3A 01 78) and four fixed bytes (4D 01 02 03 04). Each must be skipped by its
    // own length, or the tag after it would be misread.
    QTest::newRow("with extra fields") << Hex("3005" "2a025456" "3a0178" "2003" "1802" "4d01020304" "1001" "0807");
}

void TestTvoutProto::helloInAnyOrder()
{
    QFETCH(QByteArray, payload);
    auto hello = NewTvOutHelloMessage();
    TProtoBuffer buf;
    InitProtoBuffer(buf, payload.constData(), int(payload.size()));
    hello->ReadFromBuffer(buf);
    QVERIFY(!buf.Error);
    QCOMPARE(hello->GetSerialNumber(), 7);
    QCOMPARE(hello->GetMajorVer(), 1);
    QCOMPARE(hello->GetMinorVer(), 2);
    QCOMPARE(hello->GetReleaseVer(), 3);
    QCOMPARE(hello->GetDeviceModel(), QByteArray("TV"));
}

// The nested message comes twice, first with id 3 and then with type 3. The second replaces the
// first as a whole, so the id is 0 again; protobuf's usual rule would merge the two and keep 3.
void TestTvoutProto::nestedReplaced()
{
    auto state = NewTvOutDopStateMessage();
    const QByteArray data = Hex("0a020803" "0a021003" "1001");
    TProtoBuffer buf;
    InitProtoBuffer(buf, data.constData(), int(data.size()));
    state->ReadFromBuffer(buf);
    QVERIFY(state->GetDopInfo());
    QCOMPARE(state->GetDopInfo()->GetDopId(), 0);
    QCOMPARE(state->GetDopInfo()->GetDopType(), dtDopDravik);
    QCOMPARE(state->GetCrashState(), true);
}

// Sending and receiving have separate command tables: 26, the hello, has a name for receiving and
// none for sending. An unknown number gives an empty name.
void TestTvoutProto::descriptor()
{
    TTvoutProtoDescriptor d;
    QCOMPARE(d.GetSendCommandName(1), QStringLiteral("TVOutPing"));
    QCOMPARE(d.GetSendCommandName(16), QStringLiteral("TVOutAddKTKelmoDop"));
    QCOMPARE(d.GetSendCommandName(25), QStringLiteral("TVOutChangePlayerName"));
    QCOMPARE(d.GetSendCommandName(26), QString());
    QCOMPARE(d.GetRecvCommandName(1), QStringLiteral("TVOutPing"));
    QCOMPARE(d.GetRecvCommandName(26), QStringLiteral("TVOutHello"));
    QCOMPARE(d.GetRecvCommandName(2), QString());
    QVERIFY(std::dynamic_pointer_cast<TTvOutHelloMessage>(d.CreateRecvMessage(26)));
    // A null message does not by itself mean an unknown command: 1 has a name, but a ping has no
    // payload to read. 3 is a command the server sends and does not receive.
    QVERIFY(!d.CreateRecvMessage(1));
    QVERIFY(!d.CreateRecvMessage(3));
}

QTEST_GUILESS_MAIN(TestTvoutProto)
#include "test_tvout_proto.moc"

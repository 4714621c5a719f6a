// Framing, connections, groups and protocol logs; the TCP transport on
// 127.0.0.1 with ports the system picks.

#include "protocol/brimwel_server_proto.h"
#include "protocol/proto_server_v2.h"
#include "protocol/tagger_srv.h"
#include "protocol/tvout_srv.h"

#include "foundation/exception.h"
#include "foundation/log_files.h"
#include "foundation/utils.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

using namespace tlx;

namespace {

QByteArray Hex(const char *AHex)
{
    return QByteArray::fromHex(AHex);
}

// Builds one wire frame the way a peer would: command number as a varint, payload size as a
// varint, then the payload. Ten bytes of room suffice for the header, because a 32-bit varint
// takes at most five bytes. Frame(1, Hex("0805")) gives 01 02 08 05; command 1001 needs two bytes,
// so the same payload gives E9 07 02 08 05.
QByteArray Frame(uint32_t ACmd, const QByteArray &APayload)
{
    QByteArray out(10, '\0');
    TProtoBuffer buf;
    InitProtoBuffer(buf, out.data(), 10);
    WriteVarint(buf, ACmd);
    WriteVarint(buf, uint32_t(APayload.size()));
    // WriteVarint moves BufPtr forward, so its distance from the start is the header's real
    // length. Without this cut the unused zero bytes would stand between header and payload.
    out.resize(int(buf.BufPtr - reinterpret_cast<uint8_t *>(out.data())));
    return out + APayload;
}

// Keeps lines without a time stamp, so tests can compare them word for word. Close does nothing,
// and the lines stay readable after the connection has closed.
struct TMemoryLogger : ILogger
{
    QStringList Lines;
    void WriteLine(const QString &AText) override { Lines << AText; }
    void Close() override {}
};

// Turns each dispatched message into a short text, so that a test can compare the whole sequence
// of calls at once. ThrowOn = 0 means no handler fails, as long as the test sends no command 0.
struct TRecordingDispatcher : IDispatcher
{
    QStringList Calls;   // "cmd json", json "null" without a message
    int Closes = 0;
    QList<int> Errors;
    uint32_t ThrowOn = 0;
    void HandleMessage(const IProtoConnection &, uint32_t ACmdId, const IMessage &AMsg) override
    {
        // ToJson(false) leaves out fields the peer did not send, so an empty payload reads "{}",
        // while the connection's own log lines print the defaults too. The call is recorded before
        // the throw below, so a failing handler still counts as called.
        Calls << QStringLiteral("%1 %2").arg(ACmdId).arg(AMsg ? AMsg->ToJson(false) : QStringLiteral("null"));
        if (ACmdId == ThrowOn)
            throw Exception(QStringLiteral("handler failed"), "ETaggerException");
    }
    void HandleClose(const IProtoConnection &) override { ++Closes; }
    void HandleError(const IProtoConnection &, int ACode) override { Errors << ACode; }
};

// 1 hello, 3 start game, 1001 a message with a password; anything else unknown.
struct TTestDescriptor : IProtoDescriptor
{
    IMessage CreateRecvMessage(uint32_t ACmdId) override
    {
        // Command 1001 shares the hello message, so one payload such as 0805 decodes under both
        // numbers, and only the command's name decides whether its bytes are masked in the log.
        if (ACmdId == 1 || ACmdId == 1001)
            return NewHelloFromDevMessage();
        if (ACmdId == 3)
            return NewStartGameMessage();
        // A null message does not stop the frame: the connection still hands the command to the
        // dispatcher, which records it as "77 null".
        return nullptr;
    }
    QString GetRecvCommandName(uint32_t ACmdId) override
    {
        // An empty name makes the log show the bare number, as in "cmd = 77", instead of
        // "HelloFromDev(1)".
        return ACmdId == 1 ? QStringLiteral("HelloFromDev") : ACmdId == 1001 ? QStringLiteral("ESPConnectToAP") : QString();
    }
    QString GetSendCommandName(uint32_t ACmdId) override
    {
        return ACmdId == 3 ? QStringLiteral("StartGame") : QString();
    }
};

// The same, for a protocol whose peers introduce themselves with command 1.
struct TGreetedDescriptor : TTestDescriptor
{
    // Returning true switches on the count of frames received before the hello. The base
    // descriptor does not override this, and its connections take any number of frames without
    // one.
    bool HelloCommand(uint32_t &ACmdId) override
    {
        ACmdId = 1;
        return true;
    }
};

QByteArray Repeated(const QByteArray &AFrame, int ACount)
{
    QByteArray out;
    for (int i = 0; i < ACount; ++i)
        out += AFrame;
    return out;
}

// Shared by the in-memory and the TCP test, so both hold the connection to the same wording and
// the same count of 32.
const QString cNoHelloLine =
    QStringLiteral("ERROR: no hello among the first 32 received messages. Connection closed.");

// A transport in memory: Flush takes everything, or nothing when Refuse.
class TMemConnection : public TProtoConnection
{
public:
    TMemConnection() : TProtoConnection(QHostAddress(QStringLiteral("10.1.2.3")), 4000) {}
    QByteArray Sent;
    bool Refuse = false;
    int Closes = 0;
    int Held() const { return FSendDataLen; }

protected:
    bool Flush() override
    {
        if (Refuse)
            return false;
        // The length is kept apart from the buffer, so only the first FSendDataLen bytes are data
        // waiting to go. Setting it to zero afterwards keeps the next flush from sending the same
        // bytes again.
        Sent += FSendBuffer.left(FSendDataLen);
        FSendDataLen = 0;
        return true;
    }
    // Counts how often the transport is told to close; a test can thus tell one close from a
    // repeated one, which IsClosed alone would not show.
    void DoClose() override { ++Closes; }
};

// Wires a connection to recorders for its calls and its log lines. A test that needs another
// descriptor replaces it before the first Receive.
struct TMemFixture
{
    std::shared_ptr<TMemConnection> Conn = std::make_shared<TMemConnection>();
    std::shared_ptr<TRecordingDispatcher> Disp = std::make_shared<TRecordingDispatcher>();
    std::shared_ptr<TMemoryLogger> Log = std::make_shared<TMemoryLogger>();
    TMemFixture()
    {
        Conn->SetDispatcher(Disp);
        Conn->SetProtoDescriptor(std::make_shared<TTestDescriptor>());
        Conn->SetLogger(Log);
    }
    // Stands in for a socket read: append, then process. QVERIFY returns from this helper only, so
    // after a failed append the test is marked failed but its caller runs on. Bytes appended after
    // a close must still be accepted, since peerWithoutHello goes on feeding a closed connection.
    void Receive(const QByteArray &AData)
    {
        QVERIFY(Conn->AppendRecvData(AData.constData(), int(AData.size())));
        Conn->ProcessRecvBuffer();
    }
};

// A file that cannot be opened gives the same empty result as an empty file, so callers compare
// against content they expect rather than against emptiness.
QByteArray ReadFile(const QString &AName)
{
    QFile f(AName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

const QByteArray cBom("\xEF\xBB\xBF");

} // namespace

// The tests share one temporary folder and one program log. Those that count log files therefore
// use a subfolder of their own, and a test that counts program-log errors subtracts the number
// found before it began.
class TestProtoServerV2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void receiveFrames_data();
    void receiveFrames();
    void dispatcherExceptionIsLogged();
    void receiveLogLines();
    void peerWithoutHello_data();
    void peerWithoutHello();

    void sendFrame();
    void sendTooLong();
    void sendBufferLimit();

    void groupAddRemove();
    void groupSendToAll();

    void fileLoggerBomOnce();
    void fileLoggerCannotOpen();
    void fileLoggerStopsAtItsSizeLimit();
    void fileLoggerWritesOncePerPass();
    void fileLoggerFailureCostsOneErrorAndNoService();
    void fileLoggerWritesWholeLinesOnly();

    void tcpFramesAcrossReads();
    void tcpOversizedClosesAndLogs();
    void tcpMasksPasswordFrame();
    void tcpSendsAndDisconnects();
    void tcpLogFolderUnwritable();
    void tcpCloseReportedAtOnce_data();
    void tcpCloseReportedAtOnce();
    void tcpUnsentDataIsBounded();
    void tcpAcceptResumesAfterHandlesRunOut();
    void tcpPeerWithoutHelloIsClosed_data();
    void tcpPeerWithoutHelloIsClosed();

private:
    QTemporaryDir FHome;
};

void TestProtoServerV2::initTestCase()
{
    // Without a valid folder the paths built from it would point elsewhere, so this is checked
    // first. The slash is added because QTemporaryDir::path() ends without one.
    QVERIFY(FHome.isValid());
    SetExeDir(FHome.path() + QLatin1Char('/'));
}

void TestProtoServerV2::receiveFrames_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("closed");
    // The number of bytes still in the receive buffer at the end. receiveFrames checks it through
    // the free space: 4096 less this number.
    QTest::addColumn<int>("held");

    const QByteArray hello = Frame(1, Hex("0805"));
    const QByteArray start = Frame(3, Hex("0801"));
    QTest::newRow("two frames in one read") << QList<QByteArray>{hello + start}
                                            << QStringList{"1 {\"device_id\":5}", "3 {\"silent\":true}"} << false << 0;
    // The cut after three bytes leaves the header whole but the payload one byte short, so nothing
    // may be dispatched until the second piece arrives.
    QTest::newRow("split frame") << QList<QByteArray>{hello.left(3), hello.mid(3)}
                                 << QStringList{"1 {\"device_id\":5}"} << false << 0;
    QTest::newRow("lone byte waits") << QList<QByteArray>{hello.left(1)} << QStringList{} << false << 1;
    // 80 01 is a complete varint, command 128, but no size follows. The connection can neither
    // judge nor drop the frame yet, so both bytes stay.
    QTest::newRow("header waits for its size") << QList<QByteArray>{Hex("8001")} << QStringList{} << false << 2;
    QTest::newRow("empty payload") << QList<QByteArray>{Frame(3, {})} << QStringList{"3 {}"} << false << 0;
    QTest::newRow("unknown command, then the next") << QList<QByteArray>{Frame(77, Hex("0102")) + hello}
                                                    << QStringList{"77 null", "1 {\"device_id\":5}"} << false << 0;
    // In 08 80 the second byte has its continuation bit set and nothing comes after it, so the
    // message cannot be decoded. Its size is known all the same, which lets the connection step
    // over it and find the next frame.
    QTest::newRow("unparsable skipped, then the next") << QList<QByteArray>{Frame(1, Hex("0880")) + start}
                                                       << QStringList{"3 {\"silent\":true}"} << false << 0;
    QTest::newRow("payload 512 accepted") << QList<QByteArray>{Frame(77, QByteArray(512, '\0'))}
                                          << QStringList{"77 null"} << false << 0;
    // The frame takes 1 + 2 + 513 = 516 bytes. It is refused from its header and not consumed, and
    // the hello behind it is not read either, so 516 + 4 = 520 bytes remain.
    QTest::newRow("payload 513 closes") << QList<QByteArray>{Frame(77, QByteArray(513, '\0')) + hello}
                                        << QStringList{} << true << 516 + int(hello.size());
    // Five bytes in a row carry the continuation bit, more than a 32-bit varint can have. Waiting
    // for further bytes would not help, so the connection closes at once.
    QTest::newRow("never-ending header varint closes") << QList<QByteArray>{Hex("ffffffffff01") + hello}
                                                       << QStringList{} << true << 6 + int(hello.size());
    // The size varint after command 01 still announces more in its fifth byte. The hello before it
    // has already been dispatched and taken out of the buffer, so only the six bad bytes remain.
    QTest::newRow("frames before a bad one are kept") << QList<QByteArray>{hello + Hex("01ffffffff8f")}
                                                      << QStringList{"1 {\"device_id\":5}"} << true << 6;
}

void TestProtoServerV2::receiveFrames()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, calls);
    QFETCH(bool, closed);
    QFETCH(int, held);
    TMemFixture f;
    for (const QByteArray &c : chunks)
        f.Receive(c);
    QCOMPARE(f.Disp->Calls, calls);
    QCOMPARE(f.Conn->IsClosed(), closed);
    QCOMPARE(f.Conn->Closes, closed ? 1 : 0);
    QCOMPARE(f.Conn->RecvSpaceLeft(), 4096 - held);
}

void TestProtoServerV2::dispatcherExceptionIsLogged()
{
    TMemFixture f;
    f.Disp->ThrowOn = 1;
    // The second frame shows that an exception from a handler ends that one call only: the receive
    // loop goes on and the connection keeps serving.
    f.Receive(Frame(1, {}) + Frame(3, {}));
    QCOMPARE(f.Disp->Calls, (QStringList{"1 {}", "3 {}"}));
    QVERIFY(f.Log->Lines.contains(
        QStringLiteral("ERROR: Dispatch (cmd = HelloFromDev(1)) exception ETaggerException, handler failed")));
}

void TestProtoServerV2::receiveLogLines()
{
    TMemFixture f;
    f.Receive(Frame(1, Hex("0805")) + Frame(1, Hex("0880")) + Frame(77, Hex("01")) + Frame(1001, Hex("0805"))
              + Frame(9, QByteArray(600, '\0')));
    // A frame logs its raw bytes first and its decoded form second. The raw line gives the whole
    // size, then the payload size in brackets: 4D 01 01 is "3 (1)". Command 1001 takes two bytes,
    // hence "5 (2)", and its bytes are starred out. The oversized frame logs its error only, with
    // no raw line.
    const QStringList expected{
        "receive message raw size = 4 (2) data = 01020805",
        "receive message cmd = HelloFromDev(1) params = {\"device_id\":5,\"kit_tick\":0,\"was_early_connected\":false,"
        "\"firmware_version\":0,\"global_changes\":0,\"minor_changes\":0,\"devtype\":0,\"SerialNumber\":0,"
        "\"diodes_brightness\":0,\"display_brightness\":0,\"sound_volume\":0,\"lang\":0,\"firmware_ver\":\"\","
        "\"type_display\":0}",
        "receive message raw size = 4 (2) data = 01020880",
        "ERROR: failed to parse incoming message (cmd = HelloFromDev(1), psize = 2). Message skipped.",
        "receive message raw size = 3 (1) data = 4D0101",
        "receive message cmd = 77 params = null",
        "receive message raw size = 5 (2) data = ********",
        "receive message cmd = ESPConnectToAP(1001) params = {\"device_id\":5,\"kit_tick\":0,\"was_early_connected\":false,"
        "\"firmware_version\":0,\"global_changes\":0,\"minor_changes\":0,\"devtype\":0,\"SerialNumber\":0,"
        "\"diodes_brightness\":0,\"display_brightness\":0,\"sound_volume\":0,\"lang\":0,\"firmware_ver\":\"\","
        "\"type_display\":0}",
        "ERROR: received message is too long (cmd = 9, Size = 600). Change MaxMessageSize if you want to process such "
        "messages.",
    };
    QCOMPARE(f.Log->Lines, expected);
}

// Frames that are no hello, or a hello that does not decode, cost a peer
// that has not introduced itself its connection after a few dozen.
void TestProtoServerV2::peerWithoutHello_data()
{
    QTest::addColumn<bool>("greeted");
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("dispatched");
    QTest::addColumn<bool>("closed");

    const QByteArray ping = Frame(7, {});
    const QByteArray hello = Frame(1, Hex("0805"));
    QTest::newRow("31 others: still open") << true << Repeated(ping, 31) << 31 << false;
    // The limit is checked after the frame is handled: the 32nd ping still reaches the dispatcher,
    // and then the connection closes. Hence 32 calls, not 31.
    QTest::newRow("the 32nd closes") << true << Repeated(ping, 32) << 32 << true;
    QTest::newRow("nothing read after the close") << true << Repeated(ping, 40) << 32 << true;
    // These frames are skipped before dispatch, so there are no calls, yet each one counts towards
    // the limit although it carries the hello's number.
    QTest::newRow("hellos that do not decode count") << true << Repeated(Frame(1, Hex("0880")), 32) << 0 << true;
    QTest::newRow("unknown commands count") << true << Repeated(Frame(77, Hex("01")), 32) << 32 << true;
    QTest::newRow("hello first, then any number") << true << hello + Repeated(ping, 100) << 101 << false;
    // The hello arrives as the 32nd frame, the last place where it still counts. From then on
    // there is no limit: 31 + 1 + 100 = 132 calls.
    QTest::newRow("hello after 31 others") << true << Repeated(ping, 31) + hello + Repeated(ping, 100) << 132
                                           << false;
    QTest::newRow("protocol without a hello") << false << Repeated(ping, 100) << 100 << false;
}

void TestProtoServerV2::peerWithoutHello()
{
    QFETCH(bool, greeted);
    QFETCH(QByteArray, stream);
    QFETCH(int, dispatched);
    QFETCH(bool, closed);
    TMemFixture f;
    if (greeted)
        f.Conn->SetProtoDescriptor(std::make_shared<TGreetedDescriptor>());
    // As a socket hands them over: in pieces that cut frames.
    for (qsizetype at = 0; at < stream.size(); at += 7)
        f.Receive(stream.mid(at, 7));
    QCOMPARE(f.Disp->Calls.size(), dispatched);
    QCOMPARE(f.Conn->IsClosed(), closed);
    // One line however many pieces arrive after the close. The check below wants it last, so
    // frames left in the buffer may not add log lines of their own.
    QCOMPARE(f.Log->Lines.count(cNoHelloLine), closed ? 1 : 0);
    if (closed)
        QCOMPARE(f.Log->Lines.last(), cNoHelloLine);
}

void TestProtoServerV2::sendFrame()
{
    TMemFixture f;
    auto start = NewStartGameMessage();
    start->SetGameId(12346);
    QVERIFY(f.Conn->SendCmd(3, start));
    QVERIFY(f.Conn->SendCmd(40));
    // First frame: command 3, size 3, key 10 for field 2, then BA 60 for 12346, which is 58 + 96 *
    // 128. The silent field was not set and is not sent, though the log line shows its default.
    // Second frame: command 40 with size 0.
    QCOMPARE(f.Conn->Sent, Hex("030310ba60" "2800"));
    QCOMPARE(f.Log->Lines, (QStringList{
                               "send message raw size = 5 data = 030310BA60",
                               "send message cmd = StartGame(3) params = {\"silent\":false,\"game_id\":12346}",
                               "send message raw size = 2 data = 2800",
                               "send message cmd = 40 params = null",
                           }));
    // A transport that takes nothing: the result says so, the data waits.
    f.Conn->Refuse = true;
    // False here does not mean the frame is lost. It stays in the send buffer, and sending it
    // again would queue it twice.
    QVERIFY(!f.Conn->SendCmd(40));
    QCOMPARE(f.Conn->Held(), 2);
}

void TestProtoServerV2::sendTooLong()
{
    TMemFixture f;
    auto hello = NewHelloFromDevMessage();
    hello->SetFirmwareVer(QByteArray(506, 'x'));   // payload 1 + 2 + 506 = 509, frame 512
    // The send limit covers the whole frame: 3 header bytes + 509 = 512 just fits, and one
    // character more makes 513. The receive limit differs, as it counts the payload alone.
    QVERIFY(f.Conn->SendCmd(1, hello));
    QCOMPARE(f.Conn->Sent.size(), 512);
    hello->SetFirmwareVer(QByteArray(507, 'x'));
    f.Log->Lines.clear();
    try {
        f.Conn->SendCmd(1, hello);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.Message(), QStringLiteral("SendMessage(1): Message is too long (513)"));
    }
    QCOMPARE(f.Log->Lines, QStringList{"SendMessageError: SendMessage(1): Message is too long (513)"});
    // Still the size of the first frame, so the refused one left no part of itself on the wire,
    // where a stray header would put the peer out of step.
    QCOMPARE(f.Conn->Sent.size(), 512);
}

void TestProtoServerV2::sendBufferLimit()
{
    TMemFixture f;
    f.Conn->Refuse = true;
    auto hello = NewHelloFromDevMessage();
    hello->SetFirmwareVer(QByteArray(497, 'x'));   // payload 1 + 2 + 497, frame 503
    for (int i = 0; i < 8; ++i)
        f.Conn->SendCmd(1, hello);
    // Each payload is 500 bytes behind a 3-byte header. Eight frames hold 4024 of the 4096 bytes,
    // leaving 72, too few for the 98-byte frame that follows.
    QCOMPARE(f.Conn->Held(), 8 * 503);
    hello->SetFirmwareVer(QByteArray(94, 'x'));    // payload 1 + 1 + 94, frame 98
    f.Log->Lines.clear();
    QVERIFY_THROWS_EXCEPTION(Exception, f.Conn->SendCmd(1, hello));
    const QString text = QStringLiteral("SendMessage(1): Send buffer cannot exceed size limit 4096. (cur buf size = "
                                        "4024, grow delta = 98, new requested size = 4122) ");
    QCOMPARE(f.Log->Lines, QStringList{QStringLiteral("SendMessageError: ") + text});
    // The check comes before any byte is added, so the frames already waiting are kept whole and
    // nothing of the new one is mixed in.
    QCOMPARE(f.Conn->Held(), 4024);
}

void TestProtoServerV2::groupAddRemove()
{
    TBroadcastGroup g;
    QList<IProtoConnection> c;
    for (int i = 0; i < 5; ++i) {
        c << std::make_shared<TMemConnection>();
        QVERIFY(g.Add(c[i]));
    }
    QVERIFY(!g.Add(c[2]));
    QCOMPARE(g.Count(), 5);
    QVERIFY(g.Remove(c[1]));
    QVERIFY(!g.Remove(c[1]));
    // Remove fills the gap with the last member instead of shifting the rest: 0 1 2 3 4 becomes 0
    // 4 2 3. An index kept across a Remove may therefore point to another connection.
    QCOMPARE(g.Item(1), c[4]);
    QCOMPARE(g.IndexOf(c[3]), 3);
    QCOMPARE(g.IndexOf(c[1]), -1);
    g.Close();
    // Closing the group closes its members only; the connection removed earlier stays open,
    // because the group no longer knows it.
    for (const auto &conn : c)
        QCOMPARE(conn->IsClosed(), conn != c[1]);
    g.Clear();
    QCOMPARE(g.Count(), 0);
}

void TestProtoServerV2::groupSendToAll()
{
    TBroadcastGroup g;
    // The result tells whether at least one member took the message, so an empty group gives
    // false.
    QVERIFY(!g.SendToAll(40));
    auto refusing = std::make_shared<TMemConnection>();
    refusing->Refuse = true;
    auto failing = std::make_shared<TMemConnection>();
    // The smallest frame here, 28 00, has two bytes, so a limit of one makes every send to this
    // member throw.
    failing->SetMaxSendMessageSize(1);
    auto good = std::make_shared<TMemConnection>();
    g.Add(good);
    g.Add(failing);
    g.Add(refusing);
    // The last member is tried first; the one that throws stops nobody.
    QVERIFY(g.SendToAll(40));
    QCOMPARE(good->Sent, Hex("2800"));
    QCOMPARE(refusing->Held(), 2);
    g.Remove(good);
    // With the good member gone, one send throws and the other is refused, so nobody took the
    // message.
    QVERIFY(!g.SendToAll(40));
    // The program log is UTF-16, unlike the protocol logs in UTF-8, so the byte count is halved to
    // get the number of code units. The error names the peer, since SendToAll does not pass the
    // exception on to its caller.
    const QByteArray log = ReadFile(GetLogFile()->FileName());
    QVERIFY(QString::fromUtf16(reinterpret_cast<const char16_t *>(log.constData()), log.size() / 2)
                .contains(QStringLiteral("ERROR: SendToAll(40) to 10.1.2.3:4000: SendMessage(40): Message is too long (2)")));
}

void TestProtoServerV2::fileLoggerBomOnce()
{
    const QString name = FHome.path() + QStringLiteral("/sub/dir/p.txt");
    {
        // The folders sub/dir do not exist yet; Create has to make them.
        auto log = TFileLogger::Create(name);
        log->WriteLine(QStringLiteral("one \u041f"));
        log->Close();
        log->Close();
        // A line after Close is dropped without an error, since a connection may still log while
        // it is being closed.
        log->WriteLine(QStringLiteral("after close"));
    }
    QCOMPARE(ReadFile(name).left(3), cBom);
    {
        auto log = TFileLogger::Create(name);
        log->WriteLine(QStringLiteral("two"));
    }
    const QByteArray data = ReadFile(name);
    QCOMPARE(data.count(cBom), 1);
    QString text = QString::fromUtf8(data.mid(3));
    // Turning digits into 9 makes the time stamps comparable. This works only because the test's
    // own lines contain no digits.
    text.replace(QRegularExpression(QStringLiteral("\\d")), QStringLiteral("9"));
    QCOMPARE(text, QStringLiteral("99:99:99.999 one \u041f\r\n99:99:99.999 two\r\n"));
}

void TestProtoServerV2::fileLoggerCannotOpen()
{
    // A plain file stands where a folder is needed. This fails for every user, root included,
    // which taking away write permission would not.
    const QString blocker = FHome.path() + QStringLiteral("/afile");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY_THROWS_EXCEPTION(Exception, TFileLogger::Create(blocker + QStringLiteral("/x.txt")));
}

namespace {

// A real listener and client on the loopback address, both served by the test's own thread.
// Nothing is accepted or received until the event loop runs, so tests wait with the QTRY macros
// instead of comparing right after a send.
struct TTcpFixture
{
    TTCPListener Listener;
    std::shared_ptr<TRecordingDispatcher> Disp = std::make_shared<TRecordingDispatcher>();
    QList<IProtoConnection> Accepted;
    QTcpSocket Client;

    explicit TTcpFixture(const QString &ALogPath)
    {
        Listener.SetAddress(QHostAddress::LocalHost);
        Listener.SetPort(0);
        Listener.SetDispatcher(Disp);
        Listener.SetDescriptor(std::make_shared<TTestDescriptor>());
        Listener.SetLogPath(ALogPath);
        Listener.SetLogEnabled(true);
        // Accepted holds a strong reference to each connection, so a test can look at it after the
        // close; tcpSendsAndDisconnects has to clear the list to see the connection freed. The
        // lambda keeps this fixture's address.
        Listener.OnNewProtoConnection = [this](TBaseListener *, const IProtoConnection &AConn) { Accepted << AConn; };
        Listener.Start();
    }
    bool Connect()
    {
        if (!Listener.Active())
            return false;
        Client.connectToHost(QHostAddress::LocalHost, Listener.Port());
        // The system completes the handshake from the backlog, so success does not mean the
        // listener has taken the connection yet. Callers wait for Accepted to grow.
        return Client.waitForConnected(2000);
    }
    void Send(const QByteArray &AData)
    {
        Client.write(AData);
        Client.flush();
    }
};

} // namespace

void TestProtoServerV2::tcpFramesAcrossReads()
{
    TTcpFixture t(FHome.path() + QStringLiteral("/tcp1"));
    QVERIFY(t.Connect());
    QTRY_COMPARE(t.Accepted.size(), 1);
    const IProtoConnection conn = t.Accepted[0];

    const QByteArray hello = Frame(1, Hex("0805"));
    t.Send(hello.left(1));
    // Waiting for the first byte to arrive before sending more forces separate reads; otherwise
    // TCP could join the pieces and the split would go untested.
    QTRY_COMPARE(conn->RecvSpaceLeft(), 4095);
    QTest::qWait(20);
    QVERIFY(t.Disp->Calls.isEmpty());   // a lone byte waits
    t.Send(hello.mid(1, 2));
    QTRY_COMPARE(conn->RecvSpaceLeft(), 4093);
    QVERIFY(t.Disp->Calls.isEmpty());
    t.Send(hello.mid(3));
    QTRY_COMPARE(t.Disp->Calls, QStringList{"1 {\"device_id\":5}"});

    t.Send(Frame(77, Hex("01")) + Frame(1, Hex("0880")) + Frame(3, Hex("0801")));
    // One call from before plus two: of the three frames the middle one does not decode and is
    // skipped.
    QTRY_COMPARE(t.Disp->Calls.size(), 3);
    QCOMPARE(t.Disp->Calls[1], QStringLiteral("77 null"));
    QCOMPARE(t.Disp->Calls[2], QStringLiteral("3 {\"silent\":true}"));
    QCOMPARE(conn->RecvSpaceLeft(), 4096);
    QVERIFY(!conn->IsClosed());
}

void TestProtoServerV2::tcpOversizedClosesAndLogs()
{
    const QString dir = FHome.path() + QStringLiteral("/tcp2");
    TTcpFixture t(dir);
    QVERIFY(t.Connect());
    QTRY_COMPARE(t.Accepted.size(), 1);
    const IProtoConnection conn = t.Accepted[0];
    // Taken while the client is connected, because the socket forgets its local port once it is
    // disconnected, and both the log's name and its lines contain it.
    const quint16 port = t.Client.localPort();
    t.Send(Frame(5, QByteArray(513, '\0')));
    QTRY_VERIFY(conn->IsClosed());
    QTRY_COMPARE(t.Disp->Closes, 1);
    QTRY_COMPARE(t.Client.state(), QAbstractSocket::UnconnectedState);

    // The general log holds its mark only; the connection's log is named
    // from the time, the address and the port.
    QCOMPARE(ReadFile(dir + QStringLiteral("/LogTCP.txt")), cBom);
    const QStringList logs = QDir(dir).entryList({QStringLiteral("*.log")});
    QCOMPARE(logs.size(), 1);
    const QString expectedName = QStringLiteral("^\\d{6}_\\d{6}_127_0_0_1_%1\\.log$").arg(port);
    QVERIFY2(QRegularExpression(expectedName).match(logs[0]).hasMatch(), qPrintable(logs[0]));
    const QByteArray data = ReadFile(dir + QLatin1Char('/') + logs[0]);
    QVERIFY(data.startsWith(cBom));
    QStringList lines = QString::fromUtf8(data.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (QString &l : lines) {
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d ")).match(l).hasMatch(), qPrintable(l));
        // Cuts the stamp checked just above: twelve characters of time and one blank.
        l = l.mid(13);
    }
    const QString peer = QStringLiteral("127.0.0.1:%1").arg(port);
    QCOMPARE(lines, (QStringList{
                        QStringLiteral("[TTCPListener]: New connection from ") + peer,
                        QStringLiteral("connected ") + peer,
                        QStringLiteral("ERROR: received message is too long (cmd = 5, Size = 513). Change MaxMessageSize "
                                       "if you want to process such messages."),
                        QStringLiteral("disconnected"),
                    }));
}

void TestProtoServerV2::tcpMasksPasswordFrame()
{
    const QString dir = FHome.path() + QStringLiteral("/tcp3");
    TTcpFixture t(dir);
    QVERIFY(t.Connect());
    QTRY_COMPARE(t.Accepted.size(), 1);
    t.Send(Frame(1001, Hex("0805")));
    QTRY_COMPARE(t.Disp->Calls.size(), 1);
    // The frame's lines are written when the pass that took it ends.
    QCoreApplication::processEvents();
    const QStringList logs = QDir(dir).entryList({QStringLiteral("*.log")});
    QCOMPARE(logs.size(), 1);
    const QString text = QString::fromUtf8(ReadFile(dir + QLatin1Char('/') + logs[0]));
    QVERIFY(text.contains(QStringLiteral("receive message raw size = 5 (2) data = ********\r\n")));
    // E9 07 is command 1001, 02 the size and 08 the first payload byte, which is how the raw line
    // would begin if it were not masked.
    QVERIFY(!text.contains(QStringLiteral("E9070208")));
}

void TestProtoServerV2::tcpSendsAndDisconnects()
{
    TTcpFixture t(FHome.path() + QStringLiteral("/tcp4"));
    QVERIFY(t.Connect());
    QTRY_COMPARE(t.Accepted.size(), 1);
    auto start = NewStartGameMessage();
    start->SetSilent(true);
    QVERIFY(t.Accepted[0]->SendCmd(3, start));
    QTRY_COMPARE(t.Client.bytesAvailable(), 4);
    QCOMPARE(t.Client.readAll(), Hex("03020801"));
    // A weak reference sees the end of the connection without delaying it. While the connection is
    // open the listener keeps it alive, so clearing Accepted first does not cut it off.
    const std::weak_ptr<TProtoConnection> weak = t.Accepted[0];
    t.Accepted.clear();
    t.Client.disconnectFromHost();
    QTRY_COMPARE(t.Disp->Closes, 1);
    // Once the owners let go, the listener holds no reference either.
    QTRY_VERIFY(weak.expired());
}

void TestProtoServerV2::tcpLogFolderUnwritable()
{
    const QString blocker = FHome.path() + QStringLiteral("/blocker");
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    TTcpFixture t(blocker + QStringLiteral("/logs"));
    QVERIFY(t.Connect());
    QTRY_COMPARE(t.Accepted.size(), 1);
    // No log could be opened, and the connection is served without a logger. Code that logs for a
    // connection must expect null here.
    QVERIFY(!t.Accepted[0]->GetLogger());
    t.Send(Frame(1, Hex("0805")));
    QTRY_COMPARE(t.Disp->Calls.size(), 1);
}

void TestProtoServerV2::tcpCloseReportedAtOnce_data()
{
    QTest::addColumn<bool>("peerReads");
    QTest::newRow("peer reads: what was sent arrives, then the close") << true;
    QTest::newRow("peer stopped reading") << false;
}

void TestProtoServerV2::tcpCloseReportedAtOnce()
{
    QFETCH(bool, peerReads);
    TTcpFixture t(FHome.path() + QStringLiteral("/tcp5"));
    if (!peerReads) {
        // A client that takes no more than one byte off its socket; some
        // 2 MB then stay unsent.
        t.Client.setReadBufferSize(1);
    }
    QVERIFY(t.Connect());
    QTRY_COMPARE(t.Accepted.size(), 1);
    const IProtoConnection conn = t.Accepted[0];
    // Thousands of frames may follow, and without a logger they write no lines to disk.
    conn->SetLogger(nullptr);
    auto tcp = std::dynamic_pointer_cast<TTCPProtoConnection>(conn);
    QVERIFY(tcp);
    // Asks the system for a small send buffer, so that data backs up into the connection after
    // fewer frames.
    tcp->Socket()->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
    auto hello = NewHelloFromDevMessage();
    hello->SetFirmwareVer(QByteArray(497, 'x'));   // frames of 503 bytes
    int frames = 0;
    if (peerReads) {
        for (; frames < 4; ++frames)
            QVERIFY(conn->SendCmd(1, hello));
    } else {
        // Until the unsent data reaches its limit.
        try {
            // The loop is meant to end by the exception; the count only keeps the test from
            // running forever if the limit does not work.
            for (; frames < 100000; ++frames)
                conn->SendCmd(1, hello);
        } catch (const Exception &) {
        }
        QVERIFY(frames < 100000);
        QVERIFY(tcp->Socket()->bytesToWrite() > 0);
    }
    QByteArray received;
    if (peerReads)
        QObject::connect(&t.Client, &QTcpSocket::readyRead, &t.Client, [&] { received += t.Client.readAll(); });
    // The owners hear of the close now, even when the peer holds it up by
    // not reading: a TV client gone quiet must not stay registered.
    conn->Close();
    // Compared without waiting: Close must tell the dispatcher before it returns, not in a later
    // pass of the event loop.
    QCOMPARE(t.Disp->Closes, 1);
    QCOMPARE(tcp->Socket()->state(), QAbstractSocket::UnconnectedState);
    if (peerReads) {
        // Four frames, 2012 bytes. All must arrive although the server's socket already reports
        // itself unconnected, so closing may not throw away data handed to the system.
        QTRY_COMPARE(received.size(), frames * 503);
        QTRY_COMPARE(t.Client.state(), QAbstractSocket::UnconnectedState);
    }
}

void TestProtoServerV2::tcpUnsentDataIsBounded()
{
    TTcpFixture t(FHome.path() + QStringLiteral("/tcp6"));
    t.Client.setReadBufferSize(1);   // a peer that has stopped reading
    QVERIFY(t.Connect());
    QTRY_COMPARE(t.Accepted.size(), 1);
    const IProtoConnection conn = t.Accepted[0];
    auto tcp = std::dynamic_pointer_cast<TTCPProtoConnection>(conn);
    QVERIFY(tcp);
    tcp->Socket()->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
    auto hello = NewHelloFromDevMessage();
    hello->SetFirmwareVer(QByteArray(497, 'x'));   // frames of 503 bytes
    QString failure;
    int frames = 0;
    try {
        for (; frames < 100000; ++frames)
            conn->SendCmd(1, hello);
    } catch (const Exception &e) {
        failure = e.Message();
    }
    // What the system refuses stays unsent and is held to the limit; the
    // memory of a quiet peer cannot grow without end.
    QVERIFY2(failure.startsWith(QStringLiteral("SendMessage(1): Send buffer cannot exceed size limit 4096.")),
             qPrintable(failure));
    // The frame that broke the limit was refused before being queued, so the unsent data stays
    // within 4096 bytes even after the failure.
    QVERIFY(tcp->Socket()->bytesToWrite() <= 4096);
    QVERIFY(frames > 0);
}


// A burst that uses up the file handles once stopped TCP for good: the
// server paused on its accept error and never resumed.
void TestProtoServerV2::tcpAcceptResumesAfterHandlesRunOut()
{
    TTcpFixture t(FHome.path() + QStringLiteral("/tcp7"));
    QVERIFY(t.Listener.Active());
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    // A lower limit lets the filler loop finish quickly. Only the soft limit changes; lowering the
    // hard one could not be undone by an ordinary user.
    low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 1024);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);

    // The peer is in the backlog before the last handle goes.
    t.Client.connectToHost(QHostAddress::LocalHost, t.Listener.Port());
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;)
        filler.push_back(fd);
    QTest::qWait(300);
    // Noted here but compared only after the handles and the limit are restored. A failing check
    // returns at once and would leave the later tests without handles.
    const qsizetype acceptedWhileFull = t.Accepted.size();
    for (int fd : filler)
        ::close(fd);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &old), 0);
    QCOMPARE(acceptedWhileFull, 0);

    QTRY_COMPARE(t.Accepted.size(), 1);
    QVERIFY(t.Client.waitForConnected(2000));
    t.Send(Frame(1, Hex("0805")));
    QTRY_COMPARE(t.Disp->Calls, QStringList{"1 {\"device_id\":5}"});
    // And the next peer is taken at once.
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, t.Listener.Port());
    QTRY_COMPARE(t.Accepted.size(), 2);
}

// A peer sending tiny frames once wrote some 56 bytes of log per byte
// received, without end.
void TestProtoServerV2::fileLoggerStopsAtItsSizeLimit()
{
    // 64 * 1024 * 1024 bytes, the limit when Create is given none.
    QCOMPARE(TFileLogger::cMaxFileSize, qint64(67108864));
    const QString name = FHome.path() + QStringLiteral("/capped/p.txt");
    {
        // BOM 3 + two lines of 13 + 10 + 2 = 53; the third would pass 60.
        auto log = TFileLogger::Create(name, 60);
        log->WriteLine(QStringLiteral("0123456789"));
        log->WriteLine(QStringLiteral("abcdefghij"));
        // 53 + 25 = 78 would pass 60, so this line is replaced by one notice. The notice itself
        // may go beyond the limit, and the line after it leaves no trace.
        log->WriteLine(QStringLiteral("klmnopqrst"));
        log->WriteLine(QStringLiteral("never"));
    }
    {
        // Reopened beyond its limit: it stays as it is.
        auto log = TFileLogger::Create(name, 60);
        // Reopening writes neither the line nor a second notice; otherwise each restart would make
        // a full log grow a little.
        log->WriteLine(QStringLiteral("nor this"));
    }
    QString text = QString::fromUtf8(ReadFile(name).mid(3));
    text.replace(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "),
                                    QRegularExpression::MultilineOption),
                 QStringLiteral("T "));
    QCOMPARE(text, QStringLiteral("T 0123456789\r\nT abcdefghij\r\n"
                                  "T Log file size limit of 60 bytes reached; no more lines are written.\r\n"));
}

namespace {

QStringList ProgramLogLines()
{
    const QByteArray log = ReadFile(GetLogFile()->FileName());
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(log.constData()), log.size() / 2)
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Replaces only a stamp at the start of a line, thanks to the multiline option, so digits within
// the text survive the comparison.
QString WithoutStamps(const QByteArray &AText)
{
    QString text = QString::fromUtf8(AText);
    text.replace(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "), QRegularExpression::MultilineOption),
                 QStringLiteral("T "));
    return text;
}

} // namespace

// The lines of one pass of the event loop go out together when it ends,
// and none is left waiting after it.
void TestProtoServerV2::fileLoggerWritesOncePerPass()
{
    const QString name = FHome.path() + QStringLiteral("/pass/p.txt");
    auto log = TFileLogger::Create(name);
    log->WriteLine(QStringLiteral("one"));
    log->WriteLine(QStringLiteral("two"));
    // Create writes the mark at once, but lines wait in memory, so a reader of the file sees them
    // only after the event loop has run.
    QCOMPARE(ReadFile(name), cBom);
    QCoreApplication::processEvents();
    QCOMPARE(WithoutStamps(ReadFile(name).mid(3)), QStringLiteral("T one\r\nT two\r\n"));
    log->WriteLine(QStringLiteral("three"));
    // Dropping the last reference writes the waiting line without another pass, so no lines are
    // lost when a log goes away within a pass.
    log.reset();
    QCOMPARE(WithoutStamps(ReadFile(name).mid(3)), QStringLiteral("T one\r\nT two\r\nT three\r\n"));
}

// A full disk: one program-log error, and the device is still served.
void TestProtoServerV2::fileLoggerFailureCostsOneErrorAndNoService()
{
    // On Linux this device opens normally and refuses each write as if the disk were full.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    const auto before = ProgramLogLines().filter(QStringLiteral("/dev/full")).size();
    TMemFixture t;
    t.Conn->SetLogger(TFileLogger::Create(QStringLiteral("/dev/full")));
    // Each round is a pass of its own, so the log gets three occasions to fail. Only the first may
    // report, because the log is closed by then.
    for (int i = 0; i < 3; ++i) {
        t.Receive(Frame(1, Hex("0805")));
        QCoreApplication::processEvents();
    }
    QCOMPARE(t.Disp->Calls.size(), 3);
    QVERIFY(t.Conn->SendCmd(3));
    QCoreApplication::processEvents();
    const QStringList errors = ProgramLogLines().filter(QStringLiteral("/dev/full"));
    QCOMPARE(errors.size() - before, 1);
    QVERIFY(errors.last().endsWith(
        QStringLiteral("ERROR: Protocol log \"/dev/full\" cannot be written: No space left on device. The log is closed.")));
}

// A write cut short (here by the file size limit) takes back what it wrote:
// the file ends with the last whole line of an earlier pass.
void TestProtoServerV2::fileLoggerWritesWholeLinesOnly()
{
    const QString name = FHome.path() + QStringLiteral("/whole/p.txt");
    auto log = TFileLogger::Create(name);
    log->WriteLine(QStringLiteral("kept"));
    QCoreApplication::processEvents();
    // Mark 3, then stamp 13 + text 4 + CR LF 2 = 19. These 22 bytes are what the file must shrink
    // back to.
    QCOMPARE(ReadFile(name).size(), 3 + 19);

    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit low = old;
    // Of the 60 bytes 22 are used, leaving 38. The first line needs 13 + 31 + 2 = 46, so the write
    // is cut in the middle of it.
    low.rlim_cur = 60;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the logger can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &low), 0);
    log->WriteLine(QStringLiteral("0123456789012345678901234567890"));
    log->WriteLine(QStringLiteral("second line of the pass"));
    QCoreApplication::processEvents();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(WithoutStamps(ReadFile(name).mid(3)), QStringLiteral("T kept\r\n"));
    // The failure closed the log, so this line is dropped even though the limit has been lifted
    // again.
    log->WriteLine(QStringLiteral("after the failure"));
    log.reset();
    QCOMPARE(WithoutStamps(ReadFile(name).mid(3)), QStringLiteral("T kept\r\n"));
}
// A stranger streaming tiny frames once made its log grow by some 56 bytes
// per byte it sent, for as long as it liked.
void TestProtoServerV2::tcpPeerWithoutHelloIsClosed_data()
{
    QTest::addColumn<bool>("tvout");
    QTest::addColumn<QByteArray>("hello");
    QTest::newRow("device service") << false << QByteArray();
    QTest::newRow("TV output") << true << QByteArray();
    QTest::newRow("device that said hello") << false << Frame(1, Hex("0805"));
    QTest::newRow("TV output that said hello") << true << Frame(cTvOutHelloCmd, Hex("0805"));
}

void TestProtoServerV2::tcpPeerWithoutHelloIsClosed()
{
    QFETCH(bool, tvout);
    QFETCH(QByteArray, hello);
    std::shared_ptr<IProtoDescriptor> descriptor;
    if (tvout)
        descriptor = std::make_shared<TTvoutProtoDescriptor>();
    else
        descriptor = std::make_shared<TTaggerProtoDescriptor>();
    const QByteArray junk = Frame(tvout ? cTvOutPingCmd : 7, {});
    // The row's name is part of the folder, so each row finds exactly one connection log.
    const QString dir = FHome.path() + QStringLiteral("/nohello_") + QString::fromLatin1(QTest::currentDataTag());
    TTcpFixture t(dir);
    // The fixture has already started the listener with its own descriptor; the replacement has to
    // come before Connect to apply to this connection.
    t.Listener.SetDescriptor(descriptor);
    QVERIFY(t.Connect());
    QTRY_COMPARE(t.Accepted.size(), 1);
    const IProtoConnection conn = t.Accepted[0];
    t.Send(hello + Repeated(junk, 5000));
    if (hello.isEmpty()) {
        QTRY_VERIFY(conn->IsClosed());
        QTRY_COMPARE(t.Client.state(), QAbstractSocket::UnconnectedState);
    } else {
        // The hello and 5000 others. They are more than the 4096-byte receive buffer holds, so
        // this also shows that the buffer is emptied between reads.
        QTRY_COMPARE(t.Disp->Calls.size(), 5001);
        QVERIFY(!conn->IsClosed());
    }
    // Lets the lines of the last pass reach the file before it is read.
    QCoreApplication::processEvents();
    const QStringList logs = QDir(dir).entryList({QStringLiteral("*.log")});
    QCOMPARE(logs.size(), 1);
    const QByteArray log = ReadFile(dir + QLatin1Char('/') + logs[0]);
    QCOMPARE(log.count(cNoHelloLine.toUtf8()), hello.isEmpty() ? 1 : 0);
    // The log must stay small although 5000 frames were sent: once the connection is closed, the
    // rest costs no further lines.
    if (hello.isEmpty())
        QVERIFY2(log.size() < 8192, QByteArray::number(log.size()));
}

// Gives the tests a QCoreApplication without a window system; the sockets and the delayed log
// writes depend on its event loop.
QTEST_GUILESS_MAIN(TestProtoServerV2)
#include "test_proto_server_v2.moc"

// The protocol logs of a whole scripted device session, compared byte for
// byte with the files the session is known to write (golden_proto_logs/).
// The session runs on the reliable-UDP engine with a fake clock, a
// recording transport and fixed sequence numbers, so every line, time stamp
// and file name is the same on every run; the log clock crosses a change to
// summer time and a midnight.
//
// TLX_WRITE_GOLDEN=1 writes the files anew into the source tree; do that
// only when a change of the log text is intended.

#include "protocol/proto_server_v2.h"
#include "protocol/reliable_udp.h"
#include "protocol/tagger_srv.h"

#include "support_message_catalogue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <cstdlib>
#include <ctime>

using namespace tlx;

namespace {

const QString cGoldenDir = QStringLiteral(TLX_SOURCE_DIR "/tests/protocol/golden_proto_logs");

QByteArray Frame(uint32_t ACmd, const QByteArray &APayload)
{
    QByteArray out(10, '\0');
    TProtoBuffer buf;
    InitProtoBuffer(buf, out.data(), 10);
    WriteVarint(buf, ACmd);
    WriteVarint(buf, uint32_t(APayload.size()));
    out.resize(int(buf.BufPtr - reinterpret_cast<uint8_t *>(out.data())));
    return out + APayload;
}

QByteArray Dg(quint16 ASeq, quint16 AAck, quint8 AFlags, const QByteArray &APayload = {})
{
    return TReliableUdp::EncodeHeader({ASeq, AAck, AFlags}) + APayload;
}

class TScriptHost;

// The program's end of one stream, as the UDP listener makes it.
class TScriptConnection final : public TProtoConnection, public TRudpPeer
{
public:
    TScriptConnection(TScriptHost &AHost, const TRudpAddress &AAddr, quint16 AClientSeq, quint16 AServerSeq,
                      quint32 ANow)
        : TProtoConnection(QHostAddress(AAddr.IP), AAddr.Port)
        , TRudpPeer(AAddr, AClientSeq, AServerSeq, ANow)
        , FHost(AHost)
    {
        FSendBuffer = QByteArray(rudp::HeaderSize, '\0');
        FSendDataLen = rudp::HeaderSize;
    }

protected:
    bool Flush() override;
    void DoClose() override;
    QByteArray &RudpSendBuffer() override { return FSendBuffer; }
    qint32 &RudpSendDataLen() override { return FSendDataLen; }
    void RudpReceived(const char *AData, int ALen) override
    {
        if (!AppendRecvData(AData, ALen)) {
            Close();
            return;
        }
        ProcessRecvBuffer();
    }
    void RudpLog(const QString &ALine) override { Log(ALine); }
    void RudpSendError(int) override {}

private:
    TScriptHost &FHost;
};

// The listener's part: the engine, its logs and a transport that records.
class TScriptHost final : public TBaseListener, public IRudpHost, public IRudpTransport
{
public:
    quint32 Tick = 1000;
    quint16 NextServerSeq = 30000;
    bool RefuseSends = false;
    TReliableUdp Engine{*this, *this, [this] { return Tick; }, [this] { return NextServerSeq++; }};
    QList<IProtoConnection> Confirmed;

    const char *ClassName() const override { return "TUDPListener"; }

    TRudpPeerPtr CreatePeer(const TRudpAddress &AAddr, quint16 AClientSeq, quint16 AServerSeq,
                            quint32 ANow) override
    {
        return std::make_shared<TScriptConnection>(*this, AAddr, AClientSeq, AServerSeq, ANow);
    }
    void PeerOpened(const TRudpPeerPtr &APeer) override
    {
        OpenConnectionLog(std::dynamic_pointer_cast<TScriptConnection>(APeer));
    }
    void PeerConfirmed(const TRudpPeerPtr &APeer) override
    {
        const auto conn = std::dynamic_pointer_cast<TScriptConnection>(APeer);
        SetupConnection(conn);
        Confirmed << conn;
    }
    void PeerClosed(const TRudpPeerPtr &APeer) override
    {
        const auto conn = std::dynamic_pointer_cast<TScriptConnection>(APeer);
        if (conn->GetDispatcher())
            conn->GetDispatcher()->HandleClose(conn);
    }
    void GeneralLog(const QString &ALine) override
    {
        if (FGeneralLog)
            FGeneralLog->WriteLine(ALine);
    }
    TRudpSendResult SendData(const QByteArray &ADatagram, const TRudpAddress &) override
    {
        if (RefuseSends)
            return {-1, 7, QStringLiteral("No buffer space available")};
        return {ADatagram.size(), 0, {}};
    }
    TRudpSendResult SendDiscovery(const QByteArray &ADatagram, const TRudpAddress &) override
    {
        return {ADatagram.size(), 0, {}};
    }
    void ArmTimer(qint32) override {}
};

bool TScriptConnection::Flush()
{
    return !IsDropped() && FHost.Engine.Flush(*this);
}

void TScriptConnection::DoClose()
{
    if (!IsDropped())
        FHost.Engine.Close(*this);
}

// A device's end of one stream, just enough to script it.
struct TKit
{
    TScriptHost &Host;
    TRudpAddress Addr;
    quint16 Seq;

    void Syn() { Host.Engine.DatagramReceived(Dg(Seq, 0, rudp::FlagSyn), Addr); }
    TRudpPeerPtr Peer() const { return Host.Engine.Find(Addr); }
    // Acknowledges everything the program has sent so far.
    quint16 AckAll() const
    {
        const TRudpPeerPtr p = Peer();
        return p ? quint16(p->ServerSeq() + p->SendUnconfirmedSize()) : 0;
    }
    void Confirm() { Host.Engine.DatagramReceived(Dg(Seq, Peer()->ServerSeq(), rudp::FlagData), Addr); }
    void Data(const QByteArray &APayload)
    {
        Host.Engine.DatagramReceived(Dg(Seq, AckAll(), rudp::FlagData, APayload), Addr);
        Seq = quint16(Seq + APayload.size());
    }
    void Raw(const QByteArray &ADatagram) { Host.Engine.DatagramReceived(ADatagram, Addr); }
};

QMap<QString, QByteArray> ReadFolder(const QString &ADir)
{
    QMap<QString, QByteArray> out;
    for (const QString &name : QDir(ADir).entryList(QDir::Files, QDir::Name)) {
        QFile f(ADir + u'/' + name);
        if (f.open(QIODevice::ReadOnly))
            out.insert(name, f.readAll());
    }
    return out;
}

} // namespace

class TestProtoServerV2Logs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sessionLogsAreByteExact();

private:
    void PlaySession(const QString &ALogDir);
    void Advance(TScriptHost &AHost, quint32 AMs)
    {
        AHost.Tick += AMs;
        AHost.Engine.TimerPass();
    }
    // The log clock: the engine's tick on top of a wall-clock base.
    qint64 FWallBase = 0;
    quint32 FTickBase = 0;
    TScriptHost *FClockHost = nullptr;
};

void TestProtoServerV2Logs::initTestCase()
{
    // Central European time: summer time begins at 01:00 UTC on 29 March 2026.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    ::tzset();
}

void TestProtoServerV2Logs::cleanupTestCase()
{
    SetProtoLogClock({});
}

void TestProtoServerV2Logs::PlaySession(const QString &ALogDir)
{
    TScriptHost host;
    FClockHost = &host;
    // 00:59:58.500 UTC: 01:59:58.500 local, a second and a half before the
    // clocks go forward to 03:00.
    FWallBase = QDateTime(QDate(2026, 3, 29), QTime(0, 59, 58, 500), QTimeZone::utc()).toMSecsSinceEpoch();
    FTickBase = host.Tick;
    SetProtoLogClock([this] { return FWallBase + qint64(FClockHost->Tick - FTickBase); });

    host.SetLogPath(ALogDir);
    host.SetDispatcher(std::make_shared<TTaggerDispatcher>());
    host.SetDescriptor(std::make_shared<TTaggerProtoDescriptor>());
    host.SetApiClass(TTaggerApiWithDevice::ApiClass());
    host.SetLogEnabled(true);
    host.Engine.SetServerName("Venue \xD0\x96 PC");
    host.Engine.SetDataPort(4050);

    // Strangers first: a discovery request, an unexpected datagram (answered
    // with a reset), a reset (not answered), one too short.
    const TRudpAddress stranger{0x0A000009, 7000};
    host.Engine.DiscoveryReceived(TReliableUdp::DiscoveryRequest(), {0xC0A80114, 4000});
    host.Engine.DatagramReceived(Dg(11, 22, rudp::FlagData, "abc"), stranger);
    host.Engine.DatagramReceived(Dg(11, 22, rudp::FlagRst), stranger);
    host.Engine.DatagramReceived(QByteArray("\x01\x02\x03", 3), stranger);

    // Kit A opens its stream, repeats its SYN and confirms.
    TKit a{host, {0xC0A80114, 50001}, 1000};
    a.Syn();
    host.Tick += 3;
    a.Syn();
    host.Tick += 4;
    a.Confirm();
    QCOMPARE(host.Confirmed.size(), 1);
    const IProtoConnection conA = host.Confirmed[0];

    // Every received command with a payload, one frame per datagram, the
    // acknowledgements going out on the timer; the clock crosses 01:00 UTC.
    uint32_t seed = 1;
    for (const TTaggerCommandInfo &cmd : TaggerRecvCommands()) {
        QByteArray payload;
        if (cmd.MessageClass) {
            const QString name = QString::fromLatin1(cmd.MessageClass).mid(1).chopped(7);
            const catalogue::TCase *c = catalogue::FindCase(name);
            QVERIFY2(c, cmd.MessageClass);
            payload = c->MakeFilled(seed++)->ToByteArray();
        }
        const QByteArray frame = Frame(cmd.Id, payload);
        if (frame.size() > 500)
            continue;
        a.Data(frame);
        Advance(host, 61);
    }
    // Texts that are not UTF-8, every escaped character, and a frame split
    // across datagrams.
    {
        auto hello = NewHelloFromDevMessage();
        hello->SetFirmwareVer(QByteArray("\x00\xFFz", 3));
        hello->SetDeviceId(-7);
        const QByteArray frame = Frame(1, hello->ToByteArray());
        a.Data(frame.left(3));
        Advance(host, 2);
        a.Data(frame.mid(3));
        Advance(host, 61);
        auto ap = NewEspConnectToApMessage();
        ap->SetNet(QByteArray("q\"b\\s/t\tn\nr\rb\bz\x00o\x01x\x02\x1F\x7F\xD0\x96\xF0\x9F\x98\x80", 28));
        ap->SetPassword("secret");
        a.Data(Frame(1001, ap->ToByteArray()));
        ap->SetNet(QByteArray("bad \xFF\xC3( \xED\xA0\x80 \xF4\x90\x80\x80 \xC0\xAF \xE2\x82 end", 26));
        a.Data(Frame(1002 - 1, ap->ToByteArray()));
        ap->SetNet("\xEF\xBB\xBF" "BOM, U+FFFE \xEF\xBF\xBE, U+10FFFF \xF4\x8F\xBF\xBF");
        a.Data(Frame(1001, ap->ToByteArray()));
        Advance(host, 61);
    }
    // An unknown command, one that does not parse, several in one datagram.
    a.Data(Frame(9999, "\x01\x02"));
    a.Data(Frame(1, QByteArray::fromHex("0880")));
    a.Data(Frame(7, {}) + Frame(7, {}) + Frame(22, QByteArray::fromHex("0805")));
    Advance(host, 61);

    // The program sends every command with its payload filled (or the
    // error that it cannot), the kit acknowledging as it goes.
    seed = 100;
    for (const TTaggerCommandInfo &cmd : TaggerSendCommands()) {
        IMessage msg;
        if (cmd.Factory && cmd.MessageClass) {
            const QString name = QString::fromLatin1(cmd.MessageClass).mid(1).chopped(7);
            if (const catalogue::TCase *c = catalogue::FindCase(name))
                msg = c->MakeFilled(seed++);
        }
        try {
            conA->SendCmd(cmd.Id, msg);
        } catch (const std::exception &) {
        }
        Advance(host, 5);
        a.Data({});
        Advance(host, 1);
    }
    {
        auto big = NewHelloFromDevMessage();
        big->SetFirmwareVer(QByteArray(600, 'x'));
        QVERIFY_THROWS_EXCEPTION(std::exception, conA->SendCmd(3, big));
    }
    // A send the kit does not acknowledge goes again, twice; then a
    // repeated and an out-of-range datagram of the kit.
    conA->SendCmd(7);
    Advance(host, 5);
    Advance(host, 100);
    Advance(host, 100);
    a.Data({});
    const quint16 oldSeq = quint16(a.Seq - 4);
    a.Raw(Dg(oldSeq, a.AckAll(), rudp::FlagData, Frame(7, {}) + Frame(7, {})));
    a.Raw(Dg(quint16(a.Seq + 40), a.AckAll(), rudp::FlagData, Frame(7, {})));
    Advance(host, 61);
    // A send that the system refuses.
    host.RefuseSends = true;
    conA->SendCmd(7);
    Advance(host, 5);
    host.RefuseSends = false;
    Advance(host, 100);
    a.Data({});

    // Kit B resets its stream; kit C opens and never confirms; kit D sends
    // a frame longer than allowed.
    TKit b{host, {0xC0A80115, 50002}, 2000};
    b.Syn();
    b.Confirm();
    b.Data(Frame(7, {}));
    b.Raw(Dg(b.Seq, b.AckAll(), rudp::FlagRst));
    TKit c{host, {0xC0A80116, 50003}, 3000};
    c.Syn();
    TKit d{host, {0xC0A80117, 50004}, 4000};
    d.Syn();
    d.Confirm();
    d.Data(Frame(1, QByteArray(600, 'x')).left(400));
    // A new SYN from kit A's address while it is connected.
    a.Syn();
    Advance(host, 10);

    // Later, just before local midnight, kit E opens; everyone else falls
    // silent and is dropped after a minute, across midnight.
    FWallBase += QDateTime(QDate(2026, 3, 29), QTime(23, 59, 30, 0)).toMSecsSinceEpoch() - ProtoLogNow();
    TKit e{host, {0xC0A80118, 50005}, 5000};
    e.Syn();
    e.Confirm();
    e.Data(Frame(7, {}));
    Advance(host, 200);
    for (int i = 0; i < 7; ++i)
        Advance(host, 10000);
    QCOMPARE(host.Engine.Count(), 0);
    host.SetLogEnabled(false);
    host.Confirmed.clear();
}

void TestProtoServerV2Logs::sessionLogsAreByteExact()
{
    QTemporaryDir dir;
    PlaySession(dir.path());
    const QMap<QString, QByteArray> written = ReadFolder(dir.path());
    QVERIFY(written.size() >= 6);

    if (qEnvironmentVariableIntValue("TLX_WRITE_GOLDEN") == 1) {
        QDir(cGoldenDir).removeRecursively();
        QVERIFY(QDir().mkpath(cGoldenDir));
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            QFile f(cGoldenDir + u'/' + it.key());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(it.value());
        }
        QSKIP("golden files written");
    }

    const QMap<QString, QByteArray> golden = ReadFolder(cGoldenDir);
    QCOMPARE(written.keys(), golden.keys());
    for (auto it = golden.cbegin(); it != golden.cend(); ++it) {
        const QList<QByteArray> want = it.value().split('\n');
        const QList<QByteArray> got = written.value(it.key()).split('\n');
        for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
            if (want[i] != got[i])
                QFAIL(qPrintable(QStringLiteral("%1 line %2:\n got  %3\n want %4")
                                     .arg(it.key())
                                     .arg(i + 1)
                                     .arg(QString::fromUtf8(got[i]), QString::fromUtf8(want[i]))));
        QCOMPARE(got.size(), want.size());
        QCOMPARE(written.value(it.key()), it.value());
    }
}

QTEST_GUILESS_MAIN(TestProtoServerV2Logs)
#include "test_proto_server_v2_logs.moc"

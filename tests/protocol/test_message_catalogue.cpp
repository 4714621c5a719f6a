// Every message class of the device protocol: a round trip of each with
// every field set, its JSON keys against its field table, and the byte
// strings that the devices' documentation gives, written out here.

#include "support_message_catalogue.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <cstring>

using namespace tlx;
using catalogue::TCase;

using TBuild = std::function<IMessage()>;
Q_DECLARE_METATYPE(TBuild)

namespace {

using catalogue::AllCases;

const TCase &CaseOf(const QString &AName)
{
    const TCase *c = catalogue::FindCase(AName);
    if (!c)
        qFatal("no message %s", qPrintable(AName));
    return *c;
}

// Decodes AData into a fresh message of the class; false when the reader
// set its error or left bytes unread.
bool Decode(const IMessage &AMsg, const QByteArray &AData)
{
    TProtoBuffer buf;
    InitProtoBuffer(buf, AData.constData(), int(AData.size()));
    AMsg->ReadFromBuffer(buf);
    return !buf.Error && buf.BufPtr == buf.BufEnd;
}

QByteArray Hex(const char *AHex)
{
    return QByteArray::fromHex(AHex);
}

template <class M, class F> TBuild Build(M (*AFactory)(), F ASet)
{
    return [AFactory, ASet] {
        auto m = AFactory();
        ASet(*m);
        return IMessage(m);
    };
}

} // namespace

class TestMessageCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void catalogueIsComplete();
    void roundTrip_data();
    void roundTrip();
    void emptyMessage_data();
    void emptyMessage();
    void documentedBytes_data();
    void documentedBytes();
    void receivedBytes_data();
    void receivedBytes();
    void settingsFromKitSurviveUnchanged();
    void listsKeepTheirOrder();
    void listElementCutShortStaysInList();
    void enumOutsideMembersIsKept();
    void passwordNeverInJson_data();
    void passwordNeverInJson();
    void modeSettingsTable_data();
    void modeSettingsTable();
    void modeWithoutSettings_data();
    void modeWithoutSettings();
};

void TestMessageCatalogue::catalogueIsComplete()
{
    // 17 + 14 + 6 + 3 + 26 + 8 + 12 classes, each once.
    QCOMPARE(int(AllCases().size()), 86);
    QSet<QString> names;
    for (const auto &c : AllCases())
        names.insert(c.Name);
    QCOMPARE(int(names.size()), 86);
}

void TestMessageCatalogue::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &c : AllCases())
        QTest::newRow(qPrintable(c.Name)) << c.Name;
}

void TestMessageCatalogue::roundTrip()
{
    QFETCH(QString, name);
    const TCase &c = CaseOf(name);

    const IMessage sent = c.MakeFilled(1);
    QCOMPARE(QString::fromLatin1(sent->ClassName()), QStringLiteral("T") + name + QStringLiteral("Message"));
    const QByteArray bytes = sent->ToByteArray();
    QCOMPARE(uint32_t(bytes.size()), sent->GetMessageSize());
    QVERIFY(!bytes.isEmpty());

    const IMessage got = c.MakeEmpty();
    QVERIFY(Decode(got, bytes));
    QString why;
    QVERIFY2(c.Same(*sent, *got, why), qPrintable(QStringLiteral("field differs: ") + why));
    QCOMPARE(got->ToByteArray(), bytes);

    // Every field is set, so both renderings list every key of the table,
    // in table order, and are valid JSON.
    for (bool full : {true, false}) {
        const QString json = got->ToJson(full);
        QCOMPARE(catalogue::TopLevelKeys(json), c.Keys);
        QJsonParseError err;
        QJsonDocument::fromJson(json.toUtf8(), &err);
        QVERIFY2(err.error == QJsonParseError::NoError, qPrintable(json));
        QCOMPARE(json, sent->ToJson(full));
    }
}

void TestMessageCatalogue::emptyMessage_data()
{
    roundTrip_data();
}

void TestMessageCatalogue::emptyMessage()
{
    QFETCH(QString, name);
    const TCase &c = CaseOf(name);
    const IMessage m = c.MakeEmpty();
    QCOMPARE(m->GetMessageSize(), 0u);
    QCOMPARE(m->ToByteArray(), QByteArray());
    QCOMPARE(m->ToJson(false), QStringLiteral("{}"));
    QCOMPARE(catalogue::TopLevelKeys(m->ToJson(true)), c.Keys);
}

void TestMessageCatalogue::documentedBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TBuild>("build");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("json");  // with AFullObj false; empty: not checked

    QTest::newRow("hello") << "HelloFromDev" << Build(&NewHelloFromDevMessage, [](THelloFromDevMessage &m) {
        m.SetDeviceId(5);
        m.SetDevtype(TAGER);
        m.SetSerialNumber(1000);
    }) << Hex("08053801 40E807") << R"({"device_id":5,"devtype":1,"SerialNumber":1000})";
    QTest::newRow("resume start") << "StartGame" << Build(&NewStartGameMessage, [](TStartGameMessage &) {})
                                  << QByteArray() << "{}";
    QTest::newRow("silent start") << "StartGame" << Build(&NewStartGameMessage, [](TStartGameMessage &m) {
        m.SetSilent(true);
        m.SetGameId(12346);
    }) << Hex("0801 10BA60") << R"({"silent":true,"game_id":12346})";
    QTest::newRow("brightness display only") << "SetBrightnes" << Build(&NewSetBrightnesMessage, [](TSetBrightnesMessage &m) {
        m.SetSetDisplayBrightness(50);
    }) << Hex("1032") << R"({"set_display_brightness":50})";
    QTest::newRow("sound info") << "SoundInfo" << Build(&NewSoundInfoMessage, [](TSoundInfoMessage &m) {
        m.SetName("A");
        m.SetFilename("B");
    }) << Hex("0A0141 1A0142") << R"({"name":"A","filename":"B"})";
    QTest::newRow("sounds info empty") << "SoundsInfoResponce"
                                       << Build(&NewSoundsInfoResponceMessage, [](TSoundsInfoResponceMessage &) {})
                                       << QByteArray() << "{}";

    QTest::newRow("settings team yellow") << "SettingsTulex25" << Build(&NewSettingsTulex25Message, [](TSettingsTulex25Message &m) {
        m.SetTeamColor(2);
    }) << Hex("C80202") << R"({"team_color":2})";
    QTest::newRow("settings team red") << "SettingsTulex25"
                                       << Build(&NewSettingsTulex25Message, [](TSettingsTulex25Message &m) { m.SetTeamColor(0); })
                                       << QByteArray() << "{}";
    QTest::newRow("settings lumbago") << "SettingsTulex25" << Build(&NewSettingsTulex25Message, [](TSettingsTulex25Message &m) {
        m.SetLumbago(true);
    }) << Hex("880301") << R"({"lumbago":true})";
    QTest::newRow("change colour red") << "ChangeColor"
                                       << Build(&NewChangeColorMessage, [](TChangeColorMessage &m) { m.SetColor(0); })
                                       << QByteArray() << "{}";

    QTest::newRow("stack corrupted") << "StackState"
                                     << Build(&NewStackStateMessage, [](TStackStateMessage &m) { m.SetIsCorrupted(true); })
                                     << Hex("0801") << R"({"is_corrupted":true})";
    QTest::newRow("stack fine") << "StackState"
                                << Build(&NewStackStateMessage, [](TStackStateMessage &m) { m.SetIsCorrupted(false); })
                                << QByteArray() << "{}";
    QTest::newRow("buffers state") << "BuffersState"
                                   << Build(&NewBuffersStateMessage, [](TBuffersStateMessage &m) { m.SetState(1); })
                                   << Hex("0D01000000") << R"({"state":1})";
    QTest::newRow("some data") << "SomeData" << Build(&NewSomeDataMessage, [](TSomeDataMessage &m) {
        m.SetValue(1);
        m.SetData(Hex("0102"));
        m.SetIsEcho(true);
    }) << Hex("0801 12020102 1801") << R"({"value":1,"data":"0102","is_echo":true})";

    QTest::newRow("firmware task reply") << "StmFirmwareTaskReply" << Build(&NewStmFirmwareTaskReplyMessage, [](TStmFirmwareTaskReplyMessage &m) {
        m.SetTaskId(1);
        m.SetStatus(-1);
        m.SetDevId(2);
    }) << Hex("0801 10FFFFFFFF0F 1802") << R"({"task_id":1,"status":-1,"dev_id":2})";
    QTest::newRow("version reply empty") << "StmVersionReply"
                                         << Build(&NewStmVersionReplyMessage, [](TStmVersionReplyMessage &) {})
                                         << QByteArray() << "{}";

    QTest::newRow("ammo inactivity") << "SettingsAmmoMode" << Build(&NewSettingsAmmoModeMessage, [](TSettingsAmmoModeMessage &m) {
        m.SetInactivityPeriod(10);
    }) << Hex("400A") << R"({"inactivity_period":10})";
    QTest::newRow("game station radiation") << "SettingsRadiationOrMedicineMode"
                                            << Build(&NewSettingsRadiationOrMedicineModeMessage,
                                                     [](TSettingsRadiationOrMedicineModeMessage &m) { m.SetMode(6); })
                                            << Hex("0806") << R"({"mode":6})";
    QTest::newRow("multi-function radiation") << "SettingsRadiationOrMedicineMode"
                                              << Build(&NewSettingsRadiationOrMedicineModeMessage,
                                                       [](TSettingsRadiationOrMedicineModeMessage &m) { m.SetMode(2); })
                                              << Hex("0802") << R"({"mode":2})";
    QTest::newRow("base reactivation") << "SettingsBazeMode" << Build(&NewSettingsBazeModeMessage, [](TSettingsBazeModeMessage &m) {
        m.SetCanToReactive(true);
    }) << Hex("3001") << R"({"can_to_reactive":true})";
    QTest::newRow("capture by time reactivation") << "SettingsTimeCapture"
                                                  << Build(&NewSettingsTimeCaptureMessage,
                                                           [](TSettingsTimeCaptureMessage &m) { m.SetCanToReactive(true); })
                                                  << Hex("2001") << R"({"can_to_reactive":true})";
    QTest::newRow("flag raising health") << "SettingsCaptureFlag"
                                         << Build(&NewSettingsCaptureFlagMessage,
                                                  [](TSettingsCaptureFlagMessage &m) { m.SetCpHealth(3); })
                                         << Hex("0803") << R"({"cp_health":3})";
    QTest::newRow("settings all zero") << "SettingsBombMode"
                                       << Build(&NewSettingsBombModeMessage, [](TSettingsBombModeMessage &) {})
                                       << QByteArray() << "{}";
    QTest::newRow("current health") << "CurrentHealth" << Build(&NewCurrentHealthMessage, [](TCurrentHealthMessage &m) {
        m.SetCurrentHealthRedTeam(0);
        m.SetCurrentHealthBlueTeam(5);
        m.SetCurrentHealthYellowTeam(0);
        m.SetCurrentHealthGreenTeam(7);
    }) << Hex("1005 2007") << R"({"current_health_blue_team":5,"current_health_green_team":7})";
    QTest::newRow("no team") << "WinTeamColor"
                             << Build(&NewWinTeamColorMessage, [](TWinTeamColorMessage &m) { m.SetWinTeam(-1); })
                             << Hex("08FFFFFFFF0F") << R"({"win_team":-1})";
    QTest::newRow("hold time keys") << "TimeHoldByTeam" << Build(&NewTimeHoldByTeamMessage, [](TTimeHoldByTeamMessage &m) {
        m.SetHoldTimeYelowTeam(9);
    }) << Hex("1809") << R"({"hold_time_yelow_team":9})";
    QTest::newRow("flag taken keys") << "FlagTaken" << Build(&NewFlagTakenMessage, [](TFlagTakenMessage &m) {
        m.SetIdFlag(1);
        m.SetIdTag(12);
    }) << Hex("0801 100C") << R"({"ID_flag":1,"ID_tag":12})";
    QTest::newRow("respawn keys") << "SettingsRespawnMode" << Build(&NewSettingsRespawnModeMessage, [](TSettingsRespawnModeMessage &m) {
        m.SetGiveCommadnsOnColor(1);
        m.SetTeamColorOperate(4);
    }) << Hex("1801 2004") << R"({"give_commadns_on_color":1,"team_color_operate":4})";

    QTest::newRow("radiation code key") << "SettingsRandomMode"
                                        << Build(&NewSettingsRandomModeMessage,
                                                 [](TSettingsRandomModeMessage &m) { m.SetNumberHealthRadTakeCode(1); })
                                        << Hex("2001") << R"({"number_health_RAD_take_code":1})";
    QTest::newRow("body front key") << "DiffDamage"
                                    << Build(&NewDiffDamageMessage, [](TDiffDamageMessage &m) { m.SetDamagePercentBodyFfront(100); })
                                    << Hex("1864") << R"({"damagePercent_bodyFfront":100})";
    QTest::newRow("sub-GHz percent") << "StatusSubGhz"
                                     << Build(&NewStatusSubGhzMessage, [](TStatusSubGhzMessage &m) { m.SetPrecentNotConfirm(10); })
                                     << Hex("2D0A000000") << R"({"precent_not_confirm":10})";

    QTest::newRow("join network") << "EspConnectToAp"
                                  << Build(&NewEspConnectToApMessage, [](TEspConnectToApMessage &m) { m.SetNet("abc"); })
                                  << Hex("0A03616263") << R"({"net":"abc"})";
    QTest::newRow("udp datagram") << "EspSendByUdp" << Build(&NewEspSendByUdpMessage, [](TEspSendByUdpMessage &m) {
        m.SetPort(4000);
        m.SetData(Hex("01020AFF"));
    }) << Hex("10A01F 1A0401020AFF") << R"({"port":4000,"data":"01020AFF"})";
    QTest::newRow("tcp ip unsigned") << "EspConnectToTcp"
                                     << Build(&NewEspConnectToTcpMessage, [](TEspConnectToTcpMessage &m) { m.SetIp(0xFFFFFFFFu); })
                                     << Hex("08FFFFFFFF0F") << R"({"ip":4294967295})";

    QTest::newRow("list sound folder") << "StmLsDir"
                                       << Build(&NewStmLsDirMessage, [](TStmLsDirMessage &m) { m.SetPath("snd/en/"); })
                                       << Hex("0A07736E642F656E2F") << R"({"path":"snd\/en\/"})";
    QTest::newRow("finish file") << "StmWriteFile" << Build(&NewStmWriteFileMessage, [](TStmWriteFileMessage &m) {
        m.SetFilename("snd/en/a");
        m.SetFlags(4);
    }) << Hex("0A08736E642F656E2F61 2004") << R"({"filename":"snd\/en\/a","flags":4})";
    QTest::newRow("first block") << "StmWriteFile" << Build(&NewStmWriteFileMessage, [](TStmWriteFileMessage &m) {
        m.SetFilename("snd/en/a");
        m.SetOffset(0);
        m.SetData(Hex("AA55"));
        m.SetFlags(2);
    }) << Hex("0A08736E642F656E2F61 1A02AA55 2002") << QString();
    QTest::newRow("listing empty") << "StmLsDirReply"
                                   << Build(&NewStmLsDirReplyMessage, [](TStmLsDirReplyMessage &) {})
                                   << QByteArray() << "{}";
    QTest::newRow("listing two files") << "StmLsDirReply" << Build(&NewStmLsDirReplyMessage, [](TStmLsDirReplyMessage &m) {
        auto a = NewStmDirReplyMessage();
        a->SetFilename("snd/en/1");
        a->SetSize(300);
        a->SetPageIx(7);
        auto b = NewStmDirReplyMessage();
        b->SetFilename("snd/en/2");
        m.GetFiles() << a << b;
    }) << Hex("120F 0A08736E642F656E2F31 10AC02 1807  120A 0A08736E642F656E2F32")
       << R"({"files":[{"filename":"snd\/en\/1","size":300,"page_ix":7},{"filename":"snd\/en\/2"}]})";
    QTest::newRow("md5") << "StmCalcMd5Reply" << Build(&NewStmCalcMd5ReplyMessage, [](TStmCalcMd5ReplyMessage &m) {
        m.SetChecksum(Hex("00112233445566778899AABBCCDDEEFF"));
    }) << Hex("0A10 00112233445566778899AABBCCDDEEFF") << R"({"checksum":"00112233445566778899AABBCCDDEEFF"})";
    QTest::newRow("fs info unsigned") << "StmFsInfoReply" << Build(&NewStmFsInfoReplyMessage, [](TStmFsInfoReplyMessage &m) {
        m.SetStatus(-2);
        m.SetTotalBytes(0xFFFFFFFFu);
    }) << Hex("08FEFFFFFF0F 10FFFFFFFF0F") << R"({"status":-2,"totalBytes":4294967295})";
}

void TestMessageCatalogue::documentedBytes()
{
    QFETCH(QString, name);
    QFETCH(TBuild, build);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, json);

    const IMessage m = build();
    QCOMPARE(m->ToByteArray().toHex(' '), bytes.toHex(' '));
    if (!json.isEmpty())
        QCOMPARE(m->ToJson(false), json);

    // The same bytes read back give the same message.
    const IMessage back = CaseOf(name).MakeEmpty();
    QVERIFY(Decode(back, bytes));
    QString why;
    QVERIFY2(CaseOf(name).Same(*m, *back, why), qPrintable(why));
}

void TestMessageCatalogue::receivedBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("json");

    // Field numbers the tables leave out are skipped, the rest is read.
    QTest::newRow("kit stat unused fields") << "StatFromKit" << Hex("0805 1003 7001 7802 3806")
                                            << R"({"kills":3,"current_health":6})";
    QTest::newRow("weapon field 27") << "WeaponSettings" << Hex("D80105 E00107") << R"({"auto_power_off_time":7})";
    QTest::newRow("sub-GHz fixed32") << "StatusSubGhz" << Hex("2D0A000000") << R"({"precent_not_confirm":10})";
    QTest::newRow("sub-GHz as varint") << "StatusSubGhz" << Hex("280A 0803") << R"({"dev_id_slave":3})";
    QTest::newRow("buffers as varint") << "BuffersState" << Hex("0801") << "{}";
    QTest::newRow("ammo field 7") << "SettingsAmmoMode" << Hex("3805 400A") << R"({"inactivity_period":10})";
    QTest::newRow("sound info field 2") << "SoundInfo" << Hex("120141 1A0142") << R"({"filename":"B"})";
    QTest::newRow("boolean 2") << "SettingsBazeMode" << Hex("3002") << R"({"can_to_reactive":true})";
    QTest::newRow("ten-byte negative") << "WinTeamColor" << Hex("08FFFFFFFFFFFFFFFFFF01") << R"({"win_team":-1})";
    QTest::newRow("listing other field") << "StmLsDirReply" << Hex("1A0141 0863") << R"({"status":99})";
    QTest::newRow("write reply") << "StmWriteFileReply" << Hex("0863 1080 01") << R"({"status":99,"written":128})";
}

void TestMessageCatalogue::receivedBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, json);
    const IMessage m = CaseOf(name).MakeEmpty();
    QVERIFY(Decode(m, bytes));
    QCOMPARE(m->ToJson(false), json);
}

void TestMessageCatalogue::settingsFromKitSurviveUnchanged()
{
    // A kit's report with the fields the program never sets (kit_tick and
    // 44 to 49) goes back exactly as it came.
    const QByteArray fromKit = Hex("1001 9001E807 C80203 E00201 E80201 F00203 F80204 800305 880301");
    auto m = NewSettingsTulex25Message();
    QVERIFY(Decode(m, fromKit));
    QCOMPARE(m->GetKitTick(), 1000);
    QCOMPARE(m->GetTeamColor(), 3);
    QVERIFY(m->GetExplosionWave());
    QVERIFY(m->GetExplosion());
    QCOMPARE(m->GetExplosionPowerIr(), 3u);
    QCOMPARE(m->GetBlastAttenuation(), 4u);
    QCOMPARE(m->GetMultiplierImpacts(), 5u);
    QVERIFY(m->GetLumbago());
    QCOMPARE(m->ToByteArray().toHex(' '), fromKit.toHex(' '));

    // And every field of a fully set message survives a decode/encode.
    const TCase &c = CaseOf(QStringLiteral("SettingsTulex25"));
    QCOMPARE(c.Keys.size(), 47);
    const IMessage full = c.MakeFilled(3);
    const IMessage copy = c.MakeEmpty();
    QVERIFY(Decode(copy, full->ToByteArray()));
    QCOMPARE(copy->ToByteArray(), full->ToByteArray());
}

void TestMessageCatalogue::listsKeepTheirOrder()
{
    auto m = NewSoundsInfoResponceMessage();
    for (const char *n : {"one", "two"}) {
        auto e = NewSoundInfoMessage();
        e->SetName(n);
        m->GetInfo().append(e);
    }
    const QByteArray bytes = m->ToByteArray();
    QCOMPARE(bytes.toHex(' '), Hex("0A05 0A036F6E65 0A05 0A0374776F").toHex(' '));

    auto back = NewSoundsInfoResponceMessage();
    QVERIFY(Decode(back, bytes));
    QCOMPARE(back->GetInfo().size(), 2);
    QCOMPARE(back->GetInfo()[0]->GetName(), QByteArray("one"));
    QCOMPARE(back->GetInfo()[1]->GetName(), QByteArray("two"));

    // A second list field appends; it does not replace.
    QVERIFY(Decode(back, bytes));
    QCOMPARE(back->GetInfo().size(), 4);
}

void TestMessageCatalogue::listElementCutShortStaysInList()
{
    // The second element claims five bytes where one is left.
    auto m = NewStmLsDirReplyMessage();
    TProtoBuffer buf;
    const QByteArray bytes = Hex("1202 1007 1205 10");
    InitProtoBuffer(buf, bytes.constData(), int(bytes.size()));
    m->ReadFromBuffer(buf);
    QVERIFY(buf.Error);
    QCOMPARE(m->GetFiles().size(), 2);
    QCOMPARE(m->GetFiles()[0]->GetSize(), 7u);
    QCOMPARE(m->GetFiles()[1]->GetSize(), 0u);
    QCOMPARE(m->GetFiles()[1]->GetFilename(), QByteArray());
}

void TestMessageCatalogue::enumOutsideMembersIsKept()
{
    // 268 on the wire keeps its low byte, 12: no member, and no manager
    // serves it; the value is carried, not mapped.
    auto m = NewHelloFromDevMessage();
    QVERIFY(Decode(m, Hex("388C02")));
    QCOMPARE(int(m->GetDevtype()), 12);
    QCOMPARE(m->ToJson(false), QStringLiteral(R"({"devtype":12})"));
    QCOMPARE(m->ToByteArray().toHex(' '), Hex("380C").toHex(' '));

    auto w = NewWeaponSettingsMessage();
    QVERIFY(Decode(w, Hex("28FF01")));
    QCOMPARE(int(w->GetTypeDamageWeapon1()), 255);
}

void TestMessageCatalogue::passwordNeverInJson_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("short") << QByteArray("q");
    QTest::newRow("word") << QByteArray("secret");
    QTest::newRow("long") << QByteArray("correct horse battery staple");
    QTest::newRow("utf-8") << QByteArray("\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C");
}

void TestMessageCatalogue::passwordNeverInJson()
{
    QFETCH(QByteArray, password);
    auto m = NewEspConnectToApMessage();
    m->SetNet("abc");
    m->SetPassword(password);

    // On the wire the password is exactly the bytes set.
    const QByteArray bytes = m->ToByteArray();
    QCOMPARE(bytes, Hex("0A03616263 12") + char(password.size()) + password);
    auto back = NewEspConnectToApMessage();
    QVERIFY(Decode(back, bytes));
    QCOMPARE(back->GetPassword(), password);

    // In the JSON text one mask, whatever the password.
    for (bool full : {true, false}) {
        const QString json = back->ToJson(full);
        QCOMPARE(json, QStringLiteral(R"({"net":"abc","password":"********"})"));
        QVERIFY(!json.toUtf8().contains(password));
        QVERIFY(!json.contains(QString::fromLatin1(password.toHex()), Qt::CaseInsensitive));
    }

    auto empty = NewEspConnectToApMessage();
    empty->SetNet("abc");
    QCOMPARE(empty->ToJson(true), QStringLiteral(R"({"net":"abc","password":""})"));
    QCOMPARE(empty->ToJson(false), QStringLiteral(R"({"net":"abc"})"));

    // The filled catalogue message too: no secret of the table in its text.
    for (const auto &c : AllCases())
        for (const auto &s : c.Secrets)
            QVERIFY(!c.MakeFilled(1)->ToJson(true).toUtf8().contains(s));
}

void TestMessageCatalogue::modeSettingsTable_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("mode");
    QTest::addColumn<uint>("command");
    QTest::addColumn<QString>("message");

    // Multi-function device (it reports itself as miniQV).
    QTest::newRow("Dravik respawn") << int(miniQV) << 1 << 52u << "TSettingsRespawnModeMessage";
    QTest::newRow("Dravik radiation") << int(miniQV) << 2 << 51u << "TSettingsRadiationOrMedicineModeMessage";
    QTest::newRow("Dravik first aid") << int(miniQV) << 3 << 51u << "TSettingsRadiationOrMedicineModeMessage";
    QTest::newRow("Dravik random") << int(miniQV) << 4 << 56u << "TSettingsRandomModeMessage";
    QTest::newRow("Dravik base") << int(miniQV) << 5 << 55u << "TSettingsBazeModeMessage";
    QTest::newRow("Dravik arsenal") << int(miniQV) << 6 << 53u << "TSettingsAmmoModeMessage";
    QTest::newRow("Dravik flag") << int(miniQV) << 7 << 68u << "TSettingsCtfModeMessage";
    QTest::newRow("Dravik bonus") << int(miniQV) << 8 << 57u << "TSettingsBonusModeMessage";
    // Control point.
    QTest::newRow("KTK capture by time") << int(KTK) << 1 << 58u << "TSettingsTimeCaptureMessage";
    QTest::newRow("KTK capture by shots") << int(KTK) << 2 << 59u << "TSettingsCaptureByShotMessage";
    QTest::newRow("KTK tug of war") << int(KTK) << 3 << 60u << "TSettingsTugOfWarMessage";
    QTest::newRow("KTK three teams") << int(KTK) << 4 << 61u << "TSettingsThreePersonMessage";
    QTest::newRow("KTK flag raising") << int(KTK) << 5 << 62u << "TSettingsCaptureFlagMessage";
    // Game station.
    QTest::newRow("QV control point") << int(QV) << 1 << 54u << "TSettingsControlPointMessage";
    QTest::newRow("QV bomb") << int(QV) << 2 << 71u << "TSettingsBombModeMessage";
    QTest::newRow("QV medicine") << int(QV) << 3 << 51u << "TSettingsRadiationOrMedicineModeMessage";
    QTest::newRow("QV ammo") << int(QV) << 4 << 53u << "TSettingsAmmoModeMessage";
    QTest::newRow("QV respawn") << int(QV) << 5 << 52u << "TSettingsRespawnModeMessage";
    QTest::newRow("QV radiation") << int(QV) << 6 << 51u << "TSettingsRadiationOrMedicineModeMessage";
    QTest::newRow("QV base") << int(QV) << 7 << 55u << "TSettingsBazeModeMessage";
}

void TestMessageCatalogue::modeSettingsTable()
{
    QFETCH(int, device);
    QFETCH(int, mode);
    QFETCH(uint, command);
    QFETCH(QString, message);
    const TModeSettingsEntry *e = FindModeSettings(TDevType(device), mode);
    QVERIFY(e);
    QCOMPARE(int(ModeSettingsTable().size()), 20);
    QCOMPARE(e->SendCmd, command);
    QCOMPARE(QString::fromLatin1(e->MessageClass), message);
    // The class named is one of the catalogue.
    const QString name = message.mid(1, message.size() - 1 - int(strlen("Message")));
    QCOMPARE(QString::fromLatin1(CaseOf(name).MakeEmpty()->ClassName()), message);
}

void TestMessageCatalogue::modeWithoutSettings_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("mode");
    QTest::newRow("Dravik none") << int(miniQV) << 0;
    QTest::newRow("KTK none") << int(KTK) << 0;
    QTest::newRow("QV none") << int(QV) << 0;
    QTest::newRow("Dravik past last") << int(miniQV) << 9;
    QTest::newRow("KTK past last") << int(KTK) << 6;
    QTest::newRow("QV past last") << int(QV) << 8;
    QTest::newRow("negative") << int(QV) << -1;
    QTest::newRow("kit") << int(TAGER) << 1;
}

void TestMessageCatalogue::modeWithoutSettings()
{
    QFETCH(int, device);
    QFETCH(int, mode);
    QVERIFY(!FindModeSettings(TDevType(device), mode));
}

QTEST_GUILESS_MAIN(TestMessageCatalogue)
#include "test_message_catalogue.moc"

// The kit manager ticked by hand over recording kit connections in the
// program's device server: connecting, liveness, settings, settings
// reports, battery, identifier changes, flags; then the kits' hit and
// statistics reports into the current-game store and the fake window.

#include "game/manager_tagers.h"

#include "fake_main_form.h"
#include "game_fixture.h"

#include "foundation/log_files.h"
#include "game/control_statistic_box.h"
#include "game/engine_play_station.h"
#include "game/scenariy_manager.h"

#include <QtTest>

#include <limits>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Milliseconds. Well above 0, so a boot time, which is the clock less the kit's tick, differs from
// an unset 0.
constexpr qint64 cStartClock = 1'000'000;

// Names of what the kit was sent, in order. Pings, command 17, are left out so that rows list just
// the commands they are about.
QStringList Seen(const TKitLink &ALink)
{
    QStringList lines;
    for (const auto &s : ALink.Conn->Sent) {
        if (s.Cmd == 17)
            continue;
        lines << QString::fromLatin1(FindTaggerSendCommand(s.Cmd)->LogName);
    }
    return lines;
}

// "health=0 killer=1 …" → a statistics report of this game.
IStatFromKitMessage Report(const QString &AFields, quint32 AGameId)
{
    // Starting values of a kit that plays with health 20. A row therefore names just what differs,
    // and a later word overrides an earlier one or the game number passed in.
    IStatFromKitMessage msg = NewStatFromKitMessage();
    msg->SetGameId(AGameId);
    msg->SetCurrentHealth(20);
    msg->SetGameStatus(1);
    for (const QString &f : AFields.split(u' ', Qt::SkipEmptyParts)) {
        const QString key = f.section(u'=', 0, 0);
        const int v = f.section(u'=', 1).toInt();
        if (key == "health")
            msg->SetCurrentHealth(v);
        else if (key == "killer")
            msg->SetLastKillTagerId(v);
        else if (key == "radiation")
            msg->SetRadiationActive(v != 0);
        else if (key == "game")
            msg->SetGameId(quint32(v));
        else if (key == "team")
            msg->SetTeamColor(v);
        else if (key == "status")
            msg->SetGameStatus(v);
        else if (key == "ammo")
            msg->SetCurrAmmoNumber(v);
        else if (key == "clips")
            msg->SetCurrClipsNumber(v);
        else if (key == "shots")
            msg->SetShotsNumber(v);
        else if (key == "respawns")
            msg->SetRespawns(v);
        else if (key == "kills")
            msg->SetKills(v);
        else if (key == "battery")
            msg->SetBatteryLevel(v);
        else if (key == "cheat")
            msg->SetCheatDetected(v != 0);
        else
            qFatal("unknown report field %s", qPrintable(key));
    }
    return msg;
}

// Turns the short names used in the rows into store parameters; a name that is not in the table
// reads as pspPlayerID.
TTLXPlayerStatisticParamType ParamByName(const QString &AName)
{
    static const QHash<QString, TTLXPlayerStatisticParamType> names = {
        {"ammo", pspOstatokPatronov},  {"clips", pspOstatokOboim},     {"shots", pspVistrelovNumber},
        {"health", pspOstatokGizney},  {"combo", pspCurrKombo},        {"best", pspOldKombo},
        {"respawns", pspVozragdeniy},  {"outs", pspPorageniy},         {"lose", pspLoseFlag},
        {"dealt", pspNanesYrona},      {"received", pspPolucheniyUron}, {"hits", pspShortNumber},
        {"frags", pspFragov},          {"teamhits", pspShotsInPlayerHisTeam}, {"inme", pspShotsInMe},
        {"delivered", pspDeleaveryFlag}, {"captured", pspCaptureFlag},
    };
    return names.value(AName, pspPlayerID);
}

} // namespace

// Messages come in by two ways: Receive() passes them through the device server as from a kit, and
// some tests call the manager's handlers directly. Timers are called tick by tick, and results are
// read from the fake form, the store and each connection's Sent list.
class TestManagerTagers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Kits
    void getTagerComplect_data();
    void getTagerComplect();
    void liveness_data();
    void liveness();
    void aKitBackAfterASilenceHasItsWholeCountdown();
    void twoKitsWithoutSerialNumber();
    void silentKitWithoutConnectionGoesOffline();
    void connectAndDisconnectLines_data();
    void connectAndDisconnectLines();
    void helloOfAnOnlineKitAddsNoLine();
    void pingGoesToEveryConnection();
    void numberWithoutKit_data();
    void numberWithoutKit();
    void hitsByAPlayerWithoutKitAreAWarning_data();
    void hitsByAPlayerWithoutKitAreAWarning();
    void batteryIdentifierChangeAndFlag();
    void defaultsAndBuiltSettings();
    void settingsReport_data();
    void settingsReport();

    // Reports
    void statisticsReport_data();
    void statisticsReport();
    void hitReport_data();
    void hitReport();
    void updateStatisticTagersSumsOverKits();
    void updateStatisticTagersSumsStopAtTheLimits();
    void hitUpdatesAsTheWholeUpdate_data();
    void hitUpdatesAsTheWholeUpdate();
    void reconnectedKit_data();
    void reconnectedKit();
    void panelFollowsTheReports_data();
    void panelFollowsTheReports();

private:
    // Null outside 1..127, so tests that use the result directly must keep to real kit numbers.
    TTLXTagerComplect *Kit(int AID) { return FKits->GetTagerComplect(AID); }
    int Value(int APlayerID, const QString &AName)
    {
        return FStore->GetPlayerStatisticParam(APlayerID, ParamByName(AName)).AsInteger();
    }

    // These objects hold plain pointers to one another: the form knows the scene and the store,
    // and a global knows the kits. That is why cleanup() releases them one by one in a fixed
    // order.
    std::unique_ptr<TProgramHome> FHome;
    std::unique_ptr<TFakeMainForm> FForm;
    std::unique_ptr<TTLXScene> FScene;
    std::unique_ptr<TTLXCurrStatisticBox> FStore;
    std::unique_ptr<TManagerTagersClass> FKits;
    // The manager reads this through the function given to it in init(), so a change moves its
    // time at once.
    qint64 FClock = cStartClock;
    QList<QPair<QString, int>> FEvents;
};

void TestManagerTagers::init()
{
    FHome = std::make_unique<TProgramHome>();
    // The default for each test. Those about the outdoor program set AptNoTulex themselves, and
    // the next init() puts this back.
    SetProgramMode(AptTulex);
    FClock = cStartClock;
    FEvents.clear();
    FForm = std::make_unique<TFakeMainForm>();
    FScene = std::make_unique<TTLXScene>();
    FForm->FScene = FScene.get();
    TStatisticCalcSettings calc;
    // Without the calculating thread the store changes just when a test causes it, so values can
    // be compared right after a report.
    calc.StartCalcThread = false;
    FStore = std::make_unique<TTLXCurrStatisticBox>(calc);
    FForm->CurrGameStatistic = FStore.get();
    FKits = std::make_unique<TManagerTagersClass>(TManagerTagersTimings{0, 0, [this] { return FClock; }});
    SetManagerTagers(FKits.get());
    // The two handlers do the main window's part: they note the event and set or clear the
    // reconnect mark. The next statistics report reads that mark to decide whether the kit has to
    // be caught up.
    FKits->OnComplectConnect = [this](QObject *, int AID) {
        FEvents.append({"connect", AID});
        Kit(AID)->SetReconnect(true);
    };
    FKits->OnComplectDisConnect = [this](QObject *, int AID) {
        FEvents.append({"disconnect", AID});
        Kit(AID)->SetReconnect(false);
    };
}

void TestManagerTagers::cleanup()
{
    // The global pointer is cleared before its object goes, and the kits go before the scene, form
    // and store they report to. The shared server and settings follow, and the temporary home is
    // removed last.
    SetManagerTagers(nullptr);
    FKits.reset();
    FScene.reset();
    FForm.reset();
    FStore.reset();
    FreeManagerProtoServer();
    FreeSettingManagers();
    FHome.reset();
}

// ---- Kits -------------------------------------------------------------------------

void TestManagerTagers::getTagerComplect_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("exists");
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("127") << 127 << true;
    QTest::newRow("128") << 128 << false;
}

void TestManagerTagers::getTagerComplect()
{
    QFETCH(int, id);
    QFETCH(bool, exists);
    QCOMPARE(FKits->HasTagerComplect(id), exists);
    if (exists) {
        QCOMPARE(FKits->GetTagerComplect(id)->ID(), id);
        // Kits exist before anything has connected, so finding one says nothing about its being
        // online.
        QVERIFY(!FKits->GetTagerComplect(id)->Online());
    } else {
        // A lookup outside the range answers null. Raising an exception is left to the message
        // handlers, as numberWithoutKit() shows.
        QCOMPARE(FKits->GetTagerComplect(id), nullptr);
    }
}

void TestManagerTagers::liveness_data()
{
    QTest::addColumn<int>("pingEvery");  // ticks between pings, 0: none
    QTest::addColumn<int>("pingUntil");  // the last tick with a ping
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("online");
    // The countdown holds 60 ticks and the kit goes offline on the one that uses up the last, so
    // 59 silent ticks are the most it survives.
    QTest::newRow("silent 59 ticks") << 0 << 0 << 59 << true;
    QTest::newRow("silent 60 ticks") << 0 << 0 << 60 << false;
    // The longest gap that still works: each ping starts the countdown again with one tick to
    // spare.
    QTest::newRow("a ping every 59 ticks for 10 minutes") << 59 << 600 << 600 << true;
    // The last ping comes just before tick 100, which is the first after it.
    QTest::newRow("pings, then 59 ticks") << 20 << 100 << 158 << true;
    // Counted from tick 100, tick 159 is the sixtieth, so one tick more than in the row above ends
    // the connection.
    QTest::newRow("pings, then 60 ticks") << 20 << 100 << 159 << false;
}

void TestManagerTagers::liveness()
{
    QFETCH(int, pingEvery);
    QFETCH(int, pingUntil);
    QFETCH(int, ticks);
    QFETCH(bool, online);
    const TKitLink link = ConnectKit(5, 105);
    QVERIFY(Kit(5)->Online());
    for (int t = 1; t <= ticks; ++t) {
        // The ping is handed over before the tick of the same number, which decides where the
        // count of silent ticks begins.
        if (pingEvery && t % pingEvery == 0 && t <= pingUntil)
            Receive(link, 7);
        Kit(5)->PingFromTagerComplectTimer();
    }
    QCOMPARE(Kit(5)->Online(), online);
    // Silence does more than mark the kit offline: its connection is closed, and just once.
    QCOMPARE(link.Conn->Closes, online ? 0 : 1);
    QCOMPARE(bool(GetManagerProtoServer()->GetTaggerConnection(5)), online);
    // Panels are stored from 0, so kit 5 is element 4.
    QCOMPARE(FForm->Panels.Panel[4].State, online ? AsOnline : AsOffline);
    // The connect line is always there; going offline adds the second one.
    QCOMPARE(FForm->SystemEvents.Lines.size(), online ? 1 : 2);
}

// Its stream closed after 57 silent ticks; the new hello gives it 60
// ticks again, not the 3 it left with.
void TestManagerTagers::aKitBackAfterASilenceHasItsWholeCountdown()
{
    const TKitLink first = ConnectKit(5, 105);
    for (int t = 1; t <= 57; ++t)
        Kit(5)->PingFromTagerComplectTimer();
    // Closing reaches the manager at once, so the kit is offline before another tick is counted.
    first.Api->Close();
    QVERIFY(!Kit(5)->Online());
    const TKitLink again = ConnectKit(5, 105);
    QVERIFY(Kit(5)->Online());
    // Read before any new tick, so the hello itself must have refilled the countdown.
    QCOMPARE(Kit(5)->PingFromTagerComplectCounter(), 60);
    for (int t = 1; t <= 59; ++t)
        Kit(5)->PingFromTagerComplectTimer();
    QVERIFY(Kit(5)->Online());
    QCOMPARE(again.Conn->Closes, 0);
    // The sixtieth tick since the new hello. The 57 from the first connection must not count
    // towards it.
    Kit(5)->PingFromTagerComplectTimer();
    QVERIFY(!Kit(5)->Online());
    QCOMPARE(again.Conn->Closes, 1);
}

void TestManagerTagers::twoKitsWithoutSerialNumber()
{
    // Both kits report serial number 0, so it cannot tell them apart, and pings and closing have
    // to go by the device number.
    const TKitLink three = ConnectKit(3, 0);
    const TKitLink four = ConnectKit(4, 0);
    for (int t = 1; t <= 60; ++t) {
        // Kit 4 pings at 30 and 60, before the tick of that number, while kit 3 stays silent and
        // runs out on tick 60.
        if (t % 30 == 0)
            Receive(four, 7);
        Kit(3)->PingFromTagerComplectTimer();
        Kit(4)->PingFromTagerComplectTimer();
    }
    QVERIFY(!Kit(3)->Online());
    QCOMPARE(three.Conn->Closes, 1);
    QVERIFY(Kit(4)->Online());
    QCOMPARE(four.Conn->Closes, 0);
    // Closing kit 3 must not remove kit 4's entry, which a search by the shared serial number
    // could do.
    QCOMPARE(GetManagerProtoServer()->GetTaggerConnection(4), four.Api);
}

void TestManagerTagers::silentKitWithoutConnectionGoesOffline()
{
    // Online is set by hand and no connection stands behind it. The timeout then finds nothing to
    // close and still has to take the kit offline.
    Kit(8)->SetOnline(true);
    for (int t = 0; t < 60; ++t)
        Kit(8)->PingFromTagerComplectTimer();
    QVERIFY(!Kit(8)->Online());
    QCOMPARE(FForm->Panels.Panel[7].State, AsOffline);
    // The countdown is full again and does not stay at 0, ready for the next connection.
    QCOMPARE(Kit(8)->PingFromTagerComplectCounter(), 60);
}

void TestManagerTagers::connectAndDisconnectLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("kind");
    QTest::newRow("Tager") << int(TAGER) << "Tager";
    QTest::newRow("RK_7") << int(RK_7) << "RK_7";
    QTest::newRow("VANTO") << int(VANTO) << "VANTO";
    QTest::newRow("SKR") << int(SKR) << "SKR";
}

void TestManagerTagers::connectAndDisconnectLines()
{
    QFETCH(int, type);
    QFETCH(QString, kind);
    // The log is sent to a file in the temporary home so that it can be read back at the end.
    QVERIFY(GetLogFile()->SetFileName(FHome->Path() + QStringLiteral("Logs/kits.log")));
    FClock = 500'000;
    // The address is one number with the first part in its highest byte: C0, A8, 0A and 07 are
    // 192, 168, 10 and 7.
    const TKitLink link = ConnectKit(12, 4711, TDevType(type), 1234, 0xC0A80A07);
    TTLXTagerComplect *kit = Kit(12);
    QVERIFY(kit->Online());
    QCOMPARE(kit->IP_client_Socket(), QStringLiteral("192.168.10.7"));
    QCOMPARE(kit->DeviceVersion(), QStringLiteral("2.5.7"));
    QCOMPARE(kit->TypeTager(), kind);
    QCOMPARE(kit->SerialNumber(), 4711);
    // The kit says how long it has been running, and the clock at the hello less that is its boot
    // time: 500000 - 1234 = 498766.
    QCOMPARE(kit->BootTime(), qint64(500'000 - 1234));
    // Set by the connect handler from init(), which shows that the manager has called it.
    QVERIFY(kit->Reconnect());
    QCOMPARE(FForm->SystemEvents.Lines,
             QStringList{QStringLiteral("Подключился комплект ID:12 (IP: 192.168.10.7) ver. 2.5.7  Сменить тип: ") + kind});
    QCOMPARE(FForm->Panels.Panel[11].State, AsOnline);
    QCOMPARE(FForm->Panels.Panel[11].Version, QStringLiteral("2.5.7"));
    // No settings were built for this kit, so the panel shows the colour they start with.
    QCOMPARE(FForm->Panels.Panel[11].CommandType, CtRed);

    link.Api->Close();
    QVERIFY(!kit->Online());
    QVERIFY(!kit->Reconnect());
    // The address is gone from the kit, but the disconnect line still names it, so the text has to
    // be made before the address is dropped.
    QCOMPARE(kit->IP_client_Socket(), QString());
    QCOMPARE(FForm->SystemEvents.Lines.value(1), QStringLiteral("Отключился комплект ID:12 (IP: 192.168.10.7)"));
    QCOMPARE(FEvents, (QList<QPair<QString, int>>{{"connect", 12}, {"disconnect", 12}}));
    QCOMPARE(FForm->Panels.Panel[11].State, AsOffline);
    // An offline panel shows no team, whatever the kit's settings say.
    QCOMPARE(FForm->Panels.Panel[11].CommandType, CtNone);

    // Written out before the file is opened for reading; lines still in the buffer would be missed
    // otherwise.
    GetLogFile()->Flush();
    QFile log(GetLogFile()->FileName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray raw = log.readAll();
    // The log is UTF-16, so the number of characters is half the number of bytes.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    QVERIFY(text.contains(QStringLiteral("Client disconnected 192.168.10.7:5012 PlayerID = 12\r\n")));
}

void TestManagerTagers::helloOfAnOnlineKitAddsNoLine()
{
    const TKitLink link = ConnectKit(2, 102);
    // Five seconds on, so a boot time calculated anew differs from the first one.
    FClock += 5000;
    IHelloFromDevMessage again = NewHelloFromDevMessage();
    again->SetDevtype(RK_7);
    again->SetDeviceId(2);
    again->SetSerialNumber(102);
    again->SetKitTick(100);
    again->SetFirmwareVersion(3);
    Receive(link, 1, again);
    // There is no second connect line or event, yet the type, the version and the boot time come
    // from the new hello.
    QCOMPARE(FForm->SystemEvents.Lines.size(), 1);
    QCOMPARE(FEvents.size(), 1);
    QCOMPARE(Kit(2)->TypeTager(), QStringLiteral("RK_7"));
    QCOMPARE(Kit(2)->DeviceVersion(), QStringLiteral("3.0.0"));
    // 1000000 + 5000 - 100 = 1004900: the clock at the second hello counts, not that at the first.
    QCOMPARE(Kit(2)->BootTime(), cStartClock + 5000 - 100);
}

void TestManagerTagers::pingGoesToEveryConnection()
{
    const TKitLink a = ConnectKit(1, 101);
    const TKitLink b = ConnectKit(2, 102);
    // One call is one round: each connection gets exactly one ping. This is the command that
    // Seen() leaves out.
    FKits->ProtoClientPingTimer();
    QCOMPARE(a.Conn->Sent.size(), 1);
    QCOMPARE(a.Conn->Sent[0].Cmd, 17u);
    QCOMPARE(b.Conn->Sent.size(), 1);
    QCOMPARE(b.Conn->Sent[0].Cmd, 17u);
}

void TestManagerTagers::numberWithoutKit_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("raises");  // the exception's text, empty: none
    const QString n128 = QStringLiteral("Not found TaggerComplect ID = \"128\".");
    const QString n0 = QStringLiteral("Not found TaggerComplect ID = \"0\".");
    QTest::newRow("statistics report") << "stat" << n128;
    QTest::newRow("settings report") << "settings" << n128;
    QTest::newRow("hit report, reporter") << "hit reporter" << n128;
    // The shooter's number is just a value inside the report, so it does not raise. The reporter's
    // number belongs to the connection, and without a kit for it the report cannot be placed.
    QTest::newRow("hit report, shooter") << "hit shooter" << QString();
    QTest::newRow("battery") << "battery" << n128;
    QTest::newRow("closed connection") << "close" << n128;
    // DoDisconnectPlayer() takes the number itself, so this row uses 0, the other end of the
    // range.
    QTest::newRow("disconnect player") << "disconnect" << n0;
    // From here on the events do nothing for an unknown number and raise nothing.
    QTest::newRow("ping") << "ping" << QString();
    QTest::newRow("identifier change") << "changeid" << QString();
    QTest::newRow("flag state") << "flag" << QString();
}

void TestManagerTagers::numberWithoutKit()
{
    QFETCH(QString, event);
    QFETCH(QString, raises);
    const TKitLink link = ConnectKit(3, 103);
    // The reporter: a connection whose number names no kit.
    link.Api->SetDeviceID(event == "hit shooter" ? 3 : 128);
    const ITaggerApi client = link.Api;
    // The handlers are called directly, so there is no device server between them and the try
    // block below.
    auto run = [&] {
        if (event == "stat")
            FKits->StatFromKitReceived(client, NewStatFromKitMessage());
        else if (event == "settings")
            FKits->SettingsTulex25Received(client, NewSettingsTulex25Message());
        else if (event.startsWith("hit")) {
            IStatByIdMessage m = NewStatByIdMessage();
            // In the shooter row the connection keeps number 3 and the report names player 0. In
            // the reporter row it is the other way round: connection 128 and a valid player 1.
            m->SetId(event == "hit shooter" ? 0 : 1);
            FKits->StatByIdReceived(client, m);
        } else if (event == "battery")
            FKits->ResponseBatteryLevelReceived(client, NewResponseBatteryLevelMessage());
        else if (event == "close")
            FKits->DoSocketDisconnect(client);
        else if (event == "disconnect")
            FKits->DoDisconnectPlayer(0);
        else if (event == "ping")
            FKits->PingReceived(client);
        else if (event == "changeid")
            FKits->ChangeIdReceived(client, NewChangeIdMessage());
        else if (event == "flag")
            FKits->FlagStateReceived(client, NewSetFlagStateMessage());
    };
    if (!raises.isEmpty()) {
        try {
            run();
            QFAIL("no exception");
        } catch (const ETaggerException &e) {
            QCOMPARE(e.ClassName(), QStringLiteral("ETaggerException"));
            // The whole text is compared, so the number it names is checked as well.
            QCOMPARE(e.Message(), raises);
        }
    } else {
        run();
    }
    // Kit 3 itself was not touched.
    QVERIFY(Kit(3)->Online());
    // A settings report sets Unic_ID to the kit's number, as settingsReport() checks, so 0 means
    // that none got through to kit 3.
    QCOMPARE(Kit(3)->Unic_ID(), 0u);
}

void TestManagerTagers::hitsByAPlayerWithoutKitAreAWarning_data()
{
    QTest::addColumn<int>("shooter");
    QTest::newRow("0") << 0;
    QTest::newRow("128") << 128;
    QTest::newRow("255") << 255;
}

// Like any other refusal of what a device says: a warning naming the value,
// and nothing counted.
void TestManagerTagers::hitsByAPlayerWithoutKitAreAWarning()
{
    QFETCH(int, shooter);
    QVERIFY(GetLogFile()->SetFileName(FHome->Path() + QStringLiteral("Logs/kits.log")));
    // The victim is the one reporting, so the warning has to name kit 82 as well as the unknown
    // shooter.
    const TKitLink victim = ConnectKit(82, 182);
    IStatByIdMessage hit = NewStatByIdMessage();
    hit->SetId(shooter);
    hit->SetDamage(5);
    hit->SetShotsNumber(2);
    // Sent through the device server, unlike the direct calls in numberWithoutKit(), so the log
    // shows what a real report would leave there.
    Receive(victim, 6, hit);
    QCOMPARE(Kit(82)->fShots_In_Me, 0);
    GetLogFile()->Flush();
    QFile log(GetLogFile()->FileName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray raw = log.readAll();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData()), raw.size() / 2);
    QVERIFY2(text.contains(QStringLiteral("WARNING: Kit 82 reports hits by %1, no such kit\r\n").arg(shooter)),
             qPrintable(text));
    // The refusal must stay a warning and not turn up in the log as an error.
    QVERIFY2(!text.contains(QStringLiteral("ERROR")), qPrintable(text));
}

void TestManagerTagers::batteryIdentifierChangeAndFlag()
{
    const TKitLink link = ConnectKit(6, 106);
    IResponseBatteryLevelMessage battery = NewResponseBatteryLevelMessage();
    battery->SetBatteryLevel(77);
    battery->SetBatteryLevelBandage(55);
    Receive(link, 22, battery);
    // Tagger and bandage have separate batteries; two different levels show that they are not
    // swapped.
    QCOMPARE(FForm->Panels.Panel[5].Battery, 77);
    QCOMPARE(FForm->Panels.Panel[5].BatteryBandage, 55);

    // The flag's colour is set beforehand because the report just says whether there is a flag.
    // With one the panel shows this colour, without one it shows 4.
    Kit(6)->WhatFlagHas().FlagColor = 2;
    ISetFlagStateMessage flag = NewSetFlagStateMessage();
    flag->SetHasFlag(true);
    FKits->FlagStateReceived(link.Api, flag);  // the device server routes it nowhere
    QVERIFY(Kit(6)->Player_Has_Flag());
    QCOMPARE(FForm->Panels.Panel[5].FlagColor, 2);
    flag->SetHasFlag(false);
    FKits->FlagStateReceived(link.Api, flag);
    QCOMPARE(FForm->Panels.Panel[5].FlagColor, 4);

    IChangeIdMessage change = NewChangeIdMessage();
    change->SetNextId(9);
    Receive(link, 5, change);
    // A kit that is about to take number 9 leaves number 6 at once, without waiting for the
    // silence countdown.
    QVERIFY(!Kit(6)->Online());
    QCOMPARE(FForm->Panels.Panel[5].State, AsOffline);
}

void TestManagerTagers::defaultsAndBuiltSettings()
{
    TTLXTagerComplect *kit = Kit(4);
    // The settings a kit starts with are not in the units that are sent: reload time 3 here
    // becomes 300 after a build, and the turn-off time 600 becomes 600000.
    QCOMPARE(kit->TaggerSettings()->GetReloadTime(), 3);
    QCOMPARE(kit->TaggerSettings()->GetAutoTurnOffTimeout(), 600u);
    QCOMPARE(kit->TaggerSettings()->GetFireRate(), 545);
    QCOMPARE(kit->TaggerSettings()->GetInvulnerabilityOnRespawn(), 1);
    QCOMPARE(kit->TaggerWeaponSettings()->GetRechargeTimeWeapon2(), 3u);
    QCOMPARE(kit->TaggerDisplayBrightnes()->GetSetDisplayBrightness(), 50);
    // 0 means that no settings have been built yet. It keeps the kit's own settings from being
    // taken for outdated ones.
    QCOMPARE(kit->LastChangeSettingsTime(), qint64(0));

    // A new scenario's sets give their send values.
    FClock += 2500;
    // The last argument is the team colour; 3 is green, as the checks on GetTeamColor() and
    // CommandType() show.
    kit->AddSettingsToPlayer(*FScene->Scenariy(), 3);
    const ISettingsTulex25Message &s = kit->TaggerSettings();
    QCOMPARE(s->GetReloadTime(), 300);
    QCOMPARE(s->GetAutoTurnOffTimeout(), 10u * 1000u * 60u);
    QCOMPARE(s->GetTeamColor(), 3);
    // The stamp counts from the kit's start and not from the clock's zero. No hello has come, so
    // the start is the clock when the kit was made: 1002500 - 1000000 = 2500.
    QCOMPARE(s->GetModificationTime(), 2500u);
    QCOMPARE(s->GetInvulnerabilityOnRespawn(), 1);
    QCOMPARE(s->GetIrMaxStrength(), 100);
    QCOMPARE(s->GetIrMinStrength(), 10);
    QVERIFY(s->GetDifferentialDamage());
    // The full clock value is kept beside the stamp, so the age can be worked out again if a later
    // hello moves the boot time.
    QCOMPARE(kit->LastChangeSettingsTime(), cStartClock + 2500);
    QCOMPARE(kit->CommandType(), CtGreen);
    QCOMPARE(kit->TaggerDiffDamageSettings()->GetDamagePercentLeftArm(),
             kit->TaggerDiffDamageSettings()->GetDamagePercentRightArm());
}

void TestManagerTagers::settingsReport_data()
{
    QTest::addColumn<int>("mode");
    // Sets the kit's boot time to 1000000 less this value; modification times count from there.
    QTest::addColumn<int>("kitTick");      // of the kit's hello at the start clock
    QTest::addColumn<bool>("built");       // the program built settings at +1000 ms
    QTest::addColumn<int>("rehello");      // KitTick of a second hello at +2000 ms, -1: none
    QTest::addColumn<int>("reportTime");   // the report's ModificationTime, at +9000 ms
    QTest::addColumn<int>("reportRole");
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("calls");

    const int in = AptTulex;
    const int out = AptNoTulex;
    const QStringList none;
    // What the indoor program sends back. Outdoors the three further messages of the next list go
    // along.
    const QStringList two{"SettingsTulex2_5", "DiffDamage"};
    const QStringList five{"SettingsTulex2_5", "DiffDamage", "WeaponSettings", "AdditionalFunctionality",
                           "SetBrightnes"};
    // The team colour from the report, 2, and then the kit's number, 7.
    const QStringList moved{"ChangePlayerTeamFromPult 2 7"};
    QTest::newRow("lost settings: rebuilt and sent") << in << 0 << true << -1 << 0 << 0 << false << two << false
                                                     << none;
    // A report stamped 0 after the program has built settings means that the kit has lost them.
    QTest::newRow("lost settings, outdoor: the extras too") << out << 0 << true << -1 << 0 << 0 << false << five
                                                            << false << none;
    // The same stamp of 0, but the program has nothing newer to restore, so the kit's settings are
    // taken over.
    QTest::newRow("0 before any build: accepted") << in << 0 << false << -1 << 0 << 0 << false << none << true
                                                  << moved;
    // Built 1000 ms after boot, our stamp is 1000. An equal stamp counts as new enough.
    QTest::newRow("as new as ours: accepted, moved") << in << 0 << true << -1 << 1000 << 0 << false << none << true
                                                     << moved;
    // The settings are taken over, but while the reconnect mark is set the player is not moved to
    // the reported team.
    QTest::newRow("newer, reconnected: accepted, not moved") << in << 0 << true << -1 << 4000 << 0 << true << none
                                                             << true << none;
    // Role 4 is the hostage, whose colour may differ from the team the player is listed in.
    QTest::newRow("newer, hostage: accepted, not moved") << in << 0 << true << -1 << 4000 << 4 << false << none
                                                         << true << none;
    // 400 is below our 1000 and the two stamps differ, so the kit really holds older settings and
    // gets ours.
    QTest::newRow("older, stamps differ: ours sent back") << in << 0 << true << -1 << 400 << 0 << false << two
                                                          << false << none;
    QTest::newRow("older, outdoor: ours and the extras sent back") << out << 0 << true << -1 << 400 << 0 << false
                                                                   << five << false << none;
    // The second hello moves the boot time to 1002000 - 20000 = 982000, so our build now lies
    // 19000 after boot and the report's 1000 looks older. The stamp stored with our settings is
    // still 1000, equal to the report's, so nothing needs sending.
    QTest::newRow("older, same stamp: nothing") << in << 0 << true << 20000 << 1000 << 0 << false << none << false
                                                << none;
    // Tick -5000 puts the boot at 1005000, after the build at 1001000, and the stamp becomes 0
    // instead of negative. The second hello then makes the report look older, but 0 equals 0 and
    // nothing is sent, not even as lost settings.
    QTest::newRow("older, both stamps 0: nothing") << in << -5000 << true << 20000 << 0 << 0 << false << none
                                                   << false << none;
}

void TestManagerTagers::settingsReport()
{
    QFETCH(int, mode);
    QFETCH(int, kitTick);
    QFETCH(bool, built);
    QFETCH(int, rehello);
    QFETCH(int, reportTime);
    QFETCH(int, reportRole);
    QFETCH(bool, reconnect);
    QFETCH(QStringList, sent);
    QFETCH(bool, accepted);
    QFETCH(QStringList, calls);
    SetProgramMode(TAppType(mode));
    const TKitLink link = ConnectKit(7, 107, TAGER, kitTick);
    // Connecting has set the mark through the handler in init(), so the row's own value has to be
    // put in afterwards.
    Kit(7)->SetReconnect(reconnect);
    if (built) {
        FClock = cStartClock + 1000;
        Kit(7)->AddSettingsToPlayer(*FScene->Scenariy(), 1);
    }
    // A kit that starts again or corrects its tick says hello once more, after the settings were
    // built. Only the boot time should move then.
    if (rehello >= 0) {
        FClock = cStartClock + 2000;
        IHelloFromDevMessage hello = NewHelloFromDevMessage();
        hello->SetDevtype(TAGER);
        hello->SetDeviceId(7);
        hello->SetSerialNumber(107);
        hello->SetKitTick(rehello);
        Receive(link, 1, hello);
    }
    FClock = cStartClock + 9000;
    // Drops what connecting and the hellos caused, so that the list holds only the answer to the
    // report.
    link.Conn->Sent.clear();

    ISettingsTulex25Message report = NewSettingsTulex25Message();
    report->SetModificationTime(uint32_t(reportTime));
    report->SetTeamColor(2);
    report->SetRoleOfPlayer(reportRole);
    Receive(link, 3, report);

    QCOMPARE(Seen(link), sent);
    // Compares the pointers: an accepted report itself becomes the kit's settings, and a refused
    // one leaves the old object in place.
    QCOMPARE(Kit(7)->TaggerSettings() == report, accepted);
    // Set in every row, also when the report is refused.
    QCOMPARE(Kit(7)->Unic_ID(), 7u);
    QCOMPARE(FForm->Calls, calls);
    if (accepted)
        QCOMPARE(FForm->Panels.Panel[6].CommandType, CtYellow);
    // Null in the rows that send nothing; both branches below are then skipped.
    const auto got = link.Conn->Last<TSettingsTulex25Message>(2);
    if (got && reportTime == 0) {
        // Rebuilt: a fresh stamp from the kit's boot, the colour kept.
        QCOMPARE(got->GetModificationTime(), 9000u);
        // 1 is the colour the program built with. The 2 in the report of a kit without settings
        // does not count.
        QCOMPARE(got->GetTeamColor(), 1);
    } else if (got) {
        // Ours go back with the stamp they were built with, not a new one, so the kit's next
        // report carries an equal stamp and is accepted.
        QCOMPARE(got->GetModificationTime(), 1000u);
    }
}

// ---- Reports ---------------------------------------------------------------------------

void TestManagerTagers::statisticsReport_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("setup");   // "flag", "stopped", "reconnect", "hostage", "combo=a,b", "health=n"
    QTest::addColumn<QString>("report");  // of kit 2 (blue); kit 1 is red, kit 3 blue
    QTest::addColumn<QStringList>("values");  // player 2's store values, "name=value" (player n: "name@n=value")
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("events");
    // Number of the player with the first frag of the game, -1 while there is none.
    QTest::addColumn<int>("firstFrag");

    const int in = AptTulex;
    const int out = AptNoTulex;
    const QStringList none;
    // The report's kills turn up as "outs": the field says how often this kit was put out, not
    // whom it put out.
    QTest::newRow("values of this game") << in << "" << "health=20 ammo=5 clips=2 shots=31 respawns=1 kills=2"
                                         << QStringList{"ammo=5", "clips=2", "shots=31", "health=20", "respawns=1",
                                                        "outs=2"}
                                         << none << none << -1;
    // The kit still names its last killer, but health is the 20 already stored, so nothing new has
    // happened and nobody is credited.
    QTest::newRow("unchanged health: no kill, no chat")
        << in << "health=20 combo=1,2" << "health=20 killer=1" << QStringList{"health=20", "combo=2", "best=1"}
        << none << none << -1;
    // "combo=3,2" is a best series of 3 and a current one of 2. As 2 does not beat 3 both stay,
    // while the series of player 1, who scored, goes up to 1.
    QTest::newRow("put out by kit 1")
        << in << "combo=3,2" << "health=0 killer=1"
        << QStringList{"health=0", "combo=2", "best=3", "combo@1=1"}
        << QStringList{"Kill Игрок 1 Игрок 2 1 2", "ZombiKillPlayer 2 1"} << none << 1;
    // 4 beats 3, so it becomes the best series and the current one starts again at 0.
    QTest::newRow("put out with a new best series")
        << in << "combo=3,4" << "health=0 killer=1" << QStringList{"combo=0", "best=4"}
        << QStringList{"Kill Игрок 1 Игрок 2 1 2", "ZombiKillPlayer 2 1"} << none << 1;
    QTest::newRow("put out without killer, carrying a flag (outdoor)")
        << out << "flag" << "health=0" << QStringList{"health=0", "lose=1"} << none
        << QStringList{"Игрок 2 потерял флаг"} << -1;
    // The hit is still shown as a shot by player 1, but the end is put down to radiation: no first
    // frag, and the shooter's series stays at 0.
    QTest::newRow("put out by radiation: no kill")
        << in << "flag combo=0,2" << "health=0 killer=1 radiation=1"
        << QStringList{"health=0", "combo=2", "lose=0", "combo@1=0"}
        << QStringList{"Shot Игрок 1 Игрок 2 1 2", "KillRadiation Игрок 2 2"} << none << -1;
    // Health fell from 20 to 15 without reaching 0, so this is a shot and not a kill.
    QTest::newRow("hit by kit 1") << in << "" << "health=15 killer=1" << QStringList{"health=15"}
                                  << QStringList{"Shot Игрок 1 Игрок 2 1 2"} << none << -1;
    QTest::newRow("radiation taken") << in << "" << "health=15 radiation=1" << QStringList{"health=15"}
                                     << QStringList{"TakeRadiation Игрок 2 2"} << none << -1;
    // 200 is treated like a missing killer and gives the same result as the row without one.
    QTest::newRow("killer outside 1..127 is no killer")
        << out << "flag" << "health=0 killer=200" << QStringList{"health=0", "lose=1"} << none
        << QStringList{"Игрок 2 потерял флаг"} << -1;
    // 777 is not the current game 12346, so not even the ammunition is taken over.
    QTest::newRow("another game: no value, no chat")
        << in << "flag" << "health=0 killer=1 game=777 ammo=5 radiation=0 respawns=3"
        << QStringList{"health=20", "ammo=0", "respawns=0", "lose=0"} << none << none << -1;
    QTest::newRow("another game, radiation: no chat")
        << in << "" << "health=15 radiation=1 game=777" << QStringList{"health=20"} << none << none << -1;
    // The ammunition is still taken over after the end, but health keeps its 20 and no out or lost
    // flag is booked.
    QTest::newRow("after the end: no out again")
        << in << "stopped flag" << "health=0 killer=1 ammo=4" << QStringList{"health=20", "ammo=4", "lose=0"}
        << none << none << -1;
    // The call names the new colour first and the player second.
    QTest::newRow("team changed on the kit") << in << "" << "team=3"
                                             << QStringList{"health=20"} << QStringList{"ChangePlayerTeamFromPult 3 2"}
                                             << none << -1;
    // A hostage keeps the team in which the player is listed, whatever colour the kit reports.
    QTest::newRow("team changed, hostage stays") << in << "hostage" << "team=3" << QStringList{} << none << none << -1;
    QTest::newRow("cheat in a game (outdoor)") << out << "" << "cheat=1" << QStringList{}
                                               << QStringList{"CheatingPlayer 2"} << none << -1;
    QTest::newRow("cheat indoor: ignored") << in << "" << "cheat=1" << QStringList{} << none << none << -1;
}

void TestManagerTagers::statisticsReport()
{
    QFETCH(int, mode);
    QFETCH(QString, setup);
    QFETCH(QString, report);
    QFETCH(QStringList, values);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, events);
    QFETCH(int, firstFrag);
    SetProgramMode(TAppType(mode));
    // Differs from the fake form's own 12345, so a number that was never passed on does not match
    // by chance.
    FForm->FGameID = 12346;
    FForm->FIsGamePlay = true;
    FForm->FGameIsGoing = !setup.contains("stopped");
    const TKitLink k1 = ConnectKit(1, 101);
    const TKitLink k2 = ConnectKit(2, 102);
    const TKitLink k3 = ConnectKit(3, 103);
    for (int id : {1, 2, 3}) {
        // Connecting has set this mark. Left on, it would send the report the catching-up way that
        // reconnectedKit() tests.
        Kit(id)->SetReconnect(setup.contains("reconnect"));
        Kit(id)->SetPlayer_In_Game(true);
    }
    // Kits 2 and 3 become blue, and kit 1 keeps the red it starts with.
    Kit(2)->TaggerSettings()->SetTeamColor(1);
    Kit(3)->TaggerSettings()->SetTeamColor(1);
    if (setup.contains("hostage"))
        Kit(2)->TaggerSettings()->SetRoleOfPlayer(4);
    Kit(2)->SetPlayer_Has_Flag(setup.contains("flag"));
    TTLXPlayer *p = nullptr;
    FScene->PlayerList()->AddPlayer(1, CtRed, p);
    FScene->PlayerList()->AddPlayer(2, CtBlue, p);
    FScene->PlayerList()->AddPlayer(3, CtBlue, p);
    // The same 20 that Report() starts from, so a row that does not mention health reports no
    // change.
    FStore->GetPlayerStatisticParam(2, pspOstatokGizney).SetAsInteger(20);
    for (const QString &part : setup.split(u' ', Qt::SkipEmptyParts))
        if (part.startsWith("combo=")) {
            const QString pair = part.section('=', 1);
            // The first number is the best series and the second the current one.
            FStore->GetPlayerStatisticParam(2, pspOldKombo).SetAsInteger(pair.section(',', 0, 0).toInt());
            FStore->GetPlayerStatisticParam(2, pspCurrKombo).SetAsInteger(pair.section(',', 1).toInt());
        }
    k2.Conn->Sent.clear();
    k3.Conn->Sent.clear();

    IStatFromKitMessage msg = Report(report, 12346);
    // Another colour than the kit's own counts as a change of team, so rows that do not name a
    // team have to report blue.
    if (!report.contains("team="))
        msg->SetTeamColor(1);
    Receive(k2, 2, msg);

    // "combo@1" asks for player 1, a plain name for player 2. The entry is put together again with
    // the value found, so a failure shows the name as well as the number.
    for (const QString &v : values) {
        const QString key = v.section('=', 0, 0);
        const int player = key.contains('@') ? key.section('@', 1).toInt() : 2;
        QCOMPARE(QStringLiteral("%1=%2").arg(key).arg(Value(player, key.section('@', 0, 0))), v);
    }
    QCOMPARE(FForm->Calls, calls);
    QCOMPARE(FForm->GameEvents.Lines, events);
    QCOMPARE(FStore->GeneralStatistic().FFirstPlayerWithFrag, firstFrag);
    if (!events.isEmpty()) {
        // The lost flag's sound goes to the team of kit 2: itself and kit 3.
        QCOMPARE(Seen(k2), QStringList{"PlaySound"});
        QCOMPARE(Seen(k3), QStringList{"PlaySound"});
        QVERIFY(!Kit(2)->Player_Has_Flag());
    }
    // One report uses up the reconnect mark.
    QVERIFY(!Kit(2)->Reconnect());
}

void TestManagerTagers::hitReport_data()
{
    QTest::addColumn<QString>("setup");        // "vampire", "timer", "same team", "out of game", "twice", "before=n"
    QTest::addColumn<int>("damage");
    QTest::addColumn<QStringList>("toShooter"); // what kit 1 (the shooter) receives
    QTest::addColumn<int>("inMe");              // kit 2's hits from other teams
    QTest::addColumn<int>("teamHits");          // kit 1's hits on team mates
    QTest::addColumn<int>("fromShooter");       // player 2's entry for player 1 (0: not written)

    // What the shooter's kit hears back: the report's kill and its two hits, as player 1 now has
    // them in total.
    const QString stat = QStringLiteral("StatFromServerToKit {\"murders_number\":1,\"hits_number\":2}");
    QTest::newRow("a hit") << "" << 10 << QStringList{stat} << 1 << 0 << 2;
    // The report's figures are totals, so the shots stay at 2. The count of hits on kit 2 goes by
    // reports and rises to 2.
    QTest::newRow("the same hit twice") << "twice" << 10 << QStringList{stat, stat}
                                        << 2 << 0 << 2;
    // One report counts on one side only: among team mates it goes to the shooter's team hits and
    // not to the victim's hits.
    QTest::newRow("a team mate") << "same team" << 10 << QStringList{stat} << 0
                                 << 1 << 2;
    // Fields at 0 are left out of the text, so "{}" is a message with no kills and no hits.
    QTest::newRow("shooter not in game: no cross values") << "out of game" << 10
                                                          << QStringList{"StatFromServerToKit {}"} << 1 << 0 << 0;
    // The earlier total is 0, so the increase is 300 and the health given is cut to 254.
    QTest::newRow("vampire: increase 300 gives 254")
        << "vampire timer" << 300
        << QStringList{"AddHealth {\"health_number\":254}", stat} << 1 << 0 << 2;
    // 10 before and 10 now is an increase of 0. The message is still sent, with its 0 left out of
    // the text.
    QTest::newRow("vampire: increase 0 gives 0")
        << "vampire timer before=10" << 10
        << QStringList{"AddHealth {}", stat} << 1 << 0 << 2;
    // From 40 down to 10: a fall sends no health message at all, unlike the increase of 0 above.
    QTest::newRow("vampire: a total that went down gives nothing")
        << "vampire timer before=40" << 10 << QStringList{stat} << 1 << 0 << 2;
    QTest::newRow("vampire while the timer stands: nothing")
        << "vampire" << 300 << QStringList{stat} << 1 << 0 << 2;
    // Totals no kit can have reached: no health, and no overflow on the way.
    QTest::newRow("vampire: from the lowest total to the highest gives nothing")
        << "vampire timer before=-2147483648" << std::numeric_limits<int>::max() << QStringList{stat} << 1 << 0 << 2;
    QTest::newRow("vampire: from the highest total to the lowest gives nothing")
        << "vampire timer before=2147483647" << std::numeric_limits<int>::min() << QStringList{stat} << 1 << 0 << 2;
    // The difference would be 15 and look like an ordinary increase; the negative old total alone
    // rules it out.
    QTest::newRow("vampire: a negative total before gives nothing")
        << "vampire timer before=-5" << 10 << QStringList{stat} << 1 << 0 << 2;
    QTest::newRow("vampire: a negative total now gives nothing")
        << "vampire timer" << -5 << QStringList{stat} << 1 << 0 << 2;
}

void TestManagerTagers::hitReport()
{
    QFETCH(QString, setup);
    QFETCH(int, damage);
    QFETCH(QStringList, toShooter);
    QFETCH(int, inMe);
    QFETCH(int, teamHits);
    QFETCH(int, fromShooter);
    FForm->FActiveTimerGame = setup.contains("timer");
    if (setup.contains("vampire")) {
        FScene->Scenariy()->SetCanScenariyVampir(true);
        // Red is the team of kit 1, so the shooter belongs to those who gain health from hits.
        FScene->Scenariy()->SetCommandAsVampir(TTLXCommandTypeSet{CtRed});
    }
    const TKitLink k1 = ConnectKit(1, 101);
    const TKitLink k2 = ConnectKit(2, 102);
    Kit(1)->SetPlayer_In_Game(!setup.contains("out of game"));
    Kit(2)->SetPlayer_In_Game(true);
    Kit(2)->TaggerSettings()->SetTeamColor(setup.contains("same team") ? 0 : 1);
    // Gives kit 2 an earlier damage total from player 1, against which the increase of the new
    // report is measured.
    for (const QString &part : setup.split(u' '))
        if (part.startsWith("before="))
            Kit(2)->fPoluchenij_damage_IDs[0] = part.section('=', 1).toInt();
    // The names are set both in the profile and in the store, so the two agree when the cross
    // values take them over.
    GetProfileSettingManager()->SetPlayerName(1, QStringLiteral("Ann"));
    GetProfileSettingManager()->SetPlayerName(2, QStringLiteral("Bob"));
    FStore->GetPlayerStatisticParam(1, pspPlayerName).SetAsString(QStringLiteral("Ann"));
    FStore->GetPlayerStatisticParam(2, pspPlayerName).SetAsString(QStringLiteral("Bob"));
    k1.Conn->Sent.clear();

    IStatByIdMessage hit = NewStatByIdMessage();
    hit->SetId(1);
    hit->SetDamage(damage);
    hit->SetShotsNumber(2);
    hit->SetKills(1);
    Receive(k2, 6, hit);
    if (setup.contains("twice"))
        Receive(k2, 6, hit);

    QStringList got;
    for (const auto &s : k1.Conn->Sent)
        got << QString::fromLatin1(FindTaggerSendCommand(s.Cmd)->LogName) + u' ' + s.Msg->ToJson(false);
    QCOMPARE(got, toShooter);
    // Element 0 belongs to player 1. The new total replaces the old one, also when the report
    // comes twice.
    QCOMPARE(Kit(2)->fPoluchenij_damage_IDs[0], damage);
    QCOMPARE(Kit(2)->fShots_number_IDs[0], 2);
    QCOMPARE(Kit(2)->fKills_IDs[0], 1);
    QCOMPARE(Kit(2)->fShots_In_Me, inMe);
    QCOMPARE(Kit(1)->fShots_In_Player_His_Team_IDs[0], teamHits);
    TTLXPlayerStatisticParamList &victim = FStore->GetPlayerStatisticParamList(2);
    TTLXPlayerStatisticParamList &shooter = FStore->GetPlayerStatisticParamList(1);
    // The same number must stand on both sides: with the victim as hits from player 1, with the
    // shooter as hits on player 2.
    QCOMPARE(victim.GetShotsNumberFromPlayer(1).AsInteger(), fromShooter);
    QCOMPARE(shooter.GetShotsNumberInPlayer(2).AsInteger(), fromShooter);
    QCOMPARE(shooter.GetShotsNumberInPlayerName(2).AsString(), fromShooter ? QStringLiteral("Bob") : QString());
    QCOMPARE(victim.GetShotsNumberFromPlayerName(1).AsString(), fromShooter ? QStringLiteral("Ann") : QString());
    // Only the kits in the game are copied: player 2 always is.
    QCOMPARE(Value(2, "received"), damage);
    QCOMPARE(Value(2, "inme"), inMe);
}

void TestManagerTagers::updateStatisticTagersSumsOverKits()
{
    for (int id : {1, 2, 3})
        Kit(id)->SetPlayer_In_Game(true);
    // Kit n's element m: what kit n received from player m.
    Kit(1)->fPoluchenij_damage_IDs[1] = 7;   // 1 took 7 from 2
    Kit(3)->fPoluchenij_damage_IDs[1] = 5;   // 3 took 5 from 2
    Kit(2)->fPoluchenij_damage_IDs[0] = 4;   // 2 took 4 from 1
    Kit(2)->fPoluchenij_damage_IDs[2] = 6;   // 2 took 6 from 3
    Kit(2)->fPoluchenij_damage_IDs[1] = 100; // its own number never counts
    Kit(1)->fShots_number_IDs[1] = 3;
    Kit(3)->fShots_number_IDs[1] = 2;
    Kit(1)->fKills_IDs[1] = 1;
    Kit(3)->fKills_IDs[1] = 1;
    Kit(4)->fKills_IDs[1] = 9;  // kit 4 is not in the game, but its counts of player 2 are
    Kit(2)->fShots_In_Player_His_Team_IDs[1] = 2;
    Kit(2)->fShots_In_Me = 8;
    Kit(2)->fDeleaveryFlagCount = 1;
    Kit(2)->fCaptureFlagCount = 2;
    Kit(2)->fLoseFlagCount = 3;
    Kit(4)->fShots_In_Me = 11;

    FKits->UpdateStatisticTagers();
    // Dealt damage is added up over the other kits' entries for player 2: 7 + 5 = 12, without the
    // 100 under the kit's own number.
    QCOMPARE(Value(2, "dealt"), 12);
    // Received damage is kit 2's own row: 4 from player 1 and 6 from player 3.
    QCOMPARE(Value(2, "received"), 10);
    QCOMPARE(Value(2, "hits"), 5);
    // 1 + 1 + 9: a kit outside the game still tells what was done to it.
    QCOMPARE(Value(2, "frags"), 11);
    // Taken from kit 2's own array, where the entry under its own number does count.
    QCOMPARE(Value(2, "teamhits"), 2);
    QCOMPARE(Value(2, "inme"), 8);
    QCOMPARE(Value(2, "delivered"), 1);
    QCOMPARE(Value(2, "captured"), 2);
    QCOMPARE(Value(2, "lose"), 3);
    QCOMPARE(Value(1, "received"), 7);
    QCOMPARE(Value(1, "dealt"), 4);
    // The values of kit 4 itself are not written while it is out of the game, so its 11 does not
    // appear.
    QCOMPARE(Value(4, "inme"), 0);
}

void TestManagerTagers::updateStatisticTagersSumsStopAtTheLimits()
{
    constexpr int top = std::numeric_limits<int>::max();
    constexpr int bottom = std::numeric_limits<int>::min();
    for (int id : {1, 2, 3})
        Kit(id)->SetPlayer_In_Game(true);
    // The largest int and 10 more; the sum has to stay at the limit instead of turning negative.
    Kit(1)->fPoluchenij_damage_IDs[1] = top;
    Kit(3)->fPoluchenij_damage_IDs[1] = 10;
    // The same at the lower end: the smallest int and -1.
    Kit(2)->fPoluchenij_damage_IDs[0] = bottom;
    Kit(2)->fPoluchenij_damage_IDs[2] = -1;
    Kit(1)->fShots_number_IDs[1] = top;
    Kit(3)->fShots_number_IDs[1] = top;
    // Twice the smallest int would wrap round to 0 and look like no frags at all, so the result
    // must be the limit itself.
    Kit(1)->fKills_IDs[1] = bottom;
    Kit(3)->fKills_IDs[1] = bottom;

    FKits->UpdateStatisticTagers();
    QCOMPARE(Value(2, "dealt"), top);
    QCOMPARE(Value(2, "received"), bottom);
    QCOMPARE(Value(2, "hits"), top);
    QCOMPARE(Value(2, "frags"), bottom);
}

void TestManagerTagers::hitUpdatesAsTheWholeUpdate_data()
{
    QTest::addColumn<QString>("between"); // what happens between the first hit and the second
    QTest::newRow("hits only") << "";
    // Kit 5 joins with counts that the store has never been given, so refreshing just the victim
    // and the shooter would not be enough.
    QTest::newRow("a kit with counts joins the game") << "join";
    QTest::newRow("a kit leaves the game") << "leave";
    // The store is emptied while the kits keep their counts; the next hit has to bring back the
    // values of all who play.
    QTest::newRow("the store is reset") << "reset";
    QTest::newRow("the store is reset and a kit joins") << "reset join";
}

// A hit report updates its victim and shooter only; what the store holds
// afterwards is what updating every kit gives.
void TestManagerTagers::hitUpdatesAsTheWholeUpdate()
{
    QFETCH(QString, between);
    const TKitLink k2 = ConnectKit(2, 102);
    for (int id = 1; id <= 6; ++id) {
        // Kit 5 starts outside the game so that the "join" rows have a kit to bring in.
        Kit(id)->SetPlayer_In_Game(id != 5);
        for (int k = 0; k < 6; ++k) {
            // Tens for the kit and units for the player, so each pair has its own value and a
            // mixed-up index changes a sum.
            Kit(id)->fPoluchenij_damage_IDs[k] = 10 * id + k;
            Kit(id)->fShots_number_IDs[k] = id + k;
            Kit(id)->fKills_IDs[k] = k;
        }
        Kit(id)->fShots_In_Me = id;
    }
    const auto hit = [&](int AShooter, int ADamage) {
        IStatByIdMessage m = NewStatByIdMessage();
        m->SetId(AShooter);
        m->SetDamage(ADamage);
        m->SetShotsNumber(ADamage / 10);
        m->SetKills(1);
        Receive(k2, 6, m);
    };
    hit(1, 40);
    if (between.contains("reset"))
        FStore->ResetStatistic();
    if (between.contains("join"))
        Kit(5)->SetPlayer_In_Game(true);
    if (between.contains("leave"))
        Kit(4)->SetPlayer_In_Game(false);
    // A different shooter from the first hit, so player 1 is not refreshed by being named again
    // and still has to be right.
    hit(3, 70);
    const QStringList names{"dealt", "received", "hits", "frags", "teamhits", "inme", "delivered", "captured", "lose"};
    const auto snapshot = [&] {
        QStringList out;
        for (int id = 1; id <= 6; ++id)
            for (const QString &name : names)
                out << QStringLiteral("%1 %2 %3").arg(id).arg(name).arg(Value(id, name));
        return out;
    };
    // Taken before the whole update. The second snapshot is taken after it, so the two are equal
    // only if the hits left nothing out of date.
    const QStringList afterHits = snapshot();
    FKits->UpdateStatisticTagers();
    QCOMPARE(afterHits, snapshot());
    // The entries for player 3 of kits 1, 2, 4, 5 and 6, which makes 238. Kit 3 itself is left
    // out, and kit 5 counts whether or not it plays.
    QCOMPARE(Value(3, "dealt"), 12 + 70 + 42 + 52 + 62); // kit 2 now tells 70
}

void TestManagerTagers::reconnectedKit_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("onTeamTable");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("gameId");
    QTest::addColumn<QStringList>("sent");

    // The order matters: the kit gets the play time and its score before it is started.
    const QStringList catchUp{"SetPlayTime", "ScoreAndPlace", "StartGame"};
    // A kit that plays while no game runs is just stopped; there is nothing to catch up with.
    QTest::newRow("no game, kit plays: stopped") << false << true << 1 << 12346 << QStringList{"StopGame"};
    QTest::newRow("no game, kit from an old game: only stopped")
        << false << true << 1 << 999 << QStringList{"StopGame"};
    QTest::newRow("no game, kit idle: nothing") << false << true << 0 << 0 << QStringList{};
    QTest::newRow("game, kit idle, fresh: caught up") << true << true << 0 << 0 << catchUp;
    // Its counts belong to game 999, so they are reset first; otherwise they would go on in the
    // new game.
    QTest::newRow("game, kit idle from an old game: reset, caught up")
        << true << true << 0 << 999 << QStringList{"ResetStat"} + catchUp;
    // Stopped before the reset, so the kit is not still playing the old game when its counts are
    // cleared.
    QTest::newRow("game, kit in an old game: stopped, reset, caught up")
        << true << true << 1 << 999 << QStringList{"StopGame", "ResetStat"} + catchUp;
    // The connection was lost but the kit has gone on playing, so a new start would only disturb
    // it.
    QTest::newRow("game, kit in this game: nothing") << true << true << 1 << 12346 << QStringList{};
    QTest::newRow("game, not on a team table: nothing") << true << false << 0 << 0 << QStringList{};
}

void TestManagerTagers::reconnectedKit()
{
    QFETCH(bool, playing);
    QFETCH(bool, onTeamTable);
    QFETCH(int, status);
    QFETCH(int, gameId);
    QFETCH(QStringList, sent);
    FForm->FGameID = 12346;
    FForm->FIsGamePlay = playing;
    FForm->FGameIsGoing = playing;
    // The fake form's list of players on a team table; without it kit 4 is not taken into the
    // running game.
    if (onTeamTable)
        FForm->PlayersInGame << 4;
    // Kit 5 shares serial number 0 with kit 4: the resync goes to kit 4 only.
    const TKitLink other = ConnectKit(5, 0);
    const TKitLink link = ConnectKit(4, 0);
    // The mark comes from the connect handler and is what sends the next report the catching-up
    // way.
    QVERIFY(Kit(4)->Reconnect());
    link.Conn->Sent.clear();
    other.Conn->Sent.clear();
    // The 0 passed in is replaced by the row's "game=" word.
    IStatFromKitMessage msg = Report(QStringLiteral("status=%1 game=%2").arg(status).arg(gameId), 0);
    Receive(link, 2, msg);
    QCOMPARE(Seen(link), sent);
    QCOMPARE(Seen(other), QStringList());
    // Used up even when nothing had to be sent, so the following reports are handled as usual.
    QVERIFY(!Kit(4)->Reconnect());
    if (sent.contains("StartGame")) {
        const auto start = link.Conn->Last<TStartGameMessage>(3);
        // The start is marked silent, because the game is already running, and carries the current
        // game number, so the kit's next reports count for it.
        QVERIFY(start->GetSilent());
        QCOMPARE(start->GetGameId(), 12346u);
    }
}

void TestManagerTagers::panelFollowsTheReports_data()
{
    QTest::addColumn<QStringList>("reports");  // of kit 2, in order
    QTest::addColumn<int>("state");
    QTest::newRow("idle") << QStringList{"status=0"} << int(AsOnline);
    QTest::newRow("playing with health") << QStringList{"status=1 health=20"} << int(AsInGame);
    // Two reports, because being out of play is seen against the health known from the one before.
    QTest::newRow("playing, out of play") << QStringList{"status=1 health=20", "status=1 health=0"} << int(AsNoGame);
    QTest::newRow("paused") << QStringList{"status=1 health=20", "status=2 health=20"} << int(AsInPause);
    QTest::newRow("service") << QStringList{"status=4"} << int(AsService);
    // Status 0 does not end the service state; in the next row a report of playing does.
    QTest::newRow("service stays while idle") << QStringList{"status=4", "status=0"} << int(AsService);
    QTest::newRow("service left by playing") << QStringList{"status=4", "status=1 health=20"} << int(AsInGame);
}

void TestManagerTagers::panelFollowsTheReports()
{
    QFETCH(QStringList, reports);
    QFETCH(int, state);
    FForm->FGameID = 12346;
    FForm->FGameIsGoing = true;
    const TKitLink link = ConnectKit(2, 102);
    // Without this the first report would be handled as that of a kit to be caught up.
    Kit(2)->SetReconnect(false);
    for (const QString &r : reports)
        Receive(link, 2, Report(r + QStringLiteral(" battery=64"), 12346));
    QCOMPARE(int(FForm->Panels.Panel[1].State), state);
    QCOMPARE(FForm->Panels.Panel[1].Battery, 64);
    // A kit in service shows no team; in the other states the panel keeps red.
    QCOMPARE(FForm->Panels.Panel[1].CommandType, state == AsService ? CtNone : CtRed);
    link.Api->Close();
    QCOMPARE(FForm->Panels.Panel[1].State, AsOffline);
    // The battery level goes with the connection and does not stay on the offline panel.
    QCOMPARE(FForm->Panels.Panel[1].Battery, 0);
}

QTEST_MAIN(TestManagerTagers)
#include "test_manager_tagers.moc"

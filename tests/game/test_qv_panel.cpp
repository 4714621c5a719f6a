// The game station's status panel: the bomb, the control point and the
// base it reports, and the kills over the air when its bomb goes off.

#include "game/qv_panel.h"

#include "device_fixture.h"
#include "device_panel_fixture.h"

#include "game/additional_device_params.h"

#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

class TestQVPanel : public QObject
{
    Q_OBJECT

private slots:
    void init() { F = std::make_unique<TDevicePanelFixture>(); }
    // The fixture goes first, while the global server and settings it works with still exist. Some
    // tests register F->QV with that server and don't take it out again, so the server is freed
    // too and the next test starts with no old client.
    void cleanup()
    {
        F.reset();
        FreeManagerProtoServer();
        FreeSettingManagers();
    }
    void initialState();
    void bombStatus_data();
    void bombStatus();
    void bombTwiceKillsTwice();
    void captureAndHoldTimes_data();
    void captureAndHoldTimes();
    void offlineResetsTheCapture();
    void crashedBase();
    void explodeBombByWiFi_data();
    void explodeBombByWiFi();

private:
    TTestQVPanel &P() { return F->QVPanel(); }
    // Station 1's settings in the fixture's scenario, the same object the panel reads, so a test
    // changes the mode here before it delivers a message.
    TQVParams &Params() { return *F->Scenario().QVParamsList().GetQVByID(1); }
    std::unique_ptr<TDevicePanelFixture> F;
};

void TestQVPanel::initialState()
{
    QCOMPARE(P().Name(), QStringLiteral("QV: 1"));
    // -1 means no battery level is known, and "000" that no hold time has been reported; a
    // reported zero shows as "0".
    QCOMPARE(P().Battery(), -1);
    QCOMPARE(P().Page(TQVPanel::PageControlPoint).CapturePicture, QStringLiteral("image_Zahvat_No"));
    QCOMPARE(P().Page(TQVPanel::PageControlPoint).TeamTexts[1], QStringLiteral("000"));
}

void TestQVPanel::bombStatus_data()
{
    QTest::addColumn<int>("scenarioMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("taggers");
    QTest::addColumn<QStringList>("calls");
    // In bomb mode each of the statuses 1 to 3 has its own line and its own tagger sound, 68, 67
    // and 66; only 1, the explosion, also asks the main form to kill over the air.
    QTest::newRow("went off") << int(qvmBombMode) << 1 << QStringList{"QV №: 1 Бомба взорвана"} << QList<int>{68}
                              << QStringList{"BombExplodeByWiFi"};
    QTest::newRow("defused") << int(qvmBombMode) << 2 << QStringList{"QV №: 1 Бомба разминирована"}
                             << QList<int>{67} << QStringList{};
    QTest::newRow("activated") << int(qvmBombMode) << 3 << QStringList{"QV №: 1 Бомба активирована"}
                               << QList<int>{66} << QStringList{};
    QTest::newRow("other status") << int(qvmBombMode) << 0 << QStringList{} << QList<int>{} << QStringList{};
    QTest::newRow("not in bomb mode") << int(qvmBaseMode) << 1 << QStringList{} << QList<int>{} << QStringList{};
}

void TestQVPanel::bombStatus()
{
    QFETCH(int, scenarioMode);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, taggers);
    QFETCH(QStringList, calls);
    Params().ActiveQVMode = TQVMode(scenarioMode);
    // Called directly with no sender, so the panel must not need the adaptor to handle a message.
    P().BombStatusReceived(nullptr, Bomb(status));
    QCOMPARE(F->Form.GameEvents.Lines, lines);
    QCOMPARE(TaggerSounds(F->Red5), taggers);
    QCOMPARE(F->Form.Calls, calls);
}

void TestQVPanel::bombTwiceKillsTwice()
{
    Params().ActiveQVMode = qvmBombMode;
    // 3 stands for all players, as the rows of explodeBombByWiFi_data() show.
    Params().WhoKillByWiFi = 3;
    // Through the adaptor, as the device server hands it on; the main window
    // kills over the air with the station's connection.
    GetManagerProtoServer()->AddDeviceProtoClient(&F->QV);
    // Connected after F->QV has joined the server, so that the connection and the messages reach
    // its adaptor.
    const TKitLink station = ConnectKit(1, 9001, QV);
    Receive(station, 62, Bomb(1));
    // Repeats are not filtered: two explosions in a row give two lines, two kill calls and two
    // sounds.
    Receive(station, 62, Bomb(1));
    QCOMPARE(F->Form.GameEvents.Lines, QStringList(2, QStringLiteral("QV №: 1 Бомба взорвана")));
    QCOMPARE(F->Form.Calls, QStringList(2, QStringLiteral("BombExplodeByWiFi")));
    QCOMPARE(TaggerSounds(F->Red5), (QList<int>{68, 68}));
}

void TestQVPanel::captureAndHoldTimes_data()
{
    QTest::addColumn<int>("scenarioMode");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("control point") << int(qvmControlPointMode)
                                   << QStringList{"DopCaptureColorTeam 2 1 2", "DopStatistic 2 1 5 0 61 2"};
    // In respawn mode the form gets no call, yet the line, the sound and the picture checked below
    // still appear.
    QTest::newRow("respawn") << int(qvmRespawnMode) << QStringList{};
}

void TestQVPanel::captureAndHoldTimes()
{
    QFETCH(int, scenarioMode);
    QFETCH(QStringList, calls);
    Params().ActiveQVMode = TQVMode(scenarioMode);
    P().CurrentCaptureColorTeamReceived(nullptr, CaptureColour(2));
    P().TimeHoldByTeamReceived(nullptr, HoldTimes(5, 0, 61, 2));
    QCOMPARE(F->Form.Calls, calls);
    QCOMPARE(F->Form.GameEvents.Lines, QStringList{"QV: №1 Захватили желтые"});
    QCOMPARE(P().PCSounds, QList<TTLXSoundType>{stQVCaptureYellowTeam});
    QCOMPARE(P().Page(TQVPanel::PageControlPoint).CapturePicture, QStringLiteral("image_Zahvat_Yellow"));
    QCOMPARE(P().Page(TQVPanel::PageControlPoint).TeamTexts, (std::array<QString, 4>{"5", "0", "61", "2"}));
    // A code without team: the no-team picture, no line, no sound.
    P().CurrentCaptureColorTeamReceived(nullptr, CaptureColour(4));
    QCOMPARE(F->Form.GameEvents.Lines.size(), 1);
    QCOMPARE(P().PCSounds.size(), 1);
    QCOMPARE(P().Page(TQVPanel::PageControlPoint).CapturePicture, QStringLiteral("image_Zahvat_No"));
}

void TestQVPanel::offlineResetsTheCapture()
{
    TTLXAdaptorProto *adaptor = F->QV.GetItems(0);
    adaptor->SetOnline(true);
    QCOMPARE(P().Description(), QStringLiteral("В сети"));
    // Give the page a capture and hold times first, so that going offline has something to undo.
    P().CurrentCaptureColorTeamReceived(nullptr, CaptureColour(0));
    P().TimeHoldByTeamReceived(nullptr, HoldTimes(5, 0, 61, 2));
    adaptor->SetOnline(false);
    QCOMPARE(P().Description(), QString());
    QCOMPARE(P().StatePicture(), QStringLiteral("image_Offline"));
    QCOMPARE(P().Battery(), -1);
    QCOMPARE(P().Page(TQVPanel::PageControlPoint).CapturePicture, QStringLiteral("image_Zahvat_No"));
    QCOMPARE(P().Page(TQVPanel::PageControlPoint).TeamTexts[2], QStringLiteral("000"));
}

void TestQVPanel::crashedBase()
{
    Params().ActiveQVMode = qvmBaseMode;
    // The base belongs to colour 2, yellow, and has 80 health; both must be set before the status
    // arrives, as the page takes its text and picture from them.
    Params().SettingsBaseModeMessage->SetTeamColorOperate(2);
    Params().SettingsBaseModeMessage->SetCpHealth(80);
    P().GameStatusDevReceived(nullptr, GameStatus(7, 1));
    QCOMPARE(P().Page(TQVPanel::PageBase).LifeText, QStringLiteral("80"));
    QCOMPARE(P().Page(TQVPanel::PageBase).TeamPicture, QStringLiteral("image_QV_Basa_Yellow"));
    // 20 of the base's 80 health is 25 percent, the 25 in the DopStatistic call; 1, 2 and 3 are
    // passed on as they came.
    P().CurrentHealthReceived(nullptr, Health(20, 1, 2, 3));
    P().GameStatusDevReceived(nullptr, GameStatus(7, 1, true));
    // The last number of DopState is the crashed flag: 0 for the first status, 1 for the second,
    // which alone brings the line and the sound.
    QCOMPARE(F->Form.Calls, (QStringList{"DopState 2 1 0", "DopStatistic 2 1 25 1 2 3", "DopState 2 1 1"}));
    QCOMPARE(F->Form.GameEvents.Lines, QStringList{"База желтых разрушена(QV: №1)"});
    QCOMPARE(P().PCSounds, QList<TTLXSoundType>{stQVBaseYellowTeamDestroy});
    QCOMPARE(TaggerSounds(F->Blue7), QList<int>{51});
    QCOMPARE(P().Page(TQVPanel::PageBase).TeamPicture, QStringLiteral("image_QV_Basa_NotActive"));
}

void TestQVPanel::explodeBombByWiFi_data()
{
    QTest::addColumn<int>("who");
    QTest::addColumn<int>("activate");
    QTest::addColumn<int>("deactivate");
    QTest::addColumn<bool>("red5");
    QTest::addColumn<bool>("blue7");
    QTest::newRow("nobody") << 0 << 0 << 1 << false << false;
    // With colour 1 as the activating team blue7 is killed, and with 0 as the deactivating team
    // red5, so 1 is blue and 0 red.
    QTest::newRow("the activating team") << 1 << 1 << 0 << false << true;
    QTest::newRow("the deactivating team") << 2 << 1 << 0 << true << false;
    QTest::newRow("all") << 3 << 1 << 0 << true << true;
    QTest::newRow("activating team code 4: all") << 1 << 4 << 0 << true << true;
    QTest::newRow("a value outside 0..3: nobody") << 5 << 1 << 0 << false << false;
}

void TestQVPanel::explodeBombByWiFi()
{
    QFETCH(int, who);
    QFETCH(int, activate);
    QFETCH(int, deactivate);
    QFETCH(bool, red5);
    QFETCH(bool, blue7);
    // Settings of station 2, the ID the kit below connects with: the kill finds its settings by
    // the connection it is given.
    TQVParams *params = F->Scenario().QVParamsList().GetQVByID(2);
    params->WhoKillByWiFi = who;
    params->SettingsBombeModeMessage->SetActivateTeamColor(activate);
    params->SettingsBombeModeMessage->SetDeactivateTeamColor(deactivate);
    GetManagerProtoServer()->AddDeviceProtoClient(&F->QV);
    const TKitLink station = ConnectKit(2, 9002, QV);
    ExplodeBombByWiFi(station.Api);
    QCOMPARE(F->Red5.Conn->Names().contains(QStringLiteral("KillPlayer")), red5);
    QCOMPARE(F->Blue7.Conn->Names().contains(QStringLiteral("KillPlayer")), blue7);
    // The kill goes to players; the station whose bomb went off must not receive it.
    QVERIFY(!station.Conn->Names().contains(QStringLiteral("KillPlayer")));
}

QTEST_GUILESS_MAIN(TestQVPanel)
#include "test_qv_panel.moc"

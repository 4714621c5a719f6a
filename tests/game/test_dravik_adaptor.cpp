// Multi-function devices: what is kept of their reports, destroyed bases and
// hits by the mode the device reported, flags taken and delivered, and the
// panel calls.

#include "device_fixture.h"
#include "game_fixture.h"
#include "game/additional_device_params.h"
#include "game/dravik_adaptor.h"
#include "game/engine_play_station.h"
#include "game/manager_tagers.h"
#include "game/scenariy_manager.h"

#include "foundation/utils.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Puts device 3 through a live server so the tests feed it reports and read back three results:
// the adaptor's kept messages, the team and player counters, and the lines the panel wrote to
// PanelLog.
class TDraviks : public TDeviceGameFixture
{
public:
    TManagerDravik Manager{0};
    TFakeDevice Device3;

    TDraviks()
    {
        // The hook is set before InitDravikAdaptors so that the adaptors it adds get a recording
        // panel. Each panel writes its device number first, as in "3 StatById 12".
        Manager.OnAddDravikAdaptor = [this](TTLXAdaptorProto *A) {
            A->SetPanel(new TRecordingPanel(&PanelLog, A->DeviceID(), A));
        };
        Manager.InitDravikAdaptors();
        Server.AddDeviceProtoClient(&Manager);
        Device3 = Say(miniQV, 3, 6003);
        // Drops whatever was logged during setup, so a test can compare the whole log with its own
        // reports.
        PanelLog.clear();
    }
    // Manager is a member here and dies before the inherited server, so the server must let go of
    // its pointer first.
    ~TDraviks() { Server.RemoveDeviceProtoClient(&Manager); }
    TDravikAdaptor *A3() { return Manager.GetDravikAdaptor(3); }
};

} // namespace

class TestDravikAdaptor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetExeDir(FHome.path() + "/"); }

    void aDestroyedBaseCountsOnlyInBaseMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("bases");
        // The four numbers stand for red, blue, yellow and green in the order of the team codes,
        // so colour 2 raises the third one.
        QTest::newRow("base, yellow") << int(utmBasa) << 2 << "0 0 1 0";
        QTest::newRow("flag station") << int(utmFlag) << 2 << "0 0 0 0";
        // Code 7 is past the last team code, 3. No counter may move, even though the mode is
        // right.
        QTest::newRow("base, code out of range") << int(utmBasa) << 7 << "0 0 0 0";
    }

    void aDestroyedBaseCountsOnlyInBaseMode()
    {
        QFETCH(int, mode);
        QFETCH(int, colour);
        QFETCH(QString, bases);
        TDraviks f;
        // The mode has to be reported first: the count depends on the last status the device sent,
        // not on the win message alone.
        f.Receive(f.Device3, 58, GameStatus(mode));
        f.PanelLog.clear();
        f.Receive(f.Device3, 52, WinTeam(colour));
        QCOMPARE(f.Teams(cspCountDestroyBase), bases);
        // The message is kept in every row, also where nothing was counted, with the colour
        // exactly as it was sent.
        QCOMPARE(f.A3()->Last_WinTeamColorMessage->GetWinTeam(), colour);
        QVERIFY(f.PanelLog.isEmpty());
    }

    void hitsGoToTheBaseOrTheDeviceByTheReportedMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("inBase");
        QTest::addColumn<int>("outside");
        QTest::newRow("base") << int(utmBasa) << 6 << 0;
        QTest::newRow("radiation") << int(utmRadiacija) << 0 << 6;
        // With -1 the test sends no status at all. Hits from a device whose mode is not yet known
        // count as hits outside a base.
        QTest::newRow("no status yet") << -1 << 0 << 6;
    }

    void hitsGoToTheBaseOrTheDeviceByTheReportedMode()
    {
        QFETCH(int, mode);
        QFETCH(int, inBase);
        QFETCH(int, outside);
        TDraviks f;
        if (mode >= 0)
            f.Receive(f.Device3, 58, GameStatus(mode));
        // Kit 12 with 6 hits. The whole number goes to one of the two counters and the other stays
        // at 0.
        f.Receive(f.Device3, 6, Hits(12, 6));
        QCOMPARE(f.Player(12, pspDravik3_SymmaPopad_In_Base), inBase);
        QCOMPARE(f.Player(12, pspDravik3_SymmaPopad), outside);
        // The counters are kept per device, so hits reported by device 3 must not show up under
        // device 4.
        QCOMPARE(f.Player(12, pspDravik4_SymmaPopad), 0);
        QCOMPARE(f.PanelLog.last(), QStringLiteral("3 StatById 12"));
    }

    void aSecondHitReportReplacesTheFirst()
    {
        TDraviks f;
        f.Receive(f.Device3, 58, GameStatus(utmBasa));
        f.Receive(f.Device3, 6, Hits(12, 6));
        f.Receive(f.Device3, 6, Hits(12, 2));
        // The report carries a total, not an increase: after 6 and then 2 the counter reads 2, not
        // 8.
        QCOMPARE(f.Player(12, pspDravik3_SymmaPopad_In_Base), 2);
    }

    void stateReportsAreKeptThenShown()
    {
        TDraviks f;
        f.Receive(f.Device3, 58, GameStatus(utmBasa, 1, true));
        f.Receive(f.Device3, 53, CaptureColour(2));
        // The numbers run on from 1 to 16 over these four reports, so a value read from the wrong
        // team or the wrong message cannot match. The order is red, blue, yellow, green: green's
        // percentage is 4, blue's hold time 6.
        f.Receive(f.Device3, 54, CapturePercents(1, 2, 3, 4));
        f.Receive(f.Device3, 55, HoldTimes(5, 6, 7, 8));
        f.Receive(f.Device3, 56, RemainTimes(9, 10, 11, 12));
        f.Receive(f.Device3, 57, Health(13, 14, 15, 16));
        TDravikAdaptor *a = f.A3();
        QCOMPARE(a->Get_GameStatusDevMessage->GetCrashedInMode(), true);
        QCOMPARE(a->Get_CurrentCaptureColorTeamMessage->GetCaptureTeamColor(), 2);
        QCOMPARE(a->Get_CaptureRateInPercentMessage->GetCapturePercentGreenTeam(), 4);
        QCOMPARE(a->Get_TimeHoldByTeamMessage->GetHoldTimeBlueTeam(), 6);
        QCOMPARE(a->Get_RemainTimeToWinMessage->GetRemainTimeYellowTeam(), 11);
        QCOMPARE(a->Get_CurrentHealthMessage->GetCurrentHealthRedTeam(), 13);
        // One line for each report, in the order of arrival. For the four reports with team values
        // the line shows red's.
        QCOMPARE(f.PanelLog, QStringList({"3 GameStatus 5", "3 CaptureColor 2", "3 CaptureRate 1", "3 TimeHold 5",
                                          "3 RemainTime 9", "3 Health 13"}));
        // The last values stay over a reset; only the win team and the flag go.
        a->ResetLastMessages();
        QCOMPARE(a->Get_GameStatusDevMessage->GetMode(), 5);
    }

    void hasFlagsHoldsTheLastFlagTakenUntilTheReset()
    {
        TDraviks f;
        QCOMPARE(f.A3()->HasFlagsDravik(), 0);
        f.Receive(f.Device3, 59, FlagTaken(4, 0));
        f.Receive(f.Device3, 59, FlagTaken(2, 0));
        // The result is the number of the last flag, not a sum or a count: 4 followed by 2 gives
        // 2.
        QCOMPARE(f.A3()->HasFlagsDravik(), 2);
        f.A3()->ResetLastMessages();
        QCOMPARE(f.A3()->HasFlagsDravik(), 0);
        // Both reports reached the panel although kit 0 is no kit, and the reset wrote no line of
        // its own.
        QCOMPARE(f.PanelLog, QStringList({"3 FlagTaken 0", "3 FlagTaken 0"}));
    }

    void aFlagReportNamingNoKitChangesNoTeam_data()
    {
        QTest::addColumn<int>("kit");
        QTest::newRow("0") << 0;
        // 0 and 128 lie just outside the kit numbers at either end.
        QTest::newRow("128") << 128;
        QTest::newRow("negative") << -5;
    }

    void aFlagReportNamingNoKitChangesNoTeam()
    {
        QFETCH(int, kit);
        TDraviks f;
        f.Receive(f.Device3, 59, FlagTaken(1, kit));
        f.Receive(f.Device3, 60, FlagDelivered(1, kit));
        QCOMPARE(f.Teams(cspDravik_HasNumberOfFlagsCapture), QStringLiteral("0 0 0 0"));
        QCOMPARE(f.Teams(cspDravik_HasNumberOfFlags), QStringLiteral("0 0 0 0"));
        // The report must not land on the entry for players without a team either.
        QCOMPARE(f.Team(CtNone, cspDravik_HasNumberOfFlags), 0);
        QCOMPARE(f.A3()->Get_FlagTakenReceivedMessage->GetIdTag(), kit);
        QCOMPARE(f.A3()->Get_FlagReceivedReceivedMessage->GetIdTag(), kit);
        // The flag has left the device whatever the kit number says, so flag 1 is still
        // remembered.
        QCOMPARE(f.A3()->HasFlagsDravik(), 1);
    }

    void aFlagTakenAndDeliveredCountsForTheKitAndItsTeam()
    {
        TDraviks f;
        TTLXScene scene;
        f.Form.FScene = &scene;
        // The flag's colour comes from the scenario, not from the report: owner 2 set here is what
        // the kit later shows as FlagColor.
        scene.Scenariy()->DravikParamsList().GetDravikByID(3)->SettingsFlagModeMessage->SetOwnerTeamColor(2);
        TManagerTagersClass kits(TManagerTagersTimings{0, 0, {}});
        SetManagerTagers(&kits);
        TTLXTagerComplect *kit = kits.GetTagerComplect(9);
        kit->TaggerSettings()->SetTeamColor(1);
        kit->SetPlayer_In_Game(true);

        f.Receive(f.Device3, 59, FlagTaken(6, 9));
        // The capture counts for the team of the kit, blue with code 1, and not for yellow, which
        // owns the flag.
        QCOMPARE(f.Teams(cspDravik_HasNumberOfFlagsCapture), QStringLiteral("0 1 0 0"));
        QCOMPARE(kit->WhatFlagHas().FlagID, 6);
        QCOMPARE(kit->WhatFlagHas().FlagColor, 2);
        QCOMPARE(kit->WhatFlagHas().AdaptorID, 3);
        QVERIFY(kit->Player_Has_Flag());
        QCOMPARE(kit->fCaptureFlagCount, 1);
        QCOMPARE(f.Player(9, pspCaptureFlag), 1);
        QCOMPARE(f.A3()->HasFlagsDravik(), 6);
        QCOMPARE(f.A3()->Get_FlagTakenReceivedMessage->GetIdTag(), 9);

        f.Receive(f.Device3, 60, FlagDelivered(6, 9));
        // A delivery has its own team counter. It also takes the flag off the kit, while the kit's
        // totals remain.
        QCOMPARE(f.Teams(cspDravik_HasNumberOfFlags), QStringLiteral("0 1 0 0"));
        QVERIFY(!kit->Player_Has_Flag());
        QCOMPARE(kit->fDeleaveryFlagCount, 1);
        QCOMPARE(f.Player(9, pspDeleaveryFlag), 1);
        QCOMPARE(f.A3()->Get_FlagReceivedReceivedMessage->GetIdTag(), 9);
        QCOMPARE(f.PanelLog, QStringList({"3 FlagTaken 9", "3 FlagReceived 9"}));

        // A kit without a team counts for no team, but still carries the flag.
        TTLXTagerComplect *loner = kits.GetTagerComplect(10);
        loner->TaggerSettings()->SetTeamColor(4);
        f.Receive(f.Device3, 59, FlagTaken(7, 10));
        QCOMPARE(f.Teams(cspDravik_HasNumberOfFlagsCapture), QStringLiteral("0 1 0 0"));
        QVERIFY(loner->Player_Has_Flag());
        // The global pointer must not outlive kits, which is local to this test.
        SetManagerTagers(nullptr);
    }

    void batteryGoesToThePanel()
    {
        TDraviks f;
        IResponseBatteryLevelMessage m = NewResponseBatteryLevelMessage();
        m->SetBatteryLevel(33);
        f.Receive(f.Device3, 22, m);
        QCOMPARE(f.PanelLog, QStringList({"3 Battery 33"}));
    }

private:
    QTemporaryDir FHome;
};

QTEST_GUILESS_MAIN(TestDravikAdaptor)
#include "test_dravik_adaptor.moc"

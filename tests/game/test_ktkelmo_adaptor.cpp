// Control points: the two kept copies of every state report, the reset of
// the copies since the last start, the win count and the players' captures
// in the current game's statistics, and the panel calls.

#include "device_fixture.h"
#include "game/additional_device_params.h"
#include "game/ktkelmo_adaptor.h"

#include "foundation/utils.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Puts one control-point manager on the fixture's device server, with point 2 already introduced.
// Tests feed point 2 through Receive() and then read either its adaptor or PanelLog.
class TPoints : public TDeviceGameFixture
{
public:
    TManagerKTKelmo Manager{0};
    TFakeDevice Point2;

    TPoints()
    {
        // The callback is in place before InitKTKelmoAdaptors() runs, so the adaptors made there
        // get recording panels. All of them write to one PanelLog; the leading number of a line is
        // the device number.
        Manager.OnAddKTKelmoAdaptor = [this](TTLXAdaptorProto *A) {
            A->SetPanel(new TRecordingPanel(&PanelLog, A->DeviceID(), A));
        };
        Manager.InitKTKelmoAdaptors();
        Server.AddDeviceProtoClient(&Manager);
        // Saying hello as serial number 4002 makes the panel write lines too, so the log is
        // emptied afterwards and a test sees only what its own reports cause.
        Point2 = Say(KTK, 2, 4002);
        PanelLog.clear();
    }
    // Manager is a member of the derived class and dies before the base does, so it leaves the
    // server here; otherwise the server would keep a pointer to a destroyed client.
    ~TPoints() { Server.RemoveDeviceProtoClient(&Manager); }
    TKTKelmoAdaptor *A2() { return Manager.GetKTKelmoAdaptor(2); }
};

} // namespace

class TestKTKelmoAdaptor : public QObject
{
    Q_OBJECT

private slots:
    // The slash is added because QTemporaryDir::path() ends without one.
    void initTestCase() { SetExeDir(FHome.path() + "/"); }

    void afterResetTheCaptureColourSinceTheStartIsNoTeam()
    {
        TPoints f;
        TKTKelmoAdaptor *a = f.A2();
        // Codes 0 to 3 are teams, so a capture colour cannot start at 0 like the other fields:
        // that would read as red.
        QCOMPARE(a->Last_CurrentCaptureColorTeamMessage->GetCaptureTeamColor(), 4);
        f.Receive(f.Point2, 53, CaptureColour(1));
        f.Receive(f.Point2, 56, RemainTimes(10, 20, 30, 40));
        f.Receive(f.Point2, 58, GameStatus(ktkmZahvatNaVremja, 1, true));
        // Wins, percentages, hold times and health were never reported here. The checks on them
        // show that a reset leaves readable messages full of zeros and not null ones.
        a->ResetLastMessages();
        QCOMPARE(a->Last_CurrentCaptureColorTeamMessage->GetCaptureTeamColor(), 4);
        QCOMPARE(a->Last_RemainTimeToWinMessage->GetRemainTimeBlueTeam(), 0);
        QCOMPARE(a->Last_GameStatusDevMessage->GetMode(), 0);
        QCOMPARE(a->Last_GameStatusDevMessage->GetCrashedInMode(), false);
        QCOMPARE(a->Last_WinTeamColorMessage->GetWinTeam(), 0);
        QCOMPARE(a->Last_CaptureRateInPercentMessage->GetCapturePercentRedTeam(), 0);
        QCOMPARE(a->Last_TimeHoldByTeamMessage->GetHoldTimeRedTeam(), 0);
        QCOMPARE(a->Last_CurrentHealthMessage->GetCurrentHealthRedTeam(), 0);
        // The last values ever reported stay.
        QCOMPARE(a->Get_CurrentCaptureColorTeamMessage->GetCaptureTeamColor(), 1);
        QCOMPARE(a->Get_RemainTimeToWinMessage->GetRemainTimeGreenTeam(), 40);
        QCOMPARE(a->Get_GameStatusDevMessage->GetMode(), 1);
        QCOMPARE(a->Get_GameStatusDevMessage->GetCrashedInMode(), true);
    }

    void stateReportsGoIntoBothCopiesThenThePanel()
    {
        TPoints f;
        TKTKelmoAdaptor *a = f.A2();
        f.Receive(f.Point2, 53, CaptureColour(3));
        f.Receive(f.Point2, 54, CapturePercents(75, 25, 0, 0));
        f.Receive(f.Point2, 55, HoldTimes(5, 6, 7, 8));
        f.Receive(f.Point2, 56, RemainTimes(100, 200, 300, 400));
        // Four different values in the order red, blue, yellow, green, so a swapped team shows:
        // blue must read 10 and green 12.
        f.Receive(f.Point2, 57, Health(9, 10, 11, 12));
        f.Receive(f.Point2, 58, GameStatus(ktkmTrojnojZahvat, 2, false));
        for (const auto &kept : {std::pair{a->Get_CaptureRateInPercentMessage, a->Get_TimeHoldByTeamMessage},
                                 std::pair{a->Last_CaptureRateInPercentMessage, a->Last_TimeHoldByTeamMessage}}) {
            QCOMPARE(kept.first->GetCapturePercentRedTeam(), 75);
            QCOMPARE(kept.first->GetCapturePercentBlueTeam(), 25);
            QCOMPARE(kept.second->GetHoldTimeRedTeam(), 5);
            QCOMPARE(kept.second->GetHoldTimeGreenTeam(), 8);
        }
        QCOMPARE(a->Last_CurrentCaptureColorTeamMessage->GetCaptureTeamColor(), 3);
        QCOMPARE(a->Last_RemainTimeToWinMessage->GetRemainTimeYellowTeam(), 300);
        QCOMPARE(a->Last_CurrentHealthMessage->GetCurrentHealthBlueTeam(), 10);
        QCOMPARE(a->Last_GameStatusDevMessage->GetGameStatus(), 2);
        QCOMPARE(a->Get_CurrentHealthMessage->GetCurrentHealthGreenTeam(), 12);
        // The log also fixes the order of the calls. Its number is red's value where a report has
        // four; for the game status it is the mode, 4, and not the state, 2.
        QCOMPARE(f.PanelLog, QStringList({"2 CaptureColor 3", "2 CaptureRate 75", "2 TimeHold 5", "2 RemainTime 100",
                                          "2 Health 9", "2 GameStatus 4"}));
    }

    void helloIsKept()
    {
        TPoints f;
        // Version, change and device numbers all differ, so a field copied from the wrong place is
        // noticed.
        IHelloFromDevMessage hello = DeviceHello(KTK, 2, 4002, 3, 4, 5);
        hello->SetKitTick(777);
        hello->SetWasEarlyConnected(true);
        f.Receive(f.Point2, 1, hello);
        const THelloFromDevMessage &kept = *f.A2()->Get_HelloFromDevMessage;
        QCOMPARE(kept.GetDeviceId(), 2);
        QCOMPARE(kept.GetKitTick(), 777);
        QCOMPARE(kept.GetWasEarlyConnected(), true);
        QCOMPARE(kept.GetFirmwareVersion(), 3);
        QCOMPARE(kept.GetGlobalChanges(), 4);
        QCOMPARE(kept.GetMinorChanges(), 5);
        QCOMPARE(kept.GetDevtype(), KTK);
        QCOMPARE(kept.GetSerialNumber(), 4002);
        // The fixture emptied the log after the first hello, so both calls come from this second
        // one, the online state before the hello.
        QCOMPARE(f.PanelLog, QStringList({"2 ChangeOnline 1", "2 Hello"}));
    }

    void eachWinCountsOnceForItsTeam_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("colour");
        // Counts of red, blue, yellow and green in that order, so colour 3 raises the last figure.
        QTest::addColumn<QString>("wins");
        QTest::newRow("red, no status yet") << -1 << 0 << "1 0 0 0";
        QTest::newRow("blue in capture by time") << int(ktkmZahvatNaVremja) << 1 << "0 1 0 0";
        QTest::newRow("green in flag raising") << int(ktkmPodnjatijaFlaga) << 3 << "0 0 0 1";
        QTest::newRow("no team") << int(ktkmTrojnojZahvat) << 4 << "0 0 0 0";
        QTest::newRow("code out of range") << int(ktkmTrojnojZahvat) << -1 << "0 0 0 0";
    }

    void eachWinCountsOnceForItsTeam()
    {
        QFETCH(int, mode);
        QFETCH(int, colour);
        QFETCH(QString, wins);
        TPoints f;
        if (mode >= 0)
            f.Receive(f.Point2, 58, GameStatus(mode));
        f.Receive(f.Point2, 52, WinTeam(colour));
        QCOMPARE(f.Teams(cspKTKelmo_CountWinTeam), wins);
        // A win without a team must not be booked under the no-team code either.
        QCOMPARE(f.Team(CtNone, cspKTKelmo_CountWinTeam), 0);
        // The report is kept and shown even when it counts for nobody: colour -1 still gives "2
        // WinTeam -1".
        QCOMPARE(f.A2()->Get_WinTeamColorMessage->GetWinTeam(), colour);
        QCOMPARE(f.A2()->Last_WinTeamColorMessage->GetWinTeam(), colour);
        QCOMPARE(f.PanelLog.last(), QStringLiteral("2 WinTeam %1").arg(colour));
    }

    void twoWinsCountTwo()
    {
        TPoints f;
        f.Receive(f.Point2, 52, WinTeam(2));
        // Equal reports are not taken for a repeat; each one received adds 1.
        f.Receive(f.Point2, 52, WinTeam(2));
        QCOMPARE(f.Teams(cspKTKelmo_CountWinTeam), QStringLiteral("0 0 2 0"));
    }

    void aSecondCaptureReportReplacesTheFirst()
    {
        TPoints f;
        f.Receive(f.Point2, 6, Hits(17, 3));
        // The report carries a total and not an increase: 3 and then 5 leave 5, not 8. The point's
        // own number selects the statistic, so those of points 1 and 3 stay at 0.
        f.Receive(f.Point2, 6, Hits(17, 5));
        QCOMPARE(f.Player(17, pspKTKelmo2_SymmaZahvatov), 5);
        QCOMPARE(f.Player(17, pspKTKelmo1_SymmaZahvatov), 0);
        QCOMPARE(f.Player(17, pspKTKelmo3_SymmaZahvatov), 0);
        QVERIFY(f.PanelLog.isEmpty()); // no panel call follows
    }

    void aCaptureReportForNoPlayerIsDropped()
    {
        TPoints f;
        // 0 and 128 lie just outside the player numbers. Players 1 and 127 are read below because
        // a number pushed into the range would land on them.
        f.Receive(f.Point2, 6, Hits(0, 3));
        f.Receive(f.Point2, 6, Hits(128, 3));
        QCOMPARE(f.Player(1, pspKTKelmo2_SymmaZahvatov), 0);
        QCOMPARE(f.Player(127, pspKTKelmo2_SymmaZahvatov), 0);
    }

    void batteryGoesToThePanel()
    {
        TPoints f;
        IResponseBatteryLevelMessage m = NewResponseBatteryLevelMessage();
        m->SetBatteryLevel(81);
        f.Receive(f.Point2, 22, m);
        QCOMPARE(f.PanelLog, QStringList({"2 Battery 81"}));
    }

    void allStopEventWithNoGameLeavesEveryMarkOff()
    {
        TPoints f;
        f.Manager.AllStopEvent();
        for (int i = 0; i < f.Manager.Count(); ++i)
            QVERIFY(!f.Manager.GetItems(i)->Panel()->LastStateInGame());
        // The first pass began with marks that were off already; setting one by hand shows that
        // the call clears it.
        f.Manager.GetItems(1)->Panel()->SetLastStateInGame(true);
        f.Manager.AllStopEvent();
        QVERIFY(!f.Manager.GetItems(1)->Panel()->LastStateInGame());
    }

private:
    // Belongs to the test object, so the folder exists until the last test is done.
    QTemporaryDir FHome;
};

QTEST_GUILESS_MAIN(TestKTKelmoAdaptor)
#include "test_ktkelmo_adaptor.moc"

// Game stations: what is kept of their reports, destroyed bases, hits on a
// base and captures of a control point in the current game's statistics by
// the mode the station reported, and the panel calls.

#include "device_fixture.h"
#include "game/additional_device_params.h"
#include "game/qv_adaptor.h"

#include "foundation/utils.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

namespace {

// Stations on a simulated device server. The server hands a received message to Manager, whose
// adaptors update the game's statistics and call their panels; the panels write to the shared
// PanelLog, which the tests compare.
class TStations : public TDeviceGameFixture
{
public:
    TManagerQV Manager{0};
    std::vector<std::unique_ptr<TRecordingPanel>> Panels;
    TFakeDevice Station3;

    TStations()
    {
        // Set before InitQVAdaptors(), which creates the adaptors: a handler set later would miss
        // them and leave PanelLog empty.
        Manager.OnAddQVAdaptor = [this](TTLXAdaptorProto *A) {
            Panels.push_back(std::make_unique<TRecordingPanel>(&PanelLog, A->DeviceID(), A));
            A->SetPanel(Panels.back().get());
        };
        Manager.InitQVAdaptors();
        Server.AddDeviceProtoClient(&Manager);
        Station3 = Say(QV, 3, 3003);
        // Connecting the station may already call its panel; clearing here lets a test compare the
        // whole log with its own messages.
        PanelLog.clear();
    }
    // The server must forget Manager before Manager is destroyed as a member, or it would keep a
    // pointer to a dead client.
    ~TStations() { Server.RemoveDeviceProtoClient(&Manager); }
    TQVAdaptor *A3() { return Manager.GetQVAdaptor(3); }
};

} // namespace

class TestQVAdaptor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SetExeDir(FHome.path() + "/"); }

    void hitsCountByTheReportedMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("inBase");
        QTest::addColumn<int>("captures");
        QTest::newRow("base") << int(qvmBaseMode) << 9 << 0;
        QTest::newRow("control point") << int(qvmControlPointMode) << 0 << 9;
        QTest::newRow("ammunition") << int(qvmAmmoMode) << 0 << 0;
        // -1 stands for no status message at all, so the station's mode is unknown when the hits
        // arrive.
        QTest::newRow("no status yet") << -1 << 0 << 0;
    }

    void hitsCountByTheReportedMode()
    {
        QFETCH(int, mode);
        QFETCH(int, inBase);
        QFETCH(int, captures);
        TStations f;
        if (mode >= 0)
            f.Receive(f.Station3, 58, GameStatus(mode));
        // Player 40 with the count 9: base mode books it as hits on a base, control point mode as
        // captures, and ammunition mode books nothing.
        f.Receive(f.Station3, 6, Hits(40, 9));
        QCOMPARE(f.Player(40, pspQV3_SymmaPopad_In_Base), inBase);
        QCOMPARE(f.Player(40, pspQV3_SymmaZahvatov_In_ControlPoint), captures);
        // The neighbouring stations' counters must stay 0: the parameter is picked by the
        // reporting station's ID, here 3.
        QCOMPARE(f.Player(40, pspQV2_SymmaPopad_In_Base), 0);
        QCOMPARE(f.Player(40, pspQV4_SymmaZahvatov_In_ControlPoint), 0);
        // The panel hears of it in every mode.
        QCOMPARE(f.PanelLog.last(), QStringLiteral("3 StatById 40"));
    }

    // A report carries a total rather than an increment: 9 followed by 4 leaves 4, not 13.
    void aSecondHitReportReplacesTheFirst()
    {
        TStations f;
        f.Receive(f.Station3, 58, GameStatus(qvmBaseMode));
        f.Receive(f.Station3, 6, Hits(40, 9));
        f.Receive(f.Station3, 6, Hits(40, 4));
        QCOMPARE(f.Player(40, pspQV3_SymmaPopad_In_Base), 4);
    }

    void aDestroyedBaseCountsOnlyInBaseMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("bases");
        // The text lists four team counters; colour 1 raises the second of them, and 4 is no
        // team's place, so nothing is raised.
        QTest::newRow("base, blue") << int(qvmBaseMode) << 1 << "0 1 0 0";
        QTest::newRow("base, no team") << int(qvmBaseMode) << 4 << "0 0 0 0";
        QTest::newRow("control point") << int(qvmControlPointMode) << 1 << "0 0 0 0";
        QTest::newRow("bomb") << int(qvmBombMode) << 0 << "0 0 0 0";
    }

    void aDestroyedBaseCountsOnlyInBaseMode()
    {
        QFETCH(int, mode);
        QFETCH(int, colour);
        QFETCH(QString, bases);
        TStations f;
        f.Receive(f.Station3, 58, GameStatus(mode));
        f.PanelLog.clear();
        f.Receive(f.Station3, 52, WinTeam(colour));
        QCOMPARE(f.Teams(cspCountDestroyBase), bases);
        // The message is kept in every tested mode, even where the statistics ignore it.
        QCOMPARE(f.A3()->Get_WinTeamColorMessage->GetWinTeam(), colour);
        QCOMPARE(f.A3()->Last_WinTeamColorMessage->GetWinTeam(), colour);
        QVERIFY(f.PanelLog.isEmpty()); // no panel call follows
    }

    void bombStatusSinceTheStartIsZeroUntilReported()
    {
        TStations f;
        f.Receive(f.Station3, 62, Bomb(1));
        QCOMPARE(f.A3()->Last_BombStatusMessage->GetBombStatus(), 1);
        // Reset touches the Last_ messages only: Last_BombStatusMessage goes back to 0 while
        // Get_BombStatusMessage still holds 1.
        f.A3()->ResetLastMessages();
        QCOMPARE(f.A3()->Last_BombStatusMessage->GetBombStatus(), 0);
        QCOMPARE(f.A3()->Last_WinTeamColorMessage->GetWinTeam(), 0);
        QCOMPARE(f.A3()->Get_BombStatusMessage->GetBombStatus(), 1);
        f.Receive(f.Station3, 62, Bomb(2));
        QCOMPARE(f.A3()->Last_BombStatusMessage->GetBombStatus(), 2);
        QCOMPARE(f.PanelLog, QStringList({"3 BombStatus 1", "3 BombStatus 2"}));
    }

    void keptStatusAndHoldTimes()
    {
        TStations f;
        f.Receive(f.Station3, 58, GameStatus(qvmBaseMode, 1, true));
        f.Receive(f.Station3, 55, HoldTimes(11, 22, 33, 44));
        // 7 is the number of qvmBaseMode, the mode sent above.
        QCOMPARE(f.A3()->Get_GameStatusDevMessage->GetMode(), 7);
        QCOMPARE(f.A3()->Get_GameStatusDevMessage->GetCrashedInMode(), true);
        // Hold times go in with yellow third, so 33 is read back; the recording panel logs just
        // the first, 11.
        QCOMPARE(f.A3()->Get_TimeHoldByTeamMessage->GetHoldTimeYelowTeam(), 33);
        QCOMPARE(f.PanelLog, QStringList({"3 GameStatus 7", "3 TimeHold 11"}));
    }

    void captureColourAndHealthOnlyReachThePanel()
    {
        TStations f;
        f.Receive(f.Station3, 53, CaptureColour(2));
        f.Receive(f.Station3, 57, Health(50, 0, 0, 0));
        QCOMPARE(f.PanelLog, QStringList({"3 CaptureColor 2", "3 Health 50"}));
    }

    void percentagesRemainingTimesAndBatteryAreIgnored()
    {
        TStations f;
        f.Receive(f.Station3, 54, CapturePercents(1, 2, 3, 4));
        f.Receive(f.Station3, 56, RemainTimes(1, 2, 3, 4));
        f.Receive(f.Station3, 22, NewResponseBatteryLevelMessage());
        QVERIFY(f.PanelLog.isEmpty());
    }

private:
    QTemporaryDir FHome;
};

QTEST_GUILESS_MAIN(TestQVAdaptor)
#include "test_qv_adaptor.moc"

// The multi-function device's status panel: pages by mode, a destroyed
// base, captures, hits on a base and the flags it hands out.

#include "game/dravik_panel.h"

#include "device_fixture.h"
#include "device_panel_fixture.h"

#include "game/additional_device_params.h"

#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

// Calls the panel's handlers directly with ready-made reports, without a server or an adaptor, and
// checks pages, event lines, sounds and calls to the main form. The fixture is built anew for each
// test.
class TestDravikPanel : public QObject
{
    Q_OBJECT

private slots:
    void init() { F = std::make_unique<TDevicePanelFixture>(); }
    void cleanup()
    {
        // The fixture goes first, while the global managers still exist, and only then are those
        // freed, so the next test starts with new ones.
        F.reset();
        FreeManagerProtoServer();
        FreeSettingManagers();
    }
    void initialState();
    void pagesFromTheScenario_data();
    void pagesFromTheScenario();
    void crashedBaseAnnouncedEveryTime();
    void crashOutsideABase();
    void captureLinesOutsideBaseMode_data();
    void captureLinesOutsideBaseMode();
    void baseHealthAndHits();
    void flagTakenAndDelivered();

private:
    TTestDravikPanel &P() { return F->DravikPanel(); }
    // A reference into the scene's scenario for device 1. Tests change it before they send a
    // report, because the panel takes team, health and mode from here.
    TDravikParams &Params() { return *F->Scenario().DravikParamsList().GetDravikByID(1); }
    std::unique_ptr<TDevicePanelFixture> F;
};

void TestDravikPanel::initialState()
{
    QCOMPARE(P().Name(), QStringLiteral("Dravik: 1"));
    QCOMPARE(P().Page(TDravikPanel::PageRespawn).TeamPicture, QStringLiteral("image_Zahvat_No"));
    QCOMPARE(P().Page(TDravikPanel::PageBase).LifeText, QStringLiteral("0"));
    QCOMPARE(P().Page(TDravikPanel::PageBonus).LifeText, QStringLiteral("000"));
    QCOMPARE(P().Page(TDravikPanel::PageMedic).ValueText, QStringLiteral("+0"));
    QCOMPARE(P().Page(TDravikPanel::PageRandom).CapturePicture, QStringLiteral("image_QV_Basa_NotActive"));
    QCOMPARE(P().Page(TDravikPanel::PageFlag).ValueText, QStringLiteral("0"));
    QCOMPARE(P().Page(TDravikPanel::PageArsenal).ModePicture, QStringLiteral("imege_Dravik_Ammo"));
}

void TestDravikPanel::pagesFromTheScenario_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("teamPicture");
    QTest::addColumn<QString>("extraPicture");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("life");
    // The mode number doubles as the page number, so each row looks only at the page its own mode
    // selects.
    QTest::newRow("respawn, all teams") << 1 << "image_Zahvat_All" << "" << "" << "";
    // The value is not the code itself: code 7 appears as -17 here, and code 9 as +25 in the next
    // row. The sign tells taking from giving.
    QTest::newRow("radiation") << 2 << "image_Zahvat_Yellow" << "" << "-17" << "";
    QTest::newRow("first aid") << 3 << "image_Zahvat_Yellow" << "" << "+25" << "";
    QTest::newRow("base") << 5 << "image_QV_Basa_Green" << "" << "" << "150";
    QTest::newRow("arsenal clips") << 6 << "" << "imege_Dravik_Clips" << "+3" << "";
    QTest::newRow("flag of blue") << 7 << "image_Zahvat_Blue" << "image_Flag_Blue" << "0" << "";
}

void TestDravikPanel::pagesFromTheScenario()
{
    QFETCH(int, mode);
    QFETCH(QString, teamPicture);
    QFETCH(QString, extraPicture);
    QFETCH(QString, value);
    QFETCH(QString, life);
    // Every row sets the parameters of all modes, with different teams and numbers, so a page that
    // read another mode's settings would show a wrong picture or value.
    Params().SettingsRespawnModeMessage->SetTeamColorOperate(4);
    Params().SettingsRadiationOrMedicineMode->SetTeamColorOperate(2);
    Params().SettingsRadiationOrMedicineMode->SetNumberHealthRadTakeCode(7);
    Params().SettingsRadiationOrMedicineMode->SetNumberHealthAddCode(9);
    Params().SettingsBazeModeMessage->SetTeamColorOperate(3);
    Params().SettingsBazeModeMessage->SetCpHealth(150);
    // The choice 2 makes the arsenal page show the clips picture and the clips number, +3.
    Params().SettingsAmmoModeMessage->SetGiveAmmoOrClips(2);
    Params().SettingsAmmoModeMessage->SetClipsAddNumberCode(3);
    Params().SettingsFlagModeMessage->SetOwnerTeamColor(1);
    P().GameStatusDevReceived(nullptr, GameStatus(mode, 1));
    QCOMPARE(P().PageIndex(), mode);
    const TDevicePanelPage &page = P().Page(mode);
    QCOMPARE(page.TeamPicture, teamPicture);
    QCOMPARE(page.ExtraPicture, extraPicture);
    QCOMPARE(page.ValueText, value);
    QCOMPARE(page.LifeText, life);
    // A status without the crashed flag changes the page only and writes no event line.
    QVERIFY(F->Form.GameEvents.Lines.isEmpty());
}

void TestDravikPanel::crashedBaseAnnouncedEveryTime()
{
    Params().SettingsBazeModeMessage->SetTeamColorOperate(1);
    // The same report three times over must give three lines, three PC sounds and three tagger
    // sounds: the panel does not compare it with the previous one.
    for (int i = 0; i < 3; ++i)
        P().GameStatusDevReceived(nullptr, GameStatus(5, 1, true));
    QCOMPARE(F->Form.GameEvents.Lines, QStringList(3, QStringLiteral("База синих разрушена(Dravik: №1)")));
    QCOMPARE(P().PCSounds, QList<TTLXSoundType>(3, stDravikBaseBlueTeamDestroy));
    // The base is blue's, yet the red player's tagger is told as well, with sound 47 each time.
    QCOMPARE(TaggerSounds(F->Red5), (QList<int>{47, 47, 47}));
    // The last number is the crashed flag. It is 1 here and turns to 0 once the base is reported
    // whole.
    QCOMPARE(F->Form.Calls, QStringList(3, QStringLiteral("DopState 3 1 1")));
    QCOMPARE(P().Page(TDravikPanel::PageBase).TeamPicture, QStringLiteral("image_QV_Basa_NotActive"));
    QCOMPARE(P().StatePicture(), QStringLiteral("image_NoGame"));
    // The grey pictures are not limited to the base page: the respawn page turns grey too, though
    // its mode is not the active one.
    QCOMPARE(P().Page(TDravikPanel::PageRespawn).ModePicture, QStringLiteral("imege_Dravik_Respawn_Grey"));
    // A whole base goes to the TV output too, and the pictures are coloured.
    P().GameStatusDevReceived(nullptr, GameStatus(5, 1, false));
    QCOMPARE(F->Form.Calls.last(), QStringLiteral("DopState 3 1 0"));
    QCOMPARE(P().Page(TDravikPanel::PageRespawn).ModePicture, QStringLiteral("imege_Dravik_Respawn"));
    // The report of a whole base adds no line, so the count stays at the three from the loop.
    QCOMPARE(F->Form.GameEvents.Lines.size(), 3);
}

void TestDravikPanel::crashOutsideABase()
{
    // Mode 2 is not a base, so the line names the device and no team, and neither the sounds nor
    // the TV output are used.
    P().GameStatusDevReceived(nullptr, GameStatus(2, 1, true));
    QCOMPARE(F->Form.GameEvents.Lines, QStringList{"Dravik: №1 разрушен"});
    QVERIFY(P().PCSounds.isEmpty());
    QVERIFY(F->Form.Calls.isEmpty());
}

void TestDravikPanel::captureLinesOutsideBaseMode_data()
{
    QTest::addColumn<int>("scenarioMode");
    QTest::addColumn<int>("colour");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("random, green") << int(utmRandom) << 3 << QStringList{"Dravik: №1 Захватили зеленые"};
    // No team still gives one line, an empty one. That differs from the base row below, where the
    // list itself is empty.
    QTest::newRow("random, no team") << int(utmRandom) << 4 << QStringList{""};
    QTest::newRow("base: no line") << int(utmBasa) << 3 << QStringList{};
}

void TestDravikPanel::captureLinesOutsideBaseMode()
{
    QFETCH(int, scenarioMode);
    QFETCH(int, colour);
    QFETCH(QStringList, lines);
    // No status report is sent in this test, so the mode that decides about the line is the
    // scenario's active one.
    Params().ActiveDravikMode = TDravikMode(scenarioMode);
    P().CurrentCaptureColorTeamReceived(nullptr, CaptureColour(colour));
    QCOMPARE(F->Form.GameEvents.Lines, lines);
    // The picture follows the colour in all rows, also in base mode where no line is written, and
    // it changes on a page that is not the active one.
    QCOMPARE(P().Page(TDravikPanel::PageBonus).CapturePicture,
             colour == 3 ? QStringLiteral("image_QV_Basa_Green") : QStringLiteral("image_QV_Basa_NotActive"));
}

void TestDravikPanel::baseHealthAndHits()
{
    Params().ActiveDravikMode = utmBasa;
    Params().SettingsBazeModeMessage->SetCpHealth(200);
    Params().SettingsBazeModeMessage->SetTeamColorOperate(0);
    // Health in the order red, blue, yellow, green. The base belongs to team 0, so its life text
    // is red's 50, while TeamTexts[2] is yellow's 4.
    P().CurrentHealthReceived(nullptr, Health(50, 3, 4, 5));
    QCOMPARE(P().Page(TDravikPanel::PageBase).LifeText, QStringLiteral("50"));
    QCOMPARE(P().Page(TDravikPanel::PageRespawn).TeamTexts[2], QStringLiteral("4"));
    P().StatByIdReceived(nullptr, Hits(7, 12));
    // The owner's health goes out as a share of the full 200, so 50 becomes 25. The other teams'
    // 3, 4 and 5 are passed on unchanged.
    QCOMPARE(F->Form.Calls,
             (QStringList{"DopStatistic 3 1 25 3 4 5", "ShotInBase Игрок 7 2 0"}));
    // Red owns the base, so the red player's tagger hears of the hit.
    QCOMPARE(TaggerSounds(F->Red5), QList<int>{42});
    // Outside base mode a hit tells nobody.
    F->Form.Calls.clear();
    // Only the scenario's mode changes. The same kind of reports must now cause no call at all,
    // neither for the hit nor for the health.
    Params().ActiveDravikMode = utmRandom;
    P().StatByIdReceived(nullptr, Hits(7, 13));
    P().CurrentHealthReceived(nullptr, Health(50, 3, 4, 5));
    QVERIFY(F->Form.Calls.isEmpty());
}

void TestDravikPanel::flagTakenAndDelivered()
{
    // The flag is red's and the taker, player 7, is blue, so the sound for each side can be told
    // apart.
    Params().SettingsFlagModeMessage->SetOwnerTeamColor(0);
    P().FlagTakenReceived(nullptr, FlagTaken(3, 7));
    // Two lines for one report: the device gave the flag out, and the player took it.
    QCOMPARE(F->Form.GameEvents.Lines,
             (QStringList{"Dravik: №1 выдал флаг игроку 7", "Игрок 7 захватил флаг"}));
    // 58 to the taker's team (blue), 61 to the flag's owner (red).
    QCOMPARE(TaggerSounds(F->Blue7), QList<int>{58});
    QCOMPARE(TaggerSounds(F->Red5), QList<int>{61});
    // This is the number of the flag, 3, and not how many flags are out.
    QCOMPARE(P().HasFlagsDravik(), 3);
    QCOMPARE(P().Page(TDravikPanel::PageFlag).ValueText, QStringLiteral("3"));
    F->Form.GameEvents.Lines.clear();
    P().FlagReceivedReceived(nullptr, FlagDelivered(3, 7));
    QCOMPARE(F->Form.GameEvents.Lines,
             (QStringList{"Dravik: №1 принял флаг от игрока 7", "Игрок 7 доставил флаг"}));
    // The sound list is never cleared in this test, so it grows: 58 from the taking, then 60 from
    // the delivery.
    QCOMPARE(TaggerSounds(F->Blue7), (QList<int>{58, 60}));
    // A kit number without kit has no team to tell.
    P().FlagTakenReceived(nullptr, FlagTaken(4, 0));
    QCOMPARE(TaggerSounds(F->Blue7), (QList<int>{58, 60}));
    // The owner is still warned when the taker is unknown, hence a second 61 for red and nothing
    // new for blue.
    QCOMPARE(TaggerSounds(F->Red5), (QList<int>{61, 61}));
    // Flag 4 was the last one taken, and the reset brings the number back to 0.
    P().ResetFrameData();
    QCOMPARE(P().HasFlagsDravik(), 0);
}

QTEST_GUILESS_MAIN(TestDravikPanel)
#include "test_dravik_panel.moc"

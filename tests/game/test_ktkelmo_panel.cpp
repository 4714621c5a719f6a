// The control point's status panel: what its reports show and announce
// (lines, PC sounds, tagger sounds, TV-output pushes), and the panel base's
// settings menu.

#include "game/ktkelmo_panel.h"

#include "device_fixture.h"
#include "device_panel_fixture.h"

#include "foundation/access_manager.h"
#include "game/additional_device_params.h"

#include <QtTest>

using namespace tlx;
using namespace tlx::testing;

// Reports go straight into the panel's Received methods with a null first argument, so none passes
// through the device server. Results are read from the panel's pages, the fake form and what the
// kits were sent.
class TestKTKelmoPanel : public QObject
{
    Q_OBJECT

private slots:
    void init() { F = std::make_unique<TDevicePanelFixture>(); }
    void cleanup()
    {
        // The fixture goes before the global server and settings managers are freed, so nothing in
        // it can reach them once they are gone. The next test then starts with new ones.
        F.reset();
        FreeManagerProtoServer();
        FreeSettingManagers();
    }
    void initialState();
    void capturesRedThenBlue();
    void captureWithoutTeam();
    void winsCountOnTheirPages_data();
    void winsCountOnTheirPages();
    void tvPercentages_data();
    void tvPercentages();
    void gameStatusFillsThePage();
    void offlineInAGameKeepsThePage();
    void menu_data();
    void menu();
    void settingsItemNamesTheDevice();

private:
    TTestKTKelmoPanel &P() { return F->KTKelmoPanel(); }
    // The scenario's parameters for point 1, the point that P() shows. Changing them changes what
    // the panel calculates with.
    TKTKelmoParams &Params() { return *F->Scenario().KTKelmoParamsList().GetKTKelmoByID(1); }
    std::unique_ptr<TDevicePanelFixture> F;
};

void TestKTKelmoPanel::initialState()
{
    QCOMPARE(P().Name(), QStringLiteral("КТs: 1"));
    QCOMPARE(P().Version(), QStringLiteral("0.0.0"));
    QCOMPARE(P().StatePicture(), QStringLiteral("image_Offline"));
    QCOMPARE(P().PageIndex(), 0);
    // Each page has its own empty value: "000" on the time page, a blank on the tug page, "0" in
    // silver on the flag page.
    QCOMPARE(P().Page(TKTKelmoPanel::PageTime).TeamTexts[0], QStringLiteral("000"));
    QCOMPARE(P().Page(TKTKelmoPanel::PageTug).TeamTexts[3], QStringLiteral(" "));
    QCOMPARE(P().Page(TKTKelmoPanel::PageFlag).LifeText, QStringLiteral("0"));
    QCOMPARE(P().Page(TKTKelmoPanel::PageFlag).LifeColour, PanelSilver);
    QCOMPARE(P().Page(TKTKelmoPanel::PageShots).CapturePicture, QStringLiteral("image_Zahvat_No"));
}

void TestKTKelmoPanel::capturesRedThenBlue()
{
    // Red takes a free point and blue then takes it from red. Each report must give one line, one
    // PC sound and one tagger sound.
    P().CurrentCaptureColorTeamReceived(nullptr, CaptureColour(0));
    P().CurrentCaptureColorTeamReceived(nullptr, CaptureColour(1));
    QCOMPARE(F->Form.GameEvents.Lines,
             (QStringList{"KTKelmo: №1 Захватили красные", "KTKelmo: №1 Захватили синие"}));
    QCOMPARE(P().PCSounds, (QList<TTLXSoundType>{stKTKCaptureRedTeam, stKTKCaptureBlueTeam}));
    // Kits of both teams hear every capture, not just the capturing team. The sounds lie four
    // apart by team: 44 for code 0, 48 for code 1 and, in the next test, 52 for code 2.
    QCOMPARE(TaggerSounds(F->Red5), (QList<int>{44, 48}));
    QCOMPARE(TaggerSounds(F->Blue7), (QList<int>{44, 48}));
    QCOMPARE(F->Form.Calls, (QStringList{"DopCaptureColorTeam 1 1 0", "DopCaptureColorTeam 1 1 1"}));
    // No game status has chosen a page yet, and still all of them take the new holder, so a later
    // change of page shows the right picture.
    for (int page = TKTKelmoPanel::PageTime; page <= TKTKelmoPanel::PageFlag; ++page)
        QCOMPARE(P().Page(page).CapturePicture, QStringLiteral("image_Zahvat_Blue"));
    QCOMPARE(P().Page(TKTKelmoPanel::PageFlag).LifeColour, 0x00B89867u);
}

void TestKTKelmoPanel::captureWithoutTeam()
{
    // Yellow takes the point first, so that code 4 has a holder to clear.
    P().CurrentCaptureColorTeamReceived(nullptr, CaptureColour(2));
    P().CurrentCaptureColorTeamReceived(nullptr, CaptureColour(4));
    // The line of the code without team holds only its time.
    QCOMPARE(F->Form.GameEvents.Lines, (QStringList{"KTKelmo: №1 Захватили желтые", ""}));
    QCOMPARE(P().PCSounds, QList<TTLXSoundType>{stKTKCaptureYellowTeam});
    QCOMPARE(TaggerSounds(F->Red5), QList<int>{52});
    // The TV output hears of the release as well, although no sound goes with it.
    QCOMPARE(F->Form.Calls, (QStringList{"DopCaptureColorTeam 1 1 2", "DopCaptureColorTeam 1 1 4"}));
    QCOMPARE(P().Page(TKTKelmoPanel::PageTime).CapturePicture, QStringLiteral("image_Zahvat_No"));
    QCOMPARE(P().Page(TKTKelmoPanel::PageFlag).LifeColour, PanelSilver);
}

void TestKTKelmoPanel::winsCountOnTheirPages_data()
{
    QTest::addColumn<int>("mode");   // reported before the win
    QTest::addColumn<int>("colour");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("taggers");
    QTest::addColumn<int>("modePages"); // the blue count on pages 1..4
    QTest::addColumn<int>("flagPage");
    // A flag-mode win counts on all five pages. Sound 49 is one above blue's capture sound 48, and
    // the step of four per team gives 57 for green in the next row.
    QTest::newRow("flag mode, blue") << 5 << 1 << QStringList{"Флаг подняли синие"} << QList<int>{49} << 1 << 1;
    // Green's win leaves blue's counts at 0, so a win is booked for its own team alone.
    QTest::newRow("flag mode, green") << 5 << 3 << QStringList{"Флаг подняли зеленые"} << QList<int>{57} << 0 << 0;
    // In time mode the win is counted on the first four pages, but the flag page stays at 0 and
    // neither a line nor a tagger sound follows.
    QTest::newRow("time mode, blue") << 1 << 1 << QStringList{} << QList<int>{} << 1 << 0;
    QTest::newRow("flag mode, no team") << 5 << 4 << QStringList{} << QList<int>{} << 0 << 0;
}

void TestKTKelmoPanel::winsCountOnTheirPages()
{
    QFETCH(int, mode);
    QFETCH(int, colour);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, taggers);
    QFETCH(int, modePages);
    QFETCH(int, flagPage);
    // The mode has to be reported before the win, because the win is handled by the last known
    // mode. The red capture then puts up the picture that a flag-mode win must take down.
    P().GameStatusDevReceived(nullptr, GameStatus(mode));
    P().CurrentCaptureColorTeamReceived(nullptr, CaptureColour(0));
    // Drops what the capture caused; the lines, calls and sounds checked below come from the win
    // alone.
    F->Form.GameEvents.Lines.clear();
    F->Form.Calls.clear();
    F->Red5.Conn->Sent.clear();

    P().WinTeamColorReceived(nullptr, WinTeam(colour));

    QCOMPARE(F->Form.GameEvents.Lines, lines);
    QCOMPARE(TaggerSounds(F->Red5), taggers);
    // The TV call is made for code 4 too, although that win counts for nobody.
    QCOMPARE(F->Form.Calls, QStringList{QStringLiteral("DopWinnerTeam 1 1 %1").arg(colour)});
    for (int page = TKTKelmoPanel::PageTime; page <= TKTKelmoPanel::PageThree; ++page) {
        QCOMPARE(P().Page(page).WinCount[1], modePages);
        QCOMPARE(P().Page(page).CupShown[1], modePages > 0);
    }
    QCOMPARE(P().Page(TKTKelmoPanel::PageFlag).WinCount[1], flagPage);
    QCOMPARE(P().Page(TKTKelmoPanel::PageFlag).CupShown[1], flagPage > 0);
    // The flag is down again after a flag-mode win.
    if (mode == 5 && colour <= 3)
        QCOMPARE(P().Page(TKTKelmoPanel::PageFlag).CapturePicture, QStringLiteral("image_Zahvat_No"));
}

void TestKTKelmoPanel::tvPercentages_data()
{
    QTest::addColumn<int>("scenarioMode");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("calls");
    // Capture time 5 min, three-team time 2 min, shots life 40, flag life 20.
    QTest::newRow("remaining times of 300 s") << 1 << "remain" << QStringList{"DopStatistic 1 1 50 100 0 25"};
    // Measured against the three-team time of 2 min = 120 s: 30, 60, 0 and 120 give 25, 50, 0 and
    // 100.
    QTest::newRow("hold times of 120 s") << 4 << "hold" << QStringList{"DopStatistic 1 1 25 50 0 100"};
    QTest::newRow("percentages as they come") << 3 << "percent" << QStringList{"DopStatistic 1 1 10 70 0 20"};
    // The life for capture by shots is 40, so 10 is 25 percent. The same report against the flag
    // life of 20 doubles every figure in the next row.
    QTest::newRow("health in capture by shots") << 2 << "health" << QStringList{"DopStatistic 1 1 25 50 0 100"};
    // The share is not capped: 40 of 20 gives 200.
    QTest::newRow("health in flag raising") << 5 << "health" << QStringList{"DopStatistic 1 1 50 100 0 200"};
    // In mode 1 health gives no call at all, not a call with zeros.
    QTest::newRow("health in another mode") << 1 << "health" << QStringList{};
}

void TestKTKelmoPanel::tvPercentages()
{
    QFETCH(int, scenarioMode);
    QFETCH(QString, report);
    QFETCH(QStringList, calls);
    // The mode is taken from the scenario here; no game status is ever reported in this test.
    Params().ActiveKTKelmoMode = TKTKelmoMode(scenarioMode);
    // Four different limits, so a report divided by the wrong one shows: 150 of 300 s is 50, but
    // of 120 s it would be 125.
    Params().SettingsTimeCaptureMessage->SetCaptureTime(5);
    Params().SettingsThreePersonMessage->SetCaptureTime(2);
    Params().SettingsCaptureByShotMessage->SetCpHealth(40);
    Params().SettingsCaptureFlagMessage->SetCpHealth(20);
    if (report == "remain")
        P().RemainTimeToWinReceived(nullptr, RemainTimes(150, 300, 0, 75));
    else if (report == "hold")
        P().TimeHoldByTeamReceived(nullptr, HoldTimes(30, 60, 0, 120));
    else if (report == "percent")
        P().CaptureRateInPercentReceived(nullptr, CapturePercents(10, 70, 0, 20));
    else
        P().CurrentHealthReceived(nullptr, Health(10, 20, 0, 40));
    QCOMPARE(F->Form.Calls, calls);
}

void TestKTKelmoPanel::gameStatusFillsThePage()
{
    Params().SettingsTimeCaptureMessage->SetCaptureTime(3);
    Params().SettingsTimeCaptureMessage->SetSendRadiationTime(10);
    // This is an index and not the damage itself: 2 is shown as -4.
    Params().SettingsTimeCaptureMessage->SetNumberHealthRadTakeCode(2);
    // The start values appear with the status, before any remaining time is reported: 3 min
    // becomes 180 for all four teams.
    P().GameStatusDevReceived(nullptr, GameStatus(1, 1));
    QCOMPARE(P().PageIndex(), 1);
    QCOMPARE(P().Description(), QStringLiteral("Захват на время"));
    QCOMPARE(P().StatePicture(), QStringLiteral("image_InGame"));
    QCOMPARE(P().Page(1).TeamTexts, (std::array<QString, 4>{"180", "180", "180", "180"}));
    // All five pages get the radiation mark, not just the one in view.
    for (int page = 1; page <= 5; ++page) {
        QVERIFY(P().Page(page).RadiationShown);
        QCOMPARE(P().Page(page).RadiationText, QStringLiteral("-4"));
    }
    // Then the values as reported; a tug-of-war 0 is blank.
    P().RemainTimeToWinReceived(nullptr, RemainTimes(170, 9, 0, 180));
    QCOMPARE(P().Page(1).TeamTexts, (std::array<QString, 4>{"170", "9", "0", "180"}));
    P().CaptureRateInPercentReceived(nullptr, CapturePercents(0, 35, 0, 0));
    QCOMPARE(P().Page(3).TeamTexts, (std::array<QString, 4>{" ", "35 %", " ", " "}));

    // Mode and state are as before; the crash flag alone changes the picture to NoGame.
    P().GameStatusDevReceived(nullptr, GameStatus(1, 1, true));
    QCOMPARE(P().StatePicture(), QStringLiteral("image_NoGame"));
    P().GameStatusDevReceived(nullptr, GameStatus(1, 2));
    QCOMPARE(P().StatePicture(), QStringLiteral("image_InPause"));
    // A mode without radiation hides the mark; the damage of any other index
    // reads as 100.
    Params().SettingsCaptureByShotMessage->SetNumberHealthRadTakeCode(15);
    // A sending time of 0 is what makes this a mode without radiation. The text is still filled in
    // behind the hidden mark.
    Params().SettingsCaptureByShotMessage->SetSendRadiationTime(0);
    P().GameStatusDevReceived(nullptr, GameStatus(2, 0));
    QVERIFY(!P().Page(1).RadiationShown);
    QCOMPARE(P().Page(1).RadiationText, QStringLiteral("-100"));
    QCOMPARE(P().StatePicture(), QStringLiteral("image_Online"));
    // Mode 0 brings page 0 back, because the in-game mark is not set here.
    P().GameStatusDevReceived(nullptr, GameStatus(0, 0));
    QCOMPARE(P().PageIndex(), 0);
    QCOMPARE(P().Description(), QStringLiteral("Online"));
}

void TestKTKelmoPanel::offlineInAGameKeepsThePage()
{
    TTLXAdaptorProto *adaptor = F->KTKelmo.GetItems(0);
    adaptor->SetOnline(true);
    P().GameStatusDevReceived(nullptr, GameStatus(2, 1));
    // This mark, and not the reported state, is what keeps page 2 when the point drops out.
    P().SetLastStateInGame(true);
    adaptor->SetOnline(false);
    QCOMPARE(P().PageIndex(), 2);
    QCOMPARE(P().StatePicture(), QStringLiteral("image_Offline"));
    // Coming back online does not change the picture during a game; that waits for the next status
    // report.
    adaptor->SetOnline(true);
    QCOMPARE(P().StatePicture(), QStringLiteral("image_Offline"));
    // Mode 0 would lead to page 0 outside a game. With the mark set only the picture follows and
    // the page stays.
    P().GameStatusDevReceived(nullptr, GameStatus(0, 0));
    QCOMPARE(P().PageIndex(), 2);
    QCOMPARE(P().StatePicture(), QStringLiteral("image_Online"));
    // Outside a game the offline page comes back.
    P().ResetFrameData();
    // ResetFrameData() has taken the mark away, so going offline now takes the ordinary way: page
    // 0 and the empty version.
    QVERIFY(!P().LastStateInGame());
    adaptor->SetOnline(false);
    QCOMPARE(P().PageIndex(), 0);
    QCOMPARE(P().Version(), QStringLiteral("0.0.0"));
    QCOMPARE(P().Battery(), 0);
}

void TestKTKelmoPanel::menu_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("inGame");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("admin, no game") << int(amAdmin) << false << true << true;
    QTest::newRow("admin, in a game") << int(amAdmin) << true << true << false;
    QTest::newRow("supervisor") << int(amSupervisor) << false << true << true;
    // Enabling depends on the game and not on the access level, so a hidden item can still be
    // enabled.
    QTest::newRow("operator") << int(amOperator) << false << false << true;
}

void TestKTKelmoPanel::menu()
{
    QFETCH(int, level);
    QFETCH(bool, inGame);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    // Set before the menu opens, since the popup call works out what the level may see.
    GetAccessManager()->SetAccessMode(TTLXAccessMode(level));
    // Without the main window's answer the item is greyed.
    P().PopupMenuDevisePopup();
    QVERIFY(!P().SettingsItemEnabled());
    F->Form.FIsGamePlay = inGame;
    // The form says whether a game is played, so the answer is turned round: the item is open only
    // while none is.
    P().OnCanPopupMenuEnabled = [this](TOtherDeviceCustomPanel *) { return !F->Form.IsGamePlay(); };
    P().PopupMenuDevisePopup();
    QCOMPARE(P().SettingsItemVisible(), visible);
    QCOMPARE(P().SettingsItemEnabled(), enabled);
    QCOMPARE(P().SettingsItemCaption(), QStringLiteral("Настройки"));
    // The access manager is global and cleanup() does not free it, so the level is put back and
    // the manager freed here.
    GetAccessManager()->SetAccessMode(amOff);
    FreeAccessManager();
}

void TestKTKelmoPanel::settingsItemNamesTheDevice()
{
    QStringList seen;
    // Items count from 0, so index 2 is device 3.
    TTLXAdaptorProto *third = F->KTKelmo.GetItems(2);
    auto *panel = dynamic_cast<TOtherDeviceCustomPanel *>(third->Panel());
    panel->Initialize(third);
    panel->SettingsItemClick(); // not bound: nothing
    panel->OnSettingAdaptor = [&](TOtherDeviceCustomPanel *S, const QString &AName, TTLXItemType AType) {
        // Records whether the callback got the very panel that was clicked, then the device number
        // and the item type.
        seen << QStringLiteral("%1 %2 %3").arg(S == panel).arg(AName).arg(int(AType));
    };
    panel->SettingsItemClick();
    QCOMPARE(seen, QStringList{QStringLiteral("1 3 %1").arg(int(ItKTK))});
}

QTEST_GUILESS_MAIN(TestKTKelmoPanel)
#include "test_ktkelmo_panel.moc"
